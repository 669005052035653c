// SPDX-License-Identifier: MIT
// Fuzz target of the field editors. The bytes give a double, the digit counts d
// and e and a width w of an exponent form, an integer and its minimum digit
// count m. The double goes through the exponent forms E and D with those counts,
// through the program's own E8.1 and D26.18, and through the list-directed form;
// the integer through editInteger. The digit string itself must be the one
// the generator's general road makes (the library's conversion alone) in
// every position, its count and its exponent. Each text is read back: its
// digits must be the value's 16-digit decimal string as the C library prints
// it (rounded once more to d digits when the field holds fewer, the rounding
// the editors are meant to do), its exponent the value's, and in a field of
// width w it must stand right-aligned or, when it is too long or does not
// fit, be w asterisks.
// A value that is not finite must stop as an invalid operation.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/failure.h"
#include "textio/digits.h"
#include "textio/edit.h"
#include "textio/record.h"

namespace {

using korap::RealForm;
using korap::RealLayout;

struct Failure {
  char letter;
  int number;
};

[[noreturn]] void throwFailure(char letter, int number) { throw Failure{letter, number}; }

std::string shown;  // the text under test, for the report of a fault

[[noreturn]] void fault(const char* what, double v) {
  std::fprintf(stderr, "edit fault: %s; value %.17g, text \"%s\"\n", what, v, shown.c_str());
  std::abort();
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal form of |v| by the C library: digits without trailing zeros ("0"
// for zero) and the exponent x of 0.d1d2... x 10^x (0 for zero).
struct Decimal {
  std::string digits;
  int x = 0;
};

Decimal libraryDigits(double v) {
  Decimal r;
  if (v == 0) {
    r.digits = "0";
    return r;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", std::fabs(v));
  r.digits = std::string(1, text[0]) + std::string(text + 2, 15);
  r.x = std::atoi(text + 18) + 1;
  while (r.digits.size() > 1 && r.digits.back() == '0') r.digits.pop_back();
  return r;
}

// The 16-digit string cut to n digits, a 5 or more in digit n + 1 rounding up.
Decimal roundTo(Decimal s, int n) {
  if (static_cast<int>(s.digits.size()) <= n) return s;
  bool up = s.digits[static_cast<size_t>(n)] >= '5';
  s.digits.resize(static_cast<size_t>(n));
  for (int k = n - 1; up && k >= 0; --k) {
    char& c = s.digits[static_cast<size_t>(k)];
    if (c == '9') {
      c = '0';
    } else {
      ++c;
      up = false;
    }
  }
  if (up) {
    s.digits = "1";
    ++s.x;
  }
  while (s.digits.size() > 1 && s.digits.back() == '0') s.digits.pop_back();
  return s;
}

// The digit string padded with zeros to n places.
std::string padded(const std::string& digits, int n) {
  std::string s = digits.substr(0, static_cast<size_t>(n));
  s.resize(static_cast<size_t>(n), '0');
  return s;
}

// The 16-digit string of the number a text stands for. It is read as a long
// double: the 16-digit string of the largest double lies beyond the double range.
std::string reread(const std::string& text) {
  long double p = std::fabs(std::strtold(text.c_str(), nullptr));  // the sign is checked apart
  char printed[64];
  std::snprintf(printed, sizeof printed, "%.15Le", p);
  Decimal r;
  if (p != 0) {
    r.digits = std::string(1, printed[0]) + std::string(printed + 2, 15);
    r.x = std::atoi(printed + 18) + 1;
    while (r.digits.size() > 1 && r.digits.back() == '0') r.digits.pop_back();
  } else {
    r.digits = "0";
  }
  return r.digits + "e" + std::to_string(r.x);
}

std::string sixteen(double v) { return libraryDigits(v).digits + "e" + std::to_string(libraryDigits(v).x); }

void capturePiece(void* target, std::string_view piece, bool) { static_cast<std::string*>(target)->append(piece); }
void captureEnd(void*) {}

// The field a text makes in a record of its own.
std::string field(const std::string& text, bool fits, int w) {
  std::string out;
  korap::Record r;
  r.sink = {capturePiece, captureEnd, &out};
  korap::startRecord(r);
  korap::placeField(r, text, fits, w);
  korap::endRecord(r);
  return out;
}

void checkField(const std::string& text, bool fits, int w, double v) {
  std::string f = field(text, fits, w);
  bool stars = !fits || static_cast<int>(text.size()) > w;
  std::string expected = stars ? std::string(static_cast<size_t>(w), '*')
                               : std::string(static_cast<size_t>(w) - text.size(), ' ') + text;
  if (f != expected) fault("the field is neither the right-aligned text nor asterisks", v);
}

// Kinds E and D: "[-].ddd" then "E+xx"/"D+xx" with e digits, or for e = 2 and an
// exponent beyond 99 no letter and a sign with 3 digits.
void checkExponentForm(double v, RealLayout layout, int d, int e, int w) {
  char buf[korap::FIELD_TEXT_LIMIT];
  int length = -1;
  bool fits = true;
  korap::editReal(v, RealForm{layout, d, e}, buf, length, fits);
  shown.assign(buf, static_cast<size_t>(fits ? length : 0));

  Decimal want = roundTo(libraryDigits(v), d);
  int x = v == 0 ? 0 : want.x;
  int magnitude = x < 0 ? -x : x;
  bool letterless = e == 2 && magnitude > 99;
  int allowed = letterless ? 3 : e;
  bool shouldFit = static_cast<int>(std::to_string(magnitude).size()) <= allowed;
  if (fits != shouldFit) fault("fits answered wrongly for the exponent", v);
  checkField(shown, fits, w, v);
  if (!fits) return;

  const std::string& t = shown;
  size_t k = 0;
  bool minus = k < t.size() && t[k] == '-';
  if (minus) ++k;
  if (minus != (v < 0)) fault("sign of the text is not the value's", v);
  if (k >= t.size() || t[k++] != '.') fault("no point where the digits start", v);
  std::string digits = t.substr(k, static_cast<size_t>(d));
  k += static_cast<size_t>(d);
  if (static_cast<int>(digits.size()) != d) fault("fewer digits than d", v);
  for (char c : digits)
    if (!isDigit(c)) fault("a digit place holds no digit", v);
  if (digits != padded(v == 0 ? "0" : want.digits, d)) fault("digits are not the 16-digit string", v);
  if (!letterless) {
    char letter = layout == RealLayout::D ? 'D' : 'E';
    if (k >= t.size() || t[k++] != letter) fault("wrong exponent letter", v);
  }
  if (k >= t.size() || (t[k] != '+' && t[k] != '-')) fault("exponent without its sign", v);
  bool negativeExponent = t[k++] == '-';
  std::string ex = t.substr(k);
  if (static_cast<int>(ex.size()) != allowed) fault("exponent of the wrong width", v);
  for (char c : ex)
    if (!isDigit(c)) fault("exponent holds a non-digit", v);
  int shownExponent = std::atoi(ex.c_str()) * (negativeExponent ? -1 : 1);
  if (shownExponent != x || (negativeExponent && x == 0)) fault("exponent is not the value's", v);

  if (d >= 16) {  // every digit of the string is there: the text reads back as the value
    std::string back = (minus ? "-0." : "0.") + digits + "e" + std::to_string(shownExponent);
    if (reread(back) != sixteen(v)) fault("text does not read back to the 16-digit string", v);
  }
}

// List-directed: fixed "x digits.15 digits" for 1 <= x <= 7, otherwise
// "d.15 digitsE+xxx"; all 16 digits are shown, and the text fits 24 columns.
void checkListForm(double v) {
  char buf[korap::FIELD_TEXT_LIMIT];
  int length = -1;
  bool fits = true;
  korap::editReal(v, korap::LIST_DIRECTED_FORM, buf, length, fits);
  shown.assign(buf, static_cast<size_t>(fits ? length : 0));
  if (!fits || length > 24) fault("list-directed text does not fit 24 columns", v);
  Decimal want = libraryDigits(v);
  bool fixed = v != 0 && want.x >= 1 && want.x <= 7;
  const std::string& t = shown;
  size_t k = t.size() > 0 && t[0] == '-' ? 1 : 0;
  if ((k == 1) != (v < 0)) fault("sign of the text is not the value's", v);
  size_t point = t.find('.');
  size_t letter = t.find('E');
  if (point == std::string::npos) fault("no point", v);
  if (fixed != (letter == std::string::npos)) fault("fixed and scientific form chosen wrongly", v);
  size_t end = fixed ? t.size() : letter;
  std::string digits = t.substr(k, point - k) + t.substr(point + 1, end - point - 1);
  if (point - k != (fixed ? static_cast<size_t>(want.x) : 1u) || end - point - 1 != 15)
    fault("digits on the wrong side of the point", v);
  for (char c : digits)
    if (!isDigit(c)) fault("a digit place holds no digit", v);
  if (digits != padded(want.digits, static_cast<int>(digits.size()))) fault("digits are not the 16-digit string", v);
  if (!fixed) {
    std::string ex = t.substr(letter + 1);
    if (ex.size() != 4 || (ex[0] != '+' && ex[0] != '-')) fault("exponent not a sign and 3 digits", v);
    if (std::atoi(ex.c_str()) != (v == 0 ? 0 : want.x - 1)) fault("exponent is not the value's", v);
  }
  if (reread(t) != sixteen(v)) fault("text does not read back to the 16-digit string", v);
}

// The short road of the digit generator against its general road.
void checkDigitString(double v) {
  korap::DigitString fast, general;
  korap::toDigitString(v, fast);
  korap::toDigitStringGeneral(v, general);
  shown.assign(fast.digit, korap::DIGIT_LIMIT);
  if (std::memcmp(fast.digit, general.digit, korap::DIGIT_LIMIT) != 0 || fast.count != general.count ||
      fast.exponent != general.exponent || fast.negative != general.negative)
    fault("the digit string is not the general road's", v);
}

void checkInteger(std::int32_t value, int m, int w) {
  char buf[korap::FIELD_TEXT_LIMIT];
  int length = -1;
  korap::editInteger(value, m, buf, length);
  shown.assign(buf, static_cast<size_t>(length));
  const std::string& t = shown;
  size_t k = t.size() > 0 && t[0] == '-' ? 1 : 0;
  if ((k == 1) != (value < 0)) fault("sign of the integer text is not the value's", value);
  std::string digits = t.substr(k);
  std::string natural = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : value);
  if (digits.size() != std::max(natural.size(), static_cast<size_t>(m))) fault("integer not padded to m", value);
  for (char c : digits)
    if (!isDigit(c)) fault("integer text holds a non-digit", value);
  if (std::strtoll(t.c_str(), nullptr, 10) != value) fault("integer text does not read back", value);
  checkField(t, true, w, value);
}

template <typename T>
T take(const std::uint8_t*& p, size_t& left) {
  T v{};
  size_t n = left < sizeof v ? left : sizeof v;
  std::memcpy(&v, p, n);
  p += n;
  left -= n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korap::setFailureTrap(throwFailure);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::uint8_t* p = data;
  double v = take<double>(p, size);
  int d = take<std::uint8_t>(p, size);                 // 0 to 255
  int e = take<std::uint8_t>(p, size) % 9 + 1;         // 1 to 9
  int w = take<std::uint8_t>(p, size) % 255 + 1;       // 1 to 255
  std::int32_t integer = take<std::int32_t>(p, size);
  int m = take<std::uint8_t>(p, size) % 255 + 1;       // 1 to 255

  if (!std::isfinite(v)) {
    try {
      checkExponentForm(v, RealLayout::E, d, e, w);
    } catch (const Failure& f) {
      if (f.letter == 'M' && f.number == korap::MATH_INVALID) return 0;
    }
    fault("a value that is not finite was edited", v);
  }
  try {
    checkDigitString(v);
    checkExponentForm(v, RealLayout::E, d, e, w);
    checkExponentForm(v, RealLayout::D, d, e, w);
    checkExponentForm(v, RealLayout::E, 1, 2, 8);    // the echo rows
    checkExponentForm(v, RealLayout::D, 18, 2, 26);  // the reports
    checkListForm(v);
    checkInteger(integer, m, w);
    checkInteger(integer, 1, 9);
  } catch (const Failure& f) {
    fault("an editor failed", f.number);
  }
  return 0;
}
