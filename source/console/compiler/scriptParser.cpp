// Recursive-descent parser of QuenorScript and the script error report.
//
// Each parse function starts with the rule it parses. A syntax error unwinds
// the whole parse at once through a private exception that never leaves
// parseScript. Nesting is bounded by the count of kMaxParseStackEntries
// (scriptParser.h), the same in every build: each nested construct costs
// entries by the machine stack its parse and the compiler's walk of its tree
// take, and chains built in loops count against it too. The machine stack the
// parse has used is checked as well, as a guard no input reaches in a build
// optimised at least as far as the test build; no input can overflow the
// real stack here or in the compiler's walk of the tree.
#include "console/compiler/scriptParser.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/compiler/ast.h"
#include "console/compiler/scriptLexer.h"
#include "console/console.h"

namespace
{
/// Machine stack a parse may use: a guard behind the count of entries, well
/// inside the main thread's stack. Input nested to the count's limit uses
/// about 5 MB in sanitizer builds, whose frames are several times larger.
constexpr std::uintptr_t kMaxParseStackBytes = 6u << 20;

/// What a nested construct costs of kMaxParseStackEntries: about the
/// machine stack its parse and its compile take, in units of an operator
/// prefix's ('!', '-', '~', '*'), the cheapest. An expression in
/// parentheses, brackets or a call's arguments, or on the right of an
/// assignment, runs the whole chain of parse functions once more; a
/// statement in a block runs the statement and the block parse.
constexpr std::int32_t kPrefixCost = 1;
constexpr std::int32_t kExpressionCost = 6;
constexpr std::int32_t kStatementCost = 4;
constexpr std::int32_t kBlockCost = 4;
constexpr std::int32_t kObjectCost = 4;

StmtNode* gStatements = nullptr;
FunctionDeclStmtNode* gAnonymousFunctions = nullptr;
std::uint32_t gAnonymousFunctionCounter = 0;
bool gSyntaxError = false;
std::int32_t gScriptErrorHash = 1000;
const ScriptErrorVariables* gErrorVariables = nullptr;

enum class ParseFailure
{
    Syntax,
    StackOverflow,
};

/// An expression and whether the grammar lets it stand as a statement (a
/// call, an assignment, an object declaration or an assert).
struct Expr
{
    ExprNode* node = nullptr;
    bool isStatement = false;
};

class Parser
{
public:
    Parser() : mStackBase(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0))) {}

    // program -> decls
    // decls -> nothing | decls decl
    void parseProgram()
    {
        // Each parse starts from empty lists: what an earlier parse left is not this text's.
        clearParseResults();
        StmtNode* tail = nullptr;
        while (peek() != ScriptToken::End)
        {
            StmtNode* decl = parseDecl();
            if (!decl)
                continue;
            if (!gStatements)
                gStatements = decl;
            else
                tail->next = decl;
            tail = decl;
            while (tail->next)
                tail = tail->next;
        }
        // A malformed escape ended the stream early: the rest of the text was
        // never read, so the text cannot count as accepted.
        if (scanStreamWasCut() && !scanReportedError())
            fail();
    }

