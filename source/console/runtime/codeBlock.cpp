// Code blocks: the block list, compiling a text into a block or a ".dso"
// file, reading a ".dso" back (validated before use), and the line-break
// services behind error positions and breakpoints.
#include "console/runtime/codeBlock.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <strings.h>
#include <vector>

#include "console/compiler/ast.h"
#include "console/compiler/codeInstructions.h"
#include "console/compiler/compiler.h"
#include "console/compiler/scriptLexer.h"
#include "console/compiler/scriptParser.h"
#include "console/compiler/scriptParserRegistry.h"
#include "console/console.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/scriptDebugHook.h"
#include "core/fileSystemFunctions.h"
#include "core/stream/memStream.h"
#include "core/stream/safeFileWrite.h"
#include "core/stream/stream.h"
#include "core/util/str.h"
#include "platform/platformPaths.h"

// Newest block first, linked through nextFile. addToList keeps at most one block per name in it,
// so find can stop at the first match.
CodeBlock* CodeBlock::smCodeBlockList = nullptr;
CodeBlock* CodeBlock::smCurrentBlock = nullptr;
ScriptDebugHook* ScriptDebug::gHook = nullptr;

namespace
{
// ---------------------------------------------------------------------------
// Namespace entries reach code blocks through these

void addRefThunk(CodeBlock* code)
{
    if (code)
        code->addReference();
}

void releaseThunk(CodeBlock* code)
{
    if (code)
        code->release();
}

ScriptValueRef executeThunk(CodeBlock* code, std::uint32_t offset, InternedString functionName, Namespace* ns,
                            std::int32_t argc, ScriptValueRef* argv, InternedString package)
{
    // The count is tested before the cast to unsigned, which would turn a negative argc into a
    // huge one. A null block or a call without arguments runs nothing and gives an empty value.
    if (!code || argc < 1)
        return ScriptValueRef();
    return code->execute(offset, functionName, ns, static_cast<std::uint32_t>(argc), argv, false, package,
                         -1);
}

String parameterNamesThunk(CodeBlock* code, std::uint32_t offset)
{
    return code ? code->getArgumentNamesText(offset) : String();
}

// Namespace is handed the address of this table, so it needs static storage. The entries follow
// the member order of ScriptFunctionCalls; the first two have the same type, so swapping them
// would still compile and turn every reference taken into one dropped.
const ScriptFunctionCalls kFunctionCalls = {addRefThunk, releaseThunk, executeThunk, parameterNamesThunk};

/// The text after a UTF-8 byte-order mark; other marks are reported and the
/// text is used as it is.
const char* skipByteOrderMark(const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // The length test keeps the three byte reads below inside the text. A null or shorter text
    // comes back unchanged.
    if (!text || std::strlen(text) < 3)
        return text;
    if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return text + 3;
    const char* kind = nullptr;
    if (bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE)
        kind = "UTF32 BE";
    else if (bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00)
        kind = "UTF32 LE";
    else if (bytes[0] == 0xFF && bytes[1] == 0xFE)
        kind = "UTF16 LE";
    else if (bytes[0] == 0xFE && bytes[1] == 0xFF)
        kind = "UTF16 BE";
    if (kind)
        Con::errorLine(
            "Encountered a %s BOM in this file; Quenor does NOT support this file encoding. Use UTF8!", kind);
    return text;
}

/// Parses the text; the statement list to compile (anonymous functions
/// first), null for none. error is set after a syntax error.
StmtNode* parseText(const char* text, InternedString fileName, bool& error)
{
    // The parse results and the syntax-error flag are shared by all parses, so what an earlier one
    // left has to go before this one starts.
    clearParseResults();
    clearScriptSyntaxError();
    // The front end registered for the file's extension reads it.
    const char* name = fileName.isNull() ? nullptr : fileName.c_str();
    const ScriptParserEntry* parser = ScriptParserRegistry::lookup(name);
    parser->setScanBuffer(text, name);
    parser->restart();
    const std::int32_t result = parser->parse();
    error = result != 0 || hasScriptSyntaxError();
    if (error)
        return nullptr;
    StmtNode* list = getParsedStatements();
    StmtNode* anonymous = getParsedAnonymousFunctions();
    // Walks to the last anonymous function and hangs the statements behind it: functions f1, f2
    // and statements s1, s2 become f1, f2, s1, s2. Without statements the tail simply keeps its
    // null.
    if (anonymous)
    {
        StmtNode* tail = anonymous;
        while (tail->next)
            tail = tail->next;
        tail->next = list;
        list = anonymous;
    }
    // Null with error clear means there was nothing to compile. The callers treat that
    // differently: compileAndExecute gives up, while compileToStream looks only at error and goes
    // on to compile.
    return list;
}

// ---------------------------------------------------------------------------
// Bounded reader of outside bytes

class ByteReader
{
public:
    // The bytes are borrowed and must outlive the reader. A read that does not fit returns false
    // and moves nothing, so mPos never passes mSize and left() cannot wrap below zero.
    ByteReader(const std::uint8_t* data, std::uint32_t size) : mData(data), mSize(size) {}

    std::uint32_t left() const { return mSize - mPos; }
    bool u8(std::uint8_t& out)
    {
        if (left() < 1)
            return false;
        out = mData[mPos++];
        return true;
    }
    bool u32(std::uint32_t& out)
    {
        if (left() < 4)
            return false;
        // Put together byte by byte, lowest first, so the result depends neither on the machine's
        // byte order nor on alignment. The bytes 2C 01 00 00 give 300; writeU32 writes the same
        // order.
        out = std::uint32_t(mData[mPos]) | std::uint32_t(mData[mPos + 1]) << 8 |
              std::uint32_t(mData[mPos + 2]) << 16 | std::uint32_t(mData[mPos + 3]) << 24;
        mPos += 4;
        return true;
    }
    bool bytes(void* out, std::uint32_t count)
    {
        // Compared with what is left instead of testing mPos + count, which could wrap for a very
        // large count and then pass.
        if (left() < count)
            return false;
        std::memcpy(out, mData + mPos, count);
        mPos += count;
        return true;
    }

private:
    const std::uint8_t* mData;
    std::uint32_t mSize;
    std::uint32_t mPos = 0;
};

void writeU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value >> 16));
    out.push_back(static_cast<std::uint8_t>(value >> 24));
}
} // namespace

