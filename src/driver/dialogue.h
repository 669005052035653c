// SPDX-License-Identifier: MIT
// The keyboard dialogue: the order of the matrix, the message blocks that reject
// an order outside 1 .. 99, and the elements, typed column by column.
#pragma once

#include <cstdint>

#include "numeric/square_matrix.h"
#include "numeric/typed_matrix.h"

namespace korap {

// Four prompt records, then one read of N (unchanged by a null value).
void askOrder(std::int32_t& N);

// The message blocks of an order above 99 (five records) and below 1 (four).
void reportOrderTooLarge();
void reportOrderInvalid();

// For each column J = 1 .. N: four header records, then for each row I = 1 .. N
// a prompt and one read into A(I, J), its value as typed into T(I, J).
// 1 <= N <= 99.
void enterElements(SquareMatrix& A, TypedMatrix& T, const std::int32_t& N);

}  // namespace korap
