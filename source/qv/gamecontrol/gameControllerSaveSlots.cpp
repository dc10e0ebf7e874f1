// The game's own save slots (quick saves and autosaves rotating per game, the
// combat autosave, the ironman file) and the loads that start a level change.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "core/stream/safeFileWrite.h"
#include "krn_common/gameIO.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"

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
    if (!running() || !screensAllow())
        return;
    // The key did something: the player learns why nothing was saved.
    if (mInCombat)
    {
        addTextboxVariable("$SL_msg_no_save_in_combat");
        return;
    }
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

namespace
{
/// Larger than any save the game writes; a file beyond it is not held in memory.
constexpr std::uint32_t MaxRewrittenSave = 256u << 20;

/// The whole file, or false when it cannot be opened or is too large.
bool readWholeFile(const String& path, std::vector<std::uint8_t>& bytes, bool& tooLarge)
{
    tooLarge = false;
    if (!Quenor::FS::isFile(Quenor::Path(path)))
        return true;
    FileStream stream;
    if (!stream.open(path, Quenor::FS::AccessMode::Read))
        return false;
    const std::uint32_t size = stream.getStreamSize();
    if (size > MaxRewrittenSave)
    {
        tooLarge = true;
        return false;
    }
    bytes.resize(size);
    return size == 0 || stream.read(size, bytes.data());
}
} // namespace

void CGC::ironManSaveGameFailed()
{
    const char* origin = "CGC::ironManSaveGameFailed";
    const String fileName = makeSaveFileName(String("ironman"), true);
    const String path = userDataFile(fileName);
    std::vector<std::uint8_t> bytes;
    bool tooLarge = false;
    if (fileName.isEmpty() || !readWholeFile(path, bytes, tooLarge))
    {
        CIO::warning(tooLarge ? "%s - failed to allocate memory!" : "%s - error opening save game file.",
                     origin);
        return;
    }
    MemStream in(std::uint32_t(bytes.size()), bytes.data(), true, false);
    SaveFileHeader header;
    if (!header.loadFromStream(in))
        (void)in.setPosition(0);
    const std::uint32_t bodyAt = in.getPosition();
    SavefileInfo info;
    // Rewriting a record that cannot be read would destroy the game it
    // describes, and sealing a damaged body anew would hide the damage; a
    // file still empty has none to read.
    const bool sealed = SaveFileHeader::hasChecksum(header.version) && bodyAt > 0;
    if (!bytes.empty() &&
        ((sealed && SaveStream::checksum(bytes.data() + bodyAt, std::uint32_t(bytes.size()) - bodyAt) !=
                        header.checksum) ||
         !info.loadFromStream(in, header.version)))
    {
        CIO::warning("%s - the save game is damaged.", origin);
        return;
    }
    info.title = Con::getVariableText("SL_ironman_failed_game_name");
    info.ironmanFailed = true;
    const std::uint32_t rest =
        std::uint32_t(bytes.size()) - std::min(std::uint32_t(bytes.size()), in.getPosition());

    MemStream out(std::uint32_t(bytes.size()) + 1024);
    header.saveToStream(out);
    const std::uint32_t newBodyAt = out.getPosition();
    info.saveToStream(out, header.version);
    if (rest)
        out.write(rest, bytes.data() + in.getPosition());
    const std::uint32_t size = out.getPosition();
    if (sealed)
    {
        header.checksum = SaveStream::checksum(out.getBuffer() + newBodyAt, size - newBodyAt);
        (void)out.setPosition(0);
        header.saveToStream(out);
    }
    SafeFileWrite::Failure failure = SafeFileWrite::Failure::WriteFailed;
    if (mSaveFolderInUse)
    {
        CIO::warning("%s - the save folder is in use by another running game; nothing is written.", origin);
        tellSaveFailed("the save folder is in use by another game");
    }
    else if (SaveStream::healthy(out) &&
             SafeFileWrite::writeFile(path, out.getBuffer(), size, SafeFileWrite::Folders::Create, &failure))
        addTextboxVariable("$SL_msg_save");
    else
    {
        CIO::warning("%s - error opening save game file.", origin);
        tellSaveFailed(SafeFileWrite::describe(failure));
    }
}

