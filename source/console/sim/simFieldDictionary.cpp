// Dynamic field storage: the fixed hash table, its pooled entries and the two
// text forms of the fields.
#include "console/sim/simFieldDictionary.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/scriptNumbers.h"
#include "console/sim/simObject.h"
#include "core/stream/stream.h"
#include "core/strings/stringFunctions.h"
#include "core/util/chunkAllocator.h"
#include "core/util/str.h"
#include "core/util/tVector.h"

namespace
{
// Entries of every dictionary come from here; the blocks live until exit.
struct EntryPool
{
    ChunkAllocator allocator{SimFieldDictionary::EntryBlockSize};
    // Freed entries linked through next; addEntry takes from here before it asks the allocator for
    // new memory.
    SimFieldDictionary::Entry* freeList = nullptr;
};

// The pool is never destroyed, so a dictionary destroyed late during program exit can still hand
// its entries back.
EntryPool& entryPool()
{
    static EntryPool* pool = new EntryPool;
    return *pool;
}

/// Versions of every dictionary come from here (see getVersion).
std::uint32_t gFieldDictionaryVersions = 0;

// One counter serves all dictionaries, so a dictionary built in the memory of a freed one still
// gets a different number.
std::uint32_t nextDictionaryVersion()
{
    return ++gFieldDictionaryVersions;
}

ConsoleBaseType* stringType()
{
    return ConsoleBaseType::getType(TypeString);
}

/// The entries to write or print: not static fields of the object's class,
/// sorted by name without case.
void collectDynamicOnly(const SimFieldDictionary* dictionary, SimObject* object,
                        Vector<SimFieldDictionary::Entry*>& out)
{
    for (SimFieldDictionaryIterator it(dictionary); *it; ++it)
    {
        SimFieldDictionary::Entry* entry = *it;
        if (object && object->isField(entry->slotName, true, false))
            continue;
        out.push_back(entry);
    }
    // The walk yields entries in bucket order, which is no useful order for a reader, hence the
    // sort.
    std::sort(out.begin(), out.end(),
              [](const SimFieldDictionary::Entry* a, const SimFieldDictionary::Entry* b)
              { return strcasecmp(a->slotName.c_str(), b->slotName.c_str()) < 0; });
}

/// The escaped form of text in a buffer the caller frees (four characters
/// per source character at most).
char* escapedCopy(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    // Two characters need at most 2 * 4 + 1 = 9 bytes, the last one for the terminator. A null
    // text is treated as an empty one.
    char* buffer = static_cast<char*>(std::malloc(length * 4 + 1));
    if (!buffer)
        return nullptr;
    expandEscapes(buffer, text ? text : "");
    return buffer;
}
} // namespace

SimFieldDictionary::FieldMemo SimFieldDictionary::smFieldMemos[SimFieldDictionary::FieldMemoCount] = {};

SimFieldDictionary::SimFieldDictionary() : mVersion(nextDictionaryVersion())
{
    for (Entry*& head : mHashTable)
        head = nullptr;
}

SimFieldDictionary::~SimFieldDictionary()
{
    // Most objects carry a few fields: only the buckets holding them are
    // visited, and each chain goes back to the pool whole, in front of its
    // free entries. Only value buffers of their own are freed: addEntry
    // sets every member a reused entry is read by.
    EntryPool& pool = entryPool();
    // Each round handles the lowest set bit and then clears it: a mask of binary 10100 visits
    // bucket 2, then bucket 4.
    for (std::uint32_t used = mUsedBuckets; used; used &= used - 1)
    {
        Entry* const head = mHashTable[std::countr_zero(used)];
        if (!head)
            continue;
        Entry* last = head;
        for (;;)
        {
            // A short value lies inside the entry itself and must not be freed. An entry with a
            // type but no value has a null buffer, which free ignores.
            if (last->buffer != last->shortText)
                std::free(last->buffer);
            if (!last->next)
                break;
            last = last->next;
        }
        // The last entry is joined to the old free list and the head becomes its new start, so the
        // chain is returned without relinking each entry.
        last->next = pool.freeList;
        pool.freeList = head;
    }
}

