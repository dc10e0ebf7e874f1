/*
 * Feeds script texts to the parser and compares the resulting trees, result codes, log lines and
 * script error variables with expectations. parse() resets the shared compiler state, loads the
 * scanner, runs parseScript() and has dump() write the statement list as text, so a table row can
 * hold a whole tree as a string. Tests that need more than the text read the nodes afterwards
 * through getParsedStatements() or getParsedAnonymousFunctions(), which must happen before the
 * next parse. The later tests cover refused input: error reports, nesting limits, scanner failures
 * and the accumulated error text.
 */
#include "console/compiler/scriptParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/scriptLexer.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/scriptEvalState.h"
#include "support/logCapture.h"

namespace
{
// Declared early because dump() and dumpList() call each other: a node can hold a statement list,
// and a list is made of nodes.
std::string dumpList(const StmtNode* node);

// Operators of one character use that character as their code, so the default branch prints it
// directly; only the longer ones need a case.
std::string opName(std::int32_t op)
{
    switch (op)
    {
    case ScriptOp::ShiftLeft:
        return "<<";
    case ScriptOp::ShiftRight:
        return ">>";
    case ScriptOp::Equal:
        return "==";
    case ScriptOp::NotEqual:
        return "!=";
    case ScriptOp::GreaterEqual:
        return ">=";
    case ScriptOp::LessEqual:
        return "<=";
    case ScriptOp::LogicalAnd:
        return "&&";
    case ScriptOp::LogicalOr:
        return "||";
    default:
        return std::string(1, static_cast<char>(op));
    }
}

// Keeps a null name apart from an empty one, which would otherwise both print as nothing.
std::string name(InternedString s)
{
    return s.isNull() ? std::string("<null>") : std::string(s.c_str());
}

/// Writes a tree as a compact S-expression, one form per node class.
std::string dump(const StmtNode* n)
{
    // A missing part still takes its place in the output, so positions stay readable: for (;;)
    // break; gives (loop _ 1 _ (break)), with no init and no step.
    if (!n)
        return "_";
    // The casts are tried from top to bottom and the first match wins. A node class derived from
    // another one in this chain has to be tested before its base.
    if (auto* x = dynamic_cast<const IntNode*>(n))
        return std::to_string(x->value);
    // The f suffix separates a float constant from an integer. It shows, for instance, that %a++
    // adds 1f while %a += 1 adds 1.
    if (auto* x = dynamic_cast<const FloatNode*>(n))
    {
        char text[64];
        std::snprintf(text, sizeof(text), "%gf", x->value);
        return text;
    }
    // Single quotes mark a tagged string, double quotes a plain one, and the doc prefix a
    // documentation block.
    if (auto* x = dynamic_cast<const StrConstNode*>(n))
        return std::string(x->isDoc ? "doc" : "") + (x->isTag ? "'" : "\"") + x->text +
               (x->isTag ? "'" : "\"");
    if (auto* x = dynamic_cast<const ConstantNode*>(n))
        return name(x->name);
    if (auto* x = dynamic_cast<const VarNode*>(n))
        return name(x->name) + (x->index ? "[" + dump(x->index) + "]" : "");
    // Float and integer operators print in the same form, so an expected tree does not tell which
    // of the two classes the parser chose.
    if (auto* x = dynamic_cast<const FloatBinaryExprNode*>(n))
        return "(" + opName(x->op) + " " + dump(x->left) + " " + dump(x->right) + ")";
    if (auto* x = dynamic_cast<const IntBinaryExprNode*>(n))
        return "(" + opName(x->op) + " " + dump(x->left) + " " + dump(x->right) + ")";
    if (auto* x = dynamic_cast<const StreqExprNode*>(n))
        return std::string(x->equal ? "($= " : "(!$= ") + dump(x->left) + " " + dump(x->right) + ")";
    // The four joining operators share one node class and differ only in the character put between
    // the operands, with 0 for a plain @.
    if (auto* x = dynamic_cast<const StrcatExprNode*>(n))
    {
        const char* op = x->joinChar == 0      ? "@"
                         : x->joinChar == '\n' ? "NL"
                         : x->joinChar == '\t' ? "TAB"
                                               : "SPC";
        return std::string("(") + op + " " + dump(x->left) + " " + dump(x->right) + ")";
    }
    if (auto* x = dynamic_cast<const CommaCatExprNode*>(n))
        return "(, " + dump(x->left) + " " + dump(x->right) + ")";
    if (auto* x = dynamic_cast<const ConditionalExprNode*>(n))
        return "(? " + dump(x->condition) + " " + dump(x->whenTrue) + " " + dump(x->whenFalse) + ")";
    if (auto* x = dynamic_cast<const IntUnaryExprNode*>(n))
        return "(" + opName(x->op) + " " + dump(x->operand) + ")";
    // Written as neg and not as a minus sign, so that -1 can't be mistaken for a subtraction.
    if (auto* x = dynamic_cast<const FloatUnaryExprNode*>(n))
        return "(neg " + dump(x->operand) + ")";
    if (auto* x = dynamic_cast<const TTagDerefNode*>(n))
        return "(deref " + dump(x->operand) + ")";
    if (auto* x = dynamic_cast<const AssignExprNode*>(n))
        return "(= " + name(x->variableName) + (x->index ? "[" + dump(x->index) + "]" : "") + " " +
               dump(x->value) + ")";
    if (auto* x = dynamic_cast<const AssignOpExprNode*>(n))
        return "(" + opName(x->op) + "= " + name(x->variableName) +
               (x->index ? "[" + dump(x->index) + "]" : "") + " " + dump(x->value) + ")";
    // For a method call the object is the first argument, so %obj.foo(1) prints as (method foo
    // %obj 1).
    if (auto* x = dynamic_cast<const FuncCallExprNode*>(n))
    {
        const char* kind = x->callKind == CallKind::OnObject   ? "method"
                           : x->callKind == CallKind::ToParent ? "parent"
                                                               : "call";
        std::string ns = x->namespaceName.isNull() ? "" : name(x->namespaceName) + "::";
        std::string text = std::string("(") + kind + " " + ns + name(x->functionName);
        for (const StmtNode* a = x->arguments; a; a = a->next)
            text += " " + dump(a);
        return text + ")";
    }
    // The index is set off by a space and brackets here, while a variable's index follows its name
    // directly: (. %o f [2]) against %a[2].
    if (auto* x = dynamic_cast<const SlotAccessNode*>(n))
        return "(. " + dump(x->object) + " " + name(x->slotName) +
               (x->index ? " [" + dump(x->index) + "]" : "") + ")";
    if (auto* x = dynamic_cast<const InternalSlotAccessNode*>(n))
        return std::string(x->recursive ? "(--> " : "(-> ") + dump(x->object) + " " + dump(x->childName) +
               ")";
    // Inside an object body the object is null, so a = 1 prints as (.= _ a 1). A negative
    // fieldType means that no type was written in front of the field.
    if (auto* x = dynamic_cast<const SlotAssignNode*>(n))
    {
        std::string text = "(.= " + dump(x->object) + " " + name(x->slotName);
        if (x->index)
            text += " [" + dump(x->index) + "]";
        if (x->fieldType >= 0)
            text += " :type" + std::to_string(x->fieldType);
        text += " " + dump(x->value);
        // The first value is already written above, so the walk starts at its successor. %o.f =
        // {1, 2, 3} hangs the three values together through next and prints (.= %o f 1 2 3).
        for (const StmtNode* v = x->value ? x->value->next : nullptr; v; v = v->next)
            text += " " + dump(v);
        return text + ")";
    }
    if (auto* x = dynamic_cast<const SlotAssignOpNode*>(n))
        return "(." + opName(x->op) + "= " + dump(x->object) + " " + name(x->slotName) +
               (x->index ? " [" + dump(x->index) + "]" : "") + " " + dump(x->value) + ")";
    // Argument, field and child lists appear only when present, each behind its own word, so new
    // Foo() stays as short as (new Foo ""). Brackets around the name mark an internal name.
    if (auto* x = dynamic_cast<const ObjectDeclNode*>(n))
    {
        std::string text = std::string(x->isDatablock   ? "(datablock "
                                       : x->isSingleton ? "(singleton "
                                                        : "(new ") +
                           dump(x->className) + " " +
                           (x->isInternalName ? "[" + dump(x->objectName) + "]" : dump(x->objectName));
        // A declaration without a copy source holds the interned empty name, not a null one, so
        // the test is against that name.
        if (x->copySource != StringTable::get().getEmptyName())
            text += " :" + name(x->copySource);
        if (x->arguments)
            text += " args" + dumpList(x->arguments);
        if (x->fields)
            text += " fields" + dumpList(x->fields);
        if (x->children)
            text += " kids" + dumpList(x->children);
        return text + ")";
    }
    if (dynamic_cast<const BreakStmtNode*>(n))
        return "break";
    if (dynamic_cast<const ContinueStmtNode*>(n))
        return "continue";
    if (auto* x = dynamic_cast<const ReturnStmtNode*>(n))
        return x->value ? "(return " + dump(x->value) + ")" : "(return)";
    // An if without else leaves the last part out, whereas an empty then part still prints as ().
    if (auto* x = dynamic_cast<const IfStmtNode*>(n))
    {
        std::string text = "(if " + dump(x->condition) + " " + dumpList(x->thenStatements);
        // In a switch, the else part holds the if node of the next case. That one is written as a
        // single node behind elsecase; an ordinary else, or the default branch, is a statement
        // list.
        if (x->elseStatements)
            text += (x->chainsSwitchCases ? " elsecase " + dump(x->elseStatements)
                                          : " " + dumpList(x->elseStatements));
        return text + ")";
    }
    // while, for and do share this class. A while loop has no init and no step, so both print as
    // _, and the body comes last even for do, where it runs first.
    if (auto* x = dynamic_cast<const LoopStmtNode*>(n))
        return std::string(x->isDoWhile ? "(do " : "(loop ") + dump(x->initExpr) + " " + dump(x->condition) +
               " " + dump(x->stepExpr) + " " + dumpList(x->body) + ")";
    if (auto* x = dynamic_cast<const IterStmtNode*>(n))
        return std::string(x->overWords ? "(foreach$ " : "(foreach ") + name(x->variableName) + " " +
               dump(x->container) + " " + dumpList(x->body) + ")";
    if (auto* x = dynamic_cast<const FunctionDeclStmtNode*>(n))
    {
        std::string text = "(function " + (x->namespaceName.isNull() ? "" : name(x->namespaceName) + "::") +
                           name(x->functionName) + " " + dumpList(x->parameters) + " " + dumpList(x->body);
        // The package is recorded on the function itself, so a package block shows up only as this
        // suffix on the functions inside it.
        if (!x->packageName.isNull())
            text += " pkg " + name(x->packageName);
        return text + ")";
    }
    // Reached by a node class without a form above. Add a form when a new class is added, or its
    // rows can only compare against a question mark.
    return "?";
}

// Walks the siblings through next. A null list gives (), which keeps an empty body visible in the
// tree.
std::string dumpList(const StmtNode* node)
{
    std::string text = "(";
    for (const StmtNode* n = node; n; n = n->next)
        text += (n == node ? "" : " ") + dump(n);
    return text + ")";
}

// A result of 0 means success, 1 a syntax or scanner error and 2 nesting beyond the parser's
// limit. The tree is a copy in text form and stays valid after the arena is freed.
struct ParseOutcome
{
    std::int32_t result;
    std::string tree;
};

/// Parses text; the tree is written out unless it may be too deep to walk.
ParseOutcome parse(const std::string& text, const char* fileName = "test.cs", bool writeTree = true)
{
    // Arena, result lists and error flag are shared by the whole process, so they are emptied
    // before the scan. Nodes taken from an earlier parse must not be used after this point.
    freeCompilerArena();
    clearParseResults();
    clearScriptSyntaxError();
    setScanBuffer(text.c_str(), text.size(), fileName);
    // Follows setScanBuffer() because the restart has to apply to the new text.
    restartScanner();
    const std::int32_t result = parseScript();
    std::string tree;
    // dump() recurses once per tree level, so a tree that may be thousands of levels deep is not
    // walked; the result code alone is then checked.
    for (const StmtNode* n = writeTree ? getParsedStatements() : nullptr; n; n = n->next)
        tree += (tree.empty() ? "" : " ") + dump(n);
    return {result, tree};
}

struct ParseCase
{
    const char* text;
    const char* tree;
};

// Runs a table of texts that must parse. Besides the tree it checks that the log stayed empty, so
// a row that parses as expected but prints a warning still fails.
void expectParses(const ParseCase* cases, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        // A fresh capture for each row keeps one row's messages from failing the rows behind it.
        test::LogCapture log;
        const ParseOutcome outcome = parse(cases[i].text);
        EXPECT_EQ(outcome.result, 0) << cases[i].text;
        // Names are interned without case, so an earlier test may have fixed their spelling.
        EXPECT_STRCASEEQ(outcome.tree.c_str(), cases[i].tree) << cases[i].text;
        EXPECT_TRUE(log.lines().empty()) << cases[i].text << "\n"
                                         << (log.lines().empty() ? "" : log.lines()[0].text);
    }
}
} // namespace

