// SPDX-License-Identifier: MIT
// The warning rule: where the first pass's bound vouches, the matrix as typed
// is not looked at; each of the four conditions of vouching broken in turn
// hands the decision to the exact determinant, which warns a wrong value and
// never a right one, whichever condition failed.
#include "numeric/warning_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "textio/reader_number.h"

namespace korap {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
using Typed = std::vector<std::vector<std::string>>;

// The rows as the reader takes them.
const TypedMatrix& typedMatrix(const Typed& rows) {
  static TypedMatrix T;
  T = TypedMatrix{};
  for (size_t i = 0; i < rows.size(); ++i)
    for (size_t j = 0; j < rows.size(); ++j) {
      double value = 0;
      readRealToken(rows[i][j], value, at(T, static_cast<int>(i) + 1, static_cast<int>(j) + 1));
    }
  return T;
}

struct Case {
  const char* name;
  Typed rows;
  double d1, d2, error;
  bool smallPivot, warned;
};

TEST(WarningRule, VouchedOrDecidedExactly) {
  const Case cases[] = {
      // Vouched: the typed matrix (determinant 1, not -2) is not read.
      {"vouched, the matrix as typed not read", {{"1", "0"}, {"0", "1"}}, -2, -2, 1e-16, false, false},
      {"bound at the limit", {{"1", "0"}, {"0", "1"}}, -2, -2, 1e-3, false, false},
      // The bound above its limit: decided on the matrix as typed.
      {"bound above, right", {{"1", "2"}, {"3", "4"}}, -2, -2, 2e-3, false, false},
      {"bound above, wrong", {{"1", "2"}, {"3", "4"}}, -2.01, -2.01, 2e-3, false, true},
      {"bound above, 2 parts in 1e3 off", {{"1", "2"}, {"3", "4"}}, -2.002, -2.002, INF, false, false},
      {"bound above, 4 parts in 1e3 off", {{"1", "2"}, {"3", "4"}}, -2.004, -2.004, INF, false, true},
      // A 0 shown.
      {"0 for a matrix singular as typed", {{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}, {"0.5", "0.7", "0.9"}},
       1e-17, 0, INF, false, false},
      {"0 for an invertible matrix", {{"1", "0"}, {"0", "1e-15"}}, 1e-15, 0, 1e-16, true, true},
      {"non-zero for a singular one", {{"1", "2"}, {"2", "4"}}, 1e-16, 1e-16, INF, false, true},
      // The passes disagree beyond 2^-20: right or wrong by the exact value.
      {"passes disagree, the second right", {{"1", "2"}, {"3", "4"}}, -2.5, -2, 1e-16, false, false},
      {"passes disagree, the second wrong", {{"1", "2"}, {"3", "4"}}, -2, -2.5, 1e-16, false, true},
      // The second pass took a pivot for zero, its 0 right.
      {"small pivot, 0 right", {{"1", "1"}, {"1", "1"}}, 1e-30, 0, INF, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.rows.size());
    for (bool flagIn : {false, true}) {
      bool flag = flagIn;
      warningRule(typedMatrix(c.rows), n, c.d1, c.d2, c.error, c.smallPivot, flag);
      EXPECT_EQ(flag, c.warned);
    }
  }
}

}  // namespace
}  // namespace korap
