// SPDX-License-Identifier: MIT
// The screen echoes of small matrices (order up to ECHO_LIMIT): the matrix as
// entered, followed by the pause, and the lower triangle of the reduced matrix.
// Both scroll the screen clear first and write each row with rowFormat.
#pragma once

#include <cstdint>

#include "numeric/square_matrix.h"

namespace korap {

constexpr int ROW_FORMAT_LENGTH = 13;  // "(99(1x,e8.1))"

// 26 empty console records: whatever was shown scrolls off a 25-line screen.
void clearScreen();

// A: the matrix as entered; N: 1 .. ECHO_LIMIT; rowFormat: set here, kept for
// echoTriangularMatrix. Ends with the pause "Premere INVIO".
void echoInputMatrix(const SquareMatrix& A, const std::int32_t& N, char (&rowFormat)[ROW_FORMAT_LENGTH]);

// B: the second pass's result; N: 1 .. ECHO_LIMIT; rowFormat: as set by
// echoInputMatrix. Row I shows B(I, 1) .. B(I, I); no pause.
void echoTriangularMatrix(const SquareMatrix& B, const std::int32_t& N,
                          const char (&rowFormat)[ROW_FORMAT_LENGTH]);

}  // namespace korap
