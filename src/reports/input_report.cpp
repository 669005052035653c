// SPDX-License-Identifier: MIT
// "matrice.dae": heading, title, and every row of the matrix between separator
// records, all N elements per row.
#include "reports/input_report.h"

#include "reports/report_layout.h"
#include "textio/report_file.h"

namespace korap {

void writeInputReport(const SquareMatrix& A, const std::int32_t& N,
                      const SeparatorCell (&separatorCell)[MAX_ORDER]) {
  ReportFile& report = reportChannel();
  openReport(report, "matrice.dae");
  writeHeading(report);
  writeTitle(report, " MATRICE DA ELABORARE  ", N);
  writeSeparator(report, separatorCell, N);
  for (int I = 1; I <= N; ++I) {
    writeRow(report, A, I, N);
    writeSeparator(report, separatorCell, N);
  }
  closeReport(report);
}

}  // namespace korap
