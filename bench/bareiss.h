// SPDX-License-Identifier: MIT
// The exact determinant of an integer matrix for the accuracy benchmarks, by
// Bareiss's fraction-free elimination: every entry stays an integer, each
// division is exact, and the last pivot is the determinant.
#pragma once

#include <gmpxx.h>

#include <utility>
#include <vector>

namespace accuracy {

// a holds the n x n integers row by row and is used up; value is their
// determinant, 0 when a column has no pivot left.
inline void bareissDeterminant(std::vector<mpz_class>& a, int n, mpz_class& value) {
  mpz_class previous = 1;
  int sign = 1;
  for (int k = 0; k < n; ++k) {
    if (a[k * n + k] == 0) {  // a row below with a pivot, or the matrix is singular
      int r = k + 1;
      while (r < n && a[r * n + k] == 0) ++r;
      if (r == n) {
        value = 0;
        return;
      }
      for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[r * n + j]);
      sign = -sign;
    }
    for (int i = k + 1; i < n; ++i)
      for (int j = k + 1; j < n; ++j) {
        mpz_class t = a[i * n + j] * a[k * n + k] - a[i * n + k] * a[k * n + j];
        mpz_divexact(a[i * n + j].get_mpz_t(), t.get_mpz_t(), previous.get_mpz_t());
      }
    previous = a[k * n + k];
  }
  value = sign * a[(n - 1) * n + (n - 1)];
}

}  // namespace accuracy
