// The code emitter, the constant tables, name handling and the statement-list
// entry point of the bytecode compiler. What each syntax node emits lives in
// astCompile.cpp.
#include "console/compiler/compiler.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "core/stream/stream.h"

// ---------------------------------------------------------------------------
// Code emitter

bool CodeEmitter::roomFor(std::uint32_t count)
{
    // The overflow flag is sticky, so the code stops growing at the first refusal and never gets a
    // hole. With a limit of 10 and 9 words stored, a two-word name slot is refused, and so is the
    // single word after it, though that one would fit.
    if (mCodeOverflow || mCode.size() + count > mLimits.codeWords)
    {
        mCodeOverflow = true;
        return false;
    }
    return true;
}

std::uint32_t CodeEmitter::emitWord(std::uint32_t word)
{
    // After an overflow the position stops advancing and callers carry on with it unaware; the
    // failure shows only through codeOverflowed() and in finish().
    const std::uint32_t at = position();
    if (roomFor(1))
        mCode.push_back(word);
    return at;
}

std::uint32_t CodeEmitter::emitName(InternedString name)
{
    const std::uint32_t at = position();
    if (roomFor(2))
    {
        // The zeros go in before the writer runs because a writer may leave the slot untouched, as
        // recordNameFixup does. The pointer it receives is good only until mCode next grows.
        mCode.push_back(0);
        mCode.push_back(0);
        Compiler::nameSlotWriter(mCode.data() + at, at, name);
    }
    return at;
}

void CodeEmitter::addPatch(std::uint32_t position, std::uint32_t value)
{
    // Nothing in mCode changes yet. finish() applies patches in the order they were added, so for
    // one position the last value wins.
    mPatches.push_back({position, value});
}

void CodeEmitter::pushLoopScope()
{
    // A scope is just the index of its first loop patch. If the outer loop has 2 patches pending,
    // the inner scope stores 2 and owns entries 2 and up; popping it shrinks the list back to 2.
    mLoopScopes.push_back(static_cast<std::uint32_t>(mLoopPatches.size()));
}

void CodeEmitter::popLoopScope()
{
    if (mLoopScopes.empty())
        return;
    // Patches not yet resolved are lost here, so resolveLoopPatches must run before the pop.
    // Targets it already passed to addPatch live in mPatches and survive.
    mLoopPatches.resize(mLoopScopes.back());
    mLoopScopes.pop_back();
}

std::uint32_t CodeEmitter::emitLoopPatch(std::uint32_t kind)
{
    const std::uint32_t at = emitWord(kind);
    mLoopPatches.push_back({at, kind});
    return at;
}

void CodeEmitter::resolveLoopPatches(std::uint32_t loopStart, std::uint32_t breakPosition,
                                     std::uint32_t continuePosition)
{
    // Nested loops have popped their scopes by the time the enclosing loop resolves, so the range
    // from here to the end holds just this loop's own placeholders. With no scope open it covers
    // the whole list.
    const std::size_t first = mLoopScopes.empty() ? 0 : mLoopScopes.back();
    for (std::size_t i = first; i < mLoopPatches.size(); ++i)
    {
        const LoopPatch& p = mLoopPatches[i];
        const std::uint32_t target = p.kind == LoopStart   ? loopStart
                                     : p.kind == LoopBreak ? breakPosition
                                                           : continuePosition;
        addPatch(p.position, target);
    }
}

void CodeEmitter::addLineBreak(std::uint32_t line, std::uint32_t position)
{
    // Only the first offending line is kept, for the error message. The pair is still stored, but
    // a non-zero mTooLargeLine makes finish() return no code.
    if (line > mLimits.largestLine && mTooLargeLine == 0)
        mTooLargeLine = line;
    // Lines and positions alternate in one flat vector, so half its size is the number of pairs.
    if (mLineBreaks.size() / 2 >= mLimits.lineBreakPairs)
    {
        mLineBreakOverflow = true;
        return;
    }
    mLineBreaks.push_back(line);
    mLineBreaks.push_back(position);
}

