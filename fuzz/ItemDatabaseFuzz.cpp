// Arbitrary bytes as an items file: the database takes only whole records
// the bytes hold, ends every text inside its field, and reads back what it
// stored without touching memory outside the records. A damaged file is an
// error line, never an assertion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzAsserts.h"
#include "fuzzReach.h"
#include "qv/items/itemDatabaseQel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const bool ready = []
    {
        fuzz::failOnAssertions();
        return true;
    }();
    (void)ready;

    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    ItemDatabaseQel database{ItemDatabaseQel::Empty{}};
    database.loadFromStream(stream, "fuzz.dat");
    if (size >= 8 && database.size() > (size - 8) / ItemDatabaseQel::RecordSize)
        __builtin_trap();
    for (std::size_t offset = 8; offset + ItemDatabaseQel::RecordSize <= size;
         offset += ItemDatabaseQel::RecordSize)
    {
        std::int32_t id = 0;
        std::memcpy(&id, data + offset, sizeof(id));
        const InvItemInfo* info = database.getInfo(id, false);
        if (!info)
            continue;
        if (std::strlen(info->iconName) >= sizeof(info->iconName) ||
            std::strlen(info->alchemyText) >= sizeof(info->alchemyText))
            __builtin_trap();
        (void)info->getMainMaterial();
        (void)database.getMaterialType(info->getMainMaterial());
    }
    fuzz::reachedReader();
    return 0;
}
