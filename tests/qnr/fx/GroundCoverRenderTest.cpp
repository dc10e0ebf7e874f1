// Ground cover drawing: reflection and shadow passes, the shader's "$gc_"
// constants, the billboard batches of a crowded cell, the camera vectors and
// the debug boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/util/swizzle.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxShader.h"
#include "materials/materialSceneData.h"
#include "qnr/fx/groundCover.h"
#include "qnr/fx/groundCoverShaderConstHandles.h"
#include "qnr/fx/vegetationFixture.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"

namespace
{
struct CoverRenderWorld : test::VegetationWorld
{
    test::GFXRecordingDevice device;
    RenderPassManager* pass = nullptr;

    /// Flat at 10 m, or at 40 m from x = 40 on when stepped.
    explicit CoverRenderWorld(const char* root, bool stepped = false) : VegetationWorld(root)
    {
        // Samples are 2 m apart from the corner at -160, so sample 100 lies at -160 + 200 = 40.
        terrain(
            root, [stepped](std::uint32_t x, std::uint32_t) { return stepped && x >= 100 ? 40.0f : 10.0f; },
            Point3F(-160, -160, 0), 160);
        pass = new RenderPassManager;
        EXPECT_TRUE(pass->addToSim());
    }
    // The body of this destructor runs before the device member and the base world are torn down,
    // so the pass is gone while both still exist. It is a registered object and is therefore
    // removed with deleteObject().
    ~CoverRenderWorld() { pass->deleteObject(); }

    GroundCover* cover(const std::vector<std::tuple<const char*, const char*, std::string>>& fields)
    {
        auto* object = new GroundCover();
        object->setNetFlags(object->getNetFlags() | NetObject::ClientGhost);
        const std::vector<std::tuple<const char*, const char*, std::string>> base = {
            {"gridSize", nullptr, "4"}, {"radius", nullptr, "30"}, {"maxElements", nullptr, "320"}};
        // The base list is applied first, so a field given by the test replaces the default of the
        // same name. The braces copy both lists, which is harmless at this size.
        for (const auto& list : {base, fields})
            for (const auto& [name, index, value] : list)
                object->setDataField(StringTable::get().insert(name), index, value.c_str());
        EXPECT_TRUE(object->addToSim());
        made.push_back(object);
        return object;
    }

    /// One pass from (x, y, 25) looking along +y, tilted down a little.
    void draw(GroundCover* cover, std::int32_t passType, float x = 0.0f, float y = 0.0f)
    {
        // A pitch of 0.3 radians is about 17 degrees. From 25 m up, over ground at 10 m, the 90
        // degree view still takes in the cells in front of the camera.
        MatrixF camera(Point3F(0.3f, 0.0f, 0.0f));
        camera.setPosition(Point3F(x, y, 25.0f));
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 1000.0f, camera);
        // The state is built anew for each call, so whatever carries over from one pass to the
        // next, such as the grid, is kept by the cover itself.
        SceneRenderState state(gClientSceneGraph, passType,
                               SceneCameraView(RectI(0, 0, 200, 100), frustum, camera, MatrixF(true)), pass);
        cover->prepareRender(&state);
    }
};

class GcHandle : public GFXShaderConstHandle
{
public:
    explicit GcHandle(const String& name) : mName(name) {}
    const String& getName() const override { return mName; }
    std::uint32_t getType() const override { return GFXSCT_Float4; }
    std::uint32_t getArraySize() const override { return 1; }
    // Reported as valid for each name, so that a caller which skips invalid handles still sets its
    // constant and the buffer sees it.
    bool isValid() const override { return true; }
    std::int32_t getSamplerRegister() const override { return -1; }

private:
    String mName;
};

