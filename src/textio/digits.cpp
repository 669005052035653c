// SPDX-License-Identifier: MIT
// Decimal digits of a 64-bit real. Magnitudes from about 1e-11 to 2^53, where
// nearly every value of a run lies, take the short road, in exact integer
// arithmetic: the double m × 2^e2 times 10^k is m × 5^k × 2^(e2 + k), and with
// k from 0 to 27 the power 5^k fits one 64-bit word, so m × 5^k is one 64 × 64
// product of at most 117 bits. Cut at the binary point, it gives the 16-digit
// integer part and the part below exactly, so the rounding (to nearest, a tie
// to even) needs no approximation and no fallback inside that range. The 16
// digits then come out eight at a time, each eight in one word. Every other magnitude
// takes the general road, std::to_chars (or its stand-in, library_gaps.h) in
// scientific form with 15 digits after the point, which gives the same 16
// digits correctly rounded. The rest is rounding a digit string further for
// fields narrower than 16 digits.
#include "textio/digits.h"

#include <bit>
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

/* {=== the short road: exact digits of the common magnitudes */

constexpr std::uint64_t TEN_15 = 1000000000000000u;
constexpr std::uint64_t TEN_16 = 10000000000000000u;
constexpr std::uint64_t TEN_8 = 100000000u;
constexpr std::uint64_t ONE_HALF = std::uint64_t{1} << 63;  // of a fraction left-aligned in a word
constexpr int FIVE_POWER_LIMIT = 27;                          // 5^27 < 2^63 < 5^28

struct FivePowers {
  std::uint64_t five[FIVE_POWER_LIMIT + 1];  // 5^k
};

constexpr FivePowers makeFivePowers() {
  FivePowers t{};
  t.five[0] = 1;
  for (int k = 1; k <= FIVE_POWER_LIMIT; ++k) t.five[k] = t.five[k - 1] * 5;
  return t;
}

constexpr FivePowers FIVES = makeFivePowers();

// hi × 2^64 + lo = a × b: the compiler's 128-bit product where it has one
// (one instruction on 64-bit machines), four 32 × 32 products elsewhere; both
// give the same bits.
void multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 p = static_cast<unsigned __int128>(a) * b;
  hi = static_cast<std::uint64_t>(p >> 64);
  lo = static_cast<std::uint64_t>(p);
#else
  // The middle sum cannot overflow: (2^32 - 1) + 2 (2^32 - 1) < 2^34.
  std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  lo = (mid << 32) | (p00 & 0xFFFFFFFFu);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32);
#endif
}

// hi × 2^64 + lo cut at bit t (0 to 127): q, the part above, which the caller
// knows to be below 2^64, and the part below as a fraction left-aligned in a
// word (one half is 2^63), with sticky set when bits below that word are not
// all zero.
void cut(std::uint64_t hi, std::uint64_t lo, int t, std::uint64_t& q, std::uint64_t& rest, bool& sticky) {
  assert(t >= 0 && t <= 127);
  if (t == 0) {
    q = lo;
    rest = 0;
    sticky = false;
  } else if (t < 64) {
    q = (hi << (64 - t)) | (lo >> t);
    rest = lo << (64 - t);
    sticky = false;
  } else if (t == 64) {
    q = hi;
    rest = lo;
    sticky = false;
  } else {
    q = hi >> (t - 64);
    rest = (hi << (128 - t)) | (lo >> (t - 64));
    sticky = (lo << (128 - t)) != 0;
  }
}

// The eight digits of v < 10^8 at d, all eight in one word: v is split into
// its halves of four digits, each half into its pairs, each pair into its
// digits, every split made in all lanes of the word at once by one
// multiplication with a scaled reciprocal (10486 / 2^20 for 1/100, exact below
// 43,699; 103 / 2^10 for 1/10, exact below 179), which leaves digit k in byte
// k. The lanes never carry into one another: a half times 10486 stays within
// its 32 bits, a pair times 103 within its 16.
void putEight(std::uint32_t v, char* d) {
  std::uint64_t halves = (v / 10000) | (static_cast<std::uint64_t>(v % 10000) << 32);
  std::uint64_t high = ((halves * 10486) >> 20) & 0x0000007F0000007Fu;  // the first pair of each half
  std::uint64_t pairs = ((halves - 100 * high) << 16) | high;            // four pairs in 16-bit lanes
  std::uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Fu;     // the first digit of each pair
  std::uint64_t digits = tens | ((pairs - 10 * tens) << 8);
  digits += 0x3030303030303030u;  // '0' in every byte
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;  // digit k goes to the byte stored k-th
    for (int k = 0; k < 8; ++k) swapped |= ((digits >> (8 * k)) & 0xFF) << (8 * (7 - k));
    digits = swapped;
  }
  std::memcpy(d, &digits, 8);
}

