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
class WindowManagerTextbox : public ::testing::Test
{
protected:
    WindowManagerTextbox()
    {
        Con::evaluateText("new ScriptObject(HudTextBox); $activeTextBox = \"HudTextBox\"; $hudLine = \"\";"
                          "function HudTextBox::addline(%this, %text) { $hudLine = %text; }");
    }
    ~WindowManagerTextbox() override
    {
        auto& list = CGC::get()->mCharacters;
        list.erase(std::remove(list.begin(), list.end(), &mPc), list.end());
        mSystems.reset();
        Con::evaluateText("HudTextBox.delete(); $activeTextBox = \"\"; $hudLine = \"\";");
    }
    void listPc(const char* name)
    {
        mPc.setName(name);
        mPc.setPC(true);
        CGC::get()->mCharacters.push_back(&mPc);
    }
    static std::string line(const char* message)
    {
        CWindowManager::get()->addTextboxMessage(String(message));
        return Con::getVariableText("$hudLine");
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    std::unique_ptr<CGameSystems> mSystems = std::make_unique<CGameSystems>();
    CCharacter mPc;
};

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

TEST_F(WindowManagerTextbox, WithoutAPlayerCharacterTheMessageStillShows)
{
    test::LogCapture log;
    EXPECT_EQ(line("Quick saved <pc_name>"), " - Quick saved <pc_name>");
    EXPECT_FALSE(log.contains("PC not found"));
}

TEST_F(WindowManagerTextbox, TheDialogueKeepsTheLinesAddedWhileItIsOpen)
{
    listPc("Ann");
    CDialogueManager& dialogue = *CDialogueManager::get();
    (void)line("before");
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, true);
    (void)line("<pc_name> got<nl>a key");
    CWindowManager::get()->setWindowState(WindowTable::DialogueScreen, false);
    (void)line("after");
    EXPECT_EQ(dialogue.mTextboxLines, std::vector<String>{String(" - Ann got\na key")});
}
} // namespace window_manager_textbox_test
