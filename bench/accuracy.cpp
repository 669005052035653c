// SPDX-License-Identifier: MIT
// How far the program's determinant can be trusted: exact determinants of the
// doubles as read, by fraction-free elimination in GMP's integers, against the
// determinant the program shows (the second pass's), the first pass's one (the
// product of the triangle in matrice.tri) and the warning, over the seeded
// families of accuracy_cases.h, from the well-posed to the hopeless. The numeric
// library is called as the program calls it. Per family it prints the median
// and the worst relative error of both determinants, how many results are off
// by more than 1e-3 and how many of those are warned, how many accurate ones
// (within 1e-10) are warned, each before the first pass's error bound took part
// (the second pass's small pivots and the passes' agreement test alone) and
// now, and how the bound itself compares with the first pass's error. A
// measurement, never a test: it fails only when it cannot compute.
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
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "accuracy_cases.h"
#include "bareiss.h"
#include "numeric/condition_estimate.h"
#include "numeric/first_pass_error.h"
#include "numeric/hadamard_square.h"
#include "numeric/machine_epsilon.h"
#include "numeric/scaling.h"
#include "numeric/stability_rule.h"
#include "numeric/triangularize.h"
#include "numeric/trust_rule.h"
#include "numeric/two_passes.h"
#include "textio/reader_number.h"
#include "typed_cases.h"

namespace {

using namespace accuracy;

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
      split(el(c, i + 1, j + 1), a[i * n + j], e[i]);
      if (a[i * n + j] != 0) lowest = any ? std::min(lowest, e[i]) : e[i], any = true;
    }
    for (int i = 0; i < n; ++i) a[i * n + j] <<= static_cast<unsigned long>(e[i] - lowest);
    exponent += lowest;
  }
  bareissDeterminant(a, n, value);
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

// The matrix as typed beside its doubles: every element typed as the fewest
// digits that read back to it (a three-decimal element as its three decimals)
// and read as the program reads it.
void typeMatrix(const Case& c, korap::TypedMatrix& T) {
  for (int j = 1; j <= c.n; ++j)
    for (int i = 1; i <= c.n; ++i) {
      const std::string text = typed::text(typed::shortest(el(c, i, j)));
      double value = 0;
      korap::readRealToken(text, value, at(T, i, j));
      if (value != el(c, i, j)) {
        std::fprintf(stderr, "accuracy: %s does not read back as %.17g\n", text.c_str(), el(c, i, j));
        std::exit(1);
      }
    }
}

// ---- one matrix ----------------------------------------------------------------------------

struct Result {
  double shownError, firstError;  // of DET as shown (16 digits) and of D1
  double kappa, bound, condition; // the first pass's bound, and the 1-norm condition where it is needed
  bool singular, shownZero;
  bool before;  // warned by the second pass's pivots and the agreement test alone
  bool warned;  // warned now, as the program warns
};

Result measure(const Case& c) {
  Result out{};
  mpz_class value;
  long exponent;
  exactDeterminant(c, value, exponent);
  out.singular = value == 0;

  static thread_local SquareMatrix A, B, first, second, entered;
  static thread_local korap::Eliminations E;
  static thread_local korap::TypedMatrix T;
  toMatrix(c, A);
  typeMatrix(c, T);
  toMatrix(c, first);
  toMatrix(c, second);
  toMatrix(c, entered);
  double EPS = 0, TOL = 0, DET = 0, D1 = 0, D2 = 0;
  bool flag = false, firstFlag = false, pivotFlag = false;
  double H2 = 0;
  int H2EXP = 0;
  int S[MAX_ORDER];
  korap::hadamardSquare(A, c.n, H2, H2EXP);
  korap::columnScales(A, c.n, S);
  {
    // The program keeps the first pass's eliminations in one static record, so
    // the workers take turns at the passes; the exact determinants, which take
    // nearly all the time, run side by side.
    static std::mutex passes;
    const std::lock_guard<std::mutex> turn(passes);
    korap::twoPasses(A, B, T, c.n, EPS, TOL, DET, flag);
  }
  // The first pass and the second pass's own flag, as the program forms them.
  korap::triangularize(first, c.n, MAX_ORDER, EPS, D1, firstFlag, E);
  korap::triangularize(second, c.n, MAX_ORDER, TOL, D2, pivotFlag);
  if (D2 != DET) {
    std::fputs("accuracy: the second pass is not the program's\n", stderr);
    std::exit(1);
  }
  korap::firstPassError(first, E, c.n, EPS, entered, S, out.kappa, out.bound, out.condition);
  bool before = pivotFlag;
  korap::stabilityRule(D1, DET, H2, H2EXP, before);
  out.before = before;
  out.warned = flag;
  out.shownError = relativeError(shownValue(DET), value, exponent);
  out.firstError = relativeError(mpf_class(D1, 512), value, exponent);
  out.shownZero = DET == 0.0;
  return out;
}

