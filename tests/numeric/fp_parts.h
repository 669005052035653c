// SPDX-License-Identifier: MIT
// Exact test inputs built from their parts, and exact comparisons, for the
// numerical core's tests: 2^-64, ties, the largest double and the extended
// values just beyond a double are written bit for bit, never as decimals.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "numeric/extended.h"
#include "numeric/square_matrix.h"

namespace korap::test {

// (-1)^sign x significand64 x 2^(exponent - 63): with the top bit of
// significand64 set, exponent is that of the leading bit, as in the 80-bit
// format. Throws when the value is not a double.
inline double fromParts(int sign, int exponent, std::uint64_t significand64) {
  if (std::bit_width(significand64) - std::countr_zero(significand64) > 53 && significand64 != 0)
    throw std::invalid_argument("more than 53 significant bits");
  const double s = static_cast<double>(significand64);
  const double v = std::ldexp(s, exponent - 63);
  if (std::ldexp(v, 63 - exponent) != s) throw std::invalid_argument("below the double range");
  return sign ? -v : v;
}

// The same parts as an extended value: the top 53 bits and the last 11 as two
// doubles, whose extended sum is exact.
inline Extended extendedFromParts(int sign, int exponent, std::uint64_t significand64) {
  const std::uint64_t low = significand64 & 0x7ffu;
  return add(fromDouble(fromParts(sign, exponent, significand64 - low)), fromParts(sign, exponent, low));
}

inline bool sameExtended(Extended a, Extended b) { return !isLess(a, b) && !isGreater(a, b); }

inline std::uint64_t bitsOf(double v) { return std::bit_cast<std::uint64_t>(v); }

// A quiet NaN whose payload names a storage position and a matrix (salt), so a
// sentinel that was overwritten, even by another matrix's sentinel, shows.
inline double sentinel(int position, int salt = 0) {
  return std::bit_cast<double>(0x7ff8000000000000u | static_cast<std::uint64_t>(salt) << 32 |
                               static_cast<std::uint32_t>(position + 1));
}

// Fills every element of M outside the leading n x n block, for leading
// dimension ld, with its sentinel.
inline void fillOutsideBlock(SquareMatrix& M, int n, int ld, int salt = 0) {
  for (int k = 0; k < MAX_ORDER * MAX_ORDER; ++k) {
    const int i = k % ld + 1, j = k / ld + 1;
    if (i > n || j > n) M.cell[k] = sentinel(k, salt);
  }
}

// The positions outside the block that no longer hold their sentinel, as text.
inline std::string changedOutsideBlock(const SquareMatrix& M, int n, int ld, int salt = 0) {
  std::string changed;
  for (int k = 0; k < MAX_ORDER * MAX_ORDER; ++k) {
    const int i = k % ld + 1, j = k / ld + 1;
    if ((i > n || j > n) && bitsOf(M.cell[k]) != bitsOf(sentinel(k, salt))) changed += std::to_string(k) + " ";
  }
  return changed;
}

// A failure report as a death test sees it. On Windows GoogleTest reads the
// dying child's standard error back from a file opened in text mode, which
// turns each of the program's CR LF into LF; the program's own bytes are
// compared whole, CR LF included, by the Windows whole-run comparison.
inline std::string asCaptured(std::string report) {
#ifdef _WIN32
  for (size_t k = report.find("\r\n"); k != std::string::npos; k = report.find("\r\n", k)) report.erase(k, 1);
#endif
  return report;
}

inline const std::string OVERFLOW_REPORT =
    asCaptured("\r\nrun-time error M6104: MATH\r\n- floating-point error: overflow\r\n");
inline const std::string INVALID_REPORT =
    asCaptured("\r\nrun-time error M6101: MATH\r\n- floating-point error: invalid\r\n");

}  // namespace korap::test
