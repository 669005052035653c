// SPDX-License-Identifier: MIT
// The Windows side's one translation of system errors into the program's
// failure classes, and the system handle behind a C run-time descriptor.
#pragma once

#include <windows.h>

#include "os/system_failure.h"

namespace korap {

SystemFailure systemFailure(DWORD error);  // error: a GetLastError value

// The handle behind fd, or INVALID_HANDLE_VALUE when fd is not open (the C
// run-time gives -2 for a standard stream the program was started without).
HANDLE handleOf(int fd);

}  // namespace korap
