// SPDX-License-Identifier: MIT
// What standard input's bytes become before the reader takes them. Most input
// is ASCII and passes unchanged. Files from other editors and characters
// pasted from documents are read as the text they show:
//
//   EF BB BF at the very start (a UTF-8 byte-order mark)     -> skipped
//   FF FE or FE FF at the very start (UTF-16, either order)  -> each character decoded
//   U+2212 (minus sign), UTF-8 E2 88 92 or in UTF-16          -> '-'
//   U+00A0, U+202F (no-break spaces), UTF-8 C2 A0, E2 80 AF   -> ' '
//   any other character of a UTF-16 input above 127           -> INVALID_BYTE
//
// Other bytes of UTF-8 or any 8-bit input stay as they are, so they fail in a
// number as they always did. A sequence cut by the end of one read waits for
// the next; one the input ends in is taken as it stands.
#pragma once

namespace korap {

// A byte that is no part of any number, for a UTF-16 character the reader has
// no reading for: code page 437's inverted question mark.
constexpr char INVALID_BYTE = '\xA8';

// Forgets what the input's start told: the next bytes are its very start.
void restartInputDecoding();

// The most bytes a decode holds back: the start of a three-byte sequence, or
// of a UTF-16 surrogate pair.
constexpr int CARRY_LIMIT = 3;

// Places the bytes an earlier decode held back at bytes and gives how many.
int takeCarriedInput(char* bytes);

// Decodes the count bytes at bytes in place (never longer) and gives the
// decoded count; an unfinished sequence at the end is held back for the next
// call, unless atEnd, when it is taken as it stands.
int decodeInput(char* bytes, int count, bool atEnd);

}  // namespace korap
