/*
 * Covers the choice of a graphics adapter and the creation of the null device, from C++, from
 * script and through the exported functions. Registry, preferences and device are global, so the
 * fixture clears them around each of its tests. A test fills sFakes and then has the adapters
 * enumerated, at which point a callback moves the fakes into the registry ahead of the null
 * adapter. Many outcomes are read from captured log lines, because the fallback steps are visible
 * only there.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/variableTable.h"
#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "shim/d3d9/d3d9.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Adds fake Direct3D 9 (3.0) and OpenGL (2.0) adapters ahead of the null
// one, and leaves the registry and preferences empty afterwards. The
// Direct3D 9 layer lists no adapters of its own, whatever display the tests
// run on.
class FakeAdapters : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The previous function is kept for TearDown, which puts it back last, once the device and
        // the registry have been dealt with.
        mPreviousCreate = setDirect3DCreate9(nullptr);
        GFXInit::cleanup();
        GFXInit::getRegisterDeviceSignal().subscribe(&FakeAdapters::addFakes, 0.1f);
        Con::setVariable("$pref::Video::displayDevice", "");
        Con::setVariable("$pref::Video::displayOutputDevice", "");
    }
    void TearDown() override
    {
        // Needs no check for a device: the call also succeeds when a test made none or has already
        // destroyed it.
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::setVariable("$pref::Video::displayDevice", "");
        Con::setVariable("$pref::Video::displayOutputDevice", "");
        setDirect3DCreate9(mPreviousCreate);
    }

    static GFXAdapter* fake(const char* name, GFXAdapterType type, float shaderModel, const char* output = "")
    {
        GFXAdapter* adapter = new GFXAdapter();
        adapter->setName(name);
        adapter->setOutputName(output);
        adapter->mType = type;
        adapter->mShaderModel = shaderModel;
        return adapter;
    }
    // Runs during enumeration and hands the prepared adapters over. The fixture allocates them but
    // never deletes them, so from here on they are the registry's.
    static void addFakes(Vector<GFXAdapter*>& adapters)
    {
        for (GFXAdapter* adapter : sFakes)
            adapters.push_back(adapter);
        // Emptied so that a further call cannot add the same pointers twice. One test also takes
        // the empty list as the sign that probing has happened.
        sFakes.clear();
    }

    // Static, because the subscribed callback is a static function with no fixture object to
    // reach. Fill it before the first enumeration.
    static inline std::vector<GFXAdapter*> sFakes;
    Direct3DCreate9Function mPreviousCreate = nullptr;
};
} // namespace

TEST_F(FakeAdapters, PreferredRendererOrBestAdapter)
{
    sFakes = {fake("D3D", Direct3D9, 3.0f), fake("GL", OpenGL, 2.0f)};
    GFXInit::enumerateAdapters();
    // The two fakes and the null adapter.
    ASSERT_EQ(GFXInit::getAdapterCount(), 3u);

    test::LogCapture log;
    // The preference is still empty, which is not a valid renderer name. The lookup falls back to
    // D3D9, and the fake of that type is then reported as chosen from the preferences.
    GFXAdapter* chosen = GFXInit::getBestAdapterChoice();
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->getName(), "D3D");
    EXPECT_TRUE(log.contains("GFXInit::getAdapterTypeFromName - Invalid renderer name, defaulting to D3D9"));
    EXPECT_TRUE(log.contains("GFXInit::getBestAdapterChoice - adapter from preferences chosen: D3D"));

    // Asking for the null device is no choice: the best real adapter is
    // picked. A run without a display makes its null device itself.
    log.clear();
    Con::setVariable("$pref::Video::displayDevice", "NullDevice");
    // The best adapter is the one with the higher shader model: 3.0 for D3D against 2.0 for GL.
    EXPECT_STREQ(GFXInit::getBestAdapterChoice()->getName(), "D3D");
    EXPECT_FALSE(
        log.contains("GFXInit::getBestAdapterChoice - adapter from preferences chosen: GFX Null Device"));
    EXPECT_TRUE(log.contains(
        "GFXInit::getBestAdapterChoice - adapter from preferences not chosen, auto-selecting..."));
}

TEST_F(FakeAdapters, OnlyTheNullAdapterIsNeverAutoSelected)
{
    GFXInit::enumerateAdapters();
    ASSERT_EQ(GFXInit::getAdapterCount(), 1u);
    Con::setVariable("$pref::Video::displayDevice", "NullDevice");
    // The request for the null device is set aside, and auto-selection then finds no real adapter.
    // The result is a null pointer, which callers have to expect.
    EXPECT_EQ(GFXInit::getBestAdapterChoice(), nullptr);
    // Any other preference falls back to the null adapter.
    Con::setVariable("$pref::Video::displayDevice", "D3D9");
    ASSERT_NE(GFXInit::getBestAdapterChoice(), nullptr);
    EXPECT_STREQ(GFXInit::getBestAdapterChoice()->getName(), "GFX Null Device");
}

TEST_F(FakeAdapters, OutputNameMismatchFallsBackToOpenGLThenNull)
{
    sFakes = {fake("D3D", Direct3D9, 3.0f, "\\\\.\\DISPLAY1"), fake("GL", OpenGL, 2.0f, "\\\\.\\DISPLAY1")};
    GFXInit::enumerateAdapters();
    test::LogCapture log;
    // Both fakes sit on DISPLAY1 while DISPLAY2 is requested, so the D3D9 adapter and then the
    // OpenGL one are passed over. The two log lines checked below mark these steps on the way to
    // the null adapter, which is returned although its output was not matched.
    GFXAdapter* chosen = GFXInit::chooseAdapter(Direct3D9, "\\\\.\\DISPLAY2");
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->getName(), "GFX Null Device");
    EXPECT_TRUE(log.contains(
        "The requested renderer, D3D9, doesn't seem to be available. Trying the default, OpenGL."));
    EXPECT_TRUE(log.contains("The OpenGL renderer doesn't seem to be available. Trying the GFXNulDevice."));
    // Extra text after the adapter's output name, here " (main)", does not prevent a match.
    EXPECT_STREQ(GFXInit::chooseAdapter(Direct3D9, "\\\\.\\DISPLAY1 (main)")->getName(), "D3D");
}

TEST_F(FakeAdapters, EqualShaderModelsPickTheFirst)
{
    // Both match the preferred type and have the same shader model, so only their order in the
    // list can decide.
    sFakes = {fake("first", Direct3D9, 3.0f), fake("second", Direct3D9, 3.0f)};
    GFXInit::enumerateAdapters();
    Con::setVariable("$pref::Video::displayDevice", "D3D9");
    EXPECT_STREQ(GFXInit::getBestAdapterChoice()->getName(), "first");
}

TEST_F(FakeAdapters, ScriptQueriesAndTheirRangeErrors)
{
    test::ScriptEngine engine;
    GFXInit::enumerateAdapters();
    // The std::string makes EXPECT_EQ compare contents and not pointers, and keeps the result
    // independent of how long the returned text lasts.
    auto eval = [](const char* text) { return std::string(Con::evaluateText(text).getText()); };
    test::LogCapture log;
    EXPECT_EQ(eval("return GFXInit::getAdapterCount();"), "1");
    EXPECT_EQ(eval("return GFXInit::getAdapterName(0);"), "GFX Null Device");
    EXPECT_EQ(eval("return GFXInit::getAdapterMode(0, 0);"), "800 600 false 32 60 0");
    // A bad index yields a type value that has no script name, so it reads as digits where a valid
    // one reads as a name.
    EXPECT_EQ(eval("return GFXInit::getAdapterType(-1);"), "5");
    EXPECT_EQ(eval("return GFXInit::getAdapterType(0);"), "NullDevice");
    EXPECT_TRUE(log.contains("GFXInit::getAdapterType - Out of range adapter index."));
    // The answer to a bad index depends on the query: -1 for the shader model and the mode count,
    // empty text for names and modes.
    EXPECT_EQ(eval("return GFXInit::getAdapterShaderModel(99);"), "-1");
    EXPECT_TRUE(log.contains("GFXInit::getAdapterShaderModel - Out of range adapter index."));
    EXPECT_EQ(eval("return GFXInit::getAdapterName(99);"), "");
    EXPECT_TRUE(log.contains("GFXInit::getAdapterName - Out of range adapter index."));
    EXPECT_EQ(eval("return GFXInit::getAdapterModeCount(-1);"), "-1");
    // The adapter index is valid this time; it is mode 5 that lies beyond the null adapter's
    // single mode.
    EXPECT_EQ(eval("return GFXInit::getAdapterMode(0, 5);"), "");
    EXPECT_TRUE(log.contains("GFXInit::getAdapterMode - The mode index was out of range."));

    EXPECT_EQ(eval("return getDisplayDeviceInformation();"), "(no device)");
    eval("GFXInit::createNullDevice();");
    ASSERT_NE(GFXDevice::get(), nullptr);
    EXPECT_EQ(GFXDevice::get()->adapterType(), NullDevice);
    // The null device exists but neither allows rendering nor counts as present, which is why the
    // information query still answers "(no device)" below.
    EXPECT_FALSE(GFXDevice::get()->allowRender());
    EXPECT_FALSE(GFXDevice::devicePresent());
    EXPECT_EQ(eval("return getDisplayDeviceInformation();"), "(no device)");
    EXPECT_EQ(eval("return getDisplayDeviceList();"), "GFX Null Device");
    EXPECT_STREQ(GFXDevice::get()->adapterInfo().getName(), "GFX Null Device");

    // A second request reuses the device.
    GFXDevice* first = GFXDevice::get();
    GFXInit::createNullDevice();
    EXPECT_EQ(GFXDevice::get(), first);
}

TEST_F(FakeAdapters, DeviceEventsReportCreationAndDestruction)
{
    std::vector<GFXDevice::GFXDeviceEventType> events;
    auto listener = [&](GFXDevice::GFXDeviceEventType type)
    {
        events.push_back(type);
        // Answering false at the start of a frame does not make beginScene() fail, as checked
        // below.
        return type != GFXDevice::deStartOfFrame;
    };
    auto second = [&](GFXDevice::GFXDeviceEventType) { return true; };
    // The delegates are built from the addresses of local lambdas, so they must not stay
    // subscribed beyond this test.
    auto firstDelegate = GFXDevice::DeviceEventSignal::DelegateSig::fromCallable(&listener);
    auto secondDelegate = GFXDevice::DeviceEventSignal::DelegateSig::fromCallable(&second);
    GFXDevice::getDeviceEventSignal().subscribe(firstDelegate);
    GFXDevice::getDeviceEventSignal().subscribe(secondDelegate);
    GFXInit::createNullDevice();
    EXPECT_TRUE(GFXDevice::get()->beginScene());
    GFXDevice::get()->endScene();
    EXPECT_FALSE(GFXDevice::get()->beginStereoSide() == false);
    EXPECT_TRUE(GFXDevice::destroyDevice());
    EXPECT_EQ(GFXDevice::get(), nullptr);
    // With no device left the call still succeeds and sends deDestroy again, hence the two at the
    // end of the expected list.
    EXPECT_TRUE(GFXDevice::destroyDevice());
    // Removal has to happen inside the test: TearDown calls destroyDevice() once more, and the
    // event it sends would otherwise reach lambdas that no longer exist.
    GFXDevice::getDeviceEventSignal().removeDelegate(firstDelegate);
    GFXDevice::getDeviceEventSignal().removeDelegate(secondDelegate);
    EXPECT_EQ(events, (std::vector<GFXDevice::GFXDeviceEventType>{
                          GFXDevice::deCreate, GFXDevice::deStartOfFrame, GFXDevice::deEndOfFrame,
                          GFXDevice::deLeftStereoFrameRendered, GFXDevice::deDestroy, GFXDevice::deDestroy}));
}

TEST_F(FakeAdapters, InitProbesTheAdaptersAtTheFirstQuestionOnly)
{
    sFakes = {fake("GL", OpenGL, 2.0f)};
    test::LogCapture log;
    GFXInit::init();
    // Nothing probed or reported yet: the fake is still waiting to be added.
    EXPECT_EQ(sFakes.size(), 1u);
    EXPECT_FALSE(log.contains("GFX Init:"));
    // This is the first question, so it triggers the probing; the count is the one fake plus the
    // null adapter.
    EXPECT_EQ(GFXInit::getAdapterCount(), 2u);
    EXPECT_TRUE(sFakes.empty());
    EXPECT_TRUE(log.contains("GFX Init:"));
    EXPECT_TRUE(log.contains("   OpenGL device found"));
    EXPECT_TRUE(log.contains("   Null device found"));
    // Once: a second init or question neither probes nor reports again.
    log.clear();
    GFXInit::init();
    EXPECT_NE(GFXInit::getAdapterOfType(OpenGL, ""), nullptr);
    EXPECT_FALSE(log.contains("GFX Init:"));
    EXPECT_EQ(GFXInit::getAdapterCount(), 2u);
}

TEST(GFXInit, InitialVideoModeReadsThePreference)
{
    struct Case
    {
        const char* pref;
        const char* mode;
    };
    // Text without numbers gives the complete default mode, just like an empty preference. In the
    // last row each part differs from its default, so a part that was not read would show.
    const Case cases[] = {
        {"", "800 600 false 32 60 0"},
        {"x x x", "800 600 false 32 60 0"},
        {"1280 1024 true 16 75 4", "1280 1024 true 16 75 4"},
    };
    for (const Case& c : cases)
    {
        Con::setVariable("$pref::Video::mode", c.pref);
        EXPECT_STREQ(GFXInit::getInitialVideoMode().toString().c_str(), c.mode) << c.pref;
    }
    // The preference is global, so it is emptied for the tests that follow.
    Con::setVariable("$pref::Video::mode", "");
}

TEST(GFXInit, RendererNamesAndTypes)
{
    test::LogCapture log;
    EXPECT_STREQ(GFXInit::getAdapterNameFromType(NullDevice), "NullDevice");
    // A type number outside the enum falls back to OpenGL, whereas an unknown name falls back to
    // D3D9; the two lookups do not share a default.
    EXPECT_STREQ(GFXInit::getAdapterNameFromType(static_cast<GFXAdapterType>(9)), "OpenGL");
    EXPECT_TRUE(
        log.contains("GFXInit::getAdapterNameFromType - Invalid renderer type, defaulting to OpenGL"));
    // Renderer names match without regard to case.
    EXPECT_EQ(GFXInit::getAdapterTypeFromName("d3d9"), Direct3D9);
    EXPECT_EQ(GFXInit::getAdapterTypeFromName("opengl"), OpenGL);
}

TEST(GFXDeviceGlobals, TheOcclusionSwitchCarriesItsHelpTextAndStartsOff)
{
    test::ScriptEngine engine;
    GFXDevice::initConsole();
    const VariableEntry* entry = Con::findGlobalVariable("$gfx::disableOcclusionQuery");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->getUsage() ? entry->getUsage() : "",
                 "Debug helper that disables all hardware occlusion queries causing them to return only the "
                 "visibile state.\n@ingroup GFX");
    EXPECT_STREQ(Con::evaluateText("return $gfx::disableOcclusionQuery;").getText(), "0");
}

TEST(GFXDeviceFunctions, DoNothingBeforeADevice)
{
    test::ScriptEngine engine;
    // A device left over from an earlier test would give the calls below something to work on, so
    // the test stops here in that case.
    ASSERT_EQ(GFXDevice::get(), nullptr);
    test::LogCapture log;
    Con::evaluateText("listGFXResources(); flagCurrentGFXResources(); clearGFXResourceFlags();"
                      "describeGFXResources(\"\", \"\"); setPixelShaderVersion(2);");
    EXPECT_TRUE(log.lines().empty());
    // Still 0 after setPixelShaderVersion(2) above, as there was no device to set it on. The other
    // queries likewise answer with a fixed fallback.
    EXPECT_STREQ(Con::evaluateText("return getPixelShaderVersion();").getText(), "0");
    EXPECT_STREQ(Con::evaluateText("return getBestHDRFormat();").getText(), "GFXFormatR8G8B8A8");
    EXPECT_STREQ(Con::evaluateText("return getDisplayDeviceDriverVersion();").getText(), "(no device)");
}

TEST_F(FakeAdapters, ExportsRefuseBeforeStartUpThenAnswer)
{
    test::ScriptEngine engine;
    sFakes = {fake("Fake D3D9", Direct3D9, 3.0f), fake("Fake GL", OpenGL, 2.0f)};
    GFXInit::enumerateAdapters();

    const test::FunctionExport<std::int32_t()> count("fnGFXInit_getAdapterCount");
    const test::FunctionExport<const char16_t*(std::int32_t)> name("fnGFXInit_getAdapterName");
    const test::FunctionExport<const char16_t*(std::int32_t)> output("fnGFXInit_getAdapterOutputName");
    const test::FunctionExport<GFXAdapterType(std::int32_t)> type("fnGFXInit_getAdapterType");
    const test::FunctionExport<float(std::int32_t)> model("fnGFXInit_getAdapterShaderModel");
    const test::FunctionExport<std::int32_t()> defaultIndex("fnGFXInit_getDefaultAdapterIndex");
    const test::FunctionExport<std::int32_t(std::int32_t)> modeCount("fnGFXInit_getAdapterModeCount");
    const test::FunctionExport<void()> createNull("fnGFXInit_createNullDevice");
    const test::FunctionExport<const char16_t*()> information("fngetDisplayDeviceInformation");
    const test::FunctionExport<GFXFormat()> hdr("fngetBestHDRFormat");
    // An ASSERT, because these exports are called below; the symbols listed further down are only
    // looked up, so EXPECT is enough for them.
    ASSERT_TRUE(count && name && output && type && model && defaultIndex && modeCount && createNull &&
                information && hdr);
    ASSERT_NE(test::exportedFunction<void*>("fngetDesktopResolution"), nullptr);
    for (const char* symbol : {"fngetDisplayDeviceList", "fngetDisplayDeviceDriverVersion", "fnlistGFXResources",
                               "fnflagCurrentGFXResources", "fnclearGFXResourceFlags", "fndescribeGFXResources",
                               "fndescribeGFXStateBlocks", "fngetPixelShaderVersion", "fnsetPixelShaderVersion"})
        EXPECT_NE(test::exportedFunction<void*>(symbol), nullptr) << symbol;

    {
        // The registry already holds three adapters, so a count of 0 can only come from the
        // refusal. A refused export logs an error and returns a zero value, and createNull()
        // leaves no device behind. The capture ends with this block, before the next one starts.
        test::LogCapture log;
        EXPECT_EQ(count(), 0);
        createNull();
        EXPECT_EQ(GFXDevice::get(), nullptr);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling GFXInit::getAdapterCount"));
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling GFXInit::createNullDevice"));
    }

    EngineAPI::setEngineInitialized(true);
    test::LogCapture log;
    // The order is Fake D3D9 at 0, Fake GL at 1 and the null adapter at 2; the indexes below rely
    // on it.
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(test::fromUtf16(name(1)), "Fake GL");
    EXPECT_EQ(test::fromUtf16(output(0)), "");
    EXPECT_EQ(type(0), Direct3D9);
    // The C++ caller sees the end marker of the enum for a bad index, not an exception or a name.
    EXPECT_EQ(type(-1), GFXAdapterType_Count);
    EXPECT_FLOAT_EQ(model(0), 3.0f);
    EXPECT_FLOAT_EQ(model(99), -1.0f);
    EXPECT_TRUE(log.contains("GFXInit::getAdapterShaderModel - Out of range adapter index."));
    // No preference is set, so the default is the D3D9 adapter at index 0.
    EXPECT_EQ(defaultIndex(), 0);
    EXPECT_EQ(modeCount(2), 1);
    // 3 is the first index past the end.
    EXPECT_EQ(modeCount(3), -1);
    EXPECT_EQ(test::fromUtf16(information()), "(no device)");
    createNull();
    ASSERT_NE(GFXDevice::get(), nullptr);
    EXPECT_EQ(GFXDevice::get()->adapterType(), NullDevice);
    // The null device gives the same format as the fallback used when there is no device.
    EXPECT_EQ(hdr(), GFXFormatR8G8B8A8);
    // The flag is global; clearing it makes the exports refuse again for later tests.
    EngineAPI::setEngineInitialized(false);
}
