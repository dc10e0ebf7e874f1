// The frustum saver, viewport parameters and the vertex-cache reordering of
// triangle lists (Forsyth's linear-speed optimisation).
#include "gfx/gfxUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "console/console.h"
#include "core/strings/frameScratchBuffer.h"

// Without a device the frustum keeps its default value, so a guard is only useful when made while
// the device exists.
GFXFrustumSaver::GFXFrustumSaver()
{
    if (GFXDevice* device = GFXDevice::get())
        mFrustum = device->getFrustum();
}

// Looks the device up again instead of keeping a pointer, so a device that is gone by now is
// simply skipped.
GFXFrustumSaver::~GFXFrustumSaver()
{
    if (GFXDevice* device = GFXDevice::get())
        device->setFrustum(mFrustum, true);
}

// Both sizes become floats before dividing; integer division would cut nearly every result to 0. A
// viewport at (200, 150) of 400 x 300 in an 800 x 600 target gives (0.25, 0.25, 0.5, 0.5). Neither
// target side may be zero.
void computeTargetViewportParams(const Point2I& targetSize, const RectI& viewport, Point4F& out)
{
    const float width = static_cast<float>(targetSize.x);
    const float height = static_cast<float>(targetSize.y);
    out.x = static_cast<float>(viewport.point.x) / width;
    out.y = static_cast<float>(viewport.point.y) / height;
    out.z = static_cast<float>(viewport.extent.x) / width;
    out.w = static_cast<float>(viewport.extent.y) / height;
    GFXDevice* device = GFXDevice::get();
    if (device && device->adapterType() == Direct3D9)
    {
        // Direct3D 9 puts pixel centres on whole coordinates but texel centres on halves, hence
        // the shift. For a width of 800 it is 0.000625.
        out.x += 0.5f / width;
        out.y += 0.5f / height;
    }
}

// ---- Triangle reordering ------------------------------------------------------------

namespace
{
constexpr std::uint32_t kCacheSize = 32;

// One record per vertex, holding its place in the simulated cache and the triangles that still
// need it.
struct CacheVertex
{
    // -1 while the vertex is outside the simulated cache.
    std::int32_t cachePosition;
    float score;
    // Entries filled in the triangle list. It does not shrink on emission; emitted entries become
    // -1 instead.
    std::uint32_t numTriangles;
    std::uint32_t numUnemitted;
    // Points into the shared triangleLists array and owns nothing, so that array must not be
    // resized while records are in use.
    std::int32_t* triangles;
};

struct CacheTriangle
{
    bool emitted;
    float score;
    // Record numbers, which differ from the caller's indices when the records are compacted.
    std::uint32_t vertices[3];
};

// The two parts of a vertex score, tabled once: the cache part for every
// position and the valence part for the counts most vertices have. The
// tables hold exactly what the formulas give.
constexpr std::uint32_t kValenceTableSize = 64;

// The first three positions belong to the triangle just emitted and score alike, since its corner
// order means nothing. From there the score falls from 1.0 at position 3 to about 0.66 at 10 and
// nearly 0 at 31. Raising kCacheSize needs a smaller factor, or the base turns negative and pow
// returns NaN.
float cachePartOf(std::int32_t position)
{
    if (position < 3)
        return 0.75f;
    return std::pow(1.0f - static_cast<float>(position - 3) * 0.03448276f, 1.5f);
}

// Favours vertices with few triangles left, so stragglers are finished early: 1 left gives 2.0, 4
// give 1.0, 16 give 0.5. Zero would give infinity, so vertexScore returns before asking.
float valencePartOf(std::uint32_t unemitted)
{
    return 2.0f * std::pow(static_cast<float>(unemitted), -0.5f);
}

struct ScoreTables
{
    ScoreTables()
    {
        for (std::uint32_t i = 0; i < kCacheSize; ++i)
            cache[i] = cachePartOf(static_cast<std::int32_t>(i));
        for (std::uint32_t n = 1; n < kValenceTableSize; ++n)
            valence[n] = valencePartOf(n);
    }
    float cache[kCacheSize] = {};
    float valence[kValenceTableSize] = {};
};

float vertexScore(const CacheVertex& vertex)
{
    // Built on the first call and shared by later ones.
    static const ScoreTables tables;
    // A finished vertex has no triangle left to attract.
    if (vertex.numUnemitted == 0)
        return -1.0f;
    float cachePart = 0.0f;
    if (vertex.cachePosition >= 0)
        cachePart = vertex.cachePosition < static_cast<std::int32_t>(kCacheSize)
                        ? tables.cache[vertex.cachePosition]
                        : cachePartOf(vertex.cachePosition);
    return cachePart + (vertex.numUnemitted < kValenceTableSize ? tables.valence[vertex.numUnemitted]
                                                                : valencePartOf(vertex.numUnemitted));
}

// The best and the runner-up; only a strictly higher score replaces the
// best, and the runner-up scores below it (a tie with the best is neither).
struct TrianglePick
{
    std::int32_t best = -1;
    float bestScore = -1.0f;
    std::int32_t next = -1;
    float nextScore = -1.0f;

