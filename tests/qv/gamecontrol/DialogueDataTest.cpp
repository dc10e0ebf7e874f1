// Dialogue files: which file of which folder and language is read, and how
// its elements become parts and answers; bad files fail without reading on.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "../character/characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "core/stream/memStream.h"
#include "support/logCapture.h"
#include "support/dialogueFile.h"

namespace dialogue_data_test
{
// Writes dialogue files into a mounted folder, loads them by name and compares the manager's
// parsed data with the text. The tests cover the mapping of elements to fields, the choice of
// language and folder, refused input, extreme values and reading straight from a stream. Loads
// replace the manager's single data object, so data() always shows the latest attempt, even a
// failed one.
class DialogueData : public test::CharacterGame
{
protected:
    // The language is global state, so it is cleared for later tests.
    ~DialogueData() override { GameLanguage::get()->mLanguage = String(); }

    bool load(const char* name) { return CDialogueManager::get()->loadDialogueData(String(name)); }
    const DlgData& data() const { return CDialogueManager::get()->mData; }

    test::MountedFolder mFolder{"dialoguedata"};
};

TEST_F(DialogueData, EveryElementReachesItsFieldWhateverTheCaseOfItsName)
{
    // The header mixes letter cases on purpose of the name matching, and " 12x" must read as 12:
    // the leading space is skipped and the number ends at the x.
    const std::string header = "<dlg_name>Whole</dlg_name><DEF_LINK> 12x</DEF_LINK>"
                               "<def_speaker_name>Osric</def_speaker_name><def_portrait>m03</def_portrait>"
                               "<Conditions><c>$a</c><c><b>not text</b></c><c>$b</c></Conditions>"
                               "<links><l>4</l><l>-5</l></links><unknown>x</unknown>";
    const std::string answer =
        "<answer><text>Go</text><def_link>3</def_link><checkOnAppear>$x</checkOnAppear>"
        "<checksOnClick><c>$y</c></checksOnClick><scriptsOnClick><s>a();</s><s>b();</s></scriptsOnClick>"
        "<linksOnClick><l>9</l></linksOnClick></answer>";
    // Among the load scripts, the string elements are taken in either case, while the script
    // element between them must be skipped.
    const std::string part = "<part><UID>7</UID><portrait>p</portrait><speaker_name>S</speaker_name>"
                             "<npc_text>Hi</npc_text><onLoadScripts><string>one();</string>"
                             "<script>never();</script><String>two();</String></onLoadScripts>"
                             "<answers>" +
                             answer + "<answer/></answers></part><part><npc_text>no id</npc_text></part>";
    mFolder.write(test::dialoguePath("whole"), test::dialogueXml(header, part));
    ASSERT_TRUE(load("whole"));

    EXPECT_STREQ(data().dlgName.c_str(), "Whole");
    EXPECT_EQ(data().defLink, 12);
    EXPECT_STREQ(data().defSpeakerName.c_str(), "Osric");
    EXPECT_STREQ(data().defPortrait.c_str(), "m03");
    // The middle condition holds an element but no text of its own; it adds no entry, not even an
    // empty string.
    EXPECT_EQ(data().conditions, (std::vector<String>{String("$a"), String("$b")}));
    EXPECT_EQ(data().links, (std::vector<std::int32_t>{4, -5}));
    ASSERT_EQ(data().parts.size(), 2u);
    const DlgPart& first = data().parts[0];
    EXPECT_EQ(first.uid, 7);
    EXPECT_STREQ(first.portrait.c_str(), "p");
    EXPECT_STREQ(first.speakerName.c_str(), "S");
    EXPECT_STREQ(first.npcText.c_str(), "Hi");
    EXPECT_EQ(first.onLoadScripts, (std::vector<String>{String("one();"), String("two();")}));
    ASSERT_EQ(first.answers.size(), 2u);
    const DlgAnswer& go = first.answers[0];
    EXPECT_STREQ(go.text.c_str(), "Go");
    EXPECT_EQ(go.defLink, 3);
    EXPECT_STREQ(go.checkOnAppear.c_str(), "$x");
    EXPECT_EQ(go.checksOnClick, std::vector<String>{String("$y")});
    EXPECT_EQ(go.scriptsOnClick, (std::vector<String>{String("a();"), String("b();")}));
    EXPECT_EQ(go.linksOnClick, std::vector<std::int32_t>{9});
    EXPECT_EQ(first.answers[1].defLink, -1) << "an empty answer keeps the defaults";
    EXPECT_EQ(data().parts[1].uid, -1) << "a part without UID";
}

TEST_F(DialogueData, TheLanguageFallsBackToEnglishAndAnAddedFolderWins)
{
    GameLanguage::get()->mLanguage = String("german");
    // Only the English file exists at this point, so a German game has to fall back to it.
    mFolder.write(test::dialoguePath("talk"), test::twoPartDialogue("english one"));
    ASSERT_TRUE(load("talk"));
    EXPECT_STREQ(data().dlgName.c_str(), "english one");

    mFolder.write(test::dialoguePath("talk", "german"), test::twoPartDialogue("german one"));
    ASSERT_TRUE(load("talk"));
    EXPECT_STREQ(data().dlgName.c_str(), "german one");

    // The default folder still has a German file of this name, so the result shows that the added
    // folder is searched first.
    mFolder.write(test::dialoguePath("talk", "german", "mod/dialogues"), test::twoPartDialogue("added one"));
    Con::evaluateText("addDialogueFolder(\"mod/dialogues\"); addDialogueFolder(\"mod/dialogues\");");
    // The default folder and the added one make two, although the add command ran twice.
    EXPECT_EQ(CDialogueManager::get()->mDialogueFolders.size(), 2u) << "one entry per folder";
    ASSERT_TRUE(load("talk"));
    EXPECT_STREQ(data().dlgName.c_str(), "added one");
    EXPECT_FALSE(load("nobody")) << "no folder and no language has it";
}

TEST_F(DialogueData, BadFilesAndNamesFailAndTheLoadStartsEmpty)
{
    mFolder.write(test::dialoguePath("good"), test::twoPartDialogue("good"));
    mFolder.write(test::dialoguePath("malformed"), "<dlgData><header></dlgData>");
    mFolder.write(test::dialoguePath("otherRoot"), "<dialogue><parts><p/></parts></dialogue>");
    mFolder.write(test::dialoguePath("empty"), "");
    // This file and the next really exist, so names with a slash or with .. fail because of the
    // name itself and not for want of a file.
    mFolder.write("scripts/data/text/dialogues/english/sub/inner.xml", test::twoPartDialogue("inner"));
    mFolder.write("scripts/data/text/dialogues/outer.xml", test::twoPartDialogue("outer"));
    for (const char* name :
         {"malformed", "otherRoot", "empty", "sub/inner", "sub\\inner", "../outer", "..", ""})
    {
        // Loading the good file before each bad one fills the data, so the empty parts and the -1
        // afterwards prove that the failed load cleared it.
        ASSERT_TRUE(load("good"));
        EXPECT_FALSE(load(name)) << name;
        EXPECT_TRUE(data().parts.empty()) << name;
        EXPECT_EQ(data().defLink, -1) << name;
    }
}

// A refused file is named with the reason: the parser's place and words for
// bad XML, the root found and the one expected for good XML of another kind.
TEST_F(DialogueData, ARefusedFileIsNamedWithItsReason)
{
    const struct
    {
        const char* name;
        const char* bytes;
        const char* refusal;
    } cases[] = {
        {"malformed", "<dlgData>\n  <header></dlgData>",
         "it is not XML (line 2, column 11: Error reading end tag)"},
        {"otherRoot", "<dialogue><parts><p/></parts></dialogue>",
         "its root element is <dialogue>, not <dlgData>"},
        {"noRoot", "<?xml version=\"1.0\"?><!-- nothing -->", "it has no root element <dlgData>"},
        {"empty", "", "it is not XML (Error document empty)"},
    };
    for (const auto& c : cases)
    {
        mFolder.write(test::dialoguePath(c.name), c.bytes);
        test::LogCapture log;
        EXPECT_FALSE(load(c.name)) << c.name;
        // A refusal logs one line and no more.
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        const std::string& line = log.lines()[0].text;
        // The start and the end of the line are compared separately, which leaves the folder part
        // of the path open.
        const std::string tail = std::string(c.name) + ".xml is refused: " + c.refusal + ".";
        EXPECT_EQ(line.rfind("Warning: CDialogueManager::loadDialogueData - "), 0u) << line;
        // Without this check the subtraction below would wrap around for a line shorter than the
        // tail.
        ASSERT_GE(line.size(), tail.size()) << line;
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    }
}

TEST_F(DialogueData, LongNumbersSaturateAndAHugeTextStaysOneValue)
{
    // 10 x 1024 x 1024 is 10,485,760 characters, and they must arrive uncut in one npcText.
    const std::string huge(10 * 1024 * 1024, 'a');
    mFolder.write(test::dialoguePath("numbers"),
                  test::dialogueXml("<def_link>-9999999999999999999999999</def_link>",
                                    test::dialoguePart(1, huge, test::dialogueAnswer("a", 2)) +
                                        "<part><UID>9999999999999999999999999</UID></part>"));
    ASSERT_TRUE(load("numbers"));
    // Numbers beyond 32 bits stop at the nearest limit instead of wrapping: INT_MIN here, INT_MAX
    // for the UID below.
    EXPECT_EQ(data().defLink, INT_MIN);
    ASSERT_EQ(data().parts.size(), 2u);
    EXPECT_EQ(data().parts[0].npcText.length(), huge.size());
    EXPECT_EQ(data().parts[1].uid, INT_MAX);
}

TEST_F(DialogueData, AStreamReadsLikeAFile)
{
    const std::string text = test::twoPartDialogue("streamed");
    MemStream stream(std::uint32_t(text.size()), const_cast<char*>(text.data()), true, false);
    // Reading from a stream skips the search by name, folder and language, so no file is written
    // here.
    ASSERT_TRUE(CDialogueManager::get()->readDialogueData(stream));
    EXPECT_STREQ(data().dlgName.c_str(), "streamed");
    EXPECT_EQ(data().parts.size(), 2u);
}
} // namespace dialogue_data_test
