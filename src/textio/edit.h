// SPDX-License-Identifier: MIT
// Field editors: one value becomes the text of one field. Each real is turned
// into its DigitString once, then laid out in exponent form (kinds E and D) or
// in list-directed form; integers are written with a minimum digit count.
// placeField puts a finished text right-aligned into a field of a record.
//
//   editInteger(-7, 1)                  -> "-7"
//   editReal(0.25, E8.1)                -> ".3E+00"        (a 5 rounds up)
//   editReal(1.0E100, E8.1)             -> ".1+101"        (no letter, 3 digits)
//   editReal(1.0/3.0, D26.18)           -> ".333333333333333300D+00"
//   editReal(9.96, list-directed)       -> "9.960000000000001"
//   editReal(0.5, list-directed)        -> "5.000000000000000E-001"
//
// No plus sign is ever written for a value; negative zero is written as zero.
// The exponent form answers "does not fit" when the exponent needs more digits
// than allowed: more than e, or more than 3 without the letter (e = 2 only).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korap {

struct Record;

enum class RealLayout : unsigned char { E, D, LIST };

struct RealForm {
  RealLayout layout = RealLayout::E;
  int d = 0;  // E, D: digits after the point
  int e = 2;  // E, D: exponent digits
};

constexpr RealForm LIST_DIRECTED_FORM{RealLayout::LIST, 15, 3};

// Room for any text the editors make for a field of a format: sign, point, at
// most FIELD_DIGIT_LIMIT digits and an exponent of at most 11 characters.
constexpr int FIELD_DIGIT_LIMIT = 255;
constexpr int FIELD_TEXT_LIMIT = FIELD_DIGIT_LIMIT + 13;

// Writes the text of value into text[0 .. length): a minus sign if negative,
// then the digits, padded on the left with zeros to at least m digits (m from 1
// to FIELD_DIGIT_LIMIT; text must hold m + 11 characters).
void editInteger(std::int32_t value, int m, std::span<char> text, int& length);

// Writes the text of a finite value in the given form into text[0 .. length),
// or answers fits = false (length 0) when the exponent does not fit. For E and
// D, d is 0 to FIELD_DIGIT_LIMIT and text must hold d + 13 characters; the
// list-directed form needs 24.
void editReal(double value, const RealForm& form, std::span<char> text, int& length, bool& fits);

// Places text right-aligned in a field of width w: w - L pending blanks, then
// the text; w asterisks instead when the text is longer than w or did not fit.
void placeField(Record& record, std::string_view text, bool fits, int w);

}  // namespace korap
