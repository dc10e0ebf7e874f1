// A character's state in saved games: what a saved game keeps beyond the
// base record, with the save versions from which each value is present.
// A save block is outside bytes: every count is checked against the bytes
// left, a cut-short block fails the load, and script fields are stored as
// text, never evaluated.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "console/compiler/scriptText.h"
#include "console/sim/simFieldDictionary.h"
#include "console/sim/simObject.h"
#include "core/stream/stream.h"
#include "core/strings/stringTable.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/saveStreamReading.h"

// These two are defined in characterRecord.cpp and declared here by hand, so a change to either
// signature must be made in both places or the program will not link.
bool writeCharacterInvItem(Stream& stream, const CInvItem& item);
bool readCharacterInvItem(Stream& stream, CInvItem& item);

namespace
{
// Each constant is the first save version that holds the value. The list does not follow the order
// of the block; readSavedState does. Below its version a value is not read and, except for the
// combat profile, the member keeps what it had.
constexpr std::uint32_t FirstSpRemainderVersion = 205;
constexpr std::uint32_t FirstCombatProfileVersion = 95;
constexpr std::uint32_t FirstOldProfileFlagVersion = 84;
constexpr std::uint32_t FirstFullMapPathVersion = 83;
constexpr std::uint32_t FirstInvincibleVersion = 87;
constexpr std::uint32_t FirstNeverHostileVersion = 218;
constexpr std::uint32_t FirstMarkerTileVersion = 89;
constexpr std::uint32_t FirstMarkerFacingVersion = 207;

/// A list count that the bytes left can hold with elements of at least
/// elementBytes each.
bool readCount(Stream& stream, std::uint32_t elementBytes, std::int32_t& count)
{
    // With elementBytes of 8 and 40 bytes left, a count of 5 passes and 6 fails. Callers can then
    // resize a container to the count without a damaged number asking for a huge allocation.
    return stream.read(&count) && count >= 0 && SaveRead::fits(stream, std::uint64_t(count), elementBytes);
}

bool readBool(Stream& stream, bool& value)
{
    return SaveRead::readFlag(stream, value);
}

bool writeBool(Stream& stream, bool value)
{
    return stream.write(std::uint8_t(value ? 1 : 0));
}

// Writes the number of tiles and then x and y for each. These path tiles carry no floor, unlike
// the single tiles handled by writeTile.
bool writeTiles(Stream& stream, const std::vector<TilePoint>& tiles)
{
    bool ok = stream.write(std::int32_t(tiles.size()));
    for (const TilePoint& tile : tiles)
        ok = ok && stream.write(tile.x) && stream.write(tile.y);
    return ok;
}

bool readTiles(Stream& stream, std::vector<TilePoint>& tiles)
{
    // The old path is dropped first, so a failed read leaves an empty or partly filled list and
    // never the previous path.
    tiles.clear();
    std::int32_t count = 0;
    if (!readCount(stream, 8, count))
        return false;
    tiles.resize(std::size_t(count));
    for (TilePoint& tile : tiles)
        if (!stream.read(&tile.x) || !stream.read(&tile.y))
            return false;
    return true;
}

bool writeTile(Stream& stream, const TilePos& tile)
{
    return stream.write(tile.x) && stream.write(tile.y) && stream.write(tile.floor);
}

bool readTile(Stream& stream, TilePos& tile)
{
    return stream.read(&tile.x) && stream.read(&tile.y) && stream.read(&tile.floor);
}

// Reads a text of up to 255 characters into a shorter field and cuts what does not fit, where
// readShortText for the base record refuses it. The whole text is consumed either way, so the next
// value is still found.
bool readNameField(Stream& stream, char (&field)[CCharacterCommon::NameSize])
{
    char buffer[256];
    if (!stream.readString(buffer))
        return false;
    const std::size_t length = std::min(std::strlen(buffer), sizeof(field) - 1);
    std::memcpy(field, buffer, length);
    field[length] = '\0';
    return true;
}
} // namespace

void CCharacter::setCivilAiNames(const char* scheme, const char* function, const char* signalFunction)
{
    // A null name is stored as an empty text. snprintf cuts a name that is too long and still ends
    // it with a zero byte.
    std::snprintf(mCivilAiScheme, sizeof(mCivilAiScheme), "%s", scheme ? scheme : "");
    std::snprintf(mAiFunction, sizeof(mAiFunction), "%s", function ? function : "");
    std::snprintf(mAiSignalFunction, sizeof(mAiSignalFunction), "%s", signalFunction ? signalFunction : "");
}

