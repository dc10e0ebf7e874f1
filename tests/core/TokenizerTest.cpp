/*
 * Checks the Tokenizer by writing small texts to a memory volume, opening them through the mounted
 * "tok" root and comparing tokens, return values and positions. TextRoot keeps the volume mounted
 * for one test, and its open() rewrites the same file and prepares the tokenizer before a scan.
 * scanAll and describe flatten a forward scan into one string, so a table row can state a whole
 * result. IgnoredAsserts routes assertion messages into the shared gAsserts, which lets broken
 * input be checked by what it reports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/tokenizer.h"
#include "platform/platformAssert.h"

namespace
{
// A memory volume under "tok" for the texts of one test.
class TextRoot
{
public:
    TextRoot() : mFs(new Quenor::Mem::MemFileSystem(String("tok:/")))
    {
        Quenor::FS::getMountSystem().mount(String("tok"), mFs);
    }
    // Unmounting here lets the next TextRoot mount "tok" again, as the mount system is shared by
    // the tests.
    ~TextRoot() { Quenor::FS::getMountSystem().unmountFileSystem(mFs); }

    // ASSERT_TRUE needs a function returning void and leaves just this helper on failure: the
    // calling test goes on after it.
    void open(Tokenizer& tokenizer, const std::string& text, const char* singles = nullptr)
    {
        FileStream out;
        ASSERT_TRUE(out.open(String("tok:/text.txt"), Quenor::FS::AccessMode::Write));
        // An empty text leaves an empty file, which is what the last row of ForwardScan scans.
        if (!text.empty())
        {
            ASSERT_TRUE(out.write(std::uint32_t(text.size()), text.data()));
        }
        ASSERT_TRUE(out.close());
        // One tokenizer may be opened on several texts in a row, so the state of the last scan is
        // dropped before the new singles and file are set.
        tokenizer.reset();
        tokenizer.setSingleTokens(singles);
        ASSERT_TRUE(tokenizer.openFile("tok:/text.txt"));
    }

private:
    Quenor::FS::FileSystemRef mFs;
};

// Answers every assertion with Ignore and keeps its message.
std::vector<std::string> gAsserts;
PlatformAssert::Answer ignoreBox(PlatformAssert::Buttons, const char*, const char* message)
{
    gAsserts.emplace_back(message);
    return PlatformAssert::Answer::Ignore;
}

// Must be in scope before a call that may assert. The messages are cleared on entry, so gAsserts
// counts what this scope raised.
class IgnoredAsserts
{
public:
    IgnoredAsserts()
    {
        gAsserts.clear();
        PlatformAssert::create();
        PlatformAssert::setResponder(ignoreBox);
    }
    ~IgnoredAsserts()
    {
        PlatformAssert::setResponder(nullptr);
        PlatformAssert::destroy();
    }
};

// The token and the answer are kept together because nextToken can return false while it still
// delivers a token: the last one of a text.
struct Step
{
    std::string token;
    bool result;
};

std::vector<Step> scanAll(Tokenizer& tokenizer)
{
    std::vector<Step> steps;
    // The bound turns a scan that does not end into a failed comparison after 100 steps instead of
    // a hang.
    for (int guard = 0; guard < 100; ++guard)
    {
        const bool result = tokenizer.nextToken();
        steps.push_back({tokenizer.getToken(), result});
        if (!result)
            break;
    }
    return steps;
}

// Tokens "a" with true and "b" with false become "[a][b]!", so the mark shows at which token the
// scan answered false.
std::string describe(const std::vector<Step>& steps)
{
    std::string text;
    for (const Step& step : steps)
        text += "[" + step.token + (step.result ? "]" : "]!");
    return text;
}
} // namespace

TEST(Tokenizer, ForwardScan)
{
    // A line break alone does not split a token: "abc\ndef" gives abcdef, while the indent in
    // "abc\n  def" separates two. A slash that opens no comment is plain text, as in a/b. After x
    // the unclosed block comment still counts as something to scan, so x answers true and an empty
    // token follows.
    struct Case
    {
        std::string text;
        const char* singles;
        std::string expected;
    } cases[] = {
        {"new Foo(Bar) {", "(){};=:", "[new][Foo][(][Bar][)][{]!"},
        {"abc", nullptr, "[abc]!"},
        {"a b", nullptr, "[a][b]!"},
        {"abc\ndef", nullptr, "[abcdef]!"},
        {"abc\n  def", nullptr, "[abc][def]!"},
        {"\"x y\" z", nullptr, "[x y][z]!"},
        {"'x y' z", nullptr, "[x y][z]!"},
        {"x // note\ny", nullptr, "[x][y]!"},
        {"x /* note */ y", nullptr, "[x][y]!"},
        {"x /* never closed", nullptr, "[x][]!"},
        {"a/b /", nullptr, "[a/b][/]!"},
        {"", nullptr, "[]!"},
    };
    TextRoot root;
    for (const Case& c : cases)
    {
        Tokenizer tokenizer;
        root.open(tokenizer, c.text, c.singles);
        EXPECT_EQ(describe(scanAll(tokenizer)), c.expected) << c.text;
    }
}

