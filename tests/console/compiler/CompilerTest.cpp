/*
 * Scripts are parsed and compiled, and the result is checked as a listing, as raw words or as
 * written bytes. Text goes through the scan buffer to the parser, the parsed statements go to
 * Compiler::compileStatementList, and the CompiledCode is disassembled or read directly.
 * Constants, names and fixups stay in the compiler's global tables, which all compilations share,
 * so they must be inspected before the next script is compiled. The tables, the emitter and the
 * instruction lengths are also tested by themselves, and the last test searches for the deepest
 * nesting the parser accepts.
 */
#include "console/compiler/compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/codeInstructions.h"
#include "console/compiler/scriptLexer.h"
#include "console/compiler/scriptParser.h"
#include "core/stream/memStream.h"
#include "support/codeDisassembler.h"
#include "support/logCapture.h"

namespace
{
/// Parses and compiles text as a code block would; the compiler's tables
/// keep the constants for inspection.
CompiledCode compile(const std::string& text,
                     Compiler::CompileTarget target = Compiler::CompileTarget::Immediate,
                     const CompilerLimits& limits = CompilerLimits())
{
    // Arena, parse results, error state and scanner are shared by all calls. What an earlier
    // script left is cleared first, and the new buffer must be in place before the scanner
    // restarts and parsing begins.
    freeCompilerArena();
    clearParseResults();
    clearScriptSyntaxError();
    setScanBuffer(text.c_str(), text.size(), "test.cs");
    restartScanner();
    // EXPECT is used since ASSERT can only stand in a function that returns void. A script that
    // fails to parse is therefore reported, but the function goes on.
    EXPECT_EQ(parseScript(), 0) << text.substr(0, 60);
    StmtNode* list = getParsedStatements();
    // Anonymous functions are collected apart from the statements. They go to the front of the
    // list, so their definitions run before the code that uses them.
    if (StmtNode* functions = getParsedAnonymousFunctions())
    {
        appendStatement(functions, list);
        list = functions;
    }
    // The writer decides what a name slot holds: the name's handle for code that runs at once, or
    // zeros plus a fixup record for code written to a file. It must be chosen before compiling,
    // because slots are filled while code is emitted.
    Compiler::nameSlotWriter =
        target == Compiler::CompileTarget::File ? Compiler::recordNameFixup : Compiler::storeNameDirect;
    CompiledCode code = Compiler::compileStatementList(list, target, limits);
    // The writer is global too. Left on the file setting, it would put zeros into the name slots
    // of code that other tests emit without going through this function.
    Compiler::nameSlotWriter = Compiler::storeNameDirect;
    // The tree is released only now, after the code has been built from it; list must not be used
    // beyond this point.
    freeCompilerArena();
    return code;
}

std::string listing(const std::string& text)
{
    return test::disassembleCompiled(compile(text));
}

// An offset outside the table gives a marker text, so a wrong offset fails the comparison instead
// of reading past the data. Inside the table the text ends at its first zero byte, which leaves
// out the padding of tagged entries.
std::string textAt(const ConstantTextTable& table, std::uint32_t offset)
{
    return offset < table.totalSize() ? std::string(table.data() + offset) : std::string("<out of range>");
}

// The write position serves as the size, so this has to be called right after writing, before the
// stream is moved.
std::vector<std::uint8_t> bytesOf(MemStream& stream)
{
    const std::uint32_t size = stream.getPosition();
    std::vector<std::uint8_t> bytes(size);
    EXPECT_TRUE(stream.setPosition(0));
    EXPECT_TRUE(stream.read(size, bytes.data()));
    return bytes;
}

// Writes the lowest byte first whatever the machine's own byte order: 10 becomes 0A 00 00 00.
void appendU32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A script with the complete listing of its code. Comparing whole listings also catches extra
// instructions and shifted jumps.
struct GoldenCase
{
    const char* script;
    // Each line starts with the word position of its instruction. An opcode takes one word, a
    // number or text constant one more and a name two more, so "$a = 1;" has its instructions at
    // 0, 2, 5, 6 and 7. A number after '@' is the position a jump leads to.
    const char* listing;
};
} // namespace

