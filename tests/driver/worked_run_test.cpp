// SPDX-License-Identifier: MIT
// The worked run, byte for byte: order 2, elements 1, 3, 2, 4 typed column by
// column (rows (1, 2) and (3, 4)), the pause answered with an empty line. Its
// standard output is written out here in full; the title banner's rules are
// checked on the lines the program shows, not by eye.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "expected_output.h"

namespace korap::test {
namespace {

const std::string H35 = std::string(35, '\xC4');
const std::string H39 = std::string(39, '\xC4');
const std::string H41 = std::string(41, '\xC4');
const std::string SEP2 = std::string(28, '\xC4') + "\xC5" + std::string(28, '\xC4') + "\xC5";

const std::string WORKED_STDOUT =
    // title screen
    "              \r\n"
    "              \r\n"
    "              \r\n"
    "                KK     KK    OO O OO    RR R RR       AA A AA    PP P PP\r\n"
    "               KK   KK      OO   OO    RR    RR      AA   AA    PP   PP\r\n"
    "              KK KK        OO   OO    RR  RR        AA A AA    PP P PP\r\n"
    "             KK   KK      OO   OO    RR    RR      AA   AA    PP\r\n"
    "            KK     KK    OO O OO    RR      RR    AA   AA    PP\r\n"
    "              \r\n"
    "              \r\n"
    "              \r\n"
    "                    \xDA" + H35 + "\xBF\r\n"
    "                    \xB3                                   \xB3\r\n"
    "                    \xB3             K O R A P             \xB3\r\n"
    "                    \xB3                                   \xB3\r\n"
    "                    \xB3    Determinante di una matrice    \xB3\r\n"
    "                    \xB3                                   \xB3\r\n"
    "                    \xB3    quadrata fino all'ordine 99    \xB3\r\n"
    "                    \xB3                                   \xB3\r\n"
    "                    \xC0" + H35 + "\xD9\r\n"
    "              \r\n"
    "              \r\n"
    "              \r\n"
    // order dialogue; the redirected reads show nothing
    "Digitare il numero di colonne (e/o righe) della matrice\r\n"
    "seguita da 'invio'\r\n"
    "(numero colonne e righe minore di         99)\r\n"
    "----->\r\n"
    // element entry
    "     \r\n"
    "Digitare gli elementi della          1\xA6  colonna\r\n"
    "a11,a21,......\r\n"
    "premere 'invio' dopo ogni valore\r\n"
    "---->\r\n"
    "---->\r\n"
    "     \r\n"
    "Digitare gli elementi della          2\xA6  colonna\r\n"
    "a11,a21,......\r\n"
    "premere 'invio' dopo ogni valore\r\n"
    "---->\r\n"
    "---->\r\n"
    // the screen scrolled clear: 26 empty records
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "         MATRICE DA ELABORARE            2         x          2\r\n"
    "      \r\n"
    "  .1E+01   .2E+01\r\n"
    "    \r\n"
    "  .3E+01   .4E+01\r\n"
    "    \r\n"
    "       \r\n"
    "       \r\n"
    "       \r\n"
    "Premere INVIO\r\n"
    "\r\n"  // the line the answer leaves open
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
    "          MATRICE TRIANGOLARIZZATA          2         x          2\r\n"
    "   \r\n"
    " -.5E+00\r\n"
    "   \r\n"
    "  .3E+01   .4E+01\r\n"
    // result box
    "                \xDA" + H39 + "\xBF\r\n"
    "                \xB3 DETERMINANTE=      -2.000000000000000 \xB3\r\n"
    "                \xC0" + H39 + "\xD9\r\n"
    "             Tolleranza di calcolo  =  4.336808689942018E-019\r\n";

const std::string WORKED_DAE =
    " vux\r\n"
    "\r\n"
    "\r\n"
    " FILE PRODOTTO DAL PROGRAMMA KORAP\r\n"
    "\r\n\r\n\r\n\r\n\r\n"
    " MATRICE DA ELABORARE          2       X        2\r\n"
    "\r\n\r\n\r\n\r\n" +
    SEP2 + "\r\n"
    "    .100000000000000000D+01 \xB3    .200000000000000000D+01 \xB3\r\n" +
    SEP2 + "\r\n"
    "    .300000000000000000D+01 \xB3    .400000000000000000D+01 \xB3\r\n" +
    SEP2 + "\r\n";

const std::string WORKED_TRI =
    " vux\r\n"
    "\r\n"
    "\r\n"
    " FILE PRODOTTO DAL PROGRAMMA KORAP\r\n"
    "\r\n\r\n\r\n\r\n\r\n"
    " MATRICE TRIANGOLARIZZATA          2       X        2\r\n"
    "\r\n\r\n\r\n\r\n" +
    SEP2 + "\r\n"
    "   -.500000000000000000D+00 \xB3\r\n" +
    SEP2 + "\r\n"
    "    .300000000000000000D+01 \xB3    .400000000000000000D+01 \xB3\r\n" +
    SEP2 + "\r\n"
    "\r\n\r\n\r\n\r\n"
    "    \xDA" + H41 + "\xBF\r\n"
    "    \xB3 DETERMINANTE=  -.200000000000000000D+01 \xB3\r\n"
    "    \xC0" + H41 + "\xD9\r\n"
    " Tolleranza di calcolo  =   .433680868994201800D-18\r\n";

TEST(WorkedRun, ScreenAndReportsByteForByte) {
  TempDir dir;
  ChildResult r = runKorap("2\n1\n3\n2\n4\n\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, WORKED_STDOUT);
  std::string dae = readFile(dir.file("matrice.dae"));
  std::string tri = readFile(dir.file("matrice.tri"));
  EXPECT_EQ(dae.size(), 415u);
  EXPECT_EQ(tri.size(), 598u);
  EXPECT_EQ(dae, WORKED_DAE);
  EXPECT_EQ(tri, WORKED_TRI);
}

// The pause reads its answer from the input: at the end of the input it takes
// an empty answer, so a file without the answer line gives the same run.
TEST(WorkedRun, PauseAtEndOfInputIsAnEmptyAnswer) {
  TempDir dir;
  ChildResult r = runKorap("2\n1\n3\n2\n4\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, WORKED_STDOUT);
  EXPECT_EQ(readFile(dir.file("matrice.tri")), WORKED_TRI);
}

// An earlier pair of reports, longer than the new ones, is replaced entirely.
TEST(WorkedRun, ReplacesEarlierReports) {
  TempDir dir;
  writeFile(dir.file("matrice.dae"), std::string(100000, 'x'));
  writeFile(dir.file("matrice.tri"), std::string(5000, 'y'));
  ChildResult r = runKorap("2\n1\n3\n2\n4\n\n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(dir.file("matrice.dae")), WORKED_DAE);
  EXPECT_EQ(readFile(dir.file("matrice.tri")), WORKED_TRI);
}

// Nobody reading the screen is no reason to stop: the run still writes both
// reports. A standard output closed from the start is held on the null device
// and the run ends normally; a reader gone away is a failed write, and the
// run, its reports written, ends with 6505.
TEST(WorkedRun, ReportsWrittenWhenStandardOutputIsGone) {
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "broken pipe");
    TempDir dir;
    ChildOptions options;
    options.closeStdout = closed;
    options.stdoutBrokenPipe = !closed;
    ChildResult r = runKorap("2\n1\n3\n2\n4\n\n", dir.path(), options);
    EXPECT_EQ(r.status, closed ? 0 : 1);
    EXPECT_EQ(r.err, closed ? "" : "\r\nrun-time error F6505: WRITE(CON)\r\n- scrittura sullo schermo non riuscita\r\n");
    EXPECT_EQ(readFile(dir.file("matrice.dae")), WORKED_DAE);
    EXPECT_EQ(readFile(dir.file("matrice.tri")), WORKED_TRI);
  }
}

// The Debian package's test (debian/tests/run-case) compares the installed
// program's run with files kept beside it: they must be this run.
TEST(WorkedRun, PackageTestExpectsThisRun) {
  const std::string dir = std::string(KORAP_SOURCE_DIR) + "/debian/tests/worked-run/";
  EXPECT_EQ(readFile(dir + "input"), "2\n1\n3\n2\n4\n\n");
  EXPECT_EQ(readFile(dir + "stdout"), WORKED_STDOUT);
  EXPECT_FALSE(fileExists(dir + "stderr"));  // none: the run must write nothing there
  EXPECT_EQ(readFile(dir + "matrice.dae"), WORKED_DAE);
  EXPECT_EQ(readFile(dir + "matrice.tri"), WORKED_TRI);
}

// ---- the title banner's rules, checked on what the program shows -------------

std::vector<std::string> shownLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = out.find(CRLF, from)) != std::string::npos; from = at + 2)
    lines.push_back(out.substr(from, at - from));
  return lines;
}

