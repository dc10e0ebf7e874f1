// The script functions that change the controlled character, aim the
// camera and add item-list files.
#include <gtest/gtest.h>

#include <string>

#include "../character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "krn_common/unitCmd.h"
#include "qv/partySystem.h"
#include "support/logCapture.h"

namespace control_script_test
{
// Drives the control commands through script text and reads the outcome from the controller, the
// log and the collected text box messages. The fixture builds a party of two and an outsider, and
// character 1 is controlled at the start of each test. The window double gathers messages in one
// string, each closed by a semicolon, so a test can compare the whole output at once.
class TextboxWindows : public CWindowManager
{
public:
    void addTextboxMessage(const String& text) override { mMessages += std::string(text.c_str()) + ";"; }
    std::string mMessages;
};

/// The player character 1 and member 2 of one party, and 3 outside it.
class ControlScriptFunctions : public test::CharacterGame
{
protected:
    ControlScriptFunctions()
    {
        // The party comes first because its id is needed both to add the characters and to enrol
        // them as members.
        const std::int32_t party = CPartySystem::get()->addParty("Band", 0);
        for (std::int32_t id : {1, 2})
        {
            add(id, id == 1, party);
            CPartySystem::get()->addMemberToParty(id, party, CPartySystem::Fighter);
        }
        add(3, false, -1);
        CGC::get()->mControlledCharId = 1;
    }
    ~ControlScriptFunctions() override
    {
        // The controller's state and the script variable are shared beyond this fixture, so they
        // are reset for the next test.
        CGC::get()->mControlledCharId = -1;
        CGC::get()->mInCombat = false;
        Con::evaluateText("deleteVariables(\"$msg_cant_switch_char_on_move\");");
    }
    static std::int32_t controlled() { return CGC::get()->mControlledCharId; }
    TextboxWindows mWindows;
};

TEST_F(ControlScriptFunctions, SetControlledCharTakesOnlyLivingPartyMembersOutOfCombat)
{
    struct Case
    {
        const char* call;
        bool inCombat;
        std::int32_t controlled;
        const char* warning;
    };
    // The cases are a member during combat, a living outsider, an unknown id and finally the
    // accepted switch. A null warning means the log is not checked, not that it must be empty.
    const Case cases[] = {
        {"setControlledChar(2);", true, 1, nullptr},
        {"setControlledChar(3);", false, 1, nullptr},
        {"setControlledChar(9);", false, 1,
         "Warning: csetControlledChar - character 9 doesn't exist or dead"},
        {"setControlledChar(2);", false, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        // Starting again from 1 keeps one case from deciding the next: a refused call must leave
        // 1, the accepted one gives 2.
        CGC::get()->mControlledCharId = 1;
        CGC::get()->mInCombat = c.inCombat;
        // A fresh capture per case ties a warning to the call just made.
        test::LogCapture log;
        Con::evaluateText(c.call);
        EXPECT_EQ(controlled(), c.controlled) << c.call << c.inCombat;
        if (c.warning)
        {
            EXPECT_TRUE(log.contains(c.warning)) << c.call;
        }
    }
}

TEST_F(ControlScriptFunctions, NoSwitchWhileTheControlledCharacterWalks)
{
    Con::setVariableText("$msg_cant_switch_char_on_move", "Wait until you stand.");
    CCharacterCommon& walker = *CGC::get()->getCharacter(1, CCharacterCommon::Alive);
    // A queued move command is enough to count as walking; clearing the queue below lifts the
    // block.
    walker.addCmd(unitCmd(unitCmd::CodeMove, unitCmd::CategoryMovement));
    Con::evaluateText("setNextControlledChar();");
    EXPECT_EQ(controlled(), 1);
    EXPECT_EQ(mWindows.mMessages, "Wait until you stand.;");
    walker.clearCmds();
    Con::evaluateText("setNextControlledChar();");
    // With two members, next goes from 1 to 2 and previous returns to 1.
    EXPECT_EQ(controlled(), 2);
    Con::evaluateText("setPrevControlledChar();");
    EXPECT_EQ(controlled(), 1);
    CGC::get()->mInCombat = true;
    Con::evaluateText("setNextControlledChar();");
    EXPECT_EQ(controlled(), 1) << "not in combat outside the placement";
}

TEST_F(ControlScriptFunctions, TheCameraNeedsACharacter)
{
    test::LogCapture log;
    Con::evaluateText("rtsCamLookAtChar(42);");
    EXPECT_TRUE(log.contains("Warning: rtsCamLookAtChar - Character not found: 42"));
}

TEST_F(ControlScriptFunctions, AnItemListPathIsAddedOnce)
{
    const std::size_t before = CGC::get()->mItemlistDatabase.getFiles().size();
    test::LogCapture log;
    // The two paths differ in letter case alone and count as one file, so the list grows by one.
    Con::evaluateText("addItemListPath(\"data/extra.dat\"); addItemListPath(\"DATA/Extra.dat\");");
    EXPECT_EQ(CGC::get()->mItemlistDatabase.getFiles().size(), before + 1);
    // An empty path adds nothing.
    Con::evaluateText("addItemListPath(\"\");");
    EXPECT_EQ(CGC::get()->mItemlistDatabase.getFiles().size(), before + 1);
}
} // namespace control_script_test
