// One reduction pass at order 99 in the software extended type beside the same
// pass in the x87 unit's long double, in one program, so their ratio is measured
// on the same machine in the same run: one elimination loop, written once, takes
// its update (M(i,L) - (M(p,L) x M(i,p)) / M(p,p), rounded once to a double, the
// overflow and NaN checks included) and its determinant step from either
// arithmetic. The program's own triangularize, with whichever type this build
// selected, runs beside them. Every iteration starts from the seeded matrix with
// the first pass's tolerance 2^-64, so all 318,549 updates are made; before
// timing, the three passes must reach the same bits.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "bench_matrix.h"
#include "numeric/soft_extended.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"
#include "textio/failure.h"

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

#define AT(M, i, j) ((M).cell[((j) - 1) * MAX_ORDER + ((i) - 1)])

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

// The pass: pivot search from the diagonal, the sign-keeping exchange,
// elimination, the determinant.
template <class Arithmetic>
void pass(SquareMatrix& M, int n, double tol, double& det, bool& flag) {
  for (int p = n; p >= (n == 1 ? 1 : 2); --p) {
    int r = p;
    for (int i = 1; i < p; ++i)
      if (std::fabs(AT(M, i, p)) > std::fabs(AT(M, r, p))) r = i;
    if (r != p)
      for (int L = 1; L <= p; ++L) {
        const double t = AT(M, r, L);
        AT(M, r, L) = -AT(M, p, L);
        AT(M, p, L) = t;
      }
    const double pivot = AT(M, p, p);
    if (std::fabs(pivot) > tol) {
      for (int i = 1; i < p; ++i) {
        const double above = AT(M, i, p);
        if (std::fabs(above) > tol)
          for (int L = 1; L < p; ++L) AT(M, i, L) = Arithmetic::update(AT(M, i, L), AT(M, p, L), above, pivot);
        AT(M, i, p) = 0.0;
      }
    } else {
      for (int i = 1; i <= p; ++i) AT(M, i, p) = 0.0;
      if (pivot != 0.0) flag = true;
    }
  }
  det = 1.0;
  for (int j = 1; j <= n; ++j) {
    if (!(std::fabs(AT(M, j, j)) > tol)) {
      det = 0.0;
      break;
    }
    det = Arithmetic::product(AT(M, j, j), det);
  }
}

template <class Arithmetic>
void BM_Pass(benchmark::State& state) {
  const SquareMatrix& source = bench::seededMatrix();
  static SquareMatrix M;
  double det = 0.0;
  bool flag = false;
  for (auto _ : state) {
    M = source;
    pass<Arithmetic>(M, MAX_ORDER, TOL, det, flag);
    benchmark::DoNotOptimize(det);
    benchmark::ClobberMemory();
  }
  state.counters["updates/s"] = benchmark::Counter(UPDATES, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ProgramTriangularize(benchmark::State& state) {
  const SquareMatrix& source = bench::seededMatrix();
  static SquareMatrix M;
  double det = 0.0;
  bool flag = false;
  for (auto _ : state) {
    M = source;
    korap::triangularize(M, MAX_ORDER, MAX_ORDER, TOL, det, flag);
    benchmark::DoNotOptimize(det);
    benchmark::ClobberMemory();
  }
  state.SetLabel(KORAP_SOFT_EXTENDED ? "software extended build" : "hardware long double build");
  state.counters["updates/s"] = benchmark::Counter(UPDATES, benchmark::Counter::kIsIterationInvariantRate);
}

void checkSameResults() {
  static SquareMatrix soft, program;
  soft = program = bench::seededMatrix();
  double detSoft = 0.0, detProgram = 0.0;
  bool flagSoft = false, flagProgram = false;
  pass<Software>(soft, MAX_ORDER, TOL, detSoft, flagSoft);
  korap::triangularize(program, MAX_ORDER, MAX_ORDER, TOL, detProgram, flagProgram);
  bench::requireSame(soft, program, detSoft, detProgram, flagSoft, flagProgram);
#if X87_REFERENCE
  static SquareMatrix hard;
  hard = bench::seededMatrix();
  double detHard = 0.0;
  bool flagHard = false;
  pass<Hardware>(hard, MAX_ORDER, TOL, detHard, flagHard);
  bench::requireSame(soft, hard, detSoft, detHard, flagSoft, flagHard);
#endif
}

}  // namespace

BENCHMARK(BM_Pass<Software>)->Name("BM_SoftwarePass")->Unit(benchmark::kMicrosecond);
#if X87_REFERENCE
BENCHMARK(BM_Pass<Hardware>)->Name("BM_HardwarePass")->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_ProgramTriangularize)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  checkSameResults();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
