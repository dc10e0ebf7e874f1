// Syntax tree of QuenorScript: the statement and expression nodes the parser
// builds and the compiler walks once to emit code.
//
// Every node, and every text a node copies, lives in compilerArena. Nothing is
// freed node by node: the arena is emptied as a whole around each compilation,
// so no pointer into a tree may be kept once its compilation ends, and node
// destructors never run (members are plain values and arena pointers only).
//
// Code generation adds its emitting operations (emitAsStatement on statements,
// emitValue on expressions) to these classes; the parser needs none of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/chunkAllocator.h"
#include "core/util/str.h"

class CodeEmitter;

/// What an expression is asked to leave behind, and what it naturally yields.
enum ResultType : std::int32_t
{
    ResultNone = 0,     ///< nothing; the value is discarded
    ResultInt = 1,      ///< a signed 64-bit integer on the integer stack
    ResultFloat = 2,    ///< a double on the float stack
    ResultText = 3,     ///< a text as the string stack's current string
    ResultVariable = 4, ///< left in the interpreter's current variable
};

enum class CallKind : std::int32_t
{
    Plain = 0,    ///< a global or Namespace::name function
    OnObject = 1, ///< a method; the object is the first argument
    ToParent = 2, ///< Parent::name inside a method
};

/// Operator codes of the two-character operators, shared with the lexer's
/// token codes. Single-character operators are stored as their character.
namespace ScriptOp
{
constexpr std::int32_t ShiftLeft = 304;
constexpr std::int32_t ShiftRight = 305;
constexpr std::int32_t Equal = 317;
constexpr std::int32_t NotEqual = 318;
constexpr std::int32_t GreaterEqual = 319;
constexpr std::int32_t LessEqual = 320;
constexpr std::int32_t LogicalAnd = 321;
constexpr std::int32_t LogicalOr = 322;
} // namespace ScriptOp

// ---------------------------------------------------------------------------
// Node storage

/// The storage of one compilation's tree and constant tables.
ChunkAllocator& compilerArena();
/// Bytes from compilerArena (aligned for any node).
void* compilerAlloc(std::size_t bytes);
/// Drops every block of compilerArena; every node and text made before is gone.
void freeCompilerArena();

/// The compile-time number of a text: the leading single-precision number,
/// else 1 for "true", else 0 (with a warning naming file and line unless the
/// text is "false" or there is no file).
double numberFromText(const char* text, InternedString sourceFile, std::int32_t line);

// ---------------------------------------------------------------------------
// Base classes

class StmtNode
{
public:
    /// Next statement of the list this node belongs to; also chains argument
    /// expressions, parameters, field assignments, child objects and case values.
    StmtNode* next = nullptr;
    /// The file the parser was reading when the node was made.
    InternedString sourceFile;
    std::int32_t line = 0;

    virtual ~StmtNode() = default;
    /// Emits the node as a statement; returns the position after its code.
    virtual std::uint32_t emitAsStatement(CodeEmitter& emitter) = 0;
    /// Tags a function declaration with the package it was declared in.
    virtual void assignPackage(InternedString packageName);
    /// Records a line-break pair: this node's line at the current position.
    void markLine(CodeEmitter& emitter) const;

protected:
    explicit StmtNode(std::int32_t lineNumber);
};

class ExprNode : public StmtNode
{
public:
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    /// Emits code leaving the value as request asks; returns the position after it.
    virtual std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) = 0;
    virtual ResultType preferredResult() = 0;

    ExprNode* nextExpr() const { return static_cast<ExprNode*>(next); }

protected:
    using StmtNode::StmtNode;
};

class BinaryExprNode : public ExprNode
{
public:
    std::int32_t op = 0;
    ExprNode* left = nullptr;
    ExprNode* right = nullptr;

protected:
    using ExprNode::ExprNode;
};

/// Appends node (which may head a list of its own) behind the last node of list.
void appendStatement(StmtNode* list, StmtNode* node);

// ---------------------------------------------------------------------------
// Statements

class BreakStmtNode : public StmtNode
{
public:
    static BreakStmtNode* make(std::int32_t line);
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    virtual String kindName();

private:
    using StmtNode::StmtNode;
};

