// The process-wide table of interned names.
#include "core/strings/stringTable.h"

#include <cassert>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{
constexpr std::uint32_t InitialBucketCount = 29;
constexpr std::size_t TextBlockSize = 16376;

struct HashTableInit
{
    std::uint32_t entries[256];

    HashTableInit()
    {
        // Lower-cased before squaring so that names differing only in case
        // share a bucket. Bytes from 0x80 count as negative (signed char), and
        // are never case-folded.
        for (int b = 0; b < 256; ++b)
        {
            const int value = b < 0x80 ? std::tolower(b) : b - 256;
            entries[b] = static_cast<std::uint32_t>(value * value);
        }
    }
};

const std::uint32_t* hashEntries()
{
    static const HashTableInit table;
    return table.entries;
}

/// Bucket choice only: a case-folded FNV-1a with a final mix. The shift-xor
/// hash of hashString gives long runs of similar names ("$t1"…"$t999999") few
/// distinct values and so long chains; nothing observable depends on buckets.
std::uint32_t bucketHash(const char* text, std::size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < length && p[i]; ++i)
    {
        const unsigned char c = p[i];
        hash = (hash ^ (c >= 'A' && c <= 'Z' ? c | 0x20 : c)) * 16777619u;
    }
    hash ^= hash >> 16;
    hash *= 0x7feb352du;
    hash ^= hash >> 15;
    return hash;
}

/// True when the stored entry is exactly length bytes long and equal to text
/// over them (ignoring case unless caseSensitive).
bool entryMatches(const char* entry, const char* text, std::size_t length, bool caseSensitive)
{
    // Most chain neighbours differ in their first letter (ASCII letters fold
    // alike under strncasecmp in the C locale the engine runs in).
    const auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c | 0x20 : c; };
    if (length && fold(static_cast<unsigned char>(*entry)) != fold(static_cast<unsigned char>(*text)))
        return false;
    const int diff = caseSensitive ? std::strncmp(entry, text, length) : strncasecmp(entry, text, length);
    return diff == 0 && entry[length] == '\0';
}
} // namespace

StringTable* StringTable::smGlobal = nullptr;

StringTable* StringTable::create()
{
    if (!smGlobal)
        smGlobal = new StringTable();
    return smGlobal;
}

StringTable::StringTable() : mAllocator(TextBlockSize), mOwner(std::this_thread::get_id())
{
    mBucketCount = InitialBucketCount;
    mBuckets = new Node*[mBucketCount]();
    mEmpty = insert("");
}

StringTable::~StringTable()
{
    delete[] mBuckets;
}

void StringTable::checkThread() const
{
    // Inserts mutate the chains without a lock; a second thread doing so would
    // corrupt them silently, so catch it where it starts.
    assert(std::this_thread::get_id() == mOwner && "StringTable: insert from a thread other than its owner");
}

std::uint32_t StringTable::hashString(const char* text)
{
    if (!text)
        return 0xFFFFFFFFu;
    const std::uint32_t* table = hashEntries();
    std::uint32_t hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        hash = (hash << 1) ^ table[*p];
    return hash;
}

std::uint32_t StringTable::hashStringn(const char* text, std::size_t length)
{
    if (!text)
        return 0xFFFFFFFFu;
    const std::uint32_t* table = hashEntries();
    std::uint32_t hash = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; i < length && p[i]; ++i)
        hash = (hash << 1) ^ table[p[i]];
    return hash;
}

InternedString StringTable::insert(const char* text, bool caseSensitive)
{
    if (!text)
        text = "";
    return insertWithLength(text, std::strlen(text), caseSensitive);
}

InternedString StringTable::insertn(const char* text, std::size_t length, bool caseSensitive)
{
    // Works on the counted text directly rather than through a fixed copy
    // buffer, so a long length can neither overrun a buffer nor be cut short.
    if (!text)
        text = "";
    return insertWithLength(text, strnlen(text, length), caseSensitive);
}

InternedString StringTable::insertWithLength(const char* text, std::size_t length, bool caseSensitive)
{
    checkThread();
    const std::uint32_t hash = bucketHash(text, length);
    Node** link = &mBuckets[hash % mBucketCount];
    bool variant = false;
    for (; *link; link = &(*link)->next)
    {
        const Node* node = *link;
        if (node->hash == hash && node->length == length)
        {
            if (entryMatches(node->text(), text, length, caseSensitive))
                return InternedString(node->text());
            // The case-blind hash puts every spelling of a text in one chain.
            variant = variant || (caseSensitive && entryMatches(node->text(), text, length, false));
        }
    }
    if (mNewTextListener && mNewTextListener(mNewTextContext, text, length))
        return insertWithLength(text, length, caseSensitive);

    Node* node = static_cast<Node*>(mAllocator.alloc(sizeof(Node) + length + 1));
    node->next = nullptr;
    node->hash = hash;
    node->length = static_cast<std::uint32_t>(length);
    std::memcpy(node->text(), text, length);
    node->text()[length] = '\0';
    *link = node;
    mHasCaseVariants = mHasCaseVariants || variant;

    ++mEntryCount;
    if (mEntryCount > 2 * mBucketCount)
        grow();
    return InternedString(node->text());
}

void StringTable::grow()
{
    // The order of the relinking decides which of two case variants a later
    // case-blind insert finds first; it is kept deliberately.
    Node* all = nullptr;
    for (std::uint32_t i = 0; i < mBucketCount; ++i)
    {
        Node* node = mBuckets[i];
        while (node)
        {
            Node* next = node->next;
            node->next = all;
            all = node;
            node = next;
        }
    }

    delete[] mBuckets;
    mBucketCount = mBucketCount * 4 - 1;
    mBuckets = new Node*[mBucketCount]();

    while (all)
    {
        Node* next = all->next;
        Node*& chain = mBuckets[all->hash % mBucketCount];
        all->next = chain;
        chain = all;
        all = next;
    }
}

InternedString StringTable::lookupWithLength(const char* text, std::size_t length) const
{
    const std::uint32_t hash = bucketHash(text, length);
    for (const Node* node = mBuckets[hash % mBucketCount]; node; node = node->next)
        if (node->hash == hash && node->length == length && entryMatches(node->text(), text, length, false))
            return InternedString(node->text());
    return InternedString();
}

InternedString StringTable::lookup(const char* text) const
{
    if (!text)
        text = "";
    return lookupWithLength(text, std::strlen(text));
}

InternedString StringTable::lookupn(const char* text, std::size_t length) const
{
    if (!text)
        text = "";
    return lookupWithLength(text, strnlen(text, length));
}