namespace
{
/// Freed dictionaries, linked through their first bytes, for the next ones.
struct DictionaryPool
{
    ChunkAllocator allocator{SimFieldDictionary::EntryBlockSize};
    void* freeList = nullptr;
};

DictionaryPool& dictionaryPool()
{
    static DictionaryPool* pool = new DictionaryPool;
    return *pool;
}
} // namespace

void* SimFieldDictionary::operator new(std::size_t size)
{
    DictionaryPool& pool = dictionaryPool();
    // The pool holds blocks of exactly one size; a derived class of another size goes to the
    // global allocator. operator delete makes the same test, so memory returns to where it came
    // from.
    if (size != sizeof(SimFieldDictionary))
        return ::operator new(size);
    if (void* memory = pool.freeList)
    {
        pool.freeList = *static_cast<void**>(memory);
        return memory;
    }
    return pool.allocator.alloc(size);
}

void SimFieldDictionary::operator delete(void* memory, std::size_t size)
{
    if (!memory)
        return;
    if (size != sizeof(SimFieldDictionary))
    {
        ::operator delete(memory);
        return;
    }
    // The destructor has already run, so the first bytes of the block are free to hold the link
    // that operator new reads.
    DictionaryPool& pool = dictionaryPool();
    *static_cast<void**>(memory) = pool.freeList;
    pool.freeList = memory;
}

// Puts a new entry at the front of its bucket and takes ownership of value. It does not look for
// an existing entry of that name, so callers search first. Pool memory is not constructed, so the
// members are assigned by hand.
SimFieldDictionary::Entry* SimFieldDictionary::addEntry(std::uint32_t bucket, InternedString slotName,
                                                        ConsoleBaseType* type, char* value,
                                                        std::uint32_t capacity)
{
    EntryPool& pool = entryPool();
    Entry* entry = pool.freeList;
    if (entry)
        pool.freeList = entry->next;
    else
        entry = static_cast<Entry*>(pool.allocator.alloc(sizeof(Entry)));
    entry->slotName = slotName;
    entry->type = type;
    entry->buffer = value;
    entry->capacity = value ? capacity : 0;
    entry->knownNumbers = 0;
    entry->next = mHashTable[bucket];
    mHashTable[bucket] = entry;
    // Without this bit the destructor would not visit the bucket, and its entries would not return
    // to the pool.
    mUsedBuckets |= 1u << bucket;
    ++mNumFields;
    // The version changes when an entry is added or removed; overwriting the value or type of an
    // existing entry leaves it alone.
    mVersion = nextDictionaryVersion();
    return entry;
}

// The caller must have unlinked the entry from its bucket already, since next is reused here for
// the free list.
void SimFieldDictionary::freeEntry(Entry* entry)
{
    if (entry->buffer != entry->shortText)
        std::free(entry->buffer);
    entry->buffer = nullptr;
    entry->capacity = 0;
    entry->knownNumbers = 0;
    entry->type = nullptr;
    entry->slotName = nullptr;
    EntryPool& pool = entryPool();
    entry->next = pool.freeList;
    pool.freeList = entry;
}

SimFieldDictionary::Entry* SimFieldDictionary::findDynamicField(const String& slotName) const
{
    return findDynamicField(StringTable::get().insert(slotName.c_str()));
}

