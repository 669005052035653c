// SPDX-License-Identifier: MIT
// Number editing, the largest share of a whole run's work: the 9,801 elements of
// the seeded order-99 matrix turned into their DigitString, into the D26.18 text
// of the reports and into the list-directed text of the screen, and the 99 rows
// of the input report built by formattedWrite with the report's row format;
// beside them the bare conversion, std::to_chars with 15 digits after the point,
// and the plain C way of the floor, snprintf with "%.15e" for the 16 digits and
// a second snprintf for the field. One iteration edits all 9,801 values.
//
// Before anything is timed, the program's rows and fields are checked against
// the floor's, byte for byte; a difference ends the program with status 1.
// With --passes-only it does that check and ends, so that bench/instructions.sh
// can count under callgrind what one pass of each kind costs: every pass is a
// function of its own, called exactly once by the check.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench_main.h"
#include "bench_matrix.h"
#include "textio/digits.h"
#include "textio/edit.h"
#include "textio/format.h"
#include "textio/record.h"
#include "textio/write_to.h"

namespace {

using korap::MAX_ORDER;
constexpr int ELEMENTS = MAX_ORDER * MAX_ORDER;
constexpr korap::RealForm D26_18{korap::RealLayout::D, 18, 2};

// A record sink that keeps the bytes, each record followed by CR LF as in a report.
struct Kept {
  std::string bytes;
};

void keepPiece(void* target, std::string_view piece, bool) { static_cast<Kept*>(target)->bytes.append(piece); }
void keepEnd(void* target) { static_cast<Kept*>(target)->bytes.append("\r\n"); }

// ---- the passes: each makes all 9,801 fields once --------------------------

// The rows of the input report: the report's own row format, one formatted
// record per row, as writeRow makes them.
[[gnu::noinline]] void korapRows(const korap::SquareMatrix& M, Kept& kept) {
  static korap::FormatList row;
  if (row.length == 0)
    korap::buildFormat(row, {korap::groupStart(99), korap::blanks(1), korap::dField(26, 18),
                             korap::literal(" \xB3"), korap::groupEnd()});
  korap::RecordSink sink{keepPiece, keepEnd, &kept};
  korap::OutputItem items[MAX_ORDER];
  for (int I = 1; I <= MAX_ORDER; ++I) {
    for (int J = 1; J <= MAX_ORDER; ++J) items[J - 1] = korap::realItem(korap::at(M, I, J));
    korap::formattedWrite(row, items, sink);
  }
}

// The bare conversion of every value: its 16 significant digits by std::to_chars.
[[gnu::noinline]] void bareToChars(const korap::SquareMatrix& M, char (&text)[32]) {
  for (int k = 0; k < ELEMENTS; ++k) {
    double v = M.cell[k];
    *std::to_chars(text, text + 31, v < 0 ? -v : v, std::chars_format::scientific, 15).ptr = '\0';
    benchmark::DoNotOptimize(text);
  }
}

// The floor's fields (bench/floor.c): "%.15e", then a layout by snprintf.
void floorDigits(double v, char digits[17], int& x) {
  char text[32];
  if (v == 0.0) {
    std::memset(digits, '0', 16);
    digits[16] = 0;
    x = 0;
    return;
  }
  std::snprintf(text, sizeof text, "%.15e", std::fabs(v));
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, 15);
  digits[16] = 0;
  x = std::atoi(text + 18) + 1;
}

int floorD26(char out[64], double v) {
  char digits[17], text[64];
  int x = 0;
  floorDigits(v, digits, x);
  if (x >= -99 && x <= 99)
    std::snprintf(text, sizeof text, "%s.%s00D%c%02d", v < 0 ? "-" : "", digits, x < 0 ? '-' : '+', std::abs(x));
  else
    std::snprintf(text, sizeof text, "%s.%s00%c%03d", v < 0 ? "-" : "", digits, x < 0 ? '-' : '+', std::abs(x));
  return std::snprintf(out, 64, "%26s", text);
}

int floorList(char out[64], double v) {
  char digits[17], text[64];
  int x = 0;
  floorDigits(v, digits, x);
  if (v != 0.0 && x >= 1 && x <= 7)
    std::snprintf(text, sizeof text, "%s%.*s.%s%.*s", v < 0 ? "-" : "", x, digits, digits + x, x - 1, "000000");
  else
    std::snprintf(text, sizeof text, "%s%c.%sE%c%03d", v < 0 ? "-" : "", digits[0], digits + 1,
                  v != 0.0 && x - 1 < 0 ? '-' : '+', v != 0.0 ? std::abs(x - 1) : 0);
  return std::snprintf(out, 64, "%24s", text);
}

[[gnu::noinline]] void floorRows(const korap::SquareMatrix& M, std::string& bytes) {
  char field[64];
  for (int I = 1; I <= MAX_ORDER; ++I) {
    for (int J = 1; J <= MAX_ORDER; ++J) {
      bytes += ' ';
      bytes.append(field, static_cast<size_t>(floorD26(field, korap::at(M, I, J))));
      bytes += " \xB3";
    }
    bytes += "\r\n";
  }
}

// The editor's list-directed field, placed right-aligned in 24 columns.
std::string korapListField(double v) {
  char text[korap::FIELD_TEXT_LIMIT];
  int length = 0;
  bool fits = false;
  korap::editReal(v, korap::LIST_DIRECTED_FORM, text, length, fits);
  return std::string(static_cast<size_t>(24 - length), ' ') + std::string(text, static_cast<size_t>(length));
}

// Ends the program unless korap's rows and list-directed fields are the floor's.
void checkAgainstFloor() {
  const korap::SquareMatrix& M = bench::seededMatrix();
  Kept kept;
  kept.bytes.reserve(600000);  // no allocation inside the counted pass
  std::string floor;
  korapRows(M, kept);
  floorRows(M, floor);
  char text[32];
  bareToChars(M, text);
  bool same = kept.bytes == floor;
  char field[64];
  for (int k = 0; k < ELEMENTS && same; ++k)
    same = korapListField(M.cell[k]) == std::string(field, static_cast<size_t>(floorList(field, M.cell[k])));
  if (!same) {
    std::fputs("edit_bench: korap's fields differ from the floor's\n", stderr);
    std::exit(1);
  }
}

// ---- the benchmarks --------------------------------------------------------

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

// Whole report rows: format walk, digits, layout and record assembly per field.
void BM_ReportRows(benchmark::State& state) {
  const korap::SquareMatrix& M = bench::seededMatrix();
  Kept kept;
  kept.bytes.reserve(600000);
  for (auto _ : state) {
    kept.bytes.clear();
    korapRows(M, kept);
    benchmark::DoNotOptimize(kept.bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void BM_BareToChars(benchmark::State& state) {
  const korap::SquareMatrix& M = bench::seededMatrix();
  char text[32];
  for (auto _ : state) bareToChars(M, text);
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

// The floor's D26.18 field: snprintf for the 16 digits, snprintf for the layout.
void BM_SnprintfD26_18(benchmark::State& state) {
  const korap::SquareMatrix& M = bench::seededMatrix();
  char field[64];
  for (auto _ : state)
    for (int k = 0; k < ELEMENTS; ++k) {
      floorD26(field, M.cell[k]);
      benchmark::DoNotOptimize(field);
    }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

}  // namespace

BENCHMARK(BM_ToDigitString)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditRealD26_18)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EditRealListDirected)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReportRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareToChars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnprintfD26_18)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return benchMain(argc, argv, checkAgainstFloor); }