// ---- the table -------------------------------------------------------------------------------

constexpr double OFF = 1e-3, ACCURATE = 1e-10;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double worst(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); }

struct Tally {
  int count = 0, singular = 0, shownZero = 0;
  int off = 0, offBefore = 0, offNow = 0, offExempt = 0;
  int accurate = 0, accurateBefore = 0, accurateNow = 0;
  int boundBelow = 0;  // first pass off by more than its bound
};

void add(Tally& t, const Tally& x) {
  t.count += x.count, t.singular += x.singular, t.shownZero += x.shownZero;
  t.off += x.off, t.offBefore += x.offBefore, t.offNow += x.offNow, t.offExempt += x.offExempt;
  t.accurate += x.accurate, t.accurateBefore += x.accurateBefore, t.accurateNow += x.accurateNow;
  t.boundBelow += x.boundBelow;
}

Tally printFamily(const Family& f, const std::vector<Case>& cases, const std::vector<Result>& results, int family) {
  std::vector<double> shown, first, ratio;
  Tally t;
  for (size_t k = 0; k < cases.size(); ++k) {
    if (cases[k].family != family) continue;
    const Result& r = results[k];
    ++t.count;
    t.singular += r.singular;
    t.shownZero += r.shownZero;
    if (!r.singular) {
      shown.push_back(r.shownError);
      first.push_back(r.firstError);
      if (r.bound < 0.1) ratio.push_back(r.firstError / r.bound);
      if (r.bound < 0.1 && r.firstError > r.bound) ++t.boundBelow;
    }
    if (r.shownError > OFF) {
      ++t.off;
      t.offBefore += r.before;
      t.offNow += r.warned;
      // Shown as 0 for a matrix singular to working precision: the one exception.
      t.offExempt += !r.warned && r.shownZero && r.condition >= 1e16;
    }
    if (r.shownError < ACCURATE) {
      ++t.accurate;
      t.accurateBefore += r.before;
      t.accurateNow += r.warned;
    }
  }
  std::printf("%s\n", f.name);
  std::printf("  matrices %d, exactly singular %d, shown as 0 %d\n", t.count, t.singular, t.shownZero);
  if (!shown.empty())
    std::printf("  relative error  shown: median %.1e worst %.1e   first pass: median %.1e worst %.1e\n", median(shown),
                worst(shown), median(first), worst(first));
  std::printf("  off by more than 1e-3: %d, warned before %d, now %d; "
              "unwarned: shown as 0, singular to working precision %d\n",
              t.off, t.offBefore, t.offNow, t.offExempt);
  std::printf("  accurate (within 1e-10): %d, warned before %d, now %d\n", t.accurate, t.accurateBefore, t.accurateNow);
  if (!ratio.empty())
    std::printf("  first pass's error / its bound, where below 0.1: median %.1e worst %.1e\n", median(ratio),
                worst(ratio));
  return t;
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
      std::printf("case %d N %d shown %.2e first %.2e kappa %.2e bound %.2e condition %.2e before %d warned %d "
                  "singular %d\n",
                  cases[k].family, cases[k].n, r.shownError, r.firstError, r.kappa, r.bound, r.condition, r.before,
                  r.warned, r.singular);
    }
  Tally all, wellPosed, singular;
  int family = 0;
  for (const Family& f : FAMILIES) {
    const Tally t = printFamily(f, cases, results, family++);
    add(all, t);
    if (f.kind == Kind::WELL_POSED) add(wellPosed, t);
    if (f.kind == Kind::SINGULAR) add(singular, t);
  }
  int newOnSingular = 0;
  double smallestSingular = INFINITY;
  for (size_t k = 0; k < cases.size(); ++k) {
    const Result& r = results[k];
    if (!r.singular || !r.shownZero) continue;
    newOnSingular += r.warned && !r.before;
    smallestSingular = std::min(smallestSingular, r.condition);
  }
  std::printf("matrices %zu\n", cases.size());
  std::printf("off by more than 1e-3: %d, warned before %d, now %d; unwarned now: %d shown as 0 for a matrix singular "
              "to working precision, %d others\n",
              all.off, all.offBefore, all.offNow, all.offExempt, all.off - all.offNow - all.offExempt);
  std::printf("accurate results of well-posed families: %d, warned before %d, now %d\n", wellPosed.accurate,
              wellPosed.accurateBefore, wellPosed.accurateNow);
  std::printf("exactly singular matrices shown as 0: newly warned %d; smallest condition estimate among them %.2e\n",
              newOnSingular, smallestSingular);
  std::printf("first pass off by more than its bound, where it is below 0.1: %d\n", all.boundBelow);
}
