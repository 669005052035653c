// SPDX-License-Identifier: MIT
// Integer and real tokens of the keyboard reader turned into values. A real is
// taken as its first 18 significant digits and a decimal exponent, written out
// as a short normalised digit string and rounded to the nearest double by
// std::from_chars, which rounds correctly; so the value never depends on how
// many digits the user typed beyond the 18th. A plain decimal with no digit to
// ignore, the token nearly every answer is, is read in one scan that gives its
// typed value and, by one wide multiplication, its correctly rounded double;
// what that scan cannot settle goes to the library as it stands.
#include "textio/reader_number.h"

#include <bit>
#include <charconv>
#include <cstring>

#include "base/failure.h"
#include "base/library_gaps.h"
#include "textio/nearest_quotient.h"
#include "textio/reader_plain.h"

namespace korap {

namespace {

using plain_scan::FAST_POWER_LIMIT;
using plain_scan::isDigit;
using plain_scan::Power128;
using plain_scan::PowerTable;

constexpr std::int64_t INTEGER_LIMIT = 2147483647;  // 2^31 - 1: the largest magnitude accepted
constexpr int BASE_LIMIT = 1000;                    // any base beyond 36 is as bad as this one
constexpr int EXPONENT_LIMIT = 100000;              // any exponent beyond it over- or underflows alike

// A normalised decimal 0.d1d2... x 10^x has a double value only for x from
// about -323 (the smallest denormal, 4.9E-324, rounds up from 2.5E-324) to 309
// (the largest double, 1.8E+308). Outside this window with margin the answer
// is known without a conversion.
constexpr int UNDERFLOW_EXPONENT = -330;
constexpr int OVERFLOW_EXPONENT = 310;


// The value of c as a digit in base 2 to 36, or -1.
int digitValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return -1;
}

bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// The digits of a real token after the sign: the significant digits kept, and
// the power of ten that scales them as an integer.
struct Mantissa {
  char digits[SIGNIFICANT_DIGITS];
  std::uint64_t value = 0;  // the kept digits as an integer, below 10^18
  int kept = 0;
  int scale = 0;         // value = digits x 10^scale
  bool anyDigit = false;  // some digit typed, zero or not
};

// Reads the mantissa of t from position k on; k ends after it.
void readMantissa(std::string_view t, size_t& k, Mantissa& m) {
  bool point = false;
  for (; k < t.size(); ++k) {
    char c = t[k];
    if (c == '.') {
      if (!point) {
        point = true;
        continue;
      }
      failIo(m.anyDigit ? IO_REAL_SYNTAX : IO_REAL_SECOND_POINT);  // "1.5.3" left over, ".." malformed
    }
    if (!isDigit(c)) return;
    m.anyDigit = true;
    if (m.kept == 0 && c == '0') {  // a leading zero only moves the point
      if (point) --m.scale;
      continue;
    }
    if (m.kept < SIGNIFICANT_DIGITS) {
      m.digits[m.kept++] = c;
      m.value = m.value * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) --m.scale;
    } else if (!point) {
      ++m.scale;  // an ignored digit before the point still counts for the magnitude
    }
  }
}

// Reads the exponent of t from position k on: a letter E or D with an
// optional sign, or a sign alone, then at least one digit; nothing may follow.
int readExponent(std::string_view t, size_t k) {
  if (k == t.size()) return 0;
  if (isExponentLetter(t[k])) ++k;
  else if (t[k] != '+' && t[k] != '-') failIo(IO_REAL_SYNTAX);  // "1.5x"
  bool negative = false;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
  if (k == t.size()) failIo(IO_REAL_SYNTAX);  // "1e", "1e+", "1+"
  int e = 0;
  for (; k < t.size(); ++k) {
    if (!isDigit(t[k])) failIo(IO_REAL_SYNTAX);  // "1e5x"
    e = e * 10 + (t[k] - '0');
    if (e > EXPONENT_LIMIT) e = EXPONENT_LIMIT;
  }
  return negative ? -e : e;
}

