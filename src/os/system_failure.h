// SPDX-License-Identifier: MIT
// The failure classes the program tells apart when the system refuses a file
// operation. Each system's error codes are sorted into them in one function of
// its own folder (systemFailure in posix/error.cpp, windows/error.cpp), so the
// report channel gives the same failure number for the same cause everywhere.
#pragma once

namespace korap {

enum class SystemFailure : unsigned char {
  NONE,           // the operation succeeded
  ACCESS_DENIED,  // permission refused, a directory, a read-only file system, a busy program file
  EXISTS,         // an exclusive creation found the name taken
  NOT_FOUND,      // the file or a directory on its path is missing
  TOO_MANY_OPEN,  // the process or the system has no descriptor left
  DISK_FULL,      // no space, a quota or a file-size limit reached
  OTHER,          // anything else the system reports
};

}  // namespace korap
