// SPDX-License-Identifier: MIT
// New versions that killed runs left behind. Windows has no unnamed files, so
// a run that is killed, or that crashes, leaves the new version it was
// writing under its own name; the next run to write the same report in that
// directory removes it. Only a file (not a directory or a reparse point)
// under the exact name a run makes (os/new_version_name.h), whose process has
// ended: a run still writing its report is never touched.
#include "os/new_version_name.h"
#include "os/windows/new_version.h"
#include "os/windows/wide.h"

namespace korap {

namespace {

// A number past what a DWORD holds names no process: left alone.
bool processGone(unsigned long long number) {
  if (number == 0 || number > 0xFFFFFFFFull) return false;
  DWORD pid = static_cast<DWORD>(number);
  if (pid == ::GetCurrentProcessId()) return false;  // this run's own are its own business
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return ::GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  bool ended = ::GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
  ::CloseHandle(process);
  return ended;
}

}  // namespace

void removeLeftovers(const char* name) {
  std::wstring w = wideFromUtf8(name);
  size_t cut = w.find_last_of(L"\\/:");
  std::wstring dir = cut == std::wstring::npos ? L"" : w.substr(0, cut + 1);
  std::wstring base = cut == std::wstring::npos ? w : w.substr(cut + 1);
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((w + L".*.new").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    unsigned long long pid = 0;
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        newVersionOwner(found.cFileName, base.c_str(), pid) && processGone(pid))
      ::DeleteFileW((dir + found.cFileName).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace korap
