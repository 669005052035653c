// SPDX-License-Identifier: MIT
// The full 128-bit product of two 64-bit words, which the exact determinant's
// modular and big-number arithmetic are built on, and the digits of the field
// editors and the reader's conversion of a decimal. Compilers with a 128-bit
// integer type give it in one or two instructions; the others (32-bit targets)
// get it from four 32 x 32 products. Both forms give the same bits, and so
// do the two forms of the product with two words added to it.
#pragma once

#include <cstdint>

namespace korap {

// hi x 2^64 + lo = a x b, exactly, from 32-bit halves: what targets without a
// 128-bit type use, and what the tests hold the other form to.
//
//   a = 2^64 - 1, b = 2^64 - 1  -> hi = 2^64 - 2, lo = 1
//   a = 2^32, b = 2^32          -> hi = 1, lo = 0
//
//   a, b    [in] 64-bit words.
//   hi, lo  [out] the upper and lower words of the product.
inline void wideMultiplyPortable(const std::uint64_t& a, const std::uint64_t& b, std::uint64_t& hi,
                                 std::uint64_t& lo) {
  // The middle sum cannot overflow: (2^32 - 1) + 2 (2^32 - 1) < 2^34.
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  lo = (middle << 32) | (p00 & 0xffffffffu);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// hi x 2^64 + lo = a x b, exactly: the compiler's 128-bit product where it has
// one, else wideMultiplyPortable. Operands as wideMultiplyPortable's.
inline void wideMultiply(const std::uint64_t& a, const std::uint64_t& b, std::uint64_t& hi, std::uint64_t& lo) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 t = static_cast<unsigned __int128>(a) * b;
  hi = static_cast<std::uint64_t>(t >> 64);
  lo = static_cast<std::uint64_t>(t);
#else
  wideMultiplyPortable(a, b, hi, lo);
#endif
}

// hi x 2^64 + lo = a x b + c + d, exactly: it always fits, since
// (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1. The portable form, for targets
// without a 128-bit type and for the tests.
//
//   a = b = c = d = 2^64 - 1  -> hi = lo = 2^64 - 1
//
//   a, b, c, d  [in] 64-bit words.
//   hi, lo      [out] the upper and lower words of the result.
inline void wideMultiplyAddPortable(const std::uint64_t& a, const std::uint64_t& b, const std::uint64_t& c,
                                    const std::uint64_t& d, std::uint64_t& hi, std::uint64_t& lo) {
  std::uint64_t h, l;
  wideMultiplyPortable(a, b, h, l);
  l += c;
  h += l < c ? 1 : 0;
  l += d;
  h += l < d ? 1 : 0;
  hi = h;
  lo = l;
}

// hi x 2^64 + lo = a x b + c + d, exactly: the compiler's 128-bit type where
// it has one (its carries are the machine's, with no comparison to make),
// else wideMultiplyAddPortable. Operands as wideMultiplyAddPortable's.
inline void wideMultiplyAdd(const std::uint64_t& a, const std::uint64_t& b, const std::uint64_t& c,
                            const std::uint64_t& d, std::uint64_t& hi, std::uint64_t& lo) {
#if defined(__SIZEOF_INT128__)
  const unsigned __int128 t = static_cast<unsigned __int128>(a) * b + c + d;
  hi = static_cast<std::uint64_t>(t >> 64);
  lo = static_cast<std::uint64_t>(t);
#else
  wideMultiplyAddPortable(a, b, c, d, hi, lo);
#endif
}

}  // namespace korap
