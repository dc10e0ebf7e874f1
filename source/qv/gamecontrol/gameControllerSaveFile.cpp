// The saved game file: the description, the controller's own state, the
// camera, the world's districts and the stash, as one flat run of fields.
// A read is staged and committed whole, so a damaged file changes nothing.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/memStream.h"
#include "core/stream/safeFileWrite.h"
#include "krn_common/gameIO.h"
#include "qv/camera/cameraKRN.h"
#include "qv/gameLanguage.h"
#include "qv/gameWorld.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"

namespace
{
constexpr std::uint32_t SectionMarker = 0x102CD9;
// This is the number of technique bytes written and also the most that applyStagedSave copies into
// mCraftingTechniques, so it must not exceed the size of that array.
constexpr std::uint32_t TechniqueCount = 16;

using SaveStream::bytesLeft;
using SaveStream::healthy;

/// A count that the rest of the stream can hold at least minBytes per entry.
bool readCount(Stream& stream, std::uint32_t minBytes, std::uint32_t& count)
{
    // The product is taken in 64 bits because a damaged count could wrap in 32: 1073741824 entries
    // of 4 bytes come to 4294967296, which would wrap to 0 and pass. Checking here, before a
    // caller sizes a container, keeps a bad count from asking for a huge allocation.
    return stream.read(&count) && std::uint64_t(count) * minBytes <= bytesLeft(stream);
}

// An id takes 4 bytes, so with 100 bytes left a count of 25 passes and 26 is refused. On a failure
// partway, out keeps the ids read so far and zeros after them, so callers must drop it.
bool readIdList(Stream& stream, std::vector<std::int32_t>& out)
{
    std::uint32_t count = 0;
    if (!readCount(stream, 4, count))
        return false;
    out.assign(count, 0);
    for (std::int32_t& id : out)
        if (!stream.read(&id))
            return false;
    return true;
}

void writeIdList(Stream& stream, const std::vector<std::int32_t>& list)
{
    stream.write(std::uint32_t(list.size()));
    for (std::int32_t id : list)
        stream.write(id);
}

bool readTextList(Stream& stream, std::vector<String>& out)
{
    std::uint32_t count = 0;
    // The minimum is one byte per entry because even an empty string takes up room in the stream.
    // This also bounds the reserve below by the bytes that are left.
    if (!readCount(stream, 1, count))
        return false;
    out.clear();
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        String text;
        if (!stream.readString(text) || !healthy(stream))
            return false;
        out.push_back(text);
    }
    return true;
}

void writeTextList(Stream& stream, const std::vector<String>& list)
{
    stream.write(std::uint32_t(list.size()));
    for (const String& text : list)
        stream.writeString(text);
}

using SavedVariableList = std::vector<std::pair<String, String>>;

// The entries are gathered into a table first because their count has to come before them in the
// stream, and the dictionary is walked only through its iterator. A slot without a dictionary is
// written as a count of 0, and a null value as an empty string.
void writeVariables(Stream& stream, const ScriptVarsContainer& vars, std::int32_t slot)
{
    const SimFieldDictionary* fields = vars.getVariables(slot);
    SavedVariableList table;
    if (fields)
        for (SimFieldDictionaryIterator it(fields); *it; ++it)
            table.emplace_back(String((*it)->slotName.c_str()), String((*it)->value() ? (*it)->value() : ""));
    stream.write(std::uint32_t(table.size()));
    for (const auto& [name, value] : table)
    {
        // The limit of 255 characters pairs with the 256-byte buffers in readVariables, which
        // leave one byte for the terminator. Raising one without the other breaks the reading.
        stream.writeString(name.c_str(), 255);
        stream.writeString(value.c_str(), 255);
    }
}

bool readVariables(Stream& stream, SavedVariableList& out)
{
    std::uint32_t count = 0;
    // Two bytes are the least an entry can take, one for the name string and one for the value
    // string.
    if (!readCount(stream, 2, count))
        return false;
    out.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        char name[256];
        char value[256];
        if (!stream.readString(name) || !stream.readString(value) || !healthy(stream))
            return false;
        out.emplace_back(String(name), String(value));
    }
    return true;
}

