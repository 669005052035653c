// SPDX-License-Identifier: MIT
// The new version's own name, made the same way on every system
// (os/new_version_name.h).
#include "os/new_version_name.h"

#include <cstdio>

namespace korap {

bool newVersionName(const char* name, unsigned long pid, int attempt, char* own) {
  int n = attempt == 0 ? std::snprintf(own, NEW_VERSION_NAME_LIMIT, "%s.%lu.new", name, pid)
                       : std::snprintf(own, NEW_VERSION_NAME_LIMIT, "%s.%lu-%d.new", name, pid, attempt);
  return n > 0 && n < NEW_VERSION_NAME_LIMIT;
}

}  // namespace korap
