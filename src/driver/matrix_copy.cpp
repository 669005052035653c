// The copy of the entered matrix, taken after the input report and before either
// pass, so that the second pass starts from the matrix exactly as typed.
#include "driver/matrix_copy.h"

#include <cassert>

namespace korap {

void copyLeadingBlock(const SquareMatrix& A, SquareMatrix& B, const std::int32_t& N) {
  assert(N >= 1 && N <= MAX_ORDER);
  for (std::int32_t I = 1; I <= N; ++I)
    for (std::int32_t J = 1; J <= N; ++J) at(B, I, J) = at(A, I, J);
}

}  // namespace korap