CompiledCode CodeEmitter::finish()
{
    // The emitter itself is left as it was; whoever calls this resets it afterwards.
    CompiledCode result;
    if (mCodeOverflow || mLineBreakOverflow || mTooLargeLine != 0)
        return result;
    const std::size_t codeSize = mCode.size();
    const std::size_t breakWords = mLineBreaks.size() & ~std::size_t(1);
    result.codeSize = static_cast<std::uint32_t>(codeSize);
    result.lineBreakPairCount = static_cast<std::uint32_t>(breakWords / 2);
    // One allocation holds both parts: 10 code words and 3 pairs make 16 words, with
    // CompiledCode::lineBreaks() pointing at word 10. The pairs cannot be found without codeSize.
    result.code = std::make_unique<std::uint32_t[]>(codeSize + breakWords);
    if (codeSize)
        std::memcpy(result.code.get(), mCode.data(), codeSize * sizeof(std::uint32_t));
    if (breakWords)
        std::memcpy(result.code.get() + codeSize, mLineBreaks.data(), breakWords * sizeof(std::uint32_t));
    for (const Patch& p : mPatches)
    {
        // Every patch names a placeholder the emitter wrote; a stray one is dropped
        // rather than written past the code.
        if (p.position < codeSize)
            result.code[p.position] = p.value;
    }
    return result;
}

void CodeEmitter::reset(const CompilerLimits& limits)
{
    // The storage goes too: one large script must not keep its code alive.
    std::vector<std::uint32_t>().swap(mCode);
    std::vector<LoopPatch>().swap(mLoopPatches);
    std::vector<std::uint32_t>().swap(mLoopScopes);
    std::vector<Patch>().swap(mPatches);
    std::vector<std::uint32_t>().swap(mLineBreaks);
    mLimits = limits;
    mCodeOverflow = false;
    mLineBreakOverflow = false;
    mTooLargeLine = 0;
}

// ---------------------------------------------------------------------------
// Text table

namespace
{
constexpr std::uint32_t kTaggedEntryLength = 7;

/// Case-blind FNV-1a, so entries that match without case share a bucket.
std::uint32_t foldedHash(const char* text)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    {
        // Only A to Z are folded, so 'A' (65) hashes as 'a' (97). Reading the text as unsigned
        // char keeps bytes above 127 from turning negative in the comparison and the XOR.
        const unsigned char c = (*p >= 'A' && *p <= 'Z') ? static_cast<unsigned char>(*p + 32) : *p;
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}
} // namespace

void ConstantTextTable::growBuckets()
{
    // The count stays a power of two, which lets hash & (count - 1) pick a bucket. Growing
    // rebuilds only the index: entries and the offsets already handed out do not move.
    const std::size_t count = mBuckets.empty() ? 256 : mBuckets.size() * 2;
    mBuckets.assign(count, 0);
    for (Entry& e : mEntries)
        e.nextInBucket = 0;
    // Re-chaining in entry order keeps each chain ordered newest first.
    for (std::uint32_t i = 0; i < mEntries.size(); ++i)
    {
        std::uint32_t& head = mBuckets[mEntries[i].hash & (count - 1)];
        mEntries[i].nextInBucket = head;
        head = i + 1;
    }
}

std::uint32_t ConstantTextTable::add(const char* text, bool exact, bool tag)
{
    if (!text)
        text = "";
    // Exact lookups use the case-blind hash as well, so both kinds of search walk the same chain
    // and differ only in the final comparison.
    const std::uint32_t hash = foldedHash(text);
    // Before the first entry there are no buckets, and size() - 1 would wrap to a huge mask over
    // an empty vector.
    if (!mBuckets.empty())
    {
        // Chains run newest first; the answer is the earliest match.
        const Entry* found = nullptr;
        for (std::uint32_t i = mBuckets[hash & (mBuckets.size() - 1)]; i != 0;
             i = mEntries[i - 1].nextInBucket)
        {
            const Entry& e = mEntries[i - 1];
            if (e.hash != hash || e.tag != tag)
                continue;
            const char* stored = mData.data() + e.offset;
            // The walk does not stop at a hit, since a later link is an older entry. If "Foo" and
            // then "foo" were added exactly, a search for "FOO" without case ends on "Foo".
            if (exact ? std::strcmp(stored, text) == 0 : strcasecmp(stored, text) == 0)
                found = &e;
        }
        if (found)
            return found->offset;
    }

    const std::size_t textLength = std::strlen(text);
    std::size_t length = textLength + 1;
    // The minimum includes the zero byte: a tagged "ab" takes 7 bytes, an untagged one 3, and a
    // tagged text of 6 or more characters gets no padding.
    if (tag && length < kTaggedEntryLength)
        length = kTaggedEntryLength;
    // The search above comes first, so texts already stored are still found after an overflow. The
    // 0 returned here is also the offset of the first entry, so only overflowed() tells the two
    // apart.
    if (mOverflow || mData.size() + length > mByteLimit)
    {
        mOverflow = true;
        return 0;
    }
    const std::uint32_t offset = static_cast<std::uint32_t>(mData.size());
    // Filling with zeros supplies both the terminator and the padding, which is why the copy below
    // takes only textLength bytes. The resize may move the storage, so text must not point into
    // this table.
    mData.resize(mData.size() + length, '\0');
    std::memcpy(mData.data() + offset, text, textLength);

    // This must precede taking the head reference, because growing replaces the bucket contents
    // and storage. It keeps at most one entry per bucket on average: the first entry creates 256
    // buckets, the 257th doubles them.
    if (mEntries.size() >= mBuckets.size())
        growBuckets();
    const std::uint32_t index = static_cast<std::uint32_t>(mEntries.size());
    std::uint32_t& head = mBuckets[hash & (mBuckets.size() - 1)];
    // The new entry takes the old head as its next link before head is overwritten; swapping the
    // two steps would make the entry point to itself.
    mEntries.push_back({offset, hash, head, tag});
    head = index + 1;
    return offset;
}

