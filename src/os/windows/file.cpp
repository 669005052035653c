// SPDX-License-Identifier: MIT
// Report files on Windows. The name is looked at without following it (a
// directory, a reparse point such as a link, or a device is refused); the new
// version is created exclusively beside it under a name of its own, flushed to
// the disk (FlushFileBuffers) once it is complete, and put in the name's place
// in one step: by ReplaceFileW over an earlier report, which gives the new
// file the old one's security settings and attributes or fails and leaves the
// old one alone, by MoveFileExW with MOVEFILE_WRITE_THROUGH where there was
// none (windows/attributes.cpp). A report with more than one link is refused.
// New versions left by a killed run are removed by the next run once their
// process is gone (windows/leftovers.cpp). Files are opened through
// their handles, sharing them with readers and writers as a POSIX file would
// be, and given a C run-time descriptor so the report channel sees the same
// int as on POSIX; the bytes go to the handle unchanged (no text mode, no
// Ctrl-Z at the end). Ctrl-C, Ctrl-Break or closing the window while a new
// version is unfinished removes it, as a stopping signal does on POSIX.
#include "os/file.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "os/new_version_name.h"
#include "os/stop_steps.h"
#include "os/windows/error.h"
#include "os/windows/new_version.h"
#include "os/windows/wide.h"

namespace korap {

constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE openHandle(const std::wstring& name, DWORD access, DWORD disposition) {
  return ::CreateFileW(name.c_str(), access, SHARING, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

namespace {

constexpr int NAME_TRIES = 100;  // own names taken by leftovers of earlier runs, before giving up

// The unfinished new version a stop must remove. The step runs on the
// console's thread: the name is changed only while the stop steps are held,
// so the step never sees it half written.
wchar_t unfinished[NEW_VERSION_NAME_LIMIT] = {};

void removeUnfinished() {
  if (unfinished[0] != L'\0') ::DeleteFileW(unfinished);
  unfinished[0] = L'\0';
}

void noteUnfinished(const char* own) {
  addStopStep(removeUnfinished);
  std::wstring w = wideFromUtf8(own);
  StopStepsHeld held;
  if (w.size() < NEW_VERSION_NAME_LIMIT) std::wmemcpy(unfinished, w.c_str(), w.size() + 1);
}

void forgetUnfinished() {
  StopStepsHeld held;
  unfinished[0] = L'\0';
}

// name as a full path: ReplaceFileW on some systems (wine) takes no relative
// ones (ERROR_DIRECTORY).
std::wstring fullPathOf(const char* name) {
  std::wstring w = wideFromUtf8(name);
  DWORD n = ::GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return w;
  std::wstring full(n, L'\0');
  n = ::GetFullPathNameW(w.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return w;
  full.resize(n);
  return full;
}

}  // namespace

SystemFailure inspectReportName(const char* name, ReportName& found) {
  found = ReportName::ABSENT;
  std::wstring w = wideFromUtf8(name);
  DWORD attributes = ::GetFileAttributesW(w.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    SystemFailure failure = systemFailure(error);
    if (failure == SystemFailure::NOT_FOUND) return SystemFailure::NONE;
    // Something the system will not describe as a file, such as a device:
    // refused, as anything but a regular file is.
    if (error == ERROR_INVALID_PARAMETER) return SystemFailure::ACCESS_DENIED;
    return failure;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE))
    return SystemFailure::ACCESS_DENIED;
  HANDLE h = openHandle(w, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  bool writable = h != INVALID_HANDLE_VALUE;
  if (h == INVALID_HANDLE_VALUE) h = openHandle(w, GENERIC_READ, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) {
    h = openHandle(w, GENERIC_WRITE, OPEN_EXISTING);
    writable = h != INVALID_HANDLE_VALUE;
  }
  if (h == INVALID_HANDLE_VALUE) return systemFailure(::GetLastError());
  bool regular = ::GetFileType(h) == FILE_TYPE_DISK;  // still a file, not a device put there since?
  ::CloseHandle(h);
  if (!regular) return SystemFailure::ACCESS_DENIED;
  found = writable ? ReportName::WRITABLE_FILE : ReportName::READ_ONLY_FILE;
  return SystemFailure::NONE;
}

SystemFailure createNewVersion(const char* name, NewVersion& version) {
  version.fd = -1;
  version.ownName[0] = '\0';
  removeLeftovers(name);
  if (hasOtherLinks(name)) return SystemFailure::ACCESS_DENIED;
  for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
    if (!newVersionName(name, ::GetCurrentProcessId(), attempt, version.ownName)) return SystemFailure::OTHER;
    HANDLE h = openHandle(wideFromUtf8(version.ownName), GENERIC_WRITE, CREATE_NEW);
    if (h == INVALID_HANDLE_VALUE) {
      SystemFailure failure = systemFailure(::GetLastError());
      if (failure == SystemFailure::EXISTS) continue;
      version.ownName[0] = '\0';
      return failure;
    }
    version.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY | _O_WRONLY);
    if (version.fd < 0) {
      ::CloseHandle(h);
      ::DeleteFileW(wideFromUtf8(version.ownName).c_str());
      version.ownName[0] = '\0';
      return SystemFailure::TOO_MANY_OPEN;
    }
    noteUnfinished(version.ownName);
    return SystemFailure::NONE;
  }
  version.ownName[0] = '\0';
  return SystemFailure::EXISTS;
}

SystemFailure replaceWithNewVersion(const char* name, NewVersion& version) {
  int fd = version.fd;
  // Its bytes on the disk before the name leads to it.
  if (::FlushFileBuffers(handleOf(fd)) == 0) {
    SystemFailure failure = systemFailure(::GetLastError());
    discardNewVersion(version);
    return failure;
  }
  version.fd = -1;
  // The run-time closes the handle and keeps the system's reason if it fails.
  if (::_close(fd) != 0) {
    SystemFailure failure = systemFailure(static_cast<DWORD>(_doserrno));
    discardNewVersion(version);
    return failure;
  }
  std::wstring own = fullPathOf(version.ownName);
  std::wstring target = fullPathOf(name);
  DWORD error = replaceTakingOverAttributes(own, target);
  if (error != ERROR_SUCCESS) {
    SystemFailure failure = systemFailure(error);
    discardNewVersion(version);
    return failure;
  }
  version.ownName[0] = '\0';
  forgetUnfinished();
  return SystemFailure::NONE;
}

bool discardNewVersion(NewVersion& version) {
  if (version.fd >= 0) ::_close(version.fd);
  version.fd = -1;
  if (version.ownName[0] == '\0') return true;
  if (::DeleteFileW(wideFromUtf8(version.ownName).c_str()) == 0 && ::GetLastError() != ERROR_FILE_NOT_FOUND)
    return false;
  version.ownName[0] = '\0';
  forgetUnfinished();
  return true;
}

SystemFailure writeFile(int fd, const char* bytes, int count) {
  HANDLE h = handleOf(fd);
  while (count > 0) {
    DWORD done = 0;
    if (::WriteFile(h, bytes, static_cast<DWORD>(count), &done, nullptr) == 0) return systemFailure(::GetLastError());
    if (done == 0) return SystemFailure::DISK_FULL;  // no progress and no reason: nowhere to put it
    bytes += done;
    count -= static_cast<int>(done);
  }
  return SystemFailure::NONE;
}

}  // namespace korap
