// SPDX-License-Identifier: MIT
// The attributes a replaced report hands on to its new version on Windows:
// the system's replace carries the security settings and attributes over, or
// refuses; what it cannot carry, the other links of a report, is refused
// before the new version is made.
#include "os/windows/new_version.h"

#include "os/windows/wide.h"

namespace korap {

bool hasOtherLinks(const char* name) {
  HANDLE h = openHandle(wideFromUtf8(name), FILE_READ_ATTRIBUTES, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return false;  // nothing there now: nothing to keep
  BY_HANDLE_FILE_INFORMATION info;
  bool others = ::GetFileInformationByHandle(h, &info) != 0 && info.nNumberOfLinks > 1;
  ::CloseHandle(h);
  return others;
}

DWORD replaceTakingOverAttributes(const std::wstring& own, const std::wstring& target) {
  BOOL replaced = FALSE;
  DWORD error = ERROR_FILE_NOT_FOUND;
  if (::GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Over an earlier report, the system's replace; merge errors are not ignored.
    replaced = ::ReplaceFileW(target.c_str(), own.c_str(), nullptr, 0, nullptr, nullptr);
    error = replaced ? ERROR_SUCCESS : ::GetLastError();
  }
  if (!replaced && ::GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES) {
    // No earlier report (any more): the new one takes the name as it is.
    replaced = ::MoveFileExW(own.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    error = replaced ? ERROR_SUCCESS : ::GetLastError();
  }
  return error;
}

}  // namespace korap
