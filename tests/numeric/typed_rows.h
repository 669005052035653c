// SPDX-License-Identifier: MIT
// Matrices as typed, for the exact determinant's tests and benchmark: each
// element written as the user would ("-1.25e3", "1/3", "2.5e-2/7"), turned
// into the reader's exact form by a parser of the tests' own.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/typed_matrix.h"

namespace korap::test {

using TypedRows = std::vector<std::vector<std::string>>;

// "12.5e-3" -> digits 125, exponent -4; at most 18 significant digits.
inline void decimalPart(const std::string& text, std::uint64_t& digits, std::int32_t& exponent) {
  digits = 0;
  exponent = 0;
  int count = 0;
  bool point = false;
  std::size_t k = 0;
  for (; k < text.size() && text[k] != 'e' && text[k] != 'E'; ++k) {
    if (text[k] == '.') {
      point = true;
      continue;
    }
    assert(text[k] >= '0' && text[k] <= '9');
    if (digits == 0 && text[k] == '0') {
      if (point) --exponent;
      continue;
    }
    digits = digits * 10 + static_cast<std::uint64_t>(text[k] - '0');
    ++count;
    if (point) --exponent;
  }
  assert(count <= 18);
  if (k < text.size()) exponent += static_cast<std::int32_t>(std::strtol(text.c_str() + k + 1, nullptr, 10));
}

inline TypedValue typed(std::string text) {
  TypedValue v;
  v.Q = 1;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    v.negative = text[0] == '-';
    text.erase(0, 1);
  }
  const std::size_t slash = text.find('/');
  decimalPart(text.substr(0, slash), v.P, v.PEXP);
  if (slash != std::string::npos) decimalPart(text.substr(slash + 1), v.Q, v.QEXP);
  assert(v.Q != 0);
  return v;
}

inline void fill(TypedMatrix& T, const TypedRows& rows) {
  T = TypedMatrix{};
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j)
      at(T, static_cast<int>(i) + 1, static_cast<int>(j) + 1) = typed(rows[i][j]);
}

}  // namespace korap::test
