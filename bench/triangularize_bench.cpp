// SPDX-License-Identifier: MIT
// One reduction pass at order 99: the program's triangularize beside the same
// elimination written bare in long double, with nothing around it (no argument
// checks, no overflow checks, no trap handling), as the reference the pass is
// measured against. Both start every iteration from the same seeded matrix,
// copied in, with the first pass's tolerance 2^-64; at that tolerance every one
// of the 318,549 updates of order 99 is made. The copy is part of both timings.
// The bare loop is the reference only where long double is the 80-bit format;
// elsewhere the program's pass runs alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench_matrix.h"
#include "bench_pass.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

#if __LDBL_MANT_DIG__ == 64
#define BARE_REFERENCE 1
#else
#define BARE_REFERENCE 0
#endif

namespace {

using korap::MAX_ORDER;
using korap::SquareMatrix;

constexpr double TOL = 0x1p-64;

#if BARE_REFERENCE
// Nothing around the arithmetic: no overflow checks, no trap handling.
struct Bare {
  static double update(double target, double row, double above, double pivot) {
    long double q = static_cast<long double>(row) * above;
    q = q / pivot;
    return static_cast<double>(target - q);
  }
  static double product(double d, double det) { return static_cast<double>(static_cast<long double>(d) * det); }
};

void BM_BareLongDouble(benchmark::State& state) {
  const SquareMatrix& source = bench::seededMatrix();
  static SquareMatrix M;
  double det = 0.0;
  bool flag = false;
  for (auto _ : state) {
    M = source;
    bench::pass<Bare>(M, MAX_ORDER, TOL, det, flag);
    benchmark::DoNotOptimize(det);
    benchmark::ClobberMemory();
  }
  state.counters["updates/s"] = benchmark::Counter(318549.0, benchmark::Counter::kIsIterationInvariantRate);
}

#endif

void BM_Triangularize(benchmark::State& state) {
  const SquareMatrix& source = bench::seededMatrix();
  static SquareMatrix M;
  const std::int32_t N = MAX_ORDER, LD = MAX_ORDER;
  double det = 0.0;
  bool flag = false;
  for (auto _ : state) {
    M = source;
    korap::triangularize(M, N, LD, TOL, det, flag);
    benchmark::DoNotOptimize(det);
    benchmark::ClobberMemory();
  }
  state.SetLabel(KORAP_SOFT_EXTENDED ? "software extended build" : "hardware long double build");
  state.counters["updates/s"] = benchmark::Counter(318549.0, benchmark::Counter::kIsIterationInvariantRate);
}

#if BARE_REFERENCE
// Both must reach the same matrix bit for bit, or the comparison means nothing.
void checkSameResult() {
  static SquareMatrix bare, program;
  bare = program = bench::seededMatrix();
  double detBare = 0.0, detProgram = 0.0;
  bool flagBare = false, flagProgram = false;
  const std::int32_t N = MAX_ORDER, LD = MAX_ORDER;
  bench::pass<Bare>(bare, MAX_ORDER, TOL, detBare, flagBare);
  korap::triangularize(program, N, LD, TOL, detProgram, flagProgram);
  bench::requireSame(bare, program, detBare, detProgram, flagBare, flagProgram);
}
#endif

}  // namespace

#if BARE_REFERENCE
BENCHMARK(BM_BareLongDouble)->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_Triangularize)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
#if BARE_REFERENCE
  checkSameResult();
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