std::uint32_t ConstantTextTable::addIntText(std::int32_t value)
{
    std::snprintf(mNumberBuffer, sizeof(mNumberBuffer), "%d", value);
    return add(mNumberBuffer, true, false);
}

std::uint32_t ConstantTextTable::addFloatText(double value)
{
    // "%g" keeps six significant digits, so 3.14159265 is stored as "3.14159" and 1000000 as
    // "1e+06". Values that print alike share one entry.
    std::snprintf(mNumberBuffer, sizeof(mNumberBuffer), "%g", value);
    return add(mNumberBuffer, true, false);
}

std::unique_ptr<char[]> ConstantTextTable::copyBuffer() const
{
    if (mData.empty())
        return nullptr;
    std::unique_ptr<char[]> copy(new char[mData.size()]);
    std::memcpy(copy.get(), mData.data(), mData.size());
    return copy;
}

bool ConstantTextTable::write(Stream& stream) const
{
    bool ok = stream.write(totalSize());
    // The write stands to the left of && so that it is attempted even when an earlier one failed;
    // ok merely remembers the failure.
    if (!mData.empty())
        ok = stream.write(totalSize(), mData.data()) && ok;
    return ok;
}

void ConstantTextTable::reset(std::uint32_t byteLimit)
{
    std::vector<char>().swap(mData);
    std::vector<Entry>().swap(mEntries);
    std::vector<std::uint32_t>().swap(mBuckets);
    mByteLimit = byteLimit;
    mOverflow = false;
}

// ---------------------------------------------------------------------------
// Float table

namespace
{
std::uint32_t floatHash(double value)
{
    // Equal values must share a bucket: 0.0 and -0.0 compare equal.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    // Small whole numbers have only zeros in their low mantissa bits: 1.0 is 0x3FF0000000000000.
    // The low half of the product would then be zero for all of them, so the high half, which
    // every input bit can reach, is used.
    const std::uint64_t mixed = bits * 0x9E3779B97F4A7C15ull;
    return static_cast<std::uint32_t>(mixed >> 32);
}
} // namespace

void ConstantFloatTable::growBuckets()
{
    // Unlike the text table, this index uses open addressing: a taken slot sends the search on to
    // the next one, wrapping at the end. The power-of-two count makes the mask work as the wrap.
    const std::size_t count = mBuckets.empty() ? 64 : mBuckets.size() * 2;
    mBuckets.assign(count, 0);
    for (std::uint32_t i = 0; i < mValues.size(); ++i)
    {
        if (std::isnan(mValues[i]))
            continue; // never equal to anything, so never found
        std::size_t slot = floatHash(mValues[i]) & (count - 1);
        while (mBuckets[slot] != 0)
        {
            if (mValues[mBuckets[slot] - 1] == mValues[i])
                break; // an earlier equal value already answers
            slot = (slot + 1) & (count - 1);
        }
        if (mBuckets[slot] == 0)
            mBuckets[slot] = i + 1;
    }
}

