// SPDX-License-Identifier: MIT
// The precision unit of the arithmetic the reductions are carried out in.
#pragma once

namespace korap {

// machineEpsilon finds EPS by halving it until 1 + EPS, formed and compared in
// the extended format, is no longer greater than 1. It stops at the first
// halving that no longer changes 1: EPS = 2^-64 (5.42101086242752217e-20), half
// the spacing of extended values just above 1, on every call.
//
//   EPS  [out] double; its value on entry is ignored. On exit exactly 2^-64.
void machineEpsilon(double& EPS);

}  // namespace korap
