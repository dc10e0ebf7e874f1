// Static models in collision queries, one collision type at a time, through
// the client container: rays, polygon lists, convexes, and the polysoup
// convex's own geometry.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/boxConvex.h"
#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "collision/rayHitInfo.h"
#include "console/simTestSupport.h"
#include "qnr/shapes/tsStatic.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/mountedFolder.h"
#include "support/tsCollisionFixture.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Which details a test shape has; each is a box of its own half size.
struct DetailSpec
{
    // The text names the detail and, behind "mesh_", its single object. Collision-1 and LOS-10 are
    // paired through these names.
    const char* name;
    // Collision and sight details carry negative sizes here. A shape that has only negative ones
    // offers no visible detail to list.
    float size;
    // Half the box's edge in shape units, so at scale 1 a ray along y from -10 first meets the box
    // at y = -half.
    float half;
    /// Reverses the triangle order, so that hits name other faces.
    bool reversed = false;
};

// Only the order of the triangles changes. The three indices inside each triangle keep their
// order, so winding and facing stay the same. In a box of 12 triangles, triangle 0 becomes number
// 11.
TSMesh* sizedBoxMesh(float half, bool reversed)
{
    TSMesh* mesh = test::makeBoxMesh(Point3F(-half, -half, -half), Point3F(half, half, half));
    if (reversed)
    {
        std::vector<std::uint32_t> flipped;
        // i is the end of the triangle being copied: with 36 indices, 33 to 35 go first and 0 to 2
        // last. It is unsigned, and the check for at least 3 ends the loop before the subtraction
        // could wrap.
        for (std::size_t i = mesh->indices.size(); i >= 3; i -= 3)
            flipped.insert(flipped.end(), mesh->indices.begin() + std::ptrdiff_t(i - 3),
                           mesh->indices.begin() + std::ptrdiff_t(i));
        mesh->indices = flipped;
        mesh->buildVertexArray();
    }
    return mesh;
}

// Members are built from top to bottom and destroyed in reverse. The destructor's body runs before
// any of them goes, so the remaining models are deleted while the engine, kernel, scenes and
// folder still exist.
struct CollisionWorld
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    test::MountedFolder folder;
    // Several tests delete their models themselves, so an entry may no longer have an object when
    // the destructor reaches it. That is why the pointer is checked before the delete.
    std::vector<SimObjectPtr<SimObject>> made;
    // Gives each shape its own file, c0.dts, then c1.dts, so that a test with several shapes does
    // not overwrite an earlier one.
    std::int32_t files = 0;

    explicit CollisionWorld(const char* root) : folder(root) {}
    ~CollisionWorld()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
    }
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    // Each entry gets its own sub-shape and one detail, in the order given. The detail numbers the
    // tests expect are therefore positions in this list: in the standard set 1 is Collision-1 and
    // 2 is LOS-10.
    std::string shape(const std::vector<DetailSpec>& details)
    {
        test::ShapeBuilder b;
        b.node("root");
        for (const DetailSpec& d : details)
        {
            const std::int32_t ss = b.subShape();
            b.object((std::string("mesh_") + d.name).c_str(), 0, sizedBoxMesh(d.half, d.reversed));
            b.detail(d.name, ss, d.size);
        }
        // The bounds are fixed and do not follow the details. The Bounds tests rely on this box of
        // half size 1, even where the collision mesh is smaller.
        b.shape->bounds = Box3F(-1, -1, -1, 1, 1, 1);
        b.shape->center = Point3F(0, 0, 0);
        b.shape->radius = 2.0f;
        b.finish();
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*b.shape);
        const std::string file = "c" + std::to_string(files++) + ".dts";
        folder.write(file, std::string(bytes.begin(), bytes.end()));
        return folder.path(file);
    }
    /// A client copy in the client container.
    TSStatic* model(const std::string& file, const char* collision, const char* decal = "Collision Mesh",
                    const Point3F& scale = Point3F(1, 1, 1))
    {
        auto* object = new TSStatic();
        // Must be set before the object is added, because the tests query the client container and
        // the flag makes this a client object.
        object->setNetFlags(object->getNetFlags() | NetObject::ClientGhost);
        object->setDataField(StringTable::get().insert("shapeName"), nullptr, file.c_str());
        object->setDataField(StringTable::get().insert("collisionType"), nullptr, collision);
        object->setDataField(StringTable::get().insert("decalType"), nullptr, decal);
        object->setScale(scale);
        EXPECT_TRUE(object->addToSim());
        made.emplace_back(object);
        return object;
    }
};