/// One statement `dlgStartCombat(<int>, false, "<literal>");` at text,
/// its starter id and literal taken out; the length read, or 0.
std::size_t parseCombatRestart(const char* text, std::int32_t& starter, String& literal)
{
    static const char kHead[] = "dlgStartCombat(";
    static const char kMiddle[] = ", false, \"";
    static const char kTail[] = "\");";
    const char* at = text;
    // The sizeof of a literal counts its terminator, so 1 is taken off to compare and skip only
    // the visible characters.
    if (std::strncmp(at, kHead, sizeof(kHead) - 1) != 0)
        return 0;
    at += sizeof(kHead) - 1;
    char* end = nullptr;
    const long value = std::strtol(at, &end, 10);
    // A missing number leaves end at at and is refused. The range check matters where long has 64
    // bits: 3000000000 parses there but does not fit the 32-bit starter id.
    if (end == at || !std::isdigit(static_cast<unsigned char>(end[-1])) || value < INT32_MIN ||
        value > INT32_MAX)
        return 0;
    at = end;
    if (std::strncmp(at, kMiddle, sizeof(kMiddle) - 1) != 0)
        return 0;
    at += sizeof(kMiddle) - 1;
    std::string raw;
    while (*at && *at != '"')
    {
        // Only plain names pass; anything the script would read as an
        // escape or an end of the literal is refused.
        if (*at == '\\' || static_cast<unsigned char>(*at) < 0x20)
            return 0;
        raw += *at++;
    }
    // The loop above stops at a quote or at the end of the text. Text that ran out fails this
    // comparison, so an unclosed literal is refused here.
    if (std::strncmp(at, kTail, sizeof(kTail) - 1) != 0)
        return 0;
    at += sizeof(kTail) - 1;
    // The outputs are set only once the whole statement has matched, so a refused text leaves both
    // as the caller had them.
    starter = std::int32_t(value);
    literal = String(raw.c_str());
    // The length lets a caller step to the next statement or check that nothing follows. For
    // dlgStartCombat(42, false, "Ambush"); it is 15 + 2 + 10 + 6 + 3 = 36.
    return std::size_t(at - text);
}

// The format has no quotes around its last argument because quoteScriptString supplies them along
// with any escaping. The result has to keep the spacing that parseCombatRestart compares character
// by character.
String combatRestart(std::int32_t starter, const String& literal)
{
    return String::format("dlgStartCombat(%d, false, %s);", starter,
                          Con::quoteScriptString(literal.c_str()).c_str());
}

/// The statements of a loaded pending text, each a combat restart quoted
/// anew. The writer stores nothing else, so any other text means the file
/// was altered: none of it may run, and nothing is returned.
std::optional<std::vector<String>> combatRestartsOf(const String& text)
{
    // An empty text skips the loop and gives an empty list, which is a valid result. The caller
    // refuses the save only on nullopt, so the two must stay distinct.
    std::vector<String> kept;
    const char* at = text.c_str();
    while (*at)
    {
        std::int32_t starter = 0;
        String literal;
        const std::size_t used = parseCombatRestart(at, starter, literal);
        // A length of 0 also means that at could not move on, so returning here is what keeps the
        // loop from running forever. Statements already collected are dropped with the rest.
        if (used == 0)
            return std::nullopt;
        kept.push_back(combatRestart(starter, literal));
        at += used;
    }
    return kept;
}

String currentMissionBase()
{
    String base(Con::evaluateText("return fileBase($Server::MissionFile);").getText());
    // The extension is put back because fileBase removed it and the language helper is given a
    // file name. It is taken off again below.
    base = GameLanguage::stripLanguageFromFileName(base + ".mis", String());
    std::string text = base.c_str();
    // The search starts over from the front after each removal because an erase can join a new
    // match: ".m.misis" becomes ".mis", which the next pass removes too.
    for (std::size_t at = text.find(".mis"); at != std::string::npos; at = text.find(".mis"))
        text.erase(at, 4);
    return String(text.c_str());
}

} // namespace

