/*
 * Drives a PersistenceManager through script text and direct C++ calls, and checks which objects
 * it holds as dirty, which field removals it records and what it writes or logs. A test creates
 * named objects with eval, fetches the same objects by name through Sim::lookupObject, then
 * compares return values, the dirty and remove lists and the captured log. Script globals such as
 * $pm carry the objects from one eval to the next, up to the deletes that close a test.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/persistenceManager.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// The kernel is declared after the script engine, so it is built second and torn down first, while
// the engine still exists.
class Persistence : public ::testing::Test
{
protected:
    // The result is copied into a std::string, so it stays valid when a later eval runs.
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(Persistence, SetDirtyNeedsAFileAndRefusesTheRootGroup)
{
    eval("$pm = new PersistenceManager(PmDirty); $o = new ScriptObject(PmNoFile); $u = new ScriptObject();");
    test::LogCapture log;
    auto* manager = dynamic_cast<PersistenceManager*>(Sim::lookupObject("PmDirty"));
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->setDirty(Sim::lookupObject("PmNoFile")));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "PersistenceManager::setDirty() - SimObject PmNoFile has no "
                             "file name associated with it - can not save"));
    // With no name to look up, the object is found by the id text held in $u, and the expected
    // message shows that id in place of a name.
    SimObject* unnamed = Sim::lookupObject(eval("return $u;").c_str());
    EXPECT_FALSE(manager->setDirty(unnamed));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "PersistenceManager::setDirty() - SimObject " +
                                                 std::string(unnamed->getIdString()) +
                                                 " has no file name associated with it - can not save"));
    // RootGroup is given a file here, so its refusal can't come from a missing file name.
    // PmNowhere names no object and is turned away with a message of its own.
    eval("PmDirty.setDirty(RootGroup, \"root.cs\"); PmDirty.setDirty(PmNowhere);");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "PersistenceManager::setDirty(): Cannot save RootGroup"));
    EXPECT_TRUE(log.contains("PersistenceManager::setDirty(): Invalid SimObject: PmNowhere"));
    // None of the four refused calls may leave an entry behind.
    EXPECT_EQ(eval("return PmDirty.hasDirty();"), "0");
    eval("$pm.delete(); $o.delete(); $u.delete();");
}

TEST_F(Persistence, DirtyEntriesKeepOrReplaceTheirFile)
{
    eval("$pm = new PersistenceManager(PmFiles); $o = new ScriptObject(PmFiled);"
         "$o.setFilename(\"pmdata/own.cs\");");
    auto* manager = dynamic_cast<PersistenceManager*>(Sim::lookupObject("PmFiles"));
    SimObject* object = Sim::lookupObject("PmFiled");
    ASSERT_TRUE(manager && object);
    // The object already has own.cs as its file, but a file passed to setDirty takes precedence
    // over it.
    ASSERT_TRUE(manager->setDirty(object, "pmdata/other.cs"));
    ASSERT_EQ(manager->getDirtyObjectCount(), 1u);
    const std::string first = manager->getDirtyList()[0].fileName.c_str();
    EXPECT_NE(first.find("other.cs"), std::string::npos) << first;
    ASSERT_TRUE(manager->setDirty(object));
    EXPECT_EQ(std::string(manager->getDirtyList()[0].fileName.c_str()), first);
    // Three answers are joined into one text: dirty is 1, the count is still 1 after two setDirty
    // calls, and the id comparison is 1, giving "111".
    EXPECT_EQ(
        eval(
            "return PmFiles.isDirty(PmFiled) @ PmFiles.getDirtyObjectCount() @ (PmFiles.getDirtyObject(0) == "
            "PmFiled.getId());"),
        "111");
    eval("PmFiles.removeDirty(PmFiled);");
    EXPECT_EQ(eval("return PmFiles.isDirty(PmFiled);"), "0");
    eval("$pm.delete(); $o.delete();");
}

TEST_F(Persistence, RemoveFieldRecordsOneEntryPerFieldAndIndex)
{
    // Four calls leave two entries. "POINTS[2]" repeats "points[2]" because case is ignored,
    // "points" without an index is recorded at position 0, and the empty name records nothing.
    eval("$pm = new PersistenceManager(PmFields); $o = new ScriptObject(PmFieldOwner);"
         "PmFields.removeField(PmFieldOwner, \"points[2]\"); PmFields.removeField(PmFieldOwner, "
         "\"POINTS[2]\");"
         "PmFields.removeField(PmFieldOwner, \"points\"); PmFields.removeField(PmFieldOwner, \"\");");
    auto* manager = dynamic_cast<PersistenceManager*>(Sim::lookupObject("PmFields"));
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->getRemoveList().size(), 2u);
    EXPECT_STREQ(manager->getRemoveList()[0].fieldName.c_str(), "points");
    EXPECT_EQ(manager->getRemoveList()[0].arrayPos, 2u);
    EXPECT_EQ(manager->getRemoveList()[1].arrayPos, 0u);
    // Recording a field removal does not make its owner dirty.
    EXPECT_EQ(eval("return PmFields.hasDirty();"), "0");
    eval("$pm.delete(); $o.delete();");
}

TEST_F(Persistence, AFieldEndingInABracketWithoutItsOpeningOneIsKeptWhole)
{
    eval("$pm = new PersistenceManager(PmBracket); $o = new ScriptObject(PmBracketOwner);");
    test::LogCapture log;
    eval("PmBracket.removeField(PmBracketOwner, \"points2]\");");
    // The run of blanks in the middle belongs to the message text and has to match.
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "PersistenceManager::addRemoveField() - error parsing array "
                             "position -                       was expecting a '[' "
                             "character"));
    auto* manager = dynamic_cast<PersistenceManager*>(Sim::lookupObject("PmBracket"));
    ASSERT_NE(manager, nullptr);
    // The parse error does not drop the request: the whole text, bracket included, becomes the
    // field name at position 0.
    ASSERT_EQ(manager->getRemoveList().size(), 1u);
    EXPECT_STREQ(manager->getRemoveList()[0].fieldName.c_str(), "points2]");
    EXPECT_EQ(manager->getRemoveList()[0].arrayPos, 0u);
    eval("$pm.delete(); $o.delete();");
}

TEST_F(Persistence, DirtyObjectIndexOutOfRangeWarnsAndGivesZero)
{
    eval("$pm = new PersistenceManager(PmIndex);");
    test::LogCapture log;
    EXPECT_EQ(eval("return PmIndex.getDirtyObject(5);"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "PersistenceManager::getDirtyObject() - Index (5) out of range."));
    // A negative index gives "0" as well, just like one past the end of the empty list.
    EXPECT_EQ(eval("return PmIndex.getDirtyObject(-1);"), "0");
    eval("$pm.delete();");
}

TEST_F(Persistence, UnreadableFileKeepsTheEntryAndOtherEntriesStay)
{
    // A quote left open: no edit may be made from that file.
    test::MountedFolder folder("pmsave");
    folder.write("a.cs", "new ScriptObject(PmSaveA) {\n   pmA = \"open;\n};\n");
    eval(std::string("$pm = new PersistenceManager(PmSave); $a = new ScriptObject(PmSaveA); $b = new ") +
         "ScriptObject(PmSaveB);"
         "PmSave.setDirty($a, \"" +
         folder.path("a.cs") + "\"); PmSave.setDirty($b, \"" + folder.path("b.cs") + "\");");
    test::LogCapture log;
    // A failed save returns 0 and keeps the entry, so the count stays at 2.
    EXPECT_EQ(eval("return PmSave.saveDirtyObject(PmSaveA);"), "0");
    EXPECT_EQ(eval("return PmSave.getDirtyObjectCount();"), "2");
    bool reported = false;
    // The message goes on with a path, so only its beginning is compared; rfind with position 0
    // matches nowhere but at the start of a line.
    for (const auto& line : log.lines())
        reported =
            reported || line.text.rfind("PersistenceManager::saveDirtyObject(): Unable to open ", 0) == 0;
    EXPECT_TRUE(reported);

    // The entry of PmSaveA goes even though its file can't be parsed, and PmSaveB stays, hence
    // "01". That leaves saveDirty with one object that it can write.
    eval("PmSave.removeObjectFromFile(PmSaveA);");
    EXPECT_EQ(eval("return PmSave.isDirty(PmSaveA) @ PmSave.isDirty(PmSaveB);"), "01");

    EXPECT_EQ(eval("return PmSave.saveDirty();"), "1");
    EXPECT_EQ(eval("return PmSave.hasDirty();"), "0");
    // The test never wrote b.cs, so the save creates it: a blank line, then the object with an
    // empty body, with CRLF line ends.
    EXPECT_EQ(folder.read("b.cs"), "\r\nnew ScriptObject(PmSaveB)\r\n{\r\n};\r\n");
    eval("$pm.delete(); $a.delete(); $b.delete();");
}

TEST_F(Persistence, ListDirtySkipsDeletedObjects)
{
    eval("$pm = new PersistenceManager(PmList); $a = new SimGroup(PmListed); $b = new ScriptObject(PmGone);"
         "PmList.setDirty($a, \"pmdata/list.cs\"); PmList.setDirty($b, \"pmdata/list.cs\"); $b.delete();");
    auto* manager = dynamic_cast<PersistenceManager*>(Sim::lookupObject("PmList"));
    ASSERT_NE(manager, nullptr);
    // The stored path is read back from the entry, so the expected line holds whatever form the
    // manager gave it.
    const std::string file = manager->getDirtyList()[0].fileName.c_str();
    // Capture starts after the set-up, because the next check counts the lines and would fail on
    // an earlier message.
    test::LogCapture log;
    eval("PmList.listDirty();");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "   " + eval("return $a;") + ",\"PmListed\": SimGroup " + file + " (g)");
    eval("$pm.delete(); $a.delete();");
}
