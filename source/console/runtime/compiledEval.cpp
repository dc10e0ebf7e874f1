// The bytecode interpreter's dispatch: CodeBlock::execute (the start of a
// run, the loop that jumps from handler to handler, and the end of a run)
// and the stores into the current variable the handlers make. The handlers
// themselves are in compiledEvalHandlers*.inc by kind (flow, variables,
// numbers, objects, calls, texts), included into the loop below. What they
// share with the rest of the interpreter is in compiledEvalInternal.h;
// objects and fields are in compiledEvalFields.cpp, calls and returns in
// compiledEvalCalls.cpp, object declarations in compiledEvalObjects.cpp and
// numeric stretches in decodedStretchRun.cpp.
//
// Every stack a run uses grows on demand up to a bound far beyond what calls
// nested to the depth limit need. A run that would exceed a bound, or nest
// calls deeper than the limit, ends the whole script run with an error line:
// a computed value is never silently wrong. Pops never go below the bottom,
// so code that does not balance its stacks (a hand-made ".dso") stays inside them.
#include "console/runtime/compiledEvalInternal.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/decodedFunctionCalls.h"
#include "console/runtime/decodedMethodCall.h"

#include <strings.h>

namespace CompiledEval
{
std::vector<std::int64_t> gIntStack(kInitialStackCells);
std::uint32_t gIntTop = 0;
std::vector<double> gFloatStack(kInitialStackCells);
std::uint32_t gFloatTop = 0;
std::uint32_t gIntPushLimit = kInitialStackCells - 1;
std::uint32_t gFloatPushLimit = kInitialStackCells - 1;
IteratorRecord gIterators[kMaxIterators];
std::uint32_t gIteratorTop = 0;
char gCurrentFieldIndex[kFieldIndexSize];
char gPreviousFieldIndex[kFieldIndexSize];
std::uint32_t gCallDepth = 0;
bool gRunEnding = false;
void* const* gDispatchTable = nullptr;
void* const* gEndingDispatchTable = nullptr;
bool gCallerTakesNumber = false;
bool gNumberOnFloatStack = false;

void endRunStacksExhausted()
{
    if (!gRunEnding)
        Con::errorLine("CodeBlock::execute - script stacks exhausted; the script run ends");
    endRun();
}

void assignText(VariableEntry* entry, const char* text)
{
    assignText(entry, text, text ? std::strlen(text) : 0);
}

void assignText(VariableEntry* entry, const char* text, std::size_t length)
{
    if (!entry || refuseConstant(entry))
        return;
    entry->mValue.setText(text, length);
    notifyChange(entry);
}

void assignNumberText(VariableEntry* entry, const char* text, std::size_t length, float floatReading,
                      std::uint32_t intReading)
{
    if (!entry || refuseConstant(entry))
        return;
    entry->mValue.setTextWithReadings(text, length, floatReading, intReading);
    notifyChange(entry);
}

namespace
{
VariableTable* innermostFrame()
{
    const std::uint32_t depth = gEvalState.getStackDepth();
    return depth ? gEvalState.getFrame(depth - 1) : nullptr;
}

// The blanks a text's words are split at (see the word handlers).
bool isSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

VariableEntry* findVariable(InternedString name)
{
    if (name.isNull())
        return nullptr;
    if (name.c_str()[0] == '$')
        return gEvalState.getGlobals().find(name);
    VariableTable* frame = innermostFrame();
    return frame ? frame->find(name) : nullptr;
}

VariableEntry* selectVariable(InternedString name)
{
    VariableEntry* entry = findVariable(name);
    if (!entry && !name.isNull() && gWarnUndefinedScriptVariables)
        Con::warnLineOfType(ConsoleLogEntry::Script, "Variable referenced before assignment: %s",
                            name.c_str());
    return entry;
}

VariableEntry* selectVariableCreate(InternedString name)
{
    if (name.isNull())
        return nullptr;
    if (name.c_str()[0] == '$')
    {
        // Most stores are into globals that exist: found without the call.
        VariableTable& globals = gEvalState.getGlobals();
        VariableEntry* const entry = globals.find(name);
        return entry ? entry : globals.findOrAdd(name);
    }
    VariableTable* frame = innermostFrame();
    if (!frame)
    {
        Con::warnLineOfType(ConsoleLogEntry::Script, "Accessing local variable in global scope... failed: %s",
                            name.c_str());
        return nullptr;
    }
    return frame->addLocal(name);
}

void storeCopyVariable()
{
    VariableEntry* target = gEvalState.mCurrentVariable;
    VariableEntry* source = gEvalState.mCopyVariable;
    if (!source)
    {
        assignText(target, "");
        return;
    }
    switch (source->mValue.getKind())
    {
    // Number cells are never typed, and an int cell's reading is current.
    case ScriptValue::KindInt:
        assignInt(target, source->mValue.getIntOfIntCell());
        break;
    case ScriptValue::KindFloat:
        assignFloat(target, source->mValue.getUntypedFloat());
        break;
    default:
        assignText(target, source->mValue.getText());
        break;
    }
}

bool warnVoidAssignment()
{
    static const InternedString name = StringTable::get().insert("$Con::warnVoidAssignment");
    VariableEntry* entry = gEvalState.getGlobals().find(name);
    return !entry || entry->mValue.getBool();
}

namespace
{
/// The result of a method call routed through an object's components, read
/// right after it is set, with no script run in between: one serves every
/// run. A run holding one of its own (a destructor to run on every way out)
/// took a twentieth more instructions in a program of calls.
constinit String gRoutedResult;
} // namespace

/// The pending documentation of a run.
struct PendingDocs
{
    const char* functionDoc = nullptr;
    const char* namespaceDoc = nullptr;
    // Read only beside the namespace's text, set with it: every run makes
    // one of these, and leaves it unwritten.
    char className[128];

