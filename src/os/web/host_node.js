// SPDX-License-Identifier: MIT
// The host of host.h under node: the process's own descriptors, reached with
// node's fs calls, so the bytes go out and come in as they are. A descriptor
// that is non-blocking (a terminal node itself set so) is waited on in short
// sleeps, as the POSIX side polls.
mergeInto(LibraryManager.library, {
  $korapNode: {
    sleepCell: null,
    pause: function () {
      if (!korapNode.sleepCell) korapNode.sleepCell = new Int32Array(new SharedArrayBuffer(4));
      Atomics.wait(korapNode.sleepCell, 0, 0, 10);
    },
    // The first of LC_ALL, LC_CTYPE and LANG that is set names the character
    // set after its dot: "it_IT.UTF-8", "C.utf8@euro".
    localeNamesUtf8: function () {
      var names = ['LC_ALL', 'LC_CTYPE', 'LANG'];
      for (var k = 0; k < names.length; ++k) {
        var value = process.env[names[k]];
        if (value) return /\.utf-?8(@|$)/i.test(value);
      }
      return false;
    },
  },

  korap_host_is_terminal: function (fd) {
    return require('tty').isatty(fd) ? 1 : 0;
  },

  korap_host_speaks_utf8__deps: ['$korapNode'],
  korap_host_speaks_utf8: function (fd) {
    return require('tty').isatty(fd) && korapNode.localeNamesUtf8() ? 1 : 0;
  },

  korap_host_read__deps: ['$korapNode'],
  korap_host_read: function (fd, bytes, size) {
    var fs = require('fs');
    for (;;) {
      try {
        return fs.readSync(fd, HEAPU8, bytes, size, null);
      } catch (e) {
        if (e.code === 'EAGAIN') korapNode.pause();
        else if (e.code === 'EOF') return 0;
        else if (e.code !== 'EINTR') return -1;
      }
    }
  },

  korap_host_write__deps: ['$korapNode'],
  korap_host_write: function (fd, bytes, count) {
    var fs = require('fs');
    var done = 0;
    while (done < count) {
      try {
        var n = fs.writeSync(fd, HEAPU8, bytes + done, count - done, null);
        if (n <= 0) return 0;
        done += n;
      } catch (e) {
        if (e.code === 'EAGAIN') korapNode.pause();
        else if (e.code !== 'EINTR') return 0;  // EPIPE, ENOSPC, EIO
      }
    }
    return 1;
  },

  korap_host_discard_input: function (fd) {},
});
