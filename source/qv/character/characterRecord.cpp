// The base record of a character: the layout the character database and
// every saved game share, its older layouts, and the search of the
// database files for one character id.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

#include "core/stream/fileStream.h"
#include "core/stream/stream.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/saturate.h"

namespace
{
// Number of skill values in records older than version 22; readSkillRow has to consume all of
// them, even the ones it drops, to reach the hit points that follow.
constexpr std::int32_t OldSkillCount = 23;

// Writes the id, the count and then each property in array order, which is the sequence
// readInvItem takes back. Once one write fails, the && chain skips the rest and the result stays
// false.
bool writeInvItem(Stream& stream, const CInvItem& item)
{
    bool ok = stream.write(item.id) && stream.write(item.count);
    for (std::int32_t property : item.properties)
        ok = ok && stream.write(property);
    return ok;
}

bool readInvItem(Stream& stream, CInvItem& item)
{
    // The record is the item as it lies in memory, as the records of an item list are.
    static_assert(std::is_trivially_copyable_v<CInvItem> && sizeof(CInvItem) == ItemList::ItemRecordSize);
    // On a little-endian machine the record matches the item in memory and is read in one block;
    // other machines go value by value. The static_assert above stops the build if a new member
    // changes the size, since that would shift everything stored after an item.
    if constexpr (std::endian::native == std::endian::little)
        return stream.read(ItemList::ItemRecordSize, &item);
    else
    {
        if (!stream.read(&item.id) || !stream.read(&item.count))
            return false;
        for (std::int32_t& property : item.properties)
            if (!stream.read(&property))
                return false;
        return true;
    }
}

bool writeShortText(Stream& stream, const char* text)
{
    return stream.writeString(text, 255);
}

enum class ShortText
{
    Read,
    CutShort,
    TooLong,
};

/// A short text of at most size - 1 bytes; a longer one is refused rather
/// than cut, since no writer of the record makes one.
ShortText readShortText(Stream& stream, char* field, std::size_t size)
{
    // The length byte is checked against the field before any text is read. On TooLong the text
    // bytes are still unread, so the stream stands in the middle of the record and the caller has
    // to give the record up.
    std::uint8_t length = 0;
    if (!stream.read(&length))
        return ShortText::CutShort;
    if (length > size - 1)
        return ShortText::TooLong;
    // A one-byte length is at most 255, so 256 bytes hold any text. Reading into this buffer first
    // keeps the caller's field untouched when the text is cut short.
    char buffer[256] = {};
    if (length > 0 && !stream.read(length, buffer))
        return ShortText::CutShort;
    std::memcpy(field, buffer, length);
    field[length] = '\0';
    return ShortText::Read;
}

} // namespace

bool writeCharacterInvItem(Stream& stream, const CInvItem& item)
{
    return writeInvItem(stream, item);
}

bool readCharacterInvItem(Stream& stream, CInvItem& item)
{
    return readInvItem(stream, item);
}

// Writes the current layout only, and not its version number; whoever writes the file has to store
// that. The order must stay in step with loadBaseRecord, and a value added here needs a version
// test there.
bool CCharacter::saveBaseToDB(Stream& stream) const
{
    bool ok = stream.write(mDbId) && writeShortText(stream, mName);
    for (std::int32_t setting : mBodySettings)
        ok = ok && stream.write(setting);
    // Only the base of each stat and the raw value of each skill are stored; loadBaseFromDbFile
    // calls recalcStats after loading to bring the rest up to date.
    for (const StatEntry& stat : mStats)
        ok = ok && stream.write(stat.base);
    for (const SkillEntry& skill : mSkills)
        ok = ok && stream.write(skill.raw);
    ok = ok && stream.write(mHitPoints) && stream.write(mMaxHpMod) && stream.write(mHpRegen) &&
         stream.write(mActionPoints) && stream.write(mMaxApMod) && stream.write(mSkillPoints);
    ok = ok && mEquipment.saveToStream(stream, false) && mInventory.saveToStream(stream, false);
    return ok && stream.write(mCreatureType) && writeShortText(stream, mPortrait);
}

