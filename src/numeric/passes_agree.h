// SPDX-License-Identifier: MIT
// Whether the two passes' determinants agree, by the warning's gap
// (warning_rule.h).
#pragma once

namespace korap {

// passesAgree says whether the second pass's determinant D2 lies within 2^-20
// of the first pass's D1, the gap formed in the extended format:
//
//   |D2 - D1| <= 2^-20 x |D1|
//
//   D1 = 1,  D2 = 1 + 2^-20         -> agree
//   D1 = 1,  D2 = 1 + 2^-20 + 2^-52 -> disagree
//   D1 = 0,  D2 = 0                 -> agree;   D1 = 0, D2 = 2^-1074 -> disagree
//
//   D1, D2  [in] double, finite.
//   agree   [out] bool.
void passesAgree(const double& D1, const double& D2, bool& agree);

}  // namespace korap
