// The bytecode interpreter's dispatch: CodeBlock::execute, the table of its
// handlers, and the stores into the current variable the handlers make.
// What the handlers share with the rest of the interpreter is in
// compiledEvalInternal.h; objects and fields are in compiledEvalFields.cpp,
// calls and returns in compiledEvalCalls.cpp, object declarations in
// compiledEvalObjects.cpp and numeric stretches in decodedStretchRun.cpp.
//
// Every stack a run uses grows on demand up to a bound far beyond what calls
// nested to the depth limit need. A run that would exceed a bound, or nest
// calls deeper than the limit, ends the whole script run with an error line:
// a computed value is never silently wrong. Pops never go below the bottom,
// so code that does not balance its stacks (a hand-made ".dso") stays inside them.
#include "console/runtime/compiledEvalInternal.h"

namespace CompiledEval
{
void endRunStacksExhausted()
{
    if (!gRunEnding)
        Con::errorLine("CodeBlock::execute - script stacks exhausted; the script run ends");
    gRunEnding = true;
}

bool refuseConstant(VariableEntry* entry)
{
    if (!entry->isConstant())
        return false;
    Con::errorLine("Cannot assign value to constant '%s'.", nameText(entry->mName));
    return true;
}

void assignText(VariableEntry* entry, const char* text)
{
    if (!entry || refuseConstant(entry))
        return;
    entry->mValue.setText(text);
    notifyChange(entry);
}

VariableTable* innermostFrame()
{
    const std::uint32_t depth = gEvalState.getStackDepth();
    return depth ? gEvalState.getFrame(depth - 1) : nullptr;
}

VariableEntry* selectVariable(InternedString name)
{
    if (name.isNull())
        return nullptr;
    VariableEntry* entry = nullptr;
    if (name.c_str()[0] == '$')
        entry = gEvalState.getGlobals().find(name);
    else if (VariableTable* frame = innermostFrame())
        entry = frame->find(name);
    if (!entry && gWarnUndefinedScriptVariables)
        Con::warnLineOfType(ConsoleLogEntry::Script, "Variable referenced before assignment: %s",
                            name.c_str());
    return entry;
}

VariableEntry* selectVariableCreate(InternedString name)
{
    if (name.isNull())
        return nullptr;
    if (name.c_str()[0] == '$')
        return gEvalState.getGlobals().findOrAdd(name);
    VariableTable* frame = innermostFrame();
    if (!frame)
    {
        Con::warnLineOfType(ConsoleLogEntry::Script, "Accessing local variable in global scope... failed: %s",
                            name.c_str());
        return nullptr;
    }
    return frame->addLocal(name);
}

void setGlobalTextIfChanged(InternedString name, const char* text)
{
    VariableTable& globals = gEvalState.getGlobals();
    if (VariableEntry* entry = globals.find(name))
    {
        const std::int32_t kind = entry->mValue.getKind();
        if (!entry->getNotify() && !entry->isConstant() &&
            (kind == ScriptValue::KindText || kind == ScriptValue::KindReferencedText) &&
            std::strcmp(entry->mValue.getText(), text ? text : "") == 0)
            return;
    }
    globals.setVariable(name, text);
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
    case ScriptValue::KindInt:
        assignInt(target, source->mValue.getInt());
        break;
    case ScriptValue::KindFloat:
        assignFloat(target, source->mValue.getFloat());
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
                           nameText(functionName), kMaxCallDepth);
        gRunEnding = gCallDepth > 0;
        gScriptStringStack.clearReturnText();
        return ScriptValueRef();
    }
    // Where the stacks stand, for the outermost level to return to when the
    // run ends early; a nested level never goes back to them, so it does not
    // keep them.
    const bool outermost = gCallDepth == 0;
    struct
    {
        ScriptStringStack::Mark stringMark;
        std::uint32_t valueTop;
        std::uint32_t valueFrames;
        std::uint32_t intTop;
        std::uint32_t floatTop;
    } runStart{};
    if (outermost)
        runStart = {gScriptStringStack.mark(), gScriptValueStack.getTop(), gScriptValueStack.getFrameCount(),
                    gIntTop, gFloatTop};
    // A variable marked for copying belongs to the run that marked it: a
    // callee's marked variable lives in the callee's frame, which closes
    // when it returns.
    VariableEntry* const callerCopyVariable = gEvalState.mCopyVariable;
    ++gCallDepth;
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
    if (isCall)
    {
        functionName = Compiler::readNameSlot(code + ip);
        const std::uint32_t parameterCount = code[ip + 8];
        const std::uint32_t bound = argc - 1 < parameterCount ? argc - 1 : parameterCount;
        if (gEvalState.mTraceOn)
            traceEntry(thisPackage, thisNamespace, functionName, bound, argv);
        gEvalState.pushFrame(functionName, thisNamespace);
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
        VariableTable* frame = innermostFrame();
        for (std::uint32_t i = 0; i < bound; ++i)
        {
            const InternedString parameterName = Compiler::readNameSlot(code + ip + 9 + 2 * i);
            VariableEntry* parameter = parameterName.isNull() ? nullptr : frame->bindParameter(parameterName);
            const std::uint32_t slotWord = slotWords[ip + 9 + 2 * i];
            if (slotScope && (slotWord >> 8) == slotScope && (slotWord & 0xFF) <= slotCount)
                localSlots[(slotWord & 0xFF) - 1] = parameter;
            // A parameter of a frame just opened is never a constant and has
            // no listeners yet: its value is stored as it is.
            ScriptValue* value = argv[i + 1].getValue();
            if (!parameter)
                continue;
            if (!value)
                parameter->mValue.setText("");
            else if (value->getKind() == ScriptValue::KindInt || value->getKind() == ScriptValue::KindFloat)
                parameter->mValue.setNumberFrom(*value);
            else if (value->getKind() == ScriptValue::KindStringStack)
                parameter->mValue.setStringStackText(
                    static_cast<std::uint32_t>(value->getStackStringOffset()));
            else
                parameter->mValue.setText(value->getText());
        }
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
            gEvalState.pushFrame(InternedString(), nullptr);
    }

    // A debugger that no client is connected to does nothing with frames.
    if (TelnetDebugger* debugger = setFrame < 0 ? TelnetDebugger::get() : nullptr;
        debugger && debugger->getState() != TelnetDebugger::NotConnected)
        debugger->pushStackFrame();
    CodeBlock* previousBlock = smCurrentBlock;
    smCurrentBlock = this;
    // A call within the same block leaves both names as they are: the
    // common case of script calling script costs no variable stores.
    if (!name.isNull() && previousBlock != this)
    {
        setGlobalTextIfChanged(conFileName(), name.c_str());
        setGlobalTextIfChanged(conRootName(), nameText(modPath));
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
        if (value > -1e6 && value < 1e6 && value == static_cast<double>(static_cast<std::int32_t>(value)) &&
            !(value == 0.0 && std::signbit(value)))
            noteIntText(static_cast<std::int32_t>(value));
    };
    // Taken on first use: few runs read vector components.
    char* componentBuffer = nullptr;
    // The text a field load read (OpLoadField*, or the one step of "%var.field").
    const char* loadedFieldText = nullptr;

    SimObject* curObject = nullptr;
    SimObject* prevObject = nullptr;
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

    // Every handler is also a label: the loop head and the end of most
    // handlers jump straight to the next one, so each handler has its own
    // indirect jump for the branch predictor. Any word from OpInvalid up ends
    // the block without a value.
    static void* const kHandlers[] = {
#define QUENOR_HANDLER_ADDRESS(code, name, operands, effect) &&handler_##name,
        QUENOR_SCRIPT_INSTRUCTIONS(QUENOR_HANDLER_ADDRESS)
#undef QUENOR_HANDLER_ADDRESS
    };
    static_assert(sizeof(kHandlers) / sizeof(kHandlers[0]) == OpInvalid, "one handler per opcode");
#define QUENOR_NEXT_INSTRUCTION()                                                                            \
    do                                                                                                       \
    {                                                                                                        \
        if (gRunEnding)                                                                                      \
            goto done;                                                                                       \
        instructionIp = ip;                                                                                  \
        op = code[ip++];                                                                                     \
        if (op >= OpInvalid)                                                                                 \
            goto done;                                                                                       \
        goto* kHandlers[op];                                                                                 \
    } while (0)

    // A variable selection, the most common next instruction, is reached
    // without the indirect jump of a dispatch.
#define QUENOR_CHAIN_SELECT()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        if (!gRunEnding && ip < codeSize &&                                                                  \
            (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate))                            \
        {                                                                                                    \
            instructionIp = ip;                                                                              \
            op = code[ip++];                                                                                 \
            goto handler_OpSelectVariable;                                                                   \
        }                                                                                                    \
    } while (0)

    // Runs the numeric stretch from position; ip is where it hands back.