private:
    // ---- tokens --------------------------------------------------------------

    /// The lookahead token, scanned only when first asked for.
    std::int32_t peek()
    {
        if (!mHaveToken)
        {
            mToken = scanScriptToken();
            if (mToken < 0)
                mToken = ScriptToken::End;
            mValue = getScanToken();
            mHaveToken = true;
        }
        return mToken;
    }

    ScanToken take()
    {
        peek();
        mHaveToken = false;
        return mValue;
    }

    bool accept(std::int32_t token)
    {
        if (peek() != token)
            return false;
        take();
        return true;
    }

    ScanToken expect(std::int32_t token)
    {
        if (peek() != token)
            fail();
        return take();
    }

    [[noreturn]] void fail()
    {
        scriptParseError("parse error");
        throw ParseFailure::Syntax;
    }

    [[noreturn]] static void overflow()
    {
        scriptParseError("parser stack overflow");
        throw ParseFailure::StackOverflow;
    }

    /// Constructs built in a loop (operator chains, field and call chains,
    /// index lists, switch cases and case values) nest their nodes as deep as
    /// they are long, and the compiler walks trees recursively: their length
    /// counts against the same limit as nesting.
    void checkChain(std::int32_t length) const
    {
        if (length > kMaxParseStackEntries - mDepth)
            overflow();
    }

    // ---- nesting bound -------------------------------------------------------

    class Nesting
    {
    public:
        Nesting(Parser& parser, std::int32_t cost) : mParser(parser), mCost(cost)
        {
            const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
            const std::uintptr_t used =
                here < parser.mStackBase ? parser.mStackBase - here : here - parser.mStackBase;
            parser.mDepth += cost;
            if (parser.mDepth > kMaxParseStackEntries || used > kMaxParseStackBytes)
                overflow();
        }
        ~Nesting() { mParser.mDepth -= mCost; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& mParser;
        std::int32_t mCost;
    };

    // ---- declarations --------------------------------------------------------

    // decl -> stmt | fndecl | package
    StmtNode* parseDecl()
    {
        if (peek() == ScriptToken::Package)
            return parsePackage();
        return parseStatement(true);
    }

    // package -> PACKAGE IDENT '{' fndecls '}' ';'
    // fndecls -> fndecl | fndecls fndecl
    StmtNode* parsePackage()
    {
        take();
        const InternedString packageName = expect(ScriptToken::Ident).name;
        expect('{');
        StmtNode* first = nullptr;
        StmtNode* tail = nullptr;
        do
        {
            const std::int32_t line = expect(ScriptToken::Function).line;
            StmtNode* function = parseFunctionDecl(line);
            function->assignPackage(packageName);
            if (!first)
                first = function;
            else
                tail->next = function;
            tail = function;
        } while (peek() != '}');
        take();
        expect(';');
        return first;
    }

    // fndecl -> FUNCTION IDENT '(' params ')' '{' stmts '}'
    //         | FUNCTION IDENT '::' IDENT '(' params ')' '{' stmts '}'
    // (the FUNCTION keyword is already taken)
    FunctionDeclStmtNode* parseFunctionDecl(std::int32_t line)
    {
        InternedString name = expect(ScriptToken::Ident).name;
        InternedString namespaceName;
        if (accept(ScriptToken::ColonColon))
        {
            namespaceName = name;
            name = expect(ScriptToken::Ident).name;
        }
        expect('(');
        VarNode* parameters = parseParameters();
        expect(')');
        expect('{');
        StmtNode* body = parseStatementsUntil('}');
        take();
        return FunctionDeclStmtNode::make(line, name, namespaceName, parameters, body);
    }

    // params -> nothing | paramlist
    // paramlist -> VAR | paramlist ',' VAR
    VarNode* parseParameters()
    {
        if (peek() != ScriptToken::Var)
            return nullptr;
        VarNode* first = nullptr;
        VarNode* tail = nullptr;
        do
        {
            const ScanToken var = expect(ScriptToken::Var);
            VarNode* parameter = VarNode::make(var.line, var.name, nullptr);
            if (!first)
                first = parameter;
            else
                tail->next = parameter;
            tail = parameter;
        } while (accept(','));
        return first;
    }

    // ---- statements ----------------------------------------------------------

    // stmts -> nothing | stmts stmt   (ended by the given token, not taken)
    StmtNode* parseStatementsUntil(std::int32_t endToken)
    {
        StmtNode* first = nullptr;
        StmtNode* tail = nullptr;
        while (peek() != endToken)
        {
            StmtNode* statement = parseStatement(false);
            if (!statement)
                continue;
            if (!first)
                first = statement;
            else
                tail->next = statement;
            tail = statement;
        }
        return first;
    }

    // Case bodies end at the next case, the default part or the closing brace.
    StmtNode* parseCaseBody()
    {
        StmtNode* first = nullptr;
        StmtNode* tail = nullptr;
        for (std::int32_t t = peek(); t != ScriptToken::Case && t != ScriptToken::Default && t != '}';
             t = peek())
        {
            StmtNode* statement = parseStatement(false);
            if (!statement)
                continue;
            if (!first)
                first = statement;
            else
                tail->next = statement;
            tail = statement;
        }
        return first;
    }

    // stmt -> if | while | for | foreach | datablock | switch
    //       | BREAK ';' | CONTINUE ';' | RETURN ';' | RETURN expr ';'
    //       | stmtexpr ';' | DOCBLOCK
    // At the top level a FUNCTION followed by a name starts a fndecl instead.
    // Returns null for a statement that makes no node (assert).
    StmtNode* parseStatement(bool topLevel)
    {
        Nesting nesting(*this, kStatementCost);
        switch (peek())
        {
        case ScriptToken::If:
            return parseIf();
        case ScriptToken::While:
            return parseWhile();
        case ScriptToken::Do:
            return parseDoWhile();
        case ScriptToken::For:
            return parseFor();
        case ScriptToken::Foreach:
        case ScriptToken::ForeachStr:
            return parseForeach();
        case ScriptToken::Datablock:
            return parseDatablock();
        case ScriptToken::Switch:
        case ScriptToken::SwitchStr:
            return parseSwitch();
        case ScriptToken::Continue:
        {
            const std::int32_t line = take().line;
            expect(';');
            return ContinueStmtNode::make(line);
        }
        case ScriptToken::Return:
        {
            const std::int32_t line = take().line;
            if (accept(';'))
                return ReturnStmtNode::make(line, nullptr);
            ExprNode* value = parseValue();
            expect(';');
            return ReturnStmtNode::make(line, value);
        }
        case ScriptToken::DocBlock:
        {
            const ScanToken doc = take();
            return StrConstNode::make(doc.line, doc.text, false, true);
        }
        case ScriptToken::Break:
        {
            const std::int32_t line = take().line;
            if (accept(';'))
                return BreakStmtNode::make(line);
            // Otherwise break is the text "break" starting an expression.
            Expr start{ConstantNode::make(line, StringTable::get().insert("break")), false};
            return finishExpressionStatement(parseExpressionFrom(start));
        }
        case ScriptToken::Function:
        {
            const std::int32_t line = take().line;
            if (topLevel && peek() == ScriptToken::Ident)
                return parseFunctionDecl(line);
            return finishExpressionStatement(parseExpressionFrom(parseAnonymousFunction(line)));
        }
        default:
            return finishExpressionStatement(parseExpression(1, true));
        }
    }

    StmtNode* finishExpressionStatement(const Expr& e)
    {
        if (!e.isStatement)
            fail();
        expect(';');
        return e.node;
    }

    // block -> '{' stmts '}' | stmt
    StmtNode* parseBlock()
    {
        Nesting nesting(*this, kBlockCost);
        if (!accept('{'))
            return parseStatement(false);
        StmtNode* statements = parseStatementsUntil('}');
        take();
        return statements;
    }

    // if -> IF '(' expr ')' block | IF '(' expr ')' block ELSE block
    // An else block that is one more if (an else-if chain) is parsed in this
    // loop, not by recursion, and nests nothing: the compiler emits such a
    // chain in a loop too.
    StmtNode* parseIf()
    {
        IfStmtNode* first = nullptr;
        IfStmtNode* last = nullptr;
        for (;;)
        {
            const std::int32_t line = take().line;
            expect('(');
            ExprNode* condition = parseValue();
            expect(')');
            StmtNode* thenStatements = parseBlock();
            IfStmtNode* node = IfStmtNode::make(line, condition, thenStatements, nullptr, false);
            if (last)
                last->elseStatements = node;
            else
                first = node;
            last = node;
            if (!accept(ScriptToken::Else))
                return first;
            if (peek() != ScriptToken::If)
            {
                last->elseStatements = parseBlock();
                return first;
            }
        }
    }

    // while -> WHILE '(' expr ')' block
    StmtNode* parseWhile()
    {
        const std::int32_t line = take().line;
        expect('(');
        ExprNode* condition = parseValue();
        expect(')');
        StmtNode* body = parseBlock();
        return LoopStmtNode::make(line, nullptr, condition, nullptr, body, false);
    }

    // while -> DO block WHILE '(' expr ')'
    StmtNode* parseDoWhile()
    {
        const std::int32_t line = take().line;
        StmtNode* body = parseBlock();
        expect(ScriptToken::While);
        expect('(');
        ExprNode* condition = parseValue();
        expect(')');
        return LoopStmtNode::make(line, nullptr, condition, nullptr, body, true);
    }

    // for -> FOR '(' [expr] ';' [expr] ';' [expr] ')' block
    StmtNode* parseFor()
    {
        const std::int32_t line = take().line;
        expect('(');
        ExprNode* init = peek() == ';' ? nullptr : parseValue();
        expect(';');
        ExprNode* condition = peek() == ';' ? nullptr : parseValue();
        expect(';');
        ExprNode* step = peek() == ')' ? nullptr : parseValue();
        expect(')');
        StmtNode* body = parseBlock();
        return LoopStmtNode::make(line, init, condition, step, body, false);
    }

    // foreach -> FOREACH '(' VAR IN expr ')' block | FOREACH$ '(' VAR IN expr ')' block
    StmtNode* parseForeach()
    {
        const bool overWords = peek() == ScriptToken::ForeachStr;
        const std::int32_t line = take().line;
        expect('(');
        const InternedString variable = expect(ScriptToken::Var).name;
        expect(ScriptToken::In);
        ExprNode* container = parseValue();
        expect(')');
        StmtNode* body = parseBlock();
        return IterStmtNode::make(line, variable, container, body, overWords);
    }

    // switch -> SWITCH '(' expr ')' '{' cases '}' | SWITCH$ '(' expr ')' '{' cases '}'
    // cases -> CASE values ':' stmts
    //        | CASE values ':' stmts DEFAULT ':' stmts
    //        | CASE values ':' stmts cases
    // values -> expr | values OR expr
    StmtNode* parseSwitch()
    {
        const bool textSwitch = peek() == ScriptToken::SwitchStr;
        take();
        expect('(');
        ExprNode* switchValue = parseValue();
        expect(')');
        expect('{');
        // The case chain is right-nested; it is built in a loop so that a long
        // switch costs no stack.
        IfStmtNode* first = nullptr;
        IfStmtNode* previous = nullptr;
        std::int32_t caseCount = 0;
        do
        {
            checkChain(++caseCount);
            const std::int32_t line = expect(ScriptToken::Case).line;
            ExprNode* values = parseValue();
            ExprNode* lastValue = values;
            std::int32_t valueCount = 1;
            while (accept(ScriptToken::Or))
            {
                checkChain(++valueCount);
                ExprNode* value = parseValue();
                lastValue->next = value;
                lastValue = value;
            }
            expect(':');
            StmtNode* body = parseCaseBody();
            StmtNode* defaultBody = nullptr;
            if (accept(ScriptToken::Default))
            {
                expect(':');
                defaultBody = parseStatementsUntil('}');
            }
            IfStmtNode* node = IfStmtNode::make(line, values, body, defaultBody, false);
            if (!first)
                first = node;
            else
            {
                previous->elseStatements = node;
                previous->chainsSwitchCases = true;
            }
            previous = node;
        } while (peek() != '}');
        take();
        IfStmtNode::applySwitchValue(first, switchValue, textSwitch);
        return first;
    }

    // datablock -> DATABLOCK class '(' expr parent ')' '{' fields '}' ';'
    StmtNode* parseDatablock()
    {
        const std::int32_t line = take().line;
        ExprNode* className = parseClassName();
        expect('(');
        ExprNode* name = parseValue();
        const InternedString copySource = parseParent();
        expect(')');
        expect('{');
        SlotAssignNode* fields = parseFields();
        expect('}');
        expect(';');
        return ObjectDeclNode::make(line, className, name, nullptr, copySource, fields, nullptr, true, false,
                                    false);
    }

    // ---- object declarations -------------------------------------------------

    // objdecl -> NEW class '(' name parent args ')' ['{' objbody '}']
    //          | NEW class '(' '[' name ']' parent args ')' ['{' objbody '}']
    //          | SINGLETON class '(' name parent args ')' ['{' objbody '}']
    // objbody -> nothing | fieldlist | subobjs | fieldlist subobjs
    // subobjs -> objdecl ';' | subobjs objdecl ';'
    ObjectDeclNode* parseObjectDecl()
    {
        Nesting nesting(*this, kObjectCost);
        const bool isSingleton = peek() == ScriptToken::Singleton;
        const std::int32_t line = take().line;
        ExprNode* className = parseClassName();
        expect('(');
        bool isInternalName = false;
        ExprNode* name;
        if (accept('['))
        {
            isInternalName = true;
            name = parseName(']');
            expect(']');
        }
        else
            name = parseName(0);
        const InternedString copySource = parseParent();
        ExprNode* arguments = nullptr;
        if (accept(','))
            arguments = parseExpressionList();
        expect(')');
        SlotAssignNode* fields = nullptr;
        ObjectDeclNode* children = nullptr;
        if (accept('{'))
        {
            fields = parseFields();
            ObjectDeclNode* tail = nullptr;
            while (peek() == ScriptToken::New || peek() == ScriptToken::Singleton)
            {
                ObjectDeclNode* child = parseObjectDecl();
                expect(';');
                if (!children)
                    children = child;
                else
                    tail->next = child;
                tail = child;
            }
            expect('}');
        }
        return ObjectDeclNode::make(line, className, name, arguments, copySource, fields, children, false,
                                    isInternalName, isSingleton);
    }

    // name -> nothing | expr
    ExprNode* parseName(std::int32_t closing)
    {
        const std::int32_t t = peek();
        if (t == ')' || t == ':' || t == ',' || (closing && t == closing))
            return StrConstNode::make(getScanLine(), "", false, false);
        return parseValue();
    }

    // parent -> nothing | ':' IDENT
    InternedString parseParent()
    {
        if (!accept(':'))
            return InternedString();
        return expect(ScriptToken::Ident).name;
    }

    // class -> IDENT | '(' expr ')'
    ExprNode* parseClassName()
    {
        if (peek() == ScriptToken::Ident)
        {
            const ScanToken ident = take();
            return ConstantNode::make(ident.line, ident.name);
        }
        expect('(');
        ExprNode* name = parseValue();
        expect(')');
        return name;
    }

    // fields -> nothing | fieldlist
    // fieldlist -> field | fieldlist field
    // field -> IDENT '=' expr ';' | IDENT '[' index ']' '=' expr ';'
    //        | TYPEIDENT IDENT '=' expr ';' | TYPEIDENT IDENT '[' index ']' '=' expr ';'
    //        | DATABLOCK '=' expr ';'
    SlotAssignNode* parseFields()
    {
        SlotAssignNode* first = nullptr;
        SlotAssignNode* tail = nullptr;
        for (;;)
        {
            const std::int32_t t = peek();
            if (t != ScriptToken::Ident && t != ScriptToken::TypeIdent && t != ScriptToken::Datablock)
                break;
            const ScanToken start = take();
            std::int32_t fieldType = -1;
            InternedString fieldName;
            ExprNode* index = nullptr;
            if (t == ScriptToken::Datablock)
                fieldName = StringTable::get().insert("datablock");
            else
            {
                if (t == ScriptToken::TypeIdent)
                {
                    fieldType = start.intValue;
                    fieldName = expect(ScriptToken::Ident).name;
                }
                else
                    fieldName = start.name;
                if (accept('['))
                {
                    index = parseIndex();
                    expect(']');
                }
            }
            expect('=');
            ExprNode* value = parseValue();
            expect(';');
            SlotAssignNode* field =
                SlotAssignNode::make(start.line, nullptr, index, fieldName, value, fieldType);
            if (!first)
                first = field;
            else
                tail->next = field;
            tail = field;
        }
        return first;
    }

    // ---- expressions ---------------------------------------------------------

    /// Binding strength of a binary operator (higher binds tighter), 0 for a
    /// token that is none. The conditional operator is the loosest.
    static int bindingOf(std::int32_t token)
    {
        switch (token)
        {
        case '?':
            return 1;
        case ScriptToken::LogicalOr:
            return 2;
        case ScriptToken::LogicalAnd:
            return 3;
        case '|':
            return 4;
        case '^':
            return 5;
        case '&':
            return 6;
        case ScriptToken::Equal:
        case ScriptToken::NotEqual:
            return 7;
        case '<':
        case '>':
        case ScriptToken::LessEqual:
        case ScriptToken::GreaterEqual:
            return 8;
        case ScriptToken::Concat:
        case ScriptToken::StrEqual:
        case ScriptToken::StrNotEqual:
            return 9;
        case ScriptToken::ShiftLeft:
        case ScriptToken::ShiftRight:
            return 10;
        case '+':
        case '-':
            return 11;
        case '*':
        case '/':
        case '%':
            return 12;
        default:
            return 0;
        }
    }

    /// An expression used for its value (never an assert).
    ExprNode* parseValue() { return parseExpression(1, false).node; }

    // expr -> stmtexpr | '(' expr ')' | expr op expr | expr '?' expr ':' expr
    //       | '-' expr | '!' expr | '~' expr | '*' expr | ... (operands below)
    // Operators bind as their strength says, all left-associative.
    Expr parseExpression(int minBinding, bool allowAssert)
    {
        Nesting nesting(*this, kExpressionCost);
        return parseBinary(parseUnary(allowAssert), minBinding);
    }

    /// Continues an expression whose first operand is already parsed.
    Expr parseExpressionFrom(const Expr& first)
    {
        Nesting nesting(*this, kExpressionCost);
        return parseBinary(parsePostfix(first), 1);
    }

    Expr parseBinary(Expr left, int minBinding)
    {
        for (std::int32_t chain = 1;; ++chain)
        {
            const std::int32_t op = peek();
            const int binding = bindingOf(op);
            if (binding == 0 || binding < minBinding)
                return left;
            if (!left.node)
                fail();
            checkChain(chain);
            const ScanToken opToken = take();
            if (op == '?')
            {
                ExprNode* whenTrue = parseValue();
                expect(':');
                ExprNode* whenFalse = parseExpression(binding + 1, false).node;
                left =
                    Expr{ConditionalExprNode::make(left.node->line, left.node, whenTrue, whenFalse), false};
                continue;
            }
            ExprNode* right = parseExpression(binding + 1, false).node;
            left = Expr{makeBinary(op, opToken, left.node, right), false};
        }
    }

    static ExprNode* makeBinary(std::int32_t op, const ScanToken& opToken, ExprNode* left, ExprNode* right)
    {
        const std::int32_t line = left->line;
        switch (op)
        {
        case '+':
        case '-':
        case '*':
        case '/':
            return FloatBinaryExprNode::make(line, op, left, right);
        case ScriptToken::StrEqual:
            return StreqExprNode::make(line, left, right, true);
        case ScriptToken::StrNotEqual:
            return StreqExprNode::make(line, left, right, false);
        case ScriptToken::Concat:
            return StrcatExprNode::make(line, left, right, opToken.intValue);
        default:
            return IntBinaryExprNode::make(line, op, left, right);
        }
    }

    Expr parseUnary(bool allowAssert)
    {
        const std::int32_t t = peek();
        if (t != '-' && t != '!' && t != '~' && t != '*')
            return parseOperand(allowAssert);
        Nesting nesting(*this, kPrefixCost);
        const std::int32_t line = take().line;
        ExprNode* operand = parseUnary(false).node;
        if (t == '-')
            return Expr{FloatUnaryExprNode::make(line, '-', operand), false};
        if (t == '*')
            return Expr{TTagDerefNode::make(line, operand), false};
        return Expr{IntUnaryExprNode::make(line, t, operand), false};
    }

    // Out of line: inlined into parseUnary (as clang does), the operand's
    // parse would widen every frame of a prefix chain to several times its
    // size, and a chain the nesting count allows would not fit the stack.
    [[gnu::noinline]] Expr parseOperand(bool allowAssert) { return parsePostfix(parsePrimary(allowAssert)); }

    // slot -> expr '.' IDENT | expr '.' IDENT '[' index ']'
    // call -> expr '.' IDENT '(' arglist ')'
    // expr -> expr '->' class | expr '-->' class
    // stmtexpr -> slot '=' expr | slot '=' '{' exprlist '}' | slot assignop
    Expr parsePostfix(Expr e)
    {
        for (std::int32_t chain = 1;; ++chain)
        {
            const std::int32_t t = peek();
            if (t != '.' && t != ScriptToken::Arrow && t != ScriptToken::DoubleArrow)
                return e;
            if (!e.node)
                fail();
            checkChain(chain);
            take();
            ExprNode* object = e.node;
            if (t != '.')
            {
                ExprNode* childName = parseClassName();
                e = Expr{InternalSlotAccessNode::make(object->line, object, childName,
                                                      t == ScriptToken::DoubleArrow),
                         false};
                continue;
            }
            const InternedString name = expect(ScriptToken::Ident).name;
            if (accept('('))
            {
                object->next = parseArguments();
                expect(')');
                e = Expr{FuncCallExprNode::make(object->line, name, InternedString(), object, true), true};
                continue;
            }
            ExprNode* index = nullptr;
            if (accept('['))
            {
                index = parseIndex();
                expect(']');
            }
            if (accept('='))
            {
                ExprNode* value;
                if (accept('{'))
                {
                    value = parseExpressionList();
                    expect('}');
                }
                else
                    value = parseValue();
                return Expr{SlotAssignNode::make(object->line, object, index, name, value), true};
            }
            std::int32_t op;
            if (ExprNode* value = parseAssignOp(op))
                return Expr{SlotAssignOpNode::make(object->line, object, name, index, op, value), true};
            e = Expr{SlotAccessNode::make(object->line, object, index, name), false};
        }
    }

    // assignop -> '++' | '--' | '+=' expr | '-=' expr | '*=' expr | '/=' expr | '%=' expr
    //           | '&=' expr | '^=' expr | '|=' expr | '<<=' expr | '>>=' expr
    // Null when the lookahead is no assignop; otherwise op and the operand.
    ExprNode* parseAssignOp(std::int32_t& op)
    {
        const std::int32_t t = peek();
        switch (t)
        {
        case ScriptToken::PlusPlus:
        case ScriptToken::MinusMinus:
        {
            const std::int32_t line = take().line;
            op = t == ScriptToken::PlusPlus ? '+' : '-';
            return FloatNode::make(line, 1);
        }
        case ScriptToken::PlusAssign:
            op = '+';
            break;
        case ScriptToken::MinusAssign:
            op = '-';
            break;
        case ScriptToken::MulAssign:
            op = '*';
            break;
        case ScriptToken::DivAssign:
            op = '/';
            break;
        case ScriptToken::ModAssign:
            op = '%';
            break;
        case ScriptToken::AndAssign:
            op = '&';
            break;
        case ScriptToken::XorAssign:
            op = '^';
            break;
        case ScriptToken::OrAssign:
            op = '|';
            break;
        case ScriptToken::ShiftLeftAssign:
            op = ScriptOp::ShiftLeft;
            break;
        case ScriptToken::ShiftRightAssign:
            op = ScriptOp::ShiftRight;
            break;
        default:
            return nullptr;
        }
        take();
        return parseValue();
    }

    // Operands:
    // expr -> INT | FLT | STR | TAGSTR | IDENT | BREAK | VAR | VAR '[' index ']'
    //       | FUNCTION '(' params ')' '{' stmts '}'
    // stmtexpr -> call | assert | objdecl
    //           | VAR '=' expr | VAR '[' index ']' '=' expr
    //           | VAR assignop | VAR '[' index ']' assignop
    // call -> IDENT '(' arglist ')' | IDENT '::' IDENT '(' arglist ')'
    // assert -> ASSERT '(' expr ')' | ASSERT '(' expr ',' STR ')'
    Expr parsePrimary(bool allowAssert)
    {
        const std::int32_t t = peek();
        switch (t)
        {
        case '(':
        {
            take();
            ExprNode* inner = parseValue();
            expect(')');
            return Expr{inner, false};
        }
        case ScriptToken::IntConst:
        {
            const ScanToken token = take();
            return Expr{IntNode::make(token.line, token.intValue), false};
        }
        case ScriptToken::FloatConst:
        {
            const ScanToken token = take();
            return Expr{FloatNode::make(token.line, token.floatValue), false};
        }
        case ScriptToken::Str:
        case ScriptToken::TagStr:
        {
            const ScanToken token = take();
            return Expr{StrConstNode::make(token.line, token.text, t == ScriptToken::TagStr, false), false};
        }
        case ScriptToken::Break:
        {
            const std::int32_t line = take().line;
            return Expr{ConstantNode::make(line, StringTable::get().insert("break")), false};
        }
        case ScriptToken::Ident:
            return parseIdentifier();
        case ScriptToken::Var:
            return parseVariable();
        case ScriptToken::Function:
        {
            const std::int32_t line = take().line;
            return parseAnonymousFunction(line);
        }
        case ScriptToken::New:
        case ScriptToken::Singleton:
            return Expr{parseObjectDecl(), true};
        case ScriptToken::Assert:
        {
            // An assert makes no node, so it may only stand as a statement of
            // its own; anywhere else its missing value would reach the compiler.
            if (!allowAssert)
                fail();
            take();
            expect('(');
            parseValue();
            if (accept(','))
                expect(ScriptToken::Str);
            expect(')');
            return Expr{nullptr, true};
        }
        default:
            fail();
        }
    }

    Expr parseIdentifier()
    {
        const ScanToken ident = take();
        if (accept('('))
        {
            ExprNode* arguments = parseArguments();
            expect(')');
            return Expr{FuncCallExprNode::make(ident.line, ident.name, InternedString(), arguments, false),
                        true};
        }
        if (accept(ScriptToken::ColonColon))
        {
            const InternedString name = expect(ScriptToken::Ident).name;
            expect('(');
            ExprNode* arguments = parseArguments();
            expect(')');
            return Expr{FuncCallExprNode::make(ident.line, name, ident.name, arguments, false), true};
        }
        return Expr{ConstantNode::make(ident.line, ident.name), false};
    }

    Expr parseVariable()
    {
        const ScanToken var = take();
        ExprNode* index = nullptr;
        if (accept('['))
        {
            index = parseIndex();
            expect(']');
        }
        if (accept('='))
        {
            ExprNode* value = parseValue();
            return Expr{AssignExprNode::make(var.line, var.name, index, value), true};
        }
        std::int32_t op;
        if (ExprNode* value = parseAssignOp(op))
            return Expr{AssignOpExprNode::make(var.line, var.name, index, value, op), true};
        return Expr{VarNode::make(var.line, var.name, index), false};
    }

    // FUNCTION '(' params ')' '{' stmts '}' inside an expression: declares a
    // function under a generated name and stands for that name.
    Expr parseAnonymousFunction(std::int32_t line)
    {
        expect('(');
        VarNode* parameters = parseParameters();
        expect(')');
        expect('{');
        StmtNode* body = parseStatementsUntil('}');
        take();
        char name[48];
        std::snprintf(name, sizeof(name), "__anonymous_function%u", gAnonymousFunctionCounter++);
        FunctionDeclStmtNode* function = FunctionDeclStmtNode::make(line, StringTable::get().insert(name),
                                                                    InternedString(), parameters, body);
        if (!gAnonymousFunctions)
            gAnonymousFunctions = function;
        else
            appendStatement(gAnonymousFunctions, function);
        return Expr{StrConstNode::make(line, name, false, false), false};
    }

    // arglist -> nothing | exprlist
    ExprNode* parseArguments()
    {
        if (peek() == ')')
            return nullptr;
        return parseExpressionList();
    }

    // exprlist -> expr | exprlist ',' expr
    ExprNode* parseExpressionList()
    {
        ExprNode* first = parseValue();
        ExprNode* tail = first;
        while (accept(','))
        {
            ExprNode* next = parseValue();
            tail->next = next;
            tail = next;
        }
        return first;
    }

    // index -> expr | index ',' expr
    ExprNode* parseIndex()
    {
        ExprNode* index = parseValue();
        for (std::int32_t chain = 1; accept(','); ++chain)
        {
            checkChain(chain);
            ExprNode* right = parseValue();
            index = CommaCatExprNode::make(index->line, index, right);
        }
        return index;
    }

    std::uintptr_t mStackBase;
    std::int32_t mDepth = 0;
    bool mHaveToken = false;
    std::int32_t mToken = ScriptToken::End;
    ScanToken mValue;
};

