// Lightning bolt geometry (constrained random walks and branching), ageing
// and the camera-facing strip.
#include "qnr/fx/lightningBolt.h"

#include <algorithm>
#include <cmath>

#include "gfx/immediatePrim.h"
#include "math/mRandom.h"
#include "math/mathUtils.h"

namespace
{
/// A chance test on the global generator.
bool boltChance(float threshold)
{
    // A draw equal to the threshold passes. Each call consumes one value of the shared generator,
    // so adding or reordering tests changes the shapes that follow.
    return !(static_cast<float>(globalRandom.nextInt()) * (1.0f / 2147483648.0f) > threshold);
}

Point3F boltDirection(const Point3F& from, const Point3F& to)
{
    Point3F direction = to - from;
    direction.normalizeSafe();
    return direction;
}
} // namespace

// Walks from start towards end, aiming again at end after every interior node. The first and last
// nodes are pinned, so two nodes give a straight line without random draws, and a single node
// stays at start.
void BoltPath::generate()
{
    const std::uint32_t count = std::min(numNodes, MaxNodes);
    if (count == 0)
        return;
    const Point3F delta = end - start;
    const float length = delta.length();
    const float segment = count > 1 ? length / static_cast<float>(count - 1) : 0.0f;
    // Length a step needs to still advance one segment when it leaves at maxAngle, which has to
    // stay below 90 degrees. With length 100, 11 nodes and 60 degrees, segment is 10 and steps
    // range from 10 to 20.
    const float longest = segment / std::cos(maxAngle * 3.1415927f / 180.0f);
    Point3F direction = delta;
    direction.normalizeSafe();

    for (std::uint32_t i = 0; i < count; ++i)
    {
        BoltNode& node = nodes[i];
        if (i == 0)
        {
            node.point = start;
            node.direction = direction;
        }
        else if (i == count - 1)
        {
            node.point = end;
            node.direction = nodes[i - 1].direction;
        }
        else
        {
            const BoltNode& previous = nodes[i - 1];
            const float r = globalRandom.nextFloat();
            const float stepLength = r * (longest - segment) + segment;
            const Point3F step =
                MathUtils::randomDirectionInCone(previous.direction, 0.0f, maxAngle, 0.0f, 360.0f);
            node.point = previous.point + step * stepLength;
            // The next cone opens around the line to end, not around the step just taken, which
            // keeps deviations from adding up.
            node.direction = boltDirection(node.point, end);
        }
    }
}

void Bolt::generate()
{
    majorPath.start = startPoint;
    majorPath.end = endPoint;
    // generate() clamps only its local count; the loops over majorPath.numNodes rely on this clamp
    // to stay inside the node array.
    majorPath.numNodes = std::min(numMajorNodes, BoltPath::MaxNodes);
    majorPath.maxAngle = maxMajorAngle;
    majorPath.generate();
    buildDetailPaths();
}

// Replaces the detail with one path per pair of neighbouring major nodes, so 10 major nodes give 9
// paths. Neighbours share an end point, which renderPath relies on to join them.
void Bolt::buildDetailPaths()
{
    minorPaths.clear();
    if (majorPath.numNodes <= 1)
        return;
    for (std::uint32_t i = 0; i + 1 < majorPath.numNodes; ++i)
    {
        BoltPath path;
        path.start = majorPath.nodes[i].point;
        path.end = majorPath.nodes[i + 1].point;
        path.numNodes = std::min(numMinorNodes, BoltPath::MaxNodes);
        path.maxAngle = maxMinorAngle;
        path.generate();
        minorPaths.push_back(path);
    }
}

// Reads the major path, so generate() must run first. Branches are appended; a second call adds to
// the existing ones.
void Bolt::spawnBranches()
{
    if (majorPath.numNodes <= 1)
        return;
    for (std::uint32_t i = 0; i + 1 < majorPath.numNodes; ++i)
    {
        if (!boltChance(0.3f))
            continue;
        const Point3F start = majorPath.nodes[i].point;
        const Point3F delta = majorPath.nodes[i + 1].point - start;
        const float length = std::sqrt(delta.lenSquared());
        Point3F direction = delta;
        direction.normalizeSafe();
        const Point3F step = MathUtils::randomDirectionInCone(direction, 20.0f, 40.0f, 0.0f, 360.0f);
        // Gives the branch 0.5 to 1.5 times the length of its major segment: 5 to 15 for a segment
        // of 10.
        const float t = globalRandom.nextFloat() + 0.5f;
        addBranch(start, start + step * (t * length), 4, width * 0.3f);
    }
}

