// The script call-argument stack.
#include "console/runtime/scriptValueStack.h"

#include <functional>

#include "console/console.h"

ScriptValueStack gScriptValueStack;

ScriptValueStack& scriptValueStack()
{
    return gScriptValueStack;
}

ScriptValue* ScriptValueStack::nextInNewBlock()
{
    if (mTop >= mCellCapacity)
    {
        // This limit is tested only when the blocks are full, which suffices because MaxCells is
        // exactly 128 blocks of 1024 cells.
        if (mTop >= MaxCells)
            return nullptr;
        mBlocks.push_back(std::make_unique<Block>());
        mCellCapacity = static_cast<std::uint32_t>(mBlocks.size()) * BlockCells;
    }
    return &cell(mTop++);
}

ScriptValueRef* ScriptValueStack::refusedVector(std::uint32_t start, std::uint32_t count)
{
    mRefusedArgv[0] = ScriptValueRef();
    // The caller caps count at MaxArgs - 1, so the last index written is at most 19.
    for (std::uint32_t i = 0; i < count; ++i)
        mRefusedArgv[i + 1] = &cell(start + i);
    return mRefusedArgv;
}

bool ScriptValueStack::isFreeCell(const ScriptValue& value) const
{
    // std::less orders pointers into separate blocks, where the built-in < gives no specified
    // result.
    const std::less<const ScriptValue*> before;
    for (std::size_t block = 0; block < mBlocks.size(); ++block)
    {
        const ScriptValue* first = mBlocks[block]->cells;
        // Cell 5 of block 2 has index 2053, so it is free while mTop is 2053 or less.
        if (!before(&value, first) && before(&value, first + BlockCells))
            return block * BlockCells + static_cast<std::size_t>(&value - first) >= mTop;
    }
    return false;
}

ScriptValue* ScriptValueStack::pushEmptyText()
{
    ScriptValue* cell = next();
    if (cell)
        cell->setText("");
    return cell;
}

ScriptValue* ScriptValueStack::pushValue(ScriptValue& value)
{
    // Tested before next(), which raises mTop and could make the source cell count as in use.
    if (isFreeCell(value))
    {
        // A cell above the top is free and about to be reused; copying it onto
        // itself would read what the push overwrites.
        return nullptr;
    }
    ScriptValue* cell = next();
    if (!cell)
        return nullptr;
    switch (value.getKind())
    {
    case ScriptValue::KindInt:
        // Above 2^24 the float rounds: 16777217 is pushed as 16777216.
        cell->setFloat(static_cast<float>(value.getInt()));
        break;
    case ScriptValue::KindFloat:
        cell->setFloat(value.getFloat());
        break;
    case ScriptValue::KindStringStack:
        cell->setStringStackText(static_cast<std::uint32_t>(value.getStackStringOffset()));
        break;
    default:
        cell->setText(value.getText());
        break;
    }
    return cell;
}

bool ScriptValueStack::reserve(std::uint32_t count, ScriptValueRef* out)
{
    // Subtracting keeps a huge count from wrapping the sum. With mTop at 131070, 1 cell is granted
    // and 2 are refused.
    if (count >= MaxCells - mTop)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = next();
    return true;
}

bool ScriptValueStack::pushFrameSlow()
{
    if (mFrameCount >= MaxFrames)
    {
        Con::errorLine("ScriptValueStack::pushFrame - more than %u nested frames", MaxFrames);
        return false;
    }
    if (mFrameCount >= mFrames.size())
    {
        mFrames.resize(mFrames.size() < 64 ? 64 : mFrames.size() * 2);
        // pushFrame writes without further checks below mFrameRoom, so it must follow every
        // resize. Doubling from 64 lands exactly on MaxFrames.
        mFrameRoom = static_cast<std::uint32_t>(mFrames.size());
    }
    mFrames[mFrameCount++] = mTop;
    return true;
}

void ScriptValueStack::unwindTo(std::uint32_t top, std::uint32_t frameCount)
{
    if (frameCount < mFrameCount)
        mFrameCount = frameCount;
    // Cells above the new top keep their values and buffers until a later push reuses them.
    if (top < mTop)
        mTop = top;
}