/// Everything a save holds, read and checked before any of it is used, and
/// the file's bytes, which the camera is read from again once it is used.
struct StagedSave
{
    /// Read over whole, so not cleared first; shared with the characters'
    /// recorded states, which view their bytes where they lie.
    std::shared_ptr<std::uint8_t[]> bytes;
    std::uint32_t size = 0;
    std::uint32_t version = 0;
    std::vector<String> restarts;
    SavefileInfo info;
    std::int32_t difficultyChangeCount = 0;
    // Set for files of version 210 and later. For an older file applyStagedSave leaves the
    // controller's count alone, where a plain 0 could not be told from a stored 0.
    bool hasDifficultyChangeCount = false;
    std::int32_t controlledCharId = -1;
    std::int32_t preferredControlledCharId = -1;
    std::vector<std::uint8_t> techniques;
    std::vector<std::int32_t> hiddenAttacks;
    std::vector<std::int32_t> knownSchematics;
    SavedVariableList variables[2];
    // This is an offset from the start of the whole file, header included. It fits because both
    // the checking stream and the one in applyStagedSave cover all of bytes.
    std::uint32_t cameraPosition = 0;
    std::vector<String> visited, revealed, blocked;
    GameWorldState world;
    std::optional<bool> travelingAllowed;
    std::optional<bool> combatAllowed;
    // The five lists are not stored side by side: the first two come before reservedIds and the
    // other three after it. Reader and writer must both keep that split.
    std::vector<String> reservedText[5];
    std::vector<std::int32_t> reservedIds;
    String pending;
    ItemList stash;
    std::vector<std::int32_t> joined;
    // Set for files of version 208 and later; without it the controller's list of joined
    // characters is left as it is.
    bool hasJoined = false;
    /// Every character record, decoded by the check, for the level's start.
    std::vector<std::shared_ptr<DecodedCharacter>> characters;
};

namespace
{
/// Larger than any save the game writes; a file beyond it is not read.
constexpr std::uint32_t MaxSaveSize = 256u << 20;
/// A save is put together in memory before it is written in one piece.
constexpr std::uint32_t SaveGrowth = 256u << 10;

/// Puts the checksum of everything after the header into the header.
bool sealSave(MemStream& stream)
{
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t at = SaveFileHeader::sizeFor(SavefileInfo::CurrentVersion);
    // The size test comes first because size - at is unsigned and would wrap for a stream shorter
    // than its header. The checksum goes at offset Size, outside the range it covers, so writing
    // it does not change its own input.
    if (size < at || !stream.setPosition(SaveFileHeader::Size))
        return false;
    const bool written = stream.write(SaveStream::checksum(stream.getBuffer() + at, size - at));
    // The position goes back to the end after the patch in the header. Sealing has to be the last
    // step all the same, since bytes added or changed later would not match the checksum.
    return written && stream.setPosition(size);
}

// Reads the fields in the order writeSaveGame writes them, with version tests for those that came
// or went. A version 205 file, for example, has no difficulty count, no dropped id list and no
// joined list, but does have the old table after the pending text. The stream has no field names,
// so one skipped or added read shifts everything behind it.
bool readStaged(Stream& stream, std::uint32_t version, StagedSave& out, CameraKRN& scratchCamera)
{
    if (!out.info.loadFromStream(stream, version))
        return false;
    std::uint32_t marker = 0;
    if (!stream.read(&marker))
        return false;
    if (version >= 210)
    {
        if (!stream.read(&out.difficultyChangeCount))
            return false;
        out.hasDifficultyChangeCount = true;
    }
    std::uint32_t techniques = 0;
    if (!stream.read(&out.controlledCharId) || !stream.read(&out.preferredControlledCharId) ||
        !readCount(stream, 1, techniques))
        return false;
    // A different count is only logged, since the bytes are still read in full and the next field
    // stays in line. With 20 stored, applyStagedSave copies the first 16; with 12, it overwrites
    // 12 and leaves the last 4 as they were.
    if (techniques != TechniqueCount)
        CIO::warning("%s - techniques count mismatch!", "CGC::readSaveGame");
    out.techniques.assign(techniques, 0);
    if (techniques && !stream.read(techniques, out.techniques.data()))
        return false;
    if (!readIdList(stream, out.hiddenAttacks) || !readIdList(stream, out.knownSchematics))
        return false;
    if (version <= 201)
    {
        // Files up to version 201 carry one more id list here. Its contents are not used, but it
        // must be read to reach the variables.
        std::vector<std::int32_t> dropped;
        if (!readIdList(stream, dropped))
            return false;
    }
    if (!readVariables(stream, out.variables[0]) || !readVariables(stream, out.variables[1]))
        return false;
    // The position is noted before the scratch camera reads the record, so that applyStagedSave
    // can return to it for the running game's camera. The scratch read checks the record and moves
    // the stream past it.
    out.cameraPosition = stream.getPosition();
    if (!scratchCamera.loadFromStream(stream, version))
        return false;
    // The world is handed the shared buffer as well as the stream because its character states
    // view their bytes in place and must keep that buffer alive.
    if (!readTextList(stream, out.visited) || !readTextList(stream, out.revealed) ||
        !readTextList(stream, out.blocked) || !out.world.loadFromStream(stream, version, out.bytes))
        return false;
    std::uint8_t flag = 0;
    if (stream.read(&flag))
        out.travelingAllowed = flag != 0;
    if (stream.read(&flag))
        out.combatAllowed = flag != 0;
    for (std::int32_t i = 0; i < 2; ++i)
        if (!readTextList(stream, out.reservedText[i]))
            return false;
    if (!readIdList(stream, out.reservedIds))
        return false;
    for (std::int32_t i = 2; i < 5; ++i)
        if (!readTextList(stream, out.reservedText[i]))
            return false;
    if (!stream.readString(out.pending) || !healthy(stream))
        return false;
    if (version <= 207)
    {
        std::uint32_t count = 0;
        // The smallest outer entry is 6 bytes: 1 for the string, 1 for the single byte and 4 for
        // the inner count. An inner entry takes at least 5, a string and a 4-byte word. The values
        // are read only to get past them.
        if (!readCount(stream, 6, count))
            return false;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            String text;
            std::uint8_t byte = 0;
            std::uint32_t inner = 0;
            if (!stream.readString(text) || !stream.read(&byte) || !readCount(stream, 5, inner))
                return false;
            for (std::uint32_t j = 0; j < inner; ++j)
            {
                std::uint32_t word = 0;
                if (!stream.readString(text) || !stream.read(&word))
                    return false;
            }
        }
    }
    if (!out.stash.loadFromStream(stream, false))
        return false;
    if (version >= 208)
    {
        if (!readIdList(stream, out.joined))
            return false;
        out.hasJoined = true;
    }
    // This last test catches a stream that went bad in a step that did not itself report it.
    return healthy(stream);
}
} // namespace

