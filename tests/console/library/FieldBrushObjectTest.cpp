#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleTypes.h"
#include "console/library/fieldBrushObject.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "support/logCapture.h"

namespace
{
class BrushSource : public SimObject
{
public:
    static ConcreteClassRep<BrushSource> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        beginFieldGroup("My Group");
        addTypedField("brushAlpha", TypeS32, fieldOffset(&BrushSource::mAlpha), "");
        addTypedField("brushShared", TypeString, fieldOffset(&BrushSource::mShared), "");
        endFieldGroup("My Group");
        addTypedField("brushPoints", TypeS32, fieldOffset(&BrushSource::mPoints), 2, "");
        SimObject::registerFields();
    }

    std::int32_t mAlpha = 0;
    InternedString mShared;
    std::int32_t mPoints[2] = {};
};
ConcreteClassRep<BrushSource> BrushSource::sClassRep("BrushSourceTest", "TypeBrushSourceTest",
                                                     &SimObject::sClassRep, "");

class BrushTarget : public SimObject
{
public:
    static ConcreteClassRep<BrushTarget> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        addTypedField("brushShared", TypeString, fieldOffset(&BrushTarget::mShared), "");
        addTypedField("brushOmega", TypeS32, fieldOffset(&BrushTarget::mOmega), "");
        SimObject::registerFields();
    }

    InternedString mShared;
    std::int32_t mOmega = 7;
};
ConcreteClassRep<BrushTarget> BrushTarget::sClassRep("BrushTargetTest", "TypeBrushTargetTest",
                                                     &SimObject::sClassRep, "");

class FieldBrush : public ::testing::Test
{
protected:
    static std::string eval(const char* text) { return Con::evaluateText(text).getText(); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
};
} // namespace

TEST_F(FieldBrush, GroupsAndFieldsAreListed)
{
    eval("$s = new BrushSourceTest(BrushSrcList); $b = new FieldBrushObject(BrushList);");
    EXPECT_EQ(eval("return BrushList.queryGroups(BrushSrcList);"), "My_Group Object Editing Persistence");
    EXPECT_EQ(eval("return BrushList.queryFields(BrushSrcList, \"My_Group\");"), "brushAlpha brushShared");
    EXPECT_EQ(eval("return BrushList.queryFields(BrushSrcList, \"My Group\");"), "");
    EXPECT_EQ(eval("return BrushList.queryFields(BrushSrcList, \"editing\");"), "hidden locked");
    const std::string all = eval("return BrushList.queryFields(BrushSrcList);");
    EXPECT_EQ(all.rfind("brushAlpha brushShared brushPoints name internalName", 0), 0u) << all;
    EXPECT_EQ(all.find("_begingroup"), std::string::npos);

    // A group word too long for its 256-byte name matches nothing.
    Con::setVariable("$longGroup", std::string(300, 'g').c_str());
    EXPECT_EQ(eval("return BrushList.queryFields(BrushSrcList, $longGroup);"), "");
    eval("$s.delete(); $b.delete();");
}

TEST_F(FieldBrush, CopyThenPasteSetsOnlySharedFields)
{
    eval("$s = new BrushSourceTest(BrushSrcCopy) { brushAlpha = 5; brushShared = \"both\"; brushPoints[0] = 3; };"
         "$t = new BrushTargetTest(BrushDst); $b = new FieldBrushObject(BrushCopy);"
         "$b.copyFields($s); $b.pasteFields($t);");
    EXPECT_EQ(eval("return $b._fieldBrush_brushAlpha @ \"|\" @ $b._fieldBrush_brushPoints;"), "5|");
    EXPECT_EQ(eval("return $t.brushShared @ \"|\" @ $t.brushOmega @ \"|\" @ $t.brushAlpha;"), "both|7|");

    // A second copy drops the first; a list copies only what it names.
    eval("$b.copyFields($s, \"brushShared nosuch\");");
    EXPECT_EQ(
        eval("return $b._fieldBrush_brushAlpha @ \"|\" @ $b._fieldBrush_brushShared @ \"|\" @ $b._fieldBrush_nosuch;"),
        "|both|");
    eval("$s.delete(); $t.delete(); $b.delete();");
}

TEST_F(FieldBrush, BrushesAndMissingObjectsAreRefused)
{
    eval("$b = new FieldBrushObject(BrushSelf); $o = new FieldBrushObject(BrushOther);");
    test::LogCapture log;
    eval("$b.copyFields($o); $b.pasteFields($o); $b.copyFields(NoSuchBrushSource); $b.queryGroups(\"\");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "FieldBrushObject::copyFields() - Cannot copy FieldBrushObject objects!"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "FieldBrushObject::pasteFields() - Cannot paste FieldBrushObject objects!"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "FieldBrushObject::copyFields() - Invalid SimObject!"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "FieldBrushObject::queryFieldGroups() - Invalid SimObject!"));
    eval("$b.delete(); $o.delete();");
}

TEST_F(FieldBrush, RemovalDropsTheCopiedFields)
{
    eval("$s = new BrushSourceTest(BrushSrcRemove) { brushAlpha = 9; };"
         "$b = new FieldBrushObject(BrushRemove) { note = \"mine\"; }; $b.copyFields($s);");
    auto* brush = dynamic_cast<FieldBrushObject*>(Sim::lookupObject("BrushRemove"));
    ASSERT_NE(brush, nullptr);
    brush->removeFromSim();
    EXPECT_STREQ(brush->getDataField(StringTable::get().insert("_fieldBrush_brushAlpha"), nullptr), "");
    EXPECT_STREQ(brush->getDataField(StringTable::get().insert("note"), nullptr), "mine");
    delete brush;
    eval("$s.delete();");
}
