// SPDX-License-Identifier: MIT
// Small matrices given by rows for the numeric tests, and the first pass as
// the run makes it: the matrix equilibrated, then reduced with the precision
// unit as tolerance, its eliminations recorded.
#pragma once

#include <cstddef>
#include <vector>

#include "numeric/scaling.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

namespace korap {

using Rows = std::vector<std::vector<double>>;

inline SquareMatrix matrixOf(const Rows& rows) {
  SquareMatrix M;
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows.size(); ++j) at(M, static_cast<int>(i + 1), static_cast<int>(j + 1)) = rows[i][j];
  return M;
}

// The first pass's reduction of rows, its eliminations and the scales of rows.
struct Reduced {
  int n;
  SquareMatrix L;
  Eliminations E;
  Scales scales;
};

inline void reduce(const Rows& rows, Reduced& r) {
  r.n = static_cast<int>(rows.size());
  r.L = matrixOf(rows);
  equilibrate(r.L, r.n, r.scales);
  double det = 0;
  bool flag = false;
  triangularize(r.L, r.n, MAX_ORDER, 0x1p-64, det, flag, r.E);
}

}  // namespace korap