// The 16 digits and the exponent of a positive normal magnitude below 2^53
// whose 16-digit scale 10^k has k from 0 to 27 (about 1e-11 and up); false for
// any other, s untouched.
bool shortDigits(double magnitude, DigitString& s) {
  std::uint64_t bits = bitCast<std::uint64_t>(magnitude);
  int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // a subnormal
  int E = biased - 1023;          // 2^E <= magnitude < 2^(E+1)
  // x of 0.d1d2... × 10^x is floor(log10 magnitude) + 1, which lies between
  // floor(E log10 2) + 1 and one more; 78913 / 2^18 is log10 2 closely enough
  // that the product is that floor for every exponent of a double.
  int x = ((E * 78913) >> 18) + 1;
  int k = DIGIT_LIMIT - x;  // magnitude × 10^k lies in [10^15, 10^17)
  if (k < 0 || k > FIVE_POWER_LIMIT) return false;
  int t = 52 - E - k;  // m × 5^k / 2^t is magnitude × 10^k
  if (t < 0) return false;  // 2^53 and up
  std::uint64_t m = (bits & 0xFFFFFFFFFFFFFu) | (std::uint64_t{1} << 52);
  std::uint64_t hi = 0, lo = 0;
  multiply(m, FIVES.five[k], hi, lo);
  std::uint64_t q = 0, rest = 0;
  bool sticky = false;
  cut(hi, lo, t, q, rest, sticky);

  int half = 0;  // how the part dropped compares with one half: -1, 0, +1
  if (q >= TEN_16) {
    // One digit more than 16: x was one too low. The digit dropped with the
    // fraction below it decides: 5 and nothing more is a tie.
    std::uint64_t r = q % 10;
    q /= 10;
    ++x;
    half = r != 5 ? (r > 5 ? 1 : -1) : (rest != 0 || sticky ? 1 : 0);
  } else {
    half = rest < ONE_HALF ? -1 : rest == ONE_HALF && !sticky ? 0 : 1;
  }
  if (q < TEN_15) return false;  // the exponent estimate failed: take the general road
  if (half > 0 || (half == 0 && (q & 1) != 0)) ++q;  // to nearest, a tie to even
  if (q == TEN_16) {  // 9999999999999999.5 and up: a new leading digit
    q = TEN_15;
    ++x;
  }
  putEight(static_cast<std::uint32_t>(q / TEN_8), s.digit);
  putEight(static_cast<std::uint32_t>(q % TEN_8), s.digit + 8);
  s.count = DIGIT_LIMIT;
  s.exponent = static_cast<std::int16_t>(x);
  return true;
}

/* }=== */

// The digits of a finite, non-zero magnitude by the C++ library.
void generalDigits(double magnitude, DigitString& s) {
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
}

// Zero of either sign, and the stop for what is not finite, shared by both roads.
bool fixedText(double value, DigitString& s) {
  // Every operation that makes an infinity or a NaN stops the program first;
  // one that slipped through stops it here, as that operation should have,
  // rather than print digits that stand for nothing.
  if (!std::isfinite(value)) failMath(MATH_INVALID);
  if (value != 0.0) return false;
  s = DigitString{};  // "0", exponent 0, no sign
  return true;
}

}  // namespace

void toDigitString(double value, DigitString& s) {
  if (fixedText(value, s)) return;
  s.negative = value < 0;
  double magnitude = value < 0 ? -value : value;
  if (!shortDigits(magnitude, s)) generalDigits(magnitude, s);
  trimZeros(s);
}

void toDigitStringGeneral(double value, DigitString& s) {
  if (fixedText(value, s)) return;
  s.negative = value < 0;
  generalDigits(value < 0 ? -value : value, s);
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
