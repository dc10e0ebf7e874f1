// The gizmo's drawing on the recording device: what a drag shows, the
// rotation handles, the plane handles, the reference plane with its hashes,
// the move grid and the axis labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/worldeditor/EditTSCtrlDrawVertices.h"
#include "gui/worldeditor/gizmoTestSupport.h"

namespace gizmotest
{
using namespace drawn;

namespace
{
// Recorded draws carry no names, so the tests recognise the move grid by this colour on its first
// vertex.
const ColorI kMoveGrid(128, 128, 128, 200);
// The colour that the plane handles' lines take when the planar flag is off.
const ColorI kInactive(170, 170, 170, 255);
} // namespace

// Places the gizmo at the origin and renders once, then lets each test change the gizmo or profile
// and examine the draws of a new frame. Draws are identified by primitive type, vertex count and
// first colour.
class GizmoDraw : public GizmoFixture
{
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so this check keeps the
        // rest from using a gizmo that was not set up.
        if (HasFatalFailure())
            return;
        gizmo->placeAt(MatrixF(true), Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, 1.0f, 1.0f));
        renderFrame();
    }
    /// The draws of one frame.
    const std::vector<test::GFXRecordingDevice::Draw>& frame()
    {
        // The list is emptied first, so it holds one frame only. The result refers to the device's
        // own list: a later call of frame or labelDraws replaces the contents under any reference
        // or pointer a test still holds, so a frame must be examined before the next one is drawn.
        device.draws.clear();
        renderFrame();
        return device.draws;
    }
    // Counts the draws of the axis labels alone, which come from renderText and not from the
    // frame. It empties the same list that frame returns.
    std::size_t labelDraws()
    {
        device.draws.clear();
        gizmo->renderText(RectI(0, 0, 800, 600), device.getWorldMatrix(), device.getProjectionMatrix());
        return device.draws.size();
    }
    static std::size_t count(const std::vector<test::GFXRecordingDevice::Draw>& draws, GFXPrimType type,
                             std::uint32_t vertices)
    {
        return std::size_t(std::count_if(draws.begin(), draws.end(),
                                         [&](const auto& d)
                                         { return d.type == type && vertexCount(d) == vertices; }));
    }
    /// The draws whose first vertex has the colour.
    static std::size_t coloured(const std::vector<test::GFXRecordingDevice::Draw>& draws, const ColorI& color)
    {
        // A draw without bytes has no first vertex to read, so it is passed over before the colour
        // is compared.
        return std::size_t(std::count_if(
            draws.begin(), draws.end(),
            [&](const auto& d) { return !d.bytes.empty() && sameColor(vertexOf(d, 0).color, color); }));
    }
};

TEST_F(GizmoDraw, AMoveDragShowsOnlyTheMoveGridUnlessTheProfileAsks)
{
    // All checks on this frame come before labelDraws, which would empty the list that idle refers
    // to.
    const auto& idle = frame();
    EXPECT_EQ(count(idle, GFXTriangleList, 36), 3u) << "three arrow cones";
    EXPECT_EQ(coloured(idle, kMoveGrid), 0u);
    EXPECT_GT(labelDraws(), 0u);

    // The drag is staged by setting the fields directly, so the test depends on no hit test or
    // mouse event.
    gizmo->mouseDown = true;
    gizmo->selection = Gizmo::AxisX;
    const auto& dragging = frame();
    // Exactly one draw: cones, lines and plane handles are all hidden while the drag lasts, and
    // fatal here because the next lines index the first draw.
    ASSERT_EQ(dragging.size(), 1u);
    EXPECT_EQ(dragging[0].type, GFXLineList);
    EXPECT_TRUE(sameColor(vertexOf(dragging[0], 0).color, kMoveGrid));
    // Dragging X slides over the YZ plane: the grid's lines have x = 0.
    for (std::uint32_t i = 0; i < vertexCount(dragging[0]); ++i)
        EXPECT_FLOAT_EQ(vertexOf(dragging[0], i).p.x, 0.0f) << i;
    EXPECT_EQ(labelDraws(), 0u);

    // With renderWhenUsed the handles and labels come back during the drag, and the move grid is
    // drawn beside them.
    profile->renderWhenUsed = true;
    const auto& shown = frame();
    EXPECT_EQ(coloured(shown, kMoveGrid), 1u);
    EXPECT_EQ(count(shown, GFXTriangleList, 36), 3u);
    EXPECT_GT(labelDraws(), 0u);
}

