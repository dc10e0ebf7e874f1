/*
 * Checks the table that gives texts numeric ids and counts who uses them, and the NetStringRef
 * values that hold such ids. An entry carries an engine count and a script count and is freed once
 * both are 0; its id and text space are then used again. Expansion writes a tag prefix with the
 * id, then the text with its %n arguments filled in, cut to a fixed buffer. Most tests use a table
 * of their own, while the NetStringRef test works on the shared one.
 */
#include "sim/netStringTable.h"

#include <gtest/gtest.h>

#include <string>

#include "support/logCapture.h"

namespace
{
// Returning the buffer as a string relies on expandTagged ending it with a zero, also when the
// text is cut. With argc 0 the argument array may be null.
std::string expand(const NetStringTable& table, std::uint32_t id, std::uint32_t argc, const char* const* argv)
{
    char out[NetStringTable::ExpandBufferSize];
    table.expandTagged(out, id, argc, argv);
    return out;
}

// For id 2 this is the marker character followed by "2" and a space.
std::string tagPrefix(std::uint32_t id)
{
    return std::string(1, NetStringTable::TagMarker) + std::to_string(id) + " ";
}
} // namespace

TEST(NetStringTable, SameTextSharesIdAndCaseMatters)
{
    NetStringTable table;
    const std::uint32_t abc = table.addString("abc");
    EXPECT_EQ(abc, 1u);
    EXPECT_EQ(table.addString("abc"), abc);
    // Adding a text again takes another engine reference, so each addString needs its own release.
    EXPECT_EQ(table.getEngineCount(abc), 2u);
    const std::uint32_t upper = table.addString("ABC");
    EXPECT_NE(upper, abc);
    EXPECT_STREQ(table.lookup(upper), "ABC");
    EXPECT_STREQ(table.lookup(abc), "abc");
    EXPECT_EQ(table.lookup(0), nullptr);
    EXPECT_EQ(table.lookup(99999), nullptr);
}

