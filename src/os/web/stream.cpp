// SPDX-License-Identifier: MIT
// The standard streams on the web: the host (host.h) owns them, so every
// byte goes past emscripten's own terminal device, which would decode the
// program's code page 437 bytes as UTF-8 and mangle them, and past its isatty,
// which under node calls a pipe a terminal.
#include "os/stream.h"

#include "os/web/host.h"

namespace korap {

// Nothing to hold open: the host's streams cannot be closed under the
// program, and a reader that goes away only makes writes fail, which the
// console reports as it does natively.
void prepareStandardStreams() {}
void holdStandardOutputs() {}

bool isTerminal(int fd) { return korap_host_is_terminal(fd) == 1; }

int readStream(int fd, char* bytes, int size) { return korap_host_read(fd, bytes, size); }

bool writeStream(int fd, const char* bytes, int count) {
  return count <= 0 || korap_host_write(fd, bytes, count) == 1;
}

}  // namespace korap