// Names are interned without case, so another test may have fixed their
// spelling first; listings are compared without case.
TEST(Compiler, GoldenListings)
{
    // A statement's value is stored and then dropped, so nothing is left on a stack for the next
    // one, and each script ends in OpReturnText even after a return of its own. Both arms of a
    // conditional take the type of the first: in "$a ? 1 : 2.5" the second arm becomes the integer
    // 2. The jumps ending in Keep leave the tested value in place as the result of && and ||. A
    // continue in a for loop goes to the step, at 29 in the example, and a break past the end, at
    // 47.
    const GoldenCase cases[] = {
        {"", "0 OpReturnText\n"},
        {"$a = 1;", R"(0 OpPushInt 1
2 OpSelectVariableCreate $a
5 OpStoreVariableInt
6 OpDropInt
7 OpReturnText
)"},
        // The test sits at the top and again at the bottom of a while loop.
        {"while ($i < 3) $i++;", R"(0 OpPushFloat 3
2 OpSelectVariable $i
5 OpLoadVariableFloat
6 OpFloatLess
7 OpJumpIfIntZero @27
9 OpPushFloat 1
11 OpSelectVariableCreate $i
14 OpLoadVariableFloat
15 OpFloatAdd
16 OpStoreVariableFloat
17 OpDropFloat
18 OpPushFloat 3
20 OpSelectVariable $i
23 OpLoadVariableFloat
24 OpFloatLess
25 OpJumpIfIntNonzero @9
27 OpReturnText
)"},
        // A do-while loop tests once, at the bottom.
        {"do { %x = 1; } while (%x)", R"(0 OpPushInt 1
2 OpSelectVariableCreate %x
5 OpStoreVariableInt
6 OpDropInt
7 OpSelectVariable %x
10 OpLoadVariableFloat
11 OpJumpIfFloatNonzero @0
13 OpReturnText
)"},
        {"for (%i = 0; %i < 2; %i++) { if (%i == 1) continue; break; }", R"(0 OpPushInt 0
2 OpSelectVariableCreate %i
5 OpStoreVariableInt
6 OpDropInt
7 OpPushFloat 2
9 OpSelectVariable %i
12 OpLoadVariableFloat
13 OpFloatLess
14 OpJumpIfIntZero @47
16 OpPushFloat 1
18 OpSelectVariable %i
21 OpLoadVariableFloat
22 OpFloatEqual
23 OpJumpIfIntZero @27
25 OpJump @29
27 OpJump @47
29 OpPushFloat 1
31 OpSelectVariableCreate %i
34 OpLoadVariableFloat
35 OpFloatAdd
36 OpStoreVariableFloat
37 OpDropFloat
38 OpPushFloat 2
40 OpSelectVariable %i
43 OpLoadVariableFloat
44 OpFloatLess
45 OpJumpIfIntNonzero @16
47 OpReturnText
)"},
        // One local copied into another keeps its kind.
        {"function f(%a, %b) { %a = %b; return %a; }", R"(0 OpDefineFunction f null null 3 @29 2 %a %b
14 OpSelectVariable %b
17 OpMarkVariableCopy
18 OpSelectVariableCreate %a
21 OpStoreVariableCopy
22 OpClearVariableCopy
23 OpSelectVariable %a
26 OpLoadVariableText
27 OpReturnText
28 OpReturnNothing
29 OpReturnText
)"},
        {"function Ns::empty() {}", R"(0 OpDefineFunction empty Ns null 2 @11 0
10 OpReturnNothing
11 OpReturnText
)"},
        // Element 1, 2 of x is the variable named x, 1, an underscore and 2.
        {"$x[1, 2] = 5;", R"(0 OpPushInt 5
2 OpLoadName $x
5 OpTextAdvance
6 OpLoadText "1"
8 OpTextAdvanceUnderscore
9 OpLoadText "2"
11 OpTextRewind
12 OpTextRewind
13 OpSelectVariableByTextCreate
14 OpStoreVariableInt
15 OpDropInt
16 OpReturnText
)"},
        {"$y[$i] = \"v\"; $z = $y[2];", R"(0 OpLoadText "v"
2 OpTextAdvance
3 OpLoadName $y
6 OpTextAdvance
7 OpSelectVariable $i
10 OpLoadVariableText
11 OpTextRewind
12 OpSelectVariableByTextCreate
13 OpTextRewindDrop
14 OpStoreVariableText
15 OpDropText
16 OpLoadName $y
19 OpTextAdvance
20 OpLoadText "2"
22 OpTextRewind
23 OpSelectVariableByText
24 OpMarkVariableCopy
25 OpSelectVariableCreate $z
28 OpStoreVariableCopy
29 OpClearVariableCopy
30 OpReturnText
)"},
        {"function g() { %s = \"ab\" @ \"cd\"; }", R"(0 OpDefineFunction g null null 3 @22 0
10 OpLoadText "ab"
12 OpTextAdvance
13 OpLoadText "cd"
15 OpTextRewind
16 OpSelectVariableCreate %s
19 OpStoreVariableText
20 OpDropText
21 OpReturnNothing
22 OpReturnText
)"},
        {"$j = $a SPC $b; $k = $a TAB $b NL $c;", R"(0 OpSelectVariable $a
3 OpLoadVariableText
4 OpTextAdvanceChar 32
6 OpSelectVariable $b
9 OpLoadVariableText
10 OpTextRewind
11 OpSelectVariableCreate $j
14 OpStoreVariableText
15 OpDropText
16 OpSelectVariable $a
19 OpLoadVariableText
20 OpTextAdvanceChar 9
22 OpSelectVariable $b
25 OpLoadVariableText
26 OpTextRewind
27 OpTextAdvanceChar 10
29 OpSelectVariable $c
32 OpLoadVariableText
33 OpTextRewind
34 OpSelectVariableCreate $k
37 OpStoreVariableText
38 OpDropText
39 OpReturnText
)"},
        {"if ($a) foo(); else if ($b) bar(); else baz();", R"(0 OpSelectVariable $a
3 OpLoadVariableFloat
4 OpJumpIfFloatZero @16
6 OpArgFrame
7 OpCallLookup foo null 0
13 OpDropText
14 OpJump @40
16 OpSelectVariable $b
19 OpLoadVariableFloat
20 OpJumpIfFloatZero @32
22 OpArgFrame
23 OpCallLookup bar null 0
29 OpDropText
30 OpJump @40
32 OpArgFrame
33 OpCallLookup baz null 0
39 OpDropText
40 OpReturnText
)"},
        {"foreach (%o in $set) echo(%o);", R"(0 OpSelectVariable $set
3 OpLoadVariableText
4 OpForEachBegin %o @26
8 OpForEachNext @25
10 OpArgFrame
11 OpSelectVariable %o
14 OpLoadVariableText
15 OpArgText
16 OpCallLookup echo null 0
22 OpDropText
23 OpJump @8
25 OpForEachEnd
26 OpReturnText
)"},
        // A continue goes to OpForEachNext, a break to OpForEachEnd.
        {"foreach$ (%w in \"a b\") { continue; break; }", R"(0 OpLoadText "a b"
2 OpForEachWordBegin %w @15
6 OpForEachNext @14
8 OpJump @6
10 OpJump @14
12 OpJump @6
14 OpForEachEnd
15 OpReturnText
)"},
        {"$r = $a && $b || $c;", R"(0 OpSelectVariable $a
3 OpLoadVariableInt
4 OpJumpIfIntZeroKeep @10
6 OpSelectVariable $b
9 OpLoadVariableInt
10 OpJumpIfIntNonzeroKeep @16
12 OpSelectVariable $c
15 OpLoadVariableInt
16 OpSelectVariableCreate $r
19 OpStoreVariableInt
20 OpDropInt
21 OpReturnText
)"},
        {"$r = $a || ($b && $c);", R"(0 OpSelectVariable $a
3 OpLoadVariableInt
4 OpJumpIfIntNonzeroKeep @16
6 OpSelectVariable $b
9 OpLoadVariableInt
10 OpJumpIfIntZeroKeep @16
12 OpSelectVariable $c
15 OpLoadVariableInt
16 OpSelectVariableCreate $r
19 OpStoreVariableInt
20 OpDropInt
21 OpReturnText
)"},
        {"$t = $a $= \"x\"; $u = $a !$= 'tag';", R"(0 OpSelectVariable $a
3 OpLoadVariableText
4 OpTextAdvanceTerminate
5 OpLoadText "x"
7 OpTextCompare
8 OpSelectVariableCreate $t
11 OpStoreVariableInt
12 OpDropInt
13 OpSelectVariable $a
16 OpLoadVariableText
17 OpTextAdvanceTerminate
18 OpPushTagText "tag"
20 OpTextCompare
21 OpIntNot
22 OpSelectVariableCreate $u
25 OpStoreVariableInt
26 OpDropInt
27 OpReturnText
)"},
        // Right operand first, so the left one is on top.
        {"$v = 1.5 * 2 - $w / 4;", R"(0 OpPushFloat 4
2 OpSelectVariable $w
5 OpLoadVariableFloat
6 OpFloatDivide
7 OpPushFloat 2
9 OpPushFloat 1.5
11 OpFloatMultiply
12 OpFloatSubtract
13 OpSelectVariableCreate $v
16 OpStoreVariableFloat
17 OpDropFloat
18 OpReturnText
)"},
        {"$h = 7 % 3 ^ 1 << 2;", R"(0 OpPushInt 2
2 OpPushInt 1
4 OpIntShiftLeft
5 OpPushInt 3
7 OpPushInt 7
9 OpIntModulo
10 OpIntXor
11 OpSelectVariableCreate $h
14 OpStoreVariableInt
15 OpDropInt
16 OpReturnText
)"},
        {"$n = !$a; $m = ~3; $k = !1.5; $j = -$q;", R"(0 OpSelectVariable $a
3 OpLoadVariableInt
4 OpIntNot
5 OpSelectVariableCreate $n
8 OpStoreVariableInt
9 OpDropInt
10 OpPushInt 3
12 OpIntComplement
13 OpSelectVariableCreate $m
16 OpStoreVariableInt
17 OpDropInt
18 OpPushFloat 1.5
20 OpFloatNot
21 OpSelectVariableCreate $k
24 OpStoreVariableInt
25 OpDropInt
26 OpSelectVariable $q
29 OpLoadVariableFloat
30 OpFloatNegate
31 OpSelectVariableCreate $j
34 OpStoreVariableFloat
35 OpDropFloat
36 OpReturnText
)"},
        {"$c = $a ? 1 : 2.5;", R"(0 OpSelectVariable $a
3 OpLoadVariableFloat
4 OpJumpIfFloatZero @10
6 OpPushInt 1
8 OpJump @12
10 OpPushInt 2
12 OpSelectVariableCreate $c
15 OpStoreVariableInt
16 OpDropInt
17 OpReturnText
)"},
        {"%o.x = 3; %o.y[2] = %o.x; %o.z += 1; %o.w <<= 2; $e = %o-->kid;", R"(0 OpLoadText "3"
2 OpTextAdvance
3 OpSelectVariable %o
6 OpLoadVariableText
7 OpSelectObject
8 OpSelectField x
11 OpTextRewindDrop
12 OpStoreFieldText
13 OpDropText
14 OpSelectVariable %o
17 OpLoadVariableText
18 OpSelectObject
19 OpSelectField x
22 OpLoadFieldText
23 OpTextAdvance
24 OpLoadText "2"
26 OpTextAdvance
27 OpSelectVariable %o
30 OpLoadVariableText
31 OpSelectObject
32 OpSelectField y
35 OpTextRewindDrop
36 OpSelectFieldIndex
37 OpTextRewindDrop
38 OpStoreFieldText
39 OpDropText
40 OpPushFloat 1
42 OpSelectVariable %o
45 OpLoadVariableText
46 OpSelectObject
47 OpSelectField z
50 OpLoadFieldFloat
51 OpFloatAdd
52 OpStoreFieldFloat
53 OpDropFloat
54 OpPushInt 2
56 OpSelectVariable %o
59 OpLoadVariableText
60 OpSelectObject
61 OpSelectField w
64 OpLoadFieldInt
65 OpIntShiftLeft
66 OpStoreFieldInt
67 OpDropInt
68 OpSelectVariable %o
71 OpLoadVariableText
72 OpSelectObject
73 OpLoadName kid
76 OpSelectChildObject 1
78 OpSelectVariableCreate $e
81 OpStoreVariableInt
82 OpDropInt
83 OpReturnText
)"},
        {"%obj.go(1, 2.5, \"t\"); Parent::go(); Ns::fn();", R"(0 OpArgFrame
1 OpSelectVariable %obj
4 OpLoadVariableText
5 OpArgText
6 OpPushInt 1
8 OpArgInt
9 OpPushFloat 2.5
11 OpArgFloat
12 OpLoadText "t"
14 OpArgText
15 OpCall go null 1
21 OpDropText
22 OpArgFrame
23 OpCall go Parent 2
29 OpDropText
30 OpArgFrame
31 OpCallLookup fn Ns 0
37 OpDropText
38 OpReturnText
)"},
        // A failed creation lands on its own OpFinishObject; a child's id is dropped.
        {"new ScriptObject(Obj : Proto, 7) { a = 1; b[1] = \"x\"; new SimSet(Child) {}; };", R"(0 OpPushInt 0
2 OpArgFrame
3 OpLoadName ScriptObject
6 OpArgText
7 OpLoadName Obj
10 OpArgText
11 OpPushInt 7
13 OpArgInt
14 OpNewObject Proto 0 0 0 1 @73
22 OpLoadText "1"
24 OpTextAdvance
25 OpSelectNewObject
26 OpSelectField a
29 OpTextRewindDrop
30 OpStoreFieldText
31 OpDropText
32 OpLoadText "x"
34 OpTextAdvance
35 OpLoadText "1"
37 OpTextAdvance
38 OpSelectNewObject
39 OpSelectField b
42 OpTextRewindDrop
43 OpSelectFieldIndex
44 OpTextRewindDrop
45 OpStoreFieldText
46 OpDropText
47 OpRegisterObject 1
49 OpArgFrame
50 OpLoadName SimSet
53 OpArgText
54 OpLoadName Child
57 OpArgText
58 OpNewObject "" 0 0 0 1 @70
66 OpRegisterObject 0
68 OpCloseObject 0
70 OpFinishObject
71 OpCloseObject 1
73 OpFinishObject
74 OpDropInt
75 OpReturnText
)"},
        {"datablock Data(D) { f = 2; };", R"(0 OpPushInt 0
2 OpArgFrame
3 OpLoadName Data
6 OpArgText
7 OpLoadName D
10 OpArgText
11 OpNewObject "" 1 0 0 1 @33
19 OpLoadText "2"
21 OpTextAdvance
22 OpSelectNewObject
23 OpSelectField f
26 OpTextRewindDrop
27 OpStoreFieldText
28 OpDropText
29 OpRegisterObject 1
31 OpCloseObject 1
33 OpFinishObject
34 OpDropInt
35 OpReturnText
)"},
        {"$i += 2; $f -= 1.5; $z[1] %= 3;", R"(0 OpPushFloat 2
2 OpSelectVariableCreate $i
5 OpLoadVariableFloat
6 OpFloatAdd
7 OpStoreVariableFloat
8 OpDropFloat
9 OpPushFloat 1.5
11 OpSelectVariableCreate $f
14 OpLoadVariableFloat
15 OpFloatSubtract
16 OpStoreVariableFloat
17 OpDropFloat
18 OpPushInt 3
20 OpLoadName $z
23 OpTextAdvance
24 OpLoadText "1"
26 OpTextRewind
27 OpSelectVariableByTextCreate
28 OpLoadVariableInt
29 OpIntModulo
30 OpStoreVariableInt
31 OpDropInt
32 OpReturnText
)"},
        {"switch ($v) { case 1 or 2: a(); case 3: b(); default: c(); }", R"(0 OpPushFloat 1
2 OpSelectVariable $v
5 OpLoadVariableFloat
6 OpFloatEqual
7 OpJumpIfIntNonzeroKeep @16
9 OpPushFloat 2
11 OpSelectVariable $v
14 OpLoadVariableFloat
15 OpFloatEqual
16 OpJumpIfIntZero @28
18 OpArgFrame
19 OpCallLookup a null 0
25 OpDropText
26 OpJump @55
28 OpPushFloat 3
30 OpSelectVariable $v
33 OpLoadVariableFloat
34 OpFloatEqual
35 OpJumpIfIntZero @47
37 OpArgFrame
38 OpCallLookup b null 0
44 OpDropText
45 OpJump @55
47 OpArgFrame
48 OpCallLookup c null 0
54 OpDropText
55 OpReturnText
)"},
        {"switch$ ($v) { case \"x\": a(); }", R"(0 OpSelectVariable $v
3 OpLoadVariableText
4 OpTextAdvanceTerminate
5 OpLoadText "x"
7 OpTextCompare
8 OpJumpIfIntZero @18
10 OpArgFrame
11 OpCallLookup a null 0
17 OpDropText
18 OpReturnText
)"},
        {"return 3; return; return $a; return 1.5 + 1;", R"(0 OpPushInt 3
2 OpReturnInt
3 OpReturnNothing
4 OpSelectVariable $a
7 OpLoadVariableText
8 OpReturnText
9 OpPushFloat 1
11 OpPushFloat 1.5
13 OpFloatAdd
14 OpReturnFloat
15 OpReturnText
)"},
        {"$q = true; $r = \"7x\" + 1; $s = FALSE + 0; $p = name;", R"(0 OpPushInt 1
2 OpSelectVariableCreate $q
5 OpStoreVariableInt
6 OpDropInt
7 OpPushFloat 1
9 OpPushFloat 7
11 OpFloatAdd
12 OpSelectVariableCreate $r
15 OpStoreVariableFloat
16 OpDropFloat
17 OpPushFloat 0
19 OpPushFloat 0
21 OpFloatAdd
22 OpSelectVariableCreate $s
25 OpStoreVariableFloat
26 OpDropFloat
27 OpLoadName name
30 OpSelectVariableCreate $p
33 OpStoreVariableText
34 OpDropText
35 OpReturnText
)"},
    };
    for (const GoldenCase& c : cases)
    {
        test::LogCapture log;
        EXPECT_STRCASEEQ(listing(c.script).c_str(), c.listing) << c.script;
    }
}