    void clear()
    {
        functionDoc = nullptr;
        namespaceDoc = nullptr;
    }
};

void recordDocText(PendingDocs& docs, const char* text)
{
    const char* marker = std::strstr(text, "@class");
    if (!marker)
        marker = std::strstr(text, "\\class");
    if (!marker)
    {
        docs.functionDoc = text;
        return;
    }
    const char* start = marker;
    for (int i = 0; i < 7 && *start; ++i)
        ++start;
    std::uint32_t length = 0;
    while (start[length] && start[length] != ' ' && start[length] != '\n' && length < 127)
        ++length;
    std::memcpy(docs.className, start, length);
    docs.className[length] = 0;
    docs.namespaceDoc = start[length] ? start + length + 1 : start + length;
}
} // namespace CompiledEval

// ---------------------------------------------------------------------------
// The run

ScriptValueRef CodeBlock::execute(std::uint32_t ip, InternedString functionName, Namespace* thisNamespace,
                                  std::uint32_t argc, ScriptValueRef* argv, bool noCalls,
                                  InternedString thisPackage, std::int32_t setFrame)
{
    using namespace CompiledEval;
    // Every handler is also a label: the loop head and the end of most
    // handlers jump straight to the next one, so each handler has its own
    // indirect jump for the branch predictor. Any word from OpInvalid up ends
    // the block without a value, as every word does once the run must end:
    // a block read back holds every such word as OpInvalid, and the compiler
    // makes none, so the dispatch jumps to done through OpInvalid's entry.
    static void* const kHandlers[] = {
#define QUENOR_HANDLER_ADDRESS(code, name, operands, effect) &&handler_##name,
        QUENOR_SCRIPT_INSTRUCTIONS(QUENOR_HANDLER_ADDRESS)
#undef QUENOR_HANDLER_ADDRESS
        &&done,
    };
    static void* const kEndingHandlers[] = {
#define QUENOR_HANDLER_ENDING(code, name, operands, effect) &&done,
        QUENOR_SCRIPT_INSTRUCTIONS(QUENOR_HANDLER_ENDING)
#undef QUENOR_HANDLER_ENDING
        &&done,
    };
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == OpInvalid + 1, "one handler per opcode");
    static_assert(sizeof(kEndingHandlers) == sizeof(kHandlers));
    gEndingDispatchTable = kEndingHandlers;
    const bool numberReturn = gCallerTakesNumber;
    gCallerTakesNumber = false;
    // A call from a run spends a turn of the run's budget (scriptRunBudget.h).
    if (gRunEnding || gCallDepth >= kMaxCallDepth || (gCallDepth > 0 && ScriptRunBudget::spend()))
    {
        // Reached from inside a run, whose outermost level unwinds; or, at
        // the outermost level, after a decoded call from engine code ran out
        // of turns, which ends here.
        if (!gRunEnding)
            Con::errorLine("CodeBlock::execute - %s: script calls nested deeper than %u; the script run ends",
                           functionName.isNull() ? "<input>" : functionName.c_str(), kMaxCallDepth);
        if (gCallDepth > 0)
            endRun();
        else
            gRunEnding = false;
        gScriptStringStack.clearReturnText();
        // A block made to be run once (an eval's text, a file's) is freed by
        // its run's end; refused, it is freed here.
        if (refCount <= 0)
            delete this;
        return ScriptValueRef();
    }
    // Where the stacks stand, for the outermost level to return to when the
    // run ends early; a nested level never goes back to them, so it does not
    // keep them (nor clear the place they would be kept in).
    const bool outermost = gCallDepth == 0;
    struct
    {
        ScriptStringStack::Mark stringMark;
        std::uint32_t valueTop;
        std::uint32_t valueFrames;
        std::uint32_t intTop;
        std::uint32_t floatTop;
    } runStart;
    if (outermost)
    {
        // No native of an earlier run is running: the blocks the string
        // stack grew out of hold no text anyone reads.
        gScriptStringStack.releaseRetiredBlocks();
        runStart = {gScriptStringStack.mark(), gScriptValueStack.getTop(), gScriptValueStack.getFrameCount(),
                    gIntTop, gFloatTop};
    }
    // A variable marked for copying belongs to the run that marked it: a
    // callee's marked variable lives in the callee's frame, which closes
    // when it returns.
    VariableEntry* const callerCopyVariable = gEvalState.mCopyVariable;
    ++gCallDepth;
    gDispatchTable = kHandlers;
    addReference();
    gScriptStringStack.clearReturnText();
    // The slot words and call sites are made with the code and never change
    // while the block lives; every position read below is a validated one, so
    // the run reads them through plain pointers.
    if (mLocalSlots.size() != codeSize)
        buildLocalSlots();
    const std::uint32_t* const slotWords = mLocalSlots.data();
    CallSite* const callSites = mCallSites.data();
    const std::uint32_t callSiteCount = static_cast<std::uint32_t>(mCallSites.size());

