// SPDX-License-Identifier: MIT
// Finding the word primes: the odd numbers below 2^62 are sieved in segments by
// the small primes, and what the sieve leaves is tested by Miller and Rabin.
// Segments are sieved only when a prime beyond those found is asked for, so a
// small determinant pays for a few dozen primes and not for thousands.
#include "numeric/word_primes.h"

#include <cassert>

#include "numeric/modular.h"

namespace korap {
namespace {

constexpr std::uint64_t TOP = std::uint64_t{1} << 62;
constexpr int SIEVE_LIMIT = 4096;  // the sieve's primes lie below this
constexpr int SEGMENT = 2048;      // odd candidates per segment, about 90 primes

int smallPrimes[SIEVE_LIMIT / 2];
int smallCount = 0;
std::uint64_t found[MAX_WORD_PRIMES];
int foundCount = 0;
std::uint64_t nextCandidate = TOP - 1;  // the largest odd number not yet sieved

void listSmallPrimes() {
  bool composite[SIEVE_LIMIT] = {};
  for (int n = 3; n < SIEVE_LIMIT; n += 2) {
    if (composite[n]) continue;
    smallPrimes[smallCount++] = n;
    for (int multiple = n * n; multiple < SIEVE_LIMIT; multiple += 2 * n) composite[multiple] = true;
  }
}

// One segment: candidates nextCandidate - 2t, t = 0 ... SEGMENT - 1.
void sieveSegment() {
  bool struck[SEGMENT] = {};
  const std::uint64_t first = nextCandidate;
  for (int s = 0; s < smallCount; ++s) {
    // first - 2t = 0 (mod q) when t = first x 2^-1 (mod q), and 2^-1 = (q + 1) / 2.
    const std::uint64_t q = static_cast<std::uint64_t>(smallPrimes[s]);
    const std::uint64_t t0 = (first % q) * ((q + 1) / 2) % q;
    for (std::uint64_t t = t0; t < SEGMENT; t += q) struck[t] = true;
  }
  for (int t = 0; t < SEGMENT && foundCount < MAX_WORD_PRIMES; ++t) {
    if (struck[t]) continue;
    const std::uint64_t n = first - 2 * static_cast<std::uint64_t>(t);
    bool prime = false;
    isWordPrime(n, prime);
    if (prime) found[foundCount++] = n;
  }
  nextCandidate = first - 2 * SEGMENT;
}

}  // namespace

void isWordPrime(const std::uint64_t& n, bool& prime) {
  assert(n > 2 && n % 2 == 1 && n < TOP);
  // These seven bases leave no strong pseudoprime below 2^64 (Jim Sinclair's set).
  static const std::uint64_t BASES[] = {2, 325, 9375, 28178, 450775, 9780504, 1795265022};
  Modulus M;
  setModulus(n, M);
  std::uint64_t d = n - 1;
  int s = 0;
  while (d % 2 == 0) {
    d /= 2;
    ++s;
  }
  const std::uint64_t minusOne = n - M.one;  // -1 in Montgomery form
  for (const std::uint64_t base : BASES) {
    std::uint64_t a, x;
    toMontgomery(base, M, a);
    if (a == 0) continue;  // a base that is a multiple of n says nothing
    powerMod(a, d, M, x);
    if (x == M.one || x == minusOne) continue;
    bool witness = true;
    for (int r = 1; r < s && witness; ++r) {
      montMultiply(x, x, M, x);
      if (x == minusOne) witness = false;
    }
    if (witness) {
      prime = false;
      return;
    }
  }
  prime = true;
}

void wordPrime(const int& index, std::uint64_t& p) {
  assert(index >= 0 && index < MAX_WORD_PRIMES);
  if (smallCount == 0) listSmallPrimes();
  while (foundCount <= index) sieveSegment();
  p = found[index];
  // The product argument of the header needs every prime above 2^61, the
  // rebuild's folding arithmetic every one within 2^18 of 2^62.
  assert(p > (TOP >> 1) && TOP - p < (std::uint64_t{1} << NEAR_DELTA_BITS));
}

}  // namespace korap
