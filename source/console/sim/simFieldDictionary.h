// The dynamic fields of one simulation object: fields its class does not
// declare, kept as private text copies in a small fixed hash table, each with
// an optional console type for display and persistence. A number a script
// stores stays a number until something reads the field as a text; every
// text reader goes through Entry::value(), which makes the text then.
//
// Contract: names are interned and compared by pointer (interning ignores
// case, so Foo and foo are one field). Setting a field to null or the empty
// text removes it. Entries come from one process-wide pool. Main thread only;
// no locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/runtime/scriptNumbers.h"
#include "core/strings/stringTable.h"

class ConsoleBaseType;
class SimObject;
class Stream;
class String;

class SimFieldDictionary
{
public:
    /// Fixed: objects carry few dynamic fields, so the table never grows.
    static constexpr std::uint32_t HashTableSize = 19;
    /// Block size of the process-wide entry pool.
    static constexpr std::uint32_t EntryBlockSize = 16376;
    /// Longest line printFields prints.
    static constexpr std::uint32_t MaxPrintLine = 4096;

    struct Entry
    {
        InternedString slotName;
        /// The value as text, made first when it is owed; null for an entry
        /// that only carries a type. Main thread only, as the entries are.
        /// Forced inline: every field read takes it, and a call would cost
        /// more than its test.
        __attribute__((always_inline)) const char* value() const
        {
            if (knownNumbers & TextOwed) [[unlikely]]
                writeOwedText();
            return buffer;
        }
        /// Owned buffer of the text; null for an entry that only carries a
        /// type. Its bytes are no text while the text is owed: read the
        /// value through value().
        char* buffer;
        Entry* next;
        /// Null for plain text.
        ConsoleBaseType* type;
        /// Bytes of the value's buffer: a new value that fits is stored in place.
        std::uint32_t capacity;
        /// The buffer of a value shorter than its size (flags, numbers, ids,
        /// most values): such a value costs no allocation of its own.
        char shortText[16];
        /// What the value reads as a number, once read or stored as one
        /// (KnownInt, KnownFloat): a field holding a counter or a place is
        /// read as a number far more often than it changes. Every change of
        /// the value forgets them; only the dictionary changes values.
        /// TextOwed and HeldFloat say how the value was stored.
        mutable std::uint8_t knownNumbers;
        struct Readings
        {
            /// The value read as strtol reads it, cut to 32 bits.
            std::uint32_t integer;
            /// The value read as atof reads it, in single precision.
            float number;
        };
        union
        {
            mutable Readings known;
            /// With HeldFloat: the number stored, whose readings are those
            /// of its text.
            mutable double heldFloat;
        };

    private:
        friend class SimFieldDictionary;
        /// Prints the number held into the buffer, as the store would have.
        void writeOwedText() const;
    };
    static constexpr std::uint8_t KnownInt = 1;
    static constexpr std::uint8_t KnownFloat = 2;
    /// The value was stored as a number (the int32 its integer reading is,
    /// or with HeldFloat a double) and its text is made when first read:
    /// scripts store numbers into fields far more often than anything
    /// reads them as texts. Until then the buffer holds an earlier text.
    static constexpr std::uint8_t TextOwed = 4;
    static constexpr std::uint8_t HeldFloat = 8;
    /// With KnownInt: the text is exactly "%d" of the integer reading, a
    /// number below 2^31 (an id, a flag, a count), as the interpreter
    /// learns when it first passes the field on as a number.
    static constexpr std::uint8_t KnownDigits = 16;

    /// The entry's value reads as integer and number.
    static void rememberNumbers(const Entry* entry, std::uint32_t integer, float number)
    {
        entry->known = {integer, number};
        entry->knownNumbers = KnownInt | KnownFloat;
    }

    /// The value read as textToInt and textToFloat read its text, learnt
    /// on the first reading and kept until the value changes.
    static std::uint32_t intOf(const Entry& entry)
    {
        if (!(entry.knownNumbers & KnownInt))
            learnNumbers(entry);
        return entry.known.integer;
    }
    static float floatOf(const Entry& entry)
    {
        if (!(entry.knownNumbers & KnownFloat))
            learnNumbers(entry);
        return entry.known.number;
    }

