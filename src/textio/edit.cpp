// SPDX-License-Identifier: MIT
// The field editors. Digits come from toDigitString once per value; each layout
// only copies them into place, printing "0" for every position past the end of
// the string, so a field never shows more than 16 significant digits.
#include "textio/edit.h"

#include <cassert>
#include <cstring>

#include "textio/digits.h"
#include "textio/record.h"

namespace korap {

namespace {

// Appends characters to a caller's buffer whose size was checked beforehand.
struct Out {
  std::span<char> text;
  int length = 0;
  void put(char c) { text[static_cast<size_t>(length++)] = c; }
  void put(const char* bytes, int n) {
    std::memcpy(text.data() + length, bytes, static_cast<size_t>(n));
    length += n;
  }
};

// Digit k (from 0) of the string, "0" once the string runs out.
char digitAt(const DigitString& s, int k) { return k < s.count ? s.digit[k] : '0'; }

// Writes the magnitude of v padded with zeros to `width` digits.
void putMagnitude(Out& out, unsigned v, int width) {
  char d[10];
  int n = 0;
  do {
    d[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (int k = n; k < width; ++k) out.put('0');
  while (n > 0) out.put(d[--n]);
}

int digitCount(unsigned v) {
  int n = 1;
  while (v >= 10) {
    v /= 10;
    ++n;
  }
  return n;
}

// Kinds E and D: ".ddd" then the exponent, with or without its letter.
void layoutExponent(DigitString& s, const RealForm& form, Out& out, bool& fits) {
  bool carried = false;
  roundDigits(s, form.d, carried);
  int x = s.exponent;  // zero has exponent 0 already
  unsigned magnitude = static_cast<unsigned>(x < 0 ? -x : x);
  bool letterless = form.e == 2 && magnitude > 99;
  int allowed = letterless ? 3 : form.e;
  if (digitCount(magnitude) > allowed) {  // exponent too wide for the field?
    fits = false;
    return;
  }
  if (s.negative) out.put('-');
  out.put('.');
  // The string's positions, '0' past its end, then zeros for the rest. The
  // whole string, as in D26.18, is a copy of constant length, made inline.
  if (form.d >= DIGIT_LIMIT) {
    out.put(s.digit, DIGIT_LIMIT);
    for (int k = DIGIT_LIMIT; k < form.d; ++k) out.put('0');
  } else {
    out.put(s.digit, form.d);
  }
  if (!letterless) out.put(form.layout == RealLayout::D ? 'D' : 'E');
  out.put(x < 0 ? '-' : '+');
  if (allowed == 2) {  // every field of the program: two digits, no loop
    out.put(static_cast<char>('0' + magnitude / 10));
    out.put(static_cast<char>('0' + magnitude % 10));
  } else {
    putMagnitude(out, magnitude, allowed);
  }
}

// List-directed: fixed "x digits . 15 digits" while 1 <= x <= 7, otherwise
// "d.ddddddddddddddd" and E with a signed three-digit exponent. Either way the
// layout has room for all 16 digits of the string, so none is ever cut.
void layoutList(const DigitString& s, Out& out) {
  constexpr int FRACTION = 15;
  if (s.negative) out.put('-');
  int x = s.exponent;
  if (x >= 1 && x <= 7) {  // below 24 - 15 - 1 = 8 the fixed form fits the field
    for (int k = 0; k < x; ++k) out.put(digitAt(s, k));
    out.put('.');
    for (int k = x; k < x + FRACTION; ++k) out.put(digitAt(s, k));
    return;
  }
  out.put(digitAt(s, 0));
  out.put('.');
  for (int k = 1; k <= FRACTION; ++k) out.put(digitAt(s, k));
  int shown = s.digit[0] == '0' ? 0 : x - 1;  // zero: "E+000"
  out.put('E');
  out.put(shown < 0 ? '-' : '+');
  putMagnitude(out, static_cast<unsigned>(shown < 0 ? -shown : shown), 3);
}

}  // namespace

void editInteger(std::int32_t value, int m, std::span<char> text, int& length) {
  assert(m >= 1 && m <= FIELD_DIGIT_LIMIT);
  assert(text.size() >= static_cast<size_t>(m) + 11);
  Out out{text};
  // The magnitude of -2^31 does not fit an int32: take it in unsigned arithmetic.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  if (value < 0) out.put('-');
  putMagnitude(out, magnitude, m);
  length = out.length;
}

void editReal(double value, const RealForm& form, std::span<char> text, int& length, bool& fits) {
  DigitString s;
  toDigitString(value, s);
  Out out{text};
  fits = true;
  if (form.layout == RealLayout::LIST) {
    assert(text.size() >= 24);
    layoutList(s, out);
  } else {
    assert(form.d >= 0 && form.d <= FIELD_DIGIT_LIMIT && form.e >= 1 && form.e <= 9);
    assert(text.size() >= static_cast<size_t>(form.d) + 13);
    layoutExponent(s, form, out, fits);
  }
  length = fits ? out.length : 0;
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
