// The HUD text box's lines: line marks, the player character's text
// variables, quoting, and the lines the dialogue keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"

namespace window_manager_textbox_test
{
// Fixture that replaces the HUD text box with a script object, so a test reads back exactly the
// string the box was given.
class WindowManagerTextbox : public ::testing::Test
{
protected:
    // addline keeps only the latest text in $hudLine and counts its calls in $hudCalls, which
    // shows whether a message arrived as one call or was split.
    WindowManagerTextbox()
    {
        Con::evaluateText("new ScriptObject(HudTextBox); $activeTextBox = \"HudTextBox\"; $hudLine = \"\";"
                          "$hudCalls = 0;"
                          "function HudTextBox::addline(%this, %text) { $hudLine = %text; $hudCalls++; }");
    }
    // The character list holds a bare pointer to mPc, so the entry has to go before mPc is
    // destroyed, and while CGC can still be reached, that is before mSystems is reset. If no test
    // listed mPc, remove finds nothing and the erase does nothing.
    ~WindowManagerTextbox() override
    {
        auto& list = CGC::get()->mCharacters;
        list.erase(std::remove(list.begin(), list.end(), &mPc), list.end());
        mSystems.reset();
        Con::evaluateText("HudTextBox.delete(); $activeTextBox = \"\"; $hudLine = \"\"; $hudCalls = \"\";");
    }
    // The list gets a pointer and no ownership; the destructor takes it out again.
    void listPc(const char* name)
    {
        mPc.setName(name);
        mPc.setPC(true);
        CGC::get()->mCharacters.push_back(&mPc);
    }
    // Sends one message through the global manager and returns what addline last received. If the
    // box were not reached, the previous text would come back.
    static std::string line(const char* message)
    {
        CWindowManager::get()->addTextboxMessage(String(message));
        return Con::getVariableText("$hudLine");
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::unique_ptr<CGameSystems> mSystems = std::make_unique<CGameSystems>();
    // Declared last and so destroyed first, which is why the destructor must unlist it by hand.
    CCharacter mPc;
};

// Each message gets the prefix " - ", even an empty one. <nl> becomes a line break and <nlo> a
// space, while quotes and backslashes pass unchanged: the row with \\n in the source holds a
// backslash and an n, not a line break, and is shown that way.
TEST_F(WindowManagerTextbox, MarksVariablesAndQuotesArriveAsTheBoxShowsThem)
{
    listPc("Ann");
    const struct
    {
        const char* message;
        const char* shown;
    } rows[] = {
        {"Saved.", " - Saved."},
        {"", " - "},
        {"one<nl>two", " - one\ntwo"},
        {"one<nlo>two", " - one two"},
        {"<pc_name> and <charname>", " - Ann and Ann"},
        {"say \"hi\" it's", " - say \"hi\" it's"},
        {"back\\slash\\n", " - back\\slash\\n"},
        {"\"); quit(); (\"", " - \"); quit(); (\""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(line(row.message), row.shown) << row.message;
}

// With no character listed, <pc_name> stays in the text as written and the lookup failure is not
// logged.
TEST_F(WindowManagerTextbox, WithoutAPlayerCharacterTheMessageStillShows)
{
    test::LogCapture log;
    EXPECT_EQ(line("Quick saved <pc_name>"), " - Quick saved <pc_name>");
    EXPECT_FALSE(log.contains("PC not found"));
}

// Of the three messages only the one sent while DialogueScreen is marked open is kept. It is
// stored in its finished form, with prefix, name and line break in place.
TEST_F(WindowManagerTextbox, TheDialogueKeepsTheLinesAddedWhileItIsOpen)
{
    listPc("Ann");
    CDialogueManager& dialogue = *CDialogueManager::get();
    (void)line("before");
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, true);
    (void)line("<pc_name> got<nl>a key");
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, false);
    (void)line("after");
    EXPECT_EQ(dialogue.mPendingLines, std::vector<String>{String(" - Ann got\na key")});
}
// Both the name and the message carry quotes and script code. A count of 1 and an empty $wmRan
// show that the text reached addline as data and was never evaluated.
TEST_F(WindowManagerTextbox, EachMessageIsOneCallWhoseTextRunsNothing)
{
    listPc("O'Neil \"Back\\slash\"");
    EXPECT_EQ(line("<pc_name> said<nl>\"hi\"'); $wmRan = 1; ('"), " - O'Neil \"Back\\slash\" said\n\"hi\"'); $wmRan = 1; ('");
    EXPECT_STREQ(Con::getVariableText("$hudCalls"), "1");
    EXPECT_STREQ(Con::getVariableText("$wmRan"), "");

    // The longest message the box takes arrives whole, however many quotes.
    const std::string quotes(4095, '"');
    // The limit counts the message without its prefix: 4095 quotes arrive as 4098 characters. With
    // an x added the message has 4096, and the last one is dropped.
    EXPECT_EQ(line(quotes.c_str()), " - " + quotes);
    EXPECT_EQ(line((quotes + "x").c_str()), " - " + quotes) << "longer ones are cut";
}

// The text is looked up by variable name or by object and field. <sp> and <s!> are filled in for
// msg_sp_gained, whereas msg_no_ap and WmTexts.greeting keep their marks.
TEST_F(WindowManagerTextbox, MessageVariablesArriveAsTheyStandButForTheSkillPointMarks)
{
    Con::evaluateText("$msg_sp_gained = \"Gained <sp> point<s!> (<sp>)\";"
                      "$msg_no_ap = \"No <sp> AP<s!>\";"
                      "$msg_quoted = \"\\\"'); $wmRanVar = 1; ('\";"
                      "new ScriptObject(WmTexts) { greeting = \"Hello <sp>\"; };");
    auto shown = [](const char* id, const char* amount, const char* ending)
    {
        // The id is given without the leading $, and a dotted id such as WmTexts.greeting reads a
        // field of a script object.
        CWindowManager::get()->addTextboxMessageVar(id, amount, ending);
        return std::string(Con::getVariableText("$hudLine"));
    };
    // Both <sp> marks become 1 and <s!> becomes the ending, so "point<s!>" turns into "point!".
    EXPECT_EQ(shown("msg_sp_gained", "1", "!"), " - Gained 1 point! (1)");
    // Null arguments count as empty text. The marks vanish but the spaces around them stay, hence
    // the two blanks after Gained.
    EXPECT_EQ(shown("msg_sp_gained", nullptr, nullptr), " - Gained  point ()");
    EXPECT_EQ(shown("msg_no_ap", "1", "!"), " - No <sp> AP<s!>");
    EXPECT_EQ(shown("msg_quoted", nullptr, nullptr), " - \"'); $wmRanVar = 1; ('");
    EXPECT_STREQ(Con::getVariableText("$wmRanVar"), "");
    EXPECT_EQ(shown("WmTexts.greeting", "2", "s!"), " - Hello <sp>");
    // A variable that was never set reads as empty, so the box still gets a line with just the
    // prefix.
    EXPECT_EQ(shown("msg_never_set", nullptr, nullptr), " - ");

    const std::string quotes(4096, '\'');
    Con::setVariable("$msg_long", quotes.c_str());
    // 4096 characters arrive whole here, one more than addTextboxMessage lets through.
    EXPECT_EQ(shown("msg_long", nullptr, nullptr), " - " + quotes);
    Con::evaluateText("WmTexts.delete(); $msg_long = \"\";");
}

// An empty box name and an unknown one both end in a warning that quotes the name, and $hudCalls
// stays 0 because addline is never reached.
TEST_F(WindowManagerTextbox, AMissingBoxIsReportedAndNothingRuns)
{
    test::LogCapture log;
    for (const char* box : {"", "NoSuchBox"})
    {
        Con::setVariable("$activeTextBox", box);
        CWindowManager::get()->addTextboxMessage(String("lost"));
        const std::string expected = std::string("Warning: CWindowManager::addTextboxMessage - Unable to find "
                                                 "object: '") + box + "' attempting to call function 'addline'";
        EXPECT_TRUE(log.contains(expected)) << box;
    }
    EXPECT_STREQ(Con::getVariableText("$hudCalls"), "0");
}
} // namespace window_manager_textbox_test
