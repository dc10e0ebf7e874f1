// Code generation of the syntax tree: what each node emits as a statement or
// as a value of a requested result type. Binary operators emit their right
// operand first, so the left one ends up on top of its stack.
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/compiler.h"
#include "console/console.h"

using Compiler::registerName;

namespace
{
/// Emits the conversion from the type a node produced to the one asked for.
std::uint32_t convert(CodeEmitter& emitter, ResultType produced, ResultType request)
{
    // Matching types add no code, so a caller can finish with this call in every case and still
    // get the position after its last word.
    if (produced != request)
        emitter.emitWord(Compiler::conversionOpcode(produced, request));
    return emitter.position();
}

// Negative values wrap modulo 2^32, so the bit pattern survives: -1 becomes 0xFFFFFFFF.
std::uint32_t word(std::int32_t value)
{
    return static_cast<std::uint32_t>(value);
}

/// A number truncated toward zero into a code word (its low 32 bits);
/// values no 64-bit integer holds saturate instead of being undefined.
std::uint32_t truncatedWord(double value)
{
    // This test has to come first: every ordered comparison with NaN is false, so NaN would slip
    // past both range checks into the cast.
    if (std::isnan(value))
        return 0;
    // The literal is not representable as a double and rounds up to 2^63, so >= catches the first
    // value that does not fit. Saturation happens at 64 bits, before the cut to 32: 1e300 gives
    // 0xFFFFFFFF and -1e300 gives 0.
    if (value >= 9223372036854775807.0)
        return static_cast<std::uint32_t>(INT64_MAX);
    if (value <= -9223372036854775808.0)
        return static_cast<std::uint32_t>(INT64_MIN);
    // The fraction goes first, then the high 32 bits: 4294967298.7 becomes 4294967298 and then 2,
    // while -1.5 becomes -1 and then 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

// Gives warnings a printable name when the code being compiled has no source file.
const char* fileText(InternedString file)
{
    return file.isNull() ? "<input>" : file.c_str();
}

// The choice must match the type the condition was emitted as, because that decides which kind of
// value the jump tests. Callers therefore derive both from the same flag.
std::uint32_t jumpIfZero(bool intCondition)
{
    return intCondition ? OpJumpIfIntZero : OpJumpIfFloatZero;
}

/// Emits one call or constructor argument as the type it prefers.
void emitArgument(CodeEmitter& emitter, ExprNode* argument)
{
    ResultType type = argument->preferredResult();
    // An argument without a preference is requested as text, since ResultNone would make many
    // nodes emit nothing and leave the argument opcode without a value.
    if (type == ResultNone)
        type = ResultText;
    argument->emitValue(emitter, type);
    emitter.emitWord(type == ResultInt ? OpArgInt : type == ResultFloat ? OpArgFloat : OpArgText);
}

/// Emits the index text of an array element: "name" "index" joined on the string stack.
void emitElementName(CodeEmitter& emitter, InternedString name, ExprNode* index)
{
    // The name is parked before the index is evaluated, because the index produces text of its
    // own; the rewind then joins the two. Callers register the name before coming here, as
    // emitName does not follow a registerName in this helper.
    emitter.emitWord(OpLoadName);
    emitter.emitName(name);
    emitter.emitWord(OpTextAdvance);
    index->emitValue(emitter, ResultText);
    emitter.emitWord(OpTextRewind);
}

bool isLogical(std::int32_t op)
{
    return op == ScriptOp::LogicalAnd || op == ScriptOp::LogicalOr;
}
} // namespace

// Ties the source line to the current code position, so it has to run before the statement emits
// its first word.
void StmtNode::markLine(CodeEmitter& emitter) const
{
    emitter.addLineBreak(word(line), emitter.position());
}

// An expression used as a statement is emitted with ResultNone. Nodes without side effects, such
// as numbers and variable reads, then add no code, although the line mark is still recorded.
std::uint32_t ExprNode::emitAsStatement(CodeEmitter& emitter)
{
    markLine(emitter);
    return emitValue(emitter, ResultNone);
}

// ---------------------------------------------------------------------------
// Statements

std::uint32_t BreakStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    // A stray break is only warned about: no jump and no line mark are emitted, and compilation
    // goes on with the next statement.
    if (!emitter.insideLoop())
    {
        Con::warnLine("%s (%d): break outside of loop... ignoring.", fileText(sourceFile), line);
        return emitter.position();
    }
    markLine(emitter);
    emitter.emitWord(OpJump);
    // The jump target is not known yet. This writes the operand word and records it as a break, to
    // be filled in when the enclosing loop calls resolveLoopPatches.
    emitter.emitLoopPatch(CodeEmitter::LoopBreak);
    return emitter.position();
}

