// Message boxes over a replaceable answering backend.
#include "platform/dialogs/platformMessageBox.h"

#include <strings.h>

#include <cstdio>
#include <iterator>

#include "console/runtime/consoleVariables.h"
#include "platform/platformAssert.h"
#include "platform/platformState.h"
#include "windowmanager/platformWindow.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
// Builds each message box as one request and passes it to whichever backend can answer. Every path
// but the assertion one goes through ask(), which tries gResponder, then gNativeBox, then the
// headless answer. Engine boxes enter through askFixed(), which shows the cursor and leaves it
// shown; script boxes enter through messageBox(), which holds a PointerForBox so that mouse and
// cursor return to their former state. Assertions come in through askAssertionBox(), registered
// with PlatformAssert while a native box is set. Both backend pointers are plain globals without
// locking, so setting and asking belong on one thread.
Platform::MessageBoxResponder gResponder = nullptr;
// Null while no native box is available. askAssertionBox() reads it directly, so it must change
// only through setNativeMessageBox(), which keeps the assertion hook in step.
Platform::MessageBoxResponder gNativeBox = nullptr;

using Platform::NativeAnswer;
using Platform::NativeButtons;
using Platform::NativeIcon;

struct AnswerName
{
    NativeAnswer answer;
    const char* name;
};
// These names are also what the headless setting is compared with, so changing one changes which
// setting values are accepted.
constexpr AnswerName kAnswerNames[] = {
    {NativeAnswer::None, "None"},   {NativeAnswer::Ok, "OK"},       {NativeAnswer::Cancel, "Cancel"},
    {NativeAnswer::Abort, "Abort"}, {NativeAnswer::Retry, "Retry"}, {NativeAnswer::Ignore, "Ignore"},
    {NativeAnswer::Yes, "Yes"},     {NativeAnswer::No, "No"},
};

// The buttons of each set, left to right.
struct ButtonSet
{
    NativeButtons buttons;
    // Slots past count are value-initialized to NativeAnswer::None, so readers must stop at count
    // or they would offer None as a button.
    NativeAnswer answers[3];
    int count;
};
// The one-button Ok set has to stay first, because buttonSet() falls back to entry 0.
constexpr ButtonSet kButtonSets[] = {
    {NativeButtons::Ok, {NativeAnswer::Ok}, 1},
    {NativeButtons::OkCancel, {NativeAnswer::Ok, NativeAnswer::Cancel}, 2},
    {NativeButtons::RetryCancel, {NativeAnswer::Retry, NativeAnswer::Cancel}, 2},
    {NativeButtons::YesNo, {NativeAnswer::Yes, NativeAnswer::No}, 2},
    {NativeButtons::YesNoCancel, {NativeAnswer::Yes, NativeAnswer::No, NativeAnswer::Cancel}, 3},
    {NativeButtons::AbortRetryIgnore, {NativeAnswer::Abort, NativeAnswer::Retry, NativeAnswer::Ignore}, 3},
};

// Linear search by button set; a value without an entry gets the plain OK set, so the caller can
// rely on at least one button.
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
    // The setting counts only if this box has that button, ignoring case: "no" answers a YesNo box
    // with No, while "Yes" matches nothing in an OkCancel box and the default button decides.
    for (int i = 0; wanted && i < set.count; ++i)
        if (strcasecmp(wanted, Platform::getNativeAnswerName(set.answers[i])) == 0)
            return set.answers[i];
    // An index outside the set falls back to the first button. For AbortRetryIgnore with
    // defaultButton 1 this gives Retry.
    const int index =
        request.defaultButton >= 0 && request.defaultButton < set.count ? request.defaultButton : 0;
    return set.answers[index];
}

NativeAnswer ask(const char* title, const char* text, NativeButtons buttons, NativeIcon icon,
                 int defaultButton, bool hasOwner)
{
    // Null texts become empty strings here, so backends and the %s output get real strings. The
    // request only borrows the pointers, so a backend that wants the texts after it returns must
    // copy them.
    const Platform::MessageBoxRequest request{title ? title : "", text ? text : "", buttons, icon,
                                              defaultButton,      hasOwner};
    // A responder comes before the native box, so installing one answers these boxes even when a
    // display is up.
    if (gResponder)
        return gResponder(request);
    if (gNativeBox)
        return gNativeBox(request);
    return headlessAnswer(request);
}

/// A fixed box's cursor: shown for the answer and left shown.
void showCursorForFixedBox()
{
    PlatformWindowManager* manager = PlatformWindowManager::find();
    if (PlatformWindow* window = manager ? manager->getFirstWindow() : nullptr)
        window->setCursorVisible(true);
}

/// The engine's own boxes: cursor shown, texts cut as the native box takes
/// them, no owner window.
NativeAnswer askFixed(const char* title, const char* text, NativeButtons buttons, NativeIcon icon,
                      int defaultButton)
{
    showCursorForFixedBox();
    // Kept as a named local so that the prepared texts live until ask() has returned.
    const PlatformAssert::BoxTexts texts(title, text);
    return ask(texts.title, texts.message, buttons, icon, defaultButton, false);
}

