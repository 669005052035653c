// SPDX-License-Identifier: MIT
// The digit generator itself, inline, so that an editor makes a value's digits
// where it lays them out, with no call between them; toDigitString is the same
// routine out of line. Magnitudes from about 3.6e-12 to 2^52, where nearly
// every value of a run lies, take the short road, in exact integer arithmetic:
// the double m × 2^e2 times 10^k is m × 5^k × 2^(e2 + k), and with k from 0 to
// 27 the power 5^k fits one 64-bit word. Scaled by the power of two that puts
// the binary point between two words, it is a factor of two words which m
// multiplies into the 16-digit integer part (the second word) and the
// fraction below it (the first), both exact, so the rounding (to nearest, a
// tie to even) needs no approximation and no fallback inside that range. The
// 16 digits then come out four at a time from a table. Every other magnitude
// takes the general road (digits.cpp), the C++ library's correctly rounded
// conversion, which gives the same 16 digits.
//
//   0.1 is 0x1999999999999A × 2^-56: E = -4, x = -1, k = 17, t = 39, and
//   m × 5^17 / 2^39 = 10000000000000000.555..., a digit too many: x = 0, and
//   the digit dropped, 0, rounds down: "1000000000000000", then "1", x = 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/failure.h"
#include "base/library_gaps.h"
#include "base/wide_multiply.h"
#include "textio/digits.h"

