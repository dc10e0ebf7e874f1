// The itemlist database: its file form, reading with checks against the
// bytes left, merging by name and writing whole files.
#include "krn_common/itemlistDatabase.h"

#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "krn_common/gameIO.h"

namespace
{
// Loads a list file in two stages, first the header and directory, then the list records, and
// merges only when everything has been read. openItemlistStream stops after the first stage and
// leaves the records to its caller, while loadItemlistFile and openItemlistFile go on to the merge
// in readDatabase. Lookups by name share findList, a linear search in which the first match wins.
// writeDatabase predicts the size of what ItemList::saveToStream will write, so the two must
// change together.
constexpr const char* kClassChanged =
    "%s - Error opening itemlist database. Either CInvItem or ItemList class has changed.";
constexpr const char* kOpenFailed = "%s - Error opening itemlist database %s.";
/// The longest name the directory's short text holds.
constexpr std::uint32_t kDirectoryNameMax = 255;

bool sameListName(const String& a, const String& b)
{
    return a.equal(b, String::NoCase);
}

// A position at or past the end gives 0 instead of a wrapped unsigned difference.
std::uint64_t bytesLeft(Stream& stream)
{
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    return size > position ? size - position : 0;
}

/// The bytes Stream::writeString(String) gives for the text.
std::uint32_t streamTextSize(const String& text)
{
    const std::uint32_t length = text.length();
    // A text over the limit counts as its length byte alone.
    if (length > Stream::MaxStringLength)
        return 1;
    // A 10-character name takes 11 bytes and a 300-character one 303, since lengths from 255 on
    // need two more length bytes.
    return (length >= 255 ? 3 : 1) + length;
}

/// Checks the header and skips the directory of the file at path. The
/// list count on success.
bool readHeader(Stream& stream, const char* origin, const char* path, std::int32_t& listCount)
{
    std::int32_t count = 0, recordSize = 0, version = 0;
    if (!stream.read(&count) || !stream.read(&recordSize) || !stream.read(&version))
    {
        CIO::warning("%s - Error opening itemlist database %s. The header is cut short.", origin, path);
        return false;
    }
    // Records are read straight into CInvItem memory, so a file with another record size cannot be
    // taken over field by field.
    if (recordSize != std::int32_t(ItemList::ItemRecordSize) || version != ItemlistDatabase::FileVersion)
    {
        CIO::warning(kClassChanged, origin);
        return false;
    }
    // Each directory entry is at least a length byte and an offset, each
    // list record at least a name byte and a count. The count is written
    // signed: one past 2^31 can only be a damaged file.
    constexpr std::uint64_t minPerList = 5 + 5;
    // A count of 3 needs at least 30 more bytes. Testing this first keeps a damaged count from
    // driving the directory loop and the record reads that follow.
    if (count < 0 || std::uint64_t(count) * minPerList > bytesLeft(stream))
    {
        CIO::warning("%s - Error opening itemlist database %s. The list count exceeds the data.", origin,
                     path);
        return false;
    }
    // Names and offsets are read only to move past them: the records follow directly, in the same
    // order, and carry their own names.
    for (std::int32_t i = 0; i < count; ++i)
    {
        // Room for 255 characters and the closing null.
        char name[256];
        std::uint32_t offset = 0;
        if (!stream.readString(name) || !stream.read(&offset))
        {
            CIO::warning("%s - Error opening itemlist database %s. The directory is cut short.", origin,
                         path);
            return false;
        }
    }
    // Set only on success, so a failed check leaves the caller's value alone.
    listCount = count;
    return true;
}
} // namespace

void ItemlistDatabase::loadItemlistFile(const String& path)
{
    for (const String& file : mFiles)
        if (file.equal(path, String::NoCase))
            return;
    // Recorded before the file is opened, which is why a failed path is not tried again. Only
    // clear() empties this record, after which the path is read anew.
    mFiles.push_back(path);
    openItemlistFile(path);
}

std::unique_ptr<Stream> ItemlistDatabase::openItemlistStream(const String& path, std::int32_t& listCount)
{
    // readHeader leaves the count alone on failure, so this 0 is what the caller sees together
    // with a null stream.
    listCount = 0;
    std::unique_ptr<FileStream> stream(FileStream::createAndOpen(path, Quenor::FS::AccessMode::Read));
    if (!stream)
    {
        CIO::warning(kOpenFailed, "ItemlistDatabase::openItemlistFile", path.c_str());
        return nullptr;
    }
    if (!readHeader(*stream, "ItemlistDatabase::openItemlistFile", path.c_str(), listCount))
        return nullptr;
    return stream;
}

void ItemlistDatabase::openItemlistFile(const String& path)
{
    std::unique_ptr<FileStream> stream(FileStream::createAndOpen(path, Quenor::FS::AccessMode::Read));
    if (!stream)
    {
        CIO::warning(kOpenFailed, "ItemlistDatabase::openItemlistFile", path.c_str());
        return;
    }
    (void)readDatabase(*stream, path);
}