class ContinueStmtNode : public StmtNode
{
public:
    static ContinueStmtNode* make(std::int32_t line);
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    virtual String kindName();

private:
    using StmtNode::StmtNode;
};

class ReturnStmtNode : public StmtNode
{
public:
    ExprNode* value = nullptr;

    static ReturnStmtNode* make(std::int32_t line, ExprNode* value);
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    virtual String kindName();

private:
    using StmtNode::StmtNode;
};

class IfStmtNode : public StmtNode
{
public:
    ExprNode* condition = nullptr;
    StmtNode* thenStatements = nullptr;
    StmtNode* elseStatements = nullptr;
    std::uint32_t endPosition = 0;
    std::uint32_t elsePosition = 0;
    bool intCondition = false;
    /// elseStatements is the next case of a lowered switch.
    bool chainsSwitchCases = false;

    static IfStmtNode* make(std::int32_t line, ExprNode* condition, StmtNode* thenStatements,
                            StmtNode* elseStatements, bool chainsSwitchCases);
    /// Turns a parsed case chain, whose conditions still hold the case value
    /// lists, into comparisons against switchValue (text or numeric).
    static void applySwitchValue(IfStmtNode* node, ExprNode* switchValue, bool textSwitch);
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    virtual String kindName();

private:
    using StmtNode::StmtNode;
};

class LoopStmtNode : public StmtNode
{
public:
    ExprNode* condition = nullptr;
    ExprNode* initExpr = nullptr;
    ExprNode* stepExpr = nullptr;
    StmtNode* body = nullptr;
    bool isDoWhile = false;
    std::uint32_t breakPosition = 0;
    std::uint32_t continuePosition = 0;
    std::uint32_t bodyPosition = 0;
    bool intCondition = false;

    /// A null condition loops forever (it becomes the integer 1).
    static LoopStmtNode* make(std::int32_t line, ExprNode* initExpr, ExprNode* condition, ExprNode* stepExpr,
                              StmtNode* body, bool isDoWhile);
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    virtual String kindName();

private:
    using StmtNode::StmtNode;
};

class IterStmtNode : public StmtNode
{
public:
    InternedString variableName;
    ExprNode* container = nullptr;
    StmtNode* body = nullptr;
    /// Iterate over the words of a text rather than the members of a set.
    bool overWords = false;

    static IterStmtNode* make(std::int32_t line, InternedString variableName, ExprNode* container,
                              StmtNode* body, bool overWords);

    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
private:
    using StmtNode::StmtNode;
};

class VarNode;

class FunctionDeclStmtNode : public StmtNode
{
public:
    InternedString functionName;
    VarNode* parameters = nullptr;
    StmtNode* body = nullptr;
    InternedString namespaceName;
    InternedString packageName;
    std::uint32_t endPosition = 0;
    std::uint32_t parameterCount = 0;

    static FunctionDeclStmtNode* make(std::int32_t line, InternedString functionName,
                                      InternedString namespaceName, VarNode* parameters, StmtNode* body);
    void assignPackage(InternedString package) override;
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    virtual String kindName();

private:
    using StmtNode::StmtNode;
};

class TTagSetStmtNode : public StmtNode
{
public:
    ExprNode* tagExpr = nullptr;
    ExprNode* valueExpr = nullptr;
    ExprNode* textExpr = nullptr;

    static TTagSetStmtNode* make(std::int32_t line, ExprNode* tagExpr, ExprNode* valueExpr,
                                 ExprNode* textExpr);
    std::uint32_t emitAsStatement(CodeEmitter& emitter) override;
    virtual String kindName();

private:
    using StmtNode::StmtNode;
};

// ---------------------------------------------------------------------------
// Expressions

class FloatBinaryExprNode : public BinaryExprNode
{
public:
    static FloatBinaryExprNode* make(std::int32_t line, std::int32_t op, ExprNode* left, ExprNode* right);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using BinaryExprNode::BinaryExprNode;
};

