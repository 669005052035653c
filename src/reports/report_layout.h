// SPDX-License-Identifier: MIT
// The layout both reports share: the heading records, the title record, the
// separator record and the element row record. Each routine is one or more
// formatted writes to the open report file; the matrix is written row by row,
// although it was typed column by column.
#pragma once

#include <cstdint>
#include <string_view>

#include "numeric/square_matrix.h"
#include "reports/separator.h"
#include "textio/report_file.h"

namespace korap {

// " vux", two empty records, " FILE PRODOTTO DAL PROGRAMMA KORAP", five empty records.
void writeHeading(ReportFile& report);

// title, N in I9, "       X", N in I9; then four empty records.
//   title " MATRICE DA ELABORARE  ", N = 2 -> " MATRICE DA ELABORARE          2       X        2"
void writeTitle(ReportFile& report, std::string_view title, const std::int32_t& N);

// Cells 1 .. N of separatorCell in A29 fields: 29 x N bytes.
void writeSeparator(ReportFile& report, const SeparatorCell (&separatorCell)[MAX_ORDER],
                    const std::int32_t& N);

// Row I of M, elements 1 .. count, each as 1X, D26.18, " │": 29 x count bytes.
//   1.0, 2.0 -> "    .100000000000000000D+01 │    .200000000000000000D+01 │"
void writeRow(ReportFile& report, const SquareMatrix& M, std::int32_t I, std::int32_t count);

// k record ends and no items: k + 1 empty records.
void writeEmptyRecords(ReportFile& report, int k);

}  // namespace korap
