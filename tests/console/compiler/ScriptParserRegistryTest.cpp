/*
 * Checks which parser entry a file name selects, and that the default entry can scan and parse a
 * text through its function pointers.
 */
#include <gtest/gtest.h>

#include "console/compiler/scriptParserRegistry.h"

TEST(ScriptParserRegistry, LooksUpByExtensionWithoutCase)
{
    ScriptParserRegistry::clear();
    const ScriptParserEntry* quenor = ScriptParserRegistry::lookup(nullptr);
    ASSERT_NE(quenor, nullptr);
    EXPECT_STREQ(quenor->extension, "cs");
    ASSERT_NE(quenor->parse, nullptr);

    // lookup() returns the very address given to add(), so gui must outlive its registration; the
    // clear() below ends it.
    ScriptParserEntry gui;
    gui.extension = "gui";
    ScriptParserRegistry::add(&gui);
    struct Case
    {
        const char* name;
        const ScriptParserEntry* expected;
    };
    // Only an extension in the last path part counts, and anything unmatched gets the default
    // entry.
    const Case cases[] = {
        {"main.cs", quenor}, {"MAIN.CS", quenor}, {"noextension", quenor},
        {"a.txt", quenor},   {"art/x.GUI", &gui}, {"dir.gui/file", quenor},
        {"", quenor},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptParserRegistry::lookup(c.name), c.expected) << c.name;

    ScriptParserRegistry::clear();
    EXPECT_EQ(ScriptParserRegistry::lookup("x.gui"), quenor);
}

TEST(ScriptParserRegistry, DefaultEntryParsesQuenorScript)
{
    const ScriptParserEntry* quenor = ScriptParserRegistry::lookup("a.cs");
    quenor->setScanBuffer("$x = 1;", "a.cs");
    quenor->restart();
    EXPECT_EQ(quenor->parse(), 0);
    EXPECT_STREQ(quenor->getCurrentFile().c_str(), "a.cs");
    EXPECT_EQ(quenor->getCurrentLine(), 1);
}
