// The bytes of a character database file: its header (layout version and
// record count), the index of database ids and offsets, then each
// character's base record as the game writes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/stream/memStream.h"
#include "qv/character/character.h"

namespace test
{
/// The characters' records under the database ids given; empty when a
/// record cannot be written.
inline std::string
characterDatabaseBytes(const std::vector<std::pair<std::int32_t, const CCharacter*>>& characters)
{
    const auto put32 = [](std::string& bytes, std::int32_t value)
    {
        for (std::int32_t shift = 0; shift < 32; shift += 8)
            bytes.push_back(char((std::uint32_t(value) >> shift) & 0xFF));
    };
    std::vector<std::string> records;
    for (const auto& entry : characters)
    {
        MemStream stream(4096);
        if (!entry.second->saveBaseToDB(stream))
            return std::string();
        records.emplace_back(reinterpret_cast<const char*>(stream.getBuffer()), stream.getPosition());
    }
    std::string bytes;
    put32(bytes, CCharacter::getBaseVersion());
    put32(bytes, std::int32_t(characters.size()));
    std::int32_t offset = 8 + 8 * std::int32_t(characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i)
    {
        put32(bytes, characters[i].first);
        put32(bytes, offset);
        offset += std::int32_t(records[i].size());
    }
    for (const std::string& record : records)
        bytes += record;
    return bytes;
}

/// Living characters of creature type 0 with the names given.
inline std::string namedCharacterDatabaseBytes(const std::vector<std::pair<std::int32_t, const char*>>& named)
{
    std::vector<std::unique_ptr<CCharacter>> made;
    std::vector<std::pair<std::int32_t, const CCharacter*>> characters;
    for (const auto& [dbId, name] : named)
    {
        made.push_back(std::make_unique<CCharacter>());
        made.back()->setName(name);
        made.back()->setDbId(dbId);
        characters.emplace_back(dbId, made.back().get());
    }
    return characterDatabaseBytes(characters);
}
} // namespace test
