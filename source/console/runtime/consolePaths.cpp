// User data folder, path expando table, and the expansion and collapse of
// script paths.
#include "console/runtime/consolePaths.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>

#include "console/console.h"
#include "console/runtime/codeBlock.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformPaths.h"
#include "platform/platformUserFolders.h"

namespace
{
// Work buffers are twice the destination so that an over-long result is
// detected instead of cut silently.
constexpr std::size_t kWorkSize = 2048;
// Longest user data folder candidate accepted.
constexpr std::size_t kMaxUserFolderLength = 259;

// Copies text into buffer; false (buffer empty) when it does not fit.
bool copyFitting(char* buffer, std::size_t size, const char* text)
{
    const std::size_t length = std::strlen(text);
    // The terminator needs a place too, so a text as long as the buffer is refused: with size 5,
    // "abcd" fits and "abcde" does not. A size of 0 is refused without writing anything.
    if (length >= size)
    {
        if (size > 0)
            buffer[0] = '\0';
        return false;
    }
    std::memcpy(buffer, text, length + 1);
    return true;
}

// A script file name whose expansion does not fit: reported, never cut.
bool refuseLongPath(char* destination, const char* source)
{
    Con::errorLine("expandScriptFilename - the path does not fit in %u characters: %s",
                   unsigned(Con::PathBufferSize) - 1, source);
    // Emptied so that a caller that ignores the result does not go on with a half-built path. The
    // constant false lets callers report and return in one statement.
    destination[0] = '\0';
    return false;
}

// A null name becomes the empty name, so storeExpando files it under that key, while findExpando
// and removePathExpando turn null away before they get here.
InternedString internName(const char* name)
{
    return StringTable::get().insert(name ? name : "");
}

// ---- User data folder -----------------------------------------------------------

struct UserDataState
{
    // The override, read only while initUserDataPath makes its choice. Empty means none; otherwise
    // it ends with '/'.
    String custom;
    // The outcome of the choice. It ends with '/' or, when each folder tried was refused, is
    // empty.
    String folder;
    // While not empty, this wins over folder and no choice is made at all.
    String testFolder;
    // Says that the choice has been made, not that it succeeded: it is set even when folder stayed
    // empty, so the refusal messages are not repeated on every request.
    bool chosen = false;
};

UserDataState& userData()
{
    static UserDataState state;
    return state;
}

bool fitsAndWritable(const String& candidate)
{
    // The length is tested first, so an over-long candidate never reaches the platform call, which
    // makes the folder on disk where it can.
    return candidate.length() <= kMaxUserFolderLength && Platform::makeWritableDirectory(candidate.c_str());
}

// ---- Expandos -----------------------------------------------------------------------

struct Expando
{
    InternedString path;
    // Checked by expandScriptFilename, which refuses a path through such an expando;
    // getPathExpando returns the path whatever this says.
    bool toolsOnly = false;
};

// Keyed by the interned name: interning ignores case, so "MyRoot" and
// "myroot" are one key, and keys compare by pointer.
struct NameHash
{
    std::size_t operator()(InternedString name) const { return std::hash<const void*>()(name.c_str()); }
};

std::unordered_map<InternedString, Expando, NameHash>& expandos()
{
    static std::unordered_map<InternedString, Expando, NameHash> table(64);
    return table;
}

// The pointer leads into the table and holds until that entry is removed or the table is cleared.
// Adding other expandos does not move it, since an unordered_map keeps its elements in place when
// it grows.
const Expando* findExpando(const char* name)
{
    if (!name)
        return nullptr;
    auto& table = expandos();
    const auto found = table.find(internName(name));
    return found == table.end() ? nullptr : &found->second;
}

// Stores the path with repeated slashes merged and no slash at the end, because the expansions put
// their own '/' behind it: "/g//data/" is kept as "/g/data". Storing a known name again replaces
// both its path and its toolsOnly flag, while a refused path leaves the earlier entry as it was.
void storeExpando(const char* name, const char* path, bool toolsOnly)
{
    const InternedString key = internName(name);
    const std::size_t length = path ? std::strlen(path) : 0;
    char cleaned[Con::PathBufferSize];
    // The order matters: cleaned is filled by stripRepeatSlashes and may be read only after that
    // call succeeded. A lone "/" is refused because dropping its end slash would leave an empty
    // path. The raw length is tested before cleaning, so a path too long only through doubled
    // slashes is refused as well.
    if (length == 0 || length >= Con::PathBufferSize || !Con::stripRepeatSlashes(cleaned, path) ||
        cleaned[0] == '\0' || std::strcmp(cleaned, "/") == 0)
    {
        Con::warnLine("Cannot add path expando '%s' with path '%s' as the path is an invalid length.",
                      key.c_str(), path ? path : "");
        return;
    }
    const std::size_t cleanedLength = std::strlen(cleaned);
    if (cleaned[cleanedLength - 1] == '/')
        cleaned[cleanedLength - 1] = '\0';
    expandos()[key] = Expando{StringTable::get().insert(cleaned, true), toolsOnly};
}

// The folder part of a full path: everything before its last '/'; false
// (buffer empty) when the path does not fit.
bool folderOf(char* buffer, std::size_t size, const char* fullPath)
{
    if (!copyFitting(buffer, size, fullPath))
        return false;
    // A name without any '/' has no folder part and gives an empty buffer, which still counts as
    // success; false is kept for a path that does not fit.
    char* slash = std::strrchr(buffer, '/');
    if (slash)
        *slash = '\0';
    else
        buffer[0] = '\0';
    return true;
}

// Whether path starts with prefix (without case) at a folder boundary.
bool startsWithFolder(const char* path, const char* prefix)
{
    // When either side has a default drive to skip, both are passed through the skip, so that a
    // path spelled with the drive can match one spelled without it.
    if (Platform::skipDefaultDrive(path) != path || Platform::skipDefaultDrive(prefix) != prefix)
    {
        path = Platform::skipDefaultDrive(path);
        prefix = Platform::skipDefaultDrive(prefix);
    }
    const std::size_t length = std::strlen(prefix);
    if (length == 0 || strncasecmp(path, prefix, length) != 0)
        return false;
    // With prefix "/g/data" (7 characters), "/g/data" and "/g/data/x" match, but "/g/database"
    // does not, since its character 7 is 'b'. A prefix that ends with '/' already stops at a
    // boundary, so what follows it is free. Reading path[length] stays inside the text because the
    // comparison above matched that many characters.
    return path[length] == '\0' || path[length] == '/' || prefix[length - 1] == '/';
}
} // namespace