#define QUENOR_RUN_STRETCH(position)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        stretch.selected = false;                                                                            \
        ip = runNumericStretch(stretch, (position), noCalls);                                                \
        if (stretch.selected)                                                                                \
        {                                                                                                    \
            curObject = prevObject = nullptr;                                                                \
            prevField = InternedString();                                                                    \
            docs.clear();                                                                                    \
        }                                                                                                    \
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
    // runNumericStretch, which goes on while they last.
#define QUENOR_LOOP_STRETCH()                                                                                \
    do                                                                                                       \
    {                                                                                                        \
        QUENOR_TURN();                                                                                       \
        if (ip < instructionIp && ip < codeSize)                                                             \
        {                                                                                                    \
            stretch.loopStart = ip;                                                                          \
            stretch.loopEnd = instructionIp;                                                                 \
            if (code[ip] == OpSelectVariable || code[ip] == OpSelectVariableCreate ||                        \
                code[ip] == OpPushFloat)                                                                     \
                QUENOR_RUN_STRETCH(ip);                                                                      \
        }                                                                                                    \
    } while (0)

    // A float constant, the usual start of the next statement's arithmetic
    // (%i++, f(%n - 1)), is reached without a dispatch; it chains on to a
    // selection after it.
#define QUENOR_CHAIN_CONSTANT()                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!gRunEnding && ip < codeSize && code[ip] == OpPushFloat)                                         \
        {                                                                                                    \
            instructionIp = ip;                                                                              \
            op = code[ip++];                                                                                 \
            goto handler_OpPushFloat;                                                                        \
        }                                                                                                    \
    } while (0)

    std::uint32_t instructionIp = ip;
    // The result of a method call routed through an object's components. It
    // lives outside the instruction bodies: the computed dispatch at the end
    // of a body must not leave the scope of an object with a destructor.
    // Only the call that routed reads it, right after setting it.
    String routedResult;
    std::uint32_t op = OpInvalid;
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
        case OpDefineFunction:
        handler_OpDefineFunction:
        {
            const std::uint32_t end = code[ip + 7];
            if (noCalls)
            {
                ip = end;
                break;
            }
            const InternedString fnName = Compiler::readNameSlot(code + ip);
            const InternedString fnNamespace = Compiler::readNameSlot(code + ip + 2);
            const InternedString fnPackage = Compiler::readNameSlot(code + ip + 4);
            const std::uint32_t lineAndBody = code[ip + 6];
            if (fnName.isNull())
            {
                ip = end;
                break;
            }
            Namespace::suspendPackages();
            Namespace* ns = Namespace::find(fnNamespace, fnPackage);
            ns->addFunction(fnName, this, (lineAndBody & 1) ? ip : 0, docs.functionDoc, lineAndBody >> 1);
            if (docs.namespaceDoc && !fnNamespace.isNull())
            {
                const InternedString docClass = StringTable::get().lookup(docs.className);
                if (docClass == fnNamespace)
                {
                    ns->setUsage(docs.namespaceDoc, false);
                    docs.namespaceDoc = nullptr;
                }
            }
            Namespace::resumePackages();
            docs.functionDoc = nullptr;
            ip = end;
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- Object declarations ----------------------------------------
        case OpNewObject:
        handler_OpNewObject:
        {
            const InternedString copySource = Compiler::readNameSlot(code + ip);
            const bool isDatablock = code[ip + 2] != 0;
            const bool isInternal = code[ip + 3] != 0;
            const bool isSingleton = code[ip + 4] != 0;
            const std::uint32_t line = code[ip + 5];
            const std::uint32_t fail = code[ip + 6];
            ip += 7;
            if (noCalls)
            {
                ip = fail;
                break;
            }
            if (creationTop >= kMaxObjectNesting)
            {
                Con::errorLine("%s: object declarations nested deeper than %u.",
                               describePosition(instructionIp), kMaxObjectNesting);
                popFrames();
                ip = fail;
                break;
            }
            creation[creationTop++] = {curNewObject, failJump};
            failJump = fail;
            std::uint32_t count = 0;
            ScriptValueRef* args = nullptr;
            gScriptValueStack.getArgcArgv(InternedString(), &count, &args);
            if (!ScriptObjects::declareObject(*this, instructionIp, copySource, isDatablock, isInternal,
                                              isSingleton, line, count, args, curNewObject))
                ip = fail;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpRegisterObject:
        handler_OpRegisterObject:
        {
            // Outside a declaration there is no fail target, and a fail target
            // behind this instruction would loop: only a malformed ".dso" has
            // either, and its run ends there.
            if (creationTop == 0 || failJump <= instructionIp)
                goto done;
            docs.clear();
            const bool placeAtRoot = code[ip++] != 0;
            if (!ScriptObjects::registerObject(*this, instructionIp, curNewObject, placeAtRoot,
                                               static_cast<SimObjectId>(topInt())))
            {
                curNewObject = nullptr;
                ip = failJump;
                break;
            }
            if (placeAtRoot)
                topInt() = curNewObject->getId();
            else
                pushInt(curNewObject->getId());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpCloseObject:
        handler_OpCloseObject:
            if (code[ip++] == 0)
                popInt();
            QUENOR_NEXT_INSTRUCTION();
        case OpFinishObject:
        handler_OpFinishObject:
            if (creationTop > 0)
            {
                --creationTop;
                curNewObject = creation[creationTop].newObject;
                failJump = creation[creationTop].failJump;
            }
            QUENOR_NEXT_INSTRUCTION();

        // ---- Jumps ------------------------------------------------------
        case OpJumpIfFloatZero:
        handler_OpJumpIfFloatZero:
            ip = popFloat() == 0.0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntZero:
        handler_OpJumpIfIntZero:
            ip = popInt() == 0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfFloatNonzero:
        handler_OpJumpIfFloatNonzero:
            ip = popFloat() != 0.0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntNonzero:
        handler_OpJumpIfIntNonzero:
            ip = popInt() != 0 ? code[ip] : ip + 1;
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntZeroKeep:
        handler_OpJumpIfIntZeroKeep:
            if (topInt() == 0)
                ip = code[ip];
            else
            {
                popInt();
                ++ip;
            }
            QUENOR_TURN();
            QUENOR_NEXT_INSTRUCTION();
        case OpJumpIfIntNonzeroKeep:
        handler_OpJumpIfIntNonzeroKeep:
            if (topInt() != 0)
                ip = code[ip];
            else
            {
                popInt();
                ++ip;
            }
            QUENOR_TURN();
            QUENOR_NEXT_INSTRUCTION();
        case OpJump:
        handler_OpJump:
            ip = code[ip];
            QUENOR_LOOP_STRETCH();
            QUENOR_NEXT_INSTRUCTION();

        // ---- Returns ----------------------------------------------------
        case OpReturnNothing:
        handler_OpReturnNothing:
            S.setShortText(kNoText, 0);
            [[fallthrough]];
        case OpReturnText:
        handler_OpReturnText:
        case OpReturnFloat:
        handler_OpReturnFloat:
        case OpReturnInt:
        handler_OpReturnInt:
        {
            if (iteratorCount > 0)
            {
                for (; iteratorCount > 0; --iteratorCount)
                    gIterators[--gIteratorTop].words = false;
                if (op == OpReturnText || op == OpReturnNothing)
                {
                    // Move the returned text below the iterated texts.
                    const std::uint32_t from = S.getStart();
                    S.rewind();
                    S.setText(S.textAt(from));
                }
            }
            ScriptValue* cell = nullptr;
            if (op == OpReturnFloat && numberReturn && !gEvalState.mTraceOn)
            {
                pushFloat(static_cast<double>(static_cast<float>(popFloat())));
                gNumberOnFloatStack = true;
                goto done;
            }
            if (op == OpReturnFloat)
                cell = gScriptValueStack.pushFloat(static_cast<float>(popFloat()));
            else if (op == OpReturnInt)
                cell = gScriptValueStack.pushInt(static_cast<std::uint32_t>(popInt()));
            else if (op == OpReturnText && numberTextAt == instructionIp)
                cell = gScriptValueStack.pushStringStackNumber(S.getStart(), numberTextFloat, numberTextInt);
            else
                cell = gScriptValueStack.pushStringStackOffset(S.getStart());
            checkPush(cell != nullptr);
            result = ScriptValueRef(cell);
            goto done;
        }

        // ---- Arithmetic -------------------------------------------------
        case OpFloatEqual:
        handler_OpFloatEqual:
        case OpFloatGreater:
        handler_OpFloatGreater:
        case OpFloatGreaterEqual:
        handler_OpFloatGreaterEqual:
        case OpFloatLess:
        handler_OpFloatLess:
        case OpFloatLessEqual:
        handler_OpFloatLessEqual:
        case OpFloatNotEqual:
        handler_OpFloatNotEqual:
        {
            const double a = popFloat();
            const double b = popFloat();
            bool value = false;
            switch (op)
            {
            case OpFloatEqual:
                value = a == b;
                break;
            case OpFloatGreater:
                value = a > b;
                break;
            case OpFloatGreaterEqual:
                value = a >= b;
                break;
            case OpFloatLess:
                value = a < b;
                break;
            case OpFloatLessEqual:
                value = a <= b;
                break;
            default:
                value = a != b;
                break;
            }
            pushInt(value ? 1 : 0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntXor:
        handler_OpIntXor:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntXor, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntModulo:
        handler_OpIntModulo:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntModulo, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntAnd:
        handler_OpIntAnd:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntAnd, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntOr:
        handler_OpIntOr:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntOr, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntNot:
        handler_OpIntNot:
            topInt() = intNot(topInt());
            QUENOR_NEXT_INSTRUCTION();
        case OpFloatNot:
        handler_OpFloatNot:
            pushInt(floatNot(popFloat()));
            QUENOR_NEXT_INSTRUCTION();
        case OpIntComplement:
        handler_OpIntComplement:
            topInt() = ~topInt();
            QUENOR_NEXT_INSTRUCTION();
        case OpIntShiftRight:
        handler_OpIntShiftRight:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntShiftRight, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntShiftLeft:
        handler_OpIntShiftLeft:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntShiftLeft, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntLogicalAnd:
        handler_OpIntLogicalAnd:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntLogicalAnd, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpIntLogicalOr:
        handler_OpIntLogicalOr:
        {
            const std::int64_t a = popInt();
            topInt() = applyIntOperation(OpIntLogicalOr, a, topInt());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatAdd:
        handler_OpFloatAdd:
        {
            const double a = popFloat();
            topFloat() = applyFloatOperation(OpFloatAdd, a, topFloat());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatSubtract:
        handler_OpFloatSubtract:
        {
            const double a = popFloat();
            topFloat() = applyFloatOperation(OpFloatSubtract, a, topFloat());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatMultiply:
        handler_OpFloatMultiply:
        {
            const double a = popFloat();
            topFloat() = applyFloatOperation(OpFloatMultiply, a, topFloat());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatDivide:
        handler_OpFloatDivide:
        {
            const double a = popFloat();
            topFloat() = applyFloatOperation(OpFloatDivide, a, topFloat());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatNegate:
        handler_OpFloatNegate:
            topFloat() = -topFloat();
            QUENOR_NEXT_INSTRUCTION();

        // ---- Variables --------------------------------------------------
        case OpSelectVariable:
        handler_OpSelectVariable:
        case OpSelectVariableCreate:
        handler_OpSelectVariableCreate:
        {
            curObject = prevObject = nullptr;
            prevField = InternedString();
            docs.clear();
            gEvalState.mCurrentVariable =
                selectAt(stretch, code, instructionIp, op == OpSelectVariableCreate);
            ip += 2;
            // The common shapes after a selection run here without dispatches
            // of their own: a numeric load; then a float operation taking the
            // loaded value as its top operand, which is never pushed; then a
            // jump on a comparison, or a store (and drop) of an arithmetic
            // result. Every word is checked as it is reached, so a word the
            // debugger patched stops the chain and runs apart.
            const std::uint32_t load = ip < codeSize ? code[ip] : static_cast<std::uint32_t>(OpInvalid);
            if (load == OpLoadVariableInt)
            {
                instructionIp = ip++;
                op = OpLoadVariableInt;
                VariableEntry* variable = gEvalState.mCurrentVariable;
                pushInt(variable ? static_cast<std::int32_t>(variable->mValue.getInt()) : 0);
            }
            else if (load == OpLoadVariableFloat)
            {
                instructionIp = ip++;
                op = OpLoadVariableFloat;
                VariableEntry* variable = gEvalState.mCurrentVariable;
                const double loaded = variable ? static_cast<double>(variable->mValue.getFloat()) : 0.0;
                const std::uint32_t next = ip < codeSize ? code[ip] : static_cast<std::uint32_t>(OpInvalid);
                if (next >= OpFloatEqual && next <= OpFloatNotEqual)
                {
                    instructionIp = ip++;
                    op = next;
                    const bool value = compareFloats(next, loaded, popFloat());
                    const std::uint32_t jump =
                        ip + 1 < codeSize ? code[ip] : static_cast<std::uint32_t>(OpInvalid);
                    if (jump == OpJumpIfIntZero || jump == OpJumpIfIntNonzero)
                    {
                        instructionIp = ip;
                        op = jump;
                        ip = value == (jump == OpJumpIfIntNonzero) ? code[ip + 1] : ip + 2;
                        QUENOR_LOOP_STRETCH();
                        QUENOR_CHAIN_SELECT();
                    }
                    else
                        pushInt(value ? 1 : 0);
                }
                else if (next >= OpFloatAdd && next <= OpFloatDivide)
                {
                    instructionIp = ip++;
                    op = next;
                    const double computed = applyFloatOperation(next, loaded, topFloat());
                    topFloat() = computed;
                    if (ip < codeSize && code[ip] == OpStoreVariableFloat)
                    {
                        instructionIp = ip++;
                        op = OpStoreVariableFloat;
                        assignFloat(gEvalState.mCurrentVariable, static_cast<float>(computed));
                        if (ip < codeSize && code[ip] == OpDropFloat)
                        {
                            instructionIp = ip++;
                            op = OpDropFloat;
                            popFloat();
                            QUENOR_CHAIN_SELECT();
                            QUENOR_CHAIN_CONSTANT();
                        }
                    }
                    else if (ip < codeSize && code[ip] == OpArgFloat)
                    {
                        instructionIp = ip++;
                        op = OpArgFloat;
                        popFloat();
                        checkPush(gScriptValueStack.pushFloat(static_cast<float>(computed)));
                    }
                }
                else if (next == OpFloatNegate)
                {
                    // -%i, most often an argument.
                    instructionIp = ip++;
                    op = next;
                    if (ip < codeSize && code[ip] == OpArgFloat)
                    {
                        instructionIp = ip++;
                        op = OpArgFloat;
                        checkPush(gScriptValueStack.pushFloat(static_cast<float>(-loaded)) != nullptr);
                    }
                    else
                        pushFloat(-loaded);
                }
                else
                    pushFloat(loaded);
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSelectVariableByText:
        handler_OpSelectVariableByText:
        case OpSelectVariableByTextCreate:
        handler_OpSelectVariableByTextCreate:
        {
            const char* varText = S.getText();
            curObject = prevObject = nullptr;
            prevField = InternedString();
            docs.clear();
            // Array elements of globals ("$t" @ %i) are found, and made, by
            // base and number; a missing one read goes the way of any name,
            // which reports it.
            VariableEntry* element = nullptr;
            // The name was just joined by a rewind, which measured it.
            std::size_t varLength = S.getLength();
            if (varText[varLength] != 0)
                varLength = std::strlen(varText);
            if (varText[0] == '$' &&
                gEvalState.getGlobals().findNumbered(varText, varLength, element,
                                                     op == OpSelectVariableByTextCreate) &&
                element)
            {
                gEvalState.mCurrentVariable = element;
                QUENOR_NEXT_INSTRUCTION();
            }
            const InternedString varName = StringTable::get().insert(varText);
            gEvalState.mCurrentVariable =
                op == OpSelectVariableByText ? selectVariable(varName) : selectVariableCreate(varName);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadVariableInt:
        handler_OpLoadVariableInt:
        {
            VariableEntry* variable = gEvalState.mCurrentVariable;
            pushInt(variable ? static_cast<std::int32_t>(variable->mValue.getInt()) : 0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadVariableFloat:
        handler_OpLoadVariableFloat:
        {
            VariableEntry* variable = gEvalState.mCurrentVariable;
            pushFloat(variable ? static_cast<double>(variable->mValue.getFloat()) : 0.0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadVariableText:
        handler_OpLoadVariableText:
        {
            VariableEntry* variable = gEvalState.mCurrentVariable;
            // A variable read only to select the object it names (%obj.field,
            // the object of a field store) selects it from its value. The
            // text is still made when no object is found: the components of
            // a vector text (%v.x) are read from it.
            if (variable && ip < codeSize && code[ip] == OpSelectObject)
            {
                ScriptValue& value = variable->mValue;
                SimObject* object = nullptr;
                // An id passed as a number (see readCanonicalInt) needs no memory.
                if (value.getKind() == ScriptValue::KindInt)
                    object = objectOfValue(value);
                else
                {
                    const std::uint32_t change = SimIdDictionary::getChangeCount();
                    const std::int32_t offset = value.getStackStringOffset();
                    if (&value == namingValue && offset == namingOffset && change == namingChange)
                        object = namedObject;
                    else if ((object = objectOfValue(value)) != nullptr && offset >= 0)
                    {
                        namingValue = &value;
                        namingOffset = offset;
                        namingChange = change;
                        namedObject = object;
                    }
                }
                if (object)
                {
                    instructionIp = ip++;
                    op = OpSelectObject;
                    prevObject = curObject;
                    curObject = object;
                    // A field of the object follows nearly always.
                    if (!gRunEnding && ip < codeSize && code[ip] == OpSelectField)
                        goto fieldOfSelectedObject;
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            // "return %n;" of a number whose text reads back as the same
            // number returns the number itself: the caller gets the same
            // text if it asks for one, and a caller reading a number (most
            // do) skips printing and reading it.
            if (variable && iteratorCount == 0 && ip < codeSize && code[ip] == OpReturnText)
            {
                ScriptValue& value = variable->mValue;
                ScriptValue* cell = nullptr;
                const bool toFloatStack = numberReturn && !gEvalState.mTraceOn;
                if (value.getKind() == ScriptValue::KindFloat)
                {
                    const double number = static_cast<double>(value.getFloat());
                    if (number > -1e6 && number < 1e6 &&
                        number == static_cast<double>(static_cast<std::int32_t>(number)) &&
                        !(number == 0.0 && std::signbit(number)))
                    {
                        if (toFloatStack)
                            pushFloat(number);
                        else
                            cell = gScriptValueStack.pushFloat(static_cast<float>(number));
                    }
                    else
                        goto loadText;
                }
                else if (value.getKind() == ScriptValue::KindInt && value.getIntOfIntCell() < 0x80000000u)
                {
                    if (toFloatStack)
                        pushFloat(static_cast<double>(static_cast<float>(value.getIntOfIntCell())));
                    else
                        cell = gScriptValueStack.pushInt(value.getIntOfIntCell());
                }
                else if (std::uint32_t number; readCanonicalInt(value, number))
                {
                    // "return %this;": the id stays a number.
                    if (toFloatStack)
                        pushFloat(static_cast<double>(static_cast<float>(number)));
                    else
                        cell = gScriptValueStack.pushInt(number);
                }
                else
                    goto loadText;
                instructionIp = ip++;
                op = OpReturnText;
                if (toFloatStack)
                {
                    gNumberOnFloatStack = true;
                    goto done;
                }
                checkPush(cell != nullptr);
                result = ScriptValueRef(cell);
                goto done;
            }
            // An argument whose text is an id (%obj.method(), f(%obj)) goes as
            // the number: the callee sees the same text, and selects the
            // object without reading it.
            if (variable && ip < codeSize && code[ip] == OpArgText)
            {
                std::uint32_t number;
                if (readCanonicalInt(variable->mValue, number))
                {
                    instructionIp = ip++;
                    op = OpArgText;
                    checkPush(gScriptValueStack.pushInt(number) != nullptr);
                    QUENOR_NEXT_INSTRUCTION();
                }
                // So does a float whose text reads back as itself (f(%x) of
                // a whole %x): the callee reads the same text and numbers
                // without the text being printed.
                if (variable->mValue.getKind() == ScriptValue::KindFloat &&
                    isPlainNumberCell(&variable->mValue))
                {
                    instructionIp = ip++;
                    op = OpArgText;
                    checkPush(gScriptValueStack.pushFloat(variable->mValue.getFloat()) != nullptr);
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
        loadText:
            if (variable)
            {
                setTextOfValue(variable->mValue);
                if (variable->mValue.getKind() == ScriptValue::KindFloat)
                    noteFloatText(static_cast<double>(variable->mValue.getFloat()));
                else if (variable->mValue.getKind() == ScriptValue::KindInt)
                    noteIntText(static_cast<std::int32_t>(variable->mValue.getIntOfIntCell()));
            }
            else
                S.setText("");
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpMarkVariableCopy:
        handler_OpMarkVariableCopy:
            gEvalState.mCopyVariable = gEvalState.mCurrentVariable;
            QUENOR_NEXT_INSTRUCTION();
        case OpStoreVariableInt:
        handler_OpStoreVariableInt:
            assignInt(gEvalState.mCurrentVariable, static_cast<std::uint32_t>(topInt()));
            QUENOR_NEXT_INSTRUCTION();
        case OpStoreVariableFloat:
        handler_OpStoreVariableFloat:
            assignFloat(gEvalState.mCurrentVariable, static_cast<float>(topFloat()));
            QUENOR_NEXT_INSTRUCTION();
        case OpStoreVariableText:
        handler_OpStoreVariableText:
        {
            // "%var = f();" of a call returning an id, a flag or a counter:
            // the variable keeps the number, whose text and readings are
            // those of the text, instead of a copy of the text.
            VariableEntry* variable = gEvalState.mCurrentVariable;
            std::uint32_t number;
            if (variable && instructionIp >= 9 &&
                (code[instructionIp - 9] == OpCall || code[instructionIp - 9] == OpCallLookup) &&
                !variable->mValue.isTyped() && readCanonicalText(S.getText(), number))
                assignInt(variable, number);
            else
                assignText(variable, S.getText());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpStoreVariableCopy:
        handler_OpStoreVariableCopy:
            storeCopyVariable();
            QUENOR_NEXT_INSTRUCTION();
        case OpClearVariableCopy:
        handler_OpClearVariableCopy:
            gEvalState.mCopyVariable = nullptr;
            QUENOR_NEXT_INSTRUCTION();

        // ---- Objects and fields -----------------------------------------
        case OpSelectObject:
        handler_OpSelectObject:
        {
            prevObject = curObject;
            const char* text = S.getText();
            curObject = lookupObjectText(text, true);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSelectNewObject:
        handler_OpSelectNewObject:
            curObject = curNewObject;
            QUENOR_NEXT_INSTRUCTION();
        case OpSelectChildObject:
        handler_OpSelectChildObject:
        {
            const bool recursive = code[ip++] != 0;
            if (!curObject)
            {
                pushInt(0);
                break;
            }
            SimSet* set = dynamic_cast<SimSet*>(curObject);
            if (!set)
            {
                Con::errorLineOfType(ConsoleLogEntry::Script,
                                     "%s: Attempt to use -> on non-set %s of class %s.",
                                     describePosition(instructionIp), nameText(curObject->getName()),
                                     ScriptObjects::classNameOf(curObject));
                pushInt(0);
                break;
            }
            SimObject* child =
                set->findObjectByInternalName(StringTable::get().insert(S.getText()), recursive);
            pushInt(child ? static_cast<std::int64_t>(child->getId()) : 0);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSelectField:
        handler_OpSelectField:
            prevField = curField;
            // Most fields carry no index: copy the text, not the whole buffer.
            if (gCurrentFieldIndex[0])
                std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
            else
                gPreviousFieldIndex[0] = 0;
            curField = Compiler::readNameSlot(code + ip);
            if (curField.isNull())
                curField = StringTable::get().getEmptyName();
            ip += 2;
            gCurrentFieldIndex[0] = 0;
            // Most often the field is read right away.
            if (!gRunEnding && ip < codeSize && code[ip] >= OpLoadFieldInt && code[ip] <= OpLoadFieldText)
            {
                instructionIp = ip;
                op = code[ip++];
                goto handler_OpLoadFieldText;
            }
            QUENOR_NEXT_INSTRUCTION();
        case OpSelectFieldIndex:
        handler_OpSelectFieldIndex:
        {
            const char* text = S.getText();
            std::size_t length = std::strlen(text);
            if (length > kFieldIndexSize - 1)
                length = kFieldIndexSize - 1;
            std::memcpy(gCurrentFieldIndex, text, length);
            gCurrentFieldIndex[length] = 0;
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpSetFieldType:
        handler_OpSetFieldType:
        {
            const std::uint32_t typeId = code[ip++];
            if (curObject)
                curObject->setDataFieldType(static_cast<std::int32_t>(typeId), curField,
                                            gCurrentFieldIndex[0] ? gCurrentFieldIndex : nullptr);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpLoadFieldInt:
        handler_OpLoadFieldInt:
        case OpLoadFieldFloat:
        handler_OpLoadFieldFloat:
        case OpLoadFieldText:
        handler_OpLoadFieldText:
        {
            if (curObject)
                loadedFieldText =
                    curObject->readDataField(curField, gCurrentFieldIndex[0] ? gCurrentFieldIndex : nullptr);
            else
            {
                if (!componentBuffer)
                    componentBuffer = static_cast<char*>(FrameScratchBuffer::alloc(1024));
                getFieldComponent(prevObject, prevField,
                                  gPreviousFieldIndex[0] ? gPreviousFieldIndex : nullptr, curField,
                                  componentBuffer, 1024);
                loadedFieldText = componentBuffer;
            }
        fieldTextLoaded:
            const char* text = loadedFieldText;
            if (op == OpLoadFieldInt)
            {
                const std::uint32_t value = textToInt(text);
                pushInt(curObject ? static_cast<std::int64_t>(value)
                                  : static_cast<std::int64_t>(static_cast<std::int32_t>(value)));
            }
            else if (op == OpLoadFieldFloat)
                pushFloat(static_cast<double>(textToFloat(text)));
            else
            {
                // "return %this.flag;" of "%d" digits returns the number: the
                // caller gets the same text when it asks for one, and a
                // caller testing it reads no text.
                std::uint32_t number;
                if (iteratorCount == 0 && ip < codeSize && code[ip] == OpReturnText &&
                    readSmallNumber(text, number) && (number >= 10 || text[1] == '\0'))
                {
                    instructionIp = ip++;
                    op = OpReturnText;
                    ScriptValue* cell = gScriptValueStack.pushInt(number);
                    checkPush(cell != nullptr);
                    result = ScriptValueRef(cell);
                    goto done;
                }
                S.setText(text);
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpStoreFieldInt:
        handler_OpStoreFieldInt:
            setTextInt(static_cast<std::int32_t>(topInt()));
            goto storeField;
        case OpStoreFieldFloat:
        handler_OpStoreFieldFloat:
            setTextFloat(topFloat());
            goto storeField;
        case OpStoreFieldText:
        handler_OpStoreFieldText:
        storeField:
            if (curObject)
                curObject->writeDataField(curField, gCurrentFieldIndex[0] ? gCurrentFieldIndex : nullptr,
                                          S.getText());
            else
            {
                setFieldComponent(prevObject, prevField,
                                  gPreviousFieldIndex[0] ? gPreviousFieldIndex : nullptr, curField);
                prevObject = nullptr;
            }
            QUENOR_NEXT_INSTRUCTION();

        // The field selection after "%var" selected the object (ip at the
        // OpSelectField): a field read right away is one step.
        fieldOfSelectedObject:
        {
            const InternedString name = Compiler::readNameSlot(code + ip + 1);
            if (ip + 3 < codeSize && code[ip + 3] >= OpLoadFieldInt && code[ip + 3] <= OpLoadFieldText &&
                !name.isNull())
            {
                prevField = curField;
                curField = name;
                loadedFieldText = readFieldAtSite(code + ip, curObject, name);
                instructionIp = ip + 3;
                op = code[ip + 3];
                ip += 4;
                goto fieldTextLoaded;
            }
            instructionIp = ip++;
            op = OpSelectField;
            goto handler_OpSelectField;
        }

        // "%var.field = value;" from OpTextAdvance, the value being the
        // current text, with ip at the selection of %var (see
        // isFieldStoreOfVariable). When the variable names an object by
        // its value, the statement stores the text without putting the
        // object's text above it; the stacks and the current object, field
        // and variable end as the instructions one by one leave them.
        fieldStoreOfVariable:
        {
            // S: ... value (current)      -> S: ... value (current)
            instructionIp = ip;
            op = code[ip];
            curObject = prevObject = nullptr;
            prevField = InternedString();
            docs.clear();
            VariableEntry* variable = selectAt(stretch, code, ip, op == OpSelectVariableCreate);
            gEvalState.mCurrentVariable = variable;
            SimObject* object = variable ? objectOfValue(variable->mValue) : nullptr;
            if (!object)
            {
                // The object's text decides: the instructions run one by
                // one from the text load on, after the advance skipped.
                ip += 3;
                checkPush(S.advance());
                QUENOR_NEXT_INSTRUCTION();
            }
            prevObject = curObject;
            curObject = object;
            prevField = curField;
            if (gCurrentFieldIndex[0])
                std::memcpy(gPreviousFieldIndex, gCurrentFieldIndex, std::strlen(gCurrentFieldIndex) + 1);
            else
                gPreviousFieldIndex[0] = 0;
            curField = Compiler::readNameSlot(code + ip + 6);
            if (curField.isNull())
                curField = StringTable::get().getEmptyName();
            gCurrentFieldIndex[0] = 0;
            instructionIp = ip + 9;
            op = OpStoreFieldText;
            ip += 10;
            curObject->writeDataField(curField, nullptr, S.getText());
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- Conversions ------------------------------------------------
        case OpTextToInt:
        handler_OpTextToInt:
            pushInt(static_cast<std::int64_t>(textToInt(S.getText())));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextToFloat:
        handler_OpTextToFloat:
            pushFloat(static_cast<double>(textToFloat(S.getText())));
            QUENOR_NEXT_INSTRUCTION();
        case OpDropText:
        handler_OpDropText:
            QUENOR_NEXT_INSTRUCTION();
        case OpFloatToInt:
        handler_OpFloatToInt:
        {
            pushInt(floatToInt(popFloat()));
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpFloatToText:
        handler_OpFloatToText:
        {
            const double value = popFloat();
            setTextFloat(value);
            noteFloatText(value);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpDropFloat:
        handler_OpDropFloat:
            popFloat();
            QUENOR_NEXT_INSTRUCTION();
        case OpIntToFloat:
        handler_OpIntToFloat:
            pushFloat(intToFloat(popInt()));
            QUENOR_NEXT_INSTRUCTION();
        case OpIntToText:
        handler_OpIntToText:
        {
            const auto value = static_cast<std::int32_t>(popInt());
            setTextInt(value);
            noteIntText(value);
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpDropInt:
        handler_OpDropInt:
            popInt();
            QUENOR_NEXT_INSTRUCTION();

        // ---- Constants --------------------------------------------------
        case OpPushInt:
        handler_OpPushInt:
            pushInt(code[ip++]);
            QUENOR_NEXT_INSTRUCTION();
        case OpPushFloat:
        handler_OpPushFloat:
            // Inside the loop last turned, a constant may start its count
            // and test; those run decoded when the words allow.
            if (ip - 1 < stretch.loopEnd && ip - 1 >= stretch.loopStart)
            {
                const std::uint32_t pushAt = ip - 1;
                QUENOR_RUN_STRETCH(pushAt);
                if (ip != pushAt)
                    QUENOR_NEXT_INSTRUCTION();
                ip = pushAt + 1;
            }
            pushFloat(curFloats[code[ip++]]);
            QUENOR_CHAIN_SELECT();
            QUENOR_NEXT_INSTRUCTION();
        case OpPushTagText:
        handler_OpPushTagText:
            // Tags are resolved once: the text becomes its tag form in place.
            code[ip - 1] = OpLoadText;
            NetStringTable::tagTextInPlace(const_cast<char*>(textAt(code[ip])));
            [[fallthrough]];
        case OpLoadText:
        handler_OpLoadText:
            S.setText(textAt(code[ip++]));
            QUENOR_NEXT_INSTRUCTION();
        case OpDocText:
        handler_OpDocText:
            recordDocText(docs, textAt(code[ip++]));
            QUENOR_NEXT_INSTRUCTION();
        case OpLoadName:
        handler_OpLoadName:
        {
            const InternedString loadedName = Compiler::readNameSlot(code + ip);
            ip += 2;
            // A global array element indexed by a local variable ($t[%i]):
            // the name is joined from the base and the index's text, then
            // selected. When the index is a local found before and holds a
            // whole number printed as plain digits, the element is found by
            // the base and that number, without printing it and splitting the
            // name again. All words are checked before anything runs, so a
            // word the debugger patched leaves the sequence to the main loop.
            if (ip + 6 < codeSize && code[ip] == OpTextAdvance && code[ip + 1] == OpSelectVariable &&
                code[ip + 4] == OpLoadVariableText && code[ip + 5] == OpTextRewind &&
                (code[ip + 6] == OpSelectVariableByText || code[ip + 6] == OpSelectVariableByTextCreate) &&
                !loadedName.isNull() && loadedName.c_str()[0] == '$')
            {
                const std::uint32_t number = elementNumberOf(knownSelectionAt(stretch, ip + 1));
                const char* base = loadedName.c_str();
                const bool create = code[ip + 6] == OpSelectVariableByTextCreate;
                std::size_t baseLength = 0;
                VariableEntry* element = nullptr;
                const bool splits = findElementByNumber(loadedName, number, create, element, baseLength);
                // The joined name is left on the string stack, as the words
                // would leave it, unless the next word is one that neither
                // reads nor extends the current text.
                const std::uint32_t after =
                    ip + 7 < codeSize ? code[ip + 7] : static_cast<std::uint32_t>(OpInvalid);
                const bool nameUnread =
                    element && (after == OpLoadVariableFloat || after == OpLoadVariableInt ||
                                after == OpStoreVariableFloat || after == OpStoreVariableInt ||
                                after == OpStoreVariableCopy || after == OpMarkVariableCopy ||
                                after == OpTextRewindDrop);
                if (splits && (nameUnread || S.setJoinedNumber(base, baseLength, number)))
                {
                    curObject = prevObject = nullptr;
                    prevField = InternedString();
                    docs.clear();
                    instructionIp = ip + 6;
                    op = code[ip + 6];
                    ip += 7;
                    if (element)
                    {
                        gEvalState.mCurrentVariable = element;
                        QUENOR_NEXT_INSTRUCTION();
                    }
                    const InternedString varName = StringTable::get().insert(S.getText());
                    gEvalState.mCurrentVariable =
                        create ? selectVariableCreate(varName) : selectVariable(varName);
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            S.setText(nameText(loadedName));
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- Calls ------------------------------------------------------
        case OpCallLookup:
        handler_OpCallLookup:
        case OpCall:
        handler_OpCall:
        {
            // A compiled file may leave a name slot empty: that calls nothing.
            InternedString fnName = Compiler::readNameSlot(code + ip);
            if (fnName.isNull())
                fnName = StringTable::get().getEmptyName();
            const InternedString fnNamespace = Compiler::readNameSlot(code + ip + 2);
            const std::uint32_t callKind = code[ip + 4];
            ip += 5;
            NamespaceEntry* entry = nullptr;
            // Each lookup below goes through the call site's memory of the
            // namespace it looked in and what it found there.
            const std::uint32_t siteNote = slotWords[instructionIp] - 1;
            CallSite* site = siteNote < callSiteCount ? callSites + siteNote : nullptr;
            const std::int32_t sequence = Namespace::getCacheSequence();
            // A plain call whose site found a native of numbers while no
            // function or package has changed since, in the namespace the
            // call names or the global one: the remembered entry is the one
            // the lookups below would find, so it runs straight away.
            if (callKind == static_cast<std::uint32_t>(CallKind::Plain) && site &&
                site->sequence == sequence && !noCalls && site->entry &&
                (site->entry->mType == NamespaceEntry::FloatCallbackKind ||
                 site->entry->mType == NamespaceEntry::IntCallbackKind ||
                 site->entry->mType == NamespaceEntry::BoolCallbackKind) &&
                !site->entry->mToolOnly &&
                (op == OpCallLookup ? site->named && site->lookedIn == site->named
                                    : site->lookedIn == Namespace::global()))
            {
                if (const std::uint32_t depth = gEvalState.getStackDepth())
                {
                    VariableTable* frame = gEvalState.getFrame(depth - 1);
                    frame->mCode = this;
                    frame->mIp = instructionIp;
                }
                // The native may change functions and with them the site.
                const bool isFloat = site->entry->mType == NamespaceEntry::FloatCallbackKind;
                double value = 0.0;
                const NativeRun run = runNumberNative(*site->entry, fnName, value);
                if (run == NativeRun::Exhausted)
                {
                    endRunStacksExhausted();
                    popFrames();
                    break;
                }
                if (run == NativeRun::Done)
                {
                    const std::uint32_t next = code[ip];
                    if (next == OpTextToFloat)
                    {
                        ++ip;
                        pushFloat(value);
                        QUENOR_CHAIN_SELECT();
                    }
                    else if (next == OpTextToInt)
                    {
                        ++ip;
                        pushInt(floatToInt(value));
                    }
                    else if (next == OpDropText)
                        ++ip;
                    else if (isFloat)
                        setTextFloat(value);
                    else
                        setTextInt(static_cast<std::int32_t>(value));
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            // The same for a native of texts.
            if (callKind == static_cast<std::uint32_t>(CallKind::Plain) && site &&
                site->sequence == sequence && !noCalls && site->entry &&
                site->entry->mType == NamespaceEntry::StringCallbackKind && !site->entry->mToolOnly &&
                (op == OpCallLookup ? site->named && site->lookedIn == site->named
                                    : site->lookedIn == Namespace::global()))
            {
                if (const std::uint32_t depth = gEvalState.getStackDepth())
                {
                    VariableTable* frame = gEvalState.getFrame(depth - 1);
                    frame->mCode = this;
                    frame->mIp = instructionIp;
                }
                const char* text = nullptr;
                const NativeRun run = runTextNative(*site->entry, fnName, text);
                if (run == NativeRun::Exhausted)
                {
                    endRunStacksExhausted();
                    popFrames();
                    break;
                }
                if (run == NativeRun::Done)
                {
                    if (text != S.getText())
                        S.setText(text ? text : "");
                    QUENOR_NEXT_INSTRUCTION();
                }
            }
            auto findIn = [&](Namespace* ns) -> NamespaceEntry*
            {
                if (!ns)
                    return nullptr;
                if (site && site->sequence == sequence && site->lookedIn == ns && site->entry)
                    return site->entry;
                NamespaceEntry* found = ns->findEntry(fnName);
                if (site)
                {
                    site->sequence = sequence;
                    site->lookedIn = ns;
                    site->entry = found;
                }
                return found;
            };
            if (op == OpCallLookup)
            {
                Namespace* named = site && site->sequence == sequence && site->named
                                       ? site->named
                                       : Namespace::find(fnNamespace);
                entry = findIn(named);
                if (site)
                    site->named = named;
                if (!entry)
                {
                    Con::warnLine("%s: Unable to find function %s%s%s", describePosition(instructionIp),
                                  nameText(fnNamespace), fnNamespace.isNull() ? "" : "::", nameText(fnName));
                    popFrames();
                    S.setText("");
                    break;
                }
            }
            if (const std::uint32_t depth = gEvalState.getStackDepth())
            {
                VariableTable* frame = gEvalState.getFrame(depth - 1);
                frame->mCode = this;
                frame->mIp = instructionIp;
            }
            const std::uint32_t passed = gScriptValueStack.getFrameSize();
            if (passed > ScriptValueStack::MaxArgs - 1)
            {
                // Calls carry a fixed number of arguments; dropping the rest
                // would run the function on input the script never meant.
                Con::errorLine("%s: %s%s%s - too many arguments (%u), a call passes at most %u.",
                               describePosition(instructionIp), nameText(fnNamespace),
                               fnNamespace.isNull() ? "" : "::", nameText(fnName), passed,
                               ScriptValueStack::MaxArgs - 1);
                popFrames();
                S.setText("");
                break;
            }
            std::uint32_t callArgc = 0;
            ScriptValueRef* callArgv = nullptr;
            gScriptValueStack.getArgcArgv(fnName, &callArgc, &callArgv);
            if (callArgv[0].isNull())
            {
                endRunStacksExhausted();
                popFrames();
                break;
            }

            SimObject* savedThis = gEvalState.mThisObject;
            // The object of a method call stays held until the call has
            // ended: the method may delete it (see SimObject::holdForCall).
            SimObject* heldObject = nullptr;
            SimObject* bodyObject = nullptr;
            std::int32_t routing = -1;
            const bool isMethod = callKind == static_cast<std::uint32_t>(CallKind::OnObject);
            if (callKind == static_cast<std::uint32_t>(CallKind::Plain))
            {
                if (!entry)
                    entry = findIn(Namespace::global());
            }
            else if (isMethod)
            {
                ScriptValue* objectValue = callArgc > 1 ? callArgv[1].getValue() : nullptr;
                SimObject* object = objectValue ? objectOfValue(*objectValue) : nullptr;
                const char* objectText = "";
                if (!object)
                {
                    objectText = callArgc > 1 ? callArgv[1].getText() : "";
                    object = lookupObjectText(objectText, false);
                }
                if (!object)
                {
                    Con::warnLine("%s: Unable to find object: '%s' attempting to call function '%s'",
                                  describePosition(instructionIp), objectText, nameText(fnName));
                    popFrames();
                    S.setText("");
                    break;
                }
                gEvalState.mThisObject = object;
                object->holdForCall();
                heldObject = object;
                // The callee's selection of its first parameter finds the
                // same object: spaces in the text make no difference to it
                // but in a lookup that refuses them.
                if (!objectText[0] || !std::strchr(objectText, ' '))
                    bodyObject = object;
                // Methods only an object's components have (-2) run there
                // first; without a method of its own that is the result.
                object->handlesScriptMethod(fnName.c_str(), &routing);
                if (routing == -2)
                    routedResult = Con::routeMethodCall(object, callArgc, callArgv);
                entry = findIn(object->getNamespace());
            }
            else
                entry = findIn(thisNamespace ? thisNamespace->mParent : nullptr);

            if (!entry || noCalls)
            {
                if (!entry && !noCalls && routing != -2)
                {
                    Con::warnLine("%s: Unknown command %s.", describePosition(instructionIp),
                                  nameText(fnName));
                    if (isMethod)
                    {
                        SimObject* object = gEvalState.mThisObject;
                        Con::warnLine("  Object %s(%d) %s", nameText(object->getName()),
                                      static_cast<std::int32_t>(object->getId()),
                                      formatNamespaceChain(object->getNamespace()));
                    }
                }
                popFrames();
                S.setText(routing == -2 ? routedResult.c_str() : "");
                gEvalState.mThisObject = savedThis;
                if (heldObject)
                    heldObject->releaseFromCall();
                break;
            }

            // Before: S and V each hold the call's frame (argument texts and
            // cells). After: both frames are gone and the result is the
            // current text, or already on I or F when the next instruction
            // would only have converted the text.
            const std::uint32_t next = code[ip];
            if (entry->mType == NamespaceEntry::ScriptFunctionKind)
            {
                // A function of numbers may run decoded, with no frame at all.
                static_assert(OpTextToFloat == OpTextToInt + 1, "the number conversions are a range");
                if (next - OpTextToInt <= 1 && callKind == static_cast<std::uint32_t>(CallKind::Plain) &&
                    runDecodedCall(*this, *entry, callArgc, callArgv, next)) [[likely]]
                {
                    ++ip;
                    QUENOR_NEXT_INSTRUCTION();
                }
                ScriptValueRef callResult;
                bool onFloatStack = false;
                const bool ranDecoded =
                    entry->mFunctionOffset && entry->mCode &&
                    callKind != static_cast<std::uint32_t>(CallKind::Plain) &&
                    runDecodedMethod(*this, *entry, callArgc, callArgv, bodyObject, sequence, callResult);
                if (!ranDecoded && entry->mFunctionOffset && entry->mCode)
                {
                    gCallerTakesNumber = next == OpTextToFloat;
                    callResult = entry->mCode->execute(entry->mFunctionOffset, fnName, entry->mNamespace,
                                                       callArgc, callArgv, false, entry->mPackage, -1);
                    gCallerTakesNumber = false;
                    onFloatStack = gNumberOnFloatStack;
                    gNumberOnFloatStack = false;
                }
                S.popFrame();
                if (next == OpTextToInt)
                {
                    ++ip;
                    pushInt(static_cast<std::int64_t>(callResult.getInt()));
                }
                else if (next == OpTextToFloat)
                {
                    ++ip;
                    if (!onFloatStack)
                        pushFloat(static_cast<double>(callResult.getFloat()));
                }
                else if (next == OpArgText && isPlainNumberCell(callResult.getValue()))
                {
                    // f(g()), %obj.a().b(): a returned number whose text reads
                    // back as itself goes on as the argument without a text.
                    ++ip;
                    ScriptValue& returned = *callResult.getValue();
                    const bool isInt = returned.getKind() == ScriptValue::KindInt;
                    const std::uint32_t intValue = returned.getInt();
                    const float floatValue = returned.getFloat();
                    gScriptValueStack.popFrame();
                    checkPush((isInt ? gScriptValueStack.pushInt(intValue)
                                     : gScriptValueStack.pushFloat(floatValue)) != nullptr);
                    gEvalState.mThisObject = savedThis;
                    if (heldObject)
                        heldObject->releaseFromCall();
                    QUENOR_NEXT_INSTRUCTION();
                }
                else if ((next == OpSelectVariable || next == OpSelectVariableCreate) &&
                         storeReturnedNumber(stretch, code, ip, codeSize, callResult.getValue(), savedThis))
                {
                    if (heldObject)
                        heldObject->releaseFromCall();
                    // "%var = f();" ran whole: the selection's and the
                    // store's state as their handlers leave it.
                    curObject = prevObject = nullptr;
                    prevField = InternedString();
                    docs.clear();
                    instructionIp = ip + 3;
                    op = OpStoreVariableText;
                    ip += 5;
                    QUENOR_NEXT_INSTRUCTION();
                }
                else if (next == OpDropText && isCall)
                {
                    // "f();" as a statement of a function body: nothing there
                    // reads the current text before setting it (a body ends
                    // with OpReturnNothing), so the result is neither printed
                    // nor copied. Top-level code returns its last text: a
                    // call ending it keeps its result.
                    ++ip;
                    S.setShortText(kNoText, 0);
                }
                else if (next == OpReturnText && iteratorCount == 0 &&
                         isPlainNumberCell(callResult.getValue()))
                {
                    // "return f();" of a number whose text reads back as
                    // itself: returned as that number, as OpReturnText of
                    // its printed text would return it, without the text.
                    ScriptValue& returned = *callResult.getValue();
                    const bool isInt = returned.getKind() == ScriptValue::KindInt;
                    const std::uint32_t intValue = returned.getIntOfIntCell();
                    const float floatValue = returned.getFloat();
                    gScriptValueStack.popFrame();
                    gEvalState.mThisObject = savedThis;
                    if (heldObject)
                        heldObject->releaseFromCall();
                    instructionIp = ip++;
                    op = OpReturnText;
                    if (numberReturn && !gEvalState.mTraceOn)
                    {
                        pushFloat(static_cast<double>(floatValue));
                        gNumberOnFloatStack = true;
                        goto done;
                    }
                    ScriptValue* cell =
                        isInt ? gScriptValueStack.pushInt(intValue) : gScriptValueStack.pushFloat(floatValue);
                    checkPush(cell != nullptr);
                    result = ScriptValueRef(cell);
                    goto done;
                }
                else if (next == OpReturnText && iteratorCount == 0 && !gEvalState.mTraceOn && !gRunEnding &&
                         !callResult.isNull() && callResult->getKind() == ScriptValue::KindStringStack)
                {
                    // "return f();" of a text: the callee's text stays where
                    // it is on the string stack, above this run's texts, and
                    // is returned from there without copying it down. Nothing
                    // writes the stack before the caller takes it.
                    const auto offset = static_cast<std::uint32_t>(callResult->getStackStringOffset());
                    gScriptValueStack.popFrame();
                    gEvalState.mThisObject = savedThis;
                    if (heldObject)
                        heldObject->releaseFromCall();
                    instructionIp = ip++;
                    op = OpReturnText;
                    ScriptValue* cell = gScriptValueStack.pushStringStackOffset(offset);
                    checkPush(cell != nullptr);
                    result = ScriptValueRef(cell);
                    goto done;
                }
                else
                {
                    if (next == OpDropText)
                        ++ip;
                    // A returned number is printed straight into the string
                    // stack: the same text, without a buffer in the cell.
                    ScriptValue* returned = callResult.getValue();
                    if (returned && (returned->getKind() == ScriptValue::KindInt ||
                                     returned->getKind() == ScriptValue::KindFloat))
                        setTextOfValue(*returned);
                    else
                        S.setText(callResult.isNull() ? "" : callResult.getText());
                }
                gScriptValueStack.popFrame();
            }
            else if (entry->mType >= NamespaceEntry::StringCallbackKind &&
                     entry->mType <= NamespaceEntry::BoolCallbackKind)
            {
                const std::int32_t count = static_cast<std::int32_t>(callArgc);
                if (entry->mToolOnly)
                {
                    Con::errorLineOfType(
                        ConsoleLogEntry::Script,
                        "%s: %s::%s - attempting to call tools only function from outside of "
                        "tools.",
                        describePosition(instructionIp), nameText(entry->mNamespace->mName),
                        nameText(fnName));
                    popFrames();
                    S.setText("");
                }
                else if ((entry->mMinArgs && count < entry->mMinArgs) ||
                         (entry->mMaxArgs && count > entry->mMaxArgs))
                {
                    const char* position = describePosition(instructionIp);
                    Con::warnLineOfType(
                        ConsoleLogEntry::Script,
                        "%s: %s::%s - wrong number of arguments (got %i, expected min %i and max "
                        "%i).",
                        position, nameText(entry->mNamespace->mName), nameText(fnName), count,
                        entry->mMinArgs, entry->mMaxArgs);
                    Con::warnLineOfType(ConsoleLogEntry::Script, "%s: usage: %s",
                                        describePosition(instructionIp), entry->mUsage ? entry->mUsage : "");
                    popFrames();
                    S.setText("");
                }
                else
                {
                    SimObject* object = gEvalState.mThisObject;
                    switch (entry->mType)
                    {
                    case NamespaceEntry::StringCallbackKind:
                    {
                        const char* text = entry->cb.mStringCallback(object, count, callArgv);
                        popFrames();
                        if (text != S.getText())
                            S.setText(text ? text : "");
                        break;
                    }
                    case NamespaceEntry::VoidCallbackKind:
                        entry->cb.mVoidCallback(object, count, callArgv);
                        popFrames();
                        if (next != OpDropText && warnVoidAssignment())
                            Con::warnLine("%s: Call to %s in %s uses result of void function call.",
                                          describePosition(instructionIp), nameText(fnName),
                                          nameText(functionName));
                        S.setText("");
                        break;
                    default:
                    {
                        // The kind as called: a native may redefine its own entry.
                        const bool isFloat = entry->mType == NamespaceEntry::FloatCallbackKind;
                        const double value = callNumberNative(*entry, object, count, callArgv);
                        popFrames();
                        if (next == OpTextToInt)
                        {
                            ++ip;
                            pushInt(floatToInt(value));
                        }
                        else if (next == OpTextToFloat)
                        {
                            ++ip;
                            pushFloat(value);
                        }
                        else if (next == OpDropText)
                            ++ip;
                        else if (isFloat)
                            setTextFloat(value);
                        else
                            setTextInt(static_cast<std::int32_t>(value));
                        break;
                    }
                    }
                }
            }
            else
            {
                // Group markers and callback slots are not callable.
                popFrames();
                S.setText("");
            }
            gEvalState.mThisObject = savedThis;
            if (heldObject)
                heldObject->releaseFromCall();
            QUENOR_NEXT_INSTRUCTION();
        }

        // ---- The string stack -------------------------------------------
        case OpTextAdvance:
        handler_OpTextAdvance:
            if (isFieldStoreOfVariable(code, ip, codeSize))
                goto fieldStoreOfVariable;
            checkPush(S.advance());
            QUENOR_NEXT_INSTRUCTION();
        case OpTextAdvanceChar:
        handler_OpTextAdvanceChar:
            checkPush(S.advanceChar(static_cast<char>(code[ip++])));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextAdvanceUnderscore:
        handler_OpTextAdvanceUnderscore:
            checkPush(S.advanceChar('_'));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextAdvanceTerminate:
        handler_OpTextAdvanceTerminate:
            checkPush(S.advanceChar(0));
            QUENOR_NEXT_INSTRUCTION();
        case OpTextRewind:
        handler_OpTextRewind:
            S.rewind();
            QUENOR_NEXT_INSTRUCTION();
        case OpTextRewindDrop:
        handler_OpTextRewindDrop:
            S.rewindTerminate();
            QUENOR_NEXT_INSTRUCTION();
        case OpTextCompare:
        handler_OpTextCompare:
            // S: ... prev, cur -> S: ... (prev emptied); I: ... -> I: ..., prev == cur
            pushInt(S.compare() ? 1 : 0);
            QUENOR_NEXT_INSTRUCTION();

        // ---- Arguments --------------------------------------------------
        case OpArgText:
        handler_OpArgText:
        {
            // S: ... text          -> S: ... text\0 (new empty string)
            // V: ... args          -> V: ... args, ref(text offset)
            const std::uint32_t offset = S.getStart();
            if (numberTextAt == instructionIp)
                checkPush(S.push() &&
                          gScriptValueStack.pushStringStackNumber(offset, numberTextFloat, numberTextInt));
            else
                checkPush(S.push() && gScriptValueStack.pushStringStackOffset(offset));
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpArgInt:
        handler_OpArgInt:
            checkPush(gScriptValueStack.pushInt(static_cast<std::uint32_t>(popInt())));
            QUENOR_NEXT_INSTRUCTION();
        case OpArgFloat:
        handler_OpArgFloat:
            checkPush(gScriptValueStack.pushFloat(static_cast<float>(popFloat())));
            QUENOR_NEXT_INSTRUCTION();
        case OpArgVariable:
        handler_OpArgVariable:
            if (gEvalState.mCurrentVariable)
                checkPush(gScriptValueStack.pushValue(gEvalState.mCurrentVariable->mValue));
            else
                checkPush(gScriptValueStack.pushEmptyText());
            QUENOR_NEXT_INSTRUCTION();
        case OpArgFrame:
        handler_OpArgFrame:
            // The two frames open together or not at all, so popFrames stays balanced.
            if (!S.pushFrame())
                endRunStacksExhausted();
            else if (!gScriptValueStack.pushFrame())
            {
                S.popFrame();
                endRunStacksExhausted();
            }
            QUENOR_CHAIN_SELECT();
            QUENOR_CHAIN_CONSTANT();
            QUENOR_NEXT_INSTRUCTION();

        case OpAssert:
        handler_OpAssert:
        {
            const char* message = textAt(code[ip++]);
            if (popInt() == 0)
            {
                std::uint32_t line = 0, saved = 0;
                findLineBreak(instructionIp, line, saved);
                Con::errorLine("Fatal: %s(%u): %s", name.isNull() ? "eval" : name.c_str(), line, message);
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpBreakpoint:
        handler_OpBreakpoint:
        {
            if (const std::uint32_t depth = gEvalState.getStackDepth())
            {
                VariableTable* frame = gEvalState.getFrame(depth - 1);
                frame->mCode = this;
                frame->mIp = instructionIp;
            }
            std::uint32_t line = 0, saved = 0;
            findLineBreak(instructionIp, line, saved);
            if (TelnetDebugger* debugger = TelnetDebugger::get())
                debugger->executionStopped(this, line);
            // The covered instruction runs as if it stood in the code.
            if (saved == OpBreakpoint || saved >= OpInvalid)
                goto done;
            op = saved;
            goto dispatch;
        }

        // ---- Iteration --------------------------------------------------
        case OpForEachBegin:
        handler_OpForEachBegin:
        case OpForEachWordBegin:
        handler_OpForEachWordBegin:
        {
            const InternedString varName = Compiler::readNameSlot(code + ip);
            const std::uint32_t exit = code[ip + 2];
            ip += 3;
            if (gIteratorTop >= kMaxIterators)
            {
                Con::errorLine("%s: more than %u nested iterations.", describePosition(instructionIp),
                               kMaxIterators);
                ip = exit;
                break;
            }
            IteratorRecord& record = gIterators[gIteratorTop];
            record.words = op == OpForEachWordBegin;
            record.variable = selectVariableCreate(varName);
            if (record.words)
            {
                record.textOffset = S.getStart();
                record.charIndex = 0;
            }
            else
            {
                const char* setName = S.getText();
                SimSet* set = dynamic_cast<SimSet*>(Sim::lookupObject(setName));
                if (!set)
                {
                    Con::errorLine("No SimSet object '%s'", setName);
                    Con::errorLine("Did you mean to use 'foreach$' instead of 'foreach'?");
                    record.words = false;
                    ip = exit;
                    break;
                }
                record.setId = set->getId();
                record.memberIndex = 0;
            }
            ++gIteratorTop;
            ++iteratorCount;
            checkPush(S.push());
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpForEachNext:
        handler_OpForEachNext:
        {
            const std::uint32_t doneTarget = code[ip++];
            if (iteratorCount == 0)
            {
                ip = doneTarget;
                break;
            }
            IteratorRecord& record = gIterators[gIteratorTop - 1];
            if (record.words)
            {
                const char* text = S.textAt(record.textOffset);
                const std::uint32_t start = record.charIndex;
                if (!text[start])
                {
                    ip = doneTarget;
                    break;
                }
                std::uint32_t end = start;
                while (text[end] && !isSpaceChar(text[end]))
                    ++end;
                const bool last = text[end] == 0;
                String word(text + start, end - start);
                assignText(record.variable, word.c_str());
                record.charIndex = last ? end : end + 1;
            }
            else
            {
                SimSet* set = dynamic_cast<SimSet*>(Sim::lookupObjectById(record.setId));
                if (!set || record.memberIndex >= set->size())
                {
                    ip = doneTarget;
                    break;
                }
                assignInt(record.variable, set->at(record.memberIndex)->getId());
                ++record.memberIndex;
            }
            QUENOR_NEXT_INSTRUCTION();
        }
        case OpForEachEnd:
        handler_OpForEachEnd:
            if (iteratorCount > 0)
            {
                --iteratorCount;
                gIterators[--gIteratorTop].words = false;
                S.rewind();
            }
            QUENOR_NEXT_INSTRUCTION();

        default:
            // Any other word ends the block without a value.
            goto done;
        }
    }

#undef QUENOR_NEXT_INSTRUCTION
#undef QUENOR_CHAIN_SELECT
#undef QUENOR_CHAIN_CONSTANT
#undef QUENOR_LOOP_STRETCH
#undef QUENOR_TURN
#undef QUENOR_RUN_STRETCH
done:
    if (TelnetDebugger* debugger = setFrame < 0 ? TelnetDebugger::get() : nullptr;
        debugger && debugger->getState() != TelnetDebugger::NotConnected)
        debugger->popStackFrame();
    gEvalState.popFrame();
    if (isCall && gEvalState.mTraceOn)
        traceExit(thisPackage, thisNamespace, functionName, result);
    smCurrentBlock = previousBlock;
    if (previousBlock && previousBlock != this && !previousBlock->name.isNull())
    {
        gEvalState.getGlobals().setVariable(conFileName(), previousBlock->name.c_str());
        gEvalState.getGlobals().setVariable(conRootName(), nameText(previousBlock->modPath));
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
