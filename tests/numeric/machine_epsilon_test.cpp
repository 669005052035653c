// SPDX-License-Identifier: MIT
// The precision unit: the first halving that no longer changes 1 in the extended
// format, 2^-64, whatever the argument held.
#include "numeric/machine_epsilon.h"

#include <gtest/gtest.h>

#include <limits>

#include "fp_parts.h"

namespace korap {
namespace {

TEST(MachineEpsilon, IsTwoToTheMinus64BitForBit) {
  const double entries[] = {0.0, 1.0, -3.5, std::numeric_limits<double>::quiet_NaN(), 0x1p-53};
  for (double entry : entries) {
    double EPS = entry;
    machineEpsilon(EPS);
    // sign 0, biased exponent 959, fraction 0
    EXPECT_EQ(test::bitsOf(EPS), 959ull << 52) << "entry " << entry;
    EXPECT_EQ(EPS, test::fromParts(0, -64, 1ull << 63));
  }
}

TEST(MachineEpsilon, TwoCallsAgree) {
  double first = 0.0, second = 0.0;
  machineEpsilon(first);
  machineEpsilon(second);
  EXPECT_EQ(test::bitsOf(first), test::bitsOf(second));
  EXPECT_EQ(first, 5.42101086242752217e-20);
}

}  // namespace
}  // namespace korap
