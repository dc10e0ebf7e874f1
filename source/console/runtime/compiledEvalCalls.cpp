// Calls and returns beside the handlers: the trace of entries and exits,
// natives run on numbers and texts, and calls run from a callee's decoded
// body, whose results are pushed as the callee's own return would push them.
#include "console/runtime/compiledEvalInternal.h"

namespace CompiledEval
{
void traceEntry(InternedString package, Namespace* ns, InternedString function, std::uint32_t count,
                ScriptValueRef* argv)
{
    std::int32_t used = 0;
    auto add = [&](const char* text)
    {
        const std::int32_t room = static_cast<std::int32_t>(sizeof(gTraceBuffer)) - used;
        if (room > 1)
        {
            const std::int32_t n =
                std::snprintf(gTraceBuffer + used, static_cast<std::size_t>(room), "%s", text);
            used += n < room ? n : room - 1;
        }
    };
    add("Entering ");
    if (!package.isNull())
    {
        add("[");
        add(package.c_str());
        add("]");
    }
    if (ns && !ns->mName.isNull())
    {
        add(ns->mName.c_str());
        add("::");
    }
    add(nameText(function));
    add("(");
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (i)
            add(", ");
        add(argv[i + 1].isNull() ? "" : argv[i + 1].getText());
    }
    add(")");
    Con::printLine("%s", gTraceBuffer);
}

void traceExit(InternedString package, Namespace* ns, InternedString function, ScriptValueRef result)
{
    const char* returned = result.isNull() ? gScriptStringStack.getText() : result.getText();
    const char* packageOpen = package.isNull() ? "" : "[";
    const char* packageText = package.isNull() ? "" : package.c_str();
    const char* packageClose = package.isNull() ? "" : "]";
    if (ns && !ns->mName.isNull())
        std::snprintf(gTraceBuffer, sizeof(gTraceBuffer), "Leaving %s%s%s%s::%s() - return %s", packageOpen,
                      packageText, packageClose, ns->mName.c_str(), nameText(function), returned);
    else
        std::snprintf(gTraceBuffer, sizeof(gTraceBuffer), "Leaving %s%s%s%s() - return %s", packageOpen,
                      packageText, packageClose, nameText(function), returned);
    Con::printLine("%s", gTraceBuffer);
}

[[gnu::noinline]] InternedString conFileName()
{
    static const InternedString name = StringTable::get().insert("$Con::File");
    return name;
}

[[gnu::noinline]] InternedString conRootName()
{
    static const InternedString name = StringTable::get().insert("$Con::Root");
    return name;
}

[[gnu::noinline]] NativeRun runNumberNative(const NamespaceEntry& native, InternedString name, double& result)
{
    std::int32_t count = 0;
    ScriptValueRef* argv = nullptr;
    if (const NativeRun taken = nativeArguments(native, name, count, argv); taken != NativeRun::Done)
        return taken;
    SimObject* const object = gEvalState.mThisObject;
    result = callNumberNative(native, object, count, argv);
    return closeNativeCall(object);
}

[[gnu::noinline]] NativeRun runTextNative(const NamespaceEntry& native, InternedString name,
                                          const char*& text)
{
    std::int32_t count = 0;
    ScriptValueRef* argv = nullptr;
    if (const NativeRun taken = nativeArguments(native, name, count, argv); taken != NativeRun::Done)
        return taken;
    SimObject* const object = gEvalState.mThisObject;
    text = native.cb.mStringCallback(object, count, argv);
    return closeNativeCall(object);
}

/// A call whose next word (next) reads its result as a number, run from
/// the callee's decoded body when it has one: the call's frames closed and
/// the number pushed as the conversion would push it. False, with nothing
/// changed, when the call must run the normal way.
[[gnu::noinline]] bool runDecodedCall(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc,
                                      ScriptValueRef* argv, std::uint32_t next)
{
    DecodedFunctions::Reading reading;
    if (!DecodedFunctions::runCall(block, entry, argc, argv, reading))
        return false;
    popFrames();
    if (next == OpTextToFloat)
        pushFloat(reading.asFloat);
    else
        pushInt(reading.asInt);
    return true;
}

