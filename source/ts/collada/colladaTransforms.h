// The matrices of a node's transform elements. Angles are in degrees and
// turn the other way round from the engine's (they are negated). Matrices are
// row-major with the translation in the fourth column.
#pragma once

#include <cstddef>

#include "math/mMatrix.h"
#include "math/mQuat.h"

/// Every conversion takes the element's values and their count; a value the
/// element lacks reads as 0, with a warning naming the element.
MatrixF translateMatrix(const double* values, std::size_t count);
MatrixF scaleMatrix(const double* values, std::size_t count);
/// Axis x, y, z (used as given, not normalised) and an angle.
MatrixF rotateMatrix(const double* values, std::size_t count);
/// The quaternion rotateMatrix turns into its matrix.
QuaternionF rotateQuaternion(const double* values, std::size_t count);
/// An angle, then vectors a and b.
MatrixF skewMatrix(const double* values, std::size_t count);
/// Eye, target and up, three values each.
MatrixF lookatMatrix(const double* values, std::size_t count);
/// Sixteen values, row by row.
MatrixF matrixFromValues(const double* values, std::size_t count);
