// Saving live objects back into the script files that declared them: each
// case runs a fixture file, changes its objects, saves and compares the
// file's bytes with the fixture's ".expected" twin
// (QUENOR_REGENERATE_GOLDEN=1 rewrites the twins; read every diff).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/persistenceManager.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "sim/netStringTable.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
// Reads in binary mode, because the tests compare line ends and a text mode could change them. A
// file that can't be opened gives an empty string, not an error.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path fixtureFolder()
{
    return fs::path(test::dataFolder()) / "console" / "persistence";
}

class PersistenceFile : public ::testing::Test
{
protected:
    // Runs the text and gives back its result as a string, so a test that wants a value has to
    // write "return" in the script.
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    /// Copies the fixture into the mounted folder and runs it.
    void execFixture(const std::string& name)
    {
        // The saves work on this copy in the mounted folder, so the fixture in the data folder
        // keeps its bytes.
        mFolder.write(name + ".cs", readBytes(fixtureFolder() / (name + ".cs")));
        // A failed ASSERT leaves this helper but not the test that called it, so the checks after
        // it still run.
        ASSERT_EQ(eval("return exec(\"" + mFolder.path(name + ".cs") + "\");"), "1") << name;
    }
    /// The saved file against the fixture's twin.
    void expectSaved(const std::string& name, const std::string& saved)
    {
        const fs::path expected = fixtureFolder() / (name + ".expected");
        // The presence of the variable is what counts, so even the value 0 turns this on. The twin
        // is then overwritten without a comparison, and this step can't fail the test.
        if (std::getenv("QUENOR_REGENERATE_GOLDEN"))
        {
            std::ofstream(expected, std::ios::binary) << saved;
            return;
        }
        EXPECT_EQ(saved, readBytes(expected)) << name;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    // Declared last and so destroyed first, while the engine and the kernel still exist.
    test::MountedFolder mFolder{"pmfile"};
};
} // namespace

TEST_F(PersistenceFile, SavesChangeOnlyWhatMust)
{
    struct Case
    {
        const char* fixture;
        const char* changes;
    };
    const Case cases[] = {
        // A bare number gains quotes, a quote is escaped, a default and a
        // field on the remove list are cut, a new field lands after the last
        // one; B (dirty first) comes second.
        {"edits",
         "PmEditA.internalName = 7; PmEditA.pmLabel = \"new \\\"quoted\\\"\\\\\"; PmEditA.pmCount = 6;"
         "PmEditA.pmExtra = \"added\"; PmEditB.internalName = \"\";"
         "PmT.removeField(PmEditA, \"pmMood\"); PmT.setDirty(PmEditB); PmT.setDirty(PmEditA);"},
        {"bodyless", "PmBare.pmColor = \"red\"; PmT.setDirty(PmBare);"},
        {"rename", "PmOldName.setName(\"PmNewName\"); $pmAnon.setName(\"PmAnonNamed\");"
                   "PmT.setDirty(PmNewName); PmT.setDirty($pmAnon);"},
        {"sets", "PmMemberB.delete(); PmSet.add(new ScriptObject(PmMemberC) { pmKept = \"c\"; });"
                 "PmT.setDirty(PmSet);"},
    };
    // Each case gets a new manager, so no dirty entry or remove list carries over. The objects of
    // a fixture stay alive into the following cases, which is why the cases use different names.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixture);
        // Has to come before the changes: running the file creates the objects they name and ties
        // each object to its place in the file.
        execFixture(c.fixture);
        eval("new PersistenceManager(PmT);");
        eval(c.changes);
        EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
        expectSaved(c.fixture, mFolder.read(std::string(c.fixture) + ".cs"));
        eval("PmT.delete();");
    }
}

