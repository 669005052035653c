// SPDX-License-Identifier: MIT
// The seeded families of the typed-accuracy benchmark, each matrix as the text
// a user would type for it, element by element: decimals of at most 17
// significant digits, fewer where the family is about decimals. The text is
// all there is: the exact determinant is taken from it, and the program reads
// it. Matrices the families share with accuracy_cases.h (built there as
// doubles) are typed here as the fewest digits that read back to those
// doubles: the decimals they were made from, where they were.
// Every family has its own seed, so adding one changes no other's matrices.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "accuracy_cases.h"

namespace typed {

using accuracy::Random;
using korap::MAX_ORDER;

// A matrix as typed, n x n, column by column as the program asks for it.
struct TypedCase {
  int family;
  int n;
  std::vector<std::string> cells;
};

inline std::string& cell(TypedCase& c, int i, int j) { return c.cells[(j - 1) * c.n + (i - 1)]; }

inline TypedCase& addCase(std::vector<TypedCase>& cases, int family, int n) {
  cases.push_back(TypedCase{family, n, std::vector<std::string>(static_cast<size_t>(n) * n, "0")});
  return cases.back();
}

// A decimal k x 10^e, k of at most 17 digits, and its text.
struct Decimal {
  long long k = 0;
  int e = 0;
};

// As a user would write it: "0.25", "-12.5", "300", "1.5E-120" (the point
// form down to five zeros after the point and for integers of up to 17
// digits, the exponent form beyond).
inline std::string text(Decimal d) {
  if (d.k == 0) return "0";
  std::string digits = std::to_string(d.k < 0 ? -d.k : d.k);
  std::string out = d.k < 0 ? "-" : "";
  const int length = static_cast<int>(digits.size());
  if (d.e >= 0 && d.e + length <= 17) return out.append(digits).append(static_cast<size_t>(d.e), '0');
  if (d.e < 0 && -d.e - length <= 5) {
    if (-d.e >= length) return out.append("0.").append(static_cast<size_t>(-d.e - length), '0').append(digits);
    const size_t point = static_cast<size_t>(length + d.e);
    return out.append(digits, 0, point).append(".").append(digits, point);
  }
  const int exponent = d.e + length - 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  out.append(digits, 0, 1);
  if (digits.size() > 1) out.append(".").append(digits, 1);
  return out.append("E").append(std::to_string(exponent));
}

// The fewest significant digits (at most 17) that read back to x, as k x
// 10^e: 0.1 for the double nearest 0.1, as a user copying a printed value
// would type it.
inline Decimal shortest(double x) {
  if (x == 0) return {};
  char out[48];
  for (int precision = 0;; ++precision) {  // "-d.ddde-xx" with precision digits after the point
    std::snprintf(out, sizeof out, "%.*e", precision, x);
    if (std::strtod(out, nullptr) == x || precision == 16) break;
  }
  long long k = 0;
  int places = 0;
  const char* p = out;
  const bool negative = *p == '-';
  if (negative) ++p;
  for (bool point = false; *p != 'e'; ++p)
    if (*p == '.') point = true;
    else k = k * 10 + (*p - '0'), places += point;
  int e = std::atoi(p + 1) - places;
  for (; k % 10 == 0; k /= 10) ++e;
  return {negative ? -k : k, e};
}

// r^k as a calculator shows it: exact while it has at most 17 digits, rounded
// to 17 (half up) beyond.
inline Decimal power(Decimal r, int k) {
  Decimal p{1, 0};
  for (int i = 0; i < k; ++i) {
    unsigned __int128 m = static_cast<unsigned __int128>(p.k) * static_cast<unsigned long long>(r.k);
    p.e += r.e;
    while (m >= 100000000000000000ull) m = (m + 5) / 10, ++p.e;  // beyond 17 digits?
    p.k = static_cast<long long>(m);
  }
  for (; p.k % 10 == 0; p.k /= 10) ++p.e;
  return p;
}

inline void put(TypedCase& c, int i, int j, Decimal d) { cell(c, i, j) = text(d); }

// A three-decimal value in (-1, 1), never 0.
inline Decimal threeDecimals(Random& r) {
  const int k = r.integer(1, 999);
  return {r.integer(0, 1) ? k : -k, -3};
}

// ---- the families' own matrices ----------------------------------------------------------------

// Companion matrices of x^n + c(n-1) x^(n-1) + ... + c(0), c(0) a tiny
// k x 10^-p, the others three-decimal values times up to 10: ones below the
// diagonal and the coefficients in the last column or in the first row.
// Determinant +-c(0).
inline void companion(int f, std::vector<TypedCase>& cases) {
  Random r{20270101};
  for (int n : {3, 4, 5, 8, 10, 20, 50})
    for (int p : {20, 40, 80, 150, 300})
      for (int rep = 0; rep < 2; ++rep) {
        TypedCase& c = addCase(cases, f, n);
        const bool firstRow = rep == 1;  // the other form: the coefficients in the first row
        for (int i = 2; i <= n; ++i) put(c, i, i - 1, {1, 0});
        for (int i = 1; i <= n; ++i) {
          Decimal d = i == 1 ? Decimal{r.integer(1, 9), -p} : Decimal{threeDecimals(r).k, -2};
          firstRow ? put(c, 1, n + 1 - i, {-d.k, d.e}) : put(c, i, n, {-d.k, d.e});
        }
      }
}

// Triangular matrices and Jordan blocks with diagonals up to 10^+-300: the
// block of 1e-100 (and 1e100) at order 3, upper and lower triangles of order 4
// with diagonals 10^U(-150, 150), diagonal matrices of order 15 with 10^U(-300,
// 300) (random exponents, or balanced so that the determinant is a double
// while the partial products are not), and diag(1e300, 1e300, 1e-300, 1e-300)
// in its orders.
inline void triangularScaled(int f, std::vector<TypedCase>& cases) {
  Random r{20270102};
  const struct {
    int n, e;
  } JORDAN[] = {{3, -100}, {3, 100}, {4, -75}, {6, -50}, {10, -30}, {3, -150}};
  for (const auto& j : JORDAN)
    for (bool lower : {false, true}) {
      TypedCase& c = addCase(cases, f, j.n);
      for (int i = 1; i <= j.n; ++i) put(c, i, i, {1, j.e});
      for (int i = 2; i <= j.n; ++i) lower ? put(c, i, i - 1, {1, 0}) : put(c, i - 1, i, {1, 0});
    }
  for (int rep = 0; rep < 40; ++rep) {
    TypedCase& c = addCase(cases, f, 4);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        const bool below = rep % 2 == 0 ? i > j : i < j;
        if (i == j) put(c, i, j, {r.integer(100, 999) * (r.integer(0, 1) ? 1 : -1), r.integer(-150, 150) - 2});
        else if (below) put(c, i, j, threeDecimals(r));
      }
  }
  for (int rep = 0; rep < 40; ++rep) {
    TypedCase& c = addCase(cases, f, 15);
    int e[15];
    for (int i = 0; i < 15; ++i) e[i] = r.integer(-300, 300);
    if (rep % 2 == 1) {  // balanced: 7 exponents, their negatives and a 0, shuffled
      for (int i = 0; i < 7; ++i) e[7 + i] = -e[i];
      e[14] = 0;
      for (int i = 14; i > 0; --i) std::swap(e[i], e[r.integer(0, i)]);
    }
    for (int i = 1; i <= 15; ++i) put(c, i, i, {r.integer(1000, 9999), e[i - 1] - 3});
  }
  const int ORDERS[][4] = {
      {300, 300, -300, -300}, {-300, -300, 300, 300}, {300, -300, 300, -300}, {300, -300, -300, 300}};
  for (const auto& order : ORDERS) {
    TypedCase& c = addCase(cases, f, 4);
    for (int i = 1; i <= 4; ++i) put(c, i, i, {1, order[i - 1]});
  }
}

