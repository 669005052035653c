// SPDX-License-Identifier: MIT
// The decimal form of a 64-bit real, generated once per value and laid out by
// every editor: a sign, a decimal exponent x and at most 16 significant digits
// d1 d2 ... dk with the value ±0.d1d2...dk × 10^x. Digit positions beyond the
// string print as "0", so no edited field ever shows more than 16 significant
// digits.
//
//   1.0        -> digits "1",                exponent 1
//   -0.5       -> digits "5",                exponent 0, negative
//   1.0/3.0    -> digits "3333333333333333", exponent 0
//   9.96       -> digits "9960000000000001", exponent 1
//   0.0, -0.0  -> digits "0",                exponent 0, no sign
#pragma once

#include <cstdint>

namespace korap {

constexpr int DIGIT_LIMIT = 16;  // significant digits a DigitString holds

struct DigitString {
  bool negative = false;
  std::int16_t exponent = 0;  // x of 0.d1d2... × 10^x
  // '0'..'9', the first not '0' unless the value is zero. The positions past
  // count hold '0', so a layout may copy all 16 and get the zeros it prints there.
  char digit[DIGIT_LIMIT] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
  int count = 1;              // digits held, 1..16; trailing zeros removed
};

// The value rounded to nearest at its 16th significant digit (a carry into a
// new leading digit raises the exponent and leaves "1"), trailing zeros
// dropped. Only finite values arrive: every operation that could make an
// infinity or a NaN stops the program before it is printed; should one come
// anyway, it is failure M6101 (invalid), not a text.
void toDigitString(double value, DigitString& s);

// The same digit string by the general road alone, the C++ library's correctly
// rounded conversion, which takes every magnitude the short road of
// toDigitString leaves. Slower, and the oracle the short road is held to.
void toDigitStringGeneral(double value, DigitString& s);

// "00", "01", ... "99": two digits in one copy, for the digits and for the
// exponents of the fields.
struct DigitPairs {
  char pair[200];
};

constexpr DigitPairs makeDigitPairs() {
  DigitPairs t{};
  for (int k = 0; k < 100; ++k) {
    t.pair[2 * k] = static_cast<char>('0' + k / 10);
    t.pair[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return t;
}

inline constexpr DigitPairs DIGIT_PAIRS = makeDigitPairs();

// Rounds s to n digits (n >= 0) on the digit string itself, not on the stored
// value, so a value is rounded twice over: "15" x=0 to 1 digit -> "2" x=0.
// Digit n+1 of 5 or more adds one to digit n, carrying through nines; a carry
// through all n digits leaves "1" with the exponent one higher and sets
// carried. Strings of n digits or fewer are left as they are. Trailing zeros
// are dropped; n = 0 may leave no digit at all (count 0). The positions cut
// off become '0'.
void roundDigits(DigitString& s, int n, bool& carried);

}  // namespace korap
