// ItemlistDatabase: named item lists kept in one binary file, the itemlist
// database file (the game's global loot lists and the per-level container
// contents).
//
// File form, little-endian: list count N, item record size 136, version 1
// (int32 each); N directory entries (short-text name, uint32 offset of the
// list record); N list records (ItemList stream form with the name).
//
// Contract: names and file paths compare without case. A file that cannot be
// opened, has another record size or version, or is damaged anywhere loads
// nothing and leaves the database as it was, with a warning. Saving writes
// the whole file or leaves the old one. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/util/str.h"
#include "krn_common/itemList.h"

class Stream;

class ItemlistDatabase
{
public:
    static constexpr std::int32_t FileVersion = 1;
    /// The 12-byte header of the file.
    static constexpr std::uint32_t HeaderSize = 12;

    /// Reads the file once per path (paths compared without case; a path
    /// that failed is remembered all the same).
    void loadItemlistFile(const String& path);
    /// Reads the file and merges its lists: a list whose name is already
    /// held (without case) replaces that list's entries, which keeps its
    /// place and spelling; others are appended.
    void openItemlistFile(const String& path);
    /// The opened file positioned at its first list record, with the list
    /// count; null (with the warnings of openItemlistFile) when the file
    /// cannot be opened or its header or directory is unusable.
    std::unique_ptr<Stream> openItemlistStream(const String& path, std::int32_t& listCount);
    /// Writes every list to a new file at path; the old file stays when any
    /// write fails.
    void saveAllItemlists(const String& path);
    /// Writes the database in the file form; false when a write fails.
    bool writeDatabase(Stream& stream) const;

    /// The first list named so (without case), or null.
    ItemList* getList(const String& name);
    const ItemList* getList(const String& name) const;
    /// The position of that list in getLists(), or its size when none.
    std::size_t findList(const String& name) const;
    /// The target takes the found list's items and name; false, target
    /// untouched, when none is found.
    bool copyList(const String& name, ItemList& target) const;
    void addList(const ItemList& list) { mLists.push_back(list); }
    /// Erases the first list of the name; false when none.
    bool removeList(const String& name);
    /// Erases every list without entries or without a name.
    void removeEmptyLists();
    void clear();

    const std::vector<ItemList>& getLists() const { return mLists; }
    std::vector<ItemList>& getLists() { return mLists; }
    const std::vector<String>& getFiles() const { return mFiles; }

    /// Merges the lists of a database image held in memory (the file form);
    /// false, database untouched, when it is damaged. origin names it in the
    /// messages.
    bool readDatabase(Stream& stream, const String& origin);

private:
    std::vector<String> mFiles;
    std::vector<ItemList> mLists;
};