// ---------------------------------------------------------------------------
// Lifetime and the list

CodeBlock::CodeBlock()
{
    installFunctionCalls();
}

CodeBlock::~CodeBlock()
{
    // The debugger is told first, while the code words and line pairs still exist, so that it can
    // let go of breakpoints in this block. This also happens for a block whose compilation failed
    // and which codeBlockAdded never announced.
    if (ScriptDebugHook* debugger = ScriptDebug::hook())
        debugger->codeBlockFreed(this);
    // A block already displaced by a newer one of the same name is not met by the walk, which then
    // changes nothing.
    if (!name.isNull())
        removeFromList();
    freeContents();
}

// Brings the block back to the empty state; a second call does no harm, since deleting null does
// nothing. lineBreakPairs is only reset, because it points into the tail of the code array and
// goes with it. The names and the place in the list stay.
void CodeBlock::freeContents()
{
    delete[] globalStrings;
    delete[] functionStrings;
    delete[] globalFloats;
    delete[] functionFloats;
    delete[] code;
    delete[] breakList;
    globalStrings = functionStrings = nullptr;
    globalFloats = functionFloats = nullptr;
    code = lineBreakPairs = breakList = nullptr;
    globalStringsMaxLen = functionStringsMaxLen = 0;
    globalFloatCount = functionFloatCount = 0;
    codeSize = lineBreakPairCount = breakListSize = 0;
    mLocalSlots.clear();
    mLocalSlots.shrink_to_fit();
    mStretches.clear();
    mCallSites.clear();
    mGlobalSites.clear();
    mCallSites.shrink_to_fit();
    mTopLevelSlotCount = 0;
}

void CodeBlock::installFunctionCalls()
{
    // Installed again with every block: whoever replaced the calls in the
    // meantime (a test of namespaces alone) must not leave script functions
    // without their reference counting.
    Namespace::setScriptFunctionCalls(&kFunctionCalls);
}

// Dropping the last reference deletes the block, so a caller must not touch it afterwards unless
// it holds another reference.
void CodeBlock::release()
{
    if (--refCount <= 0)
        delete this;
}

// Needs the name to be set. The walk holds the address of the link instead of the node, so the
// head and an inner block are unlinked in the same way.
void CodeBlock::addToList()
{
    for (CodeBlock** walk = &smCodeBlockList; *walk; walk = &(*walk)->nextFile)
    {
        if (*walk != this && (*walk)->name == name)
        {
            // It lives on for the functions defined from it, but is no longer findable.
            CodeBlock* older = *walk;
            *walk = older->nextFile;
            // A displaced block may outlive its former neighbours, so it must not keep a pointer
            // to one of them.
            older->nextFile = nullptr;
            break;
        }
    }
    // The block may be listed already, as when its contents are read a second time. Linking it in
    // twice would lose part of the list or make it a loop.
    removeFromList();
    nextFile = smCodeBlockList;
    smCodeBlockList = this;
}

void CodeBlock::removeFromList()
{
    for (CodeBlock** walk = &smCodeBlockList; *walk; walk = &(*walk)->nextFile)
    {
        if (*walk == this)
        {
            *walk = nextFile;
            nextFile = nullptr;
            return;
        }
    }
}

CodeBlock* CodeBlock::find(InternedString blockName)
{
    for (CodeBlock* walk = smCodeBlockList; walk; walk = walk->nextFile)
        if (walk->name == blockName)
            return walk;
    return nullptr;
}

CodeBlock* CodeBlock::getCodeBlockList()
{
    return smCodeBlockList;
}

CodeBlock* CodeBlock::getCurrentBlock()
{
    return smCurrentBlock;
}

InternedString CodeBlock::getCurrentName()
{
    return smCurrentBlock ? smCurrentBlock->name : InternedString();
}

InternedString CodeBlock::getCurrentFullPath()
{
    return smCurrentBlock ? smCurrentBlock->fullPath : InternedString();
}

InternedString CodeBlock::getCurrentModPath()
{
    return smCurrentBlock ? smCurrentBlock->modPath : InternedString();
}

// ---------------------------------------------------------------------------
// Naming

namespace
{
/// text after folder and one '/' when text lies in folder (compared without
/// case), else null.
const char* afterFolder(const char* text, InternedString folder)
{
    if (folder.isNull() || !folder.c_str()[0])
        return nullptr;
    const std::size_t length = std::strlen(folder.c_str());
    // An equal prefix is not enough: a '/' or the end must follow. With the folder "/games/q",
    // "/games/q/ui/a.cs" gives "ui/a.cs", while "/games/quest/a.cs" gives null. text[length] is
    // read only after all characters before it matched, so it lies inside the text or on its
    // terminator.
    if (strncasecmp(text, folder.c_str(), length) != 0 || (text[length] != '/' && text[length] != '\0'))
        return nullptr;
    return text[length] == '/' ? text + length + 1 : text + length;
}
} // namespace

