// SPDX-License-Identifier: MIT
// The scales of the matrix as entered, from the exponent fields of its
// elements and sums in the extended arithmetic, so they are the same on every
// machine.
#include "numeric/scaling.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/powers_of_two.h"

namespace korap {

void columnMaxima(const SquareMatrix& M, const int& N, double (&largest)[MAX_ORDER]) {
  assert(1 <= N && N <= MAX_ORDER);
  for (int j = 1; j <= N; ++j) {
    largest[j - 1] = 0.0;
    for (int i = 1; i <= N; ++i)
      if (std::fabs(at(M, i, j)) > largest[j - 1]) largest[j - 1] = std::fabs(at(M, i, j));
  }
}

void equilibrate(const SquareMatrix& M, const int& N, Scales& scales) {
  assert(1 <= N && N <= MAX_ORDER);
  columnScales(M, N, scales.column);
  // Row i's largest magnitude once the columns are scaled: the exponents of
  // the elements less those of their columns, as scaling by 2^-S keeps the
  // significand.
  for (int i = 1; i <= N; ++i) {
    bool any = false;
    int largest = 0;
    for (int j = 1; j <= N; ++j) {
      const double a = at(M, i, j);
      if (a == 0.0) continue;
      const int e = binaryExponent(a) - scales.column[j - 1];
      if (!any || e > largest) largest = e;
      any = true;
    }
    scales.row[i - 1] = largest;
  }
  // The largest column sum of 2^-R(i) |M(i,j)| 2^-S(j), each element below 2.
  double norm = 0.0;
  for (int j = 1; j <= N; ++j) {
    Extended sum = fromDouble(0.0);
    for (int i = 1; i <= N; ++i)
      sum = add(sum, storeDouble(scaled(std::fabs(at(M, i, j)), -scales.row[i - 1] - scales.column[j - 1])));
    const double column = storeDouble(sum);
    if (column > norm) norm = column;
  }
  scales.norm = norm;
}

void columnScales(const SquareMatrix& M, const int& N, int (&S)[MAX_ORDER]) {
  assert(1 <= N && N <= MAX_ORDER);
  double largest[MAX_ORDER];
  columnMaxima(M, N, largest);
  for (int j = 1; j <= N; ++j) S[j - 1] = largest[j - 1] == 0.0 ? 0 : binaryExponent(largest[j - 1]);
}

}  // namespace korap
