// The build's version data and the player-name filter the game's scripts use.
#pragma once

#include <cstdint>

#include "core/util/str.h"

namespace AppVersion
{
std::int32_t getVersionNumber();
std::int32_t getAppVersionNumber();
const char* getVersionString();
const char* getAppVersionString();
const char* getEngineName();
const char* getCompileTimeString();
const char* getBuildString();
} // namespace AppVersion

namespace PlayerName
{
/// Longest filtered name, in bytes.
constexpr std::uint32_t MaxBytes = 16;

/// The text as a player name: leading spaces and underscores go, control
/// characters, "'", ",", "." and "`" are dropped, a run of spaces and
/// underscores keeps its first one, and at most MaxBytes bytes are kept,
/// never ending inside a UTF-8 sequence; markup tags are then stripped.
String filter(const char* text);
} // namespace PlayerName

namespace AppInput
{
/// The mouse lock "lockMouse" applies: "$pref::Input::ForcedMouseLock" 1
/// forces it on, any other non-zero value off, 0 leaves the request.
bool mouseLockFor(bool requested, std::int32_t forcedLock);
} // namespace AppInput
