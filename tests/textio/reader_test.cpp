// SPDX-License-Identifier: MIT
// List-directed reads: a table of typed input, item kind and the value or the
// failure number it gives; then reads of several items (nulls, slash, repeat
// counts), successive reads over one input, and what a read does to the screen.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "console_fixture.h"
#include "textio/reader.h"
#include "textio/reader_number.h"

namespace korap::test {
namespace {

constexpr std::int32_t START_INTEGER = 77;  // what a null value leaves in place
constexpr double START_REAL = 0.125;

double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

struct RealCase {
  const char* input;
  double value;  // when failure is 0; compared bit for bit
  int failure;
};

class Reader : public PipeConsole {
 protected:
  // Each input alone on a fresh console, read into one real item: its failure,
  // or its value bit for bit.
  void expectRealCases(std::span<const RealCase> cases) {
    for (const RealCase& c : cases) {
      reopen();
      feed(c.input);
      endInput();
      double x = START_REAL;
      int failure = failureOf([&] { listDirectedRead({realTarget(x)}); });
      EXPECT_EQ(failure, c.failure) << '"' << c.input << '"';
      if (c.failure == 0) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(c.value))
            << '"' << c.input << "\" gave " << x;
      }
    }
  }
};

// ---- one integer item -----------------------------------------------------

struct IntegerCase {
  const char* input;
  std::int32_t value;  // when failure is 0
  int failure;
};

const IntegerCase INTEGER_CASES[] = {
    {"3\n", 3, 0},
    {"   3   \n", 3, 0},
    {"\t3\n", 3, 0},
    {"3 4\n", 3, 0},                 // the rest of the line is dropped
    {"3,4\n", 0, IO_INTEGER_SYNTAX},   // a decimal comma: refused like "3.4"
    {"3, 4\n", 3, 0},
    {"3,\n", 3, 0},
    {"+3\n", 3, 0},
    {"-3\n", -3, 0},
    {"\n\n  \n3\n", 3, 0},           // empty lines and blank lines are no answer
    {"3\r\n", 3, 0},
    {"3", 3, 0},                     // a last line without its line end
    {"5/\n", 5, 0},
    {"+\n", 0, 0},                   // a sign alone
    {"-\n", 0, 0},
    {"007\n", 7, 0},
    {",\n", START_INTEGER, 0},       // null values
    {"/\n", START_INTEGER, 0},
    {"  ,5\n", START_INTEGER, 0},
    {"2*7\n", 7, 0},
    {"-1*7\n", 7, 0},                // any count but 0 reads the value once
    {"2*\n", START_INTEGER, 0},      // r* then a separator: nulls
    {"2*,5\n", START_INTEGER, 0},
    {"2* 5\n", START_INTEGER, 0},
    {"2147483647\n", 2147483647, 0},
    {"-2147483647\n", -2147483647, 0},
    {"000000000002147483647\n", 2147483647, 0},
    {"16#1F\n", 31, 0},
    {"16#1f\n", 31, 0},
    {"#ff\n", 255, 0},               // an empty base is 16
    {"0#10\n", 16, 0},               // and so is 0
    {"2#101\n", 5, 0},
    {"36#Zz\n", 35 * 36 + 35, 0},
    {"-16#1F\n", -31, 0},
    {"16#7FFFFFFF\n", 2147483647, 0},
    {"2147483648\n", 0, IO_INTEGER_OVERFLOW},
    {"-2147483648\n", 0, IO_INTEGER_OVERFLOW},
    {"99999999999999999999\n", 0, IO_INTEGER_OVERFLOW},
    {"16#80000000\n", 0, IO_INTEGER_OVERFLOW},
    {"3.5\n", 0, IO_INTEGER_SYNTAX},
    {"1e3\n", 0, IO_INTEGER_SYNTAX},
    {"abc\n", 0, IO_INTEGER_SYNTAX},
    {"+-3\n", 0, IO_INTEGER_SYNTAX},
    {"3-\n", 0, IO_INTEGER_SYNTAX},
    {"99999999999x\n", 0, IO_INTEGER_SYNTAX},  // a bad character before a magnitude too large
    {"2#2\n", 0, IO_INTEGER_SYNTAX},           // not a digit of base 2
    {"16#G\n", 0, IO_INTEGER_SYNTAX},
    {"1x#1\n", 0, IO_INTEGER_SYNTAX},
    {"a*7\n", 0, IO_INTEGER_SYNTAX},           // a repeat count is read as an integer
    {"16#1F#2\n", 0, IO_BASE_SECOND_HASH},
    {"##\n", 0, IO_BASE_SECOND_HASH},
    {"1#1\n", 0, IO_BASE_RANGE},
    {"37#1\n", 0, IO_BASE_RANGE},
    {"99999999999#1\n", 0, IO_BASE_RANGE},
    {"0*7\n", 0, IO_REPEAT_ZERO},
    {"*7\n", 0, IO_REPEAT_ZERO},
    {"2*3*4\n", 0, IO_REPEAT_TWICE},
    {"2**\n", 0, IO_REPEAT_TWICE},
    {"'abc'\n", 0, IO_QUOTED_FOR_NUMBER},
    {"(1,2)\n", 0, IO_QUOTED_FOR_NUMBER},
    {"2*'x'\n", 0, IO_QUOTED_FOR_NUMBER},
    {"", 0, IO_END_OF_INPUT},
    {"\n\n", 0, IO_END_OF_INPUT},              // only empty lines, then the end
    {"\x1a\r\n", 0, IO_END_OF_INPUT},
    {"\x1a\n", 0, IO_END_OF_INPUT},
};