namespace Con
{
// ---- Main script folder -------------------------------------------------------------

void setMainScriptFolder(const char* folder)
{
    Platform::setMainScriptFolder(folder);
}

String getMainScriptFolder()
{
    return String(Platform::getMainScriptFolder().c_str());
}

// ---- User data folder -------------------------------------------------------------

void setUserDataPathOverride(const String& folder)
{
    // The override has to be set before the first getUserDataPath or initUserDataPath: once a
    // folder is chosen, a new value is stored but not used until setUserDataPathForTesting resets
    // the state. An empty folder takes the override away.
    const char* text = folder.c_str();
    String full;
    if (text[0] != '\0' && !Platform::isFullPath(text))
    {
        // A relative folder is tied to the current directory as it is now, so a later change of
        // directory does not move the user data.
        char work[kWorkSize];
        const int written =
            std::snprintf(work, sizeof(work), "%s/%s", Platform::getCurrentDirectory().c_str(), text);
        if (written < 0 || std::size_t(written) >= sizeof(work))
        {
            Con::errorLine("setUserDataPathOverride - the path does not fit: %s", text);
            return;
        }
        Platform::collapsePath(work);
        full = work;
    }
    else
        full = folder;
    char joined[kWorkSize];
    // One character less than the buffer is offered, which keeps room for the slash added below:
    // the longest text accepted has 2046 characters, the slash goes to index 2046 and the
    // terminator to 2047.
    if (!copyFitting(joined, sizeof(joined) - 1, full.c_str()))
    {
        Con::errorLine("setUserDataPathOverride - the path does not fit: %s", text);
        return;
    }
    Platform::backslashToSlash(joined);
    const std::size_t length = std::strlen(joined);
    if (length > 0 && joined[length - 1] != '/' && length + 1 < sizeof(joined))
    {
        joined[length] = '/';
        joined[length + 1] = '\0';
    }
    userData().custom = joined;
}

namespace
{
// The person at the screen learns that the folder for saves and settings was
// refused as the log does; without a person the box only reports itself.
void showUserFolderBox(const char* text)
{
    Platform::messageBox("Warning", text, MBOkCancel, MIInformation);
}

void tellUserFolderRefused(const char* text)
{
    warnLine("%s", text);
    showUserFolderBox(text);
}
} // namespace

// Chooses the folder once. An override is the only candidate before the fallback: when it is
// refused, the documents folder is not tried and the choice goes straight to "./user/". Without an
// override the documents folder comes first. Candidates are made on disk as they are tested.
void initUserDataPath()
{
    UserDataState& state = userData();
    if (state.chosen)
        return;
    state.folder = String();

    if (!state.custom.isEmpty())
    {
        if (fitsAndWritable(state.custom))
            state.folder = state.custom;
        else
            tellUserFolderRefused(
                "Custom user directory was specified, but the game has no permission to create "
                "it or write to it.");
    }
    else
    {
        const InternedString documents = Platform::getUserDocumentsDirectory();
        if (documents.c_str() && documents.c_str()[0] != '\0')
        {
            const String candidate = String(documents.c_str()) + "/My Games/Vorlith/";
            if (fitsAndWritable(candidate))
                state.folder = candidate;
            else
            {
                // The log and the box get different texts here, the log naming the folder, so this
                // does not go through tellUserFolderRefused, which gives both the same text.
                warnLine("The user documents folder %s cannot be made or written; saves and settings go to "
                         "./user/ instead.",
                         candidate.c_str());
                showUserFolderBox("Windows user path found, but the game has no permission to create the "
                                  "folder or write to it.");
            }
        }
    }

    // Reached with an empty folder after a refused override, a refused documents folder, or when
    // the platform names no documents folder.
    if (state.folder.isEmpty())
    {
        const String local("./user/");
        if (Platform::makeWritableDirectory(local.c_str()))
            state.folder = local;
        else
            tellUserFolderRefused(
                "Local user path found, but the game has no permission to create the folder or "
                "write to it.");
    }
    state.chosen = true;
}

// Makes the choice on first use, so this call can create folders and show a message box. The
// reference leads into the shared state, so a later setUserDataPathForTesting changes what it
// reads; copy it to keep the value.
const String& getUserDataPath()
{
    UserDataState& state = userData();
    if (!state.testFolder.isEmpty())
        return state.testFolder;
    if (!state.chosen)
        initUserDataPath();
    return state.folder;
}

String getUserLogFile()
{
    // No separator is added, here or in the two functions below, because every non-empty folder in
    // the state ends with '/'. With an empty folder the result is the bare file name.
    return getUserDataPath() + "console.log";
}

String getUserPrefsFile()
{
    return getUserDataPath() + "prefs.cs";
}

String getUserBindsFile()
{
    return getUserDataPath() + "binds.cs";
}

void setUserDataPathForTesting(const char* folder)
{
    UserDataState& state = userData();
    // Null or empty ends the test setup and forgets everything, including the override and the
    // choice made, so the next getUserDataPath chooses afresh.
    if (String::isEmpty(folder))
    {
        state = UserDataState();
        return;
    }
    state.testFolder = folder;
    // The early return above guarantees at least one character, so length() - 1 is a valid index.
    if (state.testFolder.c_str()[state.testFolder.length() - 1] != '/')
        state.testFolder += "/";
}

// ---- Path expandos ------------------------------------------------------------------

void addPathExpando(const char* name, const char* path)
{
    storeExpando(name, path, false);
}

void setScriptPathExpando(const char* name, const char* path, bool toolsOnly)
{
    storeExpando(name, path, toolsOnly);
}

// Null when no expando has the name. The text belongs to the string table, not to the table entry.
const char* getPathExpando(const char* name)
{
    const Expando* expando = findExpando(name);
    return expando ? expando->path.c_str() : nullptr;
}

void removePathExpando(const char* name)
{
    if (name)
        expandos().erase(internName(name));
}

bool isScriptPathExpando(const char* name)
{
    return findExpando(name) != nullptr;
}

void clearPathExpandos()
{
    expandos().clear();
}

// ---- Running script ---------------------------------------------------------------------

RunningScript getRunningScript()
{
    RunningScript running;
    running.name = CodeBlock::getCurrentName().c_str();
    running.fullPath = CodeBlock::getCurrentFullPath().c_str();
    running.modPath = CodeBlock::getCurrentModPath().c_str();
    return running;
}

// ---- Helpers --------------------------------------------------------------------------------

bool stripRepeatSlashes(char* destination, const char* source)
{
    std::size_t out = 0;
    for (const char* walk = source; *walk; ++walk)
    {
        if (*walk == '/' && out > 0 && destination[out - 1] == '/')
            continue;
        // Keeps the last place for the terminator written after the loop.
        if (out + 1 >= PathBufferSize)
        {
            destination[0] = '\0';
            return false;
        }
        destination[out++] = *walk;
    }
    destination[out] = '\0';
    return true;
}

bool ensureTrailingSlash(char* destination, const char* source)
{
    if (!copyFitting(destination, PathBufferSize, source))
        return false;
    const std::size_t length = std::strlen(destination);
    // An empty text stays empty and counts as success; adding a slash would turn it into the root
    // folder.
    if (length == 0 || destination[length - 1] == '/')
        return true;
    // The text alone may fit while the slash does not. The result is then emptied, so no path
    // without its slash is handed on.
    if (length + 1 >= PathBufferSize)
    {
        destination[0] = '\0';
        return false;
    }
    destination[length] = '/';
    destination[length + 1] = '\0';
    return true;
}

bool isBasePath(const char* path, const char* basePath)
{
    if (!path || !basePath)
        return false;
    char expanded[PathBufferSize];
    // Only path is expanded, against the running script; basePath is compared as given, without
    // case, so the caller passes it already expanded. A path that cannot be expanded answers
    // false.
    if (!::expandPath(expanded, path, nullptr, false))
        return false;
    return strncasecmp(expanded, basePath, std::strlen(basePath)) == 0;
}

InternedString getModNameFromPath(const char* path)
{
    if (String::isEmpty(path))
        return InternedString();
    const char* rest = path;
    if (Platform::isFullPath(path))
    {
        const char* executable = Platform::getExecutableDirectory().c_str();
        const std::size_t length = std::strlen(executable);
        path = Platform::skipDefaultDrive(path);
        // With the executable in "/opt/game" (9 characters), "/opt/game/mods/x.cs" leaves
        // "mods/x.cs" and the name is "mods"; "/opt/gamedata/x.cs" is refused because character 9
        // is 'd'. The prefix comparison has to come first, since only its match proves that
        // path[length] lies inside the text.
        if (strncasecmp(path, executable, length) != 0 || (path[length] != '/' && path[length] != '\0'))
            return InternedString();
        rest = path + length + (path[length] == '/' ? 1 : 0);
    }
    const char* slash = std::strchr(rest, '/');
    // A file directly in the folder, such as "main.cs", belongs to no mod, and neither does a path
    // whose first part is empty.
    if (!slash || slash == rest)
        return InternedString();
    return StringTable::get().insertn(rest, std::size_t(slash - rest));
}

// ---- Old-style expansion --------------------------------------------------------------------

bool expandOldStyleScriptFilename(char* destination, std::uint32_t destinationSize, const char* source,
                                  const RunningScript& script)
{
    if (!destination || destinationSize == 0)
        return false;
    if (!source)
        source = "";
    // Always returns false, so "copyFitting(...) || overflow()" yields true for a copy that fits
    // and otherwise reports, empties the destination and yields false.
    auto overflow = [&]()
    {
        errorLine("Buffer overflow attempting to expand filename: %s", source);
        destination[0] = '\0';
        return false;
    };

    const char* name = script.name;
    // Without a running script there is nothing to be relative to, so even "~/" and "./" names are
    // copied as written.
    if (String::isEmpty(name))
        return copyFitting(destination, destinationSize, source) || overflow();

    const bool modRelative = source[0] == '~' && source[1] == '/';
    const bool scriptRelative = source[0] == '.' && source[1] == '/';
    if (modRelative || scriptRelative)
    {
        // "~/" goes to the first folder of the script's name and "./" to its last: for the script
        // "scripts/ai/main.cs", "~/x.cs" becomes "scripts/x.cs" and "./x.cs" becomes
        // "scripts/ai/x.cs".
        const char* slash = modRelative ? std::strchr(name, '/') : std::strrchr(name, '/');
        // A script named without a folder was found in the current one, and
        // so are its neighbours.
        if (!slash && scriptRelative)
            return copyFitting(destination, destinationSize, source + 2) || overflow();
        if (!slash)
        {
            errorLine("Illegal CodeBlock path detected (no mod directory): %s", name);
            destination[0] = '\0';
            return false;
        }
        const std::size_t prefixLength = std::size_t(slash - name);
        const std::size_t sourceLength = std::strlen(source);
        // The prefix replaces the first character of source.
        if (prefixLength + sourceLength > destinationSize)
            return overflow();
        std::memcpy(destination, name, prefixLength);
        // Copying sourceLength characters from the second one on takes the terminator along.
        std::memcpy(destination + prefixLength, source + 1, sourceLength);
        return true;
    }
    // No expando is looked up in this style: the text after '^' is made a full path as it stands.
    if (source[0] == '^')
    {
        char work[PathBufferSize];
        if (!Platform::makeFullPath(source + 1, work, sizeof(work)))
            return overflow();
        return copyFitting(destination, destinationSize, work) || overflow();
    }
    return copyFitting(destination, destinationSize, source) || overflow();
}

bool expandOldStyleScriptFilename(char* destination, std::uint32_t destinationSize, const char* source)
{
    return expandOldStyleScriptFilename(destination, destinationSize, source, getRunningScript());
}

// ---- Collapse ---------------------------------------------------------------------------------

bool collapseScriptPath(char* destination, std::uint32_t destinationSize, const char* source)
{
    // With nowhere to write there is nothing to do, and that counts as success here, unlike in the
    // expansions.
    if (!destination || destinationSize == 0)
        return true;
    if (!source)
        source = "";
    struct Candidate
    {
        const char* path;
        const char* prefix;
    };
    // The order decides: the first folder that contains source and gives a short form that fits is
    // used. The expandos come before the plain directories, so a file below both is written with
    // "~" or "^tools". An expando that is not set gives null and is skipped.
    const Candidate candidates[] = {
        {getPathExpando("game"), "~"},
        {getPathExpando("tools"), "^tools"},
        {Platform::getCurrentDirectory().c_str(), ""},
        {Platform::getExecutableDirectory().c_str(), ""},
    };
    for (const Candidate& candidate : candidates)
    {
        if (String::isEmpty(candidate.path) || !startsWithFolder(source, candidate.path))
            continue;
        const InternedString relative = Platform::makeRelativePath(source, candidate.path);
        const char* rest = relative.c_str() ? relative.c_str() : "";
        const std::size_t size = std::min<std::size_t>(destinationSize, PathBufferSize);
        // With "game" at "/g/data", a relative part "ui/a.gui" is written as "~/ui/a.gui". An
        // empty prefix gets no slash, which would make the result look like a full path.
        const int written = std::snprintf(destination, size, "%s%s%s", candidate.prefix,
                                          candidate.prefix[0] ? "/" : "", rest);
        // A cut short form would name another file.
        if (written >= 0 && std::size_t(written) < size)
            return true;
    }
    // No candidate gave a short form that fits, so the full name is used, which names the same
    // file.
    if (copyFitting(destination, std::min<std::size_t>(destinationSize, PathBufferSize), source))
        return true;
    Con::errorLine("collapseScriptPath - the path does not fit in %u characters: %s",
                   unsigned(std::min<std::size_t>(destinationSize, PathBufferSize)) - 1, source);
    return false;
}
} // namespace Con

