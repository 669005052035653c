// SPDX-License-Identifier: MIT
// Gaussian elimination towards lower-triangular form, from the last column to
// the second, with the sign-keeping row exchange and the three tolerance tests,
// then the determinant as the product of the diagonal. The steps are numbered as
// the algorithm is described; step 1 is the loop over the pivot columns.
#include "numeric/triangularize.h"

#include <cassert>
#include <cmath>

#include "numeric/extended.h"
#include "numeric/pivot_product.h"

namespace korap {

namespace {

// The reduction, with the elements above each pivot kept in *E when E is given.
// Inlined into both entry points, so the one without E carries no test of it.
[[gnu::always_inline]] inline void reduce(SquareMatrix& M, const int& N, const int& LD, const double& TOL,
                                          double& DET, bool& unstableFlag, Eliminations* E) {
  // Past MAX_ORDER the last element, (N-1) x LD + (N-1), would lie beyond the storage.
  assert(1 <= N && N <= LD && LD <= MAX_ORDER);
  assert(TOL >= 0.0);
  auto m = [&M, &LD](int i, int j) -> double& { return M.cell[(j - 1) * LD + (i - 1)]; };

  // Step 1: pivot columns N, N-1, ..., 2; column 1 is a pivot column only when N = 1.
  const int lastPivot = N == 1 ? 1 : 2;
  for (int p = N; p >= lastPivot; --p) {
    // Step 2: pick the pivot row; the diagonal wins every tie, then the smallest row.
    double candidate = m(p, p);
    int r = p;
    for (int i = 1; i < p; ++i) {
      if (std::fabs(m(i, p)) > std::fabs(candidate)) {
        candidate = m(i, p);
        r = i;
      }
    }

    // Step 3: exchange rows r and p, negating the row moved out of the pivot place.
    // Columns beyond p are zero in both rows.
    if (r != p) {
      for (int L = 1; L <= p; ++L) {
        const double t = m(r, L);
        m(r, L) = -m(p, L);
        m(p, L) = t;
      }
    }

    if (E != nullptr) {
      E->pivotRow[p - 1] = r;
      E->eliminatedAll[p - 1] = true;  // until an element is dropped or the pivot is small
      for (int i = 1; i < p; ++i) E->above[(p - 1) * MAX_ORDER + (i - 1)] = m(i, p);
    }

    // Step 4: is the pivot usable?
    const double pivot = m(p, p);
    if (std::fabs(pivot) > TOL) {
      // Step 5: clear the column above the pivot; an element at or below TOL is
      // just replaced by zero. The product comes before the division, for every
      // element: no multiplier is formed on its own.
      // The operands are finite doubles and the pivot is not zero, so nothing
      // here is a NaN and the only failure is an overflow, checked once for the
      // step: no element stored in the step is read again within it, so an
      // infinity stored meanwhile takes part in nothing before the program ends.
      startBatchStores();
      for (int i = 1; i < p; ++i) {
        const double above = m(i, p);
        if (std::fabs(above) > TOL) {
          for (int L = 1; L < p; ++L) {
            Extended q = multiply(m(p, L), above);
            q = divide(q, pivot);
            m(i, L) = batchStoreDouble(subtract(m(i, L), q));
          }
        } else if (E != nullptr) {
          E->eliminatedAll[p - 1] = false;
        }
        m(i, p) = 0.0;
      }
      endBatchStores();
    } else {
      // Step 6: small pivot. Clear rows 1..p of the column; the rows below keep
      // their elements. Only a pivot that was not exactly zero is unstable.
      for (int i = 1; i <= p; ++i) m(i, p) = 0.0;
      if (pivot != 0.0) unstableFlag = true;
      if (E != nullptr) E->eliminatedAll[p - 1] = false;
    }
  }

  // Step 7: the determinant, stopping at the first diagonal element at or below TOL.
  pivotProduct(M, N, LD, TOL, DET);
}

}  // namespace

void triangularize(SquareMatrix& M, const int& N, const int& LD, const double& TOL, double& DET,
                   bool& unstableFlag) {
  reduce(M, N, LD, TOL, DET, unstableFlag, nullptr);
}

void triangularize(SquareMatrix& M, const int& N, const int& LD, const double& TOL, double& DET,
                   bool& unstableFlag, Eliminations& E) {
  reduce(M, N, LD, TOL, DET, unstableFlag, &E);
}

}  // namespace korap
