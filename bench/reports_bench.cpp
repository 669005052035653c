// SPDX-License-Identifier: MIT
// Both reports of an order-99 run written into a temporary directory: the input
// report from the seeded matrix and the triangular report from its first-pass
// reduction, 571,842 and 431,375 bytes through the report channel's 64 KiB
// buffer. The first case creates the two files anew in every iteration (the
// files of the one before are removed outside the timing), the second rewrites
// the files the iteration before left, as a run over an earlier run's reports does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_matrix.h"
#include "numeric/triangularize.h"
#include "reports/input_report.h"
#include "reports/separator.h"
#include "reports/triangular_report.h"

namespace {

using korap::MAX_ORDER;

void writeBoth(benchmark::State& state, bool fresh) {
  static korap::SquareMatrix A, T;
  static korap::SeparatorCell separatorCell[MAX_ORDER];
  korap::fillSeparatorCells(separatorCell);
  A = bench::seededMatrix();
  T = A;
  const int N = MAX_ORDER, LD = MAX_ORDER;
  const double TOL = 0x1p-64;
  double DET = 0.0;
  bool flag = false;
  korap::triangularize(T, N, LD, TOL, DET, flag);

  char dir[] = "/tmp/korap-reports-bench-XXXXXX";
  if (::mkdtemp(dir) == nullptr || ::chdir(dir) != 0) std::exit(1);
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      std::remove("matrice.dae");
      std::remove("matrice.tri");
      state.ResumeTiming();
    }
    korap::writeInputReport(A, N, separatorCell);
    korap::writeTriangularReport(T, N, separatorCell, DET, TOL, flag);
  }
  state.SetBytesProcessed(state.iterations() * (571842 + 431375));
  std::remove("matrice.dae");
  std::remove("matrice.tri");
  if (::chdir("/") != 0 || ::rmdir(dir) != 0) std::exit(1);
}

void BM_CreateBothReports(benchmark::State& state) { writeBoth(state, true); }
void BM_RewriteBothReports(benchmark::State& state) { writeBoth(state, false); }

}  // namespace

BENCHMARK(BM_CreateBothReports)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteBothReports)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