// The trees show which operator binds tighter and to which side equal ones group. In the first row
// + binds tighter than @, so the sum ends up inside the join. $= and @ share a level and group to
// the left, so %a $= %b @ %c joins the comparison's result with %c.
TEST(ScriptParser, ExpressionsGroupByPrecedence)
{
    // Two rows are easy to misread. The conditional groups to the left: 1 ? 2 : 3 ? 4 : 5 takes
    // the whole first conditional as the condition of the second. An assignment inside a sum takes
    // everything to its right, so %b + %c = 2 adds the value of (= %c 2) to %b.
    const ParseCase cases[] = {
        {"$r = %a @ %b + %c;", "(= $r (@ %a (+ %b %c)))"},
        {"$r = %a $= %b @ %c;", "(= $r (@ ($= %a %b) %c))"},
        {"$r = -%b.c;", "(= $r (neg (. %b c)))"},
        {"%a = %b = %c;", "(= %a (= %b %c))"},
        {"%a = %b + %c = 2;", "(= %a (+ %b (= %c 2)))"},
        {"$r = 1 ? 2 : 3 ? 4 : 5;", "(= $r (? (? 1 2 3) 4 5))"},
        {"$r = %c ? %a = 1 : 2;", "(= $r (? %c (= %a 1) 2))"},
        {"$r = -1;", "(= $r (neg 1))"},
        {"$r = 1 - 2 - 3;", "(= $r (- (- 1 2) 3))"},
        {"$r = 1 + 2 * 3 << 1;", "(= $r (<< (+ 1 (* 2 3)) 1))"},
        {"$r = a < b == c & d ^ e | f && g || h;", "(= $r (|| (&& (| (^ (& (== (< a b) c) d) e) f) g) h))"},
        {"$r = %a !$= %b SPC %c TAB %d NL %e;", "(= $r (NL (TAB (SPC (!$= %a %b) %c) %d) %e))"},
        {"$r = !~*%x;", "(= $r (! (~ (deref %x))))"},
        {"$r = (1 + 2) * 3;", "(= $r (* (+ 1 2) 3))"},
        {"$r = 1.5 % 2 / 3;", "(= $r (/ (% 1.5f 2) 3))"},
        {"$r = a >= b <= c > d;", "(= $r (> (<= (>= a b) c) d))"},
        {"$r = 1 != 2 >> 3;", "(= $r (!= 1 (>> 2 3)))"},
        {"$x = break;", "(= $x break)"},
        {"$x = 'tag' @ \"s\" @ 0x10;", "(= $x (@ (@ 'tag' \"s\") 16))"},
    };
    expectParses(cases, std::size(cases));
}

