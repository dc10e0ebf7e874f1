/*
 * Stores each distinct text once under a small id and counts who still needs it. Adding a text
 * searches its hash bucket, then either raises the engine count of the match or takes an id from
 * the head of the free chain. When both counts of an entry reach zero, its text space goes to a
 * free list and its id returns to the chain. One index field links an entry into its bucket or
 * into the free chain, so it must leave one before joining the other. NetStringRef pairs the holds
 * and releases for engine code.
 */
#include "sim/netStringTable.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "core/strings/stringTable.h"

// Set to null before any constructor runs, so static objects in other files may call get() during
// start-up.
NetStringTable* NetStringTable::smGlobal = nullptr;

NetStringTable& NetStringTable::get()
{
    return smGlobal ? *smGlobal : create();
}

NetStringTable& NetStringTable::create()
{
    if (!smGlobal)
        smGlobal = new NetStringTable();
    return *smGlobal;
}

void NetStringTable::destroy()
{
    delete smGlobal;
    // References that outlive the table find null through current() and skip their release.
    smGlobal = nullptr;
}

NetStringTable::NetStringTable() : mEntries(InitialCapacity), mPool(PoolBlockSize)
{
    // Entry 0 stays out of the chain, which keeps id 0 free to mean no string. With 16 entries the
    // chain runs from 1 to 15.
    for (std::uint32_t i = 1; i + 1 < InitialCapacity; ++i)
        mEntries[i].next = i + 1;
    mEntries[InitialCapacity - 1].next = EndOfChain;
}

std::uint32_t NetStringTable::bucketOf(const char* text)
{
    return StringTable::hashString(text) % BucketCount;
}

std::uint32_t NetStringTable::addString(const char* text)
{
    if (!text)
        text = "";
    const std::uint32_t bucket = bucketOf(text);
    for (std::uint32_t id = mBuckets[bucket]; id != 0; id = mEntries[id].next)
    {
        if (std::strcmp(mEntries[id].text, text) == 0)
        {
            ++mEntries[id].engineCount;
            return id;
        }
    }

    const std::uint32_t id = mFirstFree;
    mFirstFree = mEntries[id].next;
    // Growing when the last free entry is taken keeps the free chain
    // non-empty, so the next add never has to look for room.
    if (mFirstFree == EndOfChain)
        grow();

    // Taken only after grow, which may move the entries and would leave an earlier reference
    // dangling.
    Entry& entry = mEntries[id];
    const std::size_t bytes = std::strlen(text) + 1;
    entry.text = allocText(bytes, entry.sizeClass);
    std::memcpy(entry.text, text, bytes);
    entry.engineCount = 1;
    entry.scriptCount = 0;
    entry.next = mBuckets[bucket];
    mBuckets[bucket] = id;
    return id;
}

// Runs only when the free chain is empty, so pointing its head at the new half loses nothing. From
// 16 entries the table goes to 32, the chain covers 16 to 31, and the next id handed out is 16.
void NetStringTable::grow()
{
    const std::uint32_t oldCapacity = getCapacity();
    const std::uint32_t newCapacity = oldCapacity * 2;
    mEntries.resize(newCapacity);
    for (std::uint32_t i = oldCapacity; i + 1 < newCapacity; ++i)
        mEntries[i].next = i + 1;
    mEntries[newCapacity - 1].next = EndOfChain;
    mFirstFree = oldCapacity;
}

bool NetStringTable::isInUse(std::uint32_t id) const
{
    // A free entry has both counts at zero, so the counts alone tell it from a live one. The range
    // check must come before they are read.
    return id != 0 && id < getCapacity() && (mEntries[id].engineCount != 0 || mEntries[id].scriptCount != 0);
}

bool NetStringTable::holdString(std::uint32_t id)
{
    if (!isInUse(id))
        return false;
    ++mEntries[id].engineCount;
    return true;
}

bool NetStringTable::holdScriptString(std::uint32_t id)
{
    if (!isInUse(id))
        return false;
    ++mEntries[id].scriptCount;
    return true;
}

void NetStringTable::releaseString(std::uint32_t id, bool script)
{
    if (!isInUse(id))
        return;
    Entry& entry = mEntries[id];
    if (!script)
    {
        // Every engine release is matched by a hold; a stray one must not
        // wrap the count and keep a dead entry alive.
        if (entry.engineCount == 0)
            return;
        if (--entry.engineCount != 0 || entry.scriptCount != 0)
            return;
    }
    else
    {
        if (entry.scriptCount == 0)
        {
            Con::errorLine("removeTaggedString failed!  Ref count is already 0 for string: %s", entry.text);
            return;
        }
        if (--entry.scriptCount != 0 || entry.engineCount != 0)
            return;
    }
    freeEntry(id);
}

void NetStringTable::freeEntry(std::uint32_t id)
{
    Entry& entry = mEntries[id];
    // The bucket is computed from the text, so this must precede freeText, which writes its list
    // link over the first bytes. The walk needs no end test because an entry in use is always in
    // its bucket.
    std::uint32_t* link = &mBuckets[bucketOf(entry.text)];
    while (*link != id)
        link = &mEntries[*link].next;
    *link = entry.next;

    freeText(entry.text, entry.sizeClass);
    entry.text = nullptr;
    entry.next = mFirstFree;
    mFirstFree = id;
}

