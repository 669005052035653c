// SPDX-License-Identifier: MIT
// Natural numbers of up to BIG_LIMBS 64-bit words, in a fixed array, for the
// exact determinant: the number the Chinese remainder theorem rebuilds from
// its mixed-radix digits, the denominators' product and the two sides of the
// final comparison. Only the few
// operations those need are here, each on whole numbers in place; none
// allocates.
#pragma once

#include <cstdint>

namespace korap {

// Words of the largest number held: the largest determinant bound the exact
// determinant accepts (61 x 4320 bits), a denominator factor up to 60 x 99
// bits beyond it, the double's scale (up to 2^1126) and a margin.
constexpr int BIG_LIMBS = 4400;

// value = sum of limb[k] x 2^(64 k), k < size; limb[size - 1] != 0, zero is size 0.
struct BigNatural {
  std::uint64_t limb[BIG_LIMBS];
  int size = 0;
};

// setWord: x = w.
void setWord(BigNatural& x, const std::uint64_t& w);

// multiplyWord: x = x w.
//   2^64 - 1 times 2^64 - 1 -> limbs (1, 2^64 - 2)
//   x  [in,out] BigNatural; the product must fit BIG_LIMBS words.  w  [in] word.
void multiplyWord(BigNatural& x, const std::uint64_t& w);

// multiplyAddTwoWords: x = x m + a, m = mHigh 2^64 + mLow and a = aHigh 2^64 +
// aLow: two steps of Horner's rule in one pass over x.
//   x = 1, m = 2^64, a = 2^64 + 1 -> limbs (1, 2)
//   x  [in,out] BigNatural; the result must fit BIG_LIMBS words.
//   mHigh, mLow, aHigh, aLow  [in] words.
void multiplyAddTwoWords(BigNatural& x, const std::uint64_t& mHigh, const std::uint64_t& mLow,
                         const std::uint64_t& aHigh, const std::uint64_t& aLow);

// addWord: x = x + w.
//   x  [in,out] BigNatural.  w  [in] word.
void addWord(BigNatural& x, const std::uint64_t& w);

// shiftLeft: x = x 2^bits.
//   x  [in,out] BigNatural.  bits  [in] 0 <= bits.
void shiftLeft(BigNatural& x, const std::int64_t& bits);

// multiplyPowerOfTen: x = x 10^k, nineteen decimal digits a step.
//   x  [in,out] BigNatural.  k  [in] 0 <= k.
void multiplyPowerOfTen(BigNatural& x, const std::int64_t& k);

// subtract: r = a - b, for a >= b; r may be a or b.
//   a, b  [in] BigNatural, a >= b.  r  [out] BigNatural.
void subtract(const BigNatural& a, const BigNatural& b, BigNatural& r);

// compare: order = -1, 0 or 1 as a < b, a = b or a > b.
//   a, b  [in] BigNatural.  order  [out] int.
void compare(const BigNatural& a, const BigNatural& b, int& order);

// bitLength: bits = the number of binary digits of x, 0 for zero.
//   2^64 -> 65.  x  [in] BigNatural.  bits  [out] 0 <= bits <= 64 BIG_LIMBS.
void bitLength(const BigNatural& x, std::int64_t& bits);

}  // namespace korap
