// Script functions with which a level that takes screenshots goes on as
// soon as what it waits for has happened, rather than after a fixed time:
// the scene's ghosts have reached its client, a capture has been written.
// Each looks every 20 ms of the scene's time and gives up after 20 s; it
// then calls on all the same, so that a fault shows in what the test reads
// (a missing ghost, a missing file) instead of a hang.
#pragma once

#include <string>

#include "support/shotWrittenScript.h"

namespace test
{
/// whenGhosted(%client, %count, %call): calls the function %call once the
/// client holds at least %count ghosts and controls an object (the eye the
/// view looks through).
/// whenTrue(%test, %call): calls %call once the function %test returns true.
/// whenShotWritten(%file, %call): test::kWhenShotWritten.
inline const std::string kShotWaits =
    std::string(
        "function whenGhosted(%client, %count, %call, %tries)\n"
        "{\n"
        "   if (%client.getCount() >= %count && isObject(%client.getControlObject()))\n"
        "      return call(%call);\n"
        "   if (%tries >= 1000)\n"
        "   {\n"
        "      echo(\"whenGhosted: \" @ %client.getCount() @ \" of \" @ %count @ \" ghosts after 20 s\");\n"
        "      return call(%call);\n"
        "   }\n"
        "   schedule(20, 0, whenGhosted, %client, %count, %call, %tries + 1);\n"
        "}\n"
        "function whenTrue(%test, %call, %tries)\n"
        "{\n"
        "   if (call(%test) || %tries >= 1000)\n"
        "      return call(%call);\n"
        "   schedule(20, 0, whenTrue, %test, %call, %tries + 1);\n"
        "}\n") +
    kWhenShotWritten;
} // namespace test
