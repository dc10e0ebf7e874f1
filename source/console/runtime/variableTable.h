// Script variables: the hash tables of named value cells that hold the
// global variables and the locals of every call frame.
//
// Contract: names are interned (compared and hashed by pointer). Entries never
// move in memory while they exist; released entries are reused. Failures are
// console lines and neutral results (null, the empty text). Main thread only;
// no locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "console/runtime/elementSlot.h"
#include "console/runtime/numberedVariableIndex.h"
#include "console/runtime/scriptValue.h"
#include "core/strings/stringTable.h"
#include "core/util/chunkAllocator.h"
#include "core/util/delegate.h"
#include "core/util/tSignal.h"
#include "core/util/tVector.h"

class CodeBlock;
class String;
class ScriptEvalState;
class Namespace;

/// Told after every store into a variable that has listeners.
using VariableChangeSignal = Signal<void()>;
/// Listener of a variable's change signal.
using VariableNotify = Delegate<void()>;

struct VariableEntry;

/// What few variables have: listeners, a usage text, the constant mark and a
/// place among the variables of their namespace. Kept apart, so that an
/// entry (most are array elements and plain globals) fills 48 bytes; the
/// table that holds the entry makes the record and takes it back for reuse.
struct VariableExtras
{
    VariableChangeSignal* mNotify = nullptr;
    const char* mUsage = nullptr;
    /// The entry's place among the variables of its namespace ("$ns::..."),
    /// kept only in tables that delete whole namespaces.
    VariableEntry* mGroupNext = nullptr;
    VariableEntry** mGroupLink = nullptr;
    /// Where the record goes when its entry ends, and its link there.
    VariableExtras** mFreeList = nullptr;
    VariableExtras* mNextFree = nullptr;
    bool mIsConstant = false;
};

struct VariableEntry
{
    InternedString mName;
    ScriptValue mValue;
    union
    {
        VariableEntry* mNext = nullptr;
        /// While mName is null (an array element made by number that nobody
        /// has asked for by name yet, and so in no chain): the base of its
        /// name as first written.
        const char* mPendingBase;
    };
    /// Null for most entries; see VariableTable::extrasOf.
    VariableExtras* mExtras = nullptr;

    [[gnu::always_inline]] explicit VariableEntry(InternedString name) : mName(name) {}
    ~VariableEntry()
    {
        if (mExtras)
            releaseExtras();
    }
    VariableEntry(const VariableEntry&) = delete;
    VariableEntry& operator=(const VariableEntry&) = delete;

    bool isConstant() const { return mExtras && mExtras->mIsConstant; }
    /// True when a store into the entry is refused, it being a constant:
    /// the error line a refused store prints is then printed.
    bool refusesStore() const;
    [[gnu::always_inline]] VariableChangeSignal* getNotify() const { return mExtras ? mExtras->mNotify : nullptr; }
    const char* getUsage() const { return mExtras ? mExtras->mUsage : nullptr; }

private:
    void releaseExtras();
};
static_assert(sizeof(VariableEntry) <= 48, "array elements are made by the million");

class VariableTable
{
public:
    static constexpr std::uint32_t InitialBucketCount = 15;
    static constexpr std::uint32_t EntryBlockSize = 16376;
    /// Entry blocks double from EntryBlockSize up to this: a table filled
    /// by the million takes its memory in few pieces.
    static constexpr std::uint32_t LargestEntryBlockSize = 2u << 20;
    static constexpr std::uint32_t ExtrasBlockSize = 2040;
    /// A frame closing with at most this many variables keeps their memory
    /// for its next call; a bigger one gives its blocks back.
    static constexpr std::int32_t ReusedEntryLimit = 64;

    /// Memory of a released entry, waiting for reuse.
    struct FreeEntry
    {
        FreeEntry* next;
    };

