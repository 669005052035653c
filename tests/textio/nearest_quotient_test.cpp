// SPDX-License-Identifier: MIT
// The once-rounded quotient of two decimals against exact rational rounding
// done with GMP, on seeded pairs spread over the whole range of doubles, its
// denormals and both ends; without GMP (cross builds) the comparison is
// skipped. Beside it, a few quotients whose doubles are known by hand.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "base/failure.h"
#include "textio/nearest_quotient.h"

#ifdef KORAP_HAVE_GMP
#include <gmp.h>
#endif

namespace korap::test {
namespace {

struct Failure {
  int number;
};

[[noreturn]] void throwFailure(char, int number) { throw Failure{number}; }

// The bits of the double, or the failure number as a negative value.
std::int64_t outcome(const TypedValue& t) {
  setFailureTrap(throwFailure);
  double v = 0.0;
  try {
    nearestQuotient(t, v);
  } catch (const Failure& f) {
    setFailureTrap(nullptr);
    return -f.number;
  }
  setFailureTrap(nullptr);
  return static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(v));
}

std::int64_t bitsOf(double v) { return static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(v)); }

TEST(NearestQuotient, KnownQuotients) {
  const struct {
    TypedValue t;
    std::int64_t expected;
  } cases[] = {
      {{1, 0, 3, 0, false}, bitsOf(1.0 / 3.0)},
      {{2, 0, 7, 0, true}, bitsOf(-2.0 / 7.0)},
      {{1, 400, 1, 399, false}, bitsOf(10.0)},
      {{25, -1, 1, 0, false}, bitsOf(2.5)},
      {{0, 0, 3, 0, true}, bitsOf(0.0)},
      {{1, 0, 3, 400, false}, bitsOf(0.0)},
      {{1, 0, 3, 400, true}, bitsOf(0.0)},  // an underflow is zero without a sign
      {{1, 0, 3, -320, false}, -IO_REAL_OVERFLOW},
      {{17976931348623157, 292, 1, 0, false}, bitsOf(DBL_MAX)},
      {{17976931348623159, 292, 1, 0, false}, -IO_REAL_OVERFLOW},  // rounds up to 2^1024
      {{49406564584124654, -340, 1, 0, false}, 1},                  // the smallest denormal
      {{24703282292062328, -340, 1, 0, false}, 1},                  // just above half of it
      {{24703282292062327, -340, 1, 0, false}, 0},                  // just below
      {{22250738585072011, -324, 1, 0, false}, bitsOf(DBL_MIN) - 1},  // the largest denormal
      {{9007199254740993, 0, 1, 0, false}, bitsOf(9007199254740992.0)},  // a tie: to even
      {{9007199254740995, 0, 1, 0, false}, bitsOf(9007199254740996.0)},
      {{1, 0, 1, 100000, false}, 0},
      {{1, 100000, 1, 0, false}, -IO_REAL_OVERFLOW},
      {{999999999999999999, 0, 1, 0, false}, bitsOf(1e18)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(c.t), c.expected) << c.t.P << "e" << c.t.PEXP << "/" << c.t.Q << "e" << c.t.QEXP;
  }
}

#ifdef KORAP_HAVE_GMP

// 10^n as a GMP integer.
void powerOfTen(mpz_t r, long n) { mpz_ui_pow_ui(r, 10, static_cast<unsigned long>(n)); }

void setU64(mpz_t r, std::uint64_t v) {
  mpz_set_ui(r, static_cast<unsigned long>(v >> 32));
  mpz_mul_2exp(r, r, 32);
  mpz_add_ui(r, r, static_cast<unsigned long>(v & 0xFFFFFFFFu));
}

