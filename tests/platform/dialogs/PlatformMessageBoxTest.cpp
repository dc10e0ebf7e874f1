/*
 * Checks message boxes without showing any: a scripted function takes the place of the native box,
 * records each request and returns an answer chosen beforehand. The same recorder serves the C++
 * calls, the script function, the exported engine function and the assertion reporter, so each can
 * be compared by the box it asked for and the result it made of the answer. The recorded boxes and
 * the next answer are globals, which tests clear or set before they rely on them. One test
 * installs no recorder and takes its answers from a script variable instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "platform/dialogs/platformMessageBox.h"
#include "platform/platformAssert.h"
#include "platform/platformState.h"
#include "platform/script/platformInit.h"
#include "support/consoleFunctionCall.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
using Platform::NativeAnswer;
using Platform::NativeButtons;
using Platform::NativeIcon;

// A copy of one request, so it can still be examined after the call and even after the console has
// shut down.
struct ShownBox
{
    std::string title;
    std::string text;
    NativeButtons buttons;
    NativeIcon icon;
    int defaultButton;
    // Whether the platform state said a native dialog was open at the moment the box was up.
    bool dialogOpen;
};
std::vector<ShownBox> gShownBoxes;
// Returned for every box until changed. The fixture does not reset it, so a test sets it before
// its first box.
NativeAnswer gBoxAnswer = NativeAnswer::Ok;

// Stands in for the native box. It must read the open flag here, during the call, because
// messageBox clears the flag again before returning.
NativeAnswer scripted(const Platform::MessageBoxRequest& request)
{
    gShownBoxes.push_back({request.title, request.text, request.buttons, request.icon, request.defaultButton,
                           Platform::getState().nativeDialogOpen != 0});
    return gBoxAnswer;
}

// Starts each test with no recorded boxes and the recorder installed, and removes it afterwards so
// later tests do not get scripted answers.
class ScriptedBoxes : public testing::Test
{
protected:
    void SetUp() override
    {
        gShownBoxes.clear();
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
    // The save boxes are shown as Yes and No, and the answers are translated back: Yes gives MROk,
    // No gives MRDontSave. Values outside the enums, such as 7 and 9 or -1, fall back to a plain
    // Ok box without an icon. An answer with no matching result, such as Abort or None here, gives
    // 0.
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
        gShownBoxes.clear();
        gBoxAnswer = c.answer;
        EXPECT_EQ(Platform::messageBox("T", "x", c.buttons, c.icons), c.result)
            << c.buttons << " " << c.icons;
        // Stops the test here if no box was recorded, since the lines below index the list.
        ASSERT_EQ(gShownBoxes.size(), 1u);
        EXPECT_EQ(gShownBoxes[0].buttons, c.shownButtons);
        EXPECT_EQ(gShownBoxes[0].icon, c.shownIcon);
        EXPECT_TRUE(gShownBoxes[0].dialogOpen);
        // The flag seen as set during the box must be down again once the call returns.
        EXPECT_EQ(Platform::getState().nativeDialogOpen, 0);
    }
}

TEST_F(ScriptedBoxes, FixedBoxes)
{
    // These wrappers return their own numbers, not the MR values: for the three-button box Retry
    // is 0, Ignore 1 and Abort 3.
    gBoxAnswer = NativeAnswer::Retry;
    EXPECT_TRUE(Platform::askRetryCancel("a", "b"));
    EXPECT_EQ(Platform::askAbortRetryIgnore("a", "b"), 0);
    gBoxAnswer = NativeAnswer::Abort;
    EXPECT_EQ(Platform::askAbortRetryIgnore("a", "b"), 3);
    gBoxAnswer = NativeAnswer::Ignore;
    EXPECT_EQ(Platform::askAbortRetryIgnore("a", "b"), 1);
    Platform::showInfoBox("Error", "Failed");
    // Two boxes with Retry, one each for Abort and Ignore, and the info box make five, so index 4
    // below is the info box.
    ASSERT_EQ(gShownBoxes.size(), 5u);
    EXPECT_EQ(gShownBoxes[0].buttons, NativeButtons::RetryCancel);
    EXPECT_EQ(gShownBoxes[1].buttons, NativeButtons::AbortRetryIgnore);
    EXPECT_EQ(gShownBoxes[1].icon, NativeIcon::Error);
    EXPECT_EQ(gShownBoxes[1].defaultButton, 1);
    EXPECT_EQ(gShownBoxes[4].buttons, NativeButtons::Ok);
    EXPECT_EQ(gShownBoxes[4].icon, NativeIcon::Information);
    // Unlike messageBox, the info box does not mark a native dialog as open.
    EXPECT_FALSE(gShownBoxes[4].dialogOpen);

    // Their texts are cut as the native box takes them.
    gShownBoxes.clear();
    // Both texts are longer than the limits: 600 characters must come out as 511 in the title, and
    // 1500 as 1023 in the text.
    const std::string longTitle(600, 't');
    const std::string longText(1500, 'x');
    Platform::showInfoBox(longTitle.c_str(), longText.c_str());
    (void)Platform::askRetryCancel(longTitle.c_str(), longText.c_str());
    (void)Platform::askAbortRetryIgnore(longTitle.c_str(), longText.c_str());
    ASSERT_EQ(gShownBoxes.size(), 3u);
    for (const ShownBox& box : gShownBoxes)
    {
        EXPECT_EQ(box.title, std::string(511, 't'));
        EXPECT_EQ(box.text, std::string(1023, 'x'));
    }
}

TEST_F(ScriptedBoxes, ScriptFunctionDefaultsAndConstants)
{
    // The script function and the $MR constants are used between these two calls and the shutdowns
    // at the end, which run in the reverse order.
    Con::initConsole();
    Platform::init();
    gBoxAnswer = NativeAnswer::Cancel;
    // Only title and text are given, so the box must show the defaults, OkCancel with the
    // Information icon. The result arrives as the number in text form, 2 for Cancel.
    EXPECT_EQ(test::callScriptFunction("messageBox", {"Error", ""}), "2");
    ASSERT_EQ(gShownBoxes.size(), 1u);
    EXPECT_EQ(gShownBoxes[0].title, "Error");
    EXPECT_EQ(gShownBoxes[0].buttons, NativeButtons::OkCancel);
    EXPECT_EQ(gShownBoxes[0].icon, NativeIcon::Information);
    gBoxAnswer = NativeAnswer::No;
    // Scripts name the buttons and icon by their labels, without the MB and MI prefixes.
    EXPECT_EQ(test::callScriptFunction("messageBox", {"Save?", "x", "SaveDontSave", "Question"}), "4");
    EXPECT_EQ(gShownBoxes[1].buttons, NativeButtons::YesNo);
    EXPECT_EQ(gShownBoxes[1].icon, NativeIcon::Question);
    EXPECT_STREQ(Con::getVariableText("$platform"), "windows");
    // The constant cannot be changed from outside: after the attempt it still reads 1.
    Con::setVariableText("$MROk", "7");
    EXPECT_STREQ(Con::getVariableText("$MROk"), "1");
    const std::pair<const char*, const char*> constants[] = {
        {"$MROk", "Determines the ok button press state in a message box.\n@ingroup Platform"},
        {"$MRCancel", "Determines the cancel button press state in a message box.\n@ingroup Platform"},
        {"$MRRetry", "Determines the retry button press state in a message box.\n@ingroup Platform"},
        {"$MRDontSave", "Determines the don't save button press state in a message box.\n@ingroup Platform"},
    };
    for (const auto& [name, help] : constants)
    {
        const VariableEntry* entry = Con::findGlobalVariable(name);
        ASSERT_NE(entry, nullptr) << name;
        // A null usage is compared as empty text, so a missing description shows up as an ordinary
        // mismatch.
        EXPECT_STREQ(entry->getUsage() ? entry->getUsage() : "", help) << name;
    }
    Platform::shutdown();
    Con::shutdown();
}

TEST(HeadlessBoxes, AnswerFromTheSetting)
{
    Con::initConsole();
    // Global variables outlive a console shutdown: the setting starts unset.
    Con::setVariableText("$Platform::headlessBoxAnswer", "");
    // With no setting the box's first button is taken, which is Yes on a save box and so MROk.
    EXPECT_EQ(Platform::messageBox("Save?", "x", MBSaveDontSave, MIQuestion), MROk);
    Con::setVariableText("$Platform::headlessBoxAnswer", "no");
    EXPECT_EQ(Platform::messageBox("Save?", "x", MBSaveDontSave, MIQuestion), MRDontSave);
    // An answer the box does not offer falls back to its first button.
    EXPECT_EQ(Platform::messageBox("Retry?", "x", MBOk, MIQuestion), MROk);
    // Put back for the tests that follow, as the variable would keep its value.
    Con::setVariableText("$Platform::headlessBoxAnswer", "");
    Con::shutdown();
}

namespace
{
using ExportedMessageBox =
    test::FunctionExport<std::int32_t(const char16_t*, const char16_t*, MBButtons, MBIcons)>;
} // namespace

TEST_F(ScriptedBoxes, ExportedMessageBoxTakesValuesAndRefusesBeforeInitialisation)
{
    // Finds the function by its exported name, and the signature in the alias must match the real
    // one, since the call goes through it unchecked.
    const ExportedMessageBox messageBox("fnmessageBox");
    ASSERT_NE(messageBox, nullptr);
    {
        // The capture lives only in this block, so it covers just the refused call.
        test::LogCapture log;
        // Before the engine is marked as initialised the call returns 0, logs an error and shows
        // no box.
        EXPECT_EQ(messageBox(u"Save?", u"Unsaved \u00e9dits", MBSaveDontSave, MIStop), 0);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "EngineAPI: Engine not initialized when calling messageBox"));
        EXPECT_TRUE(gShownBoxes.empty());
    }
    Con::initConsole();
    EngineAPI::setEngineInitialized(true);
    gBoxAnswer = NativeAnswer::No;
    EXPECT_EQ(messageBox(u"Save?", u"Unsaved \u00e9dits", MBSaveDontSave, MIStop), MRDontSave);
    gBoxAnswer = NativeAnswer::Ok;
    // Null texts are accepted and shown as empty ones, and the two values outside the enums fall
    // back as they do for the C++ call.
    EXPECT_EQ(messageBox(nullptr, nullptr, static_cast<MBButtons>(7), static_cast<MBIcons>(9)), MROk);
    // The flag is global, so it is lowered again before the console goes down. The recorded boxes
    // are copies and can be checked afterwards.
    EngineAPI::setEngineInitialized(false);
    Con::shutdown();
    ASSERT_EQ(gShownBoxes.size(), 2u);
    EXPECT_EQ(gShownBoxes[0].title, "Save?");
    // The UTF-16 letter must arrive as the UTF-8 bytes C3 A9. The literal is split because a hex
    // escape takes every hex digit after it, and the d that follows would otherwise become part of
    // the escape.
    EXPECT_EQ(gShownBoxes[0].text, "Unsaved \xC3\xA9"
                                   "dits");
    EXPECT_EQ(gShownBoxes[0].buttons, NativeButtons::YesNo);
    EXPECT_EQ(gShownBoxes[0].icon, NativeIcon::Error);
    EXPECT_EQ(gShownBoxes[1].title, "");
    EXPECT_EQ(gShownBoxes[1].buttons, NativeButtons::Ok);
    EXPECT_EQ(gShownBoxes[1].icon, NativeIcon::None);
}

TEST(MessageBoxTypes, ScriptAndEngineTypesNameTheValues)
{
    // Ties one label to its value, under both the console type's name and the engine type's export
    // name.
    struct Case
    {
        const char* consoleType;
        const char* engineType;
        const char* label;
        std::int32_t value;
    };
    const Case cases[] = {
        {"TypeMBButtons", "MBButtons", "SaveDontSaveCancel", MBSaveDontSaveCancel},
        {"TypeMBButtons", "MBButtons", "Ok", MBOk},
        {"TypeMBIcons", "MBIcons", "Question", MIQuestion},
        {"TypeMBIcons", "MBIcons", "Warning", MIWarning},
        {"TypeMBReturnVal", "MBReturnVal", "Cancelled", MRCancel},
        {"TypeMBReturnVal", "MBReturnVal", "DontSave", MRDontSave},
    };
    for (const Case& c : cases)
    {
        ConsoleBaseType* type = ConsoleBaseType::getTypeByName(c.consoleType);
        ASSERT_NE(type, nullptr) << c.consoleType;
        ASSERT_NE(type->getEngineTypeInfo(), nullptr);
        EXPECT_STREQ(type->getEngineTypeInfo()->getExportName(), c.engineType);
        EXPECT_EQ(type->getEngineTypeInfo()->getTypeKind(), EngineTypeKindEnum);
        // Matches the std::int32_t that setData writes into below; a larger type would write past
        // it.
        EXPECT_EQ(type->getEngineTypeInfo()->getInstanceSize(), 4u);
        // None of the cases has the value -1, so a setData that writes nothing cannot pass.
        std::int32_t stored = -1;
        const char* text = c.label;
        // Takes an array of texts and its length, here a single label. Reading the value back must
        // give the same label.
        type->setData(&stored, 1, &text, nullptr, 0);
        EXPECT_EQ(stored, c.value) << c.label;
        EXPECT_STREQ(type->getData(&stored, nullptr, 0), c.label);
    }
    // The icon table lists Information first.
    const EnumTable* icons = engineEnumType(MIWarning).getEnumTable();
    ASSERT_NE(icons, nullptr);
    // The count is asserted first because entries 0 and 3 are read below.
    ASSERT_EQ(icons->getNumValues(), 4u);
    EXPECT_STREQ((*icons)[0].getName(), "Information");
    EXPECT_EQ((*icons)[3].getInt(), MIQuestion);
}

TEST(NativeBoxes, AssertionsAskThePersonAtTheScreen)
{
    // This test does not use the fixture, so it clears the list itself.
    gShownBoxes.clear();
    // The window layer installs its box only with a real display up.
    Platform::setNativeMessageBox(scripted);
    PlatformAssert reporter;
    // Retry makes reportAssert return true, the request to break; Ignore lets the program go on.
    const struct
    {
        NativeAnswer pressed;
        bool breaks;
    } cases[] = {{NativeAnswer::Retry, true}, {NativeAnswer::Ignore, false}};
    for (const auto& c : cases)
    {
        gBoxAnswer = c.pressed;
        EXPECT_EQ(reporter.reportAssert(PlatformAssert::Fatal, "f.cpp", 7, "broken"), c.breaks);
    }
    ASSERT_EQ(gShownBoxes.size(), 2u);
    // The title is built from the severity, the file and the line passed to reportAssert; the
    // message alone forms the text.
    EXPECT_EQ(gShownBoxes[0].title, "Fatal: (f.cpp @ 7)");
    EXPECT_EQ(gShownBoxes[0].text, "broken");
    EXPECT_EQ(gShownBoxes[0].buttons, NativeButtons::AbortRetryIgnore);
    EXPECT_EQ(gShownBoxes[0].icon, NativeIcon::Error);
    EXPECT_EQ(gShownBoxes[0].defaultButton, 1);

    // A box that cannot appear is answered as no one could.
    const PlatformAssert::Answer headless = PlatformAssert::getHeadlessAnswer();
    PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
    // None stands for a box that was not shown, so the headless answer decides: Ignore gives
    // false.
    gBoxAnswer = NativeAnswer::None;
    EXPECT_FALSE(reporter.reportAssert(PlatformAssert::Fatal, "f.cpp", 8, "broken"));
    PlatformAssert::setHeadlessAnswer(headless);

    // Without it, nothing is shown.
    Platform::setNativeMessageBox(nullptr);
    gShownBoxes.clear();
    // With no native box installed the headless answer is used straight away, and the recorder
    // must stay empty.
    PlatformAssert::setHeadlessAnswer(PlatformAssert::Answer::Ignore);
    EXPECT_FALSE(reporter.reportAssert(PlatformAssert::Fatal, "f.cpp", 9, "broken"));
    PlatformAssert::setHeadlessAnswer(headless);
    EXPECT_TRUE(gShownBoxes.empty());
    // Leaves the shared answer at its starting value for whatever test runs next.
    gBoxAnswer = NativeAnswer::Ok;
}
