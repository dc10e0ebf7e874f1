// The file-system calls the rest of the engine makes. They work on the one
// process-wide mount system; most forward to one of its operations, a few
// (whole-file reads, time comparison, compiled-script test, unique names)
// carry logic of their own. Main thread only.
#pragma once

#include <cstdint>

#include "core/util/path.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "core/volume.h"

namespace Quenor::FS
{
FileRef openFile(const Path& path, AccessMode mode);
bool removePath(const Path& path);
bool renamePath(const Path& from, const Path& to);
bool mount(const String& root, FileSystemRef fs);
bool mountRedirect(const String& root, const Path& target);
FileSystemRef unmount(const String& root);
bool setCwd(const Path& path);
Path getCwd();
FileSystemRef getFileSystem(const Path& path);
/// getFileSystem, and for a name on the drive ("c:/...") the drive's volume
/// also while no "C" root is mounted (tools and tests that mount only their
/// own folders); null when no volume serves the path.
FileSystemRef getServingFileSystem(const Path& path);
/// A native name, a relative one taken from the process's current folder,
/// in its drive form ("c:/home/..."), as the mount system serves it: the
/// drive's volume keeps a name inside a mounted folder (the game's) to that
/// folder through links as the folder's own volume does. Empty when the name
/// is empty or does not fit once completed.
Path nativeDrivePath(const char* name);
/// The node of a native name (nativeDrivePath) from the volume that serves
/// it; null where there is none or a link leads it out.
FileNodeRef getNativeNode(const char* name);
/// The file a native name names, opened for reading; null as for getNativeNode.
FileRef openNativeFileForRead(const char* name);
FileNodeRef getFileNode(const Path& path);
bool getFileAttributes(const Path& path, FileNodeInfo* info);
bool isFile(const Path& path);
bool isDirectory(const Path& path);
bool isReadOnly(const Path& path);
bool createPath(const Path& path);
/// Never lists the "DIR:" entries. Sub-folders reached through links are
/// listed but not searched.
std::int32_t findByPattern(const Path& base, const String& pattern, bool recursive, Vector<String>& out,
                           bool multiplePatterns = false);
void startFileChangeNotifications();
void stopFileChangeNotifications();

/// Reads a whole file into a new array the caller frees with delete[],
/// with a 0 byte after the content. An empty file gives true with a null
/// buffer; on failure buffer is null and size 0.
bool readFile(const Path& path, void*& buffer, std::uint32_t& size);
/// The native form of path from its volume; false without one.
bool getNativePath(const Path& path, Path& out);
/// -1 when a is older than b (or either cannot be read), 0 when equal, 1 when newer.
std::int32_t compareModifiedTimes(const Path& a, const Path& b);
/// True when path is a file, or path + ".dso" is (a compiled script
/// present without its source).
bool isFileOrCompiled(const Path& path);
/// folder/name.extension, or with a number after name, at which no file
/// exists yet. The number is found by doubling from 2 and then halving, so
/// it assumes the taken numbers form a run from 2 upward.
String makeUniquePath(const char* folder, const char* name, const char* extension);
} // namespace Quenor::FS
