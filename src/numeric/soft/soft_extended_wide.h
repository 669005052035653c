// SPDX-License-Identifier: MIT
// The 128-bit unsigned integer steps the software extended type is made of, in
// two forms with one interface: `native` on unsigned __int128, where the
// compiler has it (the 64-bit targets), and `portable` on 64-bit integers
// alone (32-bit targets, and any build configured with KORAP_PORTABLE_WIDE=ON,
// which is how the portable form is checked against the x87 unit on x86-64).
// soft_extended.cpp is written once against `wide`, the form the build chose,
// so both forms run the same rounding code and differ only in these steps. A
// Wide is a value, never a reference to storage: the routines take and return
// it by copy.
//
//   multiplyFull(2^63, 6)          -> high 3, low 0
//   shiftRightSticky({0, 9}, 2)    -> {0, 3}  (9 / 4 is 2; the lost 1 is folded into the lowest bit)
//   divideWide({1, 0}, 3, r)       -> 0x5555555555555555, r = 1   (high must be below the divisor)
//   addOrSubtract({0, 1}, {0, 2}, true) -> {~0, ~0}  (modulo 2^128)
#pragma once

#include <bit>
#include <cstdint>

namespace korap::soft {

namespace portable {

struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

inline Wide makeWide(std::uint64_t high, std::uint64_t low) { return {high, low}; }
inline std::uint64_t highHalf(Wide m) { return m.high; }
inline std::uint64_t lowHalf(Wide m) { return m.low; }
inline bool isZero(Wide m) { return (m.high | m.low) == 0; }

inline int leadingZeros(Wide m) {
  return m.high != 0 ? std::countl_zero(m.high) : 64 + std::countl_zero(m.low);
}

// m × 2^n for 0 ≤ n < 128, the bits beyond 128 lost.
inline Wide shiftLeft(Wide m, int n) {
  if (n == 0) return m;
  if (n >= 64) return {m.low << (n - 64), 0};
  return {(m.high << n) | (m.low >> (64 - n)), m.low << n};
}

// m shifted right by n ≥ 0, with every bit shifted out folded into the lowest
// bit, so that a value strictly between two results is never taken for one.
inline Wide shiftRightSticky(Wide m, int n) {
  if (n == 0) return m;
  if (n >= 128) return {0, isZero(m) ? 0u : 1u};
  if (n >= 64) {
    const int k = n - 64;
    const std::uint64_t lost = m.low | (k == 0 ? 0 : m.high << (64 - k));
    return {0, (k == 0 ? m.high : m.high >> k) | (lost != 0 ? 1 : 0)};
  }
  const std::uint64_t lost = m.low << (64 - n);
  return {m.high >> n, ((m.low >> n) | (m.high << (64 - n))) | (lost != 0 ? 1 : 0)};
}

// The exact product of two 64-bit integers, from four 32 × 32-bit products.
inline Wide multiplyFull(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  // The middle column: three terms below 2^32 each, so no carry is lost.
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

// x + y, or x − y when subtract, modulo 2^128; chosen without a branch, since
// which one a sum needs is as good as random.
inline Wide addOrSubtract(Wide x, Wide y, bool subtract) {
  // x − y = x + (y ^ ~0) + 1: the complement and the carry in come from one mask.
  const std::uint64_t mask = -static_cast<std::uint64_t>(subtract);
  const std::uint64_t yHigh = y.high ^ mask, yLow = y.low ^ mask;
  const std::uint64_t low = x.low + yLow;
  const std::uint64_t carry = low < x.low ? 1 : 0;
  const std::uint64_t lowIn = low + (mask & 1);
  const std::uint64_t carryIn = lowIn < low ? 1 : 0;
  return {x.high + yHigh + carry + carryIn, lowIn};
}

// m ÷ divisor and its remainder, for highHalf(m) < divisor, so that the
// quotient fits in 64 bits: long division in base 2^32 with the divisor
// normalized, each quotient digit estimated from the top digits and corrected
// at most twice (Knuth's algorithm D for two digits).
inline std::uint64_t divideWide(Wide m, std::uint64_t divisor, std::uint64_t& remainder) {
  constexpr std::uint64_t BASE = 1ull << 32;
  const int s = std::countl_zero(divisor);
  const std::uint64_t v = divisor << s;
  const std::uint64_t v1 = v >> 32, v0 = v & 0xffffffffu;
  const std::uint64_t u32 = s == 0 ? m.high : (m.high << s) | (m.low >> (64 - s));
  const std::uint64_t u10 = m.low << s;
  const std::uint64_t u1 = u10 >> 32, u0 = u10 & 0xffffffffu;

  std::uint64_t q1 = u32 / v1, rest = u32 - q1 * v1;
  while (q1 >= BASE || q1 * v0 > BASE * rest + u1) {
    --q1;
    rest += v1;
    if (rest >= BASE) break;
  }
  const std::uint64_t u21 = u32 * BASE + u1 - q1 * v;  // below v, modulo 2^64

  std::uint64_t q0 = u21 / v1;
  rest = u21 - q0 * v1;
  while (q0 >= BASE || q0 * v0 > BASE * rest + u0) {
    --q0;
    rest += v1;
    if (rest >= BASE) break;
  }
  remainder = (u21 * BASE + u0 - q0 * v) >> s;
  return q1 * BASE + q0;
}

}  // namespace portable

#if KORAP_HAVE_INT128

namespace native {

using U128 = unsigned __int128;

struct Wide {
  U128 value;
};

inline Wide makeWide(std::uint64_t high, std::uint64_t low) { return {(static_cast<U128>(high) << 64) | low}; }
inline std::uint64_t highHalf(Wide m) { return static_cast<std::uint64_t>(m.value >> 64); }
inline std::uint64_t lowHalf(Wide m) { return static_cast<std::uint64_t>(m.value); }
inline bool isZero(Wide m) { return m.value == 0; }

inline int leadingZeros(Wide m) {
  const std::uint64_t high = highHalf(m);
  return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(lowHalf(m));
}

inline Wide shiftLeft(Wide m, int n) { return {m.value << n}; }

inline Wide shiftRightSticky(Wide m, int n) {
  if (n >= 128) return {m.value != 0 ? 1u : 0u};
  return {(m.value >> n) | ((m.value & ((static_cast<U128>(1) << n) - 1)) != 0 ? 1 : 0)};
}

inline Wide multiplyFull(std::uint64_t a, std::uint64_t b) { return {static_cast<U128>(a) * b}; }

inline Wide addOrSubtract(Wide x, Wide y, bool subtract) {
  const U128 mask = -static_cast<U128>(subtract);
  return {x.value + ((y.value ^ mask) - mask)};
}

inline std::uint64_t divideWide(Wide m, std::uint64_t divisor, std::uint64_t& remainder) {
  const auto q = static_cast<std::uint64_t>(m.value / divisor);
  remainder = static_cast<std::uint64_t>(m.value - static_cast<U128>(q) * divisor);  // one division, not two
  return q;
}

}  // namespace native

#endif

#if KORAP_HAVE_INT128 && !KORAP_PORTABLE_WIDE
namespace wide = native;
#else
namespace wide = portable;
#endif

}  // namespace korap::soft
