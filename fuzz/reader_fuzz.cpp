// SPDX-License-Identifier: MIT
// Fuzz target of the keyboard reader. The bytes are the whole keyboard input,
// served from an in-memory file as standard input would be: a read of an integer
// item, a read of a real item, then one read that fills both. Each read either
// fills its items or ends in a failure; with the failure trap set, the failure
// comes back here as an exception, and its number must be one the reader's
// table allows for that read. Anything else, a crash, a sanitizer report or a
// read that never returns, is a fault. Where a line is a plain decimal number,
// its value is checked against the C library's conversion; written with a
// decimal comma it must read the same, and a fraction of two small integers
// must be their quotient as the hardware divides them, which rounds once. The
// typed value of a plain decimal must give its double again.
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/typed_value.h"
#include "textio/console.h"
#include "textio/reader.h"

namespace {

struct Failure {
  char letter;
  int number;
};

[[noreturn]] void throwFailure(char letter, int number) { throw Failure{letter, number}; }

[[noreturn]] void fault(const char* what, int number) {
  std::fprintf(stderr, "reader fault: %s (%d)\n", what, number);
  std::abort();
}

// The failures a read from a file can end in; 6500 (a failed read) and 6407 (a
// terminal line too long) cannot come from an in-memory file.
bool readFailure(int n, bool realItem) {
  switch (n) {
    case 6100: case 6101: case 6302: case 6303:
    case 6501: case 6502: case 6503: case 6504:
      return true;
    case 6102: case 6103: case 6104: case 6105:
      return realItem;
  }
  return false;
}

int keyboardFd = -1;
int screenFd = -1;

// The first line of text as a view, CR and LF stripped; rest is what follows.
std::string_view firstLine(std::string_view text, std::string_view& rest) {
  size_t lf = text.find('\n');
  std::string_view line = text.substr(0, lf);
  rest = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "[+-]digits" of 1 to 9 digits: its value is beyond doubt.
bool plainInteger(std::string_view s, long& value) {
  if (s.empty()) return false;
  size_t k = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  if (k == s.size() || s.size() - k > 9) return false;
  for (size_t j = k; j < s.size(); ++j)
    if (!isDigit(s[j])) return false;
  value = std::strtol(std::string(s).c_str(), nullptr, 10);
  return true;
}

// "[+-]digits[.digits][e[+-]digits]" with at most 18 significant digits, all of
// which the reader keeps, so its value is the correctly rounded one that
// strtod gives. overflow tells that strtod found it beyond the largest double.
bool plainReal(std::string_view s, double& value, bool& overflow, bool& allZero) {
  if (s.empty() || s.size() > 60) return false;
  size_t k = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  int digits = 0, significant = 0;
  bool point = false;
  allZero = true;
  for (; k < s.size() && (isDigit(s[k]) || (s[k] == '.' && !point)); ++k) {
    if (s[k] == '.') {
      point = true;
      continue;
    }
    ++digits;
    if (s[k] != '0') allZero = false;
    if (!allZero) ++significant;
  }
  if (digits == 0 || significant > 18) return false;
  if (k < s.size()) {
    if (s[k] != 'e' && s[k] != 'E') return false;
    ++k;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    size_t start = k;
    while (k < s.size() && isDigit(s[k])) ++k;
    if (k == start || k - start > 4 || k != s.size()) return false;
  }
  errno = 0;
  value = std::strtod(std::string(s).c_str(), nullptr);
  overflow = errno == ERANGE && std::isinf(value);
  return true;
}

// "a,b" with a "[+-]digits" and b digits: the plain real "a.b", whose value
// the decimal comma must give.
bool decimalComma(std::string_view s, std::string& asPoint) {
  size_t comma = s.find(',');
  if (comma == std::string_view::npos || comma == 0 || comma + 1 >= s.size()) return false;
  std::string_view a = s.substr(0, comma), b = s.substr(comma + 1);
  size_t k = (a[0] == '+' || a[0] == '-') ? 1 : 0;
  if (k == a.size()) return false;
  for (size_t j = k; j < a.size(); ++j)
    if (!isDigit(a[j])) return false;
  for (char c : b)
    if (!isDigit(c)) return false;
  asPoint = std::string(a) + "." + std::string(b);
  return true;
}

// "p/q" of two plain integers of at most 9 digits: exact doubles, whose
// quotient the hardware rounds once, correctly.
bool smallFraction(std::string_view s, long& p, long& q) {
  size_t bar = s.find('/');
  if (bar == std::string_view::npos) return false;
  return plainInteger(s.substr(0, bar), p) && plainInteger(s.substr(bar + 1), q);
}

// The double of a typed decimal P x 10^PEXP, as the C library rounds it.
double typedDouble(const korap::TypedValue& t) {
  std::string text = std::to_string(t.P) + "e" + std::to_string(t.PEXP);
  double v = std::strtod(text.c_str(), nullptr);
  return t.negative ? -v : v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  keyboardFd = memfd_create("keyboard", 0);
  screenFd = ::open("/dev/null", O_WRONLY);
  if (keyboardFd < 0 || screenFd < 0) fault("no keyboard file", errno);
  korap::setFailureTrap(throwFailure);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (ftruncate(keyboardFd, 0) != 0 || pwrite(keyboardFd, data, size, 0) != static_cast<ssize_t>(size))
    fault("keyboard file not written", errno);
  lseek(keyboardFd, 0, SEEK_SET);
  korap::openConsole(keyboardFd, screenFd);

  std::string_view input(reinterpret_cast<const char*>(data), size), rest;
  std::string_view line1 = firstLine(input, rest);
  std::string_view line2 = firstLine(rest, rest);
  long expectedN = 0;
  double expectedX = 0.0;
  bool overflow = false, allZero = false;
  bool checkN = plainInteger(line1, expectedN);
  bool checkX = checkN && plainReal(line2, expectedX, overflow, allZero);
  std::string asPoint;
  if (checkN && !checkX && decimalComma(line2, asPoint)) checkX = plainReal(asPoint, expectedX, overflow, allZero);
  long p = 0, q = 1;
  bool checkFraction = checkN && !checkX && smallFraction(line2, p, q);

  std::int32_t n = 0, m = 0;
  double x = 0.0, y = 0.0;
  korap::TypedValue typed;
  int stage = 0;
  try {
    korap::listDirectedRead({korap::integerTarget(n)});
    if (n == INT32_MIN) fault("integer beyond the accepted range", n);
    if (checkN && n != expectedN) fault("plain integer misread", n);
    stage = 1;
    korap::listDirectedRead({korap::realTarget(x, typed)});
    if (!std::isfinite(x)) fault("real read gave a value that is not finite", 0);
    if (typed.P != 0 && typed.Q == 0) fault("typed value with a zero denominator", 0);
    if (checkX && x != 0.0 && typedDouble(typed) != x) fault("typed value gives another double", 0);
    if (checkFraction && x != static_cast<double>(p) / static_cast<double>(q) + 0.0)
      fault("fraction of small integers misread", 0);
    if (checkX && overflow) fault("real beyond the largest double accepted", 0);
    if (checkX && x != expectedX) fault("plain real misread", 0);
    if (checkX && allZero && std::signbit(x)) fault("zero mantissa read as negative zero", 0);
    stage = 2;
    korap::listDirectedRead({korap::integerTarget(m), korap::realTarget(y)});
    if (m == INT32_MIN || !std::isfinite(y)) fault("pair read out of range", m);
  } catch (const Failure& f) {
    if (f.letter != 'F') fault("a read ended in a floating-point failure", f.number);
    if (!readFailure(f.number, stage >= 1)) fault("failure number outside the reader's table", f.number);
    if (stage == 1 && checkX && overflow && f.number != 6104) fault("overflow not reported as 6104", f.number);
    if (stage == 1 && checkX && !overflow) fault("plain real refused", f.number);
    if (stage == 0 && checkN) fault("plain integer refused", f.number);
    if (stage == 1 && checkFraction && (q != 0 || f.number != 6105)) fault("fraction refused", f.number);
  }
  return 0;
}