// The double nearest to digits x 10^scale, which is not zero; 6104 if it is
// beyond the largest double, 0 or a denormal if it is too small for a normal.
double nearestDouble(const Mantissa& m, int scale) {
  int x = scale + m.kept;  // the value is 0.d1d2... x 10^x
  if (x > OVERFLOW_EXPONENT) failIo(IO_REAL_OVERFLOW);
  if (x < UNDERFLOW_EXPONENT) return 0.0;
  char text[SIGNIFICANT_DIGITS + 8];  // the digits, "e", a sign and at most 4 exponent digits
  int n = 0;
  for (int k = 0; k < m.kept; ++k) text[n++] = m.digits[k];
  text[n++] = 'e';
  auto [end, ec] = std::to_chars(text + n, text + sizeof text, scale);
  (void)ec;  // |scale| < 400: always fits
  double value = 0.0;
  auto result = fromCharsDouble(text, end, value);
  if (result.ec == std::errc::result_out_of_range) {
    if (x > 0) failIo(IO_REAL_OVERFLOW);
    return 0.0;  // below the smallest denormal: zero, without failure
  }
  return value;
}

// A real number of the token syntax read whole: its sign, kept digits and
// exponent, or a failure.
struct Decimal {
  bool negative = false;
  Mantissa m;
  int exponent = 0;
};

void readDecimal(std::string_view t, Decimal& x) {
  size_t k = 0;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) x.negative = t[k++] == '-';
  readMantissa(t, k, x.m);
  x.exponent = readExponent(t, k);
}

// "p/q": each part a real of the token syntax, the quotient rounded once from
// their exact decimals; a second bar is a character left over in q.
void readFraction(std::string_view p, std::string_view q, double& value, TypedValue& typed) {
  Decimal a, b;
  readDecimal(p, a);
  readDecimal(q, b);
  if (b.m.kept == 0) failIo(IO_FRACTION_ZERO_DENOMINATOR);
  if (a.m.kept == 0) {  // "0/5", "-0/5": 0.0, never a negative zero
    value = 0.0;
    typed = TypedValue{};
    return;
  }
  TypedValue t{a.m.value, a.m.scale + a.exponent, b.m.value, b.m.scale + b.exponent, a.negative != b.negative};
  nearestQuotient(t, value);
  typed = t;
}

// The digits from p on, added to v; p ends after them and count grows by
// their number. Past 19 digits v is no longer exact, which the caller checks.
void addDigits(const char*& p, const char* end, std::uint64_t& v, int& count) {
  const char* start = p;
  plain_scan::addDigitRun(p, end, v);
  count += static_cast<int>(p - start);
}

// The typed value of the plain decimal [p, end) after its sign, which the
// library's conversion has taken: digits with at most one point, then perhaps
// E or e, a sign and digits. Up to 19 digits in all, of which at most 18
// significant, they are the integer P as they stand, leading zeros included;
// a longer mantissa keeps its first 18 significant digits digit by digit.
void typedOfPlain(const char* p, const char* end, bool negative, TypedValue& typed) {
  constexpr std::uint64_t TEN_TO_18 = 1000000000000000000u;
  const char* mantissa = p;
  std::uint64_t digits = 0;
  int count = 0, scale = 0;
  addDigits(p, end, digits, count);
  if (p < end && *p == '.') {
    ++p;
    int before = count;
    addDigits(p, end, digits, count);
    scale = before - count;
  }
  if (count > 19 || digits >= TEN_TO_18) {  // more digits than are kept, perhaps
    digits = 0;
    scale = 0;
    int kept = 0;
    bool point = false;
    for (p = mantissa; p < end; ++p) {
      char c = *p;
      if (c == '.') {
        point = true;
        continue;
      }
      if (!isDigit(c)) break;
      if (kept == 0 && c == '0') {
        scale -= point;
        continue;
      }
      if (kept < SIGNIFICANT_DIGITS) {
        digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        ++kept;
        scale -= point;
      } else {
        scale += !point;
      }
    }
  }
  int e = 0;
  bool negativeExponent = false;
  if (p < end) {  // the exponent letter
    ++p;
    if (*p == '+' || *p == '-') negativeExponent = *p++ == '-';
    for (; p < end; ++p) {
      e = e * 10 + (*p - '0');
      if (e > EXPONENT_LIMIT) e = EXPONENT_LIMIT;
    }
  }
  typed.P = digits;
  typed.PEXP = scale + (negativeExponent ? -e : e);
  typed.Q = 1;
  typed.QEXP = 0;
  typed.negative = negative;
}