/// The field index texts as count field selections without an index leave
/// them: the first moves the current index text to the previous one and
/// empties it; every later one moves that empty text on.
inline void noteFieldSelections(std::uint32_t count)
{
    if (count == 0)
        return;
    if (count == 1 && gCurrentFieldIndex[0])
        std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
    else
        gPreviousFieldIndex[0] = 0;
    gCurrentFieldIndex[0] = 0;
}

/// A method call (on an object, or Parent::) of entry with argv, run from
/// the callee's decoded body when it has one; result is then the cell the
/// callee's return would have pushed, and the call's frames are as a return
/// leaves them. object is what the callee's selection of its first
/// parameter would find, when the caller knows it already (null: worked out
/// here); sequence is the function sequence now. False, with nothing
/// changed, when the call must run the normal way.
[[gnu::noinline]] bool runDecodedMethod(CodeBlock& block, NamespaceEntry& entry, std::uint32_t argc,
                                        ScriptValueRef* argv, SimObject* object, std::int32_t sequence,
                                        ScriptValueRef& result)
{
    ScriptValue* first = argc > 1 ? argv[1].getValue() : nullptr;
    // The body selects the object by its parameter's text, which is the
    // argument's: an id found by the value, else a name the text spells.
    if (!object && first)
    {
        object = objectOfValue(*first);
        if (!object)
            object = lookupObjectText(argv[1].getText(), true);
    }
    using Kind = DecodedFunctions::MethodResult::Kind;
    DecodedFunctions::MethodResult returned;
    const std::uint32_t depthLeft =
        gRunEnding || gCallDepth >= kMaxCallDepth ? 0 : kMaxCallDepth - gCallDepth;
    if (!DecodedFunctions::runMethod(block, entry, argc, argv, object, depthLeft, sequence, returned))
        return false;
    noteFieldSelections(returned.fieldSelects);
    ScriptStringStack& S = gScriptStringStack;
    ScriptValue* cell = nullptr;
    // The texts are made on the string stack above the call's arguments,
    // where the callee's own texts would have been.
    switch (returned.kind)
    {
    case Kind::This:
        if (first && first->getKind() == ScriptValue::KindStringStack)
        {
            // The same text with the same readings, which the run's reading
            // of its arguments has already made: the next call on the
            // returned object ("%o.a().b()") needs not read its text again.
            const float floatReading = first->getFloat();
            cell = gScriptValueStack.pushStringStackNumber(
                static_cast<std::uint32_t>(first->getStackStringOffset()), floatReading, first->getInt());
        }
        else if (isPlainNumberCell(first))
            cell = first->getKind() == ScriptValue::KindInt
                       ? gScriptValueStack.pushInt(first->getIntOfIntCell())
                       : gScriptValueStack.pushFloat(first->getFloat());
        else
        {
            if (first)
                setTextOfValue(*first);
            else
                S.setShortText(kNoText, 0);
            cell = gScriptValueStack.pushStringStackOffset(S.getStart());
        }
        break;
    case Kind::FieldText:
    {
        // As "return %this.field;" returns the digits of a small number.
        std::uint32_t number;
        if (readSmallNumber(returned.text, number) && (number >= 10 || returned.text[1] == '\0'))
            cell = gScriptValueStack.pushInt(number);
        else
        {
            S.setText(returned.text);
            cell = gScriptValueStack.pushStringStackOffset(S.getStart());
        }
        break;
    }
    case Kind::Float:
        cell = gScriptValueStack.pushFloat(returned.asFloat);
        break;
    case Kind::Int:
        cell = gScriptValueStack.pushInt(returned.asInt);
        break;
    case Kind::Empty:
        S.setShortText(kNoText, 0);
        cell = gScriptValueStack.pushStringStackOffset(S.getStart());
        break;
    }
    checkPush(cell != nullptr);
    result = ScriptValueRef(cell);
    return true;
}
} // namespace CompiledEval

