// Native file and directory operations beside the virtual file system: kind
// tests, recursive listings, tree copies and deletes, path creation and file
// times.
//
// Contract: paths are UTF-8 with '/' separators; a drive prefix ("c:") is
// dropped and '\' read as '/' on the way in, and a name missing exactly is
// looked up without regard to case. Recursive walks never follow directory
// links. Failures are false (or the documented failure value) and, for the
// tree operations, one console warning. Main thread only: the excluded
// directory list is process-wide and not locked.
#pragma once

#include <cstdint>
#include <string>

#include "core/strings/stringTable.h"
#include "core/util/tVector.h"

namespace Platform
{
/// One listed file.
struct FileInfo
{
    /// The directory as the caller gave it, followed for files of
    /// sub-directories by '/' and the sub-directory names.
    InternedString path;
    InternedString fileName;
    /// The low 32 bits of the size.
    std::uint32_t fileSize = 0;
};

/// 100-nanosecond units since 1601-01-01 UTC, the unit file times are
/// exchanged in throughout the engine.
using FileTime = std::uint64_t;

/// The operating system's form of an engine-native path: the drive prefix
/// dropped ("c:/x" -> "/x"), '\' turned into '/'.
std::string toSystemPath(const char* path);
/// The system path that names path, resolving components that are missing
/// exactly by a case-blind match in their folder. From the first component
/// that matches nothing, the rest stays as given.
std::string findSystemPath(const char* path);

bool isFile(const char* path);
bool isDirectory(const char* path);
bool hasSubDirectory(const char* path);

/// Appends the files below path; depth 0 lists the folder itself, -1 the
/// whole tree. False when the folder cannot be read.
bool listFiles(const char* path, Vector<FileInfo>& out, std::int32_t depth);
bool listDirectories(const char* path, const char* subPath, Vector<InternedString>& out,
                     std::int32_t currentDepth, std::int32_t depthLimit, bool withoutBase);
/// listDirectories from the top, then empties the excluded list.
bool listDirectoryTree(const char* path, Vector<InternedString>& out, std::int32_t depthLimit,
                       bool withoutBase);

/// Hides a folder name from the next tree listing only.
void addExcludedDirectory(const char* name);
bool isExcludedDirectory(const char* name);
void clearExcludedDirectories();

/// Expands a script-style path ("^Name/rest", "./rest", a relative one) into
/// destination (1,024 bytes); false when it could not, destination then
/// holding the path as given. The script side installs it when it loads.
using PathExpander = bool (*)(char* destination, const char* source);
void setPathExpander(PathExpander expander);

/// Deletes the folder with everything in it; links inside are removed, not
/// followed. The path is expanded first when an expander is installed.
bool deleteDirectory(const char* path);
/// Renames a file or folder (a link is renamed, not what it names); false
/// when the system refuses.
bool renamePath(const char* from, const char* to);
/// Deletes a file, a link or an empty folder; false when the system refuses.
bool deletePath(const char* path);
/// Copies what is left to read of the open file from into the open file to,
/// every read and write checked; false on the first failure.
bool copyFileData(int from, int to);
/// Copies a file (replacing the destination) or a whole tree.
bool pathCopy(const char* source, const char* destination);
/// Makes every folder up to the last '/'; the rest is a file name. Always true.
bool createPath(const char* path);

/// False when path is missing; either out pointer may be null. The creation
/// time is the birth time where the file system keeps one, else the status
/// change time.
bool getFileTimes(const char* path, FileTime* createTime, FileTime* modifyTime);
/// Sets the file's last-write time to now; false when the file is missing
/// or cannot be changed.
bool touchFile(const char* path);
/// 1 when first is newer, 0 when equal, -1 when older or second is missing.
std::int32_t compareModifiedTimes(const char* first, const char* second);
/// The low 32 bits of the size; 0xFFFFFFFF when path is not a file.
std::uint32_t getFileSize(const char* path);

/// A native file handle and the status its close reported.
class File
{
public:
    enum Status : std::int32_t
    {
        IOError = 1,
        UnknownError = 5,
        Closed = 4,
    };

    /// Takes ownership of handle (a file descriptor; -1 for none).
    explicit File(int handle = -1) : mHandle(handle) {}
    ~File() { close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    /// Closed on success. The handle is released even when the system reports
    /// an error, since a descriptor is gone after any close.
    Status close();
    Status getStatus() const { return mStatus; }
    int getHandle() const { return mHandle; }

private:
    int mHandle;
    Status mStatus = Closed;
};
} // namespace Platform