// Orthogonal (even reps) and random three-decimal (odd) matrices with rows,
// columns or both scaled as typed: by 10^e with e up to +-40, +-80 or +-150, or
// by 2^e with e up to +-500 (typed as the digits of the scaled double). The
// exponents are graded along the index or drawn at random and centred, so that
// the determinant stays within the doubles.
inline void scaledLarge(int f, std::vector<TypedCase>& cases) {
  Random r{20270103};
  static thread_local long double q[MAX_ORDER][MAX_ORDER];
  for (int n : {5, 10, 20})
    for (int top : {40, 80, 150, 500})
      for (int k = 0; k < 6; ++k) {
        TypedCase& c = addCase(cases, f, n);
        const bool two = top == 500;
        const bool rows = k % 3 != 1, columns = k % 3 != 0, ordered = k % 2 == 0;
        const int limit = rows && columns ? top / 2 : top;  // an element's exponent stays within +-top
        int e[MAX_ORDER], g[MAX_ORDER];
        long se = 0, sg = 0;
        for (int i = 0; i < n; ++i) {
          const int along = -limit + (2 * limit * i) / (n - 1);
          e[i] = rows ? (ordered ? along : r.integer(-limit, limit)) : 0;
          g[i] = columns ? (ordered ? along : r.integer(-limit, limit)) : 0;
          se += e[i], sg += g[i];
        }
        for (int i = 0; i < n && !ordered; ++i) {  // drawn: centred, so that their sums are below n
          if (rows) e[i] -= static_cast<int>(se / n);
          if (columns) g[i] -= static_cast<int>(sg / n);
        }
        const bool orthogonal = (k / 3) % 2 == 0;
        if (orthogonal) accuracy::randomOrthogonal(r, n, q);
        for (int i = 1; i <= n; ++i)
          for (int j = 1; j <= n; ++j) {
            const int x = e[i - 1] + g[j - 1];
            if (orthogonal && !two) {
              Decimal d = shortest(static_cast<double>(q[i - 1][j - 1]));
              put(c, i, j, {d.k, d.e + x});
            } else if (orthogonal) {
              put(c, i, j, shortest(std::ldexp(static_cast<double>(q[i - 1][j - 1]), x)));
            } else {
              Decimal d = threeDecimals(r);
              put(c, i, j, two ? shortest(std::ldexp(d.k / 1000.0, x)) : Decimal{d.k, d.e + x});
            }
          }
      }
}

