// Terrain collision: convex pieces for the squares under a box, triangles
// into polygon lists, and ray casts down the grid map's quadtree.
#include "terrain/terrCollision.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "collision/abstractPolyList.h"
#include "collision/rayHitInfo.h"
#include "terrain/terrData.h"

namespace
{
/// Features of one convex kind as point numbers.
struct TerrainFeatureSet
{
    // Rows of edges beyond edgeCount, and rows of faces beyond faceCount, are zero filler and must
    // not be read.
    std::uint32_t edgeCount;
    // Point numbers index TerrainConvex::point: 0 is (x, y), 1 is (x, y + 1), 2 is (x + 1, y + 1)
    // and 3 is (x + 1, y).
    std::uint32_t edges[3][2];
    std::uint32_t faceCount;
    /// Triangle number, then its three points.
    std::uint32_t faces[2][4];
};

// Rows: whole square, half with triangle 0, half with triangle 1; columns:
// split45 clear, set.
constexpr TerrainFeatureSet kTerrainFeatures[3][2] = {
    {{3, {{0, 1}, {1, 2}, {1, 3}}, 2, {{0, 0, 1, 3}, {1, 1, 2, 3}}},
     {3, {{0, 1}, {1, 2}, {0, 2}}, 2, {{0, 0, 1, 2}, {1, 0, 2, 3}}}},
    {{1, {{0, 1}}, 1, {{0, 0, 1, 3}}}, {2, {{0, 1}, {1, 2}}, 1, {{0, 0, 1, 2}}}},
    {{2, {{1, 2}, {3, 1}}, 1, {{1, 1, 2, 3}}}, {1, {{0, 2}}, 1, {{1, 0, 2, 3}}}},
};

/// The last ray cast, kept for the debug view.
Point3F gTerrainLastRayStart(0.0f, 0.0f, 0.0f);
Point3F gTerrainLastRayEnd(0.0f, 0.0f, 0.0f);

// Stands for a crossing that does not happen: it lies far past the ray's 0..1 range, so the
// comparisons with a piece's end reject it without a separate flag.
constexpr float kTerrainNever = 1e20f;
/// Columns one polygon-list call emits at most.
constexpr std::uint32_t kTerrainMaxColumns = 256;

/// Box z in metres to stored height units, saturating.
std::uint16_t terrainBoxHeight(float z)
{
    return TerrainFile::metresToHeight(z);
}
} // namespace

// ---- TerrainConvex ------------------------------------------------------------

TerrainConvex::TerrainConvex()
{
    mType = TerrainConvexType;
}

// The base is built fresh instead of copied, so the copy starts outside the lists its source is
// linked into. square and halfA are not taken over either; collectConvexes sets them after
// copying.
TerrainConvex::TerrainConvex(const TerrainConvex& other) : Convex()
{
    mType = TerrainConvexType;
    mObject = other.mObject;
    split45 = other.split45;
    squareId = other.squareId;
    material = other.material;
    for (int i = 0; i < 4; ++i)
        point[i] = other.point[i];
    normal[0] = other.normal[0];
    normal[1] = other.normal[1];
    box = other.box;
}

// One list head shared by the pieces of every terrain; collectConvexes links new pieces here and
// clears the unreferenced ones at its start.
Convex& TerrainConvex::getList()
{
    static Convex sList;
    return sList;
}

// A null square means the piece is the whole square with four points; otherwise it is one triangle
// of a pair. The point numbers must agree with kTerrainFeatures, which names edges and faces by
// the same numbers.
std::uint32_t TerrainConvex::vertices(std::uint32_t out[4]) const
{
    if (!square)
    {
        for (std::uint32_t i = 0; i < 4; ++i)
            out[i] = i;
        return 4;
    }
    // Indexed by halfA, then split45: triangle 0 without the split is {0, 1, 3}, and triangle 1
    // with it is {0, 2, 3}.
    static constexpr std::uint32_t kHalves[2][2][3] = {{{1, 2, 3}, {0, 2, 3}}, {{0, 1, 3}, {0, 1, 2}}};
    const std::uint32_t* list = kHalves[halfA ? 1 : 0][split45 ? 1 : 0];
    std::copy_n(list, 3, out);
    return 3;
}

