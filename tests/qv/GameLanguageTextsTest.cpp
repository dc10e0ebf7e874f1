/*
 * Checks the two kinds of text GameLanguage holds: string collections read from numbered script
 * variables, and item names and descriptions read from XML files. Tests load through the C++
 * methods or the script functions and read the result back by collection name and index, or by
 * item id. Loaded texts stay in the object between calls, so several tests plant an entry first
 * and look whether a load replaced it, merged with it or left it alone. The captured log shows
 * which files or collections were refused.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/gameLanguage.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
std::string textsText(const String& value)
{
    return value.c_str();
}

class GameLanguageTexts : public ::testing::Test
{
protected:
    // Looking up an unknown name gives an empty collection and logs a warning, so a test that
    // expects the warning starts its capture before calling this.
    std::vector<std::string> collection(const char* name) const
    {
        std::vector<std::string> entries;
        for (const String& entry : mLanguage.getStringCollection(name).entries)
            entries.push_back(textsText(entry));
        return entries;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::MountedFolder mFolder{"langtexts"};
    GameLanguage mLanguage;
};

TEST_F(GameLanguageTexts, CollectionsEndAtTheFirstEmptyVariable)
{
    // The index is appended to the prefix and counts from 0, and reading stops at the first
    // variable without text. Here $LangMetal4 is not set yet, so four entries are stored.
    Con::evaluateText("$LangMetal0 = \"bronze\"; $LangMetal1 = \"iron\"; $LangMetal2 = \"steel\";"
                      "$LangMetal3 = \"mithril\";");
    test::call({"loadStringCollection", "Metal Names", "LangMetal"});
    EXPECT_EQ(collection("Metal Names"), (std::vector<std::string>{"bronze", "iron", "steel", "mithril"}));
    Con::evaluateText("$LangMetal4 = \"meteor\";");
    test::call({"loadStringCollection", "Metal Names", "LangMetal"});
    // A second load replaces the collection instead of adding to it: five entries, not nine.
    EXPECT_EQ(collection("Metal Names").size(), 5u);
    EXPECT_EQ(textsText(mLanguage.getCollectionString("Metal Names", 4)), "meteor");
    // Indexes run from 0 to 4 here. One past the end and a negative one both give an empty text.
    EXPECT_EQ(textsText(mLanguage.getCollectionString("Metal Names", 5)), "");
    EXPECT_EQ(textsText(mLanguage.getCollectionString("Metal Names", -1)), "");

    // An empty reload keeps what was there and says so.
    test::LogCapture log;
    // No variable with index 0 exists for this prefix, so the scan ends at once with nothing to
    // store.
    test::call({"loadStringCollection", "Metal Names", "LangNoSuchPrefix"});
    EXPECT_TRUE(log.contains(
        "Warning: GameLanguage::loadStringCollection - string collection Metal Names is empty."));
    EXPECT_EQ(collection("Metal Names").size(), 5u);
}

TEST_F(GameLanguageTexts, CollectionNamesIgnoreWhiteSpaceButNotCase)
{
    Con::evaluateText("$LangSkill0 = \"dagger\";");
    mLanguage.loadStringCollection("Skill Names", "LangSkill");
    // White space is taken out of the name on both sides, so what was stored as "Skill Names" is
    // found as "SkillNames". In "skill names" the letters still differ in case, so that lookup
    // fails.
    EXPECT_EQ(collection("SkillNames"), std::vector<std::string>{"dagger"});
    test::LogCapture log;
    EXPECT_TRUE(collection("skill names").empty());
    EXPECT_TRUE(log.contains(
        "Warning: GameLanguage::getStringCollection - string collection skill names not found."));
}

TEST_F(GameLanguageTexts, BadCollectionArgumentsStoreNothing)
{
    test::LogCapture log;
    test::call({"loadStringCollection", "", "a"});
    EXPECT_TRUE(log.contains("Warning: GameLanguage::loadStringCollection - invalid parameters."));
    // A null prefix can be passed from C++ only, so this half of the check bypasses the script
    // function.
    mLanguage.loadStringCollection("Named", nullptr);
    EXPECT_TRUE(mLanguage.mStringCollections.empty());

    // The prefix names variables; it is never run.
    test::call({"loadStringCollection", "Injected", "x0; $languageInjected = 1; return $y"});
    EXPECT_STREQ(Con::getVariableText("$languageInjected"), "");
    // The whole text is taken as the start of a variable name. No such variable holds anything, so
    // the collection is empty and is not stored.
    EXPECT_TRUE(mLanguage.mStringCollections.empty());
}

// Each entry tries a rule of its own. The root is lower case here and capitalised in other tests,
// the entry's tag may be Item or Entry, and Name and Desc match in any case. An id is read as the
// number at its start: "12abc" gives 12, " 7" and "+7" both give 7, and "x" gives 0.
const char* const kItemTexts = "<?xml version=\"1.0\"?>\r\n"
                               "<language>\r\n"
                               "  <Item ID=\"12abc\"><Name>Sword</Name><Desc>Sharp</Desc></Item>\n"
                               "  <Item><Name>No id</Name></Item>\n"
                               "  <Entry ID=\" 7\"><NAME>First</NAME><Desc>One</Desc></Entry>\n"
                               "  <Entry ID=\"+7\"><Name>Second</Name></Entry>\n"
                               "  <Item ID=\"99999999999\"><Name>Big</Name></Item>\n"
                               "  <Item ID=\"-99999999999\"><Name>Small</Name></Item>\n"
                               "  <Item ID=\"x\"><Name>Zero</Name><Other>ignored</Other></Item>\n"
                               "  <Item ID=\"5\"><Name><b>bold</b></Name><desc><![CDATA[raw <text>]]></desc>"
                               "<Name>Later</Name></Item>\n"
                               "</language>\n";

TEST_F(GameLanguageTexts, ItemTextFilesFollowTheirEntryRules)
{
    mFolder.write("items.german.xml", kItemTexts);
    ASSERT_TRUE(mLanguage.loadItemsText("items.german.xml", true));
    struct Expected
    {
        std::int32_t id;
        const char* name;
        const char* desc;
    };
    const Expected expected[] = {
        {12, "Sword", "Sharp"},
        // The second entry of an id replaces the first whole.
        {7, "Second", ""},
        // Beyond 32 bits the id saturates instead of wrapping onto another.
        {INT32_MAX, "Big", ""},
        {INT32_MIN, "Small", ""},
        {0, "Zero", ""},
        {5, "Later", "raw <text>"},
    };
    // Eight entries leave six texts: the one without an ID is skipped, and the two with id 7 share
    // one place.
    EXPECT_EQ(mLanguage.mItemTexts.size(), std::size(expected));
    for (const Expected& item : expected)
    {
        EXPECT_EQ(textsText(mLanguage.getItemName(item.id)), item.name) << item.id;
        EXPECT_EQ(textsText(mLanguage.getItemDescription(item.id)), item.desc) << item.id;
    }
    // 99999999999 cut down to 32 bits is 99999999999 - 23 * 4294967296 = 1215752191, the id a
    // wrapping conversion would have stored.
    EXPECT_EQ(mLanguage.mItemTexts.count(1215752191), 0u) << "the wrapped id";
    EXPECT_EQ(textsText(mLanguage.getItemName(404)), "");
}

TEST_F(GameLanguageTexts, BadItemTextFilesLeaveTheTextsAlone)
{
    // This entry stands for texts loaded earlier. It must survive each refused file below.
    mLanguage.mItemTexts[1] = {"kept", "kept"};
    struct Case
    {
        const char* label;
        std::string bytes;
        /// Why the parser refused the file; null for good XML of another kind.
        const char* reason;
    };
    std::string deep;
    // The elements are opened and not closed, so the nesting is 100000 deep. The parser must give
    // up at its limit rather than recurse until the stack runs out.
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // The mismatched row's position can be counted: on the second line the Item tag takes 13
    // columns, the Name tag 6 and the "x" one, so the wrong end tag starts at column 21. The
    // binary row passes its length, 16 with the closing null, because a plain conversion would
    // stop at the null byte in front.
    const Case cases[] = {
        {"not XML", "just some words", "Error document empty"},
        {"another root", "<Items><Item ID=\"2\"><Name>x</Name></Item></Items>", nullptr},
        {"unclosed", "<Language>\n  <Item ID=\"2\"><Name>x</Name>", "Error reading Element value"},
        {"mismatched", "<Language>\n<Item ID=\"2\"><Name>x</Desc></Item></Language>",
         "line 2, column 21: Error reading end tag"},
        {"deep nesting", "<Language>" + deep, "Elements are nested too deeply"},
        {"binary", std::string("\x00\xff\xfe<Language>\x01\x02", 16), "Error document empty"},
        {"empty", "", "Error document empty"},
    };
    for (const Case& c : cases)
    {
        mFolder.write("bad.xml", c.bytes);
        test::LogCapture log;
        // The second argument asks for the old texts to be cleared, yet they must stay: clearing
        // has to wait until the file is accepted.
        EXPECT_FALSE(mLanguage.loadItemsText("bad.xml", true)) << c.label;
        ASSERT_EQ(mLanguage.mItemTexts.size(), 1u) << c.label;
        std::vector<std::string> lines;
        for (const test::LoggedLine& line : log.lines())
            lines.push_back(line.text);
        std::vector<std::string> expected;
        // Well-formed XML with another root is refused without a message, so that row expects an
        // empty log.
        if (c.reason)
            expected.push_back(
                std::string("Warning: GameLanguage::loadItemsText - bad.xml is refused: it is not XML (") +
                c.reason + ").");
        EXPECT_EQ(lines, expected) << c.label;
    }
    EXPECT_FALSE(mLanguage.loadItemsText("missing.xml", true));
    EXPECT_EQ(textsText(mLanguage.getItemName(1)), "kept");

    // A large file is read whole.
    const std::string longName(10 * 1024 * 1024, 'n');
    mFolder.write("large.xml", "<Language><I ID=\"3\"><Name>" + longName + "</Name></I></Language>");
    // With false as the second argument the file is merged into the texts, so id 1 is still there
    // afterwards.
    ASSERT_TRUE(mLanguage.loadItemsText("large.xml", false));
    EXPECT_EQ(mLanguage.getItemName(3).length(), longName.size());
    EXPECT_EQ(textsText(mLanguage.getItemName(1)), "kept");
}

TEST_F(GameLanguageTexts, EachRegisteredFileFallsBackToEnglish)
{
    mFolder.write("a.german.xml", "<Language><I ID=\"1\"><Name>Schwert</Name></I></Language>");
    // The second file exists in English only and repeats id 1, so the result shows both the
    // fallback and which file wins.
    mFolder.write("b.english.xml", "<Language><I ID=\"2\"><Name>Shield</Name></I>"
                                   "<I ID=\"1\"><Name>Sword</Name></I></Language>");
    mLanguage.mItemTexts[9] = {"old", ""};
    for (const char* name : {"a.*.xml", "b.*.xml", "c.*.xml", "a.*.xml"})
        test::call({"addLocalizableItemText", name});
    EXPECT_EQ(mLanguage.mItemsTextFiles.size(), 3u) << "a file registered twice is loaded once";

    mLanguage.mLanguage = "german";
    test::LogCapture log;
    test::call({"LoadLocalizableText"});
    std::vector<std::string> lines;
    for (const test::LoggedLine& line : log.lines())
        lines.push_back(line.text);
    // The first file loads in German and says nothing. The second warns once and then loads in
    // English. The third warns for German and again for English, which makes three lines.
    EXPECT_EQ(
        lines,
        (std::vector<std::string>{
            "Warning: GameLanguage::LoadLocalizableText - couldn't load items text for language german.",
            "Warning: GameLanguage::LoadLocalizableText - couldn't load items text for language german.",
            "Warning: GameLanguage::LoadLocalizableText - couldn't load items text even for English.",
        }));
    // The files are merged, a later one winning the ids it shares; the
    // first one loaded cleared the texts of the language before.
    EXPECT_EQ(textsText(mLanguage.getItemName(1)), "Sword");
    EXPECT_EQ(textsText(mLanguage.getItemName(2)), "Shield");
    EXPECT_EQ(mLanguage.mItemTexts.count(9), 0u);
}

TEST_F(GameLanguageTexts, AFirstFileMissingInBothLanguagesKeepsTheOldTexts)
{
    mFolder.write("b.english.xml", "<Language><I ID=\"2\"><Name>Shield</Name></I></Language>");
    mLanguage.addItemsTextFile("missing.*.xml");
    mLanguage.addItemsTextFile("b.*.xml");
    mLanguage.mItemTexts[9] = {"old", ""};
    mLanguage.mLanguage = "english";
    test::LogCapture log;
    // The first file is missing, so one warning is logged, and the second is then merged. Clearing
    // belongs to the first registered file and not to the first that loads, which is why id 9 is
    // kept.
    mLanguage.LoadLocalizableText();
    // English is not tried twice.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(textsText(mLanguage.getItemName(9)), "old");
    EXPECT_EQ(textsText(mLanguage.getItemName(2)), "Shield");

    // Before any switch the language is empty: the English files still load.
    mLanguage.mLanguage = "";
    log.clear();
    mLanguage.LoadLocalizableText();
    EXPECT_TRUE(
        log.contains("Warning: GameLanguage::LoadLocalizableText - couldn't load items text for language ."));
    EXPECT_EQ(textsText(mLanguage.getItemName(2)), "Shield");
}
} // namespace