void CGC::loadGame(const String& fileName, const String& missionName)
{
    const String level = String(Con::getVariableText("$Server::MissionsPath")) + missionName + ".mis";
    const char* mission = missionName.c_str();
    if (missionName.isEmpty() || std::strchr(mission, '/') || std::strchr(mission, '\\') ||
        std::strstr(mission, "..") || !Quenor::FS::isFile(Quenor::Path(level)))
    {
        CIO::warning("%s - the save names no level: %s.", "CGC::loadGame", mission);
        // A file the listing could not read names no level either; its
        // header tells the truer reason.
        String reason("it names no level of this game");
        FileStream file;
        SaveFileHeader header;
        if (!fileName.isEmpty() && file.open(userDataFile(fileName), Quenor::FS::AccessMode::Read) &&
            readLoadableHeader(file, header, reason))
        {
            // A description cut or damaged after a good header is the truer
            // reason (the level it names was never read).
            SavefileInfo description;
            if (!getSavefileInfo(fileName, description))
                reason = "it is damaged";
        }
        refuseLoad(fileName, reason);
        return;
    }
    // Everything is read and checked before the running game is let go: a
    // save refused now leaves the player where they were.
    String reason;
    std::shared_ptr<StagedSave> staged = stageSaveGame(fileName, reason);
    if (!staged)
    {
        refuseLoad(fileName, reason);
        return;
    }
    if (Con::getVariableBool("$Qel::MissionSwitch", false))
    {
        clearLocation(false);
        resetGame();
    }
    Con::setVariableText("$Qel::NewGame", "0");
    Con::setVariableText("$Qel::LoadedGame", "1");
    Con::setVariableText("$Qel::MissionSwitch", "0");
    Con::setVariableText("$Qel::NoAutoSave", "1");
    Con::setVariableText("$Qel::Savefile", fileName.c_str());
    mStagedLoad = std::move(staged);
    mStagedLoadFile = fileName;
    (void)Con::evaluateFormatted("StartLevel(%s);", Con::quoteScriptString(level.c_str()).c_str());
    // A level change that did not enter the location leaves nothing waiting.
    mStagedLoad.reset();
}

void CGC::refuseLoad(const String& fileName, const String& reason)
{
    CIO::warning("%s - %s cannot be loaded: %s; the game goes on as it was.", "CGC::loadGame",
                 fileName.c_str(), reason.c_str());
    String text(Con::getVariableText("$SL_load_refused_msg"));
    if (text.isEmpty())
        text = "%file cannot be loaded: %reason.";
    text = text.replace("%reason", reason).replace("%file", fileName);
    const String title(Con::getVariableText("$SL_unreadable_save_title"));
    // The texts travel as arguments: a file name is never read as script.
    const char* call[] = {"MessageBoxOK", title.c_str(), text.c_str(), ""};
    if (Con::functionExists("MessageBoxOK"))
        (void)Con::executeFunctionTexts(4, call);
}

void CGC::quickLoad()
{
    if (!screensAllow() || (mIronMan && !mIronManFailed) || !running())
        return;
    CIO::test("Quick load...");
    SaveListing listing;
    getAllSavefileInfos(listing);
    // This game's quick saves, and files named as its quick save slots that
    // could not be read far enough to tell their game.
    std::vector<const SavefileInfo*> quickSaves;
    const std::int32_t slots = slotCount("pref::KRN::quickSavesCount");
    const auto isQuickSlot = [&](const String& fileName)
    {
        for (std::int32_t slot = 1; slot <= slots; ++slot)
            if (fileName == makeSaveFileName(String::format("quick%d", slot), true))
                return true;
        return false;
    };
    for (const auto& [id, saves] : listing)
        for (const SavefileInfo& save : saves)
        {
            const bool quick =
                save.saveKind == 2 || (save.saveKind == 0 && save.fileName == String("quick.sav"));
            if ((id == std::int32_t(mPlaythroughId) && quick) ||
                (save.status == SavefileInfo::Unreadable && isQuickSlot(save.fileName)))
                quickSaves.push_back(&save);
        }
    std::stable_sort(quickSaves.begin(), quickSaves.end(),
                     [](const SavefileInfo* a, const SavefileInfo* b) { return a->time > b->time; });
    for (const SavefileInfo* save : quickSaves)
    {
        // A newest quick save that cannot be read is refused by its name and
        // why, rather than passed over for an older one the player did not
        // ask for; saves of an old version or other modules are passed over.
        if (save->status == SavefileInfo::Old || save->status == SavefileInfo::ModulesDiffer)
            continue;
        loadGame(save->fileName, save->missionFile);
        return;
    }
    // The key did something: the player learns that nothing could be loaded.
    addTextboxVariable("$SL_msg_no_quicksave");
}

bool CGC::findNewestSave(SavefileInfo* newest)
{
    SaveListing listing;
    getAllSavefileInfos(listing);
    // Each game's list is newest first, so the newest of their heads is the
    // newest group's newest save.
    const SavefileInfo* best = nullptr;
    for (const auto& [id, saves] : listing)
        if (!saves.empty() && (!best || saves.front().time > best->time))
            best = &saves.front();
    if (best && newest)
        *newest = *best;
    return best != nullptr;
}

void CGC::continueGame()
{
    CIO::test("Continue game...");
    SavefileInfo newest;
    if (findNewestSave(&newest))
        loadGame(newest.fileName, newest.missionFile);
}

// Loads the newest save on disk.
ConsoleFunction(continueGame, void, 1, 1, "")
{
    if (CGC* controller = CGC::get())
        controller->continueGame();
}

// Whether any save is on disk, loadable or not.
ConsoleFunction(canContinueGame, bool, 1, 1, "")
{
    return CGC::findNewestSave();
}