char* NetStringTable::allocText(std::size_t bytes, std::uint8_t& sizeClass)
{
    // Power-of-two classes let freed space serve any later text of the same
    // class, so a peer sending ever new strings cannot grow the pool past
    // what is live at once.
    const std::size_t rounded = std::bit_ceil(bytes < 16 ? std::size_t{16} : bytes);
    // The class is the exponent of the rounded size: 6 bytes take 16 and give class 4, 17 bytes
    // take 32 and give class 5. The 16-byte minimum leaves room for the FreeText link.
    sizeClass = static_cast<std::uint8_t>(std::countr_zero(rounded));
    if (FreeText* reused = mFreeTexts[sizeClass])
    {
        mFreeTexts[sizeClass] = reused->next;
        return reinterpret_cast<char*>(reused);
    }
    return static_cast<char*>(mPool.alloc(rounded));
}

void NetStringTable::freeText(char* text, std::uint8_t sizeClass)
{
    FreeText* node = reinterpret_cast<FreeText*>(text);
    node->next = mFreeTexts[sizeClass];
    mFreeTexts[sizeClass] = node;
}

const char* NetStringTable::lookup(std::uint32_t id) const
{
    return isInUse(id) ? mEntries[id].text : nullptr;
}

std::uint32_t NetStringTable::getEngineCount(std::uint32_t id) const
{
    return id < getCapacity() ? mEntries[id].engineCount : 0;
}

std::uint32_t NetStringTable::getScriptCount(std::uint32_t id) const
{
    return id < getCapacity() ? mEntries[id].scriptCount : 0;
}

void NetStringTable::expandTagged(char* out, const NetStringRef& ref, std::uint32_t argc,
                                  const char* const* argv) const
{
    expandTagged(out, ref.getIndex(), argc, argv);
}

// With id 5, the text "Hi %1, 100%%" and the argument "Bob", the output is the marker, then "5 Hi
// Bob, 100%".
void NetStringTable::expandTagged(char* out, std::uint32_t id, std::uint32_t argc,
                                  const char* const* argv) const
{
    const std::size_t limit = ExpandBufferSize - 1;
    int written = std::snprintf(out, ExpandBufferSize, "%c%u ", TagMarker, id);
    std::size_t pos = written > 0 ? static_cast<std::size_t>(written) : 0;
    const char* text = lookup(id);
    if (!text)
        text = "<NULL>";

    auto put = [&](char c)
    {
        if (pos < limit)
            out[pos++] = c;
    };
    while (*text && pos < limit)
    {
        const char c = *text++;
        if (c != '%')
        {
            put(c);
            continue;
        }
        const char next = *text;
        // A single percent sign at the very end of the text is dropped.
        if (next == '\0')
            break;
        ++text;
        if (next < '1' || next > '9')
        {
            put(next);
            continue;
        }
        // Only one digit is read, so "%10" gives the first argument followed by a 0. A placeholder
        // without an argument leaves nothing in the output.
        const std::uint32_t index = static_cast<std::uint32_t>(next - '1');
        if (index >= argc || !argv[index])
            continue;
        const char* arg = argv[index];
        if (*arg == TagMarker)
        {
            // An expanded tag contributes its text only; one never expanded
            // has no blank and is copied as it is.
            if (const char* blank = std::strchr(arg, ' '))
                arg = blank + 1;
        }
        while (*arg && pos < limit)
            out[pos++] = *arg++;
    }
    out[pos] = '\0';
}

void NetStringTable::tagTextInPlace(char* text)
{
    if (text[0] == TagMarker)
        return;
    // The literal keeps its engine reference for as long as the code lives.
    const std::uint32_t id = get().addString(text);
    // The table has its own copy by now, so the literal may be overwritten. Seven bytes hold the
    // marker, five digits and the terminator.
    std::snprintf(text, TagTextRoom, "%c%u", TagMarker, id);
}

// Null text still takes a real id, that of the empty text, so isNull() is false afterwards.
NetStringRef::NetStringRef(const char* text) : mId(NetStringTable::get().addString(text)) {}

NetStringRef::NetStringRef(std::uint32_t id)
{
    if (id != 0 && NetStringTable::get().holdString(id))
        mId = id;
}

NetStringRef::NetStringRef(const NetStringRef& other) : mId(other.mId)
{
    if (mId != 0)
        NetStringTable::get().holdString(mId);
}

// The new id is held before the old one is released. In the other order, assigning a reference to
// itself while it has the last count would free the entry.
NetStringRef& NetStringRef::operator=(const NetStringRef& other)
{
    if (other.mId != 0)
        NetStringTable::get().holdString(other.mId);
    if (mId != 0)
        if (NetStringTable* table = NetStringTable::current())
            table->releaseString(mId, false);
    mId = other.mId;
    return *this;
}

NetStringRef::~NetStringRef()
{
    if (mId != 0)
        if (NetStringTable* table = NetStringTable::current())
            table->releaseString(mId, false);
}

const char* NetStringRef::getString() const
{
    NetStringTable* table = NetStringTable::current();
    return table ? table->lookup(mId) : nullptr;
}