/// The first window's pointer, freed for a script's box and given back after
/// it: the person needs the mouse and the cursor to answer. The box is a
/// native dialog for its whole time.
class PointerForBox
{
public:
    PointerForBox()
    {
        PlatformWindowManager* manager = PlatformWindowManager::find();
        mWindow = manager ? manager->getFirstWindow() : nullptr;
        // Records whether the mouse was locked before anything changes. The destructor undoes only
        // what this object did, so a mouse that was already free stays free.
        mRelock = mWindow && mWindow->isMouseLocked();
        if (mRelock)
            mWindow->lockMouse(false);
        mRehide = mWindow && !mWindow->isCursorVisible();
        if (mRehide)
            mWindow->setCursorVisible(true);
        Platform::getState().nativeDialogOpen = 1;
    }
    // Undoes the constructor's steps in reverse: flag cleared, cursor hidden, mouse locked.
    // mWindow is a borrowed pointer, so the window must outlive the box.
    ~PointerForBox()
    {
        Platform::getState().nativeDialogOpen = 0;
        if (mRehide)
            mWindow->setCursorVisible(false);
        if (mRelock)
            mWindow->lockMouse(true);
    }
    // A copy would restore the pointer state a second time, and too early.
    PointerForBox(const PointerForBox&) = delete;
    PointerForBox& operator=(const PointerForBox&) = delete;
    bool hasWindow() const { return mWindow != nullptr; }

private:
    PlatformWindow* mWindow = nullptr;
    bool mRelock = false;
    bool mRehide = false;
};

// An assertion asks the person at the screen through the native box: the
// error box with Abort, Retry (the default) and Ignore, owned by the main
// window, or an information box. A box that fails to appear is answered as
// no one could.
PlatformAssert::Answer askAssertionBox(PlatformAssert::Buttons buttons, const char* title,
                                       const char* message)
{
    using Answer = PlatformAssert::Answer;
    // Calls gNativeBox itself instead of ask(), so a test responder does not see assertions and a
    // None answer can still be told apart below.
    if (!gNativeBox)
        return PlatformAssert::getHeadlessAnswer();
    const bool abortRetryIgnore = buttons == PlatformAssert::Buttons::AbortRetryIgnore;
    const NativeButtons native = abortRetryIgnore ? NativeButtons::AbortRetryIgnore
                                 : buttons == PlatformAssert::Buttons::RetryCancel
                                     ? NativeButtons::RetryCancel
                                     : NativeButtons::Ok;
    showCursorForFixedBox();
    PlatformWindowManager* manager = PlatformWindowManager::find();
    PlatformWindow* window = manager ? manager->getFirstWindow() : nullptr;
    const Platform::MessageBoxRequest request{title ? title : "",
                                              message ? message : "",
                                              native,
                                              abortRetryIgnore ? NativeIcon::Error : NativeIcon::Information,
                                              abortRetryIgnore ? 1 : 0,
                                              abortRetryIgnore && window != nullptr};
    switch (gNativeBox(request))
    {
    case NativeAnswer::Abort:
        return Answer::Abort;
    case NativeAnswer::Retry:
        return Answer::Retry;
    case NativeAnswer::None:
        return PlatformAssert::getHeadlessAnswer();
    // Everything left over counts as Ignore, so Cancel in a RetryCancel box and OK in an
    // information box both let the program go on.
    default:
        return Answer::Ignore;
    }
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
    // Save and Don't Save are shown as Yes and No; returnValue() translates the answer back, with
    // Yes giving MROk and No giving MRDontSave.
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

// Folds the native answers into script values. OK and Yes share MROk; Abort, Ignore and None give
// 0.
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
    // The assertion hook is set and cleared together with the native box, so PlatformAssert is not
    // left calling askAssertionBox() after the box is gone.
    PlatformAssert::setNativeBox(nativeBox ? &askAssertionBox : nullptr);
}

void showInfoBox(const char* title, const char* text)
{
    askFixed(title, text, NativeButtons::Ok, NativeIcon::Information, 0);
}

bool askRetryCancel(const char* title, const char* text)
{
    // Any answer other than Retry, including None from a box that failed to appear, counts as a
    // refusal.
    return askFixed(title, text, NativeButtons::RetryCancel, NativeIcon::Information, 0) ==
           NativeAnswer::Retry;
}

std::int32_t askAbortRetryIgnore(const char* title, const char* text)
{
    // Default index 1 is Retry, which like None falls to the default case and returns 0.
    switch (askFixed(title, text, NativeButtons::AbortRetryIgnore, NativeIcon::Error, 1))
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
    // Constructed before the box opens and destroyed after the answer is translated, so the
    // pointer is free for the whole wait. With no window it changes no mouse state and the box
    // gets no owner.
    PointerForBox pointer;
    return returnValue(ask(title, text, nativeButtons(buttons), nativeIcon(icons), 0, pointer.hasWindow()));
}

const char* getNativeAnswerName(NativeAnswer answer)
{
    for (const AnswerName& entry : kAnswerNames)
        if (entry.answer == answer)
            return entry.name;
    // Reached only for a value outside the table, so callers never get null.
    return "None";
}
} // namespace Platform
