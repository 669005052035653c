// SPDX-License-Identifier: MIT
// The exact determinant and the verdict on a double: a table of matrices as
// typed (a Hadamard matrix, whose determinant is the bound itself, singular
// decimals, fractions, exponents far outside the doubles, zero lines, a prime
// of the work dividing the determinant, orders 1 and 99), each against GMP's
// integers where GMP is there and everywhere against its known value through
// the verdict; seeded random matrices against GMP; every kind of count of
// primes the rebuild works with, up to the largest; the verdict's limits met
// exactly and passed by one ulp, zeros of either side, a subnormal DET, and
// the work limit.
#include "numeric/exact_determinant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "numeric/big_natural.h"
#include "typed_rows.h"

#ifdef KORAP_HAVE_GMP
#include <gmp.h>
#endif

namespace korap {
namespace {

using test::fill;
using test::TypedRows;

TypedRows sylvester(int n, const std::string& plus, const std::string& minus) {
  // H(2m) = [H H; H -H]: entry (i, j) is -1 when i AND j has odd parity.
  TypedRows rows(n, std::vector<std::string>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) rows[i][j] = std::popcount(static_cast<unsigned>(i & j)) % 2 ? minus : plus;
  return rows;
}

TypedRows tridiagonal(int n, const std::string& diagonal, const std::string& beside) {
  TypedRows rows(n, std::vector<std::string>(n, "0"));
  for (int i = 0; i < n; ++i) {
    rows[i][i] = diagonal;
    if (i > 0) rows[i][i - 1] = rows[i - 1][i] = beside;
  }
  return rows;
}

#ifdef KORAP_HAVE_GMP
TypedRows randomRows(std::mt19937_64& random, int n, int kinds) {
  // kinds: 1 eight-digit decimals with exponents -6 ... 6; 2 also zeros,
  // fractions and exponents to +-300.
  TypedRows rows(n, std::vector<std::string>(n));
  for (auto& row : rows)
    for (auto& element : row) {
      const std::uint64_t r = random();
      const std::string sign = r % 2 ? "-" : "";
      const std::string digits = std::to_string(10000000 + (r >> 8) % 90000000);
      const int exponent = static_cast<int>((r >> 40) % 13) - 6;
      element = sign + digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
      if (kinds == 1) continue;
      switch ((r >> 50) % 6) {
        case 0: element = "0"; break;
        case 1: element = sign + std::to_string((r >> 8) % 1000) + "/" + std::to_string(1 + (r >> 20) % 97); break;
        case 2: element = sign + "3.7e" + std::to_string(static_cast<int>((r >> 20) % 601) - 300); break;
        default: break;
      }
    }
  return rows;
}

// GMP's exact determinant, from the rationals by their own lowest terms:
// each row times the least common multiple of its denominators, then
// Bareiss's fraction-free elimination, then divided back.
struct Rational {
  mpq_t q;
  Rational() { mpq_init(q); }
  ~Rational() { mpq_clear(q); }
};

void valueOf(const TypedValue& v, mpq_t r) {
  mpz_t num, den, ten;
  mpz_inits(num, den, ten, nullptr);
  mpz_import(num, 1, 1, sizeof v.P, 0, 0, &v.P);
  mpz_import(den, 1, 1, sizeof v.Q, 0, 0, &v.Q);
  const long e = static_cast<long>(v.PEXP) - v.QEXP;
  mpz_ui_pow_ui(ten, 10, static_cast<unsigned long>(e < 0 ? -e : e));
  mpz_mul(e < 0 ? den : num, e < 0 ? den : num, ten);
  if (v.negative) mpz_neg(num, num);
  mpq_set_num(r, num);
  mpq_set_den(r, den);
  mpq_canonicalize(r);
  mpz_clears(num, den, ten, nullptr);
}

void gmpDeterminant(const TypedMatrix& T, int n, mpq_t d) {
  std::vector<__mpz_struct> a(n * n);  // mpz_t is an array type, which no vector may hold
  for (auto& x : a) mpz_init(&x);
  mpz_t scale, prev, t;
  mpz_inits(scale, prev, t, nullptr);
  mpq_set_ui(d, 1, 1);
  Rational v;
  for (int i = 0; i < n; ++i) {
    mpz_set_ui(scale, 1);
    for (int j = 0; j < n; ++j) {
      valueOf(at(T, i + 1, j + 1), v.q);
      mpz_lcm(scale, scale, mpq_denref(v.q));
    }
    for (int j = 0; j < n; ++j) {
      valueOf(at(T, i + 1, j + 1), v.q);
      mpz_divexact(t, scale, mpq_denref(v.q));
      mpz_mul(&a[i * n + j], mpq_numref(v.q), t);
    }
    mpq_set_z(v.q, scale);
    mpq_div(d, d, v.q);
  }
  int sign = 1;
  mpz_set_ui(prev, 1);
  for (int k = 0; k < n; ++k) {
    int r = k;
    while (r < n && mpz_sgn(&a[r * n + k]) == 0) ++r;
    if (r == n) {
      mpq_set_ui(d, 0, 1);
      break;
    }
    if (r != k) {
      for (int j = 0; j < n; ++j) mpz_swap(&a[r * n + j], &a[k * n + j]);
      sign = -sign;
    }
    for (int i = k + 1; i < n; ++i) {
      for (int j = k + 1; j < n; ++j) {
        mpz_mul(t, &a[i * n + j], &a[k * n + k]);
        mpz_submul(t, &a[i * n + k], &a[k * n + j]);
        mpz_divexact(&a[i * n + j], t, prev);
      }
    }
    mpz_set(prev, &a[k * n + k]);
    if (k == n - 1) {
      mpq_set_z(v.q, prev);
      mpq_mul(d, d, v.q);
      if (sign < 0) mpq_neg(d, d);
    }
  }
  mpz_clears(scale, prev, t, nullptr);
  for (auto& x : a) mpz_clear(&x);
}

// The engine's d = sign x magnitude / (denominator x 10^tenPower) as GMP's.
void engineValue(const ExactDeterminant& R, mpq_t d) {
  mpz_t num, den, ten;
  mpz_inits(num, den, ten, nullptr);
  mpz_import(num, R.magnitudeWords, -1, 8, 0, 0, R.magnitude);
  mpz_import(den, R.denominatorWords, -1, 8, 0, 0, R.denominator);
  const std::int64_t K = R.tenPower;
  mpz_ui_pow_ui(ten, 10, static_cast<unsigned long>(K < 0 ? -K : K));
  mpz_mul(K < 0 ? num : den, K < 0 ? num : den, ten);
  if (R.sign < 0) mpz_neg(num, num);
  mpq_set_num(d, num);
  mpq_set_den(d, den);
  mpq_canonicalize(d);
  mpz_clears(num, den, ten, nullptr);
}

// The engine agrees with GMP, its bound holds, and the nearest double of d
// (where there is one) is RIGHT.
void expectAsGmp(const TypedMatrix& T, int n) {
  ExactDeterminant R;
  exactDeterminant(T, n, R);
  ASSERT_TRUE(R.decided);
  std::int64_t bits = 0;
  if (R.magnitudeWords > 0)
    bits = 64 * (R.magnitudeWords - 1) + std::bit_width(R.magnitude[R.magnitudeWords - 1]);
  EXPECT_LE(bits, R.boundBits);
  Rational mine, theirs;
  engineValue(R, mine.q);
  gmpDeterminant(T, n, theirs.q);
  EXPECT_TRUE(mpq_equal(mine.q, theirs.q)) << "engine " << mpq_get_d(mine.q) << ", GMP " << mpq_get_d(theirs.q);
  const double nearest = mpq_get_d(theirs.q);
  if (std::isfinite(nearest) && (nearest != 0 || mpq_sgn(theirs.q) == 0)) {
    ExactVerdict verdict;
    judgeDeterminant(T, n, nearest, verdict);
    EXPECT_EQ(verdict, ExactVerdict::RIGHT);
  }
}
#endif

struct Case {
  const char* name;
  TypedRows rows;
  double det;  // d, or a double within 10^-4 of it; NaN where no double is near d
};

std::vector<Case> cases() {
  return {
      {"two by two", {{"1", "2"}, {"3", "4"}}, -2},
      {"singular decimals", {{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}, {"0.5", "0.7", "0.9"}}, 0},
      {"singular across 400 decades", {{"1e-200", "1"}, {"1", "1e200"}}, 0},
      {"fractions", {{"1/3", "1/7"}, {"2/9", "5/11"}}, 83.0 / 693.0},
      {"fractions with exponents", {{"1e-1/3e-1", "2/3"}, {"1/6", "5e-1"}}, 1.0 / 18.0},
      {"huge and tiny", {{"1e150", "2e-300"}, {"3e-300", "4e150"}}, 4e300},
      {"cancellation across 460 decades", {{"1e-160", "1e300"}, {"1e-300", "1e-160"}}, -1},
      {"zero row", {{"1", "2", "3"}, {"0", "-0", "0"}, {"4", "5", "6"}}, 0},
      {"zero column", {{"1", "0"}, {"2", "0"}}, 0},
      {"anti-diagonal", {{"0", "0", "1"}, {"0", "1", "0"}, {"1", "0", "0"}}, -1},
      {"a word prime divides it", {{"1000000000", "-427387847"}, {"1", "4611686018"}}, 4611686018427387847.0},
      {"order 1", {{"-5"}}, -5},
      {"order 1, a third", {{"1/3"}}, 1.0 / 3.0},
      {"order 1, zero", {{"0"}}, 0},
      {"order 1, beyond the doubles", {{"1e-340"}}, std::nan("")},
      {"Hadamard 2", sylvester(2, "1", "-1"), -2},
      {"Hadamard 16", sylvester(16, "1", "-1"), 0x1p32},
      {"Hadamard 64", sylvester(64, "1", "-1"), 0x1p192},
      {"Hadamard 64 of 7e-3", sylvester(64, "7e-3", "-7e-3"), std::pow(7e-3, 64) * 0x1p192},
      {"Hadamard 32 of thirds", sylvester(32, "1/3", "-1/3"), std::pow(3.0, -32) * 0x1p80},
      {"order 99 tridiagonal", tridiagonal(99, "0.2", "-0.1"), 1e-97},
      {"order 99 diagonal", tridiagonal(99, "1.5", "0"), std::pow(1.5, 99)},
  };
}

TEST(ExactDeterminant, TableAgainstKnownValues) {
  static TypedMatrix T;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.rows.size());
    fill(T, c.rows);
    if (std::isnan(c.det)) continue;  // GMP's check only
    ExactVerdict verdict;
    judgeDeterminant(T, n, c.det, verdict);
    EXPECT_EQ(verdict, ExactVerdict::RIGHT);
    if (c.det == 0) {
      judgeDeterminant(T, n, 0x1p-1074, verdict);
      EXPECT_EQ(verdict, ExactVerdict::WRONG);
    } else {
      for (const double wrong : {c.det * 1.002, c.det * 0.998, -c.det, 0.0}) {
        judgeDeterminant(T, n, wrong, verdict);
        EXPECT_EQ(verdict, ExactVerdict::WRONG) << wrong;
      }
    }
  }
}

