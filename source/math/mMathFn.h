// The table of replaceable matrix and vector kernels. Every caller in the
// program goes through it, so a faster version written into a slot takes
// effect everywhere at once. Only the portable versions are ever installed.
#pragma once

#include <cstdint>

struct Point2F;
struct Point3F;
struct Point4F;
struct MatrixF;
struct Plane3F;

/// 24 kernel pointers; the member order is the slot order and must not change.
/// Filled with the standard versions from program load on; written again only
/// during start-up on the main thread, read-only afterwards (from any thread).
struct MathFunctionTable
{
    void (*matrixScale)(MatrixF& m, const Point3F& s);                           // 0
    void (*normalizePoint3FTo)(Point3F& p, float len);                           // 1
    void (*normalizePoint2F)(Point2F& p);                                        // 2
    void (*normalizePoint3F)(Point3F& p);                                        // 3
    void (*matrixAffineInverse)(MatrixF& m);                                     // 4
    void (*eulerToMatrix)(const Point3F& angles, MatrixF& out);                  // 5
    void (*matrixTranspose)(MatrixF& m);                                         // 6
    void (*sinCos)(float angle, float& s, float& c);                             // 7
    void (*matrixMulPoint4F)(const MatrixF& m, const Point4F& in, Point4F& out); // 8
    void (*matrixOrthonormalize)(MatrixF& m);                                    // 9
    void (*matrixMultiply)(const MatrixF& a, const MatrixF& b, MatrixF& out);    // 10
    void (*matrixMulBox)(const MatrixF& m, Point3F& min, Point3F& max);          // 11
    void (*matrixInverseTo)(const MatrixF& m, MatrixF& out);                     // 12
    void (*matrixInverse)(MatrixF& m);                                           // 13
    void (*matrixMultiply2)(const MatrixF& a, const MatrixF& b, MatrixF& out);   // 14
    void (*matrixInverseScaled)(const MatrixF& m, const Point3F& scale, const Plane3F& in,
                                Plane3F& out);                                    // 15
    void (*quaternionToMatrix)(float x, float y, float z, float w, MatrixF& out); // 16
    float (*matrixDeterminant)(const MatrixF& m);                                 // 17
    void (*normalizePoint2FTo)(Point2F& p, float len);                            // 18
    void (*dotProductArray)(const Point3F& n, const void* base, std::uint32_t count, std::uint32_t stride,
                            float* out);                                               // 19
    void (*matrixIdentity)(MatrixF& m);                                                // 20
    void (*lerpPoint3F)(const Point3F& a, const Point3F& b, float t, Point3F& out);    // 21
    float (*catmullRom)(float t, float p0, float p1, float p2, float p3);              // 22
    void (*eulerPosToMatrix)(const Point3F& angles, const Point3F& pos, MatrixF& out); // 23
};
static_assert(sizeof(MathFunctionTable) == 24 * sizeof(void (*)()), "the table has exactly 24 slots");

/// The program's one table; constant-initialised with the standard versions.
extern MathFunctionTable gMathFunctions;

/// Writes the 24 standard versions into the table again (start-up only).
void installStandardMathFunctions();

// The standard versions, for the table only: callers go through gMathFunctions.
namespace MathStd
{
void matrixScale(MatrixF& m, const Point3F& s);
void normalizePoint3FTo(Point3F& p, float len);
void normalizePoint2F(Point2F& p);
void normalizePoint3F(Point3F& p);
void matrixAffineInverse(MatrixF& m);
void eulerToMatrix(const Point3F& angles, MatrixF& out);
void matrixTranspose(MatrixF& m);
void sinCos(float angle, float& s, float& c);
void matrixMulPoint4F(const MatrixF& m, const Point4F& in, Point4F& out);
void matrixOrthonormalize(MatrixF& m);
void matrixMultiply(const MatrixF& a, const MatrixF& b, MatrixF& out);
void matrixMulBox(const MatrixF& m, Point3F& min, Point3F& max);
void matrixInverseTo(const MatrixF& m, MatrixF& out);
void matrixInverse(MatrixF& m);
void matrixInverseScaled(const MatrixF& m, const Point3F& scale, const Plane3F& in, Plane3F& out);
void quaternionToMatrix(float x, float y, float z, float w, MatrixF& out);
float matrixDeterminant(const MatrixF& m);
void normalizePoint2FTo(Point2F& p, float len);
void dotProductArray(const Point3F& n, const void* base, std::uint32_t count, std::uint32_t stride,
                     float* out);
void matrixIdentity(MatrixF& m);
void lerpPoint3F(const Point3F& a, const Point3F& b, float t, Point3F& out);
float catmullRom(float t, float p0, float p1, float p2, float p3);
void eulerPosToMatrix(const Point3F& angles, const Point3F& pos, MatrixF& out);
} // namespace MathStd
