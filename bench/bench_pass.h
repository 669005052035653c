// SPDX-License-Identifier: MIT
// The reduction pass written plainly, once, for the benchmarks: pivot search
// from the diagonal, the sign-keeping exchange, elimination with the product
// before the quotient, the determinant. The arithmetic is a parameter: its
// update(target, row, above, pivot) gives target - (row x above) / pivot rounded
// to a double, and product(d, det) gives d x det rounded to a double. A bare
// long double arithmetic makes the reference the program's pass is measured
// against; the software and the checked hardware arithmetic compare the two
// extended types on the same loop.
#pragma once

#include <cmath>

#include "numeric/square_matrix.h"

namespace bench {

template <class Arithmetic>
void pass(korap::SquareMatrix& M, int n, double tol, double& det, bool& flag) {
  auto at = [&M](int i, int j) -> double& { return M.cell[(j - 1) * korap::MAX_ORDER + (i - 1)]; };
  for (int p = n; p >= (n == 1 ? 1 : 2); --p) {
    int r = p;
    for (int i = 1; i < p; ++i)
      if (std::fabs(at(i, p)) > std::fabs(at(r, p))) r = i;
    if (r != p)
      for (int L = 1; L <= p; ++L) {
        const double t = at(r, L);
        at(r, L) = -at(p, L);
        at(p, L) = t;
      }
    const double pivot = at(p, p);
    if (std::fabs(pivot) > tol) {
      for (int i = 1; i < p; ++i) {
        const double above = at(i, p);
        if (std::fabs(above) > tol)
          for (int L = 1; L < p; ++L) at(i, L) = Arithmetic::update(at(i, L), at(p, L), above, pivot);
        at(i, p) = 0.0;
      }
    } else {
      for (int i = 1; i <= p; ++i) at(i, p) = 0.0;
      if (pivot != 0.0) flag = true;
    }
  }
  det = 1.0;
  for (int j = 1; j <= n; ++j) {
    if (!(std::fabs(at(j, j)) > tol)) {
      det = 0.0;
      break;
    }
    det = Arithmetic::product(at(j, j), det);
  }
}

}  // namespace bench
