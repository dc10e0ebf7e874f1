// Animated objects: reading scheme files (line ends, weights, ranges,
// dropped entries, the four failures) and the animation programme played on
// a fixture shape with the simulation clock stepped by hand.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "krn_common/randomSystem.h"
#include "krn_common/streamExtensions.h"
#include "qv/units/animatedObject.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Every draw of the random service gives this value.
std::int32_t gAoDraw = 0;
// The random service takes the address of a plain function, so the value to draw lives in gAoDraw,
// where a test can change it between runs.
std::int32_t aoFixedDraw()
{
    return gAoDraw;
}

/// Entries as "intro|main|outro|blends|length|cycles|noBlendTime;".
std::string describeEntries(const std::vector<AnimSchemeEntry>& entries)
{
    // An empty list gives an empty text, which is how the cases expect a file whose entries are
    // all dropped.
    std::string text;
    for (const AnimSchemeEntry& e : entries)
    {
        // Blends are joined with commas and no leading one, so two blends named b read "b,b" and
        // an entry without blends leaves the field blank.
        std::string blends;
        for (const String& b : e.blends)
            blends += (blends.empty() ? "" : ",") + std::string(b.c_str());
        // The first operand is made a std::string because two character pointers cannot be added.
        // A weight other than 1 adds a suffix: weight 3 ends the entry with "0-0 x3;", while
        // weight 1 leaves nothing, so a wrongly raised weight shows up in the comparison.
        text += std::string(e.intro.c_str()) + "|" + e.main.c_str() + "|" + e.outro.c_str() + "|" + blends +
                "|" + std::to_string(e.lengthMin) + "-" + std::to_string(e.lengthMax) + "|" +
                std::to_string(e.cyclesMin) + "-" + std::to_string(e.cyclesMax) + "|" +
                std::to_string(e.noBlendTimeMin) + "-" + std::to_string(e.noBlendTimeMax) +
                (e.weight != 1 ? " x" + std::to_string(e.weight) : "") + ";";
    }
    return text;
}

// A count of zero or less gives an empty text.
std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The closing slash lets a file name be appended directly. The same relative path comes back in
// the loader's error messages.
const std::string kSchemes = "scripts/data/animations/schemes/";
} // namespace

