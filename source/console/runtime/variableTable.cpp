// Script variables: the tables of named value cells.
#include "console/runtime/variableTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/numberedVariableIndex.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptNumbers.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/safeFileWrite.h"
#include "core/util/str.h"
#include "platform/platformPaths.h"

// Stores script variables as entries hashed by interned name, and adds quicker paths for three
// common uses. Parameters sit in a small store inside the frame and join the buckets only when
// needed; array elements reached by number live in a numbered index and get an interned name only
// when asked for; a prefix deletion walks groups keyed by the text up to the first "::". Code that
// relies on the buckets holding everything calls settleNames first, which links the parameters and
// names the pending elements. Several tables may share one table's data through mTable, and reset
// closes a frame, keeping cheap memory for its next opening.
bool gWarnUndefinedScriptVariables = false;
// Raised by noteGlobalsChange when the evaluation state's globals are attached, reset, lose an
// entry, or have a binding, notification or constant flag changed.
std::uint64_t VariableTable::smGlobalsStamp = 1;

namespace
{
// The spare indexes kept by all tables together: a deep recursion through a
// function with a local array leaves a spare in each frame it went through.
std::uint32_t gSpareIndexCount = 0;
// Limits the spares of all tables added together, while each table keeps at most one. Every place
// that parks, reuses or deletes a spare must adjust gSpareIndexCount, or the limit drifts.
constexpr std::uint32_t kSpareIndexLimit = 64;
} // namespace

VariableTable::VariableTable()
{
    mOwnTable.owner = this;
}

// The bucket and group arrays come from calloc, so they are released with free after reset has
// dealt with the entries. The spare index outlives a reset by design and is deleted here, giving
// its place in the shared count back.
VariableTable::~VariableTable()
{
    reset();
    std::free(mOwnTable.buckets);
    mOwnTable.buckets = nullptr;
    std::free(mOwnTable.groups);
    mOwnTable.groups = nullptr;
    if (mOwnTable.spareNumbered)
    {
        delete mOwnTable.spareNumbered;
        mOwnTable.spareNumbered = nullptr;
        gSpareIndexCount -= 1;
    }
}

void VariableTable::BucketData::dropNumbered()
{
    // Pending entries are found through the index only.
    settleNames();
    delete numbered;
    numbered = nullptr;
}

// Tells whether the current index is worth keeping for the next opening. It must be small, hold no
// pending elements, and find both this table's spare place and the shared count free. reset asks
// this before it destroys the entries and parkNumbered asks again afterwards.
bool VariableTable::BucketData::spareWanted() const
{
    return numbered && !spareNumbered && pendingCount == 0 && gSpareIndexCount < kSpareIndexLimit &&
           numbered->pageCount() <= SpareNumberedPages;
}

// Takes the index out of use, either as the spare or by deleting it. slotsEmpty says that
// destroying the entries already removed each from its slot; otherwise the slots are emptied here,
// because a spare must not point at entries of a closed frame.
void VariableTable::BucketData::parkNumbered(bool slotsEmpty)
{
    settleNames();
    if (spareWanted())
    {
        if (!slotsEmpty)
            numbered->emptySlots();
        spareNumbered = numbered;
        gSpareIndexCount += 1;
    }
    else
        delete numbered;
    numbered = nullptr;
}

// Allocates the first bucket array on demand and does nothing when there is one. On failure
// bucketCount stays zero, so a caller must check the result before choosing a bucket; attach
// ignores it because findOrAdd tries again.
bool VariableTable::BucketData::makeBuckets()
{
    if (buckets)
        return true;
    buckets = static_cast<VariableEntry**>(std::calloc(InitialBucketCount, sizeof(VariableEntry*)));
    bucketCount = buckets ? InitialBucketCount : 0;
    return buckets != nullptr;
}

namespace
{
// The pattern matcher's toupper in the C locale the engine runs in (it never
// sets another), without a library call per byte.
inline unsigned char foldGroupByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}
} // namespace

// Hashes the folded text up to and including the first "::", so "$Pref::Video" and
// "$pref::Audio::x" both hash "$PREF::" and share a group. The mask needs GroupCount to be a power
// of two. A name without "::" yields GroupCount, one past the last group, meaning no group.
std::uint32_t VariableTable::BucketData::groupOf(const char* name)
{
    // Folded as the pattern matcher folds, so every name a prefix pattern
    // matches lands in the pattern's own group.
    std::uint32_t hash = 2166136261u;
    for (const char* walk = name; *walk; ++walk)
    {
        if (walk[0] == ':' && walk[1] == ':')
        {
            hash = (hash ^ ':') * 16777619u;
            hash = (hash ^ ':') * 16777619u;
            return (hash ^ (hash >> 16)) & (GroupCount - 1);
        }
        hash = (hash ^ foldGroupByte(*walk)) * 16777619u;
    }
    return GroupCount;
}

// Builds the groups on first need by walking every chain once, and leaves them in place until
// reset frees them. A failed allocation returns false, and deleteMatching then scans the buckets
// instead.
bool VariableTable::BucketData::makeGroups()
{
    if (groups)
        return true;
    // Settled first: from here on linking an entry also groups it.
    settleNames();
    groups = static_cast<VariableEntry**>(std::calloc(GroupCount, sizeof(VariableEntry*)));
    if (!groups)
        return false;
    for (std::uint32_t i = 0; i < bucketCount; ++i)
        for (VariableEntry* walk = buckets[i]; walk; walk = walk->mNext)
            addToGroup(walk);
    return true;
}

// Returns the extras to the list of the table they came from, which mFreeList remembers because
// the entry itself does not know its table. Call it only on an entry that has extras. The
// notification signal is owned by the extras and is deleted here.
void VariableEntry::releaseExtras()
{
    VariableExtras* extras = mExtras;
    mExtras = nullptr;
    delete extras->mNotify;
    VariableExtras** freeList = extras->mFreeList;
    *extras = VariableExtras{};
    extras->mFreeList = freeList;
    extras->mNextFree = *freeList;
    *freeList = extras;
}

// Gives an entry its extras on first need, so plain variables carry only a null pointer. A
// recycled block was already reset to defaults by releaseExtras; only its two list fields need
// setting here.
VariableExtras* VariableTable::BucketData::extrasOf(VariableEntry* entry)
{
    if (entry->mExtras)
        return entry->mExtras;
    VariableExtras* extras = freeExtras;
    if (extras)
        freeExtras = extras->mNextFree;
    else
        extras = new (extrasAllocator.alloc(sizeof(VariableExtras))) VariableExtras;
    extras->mFreeList = &freeExtras;
    extras->mNextFree = nullptr;
    entry->mExtras = extras;
    return extras;
}