// Covers the expressions that may stand alone as a statement: calls, assignments and steps. ++ and
// -- have no node of their own; they become += and -= with the float constant 1.
TEST(ScriptParser, StatementExpressions)
{
    // Several indexes fold into nested comma joins from the left: [1, 2, 3] becomes (, (, 1 2) 3).
    // An assert is accepted but leaves no statement in the tree, so assert(%a); gives an empty
    // text, and only the call behind the second assert remains.
    const ParseCase cases[] = {
        {"foo();", "(call foo)"},
        {"foo(1, %a, \"x\");", "(call foo 1 %a \"x\")"},
        {"Ns::foo(1);", "(call Ns::foo 1)"},
        {"Parent::foo(); parent::foo();", "(parent Parent::foo) (parent parent::foo)"},
        {"%obj.foo(1);", "(method foo %obj 1)"},
        {"%obj.a.b.foo();", "(method foo (. (. %obj a) b))"},
        {"\"abc\".foo();", "(method foo \"abc\")"},
        {"%a[1, 2] = 3;", "(= %a[(, 1 2)] 3)"},
        {"%a[1, 2, 3]++;", "(+= %a[(, (, 1 2) 3)] 1f)"},
        {"%a--;", "(-= %a 1f)"},
        {"%a += 1; %a -= 1; %a *= 1; %a /= 1; %a %= 1;", "(+= %a 1) (-= %a 1) (*= %a 1) (/= %a 1) (%= %a 1)"},
        {"%a &= 1; %a ^= 1; %a |= 1; %a <<= 1; %a >>= 1;",
         "(&= %a 1) (^= %a 1) (|= %a 1) (<<= %a 1) (>>= %a 1)"},
        {"%o.f = 1;", "(.= %o f 1)"},
        {"%o.f[2] = 1;", "(.= %o f [2] 1)"},
        {"%o.f = {1, 2, 3};", "(.= %o f 1 2 3)"},
        {"%o.f++;", "(.+= %o f 1f)"},
        {"%o.f[1] <<= 2;", "(.<<= %o f [1] 2)"},
        {"%o->child.x = 1;", "(.= (-> %o child) x 1)"},
        {"%o-->(%n).go();", "(method go (--> %o %n))"},
        {"assert(%a);", ""},
        {"assert(%a, \"message\"); foo();", "(call foo)"},
        {"break.length();", "(method length break)"},
    };
    expectParses(cases, std::size(cases));
}