// The cases pin down the reader's leniency. A range "5" means 5-5 and "-10" means 0-10, while
// "1-2-3" is no range and reads as 0-0. A bound too large for 32 bits stops at 2147483647, and the
// two bounds are not swapped when the first is larger. An entry is dropped when none of its mains
// has text as its first child.
TEST(AnimScheme, SchemeFilesReadAsTheirEntries)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("aoschemeread");
    std::filesystem::create_directories(folder.native(kSchemes));
    const std::string one = "i|m|o||5-5|0-0|0-0;";
    // An entry with just a main has zero ranges and weight 1. Weights end up between 1 and 100, so
    // multipliers of 0, -2, an empty value or x also read as this text, while 250 becomes x100.
    const std::string plain = "|m|||0-0|0-0|0-0;";
    const struct
    {
        const char* label;
        // A std::string can hold a zero byte. The case that has one passes the length 52: the root
        // element takes the first 46 bytes, the zero byte is next, and the stray brackets after it
        // would break the parse if they were read.
        std::string bytes;
        std::string entries;
    } cases[] = {
        {"LF",
         "<animScheme>\n<e>\n<intro>i</intro>\n<main "
         "length=\"5\">m</main>\n<outro>o</outro>\n</e>\n</animScheme>\n",
         one},
        {"CR LF",
         "<animScheme>\r\n<e>\r\n<intro>i</intro>\r\n<main "
         "length=\"5\">m</main>\r\n<outro>o</outro>\r\n</e>\r\n"
         "</animScheme>\r\n",
         one},
        {"lone CR",
         "<animScheme>\r<e>\r<intro>i</intro>\r<main "
         "length=\"5\">m</main>\r<outro>o</outro>\r</e>\r</animScheme>\r",
         one},
        {"zero byte", std::string("<animScheme><e><main>m</main></e></animScheme>\0<<junk", 52), plain},
        {"lower-case root and parts, noblendtime ignored",
         "<animscheme><e><MAIN noblendtime=\"4\">m</MAIN><Blend>b</Blend><blend>b</blend></e></animscheme>",
         "|m||b,b|0-0|0-0|0-0;"},
        {"only a main", "<animScheme><e><main>m</main></e></animScheme>", plain},
        {"chance 3", "<animScheme><e chanceMultiplier=\"3\"><main>m</main></e></animScheme>",
         "|m|||0-0|0-0|0-0 x3;"},
        {"chance 0", "<animScheme><e chanceMultiplier=\"0\"><main>m</main></e></animScheme>", plain},
        {"chance -2", "<animScheme><e chanceMultiplier=\"-2\"><main>m</main></e></animScheme>", plain},
        {"chance empty", "<animScheme><e chanceMultiplier=\"\"><main>m</main></e></animScheme>", plain},
        {"chance x", "<animScheme><e chanceMultiplier=\"x\"><main>m</main></e></animScheme>", plain},
        {"chance 250", "<animScheme><e chanceMultiplier=\"250\"><main>m</main></e></animScheme>",
         "|m|||0-0|0-0|0-0 x100;"},
        {"chance huge",
         "<animScheme><e chanceMultiplier=\"99999999999999999999\"><main>m</main></e></animScheme>",
         "|m|||0-0|0-0|0-0 x100;"},
        {"length 5-10 cycles -10 noBlendTime 1-2-3",
         "<animScheme><e><main length=\"5-10\" cycles=\"-10\" "
         "noBlendTime=\"1-2-3\">m</main></e></animScheme>",
         "|m|||5-10|0-10|0-0;"},
        {"later main overrides on top",
         "<animScheme><e><main length=\"5\">a</main><main cycles=\"2\">m</main></e></animScheme>",
         "|m|||5-5|2-2|0-0;"},
        {"huge range", "<animScheme><e><main length=\"99999999999-1\">m</main></e></animScheme>",
         "|m|||2147483647-1|0-0|0-0;"},
        {"main with attributes and no text",
         "<animScheme><e><main length=\"5\"/></e><f><main length=\"5\"/><main>m</main></f></animScheme>",
         plain},
        {"main whose first child is not text", "<animScheme><e><main><x/>m</main></e></animScheme>", ""},
        {"empty root", "<animScheme/>", ""},
        {"entries of any name and order",
         "<animScheme><a><outro>o</outro><main>m</main><other>z</other></a><b><main>n</main></b></"
         "animScheme>",
         "|m|o||0-0|0-0|0-0;|n|||0-0|0-0|0-0;"},
    };
    for (const auto& c : cases)
    {
        // The cases overwrite one file, so the entries have to come from its present content and
        // not from an earlier load of the same name.
        folder.write(kSchemes + "t.xml", c.bytes);
        AnimatedObjectData data;
        data.animScheme = "t";
        data.mAnimSchemeEntries.resize(2); // an earlier preload's entries go
        String error;
        EXPECT_TRUE(data.loadAnimScheme(error)) << c.label << ": " << error.c_str();
        EXPECT_EQ(describeEntries(data.mAnimSchemeEntries), c.entries) << c.label;
    }
}

// The list is read straight from a parsed element, so no engine or mounted folder is needed.
TEST(AnimScheme, EachEntryIsKeptOnceAndDrawnAsOftenAsItsWeight)
{
    TiXmlDocument document;
    document.Parse("<animScheme><e chanceMultiplier=\"3\"><main>a</main></e><e><main>b</main></e>"
                   "<e chanceMultiplier=\"100\"><main>c</main></e></animScheme>");
    // The next call dereferences this pointer, so the test has to stop here if the text did not
    // parse.
    ASSERT_NE(document.FirstChildElement(), nullptr);
    std::vector<AnimSchemeEntry> entries;
    AnimatedObjectData::readSchemeEntries(*document.FirstChildElement(), entries);
    ASSERT_EQ(entries.size(), 3u);
    // The weights 3, 1 and 100 add up to 104 possible draws, although the list holds three
    // entries.
    EXPECT_EQ(AnimatedObjectData::schemeDraws(entries), 104);
    const struct
    {
        // Draws 0 to 2 belong to a, 3 to b and 4 to 103 to c. The cases sit on the borders of
        // these spans, where an error of one would pick the neighbour.
        std::int32_t draw;
        const char* main;
    } cases[] = {{0, "a"}, {2, "a"}, {3, "b"}, {4, "c"}, {103, "c"}};
    for (const auto& c : cases)
        EXPECT_STREQ(AnimatedObjectData::schemeEntryOfDraw(entries, c.draw).main.c_str(), c.main) << c.draw;
}

