/*
 * Tests the undo manager and its actions, from script and from C++. An action added to a manager
 * goes on the undo stack or into the innermost open compound; undo() moves the newest step to the
 * redo stack, and a new action empties that stack. Whoever holds an action owns it, so trimming,
 * clearing and deleting a manager also delete actions. Most C++ tests read this from a trace that
 * the actions write as they run and die.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/util/refBase.h"
#include "support/logCapture.h"
#include "util/undo.h"

namespace
{
// Script engine and simulation kernel for each test, with short helpers to run script and read its
// variables.
class Undo : public ::testing::Test
{
protected:
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }
    static std::string var(const char* name) { return Con::getVariableText(name); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};

/// An engine action that records what ran.
class TraceAction : public UndoAction
{
public:
    // The trace is held by reference and written to by the destructor, so it has to outlive the
    // action. The tests declare it ahead of the manager and delete the manager before they end.
    TraceAction(std::vector<std::string>& trace, const char* name) : UndoAction(name), mTrace(trace) {}
    // Leaves "~name" in the trace. The base class part still exists while this body runs, so the
    // name can be read.
    ~TraceAction() override { mTrace.push_back(std::string("~") + getActionName().c_str()); }
    void undo() override { mTrace.push_back(std::string("undo ") + getActionName().c_str()); }
    void redo() override { mTrace.push_back(std::string("redo ") + getActionName().c_str()); }

private:
    std::vector<std::string>& mTrace;
};
} // namespace

TEST_F(Undo, LevelLimitKeepsTheNewestAndDeletesTheTrimmedAction)
{
    eval("$m = new UndoManager(UndoLimit);"
         "for ($i = 0; $i < 101; $i++) { $a[$i] = new UndoScriptAction() { actionName = \"a\" @ $i; };"
         "  $a[$i].addToManager(UndoLimit); }");
    // The default limit is 100, so the 101st action pushes out a0 and index 0 now names a1.
    EXPECT_EQ(eval("return UndoLimit.getUndoCount();"), "100");
    EXPECT_EQ(eval("return UndoLimit.getUndoName(0);"), "a1");
    EXPECT_EQ(eval("return isObject($a[0]) SPC isObject($a[1]);"), "0 1");
    eval("UndoLimit.delete();");
    EXPECT_EQ(eval("return isObject($a[1]) SPC isObject($a[100]);"), "0 0");
}

TEST_F(Undo, ActionsTrimmedFromEitherStackAreDeleted)
{
    // Registered and unregistered actions alike; the redo stack is trimmed
    // against the same limit when an undo moves a step onto it.
    std::vector<std::string> trace;
    auto* manager = new UndoManager(2);
    ASSERT_TRUE(manager->addToSim());
    // The weak reference turns null when the action is deleted, which shows the trimming without
    // touching freed memory.
    WeakRefPtr<UndoAction> registered = new TraceAction(trace, "a");
    ASSERT_TRUE(registered->addToSim());
    manager->addAction(registered.getPointer());
    manager->addAction(new TraceAction(trace, "b"));
    manager->addAction(new TraceAction(trace, "c"));
    EXPECT_TRUE(registered.isNull());
    EXPECT_EQ(trace, (std::vector<std::string>{"~a"}));
    // The stack holds b and c with a limit of 2, so d pushes b out.
    manager->addAction(new TraceAction(trace, "d"));
    EXPECT_EQ(trace, (std::vector<std::string>{"~a", "~b"}));

    // Lowering the limit does not trim the undo stack at once: c and d both stay and can still be
    // undone.
    manager->setNumLevels(1);
    manager->undo(); // d to redo; the undo stack still holds c
    manager->undo(); // c to redo, which now holds two: d goes
    // "~d" stands before "undo c", so the redo stack is trimmed before the moved action runs.
    EXPECT_EQ(trace, (std::vector<std::string>{"~a", "~b", "undo d", "~d", "undo c"}));
    EXPECT_EQ(manager->getRedoCount(), 1u);
    manager->deleteObject();
    EXPECT_EQ(trace.back(), "~c");
}

TEST_F(Undo, ZeroLevelsStillRaisesOnAddUndoAndNegativeMeansNoLimit)
{
    eval("function UndoZero::onAddUndo(%this) { $added++; }"
         "$added = 0; $m = new UndoManager(UndoZero) { numLevels = 0; };"
         "$x = new UndoScriptAction(); $x.addToManager(UndoZero);");
    // With a limit of 0 the action is added, the callback is raised, and the action is then
    // trimmed and deleted.
    EXPECT_EQ(var("$added"), "1");
    EXPECT_EQ(eval("return UndoZero.getUndoCount() SPC isObject($x);"), "0 0");
    eval("UndoZero.numLevels = -1;"
         "for ($i = 0; $i < 150; $i++) { (new UndoScriptAction()).addToManager(UndoZero); }");
    // 150 is above the default limit of 100, so a negative value that fell back to the default
    // would show.
    EXPECT_EQ(eval("return UndoZero.getUndoCount();"), "150");
    eval("UndoZero.delete();");
}

TEST_F(Undo, CompoundUndoesInReverseAndRedoesInOrder)
{
    std::vector<std::string> trace;
    auto* manager = new UndoManager;
    ASSERT_TRUE(manager->addToSim());
    manager->pushCompound("outer");
    manager->pushCompound("inner");
    manager->addAction(new TraceAction(trace, "a"));
    manager->addAction(new TraceAction(trace, "b"));
    // Popping the inner compound while the outer is open makes it a child of the outer one, so the
    // undo stack is still empty.
    manager->popCompound(false);
    EXPECT_EQ(manager->getUndoCount(), 0u);
    manager->addAction(new TraceAction(trace, "c"));
    // The last pop puts the whole outer compound on the stack as a single step.
    manager->popCompound(false);
    EXPECT_EQ(manager->getUndoCount(), 1u);

    manager->undo();
    manager->redo();
    // The outer compound holds inner (a, b) and then c. Undo goes backwards on both levels, which
    // gives c, b, a, and redo runs forwards again.
    const std::vector<std::string> expected = {"undo c", "undo b", "undo a", "redo a", "redo b", "redo c"};
    EXPECT_EQ(trace, expected);
    trace.clear();
    manager->deleteObject();
    // Deleting the manager reaches the actions through both compounds: a, b and c each leave one
    // entry, and compounds leave none.
    EXPECT_EQ(trace.size(), 3u);
}

TEST_F(Undo, RedoNameAndRedoActionCountFromOppositeEnds)
{
    eval("$m = new UndoManager(UndoEnds);"
         "$x = new UndoScriptAction() { actionName = \"x\"; }; $x.addToManager(UndoEnds);"
         "$y = new UndoScriptAction() { actionName = \"y\"; }; $y.addToManager(UndoEnds);"
         "UndoEnds.undo(); UndoEnds.undo();");
    // The redo stack holds y (bottom) then x (next to redo).
    EXPECT_EQ(eval("return UndoEnds.getRedoName(0);"), "x");
    // Index 0 is the bottom of the stack for getRedoAction but the next step to redo for
    // getRedoName, so the same index means different actions here.
    EXPECT_EQ(eval("return UndoEnds.getRedoAction(0) == $y;"), "1");
    // Two actions are on the stack, so index 2 is out of range: the name is empty and the action
    // id is -1.
    EXPECT_EQ(eval("return UndoEnds.getRedoName(2) @ \"|\" @ UndoEnds.getRedoAction(2);"), "|-1");
    eval("UndoEnds.delete();");
}

TEST_F(Undo, NewActionClearsRedoAndDeletedActionsLeaveTheStacks)
{
    std::vector<std::string> trace;
    auto* manager = new UndoManager;
    ASSERT_TRUE(manager->addToSim());
    // Counts the removal callback, which the deletion from outside must raise exactly once.
    Con::evaluateText("function UndoManager::onRemoveUndo(%this) { $removed++; } $removed = 0;");

    manager->addAction(new TraceAction(trace, "kept"));
    auto* direct = new TraceAction(trace, "direct");
    manager->addAction(direct);
    // Moves "direct" to the redo stack, so the deletion below has to be noticed there and not just
    // on the undo stack.
    manager->undo();
    EXPECT_EQ(manager->getRedoCount(), 1u);
    // An action handed over without a link, deleted from elsewhere, leaves the stack.
    delete direct;
    EXPECT_EQ(manager->getRedoCount(), 0u);
    EXPECT_EQ(var("$removed"), "1");

    auto* linked = new TraceAction(trace, "linked");
    linked->addToManager(manager);
    manager->undo();
    // With "linked" waiting to be redone, a new action makes that step unreachable, so the redo
    // stack is emptied and "linked" is deleted.
    manager->addAction(new TraceAction(trace, "new"));
    EXPECT_EQ(manager->getRedoCount(), 0u);
    EXPECT_EQ(trace.back(), "~linked");
    manager->deleteObject();
}

TEST_F(Undo, PopWithoutCompoundAndDiscardedCompounds)
{
    std::vector<std::string> trace;
    auto* manager = new UndoManager;
    manager->assignName("UndoPops");
    ASSERT_TRUE(manager->addToSim());
    {
        test::LogCapture log;
        manager->popCompound(false);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "UndoManager::popCompound - no compound on stack (UndoPops) "));
    }
    manager->pushCompound("gone");
    manager->addAction(new TraceAction(trace, "child"));
    // Discarding deletes the compound with its children. The trace holds just "~child", so the
    // child is not undone first.
    manager->popCompound(true);
    EXPECT_EQ(trace, std::vector<std::string>{"~child"});
    manager->pushCompound("empty");
    // A compound without children is not put on the stack, so no undo step appears that would do
    // nothing.
    manager->popCompound(false);
    EXPECT_EQ(manager->getUndoCount(), 0u);

    // clearAll leaves an open compound alone.
    manager->pushCompound("open");
    manager->clearAll();
    EXPECT_EQ(manager->getCompoundCount(), 1u);
    manager->deleteObject();
}

TEST_F(Undo, ScriptCompoundAndDefaultManager)
{
    eval("$m = new UndoManager(UndoScripted);"
         "$c = UndoScripted.pushCompound();"
         "$a = new UndoScriptAction(); $a.addToManager(UndoScripted);"
         "UndoScripted.popCompound();");
    // The result joins isObject, the undo count and the bracketed name: 1, 1 and an empty name
    // make "11[]". The compound keeps its id after the pop, so $c still refers to it.
    EXPECT_EQ(eval("return isObject($c) @ UndoScripted.getUndoCount() @ \"[\" @ $c.actionName @ \"]\";"),
              "11[]");
    // A manager name that finds no object makes the action go to DefaultUndoManager, which is in
    // RootGroup.
    eval("$d = new UndoScriptAction(); $d.addToManager(\"NoSuchManager\");");
    EXPECT_EQ(eval("return DefaultUndoManager.getUndoCount();"), "1");
    EXPECT_EQ(eval("return DefaultUndoManager.getGroup().getName();"), "RootGroup");
    eval("UndoScripted.delete();");
}

// Each action has one owner: a second owner would delete it again.
TEST_F(Undo, AnActionHeldOnceIsRefusedAnywhereElse)
{
    test::LogCapture log;
    // UndoOuter accepts UndoTwice and UndoInner. It refuses UndoTwice a second time, itself, and
    // UndoStacked, which the manager already holds. UndoInner must not take UndoOuter either, as
    // that would close a cycle. The first addToManager of UndoOuter succeeds and the second is
    // refused.
    eval("$m = new UndoManager(UndoOwners);"
         "$c = new CompoundUndoAction(UndoOuter); $d = new CompoundUndoAction(UndoInner);"
         "$a = new UndoScriptAction(UndoTwice);"
         "$c.addAction($a); $c.addAction($a); $c.addAction($c);"
         "$c.addAction($d); $d.addAction($c);"
         "$s = new UndoScriptAction(UndoStacked); $s.addToManager(UndoOwners); $c.addAction($s);"
         "$c.addToManager(UndoOwners); $c.addToManager(UndoOwners);");
    // The messages name actions by id, so the ids are fetched while the objects still exist.
    const std::string twice = eval("return UndoTwice.getId();");
    const std::string stacked = eval("return UndoStacked.getId();");
    const std::string outer = eval("return UndoOuter.getId();");
    const std::string held = " already belongs to a compound or an undo stack";
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "CompoundUndoAction::addAction - the action " + twice + held));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "CompoundUndoAction::addAction - a compound cannot hold itself"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "CompoundUndoAction::addAction - the action " + stacked + held));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "UndoManager::addAction - the action " + outer + held));
    // The stack holds UndoStacked and UndoOuter. Had UndoInner taken UndoOuter, the manager would
    // have refused it and the count would be 1.
    EXPECT_EQ(eval("return UndoOwners.getUndoCount();"), "2");

    auto* compound = static_cast<CompoundUndoAction*>(Sim::lookupObject("UndoOuter"));
    ASSERT_NE(compound, nullptr);
    // The children are UndoTwice and UndoInner; the refused calls added nothing.
    EXPECT_EQ(compound->getChildCount(), 2u);
    // Deleting the manager deletes every action once; the sanitizers see a second free.
    eval("UndoOwners.delete();");
    EXPECT_EQ(eval("return isObject(UndoTwice) @ isObject(UndoInner) @ isObject(UndoOuter) @ "
                   "isObject(UndoStacked);"),
              "0000");
}

TEST_F(Undo, AnEngineActionMovesOnlyAfterItsHolderLetItGo)
{
    std::vector<std::string> trace;
    auto* manager = new UndoManager;
    ASSERT_TRUE(manager->addToSim());
    auto* first = new CompoundUndoAction("first");
    auto* second = new CompoundUndoAction("second");
    auto* action = new TraceAction(trace, "a");
    {
        test::LogCapture log;
        // The first compound becomes the holder, so the next two calls must be refused and leave
        // the action where it is.
        first->addAction(action);
        second->addAction(action);
        manager->addAction(action);
    }
    EXPECT_EQ(action->getHolder(), first);
    EXPECT_EQ(second->getChildCount(), 0u);
    EXPECT_EQ(manager->getUndoCount(), 0u);
    manager->addAction(first);
    // Adding the compound makes the manager its holder, and the action inside moves along with it.
    EXPECT_EQ(first->getHolder(), manager);
    // Nothing ever took this compound, so the test still owns it and deletes it. The action was
    // refused there and survives.
    delete second;
    manager->deleteObject();
    EXPECT_EQ(trace, std::vector<std::string>{"~a"});
}