std::uint32_t ConstantFloatTable::add(double value)
{
    std::size_t slot = 0;
    // NaN skips the search and the index, so each NaN added gets an entry of its own.
    const bool indexed = !std::isnan(value);
    if (indexed && !mBuckets.empty())
    {
        slot = floatHash(value) & (mBuckets.size() - 1);
        // The loop ends either at an equal value or at the first free slot, and that slot is where
        // the new value goes below.
        while (mBuckets[slot] != 0)
        {
            if (mValues[mBuckets[slot] - 1] == value)
                return mBuckets[slot] - 1;
            slot = (slot + 1) & (mBuckets.size() - 1);
        }
    }
    if (mOverflow || mValues.size() >= mCountLimit)
    {
        mOverflow = true;
        return 0;
    }
    const std::uint32_t index = static_cast<std::uint32_t>(mValues.size());
    mValues.push_back(value);
    if (!indexed)
        return index;
    // Keeping at least half the buckets free guarantees that every probe reaches an empty slot.
    // The first value creates 64 buckets; without NaNs, the 33rd doubles them. After growing, slot
    // is stale and must not be used.
    if ((mValues.size()) * 2 > mBuckets.size())
    {
        growBuckets(); // indexes the new value too
        return index;
    }
    mBuckets[slot] = index + 1;
    return index;
}

std::unique_ptr<double[]> ConstantFloatTable::copyValues() const
{
    if (mValues.empty())
        return nullptr;
    std::unique_ptr<double[]> copy(new double[mValues.size()]);
    std::memcpy(copy.get(), mValues.data(), mValues.size() * sizeof(double));
    return copy;
}

bool ConstantFloatTable::write(Stream& stream) const
{
    bool ok = stream.write(count());
    for (double v : mValues)
        ok = stream.write(v) && ok;
    return ok;
}

void ConstantFloatTable::reset(std::uint32_t countLimit)
{
    std::vector<double>().swap(mValues);
    std::vector<std::uint32_t>().swap(mBuckets);
    mCountLimit = countLimit;
    mOverflow = false;
}

// ---------------------------------------------------------------------------
// Name fix-ups

void NameFixupList::add(InternedString name, std::uint32_t position)
{
    // Interned names compare by pointer: one record per distinct name.
    const auto [at, added] = mIndex.try_emplace(name.c_str(), static_cast<std::uint32_t>(mRecords.size()));
    // try_emplace has already stored the index the next record will have, so a new name must be
    // pushed to mRecords below or the map would point past its end.
    if (!added)
    {
        mRecords[at->second].positions.push_back(position);
        return;
    }
    // The name goes to the global table even while a function's table is current. Since case is
    // ignored, names that differ only in case can have separate records with the same offset.
    const std::uint32_t offset = Compiler::globalTextTable().add(name.c_str(), false, false);
    mRecords.push_back({name, offset, {position}});
}