// Rows that are the sum, the difference or a decimal multiple of others,
// written in one or two decimals (0.1 0.2 0.3 / 0.4 0.5 0.6 / 0.5 0.7 0.9 the
// first): singular as typed, though not as read. Odd reps move one element of
// the dependent row by one unit of its last decimal, which makes them regular.
inline void typedSingular(int f, std::vector<TypedCase>& cases) {
  {
    const int ROWS[2][3][3] = {{{1, 2, 3}, {4, 5, 6}, {5, 7, 9}}, {{1, 2, 3}, {4, 5, 6}, {5, 7, 8}}};
    for (const auto& m : ROWS) {
      TypedCase& c = addCase(cases, f, 3);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) put(c, i, j, {m[i - 1][j - 1], -1});
    }
  }
  Random r{20270104};
  for (int n : {3, 4, 5, 8, 12, 20})
    for (int rep = 0; rep < 40; ++rep) {
      TypedCase& c = addCase(cases, f, n);
      const int places = 1 + rep % 4 / 2;  // one or two decimals
      const int top = places == 1 ? 99 : 999;
      std::vector<long long> v(static_cast<size_t>(n) * n);
      auto el = [&](int i, int j) -> long long& { return v[(i - 1) * n + (j - 1)]; };
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) el(i, j) = r.integer(-top, top);
      const int a = r.integer(1, n), b = a % n + 1, t = b % n + 1;
      const int how = rep / 2 % 4;  // the sum, the difference, 2 x, 0.5 x (the row doubled first)
      for (int j = 1; j <= n; ++j) {
        if (how == 3) el(a, j) *= 2;
        if (how == 0) el(t, j) = el(a, j) + el(b, j);
        else if (how == 1) el(t, j) = el(a, j) - el(b, j);
        else if (how == 2) el(t, j) = 2 * el(a, j);
        else el(t, j) = el(a, j) / 2;
      }
      if (rep % 2 == 1) el(t, r.integer(1, n)) += r.integer(0, 1) ? 1 : -1;
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) put(c, i, j, {el(i, j), -places});
    }
}

