// Folders as scripts name them: the player's user data folder, the path
// expandos ("^Name/..." stands for the folder registered as Name), paths
// relative to the running script ("./", "../", "~/") and the short form of an
// absolute path that object writers store.
//
// Contract: one expando table serves every expansion; names are matched
// without regard to case and paths are kept without a trailing '/'.
// Destinations never receive more than their stated size (1,024 bytes where
// none is given); a result that does not fit leaves the destination empty.
// Failures are console lines and false. Main thread only: the table and the
// user data folder are not locked.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/str.h"

namespace Con
{
/// Capacity of every expansion destination, in bytes.
constexpr std::uint32_t PathBufferSize = 1024;

// ---- User data folder -----------------------------------------------------

/// The folder given on the command line ("-user_path="): a relative folder is
/// made absolute against the current directory, and a '/' is appended. Only
/// a call made before the folder is first used has an effect.
void setUserDataPathOverride(const String& folder);
/// Chooses the folder: the command-line folder, else "My Games/Vorlith/" in
/// the Documents folder, else "./user/"; the first that is (or can be made)
/// readable and writable. Runs once; every getter calls it.
void initUserDataPath();
/// The folder, ending with '/'; the empty text when no candidate was writable
/// (files then go to the current directory).
const String& getUserDataPath();
String getUserLogFile();
String getUserPrefsFile();
String getUserBindsFile();

/// Tests only: a non-empty folder replaces the user data folder at once, as
/// given (a '/' appended, nothing created). Null or empty forgets the
/// replacement, the command-line folder and the choice, so the next use
/// chooses again.
void setUserDataPathForTesting(const char* folder);

// ---- Path expandos ----------------------------------------------------------

/// Adds or replaces an expando. Refuses (with a warning) a path that is empty,
/// of 1,024 characters or more, or nothing but '/'. Runs of '/' are folded
/// and one trailing '/' removed before the path is kept.
void addPathExpando(const char* name, const char* path);
/// As addPathExpando; a tools-only expando is refused by
/// expandScriptFilename, since this program never runs as the tools.
void setScriptPathExpando(const char* name, const char* path, bool toolsOnly);
/// The expando's path, or null when it is unknown.
const char* getPathExpando(const char* name);
void removePathExpando(const char* name);
bool isScriptPathExpando(const char* name);
/// Empties the table (program exit, tests).
void clearPathExpandos();

// ---- Main script folder -------------------------------------------------------

/// Start-up records the folder of the main script (absolute, '/' separated,
/// no trailing '/'); null or empty forgets it.
void setMainScriptFolder(const char* folder);
/// The recorded folder; the executable's folder when none was recorded.
String getMainScriptFolder();

// ---- Running script ---------------------------------------------------------

/// The names of the script file whose code is running: its name as loaded,
/// its absolute path and its mod folder; each null when no script runs or
/// the script has none.
struct RunningScript
{
    const char* name = nullptr;
    const char* fullPath = nullptr;
    const char* modPath = nullptr;
};
/// The running script as the interpreter reports it.
RunningScript getRunningScript();

// ---- Expansion and collapse ---------------------------------------------------

/// Copies source into destination (1,024 bytes) folding runs of '/'; a result
/// that does not fit empties the destination and gives false.
bool stripRepeatSlashes(char* destination, const char* source);
/// Copies source into destination (1,024 bytes) and appends '/' to a
/// non-empty text that lacks one; false (destination empty) when it does
/// not fit.
bool ensureTrailingSlash(char* destination, const char* source);
/// Whether path, expanded, begins with basePath (compared without case).
bool isBasePath(const char* path, const char* basePath);
/// The interned first folder of path; a full path must lie inside the
/// executable's folder and is taken relative to it. Null for a null or empty
/// path, a path without '/', or a full path outside the executable's folder.
InternedString getModNameFromPath(const char* path);

/// Old-style expansion for the file-name console types: "~/" names the
/// running script's mod folder, "./" its own folder, '^' the current
/// directory. False (destination empty) when the running script has no
/// folder or the result does not fit destinationSize.
[[nodiscard]] bool expandOldStyleScriptFilename(char* destination, std::uint32_t destinationSize,
                                                const char* source, const RunningScript& script);
[[nodiscard]] bool expandOldStyleScriptFilename(char* destination, std::uint32_t destinationSize,
                                                const char* source);
/// The short form of an absolute path: "~/..." inside the "game" expando's
/// folder, "^tools/..." inside the "tools" one, else relative to the current
/// or the executable's directory, else the path itself. Always true.
bool collapseScriptPath(char* destination, std::uint32_t destinationSize, const char* source);
} // namespace Con

/// Expands a path for modules and the object formats into destination
/// (1,024 bytes): "^Name/rest" through the expando table, "./" and "../"
/// against the running script's folder, anything else against
/// workingFolder (the current directory when null). False when an expando
/// or the running script is missing (destination = source) or when the
/// result does not fit (destination empty).
[[nodiscard]] bool expandPath(char* destination, const char* source, const char* workingFolder = nullptr,
                              bool ensureTrailingSlash = false);
[[nodiscard]] bool expandPath(char* destination, const char* source, const char* workingFolder,
                              bool ensureTrailingSlash, const Con::RunningScript& script);

/// Expands a script file name into destination (1,024 bytes) and makes it
/// absolute: "./" against the running script's folder, "^Name/" against an
/// expando, "~/" against the running script's mod folder or else the "game"
/// expando. An unknown expando leaves the name as it stands. False only for a
/// tools-only expando (destination empty).
[[nodiscard]] bool expandScriptFilename(char* destination, const char* source);
[[nodiscard]] bool expandScriptFilename(char* destination, const char* source,
                                        const Con::RunningScript& script);
