// Calls and returns beside the handlers: the trace of entries and exits,
// natives run on numbers and texts, and calls run from a callee's decoded
// body, whose results are pushed as the callee's own return would push them.
#include "console/runtime/compiledEvalDirectCalls.h"

namespace CompiledEval
{
void storeParameter(VariableEntry* parameter, ScriptValue* value)
{
    if (!value)
        parameter->mValue.setText("");
    else if (value->getKind() == ScriptValue::KindInt || value->getKind() == ScriptValue::KindFloat)
        parameter->mValue.setNumberFrom(*value);
    else if (value->getKind() == ScriptValue::KindStringStack)
        parameter->mValue.setStringStackText(static_cast<std::uint32_t>(value->getStackStringOffset()));
    else
        parameter->mValue.setText(value->getText());
}

void bindParameters(VariableTable& frame, const std::uint32_t* header, const std::uint32_t* slotWords,
                    std::uint32_t count, ScriptValueRef* argv, VariableEntry** localSlots,
                    std::uint32_t slotScope, std::uint32_t slotCount)
{
    // Parameters that may share a name, or a frame that cannot place them
    // at once: each bound by name.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const InternedString parameterName = Compiler::readNameSlot(header + 9 + 2 * i);
        VariableEntry* parameter = parameterName.isNull() ? nullptr : frame.bindParameter(parameterName);
        // As NumericStretch::slotIndexOf, for the run's stretch.
        const std::uint32_t slot = slotWords[9 + 2 * i] - ((slotScope << 8) + 1);
        if (slotScope && slot < slotCount && slot < 0xFF)
            localSlots[slot] = parameter;
        if (parameter)
            storeParameter(parameter, argv[i + 1].getValue());
    }
}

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
    // The value returned, not whatever text happens to be current: a
    // number's return leaves the current text as the body last set it,
    // which would show a stale or empty value.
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

