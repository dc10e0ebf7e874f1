// Brushes and their elements: defaults, the brush group, which members a
// brush takes, the item-type test and gathering what the brush tree selected.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectTextForm.h"
#include "core/stream/memStream.h"
#include "forest/editor/forestBrush.h"
#include "forest/forestFixture.h"
#include "support/logCapture.h"

namespace
{
// Runs with an item type registered as fbTree and held in mType. A test that deletes the type has
// to clear mType itself, so that no pointer to a deleted object is left behind.
class ForestBrushTest : public test::ForestTypeTest
{
protected:
    ForestBrushTest() : ForestTypeTest("fbTree") {}

    // Copies the result into a std::string, because the text belongs to a temporary that is gone
    // once the statement ends.
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    // Gives null both when no object has the name and when the object is of another class, so a
    // null check after it covers the two cases.
    template <class T>
    static T* find(const char* name)
    {
        return dynamic_cast<T*>(Sim::lookupObject(name));
    }
};
} // namespace

TEST_F(ForestBrushTest, ANewElementPlantsAnythingAnywhereAtScaleOne)
{
    eval("new ForestBrushElement(fbDefaults);");
    const struct
    {
        const char* field;
        const char* text;
    } cases[] = {
        {"forestItemData", ""}, {"probability", "1"},      {"rotationRange", "360"}, {"scaleMin", "1"},
        {"scaleMax", "1"},      {"scaleExponent", "1"},    {"sinkMin", "0"},         {"sinkMax", "0"},
        {"sinkRadius", "1"},    {"slopeMin", "0"},         {"slopeMax", "90"},       {"elevationMin", "-10000"},
        {"elevationMax", "10000"},
    };
    // Compares the text a script reads, not the member, so the way a number is written counts too:
    // a default of 1 has to read "1" and not "1.0".
    for (const auto& c : cases)
        EXPECT_EQ(eval(std::string("return fbDefaults.") + c.field + ";"), c.text) << c.field;
    // The field takes an object's name, holds the object itself, and reads back as the name.
    eval("fbDefaults.forestItemData = fbTree;");
    EXPECT_EQ(find<ForestBrushElement>("fbDefaults")->forestItemData, mType);
    EXPECT_EQ(eval("return fbDefaults.forestItemData;"), "fbTree");
}

TEST_F(ForestBrushTest, AnElementReadsAsTypelessOnceItsTypeIsDeleted)
{
    auto* other = test::registeredBoxType("fbOtherTree");
    ASSERT_NE(other, nullptr);
    // fbMoved points at fbOtherTree first and at fbTree afterwards. It has to let go of the first
    // type completely, or deleting that type further down would clear the field although it holds
    // another type by then.
    eval("new ForestBrushElement(fbWatcher) { forestItemData = fbOtherTree; };"
         "new ForestBrushElement(fbMoved) { forestItemData = fbOtherTree; };"
         "fbMoved.forestItemData = fbTree;");
    auto* watcher = find<ForestBrushElement>("fbWatcher");
    auto* moved = find<ForestBrushElement>("fbMoved");
    ASSERT_NE(watcher, nullptr);
    ASSERT_NE(moved, nullptr);
    other->deleteObject();
    EXPECT_EQ(watcher->forestItemData, nullptr);
    EXPECT_EQ(eval("return fbWatcher.forestItemData;"), "");
    // The element that moved to another type keeps it.
    EXPECT_EQ(moved->forestItemData, mType);

    // Set from code, and the element gone before its type.
    watcher->setForestItemData(mType);
    // Both elements point at fbTree here. With fbMoved deleted, deleting the type must clear
    // fbWatcher alone and must not reach for the element that is gone.
    moved->deleteObject();
    mType->deleteObject();
    mType = nullptr;
    EXPECT_EQ(watcher->forestItemData, nullptr);
}

TEST_F(ForestBrushTest, ABrushJoinsTheBrushGroupWhichComesBackAfterItIsDeleted)
{
    // Made while another group collects new objects, it still joins the
    // brush group.
    eval("new SimGroup(fbElsewhere); $instantGroup = fbElsewhere; new ForestBrush(fbFirst); $instantGroup = \"\";");
    // Looked up by name before getForestBrushGroup is called, so the group found here came from
    // making the brush and not from that call.
    auto* group = find<SimGroup>("ForestBrushGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getGroup(), Sim::getRootGroup());
    EXPECT_EQ(find<ForestBrush>("fbFirst")->getGroup(), group);
    EXPECT_EQ(getForestBrushGroup(), group);

    // From here on group points at a deleted object. The next brush has to bring the group back,
    // and the test finds it by name as fresh.
    group->deleteObject();
    EXPECT_EQ(Sim::lookupObject("ForestBrushGroup"), nullptr);
    eval("new ForestBrush(fbSecond);");
    auto* fresh = find<SimGroup>("ForestBrushGroup");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getGroup(), Sim::getRootGroup());
    EXPECT_EQ(find<ForestBrush>("fbSecond")->getGroup(), fresh);

    // A group a script made under that name is taken as it is.
    fresh->deleteObject();
    eval("new SimGroup(ForestBrushGroup); new ForestBrush(fbThird);");
    EXPECT_EQ(find<ForestBrush>("fbThird")->getGroup(), find<SimGroup>("ForestBrushGroup"));
}

TEST_F(ForestBrushTest, ABrushTakesElementsAndNothingElse)
{
    eval("new ForestBrush(fbTaker); new SimObject(fbStranger); new ForestBrushElement(fbLoose);"
         "fbTaker.add(fbStranger); fbTaker.add(fbLoose);");
    auto* brush = find<ForestBrush>("fbTaker");
    ASSERT_NE(brush, nullptr);
    // Two adds leave one member: the plain SimObject is turned away and stays in the root group,
    // while the element leaves its old group for the brush.
    EXPECT_EQ(brush->size(), 1u);
    EXPECT_EQ(find<SimObject>("fbLoose")->getGroup(), brush);
    EXPECT_EQ(find<SimObject>("fbStranger")->getGroup(), Sim::getRootGroup());
}

