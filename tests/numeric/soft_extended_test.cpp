// SPDX-License-Identifier: MIT
// The software extended type against the x87 unit, bit for bit. Every operation
// the numerical core performs is run on millions of operand sets drawn from
// families that break emulations (random bits, exact ties, results beside a
// power of two, subnormal and near-overflow results, cancellation, zeros of both
// signs, subnormal operands), once with SoftExtended and once with long double;
// the two 80-bit results must agree in sign, exponent and significand, and their
// stores into a double in every bit or in the failure they raise. The count per
// operation is KORAP_SOFT_PAIRS (default 3,000,000), the seed KORAP_SOFT_SEED.
// Only an x86 machine has that reference; elsewhere those tests are skipped, and
// the results worked out by hand at the top are what checks the type.
#include "numeric/soft/soft_extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "base/failure.h"

namespace korap {
namespace {

using soft::SoftExtended;

constexpr std::uint64_t TOP = 1ull << 63;
constexpr std::uint64_t ALL_ONES = ~0ull;

std::uint64_t bitsOf(double d) { return std::bit_cast<std::uint64_t>(d); }

struct MathFailure {
  int number;
};

void throwMathFailure(char, int number) { throw MathFailure{number}; }

bool sameFields(SoftExtended a, SoftExtended b) {
  return a.significand == b.significand && a.exponent == b.exponent && a.negative == b.negative;
}

// ---- results worked out by hand, on every machine --------------------------------

struct KnownCase {
  const char* edge;
  SoftExtended result;
  SoftExtended expected;
};

TEST(SoftExtended, KnownResults) {
  const SoftExtended one{TOP, 16383, false};
  const KnownCase cases[] = {
      {"1 + 2^-63 is kept", soft::add(one, 0x1p-63), {TOP | 1, 16383, false}},
      {"1 + 2^-64 ties down to even", soft::add(one, 0x1p-64), one},
      {"(1 + 2^-63) + 2^-64 ties up to even", soft::add({TOP | 1, 16383, false}, 0x1p-64), {TOP | 2, 16383, false}},
      {"1 - 2^-65 ties up to 1", soft::subtract(1.0, {TOP, 16383 - 65, false}), one},
      {"-0 - +0 is -0", soft::subtract(-0.0, {0, 0, false}), {0, 0, true}},
      {"-0 - -0 is +0", soft::subtract(-0.0, {0, 0, true}), {0, 0, false}},
      {"-1.5 - -1.5 is +0", soft::subtract(-1.5, {3ull << 62, 16383, true}), {0, 0, false}},
      {"-0 + -0 is -0", soft::add({0, 0, true}, -0.0), {0, 0, true}},
      {"-0 x 3 is -0", soft::multiply(-0.0, 3.0), {0, 0, true}},
      {"1 / 3 rounds up in the last bit", soft::divide(one, 3.0), {0xaaaaaaaaaaaaaaabull, 16381, false}},
      {"a subnormal double operand is normalized", soft::fromDouble(0x3p-1074), {3ull << 62, 16383 - 1073, false}},
      {"the smallest double squared is a normal extended",
       soft::multiply(0x1p-1074, -0x1p-1074), {TOP, 16383 - 2148, true}},
      {"beyond the extended range: an infinity", soft::multiply({ALL_ONES, 0x7ffe, false}, 2.0), {TOP, 0x7fff, false}},
      {"below the normal range: an extended subnormal", soft::divide({TOP, 1, true}, 2.0), {TOP >> 1, 0, true}},
      {"half the smallest extended subnormal ties to zero", soft::divide({1, 0, false}, 2.0), {0, 0, false}},
      {"three halves of it tie to even", soft::multiply({1, 0, false}, 1.5), {2, 0, false}},
      {"a subnormal tie rounds up to the smallest normal", soft::divide({ALL_ONES, 1, false}, 2.0), {TOP, 1, false}},
  };
  for (const KnownCase& c : cases)
    EXPECT_TRUE(sameFields(c.result, c.expected)) << c.edge << ": significand " << std::hex << c.result.significand
                                                 << ", exponent " << std::dec << c.result.exponent;
}

struct KnownStore {
  const char* edge;
  SoftExtended value;
  int failure;  // 0, or the MATH_ number raised
  std::uint64_t bits;
};

TEST(SoftExtended, KnownStores) {
  setFailureTrap(throwMathFailure);
  const KnownStore cases[] = {
      {"1 + 2^-53 ties down", {TOP | (1ull << 10), 16383, false}, 0, bitsOf(1.0)},
      {"1 + 3 x 2^-53 ties up", {TOP | (3ull << 10), 16383, false}, 0, bitsOf(0x1.0000000000002p0)},
      {"half the smallest subnormal ties to +0", soft::multiply(0x1p-1074, 0.5), 0, 0},
      {"and to -0 when negative", soft::multiply(-0x1p-1074, 0.5), 0, bitsOf(-0.0)},
      {"1.5 smallest subnormals tie to 2", soft::multiply(0x1p-1074, 1.5), 0, 2},
      {"2.5 smallest subnormals tie to 2", soft::multiply(0x1p-1074, 2.5), 0, 2},
      {"an extended subnormal is +0", {1, 0, false}, 0, 0},
      {"just below the overflow midpoint: the largest double", {0xfffffffffffffbffull, 16383 + 1023, true}, 0,
       bitsOf(-0x1.fffffffffffffp1023)},
      {"on the overflow midpoint", {0xfffffffffffffc00ull, 16383 + 1023, false}, MATH_OVERFLOW, 0},
      {"2^1200", soft::multiply(0x1p600, 0x1p600), MATH_OVERFLOW, 0},
      {"an infinity", {TOP, 0x7fff, true}, MATH_OVERFLOW, 0},
      {"a NaN", soft::multiply(0.0, std::numeric_limits<double>::infinity()), MATH_INVALID, 0},
  };
  for (const KnownStore& c : cases) {
    int failure = 0;
    std::uint64_t bits = 0;
    try {
      bits = bitsOf(soft::storeDouble(c.value));
    } catch (const MathFailure& f) {
      failure = f.number;
    }
    EXPECT_EQ(failure, c.failure) << c.edge;
    EXPECT_EQ(bits, c.bits) << c.edge;
  }
  setFailureTrap(nullptr);
}

#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64

// ---- the two representations of one value ----------------------------------

long double hardFromFields(std::uint64_t significand, std::uint16_t exponent, bool negative) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint16_t signExponent = static_cast<std::uint16_t>(exponent | (negative ? 0x8000 : 0));
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

SoftExtended fieldsOf(long double v) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof v);
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&signExponent, bytes + 8, 2);
  return {significand, static_cast<std::uint16_t>(signExponent & 0x7fff), (signExponent & 0x8000) != 0};
}