    struct BucketData
    {
        VariableTable* owner = nullptr;
        std::uint32_t bucketCount = 0;
        std::int32_t entryCount = 0;
        VariableEntry** buckets = nullptr;
        /// Bit b set when a bucket whose index is b modulo 64 may hold
        /// entries: closing a frame visits only those.
        std::uint64_t occupied = 0;
        ChunkAllocator allocator{EntryBlockSize, LargestEntryBlockSize};
        FreeEntry* freeList = nullptr;
        /// Array elements are made by the million: their memory is cut from
        /// runs of ElementRunCount entries taken from the allocator at once.
        /// A block holds a whole number of runs, so that it holds as many
        /// entries as it would one by one.
        static constexpr std::uint32_t ElementRunCount = 31;
        static_assert((EntryBlockSize / sizeof(VariableEntry)) % ElementRunCount == 0);
        unsigned char* elementRun = nullptr;
        unsigned char* elementRunEnd = nullptr;
        /// The entries' side records, on demand; released ones wait for reuse.
        ChunkAllocator extrasAllocator{ExtrasBlockSize};
        VariableExtras* freeExtras = nullptr;
        /// The side record of an entry of this table, made when missing.
        VariableExtras* extrasOf(VariableEntry* entry);
        /// Made on the first numbered lookup; owned.
        NumberedVariableIndex* numbered = nullptr;
        /// The index a closing table held, its slots emptied, kept for the
        /// next first numbered lookup while it has at most
        /// SpareNumberedPages pages: a frame whose function uses a local
        /// array makes none on each call. Owned.
        NumberedVariableIndex* spareNumbered = nullptr;
        static constexpr std::size_t SpareNumberedPages = 2;
        /// Two entries whose names differ only in case gave one base and number.
        bool numberedUntrusted = false;
        /// Array elements made by base and number live in the numbered index
        /// only, unnamed (their name is the base they keep plus their
        /// number) until something asks for them by name: interning a
        /// million "$t17"s is most of filling an array. Every access to the
        /// buckets settles them first. Those a loop on registers fills keep
        /// only their float, in their slot of the index, until something
        /// needs their entry (counted here, and in entryCount, all the same).
        std::uint32_t pendingCount = 0;
        /// Of those, the ones that have an entry.
        std::uint32_t pendingEntryCount = 0;
        /// The bases of the pending names, each spelling kept once.
        ChunkAllocator pendingText{EntryBlockSize};
        const char* lastPendingBase = nullptr;
        std::size_t lastPendingBaseLength = 0;
        /// The interned name lastPendingBase was copied from (null when its
        /// source was another text): interned texts never change, so the
        /// same address is the same base without comparing it.
        const char* lastPendingName = nullptr;
        /// The pending entry's copy of a base spelling; interned when name
        /// is an interned text.
        const char* pendingBaseOf(const char* name, std::size_t baseLength, bool interned);
        /// A call's parameters live in the frame's own store, bound without
        /// touching the buckets: the body reaches them through its local
        /// slots, and most calls never look one up by name. A lookup by
        /// name finds them apart; anything that walks or reshapes the
        /// buckets links them first, at the tails of their chains, where
        /// binding them before every other variable would have put them.
        static constexpr std::uint32_t ParameterCapacity = 16;
        alignas(VariableEntry) unsigned char parameterStore[ParameterCapacity * sizeof(VariableEntry)];
        /// Store places bound since the frame opened; bit i set while place i holds an entry.
        std::uint32_t parameterCount = 0;
        std::uint32_t parameterLive = 0;
        bool parametersLinked = false;
        VariableEntry* parameterAt(std::uint32_t i)
        {
            return std::launder(reinterpret_cast<VariableEntry*>(parameterStore + i * sizeof(VariableEntry)));
        }
        bool isParameter(const VariableEntry* entry) const
        {
            const auto* bytes = reinterpret_cast<const unsigned char*>(entry);
            return bytes >= parameterStore && bytes < parameterStore + sizeof(parameterStore);
        }
        bool hasUnlinkedParameters() const { return parameterLive != 0 && !parametersLinked; }
        /// The unlinked parameter of that name, or null.
        VariableEntry* findUnlinkedParameter(InternedString name);
        void linkParameters();
        /// Destroys the parameters not linked; returns how many.
        std::uint32_t dropUnlinkedParameters();

        /// Entries by the case-folded hash of their name up to the first
        /// "::", made when a namespace is first deleted: the game deletes
        /// its formula inputs ("$thc_victim::*") on every call and should
        /// not compare every global to do it. GroupCount heads; owned.
        VariableEntry** groups = nullptr;
        static constexpr std::uint32_t GroupCount = 256;
        /// The group of a name or literal pattern prefix; GroupCount when it has no "::".
        static std::uint32_t groupOf(const char* name);
        bool makeGroups();
        void addToGroup(VariableEntry* entry);
        static void removeFromGroup(VariableEntry* entry);

