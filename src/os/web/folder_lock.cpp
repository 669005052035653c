// SPDX-License-Identifier: MIT
// The folder's lock on the web: a page, or node, runs one program at a time
// in a file system of its own, so there is no other run to take turns with.
#include "os/folder_lock.h"

namespace korap {

void lockCurrentFolder(void (*)()) {}

}  // namespace korap
