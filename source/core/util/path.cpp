// Path parsing, joining and collapsing.
#include "core/util/path.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Splits a path text into root, directory part, name and extension, and puts them together again.
// Parsing goes through assign, which turns backslashes into slashes and marks both cached
// composites stale; the setters mark just the ones their part appears in, and the composite
// getters rebuild on demand. Directory lists and the collapsing of relative segments work on
// string views into existing text, so that text has to outlive them.
std::string_view view(const String& text)
{
    return std::string_view(text.c_str(), text.length());
}

String toString(std::string_view text)
{
    // Passes the length along, since a view into a longer text has no terminator at its own end.
    return text.empty() ? String() : String(text.data(), std::uint32_t(text.size()));
}

String replaced(const String& text, char from, char to)
{
    std::string copy(view(text));
    bool changed = false;
    for (char& c : copy)
        if (c == from)
            c = to, changed = true;
    return changed ? toString(copy) : text;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for negative char values other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The directory names of a path part, a leading slash skipped.
std::vector<std::string_view> directoriesOf(std::string_view path)
{
    std::vector<std::string_view> names;
    if (path.empty())
        return names;
    if (path.front() == '/')
        path.remove_prefix(1);
    for (;;)
    {
        const std::size_t slash = path.find('/');
        // Empty names are kept: "/a/b/" gives a, b and an empty name, and "/" alone gives one
        // empty name.
        names.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return names;
}
} // namespace

namespace Quenor
{
Path& Path::operator=(const char* text)
{
    assign(String(text));
    return *this;
}

Path& Path::operator=(const String& text)
{
    assign(text);
    return *this;
}

// path -> [root ':'] [directories '/'] component
// component -> name ['.' extension]
void Path::assign(const String& input)
{
    mIsFullFileNameDirty = true;
    mIsFullPathDirty = true;

    const String normalised = toForwardSlashes(input);
    const std::string_view text = view(normalised);

    std::size_t remainderStart = 0;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos)
    {
        mRoot = toString(text.substr(0, colon));
        remainderStart = colon + 1;
    }
    else
        mRoot = (!text.empty() && text.front() == '/') ? String("/") : String();

    std::size_t componentStart = remainderStart;
    // A slash inside the root is ignored: "a/b:c" has the root "a/b", an empty path and the name
    // "c".
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos || slash < remainderStart)
        mPath = String();
    else
    {
        componentStart = slash + 1;
        // The final slash is dropped unless it is the whole directory part: "game:/data/x.png"
        // gives "/data", but "game:/x.png" gives "/". Without that case the second would be as
        // relative as "game:x.png".
        mPath = slash == remainderStart ? String("/")
                                        : toString(text.substr(remainderStart, slash - remainderStart));
    }

    const std::string_view component = text.substr(componentStart);
    // A dot in a directory name starts no extension: "/a.b/c" has the name "c" and no extension,
    // while "a.tar.gz" splits into "a.tar" and "gz".
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos || dot < componentStart)
    {
        mFileName = toString(component);
        mExtension = String();
    }
    else
    {
        mFileName = toString(text.substr(componentStart, dot - componentStart));
        mExtension = toString(text.substr(dot + 1));
    }
}

void Path::setRoot(const String& root)
{
    if (!(root == mRoot))
    {
        mRoot = root;
        mIsFullPathDirty = true;
    }
}

void Path::setPath(const String& path)
{
    const String normalised = toForwardSlashes(path);
    if (!(normalised == mPath))
    {
        mPath = normalised;
        // The file name composite holds no directories, so its cache stays valid.
        mIsFullPathDirty = true;
    }
}

void Path::setFileName(const String& fileName)
{
    if (!(fileName == mFileName))
    {
        mFileName = fileName;
        mIsFullPathDirty = true;
        mIsFullFileNameDirty = true;
    }
}

void Path::setExtension(const String& extension)
{
    if (!(extension == mExtension))
    {
        mExtension = extension;
        mIsFullPathDirty = true;
        mIsFullFileNameDirty = true;
    }
}

const String& Path::getFullFileName() const
{
    if (mIsFullFileNameDirty)
    {
        mFullFileName = mExtension.isEmpty() ? mFileName : mFileName + "." + mExtension;
        mIsFullFileNameDirty = false;
    }
    return mFullFileName;
}

const String& Path::getFullPath() const
{
    if (mIsFullPathDirty)
    {
        // With root "game", path "/data", name "x" and extension "png" the text grows from
        // "game:/data" to "game:/data/x" to "game:/data/x.png".
        String full = getRootAndPath();
        full = join(full, '/', mFileName);
        full = join(full, '.', mExtension);
        mFullPath = full;
        mIsFullPathDirty = false;
    }
    return mFullPath;
}

String Path::getRootAndPath() const
{
    // The root "/" stands for a leading slash that mPath already carries; joining it would give
    // "/:/data".
    if (view(mRoot) == "/")
        return mPath;
    return join(mRoot, ':', mPath);
}

