// console/compiler: the script language up to code words: the lexer, the
// parser and its syntax tree, this compiler, the instruction table
// (codeInstructions.h), the registry of parsers of other languages and the
// script literals that engine code builds (scriptText.h). It includes core
// and console/console.h only: never the runtime or the object model.
//
// The bytecode compiler: turns one parsed statement list into code words,
// constant tables, line-break pairs and name fix-ups for a code block.
//
// Promises: one pass over the tree; jump targets not yet known are written as
// placeholders and patched when the code is finished. A script whose code or
// tables exceed the limits below is refused with an error line and no code;
// nothing is cut or wrapped silently. All state is global and main-thread
// only; one compilation runs at a time.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/codeInstructions.h"
#include "core/strings/stringTable.h"

class Stream;

/// Bounds of one compilation. Positions and offsets are 32-bit words and the
/// line-break pairs pack lines into 24 bits, so these keep every number in
/// range and every allocation a reader makes from them modest.
struct CompilerLimits
{
    std::uint32_t codeWords = 1u << 26;
    std::uint32_t lineBreakPairs = 1u << 25;
    std::uint32_t textTableBytes = 1u << 26;
    std::uint32_t floatCount = 1u << 22;
    std::uint32_t largestLine = 0xFFFFFF;
};

// ---------------------------------------------------------------------------
// Code emitter

/// The result of CodeEmitter::finish: the code words followed directly by the
/// line-break pairs (line, position) in one array the caller owns.
struct CompiledCode
{
    std::uint32_t codeSize = 0;
    std::uint32_t lineBreakPairCount = 0;
    std::unique_ptr<std::uint32_t[]> code;

    const std::uint32_t* lineBreaks() const { return code.get() + codeSize; }
};

class CodeEmitter
{
public:
    /// Loop-patch kinds: what a placeholder inside a loop jumps to.
    enum LoopPatchKind : std::uint32_t
    {
        LoopStart = 0,
        LoopBreak = 1,
        LoopContinue = 2,
    };

    /// Appends word; returns its position.
    std::uint32_t emitWord(std::uint32_t word);
    /// Appends a two-word name slot filled (or recorded) by
    /// Compiler::nameSlotWriter; returns the slot's position.
    std::uint32_t emitName(InternedString name);
    /// Number of words emitted so far.
    std::uint32_t position() const { return static_cast<std::uint32_t>(mCode.size()); }

    /// The word at position becomes value when the code is finished.
    void addPatch(std::uint32_t position, std::uint32_t value);

    void pushLoopScope();
    /// Drops the loop patches recorded since the innermost scope opened, then the scope.
    void popLoopScope();
    bool insideLoop() const { return !mLoopScopes.empty(); }
    /// A placeholder word holding kind, resolved by resolveLoopPatches.
    std::uint32_t emitLoopPatch(std::uint32_t kind);
    /// Patches every placeholder of the innermost scope to its target.
    void resolveLoopPatches(std::uint32_t loopStart, std::uint32_t breakPosition,
                            std::uint32_t continuePosition);

    void addLineBreak(std::uint32_t line, std::uint32_t position);

    /// The code and line-break pairs with every patch applied. Empty (null
    /// code) when a limit was exceeded.
    CompiledCode finish();
    /// Empties everything and applies limits to what follows.
    void reset(const CompilerLimits& limits = CompilerLimits());

    /// A limit was hit: the code is incomplete and must not be used.
    bool codeOverflowed() const { return mCodeOverflow; }
    bool lineBreaksOverflowed() const { return mLineBreakOverflow; }
    /// The first line above CompilerLimits::largestLine, 0 when none.
    std::uint32_t tooLargeLine() const { return mTooLargeLine; }
    const CompilerLimits& limits() const { return mLimits; }

private:
    struct Patch
    {
        std::uint32_t position;
        std::uint32_t value;
    };
    struct LoopPatch
    {
        std::uint32_t position;
        std::uint32_t kind;
    };

    /// False, marking the overflow, when count more words pass the code limit.
    bool roomFor(std::uint32_t count);

    std::vector<std::uint32_t> mCode;
    std::vector<LoopPatch> mLoopPatches;
    std::vector<std::uint32_t> mLoopScopes;
    std::vector<Patch> mPatches;
    std::vector<std::uint32_t> mLineBreaks;
    CompilerLimits mLimits;
    bool mCodeOverflow = false;
    bool mLineBreakOverflow = false;
    std::uint32_t mTooLargeLine = 0;
};

// ---------------------------------------------------------------------------
// Constant tables

/// String constants laid out as a code block holds them: each entry's text at
/// its offset, then a zero byte, tagged strings padded to 7 bytes (the
/// interpreter rewrites a tagged string into its tag form in place).
class ConstantTextTable
{
public:
    /// Offset of the first entry with the same tag flag whose text matches
    /// (byte for byte when exact, else without case); otherwise a new entry
    /// at the end. 0 once the table limit is hit.
    std::uint32_t add(const char* text, bool exact, bool tag);
    /// "%d" / "%g" of value, added exactly and untagged.
    std::uint32_t addIntText(std::int32_t value);
    std::uint32_t addFloatText(double value);

    std::uint32_t totalSize() const { return static_cast<std::uint32_t>(mData.size()); }
    /// The table's bytes in offset order (totalSize of them).
    const char* data() const { return mData.data(); }
    /// A new buffer holding the table, null when it is empty.
    std::unique_ptr<char[]> copyBuffer() const;
    /// Size as U32, then the bytes; false when the stream refused any.
    bool write(Stream& stream) const;

