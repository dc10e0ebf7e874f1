// The script wait for a screenshot's file, for every test that takes one:
// the canvas writes a capture whole within the paint that takes it, so a
// file seen is complete.
#pragma once

namespace test
{
/// whenShotWritten(%file, %call, %argument): calls the function %call (with
/// %argument, when one is given) once the user data folder holds %file (the
/// capture's name with its extension). It looks every 20 ms of the scene's
/// time and gives up after 20 s; it then calls on all the same, so that a
/// missing file shows in what the test reads instead of a hang.
inline constexpr const char kWhenShotWritten[] =
    "function whenShotWritten(%file, %call, %argument, %tries)\n"
    "{\n"
    "   if (fileSize(getUserPath() @ %file) > 0 || %tries >= 1000)\n"
    "   {\n"
    "      if (%argument $= \"\")\n"
    "         return call(%call);\n"
    "      return call(%call, %argument);\n"
    "   }\n"
    "   schedule(20, 0, whenShotWritten, %file, %call, %argument, %tries + 1);\n"
    "}\n";
} // namespace test
