// SPDX-License-Identifier: MIT
// The exact determinant of the matrix as typed, and the exact comparison of a
// double with it. The method, in the order of the routines below:
//
// 1. Scale. Element (i, j) is (-1)^s P 10^E / Q with E = PEXP - QEXP. Row i
//    times S_i = 10^-L_i x W_i, L_i the row's lowest E and W_i the product of
//    its distinct denominators, is a row of integers
//    M_ij = (-1)^s P 10^(E - L_i) (W_i / Q), so det T = det M / (10^K W) with
//    K = -sum L_i and W = prod W_i. A row or column with no non-zero element
//    makes det T = 0 at once.
// 2. Bound. |det M| <= prod_i ||M_i||, and likewise by columns (Hadamard).
//    The squared norms are summed and multiplied in a floating form of
//    integers that only ever rounds upward, so the bound is rigorous: 2^BITS
//    above |det M|.
// 3. Residues. det M mod p for the k = ceil((BITS + 1) / 61) largest primes
//    below 2^62, by Gaussian elimination modulo p. Their product exceeds
//    2^(61 k) >= 2 x 2^BITS > 2 |det M|, so det M is the one residue modulo the
//    product that lies between minus and plus half of it.
// 4. Rebuild. Garner's mixed radix: det M = c_0 + c_1 p_0 + c_2 p_0 p_1 + ...,
//    each digit from the residues modulo one prime only, then the sum in big
//    integers by Horner's rule, and taken below zero when above half the
//    product, which the digits tell without the product being formed.
// 5. Compare. DET = m 2^e, so |DET - d| <= 10^-3 |d| is
//    999 |D| <= 1000 |m| 2^e 10^K W <= 1001 |D| (D = det M, the same sign
//    as DET), integers once both sides are multiplied by 2^-e and 10^-K
//    where those are negative. Bit lengths first settle the far cases, so a
//    power of ten is only formed when the two sides are close.
#include "numeric/exact_determinant.h"

#include <algorithm>
#include <bit>
#include <cassert>

#include "base/library_gaps.h"
#include "numeric/big_natural.h"
#include "numeric/modular.h"
#include "numeric/word_primes.h"

