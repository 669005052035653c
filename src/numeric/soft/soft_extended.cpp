// SPDX-License-Identifier: MIT
// The software extended arithmetic. Each operand is unpacked into a sign, an
// unbounded binary exponent and a significand normalized to 64 bits (subnormal
// doubles and extended subnormals included); infinities, NaNs and zeros leave
// first. The finite result is formed exactly, or with the bits it loses folded
// into one sticky bit, in a 128-bit integer, and roundExtended rounds it once to
// the extended format. storeDouble rounds an extended value to a double in the
// same way. Only integer operations are used; the 128-bit ones are those of
// soft_extended_wide.h, on unsigned __int128 or on 64-bit halves as the build
// chose, with the same results.
#include "numeric/soft/soft_extended.h"

#include "base/failure.h"
#include "base/library_gaps.h"
#include "numeric/soft/soft_extended_wide.h"

namespace korap::soft {

namespace {

using wide::Wide;

constexpr std::uint64_t TOP = 1ull << 63;    // the explicit leading significand bit
constexpr std::uint64_t QUIET = 1ull << 62;  // the quiet bit of an extended NaN
constexpr std::uint64_t DOUBLE_FRACTION = (1ull << 52) - 1;
constexpr int DOUBLE_BIAS = 1023;
constexpr std::uint64_t DOUBLE_INFINITY_BITS = 0x7ffull << 52;

enum class Kind : unsigned char { ZERO, FINITE, INFINITE, NOT_A_NUMBER };

// A finite non-zero operand is (-1)^negative x significand x 2^(exponent - 63)
// with the top bit of significand set; a NaN keeps its significand for
// propagation.
struct Operand {
  Kind kind;
  bool negative;
  int exponent;
  std::uint64_t significand;
};

SoftExtended zero(bool negative) { return {0, 0, negative}; }
SoftExtended infinity(bool negative) { return {TOP, EXTENDED_SPECIAL, negative}; }
// The NaN the x87 unit gives for an invalid operation.
SoftExtended defaultNaN() { return {TOP | QUIET, EXTENDED_SPECIAL, true}; }
SoftExtended quietNaN(const Operand& a) { return {a.significand | TOP | QUIET, EXTENDED_SPECIAL, a.negative}; }

Operand unpack(double a) {
  const std::uint64_t bits = bitCast<std::uint64_t>(a);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & DOUBLE_FRACTION;
  if (biased == 0x7ff) {
    if (fraction == 0) return {Kind::INFINITE, negative, 0, TOP};
    return {Kind::NOT_A_NUMBER, negative, 0, TOP | (fraction << 11)};
  }
  if (biased == 0) {
    if (fraction == 0) return {Kind::ZERO, negative, 0, 0};
    // Subnormal: fraction x 2^-1074, normalized.
    const int shift = std::countl_zero(fraction);
    return {Kind::FINITE, negative, 63 - 1074 - shift, fraction << shift};
  }
  return {Kind::FINITE, negative, biased - DOUBLE_BIAS, TOP | (fraction << 11)};
}

Operand unpack(SoftExtended a) {
  if (a.exponent == EXTENDED_SPECIAL) {
    if (a.significand == TOP) return {Kind::INFINITE, a.negative, 0, TOP};
    return {Kind::NOT_A_NUMBER, a.negative, 0, a.significand};
  }
  if (a.exponent == 0) {
    if (a.significand == 0) return {Kind::ZERO, a.negative, 0, 0};
    const int shift = std::countl_zero(a.significand);
    return {Kind::FINITE, a.negative, 1 - EXTENDED_BIAS - shift, a.significand << shift};
  }
  return {Kind::FINITE, a.negative, a.exponent - EXTENDED_BIAS, a.significand};
}

// The extended value nearest to (-1)^negative x m x 2^e, ties to even; m is not
// zero. When its lowest bit is a sticky bit, m has at least 66 significant bits,
// so normalizing leaves that bit below the rounding position.
SoftExtended roundExtended(bool negative, int e, Wide m) {
  const int shift = wide::leadingZeros(m);
  m = wide::shiftLeft(m, shift);
  e -= shift;
  // The leading bit is now bit 127, worth 2^(e + 127).
  int biased = e + 127 + EXTENDED_BIAS;
  if (biased <= 0) {  // below the normal range: fewer bits are kept
    m = wide::shiftRightSticky(m, 1 - biased);
    biased = 0;
  }
  std::uint64_t kept = wide::highHalf(m);
  const std::uint64_t rest = wide::lowHalf(m);
  // Up when above half, or on a tie to an odd value; computed without a branch,
  // since the rounding direction of arbitrary results is a coin toss.
  kept += static_cast<std::uint64_t>(rest > TOP) | (static_cast<std::uint64_t>(rest == TOP) & kept);
  if (kept == 0 && biased != 0) {  // carried out of a normal significand: the next binade
    kept = TOP;
    ++biased;
  }
  if (biased == 0 && kept >= TOP) biased = 1;  // a subnormal rounded up to the smallest normal
  if (biased >= EXTENDED_SPECIAL) return infinity(negative);
  if (kept == 0) return zero(negative);
  return {kept, static_cast<std::uint16_t>(biased), negative};
}

SoftExtended pack(const Operand& a) {
  switch (a.kind) {
    case Kind::ZERO: return zero(a.negative);
    case Kind::INFINITE: return infinity(a.negative);
    case Kind::NOT_A_NUMBER: return quietNaN(a);
    case Kind::FINITE: break;
  }
  return roundExtended(a.negative, a.exponent - 63, wide::makeWide(0, a.significand));
}

SoftExtended product(const Operand& a, const Operand& b) {
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::NOT_A_NUMBER) return quietNaN(a);
  if (b.kind == Kind::NOT_A_NUMBER) return quietNaN(b);
  if (a.kind == Kind::INFINITE || b.kind == Kind::INFINITE) {
    if (a.kind == Kind::ZERO || b.kind == Kind::ZERO) return defaultNaN();  // 0 x infinity
    return infinity(negative);
  }
  if (a.kind == Kind::ZERO || b.kind == Kind::ZERO) return zero(negative);
  // Two 64-bit significands give an exact product of at most 128 bits.
  return roundExtended(negative, a.exponent + b.exponent - 126, wide::multiplyFull(a.significand, b.significand));
}

// a / b where b is a double operand, whose significand has at most 53 bits.
SoftExtended quotient(const Operand& a, const Operand& b) {
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::NOT_A_NUMBER) return quietNaN(a);
  if (b.kind == Kind::NOT_A_NUMBER) return quietNaN(b);
  if (a.kind == Kind::INFINITE) return b.kind == Kind::INFINITE ? defaultNaN() : infinity(negative);
  if (b.kind == Kind::INFINITE) return zero(negative);
  if (b.kind == Kind::ZERO) return a.kind == Kind::ZERO ? defaultNaN() : infinity(negative);
  if (a.kind == Kind::ZERO) return zero(negative);
  // 2^64 x a's significand over b's 53 bits: a quotient of 75 or 76 bits, the
  // remainder becoming the sticky bit. Its upper 11 or 12 bits come from a
  // 64-bit division, the lower 64 from dividing the remainder, which is below
  // the divisor, by it once more.
  const std::uint64_t divisor = b.significand >> 11;
  const std::uint64_t high = a.significand / divisor;
  std::uint64_t remainder = a.significand - high * divisor;
  const std::uint64_t low = wide::divideWide(wide::makeWide(remainder, 0), divisor, remainder);
  return roundExtended(negative, a.exponent - b.exponent - 75, wide::makeWide(high, low | (remainder != 0 ? 1 : 0)));
}

