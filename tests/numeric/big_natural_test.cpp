// SPDX-License-Identifier: MIT
// The fixed-size natural numbers: carries through every word of a product and
// a sum, two-word steps of Horner's rule against two one-word steps, shifts
// by whole and part words, a borrow through every word, the order of numbers
// of equal and unequal sizes, powers of ten across the nineteen-digit step,
// and bit lengths.
#include "numeric/big_natural.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/wide_multiply.h"

namespace korap {
namespace {

constexpr std::uint64_t MAX = ~std::uint64_t{0};

std::vector<std::uint64_t> words(const BigNatural& x) { return {x.limb, x.limb + x.size}; }

BigNatural of(std::vector<std::uint64_t> w) {
  BigNatural x;
  x.size = static_cast<int>(w.size());
  for (int k = 0; k < x.size; ++k) x.limb[k] = w[k];
  return x;
}

TEST(BigNatural, CarriesThroughEveryWord) {
  static BigNatural x;
  setWord(x, MAX);
  multiplyWord(x, MAX);
  EXPECT_EQ(words(x), (std::vector<std::uint64_t>{1, MAX - 1}));
  x = of({MAX, MAX, MAX});
  addWord(x, 1);
  EXPECT_EQ(words(x), (std::vector<std::uint64_t>{0, 0, 0, 1}));
  multiplyWord(x, 0);
  EXPECT_EQ(x.size, 0);
  addWord(x, 7);
  EXPECT_EQ(words(x), (std::vector<std::uint64_t>{7}));
}

TEST(BigNatural, TwoWordStepCarriesThroughEveryWord) {
  static BigNatural x;
  struct Step {
    std::vector<std::uint64_t> x, m, a, result;  // m and a: low word first
  };
  const Step steps[] = {
      {{1}, {0, 1}, {1, 1}, {1, 2}},                        // the header's example
      {{}, {MAX, MAX}, {MAX, MAX}, {MAX, MAX}},             // zero times anything, plus a
      {{}, {0, 0}, {0, 0}, {}},
      {{7, 7}, {0, 0}, {5, 0}, {5}},                        // times zero
      {{MAX, MAX, MAX}, {MAX, MAX}, {MAX, MAX}, {0, 0, 0, MAX, MAX}},  // 2^320 - 2^192
      {{MAX}, {MAX, 0}, {0, 0}, {1, MAX - 1}},              // one word of m: the top word carries none
  };
  for (const Step& s : steps) {
    x = of(s.x);
    multiplyAddTwoWords(x, s.m[1], s.m[0], s.a[1], s.a[0]);
    EXPECT_EQ(words(x), s.result);
  }
}

TEST(BigNatural, TwoWordStepIsTwoOneWordSteps) {
  // x (p q) + (c q + d) = (x p + c) q + d, for numbers of 0 to 40 words.
  static BigNatural x, y;
  std::mt19937_64 random(4400);
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<std::uint64_t> w(trial % 41);
    for (auto& word : w) word = random() >> (trial % 3 == 0 ? 0 : trial % 64);
    while (!w.empty() && w.back() == 0) w.pop_back();
    const std::uint64_t p = random(), q = random() >> (trial % 64), c = random(), d = random();
    x = y = of(w);
    std::uint64_t mHigh, mLow, aHigh, aLow;
    wideMultiply(p, q, mHigh, mLow);
    wideMultiply(c, q, aHigh, aLow);
    aLow += d;
    aHigh += aLow < d ? 1 : 0;
    multiplyAddTwoWords(x, mHigh, mLow, aHigh, aLow);
    multiplyWord(y, p);
    addWord(y, c);
    multiplyWord(y, q);
    addWord(y, d);
    ASSERT_EQ(words(x), words(y)) << trial;
  }
}

TEST(BigNatural, ShiftsByWholeAndPartWords) {
  static BigNatural x;
  struct Shift {
    std::vector<std::uint64_t> before;
    std::int64_t bits;
    std::vector<std::uint64_t> after;
  };
  const Shift shifts[] = {
      {{1}, 0, {1}},
      {{1}, 64, {0, 1}},
      {{MAX}, 1, {MAX - 1, 1}},
      {{MAX, 1}, 65, {0, MAX - 1, 3}},
      {{std::uint64_t{1} << 63}, 1, {0, 1}},
      {{}, 100, {}},
  };
  for (const Shift& s : shifts) {
    x = of(s.before);
    shiftLeft(x, s.bits);
    EXPECT_EQ(words(x), s.after) << s.bits;
  }
}

TEST(BigNatural, SubtractCompareAndLength) {
  static BigNatural a, b, r;
  a = of({0, 0, 1});
  b = of({1});
  subtract(a, b, r);
  EXPECT_EQ(words(r), (std::vector<std::uint64_t>{MAX, MAX}));
  subtract(a, a, r);
  EXPECT_EQ(r.size, 0);
  int order;
  compare(a, b, order);
  EXPECT_EQ(order, 1);
  compare(b, a, order);
  EXPECT_EQ(order, -1);
  compare(of({5, 9}), of({6, 9}), order);
  EXPECT_EQ(order, -1);
  compare(of({5, 9}), of({5, 9}), order);
  EXPECT_EQ(order, 0);
  std::int64_t bits;
  bitLength(of({0, 1}), bits);
  EXPECT_EQ(bits, 65);
  bitLength(of({}), bits);
  EXPECT_EQ(bits, 0);
}

TEST(BigNatural, PowersOfTen) {
  // 10^19 is the largest power in a word; 10^20 = 5 x 2^64 + 7766279631452241920.
  static BigNatural x;
  setWord(x, 1);
  multiplyPowerOfTen(x, 19);
  EXPECT_EQ(words(x), (std::vector<std::uint64_t>{10000000000000000000u}));
  setWord(x, 1);
  multiplyPowerOfTen(x, 20);
  EXPECT_EQ(words(x), (std::vector<std::uint64_t>{7766279631452241920u, 5}));
  setWord(x, 3);
  multiplyPowerOfTen(x, 0);
  EXPECT_EQ(words(x), (std::vector<std::uint64_t>{3}));
  // 10^100 has 333 bits.
  setWord(x, 1);
  multiplyPowerOfTen(x, 100);
  std::int64_t bits;
  bitLength(x, bits);
  EXPECT_EQ(bits, 333);
}

}  // namespace
}  // namespace korap
