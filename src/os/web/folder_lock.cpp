// SPDX-License-Identifier: MIT
// The folder's lock on the web: none. A page runs one program at a time in a
// file system of its own, so there is no other run to take turns with. The
// node form writes to the real folder, but emscripten's flock only pretends
// to succeed, so a lock there would be an open for nothing: two node runs at
// once in one folder are not kept apart.
#include "os/folder_lock.h"

namespace korap {

void lockCurrentFolder(void (*)()) {}

}  // namespace korap