namespace korap {

// The digits of a finite magnitude the short road does not take, by the C++
// library: all 16 positions, the count 16 and the exponent (digits.cpp).
void generalDigits(double magnitude, DigitString& s);

namespace short_digits {

constexpr std::uint64_t TEN_15 = 1000000000000000u;
constexpr std::uint64_t TEN_16 = 10000000000000000u;
constexpr std::uint64_t TEN_8 = 100000000u;
constexpr std::uint64_t ONE_HALF = std::uint64_t{1} << 63;  // of a fraction left-aligned in a word

// What the short road needs to know of a binade [2^E, 2^(E+1)), worked out
// once for each: x of 0.d1d2... × 10^x is floor(log10 magnitude) + 1, which
// lies between floor(E log10 2) + 1 and one more (78913 / 2^18 is log10 2
// closely enough that the product is that floor for every exponent of a
// double); the scale 10^k with k = 16 - x puts the magnitude in [10^15, 10^17),
// and m × 5^k / 2^t with t = 52 - E - k is the magnitude times 10^k. The
// factor kept is 5^k × 2^(64 - t), below 2^127, so that m times it holds the
// 16-digit integer part in its second word and the part below, left-aligned
// as a fraction, in its first: no shift is left to make.
struct Binade {
  std::uint64_t high = 0, low = 0;  // 5^k × 2^(64 - t)
  int x = 0;                        // the exponent, or one less
};

// The binades of the short road: E from -38 to 51, whose k runs from 27 down
// to 0 (5^27 < 2^63) and whose cut t falls within a word (1 to 63).
constexpr int FIRST_BINADE = -38;
constexpr int BINADE_COUNT = 51 - FIRST_BINADE + 1;

struct Binades {
  Binade binade[BINADE_COUNT];
};

// x, k and t of the binade of 2^E.
constexpr void binadeScale(int E, int& x, int& k, int& t) {
  x = ((E * 78913) >> 18) + 1;
  k = DIGIT_LIMIT - x;
  t = 52 - E - k;
}

constexpr bool binadesFitTheShortRoad() {
  for (int E = FIRST_BINADE; E < FIRST_BINADE + BINADE_COUNT; ++E) {
    int x = 0, k = 0, t = 0;
    binadeScale(E, x, k, t);
    if (k < 0 || k > 27 || t < 1 || t > 63) return false;
  }
  return true;
}

static_assert(binadesFitTheShortRoad(), "every binade's 5^k fits a word and its cut falls within one");

constexpr Binades makeBinades() {
  Binades table{};
  for (int j = 0; j < BINADE_COUNT; ++j) {
    int x = 0, k = 0, t = 0;
    binadeScale(FIRST_BINADE + j, x, k, t);
    std::uint64_t five = 1;
    for (int n = 0; n < k; ++n) five *= 5;
    table.binade[j] = {five >> t, five << (64 - t), x};
  }
  return table;
}

inline constexpr Binades BINADES = makeBinades();

// "0000" to "9999": four digits in one copy. 40 KB, which a report's rows,
// edited one after the other, keep in the cache.
struct FourDigits {
  char group[10000][4];
};

constexpr FourDigits makeFourDigits() {
  FourDigits t{};
  for (int v = 0; v < 10000; ++v)
    for (int k = 3, w = v; k >= 0; --k, w /= 10) t.group[v][k] = static_cast<char>('0' + w % 10);
  return t;
}

inline constexpr FourDigits FOUR_DIGITS = makeFourDigits();

// The 16 digits of q < 10^16 at d, four at a time.
inline void putSixteen(std::uint64_t q, char* d) {
  std::uint32_t high = static_cast<std::uint32_t>(q / TEN_8), low = static_cast<std::uint32_t>(q % TEN_8);
  std::memcpy(d, FOUR_DIGITS.group[high / 10000], 4);
  std::memcpy(d + 4, FOUR_DIGITS.group[high % 10000], 4);
  std::memcpy(d + 8, FOUR_DIGITS.group[low / 10000], 4);
  std::memcpy(d + 12, FOUR_DIGITS.group[low % 10000], 4);
}

// The 16 digits, the count 16 and the exponent of a positive normal magnitude
// of the biased exponent and fraction given, in a binade of the short road;
// false for any other, s untouched.
inline bool shortDigits(int biased, std::uint64_t fraction, DigitString& s) {
  unsigned j = static_cast<unsigned>(biased - 1023 - FIRST_BINADE);
  if (j >= static_cast<unsigned>(BINADE_COUNT)) return false;  // subnormal, tiny or 2^52 and up?
  const Binade& b = BINADES.binade[j];
  // m × (high × 2^64 + low) in three words, of which the third is zero, since
  // the integer part q is below 10^17: q is the second word, the first the
  // fraction.
  std::uint64_t m = fraction | (std::uint64_t{1} << 52);
  std::uint64_t carry = 0, rest = 0;
  wideMultiply(m, b.low, carry, rest);
  std::uint64_t q = carry + m * b.high;
  int x = b.x;

  bool up = false;  // is the part dropped above one half, or a tie to an odd q?
  if (q >= TEN_16) {
    // One digit more than 16: x was one too low. The digit dropped with the
    // fraction below it decides: 5 and nothing more is a tie.
    std::uint64_t r = q % 10;
    q /= 10;
    ++x;
    up = r > 5 || (r == 5 && (rest != 0 || (q & 1) != 0));
  } else {
    up = rest > ONE_HALF || (rest == ONE_HALF && (q & 1) != 0);
  }
  if (q < TEN_15) return false;  // the exponent estimate failed: take the general road
  if (up) ++q;
  if (q == TEN_16) {  // 9999999999999999.5 and up: a new leading digit
    q = TEN_15;
    ++x;
  }
  putSixteen(q, s.digit);
  s.count = DIGIT_LIMIT;
  s.exponent = static_cast<std::int16_t>(x);
  return true;
}

}  // namespace short_digits

// Drops trailing zeros, keeping at least one digit when there is one.
inline void trimZeros(DigitString& s) {
  while (s.count > 1 && s.digit[s.count - 1] == '0') --s.count;
}

// toDigitString's routine (digits.h), for the editors to inline; without the
// short road, toDigitStringGeneral's.
template <bool SHORT_ROAD = true>
inline void makeDigitString(double value, DigitString& s) {
  std::uint64_t bits = bitCast<std::uint64_t>(value);
  int biased = static_cast<int>((bits >> 52) & 0x7FF);
  // Every operation that makes an infinity or a NaN stops the program first;
  // one that slipped through stops it here, as that operation should have,
  // rather than print digits that stand for nothing.
  if (biased == 0x7FF) failMath(MATH_INVALID);
  if ((bits << 1) == 0) {  // zero of either sign: "0", exponent 0, no sign
    s = DigitString{};
    return;
  }
  s.negative = (bits >> 63) != 0;
  if (!SHORT_ROAD || !short_digits::shortDigits(biased, bits & 0xFFFFFFFFFFFFFu, s))
    generalDigits(bitCast<double>(bits & ~(std::uint64_t{1} << 63)), s);
  trimZeros(s);
}

}  // namespace korap
