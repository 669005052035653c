/* SPDX-License-Identifier: MIT */
/* Writes one seeded matrix as korap's keyboard input for the whole-run
 * comparison of the hardware and software extended builds: the order, the N x N
 * elements column by column with 17 significant digits, and an empty line for
 * the pause. Each kind of matrix leads the reduction down other roads:
 *   small    uniform in [-0.25, 0.25): small determinants, the 10000 N^4 branch
 *   large    uniform in [-s, s), s = 1, 10, ... 10^4 by order: large
 *            determinants, the squared branch, and for larger orders a
 *            tolerance beyond the doubles (overflow)
 *   integer  integers in [-3, 3] and some -0: exact cancellations, zero
 *            pivots, ties in the pivot search, negative zeros
 *   singular uniform in [-1, 1) with later columns copies or rounded sums of
 *            earlier ones: exact and inexact small pivots
 *   wide     mantissas times 10^-300 ... 10^300: subnormal and overflowing
 *            stores in the middle of a pass
 *   nearone  1 + k 2^-52 everywhere: a nearly singular matrix, unstable pivots
 * splitmix64 makes the file the same on every machine for the same seed.
 * Usage: soft_equivalence_input KIND N SEED > file */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint64_t state;

static uint64_t next(void) {
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

static double unit(void) { return (double)(next() >> 11) * 0x1p-53; } /* [0, 1) */
static int below(int n) { return (int)(next() % (uint64_t)n); }

static double element[99][99]; /* [column][row] */

int main(int argc, char **argv) {
  if (argc != 4) {
    fputs("usage: soft_equivalence_input KIND N SEED\n", stderr);
    return 2;
  }
  const char *kind = argv[1];
  int n = atoi(argv[2]);
  state = strtoull(argv[3], NULL, 10) * 1000003u + (uint64_t)n;
  if (n < 1 || n > 99) return 2;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      double v;
      if (strcmp(kind, "small") == 0) {
        v = (unit() - 0.5) * 0.5;
      } else if (strcmp(kind, "large") == 0) {
        v = (unit() - 0.5) * 2.0 * pow(10.0, n % 5);
      } else if (strcmp(kind, "integer") == 0) {
        v = below(20) == 0 ? -0.0 : below(7) - 3;
      } else if (strcmp(kind, "singular") == 0) {
        v = (unit() - 0.5) * 2.0;
      } else if (strcmp(kind, "wide") == 0) {
        v = (unit() - 0.5) * 2.0 * pow(10.0, below(601) - 300);
      } else if (strcmp(kind, "nearone") == 0) {
        v = 1.0 + (below(9) - 4) * 0x1p-52;
      } else {
        fprintf(stderr, "unknown kind %s\n", kind);
        return 2;
      }
      element[j][i] = v;
    }
    /* A later column that copies, or sums, earlier ones. */
    if (strcmp(kind, "singular") == 0 && j > 0 && below(3) == 0) {
      int a = below(j), b = below(j), copy = below(2);
      for (int i = 0; i < n; ++i) element[j][i] = copy ? element[a][i] : element[a][i] + element[b][i];
    }
  }
  printf("%d\n", n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) printf("%.17g\n", element[j][i]);
  printf("\n");
  return 0;
}