    // Scores 3, 5, 4 in that order leave 5 as best and 4 as runner-up: the 5 demotes the 3, then
    // the 4 replaces it.
    void consider(std::int32_t triangle, float score)
    {
        if (score > bestScore)
        {
            // After clearBest the best score is -1 while a runner-up may remain; this test keeps
            // the empty best from overwriting it.
            if (bestScore > nextScore)
            {
                next = best;
                nextScore = bestScore;
            }
            best = triangle;
            bestScore = score;
        }
        else if (score < bestScore && score > nextScore)
        {
            next = triangle;
            nextScore = score;
        }
    }
    // The runner-up is kept on purpose, as a fallback for a step that finds no candidates around
    // the cache.
    void clearBest()
    {
        best = -1;
        bestScore = -1.0f;
    }
};

// Records from the frame scratch buffer while they fit; a mesh too large
// for it takes them from the heap instead of ending the process.
template <typename T>
class ScratchRecords
{
public:
    // Neither path gives the records defined contents, so the user must fill each one before
    // reading it. The scratch path runs no destructors either, so T must not need one.
    explicit ScratchRecords(std::uint32_t count) : mSaved(FrameScratchBuffer::getWatermark())
    {
        // Worked in 64 bits: 200 million records of 24 bytes would wrap a 32-bit size and seem to
        // fit.
        const std::uint64_t bytes = static_cast<std::uint64_t>(count) * sizeof(T) + 4;
        if (bytes <= FrameScratchBuffer::Size - mSaved)
            mData = static_cast<T*>(FrameScratchBuffer::alloc(static_cast<std::uint32_t>(bytes)));
        else
        {
            mHeap.reset(new T[count]);
            mData = mHeap.get();
        }
    }
    // Restoring the watermark releases everything allocated after it, so these objects must die in
    // reverse order of construction, as locals do.
    ~ScratchRecords()
    {
        if (!mHeap)
            FrameScratchBuffer::setWatermark(mSaved);
    }
    ScratchRecords(const ScratchRecords&) = delete;
    ScratchRecords& operator=(const ScratchRecords&) = delete;

    T& operator[](std::uint32_t i) { return mData[i]; }

private:
    std::uint32_t mSaved;
    std::unique_ptr<T[]> mHeap;
    T* mData = nullptr;
};
} // namespace

