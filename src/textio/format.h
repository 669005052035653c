// SPDX-License-Identifier: MIT
// Formats and formatted writes. A FormatList is a fixed-capacity sequence of
// format items, parsed from a format text such as "(99(1x,e8.1))" or built into
// the program directly; formattedWrite walks it against an item list and hands
// the records to the console channel or to a report file.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "textio/items.h"

namespace korap {

struct ReportFile;

enum class EditKind : unsigned char { I, A, E, D };

struct EditDescriptor {
  EditKind kind = EditKind::I;
  int w = 0;  // field width; 0 with A means the whole text
  int d = 0;  // E, D: digits after the point
  int m = 1;  // I: minimum digits
  int e = 2;  // E, D: exponent digits
};

enum class FormatOp : unsigned char { LITERAL, BLANKS, RECORD_END, GROUP_START, GROUP_END, DATA };

struct FormatItem {
  FormatOp op = FormatOp::RECORD_END;
  int count = 1;          // BLANKS: n of nX; GROUP_START: repeat count
  std::string_view text;  // LITERAL: the characters, apostrophes already undoubled
  EditDescriptor edit;    // DATA
};

constexpr int FORMAT_CAPACITY = 64;        // items of one format
constexpr int FORMAT_TEXT_CAPACITY = 256;  // literal characters of one parsed format

// Not copied: the literals of a parsed text point into the list's own storage,
// so a copy's would still point into the original's.
struct FormatList {
  FormatList() = default;
  FormatList(const FormatList&) = delete;
  FormatList& operator=(const FormatList&) = delete;

  FormatItem item[FORMAT_CAPACITY];
  int length = 0;
  int reversion = 0;                       // where the scan resumes when items remain at the end
  char literals[FORMAT_TEXT_CAPACITY] = {};   // storage of the literals of a parsed text
  bool malformed = false;                  // the text did not parse: 6200 when it is used
};

// Builders for the formats built into the program.
inline FormatItem literal(std::string_view t) { return {FormatOp::LITERAL, 1, t, {}}; }
inline FormatItem blanks(int n) { return {FormatOp::BLANKS, n, {}, {}}; }
inline FormatItem recordEnd() { return {FormatOp::RECORD_END, 1, {}, {}}; }
inline FormatItem groupStart(int repeat) { return {FormatOp::GROUP_START, repeat, {}, {}}; }
inline FormatItem groupEnd() { return {FormatOp::GROUP_END, 1, {}, {}}; }
inline FormatItem intField(int w) { return {FormatOp::DATA, 1, {}, {EditKind::I, w, 0, 1, 2}}; }
inline FormatItem textField(int w) { return {FormatOp::DATA, 1, {}, {EditKind::A, w, 0, 1, 2}}; }
inline FormatItem eField(int w, int d) { return {FormatOp::DATA, 1, {}, {EditKind::E, w, d, 1, 2}}; }
inline FormatItem dField(int w, int d) { return {FormatOp::DATA, 1, {}, {EditKind::D, w, d, 1, 2}}; }

// A FormatList from built-in items (literal texts must outlive the list); the
// reversion point is set as parseFormat would set it.
void buildFormat(FormatList& format, std::initializer_list<FormatItem> items);

// Parses a format text; a text that cannot be parsed is failure 6200 of the
// write statement that uses it.
void parseFormat(FormatList& format, std::string_view text);

// Writes the items with the format to the console channel, or to report.
void formattedWrite(const FormatList& format, std::span<const OutputItem> items);
void formattedWrite(const FormatList& format, std::span<const OutputItem> items, ReportFile& report);
inline void formattedWrite(const FormatList& format, std::initializer_list<OutputItem> items) {
  formattedWrite(format, std::span<const OutputItem>(items.begin(), items.size()));
}
inline void formattedWrite(const FormatList& format, std::initializer_list<OutputItem> items, ReportFile& report) {
  formattedWrite(format, std::span<const OutputItem>(items.begin(), items.size()), report);
}

}  // namespace korap
