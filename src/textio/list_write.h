// SPDX-License-Identifier: MIT
// List-directed records: an ordered list of texts, integers and reals written
// without a format, each item placed by fixed rules and handed to the console.
#pragma once

#include <initializer_list>
#include <span>

#include "textio/items.h"

namespace korap {

constexpr int LIST_LINE_COLUMNS = 79;  // columns for the items after the leading blank

// Writes one record (more if it wraps) to the console channel.
void listDirectedWrite(std::span<const OutputItem> items);
inline void listDirectedWrite(std::initializer_list<OutputItem> items) {
  listDirectedWrite(std::span<const OutputItem>(items.begin(), items.size()));
}

}  // namespace korap
