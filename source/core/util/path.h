// The engine's path value: root:directories/name.extension with '/' only.
// The four parts are kept apart; the two composite texts are rebuilt only
// after a part changed.
#pragma once

#include <cstdint>

#include "core/util/str.h"

namespace Quenor
{
/// A path text. Backslashes become slashes on entry. The root names a mounted
/// volume ("game" in game:/data/x.png); a text without a colon that starts
/// with '/' has the root "/". Not thread-safe: the cached composites change
/// on first read.
class Path
{
public:
    Path() = default;
    Path(const char* text) { assign(String(text)); }
    Path(const String& text) { assign(text); }
    Path& operator=(const char* text);
    Path& operator=(const String& text);

    const String& getRoot() const { return mRoot; }
    const String& getPath() const { return mPath; }
    const String& getFileName() const { return mFileName; }
    const String& getExtension() const { return mExtension; }

    /// Setters store only a changed value, so repeated equal sets keep the caches.
    void setRoot(const String& root);
    /// Backslashes become slashes first.
    void setPath(const String& path);
    void setFileName(const String& fileName);
    void setExtension(const String& extension);

    /// file.ext (just file without an extension).
    const String& getFullFileName() const;
    /// root:path/file.ext (path/file.ext when the root is "/").
    const String& getFullPath() const;
    /// root:path (path alone when the root is "/").
    String getRootAndPath() const;
    /// path/file.ext
    String getFullPathWithoutRoot() const;

    /// Appends other's directories to this path's and collapses "." and "..".
    void appendPath(const Path& other);

    /// 0 for an empty path part; else the slashes after a leading one, plus one.
    std::uint32_t getDirectoryCount() const;
    /// The index-th directory of the path part; empty when there is none.
    String getDirectory(std::uint32_t index) const;

    bool isDirectory() const { return mFileName.isEmpty() && mExtension.isEmpty(); }
    bool isRelative() const;
    bool isAbsolute() const;

    /// Joins two parts with a separator ('.', '/' or ':' follow the path rules;
    /// any other separator is put between them).
    static String join(const String& a, char separator, const String& b);
    /// Removes "." segments and ".." segments together with the segment they
    /// undo; a ".." with nothing to undo stays. A volume root ("game:") is
    /// never undone.
    static String collapseRelativeSegments(const String& text);
    /// path expressed relative to the directory of base (the result has no root).
    static Path makeRelativePath(const Path& path, const Path& base);
    static String dottedExtension(const String& extension);
    static String toForwardSlashes(const String& text);
    static String toBackSlashes(const String& text);

private:
    void assign(const String& text);

    String mRoot;
    String mPath;
    String mFileName;
    String mExtension;
    mutable String mFullPath;
    mutable String mFullFileName;
    mutable bool mIsFullFileNameDirty = true;
    mutable bool mIsFullPathDirty = true;
};
} // namespace Quenor