// Notes each constant that is set, by name. The float and point overloads and setArray() keep
// their values. Colours, planes, integers and matrices leave an empty entry, so for them only the
// fact and the order of the call can be tested.
class GcBuffer : public GFXShaderConstBuffer
{
public:
    GFXShader* getShader() override { return nullptr; }
    void set(GFXShaderConstHandle* h, float v) override { note(h, {v}); }
    void set(GFXShaderConstHandle* h, const Point2F& v) override { note(h, {v.x, v.y}); }
    void set(GFXShaderConstHandle* h, const Point3F& v) override { note(h, {v.x, v.y, v.z}); }
    void set(GFXShaderConstHandle* h, const Point4F& v) override { note(h, {v.x, v.y, v.z, v.w}); }
    void set(GFXShaderConstHandle* h, const Plane3F&) override { note(h, {}); }
    void set(GFXShaderConstHandle* h, const ColorF&) override { note(h, {}); }
    void set(GFXShaderConstHandle* h, std::int32_t) override { note(h, {}); }
    void setArray(GFXShaderConstHandle* h, std::uint32_t count, std::uint32_t, const void* data,
                  std::uint32_t) override
    {
        // Reads count entries of four floats and ignores the size and stride arguments. That holds
        // for tightly packed four-float entries such as the type rectangles; another layout would
        // be read wrongly.
        std::vector<float> values(count * 4);
        std::memcpy(values.data(), data, values.size() * sizeof(float));
        note(h, values);
    }
    void set(GFXShaderConstHandle* h, const MatrixF&, std::uint32_t) override { note(h, {}); }
    void set(GFXShaderConstHandle* h, const MatrixF*, std::uint32_t, std::uint32_t) override { note(h, {}); }

    std::vector<std::string> order;
    std::map<std::string, std::vector<float>> values;

private:
    void note(GFXShaderConstHandle* h, std::vector<float> v)
    {
        // The order list keeps repeated calls, while the map holds only the last value. A constant
        // set twice therefore shows up in the order and not in the values.
        order.push_back(h->getName().c_str());
        values[h->getName().c_str()] = std::move(v);
    }
};

class GcShader : public GFXShader
{
public:
    GFXShaderConstHandle* getShaderConstHandle(const String& name) override
    {
        // Creates a handle on the first request and returns the same one afterwards. The map owns
        // the handles, so the shader has to live as long as the constant handles that were
        // initialised from it.
        auto& handle = mHandles[name.c_str()];
        if (!handle)
            handle = std::make_unique<GcHandle>(name);
        return handle.get();
    }
    void releaseForReset() override {}
    void resurrect() override {}

private:
    std::map<std::string, std::unique_ptr<GcHandle>> mHandles;
};
} // namespace

TEST(GroundCoverRender, AReflectionPassDrawsOnlyWithAScaleAndScalesTheFade)
{
    CoverRenderWorld world("coverReflect");
    GroundCover* cover = world.cover({{"reflectScale", nullptr, "0"}, {"probability", "0", "1"}});
    // The very first pass is a reflection with scale 0. It has to return before any setup, so the
    // fade parameters are still zero and no grid exists.
    world.draw(cover, SPT_Reflect);
    EXPECT_EQ(cover->getFadeParams(), Point2F(0, 0));
    EXPECT_TRUE(cover->getGrid().empty());

    world.draw(cover, SPT_Diffuse);
    const Point2F diffuse = cover->getFadeParams();
    EXPECT_GT(diffuse.x, 0.0f);
    // Only the ratio is checked, because the absolute values depend on the view. The 30 is the
    // radius that the helper sets.
    EXPECT_FLOAT_EQ(diffuse.y / diffuse.x, 30.0f / 50.0f);
    // Changed on the live object between two passes from the same camera, so the scale is the only
    // difference between the two sets of fade parameters.
    cover->mReflectRadiusScale = 0.25f;
    world.draw(cover, SPT_Reflect);
    EXPECT_FLOAT_EQ(cover->getFadeParams().x, diffuse.x * 0.25f);
    EXPECT_FLOAT_EQ(cover->getFadeParams().y, diffuse.y * 0.25f);
    // The culling distance is not scaled.
    EXPECT_FLOAT_EQ(cover->getCullingFrustum().getFarDist(), cover->mShapeCullRadius);
}