SoftExtended sum(Operand a, Operand b) {
  if (a.kind == Kind::NOT_A_NUMBER) return quietNaN(a);
  if (b.kind == Kind::NOT_A_NUMBER) return quietNaN(b);
  if (a.kind == Kind::INFINITE || b.kind == Kind::INFINITE) {
    if (a.kind == Kind::INFINITE && b.kind == Kind::INFINITE && a.negative != b.negative) return defaultNaN();
    return infinity(a.kind == Kind::INFINITE ? a.negative : b.negative);
  }
  if (a.kind == Kind::ZERO && b.kind == Kind::ZERO) return zero(a.negative && b.negative);
  if (a.kind == Kind::ZERO) return pack(b);
  if (b.kind == Kind::ZERO) return pack(a);

  // Make a the larger magnitude; it decides the sign. The order of the operands
  // and their signs are as good as random, so they are selected, not branched on.
  const bool swap = a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
  const Operand big = swap ? b : a, small = swap ? a : b;
  // Both significands with 63 zero bits below them (room for a carry above);
  // small's bits shifted out beyond those become the sticky bit, which happens
  // only when it lies below big's last bit, so the result keeps 126 bits or more.
  const Wide x = wide::makeWide(big.significand >> 1, big.significand << 63);
  const Wide y = wide::shiftRightSticky(wide::makeWide(small.significand >> 1, small.significand << 63),
                                        big.exponent - small.exponent);
  // Opposite signs subtract; the difference is never negative, big being the larger.
  const Wide total = wide::addOrSubtract(x, y, big.negative != small.negative);
  if (wide::isZero(total)) return zero(false);  // exact cancellation is +0 when rounding to nearest
  return roundExtended(big.negative, big.exponent - 126, total);
}

}  // namespace

