// SPDX-License-Identifier: MIT
// The condition estimate of a reduction. Solutions with the reduced matrix run
// the reduction's own steps: the row operations of each column step (product
// first, division second, as the elimination forms them), the sign-keeping
// exchanges, and substitution with the lower triangle. Every value is stored
// to a double through a guard: a magnitude beyond 2^1000 means a condition far
// beyond anything a double can resolve, and the estimate says so instead of
// overflowing. Nothing is allocated; the vectors live on the stack.
#include "numeric/condition_estimate.h"

#include <cassert>
#include <cmath>
#include <limits>

#include "numeric/extended.h"
#include "numeric/powers_of_two.h"

namespace korap {

namespace {

constexpr double GUARD = 0x1p1000;  // no stored magnitude goes beyond
constexpr int ROUNDING_EXPONENT = 53;  // an element replaced by zero weighs 2^53 of its size
constexpr int MAX_STEPS = 5;        // Hager's iteration, as LAPACK bounds it

using Vector = double[MAX_ORDER];

// a rounded to a double, or beyond set and 0 returned when its magnitude
// exceeds GUARD; beyond is never cleared here.
double guarded(Extended a, bool& beyond) {
  if (isGreater(a, fromDouble(GUARD)) || isLess(a, fromDouble(-GUARD))) {
    beyond = true;
    return 0.0;
  }
  return storeDouble(a);
}

struct Reduction {
  const SquareMatrix& L;
  const Eliminations& E;
  const int& N;
  const double& TOL;
};

double l(const Reduction& R, int i, int j) { return at(R.L, i, j); }
double above(const Reduction& R, int i, int p) { return R.E.above[(p - 1) * MAX_ORDER + (i - 1)]; }
int lastPivot(const Reduction& R) { return R.N == 1 ? 1 : 2; }

// b = A^-1 b: the column steps from N down, then forward substitution with L.
void solve(const Reduction& R, Vector& b, bool& beyond) {
  for (int p = R.N; p >= lastPivot(R); --p) {
    const int r = R.E.pivotRow[p - 1];
    if (r != p) {
      const double t = b[r - 1];
      b[r - 1] = -b[p - 1];
      b[p - 1] = t;
    }
    const double pivot = l(R, p, p);
    for (int i = 1; i < p; ++i) {
      const double a = above(R, i, p);
      if (std::fabs(a) > R.TOL) b[i - 1] = guarded(subtract(b[i - 1], divide(multiply(a, b[p - 1]), pivot)), beyond);
    }
  }
  for (int k = 1; k <= R.N; ++k) {
    b[k - 1] = guarded(divide(fromDouble(b[k - 1]), l(R, k, k)), beyond);
    for (int j = k + 1; j <= R.N; ++j) b[j - 1] = guarded(subtract(b[j - 1], multiply(l(R, j, k), b[k - 1])), beyond);
  }
}

// b = A^-T b: back substitution with the transpose of L, then the transposed
// column steps from 2 up.
void solveTransposed(const Reduction& R, Vector& b, bool& beyond) {
  for (int j = R.N; j >= 1; --j) {
    double s = b[j - 1];
    for (int k = j + 1; k <= R.N; ++k) s = guarded(subtract(s, multiply(l(R, k, j), b[k - 1])), beyond);
    b[j - 1] = guarded(divide(fromDouble(s), l(R, j, j)), beyond);
  }
  for (int p = lastPivot(R); p <= R.N; ++p) {
    const double pivot = l(R, p, p);
    for (int i = 1; i < p; ++i) {
      const double a = above(R, i, p);
      if (std::fabs(a) > R.TOL) b[p - 1] = guarded(subtract(b[p - 1], divide(multiply(a, b[i - 1]), pivot)), beyond);
    }
    const int r = R.E.pivotRow[p - 1];
    if (r != p) {
      const double t = b[r - 1];
      b[r - 1] = b[p - 1];
      b[p - 1] = -t;
    }
  }
}

// The operator whose 1-norm is estimated: B x = v o 2^out o A^-1 (2^in o x),
// or with A^-T in place of A^-1, o the product element by element, 2^in the
// powers of two of the exponents in; v the weights, none when null.
struct Operator {
  const Reduction& R;
  bool transposed;
  const int (&in)[MAX_ORDER];
  const int* out;    // null: no scaling of the result
  const double* v;   // null: no weights
};

void scale(Vector& x, const int* e, const double* v, int n, bool& beyond) {
  for (int i = 0; i < n; ++i) {
    if (e != nullptr) x[i] = guarded(scaled(x[i], e[i]), beyond);
    if (v != nullptr) x[i] = guarded(multiply(x[i], v[i]), beyond);
  }
}

void applyB(const Operator& B, Vector& x, bool& beyond) {
  scale(x, B.in, nullptr, B.R.N, beyond);
  if (B.transposed)
    solveTransposed(B.R, x, beyond);
  else
    solve(B.R, x, beyond);
  scale(x, B.out, B.v, B.R.N, beyond);
}

void applyBTransposed(const Operator& B, Vector& x, bool& beyond) {
  scale(x, B.out, B.v, B.R.N, beyond);
  if (B.transposed)
    solve(B.R, x, beyond);
  else
    solveTransposed(B.R, x, beyond);
  scale(x, B.in, nullptr, B.R.N, beyond);
}

// sum_i |x(i)|, each term at most 2^1000, so the sum of 99 stays a double.
double oneNorm(const Vector& x, int n) {
  Extended s = fromDouble(0.0);
  for (int i = 0; i < n; ++i) s = add(s, std::fabs(x[i]));
  return storeDouble(s);
}

// The first index of the largest magnitude.
int largestAt(const Vector& x, int n) {
  int j = 0;
  for (int i = 1; i < n; ++i)
    if (std::fabs(x[i]) > std::fabs(x[j])) j = i;
  return j;
}

// Sets sign to the signs of x (+1 for a zero) and says whether they were
// already those of sign.
bool sameSigns(const Vector& x, Vector& sign, int n) {
  bool same = true;
  for (int i = 0; i < n; ++i) {
    const double s = x[i] >= 0.0 ? 1.0 : -1.0;
    same = same && s == sign[i];
    sign[i] = s;
  }
  return same;
}

// Hager's estimate of ||B||_1 from below, as Higham refined it: at most five
// steps towards the unit vector where the gradient is steepest, then the
// alternating vector; +infinity when a value on the way would exceed GUARD.
double oneNormEstimate(const Operator& B) {
  const int N = B.R.N;
  bool beyond = false;
  Vector x, sign = {};
  // Start from the mean of the unit vectors.
  const double mean = storeDouble(divide(fromDouble(1.0), static_cast<double>(N)));
  for (int i = 0; i < N; ++i) x[i] = mean;
  applyB(B, x, beyond);
  double estimate = oneNorm(x, N);
  if (N > 1 && !beyond) {
    sameSigns(x, sign, N);
    for (int i = 0; i < N; ++i) x[i] = sign[i];
    applyBTransposed(B, x, beyond);
    int j = largestAt(x, N);
    // Until the signs repeat, the estimate stops growing or the gradient
    // points back to where it came from.
    for (int step = 2; !beyond; ++step) {
      for (int i = 0; i < N; ++i) x[i] = 0.0;
      x[j] = 1.0;
      applyB(B, x, beyond);
      const double previous = estimate;
      estimate = oneNorm(x, N);
      if (beyond || sameSigns(x, sign, N) || !(estimate > previous)) {
        if (previous > estimate) estimate = previous;
        break;
      }
      for (int i = 0; i < N; ++i) x[i] = sign[i];
      applyBTransposed(B, x, beyond);
      const int last = j;
      j = largestAt(x, N);
      if (beyond || !(x[last] != std::fabs(x[j])) || step >= MAX_STEPS) break;
    }
    // The alternating vector 1, -(1 + 1/(N-1)), ..., whose image catches what
    // the unit vectors miss on some structured matrices.
    if (!beyond) {
      for (int i = 0; i < N; ++i) {
        const double ramp =
            storeDouble(add(divide(fromDouble(static_cast<double>(i)), static_cast<double>(N - 1)), 1.0));
        x[i] = i % 2 == 0 ? ramp : -ramp;
      }
      applyB(B, x, beyond);
      const double alternating = storeDouble(divide(multiply(oneNorm(x, N), 2.0), static_cast<double>(3 * N)));
      if (alternating > estimate) estimate = alternating;
    }
  }
  return beyond ? std::numeric_limits<double>::infinity() : estimate;
}

}  // namespace

void roundingWeights(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                     const int (&S)[MAX_ORDER], double (&w)[MAX_ORDER], bool& beyond) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  // y = |L| d, by columns.
  Vector y = {};
  for (int k = 1; k <= N; ++k)
    for (int i = k; i <= N; ++i) y[i - 1] = guarded(add(scaled(std::fabs(l(R, i, k)), -S[k - 1]), y[i - 1]), beyond);

