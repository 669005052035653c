// SPDX-License-Identifier: MIT
// The product of the pivots: determinants that are doubles although a partial
// product leaves the double range on the way (above it or below it), the ones
// that are not (overflow, underflow to 0), the tolerance ending the product;
// and, on seeded diagonals and seeded reductions whose partial products stay
// normal doubles, every bit of the product formed one double store at a time.
#include "numeric/pivot_product.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "fp_parts.h"
#include "numeric/extended.h"
#include "numeric/triangularize.h"

namespace korap {
namespace {

constexpr double EPS = 0x1p-64;

double productOf(const std::vector<double>& diagonal, double tol = EPS) {
  static SquareMatrix M;
  M = SquareMatrix{};
  const int n = static_cast<int>(diagonal.size());
  for (int j = 0; j < n; ++j) at(M, j + 1, j + 1) = diagonal[j];
  double DET = -7;
  pivotProduct(M, n, MAX_ORDER, tol, DET);
  return DET;
}

// The product one double store at a time; false when a partial product is not
// a normal double.
bool storedProduct(const double* d, int n, double& DET) {
  DET = 1.0;
  for (int j = 0; j < n; ++j) {
    const Extended x = multiply(d[j], DET);
    if (!isLess(x, fromDouble(0x1p1023 * 1.5)) && !isLess(x, fromDouble(-0x1p1023 * 1.5))) return false;
    if (isGreater(x, fromDouble(0x1.fffffffffffffp1023)) || isLess(x, fromDouble(-0x1.fffffffffffffp1023)))
      return false;
    DET = storeDouble(x);
    if (std::fabs(DET) < 0x1p-1022) return false;
  }
  return true;
}

TEST(PivotProduct, OutOfRangeOnTheWay) {
  struct Case {
    const char* name;
    std::vector<double> diagonal;
    double det;
    double tol = 0;  // the elements below 2^-64 would be ended by the first pass's tolerance
  };
  const Case cases[] = {
      {"the worked example", {-0.5, 4}, -2, EPS},
      {"a partial product above the range", {0x1p600, 0x1p600, 0x1p-700}, 0x1p500},
      {"a partial product below the range", {0x1p-600, 0x1p-600, 0x1p700}, 0x1p-500},
      {"far beyond, then back", {0x1p1000, 0x1p1000, 0x1p1000, 0x1p-1000, 0x1p-1000, 0x1p-999}, 2},
      // 1e300 x 1e300 x 1e-300 x 1e-300, each step rounded to 53 bits.
      {"diag(1e300, 1e300, 1e-300, 1e-300)", {1e300, 1e300, 1e-300, 1e-300}, 1.0000000000000002},
      {"the determinant subnormal", {0x1p-600, 0x1p-470}, 0x1p-1070},
      {"the determinant below every double", {0x1p-600, 0x1p-600}, 0},
      {"the sign kept below every double", {-0x1p-600, 0x1p-600}, -0.0},
      {"a zero ends it before the overflow", {1e300, 1e300, 0}, 0},
      {"an element at the tolerance ends it", {0x1p1000, 0x1p1000, EPS}, 0, EPS},
      {"1e-300 ends it at the first pass's tolerance", {1e300, 1e300, 1e-300, 1e-300}, 0, EPS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double DET = productOf(c.diagonal, c.tol);
    EXPECT_EQ(test::bitsOf(DET), test::bitsOf(c.det)) << DET;
  }
}

TEST(PivotProduct, LastStepRoundsOnceAmongTheSubnormals) {
  // (1 + 2^-52) x 2^-1073 is stored once, from the extended product, among
  // the subnormals: the store of one double at a time gives the same.
  const double a = 1 + 0x1p-52, b = 0x1p-1073;
  EXPECT_EQ(test::bitsOf(productOf({a, b}, 0)), test::bitsOf(storeDouble(multiply(b, storeDouble(multiply(a, 1.0))))));
}

TEST(PivotProductDeath, DeterminantBeyondTheRange) {
  EXPECT_EXIT(productOf({0x1p600, 0x1p600}), ::testing::ExitedWithCode(132), ::testing::Eq(test::OVERFLOW_REPORT));
  EXPECT_EXIT(productOf({1e300, 1e300, 1e300, 1e-300}, 0), ::testing::ExitedWithCode(132),
              ::testing::Eq(test::OVERFLOW_REPORT));
  // Rounded up to 2^1024 by the last store.
  EXPECT_EXIT(productOf({0x1.fffffffffffffp1023, 1 + 0x1p-52}), ::testing::ExitedWithCode(132),
              ::testing::Eq(test::OVERFLOW_REPORT));
}

// Seeded diagonals of random doubles whose partial products stay normal:
// every bit of the product formed one double store at a time.
TEST(PivotProduct, InRangeProductsKeepEveryBit) {
  std::mt19937_64 random(25);
  std::uniform_int_distribution<int> order(1, MAX_ORDER), exponent(-60, 60);
  std::uniform_real_distribution<double> significand(1.0, 2.0);
  int compared = 0;
  for (int run = 0; run < 20000; ++run) {
    const int n = order(random);
    std::vector<double> d(n);
    for (double& x : d) x = std::ldexp(significand(random), exponent(random)) * (random() % 2 ? -1 : 1);
    double expected = 0;
    if (!storedProduct(d.data(), n, expected)) continue;
    ++compared;
    ASSERT_EQ(test::bitsOf(productOf(d)), test::bitsOf(expected)) << "run " << run;
  }
  EXPECT_GT(compared, 10000);
}

// Seeded reductions of random matrices, their columns scaled by powers of two
// that keep the partial products normal: the determinant of triangularize is
// the product of its diagonal one double store at a time.
TEST(PivotProduct, InRangeReductionsKeepEveryBit) {
  std::mt19937_64 random(32);
  std::uniform_int_distribution<int> order(1, 30), exponent(-20, 20);
  std::uniform_real_distribution<double> element(-1.0, 1.0);
  static SquareMatrix M;
  for (int run = 0; run < 2000; ++run) {
    const int n = order(random);
    M = SquareMatrix{};
    for (int j = 1; j <= n; ++j) {
      const int e = exponent(random);
      for (int i = 1; i <= n; ++i) at(M, i, j) = std::ldexp(element(random), e);
    }
    double DET = 0;
    bool flag = false;
    triangularize(M, n, MAX_ORDER, EPS, DET, flag);
    double d[MAX_ORDER], expected = 0;
    for (int j = 1; j <= n; ++j) d[j - 1] = at(M, j, j);
    if (!storedProduct(d, n, expected)) continue;
    ASSERT_EQ(test::bitsOf(DET), test::bitsOf(expected)) << "run " << run;
  }
}

}  // namespace
}  // namespace korap