// An unsigned integer of 448 bits, only for building the table at compile
// time: 2^b for b up to 2 x 149 + 128 and 5^64 (149 bits) fit with room.
struct TableInteger {
  static constexpr int WORDS = 7;
  std::uint64_t w[WORDS] = {};
};

constexpr int bitLength(const TableInteger& x) {
  for (int k = TableInteger::WORDS - 1; k >= 0; --k)
    if (x.w[k] != 0) return 64 * k + 64 - std::countl_zero(x.w[k]);
  return 0;
}

constexpr void shiftLeftOne(TableInteger& x) {
  for (int k = TableInteger::WORDS - 1; k > 0; --k) x.w[k] = (x.w[k] << 1) | (x.w[k - 1] >> 63);
  x.w[0] <<= 1;
}

constexpr void shiftRightOne(TableInteger& x) {
  for (int k = 0; k < TableInteger::WORDS - 1; ++k) x.w[k] = (x.w[k] >> 1) | (x.w[k + 1] << 63);
  x.w[TableInteger::WORDS - 1] >>= 1;
}

constexpr void timesFive(TableInteger& x) {
  std::uint64_t carry = 0;
  for (std::uint64_t& word : x.w) {
    std::uint64_t lo = word & 0xFFFFFFFFu, hi = word >> 32;
    std::uint64_t a = lo * 5 + carry;
    std::uint64_t b = hi * 5 + (a >> 32);
    word = (b << 32) | (a & 0xFFFFFFFFu);
    carry = b >> 32;
  }
}

constexpr bool atLeast(const TableInteger& a, const TableInteger& b) {
  for (int k = TableInteger::WORDS - 1; k >= 0; --k)
    if (a.w[k] != b.w[k]) return a.w[k] > b.w[k];
  return true;
}

constexpr void subtract(TableInteger& a, const TableInteger& b) {
  std::uint64_t borrow = 0;
  for (int k = 0; k < TableInteger::WORDS; ++k) {
    std::uint64_t d = a.w[k] - b.w[k] - borrow;
    borrow = (a.w[k] < b.w[k] || (a.w[k] == b.w[k] && borrow != 0)) ? 1 : 0;
    a.w[k] = d;
  }
}

constexpr void addOne(TableInteger& x) {
  for (std::uint64_t& word : x.w)
    if (++word != 0) return;
}

// floor(2^b / d), bit by bit.
constexpr TableInteger powerOfTwoOver(int b, const TableInteger& d) {
  TableInteger q, r;
  for (int i = b; i >= 0; --i) {
    shiftLeftOne(r);
    if (i == b) r.w[0] |= 1;
    if (atLeast(r, d)) {
      subtract(r, d);
      q.w[i / 64] |= std::uint64_t{1} << (i % 64);
    }
  }
  return q;
}

// The first 128 bits of x, cut off below.
constexpr Power128 leading128(TableInteger x) {
  while (bitLength(x) < 128) shiftLeftOne(x);
  while (bitLength(x) > 128) shiftRightOne(x);
  return {x.w[1], x.w[0]};
}


constexpr PowerTable makePowerTable() {
  PowerTable t{};
  TableInteger five;
  five.w[0] = 1;
  for (int k = 0; k <= FAST_POWER_LIMIT; ++k) {
    t.power[FAST_POWER_LIMIT + k] = leading128(five);  // 5^k
    if (k > 0) {  // 2^b / 5^k, one more than its floor: never below the true quotient
      int z = bitLength(five);  // 5^k is no power of two: 2^(z-1) < 5^k < 2^z
      int b = k <= 27 ? z + 127 : 2 * z + 128;
      TableInteger c = powerOfTwoOver(b, five);
      addOne(c);
      t.power[FAST_POWER_LIMIT - k] = leading128(c);
    }
    timesFive(five);
  }
  return t;
}

constexpr PowerTable BUILT_POWERS = makePowerTable();

}  // namespace

namespace plain_scan {
const PowerTable POWERS = BUILT_POWERS;
}  // namespace plain_scan