TEST(Compiler, BreakAndContinueOutsideALoopWarnAndEmitNothing)
{
    test::LogCapture log;
    const CompiledCode code = compile("break;\ncontinue;");
    EXPECT_EQ(test::disassembleCompiled(code), "0 OpReturnText\n");
    EXPECT_EQ(code.lineBreakPairCount, 0u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "test.cs (1): break outside of loop... ignoring."));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "test.cs (2): continue outside of loop... ignoring."));
}

TEST(Compiler, CommaJoinedTextAsANumberWarns)
{
    // Only array indexes join with commas, and they are texts; a number asked
    // of such a join is a mistake worth a warning.
    test::LogCapture log;
    // The node is emitted by hand and not through compileStatementList, so arena, tables and
    // emitter are each prepared here first.
    freeCompilerArena();
    Compiler::resetCompilerTables();
    CodeEmitter emitter;
    emitter.reset();
    ExprNode* join = CommaCatExprNode::make(4, IntNode::make(4, 1), IntNode::make(4, 2));
    // The node is made with a line but no file name, and the warning needs both.
    join->sourceFile = StringTable::get().insert("joins.cs");
    // The result is the position after the emitted code. The two texts take two words each, the
    // advance and the rewind one each, which makes six; the conversion then sits at 6 and the next
    // free word is 7.
    EXPECT_EQ(join->emitValue(emitter, ResultInt), 7u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "joins.cs (4): converting comma string to a number... probably wrong."));
    const CompiledCode code = emitter.finish();
    ASSERT_TRUE(code.code);
    EXPECT_EQ(code.code[6], static_cast<std::uint32_t>(OpTextToInt));
    freeCompilerArena();
}

