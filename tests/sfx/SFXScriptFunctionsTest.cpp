// The global sound script functions on the null device: the device list and
// information lines, sources made and played from script with their
// placement and fade-in, the 3D settings and their checks, the source
// listing and the read-only device constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
/// A provider of many devices with long names.
class CrowdedProvider : public SFXProvider
{
public:
    CrowdedProvider() : SFXProvider("Crowded") {}
    // Makes 100 devices so that the text built from them cannot fit in 2047 characters. With its
    // tabs, numbers and newline a line takes 56 characters, so these devices alone need 5600.
    void init() override
    {
        for (int i = 0; i < 100; ++i)
        {
            auto* info = new SFXDeviceInfo;
            info->name = String::format("Crowded Device Number %03d With A Long Name", i);
            info->maxBuffers = 32;
            mDeviceInfo.push_back(info);
        }
        addToList(this);
    }
    SFXDevice* createDevice(const String&, bool, std::int32_t) override { return nullptr; }
};

// Gives the tests one description and one track over a written sound file, plus helpers that run
// script and turn its answer into text or a source pointer.
class SFXScriptFunctionsTest : public test::SFXSoundFixture
{
protected:
    SFXScriptFunctionsTest()
    {
        writeWav("script.wav", 44100);
        // A source played with this description starts from silence over one second, which lets a
        // test tell a fade-in from an immediate start and leaves a sound just played without a
        // voice.
        Con::evaluateText("new SFXDescription(ScriptFnDesc) { fadeInTime = 1; };"
                          "new SFXProfile(ScriptFnTrack) { description = ScriptFnDesc; "
                          "filename = \"sfxsounds:/script\"; };");
    }
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
    // The script has to return an object's id or name, which is looked up in the simulation. A
    // failed lookup and an object of another class both end as null, so callers assert on the
    // result before using it.
    static SFXSource* sourceOf(const std::string& script)
    {
        return dynamic_cast<SFXSource*>(Sim::lookupObject(eval(script).c_str()));
    }
};

TEST_F(SFXScriptFunctionsTest, DeviceInfoHasFiveTabFieldsAndTheListStopsAt2048)
{
    // With no device created yet the answer is an empty string, not a line of empty fields.
    EXPECT_EQ(eval("return sfxGetDeviceInfo();"), "");
    ASSERT_EQ(eval("return sfxCreateDevice(\"Null\", \"\", false, 16);"), "1");
    const std::string info = eval("return sfxGetDeviceInfo();");
    // The fourth field is the 16 buffers asked for above and the fifth the capability bits; the
    // script constants index them from zero, as 3 and 4.
    EXPECT_EQ(info, "Null\tSFX Null Device\t0\t16\t0");
    EXPECT_EQ(eval("return getField(sfxGetDeviceInfo(), $SFX::DEVICE_INFO_CAPS);"), "0");
    EXPECT_EQ(eval("return getField(sfxGetDeviceInfo(), $SFX::DEVICE_INFO_MAXBUFFERS);"), "16");

    // The list describes what the provider offers: 8 buffers here, whatever the running device was
    // created with.
    EXPECT_NE(eval("return sfxGetAvailableDevices();").find("Null\tSFX Null Device\t0\t8\n"),
              std::string::npos);
    CrowdedProvider crowded;
    crowded.init();
    const std::string list = eval("return sfxGetAvailableDevices();");
    // 2047 characters and a terminator fill 2048 bytes. At 56 characters a line, 36 whole lines
    // take 2016 and the remaining 31 end inside the 37th, so the text breaks off in the middle of
    // a device name.
    EXPECT_EQ(list.size(), 2047u);
    EXPECT_EQ(list.rfind("Crowded\tCrowded Device Number 000 With A Long Name\t0\t32\n", 0), 0u);
    EXPECT_NE(list.back(), '\n'); // the last line is cut
}