TEST(ExactDeterminant, HadamardMeetsItsBound) {
  // |det H| = n^(n/2) is Hadamard's bound itself: the rounded-up bound may be
  // no lower than the determinant's bit length and is no higher either.
  static TypedMatrix T;
  for (const int n : {1, 2, 4, 8, 16, 32, 64}) {
    SCOPED_TRACE(n);
    fill(T, sylvester(n, "1", "-1"));
    ExactDeterminant R;
    exactDeterminant(T, n, R);
    ASSERT_TRUE(R.decided);
    const std::int64_t log2n = std::bit_width(static_cast<unsigned>(n)) - 1;
    EXPECT_EQ(R.boundBits, n / 2 * log2n + 1);
    ASSERT_GE(R.magnitudeWords, 1);
    std::int64_t bits = 64 * (R.magnitudeWords - 1) + std::bit_width(R.magnitude[R.magnitudeWords - 1]);
    EXPECT_EQ(bits, R.boundBits);
  }
}

TEST(ExactDeterminant, BoundExamples) {
  static TypedMatrix T;
  struct Bound {
    TypedRows rows;
    std::int64_t bits;
  };
  const Bound bounds[] = {
      {{{"1", "2"}, {"3", "4"}}, 4},
      {{{"1", "1"}, {"1", "-1"}}, 2},
      {{{"0.5", "1e-2"}, {"1", "1"}}, 7},
      {{{"1", "0"}, {"2", "0"}}, 0},
  };
  for (const Bound& b : bounds) {
    fill(T, b.rows);
    std::int64_t bits;
    determinantBound(T, 2, bits);
    EXPECT_EQ(bits, b.bits);
  }
}

