// SPDX-License-Identifier: MIT
// The standard streams on POSIX descriptors. Bytes go out as they are: a UTF-8
// terminal is sent UTF-8 already, so nothing here needs to know the glyphs.
#include "os/stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "os/posix/retry.h"
#include "os/posix/signals.h"

namespace korap {

// A program started with standard output or standard error closed would hand
// those descriptors to the first report file it opens, and screen text or a
// failure report would then land inside the report. /dev/null takes them first.
void holdStandardOutputs() {
  for (int fd = 1; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;  // open already?
    int held = retried([] { return ::open("/dev/null", O_WRONLY); });
    if (held != -1 && held != fd) {  // a lower descriptor was closed too
      retried([&] { return ::dup2(held, fd); });
      ::close(held);
    }
  }
}

void prepareStandardStreams() {
  holdStandardOutputs();
  ignoreBrokenPipe();
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

int readStream(int fd, char* bytes, int size) {
  for (;;) {
    ssize_t n = ::read(fd, bytes, static_cast<size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p = {fd, POLLIN, 0};  // left non-blocking by another program: wait as a blocking read would
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return -1;
    } else if (errno != EINTR) {
      return -1;
    }
  }
}

bool writeStream(int fd, const char* bytes, int count) {
  int done = 0;
  while (done < count) {
    ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(count - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {fd, POLLOUT, 0};  // a non-blocking terminal: wait until it takes more
      if (::poll(&p, 1, -1) < 0 && errno != EINTR) return false;
    } else {
      return false;  // EPIPE, ENOSPC, EIO, or nothing taken
    }
  }
  return true;
}

}  // namespace korap
