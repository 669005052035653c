// SPDX-License-Identifier: MIT
// The seeded families of matrices the accuracy benchmark measures, from the
// well-posed to the hopeless, each matrix as the doubles the program's reader
// would make of it (a decimal element goes through strtod, as typed). Every
// family has its own seed, so adding one changes no other's matrices.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "numeric/square_matrix.h"

namespace accuracy {

using korap::at;
using korap::MAX_ORDER;
using korap::SquareMatrix;

struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int integer(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }
  // A standard normal deviate (Box-Muller), for random orthogonal matrices.
  long double normal() {
    const long double u = (static_cast<long double>(next() >> 11) + 0.5L) * 0x1p-53L;
    const long double v = static_cast<long double>(next() >> 11) * 0x1p-53L;
    return std::sqrt(-2.0L * std::log(u)) * std::cos(6.283185307179586476925L * v);
  }
};

// The double the reader makes of the decimal k x 10^e.
inline double decimal(long long k, int e) {
  char text[64];
  std::snprintf(text, sizeof text, "%lldE%d", k, e);
  return std::strtod(text, nullptr);
}

// What the trust warning is measured against in each family: well-posed
// matrices (a determinant well conditioned, rows or columns perhaps scaled)
// must not gain a warning where their result is accurate; exactly singular
// ones must keep a silent 0; the hard ones should be warned wherever their
// result is off.
enum class Kind { WELL_POSED, SINGULAR, HARD };

// A matrix of the benchmark, kept compact (n x n, column by column) so that
// families of thousands of small matrices stay small.
struct Case {
  int family;
  int n;
  std::vector<double> cells;
};

inline double& el(Case& c, int i, int j) { return c.cells[(j - 1) * c.n + (i - 1)]; }
inline double el(const Case& c, int i, int j) { return c.cells[(j - 1) * c.n + (i - 1)]; }

inline void toMatrix(const Case& c, SquareMatrix& M) {
  for (int j = 1; j <= c.n; ++j)
    for (int i = 1; i <= c.n; ++i) at(M, i, j) = el(c, i, j);
}

struct Family {
  const char* name;
  Kind kind;
  void (*make)(int family, std::vector<Case>& cases);
};

inline Case& addCase(std::vector<Case>& cases, int family, int n) {
  cases.push_back(Case{family, n, std::vector<double>(static_cast<size_t>(n) * n, 0.0)});
  return cases.back();
}

inline void integers(Random& r, Case& c, int lo, int hi) {
  for (int i = 1; i <= c.n; ++i)
    for (int j = 1; j <= c.n; ++j) el(c, i, j) = r.integer(lo, hi);
}

// Row t (or column t) becomes wa x row a + wb x row b, small integer weights.
inline void dependentRow(Random& r, Case& c, bool byRows) {
  const int n = c.n;
  const int a = r.integer(1, n), b = r.integer(1, n), t = r.integer(1, n);
  const int wa = r.integer(-3, 3), wb = r.integer(-3, 3);
  for (int l = 1; l <= n; ++l) {
    if (byRows)
      el(c, t, l) = t == a || t == b ? 0 : wa * el(c, a, l) + wb * el(c, b, l);
    else
      el(c, l, t) = t == a || t == b ? 0 : wa * el(c, l, a) + wb * el(c, l, b);
  }
}

// A random orthogonal matrix in long double: the product of n Householder
// reflections of normal vectors, applied to the identity.
inline void randomOrthogonal(Random& r, int n, long double q[MAX_ORDER][MAX_ORDER]) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) q[i][j] = i == j ? 1.0L : 0.0L;
  long double v[MAX_ORDER];
  for (int k = 0; k < n; ++k) {
    long double norm2 = 0;
    for (int i = 0; i < n; ++i) {
      v[i] = r.normal();
      norm2 += v[i] * v[i];
    }
    for (int j = 0; j < n; ++j) {  // q = (I - 2 v v^T / v^T v) q
      long double s = 0;
      for (int i = 0; i < n; ++i) s += v[i] * q[i][j];
      s = 2 * s / norm2;
      for (int i = 0; i < n; ++i) q[i][j] -= s * v[i];
    }
  }
}

// U diag(sigma) V^T with random orthogonal U and V, rounded to doubles.
inline void prescribedSingularValues(Random& r, Case& c, const long double* sigma) {
  static thread_local long double u[MAX_ORDER][MAX_ORDER], v[MAX_ORDER][MAX_ORDER];
  const int n = c.n;
  randomOrthogonal(r, n, u);
  randomOrthogonal(r, n, v);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      long double s = 0;
      for (int k = 0; k < n; ++k) s += u[i][k] * sigma[k] * v[j][k];
      el(c, i + 1, j + 1) = static_cast<double>(s);
    }
}

