// SPDX-License-Identifier: MIT
// The items of one output or input statement. An output list is an ordered run
// of texts, 32-bit integers and 64-bit reals; an input list names the variables a
// read fills. Both are small values built on the caller's stack, never on the heap.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/typed_value.h"

namespace korap {

enum class ItemKind : unsigned char { TEXT, INTEGER, REAL };

struct OutputItem {
  ItemKind kind;
  std::string_view text;     // TEXT: code page 437 bytes, trailing blanks included
  std::int32_t integer = 0;  // INTEGER
  double real = 0.0;         // REAL
};

inline OutputItem textItem(std::string_view t) { return {ItemKind::TEXT, t, 0, 0.0}; }
inline OutputItem integerItem(std::int32_t v) { return {ItemKind::INTEGER, {}, v, 0.0}; }
inline OutputItem realItem(double v) { return {ItemKind::REAL, {}, 0, v}; }

// Exactly one of the two targets is set; a real target may also ask for the
// value as typed, which the read sets whenever it sets the double.
struct InputItem {
  std::int32_t* integer = nullptr;
  double* real = nullptr;
  TypedValue* typed = nullptr;
};

inline InputItem integerTarget(std::int32_t& v) { return {&v, nullptr, nullptr}; }
inline InputItem realTarget(double& v) { return {nullptr, &v, nullptr}; }
inline InputItem realTarget(double& v, TypedValue& typed) { return {nullptr, &v, &typed}; }

}  // namespace korap