    const char* curStrings;
    const double* curFloats;
    const bool isCall = argv != nullptr && argc > 0;
    // The entries of this run's local names by slot (see buildLocalSlots);
    // valid for the whole run, since a frame loses entries only when it closes.
    VariableEntry* localSlots[kMaxLocalSlots];
    std::uint32_t slotScope = 0;
    std::uint32_t slotCount = 0;
    // How many variables of the frame this run opens came through its slots
    // (see NumericStretch::placedBySlots); none match in a frame it shares.
    std::uint32_t placedBySlots = ~0u;
    if (isCall)
    {
        functionName = Compiler::readNameSlot(code + ip);
        const std::uint32_t parameterCount = code[ip + 8];
        const std::uint32_t bound = argc - 1 < parameterCount ? argc - 1 : parameterCount;
        // Trace and a debugger's client are both call watchers: a run
        // nobody watches asks one flag at its start and one at its end.
        if (DecodedSteps::gCallsWatched && gEvalState.mTraceOn) [[unlikely]]
            traceEntry(thisPackage, thisNamespace, functionName, bound, argv);
        VariableTable* const frame = gEvalState.pushFrame(functionName, thisNamespace, thisPackage);
        const std::uint32_t scopeWord = slotWords[ip - 1];
        slotScope = scopeWord >> 8;
        slotCount = scopeWord & 0xFF;
        // Most functions have a few locals: a fixed clear of the first eight
        // is a few stores, where a counted clear becomes a string store
        // whose start-up costs more than the call's arithmetic.
        static_assert(kMaxLocalSlots >= 8);
        std::memset(localSlots, 0, 8 * sizeof(VariableEntry*));
        for (std::uint32_t i = 8; i < slotCount; ++i)
            localSlots[i] = nullptr;
        // Most functions name each parameter once: the compiler's slots 1
        // up to the count are theirs, and the frame takes them all at once.
        if (bound && slotWords[ip + 8] == kParametersInOrder && frame->takesDistinctParameters(bound))
        {
            // Most arguments are numbers or string-stack texts: taken where they lie, without a call.
            for (std::uint32_t i = 0; i < bound; ++i)
            {
                ScriptValue* const value = argv[i + 1].getValue();
                VariableEntry* const parameter =
                    frame->placeParameter(i, Compiler::readNameSlot(code + ip + 9 + 2 * i));
                localSlots[i] = parameter;
                if (!value || !parameter->mValue.takeArgument(*value)) [[unlikely]]
                    storeParameter(parameter, value);
            }
            frame->placedParameters(bound);
        }
        else if (bound)
            bindParameters(*frame, code + ip, slotWords + ip, bound, argv, localSlots, slotScope, slotCount);
        // Every parameter bound took the slot of its name, if it has one: a
        // frame holding fewer (a name given twice, or none) never matches.
        placedBySlots = bound;
        ip = ip + 9 + 2 * parameterCount;
        curStrings = functionStrings;
        curFloats = functionFloats;
    }
    else
    {
        curStrings = globalStrings;
        curFloats = globalFloats;
        if (ip == 0)
        {
            slotScope = kTopLevelScope;
            slotCount = mTopLevelSlotCount;
            for (std::uint32_t i = 0; i < slotCount; ++i)
                localSlots[i] = nullptr;
        }
        const std::uint32_t depth = gEvalState.getStackDepth();
        if (setFrame >= 0 && static_cast<std::uint32_t>(setFrame) < depth)
            gEvalState.pushFrameRef(depth - 1 - static_cast<std::uint32_t>(setFrame));
        else
        {
            gEvalState.pushFrame(InternedString(), nullptr);
            if (ip == 0)
                placedBySlots = 0;
        }
    }

