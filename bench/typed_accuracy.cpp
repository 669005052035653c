// SPDX-License-Identifier: MIT
// What users see, against the exact determinant of what they typed: every
// matrix of typed_cases.h is typed, as text on standard input, into a built
// korap run as a child process of its own, and its result box and exit status
// are read back. The exact determinant is that of the typed decimals (each
// column scaled to integers by a power of ten, then fraction-free elimination
// in GMP's integers), never that of the doubles. A result is right when the
// value shown is within 1e-3 of it relative (0 exactly when it is 0). Per
// family it prints right and wrong against warned and unwarned, and the runs
// that ended in a failure; given a second program (an earlier build), the same
// for it, which warnings disappear and appear from one to the other, and how
// many values shown differ. A measurement, never a test: it fails only when it
// cannot run.
//
// Usage: [FAMILY=F] typed_accuracy THREADS KORAP [EARLIER_KORAP [cases]]
//   FAMILY: that family alone, numbered from 1 in the order printed;
//   CASE=k (with the same FAMILY): prints what is typed for case k, and on standard
//   error its exact determinant as digits x 10^exponent; nothing is run;
//   with "cases", one line per matrix short of the goal (a crash, a wrong result
//   unwarned, a right one warned) or whose warning or crash differs between the two.
#include <fcntl.h>
#include <gmpxx.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bareiss.h"
#include "typed_cases.h"

namespace {

using namespace typed;
using accuracy::bareissDeterminant;

// ---- exact values ----------------------------------------------------------------------------

// A typed decimal as value x 10^exponent, value an integer: "-1.25E3" -> -125, 1.
// False for a text that is no decimal ("Infinity", a field of stars).
bool parseDecimal(const std::string& t, mpz_class& value, long& exponent) {
  size_t k = 0;
  const bool negative = k < t.size() && t[k] == '-';
  if (k < t.size() && (t[k] == '-' || t[k] == '+')) ++k;
  std::string digits;
  exponent = 0;
  bool point = false;
  for (; k < t.size() && ((t[k] >= '0' && t[k] <= '9') || t[k] == '.'); ++k) {
    if (t[k] == '.') point = true;
    else digits += t[k], exponent -= point;
  }
  if (k < t.size() && (t[k] == 'E' || t[k] == 'e' || t[k] == 'D' || t[k] == 'd')) {
    char* end = nullptr;
    exponent += std::strtol(t.c_str() + k + 1, &end, 10);
    k = static_cast<size_t>(end - t.c_str());
  }
  if (digits.empty() || k != t.size()) return false;
  value = mpz_class(digits, 10);  // base 10: leading zeros are no octal prefix
  if (negative) value = -value;
  if (value == 0) exponent = 0;
  return true;
}

mpz_class powerOfTen(long e) {
  mpz_class p;
  mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(e));
  return p;
}

// det = value x 10^exponent, exactly, from the typed texts.
void exactDeterminant(const TypedCase& c, mpz_class& value, long& exponent) {
  const int n = c.n;
  std::vector<mpz_class> a(static_cast<size_t>(n) * n);
  exponent = 0;
  for (int j = 0; j < n; ++j) {
    std::vector<long> e(n);
    long lowest = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
      if (!parseDecimal(c.cells[j * n + i], a[i * n + j], e[i])) {
        std::fprintf(stderr, "typed_accuracy: a case typed as %s\n", c.cells[j * n + i].c_str());
        std::exit(1);
      }
      if (a[i * n + j] != 0) lowest = any ? std::min(lowest, e[i]) : e[i], any = true;
    }
    for (int i = 0; i < n; ++i)
      if (a[i * n + j] != 0) a[i * n + j] *= powerOfTen(e[i] - lowest);
    exponent += lowest;
  }
  bareissDeterminant(a, n, value);
  if (value == 0) exponent = 0;
}

// |shown - exact| / |exact|, capped at 1e300; infinite when exact is 0 and
// shown is not. wrong: off by more than 1e-3 relative, or 0 for a regular
// matrix, or not 0 for a singular one, decided exactly.
void compare(const mpz_class& s, long se, const mpz_class& z, long ze, double& error, bool& wrong) {
  if (z == 0) {
    error = s == 0 ? 0.0 : INFINITY;
    wrong = s != 0;
    return;
  }
  const long common = std::min(se, ze);
  const mpz_class shown = s * powerOfTen(se - common), exact = z * powerOfTen(ze - common);
  const mpz_class difference = abs(shown - exact);
  wrong = 1000 * difference > abs(exact);
  const mpf_class q = mpf_class(difference, 128) / mpf_class(abs(exact), 128);
  error = q > 1e300 ? 1e300 : q.get_d();
}

