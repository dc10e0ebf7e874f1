// Items files and progression tables built by the item tests.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platformAssert.h"
#include "qv/items/invItemInfo.h"
#include "qv/items/itemProgression.h"

namespace test
{
/// A zeroed record with an id, a type and an icon name; no materials.
inline InvItemInfo makeItemInfo(std::int32_t id, std::int16_t type = 0, const char* icon = "item.png")
{
    InvItemInfo info;
    // Zeroing first makes the written bytes repeatable and leaves the text fields as empty,
    // terminated strings.
    std::memset(&info, 0, sizeof(info));
    info.id = id;
    info.type = type;
    // At most size - 1 characters are copied, so the zero in the last byte survives and a long
    // name is cut rather than left unterminated.
    std::strncpy(info.iconName, icon, sizeof(info.iconName) - 1);
    info.genderRestriction = -1;
    // -1 marks a slot without material, the same value `setMaterials` writes to slots it gets no
    // pair for.
    info.materials[0] = -1;
    info.materials[1] = -1;
    info.materials[2] = -1;
    info.materials[3] = -1;
    return info;
}

// Sets all four slots: one pair fills slot 0 and resets slots 1 to 3 to id -1 and share 0. Pairs
// after the fourth are ignored.
inline void setMaterials(InvItemInfo& info, std::vector<std::pair<std::int32_t, std::int16_t>> slots)
{
    for (std::size_t slot = 0; slot < 4; ++slot)
    {
        info.materials[slot] = slot < slots.size() ? slots[slot].first : -1;
        info.materialShares[slot] = slot < slots.size() ? slots[slot].second : 0;
    }
}

/// The bytes of an items file: header (record size, count) and records.
inline std::string itemsFile(const std::vector<InvItemInfo>& records, std::uint32_t recordSize = 753,
                             std::uint32_t count = ~0u)
{
    // ~0u stands for "as many as given". Another count, such as 0 or a billion, goes into the
    // header unchanged and lets a test announce more or fewer records than follow.
    if (count == ~0u)
        count = std::uint32_t(records.size());
    std::string bytes(8, '\0');
    // `recordSize` affects only these four bytes; the records below are appended at their real
    // size whatever it says.
    std::memcpy(bytes.data(), &recordSize, 4);
    std::memcpy(bytes.data() + 4, &count, 4);
    for (const InvItemInfo& record : records)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
    return bytes;
}

/// Progression values for the item rules, installed for the test's length.
class FixedProgression : public ItemProgressionSource
{
public:
    // `install` hands back the source it replaces, and the destructor reinstates it, so nested
    // objects must end in reverse order of creation.
    FixedProgression() : mPrevious(ItemProgressionSource::install(this)) {}
    ~FixedProgression() override { ItemProgressionSource::install(mPrevious); }
    FixedProgression(const FixedProgression&) = delete;
    FixedProgression& operator=(const FixedProgression&) = delete;

    /// (min, max) per level of an upgrade or an alchemy list.
    std::map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>> mUpgrades;
    std::map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>> mAlchemy;
    bool mFixedPassive = true;

    std::int32_t getUpgradeMinEffect(const char* upgrade, std::int32_t level) const override
    {
        // An unknown name or level gives 0, which callers cannot tell from a stored 0.
        const auto* entry = find(mUpgrades, upgrade, level);
        return entry ? entry->first : 0;
    }
    std::int32_t getUpgradeMaxEffect(const char* upgrade, std::int32_t level) const override
    {
        const auto* entry = find(mUpgrades, upgrade, level);
        return entry ? entry->second : 0;
    }
    bool getAlchemyRange(const char* alchemy, std::int32_t level, std::int32_t& min,
                         std::int32_t& max) const override
    {
        // On a miss `min` and `max` keep the caller's values; only the result tells.
        const auto* entry = find(mAlchemy, alchemy, level);
        if (!entry)
            return false;
        min = entry->first;
        max = entry->second;
        return true;
    }
    bool hasFixedPassive(std::int32_t) const override { return mFixedPassive; }

private:
    using Table = std::map<std::string, std::vector<std::pair<std::int32_t, std::int32_t>>>;
    static const std::pair<std::int32_t, std::int32_t>* find(const Table& table, const char* name,
                                                             std::int32_t level)
    {
        // Levels count from 0: with two pairs stored, levels 0 and 1 are found, and 2 or -1 gives
        // null. The pointer leads into the table, so changing that list may invalidate it.
        const auto found = table.find(name);
        if (found == table.end() || level < 0 || std::size_t(level) >= found->second.size())
            return nullptr;
        return &found->second[std::size_t(level)];
    }
    const ItemProgressionSource* mPrevious;
};

/// Answers Ignore to the fatal reports of the game's error lines and counts
/// them, for the length of a test.
class IgnoreFatalReports
{
public:
    IgnoreFatalReports()
    {
        PlatformAssert::create();
        PlatformAssert::setResponder(&answer);
        // The counter is shared by all objects of this class, so each new one starts it again from
        // zero.
        reports() = 0;
    }
    ~IgnoreFatalReports()
    {
        PlatformAssert::setResponder(nullptr);
        PlatformAssert::destroy();
    }
    IgnoreFatalReports(const IgnoreFatalReports&) = delete;
    IgnoreFatalReports& operator=(const IgnoreFatalReports&) = delete;

    static int& reports()
    {
        static int count = 0;
        return count;
    }

private:
    static PlatformAssert::Answer answer(PlatformAssert::Buttons, const char*, const char*)
    {
        // Counting here lets a test require zero reports, while Ignore lets the run go on.
        ++reports();
        return PlatformAssert::Answer::Ignore;
    }
};
} // namespace test