// Builds the whole file in memory, seals it and writes it in one piece. The field order here is
// the file format: a change needs the same change in readStaged, under a version test so that
// older files still load.
bool CGC::writeSaveGame(const String& fileName, const String& title, std::int32_t saveKind)
{
    if (!Con::getVariableBool("Qel::GameRunning", false))
    {
        CIO::warning("%s - trying to save game while it's not running.", "CGC::writeSaveGame");
        return false;
    }
    const String path = userDataFile(fileName);
    // The log names the file as the player finds it on this system.
    CIO::info("%s - file path: %s", "CGC::writeSaveGame", SafeFileWrite::shownPath(path).c_str());
    if (fileName.isEmpty())
    {
        CIO::warning("%s - error opening save game file.", "CGC::writeSaveGame");
        tellSaveFailed("the save cannot be named");
        return false;
    }
    if (mSaveFolderInUse)
    {
        CIO::warning("%s - the save folder is in use by another running game; nothing is written.",
                     "CGC::writeSaveGame");
        tellSaveFailed("the save folder is in use by another game");
        return false;
    }
    MemStream stream(SaveGrowth);
    SaveFileHeader(SavefileInfo::CurrentVersion, 753, 23).saveToStream(stream);

    SavefileInfo info;
    info.fillModList();
    info.title = title;
    info.missionFile = currentMissionBase();
    if (Sim::lookupObject("theLevelInfo"))
        info.description = String(Con::evaluateText("return theLevelInfo.desc0;").getText());
    info.saveKind = saveKind;
    if (const CCharacterCommon* pc = GetPC(false))
        info.pcName = String(pc->getName());
    // The id is stored signed and applyStagedSave casts it back to unsigned. An id of 3000000000
    // goes in as -1294967296 and comes out as 3000000000.
    info.gameId = std::int32_t(mPlaythroughId);
    info.ironman = mIronMan;
    info.ironmanFailed = mIronManFailed;
    info.solo = mSoloMode;
    info.difficulty = mDifficulty;
    info.modeText = String(Con::evaluateFormatted("return $SL_game_diff_info[%d];", mDifficulty).getText());
    // The suffixes add up in a fixed order, so a game with both modes reads as difficulty,
    // ironman, solo, parted by commas.
    if (mIronMan)
        info.modeText = info.modeText + ", " + Con::getVariableText("SL_game_ironman_info");
    if (mSoloMode)
        info.modeText = info.modeText + ", " + Con::getVariableText("SL_game_solo_info");
    info.saveToStream(stream);

    stream.write(SectionMarker);
    stream.write(mDifficultyChangeCount);
    stream.write(mControlledCharId);
    stream.write(mPreferredControlledCharId);
    stream.write(TechniqueCount);
    stream.write(TechniqueCount, mCraftingTechniques);
    writeIdList(stream, mHiddenAttacks);
    writeIdList(stream, mKnownSchematics);
    writeVariables(stream, mScriptVars, 0);
    writeVariables(stream, mScriptVars, 1);
    if (CameraKRN* camera = getGameCamera())
        camera->saveToStream(stream);
    else
    {
        // A file without the record could not be read back; a resting
        // camera keeps its fields in step.
        CameraKRN resting;
        resting.saveToStream(stream);
    }
    writeTextList(stream, mVisitedLocations);
    writeTextList(stream, mRevealedMapLocations);
    writeTextList(stream, mBlockedMapLocations);

    // An ironman game's world state moves only with play, never with a save.
    const bool keepWorld = mIronMan && !mIronManFailed && mGameWorld;
    const String district = keepWorld ? getCurrentDistrictName() : String();
    // A copy is needed, not the pointer, because rememberDistrictState below replaces what is held
    // for this district.
    std::optional<DistrictState> before;
    if (keepWorld)
        if (const DistrictState* held = mWorldState.getDistrictState(district))
            before = *held;
    // Without a world object there is no district to store, and asking for
    // one is a fatal error.
    if (mGameWorld)
        (void)mWorldState.rememberDistrictState(DistrictCaptureFlags{});
    // The world must be written between the capture above and the restoring below: the file gets
    // the district as it is now, while an ironman game's memory returns to what it held before.
    mWorldState.saveToStream(stream);
    if (keepWorld)
    {
        if (before)
        {
            if (DistrictState* stored = mWorldState.getDistrictState(district))
                *stored = *before;
        }
        else
            mWorldState.removeDistrictState(district);
    }

    stream.write(std::uint8_t(mTravelAllowed ? 1 : 0));
    stream.write(std::uint8_t(mCombatAllowed ? 1 : 0));
    writeTextList(stream, mReservedTextLists[0]);
    writeTextList(stream, mReservedTextLists[1]);
    writeIdList(stream, mReservedIdList);
    writeTextList(stream, mReservedTextLists[2]);
    writeTextList(stream, mReservedTextLists[3]);
    writeTextList(stream, mReservedTextLists[4]);

    // Only the combat restarts belong to the file: a level's own deferred
    // commands must still run when this play starts.
    String pending;
    std::vector<String> stays;
    for (const String& command : mDeferredCommands)
    {
        std::int32_t starter = 0;
        String literal;
        // The match must cover the whole command. A restart followed by further script gives a
        // length shorter than the command, so it stays deferred and does not reach the file, where
        // combatRestartsOf would refuse the entire save.
        if (parseCombatRestart(command.c_str(), starter, literal) == command.length())
            pending = pending + command;
        else
            stays.push_back(command);
    }
    stream.writeString(pending);
    mGlobalStash.saveToStream(stream, false);
    writeIdList(stream, mJoinedCharacterIds);
    // This starting value is what gets described when the stream is unhealthy or sealing fails, as
    // writeFile then never runs to set a reason.
    SafeFileWrite::Failure failure = SafeFileWrite::Failure::WriteFailed;
    if (!healthy(stream) || !sealSave(stream) ||
        !SafeFileWrite::writeFile(path, stream.getBuffer(), stream.getStreamSize(),
                                  SafeFileWrite::Folders::Create, &failure))
    {
        CIO::warning("%s - the game was not saved to %s: %s.", "CGC::writeSaveGame",
                     SafeFileWrite::shownPath(path).c_str(), SafeFileWrite::describe(failure));
        tellSaveFailed(SafeFileWrite::describe(failure));
        return false;
    }
    // The list is replaced only after the file has been written, so a failed save leaves every
    // deferred command in place, restarts included.
    mDeferredCommands = std::move(stays);
    return true;
}

