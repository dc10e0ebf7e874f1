// Stream forms of points and matrices: raw 32-bit floats in the machine's
// (little-endian) order, no header or count, so the surrounding format says
// when one comes. Every component is attempted even after a failure; the
// result is true only when all succeeded, and the stream's status says why
// one failed.
#pragma once

#include "core/stream/stream.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"

namespace MathIO
{
/// 12 bytes: x, y, z.
bool writePoint3F(Stream& stream, const Point3F& point);
/// A failed component keeps whatever the read left there.
[[nodiscard]] bool readPoint3F(Stream& stream, Point3F& point);
/// 64 bytes: the 16 elements in storage order (row by row).
bool writeMatrixF(Stream& stream, const MatrixF& matrix);
[[nodiscard]] bool readMatrixF(Stream& stream, MatrixF& matrix);
} // namespace MathIO
