// Feeds arbitrary bytes as an itemlist database file and as an item list in
// its stream form. Bad bytes must be refused with the database as it was:
// never a crash, a read past the data, or a list sized from a count the
// bytes cannot hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "krn_common/itemlistDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    void* buffer = bytes.empty() ? nullptr : bytes.data();

    ItemlistDatabase database;
    ItemList kept;
    kept.setName("kept");
    kept.add(CInvItem(5, 1));
    database.addList(kept);
    MemStream file(std::uint32_t(bytes.size()), buffer, true, false);
    if (!database.readDatabase(file, "fuzz") && (database.getLists().size() != 1 || database.getLists()[0].size() != 1))
        __builtin_trap();

    for (const bool named : {true, false})
    {
        ItemList list = kept;
        MemStream stream(std::uint32_t(bytes.size()), buffer, true, false);
        if (!list.loadFromStream(stream, named) && !(list == kept))
            __builtin_trap();
    }
    fuzz::reachedReader();
    return 0;
}
