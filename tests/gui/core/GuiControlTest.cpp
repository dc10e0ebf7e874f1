/*
 * Exercises the control life cycle in C++ and script: profile choice, waking and sleeping,
 * callbacks, profile replacement, language tables and the default state block. Three small control
 * classes registered here provide the cases that the plain class can't. The fixture starts the
 * script engine and Sim for each test, then creates the profiles that the controls pick up by
 * name. Many checks read a profile's load count, which follows awake controls, and its use count,
 * which follows the controls assigned to it, so a control left awake or holding an old profile
 * shows up as a wrong number.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "module/lang/langTable.h"
#include "support/logCapture.h"

namespace
{
// Test-only controls: one whose "<class>Profile" name exists, one whose
// does not, and one whose native onWake fails.
class GuiProbeCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiProbeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // Forwarding to the base registration makes the inherited fields, such as profile, visible and
    // isContainer, available in this class's creation blocks.
    static void registerFields() { GuiControl::registerFields(); }
};

class GuiLoneCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiLoneCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
};

class GuiFailWakeCtrl : public GuiControl
{
public:
    static ConcreteClassRep<GuiFailWakeCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields() { GuiControl::registerFields(); }
    // Reports failure without calling the base version, which is the case the failing-wake test
    // needs.
    bool onWake() override { return false; }
};
} // namespace

// The first string is the class name used after "new" in script, and the last argument links the
// class to its parent. These objects have static storage, so they exist before a fixture starts
// the script engine.
ConcreteClassRep<GuiProbeCtrl> GuiProbeCtrl::sClassRep("GuiProbeCtrl", "TypeGuiProbeCtrl",
                                                       &GuiControl::sClassRep);
ConcreteClassRep<GuiLoneCtrl> GuiLoneCtrl::sClassRep("GuiLoneCtrl", "TypeGuiLoneCtrl",
                                                     &GuiControl::sClassRep);
ConcreteClassRep<GuiFailWakeCtrl> GuiFailWakeCtrl::sClassRep("GuiFailWakeCtrl", "TypeGuiFailWakeCtrl",
                                                             &GuiControl::sClassRep);

namespace
{
class GuiControlTest : public ::testing::Test
{
protected:
    // GuiDefaultProfile comes first because later profiles copy their starting values from it; the
    // font size of 14 is what one test looks for in GuiButtonProfile. GuiProbeProfile pairs with
    // GuiProbeCtrl by name, while GuiLoneCtrl deliberately has no matching profile.
    GuiControlTest()
    {
        Con::initScriptEngine();
        Sim::init();
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { fontSize = 14; };"
                          "new GuiControlProfile(GuiTooltipProfile);"
                          "new GuiControlProfile(GuiButtonProfile);"
                          "new GuiControlProfile(GuiProbeProfile);");
    }
    ~GuiControlTest() override
    {
        // Sim goes down first, so its objects are removed while the script engine is still up.
        Sim::shutdown();
        Con::shutdownScriptEngine();
    }

    static GuiControl* control(const char* name)
    {
        return dynamic_cast<GuiControl*>(Sim::lookupObject(name));
    }
    static GuiControlProfile* profile(const char* name)
    {
        return dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
    }
    // Accepts a null control and a control without a profile, returning a marker that a test can
    // compare and print.
    static std::string profileName(const GuiControl* c)
    {
        return c && c->getControlProfile() ? c->getControlProfile()->getName().c_str() : "<none>";
    }
};
} // namespace

TEST_F(GuiControlTest, ProfileComesFromTheCreationBlockThenTheClassNameThenTheDefault)
{
    Con::evaluateText("new GuiProbeCtrl(pcProbe);"
                      "new GuiLoneCtrl(pcLone);"
                      "new GuiControl(pcPlain);"
                      "new GuiProbeCtrl(pcBlock) { profile = \"GuiButtonProfile\"; };"
                      "new GuiProbeCtrl(pcBadBlock) { profile = \"NoSuchProfileAnywhere\"; };");
    // pcBadBlock names a profile that doesn't exist and falls back to its class profile, not
    // straight to the default.
    const struct
    {
        const char* control;
        const char* profile;
    } cases[] = {
        {"pcProbe", "GuiProbeProfile"},  {"pcLone", "GuiDefaultProfile"},   {"pcPlain", "GuiDefaultProfile"},
        {"pcBlock", "GuiButtonProfile"}, {"pcBadBlock", "GuiProbeProfile"},
    };
    for (const auto& c : cases)
    {
        GuiControl* ctrl = control(c.control);
        ASSERT_NE(ctrl, nullptr) << c.control;
        EXPECT_EQ(profileName(ctrl), c.profile) << c.control;
        ASSERT_NE(ctrl->getTooltipProfile(), nullptr);
        EXPECT_STREQ(ctrl->getTooltipProfile()->getName().c_str(), "GuiTooltipProfile");
        EXPECT_EQ(ctrl->getGroup(), Sim::lookupObject("GuiGroup")) << c.control;
    }
    // The two users are pcProbe and pcBadBlock. pcBlock has the same class but took
    // GuiButtonProfile, so it must not be counted here. The tooltip profile is used once by each
    // of the five controls.
    EXPECT_EQ(profile("GuiProbeProfile")->getUseCount(), 2);
    EXPECT_EQ(profile("GuiTooltipProfile")->getUseCount(), 5);
    // A new profile starts from the default profile's values.
    EXPECT_EQ(profile("GuiButtonProfile")->mFontSize, 14);
}

TEST_F(GuiControlTest, OnlyThePlainClassIsAlwaysAContainer)
{
    Con::evaluateText("new GuiControl(icPlain) { isContainer = false; };"
                      "new GuiProbeCtrl(icProbe) { isContainer = false; };");
    // The same field assignment is ignored by the plain class and honoured by the derived one.
    EXPECT_TRUE(control("icPlain")->isContainer());
    EXPECT_FALSE(control("icProbe")->isContainer());
}

TEST_F(GuiControlTest, WakingSkipsInvisibleChildrenUntilTheyAreShown)
{
    // wkDeep is visible itself, so it can stay asleep only because its parent is skipped together
    // with everything below it.
    Con::evaluateText("new GuiControl(wkRoot) {"
                      "  new GuiProbeCtrl(wkShown);"
                      "  new GuiProbeCtrl(wkHidden) { visible = false; new GuiControl(wkDeep); };"
                      "};");
    GuiControl* root = control("wkRoot");
    GuiControl* shown = control("wkShown");
    GuiControl* hidden = control("wkHidden");
    ASSERT_TRUE(root && shown && hidden);
    EXPECT_EQ(shown->getParent(), root);
    EXPECT_EQ(root->getParent(), nullptr);
    // Having children is not enough to make a control its own root; a top control that sits in no
    // canvas reports none.
    EXPECT_EQ(root->getRoot(), nullptr);

    root->awaken();
    EXPECT_TRUE(root->isAwake());
    EXPECT_TRUE(shown->isAwake());
    EXPECT_FALSE(hidden->isAwake());
    EXPECT_FALSE(control("wkDeep")->isAwake());
    // wkShown and wkHidden share this profile, so the count tells how many of the two are awake:
    // one now, two after wkHidden is shown.
    EXPECT_EQ(profile("GuiProbeProfile")->getLoadCount(), 1);

    hidden->setVisible(true);
    EXPECT_TRUE(hidden->isAwake());
    EXPECT_TRUE(control("wkDeep")->isAwake());
    EXPECT_EQ(profile("GuiProbeProfile")->getLoadCount(), 2);

    // Hiding does not put to sleep; removing from an awake parent does.
    hidden->setVisible(false);
    EXPECT_TRUE(hidden->isAwake());
    // Removal takes the whole branch down, including wkDeep, and releases one load of the shared
    // profile, from 2 back to 1.
    root->removeObject(hidden);
    EXPECT_FALSE(hidden->isAwake());
    EXPECT_FALSE(control("wkDeep")->isAwake());
    EXPECT_EQ(profile("GuiProbeProfile")->getLoadCount(), 1);

    // Adding to an awake parent wakes the newcomer.
    hidden->setVisible(true);
    root->addObject(hidden);
    EXPECT_TRUE(hidden->isAwake());

    root->putToSleep();
    EXPECT_FALSE(shown->isAwake());
    // Zero on all three profiles shows that each load made while waking was matched by a release,
    // even after the branch was removed and added again.
    EXPECT_EQ(profile("GuiProbeProfile")->getLoadCount(), 0);
    EXPECT_EQ(profile("GuiDefaultProfile")->getLoadCount(), 0);
    EXPECT_EQ(profile("GuiTooltipProfile")->getLoadCount(), 0);
}

TEST_F(GuiControlTest, AFailingOnWakeIsLoggedAndLeavesOnlyThatControlAsleep)
{
    // The failing control is placed before the good one, so the test also shows that a failure
    // doesn't stop the waking of later siblings.
    Con::evaluateText("new GuiControl(fwRoot) { new GuiFailWakeCtrl(fwBad); new GuiControl(fwGood); };");
    GuiControl* bad = control("fwBad");
    test::LogCapture log;
    control("fwRoot")->awaken();
    // The id is handed out at run time, so the expected message is built from the object instead
    // of being written as fixed text.
    const std::string expected =
        "GuiControl::awaken: failed onWake for obj: " + std::to_string(bad->getId()) +
        ":GuiFailWakeCtrl (fwBad)";
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, expected));
    EXPECT_FALSE(bad->isAwake());
    // A failed wake leaves the object registered; it is asleep, not deleted.
    EXPECT_TRUE(bad->isProperlyAdded());
    EXPECT_TRUE(control("fwGood")->isAwake());
    EXPECT_TRUE(control("fwRoot")->isAwake());
}

TEST_F(GuiControlTest, ScriptCallbacksFollowTheLifeCycle)
{
    // Each callback appends one word and a space, so the final string checks the order and the
    // number of calls together. A repeated setActive adds nothing, while a repeated setVisible
    // does add "visible1".
    Con::evaluateText(
        "function GuiProbeCtrl::onWake(%this) { $cbLog = $cbLog @ \"wake \"; }"
        "function GuiProbeCtrl::onSleep(%this) { $cbLog = $cbLog @ \"sleep \"; }"
        "function GuiProbeCtrl::onVisible(%this, %v) { $cbLog = $cbLog @ \"visible\" @ %v @ \" \"; }"
        "function GuiProbeCtrl::onActive(%this, %v) { $cbLog = $cbLog @ \"active\" @ %v @ \" \"; }"
        "$cbLog = \"\";"
        "new GuiProbeCtrl(cbProbe);");
    GuiControl* probe = control("cbProbe");
    probe->awaken();
    probe->setActive(false);
    probe->setActive(false); // unchanged: no callback
    probe->setVisible(true); // unchanged: still a callback
    probe->putToSleep();
    EXPECT_STREQ(Con::getVariableText("cbLog"), "wake active0 visible1 sleep ");
}

TEST_F(GuiControlTest, DeletingAProfileInUseFallsBackToTheDefault)
{
    // Both profile slots are given something other than the default, so its load count starts at 0
    // and later changes can come only from the fallback.
    Con::evaluateText("new GuiProbeCtrl(dpProbe) { tooltipProfile = \"GuiButtonProfile\"; };");
    GuiControl* probe = control("dpProbe");
    probe->awaken();
    EXPECT_EQ(profile("GuiDefaultProfile")->getLoadCount(), 0);

    profile("GuiProbeProfile")->deleteObject();
    profile("GuiButtonProfile")->deleteObject();
    EXPECT_EQ(profileName(probe), "GuiDefaultProfile");
    ASSERT_NE(probe->getTooltipProfile(), nullptr);
    EXPECT_STREQ(probe->getTooltipProfile()->getName().c_str(), "GuiDefaultProfile");
    EXPECT_TRUE(probe->isAwake());
    // One awake control accounts for both loads: one for its main profile and one for its tooltip
    // profile, each of which fell back to the default.
    EXPECT_EQ(profile("GuiDefaultProfile")->getLoadCount(), 2);

    // Without any default the control is left without a look, asleep, and
    // can neither wake nor crash.
    profile("GuiDefaultProfile")->deleteObject();
    EXPECT_EQ(probe->getControlProfile(), nullptr);
    EXPECT_FALSE(probe->isAwake());
    test::LogCapture log;
    probe->awaken();
    EXPECT_FALSE(probe->isAwake());
    // Deleting a control that has lost its profiles must work as well, so it is done here
    // explicitly and not left to the fixture.
    probe->deleteObject();
}

TEST_F(GuiControlTest, AssigningADifferentProfileRewakesTheSubtree)
{
    // The callback is defined on GuiControl but also runs for the derived probe, so one waking of
    // the pair adds 2 to the counter.
    Con::evaluateText("new GuiProbeCtrl(rwProbe) { new GuiControl(rwChild); };"
                      "function GuiControl::onWake(%this) { $rwWakes++; }"
                      "$rwWakes = 0;");
    GuiControl* probe = control("rwProbe");
    // The probe and its child each wake once per waking of the subtree.
    probe->awaken();
    EXPECT_EQ(Con::getVariableInt("rwWakes"), 2);
    // Assigning the profile already in use changes nothing and the counter stays at 2; the
    // different profile below puts the pair through another waking, giving 4.
    probe->assignProfile(profile("GuiProbeProfile"));
    EXPECT_EQ(Con::getVariableInt("rwWakes"), 2);
    probe->assignProfile(profile("GuiButtonProfile"));
    EXPECT_EQ(Con::getVariableInt("rwWakes"), 4);
    EXPECT_EQ(profile("GuiProbeProfile")->getLoadCount(), 0);
    EXPECT_EQ(profile("GuiProbeProfile")->getUseCount(), 0);
    // The child keeps its own default profile, so the probe alone loads the new one even though
    // both were woken again.
    EXPECT_EQ(profile("GuiButtonProfile")->getLoadCount(), 1);
}

TEST_F(GuiControlTest, LanguageTablesComeFromTheNearestNamingAncestor)
{
    // The module name is turned into a script variable name before the lookup: the blank in "lt
    // outer--mod" becomes one underscore and the double dash also becomes just one, giving
    // lt_outer_mod. "ltInner" needs no change.
    Con::evaluateText(
        "new LangTable(ltOuterTable); new LangTable(ltInnerTable);"
        "$I18N::lt_outer_mod = ltOuterTable.getId();"
        "$I18N::ltInner = ltInnerTable.getId();"
        "new GuiControl(ltTop) { langTableMod = \"lt outer--mod\";"
        "  new GuiControl(ltMid) { new GuiControl(ltLeaf); new GuiControl(ltOwn) { langTableMod = "
        "\"ltInner\"; }; };"
        "};"
        "new GuiControl(ltNone);");
    const auto table = [](const char* name) { return Sim::lookupObject(name); };
    // ltLeaf and its parent ltMid name no table, so the search climbs two levels to ltTop. ltOwn
    // has the same parent but stops at its own name.
    EXPECT_EQ(static_cast<SimObject*>(control("ltLeaf")->getLangTable()), table("ltOuterTable"));
    EXPECT_EQ(static_cast<SimObject*>(control("ltOwn")->getLangTable()), table("ltInnerTable"));
    EXPECT_EQ(control("ltNone")->getLangTable(), nullptr);
    // Asking for a string without a table gives null instead of failing.
    EXPECT_EQ(control("ltNone")->getLangString(0), nullptr);
    // A deleted table is not kept in the cache.
    table("ltOuterTable")->deleteObject();
    // The script variable still holds the old id, but that id no longer leads to an object, so the
    // result is null even though the table was found a moment ago.
    EXPECT_EQ(control("ltLeaf")->getLangTable(), nullptr);
}

TEST_F(GuiControlTest, AVeryLongTableNameIsCutAndFound)
{
    // The control gets a name of 300 characters while the variable is defined with 249, so the
    // table is found only if the lookup drops the last 51. A different cut length would make this
    // test fail.
    const std::string mod(300, 'x');
    Con::evaluateText(("new LangTable(ltLongTable); $I18N::" + std::string(249, 'x') +
                       " = ltLongTable.getId(); new GuiControl(ltLong) { langTableMod = \"" + mod + "\"; };")
                          .c_str());
    EXPECT_EQ(static_cast<SimObject*>(control("ltLong")->getLangTable()), Sim::lookupObject("ltLongTable"));
}

TEST_F(GuiControlTest, AControlMadeBeforeTheDeviceGetsItsStateBlockLater)
{
    Con::evaluateText("new GuiControl(sbEarly);");
    GuiControl* early = control("sbEarly");
    // Without a device the request returns null, and that must not be remembered as the final
    // answer: the same control is asked again once the device exists.
    EXPECT_EQ(early->getDefaultStateBlock(), nullptr);
    GFXNullDevice device;
    EXPECT_NE(early->getDefaultStateBlock(), nullptr);
    // The device is a local and is destroyed when the test body ends, before the fixture shuts Sim
    // down. Deleting the control here lets it release its state block while the device is still
    // alive.
    early->deleteObject();
}