[[gnu::noinline]] NativeRun runNumberNative(const NamespaceEntry& native, InternedString name, double& result)
{
    // A native of numbers passed numbers only (as arithmetic passes them)
    // gets their floats through its typed entry: no vector, no name cell.
    float numbers[DecodedStretch::kMaxNativeArguments];
    std::uint32_t passed = 0;
    if (const ConsoleFunctionHeader* const header = native.mHeader;
        header && header->mNumbersOnly && header->mNumberEntry &&
        gScriptValueStack.frameFloats(numbers, DecodedStretch::kMaxNativeArguments, passed) &&
        nativeTakes(native, passed))
    {
        result = header->mNumberEntry(numbers, passed);
        return closeNativeCall(gEvalState.mThisObject);
    }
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

bool storeNativeText(NumericStretch& run, const std::uint32_t* code, std::uint32_t position,
                     std::uint32_t codeSize, const char* text)
{
    if (!run.isCall || gWarnUndefinedScriptVariables || gRunEnding || !storesCallResult(code, position, codeSize))
        return false;
    ScriptStringStack& S = gScriptStringStack;
    if (!text)
        text = kNoText;
    VariableEntry* const variable = selectAt(run, code, position, code[position] == OpSelectVariableCreate);
    gEvalState.mCurrentVariable = variable;
    std::uint32_t number;
    if (variable && !variable->mValue.isTyped() && !variable->getNotify())
    {
        // Nothing reads the current text after the store's drop: it is left empty.
        if (readCanonicalText(text, number))
            assignInt(variable, number);
        else
            assignText(variable, text, S.resultTextLength(text));
        S.clearCurrentText();
        return true;
    }
    // A typed variable's conversion may use the scratch space the text lies
    // in, and a listener may read the current text: both as the handlers do.
    if (text != S.getText())
        S.setResultText(text);
    if (variable && readCanonicalText(S.getText(), number) && !variable->mValue.isTyped())
        assignInt(variable, number);
    else
        assignText(variable, S.getText(), S.getStoredLength());
    return true;
}

bool storeReturnedText(NumericStretch& run, const std::uint32_t* code, std::uint32_t position,
                       std::uint32_t codeSize, ScriptValue* value, SimObject* savedThis)
{
    if (!value || value->getKind() != ScriptValue::KindStringStack || gWarnUndefinedScriptVariables ||
        !storesCallResult(code, position, codeSize))
        return false;
    const std::uint32_t kept = value->getStackTextLength();
    const char* const text = value->getText();
    gScriptValueStack.popFrame();
    gEvalState.mThisObject = savedThis;
    VariableEntry* const variable = selectAt(run, code, position, code[position] == OpSelectVariableCreate);
    gEvalState.mCurrentVariable = variable;
    std::uint32_t number;
    if (variable && variable->mValue.isTyped())
    {
        // A typed variable's conversion may use the scratch space above the
        // current text, where the returned text lies: it reads a copy.
        gScriptStringStack.setText(text);
        assignText(variable, gScriptStringStack.getText());
    }
    else if (variable && readCanonicalText(text, number))
        assignInt(variable, number);
    else
        assignText(variable, text, ScriptValue::textLengthOf(text, kept));
    return true;
}

bool storeReturnedFloat(NumericStretch& run, const std::uint32_t* code, std::uint32_t position,
                        std::uint32_t codeSize, ScriptValue* value, SimObject* savedThis)
{
    float floatReading;
    std::uint32_t intReading;
    if (!storesCallResult(code, position, codeSize) || !fixedReadingsOfText(value, floatReading, intReading))
        return false;
    setTextFloat(static_cast<double>(value->getFloat()));
    gScriptValueStack.popFrame();
    gEvalState.mThisObject = savedThis;
    VariableEntry* const variable = selectAt(run, code, position, code[position] == OpSelectVariableCreate);
    gEvalState.mCurrentVariable = variable;
    assignNumberText(variable, gScriptStringStack.getText(), gScriptStringStack.getStoredLength(), floatReading,
                     intReading);
    return true;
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
                                        ScriptValueRef& result, bool* noBody)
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
    {
        if (noBody)
            *noBody = DecodedFunctions::methodKnownWithoutBody(block, entry);
        return false;
    }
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
namespace
{
/// The current text becomes the result's, as the call handler prints a
/// returned cell.
void setTextOfResult(ResultKind kind, std::uint32_t asInt, float asFloat, const char* text)
{
    if (kind == ResultKind::Float)
        setTextFloat(static_cast<double>(asFloat));
    else if (kind == ResultKind::Int)
        setTextInt(static_cast<std::int32_t>(asInt));
    else
        gScriptStringStack.setText(text);
}
} // namespace

namespace
{
/// True when the next word after a call (at nextAt) takes the result in a
/// way the direct call hands it over: a store into a variable, an argument
/// of the next call, or a drop.
[[gnu::always_inline]] inline bool takesDirectResult(const std::uint32_t* code, std::uint32_t nextAt,
                                                     std::uint32_t codeSize)
{
    const std::uint32_t next = code[nextAt];
    if (next == OpSelectVariable || next == OpSelectVariableCreate)
        return storesCallResult(code, nextAt, codeSize);
    return next == OpArgText || next == OpDropText;
}

/// Reads into site what the words of the call at at give (see
/// CodeBlock::CallSite::shapeVersion).
[[gnu::noinline]] void learnCallShape(const std::uint32_t* code, std::uint32_t at, std::uint32_t codeSize,
                                      std::uint32_t version, CodeBlock::CallSite& site)
{
    InternedString fnName = Compiler::readNameSlot(code + at + 1);
    if (fnName.isNull())
        fnName = StringTable::get().getEmptyName();
    site.methodName = fnName;
    site.takesResult = takesDirectResult(code, at + 6, codeSize);
    site.shapeAt = at;
    site.shapeVersion = version;
}

/// Finds, as the call at at would, the object its first argument names and
/// the method there; false when either is not found, the object routes the
/// method elsewhere, or the method is no script function. firstRoom is how
/// much of firstText may be read (see textIsName). With callKnown, the
/// words at at are known to be a call on an object (see directMethodCallAt).
/// What the words give is read once per site while the block's stretch
/// cache stays at version.
[[gnu::always_inline]] inline bool
planDirectCall(NumericStretch& run, const std::uint32_t* code, std::uint32_t at, std::uint32_t codeSize,
               CodeBlock::CallSite* callSites, std::uint32_t callSiteCount, std::uint32_t version,
               const DecodedFunctions::Argument& first, const char* firstText, std::uint32_t firstRoom,
               bool callKnown, DirectPlan& plan)
{
    if (!callKnown && (at + 6 >= codeSize || code[at] != OpCall ||
                       code[at + 5] != static_cast<std::uint32_t>(CallKind::OnObject)))
        return false;
    const std::uint32_t siteNote = run.slotWords[at] - 1;
    if (siteNote >= callSiteCount)
        return false;
    CodeBlock::CallSite& site = callSites[siteNote];
    if (site.shapeAt != at || site.shapeVersion != version) [[unlikely]]
        learnCallShape(code, at, codeSize, version, site);
    if (!site.takesResult)
        return false;
    SimObject* const object = objectOfFirstArgument(site, first, firstText, firstRoom);
    if (!object)
        return false;
    const InternedString fnName = site.methodName;
    if (object->scriptMethodRouting(fnName.c_str()) == -2)
        return false;
    // The method, through the site's memory as the call looks it up.
    const std::int32_t sequence = Namespace::getCacheSequence();
    Namespace* const space = object->getNamespace();
    NamespaceEntry* entry = site.entry;
    if (site.sequence != sequence || site.lookedIn != space || !entry)
    {
        if (!space)
            return false;
        entry = space->findEntry(fnName);
        site.sequence = sequence;
        site.lookedIn = space;
        site.entry = entry;
        site.noDecodedRun = false;
    }
    if (!entry || entry->mType != NamespaceEntry::ScriptFunctionKind || !entry->mFunctionOffset ||
        !entry->mCode)
        return false;
    plan = {at, object, entry, sequence, nullptr};
    return true;
}

} // namespace

DirectCall handOverResult(NumericStretch& run, const std::uint32_t* code, std::uint32_t nextAt, bool isCall,
                          bool framesLeftShut, const DirectResult& result, DirectCallReadings& readings)
{
    ScriptStringStack& S = gScriptStringStack;
    if (framesLeftShut)
    {
        // The result goes into the frames of the call it is an argument
        // of: they open now, in place as the check above made sure.
        const bool opened = S.pushFrame() && gScriptValueStack.pushFrame();
        (void)opened;
    }
    const std::uint32_t next = code[nextAt];
    std::uint32_t number;
    if ((next == OpSelectVariable || next == OpSelectVariableCreate) && readStoredResult(result, number))
    {
        storeNumberAt(run, code, nextAt, number);
        return DirectCall::Stored;
    }
    if (next == OpArgText && isPlainNumberResult(result))
    {
        checkPush((result.kind == ResultKind::Int ? gScriptValueStack.pushInt(result.asInt)
                                                  : gScriptValueStack.pushFloat(result.asFloat)) != nullptr);
        return DirectCall::PassedOn;
    }
    if (next == OpDropText && isCall)
    {
        S.setShortText(kNoText, 0);
        return DirectCall::Dropped;
    }
    setTextOfResult(result.kind, result.asInt, result.asFloat, result.text);
    if (next == OpDropText)
        return DirectCall::Dropped;
    if (next == OpArgText && result.kind == ResultKind::Text && result.readingsKnown)
        readings = {true, result.asFloat, result.asInt};
    return DirectCall::Text;
}

DirectCall runDirectMethodCall(CodeBlock& block, NumericStretch& run, const std::uint32_t* code,
                               std::uint32_t ip, std::uint32_t codeSize, CodeBlock::CallSite* callSites,
                               std::uint32_t callSiteCount, bool isCall, bool framesLeftShut,
                               std::uint32_t& callAt, DirectCallReadings& readings)
{
    // Runs that may end early (a budget of turns) or whose stacks would not
    // take the calls' frames go the normal way, which ends them as it does.
    ScriptStringStack& S = gScriptStringStack;
    if (gRunEnding || ScriptRunBudget::gBounded || directCallOverflows(framesLeftShut))
        return DirectCall::NotRun;
    // The words (see directMethodCallAt): locals passed as their texts, then
    // the call on the object. Only locals found before: a selection that
    // looks a name up may warn or create.
    std::uint32_t at = callAt;
    if (at <= ip)
        return DirectCall::NotRun;
    DecodedFunctions::Argument arguments[kDirectArguments];
    const char* firstText = kNoText;
    std::uint32_t firstRoom = 0;
    VariableEntry* lastSelected = knownSelectionAt(run, ip);
    if (!lastSelected || !argumentOfLocal(lastSelected->mValue, arguments[0], firstText, firstRoom))
        return DirectCall::NotRun;
    // The texts of the later ones matter only to the callee, through their readings.
    auto readLater = [&](std::uint32_t position, std::uint32_t index) -> bool
    {
        VariableEntry* const variable = knownSelectionAt(run, position);
        const char* text;
        std::uint32_t room;
        if (!variable || !argumentOfLocal(variable->mValue, arguments[index], text, room))
            return false;
        lastSelected = variable;
        return true;
    };
    // Most calls pass the object and one more: read without a loop.
    std::uint32_t count = 1;
    if (ip + 5 < at)
    {
        if (!readLater(ip + 5, 1))
            return DirectCall::NotRun;
        for (count = 2; ip + 5 * count < at; ++count)
            if (count == kDirectArguments || !readLater(ip + 5 * count, count))
                return DirectCall::NotRun;
    }
    DirectPlan plan;
    DecodedFunctions::MethodResult returned;
    // The calls nest no deeper: each one has returned before the next.
    const std::uint32_t depthLeft = directCallDepthLeft();
    const std::uint32_t version = block.stretchCache().version();
    if (!planDirectCall(run, code, at, codeSize, callSites, callSiteCount, version, arguments[0], firstText,
                        firstRoom, true, plan) ||
        !runDirectPlan(block, plan, count, arguments, depthLeft, returned))
        return DirectCall::NotRun;
    // The selections of the arguments, and the call's frames opened and
    // closed in place: that empties the current text and ends the text at
    // the frame's gap, where the frame's first text would have started.
    gEvalState.mCurrentVariable = lastSelected;
    S.emptyCurrentText();
    S.getText()[ScriptStringStack::FrameGap] = 0;
    DirectResult result = directResultOf(returned, arguments[0], firstText);
    // "%o.a().b()": a result passed on as the only argument of a call on the
    // object it names goes on directly. That call's frames are open and hold
    // nothing yet: the result would be its first argument, and the call
    // word right after it makes it the only one.
    // Frames left shut are as if opened and closed around the call: the
    // closing of the inner call's frames has emptied the current text.
    std::uint32_t nextAt = at + 6;
    while (code[nextAt] == OpArgText && (framesLeftShut || gScriptValueStack.getFrameSize() == 0))
    {
        DecodedFunctions::Argument passed;
        const char* passedText = kNoText;
        if (!argumentOfResult(result, passed, passedText) ||
            !planDirectCall(run, code, nextAt + 1, codeSize, callSites, callSiteCount, version, passed,
                            passedText, 0, false, plan) ||
            !runDirectPlan(block, plan, 1, &passed, depthLeft, returned))
            break;
        if (!framesLeftShut)
        {
            S.popFrame();
            gScriptValueStack.popFrame();
        }
        framesLeftShut = false;
        at = nextAt + 1;
        nextAt = at + 6;
        result = directResultOf(returned, passed, passedText);
    }
    callAt = at;
    const std::uint32_t next = code[nextAt];
    std::uint32_t number;
    if (!framesLeftShut && (next == OpSelectVariable || next == OpSelectVariableCreate) &&
        readStoredResult(result, number)) [[likely]]
    {
        storeNumberAt(run, code, nextAt, number);
        return DirectCall::Stored;
    }
    return handOverResult(run, code, nextAt, isCall, framesLeftShut, result, readings);
}

} // namespace CompiledEval

std::uint64_t ScriptRunBudget::gTurnsLeft = ~std::uint64_t(0);
bool ScriptRunBudget::gBounded = false;
ScriptRunBudget::NativeFilter ScriptRunBudget::gNativeFilter = nullptr;

void ScriptRunBudget::setNativeFilter(NativeFilter filter)
{
    gNativeFilter = filter;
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
    endRun();
    // Spent stays spent: every later turn ends its run too, until a new bound.
    gTurnsLeft = gBounded ? 1 : ~std::uint64_t(0);
    return true;
}

namespace CompiledEval
{
bool callNative(CodeBlock& block, std::uint32_t instructionIp, NamespaceEntry& entry, InternedString name,
                InternedString callerName, std::uint32_t argc, ScriptValueRef* argv, std::uint32_t next,
                HeldNativeNumber& held)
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
    if (next == OpSelectVariable || next == OpSelectVariableCreate)
    {
        held = {true, isFloat, value};
        return false;
    }
    printNativeNumber(value, isFloat);
    return false;
}
} // namespace CompiledEval
