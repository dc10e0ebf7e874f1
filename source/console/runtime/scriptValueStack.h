// The fixed stack of value cells on which script call arguments are built:
// the interpreter pushes one cell per argument, turns the cells of the current
// frame into an argument vector (argument 0 the function name) and pops the
// frame after the call. Native code calling script callbacks reserves cells.
//
// Contract: every push takes exactly one cell and returns it, or null (and
// changes nothing) when all cells are in use. Cells are allocated in blocks
// as the stack grows and never move, so a cell reference stays valid while
// the cell is in use. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "console/runtime/scriptValue.h"

class ScriptValueStack
{
public:
    /// Capacity: far beyond what calls nested to the interpreter's depth limit
    /// need, so only runaway code reaches it.
    static constexpr std::uint32_t MaxCells = 131072;
    static constexpr std::uint32_t MaxFrames = 131072;
    /// Cells are allocated this many at a time.
    static constexpr std::uint32_t BlockCells = 1024;
    /// Argument vector size: the function name and at most 19 arguments.
    static constexpr std::uint32_t MaxArgs = 20;

    ScriptValueStack() = default;
    ScriptValueStack(const ScriptValueStack&) = delete;
    ScriptValueStack& operator=(const ScriptValueStack&) = delete;

    ScriptValue* pushEmptyText();
    // Every call pushes its name and arguments, and every return its value:
    // forced inline, as the interpreter's body is beyond the compiler's own
    // inlining budget.
    [[gnu::always_inline]] ScriptValue* pushInternedText(const char* text)
    {
        ScriptValue* cell = next();
        if (cell)
            cell->setInternedText(text);
        return cell;
    }
    /// pushInternedText of a text whose readings the caller passes (see
    /// ScriptValue::setInternedNumberText).
    [[gnu::always_inline]] ScriptValue* pushInternedNumberText(const char* text, float floatReading,
                                                               std::uint32_t intReading)
    {
        ScriptValue* cell = next();
        if (cell)
            cell->setInternedNumberText(text, floatReading, intReading);
        return cell;
    }
    /// A string-stack text, with the length the stack kept for it when
    /// one is given (see ScriptValue::setStringStackText).
    [[gnu::always_inline]] ScriptValue* pushStringStackOffset(std::uint32_t offset,
                                                              std::uint32_t length = ScriptValue::kUnmeasured)
    {
        ScriptValue* cell = next();
        if (cell)
            cell->setStringStackText(offset, length);
        return cell;
    }
    /// A string-stack text printed from a number, with its readings (see
    /// ScriptValue::setStringStackNumberText).
    [[gnu::always_inline]] ScriptValue* pushStringStackNumber(std::uint32_t offset, float floatReading,
                                                              std::uint32_t intReading)
    {
        ScriptValue* cell = next();
        if (cell)
            cell->setStringStackNumberText(offset, floatReading, intReading);
        return cell;
    }
    [[gnu::always_inline]] ScriptValue* pushInt(std::uint32_t value)
    {
        ScriptValue* cell = next();
        if (cell)
            cell->setIntKeepingNumberBuffer(value);
        return cell;
    }
    [[gnu::always_inline]] ScriptValue* pushFloat(float value)
    {
        ScriptValue* cell = next();
        if (cell)
            cell->setFloatKeepingNumberBuffer(value);
        return cell;
    }
    /// A cell pushed for the caller to set at once, as the pushes above set
    /// theirs; null when the stack is full.
    [[gnu::always_inline]] ScriptValue* pushForSetting() { return next(); }
    /// A copy of another cell: numbers as a float cell, a string-stack text by
    /// the same offset, any other value as an owned copy of its text.
    ScriptValue* pushValue(ScriptValue& value);

    /// Hands out count consecutive cells; false (nothing changed) when top + count
    /// would reach the capacity.
    bool reserve(std::uint32_t count, ScriptValueRef* out);

    /// False when MaxFrames frames are already open.
    bool pushFrame()
    {
        // Every script call opens a frame: the common case stays inline.
        if (mFrameCount < mFrameRoom)
        {
            mFrames[mFrameCount++] = mTop;
            return true;
        }
        return pushFrameSlow();
    }
    void popFrame() { mTop = mFrameCount ? mFrames[--mFrameCount] : 0; }
    /// Back to an earlier top and frame count, closing every frame opened since
    /// (a script run that ends early leaves its pending calls this way).
    void unwindTo(std::uint32_t top, std::uint32_t frameCount);

