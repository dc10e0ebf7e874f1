#include "core/strings/stringTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(StringTable, NullAndEmptyShareTheEmptyName)
{
    StringTable table;
    const InternedString empty = table.getEmptyName();
    ASSERT_FALSE(empty.isNull());
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(table.insert(nullptr), empty);
    EXPECT_EQ(table.insert(""), empty);
    EXPECT_EQ(table.insertn(nullptr, 4), empty);
    EXPECT_EQ(table.getEntryCount(), 1u);
}

TEST(StringTable, CaseBlindInsertKeepsFirstSpelling)
{
    StringTable table;
    const InternedString foo = table.insert("Foo");
    EXPECT_EQ(table.insert("FOO"), foo);
    EXPECT_EQ(table.insert("foo"), foo);
    EXPECT_STREQ(foo.c_str(), "Foo");
    EXPECT_EQ(table.getEntryCount(), 2u);
}

TEST(StringTable, CaseSensitiveInsertAddsSecondSpelling)
{
    StringTable table;
    const InternedString foo = table.insert("Foo");
    const InternedString lower = table.insert("foo", true);
    EXPECT_NE(lower, foo);
    EXPECT_STREQ(lower.c_str(), "foo");
    EXPECT_EQ(table.insert("foo", true), lower);
    EXPECT_EQ(table.insert("Foo", true), foo);
    EXPECT_EQ(table.lookup("FOO"), foo);
    EXPECT_EQ(table.insert("fOO"), foo);
}

TEST(StringTable, KnowsWhenATextHasTwoSpellings)
{
    StringTable table;
    table.insert("Foo");
    table.insert("Bar", true);
    table.insert("foo");
    table.insert("Foo", true);
    // Case-sensitive inserts of new texts or of the stored spelling add none.
    EXPECT_FALSE(table.hasCaseVariants());
    table.insert("BAR", true);
    EXPECT_TRUE(table.hasCaseVariants());
}

TEST(StringTable, GrowthKeepsEveryPointer)
{
    StringTable table;
    std::vector<std::string> names;
    std::vector<InternedString> entries;
    // The empty name is entry 1; entry 59 is the first above twice 29.
    for (int i = 0; i < 57; ++i)
    {
        names.push_back("name" + std::to_string(i));
        entries.push_back(table.insert(names.back().c_str()));
    }
    EXPECT_EQ(table.getEntryCount(), 58u);
    EXPECT_EQ(table.getBucketCount(), 29u);
    names.push_back("name57");
    entries.push_back(table.insert(names.back().c_str()));
    EXPECT_EQ(table.getEntryCount(), 59u);
    EXPECT_EQ(table.getBucketCount(), 115u);

    for (int i = 58; i < 5000; ++i)
    {
        names.push_back("Name" + std::to_string(i));
        entries.push_back(table.insert(names.back().c_str()));
    }
    EXPECT_EQ(table.getBucketCount(), 7339u);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_STREQ(entries[i].c_str(), names[i].c_str());
        EXPECT_EQ(table.lookup(names[i].c_str()), entries[i]);
        EXPECT_EQ(table.insert(names[i].c_str()), entries[i]);
    }
    EXPECT_EQ(table.lookup(""), table.getEmptyName());
}

TEST(StringTable, LookupNeverInserts)
{
    StringTable table;
    EXPECT_TRUE(table.lookup("missing").isNull());
    EXPECT_EQ(table.lookup("missing"), nullptr);
    EXPECT_EQ(table.getEntryCount(), 1u);
}

TEST(StringTable, LookupnMatchesExactLength)
{
    StringTable table;
    const InternedString abc = table.insert("ABC");
    table.insert("abcd");
    EXPECT_EQ(table.lookupn("abcdef", 3), abc);
    EXPECT_EQ(table.lookupn("abcdef", 2), nullptr);
    EXPECT_STREQ(table.lookupn("abcdef", 4).c_str(), "abcd");
    EXPECT_EQ(table.lookupn("abcdef", 5), nullptr);
}

TEST(StringTable, InsertnTakesThePrefix)
{
    StringTable table;
    const InternedString ab = table.insertn("abcdef", 2);
    EXPECT_STREQ(ab.c_str(), "ab");
    EXPECT_EQ(table.insert("AB"), ab);
    // A length past the terminator stops at the terminator.
    EXPECT_EQ(table.insertn("ab", 100), ab);
}