// Integer matrices -99..99 (-9..9 for odd reps) whose column t is the sum of two others.
inline void columnSum(int f, std::vector<TypedCase>& cases) {
  Random r{20270105};
  for (int n : {8, 10, 12, 16, 20, 30, 50, 99})
    for (int rep = 0; rep < (n <= 20 ? 40 : n < 99 ? 10 : 4); ++rep) {
      TypedCase& c = addCase(cases, f, n);
      const int top = rep % 2 == 0 ? 99 : 9;
      std::vector<int> v(static_cast<size_t>(n) * n);
      for (int& x : v) x = r.integer(-top, top);
      const int a = r.integer(0, n - 1), b = (a + 1 + r.integer(0, n - 2)) % n;
      int t = r.integer(0, n - 1);
      while (t == a || t == b) t = (t + 1) % n;
      for (int i = 0; i < n; ++i) v[t * n + i] = v[a * n + i] + v[b * n + i];
      for (int j = 1; j <= n; ++j)
        for (int i = 1; i <= n; ++i) put(c, i, j, {v[(j - 1) * n + (i - 1)], 0});
    }
}

// log10 |det| of a matrix of doubles by partial pivoting in long double: close
// enough to aim a determinant at a power of ten.
inline long double log10Determinant(int n, std::vector<long double> a) {
  long double sum = 0;
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(a[i * n + k]) > std::fabs(a[p * n + k])) p = i;
    for (int j = 0; j < n; ++j) std::swap(a[k * n + j], a[p * n + j]);
    sum += std::log10(std::fabs(a[k * n + k]));
    for (int i = k + 1; i < n; ++i) {
      const long double m = a[i * n + k] / a[k * n + k];
      for (int j = k; j < n; ++j) a[i * n + j] -= m * a[k * n + j];
    }
  }
  return sum;
}

// Determinants near 1e-307, 1e-308 and 1e+307, 1e+308: order 2 worked out by
// hand (2e-154 1e-154 / 1e-153 1e-153 has 1e-307), and diagonally dominant
// three-decimal matrices with their first row scaled as typed to aim at 10^T.
inline void extremeDeterminants(int f, std::vector<TypedCase>& cases) {
  const int HAND[][4][2] = {
      {{2, -154}, {1, -154}, {1, -153}, {1, -153}},  // 2e-307 - 1e-307
      {{2, 154}, {1, 154}, {1, 153}, {1, 153}},      // 2e307 - 1e307
      {{1, -307}, {0, 0}, {0, 0}, {1, 0}},           // 1e-307
      {{3, -154}, {7, -154}, {2, -154}, {5, -154}},  // 1.5e-307 - 1.4e-307
      {{13, 153}, {1, 154}, {1, 154}, {1, 154}},     // 1.3e308 - 1e308
      {{3, 154}, {2, 154}, {2, 154}, {15, 153}},     // 4.5e308 - 4e308: the products beyond the doubles
      {{17, 153}, {1, 0}, {-1, 154}, {1, 154}},      // 1.7e308 + 1e154
  };
  for (const auto& m : HAND) {  // rows (a b), (c d)
    TypedCase& c = addCase(cases, f, 2);
    put(c, 1, 1, {m[0][0], m[0][1]});
    put(c, 1, 2, {m[1][0], m[1][1]});
    put(c, 2, 1, {m[2][0], m[2][1]});
    put(c, 2, 2, {m[3][0], m[3][1]});
  }
  Random r{20270106};
  for (int n : {2, 3, 5, 10, 20})
    for (int target : {-308, -307, -306, 306, 307, 308})
      for (int rep = 0; rep < 3; ++rep) {
        TypedCase& c = addCase(cases, f, n);
        std::vector<long long> v(static_cast<size_t>(n) * n);
        std::vector<long double> a(v.size());
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            v[i * n + j] = (i == j ? 2000 : 0) + r.integer(-999, 999) / (i == j ? 1 : n);
            a[i * n + j] = v[i * n + j] / 1000.0L;
          }
        const long double l = log10Determinant(n, a);
        // |det| in (1.8 x 10^(T-1), 1.78 x 10^T]: never beyond the largest double
        const int shift = static_cast<int>(std::floor(target + 0.25L - l));
        for (int i = 1; i <= n; ++i)
          for (int j = 1; j <= n; ++j) put(c, i, j, {v[(i - 1) * n + (j - 1)], -3 + (i == 1 ? shift : 0)});
      }
}

