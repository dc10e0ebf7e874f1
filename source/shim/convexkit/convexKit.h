// The convex decomposition kit's best-fit operations: an oriented box
// (Bullet's convex decomposition extras), a minimal sphere and a capsule
// around a point set. Matrices are in the kit's layout: sixteen floats whose
// rows 0 to 2 are the primitive's axes and whose row 3 (elements 12 to 14)
// is its centre.
//
// Tests install fixed answers (FakeAnswers) instead of fitting.
//
// Contract: points are count positions of three floats, stride bytes apart;
// count 0 answers a zero-sized primitive at the origin. Main thread only
// while fake answers are installed.
#pragma once

#include <cstdint>

namespace ConvexKit
{
/// Full edge lengths along the matrix's three axes; the brute-force flag
/// asks for the thorough search (the only one the kit has).
void computeBestFitOBB(std::uint32_t count, const float* points, std::uint32_t stride, float* sides,
                       float* matrix, bool bruteForce);
/// The smallest sphere holding every point: its radius (returned) and centre.
float computeBestFitSphere(std::uint32_t count, const float* points, std::uint32_t stride, float* center);
/// A capsule holding every point: the radius of its cylinder and caps, the
/// cylinder's length between the cap centres and the matrix, whose second
/// axis is the capsule's.
void computeBestFitCapsule(std::uint32_t count, const float* points, std::uint32_t stride, float& radius,
                           float& height, float* matrix, bool bruteForce);

/// Answers the operations give, while installed, whatever the points.
struct FakeAnswers
{
    float boxSides[3] = {1.0f, 1.0f, 1.0f};
    float boxMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float sphereCenter[3] = {0.0f, 0.0f, 0.0f};
    float sphereRadius = 1.0f;
    float capsuleRadius = 1.0f;
    float capsuleHeight = 1.0f;
    float capsuleMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

/// Installs answers for its lifetime (the previous ones come back after).
class FakeAnswerScope
{
public:
    explicit FakeAnswerScope(const FakeAnswers& answers);
    ~FakeAnswerScope();
    FakeAnswerScope(const FakeAnswerScope&) = delete;
    FakeAnswerScope& operator=(const FakeAnswerScope&) = delete;

private:
    const FakeAnswers* mPrevious;
};
} // namespace ConvexKit
