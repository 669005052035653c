// SPDX-License-Identifier: MIT
// Setting up a Montgomery modulus and the operations built from the product:
// the change of form, powers and inverses; and the moduli just below 2^62,
// their setting and inverses.
#include "numeric/modular.h"

#include <cassert>

namespace korap {

void setModulus(const std::uint64_t& p, Modulus& M) {
  assert(p > 2 && p % 2 == 1 && p < (std::uint64_t{1} << 62));
  M.p = p;
  // Newton's iteration for p^-1 mod 2^64: p is its own inverse mod 8 (3 bits),
  // and each step doubles the bits that are right: 3, 6, 12, 24, 48, 96.
  std::uint64_t inverse = p;
  for (int step = 0; step < 5; ++step) inverse *= 2 - p * inverse;
  M.negInverse = 0 - inverse;
  // R mod p = (2^64 - p) mod p, one division. R^2 mod p is 2^64 in the form,
  // 2 in the form squared six times there: cheaper than 128 doublings, which
  // every prime of the residues and every candidate of the search for primes
  // would repeat.
  M.one = (0 - p) % p;
  std::uint64_t x;
  addMod(M.one, M.one, M, x);
  for (int square = 0; square < 6; ++square) montMultiply(x, x, M, x);
  M.rSquared = x;
}

void toMontgomery(const std::uint64_t& x, const Modulus& M, std::uint64_t& r) {
  // x may be as large as 2^64 - 1; REDC needs a b < p R, which x mod p gives.
  const std::uint64_t reduced = x % M.p;
  montMultiply(reduced, M.rSquared, M, r);
}

void fromMontgomery(const std::uint64_t& a, const Modulus& M, std::uint64_t& x) {
  const std::uint64_t plainOne = 1;
  montMultiply(a, plainOne, M, x);
}

void powerMod(const std::uint64_t& a, const std::uint64_t& k, const Modulus& M, std::uint64_t& r) {
  std::uint64_t result = M.one, square = a;
  for (std::uint64_t rest = k; rest != 0; rest >>= 1) {
    if (rest & 1) montMultiply(result, square, M, result);
    montMultiply(square, square, M, square);
  }
  r = result;
}

void inverseMod(const std::uint64_t& a, const Modulus& M, std::uint64_t& r) {
  assert(a != 0);
  powerMod(a, M.p - 2, M, r);
}

void setNearModulus(const std::uint64_t& p, NearModulus& M) {
  constexpr std::uint64_t TOP = std::uint64_t{1} << 62;
  assert(p < TOP && TOP - p < (std::uint64_t{1} << NEAR_DELTA_BITS));
  M.p = p;
  M.delta = TOP - p;
}

void inverseNear(const std::uint64_t& a, const NearModulus& M, std::uint64_t& r) {
  assert(a != 0 && a < M.p);
  std::uint64_t result = 1, square = a;
  for (std::uint64_t rest = M.p - 2; rest != 0; rest >>= 1) {
    if (rest & 1) multiplyNear(result, square, M, result);
    multiplyNear(square, square, M, square);
  }
  reduceNear(result, M, r);
}

}  // namespace korap
