// SPDX-License-Identifier: MIT
// The report pieces shared by "matrice.dae" and "matrice.tri". Every format is
// built into the program as a FormatList; those of the rows and separators,
// written 200 times in an order-99 run, are built at their first use and kept.
// The item lists are stack arrays of at most MAX_ORDER items, matching groups
// repeated 99 times, so no write ever reaches the end of its format with items left.
#include "reports/report_layout.h"

#include <cassert>
#include <span>

#include "textio/format.h"

namespace korap {

namespace {
constexpr int FORMAT_GROUP_REPEAT = 99;  // a row or a separator never has more items
static_assert(FORMAT_GROUP_REPEAT >= MAX_ORDER, "a full row would run past its format");
}  // namespace

void writeHeading(ReportFile& report) {
  FormatList format;
  buildFormat(format, {literal(" vux")});
  formattedWrite(format, {}, report);
  writeEmptyRecords(report, 1);
  buildFormat(format, {literal(" FILE PRODOTTO DAL PROGRAMMA KORAP")});
  formattedWrite(format, {}, report);
  writeEmptyRecords(report, 4);
}

void writeTitle(ReportFile& report, std::string_view title, const std::int32_t& N) {
  FormatList format;
  buildFormat(format, {literal(title), intField(9), literal("       X"), intField(9)});
  const OutputItem items[] = {integerItem(N), integerItem(N)};
  formattedWrite(format, items, report);
  writeEmptyRecords(report, 3);
}

void writeSeparator(ReportFile& report, const SeparatorCell (&separatorCell)[MAX_ORDER],
                    const std::int32_t& N) {
  assert(N >= 1 && N <= MAX_ORDER);
  static FormatList format;
  if (format.length == 0)  // not built yet?
    buildFormat(format, {groupStart(FORMAT_GROUP_REPEAT), textField(SEPARATOR_CELL_WIDTH), groupEnd()});
  OutputItem items[MAX_ORDER];
  for (int J = 1; J <= N; ++J)
    items[J - 1] = textItem(std::string_view(separatorCell[J - 1], SEPARATOR_CELL_WIDTH));
  formattedWrite(format, std::span<const OutputItem>(items, static_cast<size_t>(N)), report);
}

void writeRow(ReportFile& report, const SquareMatrix& M, std::int32_t I, std::int32_t count) {
  assert(count >= 1 && count <= MAX_ORDER);
  static FormatList format;
  if (format.length == 0)  // not built yet?
    buildFormat(format, {groupStart(FORMAT_GROUP_REPEAT), blanks(1), dField(26, 18), literal(" \xB3"), groupEnd()});
  OutputItem items[MAX_ORDER];
  for (int J = 1; J <= count; ++J) items[J - 1] = realItem(at(M, I, J));
  formattedWrite(format, std::span<const OutputItem>(items, static_cast<size_t>(count)), report);
}

void writeEmptyRecords(ReportFile& report, int k) {
  FormatList format;
  switch (k) {
    case 1: buildFormat(format, {recordEnd()}); break;
    case 3: buildFormat(format, {recordEnd(), recordEnd(), recordEnd()}); break;
    case 4: buildFormat(format, {recordEnd(), recordEnd(), recordEnd(), recordEnd()}); break;
    default: assert(false && "the reports use runs of 1, 3 or 4 record ends"); return;
  }
  formattedWrite(format, {}, report);
}

}  // namespace korap