// ---- Expando expansion ------------------------------------------------------------------------

bool expandPath(char* destination, const char* source, const char* workingFolder, bool ensureTrailingSlash,
                const Con::RunningScript& script)
{
    // A source takes one of three forms: "^Name/rest" below an expando, a leading '.' relative to
    // the folder of script.fullPath, and everything else through makeFullPath with workingFolder.
    // There are two kinds of failure: an expansion that cannot be built hands the source back,
    // while a finished result that is too long leaves the destination empty. Both return false.
    if (!destination)
        return false;
    if (!source)
        source = "";
    // A failed expansion hands back the name as given.
    auto giveBack = [&]()
    {
        if (ensureTrailingSlash)
            Con::ensureTrailingSlash(destination, source);
        else
            copyFitting(destination, Con::PathBufferSize, source);
        return false;
    };

    char work[kWorkSize];
    const char c = source[0];
    const char c2 = c != '\0' ? source[1] : '\0';
    if (c == '^')
    {
        const char* nameStart = source + 1;
        const char* slash = std::strchr(nameStart, '/');
        const std::size_t nameLength = slash ? std::size_t(slash - nameStart) : std::strlen(nameStart);
        // The name is looked up as written and told as written: a name no
        // expando has is not kept, and its message spells it as the script did.
        const std::string name(nameStart, nameLength);
        const char* path = Con::getPathExpando(name.c_str());
        if (!path)
        {
            Con::errorLine("expandPath() : Could not find path expando '%s' for path '%s'.", name.c_str(),
                           source);
            return giveBack();
        }
        // "^Name" alone stands for the expando's folder itself.
        if (slash)
            std::snprintf(work, sizeof(work), "%s/%s", path, slash + 1);
        else
            std::snprintf(work, sizeof(work), "%s", path);
    }
    else if (c == '.')
    {
        // A dot is relative to the script's file and not to workingFolder, so without a running
        // script it cannot be resolved.
        if (String::isEmpty(script.fullPath))
        {
            Con::errorLine("expandPath() : Could not find relative path from code-block for path '%s'.",
                           source);
            return giveBack();
        }
        if (!copyFitting(work, sizeof(work), script.fullPath))
            return giveBack();
        char* slash = std::strrchr(work, '/');
        const char* rest = source;
        // For the script "/g/ui/main.cs", "../a.cs" is joined to "/g/ui/" with its dots kept,
        // giving "/g/ui//../a.cs", and "./a.cs" loses its dot, giving "/g/ui//a.cs". The doubled
        // slash is expected here and is merged by stripRepeatSlashes at the end; the ".." stays in
        // the result.
        if (c2 == '.')
        {
            if (slash)
                slash[1] = '\0';
            else
                work[0] = '\0';
        }
        else
        {
            if (slash)
                *slash = '\0';
            else
                work[0] = '\0';
            rest = source + 1;
        }
        const std::size_t used = std::strlen(work);
        std::snprintf(work + used, sizeof(work) - used, "/%s", rest);
    }
    else if (!Platform::makeFullPath(source, work, sizeof(work), workingFolder))
        return giveBack();

    if (ensureTrailingSlash)
    {
        const std::size_t length = std::strlen(work);
        if (length > 0 && work[length - 1] != '/' && length + 1 < sizeof(work))
        {
            work[length] = '/';
            work[length + 1] = '\0';
        }
    }
    // A result too long for the destination is a failure, not an empty success.
    return Con::stripRepeatSlashes(destination, work);
}