TEST(NetStringTable, GrowsWhenTheLastFreeEntryIsTaken)
{
    NetStringTable table;
    EXPECT_EQ(table.getCapacity(), 16u);
    EXPECT_EQ(table.getFirstFree(), 1u);
    // Id 0 is never handed out, so a capacity of 16 leaves ids 1 to 15. Fourteen texts leave one
    // entry free; the fifteenth takes it and the table doubles to 32 at once, not at the next
    // addition.
    for (std::uint32_t i = 1; i <= 14; ++i)
        EXPECT_EQ(table.addString(("text" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(table.getCapacity(), 16u);
    EXPECT_EQ(table.addString("text15"), 15u);
    EXPECT_EQ(table.getCapacity(), 32u);
    EXPECT_EQ(table.getFirstFree(), 16u);
    EXPECT_EQ(table.addString("text16"), 16u);
    // Entries added before the growth must keep their ids and texts.
    for (std::uint32_t i = 1; i <= 16; ++i)
        EXPECT_EQ(table.lookup(i), "text" + std::to_string(i));
}

TEST(NetStringTable, FreedIdIsHandedOutNext)
{
    NetStringTable table;
    table.addString("keep");
    const std::uint32_t id = table.addString("gone");
    // The second argument picks the count to lower: false for the engine's, true for the script's.
    // The freed id 2 must come back before the unused 3.
    table.releaseString(id, false);
    EXPECT_EQ(table.lookup(id), nullptr);
    EXPECT_EQ(table.addString("other"), id);
    EXPECT_STREQ(table.lookup(id), "other");
    // The freed text is no longer found under its own name.
    EXPECT_NE(table.addString("gone"), id);
}

TEST(NetStringTable, ScriptReferenceKeepsTextAlone)
{
    NetStringTable table;
    const std::uint32_t id = table.addString("scripted");
    EXPECT_TRUE(table.holdScriptString(id));
    // This drops the engine's only reference. The script's reference keeps the entry until it is
    // released too.
    table.releaseString(id, false);
    EXPECT_STREQ(table.lookup(id), "scripted");
    EXPECT_EQ(table.getEngineCount(id), 0u);
    EXPECT_EQ(table.getScriptCount(id), 1u);
    table.releaseString(id, true);
    EXPECT_EQ(table.lookup(id), nullptr);
}

TEST(NetStringTable, ScriptReleaseErrors)
{
    NetStringTable table;
    const std::uint32_t id = table.addString("engineOnly");
    test::LogCapture log;
    // Script never held this text, so the release is refused with an error and must not take the
    // engine's reference instead.
    table.releaseString(id, true);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "removeTaggedString failed!  Ref count is already 0 for string: engineOnly"));
    EXPECT_EQ(table.getEngineCount(id), 1u);
    EXPECT_STREQ(table.lookup(id), "engineOnly");

    // The error above would otherwise spoil the check that the log stays empty.
    log.clear();
    // Ids not in use, beyond the table or 0: nothing happens and nothing is said.
    for (const std::uint32_t bad : {0u, id + 1, 5000u, 0xFFFFFFFFu})
    {
        // With one text in the table, id + 1 is 2, a free entry inside the capacity of 16, while
        // 5000 lies beyond it.
        table.releaseString(bad, true);
        table.releaseString(bad, false);
        EXPECT_FALSE(table.holdString(bad));
        EXPECT_FALSE(table.holdScriptString(bad));
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(table.getEngineCount(id), 1u);
}

TEST(NetStringTable, ExpandTagged)
{
    NetStringTable table;
    const std::uint32_t format = table.addString("Hi %1, %2%%");
    const std::uint32_t x = table.addString("x");
    const std::string xTag = expand(table, x, 0, nullptr);
    EXPECT_EQ(xTag, tagPrefix(x) + "x");

    // An argument that is itself an expanded tag loses its prefix: only the "x" of xTag arrives in
    // the output. The array borrows xTag's characters, so xTag has to outlive the calls.
    const char* args[] = {"Bob", xTag.c_str()};
    EXPECT_EQ(expand(table, format, 2, args), tagPrefix(format) + "Hi Bob, x%");

    struct Case
    {
        const char* text;
        std::uint32_t argc;
        const char* expected;
    };
    const char* ab[] = {"a", "b"};
    // A % before anything but 1 to 9 is dropped and the next character kept, so "%a%" gives "a"
    // and "%0" gives "0"; a % at the end vanishes. A number above argc expands to nothing, as "%3"
    // does with two arguments.
    const Case cases[] = {
        {"%3 gone", 2, " gone"}, {"%1%2", 2, "ab"}, {"100%", 2, "100"},  {"%a%", 2, "a"},
        {"%0", 2, "0"},          {"%9", 0, ""},     {"none", 2, "none"}, {"%2%1%1", 2, "baa"},
    };
    for (const Case& c : cases)
    {
        const std::uint32_t id = table.addString(c.text);
        EXPECT_EQ(expand(table, id, c.argc, ab), tagPrefix(id) + c.expected) << c.text;
    }

    // An id without a text still gets its prefix, followed by a placeholder.
    EXPECT_EQ(expand(table, 0, 0, nullptr), tagPrefix(0) + "<NULL>");
    EXPECT_EQ(expand(table, 9999, 0, nullptr), tagPrefix(9999) + "<NULL>");
}

TEST(NetStringTable, ExpandTaggedStopsAtTheBufferEnd)
{
    NetStringTable table;
    const std::string longText(2000, 'y');
    const std::uint32_t id = table.addString(longText.c_str());
    // The size includes the tag prefix, and the last byte of the buffer is left for the
    // terminating zero.
    EXPECT_EQ(expand(table, id, 0, nullptr).size(), NetStringTable::ExpandBufferSize - 1);

    // Here the overflow comes from the arguments rather than from the text itself, so their
    // copying must keep to the same limit.
    const std::uint32_t format = table.addString("%1%1");
    const char* args[] = {longText.c_str()};
    const std::string out = expand(table, format, 1, args);
    EXPECT_EQ(out.size(), NetStringTable::ExpandBufferSize - 1);
    EXPECT_EQ(out.substr(0, tagPrefix(format).size()), tagPrefix(format));
}

TEST(NetStringTable, FreedTextSpaceIsReused)
{
    NetStringTable table;
    const std::string padding(200, 'p');
    // Far more text passes through than one pool block holds, but never more
    // than one string is live at once.
    for (int i = 0; i < 5000; ++i)
    {
        const std::uint32_t id = table.addString((padding + std::to_string(i)).c_str());
        EXPECT_STREQ(table.lookup(id), (padding + std::to_string(i)).c_str());
        table.releaseString(id, false);
    }
    // Each text is over 200 characters, so more than a million pass through in total. One block
    // and the first 16 entries are enough only if each release gives back both text space and id.
    EXPECT_EQ(table.getPoolBlockCount(), 1u);
    EXPECT_EQ(table.getCapacity(), 16u);
}

TEST(NetStringRef, CountsFollowTheValues)
{
    // The shared table may hold other texts, so the test uses texts of its own and doesn't rely on
    // a particular id.
    NetStringTable& table = NetStringTable::get();
    std::uint32_t id = 0;
    {
        NetStringRef a("NetStringRefTestText");
        id = a.getIndex();
        ASSERT_NE(id, 0u);
        EXPECT_EQ(table.getEngineCount(id), 1u);
        NetStringRef b(a);
        EXPECT_EQ(table.getEngineCount(id), 2u);
        EXPECT_TRUE(a == b);
        NetStringRef c(id);
        EXPECT_EQ(table.getEngineCount(id), 3u);
        NetStringRef& alias = c;
        // Assigning a reference to itself must leave the count at 3, neither losing its hold nor
        // adding one.
        c = alias;
        EXPECT_EQ(table.getEngineCount(id), 3u);
        NetStringRef other("NetStringRefTestOther");
        // The assignment gives up b's hold on the first text, from 3 to 2, and takes one on the
        // other.
        b = other;
        EXPECT_EQ(table.getEngineCount(id), 2u);
        EXPECT_STREQ(b.getString(), "NetStringRefTestOther");
        EXPECT_FALSE(a == b);
    }
    // The remaining holders went out of scope, so the count reached 0 and the entry was freed.
    EXPECT_EQ(table.lookup(id), nullptr);

    // A reference made from an id not in use holds nothing.
    const NetStringRef stray(id);
    EXPECT_TRUE(stray.isNull());
    EXPECT_EQ(stray.getString(), nullptr);
    // The u matters: a plain 0 could also convert to a null pointer and so fit the constructor
    // that takes a text.
    const NetStringRef none(0u);
    EXPECT_TRUE(none.isNull());
}
