// SPDX-License-Identifier: MIT
// The halving loop that measures the extended format's precision unit. The sum
// stays extended: rounded to a double it would stop at 2^-53 instead.
#include "numeric/machine_epsilon.h"

#include "numeric/extended.h"

namespace korap {

void machineEpsilon(double& EPS) {
  const Extended x = fromDouble(1.0);
  EPS = 1.0;
  Extended y;
  do {
    EPS = EPS / 2.0;  // a power of two: exact as a double
    y = add(x, EPS);
  } while (isGreater(y, x));  // does EPS still change 1?
}

}  // namespace korap
