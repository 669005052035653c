// SPDX-License-Identifier: MIT
// The primes the exact determinant works modulo: the largest primes below
// 2^62, in decreasing order, found when first asked for and kept for the rest
// of the run in a static table. Every one lies above 2^61, so k of them
// multiply to more than 2^(61 k), and in fact above 2^62 - 2^18 (the last of
// the table is 2^62 - 181047), so that two of them differ by less than 2^18;
// the same index gives the same prime on every target.
#pragma once

#include <cstdint>

namespace korap {

// The most primes ever asked for: enough for a product above 2^(61 x 4320),
// which the exact determinant's largest bound needs (exact_determinant.h).
constexpr int MAX_WORD_PRIMES = 4320;

// wordPrime: p = the prime of rank index below 2^62 (index 0 is the largest,
// 2^62 - 57).
//
//   index = 0  -> p = 4611686018427387847 (2^62 - 57)
//   index = 1  -> p = 4611686018427387817 (2^62 - 87)
//
//   index  [in] 0 <= index < MAX_WORD_PRIMES.
//   p      [out] prime, 2^62 - 2^NEAR_DELTA_BITS < p < 2^62 (modular.h).
void wordPrime(const int& index, std::uint64_t& p);

// isWordPrime: prime = whether n is prime, by Miller and Rabin's test with the
// seven bases that decide it for every n below 2^64.
//
//   n = 2^61 - 1  -> true
//   n = 3215031751 (strong pseudoprime to 2, 3, 5 and 7) -> false
//
//   n      [in] odd, 2 < n < 2^62.
//   prime  [out] bool.
void isWordPrime(const std::uint64_t& n, bool& prime);

}  // namespace korap
