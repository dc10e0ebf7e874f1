// The process-wide table of interned names. Equal names (without regard to
// case unless a caller asks otherwise) share one permanent text, so the engine
// compares class, field and script names by pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

#include "core/util/chunkAllocator.h"

/// A name owned by the string table. Two InternedStrings are equal exactly
/// when they point at the same entry, which is what makes name comparison a
/// pointer comparison; comparing with a raw text is refused at compile time
/// because it would silently compare addresses. A default one is null.
class InternedString
{
public:
    constexpr InternedString() noexcept = default;
    constexpr InternedString(std::nullptr_t) noexcept {}

    constexpr const char* c_str() const noexcept { return mText; }
    constexpr operator const char*() const noexcept { return mText; }
    constexpr bool isNull() const noexcept { return mText == nullptr; }

    friend constexpr bool operator==(InternedString a, InternedString b) noexcept
    {
        return a.mText == b.mText;
    }
    friend constexpr bool operator==(InternedString a, std::nullptr_t) noexcept { return a.mText == nullptr; }
    friend bool operator==(InternedString, const char*) = delete;

private:
    friend class StringTable;
    constexpr explicit InternedString(const char* text) noexcept : mText(text) {}

    const char* mText = nullptr;
};

/// Interns names. Entries are never removed and their texts never move, so
/// a returned InternedString stays valid as long as the table lives (for the
/// global table: the life of the process).
///
/// Thread: the table takes no lock. Inserting happens on the thread that
/// created the table (checked in debug builds); returned entries are
/// immutable and may be read from any thread.
class StringTable
{
public:
    /// Creates the global table unless it exists; returns it. Never destroyed.
    static StringTable* create();
    /// The global table, created on first use.
    static StringTable& get()
    {
        if (!smGlobal)
            create();
        return *smGlobal;
    }

    /// A private table (the global one comes from create).
    StringTable();
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    /// The entry equal to text (byte for byte with caseSensitive, otherwise
    /// ignoring case), added when absent. Null is the empty text. The first
    /// spelling inserted is the one stored: "Foo" then "FOO" gives "Foo".
    InternedString insert(const char* text, bool caseSensitive = false);
    /// Interns the first length characters of text (fewer when text ends
    /// before). Any length is accepted.
    InternedString insertn(const char* text, std::size_t length, bool caseSensitive = false);
    /// The entry equal to text ignoring case, or null; never inserts.
    InternedString lookup(const char* text) const;
    /// The entry equal, ignoring case, to the first length characters of text
    /// and exactly that long, or null.
    InternedString lookupn(const char* text, std::size_t length) const;

    /// Told before a text new to the table is stored. Returns true when it
    /// inserted texts itself (it is then no longer registered), so the text
    /// is looked for again. One listener at a time; null removes it.
    using NewTextListener = bool (*)(void* context, const char* text, std::size_t length);
    void setNewTextListener(NewTextListener listener, void* context)
    {
        mNewTextListener = listener;
        mNewTextContext = context;
    }
    void* getNewTextContext() const { return mNewTextListener ? mNewTextContext : nullptr; }

    /// True once a case-sensitive insert has stored a text that another
    /// entry already holds in a different case: until then every entry is
    /// the only spelling of its text and a lookup of it finds itself.
    bool hasCaseVariants() const { return mHasCaseVariants; }

    /// The length of an entry's text, kept beside it: no walk of the text.
    /// Null has none.
    static std::uint32_t lengthOf(InternedString name)
    {
        return name.isNull() ? 0 : reinterpret_cast<const Node*>(name.c_str())[-1].length;
    }

    /// The case-blind hash of an entry's text (not null), kept beside it:
    /// the same for the same text wherever the entry lies and in every run,
    /// so caches keyed by it behave alike whatever the heap's layout.
    static std::uint32_t hashOfEntry(const char* entryText)
    {
        return reinterpret_cast<const Node*>(entryText)[-1].hash;
    }

    /// The interned empty text.
    InternedString getEmptyName() const { return mEmpty; }
    std::uint32_t getEntryCount() const { return mEntryCount; }
    std::uint32_t getBucketCount() const { return mBucketCount; }

    /// Case-blind hash of a zero-terminated text; 0xFFFFFFFF for null.
    static std::uint32_t hashString(const char* text);
    /// The same over at most length bytes (stopping at a terminator).
    static std::uint32_t hashStringn(const char* text, std::size_t length);

private:
    /// One allocation per entry: the chain link, the bucket hash and length
    /// (so a chain walk and a rehash rarely touch other texts), then the text.
    struct Node
    {
        Node* next;
        std::uint32_t hash;
        std::uint32_t length;
        /// The text follows the node in the same allocation.
        char* text() { return reinterpret_cast<char*>(this + 1); }
        const char* text() const { return reinterpret_cast<const char*>(this + 1); }
    };

    /// Common core of insert and insertn: text holds at least length bytes
    /// with no terminator among them.
    InternedString insertWithLength(const char* text, std::size_t length, bool caseSensitive);
    InternedString lookupWithLength(const char* text, std::size_t length) const;
    void grow();
    void checkThread() const;

    static StringTable* smGlobal;

    Node** mBuckets = nullptr;
    std::uint32_t mBucketCount = 0;
    std::uint32_t mEntryCount = 0;
    ChunkAllocator mAllocator;
    InternedString mEmpty;
    std::thread::id mOwner;
    NewTextListener mNewTextListener = nullptr;
    void* mNewTextContext = nullptr;
    bool mHasCaseVariants = false;
};
