// SPDX-License-Identifier: MIT
// The code page 437 glyph table. The table is the screen's: the positions
// below 0x20 and 0x7F hold the symbols a code page 437 screen draws for them,
// except the teletype controls, which hold themselves because the console
// channel sends them as controls.
#include "textio/cp437.h"

namespace korap {

namespace {

using namespace std::string_view_literals;

// The UTF-8 text of each byte; "\0"sv keeps its length of one.
constexpr std::string_view UTF8_OF_CP437[256] = {
    /* 0x00 */ "\0"sv, "☺"sv, "☻"sv, "♥"sv, "♦"sv, "♣"sv, "♠"sv, "\a"sv,
    /* 0x08 */ "\b"sv, "\t"sv, "\n"sv, "♂"sv, "\f"sv, "\r"sv, "♫"sv, "☼"sv,
    /* 0x10 */ "►"sv, "◄"sv, "↕"sv, "‼"sv, "¶"sv, "§"sv, "▬"sv, "↨"sv,
    /* 0x18 */ "↑"sv, "↓"sv, "→"sv, "←"sv, "∟"sv, "↔"sv, "▲"sv, "▼"sv,
    /* 0x20 */ " "sv, "!"sv, "\""sv, "#"sv, "$"sv, "%"sv, "&"sv, "'"sv,
    /* 0x28 */ "("sv, ")"sv, "*"sv, "+"sv, ","sv, "-"sv, "."sv, "/"sv,
    /* 0x30 */ "0"sv, "1"sv, "2"sv, "3"sv, "4"sv, "5"sv, "6"sv, "7"sv,
    /* 0x38 */ "8"sv, "9"sv, ":"sv, ";"sv, "<"sv, "="sv, ">"sv, "?"sv,
    /* 0x40 */ "@"sv, "A"sv, "B"sv, "C"sv, "D"sv, "E"sv, "F"sv, "G"sv,
    /* 0x48 */ "H"sv, "I"sv, "J"sv, "K"sv, "L"sv, "M"sv, "N"sv, "O"sv,
    /* 0x50 */ "P"sv, "Q"sv, "R"sv, "S"sv, "T"sv, "U"sv, "V"sv, "W"sv,
    /* 0x58 */ "X"sv, "Y"sv, "Z"sv, "["sv, "\\"sv, "]"sv, "^"sv, "_"sv,
    /* 0x60 */ "`"sv, "a"sv, "b"sv, "c"sv, "d"sv, "e"sv, "f"sv, "g"sv,
    /* 0x68 */ "h"sv, "i"sv, "j"sv, "k"sv, "l"sv, "m"sv, "n"sv, "o"sv,
    /* 0x70 */ "p"sv, "q"sv, "r"sv, "s"sv, "t"sv, "u"sv, "v"sv, "w"sv,
    /* 0x78 */ "x"sv, "y"sv, "z"sv, "{"sv, "|"sv, "}"sv, "~"sv, "⌂"sv,
    /* 0x80 */ "Ç"sv, "ü"sv, "é"sv, "â"sv, "ä"sv, "à"sv, "å"sv, "ç"sv,
    /* 0x88 */ "ê"sv, "ë"sv, "è"sv, "ï"sv, "î"sv, "ì"sv, "Ä"sv, "Å"sv,
    /* 0x90 */ "É"sv, "æ"sv, "Æ"sv, "ô"sv, "ö"sv, "ò"sv, "û"sv, "ù"sv,
    /* 0x98 */ "ÿ"sv, "Ö"sv, "Ü"sv, "¢"sv, "£"sv, "¥"sv, "₧"sv, "ƒ"sv,
    /* 0xA0 */ "á"sv, "í"sv, "ó"sv, "ú"sv, "ñ"sv, "Ñ"sv, "ª"sv, "º"sv,
    /* 0xA8 */ "¿"sv, "⌐"sv, "¬"sv, "½"sv, "¼"sv, "¡"sv, "«"sv, "»"sv,
    /* 0xB0 */ "░"sv, "▒"sv, "▓"sv, "│"sv, "┤"sv, "╡"sv, "╢"sv, "╖"sv,
    /* 0xB8 */ "╕"sv, "╣"sv, "║"sv, "╗"sv, "╝"sv, "╜"sv, "╛"sv, "┐"sv,
    /* 0xC0 */ "└"sv, "┴"sv, "┬"sv, "├"sv, "─"sv, "┼"sv, "╞"sv, "╟"sv,
    /* 0xC8 */ "╚"sv, "╔"sv, "╩"sv, "╦"sv, "╠"sv, "═"sv, "╬"sv, "╧"sv,
    /* 0xD0 */ "╨"sv, "╤"sv, "╥"sv, "╙"sv, "╘"sv, "╒"sv, "╓"sv, "╫"sv,
    /* 0xD8 */ "╪"sv, "┘"sv, "┌"sv, "█"sv, "▄"sv, "▌"sv, "▐"sv, "▀"sv,
    /* 0xE0 */ "α"sv, "ß"sv, "Γ"sv, "π"sv, "Σ"sv, "σ"sv, "µ"sv, "τ"sv,
    /* 0xE8 */ "Φ"sv, "Θ"sv, "Ω"sv, "δ"sv, "∞"sv, "φ"sv, "ε"sv, "∩"sv,
    /* 0xF0 */ "≡"sv, "±"sv, "≥"sv, "≤"sv, "⌠"sv, "⌡"sv, "÷"sv, "≈"sv,
    /* 0xF8 */ "°"sv, "∙"sv, "·"sv, "√"sv, "ⁿ"sv, "²"sv, "■"sv, "\u00A0"sv,
};

}  // namespace

std::string_view cp437ToUtf8(unsigned char byte) { return UTF8_OF_CP437[byte]; }

}  // namespace korap
