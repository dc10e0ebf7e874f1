// ConsoleLogger: attaching and detaching, the shared console consumer that
// writes to every attached logger, and the script and engine interface.
#include "console/library/consoleLogger.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kConsoleLoggerDoc =
    "A class designed to be used as a console consumer and log the data it receives to a file.";

// The numbers come from LogLevel itself, so the names a script uses and the comparison in
// logCallback rest on the same values.
constexpr EnumTable::Value kLogLevelValues[] = {
    {static_cast<std::int32_t>(LogLevel::Normal), "normal", "Lowest priority level, no highlighting."},
    {static_cast<std::int32_t>(LogLevel::Warning), "warning",
     "Mid level priority, tags and highlights possible issues in blue."},
    {static_cast<std::int32_t>(LogLevel::Error), "error",
     "Highest priority level, extreme emphasis on this entry. Highlighted in red."},
};
// The 3 is the number of entries in kLogLevelValues and has to change together with that array.
constexpr EnumTable kLogLevelTable = {3, kLogLevelValues};

EngineSimpleTypeInfo<LogLevel> gLogLevelType("LogLevel", &EngineExportScope::root(),
                                             "@brief Priority levels for logging entries", EngineTypeKindEnum,
                                             &kLogLevelTable);
// registerFields passes this id on by value, so it needs its final value before the fields are
// registered.
std::int32_t TypeLogLevel = -1;
EnumConsoleBaseType gTypeLogLevel(&TypeLogLevel, "TypeLogLevel", "LogLevel", &gLogLevelType);

std::int32_t gTypeConsoleLoggerRefId = -1;
SimObjectRefConsoleBaseType<ConsoleLogger> gTypeConsoleLoggerRef(&gTypeConsoleLoggerRefId,
                                                                 "TypeConsoleLoggerRef");

/// The attached loggers in attach order. The lock also keeps two threads'
/// lines from interleaving in one file; nothing is printed while it is held,
/// since printing calls back into the consumer.
std::mutex gLoggerLock;
// Holds plain pointers and owns nothing. A logger is listed here exactly while its mAttached is
// true: attach and detach change both under the lock, and the destructor detaches, so no pointer
// outlives its logger.
std::vector<ConsoleLogger*> gActiveLoggers;
bool gLoggingInitialized = false;
} // namespace

ConcreteClassRep<ConsoleLogger> ConsoleLogger::sClassRep("ConsoleLogger", "TypeConsoleLogger",
                                                         &SimObject::sClassRep, "Logging", kConsoleLoggerDoc);

