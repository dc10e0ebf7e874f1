// Arbitrary bytes opened as a zip archive from a memory stream: the end
// record search, the central directory, the entry tree, and every member
// read to its end through its reader chain (stored windows, inflate,
// traditional decryption), then extracted-style with a CRC check. The same
// bytes are then mounted as a zip volume and searched by pattern through the
// mount system, as the game's script search walks a game archive.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/filterStream.h"
#include "core/stream/memStream.h"
#include "core/util/zip/zipArchive.h"
#include "core/util/zip/zipStatFilter.h"
#include "core/util/zip/zipVolume.h"
#include "fuzzReach.h"

namespace
{
void searchMounted(const std::vector<std::uint8_t>& bytes)
{
    Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
    Quenor::FS::FileSystemRef memory(new Quenor::Mem::MemFileSystem(String("fuzzmem:/")));
    mounts.mount(String("fuzzmem"), memory);
    {
        FileStream out;
        if (out.open(String("fuzzmem:/a.qel"), Quenor::FS::AccessMode::Write))
            out.write(std::uint32_t(bytes.size()), bytes.data());
    }
    Quenor::FS::FileSystemRef zip(new Quenor::ZipFileSystem(String("fuzzmem:/a.qel"), true));
    mounts.mount(String("fuzzzip"), zip);
    for (bool multiple : {false, true})
    {
        Vector<String> found;
        mounts.findByPattern(Quenor::Path("fuzzzip:/"), String(multiple ? "*.cs\t*" : "*"), true, found, true,
                             multiple);
        for (const String& name : found)
            (void)mounts.getFileNode(Quenor::Path(name));
    }
    mounts.unmountFileSystem(zip);
    mounts.unmountFileSystem(memory);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(std::uint32_t(bytes.size()), bytes.data(), true, false);

    StrongRef<Zip::ZipArchive> archive(new Zip::ZipArchive);
    archive->openArchive(&stream, Zip::ZipArchive::AccessMode::Read);

    std::uint8_t buffer[4096];
    for (std::uint32_t i = 0; i < archive->entryCount(); ++i)
    {
        Zip::CentralDir* record = archive->recordAt(i);
        archive->lookupEntry(record->mFilename.c_str());
        Stream* member = archive->openFile(record->mFilename.c_str(), Zip::ZipArchive::AccessMode::Read);
        if (!member)
            continue;
        Zip::CentralDir scratch;
        {
            Zip::ZipStatFilter stats(&scratch);
            if (stats.attachStream(member))
            {
                // Bounded: a member can only deliver what inflate makes of at
                // most 1 MiB of input; stop well beyond any real expansion.
                for (int reads = 0; reads < 4096 && stats.read(sizeof(buffer), buffer); ++reads)
                    if (stats.getStatus() == Stream::EOS)
                        break;
                member->setPosition(0);
                member->setPosition(member->getStreamSize() / 2);
            }
        }
        archive->closeFile(member);
    }
    archive->closeArchive();

    searchMounted(bytes);
    fuzz::reachedReader();
    return 0;
}