// Works like break, but its patch is of the continue kind, which each loop resolves to its own
// position: the step or test in LoopStmtNode, OpForEachNext in IterStmtNode.
std::uint32_t ContinueStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    if (!emitter.insideLoop())
    {
        Con::warnLine("%s (%d): continue outside of loop... ignoring.", fileText(sourceFile), line);
        return emitter.position();
    }
    markLine(emitter);
    emitter.emitWord(OpJump);
    emitter.emitLoopPatch(CodeEmitter::LoopContinue);
    return emitter.position();
}

std::uint32_t ReturnStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    markLine(emitter);
    // emitWord returns the index of the word it wrote, so adding 1 gives the position after it,
    // which is what every emit method returns.
    if (!value)
        return emitter.emitWord(OpReturnNothing) + 1;
    ResultType type = value->preferredResult();
    // The value must leave something to return, so a missing preference becomes text. The return
    // opcode below is picked from the same type, to read the value from where it was left.
    if (type == ResultNone)
        type = ResultText;
    value->emitValue(emitter, type);
    emitter.emitWord(type == ResultInt ? OpReturnInt : type == ResultFloat ? OpReturnFloat : OpReturnText);
    return emitter.position();
}

std::uint32_t IfStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    // An else list that is one more if (an else-if chain, every lowered
    // switch) is walked in this loop rather than by recursion. The code is
    // the same: every link's end jump lands where the last link ends.
    std::vector<std::uint32_t> endJumps;
    // Runs parallel to endJumps: links[i] is the if whose then-part ends in the jump with operand
    // endJumps[i]. Only links that have an else part are entered.
    std::vector<IfStmtNode*> links;
    IfStmtNode* node = this;
    for (;;)
    {
        node->markLine(emitter);
        node->intCondition = node->condition->preferredResult() == ResultInt;
        node->condition->emitValue(emitter, node->intCondition ? ResultInt : ResultFloat);
        emitter.emitWord(jumpIfZero(node->intCondition));
        // The 0 is a placeholder for the jump target, and the saved index is what addPatch needs
        // later to fill it in.
        const std::uint32_t skipThen = emitter.emitWord(0);
        Compiler::emitStatements(node->thenStatements, emitter);
        // Without an else there is nothing to jump over, so a false condition lands directly
        // behind the then-part. This link ends the chain, so its end is also the common end
        // computed after the loop.
        if (!node->elseStatements)
        {
            node->endPosition = emitter.position();
            emitter.addPatch(skipThen, node->endPosition);
            break;
        }
        // The else part starts after the two words of the jump emitted next. If the then-part ends
        // at 20, OpJump sits at 20, its operand at 21 and the else code at 22.
        node->elsePosition = emitter.position() + 2;
        emitter.emitWord(OpJump);
        endJumps.push_back(emitter.emitWord(0));
        links.push_back(node);
        emitter.addPatch(skipThen, node->elsePosition);

        auto* elseIf = dynamic_cast<IfStmtNode*>(node->elseStatements);
        // Only an if that stands alone may be taken as the next link. With a following sibling,
        // continuing from it would lose the statements after it, so such a list goes through
        // emitStatements as a whole.
        if (elseIf && !elseIf->next)
        {
            node = elseIf;
            continue;
        }
        Compiler::emitStatements(node->elseStatements, emitter);
        break;
    }
    const std::uint32_t end = emitter.position();
    for (std::size_t i = 0; i < links.size(); ++i)
    {
        // Each then-part jumps straight to the end of the whole chain, not to the end of the next
        // link, and each link records that same end.
        links[i]->endPosition = end;
        emitter.addPatch(endJumps[i], end);
    }
    return end;
}

