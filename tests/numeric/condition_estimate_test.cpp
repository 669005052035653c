// SPDX-License-Identifier: MIT
// The condition estimate from a reduction: on matrices of known condition
// (diagonal, triangular, Hilbert's against its exact inverse) both estimates
// meet the condition computed from the inverse; scaling columns by powers of
// two changes neither; and a condition beyond 2^1000 comes out as infinite instead of overflowing.
#include "numeric/condition_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "first_pass_fixture.h"
#include "numeric/rounding_weights.h"
#include "numeric/triangularize.h"

namespace korap {
namespace {

constexpr double EPS = 0x1p-64;
// The condition from an inverse given exactly: max_j (|X| |A| d)_j / d_j with
// d_j = 2^-S(j), and the 1-norm condition of 2^-R A 2^-S.
struct Exact {
  double componentwise, oneNorm;
};

Exact fromInverse(const Rows& a, const Rows& x, const Scales& s) {
  const int n = static_cast<int>(a.size());
  std::vector<long double> ad(n, 0.0L);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) ad[i] += std::fabs(static_cast<long double>(a[i][k])) * std::ldexp(1.0L, -s.column[k]);
  long double componentwise = 0, normA = 0, normX = 0;
  for (int j = 0; j < n; ++j) {
    long double sum = 0;
    for (int k = 0; k < n; ++k) sum += std::fabs(static_cast<long double>(x[j][k])) * ad[k];
    componentwise = std::max(componentwise, sum * std::ldexp(1.0L, s.column[j]));
    long double columnA = 0, columnX = 0;
    for (int i = 0; i < n; ++i) {
      columnA += std::fabs(static_cast<long double>(a[i][j])) * std::ldexp(1.0L, -s.row[i] - s.column[j]);
      columnX += std::fabs(static_cast<long double>(x[i][j])) * std::ldexp(1.0L, s.column[i] + s.row[j]);
    }
    normA = std::max(normA, columnA);
    normX = std::max(normX, columnX);
  }
  return {static_cast<double>(componentwise), static_cast<double>(normA * normX)};
}

// Hilbert's matrix of order n as doubles, and its exact inverse, whose
// elements are integers below 2^53 up to order 8.
Rows hilbert(int n) {
  Rows h(n, std::vector<double>(n));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) h[i - 1][j - 1] = 1.0 / (i + j - 1);
  return h;
}

long double binomial(int n, int k) {
  long double b = 1;
  for (int i = 1; i <= k; ++i) b = b * (n - k + i) / i;
  return b;
}

Rows hilbertInverse(int n) {
  Rows x(n, std::vector<double>(n));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const long double b = binomial(i + j - 2, i - 1);
      const long double v = (i + j - 1) * binomial(n + i - 1, n - j) * binomial(n + j - 1, n - i) * b * b;
      x[i - 1][j - 1] = static_cast<double>((i + j) % 2 == 0 ? v : -v);
    }
  return x;
}

struct KnownCase {
  const char* name;
  Rows a, inverse;
  double tolerance;  // relative, for an inverse of doubles that are not the exact matrix
};

TEST(ConditionEstimate, MatricesOfKnownCondition) {
  std::vector<KnownCase> cases = {
      {"diagonal", {{3, 0, 0}, {0, -0.5, 0}, {0, 0, 1e10}}, {{1.0 / 3, 0, 0}, {0, -2, 0}, {0, 0, 1e-10}}, 1e-15},
      {"lower bidiagonal, no elimination", {{1, 0, 0}, {-2, 1, 0}, {0, -2, 1}}, {{1, 0, 0}, {2, 1, 0}, {4, 2, 1}}, 0},
      {"upper triangular, eliminated from the last column",
       {{1, -1, -1}, {0, 1, -1}, {0, 0, 1}},
       {{1, 1, 2}, {0, 1, 1}, {0, 0, 1}},
       0},
      // The diagonal wins no column here: every step exchanges rows.
      {"exchanges", {{0, 0, 1}, {0, 2, 0}, {4, 0, 0}}, {{0, 0, 0.25}, {0, 0.5, 0}, {1, 0, 0}}, 0},
  };
  for (int n = 2; n <= 8; ++n) cases.push_back({"Hilbert", hilbert(n), hilbertInverse(n), n * 1e-6});
  for (const KnownCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.name << ", order " << c.a.size());
    Reduced r;
    reduce(c.a, r);
    const Exact exact = fromInverse(c.a, c.inverse, r.scales);
    // The weights |A| d make the componentwise estimate cond(A, d).
    double w[MAX_ORDER] = {};
    for (int i = 0; i < r.n; ++i)
      for (int k = 0; k < r.n; ++k) w[i] += std::fabs(c.a[i][k]) * std::ldexp(1.0, -r.scales.column[k]);
    double KAPPA = -1, CONDITION = -1;
    conditionEstimate(r.L, r.E, r.n, EPS, r.scales.column, w, KAPPA);
    oneNormCondition(r.L, r.E, r.n, EPS, r.scales, CONDITION);
    EXPECT_NEAR(KAPPA, exact.componentwise, exact.componentwise * (c.tolerance + 1e-15));
    EXPECT_NEAR(CONDITION, exact.oneNorm, exact.oneNorm * (c.tolerance + 1e-15));
  }
}

