// SPDX-License-Identifier: MIT
// The double nearest to a typed value (typed_value.h), a decimal or a quotient
// of two decimals, rounded once from its exact value, ties to even. Done in
// integers only, so every build gives the same bits whatever its floating-point
// unit, with no intermediate double to round twice.
//
//   P = 1, Q = 3                        -> 0.33333333333333331 (0x3FD5555555555555)
//   P = 1, PEXP = 400, Q = 1, QEXP = 399 -> 10.0
//   P = 1, Q = 3, QEXP = 400            -> 0.0 (below half the smallest denormal)
//   P = 0                               -> +0.0, whatever the sign
//
// Refused: a magnitude beyond the largest double (6104). Q must not be 0.
#pragma once

#include "base/typed_value.h"

namespace korap {

void nearestQuotient(const TypedValue& typed, double& value);

}  // namespace korap