void CGC::tellSaveFailed(const char* reason)
{
    String text(Con::getVariableText("$SL_msg_save_failed"));
    // The built-in text stands in when the scripts define no message. Without a window manager
    // nothing is shown, and the log lines of the caller are the only trace.
    if (text.isEmpty())
        text = "Save failed: %reason";
    text.replace("%reason", reason);
    if (CWindowManager* windows = CWindowManager::get())
        windows->addTextboxMessage(text);
}

bool CGC::readLoadableHeader(Stream& stream, SaveFileHeader& header, String& reason)
{
    // A file too short for its header, or of a version this game never
    // wrote, is listed as incompatible: loading it could only read noise.
    if (!header.loadFromStream(stream))
    {
        reason = "it is too short to be a save";
        return false;
    }
    if (header.version < SavefileInfo::OldestReadable || header.version > SavefileInfo::CurrentVersion)
    {
        reason = String::format("its version %u is not one this game reads", header.version);
        return false;
    }
    return true;
}

// Reads and checks a save without changing the controller, going from the cheap tests to the
// costly: size, header, checksum, fields, character records, pending statements. A null result
// comes with reason filled in for the caller to report.
std::shared_ptr<StagedSave> CGC::stageSaveGame(const String& fileName, String& reason)
{
    const char* origin = "CGC::readSaveGame";
    const String path = userDataFile(fileName);
    CIO::info("%s - file path: %s", origin, SafeFileWrite::shownPath(path).c_str());
    auto staged = std::make_shared<StagedSave>();
    // Read whole, straight into the staged bytes: no stream buffer between.
    Quenor::FS::FileRef file;
    if (!fileName.isEmpty())
        file = Quenor::FS::openFile(Quenor::Path(path), Quenor::FS::AccessMode::Read);
    if (file.isNull())
    {
        CIO::warning("%s - error opening save game file.", origin);
        reason = "it cannot be opened";
        return nullptr;
    }
    const std::uint64_t fileSize = file->getSize();
    if (fileSize > MaxSaveSize)
    {
        reason = "it is larger than any save";
        return nullptr;
    }
    // The cast loses nothing, since the test above has limited the size to 268435456 bytes.
    const auto size = std::uint32_t(fileSize);
    // An empty file still gets a buffer of one byte, so the stream has a real pointer; the header
    // check then refuses it as too short.
    staged->bytes = std::make_shared_for_overwrite<std::uint8_t[]>(size > 0 ? size : 1);
    staged->size = size;
    if (size > 0 && file->read(staged->bytes.get(), size) != size)
    {
        reason = "it cannot be read";
        return nullptr;
    }
    (void)file->close();

    MemStream stream(size, staged->bytes.get(), true, false);
    SaveFileHeader header;
    if (!readLoadableHeader(stream, header, reason))
        return nullptr;
    // Files with an older header carry no checksum, so for them damage shows only if a later check
    // trips over it.
    if (SaveFileHeader::hasChecksum(header.version))
    {
        const std::uint32_t at = SaveFileHeader::sizeFor(header.version);
        if (SaveStream::checksum(staged->bytes.get() + at, size - at) != header.checksum)
        {
            reason = "it is damaged (its checksum does not match)";
            return nullptr;
        }
    }
    staged->version = header.version;
    CameraKRN scratchCamera;
    if (!readStaged(stream, header.version, *staged, scratchCamera))
    {
        CIO::warning("%s - the save game is damaged.", origin);
        reason = "it is damaged";
        return nullptr;
    }
    // Characters are made from their records only once the running game has
    // gone: every record is decoded now, so that a damaged one loses nobody,
    // and the level's start makes its characters from what was decoded.
    for (const DistrictState& district : staged->world.mDistricts)
        for (const CharacterState& character : district.characters)
        {
            std::shared_ptr<DecodedCharacter> decoded;
            if (!decodeCharacterRecord(character, decoded))
            {
                CIO::warning("%s - the record of character %d in %s is damaged.", origin, character.charId,
                             district.name.c_str());
                reason = String::format("it is damaged (the record of character %d)", character.charId);
                return nullptr;
            }
            // Decoding can succeed and still give no character; such a record is passed over and
            // does not count as damage.
            if (decoded)
                staged->characters.push_back(std::move(decoded));
        }
    std::optional<std::vector<String>> restarts = combatRestartsOf(staged->pending);
    if (!restarts)
    {
        // An error line, not a fault of the game's own: the file comes from outside.
        Con::errorLine("%s - the save's pending statements do not restart a combat; the save is not loaded.",
                       origin);
        reason = "it holds statements the game never writes";
        return nullptr;
    }
    staged->restarts = std::move(*restarts);
    return staged;
}

