// ItemDatabaseQel: every item kind's InvItemInfo by id, read whole from
// items files, plus the material table and the icon folders. The one
// database lives in the inventory manager (CInvManager::get()).
//
// Contract: loading never fails the caller; a bad file is reported and what
// could be read is kept. getInfo returns the stored record (never a copy)
// or null. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/util/str.h"
#include "qv/items/invItemInfo.h"

class ItemList;
class Stream;

class ItemDatabaseQel
{
public:
    static constexpr std::uint32_t RecordSize = 753;
    static constexpr std::int32_t MaterialTypes = 9;
    static constexpr std::int32_t MetalMaterialType = 1;
    static constexpr const char* MainFile = "scripts/data/core/items.dat";
    static constexpr const char* DefaultIconFolder = "art/gui/inv";

    /// Loads MainFile (reported when missing).
    ItemDatabaseQel();
    /// Starts empty without reading any file.
    struct Empty
    {
    };
    explicit ItemDatabaseQel(Empty);
    ItemDatabaseQel(const ItemDatabaseQel&) = delete;
    ItemDatabaseQel& operator=(const ItemDatabaseQel&) = delete;

    /// Adds one items file; later files replace records of the same id.
    void loadFromFile(const char* path);
    /// The file's bytes from an open stream; path names it in messages.
    void loadFromStream(Stream& stream, const char* path);

    /// The stored record, or null (an error line when report is set).
    const InvItemInfo* getInfo(std::int32_t id, bool report) const;
    std::size_t size() const { return mItems.size(); }

    /// Clears list and fills it with one stack of 1,000 per record, in id
    /// order, skipping the service records below 100.
    void fillItemlistWithDB(ItemList& list) const;

    /// The material type 0..8 of a material item id; 0 with a warning when
    /// the id is not a material.
    std::int32_t getMaterialType(std::int32_t materialId) const;
    /// The material item of a type, or the empty id outside 0..8.
    std::int32_t getMaterialId(std::int32_t type) const;

    void addIconFolder(const char* folder);
    const std::vector<String>& getIconFolders() const { return mIconFolders; }

    /// How many attack indices items use: one above the highest allowed
    /// attack bit of any loaded record.
    std::uint8_t getAttackCount() const { return mAttackCount; }

    /// The database of the game's inventory manager, or null outside it.
    static ItemDatabaseQel* get();

    /// A module-relative items path as the script functions resolve it.
    static String resolveScriptPath(const char* argument);

private:
    /// Records in id order; nodes never move, so the index and callers may
    /// keep pointers to them.
    std::map<std::int32_t, InvItemInfo> mItems;
    /// The same records by id for the many lookups of the rules.
    std::unordered_map<std::int32_t, const InvItemInfo*> mIndex;
    std::int32_t mMaterialTable[MaterialTypes];
    std::vector<String> mIconFolders;
    std::uint8_t mAttackCount = 0;
};
