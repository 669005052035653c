// SPDX-License-Identifier: MIT
// List-directed records: texts stand as they are, numbers take fixed fields of
// 11 (integers) or 24 (reals) columns, one column more right after another
// number, and a record wraps when its 79 columns after the leading blank run out.
#include "textio/list_write.h"

#include <cassert>
#include <cstring>

#include "base/failure.h"
#include "textio/edit.h"
#include "textio/record.h"
#include "textio/write_to.h"

namespace korap {

namespace {

constexpr int INTEGER_FIELD = 11;
constexpr int REAL_FIELD = 24;

struct ListState {
  Record record;
  int columnsLeft = LIST_LINE_COLUMNS;
  bool previousWasNumber = false;
};

// A new record opens with one pending blank, its carriage control on the console.
void newLine(ListState& s, int blanks) {
  startRecord(s.record);
  addBlanks(s.record, blanks);
  s.columnsLeft = LIST_LINE_COLUMNS;
}

void writeText(ListState& s, std::string_view text) {
  while (static_cast<int>(text.size()) >= s.columnsLeft) {  // fills the line?
    putText(s.record, text.substr(0, static_cast<size_t>(s.columnsLeft)));
    text.remove_prefix(static_cast<size_t>(s.columnsLeft));
    endRecord(s.record);
    newLine(s, 1);
  }
  putText(s.record, text);
  s.columnsLeft -= static_cast<int>(text.size());
  s.previousWasNumber = false;
}

void writeNumber(ListState& s, const OutputItem& item) {
  int W = (item.kind == ItemKind::INTEGER ? INTEGER_FIELD : REAL_FIELD) + (s.previousWasNumber ? 1 : 0);
  if (W >= LIST_LINE_COLUMNS) failIo(IO_LIST_FIELD_TOO_WIDE);

  char text[FIELD_TEXT_LIMIT];
  int L = 0;
  bool fits = true;
  if (item.kind == ItemKind::INTEGER)
    editInteger(item.integer, 1, text, L);
  else
    editReal(item.real, LIST_DIRECTED_FORM, text, L, fits);
  assert(fits && L <= W);  // 11 holds "-2147483648", 24 the longest real

  if (W >= s.columnsLeft) {  // no room left on this line?
    endRecord(s.record);
    newLine(s, 0);  // the field's own blanks open the new record
  }
  addBlanks(s.record, W - L);
  putText(s.record, std::string_view(text, static_cast<size_t>(L)));
  s.columnsLeft -= W;
  s.previousWasNumber = true;
}

// Texts alone that fit one line, as every prompt of the dialogue is, make the
// record of one blank and the texts side by side, handed on as its one piece:
// what the general road below makes of them, without its record assembly.
bool shortTextRecord(std::span<const OutputItem> items, const RecordSink& sink) {
  size_t total = 0;
  for (const OutputItem& item : items) {
    if (item.kind != ItemKind::TEXT) return false;
    total += item.text.size();
  }
  // An empty record, with its blank pending and dropped, takes the general road.
  if (total == 0 || total >= static_cast<size_t>(LIST_LINE_COLUMNS)) return false;
  char line[LIST_LINE_COLUMNS];
  line[0] = ' ';
  size_t n = 1;
  for (const OutputItem& item : items) {
    std::memcpy(line + n, item.text.data(), item.text.size());
    n += item.text.size();
  }
  sink.piece(sink.target, std::string_view(line, n), true);
  sink.end(sink.target);
  return true;
}

}  // namespace

void listDirectedWrite(std::span<const OutputItem> items, const RecordSink& sink) {
  if (shortTextRecord(items, sink)) return;
  ListState s;
  s.record.sink = sink;
  newLine(s, 1);
  for (const OutputItem& item : items) {
    if (item.kind == ItemKind::TEXT)
      writeText(s, item.text);
    else
      writeNumber(s, item);
  }
  endRecord(s.record);
}

void listDirectedWrite(std::span<const OutputItem> items) {
  noteConsoleStatement(IoStatement::WRITE);
  listDirectedWrite(items, consoleSink());
}

}  // namespace korap
