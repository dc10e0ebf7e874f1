// Bolt: one visible lightning bolt, a jagged camera-facing strip from a
// point in the sky to a point on the ground. A major path of a few nodes
// runs from start to end, minor paths fill in the detail between every two
// major nodes, and random branches fork off the major nodes. The bolt also
// keeps its own timing: hidden for a delay, full for a while, then fading.
//
// Contract: every random draw of the paths and branches comes from
// globalRandom (the cone directions from the math library's generator). A
// path holds at most MaxNodes nodes. Drawing goes through ImmediatePrim with
// the caller's colour, texture and state block. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mPoint3.h"

struct BoltNode
{
    Point3F point{0.0f, 0.0f, 0.0f};
    /// Unit vector toward the path's end, aiming the next step.
    Point3F direction{0.0f, 0.0f, 0.0f};
};

struct BoltPath
{
    static constexpr std::uint32_t MaxNodes = 10;

    BoltNode nodes[MaxNodes];
    Point3F start{0.0f, 0.0f, 0.0f};
    Point3F end{0.0f, 0.0f, 0.0f};
    /// At most MaxNodes.
    std::uint32_t numNodes = 0;
    /// Degrees.
    float maxAngle = 0.0f;

    /// Walks from start to end: every step turns at most maxAngle from the
    /// direction toward the end; the last node is exactly the end.
    void generate();
};

class Bolt
{
public:
    /// Builds the major path, then the minor paths.
    void generate();
    /// Adds the random branches; call after generate.
    void spawnBranches();
    /// Ages the bolt by seconds.
    void update(float seconds);
    /// Draws the bolt and its branches facing the camera, with the current
    /// immediate-mode colour, texture and state block.
    void render(const Point3F& cameraPosition);
    /// Rebuilds the minor paths between the major nodes, keeping storage.
    void buildDetailPaths();

    BoltPath majorPath;
    std::vector<BoltPath> minorPaths;
    /// Every branch of the whole tree lives in the top bolt's list.
    std::vector<Bolt> branches;
    float lifetime = 1.0f;
    float elapsedTime = 0.0f;
    float fadeTime = 0.0f;
    bool isFading = false;
    float percentFade = 0.0f;
    bool startRender = false;
    float renderTime = 0.0f;
    float width = 0.1f;
    Point3F startPoint{0.0f, 0.0f, 0.0f};
    Point3F endPoint{0.0f, 0.0f, 0.0f};
    std::uint32_t numMajorNodes = 0;
    float maxMajorAngle = 0.0f;
    std::uint32_t numMinorNodes = 0;
    float maxMinorAngle = 0.0f;

private:
    void addBranch(const Point3F& start, const Point3F& end, std::int32_t depth, float branchWidth);
    void renderPath(const BoltPath& path, const Point3F& cameraPosition, bool last) const;
};
