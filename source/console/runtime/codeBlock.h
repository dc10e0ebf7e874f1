// A compiled script unit: code words, constant tables and line-break pairs,
// the list of named blocks, the ".dso" compiled-script file, and the
// interpreter entry (CodeBlock::execute, in compiledEval.cpp).
//
// Contract: a block lives while references exist (running code and every
// script function defined from it); release() frees it at zero. A ".dso"
// is validated completely before any of it is used: every count against the
// bytes left, every operand against the code and tables, every jump target
// against the code size; a bad file is refused with one error line and
// changes nothing. Main thread only; no locks.
#pragma once

#include <cstdint>
#include <vector>

#include "console/compiler/codeInstructions.h"
#include "console/runtime/decodedFunction.h"
#include "console/runtime/decodedStretch.h"
#include "console/runtime/scriptValue.h"
#include "core/strings/stringTable.h"
#include "core/util/str.h"

class Stream;
class MemStream;
class Namespace;
class NamespaceEntry;
class SimObject;
struct CompiledCode;
struct VariableEntry;

class CodeBlock
{
public:
    /// First word of every compiled-script file; fixed by the file format.
    static constexpr std::uint32_t kVersion = 48;
    /// Bounds a compiled-script file may not exceed: they keep a hostile file
    /// from asking for huge allocations before its data proves the size.
    static constexpr std::uint32_t kMaxCodeWords = 1u << 26;
    static constexpr std::uint32_t kMaxFileBytes = 1u << 28;
    /// Object declarations nested deeper than this fail when they run; the
    /// object writers refuse trees they could not be read back from.
    static constexpr std::uint32_t kMaxObjectNesting = 32;

    CodeBlock();
    ~CodeBlock();
    CodeBlock(const CodeBlock&) = delete;
    CodeBlock& operator=(const CodeBlock&) = delete;

    // ---- Fields (order as the block record gives them) --------------------

    InternedString name;
    InternedString fullPath;
    InternedString modPath;
    char* globalStrings = nullptr;
    std::uint32_t globalStringsMaxLen = 0;
    char* functionStrings = nullptr;
    std::uint32_t functionStringsMaxLen = 0;
    double* globalFloats = nullptr;
    std::uint32_t globalFloatCount = 0;
    double* functionFloats = nullptr;
    std::uint32_t functionFloatCount = 0;
    std::uint32_t codeSize = 0;
    std::uint32_t* code = nullptr;
    std::int32_t refCount = 0;
    std::uint32_t lineBreakPairCount = 0;
    std::uint32_t* lineBreakPairs = nullptr;
    std::uint32_t breakListSize = 0;
    std::uint32_t* breakList = nullptr;
    CodeBlock* nextFile = nullptr;

    // ---- Entry points ------------------------------------------------------

    /// Compiles the text into this block and runs it. The result reference of
    /// the run, or null when the text had no statements or did not compile;
    /// in both of those cases the block has deleted itself.
    ScriptValueRef compileAndExecute(InternedString fileName, const char* script, bool noCalls,
                                     std::int32_t setFrame = -1);
    /// Compiles the text into a ".dso" file at outputPath; false on a parse
    /// error or when the file cannot be written. The block stays unlisted.
    [[nodiscard]] bool compile(const char* outputPath, InternedString fileName, const char* script);
    /// As compile, into a stream (the file's bytes, version word first).
    [[nodiscard]] bool compileToStream(Stream& stream, InternedString fileName, const char* script);
    /// Writes the bytes compileToStream left in the stream to a ".dso" file;
    /// false when it cannot be written (a file written in part is removed).
    [[nodiscard]] static bool writeCompiledFile(const char* outputPath, MemStream& bytes);
    /// Reads the rest of a ".dso" whose version word was already read. False,
    /// with an error line, when the data is malformed; the block is then
    /// neither named nor listed and holds no code.
    [[nodiscard]] bool readCompiled(InternedString fileName, Stream& stream);
    /// A whole ".dso" image, version word first; false with an error line
    /// for a wrong version or malformed data.
    [[nodiscard]] bool readCompiledFile(InternedString fileName, const std::uint8_t* data,
                                        std::uint32_t size);
    /// As readCompiled from the bytes after the version word.
    [[nodiscard]] bool readCompiledBytes(InternedString fileName, const std::uint8_t* data,
                                         std::uint32_t size);

    /// Runs code from ip. argc and argv: a function call (argv[0] the name);
    /// without them top-level code. setFrame >= 0 shares that frame's locals.
    ScriptValueRef execute(std::uint32_t ip, InternedString functionName, Namespace* ns, std::uint32_t argc,
                           ScriptValueRef* argv, bool noCalls, InternedString packageName,
                           std::int32_t setFrame);

    // ---- Lifetime and the block list ---------------------------------------

    void addReference() { ++refCount; }
    /// Deletes the block when this was the last reference.
    void release();
    void addToList();
    void removeFromList();
    static CodeBlock* find(InternedString name);
    static CodeBlock* getCodeBlockList();
    static CodeBlock* getCurrentBlock();
    static InternedString getCurrentName();
    static InternedString getCurrentFullPath();
    static InternedString getCurrentModPath();

    // ---- Positions, lines and breakpoints ----------------------------------

