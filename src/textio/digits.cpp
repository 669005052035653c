// SPDX-License-Identifier: MIT
// Decimal digits of a 64-bit real: toDigitString, the inline routine of
// short_digits.h out of line, with the general road that routine takes for the
// magnitudes its short road leaves (std::to_chars, or its stand-in,
// library_gaps.h, in scientific form with 15 digits after the point, which
// gives the same 16 digits correctly rounded); and the rounding of a digit
// string further for fields narrower than 16 digits.
#include "textio/digits.h"

#include <cassert>
#include <cstring>

#include "base/library_gaps.h"
#include "textio/short_digits.h"

namespace korap {

void generalDigits(double magnitude, DigitString& s) {
  // "d.ddddddddddddddde+XXX": 1 + 1 + 15 + at most 5 characters.
  char text[32];
  auto [end, ec] = toCharsScientific(text, text + sizeof text, magnitude, DIGIT_LIMIT - 1);
  assert(ec == std::errc());

  s.digit[0] = text[0];
  std::memcpy(s.digit + 1, text + 2, DIGIT_LIMIT - 1);  // skip the point
  s.count = DIGIT_LIMIT;

  // The exponent of d.ddd × 10^E is E, signed and of two or three digits;
  // ours, of 0.dddd × 10^x, is E + 1.
  const char* sign = text + DIGIT_LIMIT + 2;  // past "d.ddd...d" and 'e'
  int exponent = 0;
  for (const char* p = sign + 1; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  s.exponent = static_cast<std::int16_t>((*sign == '-' ? -exponent : exponent) + 1);
}

void toDigitString(double value, DigitString& s) { makeDigitString(value, s); }

void toDigitStringGeneral(double value, DigitString& s) { makeDigitString<false>(value, s); }

void roundDigits(DigitString& s, int n, bool& carried) {
  assert(n >= 0);
  carried = false;
  if (s.count <= n) return;  // already short enough?

  bool up = s.digit[n] >= '5';
  s.count = n;
  std::memset(s.digit + n, '0', static_cast<size_t>(DIGIT_LIMIT - n));  // the positions cut off
  int k = n - 1;
  while (up && k >= 0) {  // carry through nines
    if (s.digit[k] == '9') {
      s.digit[k--] = '0';
    } else {
      ++s.digit[k];
      up = false;
    }
  }
  if (up) {  // ran through every digit: 0.99..9 became 1.00..0
    s.digit[0] = '1';
    s.count = 1;
    ++s.exponent;
    carried = true;
  }
  trimZeros(s);
}

}  // namespace korap