bool ItemlistDatabase::readDatabase(Stream& stream, const String& origin)
{
    constexpr const char* where = "ItemlistDatabase::openItemlistFile";
    std::int32_t count = 0;
    if (!readHeader(stream, where, origin.c_str(), count))
        return false;
    CIO::test("Loading itemlists from %s.", origin.c_str());
    // Every record is read before any is merged, so a damaged file changes
    // nothing.
    std::vector<ItemList> read;
    for (std::int32_t i = 0; i < count; ++i)
    {
        ItemList list;
        if (!list.loadFromStream(stream, true))
        {
            CIO::warning("%s - Error opening itemlist database %s. List %d is damaged; nothing was loaded.",
                         where, origin.c_str(), i);
            return false;
        }
        read.push_back(std::move(list));
    }
    for (ItemList& list : read)
    {
        CIO::test("- itemlist %s, # of items = %d.", list.mName.c_str(), std::int32_t(list.mItems.size()));
        // Lists appended earlier in this loop are found as well, so when one file holds a name
        // twice, the later entries win.
        if (ItemList* existing = getList(list.mName))
        {
            CIO::warning("- overriding previous itemlist %s, # of items = %d.", existing->mName.c_str(),
                         std::int32_t(existing->mItems.size()));
            existing->mItems = std::move(list.mItems);
        }
        else
            mLists.push_back(std::move(list));
    }
    return true;
}

void ItemlistDatabase::saveAllItemlists(const String& path)
{
    SafeFileWrite file(path);
    if (!file.open())
    {
        CIO::warning(kOpenFailed, "ItemlistDatabase::saveAllItemlists", path.c_str());
        return;
    }
    // The order matters: commit() is reached only when the whole database has been written.
    if (!writeDatabase(file.stream()) || !file.commit())
        CIO::warning(kOpenFailed, "ItemlistDatabase::saveAllItemlists", path.c_str());
}

bool ItemlistDatabase::writeDatabase(Stream& stream) const
{
    bool ok = stream.write(std::int32_t(mLists.size())) &&
              stream.write(std::int32_t(ItemList::ItemRecordSize)) && stream.write(std::int32_t(FileVersion));
    // The offsets follow from the sizes, so the file is written front to back.
    std::uint64_t offset = HeaderSize;
    // Sums the directory to find where the records start. For lists named a and bc that is 12 + 6
    // + 7 = 25; if the first holds one item, the second record lies at 25 + 2 + 4 + 136 = 167.
    for (const ItemList& list : mLists)
        offset += 1 + std::min(list.mName.length(), kDirectoryNameMax) + 4;
    for (const ItemList& list : mLists)
    {
        // The length limit passed here has to match the one in the sum above, or every offset
        // would be shifted from its record.
        ok = ok && stream.writeString(list.mName.c_str(), kDirectoryNameMax) &&
             stream.write(std::uint32_t(offset));
        offset +=
            streamTextSize(list.mName) + 4 + std::uint64_t(ItemList::ItemRecordSize) * list.mItems.size();
    }
    for (const ItemList& list : mLists)
        ok = ok && list.saveToStream(stream, true);
    return ok;
}

// The list count stands for not found, so callers must compare the result with it before indexing
// or erasing.
std::size_t ItemlistDatabase::findList(const String& name) const
{
    for (std::size_t i = 0; i < mLists.size(); ++i)
        if (sameListName(mLists[i].mName, name))
            return i;
    return mLists.size();
}

// The pointer leads into the mLists vector. Adding or removing a list can leave it dangling, so
// look the list up again after such a change.
ItemList* ItemlistDatabase::getList(const String& name)
{
    const std::size_t index = findList(name);
    return index < mLists.size() ? &mLists[index] : nullptr;
}

const ItemList* ItemlistDatabase::getList(const String& name) const
{
    const std::size_t index = findList(name);
    return index < mLists.size() ? &mLists[index] : nullptr;
}

bool ItemlistDatabase::copyList(const String& name, ItemList& target) const
{
    const ItemList* found = getList(name);
    if (!found)
        return false;
    // The target gets the stored spelling of the name, which can differ in case from the one asked
    // for.
    target.mItems = found->mItems;
    target.mName = found->mName;
    return true;
}

// addList does not check for duplicates, so a second list of the same name can surface once the
// first is erased.
bool ItemlistDatabase::removeList(const String& name)
{
    const std::size_t index = findList(name);
    if (index >= mLists.size())
        return false;
    // Later lists move down one place, which makes positions taken from findList before this call
    // stale.
    mLists.erase(mLists.begin() + std::ptrdiff_t(index));
    return true;
}

void ItemlistDatabase::removeEmptyLists()
{
    std::erase_if(mLists, [](const ItemList& list) { return list.mItems.empty() || list.mName.isEmpty(); });
}

void ItemlistDatabase::clear()
{
    mFiles.clear();
    mLists.clear();
}
