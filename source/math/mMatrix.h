// The 4x4 single-precision transform. Storage is row-major (element 4r + c);
// points are column vectors transformed as M p, so the translation sits in
// elements 3, 7 and 11 and columns 0, 1, 2 are the side, forward and up axes.
// The product a x b applies b first. The heavy work goes through the kernel
// table (mMathFn.h).
#pragma once

#include "math/mMathFn.h"
#include "math/mPoint3.h"
#include "math/mPoint4.h"

struct Box3F;

struct MatrixF
{
    float m[16];

    /// Uninitialised, like the other plain value types; pass true for identity.
    MatrixF() = default;
    explicit MatrixF(bool setIdentity)
    {
        if (setIdentity)
            identity();
    }
    /// Rotation of Euler angles (radians), no translation.
    explicit MatrixF(const Point3F& euler) { set(euler); }
    MatrixF(const Point3F& euler, const Point3F& position) { set(euler, position); }

    static constexpr int idx(int row, int col) { return row * 4 + col; }
    float& operator()(int row, int col) { return m[idx(row, col)]; }
    float operator()(int row, int col) const { return m[idx(row, col)]; }
    float& operator[](int i) { return m[i]; }
    float operator[](int i) const { return m[i]; }

    bool operator==(const MatrixF& o) const
    {
        for (int i = 0; i < 16; ++i)
            if (m[i] != o.m[i])
                return false;
        return true;
    }

    MatrixF& identity()
    {
        gMathFunctions.matrixIdentity(*this);
        return *this;
    }
    bool isIdentity() const;
    /// Rotation of Euler angles; translation 0.
    MatrixF& set(const Point3F& euler)
    {
        gMathFunctions.eulerToMatrix(euler, *this);
        return *this;
    }
    MatrixF& set(const Point3F& euler, const Point3F& position)
    {
        gMathFunctions.eulerPosToMatrix(euler, position, *this);
        return *this;
    }

    /// Cofactor inverse of the affine part in place; a 3x3 determinant of
    /// exactly 0 leaves the matrix unchanged.
    MatrixF& inverse()
    {
        gMathFunctions.matrixInverse(*this);
        return *this;
    }
    /// out = inverse; no determinant test.
    void invertTo(MatrixF& out) const { gMathFunctions.matrixInverseTo(*this, out); }
    /// Transpose-style inverse, exact only for orthonormal rotations.
    MatrixF& affineInverse()
    {
        gMathFunctions.matrixAffineInverse(*this);
        return *this;
    }
    /// Full 4x4 inverse in place. Returns false, leaving the matrix unchanged,
    /// when |determinant| is below 1e-5.
    [[nodiscard]] bool invertGeneral();
    MatrixF& transpose()
    {
        gMathFunctions.matrixTranspose(*this);
        return *this;
    }
    void transposeTo(MatrixF& out) const;
    /// M = M x diag(s.x, s.y, s.z, 1).
    MatrixF& scale(const Point3F& s)
    {
        gMathFunctions.matrixScale(*this, s);
        return *this;
    }
    /// All 16 elements times f.
    void scaleAll(float f);
    /// Re-orthonormalises the 3x3 part.
    void normalize() { gMathFunctions.matrixOrthonormalize(*this); }
    /// Determinant of the 3x3 part.
    float determinant() const { return gMathFunctions.matrixDeterminant(*this); }
    bool isOrthonormalAffine() const;
    /// Euler angles of the 3x3 part.
    void toEuler(Point3F& out) const;
    Point3F toEuler() const
    {
        Point3F e;
        toEuler(e);
        return e;
    }

    void setRow(int i, const Point4F& v);
    void getRow(int i, Point4F& out) const;
    void setRow(int i, const Point3F& v);
    void getRow(int i, Point3F& out) const;
    void setColumn(int i, const Point3F& v);
    void getColumn(int i, Point3F& out) const;
    Point3F getColumn3F(int i) const
    {
        Point3F v;
        getColumn(i, v);
        return v;
    }
    void setPosition(const Point3F& p)
    {
        m[3] = p.x;
        m[7] = p.y;
        m[11] = p.z;
    }
    Point3F getPosition() const { return {m[3], m[7], m[11]}; }

    /// this = a x b (this may be a or b).
    MatrixF& mul(const MatrixF& a, const MatrixF& b);
    /// this = this x b.
    MatrixF& mul(const MatrixF& b);
    /// this = a x this.
    MatrixF& mulL(const MatrixF& a);
    MatrixF operator*(const MatrixF& b) const
    {
        MatrixF out;
        gMathFunctions.matrixMultiply(*this, b, out);
        return out;
    }

    /// p = M p with w = 1.
    void transformPoint(Point3F& p) const;
    void mulP(Point3F& p) const { transformPoint(p); }
    void mulP(const Point3F& p, Point3F& out) const
    {
        out = p;
        transformPoint(out);
    }
    /// v = 3x3 part times v (no translation).
    void mulV(Point3F& v) const;
    void mul(const Point4F& in, Point4F& out) const { gMathFunctions.matrixMulPoint4F(*this, in, out); }
    /// Replaces the box by the axis-aligned box holding the transformed box.
    void mul(Box3F& box) const;
};