// Tests the piece's own points and returns the one farthest along v, in object space. On a tie the
// earlier point stays, because the comparison is strict.
Point3F TerrainConvex::support(const VectorF& v) const
{
    std::uint32_t list[4];
    const std::uint32_t count = vertices(list);
    std::uint32_t best = list[0];
    float bestDot = mDot(point[best], v);
    for (std::uint32_t i = 1; i < count; ++i)
    {
        const float d = mDot(point[list[i]], v);
        if (d > bestDot)
        {
            bestDot = d;
            best = list[i];
        }
    }
    return point[best];
}

namespace
{
const TerrainFeatureSet& terrainFeaturesOf(const TerrainConvex& convex)
{
    // The row must follow the same rule as vertices(): a table row names points that the matching
    // vertex list contains.
    const int kind = !convex.square ? 0 : convex.halfA ? 1 : 2;
    return kTerrainFeatures[kind][convex.split45 ? 1 : 0];
}

/// Position of point number p inside the convex's vertex list.
std::uint32_t terrainVertexSlot(const std::uint32_t* list, std::uint32_t count, std::uint32_t p)
{
    // Turns a point number into its index in the shortened list: point 3 in {0, 1, 3} is slot 2.
    // The final 0 is not reached for the tables here, since their points are all in the list.
    for (std::uint32_t i = 0; i < count; ++i)
        if (list[i] == p)
            return i;
    return 0;
}
} // namespace

void TerrainConvex::getFeatures(const MatrixF& m, const VectorF&, ContactFeatures* features)
{
    features->material = nullptr;
    features->object = mObject;
    std::uint32_t list[4];
    const std::uint32_t count = vertices(list);
    // The feature lists may already hold another piece's vertices, so edges and faces are offset
    // by the count found on entry.
    const std::uint32_t base = features->mVertexList.size();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Point3F p;
        m.mulP(point[list[i]], p);
        features->mVertexList.push_back(p);
    }
    const TerrainFeatureSet& set = terrainFeaturesOf(*this);
    for (std::uint32_t e = 0; e < set.edgeCount; ++e)
    {
        ContactFeatures::FeatureEdge edge;
        edge.vertex[0] = base + terrainVertexSlot(list, count, set.edges[e][0]);
        edge.vertex[1] = base + terrainVertexSlot(list, count, set.edges[e][1]);
        features->mEdgeList.push_back(edge);
    }
    for (std::uint32_t f = 0; f < set.faceCount; ++f)
    {
        ContactFeatures::FeatureFace face;
        // The first number of a face row is the triangle number, not the loop index: the second
        // half has a single face, f = 0, yet takes normal[1].
        face.normal = normal[set.faces[f][0]];
        for (int k = 0; k < 3; ++k)
            face.vertex[k] = base + terrainVertexSlot(list, count, set.faces[f][k + 1]);
        features->mFaceList.push_back(face);
    }
}

void TerrainConvex::getPolyList(AbstractPolyList* list)
{
    // The points are in object space, so the transform and scale have to be set before the first
    // addPoint.
    list->setTransform(&mObject->getTransform(), mObject->getScale());
    list->setCurrentObject(mObject);
    std::uint32_t points[4];
    const std::uint32_t count = vertices(points);
    std::uint32_t index[4] = {};
    // addPoint's results are kept so that the two triangles of a whole square share the points on
    // their diagonal.
    for (std::uint32_t i = 0; i < count; ++i)
        index[i] = list->addPoint(point[points[i]]);
    const TerrainFeatureSet& set = terrainFeaturesOf(*this);
    for (std::uint32_t f = 0; f < set.faceCount; ++f)
    {
        list->beginPolygon(nullptr, set.faces[f][0]);
        std::uint32_t v[3];
        for (int k = 0; k < 3; ++k)
        {
            v[k] = index[terrainVertexSlot(points, count, set.faces[f][k + 1])];
            list->addVertex(v[k]);
        }
        list->setPolygonPlane(v[0], v[1], v[2]);
        list->endPolygon();
    }
}

