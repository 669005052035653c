// SPDX-License-Identifier: MIT
// Formats: the parser of format texts, the builder of the formats fixed in the
// program, and the formatted write that walks a format against its items. The
// walk keeps a small stack of open groups; records are streamed to the console
// or to a report file as they grow, so no record length is too long.
#include "textio/format.h"

#include <cassert>

#include "base/failure.h"
#include "textio/edit.h"
#include "textio/report_file.h"
#include "textio/write_to.h"

namespace korap {

namespace {

// Every count of a format text: repeat counts, blank counts, widths, digits.
// The program's largest is 99; the limit keeps each field text in a fixed buffer.
constexpr int FORMAT_NUMBER_LIMIT = FIELD_DIGIT_LIMIT;

// Each group takes two items, so no walk nests deeper than this.
constexpr int GROUP_DEPTH_LIMIT = FORMAT_CAPACITY / 2;

// The repeat counts of nested groups multiply; a text whose innermost items would
// be visited more often than this is refused, so that one write walks a bounded
// number of items (and its pending blanks stay far inside an int). The
// program's own deepest nesting repeats 99 times.
constexpr long FORMAT_REPEAT_LIMIT = 65535;

// Where the reversion point lies: the start of the last top-level group, or the
// start of the format when it has none.
int reversionPoint(const FormatList& f) {
  int depth = 0, point = 0;
  for (int k = 0; k < f.length; ++k) {
    if (f.item[k].op == FormatOp::GROUP_START && depth++ == 0) point = k;
    if (f.item[k].op == FormatOp::GROUP_END) --depth;
  }
  return point;
}

/* {=== parsing a format text */

struct Parser {
  std::string_view text;
  size_t pos = 0;
  FormatList& format;
  int literalsUsed = 0;
  long repeats = 1;  // product of the repeat counts of the groups open here
  bool bad = false;
};

// The next character that is not a blank, in upper case, without taking it;
// '\0' at the end of the text.
char peek(Parser& p) {
  while (p.pos < p.text.size() && p.text[p.pos] == ' ') ++p.pos;
  if (p.pos >= p.text.size()) return '\0';
  char c = p.text[p.pos];
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes the character c, which must come next.
void expect(Parser& p, char c) {
  if (peek(p) == c)
    ++p.pos;
  else
    p.bad = true;
}

// A decimal count (blanks between its digits are ignored, as everywhere).
int number(Parser& p) {
  if (!isDigit(peek(p))) {
    p.bad = true;
    return 0;
  }
  int n = 0;
  while (isDigit(peek(p))) {
    n = n * 10 + (p.text[p.pos++] - '0');
    if (n > FORMAT_NUMBER_LIMIT) {  // beyond any field the buffers hold?
      p.bad = true;
      return 0;
    }
  }
  return n;
}

int positiveNumber(Parser& p) {
  int n = number(p);
  if (n == 0) p.bad = true;
  return n;
}

void add(Parser& p, const FormatItem& item) {
  if (p.format.length == FORMAT_CAPACITY) {
    p.bad = true;
    return;
  }
  p.format.item[p.format.length++] = item;
}

// 'text' with '' standing for one apostrophe; blanks inside are text.
void parseLiteral(Parser& p) {
  ++p.pos;  // the opening apostrophe
  int start = p.literalsUsed;
  for (;;) {
    if (p.pos == p.text.size()) {  // no closing apostrophe?
      p.bad = true;
      return;
    }
    char c = p.text[p.pos++];
    if (c == '\'') {
      if (p.pos == p.text.size() || p.text[p.pos] != '\'') break;
      ++p.pos;  // a doubled apostrophe
    }
    if (p.literalsUsed == FORMAT_TEXT_CAPACITY) {
      p.bad = true;
      return;
    }
    p.format.literals[p.literalsUsed++] = c;
  }
  add(p, literal(std::string_view(p.format.literals + start, static_cast<size_t>(p.literalsUsed - start))));
}

void parseList(Parser& p);

// One item of a list; the letter after a count tells what the count was.
void parseItem(Parser& p) {
  char c = peek(p);
  int n = 0;
  if (isDigit(c)) {
    n = positiveNumber(p);
    c = peek(p);
    if (c != 'X' && c != '(') {
      p.bad = true;
      return;
    }
  }
  switch (c) {
    case '\'': parseLiteral(p); return;
    case '/': ++p.pos; add(p, recordEnd()); return;
    case 'X':
      ++p.pos;
      if (n == 0) p.bad = true;  // X needs its count
      add(p, blanks(n));
      return;
    case '(': {
      ++p.pos;
      add(p, groupStart(n == 0 ? 1 : n));
      long outer = p.repeats;
      p.repeats *= n == 0 ? 1 : n;
      if (p.repeats > FORMAT_REPEAT_LIMIT) p.bad = true;  // too much work for one write?
      parseList(p);
      p.repeats = outer;
      expect(p, ')');
      add(p, groupEnd());
      return;
    }
    case 'I': ++p.pos; add(p, intField(positiveNumber(p))); return;
    case 'A': ++p.pos; add(p, textField(isDigit(peek(p)) ? positiveNumber(p) : 0)); return;
    case 'E':
    case 'D': {
      ++p.pos;
      int w = positiveNumber(p);
      expect(p, '.');
      int d = number(p);
      add(p, c == 'E' ? eField(w, d) : dField(w, d));
      return;
    }
  }
  p.bad = true;  // an unknown descriptor, or none where one must stand
}

// Items up to the closing parenthesis, which is left for the caller. Commas part
// the items; around a record end they may be left out, "(1x/1x)" and "(///)".
void parseList(Parser& p) {
  if (peek(p) == ')') return;  // an empty list
  while (!p.bad) {
    bool wasRecordEnd = peek(p) == '/';
    parseItem(p);
    char c = peek(p);
    if (c == ')') return;
    if (c == ',') {
      ++p.pos;
      if (peek(p) == ')') p.bad = true;  // a comma before nothing?
    } else if (!wasRecordEnd && c != '/') {
      p.bad = true;
    }
  }
}

/* }=== */

/* {=== walking a format */

struct Walk {
  const FormatList& format;
  int pos = 0;
  struct Open {
    int start;  // index of the GROUP_START
    int left;   // repetitions still to run, this one included
  } group[GROUP_DEPTH_LIMIT] = {};
  int depth = 0;
};

// Acts on the items up to the next data descriptor (true, pos at it) or the end
// of the format (false).
bool scanToData(Walk& w, Record& r) {
  while (w.pos < w.format.length) {
    const FormatItem& it = w.format.item[w.pos];
    switch (it.op) {
      case FormatOp::LITERAL: putText(r, it.text); break;
      case FormatOp::BLANKS: addBlanks(r, it.count); break;
      case FormatOp::RECORD_END: endRecord(r); break;  // its pending blanks are dropped
      case FormatOp::GROUP_START:
        assert(w.depth < GROUP_DEPTH_LIMIT && it.count >= 1);
        w.group[w.depth++] = {w.pos, it.count};
        break;
      case FormatOp::GROUP_END:
        assert(w.depth > 0);
        if (--w.group[w.depth - 1].left > 0) {  // repetitions left?
          w.pos = w.group[w.depth - 1].start + 1;
          continue;
        }
        --w.depth;
        break;
      case FormatOp::DATA: return true;
    }
    ++w.pos;
  }
  return false;
}

bool hasDataFrom(const FormatList& f, int start) {
  for (int k = start; k < f.length; ++k)
    if (f.item[k].op == FormatOp::DATA) return true;
  return false;
}

// A text item in Aw: right-aligned when it is shorter than w, cut to its first
// w characters when longer; a plain A writes it whole.
void placeText(Record& r, std::string_view text, int w) {
  int L = static_cast<int>(text.size());
  if (w == 0 || w == L) {
    putText(r, text);
  } else if (w > L) {
    addBlanks(r, w - L);
    putText(r, text);
  } else {
    putText(r, text.substr(0, static_cast<size_t>(w)));
  }
}

void editItem(const OutputItem& item, const EditDescriptor& e, Record& r) {
  char text[FIELD_TEXT_LIMIT];
  int L = 0;
  bool fits = true;
  switch (e.kind) {
    case EditKind::I:
      if (item.kind != ItemKind::INTEGER) failIo(IO_KIND_INTEGER);
      editInteger(item.integer, e.m, text, L);
      break;
    case EditKind::E:
    case EditKind::D:
      if (item.kind != ItemKind::REAL) failIo(IO_KIND_REAL);
      editReal(item.real, {e.kind == EditKind::E ? RealLayout::E : RealLayout::D, e.d, e.e}, text, L, fits);
      break;
    case EditKind::A:
      if (item.kind != ItemKind::TEXT) failIo(IO_KIND_TEXT);
      placeText(r, item.text, e.w);
      return;
  }
  placeField(r, std::string_view(text, static_cast<size_t>(L)), fits, e.w);
}

/* }=== */

}  // namespace

void buildFormat(FormatList& format, std::initializer_list<FormatItem> items) {
  assert(items.size() <= static_cast<size_t>(FORMAT_CAPACITY));
  format.length = 0;
  for (const FormatItem& it : items) format.item[format.length++] = it;
  format.reversion = reversionPoint(format);
  format.malformed = false;
}

void parseFormat(FormatList& format, std::string_view text) {
  format.length = 0;
  Parser p{text, 0, format};
  expect(p, '(');
  if (!p.bad) parseList(p);
  expect(p, ')');
  if (peek(p) != '\0') p.bad = true;  // anything after the closing parenthesis?
  format.malformed = p.bad;
  if (p.bad) format.length = 0;
  format.reversion = reversionPoint(format);
}

void formattedWrite(const FormatList& format, std::span<const OutputItem> items, const RecordSink& sink) {
  if (format.malformed) failIo(IO_FORMAT_SYNTAX);
  Record r;
  r.sink = sink;
  startRecord(r);
  Walk w{format, 0, {}, 0};
  size_t next = 0;
  for (;;) {
    bool atData = scanToData(w, r);
    if (next == items.size()) break;  // items done: stop at the next descriptor or the end
    if (!atData) {                    // end of the format with items left
      if (!hasDataFrom(format, format.reversion)) failIo(IO_FORMAT_NO_DESCRIPTOR);
      endRecord(r);
      w.pos = format.reversion;
      w.depth = 0;
      continue;
    }
    editItem(items[next++], format.item[w.pos].edit, r);
    ++w.pos;
  }
  endRecord(r);
}

void formattedWrite(const FormatList& format, std::span<const OutputItem> items) {
  noteConsoleStatement(IoStatement::WRITE);
  formattedWrite(format, items, consoleSink());
}

void formattedWrite(const FormatList& format, std::span<const OutputItem> items, ReportFile& report) {
  noteIoStatement(IoStatement::WRITE, std::string_view(report.name, static_cast<size_t>(report.nameLength)));
  formattedWrite(format, items, reportSink(report));
}

}  // namespace korap
