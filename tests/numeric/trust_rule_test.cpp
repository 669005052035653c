// SPDX-License-Identifier: MIT
// The first pass's error bound and the trust rule: the bound of reductions with
// nothing rounded, a singular diagonal, a determinant that underflows or lands
// among the subnormals; the rule's three limits (the bound 1e-3, the condition
// 1e16 for a 0, the passes' gap 2^-20), each met exactly and passed by one
// step; and the two passes on matrices each side of the rule.
#include "numeric/trust_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "numeric/two_passes.h"
#include "typed_doubles.h"

namespace korap {
namespace {

constexpr double EPS = 0x1p-64;
constexpr double INF = std::numeric_limits<double>::infinity();
using Rows = std::vector<std::vector<double>>;

struct Bound {
  double kappa, error, condition;
};

Rows diagonal(int n, double last, double others) {
  Rows rows(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i) rows[i][i] = i == n - 1 ? last : others;
  return rows;
}

Bound firstPassBound(const Rows& rows) {
  const int n = static_cast<int>(rows.size());
  SquareMatrix L;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) at(L, i + 1, j + 1) = rows[i][j];
  static Scales scales;
  static Eliminations E;
  equilibrate(L, n, scales);
  double det = 0;
  bool flag = false;
  triangularize(L, n, MAX_ORDER, EPS, det, flag, E);
  Bound b{-1, -1, -1};
  firstPassError(L, E, n, EPS, scales, b.kappa, b.error, b.condition);
  return b;
}

TEST(FirstPassError, ExactCases) {
  struct Case {
    const char* name;
    Rows rows;
    Bound bound;
  };
  const Case cases[] = {
      // Nothing eliminated: only the two products of the diagonal round.
      {"nothing eliminated", {{2, 0}, {0, 3}}, {0, 0x1p-52, 0}},
      {"a zero pivot: singular at the pass's precision", {{1, 2}, {2, 4}}, {INF, INF, INF}},
      {"a diagonal element at the tolerance", {{EPS, 0}, {0, 1}}, {INF, INF, INF}},
      // (2^-60)^18 = 2^-1080 underflows to 0: the 0 says nothing of the determinant.
      {"the determinant underflows", diagonal(18, 0x1p-60, 0x1p-60), {0, INF, 1}},
      // (2^-60)^17 x 2^-40 = 2^-1060, a subnormal: its last bit is 2^-14 of it.
      {"the determinant is subnormal", diagonal(18, 0x1p-40, 0x1p-60), {0, 0x1p-14 + 18 * 0x1p-53, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bound b = firstPassBound(c.rows);
    EXPECT_EQ(b.kappa, c.bound.kappa);
    EXPECT_EQ(b.error, c.bound.error);
    EXPECT_EQ(b.condition, c.bound.condition);
  }
}

// Rows (1, 1), (1, 1 + 2^-52): the first pass has the determinant 2^-52 exactly,
// but its rounding could move it by all of itself; the 1-norm condition is
// about 1.8e16.
TEST(FirstPassError, NearlySingularRows) {
  const Bound b = firstPassBound({{1, 1}, {1, 1 + 0x1p-52}});
  EXPECT_NEAR(b.kappa, 0x1p53, 0x1p53 * 1e-6);
  EXPECT_EQ(b.error, (b.kappa + 2) * 0x1p-53);
  EXPECT_NEAR(b.condition, 0x1p54, 0x1p54 * 1e-6);
}

// Rows of sizes from 1e-12 to 1e11 whose determinant is a cancellation of two
// terms near 2.1, right to 2e-15: the estimate row by row (about 1.5e17) does
// not vouch, the sum element by element (a few hundred) does.
TEST(FirstPassError, RowsOfVeryDifferentSizes) {
  const Bound b = firstPassBound({{5661853.896546276, -3.5070457741664684e-07, -676846041262.9879},
                                  {-2.8600832461730048e-12, -0.008039298773052591, 0.00021321322408737463},
                                  {4.002582174773636e-10, -0.0017446077621852693, 1.778610395389814e-08}});
  EXPECT_LT(b.kappa, 1e3);
  EXPECT_LT(b.error, 1e-12);
  EXPECT_EQ(b.condition, 0);
}

// Rows (-1, 0), (-1e308, 1e-308): the equilibration scales the zero by
// 2^2047, beyond any double power of two; the pivot 1e-308 lies below 2^-64.
TEST(FirstPassError, ZeroScaledBeyondTheDoubleRange) {
  const Bound b = firstPassBound({{-1, 0}, {-1e308, 1e-308}});
  EXPECT_EQ(b.error, INF);
}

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
