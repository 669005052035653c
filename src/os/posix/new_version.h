// SPDX-License-Identifier: MIT
// The attributes a replaced report hands on to its new version on POSIX, and
// the new versions that killed runs left behind.
#pragma once

#include <sys/stat.h>

#include "os/system_failure.h"

namespace korap {

// Gives the new version open on fd the permission bits, owner and group of the
// report oldName, whose lstat is old, each call checked, then checks that they
// took. A report that cannot be replaced without losing something is refused
// (ACCESS_DENIED): another owner or a group the user is not in, more than one
// link (the others would keep the old report), extended attributes or an ACL
// the new file would not have the same.
SystemFailure takeOverAttributes(int fd, const char* oldName, const struct stat& old);

// Removes from directory dir the new versions of the report base (base.<pid>.new,
// base.<pid>-<k>.new) that are files of this user whose process is gone: what
// a killed run, or a crash, left. Anything that cannot be looked at or
// removed is left as it is.
void removeLeftovers(const char* dir, const char* base);

}  // namespace korap
