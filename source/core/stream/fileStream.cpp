// Buffered stream over a virtual-file-system file.
#include "core/stream/fileStream.h"

#include <algorithm>
#include <cstring>

#include "core/fileSystemFunctions.h"
#include "core/log/log.h"
#include "core/mountSystem.h"

using Quenor::FS::AccessMode;
using Quenor::FS::NodeStatus;

// Moves file bytes through one buffered run that never crosses an 8192-byte block boundary. The
// head, position and tail members are file positions, the tail inclusive, and a byte's slot in
// mBuffer is its position minus the start of the head's block. Reads fill the run and small writes
// mark it dirty, while the part of a request that would cross a boundary goes straight to the
// file. The file's own position differs from the stream's while a run is held, so flush seeks back
// to the head first, and dirty bytes must be flushed before the run is dropped.
FileStream::~FileStream()
{
    // During destruction this binds to FileStream's own close, even if a derived class overrides
    // it.
    close();
}

FileStream* FileStream::createAndOpen(const String& path, AccessMode mode)
{
    auto* stream = new FileStream;
    if (!stream->open(path, mode))
    {
        delete stream;
        return nullptr;
    }
    return stream;
}

void FileStream::takeFileStatus()
{
    switch (mFile->getStatus())
    {
    case NodeStatus::Open:
        setStatus(Ok);
        break;
    case NodeStatus::Closed:
        setStatus(Closed);
        break;
    case NodeStatus::EndOfFile:
        setStatus(EOS);
        break;
    case NodeStatus::UnknownError:
        setStatus(UnknownError);
        break;
    case NodeStatus::IllegalCall:
        setStatus(IllegalCall);
        break;
    // These four causes merge into IOError, so callers cannot tell them apart by the stream's
    // status.
    case NodeStatus::FileSystemFull:
    case NodeStatus::NoSuchFile:
    case NodeStatus::AccessDenied:
    case NodeStatus::SharingViolation:
        setStatus(IOError);
        break;
    default:
        if (std::uint32_t(mFile->getStatus()) == 9)
            setStatus(IOError);
        break;
    }
}

// Writes nothing itself, so callers with dirty bytes must flush first. Without clearFlags the end
// flag survives, which lets read still report the end after using up the run.
void FileStream::dropBuffer(bool clearFlags)
{
    mBufferHead = NoBuffer;
    mBufferPosition = 0;
    mBufferTail = 0;
    if (clearFlags)
    {
        mDirty = false;
        mEndFlag = false;
    }
}

bool FileStream::open(const String& path, AccessMode mode)
{
    // A stream still open is closed properly, so its buffered bytes reach
    // their file before the reference goes.
    if (mFile)
        close();
    dropBuffer(true);
    const Quenor::Path target(path);
    if (mode != AccessMode::Read)
        Quenor::FS::getMountSystem().createPath(target);
    return adoptOpenFile(Quenor::FS::openFile(target, mode), mode);
}

bool FileStream::openEntry(Quenor::FS::Directory& folder, const String& name)
{
    if (mFile)
        close();
    return adoptOpenFile(folder.openEntry(name), AccessMode::Read);
}

bool FileStream::adoptOpenFile(Quenor::FS::FileRef file, AccessMode mode)
{
    if (mFile)
        close();
    dropBuffer(true);
    mFile = file;
    if (!mFile)
    {
        setStatus(IOError);
        return false;
    }
    takeFileStatus();
    switch (mode)
    {
    case AccessMode::Read:
        mCapabilities = CanRead | CanPosition;
        break;
    case AccessMode::Write:
    case AccessMode::WriteAppend:
        mCapabilities = CanWrite | CanPosition;
        break;
    case AccessMode::ReadWrite:
        mCapabilities = CanRead | CanWrite | CanPosition;
        break;
    }
    return getStatus() == Ok;
}

bool FileStream::close()
{
    // Both conditions matter: a failed open can leave IOError with no file, and that state still
    // has to be reset to Closed below.
    if (getStatus() == Closed && !mFile)
        return true;
    bool written = true;
    if (mFile)
    {
        if (mDirty && !flush())
        {
            written = false;
            Log::errorLine("FileStream::close - could not write buffered data to %s",
                           mFile->getName().getFullPath().c_str());
        }
        // The file is closed even after a failed flush; the check on written only prevents a
        // second error line.
        if (!mFile->close() && written)
        {
            written = false;
            Log::errorLine("FileStream::close - could not close %s", mFile->getName().getFullPath().c_str());
        }
        mFile = nullptr;
    }
    mCapabilities = 0;
    dropBuffer(true);
    setStatus(Closed);
    return written;
}