TEST_F(ForestBrushTest, OnlyADirectElementMakesABrushContainAType)
{
    test::LogCapture log;
    // The brush answers 0 to both questions for different reasons: fbTree is a valid type that no
    // element uses, while the second name finds no object and is logged.
    eval("new ForestBrush(fbEmpty);");
    EXPECT_EQ(eval("return fbEmpty.containsItemData(fbTree);"), "0");
    EXPECT_EQ(eval("return fbEmpty.containsItemData(fbNoSuchThing);"), "0");
    EXPECT_TRUE(log.contains("ForestBrush::containsItemData - invalid object passed"));
    // The same message is expected again, so the log is emptied first; otherwise the earlier line
    // would satisfy the next check.
    log.clear();
    // An object that is no item type is refused the same way.
    EXPECT_EQ(eval("return fbEmpty.containsItemData(fbEmpty);"), "0");
    EXPECT_TRUE(log.contains("ForestBrush::containsItemData - invalid object passed"));

    // Nested in a set of the brush: not examined.
    eval("new SimGroup(fbInner) { new ForestBrushElement(fbDeep) { forestItemData = fbTree; }; };");
    auto* brush = find<ForestBrush>("fbEmpty");
    // The qualified call goes past the brush's own member test, which admits elements only.
    // Through the brush's add the group could not be nested here.
    brush->SimGroup::addObject(find<SimObject>("fbInner"));
    EXPECT_EQ(eval("return fbEmpty.containsItemData(fbTree);"), "0");
    // Same type as in the nested element, but now held by a direct member, which turns the answer
    // from 0 to 1.
    eval("fbEmpty.add(new ForestBrushElement(fbDirect) { forestItemData = fbTree; });");
    EXPECT_EQ(eval("return fbEmpty.containsItemData(fbTree);"), "1");
    EXPECT_TRUE(brush->containsItemData(mType));
    EXPECT_FALSE(brush->containsItemData(nullptr));
}

TEST_F(ForestBrushTest, ASelectedBrushGathersAllItsElementsAndALoneElementOnlyItself)
{
    eval("new ForestBrush(fbOaks) { new ForestBrushElement(fbOak1); new ForestBrushElement(fbOak2); };"
         "new ForestBrush(fbPines) { new ForestBrushElement(fbPine1); new ForestBrushElement(fbPine2); };");
    SimGroup* group = getForestBrushGroup();
    ASSERT_NE(group, nullptr);
    // Joins the names in the order found, each followed by a space, so one comparison checks both
    // membership and order. Each call starts with an empty list. Every element needs a name,
    // because a null name cannot be made into a std::string.
    auto names = [group]
    {
        Vector<ForestBrushElement*> found;
        findSelectedBrushElements(group, found);
        std::string text;
        for (ForestBrushElement* element : found)
            text += std::string(element->getName()) + " ";
        return text;
    };
    EXPECT_EQ(names(), "");

    // A set nested under the brush is walked first, then the brush's own
    // members in order.
    auto* deep = new SimGroup;
    // Registered under a name so that the script on the next line can address it.
    ASSERT_TRUE(deep->addToSim("fbDeepGroup"));
    eval("fbDeepGroup.add(new ForestBrushElement(fbOak3));");
    find<ForestBrush>("fbOaks")->SimGroup::addObject(deep);
    // Only the brush is marked, not its elements. The nested fbOak3 is gathered as well, although
    // containsItemData would not look that deep, and the unselected fbPines adds nothing.
    find<ForestBrush>("fbOaks")->setSelected(true);
    EXPECT_EQ(names(), "fbOak1 fbOak2 fbOak3 ");

    // The brush has to be unmarked first, or its oaks would still be listed. The lone fbPine2 then
    // brings neither its sibling fbPine1 nor the rest of its brush.
    find<ForestBrush>("fbOaks")->setSelected(false);
    find<ForestBrushElement>("fbPine2")->setSelected(true);
    EXPECT_EQ(names(), "fbPine2 ");
}

TEST_F(ForestBrushTest, ASavedElementSpellsItsTypeFieldAsRegistered)
{
    // The class "ForestItemData" is interned before the field of that name
    // in another case; the saved text keeps the field's own spelling.
    eval("new ForestBrushElement(fbSaved) { forestItemData = fbTree; };");
    auto* element = find<ForestBrushElement>("fbSaved");
    ASSERT_NE(element, nullptr);
    MemStream stream(4096);
    SimObjectText::write(element, stream, 0, 0);
    // Built with an explicit length, since the stream's buffer need not end in a null character.
    const std::string text(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
    EXPECT_NE(text.find("   forestItemData = \"fbTree\";\r\n"), std::string::npos) << text;
    // The field list scripts read spells it so too.
    bool listed = false;
    const int count = std::stoi(eval("return fbSaved.getFieldCount();"));
    // Once the field is found, the short-circuit skips the remaining script calls, and a later
    // field cannot reset the result.
    for (int i = 0; i < count; ++i)
        listed = listed || eval("return fbSaved.getField(" + std::to_string(i) + ");") == "forestItemData";
    EXPECT_TRUE(listed);
    // And it reads back.
    eval("fbSaved.delete();");
    // The old element is deleted before this runs, so the object found afterwards can only come
    // from the saved text. The old pointer is dangling until the lookup below replaces it.
    Con::evaluateText(text.c_str());
    element = find<ForestBrushElement>("fbSaved");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->forestItemData, mType);
}