TEST(Compiler, EmptyListIsOneReturn)
{
    // A null list is a valid empty script. It still needs the closing return, so that running it
    // ends.
    const CompiledCode code = Compiler::compileStatementList(nullptr, Compiler::CompileTarget::Immediate);
    ASSERT_EQ(code.codeSize, 1u);
    EXPECT_EQ(code.code[0], static_cast<std::uint32_t>(OpReturnText));
    EXPECT_EQ(code.lineBreakPairCount, 0u);
}

TEST(Compiler, LineBreakPairsFollowTheCode)
{
    const CompiledCode code = compile("a();\nb();\n\nfunction f()\n{\n   c();\n}\n$x = 1;");
    // One pair per statement; a function gets one for its end, on its own line.
    const std::vector<std::uint32_t> expected = {1, 0, 2, 8, 6, 26, 4, 34, 8, 35};
    ASSERT_EQ(code.lineBreakPairCount, expected.size() / 2);
    const std::vector<std::uint32_t> pairs(code.lineBreaks(), code.lineBreaks() + expected.size());
    EXPECT_EQ(pairs, expected);
}

TEST(Compiler, TextTableDeduplicates)
{
    ConstantTextTable table;
    table.reset();
    // The result is the byte offset of the text. An untagged entry takes its length plus a zero
    // byte, so "abc" fills 0 to 3 and "ABC" starts at 4. The tagged "abc" at 8 takes 7 bytes, "x"
    // at 15 takes 2, "-5" at 17 takes 3 and "0.5" at 20 takes 4. The empty text at 24 is a single
    // zero, which gives the total of 25.
    EXPECT_EQ(table.add("abc", true, false), 0u);
    EXPECT_EQ(table.add("ABC", true, false), 4u);
    EXPECT_EQ(table.add("abc", true, false), 0u);
    EXPECT_EQ(table.add("ABC", true, false), 4u);
    EXPECT_EQ(table.add("Abc", false, false), 0u) << "without case the first entry answers";
    EXPECT_EQ(table.add("abc", true, true), 8u) << "a tagged text is its own entry";
    EXPECT_EQ(table.add("abc", true, true), 8u);
    EXPECT_EQ(table.add("x", true, false), 15u) << "tagged entries take 7 bytes";
    EXPECT_EQ(table.addIntText(-5), 17u);
    EXPECT_EQ(table.addFloatText(0.5), 20u);
    // Numbers are kept as ordinary texts, so a string spelled the same way shares the entry.
    EXPECT_EQ(table.add("0.5", true, false), 20u);
    EXPECT_EQ(table.add("", true, false), 24u);
    EXPECT_EQ(table.totalSize(), 25u);
    // The literal is split before "0.5" because a digit directly after \0 would be read as part of
    // the same escape. The zero that ends the literal counts in sizeof and stands for the empty
    // text's only byte.
    const char expected[] = "abc\0ABC\0abc\0\0\0\0x\0-5\0"
                            "0.5\0";
    ASSERT_EQ(std::memcmp(table.data(), expected, sizeof(expected)), 0);

    // Many entries: every text keeps the offset it first got.
    std::vector<std::uint32_t> offsets;
    // With thousands of entries the table has to grow and lookups must pass many other texts,
    // which must not change an offset already handed out.
    for (int i = 0; i < 3000; ++i)
        offsets.push_back(table.add(("t" + std::to_string(i)).c_str(), true, false));
    // Looking up the upper case spelling without case has to find the lower case entry and add
    // nothing. Going backwards makes the order of lookup differ from the order of insertion.
    for (int i = 2999; i >= 0; --i)
        EXPECT_EQ(table.add(("T" + std::to_string(i)).c_str(), false, false), offsets[i]);
    EXPECT_EQ(table.add("abc", true, false), 0u);
}