// Lays out the loop as init, test, body, step, test. The condition is emitted twice unless this is
// a do-while, so emitting a condition node must be repeatable; fields such as tableOffset simply
// keep the values of the second pass.
std::uint32_t LoopStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    intCondition = condition->preferredResult() == ResultInt;
    const ResultType conditionType = intCondition ? ResultInt : ResultFloat;
    markLine(emitter);
    // The scope has to be open before the first emitLoopPatch, so that the exit jump of the top
    // test and the breaks in the body are collected for this loop and not an outer one.
    emitter.pushLoopScope();
    if (initExpr)
        initExpr->emitValue(emitter, ResultNone);
    // A do-while leaves out the top test, so its body runs once before the condition is looked at.
    if (!isDoWhile)
    {
        condition->emitValue(emitter, conditionType);
        emitter.emitWord(jumpIfZero(intCondition));
        emitter.emitLoopPatch(CodeEmitter::LoopBreak);
    }
    bodyPosition = emitter.position();
    Compiler::emitStatements(body, emitter);
    // A continue lands on the step expression, so the step still runs before the next test.
    // Without a step this is the bottom test itself.
    continuePosition = emitter.position();
    if (stepExpr)
        stepExpr->emitValue(emitter, ResultNone);
    // The test is emitted again at the bottom, so each pass takes one jump.
    condition->emitValue(emitter, conditionType);
    // A nonzero condition jumps back to the body, past the init and the top test; a zero condition
    // falls through to breakPosition.
    emitter.emitWord(intCondition ? OpJumpIfIntNonzero : OpJumpIfFloatNonzero);
    emitter.emitLoopPatch(CodeEmitter::LoopStart);
    breakPosition = emitter.position();
    // The targets are passed in the order start, break, continue. They are resolved before the
    // scope is popped, while the recorded patches still belong to this loop.
    emitter.resolveLoopPatches(bodyPosition, breakPosition, continuePosition);
    emitter.popLoopScope();
    return breakPosition;
}

// Emits the container as text, a begin opcode, then a cycle of OpForEachNext, body and jump back.
// The begin opcode has its own exit slot, separate from the loop patches, because it leaves to a
// different place than a break does.
std::uint32_t IterStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    markLine(emitter);
    emitter.pushLoopScope();
    container->emitValue(emitter, ResultText);
    emitter.emitWord(overWords ? OpForEachWordBegin : OpForEachBegin);
    emitter.emitName(variableName);
    const std::uint32_t exitSlot = emitter.emitWord(0);
    const std::uint32_t nextPosition = emitter.position();
    emitter.emitWord(OpForEachNext);
    // The exit of OpForEachNext is recorded as a break, so running out of elements and breaking
    // out both pass through OpForEachEnd.
    emitter.emitLoopPatch(CodeEmitter::LoopBreak);
    const std::uint32_t bodyStart = emitter.position();
    Compiler::emitStatements(body, emitter);
    const std::uint32_t bodyEnd = emitter.position();
    emitter.emitWord(OpJump);
    // The jump back at the end of the body is recorded as a continue, since both go to
    // OpForEachNext.
    emitter.emitLoopPatch(CodeEmitter::LoopContinue);
    emitter.emitWord(OpForEachEnd);
    // Breaks land on OpForEachEnd, continues on OpForEachNext.
    emitter.addPatch(exitSlot, bodyEnd + 3);
    // With the body ending at 40, the jump takes 40 and 41 and OpForEachEnd is at 42. Breaks go to
    // 42, while the exit of the begin opcode goes to 43 and so skips OpForEachEnd.
    emitter.resolveLoopPatches(bodyStart, bodyEnd + 2, nextPosition);
    emitter.popLoopScope();
    return emitter.position();
}

std::uint32_t FunctionDeclStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    // Constants inside the body go into whichever tables are current, so the function tables must
    // be selected before anything in the function is emitted.
    Compiler::setCurrentTextTable(Compiler::functionTextTable());
    Compiler::setCurrentFloatTable(Compiler::functionFloatTable());

    // Counted afresh on each emission, and needed before the names because the count is written
    // ahead of them. The list must hold only VarNode objects, as the casts are unchecked.
    parameterCount = 0;
    for (StmtNode* p = parameters; p; p = p->next)
    {
        registerName(static_cast<VarNode*>(p)->name);
        ++parameterCount;
    }
    registerName(functionName);
    registerName(namespaceName);
    registerName(packageName);

    emitter.emitWord(OpDefineFunction);
    emitter.emitName(functionName);
    emitter.emitName(namespaceName);
    emitter.emitName(packageName);
    emitter.emitWord((word(line) << 1) + (body ? 1 : 0));
    // Later filled with the position just past the final OpReturnNothing, so the definition
    // carries the place where the code after the function resumes.
    const std::uint32_t endSlot = emitter.emitWord(0);
    emitter.emitWord(parameterCount);
    for (StmtNode* p = parameters; p; p = p->next)
        emitter.emitName(static_cast<VarNode*>(p)->name);
    Compiler::emitStatements(body, emitter);
    // The function's one line-break pair marks its end.
    emitter.addLineBreak(word(line), emitter.position());
    // Ends a body that runs off its last statement without a return.
    emitter.emitWord(OpReturnNothing);
    endPosition = emitter.position();
    emitter.addPatch(endSlot, endPosition);

    // Back to the global tables, or the constants of the code after this function would be added
    // to the function's tables.
    Compiler::setCurrentTextTable(Compiler::globalTextTable());
    Compiler::setCurrentFloatTable(Compiler::globalFloatTable());
    return endPosition;
}