bool isNaN(SoftExtended a) { return a.exponent == 0x7fff && a.significand != TOP; }

// NaNs agree whatever their payloads; everything else in every field.
bool sameExtended(SoftExtended s, long double h) {
  const SoftExtended f = fieldsOf(h);
  if (std::isnan(h) || isNaN(s)) return std::isnan(h) && isNaN(s);
  return s.significand == f.significand && s.exponent == f.exponent && s.negative == f.negative;
}

// One extended operand in both representations, from the same bits.
struct Ext {
  SoftExtended soft;
  long double hard;
};

Ext extFromFields(std::uint64_t significand, int exponent, bool negative) {
  const auto e = static_cast<std::uint16_t>(exponent);
  return {{significand, e, negative}, hardFromFields(significand, e, negative)};
}

Ext extFromHard(long double v) { return {fieldsOf(v), v}; }

// ---- stores: the double, or the failure raised --------------------------------

struct Stored {
  int failure;  // 0, or the MATH_ number raised
  std::uint64_t bits;
  bool operator==(const Stored&) const = default;
};

Stored softStore(SoftExtended x) {
  try {
    return {0, bitsOf(soft::storeDouble(x))};
  } catch (const MathFailure& f) {
    return {f.number, 0};
  }
}

// The x87 conversion itself, with overflow masked, is the reference: it gives an
// infinity exactly when the rounded value is beyond the largest double.
Stored hardStore(long double x) {
  if (std::isnan(x)) return {MATH_INVALID, 0};
  const double d = static_cast<double>(x);
  if (std::isinf(d)) return {MATH_OVERFLOW, 0};
  return {0, bitsOf(d)};
}

// ---- the operations --------------------------------------------------------------