// ---- Square selection ------------------------------------------------------------

namespace
{
/// The object-space box and integer height bounds of a collision query, or
/// false when the box lies wholly below or above the terrain.
struct TerrainQueryBox
{
    Box3F box;
    std::uint16_t zTop = 0;
    std::uint16_t zBottom = 0;
};

// Works in two spaces: the early rejection compares world heights relative to the terrain's
// position, then the box is moved to object space for the square ranges and the integer height
// bounds.
bool terrainQueryBox(const TerrainBlock& terrain, const Box3F& worldBox, TerrainQueryBox& out)
{
    const TerrainFile* file = terrain.getFile();
    if (!file || file->mGridMap.empty())
        return false;
    const float z0 = terrain.getPosition().z;
    float low = 0.0f, high = 0.0f;
    terrain.getMinMaxHeight(low, high);
    // With the terrain at z = 100 and a top height of 50, a box starting at 151 is rejected, as is
    // one ending at 99.4; one ending at 99.6 passes through the half-metre margin.
    if (worldBox.maxExtents.z - z0 < -0.5f || worldBox.minExtents.z - z0 > high)
        return false;
    out.box = worldBox;
    terrain.getWorldTransform().mul(out.box);
    out.zTop = terrainBoxHeight(out.box.maxExtents.z);
    // Stored heights are unsigned, so a bottom below the terrain's zero becomes 0.
    out.zBottom = out.box.minExtents.z < 0.0f ? 0 : terrainBoxHeight(out.box.minExtents.z);
    return true;
}

/// The square is inside the grid, not a hole, and meets the height bounds.
const TerrainSquare* terrainSelectSquare(const TerrainFile& file, const TerrainQueryBox& query,
                                         std::int64_t x, std::int64_t y)
{
    // Coordinates come in signed and wide so that negative ones are rejected here, before the
    // casts to unsigned would turn them into huge indices.
    if (x < 0 || y < 0 || x >= std::int64_t(file.getSize()) || y >= std::int64_t(file.getSize()))
        return nullptr;
    const TerrainSquare* square = file.findSquare(0, std::uint32_t(x), std::uint32_t(y));
    // The height tests are strict, so a box that just touches the square's lowest or highest point
    // still selects it.
    if ((square->flags & TerrainSquare::Empty) || query.zTop < square->minHeight ||
        square->maxHeight < query.zBottom)
        return nullptr;
    return square;
}

/// floor and ceil of a box coordinate in squares, held inside a range that
/// loops can count over.
std::int64_t terrainCell(float value, bool up)
{
    const double cell = up ? std::ceil(double(value)) : std::floor(double(value));
    // Written as a negated comparison so that a NaN also lands on the lower bound; converting a
    // NaN or an oversized double to an integer would be undefined.
    if (!(cell > -1e9))
        return -1000000000;
    return cell > 1e9 ? 1000000000 : std::int64_t(cell);
}
} // namespace