bool expandPath(char* destination, const char* source, const char* workingFolder, bool ensureTrailingSlash)
{
    return expandPath(destination, source, workingFolder, ensureTrailingSlash, Con::getRunningScript());
}

// ---- Script file-name expansion ---------------------------------------------------------------

bool expandScriptFilename(char* destination, const char* source, const Con::RunningScript& script)
{
    if (!destination)
        return false;
    if (!source)
        source = "";
    // Each branch only picks a base folder and the part of source that follows it; the one
    // makeFullPath call at the end joins them. A branch that finds no base leaves rest as the
    // whole source, which is then resolved without a base folder.
    char base[Con::PathBufferSize];
    bool haveBase = false;
    const char* rest = source;

    if (source[0] == '.')
    {
        if (!String::isEmpty(script.fullPath))
        {
            if (!folderOf(base, sizeof(base), script.fullPath))
                return refuseLongPath(destination, source);
            haveBase = true;
            // The two dots stay in rest, so that makeFullPath applies them to the script's folder:
            // for "/g/ui/main.cs", "../a.cs" is resolved from "/g/ui". For "./a.cs" two characters
            // are skipped and for ".a" one.
            if (source[1] == '.')
                rest = source;
            else if (source[1] == '/')
                rest = source + 2;
            else
                rest = source + 1;
        }
    }
    else if (source[0] == '^')
    {
        const char* slash = std::strchr(source + 1, '/');
        // A '^' name without a slash is not looked up, unlike in expandPath, where "^Name" alone
        // stands for the folder.
        if (slash)
        {
            // Told as the path spells it, as expandPath tells it.
            const std::string name(source + 1, std::size_t(slash - source - 1));
            const Expando* expando = findExpando(name.c_str());
            // An unknown expando is reported but does not end the call: the source goes on as
            // written, with its '^'. A tools-only expando ends it with an empty destination.
            if (!expando || String::isEmpty(expando->path))
                Con::errorLine("expandScriptFilename - Ignoring invalid path expando \"%s\"", name.c_str());
            else if (expando->toolsOnly)
            {
                Con::errorLine(
                    "expandScriptFilename - attempting to use tools only expando \"%s\" from outside "
                    "of tools",
                    name.c_str());
                destination[0] = '\0';
                return false;
            }
            else
            {
                if (!copyFitting(base, sizeof(base), expando->path))
                    return refuseLongPath(destination, source);
                haveBase = true;
                rest = slash + 1;
            }
        }
    }
    else if (source[0] == '~')
    {
        // Skips "~/" or a bare "~", so "~/x.cs" and "~x.cs" both leave "x.cs".
        const char* afterTilde = source + 1 + (source[1] == '/' ? 1 : 0);
        // The running script's mod folder goes before the "game" expando, which serves when either
        // of the script's two paths is empty. With neither, the error is reported and the source
        // is resolved as written, tilde included.
        if (!String::isEmpty(script.modPath) && !String::isEmpty(script.fullPath))
        {
            if (!Platform::makeFullPath(script.modPath, base, sizeof(base)))
            {
                destination[0] = '\0';
                return false;
            }
            haveBase = true;
            rest = afterTilde;
        }
        else if (const char* game = Con::getPathExpando("game"))
        {
            if (!copyFitting(base, sizeof(base), game))
                return refuseLongPath(destination, source);
            haveBase = true;
            rest = afterTilde;
        }
        else
            Con::errorLine("expandScriptFilename - ~ expansion failed for mod and ^game when processing '%s'",
                           source);
    }

    return Platform::makeFullPath(rest, destination, Con::PathBufferSize, haveBase ? base : nullptr) !=
           nullptr;
}

bool expandScriptFilename(char* destination, const char* source)
{
    return expandScriptFilename(destination, source, Con::getRunningScript());
}
