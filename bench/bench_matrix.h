// SPDX-License-Identifier: MIT
// The seeded order-99 matrix the benchmarks work on, the same one bench/gen_input
// writes for seed 1 (splitmix64, elements uniform in [-0.25, 0.25), column by
// column; 17 significant digits read back to the same doubles), and a check that
// two reductions reached the same bits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "numeric/square_matrix.h"

namespace bench {

inline const korap::SquareMatrix& seededMatrix(std::uint64_t seed = 1) {
  static korap::SquareMatrix M;
  std::uint64_t state = seed;
  for (int k = 0; k < korap::MAX_ORDER * korap::MAX_ORDER; ++k) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    double u = static_cast<double>(z >> 11) * 0x1p-53;
    M.cell[k] = (u - 0.5) * 0.5;
  }
  return M;
}

// Ends the benchmark program when the two results differ in any bit.
inline void requireSame(const korap::SquareMatrix& a, const korap::SquareMatrix& b, double detA,
                        double detB, bool flagA, bool flagB) {
  if (std::memcmp(&a, &b, sizeof a) != 0 || std::memcmp(&detA, &detB, sizeof detA) != 0 ||
      flagA != flagB) {
    std::fputs("bench: the reference and the program disagree\n", stderr);
    std::exit(1);
  }
}

}  // namespace bench
