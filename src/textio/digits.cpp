// SPDX-License-Identifier: MIT
// Decimal digits of a 64-bit real. Magnitudes from about 1e-7 to 2^53, where
// nearly every value of a run lies, are scaled to 16 digits in exact integer
// arithmetic: the double m × 2^e2 times 10^k is m × 5^k × 2^(e2 + k), and
// m × 5^k has at most 105 bits, so the 16-digit integer part and how the rest
// compares with one half are known exactly, and the rounding (to nearest, a
// tie to even) is exact too. Every other magnitude takes std::to_chars (or its
// stand-in, library_gaps.h) in scientific form with 15 digits after the point,
// which gives the same 16 digits correctly rounded. The rest is moving digits into a DigitString and
// rounding that string further for fields narrower than 16 digits.
#include "textio/digits.h"

#include <cassert>
#include <cmath>
#include <cstring>

#include "base/failure.h"
#include "base/library_gaps.h"

namespace korap {

namespace {

// Drops trailing zeros, keeping at least one digit when there is one.
void trimZeros(DigitString& s) {
  while (s.count > 1 && s.digit[s.count - 1] == '0') --s.count;
}

/* {=== exact digits of the common magnitudes */

constexpr std::uint64_t TEN_15 = 1000000000000000u;
constexpr std::uint64_t TEN_16 = 10000000000000000u;
constexpr int FIVE_POWER_LIMIT = 22;  // 5^22 < 2^52: m × 5^k stays within 105 bits

struct Tables {
  std::uint64_t five[FIVE_POWER_LIMIT + 1];  // 5^k
  char pair[200];                            // "00", "01", ... "99"
};

constexpr Tables makeTables() {
  Tables t{};
  t.five[0] = 1;
  for (int k = 1; k <= FIVE_POWER_LIMIT; ++k) t.five[k] = t.five[k - 1] * 5;
  for (int k = 0; k < 100; ++k) {
    t.pair[2 * k] = static_cast<char>('0' + k / 10);
    t.pair[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return t;
}

constexpr Tables TABLES = makeTables();

// a × b as two 64-bit halves, from 32-bit pieces so that every machine has it.
void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
  std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
}

// q = floor(m × 2^e2 × 10^k) and how the part cut off compares with one half
// (-1 below, 0 equal, +1 above). False when q would not fit in 64 bits or the
// shift leaves the short range; the caller then takes the general road.
bool scaled(std::uint64_t m, int e2, int k, std::uint64_t& q, int& half) {
  std::uint64_t hi = 0, lo = 0;
  multiply(m, TABLES.five[k], hi, lo);
  int t = -(e2 + k);  // the power of two that divides
  if (t < 0 || t > 63) return false;
  if (t == 0) {
    if (hi != 0) return false;
    q = lo;
    half = -1;
    return true;
  }
  if ((hi >> t) != 0) return false;  // more than 64 bits?
  q = (hi << (64 - t)) | (lo >> t);
  std::uint64_t rest = lo & ((std::uint64_t{1} << t) - 1);
  std::uint64_t oneHalf = std::uint64_t{1} << (t - 1);
  half = rest < oneHalf ? -1 : rest == oneHalf ? 0 : 1;
  return true;
}

// The eight digits of v < 10^8 at d.
void putEight(std::uint32_t v, char* d) {
  for (int k = 6; k >= 0; k -= 2) {
    std::memcpy(d + k, TABLES.pair + 2 * (v % 100), 2);
    v /= 100;
  }
}

// The 16 digits and the exponent of a positive normal magnitude below 2^53
// whose 16-digit scale 10^k has k from 0 to 22 (about 1e-7 and up); false for
// any other, untouched.
bool exactDigits(double magnitude, DigitString& s) {
  std::uint64_t bits = bitCast<std::uint64_t>(magnitude);
  int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // a subnormal
  std::uint64_t m = (bits & 0xFFFFFFFFFFFFFu) | (std::uint64_t{1} << 52);
  int e2 = biased - 1075;  // magnitude = m × 2^e2
  if (e2 > 0) return false;
  // 2^(e2+52) <= magnitude: x from floor(log10 2^(e2+52)) + 1, where 78913 / 2^18
  // is log10 2 to within the ±1 that the check below puts right.
  int x = (((e2 + 52) * 78913) >> 18) + 1;
  std::uint64_t q = 0;
  int half = 0;
  for (int tries = 0;; ++tries) {
    int k = DIGIT_LIMIT - x;
    if (k < 0 || k > FIVE_POWER_LIMIT || tries == 3) return false;
    if (!scaled(m, e2, k, q, half)) return false;
    if (q >= TEN_16)
      ++x;
    else if (q < TEN_15)
      --x;
    else
      break;
  }
  if (half > 0 || (half == 0 && (q & 1) != 0)) ++q;  // to nearest, a tie to even
  if (q == TEN_16) {  // 9999999999999999.5 and up: a new leading digit
    q = TEN_15;
    ++x;
  }
  putEight(static_cast<std::uint32_t>(q / 100000000u), s.digit);
  putEight(static_cast<std::uint32_t>(q % 100000000u), s.digit + 8);
  s.count = DIGIT_LIMIT;
  s.exponent = static_cast<std::int16_t>(x);
  return true;
}

/* }=== */

}  // namespace

void toDigitString(double value, DigitString& s) {
  // Every operation that makes an infinity or a NaN stops the program first;
  // one that slipped through stops it here, as that operation should have,
  // rather than print digits that stand for nothing.
  if (!std::isfinite(value)) failMath(MATH_INVALID);
  s = DigitString{};
  if (value == 0.0) return;  // zero of either sign: "0", exponent 0, no sign

  s.negative = value < 0;
  double magnitude = value < 0 ? -value : value;
  if (exactDigits(magnitude, s)) {
    trimZeros(s);
    return;
  }

  // "d.ddddddddddddddde+XXX": 1 + 1 + 15 + at most 5 characters.
  char text[32];
  auto [end, ec] = toCharsScientific(text, text + sizeof text, magnitude, DIGIT_LIMIT - 1);
  assert(ec == std::errc());

  s.digit[0] = text[0];
  std::memcpy(s.digit + 1, text + 2, DIGIT_LIMIT - 1);  // skip the point
  s.count = DIGIT_LIMIT;

  // The exponent of d.ddd × 10^E is E, signed and of two or three digits;
  // ours, of 0.dddd × 10^x, is E + 1.
  const char* sign = text + DIGIT_LIMIT + 2;  // past "d.ddd...d" and 'e'
  int exponent = 0;
  for (const char* p = sign + 1; p < end; ++p) exponent = exponent * 10 + (*p - '0');
  s.exponent = static_cast<std::int16_t>((*sign == '-' ? -exponent : exponent) + 1);
  trimZeros(s);
}

void roundDigits(DigitString& s, int n, bool& carried) {
  assert(n >= 0);
  carried = false;
  if (s.count <= n) return;  // already short enough?

  bool up = s.digit[n] >= '5';
  s.count = n;
  std::memset(s.digit + n, '0', static_cast<size_t>(DIGIT_LIMIT - n));  // the positions cut off
  int k = n - 1;
  while (up && k >= 0) {  // carry through nines
    if (s.digit[k] == '9') {
      s.digit[k--] = '0';
    } else {
      ++s.digit[k];
      up = false;
    }
  }
  if (up) {  // ran through every digit: 0.99..9 became 1.00..0
    s.digit[0] = '1';
    s.count = 1;
    ++s.exponent;
    carried = true;
  }
  trimZeros(s);
}

}  // namespace korap