void VariableTable::BucketData::addToGroup(VariableEntry* entry)
{
    // The group of an interned name never changes and its text never moves,
    // so recent answers are kept by address: the game makes the same
    // formula inputs again on every call.
    struct KnownGroup
    {
        const char* name;
        std::uint32_t group;
    };
    static KnownGroup known[256];
    const char* name = entry->mName.c_str();
    const std::uint64_t key = reinterpret_cast<std::uintptr_t>(name);
    // A direct-mapped cache: the mixed address picks one of 256 places, and a different name that
    // lands there simply replaces the former answer. Comparing the stored address keeps a
    // collision from giving the wrong group.
    KnownGroup& slot = known[((key * 0x9E3779B97F4A7C15ull) >> 32) & 255];
    if (slot.name != name)
        slot = {name, groupOf(name)};
    const std::uint32_t group = slot.group;
    if (group == GroupCount)
        return;
    VariableExtras* extras = extrasOf(entry);
    VariableEntry** head = &groups[group];
    // Pushes the entry at the head of its group. mGroupLink holds the address of whichever pointer
    // leads to the entry, the group head or the previous entry's mGroupNext, so removal needs no
    // walk. The old head must therefore be told that its leading pointer is now this entry's.
    extras->mGroupNext = *head;
    if (*head)
        (*head)->mExtras->mGroupLink = &extras->mGroupNext;
    extras->mGroupLink = head;
    *head = entry;
}

// Unlinks in constant time through mGroupLink. An entry without extras, or with a null link,
// belongs to no group and is left alone, so callers need not check first.
void VariableTable::BucketData::removeFromGroup(VariableEntry* entry)
{
    VariableExtras* extras = entry->mExtras;
    if (!extras || !extras->mGroupLink)
        return;
    *extras->mGroupLink = extras->mGroupNext;
    if (extras->mGroupNext)
        extras->mGroupNext->mExtras->mGroupLink = extras->mGroupLink;
    extras->mGroupNext = nullptr;
    extras->mGroupLink = nullptr;
}

void VariableTable::noteGlobalsChange() const
{
    if (mEvalState && this == &mEvalState->getGlobals())
        smGlobalsStamp += 1;
}

// Connects the table to its evaluation state and chooses the data it works on. Sharing with a
// table that itself shares goes straight to the underlying data, so chains of tables never form.
// Passing no table, or this one, selects the own data.
void VariableTable::attach(ScriptEvalState* state, VariableTable* shared)
{
    mEvalState = state;
    noteGlobalsChange();
    if (shared && shared != this)
        mTable = shared->mTable ? shared->mTable : &shared->mOwnTable;
    else
        mTable = &mOwnTable;
    mTable->makeBuckets();
}

void VariableTable::grow()
{
    mTable->grow();
}

// Rehashes into a larger array by relinking the entries where they stand, so pointers to entries
// stay valid. The new size is four times the old less one, as in 31 to 123, which is always odd.
void VariableTable::BucketData::grow()
{
    if (hasUnlinkedParameters())
        linkParameters();
    const std::uint32_t oldCount = bucketCount;
    const std::uint32_t newCount = oldCount * 4 - 1;
    auto** grown = static_cast<VariableEntry**>(std::calloc(newCount, sizeof(VariableEntry*)));
    if (!grown)
        return; // Longer chains, but every entry is still found.
    std::uint64_t newOccupied = 0;
    for (std::uint32_t i = 0; i < oldCount; ++i)
    {
        VariableEntry* walk = buckets[i];
        while (walk)
        {
            VariableEntry* next = walk->mNext;
            const std::uint32_t bucket = bucketOf(walk->mName, newCount);
            walk->mNext = grown[bucket];
            grown[bucket] = walk;
            // One bit stands for every 64th bucket: bucket 70 sets bit 6, as bucket 6 does. The
            // marks depend on the bucket count, so they are rebuilt with the new array.
            newOccupied |= std::uint64_t(1) << (bucket & 63);
            walk = next;
        }
    }
    std::free(buckets);
    buckets = grown;
    bucketCount = newCount;
    occupied = newOccupied;
}

// Returns the variable of that name, making it when absent. The result is null only for a null
// name or when no buckets could be allocated. A table never attached before is attached to its own
// data here.
VariableEntry* VariableTable::findOrAdd(InternedString name)
{
    if (name.isNull())
        return nullptr;
    if (!mTable)
        attach(mEvalState);
    if (VariableEntry* existing = find(name))
        return existing;
    if (!mTable->makeBuckets())
    {
        Con::errorLine("VariableTable::findOrAdd - out of memory");
        return nullptr;
    }

    mTable->entryCount += 1;
    // Pending array elements are counted but not in the buckets: settling
    // their names sizes the buckets for them. Counting them here grew the
    // buckets again on every variable made beside a million elements.
    if (std::uint32_t(mTable->entryCount) - mTable->pendingCount > mTable->bucketCount * 2)
        grow();

    void* memory;
    if (mTable->freeList)
    {
        memory = mTable->freeList;
        mTable->freeList = mTable->freeList->next;
    }
    else
        memory = mTable->allocator.alloc(sizeof(VariableEntry));
    auto* entry = new (memory) VariableEntry(name);

    link(*mTable, entry, bucketOf(name, mTable->bucketCount));
    // The index must hold every variable whose name splits into base and number, or a lookup by
    // number would wrongly report one as absent. When it refuses an entry it is dropped, and the
    // table does without an index until reset.
    if (mTable->numbered && !mTable->numbered->add(entry))
    {
        mTable->dropNumbered();
        mTable->numberedUntrusted = true;
    }
    return entry;
}

// Inline in answerNumbered: every element made waits here for its base.
[[gnu::always_inline]] inline const char*
VariableTable::BucketData::pendingBaseOf(const char* name, std::size_t baseLength, bool interned)
{
    if (interned && name == lastPendingName && lastPendingBase && lastPendingBaseLength == baseLength)
        return lastPendingBase;
    // An array is filled through one spelling of its base, again and again;
    // bases are a few bytes, compared here without a library call.
    if (lastPendingBase && lastPendingBaseLength == baseLength)
    {
        std::size_t same = 0;
        while (same < baseLength && lastPendingBase[same] == name[same])
            ++same;
        if (same == baseLength)
            return lastPendingBase;
    }
    auto* copy = static_cast<char*>(pendingText.alloc(baseLength + 1));
    std::memcpy(copy, name, baseLength);
    copy[baseLength] = 0;
    lastPendingName = interned ? name : nullptr;
    lastPendingBase = copy;
    lastPendingBaseLength = baseLength;
    return copy;
}

