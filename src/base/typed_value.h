// SPDX-License-Identifier: MIT
// A real as the user typed it, beside the double it was rounded to: the exact
// decimal (or decimal fraction) the reader took, so that whoever needs the
// matrix as typed, and not its doubles, can have it without reading again.
//
//   "2.5"      -> P = 25, PEXP = -1, Q = 1, QEXP = 0
//   "-1,25E3"  -> negative, P = 125, PEXP = 1
//   "1/3"      -> P = 1, Q = 3
//   "1e-400"   -> P = 1, PEXP = -400 (its double is 0: the typed value is not)
//   "0", "-0", a null value left as it was -> P = 0
#pragma once

#include <cstdint>

namespace korap {

// (-1)^negative x P x 10^PEXP / (Q x 10^QEXP), P and Q the significant digits
// the reader keeps (at most 18 each, so each is below 10^18 < 2^60). Zero is
// P = 0, whatever else holds, and nobody looks at a zero's Q; every other value
// has a Q of at least 1. So the value of all zero bits is a zero, and the run's
// matrix of typed values starts as zero-filled storage, like its doubles, with
// nothing of it in the program's image.
struct TypedValue {
  std::uint64_t P = 0;
  std::int32_t PEXP = 0;
  std::uint64_t Q = 0;
  std::int32_t QEXP = 0;
  bool negative = false;
};

}  // namespace korap