std::uint32_t TTagSetStmtNode::emitAsStatement(CodeEmitter& emitter)
{
    return emitter.position();
}

// ---------------------------------------------------------------------------
// Constants and variables

std::uint32_t IntNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    // An integer is written straight into the code, while floats and text are written as offsets
    // into the current tables. With no result wanted, a constant emits nothing.
    switch (request)
    {
    case ResultInt:
        emitter.emitWord(OpPushInt);
        emitter.emitWord(word(value));
        break;
    case ResultFloat:
        tableOffset = Compiler::currentFloatTable().add(value);
        emitter.emitWord(OpPushFloat);
        emitter.emitWord(tableOffset);
        break;
    case ResultText:
        tableOffset = Compiler::currentTextTable().addIntText(value);
        emitter.emitWord(OpLoadText);
        emitter.emitWord(tableOffset);
        break;
    default:
        break;
    }
    return emitter.position();
}

// Mirrors IntNode, except that the integer form is cut at compile time: 3.9 is pushed as 3 and
// -3.9 as -3.
std::uint32_t FloatNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    switch (request)
    {
    case ResultInt:
        emitter.emitWord(OpPushInt);
        emitter.emitWord(truncatedWord(value));
        break;
    case ResultFloat:
        tableOffset = Compiler::currentFloatTable().add(value);
        emitter.emitWord(OpPushFloat);
        emitter.emitWord(tableOffset);
        break;
    case ResultText:
        tableOffset = Compiler::currentTextTable().addFloatText(value);
        emitter.emitWord(OpLoadText);
        emitter.emitWord(tableOffset);
        break;
    default:
        break;
    }
    return emitter.position();
}

std::uint32_t StrConstNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    // A doc string is emitted whatever type is requested, even ResultNone, because it stands as a
    // statement whose text must still reach the code. No conversion follows.
    if (isDoc)
    {
        tableOffset = Compiler::currentTextTable().add(text, true, isTag);
        emitter.emitWord(OpDocText);
        emitter.emitWord(tableOffset);
        return emitter.position();
    }
    switch (request)
    {
    case ResultText:
        tableOffset = Compiler::currentTextTable().add(text, true, isTag);
        emitter.emitWord(isTag ? OpPushTagText : OpLoadText);
        emitter.emitWord(tableOffset);
        break;
    case ResultInt:
        // The text is parsed while compiling, so the running code only sees a finished number. The
        // file and line go along to identify the place in the source.
        numberValue = numberFromText(text, sourceFile, line);
        emitter.emitWord(OpPushInt);
        emitter.emitWord(truncatedWord(numberValue));
        break;
    case ResultFloat:
        numberValue = numberFromText(text, sourceFile, line);
        tableOffset = Compiler::currentFloatTable().add(numberValue);
        emitter.emitWord(OpPushFloat);
        emitter.emitWord(tableOffset);
        break;
    default:
        break;
    }
    return emitter.position();
}

// A bare word: as text it is loaded as a registered name, not through the text table; as a number,
// its spelling is parsed at compile time just as for a string constant.
std::uint32_t ConstantNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    switch (request)
    {
    case ResultText:
        registerName(name);
        emitter.emitWord(OpLoadName);
        emitter.emitName(name);
        break;
    case ResultInt:
        numberValue = numberFromText(name.c_str(), sourceFile, line);
        emitter.emitWord(OpPushInt);
        emitter.emitWord(truncatedWord(numberValue));
        break;
    case ResultFloat:
        numberValue = numberFromText(name.c_str(), sourceFile, line);
        tableOffset = Compiler::currentFloatTable().add(numberValue);
        emitter.emitWord(OpPushFloat);
        emitter.emitWord(tableOffset);
        break;
    default:
        break;
    }
    return emitter.position();
}

std::uint32_t VarNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    // With no result wanted, neither the read nor the index expression is emitted, so a call
    // inside the index does not run.
    if (request == ResultNone)
        return emitter.position();
    registerName(name);
    if (!index)
    {
        emitter.emitWord(OpSelectVariable);
        emitter.emitName(name);
    }
    else
    {
        emitElementName(emitter, name, index);
        emitter.emitWord(OpSelectVariableByText);
    }
    switch (request)
    {
    case ResultInt:
        emitter.emitWord(OpLoadVariableInt);
        break;
    case ResultFloat:
        emitter.emitWord(OpLoadVariableFloat);
        break;
    case ResultText:
        emitter.emitWord(OpLoadVariableText);
        break;
    default:
        // Reached for ResultVariable. No value is loaded; the selected variable is marked as the
        // source for the OpStoreVariableCopy that AssignExprNode emits after selecting its target.
        emitter.emitWord(OpMarkVariableCopy);
        break;
    }
    return emitter.position();
}