// Hands out memory for one element's entry: a freed entry first, then the next piece of a run of
// ElementRunCount entries. Filling a large array thus calls the allocator once per run rather than
// once per element.
void* VariableTable::BucketData::elementMemory()
{
    if (freeList)
    {
        void* memory = freeList;
        freeList = freeList->next;
        return memory;
    }
    if (elementRun == elementRunEnd)
    {
        constexpr std::size_t runBytes = ElementRunCount * sizeof(VariableEntry);
        elementRun = static_cast<unsigned char*>(allocator.alloc(runBytes));
        elementRunEnd = elementRun + runBytes;
    }
    void* memory = elementRun;
    elementRun += sizeof(VariableEntry);
    return memory;
}

// Makes this data the listener for newly interned text. Only one listener is registered at a time,
// so a different table with pending names must settle them before it is replaced, or it would no
// longer hear of a clashing spelling.
void VariableTable::BucketData::awaitNames()
{
    // Until then the name must still come out as first written here,
    // so another spelling about to be interned names them all first.
    StringTable& names = StringTable::get();
    if (auto* other = static_cast<BucketData*>(names.getNewTextContext()); other != this)
    {
        if (other)
            other->settleNames();
        names.setNewTextListener(&BucketData::onNewText, this);
    }
}

// Turns a float stored directly in a slot into a full entry with the same value, for a caller that
// needs an entry pointer. The element stays unnamed and was in pendingCount already, so only
// pendingEntryCount rises.
VariableEntry* VariableTable::BucketData::entryOfFloat(ElementSlot& slot, const char* floatBase)
{
    // Still pending, as it was: counted already.
    auto* entry = new (elementMemory()) VariableEntry(InternedString());
    entry->mValue.setFloat(slot.getFloat());
    entry->mPendingBase = floatBase;
    slot.setEntry(entry);
    pendingEntryCount += 1;
    return entry;
}

// Inline in both lookups: filling an array makes an entry per element here.
[[gnu::always_inline]] inline bool VariableTable::answerNumbered(ElementSlot* slot, const char* name,
                                                                 std::size_t baseLength,
                                                                 VariableEntry*& entry, bool create,
                                                                 bool interned)
{
    entry = slot ? slot->entry() : nullptr;
    if (entry)
        return true;
    if (slot && slot->holdsFloat())
    {
        entry = mTable->entryOfFloat(*slot, mTable->numbered->floatBaseOf(name, baseLength));
        return true;
    }
    if (!create)
        return true;

    // A trusted index holds every variable its name splits into, so the name
    // is new in every spelling: the entry can wait for its interned name.
    mTable->entryCount += 1;
    entry = new (mTable->elementMemory()) VariableEntry(InternedString());
    entry->mPendingBase = mTable->pendingBaseOf(name, baseLength, interned);
    mTable->pendingEntryCount += 1;
    // The count going from zero to one is the moment this table first has unnamed elements, so the
    // listener is registered here and not for each later element.
    if (mTable->pendingCount++ == 0)
        mTable->awaitNames();
    slot->setEntry(entry);
    return true;
}

bool VariableTable::findNumbered(const char* name, VariableEntry*& entry, bool create)
{
    entry = nullptr;
    return name && findNumbered(name, std::strlen(name), entry, create);
}

// Returns the index, building it from the variables present on first use and preferring the parked
// spare to a new one. Null means that there are no buckets or that the index cannot be trusted,
// and callers fall back to lookup by name.
NumberedVariableIndex* VariableTable::numberedIndex()
{
    if (!mTable || !mTable->buckets || mTable->numberedUntrusted)
        return nullptr;
    if (!mTable->numbered)
    {
        if (mTable->spareNumbered)
        {
            mTable->numbered = mTable->spareNumbered;
            mTable->spareNumbered = nullptr;
            gSpareIndexCount -= 1;
        }
        else
            mTable->numbered = new NumberedVariableIndex;
        bool trusted = true;
        // add stands before "&& trusted" so that it runs for every entry, even after one has been
        // refused. A single refusal makes the whole index unusable, and the mark keeps later calls
        // from building it again.
        forEach([&](VariableEntry* walk) { trusted = mTable->numbered->add(walk) && trusted; });
        if (!trusted)
        {
            mTable->dropNumbered();
            mTable->numberedUntrusted = true;
            return nullptr;
        }
    }
    return mTable->numbered;
}

[[gnu::always_inline]] inline bool VariableTable::findSplitNumbered(const char* name, std::size_t baseLength,
                                                                    std::uint32_t number,
                                                                    VariableEntry*& entry, bool create)
{
    NumberedVariableIndex* index = elementIndex();
    if (!index)
        return false;
    return answerNumbered(index->slotFor(name, baseLength, number, create), name, baseLength, entry, create,
                          false);
}

// Splits a full name into base and number, so "slot12" can be answered as element 12 of "slot".
// The checks before the split spare that work when no index can be used. False leaves the name to
// the ordinary lookup.
bool VariableTable::findNumbered(const char* name, std::size_t length, VariableEntry*& entry, bool create)
{
    entry = nullptr;
    if (!mTable || !mTable->buckets || mTable->numberedUntrusted)
        return false;
    std::size_t baseLength;
    std::uint32_t number;
    if (!NumberedVariableIndex::splitn(name, length, baseLength, number))
        return false;
    return findSplitNumbered(name, baseLength, number, entry, create);
}

bool VariableTable::findNumbered(const char* name, std::size_t baseLength, std::uint32_t number,
                                 VariableEntry*& entry, bool create)
{
    entry = nullptr;
    if (!mTable || !mTable->buckets || mTable->numberedUntrusted)
        return false;
    return findSplitNumbered(name, baseLength, number, entry, create);
}

// Finds an element whose base is itself built from a name and a number. The joined text is the
// complete base and is what a new element is named from: joined "grid3_" with number 7 becomes
// "grid3_7".
bool VariableTable::findElementOfTwo(InternedString base, std::uint32_t first, const char* joined,
                                     std::size_t joinedLength, std::uint32_t number, VariableEntry*& entry,
                                     bool create)
{
    entry = nullptr;
    NumberedVariableIndex* const index = elementIndexFor(base);
    if (!index)
        return false;
    return answerNumbered(index->slotForJoined(base.c_str(), first, joined, joinedLength, number, create),
                          joined, joinedLength, entry, create, false);
}

