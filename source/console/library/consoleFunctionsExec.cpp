// Script functions that load other scripts: exec runs a script file through
// its compiled ".dso" form when that is current (compiling it anew when it is
// missing, outdated or of another version), compile only writes the compiled
// form, eval runs a text, execPrefs runs a preferences script when it exists
// and getDSOPath tells where compiled files go.
//
// Script names pass through the mounted file system; compiled files sit
// beside their scripts. Main thread only: the exec depth is process-wide.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "console/compiler/scriptParser.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/codeBlock.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "core/strings/stringFunctions.h"
#include "core/strings/stringTable.h"
#include "core/util/journal/journal.h"
#include "core/util/path.h"
#include "core/util/rawData.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"

namespace
{
constexpr std::uint32_t kPathBufferSize = 1024;
constexpr std::uint32_t kCompiledNameSize = 512;
constexpr std::uint32_t kDirectorySize = 256;

std::uint32_t execDepth = 0;
// Nested exec calls below this depth are journaled.
std::uint32_t journalDepth = 1;

// Lowers the exec depth on every way out of exec.
struct ExecDepthGuard
{
    ExecDepthGuard() { ++execDepth; }
    ~ExecDepthGuard() { --execDepth; }
    ExecDepthGuard(const ExecDepthGuard&) = delete;
    ExecDepthGuard& operator=(const ExecDepthGuard&) = delete;
};

std::string expandScriptName(const char* fileName)
{
    char buffer[kPathBufferSize];
    if (!Con::expandOldStyleScriptFilename(buffer, kPathBufferSize, fileName ? fileName : ""))
        buffer[0] = '\0';
    return buffer;
}

// The folder compiled files of the script go to: before the last '/', else up
// to and including the last ':', else nothing.
InternedString getDSODirectory(const std::string& scriptName)
{
    std::string directory;
    const std::size_t slash = scriptName.rfind('/');
    if (slash != std::string::npos)
        directory = scriptName.substr(0, slash);
    else if (const std::size_t colon = scriptName.rfind(':'); colon != std::string::npos)
        directory = scriptName.substr(0, colon + 1);
    if (directory.size() > kDirectorySize - 1)
        directory.resize(kDirectorySize - 1);
    return StringTable::get().insert(directory.c_str(), true);
}

bool isEditorScript(const char* scriptName)
{
    const char* extension = std::strrchr(scriptName, '.');
    if (!extension)
        return false;
    if (strcasecmp(extension, ".cs") == 0)
        return endsWithNoCase(scriptName, ".ed.cs");
    if (strcasecmp(extension, ".gui") == 0)
        return endsWithNoCase(scriptName, ".ed.gui");
    return false;
}

std::string fileNamePart(const std::string& scriptName)
{
    const std::size_t slash = scriptName.rfind('/');
    return slash == std::string::npos ? scriptName : scriptName.substr(slash + 1);
}

// The whole source text, terminated; null for a missing, empty, oversized or
// short-read file.
std::unique_ptr<char[]> readSourceText(const char* scriptName)
{
    Quenor::FS::FileRef file =
        Quenor::FS::getMountSystem().openFile(Quenor::Path(scriptName), Quenor::FS::AccessMode::Read);
    if (!file)
        return nullptr;
    const std::uint64_t size = file->getSize();
    if (size == 0 || size > CodeBlock::kMaxFileBytes)
        return nullptr;
    std::unique_ptr<char[]> text(new char[size + 1]);
    if (file->read(text.get(), static_cast<std::uint32_t>(size)) != size)
        return nullptr;
    text[size] = '\0';
    return text;
}

// Whether name lies outside the program's folders: absolute once the
// executable's folder, or else the current one, is taken off its front.
bool isOutsideProgramFolders(const char* name)
{
    auto stripLeading = [](const char* text, const char* folder) -> const char*
    {
        const std::size_t length = std::strlen(folder);
        if (length == 0 || strncasecmp(text, folder, length) != 0)
            return nullptr;
        text += length;
        return *text == '/' ? text + 1 : text;
    };
    const char* native = Platform::skipDefaultDrive(name);
    const char* rest = stripLeading(native, Platform::getExecutableDirectory());
    if (!rest)
        rest = stripLeading(native, Platform::getCurrentDirectory());
    if (!rest)
        rest = name;
    return rest[0] == '/' || (rest[0] != '\0' && rest[1] == ':');
}

// Opens a compiled file and reads its version word; null when it cannot be opened.
std::unique_ptr<FileStream> openCompiled(const char* compiledName, std::uint32_t& version)
{
    std::unique_ptr<FileStream> stream(
        FileStream::createAndOpen(String(compiledName), Quenor::FS::AccessMode::Read));
    version = 0;
    if (stream && !stream->read(sizeof(version), &version))
        version = 0;
    return stream;
}

// ---- Journaled exec: the script name, a byte telling whether the source
// text follows, then its 32-bit length and bytes.

// Runs the script text the journal recorded for this exec in place of the file.
bool execFromJournal(InternedString scriptName, bool noCalls)
{
    Stream* journal = Journal::getStream();
    char recordedName[256] = "";
    std::uint8_t hasText = 0;
    RawData text;
    // The length is checked against the bytes left before anything is allocated.
    if (!journal->readString(recordedName) || !journal->read(&hasText) || hasText == 0 ||
        !journal->readRawData(text))
    {
        Con::errorLine("Journal script read (failed) for %s", recordedName);
        return false;
    }
    std::string source(text.data, text.size);
    Con::printLine("Executing (journal-read) %s.", scriptName.c_str());
    clearScriptSyntaxError();
    const ScriptValueRef result = (new CodeBlock)->compileAndExecute(scriptName, source.c_str(), noCalls);
    return !(result.isNull() && hasScriptSyntaxError());
}

// The journal while a journaled exec is being recorded, else null.
Stream* recordingJournal(bool journaled)
{
    return journaled && Journal::IsRecording() ? Journal::getStream() : nullptr;
}

// Runs a compiled image held in memory, as exec runs a ".dso" file.
bool runCompiledBytes(InternedString scriptName, MemStream& bytes, bool noCalls)
{
    const std::uint32_t size = bytes.getStreamSize();
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[size ? size : 1]);
    if (!bytes.setPosition(0) || !bytes.read(size, data.get()))
        return false;
    CodeBlock* block = new CodeBlock;
    if (!block->readCompiledFile(scriptName, data.get(), size))
    {
        delete block;
        return false;
    }
    block->execute(0, scriptName, nullptr, 0, nullptr, noCalls, InternedString(), -1);
    return true;
}

