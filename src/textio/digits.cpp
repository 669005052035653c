// Decimal digits of a 64-bit real. std::to_chars in scientific form with 15
// digits after the point gives exactly the 16 significant digits of the stored
// double, correctly rounded, into a stack buffer; everything else here is moving
// those digits into a DigitString and rounding that string further for fields
// narrower than 16 digits.
#include "textio/digits.h"

#include <cassert>
#include <charconv>
#include <cmath>

#include "textio/failure.h"

namespace korap {

namespace {

// Drops trailing zeros, keeping at least one digit when there is one.
void trimZeros(DigitString& s) {
  while (s.count > 1 && s.digit[s.count - 1] == '0') --s.count;
}

}  // namespace

void toDigitString(double value, DigitString& s) {
  // Every operation that makes an infinity or a NaN stops the program first;
  // one that slipped through stops it here, as that operation should have,
  // rather than print digits that stand for nothing.
  if (!std::isfinite(value)) failMath(MATH_INVALID);
  s = DigitString{};
  if (value == 0.0) return;  // zero of either sign: "0", exponent 0, no sign

  // "d.ddddddddddddddde+XXX": 1 + 1 + 15 + at most 5 characters.
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value < 0 ? -value : value,
                                 std::chars_format::scientific, DIGIT_LIMIT - 1);
  assert(ec == std::errc());

  s.negative = value < 0;
  s.digit[0] = text[0];
  for (int k = 1; k < DIGIT_LIMIT; ++k) s.digit[k] = text[k + 1];  // skip the point
  s.count = DIGIT_LIMIT;

  // The exponent of d.ddd × 10^E is E; ours, of 0.dddd × 10^x, is E + 1.
  const char* p = text + DIGIT_LIMIT + 2;  // past "d.ddd...d" and 'e'
  int exponent = 0;
  std::from_chars(p + (*p == '+' ? 1 : 0), end, exponent);
  s.exponent = static_cast<std::int16_t>(exponent + 1);
  trimZeros(s);
}

void roundDigits(DigitString& s, int n, bool& carried) {
  assert(n >= 0);
  carried = false;
  if (s.count <= n) return;  // already short enough?

  bool up = s.digit[n] >= '5';
  s.count = n;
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
