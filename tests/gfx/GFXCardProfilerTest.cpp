#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gfxCardProfiler.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// A Direct3D 9 profiler of a given card, without hardware.
class FakeProfiler : public GFXCardProfiler
{
public:
    FakeProfiler(const char* vendor, const char* card, const char* version)
    {
        mChipSet = vendor;
        mCardDescription = card;
        mVersionString = version;
        mVideoMemory = 4096;
    }
    const String& getRendererString() const override { return mRenderer; }
    void setupCardCapabilities() override { setCapability("maxTextureWidth", 8192); }
    bool queryCardCap(const String&, std::uint32_t&) override { return false; }
    bool queryFormat(GFXFormat, const GFXTexProfile*, bool&) override { return true; }
    void init() override { initShared(); }

private:
    String mRenderer{"D3D9"};
};

std::vector<std::string> triedScripts(const test::LogCapture& log)
{
    std::vector<std::string> tried;
    const std::string prefix = "      - No card profile ";
    for (const test::LoggedLine& line : log.lines())
        if (line.text.rfind(prefix, 0) == 0)
            tried.push_back(line.text.substr(prefix.size(), line.text.size() - prefix.size() - 7));
    return tried;
}
} // namespace

TEST(GFXCardProfiler, ProfileScriptCascadeByVendorCardAndDriver)
{
    test::ScriptEngine engine;
    const struct
    {
        const char* vendor;
        const char* card;
        const char* version;
        std::vector<std::string> tried;
    } cases[] = {
        {"NVIDIA Corporation",
         "GeForce GTX 970",
         "9.18.13.4192",
         {"profile/D3D9.cs", "profile/D3D9.NVIDIA.cs", "profile/D3D9.NVIDIACorporation.cs",
          "profile/D3D9.NVIDIACorporation.GeForceGTX970.cs",
          "profile/D3D9.NVIDIACorporation.GeForceGTX970.918134192.cs"}},
        {"Advanced Micro Devices",
         "Radeon",
         "1",
         {"profile/D3D9.cs", "profile/D3D9.AdvancedMicroDevices.cs",
          "profile/D3D9.AdvancedMicroDevices.Radeon.cs", "profile/D3D9.AdvancedMicroDevices.Radeon.1.cs"}},
        {"ATI Technologies Inc.",
         "X1950",
         "6.14",
         {"profile/D3D9.cs", "profile/D3D9.AMD.cs", "profile/D3D9.ATITechnologiesInc.cs",
          "profile/D3D9.ATITechnologiesInc.X1950.cs", "profile/D3D9.ATITechnologiesInc.X1950.614.cs"}},
        // Names with an empty part are tried as they come.
        {"Mesa",
         "llvmpipe (LLVM 15.0.6, 256 bits)",
         "",
         {"profile/D3D9.cs", "profile/D3D9.Mesa.cs", "profile/D3D9.Mesa.llvmpipeLLVM1506256bits.cs",
          "profile/D3D9.Mesa.llvmpipeLLVM1506256bits..cs"}},
        {"Mesa",
         "",
         "23.2.1.0",
         {"profile/D3D9.cs", "profile/D3D9.Mesa.cs", "profile/D3D9.Mesa..cs", "profile/D3D9.Mesa..23210.cs"}},
        {"", "", "", {"profile/D3D9.cs", "profile/D3D9..cs", "profile/D3D9...cs", "profile/D3D9....cs"}},
    };
    for (const auto& c : cases)
    {
        FakeProfiler profiler(c.vendor, c.card, c.version);
        test::LogCapture log;
        profiler.init();
        EXPECT_EQ(triedScripts(log), c.tried) << c.vendor;
        EXPECT_TRUE(log.contains("Initializing GFXCardProfiler (D3D9)"));
        EXPECT_TRUE(log.contains(std::string("   o Chipset : '") + c.vendor + "'"));
        EXPECT_TRUE(log.contains("   o VRAM    : 4096 MB"));
    }
}

