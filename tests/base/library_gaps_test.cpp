// SPDX-License-Identifier: MIT
// The stand-ins of library_gaps.h. Decimal text to the nearest double, the
// conversion the keyboard reader ends in, on whichever implementation the
// build took (the C++ library's or fast_float's): the expected bits come from
// an independent correctly rounded conversion; the cases are the ones an
// approximate conversion gets wrong: exact and near ties, 18 significant
// digits, the subnormal range and its lower edge, the largest finite double and
// the first text beyond it. The C library's digits, which stand in for
// std::to_chars where a library lacks it, held against std::to_chars wherever
// the library has it (the web row, which has not, compares its digits with the
// native row's through the digits probe instead).
#include "base/library_gaps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#include "../textio/digit_values.h"

namespace korap {
namespace {

constexpr std::uint64_t LEFT_ALONE = 0x7ff4000000000123;  // a signalling NaN nobody produces

struct ConversionCase {
  const char* text;
  std::uint64_t bits;  // LEFT_ALONE where the value is out of range
};

const ConversionCase CASES[] = {
    // Halfway between two doubles: ties to even, either way.
    {"9007199254740993", 0x4340000000000000},
    {"9007199254740995", 0x4340000000000002},
    {"9007199254740993.00000000000000001", 0x4340000000000001},  // just above the tie
    // 18 significant digits either side of a halfway point.
    {"2.00000000000000022", 0x4000000000000000},
    {"2.00000000000000023", 0x4000000000000001},
    {"123456789012345678", 0x437b69b4ba630f35},
    {"1.23456789012345678e-300", 0x01aa74fe1c1e8908},
    {"999999999999999999e290", 0x7fe1ccf385ebc8a0},
    {"8.98846567431157854e307", 0x7fdfffffffffffff},
    {"0.1", 0x3fb999999999999a},
    {"1e23", 0x44b52d02c7e14af6},
    {"-1.5", 0xbff8000000000000},
    // The subnormal range and the edge of the normal one.
    {"8.533e-310", 0x00009d1424d37ef8},
    {"2.2250738585072009e-308", 0x000fffffffffffff},
    {"2.2250738585072011e-308", 0x000fffffffffffff},
    {"2.2250738585072012e-308", 0x0010000000000000},
    {"4.9406564584124654e-324", 0x0000000000000001},
    {"7.4109846876186982e-324", 0x0000000000000002},  // above 1.5 of the smallest
    {"2.4703282292062328e-324", 0x0000000000000001},  // above half the smallest subnormal
    {"2.4703282292062327e-324", LEFT_ALONE},          // below it: out of range
    {"1e-400", LEFT_ALONE},
    // The top of the range.
    {"1.7976931348623157e308", 0x7fefffffffffffff},
    {"1.7976931348623158e308", 0x7fefffffffffffff},
    {"1.7976931348623159e308", LEFT_ALONE},
    {"1e309", LEFT_ALONE},
    // Zeros are no underflow.
    {"0e-999", 0x0000000000000000},
    {"-0", 0x8000000000000000},
};

TEST(FromCharsDouble, CorrectlyRoundedOrOutOfRange) {
  for (const ConversionCase& c : CASES) {
    const char* end = c.text + std::strlen(c.text);
    double value = std::bit_cast<double>(LEFT_ALONE);
    const std::from_chars_result r = fromCharsDouble(c.text, end, value);
    EXPECT_EQ(r.ptr, end) << c.text << ": not read to its end";
    EXPECT_EQ(r.ec, c.bits == LEFT_ALONE ? std::errc::result_out_of_range : std::errc()) << c.text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), c.bits) << c.text << " gave " << value;
  }
}

TEST(FromCharsDouble, StopsAtTheFirstCharacterThatDoesNotBelong) {
  const char text[] = "1.5e3x";
  double value = 0;
  const std::from_chars_result r = fromCharsDouble(text, text + 6, value);
  EXPECT_EQ(r.ec, std::errc());
  EXPECT_EQ(r.ptr, text + 5);
  EXPECT_EQ(value, 1500.0);
  const char bad[] = "x1";
  EXPECT_EQ(fromCharsDouble(bad, bad + 2, value).ec, std::errc::invalid_argument);
}

#if !KORAP_PRINTF_TO_CHARS
TEST(ToCharsScientific, ThePrintfDigitsAreStdToCharsDigits) {
  const std::vector<double> values = test::digitValues(100000);
  ASSERT_GT(values.size(), 100000u);
  for (size_t k = 0; k < values.size(); ++k) {
    // Every value at the precisions the program uses and its neighbours; the
    // first thousands at every precision up to 40 digits.
    const int last = k < 4000 ? 40 : 17;
    for (int precision = k < 4000 ? 0 : 15; precision <= last; ++precision) {
      char expected[80], got[80];
      auto e = std::to_chars(expected, expected + sizeof expected, values[k], std::chars_format::scientific,
                             precision);
      auto g = printfScientific(got, got + sizeof got, values[k], precision);
      ASSERT_EQ(e.ec, std::errc());
      ASSERT_EQ(g.ec, std::errc());
      ASSERT_EQ(std::string(got, g.ptr), std::string(expected, e.ptr))
          << "bits " << std::hex << bitCast<std::uint64_t>(values[k]) << std::dec << ", precision " << precision;
    }
  }
}
#endif

TEST(ToCharsScientific, TooSmallATargetIsRefused) {
  char text[8];
  EXPECT_EQ(toCharsScientific(text, text + sizeof text, 1.0 / 3.0, 15).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace korap
