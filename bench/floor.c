/* SPDX-License-Identifier: MIT */
/* The timing floor: the work of one whole korap run written as a plain C program,
 * the way anyone would write it without care for speed or for the program's own
 * channels. It reads the order and the elements with fgets and strtod, makes the
 * same two long-double elimination passes with the tolerance rule between them,
 * writes the same screen records to stdout and the same two reports through stdio
 * with snprintf fields, and ends. It is a yardstick for bench/compare.sh, not a
 * second implementation: it checks no input and handles no failure, and it is
 * built with no floating-point traps. Built with -DFLOOR_COUNT it also reports
 * on stderr how many element updates each pass made, so the comparison can show
 * that both passes did the full work. Built with -DFLOOR_CHARCONV and linked
 * with bench/floor_charconv.cpp it converts numbers with std::from_chars and
 * std::to_chars in place of strtod and the "%.15e" of snprintf, and is
 * otherwise the same program, with the same screens and reports. Built with
 * -DFLOOR_DURABLE (with either conversion) it puts its reports on the disk the
 * way a careful C program would, and as korap does: each report is written
 * through stdio into a new file of its own in the same directory, synced,
 * renamed over the report's name, and then the directory is synced; the bytes
 * are the same. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef FLOOR_DURABLE
#include <fcntl.h>
#include <unistd.h>
#endif

#define MAX_ORDER 99
#define AT(M, i, j) ((M)[((j) - 1) * MAX_ORDER + ((i) - 1)])

static double A[MAX_ORDER * MAX_ORDER], B[MAX_ORDER * MAX_ORDER];
#ifdef FLOOR_COUNT
static long updates;
#endif

/* ---- decimal fields ------------------------------------------------------- */

#define FIELD 64  /* room for any field text; the fields themselves are 24 and 26 wide */

#ifdef FLOOR_CHARCONV
/* bench/floor_charconv.cpp: "d.ddddddddddddddde+XX" of v into text (at least 32
 * bytes, NUL-terminated), and the double at the start of text (0 when none). */
void floorScientific15(double v, char *text);
double floorParse(const char *text);
#endif

/* The 16 significant digits of |v| as d1..d16 and the exponent x of 0.d1d2... x 10^x;
 * zero gives sixteen zeros and x = 0. */
static void digits16(double v, char digits[17], int *x) {
  char text[32];
  if (v == 0.0) {
    memset(digits, '0', 16);
    digits[16] = 0;
    *x = 0;
    return;
  }
#ifdef FLOOR_CHARCONV
  floorScientific15(fabs(v), text);
#else
  snprintf(text, sizeof text, "%.15e", fabs(v));
#endif
  digits[0] = text[0];
  memcpy(digits + 1, text + 2, 15);
  digits[16] = 0;
  *x = atoi(text + 18) + 1;
}

/* D26.18: sign, point, 18 digits, exponent; right-aligned in 26 columns. */
static int fieldD26(char out[FIELD], double v) {
  char digits[17], text[FIELD];
  int x;
  digits16(v, digits, &x);
  if (x >= -99 && x <= 99)
    snprintf(text, sizeof text, "%s.%s00D%c%02d", v < 0 ? "-" : "", digits, x < 0 ? '-' : '+', abs(x));
  else
    snprintf(text, sizeof text, "%s.%s00%c%03d", v < 0 ? "-" : "", digits, x < 0 ? '-' : '+', abs(x));
  return snprintf(out, FIELD, "%26s", text);
}

/* The list-directed form of a real: fixed for 1 <= x <= 7, else scientific; 24 columns. */
static int fieldList(char out[FIELD], double v) {
  char digits[17], text[FIELD];
  int x;
  digits16(v, digits, &x);
  if (v != 0.0 && x >= 1 && x <= 7)
    snprintf(text, sizeof text, "%s%.*s.%s%.*s", v < 0 ? "-" : "", x, digits, digits + x, x - 1,
             "000000");
  else
    snprintf(text, sizeof text, "%s%c.%sE%c%03d", v < 0 ? "-" : "", digits[0], digits + 1,
             v != 0.0 && x - 1 < 0 ? '-' : '+', v != 0.0 ? abs(x - 1) : 0);
  return snprintf(out, FIELD, "%24s", text);
}

/* ---- the screen ----------------------------------------------------------- */

/* A record: its first character is the carriage control (always a blank here), and
 * its line end is owed until the next record or the end. With input from a file
 * the reads never end a line. */
static int lineOpen;

static void show(const char *record) {
  if (lineOpen) fputs("\r\n", stdout);
  fputs(record + 1, stdout);
  lineOpen = 1;
}