bool NameFixupList::write(Stream& stream) const
{
    bool ok = stream.write(static_cast<std::uint32_t>(mRecords.size()));
    for (const Record& r : mRecords)
    {
        ok = stream.write(r.offset) && ok;
        ok = stream.write(static_cast<std::uint32_t>(r.positions.size())) && ok;
        for (std::uint32_t p : r.positions)
            ok = stream.write(p) && ok;
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Compiler state

namespace Compiler
{
namespace
{
// The current pointers aim at members of this same object, so a copy of it would still refer to
// the original's tables.
struct Tables
{
    ConstantTextTable globalText;
    ConstantTextTable functionText;
    ConstantFloatTable globalFloat;
    ConstantFloatTable functionFloat;
    ConstantTextTable* currentText = &globalText;
    ConstantFloatTable* currentFloat = &globalFloat;
    NameFixupList fixups;
};

Tables& tables()
{
    static Tables t;
    return t;
}

CodeEmitter& theEmitter()
{
    static CodeEmitter emitter;
    return emitter;
}
} // namespace

// resetCompilerTables does not touch this, so a chosen writer stays in force for later
// compilations until it is set again.
NameSlotWriter nameSlotWriter = storeNameDirect;

void writeNameSlot(std::uint32_t* slot, InternedString name)
{
    static_assert(sizeof(InternedString) <= sizeof(std::uint64_t));
    // A handle of 0x123456789 is stored as 0x23456789 and then 1; readNameSlot joins the words
    // again. Where pointers have 32 bits, the second word is zero.
    const std::uint64_t handle = reinterpret_cast<std::uintptr_t>(name.c_str());
    slot[0] = static_cast<std::uint32_t>(handle);
    slot[1] = static_cast<std::uint32_t>(handle >> 32);
}

void storeNameDirect(std::uint32_t* slot, std::uint32_t, InternedString name)
{
    writeNameSlot(slot, name);
}

void recordNameFixup(std::uint32_t*, std::uint32_t position, InternedString name)
{
    // A null name (no namespace, no package) stays a zero slot, which reads
    // back as null; recording it would turn it into the empty name.
    if (!name.isNull())
        nameFixups().add(name, position);
}

ConstantTextTable& globalTextTable()
{
    return tables().globalText;
}

ConstantTextTable& functionTextTable()
{
    return tables().functionText;
}

ConstantTextTable& currentTextTable()
{
    return *tables().currentText;
}

void setCurrentTextTable(ConstantTextTable& table)
{
    // Only the address is kept, so the table must outlive its use here. The float table is
    // switched separately; code entering or leaving a function body has to change both.
    tables().currentText = &table;
}

ConstantFloatTable& globalFloatTable()
{
    return tables().globalFloat;
}

ConstantFloatTable& functionFloatTable()
{
    return tables().functionFloat;
}

ConstantFloatTable& currentFloatTable()
{
    return *tables().currentFloat;
}

void setCurrentFloatTable(ConstantFloatTable& table)
{
    tables().currentFloat = &table;
}

NameFixupList& nameFixups()
{
    return tables().fixups;
}

void resetCompilerTables(const CompilerLimits& limits)
{
    Tables& t = tables();
    // The tables are shared by all compilations, so this discards the constants and fix-ups of the
    // previous one. They have to be copied or written out before the next compilation starts.
    t.currentText = &t.globalText;
    t.currentFloat = &t.globalFloat;
    t.globalText.reset(limits.textTableBytes);
    t.functionText.reset(limits.textTableBytes);
    t.globalFloat.reset(limits.floatCount);
    t.functionFloat.reset(limits.floatCount);
    t.fixups.reset();
}

void registerName(InternedString name)
{
    // The match is exact, so spellings that differ in case get separate entries, and a later
    // search without case finds the earliest of them.
    if (!name.isNull())
        globalTextTable().add(name.c_str(), true, false);
}

std::uint32_t emitStatements(StmtNode* list, CodeEmitter& emitter)
{
    for (StmtNode* s = list; s; s = s->next)
        s->emitAsStatement(emitter);
    // For an empty list this is the position on entry.
    return emitter.position();
}

CompiledCode compileStatementList(StmtNode* list, CompileTarget target, const CompilerLimits& limits)
{
    resetCompilerTables(limits);
    CodeEmitter& emitter = theEmitter();
    emitter.reset(limits);

    // Limits are not checked while emitting: the emitter and tables note an overflow and ignore
    // further additions, and the chain below examines the flags once at the end.
    emitStatements(list, emitter);
    emitter.emitWord(OpReturnText);
    const std::uint32_t emitted = emitter.position();

    // An empty reason means that no limit was hit. When several were, only the first in this order
    // is reported.
    char reason[128] = "";
    if (emitter.codeOverflowed())
        std::snprintf(reason, sizeof(reason), "the code exceeds %u words", limits.codeWords);
    else if (emitter.lineBreaksOverflowed())
        std::snprintf(reason, sizeof(reason), "more than %u statements", limits.lineBreakPairs);
    else if (emitter.tooLargeLine() != 0)
        std::snprintf(reason, sizeof(reason), "line %u is above the largest line %u", emitter.tooLargeLine(),
                      limits.largestLine);
    else if (globalTextTable().overflowed() || functionTextTable().overflowed())
        std::snprintf(reason, sizeof(reason), "the string constants exceed %u bytes", limits.textTableBytes);
    else if (globalFloatTable().overflowed() || functionFloatTable().overflowed())
        std::snprintf(reason, sizeof(reason), "more than %u float constants", limits.floatCount);
    if (reason[0])
    {
        const char* script = list && !list->sourceFile.isNull() ? list->sourceFile.c_str() : "<input>";
        Con::errorLine("Compiler::compileStatementList - %s: script too large to compile: %s.", script,
                       reason);
        // Returns both current pointers to the global tables, whichever ones the emitted nodes
        // last selected. The tables' contents stay until the next reset.
        setCurrentTextTable(globalTextTable());
        setCurrentFloatTable(globalFloatTable());
        emitter.reset();
        return CompiledCode();
    }

    // finish() copies the words out, so the emitter can release its storage right after; resetting
    // it first would leave nothing to copy.
    CompiledCode code = emitter.finish();
    emitter.reset();
    // A mismatch is only logged, as an error for a file and as a warning otherwise; the code is
    // still returned.
    if (code.codeSize != emitted)
    {
        if (target == CompileTarget::File)
            Con::errorLine(
                "CodeBlock::compile - precompile size mismatch, a precompile/compile function pair "
                "is probably mismatched.");
        else
            Con::warnLine("precompile size mismatch, precompile: %d compile: %d",
                          static_cast<std::int32_t>(code.codeSize), static_cast<std::int32_t>(emitted));
    }
    return code;
}
} // namespace Compiler
