// SPDX-License-Identifier: MIT
// The determinant of the matrix as typed, exactly, and whether a double is
// within 1e-3 of it. The elements are decimal fractions (TypedValue); each row
// is scaled to integers, the integer determinant is found modulo word primes
// and rebuilt by the Chinese remainder theorem up to Hadamard's bound, and the
// comparison with the double is made in integers. The amount of work is known
// before it starts, from the order and the bound; past a fixed bound (about
// 2 s of this machine at order 99) the answer is UNDECIDED, the same on every
// target.
#pragma once

#include <cstdint>

#include "numeric/typed_matrix.h"
#include "numeric/word_primes.h"

namespace korap {

enum class ExactVerdict : unsigned char { RIGHT, WRONG, UNDECIDED };

// The largest Hadamard bound worked with, in bits, and so the limit of the
// work: the product of every word prime exceeds 2 x 2^MAX_BOUND_BITS. The
// work grows as the bound times N^3; at this bound and order 99 it takes
// about 2 s of this machine in a Release build (docs/exact.md), less at lower
// orders.
constexpr std::int64_t MAX_BOUND_BITS = 61 * std::int64_t{MAX_WORD_PRIMES} - 1;

// The exact determinant d = sign x MAGNITUDE / (DENOMINATOR x 10^TEN_POWER),
// MAGNITUDE and DENOMINATOR integers. MAGNITUDE and DENOMINATOR point into
// storage of exactDeterminant's own, good until its next call (or
// judgeDeterminant's).
struct ExactDeterminant {
  bool decided = false;       // false: past the limit, nothing else is set
  int sign = 0;               // -1, 0 or 1
  const std::uint64_t* magnitude = nullptr;  // 64-bit words, lowest first
  int magnitudeWords = 0;
  const std::uint64_t* denominator = nullptr;
  int denominatorWords = 0;
  std::int64_t tenPower = 0;
  std::int64_t boundBits = 0;  // |MAGNITUDE| < 2^boundBits, Hadamard's bound rounded up
  int primes = 0;              // the primes worked modulo
};

// determinantBound: BITS such that |det M| < 2^BITS for the integer matrix M
// whose rows are those of T scaled to integers, the smaller of Hadamard's
// bounds by rows and by columns, rounded upward. A matrix with a row or a
// column all zero gives BITS = 0.
//
//   rows (1, 2), (3, 4)           -> BITS = 4 (sqrt(5 x 25) = 11.2 < 2^4)
//   rows (1, 1), (1, -1)          -> BITS = 2 (|det| = 2 = the bound < 2^2)
//   rows (0.5, 1e-2), (1, 1)      -> BITS = 7 (the first row x 100 is (50, 1))
//
//   T     [in] TypedMatrix; its leading N x N block is read.
//   N     [in] int, 1 <= N <= MAX_ORDER.
//   BITS  [out] 0 <= BITS.
void determinantBound(const TypedMatrix& T, const int& N, std::int64_t& BITS);

// exactDeterminant: R = the exact determinant of the leading N x N block of T,
// or R.decided = false when its bound exceeds MAX_BOUND_BITS.
//
//   rows (1, 2), (3, 4)                  -> sign -1, magnitude 2, denominator 1, tenPower 0
//   rows (0.1, 0.2, 0.3), (0.4, 0.5, 0.6), (0.5, 0.7, 0.9) -> sign 0
//   rows (1/3)                           -> sign 1, magnitude 1, denominator 3
//
//   T  [in] TypedMatrix.
//   N  [in] int, 1 <= N <= MAX_ORDER.
//   R  [out] ExactDeterminant.
void exactDeterminant(const TypedMatrix& T, const int& N, ExactDeterminant& R);

// judgeDeterminant: verdict, with d the exact determinant of the leading
// N x N block of T:
//
//   RIGHT      d = 0 and DET = 0, or d != 0, DET != 0 and |DET - d| <= 10^-3 |d|
//   WRONG      otherwise
//   UNDECIDED  exactDeterminant would not decide (past the limit)
//
// decided in integers: nothing is rounded. -0.0 is 0; a subnormal DET is
// taken at its exact value.
//
//   rows (1, 2), (3, 4), DET = -2            -> RIGHT
//   rows (1000), DET = 1001                  -> RIGHT (1e-3 exactly)
//   rows (1000), DET = 1001 + 2^-43          -> WRONG (the next double)
//   rows (1, 2), (2, 4), DET = 1e-300        -> WRONG
//   rows (1e-400), DET = 0                   -> WRONG (d = 1e-400 is not 0)
//
//   T        [in] TypedMatrix.
//   N        [in] int, 1 <= N <= MAX_ORDER.
//   DET      [in] double, finite.
//   verdict  [out] ExactVerdict.
void judgeDeterminant(const TypedMatrix& T, const int& N, const double& DET, ExactVerdict& verdict);

}  // namespace korap