// ---- the families ------------------------------------------------------------

inline void randomIntegers(int f, std::vector<Case>& cases) {
  Random r{20261224};
  for (int n : {5, 10, 20, 50, 99})
    for (int k = 0; k < (n < 50 ? 20 : 4); ++k) integers(r, addCase(cases, f, n), -99, 99);
}

inline void threeDecimals(int f, std::vector<Case>& cases) {
  Random r{20261225};
  for (int n : {10, 20, 50, 99})
    for (int k = 0; k < (n < 50 ? 20 : 4); ++k) {
      Case& c = addCase(cases, f, n);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) el(c, i, j) = decimal(r.integer(-999, 999), -3);
    }
}

inline void rowExchanges(int f, std::vector<Case>& cases) {
  Random r{20261226};
  for (int n : {5, 10, 20, 50})
    for (int k = 0; k < 10; ++k) {
      Case& c = addCase(cases, f, n);
      integers(r, c, -9, 9);
      for (int i = 1; i <= n; ++i) el(c, i, i) = k % 2 == 0 ? 0 : 1;
    }
}

inline void tinyDiagonals(int f, std::vector<Case>& cases) {
  Random r{20261227};
  for (int n : {4, 8, 12, 20})
    for (int k = 0; k < 8; ++k) {
      Case& c = addCase(cases, f, n);
      integers(r, c, -9, 9);
      constexpr int EXPONENTS[] = {0, -18, -36, -300};
      const int e = EXPONENTS[k % 4];
      for (int i = 1; i <= n; ++i) el(c, i, i) = e == 0 ? 0.0 : decimal(r.integer(1, 9), e);
    }
}

// Orthogonal matrices: condition 1, determinant +-1.
inline void orthogonal(int f, std::vector<Case>& cases) {
  Random r{20261228};
  static thread_local long double q[MAX_ORDER][MAX_ORDER];
  for (int n : {5, 10, 20, 50, 99})
    for (int k = 0; k < (n < 50 ? 8 : 2); ++k) {
      Case& c = addCase(cases, f, n);
      randomOrthogonal(r, n, q);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) el(c, i, j) = static_cast<double>(q[i - 1][j - 1]);
    }
}

// A random integer matrix -99..99 with its rows and columns scaled as typed:
// the element a x 10^(e_i + f_j) or a x 2^(e_i + f_j), exponents from -6 to 6
// (from -20 to 20 for powers of two), drawn at random or graded along the
// index; rows only, columns only, or both.
inline void graded(Random& r, std::vector<Case>& cases, int f, bool ten) {
  const int top = ten ? 6 : 20;
  for (int n : {10, 20, 30})
    for (int k = 0; k < 12; ++k) {
      Case& c = addCase(cases, f, n);
      const bool rows = k % 3 != 1, columns = k % 3 != 0, ordered = k % 2 == 0;
      int e[MAX_ORDER], g[MAX_ORDER];
      for (int i = 0; i < n; ++i) {
        const int along = -top + (2 * top * i) / (n - 1);
        e[i] = rows ? (ordered ? along : r.integer(-top, top)) : 0;
        g[i] = columns ? (ordered ? -along : r.integer(-top, top)) : 0;
      }
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
          const int a = r.integer(-99, 99);
          el(c, i, j) = ten ? decimal(a, e[i - 1] + g[j - 1]) : std::ldexp(a, e[i - 1] + g[j - 1]);
        }
    }
}
inline void gradedTen(int f, std::vector<Case>& cases) {
  Random r{20261229};
  graded(r, cases, f, true);
}
inline void gradedTwo(int f, std::vector<Case>& cases) {
  Random r{20261230};
  graded(r, cases, f, false);
}

// Diagonally dominant 3-decimal matrices, their elements scaled by 10^-s as typed.
inline void scaledSmall(int f, std::vector<Case>& cases) {
  Random r{20261231};
  for (int n : {5, 10, 20, 50})
    for (int s : {3, 6, 8, 10, 12, 15, 20})
      for (int k = 0; k < 2; ++k) {
        if (n * s > 300) continue;  // the determinant below the double range
        Case& c = addCase(cases, f, n);
        for (int i = 1; i <= n; ++i)
          for (int j = 1; j <= n; ++j)
            el(c, i, j) = decimal((i == j ? 2000 : 0) + r.integer(-999, 999) / (i == j ? 1 : n), -3 - s);
      }
}

