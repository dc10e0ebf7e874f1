// Script functions on files and folders: wildcard searches through the
// mounted volumes and stepping through their results, file tests, sizes,
// times and checksums, deletion, path taking-apart and completion, folder
// listings and the change-notification switches.
//
// The searches, file tests and checksums work in the virtual file system of
// mounted roots; sizes, times, deletion and listings work on native paths,
// completed to their drive form and served by the mount system too, so that
// a name inside a mounted folder (the game's) keeps to it through links as
// its mounted name does. Path completion is text only. Text results go
// through the console's scratch buffer. Main thread only: the search state
// and the path buffers are plain module-wide values.
#include <cstdint>
#include <cstring>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "console/runtime/scriptEvalState.h"
#include "console/runtime/stringStack.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/strings/stringFunctions.h"
#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "platform/platformFile.h"
#include "platform/platformPaths.h"
#include "platform/platformTime.h"

namespace
{
// Size of the path buffers here, except the smaller one in fullPath. It counts the terminating
// zero: directoryList, for one, adds its final '/' only when the text still fits with both.
constexpr std::uint32_t kFsPathBufferSize = 1024;

// The one search: a new search replaces the results, find-next walks them.
Vector<String> fileSearchResults;
// Index of the result findNext gives next. findFirst hands out result 0 itself and sets this to 1.
std::uint32_t fileSearchCursor = 0;
// Shared by the searches, the mounted-path tests and the size and time queries. Each use
// overwrites it, so a caller must copy or consume the text before calling another function that
// expands a name.
char expandedPathBuffer[kFsPathBufferSize];
} // namespace

// Ends the current search: with no results and the cursor at 0, the next findNext gives "".
// Pointers into the result list are invalid afterwards.
void Con::clearFileSearch()
{
    fileSearchResults.clear();
    // Compacting has to follow the clear, when no elements are left that need storage.
    fileSearchResults.compact();
    fileSearchCursor = 0;
}