bool VariableTable::findElement(InternedString base, std::size_t baseLength, std::uint32_t number,
                                VariableEntry*& entry, bool create)
{
    entry = nullptr;
    NumberedVariableIndex* index = elementIndex();
    if (!index || base.isNull())
        return false;
    return answerNumbered(index->slotForInterned(base.c_str(), baseLength, number, create), base.c_str(),
                          baseLength, entry, create, true);
}

// Here the base is only the first baseLength characters of an interned name. The last argument is
// false, so pendingBaseOf compares the text instead of recognising the base by its address.
bool VariableTable::findElementOfPrefix(InternedString name, std::size_t baseLength, std::uint32_t number,
                                        VariableEntry*& entry, bool create)
{
    entry = nullptr;
    NumberedVariableIndex* const index = elementIndexFor(name);
    if (!index)
        return false;
    return answerNumbered(index->slotForPrefixOfInterned(name.c_str(), baseLength, number, create), name.c_str(),
                          baseLength, entry, create, false);
}

// Makes an element with its interned name at once instead of leaving it pending: "slot" and 12
// give "slot12". Base and digits together may take at most 255 characters; a longer name returns
// null and creates nothing.
VariableEntry* VariableTable::addNamedElement(const char* base, std::size_t baseLength, std::uint32_t number)
{
    char name[256];
    char digits[16];
    char* const first = ScriptNumbers::writeDigitsBefore(digits + sizeof(digits), number);
    const auto digitCount = static_cast<std::size_t>(digits + sizeof(digits) - first);
    if (baseLength + digitCount >= sizeof(name))
        return nullptr;
    std::memcpy(name, base, baseLength);
    std::memcpy(name + baseLength, first, digitCount);
    return findOrAdd(StringTable::get().insertn(name, baseLength + digitCount));
}

// Creates or returns the entry for a slot the caller already holds. The slot must be the one for
// this base and must not be null, since a new entry is written straight into it.
VariableEntry* VariableTable::makeElementAt(ElementSlot* slot, InternedString base, std::size_t baseLength)
{
    VariableEntry* entry = nullptr;
    answerNumbered(slot, base.c_str(), baseLength, entry, true, true);
    return entry;
}

ElementSlot* VariableTable::elementPage(InternedString base, std::size_t baseLength, std::uint32_t number,
                                        bool create, bool& takesFloats)
{
    takesFloats = false;
    NumberedVariableIndex* index = elementIndex();
    if (!index || base.isNull())
        return nullptr;
    ElementSlot* slot = index->slotForInterned(base.c_str(), baseLength, number, create);
    if (!slot)
        return nullptr;
    takesFloats = index->takesFloatsOf(base.c_str());
    // Steps back from the slot to the first of its page, so the caller can reach neighbouring
    // elements directly. If a page held 64 slots, number 130 would have offset 2 and the result
    // would be the slot of 128. The mask needs PageSize to be a power of two.
    return slot - (number & (NumberedVariableIndex::PageSize - 1));
}

NumberedVariableIndex::FloatPage* VariableTable::elementFloatPage(InternedString base, std::size_t baseLength,
                                                                   std::uint32_t number, bool create,
                                                                   bool& takesFloats)
{
    takesFloats = false;
    NumberedVariableIndex* index = elementIndex();
    if (!index || base.isNull())
        return nullptr;
    return index->floatPageForInterned(base.c_str(), baseLength, number, create, takesFloats);
}

// Finds the interned name for a text without interning it. A text unknown to the string table may
// still be a pending element, so the index is asked, and only a filled slot causes the names to be
// settled and the lookup repeated. The result may be a null name.
InternedString VariableTable::lookupName(const char* text) const
{
    const InternedString name = StringTable::get().lookup(text);
    if (!name.isNull() || !mTable || mTable->pendingCount == 0 || !mTable->numbered)
        return name;
    // An array element made by number has no interned name until asked.
    std::size_t baseLength;
    std::uint32_t number;
    if (!NumberedVariableIndex::split(text, baseLength, number) ||
        mTable->numbered->find(text, baseLength, number).isEmpty())
        return name;
    mTable->settleNames();
    return StringTable::get().lookup(text);
}

// Looks for a variable that the buckets do not hold yet. Unlinked parameters are compared
// directly, without linking them; a pending element makes all names settle. mTable must be set.
VariableEntry* VariableTable::findPending(InternedString name) const
{
    if (mTable->hasUnlinkedParameters())
    {
        if (VariableEntry* parameter = mTable->findUnlinkedParameter(name))
            return parameter;
        if (mTable->pendingCount == 0)
            return nullptr;
    }
    std::size_t baseLength;
    std::uint32_t number;
    if (!mTable->numbered || !NumberedVariableIndex::split(name, baseLength, number) ||
        mTable->numbered->find(name, baseLength, number).isEmpty())
        return nullptr;
    mTable->settleNames();
    // Settling may have replaced the bucket array and changed its size, so the bucket is worked
    // out afresh here.
    for (VariableEntry* walk = mTable->buckets[bucketOf(name, mTable->bucketCount)]; walk; walk = walk->mNext)
    {
        if (walk->mName == name)
            return walk;
    }
    return nullptr;
}

// Brings every entry into the buckets: parameters first, then each pending element under its newly
// interned name. Floats held in slots become entries on the way. Afterwards the index still holds
// the elements, but nothing is reachable through it alone.
void VariableTable::BucketData::settleNames()
{
    if (hasUnlinkedParameters())
        linkParameters();
    if (pendingCount == 0)
        return;
    StringTable& names = StringTable::get();
    // The listener goes before the first insert below, because interning the elements' own names
    // would otherwise call back into this function through onNewText.
    if (names.getNewTextContext() == this)
        names.setNewTextListener(nullptr, nullptr);
    // The buckets reach their final size before the elements are linked, so none is linked twice.
    // With 31 buckets and 1000 entries the size goes 123, 491, 1963. An unchanged count means the
    // allocation failed, and longer chains are accepted instead of looping forever.
    while (std::uint32_t(entryCount) > bucketCount * 2)
    {
        const std::uint32_t before = bucketCount;
        grow();
        if (bucketCount == before)
            break;
    }
    std::string text;
    std::uint32_t left = pendingCount;
    numbered->forEachSlot(
        [&](ElementSlot& slot, std::uint32_t number, const char* floatBase)
        {
            VariableEntry* entry = slot.entry();
            if (!entry)
                entry = entryOfFloat(slot, floatBase);
            else if (!entry->mName.isNull())
                return true;
            // The element's name as it was written: its base and the one
            // spelling of its number that the index holds.
            char digits[16];
            char* const first = ScriptNumbers::writeDigitsBefore(digits + sizeof(digits), number);
            text.assign(entry->mPendingBase);
            text.append(first, digits + sizeof(digits));
            entry->mPendingBase = nullptr;
            entry->mName = names.insert(text.c_str());
            link(*this, entry, bucketOf(entry->mName, bucketCount));
            // Returning false ends the walk as soon as the last pending element is named, so the
            // remaining slots are not visited.
            return --left != 0;
        });
    pendingCount = 0;
    pendingEntryCount = 0;
    // The cached base points into pendingText, which is released next. lastPendingName may keep
    // its old value because pendingBaseOf also requires a non-null base.
    lastPendingBase = nullptr;
    pendingText.freeBlocks(true);
}

