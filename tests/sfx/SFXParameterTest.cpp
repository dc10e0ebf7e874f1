// Sound parameters: field order, clamping and the notifications bound
// sources get, registration by internal name and the update callback.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simGroup.h"
#include "sfx/sfxParameter.h"
#include "sfxTestSupport.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
/// Notes every event a parameter raises.
struct EventLog
{
    // The sender is ignored and every delivery is appended, so the vector's size is the number of
    // signals and its order is the order they arrived. Subscriptions bind to the log's address, so
    // a log must stay in place for as long as it is subscribed.
    void onEvent(SFXParameter*, SFXParameterEvent event) { events.push_back(event); }
    std::vector<SFXParameterEvent> events;
};

class SFXParameterTest : public ::testing::Test
{
protected:
    test::SFXScriptFixture mScript;

    // The object name doubles as the internal name, so one string serves both kinds of lookup. The
    // caller's fields come after internalName in the order written, which lets a test choose the
    // order of the assignments. Callers check the result for null.
    static SFXParameter* made(const std::string& name, const std::string& fields)
    {
        return test::scriptObject<SFXParameter>("new SFXParameter(" + name + ") { internalName = \"" + name +
                                                    "\"; " + fields + " };",
                                                name.c_str());
    }
};

TEST_F(SFXParameterTest, FieldOrderDecidesWhatTheDefaultKeeps)
{
    struct Case
    {
        // Each assignment needs its own closing semicolon, because made() adds only the closing
        // brace after this text.
        const char* fields;
        float value;
        float defaultValue;
        // Only the upper bound is compared, which is enough to tell whose range won. In the row
        // that sets range before channel, the channel replaces -4 to 4 with its own range, so the
        // maximum is the largest float and not 4.
        float maximum;
    };
    // Each assignment is clamped to the range in force at that moment. A new parameter allows at
    // most 1, so a default of 1.5 written before the Pitch channel is stored as 1, and the wider
    // range does not bring 1.5 back. With the channel first, 1.5 fits and is kept. Status ends at
    // 2, so 3 becomes 2, and "nan" leaves the initial 1. No row sets value, yet it ends equal to
    // the default.
    const Case cases[] = {
        {"defaultValue = 1.5; channel = \"Pitch\";", 1.0f, 1.0f, std::numeric_limits<float>::max()},
        {"channel = \"Pitch\"; defaultValue = 1.5;", 1.5f, 1.5f, std::numeric_limits<float>::max()},
        {"channel = \"User0\"; range = \"-4 4\"; defaultValue = -3;", -3.0f, -3.0f, 4.0f},
        {"range = \"-4 4\"; channel = \"user0\";", 1.0f, 1.0f, std::numeric_limits<float>::max()},
        {"channel = \"Status\"; defaultValue = 3;", 2.0f, 2.0f, 2.0f},
        {"defaultValue = \"nan\";", 1.0f, 1.0f, 1.0f},
    };
    std::int32_t index = 0;
    for (const Case& c : cases)
    {
        const std::string name = "OrderParam" + std::to_string(index++);
        SFXParameter* parameter = made(name, c.fields);
        ASSERT_NE(parameter, nullptr) << c.fields;
        EXPECT_EQ(parameter->getValue(), c.value) << c.fields;
        EXPECT_EQ(parameter->getDefaultValue(), c.defaultValue) << c.fields;
        EXPECT_EQ(parameter->getRange().y, c.maximum) << c.fields;
        parameter->deleteObject();
    }
}