#ifdef KORAP_HAVE_GMP
TEST(ExactDeterminant, TableAgainstGmp) {
  static TypedMatrix T;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    fill(T, c.rows);
    expectAsGmp(T, static_cast<int>(c.rows.size()));
  }
}

TEST(ExactDeterminant, SeededRandomAgainstGmp) {
  static TypedMatrix T;
  std::mt19937_64 random(20270102);
  for (int trial = 0; trial < 400; ++trial) {
    const int n = 1 + trial % 12;
    SCOPED_TRACE(trial);
    fill(T, randomRows(random, n, 2));
    expectAsGmp(T, n);
  }
  for (const int n : {30, 99}) {
    SCOPED_TRACE(n);
    fill(T, randomRows(random, n, n == 99 ? 1 : 2));
    expectAsGmp(T, n);
  }
}

#else
TEST(ExactDeterminant, AgainstGmp) { GTEST_SKIP() << "GMP is not available to this build"; }
#endif

TEST(ExactDeterminant, EveryCountOfPrimes) {
  // Order 2 with one element 10^E: k = ceil((BITS + 1) / 61) primes, found
  // by trying E upward. The rebuild works its digits in blocks of eight and
  // two a step of Horner's rule: one prime, two, either side of a block,
  // odd and even counts, and the largest count of all; each determinant
  // positive, negative and zero, its magnitude against the one formed here
  // (the rows are integers already: det M is d), and against GMP where it is.
  static TypedMatrix T;
  static BigNatural expected, small;
  for (const int k : {1, 2, 3, 7, 8, 9, 16, 17, 25, 100, MAX_WORD_PRIMES - 1, MAX_WORD_PRIMES}) {
    SCOPED_TRACE(k);
    int E = std::max(0, 61 * (k - 1) * 3 / 10 - 5);  // 10^E has about 3.32 E bits: start below
    auto primesFor = [&](int e) {
      fill(T, {{"7", "3e" + std::to_string(e)}, {"-2", "5"}});
      std::int64_t bits;
      determinantBound(T, 2, bits);
      return static_cast<int>((bits + 1 + 60) / 61);
    };
    while (primesFor(E) < k) ++E;
    ASSERT_EQ(primesFor(E), k);
    const std::string big = "3e" + std::to_string(E), same = "1e" + std::to_string(E);
    struct Shape {
      TypedRows rows;
      int sign;
      std::uint64_t times, plus, minus;  // |d| = times x 10^E + plus - minus
    };
    const Shape shapes[] = {
        {{{"7", big}, {"-2", "5"}}, 1, 6, 35, 0},   // 35 + 6 x 10^E
        {{{"7", big}, {"2", "-5"}}, -1, 6, 35, 0},  // -35 - 6 x 10^E
        {{{"1", same}, {"1", same}}, 0, 0, 0, 0},   // singular
        {{{"-9", big}, {"4", "-1"}}, -1, 12, 0, 9},  // 9 - 12 x 10^E
    };
    for (int shape = 0; shape < 4; ++shape) {
      SCOPED_TRACE(shape);
      const Shape& c = shapes[shape];
      fill(T, c.rows);
      ExactDeterminant R;
      exactDeterminant(T, 2, R);
      ASSERT_TRUE(R.decided);
      if (shape < 2) {
        EXPECT_EQ(R.primes, k);  // the same magnitudes as the rows k was found for
      } else {
        EXPECT_GE(R.primes, k - 1);  // other elements: a bound a few bits away
      }
      EXPECT_EQ(R.sign, c.sign);
      EXPECT_EQ(R.tenPower, 0);
      ASSERT_EQ(R.denominatorWords, 1);
      EXPECT_EQ(R.denominator[0], 1u);
      setWord(expected, c.times);
      multiplyPowerOfTen(expected, E);
      addWord(expected, c.plus);
      setWord(small, c.minus);
      subtract(expected, small, expected);
      ASSERT_EQ(R.magnitudeWords, expected.size);
      for (int w = 0; w < expected.size; ++w) ASSERT_EQ(R.magnitude[w], expected.limb[w]) << w;
#ifdef KORAP_HAVE_GMP
      expectAsGmp(T, 2);
#endif
    }
  }
}