std::uint32_t AssignExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    // The store type is settled in steps: the value's own preference, then the requested type. If
    // both are ResultNone, a plain variable is copied as it is and anything else is stored as
    // text.
    storeType = value->preferredResult();
    if (storeType == ResultNone)
        storeType = request;
    if (storeType == ResultNone)
        storeType = dynamic_cast<VarNode*>(value) ? ResultVariable : ResultText;
    registerName(variableName);
    // The value comes before the target is selected, because evaluating it may select other
    // variables and would replace the target.
    value->emitValue(emitter, storeType);
    if (index)
    {
        // A text value waits on the string stack while the element name is built after it.
        if (storeType == ResultText)
            emitter.emitWord(OpTextAdvance);
        emitElementName(emitter, variableName, index);
        emitter.emitWord(OpSelectVariableByTextCreate);
        // Drops the finished element name and brings the parked value back for the store. Numbers
        // were not parked on the string stack, so for them there is nothing to undo.
        if (storeType == ResultText)
            emitter.emitWord(OpTextRewindDrop);
    }
    else
    {
        emitter.emitWord(OpSelectVariableCreate);
        emitter.emitName(variableName);
    }
    switch (storeType)
    {
    case ResultInt:
        emitter.emitWord(OpStoreVariableInt);
        break;
    case ResultFloat:
        emitter.emitWord(OpStoreVariableFloat);
        break;
    case ResultText:
        emitter.emitWord(OpStoreVariableText);
        break;
    default:
        emitter.emitWord(OpStoreVariableCopy);
        break;
    }
    // The conversion applies to the result of the expression and not to the variable: an integer
    // assigned where text is wanted is stored as an integer first.
    return convert(emitter, storeType, request);
}

std::uint32_t AssignOpExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    preferredResult(); // derives operandType and opcode from op
    const bool isFloat = operandType == ResultFloat;
    registerName(variableName);
    // The right-hand value goes first and the variable's current value is loaded on top of it. For
    // x -= 3 that puts 3 below x, the same operand order as a binary x - 3.
    value->emitValue(emitter, operandType);
    if (index)
    {
        emitElementName(emitter, variableName, index);
        emitter.emitWord(OpSelectVariableByTextCreate);
    }
    else
    {
        emitter.emitWord(OpSelectVariableCreate);
        emitter.emitName(variableName);
    }
    emitter.emitWord(isFloat ? OpLoadVariableFloat : OpLoadVariableInt);
    // An operator without an operation must not turn into opcode 0.
    emitter.emitWord(operandType == ResultNone ? OpInvalid : opcode);
    emitter.emitWord(isFloat ? OpStoreVariableFloat : OpStoreVariableInt);
    return convert(emitter, operandType, request);
}

// ---------------------------------------------------------------------------
// Operators

std::uint32_t FloatBinaryExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    // The order also fixes when side effects happen: in f() - g(), g is called before f.
    right->emitValue(emitter, ResultFloat);
    left->emitValue(emitter, ResultFloat);
    // An operator that matches no case still emits a word, OpInvalid, so the code never holds an
    // arbitrary opcode.
    std::uint32_t code = OpInvalid;
    switch (op)
    {
    case '*':
        code = OpFloatMultiply;
        break;
    case '+':
        code = OpFloatAdd;
        break;
    case '-':
        code = OpFloatSubtract;
        break;
    case '/':
        code = OpFloatDivide;
        break;
    default:
        break;
    }
    emitter.emitWord(code);
    return convert(emitter, ResultFloat, request);
}

namespace
{
/// The operand type and opcode of an integer-result binary operator.
void intBinaryOperation(std::int32_t op, ResultType& operandType, std::uint32_t& opcode)
{
    // Integer operands are the default. Comparisons switch to float operands although their result
    // is an integer, because truncation would make 1.2 < 1.7 compare 1 with 1.
    operandType = ResultInt;
    switch (op)
    {
    case '<':
        operandType = ResultFloat, opcode = OpFloatLess;
        break;
    case '>':
        operandType = ResultFloat, opcode = OpFloatGreater;
        break;
    case ScriptOp::Equal:
        operandType = ResultFloat, opcode = OpFloatEqual;
        break;
    case ScriptOp::NotEqual:
        operandType = ResultFloat, opcode = OpFloatNotEqual;
        break;
    case ScriptOp::GreaterEqual:
        operandType = ResultFloat, opcode = OpFloatGreaterEqual;
        break;
    case ScriptOp::LessEqual:
        operandType = ResultFloat, opcode = OpFloatLessEqual;
        break;
    case '%':
        opcode = OpIntModulo;
        break;
    case '&':
        opcode = OpIntAnd;
        break;
    case '^':
        opcode = OpIntXor;
        break;
    case '|':
        opcode = OpIntOr;
        break;
    case ScriptOp::ShiftLeft:
        opcode = OpIntShiftLeft;
        break;
    case ScriptOp::ShiftRight:
        opcode = OpIntShiftRight;
        break;
    case ScriptOp::LogicalAnd:
        opcode = OpIntLogicalAnd;
        break;
    case ScriptOp::LogicalOr:
        opcode = OpIntLogicalOr;
        break;
    default:
        opcode = OpInvalid;
        break;
    }
}
} // namespace

