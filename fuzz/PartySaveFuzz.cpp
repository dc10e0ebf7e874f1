// Reads arbitrary bytes as the party system's save record. Damaged records
// must be refused whole, without overrunning a record or allocating beyond
// what the bytes can hold; what loads saves back to a record that loads again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/memStream.h"
#include "fuzzReach.h"
#include "qv/partySystem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    CPartySystem parties;
    parties.addParty("Kept", 0);
    if (!parties.loadFromStream(stream, 0))
    {
        if (parties.getPartyCount() != 1 || parties.getPartyIDByName("Kept") != 0)
            __builtin_trap();
        return 0;
    }
    std::vector<CPartySystem::partyRecord> records;
    parties.copyPartiesTo(records);
    for (const CPartySystem::partyRecord& party : records)
    {
        if (party.memberCount > CPartySystem::MaxMembers || party.enemyCount > CPartySystem::MaxEnemies ||
            party.enemyPartyCount > CPartySystem::MaxEnemyParties ||
            party.name[CPartySystem::NameSize - 1] != '\0')
            __builtin_trap();
    }
    MemStream saved(1024);
    if (!parties.saveToStream(saved) || !saved.setPosition(0))
        __builtin_trap();
    CPartySystem again;
    if (!again.loadFromStream(saved, 0) || again.getPartyCount() != parties.getPartyCount())
        __builtin_trap();
    fuzz::reachedReader();
    return 0;
}