// Loops of three kinds become one node class, and switch has none: it is rewritten into a chain of
// if nodes, with == for switch and $= for switch$.
TEST(ScriptParser, Statements)
{
    // Values joined by or nest to the right: case 1 or 2 or 3 tests 1 first and then (|| (== %a 2)
    // (== %a 3)). A for without a condition gets the constant 1, and an else belongs to the
    // nearest if.
    const ParseCase cases[] = {
        {"if (%a) foo(); else { bar(); baz(); }", "(if %a ((call foo)) ((call bar) (call baz)))"},
        {"if (%a) if (%b) x(); else y();", "(if %a ((if %b ((call x)) ((call y)))))"},
        {"if (%a) {}", "(if %a ())"},
        {"while (%i < 3) %i++;", "(loop _ (< %i 3) _ ((+= %i 1f)))"},
        {"do { x(); } while (%a)", "(do _ %a _ ((call x)))"},
        {"for (;;) break;", "(loop _ 1 _ (break))"},
        {"for (%i = 0; %i < 3; %i++) continue;", "(loop (= %i 0) (< %i 3) (+= %i 1f) (continue))"},
        {"for (; %a ;) {}", "(loop _ %a _ ())"},
        {"foreach (%o in %set) x(%o);", "(foreach %o %set ((call x %o)))"},
        {"foreach$ (%w in \"a b\") {}", "(foreach$ %w \"a b\" ())"},
        {"return;", "(return)"},
        {"return %a + 1;", "(return (+ %a 1))"},
        {"/// Docs\n/// here\nfunction f() {}", "doc\" Docs\n here\n\" (function f () ())"},
        {"switch (%a) { case 1: x(); case 2 or 3: y(); default: z(); }",
         "(if (== %a 1) ((call x)) elsecase (if (|| (== %a 2) (== %a 3)) ((call y)) ((call z))))"},
        {"switch$ (%s) { case \"a\" or \"b\": x(); }", "(if (|| ($= %s \"a\") ($= %s \"b\")) ((call x)))"},
        {"switch (%a) { case 1: }", "(if (== %a 1) ())"},
        {"switch (%a) { case 1 or 2 or 3: x(); }", "(if (|| (== %a 1) (|| (== %a 2) (== %a 3))) ((call x)))"},
    };
    expectParses(cases, std::size(cases));
}

// Packages leave no node, an unnamed object gets the empty string as its name, and an object body
// keeps its fields and its child objects in two separate lists.
TEST(ScriptParser, DeclarationsAndObjects)
{
    const ParseCase cases[] = {
        {"function f(%a, %b) { return %a; }", "(function f (%a %b) ((return %a)))"},
        {"function Ns::f() { }", "(function Ns::f () ())"},
        {"package P { function f() {} function N::g() {} };",
         "(function f () () pkg P) (function N::g () () pkg P)"},
        {"new Foo();", "(new Foo \"\")"},
        {"new Foo(Name : Src, 1, 2);", "(new Foo Name :Src args(1 2))"},
        {"new (%cls)([%n]);", "(new %cls [%n])"},
        {"new Foo([]);", "(new Foo [\"\"])"},
        {"singleton Foo(Bar) { a = 1; };", "(singleton Foo Bar fields((.= _ a 1)))"},
        {"%o = new Foo(Bar) { a = 1; b[1, 2] = 2; datablock = D; new Kid() { c = 3; }; new Kid2(); };",
         "(= %o (new Foo Bar fields((.= _ a 1) (.= _ b [(, 1 2)] 2) (.= _ datablock D)) kids((new Kid \"\" "
         "fields((.= _ c 3))) (new Kid2 \"\"))))"},
        {"datablock Data(D1 : D0) { x = 1; y[0] = 2; };",
         "(datablock Data D1 :D0 fields((.= _ x 1) (.= _ y [0] 2)))"},
        {"datablock Data(D1) {};", "(datablock Data D1)"},
    };
    expectParses(cases, std::size(cases));
}