        /// The first use makes the buckets; false when there is no memory for them.
        bool makeBuckets();
        void dropNumbered();
        /// Whether the index made would be kept as the spare on closing.
        bool spareWanted() const;
        /// dropNumbered of a closing table whose entries are all gone: a
        /// small index waits, emptied (slotsEmpty: already), as the spare.
        void parkNumbered(bool slotsEmpty);
        void grow();
        /// Interns the pending names and links their entries into the buckets.
        void settleNames();
        /// Memory for an array element's entry, from the current run.
        void* elementMemory();
        /// The first pending element made: until the names are settled, the
        /// string table tells this table of every new text.
        void awaitNames();
        /// The entry of an element kept as a float in its slot, made now
        /// with that float and the spelling of its base; the slot then holds it.
        VariableEntry* entryOfFloat(ElementSlot& slot, const char* floatBase);
        /// The string table's word that a text is about to be interned.
        static bool onNewText(void* context, const char* text, std::size_t length);
        /// Destroys the pending entries without naming them, and the
        /// numbered index with them (a reset drops it next): a million
        /// floats in their slots are not visited. Returns how many elements
        /// went.
        std::uint32_t dropPendingEntries();
    };

    VariableTable();
    ~VariableTable();
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;

    /// Joins the evaluation state; with a table to share, its variables become this table's.
    void attach(ScriptEvalState* state, VariableTable* shared = nullptr);
    /// attach(state) for a table whose buckets exist; false (nothing done) otherwise.
    bool reopen(ScriptEvalState* state)
    {
        if (!mOwnTable.buckets)
            return false;
        mEvalState = state;
        mTable = &mOwnTable;
        return true;
    }

