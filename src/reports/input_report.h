// SPDX-License-Identifier: MIT
// The input report "matrice.dae": the matrix exactly as typed, written once per
// accepted run, after element entry and before either reduction pass, so it
// survives a run that later ends in a failure. 15 + 2 x N records.
#pragma once

#include <cstdint>

#include "numeric/square_matrix.h"
#include "reports/separator.h"

namespace korap {

// A: the matrix as entered (read only); N: 1 .. 99; separatorCell: filled.
// Opens, writes and closes "matrice.dae"; a failing file ends the run.
void writeInputReport(const SquareMatrix& A, const std::int32_t& N,
                      const SeparatorCell (&separatorCell)[MAX_ORDER]);

}  // namespace korap