TEST(Compiler, ScriptConstantsShareEntries)
{
    const CompiledCode code =
        compile("function f() { $a = \"abc\"; $b = \"abc\"; $c = \"ABC\"; $d = 'abc'; return 1.5; }\n"
                "function g() { return 1.5 + 2; }\n"
                "$e = \"abc\"; $f = 1.5;");
    ASSERT_TRUE(code.code);
    const ConstantTextTable& functionTexts = Compiler::functionTextTable();
    // Both uses of "abc" inside the function share one entry. "ABC" differs by case and 'abc' by
    // its tag, so each gets its own, at offsets 4 and 8.
    EXPECT_EQ(functionTexts.totalSize(), 4u + 4u + 7u) << "abc, ABC and the tagged abc";
    EXPECT_EQ(textAt(functionTexts, 0), "abc");
    EXPECT_EQ(textAt(functionTexts, 4), "ABC");
    EXPECT_EQ(textAt(functionTexts, 8), "abc");
    const ConstantFloatTable& functionFloats = Compiler::functionFloatTable();
    // Functions and top-level code use separate tables, so 1.5 is found once in each. All
    // functions of a script share the same one.
    ASSERT_EQ(functionFloats.count(), 2u) << "1.5 once for both functions, and 2";
    EXPECT_EQ(functionFloats.values()[0], 1.5);
    EXPECT_EQ(functionFloats.values()[1], 2.0);
    ASSERT_EQ(Compiler::globalFloatTable().count(), 1u);
    EXPECT_EQ(Compiler::globalFloatTable().values()[0], 1.5);

    // The global table holds the block's names as well as its top-level constants.
    ConstantTextTable& globals = Compiler::globalTextTable();
    const std::uint32_t size = globals.totalSize();
    // Adding serves as a lookup here: if the text is present without regard to case, the size
    // stays the same. The names $a and $d appear only inside a function and are still expected in
    // the global table.
    for (const char* text : {"f", "g", "$a", "$d", "$e", "$f", "abc"})
    {
        globals.add(text, false, false);
        EXPECT_EQ(globals.totalSize(), size) << text << " is already there";
    }
}