// Derives all three names from one path. With the game in "/games/q", the file
// "/games/q/scripts/ui/a.cs" gets the name "scripts/ui/a.cs", the mod path "scripts" and itself as
// full path. A null file name changes nothing, so a new block stays unnamed and is kept out of the
// list.
void CodeBlock::setNames(InternedString fileName)
{
    if (fileName.isNull())
        return;
    const char* text = fileName.c_str();
    StringTable& table = StringTable::get();
    const bool absolute = Platform::isFullPath(text);
    // Messages and ".dso" names show a file as the game folder names it.
    const InternedString executableFolder = Platform::getExecutableDirectory();
    const char* shown = afterFolder(text, executableFolder);
    if (!shown)
        shown = afterFolder(text, Platform::getCurrentDirectory());
    name = table.insert(shown ? shown : text, true);
    if (absolute)
        fullPath = table.insert(text, true);
    else
    {
        char completed[1024];
        // If the path cannot be completed, the text is used as given, so fullPath is set either
        // way.
        fullPath = Platform::makeFullPath(text, completed, sizeof(completed)) ? table.insert(completed, true)
                                                                              : table.insert(text, true);
    }
    // The mod is the first folder of the name below the executable's folder.
    const char* inGame = absolute ? afterFolder(text, executableFolder) : text;
    // A relative name is taken as lying in the game folder. A file directly in that folder has no
    // slash, and an absolute path outside it has no name within the game; both get a null mod
    // path.
    const char* slash = inGame ? std::strchr(inGame, '/') : nullptr;
    modPath =
        slash ? table.insertn(inGame, static_cast<std::size_t>(slash - inGame), true) : InternedString();
}

// ---------------------------------------------------------------------------
// Compiling

bool CodeBlock::takeCompiledCode(CompiledCode& compiled)
{
    // Without code nothing in the block has changed yet, and the caller decides what becomes of
    // it.
    if (!compiled.code)
        return false;
    auto copyText = [](const ConstantTextTable& table, char*& out, std::uint32_t& size)
    {
        size = table.totalSize();
        out = nullptr;
        if (size)
        {
            out = new char[size];
            std::memcpy(out, table.data(), size);
        }
    };
    auto copyFloats = [](const ConstantFloatTable& table, double*& out, std::uint32_t& count)
    {
        count = table.count();
        out = nullptr;
        if (count)
        {
            out = new double[count];
            std::memcpy(out, table.values(), count * sizeof(double));
        }
    };
    // The constant tables belong to the compiler and are shared by all compilations, so the block
    // takes its own copies, and does so before anything else is compiled. An empty table gives a
    // null pointer and a size of 0.
    copyText(Compiler::globalTextTable(), globalStrings, globalStringsMaxLen);
    copyText(Compiler::functionTextTable(), functionStrings, functionStringsMaxLen);
    copyFloats(Compiler::globalFloatTable(), globalFloats, globalFloatCount);
    copyFloats(Compiler::functionFloatTable(), functionFloats, functionFloatCount);
    codeSize = compiled.codeSize;
    lineBreakPairCount = compiled.lineBreakPairCount;
    // The code words and the line pairs are one allocation: with 100 code words the pairs begin at
    // word 100. From here on freeContents owns the array. The local slots are built last because
    // they are read out of this code.
    code = compiled.code.release();
    lineBreakPairs = code + codeSize;
    buildLocalSlots();
    return true;
}

// Ends the block itself on failure: a syntax error, a text with nothing to run or a compilation
// without code deletes it and returns an empty value. It must therefore come from new, and a
// caller cannot count on the block still existing afterwards.
ScriptValueRef CodeBlock::compileAndExecute(InternedString fileName, const char* script, bool noCalls,
                                            std::int32_t setFrame)
{
    script = skipByteOrderMark(script ? script : "");
    // This code runs in the same process, so name addresses can go straight into it.
    // compileToStream records fixups instead, because an address means nothing in a file.
    Compiler::nameSlotWriter = Compiler::storeNameDirect;
    freeCompilerArena();
    setNames(fileName);

    bool error = false;
    StmtNode* list = parseText(script, fileName, error);
    if (!list)
    {
        freeCompilerArena();
        delete this;
        return ScriptValueRef();
    }
    // Listing comes before compiling, so an older block of this name is displaced even if no code
    // comes out. In that case the destructor takes this block out of the list again.
    if (!name.isNull())
        addToList();

    CompiledCode compiled = Compiler::compileStatementList(list, Compiler::CompileTarget::Immediate);
    freeCompilerArena();
    if (!takeCompiledCode(compiled))
    {
        delete this;
        return ScriptValueRef();
    }
    // The order counts here. The break list stores the opcodes that breakpoints later restore, so
    // it must exist before the hook hears of the block, and the hook must be able to set its
    // breakpoints before the first instruction runs.
    if (lineBreakPairCount)
        buildBreakList();
    if (ScriptDebugHook* debugger = ScriptDebug::hook())
        debugger->codeBlockAdded(this);
    return execute(0, fileName, nullptr, 0, nullptr, noCalls, InternedString(), setFrame);
}

