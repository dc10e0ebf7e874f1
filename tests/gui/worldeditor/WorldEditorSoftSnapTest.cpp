// Soft snapping of a dragged selection onto the level's surfaces: when it
// applies, what it refuses, the back-face limit, ties between triangles,
// alignment and the resting place on the surface.
#include "gui/worldeditor/WorldEditorMouseWorld.h"

#include <vector>

#include "collision/abstractPolyList.h"
#include "math/mathUtils.h"
#include "scene/sceneTestSupport.h"

namespace
{
using worldeditor::WorldEditorMouseTest;

// Two bits, 0x04 and 0x08. The first test also passes 0x04 alone, which has to count as Ctrl as
// well.
constexpr std::uint8_t kSnapCtrl = 0x0C;

/// A server object that hands out the triangles it is given, in order.
class TriangleSet : public test::BoxSceneObject
{
    using Parent = test::BoxSceneObject;

public:
    // The plane is given by hand and not worked out from the corners, so a test must keep the two
    // in agreement, with the normal facing the side the drag point is on.
    struct Triangle
    {
        Point3F p[3];
        Plane3F plane;
    };

    // The object joins the scene only once the parent has accepted it; onRemove goes the opposite
    // way and leaves the scene before the parent lets go.
    bool onAdd() override
    {
        if (!Parent::onAdd())
            return false;
        addToScene();
        return true;
    }
    void onRemove() override
    {
        removeFromScene();
        Parent::onRemove();
    }
    // The type, box and sphere are ignored, so a query gets the whole list however small its
    // search box is. Triangle order is kept, which the tie test depends on.
    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        for (const Triangle& triangle : triangles)
        {
            // Only the first index is kept: base + i needs the three points to be numbered in a
            // row, so nothing else may be added between these calls.
            const std::uint32_t base = list->addPoint(triangle.p[0]);
            (void)list->addPoint(triangle.p[1]);
            (void)list->addPoint(triangle.p[2]);
            list->beginPolygon(nullptr, 0);
            for (std::uint32_t i = 0; i < 3; ++i)
                list->addVertex(base + i);
            list->setPolygonPlane(triangle.plane);
            list->endPolygon();
        }
        return !triangles.empty();
    }

    std::vector<Triangle> triangles;
};

// Gives each test a floor whose top is at z = 0.5 and a selected unit cube centred at z = 3, 2
// above that top. Tests that snap more than once put the cube back themselves where its height
// matters.
class WorldEditorSoftSnapTest : public WorldEditorMouseTest
{
protected:
    void SetUp() override
    {
        WorldEditorMouseTest::SetUp();
        floor = shape("WeFloor", Point3F(0, 30, 0), Point3F(10, 10, 1));
        cube = shape("WeCube", Point3F(0, 30, 3));
        ASSERT_NE(floor, nullptr);
        ASSERT_NE(cube, nullptr);
        run("EWorldEditor.selectObject(WeCube);");
        selection = we->getActiveSelection();
    }

    // Returns null if registration fails, after deleting the object here; once registered, it is
    // handed to world.owned. The box placed around it covers (0, 30, 1), the drag point used with
    // it, so the search there can find it.
    TriangleSet* triangles(const std::vector<TriangleSet::Triangle>& list)
    {
        auto* made = new TriangleSet();
        made->place(Box3F(Point3F(-5, 25, -5), Point3F(5, 35, 5)), Point3F(0, 0, 0), StaticObjectType);
        made->triangles = list;
        if (!made->addToSim())
        {
            delete made;
            return nullptr;
        }
        world.owned.emplace_back(made);
        return made;
    }

    SceneObject* floor = nullptr;
    SceneObject* cube = nullptr;
    WorldEditorSelection* selection = nullptr;
};

TEST_F(WorldEditorSoftSnapTest, CtrlTurnsSnappingOnWhileItIsOffAndOffWhileItIsOn)
{
    struct Case
    {
        bool softSnap;
        std::uint8_t modifier;
        bool snaps;
    };
    const Case cases[] = {
        {false, 0, false},
        {false, kSnapCtrl, true},
        {false, 0x04, true}, // either Ctrl key
        {true, 0, true},
        {true, kSnapCtrl, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.softSnap << " " << int(c.modifier));
        we->mSoftSnap = c.softSnap;
        // A snapped case leaves the cube at z = 1, so it goes back to 3 before the next one;
        // otherwise a case that must not snap would read the earlier result.
        MatrixF at(true);
        at.setPosition(Point3F(0, 30, 3));
        cube->setTransform(at);
        we->softSnapStep(selection, c.modifier, Point3F(0, 30, 1));
        EXPECT_EQ(we->mSoftSnapIsSnapping, c.snaps);
        EXPECT_EQ(we->mSoftSnapIsSnapped, c.snaps);
        // Snapped, the cube rests on the floor's top at 0.5.
        expectNear(cube->getPosition(), Point3F(0, 30, c.snaps ? 1.0f : 3.0f));
    }
}

