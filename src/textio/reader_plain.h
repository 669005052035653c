// SPDX-License-Identifier: MIT
// The one scan of a plain decimal, inline for the reads that take a value
// where it stands: its digits eight at a time, the typed value from the same
// digits and, by one wide multiplication by a power of five, the correctly
// rounded double; what it cannot settle goes to the library
// (readPlainRealByLibrary, out of line), or back to a caller that has a road
// of its own for it. readPlainReal (reader_number.h) is this scan behind a
// call; the read of a line held in place inlines it, so that nothing it gives
// stands in memory before the line is known to be taken.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "base/library_gaps.h"
#include "base/typed_value.h"
#include "base/wide_multiply.h"
#include "textio/reader_number.h"

namespace korap::plain_scan {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The eight digits' values of a word, each in its byte, the first in the
// lowest, as one number.
inline std::uint64_t valueOfDigitWord(std::uint64_t w) {
  w = w * 10 + (w >> 8);  // pairs of digits
  constexpr std::uint64_t PAIRS = 0x000000FF000000FFu;
  return (((w & PAIRS) * (100 + (1000000ull << 32))) + (((w >> 16) & PAIRS) * (1 + (10000ull << 32)))) >> 32;
}

inline constexpr std::uint64_t POWER_OF_TEN[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The digits from p on, added to v: eight bytes at a time where the bytes of
// a word are in text order, the digits at the start of a word found from
// where its first other byte is, so a run of digits and the byte that ends it
// cost one step. Past 19 digits v is no longer exact, which the caller checks
// from how far p went.

[[gnu::always_inline]] inline void addDigitRun(const char*& p, const char* end, std::uint64_t& v) {
  constexpr std::uint64_t ZEROS = 0x3030303030303030u;
  constexpr std::uint64_t ABOVE_NINE = 0x4646464646464646u;  // takes '9' to 0x7F and any byte above it past 0x7F
  constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;
  if constexpr (std::endian::native == std::endian::little) {
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, sizeof w);
      // A digit's byte keeps its high bit clear both less '0' and plus 0x46;
      // any other byte sets it in one of the two. A borrow or a carry only
      // runs from a byte that is no digit into later bytes, never into the
      // first byte that is none. The difference is the digits' values, too.
      std::uint64_t values = w - ZEROS;
      std::uint64_t other = (values | (w + ABOVE_NINE)) & HIGH_BITS;
      if (other == 0) {
        v = v * 100000000u + valueOfDigitWord(values);
        p += 8;
        continue;
      }
      int n = std::countr_zero(other) >> 3;  // the digits before the first other byte
      if (n == 1) {  // a lone digit, as many a typed number ends: no word to fold for it
        v = v * 10 + (values & 0xFF);
        p += 1;
      } else if (n > 0) {  // those digits, behind zeros up to eight, read as eight digits
        v = v * POWER_OF_TEN[n] + valueOfDigitWord(values << (64 - 8 * n));
        p += n;
      }
      return;
    }
  }
  for (; p < end && isDigit(*p); ++p) v = v * 10 + static_cast<std::uint64_t>(*p - '0');
}

// ---- the nearest double of a decimal, by one wide multiplication -------------
//
// digits x 10^q is digits x 5^q x 2^q: the digits, moved up to fill 64 bits,
// times the first 128 bits of 5^q (or of 2^b / 5^-q) give the leading bits of
// the value, and the bits below the 55 kept tell how it rounds. The table is
// built as Lemire's and Mushtak's method prescribes, for which they showed the
// 128 bits always decide; where they do not seem to here anyway, the library's
// conversion does. The powers cover what people type, 10^-64 to 10^64; a
// mantissa below 10^18 times them is a normal double, far from either end.

inline constexpr int FAST_POWER_LIMIT = 64;

struct Power128 {
  std::uint64_t high = 0, low = 0;
};

// The first 128 bits of 10^q for |q| up to FAST_POWER_LIMIT.
struct PowerTable {
  Power128 power[2 * FAST_POWER_LIMIT + 1];  // 10^q at q + FAST_POWER_LIMIT
};

// Built once at compile time (reader_number.cpp).
extern const PowerTable POWERS;