    void reset(std::uint32_t byteLimit = CompilerLimits().textTableBytes);
    bool overflowed() const { return mOverflow; }

private:
    struct Entry
    {
        std::uint32_t offset;
        std::uint32_t hash;
        std::uint32_t nextInBucket; ///< entry index + 1; 0 ends the chain
        bool tag;
    };

    void growBuckets();

    std::vector<char> mData;
    std::vector<Entry> mEntries;
    std::vector<std::uint32_t> mBuckets; ///< entry index + 1; 0 is empty
    std::uint32_t mByteLimit = CompilerLimits().textTableBytes;
    bool mOverflow = false;
    char mNumberBuffer[256] = {};
};

/// Float constants, referenced by index.
class ConstantFloatTable
{
public:
    /// Index of the first equal entry, else the index of the new one. 0 once
    /// the table limit is hit.
    std::uint32_t add(double value);

    std::uint32_t count() const { return static_cast<std::uint32_t>(mValues.size()); }
    const double* values() const { return mValues.data(); }
    /// A new array of the values, null when there are none.
    std::unique_ptr<double[]> copyValues() const;
    /// Count as U32, then each double; false when the stream refused any.
    bool write(Stream& stream) const;

    void reset(std::uint32_t countLimit = CompilerLimits().floatCount);
    bool overflowed() const { return mOverflow; }

private:
    void growBuckets();

    std::vector<double> mValues;
    std::vector<std::uint32_t> mBuckets; ///< index + 1; 0 is empty
    std::uint32_t mCountLimit = CompilerLimits().floatCount;
    bool mOverflow = false;
};

/// For code written to a file: where each distinct name's slots are.
class NameFixupList
{
public:
    struct Record
    {
        InternedString name;
        /// Byte offset of the name in the global text table.
        std::uint32_t offset;
        std::vector<std::uint32_t> positions;
    };

    /// Records the slot at position under name (found in the global text
    /// table without regard to case, added when absent).
    void add(InternedString name, std::uint32_t position);
    const std::vector<Record>& records() const { return mRecords; }
    /// Count as U32, then per name: offset, slot count, slot positions.
    bool write(Stream& stream) const;
    void reset()
    {
        mRecords.clear();
        mIndex.clear();
    }

private:
    std::vector<Record> mRecords;
    std::unordered_map<const char*, std::uint32_t> mIndex; ///< name's text -> record
};

// ---------------------------------------------------------------------------
// Compiler state and entry points

namespace Compiler
{
/// Fills the two words of a name slot at position.
using NameSlotWriter = void (*)(std::uint32_t* slot, std::uint32_t position, InternedString name);

/// Code run straight from memory: the slot holds the name's handle.
void storeNameDirect(std::uint32_t* slot, std::uint32_t position, InternedString name);
/// Code going into a file: the slot stays zero and the name goes on the fix-up list.
void recordNameFixup(std::uint32_t* slot, std::uint32_t position, InternedString name);
/// The writer the next compilation uses; storeNameDirect until set.
extern NameSlotWriter nameSlotWriter;

/// The 64-bit handle of a name in two words, low word first.
void writeNameSlot(std::uint32_t* slot, InternedString name);
/// The name whose handle a slot holds (null for a zero slot). Inline: the
/// interpreter reads a name at every call and parameter.
inline InternedString readNameSlot(const std::uint32_t* slot)
{
    const std::uint64_t handle = slot[0] | (static_cast<std::uint64_t>(slot[1]) << 32);
    // An InternedString is nothing but its entry's address.
    return std::bit_cast<InternedString>(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(handle)));
}

ConstantTextTable& globalTextTable();
ConstantTextTable& functionTextTable();
/// Where string constants go: the function table inside a function body.
ConstantTextTable& currentTextTable();
void setCurrentTextTable(ConstantTextTable& table);

ConstantFloatTable& globalFloatTable();
ConstantFloatTable& functionFloatTable();
ConstantFloatTable& currentFloatTable();
void setCurrentFloatTable(ConstantFloatTable& table);

NameFixupList& nameFixups();

/// Makes the global tables current and empties all four tables and the fix-up list.
void resetCompilerTables(const CompilerLimits& limits = CompilerLimits());
/// Adds the name to the global text table unless present; null does nothing.
void registerName(InternedString name);

constexpr std::uint32_t conversionOpcode(ResultType from, ResultType to)
{
    return CodeInstructions::conversionOpcode(from, to);
}

/// Emits every statement of the list in order; returns the position after.
std::uint32_t emitStatements(StmtNode* list, CodeEmitter& emitter);

/// Where compiled code goes; picks the wording of the consistency check.
enum class CompileTarget
{
    Immediate, ///< run straight away
    File,      ///< written to a ".dso" file
};

/// Compiles a whole statement list (null for an empty script) into code
/// ending in OpReturnText; the four tables and the fix-up list hold its
/// constants afterwards. Uses nameSlotWriter for the name slots. When a limit
/// is exceeded, logs an error naming the script and returns null code.
[[nodiscard]] CompiledCode compileStatementList(StmtNode* list, CompileTarget target,
                                                const CompilerLimits& limits = CompilerLimits());
} // namespace Compiler
