// Code blocks: the ".dso" round trip, refusal of malformed files, lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/compiler/scriptParserRegistry.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "core/fileSystemFunctions.h"
#include "core/memVolume.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "platform/platformPaths.h"
#include "support/logCapture.h"

namespace
{
class CodeBlockFile : public ::testing::Test
{
protected:
    void SetUp() override { Con::initScriptEngine(); }
    void TearDown() override { Con::shutdownScriptEngine(); }

    static std::vector<std::uint8_t> compile(const char* script)
    {
        MemStream stream(4096);
        CodeBlock block;
        EXPECT_TRUE(block.compileToStream(stream, StringTable::get().insert("test.cs", true), script));
        std::vector<std::uint8_t> bytes(stream.getStreamSize());
        EXPECT_TRUE(stream.setPosition(0));
        EXPECT_TRUE(stream.read(static_cast<std::uint32_t>(bytes.size()), bytes.data()));
        return bytes;
    }

    /// Loads and runs the image; false when it was refused.
    static bool run(const std::vector<std::uint8_t>& bytes)
    {
        CodeBlock* block = new CodeBlock();
        if (!block->readCompiledFile(StringTable::get().insert("test.cs", true), bytes.data(),
                                     static_cast<std::uint32_t>(bytes.size())))
        {
            delete block;
            return false;
        }
        block->execute(0, InternedString(), nullptr, 0, nullptr, false, InternedString(), -1);
        return true;
    }

    static std::string global(const char* name)
    {
        return scriptEvalState().getGlobals().getVariableText(StringTable::get().insert(name));
    }
};

const char* const kProgram = "function twice(%a) { return %a * 2; }"
                             "$r = twice(21);"
                             "$s = \"\"; foreach$ (%w in \"a b c\") $s = $s @ %w @ \"-\";"
                             "$f = 1.5 + 2.25; $t = \"x\" @ 3000;";
} // namespace

TEST_F(CodeBlockFile, StartsWithVersionWord)
{
    const std::vector<std::uint8_t> bytes = compile("$a = 1;");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 48);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 0);
}

TEST_F(CodeBlockFile, RoundTripRunsLikeSource)
{
    Con::evaluateText(kProgram);
    const std::string r = global("$r"), s = global("$s"), f = global("$f"), t = global("$t");
    Con::evaluateText("$r = $s = $f = $t = \"\";");
    ASSERT_TRUE(run(compile(kProgram)));
    EXPECT_EQ(global("$r"), r);
    EXPECT_EQ(global("$s"), s);
    EXPECT_EQ(global("$f"), f);
    EXPECT_EQ(global("$t"), t);
    EXPECT_EQ(r, "42");
    EXPECT_EQ(s, "a-b-c-");
}

TEST_F(CodeBlockFile, RefusesMalformedFiles)
{
    const std::vector<std::uint8_t> good = compile(kProgram);
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "CodeBlock::readCompiled - test.cs: truncated"});
    auto wrongVersion = good;
    wrongVersion[0] = 47;
    cases.push_back({"version", wrongVersion, "CodeBlock::readCompiled - test.cs: version 47, expected 48"});
    for (std::size_t cut : {5u, 9u, 20u, 40u})
        if (cut < good.size())
            cases.push_back(
                {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + cut), nullptr});
    cases.push_back({"truncated end", std::vector<std::uint8_t>(good.begin(), good.end() - 1), nullptr});
    auto hugeCount = good;
    hugeCount[4] = 0xFF;
    hugeCount[5] = 0xFF;
    hugeCount[6] = 0xFF;
    hugeCount[7] = 0x7F;
    cases.push_back({"count", hugeCount, "CodeBlock::readCompiled - test.cs: count exceeds data"});

    for (const Case& c : cases)
    {
        test::LogCapture log;
        EXPECT_FALSE(run(c.bytes)) << c.what;
        if (c.message)
            EXPECT_TRUE(log.contains(c.message)) << c.what;
        else
            EXPECT_FALSE(log.lines().empty()) << c.what;
    }
}