enum class Op { FROM_DOUBLE, MULTIPLY_DOUBLES, MULTIPLY, DIVIDE, SUBTRACT, ADD };

struct Operands {
  Ext x;
  double a;
  double b;
};

struct Result {
  SoftExtended soft;
  long double hard;
};

// The hardware side is written as extended.h writes it.
Result apply(Op op, const Operands& o) {
  switch (op) {
    case Op::FROM_DOUBLE: return {soft::fromDouble(o.a), static_cast<long double>(o.a)};
    case Op::MULTIPLY_DOUBLES:
      return {soft::multiply(o.a, o.b), static_cast<long double>(o.a) * static_cast<long double>(o.b)};
    case Op::MULTIPLY: return {soft::multiply(o.x.soft, o.b), o.x.hard * static_cast<long double>(o.b)};
    case Op::DIVIDE: return {soft::divide(o.x.soft, o.b), o.x.hard / static_cast<long double>(o.b)};
    case Op::SUBTRACT: return {soft::subtract(o.a, o.x.soft), static_cast<long double>(o.a) - o.x.hard};
    case Op::ADD: return {soft::add(o.x.soft, o.b), o.x.hard + static_cast<long double>(o.b)};
  }
  return {};
}

std::string hex(std::uint64_t v) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

std::string describe(SoftExtended e) {
  return std::string(e.negative ? "-" : "+") + "(" + std::to_string(e.exponent) + ", " + hex(e.significand) + ")";
}

std::string describe(const Stored& s) {
  return s.failure != 0 ? "failMath(" + std::to_string(s.failure) + ")" : hex(s.bits);
}

// Compares one operand set; on a difference appends a line to the log (the first
// few only) and returns false.
bool check(Op op, const char* family, const Operands& o, std::string& log, int& shown) {
  const Result r = apply(op, o);
  const bool same80 = sameExtended(r.soft, r.hard);
  const Stored s = softStore(r.soft), h = hardStore(r.hard);
  if (same80 && s == h) return true;
  if (shown++ < 8) {
    log += std::string(family) + ": x = " + describe(o.x.soft) + ", a = " + hex(bitsOf(o.a)) +
           ", b = " + hex(bitsOf(o.b)) + ": soft " + describe(r.soft) + " stored " + describe(s) + ", x87 " +
           describe(fieldsOf(r.hard)) + " stored " + describe(h) + "\n";
  }
  return false;
}

// ---- operand families ----------------------------------------------------------

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t bits() { return rng_(); }
  bool coin() { return (rng_() & 1) != 0; }
  int between(int lo, int hi) { return lo + static_cast<int>(rng_() % static_cast<std::uint64_t>(hi - lo + 1)); }

  // A significand with its leading bit at bit 63 and exactly `width` significant
  // bits (the last one set); few bits make exact ties likely.
  std::uint64_t significand(int width) {
    const std::uint64_t keep = ALL_ONES << (64 - width);
    return ((bits() | TOP) & keep) | (1ull << (64 - width));
  }
  // The leading bit and one or two more among the first `width`: products of
  // such significands have long runs of zeros, so a tie can hide a far bit.
  std::uint64_t sparse(int width) {
    std::uint64_t s = TOP;
    for (int k = between(1, 2); k > 0; --k) s |= 1ull << (64 - between(1, width));
    return s;
  }
  // Full width half of the time, any width otherwise.
  int width(int limit) { return coin() ? limit : between(1, limit); }

  // (-1)^negative x significand x 2^(e - 63) as a double, where significand has at
  // most 53 bits; below the normal range its low bits are cut off (never to zero),
  // above it the exponent is capped.
  static double makeDouble(bool negative, int e, std::uint64_t significand) {
    const std::uint64_t sign = negative ? 1ull << 63 : 0;
    std::uint64_t fraction = significand >> 11;  // 53 bits with the leading one
    if (e > 1023) e = 1023;
    if (e >= -1022) return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(e + 1023) << 52) | (fraction & ((1ull << 52) - 1)));
    const int shift = -1022 - e;
    fraction = shift >= 64 ? 0 : fraction >> shift;
    return std::bit_cast<double>(sign | (fraction == 0 ? 1 : fraction));
  }
  double makeDouble(int e, int width) { return makeDouble(coin(), e, significand(width)); }

  // The same as an extended value, subnormal (never zero) below the normal range.
  static Ext makeExt(bool negative, int e, std::uint64_t significand) {
    int biased = e + soft::EXTENDED_BIAS;
    if (biased > 0x7ffe) biased = 0x7ffe;
    if (biased >= 1) return extFromFields(significand, biased, negative);
    const int shift = 1 - biased;
    significand = shift >= 64 ? 0 : significand >> shift;
    return extFromFields(significand == 0 ? 1 : significand, 0, negative);
  }
  Ext makeExt(int e, int width) { return makeExt(coin(), e, significand(width)); }

  // Any double but infinities and NaNs; a quarter of them subnormal or tiny.
  double anyDouble() { return makeDouble(between(-1074, 1023), width(53)); }
  double subnormalDouble() { return makeDouble(between(-1074, -1023), width(53)); }
  double moderateDouble() { return makeDouble(between(-300, 300), width(53)); }
  // Extended values mostly near the double range, a quarter anywhere in the
  // extended range, subnormals included.
  Ext anyExt() { return makeExt(between(0, 3) == 0 ? between(-16445, 16383) : between(-1100, 1100), width(64)); }
  Ext moderateExt() { return makeExt(between(-300, 300), width(64)); }

 private:
  std::mt19937_64 rng_;
};

