// SPDX-License-Identifier: MIT
// The tolerance of the second reduction pass, derived from the first pass's
// determinant.
#pragma once

namespace korap {

// toleranceRule sets, with D1 the first pass's determinant:
//
//   |D1| >  1:  TOL = min(((N x EPS) x |D1|) x |D1|,  (N^4 x EPS) x 10000)
//   |D1| <= 1:  TOL = (N^4 x EPS) x 10000
//
// Every product is formed in the extended format in the order written (N and
// N^4 converted exactly), and only the value kept is rounded to a double, once.
// The second branch is exact: 10000 x N^4 x 2^-64 for EPS = 2^-64. The bound in
// the first branch keeps the tolerance of a large determinant from judging
// every pivot small, and keeps it finite for every finite D1.
//
//   (1,2),(3,4):    D1 = -2,   N = 2  -> TOL = 2^-61
//   (3),            D1 = 3,    N = 1  -> TOL = 9 x 2^-64
//   diag(3e6,3e6):  D1 = 9e12, N = 2  -> TOL = 160000 x 2^-64 (the bound)
//   D1 = 1 or 0,               N = 3  -> TOL = 810000 x 2^-64
//
//   DET  [in] double, finite. The first pass's determinant D1.
//   N    [in] int, 1 <= N <= MAX_ORDER. The order.
//   EPS  [in] double, > 0. The precision unit (2^-64 in this program).
//   TOL  [out] double. Its value on entry is ignored; on exit positive and finite.
void toleranceRule(const double& DET, const int& N, const double& EPS, double& TOL);

}  // namespace korap
