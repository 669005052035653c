// SPDX-License-Identifier: MIT
// The once-rounded double of a decimal quotient P x 10^a / (Q x 10^b). The
// power of ten goes into the numerator or the denominator as an exact integer;
// both are then scaled by a power of two so that their integer quotient has 56
// or 57 bits, which long division gives with the remainder telling whether
// anything was cut (the sticky bit). Those bits are more than the 53 of a
// double, or of a denormal at its fixed exponent, so rounding them to nearest
// even with the sticky bit is rounding the exact quotient.
#include "textio/nearest_quotient.h"

#include <bit>
#include <cstdint>

#include "base/failure.h"
#include "base/library_gaps.h"

namespace korap {

namespace {

// Beyond these decimal exponents of P/Q x 10^d the answer is known: P and Q
// are each from 1 to below 10^18, so the value lies between 10^(d-18) and
// 10^(d+18); above 10^309 is beyond the largest double, below 10^-327 is under
// half the smallest denormal (2.47E-324).
constexpr int OVERFLOW_DECIMAL = 330;
constexpr int UNDERFLOW_DECIMAL = -345;

// 10^345 x 10^18 x 2^57 is below 2^1340: 48 limbs of 32 bits hold every
// operand with room.
constexpr int LIMBS = 48;
constexpr int QUOTIENT_BITS = 56;  // the lowest quotient has 56 bits, the highest 57

struct Big {
  std::uint32_t limb[LIMBS] = {};  // least significant first
};

void setBig(Big& x, std::uint64_t v) {
  x = Big{};
  x.limb[0] = static_cast<std::uint32_t>(v);
  x.limb[1] = static_cast<std::uint32_t>(v >> 32);
}

void multiplySmall(Big& x, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (std::uint32_t& l : x.limb) {
    std::uint64_t p = static_cast<std::uint64_t>(l) * m + carry;
    l = static_cast<std::uint32_t>(p);
    carry = p >> 32;
  }
}

void multiplyByPowerOfTen(Big& x, int n) {
  constexpr std::uint32_t TEN_TO_NINE = 1000000000;
  for (; n >= 9; n -= 9) multiplySmall(x, TEN_TO_NINE);
  std::uint32_t m = 1;
  for (; n > 0; --n) m *= 10;
  multiplySmall(x, m);
}

int bitLength(const Big& x) {
  for (int k = LIMBS - 1; k >= 0; --k)
    if (x.limb[k] != 0) return 32 * k + 32 - std::countl_zero(x.limb[k]);
  return 0;
}

void shiftLeft(Big& x, int bits) {
  int limbs = bits / 32, rest = bits % 32;
  for (int k = LIMBS - 1; k >= 0; --k) {
    std::uint64_t v = k - limbs >= 0 ? static_cast<std::uint64_t>(x.limb[k - limbs]) << rest : 0;
    if (rest != 0 && k - limbs - 1 >= 0) v |= x.limb[k - limbs - 1] >> (32 - rest);
    x.limb[k] = static_cast<std::uint32_t>(v);
  }
}

void shiftRightOne(Big& x) {
  for (int k = 0; k < LIMBS; ++k)
    x.limb[k] = (x.limb[k] >> 1) | (k + 1 < LIMBS ? x.limb[k + 1] << 31 : 0);
}

// Is a at least b?
bool atLeast(const Big& a, const Big& b) {
  for (int k = LIMBS - 1; k >= 0; --k)
    if (a.limb[k] != b.limb[k]) return a.limb[k] > b.limb[k];
  return true;
}

void subtract(Big& a, const Big& b) {
  std::uint64_t borrow = 0;
  for (int k = 0; k < LIMBS; ++k) {
    std::uint64_t d = static_cast<std::uint64_t>(a.limb[k]) - b.limb[k] - borrow;
    a.limb[k] = static_cast<std::uint32_t>(d);
    borrow = d >> 63;
  }
}

bool isZero(const Big& x) { return bitLength(x) == 0; }

// The bits of the positive quotient, or 6104 beyond the largest double.
std::uint64_t quotientBits(const TypedValue& t) {
  std::int64_t d = static_cast<std::int64_t>(t.PEXP) - t.QEXP;
  if (d > OVERFLOW_DECIMAL) failIo(IO_REAL_OVERFLOW);
  if (d < UNDERFLOW_DECIMAL) return 0;
  Big num, den;
  setBig(num, t.P);
  setBig(den, t.Q);
  if (d >= 0) multiplyByPowerOfTen(num, static_cast<int>(d));
  else multiplyByPowerOfTen(den, static_cast<int>(-d));
  // num/den x 2^s lies in [2^55, 2^57).
  int s = QUOTIENT_BITS + bitLength(den) - bitLength(num);
  if (s >= 0) shiftLeft(num, s);
  else shiftLeft(den, -s);
  shiftLeft(den, QUOTIENT_BITS);
  std::uint64_t q = 0;
  for (int bit = QUOTIENT_BITS; bit >= 0; --bit) {
    if (atLeast(num, den)) {
      subtract(num, den);
      q |= std::uint64_t{1} << bit;
    }
    shiftRightOne(den);
  }
  bool sticky = !isZero(num);
  // The value is q x 2^-s with q of L bits: 2^e <= value < 2^(e+1).
  int length = 64 - std::countl_zero(q);
  int e = length - 1 - s;
  if (e > 1023) failIo(IO_REAL_OVERFLOW);
  bool normal = e >= -1022;
  int drop = normal ? length - 53 : s - 1074;  // a denormal's last bit is worth 2^-1074
  if (drop > length) return 0;                  // below half the smallest denormal
  std::uint64_t m = q >> drop;  // drop is 3 to 57 here
  std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
  std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || (m & 1) != 0))) ++m;
  // A mantissa that rounded up to 2^53 carries into the exponent by the
  // addition itself, and a denormal that reached 2^52 is the smallest normal.
  std::uint64_t bits = normal ? (static_cast<std::uint64_t>(e + 1023) << 52) + m - (std::uint64_t{1} << 52) : m;
  if (bits >= 0x7FF0000000000000u) failIo(IO_REAL_OVERFLOW);
  return bits;
}

}  // namespace

void nearestQuotient(const TypedValue& typed, double& value) {
  if (typed.P == 0) {
    value = 0.0;
    return;
  }
  std::uint64_t bits = quotientBits(typed);
  if (bits != 0 && typed.negative) bits |= std::uint64_t{1} << 63;  // an underflow is zero, not -0
  value = bitCast<double>(bits);
}

}  // namespace korap