// Exponent of the leading bit of a double, or of an extended operand.
int exponentOf(double d) { return std::ilogb(d); }
int exponentOf(const Ext& x) { return std::ilogb(x.hard); }

long double power(int e) { return std::ldexp(1.0L, e); }

Operands randomBits(Op op, Draw& d) {
  Operands o{d.anyExt(), d.anyDouble(), d.anyDouble()};
  if ((op == Op::ADD || op == Op::SUBTRACT) && d.coin()) {
    // Exponents close enough for the operands to interact.
    const int e = exponentOf(o.x) + d.between(-70, 70);
    o.a = o.b = d.makeDouble(e, d.width(53));
  }
  return o;
}

Operands exactTies(Op op, Draw& d) {
  Operands o{d.moderateExt(), d.moderateDouble(), d.moderateDouble()};
  // Significand widths that add up to 54 or 55 (a tie for the store into a
  // double) or 65 or 66 (a tie for the extended result), when the last bits meet.
  static const int SUMS[] = {54, 55, 65, 66};
  const int total = SUMS[d.between(0, 3)];
  switch (op) {
    case Op::FROM_DOUBLE:
    case Op::MULTIPLY_DOUBLES: {
      const int wa = d.between(std::max(1, total - 53), std::min(53, total - 1));
      o.a = d.makeDouble(d.between(-400, 400), wa);
      o.b = d.makeDouble(d.between(-400, 400), total - wa);
      break;
    }
    case Op::MULTIPLY: {
      if (d.between(0, 3) == 0) {
        // Products that fall among the extended subnormals, where the rounding
        // position moves down and the bits shifted out beyond it must still
        // count: sparse factors, or x = 1 / b modulo 2^64, whose product is
        // m 2^64 + 1, a tie followed by one far bit when the rounding position
        // meets the last bit of m.
        const int eb = d.between(-1074, 1023);
        std::uint64_t xs = d.sparse(64), bs = d.sparse(53);
        if (d.coin()) {
          const std::uint64_t b = (d.bits() >> 11) | (1ull << 52) | 1;
          std::uint64_t inverse = b;  // Newton's iteration, each step doubling the correct low bits
          for (int k = 0; k < 6; ++k) inverse *= 2 - b * inverse;
          bs = b << 11;
          xs = inverse << std::countl_zero(inverse);
        }
        o.b = Draw::makeDouble(d.coin(), eb, bs);
        o.x = Draw::makeExt(d.coin(), d.between(-16445 - 64, -16383) - eb, xs);
        break;
      }
      const int wx = d.between(std::max(1, total - 53), std::min(64, total - 1));
      o.x = d.makeExt(d.between(-400, 400), wx);
      o.b = d.makeDouble(d.between(-400, 400), total - wx);
      break;
    }
    case Op::DIVIDE: {
      // An exact quotient q = x / b of 53, 54, 55 or 63 bits, built as x = q b.
      static const int QUOTIENT_WIDTHS[] = {53, 54, 55, 63};
      const int wq = QUOTIENT_WIDTHS[d.between(0, 3)];
      const int wb = d.between(1, 64 - wq);
      const std::uint64_t q = d.significand(wq) >> (64 - wq), b = d.significand(wb) >> (64 - wb);
      const std::uint64_t x64 = q * b;  // at most 64 bits
      const int shift = std::countl_zero(x64);
      const int eb = d.between(-400, 400);
      o.b = Draw::makeDouble(d.coin(), eb, b << (64 - wb));
      o.x = Draw::makeExt(d.coin(), eb + d.between(-400, 400), x64 << shift);
      break;
    }
    case Op::SUBTRACT:
    case Op::ADD: {
      // A long operand and a short one whose bits fall on and beyond the long
      // one's rounding position (64 bits for the extended sum, 53 for the store).
      const int gap = d.coin() ? d.between(62, 67) : d.between(50, 56);
      const int e = d.between(-400, 400);
      if (d.coin()) {
        o.x = d.makeExt(e, d.coin() ? 64 : d.between(50, 64));
        o.a = o.b = d.makeDouble(e - gap, d.between(1, 3));
      } else {
        o.a = o.b = d.makeDouble(e, 53);
        o.x = d.makeExt(e - gap, d.between(1, 3));
      }
      break;
    }
  }
  return o;
}