TEST_F(Reader, IntegerTokens) {
  for (const IntegerCase& c : INTEGER_CASES) {
    reopen();
    feed(c.input);
    endInput();
    std::int32_t n = START_INTEGER;
    int failure = failureOf([&] { listDirectedRead({integerTarget(n)}); });
    EXPECT_EQ(failure, c.failure) << '"' << c.input << '"';
    if (c.failure == 0) {
      EXPECT_EQ(n, c.value) << '"' << c.input << '"';
    }
  }
}

// ---- one real item --------------------------------------------------------

const RealCase REAL_CASES[] = {
    {"1, 5\n", 1.0, 0},  // a comma not between two digits parts values
    {"2.5E-3\n", 0.0025, 0},
    {"2.5e-3\n", 0.0025, 0},
    {"2.5d-3\n", 0.0025, 0},
    {"2.5D-3\n", 0.0025, 0},
    {"2.5-3\n", 0.0025, 0},  // a sign alone starts the exponent
    {"1.5+3\n", 1500.0, 0},
    {"1d3\n", 1000.0, 0},
    {"1e+03\n", 1000.0, 0},
    {"3\n", 3.0, 0},
    {"-3.\n", -3.0, 0},
    {".5\n", 0.5, 0},
    {"0.1\n", 0.1, 0},
    {"-17.25e0\n", -17.25, 0},
    {"00000000000000000000001.5\n", 1.5, 0},      // leading zeros are not significant
    {"0.000000000000000000000000123\n", 1.23e-25, 0},
    {"2*7\n", 7.0, 0},
    {"1.5/\n", 1.5, 0},
    // A plain decimal ends at a separator; anything else after it is the
    // token's, and the token takes the longer road with it.
    {"1.5 abc\n", 1.5, 0},
    {"\t-2.5\t,7\n", -2.5, 0},
    {"+1.5\r\n", 1.5, 0},
    {"\n  \n0.25\n", 0.25, 0},
    {"1.5*2\n", 0, IO_INTEGER_SYNTAX},  // a repeat count must be an integer
    {"1.5(\n", 0, IO_REAL_SYNTAX},
    {"1.5'\n", 0, IO_REAL_SYNTAX},
    {"--1.5\n", 0, IO_REAL_SYNTAX},
    // Only 0 in the mantissa, or nothing: +0.0, never -0.0, whatever the exponent.
    {".\n", 0.0, 0},
    {"+\n", 0.0, 0},
    {"-\n", 0.0, 0},
    {"-0.0\n", 0.0, 0},
    {"e5\n", 0.0, 0},
    {"-.0e-5\n", 0.0, 0},
    {"0e99999\n", 0.0, 0},
    {",\n", START_REAL, 0},
    {"/\n", START_REAL, 0},
    // Digits after the 18th are ignored before the one rounding: 2^53 + 1 with
    // a tail, cut to 18 digits, is a tie and goes to even, though the full
    // text lies above it.
    {"9007199254740993.00000001\n", 9007199254740992.0, 0},
    {"9007199254740993.001\n", 9007199254740992.0, 0},
    {"9007199254740993.01\n", 9007199254740994.0, 0},  // the 18th digit still counts
    // The top of the range: the 19th digit cannot push the value over.
    {"1.7976931348623157e308\n", DBL_MAX, 0},
    {"1.79769313486231580e308\n", DBL_MAX, 0},
    {"1.797693134862315809e308\n", DBL_MAX, 0},
    {"1.79769313486231581e308\n", 0, IO_REAL_OVERFLOW},
    {"1.8e308\n", 0, IO_REAL_OVERFLOW},
    {"1e999\n", 0, IO_REAL_OVERFLOW},
    {"-1e999\n", 0, IO_REAL_OVERFLOW},
    {"1e99999999999999\n", 0, IO_REAL_OVERFLOW},
    // The bottom: denormals, then zero, without failure.
    {"2.2250738585072014e-308\n", DBL_MIN, 0},
    {"4.9406564584124654e-324\n", fromBits(1), 0},
    {"2.48e-324\n", fromBits(1), 0},   // above half the smallest denormal
    {"2.47e-324\n", 0.0, 0},           // below it
    {"-2.47e-324\n", 0.0, 0},          // zero without a sign
    {"-4.9406564584124654e-324\n", -fromBits(1), 0},
    {"1e-400\n", 0.0, 0},
    {"1e-99999999999999\n", 0.0, 0},
    {"1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000\n",
     1e99, 0},  // 100 characters
    {"10000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000\n",
     0, IO_REAL_SYNTAX},  // 101
    {"abc\n", 0, IO_REAL_SYNTAX},
    {"1.5x\n", 0, IO_REAL_SYNTAX},
    {"1.5.3\n", 0, IO_REAL_SYNTAX},
    {"5..\n", 0, IO_REAL_SYNTAX},
    {"1e\n", 0, IO_REAL_SYNTAX},
    {"1e+\n", 0, IO_REAL_SYNTAX},
    {"1+\n", 0, IO_REAL_SYNTAX},
    {"1e5x\n", 0, IO_REAL_SYNTAX},
    {"1e5.0\n", 0, IO_REAL_SYNTAX},
    {"e\n", 0, IO_REAL_SYNTAX},
    {"16#1F\n", 0, IO_REAL_SYNTAX},
    {"inf\n", 0, IO_REAL_SYNTAX},
    {"nan\n", 0, IO_REAL_SYNTAX},
    {"..\n", 0, IO_REAL_SECOND_POINT},
    {"-..5\n", 0, IO_REAL_SECOND_POINT},
    {"0*1.5\n", 0, IO_REPEAT_ZERO},
    {"'1.5'\n", 0, IO_QUOTED_FOR_NUMBER},
    {"(1.5,2)\n", 0, IO_QUOTED_FOR_NUMBER},
    {"", 0, IO_END_OF_INPUT},
    {"\x1a\r\n", 0, IO_END_OF_INPUT},
};

