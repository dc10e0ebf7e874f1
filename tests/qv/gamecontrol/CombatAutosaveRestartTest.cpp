// The combat autosave keeps the statement that starts its fight; loading
// the file and running the statement starts the same fight again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "saveGameFixture.h"

namespace combat_autosave_restart_test
{
// Starts a fight with saving on, ends it, loads the autosave and runs its deferred statement to
// see the fight begin again. The file's bytes are compared before and after, which shows that the
// restart leaves the save alone.
class CombatAutosaveRestart : public saveTest::SaveGame
{
protected:
    ~CombatAutosaveRestart() override
    {
        // The test finishes inside a running fight, so the shared controller's flags are put back
        // here.
        CGC& gc = *CGC::get();
        gc.mInCombat = false;
        gc.mCombatPlacement = false;
    }
    static std::string bytesOfFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(CombatAutosaveRestart, TheLoadedStatementStartsTheFightWithoutASecondSave)
{
    Con::setVariableText("Qel::GameRunning", "1");
    listPc("Hero");
    mPc.setID(1);
    mPc.setHP(10);
    CGC& gc = *CGC::get();
    gc.startCombat(1, true, String("CS_Arena"));
    // Ending the first fight matters: otherwise mInCombat could still be true from it and the
    // later check would prove nothing.
    gc.endCombat();
    const std::string file = mFolder.native("user/auto_combat.sav");
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string saved = bytesOfFile(file);

    ASSERT_NE(gc.readSaveGame(String("auto_combat.sav")), 0u);
    const std::vector<String> restart = gc.getDeferredCommands();
    // The fight was started with true as second argument, but the stored statement says false, so
    // replaying it does not save again.
    ASSERT_EQ(restart, std::vector<String>{String("dlgStartCombat(1, false, \"CS_Arena\");")});
    ASSERT_FALSE(gc.mInCombat);
    for (const String& statement : restart)
        Con::evaluateText(statement.c_str());
    EXPECT_TRUE(gc.mInCombat);
    EXPECT_STREQ(gc.mCombatSettingsName.c_str(), "CS_Arena");
    EXPECT_EQ(bytesOfFile(file), saved);
}
} // namespace combat_autosave_restart_test