bool DecodedFunctions::calledFromARun()
{
    return CompiledEval::gCallDepth > 0;
}

std::uint32_t DecodedFunctions::callDepthLeft()
{
    using namespace CompiledEval;
    return gRunEnding || gCallDepth >= kMaxCallDepth ? 0 : kMaxCallDepth - gCallDepth;
}

void ScriptRunBudget::setTurns(std::uint64_t turns)
{
    gBounded = turns != 0;
    gTurnsLeft = turns != 0 ? turns + 1 : ~std::uint64_t(0);
}

bool ScriptRunBudget::runOut()
{
    using namespace CompiledEval;
    if (!gRunEnding)
        Con::errorLine("CodeBlock::execute - the script run took more loop turns and calls than allowed; the "
                       "script run ends");
    gRunEnding = true;
    // Spent stays spent: every later turn ends its run too, until a new bound.
    gTurnsLeft = gBounded ? 1 : ~std::uint64_t(0);
    return true;
}

namespace CompiledEval
{
bool callNative(CodeBlock& block, std::uint32_t instructionIp, NamespaceEntry& entry, InternedString name,
                InternedString callerName, std::uint32_t argc, ScriptValueRef* argv, std::uint32_t next)
{
    ScriptStringStack& S = gScriptStringStack;
    const std::int32_t count = static_cast<std::int32_t>(argc);
    if (!ScriptRunBudget::allowsNative(entry.mFunctionName))
    {
        popFrames();
        S.setText("");
        return false;
    }
    if (entry.mToolOnly)
    {
        Con::errorLineOfType(ConsoleLogEntry::Script,
                             "%s: %s::%s - attempting to call tools only function from outside of tools.",
                             block.describePosition(instructionIp), nameText(entry.mNamespace->mName),
                             nameText(name));
        popFrames();
        S.setText("");
        return false;
    }
    if ((entry.mMinArgs && count < entry.mMinArgs) || (entry.mMaxArgs && count > entry.mMaxArgs))
    {
        const char* position = block.describePosition(instructionIp);
        Con::warnLineOfType(ConsoleLogEntry::Script,
                            "%s: %s::%s - wrong number of arguments (got %i, expected min %i and max %i).",
                            position, nameText(entry.mNamespace->mName), nameText(name), count,
                            entry.mMinArgs, entry.mMaxArgs);
        Con::warnLineOfType(ConsoleLogEntry::Script, "%s: usage: %s", block.describePosition(instructionIp),
                            entry.mUsage ? entry.mUsage : "");
        popFrames();
        S.setText("");
        return false;
    }
    SimObject* object = gEvalState.mThisObject;
    switch (entry.mType)
    {
    case NamespaceEntry::StringCallbackKind:
    {
        const char* text = entry.cb.mStringCallback(object, count, argv);
        popFrames();
        if (text != S.getText())
            S.setText(text ? text : "");
        return false;
    }
    case NamespaceEntry::VoidCallbackKind:
        entry.cb.mVoidCallback(object, count, argv);
        popFrames();
        if (next != OpDropText && warnVoidAssignment())
            Con::warnLine("%s: Call to %s in %s uses result of void function call.",
                          block.describePosition(instructionIp), nameText(name), nameText(callerName));
        S.setText("");
        return false;
    default:
        break;
    }
    // The kind as called: a native may redefine its own entry.
    const bool isFloat = entry.mType == NamespaceEntry::FloatCallbackKind;
    const double value = callNumberNative(entry, object, count, argv);
    popFrames();
    if (next == OpTextToInt)
    {
        pushInt(floatToInt(value));
        return true;
    }
    if (next == OpTextToFloat)
    {
        pushFloat(value);
        return true;
    }
    if (next == OpDropText)
        return true;
    if (isFloat)
        setTextFloat(value);
    else
        setTextInt(static_cast<std::int32_t>(value));
    return false;
}
} // namespace CompiledEval