TEST(ScriptParser, TypedFieldsCarryTheTypeId)
{
    ConsoleBaseType::initialize();
    // The id is fetched at run time and built into the expected tree, so the test does not depend
    // on the order in which types are registered.
    const std::string id = std::to_string(ConsoleBaseType::getTypeByName("TypeString")->getTypeID());
    const std::string tree = "(new X \"\" fields((.= _ f :type" + id + " 1) (.= _ g [2] :type" + id + " 3)))";
    // The row only borrows the characters of tree, which therefore has to stay alive and unchanged
    // until expectParses() returns.
    const ParseCase cases[] = {
        {"new X() { TypeString f = 1; TypeString g[2] = 3; };", tree.c_str()},
    };
    expectParses(cases, std::size(cases));
}

TEST(ScriptParser, SyntaxErrors)
{
    // Examples of such details: a do body needs braces, a package needs a function inside and a
    // semicolon behind, and a switch needs at least one case. A comma can't end an argument list,
    // an object's fields come before its children, and an assert can't be used as a value. The
    // last rows fail in the scanner, whose bad token then stops the parser.
    const char* cases[] = {
        "%a;",
        "%a + %b;",
        "(foo());",
        "%a[1][2] = 3;",
        "%o->x = 1;",
        "do x(); while (%a);",
        "package P { $a = 1; };",
        "package P { };",
        "package P { function f() {} }",
        "function a::b::c() {}",
        "function f(%a,) {}",
        "switch (%a) { default: x(); }",
        "switch (%a) { }",
        ";",
        "{ foo(); }",
        "function f() { function g() {} }",
        "foo(",
        "foo(1,);",
        "$a = assert(1);",
        "if (assert(1)) x();",
        "assert(1) + 1;",
        "datablock D(x) { new K(); };",
        "datablock D() { };",
        "new Foo() { new K(); a = 1; };",
        "x = 1;",
        "TypeString;",
        "TypeString x = 1;",
        "namespace;",
        "$a = 1 $b = 2;",
        "foo() bar();",
        "$a = #;",
        "$a = \"\\x4\";",
        "\"\\xq\"; foo();",
        "foo(\"\\x4\");",
    };
    for (const char* text : cases)
    {
        test::LogCapture log;
        const ParseOutcome outcome = parse(text);
        EXPECT_EQ(outcome.result, 1) << text;
        // The flag can be trusted to belong to this text because parse() clears it first.
        EXPECT_TRUE(hasScriptSyntaxError()) << text;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "test.cs Line: 1 - parse error")) << text;
    }
}

// The steps are spelled out instead of using parse(), which clears the result lists itself and
// would hide whether parseScript() does so.
TEST(ScriptParser, EachParseStartsFromEmptyLists)
{
    test::LogCapture log;
    // A leftover list from a parse nobody collected must not be appended to.
    setScanBuffer("$a = 1;", 7, "test.cs");
    restartScanner();
    ASSERT_EQ(parseScript(), 0);
    ASSERT_NE(getParsedStatements(), nullptr);
    // The length is given by hand and has to match the text: two statements of 7 characters and a
    // space make 15.
    setScanBuffer("$b = 2; $c = 3;", 15, "test.cs");
    restartScanner();
    ASSERT_EQ(parseScript(), 0);
    std::string tree;
    for (const StmtNode* n = getParsedStatements(); n; n = n->next)
        tree += (tree.empty() ? "" : " ") + dump(n);
    // parse() runs the same text from cleared lists. A leftover $a = 1 in front of the other two
    // would make the texts differ.
    EXPECT_EQ(tree, parse("$b = 2; $c = 3;").tree);

    // A failed parse leaves no statements or anonymous functions.
    setScanBuffer("$d = 4; $e = ;", 14, "test.cs");
    restartScanner();
    EXPECT_EQ(parseScript(), 1);
    EXPECT_EQ(getParsedStatements(), nullptr);
    EXPECT_EQ(getParsedAnonymousFunctions(), nullptr);
    // Leaves no nodes and no error flag behind for the tests that run later.
    freeCompilerArena();
    clearScriptSyntaxError();
}

// A function expression is replaced by a string constant holding a generated name. The declaration
// itself goes to a separate list, in source order, and the second text calls a method on such a
// name.
TEST(ScriptParser, AnonymousFunctionsAreNamedInOrder)
{
    test::LogCapture log;
    const ParseOutcome outcome = parse("$f = function(%a) { return %a; }; function() {}.call();");
    ASSERT_EQ(outcome.result, 0);
    // The counter is process-wide; earlier tests may have used some numbers.
    const FunctionDeclStmtNode* first = getParsedAnonymousFunctions();
    ASSERT_NE(first, nullptr);
    // next is typed as a general statement, so the cast is needed to reach the function's name.
    const FunctionDeclStmtNode* second = static_cast<const FunctionDeclStmtNode*>(first->next);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->next, nullptr);
    unsigned firstNumber = 0, secondNumber = 0;
    // Only the distance between the two numbers can be checked, so both are read back out of the
    // names.
    ASSERT_EQ(std::sscanf(first->functionName.c_str(), "__anonymous_function%u", &firstNumber), 1);
    ASSERT_EQ(std::sscanf(second->functionName.c_str(), "__anonymous_function%u", &secondNumber), 1);
    EXPECT_EQ(secondNumber, firstNumber + 1);
    // The expected tree is put together from the names found in the list, which proves that the
    // constants and the declarations agree.
    EXPECT_EQ(outcome.tree, "(= $f \"" + std::string(first->functionName.c_str()) + "\") (method call \"" +
                                std::string(second->functionName.c_str()) + "\")");
    EXPECT_EQ(dump(first), "(function " + std::string(first->functionName.c_str()) + " (%a) ((return %a)))");
}

