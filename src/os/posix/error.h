// SPDX-License-Identifier: MIT
// The POSIX side's one translation of system errors into the program's
// failure classes.
#pragma once

#include "os/system_failure.h"

namespace korap {

SystemFailure systemFailure(int error);  // error: an errno value

}  // namespace korap
