// SPDX-License-Identifier: MIT
// List-directed reads from the keyboard: one read statement fills its items in
// order from free-form lines; every bad value ends the program (READ, "CON").
#pragma once

#include <initializer_list>
#include <span>

#include "textio/items.h"

namespace korap {

void listDirectedRead(std::span<const InputItem> items);
inline void listDirectedRead(std::initializer_list<InputItem> items) {
  listDirectedRead(std::span<const InputItem>(items.begin(), items.size()));
}

}  // namespace korap
