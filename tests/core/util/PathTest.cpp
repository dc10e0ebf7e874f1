/*
 * Tests Path, which splits a text into root, directory path, file name and extension and joins
 * them back into full texts. Most tests are tables of inputs and expected results, with the input
 * printed on failure. Setters and assignment change the parts, and the joined texts follow from
 * them. The static helpers for joining, collapsing and relative paths are tested on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/util/path.h"

using Quenor::Path;

namespace
{
// Turns a String into a std::string, so the checks compare characters instead of pointers and
// print readable text.
std::string s(const String& text)
{
    return text.c_str();
}
} // namespace

TEST(Path, AssignSplitsRootPathNameAndExtension)
{
    struct Case
    {
        const char* text;
        const char* root;
        const char* path;
        const char* fileName;
        const char* extension;
    };
    // A colon ends the root; without one, a leading slash is itself the root and also stays in the
    // path, as "/a/x.png" shows. Backslashes become slashes. Only the last dot of the file name
    // starts the extension, so "tex.tar.gz" gives "tex.tar" and "gz", while the dot in "a.b/c"
    // belongs to a directory.
    const Case cases[] = {
        {"game:/data/x.png", "game", "/data", "x", "png"},
        {"game:/x.png", "game", "/", "x", "png"},
        {"/a/x.png", "/", "/a", "x", "png"},
        {"a.b/c", "", "a.b", "c", ""},
        {".cfg", "", "", "", "cfg"},
        {"tex.tar.gz", "", "", "tex.tar", "gz"},
        {"C:\\games\\demo\\a.txt", "C", "/games/demo", "a", "txt"},
        {"game:", "game", "", "", ""},
        {"game:/art/", "game", "/art", "", ""},
        {":x", "", "", "x", ""},
        {"", "", "", "", ""},
        {"dir/sub/name", "", "dir/sub", "name", ""},
    };
    for (const Case& c : cases)
    {
        const Path path(c.text);
        EXPECT_EQ(s(path.getRoot()), c.root) << c.text;
        EXPECT_EQ(s(path.getPath()), c.path) << c.text;
        EXPECT_EQ(s(path.getFileName()), c.fileName) << c.text;
        EXPECT_EQ(s(path.getExtension()), c.extension) << c.text;
    }
}

TEST(Path, FullPathRebuildsFromTheParts)
{
    struct Case
    {
        const char* text;
        const char* fullPath;
        const char* fullFileName;
    };
    // Rebuilding normalises: backslashes turn into slashes and the slash at the end of
    // "game:/art/" is lost. For "/a/b/c.d" the root "/" and the path "/a/b" must not produce two
    // leading slashes.
    const Case cases[] = {
        {"C:\\games\\demo\\a.txt", "C:/games/demo/a.txt", "a.txt"},
        {"game:/x.png", "game:/x.png", "x.png"},
        {"/x", "/x", "x"},
        {"/a/b/c.d", "/a/b/c.d", "c.d"},
        {"rel/name", "rel/name", "name"},
        {"game:", "game:", ""},
        {"game:/art/", "game:/art", ""},
    };
    for (const Case& c : cases)
    {
        const Path path(c.text);
        EXPECT_EQ(s(path.getFullFileName()), c.fullFileName) << c.text;
        EXPECT_EQ(s(path.getFullPath()), c.fullPath) << c.text;
    }
}

TEST(Path, RootSlashWithPathSlashGivesOneSlash)
{
    // Set by parts, root and path are both "/", so joining them plainly would give "//x".
    Path path;
    path.setRoot("/");
    path.setPath("/");
    path.setFileName("x");
    EXPECT_EQ(s(path.getFullPath()), "/x");
    EXPECT_EQ(s(path.getRootAndPath()), "/");
    EXPECT_EQ(s(path.getFullPathWithoutRoot()), "/x");
}

TEST(Path, SettersRebuildOnlyAfterAChange)
{
    Path path("game:/data/x.png");
    // The raw character pointers serve as a probe: if a setter given an equal value discarded the
    // joined text, a rebuild could move it to another address.
    const char* fullPath = path.getFullPath().c_str();
    const char* fullFileName = path.getFullFileName().c_str();
    path.setExtension("png");
    path.setFileName("x");
    path.setRoot("game");
    path.setPath("/data");
    EXPECT_EQ(path.getFullPath().c_str(), fullPath);
    EXPECT_EQ(path.getFullFileName().c_str(), fullFileName);

    // From here the values really change, so the pointers saved above may no longer be valid and
    // are not used again.
    path.setExtension("jpg");
    EXPECT_EQ(s(path.getFullPath()), "game:/data/x.jpg");
    EXPECT_EQ(s(path.getFullFileName()), "x.jpg");
    // setPath converts backslashes just as parsing a whole text does.
    path.setPath("\\other\\dir");
    EXPECT_EQ(s(path.getPath()), "/other/dir");
    EXPECT_EQ(s(path.getFullPath()), "game:/other/dir/x.jpg");
    path.setRoot("core");
    EXPECT_EQ(s(path.getFullPath()), "core:/other/dir/x.jpg");
    // Assigning a text replaces all the parts, so the earlier root "core" must not survive.
    path = "a/b.c";
    EXPECT_EQ(s(path.getFullPath()), "a/b.c");
}

TEST(Path, JoinFollowsTheSeparatorRules)
{
    struct Case
    {
        const char* a;
        char separator;
        const char* b;
        const char* expected;
    };
    // With '/', slashes already on either side are merged and an empty side adds no separator. A
    // left side ending in a colon takes no slash, so "game:" and "b" give "game:b". The other
    // separators differ on empty sides: ':' is kept after "game" when nothing follows, and '.' is
    // kept before "png" when nothing precedes, but neither the other way round.
    const Case cases[] = {
        {"game", ':', "", "game:"}, {"", ':', "x", "x"},        {"game", ':', "/x", "game:/x"},
        {"a/", '/', "/b", "a/b"},   {"a", '/', "b", "a/b"},     {"game:", '/', "b", "game:b"},
        {"a/", '/', "b", "a/b"},    {"a", '/', "/b", "a/b"},    {"a", '/', "", "a"},
        {"a", '/', "/", "a"},       {"", '/', "b", "b"},        {"x", '.', "", "x"},
        {"", '.', "png", ".png"},   {"x", '.', "png", "x.png"}, {"a", '-', "b", "a-b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(Path::join(c.a, c.separator, c.b)), c.expected)
            << c.a << " " << c.separator << " " << c.b;
}

TEST(Path, CollapseRelativeSegments)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Each ".." removes the segment before it: in "a/b/c/../../d" they take away c and then b,
    // leaving "a/d". With nothing left to remove, the ".." stays, so "a/../../b" becomes "../b". A
    // leading slash or root is never removed, and a slash at the end is kept, yet "." or ".."
    // standing alone gives an empty text.
    const Case cases[] = {
        {"a//b", "a/b"},
        {"./a", "a"},
        {"a/./b", "a/b"},
        {"a/b/../c", "a/c"},
        {"a/b/c/../../d", "a/d"},
        {"a/b/..", "a"},
        {"/a/b/../../c", "/c"},
        {"game:/a/../b", "game:/b"},
        {"x/./", "x/"},
        {"a/b/../", "a/"},
        {"../a", "../a"},
        {"/../a", "/../a"},
        {"../../a", "../../a"},
        {"a/../../b", "../b"},
        {".", ""},
        {"..", ""},
        {"a/..", ""},
        {"/a/..", "/"},
        {"/a/../", "/"},
        {"a\\b\\..\\c", "a/c"},
        {"/", "/"},
        {"", ""},
        {"game:/../x", "game:/../x"},
        {"game:/a/../../x", "game:/../x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s(Path::collapseRelativeSegments(c.text)), c.expected) << c.text;
}

TEST(Path, MakeRelativePath)
{
    struct Case
    {
        const char* path;
        const char* base;
        const char* expected;
    };
    // Directories shared at the start are dropped, ignoring case, and each remaining directory of
    // the base adds one "..". From "/a/b/c/" to "/a/x.png" two remain, b and c, giving
    // "../../x.png". The base's file name does not count, so "/x/y.cfg" climbs one level only.
    const Case cases[] = {
        {"game:/art/gui/x.png", "game:/art/shapes/", "../gui/x.png"},
        {"game:/art/gui/x.png", "game:/ART/GUI/", "x.png"},
        {"game:/a/b/c.txt", "game:/x/y.cfg", "../a/b/c.txt"},
        {"game:/a/x.png", "game:/a/b/c/", "../../x.png"},
    };
    for (const Case& c : cases)
    {
        const Path relative = Path::makeRelativePath(Path(c.path), Path(c.base));
        EXPECT_EQ(s(relative.getFullPath()), c.expected) << c.path << " from " << c.base;
        // A relative result carries no root, even though both inputs have one.
        EXPECT_TRUE(relative.getRoot().isEmpty());
    }
}

TEST(Path, DirectoriesOfThePathPart)
{
    const Path path("game:/a/b/x.png");
    // Neither the root nor the file name is counted, only "a" and "b".
    EXPECT_EQ(path.getDirectoryCount(), 2u);
    EXPECT_EQ(s(path.getDirectory(0)), "a");
    EXPECT_EQ(s(path.getDirectory(1)), "b");
    // An index past the last directory gives an empty text, also when there are no directories at
    // all.
    EXPECT_EQ(s(path.getDirectory(2)), "");
    EXPECT_EQ(Path("x.png").getDirectoryCount(), 0u);
    EXPECT_EQ(s(Path("x.png").getDirectory(0)), "");
    EXPECT_EQ(Path("rel/dir/x").getDirectoryCount(), 2u);
    EXPECT_EQ(s(Path("rel/dir/x").getDirectory(0)), "rel");
}

TEST(Path, KindAndAppending)
{
    // The slash at the end decides: without it the last segment is taken as a file name.
    EXPECT_TRUE(Path("game:/a/").isDirectory());
    EXPECT_FALSE(Path("game:/a/x").isDirectory());
    EXPECT_TRUE(Path("game:/a/x").isAbsolute());
    EXPECT_FALSE(Path("game:/a/x").isRelative());
    EXPECT_TRUE(Path("a/x").isRelative());
    EXPECT_TRUE(Path("x").isRelative());
    EXPECT_FALSE(Path("x").isAbsolute());

    Path path("game:/art/gui/x.png");
    // Only the directory part "../shapes" is appended, and the ".." cancels "gui". The appended
    // file name "y" is ignored and the path keeps its own "x.png".
    path.appendPath(Path("../shapes/y"));
    EXPECT_EQ(s(path.getPath()), "/art/shapes");
    EXPECT_EQ(s(path.getFullPath()), "game:/art/shapes/x.png");
}

TEST(Path, SmallTextHelpers)
{
    EXPECT_EQ(s(Path::dottedExtension("png")), ".png");
    EXPECT_EQ(s(Path::toForwardSlashes("a\\b\\c")), "a/b/c");
    EXPECT_EQ(s(Path::toBackSlashes("a/b/c")), "a\\b\\c");
}