// Called with text that is about to be interned. If it spells an element held by the index, the
// pending names are settled first and the result is true; any other text leaves the elements
// pending and returns false.
bool VariableTable::BucketData::onNewText(void* context, const char* text, std::size_t length)
{
    auto* data = static_cast<BucketData*>(context);
    std::size_t baseLength;
    std::uint32_t number;
    if (!data->numbered || !NumberedVariableIndex::splitn(text, length, baseLength, number) ||
        data->numbered->find(text, baseLength, number).isEmpty())
        return false;
    data->settleNames();
    return true;
}

// Discards the pending elements without ever interning their names, which is what makes closing a
// frame with a large array cheap. Entries that already have names are skipped, because their
// bucket chains still own them. The returned count includes floats in slots, so reset can subtract
// it from entryCount.
std::uint32_t VariableTable::BucketData::dropPendingEntries()
{
    StringTable& names = StringTable::get();
    if (names.getNewTextContext() == this)
        names.setNewTextListener(nullptr, nullptr);
    const std::uint32_t count = pendingCount;
    if (count != 0)
    {
        // The floats in slots go with the index; only the entries are
        // visited, in a walk that ends with the last of them.
        std::uint32_t left = pendingEntryCount;
        if (left != 0)
            numbered->forEachSlotOfEntries(
                [&](ElementSlot& slot, std::uint32_t, const char*)
                {
                    VariableEntry* entry = slot.entry();
                    if (!entry || !entry->mName.isNull())
                        return true;
                    entry->~VariableEntry();
                    slot.clear();
                    return --left != 0;
                });
        // The index may still refer to floats and to named entries, so it goes as a whole.
        // spareWanted then answers false in reset, as no index is left to keep.
        delete numbered;
        numbered = nullptr;
    }
    pendingCount = 0;
    pendingEntryCount = 0;
    lastPendingBase = nullptr;
    pendingText.freeBlocks(true);
    return count;
}

// Takes an entry out of everything that refers to it, then destroys it. An entry that is not in
// this table's chains is left untouched, as is a null one.
void VariableTable::removeEntry(VariableEntry* entry)
{
    if (!entry || !mTable || !mTable->buckets)
        return;
    // A pending entry has no name to hash and an unlinked parameter is in no chain, so either
    // would be missed by the walk below unless settled first.
    if (entry->mName.isNull() || mTable->hasUnlinkedParameters())
        mTable->settleNames();
    VariableEntry** link = &mTable->buckets[bucketOf(entry->mName, mTable->bucketCount)];
    while (*link && *link != entry)
        link = &(*link)->mNext;
    if (!*link)
        return;
    *link = entry->mNext;
    noteGlobalsChange();
    // The evaluation state, the index and the group are told while the entry is still intact. Once
    // the destructor has run, its name and extras can no longer be read.
    if (mEvalState)
        mEvalState->forgetVariable(entry);
    if (mTable->numbered)
        mTable->numbered->remove(entry);
    BucketData::removeFromGroup(entry);
    entry->~VariableEntry();
    if (mTable->isParameter(entry))
    {
        // The frame's own store: its place stays empty until the frame closes.
        const auto place =
            static_cast<std::uint32_t>(reinterpret_cast<unsigned char*>(entry) - mTable->parameterStore) /
            sizeof(VariableEntry);
        mTable->parameterLive &= ~(1u << place);
    }
    else
    {
        // The freed memory itself holds the list node, so the next entry made can reuse it without
        // another allocation.
        auto* freed = new (static_cast<void*>(entry)) FreeEntry{mTable->freeList};
        mTable->freeList = freed;
    }
    mTable->entryCount -= 1;
}

// Adds a local through the quick parameter store when possible. bindParameter enters its variable
// in neither the index, the groups nor the buckets, so a table that already uses the index, groups
// or pending names goes through findOrAdd.
VariableEntry* VariableTable::addLocal(InternedString name)
{
    const BucketData& table = mOwnTable;
    if (table.numbered || table.numberedUntrusted || table.groups || table.pendingCount != 0)
        return findOrAdd(name);
    return bindParameter(name);
}

// Places a variable in the frame's inline store without hashing or linking it, and falls back to
// findOrAdd whenever its conditions fail. Places are filled in order, and parameterLive has one
// bit for each place that holds an entry.
VariableEntry* VariableTable::bindParameter(InternedString name)
{
    if (name.isNull())
        return nullptr;
    BucketData& table = mOwnTable;
    const std::uint32_t place = table.parameterCount;
    // Only a frame holding nothing but the parameters bound so far (a frame
    // opens with no numbered index, groups or pending names: reset drops them).
    if (mTable != &table || place >= BucketData::ParameterCapacity ||
        table.entryCount != static_cast<std::int32_t>(place) || table.parametersLinked || !table.buckets)
        return findOrAdd(name);
    // A name given twice is one variable, as findOrAdd would make it.
    for (std::uint32_t i = 0; i < place; ++i)
        if ((table.parameterLive >> i & 1u) && table.parameterAt(i)->mName == name)
            return table.parameterAt(i);
    auto* entry =
        new (static_cast<void*>(table.parameterStore + place * sizeof(VariableEntry))) VariableEntry(name);
    table.parameterCount = place + 1;
    table.parameterLive |= 1u << place;
    table.entryCount += 1;
    return entry;
}

VariableEntry* VariableTable::BucketData::findUnlinkedParameter(InternedString name)
{
    for (std::uint32_t i = 0; i < parameterCount; ++i)
        if ((parameterLive >> i & 1u) && parameterAt(i)->mName == name)
            return parameterAt(i);
    return nullptr;
}

