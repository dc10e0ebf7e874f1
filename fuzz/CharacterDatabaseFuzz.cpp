// Feeds arbitrary bytes as a character database file to the designers'
// editor and to the game's search for one id. A file the editor refuses
// leaves no records; one it accepts saves back and reads again whole.
// Nothing may allocate or loop beyond what the bytes hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzEngine.h"
#include "fuzzReach.h"
#include "qv/character/character.h"
#include "qv/screens/windowManager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startEngine();
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    void* buffer = bytes.empty() ? nullptr : bytes.data();
    {
        MemStream file(std::uint32_t(bytes.size()), buffer, true, false);
        std::vector<CWindowManager::ChargenCharacterPtr> records;
        if (!CWindowManager::readCharDb(file, records))
        {
            if (!records.empty())
                __builtin_trap();
        }
        else
        {
            MemStream saved(4096);
            if (!CWindowManager::writeCharDb(saved, records))
                __builtin_trap();
            saved.setPosition(0);
            std::vector<CWindowManager::ChargenCharacterPtr> again;
            if (!CWindowManager::readCharDb(saved, again) || again.size() != records.size())
                __builtin_trap();
        }
    }
    for (std::int32_t id : {1, 2, size > 12 ? std::int32_t(data[8]) : 0})
    {
        MemStream file(std::uint32_t(bytes.size()), buffer, true, false);
        CCharacter character;
        (void)character.loadBaseFromDbFile(file, "fuzz", id);
    }
    fuzz::reachedReader();
    return 0;
}
