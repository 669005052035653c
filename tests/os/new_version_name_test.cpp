// SPDX-License-Identifier: MIT
// The new version's own name: what is made, what a later run takes for a
// leftover of it, and the names it must leave alone, in narrow and wide text.
#include "os/new_version_name.h"

#include <gtest/gtest.h>

#include <string>

namespace korap {
namespace {

// Attempt 0 gives the plain name with the process number alone, and a later attempt adds a dash
// and its number. A directory in front of the report's name is carried over unchanged.
TEST(NewVersionName, PlainThenNumberedAttempts) {
  char own[NEW_VERSION_NAME_LIMIT];
  ASSERT_TRUE(newVersionName("matrice.dae", 4711, 0, own));
  EXPECT_STREQ(own, "matrice.dae.4711.new");
  ASSERT_TRUE(newVersionName("matrice.dae", 4711, 2, own));
  EXPECT_STREQ(own, "matrice.dae.4711-2.new");
  ASSERT_TRUE(newVersionName("dir/matrice.tri", 4294967295ul, 99, own));
  EXPECT_STREQ(own, "dir/matrice.tri.4294967295-99.new");
}

TEST(NewVersionName, NameThatDoesNotFitIsRefused) {
  char own[NEW_VERSION_NAME_LIMIT];
  // The limit counts the terminating null: this name, the six characters of ".1.new" and the null
  // fill the buffer exactly, so one more x must be refused, not cut short.
  std::string longest(NEW_VERSION_NAME_LIMIT - 1 - std::string(".1.new").size(), 'x');
  EXPECT_TRUE(newVersionName(longest.c_str(), 1, 0, own));
  std::string tooLong = longest + "x";
  EXPECT_FALSE(newVersionName(tooLong.c_str(), 1, 0, own));
}

// Round trip through both functions: the number read back is the process number, never the attempt
// after the dash.
TEST(NewVersionOwner, EveryNameMadeIsRecognisedWithItsNumber) {
  char own[NEW_VERSION_NAME_LIMIT];
  for (unsigned long pid : {1ul, 4711ul, 4294967295ul})
    for (int attempt : {0, 1, 99}) {
      ASSERT_TRUE(newVersionName("matrice.dae", pid, attempt, own));
      unsigned long long found = 0;
      EXPECT_TRUE(newVersionOwner(own, "matrice.dae", found)) << own;
      EXPECT_EQ(found, pid) << own;
    }
}

TEST(NewVersionOwner, TenDigitsAtMostInEachNumber) {
  unsigned long long pid = 0;
  // The digits are counted, not the value: 9999999999 passes although it exceeds 32 bits, hence
  // the unsigned long long.
  EXPECT_TRUE(newVersionOwner("matrice.dae.9999999999.new", "matrice.dae", pid));
  EXPECT_EQ(pid, 9999999999ull);
  EXPECT_FALSE(newVersionOwner("matrice.dae.12345678901.new", "matrice.dae", pid));
  EXPECT_TRUE(newVersionOwner("matrice.dae.7-9999999999.new", "matrice.dae", pid));
  EXPECT_FALSE(newVersionOwner("matrice.dae.7-12345678901.new", "matrice.dae", pid));
}

// Near misses, among them a missing or empty number, a letter among the digits, a dash without an
// attempt, a second attempt, text after the suffix and another report's name.
TEST(NewVersionOwner, OtherNamesAreLeftAlone) {
  unsigned long long pid = 0;
  for (const char* entry : {"matrice.dae", "matrice.dae.new", "matrice.dae..new", "matrice.dae.12a.new",
                            "matrice.dae.12-.new", "matrice.dae.-3.new", "matrice.dae.12.new.txt",
                            "matrice.dae.12.ne", "matrice.daex.12.new", "matrice.tri.12.new",
                            "xmatrice.dae.12.new", "matrice.dae.12-3-4.new"})
    EXPECT_FALSE(newVersionOwner(entry, "matrice.dae", pid)) << entry;
}

TEST(NewVersionOwner, WideNamesByTheSameRule) {
  unsigned long long pid = 0;
  EXPECT_TRUE(newVersionOwner(L"matrice.tri.4711-2.new", L"matrice.tri", pid));
  EXPECT_EQ(pid, 4711u);
  EXPECT_FALSE(newVersionOwner(L"matrice.tri.12345678901.new", L"matrice.tri", pid));
  // U+0661 is the Arabic-Indic digit one: only the ASCII digits 0 to 9 count, even in wide text.
  EXPECT_FALSE(newVersionOwner(L"matrice.tri.47\u0661.new", L"matrice.tri", pid));
}

}  // namespace
}  // namespace korap