std::uint32_t IntBinaryExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    // Short-circuit operators nested in their right operand (a || (b || c),
    // as every multi-value switch case becomes) are walked in a loop; each
    // skip lands after the last right operand, as the nested code would.
    std::vector<std::uint32_t> skips;
    // For a || (b || c) the code is a, jump, b, jump, c, and both jumps land behind c.
    IntBinaryExprNode* node = this;
    for (;;)
    {
        intBinaryOperation(node->op, node->operandType, node->opcode);
        // Can only be true for the first node, since the loop moves on to logical operators alone.
        // No skips exist then, and the usual right-before-left order applies.
        if (!isLogical(node->op))
        {
            node->right->emitValue(emitter, node->operandType);
            node->left->emitValue(emitter, node->operandType);
            emitter.emitWord(node->opcode);
            break;
        }
        // Here the left operand must be evaluated first, because it decides whether the right one
        // runs at all.
        node->left->emitValue(emitter, ResultInt);
        // The jump has to leave the tested value in place, as that value is the result when the
        // right operand is skipped: a && b with a equal to 0 yields that 0.
        emitter.emitWord(node->op == ScriptOp::LogicalAnd ? OpJumpIfIntZeroKeep : OpJumpIfIntNonzeroKeep);
        skips.push_back(emitter.emitWord(0));
        auto* inner = dynamic_cast<IntBinaryExprNode*>(node->right);
        if (inner && isLogical(inner->op))
        {
            node = inner;
            continue;
        }
        node->right->emitValue(emitter, ResultInt);
        break;
    }
    for (std::uint32_t skip : skips)
        emitter.addPatch(skip, emitter.position());
    return convert(emitter, ResultInt, request);
}

// Unlike the arithmetic operators, this emits the left side first and parks it as a separate
// string, so the right side does not overwrite it. The comparison yields the equal case, and the
// unequal operator adds a negation.
std::uint32_t StreqExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    left->emitValue(emitter, ResultText);
    emitter.emitWord(OpTextAdvanceTerminate);
    right->emitValue(emitter, ResultText);
    emitter.emitWord(OpTextCompare);
    if (!equal)
        emitter.emitWord(OpIntNot);
    return convert(emitter, ResultInt, request);
}

std::uint32_t StrcatExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    left->emitValue(emitter, ResultText);
    // A zero joinChar means plain concatenation. Otherwise the character is placed between the two
    // texts and the rewind joins all of it.
    if (joinChar)
    {
        emitter.emitWord(OpTextAdvanceChar);
        emitter.emitWord(word(joinChar));
    }
    else
    {
        emitter.emitWord(OpTextAdvance);
    }
    right->emitValue(emitter, ResultText);
    emitter.emitWord(OpTextRewind);
    // The joined text is turned into a number only when one is asked for; a text request or no
    // request adds nothing.
    if (request == ResultInt)
        emitter.emitWord(OpTextToInt);
    else if (request == ResultFloat)
        emitter.emitWord(OpTextToFloat);
    return emitter.position();
}

std::uint32_t CommaCatExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    left->emitValue(emitter, ResultText);
    emitter.emitWord(OpTextAdvanceUnderscore);
    right->emitValue(emitter, ResultText);
    emitter.emitWord(OpTextRewind);
    if (request == ResultInt || request == ResultFloat)
    {
        Con::warnLine("%s (%d): converting comma string to a number... probably wrong.", fileText(sourceFile),
                      line);
        emitter.emitWord(request == ResultInt ? OpTextToInt : OpTextToFloat);
    }
    return emitter.position();
}

