// The players a server refuses, by unique id, until a calendar time or for
// ever, and the script that re-creates the list when executed.
//
// Contract: one instance, made and destroyed by the engine module "BanList"
// (or by a test through create/destroy). Entries keep the order they were
// added in, one per id. Expired entries are dropped as checks pass them.
// Nothing here reports an error. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class BanList
{
public:
    /// Bytes kept of an address, the terminating zero excluded.
    static constexpr std::uint32_t MaxAddressLength = 127;

    struct BanInfo
    {
        std::int32_t uniqueId = 0;
        char transportAddress[MaxAddressLength + 1] = {};
        /// Seconds since 1970 (low 32 bits); 0 is permanent.
        std::int32_t bannedUntil = 0;
    };

    /// The current calendar time in seconds; replaceable for tests.
    using Clock = std::int32_t (*)();

    static void create();
    static void destroy();
    /// Null while there is none.
    static BanList* get() { return smInstance; }

    /// time 0 bans for ever; a time already past changes nothing. An id
    /// already listed gets the new time and keeps its address. A new entry's
    /// "ip:host:port" address (any case) is stored as "ip:host:*".
    void addAbsolute(std::int32_t uniqueId, const char* transportAddress, std::int32_t banTime);
    /// length -1 bans for ever; otherwise until now + length seconds (the
    /// latest time when that would pass the 32-bit range).
    void add(std::int32_t uniqueId, const char* transportAddress, std::int32_t banLength);
    /// Removes the entry of the id; the address is not used.
    void removeBan(std::int32_t uniqueId, const char* transportAddress);
    /// Drops the expired entries it passes before the id's entry.
    bool isBanned(std::int32_t uniqueId, const char* transportAddress);
    /// Writes one "BanList::addAbsolute(...);" line per entry, the whole
    /// file or nothing: a write that fails (a full disk) leaves the file as
    /// it was, with an error line.
    void exportToFile(const char* fileName) const;

    const std::vector<BanInfo>& getList() const { return mList; }
    void setClock(Clock clock) { mClock = clock; }

private:
    std::int32_t now() const;

    std::vector<BanInfo> mList;
    Clock mClock = nullptr;

    static BanList* smInstance;
};
