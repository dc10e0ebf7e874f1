// Factories and parse-time operations of the script syntax tree.
#include "console/compiler/ast.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "console/compiler/scriptLexer.h"
#include "console/console.h"

namespace
{
// Each compilation builds one tree; a block holds a few hundred nodes.
constexpr std::size_t kCompilerArenaBlockSize = 16376;

/// Allocates a node in the arena and stamps it with the file being parsed.
template <class T>
T* makeNode(std::int32_t line)
{
    // A local derived type can call T's constructor even where T declares it protected, so node
    // types need not open construction to everyone for this helper to work.
    struct Access : T
    {
        explicit Access(std::int32_t l) : T(l) {}
    };
    // The object built is an Access but is handed out as a T, so the wrapper must add no storage
    // of its own.
    static_assert(sizeof(Access) == sizeof(T));
    // Placement new builds the node in arena memory that is given back as raw blocks, with no
    // destructor run per node. A node member that owned heap memory would therefore leak.
    T* node = new (compilerAlloc(sizeof(Access))) Access(line);
    // The name comes from the scanner's current state and not from a parameter, so a node has to
    // be made while its own file is still the one being scanned.
    node->sourceFile = getScanFileName();
    return node;
}
} // namespace

// A function-local static is built on first use, so the arena is ready even for a caller that runs
// during static initialisation. Nodes and the text copied by StrConstNode::make share this one
// instance.
ChunkAllocator& compilerArena()
{
    static ChunkAllocator arena(kCompilerArenaBlockSize);
    return arena;
}

void* compilerAlloc(std::size_t bytes)
{
    return compilerArena().alloc(bytes);
}

// Nodes and their copied strings go together, so call this when nothing refers to the tree any
// more. Pointers obtained from compilerAlloc before the call are dangling after it.
void freeCompilerArena()
{
    compilerArena().freeBlocks();
}

// Tries the text as a number first and as a truth word second. "12abc" gives 12 because strtof
// stops at the first character it cannot use, "TRUE" gives 1, "false" gives 0 silently, and
// "hello" gives 0 with a warning.
double numberFromText(const char* text, InternedString sourceFile, std::int32_t line)
{
    // Parsing in single precision and then widening means "0.1" becomes about 0.1000000015, not
    // the nearest double. This is the precision that OpTextToFloat has in the instruction table,
    // so changing one without the other would let the same text give two values.
    const double value = static_cast<double>(std::strtof(text, nullptr));
    // A nonzero result is proof that digits were read. Zero is ambiguous, since strtof also
    // returns it when nothing could be parsed, so that case goes on to the word checks. The text
    // "nan" is accepted as a number.
    if (value != 0 || std::isnan(value))
        return value;
    if (strcasecmp(text, "true") == 0)
        return 1;
    // A null source file silences the warning, which lets a caller convert text without reporting.
    // With a file given, a zero result is reported for whatever text is not "false", "0" included.
    if (strcasecmp(text, "false") != 0 && !sourceFile.isNull())
        Con::warnLine("%s (%d): string always evaluates to 0.", sourceFile.c_str(), line);
    return 0;
}

StmtNode::StmtNode(std::int32_t lineNumber) : line(lineNumber) {}

// Does nothing, for statements that keep no package name. FunctionDeclStmtNode has its own
// version, which stores the name.
void StmtNode::assignPackage(InternedString) {}

// Walks to the tail and links there, so the list must be non-null and the cost grows with its
// length. The link of the added node is left alone: a node that already heads a chain brings the
// whole chain along, and one that is already in the list would close a cycle.
void appendStatement(StmtNode* list, StmtNode* node)
{
    while (list->next)
        list = list->next;
    list->next = node;
}

// ---------------------------------------------------------------------------
// Statements

BreakStmtNode* BreakStmtNode::make(std::int32_t line)
{
    return makeNode<BreakStmtNode>(line);
}

ContinueStmtNode* ContinueStmtNode::make(std::int32_t line)
{
    return makeNode<ContinueStmtNode>(line);
}

ReturnStmtNode* ReturnStmtNode::make(std::int32_t line, ExprNode* value)
{
    ReturnStmtNode* node = makeNode<ReturnStmtNode>(line);
    node->value = value;
    return node;
}