// Exactly singular integer matrices: one row (or column) a combination of two
// others, or two of them combinations of others (rank N - 2).
inline void singularIntegers(Random& r, std::vector<Case>& cases, int f, int deficiency) {
  for (int n : {3, 4, 5, 6, 8, 10, 20, 50, 99})
    for (int k = 0; k < (n <= 6 ? 1500 : n <= 10 ? 500 : n < 50 ? 40 : 6) / deficiency; ++k) {
      if (n < 2 + deficiency) continue;
      Case& c = addCase(cases, f, n);
      integers(r, c, k % 4 < 2 ? -9 : -99, k % 4 < 2 ? 9 : 99);
      for (int d = 0; d < deficiency; ++d) dependentRow(r, c, k % 2 == 0);
    }
}
inline void rankOneShort(int f, std::vector<Case>& cases) {
  Random r{20261232};
  singularIntegers(r, cases, f, 1);
}
inline void rankTwoShort(int f, std::vector<Case>& cases) {
  Random r{20261233};
  singularIntegers(r, cases, f, 2);
}

// The decimal sum is typed, so the doubles as read are singular only up to their rounding.
inline void singularAsTyped(int f, std::vector<Case>& cases) {
  Random r{20261234};
  for (int n : {3, 4, 5, 10, 20})
    for (int k = 0; k < (n <= 5 ? 100 : 20); ++k) {
      Case& c = addCase(cases, f, n);
      const int a = r.integer(1, n), b = a % n + 1, t = b % n + 1;
      for (int j = 1; j <= n; ++j) {
        for (int i = 1; i <= n; ++i) el(c, i, j) = decimal(r.integer(-999, 999), -3);
        const int x = r.integer(-499, 499), y = r.integer(-499, 499);
        el(c, a, j) = decimal(x, -3);
        el(c, b, j) = decimal(y, -3);
        el(c, t, j) = decimal(x + y, -3);
      }
    }
}

// Integer rank N - 1 matrices with one element changed by 10^-k as typed:
// condition about 10^k times that of the integers.
inline void bumped(int f, std::vector<Case>& cases) {
  Random r{20261235};
  for (int n : {4, 6, 8, 12, 20, 50})
    for (int k : {6, 8, 10, 11, 12, 13, 14, 15})
      for (int rep = 0; rep < (n <= 12 ? 3 : 1); ++rep) {
        Case& c = addCase(cases, f, n);
        integers(r, c, -9, 9);
        dependentRow(r, c, rep % 2 == 0);
        const int i = r.integer(1, n), j = r.integer(1, n);
        long long scale = 1;
        for (int e = 0; e < k; ++e) scale *= 10;
        const long long v = static_cast<long long>(el(c, i, j));
        el(c, i, j) = decimal(v * scale + (r.integer(0, 1) ? 1 : -1), -k);
      }
}

// Near-singular rows: the last row is the first plus 1e-12 or 1e-14 times small integers.
inline void nearSingularRows(int f, std::vector<Case>& cases) {
  Random r{20261236};
  for (int n = 4; n <= 12; ++n)
    for (int k = 0; k < 6; ++k) {
      Case& c = addCase(cases, f, n);
      integers(r, c, -9, 9);
      const int e = k % 2 == 0 ? -12 : -14;
      for (int j = 1; j <= n; ++j) el(c, n, j) = el(c, 1, j) + decimal(r.integer(-9, 9), e);
    }
}

// U diag(sigma) V^T of condition 10^2 ... 10^19: all singular values 1 but
// the last, 1/condition, or spread geometrically from 1 to 1/condition.
inline void prescribed(Random& r, std::vector<Case>& cases, int f, bool geometric) {
  for (int n : {4, 6, 8, 12, 16})
    for (int e : {2, 4, 6, 8, 10, 11, 12, 13, 14, 15, 16, 17, 19})
      for (int rep = 0; rep < 2; ++rep) {
        Case& c = addCase(cases, f, n);
        long double sigma[MAX_ORDER];
        for (int k = 0; k < n; ++k)
          sigma[k] = geometric ? std::pow(10.0L, -static_cast<long double>(e) * k / (n - 1))
                               : (k == n - 1 ? std::pow(10.0L, -static_cast<long double>(e)) : 1.0L);
        prescribedSingularValues(r, c, sigma);
      }
}
inline void oneSmallSingularValue(int f, std::vector<Case>& cases) {
  Random r{20261237};
  prescribed(r, cases, f, false);
}
inline void geometricSingularValues(int f, std::vector<Case>& cases) {
  Random r{20261238};
  prescribed(r, cases, f, true);
}

