// A game folder for the character database editor: its three dialogs, the
// message boxes and the save action stubbed, the combat fixture's items and
// a chars.dat made from characters given by the test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../character/combatFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/character/character.h"
#include "qv/screens/windowManager.h"
#include "support/characterDatabaseFile.h"
#include "support/chargenDialogs.h"
#include "support/mountedFolder.h"

namespace test
{
// Starts with the dialogs loaded but no character database; a test calls writeDatabase first if it
// needs one, then drives the editor through script and reads the outcome from the list or from the
// window manager's records.
class ChargenGame : public CombatGame
{
protected:
    static constexpr const char* kCharsFile = "scripts/data/core/chars.dat";

    ChargenGame()
    {
        mFolder.write("gui/chargen.gui", chargenDialogsGui());
        // Makes the data folder exist while chars.dat is still absent.
        mFolder.write("scripts/data/core/readme.txt", "the character database lives here");
        run("exec(\"gui/chargen.gui\");");
        // The question box only notes its text and its yes command; nothing is confirmed until the
        // test runs $cgYes itself.
        run("function MessageBoxOK(%title, %text) { $cgMessage = %text; }"
            "function MessageBoxYesNo(%title, %text, %yes, %no) { $cgAsked = %text; $cgYes = %yes; }"
            "function SaveCharDB() { CG_SaveCharDB(); }");
        mWindows = CWindowManager::get();
    }
    ~ChargenGame() override
    {
        // Cleared before closing, so edits a test left unsaved play no part in the teardown.
        mWindows->chargenChanged = false;
        mWindows->CharGenClose();
        mWindows->CharGenClearCharDb();
        // The check lets teardown pass when a dialog was never created or is already gone.
        for (const char* name : {"Chargen_Main", "Chargen_CharEdit", "Chargen_ItemProps"})
            run(std::string("if (isObject(") + name + ")) " + name + ".delete();");
        for (const char* variable : {"cgMessage", "cgAsked", "cgYes"})
            Con::setVariable(variable, "");
    }

    // Takes an expression without a semicolon: eval("1 + 2") runs "return 1 + 2;" and gives "3".
    static std::string eval(const std::string& expression)
    {
        return Con::evaluateText(("return " + expression + ";").c_str()).getText();
    }
    static void run(const std::string& statement) { (void)Con::evaluateText(statement.c_str()); }

    /// A character record of that id and name with stats 5 and no skills.
    static std::unique_ptr<CCharacter> record(std::int32_t id, const char* name)
    {
        auto made = std::make_unique<CCharacter>();
        made->setDbId(id);
        made->setName(name);
        return made;
    }
    /// Writes chars.dat with the records, in order.
    void writeDatabase(const std::vector<std::pair<std::int32_t, const char*>>& named)
    {
        mFolder.write(kCharsFile, namedCharacterDatabaseBytes(named));
    }
    std::vector<std::string> listTexts() const
    {
        std::vector<std::string> texts;
        // stoi throws on text that is not a number, so an empty answer ends the test with an
        // exception and not with an empty list.
        const int count = std::stoi(eval("CG_CharList.getItemCount()"));
        for (int i = 0; i < count; ++i)
            texts.push_back(eval("CG_CharList.getItemText(" + std::to_string(i) + ")"));
        return texts;
    }
    // The index is a row of the list, not a database id. The old selection is cleared first so
    // that only this row is selected.
    void select(int index)
    {
        run("CG_CharList.clearSelection(); CG_CharList.setSelected(" + std::to_string(index) + ", true);");
    }
    // Reads the ids from the manager's own records, in their held order, independent of what the
    // list control shows.
    std::vector<std::int32_t> recordIds() const
    {
        std::vector<std::int32_t> ids;
        for (const auto& held : mWindows->chargenRecords)
            ids.push_back(held->getDbId());
        return ids;
    }

    MountedFolder mFolder{"chargenGame"};
    CWindowManager* mWindows = nullptr;
};
} // namespace test