void SimFieldDictionary::setFieldValue(InternedString slotName, const char* value)
{
    const std::uint32_t bucket = getHashValue(slotName);
    // link addresses the pointer that leads to walk, so the removal below works the same for the
    // first entry of a chain and for later ones.
    Entry** link = &mHashTable[bucket];
    Entry* walk = *link;
    while (walk && walk->slotName != slotName)
    {
        link = &walk->next;
        walk = *link;
    }

    // Storing a null or empty value means removing the field, and its type goes with it. Removing
    // a field that does not exist changes nothing.
    if (!value || !*value)
    {
        if (walk)
        {
            *link = walk->next;
            freeEntry(walk);
            // The bit may go only when the chain is empty; other fields can share the bucket.
            if (!mHashTable[bucket])
                mUsedBuckets &= ~(1u << bucket);
            --mNumFields;
            mVersion = nextDictionaryVersion();
        }
        return;
    }
    storeValue(bucket, walk, slotName, value);
}

void SimFieldDictionary::storeValue(std::uint32_t bucket, Entry* walk, InternedString slotName,
                                    const char* value)
{
    // Scripts update the same fields over and over; the value may be (a
    // part of) the entry's own text, hence the move.
    const std::size_t length = std::strlen(value);
    if (walk && walk->buffer && keepsBuffer(walk->capacity, length))
    {
        std::memmove(walk->buffer, value, length + 1);
        // Numbers remembered for the old text no longer apply. This reset belongs to every path
        // that changes the text.
        walk->knownNumbers = 0;
        return;
    }
    const std::size_t capacity = valueCapacity(length);
    // A capacity equal to that of shortText means the value is kept inside the entry and needs no
    // allocation. sizeof does not evaluate walk, which may be null here.
    if (capacity == sizeof(walk->shortText))
    {
        // Copied before an old buffer goes: the value may lie in it.
        Entry* entry = walk ? walk : addEntry(bucket, slotName, nullptr, nullptr, 0);
        std::memcpy(entry->shortText, value, length + 1);
        // A new entry has no buffer to free.
        if (entry->buffer && entry->buffer != entry->shortText)
            std::free(entry->buffer);
        entry->buffer = entry->shortText;
        entry->capacity = static_cast<std::uint32_t>(capacity);
        entry->knownNumbers = 0;
        return;
    }
    // Entries record their capacity in 32 bits, so a larger one is handled like a failed
    // allocation: an error is printed and the old value stays.
    char* copy = capacity <= 0xFFFFFFFFu ? static_cast<char*>(std::malloc(capacity)) : nullptr;
    if (!copy)
    {
        Con::errorLine("SimFieldDictionary::setFieldValue - out of memory for field '%s'", slotName.c_str());
        return;
    }
    // Copied before the old buffer is freed, as the value may point into it.
    std::memcpy(copy, value, length + 1);
    if (walk)
    {
        if (walk->buffer != walk->shortText)
            std::free(walk->buffer);
        walk->buffer = copy;
        walk->capacity = static_cast<std::uint32_t>(capacity);
        walk->knownNumbers = 0;
    }
    else
        addEntry(bucket, slotName, nullptr, copy, static_cast<std::uint32_t>(capacity));
}

// Produces the text of a number that was stored without formatting it. It writes into the present
// buffer without checking its size, so the buffer must already be large enough.
void SimFieldDictionary::Entry::writeOwedText() const
{
    if (!(knownNumbers & HeldFloat))
    {
        // The buffer keeps the longest "%d" text (see holdsNumber).
        ScriptNumbers::formatDecimal(static_cast<std::int32_t>(known.integer), buffer);
        // Only the owed mark goes: after writing "42" the integer 42 is still remembered. The
        // float path below clears all marks, so its numbers are read anew from the text.
        knownNumbers &= static_cast<std::uint8_t>(~TextOwed);
        return;
    }
    char text[ScriptNumbers::kFloatTextSize];
    const std::uint32_t length = ScriptNumbers::formatFloat(heldFloat, text);
    knownNumbers = 0;
    std::memcpy(buffer, text, length + 1);
}

// Only for an entry whose buffer is on the heap or null, because the free is unconditional. The
// entry is left with an empty text, and knownNumbers is not touched.
void SimFieldDictionary::useShortBuffer(Entry* entry)
{
    std::free(entry->buffer);
    entry->buffer = entry->shortText;
    entry->buffer[0] = 0;
    entry->capacity = sizeof(entry->shortText);
}