/// The text around the scanner's read position, the halt character between
/// "##" pairs; bare carriage returns become line feeds.
std::string buildErrorContext()
{
    const char* text = getScanText();
    std::size_t length = getScanTextLength();
    for (std::size_t i = 0; i < length; ++i)
    {
        if (text[i] == '\0')
        {
            length = i;
            break;
        }
    }
    std::size_t position = getScanReadPosition();
    if (position > length)
        position = length;

    // Back to the line break found after more than 256 characters, at most
    // 1,015 characters, or to the text's start.
    std::size_t begin = position;
    for (std::size_t k = 1; k <= position && k <= 1015; ++k)
    {
        const char c = text[position - k];
        if ((c == '\n' || c == '\r') && k > 256)
            break;
        begin = position - k;
    }
    // Forward the same way, at most 511 characters after the halt character.
    std::size_t end = position < length ? position + 1 : position;
    for (std::size_t j = 1; position + j < length && j <= 511; ++j)
    {
        const char c = text[position + j];
        if ((c == '\n' || c == '\r') && j > 256)
            break;
        end = position + j + 1;
    }

    std::string context(text + begin, position - begin);
    context += "##";
    if (position < length)
        context += text[position];
    context += "##";
    if (end > position + 1)
        context.append(text + position + 1, end - position - 1);
    for (std::size_t i = 0; i < context.size(); ++i)
    {
        if (context[i] == '\r' && (i + 1 == context.size() || context[i + 1] != '\n'))
            context[i] = '\n';
    }
    return context;
}