    VariableEntry* find(InternedString name) const
    {
        if (!mTable || !mTable->buckets || name.isNull())
            return nullptr;
        for (VariableEntry* walk = mTable->buckets[bucketOf(name, mTable->bucketCount)]; walk;
             walk = walk->mNext)
        {
            if (walk->mName == name)
                return walk;
        }
        return mTable->pendingCount == 0 && !mTable->hasUnlinkedParameters() ? nullptr : findPending(name);
    }
    VariableEntry* findOrAdd(InternedString name);
    /// The variable of a call's parameter in a frame that has just opened
    /// (after the earlier parameters): findOrAdd, without the hash table
    /// while the frame's parameter store has room. Parameters in their
    /// slots' order are placed at once (placeParameter); the rest come here.
    VariableEntry* bindParameter(InternedString name);
    /// Whether the frame, just opened, takes count parameters of distinct
    /// non-null names by placeParameter, as count calls of bindParameter
    /// would bind them; otherwise the caller binds them one by one.
    [[gnu::always_inline]] bool takesDistinctParameters(std::uint32_t count) const
    {
        const BucketData& table = mOwnTable;
        return mTable == &table && count <= BucketData::ParameterCapacity &&
               (table.parameterCount | static_cast<std::uint32_t>(table.entryCount) |
                std::uint32_t{table.parametersLinked}) == 0 &&
               table.buckets;
    }
    /// Parameter number place, after 0 up to place - 1, of a name none of them
    /// has, in a frame that takes them (takesDistinctParameters), until placedParameters.
    [[gnu::always_inline]] VariableEntry* placeParameter(std::uint32_t place, InternedString name)
    {
        return new (static_cast<void*>(mOwnTable.parameterStore + place * sizeof(VariableEntry)))
            VariableEntry(name);
    }
    /// The frame holds the count parameters placed from place 0 on.
    [[gnu::always_inline]] void placedParameters(std::uint32_t count)
    {
        BucketData& table = mOwnTable;
        table.parameterCount = count;
        table.parameterLive |= (1u << count) - 1;
        table.entryCount = static_cast<std::int32_t>(count);
    }
    /// findOrAdd of a local variable a running body makes: kept in the
    /// frame's parameter store as a parameter is, while the frame holds
    /// nothing but that store (no variable in the buckets, numbered index,
    /// pending name or group) and the store has room. Most functions make a
    /// few locals: they then cost no hashing, and the frame closes as one
    /// holding parameters only.
    VariableEntry* addLocal(InternedString name);
    /// addLocal of the local a compiled body gives a slot of its own, the
    /// slot holding no variable yet, in the frame the body's run opened
    /// (never one it shares): placedBySlots counts
    /// the frame's variables that came through the run's slots (each slot
    /// names one variable, and a name has one slot). While the frame holds
    /// those and nothing else, the name cannot be among them: the local
    /// takes the store's next place without its name compared with theirs,
    /// where addLocal would have put it, and is counted. Any other frame
    /// (a variable made by name, by eval's text or the debugger, one removed,
    /// a local array) goes to addLocal, and the count no longer matches.
    [[gnu::always_inline]] VariableEntry* addSlotLocal(InternedString name, std::uint32_t& placedBySlots)
    {
        BucketData& table = mOwnTable;
        const std::uint32_t place = table.parameterCount;
        if (place != placedBySlots || place >= BucketData::ParameterCapacity ||
            table.entryCount != static_cast<std::int32_t>(place) || !table.buckets ||
            (reinterpret_cast<std::uintptr_t>(table.numbered) | reinterpret_cast<std::uintptr_t>(table.groups) |
             std::uint32_t{table.parametersLinked} | std::uint32_t{table.numberedUntrusted}) != 0)
            return addLocal(name);
        placedBySlots = place + 1;
        VariableEntry* const local = placeParameter(place, name);
        placedParameters(place + 1);
        return local;
    }
    /// The interned name a variable of this table would have, without
    /// interning anything: null when no variable can be named by the text.
    InternedString lookupName(const char* text) const;
    /// Finds a variable named by a base and a decimal number ("$t17") without
    /// interning its name. True when answered, entry then being the variable
    /// or null when there is none; false when the caller must look the name up.
    /// With create a missing variable is made (entry then never null); its
    /// name is interned only when something asks for it.
    bool findNumbered(const char* name, VariableEntry*& entry, bool create = false);
    /// The same for a name whose length the caller knows.
    bool findNumbered(const char* name, std::size_t length, VariableEntry*& entry, bool create);
    /// The same for the name of the first baseLength bytes of name (not
    /// ending in a digit) joined with the digits of number (below
    /// NumberedVariableIndex::MaxNumber), without the name written.
    bool findNumbered(const char* name, std::size_t baseLength, std::uint32_t number, VariableEntry*& entry,
                      bool create);
    /// findNumbered of an element of two indexes: the name of joined (the
    /// interned base's text, the digits of first and "_", joinedLength
    /// bytes) and the digits of number, without the name written; the
    /// joined base's series is found by base and first.
    bool findElementOfTwo(InternedString base, std::uint32_t first, const char* joined, std::size_t joinedLength,
                          std::uint32_t number, VariableEntry*& entry, bool create);
    /// findNumbered of the variable whose name is the interned name base
    /// followed by the digits of number, without writing that name: the
    /// caller makes sure splitting the name would give this base and number
    /// (base does not end in a digit, number below NumberedVariableIndex::MaxNumber).
    bool findElement(InternedString base, std::size_t baseLength, std::uint32_t number, VariableEntry*& entry,
                     bool create);
    /// findNumbered of the variable of number whose base is the first
    /// baseLength bytes of the interned name (which goes on in digits:
    /// "%perm1" with baseLength 5 and number 15 is "%perm15"), without
    /// writing its name: the caller makes sure splitting the name would
    /// give this base and number.
    bool findElementOfPrefix(InternedString name, std::size_t baseLength, std::uint32_t number,
                             VariableEntry*& entry, bool create);
    /// findOrAdd of the variable named by the first baseLength bytes of
    /// base (not ending in a digit) joined with the digits of number, its
    /// name written and interned: a missing array element of a table that
    /// does not make elements by number, made as the name made by the
    /// words would make it. Null for a name longer than a name can be.
    VariableEntry* addNamedElement(const char* base, std::size_t baseLength, std::uint32_t number);
    /// findElement's making of a missing element whose empty slot of the
    /// made numbered index the caller holds (the slot of base and number
    /// there, just found empty or holding a float): the element, named by
    /// base and the slot's number when asked, without looking the slot up
    /// again.
    VariableEntry* makeElementAt(ElementSlot* slot, InternedString base, std::size_t baseLength);
    /// The slots of the numbered index's page that holds the element of the
    /// interned base and number (as findElement takes them), the page made
    /// with create; null when the index does not answer. takesFloats tells
    /// whether an element found missing there may be made by
    /// addElementFloat. Pages stay where they are until the index goes
    /// (reset, or a variable the index cannot stand for).
    ElementSlot* elementPage(InternedString base, std::size_t baseLength, std::uint32_t number, bool create,
                             bool& takesFloats);
    /// The same page kept as floats (see NumberedVariableIndex::FloatPage),
    /// made with create only where missing elements of the base may be
    /// made as floats (takesFloats, as elementPage tells it); null when the
    /// page is one of slots or the index does not answer. Its missing
    /// elements are made by marking them, storing their floats and counting
    /// them (countElementFloats).
    NumberedVariableIndex::FloatPage* elementFloatPage(InternedString base, std::size_t baseLength,
                                                       std::uint32_t number, bool create, bool& takesFloats);
    /// Makes the missing element of an empty slot of a page elementPage gave
    /// with takesFloats hold value, as a variable holding the float would:
    /// the slot holds the float and no entry is made until one is needed.
    [[gnu::always_inline]] void addElementFloat(ElementSlot& slot, float value)
    {
        slot.setFloat(value);
        countElementFloats(1);
    }
    /// Counts made elements whose floats the caller stored straight into
    /// empty slots of pages elementPage gave with takesFloats, as
    /// addElementFloat counts each; before anything else uses the table.
    [[gnu::always_inline]] void countElementFloats(std::uint32_t made)
    {
        BucketData& table = *mTable;
        table.entryCount += static_cast<std::int32_t>(made);
        const std::uint32_t before = table.pendingCount;
        table.pendingCount = before + made;
        if (before == 0)
            table.awaitNames();
    }
    /// NumberedVariableIndex::rememberTextRow of the made index, if any.
    void rememberTextRow(InternedString base, const char* text, std::size_t length, const char* joined,
                         std::size_t joinedLength)
    {
        if (mTable && mTable->numbered && !base.isNull())
            mTable->numbered->rememberTextRow(base.c_str(), text, length, joined, joinedLength);
    }
    /// The numbered index when made (and so trusted), for lookups that the
    /// index answers on its own without a call; null otherwise.
    const NumberedVariableIndex* madeNumberedIndex() const { return mTable ? mTable->numbered : nullptr; }
    void removeEntry(VariableEntry* entry);
    bool removeVariable(InternedString name);

