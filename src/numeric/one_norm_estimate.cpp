// SPDX-License-Identifier: MIT
// The 1-norm estimator, every value from the extended arithmetic and stored
// through the solutions' guard, so the estimate is the same on every machine.
// Nothing is allocated; the vectors live on the stack.
#include "numeric/one_norm_estimate.h"

#include <cmath>
#include <limits>

#include "numeric/powers_of_two.h"

namespace korap {

namespace {

constexpr int MAX_STEPS = 5;  // Hager's iteration, as LAPACK bounds it

using Vector = double[MAX_ORDER];

void scale(Vector& x, const int* e, const double* v, int n, bool& beyond) {
  for (int i = 0; i < n; ++i) {
    if (e != nullptr) x[i] = guarded(scaled(x[i], e[i]), beyond);
    if (v != nullptr) x[i] = guarded(multiply(x[i], v[i]), beyond);
  }
}

void applyB(const Operator& B, Vector& x, bool& beyond) {
  scale(x, B.in, nullptr, B.R.N, beyond);
  if (B.transposed)
    reductionSolveTransposed(B.R, x, beyond);
  else
    reductionSolve(B.R, x, beyond);
  scale(x, B.out, B.v, B.R.N, beyond);
}

// x = B x and y = B y together: with A^-T, in one walk through the reduction.
void applyB(const Operator& B, Vector& x, bool& beyondX, Vector& y, bool& beyondY) {
  scale(x, B.in, nullptr, B.R.N, beyondX);
  scale(y, B.in, nullptr, B.R.N, beyondY);
  if (B.transposed) {
    reductionSolveTransposed(B.R, x, beyondX, y, beyondY);
  } else {
    reductionSolve(B.R, x, beyondX);
    reductionSolve(B.R, y, beyondY);
  }
  scale(x, B.out, B.v, B.R.N, beyondX);
  scale(y, B.out, B.v, B.R.N, beyondY);
}

void applyBTransposed(const Operator& B, Vector& x, bool& beyond) {
  scale(x, B.out, B.v, B.R.N, beyond);
  if (B.transposed)
    reductionSolve(B.R, x, beyond);
  else
    reductionSolveTransposed(B.R, x, beyond);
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

}  // namespace

double oneNormEstimate(const Operator& B) {
  const int N = B.R.N;
  bool beyond = false;
  Vector x, sign = {};
  // Step 1: x = e / N, the mean of the unit vectors; x = B x, the first estimate.
  // The alternating vector of step 5 depends on nothing the steps find, so its
  // image is formed here, beside the first; what it says is taken only where
  // step 5 is reached, and its guard counts only there.
  const double mean = storeDouble(divide(fromDouble(1.0), static_cast<double>(N)));
  for (int i = 0; i < N; ++i) x[i] = mean;
  Vector alternate;
  bool alternateBeyond = false;
  if (N > 1) {
    for (int i = 0; i < N; ++i) {
      const double ramp =
          storeDouble(add(divide(fromDouble(static_cast<double>(i)), static_cast<double>(N - 1)), 1.0));
      alternate[i] = i % 2 == 0 ? ramp : -ramp;
    }
    applyB(B, x, beyond, alternate, alternateBeyond);
  } else {
    applyB(B, x, beyond);
  }
  double estimate = oneNorm(x, N);
  if (N > 1 && !beyond) {
    sameSigns(x, sign, N);
    for (int i = 0; i < N; ++i) x[i] = sign[i];
    applyBTransposed(B, x, beyond);
    // Step 2: x = B^T sign(B x); j, where it is largest, names the unit
    // vector the gradient points to.
    int j = largestAt(x, N);
    for (int step = 2; !beyond; ++step) {
      // Step 3: x = B e_j; the estimate stops when the signs repeat or it
      // stops growing.
      for (int i = 0; i < N; ++i) x[i] = 0.0;
      x[j] = 1.0;
      applyB(B, x, beyond);
      const double previous = estimate;
      estimate = oneNorm(x, N);
      if (beyond || sameSigns(x, sign, N) || !(estimate > previous)) {
        if (previous > estimate) estimate = previous;
        break;
      }
      // Step 4: x = B^T sign(B e_j); on while the gradient points elsewhere,
      // for at most MAX_STEPS steps.
      for (int i = 0; i < N; ++i) x[i] = sign[i];
      applyBTransposed(B, x, beyond);
      const int last = j;
      j = largestAt(x, N);
      if (beyond || !(x[last] != std::fabs(x[j])) || step >= MAX_STEPS) break;
    }
    // Step 5: the alternating vector 1, -(1 + 1/(N-1)), ..., whose image
    // (formed in step 1) catches what the unit vectors miss on some
    // structured matrices.
    if (!beyond) {
      beyond = alternateBeyond;
      const double alternating =
          storeDouble(divide(multiply(oneNorm(alternate, N), 2.0), static_cast<double>(3 * N)));
      if (alternating > estimate) estimate = alternating;
    }
  }
  return beyond ? std::numeric_limits<double>::infinity() : estimate;
}

}  // namespace korap
