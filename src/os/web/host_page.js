// SPDX-License-Identifier: MIT
// The host of host.h in a page: the page gives the module an object
// Module.korapHost with the terminal's side of each call (web/page.js), and a
// read waits for it through asyncify, which unwinds the program's stack to the
// browser and winds it back when the promise is kept. There are no threads.
mergeInto(LibraryManager.library, {
  korap_host_is_terminal: function (fd) {
    return Module.korapHost.isTerminal(fd) ? 1 : 0;
  },

  korap_host_speaks_utf8: function (fd) {
    return Module.korapHost.speaksUtf8(fd) ? 1 : 0;
  },

  korap_host_read__deps: ['$Asyncify'],
  korap_host_read: function (fd, bytes, size) {
    return Asyncify.handleAsync(function () {
      return Module.korapHost.read(fd, size).then(function (got) {
        if (got === null) return -1;
        HEAPU8.set(got, bytes);  // the heap of now: memory may have grown meanwhile
        return got.length;
      });
    });
  },

  // The page's terminal and its error pane take every byte.
  korap_host_write: function (fd, bytes, count) {
    Module.korapHost.write(fd, HEAPU8.slice(bytes, bytes + count));
    return 1;
  },

  korap_host_discard_input: function (fd) {
    Module.korapHost.discardInput(fd);
  },
});