// For a switch case, condition first holds the linked list of case values and not a test;
// applySwitchValue replaces it later. When chainsSwitchCases is set, elseStatements must be the
// IfStmtNode of the next case, because that function casts it without checking.
IfStmtNode* IfStmtNode::make(std::int32_t line, ExprNode* condition, StmtNode* thenStatements,
                             StmtNode* elseStatements, bool chainsSwitchCases)
{
    IfStmtNode* node = makeNode<IfStmtNode>(line);
    node->condition = condition;
    node->thenStatements = thenStatements;
    node->elseStatements = elseStatements;
    node->chainsSwitchCases = chainsSwitchCases;
    return node;
}

// Turns a list of case values into one nested test. For values 1, 2, 3 the result is (v == 1) ||
// ((v == 2) || (v == 3)), so the values are tested in source order. The list is used up, and an
// empty list gives null. The switchValue node becomes the left operand of each comparison, so the
// result shares that node and is not a strict tree.
ExprNode* makeSwitchTest(ExprNode* switchValue, ExprNode* caseValues, bool textSwitch)
{
    // Built from the last value back, so that a long case list costs no
    // recursion. Each value's list link is spent once it becomes an operand.
    ExprNode* reversed = nullptr;
    // Reverses the list in place: 1, 2, 3 becomes 3, 2, 1. The following value has to be read
    // before next is overwritten, or the remainder of the list would be lost.
    while (caseValues)
    {
        ExprNode* following = caseValues->nextExpr();
        caseValues->next = reversed;
        reversed = caseValues;
        caseValues = following;
    }
    ExprNode* rest = nullptr;
    while (reversed)
    {
        // Takes the values last to first. The link is read before it is cleared, and clearing it
        // keeps the operand from looking like the head of a longer list.
        ExprNode* value = reversed;
        reversed = value->nextExpr();
        value->next = nullptr;
        ExprNode* test;
        if (textSwitch)
            test = StreqExprNode::make(switchValue->line, switchValue, value, true);
        else
            test = IntBinaryExprNode::make(switchValue->line, ScriptOp::Equal, switchValue, value);
        // The last value becomes the innermost test by itself, and each earlier one is put to the
        // left of what exists so far. With 1, 2, 3, rest is first (v == 3), then (v == 2) || (v ==
        // 3), then the full test.
        rest = rest ? IntBinaryExprNode::make(test->line, ScriptOp::LogicalOr, test, rest) : test;
    }
    return rest;
}

// Completes a chain of cases once the switch value is known. Run it once per chain: it overwrites
// each condition, so a second run would take the finished test for a case value. A null node is
// accepted and does nothing.
void IfStmtNode::applySwitchValue(IfStmtNode* node, ExprNode* switchValue, bool textSwitch)
{
    while (node)
    {
        node->condition = makeSwitchTest(switchValue, node->condition, textSwitch);
        // The last case has a default body or nothing in elseStatements, not another case.
        // Stopping here keeps the cast below from treating an ordinary statement as an IfStmtNode.
        if (!node->chainsSwitchCases)
            break;
        node = static_cast<IfStmtNode*>(node->elseStatements);
    }
}

LoopStmtNode* LoopStmtNode::make(std::int32_t line, ExprNode* initExpr, ExprNode* condition,
                                 ExprNode* stepExpr, StmtNode* body, bool isDoWhile)
{
    LoopStmtNode* node = makeNode<LoopStmtNode>(line);
    node->initExpr = initExpr;
    // A loop written without a condition gets the constant 1, so it runs until something leaves
    // it, and condition is non-null in every node made here.
    node->condition = condition ? condition : IntNode::make(line, 1);
    node->stepExpr = stepExpr;
    node->body = body;
    node->isDoWhile = isDoWhile;
    return node;
}

IterStmtNode* IterStmtNode::make(std::int32_t line, InternedString variableName, ExprNode* container,
                                 StmtNode* body, bool overWords)
{
    IterStmtNode* node = makeNode<IterStmtNode>(line);
    node->variableName = variableName;
    node->container = container;
    node->body = body;
    node->overWords = overWords;
    return node;
}

