// SPDX-License-Identifier: MIT
// The rounding weights of a reduction, worked by hand: nothing eliminated, an
// elimination without and with an exchange, an element replaced by zero.
#include "numeric/rounding_weights.h"

#include <gtest/gtest.h>

#include <vector>

#include "first_pass_fixture.h"
#include "numeric/scaling.h"

namespace korap {
namespace {

constexpr double EPS = 0x1p-64;

struct WeightCase {
  const char* name;
  Rows a;
  std::vector<double> w;
};

TEST(RoundingWeights, WorkedByHand) {
  const WeightCase cases[] = {
      {"nothing eliminated, nothing rounded", {{2, 0}, {0, 3}}, {0, 0}},
      // Row 1 gains (1 x 2) / 2 = 1 from row 2 of |L| d = (0.5, 2): 0.5 + 1.
      {"no exchange", {{1, 1}, {1, 2}}, {1.5, 0}},
      // Row 1 takes row 2 negated and loses |-1| / 2 of the new row 2; d = (0.5, 0.5);
      // the weight goes back to row 2, the row that was eliminated.
      {"an exchange", {{1, 2}, {3, 1}}, {0, 2}},
      // 2^-70 lies below 2^-64: replaced by zero, it weighs 2^53 of itself.
      {"an element replaced by zero", {{1, 0x1p-70}, {1, 1}}, {0x1p-17, 0}},
  };
  for (const WeightCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reduced r;
    reduce(c.a, r);
    double w[MAX_ORDER];
    bool beyond = false;
    roundingWeights(r.L, r.E, r.n, EPS, r.scales.column, w, beyond);
    EXPECT_FALSE(beyond);
    for (int i = 0; i < r.n; ++i) EXPECT_EQ(w[i], c.w[i]) << "row " << i + 1;
  }
}

}  // namespace
}  // namespace korap