TEST_F(SFXScriptFunctionsTest, PlayPlacesTheSourceByOneTextOrThreeNumbers)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    struct Case
    {
        const char* arguments;
        Point3F position;
    };
    // One text is read as three coordinates, and three numbers are taken as they come. Two numbers
    // are too few and leave the source at the origin, as does text that holds no numbers.
    const Case cases[] = {
        {"ScriptFnTrack", {0, 0, 0}},
        {"ScriptFnTrack, \"1 2 3\"", {1, 2, 3}},
        {"ScriptFnTrack, 1, 2", {0, 0, 0}},
        {"ScriptFnTrack, 4, 5, 6", {4, 5, 6}},
        {"ScriptFnTrack, \"a b c\"", {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        SFXSource* source = sourceOf(std::string("return sfxPlay(") + c.arguments + ");");
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->getTransform().getPosition(), c.position);
        EXPECT_TRUE(source->isPlaying());
        const auto& once = system().getPlayOnceSources();
        EXPECT_NE(std::find(once.begin(), once.end(), source), once.end());
    }
    // A source plays on its own.
    SFXSource* made = sourceOf("return sfxCreateSource(ScriptFnTrack);");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isStopped());
    // Given a source's id, sfxPlay starts that source and returns the same id instead of making a
    // new one.
    EXPECT_EQ(eval("return sfxPlay(" + std::to_string(made->getId()) + ");"), std::to_string(made->getId()));
    EXPECT_TRUE(made->isPlaying());
    SFXSource* placed = sourceOf("return sfxCreateSource(ScriptFnDesc, \"sfxsounds:/script\", 7, 8, 9);");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getTransform().getPosition(), Point3F(7, 8, 9));
}

TEST_F(SFXScriptFunctionsTest, PlayOnceFadesInByItsArguments)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    struct Case
    {
        const char* arguments;
        bool fades;
    };
    const Case cases[] = {
        {"ScriptFnTrack, 1, 2, 3", false},                      // fade-in time 0
        {"ScriptFnTrack", true},                                // the description's
        {"ScriptFnDesc, \"sfxsounds:/script\", 1, 2, 3", true}, // -1 when not given
        {"ScriptFnDesc, \"sfxsounds:/script\", 1, 2, 3, 0", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        SFXSource* source = sourceOf(std::string("return sfxPlayOnce(") + c.arguments + ");");
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->isPlaying());
        // update() works out the faded volume. The test moves no time forward, so a one-second
        // fade-in is still near zero here, well under 0.5, while a source without a fade is not.
        source->update();
        EXPECT_EQ(source->getFadedVolume() < 0.5f, c.fades);
    }
}

TEST_F(SFXScriptFunctionsTest, UnknownNamesAreReportedWithZero)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    test::LogCapture log;
    EXPECT_EQ(eval("return sfxPlay(NoSuchScriptTrack);"), "0");
    EXPECT_TRUE(log.contains("Unable to locate sfx track 'NoSuchScriptTrack'"));
    EXPECT_EQ(eval("return sfxCreateSource(NoSuchScriptTrack);"), "0");
    EXPECT_TRUE(log.contains("Unable to locate sound track/description 'NoSuchScriptTrack'"));
    EXPECT_EQ(eval("return sfxPlayOnce(NoSuchScriptTrack);"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "sfxPlayOnce - Unable to locate sound track/description 'NoSuchScriptTrack'"));
    // Nothing is expected of these calls but that they return when given an unknown name, a zero
    // and an empty string.
    eval("sfxStop(NoSuchScriptTrack); sfxStopAndDelete(0); sfxDeleteWhenStopped(\"\");");
}

TEST_F(SFXScriptFunctionsTest, SettingsAreCheckedAndDistanceModelsNamedWithoutCase)
{
    test::LogCapture log;
    // Zero is accepted as Doppler factor; -1 is refused and leaves the zero in place. The rolloff
    // factor refuses zero and keeps its 1.
    eval("sfxSetDopplerFactor(0);");
    EXPECT_EQ(system().getDopplerFactor(), 0.0f);
    eval("sfxSetDopplerFactor(-1);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "sfxSetDopplerFactor - factor must be >0"));
    EXPECT_EQ(eval("return sfxGetDopplerFactor();"), "0");
    eval("sfxSetRolloffFactor(0);");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "sfxSetRolloffFactor - factor must be >0"));
    EXPECT_EQ(system().getRolloffFactor(), 1.0f);
    eval("sfxSetRolloffFactor(2.5);");
    EXPECT_EQ(eval("return sfxGetRolloffFactor();"), "2.5");

    eval("sfxSetDistanceModel(\"logarithmic\");");
    EXPECT_EQ(system().getDistanceModel(), SFXDistanceModelLogarithmic);
    EXPECT_EQ(eval("return sfxGetDistanceModel();"), "Logarithmic");
    // The model was logarithmic a moment ago, so an unknown name really changes it to linear and
    // is not just ignored.
    eval("sfxSetDistanceModel(\"nonsense\");");
    EXPECT_EQ(system().getDistanceModel(), SFXDistanceModelLinear);

    eval("$SFX::DEVICE_INFO_CAPS = 9; $SFX::DEVICE_CAPS_REVERB = 7;");
    EXPECT_EQ(eval("return $SFX::DEVICE_INFO_CAPS;"), "4");
    EXPECT_EQ(eval("return $SFX::DEVICE_CAPS_REVERB;"), "1");
}