    /// Stores the number into the entry as a store of "%d" of it would,
    /// without its text: the text is made when it is first read. False
    /// (nothing changed) when the entry has no value buffer to keep it.
    static bool storeIntInPlace(Entry* entry, std::int32_t number)
    {
        if (!holdsNumber(entry))
            return false;
        rememberNumbers(entry, static_cast<std::uint32_t>(number), static_cast<float>(number));
        entry->knownNumbers |= TextOwed;
        return true;
    }
    /// storeIntInPlace of "%g" of the number. A whole number below a
    /// million prints as its digits, and is held as one.
    static bool storeFloatInPlace(Entry* entry, double number)
    {
        if (ScriptNumbers::printsAsWhole(number))
            return storeIntInPlace(entry, static_cast<std::int32_t>(number));
        if (!holdsNumber(entry))
            return false;
        // Its readings are those of its six-digit text, learnt when read.
        entry->heldFloat = number;
        entry->knownNumbers = TextOwed | HeldFloat;
        return true;
    }

    SimFieldDictionary();
    ~SimFieldDictionary();
    /// Dictionaries come from a pool of their own: every object given a
    /// dynamic field makes one, and most objects are made and deleted in
    /// numbers. Main thread only, as the dictionaries are.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);
    SimFieldDictionary(const SimFieldDictionary&) = delete;
    SimFieldDictionary& operator=(const SimFieldDictionary&) = delete;

    /// A non-empty value replaces or creates the entry; null or empty removes it.
    void setFieldValue(InternedString slotName, const char* value);
    /// setFieldValue of the name whose entry findDynamicField gave (null
    /// when it has none): a new field is made with no second lookup.
    void setFieldValueOf(Entry* entry, InternedString slotName, const char* value)
    {
        if (!value || !*value)
            setFieldValue(slotName, value);
        else
            storeValue(getHashValue(slotName), entry, slotName, value);
    }
    /// The value text or null.
    const char* getFieldValue(InternedString slotName) const;
    /// Inline: every field read and store of a script asks it.
    Entry* findDynamicField(InternedString slotName) const
    {
        return findDynamicFieldInBucket(getHashValue(slotName), slotName);
    }
    /// findDynamicField of a name whose bucket (getHashValue) is known.
    Entry* findDynamicFieldInBucket(std::uint32_t bucket, InternedString slotName) const
    {
        for (Entry* walk = mHashTable[bucket]; walk; walk = walk->next)
            if (walk->slotName == slotName)
                return walk;
        return nullptr;
    }
    /// Interns the name first.
    Entry* findDynamicField(const String& slotName) const;

    /// Sets the entry's type, creating a valueless entry when there is none.
    void setFieldType(InternedString slotName, ConsoleBaseType* type);
    /// -1 or an unregistered id means no type.
    void setFieldType(InternedString slotName, std::int32_t typeId);
    /// Exact, case-sensitive type name; an unknown name means no type.
    void setFieldType(InternedString slotName, const char* typeName);
    /// The entry's type id; the string type's id when untyped or absent.
    std::int32_t getFieldType(InternedString slotName) const;

    /// Copies every entry of other, types included.
    void assignFrom(const SimFieldDictionary* other);

    /// Writes the fields that are not static fields of the object's class and
    /// that its write filter accepts, sorted by name without case, as
    /// assignments indented (tabStop + 1) * 3 spaces (none for -1).
    void writeFields(SimObject* object, Stream& stream, std::int32_t tabStop);
    /// Lists the same fields (no write filter) on the console.
    void printFields(SimObject* object);

    std::int32_t getNumFields() const { return mNumFields; }
    /// Renewed with every insertion, removal and copy, not with value
    /// updates, from one process-wide count: no two dictionaries (even one
    /// made where another was freed) share a version, so a version seen
    /// again means the same entries.
    std::uint32_t getVersion() const { return mVersion; }

    /// Stores a non-empty value into the entry in place when its buffer
    /// keeps it; false (nothing changed) otherwise, for setFieldValue.
    bool replaceValueInPlace(Entry* entry, const char* value)
    {
        // One character (a flag, a state, a small counter), the most common
        // value, is answered here; read before anything is written, as the
        // value may be the entry's own. A field not there yet (every field
        // a declaration makes) is answered here too.
        if (!entry || !entry->buffer)
            return false;
        if (value && value[0] && !value[1])
            return replaceWithCharInPlace(entry, value[0]);
        return replaceLongerValueInPlace(entry, value);
    }

    /// replaceValueInPlace of the one-character text of only (not the
    /// end), for a writer that has the character rather than a text.
    static bool replaceWithCharInPlace(Entry* entry, char only)
    {
        if (!entry || !entry->buffer || !keepsBuffer(entry->capacity, 1))
            return false;
        entry->buffer[0] = only;
        entry->buffer[1] = 0;
        const std::uint32_t digit = static_cast<std::uint32_t>(static_cast<unsigned char>(only)) - '0';
        if (digit <= 9)
            rememberNumbers(entry, digit, static_cast<float>(digit));
        else
            entry->knownNumbers = 0;
        return true;
    }

