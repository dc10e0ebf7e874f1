// A copy of the game folder the build assembles, for a test that runs the
// program in it: the shader cache and compiled scripts a run leaves stay in
// the copy.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace test
{
/// A fresh folder holding the assembled game folder, without the scripts
/// compiled by runs made there (a script changed within the same second as
/// its copy would look current to the program).
inline std::filesystem::path builtGameCopy(const std::string& tag)
{
    namespace fs = std::filesystem;
    const fs::path folder = freshFolder(tag);
    fs::copy(builtGameFolder(), folder, fs::copy_options::recursive);
    std::vector<fs::path> compiled;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".dso")
            compiled.push_back(entry.path());
    for (const fs::path& path : compiled)
        fs::remove(path);
    return folder;
}
} // namespace test
