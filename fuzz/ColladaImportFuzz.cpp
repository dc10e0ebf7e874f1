// Imports arbitrary bytes as a COLLADA shape from a file in a mounted memory
// volume, as a document or, when they begin as a zip does, as an archive
// holding one: the document is parsed, repaired and built into a shape, its
// cache and materials written beside it. Bad documents must give a message and no
// shape, never a crash, a hang or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "ts/collada/colladaShapeLoader.h"
#include "ts/tsShape.h"

namespace
{
// Two names taken in turn: a document is parsed again only when its path or
// time changed, and the memory volume's times may not move between inputs.
// Bytes that begin as a zip archive does are imported as a ".kmz".
constexpr const char* kDocumentPaths[] = {"fuzzdae:/a.dae", "fuzzdae:/b.dae"};
constexpr const char* kArchivePaths[] = {"fuzzdae:/a.kmz", "fuzzdae:/b.kmz"};
constexpr const char* kCachePaths[] = {"fuzzdae:/a.cached.dts", "fuzzdae:/b.cached.dts"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = []
    {
        fuzz::startEngine();
        Quenor::FS::FileSystemRef memory(new Quenor::Mem::MemFileSystem(String("fuzzdae:/")));
        Quenor::FS::getMountSystem().mount(String("fuzzdae"), memory);
        return true;
    }();
    if (!started || size > (1u << 20))
        return 0;
    static std::size_t turn = 0;
    turn ^= 1;
    const bool archive = size >= 4 && std::memcmp(data, "PK\x03\x04", 4) == 0;
    const char* documentPath = archive ? kArchivePaths[turn] : kDocumentPaths[turn];
    {
        FileStream out;
        if (!out.open(String(documentPath), Quenor::FS::AccessMode::Write))
            return 0;
        if (size > 0 && !out.write(std::uint32_t(size), data))
            return 0;
    }
    // Every input is imported afresh.
    Quenor::FS::getMountSystem().removePath(Quenor::Path(kCachePaths[turn]));
    TSShape* shape = importColladaShape(Quenor::Path(documentPath));
    if (shape && shape->nodes.size() > 4096)
        std::abort();
    delete shape;
    fuzz::reachedReader();
    return 0;
}