TEST_F(PersistenceFile, EditsAcrossAFileKeepEveryOtherDeclarationInPlace)
{
    // Declarations saved from the last to the first, each adding lines that
    // move every one after it; members added, cut and given bodies; then a
    // second save that finds every object where the first left it.
    execFixture("spread");
    // PmSpreadF is created by the script below and not by the file, so its setDirty call must say
    // where it belongs. The others are already known to come from spread.cs.
    const std::string file = mFolder.path("spread.cs");
    eval("new PersistenceManager(PmT);"
         "PmSpreadE.pmValue = \"e2\"; PmSpreadE.pmNew = \"e\"; PmSpreadD.pmNew = \"d\";"
         "PmSpreadC.pmNew = \"c\"; PmSpreadB.pmNew = \"b\"; PmSpreadI2.pmNew = \"i2\"; PmSpreadG1.delete();"
         "PmSpreadInner.add(new ScriptObject(PmSpreadI3) { pmValue = \"i3\"; });"
         "PmSpreadA.setName(\"PmSpreadA2\"); PmSpreadA2.pmNew = \"a\";"
         "new ScriptObject(PmSpreadF) { pmValue = \"f\"; };"
         "PmT.setDirty(PmSpreadF, \"" +
         file +
         "\"); PmT.setDirty(PmSpreadE); PmT.setDirty(PmSpreadD); PmT.setDirty(PmSpreadC);"
         "PmT.setDirty(PmSpreadGroup); PmT.setDirty(PmSpreadB); PmT.setDirty(PmSpreadA2);");
    // Here the file still declares PmSpreadA, while the live object is called PmSpreadA2. The save
    // has to find the declaration by its old name or place and write the new one.
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    expectSaved("spread", mFolder.read("spread.cs"));

    // The file isn't run again in between, so the places must come from what the first save
    // recorded. PmSpreadF and PmSpreadI3 matter most here, since their declarations didn't exist
    // before that save.
    eval(
        "PmSpreadE.pmValue = \"e3\"; PmSpreadI3.pmValue = \"i3b\"; PmSpreadF.pmValue = \"f2\";"
        "PmSpreadB.pmValue = \"b2\"; PmSpreadA2.pmNew = \"a2\";"
        "PmT.setDirty(PmSpreadA2); PmT.setDirty(PmSpreadB); PmT.setDirty(PmSpreadF); PmT.setDirty(PmSpreadE);"
        "PmT.setDirty(PmSpreadI3);");
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    expectSaved("spread.again", mFolder.read("spread.cs"));
    eval("PmT.delete();");
}

TEST_F(PersistenceFile, ManyDeclarationsEachGrowingKeepTheirPlaces)
{
    // Every declaration gains lines, saved last first, then again first
    // first: each save finds each object where the one before left it.
    constexpr int kObjects = 300;
    // With its six new lines a declaration grows from 3 lines to 9, so the first save takes the
    // file from 900 lines to 2700.
    constexpr int kNewFields = 6;
    std::string text;
    for (int i = 0; i < kObjects; ++i)
        text += "new ScriptObject(PmGrow" + std::to_string(i) + ") {\n   pmGrow = \"" + std::to_string(i) +
                "\";\n};\n";
    mFolder.write("grow.cs", text);
    ASSERT_EQ(eval("return exec(\"" + mFolder.path("grow.cs") + "\");"), "1");
    // Builds the file as it should be after a save, with CRLF although the fixture was written
    // with LF. For the value "a" and i = 5 the declaration holds pmGrow = "a5" and six new fields,
    // each with the value "5".
    auto expected = [&](const char* value)
    {
        std::string out;
        for (int i = 0; i < kObjects; ++i)
        {
            out += "new ScriptObject(PmGrow" + std::to_string(i) + ") {\r\n   pmGrow = \"" + value +
                   std::to_string(i) + "\";\r\n";
            for (int f = 0; f < kNewFields; ++f)
                out += "   pmGrowNew" + std::to_string(f) + " = \"" + std::to_string(i) + "\";\r\n";
            out += "};\r\n";
        }
        return out;
    };
    // New dynamic fields come in the field dictionary's order: compare the
    // lines of each declaration as a set, and every line's bytes.
    auto byDeclaration = [](const std::string& saved)
    {
        std::vector<std::vector<std::string>> declarations;
        std::size_t at = 0;
        while (at < saved.size())
        {
            const std::size_t end = saved.find("\r\n", at);
            // Without a further CRLF, end is npos, and as a length that means the rest of the
            // text.
            const std::string line = saved.substr(at, end == std::string::npos ? end : end - at);
            // Steps over the two characters of the line break, or to the end of the text, which
            // ends the loop.
            at = end == std::string::npos ? saved.size() : end + 2;
            // A line with "new " in its first column opens a declaration. The second condition
            // gives a first line of another kind a group as well, so that back() below has an
            // element.
            if (line.rfind("new ", 0) == 0 || declarations.empty())
                declarations.emplace_back();
            declarations.back().push_back(line);
        }
        // The header stays first and the other lines are sorted, the closing line among them. That
        // does no harm, since both sides are treated alike. A group is created together with its
        // first line, so begin() + 1 is valid.
        for (std::vector<std::string>& lines : declarations)
            std::sort(lines.begin() + 1, lines.end());
        return declarations;
    };
    // Counts down from 299 to 0, so the objects are marked dirty from the last declaration to the
    // first.
    eval("new PersistenceManager(PmT);"
         "for ($i = " +
         std::to_string(kObjects - 1) +
         "; $i >= 0; $i--) { %o = \"PmGrow\" @ $i; %o.pmGrow = \"a\" @ $i;"
         "  for ($f = 0; $f < " +
         std::to_string(kNewFields) +
         "; $f++) %o.setFieldValue(\"pmGrowNew\" @ $f, $i); PmT.setDirty(%o); }");
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    EXPECT_EQ(byDeclaration(mFolder.read("grow.cs")), byDeclaration(expected("a")));
    // The second round goes from first to last and swaps one letter, "a5" for "b5", so no
    // declaration changes its length. What it tests is whether the places recorded by the growing
    // save are right.
    eval("for ($i = 0; $i < " + std::to_string(kObjects) +
         "; $i++) { %o = \"PmGrow\" @ $i; %o.pmGrow = \"b\" @ $i; PmT.setDirty(%o); }");
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    const std::string again = mFolder.read("grow.cs");
    EXPECT_EQ(byDeclaration(again), byDeclaration(expected("b")));
    // Splitting into lines doesn't show whether the last one has its line break, so the length is
    // compared too.
    EXPECT_EQ(again.size(), expected("b").size());
    eval("PmT.delete();");
}