/// Appends a line to $ScriptError, dropping the oldest lines so that the
/// value stays within 1,023 characters however many errors a run makes.
std::string appendScriptError(const char* previous, const char* fileName, std::int32_t line)
{
    char entry[1024];
    std::snprintf(entry, sizeof(entry), "%s Line: %d - Syntax error.", fileName, line);
    std::string value = previous;
    if (!value.empty())
        value += '\n';
    value += entry;
    constexpr std::size_t kMaxValue = 1023;
    while (value.size() > kMaxValue)
    {
        const std::size_t lineEnd = value.find('\n');
        if (lineEnd == std::string::npos)
        {
            value.resize(kMaxValue);
            break;
        }
        value.erase(0, lineEnd + 1);
    }
    return value;
}
} // namespace

std::int32_t parseScript()
{
    // Every parse is a program of its own: the nodes of an earlier one belong
    // to a compile that has finished with them.
    clearParseResults();
    Parser parser;
    try
    {
        parser.parseProgram();
    }
    catch (ParseFailure failure)
    {
        // A failed parse leaves no statements behind to be compiled by mistake.
        clearParseResults();
        return failure == ParseFailure::StackOverflow ? 2 : 1;
    }
    if (scanReportedError())
    {
        clearParseResults();
        return 1;
    }
    return 0;
}

