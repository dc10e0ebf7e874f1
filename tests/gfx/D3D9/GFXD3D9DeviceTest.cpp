/*
 * Drives the Direct3D 9 device against a recording API and checks which calls come out, with which
 * arguments and in which order. Viewport, stream frequencies and lights are held as pending state
 * and go out with a draw, a clear or applyPendingState, so the tests look at the recording after
 * one of these. Other tests follow resources: volatile buffers that share a pool, and textures
 * through a reset or the release of the helpers. The colour swizzle, the headless assertion answer
 * and the texture event signal are shared by the whole process, so they have to be back in place
 * when a test ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/immediatePrim.h"
#include "platform/platformAssert.h"
#include "shim/d3d9/d3d9RecordingDevice.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/recordedD3D9Device.h"

using test::RecordedD3D9Device;

TEST(GFXD3D9Device, DeclarationsMapSemanticsAndShareByDescription)
{
    RecordedD3D9Device device;
    GFXVertexLayout layout;
    // The index 2 given here is expected to come out as 0, while the texture coordinate keeps its
    // 3.
    layout.addElement("POSITION", GFXDeclType_Float3, 2);
    layout.addElement("TEXCOORD", GFXDeclType_Float2, 3);
    layout.addElement("TANGENTW", GFXDeclType_Float, 1);
    layout.addElement("COLOR", GFXDeclType_Color, 0);
    auto* decl = static_cast<D3D9VertexDecl*>(device.allocVertexDecl(&layout));
    ASSERT_NE(decl, nullptr);
    const auto& elements = static_cast<D3D9RecordingDevice::Declaration*>(decl->decl)->elements;
    ASSERT_EQ(elements.size(), 4u);
    EXPECT_EQ(elements[0].Usage, D3DDECLUSAGE_POSITION);
    EXPECT_EQ(elements[0].UsageIndex, 0);
    EXPECT_EQ(elements[1].Usage, D3DDECLUSAGE_TEXCOORD);
    EXPECT_EQ(elements[1].UsageIndex, 3);
    EXPECT_EQ(elements[1].Offset, 12);
    // TANGENTW goes out under the texture coordinate usage.
    EXPECT_EQ(elements[2].Usage, D3DDECLUSAGE_TEXCOORD);
    // Offsets add up the sizes before them: 12 bytes for Float3, 8 for Float2 and 4 for Float put
    // the colour at 24.
    EXPECT_EQ(elements[3].Offset, 24);
    EXPECT_EQ(elements[3].Usage, D3DDECLUSAGE_COLOR);

    // Same elements, same declaration; the API was asked once.
    GFXVertexLayout again;
    // A second layout object with equal elements must yield the same pointer, so declarations are
    // shared by content and not by the layout's address.
    again.assignElements(layout);
    EXPECT_EQ(device.allocVertexDecl(&again), decl);
    EXPECT_EQ(device.api.countCalls("CreateVertexDeclaration"), 1u);
}

TEST(GFXD3D9Device, StreamFrequenciesCarryTheInstancingBits)
{
    RecordedD3D9Device device;
    GFXVertexBufferRef a;
    a.allocPositionColor(&device, 4, StaticBuffer);
    GFXVertexBufferRef b;
    b.allocPositionColor(&device, 4, StaticBuffer);
    // The last argument is the stream's frequency: stream 0 repeats its geometry for 4 instances,
    // and stream 1 carries the instance data.
    device.bindVertexBuffer(a, 0, 4);
    device.bindVertexBuffer(b, 1, 4);
    device.drawPrimitive(GFXTriangleList, 0, 10);
    device.bindVertexBuffer(a, 0, 0);
    device.drawPrimitive(GFXTriangleList, 0, 10);
    // Bit 30 marks the stream with the repeated geometry and bit 31 the one with instance data,
    // each combined with the 4. Binding stream 0 again with frequency 0 sends 1, the API's value
    // for ordinary drawing. Stream 1 has not changed and is not sent again.
    EXPECT_EQ(device.argsOf("SetStreamSourceFreq"),
              (std::vector<std::vector<std::uint32_t>>{{0, 0x40000004u}, {1, 0x80000004u}, {0, 1}}));
    // Instances count: 10 triangles drawn 4 times, then 10 drawn once, make 50 in 2 calls.
    EXPECT_EQ(device.getDeviceStatistics().polyCount, 50u);
    EXPECT_EQ(device.getDeviceStatistics().drawCalls, 2u);
    const auto draws = device.argsOf("DrawPrimitive");
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0][0], GFXD3D9PrimType[GFXTriangleList]);
}

TEST(GFXD3D9Device, ClipRectAndClearFlags)
{
    RecordedD3D9Device device;
    device.setClipRect(RectI(-10, -10, 100, 100));
    // The rectangle is cut to the target, which is 64 x 48 here.
    EXPECT_EQ(device.getClipRect(), RectI(0, 0, 64, 48));
    device.setClipRect(RectI(200, 200, 10, 10));
    // A rectangle wholly outside the target keeps its corner and gets a zero extent rather than a
    // negative one.
    EXPECT_EQ(device.getClipRect(), RectI(200, 200, 0, 0));
    // The projection divides by the clip extent, so an empty rectangle must not turn it into
    // infinity.
    EXPECT_TRUE(std::isfinite(device.getProjectionMatrix()(0, 0)));
    // Nothing is cleared through the empty viewport, nor through the last
    // one Direct3D would keep.
    device.clear(7, ColorI(1, 2, 3, 4), 1.0f, 0);
    EXPECT_TRUE(device.argsOf("Clear").empty());
    EXPECT_EQ(device.api.countCalls("SetViewport"), 0u);

    device.setClipRect(RectI(4, 4, 20, 20));
    // 8 lies outside the target, depth and stencil flags 1, 2 and 4. It is masked off, and the
    // clear still goes out with flags 0.
    device.clear(8, ColorI(1, 2, 3, 4), 1.0f, 0);
    device.clear(7, ColorI(1, 2, 3, 4), 1.0f, 0);
    const auto clears = device.argsOf("Clear");
    ASSERT_EQ(clears.size(), 2u);
    EXPECT_EQ(clears[0][1], 0u);
    EXPECT_EQ(clears[1][1], 7u);
    // ColorI takes red, green, blue, alpha, while the API wants alpha in the top byte: (1, 2, 3,
    // 4) becomes 0x04010203.
    EXPECT_EQ(clears[1][2], 0x04010203u);
    // The pending viewport went out first.
    EXPECT_EQ(device.api.calls()[0].name, "SetViewport");
}

namespace
{
/// The device with no render target active.
class TargetlessD3D9Device : public RecordedD3D9Device
{
public:
    // Cleared in the body, after the base constructor has run, so that a target set there does not
    // stay.
    TargetlessD3D9Device() { mCurrentRT = nullptr; }
};
} // namespace

// Without a target the clip rectangle says so and is bounded by the extent
// of the rectangle given, before the view matrix moves and scales it.
TEST(GFXD3D9Device, ClipRectWithoutATargetWarnsAndKeepsToTheGivenExtent)
{
    struct Case
    {
        RectI given;
        float scale;
        RectI clip;
    };
    // The bound runs from (0, 0) to the given extent, unscaled. In the first case 10 to 60 is cut
    // at 50 and leaves 40; in the second -10 to 90 is cut at 0 and leaves 90. In the last, 5 to 25
    // is doubled to 10 to 50 and then cut at 20, which leaves 10.
    const Case cases[] = {
        {RectI(10, 10, 50, 50), 1.0f, RectI(10, 10, 40, 40)},
        {RectI(-10, -10, 100, 100), 1.0f, RectI(0, 0, 90, 90)},
        {RectI(0, 0, 64, 48), 1.0f, RectI(0, 0, 64, 48)},
        // A view scaled by two, as a tiled screenshot sets it.
        {RectI(5, 5, 20, 20), 2.0f, RectI(10, 10, 10, 10)},
    };
    for (const Case& c : cases)
    {
        TargetlessD3D9Device device;
        MatrixF view(true);
        view(0, 0) = c.scale;
        view(1, 1) = c.scale;
        // The view has to be set before the clip rectangle, whose result depends on its scale.
        device.setViewMatrix(view);
        test::LogCapture log;
        device.setClipRect(c.given);
        EXPECT_EQ(device.getClipRect(), c.clip) << c.given.point.x << " " << c.scale;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "GFXDevice::setViewport - invalid render target."));
        // The projection maps the clip rectangle onto the whole view.
        const MatrixF& projection = device.getProjectionMatrix();
        // An extent of 40 gives 2 / 40 = 0.05, so 40 pixels span the range from -1 to 1. The y
        // scale is negative because pixel rows count downwards while clip space points up.
        EXPECT_FLOAT_EQ(projection(0, 0), 2.0f / float(c.clip.extent.x));
        EXPECT_FLOAT_EQ(projection(1, 1), -2.0f / float(c.clip.extent.y));
    }
}

TEST(GFXD3D9Device, LightsAndMaterial)
{
    RecordedD3D9Device device;
    DeviceLight spot;
    spot.kind = DeviceLight::Spot;
    DeviceLight ambient;
    ambient.kind = DeviceLight::Ambient;
    device.setLight(0, &spot);
    device.setLight(1, &ambient);
    device.setLight(2, nullptr);
    device.setLightMaterial(DeviceLightMaterial());
    // Lights and material wait as pending state until this call; no draw is needed to send them.
    device.applyPendingState(false);
    const auto lights = device.argsOf("SetLight");
    // Direct3D 9 has no ambient light type, so light 1 causes neither a SetLight nor a
    // LightEnable. The null light 2 is only switched off.
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0][1], D3DLIGHT_SPOT);
    // Floats are recorded as their bit patterns, so the expected value is converted in the same
    // way.
    EXPECT_EQ(lights[0][5], D3D9RecordingDevice::bits(0.1f));
    EXPECT_EQ(device.argsOf("LightEnable"), (std::vector<std::vector<std::uint32_t>>{{0, 1}, {2, 0}}));
    EXPECT_EQ(device.api.countCalls("SetMaterial"), 1u);
}

TEST(GFXD3D9Device, VolatileBuffersShareOnePoolPerLayout)
{
    RecordedD3D9Device device;
    GFXVertexBufferRef first;
    first.allocPositionColor(&device, 10, VolatileBuffer);
    GFXVertexBufferRef second;
    second.allocPositionColor(&device, 10, VolatileBuffer);
    GFXVertexBufferRef other;
    other.allocPosColorTexVertexBuffer(&device, 10, VolatileBuffer);
    // Allocating a volatile buffer creates nothing in the API; the first lock does. The second
    // buffer of the same layout then finds the pool already there, while a different layout gets a
    // pool of its own.
    EXPECT_EQ(device.api.countCalls("CreateVertexBuffer"), 0u);
    ASSERT_NE(first->lock(0, 10), nullptr);
    first->unlock();
    ASSERT_NE(second->lock(0, 10), nullptr);
    second->unlock();
    EXPECT_EQ(device.api.countCalls("CreateVertexBuffer"), 1u);
    ASSERT_NE(other->lock(0, 10), nullptr);
    other->unlock();
    EXPECT_EQ(device.api.countCalls("CreateVertexBuffer"), 2u);

    // The second buffer starts past the first's 10 vertices and the one
    // left free between ranges: draws add that.
    device.bindVertexBuffer(second, 0, 0);
    device.drawPrimitive(GFXTriangleList, 0, 2);
    EXPECT_EQ(device.argsOf("DrawPrimitive").back()[1], 11u);

    GFXPrimitiveBufferRef indices;
    // Volatile indices also put off their API buffer until they are locked.
    indices.set(&device, 6, 1, VolatileBuffer);
    EXPECT_EQ(device.api.countCalls("CreateIndexBuffer"), 0u);
    ASSERT_NE(indices->lock(0, 6), nullptr);
    indices->unlock();
}

TEST(GFXD3D9Device, FailingCallGivesTheThreeLineReport)
{
    RecordedD3D9Device device;
    // The answer is global, so it is saved here and put back before the checks. Ignore lets the
    // test run on past the failed draw.
    const PlatformAssert::Answer saved = PlatformAssert::getHeadlessAnswer();
    PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
    // The result is used up by the next DrawPrimitive.
    device.api.scriptResult("DrawPrimitive", D3DERR_INVALIDCALL);
    // Without an assertion instance the report goes to standard output.
    testing::internal::CaptureStdout();
    device.drawPrimitive(GFXTriangleList, 0, 1);
    const std::string reported = testing::internal::GetCapturedStdout();
    PlatformAssert::setHeadlessAnswer(saved);
    // In every build.
    EXPECT_NE(reported.find("D3DERR_INVALIDCALL\nInvalid call.\nFailed to draw primitives"),
              std::string::npos)
        << reported;
}

TEST(GFXD3D9Device, VertexColoursFollowTheDeviceByteOrder)
{
    {
        // The inner block ends the device's life before the last check: the device installs its
        // swizzle while it lives, and the default must be back once it is gone.
        RecordedD3D9Device device;
        EXPECT_EQ(GFXDevice::smGFXVertexColorSwizzle, &SwizzleBgra);
        ImmediatePrim::begin(GFXPointList, 1);
        ImmediatePrim::color(ColorI(1, 2, 3, 4));
        ImmediatePrim::vertex2f(0.0f, 0.0f);
        // Red 1 and blue 3 change places, while green and alpha stay where they are.
        const std::uint8_t bgra[4] = {3, 2, 1, 4};
        EXPECT_EQ(std::memcmp(ImmediatePrim::getVertex(0)->color, bgra, 4), 0);
        ImmediatePrim::shutdown();
    }
    EXPECT_EQ(GFXDevice::smGFXVertexColorSwizzle, &SwizzleNull);
}

namespace
{
// Kept at namespace scope because the callback is a plain function and has no object to write to.
std::vector<GFXTextureManager::GFXTexCallbackCode> gD3D9TextureEvents;
void recordD3D9TextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    gD3D9TextureEvents.push_back(code);
}
} // namespace

TEST(GFXD3D9Device, ResetPassesTakeTheTexturesThroughReleaseAndResurrect)
{
    RecordedD3D9Device device;
    device.adoptTextureManager(new GFXNullTextureManager());
    GFXTexHandle texture;
    ASSERT_TRUE(texture.allocate(8, 8, GFXFormatR8G8B8, &GFXDefaultRenderTargetProfile, "reset"));
    gD3D9TextureEvents.clear();
    // Subscribed after the allocation, so the recording holds just the events of the two reset
    // passes.
    GFXTextureManager::getEventSignal().subscribe(&recordD3D9TextureEvent);
    device.releaseDefaultPoolResources();
    EXPECT_EQ(device.getTextureManager()->getState(), GFXTextureManager::Zombie);
    device.reacquireDefaultPoolResources();
    // The signal is reached without an instance and outlives this test, so the callback must not
    // stay on it.
    GFXTextureManager::getEventSignal().removeDelegate(&recordD3D9TextureEvent);
    EXPECT_EQ(gD3D9TextureEvents, (std::vector<GFXTextureManager::GFXTexCallbackCode>{
                                      GFXTextureManager::GFXZombify, GFXTextureManager::GFXResurrect}));
    EXPECT_EQ(device.getTextureManager()->getState(), GFXTextureManager::Living);
    // The texture is still the one the handle refers to: the reset neither replaced it nor took it
    // off the manager's list.
    EXPECT_EQ(device.getTextureManager()->getListHead(), texture.getPointer());
}

TEST(GFXD3D9Device, ReleasingTheHelpersKillsTheTexturesAHandleStillHolds)
{
    RecordedD3D9Device device;
    device.adoptTextureManager(new GFXNullTextureManager());
    GFXTexHandle texture;
    ASSERT_TRUE(texture.allocate(8, 8, GFXFormatR8G8B8, &GFXDefaultRenderTargetProfile, "kept"));
    ASSERT_FALSE(texture->isDead());
    // This goes further than its name says: it also shuts the texture manager down and empties its
    // list.
    device.releaseDrawHelper();
    EXPECT_EQ(device.getTextureManager()->getState(), GFXTextureManager::Dead);
    EXPECT_EQ(device.getTextureManager()->getListHead(), nullptr);
    // The handle keeps the object itself in memory, so it can still be asked and has to say that
    // it is dead.
    EXPECT_TRUE(texture->isDead()) << "the handle outlives the device's textures";
}