TEST_F(PersistenceFile, ManyNewMembersInsideAFileKeepWhatFollowsInPlace)
{
    // New declarations inside a file, more than wait outside the file order
    // at once, before one that a later save edits again.
    constexpr int kMembers = 150;
    // The file begins with one member in the group and one declaration after it. Everything added
    // to the group pushes PmHostAfter further down.
    mFolder.write("host.cs",
                  "new SimGroup(PmHostGroup) {\n   new ScriptObject(PmHost0) {\n      pmHost = \"0\";\n"
                  "   };\n};\nnew ScriptObject(PmHostAfter) {\n   pmHost = \"after\";\n};\n");
    ASSERT_EQ(eval("return exec(\"" + mFolder.path("host.cs") + "\");"), "1");
    // middle is the value of member 75, the one the second save edits, and after is the value of
    // the declaration behind the group. All other members keep their number.
    auto expected = [&](const char* middle, const char* after)
    {
        std::string out = "new SimGroup(PmHostGroup) {\r\n   new ScriptObject(PmHost0) {\r\n      pmHost = "
                          "\"0\";\r\n   };\r\n";
        // Starts at 1, because PmHost0 came with the file and keeps its brace on the header line.
        // A new member gets an empty line before it and its brace on a line of its own, five lines
        // each, so PmHostAfter moves down by 750.
        for (int i = 1; i <= kMembers; ++i)
            out += "\r\n   new ScriptObject(PmHost" + std::to_string(i) + ")\r\n   {\r\n      pmHost = \"" +
                   (i == kMembers / 2 ? std::string(middle) : std::to_string(i)) + "\";\r\n   };\r\n";
        return out + "};\r\nnew ScriptObject(PmHostAfter) {\r\n   pmHost = \"" + after + "\";\r\n};\r\n";
    };
    // The new members aren't marked dirty themselves; saving the group writes them.
    eval("new PersistenceManager(PmT); for ($i = 1; $i <= " + std::to_string(kMembers) +
         "; $i++) PmHostGroup.add(new ScriptObject(\"PmHost\" @ $i) { pmHost = $i; });"
         "PmHostAfter.pmHost = \"changed\"; PmT.setDirty(PmHostGroup); PmT.setDirty(PmHostAfter);");
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    // Member 75 still has its number as its value here, so the middle argument is "75".
    EXPECT_EQ(mFolder.read("host.cs"), expected(std::to_string(kMembers / 2).c_str(), "changed"));
    // The declaration behind the group is marked before the member inside it, against their order
    // in the file. Both must be found where the first save put them.
    eval("PmHost" + std::to_string(kMembers / 2) +
         ".pmHost = \"again\"; PmHostAfter.pmHost = \"again\"; PmT.setDirty(PmHostAfter); "
         "PmT.setDirty(PmHost" +
         std::to_string(kMembers / 2) + "); PmT.saveDirty();");
    EXPECT_EQ(mFolder.read("host.cs"), expected("again", "again"));
    eval("PmT.delete();");
}