TEST_F(Reader, RealTokens) {
  expectRealCases(REAL_CASES);
}

// ---- the value as typed, beside the double --------------------------------

struct TypedCase {
  const char* input;
  double value;  // compared bit for bit
  TypedValue typed;
};

// A typed value written out, so that two compare whole and show what differs.
std::string shown(const TypedValue& t) {
  return (t.negative ? "-" : "+") + std::to_string(t.P) + "e" + std::to_string(t.PEXP) + "/" + std::to_string(t.Q) +
         "e" + std::to_string(t.QEXP);
}

constexpr TypedValue typedAs(std::uint64_t p, std::int32_t pexp, bool negative = false) {
  return {p, pexp, 1, 0, negative};
}

const TypedValue UNTOUCHED = {42, 7, 3, -2, true};  // what a null value must leave in place

const TypedCase TYPED_CASES[] = {
    {"2.5\n", 2.5, typedAs(25, -1)},                 // the plain road
    {"  -17.25e0 8\n", -17.25, typedAs(1725, -2, true)},
    {"1.5e3\n", 1500.0, typedAs(15, 2)},
    {"0.000120\n", 0.00012, typedAs(120, -6)},       // trailing zeros are digits like others
    {"100\n", 100.0, typedAs(100, 0)},
    {"2.5d-3\n", 0.0025, typedAs(25, -4)},           // the longer road
    {"2.5-3\n", 0.0025, typedAs(25, -4)},
    {"-3.\n", -3.0, typedAs(3, 0, true)},
    {"+.5\n", 0.5, typedAs(5, -1)},
    {"1e-400\n", 0.0, typedAs(1, -400)},             // underflows: the digits stay
    {"-1e-400\n", 0.0, typedAs(1, -400, true)},
    {"2.47e-324\n", 0.0, typedAs(247, -326)},
    {"0\n", 0.0, TypedValue{}},
    {"-0\n", 0.0, TypedValue{}},
    {"-0.0e5\n", 0.0, TypedValue{}},
    {".\n", 0.0, TypedValue{}},
    // Beyond 18 significant digits the rest is ignored, as for the double;
    // ignored digits before the point still count for the magnitude.
    {"9007199254740993.00000001\n", 9007199254740992.0, typedAs(900719925474099300, -2)},
    {"1234567890123456789012\n", 1234567890123456789012.0, typedAs(123456789012345678, 4)},
    {"1234567890123456789012e-4\n", 123456789012345678.9012, typedAs(123456789012345678, 0)},
    {"0.00000000000000000000012345678901234567890\n", 1.2345678901234567e-22,
     typedAs(123456789012345678, -39)},
    // Digits read eight at a time: a leading zero, 18 significant, either
    // side of the point, then one more significant digit than is kept.
    {"0.123456789012345678\n", 0.123456789012345678, typedAs(123456789012345678, -18)},
    {"-12345678.87654321e-3\n", -12345.67887654321, typedAs(1234567887654321, -11, true)},
    {"12345678901234567.8\n", 12345678901234567.8, typedAs(123456789012345678, -1)},
    {"1234567890123456789\n", 1234567890123456789.0, typedAs(123456789012345678, 1)},
    {"3*1.5\n", 1.5, typedAs(15, -1)},               // a repeated value
    {"2*-4e2\n", -400.0, typedAs(4, 2, true)},
    {",\n", START_REAL, UNTOUCHED},                   // null values leave both
    {"/\n", START_REAL, UNTOUCHED},
    {"2*\n", START_REAL, UNTOUCHED},
};

TEST_F(Reader, TypedValueBesideTheDouble) {
  for (const TypedCase& c : TYPED_CASES) {
    reopen();
    feed(c.input);
    endInput();
    double x = START_REAL;
    TypedValue t = UNTOUCHED;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(x, t)}); }), 0) << '"' << c.input << '"';
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(c.value))
        << '"' << c.input << "\" gave " << x;
    EXPECT_EQ(shown(t), shown(c.typed)) << '"' << c.input << '"';
  }
}

TEST_F(Reader, TypedValuesOfSeveralItemsAndOfALineHeldAhead) {
  // The held line below a first read is read in place; of several items, a
  // plain decimal is converted as it is scanned and a repeat fills two items
  // with its value.
  feed("0\n7.25\n-1.5 2*1e-2\n");
  endInput();
  double x = START_REAL, y = START_REAL, z = START_REAL;
  TypedValue tx = UNTOUCHED, ty = UNTOUCHED, tz = UNTOUCHED;
  listDirectedRead({realTarget(x)});
  listDirectedRead({realTarget(x, tx)});
  EXPECT_EQ(x, 7.25);
  EXPECT_EQ(shown(tx), shown(typedAs(725, -2)));
  listDirectedRead({realTarget(x, tx), realTarget(y, ty), realTarget(z, tz)});
  EXPECT_EQ(x, -1.5);
  EXPECT_EQ(y, 0.01);
  EXPECT_EQ(z, 0.01);
  EXPECT_EQ(shown(tx), shown(typedAs(15, -1, true)));
  EXPECT_EQ(shown(ty), shown(typedAs(1, -2)));
  EXPECT_EQ(shown(tz), shown(typedAs(1, -2)));
}

// ---- numbers as users write them: decimal comma, fractions ----------------