String Path::getFullPathWithoutRoot() const
{
    return join(mPath, '/', getFullFileName());
}

void Path::appendPath(const Path& other)
{
    // Other's root and file name play no part: "/a/b" with the path "../c" becomes "/a/b/../c",
    // then "/a/c".
    mPath = collapseRelativeSegments(join(mPath, '/', other.mPath));
    mIsFullPathDirty = true;
}

std::uint32_t Path::getDirectoryCount() const
{
    return std::uint32_t(directoriesOf(view(mPath)).size());
}

String Path::getDirectory(std::uint32_t index) const
{
    const std::vector<std::string_view> names = directoriesOf(view(mPath));
    return index < names.size() ? toString(names[index]) : String();
}

bool Path::isRelative() const
{
    // The directory part alone decides, so "game:x.png" is relative although it has a root.
    return mPath.isEmpty() || mPath.c_str()[0] != '/';
}

bool Path::isAbsolute() const
{
    return !mPath.isEmpty() && mPath.c_str()[0] == '/';
}

String Path::join(const String& a, char separator, const String& b)
{
    const std::string_view left = view(a);
    const std::string_view right = view(b);
    switch (separator)
    {
    case '.':
        if (right.empty())
            return a;
        if (left.empty())
            return String(".") + b;
        return a + "." + b;

    case '/':
    {
        if (right.empty() || right == "/")
            return a;
        if (left.empty())
            return b;
        const bool leftSlash = left.back() == '/';
        const bool rightSlash = right.front() == '/';
        // One slash at the seam is enough, and none is added after a volume colon: "game:" and "x"
        // give "game:x", since "game:/x" would be absolute.
        if (left.back() == ':' || leftSlash != rightSlash)
            return a + b;
        if (leftSlash)
            return a + toString(right.substr(1));
        return a + "/" + b;
    }

    case ':':
        if (left.empty())
            return b;
        // The colon stays so that the text still parses as a root and not as a file name.
        if (right.empty())
            return a + ":";
        return a + ":" + b;

    default:
    {
        const char middle[2] = {separator, 0};
        return a + middle + b;
    }
    }
}

String Path::collapseRelativeSegments(const String& input)
{
    const String normalised = toForwardSlashes(input);
    const std::string_view text = view(normalised);
    if (text == "." || text == "..")
        return String();

    std::vector<std::string_view> segments;
    std::string_view rest = text;
    const bool leadingSlash = !rest.empty() && rest.front() == '/';
    bool trailingSlash = false;
    while (!rest.empty())
    {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Overwritten on each pass, so after the loop it tells whether the text ended in a slash.
        trailingSlash = slash != std::string_view::npos;
        // Skipping empty segments merges repeated slashes and also keeps the back() call below off
        // an empty view.
        if (segment.empty() || segment == ".")
            continue;
        // A volume root such as "game:" is never undone: ".." cannot climb out of a volume.
        const bool afterVolumeRoot = segments.size() == 1 && !leadingSlash && segments.front().back() == ':';
        // A kept ".." is not undone by the next one: "../.." stays whole, and "a/../.." ends as
        // "..".
        if (segment == ".." && !segments.empty() && segments.back() != ".." && !afterVolumeRoot)
        {
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }

    // The leading slash survives whatever ".." removes: "/a/.." names the
    // root, "/", and never turns into an empty (relative) path.
    std::string result;
    if (leadingSlash)
        result += '/';
    for (std::size_t i = 0; i < segments.size(); ++i)
    {
        if (i > 0)
            result += '/';
        result += segments[i];
    }
    // Without the segment test, "a/../" would turn from relative into "/", and "/a/../" into "//".
    if (trailingSlash && !segments.empty())
        result += '/';
    return toString(result);
}

Path Path::makeRelativePath(const Path& path, const Path& base)
{
    const std::vector<std::string_view> pathDirectories = directoriesOf(view(path.mPath));
    const std::vector<std::string_view> baseDirectories = directoriesOf(view(base.mPath));

    // For "/a/b/x.png" and a base in "/a/c/d" one name is shared, two "../" climb out of d and c,
    // and the result is "../../b/x.png". The roots are not compared.
    std::size_t common = 0;
    while (common < pathDirectories.size() && common < baseDirectories.size() &&
           sameIgnoringCase(pathDirectories[common], baseDirectories[common]))
        ++common;

    std::string text;
    for (std::size_t i = common; i < baseDirectories.size(); ++i)
        text += "../";
    for (std::size_t i = common; i < pathDirectories.size(); ++i)
    {
        text += pathDirectories[i];
        text += '/';
    }
    text += view(path.getFullFileName());
    return Path(toString(text));
}

String Path::dottedExtension(const String& extension)
{
    // Unlike join, this puts the dot before an empty extension as well.
    return String(".") + extension;
}

String Path::toForwardSlashes(const String& text)
{
    return replaced(text, '\\', '/');
}

String Path::toBackSlashes(const String& text)
{
    return replaced(text, '/', '\\');
}
} // namespace Quenor