// The double nearest to w x 10^q, w from 1 to 10^18 - 1 and |q| at most
// FAST_POWER_LIMIT, negated when negative; false in the rare case the 128
// bits of the power leave a doubt, which the library's conversion settles.
inline bool nearestOfDecimal(std::uint64_t w, int q, bool negative, double& value) {
  constexpr int KEPT_BITS = 52 + 3;  // the 53 of a double, one to round by and one the product may lack
  constexpr std::uint64_t BELOW_KEPT = ~std::uint64_t{0} >> KEPT_BITS;
  int lz = std::countl_zero(w);
  w <<= lz;
  const Power128& f = POWERS.power[q + FAST_POWER_LIMIT];
  std::uint64_t high = 0, low = 0;
  wideMultiply(w, f.high, high, low);
  if ((high & BELOW_KEPT) == BELOW_KEPT) {  // all ones below the kept bits: a carry from further down may reach them
    std::uint64_t high2 = 0, low2 = 0;
    wideMultiply(w, f.low, high2, low2);
    low += high2;
    if (high2 > low) ++high;
    if (low == ~std::uint64_t{0}) return false;  // still a doubt
  }
  int upper = static_cast<int>(high >> 63);
  int shift = upper + 64 - KEPT_BITS;
  std::uint64_t m = high >> shift;
  // The binary exponent: floor(q x log2(10)) from a fixed-point product, plus
  // the bits the digits were moved by, biased.
  int power2 = (((152170 + 65536) * q) >> 16) + 63 + upper - lz + 1023;
  if (power2 <= 0 || power2 >= 0x7FE) return false;  // not a normal double: out of this range anyway
  // Exactly halfway is possible only for small powers, where the product is
  // exact: then the tie goes to the even neighbour instead of up.
  if (low <= 1 && q >= -4 && q <= 23 && (m & 3) == 1 && (m << shift) == high) m &= ~std::uint64_t{1};
  m += m & 1;  // round half up, by the bit below the 53
  m >>= 1;
  if (m >= (std::uint64_t{2} << 52)) {  // rounding carried into a new leading bit
    m = std::uint64_t{1} << 52;
    ++power2;
  }
  m &= ~(std::uint64_t{1} << 52);
  const std::uint64_t sign = static_cast<std::uint64_t>(negative) << 63;
  value = bitCast<double>(sign | (static_cast<std::uint64_t>(power2) << 52) | m);
  return true;
}

// What the scan cannot take itself: the library reads it (reader_number.cpp).
bool readPlainRealByLibrary(const char* first, const char* last, double& value, TypedValue& typed, const char*& end);

// The scan's answer where it cannot take the text itself: the library's, or
// false for a caller that has a road of its own for such texts; without a
// call, what the scan gives need never stand in memory.
template <bool BY_LIBRARY>
inline bool byLibrary(const char* first, const char* last, double& value, TypedValue& typed, const char*& end) {
  if constexpr (BY_LIBRARY) return readPlainRealByLibrary(first, last, value, typed, end);
  return false;
}

// One scan finds the digits of the mantissa as an integer, the point and the
// exponent: the typed value as it stands, and, for the values people type, the
// double too. std::from_chars's syntax of a number is kept exactly ("5." and
// ".5" are numbers, an E with no digit after it is not part of one), so the
// end found is the one the library would find.
//
// HELD is the read of a line where the read-ahead holds it: there a byte
// that ends every number (the read-ahead's sentinel) stands at last, so the
// scan tests no bound but for its words, and the caller bounds the token's
// length with the line's.
template <bool BY_LIBRARY, bool HELD = false>
[[gnu::always_inline]] inline bool scanPlainReal(const char* first, const char* last, double& value, TypedValue& typed,
                                                 const char*& end) {
  constexpr int EXPONENT_DIGITS = 4;  // more goes beyond the table anyway
  auto within = [last](const char* at) { return HELD || at < last; };
  const char* p = first;
  bool negative = false;
  if (within(p) && (*p == '+' || *p == '-')) negative = *p++ == '-';
  // Leading zeros only move the point; count is the significant digits.
  while (within(p) && *p == '0') ++p;
  std::uint64_t digits = 0;
  const char* run = p;
  if (within(p) && isDigit(*p)) addDigitRun(p, last, digits);
  int count = static_cast<int>(p - run), scale = 0;
  if (within(p) && *p == '.') {
    ++p;
    if (count == 0) {
      const char* zeros = p;
      while (within(p) && *p == '0') ++p;
      scale = static_cast<int>(zeros - p);
    }
    run = p;
    addDigitRun(p, last, digits);
    count += static_cast<int>(p - run);
    scale -= static_cast<int>(p - run);
  }
  // No digit, a zero (perhaps an underflow), or more significant digits than
  // are kept: the library's road, which reads them all.
  if (count == 0 || count > SIGNIFICANT_DIGITS) return byLibrary<BY_LIBRARY>(first, last, value, typed, end);
  int e = 0;
  if (within(p) && (*p == 'e' || *p == 'E')) {
    const char* x = p + 1;
    bool negativeExponent = false;
    if (within(x) && (*x == '+' || *x == '-')) negativeExponent = *x++ == '-';
    const char* exponent = x;
    for (; within(x) && isDigit(*x); ++x) {
      if (x - exponent == EXPONENT_DIGITS) return byLibrary<BY_LIBRARY>(first, last, value, typed, end);
      e = e * 10 + (*x - '0');
    }
    if (x > exponent) {  // digits after the letter: the exponent is part of the number
      p = x;
      if (negativeExponent) e = -e;
    } else {
      e = 0;
    }
  }
  int q = scale + e;
  if (q < -FAST_POWER_LIMIT || q > FAST_POWER_LIMIT || (!HELD && p - first > REAL_TOKEN_LIMIT) ||
      !nearestOfDecimal(digits, q, negative, value))
    return byLibrary<BY_LIBRARY>(first, last, value, typed, end);
  typed = TypedValue{digits, q, 1, 0, negative};
  end = p;
  return true;
}

}  // namespace korap::plain_scan