// Both branches are emitted for the same requested type, so the value is in the same place
// whichever one ran when they meet again.
std::uint32_t ConditionalExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    intCondition = condition->preferredResult() == ResultInt;
    condition->emitValue(emitter, intCondition ? ResultInt : ResultFloat);
    emitter.emitWord(jumpIfZero(intCondition));
    const std::uint32_t skipTrue = emitter.emitWord(0);
    whenTrue->emitValue(emitter, request);
    emitter.emitWord(OpJump);
    const std::uint32_t skipFalse = emitter.emitWord(0);
    // Index skipFalse is the operand of the jump closing the true branch, so the false branch
    // begins one word later.
    emitter.addPatch(skipTrue, skipFalse + 1);
    whenFalse->emitValue(emitter, request);
    emitter.addPatch(skipFalse, emitter.position());
    return emitter.position();
}

std::uint32_t IntUnaryExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    intOperand = true;
    if (op == '!')
    {
        const ResultType preferred = operand->preferredResult();
        // Float and text operands of ! are tested as floats, since going through an integer would
        // turn 0.5 into 0 and make !0.5 true. Other operators work on integers.
        intOperand = preferred != ResultFloat && preferred != ResultText;
    }
    operand->emitValue(emitter, intOperand ? ResultInt : ResultFloat);
    if (op == '!')
        emitter.emitWord(intOperand ? OpIntNot : OpFloatNot);
    else if (op == '~')
        emitter.emitWord(OpIntComplement);
    return convert(emitter, ResultInt, request);
}

std::uint32_t FloatUnaryExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    operand->emitValue(emitter, ResultFloat);
    emitter.emitWord(OpFloatNegate);
    return convert(emitter, ResultFloat, request);
}

std::uint32_t TTagDerefNode::emitValue(CodeEmitter& emitter, ResultType)
{
    return emitter.position();
}

std::uint32_t TTagExprNode::emitValue(CodeEmitter& emitter, ResultType)
{
    return emitter.position();
}

// ---------------------------------------------------------------------------
// Calls and objects

std::uint32_t FuncCallExprNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    registerName(functionName);
    registerName(namespaceName);
    // The frame is opened before the arguments, so a call nested in one of them opens and uses a
    // frame of its own.
    emitter.emitWord(OpArgFrame);
    for (ExprNode* a = arguments; a; a = a->nextExpr())
        emitArgument(emitter, a);
    emitter.emitWord(callKind == CallKind::Plain ? OpCallLookup : OpCall);
    emitter.emitName(functionName);
    emitter.emitName(namespaceName);
    emitter.emitWord(static_cast<std::uint32_t>(callKind));
    // A call result is treated as text, so any other request, ResultNone included, goes through a
    // conversion.
    return convert(emitter, ResultText, request);
}

std::uint32_t SlotAccessNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    if (request == ResultNone)
        return emitter.position();
    registerName(slotName);
    if (index)
    {
        // The index is evaluated ahead of the object and parked, because the object's text would
        // otherwise overwrite it. Once the object and field are selected, the rewind below drops
        // the object text and exposes the index again.
        index->emitValue(emitter, ResultText);
        emitter.emitWord(OpTextAdvance);
    }
    object->emitValue(emitter, ResultText);
    emitter.emitWord(OpSelectObject);
    emitter.emitWord(OpSelectField);
    emitter.emitName(slotName);
    if (index)
    {
        emitter.emitWord(OpTextRewindDrop);
        emitter.emitWord(OpSelectFieldIndex);
    }
    switch (request)
    {
    case ResultInt:
        emitter.emitWord(OpLoadFieldInt);
        break;
    case ResultFloat:
        emitter.emitWord(OpLoadFieldFloat);
        break;
    case ResultText:
        emitter.emitWord(OpLoadFieldText);
        break;
    default:
        break;
    }
    return emitter.position();
}

std::uint32_t InternalSlotAccessNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    if (request == ResultNone)
        return emitter.position();
    object->emitValue(emitter, ResultText);
    emitter.emitWord(OpSelectObject);
    childName->emitValue(emitter, ResultText);
    emitter.emitWord(OpSelectChildObject);
    emitter.emitWord(recursive ? 1 : 0);
    // The lookup result counts as an integer, so a text or float request gets a conversion.
    return convert(emitter, ResultInt, request);
}