// Remembers the integer and float readings of the entry's text, so that later numeric reads need
// not parse it again until a store resets knownNumbers.
void SimFieldDictionary::learnNumbers(const Entry& entry)
{
    // One reading gives both for the texts scripts make; the rest are read
    // each way as the C library reads them.
    const char* text = entry.value();
    double number;
    std::uint32_t integer;
    if (ScriptNumbers::readSimple(text, number, integer))
    {
        rememberNumbers(&entry, integer, static_cast<float>(number));
        return;
    }
    rememberNumbers(&entry, ScriptNumbers::textToInt(text), ScriptNumbers::textToFloat(text));
}

// Overwrites the text only where the present buffer can be kept. On false the entry is unchanged
// and the caller has to store the value another way; an empty value is refused because it would
// mean removal.
bool SimFieldDictionary::replaceLongerValueInPlace(Entry* entry, const char* value)
{
    if (!entry || !entry->buffer || !value || !*value)
        return false;
    // Flags and counters, most values stored this way, are copied without
    // the library calls; through a copy, as the value may be the entry's own.
    char shortValue[16];
    std::size_t shortLength = 0;
    while (shortLength < sizeof(shortValue) && value[shortLength])
    {
        shortValue[shortLength] = value[shortLength];
        ++shortLength;
    }
    // Values of up to 15 characters end within the array and take this path; at 16 the loop stops
    // without having seen the terminator, and the general path below measures the text.
    if (shortLength < sizeof(shortValue))
    {
        if (!keepsBuffer(entry->capacity, shortLength))
            return false;
        for (std::size_t i = 0; i < shortLength; ++i)
            entry->buffer[i] = shortValue[i];
        entry->buffer[shortLength] = 0;
        entry->knownNumbers = 0;
        return true;
    }
    const std::size_t length = std::strlen(value);
    if (!keepsBuffer(entry->capacity, length))
        return false;
    // memmove, as the value may overlap the buffer it is copied into.
    std::memmove(entry->buffer, value, length + 1);
    entry->knownNumbers = 0;
    return true;
}

const char* SimFieldDictionary::getFieldValue(InternedString slotName) const
{
    const Entry* entry = findDynamicField(slotName);
    return entry ? entry->value() : nullptr;
}

void SimFieldDictionary::setFieldType(InternedString slotName, ConsoleBaseType* type)
{
    if (Entry* entry = findDynamicField(slotName))
    {
        entry->type = type;
        return;
    }
    // A type can be set before any value: the new entry has no buffer until setFieldValue fills
    // it.
    addEntry(getHashValue(slotName), slotName, type, nullptr, 0);
}

void SimFieldDictionary::setFieldType(InternedString slotName, std::int32_t typeId)
{
    // getType answers null for -1 and for ids outside the table.
    setFieldType(slotName, ConsoleBaseType::getType(typeId));
}

void SimFieldDictionary::setFieldType(InternedString slotName, const char* typeName)
{
    // A null name removes the type, which getFieldType then reports as TypeString.
    setFieldType(slotName, typeName ? ConsoleBaseType::getTypeByName(typeName) : nullptr);
}

std::int32_t SimFieldDictionary::getFieldType(InternedString slotName) const
{
    const Entry* entry = findDynamicField(slotName);
    // A missing field and an untyped one give the same answer.
    if (!entry || !entry->type)
        return TypeString;
    return entry->type->getTypeID();
}

// Merges rather than replaces: fields that the other dictionary lacks stay as they are. The
// version changes even when there is nothing to copy.
void SimFieldDictionary::assignFrom(const SimFieldDictionary* other)
{
    mVersion = nextDictionaryVersion();
    if (!other || other == this)
        return;
    for (SimFieldDictionaryIterator it(other); *it; ++it)
    {
        const Entry* source = *it;
        // The value goes first. A source entry without a value removes the field here, type
        // included, and setFieldType then creates it again with the type alone.
        setFieldValue(source->slotName, source->value());
        // Types travel with the copy, on a valueless entry when need be.
        setFieldType(source->slotName, source->type);
    }
}

