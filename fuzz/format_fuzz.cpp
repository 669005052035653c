// SPDX-License-Identifier: MIT
// Fuzz target of the format parser and the formatted write. The bytes up to the
// first NUL are a format text; the bytes after it are an item list (texts,
// integers, reals). A text that does not parse must end its write in failure
// 6200 and nothing else; a text that parses may only end in the failures of a
// write (no descriptor for the items left, an item of the wrong kind), or in
// the invalid-operation failure when a real item is not finite. A parsed format
// is printed back as text in a canonical spelling and parsed again: the two
// lists must hold the same items and write the same records. Formats whose
// repeat counts multiply out to more work than a fuzzing run can wait for are
// not run (they are well-formed, only slow).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/failure.h"
#include "textio/format.h"
#include "textio/write_to.h"

namespace {

using korap::EditKind;
using korap::FormatItem;
using korap::FormatList;
using korap::FormatOp;
using korap::OutputItem;

struct Failure {
  char letter;
  int number;
};

[[noreturn]] void throwFailure(char letter, int number) { throw Failure{letter, number}; }

[[noreturn]] void fault(const char* what, int number) {
  std::fprintf(stderr, "format fault: %s (%d)\n", what, number);
  std::abort();
}

constexpr int MAX_ITEMS = 16;
constexpr double WORK_LIMIT = 2e5;  // format items visited, blanks counted one by one

// The records of one write, each followed by a line end.
struct Capture {
  std::string records;
};

void capturePiece(void* target, std::string_view piece, bool) {
  static_cast<Capture*>(target)->records.append(piece);
}
void captureEnd(void* target) { static_cast<Capture*>(target)->records.push_back('\n'); }

// Work of one walk through items [k, end of the group that holds k).
double work(const FormatList& f, int& k) {
  double sum = 0;
  while (k < f.length) {
    const FormatItem& it = f.item[k++];
    switch (it.op) {
      case FormatOp::GROUP_START: sum += it.count * (work(f, k) + 1); break;
      case FormatOp::GROUP_END: return sum;
      case FormatOp::BLANKS: sum += it.count + 1; break;
      case FormatOp::DATA: sum += it.edit.w + 1; break;
      default: sum += static_cast<double>(it.text.size()) + 1; break;
    }
  }
  return sum;
}

// The format in a canonical spelling: every count written, commas between
// all items, upper-case letters, apostrophes doubled in literals.
std::string print(const FormatList& f) {
  std::string s = "(";
  bool first = true;
  for (int k = 0; k < f.length; ++k) {
    const FormatItem& it = f.item[k];
    if (it.op != FormatOp::GROUP_END && !first) s += ',';
    first = it.op == FormatOp::GROUP_START;
    switch (it.op) {
      case FormatOp::LITERAL:
        s += '\'';
        for (char c : it.text) s += c == '\'' ? std::string("''") : std::string(1, c);
        s += '\'';
        break;
      case FormatOp::BLANKS: s += std::to_string(it.count) + "X"; break;
      case FormatOp::RECORD_END: s += '/'; break;
      case FormatOp::GROUP_START: s += std::to_string(it.count) + "("; break;
      case FormatOp::GROUP_END: s += ')'; break;
      case FormatOp::DATA: {
        const korap::EditDescriptor& e = it.edit;
        switch (e.kind) {
          case EditKind::I: s += "I" + std::to_string(e.w); break;
          case EditKind::A: s += e.w == 0 ? std::string("A") : "A" + std::to_string(e.w); break;
          case EditKind::E: s += "E" + std::to_string(e.w) + "." + std::to_string(e.d); break;
          case EditKind::D: s += "D" + std::to_string(e.w) + "." + std::to_string(e.d); break;
        }
        break;
      }
    }
  }
  return s + ")";
}

bool sameItems(const FormatList& a, const FormatList& b) {
  if (a.length != b.length || a.reversion != b.reversion) return false;
  for (int k = 0; k < a.length; ++k) {
    const FormatItem &x = a.item[k], &y = b.item[k];
    if (x.op != y.op || x.count != y.count || x.text != y.text) return false;
    if (x.op == FormatOp::DATA &&
        (x.edit.kind != y.edit.kind || x.edit.w != y.edit.w || x.edit.d != y.edit.d || x.edit.m != y.edit.m ||
         x.edit.e != y.edit.e))
      return false;
  }
  return true;
}

// The item list from the bytes after the format text; texts point into them.
int takeItems(const std::uint8_t* p, size_t left, OutputItem* items, bool& notFinite) {
  int n = 0;
  notFinite = false;
  while (left > 0 && n < MAX_ITEMS) {
    std::uint8_t kind = *p++ % 3;
    --left;
    if (kind == 0) {
      size_t len = left == 0 ? 0 : *p % 32;
      if (left > 0) ++p, --left;
      if (len > left) len = left;
      items[n++] = korap::textItem(std::string_view(reinterpret_cast<const char*>(p), len));
      p += len, left -= len;
    } else if (kind == 1) {
      std::int32_t v = 0;
      size_t len = left < sizeof v ? left : sizeof v;
      std::memcpy(&v, p, len);
      p += len, left -= len;
      items[n++] = korap::integerItem(v);
    } else {
      double v = 0;
      size_t len = left < sizeof v ? left : sizeof v;
      std::memcpy(&v, p, len);
      p += len, left -= len;
      if (!std::isfinite(v)) notFinite = true;
      items[n++] = korap::realItem(v);
    }
  }
  return n;
}

// Writes the items with f; the records, or the failure it ended in.
bool write(const FormatList& f, std::span<const OutputItem> items, Capture& c, Failure& failure) {
  try {
    korap::formattedWrite(f, items, korap::RecordSink{capturePiece, captureEnd, &c});
    return true;
  } catch (const Failure& x) {
    failure = x;
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korap::setFailureTrap(throwFailure);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const void* nul = std::memchr(data, 0, size);
  size_t textSize = nul ? static_cast<size_t>(static_cast<const std::uint8_t*>(nul) - data) : size;
  std::string_view text(reinterpret_cast<const char*>(data), textSize);
  OutputItem items[MAX_ITEMS];
  bool notFinite = false;
  int n = nul ? takeItems(data + textSize + 1, size - textSize - 1, items, notFinite) : 0;
  std::span<const OutputItem> list(items, static_cast<size_t>(n));

  static FormatList f, g;
  try {
    korap::parseFormat(f, text);
  } catch (const Failure& x) {
    fault("parsing failed by itself instead of at the write", x.number);
  }
  int k = 0;
  if (work(f, k) * (n + 1) > WORK_LIMIT) return -1;

  Capture c;
  Failure failure{};
  bool written = write(f, list, c, failure);
  if (f.malformed) {
    if (written || failure.letter != 'F' || failure.number != korap::IO_FORMAT_SYNTAX)
      fault("a malformed text did not end in 6200", failure.number);
    return 0;
  }
  if (!written) {
    bool allowed = failure.letter == 'F' ? (failure.number == korap::IO_FORMAT_NO_DESCRIPTOR ||
                                            (failure.number >= korap::IO_KIND_INTEGER &&
                                             failure.number <= korap::IO_KIND_OTHER))
                                         : failure.number == korap::MATH_INVALID && notFinite;
    if (!allowed) fault("a well-formed format ended in a failure no write may raise", failure.number);
  }

  std::string canonical = print(f);
  try {
    korap::parseFormat(g, canonical);
  } catch (const Failure& x) {
    fault("the canonical text failed to parse by itself", x.number);
  }
  if (g.malformed || !sameItems(f, g)) {
    std::fprintf(stderr, "canonical text: %s\n", canonical.c_str());
    fault("the canonical text parses to other items", g.length);
  }
  Capture c2;
  Failure failure2{};
  bool written2 = write(g, list, c2, failure2);
  if (written != written2 || c.records != c2.records ||
      (!written && (failure.letter != failure2.letter || failure.number != failure2.number)))
    fault("the canonical text writes other records", 0);
  return 0;
}
