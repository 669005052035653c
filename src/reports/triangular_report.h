// SPDX-License-Identifier: MIT
// The triangular report "matrice.tri": the first pass's reduced matrix (lower
// triangle only) with the second pass's determinant, tolerance and warning.
// Opened only after both passes, so a run that fails during a pass leaves an
// earlier "matrice.tri" as it was. 23 + 2 x N records, 26 + 2 x N with the warning.
#pragma once

#include <cstdint>

#include "numeric/square_matrix.h"
#include "reports/separator.h"

namespace korap {

// A: the first pass's result (read only; elements above the diagonal are not
// written); N: 1 .. 99; separatorCell: filled; DET, TOL, unstableFlag: the
// second pass's. Opens, writes and closes "matrice.tri".
void writeTriangularReport(const SquareMatrix& A, const std::int32_t& N,
                           const SeparatorCell (&separatorCell)[MAX_ORDER], const double& DET,
                           const double& TOL, const bool& unstableFlag);

}  // namespace korap