static void showInteger(const char *before, int n, const char *after) {
  char record[160];
  snprintf(record, sizeof record, " %s%11d%s", before, n, after);
  show(record);
}

static void showReal(const char *before, double v, const char *after) {
  char record[160], field[FIELD];
  fieldList(field, v);
  snprintf(record, sizeof record, " %s%s%s", before, field, after);
  show(record);
}

/* The title screen as the program shows it, record by record. */
static const char *const TITLE[] = {
    "               ",
    "               ",
    "               ",
    "                 KK     KK    OO O OO    RR R RR       AA A AA    PP P PP",
    "                KK   KK      OO   OO    RR    RR      AA   AA    PP   PP",
    "               KK KK        OO   OO    RR  RR        AA A AA    PP P PP",
    "              KK   KK      OO   OO    RR    RR      AA   AA    PP",
    "             KK     KK    OO O OO    RR      RR    AA   AA    PP",
    "               ",
    "               ",
    "               ",
    "                     \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
    "                     \xB3                                   \xB3",
    "                     \xB3             K O R A P             \xB3",
    "                     \xB3                                   \xB3",
    "                     \xB3    Determinante di una matrice    \xB3",
    "                     \xB3                                   \xB3",
    "                     \xB3    quadrata fino all'ordine 99    \xB3",
    "                     \xB3                                   \xB3",
    "                     \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
    "               ",
    "               ",
    "               ",
};

/* ---- keyboard ------------------------------------------------------------- */

static double readValue(void) {
  char line[256];
  for (;;) {
    char *end;
    if (!fgets(line, sizeof line, stdin)) {
      fputs("floor: end of input\n", stderr);
      exit(1);
    }
#ifdef FLOOR_CHARCONV
    (void)end;
    for (char *p = line; *p != '\n' && *p != 0; ++p)
      if (*p != ' ' && *p != '\t') return floorParse(p);
#else
    double v = strtod(line, &end);
    if (end != line) return v;
#endif
  }
}

/* ---- the numerical work --------------------------------------------------- */

static void triangularize(double *M, int n, double tol, double *det, int *flag) {
  int last = n == 1 ? 1 : 2;  /* column 1 is a pivot column only when it is the only one */
  for (int p = n; p >= last; --p) {
    int r = p;
    double best = AT(M, p, p);
    for (int i = 1; i <= p - 1; ++i)
      if (fabs(AT(M, i, p)) > fabs(best)) best = AT(M, i, p), r = i;
    if (r != p)
      for (int L = 1; L <= p; ++L) {
        double t = AT(M, r, L);
        AT(M, r, L) = -AT(M, p, L);
        AT(M, p, L) = t;
      }
    if (fabs(AT(M, p, p)) > tol) {
      for (int i = 1; i <= p - 1; ++i) {
        if (fabs(AT(M, i, p)) > tol)
          for (int L = 1; L <= p - 1; ++L) {
            long double q = (long double)AT(M, p, L) * AT(M, i, p);
            q = q / AT(M, p, p);
            AT(M, i, L) = (double)(AT(M, i, L) - q);
#ifdef FLOOR_COUNT
            ++updates;
#endif
          }
        AT(M, i, p) = 0.0;
      }
    } else {
      int zero = AT(M, p, p) == 0.0;
      for (int i = 1; i <= p; ++i) AT(M, i, p) = 0.0;
      if (!zero) *flag = 1;
    }
  }
  *det = 1.0;
  for (int j = 1; j <= n; ++j) {
    if (!(fabs(AT(M, j, j)) > tol)) {
      *det = 0.0;
      break;
    }
    *det = (double)((long double)AT(M, j, j) * *det);
  }
}

static double machineEpsilon(void) {
  volatile double eps = 1.0;
  long double y;
  do {
    eps = eps / 2.0;
    y = 1.0L + eps;
  } while (y > 1.0L);
  return eps;
}

/* ---- the reports ---------------------------------------------------------- */

#ifdef FLOOR_DURABLE
/* The new version of a report is "name.new" until it is whole and on the disk;
 * only then does it take the name, so a crash leaves the old report or the new
 * one, and the directory's sync makes the rename itself last. */
static char newName[64];

static FILE *openReport(const char *name) {
  snprintf(newName, sizeof newName, "%s.new", name);
  return fopen(newName, "wb");
}

static void closeReport(FILE *f, const char *name) {
  fflush(f);
  fsync(fileno(f));
  fclose(f);
  rename(newName, name);
  int dir = open(".", O_RDONLY | O_DIRECTORY);
  fsync(dir);
  close(dir);
}
#else
static FILE *openReport(const char *name) { return fopen(name, "wb"); }

