// SPDX-License-Identifier: MIT
// A test-only program on the console channel, for the tests that need a whole
// process: exit statuses, failure reports on standard error, terminals. It
// opens the console on standard input and output and performs the steps named
// by the environment variable PROBE_STEPS, parted by '|':
//
//   r<text>  show the record <text>          i  read an integer, show " i=<value>"
//   d        read a real, show " d=<value>"  p<text>  pause with the message <text>
//   P        pause with the default message  m<n>  floating-point failure n
//   D        standard input from a directory, so the next read fails
//   E        at the end, one more step that fails again
//
// then ends as the program does, with endProgram(0).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "textio/console.h"
#include "textio/pause.h"
#include "textio/reader.h"

namespace {

void failAgain() {
  korap::noteIoStatement(korap::IoStatement::CLOSE, "matrice.dae");
  korap::failIo(korap::IO_DISK_FULL);
}

void perform(std::string_view step) {
  if (step.empty()) return;
  char kind = step[0];
  std::string_view rest = step.substr(1);
  char text[64];
  switch (kind) {
    case 'r': korap::showRecord(rest); break;
    case 'i': {
      std::int32_t n = 0;
      korap::listDirectedRead({korap::integerTarget(n)});
      std::snprintf(text, sizeof text, " i=%d", static_cast<int>(n));
      korap::showRecord(text);
      break;
    }
    case 'd': {
      double x = 0.0;
      korap::listDirectedRead({korap::realTarget(x)});
      std::snprintf(text, sizeof text, " d=%.17g", x);
      korap::showRecord(text);
      break;
    }
    case 'p': korap::pause(rest); break;
    case 'P': korap::pause(); break;
    case 'm': korap::failMath(std::atoi(std::string(rest).c_str()));
    case 'D': {
      int dir = ::open("/", O_RDONLY | O_DIRECTORY);
      ::dup2(dir, 0);
      break;
    }
    case 'E': korap::addEndStep(failAgain); break;
  }
}

}  // namespace

int main() {
  korap::openConsole(0, 1);
  const char* steps = std::getenv("PROBE_STEPS");
  std::string_view s = steps ? steps : "";
  while (!s.empty()) {
    size_t bar = s.find('|');
    perform(s.substr(0, bar));
    s = bar == std::string_view::npos ? std::string_view() : s.substr(bar + 1);
  }
  korap::endProgram(0);
}