// Greedy: emits the best-scoring triangle, moves its corners to the front of a simulated cache,
// then rescores only triangles touching that cache. The input is fully read before the first
// write, so out may be the same array as in.
void reorderTrianglesForVertexCache(std::uint32_t vertexCount, std::uint32_t indexCount, const std::uint32_t* in,
                                    std::uint32_t* out)
{
    if (indexCount == 0)
        return;
    if (vertexCount == 0)
    {
        // This copy and the one for refused input cover the whole list, including trailing indices
        // that form no triangle.
        std::memmove(out, in, static_cast<std::size_t>(indexCount) * sizeof(std::uint32_t));
        return;
    }
    // Index lists come from shape files: one past the vertices would reach
    // outside the vertex records.
    for (std::uint32_t i = 0; i < indexCount; ++i)
        if (in[i] >= vertexCount)
        {
            Con::errorLine("reorderTrianglesForVertexCache - index %u at %u is not below the vertex count %u",
                           in[i], i, vertexCount);
            std::memmove(out, in, static_cast<std::size_t>(indexCount) * sizeof(std::uint32_t));
            return;
        }

    // A vertex count far above the indices (or a list naming a few far-apart
    // vertices) must not size the records: then they are kept only for the
    // vertices the triangles use, numbered in the order of their indices.
    // Records are only names to the ordering, so the output is the same.
    const std::uint32_t triangleCount = indexCount / 3;
    std::vector<std::uint32_t> usedVertices;
    // With 100000 vertices and the triangles 7, 90000, 12 and 12, 90000, 50, the records are for
    // 7, 12, 50 and 90000, and index 90000 becomes record 3.
    const bool compact = vertexCount > indexCount;
    if (compact)
    {
        usedVertices.assign(in, in + static_cast<std::size_t>(triangleCount) * 3);
        std::sort(usedVertices.begin(), usedVertices.end());
        usedVertices.erase(std::unique(usedVertices.begin(), usedVertices.end()), usedVertices.end());
        vertexCount = static_cast<std::uint32_t>(usedVertices.size());
    }
    // The search hits exactly, because each index passed in was copied into usedVertices above.
    const auto recordOf = [&usedVertices, compact](std::uint32_t index)
    {
        return compact ? static_cast<std::uint32_t>(
                             std::lower_bound(usedVertices.begin(), usedVertices.end(), index) -
                             usedVertices.begin())
                       : index;
    };
    const auto indexOf = [&usedVertices, compact](std::uint32_t record)
    { return compact ? usedVertices[record] : record; };
    ScratchRecords<CacheVertex> vertices(vertexCount);
    ScratchRecords<CacheTriangle> triangles(triangleCount);

    for (std::uint32_t v = 0; v < vertexCount; ++v)
        vertices[v] = CacheVertex{-1, 0.0f, 0, 0, nullptr};
    for (std::uint32_t t = 0; t < triangleCount; ++t)
    {
        CacheTriangle& triangle = triangles[t];
        triangle.emitted = false;
        triangle.score = 0.0f;
        for (std::uint32_t j = 0; j < 3; ++j)
        {
            triangle.vertices[j] = recordOf(in[t * 3 + j]);
            // Counts corners, not triangles: one naming a vertex twice counts twice, gets two list
            // entries and is taken off twice on emission.
            ++vertices[triangle.vertices[j]].numUnemitted;
        }
    }

    // Every vertex's triangle list lies in one array of 3T entries.
    std::vector<std::int32_t> triangleLists(static_cast<std::size_t>(triangleCount) * 3);
    // Running sums of the counts split the array: counts 2, 1, 3 start at 0, 2 and 3. Nothing is
    // cached yet, so these scores are the valence part alone.
    std::size_t listStart = 0;
    for (std::uint32_t v = 0; v < vertexCount; ++v)
    {
        vertices[v].triangles = triangleLists.data() + listStart;
        listStart += vertices[v].numUnemitted;
        vertices[v].score = vertexScore(vertices[v]);
    }

    // Needs the list starts and vertex scores from the loop above. numTriangles serves as the fill
    // cursor and ends at the vertex's corner count.
    TrianglePick pick;
    for (std::uint32_t t = 0; t < triangleCount; ++t)
    {
        CacheTriangle& triangle = triangles[t];
        for (std::uint32_t vertex : triangle.vertices)
        {
            CacheVertex& v = vertices[vertex];
            v.triangles[v.numTriangles++] = static_cast<std::int32_t>(t);
            triangle.score += v.score;
        }
        pick.consider(static_cast<std::int32_t>(t), triangle.score);
    }

    std::vector<std::uint32_t> cache;
    // One step can add three vertices before the cache is trimmed.
    cache.reserve(kCacheSize + 3);
    std::vector<std::uint32_t> collected;
    // Holds the step in which a triangle was last collected, which spares clearing marks each
    // time. Steps count from 1, so 0 means not yet.
    std::vector<std::uint32_t> collectedStamp(triangleCount, 0);
    std::uint32_t step = 0;
    std::uint32_t firstLeft = 0;

    for (std::uint32_t written = 0; written < triangleCount * 3;)
    {
        // Neither the cache nor the runner-up offered a triangle, so the remaining ones are
        // searched. At least one is left while written is short of the total, which ends the skip
        // loop in bounds.
        if (pick.best < 0)
        {
            // Every triangle before the first one left has been emitted, so
            // the scan starts there.
            while (triangles[firstLeft].emitted)
                ++firstLeft;
            pick = TrianglePick();
            for (std::uint32_t t = firstLeft; t < triangleCount; ++t)
                if (!triangles[t].emitted)
                    pick.consider(static_cast<std::int32_t>(t), triangles[t].score);
            if (pick.best < 0)
                pick.best = static_cast<std::int32_t>(firstLeft);
        }

        const auto emittedIndex = static_cast<std::uint32_t>(pick.best);
        CacheTriangle& emitted = triangles[emittedIndex];
        for (std::uint32_t vertex : emitted.vertices)
        {
            out[written++] = indexOf(vertex);
            CacheVertex& v = vertices[vertex];
            --v.numUnemitted;
            // Clears one entry per corner and stops, to match the two entries of a repeated
            // vertex.
            for (std::uint32_t k = 0; k < v.numTriangles; ++k)
                if (v.triangles[k] == pick.best)
                {
                    v.triangles[k] = -1;
                    break;
                }
            // Most recently used first.
            auto found = std::find(cache.begin(), cache.end(), vertex);
            if (found != cache.end())
                cache.erase(found);
            cache.insert(cache.begin(), vertex);
        }
        emitted.emitted = true;

        ++step;
        collected.clear();
        // Runs before the cache is trimmed so that vertices pushed past the end still get their
        // position reset.
        for (std::uint32_t position = 0; position < cache.size(); ++position)
        {
            CacheVertex& v = vertices[cache[position]];
            if (position >= kCacheSize)
            {
                v.cachePosition = -1;
                continue;
            }
            // Must be set before the score, which reads it.
            v.cachePosition = static_cast<std::int32_t>(position);
            v.score = vertexScore(v);
            // A vertex with nothing left lists only emitted triangles.
            if (v.numUnemitted == 0)
                continue;
            for (std::uint32_t k = 0; k < v.numTriangles; ++k)
            {
                const std::int32_t t = v.triangles[k];
                // A triangle sharing several cached vertices is collected once.
                if (t >= 0 && collectedStamp[static_cast<std::uint32_t>(t)] != step)
                {
                    collectedStamp[static_cast<std::uint32_t>(t)] = step;
                    collected.push_back(static_cast<std::uint32_t>(t));
                }
            }
        }
        if (cache.size() > kCacheSize)
            cache.resize(kCacheSize);

        pick.clearBest();
        // A separate pass, because a triangle's sum is right only after all cached vertices have
        // their new scores.
        for (std::uint32_t t : collected)
        {
            CacheTriangle& triangle = triangles[t];
            if (triangle.emitted)
                continue;
            triangle.score = vertices[triangle.vertices[0]].score + vertices[triangle.vertices[1]].score +
                             vertices[triangle.vertices[2]].score;
            pick.consider(static_cast<std::int32_t>(t), triangle.score);
        }
        // Falls back to the runner-up of an earlier step, which may have been emitted since and is
        // therefore checked. It is dropped either way, so it is not tried twice.
        if (pick.best < 0 && pick.next >= 0)
        {
            if (!triangles[static_cast<std::uint32_t>(pick.next)].emitted)
            {
                pick.best = pick.next;
                pick.bestScore = pick.nextScore;
            }
            pick.next = -1;
            pick.nextScore = -1.0f;
        }
    }
}

// 300.7 in 8 bits gives 300 - 256 = 44, and -1 in 5 bits gives 31. A width of 0 or above 8 gives
// 0.
std::uint32_t truncatedChannelBits(double scaled, std::uint32_t bits)
{
    const double whole = std::trunc(scaled);
    if (!std::isfinite(whole) || bits == 0 || bits > 8)
        return 0;
    const double span = static_cast<double>(1u << bits);
    double low = std::fmod(whole, span);
    // fmod keeps the sign of its first argument, so negatives are lifted into the range before the
    // unsigned conversion.
    if (low < 0.0)
        low += span;
    return static_cast<std::uint32_t>(low);
}

std::uint8_t saturatedChannelByte(double scaled)
{
    // Only NaN differs from itself. clamp would let it through, and converting it to an integer is
    // undefined.
    if (!(scaled == scaled))
        return 0;
    return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// Clamping comes before the cast, as converting an out-of-range double is undefined: 3e9 gives
// 2147483647. Both limits are exact in a double, and infinities end at them.
std::int32_t saturatedInt32(double value)
{
    if (!(value == value))
        return 0;
    return static_cast<std::int32_t>(std::clamp(value, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}