// The package is not known to this factory. packageName is filled in by assignPackage, which has
// to run before anyone relies on that field.
FunctionDeclStmtNode* FunctionDeclStmtNode::make(std::int32_t line, InternedString functionName,
                                                 InternedString namespaceName, VarNode* parameters,
                                                 StmtNode* body)
{
    FunctionDeclStmtNode* node = makeNode<FunctionDeclStmtNode>(line);
    node->functionName = functionName;
    node->namespaceName = namespaceName;
    node->parameters = parameters;
    node->body = body;
    return node;
}

void FunctionDeclStmtNode::assignPackage(InternedString package)
{
    packageName = package;
}

TTagSetStmtNode* TTagSetStmtNode::make(std::int32_t line, ExprNode* tagExpr, ExprNode* valueExpr,
                                       ExprNode* textExpr)
{
    TTagSetStmtNode* node = makeNode<TTagSetStmtNode>(line);
    node->tagExpr = tagExpr;
    node->valueExpr = valueExpr;
    node->textExpr = textExpr;
    return node;
}

// ---------------------------------------------------------------------------
// Expressions

FloatBinaryExprNode* FloatBinaryExprNode::make(std::int32_t line, std::int32_t op, ExprNode* left,
                                               ExprNode* right)
{
    FloatBinaryExprNode* node = makeNode<FloatBinaryExprNode>(line);
    node->op = op;
    node->left = left;
    node->right = right;
    return node;
}

// The result is float whatever the operands prefer, so this does not ask them.
ResultType FloatBinaryExprNode::preferredResult()
{
    return ResultFloat;
}

IntBinaryExprNode* IntBinaryExprNode::make(std::int32_t line, std::int32_t op, ExprNode* left,
                                           ExprNode* right)
{
    IntBinaryExprNode* node = makeNode<IntBinaryExprNode>(line);
    node->op = op;
    node->left = left;
    node->right = right;
    return node;
}

// The comparisons and the LogicalOr nodes that makeSwitchTest builds both report an integer, so
// the nested test stays in one result type from the innermost level outwards.
ResultType IntBinaryExprNode::preferredResult()
{
    return ResultInt;
}

StreqExprNode* StreqExprNode::make(std::int32_t line, ExprNode* left, ExprNode* right, bool equal)
{
    StreqExprNode* node = makeNode<StreqExprNode>(line);
    node->left = left;
    node->right = right;
    node->equal = equal;
    return node;
}

// The operands are compared as text, but the outcome is a truth value, hence an integer. This lets
// a text comparison stand where makeSwitchTest would otherwise put an integer one.
ResultType StreqExprNode::preferredResult()
{
    return ResultInt;
}

StrcatExprNode* StrcatExprNode::make(std::int32_t line, ExprNode* left, ExprNode* right,
                                     std::int32_t joinChar)
{
    StrcatExprNode* node = makeNode<StrcatExprNode>(line);
    node->left = left;
    node->right = right;
    node->joinChar = joinChar;
    return node;
}

ResultType StrcatExprNode::preferredResult()
{
    return ResultText;
}

CommaCatExprNode* CommaCatExprNode::make(std::int32_t line, ExprNode* left, ExprNode* right)
{
    CommaCatExprNode* node = makeNode<CommaCatExprNode>(line);
    node->left = left;
    node->right = right;
    return node;
}

ResultType CommaCatExprNode::preferredResult()
{
    return ResultText;
}

ConditionalExprNode* ConditionalExprNode::make(std::int32_t line, ExprNode* condition, ExprNode* whenTrue,
                                               ExprNode* whenFalse)
{
    ConditionalExprNode* node = makeNode<ConditionalExprNode>(line);
    node->condition = condition;
    node->whenTrue = whenTrue;
    node->whenFalse = whenFalse;
    return node;
}

// The first branch decides for both, so c ? 1 : "a" reports an integer although the other branch
// prefers text. whenTrue must be non-null. If it is a compound assignment, this call also fills in
// that node's operandType and opcode.
ResultType ConditionalExprNode::preferredResult()
{
    return whenTrue->preferredResult();
}

IntUnaryExprNode* IntUnaryExprNode::make(std::int32_t line, std::int32_t op, ExprNode* operand)
{
    IntUnaryExprNode* node = makeNode<IntUnaryExprNode>(line);
    node->op = op;
    node->operand = operand;
    return node;
}

