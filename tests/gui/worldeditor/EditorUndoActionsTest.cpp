// The editors' create, delete and field undo steps on the undo manager named
// "EUndoManager": ids and groups survive a round trip, mementos are taken
// once, a taken id is never stolen, and field edits swap their texts.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/scriptObject.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/meUndoActions.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Used as the failure message of log checks, so that a failed one prints what was logged.
std::string undoLogLines(const test::LogCapture& log)
{
    std::string out;
    for (const test::LoggedLine& line : log.lines())
        out += line.text + "\n";
    return out;
}

class EditorUndoActions : public ::testing::Test
{
protected:
    // The script engine comes up first, then the simulation; the script below needs both. Objects
    // of class EuWatch append their tag to $euLog when they are removed, so the log shows which
    // were deleted and in what order.
    EditorUndoActions()
    {
        Con::initScriptEngine();
        Sim::init();
        run("new UndoManager(EUndoManager);"
            "new SimGroup(EuGroupA); new SimGroup(EuGroupB);"
            "function EuWatch::onRemove(%this) { $euLog = $euLog @ %this.tag @ \";\"; }"
            "$euLog = \"\"; $euRedone = 0; $euUndone = 0;");
    }
    // Shuts down in reverse order, so the simulation ends while the script engine is still
    // running.
    ~EditorUndoActions() override
    {
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    static std::string run(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string value(const std::string& expression) { return run("return " + expression + ";"); }
    // Answers 0 when no object has the name, so a vanished object never compares equal to an id
    // that make returned.
    static SimObjectId idOf(const char* name)
    {
        SimObject* object = Sim::lookupObject(name);
        return object ? object->getId() : 0;
    }
    /// A watched script object named name holding tag, in group (or none).
    static SimObjectId make(const char* name, const char* tag, const char* group)
    {
        // The class name ties the object to EuWatch::onRemove, and tag is both the text it logs
        // and the field the tests look for after a restore.
        run(std::string("new ScriptObject(") + name + ") { class = EuWatch; tag = \"" + tag + "\"; };");
        if (group)
            run(std::string(group) + ".add(" + name + ");");
        return idOf(name);
    }
};

TEST_F(EditorUndoActions, CreateUndoDeletesLastFirstAndRedoRestoresIdsAndGroups)
{
    // Two different groups, so a redo that put both objects into one group would be noticed.
    const SimObjectId first = make("EuFirst", "one", "EuGroupA");
    const SimObjectId second = make("EuSecond", "two", "EuGroupB");
    // The action is named EuCreate so that the two callbacks defined under that name are called on
    // it.
    run("function EuCreate::onRedone(%this) { $euRedone++; }"
        "function EuCreate::onUndone(%this) { $euUndone++; }"
        "%a = new MECreateUndoAction(EuCreate); %a.addObject(EuFirst); %a.addObject(EuSecond);"
        "%a.addToManager(EUndoManager);");
    ASSERT_EQ(value("EUndoManager.getUndoCount()"), "1");

    run("EUndoManager.undo();");
    // Objects are deleted in reverse order of adding: "two" was added last and goes first.
    EXPECT_EQ(value("$euLog"), "two;one;");
    EXPECT_EQ(Sim::lookupObjectById(first), nullptr);
    EXPECT_EQ(Sim::lookupObjectById(second), nullptr);
    EXPECT_EQ(value("$euUndone"), "1");

    run("EUndoManager.redo();");
    // Redo builds new objects from the saved copies under their old ids, so references by id hold
    // again. Pointers taken before the undo do not.
    EXPECT_EQ(idOf("EuFirst"), first);
    EXPECT_EQ(idOf("EuSecond"), second);
    EXPECT_EQ(value("EuFirst.getGroup().getName()"), "EuGroupA");
    EXPECT_EQ(value("EuSecond.getGroup().getName()"), "EuGroupB");
    EXPECT_EQ(value("EuSecond.tag"), "two");
    EXPECT_EQ(value("$euRedone"), "1");
}

TEST_F(EditorUndoActions, DeleteUndoRestoresAndRedoDeletesWithoutSavingAgain)
{
    const SimObjectId id = make("EuThing", "one", "EuGroupB");
    // deleteObject on the action deletes at once; adding the action to the manager afterwards only
    // makes the step undoable. That is why the object is gone before any undo or redo.
    run("$euDel = new MEDeleteUndoAction(); $euDel.deleteObject(EuThing); $euDel.addToManager(EUndoManager);");
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    EXPECT_EQ(value("$euLog"), "one;");

    run("EUndoManager.undo();");
    ASSERT_EQ(idOf("EuThing"), id);
    EXPECT_EQ(value("EuThing.getGroup().getName()"), "EuGroupB");
    EXPECT_EQ(value("EuThing.tag"), "one");

    // A change after the undo is not saved by the redo: the next undo
    // brings back the first copy.
    run("EuThing.tag = \"changed\"; EUndoManager.redo();");
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    run("EUndoManager.undo();");
    EXPECT_EQ(idOf("EuThing"), id);
    // Still "one", not "changed": the copy was taken when the object was first deleted and is
    // reused from then on.
    EXPECT_EQ(value("EuThing.tag"), "one");
}

TEST_F(EditorUndoActions, CreateKeepsTheCopyOfItsFirstUndo)
{
    // Made without a group, so the step is also tried on an object that make did not place in one.
    const SimObjectId id = make("EuMade", "first", nullptr);
    run("%a = new MECreateUndoAction(); %a.addObject(EuMade); %a.addToManager(EUndoManager);"
        "EUndoManager.undo(); EUndoManager.redo();");
    ASSERT_EQ(idOf("EuMade"), id);
    // The second undo deletes the object without saving it again, so the redo after it works from
    // the first copy and the tag "second" is lost.
    run("EuMade.tag = \"second\"; EUndoManager.undo(); EUndoManager.redo();");
    EXPECT_EQ(idOf("EuMade"), id);
    EXPECT_EQ(value("EuMade.tag"), "first");
}

TEST_F(EditorUndoActions, ATakenIdIsLeftToItsHolder)
{
    const SimObjectId id = make("EuOld", "old", "EuGroupA");
    // Driven directly and never given to the undo manager, so the test deletes the action itself
    // at the end.
    auto* action = new MECreateUndoAction("Create Thing");
    ASSERT_TRUE(action->addToSim());
    action->addObject(Sim::lookupObject("EuOld"));
    action->undo();
    ASSERT_EQ(Sim::lookupObjectById(id), nullptr);

    // Another object takes the id meanwhile.
    auto* squatter = new ScriptObject();
    // Registers under a chosen id, the one the undo has just freed.
    ASSERT_TRUE(squatter->addToSim(id));
    ASSERT_TRUE(squatter->assignName("EuSquatter"));

    test::LogCapture log;
    action->redo();
    // The holder keeps its id. The restored object gets a fresh one, but its name, fields and
    // group come back as saved, and the log names both ids.
    EXPECT_EQ(Sim::lookupObjectById(id), squatter);
    const SimObjectId made = idOf("EuOld");
    ASSERT_NE(made, 0u);
    EXPECT_NE(made, id);
    EXPECT_EQ(value("EuOld.tag"), "old");
    EXPECT_EQ(value("EuOld.getGroup().getName()"), "EuGroupA");
    EXPECT_TRUE(log.contains("MECreateUndoAction::redo - object id " + std::to_string(id) +
                             " is held by another object; recreated as " + std::to_string(made)))
        << undoLogLines(log);
    // The id was never forced, so nothing registered later takes it either.
    auto* later = new ScriptObject();
    ASSERT_TRUE(later->addToSim());
    EXPECT_NE(later->getId(), id);
    later->deleteObject();
    squatter->deleteObject();
    action->deleteObject();
}

TEST_F(EditorUndoActions, AnEntryThatMakesNothingLeavesTheOthersAndNoForcedId)
{
    const SimObjectId unsaved = make("EuUnsaved", "lost", "EuGroupA");
    const SimObjectId kept = make("EuKept", "kept", "EuGroupA");
    // An object that cannot be saved is still deleted by the action, but its entry has nothing to
    // be rebuilt from.
    Sim::lookupObject("EuUnsaved")->setCanSave(false);
    run("$euDel = new MEDeleteUndoAction(); $euDel.deleteObject(EuUnsaved); $euDel.deleteObject(EuKept);"
        "$euDel.undo();");
    // The first entry makes nothing, yet undo goes on to the second, which comes back under its
    // own id.
    EXPECT_EQ(Sim::lookupObjectById(unsaved), nullptr);
    EXPECT_EQ(idOf("EuKept"), kept);
    // The id forced for the entry that made nothing is not handed to the
    // next object registered.
    auto* later = new ScriptObject();
    ASSERT_TRUE(later->addToSim());
    EXPECT_NE(later->getId(), unsaved);
    later->deleteObject();
}

TEST_F(EditorUndoActions, QuotedNamesAndFieldsComeBackEqualAndRunNothing)
{
    // Text that would break out of a quoted script string if written unescaped. The first closes
    // the quote and adds a statement, the second holds line breaks. The third begins with a
    // backslash: were only its quote escaped, the two backslashes would pair up and the quote
    // would end the string.
    const char* payloads[] = {"\"; $euRan = 1; \"", "a\nb\r\nc", "\\\"; $euRan = 1; //"};
    for (const char* payload : payloads)
    {
        SCOPED_TRACE(payload);
        run("$euRan = 0;");
        auto* object = new ScriptObject();
        ASSERT_TRUE(object->addToSim());
        const SimObjectId id = object->getId();
        // Set through the native call, so the payload is not parsed as script on its way in and
        // only the save and restore are under test.
        object->setDataField(StringTable::get().insert("note"), nullptr, payload);
        const std::string name = std::string("EuOdd") + payload;
        (void)object->assignName(name.c_str());
        auto* action = new MEDeleteUndoAction();
        ASSERT_TRUE(action->addToSim());
        action->deleteObject(object);
        action->undo();
        SimObject* back = Sim::lookupObjectById(id);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::string(back->getDataField(StringTable::get().insert("note"), nullptr)), payload);
        // A null name is read as empty text, so a lost name fails the comparison instead of
        // building a string from a null pointer.
        EXPECT_EQ(std::string(back->getName().isNull() ? "" : back->getName().c_str()), name);
        // Still 0, so restoring the object treated the payload as data and ran none of it.
        EXPECT_EQ(value("$euRan"), "0");
        back->deleteObject();
        action->deleteObject();
    }
}

TEST_F(EditorUndoActions, UnknownObjectsAreIgnored)
{
    // Tries both a name and an id that belong to no object, then runs undo and redo on actions
    // with no entries.
    run("$euC = new MECreateUndoAction(); $euC.addObject(EuNoSuchObject); $euC.addObject(987654);"
        "$euD = new MEDeleteUndoAction(); $euD.deleteObject(EuNoSuchObject);"
        "$euC.undo(); $euC.redo(); $euD.undo(); $euD.redo();");
    // The script globals hold object ids as text, which are looked up again to reach the native
    // side. The cast gives null for an object of another type.
    auto* create = dynamic_cast<MECreateUndoAction*>(Sim::lookupObject(value("$euC").c_str()));
    auto* remove = dynamic_cast<MEDeleteUndoAction*>(Sim::lookupObject(value("$euD").c_str()));
    ASSERT_NE(create, nullptr);
    ASSERT_NE(remove, nullptr);
    EXPECT_TRUE(create->getObjects().empty());
    EXPECT_TRUE(remove->getObjects().empty());
}

TEST_F(EditorUndoActions, ScriptMadeActionsStartWithTheirNames)
{
    // Expected names right after creation. Two of the classes start with a single space, not with
    // empty text.
    const struct
    {
        const char* className;
        const char* name;
    } cases[] = {
        {"MECreateUndoAction", " "},
        {"MEDeleteUndoAction", "Delete Object"},
        {"InspectorFieldUndoAction", " "},
    };
    for (const auto& c : cases)
    {
        run(std::string("$euAct = new ") + c.className + "();");
        EXPECT_EQ(value("$euAct.actionName"), c.name) << c.className;
        // The name is an ordinary field that script can replace after creation.
        run("$euAct.actionName = \"Create Road\";");
        EXPECT_EQ(value("$euAct.actionName"), "Create Road") << c.className;
        EXPECT_EQ(value("$euAct.getClassName()"), c.className);
        run("$euAct.delete();");
    }
}

TEST_F(EditorUndoActions, ExportsRefuseBeforeStartUpAndActAfter)
{
    // The exports are found by their function names, so each is checked for having been found
    // before it is called.
    const test::MethodExport<void(MECreateUndoAction*, SimObject*)> addObject("fnMECreateUndoAction_addObject");
    const test::MethodExport<void(MEDeleteUndoAction*, SimObject*)> deleteObject(
        "fnMEDeleteUndoAction_deleteObject");
    ASSERT_TRUE(addObject);
    ASSERT_TRUE(deleteObject);

    auto* create = new MECreateUndoAction();
    ASSERT_TRUE(create->addToSim());
    auto* remove = new MEDeleteUndoAction();
    ASSERT_TRUE(remove->addToSim());
    make("EuExported", "x", nullptr);
    SimObject* object = Sim::lookupObject("EuExported");
    {
        test::LogCapture log;
        // With the engine not marked as initialized, both calls only log a line: neither action
        // gains an entry and the object lives on.
        addObject(create, object);
        deleteObject(remove, object);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling MECreateUndoAction::addObject"))
            << undoLogLines(log);
        EXPECT_TRUE(log.contains("EngineAPI: Engine not initialized when calling MEDeleteUndoAction::deleteObject"))
            << undoLogLines(log);
    }
    EXPECT_TRUE(create->getObjects().empty());
    EXPECT_TRUE(remove->getObjects().empty());
    ASSERT_EQ(Sim::lookupObject("EuExported"), object);

    EngineAPI::setEngineInitialized(true);
    // The add must come before the delete, which destroys the object. The null calls that follow
    // add no entries, so each action ends with one.
    addObject(create, object);
    addObject(create, nullptr);
    deleteObject(remove, object);
    deleteObject(remove, nullptr);
    // The flag is global. It is put back before the checks, so no failure below can leave it set
    // for later tests.
    EngineAPI::setEngineInitialized(false);
    // The entry stays in the create action even though the object itself was deleted through the
    // other one.
    EXPECT_EQ(create->getObjects().size(), 1u);
    EXPECT_EQ(remove->getObjects().size(), 1u);
    EXPECT_EQ(Sim::lookupObject("EuExported"), nullptr);
    create->deleteObject();
    remove->deleteObject();
}
} // namespace
