// SPDX-License-Identifier: MIT
// The result box: the determinant framed in box characters, the tolerance of the
// second pass below it and, when that pass met an unreliable pivot, a warning.
#pragma once

namespace korap {

// DET, TOL, unstableFlag: as the second pass left them. Four records, six with
// the warning; the last output of every accepted run.
void showResultBox(const double& DET, const double& TOL, const bool& unstableFlag);

}  // namespace korap
