// SPDX-License-Identifier: MIT
// The standard streams on Windows. Descriptors are the C run-time's, but bytes
// go straight to their handles, so no text-mode translation ever adds a CR or
// stops at a Ctrl-Z. A console is read and written through the wide-character
// console API: what the user types arrives as UTF-8, and the UTF-8 glyph text
// the console channel sends (os/charset.h) is shown as UTF-16, so the glyphs
// are right whatever the console's code page. Characters pasted from documents
// in place of ASCII ones, the minus sign and the no-break spaces, are handed
// out as the ASCII ones, so a typed line keeps its length in bytes.
#include "os/stream.h"

#include <fcntl.h>
#include <io.h>

#include "os/windows/error.h"

namespace korap {

namespace {

constexpr int CONSOLE_CHUNK = 4096;  // UTF-16 units per console read or write

bool isConsole(HANDLE h) {
  DWORD mode = 0;
  return ::GetConsoleMode(h, &mode) != 0;
}

// ----- console input: typed UTF-16 handed out as UTF-8 -----

char typed[CONSOLE_CHUNK * 3];  // one console read as UTF-8
int typedStart = 0;
int typedEnd = 0;

// The ASCII character a pasted one stands for, or c itself.
unsigned asTyped(unsigned c) {
  if (c == 0x2212) return '-';                 // minus sign
  if (c == 0x00A0 || c == 0x202F) return ' ';  // no-break spaces
  return c;
}

// Appends the UTF-8 form of code point c.
void putUtf8(unsigned c) {
  char* p = typed + typedEnd;
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | c >> 6);
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | c >> 12);
    *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | c >> 18);
    *p++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
    *p++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  typedEnd = static_cast<int>(p - typed);
}

// Reads one line from the console in its line mode. Ctrl-Z comes as the
// character 0x1A (the reader above takes a line ending in it for the end of
// input) or, from some consoles, as a read of nothing: the end of input too.
// Ctrl-C also ends a read with nothing, while the control handler ends the
// program on another thread: that read is tried again, never taken for the end.
int readConsole(HANDLE h, char* bytes, int size) {
  while (typedStart == typedEnd) {
    wchar_t units[CONSOLE_CHUNK];  // at most 3 bytes of UTF-8 each, 4 for a pair of 2
    DWORD count = 0;
    ::SetLastError(ERROR_SUCCESS);
    if (::ReadConsoleW(h, units, CONSOLE_CHUNK, &count, nullptr) == 0) return -1;
    if (count == 0 && ::GetLastError() == ERROR_OPERATION_ABORTED) {
      ::Sleep(10);
      continue;
    }
    if (count == 0) return 0;
    typedStart = typedEnd = 0;
    for (DWORD k = 0; k < count; ++k) {
      unsigned c = units[k];
      if (c >= 0xD800 && c < 0xDC00 && k + 1 < count && units[k + 1] >= 0xDC00 && units[k + 1] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (units[++k] - 0xDC00);
      putUtf8(asTyped(c));
    }
  }
  int n = typedEnd - typedStart < size ? typedEnd - typedStart : size;
  for (int k = 0; k < n; ++k) bytes[k] = typed[typedStart + k];
  typedStart += n;
  return n;
}

// ----- console output: UTF-8 shown as UTF-16 -----

// The start of a UTF-8 sequence that the end of the last write cut, and the
// console it was going to.
char carried[4];
int carriedCount = 0;
HANDLE carriedFor = INVALID_HANDLE_VALUE;

int sequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;  // ASCII, or a stray continuation byte shown on its own
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

bool writeUnits(HANDLE h, const wchar_t* units, int count) {
  while (count > 0) {
    DWORD done = 0;
    if (::WriteConsoleW(h, units, static_cast<DWORD>(count), &done, nullptr) == 0 || done == 0) return false;
    units += done;
    count -= static_cast<int>(done);
  }
  return true;
}

bool writeConsole(HANDLE h, const char* bytes, int count) {
  wchar_t units[CONSOLE_CHUNK + 2];
  int n = 0;
  if (carriedFor != h) carriedCount = 0;
  int k = 0;
  while (k < count || carriedCount > 0) {
    // Gather one sequence, starting with what the last write left.
    unsigned char seq[4];
    int have = 0;
    for (; have < carriedCount; ++have) seq[have] = static_cast<unsigned char>(carried[have]);
    carriedCount = 0;
    if (have == 0) seq[have++] = static_cast<unsigned char>(bytes[k++]);
    int length = sequenceLength(seq[0]);
    while (have < length && k < count) seq[have++] = static_cast<unsigned char>(bytes[k++]);
    if (have < length) {  // cut by the end of this write: the next one completes it
      for (int j = 0; j < have; ++j) carried[j] = static_cast<char>(seq[j]);
      carriedCount = have;
      carriedFor = h;
      break;
    }
    unsigned c = seq[0];
    if (length == 2) c = (seq[0] & 0x1Fu) << 6 | (seq[1] & 0x3Fu);
    if (length == 3) c = (seq[0] & 0x0Fu) << 12 | (seq[1] & 0x3Fu) << 6 | (seq[2] & 0x3Fu);
    if (length == 4) c = (seq[0] & 0x07u) << 18 | (seq[1] & 0x3Fu) << 12 | (seq[2] & 0x3Fu) << 6 | (seq[3] & 0x3Fu);
    if (c >= 0x10000) {
      c -= 0x10000;
      units[n++] = static_cast<wchar_t>(0xD800 + (c >> 10));
      units[n++] = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    } else {
      units[n++] = static_cast<wchar_t>(c);
    }
    if (n >= CONSOLE_CHUNK) {
      if (!writeUnits(h, units, n)) return false;
      n = 0;
    }
  }
  return writeUnits(h, units, n);
}

}  // namespace

