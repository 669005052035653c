// SPDX-License-Identifier: MIT
// Fuzz target of the whole program: every input is one run, from the title
// screen to the end, on a terminal or on redirected input, with the report
// directory in memory (memory_os.h). The first byte of the input sets the
// scene, the second the room on the disk, the rest is what the user types:
//
//   bit 0   standard input and output are a terminal    bit 1  ... speaking UTF-8
//   bit 2   the end of input is a failed read           bit 7  the disk has little room
//   bits 3-4, 5-6  what holds matrice.dae, matrice.tri before the run:
//           nothing, an earlier report, a read-only earlier report, something
//           that is not a file (a link, a directory, a pipe)
//
// The run ends through endProgram, which the end trap turns into an exception
// caught here. After each run the world is checked, and anything wrong aborts:
// a report is whole or it is what the name held before (nothing, or the
// earlier report untouched), no file of the run's own is left and none is
// open, no report is begun without the directory's lock, the exit status
// agrees with standard error, a normal end with reports leaves both new, and
// no command is run unless a user typed it at a terminal.
// A crash, a sanitizer report or a run that never ends is a fault as well.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "memory_os.h"

// The program itself, its main renamed, in this file: so its run state, which a
// fresh process starts at zero, can start at zero for every input here too (a
// null value typed for the order or an element keeps what the variable held).
#define main korapMain
#include "driver/main.cpp"
#undef main

namespace {

using korap::memory::Entry;
using korap::memory::Kind;
using korap::memory::world;

struct RunEnded {
  int status;
};

[[noreturn]] void endRun(int status) { throw RunEnded{status}; }

[[noreturn]] void fault(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "whole-run fault: %s %s\n", what, detail.c_str());
  std::abort();
}

const std::string EARLIER_DAE = "an earlier input report\r\n";
const std::string EARLIER_TRI = "an earlier triangular report\r\n";

// What held a report's name before the run, by two bits of the first byte.
bool plant(int bits, const char* name, const std::string& earlier) {
  switch (bits & 3) {
    case 0: return false;
    case 1: world().directory[name] = {Kind::FILE, earlier}; break;
    case 2: world().directory[name] = {Kind::READ_ONLY_FILE, earlier}; break;
    case 3: world().directory[name] = {Kind::OTHER, ""}; break;
  }
  return true;
}

bool startsWith(const std::string& s, std::string_view start) { return s.compare(0, start.size(), start) == 0; }

bool endsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A report written whole, from its first record to its last.
bool wholeReport(const std::string& name, const std::string& bytes) {
  if (!startsWith(bytes, " vux\r\n") || !endsWith(bytes, "\r\n")) return false;
  if (name == "matrice.dae") return endsWith(bytes, "\xC5\r\n");  // the last separator
  return bytes.find("Tolleranza di calcolo") != std::string::npos;
}

// The name holds what it held before the run, or a whole new report; true for
// a new report.
bool checkReport(const char* name, const Entry* before) {
  auto& dir = world().directory;
  auto now = dir.find(name);
  if (now == dir.end()) {
    if (before != nullptr) fault("an earlier report or what held its name is gone:", name);
    return false;
  }
  if (before != nullptr && now->second.kind == before->kind && now->second.bytes == before->bytes) return false;
  if (before != nullptr && before->kind != Kind::FILE) fault("replaced what may not be replaced:", name);
  if (now->second.kind != Kind::FILE || !wholeReport(name, now->second.bytes))
    fault("a report that is not whole:", name + std::string(" (") + std::to_string(now->second.bytes.size()) + " bytes)");
  return true;
}

void checkWorld(int status, const Entry* daeBefore, const Entry* triBefore, bool terminal) {
  auto& w = world();
  if (!w.openFiles.empty()) fault("a report file still open at the end");
  if (w.reportWithoutLock) fault("a report begun without the directory's lock");
  for (const auto& [name, entry] : w.directory)
    if (name != "matrice.dae" && name != "matrice.tri") fault("a file of the run's own left behind:", name);
  bool newDae = checkReport("matrice.dae", daeBefore);
  bool newTri = checkReport("matrice.tri", triBefore);
  if (newTri && !newDae) fault("a new triangular report without a new input report");
  const std::string& err = w.errors;
  switch (status) {
    case 0:
      if (!err.empty()) fault("a normal end with a failure report");
      if (newDae != newTri) fault("a normal end with one report only");
      break;
    case 1:
      if (!startsWith(err, "\r\nrun-time error F6"))
        fault("status 1 without an input/output failure report", err.substr(0, 60));
      if (err.find("run-time error", 3) != std::string::npos) fault("two failure reports");
      break;
    case 129: case 131: case 132:
      if (!startsWith(err, "\r\nrun-time error M61")) fault("a math status without its report");
      break;
    default: fault("an exit status the program never gives", std::to_string(status));
  }
  for (const std::string& command : w.commands) {
    if (!terminal) fault("a command run from redirected input:", command);
    if (command.empty() || command.size() > 128 || command.find('\n') != std::string::npos)
      fault("a command the user did not type as one answer:", command);
  }
  if (w.lineMode) fault("the terminal was not given back");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  korap::setEndTrap(endRun);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 2) return -1;  // no scene: not worth a run
  korap::memory::resetWorld();
  auto& w = world();
  int scene = data[0];
  w.terminal = scene & 1;
  w.utf8 = scene & 2;
  w.readFailsAtEnd = scene & 4;
  if (scene & 0x80) w.room = static_cast<long>(data[1]) * 256;
  w.keyboard = std::string_view(reinterpret_cast<const char*>(data + 2), size - 2);
  bool dae = plant(scene >> 3, "matrice.dae", EARLIER_DAE);
  bool tri = plant(scene >> 5, "matrice.tri", EARLIER_TRI);
  Entry daeBefore = dae ? w.directory["matrice.dae"] : Entry{};
  Entry triBefore = tri ? w.directory["matrice.tri"] : Entry{};

  char program[] = "korap";
  char* argv[] = {program, nullptr};
  int status = -1;
  try {
    korapMain(1, argv);
    fault("the program returned from main");
  } catch (const RunEnded& e) {
    status = e.status;
  }
  checkWorld(status, dae ? &daeBefore : nullptr, tri ? &triBefore : nullptr, w.terminal);
  // Back to zero for the next input: the leading block is all a run can have
  // touched (B is a copy of A's block before it is used).
  int n = korap::N >= 1 && korap::N <= korap::MAX_ORDER ? korap::N : 0;
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) korap::at(korap::A, i, j) = 0.0;
  korap::N = 0;
  korap::EPS = korap::TOL = korap::DET = 0.0;
  return 0;
}
