// Reading items files into the database, the lookups and the two script
// functions that add files and icon folders.
#include "qv/items/itemDatabaseQel.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/fileStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/itemList.h"
#include "krn_common/modulePath.h"
#include "qv/items/invItem.h"
#include "qv/screens/invManager.h"

// Delegating first means the icon folder and the material table are filled in before any record is
// read.
ItemDatabaseQel::ItemDatabaseQel() : ItemDatabaseQel(Empty{})
{
    // A game folder without its items file is reported: no item would be known.
    loadFromFile(MainFile);
}

ItemDatabaseQel::ItemDatabaseQel(Empty) : mIconFolders{String(DefaultIconFolder)}
{
    // Type 0 stands for "no material" and maps to the empty id. The other types have consecutive
    // ids: type 1 is 1400, type 2 is 1401.
    mMaterialTable[0] = std::int32_t(CInvItem::EmptyId);
    for (std::int32_t type = 1; type < MaterialTypes; ++type)
        mMaterialTable[type] = 1399 + type;
}

// The database belongs to the inventory manager, so there is none while the manager does not
// exist, and callers must check for null.
ItemDatabaseQel* ItemDatabaseQel::get()
{
    CInvManager* manager = CInvManager::get();
    return manager ? &manager->getItemDatabase() : nullptr;
}

// May be called repeatedly: each file adds to what is already loaded. A file that cannot be opened
// leaves the database as it was.
void ItemDatabaseQel::loadFromFile(const char* path)
{
    std::unique_ptr<FileStream> stream(FileStream::createAndOpen(String(path), Quenor::FS::AccessMode::Read));
    if (!stream)
    {
        CIO::warning("%s - could not open dat file: %s.", "ItemDatabaseQel::loadFromFile", path);
        return;
    }
    loadFromStream(*stream, path);
}

void ItemDatabaseQel::loadFromStream(Stream& stream, const char* path)
{
    std::uint32_t recordSize = 0;
    std::uint32_t count = 0;
    if (!stream.read(&recordSize))
    {
        CIO::warning("%s - %s: truncated header.", "ItemDatabaseQel::loadFromFile", path);
        return;
    }
    // Records of another size are no records of this game: the file is refused.
    if (recordSize != RecordSize)
    {
        CIO::dataError("%s - InvItemInfo size doesn't match in %s (%u bytes, not %u); the file is refused.",
                       "ItemDatabaseQel::loadFromFile", path, recordSize, RecordSize);
        return;
    }
    if (!stream.read(&count))
    {
        CIO::warning("%s - %s: truncated header.", "ItemDatabaseQel::loadFromFile", path);
        return;
    }
    // A file that announces no record adds none: said, as an empty item
    // database is no game anyone can play.
    if (count == 0)
    {
        CIO::warning("%s - %s announces no records; no item is loaded from it.", "ItemDatabaseQel::loadFromFile",
                     path);
        return;
    }
    // The count is only believed as far as the file holds whole records; a
    // partial last record is dropped.
    const std::uint32_t size = stream.getStreamSize();
    // The header is two 32-bit numbers, 8 bytes. The test against 8 keeps the unsigned subtraction
    // from wrapping round to a huge count on a shorter file.
    const std::uint32_t available = size > 8 ? (size - 8) / RecordSize : 0;
    if (count > available)
    {
        CIO::warning("%s - %s: %u records announced, %u present.", "ItemDatabaseQel::loadFromFile", path,
                     count, available);
        count = available;
    }

    std::uint64_t largestMask = 0;
    std::int32_t largestId = 0;
    bool haveLargest = false;
    InvItemInfo record;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // A failed read ends the loop but keeps the records read so far.
        if (!stream.read(RecordSize, &record))
            break;
        // Has to happen before the record is stored, as the map keeps a copy and later readers
        // take its texts as C strings.
        record.terminateTexts();
        // A record with a known id replaces the earlier one completely, so a file loaded later can
        // override items of an earlier one.
        const auto stored = mItems.insert_or_assign(record.id, record).first;
        // The index points into mItems, which therefore has to keep its elements at fixed
        // addresses while it grows.
        mIndex[record.id] = &stored->second;
        if (record.allowedAttacks > largestMask)
        {
            largestMask = record.allowedAttacks;
            largestId = record.id;
            haveLargest = true;
        }
    }
    if (haveLargest)
    {
        const InvItemInfo& widest = mItems.at(largestId);
        // The position of the highest set bit gives the number of attacks: a mask with bits 2 and
        // 4 set has 59 leading zeros, and 64 - 59 = 5 covers attacks 0 to 4. The result is at most
        // 64 and fits the byte.
        const auto used = std::uint32_t(64 - std::countl_zero(widest.allowedAttacks));
        // Taking the maximum keeps the count from shrinking when a later file uses fewer attacks.
        mAttackCount = std::uint8_t(std::max<std::uint32_t>(mAttackCount, used));
    }
}