    /// Line and saved opcode of a code position; line 0 and OpInvalid outside.
    void findLineBreak(std::uint32_t ip, std::uint32_t& line, std::uint32_t& opcode) const;
    /// "file (line)" in a static buffer the next call overwrites.
    const char* describePosition(std::uint32_t ip) const;
    bool setBreakpoint(std::uint32_t line);
    void clearBreakpoint(std::uint32_t line);
    void setAllBreaks();
    void clearAllBreaks();
    std::uint32_t findFirstBreakLine(std::uint32_t line) const;
    /// Writes an opcode word over the instruction at ip (breakpoints); the
    /// next run of that instruction sees it. Ignored outside the code.
    void patchOpcode(std::uint32_t ip, std::uint32_t opcode);
    /// "string a, string b" of the parameters of the function at ip.
    String getArgumentNamesText(std::uint32_t functionIp) const;
    void buildBreakList();

    /// Installs the operations through which namespace entries reach code
    /// blocks; done by the console's start-up and by the first block made.
    static void installFunctionCalls();

    // ---- Local-variable slots ------------------------------------------------
    //
    // Each function body (and the top-level code) numbers its distinct local
    // names; a run keeps the entry it found for each number, so a name is
    // looked up in the frame once per call instead of on every use. Lookups by
    // text still go through the frame by name and find the same entries.

    /// Most slots one scope caches; further names are looked up by name.
    static constexpr std::uint32_t kMaxLocalSlots = 48;
    /// Scope number of the top-level code; 0 means "no scope".
    static constexpr std::uint32_t kTopLevelScope = 1;
    /// See localSlotWords.
    static constexpr std::uint32_t kParametersInOrder = 1;

    /// One word per code word: scope number times 256 plus a value (1-based
    /// slot of a local-variable selection or of a parameter name; the slot
    /// count at a function definition; the 1-based call site of a call), 0 when there
    /// is none. At a definition's parameter count, kParametersInOrder when
    /// its parameters have distinct local names holding slots 1 up to the
    /// count. Null when the block has none.
    const std::uint32_t* localSlotWords() const
    {
        return mLocalSlots.size() == codeSize && codeSize ? mLocalSlots.data() : nullptr;
    }

    /// The function a call instruction found last, kept while no function,
    /// package or namespace link changed and the looked-in namespace is the same.
    struct CallSite
    {
        std::int32_t sequence = 0;
        Namespace* named = nullptr; ///< the namespace a lookup call names
        Namespace* lookedIn = nullptr;
        NamespaceEntry* entry = nullptr;
        /// A method call's object named by a text: the object's name, spelt
        /// as that text was, and the name and id tables' change counts when
        /// it was found (a rename, a new name or a deletion changes one).
        const char* objectName = nullptr;
        SimObject* object = nullptr;
        std::uint32_t nameChange = 0;
        std::uint32_t idChange = 0;
        /// The bytes of objectName, its end included.
        std::uint32_t objectNameSize = 0;
        /// What a direct method call's words at shapeAt give, read once
        /// while the stretch cache's version stays shapeVersion (every
        /// write of a code word moves it on): the method's name, and
        /// whether the words after the call take its result directly.
        std::uint32_t shapeVersion = ~0u;
        std::uint32_t shapeAt = 0;
        InternedString methodName;
        bool takesResult = false;
        /// Set when a plain call found entry unable to run decoded: its calls
        /// from here skip asking again until the site looks its callee up
        /// again, as it does once a definition moves the sequence on.
        bool noDecodedRun = false;
    };
    /// A selection of a global variable ("$name") keeps the entry it found
    /// while the globals' stamp (VariableTable::globalsStamp) stays the one
    /// it saw. Its slot word is the 1-based site number times 256: the low
    /// byte 0 tells every reader of slot words that it holds no local.
    struct GlobalSite
    {
        VariableEntry* entry = nullptr;
        std::uint64_t stamp = 0;
    };
    GlobalSite* globalSites() { return mGlobalSites.data(); }

    /// The call site of note (a call word's local slot word less one), null
    /// past the block's sites.
    CallSite* callSite(std::uint32_t note) { return note < mCallSites.size() ? &mCallSites[note] : nullptr; }

    /// The decoded numeric stretches of this block's loops; every write of a
    /// code word clears it.
    StretchCache& stretchCache() { return mStretches; }
    /// The decoded bodies of this block's functions of numbers; dropped
    /// whenever the stretch cache is cleared.
    DecodedFunctionCache& decodedFunctions() { return mFunctions; }

private:
    /// Numbers the local names of every scope; after the code is validated.
    void buildLocalSlots();
    void setNames(InternedString fileName);
    /// Takes the finished compiler output and tables into this block.
    bool takeCompiledCode(CompiledCode& compiled);
    /// The whole code validated against tables and sizes; false with reason set.
    bool validateCode(const char*& reason) const;
    void freeContents();

    std::vector<std::uint32_t> mLocalSlots;
    std::vector<CallSite> mCallSites;
    std::vector<GlobalSite> mGlobalSites;
    std::uint32_t mTopLevelSlotCount = 0;
    StretchCache mStretches;
    DecodedFunctionCache mFunctions;

    static CodeBlock* smCodeBlockList;
    [[gnu::visibility("hidden")]] static CodeBlock* smCurrentBlock;
};
