// Evaluation of script texts and calls with plain-text arguments from engine
// code, the stack-frame guard, and script callback argument blocks.
#include "console/runtime/consoleEval.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/scriptValueStack.h"
#include "console/runtime/stringStack.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObject.h"

// ---------------------------------------------------------------------------
// Stack-frame guard and argument cells

void ScriptStackFrameSaver::save()
{
    // A saver holds at most one pair of frames: while either flag is set, a second save does
    // nothing.
    if (mValueSaved || mStringSaved)
        return;
    // Each push can fail on its own, so each outcome is kept separately and restore pops only the
    // frames that were really opened.
    mValueSaved = gScriptValueStack.pushFrame();
    mStringSaved = gScriptStringStack.pushFrame();
}

void ScriptStackFrameSaver::restore()
{
    // Frames close in the reverse order of save. The flags are cleared afterwards, so a repeated
    // restore pops nothing and the saver can save again.
    if (mStringSaved)
        gScriptStringStack.popFrame();
    if (mValueSaved)
        gScriptValueStack.popFrame();
    mValueSaved = mStringSaved = false;
}

// Up to kInlineCount cells are built inside the object itself, which spares short calls the heap.
// The refs point at these cells, so they must not be used after this object is gone.
TextArgumentCells::TextArgumentCells(std::int32_t argc, const char** argv)
{
    // A negative argc counts as zero, and argv is then never read.
    mCount = argc > 0 ? argc : 0;
    if (!mCount)
        return;
    if (mCount <= kInlineCount)
    {
        for (std::int32_t i = 0; i < mCount; ++i)
            new (mInlineCells + static_cast<std::size_t>(i) * sizeof(ScriptValue)) ScriptValue();
        // The cells were made by placement new in raw bytes; launder yields a pointer that may
        // legally be used to reach them.
        mCells = std::launder(reinterpret_cast<ScriptValue*>(mInlineCells));
        mRefs = mInlineRefs;
    }
    else
    {
        mCells = new ScriptValue[static_cast<std::size_t>(mCount)];
        mRefs = new ScriptValueRef[static_cast<std::size_t>(mCount)];
    }
    for (std::int32_t i = 0; i < mCount; ++i)
    {
        mCells[i].setInternedText(argv[i] ? argv[i] : "");
        mRefs[i] = ScriptValueRef(&mCells[i]);
    }
}

TextArgumentCells::~TextArgumentCells()
{
    // This must stay the same test as in the constructor, since mCount alone tells heap cells from
    // inline ones. Inline cells need explicit destructor calls because their storage is only
    // bytes.
    if (mCount > kInlineCount)
    {
        delete[] mCells;
        delete[] mRefs;
        return;
    }
    for (std::int32_t i = 0; i < mCount; ++i)
        mCells[i].~ScriptValue();
}

namespace Con
{
// ---------------------------------------------------------------------------
// Evaluation

ScriptValueRef evaluateText(const char* text, bool echo, const char* fileName)
{
    ScriptStackFrameSaver saver;
    saver.save();
    if (!text)
        text = "";
    if (echo)
    {
        // The text goes through "%s" and never serves as the format itself, so per cent signs in
        // script print unchanged.
        if (text[0] == '%')
            Con::printLine("%s", text);
        else
        {
            // Only the variable's name is kept between calls; its value is read at each echo, so a
            // changed prompt shows at once.
            static const InternedString prompt = StringTable::get().insert("$Con::prompt");
            Con::printLine("%s%s", gEvalState.getGlobals().getVariableText(prompt), text);
        }
    }
    const InternedString name = fileName ? StringTable::get().insert(fileName) : InternedString();
    CodeBlock* block = new CodeBlock();
    return block->compileAndExecute(name, text, false, fileName ? -1 : 0);
}

ScriptValueRef evaluateFormatted(const char* format, ...)
{
    // At most 4095 characters of script fit; vsnprintf cuts the rest before evaluation. A script's
    // own per cent sign must be doubled in the format: "%%x" arrives as "%x".
    char buffer[4096];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return evaluateText(buffer, false, nullptr);
}

// ---------------------------------------------------------------------------
// Calls with plain texts

ScriptValueRef executeFunctionTexts(std::int32_t argc, const char** argv)
{
    // A false answer means nothing has run, so going on to the general path cannot run the call
    // twice. Nine texts, for example, take that path.
    if (ScriptValueRef result; Con::executeGlobalTexts(argc, argv, result))
        return result;
    TextArgumentCells cells(argc, argv);
    return Con::executeFunction(cells.count(), cells.refs());
}

ScriptValueRef executeTexts(SimObject* object, std::int32_t argc, const char** argv)
{
    // Text 0 is the method name and text 1 only holds the place of the object's id, which
    // executeLocal puts there; real arguments start at text 2.
    TextArgumentCells cells(argc, argv);
    return Con::execute(object, cells.count(), cells.refs(), false);
}

void postConsoleInput(const RawData& data)
{
    SimGroup* root = Sim::getRootGroup();
    if (!root || !data.data)
        return;
    // The line may lack a terminator; the event copies what it is given.
    const std::string line(data.data, strnlen(data.data, data.size));
    // The line becomes the argument of a queued call: typing "quit();" posts eval with the text
    // "quit();".
    const char* texts[] = {"eval", line.c_str()};
    TextArgumentCells cells(2, texts);
    Sim::queueEvent(root, new SimConsoleEvent(2, cells.refs(), false), Sim::getCurrentTime());
}

bool functionExists(const char* name)
{
    // A null name, or one the lookup does not find, answers false without a search of the
    // namespace.
    const InternedString interned = name ? StringTable::get().lookup(name) : InternedString();
    return !interned.isNull() && Namespace::global()->findEntry(interned) != nullptr;
}

bool linkNamespaces(const char* parent, const char* child)
{
    // The parent comes first in the arguments, but the link is made on the child; if either
    // namespace is null, nothing is linked.
    Namespace* parentNs = findNamespace(parent);
    Namespace* childNs = findNamespace(child);
    return parentNs && childNs && childNs->linkToParent(parentNs);
}
} // namespace Con

