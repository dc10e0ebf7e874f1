// The base record of a character: the layout the character database and
// every saved game share, its older layouts, and the search of the
// database files for one character id.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/stream/fileStream.h"
#include "core/stream/stream.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"

namespace
{
constexpr std::uint32_t InvItemBytes = 8 + 4 * CInvItem::PropertyCount;
constexpr std::int32_t OldSkillCount = 23;

bool writeInvItem(Stream& stream, const CInvItem& item)
{
    bool ok = stream.write(item.id) && stream.write(item.count);
    for (std::int32_t property : item.properties)
        ok = ok && stream.write(property);
    return ok;
}

bool readInvItem(Stream& stream, CInvItem& item)
{
    if (!stream.read(&item.id) || !stream.read(&item.count))
        return false;
    for (std::int32_t& property : item.properties)
        if (!stream.read(&property))
            return false;
    return true;
}

bool writeShortText(Stream& stream, const char* text)
{
    return stream.writeString(text, 255);
}

/// A short text cut to fit a field of size bytes.
bool readShortText(Stream& stream, char* field, std::size_t size)
{
    char buffer[256];
    if (!stream.readString(buffer))
        return false;
    // Cut to the field, always ended.
    const std::size_t length = std::min(std::strlen(buffer), size - 1);
    std::memcpy(field, buffer, length);
    field[length] = '\0';
    return true;
}

/// Reads a list of items whose count was just read; a count that the bytes
/// left cannot hold is refused before anything is allocated.
bool readItemList(Stream& stream, ItemList& list, std::int32_t count)
{
    list.mItems.clear();
    const std::uint64_t left = std::uint64_t(stream.getStreamSize()) - stream.getPosition();
    if (count < 0 || std::uint64_t(count) * InvItemBytes > left)
        return false;
    list.mItems.resize(std::size_t(count));
    for (CInvItem& item : list.mItems)
        if (!readInvItem(stream, item))
            return false;
    return true;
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

bool CCharacter::saveBaseToDB(Stream& stream) const
{
    bool ok = stream.write(mDbId) && writeShortText(stream, mName);
    for (std::int32_t setting : mBodySettings)
        ok = ok && stream.write(setting);
    for (const StatEntry& stat : mStats)
        ok = ok && stream.write(stat.base);
    for (const SkillEntry& skill : mSkills)
        ok = ok && stream.write(skill.raw);
    ok = ok && stream.write(mHitPoints) && stream.write(mMaxHpMod) && stream.write(mHpRegen) &&
         stream.write(mActionPoints) && stream.write(mMaxApMod) && stream.write(mSkillPoints);
    ok = ok && stream.write(std::int32_t(mEquipment.size()));
    for (const CInvItem& item : mEquipment.mItems)
        ok = ok && writeInvItem(stream, item);
    ok = ok && stream.write(std::int32_t(mInventory.size()));
    for (const CInvItem& item : mInventory.mItems)
        ok = ok && writeInvItem(stream, item);
    return ok && stream.write(mCreatureType) && writeShortText(stream, mPortrait);
}

bool CCharacter::readSkillRow(Stream& stream, std::uint32_t version)
{
    if (version >= 22)
    {
        for (SkillEntry& skill : mSkills)
        {
            std::int32_t value = 0;
            if (!stream.read(&value))
                return false;
            skill.setRaw(value);
        }
        return true;
    }
    // The older list had 23 skills; crafting and alchemy sat at 20 and 22.
    for (std::int32_t i = 0; i < OldSkillCount; ++i)
    {
        std::int32_t value = 0;
        if (!stream.read(&value))
            return false;
        if (i <= 10)
            mSkills[i].setRaw(value);
        else if (i == 20)
            mSkills[11].setRaw(value);
        else if (i == 22)
            mSkills[12].setRaw(value);
    }
    return true;
}

bool CCharacter::loadBaseRecord(Stream& stream, std::uint32_t version)
{
    static constexpr const char* operation = "CCharacter::loadBaseRecord";
    const auto fail = [&](const char* what) {
        CIO::warning("%s - %s.", operation, what);
        return false;
    };
    char name[NameSize] = {};
    if (!stream.read(&mDbId) || !readShortText(stream, name, sizeof(name)))
        return fail("the record is cut short");
    setName(name);
    for (std::int32_t& setting : mBodySettings)
        if (!stream.read(&setting))
            return fail("the record is cut short");
    if (mBodySettings[3] > 32)
        mBodySettings[3] -= 32;
    for (StatEntry& stat : mStats)
        if (!stream.read(&stat.base))
            return fail("the record is cut short");
    if (!readSkillRow(stream, version) || !stream.read(&mHitPoints) || !stream.read(&mMaxHpMod))
        return fail("the record is cut short");
    if (version > 22 && !stream.read(&mHpRegen))
        return fail("the record is cut short");
    if (!stream.read(&mActionPoints) || !stream.read(&mMaxApMod))
        return fail("the record is cut short");
    if (version >= 22)
    {
        if (!stream.read(&mSkillPoints))
            return fail("the record is cut short");
    }
    else
    {
        std::int32_t parts[3] = {};
        for (std::int32_t& part : parts)
            if (!stream.read(&part))
                return fail("the record is cut short");
        mSkillPoints = parts[0] + parts[1] + parts[2];
    }
    std::int32_t count = 0;
    if (!stream.read(&count))
        return fail("the record is cut short");
    if (count != EquipmentSlots)
        return fail("the equipment does not have ten slots");
    if (!readItemList(stream, mEquipment, count))
        return fail("the equipment is cut short");
    if (!stream.read(&count) || !readItemList(stream, mInventory, count))
        return fail("the inventory count does not match the record");
    if (!stream.read(&mCreatureType))
        return fail("the record is cut short");
    if (version > 20 && !readShortText(stream, mPortrait, sizeof(mPortrait)))
        return fail("the record is cut short");
    return true;
}

std::int32_t CCharacter::loadBaseFromDbFile(Stream& stream, const char* path, std::int32_t id)
{
    static constexpr const char* operation = "CCharacter::loadBaseFromDB";
    const std::uint32_t size = stream.getStreamSize();
    if (size == 0)
    {
        CIO::warning("%s - database is of zero size.", operation);
        return NotInFile;
    }
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!stream.read(&version) || !stream.read(&count))
    {
        CIO::warning("%s - %s: the header is cut short.", operation, path);
        return NotInFile;
    }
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
        if (offset < 0 || std::uint32_t(offset) >= size || !stream.setPosition(std::uint32_t(offset)))
        {
            CIO::warning("%s - %s: the record of %d lies outside the file.", operation, path, id);
            return NotInFile;
        }
        mDbId = id;
        if (!loadBaseRecord(stream, std::uint32_t(version)))
        {
            CIO::warning("%s - %s: the record of %d is damaged.", operation, path, id);
            return Damaged;
        }
        recalcStats();
        mHitPoints = getMaxHP();
        mActionPoints = getMaxAP();
        return Found;
    }
    return NotInFile;
}

bool CCharacter::loadBaseFromDB(std::int32_t id)
{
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
