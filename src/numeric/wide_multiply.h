// SPDX-License-Identifier: MIT
// The full 128-bit product of two 64-bit words, which the exact determinant's
// modular and big-number arithmetic are built on. Compilers with a 128-bit
// integer type give it in one or two instructions; the others (32-bit targets)
// get it from four 32 x 32 products. Both forms give the same bits.
#pragma once

#include <cstdint>

namespace korap {

// hi x 2^64 + lo = a x b, exactly.
//
//   a = 2^64 - 1, b = 2^64 - 1  -> hi = 2^64 - 2, lo = 1
//   a = 2^32, b = 2^32          -> hi = 1, lo = 0
//
//   a, b    [in] 64-bit words.
//   hi, lo  [out] the upper and lower words of the product.
inline void wideMultiply(const std::uint64_t& a, const std::uint64_t& b, std::uint64_t& hi, std::uint64_t& lo) {
#if defined(__SIZEOF_INT128__) && !defined(KORAP_PORTABLE_WIDE_MULTIPLY)
  const unsigned __int128 t = static_cast<unsigned __int128>(a) * b;
  hi = static_cast<std::uint64_t>(t >> 64);
  lo = static_cast<std::uint64_t>(t);
#else
  // Schoolbook on 32-bit halves: the middle sum cannot overflow, since each
  // partial product is below 2^64 - 2^33 + 1 and at most two words of 2^32 - 1 join it.
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  lo = (middle << 32) | (p00 & 0xffffffffu);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
#endif
}

}  // namespace korap
