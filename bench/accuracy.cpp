// SPDX-License-Identifier: MIT
// How far the program's determinant can be trusted: exact determinants of the
// doubles as read, by fraction-free elimination in GMP's integers, against the
// determinant the program shows (the second pass's), the first pass's one (the
// product of the triangle in matrice.tri) and the warning, over seeded families
// of matrices from the well-posed to the hopeless. The numeric library is called
// as the program calls it, on the same doubles its reader would produce (every
// decimal element goes through strtod). Per family it prints the median and the
// worst relative error of both determinants, how many results are off by more
// than 1e-3 and how many of those are warned, the same for the results the
// program can tell from rounding noise (first pass within 1e-4, |D1| above
// 2^-50 x H, H the Hadamard bound), and how many warnings the passes' agreement
// test adds to those the second pass's pivots give. A measurement, never a
// test: it fails only when it cannot compute.
//
// Usage: accuracy [THREADS [cases]]; with "cases", one line per matrix as well.
#include <gmpxx.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "numeric/machine_epsilon.h"
#include "numeric/square_matrix.h"
#include "numeric/triangularize.h"
#include "numeric/two_passes.h"

namespace {

using korap::at;
using korap::MAX_ORDER;
using korap::SquareMatrix;

// ---- seeded values --------------------------------------------------------------

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int integer(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
};

// The double the reader makes of the decimal k x 10^e.
double decimal(long k, int e) {
  char text[64];
  std::snprintf(text, sizeof text, "%ldE%d", k, e);
  return std::strtod(text, nullptr);
}

// ---- the families -------------------------------------------------------------------

// Well-posed and exactly singular matrices must not gain a warning; the others
// are where the second pass's tolerance spoils results.
enum class Kind { WELL_POSED, SINGULAR, HARD };

struct Case {
  int family;
  int n;
  SquareMatrix m;
};

struct Family {
  const char* name;
  Kind kind;
};

const Family FAMILIES[] = {
    {"random integers -99..99, N 5-99", Kind::WELL_POSED},
    {"3-decimal values in (-1, 1), N 10-99", Kind::WELL_POSED},
    {"row exchanges (zero or unit diagonal), N 5-50", Kind::WELL_POSED},
    {"exactly singular integers, N 3-99", Kind::SINGULAR},
    {"singular as typed: 3-decimal rows, one the sum of two, N 3-20", Kind::SINGULAR},
    {"Hilbert, N 2-14", Kind::HARD},
    {"Cauchy 1/(x+y), 3-decimal nodes, N 3-14", Kind::HARD},
    {"close-node Vandermonde, N 3-12", Kind::HARD},
    {"near-singular rows (1e-12, 1e-14), N 4-12", Kind::HARD},
    {"zero and tiny diagonals, N 4-20", Kind::WELL_POSED},
    {"well-conditioned scaled 1e-3 ... 1e-20, N 5-50", Kind::HARD},
};

void integers(Random& r, Case& c, int lo, int hi) {
  for (int i = 1; i <= c.n; ++i)
    for (int j = 1; j <= c.n; ++j) at(c.m, i, j) = r.integer(lo, hi);
}

std::vector<Case> makeCases() {
  std::vector<Case> cases;
  auto add = [&cases](int family, int n) -> Case& {
    cases.push_back(Case{family, n, {}});
    return cases.back();
  };
  Random r{20261224};

  for (int n : {5, 10, 20, 50, 99})
    for (int k = 0; k < (n < 50 ? 20 : 4); ++k) integers(r, add(0, n), -99, 99);

  for (int n : {10, 20, 50, 99})
    for (int k = 0; k < (n < 50 ? 20 : 4); ++k) {
      Case& c = add(1, n);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) at(c.m, i, j) = decimal(r.integer(-999, 999), -3);
    }

  for (int n : {5, 10, 20, 50})
    for (int k = 0; k < 10; ++k) {
      Case& c = add(2, n);
      integers(r, c, -9, 9);
      for (int i = 1; i <= n; ++i) at(c.m, i, i) = k % 2 == 0 ? 0 : 1;
    }