// A double near 1 / v, moved by up to two units in the last place.
double nearReciprocal(long double v, Draw& d) {
  double r = static_cast<double>(1.0L / v);
  for (int k = d.between(-2, 2); k != 0; k += (k < 0 ? 1 : -1)) r = std::nextafter(r, k < 0 ? 0.0 : 2 * r);
  return r;
}

// A value a few extended units from v.
long double nudged(long double v, Draw& d) {
  for (int k = d.between(-3, 3); k != 0; k += (k < 0 ? 1 : -1)) v = std::nextafter(v, k < 0 ? 0.0L : 2 * v);
  return v;
}

Operands besidePowerOfTwo(Op op, Draw& d) {
  Operands o{d.moderateExt(), d.moderateDouble(), d.moderateDouble()};
  const int k = d.between(-400, 400);
  if ((op == Op::MULTIPLY || op == Op::DIVIDE) && d.coin()) {
    // Beside the smallest normal extended value (a subnormal that rounds up into
    // the normal range) or the largest power of two (a result that rounds up to
    // an infinity). The double is small for the first, large for the second, so
    // that the extended operand exists.
    const bool bottom = d.coin();
    const int top = bottom ? -16382 + d.between(-2, 1) : 16383 + d.between(-1, 0);
    o.b = d.makeDouble(bottom == (op == Op::MULTIPLY) ? d.between(-300, -1) : d.between(1, 300), d.width(53));
    const long double scaled = op == Op::MULTIPLY ? std::ldexp(1.0L / o.b, top) : std::ldexp(static_cast<long double>(o.b), top);
    o.x = extFromHard(nudged(scaled, d));
    return o;
  }
  switch (op) {
    case Op::FROM_DOUBLE:
      o.a = static_cast<double>(d.coin() ? power(k) : std::nextafter(std::ldexp(1.0, k), 0.0));
      break;
    case Op::MULTIPLY_DOUBLES:
      o.b = std::ldexp(nearReciprocal(o.a, d), d.between(-300, 300));
      break;
    case Op::MULTIPLY:
      o.b = std::ldexp(nearReciprocal(o.x.hard, d), d.between(-300, 300));
      break;
    case Op::DIVIDE: {
      // x = b (1 + j 2^-63) scaled: a quotient a few extended units from 2^k.
      const long double near = static_cast<long double>(o.b) * (1.0L + d.between(-4, 4) * power(-63));
      o.x = extFromHard(std::ldexp(near, k));
      break;
    }
    case Op::SUBTRACT:
    case Op::ADD: {
      // One operand on or next to 2^k, the other small, of either sign: the
      // result crosses the power of two or stays just beside it.
      static const std::uint64_t BESIDE[] = {TOP, TOP | 1, ALL_ONES, ALL_ONES - 1, TOP | (1ull << 11), ALL_ONES << 11};
      const std::uint64_t s = BESIDE[d.between(0, 5)];
      const bool negative = d.coin();
      const int gap = d.between(0, 70);
      if (op == Op::ADD) {
        o.x = Draw::makeExt(negative, k, s);
        o.b = d.makeDouble(k - gap, d.width(53));
      } else {
        o.a = Draw::makeDouble(negative, k, s & (ALL_ONES << 11));
        o.x = d.makeExt(k - gap, d.width(64));
      }
      break;
    }
  }
  return o;
}