// What readPlainReal cannot take by the road above: everything std::from_chars
// reads after our own sign is within the token syntax once the first character
// is a digit or a point (it would take "inf", "nan" and a second sign too).
// With no digit beyond the 18th to ignore, its correctly rounded value is the
// one the longer road of readRealToken gives too. A zero may be an underflow,
// which that road decides.
bool plain_scan::readPlainRealByLibrary(const char* first, const char* last, double& value, TypedValue& typed,
                                        const char*& end) {
  const char* p = first;
  bool negative = false;
  if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
  if (p == last || (!isDigit(*p) && *p != '.')) return false;
  double v = 0.0;
  auto result = fromCharsDouble(p, last, v);
  if (result.ec != std::errc() || v == 0.0 || result.ptr - first > REAL_TOKEN_LIMIT) return false;
  const char* q = p;
  while (q < result.ptr && (*q == '0' || *q == '.')) ++q;  // leading zeros only move the point
  if (result.ptr - q > SIGNIFICANT_DIGITS) {  // perhaps more digits than are kept?
    int significant = 0;
    for (; q < result.ptr && (isDigit(*q) || *q == '.'); ++q) significant += *q != '.';
    if (significant > SIGNIFICANT_DIGITS) return false;
  }
  value = negative ? -v : v;
  end = result.ptr;
  typedOfPlain(p, end, negative, typed);
  return true;
}

void readIntegerToken(std::string_view t, std::int32_t& value) {
  size_t k = 0;
  bool negative = false;
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) negative = t[k++] == '-';
  int base = 10;
  size_t hash = t.find('#', k);
  if (hash != std::string_view::npos) {  // base#digits
    if (t.find('#', hash + 1) != std::string_view::npos) failIo(IO_BASE_SECOND_HASH);
    int b = 0;
    for (; k < hash; ++k) {
      if (!isDigit(t[k])) failIo(IO_INTEGER_SYNTAX);
      b = b * 10 + (t[k] - '0');
      if (b > BASE_LIMIT) b = BASE_LIMIT;
    }
    if (b == 0) b = 16;  // "#FF" and "0#FF" are hexadecimal
    if (b < 2 || b > 36) failIo(IO_BASE_RANGE);
    base = b;
    k = hash + 1;
  }
  // A character that does not belong is reported before a magnitude too large.
  std::int64_t magnitude = 0;
  bool tooLarge = false;
  for (; k < t.size(); ++k) {
    int d = digitValue(t[k]);
    if (d < 0 || d >= base) failIo(IO_INTEGER_SYNTAX);
    magnitude = magnitude * base + d;
    if (magnitude > INTEGER_LIMIT) {
      tooLarge = true;
      magnitude = INTEGER_LIMIT;  // stays small enough to multiply again
    }
  }
  if (tooLarge) failIo(IO_INTEGER_OVERFLOW);
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);  // a sign alone gives 0
}

bool readPlainReal(const char* first, const char* last, double& value, TypedValue& typed, const char*& end) {
  return plain_scan::scanPlainReal<true>(first, last, value, typed, end);
}

void readRealToken(std::string_view t, double& value, TypedValue& typed) {
  if (t.size() > static_cast<size_t>(REAL_TOKEN_LIMIT)) failIo(IO_REAL_SYNTAX);
  size_t bar = t.find('/');
  if (bar != std::string_view::npos) {
    readFraction(t.substr(0, bar), t.substr(bar + 1), value, typed);
    return;
  }
  const char* last = t.data() + t.size();
  const char* end = nullptr;
  double plain = 0.0;
  TypedValue plainTyped;
  if (readPlainReal(t.data(), last, plain, plainTyped, end) && end == last) {  // the whole token?
    value = plain;
    typed = plainTyped;
    return;
  }
  Decimal x;
  readDecimal(t, x);
  if (x.m.kept == 0) {  // no digit but zeros, or none at all: "+", ".", "-0.0", "e5"
    value = 0.0;        // never a negative zero
    typed = TypedValue{};
    return;
  }
  double v = nearestDouble(x.m, x.m.scale + x.exponent);
  value = x.negative && v != 0.0 ? -v : v;  // a negative value that underflows is zero, not -0
  typed = TypedValue{x.m.value, x.m.scale + x.exponent, 1, 0, x.negative};  // underflowed or not
}

}  // namespace korap
