// PLACEHOLDER: the engine's declaration, until branch exact-engine is merged.
#pragma once
#include "numeric/typed_matrix.h"
namespace korap {
enum class ExactVerdict : unsigned char { RIGHT, WRONG, UNDECIDED };
void judgeDeterminant(const TypedMatrix& T, const int& N, const double& DET, ExactVerdict& verdict);
}  // namespace korap
