// SPDX-License-Identifier: MIT
// One reduction pass at order 99 in the software extended type beside the same
// pass in the x87 unit's long double, in one program, so their ratio is measured
// on the same machine in the same run: one elimination loop (bench/bench_pass.h)
// takes its update (M(i,L) - (M(p,L) x M(i,p)) / M(p,p), rounded once to a
// double, the overflow and NaN checks included) and its determinant step from
// either arithmetic. The program's own triangularize is timed by
// triangularize_bench, in whichever type its build selected. Every iteration
// starts from the seeded matrix with the first pass's tolerance 2^-64, so all
// 318,549 updates are made; before timing, both passes and the program's
// triangularize must reach the same bits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "base/failure.h"
#include "bench_matrix.h"
#include "bench_pass.h"
#include "numeric/soft/soft_extended.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"

// The hardware pass exists only where long double is the x87 format.
#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define X87_REFERENCE 1
#else
#define X87_REFERENCE 0
#endif

namespace {

using korap::MAX_ORDER;
using korap::SquareMatrix;

constexpr double TOL = 0x1p-64;
constexpr double UPDATES = 318549.0;

struct Software {
  static double update(double target, double row, double above, double pivot) {
    namespace s = korap::soft;
    return s::storeDouble(s::subtract(target, s::divide(s::multiply(row, above), pivot)));
  }
  static double product(double d, double det) { return korap::soft::storeDouble(korap::soft::multiply(d, det)); }
};

#if X87_REFERENCE
struct Hardware {
  // The hardware store, checked as the program checks it.
  static double store(long double v) {
    if (std::isnan(v)) korap::failMath(korap::MATH_INVALID);
    if (std::fabs(v) >= 0x1.fffffffffffff8p+1023L) korap::failMath(korap::MATH_OVERFLOW);
    return static_cast<double>(v);
  }
  static double update(double target, double row, double above, double pivot) {
    const long double q = static_cast<long double>(row) * above / pivot;
    return store(target - q);
  }
  static double product(double d, double det) { return store(static_cast<long double>(d) * det); }
};
#endif

template <class Arithmetic>
void BM_Pass(benchmark::State& state) {
  const SquareMatrix& source = bench::seededMatrix();
  static SquareMatrix M;
  double det = 0.0;
  bool flag = false;
  for (auto _ : state) {
    M = source;
    bench::pass<Arithmetic>(M, MAX_ORDER, TOL, det, flag);
    benchmark::DoNotOptimize(det);
    benchmark::ClobberMemory();
  }
  state.counters["updates/s"] = benchmark::Counter(UPDATES, benchmark::Counter::kIsIterationInvariantRate);
}

void checkSameResults() {
  static SquareMatrix soft, program;
  soft = program = bench::seededMatrix();
  double detSoft = 0.0, detProgram = 0.0;
  bool flagSoft = false, flagProgram = false;
  bench::pass<Software>(soft, MAX_ORDER, TOL, detSoft, flagSoft);
  korap::triangularize(program, MAX_ORDER, MAX_ORDER, TOL, detProgram, flagProgram);
  bench::requireSame(soft, program, detSoft, detProgram, flagSoft, flagProgram);
#if X87_REFERENCE
  static SquareMatrix hard;
  hard = bench::seededMatrix();
  double detHard = 0.0;
  bool flagHard = false;
  bench::pass<Hardware>(hard, MAX_ORDER, TOL, detHard, flagHard);
  bench::requireSame(soft, hard, detSoft, detHard, flagSoft, flagHard);
#endif
}

}  // namespace

BENCHMARK(BM_Pass<Software>)->Name("BM_SoftwarePass")->Unit(benchmark::kMicrosecond);
#if X87_REFERENCE
BENCHMARK(BM_Pass<Hardware>)->Name("BM_HardwarePass")->Unit(benchmark::kMicrosecond);
#endif

int main(int argc, char** argv) {
  checkSameResults();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