/// A box of 1 around the origin, a collision box of 0.5 and its sight box
/// of 0.25.
const std::vector<DetailSpec> kStandardDetails = {
    {"detail2", 2.0f, 1.0f},
    {"Collision-1", -1.0f, 0.5f},
    {"LOS-10", -1.0f, 0.25f},
};

/// The ray along y through the origin.
bool castModelsAlongY(float x, RayHitInfo& hit)
{
    // The segment is 20 long, so a hit at height y has t = (y + 10) / 20; y = -2 gives 0.4.
    return gClientContainer.castRay(Point3F(x, -10, 0), Point3F(x, 10, 0), StaticShapeObjectType, &hit);
}

// Context 0 asks for collision polygons and context 1 for decal polygons. The bounds box counts as
// 6 polygons, a box mesh as 12 triangles.
std::uint32_t containerPolygons(std::int32_t context, std::uint32_t mask = StaticShapeObjectType)
{
    ConcretePolyList list;
    gClientContainer.buildPolyList(context, Box3F(-5, -5, -5, 5, 5, 5), mask, &list);
    return list.mPolyList.size();
}

/// Convexes that a querying convex's working list holds.
std::vector<Convex*> heldConvexes(Convex& querying)
{
    std::vector<Convex*> held;
    // The list is a ring whose head is the convex's own entry. The walk ends on returning to the
    // head, and the head itself carries no held convex.
    WorkingListEntry& working = querying.getWorkingList();
    for (WorkingListEntry* e = working.wLink.mNext; e != &working; e = e->wLink.mNext)
        held.push_back(e->mConvex);
    return held;
}
} // namespace

// With type None the collision list is empty, so a "Collision Mesh" decal finds nothing either.
// The "Bounds" and "Visible Mesh" decals do not need that list and still give 6 and 12 polygons.
TEST(TSStaticCollision, NoneAnswersNothingButTheDrawnShapeAndDecalsFollowTheirType)
{
    CollisionWorld world("tscNone");
    const std::string file = world.shape(kStandardDetails);
    struct Case
    {
        const char* decal;
        std::uint32_t decalPolygons;
    } cases[] = {{"None", 0}, {"Bounds", 6}, {"Visible Mesh", 12}, {"Collision Mesh", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.decal);
        TSStatic* model = world.model(file, "None", c.decal);
        EXPECT_TRUE(model->getCollisionDetails().empty());
        RayHitInfo hit;
        EXPECT_FALSE(castModelsAlongY(0, hit));
        RayHitInfo drawn;
        // Drawn geometry is tested apart from collision: the ray meets detail2, whose half size of
        // 1 puts the hit at y = -1.
        ASSERT_TRUE(model->intersectRayRendered(Point3F(0, -10, 0), Point3F(0, 10, 0), &drawn));
        EXPECT_EQ(drawn.object, model);
        EXPECT_NEAR(drawn.point.y, -1.0f, 1e-4f);
        EXPECT_EQ(containerPolygons(0), 0u);
        EXPECT_EQ(containerPolygons(1), c.decalPolygons);
        Convex querying;
        model->collectConvexes(Box3F(-5, -5, -5, 5, 5, 5), &querying);
        EXPECT_TRUE(heldConvexes(querying).empty());
        // Removed before the next case, so that the container queries see one model at a time.
        model->deleteObject();
    }
}

