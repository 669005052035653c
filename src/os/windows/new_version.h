// SPDX-License-Identifier: MIT
// The attributes a replaced report hands on to its new version on Windows,
// and the new versions that killed runs left behind.
#pragma once

#include <windows.h>

#include <string>

namespace korap {

// A file by name, never through a reparse point, shared with readers and
// writers as a POSIX file would be.
HANDLE openHandle(const std::wstring& name, DWORD access, DWORD disposition);

// More than one link: replacing the report name would leave the other links
// with the old report, so it is refused.
bool hasOtherLinks(const char* name);

// Puts the complete new version own (a full path) in the place of target (a
// full path) in one step: over an earlier report by the system's replace,
// which carries its security settings and attributes over or refuses and
// leaves it alone; where there is none, by a move written through. The
// system's error, ERROR_SUCCESS when it is done.
DWORD replaceTakingOverAttributes(const std::wstring& own, const std::wstring& target);

// Removes the new versions of the report name (name.<pid>.new,
// name.<pid>-<k>.new) in its directory whose process is gone: what a killed
// run, or a crash, left. Anything that cannot be looked at or removed is left
// as it is.
void removeLeftovers(const char* name);

}  // namespace korap
