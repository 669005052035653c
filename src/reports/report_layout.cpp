// SPDX-License-Identifier: MIT
// The report pieces shared by "matrice.dae" and "matrice.tri". Every format is
// built into the program as a FormatList, but for the two records an order-99
// run writes 200 and 198 times: the separator and the element row, whose
// fields all have one width, are laid out here as their formats lay them.
#include "reports/report_layout.h"

#include <cassert>
#include <cstring>

#include "base/failure.h"
#include "textio/edit.h"
#include "textio/format.h"

namespace korap {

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

// Each cell fills its A29 field exactly, so the record is the cells side by
// side, and the cells lie side by side in the run state already: the record
// goes out straight from there, the statement and the bytes those of the
// formatted write, without walking a format 200 times a run.
void writeSeparator(ReportFile& report, const SeparatorCell (&separatorCell)[MAX_ORDER],
                    const std::int32_t& N) {
  assert(N >= 1 && N <= MAX_ORDER);
  static_assert(sizeof separatorCell == MAX_ORDER * SEPARATOR_CELL_WIDTH, "the cells lie without gaps");
  const char* cells = reinterpret_cast<const char*>(&separatorCell);
  noteIoStatement(IoStatement::WRITE, std::string_view(report.name, static_cast<size_t>(report.nameLength)));
  writeRecord(report, std::string_view(cells, static_cast<size_t>(N * SEPARATOR_CELL_WIDTH)));
}

// A row in (99(1X, D26.18, " │")): every field is one blank, the value's text
// right-aligned in 26 columns (26 asterisks where it does not fit) and " │",
// and the record ends with the last of them, so it is built here as the
// formatted write would build it, field by field with the same editor. The
// editor writes behind a run of blanks, so the blank and the right-aligned
// text are one copy of constant length, the same for every field.
void writeRow(ReportFile& report, const SquareMatrix& M, std::int32_t I, std::int32_t count) {
  assert(count >= 1 && count <= MAX_ORDER);
  constexpr int WIDTH = 26;
  constexpr int LEAD = 1 + WIDTH;  // the blank of 1X and the field
  constexpr RealForm FORM{RealLayout::D, 18, 2};
  static_assert(LEAD + 2 == SEPARATOR_CELL_WIDTH, "a row field is as wide as a separator cell");
  noteIoStatement(IoStatement::WRITE, std::string_view(report.name, static_cast<size_t>(report.nameLength)));
  char record[MAX_ORDER * SEPARATOR_CELL_WIDTH];
  char lead[LEAD + FIELD_TEXT_LIMIT];  // LEAD blanks, then the editor's text
  std::memset(lead, ' ', LEAD);
  char* text = lead + LEAD;
  char* cell = record;
  for (int J = 1; J <= count; ++J) {
    int L = 0;
    bool fits = true;
    editReal(at(M, I, J), FORM, std::span<char>(text, FIELD_TEXT_LIMIT), L, fits);
    if (fits && L <= WIDTH) {
      std::memcpy(cell, text + L - LEAD, LEAD);  // LEAD - L blanks, then the text
    } else {
      cell[0] = ' ';
      std::memset(cell + 1, '*', WIDTH);
    }
    cell[LEAD] = ' ';
    cell[LEAD + 1] = '\xB3';
    cell += SEPARATOR_CELL_WIDTH;
  }
  writeRecord(report, std::string_view(record, static_cast<size_t>(cell - record)));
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