TEST(GroundCoverRender, AShadowPassDrawsShapesOnlyWhenAskedAndNeverMovesTheGrid)
{
    CoverRenderWorld world("coverShadow");
    // Type 0 gets a shape, so the cells hold shapes and no billboards, which is why the batch
    // counts below stay zero. The large cull radius keeps the distance from hiding the shapes.
    GroundCover* cover = world.cover({{"probability", "0", "1"},
                                      {"shapeFilename", "0", world.folder.path("s.dts")},
                                      {"shapesCastShadows", nullptr, "0"},
                                      {"shapeCullRadius", nullptr, "1000"}});
    world.draw(cover, SPT_Diffuse);
    const Point2I origin = cover->getGridOrigin();
    ASSERT_FALSE(cover->getGrid().empty());
    EXPECT_GT(GroundCover::smStatRenderedShapes, 0);

    // The diffuse pass left a count above zero. Clearing it by hand makes the next check show what
    // the shadow pass itself added.
    GroundCover::smStatRenderedShapes = 0;
    // The shadow camera stands 500 m away and looks further away from the grid. A pass that
    // followed this camera would move the origin.
    world.draw(cover, SPT_Shadow, 500.0f, 500.0f);
    EXPECT_EQ(GroundCover::smStatRenderedShapes, 0);
    cover->mShapesCastShadows = true;
    world.draw(cover, SPT_Shadow, 500.0f, 500.0f);
    // The grid near the origin lies behind this camera, yet shapes are counted: the shadow pass
    // does not cull the cells against its own camera.
    EXPECT_GT(GroundCover::smStatRenderedShapes, 0);
    EXPECT_EQ(cover->getGridOrigin(), origin);
    EXPECT_EQ(GroundCover::smStatRenderedBatches, 0);
    // The next diffuse pass starts the counts again.
    world.draw(cover, SPT_Diffuse);
    EXPECT_EQ(GroundCover::smStatRenderedBatches, 0);
}

TEST(GroundCoverRender, TheShapePassCountsEveryCellInViewThoughItHoldsNoShapes)
{
    CoverRenderWorld world("coverCellCount");
    // Type 0 has no shape and billboards are switched off, so nothing can be drawn. What is left
    // to measure is the cell count alone.
    GroundCover* cover = world.cover({{"probability", "0", "1"},
                                      {"noBillboards", nullptr, "1"},
                                      {"shapeCullRadius", nullptr, "1000"}});
    world.draw(cover, SPT_Diffuse);
    ASSERT_FALSE(cover->getGrid().empty());
    ViewFrustum culler = cover->getCullingFrustum();
    std::int32_t inView = 0;
    for (const CoverCell* cell : cover->getGrid())
    {
        ASSERT_TRUE(cell);
        EXPECT_TRUE(cell->shapes.empty());
        // Repeats the culling by hand as an independent count: a cell is out as soon as its render
        // box lies wholly behind one plane, which classifyBox() reports as -1. A box that merely
        // touches the view counts as in.
        bool outside = false;
        for (std::uint32_t p = 0; p < ViewFrustum::PlaneCount; ++p)
            outside = outside || culler.getPlane(p).classifyBox(cell->renderBounds) == -1;
        inView += outside ? 0 : 1;
    }
    EXPECT_GT(inView, 0);
    EXPECT_EQ(GroundCover::smStatRenderedCells, inView);
    EXPECT_EQ(GroundCover::smStatRenderedShapes, 0);
}

TEST(GroundCoverRender, TheShaderGetsTheSevenCoverConstants)
{
    CoverRenderWorld world("coverConsts");
    GroundCover* cover =
        world.cover({{"windDirection", nullptr, "0.5 2"}, {"billboardUVs", "2", "0.5 0 0.25 0.5"}});
    world.draw(cover, SPT_Diffuse);
    GcShader shader;
    GroundCoverShaderConstHandles handles(cover);
    // init() looks up the handles by name and must come before setConsts(), which writes through
    // them.
    handles.init(&shader);
    GcBuffer buffer;
    handles.setConsts(nullptr, MaterialSceneData(), &buffer);
    const std::vector<std::string> expected = {"$gc_typeRects", "$gc_fadeParams", "$gc_windDir",
                                               "$gc_gustInfo",  "$gc_turbInfo",   "$gc_camRight",
                                               "$gc_camUp"};
    EXPECT_EQ(buffer.order, expected);
    // Eight types with four floats each. Type 2 starts at float 2 * 4 = 8, so index 8 is the x of
    // its rectangle, 0.5, and index 11 the height, also 0.5.
    EXPECT_EQ(buffer.values["$gc_typeRects"].size(), 32u);
    EXPECT_EQ(buffer.values["$gc_typeRects"][8], 0.5f);
    EXPECT_EQ(buffer.values["$gc_typeRects"][11], 0.5f);
    EXPECT_EQ(buffer.values["$gc_windDir"], (std::vector<float>{0.5f, 2.0f}));
    // The test sets no gust field, so this is the cover's default.
    EXPECT_EQ(buffer.values["$gc_gustInfo"][0], 20.0f);
    // Without a cover nothing is set.
    GroundCoverShaderConstHandles none(nullptr);
    none.init(&shader);
    GcBuffer empty;
    none.setConsts(nullptr, MaterialSceneData(), &empty);
    EXPECT_TRUE(empty.order.empty());
}

