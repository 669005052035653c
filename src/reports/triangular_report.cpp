// SPDX-License-Identifier: MIT
// "matrice.tri": the shared heading, the lower triangle of A between separator
// records of full width, then the determinant box, the tolerance and, when the
// second pass judged a pivot unreliable, the warning.
#include "reports/triangular_report.h"

#include "reports/report_layout.h"
#include "textio/format.h"
#include "textio/report_file.h"

namespace korap {

namespace {

// 4 blanks, the corner, 41 lines, the corner: as wide as the determinant record.
constexpr char BOX_TOP[] =
    "    \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF";
constexpr char BOX_BOTTOM[] =
    "    \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9";
constexpr char DETERMINANT_LEAD[] = "    \xB3 DETERMINANTE=";
static_assert(sizeof BOX_TOP - 1 == 47 && sizeof BOX_BOTTOM - 1 == 47, "box edges misaligned");
static_assert(sizeof DETERMINANT_LEAD - 1 + 26 + 2 == 47, "determinant record misaligned");

void writeClosingBlock(ReportFile& report, const double& DET, const double& TOL, const bool& unstableFlag) {
  FormatList format;
  writeEmptyRecords(report, 3);
  buildFormat(format, {literal(BOX_TOP)});
  formattedWrite(format, {}, report);
  buildFormat(format, {literal(DETERMINANT_LEAD), dField(26, 18), literal(" \xB3")});
  const OutputItem det[] = {realItem(DET)};
  formattedWrite(format, det, report);
  buildFormat(format, {literal(BOX_BOTTOM)});
  formattedWrite(format, {}, report);
  buildFormat(format, {literal(" Tolleranza di calcolo  ="), dField(26, 18)});
  const OutputItem tol[] = {realItem(TOL)};
  formattedWrite(format, tol, report);
  if (unstableFlag) {  // did the second pass meet a small pivot that was not zero?
    writeEmptyRecords(report, 1);
    buildFormat(format, {literal("              VALORE NON STABILE !")});
    formattedWrite(format, {}, report);
  }
}

}  // namespace

void writeTriangularReport(const SquareMatrix& A, const std::int32_t& N,
                           const SeparatorCell (&separatorCell)[MAX_ORDER], const double& DET,
                           const double& TOL, const bool& unstableFlag) {
  ReportFile& report = reportChannel();
  openReport(report, "matrice.tri");
  writeHeading(report);
  writeTitle(report, " MATRICE TRIANGOLARIZZATA  ", N);
  writeSeparator(report, separatorCell, N);
  for (int I = 1; I <= N; ++I) {
    writeRow(report, A, I, I);  // the triangle: row I ends at its diagonal element
    writeSeparator(report, separatorCell, N);
  }
  writeClosingBlock(report, DET, TOL, unstableFlag);
  closeReport(report);
}

}  // namespace korap
