// SPDX-License-Identifier: MIT
// The title screen: the name KORAP in large slanted letters and a framed box of
// credits, the same on every run, shown before the first prompt.
#pragma once

namespace korap {

// Writes the 23 records of the title screen; reads nothing and does not wait.
void showTitleScreen();

}  // namespace korap
