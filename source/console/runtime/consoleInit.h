// Start-up and shutdown of the script engine: every static registration
// record becomes a namespace entry, the class representations and console
// types are finished, and the engine's own script variables are bound.
//
// Contract: Con::initConsole runs Con::initScriptEngine (once until
// Con::shutdownScriptEngine, which the engine's shutdown calls after
// Con::shutdown). Main thread only.
#pragma once

#include <cstdint>

#include "console/engine/consoleConstructor.h"
#include "core/strings/stringTable.h"

namespace Con
{
void initScriptEngine();
/// Drops every namespace entry's code and owned texts.
void shutdownScriptEngine();
/// Ends the script file search (findFirstFile and the like); shutdown does.
void clearFileSearch();
/// True between initScriptEngine and the next shutdown of the namespaces.
bool isScriptEngineStarted();

/// Enters every ConsoleConstructor record into its namespace, newest first.
void registerConstructors();

/// Fills the class's (or the global) namespace entry of that name. Used by
/// the registration walk only: code declares script functions and methods
/// with ConsoleFunction / ConsoleMethod (console/engine/consoleConstructor.h).
void addCommand(const char* className, const char* name, StringCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                const ConsoleFunctionHeader* header = nullptr);
void addCommand(const char* className, const char* name, IntCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                const ConsoleFunctionHeader* header = nullptr);
void addCommand(const char* className, const char* name, FloatCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                const ConsoleFunctionHeader* header = nullptr);
void addCommand(const char* className, const char* name, VoidCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                const ConsoleFunctionHeader* header = nullptr);
void addCommand(const char* className, const char* name, BoolCallback callback, const char* usage,
                std::int32_t minArgs, std::int32_t maxArgs, bool toolOnly = false,
                const ConsoleFunctionHeader* header = nullptr);
void noteScriptCallback(const char* className, const char* callbackName, const char* usage,
                        const ConsoleFunctionHeader* header);

/// Storage of $Con::objectCopyFailures (-1: report missing copy sources).
extern std::int32_t gObjectCopyFailures;
/// Storage of $Con::File and $Con::Root: the running code block's name and
/// mod path. The interpreter stores the interned names straight into them
/// as blocks start and end, so a call costs two pointer stores and no
/// variable lookup; nobody listening to them is told of those stores.
extern InternedString gRunningScriptFile;
extern InternedString gRunningScriptRoot;
} // namespace Con