const InvItemInfo* ItemDatabaseQel::getInfo(std::int32_t id, bool report) const
{
    const auto found = mIndex.find(id);
    if (found != mIndex.end())
        return found->second;
    // Callers that can do without the record pass false and handle the null themselves, as
    // getImagePath does.
    if (report)
        CIO::dataError("%s - couldn't find item's info, the ID is: %d.", "ItemDatabaseQel::getInfo", id);
    return nullptr;
}

void ItemDatabaseQel::fillItemlistWithDB(ItemList& list) const
{
    // The list is rebuilt from scratch; whatever it held before is gone.
    list.mItems.clear();
    for (const auto& [id, info] : mItems)
    {
        if (id <= 99)
        {
            CIO::warning("%s - an item with ID = %d was skipped as a service item.",
                         "ItemDatabaseQel::fillItemlistWithDB", id);
            continue;
        }
        CInvItem item(std::uint32_t(id), 1000);
        // The colour is chosen before the item is added, so the list receives it with an icon that
        // was found, or with colour 0 if there was none.
        if (info.colourVariants)
            item.useAnyExistingColor();
        list.add(item);
    }
}

std::int32_t ItemDatabaseQel::getMaterialType(std::int32_t materialId) const
{
    // The reverse of getMaterialId by linear search. The empty id is found at type 0 without a
    // warning, while an unknown id also gives 0 but is reported.
    for (std::int32_t type = 0; type < MaterialTypes; ++type)
        if (mMaterialTable[type] == materialId)
            return type;
    CIO::warning("%s - couldn't find material type corresponding to item ID %d.",
                 "ItemDatabaseQel::getMaterialType", materialId);
    return 0;
}

std::int32_t ItemDatabaseQel::getMaterialId(std::int32_t type) const
{
    // A type outside the table gives the same empty id as type 0, so the array is never read out
    // of bounds.
    return type >= 0 && type < MaterialTypes ? mMaterialTable[type] : std::int32_t(CInvItem::EmptyId);
}

void ItemDatabaseQel::addIconFolder(const char* folder)
{
    const String name(folder ? folder : "");
    // Adding a folder twice changes nothing. New folders go to the end, so the order in which
    // scripts add them is kept.
    if (std::find(mIconFolders.begin(), mIconFolders.end(), name) == mIconFolders.end())
        mIconFolders.push_back(name);
}

String ItemDatabaseQel::resolveScriptPath(const char* argument)
{
    return Game::currentModulePath(argument);
}

ConsoleFunction(addItemsDbPath, void, 2, 2, "")
{
    // Without an inventory manager there is no database and the script call does nothing, so
    // scripts have to run it after the manager is created.
    if (ItemDatabaseQel* database = ItemDatabaseQel::get())
        database->loadFromFile(ItemDatabaseQel::resolveScriptPath(argv[1].getText()).c_str());
}

ConsoleFunction(addItemIconsPath, void, 2, 2, "")
{
    if (ItemDatabaseQel* database = ItemDatabaseQel::get())
        database->addIconFolder(ItemDatabaseQel::resolveScriptPath(argv[1].getText()).c_str());
}
