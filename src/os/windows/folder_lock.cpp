// SPDX-License-Identifier: MIT
// The folder's lock on Windows: a mutex whose name is made from the folder's
// full path, so every run in the folder opens the same one and nothing is left
// in the folder. The path is taken as the system gives it (GetFullPathNameW)
// with its letters in upper case, since the file system does not tell case
// apart; a mutex name may not hold a backslash, so the name carries a 64-bit
// hash of the path (two folders that met in it would only take turns). It is
// in the session's namespace ("Local\"), which every run of one user at one
// desktop shares and which needs no privilege; runs in other sessions, or the
// same folder reached by another path (a mapped drive, a junction), are not
// held up. The mutex belongs to the thread that waited for it; when the
// program ends, however it ends, the system gives it up, and a waiting run
// that receives it so (WAIT_ABANDONED) holds it as if it had been released.
#include "os/folder_lock.h"

#include <windows.h>

#include <cstdint>

namespace korap {

namespace {

constexpr DWORD PATH_LIMIT = 32768;  // the longest path the wide calls take
constexpr wchar_t NAME_PREFIX[] = L"Local\\korap-reports-";
constexpr int HASH_DIGITS = 16;

wchar_t folderPath[PATH_LIMIT];  // static: nothing is allocated while the run proceeds
HANDLE held = nullptr;

// FNV-1a over the path's UTF-16 units.
std::uint64_t pathHash(const wchar_t* path, DWORD length) {
  std::uint64_t h = 14695981039346656037ull;
  for (DWORD k = 0; k < length; ++k) {
    h ^= static_cast<std::uint16_t>(path[k]);
    h *= 1099511628211ull;
  }
  return h;
}

// The mutex's name for the current folder; false when its path cannot be had.
bool mutexName(wchar_t (&name)[sizeof NAME_PREFIX / sizeof(wchar_t) + HASH_DIGITS]) {
  DWORD length = ::GetFullPathNameW(L".", PATH_LIMIT, folderPath, nullptr);
  if (length == 0 || length >= PATH_LIMIT) return false;
  ::CharUpperBuffW(folderPath, length);
  std::uint64_t h = pathHash(folderPath, length);
  int at = 0;
  for (const wchar_t* p = NAME_PREFIX; *p != L'\0'; ++p) name[at++] = *p;
  for (int shift = 4 * (HASH_DIGITS - 1); shift >= 0; shift -= 4)
    name[at++] = L"0123456789abcdef"[(h >> shift) & 0xF];
  name[at] = L'\0';
  return true;
}

}  // namespace

void lockCurrentFolder(void (*waiting)()) {
  if (held != nullptr) return;  // held already
  wchar_t name[sizeof NAME_PREFIX / sizeof(wchar_t) + HASH_DIGITS];
  if (!mutexName(name)) return;
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
  if (mutex == nullptr) return;
  DWORD result = ::WaitForSingleObject(mutex, LOCK_NOTICE_MS);
  if (result == WAIT_TIMEOUT) {  // still held by another after the notice time?
    waiting();
    result = ::WaitForSingleObject(mutex, INFINITE);
  }
  if (result != WAIT_OBJECT_0 && result != WAIT_ABANDONED) {
    ::CloseHandle(mutex);
    return;
  }
  held = mutex;
}

}  // namespace korap
