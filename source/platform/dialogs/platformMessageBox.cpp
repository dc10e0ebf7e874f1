// Message boxes over a replaceable answering backend.
#include "platform/dialogs/platformMessageBox.h"

#include <strings.h>

#include <cstdio>
#include <iterator>

#include "console/runtime/consoleVariables.h"
#include "platform/platformState.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
Platform::MessageBoxResponder gResponder = nullptr;
Platform::MessageBoxResponder gNativeBox = nullptr;

using Platform::NativeAnswer;
using Platform::NativeButtons;
using Platform::NativeIcon;

struct AnswerName
{
    NativeAnswer answer;
    const char* name;
};
constexpr AnswerName kAnswerNames[] = {
    {NativeAnswer::None, "None"},   {NativeAnswer::Ok, "OK"},       {NativeAnswer::Cancel, "Cancel"},
    {NativeAnswer::Abort, "Abort"}, {NativeAnswer::Retry, "Retry"}, {NativeAnswer::Ignore, "Ignore"},
    {NativeAnswer::Yes, "Yes"},     {NativeAnswer::No, "No"},
};

// The buttons of each set, left to right.
struct ButtonSet
{
    NativeButtons buttons;
    NativeAnswer answers[3];
    int count;
};
constexpr ButtonSet kButtonSets[] = {
    {NativeButtons::Ok, {NativeAnswer::Ok}, 1},
    {NativeButtons::OkCancel, {NativeAnswer::Ok, NativeAnswer::Cancel}, 2},
    {NativeButtons::RetryCancel, {NativeAnswer::Retry, NativeAnswer::Cancel}, 2},
    {NativeButtons::YesNo, {NativeAnswer::Yes, NativeAnswer::No}, 2},
    {NativeButtons::YesNoCancel, {NativeAnswer::Yes, NativeAnswer::No, NativeAnswer::Cancel}, 3},
    {NativeButtons::AbortRetryIgnore, {NativeAnswer::Abort, NativeAnswer::Retry, NativeAnswer::Ignore}, 3},
};

const ButtonSet& buttonSet(NativeButtons buttons)
{
    for (const ButtonSet& set : kButtonSets)
        if (set.buttons == buttons)
            return set;
    return kButtonSets[0];
}

// Never blocks: reports the box and answers from the setting.
NativeAnswer headlessAnswer(const Platform::MessageBoxRequest& request)
{
    std::fprintf(stderr, "%s: %s\n", request.title, request.text);
    std::fflush(stderr);
    const ButtonSet& set = buttonSet(request.buttons);
    const char* wanted = Con::getVariableText("$Platform::headlessBoxAnswer");
    for (int i = 0; wanted && i < set.count; ++i)
        if (strcasecmp(wanted, Platform::getNativeAnswerName(set.answers[i])) == 0)
            return set.answers[i];
    const int index =
        request.defaultButton >= 0 && request.defaultButton < set.count ? request.defaultButton : 0;
    return set.answers[index];
}

NativeAnswer ask(const char* title, const char* text, NativeButtons buttons, NativeIcon icon,
                 int defaultButton, bool hasOwner)
{
    const Platform::MessageBoxRequest request{title ? title : "", text ? text : "", buttons, icon,
                                              defaultButton,      hasOwner};
    if (gResponder)
        return gResponder(request);
    if (gNativeBox)
        return gNativeBox(request);
    return headlessAnswer(request);
}

// The script-level button and icon values; anything else adds no flag.
NativeButtons nativeButtons(std::int32_t buttons)
{
    switch (buttons)
    {
    case MBOkCancel:
        return NativeButtons::OkCancel;
    case MBRetryCancel:
        return NativeButtons::RetryCancel;
    case MBSaveDontSave:
        return NativeButtons::YesNo;
    case MBSaveDontSaveCancel:
        return NativeButtons::YesNoCancel;
    default:
        return NativeButtons::Ok;
    }
}

NativeIcon nativeIcon(std::int32_t icons)
{
    switch (icons)
    {
    case MIWarning:
        return NativeIcon::Warning;
    case MIInformation:
        return NativeIcon::Information;
    case MIQuestion:
        return NativeIcon::Question;
    case MIStop:
        return NativeIcon::Error;
    default:
        return NativeIcon::None;
    }
}

std::int32_t returnValue(NativeAnswer answer)
{
    switch (answer)
    {
    case NativeAnswer::Ok:
    case NativeAnswer::Yes:
        return MROk;
    case NativeAnswer::Cancel:
        return MRCancel;
    case NativeAnswer::Retry:
        return MRRetry;
    case NativeAnswer::No:
        return MRDontSave;
    default:
        return 0;
    }
}
} // namespace

namespace Platform
{
void setMessageBoxResponder(MessageBoxResponder responder)
{
    gResponder = responder;
}

MessageBoxResponder getMessageBoxResponder()
{
    return gResponder;
}

void setNativeMessageBox(MessageBoxResponder nativeBox)
{
    gNativeBox = nativeBox;
}

void showInfoBox(const char* title, const char* text)
{
    ask(title, text, NativeButtons::Ok, NativeIcon::Information, 0, false);
}

bool askRetryCancel(const char* title, const char* text)
{
    return ask(title, text, NativeButtons::RetryCancel, NativeIcon::Information, 0, false) ==
           NativeAnswer::Retry;
}

std::int32_t askAbortRetryIgnore(const char* title, const char* text)
{
    switch (ask(title, text, NativeButtons::AbortRetryIgnore, NativeIcon::Error, 1, false))
    {
    case NativeAnswer::Abort:
        return 3;
    case NativeAnswer::Ignore:
        return 1;
    default:
        return 0;
    }
}

std::int32_t messageBox(const char* title, const char* text, std::int32_t buttons, std::int32_t icons)
{
    PlatformWindowManager* manager = PlatformWindowManager::find();
    PlatformWindow* window = manager ? manager->getFirstWindow() : nullptr;
    getState().nativeDialogOpen = 1;
    // The person needs the mouse and the cursor to answer.
    const bool relock = window && window->isMouseLocked();
    if (relock)
        window->lockMouse(false);
    const bool rehide = window && !window->isCursorVisible();
    if (rehide)
        window->setCursorVisible(true);
    const NativeAnswer answer =
        ask(title, text, nativeButtons(buttons), nativeIcon(icons), 0, window != nullptr);
    getState().nativeDialogOpen = 0;
    if (rehide)
        window->setCursorVisible(false);
    if (relock)
        window->lockMouse(true);
    return returnValue(answer);
}

const char* getNativeAnswerName(NativeAnswer answer)
{
    for (const AnswerName& entry : kAnswerNames)
        if (entry.answer == answer)
            return entry.name;
    return "None";
}
} // namespace Platform
