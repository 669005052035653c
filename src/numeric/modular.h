// SPDX-License-Identifier: MIT
// Arithmetic modulo an odd word prime below 2^62 in Montgomery's form, for the
// exact determinant: a residue x is held as x R mod p, R = 2^64, so that a
// product costs three word multiplications and no division. Sums and
// differences are the ordinary ones; only products, powers and inverses know
// the form. For the moduli just below 2^62, which every word prime is, a
// second family reduces by folding the bits above the 62nd back, with no form
// at all (the rebuild's digits, where one operand is nearly always small).
// Every routine is exact and gives the same bits on every target.
#pragma once

#include <cstdint>

#include "base/wide_multiply.h"

namespace korap {

// An odd modulus p, 2 < p < 2^62, with what Montgomery's reduction needs.
struct Modulus {
  std::uint64_t p = 0;
  std::uint64_t negInverse = 0;  // -p^-1 mod 2^64
  std::uint64_t one = 0;         // R mod p, 1 in Montgomery form
  std::uint64_t rSquared = 0;    // R^2 mod p, which takes a plain residue into the form
};

// setModulus fills M for the odd p, 2 < p < 2^62.
//
//   p = 2^61 - 1  -> one = 8, rSquared = 64, negInverse x p = -1 mod 2^64
//
//   p  [in] odd, 2 < p < 2^62.
//   M  [out] Modulus of p.
void setModulus(const std::uint64_t& p, Modulus& M);

// montMultiply: r = a b R^-1 mod p (Montgomery's REDC). With a and b in the
// form, so is r; with one of them plain, r is plain.
//
//   a = 3 R, b = 5 R (mod p)  -> r = 15 R mod p
//
//   a, b  [in] residues, 0 <= a, b < p.
//   M     [in] Modulus.
//   r     [out] 0 <= r < p.
inline void montMultiply(const std::uint64_t& a, const std::uint64_t& b, const Modulus& M, std::uint64_t& r) {
  // t = a b < p^2 < 2^124. m = t x (-p^-1) mod 2^64 makes t + m p divisible
  // by 2^64; the quotient (t + m p) / 2^64 < 2p < 2^63 needs one subtraction.
  std::uint64_t hi, lo, mhi, mlo;
  wideMultiply(a, b, hi, lo);
  const std::uint64_t m = lo * M.negInverse;
  wideMultiply(m, M.p, mhi, mlo);
  // lo + mlo is 0 mod 2^64; it carries into the upper word unless lo is 0.
  std::uint64_t t = hi + mhi + (lo != 0 ? 1 : 0);
  if (t >= M.p) t -= M.p;
  r = t;
}

// addMod, subMod: r = a + b mod p, r = a - b mod p, in either form.
//
//   a, b  [in] 0 <= a, b < p.
//   r     [out] 0 <= r < p.
inline void addMod(const std::uint64_t& a, const std::uint64_t& b, const Modulus& M, std::uint64_t& r) {
  const std::uint64_t t = a + b;  // below 2^63: no wrap
  r = t >= M.p ? t - M.p : t;
}
inline void subMod(const std::uint64_t& a, const std::uint64_t& b, const Modulus& M, std::uint64_t& r) {
  // Without a branch: in the elimination a < b half the time at random, and a
  // mispredicted jump costs more than the whole product.
  const std::uint64_t borrow = 0 - static_cast<std::uint64_t>(a < b);
  r = a - b + (M.p & borrow);
}

// toMontgomery: r = x R mod p, for any 64-bit x (not only x < p).
//   x  [in] 64-bit word.  r  [out] 0 <= r < p.
void toMontgomery(const std::uint64_t& x, const Modulus& M, std::uint64_t& r);

// fromMontgomery: x = a R^-1 mod p, the plain residue of a.
//   a  [in] 0 <= a < p.  x  [out] 0 <= x < p.
void fromMontgomery(const std::uint64_t& a, const Modulus& M, std::uint64_t& x);

// powerMod: r = a^k in Montgomery form (r = R for k = 0).
//   a  [in] in the form.  k  [in] 64-bit exponent.  r  [out] in the form.
void powerMod(const std::uint64_t& a, const std::uint64_t& k, const Modulus& M, std::uint64_t& r);

// inverseMod: r = a^-1 mod p in Montgomery form, by Fermat (a^(p-2)); p must
// be prime and a not 0.
//   a  [in] in the form, a != 0.  r  [out] in the form, r a = R (mod p).
void inverseMod(const std::uint64_t& a, const Modulus& M, std::uint64_t& r);

// ==== Moduli just below 2^62 ====
//
// p = 2^62 - delta with 0 < delta < 2^NEAR_DELTA_BITS. Since 2^62 = delta
// (mod p), a number's bits above the 62nd fold back onto its low 62 times
// delta. Products are left lazily reduced, below 2^63 but not always below
// p, which is what they take as operands; reduceNear makes a residue of one.
// No comparison is made, only masks from the sign bit: a branch on them would
// go either way at random, and the fuzzing build traces every comparison.

constexpr int NEAR_DELTA_BITS = 18;
constexpr std::uint64_t NEAR_LOW = (std::uint64_t{1} << 62) - 1;  // the bits kept by a fold

struct NearModulus {
  std::uint64_t p = 0;
  std::uint64_t delta = 0;  // 2^62 - p
};

// setNearModulus fills M for p.
//   p  [in] 2^62 - 2^NEAR_DELTA_BITS < p < 2^62.  M  [out] NearModulus of p.
void setNearModulus(const std::uint64_t& p, NearModulus& M);

// multiplyAddNear: r = a b + c (mod p), lazily: r < 2^62 + 2^38. The bound
// makes it an operand again: a chain of them never grows. a b + c < 2^82, so
// its bits above the 62nd are below 2^20 and times delta below 2^38.
//
//   a = 2^62 - 1, b = 2, c = 0, p = 2^62 - 57  -> r = 2^62 + 55 (= 112 mod p)
//
//   a  [in] a < 2^63.  b  [in] b < 2^18 (a difference of two word primes).
//   c  [in] c < 2^63.  M  [in] NearModulus.  r  [out] r < 2^62 + 2^38.
inline void multiplyAddNear(const std::uint64_t& a, const std::uint64_t& b, const std::uint64_t& c,
                            const NearModulus& M, std::uint64_t& r) {
  std::uint64_t hi, lo;
  const std::uint64_t zero = 0;
  wideMultiplyAdd(a, b, c, zero, hi, lo);
  r = (lo & NEAR_LOW) + ((hi << 2) | (lo >> 62)) * M.delta;
}

// multiplyNear: r = a b (mod p), lazily, by two folds: a b < 2^126 leaves
// at most 64 bits above the 62nd, whose product with delta (below 2^82) folds
// once more, its upper bits then below 2^21.
//
//   a, b  [in] a, b < 2^63.  M  [in] NearModulus.  r  [out] r < 2^62 + 2^39.
inline void multiplyNear(const std::uint64_t& a, const std::uint64_t& b, const NearModulus& M, std::uint64_t& r) {
  std::uint64_t hi, lo, fhi, flo;
  const std::uint64_t zero = 0;
  wideMultiply(a, b, hi, lo);
  wideMultiplyAdd((hi << 2) | (lo >> 62), M.delta, lo & NEAR_LOW, zero, fhi, flo);
  r = (flo & NEAR_LOW) + ((fhi << 2) | (flo >> 62)) * M.delta;
}

// reduceNear: r = a mod p, for a < 2p (every lazy result is: 2^62 + 2^39 <
// 2^63 - 2^19 < 2p). a - p wraps above 2^63 exactly when a < p, since p < 2^62.
//
//   a  [in] a < 2p.  M  [in] NearModulus.  r  [out] 0 <= r < p.
inline void reduceNear(const std::uint64_t& a, const NearModulus& M, std::uint64_t& r) {
  const std::uint64_t t = a - M.p;
  r = t + (M.p & (0 - (t >> 63)));
}

// subtractNear: r = a - b (mod p) for residues.
//   a, b  [in] 0 <= a, b < p.  M  [in] NearModulus.  r  [out] 0 <= r < p.
inline void subtractNear(const std::uint64_t& a, const std::uint64_t& b, const NearModulus& M, std::uint64_t& r) {
  const std::uint64_t t = a - b;
  r = t + (M.p & (0 - (t >> 63)));
}

// inverseNear: r = a^-1 mod p, by Fermat (a^(p-2)); p must be prime.
//   a  [in] 0 < a < p.  M  [in] NearModulus.  r  [out] 0 < r < p, a r = 1 (mod p).
void inverseNear(const std::uint64_t& a, const NearModulus& M, std::uint64_t& r);

}  // namespace korap