TEST(Tokenizer, QuotedTokensAreMarked)
{
    TextRoot root;
    Tokenizer tokenizer;
    root.open(tokenizer, "\"x y\" z");
    EXPECT_TRUE(tokenizer.nextToken());
    EXPECT_TRUE(tokenizer.tokenIsQuoted());
    // The start is the offset of the x at 1, past the opening quote at 0.
    EXPECT_EQ(tokenizer.getTokenStart(), 1u);
    tokenizer.nextToken();
    EXPECT_FALSE(tokenizer.tokenIsQuoted());
    // The token is z, so the comparison ignores case.
    EXPECT_TRUE(tokenizer.tokenEquals("Z"));
}

TEST(Tokenizer, BrokenInputIsReportedWithoutOverrun)
{
    // Both 1500-character rows exceed what a token can hold; the quoted one gets the same message
    // as the plain one. The number at the end of a message is a line counted from 0, so the quote
    // opened on the second line reports 1.
    struct Case
    {
        std::string text;
        std::string message;
    } cases[] = {
        {"a\n \"abc", "End of file before quote closed.  Quote started: (tok:/text.txt: 1)"},
        {"\"a\nb\"", "End of line reached before end of quote.  Quote started: (tok:/text.txt: 0)"},
        {std::string(1500, 'x'), "Token too long.  Token started: (tok:/text.txt: 0)"},
        {"\"" + std::string(1500, 'q') + "\"", "Token too long.  Token started: (tok:/text.txt: 0)"},
    };
    TextRoot root;
    for (const Case& c : cases)
    {
        // Built anew for each row, so the count below starts from zero.
        IgnoredAsserts asserts;
        Tokenizer tokenizer;
        root.open(tokenizer, c.text);
        std::vector<Step> steps = scanAll(tokenizer);
        EXPECT_FALSE(steps.back().result);
        EXPECT_STREQ(tokenizer.getToken(), "");
        EXPECT_TRUE(tokenizer.endOfFile());
        // One fault must give one report. ASSERT also stops here before gAsserts[0] is read from
        // an empty vector.
        ASSERT_EQ(gAsserts.size(), 1u) << c.text.substr(0, 20);
        EXPECT_EQ(gAsserts[0], c.message);
    }
}

TEST(Tokenizer, BackwardScan)
{
    TextRoot root;
    Tokenizer tokenizer;
    root.open(tokenizer, "new Foo");
    tokenizer.nextToken();
    tokenizer.nextToken();
    EXPECT_TRUE(tokenizer.previousToken());
    EXPECT_STREQ(tokenizer.getToken(), "new");
    EXPECT_EQ(tokenizer.getTokenStart(), 0u);
    // Nothing stands before "new", so stepping back from it fails.
    EXPECT_FALSE(tokenizer.previousToken());

    root.open(tokenizer, "x a (", "(");
    tokenizer.nextToken();
    tokenizer.nextToken();
    tokenizer.nextToken();
    ASSERT_STREQ(tokenizer.getToken(), "(");
    EXPECT_TRUE(tokenizer.previousToken());
    EXPECT_STREQ(tokenizer.getToken(), "a");
    EXPECT_EQ(tokenizer.getTokenStart(), 1u);

    // Back, then forward again, returns to the token that was current.
    root.open(tokenizer, "one two three");
    tokenizer.nextToken();
    tokenizer.nextToken();
    ASSERT_STREQ(tokenizer.getToken(), "two");
    tokenizer.previousToken();
    EXPECT_STREQ(tokenizer.getToken(), "one");
    tokenizer.nextToken();
    EXPECT_STREQ(tokenizer.getToken(), "two");

    // A string read backwards loses its quotes and is marked as quoted, just as in a forward scan.
    root.open(tokenizer, "x 'q r'(", "(");
    tokenizer.nextToken();
    tokenizer.nextToken();
    tokenizer.nextToken();
    EXPECT_TRUE(tokenizer.previousToken());
    EXPECT_STREQ(tokenizer.getToken(), "q r");
    EXPECT_TRUE(tokenizer.tokenIsQuoted());

    // Stepping back from def crosses the line comment, whose text must not come out as a token.
    root.open(tokenizer, "abc //c\ndef", nullptr);
    tokenizer.nextToken();
    tokenizer.nextToken();
    ASSERT_STREQ(tokenizer.getToken(), "def");
    tokenizer.previousToken();
    EXPECT_STREQ(tokenizer.getToken(), "abc");
}