// The exact value rounded to nearest even, directly at its last place: the
// largest power of two not above it gives the place (2^-1074 at the least),
// and the integer part and the remainder at that place decide. Overflow is
// -6104, as the reader fails.
std::int64_t reference(const TypedValue& t) {
  if (t.P == 0) return 0;
  mpz_t num, den, scale, q, r;
  mpz_inits(num, den, scale, q, r, nullptr);
  setU64(num, t.P);
  setU64(den, t.Q);
  long d = static_cast<long>(t.PEXP) - t.QEXP;
  powerOfTen(scale, d >= 0 ? d : -d);
  mpz_mul(d >= 0 ? num : den, d >= 0 ? num : den, scale);
  // e: 2^e <= num/den < 2^(e+1)
  long e = static_cast<long>(mpz_sizeinbase(num, 2)) - static_cast<long>(mpz_sizeinbase(den, 2));
  mpz_set(q, den);
  if (e >= 0) mpz_mul_2exp(q, q, static_cast<unsigned long>(e));
  else mpz_set(r, num), mpz_mul_2exp(r, r, static_cast<unsigned long>(-e));
  bool below = e >= 0 ? mpz_cmp(num, q) < 0 : mpz_cmp(r, den) < 0;
  if (below) --e;
  long place = e - 52 < -1074 ? -1074 : e - 52;  // the value of the last bit kept
  std::int64_t answer = 0;
  if (e > 1023) {
    answer = -IO_REAL_OVERFLOW;
  } else {
    // m = floor(num / den / 2^place), with the remainder compared to half.
    mpz_set(q, num);
    mpz_set(r, den);
    if (place < 0) mpz_mul_2exp(q, q, static_cast<unsigned long>(-place));
    else mpz_mul_2exp(r, r, static_cast<unsigned long>(place));
    mpz_t m, rest;
    mpz_inits(m, rest, nullptr);
    mpz_fdiv_qr(m, rest, q, r);
    mpz_mul_2exp(rest, rest, 1);
    int c = mpz_cmp(rest, r);
    if (c > 0 || (c == 0 && mpz_odd_p(m))) mpz_add_ui(m, m, 1);
    double mantissa = mpz_get_d(m);  // at most 2^53: exact
    double v = std::ldexp(mantissa, static_cast<int>(place));
    answer = std::isinf(v) ? -IO_REAL_OVERFLOW : bitsOf(t.negative && v != 0.0 ? -v : v);
    mpz_clears(m, rest, nullptr);
  }
  mpz_clears(num, den, scale, q, r, nullptr);
  return answer;
}

// Digits of 1 to 18 places; some quotients over powers of two, whose exact
// binary values meet ties and values just beside them.
std::uint64_t randomDigits(std::mt19937_64& gen) {
  int places = 1 + static_cast<int>(gen() % 18);
  std::uint64_t limit = 1;
  for (int k = 0; k < places; ++k) limit *= 10;
  return 1 + gen() % (limit - 1);
}

TEST(NearestQuotient, AgreesWithExactRationalRounding) {
  std::mt19937_64 gen(26);
  constexpr int PAIRS = 100000;
  int compared = 0, failed = 0;
  for (int k = 0; k < PAIRS; ++k) {
    TypedValue t;
    t.P = randomDigits(gen);
    t.negative = gen() % 2 != 0;
    switch (k % 4) {
      case 0:  // anywhere in range, and a little beyond either end
        t.Q = randomDigits(gen);
        t.PEXP = static_cast<std::int32_t>(gen() % 700) - 350;
        t.QEXP = static_cast<std::int32_t>(gen() % 40) - 20;
        break;
      case 1:  // the denormals and the bottom of the normals
        t.Q = randomDigits(gen);
        t.PEXP = -static_cast<std::int32_t>(300 + gen() % 45);
        t.QEXP = static_cast<std::int32_t>(gen() % 18);
        break;
      case 2:  // the top of the range
        t.Q = randomDigits(gen);
        t.PEXP = static_cast<std::int32_t>(290 + gen() % 20);
        t.QEXP = -static_cast<std::int32_t>(gen() % 18);
        break;
      default:  // over a power of two: exact binary fractions, ties among them
        t.Q = std::uint64_t{1} << (gen() % 60);
        t.PEXP = static_cast<std::int32_t>(gen() % 40) - 20;
        t.QEXP = 0;
        break;
    }
    std::int64_t got = outcome(t), want = reference(t);
    ++compared;
    if (got != want && ++failed <= 10) {
      ADD_FAILURE() << t.P << "e" << t.PEXP << " / " << t.Q << "e" << t.QEXP << (t.negative ? " negative" : "")
                    << ": got " << got << ", exact rounding " << want;
    }
  }
  EXPECT_EQ(failed, 0) << "of " << compared;
}

#else

TEST(NearestQuotient, AgreesWithExactRationalRounding) { GTEST_SKIP() << "built without GMP"; }

#endif

}  // namespace
}  // namespace korap::test