const RealCase USER_FORM_CASES[] = {
    {"0,5\n", 0.5, 0},
    {"1,5\n", 1.5, 0},
    {"-1,25E3\n", -1250.0, 0},
    {"1,5d-3\n", 0.0015, 0},
    {"1,5e3\n", 1500.0, 0},
    {"+0,125\n", 0.125, 0},
    {"2*1,5\n", 1.5, 0},             // after a repeat count
    {"1, 5\n", 1.0, 0},              // every other comma parts values as it did
    {"1 ,5\n", 1.0, 0},
    {"1,\n", 1.0, 0},
    {"1,,5\n", 1.0, 0},
    {",5\n", START_REAL, 0},         // a leading comma: a null value
    {"1.5,3\n", 1.5, 0},             // the number has its point already
    {"1e3,5\n", 1000.0, 0},          // an exponent is no place for a point
    {"1,5,3\n", 0, IO_REAL_SYNTAX},  // a list without blanks, or thousands? Refused
    {"1,5,3,4\n", 0, IO_REAL_SYNTAX},
    {"1,5.2\n", 0, IO_REAL_SYNTAX},  // a point after a decimal comma, like "1.5.2"
    {"1,5x\n", 0, IO_REAL_SYNTAX},
    {"1/3\n", 1.0 / 3.0, 0},
    {"-2/7\n", -2.0 / 7.0, 0},
    {"2/-7\n", -2.0 / 7.0, 0},
    {"-2/-7\n", 2.0 / 7.0, 0},
    {"1.5/2\n", 0.75, 0},
    {"1e3/7\n", 1000.0 / 7.0, 0},
    {"0,5/3\n", 0.5 / 3.0, 0},       // 0.5/3 is exact in doubles, so one rounding as well
    {"1/0,5\n", 2.0, 0},
    {"3/.5\n", 6.0, 0},
    {"1/+.5e1\n", 0.2, 0},
    {"2*1/4\n", 0.25, 0},
    {"0/5\n", 0.0, 0},
    {"-0/5\n", 0.0, 0},              // never a negative zero
    {"1e400/1e399\n", 10.0, 0},      // from the exact decimals: neither part is a double
    {"1e-400/1e-401\n", 10.0, 0},
    {"1/3e320\n", fromBits(675), 0},  // a denormal, rounded once at its fixed exponent
    {"1e-300/1e300\n", 0.0, 0},      // below the smallest denormal: 0, as an underflow
    {"-1e-300/1e300\n", 0.0, 0},
    {"1/3e-320\n", 0, IO_REAL_OVERFLOW},
    {"1e308/0,1\n", 0, IO_REAL_OVERFLOW},
    {"17976931348623157/1e-292\n", DBL_MAX, 0},
    // 2^53 + 1 over 1 is a tie between two doubles and goes to the even one;
    // just above it, with the tail in the denominator, it goes up.
    {"9007199254740993/1\n", 9007199254740992.0, 0},
    {"9007199254740993/0,99999999999999999\n", 9007199254740994.0, 0},
    {"1/0\n", 0, IO_FRACTION_ZERO_DENOMINATOR},
    {"1/0,0\n", 0, IO_FRACTION_ZERO_DENOMINATOR},
    {"-5/0e7\n", 0, IO_FRACTION_ZERO_DENOMINATOR},
    {"0/0\n", 0, IO_FRACTION_ZERO_DENOMINATOR},
    {"1/3/4\n", 0, IO_REAL_SYNTAX},  // two bars: 1/12 or 4/3? Refused
    {"1/3x\n", 0, IO_REAL_SYNTAX},
    {"x/3\n", 0, IO_REAL_SYNTAX},
    {"1/4*2\n", 0, IO_INTEGER_SYNTAX},  // a repeat count is an integer
    {"1/..5\n", 1.0, 0},               // a point, then no digit: no number follows
    // A slash not followed by a number ends the read, as it did.
    {"1/\n", 1.0, 0},
    {"/3\n", START_REAL, 0},
    {"1 /3\n", 1.0, 0},
    {"1/ 3\n", 1.0, 0},
    {"1/x\n", 1.0, 0},
    {"1/-\n", 1.0, 0},
    {"1/e5\n", 1.0, 0},
    {"1/3 /\n", 1.0 / 3.0, 0},
};

TEST_F(Reader, DecimalCommaAndFractions) {
  expectRealCases(USER_FORM_CASES);
}

TEST_F(Reader, FractionsKeepBothDecimalsAsTyped) {
  const TypedCase cases[] = {
      {"1/3\n", 1.0 / 3.0, {1, 0, 3, 0, false}},
      {"-1,5/2e3\n", -0.00075, {15, -1, 2, 3, true}},
      {"1e400/1e399\n", 10.0, {1, 400, 1, 399, false}},
      {"2/-0,50\n", -4.0, {2, 0, 50, -2, true}},
      {"0/7\n", 0.0, TypedValue{}},
      {"0,5\n", 0.5, typedAs(5, -1)},
  };
  for (const TypedCase& c : cases) {
    reopen();
    feed(c.input);
    endInput();
    double x = START_REAL;
    TypedValue t = UNTOUCHED;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(x, t)}); }), 0) << c.input;
    EXPECT_EQ(x, c.value) << c.input;
    EXPECT_EQ(shown(t), shown(c.typed)) << c.input;
  }
}

TEST_F(Reader, CommaAndSlashOnlyInAReadOfOneValue) {
  // Where a read takes several values, a comma and a slash part them as ever.
  feed("1,5 2/3\n");
  endInput();
  double v[4] = {9, 9, 9, 9};
  listDirectedRead({realTarget(v[0]), realTarget(v[1]), realTarget(v[2]), realTarget(v[3])});
  EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{1, 5, 2, 9}));
}

