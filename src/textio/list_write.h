// SPDX-License-Identifier: MIT
// List-directed records: an ordered list of texts, integers and reals written
// without a format, each item placed by fixed rules and handed to the console.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "base/failure.h"
#include "textio/console.h"
#include "textio/items.h"

namespace korap {

constexpr int LIST_LINE_COLUMNS = 79;  // columns for the items after the leading blank

// Writes one record (more if it wraps) to the console channel.
void listDirectedWrite(std::span<const OutputItem> items);
inline void listDirectedWrite(std::initializer_list<OutputItem> items) {
  listDirectedWrite(std::span<const OutputItem>(items.begin(), items.size()));
}

// The record of a list of texts alone, laid out once where the program is
// built: a statement written the same way every time, as the element prompt
// is, need not be laid out again each time. Only texts that fit one line, not
// empty, can be laid out so; any other list is no laid-out record and does not
// build.
//
//   layOutTexts({"---->"})       -> " ---->"
//   layOutTexts({"ab", " cd"})   -> " ab cd"
struct LaidOutRecord {
  char text[LIST_LINE_COLUMNS] = {};
  int length = 0;
};

void textsBeyondOneLine();  // never defined: a call of it in a constant expression stops the build

consteval LaidOutRecord layOutTexts(std::initializer_list<std::string_view> texts) {
  LaidOutRecord r;
  r.text[r.length++] = ' ';  // the leading blank, the console's carriage control
  for (std::string_view t : texts) {
    if (t.size() >= static_cast<size_t>(LIST_LINE_COLUMNS - r.length + 1)) textsBeyondOneLine();
    for (char c : t) r.text[r.length++] = c;
  }
  if (r.length == 1) textsBeyondOneLine();  // an empty record drops its blank: not this kind
  return r;
}

// Writes a laid-out record to the console channel: the same statement, and
// the same record, as listDirectedWrite of its texts.
inline void listDirectedWrite(const LaidOutRecord& record) {
  noteConsoleStatement(IoStatement::WRITE);
  showRecord(std::string_view(record.text, static_cast<size_t>(record.length)));
}

}  // namespace korap
