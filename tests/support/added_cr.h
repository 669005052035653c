// SPDX-License-Identifier: MIT
// The program turns a terminal's output processing on for its run (NL shown as
// CR NL). A test that wants the program's own bytes from the master side of a
// pseudo-terminal takes out again the CR the terminal put before each LF: every
// LF it shows got one, so the result is exact. A CR at the end of one chunk
// waits for the first byte of the next.
#pragma once

#include <string>
#include <string_view>

namespace korap::test {

class AddedCrRemover {
 public:
  // Appends bytes to out without the CR added before each LF.
  void feed(std::string_view bytes, std::string& out) {
    for (char c : bytes) {
      if (held_) {
        held_ = false;
        if (c != '\n') out += '\r';  // not the terminal's: keep it
      }
      if (c == '\r') held_ = true;
      else out += c;
    }
  }
  // Nothing more will come: a CR still held was the program's.
  void finish(std::string& out) {
    if (held_) out += '\r';
    held_ = false;
  }

 private:
  bool held_ = false;
};

}  // namespace korap::test