// Commits a staged save to the controller. Most lists are moved out of staged, so it can be
// applied only once. Nothing here turns the load down: a camera that refuses its record or a
// missing script object is passed over and the rest still goes in.
std::uint32_t CGC::applyStagedSave(StagedSave& staged)
{
    if (CameraKRN* camera = getGameCamera())
    {
        MemStream stream(staged.size, staged.bytes.get(), true, false);
        // Read once already: only a camera of another shape could refuse it.
        if (!stream.setPosition(staged.cameraPosition) || !camera->loadFromStream(stream, staged.version))
            CIO::warning("%s - the game camera did not take the saved view.", "CGC::readSaveGame");
    }

    mPlaythroughId = std::uint32_t(staged.info.gameId);
    mIronMan = staged.info.ironman;
    mIronManFailed = staged.info.ironmanFailed;
    mDifficulty = staged.info.difficulty;
    mSoloMode = staged.info.solo;
    if (staged.hasDifficultyChangeCount)
        mDifficultyChangeCount = staged.difficultyChangeCount;
    mControlledCharId = staged.controlledCharId;
    mPreferredControlledCharId = staged.preferredControlledCharId;
    std::copy_n(staged.techniques.begin(), std::min<std::size_t>(staged.techniques.size(), TechniqueCount),
                mCraftingTechniques);
    mHiddenAttacks = std::move(staged.hiddenAttacks);
    mKnownSchematics = std::move(staged.knownSchematics);
    for (std::int32_t slot = 0; slot < 2; ++slot)
    {
        const char* name = ScriptVarsContainer::getName(slot);
        SimObject* object = name && name[0] ? Sim::lookupObject(name) : nullptr;
        // Without the script object the slot's saved variables have nowhere to go and are skipped.
        // Where it exists, fields that the file does not name keep their present values.
        if (!object)
            continue;
        // Names go through the string table because the console's field names are interned strings
        // compared by pointer.
        for (const auto& [field, value] : staged.variables[slot])
            object->setDataField(StringTable::get().insert(field.c_str()), nullptr, value.c_str());
    }
    mVisitedLocations = std::move(staged.visited);
    mRevealedMapLocations = std::move(staged.revealed);
    mBlockedMapLocations = std::move(staged.blocked);
    mWorldState = std::move(staged.world);
    if (staged.travelingAllowed)
        mTravelAllowed = *staged.travelingAllowed;
    if (staged.combatAllowed)
        mCombatAllowed = *staged.combatAllowed;
    for (std::int32_t i = 0; i < 5; ++i)
        mReservedTextLists[i] = std::move(staged.reservedText[i]);
    mReservedIdList = std::move(staged.reservedIds);
    // These are the statements built anew by combatRestart, not the text from the file, so only
    // that one form of command is queued.
    for (const String& statement : staged.restarts)
        add(statement);
    mGlobalStash.mItems = std::move(staged.stash.mItems);
    if (staged.hasJoined)
        mJoinedCharacterIds = std::move(staged.joined);
    keepDecodedCharacters(std::move(staged.characters));
    return staged.version;
}

// Returns the version of the loaded file, or 0 if staging refused it. In that case applyStagedSave
// is not reached and the running game keeps its state.
std::uint32_t CGC::readSaveGame(const String& fileName)
{
    String reason;
    const std::shared_ptr<StagedSave> staged = stageSaveGame(fileName, reason);
    if (!staged)
    {
        CIO::warning("%s - %s is not loaded: %s.", "CGC::readSaveGame", fileName.c_str(), reason.c_str());
        return 0;
    }
    return applyStagedSave(*staged);
}
