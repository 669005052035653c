// SPDX-License-Identifier: MIT
// Code page 437 on today's terminals. The program's screen text is code page
// 437 bytes; a terminal that speaks UTF-8 must be sent each byte as the UTF-8
// form of its glyph, or the frames, "ª" and "≤" come out as garbage. Every
// other destination (a file, a pipe, a terminal with another character set)
// gets the bytes as they are, so a redirected transcript keeps the program's
// own bytes. The report files never pass through here.
//
//   0x41 'A' -> "A"        0xC4 -> "─" (E2 94 80)     0xA6 -> "ª" (C2 AA)
//   0xF3 -> "≤" (E2 89 A4) 0x0D CR -> "\r"            0x1B ESC -> "←" (E2 86 90)
//
// The seven teletype controls NUL, BEL, BS, TAB, LF, FF and CR stay controls:
// the console channel moves the cursor with them. Every other byte below 0x20,
// and 0x7F, is shown as its glyph, so no byte the program sends can start a
// terminal escape sequence. Whether a destination needs the glyphs is the
// system's business (os/charset.h).
#pragma once

#include <string_view>

namespace korap {

// The bytes a UTF-8 terminal is sent for one code page 437 byte: one to three
// bytes of UTF-8, or the control byte itself.
std::string_view cp437ToUtf8(unsigned char byte);

}  // namespace korap