  // Which rows an elimination changed: the flags follow the rows through the
  // exchanges, in the order of the column steps.
  bool changed[MAX_ORDER] = {};
  for (int p = N; p >= lastPivot(R); --p) {
    const int r = E.pivotRow[p - 1];
    const bool t = changed[r - 1];
    changed[r - 1] = changed[p - 1];
    changed[p - 1] = t;
    for (int i = 1; i < p; ++i)
      if (std::fabs(above(R, i, p)) > TOL) changed[i - 1] = true;
  }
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

void conditionEstimate(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                       const int (&S)[MAX_ORDER], const double (&w)[MAX_ORDER], double& KAPPA) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  // B = diag(w) A^-T D^-1, whose 1-norm is the infinity norm of D^-1 A^-1 diag(w).
  KAPPA = oneNormEstimate(Operator{R, true, S, nullptr, w});
}

void componentwiseCondition(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                            double& KAPPA) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  bool beyond = false;
  // Which rows an elimination changed, as roundingWeights follows them.
  bool changed[MAX_ORDER] = {};
  for (int p = N; p >= lastPivot(R); --p) {
    const int r = E.pivotRow[p - 1];
    const bool t = changed[r - 1];
    changed[r - 1] = changed[p - 1];
    changed[p - 1] = t;
    for (int i = 1; i < p; ++i)
      if (std::fabs(above(R, i, p)) > TOL) changed[i - 1] = true;
  }
  Extended sum = fromDouble(0.0);
  for (int j = 1; j <= N && !beyond; ++j) {
    // Row j of A^-1, as A^-T e_j.
    Vector x = {};
    x[j - 1] = 1.0;
    solveTransposed(R, x, beyond);
    // Column j of the weight matrix: the weights of roundingWeights for d = e_j,
    // so only column j of |L| and the elements dropped from column j count.
    Vector y = {}, w = {};
    for (int i = j; i <= N; ++i) y[i - 1] = std::fabs(l(R, i, j));
    for (int i = 1; i <= N; ++i) w[i - 1] = changed[i - 1] ? y[i - 1] : 0.0;
    for (int p = lastPivot(R); p <= N; ++p) {
      const double pivot = std::fabs(l(R, p, p));
      for (int i = 1; i < p; ++i) {
        const double a = std::fabs(above(R, i, p));
        if (a > TOL) {
          if (y[p - 1] != 0.0) w[i - 1] = guarded(add(divide(multiply(a, y[p - 1]), pivot), w[i - 1]), beyond);
        } else if (a != 0.0 && p == j) {
          w[i - 1] = guarded(add(scaled(a, ROUNDING_EXPONENT), w[i - 1]), beyond);
        }
      }
      const int r = E.pivotRow[p - 1];
      const double t = w[r - 1];
      w[r - 1] = w[p - 1];
      w[p - 1] = t;
    }
    Extended term = fromDouble(0.0);
    for (int i = 0; i < N; ++i) term = add(term, guarded(multiply(std::fabs(x[i]), w[i]), beyond));
    sum = add(sum, guarded(term, beyond));
  }
  KAPPA = beyond ? std::numeric_limits<double>::infinity() : guarded(sum, beyond);
  if (beyond) KAPPA = std::numeric_limits<double>::infinity();
}

void oneNormCondition(const SquareMatrix& L, const Eliminations& E, const int& N, const double& TOL,
                      const Scales& scales, double& CONDITION) {
  assert(1 <= N && N <= MAX_ORDER);
  const Reduction R{L, E, N, TOL};
  // The inverse of 2^-R A 2^-S is 2^S A^-1 2^R.
  const double inverse = oneNormEstimate(Operator{R, false, scales.row, scales.column, nullptr});
  CONDITION = inverse == std::numeric_limits<double>::infinity()
                  ? inverse
                  : storeDouble(multiply(inverse, scales.norm));
}

}  // namespace korap
