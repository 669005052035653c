// SPDX-License-Identifier: MIT
// Windows error codes sorted into the failure classes, so that a directory, a
// read-only or locked file and a full disk give the report numbers they give
// on POSIX. Opening a directory as a file is refused with ERROR_ACCESS_DENIED;
// cutting or writing a file opened for reading only, too.
#include "os/windows/error.h"

#include <io.h>

#include <cstdint>

namespace korap {

namespace {

constexpr DWORD DISK_QUOTA_EXCEEDED = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, missing from older headers

}  // namespace

SystemFailure systemFailure(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return SystemFailure::NONE;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: case ERROR_NETWORK_ACCESS_DENIED: case ERROR_CANT_ACCESS_FILE:
    case ERROR_DELETE_PENDING:
      return SystemFailure::ACCESS_DENIED;
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return SystemFailure::EXISTS;
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME: case ERROR_DIRECTORY:
      return SystemFailure::NOT_FOUND;
    case ERROR_TOO_MANY_OPEN_FILES: return SystemFailure::TOO_MANY_OPEN;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: case DISK_QUOTA_EXCEEDED:
    case ERROR_FILE_TOO_LARGE:
      return SystemFailure::DISK_FULL;
  }
  return SystemFailure::OTHER;
}

HANDLE handleOf(int fd) {
  std::intptr_t h = ::_get_osfhandle(fd);
  if (h == -1 || h == -2) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(h);
}

}  // namespace korap