void SimFieldDictionary::writeFields(SimObject* object, Stream& stream, std::int32_t tabStop)
{
    Vector<Entry*> entries;
    for (SimFieldDictionaryIterator it(this); *it; ++it)
    {
        Entry* entry = *it;
        if (object && object->isField(entry->slotName, true, false))
            continue;
        // Gives the object the chance to keep a field out of the output, judged by name and value;
        // printFields has no such step.
        if (object && !object->fieldWriteFilter(entry->slotName, entry->value()))
            continue;
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry* a, const Entry* b)
              { return strcasecmp(a->slotName.c_str(), b->slotName.c_str()) < 0; });

    ConsoleBaseType* plain = stringType();
    for (Entry* entry : entries)
    {
        // A tabStop of 1 indents by (1 + 1) * 3 = 6 spaces; -1 writes no indent at all.
        if (tabStop != -1)
            for (std::int32_t i = 0; i < (tabStop + 1) * 3; ++i)
                stream.writeText(" ");
        // Plain string fields are written without a type name, exactly like untyped ones.
        const bool typed = entry->type && entry->type != plain;
        String head = String::format("%s%s%s = \"", typed ? entry->type->getTypeName().c_str() : "",
                                     typed ? " " : "", entry->slotName.c_str());
        stream.writeText(head.c_str());
        // The value stands between quotes in the output, so it must be escaped. If the buffer
        // cannot be allocated, the field is written with an empty value.
        char* escaped = escapedCopy(entry->value());
        if (escaped)
            stream.writeText(escaped);
        std::free(escaped);
        stream.writeText("\";\r\n");
    }
}

void SimFieldDictionary::printFields(SimObject* object)
{
    Vector<Entry*> entries;
    collectDynamicOnly(this, object, entries);

    char line[MaxPrintLine];
    for (Entry* entry : entries)
    {
        const char* typeName = entry->type ? entry->type->typeClassName() : "string";
        int used = formatToBuffer(line, sizeof(line), "  %s %s = \"", typeName, entry->slotName.c_str());
        if (used < 0)
            used = 0;
        // Limits the length to what the line can hold, whatever count the formatting reported, so
        // that the copy below starts inside the buffer.
        std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(used), sizeof(line) - 1);
        char* escaped = escapedCopy(entry->value());
        if (escaped)
        {
            const std::size_t room = sizeof(line) - 1 - length;
            const std::size_t take = std::min(room, std::strlen(escaped));
            std::memcpy(line + length, escaped, take);
            length += take;
        }
        std::free(escaped);
        // The closing quote is added only if there is room, so a value cut off at the end of the
        // line prints without one.
        if (length < sizeof(line) - 1)
            line[length++] = '"';
        line[length] = '\0';
        // Passed as an argument, so percent signs in a value are not read as format codes.
        Con::printLine("%s", line);
    }
}

SimFieldDictionaryIterator::SimFieldDictionaryIterator(const SimFieldDictionary* dictionary)
    : mDictionary(dictionary)
{
    // Moves to the first entry at once, so that a loop can test *it before its first step.
    operator++();
}

SimFieldDictionary::Entry* SimFieldDictionaryIterator::operator++()
{
    if (!mDictionary)
        return mEntry;
    // Reads next from the current entry, so that entry must not be removed during the walk:
    // freeEntry relinks it into the pool's free list.
    if (mEntry)
        mEntry = mEntry->next;
    // The index is raised before it is used, so the last bucket is reached from HashTableSize - 2.
    // After that the entry stays null.
    while (!mEntry && mHashIndex < static_cast<std::int32_t>(SimFieldDictionary::HashTableSize) - 1)
        mEntry = mDictionary->mHashTable[++mHashIndex];
    return mEntry;
}