namespace korap {
namespace {

constexpr int PRIME_FLOOR_BITS = 61;  // every word prime lies above 2^61

// ==== Numbers bounded from above ====

// value <= m x 2^s, m = 0 or m >= 2^63.
struct Upper {
  std::uint64_t m = 0;
  std::int64_t s = 0;
};

void setUpper(const std::uint64_t& w, Upper& r) {
  if (w == 0) {
    r = Upper{};
    return;
  }
  const int lead = std::countl_zero(w);
  r.m = w << lead;
  r.s = -lead;
}

// r >= a b: the 128-bit product's upper word, one more if anything was cut.
void multiplyUp(const Upper& a, const Upper& b, Upper& r) {
  if (a.m == 0 || b.m == 0) {
    r = Upper{};
    return;
  }
  std::uint64_t hi, lo;
  wideMultiply(a.m, b.m, hi, lo);
  std::int64_t s = a.s + b.s + 64;
  if ((hi >> 63) == 0) {  // both at least 2^63: hi at least 2^62, one shift at most
    hi = (hi << 1) | (lo >> 63);
    lo <<= 1;
    --s;
  }
  if (lo != 0 && ++hi == 0) {
    hi = std::uint64_t{1} << 63;
    ++s;
  }
  r.m = hi;
  r.s = s;
}

// r >= a + b: the smaller is shifted to the larger's scale, rounding up.
void addUp(const Upper& a, const Upper& b, Upper& r) {
  if (a.m == 0 || b.m == 0) {
    r = a.m == 0 ? b : a;
    return;
  }
  const Upper& big = a.s >= b.s ? a : b;
  const Upper& small = a.s >= b.s ? b : a;
  const std::int64_t shift = big.s - small.s;
  std::uint64_t add;
  if (shift >= 64) {
    add = 1;  // small < 2^(small.s + 64) <= 2^big.s: one unit of big covers it
  } else if (shift == 0) {
    add = small.m;
  } else {
    add = (small.m >> shift) + ((small.m << (64 - shift)) != 0 ? 1 : 0);
  }
  std::uint64_t sum = big.m + add;
  std::int64_t s = big.s;
  if (sum < add) {  // carried: 2^64 + sum, halved, rounding up
    const bool odd = (sum & 1) != 0;
    sum = (sum >> 1) | (std::uint64_t{1} << 63);
    ++s;
    if (odd && ++sum == 0) {
      sum = std::uint64_t{1} << 63;
      ++s;
    }
  }
  r.m = sum;
  r.s = s;
}

// r >= 10^d, by squaring.
void powerOfTenUp(const std::int64_t& d, Upper& r) {
  Upper result, square;
  setUpper(1, result);
  setUpper(10, square);
  for (std::int64_t rest = d; rest != 0; rest >>= 1) {
    if (rest & 1) multiplyUp(result, square, result);
    if (rest > 1) multiplyUp(square, square, square);
  }
  r = result;
}

// ==== Step 1: the rows scaled to integers ====

constexpr int CELLS = MAX_ORDER * MAX_ORDER;

struct Scaled {
  int N = 0;
  bool zeroLine = false;                     // a row or a column with no non-zero element
  std::int64_t lowest[MAX_ORDER];            // L_i
  std::int64_t tenOffset[CELLS];             // E - L_i, at T's position
  unsigned char denominatorIndex[CELLS];     // which of the row's distinct Q
  std::uint64_t distinct[MAX_ORDER][MAX_ORDER];
  int distinctCount[MAX_ORDER];
  std::int64_t largestOffset = 0;
};

Scaled S;

int cell(const int& i, const int& j) { return j * MAX_ORDER + i; }  // 0-based (i, j)

void scaleRows(const TypedMatrix& T, const int& N) {
  S.N = N;
  S.zeroLine = false;
  S.largestOffset = 0;
  for (int i = 0; i < N; ++i) {
    std::int64_t lowest = 0;
    int count = 0;
    bool any = false;
    for (int j = 0; j < N; ++j) {
      const TypedValue& v = at(T, i + 1, j + 1);
      if (v.P == 0) continue;
      assert(v.Q != 0);
      const std::int64_t E = std::int64_t{v.PEXP} - v.QEXP;
      lowest = any ? std::min(lowest, E) : E;
      any = true;
      int k = 0;
      while (k < count && S.distinct[i][k] != v.Q) ++k;
      if (k == count) S.distinct[i][count++] = v.Q;
      S.denominatorIndex[cell(i, j)] = static_cast<unsigned char>(k);
    }
    if (!any) S.zeroLine = true;  // a zero row
    S.lowest[i] = lowest;
    S.distinctCount[i] = count;
    for (int j = 0; j < N; ++j) {
      const TypedValue& v = at(T, i + 1, j + 1);
      const std::int64_t offset = v.P == 0 ? 0 : std::int64_t{v.PEXP} - v.QEXP - lowest;
      S.tenOffset[cell(i, j)] = offset;
      S.largestOffset = std::max(S.largestOffset, offset);
    }
  }
  for (int j = 0; j < N; ++j) {
    bool any = false;
    for (int i = 0; i < N && !any; ++i) any = at(T, i + 1, j + 1).P != 0;
    if (!any) S.zeroLine = true;  // a zero column
  }
}

// ==== Step 2: Hadamard's bound ====

// BITS = ceil(log2 sqrt(U)) upward for U <= m 2^s < 2^(64 + s).
void halfBits(const Upper& U, std::int64_t& BITS) {
  assert(U.m != 0 && 64 + U.s >= 1);  // an integer matrix without zero rows: U >= 1
  BITS = (64 + U.s + 1) / 2;
}

void boundScaled(const TypedMatrix& T, std::int64_t& BITS) {
  const int N = S.N;
  Upper rowSum[MAX_ORDER], columnSum[MAX_ORDER];
  for (int i = 0; i < N; ++i) {
    // W_i / Q for each distinct Q: the product of the others, as prefix x suffix.
    const int count = S.distinctCount[i];
    Upper prefix[MAX_ORDER + 1], suffix[MAX_ORDER + 1], others[MAX_ORDER];
    setUpper(1, prefix[0]);
    setUpper(1, suffix[count]);
    for (int k = 0; k < count; ++k) {
      Upper q;
      setUpper(S.distinct[i][k], q);
      multiplyUp(prefix[k], q, prefix[k + 1]);
    }
    for (int k = count - 1; k >= 0; --k) {
      Upper q;
      setUpper(S.distinct[i][k], q);
      multiplyUp(suffix[k + 1], q, suffix[k]);
    }
    for (int k = 0; k < count; ++k) multiplyUp(prefix[k], suffix[k + 1], others[k]);
    for (int j = 0; j < N; ++j) {
      const TypedValue& v = at(T, i + 1, j + 1);
      if (v.P == 0) continue;
      Upper x, ten;
      setUpper(v.P, x);
      powerOfTenUp(S.tenOffset[cell(i, j)], ten);
      multiplyUp(x, ten, x);
      multiplyUp(x, others[S.denominatorIndex[cell(i, j)]], x);
      multiplyUp(x, x, x);
      addUp(rowSum[i], x, rowSum[i]);
      addUp(columnSum[j], x, columnSum[j]);
    }
  }
  Upper byRows, byColumns;
  setUpper(1, byRows);
  setUpper(1, byColumns);
  for (int k = 0; k < N; ++k) {
    multiplyUp(byRows, rowSum[k], byRows);
    multiplyUp(byColumns, columnSum[k], byColumns);
  }
  std::int64_t rowBits, columnBits;
  halfBits(byRows, rowBits);
  halfBits(byColumns, columnBits);
  BITS = std::min(rowBits, columnBits);
}

// ==== Step 3: the determinant modulo one prime ====

std::uint64_t work[CELLS];  // M mod p, row by row, in Montgomery form

// 10^d in Montgomery form: 10^(d mod 64) from a table, times 10^(64 x 2^b)
// for each bit b of d / 64.
struct TenPowers {
  std::uint64_t low[64];
  std::uint64_t high[40];
};

void tenPowers(const Modulus& M, TenPowers& P) {
  std::uint64_t ten;
  toMontgomery(10, M, ten);
  P.low[0] = M.one;
  for (int d = 1; d < 64; ++d) montMultiply(P.low[d - 1], ten, M, P.low[d]);
  montMultiply(P.low[63], ten, M, P.high[0]);
  for (int b = 1; b < 40; ++b) montMultiply(P.high[b - 1], P.high[b - 1], M, P.high[b]);
}

void tenPower(const TenPowers& P, const std::int64_t& d, const Modulus& M, std::uint64_t& r) {
  std::uint64_t x = P.low[d & 63];
  int b = 0;
  for (std::int64_t rest = d >> 6; rest != 0; rest >>= 1, ++b)
    if (rest & 1) montMultiply(x, P.high[b], M, x);
  r = x;
}

// work = M mod p: each element (-1)^s P 10^(E - L_i) (W_i / Q) from its parts.
// No prime divides a Q or 10: they are below 10^18 < 2^61 < p, and so is
// every P, which needs no reduction before it takes the form.
void reduceMatrix(const TypedMatrix& T, const Modulus& M) {
  const int N = S.N;
  TenPowers P;
  tenPowers(M, P);
  for (int i = 0; i < N; ++i) {
    const int count = S.distinctCount[i];
    std::uint64_t prefix[MAX_ORDER + 1], suffix[MAX_ORDER + 1], others[MAX_ORDER];
    prefix[0] = suffix[count] = M.one;
    std::uint64_t q[MAX_ORDER];
    for (int k = 0; k < count; ++k) montMultiply(S.distinct[i][k], M.rSquared, M, q[k]);
    for (int k = 0; k < count; ++k) montMultiply(prefix[k], q[k], M, prefix[k + 1]);
    for (int k = count - 1; k >= 0; --k) montMultiply(suffix[k + 1], q[k], M, suffix[k]);
    for (int k = 0; k < count; ++k) montMultiply(prefix[k], suffix[k + 1], M, others[k]);
    for (int j = 0; j < N; ++j) {
      const TypedValue& v = at(T, i + 1, j + 1);
      std::uint64_t x = 0;
      if (v.P != 0) {
        std::uint64_t ten;
        montMultiply(v.P, M.rSquared, M, x);  // P < 10^18 < p: already reduced
        tenPower(P, S.tenOffset[cell(i, j)], M, ten);
        montMultiply(x, ten, M, x);
        montMultiply(x, others[S.denominatorIndex[cell(i, j)]], M, x);
        if (v.negative && x != 0) x = M.p - x;
      }
      work[i * N + j] = x;
    }
  }
}

// row[j] -= f x pivotRow[j] mod p, j = first ... N - 1: the inner loop of the
// elimination, nearly all of the exact determinant's time (out of line, which
// measured a little faster than inlined). Its values are kept in [0, 2p), not
// reduced all the way: REDC of f < p and x < 2p is below 2p without its last
// subtraction (f x < 2p^2 < p 2^64, since p < 2^62), and the difference of
// two values below 2p is brought back by adding 2p. The modulus is copied
// into locals: through M the compiler would have to load it again after
// every store to the row, which might alias it.
[[gnu::noinline]] void subtractMultiple(std::uint64_t* row, const std::uint64_t* pivotRow, const std::uint64_t& f,
                                        const int& first, const int& N, const Modulus& M) {
  const std::uint64_t p = M.p, twoP = 2 * M.p, negInverse = M.negInverse, factor = f;
  // Four products at once keep the multiplier busy: 10 % off order 99.
#pragma GCC unroll 4
  for (int j = first; j < N; ++j) {
    std::uint64_t hi, lo, mhi, mlo;
    wideMultiply(factor, pivotRow[j], hi, lo);
    wideMultiply(lo * negInverse, p, mhi, mlo);
    const std::uint64_t t = hi + mhi + (lo != 0 ? 1 : 0);  // < 2p, = f x pivotRow[j] / 2^64 (mod p)
    const std::uint64_t x = row[j];
    row[j] = x - t + (twoP & (0 - static_cast<std::uint64_t>(x < t)));
  }
}

// residue = det(work) mod p, plain: Gaussian elimination, any non-zero pivot
// (modulo a prime every non-zero element is invertible, so no choice is
// better than another), each exchange flipping the sign.
void eliminate(const Modulus& M, std::uint64_t& residue) {
  const int N = S.N;
  std::uint64_t det = M.one;
  bool negated = false;
  for (int k = 0; k < N; ++k) {
    // Step 1: a non-zero pivot in column k, rows k ... N - 1; their
    // elements of column k reduced first, since p stands for 0 there too.
    for (int i = k; i < N; ++i)
      if (work[i * N + k] >= M.p) work[i * N + k] -= M.p;
    int r = k;
    while (r < N && work[r * N + k] == 0) ++r;
    if (r == N) {  // singular modulo p (p may divide det M)
      residue = 0;
      return;
    }
    // Step 2: bring it to row k.
    if (r != k) {
      for (int j = k; j < N; ++j) std::swap(work[r * N + j], work[k * N + j]);
      negated = !negated;
    }
    // Step 3: clear column k below the pivot (the last has none below it,
    // and needs no inverse: at order 2 that is half of the inverses).
    const std::uint64_t* pivotRow = &work[k * N];
    montMultiply(det, pivotRow[k], M, det);
    if (k == N - 1) break;
    std::uint64_t inverse;
    inverseMod(pivotRow[k], M, inverse);
    for (int i = k + 1; i < N; ++i) {
      std::uint64_t* row = &work[i * N];
      if (row[k] == 0) continue;
      std::uint64_t f;
      montMultiply(row[k], inverse, M, f);
      subtractMultiple(row, pivotRow, f, k + 1, N, M);
    }
  }
  fromMontgomery(det, M, residue);
  if (negated && residue != 0) residue = M.p - residue;
}

// ==== Step 4: Garner's mixed radix ====
//
// Digit i is c_i = (r_i - S_i) / P_i mod p_i, with P_i = p_0 ... p_(i-1) and
// S_i = c_0 + c_1 p_0 + ... + c_(i-1) P_(i-1) = c_0 + p_0 (c_1 + p_1 (c_2 + ...)),
// all worked modulo p_i. The primes decrease and lie within 2^18 of 2^62
// (word_primes.h), so for j < i, p_j mod p_i is p_j - p_i, below 2^18, and
// each step of Horner's rule for S_i is one small product folded back
// (modular.h): no form, no conversion, a fraction of a Montgomery product.

// Rows worked together: the Horner sums of a block's rows over the digits
// before the block are independent chains, so that the multiplier is kept
// busy where one row alone waits on each product in turn. At order 2 with
// 4,314 primes the whole decision took 34.7 ms one row at a time and 15.4 ms
// eight at a time; four or sixteen did no better than eight.
constexpr int BLOCK = 8;
static_assert(MAX_WORD_PRIMES % BLOCK == 0, "the primes' constants are made in whole blocks");

std::uint64_t prime[MAX_WORD_PRIMES];
NearModulus nearModulus[MAX_WORD_PRIMES];
std::uint64_t residue[MAX_WORD_PRIMES];
std::uint64_t digit[MAX_WORD_PRIMES];
BigNatural value, denominatorW, left, right, scratch;

// What the digits need of the primes alone, kept for the run and made in
// whole blocks as far as they are asked for: for row i of the block that
// starts at row f,
//   blockProduct[i]   = P_f mod p_i (P_f = p_0 ... p_(f-1)),
//   productInverse[i] = P_i^-1 mod p_i.
std::uint64_t blockProduct[MAX_WORD_PRIMES];
std::uint64_t productInverse[MAX_WORD_PRIMES];
int constantRows = 0;

void primeConstants(const int& k) {
  for (; constantRows < k; constantRows += BLOCK) {
    const int first = constantRows;
    for (int b = 0; b < BLOCK; ++b) {
      wordPrime(first + b, prime[first + b]);
      setNearModulus(prime[first + b], nearModulus[first + b]);
    }
    // P_first modulo each of the block's primes, in lockstep.
    std::uint64_t q[BLOCK];
    const std::uint64_t zero = 0;
    for (int b = 0; b < BLOCK; ++b) q[b] = 1;
    for (int j = 0; j < first; ++j) {
      const std::uint64_t pj = prime[j];
#pragma GCC unroll 8
      for (int b = 0; b < BLOCK; ++b)
        multiplyAddNear(q[b], pj - prime[first + b], zero, nearModulus[first + b], q[b]);
    }
    // Then on to P_i for each row, and its inverse (never of 0: the primes
    // are distinct, so no p_j is 0 modulo p_i).
    for (int b = 0; b < BLOCK; ++b) {
      const int i = first + b;
      const NearModulus& M = nearModulus[i];
      reduceNear(q[b], M, blockProduct[i]);
      std::uint64_t all = blockProduct[i];
      for (int j = first; j < i; ++j) multiplyAddNear(all, prime[j] - prime[i], zero, M, all);
      reduceNear(all, M, all);
      inverseNear(all, M, productInverse[i]);
    }
  }
}

// digit[i] for i < k, from residue[i]; primeConstants(k) made first.
void mixedRadix(const int& k) {
  assert(k <= constantRows);
  for (int first = 0; first < k; first += BLOCK) {
    // Step 1: the sums over the digits before the block, for all of its rows
    // at once (rows past k too, whose sums are not used: their primes are known).
    // The rows' primes are copied into locals, which the compiler may keep
    // in registers.
    std::uint64_t s[BLOCK] = {}, rowPrime[BLOCK];
    NearModulus rowModulus[BLOCK];
    for (int b = 0; b < BLOCK; ++b) {
      rowPrime[b] = prime[first + b];
      rowModulus[b] = nearModulus[first + b];
    }
    for (int j = first - 1; j >= 0; --j) {
      const std::uint64_t pj = prime[j], cj = digit[j];
#pragma GCC unroll 8
      for (int b = 0; b < BLOCK; ++b) multiplyAddNear(s[b], pj - rowPrime[b], cj, rowModulus[b], s[b]);
    }
    // Step 2: the rows one by one, each adding the block's digits before it,
    // S_i = s + P_first (c_first + p_first (c_(first+1) + ...)), then its digit.
    const int rows = std::min(BLOCK, k - first);
    for (int b = 0; b < rows; ++b) {
      const int i = first + b;
      const NearModulus& M = nearModulus[i];
      std::uint64_t upper = 0, sum, below, difference;
      for (int j = i - 1; j >= first; --j) multiplyAddNear(upper, prime[j] - prime[i], digit[j], M, upper);
      multiplyNear(upper, blockProduct[i], M, sum);
      reduceNear(sum, M, sum);
      reduceNear(s[b], M, below);
      reduceNear(sum + below, M, sum);  // two residues: below 2p
      subtractNear(residue[i], sum, M, difference);
      multiplyNear(difference, productInverse[i], M, digit[i]);
      reduceNear(digit[i], M, digit[i]);
    }
  }
}

// value = |det M| and sign, from the digits, without the product P of the
// primes. The digits of (P - 1) / 2 are (p_j - 1) / 2 each, since the sum of
// (p_j - 1) P_j is P - 1; so the number stands for one below zero (it is
// above P / 2, P odd) exactly when its digits, read from the top, first
// differ from those by being larger. |det M| is then P - value =
// (P - 1 - value) + 1, whose digits are p_j - 1 - c_j.
void rebuild(const int& k, int& sign) {
  int top = k - 1;
  while (top >= 0 && digit[top] == prime[top] / 2) --top;
  const bool negative = top >= 0 && digit[top] > prime[top] / 2;
  // Horner's rule, two digits a step: value p_i p_(i-1) + (c_i p_(i-1) + c_(i-1)).
  setWord(value, 0);
  int i = k - 1;
  if (k % 2 == 1) {
    setWord(value, negative ? prime[i] - 1 - digit[i] : digit[i]);
    --i;
  }
  for (; i >= 1; i -= 2) {
    const std::uint64_t high = negative ? prime[i] - 1 - digit[i] : digit[i];
    const std::uint64_t low = negative ? prime[i - 1] - 1 - digit[i - 1] : digit[i - 1];
    const std::uint64_t zero = 0;
    std::uint64_t mHigh, mLow, aHigh, aLow;
    wideMultiply(prime[i], prime[i - 1], mHigh, mLow);
    wideMultiplyAdd(high, prime[i - 1], low, zero, aHigh, aLow);
    multiplyAddTwoWords(value, mHigh, mLow, aHigh, aLow);
  }
  if (negative) addWord(value, 1);
  sign = value.size == 0 ? 0 : negative ? -1 : 1;
}

// ==== Step 5: the comparison with the double ====

// DET = (-1)^negative m 2^e exactly, m < 2^53.
void splitDouble(const double& DET, bool& negative, std::uint64_t& m, std::int64_t& e) {
  const std::uint64_t bits = bitCast<std::uint64_t>(DET);
  negative = (bits >> 63) != 0;
  const std::int64_t field = static_cast<std::int64_t>((bits >> 52) & 0x7ff);
  assert(field != 0x7ff);  // finite
  m = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0) {
    e = -1074;  // zero or subnormal
  } else {
    m |= std::uint64_t{1} << 52;
    e = field - 1075;
  }
}

// Integer bounds on K log2(10): log2(10) lies in (3.321928094, 3.321928095).
void tenBits(const std::int64_t& K, std::int64_t& low, std::int64_t& high) {
  assert(K >= -100000000 && K <= 100000000);  // the products stay below 2^63
  const std::int64_t a = K * 3321928094, b = K * 3321928095;
  const std::int64_t lo = std::min(a, b), hi = std::max(a, b);
  const std::int64_t scale = 1000000000;
  low = lo >= 0 ? lo / scale : -((-lo + scale - 1) / scale);   // floor
  high = hi >= 0 ? (hi + scale - 1) / scale : -(-hi / scale);  // ceiling
}

// verdict for |DET| = m 2^e against |d| = value / (W 10^K).
void compareMagnitudes(const std::uint64_t& m, const std::int64_t& e, const std::int64_t& K, ExactVerdict& verdict) {
  // A = m 2^e 10^K W against value. Far apart by more than a factor of 2,
  // 1e-3 cannot hold; a K beyond 10^8 puts them 2^(3 x 10^8) apart, more
  // than every other factor (each below 2^300000) could make up.
  if (K > 100000000 || K < -100000000) {
    verdict = ExactVerdict::WRONG;
    return;
  }
  std::int64_t valueBits, wBits, tenLow, tenHigh;
  bitLength(value, valueBits);
  bitLength(denominatorW, wBits);
  tenBits(K, tenLow, tenHigh);
  const std::int64_t mBits = std::bit_width(m);
  const std::int64_t lowA = (mBits - 1) + e + (wBits - 1) + tenLow;  // A >= 2^lowA
  const std::int64_t highA = mBits + e + wBits + tenHigh;            // A < 2^highA
  if (lowA >= valueBits + 1 || highA <= valueBits - 2) {
    verdict = ExactVerdict::WRONG;
    return;
  }
  // Close: 999 value b <= 1000 A b <= 1001 value b, b = 2^max(-e, 0) 10^max(-K, 0).
  left = denominatorW;
  multiplyWord(left, m);
  shiftLeft(left, std::max<std::int64_t>(e, 0));
  multiplyPowerOfTen(left, std::max<std::int64_t>(K, 0));
  multiplyWord(left, 1000);
  right = value;
  shiftLeft(right, std::max<std::int64_t>(-e, 0));
  multiplyPowerOfTen(right, std::max<std::int64_t>(-K, 0));
  scratch = right;
  multiplyWord(scratch, 999);
  multiplyWord(right, 1001);
  int below, above;
  compare(scratch, left, below);
  compare(left, right, above);
  verdict = below <= 0 && above <= 0 ? ExactVerdict::RIGHT : ExactVerdict::WRONG;
}

}  // namespace

