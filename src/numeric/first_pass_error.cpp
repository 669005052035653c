// SPDX-License-Identifier: MIT
// The first pass's error bound. Every value behind it comes from the extended
// arithmetic, so the bound is the same on every machine.
#include "numeric/first_pass_error.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "numeric/extended.h"
#include "numeric/pivot_product.h"
#include "numeric/rounding_weights.h"
#include "numeric/warning_rule.h"

namespace korap {

namespace {

constexpr double ROUNDING_UNIT = 0x1p-53;  // of a row operation stored to a double
constexpr double SMALLEST_SUBNORMAL = 0x1p-1074;
constexpr double SMALLEST_NORMAL = 0x1p-1022;
constexpr double INFINITE = std::numeric_limits<double>::infinity();

// ERROR = 2^-53 x (KAPPA + N) + subnormal, or +infinity.
void errorOf(const double& KAPPA, const int& N, const Extended& subnormal, const bool& underflow, double& ERROR) {
  if (underflow || KAPPA == INFINITE) ERROR = INFINITE;
  else ERROR = storeDouble(add(multiply(storeDouble(add(fromDouble(KAPPA), static_cast<double>(N))), ROUNDING_UNIT),
                               storeDouble(subnormal)));
}

}  // namespace

void firstPassError(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                    const SquareMatrix& A, const int (&S)[MAX_ORDER], double& KAPPA, double& ERROR,
                    double& CONDITION) {
  assert(1 <= N && N <= MAX_ORDER);
  // A diagonal element at or below TOL makes the reduction singular at its own
  // precision.
  for (int j = 1; j <= N; ++j) {
    if (!(std::fabs(at(L, j, j)) > TOL)) {
      KAPPA = ERROR = CONDITION = INFINITE;
      return;
    }
  }
  // The product of the diagonal as the pass forms it: its partial products
  // round to 53 bits whatever their size, and only the last can round among
  // the subnormals, by at most its last bit, or to 0.
  double P = 0.0;
  pivotProduct(L, N, MAX_ORDER, TOL, P);
  const bool underflow = P == 0.0;
  Extended product = fromDouble(0.0);
  if (!underflow && std::fabs(P) < SMALLEST_NORMAL) product = divide(fromDouble(SMALLEST_SUBNORMAL), std::fabs(P));

  double w[MAX_ORDER];
  bool beyond = false;
  roundingWeights(L, E, N, TOL, S, w, beyond);
  bool rounded = false;  // did the elimination round anything at all?
  for (int i = 0; i < N; ++i) rounded = rounded || w[i] != 0.0;
  if (beyond) KAPPA = INFINITE;
  else if (!rounded) KAPPA = 0.0;
  else conditionEstimate(L, E, N, TOL, S, w, KAPPA);

  errorOf(KAPPA, N, product, underflow, ERROR);
  // The estimate lets a row's largest element stand in for all of them; where
  // that does not vouch, the sum element by element may (rows of very
  // different sizes).
  if (ERROR > ERROR_LIMIT && !underflow) {
    double C = 0.0;
    componentwiseCondition(L, E, N, TOL, C);
    if (C < KAPPA) {
      KAPPA = C;
      errorOf(KAPPA, N, product, underflow, ERROR);
    }
  }
  CONDITION = 0.0;
  if (ERROR > ERROR_LIMIT) {
    // Only here are the rows measured: the equilibration costs a sixth of a
    // run's passes, and a bound that vouches never needs it.
    Scales scales;
    equilibrate(A, N, scales);
    oneNormCondition(L, E, N, TOL, scales, CONDITION);
  }
}

}  // namespace korap