  // One row (or column) a combination of two others with small integer weights.
  for (int n : {3, 4, 5, 6, 8, 10, 20, 50, 99})
    for (int k = 0; k < (n <= 10 ? 100 : n < 50 ? 20 : 4); ++k) {
      Case& c = add(3, n);
      integers(r, c, k % 4 < 2 ? -9 : -99, k % 4 < 2 ? 9 : 99);
      const int a = r.integer(1, n), b = r.integer(1, n), t = r.integer(1, n);
      const int wa = r.integer(-3, 3), wb = r.integer(-3, 3);
      for (int l = 1; l <= n; ++l) {
        if (k % 2 == 0)
          at(c.m, t, l) = t == a || t == b ? 0 : wa * at(c.m, a, l) + wb * at(c.m, b, l);
        else
          at(c.m, l, t) = t == a || t == b ? 0 : wa * at(c.m, l, a) + wb * at(c.m, l, b);
      }
    }

  // The decimal sum is typed, so the doubles as read are singular only up to their rounding.
  for (int n : {3, 4, 5, 10, 20})
    for (int k = 0; k < (n <= 5 ? 100 : 20); ++k) {
      Case& c = add(4, n);
      const int a = r.integer(1, n), b = a % n + 1, t = b % n + 1;
      for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) at(c.m, i, j) = decimal(r.integer(-999, 999), -3);
        const int x = r.integer(-499, 499), y = r.integer(-499, 499);
        at(c.m, a, j) = decimal(x, -3);
        at(c.m, b, j) = decimal(y, -3);
        at(c.m, t, j) = decimal(x + y, -3);
      }
    }

  for (int n = 2; n <= 14; ++n) {
    Case& c = add(5, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) at(c.m, i, j) = 1.0 / (i + j - 1);
  }

  for (int n = 3; n <= 14; ++n)
    for (int k = 0; k < 3; ++k) {
      Case& c = add(6, n);
      double x[MAX_ORDER], y[MAX_ORDER];
      for (int i = 0; i < n; ++i) x[i] = decimal(r.integer(1, 999), -3), y[i] = decimal(r.integer(1, 999), -3);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) at(c.m, i, j) = 1.0 / (x[i - 1] + y[j - 1]);
    }

  // Nodes 1 + i x delta; the powers formed in double, as a user's program would.
  for (int n = 3; n <= 12; ++n)
    for (int e : {-1, -2, -3}) {
      Case& c = add(7, n);
      for (int i = 1; i <= n; ++i) {
        const double x = 1.0 + decimal(i, e);
        double p = 1.0;
        for (int j = 1; j <= n; ++j, p *= x) at(c.m, i, j) = p;
      }
    }

  // The last row is the first plus 1e-12 or 1e-14 times small integers.
  for (int n = 4; n <= 12; ++n)
    for (int k = 0; k < 6; ++k) {
      Case& c = add(8, n);
      integers(r, c, -9, 9);
      const int e = k % 2 == 0 ? -12 : -14;
      for (int j = 1; j <= n; ++j) at(c.m, n, j) = at(c.m, 1, j) + decimal(r.integer(-9, 9), e);
    }

  // Integer matrices whose diagonal is zero or tiny (1e-18 ... 1e-300).
  for (int n : {4, 8, 12, 20})
    for (int k = 0; k < 8; ++k) {
      Case& c = add(9, n);
      integers(r, c, -9, 9);
      constexpr int EXPONENTS[] = {0, -18, -36, -300};
      const int e = EXPONENTS[k % 4];
      for (int i = 1; i <= n; ++i) at(c.m, i, i) = e == 0 ? 0.0 : decimal(r.integer(1, 9), e);
    }

  // Diagonally dominant 3-decimal matrices, their elements scaled by 10^-s as typed.
  for (int n : {5, 10, 20, 50})
    for (int s : {3, 6, 8, 10, 12, 15, 20})
      for (int k = 0; k < 2; ++k) {
        if (n * s > 300) continue;  // the determinant below the double range
        Case& c = add(10, n);
        for (int i = 1; i <= n; ++i)
          for (int j = 1; j <= n; ++j)
            at(c.m, i, j) = decimal((i == j ? 2000 : 0) + r.integer(-999, 999) / (i == j ? 1 : n), -3 - s);
      }
  return cases;
}

// ---- exact determinants --------------------------------------------------------------

// x = mantissa x 2^exponent with an integer mantissa, exactly.
void split(double x, mpz_class& mantissa, long& exponent) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((1ull << 52) - 1);
  if (biased != 0) m |= 1ull << 52;
  exponent = (biased != 0 ? biased : 1) - 1075;
  mantissa = static_cast<unsigned long>(m);
  if (bits >> 63) mantissa = -mantissa;
}

