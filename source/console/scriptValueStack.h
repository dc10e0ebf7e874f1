// The fixed stack of value cells on which script call arguments are built:
// the interpreter pushes one cell per argument, turns the cells of the current
// frame into an argument vector (argument 0 the function name) and pops the
// frame after the call. Native code calling script callbacks reserves cells.
//
// Contract: every push takes exactly one cell and returns it, or null (and
// changes nothing) when all cells are in use. Main thread only.
#pragma once

#include <cstdint>

#include "console/consoleInternal.h"

class ScriptValueStack
{
public:
    static constexpr std::uint32_t MaxCells = 1024;
    static constexpr std::uint32_t MaxFrames = 1024;
    /// Argument vector size: the function name and at most 19 arguments.
    static constexpr std::uint32_t MaxArgs = 20;

    ScriptValueStack() = default;
    ScriptValueStack(const ScriptValueStack&) = delete;
    ScriptValueStack& operator=(const ScriptValueStack&) = delete;

    ScriptValue* pushEmptyText();
    ScriptValue* pushInternedText(const char* text);
    ScriptValue* pushStringStackOffset(std::uint32_t offset);
    ScriptValue* pushInt(std::uint32_t value);
    ScriptValue* pushFloat(float value);
    /// A copy of another cell: numbers as a float cell, a string-stack text by
    /// the same offset, any other value as an owned copy of its text.
    ScriptValue* pushValue(ScriptValue& value);

    /// Hands out count consecutive cells; false (nothing changed) when top + count
    /// would reach the capacity.
    bool reserve(std::uint32_t count, ScriptValueRef* out);

    /// False when MaxFrames frames are already open.
    bool pushFrame();
    void popFrame();

    /// Pushes the name as argument 0 and returns the arguments of the current
    /// frame (at most MaxArgs - 1 of them) after it. argv stays valid until the
    /// next call.
    void getArgcArgv(InternedString name, std::uint32_t* argc, ScriptValueRef** argv);

    std::uint32_t getTop() const { return mTop; }
    std::uint32_t getFrameCount() const { return mFrameCount; }

private:
    ScriptValue* next();

    ScriptValue mCells[MaxCells];
    std::uint32_t mTop = 0;
    std::uint32_t mFrameCount = 0;
    std::uint32_t mFrames[MaxFrames] = {};
    ScriptValueRef mArgv[MaxArgs];
};

/// The script engine's value stack.
extern ScriptValueStack gScriptValueStack;