TEST_F(SFXParameterTest, ChangesAndTheSignalsTheyRaise)
{
    struct Case
    {
        const char* what;
        // Runs before the log is subscribed, so the signals of the setup are not counted. Both
        // steps are plain function pointers, so the lambdas in the table cannot capture anything.
        void (*prepare)(SFXParameter&);
        void (*change)(SFXParameter&);
        float value;
        float defaultValue;
        std::size_t signals;
    };
    // Whether a signal is raised depends on the requested value, not on the stored one. Asking for
    // 2 at 1 is a change, so it fires although the clamp stores 1 again, while asking for 1 at 1
    // is none.
    const Case cases[] = {
        {"setValue(2) at 1 stores 1 and fires", [](SFXParameter&) {},
         [](SFXParameter& p) { p.setValue(2.0f); }, 1.0f, 1.0f, 1},
        {"the same value fires nothing", [](SFXParameter&) {}, [](SFXParameter& p) { p.setValue(1.0f); },
         1.0f, 1.0f, 0},
        {"a value that is not a number is refused", [](SFXParameter&) {},
         [](SFXParameter& p) { p.setValue(std::nanf("")); }, 1.0f, 1.0f, 0},
        {"Pitch at 0.5 to Volume: one signal for the channel",
         [](SFXParameter& p)
         {
             // 0.5 lies inside the ranges of both channels, so no clamp takes part and the one
             // signal comes from the channel change itself.
             p.setChannel(SFXChannelPitch);
             p.setValue(0.5f);
         },
         [](SFXParameter& p) { p.setChannel(SFXChannelVolume); }, 0.5f, 1.0f, 1},
        {"Pitch at 400 to ConeInsideAngle: one signal from the clamp",
         [](SFXParameter& p)
         {
             // Pitch has to come first: under the initial maximum of 1, both 400 and 500 would be
             // cut down before the change under test. The switch to a maximum of 360 then lowers
             // value and default together, yet raises a single signal.
             p.setChannel(SFXChannelPitch);
             p.setValue(400.0f);
             p.setDefaultValue(500.0f);
         },
         [](SFXParameter& p) { p.setChannel(SFXChannelConeInsideAngle); }, 360.0f, 360.0f, 1},
        {"the same channel again fires nothing", [](SFXParameter&) {},
         [](SFXParameter& p) { p.setChannel(SFXChannelVolume); }, 1.0f, 1.0f, 0},
        {"setRange(5, 1) makes every value 5 (one signal for the range, one for the clamped request)",
         [](SFXParameter&) {},
         [](SFXParameter& p)
         {
             // With the bounds reversed, the value moves from 1 to 5, which is the first signal.
             // The request for 0 differs from 5 and is clamped back to 5, which is the second. The
             // default of 3 also ends at 5 but adds no signal.
             p.setRange(5.0f, 1.0f);
             p.setValue(0.0f);
             p.setDefaultValue(3.0f);
         },
         5.0f, 5.0f, 2},
        {"reset goes back to the default",
         [](SFXParameter& p)
         {
             p.setDefaultValue(0.25f);
             p.setValue(0.75f);
         },
         [](SFXParameter& p) { p.reset(); }, 0.25f, 0.25f, 1},
    };
    std::int32_t index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SFXParameter* parameter = made("SignalParam" + std::to_string(index++), "");
        ASSERT_NE(parameter, nullptr);
        c.prepare(*parameter);
        EventLog log;
        parameter->getEventSignal().subscribe(
            SFXParameterSignal::DelegateSig::fromMethod<&EventLog::onEvent>(&log));
        c.change(*parameter);
        EXPECT_EQ(parameter->getValue(), c.value);
        EXPECT_EQ(parameter->getDefaultValue(), c.defaultValue);
        EXPECT_EQ(log.events.size(), c.signals);
        for (SFXParameterEvent event : log.events)
            EXPECT_EQ(event, SFXParameterEvent_ValueChanged);
        // Unsubscribes while the log still exists. deleteObject raises a Deleted event of its own,
        // which would otherwise be delivered to this log.
        parameter->getEventSignal().removeAll();
        parameter->deleteObject();
    }
}

TEST_F(SFXParameterTest, ChannelRanges)
{
    // Stands for "no bound". The lower end is written as -kMax because
    // numeric_limits<float>::min() is the smallest positive normal value, not the most negative
    // one.
    constexpr float kMax = std::numeric_limits<float>::max();
    struct Case
    {
        const char* channel;
        float minimum;
        float maximum;
    };
    const Case cases[] = {
        {"ConeOutsideVolume", 0.0f, 1.0f},  {"Cursor", 0.0f, kMax}, {"MaxDistance", 0.0f, kMax},
        {"ConeOutsideAngle", 0.0f, 360.0f}, {"Status", 1.0f, 2.0f}, {"PositionY", -kMax, kMax},
        {"Priority", -kMax, kMax},          {"User3", -kMax, kMax},
    };
    std::int32_t index = 0;
    for (const Case& c : cases)
    {
        SFXParameter* parameter =
            made("RangeParam" + std::to_string(index++), std::string("channel = \"") + c.channel + "\";");
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getRange().x, c.minimum) << c.channel;
        EXPECT_EQ(parameter->getRange().y, c.maximum) << c.channel;
        parameter->deleteObject();
    }
}