// A program started without standard output or standard error would write
// its screen text and failure reports nowhere, and the C run-time could give
// their descriptors to a report file opened later: the null device takes them.
void holdStandardOutputs() {
  for (int fd = 1; fd <= 2; ++fd) {
    if (handleOf(fd) != INVALID_HANDLE_VALUE) continue;  // open already?
    int held = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (held != -1 && held != fd) {
      ::_dup2(held, fd);
      ::_close(held);
    }
  }
}

void prepareStandardStreams() {
  holdStandardOutputs();
  // Nothing here writes through the C run-time's streams, but a run-time
  // descriptor left in text mode would turn every LF into CR LF for any code
  // that did: the program's own CR LF must stay CR LF, never CR CR LF.
  for (int fd = 0; fd <= 2; ++fd)
    if (handleOf(fd) != INVALID_HANDLE_VALUE) ::_setmode(fd, _O_BINARY);
}

bool isTerminal(int fd) { return isConsole(handleOf(fd)); }

int readStream(int fd, char* bytes, int size) {
  HANDLE h = handleOf(fd);
  if (isConsole(h)) return readConsole(h, bytes, size);
  DWORD count = 0;
  if (::ReadFile(h, bytes, static_cast<DWORD>(size), &count, nullptr) != 0) return static_cast<int>(count);
  DWORD error = ::GetLastError();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;  // the writer went away: the end
  return -1;
}

bool writeStream(int fd, const char* bytes, int count) {
  HANDLE h = handleOf(fd);
  if (isConsole(h)) return writeConsole(h, bytes, count);
  while (count > 0) {
    DWORD done = 0;
    // A pipe whose reader has gone fails with ERROR_NO_DATA: no signal on
    // Windows. A handle that is no handle at all (wine gives one for a
    // standard output the program was started without) is no stream: the
    // bytes go nowhere, as on the null device that holds it elsewhere.
    if (::WriteFile(h, bytes, static_cast<DWORD>(count), &done, nullptr) == 0)
      return ::GetLastError() == ERROR_INVALID_HANDLE;
    if (done == 0) return false;
    bytes += done;
    count -= static_cast<int>(done);
  }
  return true;
}

}  // namespace korap
