/*
 * Turns a Unix terminal into a line editor for script commands that shares the screen with the
 * log. create() hooks the single instance into the console output and the process signal, and
 * enable(true) switches the terminal to raw input. Each process() call reads waiting bytes, and
 * handleKey() applies them to the input buffer while collecting the echo; Enter hands the line to
 * triggerConsoleInput(). Printed lines arrive through outputHook(), which redraws the prompt and
 * the typed text beneath them. The terminal's earlier settings are kept until restoreTerminal()
 * puts them back.
 */
#include "shim/win32/winConsole.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/process.h"
#include "core/util/rawData.h"
#include "platform/platformCrashReport.h"
#include "platform/script/platformStdout.h"

// The header stores the settings as plain bytes and so needs no termios.h; the build stops here if
// the struct outgrows that array.
static_assert(sizeof(termios) <= 128, "saved terminal state");

WinConsole* WinConsole::smInstance = nullptr;

namespace
{
// As plain numbers these collide with typed characters: 0x26 is also '&' and 0x28 is also '('. The
// codes below are negated because a byte read from the terminal is 0 to 255.
enum Key
{
    KeyUp = 0x26,
    KeyDown = 0x28,
};
// Keys the terminal sends as escape sequences, as negative codes.
constexpr int kArrowUp = -KeyUp;
constexpr int kArrowDown = -KeyDown;

using ProcessDelegate = Process::ProcessSignal::DelegateSig;

void processInstance()
{
    if (WinConsole::get())
        WinConsole::get()->process();
}

void appendEcho(char* echo, std::uint32_t& length, const char* text)
{
    const std::size_t add = std::strlen(text);
    // Text goes in whole or not at all, with room kept for the terminator: at length 4090 five
    // more characters fit, with the zero at index 4095, while six are dropped.
    if (length + add >= 4096)
        return;
    std::memcpy(echo + length, text, add + 1);
    length += std::uint32_t(add);
}
} // namespace

void WinConsole::create()
{
    if (smInstance)
        return;
    smInstance = new WinConsole();
    Con::addConsumer(&WinConsole::outputHook);
    Process::notifyProcess(ProcessDelegate(&processInstance), 1.0f);
}

void WinConsole::destroy()
{
    if (!smInstance)
        return;
    // Both hooks come off before the delete, so neither can reach a freed instance.
    Process::processSignal().removeDelegate(ProcessDelegate(&processInstance));
    Con::removeConsumer(&WinConsole::outputHook);
    delete smInstance;
    smInstance = nullptr;
}

WinConsole::~WinConsole()
{
    restoreTerminal();
}

bool WinConsole::isEnabled()
{
    return smInstance && smInstance->mEnabled;
}

void WinConsole::setTerminal(int inputFd, int outputFd)
{
    // Must run before the descriptors change, as the saved settings belong to the old input
    // descriptor.
    restoreTerminal();
    mInputFd = inputFd;
    mOutputFd = outputFd;
}

void WinConsole::enable(bool enabled)
{
    if (!enabled)
    {
        restoreTerminal();
        mEnabled = false;
        return;
    }
    if (!isatty(mInputFd))
        return;
    // A second enable(true) must not save again: it would read the raw settings and later restore
    // those as the originals.
    if (!mTerminalSaved)
    {
        termios settings{};
        if (tcgetattr(mInputFd, &settings) != 0)
            return;
        std::memcpy(mSavedTerminal, &settings, sizeof(settings));
        mTerminalSaved = true;
        // A crash or a forced stop puts the terminal back as well.
        Platform::saveTerminalForSignals(mInputFd, settings);
        settings.c_lflag &= ~(ICANON | ECHO);
        // With both at zero a read returns at once even when nothing is waiting.
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        tcsetattr(mInputFd, TCSANOW, &settings);
    }
    // The console mirrors the log itself from now on.
    Platform::stopEchoingConsole();
    // Makes restoreTerminal() turn the plain echo on again once this console stops mirroring the
    // log.
    mEchoWasOn = true;
    mEnabled = true;
    const char* title = Con::getVariableText("$Con::WindowTitle");
    if (title && *title)
        printf("\033]0;%.512s\007", title);
    const char* prompt = Con::getVariableText("$Con::Prompt");
    printf("%s", prompt ? prompt : "");
}

void WinConsole::restoreTerminal()
{
    if (mTerminalSaved)
    {
        termios settings{};
        std::memcpy(&settings, mSavedTerminal, sizeof(settings));
        tcsetattr(mInputFd, TCSANOW, &settings);
        Platform::forgetTerminalForSignals();
        mTerminalSaved = false;
    }
    if (mEchoWasOn)
        Platform::echoConsoleToStandardOutput();
    mEchoWasOn = false;
}

void WinConsole::printf(const char* format, ...)
{
    char buffer[4096];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    char* out = buffer;
    // Filters in place: out never passes in, because a character writes one at most. Backspace,
    // newline and carriage return get through, since line editing and redrawing rely on them.
    for (char* in = buffer; *in; ++in)
    {
        const unsigned char c = static_cast<unsigned char>(*in);
        if (c == '\t')
            *out++ = '^';
        else if ((c >= 1 && c <= 7) || c == 11 || c == 12 || (c >= 14 && c <= 17))
            continue;
        else
            *out++ = *in;
    }
    *out = '\0';
    const std::size_t length = std::size_t(out - buffer);
    if (length > 0 && write(mOutputFd, buffer, length) < 0)
        return;
}