TEST(AnimScheme, SchemesThatCannotBeReadFailWithTheirPathAndTheParsersReason)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("aoschemefail");
    std::filesystem::create_directories(folder.native(kSchemes));
    // The end tag of e is left out. The text before the root's end tag is 29 characters long,
    // hence column 30 in the expected message.
    folder.write(kSchemes + "bad.xml", "<animScheme><e><main>m</main></animScheme>");
    // This file parses without an error but holds no element, so it fails on the missing root and
    // not in the parser.
    folder.write(kSchemes + "none.xml", "<?xml version=\"1.0\"?><!-- nothing -->");
    // The entry inside is well formed, so the name of the root alone causes the failure.
    folder.write(kSchemes + "other.xml", "<scheme><e><main>m</main></e></scheme>");
    // The nesting of 600 levels is there to pass the parser's depth limit, which must end in an
    // error and not in exhausted stack.
    folder.write(kSchemes + "deep.xml",
                 "<animScheme>" + repeated("<a>", 600) + repeated("</a>", 600) + "</animScheme>");
    // The length 47 keeps the zero byte and the end tag after it. Reading stops at the zero byte,
    // so the root counts as never closed.
    folder.write(kSchemes + "cut.xml", std::string("<animScheme><e><main>m</main></e>\0</animScheme>", 47));
    // This scheme is valid and exists one folder above the schemes. The name "../up" must still be
    // reported as not found, which shows that a name cannot leave the folder.
    folder.write("scripts/data/animations/up.xml", "<animScheme><e><main>m</main></e></animScheme>");
    const struct
    {
        const char* name;
        // Parser failures carry the reason on a second line after the path. A missing file and a
        // wrong or absent root have the path alone.
        const char* error;
    } cases[] = {
        {"nosuch", "Anim scheme file not found: scripts/data/animations/schemes/nosuch.xml"},
        {"", "Anim scheme file not found: scripts/data/animations/schemes/.xml"},
        {"../up", "Anim scheme file not found: scripts/data/animations/schemes/../up.xml"},
        {"bad", "Anim scheme file failed to load: scripts/data/animations/schemes/bad.xml\nline 1, column "
                "30: Error reading end tag"},
        {"deep", "Anim scheme file failed to load: scripts/data/animations/schemes/deep.xml\nElements are "
                 "nested too deeply"},
        {"cut", "Anim scheme file failed to load: scripts/data/animations/schemes/cut.xml\nError reading "
                "Element value"},
        {"none", "Failed to find a root in an anim scheme file: scripts/data/animations/schemes/none.xml"},
        {"other", "Root invalid in an anim scheme file: scripts/data/animations/schemes/other.xml"},
    };
    for (const auto& c : cases)
    {
        AnimatedObjectData data;
        data.animScheme = c.name;
        String error;
        EXPECT_FALSE(data.loadAnimScheme(error)) << c.name;
        EXPECT_STREQ(error.c_str(), c.error);
    }
}

TEST(AnimScheme, StreamDocumentsReadTheRestOfTheStream)
{
    std::string bytes = "xx<r a=\"1\">\r\nt\r</r>";
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);
    // The two leading bytes are not XML. Loading works because it begins at the current position
    // and not at the start of the stream.
    ASSERT_TRUE(stream.setPosition(2));
    StreamEx::TiXmlStreamDocument document;
    ASSERT_TRUE(document.loadStream(stream));
    ASSERT_NE(document.RootElement(), nullptr);
    EXPECT_STREQ(document.RootElement()->Attribute("a"), "1");
    std::string empty;
    MemStream none(0, empty.data(), true, false);
    // The same document is used again on purpose: a failed load must also drop the root of the
    // earlier one, which the next check confirms.
    EXPECT_FALSE(document.loadStream(none));
    EXPECT_EQ(document.RootElement(), nullptr);
}

