// The editing switch and the editors' undo steps as a script reaches them in
// the program itself: the golden editor undo script run from a scratch folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithEditorUndo, AScriptUndoesAndRedoesMadeDeletedAndEditedObjects)
{
    const fs::path folder = test::freshFolder("vorlith_editorundo");
    const fs::path golden = fs::path(test::dataFolder()).parent_path() / "scripts" / "gui";
    fs::copy_file(golden / "editorUndo.cs", folder / "run.cs");
    const test::ProgramRun run = test::runProgram(folder, "run.cs", "SDL_VIDEODRIVER=dummy ");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(test::linesMissingInOrder(run.output, golden / "editorUndo.out"), std::vector<std::string>())
        << run.output;
    fs::remove_all(folder);
}