TEST_F(SFXScriptFunctionsTest, TheSourceListingHasALinePerSource)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(ScriptFnGroupDesc); new SFXSource(ScriptFnGroup) { description = "
                      "ScriptFnGroupDesc; };");
    SFXSource* played = sourceOf("return sfxPlay(ScriptFnTrack);");
    ASSERT_NE(played, nullptr);
    eval("sfxCreateSource(ScriptFnTrack); sfxCreateSource(ScriptFnTrack);");
    const std::string listing = eval("return sfxDumpSourcesToString();");
    // Newlines separate the lines and none ends the text: three sounds give 2, and the group added
    // by the true argument below makes it 3.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 2);
    EXPECT_EQ(listing.find("type=group"), std::string::npos);
    const std::string first =
        String::format("%5i: type=sound, status=playing, blocked=0, volume=", played->getId()).c_str();
    EXPECT_EQ(listing.rfind(first, 0), 0u);
    EXPECT_NE(listing.find("playOnce=1, streaming=0, hasVoice=0, track=ScriptFnTrack\n"), std::string::npos)
        << listing; // fading in from silence: culled
    const std::string all = eval("return sfxDumpSourcesToString(true);");
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
    EXPECT_NE(all.find("type=group, status=stopped"), std::string::npos);
}
TEST_F(SFXScriptFunctionsTest, ExportsWaitForTheEngineAndTheScriptOnlyOnesAreNotExported)
{
    const test::FunctionExport<void(SFXSource*)> stop("fnsfxStop");
    ASSERT_NE(stop, nullptr);
    // These lookups test presence alone. The functions differ in signature from the void (*)()
    // used here, so the pointers must not be called.
    for (const char* exported :
         {"fnsfxGetAvailableDevices", "fnsfxCreateDevice", "fnsfxDeleteDevice", "fnsfxGetDeviceInfo",
          "fnsfxStopAndDelete", "fnsfxDeleteWhenStopped", "fnsfxGetDistanceModel", "fnsfxSetDistanceModel",
          "fnsfxGetDopplerFactor", "fnsfxSetDopplerFactor", "fnsfxGetRolloffFactor", "fnsfxSetRolloffFactor",
          "fnsfxDumpSources", "fnsfxDumpSourcesToString"})
        EXPECT_NE(test::exportedFunction<void (*)()>(exported), nullptr) << exported;
    for (const char* scriptOnly : {"fnsfxCreateSource", "fnsfxPlay", "fnsfxPlayOnce"})
        EXPECT_EQ(test::exportedFunction<void (*)()>(scriptOnly), nullptr) << scriptOnly;

    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    SFXSource* source = sourceOf("return sfxPlay(ScriptFnTrack);");
    ASSERT_NE(source, nullptr);
    {
        test::LogCapture log;
        // Before the engine is marked initialised, the export logs an error and returns without
        // touching the source.
        stop(source);
        EXPECT_TRUE(
            log.contains(ConsoleLogEntry::Error, "EngineAPI: Engine not initialized when calling sfxStop"));
        EXPECT_TRUE(source->isPlaying());
    }
    // The flag is shared by the whole process, so it goes back to false below. No ASSERT stands
    // between the two calls that could leave the test early and skip the reset.
    EngineAPI::setEngineInitialized(true);
    stop(nullptr);
    stop(source);
    EngineAPI::setEngineInitialized(false);
    EXPECT_TRUE(source->isStopped());
}
} // namespace
