// Number editing, the largest share of a whole run's work: the 9,801 elements of
// the seeded order-99 matrix turned into their DigitString, into the D26.18 text
// of the reports and into the list-directed text of the screen; beside them
// the plain C way of the floor, snprintf with "%.15e" for the 16 digits and a
// second snprintf for the field. One iteration edits all 9,801 values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "bench_matrix.h"
#include "textio/digits.h"
#include "textio/edit.h"

namespace {

constexpr int ELEMENTS = korap::MAX_ORDER * korap::MAX_ORDER;
constexpr korap::RealForm D26_18{korap::RealLayout::D, 18, 2};

void BM_ToDigitString(benchmark::State& state) {
  const korap::SquareMatrix& M = bench::seededMatrix();
  korap::DigitString s;
  for (auto _ : state)
    for (int k = 0; k < ELEMENTS; ++k) {
      korap::toDigitString(M.cell[k], s);
      benchmark::DoNotOptimize(s);
    }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void editAll(benchmark::State& state, const korap::RealForm& form) {
  const korap::SquareMatrix& M = bench::seededMatrix();
  char text[korap::FIELD_TEXT_LIMIT];
  int length = 0;
  bool fits = false;
  for (auto _ : state)
    for (int k = 0; k < ELEMENTS; ++k) {
      korap::editReal(M.cell[k], form, text, length, fits);
      benchmark::DoNotOptimize(text);
    }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void BM_EditRealD26_18(benchmark::State& state) { editAll(state, D26_18); }
void BM_EditRealListDirected(benchmark::State& state) { editAll(state, korap::LIST_DIRECTED_FORM); }

// The floor's D26.18 field: snprintf for the 16 digits, snprintf for the layout.
void BM_SnprintfD26_18(benchmark::State& state) {
  const korap::SquareMatrix& M = bench::seededMatrix();
  char digits[32], text[64], field[64];
  for (auto _ : state)
    for (int k = 0; k < ELEMENTS; ++k) {
      double v = M.cell[k];
      std::snprintf(digits, sizeof digits, "%.15e", std::fabs(v));
      int x = std::atoi(digits + 18) + 1;
      std::snprintf(text, sizeof text, "%s.%c%.15s00D%c%02d", v < 0 ? "-" : "", digits[0], digits + 2,
                    x < 0 ? '-' : '+', std::abs(x));
      std::snprintf(field, sizeof field, "%26s", text);
      benchmark::DoNotOptimize(field);
    }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

}  // namespace

BENCHMARK(BM_ToDigitString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditRealD26_18)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditRealListDirected)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnprintfD26_18)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