TEST_F(SFXParameterTest, NamesAreRequiredAndUnique)
{
    SFXParameter* first = made("UniqueParam", "defaultValue = 0.5;");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getGroup(), Sim::lookupObject("SFXParameterGroup"));
    // Lookup goes by interned string, and interning ignores case, so the lower-case spelling leads
    // to the same parameter.
    EXPECT_EQ(SFXParameter::find(StringTable::get().insert("uniqueparam")), first);

    test::LogCapture log;
    Con::evaluateText("new SFXParameter(SecondParam) { internalName = \"UNIQUEPARAM\"; };");
    EXPECT_EQ(Sim::lookupObject("SecondParam"), nullptr);
    // Interned names keep their first spelling.
    const std::string tail = " (SecondParam): a parameter called 'UniqueParam' already exists";
    // The test checks only the start and the end of the message, so whatever stands between the
    // prefix and the object's name may vary.
    bool sawDuplicate = false;
    for (const test::LoggedLine& line : log.lines())
        sawDuplicate =
            sawDuplicate || (line.level == ConsoleLogEntry::Error &&
                             line.text.rfind("SFXParameter::onAdd - ", 0) == 0 && line.text.ends_with(tail));
    EXPECT_TRUE(sawDuplicate);
    // The refused duplicate must leave the registered parameter as it was, in both its value and
    // its place in the lookup.
    EXPECT_EQ(first->getValue(), 0.5f);
    EXPECT_EQ(SFXParameter::find(StringTable::get().insert("UniqueParam")), first);

    log.clear();
    // An object name alone is not enough: without internalName the parameter is refused and never
    // registered.
    Con::evaluateText("new SFXParameter(NamelessParam);");
    EXPECT_EQ(Sim::lookupObject("NamelessParam"), nullptr);
    bool sawNameless = false;
    for (const test::LoggedLine& line : log.lines())
        sawNameless =
            sawNameless ||
            line.text.find("(NamelessParam): parameter object does not have a name") != std::string::npos;
    EXPECT_TRUE(sawNameless);
    first->deleteObject();
}

TEST_F(SFXParameterTest, RemovalTellsEachSourceOnceAndUpdateRaisesTheCallback)
{
    SFXParameter* parameter = made("UpdateParam", "");
    ASSERT_NE(parameter, nullptr);
    // The callback writes the value from script, so the 0.25 read after update() proves that the
    // script function ran.
    Con::evaluateText("function SFXParameter::onUpdate(%this) { %this.value = 0.25; }");
    parameter->update();
    EXPECT_EQ(parameter->getValue(), 0.25f);
    EXPECT_EQ(Con::evaluateText("return UpdateParam.getParameterName();").getText(),
              std::string("UpdateParam"));
    Con::evaluateText("UpdateParam.reset();");
    EXPECT_EQ(parameter->getValue(), 1.0f);

    // Subscribed only now, so the changes made by update and reset above are not in the logs and
    // the single entry in each comes from the deletion.
    EventLog a;
    EventLog b;
    parameter->getEventSignal().subscribe(
        SFXParameterSignal::DelegateSig::fromMethod<&EventLog::onEvent>(&a));
    parameter->getEventSignal().subscribe(
        SFXParameterSignal::DelegateSig::fromMethod<&EventLog::onEvent>(&b));
    parameter->deleteObject();
    ASSERT_EQ(a.events.size(), 1u);
    ASSERT_EQ(b.events.size(), 1u);
    EXPECT_EQ(a.events[0], SFXParameterEvent_Deleted);
}
} // namespace

TEST_F(SFXParameterTest, TheNameAndResetAreExportedAndRefuseBeforeTheEngineRuns)
{
    SFXParameter* parameter = made("ExportedParam", "defaultValue = 0.25;");
    ASSERT_NE(parameter, nullptr);
    // Moves the value away from its default of 0.25, so that a reset which takes effect can be
    // told from one that is refused.
    parameter->setValue(0.75f);
    const test::MethodExport<const char16_t*(SFXParameter*)> getName("fnSFXParameter_getParameterName");
    const test::MethodExport<void(SFXParameter*)> reset("fnSFXParameter_reset");
    ASSERT_TRUE(getName && reset);
    {
        // While the engine counts as not initialised, the exports log an error and do nothing: the
        // name comes back empty and the value stays at 0.75.
        test::LogCapture log;
        EXPECT_EQ(test::fromUtf16(getName(parameter)), "");
        reset(parameter);
        EXPECT_EQ(parameter->getValue(), 0.75f);
        EXPECT_TRUE(
            log.contains("EngineAPI: Engine not initialized when calling SFXParameter::getParameterName"));
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling SFXParameter::reset"));
    }
    EngineAPI::setEngineInitialized(true);
    EXPECT_EQ(test::fromUtf16(getName(parameter)), "ExportedParam");
    reset(parameter);
    // The flag is shared by the whole process, so it is switched back before anything that could
    // end the test early.
    EngineAPI::setEngineInitialized(false);
    EXPECT_EQ(parameter->getValue(), 0.25f);
    // The script methods stay as they were.
    const std::string id = std::to_string(parameter->getId());
    // Called with the flag off again, which shows that the script method does not depend on it as
    // the export does.
    EXPECT_STREQ(Con::evaluateText(("return " + id + ".getParameterName();").c_str()).getText(),
                 "ExportedParam");
    parameter->deleteObject();
}
