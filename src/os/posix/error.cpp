// SPDX-License-Identifier: MIT
// errno values sorted into the failure classes. A directory, a read-only file
// system and a program file being run all refuse access like a permission; a
// file-size limit (EFBIG, with SIGXFSZ ignored) fills the disk as far as the
// writer is concerned.
#include "os/posix/error.h"

#include <cerrno>

namespace korap {

SystemFailure systemFailure(int error) {
  switch (error) {
    case 0: return SystemFailure::NONE;
    case EACCES: case EPERM: case EISDIR: case EROFS: case ETXTBSY: return SystemFailure::ACCESS_DENIED;
    case EEXIST: return SystemFailure::EXISTS;
    case ENOENT: case ENOTDIR: return SystemFailure::NOT_FOUND;
    case EMFILE: case ENFILE: return SystemFailure::TOO_MANY_OPEN;
    case ENOSPC: case EDQUOT: case EFBIG: return SystemFailure::DISK_FULL;
  }
  return SystemFailure::OTHER;
}

}  // namespace korap