ResultType IntUnaryExprNode::preferredResult()
{
    return ResultInt;
}

FloatUnaryExprNode* FloatUnaryExprNode::make(std::int32_t line, std::int32_t op, ExprNode* operand)
{
    FloatUnaryExprNode* node = makeNode<FloatUnaryExprNode>(line);
    node->op = op;
    node->operand = operand;
    return node;
}

ResultType FloatUnaryExprNode::preferredResult()
{
    return ResultFloat;
}

VarNode* VarNode::make(std::int32_t line, InternedString name, ExprNode* index)
{
    VarNode* node = makeNode<VarNode>(line);
    node->name = name;
    node->index = index;
    return node;
}

// A variable has no type of its own at parse time; the instruction set can load it as int, float
// or text. ResultNone leaves that choice to whoever uses the value.
ResultType VarNode::preferredResult()
{
    return ResultNone;
}

IntNode* IntNode::make(std::int32_t line, std::int32_t value)
{
    IntNode* node = makeNode<IntNode>(line);
    node->value = value;
    return node;
}

ResultType IntNode::preferredResult()
{
    return ResultInt;
}

FloatNode* FloatNode::make(std::int32_t line, double value)
{
    FloatNode* node = makeNode<FloatNode>(line);
    node->value = value;
    return node;
}

ResultType FloatNode::preferredResult()
{
    return ResultFloat;
}

// Copies the text into the arena, so the caller may reuse its buffer at once and the copy lives as
// long as the node. The text must be non-null and zero-terminated.
StrConstNode* StrConstNode::make(std::int32_t line, const char* text, bool isTag, bool isDoc)
{
    StrConstNode* node = makeNode<StrConstNode>(line);
    // The count includes the terminating zero, so "abc" takes 4 bytes and memcpy carries the
    // terminator over.
    const std::size_t length = std::strlen(text) + 1;
    node->text = static_cast<char*>(compilerAlloc(length));
    std::memcpy(node->text, text, length);
    node->isTag = isTag;
    node->isDoc = isDoc;
    return node;
}

ResultType StrConstNode::preferredResult()
{
    return ResultText;
}

ConstantNode* ConstantNode::make(std::int32_t line, InternedString name)
{
    ConstantNode* node = makeNode<ConstantNode>(line);
    node->name = name;
    return node;
}

ResultType ConstantNode::preferredResult()
{
    return ResultText;
}

AssignExprNode* AssignExprNode::make(std::int32_t line, InternedString variableName, ExprNode* index,
                                     ExprNode* value)
{
    AssignExprNode* node = makeNode<AssignExprNode>(line);
    node->variableName = variableName;
    node->index = index;
    node->value = value;
    return node;
}

// Passes the question on to the assigned value, which must be non-null. In a = b = 3 the outer
// node asks the inner one, which asks the IntNode, so the answer is an integer. When the value is
// a plain variable the answer is ResultNone.
ResultType AssignExprNode::preferredResult()
{
    return value->preferredResult();
}

// Maps a compound operator to the type its operands need and the opcode that applies it. A
// single-character operator is identified by its character code, the two shifts by ScriptOp
// values. The opcodes are literals that repeat rows 22 to 25, 29, 30 and 33 to 36 of the
// instruction table, and the compiler does not compare the two.
AssignOperation assignOperationFor(std::int32_t op)
{
    // Opcode numbers are fixed by the instruction set.
    switch (op)
    {
    case '+':
        return {ResultFloat, 33};
    case '-':
        return {ResultFloat, 34};
    case '*':
        return {ResultFloat, 35};
    case '/':
        return {ResultFloat, 36};
    // Modulo works on integers although the other arithmetic operators are float: 7.9 %= 4 becomes
    // 7 mod 4, which is 3.
    case '%':
        return {ResultInt, 23};
    case '&':
        return {ResultInt, 24};
    case '^':
        return {ResultInt, 22};
    case '|':
        return {ResultInt, 25};
    case ScriptOp::ShiftLeft:
        return {ResultInt, 30};
    case ScriptOp::ShiftRight:
        return {ResultInt, 29};
    // ResultNone is what marks an operator without a compound form. The 0 beside it cannot serve
    // as the mark, since 0 is also the number of OpDefineFunction.
    default:
        return {ResultNone, 0};
    }
}

