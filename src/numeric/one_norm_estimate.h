// SPDX-License-Identifier: MIT
// Hager's 1-norm estimator (1984) as Higham refined it (1988), for operators
// made of a reduction's solutions and powers of two; its steps are numbered
// as the entries of LAPACK's xLACON, Higham's form of it.
#pragma once

#include "numeric/reduction_solves.h"

namespace korap {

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

// oneNormEstimate gives an estimate of ||B||_1 from below: at most MAX_STEPS
// steps towards the unit vector where the gradient is steepest, then the
// alternating vector; +infinity when a value on the way would exceed
// SOLVE_GUARD.
//
//   B  [in] Operator on a reduction whose diagonal elements all exceed its TOL.
double oneNormEstimate(const Operator& B);

}  // namespace korap