// ---------------------------------------------------------------------------
// Console input

ConsoleInputSignal& getConsoleInputSignal()
{
    // Built on first use, so static initialisers elsewhere may ask for it in any order.
    static ConsoleInputSignal signal;
    return signal;
}

namespace
{
// Made during static initialisation, so its journal id is the same in the
// recording run and the playing one.
[[maybe_unused]] ConsoleInputSignal& gConsoleInputAtStart = getConsoleInputSignal();
} // namespace

void triggerConsoleInput(RawData& data)
{
    // The view is made from data's own pointer, so data is reset only after trigger has returned.
    const RawData view(data.data, data.size, false);
    getConsoleInputSignal().trigger(view);
    data.reset();
}

// ---------------------------------------------------------------------------
// Script callbacks

ScriptCallbackCall::ScriptCallbackCall(SimObject* object, InternedString callbackName)
    : mObject(object), mInitialArgc(object ? 2 : 1), mArgc(mInitialArgc), mCallbackName(callbackName)
{
}

void ScriptCallbackCall::invoke()
{
    run(Added::None, nullptr, 0, 0);
}

void ScriptCallbackCall::invokeWithText(const char* text)
{
    run(Added::Text, &text, 1, 0);
}

void ScriptCallbackCall::invokeWithInt(std::int32_t value)
{
    run(Added::Int, nullptr, 0, value);
}

String ScriptCallbackCall::invokeWithTexts(std::initializer_list<const char*> texts)
{
    // The one variant that hands the callback's result text back; the others drop it.
    return run(Added::Text, texts.begin(), static_cast<std::int32_t>(texts.size()), 0);
}

String ScriptCallbackCall::run(Added added, const char* const* texts, std::int32_t textCount, std::int32_t value)
{
    // With an object and two texts, mArgc is 2 and count becomes 4: slot 0 the name, slot 1 the
    // object's id, slots 2 and 3 the texts.
    const std::int32_t addedCount = added == Added::Text ? textCount : added == Added::Int ? 1 : 0;
    const std::int32_t count = mArgc + addedCount;
    if (count > MaxSlots)
    {
        Con::errorLine("ScriptCallbackCall::run - %s: more than %d arguments", mCallbackName.c_str(),
                       MaxSlots);
        return String();
    }
    // Writes through the slots, so each must already refer to a cell; both paths below see to that
    // first.
    auto fill = [&](ScriptValueRef* slots)
    {
        slots[0]->setInternedText(mCallbackName.c_str());
        if (mObject)
            slots[1]->setText(mObject->getIdString());
        if (added == Added::Text)
            for (std::int32_t i = 0; i < textCount; ++i)
                slots[mArgc + i]->setText(texts[i] ? texts[i] : "");
        else if (added == Added::Int)
            slots[mArgc]->setSignedInt(value);
    };

    String resultText;
    if (!Con::isMainThread())
    {
        // The posted event copies the argument texts before this returns.
        ScriptValue cells[MaxSlots];
        // Cells of this thread's own stand in for the interpreter's value stack, which the main
        // thread uses.
        for (std::int32_t i = 0; i < count; ++i)
            mArgv[i] = ScriptValueRef(&cells[i]);
        fill(mArgv);
        ScriptValueRef result =
            mObject ? Con::execute(mObject, count, mArgv, false) : Con::executeFunction(count, mArgv);
        if (!result.isNull())
            resultText = result.getText();
        // mArgv is a member and outlives the local cells, so its references are dropped before
        // they dangle.
        for (ScriptValueRef& slot : mArgv)
            slot = ScriptValueRef();
        mArgc = mInitialArgc;
        return resultText;
    }

    ScriptStackFrameSaver saver;
    saver.save();
    // The saver's frame is opened first, so that the reserved cells belong to it.
    if (!gScriptValueStack.reserve(static_cast<std::uint32_t>(count), mArgv))
    {
        Con::errorLine("ScriptCallbackCall::run - %s: the script value stack is full", mCallbackName.c_str());
        mArgc = mInitialArgc;
        return String();
    }
    fill(mArgv);
    mArgc = count;
    ScriptValueRef result;
    // The frame is already open, hence executeGlobal and executeLocal rather than the variants
    // that open their own. An object that is not registered runs nothing and gives an empty text.
    if (!mObject)
        result = Con::executeGlobal(mArgc, mArgv);
    else if (mObject->isProperlyAdded())
        result = Con::executeLocal(mObject, mArgc, mArgv, false);
    else
        gScriptStringStack.clearReturnText();
    mArgc = mInitialArgc;
    // The result refers to the interpreter's stacks, so its text is taken before other script can
    // run. mObject is not touched after the call, as the callback may have deleted it.
    if (!result.isNull())
        resultText = result.getText();
    for (ScriptValueRef& slot : mArgv)
        slot = ScriptValueRef();
    return resultText;
}

// ---------------------------------------------------------------------------
// Marshalling

const char* consoleValueToText(ScriptValueRef value)
{
    // The text belongs to the value's cell and lasts no longer than that cell's contents.
    return value.isNull() ? "" : value->getText();
}

std::int32_t consoleValueToInt(ScriptValueRef value)
{
    // A null result reads as 0, so callers cannot tell it from a returned 0.
    return value.isNull() ? 0 : value->getSignedInt();
}