// Fills raw from either skill layout. Slots the older layout has no source for are not written, so
// the caller must pass a zeroed array.
bool CCharacter::readSkillRow(Stream& stream, std::uint32_t version, std::int32_t (&raw)[SkillCount])
{
    if (version >= 22)
    {
        for (std::int32_t& value : raw)
            if (!stream.read(&value))
                return false;
        return true;
    }
    // The older list had 23 skills; crafting and alchemy sat at 20 and 22.
    for (std::int32_t i = 0; i < OldSkillCount; ++i)
    {
        std::int32_t value = 0;
        if (!stream.read(&value))
            return false;
        // Old positions 0 to 10 keep their place, 20 moves to 11 and 22 to 12. Positions 11 to 19
        // and 21 are read and dropped: an old row with 40 at position 20 ends with raw[11] = 40.
        if (i <= 10)
            raw[i] = value;
        else if (i == 20)
            raw[11] = value;
        else if (i == 22)
            raw[12] = value;
    }
    return true;
}

// Reads one record from the current stream position into locals and assigns the members only after
// the last check has passed. With reason set, the failure text goes to the caller, who can add the
// file and id; with null it is logged here.
bool CCharacter::loadBaseRecord(Stream& stream, std::uint32_t version, const char** reason)
{
    static constexpr const char* operation = "CCharacter::loadBaseRecord";
    const auto fail = [&](const char* what)
    {
        if (reason)
            *reason = what;
        else
            CIO::warning("%s - %s.", operation, what);
        return false;
    };
    const char* const cutShort = "the record is cut short";
    // Everything is read aside first: a damaged record leaves the character
    // as it was.
    std::int32_t dbId = 0;
    char name[NameSize] = {};
    std::int32_t bodySettings[BodySettingCount] = {};
    std::int32_t statBases[StatCount] = {};
    std::int32_t skillRaws[SkillCount] = {};
    std::int32_t hitPoints = 0;
    std::int32_t maxHpMod = 0;
    // Starts from the present value because layouts up to version 22 hold no regeneration; such a
    // record leaves the character's own value in place.
    std::int32_t hpRegen = mHpRegen;
    std::int32_t actionPoints = 0;
    std::int32_t maxApMod = 0;
    std::int32_t skillPoints = 0;
    ItemList equipment;
    ItemList inventory;
    std::int32_t creatureType = 0;
    char portrait[PortraitSize] = {};
    // Records up to version 20 have no portrait, so the present one is copied in and survives the
    // final assignment.
    std::memcpy(portrait, mPortrait, sizeof(portrait));

    // Comes before any read, since the order of values in a later layout is unknown here. A
    // negative version turns into a very large unsigned number and is refused as well.
    if (version > std::uint32_t(BaseVersion))
        return fail("the record is of a later layout");
    if (!stream.read(&dbId))
        return fail(cutShort);
    if (const ShortText read = readShortText(stream, name, sizeof(name)); read != ShortText::Read)
        return fail(read == ShortText::TooLong ? "the name is longer than 31 characters" : cutShort);
    for (std::int32_t& setting : bodySettings)
        if (!stream.read(&setting))
            return fail(cutShort);
    // Values above 32 are brought down by 32: 35 becomes 3, while 32 itself stays.
    if (bodySettings[3] > 32)
        bodySettings[3] -= 32;
    for (std::int32_t& base : statBases)
        if (!stream.read(&base))
            return fail(cutShort);
    if (!readSkillRow(stream, version, skillRaws) || !stream.read(&hitPoints) || !stream.read(&maxHpMod))
        return fail(cutShort);
    // Version 22 already has the full skill row and the single skill point value but not this one,
    // which is why the test is > 22 and not >= 22 as elsewhere.
    if (version > 22 && !stream.read(&hpRegen))
        return fail(cutShort);
    if (!stream.read(&actionPoints) || !stream.read(&maxApMod))
        return fail(cutShort);
    if (version >= 22)
    {
        if (!stream.read(&skillPoints))
            return fail(cutShort);
    }
    else
    {
        // Older layouts split the skill points into three values. They are added in 64 bits
        // because three large 32-bit values, such as 2000000000 twice, would overflow a 32-bit
        // sum; the total is narrowed once at the end.
        std::int64_t total = 0;
        for (std::int32_t i = 0; i < 3; ++i)
        {
            std::int32_t part = 0;
            if (!stream.read(&part))
                return fail(cutShort);
            total += part;
        }
        skillPoints = saturateToInt32(total);
    }
    if (!equipment.loadFromStream(stream, false))
        return fail("the equipment is cut short");
    // The list carries its own length, so it is checked here; a shorter or longer list would
    // otherwise replace the fixed set of slots.
    if (equipment.size() != std::size_t(EquipmentSlots))
        return fail("the equipment does not have ten slots");
    if (!inventory.loadFromStream(stream, false))
        return fail("the inventory count does not match the record");
    if (!stream.read(&creatureType))
        return fail(cutShort);
    if (version > 20)
        if (const ShortText read = readShortText(stream, portrait, sizeof(portrait)); read != ShortText::Read)
            return fail(read == ShortText::TooLong ? "the portrait name is longer than 31 characters"
                                                   : cutShort);

    // From here on nothing can fail the load. A new check belongs above this line, or a refused
    // record would leave the character half changed.
    mDbId = dbId;
    setName(name);
    std::memcpy(mBodySettings, bodySettings, sizeof(mBodySettings));
    for (std::int32_t i = 0; i < StatCount; ++i)
        mStats[i].base = statBases[i];
    for (std::int32_t i = 0; i < SkillCount; ++i)
        mSkills[i].setRaw(skillRaws[i]);
    mHitPoints = hitPoints;
    mMaxHpMod = maxHpMod;
    mHpRegen = hpRegen;
    mActionPoints = actionPoints;
    mMaxApMod = maxApMod;
    mSkillPoints = skillPoints;
    mEquipment.mItems = std::move(equipment.mItems);
    mInventory.mItems = std::move(inventory.mItems);
    mCreatureType = creatureType;
    std::memcpy(mPortrait, portrait, sizeof(mPortrait));
    return true;
}

