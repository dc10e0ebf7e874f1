// Assertion reporting, debugger output and process exit on Linux.
#include "platform/platformAssert.h"

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log/log.h"
#include "core/strings/stringFunctions.h"
#include "core/strings/unicode.h"

namespace
{
PlatformAssert* gInstance = nullptr;
PlatformAssert::Responder gResponder = nullptr;
PlatformAssert::Responder gNativeBox = nullptr;
PlatformAssert::ExitQuery gExitQuery = nullptr;

#ifdef QUENOR_DEBUG
// A broken invariant stops debug and test runs.
PlatformAssert::Answer gHeadlessAnswer = PlatformAssert::Answer::Abort;
#else
// A player without a box to answer carries on, as pressing Ignore would.
PlatformAssert::Answer gHeadlessAnswer = PlatformAssert::Answer::Ignore;
#endif

// Cuts text to at most maxUnits - 1 UTF-16 units, as the box's conversion
// would, and returns it as UTF-8 in out (room for 3 bytes per unit and the
// converter's slack).
template <std::uint32_t MaxUnits>
void cutForBox(const char* text, char (&out)[MaxUnits * 3 + 4])
{
    char16_t wide[MaxUnits];
    utf8ToUtf16(text ? text : "", wide, MaxUnits);
    utf16ToUtf8(wide, out, sizeof(out));
}
} // namespace

PlatformAssert::BoxTexts::BoxTexts(const char* boxTitle, const char* boxMessage)
{
    cutForBox<512>(boxTitle, title);
    cutForBox<1024>(boxMessage, message);
}

const char* PlatformAssert::getTypeName(AssertType type)
{
    static const char* const Names[] = {"Unknown", "Fatal-ISV", "Fatal", "Warning"};
    if (type < Unknown || type > Warning)
        return Names[Unknown];
    return Names[type];
}

PlatformAssert::PlatformAssert()
{
    if (!gInstance)
        gInstance = this;
}

PlatformAssert::~PlatformAssert()
{
    if (gInstance == this)
        gInstance = nullptr;
}

PlatformAssert* PlatformAssert::get()
{
    return gInstance;
}

void PlatformAssert::create()
{
    if (!gInstance)
        new PlatformAssert;
}

void PlatformAssert::destroy()
{
    delete gInstance;
}

void PlatformAssert::setResponder(Responder responder)
{
    gResponder = responder;
}

PlatformAssert::Responder PlatformAssert::getResponder()
{
    return gResponder;
}

void PlatformAssert::setNativeBox(Responder box)
{
    gNativeBox = box;
}

void PlatformAssert::setExitQuery(ExitQuery query)
{
    gExitQuery = query;
}

void PlatformAssert::setHeadlessAnswer(Answer answer)
{
    gHeadlessAnswer = answer;
}

PlatformAssert::Answer PlatformAssert::getHeadlessAnswer()
{
    return gHeadlessAnswer;
}

PlatformAssert::Answer PlatformAssert::askBox(Buttons buttons, const char* title, const char* message)
{
    if (gResponder)
        return gResponder(buttons, title, message);
    if (gNativeBox)
        return gNativeBox(buttons, title, message);
    // Headless: the text still reaches someone reading the error output.
    std::fprintf(stderr, "%s: %s\n", title, message);
    std::fflush(stderr);
    return gHeadlessAnswer;
}

bool PlatformAssert::showAssertBox(const char* title, const char* message, bool retry)
{
    if (!retry)
    {
        askBox(Buttons::Ok, title, message);
        return false;
    }
    const BoxTexts texts(title, message);
    return askBox(Buttons::RetryCancel, texts.title, texts.message) == Answer::Retry;
}

bool PlatformAssert::reportAssert(AssertType type, const char* file, std::int32_t line, const char* message)
{
    // Entered again from inside an assertion: let a debugger see it first.
    if (mProcessing)
        Platform::debugBreak();
    mProcessing = true;

    const char* typeName = getTypeName(type);
    // Only a console takes the line: before it starts, the box below (or its
    // headless report) is the one place the assertion is told.
    if (Log::getSink())
    {
        if (type == Warning)
            Log::warnLine("%s(%ld,0): {%s} - %s", file, long(line), typeName, message);
        else
            Log::errorLine("%s(%ld,0): {%s} - %s", file, long(line), typeName, message);
    }

    if (type == Warning)
    {
        mProcessing = false;
        return false;
    }

    // Unattended runs set this so that a broken invariant ends the run
    // instead of waiting on a box.
    if (gExitQuery && gExitQuery())
        Platform::exitProcess(1);

    char title[2048];
    (void)formatToBuffer(title, sizeof(title), "%s: (%s @ %ld)", typeName, file, long(line));
    const BoxTexts texts(title, message);

    switch (askBox(Buttons::AbortRetryIgnore, texts.title, texts.message))
    {
    case Answer::Abort:
        Platform::exitProcess(1);
    case Answer::Retry:
        mProcessing = false;
        return true;
    case Answer::Ignore:
        break;
    }
    mProcessing = false;
    return false;
}

bool platformAssert(PlatformAssert::AssertType type, const char* file, std::int32_t line, const char* message)
{
    if (PlatformAssert* instance = PlatformAssert::get())
        return instance->reportAssert(type, file, line, message);
    printToStdout("\n%s: (%s @ %ld) %s\n", PlatformAssert::getTypeName(type), file, long(line), message);
    return true;
}

const char* formatToStaticBuffer(const char* format, ...)
{
    // One buffer per thread: callers on worker threads do not overwrite the
    // main thread's text.
    thread_local char buffer[4096];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

namespace Platform
{
void OutputDebugStr(const char* format, ...)
{
    char buffer[2048];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    std::size_t length = std::strlen(buffer);
    if (length == sizeof(buffer) - 1)
        buffer[length - 1] = '\n';
    else
    {
        buffer[length] = '\n';
        buffer[++length] = '\0';
    }
    std::fputs(buffer, stderr);
    std::fflush(stderr);
}

bool isDebuggerPresent()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof(line), status))
    {
        if (std::strncmp(line, "TracerPid:", 10) == 0)
        {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

void debugBreak()
{
    if (isDebuggerPresent())
        std::raise(SIGTRAP);
}

void exitProcess(std::int32_t code)
{
    std::exit(code);
}
} // namespace Platform