TEST_F(Reader, CommaOrSlashAtTheEndOfAPieceOfALongLine) {
  // A line of a file longer than 132 bytes comes in pieces; what follows the
  // comma or the slash may be in the next one. '1' is byte 131, the mark 132.
  const std::string pad(130, ' ');
  const struct {
    std::string input;
    double value;
  } cases[] = {
      {pad + "1,5\n", 1.5},
      {pad + "1/4\n", 0.25},
      {pad + "1/-4\n", -0.25},
      {pad + "1/-.5\n", -2.0},
      {pad + "1, 5\n", 1.0},
      {pad + "1/ 4\n", 1.0},
      {pad + "1,", 1.0},  // the mark is the last byte of the input
      {pad + "1/", 1.0},
  };
  for (const auto& c : cases) {
    bool lineEnded = c.input.back() == '\n';
    reopen();
    feed(lineEnded ? c.input + "8\n" : c.input);
    endInput();
    double x = START_REAL;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(x)}); }), 0) << c.input;
    EXPECT_EQ(x, c.value) << c.input;
    if (lineEnded) {  // the rest of the long line went with the read
      listDirectedRead({realTarget(x)});
      EXPECT_EQ(x, 8.0) << c.input;
    }
  }
}

TEST_F(Reader, EighteenDigitsRoundedOnceAgreeWithTheLibrary) {
  // Random 30-digit mantissas: the value must be strtod's rounding of their
  // first 18 digits, whatever the other 12 are.
  std::srand(7);
  for (int k = 0; k < 300; ++k) {
    std::string digits;
    for (int d = 0; d < 30; ++d) digits += static_cast<char>('0' + (d == 0 ? 1 + std::rand() % 9 : std::rand() % 10));
    int exponent = std::rand() % 600 - 300;
    std::string typed = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
    std::string cut = digits.substr(0, 1) + "." + digits.substr(1, 17) + "e" + std::to_string(exponent);
    reopen();
    feed(typed + "\n");
    double x = START_REAL;
    TypedValue t;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(x, t)}); }), 0) << typed;
    EXPECT_EQ(x, std::strtod(cut.c_str(), nullptr)) << typed;
    EXPECT_EQ(shown(t), shown(typedAs(std::stoull(digits.substr(0, 18)), exponent - 17))) << typed;
  }
}

TEST_F(Reader, PlainDecimalsAndLetterDSpellingsAgree) {
  // A plain decimal of 17 digits goes straight to the conversion; the same
  // digits with the exponent letter D take the longer road through the kept
  // digits. Both must give the double the digits were printed from, and the
  // same typed value.
  std::srand(11);
  for (int k = 0; k < 300; ++k) {
    std::uint64_t bits = (static_cast<std::uint64_t>(std::rand()) << 40) ^
                         (static_cast<std::uint64_t>(std::rand()) << 20) ^ static_cast<std::uint64_t>(std::rand());
    bits = (bits & 0x800FFFFFFFFFFFFFu) | (static_cast<std::uint64_t>(1 + std::rand() % 2046) << 52);
    double v = fromBits(bits);
    char plain[40];
    std::snprintf(plain, sizeof plain, k % 2 ? "%.17g" : "%.16e", v);
    std::string letterD = plain;
    size_t e = letterD.find('e');
    if (e == std::string::npos) letterD += "d0";
    else letterD[e] = 'D';
    reopen();
    feed(std::string(plain) + "\n" + letterD + "\n");
    double x = START_REAL, y = START_REAL;
    TypedValue tx, ty;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(x, tx)}); }), 0) << plain;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(y, ty)}); }), 0) << letterD;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), bits) << plain;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(y), bits) << letterD;
    // The typed digits read eight at a time on the plain road and one at a
    // time on the other must be the same.
    EXPECT_EQ(shown(tx), shown(ty)) << plain;
  }
}

// Plain decimals of every shape the reader converts itself, from one scan of
// their digits: 1 to 18 significant digits behind leading zeros, the point
// anywhere or nowhere, an exponent with e or E or none, powers of ten from
// 10^-70 to 10^70 (beyond the reader's own table at either end, where the
// library converts). Each must give strtod's double and the same typed value
// as its spelling with the letter D, which takes the longer road.
TEST_F(Reader, PlainDecimalsOfEveryShapeAgreeWithTheLongerRoad) {
  std::srand(23);
  auto digitsOf = [](int n) {
    std::string d;
    for (int k = 0; k < n; ++k) d += static_cast<char>('0' + (k == 0 ? 1 + std::rand() % 9 : std::rand() % 10));
    return d;
  };
  std::vector<std::string> plains;
  for (int k = 0; k < 2000; ++k) {
    std::string mantissa = std::string(static_cast<size_t>(std::rand() % 3), '0') + digitsOf(1 + std::rand() % 18);
    int point = std::rand() % (static_cast<int>(mantissa.size()) + 2) - 1;  // -1: no point
    if (point >= 0) mantissa.insert(static_cast<size_t>(point), ".");
    int q = std::rand() % 141 - 70;
    std::string exponent = std::rand() % 4 == 0 ? "" : (std::rand() % 2 ? "e" : "E") + std::to_string(q);
    plains.push_back((std::rand() % 3 == 0 ? "-" : std::rand() % 5 == 0 ? "+" : "") + mantissa + exponent);
  }
  // Exactly halfway between two doubles, which goes to the even one: (2m + 1)
  // x 2^(e - 1) for a 53-bit m, written out whole, and 2^52 + 1/2 and + 3/2.
  for (int e = 1; e <= 5; ++e)
    for (std::uint64_t m : {std::uint64_t{1} << 52, (std::uint64_t{1} << 52) + 1, (std::uint64_t{1} << 53) - 1,
                            std::uint64_t{6755399441055745}})
      plains.push_back(std::to_string((2 * m + 1) << (e - 1)));
  for (const char* tie : {"4503599627370496.5", "4503599627370497.5", "2251799813685248.25", "2251799813685248.75",
                          "9007199254740993", "9007199254740995", "9007199254740993e0", "900719925474099.3e1"})
    plains.push_back(tie);
  for (const std::string& plain : plains) {
    std::string letterD = plain;
    size_t e = letterD.find_first_of("eE");
    if (e == std::string::npos) letterD += "d0";
    else letterD[e] = 'D';
    reopen();
    feed(plain + "\n" + letterD + "\n");
    double x = START_REAL, y = START_REAL;
    TypedValue tx, ty;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(x, tx)}); }), 0) << plain;
    ASSERT_EQ(failureOf([&] { listDirectedRead({realTarget(y, ty)}); }), 0) << letterD;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(std::strtod(plain.c_str(), nullptr)))
        << plain;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(y)) << plain;
    EXPECT_EQ(shown(tx), shown(ty)) << plain;
  }
}