// Stores the script object's dynamic fields as pairs of name and value text. A character without
// an object or without fields still writes a count of 0, because the reader always expects one.
bool CCharacter::writeDynamicFields(Stream& stream) const
{
    const SimObject* object = getScriptObject();
    const SimFieldDictionary* fields = object ? object->getFieldDictionary() : nullptr;
    std::int32_t count = 0;
    // The number has to stand before the entries, so the dictionary is walked once to count and
    // again to write. Both loops need the same condition, or the count would not match what
    // follows.
    for (SimFieldDictionaryIterator it(fields); fields && *it; ++it)
        ++count;
    bool ok = stream.write(count);
    for (SimFieldDictionaryIterator it(fields); fields && *it; ++it)
    {
        const SimFieldDictionary::Entry* entry = *it;
        // The limit of 255 matches the 256-byte buffers of readDynamicFields, which leave room for
        // the closing zero.
        ok = ok && stream.writeString(entry->slotName.c_str(), 255) &&
             stream.writeString(entry->value() ? entry->value() : "", 255);
    }
    return ok;
}

bool CCharacter::readDynamicFields(Stream& stream)
{
    std::int32_t count = 0;
    // Two bytes is the least an entry can take: one length byte each for an empty name and an
    // empty value.
    if (!readCount(stream, 2, count))
        return false;
    if (count == 0)
        return true;
    // Fields are put on the spare script object, which is created on first need and kept in
    // mSpareProxy. The return above keeps characters without saved fields from getting one.
    SimObject* object = mSpareProxy;
    if (!object)
    {
        object = new SimObject;
        if (!object->addToSim())
            CIO::error("%s - failed to register civAiDataLoaded object.", "CCharacter::loadFromStream");
        mSpareProxy = object;
    }
    char name[256];
    char value[256];
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Name and value are both read before the name is judged, so a skipped field does not
        // throw the next one out of step.
        if (!stream.readString(name) || !stream.readString(value))
            return false;
        // Field values are data: they are stored as given, never run.
        if (!Con::isScriptName(name))
        {
            CIO::warning("%s - skipped the script field \"%s\".", "CCharacter::loadFromStream", name);
            continue;
        }
        // The name is entered in the string table because the local buffer is overwritten by the
        // next field.
        object->setDataField(StringTable::get().insert(name), nullptr, value);
    }
    return true;
}

// Writes the newest layout without any version tests; readSavedState must read the same values in
// the same order. Adding a value here means a new save version and a test for it there, or
// existing saves would be misread from that point on.
bool CCharacter::saveToStream(Stream& stream)
{
    bool ok = writeBool(stream, mIsPC) && stream.write(mId) && stream.write(mFactionId);
    for (const StatEntry& stat : mStats)
        ok = ok && stream.write(stat.penalty);
    for (const SkillEntry& skill : mSkills)
        ok = ok && stream.write(skill.training);
    // The slot count written here is followed by the usage modes; on loading the number is read
    // but does not steer the loop.
    ok = ok && stream.write(mSpRemainder) && stream.writeString(mDialogueName) &&
         stream.writeString(mBarkName) && writeBool(stream, mItemListFinite) &&
         stream.write(mActiveWeaponSlot) && stream.write(std::int32_t(EquipmentSlots));
    for (std::int32_t mode : mSlotUsageModes)
        ok = ok && stream.write(mode);
    ok = ok && stream.write(std::int32_t(mPersonalRelations.size()));
    for (const auto& [id, value] : mPersonalRelations)
        ok = ok && stream.write(id) && stream.write(value);
    ok = ok && stream.write(std::int32_t(mTags.size()));
    for (const String& tag : mTags)
        ok = ok && stream.writeString(tag);
    ok = ok && stream.write(mMaxHpBonus) && stream.write(mHpRegenBonus) && stream.write(mPartyId) &&
         stream.writeString(mCombatProfile) && writeCharacterInvItem(stream, mLastAmmo) &&
         writeTiles(stream, mMovePath) && writeTiles(stream, mSmoothPath);
    ok = ok && mFullMapPath.saveToStream(stream);
    ok = ok && writeBool(stream, mInvincible) && writeBool(stream, mNeverHostile) && stream.write(mCmdCount);
    for (std::uint32_t i = 0; i < mCmdCount; ++i)
        mCmds[i].saveToStream(stream);
    // The time is written as 32 bits, matching the 32-bit value readSavedState takes back before
    // assigning mIdleSince.
    ok = ok && stream.write(std::uint32_t(mIdleSince)) && stream.write(std::int32_t(mAiCmds.size()));
    for (const CivilAiCmd& command : mAiCmds)
        ok = ok && stream.writeString(command.getParam()) && stream.write(command.getType());
    ok = ok && stream.write(std::int32_t(mAiSignals.size()));
    for (const AiSignal& signal : mAiSignals)
        ok = ok && stream.writeString(signal.signal) && stream.writeString(signal.param);
    ok = ok && writeDynamicFields(stream) && stream.writeString(mCivilAiScheme, 255) &&
         stream.writeString(mAiFunction, 255) && stream.writeString(mAiSignalFunction, 255) &&
         stream.write(mMoveInterruptState) && stream.write(mCivilAi.value) &&
         stream.write(mCivilAi.detectionPoints);
    for (float coordinate : mCivilAi.lastSeen)
        ok = ok && stream.write(coordinate);
    return ok && stream.write(mCivilAi.stateValues[0]) && stream.write(mCivilAi.stateValues[1]) &&
           writeTile(stream, mTile) && writeTile(stream, mPrevTile) && writeTile(stream, mMarkerTile) &&
           stream.write(mMarkerFacing);
}

