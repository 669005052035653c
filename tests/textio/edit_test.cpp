// SPDX-License-Identifier: MIT
// The field editors and field placement. Editor texts are written into buffers
// pre-filled with a filler byte, so a text one character too long or too short
// shows as a stray byte; whole fields are placed into captured records.
#include "textio/edit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "textio/record.h"
#include "textio_test_support.h"

namespace korap {
namespace {

// The checks run in two stages: realText and integerText have an editor turn a value into text,
// and field puts such a text right-aligned into a column of a given width. listField and eField
// chain both stages, eField carrying the editor's fits flag over to placeField. The tests then
// compare exact strings, first of bare texts and then of whole records, at the values where a
// layout, a rounding or a width changes.
constexpr char FILLER = '#';
// One digit after the point and two exponent digits. The 8 of the width is no part of the form, so
// the tests pass it separately to the placement.
constexpr RealForm E8_1{RealLayout::E, 1, 2};
// Eighteen places are two more than the 16 digits a value yields, so every text in this form ends
// its fraction in at least two filled-in zeros.
constexpr RealForm D26_18{RealLayout::D, 18, 2};

// The editor's text, checked to leave every byte after it untouched.
std::string realText(double v, const RealForm& form, bool& fits) {
  // The editor is handed only the first FIELD_TEXT_LIMIT bytes; the eight behind them catch a
  // write past the end of its span.
  char buf[FIELD_TEXT_LIMIT + 8];
  std::memset(buf, FILLER, sizeof buf);
  // An editor that never sets the length leaves -1, which becomes a huge size_t: the loop is
  // skipped and the string constructor throws, so the omission can't pass as an empty text.
  int length = -1;
  editReal(v, form, std::span<char>(buf, FIELD_TEXT_LIMIT), length, fits);
  for (size_t k = static_cast<size_t>(length); k < sizeof buf; ++k)
    EXPECT_EQ(buf[k], FILLER) << "byte " << k << " written past the text of " << v;
  return std::string(buf, static_cast<size_t>(length));
}

std::string realText(double v, const RealForm& form) {
  // Starts false, so the expectation below holds only if the editor itself reports a fit.
  bool fits = false;
  std::string t = realText(v, form, fits);
  EXPECT_TRUE(fits) << v;
  return t;
}

// m is the least number of digits, the sign not counted: -7 with m = 3 gives -007.
std::string integerText(std::int32_t v, int m) {
  char buf[FIELD_TEXT_LIMIT + 8];
  std::memset(buf, FILLER, sizeof buf);
  int length = -1;
  editInteger(v, m, std::span<char>(buf, FIELD_TEXT_LIMIT), length);
  for (size_t k = static_cast<size_t>(length); k < sizeof buf; ++k)
    EXPECT_EQ(buf[k], FILLER) << "byte " << k << " written past the text of " << v;
  return std::string(buf, static_cast<size_t>(length));
}

// A whole field as placeField puts it at the end of a record.
std::string field(std::string_view text, bool fits, int w) {
  test::Captured c;
  Record r;
  r.sink = test::captureSink(c);
  startRecord(r);
  placeField(r, text, fits, w);
  endRecord(r);
  // at(0) throws if the sink received no record, where indexing would be undefined.
  return c.records.at(0);
}

std::string listField(double v) { return field(realText(v, LIST_DIRECTED_FORM), true, 24); }
// Unlike listField, this accepts a text that does not fit and lets the placement turn it into
// asterisks.
std::string eField(double v, const RealForm& form, int w) {
  bool fits = false;
  std::string t = realText(v, form, fits);
  return field(t, fits, w);
}

TEST(EditReal, SpotChecks) {
  EXPECT_EQ(realText(1.0, E8_1), ".1E+01");
  EXPECT_EQ(realText(1.0, D26_18), ".100000000000000000D+01");
  EXPECT_EQ(realText(1.0, LIST_DIRECTED_FORM), "1.000000000000000");
  EXPECT_EQ(realText(-0.5, LIST_DIRECTED_FORM), "-5.000000000000000E-001");
}

// The worked examples and the edges that matter, each value in all three forms
// as whole fields (list-directed 24 columns, E8.1, D26.18).
struct Case {
  double value;
  const char* list;
  const char* e81;
  const char* d2618;
};

TEST(EditReal, WorkedExamplesAndEdges) {
  // The E and D exponents belong to a fraction below 1, so 1.0E-100 is .1 times 10^-99 and keeps
  // its letter, while 1.0E-101 needs -100 and gives the letter's place to the third digit. In
  // E8.1, 0.96 rounds to one digit with a carry: .96 times 10^0 becomes .1 times 10^1.
  const Case cases[] = {
      {1.0, "       1.000000000000000", "  .1E+01", "   .100000000000000000D+01"},
      {-0.5, " -5.000000000000000E-001", " -.5E+00", "  -.500000000000000000D+00"},
      {12345.678, "   12345.678000000000000", "  .1E+05", "   .123456780000000000D+05"},
      {0.0, "  0.000000000000000E+000", "  .0E+00", "   .000000000000000000D+00"},
      {-0.0, "  0.000000000000000E+000", "  .0E+00", "   .000000000000000000D+00"},
      {1.0 / 3.0, "  3.333333333333333E-001", "  .3E+00", "   .333333333333333300D+00"},
      {12345678.0, "  1.234567800000000E+007", "  .1E+08", "   .123456780000000000D+08"},
      {0.96, "  9.600000000000000E-001", "  .1E+01", "   .960000000000000000D+00"},
      {1.0E100, "  1.000000000000000E+100", "  .1+101", "   .100000000000000000+101"},
      {1.0E-101, "  1.000000000000000E-101", "  .1-100", "   .100000000000000000-100"},
      {1.0E-100, "  1.000000000000000E-100", "  .1E-99", "   .100000000000000000D-99"},
      {0.25, "  2.500000000000000E-001", "  .3E+00", "   .250000000000000000D+00"},  // 5 rounds up
      {9.96, "       9.960000000000001", "  .1E+02", "   .996000000000000100D+01"},  // carry
      {0.15, "  1.500000000000000E-001", "  .2E+00", "   .150000000000000000D+00"},  // string rounded
      {-2.5, "      -2.500000000000000", " -.3E+01", "  -.250000000000000000D+01"},
      {10000000.0, "  1.000000000000000E+007", "  .1E+08", "   .100000000000000000D+08"},
      {9999999.0, " 9999999.000000000000000", "  .1E+08", "   .999999900000000000D+07"},
      {0.5, "  5.000000000000000E-001", "  .5E+00", "   .500000000000000000D+00"},
      {-1234567.5, "-1234567.500000000000000", " -.1E+07", "  -.123456750000000000D+07"},
      {1.7976931348623157e308, "  1.797693134862316E+308", "  .2+309", "   .179769313486231600+309"},
      {4.9406564584124654e-324, "  4.940656458412465E-324", "  .5-323", "   .494065645841246500-323"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(listField(c.value), c.list) << c.value;
    EXPECT_EQ(eField(c.value, E8_1, 8), c.e81) << c.value;
    EXPECT_EQ(eField(c.value, D26_18, 26), c.d2618) << c.value;
  }
}

TEST(EditReal, ListFormSwitchesAtExponentEight) {
  // 1 <= x <= 7 is fixed: 17 to 23 characters, always every digit of the string.
  EXPECT_EQ(realText(1.0, LIST_DIRECTED_FORM).size(), 17u);
  EXPECT_EQ(realText(9999999.0, LIST_DIRECTED_FORM), "9999999.000000000000000");
  // Doubles here lie about 1.9e-9 apart, so the stored value is near 9999999.9999999981. Its 16
  // digits end in 8, and six zeros fill the 15 places.
  EXPECT_EQ(realText(9999999.999999999, LIST_DIRECTED_FORM), "9999999.999999998000000");
  EXPECT_EQ(realText(0.9999999999999999, LIST_DIRECTED_FORM), "9.999999999999999E-001");
}

TEST(EditReal, ExponentTooWideDoesNotFit) {
  // Starts true, so the first misfit has to clear it.
  bool fits = true;
  EXPECT_EQ(realText(1.0E100, {RealLayout::E, 1, 1}, fits), "");
  EXPECT_FALSE(fits);
  EXPECT_EQ(realText(1.0E10, {RealLayout::E, 1, 1}, fits), "");
  EXPECT_FALSE(fits);
  // 1.0E8 is .1 times 10^9, the largest power of ten whose exponent still has one digit; 1.0E10
  // already needs 11.
  EXPECT_EQ(realText(1.0E8, {RealLayout::E, 1, 1}, fits), ".1E+9");
  EXPECT_TRUE(fits);
  // With three exponent digits the letter stays, even past 99.
  EXPECT_EQ(realText(1.0E100, {RealLayout::E, 2, 3}, fits), ".10E+101");
  EXPECT_TRUE(fits);
  EXPECT_EQ(realText(1.0E100, {RealLayout::D, 2, 4}, fits), ".10D+0101");
  // A field that did not fit shows asterisks.
  EXPECT_EQ(eField(1.0E100, {RealLayout::E, 1, 1}, 8), "********");
}

// Past the 16 digits of the string a field has zeros, up to 8 of them put in
// one store that may run onto the exponent's places but never past the text:
// the filler behind each text shows a stray byte.
TEST(EditReal, ZerosPastTheStringStopAtTheExponent) {
  struct ZeroCase {
    double value;
    RealForm form;
    const char* text;
  } cases[] = {
      {1.0, {RealLayout::E, 16, 2}, ".1000000000000000E+01"},              // no zero
      {1.0, {RealLayout::E, 17, 1}, ".10000000000000000E+1"},              // one, before 3 places
      {1.0 / 3.0, {RealLayout::D, 18, 2}, ".333333333333333300D+00"},      // the reports' two
      {-0.5, {RealLayout::D, 20, 1}, "-.50000000000000000000D+0"},         // four
      {1.0, {RealLayout::E, 21, 1}, ".100000000000000000000E+1"},          // five, before 3 places
      {1.0, {RealLayout::E, 24, 2}, ".100000000000000000000000E+01"},      // eight
      {1.0, {RealLayout::E, 25, 3}, ".1000000000000000000000000E+001"},    // nine, no longer one store
      {1e100, {RealLayout::D, 21, 2}, ".100000000000000000000+101"},       // five before the letterless form
      {1.0 / 3.0, {RealLayout::E, 15, 2}, ".333333333333333E+00"},         // fewer places than digits
  };
  for (const ZeroCase& c : cases) EXPECT_EQ(realText(c.value, c.form), c.text) << c.text;
}

TEST(EditReal, NoDigitsAfterThePoint) {
  // With no digit kept, 0.5 still rounds up to 1 and raises the exponent from 0 to 1, though no
  // digit shows; 0.4 rounds down and leaves it at 0.
  EXPECT_EQ(realText(0.5, {RealLayout::E, 0, 2}), ".E+01");
  EXPECT_EQ(realText(0.4, {RealLayout::E, 0, 2}), ".E+00");
}

TEST(EditInteger, Texts) {
  // INT32_MIN is here because its magnitude, 2147483648, has no positive std::int32_t.
  struct IntCase {
    std::int32_t value;
    int m;
    const char* text;
  } cases[] = {
      {0, 1, "0"},          {3, 1, "3"},      {-7, 1, "-7"},          {99, 1, "99"},
      {7, 3, "007"},        {-7, 3, "-007"},  {12345, 3, "12345"},    {0, 4, "0000"},
      {INT32_MAX, 1, "2147483647"},           {INT32_MIN, 1, "-2147483648"},
  };
  for (const IntCase& c : cases) EXPECT_EQ(integerText(c.value, c.m), c.text) << c.value;
}

TEST(PlaceField, RightAlignsOrFillsWithAsterisks) {
  EXPECT_EQ(field(integerText(3, 1), true, 11), "          3");  // list-directed integer
  EXPECT_EQ(field(integerText(-7, 1), true, 11), "         -7");
  EXPECT_EQ(field(integerText(99, 1), true, 11), "         99");
  EXPECT_EQ(field(integerText(3, 1), true, 9), "        3");    // I9
  // The flag says the text is good, so the asterisks come from the width alone: ten characters
  // against nine columns.
  EXPECT_EQ(field(integerText(INT32_MAX, 1), true, 9), "*********");
  EXPECT_EQ(field(integerText(123456789, 1), true, 9), "123456789");  // exactly fills
  EXPECT_EQ(field(integerText(-12345678, 1), true, 9), "-12345678");
  EXPECT_EQ(field(integerText(-123456789, 1), true, 9), "*********");
  EXPECT_EQ(field(realText(-1.0, E8_1), true, 5), "*****");
}

// Blanks count toward a record only once a character follows them, so a six-column field with an
// empty text leaves the record empty, not six blanks long.
TEST(PlaceField, BlanksBeforeNothingAreNotWritten) {
  test::Captured c;
  Record r;
  r.sink = test::captureSink(c);
  startRecord(r);
  placeField(r, "", true, 6);  // an empty text leaves only pending blanks
  endRecord(r);
  EXPECT_EQ(c.records.at(0), "");
}

}  // namespace
}  // namespace korap
