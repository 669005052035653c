// SPDX-License-Identifier: MIT
// The values of the tokens a list-directed read cuts from keyboard lines. Each
// routine fills its target or ends the program through failIo.
//
//   "-17" -> -17   "16#1F" -> 31   "#ff" -> 255 (empty base: 16)   "+" -> 0
//   "2.5-3" -> 0.0025   "1d3" -> 1000.0   "." -> 0.0   "-0e9" -> +0.0
//   "1/3" -> 0.333...   "-1.5/2" -> -0.75   "1e400/1e399" -> 10.0   "0/5" -> +0.0
//
// A real's typed value is the decimal the reader took, its first 18
// significant digits and their power of ten, even where the double is 0:
//
//   "2.5" -> P = 25, PEXP = -1   "1e-400" -> P = 1, PEXP = -400   "-0" -> P = 0
//
// Integer tokens refused: a character that is not a digit of the base (6101),
// a magnitude of 2^31 or more (6100), a second '#' (6302), a base outside 2 to
// 36 (6303). Real tokens refused: more than 100 characters or characters left
// over after the number (6103), a second point before any digit (6102), a
// magnitude beyond the largest double (6104), a fraction "p/q" whose q has no
// digit but zeros (6105) or a second bar (6103).
#pragma once

#include <cstdint>
#include <string_view>

#include "base/typed_value.h"

namespace korap {

constexpr int REAL_TOKEN_LIMIT = 100;   // characters of a real token
constexpr int SIGNIFICANT_DIGITS = 18;  // kept of a real's mantissa; later ones are ignored

void readIntegerToken(std::string_view token, std::int32_t& value);
void readRealToken(std::string_view token, double& value, TypedValue& typed);

// The common case, read where it stands: a plain decimal at the start of
// [first, last) (an optional sign, digits with at most one point, an exponent
// with the letter E), of at most 100 characters and 18 significant digits,
// whose value is neither zero nor out of range. Gives the value and the typed
// value readRealToken gives for those characters, and where they end, from one
// scan of them; false, value and typed untouched, when the text does not start
// with such a number.
//
//   "2.5\n" -> 2.5, P = 25, PEXP = -1, end at the LF   "1e+x" -> 1.0, end at the e
//   "0.0", "1e-400", "1234567890123456789", "+", "x" -> false
bool readPlainReal(const char* first, const char* last, double& value, TypedValue& typed, const char*& end);

}  // namespace korap
