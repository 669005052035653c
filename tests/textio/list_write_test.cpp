// SPDX-License-Identifier: MIT
// List-directed records: texts side by side with fixed number fields, the extra
// column between two numbers, and wrapping when the 79 columns run out. Records
// are captured as the console would receive them, first character included.
#include "textio/list_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "textio/write_to.h"
#include "textio_test_support.h"

namespace korap {
namespace {

using Records = std::vector<std::string>;

Records write(std::initializer_list<OutputItem> items) {
  test::Captured c;
  listDirectedWrite(std::span<const OutputItem>(items.begin(), items.size()), test::captureSink(c));
  EXPECT_EQ(c.firstFlagErrors, 0);
  EXPECT_FALSE(c.open);
  return c.records;
}

std::string blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }
std::string letters(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += static_cast<char>('a' + k % 26);
  return s;
}

TEST(ListDirectedWrite, TextThenIntegerThenText) {
  EXPECT_EQ(write({textItem("(numero colonne e righe minore di"), integerItem(99), textItem(")")}),
            Records{" (numero colonne e righe minore di         99)"});
}

TEST(ListDirectedWrite, TwoNumbersInARowArePartedByOneBlank) {
  EXPECT_EQ(write({integerItem(1), integerItem(2)}), Records{std::string(" ") + blanks(10) + "1" + blanks(11) + "2"});
  EXPECT_EQ(write({realItem(1.0), realItem(-0.5)}),
            Records{std::string(" ") + blanks(7) + "1.000000000000000" + "  -5.000000000000000E-001"});
  EXPECT_EQ(write({integerItem(3), textItem("ab"), integerItem(4)}),
            Records{std::string(" ") + blanks(10) + "3ab" + blanks(10) + "4"});  // a text resets the extra blank
}

TEST(ListDirectedWrite, NumberFirstStartsAfterTheLeadingBlank) {
  EXPECT_EQ(write({integerItem(3)}), Records{std::string(" ") + blanks(10) + "3"});
  EXPECT_EQ(write({realItem(1.0)}), Records{"        1.000000000000000"});
}

TEST(ListDirectedWrite, TextBlanksAreWrittenButNoTrailingSpacing) {
  EXPECT_EQ(write({textItem("ab  ")}), Records{" ab  "});
  EXPECT_EQ(write({}), Records{""});  // only the leading blank, which nothing follows
  EXPECT_EQ(write({textItem("")}), Records{""});
}

TEST(ListDirectedWrite, TextFillingTheLineEndsTheRecord) {
  EXPECT_EQ(write({textItem(letters(78))}), Records{std::string(" ") + letters(78)});
  EXPECT_EQ(write({textItem(letters(79))}), (Records{std::string(" ") + letters(79), ""}));
  EXPECT_EQ(write({textItem(letters(79)), textItem("x")}), (Records{std::string(" ") + letters(79), " x"}));
  EXPECT_EQ(write({textItem(letters(200))}),
            (Records{std::string(" ") + letters(79), std::string(" ") + letters(200).substr(79, 79), std::string(" ") + letters(200).substr(158)}));
  // After a number of 11 columns, 68 are left.
  EXPECT_EQ(write({integerItem(5), textItem(letters(68)), integerItem(6)}),
            (Records{std::string(" ") + blanks(10) + "5" + letters(68), std::string(" ") + blanks(10) + "6"}));
}

// Several texts fill the line by their sum, empty ones among them included.
TEST(ListDirectedWrite, TextsFillingTheLineTogetherEndTheRecord) {
  EXPECT_EQ(write({textItem(letters(40)), textItem(""), textItem(letters(38))}),
            Records{std::string(" ") + letters(40) + letters(38)});
  EXPECT_EQ(write({textItem(letters(40)), textItem(letters(39))}),
            (Records{std::string(" ") + letters(40) + letters(39), ""}));
  EXPECT_EQ(write({textItem(""), textItem("---->")}), Records{" ---->"});
  EXPECT_EQ(write({textItem(""), textItem("")}), Records{""});
}

TEST(ListDirectedWrite, NumberThatDoesNotFitOpensTheNextRecord) {
  // 24 + 25 + 25 = 74 columns; the fourth real needs 25 of the 5 left, so its
  // own blanks open the next record (the first is the carriage control).
  std::string r1 = std::string(" ") + blanks(7) + "1.000000000000000" + blanks(8) + "2.000000000000000" + blanks(8) +
                   "3.000000000000000";
  std::string r2 = blanks(8) + "4.000000000000000";
  EXPECT_EQ(write({realItem(1), realItem(2), realItem(3), realItem(4)}), (Records{r1, r2}));

  // Seven integers take 11 + 6 × 12 = 83 columns: the seventh wraps, and a
  // field of W columns needs more than W left.
  Records seven = write({integerItem(1), integerItem(2), integerItem(3), integerItem(4), integerItem(5),
                         integerItem(6), integerItem(7)});
  ASSERT_EQ(seven.size(), 2u);
  EXPECT_EQ(seven[0].size(), 1u + 11 + 5 * 12);
  EXPECT_EQ(seven[1], blanks(11) + "7");

  // A text leaving exactly W columns still pushes the number on.
  EXPECT_EQ(write({textItem(letters(68)), integerItem(9)}), (Records{std::string(" ") + letters(68), blanks(10) + "9"}));
  EXPECT_EQ(write({textItem(letters(67)), integerItem(9)}), (Records{std::string(" ") + letters(67) + blanks(10) + "9"}));
}

TEST(ListDirectedWrite, ExtremeIntegersFillTheirFields) {
  EXPECT_EQ(write({integerItem(-2147483647 - 1)}), Records{" -2147483648"});
  EXPECT_EQ(write({integerItem(2147483647)}), Records{"  2147483647"});
}

// On the console the leading blank is carriage control: not shown, and each
// record's line end is sent only before whatever comes next.
using ListOnConsole = test::PipeConsole;

TEST_F(ListOnConsole, RecordsStandOnePerLine) {
  listDirectedWrite({textItem("ab")});
  listDirectedWrite({textItem("cd")});
  listDirectedWrite({textItem("ef")});
  closeConsole();
  EXPECT_EQ(screen(), "ab\r\ncd\r\nef\r\n");
}

TEST_F(ListOnConsole, NumberFieldStartsInColumnOne) {
  listDirectedWrite({integerItem(3), realItem(0.5)});
  listDirectedWrite({textItem(std::string(79, 'x'))});  // fills the line: an empty line follows
  listDirectedWrite({textItem("z")});
  EXPECT_EQ(screen(), std::string(10, ' ') + "3" + "   5.000000000000000E-001" + "\r\n" +
                          std::string(79, 'x') + "\r\n" + "\r\n" + "z");
}

// A laid-out record is the record of its texts: the same screen bytes, record
// after record, from the first record of a run (no line open) on, across the
// fill of the channel's output buffer (a thousand prompts are some 7 KiB),
// and among records of other kinds, such as a new page or a number.
TEST_F(ListOnConsole, LaidOutRecordsShowAsTheirTexts) {
  constexpr LaidOutRecord PROMPT = layOutTexts({"---->"});
  constexpr LaidOutRecord TWO = layOutTexts({"ab", "  cd "});
  constexpr LaidOutRecord LONGEST = layOutTexts({"012345678901234567890123456789012345678901234567890123456789012345678901234567"});
  static_assert(LONGEST.length == LIST_LINE_COLUMNS);
  auto run = [&](bool laidOut) {
    reopen();
    for (int k = 0; k < 1000; ++k) {
      if (laidOut) listDirectedWrite(k % 7 == 3 ? TWO : k % 11 == 5 ? LONGEST : PROMPT);
      else if (k % 7 == 3) listDirectedWrite({textItem("ab"), textItem("  cd ")});
      else if (k % 11 == 5) listDirectedWrite({textItem(std::string_view(LONGEST.text + 1, LIST_LINE_COLUMNS - 1))});
      else listDirectedWrite({textItem("---->")});
      if (k % 97 == 0) showRecord("1new page");
      if (k % 89 == 0) listDirectedWrite({integerItem(k)});
    }
    closeConsole();
    return screen();
  };
  std::string expected = run(false);
  EXPECT_EQ(expected.substr(0, 14), "---->\r\n\f\b \rnew");
  EXPECT_EQ(run(true), expected);
}

}  // namespace
}  // namespace korap
