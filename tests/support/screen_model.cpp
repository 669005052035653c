// SPDX-License-Identifier: MIT
// The screen model: each control moves the cursor the way a VT100-style
// terminal does, with the wrap deferred until the next character, so a line of
// exactly the screen's width followed by CR LF takes one line, not two.
#include "screen_model.h"

#include <algorithm>

namespace korap::test {

ScreenModel::ScreenModel(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(rows),
                                             std::vector<std::string>(static_cast<size_t>(columns))) {}

void ScreenModel::lineFeed() {
  pendingWrap_ = false;
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  gone_.push_back(line(0));
  cells_.erase(cells_.begin());
  cells_.emplace_back(static_cast<size_t>(columns_));
}

void ScreenModel::put(std::string cell) {
  if (pendingWrap_) {  // the last column was written: this character starts the next line
    ++wraps_;
    column_ = 0;
    lineFeed();
  }
  cells_[static_cast<size_t>(row_)][static_cast<size_t>(column_)] = std::move(cell);
  if (column_ + 1 > widest_) widest_ = column_ + 1;
  if (column_ + 1 < columns_) ++column_;
  else pendingWrap_ = true;
}

void ScreenModel::feed(std::string_view stream, Encoding encoding) {
  for (size_t i = 0; i < stream.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(stream[i]);
    switch (c) {
      case '\r': column_ = 0; pendingWrap_ = false; continue;
      case '\n': case '\f': lineFeed(); continue;
      case '\b': if (column_ > 0) --column_; pendingWrap_ = false; continue;
      case '\t': column_ = std::min(columns_ - 1, (column_ / 8 + 1) * 8); continue;
      case '\a': case '\0': continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      ++strays_;
      continue;
    }
    size_t len = 1;
    if (encoding == Encoding::UTF8 && c >= 0x80) {
      len = (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
      bool whole = len > 0 && i + len <= stream.size();
      for (size_t k = 1; whole && k < len; ++k)
        whole = (static_cast<unsigned char>(stream[i + k]) & 0xC0) == 0x80;
      if (!whole) {
        ++strays_;
        continue;
      }
    }
    put(std::string(stream.substr(i, len)));
    i += len - 1;
  }
}

std::string ScreenModel::line(int r) const {
  std::string s;
  size_t used = 0;
  for (const std::string& cell : cells_[static_cast<size_t>(r)]) {
    s += cell.empty() ? " " : cell;
    if (!cell.empty() && cell != " ") used = s.size();
  }
  s.resize(used);
  return s;
}

std::vector<std::string> ScreenModel::lines() const {
  std::vector<std::string> v;
  for (int r = 0; r < rows_; ++r) v.push_back(line(r));
  return v;
}

std::vector<std::string> ScreenModel::allLines() const {
  std::vector<std::string> v = gone_;
  for (int r = 0; r < rows_; ++r) v.push_back(line(r));
  return v;
}

}  // namespace korap::test