namespace
{
/// The sample shape with two more non-cyclic sequences, "Intro" and
/// "Outro", beside the cyclic "Walk" and the non-cyclic "Wave" (0.5 s).
std::string animatedShapeBytes()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // This is a copy and not a reference, because push_back below may move the sequences and leave
    // a reference dangling. The copies keep the length of Wave and its non-cyclic flag.
    TSShape::Sequence wave = shape->sequences[1];
    for (const char* name : {"Intro", "Outro"})
    {
        shape->names.push_back(String(name));
        // The name has to be appended first, since the index points at the last name in the list.
        wave.nameIndex = static_cast<std::int32_t>(shape->names.size()) - 1;
        shape->sequences.push_back(wave);
    }
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    return std::string(bytes.begin(), bytes.end());
}

// SetUp writes the shape, make writes the scheme and creates the datablock and its object, and
// step then drives them. Tests read the outcome from the script threads, the object's phase fields
// and the two script variables that the callbacks fill.
class AnimatedObjectTest : public testing::Test
{
protected:
    // An eighth of a second is exact in binary and is 125 whole milliseconds, so the object's time
    // and the integer clock do not drift apart. Four steps make up one 0.5 s sequence.
    static constexpr float kStep = 0.125f;

    void SetUp() override
    {
        gAoDraw = 0;
        CRandomSystem::setPresentationSource(&aoFixedDraw);
        std::filesystem::create_directories(mFolder.native(kSchemes));
        mFolder.write("a.dts", animatedShapeBytes());
        // Moves the clock well past zero, so that a computed end time cannot be mistaken for the 0
        // that marks a main without a limit.
        Sim::advanceToTime(Sim::getCurrentTime() + 1000);
        // The callbacks append to and count in these variables, so they need a known start value.
        Con::setVariableText("$aoEnds", "");
        Con::setVariableText("$aoNew", "0");
    }
    void TearDown() override
    {
        // The object goes before the datablock it uses. Both checks are needed because a test may
        // fail before make has created them. The pointers are not reset here, which matters to a
        // caller that goes on afterwards.
        if (mObject)
            mObject->deleteObject();
        if (mData)
            mData->deleteObject();
        CRandomSystem::setPresentationSource(nullptr);
    }

    /// A datablock of the fixture shape with the scheme, and an object of it.
    void make(const std::string& scheme)
    {
        // The scheme has to be on disk before preload, which reads it.
        mFolder.write(kSchemes + "s.xml", scheme);
        mData = new AnimatedObjectData();
        const std::string name =
            std::string("AoData_") + testing::UnitTest::GetInstance()->current_test_info()->name();
        // The datablock is named after the running test, and the callbacks below are defined in
        // the namespace of that same name.
        mData->assignName(name.c_str());
        mData->shapeName = StringTable::get().insert(mFolder.path("a.dts").c_str());
        mData->animScheme = "s";
        ASSERT_TRUE(mData->addToSim());
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
        // The callbacks are defined before the object exists, so the onNewDataBlock calls made
        // while it is set up are counted too. Each ended sequence adds "slot:name " with a closing
        // space, for example "0:Wave ".
        Con::evaluateText(("function " + name +
                           "::onEndSequence(%this, %obj, %slot, %name) { $aoEnds = $aoEnds @ %slot @ \":\" @ "
                           "%name @ \" \"; }"
                           "function " +
                           name + "::onNewDataBlock(%this, %obj) { $aoNew++; }")
                              .c_str());
        mObject = new AnimatedObject();
        // The datablock is set before registration, so the object is complete when it enters the
        // simulation.
        ASSERT_TRUE(mObject->setDataBlock(mData));
        ASSERT_TRUE(mObject->addToSim());
    }

    /// One frame: the clock and the object advance together.
    void step()
    {
        // The clock moves first, so advanceTime compares end times with the time at the end of the
        // step.
        Sim::advanceToTime(Sim::getCurrentTime() + std::uint32_t(kStep * 1000));
        mObject->advanceTime(kStep);
    }

    // Slot 0 carries the intro, main and outro, and slot 1 carries the blends.
    std::string slotSequence(std::int32_t slot) const
    {
        return mObject->getScriptThreadSequenceName(slot).c_str();
    }
    bool playing(std::int32_t slot) const
    {
        return mObject->getScriptThread(slot).state == ShapeBase::ScriptThread::Play;
    }

    // Members are destroyed after TearDown and in reverse order, so the engine and the kernel are
    // still there when TearDown deletes the objects.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"aoobject"};
    AnimatedObjectData* mData = nullptr;
    AnimatedObject* mObject = nullptr;
};
} // namespace