static void closeReport(FILE *f, const char *name) {
  (void)name;
  fclose(f);
}
#endif

static char separator[MAX_ORDER * 29];  /* cells of 28 x 0xC4 and one 0xC5 */
static char record[MAX_ORDER * 29 + 3];

static void heading(FILE *f, const char *title, int n) {
  fputs(" vux\r\n\r\n\r\n FILE PRODOTTO DAL PROGRAMMA KORAP\r\n\r\n\r\n\r\n\r\n\r\n", f);
  fprintf(f, " %s  %9d       X%9d\r\n\r\n\r\n\r\n\r\n", title, n, n);
  fwrite(separator, 1, 29 * (size_t)n, f);
  fputs("\r\n", f);
}

static void rows(FILE *f, const double *M, int n, int triangle) {
  for (int i = 1; i <= n; ++i) {
    int len = 0, last = triangle ? i : n;
    for (int j = 1; j <= last; ++j) {
      char field[FIELD];
      record[len++] = ' ';
      memcpy(record + len, field, (size_t)fieldD26(field, AT(M, i, j)));
      len += 26;
      record[len++] = ' ';
      record[len++] = '\xB3';
    }
    record[len++] = '\r';
    record[len++] = '\n';
    fwrite(record, 1, (size_t)len, f);
    fwrite(separator, 1, 29 * (size_t)n, f);
    fputs("\r\n", f);
  }
}

int main(void) {
  int n = 0, flag = 0;
  double eps, tol, det;
  char field[FIELD];

  for (int c = 0; c < MAX_ORDER; ++c) {
    memset(separator + 29 * c, '\xC4', 28);
    separator[29 * c + 28] = '\xC5';
  }
  for (size_t k = 0; k < sizeof TITLE / sizeof TITLE[0]; ++k) show(TITLE[k]);
  show(" Digitare il numero di colonne (e/o righe) della matrice");
  show(" seguita da 'invio'");
  showInteger("(numero colonne e righe minore di", MAX_ORDER, ")");
  show(" ----->");
  n = (int)readValue();
  if (n < 1 || n > MAX_ORDER) return 0;

  for (int j = 1; j <= n; ++j) {
    show("      ");
    showInteger("Digitare gli elementi della", j, "\xA6  colonna");
    show(" a11,a21,......");
    show(" premere 'invio' dopo ogni valore");
    for (int i = 1; i <= n; ++i) {
      show(" ---->");
      AT(A, i, j) = readValue();
    }
  }

  FILE *f = openReport("matrice.dae");
  heading(f, "MATRICE DA ELABORARE", n);
  rows(f, A, n, 0);
  closeReport(f, "matrice.dae");

  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) AT(B, i, j) = AT(A, i, j);
  eps = machineEpsilon();
  tol = eps;
  triangularize(A, n, tol, &det, &flag);
#ifdef FLOOR_COUNT
  fprintf(stderr, "first pass: %ld updates\n", updates);
  updates = 0;
#endif
  if (fabs(det) > 1.0)
    tol = (double)((((long double)n * eps) * fabs(det)) * fabs(det));
  else
    tol = (double)(((long double)(n * n * n * n) * eps) * 10000.0L);
  flag = 0;
  triangularize(B, n, tol, &det, &flag);
#ifdef FLOOR_COUNT
  fprintf(stderr, "second pass: %ld updates\n", updates);
#endif

  f = openReport("matrice.tri");
  heading(f, "MATRICE TRIANGOLARIZZATA", n);
  rows(f, A, n, 1);
  fputs("\r\n\r\n\r\n\r\n    \xDA", f);
  for (int k = 0; k < 41; ++k) fputc('\xC4', f);
  fieldD26(field, det);
  fprintf(f, "\xBF\r\n    \xB3 DETERMINANTE=%s \xB3\r\n    \xC0", field);
  for (int k = 0; k < 41; ++k) fputc('\xC4', f);
  fieldD26(field, tol);
  fprintf(f, "\xD9\r\n Tolleranza di calcolo  =%s\r\n", field);
  if (flag) fputs("\r\n\r\n              VALORE NON STABILE !\r\n", f);
  closeReport(f, "matrice.tri");

  show("                 \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
       "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
  showReal("                \xB3 DETERMINANTE=", det, " \xB3");
  show("                 \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
       "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  showReal("             Tolleranza di calcolo  =", tol, "");
  if (flag) {
    show("   ");
    show("                         VALORE NON STABILE !");
  }
  if (lineOpen) fputs("\r\n", stdout);
  return 0;
}