TEST(Compiler, FloatTableDeduplicates)
{
    ConstantFloatTable table;
    table.reset();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The result is the index of the value. Values are matched with ordinary comparison, so -0.0
    // finds 0.0, but a not-a-number doesn't even find itself and takes a new index each time, 3
    // and then 4.
    EXPECT_EQ(table.add(1.5), 0u);
    EXPECT_EQ(table.add(2), 1u);
    EXPECT_EQ(table.add(1.5), 0u);
    EXPECT_EQ(table.add(0.0), 2u);
    EXPECT_EQ(table.add(-0.0), 2u) << "-0.0 equals 0.0";
    EXPECT_EQ(table.add(nan), 3u) << "not-a-number equals nothing";
    EXPECT_EQ(table.add(nan), 4u);
    // Five entries exist by now, so the thousand new values get the indexes 5 to 1004. Adding them
    // again backwards must return the same indexes and leave the count at 1005.
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(table.add(100.25 + i), 5u + i);
    for (int i = 999; i >= 0; --i)
        EXPECT_EQ(table.add(100.25 + i), 5u + i);
    EXPECT_EQ(table.add(2), 1u);
    EXPECT_EQ(table.count(), 1005u);
}

TEST(Compiler, TablesWriteTheirFileForm)
{
    ConstantTextTable texts;
    texts.reset();
    texts.add("ab", true, false);
    texts.add("t", true, true);
    ConstantFloatTable floats;
    floats.reset();
    floats.add(0.5);

    MemStream stream(256);
    // Both tables go into one stream, one directly behind the other, without a separator.
    ASSERT_TRUE(texts.write(stream));
    ASSERT_TRUE(floats.write(stream));
    std::vector<std::uint8_t> expected;
    // The text table begins with its size in bytes: 3 for "ab" with its zero and 7 for the tagged
    // "t". As with "abc" elsewhere, a tagged entry takes 7 bytes, here one letter and six zeros.
    appendU32(expected, 10);
    for (int b : {int('a'), int('b'), 0, int('t'), 0, 0, 0, 0, 0, 0})
        expected.push_back(static_cast<std::uint8_t>(b));
    // The float table begins with the number of values, not of bytes. Then comes 0.5 as an
    // eight-byte double with the lowest byte first, which ends in E0 3F.
    appendU32(expected, 1);
    for (int b : {0, 0, 0, 0, 0, 0, 0xE0, 0x3F})
        expected.push_back(static_cast<std::uint8_t>(b));
    EXPECT_EQ(bytesOf(stream), expected);
}

TEST(Compiler, FileCodeRecordsNameFixups)
{
    const CompiledCode code = compile("function f(%p) { $g = %p; }", Compiler::CompileTarget::File);
    ASSERT_EQ(code.codeSize, 23u);
    // These are the positions of the two-word name slots. In the definition, function, namespace
    // and package are at 1, 3 and 5 and the parameter at 10. The body reads %p through the slot at
    // 13 and selects $g through the one at 17. For a file all of them hold zeros, since a handle
    // means nothing to another run of the program.
    for (std::uint32_t slot : {1u, 3u, 5u, 10u, 13u, 17u})
    {
        EXPECT_EQ(code.code[slot], 0u) << slot;
        EXPECT_EQ(code.code[slot + 1], 0u) << slot;
    }
    // The null namespace and package stay zero slots with no record.
    const std::vector<NameFixupList::Record>& records = Compiler::nameFixups().records();
    // There is one record per name and not per use, in the order in which the names first appear.
    // So %p has a single record with the positions 10 and 13. A record's offset points into the
    // global text table, also for names used inside a function.
    ASSERT_EQ(records.size(), 3u);
    const ConstantTextTable& globals = Compiler::globalTextTable();
    EXPECT_STRCASEEQ(textAt(globals, records[0].offset).c_str(), "f");
    EXPECT_EQ(records[0].positions, std::vector<std::uint32_t>({1}));
    EXPECT_STRCASEEQ(textAt(globals, records[1].offset).c_str(), "%p");
    EXPECT_EQ(records[1].positions, std::vector<std::uint32_t>({10, 13}));
    EXPECT_STRCASEEQ(textAt(globals, records[2].offset).c_str(), "$g");
    EXPECT_EQ(records[2].positions, std::vector<std::uint32_t>({17}));

    MemStream stream(256);
    ASSERT_TRUE(Compiler::nameFixups().write(stream));
    std::vector<std::uint8_t> expected;
    // The written form is the number of records, then for each record its text offset, the number
    // of positions and the positions. The record for %p thus ends in 2, 10, 13.
    appendU32(expected, 3);
    for (std::uint32_t w :
         {records[0].offset, 1u, 1u, records[1].offset, 2u, 10u, 13u, records[2].offset, 1u, 17u})
        appendU32(expected, w);
    EXPECT_EQ(bytesOf(stream), expected);
}

TEST(Compiler, NameSlotsHoldTheNameHandle)
{
    const CompiledCode code = compile("$slotName = 1;");
    // Pushing the 1 takes words 0 and 1, so the selecting opcode is at 2 and its name slot begins
    // at 3.
    ASSERT_EQ(code.code[2], static_cast<std::uint32_t>(OpSelectVariableCreate));
    const InternedString name = Compiler::readNameSlot(code.code.get() + 3);
    EXPECT_TRUE(name == StringTable::get().insert("$slotName"));
    // Two zero words are how a missing name is stored, such as the namespace of a plain function.
    // They must read back as a null name.
    const std::uint32_t zero[2] = {0, 0};
    EXPECT_TRUE(Compiler::readNameSlot(zero).isNull());
}

