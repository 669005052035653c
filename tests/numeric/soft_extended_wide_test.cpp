// SPDX-License-Identifier: MIT
// The 128-bit steps of the software extended type. The 64-bit-only form is the
// one 32-bit machines run, where no wider integer can check it, so it is pinned
// three ways: results worked out by hand at the carries and borrows each step
// must get right, the identity q × divisor + remainder = dividend for its
// division on every machine, and, where the compiler has unsigned __int128, bit
// for bit agreement with the __int128 form on edge and random operands.
#include "numeric/soft/soft_extended_wide.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>

namespace korap::soft {
namespace {

namespace p = portable;

// Checks the portable 128-bit steps with two tables of fixed cases and two loops over
// pseudo-random operands. The tables call each step while they are being built and then compare
// the stored results half by half. Both loops draw from one generator of edge-heavy values and
// reduce the dividend's high half modulo the divisor before dividing. The identity loop rebuilds
// the dividend with the portable product and sum, so a fault in either of those shows up there as
// a division failure.
constexpr std::uint64_t ALL = ~0ull;
constexpr std::uint64_t TOP = 1ull << 63;

bool same(p::Wide a, p::Wide b) { return a.high == b.high && a.low == b.low; }

std::string show(p::Wide m) {
  // The text takes 35 characters, two 16-digit halves plus braces and a space, and the terminator
  // makes 36, so 48 is enough.
  char text[48];
  // The casts match %llx on platforms where std::uint64_t is unsigned long.
  std::snprintf(text, sizeof text, "{%016llx %016llx}", static_cast<unsigned long long>(m.high),
                static_cast<unsigned long long>(m.low));
  return text;
}

struct WideCase {
  const char* edge;
  p::Wide result;
  p::Wide expected;
};

TEST(PortableWide, KnownResults) {
  // A sticky shift ORs "something was lost" into bit 0: 9 >> 2 is 2 and loses a 1, giving 3, while
  // {5, 0} by 65 is 5 >> 1 = 2 with a lost 1, again 3. In the middle column row, with B = 2^32,
  // the product is (B^2 - B + 1)(2B - 1) = (2B - 3)B^2 + (3B - 1), which gives the two halves
  // expected.
  const WideCase cases[] = {
      {"2^63 x 6", p::multiplyFull(TOP, 6), {3, 0}},
      {"(2^64 - 1)^2 = 2^128 - 2^65 + 1", p::multiplyFull(ALL, ALL), {ALL - 1, 1}},
      {"the middle column carries", p::multiplyFull(0xffffffff00000001ull, 0x00000001ffffffffull),
       {0x1fffffffdull, 0x2ffffffffull}},
      {"by zero", p::multiplyFull(ALL, 0), {0, 0}},
      {"shift left by 0", p::shiftLeft({1, 2}, 0), {1, 2}},
      {"shift left across the halves", p::shiftLeft({0, TOP | 1}, 1), {1, 2}},
      {"shift left by 64", p::shiftLeft({5, 7}, 64), {7, 0}},
      {"shift left by 127", p::shiftLeft({0, 3}, 127), {TOP, 0}},
      {"sticky shift by 0 keeps everything", p::shiftRightSticky({1, 1}, 0), {1, 1}},
      {"sticky shift: 9 / 4 with a lost 1", p::shiftRightSticky({0, 9}, 2), {0, 3}},
      {"sticky shift across the halves", p::shiftRightSticky({3, 0}, 1), {1, TOP}},
      {"sticky shift by 64, low half lost", p::shiftRightSticky({6, 1}, 64), {0, 7}},
      {"sticky shift by 64, nothing lost", p::shiftRightSticky({6, 0}, 64), {0, 6}},
      {"sticky shift by 65, a high bit lost", p::shiftRightSticky({5, 0}, 65), {0, 3}},
      {"sticky shift by 127", p::shiftRightSticky({TOP, 0}, 127), {0, 1}},
      {"sticky shift by 128 or more: only whether anything was there", p::shiftRightSticky({0, 1}, 300), {0, 1}},
      {"sticky shift of zero", p::shiftRightSticky({0, 0}, 300), {0, 0}},
      {"sum carries into the high half", p::addOrSubtract({0, ALL}, {0, 1}, false), {1, 0}},
      {"sum wraps modulo 2^128", p::addOrSubtract({ALL, ALL}, {0, 1}, false), {0, 0}},
      {"difference borrows from the high half", p::addOrSubtract({1, 0}, {0, 1}, true), {0, ALL}},
      {"difference below zero wraps", p::addOrSubtract({0, 1}, {0, 2}, true), {ALL, ALL}},
      {"difference of equal values", p::addOrSubtract({TOP, 5}, {TOP, 5}, true), {0, 0}},
      {"difference of zero", p::addOrSubtract({7, 9}, {0, 0}, true), {7, 9}},
  };
  for (const WideCase& c : cases)
    EXPECT_TRUE(same(c.result, c.expected)) << c.edge << ": " << show(c.result) << ", expected " << show(c.expected);
}

// In each row the dividend's high half is below the divisor, which is what makes the quotient fit
// in 64 bits. Keep this when adding rows.
struct DivisionCase {
  const char* edge;
  p::Wide dividend;
  std::uint64_t divisor;
  std::uint64_t quotient;
  std::uint64_t remainder;
};

TEST(PortableWide, KnownDivisions) {
  // In the row corrected once, the high half divided by the divisor's top 32 bits, 0x80000000,
  // gives 0xfffffffe, one more than the quotient's true first digit 0xfffffffd. The largest
  // quotient checks as ALL x ALL + (ALL - 1) = 2^128 - 2^64 - 1, the dividend.
  const DivisionCase cases[] = {
      {"2^64 / 3", {1, 0}, 3, 0x5555555555555555ull, 1},
      {"a 53-bit divisor, as the quotient of the type uses", {0xfffffffffffffull, 0}, 0x10000000000001ull,
       0xffffffffffffe000ull, 0x2000},
      {"the largest quotient", {ALL - 1, ALL}, ALL, ALL, ALL - 1},
      {"a normalized divisor: no shift", {TOP - 1, 0}, TOP, ALL - 1, 0},
      {"the first digit estimate corrected once", {0x7fffffff00000000ull, 0}, 0x8000000000000001ull,
       0xfffffffdfffffffeull, 0x200000002ull},
      {"the first digit estimate corrected twice", {0x56befa395e3c536cull, 0x1d296588571ceeeeull},
       0x8181e84dfffffffeull, 0xab78fb5aefa5d83full, 0x6cdb610c36689f6cull},
      {"a small divisor", {0, 100}, 7, 14, 2},
      {"by one", {0, 12345}, 1, 12345, 0},
  };
  for (const DivisionCase& c : cases) {
    // Starts as the complement of the expected value, so the check below cannot pass unless the
    // division really writes the remainder.
    std::uint64_t remainder = ~c.remainder;
    const std::uint64_t quotient = p::divideWide(c.dividend, c.divisor, remainder);
    EXPECT_EQ(quotient, c.quotient) << c.edge;
    EXPECT_EQ(remainder, c.remainder) << c.edge;
  }
}

// Operands that sit on the carries: all ones, single bits, 32-bit boundaries.
std::uint64_t edgyOperand(std::mt19937_64& random) {
  static const std::uint64_t EDGES[] = {0, 1, 2, 0xffffffffull, 0x100000000ull, 0xffffffff00000000ull,
                                        TOP - 1, TOP, TOP + 1, ALL - 1, ALL};
  switch (random() % 4) {
    case 0: return EDGES[random() % std::size(EDGES)];
    case 1: return random() >> (random() % 64);  // every width
    // Complementing a narrow value gives a run of leading ones: after a shift by 60 only the low
    // four bits can be zero.
    case 2: return ~(random() >> (random() % 64));
    default: return random();
  }
}

// The division's identity, checked with the portable product and sum alone, so
// it holds on a machine with nothing wider than 64 bits.
TEST(PortableWide, DivisionIdentity) {
  // The fixed seed repeats the same operands on every run, so a failure can be reproduced. Adding
  // or reordering draws changes all later operands.
  std::mt19937_64 random(13);
  for (int k = 0; k < 400000; ++k) {
    std::uint64_t divisor = edgyOperand(random);
    if (divisor == 0) divisor = 1;
    // The reduction keeps the high half below the divisor, so the quotient fits in 64 bits. With
    // divisor 1 it becomes 0.
    const std::uint64_t high = edgyOperand(random) % divisor, low = edgyOperand(random);
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = p::divideWide({high, low}, divisor, remainder);
    // The identity alone would accept a quotient that is too small: 100 / 7 satisfies it as 14
    // rest 2 but also as 13 rest 9. The bound on the remainder leaves one answer.
    ASSERT_LT(remainder, divisor) << show({high, low}) << " / " << divisor;
    // This sum cannot wrap: (2^64 - 1)^2 plus a 64-bit remainder stays below 2^128.
    const p::Wide back = p::addOrSubtract(p::multiplyFull(quotient, divisor), {0, remainder}, false);
    ASSERT_TRUE(same(back, {high, low})) << show({high, low}) << " / " << divisor << " gave " << quotient;
  }
}

#if KORAP_HAVE_INT128

namespace n = native;

p::Wide fromNative(n::Wide m) { return {n::highHalf(m), n::lowHalf(m)}; }
n::Wide toNative(p::Wide m) { return n::makeWide(m.high, m.low); }

TEST(PortableWide, AgreesWithInt128) {
  std::mt19937_64 random(1);
  int differences = 0;
  // Stops after the round that reaches 8 differences, so a broken step does not flood the log. One
  // round can add several, so the final count may exceed 8.
  for (int k = 0; k < 400000 && differences < 8; ++k) {
    const std::uint64_t a = edgyOperand(random), b = edgyOperand(random);
    const p::Wide x{edgyOperand(random), edgyOperand(random)}, y{edgyOperand(random), edgyOperand(random)};
    // The left shift is compared for 0 to 127 only, while the sticky shift runs to 199 to cover
    // counts that push every bit out.
    const int shift = static_cast<int>(random() % 128), farShift = static_cast<int>(random() % 200);
    const bool subtract = (random() & 1) != 0;
    struct {
      const char* step;
      p::Wide portableResult;
      p::Wide nativeResult;
    } const results[] = {
        {"multiplyFull", p::multiplyFull(a, b), fromNative(n::multiplyFull(a, b))},
        {"shiftLeft", p::shiftLeft(x, shift), fromNative(n::shiftLeft(toNative(x), shift))},
        {"shiftRightSticky", p::shiftRightSticky(x, farShift), fromNative(n::shiftRightSticky(toNative(x), farShift))},
        {"addOrSubtract", p::addOrSubtract(x, y, subtract),
         fromNative(n::addOrSubtract(toNative(x), toNative(y), subtract))},
    };
    for (const auto& r : results)
      if (!same(r.portableResult, r.nativeResult)) {
        ++differences;
        ADD_FAILURE() << r.step << " on " << a << ", " << b << ", " << show(x) << ", " << show(y) << ", shifts "
                      << shift << "/" << farShift << ": " << show(r.portableResult) << " against "
                      << show(r.nativeResult);
      }
    // Both halves of x can be drawn as 0, so the two forms must also agree on the count for zero.
    if (p::leadingZeros(x) != n::leadingZeros(toNative(x))) {
      ++differences;
      ADD_FAILURE() << "leadingZeros of " << show(x);
    }
    // The same preconditions as in the identity test: a nonzero divisor and a high half below it.
    const std::uint64_t divisor = b == 0 ? 1 : b, high = x.high % divisor;
    std::uint64_t portableRemainder = 0, nativeRemainder = 0;
    const std::uint64_t portableQuotient = p::divideWide({high, x.low}, divisor, portableRemainder);
    const std::uint64_t nativeQuotient = n::divideWide(n::makeWide(high, x.low), divisor, nativeRemainder);
    if (portableQuotient != nativeQuotient || portableRemainder != nativeRemainder) {
      ++differences;
      ADD_FAILURE() << "divideWide of " << show({high, x.low}) << " by " << divisor;
    }
  }
  EXPECT_EQ(differences, 0);
}

#endif

}  // namespace
}  // namespace korap::soft