    // A debugger that no client is connected to does nothing with frames.
    if (DecodedSteps::gCallsWatched) [[unlikely]]
    {
        if (ScriptDebugHook* debugger = setFrame < 0 ? ScriptDebug::attached() : nullptr)
            debugger->frameOpened();
    }
    CodeBlock* previousBlock = smCurrentBlock;
    smCurrentBlock = this;
    // Stored on every run, also a call within the same block: a script may
    // have assigned either variable since, and a run names its own file.
    if (!name.isNull())
    {
        Con::gRunningScriptFile = name;
        Con::gRunningScriptRoot = modPath;
    }

    ScriptValueRef result;
    const std::uint32_t watermark = FrameScratchBuffer::getWatermark();
    // When the current text was just printed from a number, the position of
    // the instruction after the printing one and the text's number readings:
    // a return or argument of that text takes them instead of reading it.
    std::uint32_t numberTextAt = ~0u;
    float numberTextFloat = 0.0f;
    std::uint32_t numberTextInt = 0;
    // Both are forced inline: a copy out of line would need their captures
    // gathered in memory at every run's start.
    auto noteIntText = [&](std::int32_t value) __attribute__((always_inline))
    {
        numberTextAt = ip;
        numberTextFloat = static_cast<float>(value);
        numberTextInt = static_cast<std::uint32_t>(value);
    };
    // Only texts setTextFloat prints as whole numbers read back exactly.
    auto noteFloatText = [&](double value) __attribute__((always_inline))
    {
        if (wholeNumberText(value))
            noteIntText(static_cast<std::int32_t>(value));
    };
    // Taken on first use: few runs read vector components.
    char* componentBuffer = nullptr;
    // The text a field load read (OpLoadField*, or the one step of "%var.field").
    const char* loadedFieldText = nullptr;
    // The dynamic field whose value that text is, when the read knew it.
    const SimFieldDictionary::Entry* loadedFieldEntry = nullptr;
    // The number the current text was just printed from, for the field
    // store of it that follows.
    HeldFieldNumber heldFieldNumber;

    SimObject* curObject = nullptr;
    SimObject* prevObject = nullptr;
    // A variable selection forgets the current and previous object, the
    // previous field and the pending documentation. Most selections are
    // followed by no word that reads them, so a selection only marks them
    // forgotten, one store, and the words that read or set them forget them
    // first (QUENOR_OBJECTS_AS_SELECTED).
    bool objectsForgotten = false;
    // The object a parameter last selected in this run named. A parameter
    // refers to its caller's argument text, which stays as it is while
    // this run lasts: the same cell at the same offset names the same
    // object until the id tables change.
    ScriptValue* namingValue = nullptr;
    std::int32_t namingOffset = -1;
    std::uint32_t namingChange = 0;
    SimObject* namedObject = nullptr;
    InternedString curField;
    InternedString prevField;
    SimObject* curNewObject = nullptr;
    std::uint32_t failJump = 0;
    struct ObjectCreationRecord
    {
        SimObject* newObject;
        std::uint32_t failJump;
    } creation[kMaxObjectNesting];
    std::uint32_t creationTop = 0;
    std::uint32_t iteratorCount = 0;
    PendingDocs docs;
    ScriptStringStack& S = gScriptStringStack;