// The compiled file of the script expanded in directory; empty when the name
// does not fit. Out of line, as is compileToFile: exec runs the script (which
// may exec again) with neither one's buffers on the stack.
[[gnu::noinline]] std::string compiledFileName(const std::string& expanded, InternedString directory, bool editor)
{
    char completed[kPathBufferSize];
    if (!Platform::makeFullPath(fileNamePart(expanded).c_str(), completed, kPathBufferSize, directory.c_str()))
        return std::string();
    std::string name = std::string(completed) + (editor ? ".edso" : ".dso");
    // A name that does not fit has no compiled file: cut, it would name another's.
    return name.size() >= kCompiledNameSize ? std::string() : name;
}

enum class CompiledTo
{
    Nothing,      ///< the source does not compile
    File,         ///< the compiled file is written, to be run from there
    RanInMemory,  ///< the file could not be written: the image ran from memory
    MemoryFailed, ///< nor could the image in memory be read back
};

[[gnu::noinline]] CompiledTo compileToFile(InternedString scriptName, const char* text,
                                           const std::string& compiledName, bool noCalls)
{
    MemStream bytes(65536);
    {
        // A source that no longer compiles must not run the compiled file
        // an earlier version of it left behind.
        CodeBlock compiler;
        if (!compiler.compileToStream(bytes, scriptName, text))
            return CompiledTo::Nothing;
    }
    if (CodeBlock::writeCompiledFile(compiledName.c_str(), bytes))
        return CompiledTo::File;
    // A read-only folder or an archive still runs its scripts.
    Con::warnLine("exec: cannot write %s; running %s compiled in memory.", compiledName.c_str(),
                  scriptName.c_str());
    return runCompiledBytes(scriptName, bytes, noCalls) ? CompiledTo::RanInMemory : CompiledTo::MemoryFailed;
}

// What exec runs: a block read from a compiled file, or a source text to
// compile and run; or nothing, with exec's result already known (a refusal,
// or a run done on a rare path: a played journal, an image run from memory).
struct ExecPlan
{
    bool done = true;
    bool result = false;
    InternedString scriptName;
    CodeBlock* block = nullptr;
    std::unique_ptr<char[]> text;

    static ExecPlan finished(bool result)
    {
        ExecPlan plan;
        plan.result = result;
        return plan;
    }
};