TEST(TSStaticCollision, BoundsTestsTheUnscaledBoxAndMakesOneBoxConvex)
{
    CollisionWorld world("tscBounds");
    TSStatic* model = world.model(world.shape(kStandardDetails), "Bounds", "Bounds", Point3F(2, 2, 2));
    struct Case
    {
        // At scale 2 the box reaches from -2 to 2. The ray at 1.5 hits only because of the scale,
        // since the plain box ends at 1; the ray at 2.5 passes outside.
        float x;
        bool hit;
        float y;
    } rays[] = {{0.0f, true, -2.0f}, {1.5f, true, -2.0f}, {2.5f, false, 0.0f}};
    for (const auto& ray : rays)
    {
        SCOPED_TRACE(ray.x);
        RayHitInfo hit;
        ASSERT_EQ(castModelsAlongY(ray.x, hit), ray.hit);
        if (!ray.hit)
            continue;
        EXPECT_EQ(hit.object, model);
        EXPECT_NEAR(hit.t, 0.4f, 1e-5f);
        EXPECT_NEAR(hit.point.y, ray.y, 1e-4f);
        EXPECT_EQ(hit.normal, Point3F(0, -1, 0));
        EXPECT_EQ(hit.material, nullptr);
    }
    // In the object's own space the box is not scaled.
    RayHitInfo local;
    ASSERT_TRUE(model->intersectRay(Point3F(0, -10, 0), Point3F(0, 10, 0), &local));
    // The entry is at y = -1 here, so t = 9 / 20 = 0.45, against 8 / 20 = 0.4 through the
    // container.
    EXPECT_NEAR(local.t, 0.45f, 1e-5f);
    EXPECT_EQ(containerPolygons(0), 6u);

    Convex querying;
    // The second pass must find the box convex already in the working list and add no other.
    for (std::int32_t pass = 0; pass < 2; ++pass)
        model->collectConvexes(Box3F(-5, -5, -5, 5, 5, 5), &querying);
    const std::vector<Convex*> held = heldConvexes(querying);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_EQ(held[0]->getType(), Convex::BoxConvexType);
    auto* box = static_cast<BoxConvex*>(held[0]);
    EXPECT_EQ(box->getObject(), model);
    EXPECT_EQ(box->mCenter, Point3F(0, 0, 0));
    // Half extents in object space, so the scale of 2 does not show in them.
    EXPECT_EQ(box->mSize, Point3F(1, 1, 1));
}