TEST(Tokenizer, BackwardErrorsStopAtTheStart)
{
    TextRoot root;
    IgnoredAsserts asserts;
    Tokenizer tokenizer;
    // The forward scan fails inside the string; the backward one finds no
    // opening quote before it.
    root.open(tokenizer, "ab\"cd");
    EXPECT_FALSE(tokenizer.nextToken());
    // Drops the report of the forward scan, so the count below belongs to previousToken.
    gAsserts.clear();
    EXPECT_FALSE(tokenizer.previousToken());
    ASSERT_EQ(gAsserts.size(), 1u);
    EXPECT_EQ(gAsserts[0],
              "Beginning of file reached before finding begin quote.  Quote ended: (tok:/text.txt: 0)");
    EXPECT_STREQ(tokenizer.getToken(), "");

    // Block comments are plain text backwards: a long one is a long token.
    root.open(tokenizer, "/* " + std::string(1500, 'y') + " */ z");
    tokenizer.nextToken();
    ASSERT_STREQ(tokenizer.getToken(), "z");
    EXPECT_TRUE(tokenizer.previousToken());
    EXPECT_STREQ(tokenizer.getToken(), "*/");
    gAsserts.clear();
    EXPECT_FALSE(tokenizer.previousToken());
    ASSERT_EQ(gAsserts.size(), 1u);
    EXPECT_EQ(gAsserts[0], "Token too long.  Token started: (tok:/text.txt: 0)");
    EXPECT_STREQ(tokenizer.getToken(), "");
}

TEST(Tokenizer, LinesAndColumns)
{
    TextRoot root;
    Tokenizer tokenizer;
    root.open(tokenizer, "abc def");
    EXPECT_EQ(tokenizer.getLineAt(0), 0u);
    EXPECT_EQ(tokenizer.getLineAt(6), 0u);

    root.open(tokenizer, "ab \r\ncd \r\n  ef \ng");
    EXPECT_EQ(tokenizer.getLineAt(4), 0u);
    EXPECT_EQ(tokenizer.getLineAt(5), 1u);
    EXPECT_EQ(tokenizer.getLineAt(12), 2u);
    EXPECT_EQ(tokenizer.getLineAt(16), 3u);
    EXPECT_EQ(tokenizer.getLineAt(6, 1, 2), 1u);
    tokenizer.nextToken();
    tokenizer.nextToken();
    tokenizer.nextToken();
    ASSERT_STREQ(tokenizer.getToken(), "ef");
    EXPECT_EQ(tokenizer.getCurrentLine(), 2u);
    // Columns count from 0: two spaces stand before ef.
    EXPECT_EQ(tokenizer.getTokenColumn(), 2u);
}

TEST(Tokenizer, TokenIsCurrentHoldsOneCall)
{
    TextRoot root;
    Tokenizer tokenizer;
    root.open(tokenizer, "a b c");
    tokenizer.nextToken();
    // Makes the next nextToken deliver "a" again. The mark is used up by that call, so the one
    // after moves on to "b".
    tokenizer.setTokenIsCurrent(true);
    EXPECT_TRUE(tokenizer.nextToken());
    EXPECT_STREQ(tokenizer.getToken(), "a");
    EXPECT_TRUE(tokenizer.nextToken());
    EXPECT_STREQ(tokenizer.getToken(), "b");
    EXPECT_TRUE(tokenizer.rewind());
    EXPECT_STREQ(tokenizer.getNextToken(), "a");
    EXPECT_FALSE(tokenizer.openFile("tok:/missing.txt"));
}