StmtNode* getParsedStatements()
{
    return gStatements;
}

FunctionDeclStmtNode* getParsedAnonymousFunctions()
{
    return gAnonymousFunctions;
}

void clearParseResults()
{
    gStatements = nullptr;
    gAnonymousFunctions = nullptr;
}

bool hasScriptSyntaxError()
{
    return gSyntaxError;
}

void clearScriptSyntaxError()
{
    gSyntaxError = false;
}

void setScriptErrorVariables(const ScriptErrorVariables* variables)
{
    gErrorVariables = variables;
}

void scriptParseError(const char* format, ...)
{
    gSyntaxError = true;
    char message[1024];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);

    const InternedString fileName = getScanFileName();
    if (fileName.isNull())
    {
        Con::errorLineOfType(ConsoleLogEntry::Script, "%s", message);
        return;
    }
    const std::int32_t line = getScanLine();
    Con::errorLineOfType(ConsoleLogEntry::Script, "%s Line: %d - %s", fileName.c_str(), line, message);

    const std::string context = buildErrorContext();
    Con::warnLineOfType(ConsoleLogEntry::Script, ">>> Advanced script error report.  Line %d.", line);
    Con::warnLineOfType(ConsoleLogEntry::Script, ">>> Some error context, with ## on sides of error halt:");
    Con::errorLineOfType(ConsoleLogEntry::Script, "%s", context.c_str());
    Con::warnLineOfType(ConsoleLogEntry::Script, ">>> Error report complete.\n");

    if (gErrorVariables)
    {
        const char* previousText = gErrorVariables->readErrors();
        const std::string value = appendScriptError(previousText ? previousText : "", fileName.c_str(), line);
        gErrorVariables->storeErrors(value.c_str(), gScriptErrorHash);
    }
    if (gScriptErrorHash < INT32_MAX)
        ++gScriptErrorHash;
}
