// The program on a real terminal. First the instrument: the 80 × 25 screen
// model that shows what a stream leaves on the glass. Then whole runs on a
// pseudo-terminal, typed line by line, compared byte for byte and as screens.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screen_model.h"

namespace {

using korap::test::ScreenModel;
using namespace std::string_view_literals;

TEST(ScreenModel, FullWidthLineDoesNotWrapButOneMoreCharacterDoes) {
  ScreenModel s;
  s.feed(std::string(80, 'x') + "\r\n" + "next");
  EXPECT_EQ(s.wraps(), 0);
  EXPECT_EQ(s.line(0), std::string(80, 'x'));
  EXPECT_EQ(s.line(1), "next");
  ScreenModel t;
  t.feed(std::string(81, 'y') + "\r\n");
  EXPECT_EQ(t.wraps(), 1);
  EXPECT_EQ(t.line(1), "y");
  EXPECT_EQ(t.widestLine(), 80);
}

TEST(ScreenModel, LinesBeyondTheLastRowScrollOffTheTop) {
  ScreenModel s;
  for (int k = 1; k <= 30; ++k) {
    std::string line = "L";  // built in steps: GCC 12 warns wrongly on "L" + to_string(k)
    line += std::to_string(k);
    line += "\r\n";
    s.feed(line);
  }
  EXPECT_EQ(s.scrolled(), 6);
  EXPECT_EQ(s.line(0), "L7");
  EXPECT_EQ(s.line(23), "L30");
  EXPECT_EQ(s.line(24), "");
  EXPECT_EQ(s.cursorRow(), 24);
  EXPECT_EQ(s.allLines().front(), "L1");
}

TEST(ScreenModel, ControlsMoveTheCursorAsOnATeletype) {
  struct Case {
    std::string_view stream;
    std::string_view top;  // row 0 afterwards
    int row, column;
  };
  const Case cases[] = {
      {"abc\rX"sv, "Xbc", 0, 1},            // CR: back to column 1, overprint
      {"abc\b\bX"sv, "aXc", 0, 2},          // BS
      {"\b\bab"sv, "ab", 0, 2},             // BS stops at the left edge
      {"ab\ncd"sv, "ab", 1, 4},             // LF alone keeps the column
      {"ab\r\n\f\b \r"sv, "ab", 2, 0},      // the new-page bytes: FF moves down like LF
      {"a\tb"sv, "a       b", 0, 9},        // TAB to the next multiple of 8
      {"\a\0z"sv, "z", 0, 1},               // BEL and NUL leave nothing
  };
  for (const Case& c : cases) {
    ScreenModel s;
    s.feed(c.stream);
    EXPECT_EQ(s.line(0), c.top) << c.stream;
    EXPECT_EQ(s.cursorRow(), c.row) << c.stream;
    EXPECT_EQ(s.cursorColumn(), c.column) << c.stream;
    EXPECT_EQ(s.strayBytes(), 0) << c.stream;
  }
}

TEST(ScreenModel, Utf8GlyphTakesOneCellAndUnknownControlsAreCounted) {
  ScreenModel s;
  s.feed("\u250C\u2500\u2510 \u00AA\u2264", ScreenModel::Encoding::UTF8);
  EXPECT_EQ(s.line(0), "\u250C\u2500\u2510 \u00AA\u2264");
  EXPECT_EQ(s.cursorColumn(), 6);
  ScreenModel raw;
  raw.feed("\xDA\xC4\xBF");
  EXPECT_EQ(raw.cursorColumn(), 3);
  EXPECT_EQ(raw.line(0), "\xDA\xC4\xBF");
  ScreenModel e;
  e.feed("\x1b[2J\xE2\x94", ScreenModel::Encoding::UTF8);  // an escape, a cut character
  EXPECT_EQ(e.strayBytes(), 3);  // ESC, and each byte of the cut character
}

}  // namespace