// Rows (1, 1), (1, 1 + 2^-k): 1-norm condition (2 + 2^-k)^2 / 2^-k, on each side
// of 1e16 for k = 51 and k = 52; the rows need no scaling.
TEST(ConditionEstimate, OneNormConditionOfNearlySingularRows) {
  for (int k : {51, 52}) {
    SCOPED_TRACE(k);
    const double e = std::ldexp(1.0, -k);
    Reduced r;
    reduce({{1, 1}, {1, 1 + e}}, r);
    double CONDITION = 0;
    oneNormCondition(r.L, r.E, 2, EPS, r.scales, CONDITION);
    EXPECT_DOUBLE_EQ(CONDITION, (2 + e) * (2 + e) / e);
    EXPECT_EQ(CONDITION >= 1e16, k == 52);
  }
}

// Columns scaled by powers of two leave both estimates unchanged to the bit;
// rows and columns graded over 2^-40 ... 2^40 leave them near the unscaled
// ones, where the unscaled 1-norm condition grows beyond 1e20.
TEST(ConditionEstimate, ScaleInvariance) {
  const Rows base = {{4, -1, 2, 1}, {1, 5, -2, 1}, {-2, 1, 6, -1}, {1, 2, 1, 3}};
  auto estimates = [](const Rows& a, double& kappa, double& condition) {
    Reduced r;
    reduce(a, r);
    double w[MAX_ORDER];
    bool beyond = false;
    roundingWeights(r.L, r.E, r.n, EPS, r.scales.column, w, beyond);
    ASSERT_FALSE(beyond);
    conditionEstimate(r.L, r.E, r.n, EPS, r.scales.column, w, kappa);
    oneNormCondition(r.L, r.E, r.n, EPS, r.scales, condition);
  };
  double kappa = 0, condition = 0;
  estimates(base, kappa, condition);
  EXPECT_GT(kappa, 0.0);
  EXPECT_LT(condition, 10.0);

  Rows columns = base;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) columns[i][j] = std::ldexp(base[i][j], 20 * j - 30);
  double kappaColumns = 0, conditionColumns = 0;
  estimates(columns, kappaColumns, conditionColumns);
  EXPECT_EQ(kappaColumns, kappa);
  EXPECT_EQ(conditionColumns, condition);

  Rows graded = base;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) graded[i][j] = std::ldexp(base[i][j], 25 * i - 40 + 10 * j);
  double kappaGraded = 0, conditionGraded = 0;
  estimates(graded, kappaGraded, conditionGraded);
  EXPECT_LT(kappaGraded, 100 * kappa);
  EXPECT_LT(conditionGraded, 10 * condition);
}

// Rows (1, 6, 9), (5, 3, -1), (-4, 1, -1) with unit weights: no unit vector
// the steps reach does as well as the alternating vector (1, -1.5, 2), whose
// image 2/9 ||A^-T D^-1 v||_1 is the estimate (its norm 2.69 lies beyond
// either). A^T y = D^-1 v is solved here by Cramer's rule in long double.
TEST(ConditionEstimate, TheAlternatingVectorDecides) {
  const Rows a = {{1, 6, 9}, {5, 3, -1}, {-4, 1, -1}};
  Reduced r;
  reduce(a, r);
  long double t[3][3], rhs[3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];  // A^T
  const double v[3] = {1, -1.5, 2};
  for (int i = 0; i < 3; ++i) rhs[i] = std::ldexp(static_cast<long double>(v[i]), r.scales.column[i]);
  auto det3 = [](const long double (&m)[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const long double d = det3(t);
  long double norm = 0;
  for (int k = 0; k < 3; ++k) {
    long double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = j == k ? rhs[i] : t[i][j];
    norm += std::fabs(det3(m) / d);
  }
  const double alternating = static_cast<double>(norm * 2 / 9);
  const double w[MAX_ORDER] = {1, 1, 1};
  double KAPPA = 0;
  conditionEstimate(r.L, r.E, r.n, EPS, r.scales.column, w, KAPPA);
  EXPECT_NEAR(KAPPA, alternating, alternating * 1e-15);
}

// Lower triangular with pivots 2^-63 and 2^60 below them: the inverse's
// elements grow by 2^123 a row, beyond 2^1000 by row 10.
TEST(ConditionEstimate, BeyondTheGuardIsInfinite) {
  Rows a(12, std::vector<double>(12, 0.0));
  for (int i = 0; i < 12; ++i) {
    a[i][i] = 0x1p-63;
    if (i > 0) a[i][i - 1] = 0x1p60;
  }
  Reduced r;
  reduce(a, r);
  double w[MAX_ORDER];
  for (double& x : w) x = 1.0;
  double KAPPA = 0, CONDITION = 0;
  conditionEstimate(r.L, r.E, r.n, EPS, r.scales.column, w, KAPPA);
  oneNormCondition(r.L, r.E, r.n, EPS, r.scales, CONDITION);
  EXPECT_EQ(KAPPA, std::numeric_limits<double>::infinity());
  EXPECT_EQ(CONDITION, std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace korap
