#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "sim/netStringTable.h"
#include "support/logCapture.h"

namespace
{
class TaggedStrings : public ::testing::Test
{
protected:
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::uint32_t idOf(const std::string& tag)
    {
        EXPECT_EQ(tag[0], NetStringTable::TagMarker);
        return static_cast<std::uint32_t>(std::strtoul(tag.c_str() + 1, nullptr, 10));
    }

    test::ScriptEngine mEngine;
};
} // namespace

TEST_F(TaggedStrings, AddGetAndRemove)
{
    const std::string tag = eval("return addTaggedString(\"TsfHello\");");
    const std::uint32_t id = idOf(tag);
    NetStringTable& table = NetStringTable::get();
    EXPECT_EQ(table.getScriptCount(id), 1u);
    EXPECT_EQ(table.getEngineCount(id), 0u);
    EXPECT_EQ(eval("return getTaggedString(\"" + tag + "\");"), "TsfHello");
    EXPECT_EQ(eval("return getTaggedString(" + std::to_string(id) + ");"), "TsfHello");

    test::LogCapture log;
    // A tag text converts to 0, and -1 or 2^31 name no entry: all do nothing.
    eval("removeTaggedString(\"" + tag +
         "\"); removeTaggedString(-1); removeTaggedString(2147483648); "
         "removeTaggedString();");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_STREQ(table.lookup(id), "TsfHello");

    eval("removeTaggedString(" + std::to_string(id) + ");");
    EXPECT_EQ(table.lookup(id), nullptr);
    EXPECT_EQ(eval("return getTaggedString(\"" + tag + "\");"), "");
    EXPECT_EQ(eval("return getTaggedString(\"junk\");"), "");
}

TEST_F(TaggedStrings, RemovingAnEngineOnlyStringFails)
{
    const NetStringRef held("TsfEngineHeld");
    test::LogCapture log;
    eval("removeTaggedString(" + std::to_string(held.getIndex()) + ");");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "removeTaggedString failed!  Ref count is already 0 for string: TsfEngineHeld"));
    EXPECT_STREQ(held.getString(), "TsfEngineHeld");
}

TEST_F(TaggedStrings, BuildTaggedString)
{
    struct Case
    {
        const char* format;
        const char* args;
        const char* expected;
    };
    const Case cases[] = {
        {"TsfB %1 and %2", "\"x\", \"y\"", "TsfB x and y"},
        {"TsfB %1 then %2 end", "\"only\"", "TsfB only then "},
        {"TsfB %a 100%", "", "TsfB %a 100%"},
        {"TsfB %%1", "\"v\"", "TsfB %v"},
    };
    for (const Case& c : cases)
    {
        const std::string tag = eval(std::string("return addTaggedString(\"") + c.format + "\");");
        const std::string args = *c.args ? std::string(", ") + c.args : "";
        EXPECT_EQ(eval("return buildTaggedString(\"" + tag + "\"" + args + ");"), c.expected) << c.format;
        eval("removeTaggedString(" + std::to_string(idOf(tag)) + ");");
    }

    // Tag prefixes of arguments stay; an argument that does not fit stops the copy.
    const std::string inner = eval("return addTaggedString(\"TsfInner\");");
    const std::string outer = eval("return addTaggedString(\"TsfOuter%1\");");
    EXPECT_EQ(eval("return buildTaggedString(\"" + outer + "\", \"" + inner + "\");"), "TsfOuter" + inner);
    const std::string big(600, 'z');
    EXPECT_EQ(eval("return buildTaggedString(\"" + outer + "\", \"" + big + "\");"), "TsfOuter");
    EXPECT_EQ(eval("return buildTaggedString(\"junk\", \"a\");"), "");
    eval("removeTaggedString(" + std::to_string(idOf(inner)) + "); removeTaggedString(" +
         std::to_string(idOf(outer)) + ");");
}

TEST_F(TaggedStrings, TaggedLiteralsBecomeTags)
{
    Con::evaluateText("function tsfLiteral() { return 'TsfLiteral'; }");
    const std::string first = eval("return tsfLiteral();");
    const std::uint32_t id = idOf(first);
    EXPECT_STREQ(NetStringTable::get().lookup(id), "TsfLiteral");
    // The second run reads the rewritten literal: same tag, no new reference.
    const std::uint32_t count = NetStringTable::get().getEngineCount(id);
    EXPECT_EQ(eval("return tsfLiteral();"), first);
    EXPECT_EQ(NetStringTable::get().getEngineCount(id), count);
    EXPECT_EQ(eval("return getTaggedString(tsfLiteral());"), "TsfLiteral");
}