TEST(JudgeDeterminant, RelativeLimitMetAndPassed) {
  // d = 1000 puts the limits at 999 and 1001 exactly; one ulp beyond each is
  // WRONG. d = 1000/1024 typed two ways puts them at 999/1024 and 1001/1024.
  static TypedMatrix T;
  struct Limit {
    const char* typed;
    double low, high;
  };
  const double INF = std::numeric_limits<double>::infinity();
  const Limit limits[] = {
      {"1000", 999, 1001},
      {"-1000", -1001, -999},
      {"0.9765625", 999.0 / 1024, 1001.0 / 1024},
      {"1e3/1024", 999.0 / 1024, 1001.0 / 1024},
      {"1.099511627776e15", 999 * 0x1p40, 1001 * 0x1p40},
  };
  for (const Limit& l : limits) {
    SCOPED_TRACE(l.typed);
    fill(T, {{l.typed}});
    ExactVerdict verdict;
    for (const double right : {l.low, l.high}) {
      judgeDeterminant(T, 1, right, verdict);
      EXPECT_EQ(verdict, ExactVerdict::RIGHT) << right;
    }
    for (const double wrong : {std::nextafter(l.low, -INF), std::nextafter(l.high, INF)}) {
      judgeDeterminant(T, 1, wrong, verdict);
      EXPECT_EQ(verdict, ExactVerdict::WRONG) << wrong;
    }
  }
}

