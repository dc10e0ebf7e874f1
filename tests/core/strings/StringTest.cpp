/*
 * Checks when String shares a buffer, when it makes a new one and what text its operations give.
 * Sharing is seen from outside: two Strings hold one buffer when their c_str() pointers are equal,
 * and bufferOf() reaches the reference count behind that pointer. Where many inputs matter, a test
 * walks a local table of cases and builds fresh objects for each row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "core/strings/textBuilder.h"
#include "core/util/str.h"

namespace
{
// Steps back one StringData header from the characters, which relies on the text lying directly
// after its header. For a counted buffer the pointer is good only while some String still holds
// it.
const String::StringData* bufferOf(const String& s)
{
    return reinterpret_cast<const String::StringData*>(s.c_str()) - 1;
}

std::vector<std::string> toStdStrings(const Vector<String>& pieces)
{
    std::vector<std::string> out;
    for (const String& piece : pieces)
        out.emplace_back(piece.c_str());
    return out;
}
} // namespace

TEST(String, EmptyTextsShareTheOneEmptyBuffer)
{
    const String fromEmpty("");
    const String fromNull(static_cast<const char*>(nullptr));
    const String fromCount("abc", 0);
    const String fromDefault;
    for (const String* s : {&fromEmpty, &fromNull, &fromCount, &fromDefault})
    {
        EXPECT_TRUE(s->isEmpty());
        EXPECT_EQ(s->c_str(), String::EmptyString.c_str());
        // A count of -1 marks a buffer that is not counted; interned text shows the same value.
        EXPECT_EQ(bufferOf(*s)->refCount, -1);
        EXPECT_EQ(s->length(), 0u);
        EXPECT_EQ(s->size(), 1u);
    }
    EXPECT_EQ(String::EmptyString.utf16()[0], 0);
    EXPECT_TRUE(String::isEmpty(nullptr));
    EXPECT_TRUE(String::isEmpty(""));
    EXPECT_FALSE(String::isEmpty("a"));
    EXPECT_TRUE(String("abc").substr(1, 0).isEmpty());
    EXPECT_TRUE(String("abc").erase(0, 3).isEmpty());
}

TEST(String, CopiesShareOneBuffer)
{
    const String a("hello");
    EXPECT_EQ(bufferOf(a)->refCount, 1);
    {
        const String b(a);
        String c;
        c = b;
        EXPECT_EQ(b.c_str(), a.c_str());
        EXPECT_EQ(c.c_str(), a.c_str());
        EXPECT_EQ(bufferOf(a)->refCount, 3);
    }
    EXPECT_EQ(bufferOf(a)->refCount, 1);

    // Shares a's buffer at first, giving a count of 2; the append moves d to its own buffer and
    // the count falls back to 1.
    String d(a);
    d += "!"; // editing never touches the shared buffer
    EXPECT_STREQ(a.c_str(), "hello");
    EXPECT_STREQ(d.c_str(), "hello!");
    EXPECT_EQ(bufferOf(a)->refCount, 1);

    String self("x");
    // The source points into self's own buffer, so releasing that buffer before reading the source
    // would leave a dangling pointer.
    self = self.c_str(); // assigning its own text keeps the buffer
    EXPECT_STREQ(self.c_str(), "x");
}

TEST(String, ConcatenatingWithEmptySharesTheOtherBuffer)
{
    const String a("abc");
    const String joined = a + String::EmptyString;
    EXPECT_EQ(joined.c_str(), a.c_str());
    EXPECT_EQ(bufferOf(a)->refCount, 2);
    // The temporary result dies at the end of the statement, but a still holds the buffer. The
    // count of 2 is therefore checked before this line, with a and joined as the holders.
    EXPECT_EQ((String() + a).c_str(), a.c_str());
    EXPECT_EQ((a + "").c_str(), a.c_str());
    EXPECT_EQ(("" + a).c_str(), a.c_str());
    EXPECT_STREQ((String() + "xy").c_str(), "xy");
    EXPECT_STREQ((a + "de").c_str(), "abcde");
    EXPECT_STREQ(("de" + a).c_str(), "deabc");
    EXPECT_STREQ((a + 'z').c_str(), "abcz");
    EXPECT_STREQ((a + String("12")).c_str(), "abc12");

    String b;
    b += "";
    EXPECT_TRUE(b.isEmpty());
    b += a;
    EXPECT_NE(b.c_str(), a.c_str()); // a new buffer even when this String was empty
    EXPECT_STREQ(b.c_str(), "abc");
    b += '!';
    EXPECT_STREQ(b.c_str(), "abc!");
}

TEST(String, InterningIsCaseSensitiveAndPermanent)
{
    const String foo1 = String("Foo").intern();
    const String foo2 = String("Foo").intern();
    const String lower = String("foo").intern();
    EXPECT_TRUE(foo1.isInterned());
    EXPECT_EQ(foo1.c_str(), foo2.c_str());
    EXPECT_NE(foo1.c_str(), lower.c_str());
    EXPECT_EQ(bufferOf(foo1)->refCount, -1);
    EXPECT_TRUE(foo1.equal(lower, String::NoCase));
    EXPECT_FALSE(foo1 == lower);
    EXPECT_EQ(foo1.intern().c_str(), foo1.c_str());
    EXPECT_TRUE(foo1 == String("Foo"));

    const std::string big(20000, 'i'); // bigger than one chunk
    const String bigInterned = String(big.c_str()).intern();
    EXPECT_EQ(String(big.c_str()).intern().c_str(), bigInterned.c_str());
}

TEST(String, InterningFromSeveralThreadsGivesOneBuffer)
{
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them. No lock is needed.
    std::vector<const char*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = String("shared-by-threads").intern().c_str(); });
    for (std::thread& t : threads)
        t.join();
    for (const char* p : seen)
        EXPECT_EQ(p, seen[0]);
}

TEST(String, Utf16CopyIsMadeOnceAndSharedAcrossThreads)
{
    // The object is const, yet its first utf16() call has to create the copy. Eight threads may
    // race to do so and must all get the same pointer.
    const String text("Caf\xC3\xA9");
    std::vector<const char16_t*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, &text, i] { seen[i] = text.utf16(); });
    for (std::thread& t : threads)
        t.join();
    for (const char16_t* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_EQ(std::u16string(seen[0]), u"Caf\u00E9");
    EXPECT_STREQ(String(u"Caf\u00E9").c_str(), "Caf\xC3\xA9");
    EXPECT_TRUE(String(u"").isEmpty());
}

TEST(String, EqualityAndHashes)
{
    const String a("Hello");
    const String b("hello");
    // Different texts may share a hash in general; this line holds for this pair. The next one is
    // a rule: texts equal without case must hash alike.
    EXPECT_NE(a.getHashCaseSensitive(), b.getHashCaseSensitive());
    EXPECT_EQ(a.getHashCaseInsensitive(), b.getHashCaseInsensitive());
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a.equal(b, String::NoCase));
    EXPECT_FALSE(a.equal(String("hell"), String::NoCase));
    EXPECT_TRUE(a == String("Hello"));
    EXPECT_TRUE(a != b);
    EXPECT_EQ(String::EmptyString.getHashCaseSensitive(), 0u);

    HashTable<String, int> table;
    table.insertUnique(a, 1);
    EXPECT_NE(table.find(String("Hello")), nullptr);
    EXPECT_EQ(table.find(b), nullptr);
    // Key traits must ignore case both in hashing and in comparing: with only one of the two, a
    // lookup of "hello" could miss the stored "Hello".
    HashTable<String, int, StringNoCaseKeyTraits> noCase;
    noCase.insertUnique(a, 1);
    EXPECT_NE(noCase.find(b), nullptr);
}

TEST(String, Compare)
{
    struct Case
    {
        const char* mine;
        const char* other;
        // Limits how many characters are compared; 0 means no limit. "abc" against "abd" is equal
        // for count 2 but smaller for count 0.
        std::uint32_t count;
        std::uint32_t mode;
        int sign;
    };
    // With Right the count is taken from the end: 4 compares ".png" with ".jpg", and 'p' sorts
    // after 'j', giving 1.
    const Case cases[] = {
        {"abc.png", "xyz.png", 4, String::Right, 0},
        {"abc.png", "xyz.PNG", 4, String::Right | String::NoCase, 0},
        {"abc.png", "xyz.jpg", 4, String::Right, 1},
        {"abc.png", "g", 4, String::Right, -1}, // shorter argument: never read before its start
        {"abc", "abd", 0, 0, -1},
        {"abc", "abd", 2, 0, 0},
        {"abc", "ab", 5, 0, 1},
        {"ABC", "abd", 2, String::NoCase, 0},
        {"ABC", "abd", 0, String::NoCase, -1},
        {"abc", "ABC", 0, String::NoCase, 0},
        {"ab", "abc", 0, String::NoCase, -1},
        {"", "", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Exactly sized copies let the sanitizer catch reads outside them.
        std::unique_ptr<char[]> other(new char[std::strlen(c.other) + 1]);
        std::strcpy(other.get(), c.other);
        const int result = String(c.mine).compare(other.get(), c.count, c.mode);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.mine << " vs " << c.other;
    }
    const String s("same");
    EXPECT_EQ(s.compare(s.c_str()), 0);
    EXPECT_EQ(s.compare(String(s)), 0);
}

TEST(String, OrderingIsNatural)
{
    // Digit runs compare as numbers, so 2 comes before 10, although a plain character comparison
    // would put '1' before '2'.
    EXPECT_TRUE(String("img2") < String("img10"));
    EXPECT_FALSE(String("img10") < String("img2"));
    EXPECT_TRUE(String("B") < String("a"));
}

TEST(String, StartsAndEndsWithIgnoreCase)
{
    const String s("Data/File.PNG");
    EXPECT_TRUE(s.startsWith("data/"));
    EXPECT_TRUE(s.endsWith(".png"));
    // The suffix has 24 characters and the text 13, so a match would have to begin before the
    // text.
    EXPECT_FALSE(s.endsWith("a-much-longer-suffix.png"));
    EXPECT_FALSE(s.startsWith("file"));
}

TEST(String, Find)
{
    const String s("a/b/c");
    // The slashes lie at offsets 1 and 3. With Right, a start of 0 does not limit the search, so
    // the last slash is found.
    EXPECT_EQ(s.find('/', 0, String::Right), 3u);
    EXPECT_EQ(s.find('/'), 1u);
    EXPECT_EQ(s.find('/', 2), 3u);
    EXPECT_EQ(s.find('x'), String::NPos);
    EXPECT_EQ(s.find('B', 0, String::NoCase), 2u);
    EXPECT_EQ(s.find("b/"), 2u);
    EXPECT_EQ(s.find("/", 0, String::Right), 3u);
    EXPECT_EQ(s.find(String("/C"), 0, String::NoCase), 3u);
    EXPECT_EQ(s.find("zz"), String::NPos);
    EXPECT_EQ(s.find("a", 99), String::NPos);
}

TEST(String, Split)
{
    struct Case
    {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Empty pieces are kept at the front and in the middle, but a separator at the very end adds
    // none: "a,,b," gives three pieces, not four. For "aaab" and "aab" the match at offset 0 fails
    // on its third character, so the search has to resume at offset 1.
    const Case cases[] = {
        {"a,,b,", ",", {"a", "", "b"}}, {"a::b::c", "::", {"a", "b", "c"}},
        {",a", ",", {"", "a"}},         {"", ",", {}},
        {"abc", ",", {"abc"}},          {"aaab", "aab", {"a"}}, // an occurrence overlapping a partial match
        {"a:b", "::", {"a:b"}},
    };
    for (const Case& c : cases)
    {
        Vector<String> out;
        String(c.text).split(c.separator, out);
        EXPECT_EQ(toStdStrings(out), c.pieces) << c.text;
    }
    Vector<String> out;
    String("a,,b,").split(",", out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[1].isEmpty());
}

TEST(String, Substr)
{
    const String hello("hello");
    EXPECT_STREQ(hello.substr(2).c_str(), "llo");
    EXPECT_TRUE(hello.substr(1, 0).isEmpty());
    EXPECT_STREQ(hello.substr(1, 3).c_str(), "ell");
    EXPECT_EQ(hello.substr(0).c_str(), hello.c_str());
    // Position 5 equals the length and is still valid; it leaves nothing to take.
    EXPECT_TRUE(hello.substr(5).isEmpty());
}

TEST(StringDeathTest, PositionsPastTheEndStopDebugBuildsAndClampOtherwise)
{
    // Makes the death-test child run the test binary anew instead of continuing from a bare fork,
    // which matters because other tests in this program start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const String hello("hello");
    // EXPECT_DEBUG_DEATH demands the death and its message in debug builds; in others it just runs
    // the statement, which must then return normally.
    EXPECT_DEBUG_DEATH(hello.substr(7), "String::substr - position 7");
    EXPECT_DEBUG_DEATH(hello.substr(3, 9), "String::substr - position 3 and count 9");
    EXPECT_DEBUG_DEATH(String(hello).erase(4, 5), "String::erase - position 4 and count 5");
    EXPECT_DEBUG_DEATH(String(hello).insert(9, "x", 1), "String::insert - position 9");
    EXPECT_DEBUG_DEATH(String(hello).replaceRange(2, 8, "x"),
                       "String::replaceRange - position 2 and count 8");
#ifndef QUENOR_DEBUG
    // Here ranges are clamped to the length of 5. Position 7 becomes 5 and leaves nothing, count 9
    // from position 3 becomes 2, and an insert at 9 lands at the end.
    EXPECT_TRUE(hello.substr(7).isEmpty());
    EXPECT_STREQ(hello.substr(3, 9).c_str(), "lo");
    EXPECT_STREQ(String(hello).erase(4, 5).c_str(), "hell");
    EXPECT_STREQ(String(hello).insert(9, "x", 1).c_str(), "hellox");
    EXPECT_STREQ(String(hello).replaceRange(2, 8, "x").c_str(), "hex");
#endif
}

TEST(String, Editing)
{
    // The calls below edit s in place, so each expected text builds on the one before it.
    String s("hello");
    EXPECT_STREQ(s.insert(0, "oh ", 3).c_str(), "oh hello");
    EXPECT_STREQ(s.insert(s.length(), String("!")).c_str(), "oh hello!");
    const char* before = s.c_str();
    s.insert(2, "xyz", 0);
    EXPECT_EQ(s.c_str(), before);
    EXPECT_STREQ(s.erase(0, 3).c_str(), "hello!");
    s.erase(1, 0);
    EXPECT_STREQ(s.c_str(), "hello!");
    EXPECT_STREQ(s.replaceRange(1, 4, "ipp").c_str(), "hipp!");
    // The replacement is s itself, so its text must be read before the old buffer is changed or
    // released. Replacing 'h' in "hipp!" gives "hipp!" followed by "ipp!".
    EXPECT_STREQ(s.replaceRange(0, 1, s).c_str(), "hipp!ipp!");
    EXPECT_TRUE(s.replaceRange(0, s.length(), "").isEmpty());
}

TEST(String, ReplaceCharacterCopiesOnlyWhenFound)
{
    String s("a\\b\\c");
    const String keep(s);
    s.replace('\\', '/');
    EXPECT_STREQ(s.c_str(), "a/b/c");
    EXPECT_STREQ(keep.c_str(), "a\\b\\c");
    const char* before = s.c_str();
    s.replace('x', 'y');
    EXPECT_EQ(s.c_str(), before);
}

TEST(String, ReplaceTextReplacesEveryOccurrence)
{
    const String source("abcab");
    String s(source);
    s.replace(String("ab"), String("x"));
    EXPECT_STREQ(s.c_str(), "xcx");
    EXPECT_STREQ(source.c_str(), "abcab");

    struct Case
    {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    // Matches are taken from left to right without overlap: in "aaa" the pair at offset 0 is
    // replaced and the last 'a' stays, giving "ba". An empty search text matches nowhere.
    const Case cases[] = {
        {"aaaa", "aa", "b", "bb"}, {"aaa", "aa", "b", "ba"},   {"abc", "x", "y", "abc"},
        {"abab", "ab", "", ""},    {"a.b", ".", "::", "a::b"}, {"abc", "", "z", "abc"},
        {"xx", "x", "xx", "xxxx"}, // inserted text is not searched again
    };
    for (const Case& c : cases)
        EXPECT_STREQ(String(c.text).replace(String(c.from), String(c.to)).c_str(), c.expected) << c.text;

    std::string many;
    std::string expected;
    for (int i = 0; i < 150; ++i)
    {
        many += "ab" + std::to_string(i);
        expected += "X" + std::to_string(i);
    }
    EXPECT_STREQ(String(many.c_str()).replace(String("ab"), String("X")).c_str(), expected.c_str());

    String unchanged("abc");
    const char* before = unchanged.c_str();
    unchanged.replace(String("q"), String("r"));
    EXPECT_EQ(unchanged.c_str(), before);
}

TEST(String, TrimAndCase)
{
    // The literal is two spaces, a tab, "ab c", a space and a line feed; the escape ends before
    // the 'a'.
    const String padded("  \tab c \n");
    EXPECT_STREQ(padded.trim().c_str(), "ab c");
    const String plain("abc");
    EXPECT_EQ(plain.trim().c_str(), plain.c_str());
    EXPECT_TRUE(String("   ").trim().isEmpty());
    EXPECT_STREQ(String("\xA0x\xA0").trim().c_str(), "\xA0x\xA0"); // high bytes are never white space
    EXPECT_STREQ(String("MiXed").toLower().c_str(), "mixed");
    EXPECT_STREQ(String("MiXed").toUpper().c_str(), "MIXED");
    EXPECT_TRUE(String().toUpper().isEmpty());
}

TEST(String, Formatting)
{
    EXPECT_STREQ(String::format("%s::%s", "Class", "method").c_str(), "Class::method");
    EXPECT_TRUE(String::format("%s", "").isEmpty());
    const std::string big(5000, 'b');
    EXPECT_EQ(String::format("%s!", big.c_str()).length(), 5001u);
    TextBuilder builder("n=%d", 5);
    EXPECT_STREQ(String(builder).c_str(), "n=5");
    EXPECT_STREQ(String::fromBool(true).c_str(), "true");
    EXPECT_STREQ(String::fromBool(false).c_str(), "false");
    // Both temporaries live until the end of the statement, so equal pointers prove one shared
    // buffer and not memory reused after a release.
    EXPECT_EQ(String::fromBool(true).c_str(), String::fromBool(true).c_str());
}

TEST(String, SplitTrailingNumber)
{
    struct Case
    {
        const char* name;
        const char* expected;
        std::int32_t number;
    };
    // Blanks around the number are dropped, and a '-' directly before the digits is its sign, with
    // or without a blank: "abc-5" gives "abc" and -5. A value too large for 32 bits becomes
    // 2147483647. Without digits the name comes back whole, even when it is all blanks.
    const Case cases[] = {
        {"abc12", "abc", 12},
        {"a7", "a", 7},
        {"abc -3", "abc", -3},
        {"abc 12", "abc", 12},
        {"123", "", 123},
        {"abc", "abc", -1},
        {"", "", -1},
        {"abc-5", "abc", -5},
        {"x9 ", "x", 9},
        {"   ", "   ", -1},
        {"n99999999999", "n", 2147483647},
        {"-4", "", -4},
    };
    for (const Case& c : cases)
    {
        std::int32_t number = -1;
        const String result = String::splitTrailingNumber(c.name, number);
        EXPECT_STREQ(result.c_str(), c.expected) << '"' << c.name << '"';
        EXPECT_EQ(number, c.number) << '"' << c.name << '"';
    }
    const String name("shared");
    std::int32_t number = 0;
    EXPECT_EQ(String::splitTrailingNumber(name, number).c_str(), name.c_str());
}

TEST(String, DumpStringMemStatsIsRegisteredWithoutArgumentBounds)
{
    // Walks the linked list of console registrations until the name matches. A record may have no
    // function name, so the null test has to precede strcmp().
    const ConsoleConstructor* record = ConsoleConstructor::getFirst();
    while (record != nullptr &&
           (record->mFuncName == nullptr || std::strcmp(record->mFuncName, "dumpStringMemStats") != 0))
        record = record->mNext;
    // ASSERT ends the test here on failure, because the checks below dereference record.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mClassName, nullptr);
    EXPECT_EQ(record->mMinArgs, 0);
    EXPECT_EQ(record->mMaxArgs, 0);
    EXPECT_NE(record->mVoidCallback, nullptr);
    EXPECT_STREQ(
        record->mUsage,
        "()@brief Dumps information about String memory usage\n\n@ingroup Debugging\n@ingroup Strings\n");
}
