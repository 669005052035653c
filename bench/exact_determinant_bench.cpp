// SPDX-License-Identifier: MIT
// The exact decision's cost: judgeDeterminant on seeded matrices as typed,
// eight significant digits with exponents from -6 to 6, at orders 5 to 99,
// with a DET close to their determinant; the worst case named for it (every
// row from 1e-300 to 1e300 at order 99), rows as wide as the limit of the
// bound still decides at order 99 (1e-415 to 1e415), and order 2 with rows as
// wide as the limit allows there (1e-19800 to 1e19800), where the eliminations
// cost next to nothing and rebuilding the determinant from its thousands of
// residues takes most of the time. The first benchmark runs once, before any
// word prime is known, and so includes finding them; every other call finds
// them already in the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "../tests/numeric/typed_rows.h"
#include "numeric/exact_determinant.h"

namespace {

using korap::ExactVerdict;
using korap::TypedMatrix;
using korap::test::TypedRows;

// Eight digits and a sign; exponent(i, j) gives the power of ten.
template <typename Exponent>
TypedRows rowsOf(int n, std::uint64_t seed, Exponent exponent) {
  std::mt19937_64 random(seed);
  TypedRows rows(n, std::vector<std::string>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const std::uint64_t r = random();
      const std::string digits = std::to_string(10000000 + (r >> 8) % 90000000);
      std::string& element = rows[i][j];
      if (r % 2) element += '-';
      element += digits.substr(0, 1);
      element += '.';
      element += digits.substr(1);
      element += 'e';
      element += std::to_string(exponent(i, j, r));
    }
  return rows;
}

TypedRows eightDigits(int n) {
  return rowsOf(n, 99 + n, [](int, int, std::uint64_t r) { return static_cast<int>((r >> 40) % 13) - 6; });
}

// Each row from 1e-span to 1e+span, the exponents spread evenly and in a
// different order in each row.
TypedRows spread(int n, int span) {
  return rowsOf(n, 7, [n, span](int i, int j, std::uint64_t) {
    const int k = (j * 37 + i * 11) % n;
    return n == 1 ? 0 : -span + 2 * span * k / (n - 1);
  });
}

// The matrix as typed, and a double near its determinant where there is one
// (so that the comparison runs its whole course), else 1, which the comparison
// settles at once by the bit lengths. Random orders past about 40 have
// determinants beyond the doubles.
struct Judged {
  TypedMatrix T;
  int N = 0;
  double DET = 0;
};

void prepare(Judged& J, const TypedRows& rows) {
  J.N = static_cast<int>(rows.size());
  korap::test::fill(J.T, rows);
  // Partial pivoting in doubles, the product kept as a fraction and a power of two.
  const int n = J.N;
  std::vector<double> a(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i * n + j] = std::strtod(rows[i][j].c_str(), nullptr);
  double fraction = 1;
  long exponent = 0;
  for (int k = 0; k < n; ++k) {
    int r = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[r * n + k])) r = i;
    if (r != k) {
      for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[r * n + j]);
      fraction = -fraction;
    }
    int e = 0;
    fraction = std::frexp(fraction * a[k * n + k], &e);
    exponent += e;
    for (int i = k + 1; i < n; ++i) {
      const double f = a[i * n + k] / a[k * n + k];
      for (int j = k; j < n; ++j) a[i * n + j] -= f * a[k * n + j];
    }
  }
  // Elements beyond the doubles make infinities and NaNs here: no double is near.
  const bool near = std::isfinite(fraction) && exponent > -1000 && exponent < 1000;
  J.DET = near ? std::ldexp(fraction, static_cast<int>(exponent)) : 1.0;
}

void judge(benchmark::State& state, const TypedRows& rows) {
  static Judged J;
  prepare(J, rows);
  ExactVerdict verdict = ExactVerdict::UNDECIDED;
  for (auto _ : state) {
    korap::judgeDeterminant(J.T, J.N, J.DET, verdict);
    benchmark::DoNotOptimize(verdict);
  }
  korap::ExactDeterminant R;
  korap::exactDeterminant(J.T, J.N, R);
  std::int64_t bits;
  korap::determinantBound(J.T, J.N, bits);
  state.counters["bits"] = static_cast<double>(bits);
  state.counters["primes"] = R.primes;
  state.counters["bits/limit"] = static_cast<double>(bits) / static_cast<double>(korap::MAX_BOUND_BITS);
  state.counters["verdict"] = static_cast<double>(static_cast<int>(verdict));  // 0 RIGHT, 1 WRONG, 2 UNDECIDED
}

void BM_FirstCall(benchmark::State& state) { judge(state, eightDigits(static_cast<int>(state.range(0)))); }
void BM_EightDigits(benchmark::State& state) { judge(state, eightDigits(static_cast<int>(state.range(0)))); }
void BM_Spread(benchmark::State& state) { judge(state, spread(99, static_cast<int>(state.range(0)))); }
void BM_SpreadTwo(benchmark::State& state) { judge(state, spread(2, static_cast<int>(state.range(0)))); }

}  // namespace

BENCHMARK(BM_FirstCall)->Arg(99)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightDigits)->Arg(5)->Arg(10)->Arg(20)->Arg(50)->Arg(99)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spread)->Arg(6)->Arg(100)->Arg(200)->Arg(300)->Arg(415)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpreadTwo)->Arg(1000)->Arg(9900)->Arg(19800)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
