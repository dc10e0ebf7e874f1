// The stream over a file of the virtual file system, buffered in 8 KiB
// blocks aligned to the file so that the many small typed reads and writes of
// loaders and savers reach the file in block-sized pieces.
#pragma once

#include <cstdint>

#include "core/stream/stream.h"
#include "core/volume.h"

/// Files open by path through the mount system in the four access modes.
/// The stream's status follows the file's after each file operation. A read
/// succeeds only when it delivers every byte asked for; one that meets the
/// end copies what was there, sets EOS and returns false. Buffered bytes that
/// cannot be written make flush, close and the operation that had to write
/// them return false; they are never dropped silently. Main thread only.
class FileStream : public Stream
{
public:
    using Stream::read;
    using Stream::write;

    /// Bytes in one buffered block; blocks start at multiples of it.
    static constexpr std::uint32_t BufferSize = 8192;

    FileStream() = default;
    /// Closes (an unwritable buffer is reported on the console).
    ~FileStream() override;

    /// A new stream opened on path, or null when the open fails.
    static FileStream* createAndOpen(const String& path, Quenor::FS::AccessMode mode);

    [[nodiscard]] bool read(std::uint32_t size, void* buffer) override;
    bool write(std::uint32_t size, const void* buffer) override;
    bool hasCapability(std::uint32_t bits) const override;
    std::uint32_t getPosition() const override;
    bool setPosition(std::uint32_t position) override;
    std::uint32_t getStreamSize() override;
    /// A second stream on the same file at the same position: ReadWrite when
    /// this one reads and writes, Read when it only reads. A write-only
    /// stream's clone opens the file without emptying it. Null on failure.
    Stream* clone() const override;

    /// Closes first when open. Missing folders are made for the writing
    /// modes. True when the file is open with status Ok.
    virtual bool open(const String& path, Quenor::FS::AccessMode mode);
    /// Closes first when open, then opens the folder's entry of that plain
    /// name for reading through the folder (Directory::openEntry). True when
    /// the file is open with status Ok.
    bool openEntry(Quenor::FS::Directory& folder, const String& name);
    /// Flushes, closes and releases the file. False when buffered bytes could
    /// not be written (an error line names the file); the stream is closed
    /// either way. Closing a closed stream does nothing and returns true.
    virtual bool close();

    /// Writes buffered bytes; false (status from the file) when they could
    /// not all be written, and the bytes stay buffered.
    bool flush();

protected:
    friend class SafeFileWrite;

    /// Takes file, which its caller opened with mode outside the mount
    /// system; as open from there on (null fails with IOError).
    bool adoptOpenFile(Quenor::FS::FileRef file, Quenor::FS::AccessMode mode);

private:
    static constexpr std::uint32_t NoBuffer = 0xFFFFFFFFu;
    static std::uint32_t blockHead(std::uint32_t position) { return position & ~(BufferSize - 1); }

    void takeFileStatus();
    /// Forgets the buffered block; the end flag too when clearFlags.
    void dropBuffer(bool clearFlags);

    std::uint32_t mCapabilities = 0;
    Quenor::FS::FileRef mFile;
    std::uint8_t mBuffer[BufferSize];
    std::uint32_t mBufferHead = NoBuffer;
    std::uint32_t mBufferPosition = 0;
    std::uint32_t mBufferTail = 0;
    bool mDirty = false;
    bool mEndFlag = false;
};
