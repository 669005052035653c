/* SPDX-License-Identifier: MIT */
/* Writes a seeded matrix as korap's keyboard input: the order on the first line,
 * then the N x N elements column by column, one per line, each with 17 significant
 * digits. The elements are uniform in [-0.25, 0.25), which keeps the determinant
 * of an order-99 matrix far below 1, so both passes run with the small tolerance
 * and make every elimination update. splitmix64 keeps the file the same on every
 * machine for the same seed. Usage: gen_input N SEED > file */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

static uint64_t state;

static uint64_t next(void) {
  uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fputs("usage: gen_input N SEED\n", stderr);
    return 2;
  }
  int n = atoi(argv[1]);
  state = strtoull(argv[2], NULL, 10);
  printf("%d\n", n);
  for (long k = 0; k < (long)n * n; ++k) {
    double u = (double)(next() >> 11) * 0x1p-53;  /* [0, 1) */
    printf("%.17g\n", (u - 0.5) * 0.5);
  }
  return 0;
}
