// SPDX-License-Identifier: MIT
// The separator cells, filled once at program start so that both reports take
// their separator records from the same run state.
#include "reports/separator.h"

namespace korap {

namespace {
constexpr char LINE = '\xC4';   // ─
constexpr char CROSS = '\xC5';  // ┼
}  // namespace

void fillSeparatorCells(SeparatorCell (&separatorCell)[MAX_ORDER]) {
  for (SeparatorCell& cell : separatorCell) {
    for (int k = 0; k < SEPARATOR_CELL_WIDTH - 1; ++k) cell[k] = LINE;
    cell[SEPARATOR_CELL_WIDTH - 1] = CROSS;
  }
}

}  // namespace korap