class IntBinaryExprNode : public BinaryExprNode
{
public:
    ResultType operandType = ResultNone;
    std::uint32_t opcode = 0;

    static IntBinaryExprNode* make(std::int32_t line, std::int32_t op, ExprNode* left, ExprNode* right);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using BinaryExprNode::BinaryExprNode;
};

class StreqExprNode : public BinaryExprNode
{
public:
    /// True for $=, false for !$=.
    bool equal = true;

    static StreqExprNode* make(std::int32_t line, ExprNode* left, ExprNode* right, bool equal);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using BinaryExprNode::BinaryExprNode;
};

class StrcatExprNode : public BinaryExprNode
{
public:
    /// 0 for a plain @, else the character placed between the two texts.
    std::int32_t joinChar = 0;

    static StrcatExprNode* make(std::int32_t line, ExprNode* left, ExprNode* right, std::int32_t joinChar);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using BinaryExprNode::BinaryExprNode;
};

/// Joins the parts of a multi-dimensional array index.
class CommaCatExprNode : public BinaryExprNode
{
public:
    static CommaCatExprNode* make(std::int32_t line, ExprNode* left, ExprNode* right);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using BinaryExprNode::BinaryExprNode;
};

class ConditionalExprNode : public ExprNode
{
public:
    ExprNode* condition = nullptr;
    ExprNode* whenTrue = nullptr;
    ExprNode* whenFalse = nullptr;
    bool intCondition = false;

