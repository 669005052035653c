// SPDX-License-Identifier: MIT
// Helpers shared by the textio tests: a record sink that keeps every record
// (and how it arrived in pieces), a failure trap for one test, and a forked
// child whose standard error and exit status the test checks byte for byte.
// The console on pipes and the throwing trap come from console_fixture.h.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "console_fixture.h"
#include "textio/record.h"

namespace korap::test {

struct Captured {
  std::vector<std::string> records;
  std::vector<std::vector<size_t>> pieces;  // sizes of each record's pieces
  bool open = false;                        // a record is being received
  int firstFlagErrors = 0;                  // pieces whose first flag was wrong
};

inline void capturePiece(void* target, std::string_view piece, bool first) {
  auto& c = *static_cast<Captured*>(target);
  if (first != !c.open) ++c.firstFlagErrors;
  if (!c.open) {
    c.records.emplace_back();
    c.pieces.emplace_back();
    c.open = true;
  }
  c.records.back().append(piece);
  c.pieces.back().push_back(piece.size());
}

inline void captureEnd(void* target) {
  auto& c = *static_cast<Captured*>(target);
  if (!c.open) ++c.firstFlagErrors;  // an end without any piece
  c.open = false;
}

inline RecordSink captureSink(Captured& c) { return {capturePiece, captureEnd, &c}; }

// Sets the trap for one test and clears it after.
struct TrapFailures {
  TrapFailures() { setFailureTrap(throwFailure); }
  ~TrapFailures() { setFailureTrap(nullptr); }
};

struct ChildOutcome {
  int status = -1;  // exit status, or 128 + signal
  std::string err;  // everything written to standard error
};

// Runs body in a forked child in directory dir, optionally as nobody (65534)
// when the test runs as root, then ends it with endProgram(0) as the program's
// normal end does, so every end step runs.
inline ChildOutcome inChild(const std::string& dir, const std::function<void()>& body,
                            bool asNobody = false) {
  int p[2];
  if (pipe(p) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    dup2(p[1], 2);
    close(p[1]);
    if (chdir(dir.c_str()) != 0) _exit(125);
    if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    body();
    endProgram(0);
  }
  close(p[1]);
  ChildOutcome r;
  char buf[4096];
  ssize_t n;
  while ((n = read(p[0], buf, sizeof buf)) > 0) r.err.append(buf, static_cast<size_t>(n));
  close(p[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

// The report failIo writes for an I/O failure.
inline std::string ioReport(int number, const std::string& statement, const std::string& unit) {
  return "\r\nrun-time error F" + std::to_string(number) + ": " + statement + "(" + unit + ")\r\n- " +
         std::string(ioFailureText(number)) + "\r\n";
}

}  // namespace korap::test
