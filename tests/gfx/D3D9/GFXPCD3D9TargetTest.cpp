/*
 * Checks how window and texture render targets drive a Direct3D 9 device, against a Direct3D
 * object that records the calls it gets. Each test builds a fixture and first allocates a window
 * target, because that step creates the device the later steps use. A test then acts on a target
 * and looks at its state or at the logged calls, clearing the log beforehand where earlier calls
 * would blur a count. Failures are scripted by call name, and the tests that expect an assert set
 * the shared headless answer to Ignore and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <regex>

#include "gfx/D3D9/gfxD3D9Cubemap.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/D3D9/gfxPCD3D9Target.h"
#include "gfx/D3D9/recordedD3D9Window.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "platform/platformAssert.h"
#include "shim/d3d9/d3d9RecordingDevice.h"
#include "support/logCapture.h"

namespace
{
/// The Direct3D object and a device on it, for the target tests.
struct TargetFixture
{
    // The device is constructed from d3d, so d3d has to be declared before it: members are
    // initialised in declaration order. The 320 x 200 mode must be in place before a target is
    // allocated, as the device is created with that size.
    TargetFixture() : device(d3d, 0) { window.mode_.resolution = Point2I(320, 200); }
    // Gives back the reference that came with new. A destructor body runs before the members are
    // destroyed, so device still exists at this point.
    ~TargetFixture() { d3d->Release(); }
    TargetFixture(const TargetFixture&) = delete;
    TargetFixture& operator=(const TargetFixture&) = delete;

    // Null until the first window target has been allocated. The cast is unchecked and relies on
    // the device having been created by the recording object in d3d.
    D3D9RecordingDevice* api() { return static_cast<D3D9RecordingDevice*>(device.getDevice()); }

    D3D9RecordingDirect3D* d3d = new D3D9RecordingDirect3D();
    GFXPCD3D9Device device;
    // Declared last, so it is destroyed before the device. The targets that refer to it are locals
    // declared after the fixture in each test, and so are gone by then.
    test::RecordedD3D9Window window;
};
} // namespace

TEST(GFXPCD3D9WindowTarget, FirstWindowCreatesTheDeviceAndPresentsSwapChainZero)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> target = fixture.device.allocWindowTarget(&fixture.window);
    auto* windowTarget = static_cast<GFXPCD3D9WindowTarget*>(target.getPointer());
    ASSERT_NE(fixture.api(), nullptr);
    EXPECT_TRUE(windowTarget->isImplicit());
    // The first index picks the call, the second its argument: argument 3 of the first
    // CreateDevice is the back buffer width, taken from the window's mode.
    EXPECT_EQ(fixture.d3d->argsOf("CreateDevice")[0][3], 320u);
    EXPECT_EQ(windowTarget->getSize(), Point2I(320, 200));
    EXPECT_EQ(windowTarget->getFormat(), GFXFormatR8G8B8X8);

    // Drops the calls made while the device was created, so the counts below belong to activate()
    // alone.
    fixture.api()->clearCalls();
    windowTarget->activate();
    const auto targets = fixture.api()->argsOf("SetRenderTarget");
    ASSERT_EQ(targets.size(), 1u);
    // Argument 0 of SetRenderTarget is the output index and argument 1 the surface, logged as an
    // id rather than a pointer.
    EXPECT_EQ(targets[0][1], D3D9CallLog::id(windowTarget->getBackBuffer()));
    EXPECT_EQ(fixture.api()->countCalls("SetDepthStencilSurface"), 1u);

    EXPECT_TRUE(windowTarget->present());
    EXPECT_EQ(fixture.api()->countCalls("SwapChain::Present"), 1u);
    // The same call that just succeeded now returns a lost device, which present() has to pass on
    // as false.
    fixture.api()->scriptResult("SwapChain::Present", D3DERR_DEVICELOST);
    EXPECT_FALSE(windowTarget->present());

    // An unchanged mode keeps the device as it is.
    fixture.api()->clearCalls();
    windowTarget->resetForWindow();
    EXPECT_EQ(fixture.api()->countCalls("Reset"), 0u);
    fixture.window.mode_.resolution = Point2I(640, 480);
    {
        test::LogCapture log;
        windowTarget->resetForWindow();
        // The reset says what it does, without the surface's address.
        EXPECT_TRUE(log.contains("--- Resetting D3D Device ---"));
        // Six or more hex digits after 0x count as an address. A short value such as 0x1F would
        // not match.
        for (const test::LoggedLine& line : log.lines())
            EXPECT_FALSE(std::regex_search(line.text, std::regex("0x[0-9a-fA-F]{6,}"))) << line.text;
    }
    ASSERT_EQ(fixture.api()->countCalls("Reset"), 1u);
    EXPECT_EQ(fixture.api()->argsOf("Reset")[0][0], 640u);
}

TEST(GFXPCD3D9WindowTarget, LaterWindowsGetSwapChainsUnlessOneIsFullScreen)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> first = fixture.device.allocWindowTarget(&fixture.window);
    test::RecordedD3D9Window second;
    // Differs from the first window's 320 x 200, so the 100 found below can only come from this
    // window's mode.
    second.mode_.resolution = Point2I(100, 50);
    StrongRef<GFXWindowTarget> secondTarget = fixture.device.allocWindowTarget(&second);
    auto* additional = static_cast<GFXPCD3D9WindowTarget*>(secondTarget.getPointer());
    EXPECT_FALSE(additional->isImplicit());
    EXPECT_EQ(fixture.api()->argsOf("CreateAdditionalSwapChain")[0][0], 100u);
    EXPECT_EQ(fixture.api()->argsOf("CreateDepthStencilSurface")[0][0], 100u);
    EXPECT_TRUE(additional->present());

    // With a full-screen window active a further window gets no swap chain,
    // draws nowhere and refuses to present.
    fixture.window.mode_.fullScreen = true;
    // The flag above was flipped without a device reset. Making this target active puts a
    // full-screen window in charge when the third one is allocated.
    fixture.device.setActiveRenderTarget(first);
    test::RecordedD3D9Window third;
    StrongRef<GFXWindowTarget> thirdTarget = fixture.device.allocWindowTarget(&third);
    auto* orphan = static_cast<GFXPCD3D9WindowTarget*>(thirdTarget.getPointer());
    EXPECT_EQ(orphan->getSwapChain(), nullptr);
    fixture.api()->clearCalls();
    orphan->activate();
    // Without a swap chain there is no back buffer to bind, so activation must leave the device's
    // current target alone.
    EXPECT_EQ(fixture.api()->countCalls("SetRenderTarget"), 0u);
    EXPECT_FALSE(orphan->present());
}

TEST(GFXPCD3D9WindowTarget, SurfacesGoAndComeBackAroundAReset)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> target = fixture.device.allocWindowTarget(&fixture.window);
    auto* windowTarget = static_cast<GFXPCD3D9WindowTarget*>(target.getPointer());
    D3DPRESENT_PARAMETERS params = windowTarget->getPresentParams();
    // The parameters are the target's own, unchanged, so nothing but the release and reacquire of
    // its surfaces is exercised here.
    fixture.device.reset(params);
    EXPECT_NE(windowTarget->getSwapChain(), nullptr);
    EXPECT_NE(windowTarget->getBackBuffer(), nullptr);
    EXPECT_TRUE(windowTarget->present());
}

TEST(GFXPCD3D9TextureTarget, AttachActivateAndDetach)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> window = fixture.device.allocWindowTarget(&fixture.window);
    StrongRef<GFXTextureTarget> target = fixture.device.allocTextureTarget();
    auto* textureTarget = static_cast<GFXPCD3D9TextureTarget*>(target.getPointer());
    GFXTexHandle color;
    ASSERT_TRUE(color.allocate(32, 16, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "target test"));

    EXPECT_FALSE(textureTarget->hasChangedSinceActivation());
    textureTarget->attachTexture(GFXTextureTarget::Color0, color);
    EXPECT_TRUE(textureTarget->hasChangedSinceActivation());
    EXPECT_EQ(textureTarget->getSize(), Point2I(32, 16));
    EXPECT_EQ(textureTarget->getFormat(), GFXFormatR8G8B8A8);

    // The card reports 4 targets: outputs 1 to 3 are cleared, 0 is bound.
    fixture.api()->clearCalls();
    textureTarget->activate();
    const auto bound = fixture.api()->argsOf("SetRenderTarget");
    ASSERT_EQ(bound.size(), 4u);
    // Slot 0 is the depth buffer and slot 1 is Color0, so slot 1's surface belongs on device
    // output 0. It is the last of the four calls, after outputs 1 to 3 have been cleared.
    EXPECT_EQ(bound[3], (std::vector<std::uint32_t>{0, D3D9CallLog::id(textureTarget->getSlotSurface(1))}));
    // No depth texture is attached, so a null surface, logged as 0, replaces whatever depth buffer
    // was bound.
    EXPECT_EQ(fixture.api()->argsOf("SetDepthStencilSurface")[0][0], 0u);
    EXPECT_FALSE(textureTarget->hasChangedSinceActivation());

    // Attaching null detaches. Color0 was the sole attachment, so the size falls back to 0 x 0.
    textureTarget->attachTexture(GFXTextureTarget::Color0, nullptr);
    EXPECT_EQ(textureTarget->getSize(), Point2I(0, 0));
    EXPECT_EQ(textureTarget->getSlotSurface(1), nullptr);

    // A reset leaves it without attachments.
    textureTarget->attachTexture(GFXTextureTarget::Color0, color);
    D3DPRESENT_PARAMETERS params = fixture.device.getPresentParams();
    fixture.device.reset(params);
    EXPECT_EQ(textureTarget->getSlotSurface(1), nullptr);
}

TEST(GFXPCD3D9TextureTarget, TheDefaultDepthBufferIsTheOneTheLastResetMade)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> window = fixture.device.allocWindowTarget(&fixture.window);
    StrongRef<GFXTextureTarget> target = fixture.device.allocTextureTarget();
    auto* textureTarget = static_cast<GFXPCD3D9TextureTarget*>(target.getPointer());
    // The marker stands for the device's own depth buffer instead of a texture. Attaching it
    // resolves it to the surface of that moment, which the next lines compare with the device's.
    textureTarget->attachTexture(GFXTextureTarget::DepthStencil,
                                 GFXTextureTarget::defaultDepthStencilMarker());
    IDirect3DSurface9* before = textureTarget->getSlotSurface(0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before, fixture.device.getDepthStencilSurface());
    EXPECT_NE(fixture.device.getBackBufferSurface(), nullptr);

    // A resize resets the device: the release pass lets go of the device's
    // surfaces and unbinds the depth buffer, the reacquire takes the new ones.
    fixture.window.mode_.resolution = Point2I(640, 480);
    D3DPRESENT_PARAMETERS params = fixture.device.setupPresentParams(fixture.window.mode_, nullptr);
    fixture.api()->clearCalls();
    fixture.device.reset(params);
    // Direct3D 9 refuses a Reset while default-pool surfaces are still referenced, so the first
    // depth call after clearing the log has to be the unbinding one.
    const auto unbound = fixture.api()->argsOf("SetDepthStencilSurface");
    ASSERT_FALSE(unbound.empty());
    EXPECT_EQ(unbound[0][0], 0u);
    EXPECT_EQ(fixture.api()->countCalls("GetDisplayMode"), 1u);

    // The reset dropped the attachment, so the marker has to be attached again to pick up the new
    // surface.
    textureTarget->attachTexture(GFXTextureTarget::DepthStencil,
                                 GFXTextureTarget::defaultDepthStencilMarker());
    IDirect3DSurface9* after = textureTarget->getSlotSurface(0);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, fixture.device.getDepthStencilSurface());
    // The width is the proof of a new buffer. Comparing with the old pointer would prove little,
    // since a new surface may be placed at the same address.
    D3DSURFACE_DESC desc{};
    ASSERT_TRUE(SUCCEEDED(after->GetDesc(&desc)));
    EXPECT_EQ(desc.Width, 640u) << "the depth buffer of the new size";
}

TEST(GFXPCD3D9TextureTarget, CubeFacesAttachThroughTheGenericTarget)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> window = fixture.device.allocWindowTarget(&fixture.window);
    StrongRef<GFXTextureTarget> target = fixture.device.allocTextureTarget();
    GFXCubemapHandle cube = fixture.device.createCubemap();
    cube->initDynamic(16, GFXFormatR8G8B8A8);

    // Reflections see only the generic target and cubemap.
    GFXTextureTarget* generic = target.getPointer();
    generic->attachCubeFace(GFXTextureTarget::Color0, cube.getPointer(), 2);
    auto* textureTarget = static_cast<GFXPCD3D9TextureTarget*>(generic);
    EXPECT_NE(textureTarget->getSlotSurface(1), nullptr);
    EXPECT_EQ(textureTarget->getSize(), Point2I(16, 16));

    // A cubemap of another device is not attached.
    GFXNullCubemap foreign;
    // Slot 1 still holds the face attached above. Refusing the foreign cubemap must also empty the
    // slot, not leave the old face in it.
    generic->attachCubeFace(GFXTextureTarget::Color0, &foreign, 2);
    EXPECT_EQ(textureTarget->getSlotSurface(1), nullptr);
}

TEST(GFXPCD3D9WindowTarget, ResolvingCopiesUnfilteredAndReportsARefusedCopy)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> window = fixture.device.allocWindowTarget(&fixture.window);
    StrongRef<GFXTextureTarget> target = fixture.device.allocTextureTarget();
    GFXTexHandle color;
    GFXTexHandle copy;
    ASSERT_TRUE(color.allocate(32, 16, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "resolve source"));
    ASSERT_TRUE(copy.allocate(32, 16, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "resolve copy"));
    target->attachTexture(GFXTextureTarget::Color0, color);

    // Both kinds of target go through the base class, so one set of checks covers both overrides.
    for (GFXTarget* from :
         {static_cast<GFXTarget*>(window.getPointer()), static_cast<GFXTarget*>(target.getPointer())})
    {
        fixture.api()->clearCalls();
        from->resolveTo(copy);
        const auto copies = fixture.api()->argsOf("StretchRect");
        ASSERT_EQ(copies.size(), 1u);
        // Argument 2 is the filter. Source and destination are not scaled by design of a resolve,
        // so no filtering is asked for.
        EXPECT_EQ(copies[0][2], static_cast<std::uint32_t>(D3DTEXF_NONE));
    }

    // A copy the device refuses is reported, not passed over.
    const PlatformAssert::Answer saved = PlatformAssert::getHeadlessAnswer();
    // Ignore lets the run continue past the assert. The answer is shared by the whole process, so
    // it is saved first and restored below.
    PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
    fixture.api()->scriptResult("StretchRect", D3DERR_INVALIDCALL);
    testing::internal::CaptureStdout();
    target->resolveTo(copy);
    const std::string reported = testing::internal::GetCapturedStdout();
    PlatformAssert::setHeadlessAnswer(saved);
    EXPECT_NE(reported.find("GFXPCD3D9TextureTarget::resolveTo() - StretchRect failed!"), std::string::npos)
        << reported;
}

// Reported in every build: a later window may not go full screen, and a
// window must have its native handle.
TEST(GFXPCD3D9WindowTarget, OnlyTheFirstWindowMayGoFullScreen)
{
    TargetFixture fixture;
    StrongRef<GFXWindowTarget> first = fixture.device.allocWindowTarget(&fixture.window);
    const PlatformAssert::Answer saved = PlatformAssert::getHeadlessAnswer();
    PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
    // One later window to try: how it is set up, and which of the two reports must appear.
    struct Case
    {
        bool fullScreen;
        bool handle;
        bool reportedFullScreen;
        bool reportedHandle;
    };
    // In order: a windowed window with a handle reports nothing, a full-screen one gives the first
    // message, and one without a handle gives the second.
    for (const Case& test :
         {Case{false, true, false, false}, Case{true, true, true, false}, Case{false, false, false, true}})
    {
        test::RecordedD3D9Window later;
        later.mode_.fullScreen = test.fullScreen;
        if (!test.handle)
            later.mHandle = nullptr;
        // Capturing starts right before the allocation, because the reports are printed while the
        // target's presentation parameters are set up.
        testing::internal::CaptureStdout();
        StrongRef<GFXWindowTarget> laterTarget = fixture.device.allocWindowTarget(&later);
        const std::string reported = testing::internal::GetCapturedStdout();
        // Comparing found with expected checks absence as well as presence, so a message showing
        // up in the wrong case fails too.
        EXPECT_EQ(reported.find("GFXPCD3D9WindowTarget::initPresentationParams - Cannot go fullscreen with "
                                "secondary window!") != std::string::npos,
                  test.reportedFullScreen)
            << reported;
        EXPECT_EQ(reported.find("GFXPCD3D9WindowTarget::initPresentationParams() - no HWND") != std::string::npos,
                  test.reportedHandle)
            << reported;
    }
    PlatformAssert::setHeadlessAnswer(saved);
}