    /// The empty text when absent (with a warning when undefined variables are reported).
    const char* getVariableText(InternedString name);
    /// Refuses constants with an error line; fires the change signal after a store.
    void setVariable(InternedString name, const char* text);
    /// Binds a global name ("$" added when missing) to native storage of a console
    /// type; null when the name is too long or the type is unknown.
    VariableEntry* bindVariable(const char* name, std::int32_t typeId, void* storage, const char* usage);

    /// Marks an entry of this table as a constant (or no longer one): stores
    /// into it are refused with an error line.
    void setConstant(VariableEntry* entry, bool constant);

    void addNotify(const char* name, const VariableNotify& notify);
    void removeNotify(const char* name, const VariableNotify& notify);

    void deleteMatching(const char* pattern);
    /// Writes the matching variables as script assignments, to the file or to
    /// the console; false when the file cannot be written.
    bool exportMatching(const char* pattern, const char* fileName, bool append);
    /// Appends the matching names, sorted without case; returns how many matched.
    std::uint32_t collectMatchingNames(const char* pattern, Vector<String>* names);
    /// The variable name completing the typed text; baseLength is the length of
    /// the word being completed. Null when none.
    const char* tabComplete(const char* typed, std::uint32_t baseLength, bool forward);

    void reset();
    /// Moves on whenever an entry of the global variables could go away or
    /// change how it is stored into (a removal, a reset, a table attached,
    /// a constant mark, a listener, a native binding): a selection site
    /// keeps the global entry it found while the stamp it saw is current.
    /// Never 0, so a site that found nothing yet never matches.
    [[gnu::always_inline]] static std::uint64_t globalsStamp() { return smGlobalsStamp; }
    /// reset for the common closing frame, which holds its parameters only,
    /// none of them owning memory or listeners; false (nothing done) for
    /// any other frame.
    [[gnu::always_inline]] bool closeParametersOnly()
    {
        BucketData& table = mOwnTable;
        // What else the table may hold is asked at once, its fields or'ed
        // together: each asked apart is a compare and a branch on every call.
        if (mTable != &table || table.entryCount != static_cast<std::int32_t>(table.parameterCount) ||
            (reinterpret_cast<std::uintptr_t>(table.numbered) | reinterpret_cast<std::uintptr_t>(table.groups) |
             table.pendingCount | std::uint32_t{table.parametersLinked} | std::uint32_t{table.numberedUntrusted}) != 0)
            return false;
        // Walked to an end found once: an entry's end could change the count, as far as the compiler knows.
        VariableEntry* const end = table.parameterAt(0) + table.parameterCount;
        for (VariableEntry* entry = table.parameterAt(0); entry != end; ++entry)
            entry->~VariableEntry();
        table.parameterCount = 0;
        table.parameterLive = 0;
        table.entryCount = 0;
        mFunctionName = nullptr;
        mNamespace = nullptr;
        mPackage = nullptr;
        mCode = nullptr;
        mIp = 0;
        return true;
    }