std::uint32_t SlotAssignNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    registerName(slotName);
    // Texts are stacked in the order value, index, object. For obj.f[i] = v the first rewind
    // uncovers i for the field index and the second uncovers v for the store, so each advance
    // needs its matching rewind.
    value->emitValue(emitter, ResultText);
    emitter.emitWord(OpTextAdvance);
    if (index)
    {
        index->emitValue(emitter, ResultText);
        emitter.emitWord(OpTextAdvance);
    }
    if (object)
    {
        object->emitValue(emitter, ResultText);
        emitter.emitWord(OpSelectObject);
    }
    else
    {
        // With no object expression the field belongs to the object under construction, as in the
        // field list of an ObjectDeclNode.
        emitter.emitWord(OpSelectNewObject);
    }
    emitter.emitWord(OpSelectField);
    emitter.emitName(slotName);
    if (index)
    {
        emitter.emitWord(OpTextRewindDrop);
        emitter.emitWord(OpSelectFieldIndex);
    }
    emitter.emitWord(OpTextRewindDrop);
    emitter.emitWord(OpStoreFieldText);
    // A value of -1 means the field was declared without a type, so no type opcode follows.
    if (fieldType != -1)
    {
        emitter.emitWord(OpSetFieldType);
        emitter.emitWord(word(fieldType));
    }
    return convert(emitter, ResultText, request);
}

std::uint32_t SlotAssignOpNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    preferredResult(); // derives operandType and opcode from op
    const bool isFloat = operandType == ResultFloat;
    registerName(slotName);
    // The value is emitted as operandType and not as text, so unlike SlotAssignNode it is not
    // parked, and only an index needs an advance and a rewind.
    value->emitValue(emitter, operandType);
    if (index)
    {
        index->emitValue(emitter, ResultText);
        emitter.emitWord(OpTextAdvance);
    }
    if (object)
    {
        object->emitValue(emitter, ResultText);
        emitter.emitWord(OpSelectObject);
    }
    else
    {
        emitter.emitWord(OpSelectNewObject);
    }
    emitter.emitWord(OpSelectField);
    emitter.emitName(slotName);
    if (index)
    {
        emitter.emitWord(OpTextRewindDrop);
        emitter.emitWord(OpSelectFieldIndex);
    }
    // Loads the field's current value on top of the right-hand value, which makes it the left
    // operand of the operation.
    emitter.emitWord(isFloat ? OpLoadFieldFloat : OpLoadFieldInt);
    emitter.emitWord(operandType == ResultNone ? OpInvalid : opcode);
    emitter.emitWord(isFloat ? OpStoreFieldFloat : OpStoreFieldInt);
    return convert(emitter, operandType, request);
}

std::uint32_t ObjectDeclNode::emitValue(CodeEmitter& emitter, ResultType request)
{
    // The 0 stands in for the new object's id until OpRegisterObject replaces it.
    emitter.emitWord(OpPushInt);
    emitter.emitWord(0);
    emitObject(emitter, true);
    return convert(emitter, ResultInt, request);
}

// Emits one object and, by recursion, its children. Only the outermost call is preceded by the
// placeholder id from emitValue; the root flag tells the opcodes which case they are in.
std::uint32_t ObjectDeclNode::emitObject(CodeEmitter& emitter, bool root)
{
    emitter.emitWord(OpArgFrame);
    // Class name and object name are the first two arguments in the frame, both as text; the
    // constructor arguments follow them.
    className->emitValue(emitter, ResultText);
    emitter.emitWord(OpArgText);
    objectName->emitValue(emitter, ResultText);
    emitter.emitWord(OpArgText);
    for (ExprNode* a = arguments; a; a = a->nextExpr())
        emitArgument(emitter, a);

    registerName(copySource);
    emitter.emitWord(OpNewObject);
    emitter.emitName(copySource);
    emitter.emitWord(isDatablock ? 1 : 0);
    emitter.emitWord(isInternalName ? 1 : 0);
    emitter.emitWord(isSingleton ? 1 : 0);
    emitter.emitWord(word(line));
    // The last operand of OpNewObject, patched at the end to the place where a failed creation
    // continues.
    const std::uint32_t failSlot = emitter.emitWord(0);

    // Fields come before OpRegisterObject, so they are already set when the object is registered.
    // Their results are unused, hence ResultNone.
    for (StmtNode* f = fields; f; f = f->next)
        static_cast<ExprNode*>(f)->emitValue(emitter, ResultNone);
    emitter.emitWord(OpRegisterObject);
    emitter.emitWord(root ? 1 : 0);
    // Children are emitted after their parent is registered and before it is closed, so they nest
    // inside its code. A failed parent therefore skips them too.
    for (StmtNode* c = children; c; c = c->next)
        static_cast<ObjectDeclNode*>(c)->emitObject(emitter, false);
    emitter.emitWord(OpCloseObject);
    emitter.emitWord(root || isDatablock ? 1 : 0);

    // A failed creation skips its fields, children and registration.
    failPosition = emitter.position();
    // Reached both after a normal close and after a failed creation, so it must stay outside the
    // skipped range.
    emitter.emitWord(OpFinishObject);
    emitter.addPatch(failSlot, failPosition);
    return emitter.position();
}