TEST_F(AnimatedObjectTest, ACyclicMainPlaysItsLengthAndWaitsForARunningBlend)
{
    // Draws at the bottom and the top of the range; blends of 0.5 s start
    // every 0.75 s, so one is running when 11 seconds are up.
    const struct
    {
        // The draw is added to the lower bound: in the range 10-20 a draw of 0 gives 10 seconds
        // and a draw of 10 gives 20.
        std::int32_t draw;
        const char* length;
        const char* blend;
        std::uint32_t seconds;
    } cases[] = {{0, "10-20", "", 10}, {10, "10-20", "", 20}, {0, "11-20", "<blend>Wave</blend>", 11}};
    for (const auto& c : cases)
    {
        gAoDraw = c.draw;
        make(std::string("<animScheme><e><intro>Intro</intro><main length=\"") + c.length + "\">Walk</main>" +
             c.blend + "<outro>Outro</outro></e></animScheme>");
        step();
        ASSERT_EQ(slotSequence(0), "Walk");
        const std::uint32_t start = Sim::getCurrentTime();
        EXPECT_EQ(mObject->mMainEndTime, start + c.seconds * 1000);
        bool delayedByBlend = false;
        // The limit of 30 seconds turns a main that never ends into a failed check instead of an
        // endless loop.
        while (slotSequence(0) == "Walk" && Sim::getCurrentTime() - start < 30000)
        {
            // Sampled before the step, because a blend that finishes during the step no longer
            // shows as playing after it, though it was what held the main back.
            const bool blendBefore = playing(1);
            step();
            if (slotSequence(0) == "Walk" && Sim::getCurrentTime() >= mObject->mMainEndTime && blendBefore)
                delayedByBlend = true;
            if (slotSequence(0) == "Outro")
            {
                EXPECT_FALSE(playing(1)) << "the outro waits for the blend";
            }
        }
        EXPECT_EQ(slotSequence(0), "Outro");
        const std::uint32_t played = Sim::getCurrentTime() - start;
        EXPECT_GE(played, c.seconds * 1000) << c.draw;
        if (*c.blend)
        {
            EXPECT_TRUE(delayedByBlend);
        }
        else
        {
            // The step that lands exactly on the end time still plays Walk. For 10 seconds, step
            // 80 reaches 10000 ms and the next one starts the outro at 10125 ms.
            EXPECT_EQ(played, c.seconds * 1000 + 125) << "stopped at the first step past the end";
        }
        // The next case registers a datablock of the same name, so this one has to be gone first.
        TearDown();
        // TearDown runs once more after the test and would delete the same objects twice if the
        // pointers were kept.
        mObject = nullptr;
        mData = nullptr;
        // TearDown has also removed the fixed draw, and SetUp does not run again between cases.
        CRandomSystem::setPresentationSource(&aoFixedDraw);
    }
}

TEST_F(AnimatedObjectTest, ANonCyclicMainPlaysItsCyclesAndOneEntryReplaysForEver)
{
    make("<animScheme><e><intro>Intro</intro><main "
         "cycles=\"3-3\">Wave</main><outro>Outro</outro></e></animScheme>");
    // This is 12.5 seconds, enough for several rounds of five sequences at 0.5 s each.
    for (int i = 0; i < 100; ++i)
        step();
    const std::string round = "0:Intro 0:Wave 0:Wave 0:Wave 0:Outro ";
    // The first entry starts with its main: no intro before it.
    EXPECT_EQ(std::string(Con::getVariableText("$aoEnds")).substr(0, 60),
              ("0:Wave 0:Wave 0:Wave 0:Outro " + round + round).substr(0, 60));
}

TEST_F(AnimatedObjectTest, TheFirstEntryStartsWithItsMain)
{
    make("<animScheme><e><intro>Intro</intro><main>Walk</main></e></animScheme>");
    step();
    EXPECT_EQ(slotSequence(0), "Walk");
    EXPECT_EQ(mObject->mPhase, AnimatedObject::MainPlayingPhase);
    EXPECT_EQ(mObject->mStateIndex, 0);
    EXPECT_EQ(mObject->mMainEndTime, 0u) << "no length: loops without limit";
}