TEST_F(PersistenceFile, MissingFileIsCreatedWithTheNewBlock)
{
    eval("new PersistenceManager(PmT); new ScriptObject(PmFresh) { pmNote = \"n\"; };");
    // An object made by eval has no file yet, so the path is given here. The later setDirty call
    // can do without it.
    eval("PmT.setDirty(PmFresh, \"" + mFolder.path("fresh.cs") + "\");");
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    // A new block starts with an empty line even at the top of a new file, and has its brace on a
    // line of its own.
    EXPECT_EQ(mFolder.read("fresh.cs"), "\r\nnew ScriptObject(PmFresh)\r\n{\r\n   pmNote = \"n\";\r\n};\r\n");
    // The object now belongs to the file: a second save finds its block.
    eval("PmFresh.pmNote = \"m\"; PmT.setDirty(PmFresh); PmT.saveDirty();");
    EXPECT_EQ(mFolder.read("fresh.cs"), "\r\nnew ScriptObject(PmFresh)\r\n{\r\n   pmNote = \"m\";\r\n};\r\n");
}

TEST_F(PersistenceFile, RemovingAndDeletingObjectsOfAFile)
{
    execFixture("remove");
    // removeObjectFromFile writes the file at once; no saveDirty call follows before the
    // comparison.
    eval("new PersistenceManager(PmT); PmT.removeObjectFromFile(PmRemoveA);");
    expectSaved("remove", mFolder.read("remove.cs"));

    execFixture("delete");
    // Read before the deletion, since deleteObjectsFromFile is to end the live objects and leave
    // the text of their file alone.
    const std::string before = mFolder.read("delete.cs");
    // A dirty object of another file waits for its save meanwhile.
    mFolder.write("kept.cs", "new ScriptObject(PmOtherFileObject) {\r\n   pmNote = \"old\";\r\n};\r\n");
    ASSERT_EQ(eval("return exec(\"" + mFolder.path("kept.cs") + "\");"), "1");
    // Two entries are dirty now, one in each file. Deleting the objects of delete.cs must drop
    // PmDeleteA's entry, which brings the count below to 1.
    eval("PmOtherFileObject.pmNote = \"new\"; PmT.setDirty(PmOtherFileObject); PmT.setDirty(PmDeleteA);");
    eval("PmT.deleteObjectsFromFile(\"" + mFolder.path("delete.cs") + "\");");
    EXPECT_EQ(Sim::lookupObject("PmDeleteA"), nullptr);
    EXPECT_EQ(Sim::lookupObject("PmDeleteB"), nullptr);
    EXPECT_EQ(mFolder.read("delete.cs"), before);
    // Its entry outlives the deletion, the deleted object's does not.
    EXPECT_EQ(eval("return PmT.isDirty(PmOtherFileObject);"), "1");
    EXPECT_EQ(eval("return PmT.getDirtyObjectCount();"), "1");
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    EXPECT_EQ(mFolder.read("kept.cs"), "new ScriptObject(PmOtherFileObject) {\r\n   pmNote = \"new\";\r\n};\r\n");
    // Compared again because PmDeleteA was dirty when it was deleted: a leftover entry could have
    // made this save edit its file.
    EXPECT_EQ(mFolder.read("delete.cs"), before);
    EXPECT_EQ(eval("return PmT.hasDirty();"), "0");
}

TEST_F(PersistenceFile, BrokenFilesAreNotEdited)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // The first file has a quote still open at the end of its line. The second stops right after
    // the closing brace and semicolon, without a line break.
    const Case cases[] = {
        {"new ScriptObject(PmBroken) {\n   pmA = \"open;\n};\n", "End of line reached before end of quote"},
        {"new ScriptObject(PmBroken) {\n   pmA = \"1\";\n};", "does not end on a line of its own"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        mFolder.write("broken.cs", c.text);
        // The live value "2" differs from both files, so the save has a reason to edit and can't
        // succeed by finding nothing to do.
        eval("new PersistenceManager(PmT); new ScriptObject(PmBroken) { pmA = \"2\"; };");
        eval("PmT.setDirty(PmBroken, \"" + mFolder.path("broken.cs") + "\");");
        // Begins after the setup, so that the captured lines come from the save.
        test::LogCapture log;
        EXPECT_EQ(eval("return PmT.saveDirty();"), "0");
        bool reported = false;
        // Looks for the message as a part of a line, so the text around it in the log isn't fixed
        // by this test.
        for (const auto& line : log.lines())
            reported = reported || line.text.find(c.message) != std::string::npos;
        EXPECT_TRUE(reported);
        EXPECT_NE(mFolder.read("broken.cs").find("pmA = \""), std::string::npos);
        // The object goes too, because the next case creates another one with the same name.
        eval("PmT.delete(); PmBroken.delete();");
    }
}