    /// Pushes the name as argument 0 and returns the arguments of the current
    /// frame (at most MaxArgs - 1 of them) after it. argv stays valid, and
    /// unchanged by later calls, until the frame is popped: a native that
    /// runs script and then reads its arguments again reads its own. (Each
    /// frame's vector lies in the vector block of its first cell, at that
    /// cell's place; a call made while it runs starts past its name cell.)
    /// argv[0] is null when no cell was left for the name.
    /// Every script call builds its vector here: forced inline, and the usual
    /// frame, whose cells share one block, is filled without a block lookup
    /// per cell.
    [[gnu::always_inline]] void getArgcArgv(InternedString name, std::uint32_t* argc, ScriptValueRef** argv)
    {
        const std::uint32_t start = mFrameCount ? mFrames[mFrameCount - 1] : 0;
        std::uint32_t count = mTop > start ? mTop - start : 0;
        if (count > MaxArgs - 1)
            count = MaxArgs - 1;
        *argc = count + 1;
        // The usual frame: its cells and the name's cell lie in one block.
        if (mTop < mCellCapacity && start / BlockCells == mTop / BlockCells) [[likely]]
        {
            Block* const block = mBlocks[start / BlockCells].get();
            ScriptValue* const nameCell = block->cells + mTop % BlockCells;
            ++mTop;
            nameCell->setInternedText(name);
            ScriptValueRef* const vector = block->vectors + start % BlockCells;
            vector[0] = nameCell;
            ScriptValue* const first = block->cells + start % BlockCells;
            for (std::uint32_t i = 0; i < count; ++i)
                vector[i + 1] = first + i;
            *argv = vector;
            return;
        }
        ScriptValue* const nameCell = pushInternedText(name);
        if (!nameCell) [[unlikely]]
        {
            *argv = refusedVector(start, count);
            return;
        }
        ScriptValueRef* const vector = mBlocks[start / BlockCells]->vectors + start % BlockCells;
        vector[0] = nameCell;
        for (std::uint32_t i = 0; i < count; ++i)
            vector[i + 1] = &cell(start + i);
        *argv = vector;
    }

    /// The floats of the current frame's cells, at most max of them, when
    /// each is a float cell or an int cell of a float's exact whole numbers
    /// (what arithmetic passes): read as a float cell holding them reads.
    /// False (out partly written) for a frame of any other cells.
    bool frameFloats(float* out, std::uint32_t max, std::uint32_t& count)
    {
        const std::uint32_t start = mFrameCount ? mFrames[mFrameCount - 1] : 0;
        count = mTop > start ? mTop - start : 0;
        for (std::uint32_t i = 0; i < count && count <= max; ++i)
        {
            ScriptValue& value = cell(start + i);
            if (value.getKind() != ScriptValue::KindFloat &&
                !(value.getKind() == ScriptValue::KindInt && value.getIntOfIntCell() <= (1u << 24)))
                return false;
            out[i] = value.getUntypedFloat();
        }
        return count <= max;
    }
    /// Cells pushed since the current frame opened (since the bottom without one).
    std::uint32_t getFrameSize() const { return mTop - (mFrameCount ? mFrames[mFrameCount - 1] : 0); }
    std::uint32_t getTop() const { return mTop; }
    std::uint32_t getFrameCount() const { return mFrameCount; }

private:
    [[gnu::always_inline]] ScriptValue* next()
    {
        if (mTop < mCellCapacity)
            return &cell(mTop++);
        return nextInNewBlock();
    }
    ScriptValue* nextInNewBlock();
    /// The vector of a call whose name found no cell: argument 0 null, then
    /// the frame's count cells (which all exist, as the stack is full).
    ScriptValueRef* refusedVector(std::uint32_t start, std::uint32_t count);
    bool pushFrameSlow();
    [[gnu::always_inline]] ScriptValue& cell(std::uint32_t index)
    {
        return mBlocks[index / BlockCells]->cells[index % BlockCells];
    }
    /// True when value is one of the cells at or above the top.
    bool isFreeCell(const ScriptValue& value) const;

    /// Cells, and the argument vectors of the frames that start at them:
    /// MaxArgs longer, so that a vector starting at any of its cells fits.
    struct Block
    {
        ScriptValue cells[BlockCells];
        ScriptValueRef vectors[BlockCells + MaxArgs];
    };
    std::vector<std::unique_ptr<Block>> mBlocks;
    std::uint32_t mTop = 0;
    /// Cells in the allocated blocks.
    std::uint32_t mCellCapacity = 0;
    std::uint32_t mFrameCount = 0;
    std::vector<std::uint32_t> mFrames;
    /// The size of mFrames, which every call's frame push compares with:
    /// a vector's size is two loads and a division.
    std::uint32_t mFrameRoom = 0;
    /// The vector of a call whose name found no cell: argument 0 null.
    ScriptValueRef mRefusedArgv[MaxArgs];
};

/// The script engine's value stack, hidden in the library as gEvalState is;
/// programs and tests reach it by scriptValueStack().
extern ScriptValueStack gScriptValueStack [[gnu::visibility("hidden")]];
ScriptValueStack& scriptValueStack();