AssignOpExprNode* AssignOpExprNode::make(std::int32_t line, InternedString variableName, ExprNode* index,
                                         ExprNode* value, std::int32_t op)
{
    AssignOpExprNode* node = makeNode<AssignOpExprNode>(line);
    node->variableName = variableName;
    node->index = index;
    node->value = value;
    node->op = op;
    return node;
}

// More than a query: it stores operandType and opcode in the node, which make leaves unset. It
// must therefore run before either field is read. Repeating it is harmless, because the answer
// depends on op alone.
ResultType AssignOpExprNode::preferredResult()
{
    const AssignOperation operation = assignOperationFor(op);
    operandType = operation.operandType;
    opcode = operation.opcode;
    return operandType;
}

TTagDerefNode* TTagDerefNode::make(std::int32_t line, ExprNode* operand)
{
    TTagDerefNode* node = makeNode<TTagDerefNode>(line);
    node->operand = operand;
    return node;
}

ResultType TTagDerefNode::preferredResult()
{
    return ResultNone;
}

TTagExprNode* TTagExprNode::make(std::int32_t line, ExprNode* operand)
{
    TTagExprNode* node = makeNode<TTagExprNode>(line);
    node->operand = operand;
    return node;
}

ResultType TTagExprNode::preferredResult()
{
    return ResultNone;
}

// Decides the call kind while the node is built. A method call is OnObject whatever the namespace
// says; otherwise the namespace "Parent", in any letter case, gives ToParent, and everything else
// is Plain. The null check has to come before c_str is compared, since a plain call may have no
// namespace.
FuncCallExprNode* FuncCallExprNode::make(std::int32_t line, InternedString functionName,
                                         InternedString namespaceName, ExprNode* arguments, bool isMethod)
{
    FuncCallExprNode* node = makeNode<FuncCallExprNode>(line);
    node->functionName = functionName;
    node->namespaceName = namespaceName;
    node->arguments = arguments;
    if (isMethod)
        node->callKind = CallKind::OnObject;
    else if (!namespaceName.isNull() && strcasecmp(namespaceName.c_str(), "Parent") == 0)
        node->callKind = CallKind::ToParent;
    else
        node->callKind = CallKind::Plain;
    return node;
}

ResultType FuncCallExprNode::preferredResult()
{
    return ResultText;
}

SlotAccessNode* SlotAccessNode::make(std::int32_t line, ExprNode* object, ExprNode* index,
                                     InternedString slotName)
{
    SlotAccessNode* node = makeNode<SlotAccessNode>(line);
    node->object = object;
    node->index = index;
    node->slotName = slotName;
    return node;
}

ResultType SlotAccessNode::preferredResult()
{
    return ResultNone;
}

InternalSlotAccessNode* InternalSlotAccessNode::make(std::int32_t line, ExprNode* object, ExprNode* childName,
                                                     bool recursive)
{
    InternalSlotAccessNode* node = makeNode<InternalSlotAccessNode>(line);
    node->object = object;
    node->childName = childName;
    node->recursive = recursive;
    return node;
}

// The child is delivered as an object id on the integer stack, with 0 for no match, as
// OpSelectChildObject describes.
ResultType InternalSlotAccessNode::preferredResult()
{
    return ResultInt;
}

// object and index are neighbours of the same type, so swapping them at a call compiles without
// complaint. SlotAssignOpNode::make takes the slot name before the index instead.
SlotAssignNode* SlotAssignNode::make(std::int32_t line, ExprNode* object, ExprNode* index,
                                     InternedString slotName, ExprNode* value, std::int32_t fieldType)
{
    SlotAssignNode* node = makeNode<SlotAssignNode>(line);
    node->object = object;
    node->index = index;
    node->slotName = slotName;
    node->value = value;
    node->fieldType = fieldType;
    return node;
}

// Reports text even when the value is a number, unlike AssignExprNode, because a field store first
// turns the number into the current text.
ResultType SlotAssignNode::preferredResult()
{
    return ResultText;
}

