// A triangle mesh of the unit sphere refined on demand: level 0 is an
// octahedron, each further level splits every triangle into four.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/mPoint3.h"

class SubdividedSphere
{
public:
    struct Triangle
    {
        Point3F corners[3];
        /// (c1 - c0) x (c2 - c0), not normalised; points towards the centre.
        Point3F normal;
    };
    struct Mesh
    {
        std::uint32_t count;
        const Triangle* triangles;
    };
    /// Level 8 already holds 524,288 triangles (24 MiB); deeper levels are
    /// refused rather than allocated.
    static constexpr std::uint32_t MaxLevel = 8;

    SubdividedSphere();
    SubdividedSphere(const SubdividedSphere&) = delete;
    SubdividedSphere& operator=(const SubdividedSphere&) = delete;

    /// The mesh of a level, building the missing levels below it; null (with
    /// an error line) for a level above MaxLevel.
    [[nodiscard]] const Mesh* getLevel(std::uint32_t level);
    std::uint32_t getNumLevels() const { return std::uint32_t(mLevels.size()); }

private:
    std::vector<Mesh> mLevels;
    // Storage of levels 1 and up; level 0 is the shared static octahedron.
    std::vector<std::unique_ptr<Triangle[]>> mOwned;
};
