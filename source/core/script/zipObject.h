// ZipObject: the script class through which scripts open a zip archive, add,
// extract and delete members, list them, and read or write members through
// StreamObjects. Changes reach the archive file when it is closed.
//
// Contract: the zip object owns its archive and the StreamObject wrappers it
// hands out for member streams; wrappers live until the archive closes and
// are reused once their stream is closed. A wrapper a script deletes is
// dropped from the pool (its member stream closed) when it goes. Without an
// archive every operation returns false, the empty text or 0 silently.
// Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/str.h"
#include <vector>

class StreamObject;

namespace Zip
{
class ZipArchive;
}

class ZipObject : public SimObject
{
public:
    static ConcreteClassRep<ZipObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    ZipObject() = default;
    /// Closes the archive, writing its changes.
    ~ZipObject() override;

    /// accessMode: read, write or readwrite in any case; anything else reads.
    [[nodiscard]] bool openArchive(const char* fileName, const char* accessMode);
    /// Closes every member stream, destroys the wrappers, writes the changes.
    void closeArchive();

    /// A wrapper holding the member's stream; null on failure.
    StreamObject* openFileForRead(const char* fileName);
    StreamObject* openFileForWrite(const char* fileName);
    /// Closes the member stream of one of this object's wrappers (a written
    /// member is filed for the rebuild); the wrapper stays for reuse. Other
    /// stream objects are left alone; a non-stream gives an error line.
    void closeFile(SimObject* stream);

    bool addFile(const char* fileName, const char* pathInZip, bool replace);
    bool extractFile(const char* pathInZip, const char* fileName);
    /// Marks a member deleted (Write and ReadWrite archives only); it is still
    /// counted and listed until the archive is closed.
    bool deleteFile(const char* pathInZip);
    std::int32_t getFileEntryCount() const;
    /// "name\tuncompressed\tcompressed\tmethod\tcrc" (sizes as signed numbers);
    /// the empty text outside 0 <= index < count.
    String getFileEntry(std::int32_t index) const;

    Zip::ZipArchive* getArchive() const { return mArchive; }
    std::uint32_t getStreamPoolSize() const { return static_cast<std::uint32_t>(mStreamPool.size()); }

    void onDeleteNotify(SimObject* object) override;

private:
    StreamObject* openMember(const char* fileName, bool write);
    bool ownsWrapper(const StreamObject* wrapper) const;

    Zip::ZipArchive* mArchive = nullptr;
    std::vector<StreamObject*> mStreamPool;
};
