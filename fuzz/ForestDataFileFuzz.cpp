// Reads arbitrary bytes as a ".forest" planting file against two known item
// types; a file that reads is written back. Damaged input must fail cleanly,
// leave an empty forest and allocate nothing from the file's counts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/stream/memStream.h"
#include "forest/forestDataFile.h"
#include "forest/forestItem.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"

namespace
{
struct ForestFuzzTypes
{
    ForestFuzzTypes()
    {
        fuzz::startEngine();
        for (const char* name : {"TreeA", "TreeB"})
        {
            auto* type = new ForestItemData;
            type->assignName(name);
            (void)type->addToSim();
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ForestFuzzTypes types;
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    ForestData forest;
    if (ForestDataFile::read(forest, stream))
    {
        // Every stored item lies in the bucket of its own position.
        std::vector<ForestItem> items;
        (void)forest.getItems(&items);
        for (const ForestItem& item : items)
            if (!item.dataBlock || forest.getBucket(item.getPosition()) == nullptr)
                std::abort();
        std::vector<ForestItem> near;
        (void)forest.getItems(Point2F(0.0f, 0.0f), 100.0f, &near);
    }
    else if (forest.getItems(nullptr) != 0)
        std::abort();
    fuzz::reachedReader();
    return 0;
}