// Reads the block and refreshes the stats only once everything is in, as the penalties, training
// and bonuses just loaded are set directly. After a failure the refresh is skipped.
bool CCharacter::loadFromStream(Stream& stream, std::uint32_t version)
{
    if (!readSavedState(stream, version))
        return false;
    refreshStats();
    return true;
}

// Unlike loadBaseRecord, this reads straight into the members. A false result can leave the
// character partly overwritten, so it must not be used as if it were loaded.
bool CCharacter::readSavedState(Stream& stream, std::uint32_t version)
{
    const auto fail = [](const char* what)
    {
        CIO::warning("%s - %s.", "CCharacter::loadFromStream", what);
        return false;
    };
    const char* const cutShort = "the saved state is cut short";
    if (!readBool(stream, mIsPC) || !stream.read(&mId) || !stream.read(&mFactionId))
        return fail(cutShort);
    for (StatEntry& stat : mStats)
        if (!stream.read(&stat.penalty))
            return fail(cutShort);
    for (SkillEntry& skill : mSkills)
        if (!stream.read(&skill.training))
            return fail(cutShort);
    // Saves before version 205 go straight on to the dialogue name and leave the remainder as it
    // was.
    if (version >= FirstSpRemainderVersion && !stream.read(&mSpRemainder))
        return fail(cutShort);
    std::int32_t count = 0;
    if (!stream.readString(mDialogueName) || !stream.readString(mBarkName) ||
        !readBool(stream, mItemListFinite) || !stream.read(&mActiveWeaponSlot) || !stream.read(&count))
        return fail(cutShort);
    // Old saves may name another count; ten modes always follow.
    for (std::int32_t& mode : mSlotUsageModes)
        if (!stream.read(&mode))
            return fail(cutShort);
    mPersonalRelations.clear();
    if (!readCount(stream, 8, count))
        return fail(cutShort);
    // Each pair takes two 32-bit values, hence the 8 bytes given to readCount, which has already
    // bounded this resize.
    mPersonalRelations.resize(std::size_t(count));
    for (auto& [id, value] : mPersonalRelations)
        if (!stream.read(&id) || !stream.read(&value))
            return fail(cutShort);
    mTags.clear();
    // One byte is the least a tag can take, the length byte of an empty text.
    if (!readCount(stream, 1, count))
        return fail(cutShort);
    for (std::int32_t i = 0; i < count; ++i)
    {
        String tag;
        if (!stream.readString(tag))
            return fail(cutShort);
        mTags.push_back(tag);
    }
    if (!stream.read(&mMaxHpBonus) || !stream.read(&mHpRegenBonus) || !stream.read(&mPartyId))
        return fail(cutShort);
    if (version >= FirstCombatProfileVersion)
    {
        if (!stream.readString(mCombatProfile))
            return fail(cutShort);
    }
    else
    {
        // Older saves kept values here that nothing reads any more.
        const std::uint32_t obsolete = version >= FirstOldProfileFlagVersion ? 1 + 4 * 4 : 2 * 4;
        std::uint8_t skipped[1 + 4 * 4];
        if (!stream.read(obsolete, skipped))
            return fail(cutShort);
        // Saves of that age name no profile, so one is given by name; reloadWeaponAI looks the
        // profile up by this text and gives up without a match.
        mCombatProfile = String("default");
    }
    if (!readCharacterInvItem(stream, mLastAmmo) || !readTiles(stream, mMovePath) ||
        !readTiles(stream, mSmoothPath))
        return fail(cutShort);
    if (version >= FirstFullMapPathVersion && !mFullMapPath.loadFromStream(stream, version))
        return fail("the saved full path is damaged");
    if (version >= FirstInvincibleVersion && !readBool(stream, mInvincible))
        return fail(cutShort);
    if (version >= FirstNeverHostileVersion && !readBool(stream, mNeverHostile))
        return fail(cutShort);
    std::uint32_t commands = 0;
    if (!stream.read(&commands))
        return fail(cutShort);
    // The commands go into a fixed array, so the count is checked before the first one is read; 32
    // pass and 33 fail the load.
    if (commands > MaxCommands)
        return fail("the saved command queue holds more than 32 commands");
    // The count starts at 0 and grows after each command that was read completely. If the block
    // ends early, it covers only whole commands.
    mCmdCount = 0;
    for (std::uint32_t i = 0; i < commands; ++i)
    {
        // Resets the slot first, so nothing of an earlier command in it shows through.
        mCmds[i] = unitCmd();
        if (!mCmds[i].loadFromStream(stream))
            return fail(cutShort);
        mCmdCount = i + 1;
    }
    std::uint32_t changeTime = 0;
    if (!stream.read(&changeTime))
        return fail(cutShort);
    mIdleSince = changeTime;
    // Civil-AI commands are script text the game's own scripts queued; they
    // are kept as saved and run only when the command's turn comes.
    // The queued commands were transformed when they were queued.
    mAiCmds.clear();
    // A queued command takes at least 5 bytes: the length byte of an empty text and a 32-bit type.
    if (!readCount(stream, 5, count))
        return fail(cutShort);
    for (std::int32_t i = 0; i < count; ++i)
    {
        String parameter;
        std::int32_t type = 0;
        if (!stream.readString(parameter) || !stream.read(&type))
            return fail(cutShort);
        const CivilAiCmd command(type, parameter);
        // By now both parts of the command have been read, so leaving it out does not disturb the
        // rest. An unknown type costs that one command, not the whole saved game.
        if (command.getType() == CivilAiCmd::Unknown)
            CIO::warning("%s - skipped a saved AI command of unknown type %d.", "CCharacter::loadFromStream",
                         type);
        else
            mAiCmds.push_back(command);
    }
    mAiSignals.clear();
    // A signal is two texts, so 2 bytes is the least it can take.
    if (!readCount(stream, 2, count))
        return fail(cutShort);
    for (std::int32_t i = 0; i < count; ++i)
    {
        AiSignal signal;
        if (!stream.readString(signal.signal) || !stream.readString(signal.param))
            return fail(cutShort);
        mAiSignals.push_back(signal);
    }
    // The order within this chain is the order in the stream, as || evaluates from left to right
    // and stops at the first failure. The three names must follow the dynamic fields.
    if (!readDynamicFields(stream) || !readNameField(stream, mCivilAiScheme) ||
        !readNameField(stream, mAiFunction) || !readNameField(stream, mAiSignalFunction) ||
        !stream.read(&mMoveInterruptState) || !stream.read(&mCivilAi.value) ||
        !stream.read(&mCivilAi.detectionPoints))
        return fail(cutShort);
    for (float& coordinate : mCivilAi.lastSeen)
        if (!stream.read(&coordinate))
            return fail(cutShort);
    if (!stream.read(&mCivilAi.stateValues[0]) || !stream.read(&mCivilAi.stateValues[1]) ||
        !readTile(stream, mTile) || !readTile(stream, mPrevTile))
        return fail(cutShort);
    // The marker came in two steps: versions 89 to 206 hold its tile but no facing, and both are
    // present from 207. Older saves leave the members as they are.
    if (version >= FirstMarkerTileVersion && !readTile(stream, mMarkerTile))
        return fail(cutShort);
    if (version >= FirstMarkerFacingVersion && !stream.read(&mMarkerFacing))
        return fail(cutShort);
    return true;
}