TEST(GroundCoverRender, ACrowdedCellIsSplitIntoBatchesThatCoverEveryBillboard)
{
    test::GFXRecordingDevice device;
    // The rows sit on the edges of a batch of 16383 billboards. That many need 65532 vertices,
    // which 16-bit indices can still address. One more starts a second batch, and 32767 = 2 *
    // 16383 + 1 needs a third for a single billboard.
    struct Case
    {
        std::uint32_t billboards;
        std::uint32_t batches;
    } cases[] = {{1, 1}, {16383, 1}, {16384, 2}, {32767, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.billboards);
        CoverCell cell;
        CoverElement element;
        element.colour = ColorF(1.0f, 0.5f, 0.0f, 1.0f);
        element.windAmplitude = 0.75f;
        element.size = Point3F(-2.0f, 3.0f, 0.0f);
        element.type = 5;
        cell.billboards.setSize(c.billboards);
        // All billboards are alike, so the corners of the first one in the first buffer are enough
        // to check the vertex contents.
        for (CoverElement& e : cell.billboards)
            e = element;
        cell.fillBillboardBuffers();
        EXPECT_FALSE(cell.dirty);
        // Stops the test on a wrong count, because the loop reads the primitives by the expected
        // number of batches.
        ASSERT_EQ(cell.vertexBuffers.size(), c.batches);
        std::uint32_t covered = 0;
        for (std::uint32_t j = 0; j < c.batches; ++j)
        {
            EXPECT_LE(cell.primitives[j].numVertices, 4u * CoverCell::kMaxBatch);
            // Two triangles make one billboard. The sum over the batches must give back the full
            // number, so a billboard lost or repeated at a batch edge shows.
            covered += cell.primitives[j].numPrims / 2;
        }
        EXPECT_EQ(covered, c.billboards);
        auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(cell.vertexBuffers[0].getPointer());
        ASSERT_NE(buffer, nullptr);
        for (std::uint32_t corner = 0; corner < 4; ++corner)
        {
            CoverVertex v;
            std::memcpy(&v, buffer->bytes.data() + corner * sizeof(CoverVertex), sizeof(v));
            // The recording device keeps red, green, blue in that order.
            EXPECT_EQ(v.color[3], corner);
            // The colour channels are scaled to bytes and rounded: 0.5 * 255 = 127.5 becomes 128.
            // The fourth byte does not hold alpha but the corner number, from which the corners
            // can be told apart.
            EXPECT_EQ(v.color[0], 255);
            EXPECT_EQ(v.color[1], 128);
            EXPECT_EQ(v.color[2], 0);
            // The sign of the width is kept, since a negative width is a mirrored billboard and
            // not an error.
            EXPECT_EQ(v.params[0], -2.0f);
            EXPECT_EQ(v.params[2], 5.0f);
            // Only corners 2 and 3 carry the wind amplitude. Corners 0 and 1 get zero, so they are
            // not moved by the wind.
            EXPECT_EQ(v.params[3], corner < 2 ? 0.0f : 0.75f);
        }
    }
}

TEST(GroundCoverRender, TheBillboardColourTakesTheDevicesByteOrder)
{
    test::GFXRecordingDevice device;
    struct Case
    {
        const char* order;
        const Swizzle<std::uint8_t, 4>* swizzle;
        std::uint8_t first, third;
    } cases[] = {{"red first", &SwizzleNull, 255, 0}, {"blue first", &SwizzleBgra, 0, 255}};
    // The swizzle is a static of the device class and is shared with the other tests, so the old
    // value is kept and put back after the loop.
    const Swizzle<std::uint8_t, 4>* saved = GFXDevice::smGFXVertexColorSwizzle;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        // Has to be set before fillBillboardBuffers(), because the colour is converted while the
        // vertices are written.
        GFXDevice::smGFXVertexColorSwizzle = c.swizzle;
        CoverCell cell;
        CoverElement element;
        element.colour = ColorF(1.0f, 0.5f, 0.0f, 1.0f);
        cell.billboards.setSize(1);
        cell.billboards[0] = element;
        cell.fillBillboardBuffers();
        auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(cell.vertexBuffers[0].getPointer());
        ASSERT_NE(buffer, nullptr);
        CoverVertex v;
        std::memcpy(&v, buffer->bytes.data() + 2 * sizeof(CoverVertex), sizeof(v));
        EXPECT_EQ(v.color[0], c.first);
        EXPECT_EQ(v.color[1], 128);
        EXPECT_EQ(v.color[2], c.third);
        // Red and blue change places with the byte order, but the corner number must stay in the
        // fourth byte. Corner 2 is read so that a zeroed byte cannot pass for it.
        EXPECT_EQ(v.color[3], 2);
    }
    GFXDevice::smGFXVertexColorSwizzle = saved;
}

