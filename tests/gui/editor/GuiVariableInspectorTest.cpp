/*
 * Drives a variable inspector through script calls and checks the rows it builds from console
 * globals, the edits those rows write back, and the calls it turns down. The fixture seeds four
 * globals and puts the inspector on the canvas; a test then calls loadVars with a pattern and
 * looks rows up by caption. Values are read back through scripts or the console, so a check covers
 * what a script would see. Globals are shared by the whole process, so the fixture removes its own
 * when a test ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gui/controls/guiStackCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspectorField.h"
#include "gui/editor/guiVariableInspector.h"
#include "gui/guiScreenTest.h"
#include "support/logCapture.h"

namespace
{
class GuiVariableInspectorTest : public test::GuiScreenTest
{
protected:
    GuiVariableInspectorTest()
    {
        // Rows take the keyboard focus only through a profile that lets them.
        Con::evaluateText("if (!isObject(GuiInspectorTextEditProfile))"
                          "  new GuiControlProfile(GuiInspectorTextEditProfile) { canKeyFocus = true; };");
        mInspector = new GuiVariableInspector();
        EXPECT_TRUE(mInspector->addToSim("VarInsp"));
        mInspector->setExtent(Point2I(300, 400));
        mCanvas->setContent(mInspector);
        // Names in mixed case, so the listing's order is not the byte order.
        Con::setVariable("$pref::VarTest::zeta", "z");
        // Byte order would put Beta first, since 'B' (66) sorts before 'a' (97); ignoring case
        // gives alpha, Beta, zeta.
        Con::setVariable("$pref::VarTest::Beta", "b");
        Con::setVariable("$pref::VarTest::alpha", "a");
        // Shares the VarTest part but not the prefix, so a listing that matched too loosely would
        // show it as an extra row.
        Con::setVariable("$notPref::VarTest::other", "o");
    }
    ~GuiVariableInspectorTest() override
    {
        // The last name is set by just one test. Left behind, it would add a fourth row to tests
        // that count three.
        for (const char* name : {"$pref::VarTest::zeta", "$pref::VarTest::Beta", "$pref::VarTest::alpha",
                                 "$notPref::VarTest::other", "$pref::VarTest::late"})
            (void)Con::removeVariable(name);
    }

    static std::string call(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }

    // Flattens the groups in display order and reads them afresh on each call. The pointers go
    // stale at the next loadVars, which replaces the group.
    std::vector<GuiInspectorField*> rows() const
    {
        std::vector<GuiInspectorField*> out;
        for (GuiInspectorGroup* group : mInspector->getGroups())
            for (GuiInspectorField* field : group->getFields())
                out.push_back(field);
        return out;
    }
    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (GuiInspectorField* field : rows())
            out.emplace_back(field->getCaption().c_str());
        return out;
    }
    /// The text a row's edit box shows, as scripts read it.
    static std::string shown(GuiTextEditCtrl* edit)
    {
        // Addressing the control by id lets the script reach it without a name.
        return call("return " + std::to_string(edit->getId()) + ".getText();");
    }
    // Null when the row's edit control is not a text edit. The field itself must not be null.
    static GuiTextEditCtrl* editOf(GuiInspectorField* field)
    {
        return dynamic_cast<GuiTextEditCtrl*>(field->getEditControl());
    }
    // Compares case-sensitively, unlike loadVars patterns, so the caption must be spelled as the
    // variable was set. Null when no row has it.
    GuiInspectorField* row(const char* caption) const
    {
        for (GuiInspectorField* field : rows())
            if (std::string(field->getCaption().c_str()) == caption)
                return field;
        return nullptr;
    }

    GuiVariableInspector* mInspector = nullptr;
};

TEST_F(GuiVariableInspectorTest, LoadVarsListsTheMatchingGlobalsSortedWithTheirValues)
{
    call("VarInsp.loadVars(\"$pref::VarTest::*\");");
    ASSERT_EQ(mInspector->getGroups().size(), 1u);
    GuiInspectorGroup* group = mInspector->getGroups()[0];
    EXPECT_EQ(group->getCaption(), String("Global Variables"));
    EXPECT_EQ(std::string(group->getDataField(StringTable::get().insert("hideHeader"), nullptr)), "1");
    EXPECT_EQ(group->getParent(), mInspector);
    EXPECT_EQ(captions(), (std::vector<std::string>{"$pref::VarTest::alpha", "$pref::VarTest::Beta",
                                                    "$pref::VarTest::zeta"}));

    GuiInspectorField* beta = row("$pref::VarTest::Beta");
    ASSERT_NE(beta, nullptr);
    GuiTextEditCtrl* edit = editOf(beta);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(shown(edit), "b");
    // Rows hang under the group's stack, not directly under the group.
    EXPECT_EQ(beta->getParent(), group->getStack());
    // Enter and focus loss both send the typed text through the row.
    const std::string command = std::to_string(beta->getId()) + ".apply(" + std::to_string(edit->getId()) +
                                ".getText());";
    // With row id 1203 and edit id 1204 the command reads "1203.apply(1204.getText());", so the
    // text is fetched when the command runs, not when the row is built.
    EXPECT_EQ(std::string(edit->getDataField(StringTable::get().insert("altCommand"), nullptr)), command);
    EXPECT_EQ(std::string(edit->getDataField(StringTable::get().insert("validate"), nullptr)), command);

    // "?" is one character; letters match without case.
    call("VarInsp.loadVars(\"$PREF::vartest::?eta\");");
    // "?eta" takes Beta and zeta but not alpha, and the captions keep the case of the variables
    // rather than that of the pattern.
    EXPECT_EQ(captions(), (std::vector<std::string>{"$pref::VarTest::Beta", "$pref::VarTest::zeta"}));
}

TEST_F(GuiVariableInspectorTest, EnterAndFocusLossAssignTheGlobal)
{
    call("VarInsp.loadVars(\"$pref::VarTest::*\");");
    GuiTextEditCtrl* alpha = editOf(row("$pref::VarTest::alpha"));
    GuiTextEditCtrl* zeta = editOf(row("$pref::VarTest::zeta"));
    ASSERT_TRUE(alpha && zeta);

    // Focus is set on alpha first so that moving it to zeta, and later back, gives each box a real
    // loss of focus.
    alpha->setFirstResponder();
    alpha->setText("first");
    GuiInputEvent enter;
    enter.keyCode = 3;
    (void)alpha->onKeyDown(enter);
    EXPECT_EQ(std::string(Con::getVariableText("$pref::VarTest::alpha")), "first");

    zeta->setFirstResponder();
    zeta->setText("second");
    alpha->setFirstResponder(); // zeta loses the focus
    EXPECT_EQ(std::string(Con::getVariableText("$pref::VarTest::zeta")), "second");
    EXPECT_EQ(shown(zeta), "second");

    // A row's value is what the variable held when it was shown, until it applies or is rebuilt.
    Con::setVariable("$pref::VarTest::Beta", "changed elsewhere");
    EXPECT_EQ(shown(editOf(row("$pref::VarTest::Beta"))), "b");
}

TEST_F(GuiVariableInspectorTest, AConstantRefusesTheEditAndShowsItsValueAgain)
{
    static const std::int32_t kLocked = 7;
    // The console receives the address of the value, and static storage keeps that address valid
    // after the test body returns.
    ASSERT_NE(Con::addConstant("$pref::VarTest::locked", &kLocked), nullptr);
    call("VarInsp.loadVars(\"$pref::VarTest::lock*\");");
    GuiInspectorField* locked = row("$pref::VarTest::locked");
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(shown(editOf(locked)), "7");

    test::LogCapture log;
    // Put 9 in the box first: the final check for "7" then proves that the refused edit rewrote
    // the box, not that it was never touched.
    editOf(locked)->setText("9");
    call(std::to_string(locked->getId()) + ".apply(\"9\");");
    EXPECT_TRUE(log.contains("Cannot assign value to constant '$pref::VarTest::locked'."));
    EXPECT_EQ(std::string(Con::getVariableText("$pref::VarTest::locked")), "7");
    EXPECT_EQ(shown(editOf(locked)), "7");
    (void)Con::removeVariable("$pref::VarTest::locked");
}

TEST_F(GuiVariableInspectorTest, EachLoadReplacesTheGroupAndPatternsWithoutDollarListNothing)
{
    call("VarInsp.loadVars(\"$pref::VarTest::*\");");
    GuiInspectorGroup* first = mInspector->getGroups()[0];
    // Keep the id, because the reload destroys the group and the pointer may not be used
    // afterwards.
    const SimObjectId firstId = first->getId();
    Con::setVariable("$pref::VarTest::late", "l");
    call("VarInsp.loadVars(\"$pref::VarTest::*\");");
    ASSERT_EQ(mInspector->getGroups().size(), 1u);
    EXPECT_EQ(Sim::lookupObject(std::to_string(firstId).c_str()), nullptr);
    // Three seeded globals plus the late one.
    EXPECT_EQ(captions().size(), 4u);
    EXPECT_NE(row("$pref::VarTest::late"), nullptr);

    for (const char* pattern : {"", "pref::VarTest::*"})
    {
        call(std::string("VarInsp.loadVars(\"") + pattern + "\");");
        // A pattern that lists nothing still leaves one group, just without rows, so the previous
        // rows are cleared too.
        ASSERT_EQ(mInspector->getGroups().size(), 1u) << pattern;
        EXPECT_TRUE(captions().empty()) << pattern;
    }
}

TEST_F(GuiVariableInspectorTest, ObjectMethodsAndWrongCallsChangeNothing)
{
    call("VarInsp.loadVars(\"$pref::VarTest::*\");");
    auto* thing = new SimObject();
    ASSERT_TRUE(thing->addToSim("VarInspThing"));
    call("VarInsp.inspect(VarInspThing); VarInsp.refresh();");
    // The inspector takes no target from inspect, and refresh keeps the three rows already listed.
    EXPECT_EQ(mInspector->getTargetCount(), 0);
    EXPECT_EQ(captions().size(), 3u);
    thing->deleteObject();

    test::LogCapture log;
    call("VarInsp.loadVars();");
    call("VarInsp.loadVars(\"a\", \"b\");");
    // Too few or too many arguments leave the current listing alone instead of emptying it.
    EXPECT_EQ(captions().size(), 3u);
    bool usage = false;
    // Scan every captured line, as the usage text may sit among other messages; one hit from
    // either call is enough.
    for (const auto& line : log.lines())
        usage = usage || line.text.find("loadVars( searchString )") != std::string::npos;
    EXPECT_TRUE(usage);

    // A row made without its inspector refuses registration.
    auto* orphan = new GuiInspectorVariableField();
    // Registration fails, so the test still owns the object and frees it with plain delete,
    // whereas the registered object above goes through deleteObject.
    EXPECT_FALSE(orphan->addToSim());
    EXPECT_TRUE(log.contains("GuiInspectorVariableField::onAdd - Fail - No inspector"));
    delete orphan;
}
} // namespace