void determinantBound(const TypedMatrix& T, const int& N, std::int64_t& BITS) {
  assert(N >= 1 && N <= MAX_ORDER);
  scaleRows(T, N);
  if (S.zeroLine) {
    BITS = 0;
    return;
  }
  boundScaled(T, BITS);
}

void exactDeterminant(const TypedMatrix& T, const int& N, ExactDeterminant& R) {
  R = ExactDeterminant{};
  std::int64_t BITS;
  determinantBound(T, N, BITS);
  R.boundBits = BITS;
  setWord(value, 0);
  setWord(denominatorW, 1);
  if (!S.zeroLine) {
    if (BITS > MAX_BOUND_BITS) return;  // undecided
    // Every offset of ten is then at most BITS / log2(10): 10^offset is one
    // element of M, and each bound is at least any one element of M.
    assert(S.largestOffset <= MAX_BOUND_BITS / 3 && (S.largestOffset >> 6) < (std::int64_t{1} << 40));
    const int k = static_cast<int>((BITS + 1 + PRIME_FLOOR_BITS - 1) / PRIME_FLOOR_BITS);
    assert(k >= 1 && k <= MAX_WORD_PRIMES);
    primeConstants(k);
    for (int i = 0; i < k; ++i) {
      Modulus M;
      setModulus(prime[i], M);
      reduceMatrix(T, M);
      eliminate(M, residue[i]);
    }
    mixedRadix(k);
    rebuild(k, R.sign);
    R.primes = k;
  }
  R.decided = true;
  if (R.sign != 0) {
    // d = det M / (10^K W), K = -sum L_i. W is formed only for d != 0, where
    // it is below 2^(60 N) times the bound: some permutation of non-zero
    // elements has each W_i <= Q x |M_i,s(i)|, and their product is within
    // both of Hadamard's bounds.
    for (int i = 0; i < N; ++i) {
      for (int k = 0; k < S.distinctCount[i]; ++k) multiplyWord(denominatorW, S.distinct[i][k]);
      R.tenPower -= S.lowest[i];
    }
  }
  R.magnitude = value.limb;
  R.magnitudeWords = value.size;
  R.denominator = denominatorW.limb;
  R.denominatorWords = denominatorW.size;
}

void judgeDeterminant(const TypedMatrix& T, const int& N, const double& DET, ExactVerdict& verdict) {
  ExactDeterminant R;
  exactDeterminant(T, N, R);
  if (!R.decided) {
    verdict = ExactVerdict::UNDECIDED;
    return;
  }
  bool negative;
  std::uint64_t m;
  std::int64_t e;
  splitDouble(DET, negative, m, e);
  if (R.sign == 0 || m == 0) {  // -0.0 has m = 0 too
    verdict = R.sign == 0 && m == 0 ? ExactVerdict::RIGHT : ExactVerdict::WRONG;
    return;
  }
  if (negative != (R.sign < 0)) {  // opposite signs are 100 % apart
    verdict = ExactVerdict::WRONG;
    return;
  }
  compareMagnitudes(m, e, R.tenPower, verdict);
}

}  // namespace korap
