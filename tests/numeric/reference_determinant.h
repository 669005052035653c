// SPDX-License-Identifier: MIT
// An independent determinant for the tests of large random matrices: Gaussian
// elimination with partial pivoting in plain double arithmetic, by rows.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace korap::test {

// a holds the n x n matrix row by row.
inline double referenceDeterminant(std::vector<double> a, int n) {
  double det = 1.0;
  for (int k = 0; k < n; ++k) {
    int r = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[r * n + k])) r = i;
    if (r != k) {
      for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[r * n + j]);
      det = -det;
    }
    det *= a[k * n + k];
    for (int i = k + 1; i < n; ++i) {
      const double f = a[i * n + k] / a[k * n + k];
      for (int j = k; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
    }
  }
  return det;
}

}  // namespace korap::test
