// SPDX-License-Identifier: MIT
// A warning from the first pass's bound alone: the first pass's determinant
// may be off by more than the warning's limit, or the matrix is not singular
// to working precision by that bound and the second pass's determinant strays
// from the first. The program's warning is warningRule's (warning_rule.h),
// which asks the exact determinant where this rule would guess.
#pragma once

namespace korap {

// trustRule sets unstableFlag, D1 and D2 the determinants of the first and the
// second pass, when
//
//   ERROR > 1e-3, unless CONDITION >= 1e16 and D2 = 0   (the result may be off;
//                                        a 0 for a matrix singular to working
//                                        precision is as good an answer as any)
//   ERROR <= 1e-3 and |D2 - D1| > 2^-20 x |D1|          (the second pass strays
//                                        from a first pass the bound vouches for)
//
//   ERROR = 1e-3,            D1 = D2 = 1                    -> left
//   ERROR = 1e-3 + 2^-62,    D1 = D2 = 1                    -> set
//   ERROR = +inf, CONDITION = +inf,  D2 = 0                 -> left
//   ERROR = +inf, CONDITION = +inf,  D2 = 2^-12             -> set
//   ERROR = 1,    CONDITION = 1e16 - 2,  D2 = 0             -> set
//   ERROR = 1e-4, D1 = 1, D2 = 1 + 2^-19                    -> set
//
//   D1, D2             [in] double, finite.
//   ERROR, CONDITION   [in] as firstPassError gives them.
//   unstableFlag       [in,out] bool. Set when either condition holds; never cleared here.
void trustRule(const double& D1, const double& D2, const double& ERROR, const double& CONDITION, bool& unstableFlag);

}  // namespace korap