TEST_F(PersistenceFile, FailedWriteKeepsTheOldFile)
{
    // A folder where the file should be: the rename over it fails.
    fs::create_directories(mFolder.native("taken.cs"));
    eval("new PersistenceManager(PmT); new ScriptObject(PmTaken) { pmA = \"1\"; };");
    eval("PmT.setDirty(PmTaken, \"" + mFolder.path("taken.cs") + "\");");
    test::LogCapture log;
    EXPECT_EQ(eval("return PmT.saveDirty();"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "PersistenceManager::writeFile() - Failed to write " +
                                                         mFolder.path("taken.cs")));
    EXPECT_TRUE(fs::is_directory(mFolder.native("taken.cs")));
    // The new text goes to a file with this suffix before the rename, and a failed save must not
    // leave that file behind.
    EXPECT_FALSE(fs::exists(mFolder.native("taken.cs.saving")));
}

TEST_F(PersistenceFile, LongLinesAreKeptWhole)
{
    // The comment line is 3003 characters long and the value below has 2500, so reading into a
    // line buffer of a usual fixed size would cut or split them.
    const std::string comment = "// " + std::string(3000, 'x');
    mFolder.write("long.cs", comment + "\nnew ScriptObject(PmLong) {\n   pmA = \"" + std::string(2500, 'y') +
                                 "\";\n};\n");
    // The object comes from this script and not from the file. The name it shares with the
    // declaration is what lets the save edit that declaration in place instead of adding a block.
    eval("new PersistenceManager(PmT); new ScriptObject(PmLong) { pmA = \"z\"; };");
    eval("PmT.setDirty(PmLong, \"" + mFolder.path("long.cs") + "\"); PmT.saveDirty();");
    EXPECT_EQ(mFolder.read("long.cs"),
              comment + "\r\nnew ScriptObject(PmLong) {\r\n   pmA = \"z\";\r\n};\r\n");
}

TEST_F(PersistenceFile, ValuesOverSeveralLinesAndTaggedValues)
{
    // A value over two lines becomes one literal where it began.
    mFolder.write("multi.cs",
                  "new ScriptObject(PmMulti) {\n   pmA = \"x\" @\n      \"y\";\n   pmB = 1;\n};\n");
    eval("new PersistenceManager(PmT); new ScriptObject(PmMulti) { pmA = \"z\"; pmB = 1; };");
    eval("PmT.setDirty(PmMulti, \"" + mFolder.path("multi.cs") + "\"); PmT.saveDirty();");
    // The two lines of pmA shrink to one, and the lines after it must still be found. pmB has the
    // same value as in the file, so its bare 1 gains no quotes.
    EXPECT_EQ(mFolder.read("multi.cs"),
              "new ScriptObject(PmMulti) {\r\n   pmA = \"z\";\r\n   pmB = 1;\r\n};\r\n");

    // A tagged value compares by its text; a tag without text leaves its line.
    const bool tableMadeHere = NetStringTable::current() == nullptr;
    // If there was no table before, get() makes one here. The flag taken above remembers that, so
    // the test destroys a table it caused and leaves an existing one in place.
    const std::uint32_t id = NetStringTable::get().addString("tag text");
    mFolder.write("tag.cs", "new ScriptObject(PmTag) {\n   pmSame = 'tag text';\n   pmOther = 'old';\n"
                            "   pmLost = 'kept';\n};\n");
    eval("new ScriptObject(PmTag);");
    SimObject* object = Sim::lookupObject("PmTag");
    ASSERT_NE(object, nullptr);
    // A tagged value is stored as the marker character followed by the decimal id of its string.
    const std::string tag = std::string(1, NetStringTable::TagMarker) + std::to_string(id);
    // pmSame resolves to the text already in the file, so its line stays. pmOther resolves to a
    // different text and is rewritten, keeping the single quotes that mark a tagged literal.
    object->setDataField(StringTable::get().insert("pmSame"), nullptr, tag.c_str());
    object->setDataField(StringTable::get().insert("pmOther"), nullptr, tag.c_str());
    // No string was added under this id, so the tag has no text to write and the line keeps
    // 'kept'.
    object->setDataField(StringTable::get().insert("pmLost"), nullptr,
                         (std::string(1, NetStringTable::TagMarker) + "999999").c_str());
    eval("PmT.setDirty(PmTag, \"" + mFolder.path("tag.cs") + "\"); PmT.saveDirty();");
    EXPECT_EQ(mFolder.read("tag.cs"), "new ScriptObject(PmTag) {\r\n   pmSame = 'tag text';\r\n"
                                      "   pmOther = 'tag text';\r\n   pmLost = 'kept';\r\n};\r\n");
    // The reference taken by addString goes back before the table itself may be destroyed.
    NetStringTable::get().releaseString(id, false);
    if (tableMadeHere)
        NetStringTable::destroy();
}

