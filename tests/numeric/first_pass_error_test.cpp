// SPDX-License-Identifier: MIT
// The first pass's error bound: the bound of reductions with nothing rounded,
// a singular diagonal, a determinant that underflows or lands among the
// subnormals.
#include "numeric/first_pass_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "numeric/scaling.h"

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
  SquareMatrix A;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) at(A, i + 1, j + 1) = rows[i][j];
  static SquareMatrix L;
  static Eliminations E;
  L = A;
  int S[MAX_ORDER];
  columnScales(A, n, S);
  double det = 0;
  bool flag = false;
  triangularize(L, n, MAX_ORDER, EPS, det, flag, E);
  Bound b{-1, -1, -1};
  firstPassError(L, E, n, EPS, A, S, b.kappa, b.error, b.condition);
  return b;
}

// A matrix and the bound its first pass must give, to the bit.
struct Case {
  const char* name;
  Rows rows;
  Bound bound;
};

void expectBounds(const Case* first, const Case* last) {
  for (const Case* c = first; c != last; ++c) {
    SCOPED_TRACE(c->name);
    const Bound b = firstPassBound(c->rows);
    EXPECT_EQ(b.kappa, c->bound.kappa);
    EXPECT_EQ(b.error, c->bound.error);
    EXPECT_EQ(b.condition, c->bound.condition);
  }
}

TEST(FirstPassError, ExactCases) {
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
  expectBounds(std::begin(cases), std::end(cases));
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

// A seeded matrix of order n, elements uniform in [-0.25, 0.25) as the
// benchmark's input has them (splitmix64), by columns.
Rows uniform(int n, std::uint64_t state) {
  Rows rows(n, std::vector<double>(n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
      rows[i][j] = (static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53 - 0.5) * 0.5;
    }
  return rows;
}

Rows hilbertRows(int n) {
  Rows rows(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) rows[i][j] = 1.0 / (i + j + 1);
  return rows;
}

// The bound to the last bit where every path of its solutions and weights is
// taken: dense reductions of order 99 and 40, the second with elements at or
// below the tolerance dropped from its last column and columns graded by 2^990
// and 2^-40; Hilbert's matrices on each side of the limit, the second with the
// sum element by element and the 1-norm condition. The order of every
// operation shows in the last bits, so a rearranged solution that rounds
// anything differently fails here.
TEST(FirstPassError, PinnedToTheBit) {
  Rows dropped = uniform(40, 7);
  for (int i = 0; i < 39; i += 3) dropped[i][39] = i % 2 == 0 ? 1e-21 : -1e-21;
  for (int i = 0; i < 40; ++i) {
    dropped[i][5] = std::ldexp(dropped[i][5], 990);
    dropped[i][9] = std::ldexp(dropped[i][9], -40);
  }
  const Case cases[] = {
      {"uniform, order 99", uniform(99, 1), {0x1.10e3f58b55f43p+16, 0x1.1146f58b55f43p-37, 0}},
      {"dropped elements, graded columns, order 40", dropped, {0x1.23ebd28b7ceb2p+12, 0x1.266bd28b7ceb2p-41, 0}},
      {"Hilbert, order 10", hilbertRows(10), {0x1.e6561e9c6f74p+41, 0x1.e6561e9c7474p-12, 0}},
      {"Hilbert, order 12", hilbertRows(12), {0x1.bc2159ce5b26ep+51, 0x1.bc2159ce5b286p-2, 0x1.eec770cebfe9p+53}},
  };
  expectBounds(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace korap