// Finds, reads and compiles what exec runs. Out of line, so that a script
// that execs (itself, over and over) nests with none of the names and
// streams of the look-up on the stack.
[[gnu::noinline]] ExecPlan planExec(const char* fileName, bool noCalls, bool journalScript)
{
    const std::uint32_t depth = execDepth;
    bool journaled = false;
    if (journalDepth >= depth)
        journalDepth = depth + 1;
    else
        journaled = true;
    if (journalScript && !journaled)
    {
        journaled = true;
        journalDepth = depth;
    }

    std::string expanded = expandScriptName(fileName);
    // exec always names the source, also when given its compiled file.
    if (expanded.size() >= 4 && strcasecmp(expanded.c_str() + expanded.size() - 4, ".dso") == 0)
        expanded.resize(expanded.size() - 4);

    const InternedString directory = getDSODirectory(expanded);
    const char* extension = std::strrchr(expanded.c_str(), '.');
    if (!extension)
    {
        Con::errorLine("exec: invalid script file name %s.", expanded.c_str());
        return ExecPlan::finished(false);
    }
    const bool isMission = strcasecmp(extension, ".mis") == 0;
    const bool isCompiledEditorScript = strcasecmp(extension, ".edso") == 0;
    const bool editor = isEditorScript(expanded.c_str());
    const InternedString scriptName = StringTable::get().insert(expanded.c_str());

    bool useCompiled = !isMission && !journaled && !Con::getVariableBool("$Scripts::ignoreDSOs", false) &&
                       !isOutsideProgramFolders(scriptName) && directory.c_str()[0] != '\0';

    // A played journal supplies the text; no file is touched.
    if (journaled && Journal::IsPlaying())
        return ExecPlan::finished(execFromJournal(scriptName, noCalls));

    Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
    Quenor::FS::FileNodeRef sourceNode = mounts.getFileNode(Quenor::Path(scriptName.c_str()));
    Quenor::FS::FileNodeRef compiledNode;
    std::string compiledName;
    if (isCompiledEditorScript && sourceNode)
    {
        compiledNode = sourceNode;
        sourceNode = Quenor::FS::FileNodeRef();
        compiledName = scriptName.c_str();
    }
    else if (useCompiled)
    {
        compiledName = compiledFileName(expanded, directory, editor);
        if (compiledName.empty())
            useCompiled = false;
        else
            compiledNode = mounts.getFileNode(Quenor::Path(compiledName.c_str()));
    }

    std::unique_ptr<FileStream> compiled;
    if (useCompiled && compiledNode &&
        (!sourceNode || compiledNode->getModifiedTime() >= sourceNode->getModifiedTime()))
    {
        std::uint32_t version = 0;
        compiled = openCompiled(compiledName.c_str(), version);
        if (compiled && version != CodeBlock::kVersion)
        {
            Con::warnLine("exec: Found an old DSO (%s, ver %d < %d), ignoring.", compiledName.c_str(),
                          static_cast<std::int32_t>(version), static_cast<std::int32_t>(CodeBlock::kVersion));
            compiled.reset();
        }
    }

    Stream* journal = recordingJournal(journaled);
    if (journal)
        journal->writeString(scriptName.c_str(), 255);

    if (sourceNode && !compiled)
    {
        std::unique_ptr<char[]> text = readSourceText(scriptName);
        if (journal)
        {
            journal->write(std::uint8_t(text ? 1 : 0));
            if (text)
            {
                const std::uint32_t length = std::uint32_t(std::strlen(text.get()));
                journal->write(length);
                journal->write(length, text.get());
            }
        }
        if (!text)
        {
            Con::errorLine("exec: invalid script file %s.", scriptName.c_str());
            return ExecPlan::finished(false);
        }
        if (!useCompiled)
        {
            ExecPlan plan;
            plan.done = false;
            plan.scriptName = scriptName;
            plan.text = std::move(text);
            return plan;
        }
        switch (compileToFile(scriptName, text.get(), compiledName, noCalls))
        {
        case CompiledTo::Nothing:
        case CompiledTo::MemoryFailed:
            return ExecPlan::finished(false);
        case CompiledTo::RanInMemory:
            return ExecPlan::finished(true);
        case CompiledTo::File:
            break;
        }
        std::uint32_t version = 0;
        compiled = openCompiled(compiledName.c_str(), version);
        if (!compiled)
            return ExecPlan::finished(false);
    }
    else if (journal)
    {
        journal->write(std::uint8_t(0));
    }

    if (compiled)
    {
        CodeBlock* block = new CodeBlock;
        if (!block->readCompiled(scriptName, *compiled))
        {
            delete block;
            return ExecPlan::finished(false);
        }
        ExecPlan plan;
        plan.done = false;
        plan.scriptName = scriptName;
        plan.block = block;
        return plan;
    }

    Con::warnLine("Missing file: %s!", scriptName.c_str());
    return ExecPlan::finished(false);
}

bool execImpl(const char* fileName, bool noCalls, bool journalScript)
{
    ExecDepthGuard depthGuard;
    ExecPlan plan = planExec(fileName, noCalls, journalScript);
    if (plan.done)
        return plan.result;
    if (plan.block)
    {
        plan.block->execute(0, plan.scriptName, nullptr, 0, nullptr, noCalls, InternedString(), -1);
        return true;
    }
    // A run gives a result reference; none with a syntax error means the
    // text did not compile (none without one: it was empty).
    clearScriptSyntaxError();
    const ScriptValueRef result = (new CodeBlock)->compileAndExecute(plan.scriptName, plan.text.get(), noCalls);
    return !(result.isNull() && hasScriptSyntaxError());
}