SoftExtended fromDouble(double a) { return pack(unpack(a)); }

SoftExtended multiply(double a, double b) { return product(unpack(a), unpack(b)); }
SoftExtended multiply(SoftExtended a, double b) { return product(unpack(a), unpack(b)); }
SoftExtended divide(SoftExtended a, double b) { return quotient(unpack(a), unpack(b)); }

SoftExtended subtract(double a, SoftExtended b) {
  Operand negated = unpack(b);
  negated.negative = !negated.negative;
  return sum(unpack(a), negated);
}

SoftExtended add(SoftExtended a, double b) { return sum(unpack(a), unpack(b)); }

namespace {

bool isNaN(SoftExtended a) { return a.exponent == EXTENDED_SPECIAL && a.significand != TOP; }
bool isZero(SoftExtended a) { return a.exponent == 0 && a.significand == 0; }

// Magnitudes are ordered as the exponent field above the significand.
bool smallerMagnitude(SoftExtended a, SoftExtended b) {
  return a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand);
}

}  // namespace

bool isLess(SoftExtended a, SoftExtended b) {
  if (isNaN(a) || isNaN(b)) return false;
  if (isZero(a) && isZero(b)) return false;  // -0 == +0
  if (a.negative != b.negative) return a.negative;
  return a.negative ? smallerMagnitude(b, a) : smallerMagnitude(a, b);
}

bool isGreater(SoftExtended a, SoftExtended b) { return isLess(b, a); }

double storeDouble(SoftExtended a) {
  const Operand x = unpack(a);
  const std::uint64_t sign = x.negative ? 1ull << 63 : 0;
  switch (x.kind) {
    case Kind::NOT_A_NUMBER: failMath(MATH_INVALID);
    case Kind::INFINITE: failMath(MATH_OVERFLOW);
    case Kind::ZERO: return bitCast<double>(sign);
    case Kind::FINITE: break;
  }
  const int biased = x.exponent + DOUBLE_BIAS;
  if (biased >= 0x7ff) failMath(MATH_OVERFLOW);  // 2^1024 or more before rounding

  // Keep 53 bits of a normal result, fewer of a subnormal one; a value below a
  // quarter of the smallest subnormal rounds to zero whatever its bits.
  const int dropped = biased >= 1 ? 11 : 11 + 1 - biased;
  std::uint64_t kept = 0;
  if (dropped < 64) {
    kept = x.significand >> dropped;
    const std::uint64_t rest = x.significand & ((1ull << dropped) - 1);
    const std::uint64_t half = 1ull << (dropped - 1);
    kept += static_cast<std::uint64_t>(rest > half) | (static_cast<std::uint64_t>(rest == half) & kept);
  } else if (dropped == 64) {  // all bits dropped: up to the smallest subnormal beyond half of it
    kept = x.significand > TOP ? 1 : 0;
  }  // 65 or more: below half the smallest subnormal, so zero
  // A normal significand sits on the exponent field minus its hidden bit; a
  // carry out of it, or out of a subnormal, moves into the exponent field.
  const std::uint64_t bits = biased >= 1 ? (static_cast<std::uint64_t>(biased - 1) << 52) + kept : kept;
  if (bits >= DOUBLE_INFINITY_BITS) failMath(MATH_OVERFLOW);
  return bitCast<double>(sign | bits);
}

}  // namespace korap::soft