// Results of two operands whose exponents add (or subtract) to `target`.
void aimAt(Op op, int target, Operands& o, Draw& d) {
  switch (op) {
    case Op::FROM_DOUBLE:
    case Op::MULTIPLY_DOUBLES: {
      const int ea = d.between(std::max(-1074, target - 1023), std::min(1023, target + 1074));
      o.a = d.makeDouble(ea, d.width(53));
      o.b = d.makeDouble(target - ea, d.width(53));
      break;
    }
    case Op::MULTIPLY:
    case Op::DIVIDE: {
      const int eb = d.between(-1074, 1023);
      o.b = d.makeDouble(eb, d.width(53));
      o.x = d.makeExt(op == Op::MULTIPLY ? target - eb : target + eb, d.width(64));
      break;
    }
    case Op::SUBTRACT:
    case Op::ADD: break;
  }
}

Operands rangeEdges(Op op, Draw& d) {
  Operands o{d.moderateExt(), d.moderateDouble(), d.moderateDouble()};
  if (op == Op::ADD || op == Op::SUBTRACT || op == Op::FROM_DOUBLE) {
    switch (d.between(0, 2)) {
      case 0: {  // both operands tiny: a sum in or near the subnormal doubles
        o.x = d.makeExt(d.between(-1080, -1000), d.width(64));
        o.a = o.b = d.makeDouble(d.between(-1074, -1000), d.width(53));
        break;
      }
      case 1: {  // both near the largest double, of one sign: the store may overflow
        const bool negative = d.coin();
        o.x = Draw::makeExt(negative, d.between(1020, 1023), d.significand(d.width(64)));
        o.a = o.b = Draw::makeDouble(negative != (op == Op::SUBTRACT), d.between(1000, 1023), d.significand(53));
        break;
      }
      default: {  // on the midpoint between the largest double and 2^1024, or beside it
        const bool negative = d.coin();
        o.x = Draw::makeExt(negative, 1023, 0xfffffffffffffc00ull + d.between(-3, 3));
        o.a = o.b = Draw::makeDouble(d.coin(), 1023 - d.between(54, 75), d.significand(d.between(1, 53)));
        break;
      }
    }
    return o;
  }
  // Products and quotients near the edges of the double range (where the store
  // becomes subnormal or overflows) and of the extended range.
  int target;
  switch (op == Op::MULTIPLY_DOUBLES ? d.between(0, 1) : d.between(0, 3)) {
    case 0: target = d.between(-1080, -1015); break;
    case 1: target = d.between(1018, 1024); break;
    case 2: target = d.between(-16450, -16375); break;
    default: target = d.between(16375, 16384); break;
  }
  aimAt(op, target, o, d);
  return o;
}

Operands cancellation(Op op, Draw& d) {
  Operands o{d.moderateExt(), d.anyDouble(), d.anyDouble()};
  switch (op) {
    case Op::FROM_DOUBLE: o.a = d.coin() ? -0.0 : 0.0; break;
    case Op::MULTIPLY_DOUBLES:
    case Op::MULTIPLY:
    case Op::DIVIDE:
      // Products and quotients too small for any double, or for the extended format.
      aimAt(op, op == Op::MULTIPLY_DOUBLES || d.coin() ? d.between(-1200, -1075) : d.between(-16600, -16446), o, d);
      break;
    case Op::SUBTRACT:
    case Op::ADD: {
      // The extended operand equal to the double (with opposite sign for the sum),
      // or a few last-place units away from it: the result is +0 or exact and tiny.
      const double v = op == Op::ADD ? o.b : o.a;
      const long double same = op == Op::ADD ? -static_cast<long double>(v) : static_cast<long double>(v);
      const int units = d.coin() ? 0 : d.between(-2047, 2047);
      o.x = extFromHard(same + units * std::ldexp(1.0L, exponentOf(v) - 63));
      break;
    }
  }
  return o;
}

