// The dialogue screen's flow on controls made by script: the first part,
// the answers shown and followed, fades, text-box lines and the end.
#include <gtest/gtest.h>

#include <string>

#include "../character/characterFixture.h"
#include "../character/combatDoubles.h"
#include "../screens/hudProfiles.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simFindObject.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "support/dialogueFile.h"
#include "support/logCapture.h"

namespace dialogue_flow_test
{
using test::dialogueAnswer;
using test::dialoguePart;

// Drives CDialogueManager from start to finish on a control tree built by script, and reads the
// outcome from the controls' text, the captured log, mCurrentPart and the trace that stub
// callbacks append to $dsCalls. A test writes a dialogue file into the mounted folder, starts it
// by the same name, then clicks by evaluating apmsContinueDialogue, the command the answer rows
// themselves carry. Answers are numbered from zero by their place in the part, while links name a
// part by its id. The write has to come before the start, and the tree has to stand while a
// dialogue runs, because controls are found by their global names.
class DialogueFlow : public test::CharacterGame
{
protected:
    DialogueFlow()
    {
        test::addHudProfiles();
        std::string rows;
        // Each pass makes a pair, such as DS_num_0 and DS_answ_0. Rows 0 to 9 exist, which is the
        // limit that the test with eleven answers goes beyond.
        for (int row = 0; row < 10; ++row)
            rows += "new GuiTextCtrl(DS_num_" + std::to_string(row) +
                    ") { position = \"0 0\"; extent = \"20 20\"; };"
                    "new GuiMLTextCtrl(DS_answ_" +
                    std::to_string(row) + ") { position = \"20 0\"; extent = \"280 20\"; };";
        // The rows are nested in DS_answers_content, which is itself inside DS_testRoot, so
        // deleting the root removes the whole set.
        Con::evaluateText(("new GuiControl(DS_testRoot) {"
                           "new GuiTextCtrl(DS_NPC_Name);"
                           "new GuiMLTextCtrl(DS_NPC_Text) { extent = \"300 40\"; };"
                           "new GuiBitmapCtrl(DS_portrait);"
                           "new GuiControl(DS_answers_content) { position = \"0 100\"; extent = \"300 30\";" +
                           rows + "}; };")
                              .c_str());
        // The stubs append to one string, so a test can compare the order of the callbacks as well
        // as their number. A fade to part 7 of kind 2 is recorded as "fade 7 2;". The stub
        // performs no fade, so a test that needs the part afterwards has to call
        // dlgLoadPartAfterFade itself.
        Con::evaluateText(
            "function onDialogueStart() { $dsCalls = $dsCalls @ \"start;\"; }"
            "function onDialogueFinish() { $dsCalls = $dsCalls @ \"finish;\"; }"
            "function fadeToDlgPart(%id, %kind) { $dsCalls = $dsCalls @ \"fade \" @ %id @ \" \" @ "
            "%kind @ \";\"; }"
            "function arrangeDlgControls() { $dsCalls = $dsCalls @ \"arrange;\"; }");
    }
    // Controls are looked up by name, so a tree left behind could answer the lookups of the next
    // test. A test that swaps the tree must keep the name DS_testRoot for this call to find it.
    ~DialogueFlow() override { Con::evaluateText("DS_testRoot.delete();"); }