TEST_F(CodeBlockFile, EmptyNameListEndingTheCodeIsCheckedInBounds)
{
    // Version 48, empty tables, ten zero code words (a function definition
    // whose empty parameter list ends the code), no line breaks, no names.
    std::vector<std::uint8_t> bytes = {48, 0, 0, 0};
    for (int field = 0; field < 4; ++field)
        bytes.insert(bytes.end(), {0, 0, 0, 0});
    bytes.insert(bytes.end(), {10, 0, 0, 0, 0, 0, 0, 0});
    bytes.insert(bytes.end(), 10, 0);
    const std::size_t withoutNames = bytes.size();
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    for (const std::size_t size : {withoutNames, bytes.size()})
    {
        test::LogCapture log;
        EXPECT_FALSE(run(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size))) << size;
        EXPECT_FALSE(log.lines().empty()) << size;
    }
}

TEST_F(CodeBlockFile, CodeThatCouldRunPastItsEndIsRefused)
{
    // The interpreter reads the word after any word that goes on without
    // testing for the code's end: a file whose code could run on past its
    // last word never runs.
    struct Case
    {
        std::vector<std::uint8_t> code;
        bool runs;
    };
    const std::uint8_t push = OpPushInt, drop = OpDropInt;
    const Case cases[] = {
        {{push, 1}, false},
        {{push, 1, drop}, false},
        {{push, 1, static_cast<std::uint8_t>(OpJump)}, false},
        {{push, 1, drop, static_cast<std::uint8_t>(OpReturnNothing)}, true},
        {{push, 1, static_cast<std::uint8_t>(OpReturnInt)}, true},
    };
    for (const Case& c : cases)
    {
        // Version 48, empty tables, the code, no line breaks, no names.
        std::vector<std::uint8_t> bytes = {48, 0, 0, 0};
        for (int field = 0; field < 4; ++field)
            bytes.insert(bytes.end(), {0, 0, 0, 0});
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c.code.size()), 0, 0, 0, 0, 0, 0, 0});
        bytes.insert(bytes.end(), c.code.begin(), c.code.end());
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        test::LogCapture log;
        EXPECT_EQ(run(bytes), c.runs) << c.code.size() << " words";
    }
}

TEST_F(CodeBlockFile, AWordThatIsNoInstructionEndsTheRunWithoutAValue)
{
    // Code words of one byte, or 255 and four more; each case's code returns
    // 7 unless the word before the return ends the run.
    const std::uint8_t push = OpPushInt, returnInt = OpReturnInt;
    struct Case
    {
        std::vector<std::uint8_t> code;
        std::uint8_t words;
        const char* result;
    };
    const Case cases[] = {
        {{push, 7, returnInt}, 3, "7"},
        {{push, 7, static_cast<std::uint8_t>(OpInvalid), returnInt}, 4, ""},
        {{push, 7, 254, returnInt}, 4, ""},
        // 0x105: its low byte is an instruction's.
        {{push, 7, 255, 0x05, 0x01, 0, 0, returnInt}, 4, ""},
        {{push, 7, 255, 0xFF, 0xFF, 0xFF, 0xFF, returnInt}, 4, ""},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint8_t> bytes = {48, 0, 0, 0};
        for (int field = 0; field < 4; ++field)
            bytes.insert(bytes.end(), {0, 0, 0, 0});
        bytes.insert(bytes.end(), {c.words, 0, 0, 0, 0, 0, 0, 0});
        bytes.insert(bytes.end(), c.code.begin(), c.code.end());
        bytes.insert(bytes.end(), {0, 0, 0, 0});
        CodeBlock* block = new CodeBlock();
        ASSERT_TRUE(block->readCompiledFile(StringTable::get().insert("test.cs", true), bytes.data(),
                                            static_cast<std::uint32_t>(bytes.size())));
        const ScriptValueRef result =
            block->execute(0, InternedString(), nullptr, 0, nullptr, false, InternedString(), -1);
        EXPECT_STREQ(result.getText(), c.result) << static_cast<int>(c.words) << " words";
    }
}

TEST_F(CodeBlockFile, RegistrationOutsideADeclarationEndsTheRun)
{
    // OpRegisterObject with no declaration open, then a return: without a
    // fail target of its own the run once went back to the start forever.
    std::vector<std::uint8_t> bytes = {48, 0, 0, 0};
    for (int field = 0; field < 4; ++field)
        bytes.insert(bytes.end(), {0, 0, 0, 0});
    bytes.insert(bytes.end(), {3, 0, 0, 0, 0, 0, 0, 0});
    bytes.insert(bytes.end(),
                 {static_cast<std::uint8_t>(OpRegisterObject), 0, static_cast<std::uint8_t>(OpReturnText)});
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    test::LogCapture log;
    EXPECT_TRUE(run(bytes));
}

