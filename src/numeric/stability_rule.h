// SPDX-License-Identifier: MIT
// A warning from the passes alone: their determinants disagree while the
// first one stands clear of its own rounding noise. The program's warning is
// warningRule's (warning_rule.h); this rule is kept to measure it against.
#pragma once

#include "numeric/square_matrix.h"

namespace korap {

// stabilityRule sets unstableFlag, with D1 and D2 the determinants of the first
// and second pass and H the Hadamard bound of the matrix as entered, when
//
//   |D2 - D1| > 2^-20 x |D1|     and     |D1| > 2^-50 x H,
//
// the second compared as D1^2 > 2^-100 x H^2, so no square root is taken.
// The second pass can change the determinant only where its tolerance replaces
// elements by zero; a change beyond 2^-20 of D1 is one the first pass's rounding
// cannot explain. An exactly singular matrix leaves rounding noise in D1 (never
// above 2^-52.6 x H over some 18,000 singular integer matrices of orders 3 to
// 99), so a D1 at or below 2^-50 x H (8.9e-16 x H) cannot be told from it and
// is left alone here: zero and every other value at that level never warn by
// this rule. The first pass's error bound (trust_rule.h) tells such a D1 from
// noise where this rule cannot.
//
//   D1 = 3 x 2^-40,  D2 = 0,              H = 1       -> set
//   D1 = 1,          D2 = 1 + 2^-20,      H = 1       -> left (a change of exactly 2^-20)
//   D1 = 2^-52,      D2 = 0,              H = 2       -> left (D1 at the noise level: rows (1,1), (1, 1 + 2^-52))
//   D1 = 0,          D2 = anything                    -> left
//
//   D1, D2        [in] double, finite.
//   H2, H2EXP     [in] H^2 as hadamardSquare gives it.
//   unstableFlag  [in,out] bool. Set when both conditions hold; never cleared
//                 here (the caller clears it).
void stabilityRule(const double& D1, const double& D2, const double& H2, const int& H2EXP, bool& unstableFlag);

}  // namespace korap
