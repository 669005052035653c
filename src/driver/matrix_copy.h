// The copy that the second reduction pass works on.
#pragma once

#include <cstdint>

#include "numeric/square_matrix.h"

namespace korap {

// B(I, J) = A(I, J) for I, J = 1 .. N, bit for bit (the sign of a zero
// included); nothing of B outside the leading N x N block is written.
void copyLeadingBlock(const SquareMatrix& A, SquareMatrix& B, const std::int32_t& N);

}  // namespace korap