// Adds a convex piece for each selected square that the caller's working list does not hold yet,
// and a pair of triangles where the square folds inward. Repeated calls with an overlapping box
// therefore add just the new squares.
void TerrainBlock::collectConvexes(const Box3F& box, Convex* convex)
{
    // Runs before the box test, so leftover pieces are cleared even when the box misses the
    // terrain.
    TerrainConvex::getList().deleteUnreferenced();
    TerrainQueryBox query;
    if (!terrainQueryBox(*this, box, query))
        return;
    const TerrainFile& file = *getFile();
    const float s = mSquareSize;
    const std::int64_t size = file.getSize();
    // Squares outside the grid are never taken, so the loops stay inside it.
    const std::int64_t x0 = std::max<std::int64_t>(terrainCell(query.box.minExtents.x / s, false), 0);
    // The upper bounds are exclusive: with squares of 2 m, a box from 3 to 7 gives floor 1 and
    // ceil 4, so squares 1, 2 and 3 are visited.
    const std::int64_t x1 = std::min<std::int64_t>(terrainCell(query.box.maxExtents.x / s, true), size);
    const std::int64_t y0 = std::max<std::int64_t>(terrainCell(query.box.minExtents.y / s, false), 0);
    const std::int64_t y1 = std::min<std::int64_t>(terrainCell(query.box.maxExtents.y / s, true), size);
    for (std::int64_t y = y0; y < y1; ++y)
        for (std::int64_t x = x0; x < x1; ++x)
        {
            const TerrainSquare* square = terrainSelectSquare(file, query, x, y);
            if (!square)
                continue;
            // Column in the high half, row in the low half: (3, 5) gives 196613. Distinct squares
            // get distinct ids as long as the row fits in 16 bits.
            const std::uint32_t id = std::uint32_t(x) << 16 | std::uint32_t(y);
            bool held = false;
            WorkingListEntry& working = convex->getWorkingList();
            // The working list is a ring that ends back at its head. The type is checked before
            // the cast because it can hold convexes of other kinds; both halves of a split square
            // carry the same id, so finding either one is enough.
            for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
                if (e->mConvex->getType() == TerrainConvex::TerrainConvexType &&
                    static_cast<TerrainConvex*>(e->mConvex)->squareId == id)
                {
                    held = true;
                    break;
                }
            if (held)
                continue;

            auto* piece = new TerrainConvex;
            piece->linkAfter(&TerrainConvex::getList());
            convex->linkToWorkingList(piece);
            piece->setObject(this);
            piece->squareId = id;
            piece->material = file.getLayerIndex(std::uint32_t(x), std::uint32_t(y));
            piece->split45 = (square->flags & TerrainSquare::Split45) != 0;
            const float fx = float(x) * s, fy = float(y) * s;
            Point3F* p = piece->point;
            // This corner order is what the point numbers in kHalves and kTerrainFeatures refer
            // to; changing it means changing both tables.
            p[0] = Point3F(fx, fy, heightAt(x, y));
            p[1] = Point3F(fx, fy + s, heightAt(x, y + 1));
            p[2] = Point3F(fx + s, fy + s, heightAt(x + 1, y + 1));
            p[3] = Point3F(fx + s, fy, heightAt(x + 1, y));
            piece->box = Box3F(fx, fy, TerrainFile::heightToMetres(square->minHeight), fx + s, fy + s,
                               TerrainFile::heightToMetres(square->maxHeight));
            // The box was built in object space from the square's stored height range and becomes
            // a world box here, while the points and normals stay in object space.
            getTransform().mul(piece->box);
            Point3F* n = piece->normal;
            if (!piece->split45)
            {
                // The factors are ordered so that both normals point up: here +x cross +y gives
                // +z. n[0] and n[1] belong to triangles 0 and 1 of the feature table.
                n[0] = mCross(p[3] - p[0], p[1] - p[0]);
                n[1] = mCross(p[1] - p[2], p[3] - p[2]);
            }
            else
            {
                n[0] = mCross(p[0] - p[1], p[2] - p[1]);
                n[1] = mCross(p[2] - p[3], p[0] - p[3]);
            }
            n[0].normalize();
            n[1].normalize();

            // Checks whether the corner outside triangle 0 lies above that triangle's plane. With
            // p[0], p[1] and p[3] at height 0 and p[2] at 1, the dot product is 1 and the square
            // is a valley, which a single convex cannot represent; flat squares and ridges stay
            // whole.
            const bool concave =
                !piece->split45 ? mDot(p[2] - p[0], n[0]) > 0.0f : mDot(p[3] - p[1], n[0]) > 0.0f;
            if (concave)
            {
                // Copied after the points, normals and box are filled in, so the second half needs
                // just its halfA flag and its links.
                auto* other = new TerrainConvex(*piece);
                other->halfA = false;
                other->linkAfter(&TerrainConvex::getList());
                convex->linkToWorkingList(other);
                // The mutual pointers are also the mark that turns both pieces into halves:
                // vertices() and terrainFeaturesOf() switch to three points once square is set.
                piece->square = other;
                other->square = piece;
            }
        }
}