TEST(JudgeDeterminant, ZerosSubnormalsAndFarMagnitudes) {
  static TypedMatrix T;
  struct Judged {
    TypedRows rows;
    double DET;
    ExactVerdict verdict;
  };
  const double DENORM = 0x1p-1074;
  const Judged judged[] = {
      {{{"1e-400"}}, 0.0, ExactVerdict::WRONG},    // d != 0, DET = 0
      {{{"1e-400"}}, -0.0, ExactVerdict::WRONG},
      {{{"0"}}, -0.0, ExactVerdict::RIGHT},        // d = 0, DET = -0
      {{{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}, {"0.5", "0.7", "0.9"}}, 0.0, ExactVerdict::RIGHT},
      {{{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}, {"0.5", "0.7", "0.9"}}, 6.7e-18, ExactVerdict::WRONG},
      {{{"0"}}, DENORM, ExactVerdict::WRONG},     // d = 0, DET subnormal
      {{{"4.9406564584124654e-324"}}, DENORM, ExactVerdict::RIGHT},
      {{{"4.9406564584124654e-324"}}, 2 * DENORM, ExactVerdict::WRONG},
      {{{"-2e-310", "0"}, {"0", "1"}}, -2e-310, ExactVerdict::RIGHT},
      {{{"1e308"}}, 1e308, ExactVerdict::RIGHT},
      {{{"1e5000"}}, std::numeric_limits<double>::max(), ExactVerdict::WRONG},
      {{{"1e-100000"}}, DENORM, ExactVerdict::WRONG},
      {{{"1e-100000", "0"}, {"0", "1e100000"}}, 1.0, ExactVerdict::RIGHT},
  };
  for (const Judged& j : judged) {
    SCOPED_TRACE(j.rows[0][0]);
    fill(T, j.rows);
    ExactVerdict verdict;
    judgeDeterminant(T, static_cast<int>(j.rows.size()), j.DET, verdict);
    EXPECT_EQ(verdict, j.verdict) << j.DET;
  }
}

TEST(JudgeDeterminant, UndecidedPastTheLimit) {
  // A row spanning 10^5 decades needs a bound of 332,000 bits, past the
  // largest, at order 2 as at 99; order 99 with every row from 1e-430 to
  // 1e430 just passes it, from 1e-300 to 1e300 is decided.
  static TypedMatrix T;
  ExactVerdict verdict;
  fill(T, {{"1e-100000", "1"}, {"1", "1"}});
  judgeDeterminant(T, 2, 1.0, verdict);
  EXPECT_EQ(verdict, ExactVerdict::UNDECIDED);
  for (const int span : {300, 430}) {
    TypedRows rows(99, std::vector<std::string>(99));
    for (int i = 0; i < 99; ++i)
      for (int j = 0; j < 99; ++j) rows[i][j] = "1e" + std::to_string(-span + 2 * span * ((j * 37 + i * 11) % 99) / 98);
    fill(T, rows);
    std::int64_t bits;
    determinantBound(T, 99, bits);
    SCOPED_TRACE(bits);
    if (span == 300) {
      EXPECT_LE(bits, MAX_BOUND_BITS);
      continue;  // deciding it takes about 1.4 s, measured by the benchmark instead
    }
    EXPECT_GT(bits, MAX_BOUND_BITS);
    judgeDeterminant(T, 99, 1.0, verdict);
    EXPECT_EQ(verdict, ExactVerdict::UNDECIDED);
  }
}

}  // namespace
}  // namespace korap
