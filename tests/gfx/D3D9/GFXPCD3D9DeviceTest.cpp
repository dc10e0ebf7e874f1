/*
 * Drives the Direct3D 9 device over a recording Direct3D object that plays back scripted results
 * and keeps the calls it receives. A test scripts its results before the call that is to use them
 * up, lets the device create, reset or draw, and then compares the recorded calls, the log and the
 * caught exits and sleeps with what it expects. The setup object is declared ahead of the device
 * so that it outlives it. Process-wide state, such as the assert answer, the Direct3D factory and
 * a console variable, is set again once a test has used it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "gfx/D3D9/gfxD3D9QueryFence.h"
#include "gfx/D3D9/gfxD3DXLoader.h"
#include "gfx/D3D9/gfxPCD3D9Device.h"
#include "gfx/D3D9/gfxPCD3D9Target.h"
#include "gfx/D3D9/recordedD3D9Window.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformAssert.h"
#include "shim/d3d9/d3d9RecordingDevice.h"
#include "support/logCapture.h"

namespace
{
/// The windowed device over the recording Direct3D object, with the
/// process's exit and sleep caught.
class CaughtPCD3D9Device : public GFXPCD3D9Device
{
public:
    explicit CaughtPCD3D9Device(D3D9RecordingDirect3D* d3d) : GFXPCD3D9Device(d3d, 0) {}

    // The cast holds because the device under test was created by the recording object. It gives
    // null while no device exists, so some tests assert on it before they go on.
    D3D9RecordingDevice* api() { return static_cast<D3D9RecordingDevice*>(mD3DDevice); }
    using GFXPCD3D9Device::createShader;

    // Exit codes in the order they were asked for; an empty list means the device never gave up.
    std::vector<std::int32_t> exits;
    // A running total over the life of the device, not cleared between frames.
    std::uint32_t sleptMs = 0;

protected:
    // Returns to the caller, unlike a real exit, so the device code after a failed creation still
    // runs in these tests.
    void exitProcess(std::int32_t code) override { exits.push_back(code); }
    void sleepMilliseconds(std::uint32_t ms) override { sleptMs += ms; }
};

Platform::NativeAnswer pcDeviceAnswerOk(const Platform::MessageBoxRequest&)
{
    return Platform::NativeAnswer::Ok;
}

/// Boxes and warnings answer without a person for the test's length.
class PCD3D9Quiet
{
public:
    // The old answer is saved in the initialiser, before the body replaces it.
    PCD3D9Quiet() : mSavedAnswer(PlatformAssert::getHeadlessAnswer())
    {
        PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
        Platform::setMessageBoxResponder(&pcDeviceAnswerOk);
    }
    // The assert answer returns to its saved value, while the message box responder is simply
    // cleared.
    ~PCD3D9Quiet()
    {
        PlatformAssert::setHeadlessAnswer(mSavedAnswer);
        Platform::setMessageBoxResponder(nullptr);
    }

private:
    PlatformAssert::Answer mSavedAnswer;
};

// Owns one reference to the recording object and gives it back at the end. Copying is deleted
// because two copies would release that same reference twice.
struct PCD3D9Setup
{
    PCD3D9Setup() = default;
    PCD3D9Setup(const PCD3D9Setup&) = delete;
    PCD3D9Setup& operator=(const PCD3D9Setup&) = delete;
    ~PCD3D9Setup() { d3d->Release(); }
    D3D9RecordingDirect3D* d3d = new D3D9RecordingDirect3D();
};
} // namespace

// Each failed attempt moves on from hardware to mixed to software vertex processing, but running
// out of video memory ends the search at once, whichever attempt reports it. When no device
// results, the process is asked to exit exactly once, with code 1.
TEST(GFXPCD3D9Device, CreationFallsBackHardwareMixedSoftware)
{
    PCD3D9Quiet quiet;
    struct Case
    {
        // Handed out one per CreateDevice call, in order. Once they are used up the call succeeds,
        // so an empty list means the first attempt works.
        std::vector<HRESULT> failures;
        std::vector<DWORD> flagsTried;
        bool created;
    };
    constexpr DWORD fpu = D3DCREATE_FPU_PRESERVE;
    const Case cases[] = {
        {{}, {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | fpu}, true},
        {{E_FAIL},
         {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | fpu,
          D3DCREATE_MIXED_VERTEXPROCESSING | fpu},
         true},
        {{E_FAIL, E_FAIL, E_FAIL},
         {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | fpu,
          D3DCREATE_MIXED_VERTEXPROCESSING | fpu, D3DCREATE_SOFTWARE_VERTEXPROCESSING | fpu},
         false},
        {{D3DERR_OUTOFVIDEOMEMORY},
         {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | fpu},
         false},
        {{E_FAIL, D3DERR_OUTOFVIDEOMEMORY},
         {D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE | fpu,
          D3DCREATE_MIXED_VERTEXPROCESSING | fpu},
         false},
    };
    for (const Case& test : cases)
    {
        PCD3D9Setup setup;
        for (HRESULT failure : test.failures)
            setup.d3d->scriptResult("CreateDevice", failure);
        // Declared outside the inner block so that it also catches what the device logs while it
        // is destroyed.
        test::LogCapture log;
        {
            CaughtPCD3D9Device device(setup.d3d);
            test::RecordedD3D9Window window;
            device.initDevice(GFXVideoMode(), &window);

            // The third recorded argument holds the behaviour flags, which tell the three attempts
            // apart.
            std::vector<DWORD> tried;
            for (const auto& args : setup.d3d->argsOf("CreateDevice"))
                tried.push_back(args[2]);
            EXPECT_EQ(tried, test.flagsTried);
            EXPECT_EQ(device.isInitialized(), test.created);
            EXPECT_EQ(device.exits,
                      test.created ? std::vector<std::int32_t>{} : std::vector<std::int32_t>{1});
        }
        // The fallback line belongs to a second attempt. A first attempt that runs out of video
        // memory leaves one entry in flagsTried, and so no such line.
        EXPECT_EQ(log.contains("   Failed to create hardware device, trying mixed device"),
                  test.flagsTried.size() > 1);
        // A device that was made says, as it goes, who else holds it.
        bool countSaid = false;
        // Matches the start of the line only, since the count that follows is not under test.
        for (const test::LoggedLine& line : log.lines())
            countSaid = countSaid || line.text.rfind("Cur. D3DDevice ref count=", 0) == 0;
        EXPECT_EQ(countSaid, test.created);
        // Giving up on software needs a third attempt that fails as well; out of video memory on
        // the second attempt never gets that far.
        EXPECT_EQ(log.contains("   Failed to create software device, giving up"),
                  test.flagsTried.size() == 3 && !test.created);
    }
}

TEST(GFXPCD3D9Device, InitTakesTheDepthStencilSurfaceAgainAtTheEnd)
{
    PCD3D9Quiet quiet;
    PCD3D9Setup setup;
    CaughtPCD3D9Device device(setup.d3d);
    test::RecordedD3D9Window window;
    testing::internal::CaptureStdout();
    device.initDevice(GFXVideoMode(), &window);
    (void)testing::internal::GetCapturedStdout();
    ASSERT_NE(device.api(), nullptr);
    // Once with the default-pool resources, once more after the occlusion
    // probe and the rest of the set-up.
    std::vector<std::string> order;
    // Keeping just these two calls lets the first and last entries show the order: a surface
    // fetch, at least one query, then the second fetch.
    for (const auto& call : device.api()->calls())
        if (call.name == "GetDepthStencilSurface" || call.name == "CreateQuery")
            order.push_back(call.name);
    // Stops here on an empty list, where front() and back() would be undefined.
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), "GetDepthStencilSurface");
    EXPECT_EQ(order.back(), "GetDepthStencilSurface");
    EXPECT_EQ(std::count(order.begin(), order.end(), std::string("GetDepthStencilSurface")), 2);
    EXPECT_NE(device.getDepthStencilSurface(), nullptr);
    EXPECT_TRUE(device.isInitialized());
}

// Runs with and without a handle, so a message that is printed regardless fails as surely as one
// that is missing.
TEST(GFXPCD3D9Device, AWindowWithoutAHandleIsReportedInEveryBuild)
{
    PCD3D9Quiet quiet;
    for (const bool handle : {true, false})
    {
        PCD3D9Setup setup;
        CaughtPCD3D9Device device(setup.d3d);
        test::RecordedD3D9Window window;
        if (!handle)
            window.mHandle = nullptr;
        // The capture has to begin before the device is initialised, as the message is printed
        // during that call.
        testing::internal::CaptureStdout();
        device.initDevice(GFXVideoMode(), &window);
        const std::string reported = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reported.find("GFXPCD3D9WindowTarget::initPresentationParams() - no HWND") != std::string::npos,
                  !handle)
            << reported;
    }
}

// The device is never initialised here: the parameters are worked out from the mode and the
// adapter alone, with a null window.
TEST(GFXPCD3D9Device, MultisampleQualityIsClampedToTheCard)
{
    PCD3D9Setup setup;
    CaughtPCD3D9Device device(setup.d3d);
    struct Case
    {
        // Levels count from 1 and qualities from 0. Level 4 on a card with 2 qualities is cut to 2
        // and gives quality 1; level 1 gives quality 0; level 0 turns multisampling off.
        std::uint32_t level;
        DWORD qualities;
        D3DMULTISAMPLE_TYPE type;
        DWORD quality;
    };
    const Case cases[] = {
        {4, 2, D3DMULTISAMPLE_NONMASKABLE, 1},
        {1, 2, D3DMULTISAMPLE_NONMASKABLE, 0},
        {0, 2, D3DMULTISAMPLE_NONE, 0},
        // No quality levels: no multisampling rather than a wrapped quality.
        {4, 0, D3DMULTISAMPLE_NONE, 0},
    };
    for (const Case& test : cases)
    {
        // Changed under a living device, so the number of qualities must be asked for on each call
        // and not remembered from an earlier one.
        setup.d3d->adapters[0].multisampleQualities = test.qualities;
        GFXVideoMode mode;
        mode.antialiasLevel = test.level;
        const D3DPRESENT_PARAMETERS params = device.setupPresentParams(mode, nullptr);
        EXPECT_EQ(params.MultiSampleType, test.type) << test.level << " " << test.qualities;
        EXPECT_EQ(params.MultiSampleQuality, test.quality) << test.level << " " << test.qualities;
    }

    GFXVideoMode sixteen;
    sixteen.bitDepth = 16;
    EXPECT_EQ(device.setupPresentParams(sixteen, nullptr).BackBufferFormat, D3DFMT_R5G6B5);
    GFXVideoMode twentyFour;
    twentyFour.bitDepth = 24;
    EXPECT_EQ(device.setupPresentParams(twentyFour, nullptr).BackBufferFormat, D3DFMT_X8R8G8B8);
}

// The number of temporary registers refines version 2.0: 32 give 2.2, 24 give 2.1 and 12 leave
// 2.0. Version 3.0 is not refined, even with 32.
TEST(GFXPCD3D9Device, PixelShaderVersionAndSamplerCount)
{
    PCD3D9Quiet quiet;
    struct Case
    {
        DWORD version;
        INT temps;
        // A negative value leaves the card's own version in force. With 1.4 a card of version 3.0
        // reports 1.4, and its samplers drop from 16 to 6.
        float forced;
        float expected;
        std::uint32_t samplers;
    };
    const Case cases[] = {
        {D3DPS_VERSION(2, 0), 32, -1.0f, 2.2f, 16}, {D3DPS_VERSION(2, 0), 24, -1.0f, 2.1f, 16},
        {D3DPS_VERSION(2, 0), 12, -1.0f, 2.0f, 16}, {D3DPS_VERSION(3, 0), 32, -1.0f, 3.0f, 16},
        {D3DPS_VERSION(3, 0), 32, 1.4f, 1.4f, 6},   {0, 0, -1.0f, 0.0f, 5},
    };
    for (const Case& test : cases)
    {
        PCD3D9Setup setup;
        setup.d3d->adapters[0].caps.PixelShaderVersion = test.version;
        setup.d3d->adapters[0].caps.PS20Caps.NumTemps = test.temps;
        // Five differs from the 16 and 6 of the other cases, so the last case, without pixel
        // shaders, shows that its sampler count comes from this cap.
        setup.d3d->adapters[0].caps.MaxSimultaneousTextures = 5;
        // The variable and the caps are set before the device is initialised, which is when they
        // have to be in place.
        Con::setVariableFloat("$pref::Video::forcedPixVersion", test.forced);
        CaughtPCD3D9Device device(setup.d3d);
        test::RecordedD3D9Window window;
        device.initDevice(GFXVideoMode(), &window);
        EXPECT_NEAR(device.getPixelShaderVersion(), test.expected, 1e-5f);
        EXPECT_EQ(device.samplerCount(), test.samplers);
        EXPECT_EQ(device.renderTargetCount(), 4u);
        EXPECT_TRUE(device.isOcclusionQuerySupported());
    }
    // The console variable outlives this test, so it is left at the value that forces nothing.
    Con::setVariableFloat("$pref::Video::forcedPixVersion", -1.0f);
}

TEST(GFXPCD3D9Device, LostDeviceSkipsTheFrameAfterFortyTests)
{
    PCD3D9Quiet quiet;
    PCD3D9Setup setup;
    CaughtPCD3D9Device device(setup.d3d);
    test::RecordedD3D9Window window;
    // Unloaded first, so that finding D3DX loaded afterwards can only be the work of the device's
    // creation.
    D3DXLoader::unloadD3DX();
    device.initDevice(GFXVideoMode(), &window);
    // Creating the device binds D3DX for shaders and texture loading.
    EXPECT_TRUE(D3DXLoader::d3dxLoaded);
    D3DXLoader::unloadD3DX();
    D3D9RecordingDevice* api = device.api();
    ASSERT_NE(api, nullptr);

    // A second lost frame shows that the device tries afresh each time. One frame makes a first
    // test and then 40 more, each after a sleep, so 41 lost answers are scripted and all are used
    // up.
    for (int frame = 0; frame < 2; ++frame)
    {
        api->clearCalls();
        for (int i = 0; i < 41; ++i)
            api->scriptResult("TestCooperativeLevel", D3DERR_DEVICELOST);
        test::LogCapture log;
        EXPECT_FALSE(device.beginScene());
        EXPECT_EQ(api->countCalls("TestCooperativeLevel"), 41u);
        EXPECT_EQ(api->countCalls("BeginScene"), 0u);
        EXPECT_FALSE(device.canCurrentlyRender());
        EXPECT_TRUE(log.contains("GFXPCD3D9Device::beginScene - Device lost and reset wait time exceeded, "
                                 "skipping reset (will retry later)"));
    }
    // 40 sleeps of 50 ms make 2000 ms a frame, and the total of both frames is 4000 ms.
    EXPECT_EQ(device.sleptMs, 2u * 40u * 50u);

    // Without a window that owns the implicit swap chain there are no
    // parameters to reset with, and nothing is reset.
    api->clearCalls();
    api->scriptResult("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    EXPECT_TRUE(device.beginScene());
    EXPECT_EQ(api->countCalls("Reset"), 0u);
    EXPECT_EQ(api->countCalls("BeginScene"), 1u);
    device.endScene();
}

// No initDevice call is needed: allocating the window target creates the device, with the mode the
// window has at that moment.
TEST(GFXPCD3D9Device, NotResetDeviceResetsWithTheImplicitWindowsParameters)
{
    PCD3D9Quiet quiet;
    PCD3D9Setup setup;
    CaughtPCD3D9Device device(setup.d3d);
    test::RecordedD3D9Window window;
    window.mode_.resolution = Point2I(320, 200);
    StrongRef<GFXWindowTarget> target = device.allocWindowTarget(&window);
    D3D9RecordingDevice* api = device.api();
    ASSERT_NE(api, nullptr);

    // A resize whose reset fails leaves the window's new mode with the window.
    window.mode_.resolution = Point2I(640, 480);
    // A failed reset is tried a second time, so both tries must be scripted to fail for the whole
    // resize to fail.
    api->scriptResult("Reset", D3DERR_DEVICELOST);
    api->scriptResult("Reset", D3DERR_DEVICELOST);
    target->resetForWindow();
    // The device keeps the parameters it last came up with, 320 wide, although the window already
    // asks for 640.
    EXPECT_EQ(device.getPresentParams().BackBufferWidth, 320u);

    // Once it may be reset, the device comes back in the window's mode and
    // the frame goes on (the forced state after the reset runs in a scene
    // of its own).
    api->clearCalls();
    api->scriptResult("TestCooperativeLevel", D3DERR_DEVICENOTRESET);
    test::LogCapture log;
    EXPECT_TRUE(device.beginScene());
    EXPECT_TRUE(log.contains("GFXPCD3D9Device::beginScene - Device needs to be reset, resetting device..."));
    ASSERT_EQ(api->countCalls("Reset"), 1u);
    // The first recorded argument of Reset is the back buffer width, here the window's 640 and not
    // the device's old 320.
    EXPECT_EQ(api->argsOf("Reset")[0][0], 640u);
    // One begin and end pair belongs to the reset; the other begin is the frame itself, still open
    // until endScene below.
    EXPECT_EQ(api->countCalls("BeginScene"), 2u);
    EXPECT_EQ(api->countCalls("EndScene"), 1u);
    EXPECT_TRUE(device.isInitialized());
    device.endScene();
    target = nullptr;
}

// After a failed Reset the device polls up to ResetWaits times, sleeping 100 ms each time, and
// then tries Reset once more even if the last poll still says lost.
TEST(GFXPCD3D9Device, ResetWaitsABoundedTime)
{
    PCD3D9Quiet quiet;
    PCD3D9Setup setup;
    CaughtPCD3D9Device device(setup.d3d);
    test::RecordedD3D9Window window;
    device.initDevice(GFXVideoMode(), &window);
    D3D9RecordingDevice* api = device.api();
    // Drops the calls made during initialisation, so the counts below belong to the reset alone.
    api->clearCalls();
    // Just one failure is scripted, so the second Reset succeeds and the device ends up
    // initialised.
    api->scriptResult("Reset", D3DERR_DEVICELOST);
    for (std::uint32_t i = 0; i < GFXPCD3D9Device::ResetWaits; ++i)
        api->scriptResult("TestCooperativeLevel", D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS params = device.getPresentParams();
    device.reset(params);
    EXPECT_EQ(device.sleptMs, GFXPCD3D9Device::ResetWaits * 100u);
    EXPECT_EQ(api->countCalls("Reset"), 2u);
    EXPECT_TRUE(device.isInitialized());
}

TEST(GFXPCD3D9Device, AdaptersListedFromTheDirect3DObject)
{
    Direct3DCreate9Function previous =
        setDirect3DCreate9([](UINT) -> IDirect3D9* { return new D3D9RecordingDirect3D(); });
    Vector<GFXAdapter*> adapters;
    GFXPCD3D9Device::listAdapters(adapters);
    setDirect3DCreate9(previous);
    ASSERT_EQ(adapters.size(), 1u);
    EXPECT_STREQ(adapters[0]->getName(), "Recording Adapter (D3D9)");
    EXPECT_STREQ(adapters[0]->getOutputName(), "recording0");
    EXPECT_FLOAT_EQ(adapters[0]->mShaderModel, 3.0f);
    EXPECT_EQ(adapters[0]->mType, Direct3D9);
    // Has to stop the test on a wrong size, because the next lines index the second mode.
    ASSERT_EQ(adapters[0]->mAvailableModes.size(), 2u);
    EXPECT_EQ(adapters[0]->mAvailableModes[1].resolution, Point2I(1024, 768));
    EXPECT_TRUE(adapters[0]->mAvailableModes[1].fullScreen);
    EXPECT_EQ(adapters[0]->mAvailableModes[1].antialiasLevel, 1u);
    // The listed adapters belong to the caller, which deletes them.
    for (GFXAdapter* adapter : adapters)
        delete adapter;

    // Without a back end that can draw there are no adapters, and no exit.
    previous = setDirect3DCreate9(nullptr);
    Vector<GFXAdapter*> none;
    GFXPCD3D9Device::listAdapters(none);
    setDirect3DCreate9(previous);
    EXPECT_TRUE(none.empty());
}

TEST(GFXPCD3D9Device, ShadersJoinTheResourceListAndItsListing)
{
    PCD3D9Quiet quiet;
    PCD3D9Setup setup;
    CaughtPCD3D9Device device(setup.d3d);
    test::RecordedD3D9Window window;
    device.initDevice(GFXVideoMode(), &window);
    // Holds the only reference the test takes, so clearing it below destroys the shader, which
    // must then be off the device's list: the listing goes from 1 to 0.
    StrongRef<GFXShader> shader(device.createShader());
    ASSERT_FALSE(shader.isNull());
    EXPECT_EQ(shader->getOwningDevice(), &device);
    test::LogCapture log;
    device.listResources(false);
    EXPECT_TRUE(log.contains("   1 allocated shaders"));
    shader = nullptr;
    // Empties the log so that the second check reads the second listing only.
    log.clear();
    device.listResources(false);
    EXPECT_TRUE(log.contains("   0 allocated shaders"));
}

// The first fence probes for event queries and the device remembers the answer, so the second
// fence is made without asking again and is of the same kind.
TEST(GFXPCD3D9Device, FencesAskForEventQueriesOnce)
{
    PCD3D9Quiet quiet;
    struct Case
    {
        HRESULT probe;
        bool queryFence;
    };
    // Only a card that has no event queries gets the general fence; any other
    // answer to the probe leaves the query fence to make its own query.
    const Case cases[] = {{S_OK, true}, {E_OUTOFMEMORY, true}, {D3DERR_NOTAVAILABLE, false}};
    for (const Case& test : cases)
    {
        PCD3D9Setup setup;
        CaughtPCD3D9Device device(setup.d3d);
        test::RecordedD3D9Window window;
        device.initDevice(GFXVideoMode(), &window);
        // Initialisation makes queries of its own. Its calls are cleared so that the count starts
        // at zero, and the probe's result is scripted only now, or initialisation would use it up.
        device.api()->clearCalls();
        device.api()->scriptResult("CreateQuery", test.probe);
        GFXFence* first = device.createFence();
        GFXFence* second = device.createFence();
        EXPECT_EQ(device.api()->countCalls("CreateQuery"), 1u) << test.probe;
        // The dynamic type tells which kind was made, since createFence returns the base class.
        EXPECT_EQ(dynamic_cast<GFXD3D9QueryFence*>(first) != nullptr, test.queryFence) << test.probe;
        EXPECT_EQ(dynamic_cast<GFXD3D9QueryFence*>(second) != nullptr, test.queryFence) << test.probe;
        // The fences belong to the test and are deleted while their device still exists.
        delete first;
        delete second;
    }
}
