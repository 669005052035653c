// Report files on Windows. A file is opened through its handle, sharing it
// with readers and writers as a POSIX file would be, and given a C run-time
// descriptor so the report channel sees the same int as on POSIX; the bytes
// go to the handle unchanged (no text mode, no Ctrl-Z at the end).
#include "os/file.h"

#include <fcntl.h>
#include <io.h>

#include <string>

#include "os/windows/error.h"

namespace korap {

namespace {

constexpr DWORD SHARING = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring wide(const char* name) {
  int n = ::MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, name, -1, w.data(), n);
  w.resize(static_cast<size_t>(n - 1));
  return w;
}

HANDLE openHandle(const std::wstring& name, DWORD access, DWORD disposition) {
  return ::CreateFileW(name.c_str(), access, SHARING, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The run-time descriptor that takes over h (and closes it with itself).
SystemFailure adopt(HANDLE h, int& fd) {
  fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
  if (fd >= 0) return SystemFailure::NONE;
  ::CloseHandle(h);
  return SystemFailure::TOO_MANY_OPEN;
}

}  // namespace

// Only a name that is not there counts as missing: a device or a file the
// system will not describe (it answers ERROR_INVALID_PARAMETER or
// ERROR_ACCESS_DENIED) exists, and opening it tells what it can take.
bool fileExists(const char* name) {
  if (::GetFileAttributesW(wide(name).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return systemFailure(::GetLastError()) != SystemFailure::NOT_FOUND;
}

SystemFailure openExistingFile(const char* name, int& fd) {
  fd = -1;
  std::wstring w = wide(name);
  // A directory cannot be opened as a file here at all (ERROR_ACCESS_DENIED),
  // which is the class POSIX gives it too.
  HANDLE h = openHandle(w, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) h = openHandle(w, GENERIC_READ, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) h = openHandle(w, GENERIC_WRITE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) return systemFailure(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileInformationByHandle(h, &info) != 0 && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(h);  // it can take no records
    return SystemFailure::ACCESS_DENIED;
  }
  return adopt(h, fd);
}

SystemFailure createNewFile(const char* name, int& fd) {
  fd = -1;
  HANDLE h = openHandle(wide(name), GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  if (h == INVALID_HANDLE_VALUE) return systemFailure(::GetLastError());
  return adopt(h, fd);
}

SystemFailure cutFile(int fd) {
  HANDLE h = handleOf(fd);
  if (::GetFileType(h) != FILE_TYPE_DISK) return SystemFailure::NONE;  // a device or a pipe: no length
  if (::SetEndOfFile(h) == 0) return systemFailure(::GetLastError());  // opened for reading only: denied
  return SystemFailure::NONE;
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

SystemFailure closeFile(int fd) {
  // The run-time closes the handle and keeps the system's reason if it fails.
  if (::_close(fd) != 0) return systemFailure(static_cast<DWORD>(_doserrno));
  return SystemFailure::NONE;
}

}  // namespace korap
