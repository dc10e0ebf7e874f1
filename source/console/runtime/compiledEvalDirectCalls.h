// The pieces of a method call on locals run from the callee's decoded body
// that both the frame's handler (through runDirectMethodCall) and a decoded
// stretch's call step (runShapedMethodCall, inline in the stretch's loop of
// calls) are made of: the arguments read from locals, the object and the
// method found, the call, and the result read as the words would store it.
#pragma once

#include "console/runtime/compiledEvalInternal.h"
#include "console/runtime/decodedMethodCall.h"

namespace CompiledEval
{
static_assert(MethodCallShape::kMaxArguments <= kDirectArguments);

/// The field index texts as count field selections without an index leave
/// them: the first moves the current index text to the previous one and
/// empties it; every later one moves that empty text on.
[[gnu::always_inline]] inline void noteFieldSelections(std::uint32_t count)
{
    // Both texts empty already (no selection had an index): nothing moves.
    if (count == 0 || (gCurrentFieldIndex[0] == 0 && gPreviousFieldIndex[0] == 0))
        return;
    if (count == 1 && gCurrentFieldIndex[0])
        std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
    else
        gPreviousFieldIndex[0] = 0;
    gCurrentFieldIndex[0] = 0;
}

/// The integer a float that "%g" prints as the digits of a whole number
/// (see wholeNumberText) truncates to; false for any other float.
[[gnu::always_inline]] inline bool wholeNumberOfFloat(float value, std::int32_t& whole)
{
    if (!wholeNumberText(static_cast<double>(value)))
        return false;
    whole = static_cast<std::int32_t>(value);
    return true;
}

/// The argument a local passes as its text, as the argument handlers would
/// pass it: its number when the text is exactly that number's (see
/// pushArgumentAsNumber), else the text with the local's own readings;
/// text is then set to the text and room to the bytes of it that may be
/// read (0 when not known). False for a local whose cell the handlers
/// would pass otherwise.
[[gnu::always_inline]] inline bool argumentOfLocal(ScriptValue& value, DecodedFunctions::Argument& argument,
                                                   const char*& text, std::uint32_t& room)
{
    using Kind = DecodedFunctions::Argument::Kind;
    const std::int32_t kind = value.getKind();
    std::uint32_t number;
    if (kind == ScriptValue::KindInt)
    {
        number = value.getIntOfIntCell();
        if (number >= 0x80000000u)
            return false;
        argument = {Kind::Int, number, 0.0f};
        return true;
    }
    if (kind == ScriptValue::KindFloat)
    {
        // isPlainNumberCell, whose int reading is the whole number.
        const float floatValue = value.getFloat();
        std::int32_t whole;
        if (!wholeNumberOfFloat(floatValue, whole))
            return false;
        argument = {Kind::Float, static_cast<std::uint32_t>(whole), floatValue};
        return true;
    }
    if (kind != ScriptValue::KindText && kind != ScriptValue::KindReferencedText)
        return false;
    // As readCanonicalInt reads a text.
    const char* const valueText = value.getTextOfTextCell();
    if (readCanonicalText(valueText, number))
    {
        argument = {Kind::Int, number, 0.0f};
        return true;
    }
    const float floatReading = value.getFloat();
    argument = {Kind::Text, value.getInt(), floatReading};
    text = valueText;
    // An owned text's buffer holds at least the text and its end.
    room = kind == ScriptValue::KindText ? value.getBufferSize() : 0;
    return true;
}

/// What a method's result reads as, as the cell runDecodedMethod pushes for
/// it would: a number, or a text (text) with or without readings known. The
/// int reading of a float is left unset: only argumentOfResult needs it.
struct DirectResult : DecodedFunctions::Argument
{
    const char* text;
    bool readingsKnown;
};

using ResultKind = DecodedFunctions::Argument::Kind;

[[gnu::always_inline]] inline DirectResult numberResult(ResultKind kind, std::uint32_t asInt, float asFloat)
{
    DirectResult result;
    result.kind = kind;
    result.asInt = asInt;
    result.asFloat = asFloat;
    result.text = kNoText;
    result.readingsKnown = true;
    return result;
}

[[gnu::always_inline]] inline DirectResult directResultOf(const DecodedFunctions::MethodResult& returned,
                                                          const DecodedFunctions::Argument& first,
                                                          const char* firstText)
{
    using Returned = DecodedFunctions::MethodResult::Kind;
    switch (returned.kind)
    {
    case Returned::This:
    {
        DirectResult result = numberResult(first.kind, first.asInt, first.asFloat);
        if (first.kind == ResultKind::Text)
            result.text = firstText;
        return result;
    }
    case Returned::FieldText:
    {
        std::uint32_t number;
        if (readSmallNumber(returned.text, number) && (number >= 10 || returned.text[1] == '\0'))
            return numberResult(ResultKind::Int, number, 0.0f);
        DirectResult result = numberResult(ResultKind::Text, 0, 0.0f);
        result.text = returned.text;
        result.readingsKnown = false;
        return result;
    }
    case Returned::Float:
        return numberResult(ResultKind::Float, 0, returned.asFloat);
    case Returned::Int:
        return numberResult(ResultKind::Int, returned.asInt, 0.0f);
    case Returned::Empty:
        break;
    }
    DirectResult result = numberResult(ResultKind::Text, 0, 0.0f);
    result.readingsKnown = false;
    return result;
}

/// isPlainNumberCell of the result's cell.
[[gnu::always_inline]] inline bool isPlainNumberResult(const DirectResult& result)
{
    if (result.kind == ResultKind::Int)
        return result.asInt < 0x80000000u;
    return result.kind == ResultKind::Float && wholeNumberText(static_cast<double>(result.asFloat));
}

/// readStoredNumber of the result's cell.
[[gnu::always_inline]] inline bool readStoredResult(const DirectResult& result, std::uint32_t& number)
{
    if (result.kind == ResultKind::Float)
    {
        // A plain number cell that is not negative.
        std::int32_t whole;
        if (!wholeNumberOfFloat(result.asFloat, whole) || whole < 0)
            return false;
        number = static_cast<std::uint32_t>(whole);
        return true;
    }
    if (result.kind == ResultKind::Int)
    {
        number = result.asInt;
        return number < 0x80000000u;
    }
    return readCanonicalText(result.text, number);
}

/// value, held in a register the compiler knows nothing of: its load and
/// the store it goes to stay apart from those of the fields beside it.
[[gnu::always_inline]] inline std::uint32_t opaqueCopy(std::uint32_t value)
{
    asm("" : "+r"(value));
    return value;
}

/// The argument a result passed on to the next call is, as the cell the
/// call handler pushes for it reads; false for a text whose readings are
/// not known yet.
[[gnu::always_inline]] inline bool argumentOfResult(const DirectResult& result,
                                                    DecodedFunctions::Argument& argument, const char*& text)
{
    if (result.kind == ResultKind::Float)
    {
        // A plain number cell, whose int reading is the whole number.
        std::int32_t whole;
        if (!wholeNumberOfFloat(result.asFloat, whole))
            return false;
        argument = {ResultKind::Float, static_cast<std::uint32_t>(whole), result.asFloat};
        text = kNoText;
        return true;
    }
    if (result.kind == ResultKind::Int ? result.asInt >= 0x80000000u : !result.readingsKnown)
        return false;
    // Field by field, as the result was just written: a copy of the whole
    // would read its kind and int reading in one wide load that has to wait
    // for the two writes. The int reading goes through a register the
    // compiler cannot see into, or it would join its copy and the float's
    // into one wide load again (the result's two readings were written apart).
    argument.kind = result.kind;
    argument.asInt = opaqueCopy(result.asInt);
    argument.asFloat = result.asFloat;
    text = result.text;
    return true;
}

/// A direct method call found ready to run: the object and the method the
/// call at position at finds.
struct DirectPlan
{
    std::uint32_t at;
    SimObject* object;
    NamespaceEntry* entry;
    std::int32_t sequence;
    /// The call site's copy of entry's memo, when it keeps one.
    DecodedFunctions::SiteMethodMemo* memo;
};

/// The object the first argument of a method call at site names, as the
/// call finds it; null when none, or when a text names it with a space.
/// firstRoom is how much of firstText may be read (see textIsName).
[[gnu::always_inline]] inline SimObject* objectOfFirstArgument(CodeBlock::CallSite& site,
                                                               const DecodedFunctions::Argument& first,
                                                               const char* firstText, std::uint32_t firstRoom)
{
    if (first.kind == DecodedFunctions::Argument::Kind::Int)
        return objectOfId(static_cast<SimObjectId>(first.asInt));
    if (first.kind != DecodedFunctions::Argument::Kind::Text)
        return nullptr;
    if (SimObject* const object = rememberedObjectAtSite(firstText, firstRoom, site))
        return object;
    bool spaced = false;
    SimObject* const object = lookupObjectTextAtSite(firstText, site, &spaced);
    return spaced ? nullptr : object;
}

/// The frame of the function running the words whose place a direct call
/// notes before it runs (see runDirectPlan); null when none runs.
[[gnu::always_inline]] inline VariableTable* callingFrame()
{
    const std::uint32_t depth = gEvalState.getStackDepth();
    return depth ? gEvalState.getFrame(depth - 1) : nullptr;
}

/// runDirectPlan in frame (callingFrame's, its code already block's), with
/// the field selections of the run left in returned for the caller to note:
/// the calls of a chain open and shut no frame of a running function and
/// select no field between them, so the frame is the same for all of them
/// and their selections are noted once (noting a selections, then b, is
/// noting a + b). namesHeld is runMethodAtSite's: true for the calls of a
/// chain after the first.
[[gnu::always_inline]] inline bool runPlanInFrame(CodeBlock& block, const DirectPlan& plan, std::uint32_t count,
                                                  const DecodedFunctions::Argument* arguments,
                                                  std::uint32_t depthLeft, VariableTable* frame,
                                                  DecodedFunctions::MethodResult& returned,
                                                  bool namesHeld = false)
{
    if (frame)
        frame->mIp = plan.at;
    return plan.memo ? DecodedFunctions::runMethodAtSite(*plan.memo, block, *plan.entry, count, arguments,
                                                         plan.object, depthLeft, plan.sequence, returned,
                                                         namesHeld)
                     : DecodedFunctions::runMethodWith(block, *plan.entry, count, arguments, plan.object,
                                                       depthLeft, plan.sequence, returned);
}

/// Runs the planned call on count arguments as the call handler would run
/// it; false, with nothing changed, when its method does not run decoded.
/// The handler's hold on the object and its setting of the object natives
/// see are left out: a decoded method calls no native and deletes nothing
/// (see decodedFunction.h), so neither could be seen.
[[gnu::always_inline]] inline bool runDirectPlan(CodeBlock& block, const DirectPlan& plan,
                                                 std::uint32_t count,
                                                 const DecodedFunctions::Argument* arguments,
                                                 std::uint32_t depthLeft,
                                                 DecodedFunctions::MethodResult& returned)
{
    VariableTable* const frame = callingFrame();
    if (frame)
        frame->mCode = &block;
    const bool ran = runPlanInFrame(block, plan, count, arguments, depthLeft, frame, returned);
    if (ran)
        noteFieldSelections(returned.fieldSelects);
    return ran;
}

/// The result of a direct call handed to the words after it (at nextAt)
/// other than by a plain store: with framesLeftShut, the frames of the call
/// it is an argument of open first.
DirectCall handOverResult(NumericStretch& run, const std::uint32_t* code, std::uint32_t nextAt, bool isCall,
                          bool framesLeftShut, const DirectResult& result, DirectCallReadings& readings);

/// The object the first argument of link's call at at names and the method
/// there, as planDirectCall finds them, through the site's memory and the
/// link's (its site note checked by the caller); false when either is not
/// found, the object routes the method elsewhere, or the method is no
/// script function. named, when not null, is the object the first argument
/// is known to name (see handOverShaped), found without a lookup.
[[gnu::always_inline]] inline bool planShapedLink(NumericStretch& run, const MethodCallLink& link,
                                                  std::uint32_t at, const DecodedFunctions::Argument& first,
                                                  const char* firstText, std::uint32_t firstRoom,
                                                  SimObject* named, DirectPlan& plan)
{
    CodeBlock::CallSite& site = run.callSites[link.siteNote];
    SimObject* const object = named ? named : objectOfFirstArgument(site, first, firstText, firstRoom);
    if (!object || object->scriptMethodRouting(link.methodName.c_str()) == -2)
        return false;
    // An entry changes only with the cache sequence.
    const std::int32_t sequence = Namespace::getCacheSequence();
    Namespace* const space = object->getNamespace();
    NamespaceEntry* entry = link.entry;
    if (link.sequence != sequence || link.space != space || !entry) [[unlikely]]
    {
        entry = space ? space->findEntry(link.methodName) : nullptr;
        if (!entry || entry->mType != NamespaceEntry::ScriptFunctionKind || !entry->mFunctionOffset ||
            !entry->mCode)
            return false;
        link.space = space;
        link.entry = entry;
        link.sequence = sequence;
        link.methodMemo.generation = 0;
    }
    plan = {at, object, entry, sequence, &link.methodMemo};
    return true;
}

/// The result of the first call of shape, at callAt, handed to the words
/// after it other than by a plain store (see handOverResult); for a chain,
/// after the calls after the first, each on the object the result before it
/// names, as runDirectMethodCall's chain runs them: the first that does not
/// run so is left to the words, with the result before it handed over as
/// its argument. readings.lastCallAt is set to the last call that ran.
/// resultObject is the object the first call ran on when it returned its
/// first argument (the object), else null: a decoded run creates, deletes
/// and renames no object, so that argument still names it. frame is the
/// calling frame the first call ran in (see runPlanInFrame), fieldSelects
/// the field selections of the first call, not noted yet.
[[gnu::always_inline]] inline DirectCall handOverShaped(NumericStretch& run, const MethodCallShape& shape,
                                                        std::uint32_t callAt, std::uint32_t depthLeft,
                                                        const DirectResult& firstResult,
                                                        SimObject* resultObject, VariableTable* frame,
                                                        std::uint32_t fieldSelects, DirectCallReadings& readings)
{
    ScriptStringStack& S = gScriptStringStack;
    VariableEntry* const* const locals = run.localSlots;
    const std::uint32_t* const code = run.block.code;
    // Read where it lies, field by field: a whole copy of it, written field by
    // field just before the call, would be read back in wide loads that the
    // processor cannot feed from the pending writes, and would wait for them.
    const DirectResult* result = &firstResult;
    DirectResult later;
    if (shape.linkCount == 1)
    {
        noteFieldSelections(fieldSelects);
        const DirectCall how = handOverResult(run, code, callAt + 6, run.isCall, false, *result, readings);
        readings.lastCallAt = callAt;
        return how;
    }
    DirectPlan plan;
    DecodedFunctions::MethodResult returned;
    std::uint32_t number;
    bool framesLeftShut = shape.framesLeftShut;
    std::uint32_t at = callAt;
    for (std::uint32_t i = 1; i < shape.linkCount; ++i)
    {
        DecodedFunctions::Argument passed;
        const char* passedText = kNoText;
        if ((!framesLeftShut && gScriptValueStack.getFrameSize() != 0) ||
            !argumentOfResult(*result, passed, passedText) || shape.links[i].siteNote >= run.callSiteCount ||
            !planShapedLink(run, shape.links[i], at + 7, passed, passedText, 0, resultObject, plan) ||
            !runPlanInFrame(run.block, plan, 1, &passed, depthLeft, frame, returned, true))
            break;
        fieldSelects += returned.fieldSelects;
        resultObject = returned.kind == DecodedFunctions::MethodResult::Kind::This ? plan.object : nullptr;
        if (!framesLeftShut)
        {
            S.popFrame();
            gScriptValueStack.popFrame();
        }
        framesLeftShut = false;
        at += 7;
        later = directResultOf(returned, passed, passedText);
        result = &later;
    }
    noteFieldSelections(fieldSelects);
    const std::uint32_t resultAt = at + 6;
    const std::uint32_t next = code[resultAt];
    if (!framesLeftShut && shape.chainTargetSlot &&
        (next == OpSelectVariable || next == OpSelectVariableCreate) && readStoredResult(*result, number))
        [[likely]]
    {
        if (VariableEntry* const target = locals[shape.chainTargetSlot - 1]) [[likely]]
            storeNumberInto(target, number);
        else
            storeNumberAt(run, code, resultAt, number);
        return DirectCall::Stored;
    }
    const DirectCall how = handOverResult(run, code, resultAt, run.isCall, framesLeftShut, *result, readings);
    readings.lastCallAt = at;
    return how;
}

/// readStoredResult of the result directResultOf makes of returned, from a
/// call on first (firstText): a field's text read as its number at once.
[[gnu::always_inline]] inline bool readStoredReturn(const DecodedFunctions::MethodResult& returned,
                                                    const DecodedFunctions::Argument& first, const char* firstText,
                                                    std::uint32_t& number)
{
    if (returned.kind == DecodedFunctions::MethodResult::Kind::FieldText)
    {
        // The int result of a small number's digits, else the text's reading.
        if (readSmallNumber(returned.text, number) && (number >= 10 || returned.text[1] == '\0'))
            return true;
        return readCanonicalText(returned.text, number);
    }
    return readStoredResult(directResultOf(returned, first, firstText), number);
}

/// True when a call on first that returned returned passes first itself on
/// to the next call of its chain (see argumentOfResult), with the same text:
/// an object's id or a text, returned by a method that returns its object.
[[gnu::always_inline]] inline bool passesItselfOn(const DecodedFunctions::MethodResult& returned,
                                                  const DecodedFunctions::Argument& first)
{
    return returned.kind == DecodedFunctions::MethodResult::Kind::This &&
           (first.kind == ResultKind::Text || (first.kind == ResultKind::Int && first.asInt < 0x80000000u));
}

/// handOverShaped of a chain of two calls whose first returned its object
/// (firstReturned, from the call on first, firstText, that ran on
/// resultObject): the second runs on the same argument, and its result is
/// stored at once, without either result made over for the next step.
[[gnu::always_inline]] inline DirectCall handOverSecond(NumericStretch& run, const MethodCallShape& shape,
                                                        std::uint32_t callAt, std::uint32_t depthLeft,
                                                        const DecodedFunctions::MethodResult& firstReturned,
                                                        const DecodedFunctions::Argument& first,
                                                        const char* firstText, SimObject* resultObject,
                                                        VariableTable* frame, DirectCallReadings& readings)
{
    DirectPlan plan;
    DecodedFunctions::MethodResult returned;
    // Where the second call does not run so, the general way hands the first
    // result over (its checks and its plan find the same).
    if ((!shape.framesLeftShut && gScriptValueStack.getFrameSize() != 0) ||
        shape.links[1].siteNote >= run.callSiteCount ||
        !planShapedLink(run, shape.links[1], callAt + 7, first, firstText, 0, resultObject, plan) ||
        !runPlanInFrame(run.block, plan, 1, &first, depthLeft, frame, returned, true)) [[unlikely]]
        return handOverShaped(run, shape, callAt, depthLeft, directResultOf(firstReturned, first, firstText),
                              resultObject, frame, firstReturned.fieldSelects, readings);
    noteFieldSelections(firstReturned.fieldSelects + returned.fieldSelects);
    if (!shape.framesLeftShut)
    {
        gScriptStringStack.popFrame();
        gScriptValueStack.popFrame();
    }
    const std::uint32_t* const code = run.block.code;
    const std::uint32_t at = callAt + 7;
    const std::uint32_t resultAt = at + 6;
    const std::uint32_t next = code[resultAt];
    std::uint32_t number;
    if (shape.chainTargetSlot && (next == OpSelectVariable || next == OpSelectVariableCreate) &&
        readStoredReturn(returned, first, firstText, number)) [[likely]]
    {
        if (VariableEntry* const target = run.localSlots[shape.chainTargetSlot - 1]) [[likely]]
            storeNumberInto(target, number);
        else
            storeNumberAt(run, code, resultAt, number);
        return DirectCall::Stored;
    }
    const DirectCall how = handOverResult(run, code, resultAt, run.isCall, false,
                                          directResultOf(returned, first, firstText), readings);
    readings.lastCallAt = at;
    return how;
}

/// runDirectMethodCall of a MethodCall step of shape (see MethodCallShape),
/// its first call word at callAt, with depthLeft calls left to nest: the
/// locals read from the run's slots, each object and method found through
/// the site's memory and the link's. Stored or Dropped when the calls ran
/// whole, Text when the result of the last call that ran (see
/// handOverShaped) is left to the words after it; NotRun, with nothing
/// changed, when the first call does not run so. The stretch it runs in
/// has made sure that the run may call, is not ending, and that the stacks
/// take the first call's frames in place (both shut ones, for frames left
/// shut).
[[gnu::always_inline]] inline DirectCall runShapedMethodCall(NumericStretch& run,
                                                             const MethodCallShape& shape,
                                                             std::uint32_t callAt, std::uint32_t depthLeft,
                                                             DirectCallReadings& readings)
{
    if (ScriptRunBudget::gBounded || shape.links[0].siteNote >= run.callSiteCount)
        return DirectCall::NotRun;
    // The locals, each read as its argument's words would pass it; only
    // locals found before (see runDirectMethodCall).
    VariableEntry* const* const locals = run.localSlots;
    DecodedFunctions::Argument arguments[MethodCallShape::kMaxArguments];
    const char* firstText = kNoText;
    std::uint32_t firstRoom = 0;
    VariableEntry* lastSelected = locals[shape.argumentSlots[0] - 1];
    if (!lastSelected || !argumentOfLocal(lastSelected->mValue, arguments[0], firstText, firstRoom))
        return DirectCall::NotRun;
    for (std::uint32_t i = 1; i < shape.count; ++i)
    {
        VariableEntry* const variable = locals[shape.argumentSlots[i] - 1];
        const char* text;
        std::uint32_t room;
        if (!variable || !argumentOfLocal(variable->mValue, arguments[i], text, room))
            return DirectCall::NotRun;
        lastSelected = variable;
    }
    DirectPlan plan;
    DecodedFunctions::MethodResult returned;
    if (!planShapedLink(run, shape.links[0], callAt, arguments[0], firstText, firstRoom, nullptr, plan))
        return DirectCall::NotRun;
    VariableTable* const frame = callingFrame();
    if (frame)
        frame->mCode = &run.block;
    if (!runPlanInFrame(run.block, plan, shape.count, arguments, depthLeft, frame, returned))
        return DirectCall::NotRun;
    // As runDirectMethodCall leaves the stacks, with the store's words read
    // as they are now.
    ScriptStringStack& S = gScriptStringStack;
    S.emptyCurrentText();
    S.getText()[ScriptStringStack::FrameGap] = 0;
    const std::uint32_t* const code = run.block.code;
    const std::uint32_t resultAt = callAt + 6;
    const std::uint32_t next = code[resultAt];
    // The result is made twice where it is not stored, so that the stored
    // number needs no result made in memory.
    std::uint32_t number;
    if (shape.targetSlot && (next == OpSelectVariable || next == OpSelectVariableCreate) &&
        readStoredResult(directResultOf(returned, arguments[0], firstText), number)) [[likely]]
    {
        noteFieldSelections(returned.fieldSelects);
        if (VariableEntry* const target = locals[shape.targetSlot - 1]) [[likely]]
            storeNumberInto(target, number);
        else
        {
            gEvalState.mCurrentVariable = lastSelected;
            storeNumberAt(run, code, resultAt, number);
        }
        return DirectCall::Stored;
    }
    gEvalState.mCurrentVariable = lastSelected;
    if (shape.linkCount == 2 && passesItselfOn(returned, arguments[0]))
        return handOverSecond(run, shape, callAt, depthLeft, returned, arguments[0], firstText, plan.object, frame,
                              readings);
    return handOverShaped(run, shape, callAt, depthLeft, directResultOf(returned, arguments[0], firstText),
                          returned.kind == DecodedFunctions::MethodResult::Kind::This ? plan.object : nullptr,
                          frame, returned.fieldSelects, readings);
}
} // namespace CompiledEval