class TitleBanner : public ::testing::Test {
 protected:
  void SetUp() override {
    TempDir dir;
    ChildResult r = runKorap("0\n", dir.path());  // a rejected order: title, dialogue, message
    ASSERT_EQ(r.status, 0);
    lines_ = shownLines(r.out);
    ASSERT_GE(lines_.size(), 23u);
    for (int k = 3; k < 8; ++k) rows_.push_back(lines_[k]);
  }
  // Column range [first, last] (1-based, after the row's indentation) of letter c in row r.
  static std::pair<int, int> span(const std::string& row, int indent, char c) {
    int first = 0, last = 0;
    for (int k = indent; k < static_cast<int>(row.size()); ++k)
      if (row[k] == c) {
        if (!first) first = k - indent + 1;
        last = k - indent + 1;
      }
    return {first, last};
  }
  std::vector<std::string> lines_;
  std::vector<std::string> rows_;
};

TEST_F(TitleBanner, IndentationSlantsTheLetters) {
  for (int r = 1; r <= 5; ++r) {
    const std::string& row = rows_[r - 1];
    size_t indent = row.find_first_not_of(' ');
    EXPECT_EQ(indent, static_cast<size_t>(17 - r)) << "row " << r;
  }
}

TEST_F(TitleBanner, NoTrailingBlanksAndNoRowWraps) {
  for (const auto& row : rows_) {
    EXPECT_NE(row.back(), ' ') << row;
    // the record holds a leading blank too; 79 or more characters after it would wrap
    EXPECT_LT(row.size(), 79u) << row;
  }
}