// det = value x 2^exponent. Every column is scaled by a power of two that makes
// its elements integers; Bareiss's elimination keeps every entry an integer.
void exactDeterminant(const Case& c, mpz_class& value, long& exponent) {
  const int n = c.n;
  std::vector<mpz_class> a(n * n);
  exponent = 0;
  for (int j = 0; j < n; ++j) {
    long lowest = 0;
    bool any = false;
    std::vector<long> e(n);
    for (int i = 0; i < n; ++i) {
      split(at(c.m, i + 1, j + 1), a[i * n + j], e[i]);
      if (a[i * n + j] != 0) lowest = any ? std::min(lowest, e[i]) : e[i], any = true;
    }
    for (int i = 0; i < n; ++i) a[i * n + j] <<= static_cast<unsigned long>(e[i] - lowest);
    exponent += lowest;
  }
  mpz_class previous = 1;
  int sign = 1;
  for (int k = 0; k < n; ++k) {
    if (a[k * n + k] == 0) {
      int r = k + 1;
      while (r < n && a[r * n + k] == 0) ++r;
      if (r == n) {
        value = 0;
        return;
      }
      for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[r * n + j]);
      sign = -sign;
    }
    for (int i = k + 1; i < n; ++i) {
      for (int j = k + 1; j < n; ++j) {
        mpz_class t = a[i * n + j] * a[k * n + k] - a[i * n + k] * a[k * n + j];
        mpz_divexact(a[i * n + j].get_mpz_t(), t.get_mpz_t(), previous.get_mpz_t());
      }
    }
    previous = a[k * n + k];
  }
  value = sign * a[(n - 1) * n + (n - 1)];
}

// |x - exact| / |exact| with exact = value x 2^exponent, in 512-bit floating
// point; infinite when exact is 0 and x is not.
double relativeError(const mpf_class& x, const mpz_class& value, long exponent) {
  if (value == 0) return x == 0 ? 0.0 : INFINITY;
  mpf_class v(value, 512);
  if (exponent >= 0)
    mpf_mul_2exp(v.get_mpf_t(), v.get_mpf_t(), static_cast<unsigned long>(exponent));
  else
    mpf_div_2exp(v.get_mpf_t(), v.get_mpf_t(), static_cast<unsigned long>(-exponent));
  const mpf_class q = abs(x - v) / abs(v);
  return q > 1e300 ? 1e300 : q.get_d();
}

// The value the result box shows: DET to 16 significant digits.
mpf_class shownValue(double det) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15e", det);
  return mpf_class(text, 512);
}

// log2(|d| / H), H the product of the column norms, or -infinity for d = 0.
double log2OverHadamard(double d, const Case& c) {
  if (d == 0.0) return -INFINITY;
  mpf_class h2(1, 256);
  for (int j = 1; j <= c.n; ++j) {
    mpf_class s(0, 256);
    for (int i = 1; i <= c.n; ++i) {
      const mpf_class x(at(c.m, i, j), 256);
      s += x * x;
    }
    h2 *= s;
  }
  const mpf_class d2 = mpf_class(d, 256) * mpf_class(d, 256);
  long e2;
  const double f = mpf_get_d_2exp(&e2, mpf_class(d2 / h2).get_mpf_t());
  return 0.5 * (std::log2(f) + e2);
}

// ---- one matrix ----------------------------------------------------------------------------

struct Result {
  double shownError, firstError;  // of DET as shown (16 digits) and of D1
  double noise;                   // log2(|D1| / H)
  double gap;                     // |D2 - D1| / |D1|
  bool singular, shownZero, warned, warnedByPivot;
};