void VariableTable::BucketData::linkParameters()
{
    parametersLinked = true;
    // Each at the tail of its chain, the last bound first: the chains come
    // out as if the parameters had been linked before everything else.
    for (std::uint32_t i = parameterCount; i-- > 0;)
    {
        if (!(parameterLive >> i & 1u))
            continue;
        VariableEntry* entry = parameterAt(i);
        const std::uint32_t bucket = bucketOf(entry->mName, bucketCount);
        VariableEntry** tail = &buckets[bucket];
        while (*tail)
            tail = &(*tail)->mNext;
        entry->mNext = nullptr;
        *tail = entry;
        occupied |= std::uint64_t(1) << (bucket & 63);
        if (groups)
            addToGroup(entry);
    }
}

// Destroys the parameters that never reached the buckets and returns how many there were. Linked
// ones are left to the bucket walk and count as zero, so none is destroyed twice. The store is
// then ready for the next frame.
std::uint32_t VariableTable::BucketData::dropUnlinkedParameters()
{
    std::uint32_t dropped = 0;
    if (!parametersLinked)
        for (std::uint32_t i = 0; i < parameterCount; ++i)
            if (parameterLive >> i & 1u)
            {
                parameterAt(i)->~VariableEntry();
                ++dropped;
            }
    parameterCount = 0;
    parameterLive = 0;
    parametersLinked = false;
    return dropped;
}

bool VariableTable::removeVariable(InternedString name)
{
    VariableEntry* entry = find(name);
    if (!entry)
        return false;
    removeEntry(entry);
    return true;
}

// Reading never creates a variable: an undefined one gives the empty name, with a warning only
// when the global switch is on.
const char* VariableTable::getVariableText(InternedString name)
{
    VariableEntry* entry = find(name);
    if (!entry)
    {
        if (gWarnUndefinedScriptVariables)
            Con::warnLine(" *** Accessed undefined variable '%s'", name.c_str() ? name.c_str() : "");
        return StringTable::get().getEmptyName();
    }
    return entry->mValue.getText();
}

// Not a plain test: a refused store also prints an error, so call it only when a store is really
// being attempted.
bool VariableEntry::refusesStore() const
{
    if (!isConstant())
        return false;
    Con::errorLine("Cannot assign value to constant '%s'.", mName.isNull() ? "" : mName.c_str());
    return true;
}

void VariableTable::setVariable(InternedString name, const char* text)
{
    VariableEntry* entry = findOrAdd(name);
    if (!entry || entry->refusesStore())
        return;
    // The value is stored before the signal fires, so subscribers that read the variable see the
    // new text.
    entry->mValue.setText(text);
    if (VariableChangeSignal* signal = entry->getNotify())
        signal->notify();
}

VariableEntry* VariableTable::bindVariable(const char* name, std::int32_t typeId, void* storage,
                                           const char* usage)
{
    if (!name)
        return nullptr;
    ConsoleBaseType* type = ConsoleBaseType::getType(typeId);
    if (!type)
    {
        Con::errorLine("VariableTable::bindVariable - unknown console type %d for '%s'", typeId, name);
        return nullptr;
    }
    char scratch[1024];
    if (name[0] != '$')
    {
        const std::size_t length = std::strlen(name);
        // The buffer needs room for the added '$' and the terminator, so 1022 characters is the
        // longest name accepted without its own '$'. A name that already starts with '$' is used
        // as given, whatever its length.
        if (length > sizeof(scratch) - 2)
        {
            Con::errorLine("VariableTable::bindVariable - name too long: %.64s...", name);
            return nullptr;
        }
        scratch[0] = '$';
        std::memcpy(scratch + 1, name, length + 1);
        name = scratch;
    }
    VariableEntry* entry = findOrAdd(StringTable::get().insert(name));
    if (!entry)
        return nullptr;
    const EngineTypeInfo* info = type->getEngineTypeInfo();
    noteGlobalsChange();
    // Extras are not created merely to record a missing usage text. When they exist already the
    // field is written even if null, so binding again does not leave the former text behind.
    if (usage || entry->mExtras)
        mTable->extrasOf(entry)->mUsage = usage;
    entry->mValue.bindTyped(typeId, storage, info ? info->getEnumTable() : nullptr);
    return entry;
}

// Subscribes to changes of an existing variable. lookupName does not intern the text, so an
// unknown name is ignored and not created, as is an empty notification. The signal is made for the
// first subscriber and lives as long as the extras.
void VariableTable::addNotify(const char* name, const VariableNotify& notify)
{
    VariableEntry* entry = find(lookupName(name));
    if (!entry || !notify)
        return;
    noteGlobalsChange();
    VariableExtras* extras = mTable->extrasOf(entry);
    if (!extras->mNotify)
        extras->mNotify = new VariableChangeSignal;
    extras->mNotify->subscribe(notify);
}

void VariableTable::removeNotify(const char* name, const VariableNotify& notify)
{
    VariableEntry* entry = find(lookupName(name));
    if (VariableChangeSignal* signal = entry ? entry->getNotify() : nullptr)
    {
        noteGlobalsChange();
        signal->removeDelegate(notify);
    }
}

// Clearing the flag on an entry without extras returns early, so it costs neither an allocation
// nor a change of the globals stamp.
void VariableTable::setConstant(VariableEntry* entry, bool constant)
{
    if (!entry || !mTable || (!constant && !entry->mExtras))
        return;
    noteGlobalsChange();
    mTable->extrasOf(entry)->mIsConstant = constant;
}

// Matches without regard to case, '*' standing for any run of characters and '?' for exactly one.
// Only the last '*' is ever revisited: for "$a*c" and "$abcbc" the first "c" matches too early, so
// the star takes in more until the final "c" ends both texts.
bool matchesVariablePattern(const char* pattern, const char* name)
{
    if (!pattern || !name)
        return false;
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            starPattern = ++pattern;
            starName = name;
        }
        else if (*pattern == '?' || (*pattern && std::toupper(static_cast<unsigned char>(*pattern)) ==
                                                     std::toupper(static_cast<unsigned char>(*name))))
        {
            ++pattern;
            ++name;
        }
        else if (starPattern)
        {
            // Resume after the last '*', which now swallows one more character.
            pattern = starPattern;
            name = ++starName;
        }
        else
            return false;
    }
    // The name is used up, and stars left over may stand for nothing; any other character left
    // means no match.
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

// Appends pointers to the matching entries, then sorts the whole vector by name without regard to
// case, including anything it held before. The pointers last only as long as the entries do.
void VariableTable::collectMatching(const char* pattern, Vector<VariableEntry*>& out) const
{
    forEach(
        [&](VariableEntry* entry)
        {
            if (matchesVariablePattern(pattern, entry->mName))
                out.push_back(entry);
        });
    std::sort(out.begin(), out.end(),
              [](const VariableEntry* a, const VariableEntry* b)
              { return strcasecmp(a->mName, b->mName) < 0; });
}

