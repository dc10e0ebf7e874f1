// Where the tests find the checkout's files and the program they run. Only
// one generated file knows these absolute paths, so the test objects do not
// depend on the folder of the checkout and a compiler cache shares them
// between checkouts.
#pragma once

namespace test
{
/// tests/data of this checkout.
const char* dataFolder();
/// The game folder of this checkout.
const char* gameFolder();
/// The game folder assembled in the build tree: the checkout's game texts
/// beside the generated content.
const char* builtGameFolder();
/// The built vorlith program.
const char* vorlithPath();
} // namespace test