TEST_F(CodeBlockFile, RefusesJumpOutsideTheCode)
{
    // Single-byte code words: flip each one to 254 in turn; none may crash,
    // and the ones that are jump operands are refused.
    const std::vector<std::uint8_t> bytes = compile("if ($a) $b = 2; else $b = 3;");
    std::uint32_t refused = 0;
    for (std::size_t i = 4; i < bytes.size(); ++i)
    {
        std::vector<std::uint8_t> changed = bytes;
        changed[i] = 254;
        test::LogCapture log;
        if (!run(changed))
            ++refused;
    }
    EXPECT_GT(refused, 0u);
}

TEST_F(CodeBlockFile, DescribePositionNamesLine)
{
    test::LogCapture log;
    Con::evaluateText("$x = 1;\n$y = nosuch();", false, "lines.cs");
    EXPECT_TRUE(log.contains("lines.cs (2): Unable to find function nosuch"));
}

TEST_F(CodeBlockFile, ArgumentNamesText)
{
    Con::evaluateText("function two(%a, %b) { return 1; } function none() { return 2; }");
    NamespaceEntry* two = Namespace::global()->findEntry(StringTable::get().insert("two"));
    NamespaceEntry* none = Namespace::global()->findEntry(StringTable::get().insert("none"));
    ASSERT_TRUE(two && none);
    EXPECT_STREQ(two->mCode->getArgumentNamesText(two->mFunctionOffset).c_str(), "string a, string b");
    EXPECT_STREQ(none->mCode->getArgumentNamesText(none->mFunctionOffset).c_str(), "");
}

