#include <gtest/gtest.h>

#include <string>

#include "components/simpleComponent.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simObjectTextForm.h"
#include "console/simTestSupport.h"
#include "core/stream/memStream.h"
#include "sim/simComponent.h"
#include "support/logCapture.h"

namespace
{
class SimComponentTest : public ::testing::Test
{
protected:
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    template <class T>
    static T* find(const char* name)
    {
        return dynamic_cast<T*>(Sim::lookupObject(name));
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(SimComponentTest, AddingTwiceKeepsOneEntryAndRaisesOnce)
{
    eval("$scAdds = 0; function ScOnceChild::onComponentAdd(%this, %target) { $scAdds++; return 0; }"
         "new SimComponent(ScOnceParent); new SimComponent(ScOnceChild);"
         "ScOnceParent.addComponents(ScOnceChild, ScOnceChild); ScOnceParent.addComponents(ScOnceChild);");
    // The script's answer does not refuse the component.
    EXPECT_EQ(eval("return ScOnceParent.getComponentCount() SPC $scAdds SPC (ScOnceParent.getComponent(0) == "
                   "ScOnceChild.getId());"),
              "1 1 1");
    test::LogCapture log;
    EXPECT_EQ(eval("return ScOnceParent.getComponent(3);"), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "SimComponent::getComponent - Invalid index 3"));
    eval("ScOnceParent.addComponents(ScOnceNowhere);");
    EXPECT_TRUE(log.contains("SimComponent::addComponents - Invalid Component Object \"ScOnceNowhere\""));
    eval("ScOnceParent.delete();");
}

TEST_F(SimComponentTest, RegistrationAttachesTheWholeTreeToTheTop)
{
    eval("new SimComponent(ScGrandchild); new SimComponent(ScChild, ScGrandchild); new SimComponent(ScTop, "
         "ScChild);");
    auto* top = find<SimComponent>("ScTop");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(find<SimComponent>("ScGrandchild")->getOwner(), top);
    EXPECT_EQ(find<SimComponent>("ScChild")->getOwner(), top);
    // Removing the top deletes the tree through the normal deletion.
    eval("ScTop.delete();");
    EXPECT_EQ(Sim::lookupObject("ScChild"), nullptr);
    EXPECT_EQ(Sim::lookupObject("ScGrandchild"), nullptr);
}

TEST_F(SimComponentTest, DependentComponentNeedsThePublishedInterface)
{
    eval("new MoreAdvancedComponent(ScNeeds); new SimpleComponent(ScOffers);"
         "new SimComponent(ScServed, ScNeeds, ScOffers);");
    auto* needs = find<MoreAdvancedComponent>("ScNeeds");
    ASSERT_NE(find<SimComponent>("ScServed"), nullptr);
    ASSERT_NE(needs, nullptr);
    EXPECT_TRUE(needs->checkSimpleInterface());
    // Once the provider is gone the cached interface is never followed.
    eval("ScOffers.delete();");
    EXPECT_FALSE(needs->checkSimpleInterface());
    eval("ScServed.delete();");

    eval("new MoreAdvancedComponent(ScAlone); new SimComponent(ScUnserved, ScAlone);");
    EXPECT_EQ(Sim::lookupObject("ScUnserved"), nullptr);
    EXPECT_EQ(Sim::lookupObject("ScAlone"), nullptr);

    MoreAdvancedComponent never;
    EXPECT_FALSE(never.checkSimpleInterface());
}

TEST_F(SimComponentTest, InterfaceCacheMatchesPatterns)
{
    SimComponent provider;
    SimpleComponentInterface first;
    SimpleComponentInterface second;
    ComponentInterfaceCache cache;
    EXPECT_TRUE(cache.add("example", "isfortytwo", &provider, &first));
    EXPECT_TRUE(cache.add(nullptr, "untyped", &provider, &second));
    // The same type, name and owner again is refused.
    EXPECT_FALSE(cache.add("example", "isfortytwo", &provider, &first));

    struct Case
    {
        const char* type;
        const char* name;
        const SimComponent* owner;
        bool notOwner;
        std::uint32_t count;
    };
    const Case cases[] = {
        {"*", nullptr, nullptr, false, 1},
        {"EX?MPLE", nullptr, nullptr, false, 1},
        {"", nullptr, nullptr, false, 0},
        {nullptr, nullptr, nullptr, false, 2},
        {nullptr, "*forty*", nullptr, false, 1},
        {nullptr, nullptr, &provider, true, 0},
        {"ex*e", "is??rtytwo", &provider, false, 1},
    };
    for (const Case& c : cases)
    {
        std::vector<ComponentInterface*> found;
        EXPECT_EQ(cache.enumerate(&found, c.type, c.name, c.owner, c.notOwner), c.count)
            << (c.type ? c.type : "-") << " " << (c.name ? c.name : "-");
        EXPECT_EQ(found.size(), c.count);
    }
    // Without an owner only its own cache takes the entry.
    EXPECT_TRUE(provider.cacheInterface("example", "x", &provider, &first));
    EXPECT_EQ(provider.getInterfaceCache().size(), 1u);
}

TEST_F(SimComponentTest, TextFormNestsTheChildrenAfterTheNote)
{
    eval("new SimComponent(ScWriteA); new SimComponent(ScWriteB); new SimComponent(ScWriteTop, ScWriteA, "
         "ScWriteB);");
    auto* top = find<SimComponent>("ScWriteTop");
    ASSERT_NE(top, nullptr);
    MemStream stream(4096);
    top->write(stream, 0, 0);
    const std::string text(reinterpret_cast<const char*>(stream.getBuffer()), stream.getPosition());
    const std::string fields =
        "   Template = \"0\";\r\n   canSave = \"1\";\r\n   canSaveDynamicFields = \"1\";\r\n";
    const std::string child =
        "   new SimComponent(%s) {\r\n      Template = \"0\";\r\n      canSave = \"1\";\r\n"
        "      canSaveDynamicFields = \"1\";\r\n   };\r\n";
    auto childBlock = [&](const char* name)
    {
        std::string block = child;
        return block.replace(block.find("%s"), 2, name);
    };
    EXPECT_EQ(text,
              "new SimComponent(ScWriteTop) {\r\n" + fields +
                  "\r\n   // Note: This is a list of behaviors, not arbitrary SimObjects as in a SimGroup or "
                  "SimSet.\r\n\r\n" +
                  childBlock("ScWriteA") + childBlock("ScWriteB") + "};\r\n");
    eval("ScWriteTop.delete();");
}

TEST_F(SimComponentTest, ListsStayTrees)
{
    eval("new SimComponent(ScTreeA); new SimComponent(ScTreeB); new SimComponent(ScTreeC);"
         "ScTreeA.addComponents(ScTreeB); ScTreeB.addComponents(ScTreeC);");
    test::LogCapture log;
    // Under itself or its own descendant: refused.
    eval("ScTreeC.addComponents(ScTreeA); ScTreeA.addComponents(ScTreeA);");
    EXPECT_EQ(eval("return ScTreeC.getComponentCount() SPC ScTreeA.getComponentCount();"), "0 1");
    EXPECT_EQ(log.lines().size(), 2u);
    // A second parent takes the child from the first.
    eval("ScTreeA.addComponents(ScTreeC);");
    EXPECT_EQ(eval("return ScTreeA.getComponentCount() SPC ScTreeB.getComponentCount();"), "2 0");
    // A child deleted by script leaves the list at once.
    eval("ScTreeC.delete();");
    EXPECT_EQ(eval("return ScTreeA.getComponentCount();"), "1");
    eval("ScTreeA.removeComponents(ScTreeB); ScTreeA.delete();");
    EXPECT_NE(Sim::lookupObject("ScTreeB"), nullptr);
    eval("ScTreeB.delete();");
}

TEST_F(SimComponentTest, TemplateFieldReadsTrueAndAnyNumberButZero)
{
    eval("new SimComponent(ScTemplate);");
    const struct
    {
        const char* text;
        const char* flag;
    } cases[] = {{"TRUE", "1"}, {"true", "1"}, {"0.5", "1"}, {"-2", "1"},
                 {"0", "0"},    {"yes", "0"},  {"", "0"},    {"0.0", "0"}};
    for (const auto& c : cases)
    {
        eval(std::string("ScTemplate.Template = \"") + c.text + "\";");
        EXPECT_EQ(eval("return ScTemplate.getIsTemplate();"), c.flag) << c.text;
    }
    eval("ScTemplate.delete();");
}

TEST_F(SimComponentTest, SelectedOnlyTextFormKeepsSelectedDescendantsAtTheParentIndent)
{
    eval("new SimComponent(ScSelLeaf); new SimComponent(ScSelOther); new SimComponent(ScSelMid, ScSelLeaf);"
         "new SimComponent(ScSelTop, ScSelMid, ScSelOther);");
    auto* top = find<SimComponent>("ScSelTop");
    ASSERT_NE(top, nullptr);
    find<SimComponent>("ScSelLeaf")->setSelected(true);
    MemStream stream(4096);
    top->write(stream, 1, SimObjectText::WriteSelectedOnly);
    const std::string text(reinterpret_cast<const char*>(stream.getBuffer()), stream.getPosition());
    EXPECT_EQ(text,
              "   new SimComponent(ScSelLeaf) {\r\n      Template = \"0\";\r\n      canSave = \"1\";\r\n"
              "      canSaveDynamicFields = \"1\";\r\n   };\r\n");
    eval("ScSelTop.delete();");
}

TEST_F(SimComponentTest, OnlyTheRoutingComponentsTravelToClients)
{
    // The example pair are plain script classes; no client can create them from a class id.
    const struct
    {
        const char* className;
        bool networked;
    } rows[] = {
        {"SimComponent", true},
        {"DynamicConsoleMethodComponent", true},
        {"SimpleComponent", false},
        {"MoreAdvancedComponent", false},
    };
    for (const auto& row : rows)
    {
        const AbstractClassRep* rep = AbstractClassRep::lookupClass(row.className);
        ASSERT_NE(rep, nullptr) << row.className;
        EXPECT_EQ(rep->getClassKind() == AbstractClassRep::NetObjectKind, row.networked) << row.className;
        EXPECT_EQ(rep->getClassId(0) >= 0, row.networked) << row.className;
    }
}