// A collision detail with a paired sight detail uses that for rays, and one without serves as its
// own. A sight detail with no partner, such as LOS-3 here, is appended. "Visible Mesh" lists
// detail 0 for both.
TEST(TSStaticCollision, CollisionMeshesPairWithTheirSightDetails)
{
    CollisionWorld world("tscLists");
    struct Case
    {
        const char* label;
        std::vector<DetailSpec> details;
        const char* type;
        std::vector<std::int32_t> collision;
        std::vector<std::int32_t> los;
        // Read only when the sight list is not empty; the 0 in the other rows is a filler.
        float hitY;
        /// Visible meshes offer detail 0 whatever the lists hold.
        bool polygons;
    } cases[] = {
        {"paired", kStandardDetails, "Collision Mesh", {1}, {2}, -0.25f, true},
        {"alone", {kStandardDetails[0], kStandardDetails[1]}, "Collision Mesh", {1}, {1}, -0.5f, true},
        {"extra sight",
         {kStandardDetails[0], kStandardDetails[1], {"LOS-3", -1.0f, 0.75f}},
         "Collision Mesh",
         {1},
         {1, 2},
         -0.75f,
         true},
        {"visible",
         {{"detail8", 8.0f, 1.0f}, {"detail2", 2.0f, 0.75f}, kStandardDetails[1]},
         "Visible Mesh",
         {0},
         {0},
         -1.0f,
         true},
        {"no visible",
         {{"Collision-1", -1.0f, 0.5f}, {"bb", -2.0f, 1.0f}},
         "Visible Mesh",
         {},
         {},
         0.0f,
         true},
        {"no collision", {kStandardDetails[0]}, "Collision Mesh", {}, {}, 0.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TSStatic* model = world.model(world.shape(c.details), c.type);
        EXPECT_EQ(model->getCollisionDetails(), c.collision);
        EXPECT_EQ(model->getLOSDetails(), c.los);
        RayHitInfo hit;
        // In this table the collision and sight lists are empty in the same rows, so one flag can
        // decide both the ray and the convex count.
        const bool any = !c.los.empty();
        ASSERT_EQ(castModelsAlongY(0, hit), any);
        Convex querying;
        model->collectConvexes(Box3F(-5, -5, -5, 5, 5, 5), &querying);
        // Every filled collision list holds one box of 12 triangles. The "extra sight" row stays
        // at 12 as well, so sight details add no convexes.
        EXPECT_EQ(heldConvexes(querying).size(), any ? 12u : 0u);
        EXPECT_EQ(containerPolygons(0) > 0, c.polygons);
        // The hit's point is a plain value and can still be compared after this; its object
        // pointer must not be used any more.
        model->deleteObject();
        if (!any)
            continue;
        EXPECT_NEAR(hit.point.y, c.hitY, 1e-4f);
    }
}

// The ray comes from y = -10, so the larger box is met first: a half size of 0.5 gives -0.5, ahead
// of -0.25. With equal boxes the detail earlier in the list keeps the hit.
TEST(TSStaticCollision, TheNearestSightHitWinsAndTheFirstDetailKeepsATie)
{
    CollisionWorld world("tscNearest");
    // LOS-10 pairs with the collision detail and comes first; LOS-11 follows.
    struct Case
    {
        const char* label;
        float secondHalf;
        float hitY;
        bool tie;
    } cases[] = {{"nearer second", 0.5f, -0.5f, false}, {"tie", 0.25f, -0.25f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const std::string file = world.shape({kStandardDetails[0],
                                              kStandardDetails[1],
                                              kStandardDetails[2],
                                              {"LOS-11", -1.0f, c.secondHalf, true}});
        TSStatic* model = world.model(file, "Collision Mesh");
        ASSERT_EQ(model->getLOSDetails(), (std::vector<std::int32_t>{2, 3}));
        RayHitInfo hit;
        ASSERT_TRUE(model->intersectRay(Point3F(0, -10, 0), Point3F(0, 10, 0), &hit));
        EXPECT_EQ(hit.object, model);
        EXPECT_NEAR(hit.point.y, c.hitY, 1e-4f);
        // The second detail's faces are numbered backwards, so a face number
        // tells the details apart.
        RayHitInfo first, second;
        TSShapeInstance* instance = model->getShapeInstance();
        ASSERT_TRUE(instance->castRayOpcode(2, Point3F(0, -10, 0), Point3F(0, 10, 0), &first));
        ASSERT_TRUE(instance->castRayOpcode(3, Point3F(0, -10, 0), Point3F(0, 10, 0), &second));
        // Guards the next check: if both details reported the same face, it could not show which
        // of them won.
        EXPECT_NE(first.face, second.face);
        EXPECT_EQ(hit.face, c.tie ? first.face : second.face);
        model->deleteObject();
    }
}

TEST(TSStaticCollision, ARecordThatNamedTheModelBeforeIsNoHit)
{
    CollisionWorld world("tscStale");
    TSStatic* model = world.model(world.shape(kStandardDetails), "Collision Mesh");
    RayHitInfo hit;
    // The ray at x = 5 misses the model. The answer has to come from the cast itself, not from the
    // object already in the record.
    hit.object = model;
    EXPECT_FALSE(model->intersectRay(Point3F(5, -10, 0), Point3F(5, 10, 0), &hit));
}

TEST(TSStaticCollision, MeshConvexesAreMadeOncePerTriangle)
{
    CollisionWorld world("tscConvex");
    TSStatic* model =
        world.model(world.shape(kStandardDetails), "Collision Mesh", "Collision Mesh", Point3F(2, 2, 2));
    Convex querying;
    // The slab at y = -1 (the scaled 0.5 box's -y face) meets that face's
    // two triangles and the two of each side face; not the +y face's.
    const Box3F slab(-5, -1.1f, -5, 5, -0.9f, 5);
    model->collectConvexes(slab, &querying);
    const std::vector<Convex*> first = heldConvexes(querying);
    ASSERT_EQ(first.size(), 10u);
    // The same box again must reuse the ten convexes, so the count stays put.
    model->collectConvexes(slab, &querying);
    EXPECT_EQ(heldConvexes(querying).size(), 10u);
    std::int32_t bottom = 0;
    for (Convex* convex : first)
    {
        ASSERT_EQ(convex->getType(), TSStaticPolysoupConvex::TSPolysoupConvexType);
        auto* soup = static_cast<TSStaticPolysoupConvex*>(convex);
        EXPECT_EQ(soup->getObject(), model);
        // The corners are kept in shape space without the scale, so the face is at exactly -0.5
        // and not at -1. A side face's triangle has a corner at +0.5 and is skipped.
        if (soup->verts[0].y != -0.5f || soup->verts[1].y != -0.5f || soup->verts[2].y != -0.5f)
            continue;
        ++bottom;
        // Shape space: the fourth point lies 0.15 behind the triangle.
        EXPECT_NEAR(soup->verts[3].y, -0.35f, 1e-5f);
        const Box3F placed = soup->getOwnerWorldBox();
        // The world box applies the scale of 2: -0.5 becomes -1 and the fourth point's -0.35
        // becomes -0.7.
        EXPECT_NEAR(placed.minExtents.y, -1.0f, 1e-5f);
        EXPECT_NEAR(placed.maxExtents.y, -0.7f, 1e-5f);
    }
    EXPECT_EQ(bottom, 2);
    // A wider box adds only the triangles not yet held.
    model->collectConvexes(Box3F(-5, -5, -5, 5, 5, 5), &querying);
    // Ten were held, and the two triangles of the +y face make twelve.
    EXPECT_EQ(heldConvexes(querying).size(), 12u);
}

TEST(TSStaticCollision, APolysoupConvexIsATetrahedronBehindItsTriangle)
{
    // Stands alone with no model or material set, which is why the features report null for both
    // further down.
    TSStaticPolysoupConvex soup;
    EXPECT_EQ(soup.getType(), 7);
    soup.verts[0] = Point3F(0, 0, 0);
    soup.verts[1] = Point3F(1, 0, 0);
    soup.verts[2] = Point3F(0, 1, 0);
    soup.verts[3] = Point3F(0.3f, 0.3f, -0.15f);
    soup.idx = 5;

    MatrixF moved(true);
    moved.setPosition(Point3F(10, 0, 0));
    ContactFeatures features;
    // The result is the whole tetrahedron, with its points in the order of verts, moved by the
    // matrix.
    soup.getFeatures(moved, VectorF(0, 0, 1), &features);
    ASSERT_EQ(features.mVertexList.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(features.mVertexList[i], soup.verts[i] + Point3F(10, 0, 0)) << i;
    // The first three edges go round the triangle; the last three join the fourth point to each
    // corner.
    const std::uint32_t edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {3, 1}, {3, 2}};
    ASSERT_EQ(features.mEdgeList.size(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(features.mEdgeList[i].vertex[0], edges[i][0]) << i;
        EXPECT_EQ(features.mEdgeList[i].vertex[1], edges[i][1]) << i;
    }
    // Face 0 is the triangle itself, listed from its last corner. The other three each contain
    // point 3.
    const std::uint32_t faces[4][3] = {{2, 1, 0}, {1, 0, 3}, {2, 1, 3}, {0, 2, 3}};
    ASSERT_EQ(features.mFaceList.size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        for (std::uint32_t k = 0; k < 3; ++k)
            EXPECT_EQ(features.mFaceList[i].vertex[k], faces[i][k]) << i << " " << k;
    EXPECT_EQ(features.object, nullptr);
    EXPECT_EQ(features.material, nullptr);

    // Ties go to the earlier point.
    struct Case
    {
        // The support is the point with the largest dot product. For (1, 1, 0), points 1 and 2
        // both give 1 and the fourth gives 0.6, so point 1 is returned.
        VectorF direction;
        Point3F expected;
    } supports[] = {{{1, 0, 0}, {1, 0, 0}},
                    {{0, 1, 0}, {0, 1, 0}},
                    {{0, 0, -1}, {0.3f, 0.3f, -0.15f}},
                    {{0, 0, 1}, {0, 0, 0}},
                    {{1, 1, 0}, {1, 0, 0}}};
    for (const Case& c : supports)
        EXPECT_EQ(soup.support(c.direction), c.expected);

    // The polygon list gets the triangle alone, wound from the last point.
    ConcretePolyList list;
    soup.getPolyList(&list);
    ASSERT_EQ(list.mPolyList.size(), 1u);
    ASSERT_EQ(list.mVertexList.size(), 3u);
    // The list's second point is the triangle's third corner, so list positions are not indices
    // into verts.
    EXPECT_EQ(list.mVertexList[1], Point3F(0, 1, 0));
    const ListPolygon& poly = list.mPolyList[0];
    ASSERT_EQ(poly.vertexCount, 3u);
    EXPECT_EQ(list.mIndexList[poly.vertexStart], 2u);
    EXPECT_EQ(list.mIndexList[poly.vertexStart + 2], 0u);
    // Carries the idx of 5 set above.
    EXPECT_EQ(poly.surfaceKey, 5u);
}