// Writes the version, the global and function texts, the global and function floats, the two
// counts, the code words, the line pairs and the name fixups. readCompiledBytes expects this order
// after the version, so a change of layout needs the same change there and a new kVersion, by
// which older files are refused.
bool CodeBlock::compileToStream(Stream& stream, InternedString fileName, const char* script)
{
    script = skipByteOrderMark(script ? script : "");
    freeCompilerArena();
    // The slot writer is shared by every compilation, so each way out below puts the direct one
    // back; code compiled to run at once would otherwise be left without its names.
    Compiler::nameSlotWriter = Compiler::recordNameFixup;
    bool error = false;
    StmtNode* list = parseText(script, fileName, error);
    if (error)
    {
        freeCompilerArena();
        Compiler::nameSlotWriter = Compiler::storeNameDirect;
        return false;
    }
    CompiledCode compiled = Compiler::compileStatementList(list, Compiler::CompileTarget::File);
    Compiler::nameSlotWriter = Compiler::storeNameDirect;
    if (!compiled.code)
    {
        freeCompilerArena();
        return false;
    }

    std::vector<std::uint8_t> head;
    writeU32(head, kVersion);
    bool ok = stream.write(static_cast<std::uint32_t>(head.size()), head.data());
    ok = ok && Compiler::globalTextTable().write(stream) && Compiler::functionTextTable().write(stream);
    ok = ok && Compiler::globalFloatTable().write(stream) && Compiler::functionFloatTable().write(stream);

    std::vector<std::uint8_t> body;
    writeU32(body, compiled.codeSize);
    writeU32(body, compiled.lineBreakPairCount);
    for (std::uint32_t i = 0; i < compiled.codeSize; ++i)
    {
        const std::uint32_t word = compiled.code[i];
        // Small words take one byte, and 255 marks a full word behind it. So 254 is written as FE,
        // 255 as FF FF 00 00 00 and 300 as FF 2C 01 00 00. The value 255 itself needs the long
        // form, because the reader takes a lone FF for the mark.
        if (word < 255)
            body.push_back(static_cast<std::uint8_t>(word));
        else
        {
            body.push_back(255);
            writeU32(body, word);
        }
    }
    // The pairs are written without packing, eight bytes each; the reader's test of the pair count
    // relies on that size.
    const std::uint32_t* pairs = compiled.lineBreaks();
    for (std::uint32_t i = 0; i < 2 * compiled.lineBreakPairCount; ++i)
        writeU32(body, pairs[i]);
    ok = ok && stream.write(static_cast<std::uint32_t>(body.size()), body.data());
    ok = ok && Compiler::nameFixups().write(stream);
    freeCompilerArena();
    return ok;
}

bool CodeBlock::compile(const char* outputPath, InternedString fileName, const char* script)
{
    // The compiled form is gathered in memory first, so a script with a syntax error never touches
    // the file at outputPath.
    MemStream bytes(65536);
    return compileToStream(bytes, fileName, script) && writeCompiledFile(outputPath, bytes);
}

bool CodeBlock::writeCompiledFile(const char* outputPath, MemStream& bytes)
{
    const std::uint32_t size = bytes.getStreamSize();
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size ? size : 1]);
    // Compiling leaves the stream positioned behind its last write, so it is rewound to copy it
    // from the start.
    if (!bytes.setPosition(0) || !bytes.read(size, data.get()))
        return false;
    // A cut-off file would be taken for the current compiled form next time,
    // and another process compiling the same script must not mix with this one.
    // A folder that takes no file (an archive's) is told by the caller.
    return SafeFileWrite::writeFile(String(outputPath), data.get(), size, SafeFileWrite::Folders::MustExist,
                                    nullptr, true);
}

// ---------------------------------------------------------------------------
// Reading a compiled-script file

bool CodeBlock::readCompiled(InternedString fileName, Stream& stream)
{
    // Takes everything from the present position to the end of the stream. The version must have
    // been read by then, since readCompiledBytes expects the global text table first.
    const std::uint32_t position = stream.getPosition();
    const std::uint32_t total = stream.getStreamSize();
    // The positions are compared first so that the subtraction cannot wrap.
    if (position > total || total - position > kMaxFileBytes)
    {
        Con::errorLine("CodeBlock::readCompiled - %s: file too large",
                       fileName.isNull() ? "" : fileName.c_str());
        return false;
    }
    const std::uint32_t size = total - position;
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size ? size : 1]);
    if (size && !stream.read(size, data.get()))
    {
        Con::errorLine("CodeBlock::readCompiled - %s: truncated", fileName.isNull() ? "" : fileName.c_str());
        return false;
    }
    return readCompiledBytes(fileName, data.get(), size);
}

// Checks the four version bytes and hands on the rest. The version must be equal: neither an older
// nor a newer layout is converted.
bool CodeBlock::readCompiledFile(InternedString fileName, const std::uint8_t* data, std::uint32_t size)
{
    const char* shown = fileName.isNull() ? "<input>" : fileName.c_str();
    if (!data || size < 4)
    {
        Con::errorLine("CodeBlock::readCompiled - %s: truncated", shown);
        return false;
    }
    const std::uint32_t version = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                                  std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
    if (version != kVersion)
    {
        Con::errorLine("CodeBlock::readCompiled - %s: version %u, expected %u", shown, version, kVersion);
        return false;
    }
    return readCompiledBytes(fileName, data + 4, size - 4);
}

