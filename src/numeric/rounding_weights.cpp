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
    if (R.E.eliminatedAll[p - 1]) {
      for (int i = 0; i < p - 1; ++i) changed[i] = true;
    } else {
      for (int i = 1; i < p; ++i)
        if (std::fabs(above(R, i, p)) > R.TOL) changed[i - 1] = true;
    }
  }
}

void roundingWeights(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                     const int (&S)[MAX_ORDER], double (&w)[MAX_ORDER], bool& beyond) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  // y = |L| d, by columns. A column whose scale a double power of two holds
  // is scaled by one product, the one scaled() makes for it; the others go
  // through scaled() element by element. Both are exact, so y is the same.
  double y[MAX_ORDER] = {};
  for (int k = 1; k <= N; ++k) {
    const double* column = &at(L, 1, k);
    if (-SCALE_STEP <= S[k - 1] && S[k - 1] <= SCALE_STEP) {
      const double d = powerOfTwo(-S[k - 1]);
      for (int i = k - 1; i < N; ++i) guardedStore(add(magnitude(multiply(column[i], d)), y[i]), y[i], beyond);
    } else {
      for (int i = k - 1; i < N; ++i) y[i] = guarded(add(scaled(std::fabs(column[i]), -S[k - 1]), y[i]), beyond);
    }
  }

  bool changed[MAX_ORDER];
  changedRows(R, changed);
  for (int i = 1; i <= N; ++i) w[i - 1] = changed[i - 1] ? y[i - 1] : 0.0;

  // The column steps undone in absolute values, from column 2 up: row i gains
  // |U(i,p)| times row p of |L| d, or the weight of the element replaced by
  // zero; the exchanges move the weights back to the rows as entered.
  const Extended tolerance = fromDouble(TOL);
  for (int p = lastPivot(R); p <= N; ++p) {
    const double pivot = std::fabs(l(R, p, p));
    const double yp = y[p - 1];
    const double* column = &E.above[(p - 1) * MAX_ORDER];
    // |a| y(p) is the magnitude of a y(p), y(p) being a sum of magnitudes.
    if (E.eliminatedAll[p - 1]) {
      for (int i = 0; i < p - 1; ++i)
        guardedStore(add(divide(magnitude(multiply(column[i], yp)), pivot), w[i]), w[i], beyond);
    } else {
      for (int i = 0; i < p - 1; ++i) {
        const Extended a = magnitude(fromDouble(column[i]));
        if (isGreater(a, tolerance))
          w[i] = guarded(add(divide(multiply(a, yp), pivot), w[i]), beyond);
        else if (isGreater(a, fromDouble(0.0)))
          w[i] = guarded(add(scaled(a, ROUNDING_EXPONENT - S[p - 1]), w[i]), beyond);
      }
    }
    const int r = E.pivotRow[p - 1];
    const double t = w[r - 1];
    w[r - 1] = w[p - 1];
    w[p - 1] = t;
  }
}

}  // namespace korap