TEST(StringTable, InsertnAcceptsLongNames)
{
    StringTable table;
    const std::string longName(1000, 'x');
    const std::string text = longName + "tail";
    const InternedString entry = table.insertn(text.c_str(), longName.size());
    EXPECT_EQ(std::strlen(entry.c_str()), longName.size());
    EXPECT_EQ(std::string(entry.c_str()), longName);
    EXPECT_EQ(table.insert(longName.c_str()), entry);
    // Names differing only past 255 characters stay distinct.
    const std::string other = std::string(1000, 'x') + "y";
    EXPECT_NE(table.insertn(other.c_str(), other.size()), entry);
}

// An entry's length is its text's, however it was inserted: whole, cut
// short by a length or a terminator, long, empty, a second spelling, and
// after the table grew.
TEST(StringTable, LengthOfIsTheTextsLength)
{
    StringTable table;
    const std::string longName(300, 'q');
    const InternedString entries[] = {table.insert("$freeRow"),   table.insertn("abcdef", 2),
                                      table.insertn("ab\0cd", 5), table.insert(longName.c_str()),
                                      table.insert(""),           table.insert("$FREEROW", true)};
    for (int i = 0; i < 200; ++i)
        table.insert(("grow" + std::to_string(i)).c_str());
    for (const InternedString entry : entries)
        EXPECT_EQ(StringTable::lengthOf(entry), std::strlen(entry.c_str())) << entry.c_str();
    EXPECT_EQ(StringTable::lengthOf(InternedString()), 0u);
}

TEST(StringTable, HashIgnoresCase)
{
    struct Case
    {
        const char* a;
        const char* b;
    };
    const Case cases[] = {{"Foo", "fOO"}, {"", ""}, {"Some_Long_Name_42", "some_long_name_42"}};
    for (const Case& c : cases)
        EXPECT_EQ(StringTable::hashString(c.a), StringTable::hashString(c.b)) << c.a;

    EXPECT_EQ(StringTable::hashString(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(StringTable::hashString(""), 0u);
    // 'a' = 97: 97^2 = 9409; "ab" = (9409 * 2) ^ 98^2.
    EXPECT_EQ(StringTable::hashString("A"), 9409u);
    EXPECT_EQ(StringTable::hashString("ab"), (9409u * 2) ^ 9604u);
    // Bytes from 0x80 count as negative signed values: (0xFF - 256)^2 = 1.
    EXPECT_EQ(StringTable::hashString("\xff"), 1u);
    EXPECT_EQ(StringTable::hashStringn("abcdef", 2), StringTable::hashString("ab"));
    EXPECT_EQ(StringTable::hashStringn("ab", 10), StringTable::hashString("ab"));
}

TEST(StringTable, GlobalTableIsCreatedOnce)
{
    StringTable* first = StringTable::create();
    EXPECT_EQ(StringTable::create(), first);
    EXPECT_EQ(&StringTable::get(), first);
    EXPECT_EQ(StringTable::get().insert(nullptr), first->getEmptyName());
}

TEST(StringTable, GrowthKeepsFirstSpellingFirst)
{
    StringTable table;
    const InternedString upper = table.insert("Foo");
    const InternedString lower = table.insert("foo", true);
    for (int i = 0; i < 300; ++i)
        table.insert(("filler" + std::to_string(i)).c_str());
    EXPECT_GT(table.getBucketCount(), 115u);
    EXPECT_EQ(table.insert("FOO"), upper);
    EXPECT_EQ(table.lookup("fOo"), upper);
    EXPECT_EQ(table.insert("foo", true), lower);
}

namespace
{
struct NewTextWatch
{
    StringTable* table = nullptr;
    std::vector<std::string> seen;
    const char* insertFirst = nullptr;
};

bool watchNewText(void* context, const char* text, std::size_t length)
{
    auto* watch = static_cast<NewTextWatch*>(context);
    watch->seen.emplace_back(text, length);
    if (!watch->insertFirst)
        return false;
    watch->table->setNewTextListener(nullptr, nullptr);
    watch->table->insert(watch->insertFirst);
    return true;
}
} // namespace

TEST(StringTable, NewTextListenerHearsOnlyNewTextsAndMayInsertFirst)
{
    StringTable table;
    NewTextWatch watch;
    watch.table = &table;
    table.insert("Known");
    table.setNewTextListener(&watchNewText, &watch);
    EXPECT_EQ(table.getNewTextContext(), &watch);
    table.insert("KNOWN");
    table.insertn("Fresh!", 5);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0], "Fresh");

    // A listener that stores another spelling first decides the text returned.
    watch.insertFirst = "Spelled";
    EXPECT_STREQ(table.insert("SPELLED").c_str(), "Spelled");
    EXPECT_EQ(table.getNewTextContext(), nullptr);
    EXPECT_STREQ(table.insert("other").c_str(), "other");
    EXPECT_EQ(watch.seen.size(), 2u);
}
