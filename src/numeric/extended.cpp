// SPDX-License-Identifier: MIT
// The failure of a store into a double that storeDouble refuses (extended.h
// makes the check before the conversion): a NaN is an invalid operation, any
// other value a magnitude beyond the largest double.
#include "numeric/extended.h"

#if !KORAP_SOFT_EXTENDED  // the software type rounds in soft_extended.cpp

#include <cfenv>
#include <cmath>

namespace korap {

void failStore(Extended a) { failMath(std::isnan(a.value) ? MATH_INVALID : MATH_OVERFLOW); }

void startBatchStores() { std::feclearexcept(FE_OVERFLOW); }

void endBatchStores() {
  if (std::fetestexcept(FE_OVERFLOW)) failMath(MATH_OVERFLOW);
}

}  // namespace korap

#endif
