// SPDX-License-Identifier: MIT
// The digit generator: 16 significant digits correctly rounded from the stored
// double, trailing zeros dropped, and the second rounding of a digit string for
// narrower fields.
#include "textio/digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "digit_values.h"
#include "textio_test_support.h"

namespace korap {
namespace {

double fromBits(bool negative, int biasedExponent, std::uint64_t fraction) {
  return std::bit_cast<double>((std::uint64_t{negative} << 63) |
                               (static_cast<std::uint64_t>(biasedExponent) << 52) | fraction);
}

std::string digitsOf(const DigitString& s) { return std::string(s.digit, static_cast<size_t>(s.count)); }

struct Case {
  double value;
  const char* digits;
  int exponent;
  bool negative;
};

TEST(ToDigitString, WorkedValues) {
  const Case cases[] = {
      {1.0, "1", 1, false},
      {-0.5, "5", 0, true},
      {12345.678, "12345678", 5, false},
      {0.0, "0", 0, false},
      {-0.0, "0", 0, false},  // negative zero carries no sign
      {1.0 / 3.0, "3333333333333333", 0, false},
      {12345678.0, "12345678", 8, false},
      {0.96, "96", 0, false},
      {1.0E100, "1", 101, false},
      {1.0E-101, "1", -100, false},
      {9.96, "9960000000000001", 1, false},  // the stored value shows in the 16th digit
      {0.15, "15", 0, false},                // 0.1499999999999999944... rounds to 15
      {0.25, "25", 0, false},
      {-2.5, "25", 1, true},
      {10000000.0, "1", 8, false},
      {9999999.0, "9999999", 7, false},
  };
  for (const Case& c : cases) {
    DigitString s;
    toDigitString(c.value, s);
    EXPECT_EQ(digitsOf(s), c.digits) << c.value;
    EXPECT_EQ(s.exponent, c.exponent) << c.value;
    EXPECT_EQ(s.negative, c.negative) << c.value;
  }
}

TEST(ToDigitString, CarryRaisesExponent) {
  // The double nearest 1e-299 is 9.99999999999999992e-300: its 17th digit
  // rounds all sixteen nines up into a new leading digit.
  DigitString s;
  toDigitString(1e-299, s);
  EXPECT_EQ(digitsOf(s), "1");
  EXPECT_EQ(s.exponent, -298);
}

TEST(ToDigitString, RangeEnds) {
  const Case cases[] = {
      {fromBits(false, 0, 1), "4940656458412465", -323, false},                 // smallest subnormal
      {fromBits(false, 1, 0), "2225073858507201", -307, false},                 // smallest normal
      {fromBits(false, 2046, 0xFFFFFFFFFFFFFull), "1797693134862316", 309, false},  // largest finite
      {fromBits(true, 1023, 1), "1000000000000000", 1, true},                   // 1 + 2^-52: 17th digit cut
      {fromBits(false, 1023 + 52, 1), "4503599627370497", 16, false},           // 2^52 + 1: all 16 digits
  };
  for (const Case& c : cases) {
    DigitString s;
    toDigitString(c.value, s);
    std::string expected = c.digits;
    while (expected.size() > 1 && expected.back() == '0') expected.pop_back();
    EXPECT_EQ(digitsOf(s), expected) << c.value;
    EXPECT_EQ(s.exponent, c.exponent) << c.value;
    EXPECT_EQ(s.negative, c.negative) << c.value;
  }
}

// Checked against the C library's own correctly rounded %.15e over random bit
// patterns of every binade.
TEST(ToDigitString, AgreesWithPrintfOnRandomBits) {
  std::mt19937_64 random(20240611);
  for (int k = 0; k < 200000; ++k) {
    double v = std::bit_cast<double>((random() & ~(std::uint64_t{0x7FF} << 52)) |
                                     (static_cast<std::uint64_t>(random() % 2047) << 52));
    char text[40];
    std::snprintf(text, sizeof text, "%.15e", v < 0 ? -v : v);
    std::string expected = std::string(1, text[0]) + std::string(text + 2, 15);
    while (expected.size() > 1 && expected.back() == '0') expected.pop_back();
    int exponent = std::atoi(text + 18) + 1;
    if (v == 0) exponent = 0;
    DigitString s;
    toDigitString(v, s);
    ASSERT_EQ(digitsOf(s), expected) << text;
    ASSERT_EQ(s.exponent, exponent) << text;
    ASSERT_EQ(s.negative, v < 0) << text;
  }
}

// The 16 digits of v as the C library's correctly rounded %.15e gives them.
void expectPrintfDigits(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15e", v < 0 ? -v : v);
  std::string expected = std::string(1, text[0]) + std::string(text + 2, 15);
  while (expected.size() > 1 && expected.back() == '0') expected.pop_back();
  DigitString s;
  toDigitString(v, s);
  ASSERT_EQ(digitsOf(s), expected) << text;
  ASSERT_EQ(s.exponent, std::atoi(text + 18) + 1) << text;
  ASSERT_EQ(s.negative, v < 0) << text;
}

// From about 3.6e-12 to 2^52 the digits are worked out in integer arithmetic:
// the values where that could go wrong are exact ties at the 17th digit, the
// two sides of every power of ten (where the exponent estimate is one off), the
// ends of the range, and sixteen nines that round into a new leading digit.
TEST(ToDigitString, ExactRangeAgreesWithPrintf) {
  // o / 2^(k+1) times 10^k is o × 5^k / 2: with o odd, a tie at the 16th digit.
  for (int k = 1; k <= 22; ++k) {
    std::uint64_t five = 1;
    for (int j = 0; j < k; ++j) five *= 5;
    std::uint64_t first = (2000000000000000u + five - 1) / five | 1;  // o × 5^k of 16 digits and more
    for (std::uint64_t o = first; o < first + 64 && o * five < 20000000000000000u; o += 2)
      expectPrintfDigits(std::ldexp(static_cast<double>(o), -(k + 1)));
  }
  for (int p = -9; p <= 17; ++p) {
    double ten = std::pow(10.0, p);
    double v = ten;
    for (int step = 0; step < 4; ++step) v = std::nextafter(v, 0.0);
    for (int step = 0; step < 8; ++step, v = std::nextafter(v, 1e300)) expectPrintfDigits(v);
  }
  for (double v : {0x1p53, std::nextafter(0x1p53, 0.0), 9999999999999999.0, 0.99999999999999995,
                   0.999999999999999944, 9.9999999999999995e-8, 1e-7, 9.96, 0.15, 1.0 / 3.0})
    expectPrintfDigits(v);
  std::mt19937_64 random(16);
  for (int k = 0; k < 200000; ++k) {  // every binade from 2^-42 to 2^55
    double v = std::bit_cast<double>((random() & 0x800FFFFFFFFFFFFFu) |
                                     (static_cast<std::uint64_t>(1023 - 42 + random() % 98) << 52));
    expectPrintfDigits(v);
  }
}

void expectGeneralRoad(double v) {
  DigitString fast, general;
  toDigitString(v, fast);
  toDigitStringGeneral(v, general);
  ASSERT_EQ(std::string(fast.digit, DIGIT_LIMIT), std::string(general.digit, DIGIT_LIMIT)) << v;
  ASSERT_EQ(fast.count, general.count) << v;
  ASSERT_EQ(fast.exponent, general.exponent) << v;
  ASSERT_EQ(fast.negative, general.negative) << v;
}

// The short road against the library's digits, binade by binade from two
// beyond its lower end to two beyond its upper one: the first and last
// significands of each, and its ties. A tie is o / 2^j with o odd and o × 5^j
// of 17 digits, a 5 in the 17th place and nothing after it; in the binades
// that hold a power of ten it falls where the estimate of the exponent is one
// low, so the digit dropped decides the tie there.
TEST(ToDigitString, ShortRoadAgreesWithTheGeneralRoad) {
  for (int E = -40; E <= 53; ++E) {
    for (std::uint64_t fraction : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2}, 0xFFFFFFFFFFFFEu,
                                   0xFFFFFFFFFFFFFu, 0x8000000000000u}) {
      double v = fromBits(false, 1023 + E, fraction);
      expectGeneralRoad(v);
      expectGeneralRoad(-v);
    }
  }
  for (int j = 1; j <= 22; ++j) {
    std::uint64_t five = 1;
    for (int n = 0; n < j; ++n) five *= 5;
    std::uint64_t low = (10000000000000000u + five - 1) / five | 1, high = 100000000000000000u / five;
    for (std::uint64_t o = low; o < low + 200 && o < high; o += 2) expectGeneralRoad(std::ldexp(double(o), -j));
    for (std::uint64_t o = (high - 1) | 1; o > high - 200 && o >= low; o -= 2)
      expectGeneralRoad(std::ldexp(double(o), -j));
  }
  for (double v : test::digitValues(20000)) expectGeneralRoad(v);
  std::mt19937_64 random(27);
  for (int k = 0; k < 200000; ++k)
    expectGeneralRoad(fromBits(random() & 1, 1023 - 40 + static_cast<int>(random() % 94), random() & 0xFFFFFFFFFFFFFu));
}