// Emits two triangles per selected square, row by row, sharing corner points between neighbours.
// Returns true if at least one square was emitted.
bool TerrainBlock::addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&)
{
    TerrainQueryBox query;
    if (!terrainQueryBox(*this, box, query))
        return false;
    list->setTransform(&getTransform(), getScale());
    list->setCurrentObject(this);
    const TerrainFile& file = *getFile();
    const float s = mSquareSize;
    // Just the lower end is clamped; columns past the grid's far edge are rejected later by
    // terrainSelectSquare.
    const std::int64_t xStart = std::max<std::int64_t>(0, terrainCell(query.box.minExtents.x / s, false));
    const std::int64_t xEnd = terrainCell(query.box.maxExtents.x / s, true);
    // A box beside the terrain gives no columns.
    const std::int64_t columns = std::clamp<std::int64_t>(xEnd - xStart, 0, kTerrainMaxColumns);
    const std::int64_t yStart = terrainCell(query.box.minExtents.y / s, false);
    const std::int64_t yEnd = terrainCell(query.box.maxExtents.y / s, true);
    // Rows outside the grid select no square; skip them without visiting.
    const std::int64_t rowFirst = std::max<std::int64_t>(yStart, 0);
    const std::int64_t rowLast = std::min<std::int64_t>(yEnd, file.getSize());

    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // List indices of the corners along the row's lower grid line (current) and upper one (next).
    // A row of c squares has c + 1 corners, hence the extra slot.
    std::vector<std::uint32_t> current(std::size_t(columns) + 1, kNone);
    std::vector<std::uint32_t> next(std::size_t(columns) + 1, kNone);
    bool added = false;
    for (std::int64_t y = rowFirst; y < rowLast; ++y)
    {
        if (context == 3 &&
            !(query.box.maxExtents.y >= float(y) * s && query.box.minExtents.y <= float(y + 1) * s))
        {
            // A skipped row must still advance the two lines, or points of grid line y would be
            // reused as those of line y + 1.
            current.swap(next);
            std::fill(next.begin(), next.end(), kNone);
            continue;
        }
        for (std::int64_t c = 0; c < columns; ++c)
        {
            const std::int64_t x = xStart + c;
            if (context == 3 &&
                !(query.box.maxExtents.x >= float(x) * s && query.box.minExtents.x <= float(x + 1) * s))
                continue;
            const TerrainSquare* square = terrainSelectSquare(file, query, x, y);
            if (!square)
                continue;
            auto pointAt =
                [&](std::vector<std::uint32_t>& row, std::int64_t column, std::int64_t px, std::int64_t py)
            {
                std::uint32_t& slot = row[std::size_t(column)];
                // A corner is added when the first square needs it, so corners touched solely by
                // holes or rejected squares do not enter the list.
                if (slot == kNone)
                    slot = list->addPoint(Point3F(float(px) * s, float(py) * s, heightAt(px, py)));
                return slot;
            };
            const std::uint32_t p00 = pointAt(current, c, x, y);
            const std::uint32_t p01 = pointAt(next, c, x, y + 1);
            const std::uint32_t p11 = pointAt(next, c + 1, x + 1, y + 1);
            const std::uint32_t p10 = pointAt(current, c + 1, x + 1, y);
            // Column, row and triangle packed into one key: square (3, 5) gives 393226 for
            // triangle 0 and 393227 for triangle 1. Keys stay distinct for columns below 32768 and
            // rows below 65536.
            const std::uint32_t key = std::uint32_t(x) * 131072u + std::uint32_t(y) * 2u;
            std::uint32_t tri[2][3];
            if (!(square->flags & TerrainSquare::Split45))
            {
                // All four triangles run clockwise seen from above, and setPolygonPlane gets the
                // vertices in that order. Without the split the diagonal joins p01 and p10, with
                // it p00 and p11.
                tri[0][0] = p01, tri[0][1] = p11, tri[0][2] = p10;
                tri[1][0] = p01, tri[1][1] = p10, tri[1][2] = p00;
            }
            else
            {
                tri[0][0] = p00, tri[0][1] = p01, tri[0][2] = p11;
                tri[1][0] = p00, tri[1][1] = p11, tri[1][2] = p10;
            }
            for (std::uint32_t t = 0; t < 2; ++t)
            {
                list->beginPolygon(nullptr, key + t);
                for (std::uint32_t v : tri[t])
                    list->addVertex(v);
                list->setPolygonPlane(tri[t][0], tri[t][1], tri[t][2]);
                list->endPolygon();
            }
            added = true;
        }
        // The upper line of this row is the lower line of the next, so its points carry over and
        // the other vector is cleared for reuse.
        current.swap(next);
        std::fill(next.begin(), next.end(), kNone);
    }
    return added;
}

