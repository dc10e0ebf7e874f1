// Sources driven by sound parameters, markers on the play time, and the
// script methods and engine exports of SFXSource, on the null device with
// the play clock on the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "math/mMatrix.h"
#include "platform/platformTime.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSound.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSource.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
class SFXSourceScriptTest : public test::SFXSoundFixture
{
protected:
    /// A plain source of that name with a parameter of the channel and value.
    static SFXSource* sourceWith(const std::string& name) { return test::plainSource(name); }
    // The one name serves as object name and internalName, so script can address the parameter by
    // it. std::to_string writes six decimals, 0.3 as 0.300000, which is precise enough for the
    // values used here.
    static SFXParameter* parameter(const std::string& name, const std::string& channel, float value)
    {
        return test::scriptObject<SFXParameter>("new SFXParameter(" + name + ") { internalName = \"" + name +
                                                    "\"; channel = \"" + channel +
                                                    "\"; defaultValue = " + std::to_string(value) + "; };",
                                                name.c_str());
    }
    static std::string eval(const std::string& script) { return Con::evaluateText(script.c_str()).getText(); }
};

TEST_F(SFXSourceScriptTest, AParameterIsAttachedOnceAndAppliesItsValueAtOnce)
{
    SFXSource* source = sourceWith("ParamOnceSource");
    SFXParameter* volume = parameter("ParamOnceVolume", "Volume", 0.3f);
    ASSERT_TRUE(source && volume);
    // The callback counts its calls, to show that attaching the same parameter twice runs it once,
    // and notes the volume at that moment.
    eval("$ParamOnceCalls = 0; function ParamOnceSource::onParameterValueChange(%this, %p) "
         "{ $ParamOnceCalls++; $ParamOnceSeen = %this.getVolume(); }");
    eval("ParamOnceSource.addParameter(ParamOnceVolume); ParamOnceSource.addParameter(ParamOnceVolume);");
    EXPECT_EQ(source->getParameterCount(), 1u);
    EXPECT_EQ(Con::getVariableInt("$ParamOnceCalls"), 1);
    EXPECT_FLOAT_EQ(Con::getVariableFloat("$ParamOnceSeen"), 1.0f); // before the value applies
    EXPECT_FLOAT_EQ(source->getVolume(), 0.3f);
    EXPECT_TRUE(source->getCustomFlags() & SFXSource::CustomVolume);
    EXPECT_EQ(eval("return ParamOnceSource.getParameter(0);"), std::to_string(volume->getId()));

    // Not a parameter: nothing, silently.
    eval("ParamOnceSource.addParameter(ParamOnceSource); ParamOnceSource.addParameter(NoSuchThing);");
    EXPECT_EQ(source->getParameterCount(), 1u);

    // Deleting the parameter detaches it without a callback.
    volume->deleteObject();
    EXPECT_EQ(source->getParameterCount(), 0u);
    EXPECT_EQ(Con::getVariableInt("$ParamOnceCalls"), 1);
}

TEST_F(SFXSourceScriptTest, TheStatusChannelPlaysStopsOrPausesOnWholeValuesOneToThree)
{
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    struct Case
    {
        float value;
        SFXStatus expected;
    };
    // The value is cut to a whole number: 1 plays, 2 stops and 3 pauses, so 2.7 stops. 0.5 becomes
    // 0 and 4 lies above the three, and both leave the playing source as it was.
    const Case cases[] = {{3.0f, SFXStatusPaused},
                          {2.7f, SFXStatusStopped},
                          {0.5f, SFXStatusPlaying},
                          {4.0f, SFXStatusPlaying}};
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const std::string name = "StatusChannel" + std::to_string(index++);
        SFXSource* source = sourceWith(name);
        SFXParameter* status = parameter(name + "Param", "Status", 1.0f);
        ASSERT_TRUE(source && status);
        status->setRange(0.0f, 5.0f); // the channel's own range stops at 2
        // The source plays first, so that a value without effect can be told from one that stops
        // it; the default of 1 keeps it playing when the parameter is attached.
        source->play(0.0f);
        source->addParameter(status);
        ASSERT_TRUE(source->isPlaying());
        status->setValue(c.value);
        EXPECT_EQ(source->getStatus(), c.expected);
    }
}