TEST(GroundCoverRender, TheCameraVectorsAndTheTiltLimit)
{
    GroundCover cover;
    // Looking along +y gives the plain case: right is +x, and up, the cross product of right and
    // view direction, is +z.
    cover.computeCameraVectors(Point3F(0, 1, 0));
    EXPECT_NEAR(cover.getCameraRight().x, 1.0f, 1e-6f);
    EXPECT_NEAR(cover.getCameraUp().z, 1.0f, 1e-6f);
    // Straight down with a 30 degree limit: the up vector leans 30 degrees.
    cover.mMaxBillboardTiltAngle = 30.0f;
    cover.computeCameraVectors(Point3F(0, 0, -1));
    // A view straight down has no horizontal direction from which a right vector could be derived,
    // so the result must be a fixed one, -y, and not a zero vector.
    EXPECT_NEAR(cover.getCameraRight().y, -1.0f, 1e-6f);
    // Unlimited, the up vector would lie flat with z = 0. The limit holds it at 30 degrees from
    // the vertical, so z is cos(30), about 0.866.
    EXPECT_NEAR(cover.getCameraUp().z, std::cos(30.0f * std::numbers::pi_v<float> / 180.0f), 1e-5f);
    // With the default limit the camera's own up is kept.
    cover.mMaxBillboardTiltAngle = 90.0f;
    cover.computeCameraVectors(Point3F(0, 0, -1));
    // Right (0, -1, 0) crossed with the direction (0, 0, -1) gives (1, 0, 0): the billboard lies
    // fully flat and faces the camera.
    EXPECT_NEAR(cover.getCameraUp().x, 1.0f, 1e-5f);
}

TEST(GroundCoverRender, CellBoxesOutlineOnlyCellsWithElements)
{
    CoverRenderWorld world("coverBoxes", true);
    // Nothing may stand on the raised half: its cells hold nothing.
    GroundCover* cover =
        world.cover({{"probability", "0", "1"}, {"maxElevation", "0", "20"}, {"renderCells", nullptr, "1"}});
    // Standing at x = 40, right on the step, puts cells from both halves into the grid. The two
    // ASSERTs below make sure that there really are filled and empty ones.
    world.draw(cover, SPT_Diffuse, 40.0f, 0.0f);
    std::uint32_t filled = 0, empty = 0;
    for (const CoverCell* cell : cover->getGrid())
        if (cell)
            (cell->billboards.empty() ? empty : filled) += 1;
    ASSERT_GT(filled, 0u);
    ASSERT_GT(empty, 0u);
    // The world and the pass may have drawn already, so the list is cleared to leave only the
    // outlines in it.
    world.device.draws.clear();
    cover->_renderCellBoxes(nullptr, nullptr, nullptr);
    std::uint32_t inView = 0;
    for (const CoverCell* cell : cover->getGrid())
        if (cell && !cell->billboards.empty() &&
            !const_cast<ViewFrustum&>(cover->getCullingFrustum()).isBoxOutside(cell->renderBounds))
            ++inView;
    EXPECT_GT(inView, 0u);
    // At least one built cell must get no outline, otherwise the test could not tell filtering
    // from drawing them all.
    EXPECT_LT(inView, filled + empty);
    // As many outlines as filled cells in view, each in green.
    const std::size_t outlines = world.device.draws.size();
    world.device.draws.clear();
    GFXStateBlockSpec wire;
    wire.fillMode = GFXFillWireframe;
    // Draws one such box to learn how many recorded draws it takes. The expected number is then a
    // multiple of that, so the test does not depend on how the helper builds a box. The ASSERT
    // above the comparison rules out a factor of zero.
    world.device.getDrawHelper()->drawBox(wire, Box3F(0, 0, 0, 1, 1, 1), ColorI(0, 255, 0, 255));
    ASSERT_FALSE(world.device.draws.empty());
    EXPECT_EQ(outlines, inView * world.device.draws.size());
}