// Toeplitz matrices with decaying diagonals: r^|i - j| (r = 0.5, 0.9, 0.1,
// 0.01), a^k below and b^k above (0.5 and 0.3, 0.25 and 0.7), and random
// three-digit values times 10^-k or 10^-3k on the k-th diagonals; a power
// typed to 17 digits where it has more.
inline void toeplitz(int f, std::vector<TypedCase>& cases) {
  Random r{20270107};
  for (int n : {8, 16, 32, 64, 99})
    for (int kind = 0; kind < 8; ++kind) {
      TypedCase& c = addCase(cases, f, n);
      const Decimal RATIOS[] = {{5, -1}, {9, -1}, {1, -1}, {1, -2}};
      std::vector<Decimal> t(static_cast<size_t>(2 * n - 1));  // t[n - 1 + (i - j)]
      for (int k = 0; k < n; ++k) {
        if (kind < 4) {
          t[n - 1 + k] = t[n - 1 - k] = power(RATIOS[kind], k);
        } else if (kind < 6) {
          t[n - 1 + k] = power(kind == 4 ? Decimal{5, -1} : Decimal{25, -2}, k);
          t[n - 1 - k] = power(kind == 4 ? Decimal{3, -1} : Decimal{7, -1}, k);
        } else {
          t[n - 1 + k] = {r.integer(100, 999) * (r.integer(0, 1) ? 1 : -1), -2 - k * (kind == 6 ? 1 : 3)};
          t[n - 1 - k] = {r.integer(100, 999) * (r.integer(0, 1) ? 1 : -1), -2 - k * (kind == 6 ? 1 : 3)};
        }
      }
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) put(c, i, j, t[n - 1 + (i - j)]);
    }
}

// ---- the families of accuracy_cases.h, typed ----------------------------------------------------

inline void fromDoubles(int f, int family, std::vector<TypedCase>& cases) {
  std::vector<accuracy::Case> doubles;
  accuracy::FAMILIES[family].make(family, doubles);
  for (const accuracy::Case& d : doubles) {
    TypedCase& c = addCase(cases, f, d.n);
    for (int j = 1; j <= d.n; ++j)
      for (int i = 1; i <= d.n; ++i) put(c, i, j, shortest(accuracy::el(d, i, j)));
  }
}

struct Family {
  const char* name;
  void (*make)(int family, std::vector<TypedCase>& cases);
  int doubles;  // the family of accuracy_cases.h it types, or -1
};

const Family OWN[] = {
    {"companion, constant term 1e-20 ... 1e-300, N 3-50", companion, -1},
    {"triangular and Jordan, diagonals up to 10^+-300, N 3-15", triangularScaled, -1},
    {"orthogonal and random, rows/columns scaled by 10^+-40 ... 10^+-150 and 2^+-500, N 5-20", scaledLarge, -1},
    {"typed-decimal rows, singular as typed and a unit of the last decimal away, N 3-20", typedSingular, -1},
    {"integers, a column the sum of two others, N 8-99", columnSum, -1},
    {"determinants near 1e+-307 and 1e+-308, N 2-20", extremeDeterminants, -1},
    {"Toeplitz with decaying diagonals, N 8-99", toeplitz, -1},
};

inline std::vector<Family> families() {
  std::vector<Family> all(std::begin(OWN), std::end(OWN));
  int k = 0;
  for (const accuracy::Family& d : accuracy::FAMILIES) all.push_back(Family{d.name, nullptr, k++});
  return all;
}

inline std::vector<TypedCase> makeCases(const std::vector<Family>& all) {
  std::vector<TypedCase> cases;
  for (size_t f = 0; f < all.size(); ++f) {
    if (all[f].make) all[f].make(static_cast<int>(f), cases);
    else fromDoubles(static_cast<int>(f), all[f].doubles, cases);
  }
  return cases;
}

}  // namespace typed
