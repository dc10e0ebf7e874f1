// The one assertion service of the engine and the small debugging services
// around it: a static-buffer formatter, debugger output, a debug break and an
// immediate process exit.
//
// Contract: an assertion site calls platformAssert and breaks into the
// debugger when it returns true (the macros below do both). A Warning only
// logs. Other types ask the assertion box: Abort ends the process with exit
// code 1, Retry returns true, Ignore returns false. Who answers is, in order:
// a responder a test installed; the native box of the message-box layer
// while a real display is up (a person at the screen); else the headless
// setting, which never blocks: Abort in debug and test builds, Ignore in
// release builds.
#pragma once

#include <cstdint>

class PlatformAssert
{
public:
    /// Numbers index the fixed table of type names.
    enum AssertType : std::int32_t
    {
        Unknown = 0,
        FatalISV = 1,
        Fatal = 2,
        Warning = 3,
    };

    /// "Unknown", "Fatal-ISV", "Fatal" or "Warning"; "Unknown" for other values.
    static const char* getTypeName(AssertType type);

    /// What was pressed in a box.
    enum class Answer
    {
        Abort,
        Retry,
        Ignore,
    };
    /// The buttons a box offers.
    enum class Buttons
    {
        Ok,
        RetryCancel,
        AbortRetryIgnore,
    };
    /// Shows a box and returns the answer; with RetryCancel anything but Retry
    /// means Cancel, with Ok the answer is not used. Installed by tests for
    /// scripted answers, and by the message-box layer for native boxes.
    using Responder = Answer (*)(Buttons buttons, const char* title, const char* message);

    /// Becomes the global instance when there is none.
    PlatformAssert();
    PlatformAssert(const PlatformAssert&) = delete;
    PlatformAssert& operator=(const PlatformAssert&) = delete;

    /// A plain information box (retry false, result false) or a Retry/Cancel
    /// box (retry true, result true on Retry).
    virtual bool showAssertBox(const char* title, const char* message, bool retry);
    /// Logs the assertion and asks the box; true when the caller should break
    /// into the debugger. Does not return on Abort.
    virtual bool reportAssert(AssertType type, const char* file, std::int32_t line, const char* message);
    virtual ~PlatformAssert();

    /// The global instance, or null.
    static PlatformAssert* get();
    /// Creates the global instance when none exists.
    static void create();
    /// Destroys the global instance, if any.
    static void destroy();

    /// Null restores the native box, else the headless setting.
    static void setResponder(Responder responder);
    static Responder getResponder();
    /// The box a person answers; null when no one can (no real display).
    static void setNativeBox(Responder box);
    /// True when a failed assertion is to end the process at once instead
    /// of asking (unattended runs); installed by the script side when it
    /// loads, which reads "$FP::DisableAsserts". Without one it never does.
    using ExitQuery = bool (*)();
    static void setExitQuery(ExitQuery query);
    static void setHeadlessAnswer(Answer answer);
    static Answer getHeadlessAnswer();

    /// A box's title and message as a native box takes them: the title cut
    /// to 511 UTF-16 units, the message to 1023.
    struct BoxTexts
    {
        BoxTexts(const char* title, const char* message);
        char title[512 * 3 + 4];
        char message[1024 * 3 + 4];
    };

protected:
    /// Set while an assertion is handled.
    bool mProcessing = false;

private:
    static Answer askBox(Buttons buttons, const char* title, const char* message);
};

/// The entry of every assertion site. Without a global instance the
/// assertion goes to standard output and the result is true.
bool platformAssert(PlatformAssert::AssertType type, const char* file, std::int32_t line,
                    const char* message);

/// printf into a 4096-byte buffer (output cut to fit) that the next call on
/// the same thread overwrites: use the text at once.
const char* formatToStaticBuffer(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace Platform
{
/// At most 2047 characters and a line feed to the debugger output (standard
/// error); a text of 2047 characters or more ends in the line feed instead of
/// its last character.
void OutputDebugStr(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// True when a debugger traces the process.
bool isDebuggerPresent();
/// Breaks into an attached debugger; without one nothing happens.
void debugBreak();
/// Ends the process at once with the given exit code.
[[noreturn]] void exitProcess(std::int32_t code);
} // namespace Platform

// Fatal and warning checks exist in debug builds; ISV checks (invariants that
// data from outside the program can break) in every build.
// clang-format off
#ifdef QUENOR_DEBUG
#define QUENOR_ASSERT_FATAL(cond, message) do { if (!(cond) && ::platformAssert(::PlatformAssert::Fatal, __FILE__, __LINE__, message)) ::Platform::debugBreak(); } while (false)
#define QUENOR_ASSERT_WARN(cond, message) do { if (!(cond) && ::platformAssert(::PlatformAssert::Warning, __FILE__, __LINE__, message)) ::Platform::debugBreak(); } while (false)
#else
#define QUENOR_ASSERT_FATAL(cond, message) do { (void)sizeof(!(cond)); } while (false)
#define QUENOR_ASSERT_WARN(cond, message) do { (void)sizeof(!(cond)); } while (false)
#endif
#define QUENOR_ASSERT_ISV(cond, message) do { if (!(cond) && ::platformAssert(::PlatformAssert::FatalISV, __FILE__, __LINE__, message)) ::Platform::debugBreak(); } while (false)
// clang-format on