TEST_F(CodeBlockFile, LargeWordsTakeFiveBytes)
{
    const std::vector<std::uint8_t> bytes = compile("$a = 254; $b = 255; $c = 256;");
    auto contains = [&](std::vector<std::uint8_t> pattern)
    { return std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()) != bytes.end(); };
    EXPECT_TRUE(contains({72, 0xFE}));
    EXPECT_TRUE(contains({72, 0xFF, 0xFF, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(contains({72, 0xFF, 0x00, 0x01, 0x00, 0x00}));
}

TEST_F(CodeBlockFile, BreakListAlternatesSkipsAndRuns)
{
    CodeBlock block;
    block.codeSize = 4;
    block.lineBreakPairCount = 4;
    block.code = new std::uint32_t[4 + 8]{OpPushInt, 1, OpDropInt, OpReturnNothing, 3, 0, 4, 0, 4, 2, 7, 3};
    block.lineBreakPairs = block.code + 4;
    block.buildBreakList();
    ASSERT_EQ(block.breakListSize, 6u);
    const std::vector<std::uint32_t> list(block.breakList, block.breakList + block.breakListSize);
    EXPECT_EQ(list, (std::vector<std::uint32_t>{2, 2, 0xFFFFFFFF, 1, 2, 1}));
    std::uint32_t line = 0, opcode = 0;
    block.findLineBreak(2, line, opcode);
    EXPECT_EQ(line, 4u);
    EXPECT_EQ(opcode, static_cast<std::uint32_t>(OpDropInt));
    EXPECT_TRUE(block.setBreakpoint(7));
    EXPECT_EQ(block.code[3], static_cast<std::uint32_t>(OpBreakpoint));
    block.clearBreakpoint(7);
    EXPECT_EQ(block.code[3], static_cast<std::uint32_t>(OpReturnNothing));
    EXPECT_EQ(block.findFirstBreakLine(5), 7u);
    EXPECT_EQ(block.findFirstBreakLine(8), 0u);
}

TEST_F(CodeBlockFile, SameNameReplacesTheListedBlock)
{
    Con::evaluateText("function fromFirst() { return \"first\"; }", false, "same.cs");
    CodeBlock* first = CodeBlock::find(StringTable::get().insert("same.cs", true));
    ASSERT_NE(first, nullptr);
    Con::evaluateText("function fromSecond() { return \"second\"; }", false, "same.cs");
    CodeBlock* second = CodeBlock::find(StringTable::get().insert("same.cs", true));
    EXPECT_NE(second, first);
    Con::evaluateText("$both = fromFirst() @ fromSecond();");
    EXPECT_EQ(global("$both"), "firstsecond");
}

TEST_F(CodeBlockFile, CompileToFileAndReadBack)
{
    using namespace Quenor;
    FS::FileSystemRef volume(new Mem::MemFileSystem(String("dsotest:/")));
    ASSERT_TRUE(FS::mount(String("dsotest"), volume));
    {
        CodeBlock compiler;
        EXPECT_TRUE(
            compiler.compile("dsotest:/prog.cs.dso", StringTable::get().insert("prog.cs", true), kProgram));
        test::LogCapture log;
        CodeBlock broken;
        EXPECT_FALSE(broken.compile("dsotest:/broken.cs.dso", StringTable::get().insert("broken.cs", true),
                                    "function ( {"));
        EXPECT_FALSE(FS::isFile(Path("dsotest:/broken.cs.dso")));
    }
    FileStream* stream = FileStream::createAndOpen(String("dsotest:/prog.cs.dso"), FS::AccessMode::Read);
    ASSERT_NE(stream, nullptr);
    std::uint32_t version = 0;
    ASSERT_TRUE(stream->read(&version));
    EXPECT_EQ(version, CodeBlock::kVersion);
    CodeBlock* block = new CodeBlock();
    ASSERT_TRUE(block->readCompiled(StringTable::get().insert("prog.cs", true), *stream));
    delete stream;
    EXPECT_EQ(CodeBlock::find(StringTable::get().insert("prog.cs", true)), block);
    block->execute(0, block->name, nullptr, 0, nullptr, false, InternedString(), -1);
    EXPECT_EQ(global("$r"), "42");
    EXPECT_EQ(global("$s"), "a-b-c-");
    FS::unmount(String("dsotest"));
}

namespace
{
// A front end for ".swap" files: QuenorScript with one text put in place
// of whatever it is given.
void swapScanBuffer(const char*, const char* fileName)
{
    ScriptParserRegistry::lookup(nullptr)->setScanBuffer("$cbParsedBy = \"swap\";", fileName);
}
} // namespace

TEST_F(CodeBlockFile, TheParserOfTheFilesExtensionReadsIt)
{
    const ScriptParserEntry* quenor = ScriptParserRegistry::lookup(nullptr);
    ScriptParserEntry swap = *quenor;
    swap.extension = "swap";
    swap.setScanBuffer = swapScanBuffer;
    swap.next = nullptr;
    ScriptParserRegistry::add(&swap);
    const struct
    {
        const char* fileName;
        const char* parsedBy;
    } cases[] = {{"a.swap", "swap"}, {"b.SWAP", "swap"}, {"c.cs", "cs"}, {nullptr, "cs"}};
    for (const auto& c : cases)
    {
        Con::evaluateText("$cbParsedBy = \"cs\";", false, c.fileName);
        EXPECT_STREQ(Con::getVariableText("$cbParsedBy"), c.parsedBy) << (c.fileName ? c.fileName : "none");
    }
    ScriptParserRegistry::clear();
}

TEST_F(CodeBlockFile, NamesAreShownFromTheGameFolderAndFullPathsAreWhole)
{
    const std::string current = Platform::getCurrentDirectory().c_str();
    Platform::setExecutableDirectory("/cbgame/root");
    const struct
    {
        std::string file;
        std::string name;
        std::string fullPath;
        const char* modPath;
    } cases[] = {
        {"/cbgame/root/mods/x.cs", "mods/x.cs", "/cbgame/root/mods/x.cs", "mods"},
        {"/CBGAME/root/y.cs", "y.cs", "/CBGAME/root/y.cs", nullptr},
        {current + "/cbother/y.cs", "cbother/y.cs", current + "/cbother/y.cs", nullptr},
        // Completed as the platform completes names, on its default drive.
        {"cbrel/z.cs", "cbrel/z.cs", "c:" + current + "/cbrel/z.cs", "cbrel"},
        {"/cbelsewhere/w.cs", "/cbelsewhere/w.cs", "/cbelsewhere/w.cs", nullptr},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText("function cbNamedBlock() {}", false, c.file.c_str());
        CodeBlock* block = CodeBlock::find(StringTable::get().insert(c.name.c_str(), true));
        ASSERT_NE(block, nullptr) << c.file;
        EXPECT_STREQ(block->fullPath.c_str(), c.fullPath.c_str()) << c.file;
        if (c.modPath)
        {
            EXPECT_STREQ(block->modPath.c_str(), c.modPath) << c.file;
        }
        else
        {
            EXPECT_TRUE(block->modPath.isNull()) << c.file;
        }
    }
    Platform::setExecutableDirectory(nullptr);
}