    // The parts are passed as one string of joined dialoguePart results. Writing a name again
    // replaces the dialogue that the next start of that name reads.
    void write(const std::string& name, const std::string& header, const std::string& parts)
    {
        mFolder.write(test::dialoguePath(name), test::dialogueXml(header, parts));
    }
    // Passes no character and an empty third argument. A test that wants to hand in a speaker's
    // name calls StartDialogue directly.
    static void start(const char* name)
    {
        CDialogueManager::get()->StartDialogue(String(name), nullptr, String());
    }
    // The "<missing>" result keeps an absent control apart from one whose text is empty, which
    // some tests expect.
    static std::string markup(const char* name)
    {
        GuiMLTextCtrl* control = nullptr;
        return Sim::findObject(name, control) ? control->getTextUtf8() : "<missing>";
    }
    static std::string label(const char* name)
    {
        GuiTextCtrl* control = nullptr;
        return Sim::findObject(name, control) ? control->getText() : "<missing>";
    }
    // Joins prefix and index, so "DS_answ_" and 0 find DS_answ_0. The row must exist, which holds
    // for 0 to 9 while the constructor's tree stands.
    static GuiControl& row(const char* prefix, int index)
    {
        GuiControl* control = nullptr;
        EXPECT_TRUE(Sim::findObject((prefix + std::to_string(index)).c_str(), control));
        return *control;
    }
    static std::string calls() { return Con::getVariableText("$dsCalls"); }
    bool open() const { return mWindows.isInDialogue(); }

