// The memory volume: a tree of shared entries and the handles on them.
#include "core/memVolume.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/util/crc.h"

namespace Quenor::Mem
{
using FS::FileNodeRef;
using FS::NodeStatus;

namespace
{
/// The last component of a full path text: what a listing shows.
String plainName(const Path& path)
{
    // Cuts behind the last slash, or behind the last colon when there is no slash:
    // "mem:/scripts/main.cs" gives "main.cs" and "mem:readme" gives "readme". A text with neither
    // is returned whole.
    const String& full = path.getFullPath();
    std::uint32_t slash = full.find('/', 0, String::Right);
    if (slash == String::NPos)
        slash = full.find(':', 0, String::Right);
    return slash == String::NPos ? full : full.substr(slash + 1);
}
} // namespace

// ---- Entries ---------------------------------------------------------------

MemFileEntry::MemFileEntry(const Path& path) : mPath(path)
{
    mBuffer = static_cast<std::uint8_t*>(std::calloc(InitialCapacity, 1));
    // If the allocation failed, the capacity of 0 makes the first write allocate the buffer
    // through realloc, which accepts a null pointer.
    mCapacity = mBuffer ? InitialCapacity : 0;
    mModifiedTime = mAccessTime = Time::getCurrentTime();
}

MemFileEntry::~MemFileEntry()
{
    // The buffer comes from calloc and realloc, so it must go back through free, not delete[].
    std::free(mBuffer);
}

FileNodeRef MemDirectoryEntry::resolve(const Path& path)
{
    const String& text = path.getFullPath();
    const String& own = mPath.getFullPath();
    if (text == own)
        return FileNodeRef(new MemDirectory(this));
    // This is a test on text, not on path components: a search for ":/ab/x" also passes it in a
    // folder ":/a". It only prunes the search; the exact comparisons decide.
    if (text.find(own) != 0)
        return FileNodeRef();
    // A null result from one folder does not end the search, because a sibling whose name merely
    // begins alike may have passed the prefix test first.
    for (MemDirectoryEntry* dir : mDirectories)
    {
        FileNodeRef node = dir->resolve(path);
        if (!node.isNull())
            return node;
    }
    for (MemFileEntry* file : mFiles)
        if (file->mPath.getFullPath() == text)
            return FileNodeRef(new MemFile(file));
    return FileNodeRef();
}

// ---- Volume ----------------------------------------------------------------

MemFileSystem::MemFileSystem(const String& volumeText)
    : mVolumeText(volumeText), mRoot(new MemDirectoryEntry(Path(volumeText)))
{
}

FileNodeRef MemFileSystem::resolve(const Path& path)
{
    // Entries store their mapped path and are compared by full text, so a path has to be mapped
    // before the tree is searched.
    return mRoot->resolve(mapTo(path));
}

MemDirectoryEntry* MemFileSystem::findParentDirectory(const Path& path)
{
    // create and remove pass a path that is already mapped, so mapping it a second time has to
    // leave it unchanged.
    const Path local = mapTo(path);
    // Rebuilds the folder's text without file name and extension. The colon is put in even for an
    // empty root, because the text must equal the stored path of the folder entry.
    String text = local.getRoot().isEmpty() ? String(":") : local.getRoot() + ":";
    text += local.getPath();
    FileNodeRef node = mRoot->resolve(Path(text));
    // The handle only names the entry; the tree keeps the entry alive.
    auto* dir = dynamic_cast<MemDirectory*>(node.getPointer());
    // A missing path and a path that names a file both end as null here. The pointer is borrowed
    // and must not outlive the entry's place in the tree.
    return dir ? dir->getEntry() : nullptr;
}

FileNodeRef MemFileSystem::create(const Path& path, std::uint32_t kind)
{
    const Path local = mapTo(path);
    FileNodeRef existing = mRoot->resolve(local);
    // An existing entry is returned whatever its kind: asking for a directory where a file exists
    // gives the file's handle.
    if (!existing.isNull())
        return existing;
    MemDirectoryEntry* parent = findParentDirectory(local);
    // Missing parent folders are not created; the caller has to create them from the top down.
    if (!parent)
        return FileNodeRef();
    if (kind == FS::NodeAttributes::File)
    {
        auto* entry = new MemFileEntry(local);
        // The tree's reference keeps the entry and its content after the returned handle is gone.
        parent->mFiles.push_back(MemFileEntryRef(entry));
        return FileNodeRef(new MemFile(entry));
    }
    if (kind == FS::NodeAttributes::Directory)
    {
        auto* entry = new MemDirectoryEntry(local);
        parent->mDirectories.push_back(MemDirectoryEntryRef(entry));
        return FileNodeRef(new MemDirectory(entry));
    }
    return FileNodeRef();
}

bool MemFileSystem::remove(const Path& path)
{
    const Path local = mapTo(path);
    MemDirectoryEntry* parent = findParentDirectory(local);
    if (!parent)
        return false;
    const String& text = local.getFullPath();
    // Handles still held on the entry keep it (and a folder's subtree) alive.
    for (std::uint32_t i = 0; i < parent->mDirectories.size(); ++i)
        if (parent->mDirectories[i]->mPath.getFullPath() == text)
        {
            // A folder need not be empty: dropping its reference takes everything below it out of
            // the tree as well.
            parent->mDirectories.erase_fast(i);
            return true;
        }
    for (std::uint32_t i = 0; i < parent->mFiles.size(); ++i)
        if (parent->mFiles[i]->mPath.getFullPath() == text)
        {
            parent->mFiles.erase_fast(i);
            return true;
        }
    return false;
}

bool MemFileSystem::rename(const Path& from, const Path& to)
{
    (void)resolve(from);
    (void)resolve(to);
    return false;
}

namespace
{
MemFileEntry* memFileEntryAt(MemFileSystem& volume, const Path& local)
{
    // local must already be mapped, since it is compared directly with the stored paths. Folders
    // are not looked at, so a folder at this path gives null.
    MemDirectoryEntry* parent = volume.findParentDirectory(local);
    if (!parent)
        return nullptr;
    for (const MemFileEntryRef& file : parent->mFiles)
        if (file->mPath.getFullPath() == local.getFullPath())
            return file.getPointer();
    return nullptr;
}
} // namespace

bool MemFileSystem::replace(const Path& temporary, const Path& target)
{
    // This points at the entry itself, not at a slot of the list, so it stays valid when create
    // adds the target to the same folder.
    MemFileEntry* written = memFileEntryAt(*this, mapTo(temporary));
    if (!written)
        return false;
    if (!resolve(target))
        (void)create(target, FS::NodeAttributes::File);
    MemFileEntry* kept = memFileEntryAt(*this, mapTo(target));
    // kept is null when the target is a folder or its parent is missing; the temporary file then
    // stays as it was. Equal entries must stop here, as the removal at the end would delete the
    // only copy.
    if (!kept || kept == written)
        return false;
    // Buffer, capacity and size describe one allocation and must move together. Swapping them
    // copies no content and keeps the target's entry, so handles already held on the target see
    // the new content.
    std::swap(kept->mBuffer, written->mBuffer);
    std::swap(kept->mCapacity, written->mCapacity);
    std::swap(kept->mSize, written->mSize);
    kept->mModifiedTime = written->mModifiedTime;
    // The old content now belongs to the temporary entry and is freed with it, once no handle
    // holds that entry.
    return remove(temporary);
}

Path MemFileSystem::mapTo(const Path& path)
{
    // The root of path is left out and the volume's text takes its place, so the same file reached
    // under different roots maps to one entry.
    String text = Path::join(mVolumeText, '/', path.getPath());
    text = Path::join(text, '/', path.getFileName());
    text = Path::join(text, '.', path.getExtension());
    return Path(text);
}

Path MemFileSystem::mapFrom(const Path& path)
{
    const String& text = path.getFullPath();
    // The volume text is matched without regard to case, then cut off: with "mem:" as volume text,
    // "MEM:/a.txt" gives "/a.txt". A path of another volume gives an empty one.
    if (text.compare(mVolumeText, mVolumeText.length(), String::NoCase) != 0 ||
        text.length() < mVolumeText.length())
        return Path();
    return Path(text.substr(mVolumeText.length()));
}

// ---- File handle -----------------------------------------------------------

bool MemFile::getAttributes(FS::FileNodeInfo* info)
{
    info->flags = FS::NodeAttributes::File;
    // This is the full path; a listing through MemDirectory::read gives only the last component.
    info->name = mEntry->mPath.getFullPath();
    info->modifiedTime = mEntry->mModifiedTime;
    info->lastAccessTime = mEntry->mAccessTime;
    info->size = mEntry->mSize;
    return true;
}

std::uint32_t MemFile::calculateChecksum()
{
    // Covers the content, not the spare capacity, and depends on neither the handle's position nor
    // its status.
    return calculateCrc32(mEntry->mBuffer, mEntry->mSize, 0xFFFFFFFF);
}

std::uint32_t MemFile::getPosition()
{
    return isUsable() ? mPosition : 0;
}

std::uint32_t MemFile::setPosition(std::int32_t offset, FS::SeekMode mode)
{
    if (!isUsable())
        return 0;
    // Signed 64-bit values keep a negative target or one above 32 bits intact until it is bounded.
    const std::int64_t size = mEntry->mSize;
    std::int64_t target = mPosition;
    switch (mode)
    {
    case FS::SeekMode::Begin:
        target = offset;
        break;
    case FS::SeekMode::Current:
        target = static_cast<std::int64_t>(mPosition) + offset;
        break;
    case FS::SeekMode::End:
        // From the end, a positive offset counts backwards: with 100 bytes, 10 gives 90, while -10
        // gives 110 and is cut to 100.
        target = size - offset;
        break;
    }
    // Bounded to the content, so reads and writes always stay inside it.
    if (target < 0)
        target = 0;
    if (target > size)
        target = size;
    mPosition = static_cast<std::uint32_t>(target);
    // Clears the end-of-file status left by an earlier read, even when the new position is the end
    // itself.
    mStatus = NodeStatus::Open;
    return mPosition;
}

bool MemFile::open(FS::AccessMode mode)
{
    mStatus = NodeStatus::Open;
    mPosition = 0;
    // Only the size is reset; the buffer stays for reuse. The entry is shared, so other handles
    // see the file empty at once. Appending sets the position only here, so a later seek moves
    // where writes go.
    if (mode == FS::AccessMode::Write)
        mEntry->mSize = 0;
    else if (mode == FS::AccessMode::WriteAppend)
        mPosition = mEntry->mSize;
    return true;
}

bool MemFile::close()
{
    mStatus = NodeStatus::Closed;
    return true;
}

std::uint32_t MemFile::read(void* buffer, std::uint32_t size)
{
    if (!isUsable())
        return 0;
    MemFileEntry& entry = *mEntry;
    // Another handle on the entry may have emptied the file under this one.
    const std::uint32_t available = mPosition < entry.mSize ? entry.mSize - mPosition : 0;
    const std::uint32_t count = size < available ? size : available;
    // The buffer may be null while the file is empty, and memcpy must not be given a null pointer
    // even for 0 bytes.
    if (count)
        std::memcpy(buffer, entry.mBuffer + mPosition, count);
    mPosition += count;
    entry.mAccessTime = Time::getCurrentTime();
    // Set as soon as the end is reached: reading 10 bytes of a 10-byte file returns 10 and already
    // reports the end.
    if (mPosition >= entry.mSize)
        mStatus = NodeStatus::EndOfFile;
    return count;
}

std::uint32_t MemFile::write(const void* buffer, std::uint32_t size)
{
    if (!isUsable() || size == 0)
        return 0;
    MemFileEntry& entry = *mEntry;
    // Past the end only when another handle emptied the file; the gap is zeroed.
    const std::uint64_t start = mPosition > entry.mSize ? mPosition : entry.mSize;
    // An upper bound, counted from the larger of position and size. The 64-bit sum lets the check
    // below see a result that would wrap in 32 bits.
    const std::uint64_t needed = start + size;
    if (needed > 0xFFFFFFFFull)
    {
        mStatus = NodeStatus::FileSystemFull;
        return 0;
    }
    if (entry.mCapacity < needed)
    {
        // Doubling from 0 would never end, so an entry without a buffer starts from the initial
        // capacity.
        std::uint64_t capacity = entry.mCapacity ? entry.mCapacity : MemFileEntry::InitialCapacity;
        while (capacity < needed)
            capacity *= 2;
        // Doubling can pass the 32-bit range although the need does not: 0x80000000 doubled for
        // 0x90000000 gives 0x100000000, so exactly the needed size is taken.
        if (capacity > 0xFFFFFFFFull)
            capacity = needed;
        // The result is held apart because a failed realloc leaves the old buffer valid; the entry
        // then keeps its content.
        void* grown = std::realloc(entry.mBuffer, static_cast<std::size_t>(capacity));
        if (!grown)
        {
            mStatus = NodeStatus::FileSystemFull;
            return 0;
        }
        entry.mBuffer = static_cast<std::uint8_t*>(grown);
        entry.mCapacity = static_cast<std::uint32_t>(capacity);
    }
    // Neither realloc nor emptying the file clears old bytes. With size 0 and position 50, bytes 0
    // to 49 are zeroed before they become content.
    if (mPosition > entry.mSize)
        std::memset(entry.mBuffer + entry.mSize, 0, mPosition - entry.mSize);
    std::memcpy(entry.mBuffer + mPosition, buffer, size);
    mPosition += size;
    // Overwriting in the middle leaves the size alone; only a write past the end extends it.
    if (mPosition > entry.mSize)
        entry.mSize = mPosition;
    entry.mAccessTime = Time::getCurrentTime();
    entry.mModifiedTime = entry.mAccessTime;
    return size;
}

// ---- Directory handle ------------------------------------------------------

bool MemDirectory::getAttributes(FS::FileNodeInfo* info)
{
    info->flags = FS::NodeAttributes::Directory;
    info->name = mEntry->mPath.getFullPath();
    return true;
}

bool MemDirectory::open()
{
    mStatus = NodeStatus::Open;
    mIndex = 0;
    return true;
}

bool MemDirectory::close()
{
    mStatus = NodeStatus::Closed;
    return true;
}

bool MemDirectory::read(FS::FileNodeInfo* info)
{
    if (mStatus != NodeStatus::Open)
        return false;
    const MemDirectoryEntry& entry = *mEntry;
    // One index runs over the folders first, then the files: with 3 folders and 2 files, 0 to 2
    // are folders, 3 and 4 files, and 5 ends the listing. The lists are read live, so a change
    // between calls shifts the positions.
    const std::uint32_t dirCount = entry.mDirectories.size();
    if (mIndex < dirCount)
    {
        // Only flags and name are set for a folder; times and size keep whatever the caller's info
        // held, so one reused across calls may still carry a file's values.
        info->flags = FS::NodeAttributes::Directory;
        info->name = plainName(entry.mDirectories[mIndex]->mPath);
    }
    else
    {
        const std::uint32_t fileIndex = mIndex - dirCount;
        if (fileIndex >= entry.mFiles.size())
            return false;
        const MemFileEntry& file = *entry.mFiles[fileIndex];
        info->flags = FS::NodeAttributes::File;
        info->name = plainName(file.mPath);
        info->modifiedTime = file.mModifiedTime;
        info->lastAccessTime = file.mAccessTime;
        info->size = file.mSize;
    }
    ++mIndex;
    return true;
}
} // namespace Quenor::Mem
