/*
 * Drives an inspector's dynamic-field rows through console script and checks the objects' fields,
 * the rows shown and the callbacks raised. The fixture puts one inspector on the canvas, makes the
 * inspected objects from script and deletes them afterwards. Script handlers append to $dynLog, so
 * a test clears it, acts, then compares the whole string, which catches a missing, extra or
 * reordered callback. Row and group pointers hold only until the next rebuild and are then looked
 * up again. The delete button defers its rebuild, so simulated time has to be advanced before
 * those rows go.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "gui/buttons/guiBitmapButtonCtrl.h"
#include "gui/controls/guiStackCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorDynamicField.h"
#include "gui/guiScreenTest.h"
#include "support/logCapture.h"

namespace
{
// Every callback the rows raise appends a line to $dynLog.
constexpr const char* kDynamicFieldLogScript =
    "function GuiInspector::onBeginCompoundEdit(%this) { $dynLog = $dynLog @ \"begin;\"; }"
    "function GuiInspector::onEndCompoundEdit(%this) { $dynLog = $dynLog @ \"end;\"; }"
    "function GuiInspector::beginCompoundUndo(%this) { $dynLog = $dynLog @ \"beginUndo;\"; }"
    "function GuiInspector::endCompoundUndo(%this) { $dynLog = $dynLog @ \"endUndo;\"; }"
    "function GuiInspector::onFieldAdded(%this, %id, %f) { $dynLog = $dynLog @ \"added \" @ %id.getName() @ \" \" @ %f @ \";\"; }"
    "function GuiInspector::onFieldRemoved(%this, %id, %f) { $dynLog = $dynLog @ \"removed \" @ %id.getName() @ \" \" @ %f @ \";\"; }"
    "function GuiInspector::onFieldRenamed(%this, %id, %o, %n) { $dynLog = $dynLog @ \"renamed \" @ %id.getName() @ \" \" @ %o @ \" \" @ %n @ \";\"; }"
    "function GuiInspector::onInspectorFieldModified(%this, %id, %f, %old, %new)"
    "{ $dynLog = $dynLog @ \"mod \" @ %id.getName() @ \" \" @ %f @ \" \" @ %old @ \" \" @ %new @ \";\"; }";

class GuiInspectorDynamicFieldTest : public test::GuiScreenTest
{
protected:
    GuiInspectorDynamicFieldTest()
    {
        // The handlers are defined before the inspector exists, and the log is emptied so that the
        // first comparison does not depend on what $dynLog held before.
        Con::evaluateText(kDynamicFieldLogScript);
        Con::setVariable("$dynLog", "");
        mInspector = new GuiInspector();
        // Registration gives the inspector the name DynInsp that the test scripts use. A
        // constructor cannot use the fatal ASSERT macros, hence EXPECT.
        EXPECT_TRUE(mInspector->addToSim("DynInsp"));
        mInspector->setExtent(Point2I(300, 400));
        mCanvas->setContent(mInspector);
    }
    ~GuiInspectorDynamicFieldTest() override
    {
        // An object that was deleted during the test yields null from its weak reference and is
        // skipped, so nothing is deleted twice.
        for (const WeakRefPtr<SimObject>& object : mMade)
            if (SimObject* live = object.getPointer())
                live->deleteObject();
        Con::evaluateText("if (isObject(DynInspHandler)) DynInspHandler.delete();");
    }

    // The fields text is pasted between the braces of a script object, so it must hold complete
    // statements, each with its semicolon, such as "dynShared = 3;". An empty string makes an
    // object with no dynamic fields. The destructor deletes the object, so callers must not.
    SimObject* make(const char* name, const std::string& fields)
    {
        Con::evaluateText((std::string("new ScriptObject(") + name + ") { " + fields + " };").c_str());
        SimObject* object = Sim::lookupObject(name);
        EXPECT_NE(object, nullptr) << name;
        mMade.push_back(WeakRefPtr<SimObject>(object));
        return object;
    }
    static std::string call(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string log() { return Con::getVariableText("$dynLog"); }
    static void clearLog() { Con::setVariable("$dynLog", ""); }

    // Searches the current groups on each call instead of keeping a pointer, because inspecting
    // again can replace them. The result is null when the inspector has no such group.
    GuiInspectorDynamicGroup* dynamicGroup() const
    {
        for (GuiInspectorGroup* group : mInspector->getGroups())
            if (auto* dynamic = dynamic_cast<GuiInspectorDynamicGroup*>(group))
                return dynamic;
        return nullptr;
    }
    // Gives the names in the group's own order. No group and a group without rows both give an
    // empty list, so a test that cares about the difference has to check dynamicGroup() too.
    std::vector<std::string> rowNames() const
    {
        std::vector<std::string> out;
        if (GuiInspectorDynamicGroup* group = dynamicGroup())
            for (GuiInspectorField* field : group->getFields())
                out.emplace_back(field->getIndexedFieldName().c_str());
        return out;
    }
    // The comparison is case sensitive, and a row of another class also gives null. Take the
    // pointer again after a rebuild.
    GuiInspectorDynamicField* row(const char* name) const
    {
        if (GuiInspectorDynamicGroup* group = dynamicGroup())
            for (GuiInspectorField* field : group->getFields())
                if (std::string(field->getIndexedFieldName().c_str()) == name)
                    return dynamic_cast<GuiInspectorDynamicField*>(field);
        return nullptr;
    }
    // A missing field and an empty one both read as "", which is how the tests recognise a removed
    // field.
    static std::string field(SimObject* object, const char* name)
    {
        const char* value = object->getDataField(StringTable::get().insert(name), nullptr);
        return value ? value : "";
    }
    // Asks for the text through script by object id, so one helper can read both the rename box
    // and the value control from a plain GuiControl pointer.
    static std::string shown(GuiControl* edit)
    {
        return call("return " + std::to_string(edit->getId()) + ".getText();");
    }

    std::vector<WeakRefPtr<SimObject>> mMade;
    GuiInspector* mInspector = nullptr;
};

TEST_F(GuiInspectorDynamicFieldTest, TheGroupListsSharedFieldsInNaturalOrderAfterTheOthers)
{
    // DynB lacks dynOnlyHere, so the two targets have just dynShared in common and one row is
    // expected.
    make("DynA", "dynOnlyHere = 1; dynShared = 2;");
    make("DynB", "dynShared = 3;");
    call("DynInsp.inspect(DynA); DynInsp.addInspect(DynB);");
    ASSERT_NE(dynamicGroup(), nullptr);
    EXPECT_EQ(mInspector->getGroups().last(), dynamicGroup());
    EXPECT_EQ(dynamicGroup()->getCaption(), String("Dynamic Fields"));
    EXPECT_EQ(rowNames(), std::vector<std::string>{"dynShared"});

    // Digit runs compare as numbers, giving 1, 2, 10. A plain text comparison would put dynItem10
    // before dynItem2.
    make("DynItems", "dynItem10 = x; dynItem2 = y; DynItem1 = z;");
    call("DynInsp.inspect(DynItems);");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"DynItem1", "dynItem2", "dynItem10"}));

    // The add button stays the stack's last child across rebuilds.
    GuiStackControl* stack = dynamicGroup()->getStack();
    EXPECT_EQ(stack->at(stack->size() - 1), dynamicGroup()->getAddButton());
    call(std::to_string(dynamicGroup()->getId()) + ".inspectGroup();");
    EXPECT_EQ(stack->at(stack->size() - 1), dynamicGroup()->getAddButton());
    // Three rows and the add button make four, so the rebuild neither kept old rows nor added a
    // second button.
    EXPECT_EQ(stack->size(), 4u);

    // A row: rename box over the caption, value and delete button beside it.
    GuiInspectorDynamicField* item2 = row("dynItem2");
    ASSERT_NE(item2, nullptr);
    ASSERT_NE(item2->getRenameEdit(), nullptr);
    EXPECT_EQ(shown(item2->getRenameEdit()), "dynItem2");
    EXPECT_EQ(shown(item2->getEditControl()), "y");
    // The rename box already shows the name, so the caption is empty and the name is not drawn
    // twice.
    EXPECT_EQ(item2->getCaption(), StringTable::get().getEmptyName());
    ASSERT_NE(item2->getRemoveButton(), nullptr);
    EXPECT_EQ(item2->getRemoveButton()->getPosition(), Point2I(item2->getExtent().x - 20, 2));

    // The leading minus excludes the group with that caption. The filter has to be set before the
    // next inspection, which builds the groups.
    mInspector->setDataField(StringTable::get().insert("groupFilters"), nullptr, "-Dynamic Fields");
    call("DynInsp.inspect(\"\"); DynInsp.inspect(DynItems);");
    EXPECT_EQ(dynamicGroup(), nullptr);
}

TEST_F(GuiInspectorDynamicFieldTest, AddingFindsAFreeNameOnEveryTargetInsideOneCompoundEdit)
{
    SimObject* a = make("DynA", "");
    SimObject* b = make("DynB", "");
    call("DynInsp.inspect(DynA); DynInsp.addInspect(DynB);");
    clearLog();
    call(std::to_string(dynamicGroup()->getId()) + ".addDynamicField();");
    EXPECT_EQ(log(), "begin;added DynA dynamicField;added DynB dynamicField;end;");
    EXPECT_EQ(field(a, "dynamicField"), "defaultValue");
    EXPECT_EQ(field(b, "dynamicField"), "defaultValue");
    clearLog();
    // The plain name is now taken on both targets, so the search moves on to a three-digit suffix,
    // starting at 001.
    call(std::to_string(dynamicGroup()->getId()) + ".addDynamicField();");
    EXPECT_EQ(log(), "begin;added DynA dynamicField001;added DynB dynamicField001;end;");
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"dynamicField", "dynamicField001"}));

    // With every name taken on the first target, nothing is added.
    std::string taken = "dynamicField = 1;";
    // Pads to three digits: 7 becomes 007 and 42 becomes 042. With the bare name, that takes all
    // 100 candidates.
    for (int i = 1; i <= 99; ++i)
        taken += "dynamicField" + std::string(i < 10 ? "00" : "0") + std::to_string(i) + " = 1;";
    SimObject* full = make("DynFull", taken);
    call("DynInsp.inspect(DynFull);");
    clearLog();
    test::LogCapture capture;
    call(std::to_string(dynamicGroup()->getId()) + ".addDynamicField();");
    // Not even "begin;" is logged, so the name search has to finish before the compound edit is
    // opened.
    EXPECT_EQ(log(), "");
    EXPECT_EQ(rowNames().size(), 100u);
    EXPECT_EQ(field(full, "dynamicField100"), "");
    bool warned = false;
    // Looks just for the function name, so the wording of the warning can change without failing
    // the test.
    for (const auto& line : capture.lines())
        warned = warned || line.text.find("GuiInspectorDynamicGroup::addDynamicField") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(GuiInspectorDynamicFieldTest, ValuesApplyToEveryTargetAndTheDeleteButtonRebuildsLater)
{
    SimObject* a = make("DynA", "dynNote = old;");
    SimObject* b = make("DynB", "dynNote = other;");
    call("DynInsp.inspect(DynA); DynInsp.addInspect(DynB);");
    GuiInspectorDynamicField* note = row("dynNote");
    ASSERT_NE(note, nullptr);
    clearLog();
    // Each target reports its own previous value, "old" for DynA and "other" for DynB, inside one
    // undo pair.
    call(std::to_string(note->getId()) + ".apply(\"new\");");
    EXPECT_EQ(log(), "beginUndo;mod DynA dynNote old new;mod DynB dynNote other new;endUndo;");
    EXPECT_EQ(field(a, "dynNote"), "new");

    // Targets that hold the value are left alone inside an empty compound step.
    clearLog();
    call(std::to_string(note->getId()) + ".apply(\"new\");");
    EXPECT_EQ(log(), "beginUndo;endUndo;");
    clearLog();
    // Changes DynB without going through the row. DynA still holds "new", so the next apply has
    // one target to modify.
    b->setDataField(StringTable::get().insert("dynNote"), nullptr, "differs");
    call(std::to_string(note->getId()) + ".apply(\"new\");");
    EXPECT_EQ(log(), "beginUndo;mod DynB dynNote differs new;endUndo;");

    // The delete button clears the field everywhere; the rows go 1 ms later.
    clearLog();
    // The command clears the value at once but schedules the rebuild. The button belongs to the
    // row being rebuilt, so an immediate rebuild would remove it while its own action is still
    // running.
    const std::string command =
        note->getRemoveButton()->getDataField(StringTable::get().insert("command"), nullptr);
    EXPECT_EQ(command, std::to_string(note->getId()) + ".apply(\"\");" + std::to_string(dynamicGroup()->getId()) +
                           ".schedule(1,\"inspectGroup\");");
    note->getRemoveButton()->onAction();
    // Applying an empty value is reported as a removal, not as a modification to "".
    EXPECT_EQ(log(), "beginUndo;removed DynA dynNote;removed DynB dynNote;endUndo;");
    EXPECT_EQ(field(a, "dynNote"), "");
    EXPECT_EQ(field(b, "dynNote"), "");
    EXPECT_EQ(rowNames(), std::vector<std::string>{"dynNote"});
    // The row still knows its field by name after the entry went.
    EXPECT_EQ(std::string(note->getData(0)), "");
    // Reaching the scheduled time runs inspectGroup, which drops the row. The old note pointer
    // must not be used after this.
    Sim::advanceTime(1);
    EXPECT_TRUE(rowNames().empty());

    // A rebuild of the whole inspector before the scheduled one leaves nothing dangling.
    Con::evaluateText("DynA.dynNote = again; DynB.dynNote = again;");
    call("DynInsp.inspect(\"\"); DynInsp.inspect(DynA); DynInsp.addInspect(DynB);");
    note = row("dynNote");
    ASSERT_NE(note, nullptr);
    // Queues a rebuild for the present group. The next line inspects afresh before time moves, so
    // the event falls due after the inspector's contents have been replaced.
    note->getRemoveButton()->onAction();
    call("DynInsp.inspect(\"\"); DynInsp.inspect(DynA);");
    Sim::advanceTime(1);
    EXPECT_TRUE(rowNames().empty());
}

TEST_F(GuiInspectorDynamicFieldTest, RenamesMoveTheWholeValueAndRefuseWhatALevelCannotHold)
{
    // 1 << 20 is 1,048,576 characters, enough to expose a rename that copies the value through a
    // fixed-size buffer.
    const std::string big(1 << 20, 'v');
    SimObject* a = make("DynA", "dynNote = small;");
    a->setDataField(StringTable::get().insert("dynNote"), nullptr, big.c_str());
    call("DynInsp.inspect(DynA);");
    GuiInspectorDynamicField* note = row("dynNote");
    ASSERT_NE(note, nullptr);
    clearLog();
    call(std::to_string(note->getId()) + ".renameField(\"dynWeight\");");
    // A rename raises one event of its own, with no added or removed entry beside it.
    EXPECT_EQ(log(), "renamed DynA dynNote dynWeight;");
    EXPECT_EQ(field(a, "dynWeight"), big);
    EXPECT_EQ(field(a, "dynNote"), "");
    // The same row object now answers to the new name, so a rename needs no rebuild and the
    // pointer stays usable.
    EXPECT_EQ(std::string(note->getFieldName().c_str()), "dynWeight");

    test::LogCapture capture;
    // Field names stand unquoted in object script, as in "dynNote = small;", so a space, a quote
    // with a semicolon, or a leading digit would not read back as one name.
    for (const char* bad : {"a b", "x\";", "9lives"})
    {
        clearLog();
        // Called directly because the quote in the second name would end the string literal of a
        // script call.
        note->renameField(bad);
        EXPECT_EQ(log(), "") << bad;
        EXPECT_TRUE(capture.contains("GuiInspectorDynamicField::renameField - Invalid field name specified!")) << bad;
        EXPECT_EQ(shown(note->getRenameEdit()), "dynWeight") << bad;
    }
    EXPECT_EQ(field(a, "dynWeight"), big);
    // Another letter case is the same name; an empty box never calls the rename.
    note->renameField("DYNWEIGHT");
    EXPECT_EQ(std::string(note->getFieldName().c_str()), "dynWeight");
    note->getRenameEdit()->setText("");
    // Runs the script stored in the box's validate field by hand, which exercises the empty-text
    // check without keyboard focus.
    call(note->getRenameEdit()->getDataField(StringTable::get().insert("validate"), nullptr));
    EXPECT_EQ(field(a, "dynWeight"), big);
}

TEST_F(GuiInspectorDynamicFieldTest, ARenameOntoADeclaredFieldAsksTheScriptOrLogsAndShowsTheOldName)
{
    SimObject* a = make("DynA", "dynNote = n;");
    call("DynInsp.inspect(DynA);");
    GuiInspectorDynamicField* note = row("dynNote");
    ASSERT_NE(note, nullptr);

    test::LogCapture capture;
    // Puts the refused name in the box as if typed. Otherwise the later check for "dynNote" would
    // pass even if the row restored nothing.
    note->getRenameEdit()->setText("class");
    note->renameField("class");
    EXPECT_TRUE(capture.contains("GuiInspectorDynamicField::renameField - field 'class' is already defined on " +
                                 std::to_string(a->getId()) + ":ScriptObject (DynA)"));
    EXPECT_EQ(shown(note->getRenameEdit()), "dynNote");
    EXPECT_EQ(field(a, "dynNote"), "n");

    // Defined only now, because the first half of the test needs the callback absent to reach the
    // log message.
    Con::evaluateText("function GuiInspector::onFieldRenameAlreadyDefined(%this, %id, %o, %n)"
                      "{ $dynLog = $dynLog @ \"defined \" @ %o @ \" \" @ %n @ \";\"; }");
    clearLog();
    note->renameField("class");
    EXPECT_EQ(log(), "defined dynNote class;");
    EXPECT_EQ(field(a, "dynNote"), "n");
    // An empty body replaces the logging one, so a later call of this callback leaves $dynLog
    // alone.
    Con::evaluateText("function GuiInspector::onFieldRenameAlreadyDefined(%this, %id, %o, %n) {}");
}
} // namespace
