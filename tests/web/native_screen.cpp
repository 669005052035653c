// SPDX-License-Identifier: MIT
// The native program's screen, for the web row's browser test to compare the
// page's terminal with: korap (the native build) runs in DIR on an 80 x 25
// UTF-8 pseudo-terminal, and each step of STEPS ("text to wait for", a tab,
// "line to type", one step a line) waits for its text after the last one found
// and types its line and Enter, as a user at the terminal would. With --file,
// INPUT (an absolute path) is standard input instead, as korap < INPUT typed
// at such a terminal. Prints every line
// the screen model ever showed (scrolled off, then the 25 rows), writes the
// exit status to DIR/status; the reports stay in DIR.
//
//   native_screen STEPS DIR
//   native_screen --file INPUT DIR
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "child_process.h"
#include "pty_process.h"
#include "screen_model.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int typedRun(const std::string& steps, const std::string& dir, std::string& screen) {
  korap::test::PtyOptions options;
  options.env = {"LC_ALL=C.UTF-8"};
  options.timeoutSeconds = 30;
  korap::test::PtyProcess pty(dir, options);
  std::istringstream lines(steps);
  std::string step;
  while (std::getline(lines, step)) {
    size_t tab = step.find('\t');
    if (tab == std::string::npos) continue;
    if (!pty.waitFor(step.substr(0, tab))) {
      std::fprintf(stderr, "native_screen: \"%s\" never appeared\n", step.substr(0, tab).c_str());
      break;
    }
    pty.typeLine(step.substr(tab + 1));
  }
  int status = pty.wait();
  screen = pty.rawScreen();  // as the glass shows it: the terminal adds CR to the echo of Enter too
  return status;
}

// korap < INPUT with standard output and error on the terminal: a shell
// script of two lines, outside DIR, starts it so on the pseudo-terminal.
int fileRun(const std::string& input, const std::string& dir, std::string& screen) {
  char script[] = "/tmp/korap-native-screen-XXXXXX";
  int fd = ::mkstemp(script);
  if (fd < 0) return 125;
  std::string text = "#!/bin/sh\nexec '" + korap::test::korapBinary() + "' <'" + input + "'\n";
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::fchmod(fd, 0700);
  ::close(fd);
  int status = 125;
  if (written) {
    korap::test::PtyOptions options;
    options.env = {"LC_ALL=C.UTF-8"};
    options.timeoutSeconds = 30;
    korap::test::PtyProcess pty(dir, options, script);
    status = pty.wait();
    screen = pty.rawScreen();
  }
  ::unlink(script);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  bool fromFile = argc == 4 && std::string(argv[1]) == "--file";
  if (argc != 3 && !fromFile) {
    std::fprintf(stderr, "usage: native_screen STEPS DIR | native_screen --file INPUT DIR\n");
    return 2;
  }
  std::string dir = argv[argc - 1];
  std::string screen;
  int status = fromFile ? fileRun(argv[2], dir, screen) : typedRun(slurp(argv[1]), dir, screen);
  korap::test::ScreenModel model(80, 25);
  model.feed(screen, korap::test::ScreenModel::Encoding::UTF8);
  for (const std::string& line : model.allLines()) std::printf("%s\n", line.c_str());
  std::ofstream(dir + "/status") << status << "\n";
  return 0;
}