// Every descendant goes into this bolt's own list, not into its parent branch, so the list stays
// flat. Starting at depth 4, one call adds at most 1 + 2 + 4 + 8 = 15 branches.
void Bolt::addBranch(const Point3F& start, const Point3F& end, std::int32_t depth, float branchWidth)
{
    if (depth == 0 || !boltChance(0.7f))
        return;
    // From a width of 1.2 the children would get 0.36 and are raised to 0.75.
    const float clampedWidth = std::max(0.75f, branchWidth);
    const Point3F delta = end - start;
    const float length = delta.length();
    Point3F direction = delta;
    direction.normalizeSafe();

    Bolt branch;
    branch.startPoint = start;
    branch.endPoint = end;
    branch.width = clampedWidth;
    branch.lifetime = 1.0f;
    // update() doesn't reach branches, so without this render() would skip them.
    branch.startRender = true;
    branch.numMajorNodes = 3;
    branch.maxMajorAngle = 30.0f;
    branch.numMinorNodes = 3;
    branch.maxMinorAngle = 10.0f;
    branch.generate();
    branches.push_back(std::move(branch));

    const Point3F step1 = MathUtils::randomDirectionInCone(direction, 10.0f, 45.0f, 0.0f, 360.0f);
    const float t1 = globalRandom.nextFloat() + 0.5f;
    const Point3F end1 = end + step1 * (t1 * length);
    const Point3F step2 = MathUtils::randomDirectionInCone(direction, 10.0f, 45.0f, 0.0f, 360.0f);
    const float t2 = globalRandom.nextFloat() + 0.5f;
    const Point3F end2 = end + step2 * (t2 * length);
    addBranch(end, end1, depth - 1, clampedWidth * 0.3f);
    addBranch(end, end2, depth - 1, clampedWidth * 0.3f);
}

void Bolt::update(float seconds)
{
    elapsedTime += seconds;
    // Fading is tested first, so a bolt always starts unfaded.
    if (elapsedTime > fadeTime)
    {
        isFading = true;
        percentFade = elapsedTime / lifetime + fadeTime / lifetime;
    }
    if (elapsedTime > renderTime && !startRender)
    {
        // The clock first measures the delay, then restarts to time the fade. A fade flagged
        // during a delay longer than fadeTime is cleared here.
        startRender = true;
        isFading = false;
        elapsedTime = 0.0f;
    }
}

void Bolt::render(const Point3F& cameraPosition)
{
    if (!startRender)
        return;
    // The fine detail flickers until the bolt fades; then its shape freezes.
    if (!isFading)
        buildDetailPaths();

    // An upper bound: all paths but the last leave out their final node. Three paths of 3 nodes
    // reserve 18 vertices and emit 14.
    std::uint32_t reserved = 0;
    for (const BoltPath& path : minorPaths)
        reserved += 2 * std::min(path.numNodes, BoltPath::MaxNodes);
    if (reserved > 0)
    {
        ImmediatePrim::begin(GFXTriangleStrip, reserved);
        for (std::size_t k = 0; k < minorPaths.size(); ++k)
            renderPath(minorPaths[k], cameraPosition, k + 1 == minorPaths.size());
        ImmediatePrim::end();
    }

    for (Bolt& branch : branches)
    {
        // Passed on before drawing, so the branch's detail freezes in the same frame as the
        // parent's.
        if (isFading)
            branch.isFading = true;
        branch.render(cameraPosition);
    }
}

void Bolt::renderPath(const BoltPath& path, const Point3F& cameraPosition, bool last) const
{
    const std::uint32_t count = std::min(path.numNodes, BoltPath::MaxNodes);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const bool lastNode = i + 1 == count;
        // The next path starts at the same point.
        if (lastNode && !last)
            continue;
        const Point3F& point = path.nodes[i].point;
        Point3F along;
        if (!lastNode)
            along = path.nodes[i + 1].point - point;
        else if (i > 0)
            along = point - path.nodes[i - 1].point;
        else
            along = Point3F(0.0f, 0.0f, 0.0f);
        along.normalizeSafe();
        // Perpendicular to both the view line and the path, which turns the strip's flat side to
        // the camera. A width of 2.5 puts the vertices 1.25 to either side.
        Point3F side = mCross(point - cameraPosition, along);
        side.normalize();
        side *= width * 0.5f;
        const float u = static_cast<float>(i % 2);
        ImmediatePrim::texCoord2f(u, 1.0f);
        ImmediatePrim::vertex3fv(point - side);
        ImmediatePrim::texCoord2f(u, 0.0f);
        ImmediatePrim::vertex3fv(point + side);
    }
}