// Where |value x 10^exponent| stands against the doubles: +1 beyond the
// largest, -1 below half the smallest subnormal (it would round to 0), else 0.
int outsideDoubles(const mpz_class& value, long exponent) {
  if (value == 0) return 0;
  const long digits = static_cast<long>(mpz_sizeinbase(value.get_mpz_t(), 10));
  if (digits + exponent >= 307 && digits + exponent <= 311) {
    mpf_class v(value, 2048);
    v *= mpf_class(powerOfTen(exponent < 0 ? 0 : exponent), 2048);
    if (exponent < 0) v /= mpf_class(powerOfTen(-exponent), 2048);
    return abs(v) > DBL_MAX ? 1 : 0;
  }
  if (digits + exponent > 311) return 1;
  if (digits + exponent >= -320) return 0;
  if (digits + exponent < -326) return -1;
  mpf_class v(value, 2048);
  v /= mpf_class(powerOfTen(-exponent), 2048);
  mpf_class half(1, 2048);  // half the smallest subnormal, 2^-1075
  mpf_div_2exp(half.get_mpf_t(), half.get_mpf_t(), 1075);
  return abs(v) < half ? -1 : 0;
}

// ---- one run of the program ------------------------------------------------------------------------

struct Run {
  bool box = false;     // the result box was shown
  bool warned = false;  // with "VALORE NON STABILE !"
  int status = 0;       // the exit status, 128 + n for a signal n
  std::string shown;    // the determinant's text in the box
  std::string failure;  // the first line on standard error
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What the user types for c: the order, the elements column by column, and
// the empty line that ends the pause after a matrix shown on screen.
void type(std::ostream& out, const TypedCase& c) {
  out << c.n << '\n';
  for (const std::string& t : c.cells) out << t << '\n';
  if (c.n <= korap::ECHO_LIMIT) out << '\n';
}

// Types c into korap, run in folder (where its reports go), and reads the outcome.
Run runProgram(const std::string& korap, const std::string& folder, const TypedCase& c) {
  const std::string input = folder + "/input", output = folder + "/output", errors = folder + "/errors";
  {
    std::ofstream in(input, std::ios::binary);
    type(in, c);
  }
  const pid_t child = fork();
  if (child == 0) {
    const int i = open(input.c_str(), O_RDONLY), o = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
              e = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (i < 0 || o < 0 || e < 0 || chdir(folder.c_str()) != 0) _exit(125);
    dup2(i, 0), dup2(o, 1), dup2(e, 2);
    alarm(60);  // a run that hangs ends as a failure of its own
    execl(korap.c_str(), korap.c_str(), static_cast<char*>(nullptr));
    _exit(126);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) {
    std::perror("typed_accuracy: run");
    std::exit(1);
  }
  Run run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (run.status == 125 || run.status == 126) {
    std::fprintf(stderr, "typed_accuracy: cannot run %s\n", korap.c_str());
    std::exit(1);
  }
  const std::string out = slurp(output), err = slurp(errors);
  const size_t first = err.find_first_not_of("\r\n");  // the report's first line of text
  if (first != std::string::npos) run.failure = err.substr(first, err.find_first_of("\r\n", first) - first);
  const size_t at = out.rfind("DETERMINANTE=");
  if (at != std::string::npos) {
    run.box = true;
    std::istringstream value(out.substr(at + 13, 40));
    value >> run.shown;
    run.warned = out.find("VALORE NON STABILE !", at) != std::string::npos;
  }
  return run;
}

// ---- one matrix -------------------------------------------------------------------------------

struct Verdict {
  bool crashed = false;  // no result box, or a status other than 0
  bool wrong = false, warned = false;
  double error = 0;
  std::string shown, failure;
};

Verdict judge(const Run& run, const mpz_class& value, long exponent) {
  Verdict v;
  v.crashed = !run.box || run.status != 0;
  v.failure = run.status != 0 ? run.failure : "";
  v.warned = run.warned;
  v.shown = run.shown;
  if (v.crashed) return v;
  mpz_class s;
  long se;
  if (parseDecimal(run.shown, s, se)) {
    compare(s, se, value, exponent, v.error, v.wrong);
  } else {  // shown, but as no number
    v.error = INFINITY;
    v.wrong = true;
  }
  return v;
}

struct Result {
  bool singular = false, beyond = false, beneath = false;
  Verdict now, earlier;
};

// ---- the tables ------------------------------------------------------------------------------

struct Tally {
  int count = 0, singular = 0, beyond = 0, beneath = 0;
  int rightUnwarned = 0, rightWarned = 0, wrongUnwarned = 0, wrongWarned = 0, crashes = 0;
};

void count(Tally& t, const Result& r, const Verdict& v) {
  ++t.count;
  t.singular += r.singular;
  t.beyond += r.beyond;
  t.beneath += r.beneath;
  if (v.crashed) ++t.crashes;
  else if (v.wrong) ++(v.warned ? t.wrongWarned : t.wrongUnwarned);
  else ++(v.warned ? t.rightWarned : t.rightUnwarned);
}

void printTally(const char* program, const Tally& t) {
  std::printf("  %-8s right: unwarned %5d warned %5d   wrong: unwarned %5d warned %5d   crashes %d\n", program,
              t.rightUnwarned, t.rightWarned, t.wrongUnwarned, t.wrongWarned, t.crashes);
}

// Warnings of the earlier program that disappear and appear, and whether the
// new program is right where they do.
struct Change {
  int gone = 0, goneRight = 0, came = 0, cameWrong = 0, crashesGone = 0, crashesCame = 0;
  int shownOtherwise = 0;  // both ran to the end, with different values shown
};

void change(Change& c, const Result& r) {
  const Verdict &a = r.earlier, &b = r.now;
  if (a.crashed != b.crashed) ++(a.crashed ? c.crashesGone : c.crashesCame);
  if (a.crashed || b.crashed) return;
  c.shownOtherwise += a.shown != b.shown;
  if (a.warned && !b.warned) ++c.gone, c.goneRight += !b.wrong;
  if (!a.warned && b.warned) ++c.came, c.cameWrong += b.wrong;
}

// Every case through the program(s), THREADS at a time, each worker in a
// folder of its own.
std::vector<Result> measureAll(const std::vector<TypedCase>& cases, const std::string& korap,
                               const std::string& earlier, unsigned threads) {
  std::vector<Result> results(cases.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned w = 0; w < threads; ++w)
    workers.emplace_back([&] {
      const char* tmp = std::getenv("TMPDIR");
      std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/typed-accuracy-XXXXXX";
      if (!mkdtemp(folder.data())) {
        std::perror("typed_accuracy: mkdtemp");
        std::exit(1);
      }
      for (size_t k; (k = next++) < cases.size();) {
        mpz_class value;
        long exponent;
        exactDeterminant(cases[k], value, exponent);
        Result& r = results[k];
        r.singular = value == 0;
        r.beyond = outsideDoubles(value, exponent) > 0;
        r.beneath = outsideDoubles(value, exponent) < 0;
        r.now = judge(runProgram(korap, folder, cases[k]), value, exponent);
        if (!earlier.empty()) r.earlier = judge(runProgram(earlier, folder, cases[k]), value, exponent);
      }
      for (const char* name : {"input", "output", "errors", "matrice.dae", "matrice.tri"})
        std::remove((folder + "/" + name).c_str());
      rmdir(folder.c_str());
    });
  for (auto& w : workers) w.join();
  return results;
}

// One line per case short of the goal now, or whose warning or crash moved.
void listCases(const std::vector<TypedCase>& cases, const std::vector<Result>& results, bool twoPrograms) {
  for (size_t k = 0; k < cases.size(); ++k) {
    const Result& r = results[k];
    const Verdict &a = r.earlier, &b = r.now;
    const bool off = b.crashed || b.wrong != b.warned;  // short of the goal now?
    const bool moved = twoPrograms && (a.crashed != b.crashed || a.warned != b.warned);
    if (!off && !moved) continue;
    std::printf("case %zu family %d N %d singular %d outside %d shown %s error %.2e wrong %d warned %d crashed %d %s | "
                "earlier shown %s wrong %d warned %d crashed %d %s\n",
                k, cases[k].family + 1, cases[k].n, r.singular, r.beyond - r.beneath, b.shown.c_str(), b.error,
                b.wrong, b.warned, b.crashed, b.failure.c_str(), a.shown.c_str(), a.wrong, a.warned, a.crashed,
                a.failure.c_str());
  }
}

void add(Tally& t, const Tally& x) {
  t.count += x.count, t.singular += x.singular, t.beyond += x.beyond, t.beneath += x.beneath;
  t.rightUnwarned += x.rightUnwarned, t.rightWarned += x.rightWarned;
  t.wrongUnwarned += x.wrongUnwarned, t.wrongWarned += x.wrongWarned, t.crashes += x.crashes;
}

void add(Change& t, const Change& c) {
  t.gone += c.gone, t.goneRight += c.goneRight, t.came += c.came, t.cameWrong += c.cameWrong;
  t.crashesGone += c.crashesGone, t.crashesCame += c.crashesCame, t.shownOtherwise += c.shownOtherwise;
}

// The per-family tallies and the totals; the changes by family where two programs ran.
void printFamilies(const std::vector<Family>& all, const std::vector<TypedCase>& cases,
                   const std::vector<Result>& results, bool twoPrograms, std::vector<Change>& changes) {
  Tally totalNow, totalEarlier;
  changes.assign(all.size(), Change{});
  for (size_t f = 0; f < all.size(); ++f) {
    Tally now, before;
    std::vector<double> errors;
    for (size_t k = 0; k < cases.size(); ++k) {
      if (cases[k].family != static_cast<int>(f)) continue;
      count(now, results[k], results[k].now);
      if (twoPrograms) count(before, results[k], results[k].earlier), change(changes[f], results[k]);
      if (!results[k].now.crashed && !results[k].singular) errors.push_back(results[k].now.error);
    }
    if (now.count == 0) continue;
    std::sort(errors.begin(), errors.end());
    std::printf("%zu. %s\n  matrices %d, singular as typed %d, determinant beyond the doubles %d, below them %d", f + 1,
                all[f].name, now.count, now.singular, now.beyond, now.beneath);
    if (!errors.empty()) std::printf(", shown: median error %.1e worst %.1e", errors[errors.size() / 2], errors.back());
    std::printf("\n");
    printTally("now", now);
    if (twoPrograms) printTally("earlier", before);
    add(totalNow, now);
    add(totalEarlier, before);
  }
  std::printf("all %d matrices\n", totalNow.count);
  printTally("now", totalNow);
  if (twoPrograms) printTally("earlier", totalEarlier);
}

void printChanges(const std::vector<Family>& all, const std::vector<Change>& changes) {
  std::printf("\nwarnings from the earlier program to this one, by family:\n");
  std::printf("  %-4s %18s %18s %16s %8s\n", "", "disappear (right)", "appear (wrong)", "crashes -/+", "values");
  Change total;
  for (size_t f = 0; f < all.size(); ++f) {
    const Change& c = changes[f];
    std::printf("  %-4zu %11d (%4d) %11d (%4d) %9d / %-4d %6d   %s\n", f + 1, c.gone, c.goneRight, c.came,
                c.cameWrong, c.crashesGone, c.crashesCame, c.shownOtherwise, all[f].name);
    add(total, c);
  }
  std::printf("  %-4s %11d (%4d) %11d (%4d) %9d / %-4d %6d\n", "all", total.gone, total.goneRight, total.came,
              total.cameWrong, total.crashesGone, total.crashesCame, total.shownOtherwise);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: typed_accuracy THREADS KORAP [EARLIER_KORAP [cases]]\n", stderr);
    return 2;
  }
  const unsigned threads = std::max(1, std::atoi(argv[1]));
  // The children run in folders of their own: the programs by their full names.
  auto fullName = [](const char* path) {
    char* full = realpath(path, nullptr);
    if (!full) {
      std::fprintf(stderr, "typed_accuracy: no program %s\n", path);
      std::exit(1);
    }
    const std::string name = full;
    std::free(full);
    return name;
  };
  const std::string korap = fullName(argv[2]), earlier = argc > 3 ? fullName(argv[3]) : "";
  const bool listing = argc > 4 && std::string(argv[4]) == "cases";
  const std::vector<Family> all = families();
  std::vector<TypedCase> cases = makeCases(all);
  if (const char* only = std::getenv("FAMILY"))  // one family, numbered from 1 as in the last table
    std::erase_if(cases, [&](const TypedCase& c) { return c.family + 1 != std::atoi(only); });
  if (const char* one = std::getenv("CASE")) {  // its text alone, to type it again
    const size_t k = static_cast<size_t>(std::atol(one));
    if (k >= cases.size()) return 1;
    type(std::cout, cases[k]);
    mpz_class value;
    long exponent;
    exactDeterminant(cases[k], value, exponent);
    std::fprintf(stderr, "exact determinant %se%ld\n", value.get_str().c_str(), exponent);
    return 0;
  }
  const std::vector<Result> results = measureAll(cases, korap, earlier, threads);
  if (listing) listCases(cases, results, !earlier.empty());
  std::vector<Change> changes;
  printFamilies(all, cases, results, !earlier.empty(), changes);
  if (!earlier.empty()) printChanges(all, changes);
}
