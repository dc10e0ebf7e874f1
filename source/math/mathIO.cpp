// Stream forms of points and matrices.
#include "math/mathIO.h"

namespace MathIO
{
namespace
{
// Raw transfers of n floats, each attempted on its own.
bool writeFloats(Stream& stream, const float* values, int count)
{
    // Using &= records a failure without skipping the later floats; once false, ok stays false.
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok &= stream.write(sizeof(float), &values[i]);
    return ok;
}

bool readFloats(Stream& stream, float* values, int count)
{
    bool ok = true;
    for (int i = 0; i < count; ++i)
        ok &= stream.read(sizeof(float), &values[i]);
    return ok;
}
} // namespace

bool writePoint3F(Stream& stream, const Point3F& point)
{
    const float v[3] = {point.x, point.y, point.z};
    return writeFloats(stream, v, 3);
}

bool readPoint3F(Stream& stream, Point3F& point)
{
    // Starting from the current components means a float the stream leaves untouched returns to
    // the point unchanged.
    float v[3] = {point.x, point.y, point.z};
    const bool ok = readFloats(stream, v, 3);
    point.set(v[0], v[1], v[2]);
    return ok;
}

bool writeMatrixF(Stream& stream, const MatrixF& matrix)
{
    return writeFloats(stream, matrix.m, 16);
}

bool readMatrixF(Stream& stream, MatrixF& matrix)
{
    // Reads straight into the matrix, so a failure part way can leave new and old elements mixed.
    return readFloats(stream, matrix.m, 16);
}
} // namespace MathIO
