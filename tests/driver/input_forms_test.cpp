// SPDX-License-Identifier: MIT
// Whole runs with input as other editors save it and as users write numbers:
// a file with a UTF-8 byte-order mark and a UTF-16 file of either byte order
// run exactly as the plain file does; decimal commas, fractions and a pasted
// minus sign give the run of the values they stand for, echo and reports
// included; and a bad value on line 5 of a file is named by its line.
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"

namespace korap::test {
namespace {

using namespace std::string_literals;

struct WholeRun {
  ChildResult result;
  std::string dae, tri;
};

WholeRun runWith(const std::string& input) {
  TempDir dir;
  WholeRun run{runKorap(input, dir.path()), readFile(dir.file("matrice.dae")), readFile(dir.file("matrice.tri"))};
  return run;
}

void expectSameRun(const WholeRun& got, const WholeRun& ref) {
  EXPECT_EQ(got.result.status, ref.result.status);
  EXPECT_EQ(got.result.err, ref.result.err);
  EXPECT_EQ(got.result.out, ref.result.out);
  EXPECT_EQ(got.dae, ref.dae);
  EXPECT_EQ(got.tri, ref.tri);
}

std::string utf16(const std::string& text, bool little) {
  std::string s = little ? "\xFF\xFE"s : "\xFE\xFF"s;
  for (char c : text) s += little ? std::string{c, '\0'} : std::string{'\0', c};
  return s;
}

// The worked run, as Notepad or PowerShell would have saved it: CR LF lines.
const std::string WORKED = "2\r\n1\r\n3\r\n2\r\n4\r\n\r\n";

TEST(InputForms, MarkedAndUtf16FilesRunAsThePlainFile) {
  WholeRun ref = runWith(WORKED);
  ASSERT_EQ(ref.result.status, 0) << ref.result.err;
  {
    SCOPED_TRACE("UTF-8 with a byte-order mark");
    expectSameRun(runWith("\xEF\xBB\xBF" + WORKED), ref);
  }
  {
    SCOPED_TRACE("UTF-16 little-endian");
    expectSameRun(runWith(utf16(WORKED, true)), ref);
  }
  {
    SCOPED_TRACE("UTF-16 big-endian");
    expectSameRun(runWith(utf16(WORKED, false)), ref);
  }
}

TEST(InputForms, UsersNumbersRunAsTheValuesTheyStandFor) {
  // The echo on the screen and matrice.dae show the doubles read, whatever
  // the spelling: 0,5 is shown as 0.5 is.
  WholeRun ref = runWith("2\n0.5\n-1.5\n0.25\n1250\n\n");
  ASSERT_EQ(ref.result.status, 0) << ref.result.err;
  EXPECT_NE(ref.result.out.find(".5E+00"), std::string::npos);
  expectSameRun(runWith("2\n0,5\n\xE2\x88\x92" "1,5\n1/4\n\xC2\xA0" "1,25E3\n\n"), ref);
  expectSameRun(runWith(utf16("2\r\n1/2\r\n-3/2\r\n0,5/2\r\n\xA0" "1250\r\n\r\n", true)), ref);
}

TEST(InputForms, BadValueNamedByItsLine) {
  const struct {
    const char* what;
    std::string input;
    std::string report;
  } cases[] = {
      {"line 5 of a file", "2\n1\n3\n2\nuno\n\n",
       "\r\nrun-time error F6103: READ(CON)\r\n- carattere non valido in un numero reale (riga 5)\r\n"},
      {"line 5 after empty lines", "\n\n2\n\n1/0\n",
       "\r\nrun-time error F6105: READ(CON)\r\n- denominatore nullo in una frazione (riga 5)\r\n"},
      {"line 5 of a UTF-16 file", utf16("2\r\n1\r\n3\r\n2\r\nuno\r\n\r\n", true),
       "\r\nrun-time error F6103: READ(CON)\r\n- carattere non valido in un numero reale (riga 5)\r\n"},
      {"an order of 3,5", "3,5\n", "\r\nrun-time error F6101: READ(CON)\r\n- carattere non valido in un numero intero (riga 1)\r\n"},
      {"the end of input names no line", "2\n1\n",
       "\r\nrun-time error F6501: READ(CON)\r\n- fine dei dati in ingresso\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ChildResult r = runKorap(c.input, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.report);
    EXPECT_FALSE(fileExists(dir.file("matrice.dae")));
  }
}

}  // namespace
}  // namespace korap::test
