// SPDX-License-Identifier: MIT
// The entry point of a benchmark program that checks korap against the floor
// before timing anything: check() ends the program with status 1 on a
// difference; "--passes-only" as the first argument stops after the check, so
// bench/instructions.sh can count each pass once under callgrind.
#pragma once

#include <benchmark/benchmark.h>

#include <string_view>

inline int benchMain(int argc, char** argv, void (*check)()) {
  check();
  if (argc > 1 && std::string_view(argv[1]) == "--passes-only") return 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
