// Math kernels against Eigen and GLM, side by side: matrix product, affine and
// general inverse, quaternion slerp and box transform. Each benchmark walks
// the same seeded array of inputs so no library sees constant data.
#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <Eigen/LU>
#include <Eigen/Geometry>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>
#include <vector>

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"

namespace
{
// Pairs wrap through the same modulus, so at i = 255 the partner i + 1 is element 0. Indices stay
// in range however many iterations the library asks for.
constexpr std::size_t kCount = 256;

// Four parallel arrays of kCount entries, filled together in inputs(), so one index serves them
// all; quats[i] is made from mats[i].
struct Inputs
{
    std::vector<MatrixF> mats;
    std::vector<QuaternionF> quats;
    std::vector<Box3F> boxes;
    std::vector<float> ts;
};

// The data is built on the first call and shared by const reference afterwards. Benchmarks call
// this before their timed loops, so the random generation is not measured.
const Inputs& inputs()
{
    static const Inputs in = []
    {
        Inputs r;
        // The fixed seed repeats the inputs from run to run of one build. The order in which a
        // constructor's arguments draw from rng is up to the compiler, so another toolchain may
        // place the numbers differently.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> angle(-3.0f, 3.0f), pos(-10.0f, 10.0f), unit(0.0f, 1.0f);
        for (std::size_t i = 0; i < kCount; ++i)
        {
            // The matrix comes from three angles and a position, with no scale passed. The
            // transposing inverses below depend on that, since a transpose equals the inverse only
            // for unit-length, perpendicular axes.
            MatrixF m(Point3F(angle(rng), angle(rng), angle(rng)), Point3F(pos(rng), pos(rng), pos(rng)));
            r.mats.push_back(m);
            r.quats.emplace_back(m);
            const Point3F a(pos(rng), pos(rng), pos(rng));
            // Edges are between 1 and 2 long, so the maximum lies above the minimum on each axis.
            // A draw of 0.25 gives an edge of 1.25.
            r.boxes.emplace_back(a, a + Point3F(1 + unit(rng), 1 + unit(rng), 1 + unit(rng)));
            r.ts.push_back(unit(rng));
        }
        return r;
    }();
    return in;
}

// The RowMajor map reads m.m in the order MatrixF stores it, and the return copies it into Eigen's
// default column-major layout. Element (r, c) stays (r, c); mapping without RowMajor would yield
// the transpose.
Eigen::Matrix4f toEigen(const MatrixF& m)
{
    return Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(m.m);
}

glm::mat4 toGlm(const MatrixF& m)
{
    // GLM is column-major: element (r, c) of ours is column c, row r there.
    glm::mat4 g;
    // For example, m(0, 3) goes to g[3][0], where GLM keeps the x translation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            g[c][r] = m(r, c);
    return g;
}

// Callers convert before their timed loop, so the change of layout does not count towards Eigen's
// figures.
std::vector<Eigen::Matrix4f> eigenMats()
{
    std::vector<Eigen::Matrix4f> v;
    for (const MatrixF& m : inputs().mats)
        v.push_back(toEigen(m));
    return v;
}

std::vector<glm::mat4> glmMats()
{
    std::vector<glm::mat4> v;
    for (const MatrixF& m : inputs().mats)
        v.push_back(toGlm(m));
    return v;
}

// ---------------------------------------------------------------------------
// Matrix product

void Multiply_Quenor(benchmark::State& state)
{
    const auto& m = inputs().mats;
    MatrixF out;
    std::size_t i = 0;
    for (auto _ : state)
    {
        gMathFunctions.matrixMultiply(m[i % kCount], m[(i + 1) % kCount], out);
        // Marks the result as used; otherwise the optimiser could drop a product that nothing
        // reads.
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(Multiply_Quenor);

void Multiply_Eigen(benchmark::State& state)
{
    const auto m = eigenMats();
    Eigen::Matrix4f out;
    std::size_t i = 0;
    for (auto _ : state)
    {
        // noalias lets Eigen write the product straight into out instead of through a temporary.
        // It is valid because out is a local that overlaps neither factor.
        out.noalias() = m[i % kCount] * m[(i + 1) % kCount];
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(Multiply_Eigen);

void Multiply_GLM(benchmark::State& state)
{
    const auto m = glmMats();
    glm::mat4 out;
    std::size_t i = 0;
    for (auto _ : state)
    {
        out = m[i % kCount] * m[(i + 1) % kCount];
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(Multiply_GLM);

// ---------------------------------------------------------------------------
// Affine inverse: ours by transposition (slot 4) and by cofactors (slot 13),
// Eigen's isometry and affine inverses, GLM's affineInverse.

void AffineInverse_Quenor(benchmark::State& state)
{
    const auto& m = inputs().mats;
    std::size_t i = 0;
    for (auto _ : state)
    {
        // The inverse overwrites its argument, so it gets a copy of the shared matrix. That copy
        // is part of the measured time.
        MatrixF x = m[i % kCount];
        gMathFunctions.matrixAffineInverse(x);
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(AffineInverse_Quenor);

void AffineInverse_Eigen(benchmark::State& state)
{
    // Isometry3f tells Eigen that the matrix is a rotation plus a translation, so inverse() just
    // transposes the 3x3 part. With scale in the input the result would be wrong.
    std::vector<Eigen::Isometry3f> m;
    for (const auto& e : eigenMats())
        m.emplace_back(e);
    std::size_t i = 0;
    for (auto _ : state)
    {
        Eigen::Isometry3f x = m[i % kCount].inverse();
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(AffineInverse_Eigen);

void CofactorInverse_Quenor(benchmark::State& state)
{
    const auto& m = inputs().mats;
    std::size_t i = 0;
    for (auto _ : state)
    {
        MatrixF x = m[i % kCount];
        gMathFunctions.matrixInverse(x);
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(CofactorInverse_Quenor);

void CofactorInverse_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Affine3f> m;
    for (const auto& e : eigenMats())
        m.emplace_back(e);
    std::size_t i = 0;
    for (auto _ : state)
    {
        // The Affine hint makes Eigen invert the full 3x3 part, with scale and shear allowed, and
        // take the last row to be 0 0 0 1.
        Eigen::Affine3f x = m[i % kCount].inverse(Eigen::Affine);
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(CofactorInverse_Eigen);

void CofactorInverse_GLM(benchmark::State& state)
{
    const auto m = glmMats();
    std::size_t i = 0;
    for (auto _ : state)
    {
        glm::mat4 x = glm::affineInverse(m[i % kCount]);
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(CofactorInverse_GLM);

// ---------------------------------------------------------------------------
// General 4x4 inverse

void GeneralInverse_Quenor(benchmark::State& state)
{
    const auto& m = inputs().mats;
    std::size_t i = 0;
    for (auto _ : state)
    {
        MatrixF x = m[i % kCount];
        benchmark::DoNotOptimize(x.invertGeneral());
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(GeneralInverse_Quenor);

void GeneralInverse_Eigen(benchmark::State& state)
{
    const auto m = eigenMats();
    std::size_t i = 0;
    for (auto _ : state)
    {
        // A plain Matrix4f carries no promise about its last row, so this is the full 4x4 inverse.
        Eigen::Matrix4f x = m[i % kCount].inverse();
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(GeneralInverse_Eigen);

void GeneralInverse_GLM(benchmark::State& state)
{
    const auto m = glmMats();
    std::size_t i = 0;
    for (auto _ : state)
    {
        glm::mat4 x = glm::inverse(m[i % kCount]);
        benchmark::DoNotOptimize(x);
        ++i;
    }
}
BENCHMARK(GeneralInverse_GLM);

// ---------------------------------------------------------------------------
// Quaternion slerp

void Slerp_Quenor(benchmark::State& state)
{
    const auto& q = inputs().quats;
    const auto& t = inputs().ts;
    QuaternionF out;
    std::size_t i = 0;
    for (auto _ : state)
    {
        out.interpolate(q[i % kCount], q[(i + 1) % kCount], t[i % kCount]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(Slerp_Quenor);

void Slerp_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Quaternionf> q;
    for (const QuaternionF& x : inputs().quats)
        q.emplace_back(x.w, x.x, x.y, x.z);
    const auto& t = inputs().ts;
    Eigen::Quaternionf out;
    std::size_t i = 0;
    for (auto _ : state)
    {
        // slerp is called on the start quaternion and takes t before the end one, so this is the
        // same blend as interpolate(q[i], q[i + 1], t[i]).
        out = q[i % kCount].slerp(t[i % kCount], q[(i + 1) % kCount]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(Slerp_Eigen);

void Slerp_GLM(benchmark::State& state)
{
    std::vector<glm::quat> q;
    for (const QuaternionF& x : inputs().quats)
        q.emplace_back(x.w, x.x, x.y, x.z);
    const auto& t = inputs().ts;
    glm::quat out;
    std::size_t i = 0;
    for (auto _ : state)
    {
        out = glm::slerp(q[i % kCount], q[(i + 1) % kCount], t[i % kCount]);
        benchmark::DoNotOptimize(out);
        ++i;
    }
}
BENCHMARK(Slerp_GLM);

// ---------------------------------------------------------------------------
// Box through a matrix

void BoxTransform_Quenor(benchmark::State& state)
{
    const auto& m = inputs().mats;
    const auto& b = inputs().boxes;
    std::size_t i = 0;
    for (auto _ : state)
    {
        Box3F box = b[i % kCount];
        gMathFunctions.matrixMulBox(m[i % kCount], box.minExtents, box.maxExtents);
        benchmark::DoNotOptimize(box);
        ++i;
    }
}
BENCHMARK(BoxTransform_Quenor);

void BoxTransform_Eigen(benchmark::State& state)
{
    std::vector<Eigen::Affine3f> m;
    for (const auto& e : eigenMats())
        m.emplace_back(e);
    std::vector<Eigen::AlignedBox3f> b;
    for (const Box3F& x : inputs().boxes)
        b.emplace_back(Eigen::Vector3f(x.minExtents.x, x.minExtents.y, x.minExtents.z),
                       Eigen::Vector3f(x.maxExtents.x, x.maxExtents.y, x.maxExtents.z));
    std::size_t i = 0;
    for (auto _ : state)
    {
        Eigen::AlignedBox3f box = b[i % kCount].transformed(m[i % kCount]);
        benchmark::DoNotOptimize(box);
        ++i;
    }
}
BENCHMARK(BoxTransform_Eigen);

// GLM has no box type; this is the usual eight-corner transform written with it.
void BoxTransform_GLM(benchmark::State& state)
{
    const auto m = glmMats();
    const auto& b = inputs().boxes;
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Box3F& in = b[i % kCount];
        const glm::mat4& mat = m[i % kCount];
        // The minimum starts at the largest float and the maximum at the most negative one, so the
        // first corner replaces both.
        glm::vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
        // The three bits of c pick the extent per axis: c = 5 is binary 101, which gives maximum
        // x, minimum y and maximum z. The w of 1 lets the translation act on the corner.
        for (int c = 0; c < 8; ++c)
        {
            const glm::vec4 corner((c & 1) ? in.maxExtents.x : in.minExtents.x,
                                   (c & 2) ? in.maxExtents.y : in.minExtents.y,
                                   (c & 4) ? in.maxExtents.z : in.minExtents.z, 1.0f);
            const glm::vec3 p(mat * corner);
            mn = glm::min(mn, p);
            mx = glm::max(mx, p);
        }
        benchmark::DoNotOptimize(mn);
        benchmark::DoNotOptimize(mx);
        ++i;
    }
}
BENCHMARK(BoxTransform_GLM);
} // namespace

// BENCHMARK registers its function during static initialisation, and the main defined here runs
// the registered ones.
BENCHMARK_MAIN();
