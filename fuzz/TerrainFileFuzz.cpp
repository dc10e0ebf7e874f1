// Reads arbitrary bytes as a ".ter" terrain file. A file that loads is saved,
// the saved bytes load again and save to the same bytes; nothing crashes,
// hangs or allocates beyond what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "terrain/terrFile.h"

namespace
{
struct TerrainFuzzEngine
{
    TerrainFuzzEngine()
    {
        Con::initScriptEngine();
        Sim::init();
    }
};

std::string terrainFuzzSave(const TerrainFile& file)
{
    MemStream stream(65536);
    if (!file.write(stream))
        std::abort();
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

TerrainFile* terrainFuzzLoad(const void* data, std::size_t size)
{
    MemStream stream(std::uint32_t(size), const_cast<void*>(data), true, false);
    return TerrainFile::load(stream, Quenor::Path("fuzz/input.ter"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TerrainFuzzEngine engine;
    if (size > (1u << 20))
        return 0;
    std::unique_ptr<TerrainFile> file(terrainFuzzLoad(data, size));
    if (!file)
        return 0;
    const std::string saved = terrainFuzzSave(*file);
    std::unique_ptr<TerrainFile> again(terrainFuzzLoad(saved.data(), saved.size()));
    if (!again || terrainFuzzSave(*again) != saved || again->getSize() != file->getSize())
        std::abort();
    fuzz::reachedReader();
    return 0;
}
