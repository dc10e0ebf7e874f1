/*
 * Tests how the object inspector turns a set of target objects into groups and rows, and how text
 * typed into a row reaches the targets. Two fixture classes supply the fields, and
 * GuiInspectorTest puts an inspector on the canvas under the name Insp. The tests mostly drive it
 * by evaluating script such as "Insp.inspect(A);" and then compare C++ state: group captions, row
 * pointers, fixture members. Modification callbacks append to the script variable $insLog, so one
 * string shows which callbacks ran and in what order. Functions defined in script by one test can
 * still be defined in the next, so several tests end by giving a handler an empty body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/dataBlock.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gui/containers/guiRolloutCtrl.h"
#include "gui/controls/guiStackCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorCustomField.h"
#include "gui/editor/guiInspectorField.h"
#include "gui/editor/guiInspectorGroup.h"
#include "gui/editor/guiInspectorTypes.h"
#include "gui/guiScreenTest.h"
#include "math/mPoint3.h"
#include "platform/dialogs/platformMessageBox.h"
#include "support/exportedFunction.h"
#include "support/gfxDrawText.h"
#include "support/logCapture.h"

namespace
{
// An object with fields in every arrangement the inspector sorts.
class InspectFixtureObject : public SimObject
{
    using Parent = SimObject;

public:
    // Defined below, outside the unnamed namespace, with SimObject's representation as parent.
    // That link has to agree with Parent here.
    static ConcreteClassRep<InspectFixtureObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // Registers this class's fields before the parent's, which is why its groups lead the captions
    // the group test expects. A field added between an endFieldGroup and the next beginFieldGroup
    // belongs to no group and shows up under General. Adding, moving or renaming anything here
    // changes the caption lists and row counts several tests spell out.
    static void registerFields()
    {
        using C = InspectFixtureObject;
        beginFieldGroup("Ungrouped");
        addTypedField("label", TypeRealString, fieldOffset(&C::mLabel));
        endFieldGroup("Ungrouped");
        // Registered outside every group, so its row is looked for in General, although General's
        // caption comes after Transform's. Many tests use this field as their plain single-number
        // row.
        addTypedField("scale", TypeF32, fieldOffset(&C::mScale), "How big.\nSecond line.");
        addTypedField("offset", TypePoint3F, fieldOffset(&C::mOffset));
        // The group test expects no row for this field in the whole inspector, in contrast to
        // scale and offset, which are registered beside it without the last argument.
        addTypedField("secret", TypeS32, fieldOffset(&C::mSecret), nullptr, 1);
        markFieldDeprecated("oldThing");
        beginFieldGroup("Transform");
        addTypedField("spin", TypeF32, fieldOffset(&C::mSpin));
        endFieldGroup("Transform");
        beginFieldGroup("General");
        // Named after the group the inspector uses for ungrouped fields. The field must not turn
        // up there, or anywhere else.
        addTypedField("inGeneral", TypeS32, fieldOffset(&C::mInGeneral));
        endFieldGroup("General");
        beginFieldGroup("Misc");
        // The count 3 has to match the length of mWeights. A counted field outside a field array
        // becomes one rollout captioned "weights (3)".
        addTypedField("weights", TypeF32, fieldOffset(&C::mWeights), 3);
        // Both fields inside this pair have 4 elements, like the array itself. The inspector shows
        // them turned round: four element rollouts, each with one slotName row and one slotSize
        // row.
        beginFieldArray("slots", 4);
        addTypedField("slotName", TypeRealString, fieldOffset(&C::mSlotNames), 4);
        addTypedField("slotSize", TypeS32, fieldOffset(&C::mSlotSizes), 4);
        endFieldArray("slots");
        // The type id comes from the SimDataBlock class representation, not from a named type
        // constant. The last test relies on this to get a datablock row for the field.
        addTypedField("dataRef", ConcreteClassRep<SimDataBlock>::getTypeId(), fieldOffset(&C::mDataRef));
        endFieldGroup("Misc");
        beginFieldGroup("Internal");
        // The group filter test also asks for this group by name with "+Internal" and still
        // expects it to stay hidden.
        addTypedField("plumbing", TypeS32, fieldOffset(&C::mPlumbing));
        endFieldGroup("Internal");
        beginFieldGroup("AdvCoordManipulation");
        addTypedField("gizmoStep", TypeS32, fieldOffset(&C::mGizmoStep));
        endFieldGroup("AdvCoordManipulation");
        Parent::registerFields();
    }

    String mLabel;
    // Tests compute from this start value: "%f * 2" gives 8, and "(%f + 1) * -2.5e-1" gives -1.25.
    // Changing it breaks those expectations and the logged old values.
    float mScale = 4.0f;
    // Three different components, so that a test can tell which one an expression changed: "%f
    // %f*10" turns y from 2 into 20.
    Point3F mOffset{1, 2, 3};
    std::int32_t mSecret = 0;
    float mSpin = 0;
    std::int32_t mInGeneral = 0;
    float mWeights[3] = {0, 0, 0};
    String mSlotNames[4];
    std::int32_t mSlotSizes[4] = {0, 0, 0, 0};
    std::int32_t mPlumbing = 0;
    std::int32_t mGizmoStep = 0;
    // Stays null in these tests; only the kind of row built for the field matters.
    SimDataBlock* mDataRef = nullptr;
};

// A subclass, so that two targets have a common class below their own.
class InspectFixtureChild : public InspectFixtureObject
{
    using Parent = InspectFixtureObject;

public:
    static ConcreteClassRep<InspectFixtureChild> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        // The group test for two targets uses this group as the sign that the child's own fields
        // are shown. It has to vanish once a plain InspectFixtureObject joins the targets.
        beginFieldGroup("ChildOnly");
        addTypedField("extra", TypeS32, fieldOffset(&InspectFixtureChild::mExtra));
        // Spelled otherwise than the class name the string table met first.
        addTypedField("inspectFixtureObject", TypeS32, fieldOffset(&InspectFixtureChild::mSpelled));
        endFieldGroup("ChildOnly");
        Parent::registerFields();
    }
    std::int32_t mExtra = 0;
    // Backs a field whose name differs from the parent's class name only in the case of its first
    // letter.
    std::int32_t mSpelled = 0;
};
} // namespace

// The three arguments are the class name, a type name and the parent's representation. The class
// name also brings the capitalised spelling that the child's field "inspectFixtureObject" is
// tested against.
ConcreteClassRep<InspectFixtureObject> InspectFixtureObject::sClassRep("InspectFixtureObject",
                                                                       "TypeInspectFixtureObject",
                                                                       &SimObject::sClassRep);
ConcreteClassRep<InspectFixtureChild> InspectFixtureChild::sClassRep("InspectFixtureChild", "TypeInspectFixtureChild",
                                                                     &InspectFixtureObject::sClassRep);

namespace
{
// Every callback appends a line to $insLog.
constexpr const char* kLogScript =
    "function GuiInspector::onBeginCompoundEdit(%this) { $insLog = $insLog @ \"begin;\"; }"
    "function GuiInspector::onEndCompoundEdit(%this) { $insLog = $insLog @ \"end;\"; }"
    "function GuiInspector::onInspectorFieldModified(%this, %id, %f, %i, %old, %new)"
    "{ $insLog = $insLog @ \"mod \" @ %id @ \" \" @ %f @ \" \" @ %i @ \" \" @ %old @ \" \" @ %new @ \" now=\" @ %id.getFieldValue(%f) @ \";\"; }";

// Fixture that gives each test a fresh inspector named Insp on the canvas, an empty $insLog and a
// list of the objects to delete afterwards. Script finds the objects by name, while C++ keeps
// pointers to the same ones, so a test can act through one side and check through the other.
class GuiInspectorTest : public test::GuiScreenTest
{
protected:
    GuiInspectorTest()
    {
        // Evaluated for each test, so the logging callbacks are back in place even after a test
        // that replaced one, as the test with the deleting handler does. A modification is logged
        // as "mod id field index old new now=current;", where the last value is read from the
        // object while the callback runs.
        Con::evaluateText(kLogScript);
        Con::setVariable("$insLog", "");
        mInspector = new GuiInspector();
        // The script calls in the tests address the inspector by this name, so it has to be
        // registered before any of them run.
        EXPECT_TRUE(mInspector->addToSim("Insp"));
        // The width matters to the layout test, which works out its divider pixels from 300.
        mInspector->setExtent(Point2I(300, 400));
        // Being the canvas content is what sets this inspector apart from the one in
        // FindByObjectSkipsSleepingInspectors, which is never put on the canvas and is not found.
        mCanvas->setContent(mInspector);
    }

    ~GuiInspectorTest() override
    {
        // Some tests delete their objects from script, so the list holds weak references. An
        // object that is already gone yields null and is skipped instead of being deleted twice.
        for (const WeakRefPtr<SimObject>& object : mMade)
            if (SimObject* live = object.getPointer())
                live->deleteObject();
    }

    // Creates a registered fixture object that the destructor deletes. Without a name the object
    // is registered anonymously; with one, script can address it by that name. An object of
    // another class has to be added to mMade by hand, as the tests with InspectFixtureChild do.
    InspectFixtureObject* make(const char* objectName = nullptr)
    {
        auto* object = new InspectFixtureObject();
        EXPECT_TRUE(objectName ? object->addToSim(objectName) : object->addToSim());
        mMade.push_back(WeakRefPtr<SimObject>(object));
        return object;
    }
    std::vector<WeakRefPtr<SimObject>> mMade;

    // Lists the group captions in the inspector's own order, so a comparison checks both which
    // groups exist and how they are sorted.
    std::vector<std::string> captions() const
    {
        std::vector<std::string> out;
        for (GuiInspectorGroup* group : mInspector->getGroups())
            out.emplace_back(group->getCaption().c_str());
        return out;
    }
    // Returns the first group with this caption, or null. Tests use the null to assert that a
    // group is absent, so a result that gets dereferenced must belong to a group known to be
    // there.
    GuiInspectorGroup* group(const char* caption) const
    {
        for (GuiInspectorGroup* g : mInspector->getGroups())
            if (g->getCaption() == String(caption))
                return g;
        return nullptr;
    }
    // Evaluates script and hands back its result as text. To get a value the text has to begin
    // with "return", as in "return Insp.getNumInspectObjects();"; otherwise the call is made for
    // its effect.
    static std::string call(const std::string& text)
    {
        return Con::evaluateText(text.c_str()).getText();
    }
    static std::string log() { return Con::getVariableText("$insLog"); }

    GuiInspector* mInspector = nullptr;
};

TEST_F(GuiInspectorTest, GroupsFollowTheFieldListAndSkipHiddenFields)
{
    InspectFixtureObject* object = make("Thing");
    call("Insp.inspect(Thing);");
    const std::vector<std::string> shown = captions();
    // Guards the iterator range below, which would run past the end if fewer than four groups were
    // shown.
    ASSERT_GE(shown.size(), 4u);
    // Only the first four are fixed here, because the groups of SimObject's own fields follow
    // them.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"Ungrouped", "Transform", "General", "Misc"}));
    for (const std::string& caption : shown)
    {
        EXPECT_NE(caption, "Internal");
        EXPECT_NE(caption, "AdvCoordManipulation");
    }
    // Ungrouped is a group like the others but has no header to click, hence the zero height.
    EXPECT_EQ(group("Ungrouped")->getHeaderRect().extent.y, 0);

    // General holds the fields outside every group, and never the "General" group's own.
    GuiInspectorGroup* general = group("General");
    EXPECT_NE(general->findField("scale"), nullptr);
    // The name field is not registered by the fixture class, so finding it shows that inherited
    // fields land in General too.
    EXPECT_NE(general->findField("name"), nullptr);
    // Looked up in the whole inspector and not just in General, so a row that slipped into another
    // group would also fail.
    for (const char* absent : {"inGeneral", "secret", "oldThing", "plumbing", "gizmoStep"})
        EXPECT_EQ(mInspector->findField(absent), nullptr) << absent;
    EXPECT_NE(group("Ungrouped")->findField("label"), nullptr);
    EXPECT_NE(group("Transform")->findField("spin"), nullptr);

    // A fixed array gets a collapsed rollout of indexed rows.
    GuiInspectorGroup* misc = group("Misc");
    // Only weights counts as an array rollout here. The slots run is not in this list and has to
    // be searched for in the stack further down.
    ASSERT_EQ(misc->getArrayRollouts().size(), 1u);
    GuiRolloutCtrl* weights = misc->getArrayRollouts()[0];
    EXPECT_EQ(weights->getCaption(), String("weights (3)"));
    EXPECT_FALSE(weights->isExpanded());
    // The rollout's first child is the stack that holds the element rows; slots and its elements
    // are nested the same way.
    auto* weightStack = dynamic_cast<GuiStackControl*>(weights->at(0));
    ASSERT_NE(weightStack, nullptr);
    ASSERT_EQ(weightStack->size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        auto* row = dynamic_cast<GuiInspectorField*>(weightStack->at(i));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(std::string(row->getCaption().c_str()), "   [" + std::to_string(i) + "]");
        // The caption shows only the index, while this name carries the field as well.
        // RefreshFieldShowsOneRowAgain looks a row up by it, as "weights[1]".
        EXPECT_EQ(std::string(row->getIndexedFieldName().c_str()), "weights[" + std::to_string(i) + "]");
    }

    // The array run: one rollout of four collapsed element rollouts with two rows each.
    auto* miscStack = misc->getStack();
    GuiRolloutCtrl* slots = nullptr;
    for (std::uint32_t i = 0; i < miscStack->size(); ++i)
        if (auto* rollout = dynamic_cast<GuiRolloutCtrl*>(miscStack->at(i));
            rollout && rollout->getCaption() == String("slots"))
            slots = rollout;
    ASSERT_NE(slots, nullptr);
    auto* elements = dynamic_cast<GuiStackControl*>(slots->at(0));
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->size(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        auto* element = dynamic_cast<GuiRolloutCtrl*>(elements->at(i));
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getCaption(), String(("  [" + std::to_string(i) + "]").c_str()));
        EXPECT_FALSE(element->isExpanded());
        auto* rows = dynamic_cast<GuiStackControl*>(element->at(0));
        ASSERT_NE(rows, nullptr);
        // One row for slotName and one for slotSize.
        EXPECT_EQ(rows->size(), 2u);
    }
    (void)object;
}

TEST_F(GuiInspectorTest, TwoClassesShowTheirCommonClassWithoutUngrouped)
{
    make("A");
    // Built by hand because make() creates only the parent class. It goes into mMade so the
    // destructor deletes it all the same.
    auto* child = new InspectFixtureChild();
    ASSERT_TRUE(child->addToSim("B"));
    mMade.push_back(WeakRefPtr<SimObject>(child));
    call("Insp.inspect(B);");
    // With the child as the only target its own group is shown. This makes the later check for its
    // absence meaningful.
    EXPECT_NE(group("ChildOnly"), nullptr);
    call("Insp.addInspect(A);");
    // The fixture class does register Ungrouped and both targets have it, so it is left out
    // because there are two targets, not because the common class lacks it.
    EXPECT_EQ(group("Ungrouped"), nullptr);
    EXPECT_EQ(group("ChildOnly"), nullptr);
    EXPECT_NE(group("Misc"), nullptr);
}

TEST_F(GuiInspectorTest, AFieldShowsAsItsClassSpelledIt)
{
    auto* child = new InspectFixtureChild();
    ASSERT_TRUE(child->addToSim("Spelled"));
    mMade.push_back(WeakRefPtr<SimObject>(child));
    call("function GuiInspector::onFieldSelected(%this, %name, %type, %doc) { $insSelected = %name; }");
    call("Insp.inspect(Spelled);");
    GuiInspectorField* row = mInspector->findField("inspectFixtureObject");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->getCaption().c_str(), "inspectFixtureObject");
    // Script can address an object by its id, so this becomes something like "return
    // 1234.getInspectedFieldName();".
    EXPECT_EQ(call("return " + std::to_string(row->getId()) + ".getInspectedFieldName();"), "inspectFixtureObject");
    // Runs the onFieldSelected handler defined above, which stores the name it is passed. The
    // spelling is thus checked on the callback's path as well.
    row->raiseFieldSelected();
    EXPECT_EQ(Con::getVariableText("$insSelected"), std::string("inspectFixtureObject"));
    // The object's own field list gives the same spelling.
    bool listed = false;
    // stoi throws on text that does not start with a number, so an empty result would end the test
    // here.
    const int count = std::stoi(call("return Spelled.getFieldCount();"));
    for (int i = 0; i < count; ++i)
        listed = listed || call("return Spelled.getField(" + std::to_string(i) + ");") == "inspectFixtureObject";
    EXPECT_TRUE(listed);
}

TEST_F(GuiInspectorTest, GroupFiltersShowAndHideGroups)
{
    make("Thing");
    struct Case
    {
        const char* filters;
        std::vector<std::string> expected;
    };
    // A plus keeps just the named group, a minus removes one, and a name may contain a blank, as
    // "-Dynamic Fields" shows. Ungrouped survives a plus filter and goes only when removed by
    // name. Asking for Internal or AdvCoordManipulation does not bring back a hidden group, so
    // only Ungrouped is left.
    const Case cases[] = {
        {"+Transform", {"Ungrouped", "Transform"}},
        {"-General -Dynamic Fields -Object -Editing -Persistence", {"Ungrouped", "Transform", "Misc"}},
        {"-Ungrouped -Object -Editing -Persistence", {"Transform", "General", "Misc", "Dynamic Fields"}},
        {"+Internal", {"Ungrouped"}},
        {"+AdvCoordManipulation", {"Ungrouped"}},
    };
    for (const Case& c : cases)
    {
        mInspector->setDataField(StringTable::get().insert("groupFilters"), nullptr, c.filters);
        // The empty inspect clears the targets first. Inspecting an object that is already the
        // target keeps the existing rows, so the new filter would not be seen in a rebuilt list.
        call("Insp.inspect(\"\"); Insp.inspect(Thing);");
        EXPECT_EQ(captions(), c.expected) << c.filters;
    }
}

TEST_F(GuiInspectorTest, ExpressionsApplyToEveryTargetWithCallbacks)
{
    InspectFixtureObject* objects[3] = {make("T0"), make("T1"), make("T2")};
    call("Insp.inspect(T0); Insp.addInspect(T1); Insp.addInspect(T2);");
    // %f stands for the field's current value, taken from each target: 4 * 2 gives 8 on all three.
    call("Insp.setObjectField(\"scale\", \"%f * 2\");");
    for (InspectFixtureObject* object : objects)
        EXPECT_FLOAT_EQ(object->mScale, 8.0f);
    std::string expected = "begin;";
    // "now=4" beside the new value 8 shows that the callback runs before the object is written.
    // The index reads "(null)" because scale is not an array element. The begin and end lines
    // enclose the changes of all targets just once.
    for (InspectFixtureObject* object : objects)
        expected += std::string("mod ") + object->getIdString() + " scale (null) 4 8 now=4;";
    expected += "end;";
    EXPECT_EQ(log(), expected);

    // One target: no compound pair.
    Con::setVariable("$insLog", "");
    call("Insp.inspect(T0);");
    // An expression is worked out per component: x stays 1 and y becomes 2 * 10 = 20. Only two
    // components are typed, and the log shows the new text as "1 20".
    call("Insp.setObjectField(\"offset\", \"%f %f*10\");");
    EXPECT_EQ(log(), std::string("mod ") + objects[0]->getIdString() + " offset (null) 1 2 3 1 20 now=1 2 3;");
    EXPECT_FLOAT_EQ(objects[0]->mOffset.y, 20.0f);

    // A string keeps what was typed.
    call("Insp.setObjectField(\"label\", \"%f; quit();\");");
    // For a string field %f is not replaced and the text is not evaluated. The same characters in
    // a number field would be treated as an expression.
    EXPECT_EQ(objects[0]->mLabel, String("%f; quit();"));

    // Without undo: no callback, but the object still changes.
    Con::setVariable("$insLog", "");
    GuiInspectorField* scale = mInspector->findField("scale");
    ASSERT_NE(scale, nullptr);
    call(std::string(scale->getIdString()) + ".applyWithoutUndo(\"3\");");
    EXPECT_EQ(log(), "");
    EXPECT_FLOAT_EQ(objects[0]->mScale, 3.0f);
}

TEST_F(GuiInspectorTest, CommittingTheShownTextWritesNothing)
{
    InspectFixtureObject* a = make("A");
    InspectFixtureObject* b = make("B");
    // Gives the targets 4 and 7, so the row has no common value to show and its edit is empty.
    b->mScale = 7.0f;
    call("Insp.inspect(A); Insp.addInspect(B);");
    GuiInspectorField* row = mInspector->findField("scale");
    ASSERT_NE(row, nullptr);
    auto* edit = dynamic_cast<GuiTextEditCtrl*>(row->getEditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(call(std::string("return ") + edit->getIdString() + ".getText();"), "");
    // What the edit's validation runs when the row loses focus.
    call(std::string(row->getIdString()) + ".apply(" + edit->getIdString() + ".getText());");
    // The empty text stands for differing values. Applying it as a value would overwrite both
    // scales, so the two numbers must survive and no callback may run.
    EXPECT_FLOAT_EQ(a->mScale, 4.0f);
    EXPECT_FLOAT_EQ(b->mScale, 7.0f);
    EXPECT_EQ(log(), "");
    call(std::string(row->getIdString()) + ".apply(\"6\");");
    EXPECT_FLOAT_EQ(a->mScale, 6.0f);
    EXPECT_FLOAT_EQ(b->mScale, 6.0f);
    // After the write both targets hold 6, so the edit has a common value to show again.
    EXPECT_EQ(call(std::string("return ") + edit->getIdString() + ".getText();"), "6");

    // A target changed behind the row's back takes the shown text when the row commits it.
    Con::setVariable("$insLog", "");
    // Set directly on the member, so the row still shows 6 while B holds 9.
    b->mScale = 9.0f;
    call(std::string(row->getIdString()) + ".apply(\"6\");");
    EXPECT_FLOAT_EQ(a->mScale, 6.0f);
    EXPECT_FLOAT_EQ(b->mScale, 6.0f);
    // Searches for B's entry alone, so the check does not depend on what else the same commit
    // logs.
    EXPECT_NE(log().find(std::string("mod ") + b->getIdString() + " scale (null) 9 6"), std::string::npos) << log();
}

TEST_F(GuiInspectorTest, BadExpressionsAndOddTextsLoseNothing)
{
    InspectFixtureObject* object = make("Thing");
    call("Insp.inspect(Thing);");
    {
        // Listens only within this block, so the warning must come from the call below it.
        test::LogCapture capture;
        call("Insp.setObjectField(\"scale\", \"noSuchFunction(%f)\");");
        EXPECT_TRUE(capture.contains("GuiInspectorField::writeValue - the value typed for 'scale' does not evaluate"));
    }
    EXPECT_FLOAT_EQ(object->mScale, 4.0f);
    // A refused value must not reach the modification callback either, since the object does not
    // change.
    EXPECT_EQ(log(), "");

    // Typed text is arithmetic only: a call, a global or an assignment is never run.
    struct Refused
    {
        const char* field;
        const char* typed;
    };
    // Each text has to be refused as a whole. In "1 $insHacked=7 3" the first and last components
    // are plain numbers, yet nothing of it may be written, so y stays 2.
    const Refused refused[] = {
        {"scale", "$insHacked = 5"},          {"scale", "insSetHacked()"},
        {"scale", "1 + %other"},              {"offset", "1 $insHacked=7 3"},
        {"offset", "%v.x"},                   {"spin", "insSetHacked() + 1"},
    };
    // The function both sets the global and returns a usable number. If typed text ever ran it,
    // $insHacked would read 9.
    Con::evaluateText("function insSetHacked() { $insHacked = 9; return 9; }");
    for (const Refused& row : refused)
    {
        // Cleared for each row, so a value found afterwards belongs to that row's text.
        Con::setVariable("$insHacked", "");
        test::LogCapture capture;
        call(std::string("Insp.setObjectField(\"") + row.field + "\", \"" + row.typed + "\");");
        EXPECT_TRUE(capture.contains(std::string("GuiInspectorField::writeValue - the value typed for '") + row.field +
                                     "' does not evaluate"))
            << row.typed;
        EXPECT_EQ(Con::getVariableText("$insHacked"), std::string()) << row.typed;
    }
    EXPECT_FLOAT_EQ(object->mScale, 4.0f);
    EXPECT_FLOAT_EQ(object->mOffset.y, 2.0f);
    EXPECT_FLOAT_EQ(object->mSpin, 0.0f);
    EXPECT_EQ(log(), "");
    call("Insp.setObjectField(\"scale\", \"(%f + 1) * -2.5e-1\");");
    // Parentheses, a leading minus and an exponent are all accepted: (4 + 1) * -0.25 = -1.25.
    EXPECT_FLOAT_EQ(object->mScale, -1.25f);
    call("Insp.setObjectField(\"scale\", \"4\");");

    // Two blanks in a row enclose an empty component: the write still goes through.
    call("Insp.setObjectField(\"offset\", \"5  7\");");
    EXPECT_FLOAT_EQ(object->mOffset.x, 5.0f);
    // The log keeps both blanks, so the empty middle component is passed on and the text is not
    // squeezed into "5 7".
    EXPECT_NE(log().find(" offset (null) 1 2 3 5  7"), std::string::npos) << log();

    // A long text with quotes and control characters reaches a string field whole.
    std::string typed;
    // Mixes quotes, tabs and the four characters ab\' until the text has at least 100000
    // characters. The test for 7 comes first, so i = 0 and i = 77 add a quote, while i = 11 adds a
    // tab.
    for (int i = 0; typed.size() < 100000; ++i)
        typed += i % 7 == 0 ? "\"" : i % 11 == 0 ? "\t" : "ab\\'";
    // Calls the row directly. Sent through script source, the quotes and backslashes would first
    // have to be escaped, and the test would depend on that too.
    mInspector->findField("label")->writeValue(typed.c_str(), false);
    EXPECT_EQ(std::string(object->mLabel.c_str()), typed);
}

TEST_F(GuiInspectorTest, TargetChangesRebuildOrRefresh)
{
    make("A");
    make("B");
    make("C");
    call("Insp.inspect(A);");
    GuiInspectorField* before = mInspector->findField("scale");
    call("Insp.inspect(A);");
    // The same row pointer means that inspecting the current target again did not rebuild the
    // rows.
    EXPECT_EQ(mInspector->findField("scale"), before);
    call("Insp.inspect(B);");
    EXPECT_EQ(call("return Insp.getInspectObject(0);"), std::string(Sim::lookupObject("B")->getIdString()));

    // The targets are now B, A and C, in that order.
    call("Insp.addInspect(A); Insp.addInspect(C);");
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "3");
    call("Insp.refresh();");
    // refresh() goes back to a single target. The deletions at the end show that it is B, the
    // first one.
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "1");

    const std::size_t groups = mInspector->getGroups().size();
    // With false the target joins but the rows stay as they are. Ungrouped therefore remains and
    // the group count is unchanged, whereas a plain addInspect with two targets drops that group.
    call("Insp.addInspect(C, false);");
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "2");
    EXPECT_NE(group("Ungrouped"), nullptr);
    EXPECT_EQ(mInspector->getGroups().size(), groups);

    // A deleted target leaves the list by itself. As long as one target is left the groups stay;
    // when the last one goes they are removed too.
    call("C.delete();");
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "1");
    EXPECT_NE(group("Ungrouped"), nullptr);
    call("B.delete();");
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "0");
    EXPECT_TRUE(mInspector->getGroups().empty());
}

TEST_F(GuiInspectorTest, DefineFieldTypesRunsOnceBeforeTheTargetIsListed)
{
    // The ids are copied before inspecting, because the handler logs ids and not names.
    const std::string a = make("A")->getIdString();
    const std::string b = make("B")->getIdString();
    call("function InspectFixtureObject::onDefineFieldTypes(%this)"
         "{ $insLog = $insLog @ %this.getId() @ \" sees \" @ Insp.getNumInspectObjects() @ \";\"; }");
    // inspect(A) logs "A sees 0" and addInspect(B) logs "B sees 1", since only A is listed by
    // then. The second addInspect(A) logs nothing. inspect(B) starts a new set, so B again sees 0.
    call("Insp.inspect(A); Insp.addInspect(B); Insp.addInspect(A); Insp.inspect(B);");
    // A target already listed is only refreshed; a new set raises it again.
    EXPECT_EQ(log(), a + " sees 0;" + b + " sees 1;" + b + " sees 0;");
    // Later tests inspect objects of this class too, and their expected logs have no "sees"
    // entries.
    call("function InspectFixtureObject::onDefineFieldTypes(%this) {}");
}

TEST_F(GuiInspectorTest, RefreshFieldShowsOneRowAgain)
{
    InspectFixtureObject* object = make("A");
    call("Insp.inspect(A);");
    // Written straight to the members, so the rows keep showing the old values until they are
    // refreshed.
    object->mScale = 9.0f;
    object->mWeights[1] = 7.0f;
    const InternedString empty = StringTable::get().getEmptyName();
    // The empty index is the row without one; an index picks the element's row only.
    EXPECT_FALSE(mInspector->refreshField(StringTable::get().insert("scale"), StringTable::get().insert("1").c_str()));
    EXPECT_TRUE(mInspector->refreshField(StringTable::get().insert("scale"), empty.c_str()));
    EXPECT_EQ(mInspector->findField("scale")->getData(0), std::string("9"));
    // Reads the text a row's edit control displays, not the object's value. The name must belong
    // to an existing row; a row with another kind of control gives "(none)".
    auto shown = [&](const char* name) {
        auto* edit = dynamic_cast<GuiTextEditCtrl*>(mInspector->findField(name)->getEditControl());
        return edit ? std::string(edit->getValue()) : std::string("(none)");
    };
    EXPECT_EQ(shown("scale"), "9");
    // The member already holds 7. The old 0 shows that refreshing scale left the other rows alone.
    EXPECT_EQ(shown("weights[1]"), "0");
    EXPECT_TRUE(mInspector->refreshField(StringTable::get().insert("weights"), StringTable::get().insert("1").c_str()));
    EXPECT_EQ(shown("weights[1]"), "7");
    EXPECT_FALSE(mInspector->refreshField(StringTable::get().insert("noSuchField"), nullptr));
}

TEST_F(GuiInspectorTest, UnresolvedObjectsAndIndexesChangeNothing)
{
    make("A");
    call("Insp.inspect(A);");
    test::LogCapture capture;
    call("Insp.addInspect(NoSuch); Insp.removeInspect(NoSuch);");
    EXPECT_TRUE(capture.contains("GuiInspector::addInspect(): invalid object: NoSuch"));
    EXPECT_TRUE(capture.contains("GuiInspector::removeInspect(): invalid object: NoSuch"));
    // A name that does not resolve leaves the current target in place, for adding and removing
    // alike.
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "1");
    EXPECT_EQ(call("return Insp.getInspectObject(-1);"), "");
    EXPECT_EQ(call("return Insp.getInspectObject(1);"), "");
    EXPECT_TRUE(capture.contains("GuiInspector::getInspectObject() - index out of range: 1"));
    EXPECT_EQ(mInspector->getTarget(5), nullptr);
    call("Insp.inspect(999999);");
    EXPECT_TRUE(capture.contains("GuiInspector::inspect(): invalid object: 999999"));
    // Unlike the failed addInspect, a failed inspect still drops the old target, so the count is 0
    // and not 1.
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "0");
}

TEST_F(GuiInspectorTest, HandlersThatRebuildOrDeleteEndCleanly)
{
    make("A");
    make("B");
    call("Insp.inspect(A); Insp.addInspect(B);");
    // The modification handler deletes B, one of the two targets, in the middle of the write to
    // both. The deletion makes the inspector clear itself, and the onClear handler then calls back
    // into refresh(). Both the write and the clear have to cope with their state changing
    // underneath them.
    Con::evaluateText("function GuiInspector::onInspectorFieldModified(%this, %id, %f, %i, %o, %n)"
                      "{ if (isObject(B)) B.delete(); }"
                      "function GuiInspector::onClear(%this) { $insClears++; %this.refresh(); }"
                      "$insClears = 0;");
    call("Insp.setObjectField(\"scale\", \"5\");");
    EXPECT_FALSE(Sim::lookupObject("B"));
    EXPECT_EQ(call("return Insp.getNumInspectObjects();"), "1");
    // The inspector must come out of this with usable rows for A, not merely without crashing.
    EXPECT_NE(mInspector->findField("scale"), nullptr);
    // Once, for the clear the deletion caused: the handler's refresh clears
    // and rebuilds again without raising it inside itself.
    EXPECT_EQ(Con::getVariableText("$insClears"), std::string("1"));
    // Only onClear needs emptying here, because the fixture's constructor defines the modification
    // handler again.
    Con::evaluateText("function GuiInspector::onClear(%this) {}");
}

TEST_F(GuiInspectorTest, FindByObjectSkipsSleepingInspectors)
{
    SimObject* a = make("A");
    call("Insp.inspect(A);");
    EXPECT_EQ(call("return Insp.findByObject(A);"), std::string(mInspector->getIdString()));
    // Registered but never set as canvas content, so it has a target and yet does not count as
    // awake.
    auto* sleeping = new GuiInspector();
    ASSERT_TRUE(sleeping->addToSim("Sleeper"));
    make("B");
    call("Sleeper.inspect(B);");
    EXPECT_EQ(mInspector->getTargetCount(), 1);
    // "0" is the answer for no match. B is inspected by Sleeper alone.
    EXPECT_EQ(call("return Insp.findByObject(B);"), "0");
    (void)a;
}

TEST_F(GuiInspectorTest, RowLayoutAndDividerFollowTheInspector)
{
    make("A");
    mInspector->setExtent(Point2I(300, 400));
    call("Insp.inspect(A);");
    // D = 0.35 x 300 = 105, M = 5.
    GuiInspectorField* row = mInspector->findField("scale");
    ASSERT_NE(row, nullptr);
    // Sets the width again after the rows are built, because the 105 expected below is a share of
    // exactly 300.
    mInspector->setExtent(Point2I(300, 400));
    ASSERT_EQ(mInspector->getExtent().x, 300);
    std::int32_t position = 0;
    std::int32_t margin = 0;
    mInspector->getDividerPixels(position, margin);
    EXPECT_EQ(position, 105);
    EXPECT_EQ(margin, 5);
    // The group's stack sets the row's width; the rectangles follow it.
    const std::int32_t w = row->getExtent().x;
    // The margin lies on both sides of the divider. The edit gets 105 - 5 = 100 pixels at the
    // right, the label ends at w - 105 - 5 = w - 110, and 10 pixels stay free between them.
    EXPECT_EQ(row->getEditRect(), RectI(w - 100, 1, 100, row->getExtent().y - 1));
    EXPECT_EQ(row->getLabelRect(), RectI(0, 0, w - 110, row->getExtent().y));

    GuiInputEvent event;
    const std::int32_t start = mInspector->getDividerStart();
    // One pixel past the start of the divider, so the hover check has to succeed.
    event.mousePoint = Point2I(start + 1, 5);
    mInspector->onMouseMove(event);
    EXPECT_TRUE(mInspector->isOverDivider());
    GuiCursor* cursor = nullptr;
    bool showCursor = true;
    mInspector->chooseCursor(cursor, showCursor, event);
    EXPECT_EQ(mCanvas->getPushedCursor(), 3);
    // The press has to happen over the divider for the moves below to drag it.
    mInspector->onMouseDown(event);
    event.mousePoint = Point2I(-50, 5);
    mInspector->onMouseDragged(event);
    // The position is a share of the width measured from the right edge. Dragging past the left
    // edge therefore stops at 1, and past the right edge at 0.
    EXPECT_FLOAT_EQ(mInspector->getDividerPosition(), 1.0f);
    event.mousePoint = Point2I(900, 5);
    mInspector->onMouseDragged(event);
    EXPECT_FLOAT_EQ(mInspector->getDividerPosition(), 0.0f);
    mInspector->onMouseUp(event);

    // A zero-width inspector keeps its divider.
    mInspector->setExtent(Point2I(0, 400));
    mInspector->onMouseDown(event);
    mInspector->onMouseDragged(event);
    EXPECT_FLOAT_EQ(mInspector->getDividerPosition(), 0.0f);
}

TEST_F(GuiInspectorTest, RowDrawsItsSeparatorAndCutsALongCaption)
{
    // Created before the rows, so they can pick it up. The border colour 9,8,7 is what identifies
    // the separator in the recorded drawing.
    Con::evaluateText("new GuiControlProfile(GuiInspectorFieldProfile) { fontType = \"GuiTest\"; fontSize = 16; "
                      "borderColor = \"9 8 7\"; fillColorHL = \"1 200 3\"; border = 0; };");
    make("A");
    call("Insp.inspect(A);");
    GuiInspectorField* row = mInspector->findField("scale");
    ASSERT_NE(row, nullptr);
    const std::string caption(200, 'W');
    row->setCaption(StringTable::get().insert(caption.c_str()));
    // Covers far more than the row, so a shortened caption is the row's own doing and not that of
    // a small clip area.
    GFX()->setClipRect(RectI(0, 0, 1024, 768));
    // Remembers how much was drawn before, so only the output of this render call is examined.
    const std::size_t seen = mDevice->draws.size();
    row->onRender(Point2I(10, 20), RectI(0, 0, 1024, 768));
    const std::string drawn = test::drawsText(*mDevice, seen);
    // The separator runs down the middle of the gap between label and edit: 5 pixels left of the
    // edit, shifted by the render offset 10. Vertically it starts at the edit's top plus the
    // offset 20.
    const std::int32_t x = 10 + row->getEditRect().point.x - 5;
    const std::int32_t y = 20 + row->getEditRect().point.y;
    EXPECT_NE(drawn.find("line " + std::to_string(x) + "," + std::to_string(y) + "-" + std::to_string(x) + "," +
                         std::to_string(y + row->getExtent().y) + " 9,8,7"),
              std::string::npos)
        << drawn;
    // The caption is cut to its column: fewer glyphs than the text has.
    const std::size_t text = drawn.find("text ");
    ASSERT_NE(text, std::string::npos) << drawn;
    // The number after "text " is the count of glyphs drawn; stoul stops at the first character
    // that is not a digit. It must be below 200 but above 3, so a caption cut to almost nothing
    // fails as well.
    EXPECT_LT(std::stoul(drawn.substr(text + 5)), caption.size());
    EXPECT_GT(std::stoul(drawn.substr(text + 5)), 3u) << drawn;
}

TEST_F(GuiInspectorTest, RegistrationAndReferenceTypes)
{
    const auto create = test::exportedFunction<GuiInspector* (*)()>("fnGuiInspector_create");
    ASSERT_NE(create, nullptr);
    GuiInspector* made = create();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isProperlyAdded());
    // The caller's count, beside the one the GUI group holds; dropping the
    // caller's leaves the group's, and deleting frees it whatever the count.
    ASSERT_NE(made->getGroup(), nullptr);
    EXPECT_EQ(made->getRefCount(), 2u);
    made->decRefCount();
    EXPECT_EQ(made->getRefCount(), 1u);
    // Checked for presence only. The signature given here is a placeholder, so none of these
    // pointers may be called through it.
    for (const char* name : {"fnGuiInspectorGroup_create", "fnGuiInspectorField_create",
                             "fnGuiInspector_staticGetType", "fnGuiInspectorField_staticGetType",
                             "fnGuiInspectorTypeName_create", "fnGuiInspectorTypeName_staticGetType"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;

    {
        test::LogCapture capture;
        const auto inspect = test::MethodExport<void(GuiInspector*, const char16_t*)>("fnGuiInspector_inspect");
        ASSERT_TRUE(inspect);
        // Calling the export in this state has to end in a logged message; the text passed does
        // not matter.
        inspect(made, u"x");
        EXPECT_TRUE(capture.contains("EngineAPI: Engine not initialized when calling GuiInspector::inspect"));
    }

    // The reference type resolves an id text and never hands out a deleted object.
    auto* target = new GuiInspector();
    ASSERT_TRUE(target->addToSim(1234));
    Con::evaluateText("$insRef = 0;");
    ConsoleBaseType* ref = ConsoleBaseType::getTypeByName("TypeGuiInspectorRef");
    ASSERT_NE(ref, nullptr);
    // The value is storage owned by the test. It has to be released by the same type that made it,
    // after the last getData call.
    void* value = ref->newNativeValue();
    const char* argv[] = {"1234"};
    ref->setData(value, 1, argv, nullptr, 0);
    EXPECT_EQ(std::string(ref->getData(value, nullptr, 0)), "1234");
    target->deleteObject();
    // The storage still exists but its object is gone, so the text is empty and not the stale id
    // 1234.
    EXPECT_EQ(std::string(ref->getData(value, nullptr, 0)), "");
    ref->deleteNativeValue(value);

    EXPECT_NE(ConsoleBaseType::getTypeByName("TypeGuiInspectorTypeNameRef"), nullptr);
    // This mapping is what gives the name field its special row, which
    // TheNameRowAppliesOnlyNamesTheCheckAllows looks for.
    EXPECT_STREQ(ConsoleBaseType::getType(TypeName)->getInspectorControlClass(), "GuiInspectorTypeName");

    ConsoleBaseType* plain = ConsoleBaseType::getTypeByName("TypeGuiInspector");
    ASSERT_NE(plain, nullptr);
    void* pointer = plain->newNativeValue();
    test::LogCapture capture;
    // A plain object pointer takes one value, so two arguments must produce the message.
    const char* two[] = {"1", "2"};
    plain->setData(pointer, 2, two, nullptr, 0);
    EXPECT_TRUE(capture.contains("Cannot set multiple args to a single ConsoleObject*."));
    plain->deleteNativeValue(pointer);
    made->deleteObject();
}

TEST_F(GuiInspectorTest, RowsOfDifferingTargetsUseTheMultiFieldProfiles)
{
    InspectFixtureObject* a = make("A");
    InspectFixtureObject* b = make("B");
    b->mScale = 7.0f;
    call("Insp.inspect(A); Insp.addInspect(B);");
    // Returns the name of the profile a row uses, or an empty string if there is no such row or it
    // has no profile.
    auto profileOf = [&](const char* field)
    {
        GuiInspectorField* row = mInspector->findField(field);
        return row && row->getControlProfile() ? std::string(row->getControlProfile()->getName().c_str())
                                               : std::string();
    };
    // Without the two multi-field profiles the rows keep the plain one.
    Con::evaluateText("new GuiControlProfile(GuiInspectorFieldProfile);");
    // Profiles are picked when the rows are built. refresh() goes back to one target, and adding B
    // then builds the rows for two again, now with the new profile available.
    call("Insp.refresh(); Insp.addInspect(B);");
    EXPECT_EQ(profileOf("scale"), "GuiInspectorFieldProfile");

    Con::evaluateText("new GuiControlProfile(GuiInspectorMultiFieldProfile);"
                      "new GuiControlProfile(GuiInspectorMultiFieldDifferentProfile);");
    call("Insp.refresh(); Insp.addInspect(B);");
    // scale is 4 in A and 7 in B, while offset is 1 2 3 in both. One pair of targets thus shows
    // both profiles.
    EXPECT_EQ(profileOf("scale"), "GuiInspectorMultiFieldDifferentProfile");
    EXPECT_EQ(profileOf("offset"), "GuiInspectorMultiFieldProfile");
    auto* edit = dynamic_cast<GuiTextEditCtrl*>(mInspector->findField("scale")->getEditControl());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(call(std::string("return ") + edit->getIdString() + ".getText();"), "");

    // Once both hold one value, the next refresh shows it in the agreeing profile.
    a->mScale = 7.0f;
    // A is already listed, so this only refreshes. The rows are kept, which is why the edit
    // pointer fetched earlier can still be used below.
    call("Insp.addInspect(A);");
    EXPECT_EQ(profileOf("scale"), "GuiInspectorMultiFieldProfile");
    EXPECT_EQ(call(std::string("return ") + edit->getIdString() + ".getText();"), "7");
    // Removes the profiles by name, so rows in later tests do not pick them up. A name that finds
    // nothing is skipped.
    for (const char* name : {"GuiInspectorFieldProfile", "GuiInspectorMultiFieldProfile",
                             "GuiInspectorMultiFieldDifferentProfile"})
        if (SimObject* profile = Sim::lookupObject(name))
            profile->deleteObject();
}

TEST_F(GuiInspectorTest, RightReleaseInTheCaptionRaisesFieldRightClick)
{
    make("A");
    call("Insp.inspect(A);");
    Con::evaluateText(
        "function GuiInspector::onFieldRightClick(%this, %field) { $insLog = $insLog @ %field; }");
    GuiInspectorField* row = mInspector->findField("scale");
    ASSERT_NE(row, nullptr);
    // Mouse events carry global coordinates, while the row's rectangles are relative to the row,
    // so its global position is added.
    const Point2I origin = row->getGlobalPosition();
    GuiInputEvent event;
    event.mousePoint = origin + Point2I(row->getLabelRect().extent.x / 2, row->getExtent().y / 2);
    row->onRightMouseUp(event);
    EXPECT_EQ(log(), std::string(row->getIdString()));

    Con::setVariable("$insLog", "");
    // Two pixels inside the edit column, at the same height as before. Only the column differs,
    // and the callback must not run.
    event.mousePoint = origin + Point2I(row->getEditRect().point.x + 2, row->getExtent().y / 2);
    row->onRightMouseUp(event);
    EXPECT_EQ(log(), "");
    Con::evaluateText("function GuiInspector::onFieldRightClick(%this, %field) {}");
}

// Kept outside the fixture because the responder is a free function with no access to the test
// object. The test clears it before each case.
std::vector<std::string> gInspectorBoxes;

// Records each box as "title: text" and answers Ok at once, so no dialog has to be closed by hand.
Platform::NativeAnswer recordInspectorBox(const Platform::MessageBoxRequest& request)
{
    gInspectorBoxes.push_back(std::string(request.title) + ": " + request.text);
    return Platform::NativeAnswer::Ok;
}

TEST_F(GuiInspectorTest, TheNameRowAppliesOnlyNamesTheCheckAllows)
{
    InspectFixtureObject* object = make("InsNamed");
    make("InsOther");
    call("Insp.inspect(InsNamed);");
    GuiInspectorField* row = mInspector->findField("name");
    ASSERT_NE(row, nullptr);
    EXPECT_NE(dynamic_cast<GuiInspectorTypeName*>(row), nullptr) << row->getClassName();
    gInspectorBoxes.clear();
    Platform::setMessageBoxResponder(recordInspectorBox);

    struct Case
    {
        const char* typed;
        const char* kept;
        const char* box;
    };
    // The name checks ignore case: "insother" collides with InsOther, and "guicontrol" with a
    // class. Typing the object's own name is no collision. The successful rename comes last, since
    // the rows before it expect the object to be called InsNamed still.
    const Case cases[] = {
        {"1bad", "InsNamed", "is not a valid object name"},
        {"insother", "InsNamed", "there is an existing InspectFixtureObject object with the name 'insother'"},
        {"guicontrol", "InsNamed", "'guicontrol' is the name of an existing QuenorScript class"},
        {"InsNamed", "InsNamed", nullptr},
        {"InsRenamed", "InsRenamed", nullptr},
    };
    for (const Case& c : cases)
    {
        gInspectorBoxes.clear();
        Con::setVariable("$insLog", "");
        call(std::string("Insp.setObjectField(\"name\", \"") + c.typed + "\");");
        EXPECT_STREQ(object->getName().c_str(), c.kept) << c.typed;
        if (c.box)
        {
            ASSERT_EQ(gInspectorBoxes.size(), 1u) << c.typed;
            // rfind with start position 0 can match only at the very beginning, so this checks
            // that the text starts with the title.
            EXPECT_EQ(gInspectorBoxes[0].rfind("Invalid Object Name: ", 0), 0u) << gInspectorBoxes[0];
            EXPECT_NE(gInspectorBoxes[0].find(c.box), std::string::npos) << gInspectorBoxes[0];
            // A refused name must not be reported as a modification.
            EXPECT_EQ(log(), "") << c.typed;
        }
        else
            EXPECT_TRUE(gInspectorBoxes.empty()) << c.typed;
    }
    // Stops the recording, so boxes raised by later tests do not end up in the list.
    Platform::setMessageBoxResponder(nullptr);
}

TEST_F(GuiInspectorTest, DatablockFieldsGetADatablockMenu)
{
    make("A");
    call("Insp.inspect(A);");
    GuiInspectorField* row = mInspector->findField("dataRef");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->getClassName(), "GuiInspectorDatablockField");
    auto* menu = dynamic_cast<GuiInspectorDatablockField*>(row);
    ASSERT_NE(menu, nullptr);
    // The row takes its class from the field's type, so the menu is bound to SimDataBlock, the
    // class dataRef was registered with.
    EXPECT_EQ(menu->getDesiredClass(), &SimDataBlock::sClassRep);
    EXPECT_TRUE(ConsoleBaseType::getType(ConcreteClassRep<SimDataBlock>::getTypeId())->isDatablockType());
}
} // namespace
