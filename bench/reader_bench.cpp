// SPDX-License-Identifier: MIT
// Element entry without the prompts: listDirectedRead of one real and its typed
// value, 9,801 times, over the lines of a seeded order-99 input file (17
// significant digits each, as bench/gen_input writes them), with the console
// opened on that file and on /dev/null; beside it the bare conversion,
// fromCharsDouble over the same lines held in memory, and the plain C way,
// fgets and strtod over the same file. The console is opened afresh for every
// iteration, so each one starts at the first line. A further case shows the
// element prompt before each read, as element entry does.
//
// Before anything is timed, the values korap reads are checked against the
// floor's strtod and against the matrix the file was written from, bit for
// bit; a difference ends the program with status 1. With --passes-only it does
// that check and ends, so that bench/instructions.sh can count under callgrind
// what one pass of each kind costs: every pass is a function of its own,
// called exactly once by the check.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/library_gaps.h"
#include "bench_main.h"
#include "bench_matrix.h"
#include "textio/console.h"
#include "textio/reader.h"

namespace {

constexpr int ELEMENTS = korap::MAX_ORDER * korap::MAX_ORDER;

// The elements of the seeded matrix, one per line.
const std::string& inputText() {
  static std::string text;
  if (!text.empty()) return text;
  const korap::SquareMatrix& M = bench::seededMatrix();
  char line[40];
  for (int k = 0; k < ELEMENTS; ++k) text.append(line, std::snprintf(line, sizeof line, "%.17g\n", M.cell[k]));
  return text;
}

// The same lines in a temporary file.
const std::string& inputFile() {
  static std::string path;
  if (!path.empty()) return path;
  char name[] = "/tmp/korap-reader-bench-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) std::exit(1);
  const std::string& text = inputText();
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(1);
  ::close(fd);
  path = name;
  std::atexit([] { ::unlink(path.c_str()); });
  return path;
}

// ---- the passes: each reads all 9,801 values once --------------------------

// The typed values of the elements, which element entry reads beside the
// doubles.
korap::TypedValue typedElements[ELEMENTS];

// The program's reads, the console on in and out, each value with its typed
// value as element entry reads it; with prompt, each read follows its element
// prompt as in element entry.
[[gnu::noinline]] void korapReads(int in, int out, bool prompt, korap::SquareMatrix& M) {
  ::lseek(in, 0, SEEK_SET);
  korap::openConsole(in, out);
  for (int k = 0; k < ELEMENTS; ++k) {
    if (prompt) korap::showRecord(" ---->");
    korap::listDirectedRead({korap::realTarget(M.cell[k], typedElements[k])});
  }
  korap::flushConsole();
}

// The bare conversion of every line, already in memory, by the call the reader
// uses.
[[gnu::noinline]] void bareFromChars(const std::string& text, korap::SquareMatrix& M) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (int k = 0; k < ELEMENTS; ++k) p = korap::fromCharsDouble(p, end, M.cell[k]).ptr + 1;  // past the LF
  benchmark::DoNotOptimize(end);
}

// The floor's reads (bench/floor.c): fgets and strtod.
[[gnu::noinline]] void floorReads(std::FILE* f, korap::SquareMatrix& M) {
  char line[256];
  std::rewind(f);
  for (int k = 0; k < ELEMENTS; ++k) {
    if (!std::fgets(line, sizeof line, f)) std::exit(1);
    M.cell[k] = std::strtod(line, nullptr);
  }
}

// Ends the program unless korap, the bare conversion and the floor all read
// back the matrix the lines were written from.
void checkAgainstFloor() {
  static korap::SquareMatrix korapM, bareM, floorM;
  int in = ::open(inputFile().c_str(), O_RDONLY);
  int out = ::open("/dev/null", O_WRONLY);
  std::FILE* f = std::fopen(inputFile().c_str(), "r");
  if (in < 0 || out < 0 || f == nullptr) std::exit(1);
  korapReads(in, out, false, korapM);
  bareFromChars(inputText(), bareM);
  floorReads(f, floorM);
  ::close(in);
  ::close(out);
  std::fclose(f);
  bench::requireSame(korapM, floorM, 0, 0, false, false);
  bench::requireSame(bareM, floorM, 0, 0, false, false);
  bench::requireSame(floorM, bench::seededMatrix(), 0, 0, false, false);
}

// ---- the benchmarks --------------------------------------------------------

// One read per element over the seeded order-99 input. With range(0) = 1 the
// element prompt is shown before each read, as element entry does: what the
// console does with its output around a keyboard read shows there.
void BM_ListDirectedRead(benchmark::State& state) {
  const bool prompt = state.range(0) != 0;
  int in = ::open(inputFile().c_str(), O_RDONLY);
  int out = ::open("/dev/null", O_WRONLY);
  static korap::SquareMatrix M;
  for (auto _ : state) {
    korapReads(in, out, prompt, M);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
  ::close(in);
  ::close(out);
}

void BM_BareFromChars(benchmark::State& state) {
  static korap::SquareMatrix M;
  const std::string& text = inputText();
  for (auto _ : state) {
    bareFromChars(text, M);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
}

void BM_FgetsStrtod(benchmark::State& state) {
  std::FILE* f = std::fopen(inputFile().c_str(), "r");
  static korap::SquareMatrix M;
  for (auto _ : state) {
    floorReads(f, M);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
  std::fclose(f);
}

}  // namespace

BENCHMARK(BM_ListDirectedRead)->ArgName("prompt")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFromChars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FgetsStrtod)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return benchMain(argc, argv, checkAgainstFloor); }
