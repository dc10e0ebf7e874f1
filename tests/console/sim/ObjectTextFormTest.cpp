/*
 * Checks the script text that SimObjectText::write gives for live objects, and how
 * SimObjectText::save puts that text into a file. The write tests send an object through a memory
 * stream and compare the whole text or single lines of it, down to the CRLF line ends. Some tests
 * run the text through the script engine again and inspect the object it makes, which holds
 * writing and reading to each other. The save tests mount a native folder as "otf" and compare the
 * file's bytes after the save.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"
#include "console/sim/simObjectTextForm.h"
#include "console/simTestSupport.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "platform/posixVolume.h"
#include "support/logCapture.h"
#include "support/tempFolder.h"

namespace
{
class ObjectTextForm : public ::testing::Test
{
protected:
    // Members are constructed in this order and destroyed in reverse, so the script engine exists
    // before the sim kernel starts and until the kernel has gone.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

// Builds the string from the buffer and the stream's size, so the buffer needs no terminating
// zero. The defaults stand for a top-level object written without flags.
std::string writtenForm(SimObject* object, std::uint32_t tabStop = 0, std::uint32_t flags = 0)
{
    MemStream stream(1024);
    SimObjectText::write(object, stream, tabStop, flags);
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// The body of an object with no fields beyond the defaults, at top level. The three spaces are
// part of the literal, so tests of indented objects must spell these lines out instead of using
// it.
constexpr const char* PlainBody = "   canSave = \"1\";\r\n   canSaveDynamicFields = \"1\";\r\n";

/// Mounts a fresh native folder under "otf" for one test.
class NativeRoot
{
public:
    NativeRoot() : mFs(new Quenor::Posix::PosixFileSystem(String(mFolder.string().c_str())))
    {
        Quenor::FS::getMountSystem().mount(String("otf"), mFs);
    }
    ~NativeRoot()
    {
        // Unmount first, so that the mount system holds no file system whose folder is already
        // deleted.
        Quenor::FS::getMountSystem().unmountFileSystem(mFs);
        std::filesystem::remove_all(mFolder);
    }

private:
    // Must stay declared before mFs: members are initialized in declaration order, and the
    // constructor reads this path to make the file system.
    std::filesystem::path mFolder = test::freshFolder("otf");
    Quenor::FS::FileSystemRef mFs;
};

// ASSERT_TRUE returns from the function it stands in, so this helper has to be void. A failure
// ends the helper and marks the test failed, but the calling test runs on.
void writeWhole(const char* path, const std::string& text)
{
    FileStream stream;
    ASSERT_TRUE(stream.open(String(path), Quenor::FS::AccessMode::Write));
    stream.write(static_cast<std::uint32_t>(text.size()), text.data());
    ASSERT_TRUE(stream.close());
}

// A file that can't be read gives the text "<missing>", so a comparison fails with a readable
// message and an empty file still looks different from an absent one.
std::string readWhole(const char* path)
{
    void* buffer = nullptr;
    std::uint32_t size = 0;
    if (!Quenor::FS::readFile(Quenor::Path(path), buffer, size))
        return "<missing>";
    std::string text(static_cast<const char*>(buffer), size);
    // readFile leaves the buffer to its caller. It is freed as a char array, and not before the
    // string has copied the bytes.
    delete[] static_cast<char*>(buffer);
    return text;
}
} // namespace

TEST_F(ObjectTextForm, PlainObjectWritesItsHeaderTwoFieldLinesAndClosing)
{
    SimObject* object = test::newRegisteredObject();
    EXPECT_EQ(writtenForm(object), std::string("new SimObject() {\r\n") + PlainBody + "};\r\n");
    object->deleteObject();
}

TEST_F(ObjectTextForm, NamesAndIndentation)
{
    SimObject* object = test::newRegisteredObject("Alpha");
    // One tab stop is three spaces. With tabStop 1 the header and the closing line start at column
    // 3 and the fields at column 6.
    EXPECT_EQ(writtenForm(object, 1),
              std::string("   new SimObject(Alpha) {\r\n   ") +
                  "   canSave = \"1\";\r\n      canSaveDynamicFields = \"1\";\r\n   };\r\n");
    EXPECT_EQ(writtenForm(object, 0, SimObjectText::WriteWithoutNames),
              std::string("new SimObject() {\r\n") + PlainBody + "};\r\n");
    object->deleteObject();
}

TEST_F(ObjectTextForm, DynamicFieldsAreSortedOneLevelDeeper)
{
    SimObject* object = test::newRegisteredObject();
    // Set in reverse order, so the expected text can come from sorting but not from the order of
    // insertion.
    object->setDataField(StringTable::get().insert("zeta"), nullptr, "2");
    object->setDataField(StringTable::get().insert("Alpha"), nullptr, "1");
    EXPECT_EQ(writtenForm(object), std::string("new SimObject() {\r\n") + PlainBody +
                                       "      Alpha = \"1\";\r\n      zeta = \"2\";\r\n};\r\n");
    object->deleteObject();
}

TEST_F(ObjectTextForm, SaveDisabledObjects)
{
    auto* group = new SimGroup;
    ASSERT_TRUE(group->addToSim());
    SimObject* kept = test::newRegisteredObject();
    SimObject* skipped = test::newRegisteredObject();
    skipped->setCanSave(false);
    group->addObject(kept);
    group->addObject(skipped);

    const std::string member = std::string("   new SimObject() {\r\n") +
                               "      canSave = \"1\";\r\n      canSaveDynamicFields = \"1\";\r\n   };\r\n";
    // The flag covers the object handed to write, not the members of a set: the text holds one
    // member, the one with canSave "1", and the skipped one is missing although the flag is given.
    EXPECT_EQ(writtenForm(group, 0, SimObjectText::WriteEvenIfSaveDisabled),
              std::string("new SimGroup() {\r\n") + PlainBody + "\r\n" + member + "};\r\n");
    // A top-level object with SaveDisabled only with the flag.
    EXPECT_EQ(writtenForm(skipped), "");
    EXPECT_NE(writtenForm(skipped, 0, SimObjectText::WriteEvenIfSaveDisabled), "");
    group->deleteObject();
}

namespace
{
/// A class that writes its own body, as subclasses with derived state do.
class OwnBodyObject : public SimObject
{
public:
    // Replaces the base body completely, so the canSave lines are gone from the output. tabStop is
    // the level of the field lines, not of the header: a top-level object gets 1 and indents by 3
    // spaces, a member of a top-level group gets 2 and indents by 6.
    void writeFieldLines(Stream& stream, std::uint32_t tabStop) override
    {
        const std::string line = std::string(tabStop * 3, ' ') + "own = \"1\";\r\n";
        stream.write(static_cast<std::uint32_t>(line.size()), line.data());
    }
};
} // namespace

TEST_F(ObjectTextForm, ClassesOverrideTheirBodyAndSetsUseTheMembersOwnForm)
{
    auto* group = new SimGroup;
    ASSERT_TRUE(group->addToSim());
    auto* member = new OwnBodyObject;
    ASSERT_TRUE(member->addToSim());
    group->addObject(member);
    // OwnBodyObject has no class rep of its own, so the header still names SimObject.
    EXPECT_EQ(writtenForm(member), "new SimObject() {\r\n   own = \"1\";\r\n};\r\n");
    EXPECT_EQ(writtenForm(group), std::string("new SimGroup() {\r\n") + PlainBody +
                                      "\r\n   new SimObject() {\r\n      own = \"1\";\r\n   };\r\n};\r\n");
    group->deleteObject();
}

namespace
{
/// A class with file-name fields of both storages.
class FileThing : public SimObject
{
public:
    using Parent = SimObject;
    static ConcreteClassRep<FileThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }

    static void registerFields()
    {
        // The field is reached through its raw offset, so the type must fit the member's storage:
        // TypeStringFilename goes with a String, TypeShapeFilename and TypeString with an
        // InternedString.
        addTypedField("file", TypeStringFilename, fieldOffset(&FileThing::mFile), "A file.");
        addTypedField("shape", TypeShapeFilename, fieldOffset(&FileThing::mShape), "A shape.");
        addTypedField("label", TypeString, fieldOffset(&FileThing::mLabel), "Not a file.");
        Parent::registerFields();
    }

    String mFile;
    // Starts as the table's empty name, so the field already holds an interned string before
    // anything is assigned.
    InternedString mShape = StringTable::get().getEmptyName();
    InternedString mLabel = StringTable::get().getEmptyName();
};
ConcreteClassRep<FileThing> FileThing::sClassRep("FileThing", "TypeFileThing", &SimObject::sClassRep, "",
                                                 "An object with file names for tests.");
} // namespace

TEST_F(ObjectTextForm, FileNamesAreExpandedWhenSetAndWrittenInTheirShortForm)
{
    // Set from a script in game/scripts: "./" is the script's folder, "~/" its mod folder.
    Con::evaluateText(
        "$Files = new FileThing() { file = \"./a.png\"; shape = \"~/b.dts\"; label = \"./c\"; };", false,
        "game/scripts/files.cs");
    auto* loaded = dynamic_cast<FileThing*>(Sim::lookupObject(Con::getVariableText("$Files")));
    ASSERT_NE(loaded, nullptr);
    // The third argument above names the file the text counts as coming from. From
    // game/scripts/files.cs, "./a.png" becomes game/scripts/a.png and "~/b.dts" becomes
    // game/b.dts. The label has a plain string type, so its "./c" is stored as it is.
    EXPECT_STREQ(loaded->mFile.c_str(), "game/scripts/a.png");
    EXPECT_STREQ(loaded->mShape.c_str(), "game/b.dts");
    EXPECT_STREQ(loaded->mLabel.c_str(), "./c");
    loaded->deleteObject();

    Con::setScriptPathExpando("game", "/q/game", false);
    auto* object = new FileThing;
    ASSERT_TRUE(object->addToSim());
    // Assigned straight to the members, past the expansion that setting a field from a script
    // does, so from here the test concerns the writing direction alone.
    object->mFile = "/q/game/art/a.png";
    object->mShape = StringTable::get().insert("/elsewhere/b.dts");
    object->mLabel = StringTable::get().insert("/q/game/c");
    const std::string text = writtenForm(object);
    // With "game" standing for /q/game, the file /q/game/art/a.png shortens to ~/art/a.png. The
    // shape lies outside that folder and keeps its full path. The label lies inside it but is no
    // file name, so it isn't shortened either.
    EXPECT_NE(text.find("   file = \"~/art/a.png\";\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   shape = \"/elsewhere/b.dts\";\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("   label = \"/q/game/c\";\r\n"), std::string::npos) << text;
    object->deleteObject();
    Con::removePathExpando("game");
}

TEST_F(ObjectTextForm, SelectedOnlyOffersMembersOfAnUnselectedSet)
{
    auto* group = new SimGroup;
    ASSERT_TRUE(group->addToSim());
    SimObject* chosen = test::newRegisteredObject();
    SimObject* other = test::newRegisteredObject();
    group->addObject(chosen);
    group->addObject(other);
    chosen->setSelected(true);
    // The unselected group adds neither header nor closing line. Its selected member is written at
    // the level the group would have had, without further indentation.
    EXPECT_EQ(writtenForm(group, 0, SimObjectText::WriteSelectedOnly),
              std::string("new SimObject() {\r\n") + PlainBody + "};\r\n");
    group->deleteObject();
}

TEST_F(ObjectTextForm, WrittenTextEvaluatesToAnEqualObject)
{
    // Each value holds something that plain copying between quotes would spoil. A backslash at the
    // end, for one, would swallow the closing quote, and a raw line break would end the literal's
    // line.
    const char* values[] = {"plain",     "say \"hi\"",   "back\\slash\\", "two\r\nlines\n",
                            "tab\there", "\x01\x0f\x1b", "it's {x};"};
    SimObject* object = test::newRegisteredObject();
    object->setInternalName("inner \"name\"");
    for (std::size_t i = 0; i < std::size(values); ++i)
        object->setDataField(StringTable::get().insert(("field" + std::to_string(i)).c_str()), nullptr,
                             values[i]);

    const std::string text = writtenForm(object);
    // The text ends in "};" and CRLF. Cutting the last two characters leaves a complete statement
    // that ends in its semicolon, and the new object's id lands in $Copy.
    const std::string statement = "$Copy = " + text.substr(0, text.size() - 2);
    Con::evaluateText(statement.c_str());
    SimObject* copy = Sim::lookupObject(Con::getVariableText("$Copy"));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, object);
    EXPECT_STREQ(copy->getInternalName().c_str(), "inner \"name\"");
    for (std::size_t i = 0; i < std::size(values); ++i)
    {
        const InternedString name = StringTable::get().insert(("field" + std::to_string(i)).c_str());
        EXPECT_STREQ(copy->getDataField(name, nullptr), values[i]) << i;
    }
    // Writing the copy again must give the same bytes, which also covers the order of the fields
    // and the lines the loop doesn't look at.
    EXPECT_EQ(writtenForm(copy), text);
    copy->deleteObject();
    object->deleteObject();
}

TEST_F(ObjectTextForm, NamesThatAreNotScriptNamesAreLeftOut)
{
    SimObject* object = test::newRegisteredObject();
    // The object accepts this name, so it is up to the writing to keep it out of the text. Pasted
    // into the header, it would close the declaration and start a new one.
    ASSERT_TRUE(object->assignName("x(){};$Injected=1;new SimObject(y"));
    object->setDataField(StringTable::get().insert("a=1;$Injected=2;//"), nullptr, "v");
    // A value may hold any text, since it is escaped inside its quotes. It is therefore written,
    // unlike the field name above, and must come back unchanged.
    object->setDataField(StringTable::get().insert("value"), nullptr, "\";$Injected=3;//");

    test::LogCapture log;
    const std::string text = writtenForm(object);
    EXPECT_TRUE(log.contains("SimObject::write - name 'x(){};$Injected=1;new SimObject(y' of object " +
                             std::string(object->getIdString()) +
                             " is not a valid script name; written without it"));
    EXPECT_TRUE(log.contains("SimObject::writeFields - dynamic field 'a=1;$Injected=2;//' of object " +
                             std::string(object->getIdString()) + " is not a valid script name; left out"));

    // Gives the variable a known start. If the object name, the field name or the value ran as
    // code, it would hold 1, 2 or 3 afterwards, which also tells which of them it was.
    Con::setVariable("$Injected", "0");
    const std::string statement = "$Copy = " + text.substr(0, text.size() - 2);
    Con::evaluateText(statement.c_str());
    EXPECT_STREQ(Con::getVariableText("$Injected"), "0");
    SimObject* copy = Sim::lookupObject(Con::getVariableText("$Copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->getDataField(StringTable::get().insert("value"), nullptr), "\";$Injected=3;//");
    copy->deleteObject();
    object->deleteObject();
}

TEST_F(ObjectTextForm, SaveReplacesOnlyTheMarkedBlock)
{
    NativeRoot root;
    // The three lines end in LF, CRLF and a lone CR. The save rewrites each of them with CRLF, and
    // as the file has no markers, the block goes after the last line.
    writeWhole("otf:/level.cs", "// head\nfirst();\r\nsecond();\r");
    SimObject* object = test::newRegisteredObject();
    const std::string block = std::string("//--- OBJECT WRITE BEGIN ---\r\nnew SimObject() {\r\n") +
                              PlainBody + "};\r\n//--- OBJECT WRITE END ---\r\n";

    ASSERT_TRUE(SimObjectText::save(object, "otf:/level.cs"));
    EXPECT_EQ(readWhole("otf:/level.cs"), "// head\r\nfirst();\r\nsecond();\r\n" + block);

    writeWhole("otf:/level.cs",
               "before();\n//--- OBJECT WRITE BEGIN ---\nold stuff\n//--- OBJECT WRITE END ---\nafter();");
    // The fourth argument is text for the inside of the block: it lands after the begin marker and
    // before the object, so a later save would replace it along with the rest.
    ASSERT_TRUE(SimObjectText::save(object, "otf:/level.cs", false, "// pre\r\n"));
    EXPECT_EQ(readWhole("otf:/level.cs"),
              "before();\r\n//--- OBJECT WRITE BEGIN ---\r\n// pre\r\nnew SimObject() {\r\n" +
                  std::string(PlainBody) + "};\r\n//--- OBJECT WRITE END ---\r\nafter();\r\n");
    EXPECT_STREQ(Con::getVariableText("$DocRoot"), "");
    object->deleteObject();
}

TEST_F(ObjectTextForm, SaveWithoutAnEndMarkerKeepsTheTextAfterTheBlock)
{
    NativeRoot root;
    writeWhole("otf:/level.cs", "before();\n//--- OBJECT WRITE BEGIN ---\nkept();\nalso();");
    SimObject* object = test::newRegisteredObject();
    test::LogCapture log;
    ASSERT_TRUE(SimObjectText::save(object, "otf:/level.cs"));
    // Without an end marker nothing tells old block from other code, so the new block is closed
    // right after the object and the lines that followed the begin marker come after it.
    EXPECT_EQ(readWhole("otf:/level.cs"),
              "before();\r\n//--- OBJECT WRITE BEGIN ---\r\nnew SimObject() {\r\n" + std::string(PlainBody) +
                  "};\r\n//--- OBJECT WRITE END ---\r\nkept();\r\nalso();\r\n");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "SimObject::save - 'otf:/level.cs' has a begin marker without an end marker; the text "
                     "after it is kept"));
    object->deleteObject();
}

TEST_F(ObjectTextForm, SaveToAnUnwritablePlaceFails)
{
    SimObject* object = test::newRegisteredObject();
    test::LogCapture log;
    // No file system is mounted under this root, so the file can't be opened for writing and the
    // save has to report it through its result.
    EXPECT_FALSE(SimObjectText::save(object, "nosuchroot:/x.cs"));
    object->deleteObject();
}

// A save refuses sets nested deeper than declarations can be run back, at
// any depth, and leaves the file as it was; the deepest tree that reads back
// is saved and read back whole.
TEST_F(ObjectTextForm, SaveRefusesSetsNestedDeeperThanTheyCanBeReadBack)
{
    NativeRoot root;
    std::vector<SimGroup*> chain;
    // Grows one chain of groups to the given length, each group the single member of the one
    // before, with the outermost at the front. Later calls extend the same chain, so the object
    // being saved stays the same one.
    auto deepen = [&](std::size_t levels)
    {
        while (chain.size() < levels)
        {
            auto* group = new SimGroup;
            EXPECT_TRUE(group->addToSim());
            if (!chain.empty())
                chain.back()->addObject(group);
            chain.push_back(group);
        }
    };
    deepen(CodeBlock::kMaxObjectNesting);
    ASSERT_TRUE(SimObjectText::save(chain.front(), "otf:/deep.cs"));
    const std::string saved = readWhole("otf:/deep.cs");
    // Starts at the first declaration, past the begin marker, so that the assignment has the group
    // on its right side. The end marker behind it is a script comment and does no harm.
    Con::evaluateText(("$otfDeep = " + saved.substr(saved.find("new SimGroup"))).c_str(), false, "deep.cs");
    std::uint32_t depth = 0;
    // Follows the first member down until a set is empty, counting the sets on the way.
    for (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject(Con::getVariableText("$otfDeep"))); set;
         set = set->size() > 0 ? dynamic_cast<SimSet*>(set->at(0)) : nullptr)
        ++depth;
    EXPECT_EQ(depth, CodeBlock::kMaxObjectNesting);

    // The first length is one past the limit. The second is so deep that a check recursing once
    // for each level could run out of stack.
    for (const std::size_t levels : {std::size_t(CodeBlock::kMaxObjectNesting) + 1, std::size_t(100'000)})
    {
        deepen(levels);
        test::LogCapture log;
        EXPECT_FALSE(SimObjectText::save(chain.front(), "otf:/deep.cs")) << levels;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "SimObject::save - 'otf:/deep.cs' holds sets nested deeper "
                                 "than 32 levels, which cannot be read back"));
        EXPECT_EQ(readWhole("otf:/deep.cs"), saved);
    }
    // Deletes from the innermost group outwards, so each group is empty when its turn comes and no
    // deletion has to descend through the whole chain.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->deleteObject();
}
