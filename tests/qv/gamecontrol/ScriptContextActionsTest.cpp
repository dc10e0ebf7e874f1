// The player actions on the object under the play view's context menu:
// turning to it, taking control of it, talking to it, looting it and
// analysing its AI, and the party switch by index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../qv/units/unitBodies.h"
#include "../character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "qv/partySystem.h"
#include "support/dialogueFile.h"
#include "support/logCapture.h"
#include "support/tsShapeFixture.h"

namespace script_context_actions_test
{
// Runs the context menu's script functions against two characters and checks the state they
// change. The window manager here counts the calls that would close the menu, toggle the loot
// screen or refresh the interface, so no real windows are needed. The fixture makes character 1
// the controlled one and puts the unit of character 2 under the menu by storing its id in
// mContextTarget. Functions called without an argument find their target through that id.
class MenuWindows : public CWindowManager
{
public:
    void closeGameContextMenu() override { ++mMenuCloses; }
    void ToggleLootScreen() override { ++mLootToggles; }
    void updateInterface(bool, bool) override { ++mInterfaceUpdates; }

    std::int32_t mMenuCloses = 0;
    std::int32_t mLootToggles = 0;
    std::int32_t mInterfaceUpdates = 0;
};

class ScriptContextActions : public test::CharacterGame
{
protected:
    // The body's shape is written and defined before a unit is made from it, and the unit is tied
    // to character 2 before its id becomes the menu's target.
    ScriptContextActions()
    {
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*test::makeSampleShape());
        mBodies.define(mFolder, "context.dts", std::string(bytes.begin(), bytes.end()), "ContextBody");
        mPc = &add(1, true);
        mTarget = &add(2);
        mUnit = mBodies.make(2, true);
        mTarget->setClientUnit(mUnit);
        CGC::get()->mControlledCharId = 1;
        mWindows.mContextTarget = mUnit->getId();
    }
    // The character lets go of its unit before the members that own the bodies are destroyed. A
    // script object is deleted only where the character has one.
    ~ScriptContextActions() override
    {
        mTarget->clearUnits();
        for (CCharacter* character : {mPc, mTarget})
            if (SimObject* proxy = character->getScriptObject())
                proxy->deleteObject();
    }

    // Declared before the bodies so that the folder holding their shape file outlives them.
    test::MountedFolder mFolder{"scriptcontextactions"};
    test::UnitBodies mBodies;
    MenuWindows mWindows;
    CCharacter* mPc = nullptr;
    CCharacter* mTarget = nullptr;
    test::BodyUnit* mUnit = nullptr;
    test::LogCapture mLog;
};

TEST_F(ScriptContextActions, TalkingOpensTheTargetsDialogue)
{
    Con::evaluateText("apmsTalkToTarget();");
    EXPECT_FALSE(mWindows.isInDialogue()) << "no dialogue name";
    // The menu closes even though no dialogue could start.
    EXPECT_EQ(mWindows.mMenuCloses, 1);
    mTarget->setDialogueName(String("ctxGuardTalk"));
    mFolder.write(test::dialoguePath("ctxGuardTalk"), test::twoPartDialogue("ctxGuardTalk"));
    Con::evaluateText("apmsTalkToTarget();");
    EXPECT_TRUE(mWindows.isInDialogue());
    EXPECT_STREQ(CDialogueManager::get()->mData.dlgName.c_str(), "ctxGuardTalk");
    // Ends the dialogue in the shared manager, so it does not stay open after the test.
    CDialogueManager::get()->FinishDialogue(false);
}

