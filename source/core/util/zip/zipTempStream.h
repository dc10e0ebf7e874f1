// The temporary file that holds a member's compressed data from the moment
// its write stream closes until the archive is rebuilt.
#pragma once

#include <cstdint>

#include "core/stream/fileStream.h"
#include "core/util/str.h"

namespace Zip
{
class CentralDir;

/// A file stream that cannot be positioned while its member is written (the
/// compressing writer on top must not seek) except back to its start by
/// rewind. A generated file is removed again when the stream closes.
class ZipTempStream : public FileStream
{
public:
    /// The record of the member it holds; not owned.
    explicit ZipTempStream(CentralDir* record) : mRecord(record) {}
    /// Closes (removing a generated file).
    ~ZipTempStream() override;

    using Stream::read;
    using Stream::write;

    /// A generated file, read-write.
    virtual bool open();
    /// An empty name makes a new file, created exclusively in the user's
    /// private temporary folder; such a file is removed when the stream
    /// closes. Other names open through the mount system.
    bool open(const String& path, Quenor::FS::AccessMode mode) override;
    bool close() override;

    /// Fails while the member is being written: positioning is then
    /// reserved to rewind.
    bool setPosition(std::uint32_t position) override;
    bool hasCapability(std::uint32_t bits) const override;
    /// Back to the first byte.
    bool rewind();

    CentralDir* getCentralDir() const { return mRecord; }
    const String& getFileName() const { return mFilename; }

private:
    CentralDir* mRecord;
    bool mDeleteOnClose = false;
    /// The file name; for a generated file, its name in mTempVolume.
    String mFilename;
    /// The private temporary folder that holds a generated file.
    Quenor::FS::FileSystemRef mTempVolume;
};
} // namespace Zip
