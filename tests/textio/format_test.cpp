// SPDX-License-Identifier: MIT
// Format texts and formatted writes: each case is a format (a text to parse, or
// items built in), the output items and the records expected, captured as the
// channel receives them. Then the malformed texts, the kind mismatches, and the
// pieces a long record is handed on in.
#include "textio/format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "child_process.h"
#include "textio/report_file.h"
#include "textio/write_to.h"
#include "textio_test_support.h"

namespace korap {
namespace {

using Records = std::vector<std::string>;
using Items = std::vector<OutputItem>;

std::string spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string repeat(const std::string& s, int n) {
  std::string r;
  for (int k = 0; k < n; ++k) r += s;
  return r;
}

test::Captured written(const FormatList& format, const Items& items) {
  test::Captured c;
  formattedWrite(format, std::span<const OutputItem>(items.data(), items.size()), test::captureSink(c));
  EXPECT_EQ(c.firstFlagErrors, 0);
  EXPECT_FALSE(c.open);
  return c;
}

Records parsedWrite(const std::string& text, const Items& items) {
  FormatList f;
  parseFormat(f, text);
  EXPECT_FALSE(f.malformed) << text;
  return written(f, items).records;
}

// The report formats, built in as the report writers build them.
const std::string BAR = "\xB3";          // │ in code page 437
const std::string BAR_LITERAL = " \xB3";  // outlives the formats that view it

TEST(FormattedWrite, ParsedFormats) {
  struct Case {
    std::string format;
    Items items;
    Records records;
  } cases[] = {
      // The echo row: a leading 1X before every value, the trailing one dropped.
      {"(99(1x,e8.1))", {realItem(1.0), realItem(-0.5), realItem(0.0)}, {"   .1E+01  -.5E+00   .0E+00"}},
      {"(99(1X,E8.1))", {realItem(1.0)}, {"   .1E+01"}},
      {"( 9 9 ( 1 x , e 8 . 1 ) )", {realItem(1.0)}, {"   .1E+01"}},
      {"(99(1x,e8.1))", {}, {""}},
      // Record ends: k of them and no items give k + 1 records.
      {"(/)", {}, {"", ""}},
      {std::string("(") + std::string(25, '/') + ")", {}, Records(26, "")},
      {"(1x/1x,'a')", {}, {"", " a"}},  // a record end drops its pending blanks
      {"('a',/,'b')", {}, {"a", "b"}},
      {"(i2/i2)", {integerItem(1), integerItem(2)}, {" 1", " 2"}},
      // Literals: apostrophes doubled, blanks inside kept, case kept.
      {"('it''s', ' x ')", {}, {"it's x "}},
      {"('')", {}, {""}},
      {"(3x,'a')", {}, {"   a"}},
      {"('a',3x)", {}, {"a"}},
      // After the last item the scan goes on to the next data descriptor.
      {"(i2,' end')", {integerItem(5)}, {" 5 end"}},
      {"(i2,'x',i2,'y')", {integerItem(1)}, {" 1x"}},
      {"(i2,1x)", {integerItem(5)}, {" 5"}},
      // Integers: right-aligned, asterisks when too long.
      {"(i9)", {integerItem(2147483647)}, {"*********"}},
      {"(i9)", {integerItem(-12345678)}, {"-12345678"}},
      {"(i1)", {integerItem(-1)}, {"*"}},
      // Texts: right-aligned when short, cut when long, whole with plain A.
      {"(a5)", {textItem("ab")}, {"   ab"}},
      {"(a1)", {textItem("ab")}, {"a"}},
      {"(a)", {textItem("ab  ")}, {"ab  "}},
      {"(a,'|')", {textItem("ab  ")}, {"ab  |"}},
      {"(a5)", {textItem("")}, {""}},
      // Reals in E and D.
      {"(d26.18)", {realItem(1.0 / 3.0)}, {"   .333333333333333300D+00"}},
      {"(e8.1)", {realItem(1.0E100)}, {"  .1+101"}},
      {"(e5.1)", {realItem(-1.0)}, {"*****"}},
      {"(E8.1,D26.18)", {realItem(0.25), realItem(-2.5)}, {"  .3E+00  -.250000000000000000D+01"}},
      // Groups, nested, with and without counts.
      {"(2(1x,2(i2)),'e')", {integerItem(1), integerItem(2), integerItem(3), integerItem(4)}, {"  1 2  3 4e"}},
      {"((i2))", {integerItem(7)}, {" 7"}},
      {"(2('ab'))", {}, {"abab"}},
      {"(2(i2,'|'),'x')", {integerItem(1)}, {" 1|"}},
      // Items left at the end of the format: the record ends and the scan goes
      // back to the last top-level group, or to the start without one.
      {"(1x,i3)", {integerItem(1), integerItem(2), integerItem(3)}, {"   1", "   2", "   3"}},
      {"(' x',2(i3))",
       {integerItem(1), integerItem(2), integerItem(3), integerItem(4), integerItem(5)},
       {" x  1  2", "  3  4", "  5"}},
      {"(2(i2),'|',(i3,'.'))",
       {integerItem(1), integerItem(2), integerItem(3), integerItem(4)},
       {" 1 2|  3.", "  4."}},
      {"()", {}, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(parsedWrite(c.format, c.items), c.records) << c.format;
}

TEST(FormattedWrite, BuiltInReportFormats) {
  FormatList title;
  buildFormat(title, {literal(" MATRICE DA ELABORARE  "), intField(9), literal("       X"), intField(9)});
  EXPECT_EQ(written(title, {integerItem(3), integerItem(3)}).records,
            Records{" MATRICE DA ELABORARE          3       X        3"});

  FormatList row;
  buildFormat(row, {groupStart(99), blanks(1), dField(26, 18), literal(BAR_LITERAL), groupEnd()});
  EXPECT_EQ(row.reversion, 0);
  EXPECT_EQ(written(row, {realItem(1.0), realItem(2.0)}).records,
            Records{std::string("    .100000000000000000D+01 ") + BAR + "    .200000000000000000D+01 " + BAR});

  const std::string cell = repeat("\xC4", 28) + "\xC5";
  FormatList separator;
  buildFormat(separator, {groupStart(99), textField(29), groupEnd()});
  EXPECT_EQ(written(separator, {textItem(cell), textItem(cell)}).records, Records{cell + cell});

  FormatList clear;
  buildFormat(clear, {recordEnd(), recordEnd(), recordEnd()});
  EXPECT_EQ(written(clear, {}).records, Records(4, ""));

  FormatList tolerance;
  buildFormat(tolerance, {literal(" Tolleranza di calcolo  ="), dField(26, 18)});
  EXPECT_EQ(written(tolerance, {realItem(0x1p-61)}).records,
            Records{" Tolleranza di calcolo  =   .433680868994201800D-18"});
}

TEST(FormattedWrite, ReversionPointIsTheLastTopLevelGroup) {
  FormatList f;
  parseFormat(f, "(i2,(i3),2(i4,(i5)),i6)");
  ASSERT_FALSE(f.malformed);
  EXPECT_EQ(f.item[f.reversion].op, FormatOp::GROUP_START);
  EXPECT_EQ(f.item[f.reversion].count, 2);
  parseFormat(f, "(i2,i3)");
  EXPECT_EQ(f.reversion, 0);
}

TEST(FormattedWrite, LongRecordGoesOutInPiecesAndWhole) {
  // A row of 200 values, longer than a report's: 5800 characters in one
  // record, in pieces of at most RECORD_PIECE_SIZE characters, joined without
  // any break.
  FormatList row;
  buildFormat(row, {groupStart(200), blanks(1), dField(26, 18), literal(BAR_LITERAL), groupEnd()});
  Items values;
  for (int k = 1; k <= 200; ++k) values.push_back(realItem(k));
  test::Captured c = written(row, values);
  ASSERT_EQ(c.records.size(), 1u);
  EXPECT_EQ(c.records[0].size(), 5800u);
  EXPECT_EQ(c.records[0].substr(29 * 98, 29), std::string("    .990000000000000000D+02 ") + BAR);
  EXPECT_EQ(c.records[0].substr(29 * 199), std::string("    .200000000000000000D+03 ") + BAR);
  EXPECT_GT(c.pieces[0].size(), 1u);
  for (size_t n : c.pieces[0]) EXPECT_LE(n, static_cast<size_t>(RECORD_PIECE_SIZE));
  EXPECT_EQ(c.pieces[0].front(), static_cast<size_t>(RECORD_PIECE_SIZE));
}

TEST(FormattedWrite, PendingBlanksNeverEndARecordAcrossPieces) {
  std::string full(RECORD_PIECE_SIZE, 'x');
  FormatList f;
  buildFormat(f, {literal(full), blanks(5)});
  test::Captured c = written(f, {});
  EXPECT_EQ(c.records, Records{full});
  EXPECT_EQ(c.pieces[0], std::vector<size_t>{static_cast<size_t>(RECORD_PIECE_SIZE)});

  buildFormat(f, {literal(full), blanks(5), literal("z")});
  c = written(f, {});
  EXPECT_EQ(c.records, Records{full + spaces(5) + "z"});
  EXPECT_EQ(c.pieces[0], (std::vector<size_t>{static_cast<size_t>(RECORD_PIECE_SIZE), 6}));

  // 300 pending blanks, more than a piece, then one character.
  buildFormat(f, {blanks(300), literal("z")});
  EXPECT_EQ(written(f, {}).records, Records{spaces(300) + "z"});
}

TEST(FormatList, ParsedLiteralsOutliveTheText) {
  FormatList f;
  {
    std::string text = "('abc',i2)";
    parseFormat(f, text);
    std::fill(text.begin(), text.end(), 'z');
  }
  EXPECT_EQ(written(f, {integerItem(1)}).records, Records{"abc 1"});
}

int failureOf(const FormatList& f, const Items& items) {
  test::TrapFailures trap;
  try {
    written(f, items);
  } catch (const test::Failure& failure) {
    EXPECT_EQ(failure.letter, 'F');
    return failure.number;
  }
  return 0;
}

TEST(ParseFormat, MalformedTextsFailWhenUsed) {
  const char* texts[] = {
      "",          "99(1x)",     "(1x",        "(1x,)",     "(,1x)",      "(1x 2x)",   "(e8)",
      "(e8.)",     "(e.1)",      "(f8.2)",     "(0x)",      "(x)",        "(i0)",      "(i)",
      "(a0)",      "('abc)",     "(1x)junk",   "(1x))",     "(0(i2))",    "(300x)",    "(2/)",
      "(i2'a')",   "((i2)",      "(i2)(i3)",
  };
  for (const char* t : texts) {
    FormatList f;
    parseFormat(f, t);
    EXPECT_TRUE(f.malformed) << t;
    EXPECT_EQ(failureOf(f, {integerItem(1)}), IO_FORMAT_SYNTAX) << t;
  }
}

TEST(ParseFormat, CapacityLimitsAreMalformedNotOverrun) {
  FormatList f;
  parseFormat(f, std::string("(") + repeat("1x,", FORMAT_CAPACITY) + "1x)");
  EXPECT_TRUE(f.malformed);
  parseFormat(f, std::string("('") + std::string(FORMAT_TEXT_CAPACITY + 1, 'a') + "')");
  EXPECT_TRUE(f.malformed);
  parseFormat(f, std::string("('") + std::string(FORMAT_TEXT_CAPACITY, 'a') + "')");
  EXPECT_FALSE(f.malformed);
  parseFormat(f, std::string("(") + std::string(40, '(') + std::string(40, ')') + ")");
  EXPECT_TRUE(f.malformed);
}

// Nested repeat counts multiply: a text that would make one write walk billions
// of items (or pile up more pending blanks than an int holds) is refused.
TEST(ParseFormat, NestedRepeatsBeyondTheWorkLimitAreMalformed) {
  struct Case {
    const char* text;
    bool malformed;
  };
  const Case cases[] = {
      {"(255(255(i1)))", false},          // 65025 visits
      {"(255(255(2(i1))))", true},        // 130050
      {"(255(255(255(255()))))", true},   // would spin for hours with no item
      {"(255(255(255(255x))),i1)", true}, // would overflow the pending blanks
      {"(255(1x),255(1x),255(1x),i1)", false},  // side by side, not nested
  };
  for (const Case& c : cases) {
    FormatList f;
    parseFormat(f, c.text);
    EXPECT_EQ(f.malformed, c.malformed) << c.text;
  }
}

TEST(FormattedWrite, KindMismatchesAndMissingDescriptors) {
  struct Case {
    const char* format;
    Items items;
    int number;
  } cases[] = {
      {"(i9)", {realItem(1.0)}, IO_KIND_INTEGER},
      {"(i9)", {textItem("a")}, IO_KIND_INTEGER},
      {"(e8.1)", {integerItem(1)}, IO_KIND_REAL},
      {"(d26.18)", {textItem("a")}, IO_KIND_REAL},
      {"(a)", {integerItem(1)}, IO_KIND_TEXT},
      {"(a29)", {realItem(1.0)}, IO_KIND_TEXT},
      {"('a')", {integerItem(1)}, IO_FORMAT_NO_DESCRIPTOR},
      {"()", {integerItem(1)}, IO_FORMAT_NO_DESCRIPTOR},
      {"(i2,2(1x))", {integerItem(1), integerItem(2)}, IO_FORMAT_NO_DESCRIPTOR},
  };
  for (const Case& c : cases) {
    FormatList f;
    parseFormat(f, c.format);
    EXPECT_EQ(failureOf(f, c.items), c.number) << c.format;
  }
}

// The same writes through the channels: the console consumes the first
// character of each record as carriage control; a report file gets every
// character and CR LF after each record.
using FormatOnConsole = test::PipeConsole;

TEST_F(FormatOnConsole, EchoRowAndClearScreen) {
  FormatList row;
  parseFormat(row, "(99(1x,e8.1))");
  Items values = {realItem(1.0), realItem(-0.5), realItem(0.0)};
  formattedWrite(row, values);
  FormatList clear;
  buildFormat(clear, {recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(),
                      recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(),
                      recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(), recordEnd(),
                      recordEnd(), recordEnd(), recordEnd(), recordEnd()});
  formattedWrite(clear, {});
  formattedWrite(row, values);
  // 26 columns shown, 9k - 1 for k values; 26 empty records send 26 line ends
  // after an open line, and the next row one more.
  const std::string shown = "  .1E+01  -.5E+00   .0E+00";
  EXPECT_EQ(screen(), shown + repeat("\r\n", 27) + shown);
}

TEST_F(FormatOnConsole, LongRecordJoinsWithoutABreak) {
  FormatList row;
  buildFormat(row, {groupStart(99), blanks(1), dField(26, 18), literal(BAR_LITERAL), groupEnd()});
  Items values;
  for (int k = 1; k <= 99; ++k) values.push_back(realItem(k));
  formattedWrite(row, values);
  std::string expected;
  for (int k = 1; k <= 99; ++k) {
    char field[40];
    // k < 10 is .k0 × 10^1, otherwise .kk × 10^2
    std::snprintf(field, sizeof field, "    .%02d0000000000000000D+%02d \xB3", k < 10 ? k * 10 : k, k < 10 ? 1 : 2);
    expected += field;
  }
  EXPECT_EQ(screen(), expected.substr(1));
}

TEST(FormatToReport, RecordsAndCrLfOfAnyLength) {
  test::TempDir dir;
  ReportFile& report = reportChannel();
  openReport(report, dir.file("matrice.tri"));
  FormatList head;
  buildFormat(head, {literal(" vux"), recordEnd()});
  formattedWrite(head, {}, report);
  FormatList row;
  buildFormat(row, {groupStart(99), blanks(1), dField(26, 18), literal(BAR_LITERAL), groupEnd()});
  Items values(99, realItem(-0.5));
  formattedWrite(row, values, report);
  closeReport(report);
  const std::string field = std::string("   -.500000000000000000D+00 ") + BAR;
  EXPECT_EQ(test::readFile(dir.file("matrice.tri")), " vux\r\n\r\n" + repeat(field, 99) + "\r\n");
}

TEST(FormattedWriteFailure, NamesTheStatementAndTheUnit) {
  test::TempDir dir;
  test::ChildOutcome console = test::inChild(dir.path(), [] {
    FormatList f;
    parseFormat(f, "(99(1x,f8.1))");
    formattedWrite(f, {realItem(1.0)});
  });
  EXPECT_EQ(console.status, 1);
  EXPECT_EQ(console.err, test::ioReport(IO_FORMAT_SYNTAX, "WRITE", "CON"));

  test::ChildOutcome report = test::inChild(dir.path(), [] {
    ReportFile& r = reportChannel();
    openReport(r, "matrice.dae");
    FormatList title;
    buildFormat(title, {literal(" MATRICE DA ELABORARE  "), intField(9)});
    formattedWrite(title, {realItem(3.0)}, r);
  });
  EXPECT_EQ(report.status, 1);
  EXPECT_EQ(report.err, test::ioReport(IO_KIND_INTEGER, "WRITE", "matrice.dae"));
  EXPECT_EQ(test::readFile(dir.file("matrice.dae")), "");  // the record never ended
}

}  // namespace
}  // namespace korap