    static ConditionalExprNode* make(std::int32_t line, ExprNode* condition, ExprNode* whenTrue,
                                     ExprNode* whenFalse);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class IntUnaryExprNode : public ExprNode
{
public:
    std::int32_t op = 0; ///< '!' or '~'
    ExprNode* operand = nullptr;
    bool intOperand = false;

    static IntUnaryExprNode* make(std::int32_t line, std::int32_t op, ExprNode* operand);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class FloatUnaryExprNode : public ExprNode
{
public:
    std::int32_t op = 0; ///< '-'
    ExprNode* operand = nullptr;

    static FloatUnaryExprNode* make(std::int32_t line, std::int32_t op, ExprNode* operand);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class VarNode : public ExprNode
{
public:
    /// Interned with its $ or % sigil.
    InternedString name;
    ExprNode* index = nullptr;

    static VarNode* make(std::int32_t line, InternedString name, ExprNode* index);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class IntNode : public ExprNode
{
public:
    std::int32_t value = 0;
    std::uint32_t tableOffset = 0;

    static IntNode* make(std::int32_t line, std::int32_t value);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class FloatNode : public ExprNode
{
public:
    double value = 0;
    std::uint32_t tableOffset = 0;

    static FloatNode* make(std::int32_t line, double value);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class StrConstNode : public ExprNode
{
public:
    /// Own copy in compilerArena.
    char* text = nullptr;
    double numberValue = 0;
    std::uint32_t tableOffset = 0;
    bool isTag = false;
    bool isDoc = false;

    static StrConstNode* make(std::int32_t line, const char* text, bool isTag, bool isDoc);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

/// A bare identifier used as a value.
class ConstantNode : public ExprNode
{
public:
    InternedString name;
    double numberValue = 0;
    std::uint32_t tableOffset = 0;

    static ConstantNode* make(std::int32_t line, InternedString name);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class AssignExprNode : public ExprNode
{
public:
    InternedString variableName;
    ExprNode* value = nullptr;
    ExprNode* index = nullptr;
    ResultType storeType = ResultNone;

    static AssignExprNode* make(std::int32_t line, InternedString variableName, ExprNode* index,
                                ExprNode* value);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

/// The operand type and opcode a compound assignment derives from its operator.
struct AssignOperation
{
    ResultType operandType;
    std::uint32_t opcode;
};
/// The mapping for op; {ResultNone, 0} for an operator that has none.
AssignOperation assignOperationFor(std::int32_t op);

class AssignOpExprNode : public ExprNode
{
public:
    InternedString variableName;
    ExprNode* value = nullptr;
    ExprNode* index = nullptr;
    std::int32_t op = 0;
    std::uint32_t opcode = 0;
    ResultType operandType = ResultNone;

    static AssignOpExprNode* make(std::int32_t line, InternedString variableName, ExprNode* index,
                                  ExprNode* value, std::int32_t op);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class TTagDerefNode : public ExprNode
{
public:
    ExprNode* operand = nullptr;

    static TTagDerefNode* make(std::int32_t line, ExprNode* operand);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class TTagExprNode : public ExprNode
{
public:
    ExprNode* operand = nullptr;

    static TTagExprNode* make(std::int32_t line, ExprNode* operand);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class FuncCallExprNode : public ExprNode
{
public:
    InternedString functionName;
    InternedString namespaceName;
    ExprNode* arguments = nullptr;
    CallKind callKind = CallKind::Plain;

    /// A method call when isMethod; otherwise a call to the parent namespace
    /// when namespaceName is "Parent" in any case; otherwise a plain call.
    static FuncCallExprNode* make(std::int32_t line, InternedString functionName,
                                  InternedString namespaceName, ExprNode* arguments, bool isMethod);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class SlotAccessNode : public ExprNode
{
public:
    ExprNode* object = nullptr;
    ExprNode* index = nullptr;
    InternedString slotName;

    static SlotAccessNode* make(std::int32_t line, ExprNode* object, ExprNode* index,
                                InternedString slotName);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class InternalSlotAccessNode : public ExprNode
{
public:
    ExprNode* object = nullptr;
    ExprNode* childName = nullptr;
    /// The --> form searches the whole subtree.
    bool recursive = false;

    static InternalSlotAccessNode* make(std::int32_t line, ExprNode* object, ExprNode* childName,
                                        bool recursive);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class SlotAssignNode : public ExprNode
{
public:
    /// Null inside an object declaration: the object being declared.
    ExprNode* object = nullptr;
    ExprNode* index = nullptr;
    InternedString slotName;
    ExprNode* value = nullptr;
    /// Console type id, -1 when the assignment names no type.
    std::int32_t fieldType = -1;

    static SlotAssignNode* make(std::int32_t line, ExprNode* object, ExprNode* index, InternedString slotName,
                                ExprNode* value, std::int32_t fieldType = -1);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class SlotAssignOpNode : public ExprNode
{
public:
    ExprNode* object = nullptr;
    ExprNode* index = nullptr;
    InternedString slotName;
    std::int32_t op = 0;
    ExprNode* value = nullptr;
    std::uint32_t opcode = 0;
    ResultType operandType = ResultNone;

    static SlotAssignOpNode* make(std::int32_t line, ExprNode* object, InternedString slotName,
                                  ExprNode* index, std::int32_t op, ExprNode* value);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

class ObjectDeclNode : public ExprNode
{
public:
    ExprNode* className = nullptr;
    /// The object whose fields are copied; the interned empty name when none.
    InternedString copySource;
    ExprNode* objectName = nullptr;
    ExprNode* arguments = nullptr;
    SlotAssignNode* fields = nullptr;
    ObjectDeclNode* children = nullptr;
    bool isDatablock = false;
    std::uint32_t failPosition = 0;
    /// The name is an internal name, not a global object name.
    bool isInternalName = false;
    bool isSingleton = false;

    static ObjectDeclNode* make(std::int32_t line, ExprNode* className, ExprNode* objectName,
                                ExprNode* arguments, InternedString copySource, SlotAssignNode* fields,
                                ObjectDeclNode* children, bool isDatablock, bool isInternalName,
                                bool isSingleton);
    std::uint32_t emitValue(CodeEmitter& emitter, ResultType request) override;
    ResultType preferredResult() override;
    /// Emits the declaration; a root leaves the new id on the integer stack.
    std::uint32_t emitObject(CodeEmitter& emitter, bool root);
    virtual String kindName();

private:
    using ExprNode::ExprNode;
};

/// Builds the test of one switch case: the switch value compared with the
/// first case value ($= for a text switch, == otherwise), or-ed with the
/// test of the remaining values chained behind it.
ExprNode* makeSwitchTest(ExprNode* switchValue, ExprNode* caseValues, bool textSwitch);
