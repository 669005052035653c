// SPDX-License-Identifier: MIT
// The fixed-size natural numbers' operations, word by word from the lowest.
#include "numeric/big_natural.h"

#include <bit>
#include <cassert>

#include "base/wide_multiply.h"

namespace korap {
namespace {

// Drops leading zero words, so that size names the highest non-zero one.
void trim(BigNatural& x) {
  while (x.size > 0 && x.limb[x.size - 1] == 0) --x.size;
}

void push(BigNatural& x, const std::uint64_t& w) {
  assert(x.size < BIG_LIMBS);  // every caller's bound keeps its numbers inside
  x.limb[x.size++] = w;
}

}  // namespace

void setWord(BigNatural& x, const std::uint64_t& w) {
  x.size = 0;
  if (w != 0) push(x, w);
}

void multiplyWord(BigNatural& x, const std::uint64_t& w) {
  // Each step: limb x w + carry < 2^128, since (2^64 - 1)^2 + 2^64 - 1 < 2^128.
  std::uint64_t carry = 0;
  for (int k = 0; k < x.size; ++k) {
    std::uint64_t hi, lo;
    wideMultiply(x.limb[k], w, hi, lo);
    lo += carry;
    hi += lo < carry ? 1 : 0;
    x.limb[k] = lo;
    carry = hi;
  }
  if (carry != 0) push(x, carry);
  trim(x);
}

void multiplyAddTwoWords(BigNatural& x, const std::uint64_t& mHigh, const std::uint64_t& mLow,
                         const std::uint64_t& aHigh, const std::uint64_t& aLow) {
  // Two rows of carries, each waiting only on itself: S_k = x_k mHigh +
  // hi(S_(k-1)) is x mHigh word by word, and T_k = x_k mLow + hi(T_(k-1)) +
  // lo(S_(k-1)) adds it one word up, so word k of the result is lo(T_k).
  // Neither overflows: (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1. The addend
  // enters as the carries before word 0: aLow into T, aHigh into S.
  // The operands are copied into locals: through the references the
  // compiler would load them again after every store to x, which might alias
  // them, and it kept the carries in memory too.
  const int n = x.size;
  assert(n + 2 <= BIG_LIMBS);
  const std::uint64_t zero = 0, high = mHigh, low = mLow;
  std::uint64_t* limb = x.limb;
  std::uint64_t tHigh = aLow, sHigh = aHigh, sLow = 0;
  for (int k = 0; k < n; ++k) {
    std::uint64_t nextSHigh, nextSLow, nextTHigh, word;
    wideMultiplyAdd(limb[k], high, sHigh, zero, nextSHigh, nextSLow);
    wideMultiplyAdd(limb[k], low, tHigh, sLow, nextTHigh, word);
    limb[k] = word;
    tHigh = nextTHigh;
    sHigh = nextSHigh;
    sLow = nextSLow;
  }
  // Words n and n + 1: what the two rows carry out; x m + a < 2^(64 (n + 2)),
  // so nothing is carried past them.
  std::uint64_t carry, word;
  wideMultiplyAdd(zero, zero, tHigh, sLow, carry, word);
  x.limb[n] = word;
  x.limb[n + 1] = carry + sHigh;
  x.size = n + 2;
  trim(x);
}

void addWord(BigNatural& x, const std::uint64_t& w) {
  std::uint64_t carry = w;
  for (int k = 0; k < x.size && carry != 0; ++k) {
    x.limb[k] += carry;
    carry = x.limb[k] < carry ? 1 : 0;
  }
  if (carry != 0) push(x, carry);
}

void shiftLeft(BigNatural& x, const std::int64_t& bits) {
  assert(bits >= 0);
  if (x.size == 0 || bits == 0) return;
  const std::int64_t words = bits / 64;
  const int part = static_cast<int>(bits % 64);
  assert(x.size + words + 1 <= BIG_LIMBS);
  const int w = static_cast<int>(words);
  x.limb[x.size + w] = 0;
  for (int k = x.size - 1; k >= 0; --k) {
    const std::uint64_t v = x.limb[k];
    if (part == 0) {
      x.limb[k + w] = v;
    } else {
      x.limb[k + w + 1] |= v >> (64 - part);
      x.limb[k + w] = v << part;
    }
  }
  for (int k = 0; k < w; ++k) x.limb[k] = 0;
  x.size += w + 1;
  trim(x);
}

void multiplyPowerOfTen(BigNatural& x, const std::int64_t& k) {
  assert(k >= 0);
  constexpr std::uint64_t TEN_19 = 10000000000000000000u;  // the largest power of ten in a word
  std::int64_t rest = k;
  for (; rest >= 19; rest -= 19) multiplyWord(x, TEN_19);
  std::uint64_t last = 1;
  for (; rest > 0; --rest) last *= 10;
  multiplyWord(x, last);
}

void subtract(const BigNatural& a, const BigNatural& b, BigNatural& r) {
  assert(a.size >= b.size);
  std::uint64_t borrow = 0;
  for (int k = 0; k < a.size; ++k) {
    const std::uint64_t bk = k < b.size ? b.limb[k] : 0;
    const std::uint64_t d = a.limb[k] - bk;
    const std::uint64_t nextBorrow = (a.limb[k] < bk ? 1 : 0) | (d < borrow ? 1 : 0);
    r.limb[k] = d - borrow;
    borrow = nextBorrow;
  }
  assert(borrow == 0);
  r.size = a.size;
  trim(r);
}

void compare(const BigNatural& a, const BigNatural& b, int& order) {
  if (a.size != b.size) {
    order = a.size < b.size ? -1 : 1;
    return;
  }
  for (int k = a.size - 1; k >= 0; --k) {
    if (a.limb[k] != b.limb[k]) {
      order = a.limb[k] < b.limb[k] ? -1 : 1;
      return;
    }
  }
  order = 0;
}

void bitLength(const BigNatural& x, std::int64_t& bits) {
  if (x.size == 0) {
    bits = 0;
    return;
  }
  bits = 64 * static_cast<std::int64_t>(x.size - 1) + std::bit_width(x.limb[x.size - 1]);
}

}  // namespace korap