bool FileStream::flush()
{
    if (!mDirty)
        return true;
    // Filling the buffer leaves the file just past the tail. After a read at 100 that loaded 100
    // to 8191, the file stands at 8192 and must go back to 100 before the run is rewritten.
    if (mFile->getPosition() != mBufferHead)
    {
        mFile->setPosition(std::int32_t(mBufferHead), Quenor::FS::SeekMode::Begin);
        // The bytes stay buffered and dirty for a later flush; the stream's
        // own status is not the seek's.
        if (mFile->getStatus() != NodeStatus::Open && mFile->getStatus() != NodeStatus::EndOfFile)
            return false;
    }
    const std::uint32_t count = mBufferTail - mBufferHead + 1;
    const std::uint32_t written = mFile->write(mBuffer + (mBufferHead - blockHead(mBufferHead)), count);
    takeFileStatus();
    // A short write with a status that still reads well is a failure too.
    if (written != count)
    {
        if (getStatus() == Ok || getStatus() == EOS)
            setStatus(IOError);
        return false;
    }
    // Reaching the end with every byte written counts as success; the flag tells a later read that
    // nothing follows.
    if (getStatus() == EOS)
        mEndFlag = true;
    else if (getStatus() != Ok)
        return false;
    // The run itself stays loaded, so reads and seeks inside it still need no file access.
    mDirty = false;
    return true;
}

bool FileStream::read(std::uint32_t size, void* buffer)
{
    if (!(mCapabilities & CanRead))
    {
        setStatus(IllegalCall);
        return false;
    }
    // Stricter than write, which also accepts EOS because appending at the end is normal.
    if (getStatus() != Ok)
        return false;
    if (size == 0)
        return true;

    auto* out = static_cast<std::uint8_t*>(buffer);
    if (mBufferHead != NoBuffer)
    {
        const std::uint32_t available =
            mBufferPosition <= mBufferTail ? mBufferTail - mBufferPosition + 1 : 0;
        const std::uint32_t count = std::min(size, available);
        std::memcpy(out, mBuffer + (mBufferPosition - blockHead(mBufferHead)), count);
        mBufferPosition += count;
        out += count;
        size -= count;
        if (size == 0)
            return true;
        // Besides saving the bytes, the flush leaves the file just past the tail, exactly where
        // the rest of this read continues.
        if (mDirty && !flush())
            return false;
        dropBuffer(false);
    }
    if (mEndFlag)
    {
        setStatus(EOS);
        return false;
    }
    if (mDirty && !flush())
        return false;

    const std::uint32_t position = mFile->getPosition();
    const std::uint32_t head = blockHead(position);
    // With position 8000, a read of 192 ends at 8191 and is buffered, while 193 would end at 8192
    // and goes direct. Size is nonzero here, so the subtraction cannot wrap.
    if (std::uint64_t(position) + size - 1 > std::uint64_t(head) + BufferSize - 1)
    {
        // Crosses a block boundary: straight into the destination.
        dropBuffer(true);
        const std::uint32_t count = mFile->read(out, size);
        takeFileStatus();
        if (getStatus() != Ok && getStatus() != EOS)
            return false;
        if (count < size)
        {
            mEndFlag = true;
            setStatus(EOS);
            return false;
        }
        // A full read that also touched the end still reports Ok; the next read finds the end.
        setStatus(Ok);
        return true;
    }

    // Loads only from the position to the block's end, so a following sequential fill starts on a
    // block boundary.
    const std::uint32_t count = mFile->read(mBuffer + (position - head), head + BufferSize - position);
    takeFileStatus();
    if (getStatus() != Ok && getStatus() != EOS)
    {
        mBufferHead = NoBuffer;
        return false;
    }
    // The end is remembered rather than reported, since an EOS status would make read refuse the
    // bytes still buffered.
    if (getStatus() == EOS)
        mEndFlag = true;
    if (count == 0)
    {
        setStatus(EOS);
        return false;
    }
    setStatus(Ok);
    mBufferHead = position;
    mBufferPosition = position;
    mBufferTail = position + count - 1;
    const std::uint32_t copied = std::min(size, count);
    std::memcpy(out, mBuffer + (position - head), copied);
    mBufferPosition += copied;
    // With 50 bytes left in the file, a read of 80 delivers 50 and then fails with EOS.
    if (copied < size)
    {
        setStatus(EOS);
        return false;
    }
    return true;
}