void WinConsole::outputHook(std::uint32_t, const char* text)
{
    if (!isEnabled())
        return;
    WinConsole& console = *smInstance;
    // Typing does not terminate the buffer, so without this the tail of a longer earlier line
    // could be printed as well.
    console.mInputBuffer[console.mCursor] = '\0';
    const char* prompt = Con::getVariableText("$Con::Prompt");
    console.printf("%c%s\n%s%s", '\r', text, prompt ? prompt : "", console.mInputBuffer);
}

void WinConsole::process()
{
    if (!mEnabled)
        return;
    pollfd wait{mInputFd, POLLIN, 0};
    if (poll(&wait, 1, 0) <= 0 || !(wait.revents & POLLIN))
        return;
    unsigned char bytes[64];
    // Takes at most 64 bytes per call; further input stays queued for the next one.
    const ssize_t count = read(mInputFd, bytes, sizeof(bytes));
    if (count <= 0)
        return;
    char echo[4096];
    echo[0] = '\0';
    std::uint32_t echoLength = 0;
    for (ssize_t i = 0; i < count; ++i)
    {
        int key = bytes[i];
        bool shift = false;
        // Arrow keys: ESC [ A / ESC [ B. Shift-tab: ESC [ Z.
        if (key == 0x1B && i + 2 < count && bytes[i + 1] == '[')
        {
            const unsigned char final = bytes[i + 2];
            i += 2;
            if (final == 'A')
                key = kArrowUp;
            else if (final == 'B')
                key = kArrowDown;
            else if (final == 'Z')
            {
                key = '\t';
                shift = true;
            }
            else
                continue;
        }
        handleKey(key, shift, echo, echoLength);
    }
    if (echoLength > 0)
        printf("%s", echo);
}

void WinConsole::handleKey(int key, bool shift, char* echo, std::uint32_t& echoLength)
{
    auto eraseLine = [&]
    {
        // Steps back, blanks and steps back again for each character, so a cursor at 3 sends nine
        // bytes. It counts by mCursor and must run before the cursor changes.
        for (int i = 0; i < mCursor; ++i)
            appendEcho(echo, echoLength, "\b \b");
    };
    if (key == kArrowUp || key == kArrowDown)
    {
        if (key == kArrowUp)
        {
            const int previous = mHistoryIndex;
            // The ten entries form a ring, and the index is also where Enter stores the next line.
            // With three lines entered it is 3: Up shows entry 2, then 1. An empty entry ends the
            // walk and the index goes back.
            mHistoryIndex = mHistoryIndex == 0 ? 9 : mHistoryIndex - 1;
            if (!mHistory[mHistoryIndex][0])
            {
                mHistoryIndex = previous;
                return;
            }
            eraseLine();
            std::strcpy(mInputBuffer, mHistory[mHistoryIndex]);
            mCursor = int(std::strlen(mInputBuffer));
            appendEcho(echo, echoLength, mInputBuffer);
            return;
        }
        // Standing on an empty entry means the newest line is already behind, so Down has nowhere
        // to go.
        if (!mHistory[mHistoryIndex][0])
            return;
        mHistoryIndex = mHistoryIndex == 9 ? 0 : mHistoryIndex + 1;
        eraseLine();
        mCursor = 0;
        mInputBuffer[0] = '\0';
        if (mHistory[mHistoryIndex][0])
        {
            std::strcpy(mInputBuffer, mHistory[mHistoryIndex]);
            mCursor = int(std::strlen(mInputBuffer));
            appendEcho(echo, echoLength, mInputBuffer);
        }
        return;
    }
    switch (key)
    {
    case 0x08:
    case 0x7F:
        if (mCursor > 0)
        {
            appendEcho(echo, echoLength, "\b \b");
            --mCursor;
        }
        return;
    case '\t':
    {
        eraseLine();
        mInputBuffer[mCursor] = '\0';
        // Completion rewrites the line in place within its 512 bytes. The
        // room is the buffer's own: a room of 512 less three bytes per typed
        // character goes below zero once 171 characters are typed, and an
        // unsigned room that wrapped would let completion write past the line.
        mCursor = int(Con::tabComplete(mInputBuffer, std::uint32_t(mCursor), sizeof(mInputBuffer), !shift));
        if (mCursor > int(sizeof(mInputBuffer)) - 1)
            mCursor = int(sizeof(mInputBuffer)) - 1;
        mInputBuffer[mCursor] = '\0';
        appendEcho(echo, echoLength, mInputBuffer);
        return;
    }
    case '\r':
    case '\n':
    {
        // The echo is printed before the line runs, so the command's output follows the typed
        // text; emptying it keeps process() from printing it twice.
        appendEcho(echo, echoLength, "\r\n");
        printf("%s", echo);
        echo[0] = '\0';
        echoLength = 0;
        mInputBuffer[mCursor] = '\0';
        // The length counts the terminator: "quit" is passed as five bytes.
        RawData line(mInputBuffer, std::uint32_t(mCursor + 1));
        triggerConsoleInput(line);
        std::strcpy(mHistory[mHistoryIndex], mInputBuffer);
        mHistoryIndex = mHistoryIndex == 9 ? 0 : mHistoryIndex + 1;
        const char* prompt = Con::getVariableText("$Con::Prompt");
        printf("%s", prompt ? prompt : "");
        mCursor = 0;
        return;
    }
    default:
        // Stopping at 511 leaves the last byte of the buffer for the terminator.
        if (key < 0x20 || mCursor >= 511)
            return;
        mInputBuffer[mCursor++] = char(key);
        const char one[2] = {char(key), '\0'};
        appendEcho(echo, echoLength, one);
        return;
    }
}
