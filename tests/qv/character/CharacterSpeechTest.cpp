// Lines characters say and the narrator's, the phrase arrays they draw from,
// tags taken away and the party following its leader, as scripts ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"

namespace speech_test
{
// Records what would be shown instead of showing it. A bark is kept as the id, a colon and the
// text, with a "!" added for damage lines, so one string comparison covers speaker, text and kind.
class SpeechWindows : public CWindowManager
{
public:
    void showBark(CCharacterCommon& character, const String& text, bool asDamageLine) override
    {
        mShown.push_back(std::to_string(character.getID()) + ":" + text.c_str() + (asDamageLine ? "!" : ""));
    }
    void addTextboxMessage(const String& text) override { mTextbox.emplace_back(text.c_str()); }
    std::vector<std::string> mShown;
    std::vector<std::string> mTextbox;
};

/// Ana (1, the player character) and Bo (2), both with bodies.
class CharacterSpeech : public test::CharacterGame
{
protected:
    CharacterSpeech()
    {
        add(1, true).setName("Ana");
        add(2).setName("Bo");
        for (std::int32_t i = 0; i < 2; ++i)
            mOwned[std::size_t(i)]->setClientUnit(&mBodies[i]);
        // Set before any line is spoken, because the verb is kept after its first lookup and a
        // later value has no effect.
        Con::setVariableText("$msg_says", "says");
        Con::evaluateText("function updateGroupPathButton() { $speechTest::buttons++; }");
    }
    // The characters belong to the base class and outlive mBodies, so their unit pointers are
    // cleared before the bodies are destroyed. The script variables would otherwise stay for the
    // next test.
    ~CharacterSpeech() override
    {
        for (const auto& character : mOwned)
            character->setClientUnit(nullptr);
        Con::evaluateText("deleteVariables(\"$speechTest::*\"); deleteVariables(\"$msg_says\");"
                          "deleteVariables(\"$barks*\");");
    }
    RTSUnit mBodies[2];
    SpeechWindows mWindows;
};

TEST_F(CharacterSpeech, SaidLinesGoOverTheUnitAndIntoTheTextBox)
{
    test::LogCapture log;
    Con::evaluateText(
        "sayPhrase(2, \"Halt, \\\"stranger\\\"!\"); sayPhrase(7, \"x\"); narratePhrase(\"Night falls.\");");
    // The "!" after "stranger" is part of the spoken text, not the damage mark. The narrator's
    // line appears over character 1, the player character, and enters the text box without name or
    // verb.
    EXPECT_EQ(mWindows.mShown, (std::vector<std::string>{"2:Halt, \"stranger\"!", "1:Night falls."}));
    EXPECT_EQ(mWindows.mTextbox,
              (std::vector<std::string>{"Bo says: \"Halt, \"stranger\"!\"", "Night falls."}));
    // The verb is looked up once per run.
    Con::setVariableText("$msg_says", "shouts");
    Con::evaluateText("sayPhrase(2, \"Again\");");
    EXPECT_EQ(mWindows.mTextbox.back(), "Bo says: \"Again\"");
    EXPECT_TRUE(log.contains("Warning: sayPhrase() - character 7 not found."));
}

TEST_F(CharacterSpeech, PhraseArraysAreNamedWithOrWithoutTheDollar)
{
    // With a single phrase in the array the draw has one possible result, so the test can name the
    // text. The text with quit() is taken as an array name and not run.
    Con::evaluateText("$barks[0] = \"Hm.\";");
    test::LogCapture log;
    Con::evaluateText("sayPhraseVar(2, \"barks\"); sayPhraseVar(2, \"$barks\"); sayPhraseVar(2, \"nothing\");"
                      "sayPhraseVar(2, \"a; quit();\"); sayPhraseVar(9, \"barks\");");
    EXPECT_EQ(mWindows.mShown, (std::vector<std::string>{"2:Hm.", "2:Hm."}));
    EXPECT_TRUE(
        log.contains("Warning: CCharacter::SayPhrase() - there are no phrases of type $nothing in game DB."));
    EXPECT_TRUE(log.contains(
        "Warning: CCharacter::SayPhrase() - there are no phrases of type $a; quit(); in game DB."));
    EXPECT_TRUE(log.contains("Warning: csayPhraseVar - character 9 not found."));
    EXPECT_TRUE(mWindows.mTextbox.empty());
}

TEST_F(CharacterSpeech, TagsGoAndThePartyFollowingToggles)
{
    mOwned[1]->setCharTags({String("guard"), String("tired"), String("guard")});
    // Both "guard" entries go in one call, and the call for the unknown character 99 leaves Bo's
    // "tired" in place.
    Con::evaluateText("delCharTag(\"guard\", 2); delCharTag(\"tired\", 99);");
    ASSERT_EQ(mOwned[1]->getCharTagCount(), 1);
    EXPECT_STREQ(mOwned[1]->getCharTag(0).c_str(), "tired");

    const bool before = CGC::get()->mPartyFollowMode;
    Con::evaluateText("togglePartyFollowingPC();");
    EXPECT_NE(CGC::get()->mPartyFollowMode, before);
    // The second toggle restores the shared controller's mode. Both toggles call
    // updateGroupPathButton(), hence the count of 2.
    Con::evaluateText("togglePartyFollowingPC();");
    EXPECT_EQ(CGC::get()->mPartyFollowMode, before);
    EXPECT_EQ(Con::getVariableInt("$speechTest::buttons"), 2);
}
} // namespace speech_test
