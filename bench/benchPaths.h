// Where the benchmarks find the files of the checkout and of the build.
// They are compiled into one generated file only, so that no benchmark's
// own object depends on where the checkout is and every fresh clone takes
// the benchmarks from the compiler cache.
#pragma once

namespace bench
{
/// The shader includes a game ships, as the tests have them.
const char* shaderFolder();
/// The game folder the build assembles.
const char* gameFolder();
/// The built program.
const char* vorlithPath();
/// The saved games the save fuzz target starts from, among them a quick
/// save of the crypt the game wrote.
const char* saveSeedFolder();
} // namespace bench