Operands zeros(Op op, Draw& d) {
  Operands o = randomBits(op, d);
  const int which = d.between(1, 7);  // a non-empty set of the three operands
  if (which & 1) o.x = extFromFields(0, 0, d.coin());
  if (which & 2) o.a = d.coin() ? -0.0 : 0.0;
  if (which & 4) o.b = d.coin() ? -0.0 : 0.0;
  return o;
}

Operands subnormalOperands(Op, Draw& d) {
  Operands o{d.anyExt(), d.anyDouble(), d.anyDouble()};
  if (d.between(0, 3) != 0) o.a = d.subnormalDouble();
  if (d.between(0, 3) != 0) o.b = d.subnormalDouble();
  switch (d.between(0, 2)) {
    case 0: o.x = extFromFields(d.bits() >> d.between(1, 63), 0, d.coin()); break;  // extended subnormal
    case 1: o.x = d.makeExt(d.between(-1100, -1000), d.width(64)); break;
    default: break;
  }
  return o;
}

struct Family {
  const char* name;
  Operands (*draw)(Op, Draw&);
};

const Family FAMILIES[] = {
    {"random bits", randomBits},
    {"exact ties", exactTies},
    {"beside a power of two", besidePowerOfTwo},
    {"subnormal and near-overflow results", rangeEdges},
    {"cancellation and underflow to zero", cancellation},
    {"zeros of both signs", zeros},
    {"subnormal operands", subnormalOperands},
};

std::uint64_t environmentNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : fallback;
}

class SoftExtendedAgainstX87 : public ::testing::Test {
 protected:
  void SetUp() override { setFailureTrap(throwMathFailure); }
  void TearDown() override { setFailureTrap(nullptr); }

  // Runs the operation on KORAP_SOFT_PAIRS operand sets, shared among the families.
  static void differ(Op op) {
    const std::uint64_t total = environmentNumber("KORAP_SOFT_PAIRS", 3000000);
    const std::uint64_t perFamily = total / std::size(FAMILIES) + 1;
    Draw d(environmentNumber("KORAP_SOFT_SEED", 1) * 7919 + static_cast<std::uint64_t>(op));
    for (const Family& f : FAMILIES) {
      std::string log;
      int shown = 0;
      std::uint64_t differences = 0;
      for (std::uint64_t k = 0; k < perFamily; ++k)
        if (!check(op, f.name, f.draw(op, d), log, shown)) ++differences;
      EXPECT_EQ(differences, 0u) << f.name << " (" << perFamily << " operand sets):\n" << log;
    }
  }
};

TEST_F(SoftExtendedAgainstX87, FromDouble) { differ(Op::FROM_DOUBLE); }
TEST_F(SoftExtendedAgainstX87, MultiplyTwoDoubles) { differ(Op::MULTIPLY_DOUBLES); }
TEST_F(SoftExtendedAgainstX87, MultiplyExtendedByDouble) { differ(Op::MULTIPLY); }
TEST_F(SoftExtendedAgainstX87, DivideExtendedByDouble) { differ(Op::DIVIDE); }
TEST_F(SoftExtendedAgainstX87, SubtractExtendedFromDouble) { differ(Op::SUBTRACT); }
TEST_F(SoftExtendedAgainstX87, AddDoubleToExtended) { differ(Op::ADD); }

// Infinities and NaNs never arise from the program's operands, but the type must
// still follow IEEE 754 with them (NaNs compared as NaNs only).
TEST_F(SoftExtendedAgainstX87, SpecialOperands) {
  const double inf = std::numeric_limits<double>::infinity();
  const double doubles[] = {0.0, -0.0, 1.0, -3.0, 0x1p-1074, -0x1.fffffffffffffp1023, inf, -inf,
                            std::numeric_limits<double>::quiet_NaN()};
  const Ext exts[] = {extFromFields(0, 0, false), extFromFields(0, 0, true), extFromFields(TOP, 16383, true),
                      extFromFields(ALL_ONES, 0x7ffe, false), extFromFields(1, 0, true),
                      extFromFields(TOP, 0x7fff, false), extFromFields(TOP, 0x7fff, true),
                      extFromFields(TOP | (1ull << 62), 0x7fff, true)};
  std::string log;
  int shown = 0;
  int differences = 0;
  for (Op op : {Op::FROM_DOUBLE, Op::MULTIPLY_DOUBLES, Op::MULTIPLY, Op::DIVIDE, Op::SUBTRACT, Op::ADD})
    for (const Ext& x : exts)
      for (double a : doubles)
        for (double b : doubles)
          if (!check(op, "special operands", Operands{x, a, b}, log, shown)) ++differences;
  EXPECT_EQ(differences, 0) << log;
}

