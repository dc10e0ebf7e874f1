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

/// Eight bytes with the ASCII capitals lowered (other bytes as they are).
inline std::uint64_t foldedWord(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    const std::uint64_t low7 = word & ~highs;
    // A byte's high bit: at least 'A', then above 'Z' (bytes from 0x80 never count).
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * ones;
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * ones;
    const std::uint64_t capitals = atLeastA & ~aboveZ & ~word & highs;
    return word | (capitals >> 2);
}

/// Bucket choice only: a case-folded hash of the text's words with a final
/// mix. Interning hashes every name a script or a class registration passes,
/// most of them hits, so the text is read eight bytes at a time; nothing
/// observable depends on buckets (every spelling of a text shares one, as
/// the case-blind hash puts them together).
inline std::uint32_t bucketHash(const char* text, std::size_t length)
{
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= length; i += 8)
    {
        std::uint64_t word;
        std::memcpy(&word, text + i, 8);
        hash = (hash ^ foldedWord(word)) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 32;
    }
    if (i < length)
    {
        // The last one to seven bytes, in at most three loads.
        std::uint64_t word = 0;
        std::size_t shift = 0;
        if (length - i >= 4)
        {
            std::uint32_t four;
            std::memcpy(&four, text + i, 4);
            word = four;
            i += 4;
            shift = 32;
        }
        if (length - i >= 2)
        {
            std::uint16_t two;
            std::memcpy(&two, text + i, 2);
            word |= std::uint64_t(two) << shift;
            i += 2;
            shift += 16;
        }
        if (i < length)
            word |= std::uint64_t(static_cast<unsigned char>(text[i])) << shift;
        hash = (hash ^ foldedWord(word)) * 0xff51afd7ed558ccdull;
    }
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    hash ^= hash >> 29;
    return static_cast<std::uint32_t>(hash);
}

/// True when the stored entry is exactly length bytes long and equal to text
/// over them (ignoring case unless caseSensitive). Neither holds a
/// terminator within length bytes.
bool entryMatches(const char* entry, const char* text, std::size_t length, bool caseSensitive)
{
    // Most lookups spell a name as it was stored.
    if (std::memcmp(entry, text, length) == 0)
        return entry[length] == '\0';
    // ASCII letters fold alike under strncasecmp in the C locale the engine runs in.
    return !caseSensitive && strncasecmp(entry, text, length) == 0 && entry[length] == '\0';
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