const EngineTypeInfo* ConsoleLogger::staticGetType()
{
    // Built on the first call, which lets it ask SimObject for its type at that moment instead of
    // relying on the order in which static objects of different source files are constructed.
    static EngineAPI::Lasting<EngineClassTypeInfo<ConsoleLogger, _Private::_ConcreteClassBase<ConsoleLogger>>>
        sType("ConsoleLogger", &EngineExportScope::root(), kConsoleLoggerDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ConsoleLogger::getType() const
{
    return staticGetType();
}

void ConsoleLogger::registerFields()
{
    beginFieldGroup("Logging");
    addTypedField("level", TypeLogLevel, fieldOffset(&ConsoleLogger::mLevel),
                  "Determines the priority level and attention the logged entry gets when recorded\n\n");
    endFieldGroup("Logging");
    SimObject::registerFields();
}

ConsoleLogger::ConsoleLogger() = default;

// Detaching here takes the logger out of gActiveLoggers before its stream goes away; otherwise the
// next printed line would reach a destroyed object. For a logger that is not attached it does
// nothing.
ConsoleLogger::~ConsoleLogger()
{
    (void)detach();
}

bool ConsoleLogger::processArguments(std::int32_t argc, const char** argv)
{
    if (argc == 0)
        return false;
    // Both members must be set before attach, which reads them to choose the file and the open
    // mode. With three arguments append stays false, whatever the second one says.
    mAppend = argc == 2 && EngineAPI::textToBool(argv[1] ? argv[1] : "");
    mFilename = StringTable::get().insert(argv[0] ? argv[0] : "");
    initializeLogging();
    (void)attach();
    // The result of attach is dropped, so a file that cannot be opened does not make the creation
    // fail: the logger exists unattached, and attach can be tried again later.
    return true;
}

void ConsoleLogger::initializeLogging()
{
    // The consumer serves all loggers and is added once for the program's run. A second
    // registration would write every line twice to each attached file. The flag is not guarded by
    // gLoggerLock, so calls belong on the main thread.
    if (gLoggingInitialized)
        return;
    Con::addConsumer(&ConsoleLogger::logCallback);
    gLoggingInitialized = true;
}

bool ConsoleLogger::attach()
{
    if (mFilename.isNull() || *mFilename.c_str() == '\0')
    {
        Con::errorLine("ConsoleLogger failed to attach: no filename supplied.");
        return false;
    }
    // An attached logger is left as it is, without an error line. Opening again would disturb the
    // stream in use and list the logger twice, so that its lines were doubled.
    if (mAttached)
        return false;
    initializeLogging();

    // Carries the outcome out of the locked block, so that the error line is printed only after
    // the mutex is released. std::mutex is not recursive: printing inside the block would enter
    // logCallback on the same thread and lock it again.
    bool opened = false;
    {
        std::lock_guard<std::mutex> lock(gLoggerLock);
        // The mode is chosen anew at each attach, so a logger created without append starts its
        // file over when it is attached again after a detach.
        opened = mStream.open(String(mFilename.c_str()),
                              mAppend ? Quenor::FS::AccessMode::WriteAppend : Quenor::FS::AccessMode::Write);
        if (opened)
        {
            gActiveLoggers.push_back(this);
            mAttached = true;
        }
    }
    if (!opened)
    {
        Con::errorLine("ConsoleLogger failed to attach: could not open '%s'.", mFilename.c_str());
        return false;
    }
    return true;
}

bool ConsoleLogger::detach()
{
    // Held over the close and the erase together, so that a line printed by another thread is
    // written either before the stream closes or not to this logger at all.
    std::lock_guard<std::mutex> lock(gLoggerLock);
    if (!mAttached)
        return false;
    (void)mStream.close();
    // The search always finds the logger, because mAttached was true. That matters, since erasing
    // the end iterator is undefined.
    gActiveLoggers.erase(std::find(gActiveLoggers.begin(), gActiveLoggers.end(), this));
    mAttached = false;
    return true;
}

void ConsoleLogger::logCallback(std::uint32_t level, const char* text)
{
    std::lock_guard<std::mutex> lock(gLoggerLock);
    // Each logger's level is compared anew for every line, so a changed level counts from the next
    // line on. A logger at Warning (1) takes lines of level 1 and 2 and skips level 0. Null text
    // is written as an empty line.
    for (ConsoleLogger* logger : gActiveLoggers)
        if (static_cast<std::uint32_t>(logger->mLevel) <= level)
            (void)logger->mStream.writeLine(text ? text : "");
}

// ---------------------------------------------------------------------------
// Script and engine interface

namespace
{
// Plain functions that take the logger as their argument, in the form handed to the script method
// macros below.
bool loggerAttach(ConsoleLogger* logger)
{
    return logger->attach();
}
bool loggerDetach(ConsoleLogger* logger)
{
    return logger->detach();
}
} // namespace

ENGINE_EXPORT_CREATE(ConsoleLogger);
ENGINE_EXPORT_STATIC_GET_TYPE(ConsoleLogger);

ENGINE_SCRIPT_METHOD0(
    ConsoleLogger, attach, loggerAttach, "virtual bool attach()",
    "() Attaches the logger to the console and begins writing to file\n"
    "@tsexample\n// Create the logger\n// Will automatically start writing to testLogging.txt "
    "with normal priority\nnew ConsoleLogger(logger, \"testLogging.txt\", false);\n\n"
    "// Send something to the console, with the logger consumes and writes to file\n"
    "echo(\"This is logged to the file\");\n\n// Stop logging, but do not delete the logger\n"
    "logger.detach();\n\necho(\"This should not be logged to the file\");\n\n"
    "// Attach the logger to the console again\nlogger.attach();\n\n"
    "// Logging has resumed\necho(\"Logging has resumed\");\n@endtsexample\n\n");
ENGINE_SCRIPT_METHOD0(
    ConsoleLogger, detach, loggerDetach, "virtual bool detach()",
    "() Detaches the logger from the console and stops writing to file\n"
    "@tsexample\n// Create the logger\n// Will automatically start writing to testLogging.txt "
    "with normal priority\nnew ConsoleLogger(logger, \"testLogging.txt\", false);\n\n"
    "// Send something to the console, with the logger consumes and writes to file\n"
    "echo(\"This is logged to the file\");\n\n// Stop logging, but do not delete the logger\n"
    "logger.detach();\n\necho(\"This should not be logged to the file\");\n\n"
    "// Attach the logger to the console again\nlogger.attach();\n\n"
    "// Logging has resumed\necho(\"Logging has resumed\");\n@endtsexample\n\n");