    /// Interned names are compared by pointer, so the pointer's bits hash.
    static std::uint32_t getHashValue(InternedString slotName)
    {
        const auto pointerBits = reinterpret_cast<std::uintptr_t>(slotName.c_str());
        return static_cast<std::uint32_t>(pointerBits >> 2) % HashTableSize;
    }

    /// Scripts read and write the same few dynamic fields of the same
    /// objects over and over. A memo keeps, for a dictionary version and a
    /// name that is no static field of the owning object's class, the entry
    /// found (null when the field is absent). Versions are never shared (see
    /// getVersion), so a memo whose version matches is the answer; value
    /// updates keep the entry. SimObject fills and reads them.
    struct FieldMemo
    {
        const SimFieldDictionary* dictionary;
        std::uint32_t version;
        const char* name;
        Entry* entry;
    };
    static constexpr std::uint32_t FieldMemoCount = 512;
    static FieldMemo smFieldMemos[FieldMemoCount];

    /// The memo slot of the name in this dictionary.
    FieldMemo& fieldMemo(InternedString name) const
    {
        const auto bits =
            reinterpret_cast<std::uintptr_t>(name.c_str()) ^ (reinterpret_cast<std::uintptr_t>(this) >> 4);
        return smFieldMemos[(bits >> 3) & (FieldMemoCount - 1)];
    }
    /// The memo of the name when one holds for this dictionary, else null.
    const FieldMemo* heldFieldMemo(InternedString name) const
    {
        const FieldMemo& memo = fieldMemo(name);
        return memo.name == name.c_str() && memo.dictionary == this && memo.version == mVersion ? &memo
                                                                                                : nullptr;
    }

private:
    friend class SimFieldDictionaryIterator;

    /// Buffer bytes for a text of length characters: rounded up so that a
    /// field flipping between short values keeps its buffer.
    static constexpr std::size_t valueCapacity(std::size_t length)
    {
        return (length + 16) & ~std::size_t(15);
    }
    /// A value buffer worth keeping for a text of length characters: it
    /// fits, and a long text once stored does not pin its buffer to a short
    /// one.
    static constexpr bool keepsBuffer(std::uint32_t capacity, std::size_t length)
    {
        return length < capacity && capacity <= valueCapacity(length) * 2;
    }

    /// replaceValueInPlace for every value but one character.
    bool replaceLongerValueInPlace(Entry* entry, const char* value);
    /// Reads the entry's text as a number both ways.
    static void learnNumbers(const Entry& entry);
    /// The entry can hold a number in place of its text: it has a value
    /// buffer, which keeps the number's text when it is made (a long one
    /// gives way to the short buffer).
    static bool holdsNumber(Entry* entry)
    {
        if (!entry || !entry->buffer)
            return false;
        if (entry->buffer != entry->shortText && !keepsBuffer(entry->capacity, kLongestNumberText))
            useShortBuffer(entry);
        return true;
    }
    static void useShortBuffer(Entry* entry);
    /// Characters of the longest text a number stored prints as ("%g" of
    /// -1.17549e-308, "%d" of -2147483648).
    static constexpr std::size_t kLongestNumberText = 13;

    /// setFieldValue of a non-empty value, with walk the name's entry in
    /// bucket or null when it has none.
    void storeValue(std::uint32_t bucket, Entry* walk, InternedString slotName, const char* value);
    Entry* addEntry(std::uint32_t bucket, InternedString slotName, ConsoleBaseType* type, char* value,
                    std::uint32_t capacity);
    void freeEntry(Entry* entry);

    Entry* mHashTable[HashTableSize];
    /// Bit b is set while bucket b holds an entry.
    std::uint32_t mUsedBuckets = 0;
    std::int32_t mNumFields = 0;
    std::uint32_t mVersion;
};

/// Visits buckets 0 to 18, each chain from its head (newest entry first).
class SimFieldDictionaryIterator
{
public:
    explicit SimFieldDictionaryIterator(const SimFieldDictionary* dictionary);

    /// The current entry, or null at the end.
    SimFieldDictionary::Entry* operator*() const { return mEntry; }
    /// Moves on and returns the new current entry (null at the end).
    SimFieldDictionary::Entry* operator++();

private:
    const SimFieldDictionary* mDictionary;
    std::int32_t mHashIndex = -1;
    SimFieldDictionary::Entry* mEntry = nullptr;
};