TEST_F(ScriptContextActions, LootingShowsTheCharactersOwnLists)
{
    // Starting without a target shows that the id passed to the call becomes the new one.
    mWindows.mContextTarget = 0;
    Con::evaluateFormatted("apmsLoot(%u);", mUnit->getId());
    EXPECT_EQ(mWindows.mContextTarget, mUnit->getId());
    // The addresses are compared: the loot screen works on the character's own lists, so what is
    // taken there leaves the character.
    EXPECT_EQ(mWindows.mLootSources[0], &mTarget->getInventory());
    EXPECT_EQ(mWindows.mLootSources[1], &mTarget->getEquipment());
    EXPECT_EQ(mWindows.mLootToggles, 1);
    Con::evaluateText("openGlobalStash();");
    EXPECT_EQ(mWindows.mLootList, &CGC::get()->mGlobalStash);
    Con::evaluateText("apmsLootItemlist(\"ctxNoSuchList\");");
    EXPECT_TRUE(mLog.contains("Warning: capmsLootItemlist - itemlist ctxNoSuchList wasn't loaded."));
    // One toggle came from looting and one from the stash; the unknown list adds none.
    EXPECT_EQ(mWindows.mLootToggles, 2);
}

TEST_F(ScriptContextActions, OneCharacterAtATimeIsAnalysed)
{
    mPc->mAiAnalyzed = true;
    // Without an argument the menu's target is analysed, and the mark moves there from the
    // character that had it.
    Con::evaluateText("apmsAnalyzeAI();");
    EXPECT_TRUE(mTarget->mAiAnalyzed);
    EXPECT_FALSE(mPc->mAiAnalyzed);
    mTarget->setHP(0);
    // With an argument the character is named by its id. The mark from the call before is taken
    // away as well.
    Con::evaluateText("apmsAnalyzeAI(2);");
    EXPECT_FALSE(mTarget->mAiAnalyzed) << "a dead character opens no panel";
    mPc->mAiAnalyzed = true;
    Con::evaluateText("apmsCloseAIAnalyzer();");
    EXPECT_FALSE(mPc->mAiAnalyzed);
}

TEST_F(ScriptContextActions, TurningAndTakingControl)
{
    Con::evaluateText("apsmRotateFromContext();");
    ASSERT_EQ(mPc->getCmdCount(), 1u);
    // The turn is a queued command of the player character that carries the place of the target,
    // not an angle.
    EXPECT_FLOAT_EQ(mPc->getCmd(0).getParamF(unitCmd::KeyRotateX), mUnit->getPosition().x);
    Con::evaluateText("apmsSetPcFromContextMenu();");
    EXPECT_EQ(CGC::get()->mControlledCharId, 2);
    EXPECT_EQ(mWindows.mMenuCloses, 1);
    // Without a target the control stays where it is, but the menu still closes, hence the second
    // count.
    mWindows.mContextTarget = 0;
    Con::evaluateText("apmsSetPcFromContextMenu();");
    EXPECT_EQ(mWindows.mMenuCloses, 2);
}

TEST_F(ScriptContextActions, ThePreferredCharacterIsChosenByIndex)
{
    const std::int32_t party = CPartySystem::get()->addParty("PC_party", 0);
    for (CCharacter* character : {mPc, mTarget})
    {
        character->setPartyID(party);
        CPartySystem::get()->addMemberToParty(character->getID(), party, 0);
    }
    CGC* controller = CGC::get();
    // The index counts from 0, so with two members both -1 and 2 lie outside and must change
    // nothing.
    for (const char* call : {"setPreferredControlledChar(-1);", "setPreferredControlledChar(2);"})
        Con::evaluateText(call);
    EXPECT_EQ(controller->mControlledCharId, 1);
    // Index 1 is the second member, whose character id is 2.
    Con::evaluateText("setPreferredControlledChar(1);");
    EXPECT_EQ(controller->mControlledCharId, 2);
    EXPECT_EQ(controller->mPreferredControlledCharId, 2);
    // The placement phase switches control and keeps the preference.
    controller->mInCombat = true;
    controller->mCombatPlacement = true;
    Con::evaluateText("setPreferredControlledChar(0);");
    EXPECT_EQ(controller->mControlledCharId, 1);
    EXPECT_EQ(controller->mPreferredControlledCharId, 2);
    controller->mCombatPlacement = false;
    Con::evaluateText("setPreferredControlledChar(1);");
    EXPECT_EQ(controller->mControlledCharId, 1) << "in combat";
    // The controller is shared, so the fight must not be left running for what follows.
    controller->mInCombat = false;
}
} // namespace script_context_actions_test
