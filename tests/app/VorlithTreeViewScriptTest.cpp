// The tree view's golden script as the program itself runs it: every line
// the script prints comes out of the built game too, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;

TEST(VorlithTreeViewScript, TheGoldenTreeScriptPrintsTheSameInTheGame)
{
    const fs::path folder = test::freshFolder("vorlith_tree_view");
    const fs::path golden = fs::path(test::dataFolder()).parent_path() / "scripts" / "gui";
    std::ifstream source(golden / "treeView.cs", std::ios::binary);
    std::ostringstream script;
    script << source.rdbuf();
    std::ofstream(folder / "run.cs", std::ios::binary) << script.str() << "echo(\"done\");\nquit();\n";
    // The script engine names the file in its argument messages: those two
    // lines depend on where the script runs from and are left out.
    std::ifstream expectedIn(golden / "treeView.out", std::ios::binary);
    std::ofstream expectedOut(folder / "expected.out", std::ios::binary);
    for (std::string line; std::getline(expectedIn, line);)
        if (line.rfind("gui/treeView.cs", 0) != 0)
            expectedOut << line << "\n";
    expectedOut.close();
    test::writeEmptyGameItemLists(folder);
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, folder / "expected.out"), std::vector<std::string>())
        << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "done")) << run.output;
    fs::remove_all(folder);
}
} // namespace