    auto textAt = [&](std::uint32_t offset) { return curStrings + offset; };
    NumericStretch stretch{*this, slotWords, curFloats, localSlots, slotScope, slotCount};
    stretch.placedBySlots = placedBySlots;
    stretch.isCall = isCall;
    stretch.callSites = callSites;
    stretch.callSiteCount = callSiteCount;
    stretch.strings = curStrings;

#define QUENOR_NEXT_INSTRUCTION()                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        instructionIp = ip;                                                                                  \
        goto* gDispatchTable[code[ip++]];                                                                    \
    } while (0)

    // The entry of a word whose handler others share: the body reads which
    // word it runs as from op. Only these entries and the jumps into such a
    // body set op, so the dispatch of every other word leaves it alone.
#define QUENOR_SHARED_ENTRY(word, body)                                                                      \
    QUENOR_HANDLER(word):                                                                                    \
    op = word;                                                                                               \
    goto body

    // A word's handler: the case of the switch the handlers stand in and the
    // label the dispatch jumps to.
#define QUENOR_HANDLER(word)                                                                                 \
    case word:                                                                                               \
    handler_##word

    // A word that does not end the flow always has a word after it: the
    // compiler ends each function body and the top level in a return, and
    // a block read back is refused otherwise (CodeBlock::validateCode). So
    // the chains read the next word with no test of the code's end.

    // A variable selection, the most common next instruction, is reached
    // without the indirect jump of a dispatch.
#define QUENOR_CHAIN_SELECT()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!gRunEnding &&                                                                                  \
            (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate))                            \
        {                                                                                                    \
            instructionIp = ip;                                                                              \
            op = code[ip++];                                                                                 \
            goto selection;                                                                                  \
        }                                                                                                    \
    } while (0)

    // Runs the numeric stretch from position; ip is where it hands back.
#define QUENOR_RUN_STRETCH(position)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        stretch.selected = false;                                                                            \
        ip = runNumericStretch(stretch, (position), noCalls);                                                \
        objectsForgotten |= stretch.selected;                                                                \
    } while (0)

    // The objects, field and documentation a word reads or sets, as the last
    // selection left them (see objectsForgotten).
#define QUENOR_OBJECTS_AS_SELECTED()                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        if (objectsForgotten)                                                                                \
        {                                                                                                    \
            objectsForgotten = false;                                                                        \
            curObject = prevObject = nullptr;                                                                \
            prevField = InternedString();                                                                    \
            docs.clear();                                                                                    \
        }                                                                                                    \
    } while (0)

    // "%var = f();" ran whole, ip at the selection: the selection's and the
    // store's state as their handlers leave it, and on after the store.
#define QUENOR_AFTER_STORED_RESULT()                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        objectsForgotten = true;                                                                             \
        instructionIp = ip + 3;                                                                              \
        op = OpStoreVariableText;                                                                            \
        ip += 5;                                                                                             \
        QUENOR_NEXT_INSTRUCTION();                                                                           \
    } while (0)

    // A jump back is a loop's turn, spent from the run's budget
    // (scriptRunBudget.h).
#define QUENOR_TURN()                                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        if (ip <= instructionIp && ScriptRunBudget::spend())                                                 \
            goto done;                                                                                       \
    } while (0)

    // A jump back is a loop's next turn: its numeric shapes run in
    // runNumericStretch, which goes on while they last. A start whose
    // stretch was found to hand back at once costs one look.
#define QUENOR_LOOP_STRETCH()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        QUENOR_TURN();                                                                                       \
        if (ip < instructionIp && ip < codeSize)                                                             \
        {                                                                                                    \
            stretch.loopStart = ip;                                                                          \
            stretch.loopEnd = instructionIp;                                                                 \
            if ((code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate ||                       \
                 code[ip] == OpPushFloat) &&                                                                 \
                !mStretches.handsBack(ip))                                                                   \
                QUENOR_RUN_STRETCH(ip);                                                                      \
        }                                                                                                    \
    } while (0)

    // Runs the handler of the word at ip, which the caller found to be word.
