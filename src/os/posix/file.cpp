// Report files on POSIX. Descriptors are opened close-on-exec and never as a
// controlling terminal; SIGXFSZ is ignored from the first open on, so a write
// past a file-size limit fails (EFBIG) instead of killing the run.
#include "os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/posix/error.h"
#include "os/posix/signals.h"

namespace korap {

namespace {

constexpr int OPEN_FLAGS = O_NOCTTY | O_CLOEXEC;

}  // namespace

bool fileExists(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0;
}

SystemFailure openExistingFile(const char* name, int& fd) {
  ignoreFileSizeSignal();
  fd = ::open(name, O_RDWR | OPEN_FLAGS);
  if (fd < 0) fd = ::open(name, O_RDONLY | OPEN_FLAGS);
  if (fd < 0) fd = ::open(name, O_WRONLY | OPEN_FLAGS);
  if (fd < 0) return systemFailure(errno);
  // A directory opens for reading here, but it can take no records: refuse it
  // now, as access refused, rather than fail later at the first record.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    fd = -1;
    return SystemFailure::ACCESS_DENIED;
  }
  return SystemFailure::NONE;
}

SystemFailure createNewFile(const char* name, int& fd) {
  ignoreFileSizeSignal();
  fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | OPEN_FLAGS, 0644);
  return fd < 0 ? systemFailure(errno) : SystemFailure::NONE;
}

SystemFailure cutFile(int fd) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0)
    return systemFailure(errno);  // opened for reading only: EINVAL or EBADF
  return SystemFailure::NONE;
}

SystemFailure writeFile(int fd, const char* bytes, int count) {
  while (count > 0) {
    ssize_t n = ::write(fd, bytes, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return systemFailure(errno);
    if (n == 0) return SystemFailure::DISK_FULL;  // no progress and no reason: nowhere to put it
    bytes += n;
    count -= static_cast<int>(n);
  }
  return SystemFailure::NONE;
}

SystemFailure closeFile(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return systemFailure(errno);
  return SystemFailure::NONE;
}

}  // namespace korap
