// Modal message boxes: the three fixed boxes the engine uses for fatal and
// assertion messages, and the general box scripts show through messageBox.
//
// Contract: every box blocks the main thread until it is answered. Who
// answers is, in order: a responder a test installed; the window layer's
// native box when a real display is up; else the headless answer, which
// never blocks: the box goes to standard error as "title: text" and is
// answered with the setting $Platform::headlessBoxAnswer (a native answer
// name such as "No"), or with the box's first button when that names none
// of its buttons. Main thread only.
#pragma once

#include <cstdint>

/// Which buttons the script-level box shows; the values are fixed.
enum MBButtons : std::int32_t
{
    MBOk = 0,
    MBOkCancel = 1,
    MBRetryCancel = 2,
    MBSaveDontSave = 3,
    MBSaveDontSaveCancel = 4,
};

/// The icon beside the text; the values are fixed.
enum MBIcons : std::int32_t
{
    MIWarning = 0,
    MIInformation = 1,
    MIQuestion = 2,
    MIStop = 3,
};

/// What the script-level box returns; 0 for anything else.
enum MBReturnVal : std::int32_t
{
    MROk = 1,
    MRCancel = 2,
    MRRetry = 3,
    MRDontSave = 4,
};

class EngineTypeInfo;
/// The engine-interface records of the three enumerations.
const EngineTypeInfo& engineEnumType(MBButtons);
const EngineTypeInfo& engineEnumType(MBIcons);
const EngineTypeInfo& engineEnumType(MBReturnVal);
/// Their console types ("TypeMBButtons", "TypeMBIcons", "TypeMBReturnVal").
extern std::int32_t TypeMBButtons;
extern std::int32_t TypeMBIcons;
extern std::int32_t TypeMBReturnVal;

namespace Platform
{
/// The native box's button sets, icons and answers.
enum class NativeButtons
{
    Ok,
    OkCancel,
    RetryCancel,
    YesNo,
    YesNoCancel,
    AbortRetryIgnore,
};
enum class NativeIcon
{
    None,
    Warning,
    Information,
    Question,
    Error,
};
enum class NativeAnswer
{
    None,
    Ok,
    Cancel,
    Abort,
    Retry,
    Ignore,
    Yes,
    No,
};

struct MessageBoxRequest
{
    const char* title;
    const char* text;
    NativeButtons buttons;
    NativeIcon icon;
    /// Index of the default button.
    int defaultButton;
    /// True when the box belongs to an engine window.
    bool hasOwner;
};

/// Answers a box in place of a person; NativeAnswer::None counts as a box
/// that failed to appear.
using MessageBoxResponder = NativeAnswer (*)(const MessageBoxRequest& request);
/// Null restores the default.
void setMessageBoxResponder(MessageBoxResponder responder);
MessageBoxResponder getMessageBoxResponder();
/// The window layer's native box, used when no responder is set.
void setNativeMessageBox(MessageBoxResponder nativeBox);

/// An information box with OK.
void showInfoBox(const char* title, const char* text);
/// True when Retry was chosen.
bool askRetryCancel(const char* title, const char* text);
/// 3 for Abort, 1 for Ignore, 0 otherwise.
std::int32_t askAbortRetryIgnore(const char* title, const char* text);
/// Values outside the MBButtons table show OK only, outside MBIcons no
/// icon. Returns an MBReturnVal or 0. The first window's mouse lock and
/// hidden cursor are released for the box and restored after it.
std::int32_t messageBox(const char* title, const char* text, std::int32_t buttons, std::int32_t icons);

/// The name of a native answer ("OK", "Cancel", "Abort", "Retry",
/// "Ignore", "Yes", "No"; "None").
const char* getNativeAnswerName(NativeAnswer answer);
} // namespace Platform
