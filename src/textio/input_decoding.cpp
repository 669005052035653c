// SPDX-License-Identifier: MIT
// Standard input's bytes as the reader takes them: a byte-order mark at the
// start skipped, UTF-16 turned into single bytes, and the pasted minus sign
// and no-break spaces into the ASCII characters they stand for. Every decoded
// form is at most as long as what it came from, so a read's bytes are decoded
// where they lie.
#include "textio/input_decoding.h"

#include <cstring>

namespace korap {

namespace {

enum class Form : unsigned char { START, UTF8, UTF16_LITTLE, UTF16_BIG };

Form form = Form::START;
unsigned char carried[CARRY_LIMIT];
int carriedCount = 0;
bool afterHighSurrogate = false;  // UTF-16: the next unit may be the pair's second

constexpr unsigned char UTF8_MARK[] = {0xEF, 0xBB, 0xBF};

unsigned char at(const char* bytes, int k) { return static_cast<unsigned char>(bytes[k]); }

void holdBack(const char* bytes, int from, int count) {
  carriedCount = count - from;
  std::memcpy(carried, bytes + from, static_cast<size_t>(carriedCount));
}

// The form the first bytes tell, and how many of them are the mark; false
// while they could still be the start of a mark that has not all come.
bool startForm(const char* bytes, int count, bool atEnd, int& markLength) {
  markLength = 0;
  if (count >= 2 && at(bytes, 0) == 0xFF && at(bytes, 1) == 0xFE) {
    form = Form::UTF16_LITTLE;
    markLength = 2;
    return true;
  }
  if (count >= 2 && at(bytes, 0) == 0xFE && at(bytes, 1) == 0xFF) {
    form = Form::UTF16_BIG;
    markLength = 2;
    return true;
  }
  int same = 0;
  while (same < count && same < 3 && at(bytes, same) == UTF8_MARK[same]) ++same;
  if (same == 3) {
    form = Form::UTF8;
    markLength = 3;
    return true;
  }
  bool maybeMark = count > 0 && (same == count || (count == 1 && (at(bytes, 0) == 0xFF || at(bytes, 0) == 0xFE)));
  if (maybeMark && !atEnd) return false;
  form = Form::UTF8;
  return true;
}

// The ASCII reading of a character pasted from a document, or 0.
char pastedCharacter(unsigned c) {
  if (c == 0x2212) return '-';
  if (c == 0x00A0 || c == 0x202F) return ' ';
  return 0;
}

// Whether any byte is above 127: most input has none, and every read of it
// passes here, so the test is one the compiler can do many bytes at a time.
bool anyHighByte(const char* bytes, int count) {
  // Sixty-four bytes a step into as many lanes, which the compiler does in a
  // few vector registers: what is read ahead is thousands of bytes, so the
  // loop's own steps are what to save.
  constexpr int STEP = 64;
  unsigned char lanes[STEP] = {};
  int k = 0;
  for (; count - k >= STEP; k += STEP)
    for (int j = 0; j < STEP; ++j) lanes[j] |= at(bytes, k + j);
  unsigned char all = 0;
  for (unsigned char lane : lanes) all |= lane;
  for (; k < count; ++k) all |= at(bytes, k);
  return (all & 0x80) != 0;
}

int decodeUtf8(char* bytes, int count, bool atEnd) {
  if (!anyHighByte(bytes, count)) return count;  // the common case: nothing to change
  int in = 0;
  while (at(bytes, in) < 0x80) ++in;
  int out = in;
  while (in < count) {
    unsigned char b = at(bytes, in);
    if (b != 0xC2 && b != 0xE2) {
      bytes[out++] = static_cast<char>(b);
      ++in;
      continue;
    }
    int length = b == 0xC2 ? 2 : 3;
    if (in + length > count) {  // cut by the end of what was read
      bool mayBePasted = in + 1 == count || at(bytes, in + 1) == 0x88 || at(bytes, in + 1) == 0x80;
      if (!atEnd && mayBePasted) {
        holdBack(bytes, in, count);
        return out;
      }
      bytes[out++] = static_cast<char>(b);
      ++in;
      continue;
    }
    unsigned c = length == 2 ? (b & 0x1Fu) << 6 | (at(bytes, in + 1) & 0x3Fu)
                             : (b & 0x0Fu) << 12 | (at(bytes, in + 1) & 0x3Fu) << 6 | (at(bytes, in + 2) & 0x3Fu);
    bool wellFormed = (at(bytes, in + 1) & 0xC0) == 0x80 && (length == 2 || (at(bytes, in + 2) & 0xC0) == 0x80);
    char ascii = wellFormed ? pastedCharacter(c) : 0;
    if (ascii == 0) {  // some other character: its bytes stay
      bytes[out++] = static_cast<char>(b);
      ++in;
      continue;
    }
    bytes[out++] = ascii;
    in += length;
  }
  return out;
}

int decodeUtf16(char* bytes, int count, bool atEnd) {
  int out = 0, in = 0;
  for (; in + 2 <= count; in += 2) {
    unsigned c = form == Form::UTF16_LITTLE ? at(bytes, in) | at(bytes, in + 1) << 8
                                            : at(bytes, in) << 8 | at(bytes, in + 1);
    bool low = c >= 0xDC00 && c < 0xE000;
    if (low && afterHighSurrogate) {  // the pair's character has its byte already
      afterHighSurrogate = false;
      continue;
    }
    afterHighSurrogate = c >= 0xD800 && c < 0xDC00;
    char ascii = c < 0x80 ? static_cast<char>(c) : pastedCharacter(c);
    bytes[out++] = c < 0x80 || ascii != 0 ? ascii : INVALID_BYTE;
  }
  if (in < count) {  // half a unit
    if (atEnd) bytes[out++] = INVALID_BYTE;
    else holdBack(bytes, in, count);
  }
  return out;
}

}  // namespace

void restartInputDecoding() {
  form = Form::START;
  carriedCount = 0;
  afterHighSurrogate = false;
}

int takeCarriedInput(char* bytes) {
  int n = carriedCount;
  std::memcpy(bytes, carried, static_cast<size_t>(n));
  carriedCount = 0;
  return n;
}

int decodeInput(char* bytes, int count, bool atEnd) {
  int in = 0;
  if (form == Form::START) {
    if (!startForm(bytes, count, atEnd, in)) {
      holdBack(bytes, 0, count);
      return 0;
    }
  }
  if (in > 0) {  // the mark goes
    count -= in;
    std::memmove(bytes, bytes + in, static_cast<size_t>(count));
  }
  if (form == Form::UTF8) return decodeUtf8(bytes, count, atEnd);
  return decodeUtf16(bytes, count, atEnd);
}

}  // namespace korap
