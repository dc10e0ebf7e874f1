// Native path completion and the special folders: names scripts and engine
// code give become complete native paths ("c:/game/art/x.png") and back into
// paths relative to a base folder; the executable, current, user and
// temporary folders are known; temporary files get fresh names.
//
// Contract: results that outlive the call are interned texts the string
// table owns. A completed path that does not fit its buffer is refused,
// never cut: a cut path names another file. The
// cached executable path and base folder are written on first use without a
// lock: the main thread makes the first call during start-up.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "platform/platformUserFolders.h"

namespace Platform
{
/// The "$defaultGame" folder of the scripts, never null; their side installs
/// the query when it loads. Without one "~" stands for the empty name.
using DefaultGameQuery = const char* (*)();
void setDefaultGameQuery(DefaultGameQuery query);

/// True when path starts with '/' or its second character is ':'.
bool isFullPath(const char* path);
/// Completes name against directory (the current directory when null) into
/// buffer of size bytes, resolving "." and ".." and "~" (the "$defaultGame"
/// folder) in all but the last component. Returns buffer; null, with an
/// error line and an empty buffer, when the result (or name) does not fit.
char* makeFullPath(const char* name, char* buffer, std::uint32_t size, const char* directory = nullptr);
/// Drops "./" and resolves "../" in place.
void collapsePath(char* path);
/// Writes "c:" in front of a path starting with '/'; size is the buffer's,
/// and the tail is cut when the two characters do not fit.
void addDefaultDrive(char* path, std::uint32_t size);
/// path past the default drive ("c:/x" gives "/x", "c:" gives "/"): the
/// native form of a name, to compare with native folders. Other paths as given.
const char* skipDefaultDrive(const char* path);
/// path relative to base (the main script's folder when null); relative
/// paths and bases are taken from the main script's folder.
InternedString makeRelativePath(const char* path, const char* base);
/// The rest of path after prefix (compared without case) and one '/'; null
/// when path does not start with prefix.
InternedString stripPrefixDirectory(const char* path, const char* prefix);
/// path without the base folder, else without the current folder, else
/// without a leading '/'. Null for null.
InternedString trimBaseDirectory(const char* path);
/// path without the executable's folder, else without the current folder
/// (either compared without case, one following '/' dropped), else path
/// itself. Null for null.
InternedString relativeToBasePath(const char* path);

/// Extensions (".ogg") that stripValidExtension removes; the sound-file
/// streams fill it with what they can read.
Vector<String>& getValidExtensions();
String stripValidExtension(const String& path);

/// Either out pointer may be null.
void getExecutablePath(InternedString* directory, InternedString* fileName);
/// Makes the executable's folder read as directory (a test stands the
/// program in a folder of its choice); null reads the running program's again.
void setExecutableDirectory(const char* directory);
InternedString getExecutableDirectory();
/// The folder of the game's main script, without a trailing '/': the
/// executable's folder until start-up records the script's (null or empty
/// forgets it). The game's files lie there, so it stands for the
/// executable's folder wherever a path is made relative to the program.
void setMainScriptFolder(const char* folder);
InternedString getMainScriptFolder();
InternedString getExecutableName();
void ensureBaseDirectory();
InternedString setBaseDirectory(const char* directory);
InternedString getCurrentDirectory();
bool setCurrentDirectory(const char* path);

/// The system's temporary folder ($TMPDIR, else /tmp) without a final '/';
/// the current folder when that is not a folder.
InternedString getTemporaryDirectory();
/// A new, empty file of the form "%s/qrx.%08x.%02x.tmp" that this call
/// created exclusively, in a folder private to the user (a sub-folder of the
/// temporary folder): no other user can foresee or take the name. The empty
/// text when no such file can be made.
InternedString getTemporaryFileName();

void backslashToSlash(char* text);
void backslashToSlash(char16_t* text);
void slashToBackslash(char* text);
} // namespace Platform
