// SPDX-License-Identifier: MIT
// The trust rule: its three limits (the bound 1e-3, the condition 1e16 for a
// 0, the passes' gap 2^-20), each met exactly and passed by one step; and the
// two passes on matrices each side of the rule.
#include "numeric/trust_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/two_passes.h"
#include "typed_doubles.h"

namespace korap {
namespace {

constexpr double INF = std::numeric_limits<double>::infinity();
using Rows = std::vector<std::vector<double>>;

struct RuleCase {
  const char* edge;
  double d1, d2, error, condition;
  bool warned;
};

const double LIMIT = 1e-3;
const double ABOVE = std::nextafter(1e-3, 1.0);
const double SINGULAR = 1e16;
const double BELOW_SINGULAR = std::nextafter(1e16, 0.0);

TEST(TrustRule, TheLimits) {
  const RuleCase cases[] = {
      // The bound.
      {"bound at the limit, passes agree", 1, 1, LIMIT, 0, false},
      {"bound one step above", 1, 1, ABOVE, 1e12, true},
      // A 0 for a matrix singular to working precision.
      {"shown 0, condition at 1e16", 1e-20, 0, 1, SINGULAR, false},
      {"shown 0, condition one step below", 1e-20, 0, 1, BELOW_SINGULAR, true},
      {"shown 0, singular at the pass's precision", 0, 0, INF, INF, false},
      {"shown -0.0 is shown 0", 1e-20, -0.0, 1, INF, false},
      {"singular, shown other than 0", 0, 0x1p-12, INF, INF, true},
      {"singular, shown the first pass's noise", 1e-20, 1e-20, 1, SINGULAR, true},
      // The passes' gap, where the bound vouches for D1.
      {"gap exactly 2^-20 above", 1, 1 + 0x1p-20, 1e-4, 0, false},
      {"gap 2^-20 and one step above", 1, 1 + 0x1p-20 + 0x1p-52, 1e-4, 0, true},
      {"gap exactly 2^-20 below", -1, -1 - 0x1p-20, 1e-4, 0, false},
      {"gap 2^-20 and one step below", -1, -1 - 0x1p-20 - 0x1p-52, 1e-4, 0, true},
      {"second pass judged the determinant zero", 0x1p-20, 0, 1e-12, 0, true},
      {"tiny determinant, tiny bound", 1e-300, 1e-300, 1e-15, 0, false},
  };
  for (const RuleCase& c : cases) {
    for (bool flagIn : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.edge << (flagIn ? ", flag set before" : ""));
      bool flag = flagIn;
      trustRule(c.d1, c.d2, c.error, c.condition, flag);
      EXPECT_EQ(flag, flagIn || c.warned);  // only ever set
    }
  }
}

// The two passes of a run on matrices each side of the rule, the warning the
// only result the rule can change.
struct PassesCase {
  const char* name;
  Rows rows;
  double det;
  bool warned;
};

TEST(TrustRule, ThroughTheTwoPasses) {
  const PassesCase cases[] = {
      // (2, 1), (1, 1) scaled: the second pass drops 2^-60 and doubles the determinant.
      {"graded, second pass strays", {{0x1p-19, 0x1p-60}, {0x1p40, 1}}, 0x1p-19, true},
      // The determinant 2^-51 shown as 0, condition about 9.0e15.
      {"not singular to working precision, shown 0", {{1, 1}, {1, 1 + 0x1p-51}}, 0, true},
      // Condition about 1.8e16, but the determinant 2^-52 is not 0: its 0 is wrong.
      {"singular to working precision, shown 0", {{1, 1}, {1, 1 + 0x1p-52}}, 0, true},
      {"exactly singular, shown 0", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 0, false},
      {"well-posed", {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}, 4, false},
      {"well-posed, graded by powers of two", {{0x1p-39, 0x1p-20, 0}, {0x1p-20, 2, 0x1p20}, {0, 0x1p20, 0x1p41}}, 4,
       false},
  };
  for (const PassesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.rows.size());
    SquareMatrix A, B;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) at(A, i + 1, j + 1) = c.rows[i][j];
    double EPSout = 0, TOL = 0, DET = 0;
    bool flag = false;
    static TypedMatrix typed;
    test::typedMatrixOf(A, n, typed);
    twoPasses(A, B, typed, n, EPSout, TOL, DET, flag);
    EXPECT_EQ(DET, c.det);
    EXPECT_EQ(flag, c.warned);
  }
}

}  // namespace
}  // namespace korap