TEST(Compiler, LimitsAreRefusedWithAnError)
{
    struct LimitCase
    {
        const char* script;
        // The values are, in this order, the most code words, statements, bytes of string
        // constants and float constants, and the largest line number.
        CompilerLimits limits;
        const char* error;
    };
    const char* prefix = "Compiler::compileStatementList - test.cs: script too large to compile: ";
    const LimitCase cases[] = {
        {"$a = 1; $b = 2;", {10, 100, 100, 100, 100}, "the code exceeds 10 words."},
        {"a(); b(); c();", {100, 2, 100, 100, 100}, "more than 2 statements."},
        {"$a = \"0123456789\";", {100, 100, 8, 100, 100}, "the string constants exceed 8 bytes."},
        {"function f() { return \"0123456789\"; }",
         {100, 100, 8, 100, 100},
         "the string constants exceed 8 bytes."},
        {"$a = 1.5; $b = 2.5;", {100, 100, 100, 1, 100}, "more than 1 float constants."},
        {"a();\n\n\nb();", {100, 100, 100, 100, 2}, "line 4 is above the largest line 2."},
    };
    for (const LimitCase& c : cases)
    {
        test::LogCapture log;
        const CompiledCode code = compile(c.script, Compiler::CompileTarget::Immediate, c.limits);
        // A refused script gives no code at all instead of a shortened piece, so callers can tell
        // by the null pointer.
        EXPECT_FALSE(code.code) << c.script;
        EXPECT_EQ(code.codeSize, 0u) << c.script;
        // The last logged line is added to the failure message; the check for an empty log comes
        // first because back() must not be called on an empty vector.
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, std::string(prefix) + c.error))
            << c.script << "\n"
            << (log.lines().empty() ? "" : log.lines().back().text);
    }
    // The compiler is whole again for the next script.
    EXPECT_STRCASEEQ(listing("$a = 1;").c_str(),
                     "0 OpPushInt 1\n2 OpSelectVariableCreate $a\n5 OpStoreVariableInt\n6 OpDropInt\n"
                     "7 OpReturnText\n");
}

