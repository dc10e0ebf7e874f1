// The bytes of an item-list file as the game writes it: the header (list
// count, record size, format), the directory of names and offsets, then
// each list's name, item count and 136-byte item records.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qv/items/invItem.h"

namespace test
{
struct NamedItems
{
    std::string name;
    std::vector<std::pair<std::uint32_t, std::int32_t>> items; // id, count
};

inline void putWord(std::string& bytes, std::uint32_t value)
{
    for (std::int32_t shift = 0; shift < 32; shift += 8)
        bytes.push_back(char((value >> shift) & 0xFF));
}

/// recordSize and format are the header's second and third words.
inline std::string itemlistFileBytes(const std::vector<NamedItems>& lists, std::uint32_t recordSize = 136,
                                     std::uint32_t format = 1)
{
    std::string bytes;
    putWord(bytes, std::uint32_t(lists.size()));
    putWord(bytes, recordSize);
    putWord(bytes, format);
    std::vector<std::size_t> offsetAt;
    for (const NamedItems& list : lists)
    {
        bytes.push_back(char(list.name.size()));
        bytes += list.name;
        offsetAt.push_back(bytes.size());
        putWord(bytes, 0);
    }
    for (std::size_t i = 0; i < lists.size(); ++i)
    {
        const std::uint32_t start = std::uint32_t(bytes.size());
        std::memcpy(&bytes[offsetAt[i]], &start, 4);
        bytes.push_back(char(lists[i].name.size()));
        bytes += lists[i].name;
        putWord(bytes, std::uint32_t(lists[i].items.size()));
        for (const auto& [id, count] : lists[i].items)
        {
            CInvItem item;
            item.id = id;
            item.count = count;
            item.properties[3] = 7;
            bytes.append(reinterpret_cast<const char*>(&item), sizeof(item));
        }
    }
    return bytes;
}
} // namespace test