TEST(ToDigitString, NotFiniteStopsAsAnInvalidOperation) {
  test::TrapFailures trap;
  for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    DigitString s;
    try {
      toDigitString(v, s);
      ADD_FAILURE() << v << " gave digits";
    } catch (const test::Failure& f) {
      EXPECT_EQ(f.letter, 'M');
      EXPECT_EQ(f.number, MATH_INVALID);
    }
  }
}

struct RoundCase {
  const char* digits;
  int exponent;
  int n;
  const char* rounded;
  int roundedExponent;
  bool carried;
};

TEST(RoundDigits, Cases) {
  const RoundCase cases[] = {
      {"15", 0, 1, "2", 0, false},                 // 0.15 in E8.1: rounded on the string
      {"25", 0, 1, "3", 0, false},                 // a 5 rounds up
      {"24999", 0, 1, "2", 0, false},
      {"96", 1, 1, "1", 2, true},                  // 9.96: the carry adds a digit
      {"9999999999999999", 0, 15, "1", 1, true},
      {"1999", 3, 3, "2", 3, false},               // carry through nines, zeros dropped
      {"12355", 0, 3, "124", 0, false},
      {"12345", 0, 3, "123", 0, false},
      {"12345", 0, 5, "12345", 0, false},          // short enough already
      {"3333333333333333", 0, 18, "3333333333333333", 0, false},
      {"0", 0, 1, "0", 0, false},                  // zero stays zero
      {"5", 0, 0, "1", 1, true},                   // no digit kept: 0.5 -> 0.1E+01
      {"4", 0, 0, "", 0, false},
  };
  for (const RoundCase& c : cases) {
    DigitString s;
    s.count = static_cast<int>(std::string(c.digits).size());
    for (int k = 0; k < s.count; ++k) s.digit[k] = c.digits[k];
    s.exponent = static_cast<std::int16_t>(c.exponent);
    bool carried = !c.carried;
    roundDigits(s, c.n, carried);
    EXPECT_EQ(digitsOf(s), c.rounded) << c.digits << " to " << c.n;
    EXPECT_EQ(s.exponent, c.roundedExponent) << c.digits << " to " << c.n;
    EXPECT_EQ(carried, c.carried) << c.digits << " to " << c.n;
  }
}

}  // namespace
}  // namespace korap