// Up to the first freeContents everything is read into locals, so a failure there leaves the block
// as it was. After that the block owns the data, and every failure empties it before returning.
// Only after validateCode has passed is the block named, listed and shown to the debugger. Unlike
// compileAndExecute, it does not delete the block on failure.
bool CodeBlock::readCompiledBytes(InternedString fileName, const std::uint8_t* data, std::uint32_t size)
{
    ByteReader in(data, size);
    const char* reason = nullptr;
    std::unique_ptr<char[]> texts[2];
    std::uint32_t textSizes[2] = {0, 0};
    std::unique_ptr<double[]> floats[2];
    std::uint32_t floatCounts[2] = {0, 0};
    std::unique_ptr<std::uint32_t[]> words;
    std::uint32_t words32 = 0, pairs = 0;

    auto fail = [&](const char* why)
    {
        Con::errorLine("CodeBlock::readCompiled - %s: %s", fileName.isNull() ? "<input>" : fileName.c_str(),
                       why);
        return false;
    };

    for (int t = 0; t < 2; ++t)
    {
        if (!in.u32(textSizes[t]))
            return fail("truncated");
        // Compared with the bytes really present before memory is reserved, so a damaged count of
        // several billion fails here and not in new.
        if (textSizes[t] > in.left())
            return fail("count exceeds data");
        if (textSizes[t])
        {
            texts[t].reset(new char[textSizes[t]]);
            if (!in.bytes(texts[t].get(), textSizes[t]))
                return fail("truncated");
            // Every offset then reads a terminated text inside the table.
            if (texts[t][textSizes[t] - 1] != 0)
                return fail("text table not terminated");
        }
    }
    for (int t = 0; t < 2; ++t)
    {
        if (!in.u32(floatCounts[t]))
            return fail("truncated");
        // Divides what is left instead of multiplying the count, which could wrap: 0x20000001
        // floats times 8 is 8 in 32 bits and would pass.
        if (floatCounts[t] > in.left() / 8)
            return fail("count exceeds data");
        if (floatCounts[t])
        {
            floats[t].reset(new double[floatCounts[t]]);
            for (std::uint32_t i = 0; i < floatCounts[t]; ++i)
            {
                std::uint8_t raw[8];
                if (!in.bytes(raw, 8))
                    return fail("truncated");
                // The file holds the lowest byte first, so the loop starts at byte 7 and shifts
                // downwards. Copying the finished bits keeps the exact value, including special
                // ones such as NaN.
                std::uint64_t bits = 0;
                for (int b = 7; b >= 0; --b)
                    bits = bits << 8 | raw[b];
                std::memcpy(&floats[t][i], &bits, 8);
            }
        }
    }
    if (!in.u32(words32) || !in.u32(pairs))
        return fail("truncated");
    // Each code word takes at least one byte and each pair eight.
    if (words32 == 0 || words32 > kMaxCodeWords || words32 > in.left() || pairs > (in.left() - words32) / 8)
        return fail("count exceeds data");
    // The test above compared words32 with the bytes left before subtracting it, so nothing
    // wrapped: with 180 bytes left and 100 words, at most 10 pairs pass. It also refused empty
    // code, since validateCode needs a last instruction. The pairs go behind the words, in one
    // array as after compiling.
    words.reset(new std::uint32_t[std::uint64_t(words32) + 2u * pairs]);
    for (std::uint32_t i = 0; i < words32; ++i)
    {
        std::uint8_t byte = 0;
        if (!in.u8(byte))
            return fail("truncated");
        std::uint32_t word = byte;
        // Below 255 the byte is the word itself. Only the mark makes the second read run, and that
        // read replaces the value.
        if (byte == 255 && !in.u32(word))
            return fail("truncated");
        words[i] = word;
    }
    for (std::uint32_t i = 0; i < 2 * pairs; ++i)
        if (!in.u32(words[words32 + i]))
            return fail("truncated");

    // Take the code in now so validation and patching see the final layout.
    freeContents();
    globalStrings = texts[0].release();
    globalStringsMaxLen = textSizes[0];
    functionStrings = texts[1].release();
    functionStringsMaxLen = textSizes[1];
    globalFloats = floats[0].release();
    globalFloatCount = floatCounts[0];
    functionFloats = floats[1].release();
    functionFloatCount = floatCounts[1];
    code = words.release();
    codeSize = words32;
    lineBreakPairCount = pairs;
    lineBreakPairs = code + codeSize;

    // Which words start a name operand: only those may be patched.
    std::vector<std::uint8_t> nameSlot(codeSize, 0);
    for (std::uint32_t ip = 0; ip < codeSize;)
    {
        const std::uint32_t length = CodeInstructions::instructionLength(code, codeSize, ip);
        const CodeInstructions::Instruction* row = CodeInstructions::find(code[ip]);
        if (!row || length == 0)
        {
            // A word that is no instruction ends the run: it is kept as
            // the one such word the interpreter's dispatch knows, so that
            // the dispatch need not test every word for it.
            if (!row)
                code[ip] = OpInvalid;
            // A known instruction with length 0 is stepped over as well and stays unchanged;
            // validateCode, walking the same way, refuses it.
            ++ip;
            continue;
        }
        std::uint32_t at = ip + 1;
        for (std::uint32_t o = 0; o < row->operandCount; ++o)
        {
            const auto kind = row->operands[o].kind;
            // A file stores name slots as zero words and lists them for
            // patching; whatever else stands there must never be taken for
            // a name's address.
            if (kind == CodeInstructions::OperandKind::Name)
            {
                nameSlot[at] = 1;
                code[at] = code[at + 1] = 0;
            }
            if (kind == CodeInstructions::OperandKind::Names)
            {
                // The word before the list holds the number of names. Each name takes two words
                // and only the first is marked, so a fixup aimed at the second half of a name is
                // refused below.
                for (std::uint32_t p = 0; p < code[at - 1]; ++p)
                {
                    nameSlot[at + 2 * p] = 1;
                    code[at + 2 * p] = code[at + 2 * p + 1] = 0;
                }
            }
            at += CodeInstructions::operandWords(kind);
        }
        ip += length;
    }

    std::uint32_t nameCount = 0;
    if (!in.u32(nameCount))
    {
        freeContents();
        return fail("truncated");
    }
    if (nameCount > in.left() / 8)
    {
        freeContents();
        return fail("count exceeds data");
    }
    StringTable& table = StringTable::get();
    for (std::uint32_t n = 0; n < nameCount; ++n)
    {
        std::uint32_t offset = 0, slots = 0;
        if (!in.u32(offset) || !in.u32(slots))
        {
            freeContents();
            return fail("truncated");
        }
        if (slots > in.left() / 4)
        {
            freeContents();
            return fail("count exceeds data");
        }
        // Names come from the global text table even if the slot lies in a function body. An
        // offset past the table gives the empty name and is no failure.
        const InternedString nameValue =
            offset < globalStringsMaxLen ? table.insert(globalStrings + offset) : table.getEmptyName();
        for (std::uint32_t s = 0; s < slots; ++s)
        {
            std::uint32_t slot = 0;
            if (!in.u32(slot))
            {
                freeContents();
                return fail("truncated");
            }
            // A name fills slot and slot + 1, and both must lie in the code. The first test is
            // needed as well: slot 0xFFFFFFFF plus one wraps to 0 and would pass the second.
            if (slot >= codeSize || slot + 1 >= codeSize || !nameSlot[slot])
            {
                freeContents();
                return fail("name slot outside the code");
            }
            Compiler::writeNameSlot(code + slot, nameValue);
        }
    }
    if (!validateCode(reason))
    {
        freeContents();
        return fail(reason);
    }

    // Slots are given out by name, so this has to wait until the fixups have put the names into
    // the code.
    buildLocalSlots();
    setNames(fileName);
    if (!name.isNull())
        addToList();
    if (lineBreakPairCount)
        buildBreakList();
    if (ScriptDebugHook* debugger = ScriptDebug::hook())
        debugger->codeBlockAdded(this);
    return true;
}

