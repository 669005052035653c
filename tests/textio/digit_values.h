// SPDX-License-Identifier: MIT
// The doubles whose digits every row must give alike: random bit patterns over
// the whole finite range, with the places a digit conversion gets wrong put in
// on purpose (exact ties at the 16th digit, carries through nines, the edges of
// the subnormal range and of the double range, the magnitudes where the exact
// short road of digits.cpp hands over to the general one). Used by the digits
// probe (whose output the web row compares with the native one's) and by the
// to_chars test on rows that have std::to_chars.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <vector>

#include "base/library_gaps.h"

namespace korap::test {

inline std::vector<double> digitValues(int randomCount) {
  std::vector<double> v;
  auto add = [&v](double d) {
    if (std::isfinite(d)) {
      v.push_back(d);
      v.push_back(-d);
    }
  };
  // Exact ties at 16 significant digits: 2^-k for the k whose 5^k has 17
  // digits, and their next neighbours either way.
  for (int k = 20; k <= 30; ++k) {
    double t = std::ldexp(1.0, -k);
    add(t);
    add(std::nextafter(t, 0.0));
    add(std::nextafter(t, 1.0));
  }
  // Powers of two and of ten over the whole range, with their neighbours.
  for (int e = -1074; e <= 1023; ++e) add(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) {
    // From the text, correctly rounded everywhere: std::pow is not, and its
    // results differ between C libraries.
    char text[8];
    double p = 0;
    fromCharsDouble(text, text + std::snprintf(text, sizeof text, "1e%d", e), p);
    add(p);
    add(std::nextafter(p, 0.0));
    add(std::nextafter(p, INFINITY));
    add(p * 9.999999999999999);  // nines that carry into a new digit
    add(p * 9.9999999999999995);
  }
  // The hand-over of the exact short road: 2^-38 and 2^52.
  for (double edge : {0x1p-38, 0x1p52, 0x1p53, 1e16, 1e17}) {
    double d = edge;
    for (int k = 0; k < 25; ++k) d = std::nextafter(d, 0.0);  // both sides of it
    for (int k = 0; k < 50; ++k) {
      add(d);
      d = std::nextafter(d, INFINITY);
    }
  }
  add(bitCast<double>(std::uint64_t{1}));                   // the smallest subnormal
  add(bitCast<double>(std::uint64_t{0x000fffffffffffff}));  // the largest subnormal
  add(bitCast<double>(std::uint64_t{0x7fefffffffffffff}));  // the largest double
  // Random patterns: every exponent equally likely, so the far ends count.
  std::uint64_t x = 0x9E3779B97F4A7C15u;
  for (int k = 0; k < randomCount; ++k) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    double d = bitCast<double>(x & 0x7fffffffffffffffu);
    if (std::isfinite(d) && d != 0) add(d);
  }
  return v;
}

}  // namespace korap::test