Result measure(const Case& c) {
  Result out{};
  mpz_class value;
  long exponent;
  exactDeterminant(c, value, exponent);
  out.singular = value == 0;

  SquareMatrix A = c.m, B, first = c.m, second = c.m;
  double EPS = 0, TOL = 0, DET = 0, D1 = 0, D2 = 0;
  bool flag = false, firstFlag = false, pivotFlag = false;
  korap::twoPasses(A, B, c.n, EPS, TOL, DET, flag);
  // The first pass's determinant and the second pass's own flag, as the program forms them.
  korap::triangularize(first, c.n, MAX_ORDER, EPS, D1, firstFlag);
  korap::triangularize(second, c.n, MAX_ORDER, TOL, D2, pivotFlag);
  if (D2 != DET) {
    std::fputs("accuracy: the second pass is not the program's\n", stderr);
    std::exit(1);
  }
  out.shownError = relativeError(shownValue(DET), value, exponent);
  out.firstError = relativeError(mpf_class(D1, 512), value, exponent);
  out.shownZero = DET == 0.0;
  out.noise = log2OverHadamard(D1, c);
  out.gap = D1 == 0.0 ? 0.0 : std::fabs(DET - D1) / std::fabs(D1);
  out.warned = flag;
  out.warnedByPivot = pivotFlag;
  return out;
}

// ---- the table -------------------------------------------------------------------------------

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void printFamily(const Family& f, const std::vector<Case>& cases, const std::vector<Result>& results, int family) {
  std::vector<double> shown, first;
  int count = 0, singular = 0, shownZero = 0, off = 0, offWarned = 0, telling = 0, tellingWarned = 0;
  int warned = 0, added = 0;
  double noiseMax = -INFINITY, gapMax = 0;
  for (size_t k = 0; k < cases.size(); ++k) {
    if (cases[k].family != family) continue;
    const Result& r = results[k];
    ++count;
    shownZero += r.shownZero;
    warned += r.warned;
    added += r.warned && !r.warnedByPivot;
    if (r.singular) {
      ++singular;
      noiseMax = std::max(noiseMax, r.noise);
      continue;
    }
    shown.push_back(r.shownError);
    first.push_back(r.firstError);
    gapMax = std::max(gapMax, r.gap);
    if (r.shownError > 1e-3) {
      ++off;
      offWarned += r.warned;
      if (r.firstError <= 1e-4 && r.noise > -50) {
        ++telling;
        tellingWarned += r.warned;
      }
    }
  }
  std::printf("%s\n", f.name);
  std::printf("  matrices %d, exactly singular %d, shown as 0 %d; warned %d, by the passes' agreement alone %d\n",
              count, singular, shownZero, warned, added);
  if (!shown.empty()) {
    std::printf("  relative error  shown: median %.1e worst %.1e   first pass: median %.1e worst %.1e\n",
                median(shown), *std::max_element(shown.begin(), shown.end()), median(first),
                *std::max_element(first.begin(), first.end()));
    std::printf("  off by more than 1e-3: %d, warned %d; of them first pass within 1e-4 and |D1| > 2^-50 H: %d, warned %d\n",
                off, offWarned, telling, tellingWarned);
    std::printf("  largest |D2 - D1| / |D1| where the determinant is not 0: %.1e\n", gapMax);
  }
  if (singular > 0 && noiseMax == -INFINITY) std::printf("  exactly singular: D1 = 0 in every one\n");
  if (singular > 0 && noiseMax > -INFINITY) std::printf("  exactly singular: largest |D1| / H = 2^%.1f\n", noiseMax);
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : 8;
  const std::vector<Case> cases = makeCases();
  std::vector<Result> results(cases.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < std::max(threads, 1u); ++t)
    workers.emplace_back([&] {
      for (size_t k; (k = next++) < cases.size();) results[k] = measure(cases[k]);
    });
  for (auto& w : workers) w.join();

  if (argc > 2 && std::string(argv[2]) == "cases")
    for (size_t k = 0; k < cases.size(); ++k) {
      const Result& r = results[k];
      std::printf("case %d N %d shown %.2e first %.2e log2(|D1|/H) %.1f gap %.2e warned %d pivot %d singular %d\n",
                  cases[k].family, cases[k].n, r.shownError, r.firstError, r.noise, r.gap, r.warned,
                  r.warnedByPivot, r.singular);
    }
  int family = 0;
  for (const Family& f : FAMILIES) printFamily(f, cases, results, family++);

  int newOnSound = 0;
  for (size_t k = 0; k < cases.size(); ++k)
    if (FAMILIES[cases[k].family].kind != Kind::HARD && results[k].warned && !results[k].warnedByPivot) ++newOnSound;
  std::printf("matrices %zu; warnings the agreement test adds on well-posed and exactly singular matrices: %d\n",
              cases.size(), newOnSound);
}
