// Small numbers for texts that travel over connections: a text is sent once
// and then referred to by its id. Each text keeps two reference counts, one
// for engine holders (NetStringRef) and one for scripts (tagged strings); it
// stays while either is above zero.
//
// Contract: id 0 means "no string" and is never handed out. Ids outside the
// table or not in use have no text; holding or releasing them does nothing.
// Freed ids are reused most recent first, and the space of freed texts is
// reused, so memory follows the live texts. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/util/chunkAllocator.h"

class NetStringRef;

class NetStringTable
{
public:
    static constexpr std::uint32_t InitialCapacity = 16;
    static constexpr std::uint32_t BucketCount = 2128;
    static constexpr std::size_t PoolBlockSize = 65536;
    /// Ends the free chain.
    static constexpr std::uint32_t EndOfChain = 0xFFFFFFFF;
    /// First byte of a tag text ("\x01" followed by the id).
    static constexpr char TagMarker = '\x01';
    /// Size of expandTagged's output, terminator included.
    static constexpr std::size_t ExpandBufferSize = 1024;

    /// The process's table; made on first use if start-up has not made it.
    static NetStringTable& get();
    /// The process's table or null; never creates it.
    static NetStringTable* current() { return smGlobal; }
    /// Creates the process's table unless it exists.
    static NetStringTable& create();
    /// Destroys the process's table with every text it holds.
    static void destroy();

    NetStringTable();
    ~NetStringTable() = default;
    NetStringTable(const NetStringTable&) = delete;
    NetStringTable& operator=(const NetStringTable&) = delete;

    /// The id of text (null is the empty text), with one more engine reference.
    std::uint32_t addString(const char* text);
    /// Add one engine or script reference; false (nothing held) for an id
    /// not in use.
    bool holdString(std::uint32_t id);
    bool holdScriptString(std::uint32_t id);
    /// Drops one engine or one script reference.
    void releaseString(std::uint32_t id, bool script);
    /// The text of an id in use, else null.
    const char* lookup(std::uint32_t id) const;
    bool isInUse(std::uint32_t id) const;

    /// Writes into out (ExpandBufferSize bytes) the marker, the id, a blank
    /// and the text with "%1".."%9" replaced by argv[digit - 1] (a tag text's
    /// part after its first blank); "%" and any other character give that
    /// character. The output is always terminated and at most 1,023 long.
    void expandTagged(char* out, std::uint32_t id, std::uint32_t argc, const char* const* argv) const;
    void expandTagged(char* out, const NetStringRef& ref, std::uint32_t argc, const char* const* argv) const;

    /// Turns a script's tagged literal into its tag form, in the literal's
    /// own storage (at least TagTextRoom bytes); a tag form stays as it is.
    static constexpr std::size_t TagTextRoom = 7;
    static void tagTextInPlace(char* text);

    std::uint32_t getCapacity() const { return static_cast<std::uint32_t>(mEntries.size()); }
    std::uint32_t getFirstFree() const { return mFirstFree; }
    std::uint32_t getEngineCount(std::uint32_t id) const;
    std::uint32_t getScriptCount(std::uint32_t id) const;
    /// Blocks held by the text pool.
    std::size_t getPoolBlockCount() const { return mPool.getBlockCount(); }

private:
    struct Entry
    {
        char* text = nullptr;
        std::uint32_t engineCount = 0;
        std::uint32_t scriptCount = 0;
        std::uint32_t next = 0;
        std::uint8_t sizeClass = 0;
    };

    /// Free text space is kept per power-of-two size, from 16 bytes up.
    static constexpr std::size_t SizeClassCount = 40;
    struct FreeText
    {
        FreeText* next;
    };

    static std::uint32_t bucketOf(const char* text);
    void grow();
    void freeEntry(std::uint32_t id);
    char* allocText(std::size_t bytes, std::uint8_t& sizeClass);
    void freeText(char* text, std::uint8_t sizeClass);

    static NetStringTable* smGlobal;

    std::vector<Entry> mEntries;
    std::uint32_t mFirstFree = 1;
    std::uint32_t mBuckets[BucketCount] = {};
    ChunkAllocator mPool;
    FreeText* mFreeTexts[SizeClassCount] = {};
};

/// One engine reference to a string of the process's table.
class NetStringRef
{
public:
    NetStringRef() = default;
    explicit NetStringRef(const char* text);
    /// Holds id; an id not in use gives the empty reference, so the
    /// reference never releases a count it did not take.
    explicit NetStringRef(std::uint32_t id);
    NetStringRef(const NetStringRef& other);
    NetStringRef& operator=(const NetStringRef& other);
    ~NetStringRef();

    std::uint32_t getIndex() const { return mId; }
    /// The text, or null for id 0 and ids not in use.
    const char* getString() const;
    bool isNull() const { return mId == 0; }
    bool operator==(const NetStringRef& other) const { return mId == other.mId; }

private:
    std::uint32_t mId = 0;
};