TEST(ScriptParser, NodesCarryLinesAndFile)
{
    test::LogCapture log;
    const ParseOutcome outcome =
        parse("function f()\n{\n   %x = 1 +\n      2;\n   %o.m(\n 3);\n}\n", "lines.cs");
    ASSERT_EQ(outcome.result, 0);
    const auto* function = static_cast<const FunctionDeclStmtNode*>(getParsedStatements());
    EXPECT_EQ(function->line, 1);
    EXPECT_STREQ(function->sourceFile.c_str(), "lines.cs");
    const auto* assign = static_cast<const AssignExprNode*>(function->body);
    EXPECT_EQ(assign->line, 3);
    const auto* sum = static_cast<const FloatBinaryExprNode*>(assign->value);
    EXPECT_EQ(sum->line, 3);
    EXPECT_EQ(sum->right->line, 4);
    const auto* call = static_cast<const FuncCallExprNode*>(assign->next);
    EXPECT_EQ(call->line, 5);
    EXPECT_EQ(call->arguments->next->line, 6);
}

TEST(ScriptParser, KindNames)
{
    freeCompilerArena();
    EXPECT_EQ(BreakStmtNode::make(1)->kindName(), String("BreakStmtNode"));
    EXPECT_EQ(IntNode::make(1, 2)->kindName(), String("IntNode"));
    EXPECT_EQ(
        ObjectDeclNode::make(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false)
            ->kindName(),
        String("ObjectDeclNode"));
    // A null copy source passed to make() has to be stored as the interned empty name, the value
    // that dump() above compares with.
    EXPECT_EQ(
        ObjectDeclNode::make(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false)
            ->copySource,
        StringTable::get().getEmptyName());
}

// The warning marks texts that give 0 without saying false. So "0", "abc" and "yes" warn, while
// "false" in either case gives 0 silently, and "12abc" counts as 12 from its leading digits.
TEST(ScriptParser, NumberFromText)
{
    struct NumberCase
    {
        const char* text;
        double value;
        bool warns;
    };
    // 0.1 is expected as the float 0.1 widened to double, which differs from the double 0.1. The
    // comparison below is exact, so the cast matters.
    const NumberCase cases[] = {
        {"0", 0, true},       {"abc", 0, true},    {"yes", 0, true},
        {"false", 0, false},  {"FALSE", 0, false}, {"true", 1, false},
        {"TRUE", 1, false},   {"0x10", 16, false}, {"0.1", static_cast<double>(0.1f), false},
        {"12abc", 12, false},
    };
    const InternedString file = StringTable::get().insert("num.cs", true);
    for (const NumberCase& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(numberFromText(c.text, file, 7), c.value) << c.text;
        EXPECT_EQ(log.contains(ConsoleLogEntry::Warning, "num.cs (7): string always evaluates to 0."),
                  c.warns)
            << c.text;
        // Emptied so that the check below sees only the second call, which has no file name and
        // must stay silent even for a text that gives 0.
        log.clear();
        numberFromText(c.text, InternedString(), 7);
        EXPECT_TRUE(log.lines().empty());
    }
}

// Nodes are built directly through make(), without parsing, to check which result type each asks
// for. With a text in one branch and a number in the other, the conditional asks for text.
TEST(ScriptParser, PreferredResults)
{
    freeCompilerArena();
    ExprNode* text = StrConstNode::make(1, "x", false, false);
    ExprNode* number = IntNode::make(1, 1);
    EXPECT_EQ(ConditionalExprNode::make(1, number, text, number)->preferredResult(), ResultText);
    EXPECT_EQ(AssignExprNode::make(1, StringTable::get().insert("$a"), nullptr, number)->preferredResult(),
              ResultInt);
    // The type follows the operator: a shift works on integers and asks for an integer, while the
    // + further down asks for a float, even though the operand is the same integer constant.
    AssignOpExprNode* shift =
        AssignOpExprNode::make(1, StringTable::get().insert("$a"), nullptr, number, ScriptOp::ShiftLeft);
    EXPECT_EQ(shift->preferredResult(), ResultInt);
    EXPECT_EQ(shift->opcode, 30u);
    SlotAssignOpNode* add =
        SlotAssignOpNode::make(1, text, StringTable::get().insert("f"), nullptr, '+', number);
    EXPECT_EQ(add->preferredResult(), ResultFloat);
    EXPECT_EQ(add->opcode, 33u);
    EXPECT_EQ(VarNode::make(1, StringTable::get().insert("$a"), nullptr)->preferredResult(), ResultNone);
    EXPECT_EQ(InternalSlotAccessNode::make(1, text, text, false)->preferredResult(), ResultInt);
}

// The first line and its \r\n fill offsets 0 to 8 and the second 9 to 15, so the scanner's read
// position is 16 when the parser stops at the ';'. The report puts ## on both sides of the
// character there, which is the $ of the third line and not the semicolon.
TEST(ScriptParser, ErrorReportQuotesTheHaltPosition)
{
    test::LogCapture log;
    const ParseOutcome outcome = parse("$a = 1;\r\nfoo(;\r\n$b = 2;\r\n", "scripts/report.cs");
    EXPECT_EQ(outcome.result, 1);
    const std::vector<std::string> expected = {
        "scripts/report.cs Line: 2 - parse error",
        ">>> Advanced script error report.  Line 2.",
        ">>> Some error context, with ## on sides of error halt:",
        "$a = 1;\r\nfoo(;\r\n##$##b = 2;\r\n",
        ">>> Error report complete.\n",
    };
    // An assertion and not an expectation, because the loop below indexes the captured lines by
    // the expected count.
    ASSERT_EQ(log.lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log.lines()[i].text, expected[i]) << i;
    EXPECT_EQ(log.lines()[0].level, ConsoleLogEntry::Error);
    EXPECT_EQ(log.lines()[1].level, ConsoleLogEntry::Warning);
    EXPECT_EQ(log.lines()[3].level, ConsoleLogEntry::Error);
}

