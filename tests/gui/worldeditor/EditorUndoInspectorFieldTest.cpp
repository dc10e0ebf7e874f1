// The inspector's field undo step: it swaps the kept text with the field's,
// refreshes the row of the inspector that shows the object first, and treats
// "(null)" in any case as no index.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorField.h"
#include "gui/guiScreenTest.h"
#include "gui/worldeditor/inspectorFieldUndoAction.h"

namespace
{
// An object with one number field and hooks that count inspector applies.
class FieldUndoFixtureObject : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<FieldUndoFixtureObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        // The offset ties the script name "enabledCount" to mEnabledCount, so a write through the
        // console field lands in the member that the tests read directly.
        addTypedField("enabledCount", TypeS32, fieldOffset(&FieldUndoFixtureObject::mEnabledCount));
        Parent::registerFields();
    }
    // The hooks append to one string, so a test sees the order of the calls as well as their
    // number: one complete apply reads "pre;post;".
    void inspectPreApply() override { mHooks += "pre;"; }
    void inspectPostApply() override { mHooks += "post;"; }

    std::int32_t mEnabledCount = 0;
    std::string mHooks;
};
} // namespace

// The third argument names SimObject's class rep as the parent, in step with the Parent alias
// through which registerFields adds the inherited fields.
ConcreteClassRep<FieldUndoFixtureObject> FieldUndoFixtureObject::sClassRep("FieldUndoFixtureObject",
                                                                           "TypeFieldUndoFixtureObject",
                                                                           &SimObject::sClassRep);

namespace
{
// Holds a canvas that shows an inspector and one named object outside any group. The tests drive
// the undo action by script under the names EufInspector and EufObject, and read results both from
// the C++ members and through the console.
class EditorUndoInspectorField : public test::GuiScreenTest
{
protected:
    EditorUndoInspectorField()
    {
        mInspector = new GuiInspector();
        EXPECT_TRUE(mInspector->addToSim("EufInspector"));
        mInspector->setExtent(Point2I(300, 400));
        mCanvas->setContent(mInspector);
        mObject = new FieldUndoFixtureObject();
        EXPECT_TRUE(mObject->addToSim("EufObject"));
    }
    // The object sits in no group, so the kernel's shutdown would not free it.
    ~EditorUndoInspectorField() override
    {
        if (mObject)
            mObject->deleteObject();
    }

    static std::string run(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    // Wraps the expression in a return statement, because run yields only what the evaluated text
    // returns.
    static std::string value(const std::string& expression) { return run("return " + expression + ";"); }
    // Asks the edit control for its text through its script getText, addressed by id. A missing
    // row, or one whose control is no text edit, gives "<no row>", which matches no number, so the
    // comparison fails instead of a null pointer being used.
    std::string shownText() const
    {
        GuiInspectorField* row = mInspector->findField("enabledCount");
        auto* edit = row ? dynamic_cast<GuiTextEditCtrl*>(row->getEditControl()) : nullptr;
        return edit ? value(std::string(edit->getIdString()) + ".getText()") : "<no row>";
    }

    GuiInspector* mInspector = nullptr;
    FieldUndoFixtureObject* mObject = nullptr;
};

TEST_F(EditorUndoInspectorField, UndoAndRedoSwapTheTextsAndRefreshTheRow)
{
    run("EufInspector.inspect(EufObject);");
    ASSERT_EQ(shownText(), "0");
    // The action starts with "1" kept while the object holds 0, so the two sides of the swap can
    // be told apart. The index is spelled "(NULL)" and must not become part of the field name.
    run("$eufAct = new InspectorFieldUndoAction() { inspectorGui = EufInspector; objectId = EufObject.getId();"
        "fieldName = \"enabledCount\"; fieldValue = \"1\"; arrayIndex = \"(NULL)\"; };");
    run("$eufAct.undo();");
    EXPECT_EQ(mObject->mEnabledCount, 1);
    // The old value has moved into the action. This is what lets redo be the same swap run once
    // more.
    EXPECT_EQ(value("$eufAct.fieldValue"), "0");
    EXPECT_EQ(shownText(), "1");
    // One undo gives exactly one pair of hooks, with the write between them.
    EXPECT_EQ(mObject->mHooks, "pre;post;");

    // The second swap puts 0 back in the object and 1 back in the action, which is the state
    // before the undo.
    run("$eufAct.redo();");
    EXPECT_EQ(mObject->mEnabledCount, 0);
    EXPECT_EQ(value("$eufAct.fieldValue"), "1");
    EXPECT_EQ(shownText(), "0");

    // Without an inspector the field still changes; the row stays as shown.
    run("$eufAct.inspectorGui = \"\"; $eufAct.undo();");
    EXPECT_EQ(mObject->mEnabledCount, 1);
    // The object now holds 1, but the row still has the 0 that the redo left there, since the
    // action had no inspector to refresh.
    EXPECT_EQ(shownText(), "0");
}

TEST_F(EditorUndoInspectorField, NullIndexInAnyCaseMeansNoIndex)
{
    // The expected field name is "note" followed by the index when there is one: "2" writes note2,
    // while an empty text or any spelling of "(null)" writes plain note.
    const struct
    {
        const char* index;
        const char* fieldWritten;
    } cases[] = {
        {"(NULL)", "note"}, {"(null)", "note"}, {"(Null)", "note"}, {"", "note"}, {"2", "note2"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Both fields are emptied in each round, so text left by the previous case cannot satisfy
        // the check, and the swap has a known empty text to take back.
        run("EufObject.note = \"\"; EufObject.note2 = \"\";");
        run(std::string("$eufAct = new InspectorFieldUndoAction() { objectId = EufObject.getId();"
                        "fieldName = \"note\"; fieldValue = \"kept\"; arrayIndex = \"") +
            c.index + "\"; }; $eufAct.undo();");
        EXPECT_EQ(value(std::string("EufObject.") + c.fieldWritten), "kept");
        EXPECT_EQ(value("$eufAct.fieldValue"), "");
        // The global is reused for the next case's action, so this one is deleted while the
        // variable still refers to it.
        run("$eufAct.delete();");
    }
}

TEST_F(EditorUndoInspectorField, AMissingObjectOrFieldChangesNothing)
{
    // Two ways to find no object, id 0 and an id that nothing here uses, and one valid object with
    // an empty field name.
    const char* setups[] = {
        "objectId = 0; fieldName = \"enabledCount\";",
        "objectId = 999999; fieldName = \"enabledCount\";",
        "objectId = EufObject.getId(); fieldName = \"\";",
    };
    for (const char* setup : setups)
    {
        SCOPED_TRACE(setup);
        // The setup text is pasted into the object's field block after fieldValue, so each action
        // keeps "5" and differs only in its target.
        run(std::string("$eufAct = new InspectorFieldUndoAction() { fieldValue = \"5\"; ") + setup +
            " }; $eufAct.undo(); $eufAct.redo();");
        EXPECT_EQ(mObject->mEnabledCount, 0);
        EXPECT_EQ(value("$eufAct.fieldValue"), "5");
        // Undo followed by redo would cancel out: 0 and "5" swap to 5 and "0", then back again.
        // The two value checks would pass even then, so the empty hook string is what shows that
        // no apply took place on the object.
        EXPECT_EQ(mObject->mHooks, "");
        run("$eufAct.delete();");
    }
}
} // namespace