    std::uint32_t getBucketCount() const { return mTable ? mTable->bucketCount : 0; }
    std::int32_t getEntryCount() const { return mTable ? mTable->entryCount : 0; }

    /// Visits every entry bucket by bucket, each chain in order.
    template <class Visit>
    void forEach(Visit visit) const
    {
        if (!mTable || !mTable->buckets)
            return;
        if (mTable->pendingCount != 0 || mTable->hasUnlinkedParameters())
            mTable->settleNames();
        for (std::uint32_t i = 0; i < mTable->bucketCount; ++i)
            for (VariableEntry* walk = mTable->buckets[i]; walk; walk = walk->mNext)
                visit(walk);
    }

    // Frame data of call-frame tables.
    InternedString mFunctionName;
    Namespace* mNamespace = nullptr;
    InternedString mPackage;
    CodeBlock* mCode = nullptr;
    std::uint32_t mIp = 0;

private:
    static std::uint32_t bucketOf(InternedString name, std::uint32_t bucketCount)
    {
        // Every variable access comes here: a multiply spreads the name's
        // address and a second maps it onto the buckets, with no division.
        const std::uint64_t key = reinterpret_cast<std::uintptr_t>(name.c_str());
        const auto hash = static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
        return static_cast<std::uint32_t>((std::uint64_t(hash) * bucketCount) >> 32);
    }
    void grow();
    /// Links an entry at the head of its bucket.
    static void link(BucketData& table, VariableEntry* entry, std::uint32_t bucket)
    {
        entry->mNext = table.buckets[bucket];
        table.buckets[bucket] = entry;
        table.occupied |= std::uint64_t(1) << (bucket & 63);
        if (table.groups)
            table.addToGroup(entry);
    }
    /// The index, made (and filled) on first use; null when it cannot be trusted.
    NumberedVariableIndex* numberedIndex();
    /// numberedIndex for the lookups by base and number: a made index is
    /// trusted, in a table with buckets, and found without a call.
    NumberedVariableIndex* elementIndex()
    {
        NumberedVariableIndex* index = mTable ? mTable->numbered : nullptr;
        return index ? index : numberedIndex();
    }
    /// elementIndex for a lookup by the interned name given, in a table
    /// with buckets whose index is trusted; null otherwise.
    NumberedVariableIndex* elementIndexFor(InternedString name)
    {
        if (!mTable || !mTable->buckets || mTable->numberedUntrusted || name.isNull())
            return nullptr;
        return elementIndex();
    }
    /// findNumbered of a name already split into its base and number.
    bool findSplitNumbered(const char* name, std::size_t baseLength, std::uint32_t number,
                           VariableEntry*& entry, bool create);
    /// The rest of findNumbered once the slot is known: makes a missing entry.
    bool answerNumbered(ElementSlot* slot, const char* name, std::size_t baseLength, VariableEntry*& entry,
                        bool create, bool interned);
    /// A miss while array elements wait for their names: the name may be one of them.
    VariableEntry* findPending(InternedString name) const;
    void collectMatching(const char* pattern, Vector<VariableEntry*>& out) const;

    /// Moves the globals' stamp on when this is the globals' table.
    void noteGlobalsChange() const;

    [[gnu::visibility("hidden")]] static std::uint64_t smGlobalsStamp;
    BucketData* mTable = nullptr;
    BucketData mOwnTable;
    ScriptEvalState* mEvalState = nullptr;
};

/// Whole-name wildcard match: '*' any run, '?' one character, others without case.
bool matchesVariablePattern(const char* pattern, const char* name);

/// Storage of $Con::warnUndefinedVariables (bound at console start-up). A
/// write other than through the variable (whose change is heard) calls
/// DecodedFunctions::noteCallWatchers after.
extern bool gWarnUndefinedScriptVariables;