TEST_F(TitleBanner, LettersKeepTheirColumnsWithFourColumnGaps) {
  const std::string word = "KORAP";
  std::set<char> allowed(word.begin(), word.end());
  allowed.insert(' ');
  int previousLast = 0;
  for (char c : word) {
    int first = 0, last = 0;
    for (int r = 1; r <= 5; ++r) {
      auto [f, l] = span(rows_[r - 1], 17 - r, c);
      ASSERT_NE(f, 0) << c << " missing in row " << r;
      if (r == 1) first = f;
      EXPECT_EQ(f, first) << c << " moves in row " << r;
      last = std::max(last, l);
    }
    if (c == 'K') {
      EXPECT_EQ(first, 1);  // the first letter starts right after the indentation
    } else {
      EXPECT_EQ(first - previousLast - 1, 4) << "gap before " << c;
    }
    // nothing of another letter inside this letter's columns
    for (int r = 1; r <= 5; ++r) {
      const std::string& row = rows_[r - 1];
      for (int p = first; p <= last && 17 - r + p - 1 < static_cast<int>(row.size()); ++p) {
        char got = row[17 - r + p - 1];
        EXPECT_TRUE(got == ' ' || got == c) << c << " row " << r << " position " << p;
      }
    }
    previousLast = last;
  }
  for (const auto& row : rows_)
    for (char ch : row) EXPECT_TRUE(allowed.count(ch)) << row;
}

// Every run of letters is a two-wide stroke; a single letter only stands as the
// middle of a bar "XX X XX".
TEST_F(TitleBanner, StrokesAreTwoWide) {
  for (const auto& row : rows_) {
    for (size_t k = 0; k < row.size();) {
      if (row[k] == ' ') { ++k; continue; }
      size_t end = row.find(' ', k);
      if (end == std::string::npos) end = row.size();
      size_t len = end - k;
      if (len == 1) {
        char c = row[k];
        std::string bar = std::string(2, c) + " " + c + " " + std::string(2, c);
        ASSERT_GE(k, 3u) << row;
        EXPECT_EQ(row.substr(k - 3, 7), bar) << row;
      } else {
        EXPECT_EQ(len, 2u) << row;
      }
      k = end;
    }
  }
}

TEST_F(TitleBanner, TheRIsDrawnAsGiven) {
  const char* R_ROWS[5] = {"RR R RR", "RR    RR", "RR  RR", "RR    RR", "RR      RR"};
  for (int r = 1; r <= 5; ++r) {
    const std::string& row = rows_[r - 1];
    auto [f, l] = span(row, 17 - r, 'R');
    EXPECT_EQ(row.substr(17 - r + f - 1, l - f + 1), R_ROWS[r - 1]) << "row " << r;
  }
}

TEST_F(TitleBanner, CreditsBoxRowsAllOneLength) {
  for (int k = 11; k < 20; ++k) {
    EXPECT_EQ(lines_[k].size(), 57u) << k;
    EXPECT_EQ(lines_[k].find_first_not_of(' '), 20u) << k;
  }
  for (int k : {0, 1, 2, 8, 9, 10, 20, 21, 22}) EXPECT_EQ(lines_[k], std::string(14, ' ')) << k;
}

}  // namespace
}  // namespace korap::test