bool compileImpl(const char* fileName)
{
    const std::string expanded = expandScriptName(fileName);
    const InternedString directory = getDSODirectory(expanded);
    if (directory.c_str()[0] == '\0')
        return false;
    const bool editor = isEditorScript(expanded.c_str());
    const std::string compiledName =
        std::string(directory.c_str()) + "/" + fileNamePart(expanded) + (editor ? ".edso" : ".dso");
    if (compiledName.size() >= kCompiledNameSize)
    {
        Con::errorLine("compile: the compiled file name is too long: %s", compiledName.c_str());
        return false;
    }

    std::unique_ptr<char[]> text = readSourceText(expanded.c_str());
    if (!text)
    {
        Con::errorLine("compile: invalid script file %s.", expanded.c_str());
        return false;
    }
    // The compiler reports errors of the text itself; they do not change the result.
    std::unique_ptr<CodeBlock> block(new CodeBlock);
    (void)block->compile(compiledName.c_str(), StringTable::get().insert(expanded.c_str()), text.get());
    return true;
}

const char* getDSOPathImpl(const char* scriptFileName)
{
    const InternedString directory = getDSODirectory(expandScriptName(scriptFileName));
    return directory.c_str();
}

const char* evalImpl(const char* text)
{
    ScriptValueRef result = Con::evaluateText(text, false, nullptr);
    return result.isNull() ? "" : Con::copyToScratchText(result.getText());
}

bool readsTrue(const char* text)
{
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}

bool execPrefsImpl(std::int32_t argc, ScriptValueRef* argv)
{
    const InternedString name = StringTable::get().insert(argv[1].getText());
    if (name.c_str()[0] == '\0')
        return false;
    Quenor::FS::FileNodeInfo info;
    const bool mountedFile =
        Quenor::FS::getMountSystem().getFileAttributes(Quenor::Path(name.c_str()), &info) &&
        (info.flags & Quenor::FS::NodeAttributes::File) != 0;
    if (!Platform::isFile(name) && !mountedFile)
        return true;

    // Through the script function, so that a package's exec is the one that runs.
    NamespaceEntry* entry = Namespace::global()->findEntryRecursive(StringTable::get().insert("exec"));
    if (!entry)
    {
        Con::warnLine("exec: Unknown command.");
        return false;
    }
    ScriptValue cells[4];
    ScriptValueRef refs[4];
    cells[0].setText("exec");
    cells[1].setText(name);
    for (std::int32_t i = 2; i < argc && i < 4; ++i)
        cells[i].setText(argv[i].getText());
    for (std::int32_t i = 0; i < 4; ++i)
        refs[i] = ScriptValueRef(&cells[i]);
    ScriptValueRef result = entry->execute(argc < 4 ? argc : 4, refs, &gEvalState);
    return !result.isNull() && readsTrue(result.getText());
}

const ConsoleExportHeader<bool(const char*, bool, bool)> kExec{
    "bool", "( const char* fileName, bool noCalls, bool journalScript )", "( false, false )"};
const ConsoleExportHeader<bool(const char*, bool)> kCompile{
    "bool", "( const char* fileName, bool overrideNoDSO )", "( false )"};
const ConsoleFunctionHeader kEval{"const char*", "( const char* consoleString )", ""};
const ConsoleFunctionHeader kGetDSOPath{"const char*", "( const char* scriptFileName )", ""};
} // namespace

ConsoleFunction(
    exec, bool, 2, 4,
    "( fileName, noCalls, journalScript ) Runs a script file, through its compiled form when that is "
    "current; false when it cannot be run.",
    Exported, &kExec)
{
    const bool noCalls = argc > 2 && argv[2].getBool();
    const bool journalScript = argc > 3 && argv[3].getBool();
    return execImpl(argv[1].getText(), noCalls, journalScript);
}

ConsoleFunction(
    compile, bool, 2, 3,
    "( fileName, overrideNoDSO ) Compiles a script file into its compiled form without running it.", Exported,
    &kCompile)
{
    return compileImpl(argv[1].getText());
}

ConsoleFunction(eval, const char*, 2, 2, "( consoleString ) Runs script text and returns its result.", false,
                &kEval)
{
    return evalImpl(argv[1].getText());
}

ConsoleFunction(
    execPrefs, bool, 2, 4,
    "( relativeFileName, ... ) Runs a preferences script through exec when the file exists; true when "
    "there is none.")
{
    return execPrefsImpl(argc, argv);
}

ConsoleFunction(getDSOPath, const char*, 2, 2,
                "( scriptFileName ) The folder the script's compiled file goes to.", false, &kGetDSOPath)
{
    return getDSOPathImpl(argv[1].getText());
}