namespace
{
// The length of a pattern's literal text when the pattern is that text
// followed only by stars ("$ns::*"), which matches exactly the names that
// start with the text; zero for every other pattern.
std::size_t literalPrefixLength(const char* pattern)
{
    std::size_t length = 0;
    while (pattern[length] && pattern[length] != '*' && pattern[length] != '?')
        ++length;
    if (length == 0 || pattern[length] != '*')
        return 0;
    for (const char* rest = pattern + length; *rest; ++rest)
        if (*rest != '*')
            return 0;
    return length;
}

bool startsWithFolded(const char* name, const char* prefix, std::size_t length)
{
    // Names are nearly always spelled as the pattern is: the library's
    // comparison answers those at once, and stops at the name's end.
    if (std::strncmp(name, prefix, length) == 0)
        return true;
    for (std::size_t i = 0; i < length; ++i)
    {
        if (!name[i] || (name[i] != prefix[i] && foldGroupByte(name[i]) != foldGroupByte(prefix[i])))
            return false;
    }
    return true;
}
} // namespace

// Deletes every variable the pattern matches. A literal prefix containing "::" needs only one
// group; a pattern like "$pref*" has no group and scans all buckets, as happens when the groups
// cannot be allocated.
void VariableTable::deleteMatching(const char* pattern)
{
    if (!mTable || !mTable->buckets || !pattern)
        return;
    mTable->settleNames();
    if (const std::size_t length = literalPrefixLength(pattern); length > 0)
    {
        // Only stars follow the text, so its first "::" is the pattern's
        // and every name it matches hashes to the same group.
        const std::uint32_t group = BucketData::groupOf(pattern);
        if (group != BucketData::GroupCount && mTable->makeGroups())
        {
            VariableEntry* walk = mTable->groups[group];
            while (walk)
            {
                // The successor is read first because removeEntry destroys the entry. Different
                // prefixes can hash to one group, so each name is still compared with the prefix.
                VariableEntry* next = walk->mExtras->mGroupNext;
                if (startsWithFolded(walk->mName, pattern, length))
                    removeEntry(walk);
                walk = next;
            }
            return;
        }
    }
    for (std::uint32_t i = 0; i < mTable->bucketCount; ++i)
    {
        VariableEntry* walk = mTable->buckets[i];
        while (walk)
        {
            VariableEntry* next = walk->mNext;
            if (matchesVariablePattern(pattern, walk->mName))
                removeEntry(walk);
            walk = next;
        }
    }
}

namespace
{
// Only names that scan as one script variable are written: anything else
// would let a crafted name add statements to the exported script.
bool isExportableName(const char* name)
{
    if (name[0] != '$')
        return false;
    const unsigned char first = static_cast<unsigned char>(name[1]);
    if (!(std::isalpha(first) || first == '_'))
        return false;
    const char* walk = name + 2;
    for (; *walk; ++walk)
    {
        const unsigned char c = static_cast<unsigned char>(*walk);
        if (!(std::isalnum(c) || c == '_' || c == ':'))
            return false;
    }
    return walk[-1] != ':';
}

// Builds one assignment statement. Integers and floats are written bare and everything else as an
// escaped, quoted string. The %g format keeps six significant digits, so 0.1234567 is written as
// 0.123457.
std::string exportLine(VariableEntry* entry, const char* lineEnd)
{
    std::string line = entry->mName.c_str();
    char number[64];
    switch (entry->mValue.getKind())
    {
    case ScriptValue::KindInt:
        std::snprintf(number, sizeof(number), " = %d;", static_cast<std::int32_t>(entry->mValue.getInt()));
        line += number;
        break;
    case ScriptValue::KindFloat:
        std::snprintf(number, sizeof(number), " = %g;", static_cast<double>(entry->mValue.getFloat()));
        line += number;
        break;
    default:
    {
        const char* text = entry->mValue.getText();
        // Leaves room for four output characters per input character plus the terminator.
        // Appending through c_str() below takes only the text up to that terminator, not the
        // unused zeros.
        std::string escaped(std::strlen(text) * 4 + 1, '\0');
        expandEscapes(escaped.data(), text);
        line += " = \"";
        line += escaped.c_str();
        line += "\";";
        break;
    }
    }
    line += lineEnd;
    return line;
}

// Files are replaced only once the whole new text is on disk, so a failed
// export never leaves half a preferences file behind.
bool writeExportFile(const char* fileName, const std::string& text, bool append)
{
    // The name is native: completed to its drive form, and read and written
    // through the volume that serves it, so that a link never takes the
    // export out of the folder it names (the game's).
    char fullPath[1024];
    if (!Platform::makeFullPath(fileName, fullPath, sizeof(fullPath)))
        return false;
    std::string old;
    // Appending means reading the old content and writing old and new together as one replacement.
    // A file that cannot be opened simply contributes nothing.
    if (append)
    {
        if (const Quenor::FS::FileRef in = Quenor::FS::openNativeFileForRead(fullPath))
        {
            char chunk[4096];
            std::uint32_t got;
            while ((got = in->read(chunk, sizeof(chunk))) > 0)
                old.append(chunk, got);
            in->close();
        }
    }
    // Like a file opened for writing, the export makes no folder.
    old += text;
    // The length is passed as 32 bits, so a larger text fails here instead of being cut short by
    // the cast.
    return old.size() <= 0xFFFFFFFFu &&
           SafeFileWrite::writeFile(String(fullPath), old.data(), static_cast<std::uint32_t>(old.size()),
                                    SafeFileWrite::Folders::MustExist);
}
} // namespace

// Writes the matching variables in name order to a file, or to the console when fileName is null.
// With no match at all it succeeds without touching an existing file. A name that is not
// exportable is reported and skipped, and the rest still go out.
bool VariableTable::exportMatching(const char* pattern, const char* fileName, bool append)
{
    Vector<VariableEntry*> matches;
    collectMatching(pattern, matches);
    if (matches.empty())
        return true;

    const char* lineEnd = fileName ? "\r\n" : "";
    std::string text;
    for (VariableEntry* entry : matches)
    {
        if (!isExportableName(entry->mName))
        {
            Con::errorLine("VariableTable::exportMatching - skipped a variable whose name is not a script "
                           "name: '%s'",
                           entry->mName.c_str());
            continue;
        }
        const std::string line = exportLine(entry, lineEnd);
        if (fileName)
            text += line;
        else
            Con::printLine("%s", line.c_str());
    }
    if (fileName && !writeExportFile(fileName, text, append))
    {
        Con::errorLine("Unable to open file '%s for writing.", fileName);
        return false;
    }
    return true;
}

