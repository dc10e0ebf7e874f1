// ConsoleLogger: a script object that copies console output into a file of
// its own, keeping only lines at or above its level.
//
// Contract: a logger writes only while attached; attaching opens its file
// (rewritten, or appended to when asked at creation) and fails, with an
// error line, without a file name or when the file cannot be opened. Every
// line written ends in "\r\n". Lines printed by several threads at once are
// written whole, one after another. Loggers are created, attached and
// detached on the main thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "console/sim/simObject.h"
#include "core/stream/fileStream.h"
#include "core/strings/stringTable.h"

/// The console's message levels.
enum class LogLevel : std::int32_t
{
    Normal = 0,
    Warning = 1,
    Error = 2,
};

class ConsoleLogger : public SimObject
{
public:
    static ConcreteClassRep<ConsoleLogger> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    /// "level" in the group "Logging", then SimObject's fields.
    static void registerFields();

    ConsoleLogger();
    ~ConsoleLogger() override;

    /// fileName [append]: append is read only when it is the second of exactly two.
    bool processArguments(std::int32_t argc, const char** argv) override;

    bool attach();
    bool detach();
    bool isAttached() const { return mAttached; }
    void setLevel(LogLevel level) { mLevel = level; }
    LogLevel getLevel() const { return mLevel; }

    /// Adds the class's console consumer once.
    static void initializeLogging();

private:
    static void logCallback(std::uint32_t level, const char* text);

    bool mAttached = false;
    bool mAppend = false;
    InternedString mFilename;
    LogLevel mLevel = LogLevel::Normal;
    FileStream mStream;
};