TEST_F(PersistenceFile, MembersGoInsideBodiesOfEveryShape)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Without a body the set gets one first.
        {"new SimSet(PmShapeSet);\n// after\n",
         "new SimSet(PmShapeSet)\r\n{\r\n\r\n   new ScriptObject(PmShapeMember)\r\n   {\r\n      pmShape = "
         "\"m\";\r\n   };\r\n};\r\n// after\r\n"},
        // A closing brace sharing its line moves to a line of its own.
        {"new SimSet(PmShapeSet) { pmSetField = \"s\"; };\n",
         "new SimSet(PmShapeSet) { pmSetField = \"s\"; \r\n\r\n   new ScriptObject(PmShapeMember)\r\n   "
         "{\r\n      "
         "pmShape = \"m\";\r\n   };\r\n};\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        mFolder.write("shape.cs", c.text);
        ASSERT_EQ(eval("return exec(\"" + mFolder.path("shape.cs") + "\");"), "1");
        // Just the set is marked dirty. Its new member belongs to no file yet and is written into
        // the set's body.
        eval("new PersistenceManager(PmT); PmShapeSet.add(new ScriptObject(PmShapeMember) { pmShape = \"m\"; "
             "});"
             "PmT.setDirty(PmShapeSet); PmT.saveDirty();");
        EXPECT_EQ(mFolder.read("shape.cs"), c.expected);
        // A set doesn't own its members, so the member is deleted on its own. Both names have to
        // be free again for the next case.
        eval("PmT.delete(); PmShapeMember.delete(); PmShapeSet.delete();");
    }
}

TEST_F(PersistenceFile, SavingNeverEndsAnObjectWaitingForItsLastReference)
{
    eval("new PersistenceManager(PmT); new SimSet(PmKeepSet); new ScriptObject(PmKeepMember) { pmKeep = "
         "\"1\"; };"
         "PmKeepSet.add(PmKeepMember);");
    // With auto-delete on, an object ends when its last reference is dropped. If the manager's own
    // hold on an object counted as such a reference, letting go after the save would end it.
    for (const char* name : {"PmKeepSet", "PmKeepMember"})
        Sim::lookupObject(name)->setAutoDelete(true);
    // Gives the manager two records about the set, a dirty entry and a remove list, and the save
    // has to clear both without ending it.
    eval("PmT.setDirty(PmKeepSet, \"" + mFolder.path("keep.cs") + "\"); PmT.removeField(PmKeepSet, \"x\");");
    EXPECT_EQ(eval("return PmT.saveDirty();"), "1");
    EXPECT_NE(Sim::lookupObject("PmKeepSet"), nullptr);
    EXPECT_NE(Sim::lookupObject("PmKeepMember"), nullptr);
    // The member was never marked dirty; it reaches the file as part of its set.
    EXPECT_NE(mFolder.read("keep.cs").find("new ScriptObject(PmKeepMember)"), std::string::npos);
    // Switched off again so that the deletes below are what ends the objects. Otherwise deleting
    // the set could already take the member along, before its own delete runs.
    for (const char* name : {"PmKeepSet", "PmKeepMember"})
        Sim::lookupObject(name)->setAutoDelete(false);
    eval("PmKeepSet.delete(); PmKeepMember.delete();");
}