TEST_F(WorldEditorSoftSnapTest, ASelectionWithAGlobalBoundsMemberNeverSnaps)
{
    auto* sky = new test::BoxSceneObject(Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)), Point3F(0, 0, 0),
                                         StaticObjectType);
    ASSERT_TRUE(sky->addToSim());
    world.owned.emplace_back(sky);
    // Flagged before it is added, so the selection already meets a global-bounds member when it
    // takes it in. The drag point and modifier are ones that snap the cube alone, which leaves
    // this member as the reason for the refusal.
    sky->setGlobalBounds();
    selection->addObject(sky);
    we->softSnapStep(selection, kSnapCtrl, Point3F(0, 30, 1));
    EXPECT_FALSE(we->mSoftSnapIsSnapping);
    EXPECT_FALSE(we->mSoftSnapIsSnapped);
    expectNear(cube->getPosition(), Point3F(0, 30, 3));
}

TEST_F(WorldEditorSoftSnapTest, WithNoGeometryNearTheSelectionStaysWhereTheGizmoPutIt)
{
    // The floor ends at y = 35, far from this drag point. Snapping is on but finds nothing, which
    // is why the two flags differ.
    we->softSnapStep(selection, kSnapCtrl, Point3F(0, 200, 50));
    EXPECT_TRUE(we->mSoftSnapIsSnapping);
    EXPECT_FALSE(we->mSoftSnapIsSnapped);
    expectNear(cube->getPosition(), Point3F(0, 30, 3));
    // The search box is the snap box moved to the drag point.
    expectNear(we->mSoftSnapPreBounds.getCenter(), Point3F(0, 200, 50));
    expectNear(we->mSoftSnapPreBounds.getExtents(), Point3F(2, 2, 2));

    // Sized by the selection's bounds, whatever the snap size.
    we->mSoftSnapSizeByBounds = true;
    // A size no result could match by chance: the expected extents of 1 are the cube's own.
    we->mSoftSnapSize = 100.0f;
    we->softSnapStep(selection, kSnapCtrl, Point3F(0, 200, 50));
    expectNear(we->mSoftSnapBounds.getExtents(), Point3F(1, 1, 1));
    expectNear(we->mSoftSnapBounds.getCenter(), Point3F(0, 30, 3));
}

TEST_F(WorldEditorSoftSnapTest, ATriangleBehindTheDragPointCountsOnlyWithinTheBackFaceLimit)
{
    struct Case
    {
        float tolerance;
        float behind;
        bool snapped;
    };
    // Distances are compared squared: 0.01 behind gives 0.0001. If a tolerance of 0.5 allows 1,
    // then 0.00002 allows 0.00004, which is less than 0.0001, so the last case is refused.
    const Case cases[] = {
        {0.5f, 0.01f, true},    // 0.0001 against a limit of 1
        {0.0f, 0.01f, false},   // every face of the floor lies behind
        {0.0f, 0.004f, true},   // within 0.005 counts as in front
        {0.00002f, 0.01f, false},
    };
    we->mSoftSnapRenderTriangle = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.tolerance << " " << c.behind);
        we->mSoftSnapBackfaceTolerance = c.tolerance;
        // Cleared so that a corner recorded by an earlier case cannot pass the check for z = 0.5
        // below.
        we->mSoftSnapTriangle[0].set(0, 0, 0);
        we->softSnapStep(selection, kSnapCtrl, Point3F(0, 30, 0.5f - c.behind));
        EXPECT_TRUE(we->mSoftSnapIsSnapping);
        EXPECT_EQ(we->mSoftSnapIsSnapped, c.snapped);
        if (c.snapped)
        {
            EXPECT_NEAR(we->mSoftSnapTriangle[0].z, 0.5f, 1e-4f);
        }
        MatrixF at(true);
        at.setPosition(Point3F(0, 30, 3));
        cube->setTransform(at);
    }
}

