// Materials as a script declares and queries them in the program itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

namespace
{
/// The text between two lines of the output, or "<missing>".
std::string between(const std::string& output, const std::string& first, const std::string& last)
{
    const std::size_t start = output.find(first + "\n");
    const std::size_t end = output.find(last + "\n");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return "<missing>";
    return output.substr(start + first.size() + 1, end - start - first.size() - 1);
}

bool hasLineEnding(const std::string& output, const std::string& start, const std::string& end)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(start, 0) == 0 && line.size() >= end.size() &&
            line.compare(line.size() - end.size(), end.size(), end) == 0)
            return true;
    return false;
}
} // namespace

TEST(VorlithMaterials, ScriptDeclaresAndQueriesMaterials)
{
    const fs::path folder = test::freshFolder("vorlith_materials");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "materials.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;

    // Every expected line appears, in order.
    EXPECT_EQ(test::linesMissingInOrder(output, data / "materials.out"), std::vector<std::string>())
        << output;
    // Mapping "unmapped_mat" twice and dumping no instances print nothing.
    EXPECT_EQ(between(output, "unmapped begin", "unmapped end"), "");
    EXPECT_EQ(between(output, "dump begin", "dump end"), "");
    // The errors of one object name it with its class and id.
    EXPECT_TRUE(hasLineEnding(output, "CustomMaterial - NineMat(",
                              ") - Too many sampler declarations, you may only have 8"))
        << output;
    EXPECT_TRUE(hasLineEnding(output, "CustomMaterial - MissingShaderMat(",
                              ") - Failed to find ShaderData NoSuchShader"))
        << output;
    fs::remove_all(folder);
}
