#include "platform/platformCrashReport.h"

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);
constexpr std::size_t kPathBytes = 1024;
// Enough for the handler's own frames after a stack overflow.
constexpr std::size_t kAltStackBytes = 64 * 1024;

struct CrashReporterState
{
    bool installed = false;
    char userFolder[kPathBytes] = {};
    struct sigaction previous[kSignalCount] = {};
    stack_t previousStack = {};
    alignas(16) char altStack[kAltStackBytes] = {};
};

CrashReporterState gCrashReporter;

constexpr int kQuitSignals[] = {SIGINT, SIGTERM};
constexpr int kQuitSignalCount = sizeof(kQuitSignals) / sizeof(kQuitSignals[0]);

struct QuitSignalState
{
    bool installed = false;
    struct sigaction previous[kQuitSignalCount] = {};
    volatile sig_atomic_t received = 0;
    volatile sig_atomic_t taken = 0;
};

QuitSignalState gQuitSignals;

struct SavedTerminalState
{
    volatile sig_atomic_t saved = 0;
    int fd = -1;
    termios settings = {};
};

SavedTerminalState gSavedTerminal;

/// Async-signal-safe: tcsetattr is on the list.
void restoreSavedTerminal()
{
    if (gSavedTerminal.saved)
        ::tcsetattr(gSavedTerminal.fd, TCSANOW, &gSavedTerminal.settings);
}

/// Appends text to buffer (capacity kPathBytes); false when it does not fit.
bool appendText(char* buffer, std::size_t& length, const char* text)
{
    const std::size_t extra = std::strlen(text);
    if (length + extra + 1 > kPathBytes)
        return false;
    std::memcpy(buffer + length, text, extra);
    length += extra;
    buffer[length] = '\0';
    return true;
}

/// Decimal digits of value into out (at least 21 bytes).
void formatUnsigned(unsigned long value, char* out)
{
    char digits[21];
    int count = 0;
    do
    {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 20);
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    out[count] = '\0';
}

void writeText(int fd, const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t written = ::write(fd, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

void copyFile(const char* from, const char* to)
{
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0)
    {
        char block[4096];
        ssize_t count = 0;
        while ((count = ::read(in, block, sizeof(block))) > 0)
        {
            const char* at = block;
            while (count > 0)
            {
                const ssize_t written = ::write(out, at, static_cast<std::size_t>(count));
                if (written <= 0)
                {
                    count = 0;
                    break;
                }
                at += written;
                count -= written;
            }
        }
        ::close(out);
    }
    ::close(in);
}

const char* signalName(int signal)
{
    switch (signal)
    {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "unknown";
    }
}

void writeReport(int signal)
{
    char folder[kPathBytes];
    std::size_t length = 0;
    char stamp[64];
    char number[21];
    formatUnsigned(static_cast<unsigned long>(std::time(nullptr)), stamp);
    formatUnsigned(static_cast<unsigned long>(::getpid()), number);
    std::strcat(stamp, "-");
    std::strcat(stamp, number);

    if (!appendText(folder, length, gCrashReporter.userFolder) ||
        !appendText(folder, length, "crash_reports/"))
        return;
    ::mkdir(folder, 0755);
    if (!appendText(folder, length, stamp) || !appendText(folder, length, "/"))
        return;
    ::mkdir(folder, 0755);

    // No picture of the screen: reading back the window takes the graphics
    // device and allocations, neither of which a signal handler may touch.
    const char* attachments[] = {"console.log", "prefs.cs"};
    for (const char* name : attachments)
    {
        char from[kPathBytes];
        char to[kPathBytes];
        std::size_t fromLength = 0;
        std::size_t toLength = 0;
        if (appendText(from, fromLength, gCrashReporter.userFolder) && appendText(from, fromLength, name) &&
            appendText(to, toLength, folder) && appendText(to, toLength, name))
            copyFile(from, to);
    }

    char reportPath[kPathBytes];
    std::size_t reportLength = 0;
    if (!appendText(reportPath, reportLength, folder) || !appendText(reportPath, reportLength, "crash.txt"))
        return;
    const int report = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (report < 0)
        return;
    formatUnsigned(static_cast<unsigned long>(signal), number);
    writeText(report, "Signal ");
    writeText(report, number);
    writeText(report, " (");
    writeText(report, signalName(signal));
    writeText(report, ")\nBacktrace:\n");
    void* frames[64];
    const int frameCount = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, frameCount, report);
    ::close(report);
}

void onCrashSignal(int signal)
{
    // SA_RESETHAND put the default action back, so the raise below ends the
    // process once this handler returns; a fault re-raises by itself.
    restoreSavedTerminal();
    writeReport(signal);
    ::raise(signal);
}

void onQuitSignal(int signal)
{
    // The first one is read by the frame loop; a runaway script never gets
    // back there, so the next one ends the process as the signal would.
    if (gQuitSignals.received == 0)
    {
        gQuitSignals.received = 1;
        return;
    }
    restoreSavedTerminal();
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}
} // namespace

namespace Platform
{
bool installCrashReporter(const char* userFolder)
{
    if (gCrashReporter.installed)
        uninstallCrashReporter();
    if (!userFolder || std::strlen(userFolder) + 128 > kPathBytes)
        return false;
    std::strcpy(gCrashReporter.userFolder, userFolder);

    // The first backtrace loads the unwinder, which allocates: do it now,
    // not inside the handler.
    void* warmUp[4];
    ::backtrace(warmUp, 4);

    stack_t stack = {};
    stack.ss_sp = gCrashReporter.altStack;
    stack.ss_size = sizeof(gCrashReporter.altStack);
    ::sigaltstack(&stack, &gCrashReporter.previousStack);

    struct sigaction action = {};
    action.sa_handler = &onCrashSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kCrashSignals[i], &action, &gCrashReporter.previous[i]);
    gCrashReporter.installed = true;
    return true;
}

void uninstallCrashReporter()
{
    if (!gCrashReporter.installed)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        ::sigaction(kCrashSignals[i], &gCrashReporter.previous[i], nullptr);
    ::sigaltstack(&gCrashReporter.previousStack, nullptr);
    gCrashReporter.installed = false;
}

bool isCrashReporterInstalled()
{
    return gCrashReporter.installed;
}

void installQuitSignals()
{
    if (gQuitSignals.installed)
        return;
    gQuitSignals.received = 0;
    gQuitSignals.taken = 0;
    struct sigaction action = {};
    action.sa_handler = &onQuitSignal;
    // Interrupted waits resume, so a signal never shows up as a failed read.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kQuitSignalCount; ++i)
        ::sigaction(kQuitSignals[i], &action, &gQuitSignals.previous[i]);
    gQuitSignals.installed = true;
}

void uninstallQuitSignals()
{
    if (!gQuitSignals.installed)
        return;
    for (int i = 0; i < kQuitSignalCount; ++i)
        ::sigaction(kQuitSignals[i], &gQuitSignals.previous[i], nullptr);
    gQuitSignals.installed = false;
}

bool takeQuitRequest()
{
    if (!gQuitSignals.received || gQuitSignals.taken)
        return false;
    gQuitSignals.taken = 1;
    return true;
}

void saveTerminalForSignals(int fd, const termios& settings)
{
    gSavedTerminal.saved = 0;
    gSavedTerminal.fd = fd;
    gSavedTerminal.settings = settings;
    gSavedTerminal.saved = 1;
}

void forgetTerminalForSignals()
{
    gSavedTerminal.saved = 0;
}
} // namespace Platform