TEST_F(WorldEditorSoftSnapTest, OfTwoTrianglesAtTheSameDistanceTheFirstWins)
{
    // The floor's top is also 0.5 from the drag point and would make a third candidate in the tie.
    floor->deleteObject();
    floor = nullptr;
    // Both 0.5 from (0, 30, 1): one below it, one beside it.
    const TriangleSet::Triangle below{{{-1, 29, 0.5f}, {1, 29, 0.5f}, {0, 32, 0.5f}}, Plane3F(0, 0, 1, -0.5f)};
    // At (0, 30, 1) this plane gives -0 + 0.5 = 0.5, the same as 1 - 0.5 for the other one. The
    // nearest point, (0.5, 30, 1), lies inside the triangle, so the distance is to its face and
    // not to an edge.
    const TriangleSet::Triangle beside{{{0.5f, 29, 0}, {0.5f, 32, 0}, {0.5f, 30, 3}}, Plane3F(-1, 0, 0, 0.5f)};
    struct Case
    {
        std::vector<TriangleSet::Triangle> order;
        Point3F firstCorner;
    };
    const Case cases[] = {
        {{below, beside}, below.p[0]},
        {{beside, below}, beside.p[0]},
    };
    we->mSoftSnapRenderTriangle = true;
    we->mSoftSnapDebugRender = true;
    for (const Case& c : cases)
    {
        TriangleSet* set = triangles(c.order);
        ASSERT_NE(set, nullptr);
        MatrixF at(true);
        at.setPosition(Point3F(0, 30, 3));
        cube->setTransform(at);
        we->softSnapStep(selection, kSnapCtrl, Point3F(0, 30, 1));
        EXPECT_TRUE(we->mSoftSnapIsSnapped);
        // The first corners differ, (-1, 29, 0.5) against (0.5, 29, 0), so this one point tells
        // which triangle won.
        expectNear(we->mSoftSnapTriangle[0], c.firstCorner);
        expectNear(we->mSoftSnapDebugSnapTriangle[0], c.firstCorner);
        // Both candidates are gathered although one wins, and the count is still 2 in the second
        // case, so the list starts afresh with each step.
        EXPECT_EQ(we->mSoftSnapDebugTriangles.size(), 2u);
        // Left in the scene, this set would add its triangles to the next case's search and upset
        // the order under test.
        set->deleteObject();
    }
}

TEST_F(WorldEditorSoftSnapTest, AlignmentTurnsTheSelectionToTheSurface)
{
    // Tilted on two axes, so a step that turned the cube without being asked would show. Only the
    // three axis columns are compared, as the snap does change the position.
    MatrixF turned(Point3F(0.3f, 0.0f, 0.7f));
    turned.setPosition(Point3F(0, 30, 3));
    cube->setTransform(turned);
    we->softSnapStep(selection, kSnapCtrl, Point3F(0, 30, 1));
    ASSERT_TRUE(we->mSoftSnapIsSnapped);
    for (std::int32_t i = 0; i < 3; ++i)
        expectNear(cube->getTransform().getColumn3F(i), turned.getColumn3F(i));

    // With AlignPosY the expected axes are those built from the direction (0, 0, 1), the normal of
    // the floor's top.
    we->mSoftSnapAlignment = WorldEditor::AlignPosY;
    we->softSnapStep(selection, kSnapCtrl, Point3F(0, 30, 1));
    ASSERT_TRUE(we->mSoftSnapIsSnapped);
    MatrixF surface(true);
    MathUtils::orientationFromDirection(surface, Point3F(0, 0, 1));
    for (std::int32_t i = 0; i < 3; ++i)
        expectNear(cube->getTransform().getColumn3F(i), surface.getColumn3F(i));
}

TEST_F(WorldEditorSoftSnapTest, AMoveDragSnapsWithCtrlAndTheReleaseClearsTheState)
{
    run("EWorldEditor.clearSelection(); EWorldEditor.selectObject(WeRed);");
    // A ledge just below the red shape.
    ASSERT_NE(shape("WeLedge", Point3F(0, 10, 8.6f), Point3F(4, 4, 1)), nullptr);
    // The pointer moves onto the arrow before the press, as a user's would, and the grab is
    // asserted because a drag without it would not test the gizmo's move.
    const Point2I grab = xArrow();
    we->onMouseMove(at(grab));
    we->onMouseDown(at(grab));
    ASSERT_TRUE(we->isGizmoGrabbed());
    we->onMouseDragged(at(Point2I(grab.x + 5, grab.y), kSnapCtrl));
    EXPECT_TRUE(we->mSoftSnapIsSnapping);
    EXPECT_TRUE(we->mSoftSnapIsSnapped);
    // Resting on the ledge's top at 9.1.
    EXPECT_NEAR(red->getWorldBox().minExtents.z, 9.1f, 1e-3f);
    frame();
    // Ctrl is still held at the release, so it is the release itself that has to clear both flags.
    we->onMouseUp(at(Point2I(grab.x + 5, grab.y), kSnapCtrl));
    EXPECT_FALSE(we->mSoftSnapIsSnapping);
    EXPECT_FALSE(we->mSoftSnapIsSnapped);
}
} // namespace