TEST_F(GizmoDraw, RotateDrawsTheCentreBoxOnlyWithUniformRotation)
{
    // The reference plane is switched off so that its own line lists cannot enter the counts
    // below.
    gizmo->gridPlaneEnabled = false;
    profile->mode = RotateMode;
    const auto& plain = frame();
    EXPECT_EQ(count(plain, GFXTriangleFan, 4), 0u);
    // A strip of 41 points closes a circle of 40 segments.
    EXPECT_EQ(count(plain, GFXLineStrip, 41), 2u) << "two screen circles";
    EXPECT_EQ(count(plain, GFXLineList, 12), 0u) << "no plane handles";
    // Three stubs of two vertices each make the 6.
    EXPECT_EQ(count(plain, GFXLineList, 6), 1u) << "the axis stubs";

    // The box appears as six fans of four vertices, one for each face.
    profile->flags |= GizmoProfile::CanRotateUniform;
    EXPECT_EQ(count(frame(), GFXTriangleFan, 4), 6u);

    // Move and Scale draw the box by default.
    profile->resetFlags();
    // Scale mode adds a box at the end of each axis, so the count is 3 * 6 for those and 6 for the
    // centre, 24 in all.
    profile->mode = ScaleMode;
    const auto& scaling = frame();
    EXPECT_EQ(count(scaling, GFXTriangleFan, 4), 6u * 3u + 6u) << "three scale boxes and the centre box";
}

TEST_F(GizmoDraw, PlaneHandlesWithoutThePlanarFlagAreInactiveAndUnfilled)
{
    gizmo->gridPlaneEnabled = false;
    // Finds the two plane handle draws by shape. Three handles with two lines each give 3 * 2 * 2
    // = 12 line vertices, and three squares of two triangles give 3 * 2 * 3 = 18. A missing draw
    // stays null, and the pointers are good only until the next frame.
    const auto planeDraws = [&](const std::vector<test::GFXRecordingDevice::Draw>& draws)
    {
        const test::GFXRecordingDevice::Draw* corners = nullptr;
        const test::GFXRecordingDevice::Draw* squares = nullptr;
        for (const auto& d : draws)
        {
            if (d.type == GFXLineList && vertexCount(d) == 12)
                corners = &d;
            if (d.type == GFXTriangleList && vertexCount(d) == 18)
                squares = &d;
        }
        return std::make_pair(corners, squares);
    };
    {
        const auto [corners, squares] = planeDraws(frame());
        ASSERT_NE(corners, nullptr);
        ASSERT_NE(squares, nullptr);
        // The XY corner: an X-coloured line, then a Y-coloured one.
        EXPECT_TRUE(sameColor(vertexOf(*corners, 0).color, profile->axisColors[0]));
        // Vertices 0 and 1 belong to the first line of the corner, so the second line starts at
        // vertex 2.
        EXPECT_TRUE(sameColor(vertexOf(*corners, 2).color, profile->axisColors[1]));
    }
    // Only the planar bit is cleared. The handles are still drawn with the same vertex counts, but
    // all 12 line vertices turn grey and the 18 square vertices become fully transparent.
    profile->flags &= ~GizmoProfile::PlanarHandlesOn;
    const auto [corners, squares] = planeDraws(frame());
    ASSERT_NE(corners, nullptr);
    ASSERT_NE(squares, nullptr);
    for (std::uint32_t i = 0; i < 12; ++i)
        EXPECT_TRUE(sameColor(vertexOf(*corners, i).color, kInactive)) << i;
    for (std::uint32_t i = 0; i < 18; ++i)
        EXPECT_EQ(vertexOf(*squares, i).color.alpha, 0) << i;
}

