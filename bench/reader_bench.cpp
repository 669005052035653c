// Element entry without the prompts: listDirectedRead of one real, 9,801 times,
// over the lines of a seeded order-99 input file (17 significant digits each,
// as bench/gen_input writes them), with the console opened on that file and on
// /dev/null; beside it the plain C way, fgets and strtod over the same file.
// The console is opened afresh for every iteration, so each one starts at the
// first line. A third case shows the element prompt before each read, as
// element entry does.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_matrix.h"
#include "textio/console.h"
#include "textio/reader.h"

namespace {

constexpr int ELEMENTS = korap::MAX_ORDER * korap::MAX_ORDER;

// The elements of the seeded matrix, one per line, in a temporary file.
const std::string& inputFile() {
  static std::string path;
  if (!path.empty()) return path;
  char name[] = "/tmp/korap-reader-bench-XXXXXX";
  int fd = ::mkstemp(name);
  if (fd < 0) std::exit(1);
  const korap::SquareMatrix& M = bench::seededMatrix();
  std::string text;
  char line[40];
  for (int k = 0; k < ELEMENTS; ++k) text.append(line, std::snprintf(line, sizeof line, "%.17g\n", M.cell[k]));
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::exit(1);
  ::close(fd);
  path = name;
  std::atexit([] { ::unlink(path.c_str()); });
  return path;
}

// One read per element over the seeded order-99 input. With range(0) = 1 the
// element prompt is shown before each read, as element entry does: what the
// console does with its output around a keyboard read shows there.
void BM_ListDirectedRead(benchmark::State& state) {
  const bool prompt = state.range(0) != 0;
  int in = ::open(inputFile().c_str(), O_RDONLY);
  int out = ::open("/dev/null", O_WRONLY);
  static korap::SquareMatrix M;
  for (auto _ : state) {
    ::lseek(in, 0, SEEK_SET);
    korap::openConsole(in, out);
    for (int k = 0; k < ELEMENTS; ++k) {
      if (prompt) korap::showRecord(" ---->");
      korap::listDirectedRead({korap::realTarget(M.cell[k])});
    }
    korap::flushConsole();
    benchmark::ClobberMemory();
  }
  bench::requireSame(M, bench::seededMatrix(), 0, 0, false, false);
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
  ::close(in);
  ::close(out);
}

void BM_FgetsStrtod(benchmark::State& state) {
  std::FILE* f = std::fopen(inputFile().c_str(), "r");
  static korap::SquareMatrix M;
  char line[256];
  for (auto _ : state) {
    std::rewind(f);
    for (int k = 0; k < ELEMENTS; ++k) {
      if (!std::fgets(line, sizeof line, f)) std::exit(1);
      M.cell[k] = std::strtod(line, nullptr);
    }
    benchmark::ClobberMemory();
  }
  bench::requireSame(M, bench::seededMatrix(), 0, 0, false, false);
  state.SetItemsProcessed(state.iterations() * ELEMENTS);
  std::fclose(f);
}

}  // namespace

BENCHMARK(BM_ListDirectedRead)->ArgName("prompt")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FgetsStrtod)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
