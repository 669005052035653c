// SPDX-License-Identifier: MIT
// The matrix every part of a run works on: 99 x 99 doubles stored column by
// column, so that element (i, j), counted from 1, sits at (j - 1) * 99 + (i - 1).
// Only the leading N x N block of a run is ever used; the rest stays 0.0.
#pragma once

namespace korap {

constexpr int MAX_ORDER = 99;  // largest order, and the leading dimension of every matrix
constexpr int ECHO_LIMIT = 8;  // largest order shown on screen

struct SquareMatrix {
  double cell[MAX_ORDER * MAX_ORDER] = {};
};

// Element (i, j), 1 <= i, j <= MAX_ORDER, of M.
inline double& at(SquareMatrix& M, int i, int j) { return M.cell[(j - 1) * MAX_ORDER + (i - 1)]; }
inline const double& at(const SquareMatrix& M, int i, int j) {
  return M.cell[(j - 1) * MAX_ORDER + (i - 1)];
}

}  // namespace korap