namespace
{
/// Execution never continues past such an instruction.
bool endsFlow(std::uint32_t op)
{
    // Conditional jumps are not among these, because they can go on to the next instruction. The
    // returns are tested as a range, so their opcodes must stay together between OpReturnText and
    // OpReturnInt.
    return op >= OpInvalid || op == OpJump || (op >= OpReturnText && op <= OpReturnInt);
}
} // namespace

// Works in two passes. The first gives every instruction start its region and checks operands and
// function extents; the second checks jump targets, which may point forward and so need the
// finished map. It needs at least one code word. On failure reason points to a literal, which
// stays valid after the contents are freed; on success it is left alone.
bool CodeBlock::validateCode(const char*& reason) const
{
    using namespace CodeInstructions;
    // Which code each instruction belongs to: 0 for top-level code, else one
    // plus the position of the function definition whose body holds it.
    // Bodies read the function tables, so no jump may cross between them.
    constexpr std::uint32_t kNotStart = 0xFFFFFFFF;
    std::vector<std::uint32_t> region(codeSize, kNotStart);
    std::uint32_t functionEnd = 0;
    std::uint32_t currentRegion = 0;
    std::uint32_t previous = OpInvalid;
    std::uint32_t lastStart = 0;
    for (std::uint32_t ip = 0; ip < codeSize;)
    {
        // A body must end exactly where an instruction starts, and its last instruction must not
        // fall through. With the end at 60, a three-word instruction at 58 brings ip to 61 and the
        // code is refused.
        if (currentRegion != 0 && ip >= functionEnd)
        {
            if (ip != functionEnd || !endsFlow(previous))
            {
                reason = "function body runs on into other code";
                return false;
            }
            currentRegion = 0;
        }
        region[ip] = currentRegion;
        lastStart = ip;
        const std::uint32_t op = code[ip];
        previous = op;
        if (op >= OpInvalid)
        {
            ++ip;
            continue;
        }
        // buildBreakList takes the opcode found at each line start as the one to restore. A
        // breakpoint stored in the file would be kept as that opcode, and clearing it would put
        // the breakpoint back.
        if (op == OpBreakpoint)
        {
            reason = "breakpoint in compiled code";
            return false;
        }
        const std::uint32_t length = instructionLength(code, codeSize, ip);
        if (length == 0)
        {
            reason = "instruction runs past the code";
            return false;
        }
        const Instruction& row = kInstructions[op];
        const bool inFunction = currentRegion != 0;
        const std::uint32_t textSize = inFunction ? functionStringsMaxLen : globalStringsMaxLen;
        const std::uint32_t floatCount = inFunction ? functionFloatCount : globalFloatCount;
        std::uint32_t at = ip + 1;
        for (std::uint32_t o = 0; o < row.operandCount; ++o)
        {
            // An empty name list at the end of the code has no word to read.
            const std::uint32_t value = at < codeSize ? code[at] : 0;
            switch (row.operands[o].kind)
            {
            case OperandKind::Jump:
                if (value >= codeSize)
                {
                    reason = "jump target outside the code";
                    return false;
                }
                break;
            case OperandKind::Text:
                // A tagged string is rewritten in place with up to 7 bytes.
                if (value >= textSize || (op == OpPushTagText && textSize - value < 7))
                {
                    reason = "text offset outside the table";
                    return false;
                }
                break;
            case OperandKind::Float:
                if (value >= floatCount)
                {
                    reason = "float index outside the table";
                    return false;
                }
                break;
            default:
                break;
            }
            at += operandWords(row.operands[o].kind);
        }
        ip += length;
        // Bit 0 of word 7 tells that a body follows, and word 8 is the position just past that
        // body. A definition at 40 opens region 41; the added one keeps a definition at position 0
        // apart from top-level code. Bodies inside bodies are refused, so a single functionEnd is
        // enough.
        if (op == OpDefineFunction && (code[lastStart + 7] & 1) != 0)
        {
            const std::uint32_t end = code[lastStart + 8];
            if (inFunction || end <= ip)
            {
                reason = "function body out of order";
                return false;
            }
            functionEnd = end;
            currentRegion = lastStart + 1;
            previous = OpInvalid;
        }
    }
    // This also refuses a body that ends exactly at the end of the code, because a region is
    // closed only when another instruction starts behind it.
    if (currentRegion != 0)
    {
        reason = "function body runs past the code";
        return false;
    }
    // Nothing follows the last instruction, so falling through it would lead out of the array.
    if (!endsFlow(code[lastStart]))
    {
        reason = "code does not end in a return";
        return false;
    }
    // Every jump lands on an instruction of its own body or top-level code.
    for (std::uint32_t ip = 0; ip < codeSize;)
    {
        const std::uint32_t op = code[ip];
        if (op >= OpInvalid)
        {
            ++ip;
            continue;
        }
        const Instruction& row = kInstructions[op];
        std::uint32_t at = ip + 1;
        for (std::uint32_t o = 0; o < row.operandCount; ++o)
        {
            // The first pass showed that the target is below codeSize, so it can be used as an
            // index. A position inside an instruction still holds kNotStart, which equals no
            // instruction's region.
            if (row.operands[o].kind == OperandKind::Jump && region[code[at]] != region[ip])
            {
                reason = "jump target inside an instruction or another function";
                return false;
            }
            at += operandWords(row.operands[o].kind);
        }
        ip += instructionLength(code, codeSize, ip);
    }
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
    {
        // The breakpoint setters use the position as an index into code without a test of their
        // own. The line is held to 24 bits because buildBreakList shifts it left by 8.
        if (lineBreakPairs[2 * i + 1] >= codeSize || lineBreakPairs[2 * i] > 0xFFFFFF)
        {
            reason = "line break outside the code";
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Lines and breakpoints

void CodeBlock::buildBreakList()
{
    delete[] breakList;
    breakList = nullptr;
    breakListSize = 0;
    if (!lineBreakPairCount)
        return;
    std::vector<std::uint32_t> list;
    std::int64_t prev = -1;
    std::uint32_t run = 0;
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
    {
        const std::int64_t line = lineBreakPairs[2 * i] & 0xFFFFFF;
        if (line == prev + 1)
            ++run;
        else
        {
            if (run > 0)
                list.push_back(run);
            list.push_back(static_cast<std::uint32_t>(line - (prev > 0 ? prev : 0) - 1));
            run = 1;
        }
        prev = line;
    }
    if (run > 0)
        list.push_back(run);
    breakListSize = static_cast<std::uint32_t>(list.size());
    breakList = new std::uint32_t[breakListSize];
    std::memcpy(breakList, list.data(), breakListSize * sizeof(std::uint32_t));
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
    {
        std::uint32_t& first = lineBreakPairs[2 * i];
        const std::uint32_t position = lineBreakPairs[2 * i + 1];
        first = (first & 0xFFFFFF) << 8 | (position < codeSize ? code[position] & 0xFF : OpInvalid);
    }
}

void CodeBlock::findLineBreak(std::uint32_t ip, std::uint32_t& line, std::uint32_t& opcode) const
{
    line = 0;
    opcode = OpInvalid;
    // Positions inside the last statement belong to it: only the code's end
    // lies outside.
    if (!lineBreakPairCount || ip < lineBreakPairs[1] || ip >= codeSize)
        return;
    std::uint32_t low = 0, high = lineBreakPairCount - 1;
    while (low < high)
    {
        // Looks for the last pair that starts at or before ip. For starts 0, 8, 20 and ip 12, mid
        // is 1 (8 fits, low = 1), then 2 (20 is too far, high = 1), so pair 1 is found. Rounding
        // up is needed: with low 0 and high 1, rounding down would give mid 0 again and again.
        const std::uint32_t mid = (low + high + 1) / 2;
        if (lineBreakPairs[2 * mid + 1] <= ip)
            low = mid;
        else
            high = mid - 1;
    }
    line = lineBreakPairs[2 * low] >> 8;
    opcode = lineBreakPairs[2 * low] & 0xFF;
}

const char* CodeBlock::describePosition(std::uint32_t ip) const
{
    // Each call overwrites the same buffer, so a caller that needs two positions has to copy the
    // first. Longer text is cut to fit.
    static char buffer[256];
    std::uint32_t line = 0, opcode = 0;
    findLineBreak(ip, line, opcode);
    std::snprintf(buffer, sizeof(buffer), "%s (%d)", name.isNull() ? "<input>" : name.c_str(),
                  static_cast<std::int32_t>(line));
    return buffer;
}

void CodeBlock::patchOpcode(std::uint32_t ip, std::uint32_t opcode)
{
    // The interpreter dispatches on the code words themselves; the slot
    // table only describes operands, which a patch leaves as they are.
    if (code && ip < codeSize)
    {
        code[ip] = opcode;
        // Cleared wherever a code word is replaced, here and in the breakpoint methods, so nothing
        // gathered from the earlier opcodes stays in use.
        mStretches.clear();
    }
}

// ---------------------------------------------------------------------------
// Local-variable slots

namespace
{
/// The distinct local names of one scope, in order of first use.
struct SlotScope
{
    std::uint32_t number = 0;
    // Position just past the body. It stays 0 for the top-level scope, where it is not consulted.
    std::uint32_t end = 0;
    std::uint32_t definition = 0; ///< position of the function definition
    std::vector<const char*> names;

    /// 1-based slot of the name, 0 when the scope has no slot left for it.
    std::uint32_t slotOf(const char* name)
    {
        // Compares addresses, not characters, which works because the names come from the string
        // table and equal names share one text.
        for (std::uint32_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return i + 1;
        // A slot shares its word with the scope number and has only the low 8 bits. Names past the
        // limit get 0 and are left without a cached slot.
        if (names.size() >= CodeBlock::kMaxLocalSlots)
            return 0;
        names.push_back(name);
        return static_cast<std::uint32_t>(names.size());
    }
};

bool isLocalName(InternedString name)
{
    return !name.isNull() && name.c_str()[0] != '$';
}
} // namespace

void CodeBlock::buildLocalSlots()
{
    using namespace CodeInstructions;
    // One word per code word, 0 where nothing is cached. A local variable holds its scope number
    // shifted by 8 plus its slot, so slot 3 of scope 5 is 1283. A global holds its site number
    // shifted by 8 with a zero low byte, and a call holds its site number alone. This reads
    // opcodes, so it must run before breakpoints are patched in.
    mLocalSlots.assign(codeSize, 0);
    mCallSites.clear();
    mGlobalSites.clear();
    mTopLevelSlotCount = 0;
    SlotScope topLevel;
    topLevel.number = kTopLevelScope;
    // Function bodies never nest in compiled code; a malformed block whose
    // ranges overlap only gets fewer cached names.
    SlotScope function;
    bool inFunction = false;
    std::uint32_t nextScope = kTopLevelScope + 1;
    auto closeFunction = [&]()
    {
        // The number of names is known only once the whole body has been walked, so the word at
        // the definition is filled in here, at the body's end or after the loop.
        mLocalSlots[function.definition] =
            (function.number << 8) | static_cast<std::uint32_t>(function.names.size());
        inFunction = false;
    };
    for (std::uint32_t position = 0; position < codeSize;)
    {
        if (inFunction && position >= function.end)
            closeFunction();
        // An instruction that does not fit ends the walk. The positions behind it keep 0, which
        // means no cached slot.
        const std::uint32_t length = instructionLength(code, codeSize, position);
        if (length == 0)
            break;
        const std::uint32_t op = code[position];
        // Top-level code before and after a function body shares one scope, so a name used on both
        // sides keeps its slot.
        SlotScope& scope = inFunction ? function : topLevel;
        if (op == OpSelectVariable || op == OpSelectVariableCreate)
        {
            const InternedString varName = Compiler::readNameSlot(code + position + 1);
            if (isLocalName(varName))
            {
                if (const std::uint32_t slot = scope.slotOf(varName.c_str()))
                    mLocalSlots[position] = (scope.number << 8) | slot;
            }
            else if (!varName.isNull() && mGlobalSites.size() < (1u << 24) - 1)
            {
                // Sites are counted from 1 so that 0 can mean none: the second global stores 2 <<
                // 8 = 512. The limit above keeps the number within the upper 24 bits.
                mGlobalSites.emplace_back();
                mLocalSlots[position] = static_cast<std::uint32_t>(mGlobalSites.size()) << 8;
            }
        }
        else if (op == OpCall || op == OpCallLookup)
        {
            mCallSites.emplace_back();
            mLocalSlots[position] = static_cast<std::uint32_t>(mCallSites.size());
        }
        else if (op == OpDefineFunction && !inFunction && nextScope < (1u << 24) &&
                 code[position + 8] > position + length)
        {
            // Starts with an empty name list, so slots begin at 1 again in every function. The
            // parameters are entered before the body is walked and therefore take the first slots.
            function = SlotScope{};
            function.number = nextScope++;
            function.end = code[position + 8];
            function.definition = position;
            inFunction = true;
            const std::uint32_t parameterCount = code[position + 9];
            bool inOrder = true;
            for (std::uint32_t i = 0; i < parameterCount; ++i)
            {
                const std::uint32_t at = position + 10 + 2 * i;
                const InternedString parameter = Compiler::readNameSlot(code + at);
                std::uint32_t slot = 0;
                if (isLocalName(parameter))
                    if ((slot = function.slotOf(parameter.c_str())) != 0)
                        mLocalSlots[at] = (function.number << 8) | slot;
                // Holds only while parameter i gets slot i + 1. With parameters a, b, a the third
                // gets slot 1 again instead of 3, so such a function is not marked below. A
                // function without parameters is marked.
                inOrder = inOrder && slot == i + 1;
            }
            if (inOrder)
                mLocalSlots[position + 9] = kParametersInOrder;
        }
        position += length;
    }
    if (inFunction)
        closeFunction();
    mTopLevelSlotCount = static_cast<std::uint32_t>(topLevel.names.size());
}

// Needs the packed pairs of buildBreakList. Only the first pair of the line is patched, and
// clearBreakpoint picks the same one. False means that no statement starts on this line;
// findFirstBreakLine gives a line that can be used instead.
bool CodeBlock::setBreakpoint(std::uint32_t line)
{
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
    {
        if ((lineBreakPairs[2 * i] >> 8) == line)
        {
            code[lineBreakPairs[2 * i + 1]] = OpBreakpoint;
            mStretches.clear();
            return true;
        }
    }
    return false;
}

void CodeBlock::clearBreakpoint(std::uint32_t line)
{
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
    {
        if ((lineBreakPairs[2 * i] >> 8) == line)
        {
            // The low byte is the opcode saved by buildBreakList, so clearing a line that has no
            // breakpoint writes back what is already there.
            code[lineBreakPairs[2 * i + 1]] = lineBreakPairs[2 * i] & 0xFF;
            mStretches.clear();
            return;
        }
    }
}

void CodeBlock::setAllBreaks()
{
    // Patches every pair, including further statements on the same line, which setBreakpoint
    // leaves alone.
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
        code[lineBreakPairs[2 * i + 1]] = OpBreakpoint;
    mStretches.clear();
}

// Restores every statement, so breakpoints set singly with setBreakpoint go too and have to be set
// again by whoever still wants them.
void CodeBlock::clearAllBreaks()
{
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
        code[lineBreakPairs[2 * i + 1]] = lineBreakPairs[2 * i] & 0xFF;
    mStretches.clear();
}

std::uint32_t CodeBlock::findFirstBreakLine(std::uint32_t line) const
{
    for (std::uint32_t i = 0; i < lineBreakPairCount; ++i)
        if ((lineBreakPairs[2 * i] >> 8) >= line)
            return lineBreakPairs[2 * i] >> 8;
    return 0;
}

String CodeBlock::getArgumentNamesText(std::uint32_t functionIp) const
{
    // functionIp is the position of the function-name operand; the parameter
    // count sits 8 words after it, the names follow.
    if (functionIp == 0 || functionIp + 9 > codeSize)
        return String();
    const std::uint32_t count = code[functionIp + 8];
    // The test above made sure that at least 9 words follow functionIp, so the subtraction cannot
    // wrap. Each name takes two words: in code of 30 words with functionIp 11, at most (30 - 11 -
    // 9) / 2 = 5 names fit.
    if (count > (codeSize - functionIp - 9) / 2)
        return String();
    String result;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const InternedString parameter = Compiler::readNameSlot(code + functionIp + 9 + 2 * i);
        // Drops the first character of each name, so "%a" and "%b" give "string a, string b". An
        // empty name, or one with nothing behind that character, is shown as "JUNK".
        const char* text = parameter.isNull() || !parameter.c_str()[0] ? "" : parameter.c_str() + 1;
        if (i)
            result += ", ";
        result += "string ";
        result += text[0] ? text : "JUNK";
    }
    return result;
}