TEST_F(SFXSourceScriptTest, PlacementChannelsChangeOnlyTheirOwnPart)
{
    SFXSource* source = sourceWith("PlaceSource");
    SFXParameter* y = parameter("PlaceY", "PositionY", 0.0f);
    SFXParameter* rotation = parameter("PlaceRotZ", "RotationZ", 0.0f);
    ASSERT_TRUE(source && y && rotation);
    // The start has three different non-zero coordinates, so a channel that overwrote more than
    // its own part would show.
    MatrixF start(true);
    start.setPosition(Point3F(1.0f, 2.0f, 3.0f));
    source->setTransform(start);
    source->addParameter(y);
    source->addParameter(rotation);
    // Attaching had already set y to the parameter's default of 0; the change to 5 leaves x, z and
    // the axes alone.
    y->setValue(5.0f);
    EXPECT_EQ(source->getTransform().getPosition(), Point3F(1.0f, 5.0f, 3.0f));
    EXPECT_EQ(source->getTransform().getColumn3F(0), Point3F(1.0f, 0.0f, 0.0f));
    // 1.5708 is half of pi to four decimals, so the cosine is about -0.000004 and inside the
    // 0.0001 tolerance. The absolute value in the check leaves the direction of the turn open.
    rotation->setValue(1.5708f);
    const Point3F x = source->getTransform().getColumn3F(0);
    EXPECT_NEAR(std::fabs(x.y), 1.0f, 1e-4f); // a quarter turn about z
    EXPECT_NEAR(x.x, 0.0f, 1e-4f);
    EXPECT_NEAR(source->getTransform().getColumn3F(2).z, 1.0f, 1e-4f);
    EXPECT_EQ(source->getTransform().getPosition(), Point3F(1.0f, 5.0f, 3.0f));
}

