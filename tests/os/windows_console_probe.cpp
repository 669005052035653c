// SPDX-License-Identifier: MIT
// A small Windows program for the console test under wine (scripts/ci/windows_under_wine.sh):
// it writes the glyphs of the code page 437 bytes 0x80 to 0xFF, as the console
// channel would, but one byte per writeStream call, so every glyph of two or
// three bytes reaches the console cut between writes, then "end" and CR LF.
// Built for Windows only; never installed.
#include <string_view>

#include "os/charset.h"
#include "os/stream.h"
#include "textio/cp437.h"

int main() {
  korap::prepareStandardStreams();
  if (!korap::terminalSpeaksUtf8(1)) return 2;  // not a console: nothing to check
  for (int b = 0x80; b <= 0xFF; ++b)
    for (char c : korap::cp437ToUtf8(static_cast<unsigned char>(b))) korap::writeStream(1, &c, 1);
  korap::writeStream(1, "end\r\n", 5);
  return 0;
}