TEST_F(GizmoDraw, TheReferencePlaneHashesNeedTwoLinesEachWay)
{
    profile->planeDim = 10.0f;
    profile->gridColor = ColorI(255, 255, 255, 20);
    // Picks line lists that are white and not opaque. The colour is compared using the vertex's
    // own alpha, so any alpha below 255 matches and the real value can be checked afterwards.
    const auto hashes = [&](const std::vector<test::GFXRecordingDevice::Draw>& draws)
    {
        std::vector<const test::GFXRecordingDevice::Draw*> found;
        for (const auto& d : draws)
            if (d.type == GFXLineList && !d.bytes.empty() && vertexOf(d, 0).color.alpha != 255 &&
                sameColor(vertexOf(d, 0).color, ColorI(255, 255, 255, vertexOf(d, 0).color.alpha)))
                found.push_back(&d);
        return found;
    };
    struct Case
    {
        float step;
        std::size_t hashDraws;
        // Lines run both ways with two vertices each: 11 lines give 11 * 2 * 2 = 44. For a step of
        // 4, 10 / 4 + 0.5 gives 3, so 4 lines each way and 16 vertices.
        std::uint32_t vertices;
    };
    // 10 / 1 + 0.5 gives 10, so 11 lines each way; a step of 25 gives one.
    const Case cases[] = {{1.0f, 1, 44}, {4.0f, 1, 16}, {25.0f, 0, 0}, {0.0f, 0, 0}, {-2.0f, 0, 0}};
    for (const Case& c : cases)
    {
        profile->gridSize.set(c.step, c.step, c.step);
        const auto& draws = frame();
        // The plane keeps alpha 20 while its hashes have 40, so this count does not include them,
        // and it stays at one even for a zero or negative step.
        EXPECT_EQ(coloured(draws, ColorI(255, 255, 255, 20)), 1u) << "the plane itself, step " << c.step;
        const auto found = hashes(draws);
        ASSERT_EQ(found.size(), c.hashDraws) << c.step;
        if (!found.empty())
        {
            EXPECT_EQ(vertexCount(*found[0]), c.vertices) << c.step;
            EXPECT_EQ(vertexOf(*found[0], 0).color.alpha, 40) << "twice the plane's alpha";
        }
    }
    // A strong plane's hashes saturate rather than wrap.
    profile->gridSize.set(1.0f, 1.0f, 1.0f);
    // Twice 200 is 400, which must stop at 255; kept in eight bits it would wrap to 144. The
    // hashes are now opaque, so the lambda above would skip them and the loop looks for their 44
    // vertices instead.
    profile->gridColor = ColorI(255, 255, 255, 200);
    bool saturated = false;
    for (const auto& d : frame())
        if (d.type == GFXLineList && vertexCount(d) == 44)
            saturated = sameColor(vertexOf(d, 0).color, ColorI(255, 255, 255, 255));
    EXPECT_TRUE(saturated);
}

TEST_F(GizmoDraw, WithoutTheGridSwitchesNeitherPlaneNorMoveGridIsDrawn)
{
    // What a view of any display type but Perspective sets.
    gizmo->gridPlaneEnabled = false;
    gizmo->moveGridEnabled = false;
    EXPECT_EQ(coloured(frame(), profile->gridColor), 0u);
    // A drag hides the handles, as renderWhenUsed is off, and the move grid is switched off too,
    // so the frame has nothing left to draw.
    gizmo->mouseDown = true;
    gizmo->selection = Gizmo::AxisZ;
    EXPECT_TRUE(frame().empty());
}
} // namespace gizmotest
