// SPDX-License-Identifier: MIT
// The copy of a short text, a field, a literal, a separator cell or a prompt,
// as two copies of a constant length that may overlap: the compiler makes
// each a move or two, where a copy of variable length costs a call.
#pragma once

#include <cstring>

namespace korap {

// Copies n bytes, n from 0 to 32.
inline void copyShort(char* to, const char* from, int n) {
  if (n >= 8) {
    if (n >= 16) {
      std::memcpy(to, from, 16);
      std::memcpy(to + n - 16, from + n - 16, 16);
    } else {
      std::memcpy(to, from, 8);
      std::memcpy(to + n - 8, from + n - 8, 8);
    }
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else {
    for (int k = 0; k < n; ++k) to[k] = from[k];
  }
}

}  // namespace korap