TEST(GFXCardProfiler, ExistingProfileScriptsRunFromThePreferredFolder)
{
    test::ScriptEngine engine;
    test::MountedFolder folder("cardprofiles");
    folder.write("D3D9.cs", "$GFXCardProfilerTest::ran = $GFXCardProfilerTest::ran @ \"r\";\n");
    folder.write("D3D9.NVIDIACorporation.cs",
                 "$GFXCardProfilerTest::ran = $GFXCardProfilerTest::ran @ \"v\";\n");
    Con::setVariable("$pref::Video::profilePath", "cardprofiles:");
    FakeProfiler profiler("NVIDIA Corporation", "GeForce GTX 970", "9.18.13.4192");
    profiler.init();
    EXPECT_STREQ(Con::getVariableText("$GFXCardProfilerTest::ran"), "rv");
    Con::setVariable("$pref::Video::profilePath", "");
    Con::setVariable("$GFXCardProfilerTest::ran", "");
}

TEST(GFXCardProfiler, CapabilitiesIgnoreCaseAndWarnWhenSetAgain)
{
    FakeProfiler profiler("v", "c", "1");
    test::LogCapture log;
    profiler.setCapability("maxTextureWidth", 2048);
    EXPECT_TRUE(log.contains("GFXCardProfiler (D3D9) - Setting capability 'maxTextureWidth' to 2048."));
    profiler.setCapability("MAXTEXTUREWIDTH", 4096);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "GFXCardProfiler (D3D9) - Setting capability 'MAXTEXTUREWIDTH' multiple times."));
    EXPECT_EQ(profiler.queryProfile("maxtexturewidth", 1), 4096u);
    EXPECT_EQ(profiler.queryProfile("undefined", 7), 7u);
    EXPECT_STREQ(GFXCardProfiler::stripNonAlnum("9.18.13-a b").c_str(), "91813ab");
}

TEST(GFXCardProfiler, ScriptInterfaceWithAndWithoutADevice)
{
    test::ScriptEngine engine;
    auto eval = [](const char* text) { return std::string(Con::evaluateText(text).getText()); };
    EXPECT_EQ(eval("return GFXCardProfilerAPI::getRenderer();"), "");
    EXPECT_EQ(eval("return GFXCardProfilerAPI::getVideoMemoryMB();"), "0");
    EXPECT_EQ(eval("return GFXCardProfilerAPI::queryProfile(\"a\", 5);"), "0");
    eval("GFXCardProfilerAPI::setCapability(\"a\", 1);");

    GFXNullDevice device;
    EXPECT_EQ(eval("return GFXCardProfilerAPI::getRenderer();"), "GFX Null Device Renderer");
    EXPECT_EQ(eval("return GFXCardProfilerAPI::getCard();"), "GFX Null Device Card");
    EXPECT_EQ(eval("return GFXCardProfilerAPI::getVendor();"), "NULL Device");
    EXPECT_EQ(eval("return GFXCardProfilerAPI::getVersion();"), "0");
    eval("GFXCardProfilerAPI::setCapability(\"GFXCardProfilerTestCap\", 12);");
    EXPECT_EQ(eval("return GFXCardProfilerAPI::queryProfile(\"gfxcardprofilertestcap\", 5);"), "12");

    using TextFn = const char16_t* (*)();
    auto getCard = test::exportedFunction<TextFn>("fnGFXCardProfilerAPI_getCard");
    ASSERT_NE(getCard, nullptr);
    test::LogCapture log;
    EXPECT_EQ(test::fromUtf16(getCard()), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EngineAPI: Engine not initialized when calling GFXCardProfilerAPI::getCard"));
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(test::fromUtf16(getCard()), "GFX Null Device Card");
    EngineAPI::setEngineInitialized(false);
}

// The null device needs no card profile by design: it looks for its
// profiles like any card but does not report the ones it lacks.
TEST(GFXCardProfiler, TheNullDeviceLooksForProfilesAndReportsMissingOnes)
{
    test::ScriptEngine engine;
    test::MountedFolder folder("nullprofile");
    folder.write("profile/GFXNullDeviceRenderer.cs", "$nullProfileRan = 1;\n");
    Con::evaluateText("$nullProfileRan = 0;");
    test::LogCapture log;
    GFXNullCardProfiler profiler;
    profiler.init();
    const std::vector<std::string> tried = triedScripts(log);
    EXPECT_FALSE(tried.empty());
    for (const std::string& name : tried)
        EXPECT_NE(name, "profile/GFXNullDeviceRenderer.cs");
    EXPECT_TRUE(Con::getVariableBool("$nullProfileRan"));
}
