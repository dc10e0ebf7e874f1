// The game's own save slots (quick saves and autosaves rotating per game, the
// combat autosave, the ironman file) and the loads that start a level change.
#include <cstring>

#include "console/compiler/scriptText.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "krn_common/gameIO.h"
#include "qv/gameSystems.h"

namespace
{
bool running()
{
    return Con::getVariableBool("Qel::GameRunning", false);
}

/// No game screen over the play view, or one of those that give way to a save.
bool screensAllow()
{
    const CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return true;
    bool anyOpen = false;
    for (std::int32_t id = 0; id < WindowTable::WindowCount; ++id)
        anyOpen = anyOpen || windows->getWindowState(id);
    return !anyOpen || windows->getWindowState(WindowTable::MainMenuGui) ||
           windows->getWindowState(WindowTable::GameMenu) ||
           windows->getWindowState(WindowTable::RightclickMenu);
}

/// The slot count a preference asks for: 3 when unset, 1 below 2.
std::int32_t slotCount(const char* preference)
{
    const char* text = Con::getVariableText(preference);
    const std::int32_t count = text && text[0] ? std::atoi(text) : 3;
    return count < 2 ? 1 : count;
}

void addTextboxVariable(const char* variable)
{
    if (CWindowManager* windows = CWindowManager::get())
        windows->addTextboxMessage(String(Con::getVariableText(variable)));
}
} // namespace

namespace
{
/// The slot after this game's newest save of the kind, wrapping after count.
std::int32_t nextSlot(std::uint32_t playthroughId, std::int32_t kind, std::int32_t count)
{
    CGC::SaveListing listing;
    CGC::getAllSavefileInfos(listing);
    const auto group = listing.find(std::int32_t(playthroughId));
    if (group == listing.end())
        return 1;
    for (const SavefileInfo& save : group->second)
    {
        if (save.saveKind != kind)
            continue;
        std::int32_t number = -1;
        const String slot = CGC::getSaveSlotName(save);
        const String word = String::splitTrailingNumber(slot, number);
        if (word.length() == slot.length() || !CGC::isReservedSlotName(slot))
            return 1;
        return number + 1 > count || number < 0 ? 1 : number + 1;
    }
    return 1;
}
} // namespace

void CGC::quickSave()
{
    if (!running() || mInCombat || !screensAllow())
        return;
    CIO::test("Quick save...");
    if (mIronMan && !mIronManFailed)
    {
        ironManSave();
        return;
    }
    const std::int32_t slot = nextSlot(mPlaythroughId, 2, slotCount("pref::KRN::quickSavesCount"));
    if (writeSaveGame(makeSaveFileName(String::format("quick%d", slot), true),
                      String::format("Quicksave %d", slot), 2))
        addTextboxVariable("$SL_msg_save");
}

void CGC::autoSave()
{
    if (!running() || mInCombat)
        return;
    CIO::test("Auto save...");
    if (mIronMan && !mIronManFailed)
    {
        ironManSave();
        return;
    }
    const std::int32_t slot = nextSlot(mPlaythroughId, 3, slotCount("pref::KRN::autoSavesCount"));
    if (writeSaveGame(makeSaveFileName(String::format("auto%d", slot), true),
                      String::format("Autosave %d", slot), 3))
        addTextboxVariable("$SL_msg_autosave");
}

void CGC::autoSaveCombat()
{
    if (!running())
        return;
    if (mIronMan && !mIronManFailed)
    {
        mDeferredCommands.clear();
        return;
    }
    CIO::test("Auto save combat...");
    (void)writeSaveGame(makeSaveFileName(String("auto_combat"), true), String("Last Combat Autosave"), 4);
}

void CGC::ironManSave()
{
    if (!running() || mInCombat || !mIronMan || mIronManFailed)
        return;
    CIO::test("Iron Man save.");
    (void)writeSaveGame(makeSaveFileName(String("ironman"), true),
                        String(Con::getVariableText("SL_ironman_game_name")), 5);
}

void CGC::loadGame(const String& fileName, const String& missionName)
{
    const String level = String(Con::getVariableText("$Server::MissionsPath")) + missionName + ".mis";
    const char* mission = missionName.c_str();
    if (missionName.isEmpty() || std::strchr(mission, '/') || std::strchr(mission, '\\') ||
        std::strstr(mission, "..") || !Quenor::FS::isFile(Quenor::Path(level)))
    {
        CIO::warning("%s - the save names no level: %s.", "CGC::loadGame", mission);
        return;
    }
    if (Con::getVariableBool("$Qel::MissionSwitch", false))
    {
        deleteAllCharacters(nullptr);
        resetGame();
    }
    Con::setVariableText("$Qel::NewGame", "0");
    Con::setVariableText("$Qel::LoadedGame", "1");
    Con::setVariableText("$Qel::MissionSwitch", "0");
    Con::setVariableText("$Qel::NoAutoSave", "1");
    Con::setVariableText("$Qel::Savefile", fileName.c_str());
    (void)Con::evaluateFormatted("StartLevel(%s);", Con::quoteScriptString(level.c_str()).c_str());
}

void CGC::quickLoad()
{
    if (!screensAllow() || (mIronMan && !mIronManFailed) || !running())
        return;
    CIO::test("Quick load...");
    SaveListing listing;
    getAllSavefileInfos(listing);
    const auto group = listing.find(std::int32_t(mPlaythroughId));
    if (group == listing.end())
        return;
    for (const SavefileInfo& save : group->second)
    {
        const bool quick = save.saveKind == 2 || (save.saveKind == 0 && save.fileName == String("quick.sav"));
        const bool loadable = save.compatibility != SavefileInfo::Unreadable &&
                              save.compatibility != SavefileInfo::Old &&
                              save.compatibility != SavefileInfo::ModulesDiffer;
        if (quick && loadable)
        {
            loadGame(save.fileName, save.missionName);
            return;
        }
    }
}