TEST_F(AnimatedObjectTest, AMissingMainWarnsAndTheNextEntryStartsInTheSameStep)
{
    test::LogCapture log;
    make("<animScheme><e><main>idle2</main></e><f><main>Wave</main></f></animScheme>");
    // The single step has to cover both the warning for idle2, which the shape lacks, and the
    // start of Wave. A second step would hide a late start.
    step();
    EXPECT_TRUE(log.contains("Warning: AnimatedObject::updateAnimationState - sequence idle2 not found."));
    EXPECT_EQ(slotSequence(0), "Wave");
    EXPECT_EQ(mObject->mStateIndex, 1);
}

TEST_F(AnimatedObjectTest, ASchemeWithNothingToPlayEndsTheStep)
{
    test::LogCapture log;
    make("<animScheme><e><main>idle2</main></e><f><main>idle3</main></f></animScheme>");
    step();
    step();
    EXPECT_FALSE(playing(0));
    // Two steps with one warning each give 2, and three tries per step give 6. The bounds catch
    // both a silent step and one that keeps circling through the entries.
    std::size_t warnings = 0;
    for (const auto& line : log.lines())
        warnings += line.text.find("not found.") != std::string::npos;
    EXPECT_GE(warnings, 2u);
    EXPECT_LE(warnings, 6u) << "each step stops after trying the entries";
}

TEST_F(AnimatedObjectTest, NoBlendTimeZeroAlternatesABlendWithASchedulingStep)
{
    make("<animScheme><e><main noBlendTime=\"0-0\">Walk</main><blend>Wave</blend></e></animScheme>");
    step(); // the main starts
    std::vector<int> starts;
    std::vector<int> ends;
    bool before = playing(1);
    for (int i = 1; i <= 30; ++i)
    {
        // A blend may end and start again within one step, so that it plays both before and after.
        // A position that has fallen reveals this. Without a thread the value is -1, which no
        // later position is expected to undercut.
        const float posBefore =
            mObject->getScriptThread(1).thread ? mObject->getScriptThread(1).position : -1.0f;
        step();
        const bool now = playing(1);
        if (now && (!before || mObject->getScriptThread(1).position < posBefore))
            starts.push_back(i);
        if (!now && before)
            ends.push_back(i);
        before = now;
    }
    // Guards the index below and makes sure there are gaps between blends to compare.
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[0], 2) << "step 1 schedules, step 2 starts the blend";
    // An end seen in step 7 calls for the next start in step 8. The second bound covers a last
    // blend that is still running after step 30.
    for (std::size_t k = 0; k + 1 < starts.size() && k < ends.size(); ++k)
        EXPECT_EQ(starts[k + 1], ends[k] + 1) << "one scheduling step between blends";
    EXPECT_EQ(slotSequence(1), "Wave");
}

TEST_F(AnimatedObjectTest, NoEntriesNeverAnimateAndLogNothing)
{
    test::LogCapture log;
    make("<animScheme/>");
    // Messages from loading are dropped, so the final check concerns the steps alone.
    log.clear();
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_EQ(mObject->getScriptThread(0).thread, nullptr);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AnimatedObjectTest, TheServerRaisesOnNewDataBlockTwice)
{
    make("<animScheme/>");
    // The single direct call below also counts 2, so setDataBlock and addToSim in make together
    // amount to one change of datablock.
    EXPECT_STREQ(Con::getVariableText("$aoNew"), "2");
    Con::setVariableText("$aoNew", "0");
    ASSERT_TRUE(mObject->onNewDataBlock(mData, true));
    EXPECT_STREQ(Con::getVariableText("$aoNew"), "2");
    // A datablock that is not an AnimatedObjectData is refused, even though it belongs to the
    // static shapes.
    StaticShapeData other;
    EXPECT_FALSE(mObject->onNewDataBlock(&other, false));
}

TEST_F(AnimatedObjectTest, AnEntryIndexPastAShorterListStartsOver)
{
    make("<animScheme><e><main>Wave</main></e><f><main>Walk</main></f></animScheme>");
    // Puts the object in the state a longer list could leave behind: index 5 with two entries, in
    // its outro. The step must go back to entry 0 and not read past the end.
    mObject->mStateIndex = 5;
    mObject->mPhase = AnimatedObject::OutroPhase;
    step();
    EXPECT_EQ(mObject->mStateIndex, 0);
    EXPECT_EQ(slotSequence(0), "Wave");
}
