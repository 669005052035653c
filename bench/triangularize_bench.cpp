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
#define AT(M, i, j) ((M).cell[((j) - 1) * MAX_ORDER + ((i) - 1)])

// The algorithm of the pass, plainly: pivot search from the diagonal, the
// sign-keeping exchange, elimination with the product before the quotient.
void bareTriangularize(SquareMatrix& M, int n, double tol, double& det, bool& flag) {
  int last = n == 1 ? 1 : 2;
  for (int p = n; p >= last; --p) {
    int r = p;
    double best = AT(M, p, p);
    for (int i = 1; i <= p - 1; ++i)
      if (std::fabs(AT(M, i, p)) > std::fabs(best)) best = AT(M, i, p), r = i;
    if (r != p)
      for (int L = 1; L <= p; ++L) {
        double t = AT(M, r, L);
        AT(M, r, L) = -AT(M, p, L);
        AT(M, p, L) = t;
      }
    if (std::fabs(AT(M, p, p)) > tol) {
      for (int i = 1; i <= p - 1; ++i) {
        if (std::fabs(AT(M, i, p)) > tol)
          for (int L = 1; L <= p - 1; ++L) {
            long double q = static_cast<long double>(AT(M, p, L)) * AT(M, i, p);
            q = q / AT(M, p, p);
            AT(M, i, L) = static_cast<double>(AT(M, i, L) - q);
          }
        AT(M, i, p) = 0.0;
      }
    } else {
      bool zero = AT(M, p, p) == 0.0;
      for (int i = 1; i <= p; ++i) AT(M, i, p) = 0.0;
      if (!zero) flag = true;
    }
  }
  det = 1.0;
  for (int j = 1; j <= n; ++j) {
    if (!(std::fabs(AT(M, j, j)) > tol)) {
      det = 0.0;
      break;
    }
    det = static_cast<double>(static_cast<long double>(AT(M, j, j)) * det);
  }
}

void BM_BareLongDouble(benchmark::State& state) {
  const SquareMatrix& source = bench::seededMatrix();
  static SquareMatrix M;
  double det = 0.0;
  bool flag = false;
  for (auto _ : state) {
    M = source;
    bareTriangularize(M, MAX_ORDER, TOL, det, flag);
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
  bareTriangularize(bare, MAX_ORDER, TOL, detBare, flagBare);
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
