/*
 * Binds state on a recording device, draws, and compares what the device logged and which draws it
 * kept with exact expectations. Binding merely marks state as pending; a draw or applyPendingState
 * carries it to the device, which is why the tests read the log after such a call. The second half
 * feeds ImmediatePrim, whose begin, vertex and end calls take no device and end up in the
 * recording device the test has just built. A device is built per test or per table row, so logs,
 * draw lists and reference counts start fresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/gfxDevice.h"
#include "gfx/immediatePrim.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

using test::GFXRecordingDevice;

TEST(GFXDraw, ChangedGroupsReachTheDeviceInOrderBeforeTheDraw)
{
    GFXRecordingDevice device;
    StrongRef<test::RecordingTexture> texture(new test::RecordingTexture());
    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(&device, 3, StaticBuffer);
    GFXPrimitiveBufferRef indices;
    indices.set(&device, 3, 1, StaticBuffer);
    DeviceLight light;

    // The bindings are made in an order unlike the expected log: the light comes first here and
    // last before the draw there. A device that applied state in call order would fail.
    device.setLight(1, &light);
    device.setLightMaterial(DeviceLightMaterial());
    device.bindTexture(3, texture);
    device.setStateBlockBySpec(GFXStateBlockSpec());
    device.bindPrimitiveBuffer(indices);
    // The third argument is the stream's frequency and shows up in the log as frequency0=2.
    device.bindVertexBuffer(buffer, 0, 2);
    device.setViewMatrix(MatrixF(true));
    device.setWorldMatrix(MatrixF(true));
    device.setProjectionMatrix(MatrixF(true));
    device.drawPrimitive(GFXTriangleList, 0, 1);
    EXPECT_EQ(device.joinedLog(),
              "matrix3 matrix256 matrix2 stream0+ frequency0=2 block texture3+ material light1+ draw");

    // Repeating the same bindings leaves nothing to apply.
    device.log.clear();
    device.bindTexture(3, texture);
    device.bindVertexBuffer(buffer, 0, 2);
    device.bindPrimitiveBuffer(indices);
    // Checked before the draw, because drawing applies pending state and would hide a flag raised
    // by a redundant bind.
    EXPECT_FALSE(device.isStateDirty());
    device.drawPrimitive(GFXTriangleList, 0, 1);
    EXPECT_EQ(device.joinedLog(), "draw");
}

TEST(GFXDraw, CubemapAndTextureReplaceEachOtherOnAStage)
{
    GFXRecordingDevice device;
    StrongRef<GFXCubemap> cubemap(new GFXNullCubemap());
    StrongRef<test::RecordingTexture> texture(new test::RecordingTexture());
    device.bindCubemap(0, cubemap);
    device.applyPendingState(false);
    // The local reference makes one; the pending and the applied slot add two more.
    EXPECT_EQ(cubemap->getRefCount(), 3u); // pending and current
    device.bindTexture(0, texture);
    // Binding the texture drops both device references at once, from 3 to 1, without waiting for
    // the next application.
    EXPECT_EQ(cubemap->getRefCount(), 1u);
    device.log.clear();
    device.applyPendingState(false);
    // The texture's own entry is the whole log: replacing the cubemap causes no separate unbind.
    EXPECT_EQ(device.joinedLog(), "texture0+");
}

TEST(GFXDraw, FramePublishesDrawsPrimitivesAndTargetChanges)
{
    GFXRecordingDevice device;
    StrongRef<test::RecordingTarget> other(new test::RecordingTarget(Point2I(64, 64)));
    ASSERT_TRUE(device.beginScene());
    device.drawPrimitive(GFXTriangleList, 0, 10);
    // Switched inside the frame, between draws, so the new target has to become active before the
    // next draw is issued.
    device.setActiveRenderTarget(other);
    device.drawPrimitive(GFXTriangleList, 0, 10);
    device.drawPrimitive(GFXTriangleList, 0, 10);
    device.endScene();
    // The console variables are read after endScene, which publishes the frame's counts. Three
    // draws of 10 triangles give 30.
    EXPECT_EQ(Con::getVariableInt("$GFXDeviceStatistics::drawCalls"), 3);
    EXPECT_EQ(Con::getVariableInt("$GFXDeviceStatistics::polyCount"), 30);
    EXPECT_EQ(Con::getVariableInt("$GFXDeviceStatistics::renderTargetChanges"), 1);
    // The draw right after the switch went to the new target.
    EXPECT_EQ(device.draws[1].target, other.getPointer());
    // The second draw to the same target must not activate it again.
    EXPECT_EQ(other->activations, 1u);
}

TEST(GFXDraw, InstancedDrawsCountEveryInstance)
{
    struct Case
    {
        std::uint32_t frequency;
        std::uint32_t polys;
    };
    // Frequencies 0 and 1 both mean a single instance, so 10 triangles count as 10; frequency 3
    // counts 3 * 10 = 30.
    for (const Case& c : {Case{0, 10}, Case{1, 10}, Case{3, 30}})
    {
        GFXRecordingDevice device;
        GFXVertexBufferRef buffer;
        buffer.allocPositionColor(&device, 4, StaticBuffer);
        device.bindVertexBuffer(buffer, 0, c.frequency);
        device.drawPrimitive(GFXTriangleList, 0, 10);
        EXPECT_EQ(device.getDeviceStatistics().polyCount, c.polys) << c.frequency;
    }
}

TEST(GFXDraw, BufferPrimitivesDrawTheirRecords)
{
    GFXRecordingDevice device;
    GFXPrimitiveBufferRef buffer;
    buffer.set(&device, 12, 2, StaticBuffer);
    // The second value of a record is its start vertex and the fifth its primitive count: 2 and 3
    // add up to the polyCount of 5 checked below.
    buffer->mPrimitiveArray[0] = GFXPrimitiveRecord{GFXTriangleList, 0, 0, 0, 2, 4};
    buffer->mPrimitiveArray[1] = GFXPrimitiveRecord{GFXTriangleStrip, 4, 0, 6, 3, 5};
    device.bindPrimitiveBuffer(buffer);
    device.drawBufferPrimitives();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_TRUE(device.draws[1].indexed);
    EXPECT_EQ(device.draws[1].type, GFXTriangleStrip);
    EXPECT_EQ(device.draws[1].startVertex, 4u);
    EXPECT_EQ(device.getDeviceStatistics().polyCount, 5u);

    test::LogCapture log;
    // Two records make 0 and 1 the valid indices, so 2 is the first one past the end. It is logged
    // and adds no draw.
    device.drawBufferPrimitive(2);
    EXPECT_TRUE(log.contains("GFXDevice::drawBufferPrimitive - no primitive record 2 in the bound buffer"));
    EXPECT_EQ(device.draws.size(), 2u);
}

TEST(GFXDraw, OutOfRangeStagesAndStreamsAreRefused)
{
    GFXRecordingDevice device;
    StrongRef<test::RecordingTexture> texture(new test::RecordingTexture());
    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(&device, 4, StaticBuffer);
    test::LogCapture log;
    device.bindTexture(16, texture);
    // A null cubemap gets the range message too, so the stage is checked whatever is being bound.
    device.bindCubemap(16, nullptr);
    device.bindVertexBuffer(buffer, 4, 0);
    EXPECT_TRUE(log.contains("GFXDevice::bindTexture - texture stage 16 out of range"));
    EXPECT_TRUE(log.contains("GFXDevice::bindCubemap - texture stage 16 out of range"));
    EXPECT_TRUE(log.contains("GFXDevice::bindVertexBuffer - vertex stream 4 out of range"));
    // A refused bind must leave no trace: nothing pending, and no reference kept beside the test's
    // own.
    EXPECT_FALSE(device.isStateDirty());
    EXPECT_EQ(texture->getRefCount(), 1u);
}

TEST(GFXDraw, ForcedApplicationOutsideAFrameBeginsAndEndsOne)
{
    GFXRecordingDevice device;
    ASSERT_FALSE(device.canCurrentlyRender());
    // Nothing was bound beforehand, yet forcing still sends state, beginning with a matrix. The
    // frame opened for it must be closed again, or canCurrentlyRender would stay true.
    device.applyPendingState(true);
    EXPECT_FALSE(device.canCurrentlyRender());
    EXPECT_EQ(device.log.front(), "matrix3");
}

TEST(GFXDraw, TransformGuardRestoresViewProjectionViewportAndWorld)
{
    GFXRecordingDevice device;
    MatrixF moved(true);
    moved.setColumn(3, Point3F(1.0f, 2.0f, 3.0f));
    device.setViewport(RectI(10, 10, 100, 100));
    {
        // The guard's lifetime is the inner block: it pushes the world stack on construction,
        // giving depth 1, and its destructor puts everything back at the closing brace.
        GFXTransformGuard guard;
        EXPECT_EQ(device.getWorldStackDepth(), 1);
        device.setViewMatrix(moved);
        device.setProjectionMatrix(moved);
        device.setWorldMatrix(moved);
        device.setViewport(RectI(0, 0, 5, 5));
    }
    // Depth is checked as well as the matrix, since a restored matrix with a leftover push would
    // unbalance later users of the stack.
    EXPECT_EQ(device.getWorldStackDepth(), 0);
    EXPECT_EQ(device.getWorldMatrix(), MatrixF(true));
    EXPECT_EQ(device.getViewMatrix(), MatrixF(true));
    EXPECT_EQ(device.getProjectionMatrix(), MatrixF(true));
    EXPECT_EQ(device.getViewport(), RectI(10, 10, 100, 100));
}

TEST(GFXDraw, WorldToScreenScaleFollowsTheFrustum)
{
    GFXRecordingDevice device;
    device.setViewport(RectI(0, 0, 640, 480));
    // No frustum has been set, so these are the starting one's figures: 640 / 20 = 32 and 480 / 20
    // = 24.
    const Point2F perspective = device.getWorldToScreenScale();
    EXPECT_FLOAT_EQ(perspective.x, 32.0f);
    EXPECT_FLOAT_EQ(perspective.y, 24.0f);
    // In an orthographic view the scale is viewport size over frustum size, 640 / 320 and 480 /
    // 240, with no part played by the near plane.
    device.setOrtho(0.0f, 320.0f, 0.0f, 240.0f, 0.1f, 10.0f);
    const Point2F ortho = device.getWorldToScreenScale();
    EXPECT_FLOAT_EQ(ortho.x, 2.0f);
    EXPECT_FLOAT_EQ(ortho.y, 2.0f);
    float nearPlane = 0.0f;
    bool isOrtho = false;
    // Null is allowed for the values a caller does not want.
    device.getFrustum(nullptr, nullptr, nullptr, nullptr, &nearPlane, nullptr, &isOrtho);
    EXPECT_FLOAT_EQ(nearPlane, 0.1f);
    EXPECT_TRUE(isOrtho);
}

TEST(GFXDraw, ClipRectIsClippedToTheTargetWithoutDividingByZero)
{
    struct Case
    {
        RectI rect;
        RectI clip;
    };
    // The first rectangle spans -10 to 90 and is cut to the 64 by 48 target. The last lies wholly
    // outside and keeps its position with zero extent.
    const Case cases[] = {
        {RectI(-10, -10, 100, 100), RectI(0, 0, 64, 48)},
        {RectI(8, 4, 16, 8), RectI(8, 4, 16, 8)},
        {RectI(100, 100, 10, 10), RectI(100, 100, 0, 0)},
    };
    for (const Case& c : cases)
    {
        GFXRecordingDevice device;
        StrongRef<test::RecordingTarget> small(new test::RecordingTarget(Point2I(64, 48)));
        // The target must be active first, as the clip rectangle is cut to the size of the active
        // target.
        device.setActiveRenderTarget(small);
        device.setClipRect(c.rect);
        EXPECT_EQ(device.getClipRect(), c.clip);
        const MatrixF& projection = device.getProjectionMatrix();
        // An empty clip has zero width and height; dividing by them would put infinities or NaNs
        // into the projection.
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(projection[i]));
    }
}

// ---- Immediate primitives ------------------------------------------------------

namespace
{
// One entry per draw, so the length also tells how many buffers were used.
std::vector<std::uint32_t> drawnCounts(const GFXRecordingDevice& device)
{
    std::vector<std::uint32_t> counts;
    for (const auto& draw : device.draws)
        counts.push_back(draw.primitiveCount);
    return counts;
}

// Supplies exactly the announced number of vertices. With zero, begin and end still run around an
// empty loop.
void drawImmediate(GFXPrimType type, std::uint32_t vertices)
{
    ImmediatePrim::begin(type, vertices);
    for (std::uint32_t i = 0; i < vertices; ++i)
        ImmediatePrim::vertex2f(float(i), 0.0f);
    ImmediatePrim::end();
}
} // namespace

TEST(ImmediatePrim, SplitsIntoBuffersOfWholePrimitives)
{
    struct Case
    {
        GFXPrimType type;
        std::uint32_t vertices;
        std::vector<std::uint32_t> counts;
    };
    // Incomplete primitives are dropped: 7 list vertices give 2 triangles. A list of 20000 splits
    // after 5461 * 3 = 16383 vertices, and the remaining 3617 give 1205 triangles. A strip is not
    // continued in a second buffer: 16384 vertices give 16383 lines. Two strip vertices still
    // cause a draw, of zero triangles, while one causes none.
    const Case cases[] = {
        {GFXTriangleList, 0, {}},       {GFXTriangleList, 7, {2}}, {GFXTriangleList, 20000, {5461, 1205}},
        {GFXLineStrip, 20000, {16383}}, {GFXTriangleStrip, 1, {}}, {GFXTriangleStrip, 2, {0}},
        {GFXLineList, 5, {2}},          {GFXPointList, 3, {3}},
    };
    for (const Case& c : cases)
    {
        GFXRecordingDevice device;
        drawImmediate(c.type, c.vertices);
        EXPECT_EQ(drawnCounts(device), c.counts) << c.type << " " << c.vertices;
    }
}

TEST(ImmediatePrim, VerticesCarryColourAndTextureCoordinate)
{
    GFXRecordingDevice device;
    ImmediatePrim::begin(GFXTriangleList, 3);
    // Colour and texture coordinate are current values, picked up by the vertices that follow, so
    // they are set before the vertex call.
    ImmediatePrim::color4f(ColorF(0.5f, 0.5f, 0.5f, 1.0f));
    ImmediatePrim::texCoord2f(0.25f, 0.75f);
    ImmediatePrim::vertex3f(1.0f, 2.0f, 3.0f);
    ImmediatePrim::color3f(0.5f, 0.5f, 0.5f);
    ImmediatePrim::vertex2f(4.0f, 5.0f);
    ImmediatePrim::color3i(1, 2, 3);
    ImmediatePrim::vertex3fv(Point3F(6.0f, 7.0f, 8.0f));
    ImmediatePrim::end();
    ASSERT_EQ(device.draws.size(), 1u);
    const auto& v = device.draws[0].vertices;
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].z, 3.0f);
    // 0.5 * 255 is 127.5: color4f rounds it up to 128, while color3f, checked further down, cuts
    // it to 127.
    EXPECT_EQ(v[0].color[0], 128);
    EXPECT_EQ(v[0].color[3], 255);
    EXPECT_EQ(v[0].u, 0.25f);
    // vertex2f sets z to 0 and does not inherit the 3 of the vertex before.
    EXPECT_EQ(v[1].z, 0.0f);
    EXPECT_EQ(v[1].color[0], 127);
    EXPECT_EQ(v[2].color[2], 3);
    // The count stays readable after end.
    EXPECT_EQ(ImmediatePrim::getVertexCount(), 3u);
}

TEST(ImmediatePrim, RefusesMoreVerticesThanAnnounced)
{
    GFXRecordingDevice device;
    test::LogCapture log;
    ImmediatePrim::begin(GFXTriangleList, 3);
    for (int i = 0; i < 5; ++i)
        ImmediatePrim::vertex2f(1.0f, 1.0f);
    EXPECT_TRUE(log.contains("ImmediatePrim - more vertices than the 3 announced at begin"));
    EXPECT_EQ(ImmediatePrim::getVertexCount(), 3u);
    // Index 3 is past the three accepted vertices, so null comes back instead of a refused vertex.
    EXPECT_EQ(ImmediatePrim::getVertex(3), nullptr);
    ImmediatePrim::end();
    // The overrun does not spoil the batch: the first three vertices still make one triangle.
    EXPECT_EQ(drawnCounts(device), std::vector<std::uint32_t>{1});
}

TEST(ImmediatePrim, ShadingFollowsThePendingBlock)
{
    struct ShadingDevice : GFXRecordingDevice
    {
        // Records the choice without calling the base, so kinds gains one entry per call.
        void useGenericShaders(GenericShadersType type) override { kinds.push_back(type); }
        std::vector<GenericShadersType> kinds;
    };
    ShadingDevice device;
    // No block has been set yet; the plain colour shader is the fallback.
    drawImmediate(GFXPointList, 1);
    GFXStateBlockSpec colour;
    colour.samplersDefined = false;
    device.setStateBlockBySpec(colour);
    drawImmediate(GFXPointList, 1);
    GFXStateBlockSpec textured;
    textured.samplersDefined = true;
    device.setStateBlockBySpec(textured);
    drawImmediate(GFXPointList, 1);
    // Samplers alone chose the texture shader; adding vertex colour to the same spec selects the
    // one combining both.
    textured.vertexColorEnable = true;
    device.setStateBlockBySpec(textured);
    drawImmediate(GFXPointList, 1);
    EXPECT_EQ(device.kinds, (std::vector<GFXDevice::GenericShadersType>{
                                GFXDevice::GSColor, GFXDevice::GSColor, GFXDevice::GSTexture,
                                GFXDevice::GSModColorTexture}));
}
