// SPDX-License-Identifier: MIT
// A model of the text terminal the program is written for, to see what a
// screen stream leaves on the glass: a grid of columns × rows cells, a cursor,
// and the teletype controls CR, LF, BS, TAB and FF (which, as on today's
// terminals, moves down a line like LF). Text that reaches the last line
// scrolls the screen up. Writing past the last column wraps to the next line,
// as a terminal does, and is counted, so a test can ask that nothing wrapped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korap::test {

class ScreenModel {
 public:
  enum class Encoding { BYTES, UTF8 };  // one cell per byte, or per UTF-8 character

  explicit ScreenModel(int columns = 80, int rows = 25);

  void feed(std::string_view stream, Encoding encoding = Encoding::BYTES);

  // Row r (0 = top) as the bytes of its cells, trailing blanks dropped.
  std::string line(int r) const;
  std::vector<std::string> lines() const;  // every row, top to bottom
  // Every line ever shown: those scrolled off the top, then the screen's rows.
  std::vector<std::string> allLines() const;

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int scrolled() const { return static_cast<int>(gone_.size()); }  // lines scrolled off the top
  int wraps() const { return wraps_; }           // times text ran past the last column
  int strayBytes() const { return strays_; }     // controls the model does not know, bad UTF-8
  int widestLine() const { return widest_; }     // most columns any line ever used

 private:
  void put(std::string cell);
  void lineFeed();

  int columns_, rows_;
  std::vector<std::vector<std::string>> cells_;  // "" is a blank cell
  std::vector<std::string> gone_;
  int row_ = 0, column_ = 0;
  bool pendingWrap_ = false;
  int wraps_ = 0, strays_ = 0, widest_ = 0;
};

}  // namespace korap::test
