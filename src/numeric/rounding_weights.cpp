// SPDX-License-Identifier: MIT
// The rounding weights of a reduction, every value from the extended
// arithmetic and stored through the solutions' guard, so they are the same on
// every machine.
#include "numeric/rounding_weights.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/powers_of_two.h"

namespace korap {

void changedRows(const Reduction& R, bool (&changed)[MAX_ORDER]) {
  for (int i = 0; i < MAX_ORDER; ++i) changed[i] = false;
  for (int p = R.N; p >= lastPivot(R); --p) {
    const int r = R.E.pivotRow[p - 1];
    const bool t = changed[r - 1];
    changed[r - 1] = changed[p - 1];
    changed[p - 1] = t;
    for (int i = 1; i < p; ++i)
      if (std::fabs(above(R, i, p)) > R.TOL) changed[i - 1] = true;
  }
}

void roundingWeights(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                     const int (&S)[MAX_ORDER], double (&w)[MAX_ORDER], bool& beyond) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  // y = |L| d, by columns.
  double y[MAX_ORDER] = {};
  for (int k = 1; k <= N; ++k)
    for (int i = k; i <= N; ++i) y[i - 1] = guarded(add(scaled(std::fabs(l(R, i, k)), -S[k - 1]), y[i - 1]), beyond);

  bool changed[MAX_ORDER];
  changedRows(R, changed);
  for (int i = 1; i <= N; ++i) w[i - 1] = changed[i - 1] ? y[i - 1] : 0.0;

  // The column steps undone in absolute values, from column 2 up: row i gains
  // |U(i,p)| times row p of |L| d, or the weight of the element replaced by
  // zero; the exchanges move the weights back to the rows as entered.
  for (int p = lastPivot(R); p <= N; ++p) {
    const double pivot = std::fabs(l(R, p, p));
    for (int i = 1; i < p; ++i) {
      const double a = std::fabs(above(R, i, p));
      if (a > TOL)
        w[i - 1] = guarded(add(divide(multiply(a, y[p - 1]), pivot), w[i - 1]), beyond);
      else if (a != 0.0)
        w[i - 1] = guarded(add(scaled(a, ROUNDING_EXPONENT - S[p - 1]), w[i - 1]), beyond);
    }
    const int r = E.pivotRow[p - 1];
    const double t = w[r - 1];
    w[r - 1] = w[p - 1];
    w[p - 1] = t;
  }
}

}  // namespace korap