// Checks how much text the report quotes on each side of the halt. At the end of the text no
// character is left to enclose, so the two marks meet as ####.
TEST(ScriptParser, ErrorReportContextIsBounded)
{
    struct ContextCase
    {
        std::string text;
        std::string context;
    };
    const std::string longLine(300, 'a');
    // In the last row the part before the halt is 1010 letters and the 5 characters of "\n%a;\n",
    // which makes 1,015. Behind the enclosed slash follow a second slash and 510 letters, which
    // makes 511.
    const ContextCase cases[] = {
        // Bare carriage returns become line feeds.
        {"x = 1;\rfoo", "x = 1;\nfoo####"},
        // The end of the text is the halt position.
        {"foo(", "foo(####"},
        // Past 256 characters a line break stops the context on either side.
        {"//" + longLine + "\n//" + longLine + "\n$x;\n//" + longLine + "\n//" + longLine,
         "//" + longLine + "\n$x;\n##/##/" + longLine},
        // Without a line break to stop at, 1,015 characters before the halt and 511 after it.
        {"//" + std::string(1100, 'a') + "\n%a;\n//" + std::string(600, 'b'),
         std::string(1010, 'a') + "\n%a;\n##/##/" + std::string(510, 'b')},
    };
    for (const ContextCase& c : cases)
    {
        test::LogCapture log;
        parse(c.text);
        ASSERT_GE(log.lines().size(), 4u) << c.text;
        // The quoted context is the fourth line of the report, behind the error and two headings.
        EXPECT_EQ(log.lines()[3].text, c.context) << c.text;
    }
}

// Without a file name there is no location to print and no context report, but the parse still
// fails and sets the flag.
TEST(ScriptParser, ErrorWithoutFileNameLogsTheMessageAlone)
{
    test::LogCapture log;
    const ParseOutcome outcome = parse("%a;", nullptr);
    EXPECT_EQ(outcome.result, 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "parse error");
    EXPECT_TRUE(hasScriptSyntaxError());
}

// Nesting past the limit has to end in result 2 and a logged error instead of exhausting the call
// stack. The small depths show that ordinary nesting is still accepted.
TEST(ScriptParser, DeepNestingIsRefused)
{
    struct DepthCase
    {
        std::string text;
        std::int32_t result;
    };
    // Repeats open and close around the middle: depth 2 with "(", "1" and ")" gives ((1)). An
    // empty close builds chains such as 1 + 1 + 3.
    auto nest = [](int depth, const std::string& open, const std::string& middle, const std::string& close)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += middle;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    // Depth is counted for the tree as well as for the grammar. 1 + 1 + 1 opens no bracket, but
    // each sum becomes the left operand of the next, so 5000 links pass and 200000 are refused.
    // The cases of a switch and the values of an or count in the same way.
    const DepthCase cases[] = {
        {"$a = " + nest(200, "(", "1", ")") + ";", 0},
        {nest(100, "if (1) {", "x();", "}"), 0},
        {"$a = " + nest(200000, "(", "1", ")") + ";", 2},
        {"$a = " + nest(200000, "- ! ", "1", "") + ";", 2},
        {nest(200000, "if (1) {", "x();", "}"), 2},
        {nest(200000, "if (1) ", "x();", ""), 2},
        {"$a = " + nest(200000, "%b = ", "1", "") + ";", 2},
        {"$a = " + nest(200000, "new X() {", "", "};") + ";", 2},
        {"$a = " + nest(200000, "f(", "", ")") + ";", 2},
        // Chains built in a loop nest their trees as deep as they are long.
        {"$a = " + nest(5000, "1 ? 2 : ", "3", "") + ";", 0},
        {"$a = " + nest(5000, "1 + ", "3", "") + ";", 0},
        {"$a = " + nest(200000, "1 ? 2 : ", "3", "") + ";", 2},
        {"$a = " + nest(200000, "1 + ", "3", "") + ";", 2},
        {"$a = %o" + nest(200000, ".f", "", "") + ";", 2},
        {"$a = %o" + nest(200000, ".f()", "", "") + ";", 2},
        {"$a = %v[" + nest(200000, "1, ", "1", "") + "];", 2},
        {"switch (1) {" + nest(200000, " case 1: x();", "", "") + " }", 2},
        {"switch (1) { case 0" + nest(200000, " or 1", "", "") + ": x(); }", 2},
    };
    for (const DepthCase& c : cases)
    {
        test::LogCapture log;
        // The accepted chains are up to 5000 levels deep, so the tree is left unwritten.
        const ParseOutcome outcome = parse(c.text, "test.cs", false);
        // Some of these texts are over a million characters long, so a failure message quotes only
        // the first 40.
        EXPECT_EQ(outcome.result, c.result) << c.text.substr(0, 40);
        if (c.result == 2)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "test.cs Line: 1 - parser stack overflow"))
                << c.text.substr(0, 40);
        }
    }
}

