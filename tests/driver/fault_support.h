// SPDX-License-Identifier: MIT
// Shared pieces of the fault-injection tests: the keyboard lines of a whole run,
// a clean reference run of the same input to compare a faulty run with, and the
// exact failure report a fault must end in. The clean run's own bytes are
// pinned by the whole-run tests; here it only says what "nothing lost" means.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/failure.h"
#include "child_process.h"

namespace korap::test {

// The keyboard lines of a run of order n: the order, the n x n elements column
// by column (distinct values, so a misplaced one shows), and for n <= 8 the
// pause's empty answer.
inline std::vector<std::string> runLines(int n) {
  std::vector<std::string> lines = {std::to_string(n)};
  for (int k = 0; k < n * n; ++k) lines.push_back(std::to_string((k * 7) % 11 - 5) + ".25");
  if (n <= 8) lines.push_back("");
  return lines;
}

// The first count lines, each with its line end.
inline std::string joinLines(const std::vector<std::string>& lines, size_t count) {
  std::string s;
  for (size_t k = 0; k < count && k < lines.size(); ++k) s += lines[k] + "\n";
  return s;
}

inline std::string wholeRun(int n) {
  std::vector<std::string> lines = runLines(n);
  return joinLines(lines, lines.size());
}

// What a clean run of the input leaves: its screen and both reports.
struct Reference {
  std::string out, dae, tri;
};

inline Reference referenceRun(const std::string& input) {
  TempDir dir;
  ChildResult r = runKorap(input, dir.path());
  EXPECT_EQ(r.status, 0) << "the reference run itself failed: " << r.err;
  return {r.out, readFile(dir.file("matrice.dae")), readFile(dir.file("matrice.tri"))};
}

// The report of an input/output failure, byte for byte; a read of a file or a
// pipe names the line it failed on (line, 0 for none).
inline std::string ioReport(int number, const std::string& statement, const std::string& unit, int line = 0) {
  char code[8];
  std::snprintf(code, sizeof code, "F%04d", number);
  std::string where = line > 0 ? " (riga " + std::to_string(line) + ")" : "";
  return "\r\nrun-time error " + std::string(code) + ": " + statement + "(" + unit + ")\r\n- " +
         std::string(ioFailureText(number)) + where + "\r\n";
}

// Runs korap in dir through /bin/sh, which first runs the commands in before
// (a limit, a change of directory) and then starts korap, through launcher if
// one is given, with the redirections given (such as "2>&-"), so a run can meet
// faults the plain runner cannot stage.
inline ChildResult runKorapThroughShell(const std::string& before, const std::string& redirections,
                                        const std::string& input, const std::string& dir,
                                        const std::string& launcher = "") {
  static TempDir scripts;  // apart from dir, which must hold only what the run makes
  static int count = 0;
  std::string script = scripts.file("run" + std::to_string(++count) + ".sh");
  writeFile(script, "#!/bin/sh\n" + before + "\nexec " + launcher + " " + korapCommandLine() + " " + redirections + "\n");
  ::chmod(script.c_str(), 0755);
  return runProgram(script, input, dir);
}

// Root passes every permission check; to meet the permission bits, a run as
// root goes without the capabilities that override them. (Running as another
// user instead would need the binary and its build tree reachable for that
// user, which a clone in a private directory is not.) Empty when runs can be
// made to meet them, else why not.
inline const char* OVERRIDE_DROPPED = "setpriv --bounding-set=-dac_override,-dac_read_search";

inline std::string permissionsUnenforceable() {
  if (::geteuid() != 0) return "";
  ChildResult r = runProgram("/bin/sh", "exec " + std::string(OVERRIDE_DROPPED) + " true\n", "/");
  return r.status == 0 ? "" : "the capabilities that override permission bits cannot be dropped: " + r.err;
}

inline ChildResult runKorapBoundByPermissions(const std::string& input, const std::string& dir) {
  return runKorapThroughShell("", "", input, dir, ::geteuid() == 0 ? OVERRIDE_DROPPED : "");
}

// How many failure reports a standard error holds.
inline int reportCount(const std::string& err) {
  int n = 0;
  for (size_t k = err.find("run-time error "); k != std::string::npos; k = err.find("run-time error ", k + 1)) ++n;
  return n;
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// True when the program at path names a dynamic loader (an ELF PT_INTERP
// header), so a library preloaded into it takes effect; a statically linked
// program ignores LD_PRELOAD.
inline bool takesPreloadedLibraries(const std::string& path) {
  std::string elf = readFile(path);
  if (elf.size() < 64 || elf.compare(0, 4, "\x7f" "ELF") != 0) return false;
  bool wide = elf[4] == 2, big = elf[5] == 2;
  auto number = [&](size_t at, int bytes) {
    unsigned long long v = 0;
    for (int k = 0; k < bytes; ++k) {
      unsigned char c = static_cast<unsigned char>(elf[at + static_cast<size_t>(big ? k : bytes - 1 - k)]);
      v = v << 8 | c;
    }
    return static_cast<size_t>(v);
  };
  size_t tableAt = wide ? number(32, 8) : number(28, 4);
  size_t entrySize = wide ? number(54, 2) : number(42, 2);
  size_t entries = wide ? number(56, 2) : number(44, 2);
  constexpr size_t PT_INTERP = 3;
  for (size_t k = 0; k < entries; ++k) {
    size_t at = tableAt + k * entrySize;
    if (at + 4 <= elf.size() && number(at, 4) == PT_INTERP) return true;
  }
  return false;
}

// What earlier runs left, for the tests that check a report is replaced only
// by a complete one and otherwise kept as it was.
inline const std::string OLD_DAE = "the input report of an earlier run\r\n";
inline const std::string OLD_TRI = "the triangular report of an earlier run\r\n";

// The names a directory holds, in order: a run must leave these two and
// nothing of its own beside them.
inline std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

inline const std::vector<std::string> BOTH_REPORTS = {"matrice.dae", "matrice.tri"};

}  // namespace korap::test
