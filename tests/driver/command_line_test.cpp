// SPDX-License-Identifier: MIT
// The command line, through whole runs of the built program in a fresh
// directory: the usage and the version answer on standard output with status
// 0, read no input and write no report; a standard output closed at the start
// takes them as the null device does; one that refuses the text gives status
// 1; every other argument leaves the run exactly as it is without
// arguments.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"

namespace korap::test {
namespace {

const std::string WORKED_INPUT = "2\n1\n3\n2\n4\n\n";

const std::string USAGE =
    "Uso: korap [--help | -h | --version | -V]\n"
    "\n"
    "Calcola il determinante di una matrice quadrata di ordine da 1 a 99,\n"
    "digitata alla tastiera colonna per colonna, un valore per riga, e\n"
    "scrive i rapporti matrice.dae e matrice.tri nella cartella corrente.\n"
    "Senza opzioni comincia subito il dialogo; gli altri argomenti sono ignorati.\n"
    "\n"
    "  -h, --help     mostra questo aiuto ed esce\n"
    "  -V, --version  mostra la versione ed esce\n"
    "\n"
    "Manuale: man korap\n"
    "In English: the determinant of a square matrix typed column by column; see man korap.\n";

const std::string VERSION = std::string("korap ") + KORAP_EXPECTED_VERSION + "\n";

std::vector<std::string> entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

struct Answer {
  const char* name;
  std::vector<std::string> args;
  const std::string* out;
};

std::ostream& operator<<(std::ostream& os, const Answer& a) { return os << a.name; }

class Answers : public ::testing::TestWithParam<Answer> {};

TEST_P(Answers, WrittenWithoutARun) {
  const Answer& a = GetParam();
  TempDir dir;
  ChildResult r = runKorap(WORKED_INPUT, dir.path(), {.args = a.args});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, *a.out);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Options, Answers,
    ::testing::Values(Answer{"Help", {"--help"}, &USAGE}, Answer{"ShortHelp", {"-h"}, &USAGE},
                      Answer{"Version", {"--version"}, &VERSION}, Answer{"ShortVersion", {"-V"}, &VERSION},
                      // an option after ignored arguments is still answered, and the first option wins
                      Answer{"AfterOtherArguments", {"matrix.txt", "-V"}, &VERSION},
                      Answer{"FirstOptionWins", {"--version", "--help"}, &VERSION},
                      Answer{"FirstOptionWinsTheOtherWay", {"-h", "-V"}, &USAGE}),
    [](const auto& info) { return std::string(info.param.name); });

// Started with standard output closed, the answer goes to the null device that
// holds it, as a run's screen does: status 0, nothing on standard error.
TEST(Answers, TakenByTheNullDeviceWhenStandardOutputIsClosed) {
  for (const char* option : {"--help", "--version"}) {
    TempDir dir;
    ChildResult r = runKorap(WORKED_INPUT, dir.path(), {.closeStdout = true, .args = {option}});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.err, "") << option;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{}) << option;
  }
}

TEST(Answers, RefusedByStandardOutputGiveStatusOne) {
  for (const char* option : {"--help", "--version"}) {
    TempDir dir;
    ChildResult r = runKorap(WORKED_INPUT, dir.path(), {.args = {option}, .stdoutFile = "/dev/full"});
    EXPECT_EQ(r.status, 1) << option;
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{}) << option;
  }
}

struct Ignored {
  const char* name;
  std::vector<std::string> args;
};

std::ostream& operator<<(std::ostream& os, const Ignored& i) { return os << i.name; }

class IgnoredArguments : public ::testing::TestWithParam<Ignored> {};

// Only the exact spellings are options: anything else, near misses included,
// is an argument the program never took.
TEST_P(IgnoredArguments, LeaveTheRunAsWithout) {
  TempDir plain, given;
  ChildResult expected = runKorap(WORKED_INPUT, plain.path());
  ChildResult r = runKorap(WORKED_INPUT, given.path(), {.args = GetParam().args});
  ASSERT_EQ(expected.status, 0);
  ASSERT_NE(expected.out.find("DETERMINANTE=      -2.000000000000000"), std::string::npos);
  EXPECT_EQ(r.status, expected.status);
  EXPECT_EQ(r.out, expected.out);
  EXPECT_EQ(r.err, expected.err);
  EXPECT_EQ(readFile(given.file("matrice.dae")), readFile(plain.file("matrice.dae")));
  EXPECT_EQ(readFile(given.file("matrice.tri")), readFile(plain.file("matrice.tri")));
  EXPECT_FALSE(readFile(given.file("matrice.tri")).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, IgnoredArguments,
    ::testing::Values(Ignored{"AFileName", {"matrix.txt"}}, Ignored{"UnknownOption", {"--verbose"}},
                      Ignored{"OtherCase", {"--HELP", "-v"}}, Ignored{"SingleDashLong", {"-help", "-version"}},
                      Ignored{"Empty", {""}}, Ignored{"Several", {"-x", "2", "--", "korap"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korap::test
