// SPDX-License-Identifier: MIT
// The field editors. Digits come from the digit generator once per value,
// made right here (short_digits.h, toDigitString inline); each layout only
// copies them into place, runs of bytes at a time, printing "0" for every
// position past the end of the string, so a field never shows more than 16
// significant digits.
#include "textio/edit.h"

#include <cassert>
#include <cstring>

#include "textio/digits.h"
#include "textio/record.h"
#include "textio/short_digits.h"

namespace korap {

namespace {

// Every layout writes at p, into a caller's buffer whose size was checked
// beforehand, and returns the end of what it wrote. A cursor in a register,
// not a length in memory: a store of a char may alias any int, so a length
// kept beside the buffer would be stored and loaded again at every character.

// The magnitude of v padded with zeros to `width` digits.
char* putMagnitude(char* p, unsigned v, int width) {
  char d[10];
  int n = 0;
  do {
    d[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int k = n; k < width; ++k) *p++ = '0';
  while (n > 0) *p++ = d[--n];
  return p;
}

// The digits of an exponent, which for a double (and one more after a carry)
// is below 1000 in magnitude.
int exponentDigits(unsigned v) {
  assert(v < 1000);
  return v < 10 ? 1 : v < 100 ? 2 : 3;
}

// "[-].ddd": the sign, the point and d digits of the string, '0' past its end.
// The whole string, as in D26.18, is a copy of constant length, made inline.
char* putFraction(const DigitString& s, bool negative, int d, char* p) {
  *p = '-';
  p += negative;
  *p++ = '.';
  if (d < DIGIT_LIMIT) {
    std::memcpy(p, s.digit, static_cast<size_t>(d));
    return p + d;
  }
  std::memcpy(p, s.digit, DIGIT_LIMIT);
  p += DIGIT_LIMIT;
  // Zeros to d places. Up to 8 go as one store of 4 or 8, which may run past
  // them only onto the exponent's places, written next: the exponent takes 3
  // characters at least, so a store of 4 needs 1 zero, of 8, 5.
  int zeros = d - DIGIT_LIMIT;
  if (zeros <= 4) {
    if (zeros > 0) std::memcpy(p, "0000", 4);  // the two of D26.18
  } else if (zeros <= 8) {
    std::memcpy(p, "00000000", 8);
  } else {
    std::memset(p, '0', static_cast<size_t>(zeros));
  }
  return p + zeros;
}

// Kinds E and D: ".ddd" then the exponent, with or without its letter. The
// form comes by value, and the string's sign and exponent are taken before
// the first character goes out: a store of a char may alias anything in
// memory, which would then be loaded again after every character.
char* layoutExponent(DigitString& s, RealLayout layout, int d, int e, char* p, bool& fits) {
  if (s.count > d) {  // more digits than the field holds?
    bool carried = false;
    roundDigits(s, d, carried);
  }
  const bool negative = s.negative;
  const int x = s.exponent;  // zero has exponent 0 already
  const unsigned magnitude = static_cast<unsigned>(x < 0 ? -x : x);
  const char letter = layout == RealLayout::D ? 'D' : 'E';
  const char sign = x < 0 ? '-' : '+';
  if (e == 2 && magnitude <= 99) {  // every field of the program: one pair from the table
    fits = true;
    p = putFraction(s, negative, d, p);
    p[0] = letter;
    p[1] = sign;
    std::memcpy(p + 2, DIGIT_PAIRS.pair + 2 * magnitude, 2);
    return p + 4;
  }
  bool letterless = e == 2;  // and beyond 99
  int allowed = letterless ? 3 : e;
  if (exponentDigits(magnitude) > allowed) {  // exponent too wide for the field?
    fits = false;
    return p;
  }
  fits = true;
  p = putFraction(s, negative, d, p);
  if (!letterless) *p++ = letter;
  *p++ = sign;
  return putMagnitude(p, magnitude, allowed);
}

// List-directed: fixed "x digits . 15 digits" while 1 <= x <= 7, otherwise
// "d.ddddddddddddddd" and E with a signed three-digit exponent. Either way the
// layout has room for all 16 digits of the string, so none is ever cut; the
// fixed form reaches 22 positions, the last six past the string's '0's.
char* layoutList(const DigitString& s, char* p) {
  constexpr int FRACTION = 15;
  char digits[DIGIT_LIMIT + 8];
  std::memcpy(digits, s.digit, DIGIT_LIMIT);
  std::memcpy(digits + DIGIT_LIMIT, "00000000", 8);
  if (s.negative) *p++ = '-';
  int x = s.exponent;
  if (x >= 1 && x <= 7) {  // below 24 - 15 - 1 = 8 the fixed form fits the field
    std::memcpy(p, digits, static_cast<size_t>(x));
    p += x;
    *p++ = '.';
    std::memcpy(p, digits + x, FRACTION);
    return p + FRACTION;
  }
  *p++ = digits[0];
  *p++ = '.';
  std::memcpy(p, digits + 1, FRACTION);
  p += FRACTION;
  int shown = s.digit[0] == '0' ? 0 : x - 1;  // zero: "E+000"
  unsigned magnitude = static_cast<unsigned>(shown < 0 ? -shown : shown);
  assert(magnitude < 1000);
  *p++ = 'E';
  *p++ = shown < 0 ? '-' : '+';
  *p++ = static_cast<char>('0' + magnitude / 100);
  std::memcpy(p, DIGIT_PAIRS.pair + 2 * (magnitude % 100), 2);
  return p + 2;
}

}  // namespace

void editInteger(std::int32_t value, int m, std::span<char> text, int& length) {
  assert(m >= 1 && m <= FIELD_DIGIT_LIMIT);
  assert(text.size() >= static_cast<size_t>(m) + 11);
  char* p = text.data();
  // The magnitude of -2^31 does not fit an int32: take it in unsigned arithmetic.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  if (value < 0) *p++ = '-';
  length = static_cast<int>(putMagnitude(p, magnitude, m) - text.data());
}

void editReal(double value, const RealForm& form, std::span<char> text, int& length, bool& fits) {
  const RealLayout layout = form.layout;
  const int d = form.d, e = form.e;
  DigitString s;
  makeDigitString(value, s);
  char* start = text.data();
  char* end = nullptr;
  bool shown = true;
  if (layout == RealLayout::LIST) {
    assert(text.size() >= 24);
    end = layoutList(s, start);
  } else {
    assert(d >= 0 && d <= FIELD_DIGIT_LIMIT && e >= 1 && e <= 9);
    assert(text.size() >= static_cast<size_t>(d) + 13);
    end = layoutExponent(s, layout, d, e, start, shown);
  }
  fits = shown;
  length = shown ? static_cast<int>(end - start) : 0;
}

void placeField(Record& record, std::string_view text, bool fits, int w) {
  int L = static_cast<int>(text.size());
  if (!fits || L > w) {  // no room for the text?
    putRepeated(record, '*', w);
    return;
  }
  addBlanks(record, w - L);
  putText(record, text);
}

}  // namespace korap
