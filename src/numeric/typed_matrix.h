// SPDX-License-Identifier: MIT
// The matrix as typed: the reader's exact form of every element, laid out as
// the SquareMatrix of its doubles is, column by column, at full size and
// static like the run's other matrices.
#pragma once

#include "base/typed_value.h"
#include "numeric/square_matrix.h"

namespace korap {

struct TypedMatrix {
  TypedValue cell[MAX_ORDER * MAX_ORDER] = {};
};

// Element (i, j), 1 <= i, j <= MAX_ORDER, of T.
inline TypedValue& at(TypedMatrix& T, int i, int j) { return T.cell[(j - 1) * MAX_ORDER + (i - 1)]; }
inline const TypedValue& at(const TypedMatrix& T, int i, int j) {
  return T.cell[(j - 1) * MAX_ORDER + (i - 1)];
}

}  // namespace korap