namespace
{

std::string withForwardSlashes(const char* text)
{
    std::string copy(text ? text : "");
    for (char& c : copy)
        if (c == '\\')
            c = '/';
    return copy;
}

// argc counts the function's own name in argv[0], so index 2 is the second script argument.
// findFirstFile("*.cs") has argc 2, and its recurse argument takes the fallback.
bool fsArgBool(ScriptValueRef* argv, std::int32_t argc, std::int32_t index, bool fallback)
{
    return index < argc ? argv[index].getBool() : fallback;
}

// An argument left out reads as "" rather than null, which callers such as directoryList and
// fullPath need, since they hand the text straight to strcmp or strlen.
const char* argText(ScriptValueRef* argv, std::int32_t argc, std::int32_t index)
{
    return index < argc ? argv[index].getText() : "";
}

// ---- Search ----------------------------------------------------------------------

// The number of matches of pattern, or -1 when the search cannot start.
std::int32_t searchFiles(const char* pattern, bool recurse, bool multiMatch)
{
    // Cleared before the first check, so a search that fails early leaves no results of the one
    // before it for findNext to walk.
    fileSearchResults.clear();
    const std::string slashed = withForwardSlashes(pattern);
    if (slashed.empty())
    {
        Con::errorLine("findFirstFile() requires a search pattern");
        return -1;
    }
    // The expansion comes before the folder and the expression are split, so both are cut from the
    // expanded text. Its failure gives -1, which the callers tell apart from a search with 0
    // matches.
    if (!Con::expandOldStyleScriptFilename(expandedPathBuffer, kFsPathBufferSize, slashed.c_str()))
    {
        Con::errorLine("findFirstFile() given initial directory cannot be expanded: '%s'", pattern);
        return -1;
    }
    const std::string expanded = expandedPathBuffer;
    // Position in the expanded text as it stands, before relative segments are collapsed. The
    // expression is cut from that same text below, so the index and the string must stay a pair.
    const std::size_t lastSlash = expanded.rfind('/');

    // This path serves to find the folder. Its name and extension are set to "*" in place of the
    // pattern and are cleared again before the folder is tested.
    Quenor::Path searchPath(Quenor::Path::collapseRelativeSegments(String(expanded.c_str())));
    searchPath.setFileName(String("*"));
    searchPath.setExtension(String("*"));
    std::string folder = searchPath.getPath().c_str();
    // A folder part ending in "/*" searches the folder before them.
    if (!folder.empty() && folder.back() == '*')
    {
        folder.pop_back();
        if (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        searchPath.setPath(String(folder.c_str()));
    }
    // Tested after the trimming above. A pattern with no folder, such as "*.cs", has an empty one
    // and counts as relative, so it is searched from the mount system's current folder.
    const bool relative = folder.empty() || folder[0] != '/';
    Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
    // Kept for two uses that must agree: it is put before a relative search path here and taken
    // off the results at the end.
    const String cwd = mounts.getCwd().getFullPath();
    if (relative)
        searchPath = Quenor::Path(Quenor::Path::join(cwd, '/', searchPath.getFullPath()));

    // The directory test and the search want the bare folder, so the "*" name and extension from
    // above must go first.
    searchPath.setFileName(String());
    searchPath.setExtension(String());
    if (!mounts.isDirectory(searchPath))
    {
        Con::errorLine("findFirstFile() invalid initial search directory: '%s'",
                       searchPath.getFullPath().c_str());
        return -1;
    }

    const std::string expression = lastSlash == std::string::npos ? expanded : expanded.substr(lastSlash + 1);
    // A pattern that ends in a slash, such as "scripts/", names a folder but nothing to look for
    // in it.
    if (expression.empty())
    {
        Con::errorLine("findFirstFile() requires a search expression: '%s'", expanded.c_str());
        return -1;
    }

    // Fills the module's result list directly, and the count goes back to the caller as it comes.
    // multiMatch lets the expression hold several patterns separated by tabs.
    const std::int32_t count = mounts.findByPattern(searchPath, String(expression.c_str()), recurse,
                                                    fileSearchResults, false, multiMatch);
    if (relative && count > 0)
    {
        // Relative patterns give relative results.
        const std::uint32_t prefixLength = cwd.length();
        // Changes the results in place. With a current folder of "/", the result "/scripts/a.cs"
        // loses one character and becomes "scripts/a.cs". The prefix is compared without regard to
        // case, and a result that does not begin with it stays whole.
        for (String& result : fileSearchResults)
        {
            if (result.length() >= prefixLength &&
                strncasecmp(result.c_str(), cwd.c_str(), prefixLength) == 0)
                result = String(result.c_str() + prefixLength);
        }
    }
    return count;
}

// Runs the search and hands out result 0. The caller argument serves the error line alone, so that
// it names the script function used; that line follows the more exact one searchFiles has already
// written.
const char* findFirst(const char* pattern, bool recurse, bool multiMatch, const char* caller)
{
    const std::int32_t count = searchFiles(pattern, recurse, multiMatch);
    // Set before the outcome is looked at. After a search without results the cursor is 1 and the
    // size 0, so findNext ends at once.
    fileSearchCursor = 1;
    if (count < 0)
    {
        Con::errorLine("%s search directory not found: '%s'", caller, pattern);
        return "";
    }
    // The text is copied to the scratch buffer because a pointer into the list would dangle once a
    // later search clears it.
    return fileSearchResults.empty() ? "" : Con::copyStringToScratchText(fileSearchResults[0]);
}

// Hands out the result at the cursor, then moves on. With three results, findFirst gives number 0,
// two calls here give 1 and 2, and the next gives "". The cursor stays at the end, so further
// calls give "" as well.
const char* findNext()
{
    if (fileSearchCursor >= fileSearchResults.size())
        return "";
    return Con::copyStringToScratchText(fileSearchResults[fileSearchCursor++]);
}

// Counts by running the full search, so it replaces the results that findNext walks. A failed
// search turns from -1 into 0, and what tells it from a search without matches is the error line
// in the console.
std::int32_t countFiles(const char* pattern, bool recurse, bool multiMatch)
{
    const std::int32_t count = searchFiles(pattern, recurse, multiMatch);
    return count < 0 ? 0 : count;
}

// ---- Virtual file system tests ---------------------------------------------------------

// A failed expansion is not reported here: the empty path goes on.
Quenor::Path prepareMountedPath(const char* fileName)
{
    // Slashes are turned before the expansion, so names written with '\' take the same way as
    // those with '/'. Null becomes an empty name.
    const std::string slashed = withForwardSlashes(fileName);
    if (!Con::expandOldStyleScriptFilename(expandedPathBuffer, kFsPathBufferSize, slashed.c_str()))
        expandedPathBuffer[0] = '\0';
    // Collapses "." and ".." segments by text before the mount system sees the path.
    return Quenor::Path(Quenor::Path::collapseRelativeSegments(String(expandedPathBuffer)));
}

// Gives the checksum as a signed number: one with its top bit set arrives negative, 0x80000000 as
// -2147483648. A script should therefore compare with -1 and not test for values below 0.
std::int32_t fileCrc(const char* fileName)
{
    const Quenor::Path path = prepareMountedPath(fileName);
    Quenor::FS::FileNodeRef node = Quenor::FS::getMountSystem().getFileNode(path);
    // A checksum of 0 means none could be computed: the file cannot be read.
    const std::uint32_t checksum = node ? node->getChecksum() : 0;
    if (checksum == 0)
    {
        Con::errorLine("getFileCRC() - could not access file: [%s]", path.getFullPath().c_str());
        return -1;
    }
    return static_cast<std::int32_t>(checksum);
}

// The order of the tests matters: the node must exist before it is asked for attributes, and info
// holds something to read only once getAttributes has succeeded. A folder has a node too, but
// fails on the File flag.
bool isMountedFile(const char* fileName)
{
    const Quenor::Path path = prepareMountedPath(fileName);
    Quenor::FS::FileNodeRef node = Quenor::FS::getMountSystem().getFileNode(path);
    Quenor::FS::FileNodeInfo info;
    return node && node->getAttributes(&info) && (info.flags & Quenor::FS::NodeAttributes::File) != 0;
}

bool isMountedDirectory(const char* directory)
{
    return Quenor::FS::getMountSystem().isDirectory(prepareMountedPath(directory));
}

// Asks the volume that would take the file instead of trying to open it, so the test itself writes
// nothing.
bool isWriteable(const char* fileName)
{
    const Quenor::Path path = prepareMountedPath(fileName);
    Quenor::FS::VirtualMountSystem& mounts = Quenor::FS::getMountSystem();
    // The serving file system and the replacement test both take this absolute form, so they judge
    // the same name.
    const Quenor::Path absolute = mounts.makeAbsolute(path);
    Quenor::FS::FileSystemRef fs = mounts.getFileSystemFor(absolute);
    // Nowhere to map the path to: nothing can be written there.
    if (!fs)
        return false;
    // What a writer would be refused: a read-only volume or file, and a
    // link leading the name out of the folder.
    return !Quenor::FS::isReadOnly(fs->mapTo(path)) &&
           fs->refusesReplacing(absolute) == Quenor::FS::WriteRefusal::None;
}

// ---- Native file queries -------------------------------------------------------------

// The expanded name, empty when the expansion fails.
const char* expandNativeName(const char* fileName, char* buffer)
{
    // Unlike prepareMountedPath, this leaves backslashes as they are. The result is the caller's
    // own buffer and changes with its next use, which is why resolveFirstMatch returns a string of
    // its own.
    if (!Con::expandOldStyleScriptFilename(buffer, kFsPathBufferSize, fileName ? fileName : ""))
        buffer[0] = '\0';
    return buffer;
}

// A name with '*' or '?' in its last part stands for the first file of its
// folder that matches, as the system's first-match search answers it; the
// name itself when nothing matches.
std::string resolveFirstMatch(const char* name)
{
    // "maps/a*.mis" splits into the folder "maps" and the pattern "a*.mis", and a match "a1.mis"
    // gives "maps/a1.mis". Wildcards in the folder part are not resolved.
    const char* slash = std::strrchr(name, '/');
    const char* last = slash ? slash + 1 : name;
    // A plain name leaves here, so the folder is listed only when there is a wildcard to resolve.
    if (!std::strpbrk(last, "*?"))
        return name;
    // Without a slash the folder is ".", and a match comes back as "./a.txt". For "/a*" the folder
    // is empty: it is listed as "/" below, while the result, an empty folder plus "/" plus the
    // name, is still "/a1".
    const std::string folder =
        slash ? std::string(name, static_cast<std::size_t>(slash - name)) : std::string(".");
    Vector<Platform::FileInfo> files;
    if (!Platform::listFiles(folder.empty() ? "/" : folder.c_str(), files, 0))
        return name;
    // The first match in the order of the listing wins; nothing is sorted here.
    for (const Platform::FileInfo& file : files)
        if (matchWildcard(last, file.fileName, false))
            return folder + "/" + static_cast<const char*>(file.fileName);
    return name;
}

// Whether the native name is a plain file the mount system reaches.
bool isNativeFile(const char* name, Quenor::FS::FileNodeInfo& info)
{
    // info is the caller's and may be read only when this returns true: nativeFileSize takes the
    // size from it. A folder fails on the File flag.
    const Quenor::FS::FileNodeRef node = Quenor::FS::getNativeNode(name);
    return node && node->getAttributes(&info) && (info.flags & Quenor::FS::NodeAttributes::File) != 0;
}

std::int32_t nativeFileSize(const char* fileName)
{
    // resolveFirstMatch copies the name out of the shared buffer, so the checks that follow do not
    // depend on it.
    const std::string resolved = resolveFirstMatch(expandNativeName(fileName, expandedPathBuffer));
    Quenor::FS::FileNodeInfo info;
    if (!isNativeFile(resolved.c_str(), info))
        return -1;
    // Keeps the low 32 bits of the size and reads them as signed: 3,000,000,000 bytes come back as
    // -1294967296.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(info.size));
}

// Gives a date text in every case: for a missing file or a folder it is the one for time 0, not
// "".
const char* nativeFileTime(const char* fileName, bool created)
{
    const std::string resolved = resolveFirstMatch(expandNativeName(fileName, expandedPathBuffer));
    const char* name = resolved.c_str();
    Platform::FileTime createTime = 0;
    Platform::FileTime modifyTime = 0;
    Quenor::FS::FileNodeInfo info;
    // The file test comes first, so the times are asked for plain files alone. Both are set back
    // to 0 on failure, in case one was filled in before the query failed.
    if (!isNativeFile(name, info) || !Platform::getFileTimes(name, &createTime, &modifyTime))
        createTime = modifyTime = 0;
    Platform::LocalTime local;
    Platform::fileTimeToLocalTime(created ? createTime : modifyTime, &local);
    return Con::copyStringToScratchText(Platform::localTimeToDateString(local));
}

/// A script path expanded and completed into full (kFsPathBufferSize
/// bytes); false, with a line naming the function, when it cannot be: what
/// is left of a name that cannot be expanded or completed whole (or the
/// current folder) is not the file meant.
bool completeNativePath(const char* function, const char* path, char* full)
{
    // A stage between the two steps: makeFullPath reads this text while it writes full, so they
    // must be separate buffers. When the result is false, the content of full must not be used.
    char expanded[kFsPathBufferSize];
    if (!Con::expandOldStyleScriptFilename(expanded, kFsPathBufferSize, path ? path : "") ||
        !Platform::makeFullPath(expanded, full, kFsPathBufferSize))
    {
        Con::errorLine("%s() - cannot complete the path: '%s'", function, path ? path : "");
        return false;
    }
    return true;
}

// Goes through the volume that serves the path, so that volume's own rules decide. A path that
// cannot be completed writes a console line; a refusal by the volume gives just false.
bool nativeDelete(const char* path)
{
    static char fullPath[kFsPathBufferSize];
    if (!completeNativePath("fileDelete", path, fullPath))
        return false;
    // The volume removes a file, or a folder only when it is empty.
    const Quenor::Path target(fullPath);
    const Quenor::FS::FileSystemRef volume = Quenor::FS::getServingFileSystem(target);
    // Each test guards the next: without a volume there is nothing to ask, and a read-only one is
    // never told to remove.
    return volume && !volume->isReadOnly() && volume->remove(target);
}

bool nativeCopy(const char* from, const char* to)
{
    // Both names are completed before they are compared, so a relative name and the full name of
    // the same file are seen as equal. Copying a file onto itself has to be refused, since writing
    // the destination would destroy the source being read. The comparison is by exact text.
    char source[kFsPathBufferSize];
    char destination[kFsPathBufferSize];
    if (!completeNativePath("fileCopy", from, source) || !completeNativePath("fileCopy", to, destination))
        return false;
    // Only a plain file: a folder would be copied whole, a device read forever.
    if (!Platform::isFile(source) || std::strcmp(source, destination) == 0)
        return false;
    (void)Platform::createPath(destination);
    // The outcome of making the folders is dropped on purpose: a folder that could not be made
    // shows as a failed copy here.
    return Platform::pathCopy(source, destination);
}

const char* directoryList(const char* path, std::int32_t depth)
{
    // A lone "/" is treated like an empty path, so it is not completed as the native root.
    if (std::strcmp(path, "/") == 0)
        path = "";
    char folder[kFsPathBufferSize];
    if (!Platform::makeFullPath(path, folder, kFsPathBufferSize))
        return "";
    const std::size_t length = std::strlen(folder);
    // The slash goes on only where it and the terminator fit: a text of 1022 characters gets it at
    // index 1022 and the zero at 1023, while one of 1023 stays as it is.
    if (length > 0 && folder[length - 1] != '/' && length + 1 < kFsPathBufferSize)
    {
        folder[length] = '/';
        folder[length + 1] = '\0';
    }
    // The folder itself as the mount system reaches it; the listing
    // descends through no link below it.
    const Quenor::FS::FileNodeRef node = Quenor::FS::getNativeNode(folder);
    Quenor::FS::FileNodeInfo info;
    // A path that cannot be reached, or that names a file, gives "", the same answer as a folder
    // without sub-folders.
    if (!node || !node->getAttributes(&info) || (info.flags & Quenor::FS::NodeAttributes::Directory) == 0)
        return "";
    Vector<InternedString> folders;
    Platform::listDirectories(folder, "", folders, -1, depth, true);
    std::string joined;
    // The tab goes before each entry but the first, so three folders give "a\tb\tc" with no empty
    // field at the end. No folders give "".
    for (std::uint32_t i = 0; i < folders.size(); ++i)
    {
        if (i > 0)
            joined += '\t';
        joined += static_cast<const char*>(folders[i]);
    }
    return Con::copyToScratchText(joined.c_str());
}

// ---- Path texts ------------------------------------------------------------------------

const char* pathExtension(const char* fileName)
{
    // The text runs from the last dot to the end, dot included: "a.tar.gz" gives ".gz".
    const char* dot = std::strrchr(fileName, '.');
    return dot ? Con::copyToScratchText(dot) : "";
}

std::string pathName(const char* fileName)
{
    const std::string slashed = withForwardSlashes(fileName);
    const std::size_t slash = slashed.rfind('/');
    return slash == std::string::npos ? slashed : slashed.substr(slash + 1);
}

// The folder is taken off first, so a dot in it does not cut the name: "v1.2/readme" gives
// "readme". The cut is at the last dot: "a.tar.gz" gives "a.tar", and ".cfg" gives "".
std::string pathBase(const char* fileName)
{
    std::string name = pathName(fileName);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return name;
}

// "scripts/ui/main.cs" gives "scripts/ui". A name without a slash gives "", and so does
// "/main.cs", whose one slash stands at the start.
std::string pathFolder(const char* fileName)
{
    const std::string slashed = withForwardSlashes(fileName);
    const std::size_t slash = slashed.rfind('/');
    return slash == std::string::npos ? std::string() : slashed.substr(0, slash);
}

// ---- Path completion and program locations --------------------------------------------------

const char* fullPath(const char* path, const char* cwd)
{
    char result[512];
    // A cwd of fewer than two characters, such as "" for an argument left out, counts as none
    // given: null is passed, and makeFullPath uses its default folder.
    if (!Platform::makeFullPath(path, result, sizeof(result), std::strlen(cwd) >= 2 ? cwd : nullptr))
        return "";
    return result[0] ? Con::copyToScratchText(result) : "";
}

/// The folder getMainDotCsDir gives: the main script's, else the executable's.
String mainFolder()
{
    // Returned by value: a caller that needs the characters for longer than one expression must
    // keep the String, as relativePath does.
    const String folder = Con::getMainScriptFolder();
    return folder.isEmpty() ? String(Platform::getExecutableDirectory().c_str()) : folder;
}

const char* relativePath(const char* path, const char* to)
{
    // The folder getMainDotCsDir names is the default base, and relative
    // names are taken from it, so that the two always agree.
    const String main = mainFolder();
    // Points into main, which must therefore live until both completions below are done.
    const char* folder = main.c_str();
    char base[kFsPathBufferSize];
    // A base of fewer than two characters means none was given, and the main folder stands in. A
    // longer but relative one is completed against that same folder.
    if (!Platform::makeFullPath(std::strlen(to) >= 2 ? to : folder, base, sizeof(base), folder))
        return "";
    char full[kFsPathBufferSize];
    if (!Platform::makeFullPath(path, full, sizeof(full), folder))
        return "";
    // Both sides are full paths by now, which makes them comparable. With the main folder "/game"
    // and no base, "scripts/a.cs" becomes "/game/scripts/a.cs", and relative to "/game" that is
    // "scripts/a.cs" again.
    const char* result = Platform::makeRelativePath(full, base);
    return result && result[0] ? Con::copyToScratchText(result) : "";
}

// Completes file with path as its current folder: "/game/ui" and "a.cs" give "/game/ui/a.cs".
// Unlike in fullPath, a path of fewer than two characters is passed on as it is.
const char* concatPath(const char* path, const char* file)
{
    char result[kFsPathBufferSize];
    if (!Platform::makeFullPath(file, result, sizeof(result), path))
        return "";
    return Con::copyToScratchText(result);
}

const char* mainDotCsDir()
{
    // The String from mainFolder lives to the end of this statement, long enough for the copy.
    return Con::copyStringToScratchText(mainFolder());
}

// The three texts are the return type, the arguments and their defaults; the template's signature
// must say the same. The default true for recurse repeats the fallback given to fsArgBool in the
// functions below, so the two have to change together. A header serves each function with the same
// arguments, here findFirstFile and findFirstFileMultiExpr.
const ConsoleExportHeader<const char*(const char*, bool)> kPatternRecurse{
    "String", "( const char* pattern, bool recurse )", "( \"\", true )"};
const ConsoleExportHeader<std::int32_t(const char*, bool)> kPatternCount{
    "S32", "( const char* pattern, bool recurse )", "( \"\", true )"};
const ConsoleExportHeader<const char*(const char*)> kPatternOnly{"String", "( const char* pattern )",
                                                                 "( \"\" )"};
// The defaults are left empty here because the functions using this header register 2 as both
// their least and greatest count, so the argument has to be given.
const ConsoleExportHeader<std::int32_t(const char*)> kFileNameInt{"S32", "( const char* fileName )", ""};
const ConsoleExportHeader<bool(const char*)> kFileNameBool{"bool", "( const char* fileName )", ""};
const ConsoleExportHeader<bool(const char*)> kDirectoryBool{"bool", "( const char* directory )", ""};
const ConsoleExportHeader<const char*(const char*)> kFileNameText{"String", "( const char* fileName )", ""};
const ConsoleExportHeader<void()> kNoArguments{"void", "()", ""};
const ConsoleExportHeader<const char*()> kNoArgumentsText{"String", "()", ""};
// The depth of 0 repeats the value getDirectoryList uses when the argument is left out.
const ConsoleExportHeader<const char*(const char*, std::int32_t)> kDirectoryList{
    "String", "( const char* path, S32 depth )", "( \"\", 0 )"};
const ConsoleExportHeader<bool(const char*)> kPathBool{"bool", "( const char* path )", ""};
const ConsoleExportHeader<bool(const char*, const char*)> kTwoPathsBool{"bool",
                                                                         "( const char* from, const char* to )", ""};
// Has the same signature as the two headers after it; they are separate because the argument names
// differ.
const ConsoleExportHeader<const char*(const char*, const char*)> kFullPath{
    "String", "( const char* path, const char* cwd )", "( \"\", \"\" )"};
const ConsoleExportHeader<const char*(const char*, const char*)> kRelativePath{
    "String", "( const char* path, const char* to )", "( \"\", \"\" )"};
const ConsoleExportHeader<const char*(const char*, const char*)> kPathConcat{
    "String", "( const char* path, const char* file )", "( \"\", \"\" )"};
} // namespace

// ---- Searching ----------------------------------------------------------------------------

ConsoleFunction(
    findFirstFile, const char*, 1, 3,
    "( pattern, recurse ) Starts a search of the mounted volumes for pattern ('*' and '?'; a folder "
    "may lead it, e.g. \"scripts/*.cs\") and returns the first match or \"\".\n"
    "for (%f = findFirstFile(\"scripts/*.cs\"); %f !$= \"\"; %f = findNextFile()) exec(%f);",
    Exported, &kPatternRecurse)
{
    return findFirst(argText(argv, argc, 1), fsArgBool(argv, argc, 2, true), false, "findFirstFile()");
}

ConsoleFunction(
    findNextFile, const char*, 1, 2,
    "( pattern ) The next match of the current search, or \"\" after the last. The pattern is ignored.",
    Exported, &kPatternOnly)
{
    // There is one result list for both kinds of search, so this also continues a search begun by
    // findFirstFileMultiExpr.
    return findNext();
}

ConsoleFunction(getFileCount, std::int32_t, 1, 3,
                "( pattern, recurse ) The number of files matching pattern; 0 when the search cannot run.",
                Exported, &kPatternCount)
{
    return countFiles(argText(argv, argc, 1), fsArgBool(argv, argc, 2, true), false);
}

ConsoleFunction(findFirstFileMultiExpr, const char*, 1, 3,
                "( pattern, recurse ) Like findFirstFile with tab-separated patterns, e.g. \"*.cs\\t*.dso\".",
                Exported, &kPatternRecurse)
{
    return findFirst(argText(argv, argc, 1), fsArgBool(argv, argc, 2, true), true, "findFirstFileMultiExpr()");
}

ConsoleFunction(
    findNextFileMultiExpr, const char*, 1, 2,
    "( pattern ) The next match of the current search, or \"\" after the last. The pattern is ignored.",
    Exported, &kPatternOnly)
{
    return findNext();
}

ConsoleFunction(getFileCountMultiExpr, std::int32_t, 1, 3,
                "( pattern, recurse ) The number of files matching any of the tab-separated patterns.",
                Exported, &kPatternCount)
{
    return countFiles(argText(argv, argc, 1), fsArgBool(argv, argc, 2, true), true);
}

// ---- Mounted files ---------------------------------------------------------------------------

ConsoleFunction(getFileCRC, std::int32_t, 2, 2,
                "( fileName ) The CRC-32 of the file's content, -1 when unreachable.", Exported,
                &kFileNameInt)
{
    // Read without a look at argc: the registered counts of 2 and 2 mean the argument is there.
    // Functions with optional arguments go through argText instead.
    return fileCrc(argv[1].getText());
}

ConsoleFunction(isFile, bool, 2, 2, "( fileName ) Whether fileName names a file of the mounted volumes.",
                Exported, &kFileNameBool)
{
    return isMountedFile(argv[1].getText());
}

ConsoleFunction(IsDirectory, bool, 2, 2,
                "( directory ) Whether directory names a folder of the mounted volumes.", Exported,
                &kDirectoryBool)
{
    return isMountedDirectory(argv[1].getText());
}

ConsoleFunction(isWriteableFileName, bool, 2, 2,
                "( fileName ) Whether fileName lies where files may be written.", Exported, &kFileNameBool)
{
    return isWriteable(argv[1].getText());
}

ConsoleFunction(startFileChangeNotifications, void, 0, 0,
                "() Starts the change notifications of every mounted volume.", Exported, &kNoArguments)
{
    Quenor::FS::startFileChangeNotifications();
}

ConsoleFunction(stopFileChangeNotifications, void, 0, 0,
                "() Stops the change notifications of every mounted volume.", Exported, &kNoArguments)
{
    Quenor::FS::stopFileChangeNotifications();
}

// ---- Native files and folders -------------------------------------------------------------------

ConsoleFunction(
    getDirectoryList, const char*, 1, 3,
    "( path, depth ) The tab-separated sub-folders of a native folder, depth levels deep (-1: all).",
    Exported, &kDirectoryList)
{
    // Without a depth argument the value is 0, and a path left out arrives as "".
    return directoryList(argText(argv, argc, 1), argc > 2 ? static_cast<std::int32_t>(argv[2].getInt()) : 0);
}

ConsoleFunction(fileSize, std::int32_t, 2, 2,
                "( fileName ) The size of a native file in bytes, -1 when none.", Exported, &kFileNameInt)
{
    return nativeFileSize(argv[1].getText());
}

ConsoleFunction(fileModifiedTime, const char*, 2, 2,
                "( fileName ) The last-write time of a native file as local date, a tab and local time.",
                Exported, &kFileNameText)
{
    return nativeFileTime(argv[1].getText(), false);
}

ConsoleFunction(fileCreatedTime, const char*, 2, 2,
                "( fileName ) The creation time of a native file as local date, a tab and local time.",
                Exported, &kFileNameText)
{
    return nativeFileTime(argv[1].getText(), true);
}

ConsoleFunction(fileCopy, bool, 3, 3,
                "( from, to ) Copies a native file to another, replacing it and making the folders "
                "to it; false when that fails.",
                Exported, &kTwoPathsBool)
{
    return nativeCopy(argv[1].getText(), argv[2].getText());
}

ConsoleFunction(fileDelete, bool, 2, 2,
                "( path ) Deletes a native file or empty folder; false when that fails.", Exported,
                &kPathBool)
{
    return nativeDelete(argv[1].getText());
}

// ---- Path texts -----------------------------------------------------------------------------------

ConsoleFunction(fileExt, const char*, 2, 2,
                "( fileName ) The extension with its dot, \"\" when there is none.", Exported, &kFileNameText)
{
    return pathExtension(argv[1].getText());
}

ConsoleFunction(fileBase, const char*, 2, 2, "( fileName ) The file name without folder and extension.",
                Exported, &kFileNameText)
{
    // pathBase returns a temporary, so its text must reach the scratch buffer within this
    // statement; a pointer to it would dangle after the return.
    return Con::copyToScratchText(pathBase(argv[1].getText()).c_str());
}

ConsoleFunction(fileName, const char*, 2, 2, "( fileName ) The file name without its folder.", Exported,
                &kFileNameText)
{
    return Con::copyToScratchText(pathName(argv[1].getText()).c_str());
}

ConsoleFunction(filePath, const char*, 2, 2, "( fileName ) The folder part, without the final '/'.", Exported,
                &kFileNameText)
{
    return Con::copyToScratchText(pathFolder(argv[1].getText()).c_str());
}

// ---- Path completion and program locations ------------------------------------------------------------

ConsoleFunction(getWorkingDirectory, const char*, 0, 0, "() The process's current directory.", Exported,
                &kNoArgumentsText)
{
    return Con::copyToScratchText(Platform::getCurrentDirectory());
}

ConsoleFunction(makeFullPath, const char*, 1, 3,
                "( path, cwd ) path completed to a full native path against cwd (or the current directory).",
                Exported, &kFullPath)
{
    // A cwd left out arrives as "", which fullPath takes as none given.
    return fullPath(argText(argv, argc, 1), argText(argv, argc, 2));
}

ConsoleFunction(makeRelativePath, const char*, 1, 3,
                "( path, to ) path relative to the folder to (or the executable's folder).", Exported,
                &kRelativePath)
{
    return relativePath(argText(argv, argc, 1), argText(argv, argc, 2));
}

ConsoleFunction(pathConcat, const char*, 1, 3, "( path, file ) file completed against the folder path.",
                Exported, &kPathConcat)
{
    // The folder comes first in the script call, and concatPath swaps the two when it completes
    // the file against it.
    return concatPath(argText(argv, argc, 1), argText(argv, argc, 2));
}

ConsoleFunction(getExecutableName, const char*, 0, 0, "() The executable's file name.", Exported,
                &kNoArgumentsText)
{
    return Con::copyToScratchText(Platform::getExecutableName());
}

ConsoleFunction(getMainDotCsDir, const char*, 0, 0,
                "() The main script's folder; the executable's when start-up recorded none.", Exported,
                &kNoArgumentsText)
{
    return mainDotCsDir();
}
