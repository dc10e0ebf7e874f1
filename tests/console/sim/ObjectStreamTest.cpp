/*
 * Checks that objects saved to a binary stream come back with their names, fields and nesting, and
 * that damaged records fail with an error and leave no objects behind. Most round trips run
 * through the script functions saveObject and loadObject on a mounted folder, while broken records
 * are built byte by byte and restored from memory. A record is a class name, an object name, a
 * count of field pairs and the pairs; for a set, a member count and the members' own records
 * follow. The last test has two processes save to the same file at once.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
class ObjectStreams : public ::testing::Test
{
protected:
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"objstream"};
};

/// Builds a record byte by byte.
class RecordBytes
{
public:
    // The length goes into a single byte, so a value must not be longer than 255 bytes or its
    // length would wrap.
    RecordBytes& text(const std::string& value)
    {
        mBytes.push_back(static_cast<std::uint8_t>(value.size()));
        mBytes.insert(mBytes.end(), value.begin(), value.end());
        return *this;
    }
    RecordBytes& count(std::uint32_t value)
    {
        // Lowest byte first: 1000 becomes E8 03 00 00.
        for (int i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    /// An object record with one field pair.
    RecordBytes& object(const std::string& className, const std::string& name)
    {
        // Complete for an object that is no set. A set also needs a member count after its pairs.
        return text(className).text(name).count(1).text("tag").text("x");
    }
    std::vector<std::uint8_t>& bytes() { return mBytes; }

private:
    std::vector<std::uint8_t> mBytes;
};

// Reads straight from the caller's bytes, which may be empty. The result is null when the record
// cannot be restored.
SimObject* restoreBytes(std::vector<std::uint8_t>& bytes)
{
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.data(), true, false);
    return Sim::restoreObjectStream(stream);
}
} // namespace

TEST_F(ObjectStreams, NestedGroupsComeBackWithFreshIdsAndTheSameNesting)
{
    eval("$outer = new SimGroup(OsOuter) { tag = \"o\"; new SimGroup(OsInner) { new ScriptObject(OsLeaf); }; "
         "};"
         "$oldLeaf = OsLeaf.getId();");
    EXPECT_EQ(eval("return saveObject(OsOuter, \"objstream:/outer.bin\");"), "1");
    // The originals have to be gone before the load, so that the lookups by name can only find
    // restored objects.
    eval("OsOuter.delete();");
    const std::string id = eval("return loadObject(\"objstream:/outer.bin\");");
    ASSERT_FALSE(id.empty());
    auto* outer = dynamic_cast<SimGroup*>(Sim::lookupObject("OsOuter"));
    auto* inner = dynamic_cast<SimGroup*>(Sim::lookupObject("OsInner"));
    SimObject* leaf = Sim::lookupObject("OsLeaf");
    ASSERT_TRUE(outer && inner && leaf);
    // The load returns the id of the outermost object as text.
    EXPECT_EQ(id, outer->getIdString());
    EXPECT_EQ(inner->getGroup(), outer);
    EXPECT_EQ(leaf->getGroup(), inner);
    EXPECT_NE(std::to_string(leaf->getId()), var("$oldLeaf"));
    // Ids rise from the leaf outward: a set gets its id only after its members have theirs.
    EXPECT_LT(leaf->getId(), inner->getId());
    EXPECT_LT(inner->getId(), outer->getId());
    EXPECT_EQ(eval("return OsOuter.tag;"), "o");
    outer->deleteObject();
}

TEST_F(ObjectStreams, StaticFieldsOnlyWhenDynamicFieldsAreNotSaved)
{
    eval("$o = new ScriptObject(OsStatic) { canSaveDynamicFields = false; extra = \"kept\"; };"
         "saveObject($o, \"objstream:/static.bin\"); $o.delete();");
    eval("$o = loadObject(\"objstream:/static.bin\");");
    // The dynamic field was not saved, but the switch itself is a static field and comes back as
    // 0.
    EXPECT_EQ(eval("return OsStatic.extra;"), "");
    EXPECT_EQ(eval("return OsStatic.canSaveDynamicFields;"), "0");
    eval("$o.delete();");
}

TEST_F(ObjectStreams, LongValueComesBackCutWithAWarning)
{
    // Longer than the 255 bytes a stored string can have.
    const std::string value(300, 'v');
    Con::setVariable("$longValue", value.c_str());
    test::LogCapture log;
    eval("$o = new ScriptObject(OsLong) { long = $longValue; };"
         "$saved = saveObject($o, \"objstream:/long.bin\"); $o.delete();");
    // Cutting a value gives a warning only; the save still counts as a success.
    EXPECT_EQ(var("$saved"), "1");
    // The object is already deleted here, but it was the last one made, so its id is one below the
    // next free id.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "SimObject::writeToStream - OsLong (" +
                                 std::to_string(Sim::getNextObjectId() - 1) +
                                 "): the value of 'long' is longer than 255 bytes and is cut"));
    eval("$o = loadObject(\"objstream:/long.bin\");");
    EXPECT_EQ(eval("return OsLong.long;"), value.substr(0, 255));
    eval("$o.delete();");
}

TEST_F(ObjectStreams, UnknownClassGivesAnErrorAndTheEmptyText)
{
    RecordBytes record;
    record.object("OsNoSuchClass", "");
    mFolder.write("unknown.bin", std::string(record.bytes().begin(), record.bytes().end()));
    test::LogCapture log;
    EXPECT_EQ(eval("return loadObject(\"objstream:/unknown.bin\");"), "");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error,
                     "Sim::restoreObjectStream - Could not create object of class \"OsNoSuchClass\""));
    // Saving an object that does not exist fails before the target file is created.
    EXPECT_EQ(eval("return saveObject(OsNobody, \"objstream:/nobody.bin\");"), "0");
    EXPECT_FALSE(std::filesystem::exists(mFolder.native("nobody.bin")));
}

TEST_F(ObjectStreams, LaterMemberFailureDeletesTheMembersBeforeIt)
{
    RecordBytes record;
    // A group without fields that announces two members. The first can be made, the second has an
    // unknown class.
    record.text("SimGroup").text("OsBrokenGroup").count(0).count(2);
    record.object("ScriptObject", "OsFirstMember");
    record.object("OsNoSuchClass", "OsSecondMember");
    test::LogCapture log;
    EXPECT_EQ(restoreBytes(record.bytes()), nullptr);
    // The first member had already been restored when the second failed, so it must be deleted
    // along with the group.
    EXPECT_EQ(Sim::lookupObject("OsFirstMember"), nullptr);
    EXPECT_EQ(Sim::lookupObject("OsBrokenGroup"), nullptr);
}

TEST_F(ObjectStreams, MalformedRecordsFailWithAnError)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* error;
    };
    std::vector<Case> cases;
    {
        RecordBytes cut;
        // Announces two pairs but ends after the first field name.
        cut.text("ScriptObject").text("OsCut").count(2).text("tag");
        cases.push_back({"cut inside a pair", cut.bytes(),
                         "Sim::restoreObjectStream - The object stream ends inside a record"});
    }
    {
        RecordBytes big;
        // The count is compared with the bytes left, so a huge number is refused at once instead
        // of being looped over or allocated for.
        big.text("ScriptObject").text("").count(0x7FFFFFFF);
        cases.push_back({"huge field count", big.bytes(),
                         "Sim::restoreObjectStream - The field count 2147483647 exceeds the data left"});
    }
    {
        RecordBytes members;
        // The same check for members: 1000 are announced and no byte follows.
        members.text("SimSet").text("").count(0).count(1000);
        cases.push_back({"member count beyond the bytes", members.bytes(),
                         "Sim::restoreObjectStream - The member count 1000 exceeds the data left"});
    }
    {
        RecordBytes deep;
        // Seventy sets, each with no fields and one member, go past the limit of 64 levels. The
        // innermost record is complete, so the depth is the only thing wrong.
        for (int i = 0; i < 70; ++i)
            deep.text("SimSet").text("").count(0).count(1);
        deep.object("ScriptObject", "");
        cases.push_back({"nesting too deep", deep.bytes(),
                         "Sim::restoreObjectStream - Sets are nested deeper than 64 levels"});
    }
    cases.push_back(
        {"empty stream", {}, "Sim::restoreObjectStream - The object stream ends inside a record"});
    // The first byte promises 40 characters and only two follow.
    cases.push_back({"length beyond the end",
                     {40, 'S', 'i'},
                     "Sim::restoreObjectStream - The object stream ends inside a record"});

    // Marks where the ids of these cases begin, so the loop at the end can look up each one handed
    // out since.
    const SimObjectId nextBefore = Sim::getNextObjectId();
    for (Case& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(restoreBytes(c.bytes), nullptr) << c.what;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, c.error)) << c.what;
    }
    // Every object made on the way was deleted again.
    for (SimObjectId id = nextBefore; id < Sim::getNextObjectId(); ++id)
        EXPECT_EQ(Sim::lookupObjectById(id), nullptr) << id;
}

TEST_F(ObjectStreams, RecordCountsEveryPairWritten)
{
    eval("$o = new ScriptObject(OsCount) { a = 1; b = 2; };");
    SimObject* object = Sim::lookupObject("OsCount");
    ASSERT_NE(object, nullptr);
    MemStream stream(256);
    ASSERT_TRUE(object->writeToStream(stream));
    // Back to the start, to read what was just written.
    ASSERT_TRUE(stream.setPosition(0));
    char name[256];
    // What the object writes itself starts with its name. The class name that opens a full record
    // is not part of it.
    ASSERT_TRUE(stream.readString(name));
    EXPECT_STREQ(name, "OsCount");
    std::uint32_t count = 0;
    ASSERT_TRUE(stream.read(&count));
    std::uint32_t pairs = 0;
    char field[256];
    char value[256];
    // This object has no members, so the pairs run to the end of the stream, where readString
    // fails and ends the loop.
    while (stream.readString(field) && stream.readString(value))
        ++pairs;
    // Compared with the stored count rather than with 2, as static fields are written beside a and
    // b.
    EXPECT_EQ(count, pairs);
    eval("$o.delete();");
}

// Two processes saving their own object to one file, each many times over:
// every read finds one writer's whole file, and every save reports success,
// as each save writes a temporary file of its own beside the target.
TEST_F(ObjectStreams, TwoProcessesSavingOneFileNeverCutOrFail)
{
    // The objects differ in letter and in size, about 60000 bytes of values against 36000, so a
    // cut or mixed file matches neither.
    eval("$a = new ScriptObject(OsRaceA); $b = new ScriptObject(OsRaceB);"
         "for ($i = 0; $i < 300; $i++) { $a.setFieldValue(\"a\" @ $i, strrepeat(\"a\", 200));"
         " $b.setFieldValue(\"b\" @ $i, strrepeat(\"b\", 120)); }");
    ASSERT_EQ(eval("return saveObject(OsRaceA, \"objstream:/a.bin\") && saveObject(OsRaceB, "
                   "\"objstream:/b.bin\");"),
              "1");
    // Each object's complete file, saved without any competition, serves as the reference for the
    // comparisons below.
    const std::string mine = mFolder.read("a.bin");
    const std::string theirs = mFolder.read("b.bin");
    ASSERT_GT(mine.size(), 50000u);
    ASSERT_GT(theirs.size(), 30000u);
    // The shared file must exist before the race, so that the first read finds a whole file.
    ASSERT_EQ(eval("return saveObject(OsRaceA, \"objstream:/shared.bin\");"), "1");
    constexpr int kSaves = 150;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has its own copy of the engine and both objects and saves only the second one. It
    // leaves through _exit, so neither the rest of the test run nor the exit handlers run twice.
    // Its exit status is its only report.
    if (child == 0)
    {
        int failed = 0;
        for (int i = 0; i < kSaves; ++i)
            failed += eval("return saveObject(OsRaceB, \"objstream:/shared.bin\");") == "1" ? 0 : 1;
        ::_exit(failed == 0 ? 0 : 10);
    }
    int failed = 0;
    int cut = 0;
    for (int i = 0; i < kSaves; ++i)
    {
        failed += eval("return saveObject(OsRaceA, \"objstream:/shared.bin\");") == "1" ? 0 : 1;
        const std::string now = mFolder.read("shared.bin");
        // Either writer may have been last, so both whole files are accepted and anything else
        // counts as cut.
        cut += now == mine || now == theirs ? 0 : 1;
    }
    int status = -1;
    // The child must be finished before the final checks; otherwise a temporary file of a save
    // still under way could be found in the folder.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save of the other process failed";
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(cut, 0);
    const std::string last = mFolder.read("shared.bin");
    EXPECT_TRUE(last == mine || last == theirs);
    // No temporary file may be left over once both processes are done.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.native("")))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
    eval("$a.delete(); $b.delete();");
}