bool FileStream::write(std::uint32_t size, const void* buffer)
{
    if (!(mCapabilities & CanWrite))
    {
        setStatus(IllegalCall);
        return false;
    }
    if (getStatus() != Ok && getStatus() != EOS)
        return false;
    if (size == 0)
        return true;

    auto* in = static_cast<const std::uint8_t*>(buffer);
    if (mBufferHead != NoBuffer)
    {
        const std::uint32_t head = blockHead(mBufferHead);
        const std::uint32_t blockTail = head + BufferSize - 1;
        // Room runs to the block's end, not the tail, so a write can extend the run.
        const std::uint32_t room = mBufferPosition <= blockTail ? blockTail - mBufferPosition + 1 : 0;
        const std::uint32_t count = std::min(size, room);
        std::memcpy(mBuffer + (mBufferPosition - head), in, count);
        mBufferPosition += count;
        if (count > 0)
        {
            // With 0 to 99 buffered and the position at 50, writing 20 bytes keeps the tail at 99,
            // while writing 80 moves it to 129.
            mBufferTail = std::max(mBufferTail, mBufferPosition - 1);
            mDirty = true;
        }
        in += count;
        size -= count;
        if (size == 0)
            return true;
    }

    if (mDirty && !flush())
        return false;
    const std::uint32_t position = mFile->getPosition();
    const std::uint32_t head = blockHead(position);
    if (std::uint64_t(position) + size - 1 > std::uint64_t(head) + BufferSize - 1)
    {
        dropBuffer(true);
        const std::uint32_t written = mFile->write(in, size);
        takeFileStatus();
        if (written != size && (getStatus() == Ok || getStatus() == EOS))
            setStatus(IOError);
        return written == size && (getStatus() == Ok || getStatus() == EOS);
    }
    // Nothing reaches the file yet, so a write error shows up only at a later flush. The run
    // starts at position, leaving earlier bytes of the block untouched.
    std::memcpy(mBuffer + (position - head), in, size);
    mBufferHead = position;
    mBufferPosition = position + size;
    mBufferTail = mBufferPosition - 1;
    mDirty = true;
    return true;
}

bool FileStream::hasCapability(std::uint32_t bits) const
{
    return (mCapabilities & bits) != 0;
}

std::uint32_t FileStream::getPosition() const
{
    // The file's own position may be at the head or past the tail, so only the buffered one is
    // right.
    if (mBufferHead != NoBuffer)
        return mBufferPosition;
    return mFile ? mFile->getPosition() : 0;
}

bool FileStream::setPosition(std::uint32_t position)
{
    if (!mFile)
        return false;
    // A move within the run keeps dirty bytes buffered; tail + 1 already falls outside and takes
    // the flush and seek below.
    if (mBufferHead != NoBuffer && mBufferHead <= position && position <= mBufferTail)
    {
        mBufferPosition = position;
        if (position < mBufferTail)
            setStatus(Ok);
        return true;
    }
    if (mDirty && !flush())
        return false;
    dropBuffer(true);
    mFile->setPosition(std::int32_t(position), Quenor::FS::SeekMode::Begin);
    takeFileStatus();
    if (mFile->getStatus() == NodeStatus::EndOfFile)
        mEndFlag = true;
    return getStatus() == Ok || getStatus() == EOS;
}

std::uint32_t FileStream::getStreamSize()
{
    if (!mFile)
        return 0;
    const std::uint32_t fileSize = std::uint32_t(mFile->getSize());
    // Unflushed bytes may lie past the file's end: a 100-byte file with a dirty tail at 149
    // reports 150, with a tail at 39 still 100.
    if (mDirty)
        return std::max(mBufferTail + 1, fileSize);
    return fileSize;
}

Stream* FileStream::clone() const
{
    if (!mFile)
        return nullptr;
    // Write would empty the file under this stream; WriteAppend opens it as
    // it stands, and the position is set below anyway.
    AccessMode mode = AccessMode::Read;
    if ((mCapabilities & CanRead) && (mCapabilities & CanWrite))
        mode = AccessMode::ReadWrite;
    else if (mCapabilities & CanWrite)
        mode = AccessMode::WriteAppend;
    auto* copy = new FileStream;
    // setPosition accepts EOS, so a stream standing at the end can be cloned too.
    if (!copy->open(mFile->getName().getFullPath(), mode) || !copy->setPosition(getPosition()))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}
