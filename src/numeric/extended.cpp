// Rounding an extended value to a double, with the overflow and invalid checks
// made before the conversion, so the outcome does not depend on which
// floating-point exceptions happen to be trapped.
#include "numeric/extended.h"

#if !KORAP_SOFT_EXTENDED  // the software type rounds in soft_extended.cpp

#include <cmath>

namespace korap {

namespace {

// 2^1024 - 2^970, halfway between the largest double (2^1024 - 2^971) and 2^1024.
// It rounds to 2^1024, since the largest double has an odd significand, so every
// magnitude from here up overflows and every magnitude below it rounds to a
// finite double.
constexpr long double OVERFLOW_THRESHOLD = 0x1.fffffffffffff8p+1023L;

}  // namespace

double storeDouble(Extended a) {
  if (std::isnan(a.value)) failMath(MATH_INVALID);
  if (std::fabs(a.value) >= OVERFLOW_THRESHOLD) failMath(MATH_OVERFLOW);
  return static_cast<double>(a.value);
}

}  // namespace korap

#endif