SlotAssignOpNode* SlotAssignOpNode::make(std::int32_t line, ExprNode* object, InternedString slotName,
                                         ExprNode* index, std::int32_t op, ExprNode* value)
{
    SlotAssignOpNode* node = makeNode<SlotAssignOpNode>(line);
    node->object = object;
    node->slotName = slotName;
    node->index = index;
    node->op = op;
    node->value = value;
    return node;
}

// Stores operandType and opcode as a side effect, under the same order rule as
// AssignOpExprNode::preferredResult.
ResultType SlotAssignOpNode::preferredResult()
{
    const AssignOperation operation = assignOperationFor(op);
    operandType = operation.operandType;
    opcode = operation.opcode;
    return operandType;
}

// className, objectName and arguments share a type, and so do the three flags, so the compiler
// cannot catch a wrong order within either group. fields and children are kept as the pointers
// given, not copied.
ObjectDeclNode* ObjectDeclNode::make(std::int32_t line, ExprNode* className, ExprNode* objectName,
                                     ExprNode* arguments, InternedString copySource, SlotAssignNode* fields,
                                     ObjectDeclNode* children, bool isDatablock, bool isInternalName,
                                     bool isSingleton)
{
    ObjectDeclNode* node = makeNode<ObjectDeclNode>(line);
    node->className = className;
    node->objectName = objectName;
    node->arguments = arguments;
    // A null name is replaced by the interned empty name, so users of the node find a real name
    // here and need no null check.
    node->copySource = copySource.isNull() ? StringTable::get().getEmptyName() : copySource;
    node->fields = fields;
    node->children = children;
    node->isDatablock = isDatablock;
    node->isInternalName = isInternalName;
    node->isSingleton = isSingleton;
    return node;
}

// An object declaration used as an expression yields the id of the object, which is an integer.
ResultType ObjectDeclNode::preferredResult()
{
    return ResultInt;
}

// ---------------------------------------------------------------------------
// Kind names

String BreakStmtNode::kindName()
{
    return "BreakStmtNode";
}

String ContinueStmtNode::kindName()
{
    return "ContinueStmtNode";
}

String ReturnStmtNode::kindName()
{
    return "ReturnStmtNode";
}

String IfStmtNode::kindName()
{
    return "IfStmtNode";
}

String LoopStmtNode::kindName()
{
    return "LoopStmtNode";
}

String FunctionDeclStmtNode::kindName()
{
    return "FunctionDeclStmtNode";
}

String TTagSetStmtNode::kindName()
{
    return "TTagSetStmtNode";
}

String FloatBinaryExprNode::kindName()
{
    return "FloatBinaryExprNode";
}

String IntBinaryExprNode::kindName()
{
    return "IntBinaryExprNode";
}

String StreqExprNode::kindName()
{
    return "StreqExprNode";
}

String StrcatExprNode::kindName()
{
    return "StrcatExprNode";
}

String CommaCatExprNode::kindName()
{
    return "CommaCatExprNode";
}

String ConditionalExprNode::kindName()
{
    return "ConditionalExprNode";
}

String IntUnaryExprNode::kindName()
{
    return "IntUnaryExprNode";
}

String FloatUnaryExprNode::kindName()
{
    return "FloatUnaryExprNode";
}

String VarNode::kindName()
{
    return "VarNode";
}

String IntNode::kindName()
{
    return "IntNode";
}

String FloatNode::kindName()
{
    return "FloatNode";
}

String StrConstNode::kindName()
{
    return "StrConstNode";
}

String ConstantNode::kindName()
{
    return "ConstantNode";
}

String AssignExprNode::kindName()
{
    return "AssignExprNode";
}

String AssignOpExprNode::kindName()
{
    return "AssignOpExprNode";
}

String TTagDerefNode::kindName()
{
    return "TTagDerefNode";
}

String TTagExprNode::kindName()
{
    return "TTagExprNode";
}

String FuncCallExprNode::kindName()
{
    return "FuncCallExprNode";
}

String SlotAccessNode::kindName()
{
    return "SlotAccessNode";
}

String InternalSlotAccessNode::kindName()
{
    return "InternalSlotAccessNode";
}

String SlotAssignNode::kindName()
{
    return "SlotAssignNode";
}

String SlotAssignOpNode::kindName()
{
    return "SlotAssignOpNode";
}

String ObjectDeclNode::kindName()
{
    return "ObjectDeclNode";
}
