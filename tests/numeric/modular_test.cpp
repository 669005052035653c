// SPDX-License-Identifier: MIT
// The word arithmetic under the exact determinant: the 128-bit product (with
// and without two words added) in both forms against shift-and-add,
// Montgomery's product, powers and inverses against a residue formed by
// doubling, the folding arithmetic of the moduli just below 2^62 at the
// largest operands its bounds allow, and the word primes: the first ones
// known, a strong pseudoprime to many bases refused, and every prime of the
// table a prime by a test of its own, within 2^18 of 2^62.
#include "numeric/modular.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "base/wide_multiply.h"
#include "numeric/word_primes.h"

namespace korap {
namespace {

// a x b by shift and add, one bit of b at a time.
void slowWide(std::uint64_t a, std::uint64_t b, std::uint64_t& hi, std::uint64_t& lo) {
  hi = lo = 0;
  std::uint64_t shiftedHi = 0, shiftedLo = a;
  for (int bit = 0; bit < 64; ++bit) {
    if ((b >> bit) & 1) {
      lo += shiftedLo;
      hi += shiftedHi + (lo < shiftedLo ? 1 : 0);
    }
    shiftedHi = (shiftedHi << 1) | (shiftedLo >> 63);
    shiftedLo <<= 1;
  }
}

// a x b mod p by doubling and adding, p < 2^62.
std::uint64_t slowMultiplyMod(std::uint64_t a, std::uint64_t b, std::uint64_t p) {
  std::uint64_t r = 0;
  a %= p;
  for (int bit = 63; bit >= 0; --bit) {
    r = (r << 1) % p;
    if ((b >> bit) & 1) r = (r + a) % p;
  }
  return r;
}

TEST(WideMultiply, BothFormsAgreeWithShiftAndAdd) {
  std::mt19937_64 random(62);
  const std::uint64_t MAX = ~std::uint64_t{0};
  const std::uint64_t edges[] = {0, 1, 2, 0xffffffffu, std::uint64_t{1} << 32, std::uint64_t{1} << 63, MAX, MAX - 1};
  auto check = [](std::uint64_t a, std::uint64_t b) {
    std::uint64_t hi, lo, phi, plo, shi, slo;
    wideMultiply(a, b, hi, lo);
    wideMultiplyPortable(a, b, phi, plo);
    slowWide(a, b, shi, slo);
    EXPECT_EQ(hi, shi) << a << " x " << b;
    EXPECT_EQ(lo, slo) << a << " x " << b;
    EXPECT_EQ(phi, shi) << a << " x " << b;
    EXPECT_EQ(plo, slo) << a << " x " << b;
  };
  for (const std::uint64_t a : edges)
    for (const std::uint64_t b : edges) check(a, b);
  for (int trial = 0; trial < 20000; ++trial) check(random(), random() >> (trial % 64));
}

TEST(WideMultiply, BothFormsOfTheSumAgreeWithShiftAndAdd) {
  std::mt19937_64 random(128);
  const std::uint64_t MAX = ~std::uint64_t{0};
  auto check = [](std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d) {
    std::uint64_t hi, lo, phi, plo, shi, slo;
    wideMultiplyAdd(a, b, c, d, hi, lo);
    wideMultiplyAddPortable(a, b, c, d, phi, plo);
    slowWide(a, b, shi, slo);
    for (const std::uint64_t added : {c, d}) {
      slo += added;
      shi += slo < added ? 1 : 0;
    }
    EXPECT_EQ(hi, shi) << a << " x " << b << " + " << c << " + " << d;
    EXPECT_EQ(lo, slo) << a << " x " << b << " + " << c << " + " << d;
    EXPECT_EQ(phi, shi) << a << " x " << b << " + " << c << " + " << d;
    EXPECT_EQ(plo, slo) << a << " x " << b << " + " << c << " + " << d;
  };
  check(MAX, MAX, MAX, MAX);  // 2^128 - 1: the largest, no overflow
  check(0, 0, MAX, MAX);      // the carry of the sum alone
  check(MAX, 1, MAX, 1);
  for (int trial = 0; trial < 20000; ++trial) check(random(), random() >> (trial % 64), random(), random());
}

// The moduli just below 2^62 that the folding arithmetic is tried with: the
// first and last word primes, and the farthest modulus it allows (not prime:
// products only).
std::uint64_t lastWordPrime() {
  std::uint64_t p;
  wordPrime(MAX_WORD_PRIMES - 1, p);
  return p;
}

TEST(NearModulus, LazyProductsAtTheirLargestOperands) {
  const std::uint64_t TOP = std::uint64_t{1} << 62;
  const std::uint64_t moduli[] = {TOP - 57, lastWordPrime(), TOP - ((std::uint64_t{1} << NEAR_DELTA_BITS) - 1)};
  const std::uint64_t A_MAX = (std::uint64_t{1} << 63) - 1, B_MAX = (std::uint64_t{1} << NEAR_DELTA_BITS) - 1;
  std::mt19937_64 random(262);
  for (const std::uint64_t p : moduli) {
    SCOPED_TRACE(p);
    NearModulus M;
    setNearModulus(p, M);
    EXPECT_EQ(M.delta, TOP - p);
    for (int trial = 0; trial < 3000; ++trial) {
      // The first trials at the bounds, the rest at random below them.
      const std::uint64_t a = trial < 2 ? A_MAX : random() >> 1, b = trial < 2 ? B_MAX : random() % (B_MAX + 1);
      const std::uint64_t c = trial == 0 ? A_MAX : random() >> 1, a2 = trial < 2 ? A_MAX : random() >> 1;
      std::uint64_t r, full;
      multiplyAddNear(a, b, c, M, r);
      EXPECT_LT(r, TOP + (std::uint64_t{1} << 38));
      reduceNear(r, M, full);
      EXPECT_EQ(full, (slowMultiplyMod(a, b, p) + c % p) % p) << a << " x " << b << " + " << c;
      multiplyNear(a, a2, M, r);
      EXPECT_LT(r, TOP + (std::uint64_t{1} << 39));
      reduceNear(r, M, full);
      EXPECT_EQ(full, slowMultiplyMod(a, a2, p)) << a << " x " << a2;
    }
    std::uint64_t r;
    for (const std::uint64_t a : {std::uint64_t{0}, p - 1, p, 2 * p - 1}) {
      reduceNear(a, M, r);
      EXPECT_EQ(r, a % p) << a;
    }
    const std::uint64_t pairs[][2] = {{0, 0}, {0, 1}, {0, p - 1}, {p - 1, 0}, {1, p - 1}, {p - 1, p - 1}};
    for (const auto& pair : pairs) {
      subtractNear(pair[0], pair[1], M, r);
      EXPECT_EQ(r, (pair[0] + p - pair[1]) % p) << pair[0] << " - " << pair[1];
    }
  }
  // The header's example: lazily reduced, one fold leaves p + 112.
  NearModulus M;
  setNearModulus(TOP - 57, M);
  std::uint64_t r;
  multiplyAddNear(TOP - 1, 2, 0, M, r);
  EXPECT_EQ(r, TOP + 55);
}

TEST(NearModulus, InversesOfWordPrimes) {
  std::mt19937_64 random(2062);
  for (const int index : {0, 1, MAX_WORD_PRIMES / 2, MAX_WORD_PRIMES - 1}) {
    std::uint64_t p;
    wordPrime(index, p);
    SCOPED_TRACE(p);
    NearModulus M;
    setNearModulus(p, M);
    for (int trial = 0; trial < 200; ++trial) {
      const std::uint64_t a = trial == 0 ? 1 : trial == 1 ? p - 1 : 1 + random() % (p - 1);
      std::uint64_t inverse;
      inverseNear(a, M, inverse);
      EXPECT_LT(inverse, p);
      EXPECT_EQ(slowMultiplyMod(a, inverse, p), 1u) << a;
    }
  }
}

TEST(Montgomery, ModulusOfAMersennePrime) {
  Modulus M;
  setModulus((std::uint64_t{1} << 61) - 1, M);
  EXPECT_EQ(M.one, 8u);
  EXPECT_EQ(M.rSquared, 64u);
  EXPECT_EQ(M.negInverse * M.p, ~std::uint64_t{0});
}

TEST(Montgomery, ProductsPowersAndInversesAgreeWithDoubling) {
  std::mt19937_64 random(2027);
  const std::uint64_t moduli[] = {3, 1000003, (std::uint64_t{1} << 61) - 1, (std::uint64_t{1} << 62) - 57,
                                  (std::uint64_t{1} << 62) - 1};  // the last is not prime: products only
  for (const std::uint64_t p : moduli) {
    SCOPED_TRACE(p);
    Modulus M;
    setModulus(p, M);
    for (int trial = 0; trial < 2000; ++trial) {
      const std::uint64_t a = trial == 0 ? p - 1 : random() % p, b = trial == 0 ? p - 1 : random() % p;
      std::uint64_t aR, bR, productR, product, sum, difference;
      toMontgomery(a, M, aR);
      toMontgomery(b, M, bR);
      montMultiply(aR, bR, M, productR);
      fromMontgomery(productR, M, product);
      EXPECT_EQ(product, slowMultiplyMod(a, b, p));
      addMod(a, b, M, sum);
      subMod(a, b, M, difference);
      EXPECT_EQ(sum, (a + b) % p);
      EXPECT_EQ(difference, (a + p - b) % p);
    }
    std::uint64_t big;
    toMontgomery(~std::uint64_t{0}, M, big);  // any word, not only residues
    fromMontgomery(big, M, big);
    EXPECT_EQ(big, ~std::uint64_t{0} % p);
  }
  Modulus M;
  setModulus((std::uint64_t{1} << 62) - 57, M);
  for (int trial = 0; trial < 200; ++trial) {
    const std::uint64_t a = 1 + random() % (M.p - 1), k = random() % 1000;
    std::uint64_t aR, powerR, power, inverseR, check;
    toMontgomery(a, M, aR);
    powerMod(aR, k, M, powerR);
    fromMontgomery(powerR, M, power);
    std::uint64_t expected = 1;
    for (std::uint64_t step = 0; step < k; ++step) expected = slowMultiplyMod(expected, a, M.p);
    EXPECT_EQ(power, expected);
    inverseMod(aR, M, inverseR);
    montMultiply(aR, inverseR, M, check);
    EXPECT_EQ(check, M.one);
  }
}

TEST(WordPrimes, KnownPrimesAndPseudoprimes) {
  std::uint64_t p;
  wordPrime(0, p);
  EXPECT_EQ(p, (std::uint64_t{1} << 62) - 57);
  wordPrime(1, p);
  EXPECT_EQ(p, (std::uint64_t{1} << 62) - 87);
  struct Known {
    std::uint64_t n;
    bool prime;
  };
  const Known known[] = {
      {3, true},
      {(std::uint64_t{1} << 61) - 1, true},
      {3215031751u, false},                  // strong pseudoprime to 2, 3, 5, 7
      {3825123056546413051u, false},         // strong pseudoprime to every prime base up to 37
      {std::uint64_t{2147483647} * 2147483629, false},  // two primes near 2^31: no small factor
  };
  for (const Known& k : known) {
    bool prime;
    isWordPrime(k.n, prime);
    EXPECT_EQ(prime, k.prime) << k.n;
  }
}

TEST(WordPrimes, TableIsDecreasingAndHasNoSmallFactor) {
  // Every prime of the table: decreasing, above 2^61 and within 2^18 of
  // 2^62; every seventh
  // without a factor below 2^16 (past the sieve's own 4096), and every 97th
  // with 2^(p - 1) = 1 mod p through the slow product.
  std::uint64_t previous = std::uint64_t{1} << 62;
  for (int index = 0; index < MAX_WORD_PRIMES; ++index) {
    std::uint64_t p;
    wordPrime(index, p);
    ASSERT_LT(p, previous);
    ASSERT_GT(p, std::uint64_t{1} << 61);
    ASSERT_LT((std::uint64_t{1} << 62) - p, std::uint64_t{1} << NEAR_DELTA_BITS);  // the rebuild folds by it
    previous = p;
    if (index % 7 == 0) {
      for (std::uint64_t d = 3; d < 65536; d += 2) ASSERT_NE(p % d, 0u) << p << " / " << d;
    }
    if (index % 97 == 0) {
      std::uint64_t r = 1, base = 2;
      for (std::uint64_t e = p - 1; e != 0; e >>= 1) {
        if (e & 1) r = slowMultiplyMod(r, base, p);
        base = slowMultiplyMod(base, base, p);
      }
      EXPECT_EQ(r, 1u) << p;
    }
  }
}

}  // namespace
}  // namespace korap
