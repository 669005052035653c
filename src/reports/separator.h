// SPDX-License-Identifier: MIT
// The separator cells of the two reports: 99 texts of 29 code page 437 bytes,
// each 28 horizontal lines (0xC4) and one cross (0xC5). A separator record is
// cells 1 to N side by side, so it spans exactly the N element fields below it.
#pragma once

#include "numeric/square_matrix.h"

namespace korap {

constexpr int SEPARATOR_CELL_WIDTH = 29;  // one element field: 1X, D26.18, " │"

using SeparatorCell = char[SEPARATOR_CELL_WIDTH];

// Fills every one of the MAX_ORDER cells, once, at program start.
void fillSeparatorCells(SeparatorCell (&separatorCell)[MAX_ORDER]);

}  // namespace korap