    test::WindowsDouble mWindows;
    test::MountedFolder mFolder{"dialogueflow"};
    test::LogCapture mLog;
};

// Three answers carry conditions and one of them holds, so a single row is filled. Hiding answers
// closes the gaps on the screen but does not renumber the answers within the part.
TEST_F(DialogueFlow, OnlyTheAnswersWhoseConditionHoldsFillTheRowsInOrder)
{
    // The conditions cover a constant false, a true comparison and a variable that is not set
    // here, which reads as empty and so counts as false.
    write("three", "<def_link>1</def_link><def_speaker_name>Osric</def_speaker_name>",
          dialoguePart(1, "Choose.",
                       dialogueAnswer("First", 2, "<checkOnAppear>0</checkOnAppear>") +
                           dialogueAnswer("Second", 2, "<checkOnAppear>1 == 1</checkOnAppear>") +
                           dialogueAnswer("Third", 2, "<checkOnAppear>$dsNever</checkOnAppear>")) +
              dialoguePart(2, "Next.", dialogueAnswer("Back", 1)));
    start("three");
    ASSERT_TRUE(open());
    // The start callback runs once and arrangeDlgControls once for the loaded part.
    EXPECT_EQ(calls(), "start;arrange;");
    EXPECT_EQ(markup("DS_NPC_Text"), "Choose.");
    EXPECT_EQ(label("DS_NPC_Name"), "Osric");
    EXPECT_EQ(markup("DS_answ_0"), "Second");
    // "Second" sits in row 0 but is answer 1 of the part, so its command must carry 1. Using the
    // row number would follow "First" instead.
    EXPECT_STREQ(row("DS_answ_", 0).getCommand().c_str(), "apmsContinueDialogue(1);");
    EXPECT_TRUE(row("DS_answ_", 0).isVisible());
    EXPECT_FALSE(row("DS_answ_", 1).isVisible());
    EXPECT_FALSE(row("DS_num_", 1).isActive());
    EXPECT_EQ(CDialogueManager::get()->mCurrentPart, 1);

    // The limit is the part's full count of 3, hidden answers included. A refused index changes
    // neither the text nor the current part.
    Con::evaluateText("apmsContinueDialogue(5);");
    EXPECT_TRUE(mLog.contains("Warning: CDialogueManager::ContinueDialogue - wrong answ_num parameter (5), "
                              "this dlg part has 3 answers."));
    EXPECT_EQ(markup("DS_NPC_Text"), "Choose.");
    EXPECT_EQ(CDialogueManager::get()->mCurrentPart, 1);

    Con::evaluateText("apmsContinueDialogue(1);");
    EXPECT_EQ(markup("DS_NPC_Text"), "Next.");
    EXPECT_EQ(CDialogueManager::get()->mCurrentPart, 2);
    // The trace ends with two arranges, one for each part shown, so the refused click added none.
    // The finish callback also runs when the screen is closed from outside the dialogue.
    mWindows.closeAllScreens();
    EXPECT_FALSE(open()) << "closing every screen ends the dialogue";
    EXPECT_EQ(calls(), "start;arrange;arrange;finish;");
}

// Conditions and links are paired by position, both at the start of a dialogue and on a click. The
// first condition that holds picks its link, and if none holds the default link is used. A
// condition that holds without a link at its position gives -1.
TEST_F(DialogueFlow, JumpersAndClickChecksChooseTheirLinksAndBrokenLinksLeadNowhere)
{
    // "Checked" has the checks 0 and 1 against the links 2 and 3, so the second pair wins and
    // leads to part 3. "Unlinked" has a check that holds but no links at all.
    const std::string parts =
        dialoguePart(1, "Default.",
                     dialogueAnswer("Checked", 1,
                                    "<checksOnClick><c>0</c><c>1</c></checksOnClick>"
                                    "<linksOnClick><l>2</l><l>3</l></linksOnClick>") +
                         dialogueAnswer("Unlinked", 1, "<checksOnClick><c>1</c></checksOnClick>")) +
        dialoguePart(2, "Two.", dialogueAnswer("a", 1)) + dialoguePart(3, "Three.", dialogueAnswer("a", 1));
    write("jumps", "<def_link>1</def_link><conditions><c>$dsJump</c></conditions><links><l>2</l></links>",
          parts);
    // The condition is evaluated at each start, so one file opens at part 2 with the variable at 1
    // and at the default part 1 with it at 0.
    Con::setVariableText("$dsJump", "1");
    start("jumps");
    EXPECT_EQ(markup("DS_NPC_Text"), "Two.") << "the jumper that holds";
    mWindows.closeAllScreens();
    Con::setVariableText("$dsJump", "0");
    start("jumps");
    EXPECT_EQ(markup("DS_NPC_Text"), "Default.");
    Con::evaluateText("apmsContinueDialogue(0);");
    EXPECT_EQ(markup("DS_NPC_Text"), "Three.") << "the first click check that holds";
    // This click leaves part 3 through its only answer, back to part 1. The next one then picks
    // "Unlinked", whose -1 is refused and leaves part 1 current.
    Con::evaluateText("apmsContinueDialogue(0);");
    Con::evaluateText("apmsContinueDialogue(1);");
    EXPECT_EQ(markup("DS_NPC_Text"), "Default.");
    EXPECT_TRUE(mLog.contains("Warning: CDialogueManager::ContinueDialogue - wrong part link value (-1)."));
    EXPECT_EQ(CDialogueManager::get()->mCurrentPart, 1);
    mWindows.closeAllScreens();

    // The second condition holds but there is only one link, so the start gets -1. It does not
    // fall back to the default link, although that names a real part.
    write("shortLinks",
          "<def_link>1</def_link><conditions><c>0</c><c>1</c></conditions><links><l>2</l></links>", parts);
    start("shortLinks");
    EXPECT_TRUE(mLog.contains("Warning: CDialogueManager::StartDialogue - wrong part link value (-1)."));
    EXPECT_EQ(markup("DS_NPC_Text"), "Default.") << "no part shows; the controls stay as they were";
    EXPECT_TRUE(open()) << "a failed start leaves the screen open";
}

// Loading a part that asks for a fade takes two steps: the move reports the fade to the scripts,
// and a later call loads the part. Until then the old text stays.
TEST_F(DialogueFlow, AFadingPartShowsOnlyAfterTheFade)
{
    // The parts have the ids 1 and 7, so the link 7 is matched against ids and not against
    // positions in the file.
    write("fade", "<def_link>1</def_link>",
          dialoguePart(1, "Start.", dialogueAnswer("On", 7)) +
              dialoguePart(
                  7, "Faded in.", dialogueAnswer("a", 1),
                  "<onLoadScripts><string>$dsRan++;dlgFadeLongToThisPart();</string></onLoadScripts>"));
    start("fade");
    Con::evaluateText("apmsContinueDialogue(0);");
    EXPECT_EQ(calls(), "start;arrange;fade 7 2;");
    EXPECT_EQ(markup("DS_NPC_Text"), "Start.");
    // The increment stands before the fade call in the same script string. An empty $dsRan
    // therefore shows that the fade was recognised without running the string.
    EXPECT_STREQ(Con::getVariableText("$dsRan"), "") << "the scripts wait for the fade";
    // Plays the role of the script that ends a fade. The count of 1 afterwards shows that the load
    // scripts ran exactly once over both steps.
    Con::evaluateText("dlgLoadPartAfterFade(7);");
    EXPECT_EQ(markup("DS_NPC_Text"), "Faded in.");
    EXPECT_STREQ(Con::getVariableText("$dsRan"), "1");
    EXPECT_EQ(CDialogueManager::get()->mCurrentPart, 7);
}

// The flag counts as set for true in either case and for a number other than zero. Without an
// argument, or with 0, the dialogue's variables outlive the dialogue.
TEST_F(DialogueFlow, FinishingWithTheFlagDestroysTheDialoguesVariables)
{
    struct Case
    {
        const char* call;
        bool kept;
    };
    for (const Case& c :
         {Case{"dlgFinish();", true}, Case{"dlgFinish(true);", false}, Case{"dlgFinish(TRUE);", false},
          Case{"dlgFinish(0);", true}, Case{"dlgFinish(2);", false}})
    {
        // Each round overwrites the same file with its own call in the click script, so each start
        // has to read the file anew.
        write("finish", "<def_link>1</def_link>",
              dialoguePart(
                  1, "Start.",
                  dialogueAnswer("End", 1,
                                 "<scriptsOnClick><s>" + std::string(c.call) + "</s></scriptsOnClick>")) +
                  dialoguePart(2, "Unused.", dialogueAnswer("a", 1)));
        start("finish");
        // Without this check a set that was never created would pass for a destroyed one. It also
        // shows that a start creates the set again after a round that destroyed it.
        ASSERT_TRUE(CGC::get()->mScriptVars.exists(ScriptVarsDialogue));
        Con::evaluateText("apmsContinueDialogue(0);");
        // The answer links back to part 1, yet the finish in its click script wins and the
        // dialogue closes.
        EXPECT_FALSE(open()) << c.call;
        EXPECT_EQ(CGC::get()->mScriptVars.exists(ScriptVarsDialogue), c.kept) << c.call;
    }
}

// Each added line becomes " - " and the message, set into the format at %s, with one <br> before
// the first line. The "%d" in a message is text and comes through unchanged.
TEST_F(DialogueFlow, LinesAddedByAPartsScriptsFollowItsText)
{
    // Has to be set before the start, because the part's load scripts add their lines while the
    // part is being loaded.
    Con::setVariableText("$DS_textbox_line_format", "<i>%s</i>");
    write("lines", "<def_link>1</def_link><def_portrait>m03</def_portrait>",
          dialoguePart(1, "Look.", dialogueAnswer("a", 1),
                       "<speaker_name>None</speaker_name><portrait>NONE</portrait>"
                       "<onLoadScripts><string>dlgAddTextBoxMessage(\"A bell %d.\");</string>"
                       "<string>dlgAddTextBoxMessage(\"A door.\");</string></onLoadScripts>") +
              dialoguePart(2, "b", dialogueAnswer("a", 1)));
    // Made visible first, so the last check shows that the part hid it. The part's NONE overrides
    // the default portrait m03 from the header.
    Con::evaluateText("DS_portrait.setVisible(true);");
    // Hands in a speaker's name to show that the part's "None" takes precedence: the label ends up
    // as a single space.
    CDialogueManager::get()->StartDialogue(String("lines"), nullptr, String("Named"));
    EXPECT_EQ(markup("DS_NPC_Text"), "Look.<br><i> - A bell %d.</i><i> - A door.</i>");
    EXPECT_EQ(label("DS_NPC_Name"), " ");
    GuiControl* portrait = nullptr;
    ASSERT_TRUE(Sim::findObject("DS_portrait", portrait));
    EXPECT_FALSE(portrait->isVisible());
}

// The refusals leave the screen in different states: open for a dialogue with one part, closed
// when no answer can be shown, and closed when the data can't be loaded.
TEST_F(DialogueFlow, TooFewPartsOrAnswersAreRefused)
{
    write("onePart", "<def_link>1</def_link>", dialoguePart(1, "Alone.", dialogueAnswer("a", 1)));
    start("onePart");
    EXPECT_TRUE(
        mLog.contains("Warning: CDialogueManager::StartDialogue - wrong parts_count (1). There should be "
                      "at least 2 parts in dialogue."));
    EXPECT_TRUE(open());
    EXPECT_EQ(markup("DS_NPC_Text"), "");
    mWindows.closeAllScreens();

    // The file has enough parts, so the start goes ahead and the refusal comes while part 1 loads.
    // A part without a visible answer would leave the player no way on, so the dialogue closes
    // itself.
    write("noneShown", "<def_link>1</def_link>",
          dialoguePart(1, "Nobody.", dialogueAnswer("a", 1, "<checkOnAppear>0</checkOnAppear>")) +
              dialoguePart(2, "b", dialogueAnswer("a", 1)));
    start("noneShown");
    EXPECT_TRUE(mLog.contains("Warning: CDialogueManager::LoadDlgPart - 0 answers added, closing dialogue!"));
    EXPECT_FALSE(open());

    start("noSuchDialogue");
    EXPECT_TRUE(mLog.contains("Warning: CDialogueManager::StartDialogue - failed to load dialogue data "
                              "noSuchDialogue."));
    EXPECT_FALSE(open());

    // A file that opened and was refused is named with its reason, and the
    // start still says it failed.
    mFolder.write(test::dialoguePath("otherRoot"), "<dialogue><parts><p/></parts></dialogue>");
    start("otherRoot");
    EXPECT_TRUE(mLog.contains("Warning: CDialogueManager::StartDialogue - failed to load dialogue data "
                              "otherRoot."));
    EXPECT_FALSE(open());
}

// The row limit concerns only what is displayed. The part keeps all eleven answers, numbered 0 to
// 10.
TEST_F(DialogueFlow, ElevenAnswersFillTheTenRows)
{
    std::string answers;
    for (int k = 0; k < 11; ++k)
        answers += dialogueAnswer("Answer " + std::to_string(k), 2);
    write("eleven", "<def_link>1</def_link>",
          dialoguePart(1, "Many.", answers) + dialoguePart(2, "b", dialogueAnswer("a", 1)));
    start("eleven");
    EXPECT_EQ(markup("DS_answ_9"), "Answer 9");
    EXPECT_STREQ(row("DS_answ_", 9).getCommand().c_str(), "apmsContinueDialogue(9);");
    // Index 10 has no row but is below the part's count of 11, so it is accepted and follows its
    // link to part 2.
    Con::evaluateText("apmsContinueDialogue(10);");
    EXPECT_EQ(markup("DS_NPC_Text"), "b") << "the eleventh answer is still the part's";
}

// The controls are optional one by one: each missing group is reported, and the text control that
// does exist still receives the part's text.
TEST_F(DialogueFlow, MissingControlsAreReportedAndNothingBreaks)
{
    write("bare", "<def_link>1</def_link>",
          dialoguePart(1, "Text.", dialogueAnswer("a", 2)) + dialoguePart(2, "b", dialogueAnswer("a", 1)));
    // The new root takes the old name, so the fixture's destructor still finds a tree to delete.
    Con::evaluateText("DS_testRoot.delete();"
                      "new GuiControl(DS_testRoot) { new GuiMLTextCtrl(DS_NPC_Text); };");
    start("bare");
    EXPECT_TRUE(mLog.contains("Warning: CDialogueManager::StartDialogue - can't find npc name label!"));
    EXPECT_TRUE(
        mLog.contains("Error: CDialogueManager::ResetDlgControls - essential controls weren't found!"));
    EXPECT_TRUE(mLog.contains("Error: CDialogueManager::LoadDlgPart - essential controls weren't found!"));
    EXPECT_EQ(markup("DS_NPC_Text"), "Text.");
}
} // namespace dialogue_flow_test