// Appends the names to the vector, keeping what it already holds. Passing null just counts the
// matches.
std::uint32_t VariableTable::collectMatchingNames(const char* pattern, Vector<String>* names)
{
    Vector<VariableEntry*> matches;
    collectMatching(pattern, matches);
    if (names)
    {
        names->reserve(names->size() + matches.size());
        for (VariableEntry* entry : matches)
            names->push_back(String(entry->mName.c_str()));
    }
    return matches.size();
}

// Steps through the names that share the first baseLength characters, typed being the completion
// now shown. With $ab, $ac and $ad and the base "$a", forward goes from "$a" to $ab and from $ab
// to $ac, and from $ad it returns null. The result points at the entry's own name.
const char* VariableTable::tabComplete(const char* typed, std::uint32_t baseLength, bool forward)
{
    if (!typed)
        return nullptr;
    const std::size_t typedLength = std::strlen(typed);
    const char* best = nullptr;
    forEach(
        [&](VariableEntry* entry)
        {
            const char* name = entry->mName;
            if (strncasecmp(name, typed, baseLength) != 0)
                return;
            if (forward)
            {
                if (strcasecmp(name, typed) > 0 && (!best || strcasecmp(name, best) < 0))
                    best = name;
            }
            else if (typedLength == baseLength)
            {
                if (strcasecmp(name, best ? best : typed) > 0)
                    best = name;
            }
            else if (strcasecmp(name, typed) < 0 && (!best || strcasecmp(name, best) > 0))
                best = name;
        });
    return best;
}

namespace
{
/// Destroys the remaining entries in a table's buckets, visiting the buckets
/// marked occupied first: most frames hold a few variables in a table of
/// many buckets. With keepMemory the entries' memory (outside the parameter
/// store) waits on the free list for the frame's next opening.
void destroyBucketedEntries(VariableTable::BucketData& table, std::int32_t remaining, bool keepMemory)
{
    // An index to be kept for the next opening gives up its slots here.
    NumberedVariableIndex* const unindex = table.spareWanted() ? table.numbered : nullptr;
    auto destroyBucket = [&](std::uint32_t i)
    {
        for (VariableEntry* walk = table.buckets[i]; walk; --remaining)
        {
            VariableEntry* next = walk->mNext;
            if (unindex)
                unindex->remove(walk);
            walk->~VariableEntry();
            if (keepMemory && !table.isParameter(walk))
                table.freeList = new (static_cast<void*>(walk)) VariableTable::FreeEntry{table.freeList};
            walk = next;
        }
        table.buckets[i] = nullptr;
    };
    // Each set bit covers the buckets that share its remainder by 64, so bit 6 leads to buckets 6,
    // 70, 134 and so on. Clearing the lowest bit moves to the next, and the walk stops once no
    // entries remain.
    for (std::uint64_t bits = table.occupied; bits && remaining > 0; bits &= bits - 1)
        for (auto i = static_cast<std::uint32_t>(__builtin_ctzll(bits));
             i < table.bucketCount && remaining > 0; i += 64)
            destroyBucket(i);
    // Covers any entry whose bucket the marks did not reach; it does nothing when the first pass
    // has found them all.
    for (std::uint32_t i = 0; i < table.bucketCount && remaining > 0; ++i)
        destroyBucket(i);
    table.occupied = 0;
}
} // namespace

// Closes the table for its next use. Shared data is only let go, since it belongs to another
// table. Own data takes one of two ways: a small frame keeps its memory on the free list, while a
// larger one, or one with groups or pending elements, gives its blocks back.
void VariableTable::reset()
{
    // Most calls close holding their parameters only.
    if (closeParametersOnly())
        return;
    noteGlobalsChange();
    // Destroying the own table's entries empties the slots of an index kept as the spare.
    bool slotsEmpty = false;
    if (mTable && mTable != &mOwnTable)
    {
        mTable = nullptr;
    }
    else if (mOwnTable.buckets && mOwnTable.pendingCount == 0 && !mOwnTable.groups &&
             mOwnTable.entryCount <= ReusedEntryLimit && mOwnTable.allocator.getBlockCount() <= 1)
    {
        // A call's frame closes holding a few variables and opens again for
        // the next call: their memory waits on the free list for it, so the
        // next frame's variables need no allocation.
        slotsEmpty = mOwnTable.spareWanted();
        // With three unlinked parameters and two locals, entryCount is 5, three entries are
        // destroyed in the store and two remain for the bucket walk.
        destroyBucketedEntries(mOwnTable,
                               mOwnTable.entryCount - std::int32_t(mOwnTable.dropUnlinkedParameters()), true);
        mOwnTable.entryCount = 0;
    }
    else if (mOwnTable.buckets)
    {
        // Buckets past the last entry are empty already: most frames hold a
        // few variables in a table of many buckets.
        std::int32_t remaining = mOwnTable.entryCount - std::int32_t(mOwnTable.dropUnlinkedParameters());
        // Pending elements are counted in entryCount but are in no bucket, so they are destroyed
        // through the index and taken off the count before the buckets are walked.
        if (mOwnTable.pendingCount != 0)
            remaining -= std::int32_t(mOwnTable.dropPendingEntries());
        slotsEmpty = mOwnTable.spareWanted();
        destroyBucketedEntries(mOwnTable, remaining, false);
        std::free(mOwnTable.groups);
        mOwnTable.groups = nullptr;
        mOwnTable.allocator.freeBlocks(true);
        // The free list and the element run point into the blocks just released, so they must be
        // forgotten before another entry is made.
        mOwnTable.freeList = nullptr;
        mOwnTable.elementRun = nullptr;
        mOwnTable.elementRunEnd = nullptr;
        mOwnTable.entryCount = 0;
    }
    // Done after the entries are gone, so a kept index starts out empty. The untrusted mark is
    // cleared too, because the names that caused it no longer exist and the next frame may build
    // an index again.
    if ((!mTable || mTable == &mOwnTable) && (mOwnTable.numbered || mOwnTable.numberedUntrusted))
    {
        mOwnTable.parkNumbered(slotsEmpty);
        mOwnTable.numberedUntrusted = false;
    }
    mFunctionName = nullptr;
    mNamespace = nullptr;
    mPackage = nullptr;
    mCode = nullptr;
    mIp = 0;
}