TEST(Compiler, DeepestParsedTreesCompile)
{
    auto repeat = [](int count, const std::string& text)
    {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    // Five thousand cases with two values each give 10000 comparisons in a single switch.
    std::string cases = "switch (%a) {";
    for (int i = 0; i < 5000; ++i)
        cases += " case " + std::to_string(i) + " or " + std::to_string(-i) + ": x();";
    cases += " default: y(); }";
    // Each script stretches one construct, most of them by nesting. They must compile without
    // running out of stack, and their jumps have to span very long code.
    const std::string scripts[] = {
        cases,
        "$a = " + repeat(9750, "1 ? 2 : ") + "3;",
        "$a = " + repeat(9750, "1 + ") + "3;",
        "$a = " + repeat(9750, "!") + "3;",
        "$a = " + repeat(4900, "- ") + "3;",
        "$a = " + repeat(1400, "$b[") + "1" + repeat(1400, "]") + ";",
        "$a = 0" + repeat(9000, " || 1") + ";",
        "if (0) {}" + repeat(1000, " else if (1) x();") + " else y();",
        // An else-if chain nests nothing, however long.
        "if (0) {}" + repeat(30000, " else if (1) x();") + " else y();",
    };
    for (const std::string& script : scripts)
    {
        test::LogCapture log;
        const CompiledCode code = compile(script);
        ASSERT_TRUE(code.code) << script.substr(0, 40);
        // Every instruction is whole and every jump stays inside the code.
        std::uint32_t pc = 0;
        while (pc < code.codeSize)
        {
            // A length of zero means an unknown opcode or an instruction cut off by the end of the
            // code.
            const std::uint32_t length =
                CodeInstructions::instructionLength(code.code.get(), code.codeSize, pc);
            // This has to stop the test: with a length of zero pc would not move and the loop
            // would not end.
            ASSERT_NE(length, 0u) << pc;
            const CodeInstructions::Instruction& in = CodeInstructions::kInstructions[code.code[pc]];
            // Operands differ in width, a name taking two words and a jump one, so the word
            // position is tracked apart from the operand's index.
            std::uint32_t at = pc + 1;
            for (std::uint32_t i = 0; i < in.operandCount; ++i)
            {
                if (in.operands[i].kind == CodeInstructions::OperandKind::Jump)
                {
                    // A target equal to the code size is accepted as well, hence "less or equal".
                    ASSERT_LE(code.code[at], code.codeSize);
                }
                at += CodeInstructions::operandWords(in.operands[i].kind);
            }
            pc += length;
        }
        // The last instruction has to end exactly where the code ends.
        EXPECT_EQ(pc, code.codeSize);
    }
}

TEST(CodeInstructions, LengthsComeFromTheTable)
{
    using CodeInstructions::instructionLength;
    // A definition has ten fixed words, with the parameter count in the last of them at index 9,
    // and two more words per parameter. With two parameters that makes 14. A size of 13 cuts the
    // last name in half, and with 9 even the count can't be read.
    const std::uint32_t define[] = {OpDefineFunction, 0, 0, 0, 0, 0, 0, 3, 14, 2, 0, 0, 0, 0};
    EXPECT_EQ(instructionLength(define, 14, 0), 14u);
    EXPECT_EQ(instructionLength(define, 13, 0), 0u) << "a parameter cut off";
    EXPECT_EQ(instructionLength(define, 9, 0), 0u) << "the count itself cut off";
    // In 32-bit arithmetic 10 + 2 * 0xFFFFFFFF wraps around to 8, which would appear to fit into
    // the 10 words. The length must still come out as zero.
    const std::uint32_t hugeCount[] = {OpDefineFunction, 0, 0, 0, 0, 0, 0, 3, 14, 0xFFFFFFFF};
    EXPECT_EQ(instructionLength(hugeCount, 10, 0), 0u);
    // Three whole instructions start at 0, 6 and 8, and two words that are no opcodes follow. The
    // same array is measured with different sizes and starts, because the length depends on both.
    const std::uint32_t words[] = {OpCall, 0, 0, 0, 0, 1, OpPushInt, 5, OpReturnText, 98, 1234};
    EXPECT_EQ(instructionLength(words, 11, 0), 6u);
    EXPECT_EQ(instructionLength(words, 11, 6), 2u);
    EXPECT_EQ(instructionLength(words, 7, 6), 0u) << "operand missing";
    EXPECT_EQ(instructionLength(words, 11, 8), 1u);
    EXPECT_EQ(instructionLength(words, 11, 9), 0u) << "98 is no instruction";
    EXPECT_EQ(instructionLength(words, 11, 10), 0u);
    EXPECT_EQ(instructionLength(words, 11, 11), 0u) << "past the end";

    EXPECT_EQ(CodeInstructions::opcodeName(OpPushInt), "OpPushInt");
    EXPECT_EQ(CodeInstructions::opcodeName(OpForEachEnd), "OpForEachEnd");
    EXPECT_EQ(CodeInstructions::opcodeName(98), "OpInvalid");
    // The largest possible value must also give the fallback name and not lead to a read outside
    // the table.
    EXPECT_EQ(CodeInstructions::opcodeName(0xFFFFFFFF), "OpInvalid");
}

TEST(CodeInstructions, CompoundAssignmentsUseTheTableOpcodes)
{
    struct OperatorCase
    {
        // The operator is either a plain character or a ScriptOp value for the two-character ones,
        // so the field is an integer wide enough for both.
        std::int32_t op;
        // This is the type in which the operands are worked out. The four basic operations use
        // floats and the rest integers: "$i += 2" pushes the float 2, but "$z[1] %= 3" pushes the
        // integer 3.
        ResultType operandType;
        std::uint32_t opcode;
    };
    const OperatorCase cases[] = {
        {'+', ResultFloat, OpFloatAdd},
        {'-', ResultFloat, OpFloatSubtract},
        {'*', ResultFloat, OpFloatMultiply},
        {'/', ResultFloat, OpFloatDivide},
        {'%', ResultInt, OpIntModulo},
        {'&', ResultInt, OpIntAnd},
        {'^', ResultInt, OpIntXor},
        {'|', ResultInt, OpIntOr},
        {ScriptOp::ShiftLeft, ResultInt, OpIntShiftLeft},
        {ScriptOp::ShiftRight, ResultInt, OpIntShiftRight},
    };
    for (const OperatorCase& c : cases)
    {
        const AssignOperation operation = assignOperationFor(c.op);
        EXPECT_EQ(operation.operandType, c.operandType) << c.op;
        EXPECT_EQ(operation.opcode, c.opcode) << c.op;
    }
}

TEST(Compiler, NestingUpToTheParserLimitCompiles)
{
    // The deepest nesting of each kind the parser accepts, the same in every
    // build: one level more is refused, and the deepest tree compiles.
    struct NestingCase
    {
        const char* open;
        const char* middle;
        const char* close;
        // True if the nested text is a complete statement. Otherwise it is an expression and nest
        // wraps it into "$a = ...;".
        bool statement;
        // The greatest depth that still parses. It depends on how much parser stack one level
        // takes, so a change to the grammar can move it.
        int deepest;
    };
    // Kinds of nesting use up the limit at different rates: 9984 is six times 1664 and eight times
    // 1248, so a pair of parentheses costs about as much as six '!' and an if as much as eight.
    const NestingCase cases[] = {
        {"!", "1", "", false, 9984},
        {"(", "1", ")", false, 1664},
        {"$b[", "1", "]", false, 1664},
        {"f(", "", ")", false, 1665},
        {"%b = ", "1", "", false, 1664},
        {"new X() {", "", "};", true, 2497},
        {"if (1) {", "x();", "}", true, 1248},
        {"if (1) ", "x();", "", true, 1248},
        {"while (1) ", "x();", "", true, 1248},
    };
    // Repeats the opening part, puts the middle in once and closes as often as it opened. A depth
    // of 2 with parentheses gives "$a = ((1));".
    auto nest = [](const NestingCase& c, int depth)
    {
        std::string text = c.statement ? "" : "$a = ";
        for (int i = 0; i < depth; ++i)
            text += c.open;
        text += c.middle;
        for (int i = 0; i < depth; ++i)
            text += c.close;
        return c.statement ? text : text + ";";
    };
    // Prepares the shared parser state as compile does but stops after parsing, and clears up
    // after a refusal too, so the many tries of the search don't affect each other. The capture
    // takes in the error lines of the refused ones.
    auto parses = [](const std::string& text)
    {
        test::LogCapture log;
        freeCompilerArena();
        clearParseResults();
        clearScriptSyntaxError();
        setScanBuffer(text.c_str(), text.size(), "test.cs");
        restartScanner();
        const std::int32_t result = parseScript();
        freeCompilerArena();
        clearParseResults();
        return result;
    };
    for (const NestingCase& c : cases)
    {
        // The search keeps to one rule: low is a depth that parses and high one that is refused.
        // Both ends are taken for granted at the start, a single level as accepted and one more
        // than the stack's entries as refused.
        int low = 1, high = kMaxParseStackEntries + 1;
        while (high - low > 1)
        {
            // The conditional below yields the variable itself, so the result is assigned to low
            // if the depth parses and to high if not. From 1 and 101 the middle is 51, and either
            // way the gap halves until the two are neighbours.
            const int middle = (low + high) / 2;
            (parses(nest(c, middle)) == 0 ? low : high) = middle;
        }
        EXPECT_EQ(low, c.deepest) << c.open;
        // One level more must give exactly 2; another failure code would mean the text was refused
        // for a different reason than its depth.
        EXPECT_EQ(parses(nest(c, low + 1)), 2) << c.open;
        test::LogCapture log;
        // Parsing alone is not enough: the compiler must also get through the deepest tree the
        // parser lets pass.
        EXPECT_TRUE(compile(nest(c, low)).code) << c.open;
    }
}