// Stores of extended values around every rounding position of the double
// range: widths that put the last bit on the position make exact ties, and the
// overflow midpoint and the subnormal range are covered on purpose.
TEST_F(SoftExtendedAgainstX87, StoreDouble) {
  Draw d(environmentNumber("KORAP_SOFT_SEED", 1) * 7919 + 100);
  const std::uint64_t total = environmentNumber("KORAP_SOFT_PAIRS", 3000000);
  std::string log;
  int shown = 0;
  std::uint64_t differences = 0;
  for (std::uint64_t k = 0; k < total; ++k) {
    Ext x;
    switch (k % 4) {
      case 0: x = d.makeExt(d.between(-1140, 1030), d.width(64)); break;
      case 1: x = d.makeExt(d.between(-1090, -1015), d.between(1, 64)); break;
      case 2: x = Draw::makeExt(d.coin(), 1023, 0xfffffffffffffc00ull + d.between(-4, 4)); break;
      default: x = d.anyExt(); break;
    }
    const Stored s = softStore(x.soft), h = hardStore(x.hard);
    if (s != h) {
      ++differences;
      if (shown++ < 8) log += describe(x.soft) + ": soft " + describe(s) + ", x87 " + describe(h) + "\n";
    }
  }
  EXPECT_EQ(differences, 0u) << log;
}

TEST_F(SoftExtendedAgainstX87, Comparisons) {
  Draw d(environmentNumber("KORAP_SOFT_SEED", 1) * 7919 + 200);
  const std::uint64_t total = environmentNumber("KORAP_SOFT_PAIRS", 3000000) / 3;
  std::string log;
  int shown = 0;
  std::uint64_t differences = 0;
  for (std::uint64_t k = 0; k < total; ++k) {
    Ext x = d.anyExt();
    if (k % 8 == 7) x = extFromFields(TOP | (d.bits() >> 2), 0x7fff, d.coin());  // a NaN
    if (k % 8 == 6) x = extFromFields(0, 0, d.coin());                          // a zero
    Ext y;
    switch (k % 6) {
      case 0: y = d.anyExt(); break;
      case 1: y = x; break;
      case 2: y = extFromHard(std::nextafter(x.hard, d.coin() ? 0.0L : power(20000))); break;  // next value
      case 3: y = extFromHard(-x.hard); break;
      case 4: y = extFromFields(0, 0, d.coin()); break;
      default: y = extFromFields(x.soft.significand, x.soft.exponent, d.coin()); break;
    }
    for (const auto& [p, q] : {std::pair{x, y}, std::pair{y, x}}) {
      const bool less = soft::isLess(p.soft, q.soft), greater = soft::isGreater(p.soft, q.soft);
      if (less != (p.hard < q.hard) || greater != (p.hard > q.hard)) {
        ++differences;
        if (shown++ < 8)
          log += describe(p.soft) + " vs " + describe(q.soft) + ": soft less " + std::to_string(less) +
                 " greater " + std::to_string(greater) + "\n";
      }
    }
  }
  EXPECT_EQ(differences, 0u) << log;
}

// The precision unit loop, step by step: 1 + 2^-k against 1, both ways.
TEST_F(SoftExtendedAgainstX87, EpsilonLoopStopsAtTwoToMinusSixtyFour) {
  const SoftExtended one = soft::fromDouble(1.0);
  double eps = 1.0;
  int halvings = 0;
  SoftExtended y;
  do {
    eps = std::ldexp(eps, -1);
    ++halvings;
    y = soft::add(one, eps);
    EXPECT_TRUE(sameExtended(y, 1.0L + static_cast<long double>(eps))) << "after " << halvings << " halvings";
  } while (soft::isGreater(y, one));
  EXPECT_EQ(halvings, 64);
  EXPECT_EQ(bitsOf(eps), bitsOf(0x1p-64));
}

#else

TEST(SoftExtendedAgainstX87, NeedsAnX87Unit) { GTEST_SKIP() << "no x87 unit to compare with on this machine"; }

#endif

}  // namespace
}  // namespace korap
