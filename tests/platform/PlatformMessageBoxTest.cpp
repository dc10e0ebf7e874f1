/*
 * Tests how message boxes map the engine's button and icon numbers to native ones and the native
 * answer back to a result. A scripted responder stands in for the real box: it records each
 * request in gShown and returns the answer set in gAnswer. Tests therefore set the answer first,
 * open the box and then look at the record. The last test runs without a responder, where the
 * answer comes from a console setting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/consoleInit.h"
#include "console/consoleVariables.h"
#include "platform/platformInit.h"
#include "platform/platformMessageBox.h"
#include "platform/platformState.h"
#include "support/consoleFunctionCall.h"

namespace
{
using Platform::NativeAnswer;
using Platform::NativeButtons;
using Platform::NativeIcon;

// One recorded request, with strings of its own so that it outlives the call.
struct Shown
{
    std::string title;
    std::string text;
    NativeButtons buttons;
    NativeIcon icon;
    int defaultButton;
    bool dialogOpen;
};
std::vector<Shown> gShown;
NativeAnswer gAnswer = NativeAnswer::Ok;

// Reads nativeDialogOpen while the box counts as open; after messageBox returns, the state could
// no longer show it.
NativeAnswer scripted(const Platform::MessageBoxRequest& request)
{
    gShown.push_back({request.title, request.text, request.buttons, request.icon, request.defaultButton,
                      Platform::getState().nativeDialogOpen != 0});
    return gAnswer;
}

// The responder is global, so it is removed after each test; otherwise the headless test would get
// scripted answers.
class ScriptedBoxes : public testing::Test
{
protected:
    void SetUp() override
    {
        gShown.clear();
        Platform::setMessageBoxResponder(scripted);
    }
    void TearDown() override { Platform::setMessageBoxResponder(nullptr); }
};
} // namespace

TEST_F(ScriptedBoxes, MapsButtonsIconsAndAnswers)
{
    struct Case
    {
        std::int32_t buttons;
        std::int32_t icons;
        NativeAnswer answer;
        NativeButtons shownButtons;
        NativeIcon shownIcon;
        std::int32_t result;
    };
    // Save and don't save appear as Yes and No, so Yes comes back as MROk and No as MRDontSave.
    // Numbers outside the known ranges, such as 7 and 9 or -1, fall back to a plain OK box without
    // icon. The answers Abort and None give 0 here.
    const Case cases[] = {
        {MBSaveDontSave, MIQuestion, NativeAnswer::Yes, NativeButtons::YesNo, NativeIcon::Question, MROk},
        {MBSaveDontSave, MIQuestion, NativeAnswer::No, NativeButtons::YesNo, NativeIcon::Question,
         MRDontSave},
        {MBSaveDontSaveCancel, MIWarning, NativeAnswer::Cancel, NativeButtons::YesNoCancel,
         NativeIcon::Warning, MRCancel},
        {MBRetryCancel, MIStop, NativeAnswer::Retry, NativeButtons::RetryCancel, NativeIcon::Error, MRRetry},
        {MBOkCancel, MIInformation, NativeAnswer::Ok, NativeButtons::OkCancel, NativeIcon::Information, MROk},
        {7, 9, NativeAnswer::Ok, NativeButtons::Ok, NativeIcon::None, MROk},
        {-1, -1, NativeAnswer::Abort, NativeButtons::Ok, NativeIcon::None, 0},
        {MBOk, MIWarning, NativeAnswer::None, NativeButtons::Ok, NativeIcon::Warning, 0},
    };
    for (const Case& c : cases)
    {
        gShown.clear();
        gAnswer = c.answer;
        EXPECT_EQ(Platform::messageBox("T", "x", c.buttons, c.icons), c.result)
            << c.buttons << " " << c.icons;
        ASSERT_EQ(gShown.size(), 1u);
        EXPECT_EQ(gShown[0].buttons, c.shownButtons);
        EXPECT_EQ(gShown[0].icon, c.shownIcon);
        EXPECT_TRUE(gShown[0].dialogOpen);
        // The count of open dialogs must be back to zero once the box has closed.
        EXPECT_EQ(Platform::getState().nativeDialogOpen, 0);
    }
}

TEST_F(ScriptedBoxes, FixedBoxes)
{
    gAnswer = NativeAnswer::Retry;
    EXPECT_TRUE(Platform::askRetryCancel("a", "b"));
    // The three answers have fixed numbers: Retry gives 0, Ignore 1 and Abort 3.
    EXPECT_EQ(Platform::askAbortRetryIgnore("a", "b"), 0);
    gAnswer = NativeAnswer::Abort;
    EXPECT_EQ(Platform::askAbortRetryIgnore("a", "b"), 3);
    gAnswer = NativeAnswer::Ignore;
    EXPECT_EQ(Platform::askAbortRetryIgnore("a", "b"), 1);
    Platform::showInfoBox("Error", "Failed");
    // One retry box, three abort boxes and one info box make five records, at positions 0, 1 to 3
    // and 4.
    ASSERT_EQ(gShown.size(), 5u);
    EXPECT_EQ(gShown[0].buttons, NativeButtons::RetryCancel);
    EXPECT_EQ(gShown[1].buttons, NativeButtons::AbortRetryIgnore);
    EXPECT_EQ(gShown[1].icon, NativeIcon::Error);
    EXPECT_EQ(gShown[1].defaultButton, 1);
    EXPECT_EQ(gShown[4].buttons, NativeButtons::Ok);
    EXPECT_EQ(gShown[4].icon, NativeIcon::Information);
    // Unlike messageBox, the info box does not mark a native dialog as open.
    EXPECT_FALSE(gShown[4].dialogOpen);
}

TEST_F(ScriptedBoxes, ScriptFunctionDefaultsAndConstants)
{
    Con::initConsole();
    Platform::init();
    gAnswer = NativeAnswer::Cancel;
    // With buttons and icon left out, the script function shows OK and Cancel with the information
    // icon. Cancel comes back as "2".
    EXPECT_EQ(test::callScriptFunction("messageBox", {"Error", ""}), "2");
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].title, "Error");
    EXPECT_EQ(gShown[0].buttons, NativeButtons::OkCancel);
    EXPECT_EQ(gShown[0].icon, NativeIcon::Information);
    gAnswer = NativeAnswer::No;
    // Scripts name buttons and icons by words without the MB and MI prefixes.
    EXPECT_EQ(test::callScriptFunction("messageBox", {"Save?", "x", "SaveDontSave", "Question"}), "4");
    EXPECT_EQ(gShown[1].buttons, NativeButtons::YesNo);
    EXPECT_EQ(gShown[1].icon, NativeIcon::Question);
    EXPECT_STREQ(Con::getVariableText("$platform"), "windows");
    // The result constants are read-only for scripts: the write is ignored and the value stays 1.
    Con::setVariableText("$MROk", "7");
    EXPECT_STREQ(Con::getVariableText("$MROk"), "1");
    Platform::shutdown();
    Con::shutdown();
}

TEST(HeadlessBoxes, AnswerFromTheSetting)
{
    Con::initConsole();
    // With no setting made, the box answers with its first button, here the one for saving.
    EXPECT_EQ(Platform::messageBox("Save?", "x", MBSaveDontSave, MIQuestion), MROk);
    Con::setVariableText("$Platform::headlessBoxAnswer", "no");
    EXPECT_EQ(Platform::messageBox("Save?", "x", MBSaveDontSave, MIQuestion), MRDontSave);
    // An answer the box does not offer falls back to its first button.
    EXPECT_EQ(Platform::messageBox("Retry?", "x", MBOk, MIQuestion), MROk);
    // Ends the console, and with it the setting made above.
    Con::shutdown();
}
