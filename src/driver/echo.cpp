// SPDX-License-Identifier: MIT
// The screen echoes. Each row is one formatted record whose format comes from
// the text in rowFormat: a group of 1X, E8.1 repeated 99 times, so the
// record ends after the row's last value and the leading blank of the first
// group is the record's carriage control. A row of k values shows 9k - 1 columns.
#include "driver/echo.h"

#include <cassert>
#include <cstring>
#include <span>
#include <string_view>

#include "textio/format.h"
#include "textio/list_write.h"
#include "textio/pause.h"

namespace korap {

namespace {

constexpr char ROW_FORMAT_TEXT[] = "(99(1x,e8.1))";
static_assert(sizeof ROW_FORMAT_TEXT - 1 == ROW_FORMAT_LENGTH, "rowFormat holds the text exactly");

// The FormatList of rowFormat: parsed when the text differs from the one parsed
// last, so once in a run, not once per row, as the text never changes.
const FormatList& rowFormatList(const char (&rowFormat)[ROW_FORMAT_LENGTH]) {
  static FormatList format;
  static char parsedText[ROW_FORMAT_LENGTH];
  static bool parsed = false;
  if (!parsed || std::memcmp(parsedText, rowFormat, ROW_FORMAT_LENGTH) != 0) {  // a text not parsed yet?
    parseFormat(format, std::string_view(rowFormat, ROW_FORMAT_LENGTH));
    std::memcpy(parsedText, rowFormat, ROW_FORMAT_LENGTH);
    parsed = true;
  }
  return format;
}

// Row I of M, elements 1 .. count, as one record of rowFormat.
void showRow(const SquareMatrix& M, std::int32_t I, std::int32_t count, const char (&rowFormat)[ROW_FORMAT_LENGTH]) {
  assert(count >= 1 && count <= ECHO_LIMIT);  // one screen line: at most 71 columns
  OutputItem items[ECHO_LIMIT];
  for (std::int32_t J = 1; J <= count; ++J) items[J - 1] = realItem(at(M, I, J));
  formattedWrite(rowFormatList(rowFormat), std::span<const OutputItem>(items, static_cast<size_t>(count)));
}

}  // namespace

void clearScreen() {
  FormatList format;
  buildFormat(format, {recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(),  //
                       recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(),  //
                       recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(),  //
                       recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(),  //
                       recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd()});
  formattedWrite(format, {});
}

void echoInputMatrix(const SquareMatrix& A, const std::int32_t& N, char (&rowFormat)[ROW_FORMAT_LENGTH]) {
  assert(N >= 1 && N <= ECHO_LIMIT);
  clearScreen();
  listDirectedWrite({textItem("         MATRICE DA ELABORARE  "), integerItem(N), textItem("         x"),
                     integerItem(N)});
  listDirectedWrite({textItem("      ")});
  std::memcpy(rowFormat, ROW_FORMAT_TEXT, ROW_FORMAT_LENGTH);
  for (std::int32_t I = 1; I <= N; ++I) {
    showRow(A, I, N, rowFormat);
    listDirectedWrite({textItem("    ")});
  }
  listDirectedWrite({textItem("       ")});
  listDirectedWrite({textItem("       ")});
  listDirectedWrite({textItem("       ")});
  pause("Premere INVIO");
}

void echoTriangularMatrix(const SquareMatrix& B, const std::int32_t& N,
                          const char (&rowFormat)[ROW_FORMAT_LENGTH]) {
  assert(N >= 1 && N <= ECHO_LIMIT);
  clearScreen();
  listDirectedWrite({textItem("          MATRICE TRIANGOLARIZZATA"), integerItem(N), textItem("         x"),
                     integerItem(N)});
  for (std::int32_t I = 1; I <= N; ++I) {
    listDirectedWrite({textItem("   ")});
    showRow(B, I, I, rowFormat);
  }
}

}  // namespace korap