// ---- Rays ------------------------------------------------------------------------

bool TerrainBlock::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    // The ray is in object space, and so is the normal that the cast leaves in info; the point is
    // moved to world space below.
    if (!castRayI(start, end, info, false))
        return false;
    Point3F hit = start + (end - start) * info->t;
    getTransform().mulP(hit);
    info->point = hit;
    info->material = nullptr;
    if (const TerrainFile* file = getFile())
    {
        const Point2I grid = getGridPos(hit);
        const std::uint32_t layer =
            file->getLayerIndex(static_cast<std::uint32_t>(grid.x), static_cast<std::uint32_t>(grid.y));
        const MaterialList& materials = file->mMaterialList;
        // A layer index beyond the material list leaves the material null, while the hit itself
        // still counts.
        if (layer < materials.getMaterialCount())
            info->material = materials.getMaterialInst(layer);
    }
    return true;
}

bool TerrainBlock::collideBox(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    // The sweep is answered as a plain ray from start to end; no box extent enters the test.
    return intersectRay(start, end, info);
}

// Finds the nearest hit as a fraction t of start to end. info->object is written even when the
// answer is false, so callers must go by the return value.
bool TerrainBlock::castRayI(const Point3F& start, const Point3F& end, RayHitInfo* info,
                            bool emptyCollide) const
{
    gTerrainLastRayStart = start;
    gTerrainLastRayEnd = end;
    info->object = const_cast<TerrainBlock*>(this);
    const TerrainFile* file = getFile();
    if (!file || file->mGridMap.empty())
        return false;

    // A vertical ray crosses no grid lines, so the height under it is looked up directly. From z =
    // 10 to z = 0 over ground at 4, t is (4 - 10) / (0 - 10) = 0.6.
    if (start.x == end.x && start.y == end.y)
    {
        // Without this test a ray of zero length would divide by zero below.
        if (start.z == end.z)
            return false;
        Point3F normal;
        float height = 0.0f;
        if (!getNormalAndHeight(Point2F(start.x, start.y), normal, height))
            return false;
        const float t = (height - start.z) / (end.z - start.z);
        if (!(t >= 0.0f && t <= 1.0f))
            return false;
        info->t = t;
        info->normal = normal;
        return true;
    }

    // Block units: the terrain is one unit wide, z stays in metres.
    const float n = float(file->getSize());
    // A terrain of 256 squares of 2 m is 512 m wide, so x = 128 becomes 0.25. Since both ends
    // scale alike, t keeps its meaning.
    const float scale = 1.0f / (n * mSquareSize);
    const Point3F bs(start.x * scale, start.y * scale, start.z);
    const Point3F be(end.x * scale, end.y * scale, end.z);
    // Of the grid of terrain-sized blocks the ray walks only block (0, 0)
    // can be hit: clip the ray to it in one step.
    float tStart = 0.0f, tEnd = 1.0f;
    const float from[2] = {bs.x, bs.y};
    const float delta[2] = {be.x - bs.x, be.y - bs.y};
    for (int axis = 0; axis < 2; ++axis)
    {
        // A ray parallel to this axis has no crossings to divide out: it is within the block for
        // its whole length or misses it.
        if (delta[axis] == 0.0f)
        {
            if (!(from[axis] >= 0.0f && from[axis] <= 1.0f))
                return false;
            continue;
        }
        // Parameters where the ray meets the block's two edges on this axis. From -0.25 with a
        // delta of 1 they are 0.25 and 1.25, which narrows 0..1 to 0.25..1.
        float t0 = (0.0f - from[axis]) / delta[axis];
        float t1 = (1.0f - from[axis]) / delta[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        tStart = std::max(tStart, t0);
        tEnd = std::min(tEnd, t1);
    }
    if (!(tStart <= tEnd))
        return false;
    if (!castRayBlock(bs, be, tStart, tEnd, info, emptyCollide))
        return false;
    // Block-unit normals have z = 1 / n, for a square 1 / n wide; multiplying by the terrain's
    // width makes z the square size in metres, matching the height differences in x and y. This
    // must precede normalizing.
    info->normal.z *= n * mSquareSize;
    info->normal.normalize();
    return true;
}

// Walks the quadtree with an explicit stack, nearest piece first, so the first triangle hit is the
// nearest one. The normal it leaves is in block units and not normalized; castRayI finishes it.
bool TerrainBlock::castRayBlock(const Point3F& start, const Point3F& end, float tStart, float tEnd,
                                RayHitInfo* info, bool emptyCollide) const
{
    struct Entry
    {
        float tStart, tEnd;
        // x and y are the node's lower corner in level 0 squares at every level; a node of this
        // level spans 2^level squares per side.
        std::uint32_t x, y, level;
    };
    const TerrainFile& file = *getFile();
    const std::uint32_t size = file.getSize();
    const float n = float(size);
    // Each level pushes at most three children on top of what is left.
    std::vector<Entry> stack;
    stack.reserve(3 * file.getGridLevels() + 1);
    stack.push_back({tStart, tEnd, 0, 0, file.getGridLevels()});
    const Point3F d = end - start;
    auto heightOf = [&](float t) { return start.z + d.z * t; };

    while (!stack.empty())
    {
        const Entry e = stack.back();
        stack.pop_back();
        const TerrainSquare* square = file.findSquare(e.level, e.x, e.y);
        // Height changes linearly along the ray, so the two ends bound the whole piece and suffice
        // for the test against the node's height range.
        const float zA = heightOf(e.tStart);
        const float zB = heightOf(e.tEnd);
        const float low = TerrainFile::heightToMetres(square->minHeight);
        const float high = TerrainFile::heightToMetres(square->maxHeight);
        // Strictly outside: a ray that meets flat ground exactly where two
        // squares join touches both pieces only at their ends.
        if ((zA < low && zB < low) || (zA > high && zB > high))
            continue;
        // On an upper level this drops everything below the node, too.
        if (!emptyCollide && (square->flags & TerrainSquare::Empty))
            continue;

        if (e.level > 0)
        {
            const std::uint32_t half = 1u << (e.level - 1);
            // Crossing parameters of the middle lines; before tStart is never.
            auto crossing = [&](float from, float extent, std::uint32_t line)
            {
                if (extent == 0.0f)
                    return kTerrainNever;
                const float t = (float(line) / n - from) / extent;
                return t < e.tStart ? kTerrainNever : t;
            };
            const float cx = crossing(start.x, d.x, e.x + half);
            const float cy = crossing(start.y, d.y, e.y + half);
            // Up to two middle lines cut the range into at most three pieces. Crossings at 0.3 and
            // 0.6 of a range 0..1 give cuts 0, 0.3, 0.6 and 1.
            float cuts[4] = {e.tStart, 0, 0, 0};
            std::uint32_t count = 1;
            const float first = std::min(cx, cy), second = std::max(cx, cy);
            if (first < e.tEnd)
                cuts[count++] = first;
            // Equal crossings mean the ray passes through the node's centre, where a second cut
            // would add an empty piece.
            if (second < e.tEnd && second != first)
                cuts[count++] = second;
            cuts[count++] = e.tEnd;
            // Later pieces go in first, so the first piece is examined first.
            for (std::uint32_t piece = count - 1; piece-- > 0;)
            {
                const float a = cuts[piece], b = cuts[piece + 1];
                // Empty pieces are dropped unless the node's whole range is a single point, as
                // when the ray merely touches a corner of the terrain; that point still has to
                // reach level 0.
                if (b < a || (b == a && e.tEnd > e.tStart))
                    continue;
                // The child is where the piece's middle lies.
                const float mid = (a + b) * 0.5f;
                const float px = (start.x + d.x * mid) * n;
                const float py = (start.y + d.y * mid) * n;
                // Choosing between two fixed values keeps the child inside its parent even when
                // rounding puts the middle slightly outside.
                const std::uint32_t childX = px >= float(e.x + half) ? e.x + half : e.x;
                const std::uint32_t childY = py >= float(e.y + half) ? e.y + half : e.y;
                stack.push_back({a, b, childX, childY, e.level - 1});
            }
            continue;
        }

        // Level 0: the square's two triangles in block units.
        const float bl = heightAt(e.x, e.y), br = heightAt(e.x + 1, e.y);
        const float tl = heightAt(e.x, e.y + 1), tr = heightAt(std::int64_t(e.x) + 1, e.y + 1);
        const bool split45 = (square->flags & TerrainSquare::Split45) != 0;
        const float inv = 1.0f / n;
        // First side: the corner (x + 1, y + 1) without the split, (x + 1, y) with it.
        Point3F firstNormal, secondNormal, corner;
        if (!split45)
        {
            firstNormal = Point3F(tl - tr, br - tr, inv);
            secondNormal = Point3F(bl - br, bl - tl, inv);
            // This corner lies on the diagonal, so it is on both triangles' planes and serves
            // planeT for either one.
            corner = Point3F(float(e.x + 1) / n, float(e.y) / n, br);
        }
        else
        {
            firstNormal = Point3F(bl - br, br - tr, inv);
            secondNormal = Point3F(tl - tr, bl - tl, inv);
            corner = Point3F(float(e.x) / n, float(e.y) / n, bl);
        }
        auto planeT = [&](const Point3F& normal)
        {
            const float denominator = mDot(normal, d);
            // A ray almost parallel to the plane gets no crossing, which avoids dividing by a
            // value near zero.
            if (std::fabs(denominator) < 1e-6f)
                return kTerrainNever;
            return mDot(normal, corner - start) / denominator;
        };
        // Signed distance from the diagonal, >= 0 on the first side.
        auto side = [&](float t)
        {
            const float fx = (start.x + d.x * t) * n - float(e.x);
            const float fy = (start.y + d.y * t) * n - float(e.y);
            // At (0.75, 0.5) within the square both forms give 0.25, the first side; at (0.25,
            // 0.5) both give -0.25, the second.
            return split45 ? fx - fy : fx + fy - 1.0f;
        };
        const float gA = side(e.tStart), gB = side(e.tEnd);
        const bool firstA = gA >= 0.0f, firstB = gB >= 0.0f;
        const float tFirst = planeT(firstNormal), tSecond = planeT(secondNormal);
        auto hit = [&](float t, const Point3F& normal)
        {
            info->t = t;
            info->normal = normal;
            return true;
        };
        // Both ends on one side means the piece stays over one triangle, so a single plane
        // decides.
        if (firstA == firstB)
        {
            const float t = firstA ? tFirst : tSecond;
            if (t >= e.tStart && t <= e.tEnd)
                return hit(t, firstA ? firstNormal : secondNormal);
            continue;
        }
        // side() is linear in t, so the diagonal is crossed in proportion to the end values: 0.25
        // and -0.75 over 0.2..0.6 give 0.3. The signs differ here, so the divisor is not zero.
        const float tD = e.tStart + (e.tEnd - e.tStart) * (gA / (gA - gB));
        // tA belongs to the triangle the ray enters first and counts up to tD; tB belongs to the
        // other and counts from tD on. A plane hit outside its own part lies beyond that triangle.
        const float tA = firstA ? tFirst : tSecond;
        const float tB = firstA ? tSecond : tFirst;
        if (tA >= e.tStart && tA <= std::min(tD, e.tEnd) && tA != 0.0f)
            return hit(tA, firstA ? firstNormal : secondNormal);
        if (tB >= std::max(tD, e.tStart) && tB <= e.tEnd)
            return hit(tB, firstA ? secondNormal : firstNormal);
    }
    return false;
}
