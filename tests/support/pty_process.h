// SPDX-License-Identifier: MIT
// Whole-run testing on a pseudo-terminal: the built korap binary runs with a
// terminal on standard input, output and error, the test types lines into it
// as a user would, waits for what the program shows, and keeps the whole
// screen stream as the terminal received it (the program's bytes and the
// terminal's own echo, in the order they came).
#pragma once

#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "added_cr.h"

namespace korap::test {

// The program sets the terminal's output processing (NL shown as CR NL) for
// its run, as its screens need. A test that starts the terminal without it
// (outputProcessing false, the default) wants the program's own bytes: the CR
// the terminal then adds before each LF is taken out of screen() again, which
// is exact because every LF the terminal shows gets one. rawScreen() keeps
// the stream as the terminal received it.
struct PtyOptions {
  std::vector<std::string> env;   // extra "NAME=value" entries, added to a minimal environment
  bool outputProcessing = false;  // start with OPOST/ONLCR, and keep every CR in screen()
  bool echo = true;               // the terminal echoes what is typed
  bool canonical = true;          // line mode: the program gets whole lines
  bool signals = true;            // ISIG: Ctrl-C interrupts
  bool crToNl = true;             // ICRNL: Enter's CR reaches the program as LF
  bool nonBlocking = false;       // the program's descriptors are non-blocking from the start
  bool stderrApart = false;       // standard error to a pipe of its own instead of the terminal
  int columns = 80, rows = 25;
  int timeoutSeconds = 10;        // for every wait; the child is killed after it
};

class PtyProcess {
 public:
  // Starts program (korapBinary() unless given) in dir on a new terminal.
  explicit PtyProcess(const std::string& dir, const PtyOptions& options = {},
                      const std::string& program = "");
  ~PtyProcess();
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Types the bytes one key at a time with a small delay, as a user would.
  void type(std::string_view keys);
  // Types a line and Enter (CR, which the terminal turns into the line end).
  void typeLine(std::string_view line) {
    type(line);
    type("\r");
  }
  // Hands the bytes to the terminal at once, as a paste does.
  void paste(std::string_view keys);
  // Sends the program a signal.
  void signal(int sig);

  // Waits until text appears in the screen stream after the end of the last
  // text waited for; false on timeout or when the program ended first.
  bool waitFor(std::string_view text);
  // Waits for the program to end, collects what it still shows, and gives its
  // exit status (128 + signal when killed).
  int wait();

  const std::string& screen() const { return screen_; }  // everything received (see PtyOptions)
  const std::string& rawScreen() const { return raw_; }  // byte for byte as the terminal received it
  // The terminal's mode now, and the mode it was given before the program started.
  termios mode() const;
  const termios& startMode() const { return startMode_; }
  // What was typed and is still waiting in the terminal's input, unread;
  // reading takes it.
  std::string pendingInput() const;
  const std::string& err() const { return err_; }        // standard error, with stderrApart
  int masterFd() const { return master_; }

 private:
  bool readSome(int timeoutMs);  // false once the terminal has hung up
  void received(const char* bytes, size_t count);

  PtyOptions options_;
  int master_ = -1;
  int errPipe_ = -1;
  int pid_ = -1;
  int status_ = -1;
  bool hungUp_ = false;
  size_t mark_ = 0;
  std::string screen_;
  std::string raw_;
  termios startMode_{};
  AddedCrRemover addedCr_;
  std::string err_;
};

}  // namespace korap::test
