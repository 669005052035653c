// SPDX-License-Identifier: MIT
// The extended arithmetic: each routine rounds its exact result once to a
// 64-bit significand, ties to even, and storeDouble rounds once more to a double,
// failing on overflow and NaN only.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "fp_parts.h"

namespace korap {
namespace {

using test::extendedFromParts;
using test::fromParts;
using test::sameExtended;

// With exponent 0 this bit is worth 1 and bit k is worth 2^(k - 63). Bit 11 is then 2^-52, the
// last place of a normal double, and bits 0 to 10 are what a store rounds away.
constexpr std::uint64_t TOP = 1ull << 63;  // the leading significand bit

struct RoundCase {
  const char* edge;
  Extended result;
  Extended expected;
};

// The operations run while the table is built. For the halfway product, exponent 64 makes bit 0
// worth 2, so the odd 8386559 lies between 8386558 and 8386560; halved, these are 4193279 and
// 4193280, and the even one wins. The last row passes through 2^2000, which no double holds, so
// the intermediate product must stay extended.
TEST(Extended, EachOperationRoundsToSixtyFourBitsTiesToEven) {
  const Extended onePlusUlp = extendedFromParts(0, 0, TOP | 1);  // 1 + 2^-63
  const RoundCase cases[] = {
      {"1 + 2^-63 is kept", add(fromDouble(1.0), 0x1p-63), onePlusUlp},
      {"1 + 2^-64 ties down to even", add(fromDouble(1.0), 0x1p-64), fromDouble(1.0)},
      {"(1 + 2^-63) + 2^-64 ties up to even", add(onePlusUlp, 0x1p-64), extendedFromParts(0, 0, TOP | 2)},
      {"1 - 2^-64 is kept", subtract(1.0, fromDouble(0x1p-64)), extendedFromParts(0, -1, ~0ull)},
      {"1 - 2^-65 ties up to 1", subtract(1.0, fromDouble(0x1p-65)), fromDouble(1.0)},
      {"double product keeps 64 of its 106 bits",
       multiply(0x1.0000000000001p0, 0x1.0000000000001p0),  // 1 + 2^-51 + 2^-104
       extendedFromParts(0, 0, TOP | (1ull << 12))},
      {"product halfway between two extended values",  // 2^64 + 2^52 + 8386559, odd
       multiply(4097.0, fromParts(0, 52, TOP | (2047ull << 11))),
       extendedFromParts(0, 64, TOP | (1ull << 51) | (4193280ull))},
      {"(1 + 2^-63) x 3 ties to 3 + 2^-61", multiply(onePlusUlp, 3.0), extendedFromParts(0, 1, (3ull << 62) | 2)},
      {"1 / 3 rounds up in the last bit", divide(fromDouble(1.0), 3.0),
       extendedFromParts(0, -2, 0xaaaaaaaaaaaaaaabull)},
      {"no overflow in the extended range", divide(multiply(0x1p1000, 0x1p1000), 0x1p1000), fromDouble(0x1p1000)},
  };
  // The match is by order, not by bits, so it cannot tell the two zeros apart; no expected value
  // here is zero.
  for (const RoundCase& c : cases) EXPECT_TRUE(sameExtended(c.result, c.expected)) << c.edge;
}

// Both values would be 1.0 once stored as doubles, so a comparison that narrowed its operands
// first would fail here. sameExtended relies on these two functions.
TEST(Extended, ComparisonsSeeTheLastExtendedBit) {
  const Extended one = fromDouble(1.0);
  const Extended onePlusUlp = add(one, 0x1p-63);
  EXPECT_TRUE(isGreater(onePlusUlp, one));
  EXPECT_TRUE(isLess(one, onePlusUlp));
  EXPECT_FALSE(isGreater(one, one));
  EXPECT_FALSE(isLess(one, one));
  EXPECT_FALSE(isLess(fromDouble(-0.0), fromDouble(0.0)));  // zeros are equal
}

struct StoreCase {
  const char* edge;
  Extended value;
  double expected;
};

// Near the overflow midpoint, the low eleven bits 0x3ff are 1023 of 2048, just under half, so the
// value drops to the largest double.
TEST(StoreDouble, RoundsOnceToNearestEven) {
  const double dblMax = std::numeric_limits<double>::max();
  const StoreCase cases[] = {
      {"exact double", fromDouble(0.1), 0.1},
      {"negative zero keeps its sign", fromDouble(-0.0), -0.0},
      {"1 + 2^-53 ties down", extendedFromParts(0, 0, TOP | (1ull << 10)), 1.0},
      {"1 + 2^-53 + 2^-63 rounds up", extendedFromParts(0, 0, TOP | (1ull << 10) | 1), 0x1.0000000000001p0},
      {"1 + 3 x 2^-53 ties up", extendedFromParts(0, 0, TOP | (3ull << 10)), 0x1.0000000000002p0},
      {"product rounded twice", multiply(4097.0, fromParts(0, 52, TOP | (2047ull << 11))),
       fromParts(0, 64, TOP | (1ull << 51) | (1ull << 22))},
      {"largest double", fromDouble(dblMax), dblMax},
      {"just below the overflow midpoint", extendedFromParts(0, 1023, 0xfffffffffffffbffull), dblMax},
      {"negative, just below the midpoint", extendedFromParts(1, 1023, 0xfffffffffffffbffull), -dblMax},
      {"subnormal, halfway: ties to even", multiply(0x1p-1074, 1.5), 0x1p-1073},
      {"below half the smallest subnormal: silent zero", multiply(0x1p-1074, 0.25), 0.0},
      {"underflow keeps the sign", multiply(-0x1p-1074, 0x1p-10), -0.0},
  };
  for (const StoreCase& c : cases) {
    // A failing store ends the process, so values that overflow belong in the death tests below,
    // not in this table.
    const double stored = storeDouble(c.value);
    EXPECT_EQ(stored, c.expected) << c.edge;
    // -0.0 == 0.0 holds, so only the sign bit shows a lost sign.
    EXPECT_EQ(std::signbit(stored), std::signbit(c.expected)) << c.edge;
  }
}

// 4097 x (2^52 + 2047) is 2^64 + 2^52 + 8386559 exactly: rounded to a double at
// once it loses 2047 (below half of 4096); through 64 bits it first becomes
// the tie ...8386560 and then rounds up to even.
TEST(StoreDouble, ProductThroughExtendedDiffersFromDoubleProduct) {
  const double a = 4097.0;
  // Bit 11 is worth 1 at exponent 52, which makes this 2^52 + 2047, exactly 53 significant bits.
  const double b = fromParts(0, 52, TOP | (2047ull << 11));
  // Doubles at 2^64 are 4096 apart: 2047 x 4096 = 8384512 is the nearest below 8386559.
  const double plain = fromParts(0, 64, TOP | (1ull << 51) | (2047ull << 11));
  // Bit 22 is worth 2^23 = 8388608 here, one double place above plain.
  const double extended = fromParts(0, 64, TOP | (1ull << 51) | (1ull << 22));
  // This needs the compiler to evaluate the product in double precision, without wider
  // intermediates.
  EXPECT_EQ(a * b, plain);
  EXPECT_EQ(storeDouble(multiply(a, b)), extended);
  EXPECT_NE(plain, extended);
}

// storeWithin stores what lies within the bound as storeDouble does, and for
// anything beyond it, by even the last extended bit, stores 0 and says so; it
// never clears what an earlier store said.
TEST(StoreWithin, StoresWithinTheBoundAndZeroBeyondIt) {
  constexpr double BOUND = 0x1p1000;
  struct Case {
    const char* edge;
    Extended a;
    double stored;
    bool beyond;
  };
  const Case cases[] = {
      {"at the bound", fromDouble(BOUND), BOUND, false},
      {"at the bound, negative", fromDouble(-BOUND), -BOUND, false},
      {"one extended bit above", add(fromDouble(BOUND), 0x1p937), 0.0, true},
      {"one extended bit above, negative", subtract(-BOUND, fromDouble(0x1p937)), 0.0, true},
      {"beyond the largest double", multiply(0x1p600, 0x1p600), 0.0, true},
      // Within the bound, the store rounds as storeDouble does.
      {"rounded to nearest even", add(fromDouble(1.0), 0x1p-53), 1.0, false},
      {"a subnormal", multiply(0x1p-1000, 0x1p-70), 0x1p-1070, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    double to = -1.0;
    bool beyond = false;
    storeWithin(c.a, BOUND, to, beyond);
    EXPECT_EQ(to, c.stored);
    EXPECT_EQ(beyond, c.beyond);
    if (!c.beyond) {
      EXPECT_EQ(to, storeDouble(c.a));
    }
    bool already = true;
    storeWithin(c.a, BOUND, to, already);
    EXPECT_TRUE(already);
  }
}

TEST(StoreWithinDeath, NanEndsWithStatus129) {
  const double inf = std::numeric_limits<double>::infinity();
  double to = 0.0;
  bool beyond = false;
  EXPECT_EXIT(storeWithin(subtract(inf, fromDouble(inf)), 0x1p1000, to, beyond), ::testing::ExitedWithCode(129),
              ::testing::Eq(test::INVALID_REPORT));
}

// The magnitude clears the sign and rounds nothing: of a product it is the
// product of the magnitudes, to the last extended bit.
TEST(Extended, MagnitudeOfAProductIsTheProductOfMagnitudes) {
  const double a = -0x1.123456789abcdp-3, b = 0x1.fedcba9876543p+7;
  EXPECT_TRUE(sameExtended(magnitude(multiply(a, b)), multiply(-a, b)));
  EXPECT_TRUE(sameExtended(magnitude(multiply(a, -b)), multiply(-a, b)));
  EXPECT_FALSE(std::signbit(storeDouble(magnitude(fromDouble(-0.0)))));
}

// The low eleven bits are 0x400, exactly half, and the largest double is odd in its last place, so
// the tie goes up to 2^1024.
TEST(StoreDoubleDeath, OverflowMidpointEndsWithStatus132) {
  // The statement runs in a child process, and Eq compares its whole standard error, so extra
  // output fails too.
  EXPECT_EXIT(storeDouble(extendedFromParts(0, 1023, 0xfffffffffffffc00ull)),
              ::testing::ExitedWithCode(132), ::testing::Eq(test::OVERFLOW_REPORT));
}

TEST(StoreDoubleDeath, NegativeOverflowEndsWithStatus132) {
  // The product 2^1200 fits the extended range; the store is what fails, and the report shows no
  // sign.
  EXPECT_EXIT(storeDouble(multiply(-0x1p600, 0x1p600)), ::testing::ExitedWithCode(132),
              ::testing::Eq(test::OVERFLOW_REPORT));
}

TEST(StoreDoubleDeath, InfinityIsAnOverflow) {
  EXPECT_EXIT(storeDouble(fromDouble(std::numeric_limits<double>::infinity())), ::testing::ExitedWithCode(132),
              ::testing::Eq(test::OVERFLOW_REPORT));
}

TEST(StoreDoubleDeath, NanEndsWithStatus129) {
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity minus infinity is a NaN under IEEE 754, which must be told apart from overflow by
  // both status and text.
  EXPECT_EXIT(storeDouble(subtract(inf, fromDouble(inf))), ::testing::ExitedWithCode(129),
              ::testing::Eq(test::INVALID_REPORT));
}

}  // namespace
}  // namespace korap