// The counterpart of the depth limit: a long text must pass if its tree stays within it. The 50000
// statements are siblings linked through next and add no depth.
TEST(ScriptParser, LongInputsParseWithoutDeepRecursion)
{
    std::string statements;
    for (int i = 0; i < 50000; ++i)
        statements += "$a = 1;\n";
    std::string cases = "switch (%a) {";
    // Each round adds a case such as "case 3 or -3: x();". The resulting if chain is 5000 links
    // long, still below the length refused in the test above.
    for (int i = 0; i < 5000; ++i)
        cases += " case " + std::to_string(i) + " or " + std::to_string(-i) + ": x();";
    cases += " }";
    for (const std::string& text : {statements, cases})
    {
        test::LogCapture log;
        EXPECT_EQ(parse(text, "test.cs", false).result, 0);
    }
}

// An error in the scanner fails the parse even when the statements before it are complete. After
// foo(); the scanner's message stands alone, while foo( is also cut short and adds a parse error
// behind it.
TEST(ScriptParser, ScannerErrorsFailTheParse)
{
    struct ScanErrorCase
    {
        std::string text;
        std::vector<std::string> errors;
    };
    // The text with the NUL byte needs its length, 6 + 1 + 6 = 13, or the string would end at
    // foo();.
    const ScanErrorCase cases[] = {
        {"foo(); /* open", {"test.cs Line: 1 - unexpected end of file found in comment"}},
        {"foo( /* open",
         {"test.cs Line: 1 - unexpected end of file found in comment", "test.cs Line: 1 - parse error"}},
        {std::string("foo();\0bar();", 13), {"test.cs Line: 1 - unexpected NUL byte in script text"}},
        {"foo(\"a\\x00b\");",
         {"test.cs Line: 1 - \\x00 in a string: a text cannot hold a zero byte",
          "test.cs Line: 1 - parse error"}},
        {"foo(\"\\xg1\");",
         {"test.cs Line: 1 - malformed escape in a string: \\x takes two hexadecimal digits",
          "test.cs Line: 1 - parse error"}},
        {"foo('\\cq');",
         {"test.cs Line: 1 - malformed escape in a string: \\c takes a digit, r, p or o",
          "test.cs Line: 1 - parse error"}},
        {"foo(\"" + std::string(kMaxScriptTokenLength + 1, 's') + "\");",
         {"test.cs Line: 1 - token too long", "test.cs Line: 1 - parse error"}},
    };
    for (const ScanErrorCase& c : cases)
    {
        test::LogCapture log;
        EXPECT_EQ(parse(c.text, "test.cs", false).result, 1) << c.text.substr(0, 40);
        std::vector<std::string> errors;
        for (const test::LoggedLine& line : log.lines())
        {
            // The quoted context of an error report is logged at error level too, so the level
            // alone is not enough; only lines that begin with a location are collected.
            if (line.level == ConsoleLogEntry::Error && line.text.find("test.cs Line:") == 0)
                errors.push_back(line.text);
        }
        EXPECT_EQ(errors, c.errors) << c.text.substr(0, 40);
    }
}

// Each syntax error in a named file appends a line to $ScriptError and raises $ScriptErrorHash by
// one, so a change of the number shows that a new error arrived.
TEST(ScriptParser, ErrorsAccumulateInScriptErrorVariables)
{
    test::LogCapture log;
    VariableTable& globals = scriptEvalState().getGlobals();
    const InternedString errorName = StringTable::get().insert("$ScriptError");
    const InternedString hashName = StringTable::get().insert("$ScriptErrorHash");
    // Earlier tests leave their own errors here, so the text is emptied first. The number is not
    // reset; the checks below compare it with its value after the first error.
    globals.setVariable(errorName, "");

    EXPECT_EQ(parse("%a;", "one.cs").result, 1);
    EXPECT_STREQ(globals.getVariableText(errorName), "one.cs Line: 1 - Syntax error.");
    // The first error has to come before this lookup, since the result of find() is used without a
    // check and the error is what sets the variable.
    const std::uint32_t firstHash = globals.find(hashName)->mValue.getInt();
    EXPECT_GE(firstHash, 1000u);

    EXPECT_EQ(parse("\n\n%b;", "two.cs").result, 1);
    EXPECT_STREQ(globals.getVariableText(errorName),
                 "one.cs Line: 1 - Syntax error.\ntwo.cs Line: 3 - Syntax error.");
    EXPECT_EQ(globals.find(hashName)->mValue.getInt(), firstHash + 1);

    // Without a file name only the message is logged; the variables stay.
    EXPECT_EQ(parse("%c;", nullptr).result, 1);
    EXPECT_EQ(globals.find(hashName)->mValue.getInt(), firstHash + 1);

    // However many errors a run makes, the value keeps only the newest lines.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(parse("%a;", "many.cs").result, 1);
    // A line has 31 characters, so 100 of them with their separators come to 3199, well past the
    // limit of 1023. At most 32 lines fit: 32 * 31 + 31 = 1023.
    const std::string value = globals.getVariableText(errorName);
    EXPECT_LE(value.size(), 1023u);
    const std::string line = "many.cs Line: 1 - Syntax error.";
    // The last copy of the line has to end exactly where the value ends, so the newest error is
    // kept whole.
    EXPECT_EQ(value.rfind("\n" + line), value.size() - line.size() - 1);
    // The value also starts with a whole line, which means that old text is dropped up to a line
    // boundary and not in the middle of a message.
    EXPECT_EQ(value.find(line), 0u);
    EXPECT_EQ(value.find("one.cs"), std::string::npos);
    // One step for two.cs and 100 for the loop; the parse without a file name added none.
    EXPECT_EQ(globals.find(hashName)->mValue.getInt(), firstHash + 101);
}
