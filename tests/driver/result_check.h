// SPDX-License-Identifier: MIT
// The end of a whole run that reached its result, checked where the warning is
// what the test is about: the result box closes the screen, matrice.tri closes
// with the same determinant, tolerance and warning, and the warning comes at
// most once on the screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "child_process.h"
#include "expected_output.h"

namespace korap::test {

inline bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// det and tol as the box shows them, detField and tolField as the report does.
inline void expectResult(const ChildResult& r, const TempDir& dir, const std::string& det, const std::string& tol,
                         bool warning, const std::string& detField, const std::string& tolField) {
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const std::string box = screenBytes(resultBoxLines(det, tol, warning));
  EXPECT_TRUE(endsWith(r.out, CRLF + box)) << r.out.substr(r.out.size() - std::min(r.out.size(), box.size()));
  EXPECT_EQ(r.out.find("VALORE NON STABILE !") != std::string::npos, warning);
  EXPECT_EQ(r.out.find("VALORE NON STABILE !"), r.out.rfind("VALORE NON STABILE !"));
  const std::string tri = readFile(dir.file("matrice.tri"));
  EXPECT_TRUE(endsWith(tri, fileBytes(triangularClosing(detField, tolField, warning))));
  EXPECT_EQ(tri.find("VALORE NON STABILE !") != std::string::npos, warning);
}

}  // namespace korap::test