// Searches one file: a version, a count, then pairs of id and offset. NotInFile lets
// loadBaseFromDB try the next file, while Damaged ends the whole search.
std::int32_t CCharacter::loadBaseFromDbFile(Stream& stream, const char* path, std::int32_t id)
{
    static constexpr const char* operation = "CCharacter::loadBaseFromDB";
    const std::uint32_t size = stream.getStreamSize();
    if (size == 0)
    {
        CIO::warning("%s - database %s is of zero size.", operation, path);
        return NotInFile;
    }
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!stream.read(&version) || !stream.read(&count))
    {
        CIO::warning("%s - %s: the header is cut short.", operation, path);
        return NotInFile;
    }
    // A differing version is only reported. Older records go on to be read by their own layout,
    // and later ones are refused in loadBaseRecord.
    if (version != BaseVersion)
        CIO::warning("%s - WARNING! Base version: %d. Class version: %d.", operation, version, BaseVersion);
    // The index cannot hold more entries than the file has bytes for.
    if (count < 0 || 8 + std::uint64_t(count) * 8 > size)
    {
        CIO::warning("%s - %s: the record count exceeds the file.", operation, path);
        return NotInFile;
    }
    for (std::int32_t i = 0; i < count; ++i)
    {
        std::int32_t entryId = 0;
        std::int32_t offset = 0;
        if (!stream.read(&entryId) || !stream.read(&offset))
            return NotInFile;
        if (entryId != id)
            continue;
        // The first entry decides this file; -1 says the character is elsewhere.
        if (offset == -1)
            return NotInFile;
        // The sign is tested before the conversion to unsigned. Moving the stream leaves the
        // index, which is fine because every path after this returns.
        if (offset < 0 || std::uint32_t(offset) >= size || !stream.setPosition(std::uint32_t(offset)))
        {
            CIO::warning("%s - %s: the record of %d lies outside the file.", operation, path, id);
            return NotInFile;
        }
        const char* reason = "";
        if (!loadBaseRecord(stream, std::uint32_t(version), &reason))
        {
            CIO::warning("%s - %s: the record of %d is damaged: %s.", operation, path, id, reason);
            return Damaged;
        }
        // The stored hit and action points are replaced by the maximums, so a character from the
        // database starts at full strength. The recalculation has to come first, or the maximums
        // would be taken before the new base values are worked in.
        recalcStats();
        mHitPoints = getMaxHP();
        mActionPoints = getMaxAP();
        return Found;
    }
    return NotInFile;
}

bool CCharacter::loadBaseFromDB(std::int32_t id)
{
    // The order of the paths is the order of precedence: the first file that yields a record, good
    // or damaged, settles the result. A file that cannot be opened is passed over.
    for (const String& path : characterDbPaths())
    {
        std::unique_ptr<FileStream> stream(FileStream::createAndOpen(path, Quenor::FS::AccessMode::Read));
        if (!stream)
        {
            CIO::warning("%s - could not open this file: %s!", "CCharacter::loadBaseFromDB", path.c_str());
            continue;
        }
        const std::int32_t result = loadBaseFromDbFile(*stream, path.c_str(), id);
        if (result != NotInFile)
            return result == Found;
    }
    CIO::warning("CCharacter::loadBaseFromDB() - could not find character with id %d.", id);
    return false;
}