inline void hilbert(int f, std::vector<Case>& cases) {
  for (int n = 2; n <= 16; ++n) {
    Case& c = addCase(cases, f, n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) el(c, i, j) = 1.0 / (i + j - 1);
  }
}

inline void cauchy(int f, std::vector<Case>& cases) {
  Random r{20261239};
  for (int n = 3; n <= 16; ++n)
    for (int k = 0; k < 3; ++k) {
      Case& c = addCase(cases, f, n);
      double x[MAX_ORDER], y[MAX_ORDER];
      for (int i = 0; i < n; ++i) x[i] = decimal(r.integer(1, 999), -3), y[i] = decimal(r.integer(1, 999), -3);
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) el(c, i, j) = 1.0 / (x[i - 1] + y[j - 1]);
    }
}

// Nodes 1 + i x delta; the powers formed in double, as a user's program would.
inline void vandermonde(int f, std::vector<Case>& cases) {
  for (int n = 3; n <= 16; ++n)
    for (int e : {-1, -2, -3}) {
      Case& c = addCase(cases, f, n);
      for (int i = 1; i <= n; ++i) {
        const double x = 1.0 + decimal(i, e);
        double p = 1.0;
        for (int j = 1; j <= n; ++j, p *= x) el(c, i, j) = p;
      }
    }
}

// Kahan's matrices: s^(i-1) on the diagonal, -c s^(i-1) right of it, s^2 + c^2 = 1,
// as typed (upper triangular) and transposed (lower triangular).
inline void kahan(int f, std::vector<Case>& cases) {
  for (int n : {5, 10, 20, 30, 50, 99})
    for (double theta : {1.2, 1.4, 1.5})
      for (bool transposed : {false, true}) {
        Case& c = addCase(cases, f, n);
        const double s = std::sin(theta), cs = std::cos(theta);
        double power = 1.0;
        for (int i = 1; i <= n; ++i, power *= s)
          for (int j = i; j <= n; ++j) {
            const double x = i == j ? power : -cs * power;
            if (transposed)
              el(c, j, i) = x;
            else
              el(c, i, j) = x;
          }
      }
}

const Family FAMILIES[] = {
    {"random integers -99..99, N 5-99", Kind::WELL_POSED, randomIntegers},
    {"3-decimal values in (-1, 1), N 10-99", Kind::WELL_POSED, threeDecimals},
    {"row exchanges (zero or unit diagonal), N 5-50", Kind::WELL_POSED, rowExchanges},
    {"zero and tiny diagonals, N 4-20", Kind::WELL_POSED, tinyDiagonals},
    {"orthogonal, N 5-99", Kind::WELL_POSED, orthogonal},
    {"graded by powers of ten (1e-6 ... 1e6 on rows, columns or both), N 10-30", Kind::WELL_POSED, gradedTen},
    {"graded by powers of two (2^-20 ... 2^20), N 10-30", Kind::WELL_POSED, gradedTwo},
    {"well-conditioned scaled 1e-3 ... 1e-20, N 5-50", Kind::WELL_POSED, scaledSmall},
    {"exactly singular integers, rank N - 1, N 3-99", Kind::SINGULAR, rankOneShort},
    {"exactly singular integers, rank N - 2, N 4-99", Kind::SINGULAR, rankTwoShort},
    {"singular as typed: 3-decimal rows, one the sum of two, N 3-20", Kind::HARD, singularAsTyped},
    {"integer rank N - 1, one element changed by 1e-6 ... 1e-15, N 4-50", Kind::HARD, bumped},
    {"near-singular rows (1e-12, 1e-14), N 4-12", Kind::HARD, nearSingularRows},
    {"condition 1e2 ... 1e19, one small singular value, N 4-16", Kind::HARD, oneSmallSingularValue},
    {"condition 1e2 ... 1e19, geometric singular values, N 4-16", Kind::HARD, geometricSingularValues},
    {"Hilbert, N 2-16", Kind::HARD, hilbert},
    {"Cauchy 1/(x+y), 3-decimal nodes, N 3-16", Kind::HARD, cauchy},
    {"close-node Vandermonde (1 + i d, d = 0.1 ... 0.001), N 3-16", Kind::HARD, vandermonde},
    {"Kahan, as typed and transposed, N 5-99", Kind::HARD, kahan},
};

inline std::vector<Case> makeCases() {
  std::vector<Case> cases;
  int f = 0;
  for (const Family& family : FAMILIES) family.make(f++, cases);
  return cases;
}

}  // namespace accuracy