// The digits of a plain decimal are taken eight bytes at a time, a word's
// digits told from its other bytes by arithmetic on the whole word: every byte
// that can follow a run of 1 to 18 digits, at every place in a word, must end
// the run there, and the digits before it must be the value.
TEST(PlainScan, EveryByteAfterEveryRunOfDigitsEndsIt) {
  const std::string DIGITS = "987654321098765432";
  for (int n = 1; n <= 18; ++n) {
    const std::string run = DIGITS.substr(0, static_cast<size_t>(n));
    const double expected = std::strtod(run.c_str(), nullptr);
    for (int b = 0; b < 256; ++b) {
      const char c = static_cast<char>(b);
      if ((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E') continue;  // these go on with the number
      const std::string text = run + c + "12345678";  // digits after the byte, in the same word
      double value = START_REAL;
      TypedValue typed;
      const char* end = nullptr;
      ASSERT_TRUE(readPlainReal(text.data(), text.data() + text.size(), value, typed, end)) << run << " + " << b;
      EXPECT_EQ(end - text.data(), n) << run << " + " << b;
      EXPECT_EQ(value, expected) << run << " + " << b;
      EXPECT_EQ(typed.P, std::stoull(run)) << run << " + " << b;
    }
  }
}

TEST_F(Reader, TokensLongerThanAnyLineOfATerminal) {
  reopen();
  feed(std::string(300, '1') + "\n");
  std::int32_t n = START_INTEGER;
  EXPECT_EQ(failureOf([&] { listDirectedRead({integerTarget(n)}); }), IO_INTEGER_OVERFLOW);
  reopen();
  feed(std::string(300, '1') + "\n");
  double x = START_REAL;
  EXPECT_EQ(failureOf([&] { listDirectedRead({realTarget(x)}); }), IO_REAL_SYNTAX);
}

TEST_F(Reader, TokenAcrossTwoPiecesOfALongFileLine) {
  feed(std::string(130, ' ') + "12345 6\n7\n");
  std::int32_t n = 0;
  listDirectedRead({integerTarget(n)});
  EXPECT_EQ(n, 12345);
  listDirectedRead({integerTarget(n)});
  EXPECT_EQ(n, 7);  // the rest of the long line went with the first read
}

// ---- several items in one read --------------------------------------------

TEST_F(Reader, SeveralItems) {
  constexpr std::int32_t K = START_INTEGER;
  struct Case {
    const char* input;
    std::vector<std::int32_t> values;
  };
  const Case cases[] = {
      {"1 2 3\n", {1, 2, 3}},
      {"1,2,3\n", {1, 2, 3}},
      {"1 ,2 , 3\n", {1, 2, 3}},      // blanks and one comma are one separator
      {"1,,3\n", {1, K, 3}},           // a comma after a comma: a null
      {"1, ,3\n", {1, K, 3}},
      {",2,\n4\n", {K, 2, 4}},         // a line end after a comma is no null
      {"1\n2\n\n3\n", {1, 2, 3}},      // the values on several lines
      {"1\n,2\n3\n", {1, 2, 3}},       // the line end separated 1 already
      {"1/\n", {1, K, K}},             // the slash ends the read
      {"1 /2\n", {1, K, K}},
      {"2*5 6\n", {5, 5, 6}},
      {"2*5/\n", {5, 5, K}},          // the slash waits for the repeats
      {"3*\n", {K, K, K}},
      {"2*,9\n", {K, K, 9}},
      {"1 2 3 4 5\n", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    reopen();
    feed(c.input);
    endInput();
    std::int32_t v[3] = {K, K, K};
    ASSERT_EQ(failureOf([&] { listDirectedRead({integerTarget(v[0]), integerTarget(v[1]), integerTarget(v[2])}); }), 0)
        << c.input;
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 3), c.values) << c.input;
  }
}

TEST_F(Reader, MixedItemsTakeTheRepeatedTokenEachInItsKind) {
  feed("2*16\n");
  std::int32_t n = 0;
  double x = 0;
  listDirectedRead({integerTarget(n), realTarget(x)});
  EXPECT_EQ(n, 16);
  EXPECT_EQ(x, 16.0);
}

// ---- successive reads -----------------------------------------------------

TEST_F(Reader, WholeRunOfLinesInOneChunk) {
  feed("2\n1\n3 99\n\n2\r\n4\n");  // more than one read takes, all in one write
  endInput();
  std::int32_t n = 0;
  listDirectedRead({integerTarget(n)});
  EXPECT_EQ(n, 2);
  double a[4] = {};
  for (double& x : a) listDirectedRead({realTarget(x)});
  EXPECT_EQ(std::vector<double>(a, a + 4), (std::vector<double>{1, 3, 2, 4}));
  EXPECT_EQ(failureOf([&] { listDirectedRead({integerTarget(n)}); }), IO_END_OF_INPUT);
}

// What one read gave: its failure number (0 for none) and its target's bits.
struct Outcome {
  int failure;
  std::uint64_t bits;
  bool operator==(const Outcome&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (o.failure != 0) return out << 'F' << o.failure;
    return out << std::bit_cast<double>(o.bits);
  }
};

// A line that the read-ahead already holds is read where it stands, a line
// the reader has to wait for from a copy: both must give the same values and
// failures, and leave the same rest of the input to the next read. Each input
// is read once as the first line of a run and once behind a first line fed
// with it in the same write, three reads each or up to a failure.
TEST_F(Reader, LinesHeldAheadReadLikeLinesWaitedFor) {
  std::vector<std::string> inputs;
  for (const RealCase& c : REAL_CASES) inputs.push_back(std::string(c.input) + "8\n");
  for (const RealCase& c : USER_FORM_CASES) inputs.push_back(std::string(c.input) + "8\n");
  for (std::string extra : {
           "-1.5\r\n8\n", "  7\t\n8\n", "5 ,6\n8\n", "5,6\n8\n", "5/\n8\n", "2*7\n8\n", "5*\n8\n",
           "3\r\r\n8\n",                // a CR that is no part of the line end
           "5 \x1a\r\n8\n",             // a value on a line that ends the input
           "5\x1a\n8\n", "5\x1a",       // Ctrl-Z straight after the digits
           "0.1e5x\n8\n", "1e999\n8\n", "1e-400\n8\n",
           "5",                         // the last line, without its line end
           "5\n8",
       }) {
    inputs.push_back(extra);
  }
  inputs.push_back(std::string("1.5\0\n8\n", 7));  // a NUL inside the line
  inputs.push_back(std::string(130, ' ').append("5\n8\n"));  // 132 bytes with the LF: one line
  inputs.push_back(std::string(131, ' ').append("5\n8\n"));  // 133: two pieces
  inputs.push_back("5" + std::string(200, ' ').append("\n8\n"));  // the value whole, its line in pieces
  inputs.push_back("5" + std::string(130, ' ').append("\x1a\n8\n"));  // Ctrl-Z as the 132nd byte
  inputs.push_back(std::string(129, ' ').append("5 \n8\n"));  // a blank after the value, the LF the 132nd byte
  inputs.push_back(std::string(130, ' ').append("5 \n8\n"));  // the same line end as the 133rd
  inputs.push_back(std::string(125, ' ').append("1.2345e1\n8\n"));  // the value across the 132nd byte
  inputs.push_back(std::string(120, ' ').append("0.000\n8\n"));  // a zero, which the library reads
  inputs.push_back(std::string(96, ' ').append("1.25\n8\n"));  // a value ending at the line's 100th byte
  inputs.push_back(std::string(97, ' ').append("1.25\n8\n"));  // and at its 101st, beyond a real token's length
  inputs.push_back(std::string(60, ' ').append("1234567890.123456789\n8\n"));  // 19 digits, the same
  auto readAll = [&](const std::string& input, bool behindAFirstLine) {
    reopen();
    std::string fed = behindAFirstLine ? "0\n" : "";
    fed += input;
    feed(fed);
    endInput();
    double x = START_REAL;
    if (behindAFirstLine) listDirectedRead({realTarget(x)});
    std::vector<Outcome> got;
    for (int k = 0; k < 3; ++k) {
      x = START_REAL;
      int failure = failureOf([&] { listDirectedRead({realTarget(x)}); });
      got.push_back({failure, std::bit_cast<std::uint64_t>(x)});
      if (failure != 0) break;
    }
    return got;
  };
  for (const std::string& input : inputs) {
    std::vector<Outcome> waited = readAll(input, false);
    std::vector<Outcome> held = readAll(input, true);
    EXPECT_EQ(held, waited) << '"' << input << '"';
  }
  // And the values themselves, for the cases the table above does not pin.
  const std::uint64_t kept = std::bit_cast<std::uint64_t>(START_REAL);
  EXPECT_EQ(readAll("5 \x1a\r\n8\n", true), (std::vector<Outcome>{{IO_END_OF_INPUT, kept}}));
  EXPECT_EQ(readAll(std::string(130, ' ').append("5\n8\n"), true),
            (std::vector<Outcome>{{0, std::bit_cast<std::uint64_t>(5.0)},
                                  {0, std::bit_cast<std::uint64_t>(8.0)},
                                  {IO_END_OF_INPUT, kept}}));
  EXPECT_EQ(readAll("5" + std::string(200, ' ').append("\n8\n"), true),
            (std::vector<Outcome>{{0, std::bit_cast<std::uint64_t>(5.0)},
                                  {0, std::bit_cast<std::uint64_t>(8.0)},
                                  {IO_END_OF_INPUT, kept}}));
}

TEST_F(Reader, CrLfLineEnds) {
  feed("3\r\n,\r\n\r\n-1.5\r\n");
  endInput();
  std::int32_t n = 0;
  double x = 9, y = 9;
  listDirectedRead({integerTarget(n)});
  listDirectedRead({realTarget(x)});
  listDirectedRead({realTarget(y)});
  EXPECT_EQ(n, 3);
  EXPECT_EQ(x, 9);  // the lone comma
  EXPECT_EQ(y, -1.5);
}

TEST_F(Reader, PipeFedSlowlyInPieces) {
  std::thread writer([this] {
    for (std::string_view piece : {"1", "2", " 9\n", "\n", "-", "4.", "5", "\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      feed(piece);
    }
    endInput();
  });
  std::int32_t n = 0;
  double x = 0;
  listDirectedRead({integerTarget(n)});
  listDirectedRead({realTarget(x)});
  writer.join();
  EXPECT_EQ(n, 12);
  EXPECT_EQ(x, -4.5);
}

// One read takes the first line and the start of the second, cut anywhere in
// its value: the value read where it is held would end at the cut, so the
// rest of its line must be waited for. An earlier input left bytes in the
// read-ahead beyond the cut that would make another value of it, which a scan
// running past what was read would take.
TEST_F(Reader, ValueCutByTheEndOfWhatWasReadWaitsForTheRestOfItsLine) {
  struct Cut {
    const char* before;
    const char* after;
    double value;
    const char* stale;  // what lies beyond the cut from the earlier input
  };
  for (const Cut& c : std::initializer_list<Cut>{
           {"1.5", "e3 7\n", 1500.0, "e1\n"},
           {"1.5e", "-3\n", 1.5e-3, "1\n"},
           {"1.5e-", "3\n", 1.5e-3, "1\n"},
           {"-", "2.5\n", -2.5, "1\n"},
           {"0.0", "0125\n", 0.00125, "1\n"},
           {"  ", "2.5\n", 2.5, "1\n"},
           {"12345678", "9\n", 123456789.0, "e1\n"},  // a whole word of digits up to the cut
           {"1234567890123456", "7\n", 12345678901234567.0, "e1\n"},
           {"2.5", "\n", 2.5, "e1\n"},  // cut before the line end
       }) {
    reopen();
    feed(std::string("0\n") + c.before + c.stale);
    double earlier = START_REAL;
    listDirectedRead({realTarget(earlier)});  // reads all that was fed
    reopen();
    feed(std::string("0\n") + c.before);
    std::thread writer([this, &c] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      feed(c.after);
      endInput();
    });
    double x = START_REAL, y = START_REAL;
    listDirectedRead({realTarget(x)});
    int failure = failureOf([&] { listDirectedRead({realTarget(y)}); });
    writer.join();
    EXPECT_EQ(x, 0.0) << c.before << '|' << c.after;
    EXPECT_EQ(failure, 0) << c.before << '|' << c.after;
    EXPECT_EQ(y, c.value) << c.before << '|' << c.after;
  }
}

TEST_F(Reader, ValueAfterCtrlZLineIsNeverReached) {
  feed("1\n\x1a\n2\n");
  std::int32_t n = 0;
  listDirectedRead({integerTarget(n)});
  EXPECT_EQ(failureOf([&] { listDirectedRead({integerTarget(n)}); }), IO_END_OF_INPUT);
  EXPECT_EQ(n, 1);
}

// ---- the screen around a read ---------------------------------------------

TEST_F(Reader, RedirectedInputSendsNothingBeforeTheReadAndKeepsTheLineOpen) {
  feed("3\n4\n");
  std::int32_t n = 0;
  showRecord(" ----->");
  listDirectedRead({integerTarget(n)});
  EXPECT_TRUE(lineOpen());
  showRecord(" ---->");
  listDirectedRead({integerTarget(n)});
  closeConsole();
  EXPECT_EQ(screen(), "----->\r\n---->\r\n");  // the prompts stand one per line
}

TEST_F(Reader, FailureNamesTheReadOnTheConsole) {
  noteIoStatement(IoStatement::WRITE, "matrice.dae");
  feed("abc\n");
  std::int32_t n = 0;
  EXPECT_EQ(failureOf([&] { listDirectedRead({integerTarget(n)}); }), IO_INTEGER_SYNTAX);
  // The report's first line is checked byte for byte in failure_test; here
  // only that the read named its statement before it failed.
  setFailureTrap(nullptr);
  EXPECT_EXIT(failIo(IO_INTEGER_SYNTAX), ::testing::ExitedWithCode(1), "READ\\(CON\\)");
}

using ReaderOnTerminal = TerminalConsole;

TEST_F(ReaderOnTerminal, ReadStartsBelowThePromptAndTheTypedEnterEndsTheLine) {
  std::thread typist = typeAfter("----->\r\n", "\r3\r");  // an empty line first
  std::int32_t n = 0;
  showRecord(" ----->");
  listDirectedRead({integerTarget(n)});
  typist.join();
  EXPECT_EQ(n, 3);
  EXPECT_FALSE(lineOpen());
  showRecord(" ---->");
  closeConsole();
  // The prompt, the read's line end, the echo of the two typed lines, then the
  // next prompt straight on the line the echo of Enter reached.
  EXPECT_EQ(screen(), "----->\r\n\n3\n---->\r\n");
}

TEST_F(ReaderOnTerminal, CtrlZLineLeavesTheLineEndToCloseConsole) {
  std::thread typist = typeAfter("----->\r\n", "\x16\x1a\r");
  std::int32_t n = 0;
  showRecord(" ----->");
  EXPECT_EQ(failureOf([&] { listDirectedRead({integerTarget(n)}); }), IO_END_OF_INPUT);
  typist.join();
  EXPECT_TRUE(lineOpen());
}

}  // namespace
}  // namespace korap::test