TEST_F(SFXSourceScriptTest, ScriptMethodsCheckTheirArguments)
{
    SFXSource* source = sourceWith("CheckedSource");
    ASSERT_NE(source, nullptr);
    test::LogCapture log;
    EXPECT_EQ(eval("return CheckedSource.getParameter(-1);"), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXSource::getParameter - index out of range: -1"));
    // Text that is not a number reads as 0, and with no parameters attached even index 0 is out of
    // range.
    EXPECT_EQ(eval("return CheckedSource.getParameter(\"x\");"), "");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SFXSource::getParameter - index out of range: 0"));

    const float inside = source->getConeInsideAngle();
    // The call is refused as a whole: 10 would be a valid inner angle, but next to an outer angle
    // of 400 it is not applied and the cone is not marked custom. The log names the outer angle
    // alone.
    eval("CheckedSource.setCone(10, 400, 0.5);");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SFXSource.setCone() - 'outerAngle' must be between 0 and 360"));
    EXPECT_FALSE(log.contains("'innerAngle' must"));
    EXPECT_EQ(source->getConeInsideAngle(), inside);
    EXPECT_FALSE(source->getCustomFlags() & SFXSource::CustomCone);
    eval("CheckedSource.setCone(10, 20, 0.5);");
    EXPECT_EQ(source->getConeInsideAngle(), 10.0f);
    EXPECT_EQ(source->getConeOutsideAngle(), 20.0f);
    EXPECT_TRUE(source->getCustomFlags() & SFXSource::CustomCone);

    eval("CheckedSource.setTransform(\"1 2 3\", \"0 0 2\");");
    EXPECT_EQ(source->getTransform().getPosition(), Point3F(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(source->getTransform().getColumn3F(1), Point3F(0.0f, 0.0f, 2.0f)); // not normalised
    // Text without numbers reads as zeros and moves the source to the origin rather than being
    // refused.
    eval("CheckedSource.setTransform(\"a b c\");");
    EXPECT_EQ(source->getTransform().getPosition(), Point3F(0.0f, 0.0f, 0.0f));

    EXPECT_EQ(eval("return CheckedSource.getStatus();"), "Stopped");
    EXPECT_EQ(eval("return CheckedSource.isStopped();"), "1");
    eval("CheckedSource.setVolume(0.25); CheckedSource.setPitch(1.5); CheckedSource.setFadeTimes(1, 2);");
    EXPECT_EQ(eval("return CheckedSource.getVolume() SPC CheckedSource.getPitch() SPC "
                   "CheckedSource.getFadeInTime() SPC CheckedSource.getFadeOutTime();"),
              "0.25 1.5 1 2");
}

TEST_F(SFXSourceScriptTest, AMarkerFiresOnceWhenPlaybackPassesIt)
{
    // Four seconds of sound keep the source playing past the marker at 2.0 for the whole test,
    // which ends at 2200 ms.
    writeWav("marker.wav", 44100 * 4);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(MarkerDesc);");
    SFXProfile* clip = profile("MarkerClip", "description = MarkerDesc; filename = \"sfxsounds:/marker\";");
    SFXSound* played = sound(clip);
    ASSERT_NE(played, nullptr);
    // The name links the sound to the script function MarkerSound::onMarkerPassed and lets the
    // script below call it, so it is assigned first.
    played->assignName("MarkerSound");
    // The callback appends, so a marker that fired twice would leave its name twice in the text.
    eval("$MarkerPassed = \"\"; function MarkerSound::onMarkerPassed(%this, %name) "
         "{ $MarkerPassed = $MarkerPassed @ %name; }"
         "MarkerSound.addMarker(\"scriptTestMarkerAt2\", 2.0); MarkerSound.play(0);");
    Platform::advanceTime(1900);
    played->update();
    EXPECT_EQ(std::string(Con::getVariableText("$MarkerPassed")), "");
    // From 1900 to 2100 ms playback crosses 2000, and the first update fires the marker. The
    // second update, with no time passed, and the third, at 2200 ms, must not fire it again.
    Platform::advanceTime(200);
    played->update();
    played->update();
    Platform::advanceTime(100);
    played->update();
    EXPECT_EQ(std::string(Con::getVariableText("$MarkerPassed")), "scriptTestMarkerAt2");
}

TEST_F(SFXSourceScriptTest, TheTransformExportsKeepTheirNames)
{
    using Transform1 = void (*)(SFXSource*, const Point3F*);
    auto one = test::exportedFunction<Transform1>("fnSFXSoure_setTransform1");
    const test::MethodExport<void(SFXSource*, const Point3F*, const Point3F*)> two(
        "fnSFXSoure_setTransform2");
    ASSERT_TRUE(one && two);
    SFXSource* source = sourceWith("ExportedSource");
    ASSERT_NE(source, nullptr);
    const Point3F position(4.0f, 5.0f, 6.0f);
    const Point3F direction(0.0f, 3.0f, 0.0f);
    {
        test::LogCapture log;
        // Until the engine is marked initialised the export logs an error and leaves the source at
        // the origin.
        one(source, &position);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling SFXSource::setTransform"));
        EXPECT_EQ(source->getTransform().getPosition(), Point3F(0.0f, 0.0f, 0.0f));
    }
    EngineAPI::setEngineInitialized(true);
    one(source, &position);
    EXPECT_EQ(source->getTransform().getPosition(), position);
    // The same vector serves as position and direction, so both the position and column 1 become
    // (0, 3, 0); the length of 3 is kept.
    two(source, &direction, &direction);
    EXPECT_EQ(source->getTransform().getPosition(), direction);
    EXPECT_EQ(source->getTransform().getColumn3F(1), direction);
    // Reset because the flag is shared by the whole process; the lines since it was set hold no
    // ASSERT that could skip this.
    EngineAPI::setEngineInitialized(false);
}
} // namespace

// Registration binds the description's parameters and then the track's, each
// list in its order, logging a name no parameter has and passing over it;
// it binds them before the source joins its description's group and the
// source set.
TEST_F(SFXSourceScriptTest, RegistrationBindsParametersInOrderBeforeTheSourceJoinsItsSets)
{
    // Made as First, Second, Third but listed below in another order, so a result that followed
    // the order of creation would fail the test.
    for (const char* name : {"OrderFirst", "OrderSecond", "OrderThird"})
        ASSERT_NE(parameter(name, "Volume", 0.5f), nullptr);
    SFXSource* group = sourceWith("OrderGroup");
    ASSERT_NE(group, nullptr);
    // The unknown name sits in the middle slot to show that the slot after it is still bound.
    eval("new SFXDescription(OrderDesc) { sourceGroup = OrderGroup; parameters[0] = \"OrderSecond\"; "
         "parameters[1] = \"OrderNoSuch\"; parameters[2] = \"OrderFirst\"; };"
         "new SFXProfile(OrderTrack) { description = OrderDesc; parameters[0] = \"OrderThird\"; };");
    auto* track = dynamic_cast<SFXTrack*>(Sim::lookupObject("OrderTrack"));
    ASSERT_NE(track, nullptr);
    // The callback notes the parameter's name and two digits: membership in SFXSourceSet and
    // whether the source is already in OrderGroup. A ":00" thus means that neither has happened
    // yet.
    eval("$OrderSeen = \"\"; function OrderSource::onParameterValueChange(%this, %p) {"
         " $OrderSeen = $OrderSeen SPC %p.getName() @ \":\" @ SFXSourceSet.isMember(%this) @"
         " (%this.getGroup() == OrderGroup.getId()); }");

    test::LogCapture log;
    auto* source = new SFXSource(track, nullptr);
    // Named before addToSim, because the parameters are bound during registration and the callback
    // is found by this name.
    source->assignName("OrderSource");
    ASSERT_TRUE(source->addToSim());
    // Four names were listed and one matches nothing. The ASSERT also guards the three indexed
    // reads below.
    ASSERT_EQ(source->getParameterCount(), 3u);
    EXPECT_STREQ(source->getParameter(0)->getName(), "OrderSecond");
    EXPECT_STREQ(source->getParameter(1)->getName(), "OrderFirst");
    EXPECT_STREQ(source->getParameter(2)->getName(), "OrderThird");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "SFXSource::_addParameter - no parameter called 'OrderNoSuch'"));
    EXPECT_EQ(Con::getVariableText("$OrderSeen"), std::string(" OrderSecond:00 OrderFirst:00 OrderThird:00"));
    // Then it joined both.
    EXPECT_EQ(
        eval("return SFXSourceSet.isMember(OrderSource) @ (OrderSource.getGroup() == OrderGroup.getId());"),
        "11");
    source->deleteObject();
}