#define QUENOR_GO_TO(word)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        instructionIp = ip++;                                                                                \
        goto handler_##word;                                                                                 \
    } while (0)

    // A float constant, the usual start of the next statement's arithmetic
    // (%i++, f(%n - 1)), is reached without a dispatch; it chains on to a
    // selection after it.
#define QUENOR_CHAIN_CONSTANT()                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!gRunEnding && code[ip] == OpPushFloat)                                                          \
            QUENOR_GO_TO(OpPushFloat);                                                                       \
    } while (0)

    std::uint32_t instructionIp = ip;
    // Outside the instruction bodies: the computed dispatch at the end of a
    // body must not leave the scope of an object with a destructor.
    String& routedResult = gRoutedResult;
    std::uint32_t op = OpInvalid;
    // The handlers read and change the run's locals above: ip and
    // instructionIp, op, code and the slot words, localSlots and stretch, the
    // object and field selections (curObject, prevObject, curField,
    // prevField, the naming memo), the declarations under way (curNewObject,
    // failJump, creation), iteratorCount, docs, numberTextAt and its
    // readings, loadedFieldText, componentBuffer, routedResult and result.
    // Each ends with QUENOR_NEXT_INSTRUCTION (or a chain, a "break" back to
    // the loop, or "goto done").
    for (;;)
    {
        if (gRunEnding)
            goto done;
        instructionIp = ip;
        op = code[ip++];
    dispatch:
        if (op >= OpInvalid)
            goto done;
        goto* kHandlers[op];
        switch (op)
        {
#include "console/runtime/compiledEvalHandlersCalls.inc"
#include "console/runtime/compiledEvalHandlersFlow.inc"
#include "console/runtime/compiledEvalHandlersNumbers.inc"
#include "console/runtime/compiledEvalHandlersObjects.inc"
#include "console/runtime/compiledEvalHandlersText.inc"
#include "console/runtime/compiledEvalHandlersVariables.inc"

        default:
            // Any other word ends the block without a value.
            goto done;
        }
        // Only a handler's "break" comes here, having set ip to a fail,
        // exit or end target. Compiled code jumps forward there, but a
        // malformed image may jump back: a turn, as any jump back is.
        QUENOR_TURN();
    }

#undef QUENOR_NEXT_INSTRUCTION
#undef QUENOR_SHARED_ENTRY
#undef QUENOR_HANDLER
#undef QUENOR_CHAIN_SELECT
#undef QUENOR_AFTER_STORED_RESULT
#undef QUENOR_CHAIN_CONSTANT
#undef QUENOR_GO_TO
#undef QUENOR_LOOP_STRETCH
#undef QUENOR_TURN
#undef QUENOR_RUN_STRETCH
#undef QUENOR_OBJECTS_AS_SELECTED
#undef QUENOR_ELEMENT_SELECTED
done:
    if (DecodedSteps::gCallsWatched) [[unlikely]]
    {
        if (ScriptDebugHook* debugger = setFrame < 0 ? ScriptDebug::attached() : nullptr)
            debugger->frameClosed();
        gEvalState.popFrame();
        if (isCall && gEvalState.mTraceOn)
            traceExit(thisPackage, thisNamespace, functionName, result);
    }
    else
        gEvalState.popFrame();
    smCurrentBlock = previousBlock;
    if (previousBlock && !previousBlock->name.isNull())
    {
        Con::gRunningScriptFile = previousBlock->name;
        Con::gRunningScriptRoot = previousBlock->modPath;
    }
    // Iterators a malformed block left open are closed with its run.
    for (; iteratorCount > 0; --iteratorCount)
        gIterators[--gIteratorTop].words = false;
    FrameScratchBuffer::setWatermark(watermark);
    --gCallDepth;
    if (gRunEnding)
    {
        result = ScriptValueRef();
        if (outermost)
        {
            gScriptStringStack.unwindTo(runStart.stringMark);
            gScriptValueStack.unwindTo(runStart.valueTop, runStart.valueFrames);
            gIntTop = runStart.intTop;
            gFloatTop = runStart.floatTop;
            gRunEnding = false;
            gDispatchTable = kHandlers;
        }
    }
    gEvalState.mCopyVariable = callerCopyVariable;
    // The block outlives almost every run of it: only the last reference
    // goes out of line.
    if (refCount > 1)
        --refCount;
    else
        release();
    return result;
}
