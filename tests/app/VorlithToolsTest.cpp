// The tool services run by the program itself, without a display: menus,
// a file dialog that cannot show, and CD audio without a drive.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace fs = std::filesystem;

TEST(VorlithTools, HeadlessToolServicesScript)
{
    const fs::path folder = test::freshFolder("vorlith_tools");
    const fs::path data = fs::path(test::dataFolder()) / "app";
    fs::copy_file(data / "toolServices.cs", folder / "run.cs");
    // No display and no zenity: the dialog must answer false at once.
    const test::ProgramRun run =
        test::runProgram(folder, "run.cs", "env -u DISPLAY -u WAYLAND_DISPLAY PATH=/nonexistent ");
    const std::string& output = run.output;
    EXPECT_EQ(run.status, 0) << output;

    // Every expected line appears, in order.
    EXPECT_EQ(test::linesMissingInOrder(output, data / "toolServices.out"), std::vector<std::string>())
        << output;
    fs::remove_all(folder);
}

namespace
{
/// A decal file of one saved decal of the showcase's scorch.
std::string oneScorchDecalFile()
{
    std::string bytes("QDDF\x05", 5);
    const auto add = [&bytes](const void* data, std::size_t size)
    { bytes.append(static_cast<const char*>(data), size); };
    const std::uint32_t one = 1;
    add(&one, sizeof one);
    bytes += "\x0eShowcaseScorch";
    add(&one, sizeof one);
    bytes += '\0';
    const float frame[] = {0, 0, 1, 0, 0, 1, 0, 1, 0};
    add(frame, sizeof frame);
    const std::int32_t rectangle = 0;
    add(&rectangle, sizeof rectangle);
    const float size = 3;
    add(&size, sizeof size);
    bytes += '\0';
    return bytes;
}
} // namespace

// The level editor asked for where there is no display: the run says that
// nothing will show it. Saving it then checks every file it writes: a
// terrain, a forest or a level's decals with unsaved changes whose file
// cannot be written is named, and the save is not reported done.
TEST(VorlithTools, TheLevelEditorSaysWhatItCannotDoWithoutADisplayOrAFile)
{
    // A terrain's file name may be at most 255 characters long.
    const std::string longTerrain =
        "levels/" + std::string(124, 'd') + "/" + std::string(124, 'e') + "/showcase.ter";
    struct Case
    {
        const char* label;
        /// Lays out the game folder's files for the case.
        std::function<void(const fs::path&)> prepare;
        /// Script that makes the change to save and points it at the file
        /// that cannot be written; it echoes "unsaved 1" when there is one.
        std::string change;
        std::string failed;
    };
    const Case cases[] = {
        // A folder stands in the forest's file's place.
        {"forest",
         [](const fs::path& folder) { fs::create_directories(folder / "levels" / "blocked.forest"); },
         "   ShowcaseForest.regenCells();\n"
         "   ShowcaseForest.dataFile = \"levels/blocked.forest\";\n"
         "   echo(\"unsaved \" @ ShowcaseForest.isDirty());\n",
         "levels/blocked.forest"},
        {"terrain",
         [&longTerrain](const fs::path& folder)
         {
             fs::create_directories((folder / longTerrain).parent_path());
             fs::copy_file(folder / "levels" / "showcase" / "showcase.ter", folder / longTerrain);
         },
         "   ShowcaseTerrain.terrainFile = \"" + longTerrain +
             "\";\n"
             "   echo(\"unsaved \" @ (ShowcaseTerrain.terrainFile $= \"" +
             longTerrain + "\"));\n",
         longTerrain},
        // The level's decal file is a folder: the decals a load brought
        // stay unsaved after a removal.
        {"decals",
         [](const fs::path& folder)
         {
             fs::create_directories(folder / "levels" / "blocked.mis.decals");
             test::writeFile(folder / "levels" / "scorch.decals", oneScorchDecalFile());
         },
         "   echo(\"loaded \" @ decalManagerLoad(\"levels/scorch.decals\"));\n"
         "   echo(\"removed \" @ decalManagerRemoveDecal(0));\n"
         "   echo(\"unsaved \" @ decalManagerDirty());\n",
         "levels/blocked.mis.decals"},
    };
    for (const Case& c : cases)
    {
        const fs::path folder = test::builtGameCopy("vorlith_tools_editor");
        c.prepare(folder);
        test::writeFile(folder / "save.cs", "function trySave(%tries)\n{\n"
                                            "   if (!isObject(ShowcaseForest) && %tries < 200)\n"
                                            "      return schedule(50, 0, trySave, %tries + 1);\n" +
                                                c.change +
                                                "   $Server::MissionFile = \"levels/blocked.mis\";\n"
                                                "   echo(\"saved \" @ levelEditorSave());\n"
                                                "   quit();\n}\ntrySave(0);\n");
        const test::ProgramRun run = test::runProgram(folder, "main.cs -editor -level showcase -play save.cs",
                                                      "SDL_VIDEODRIVER=dummy env -u DISPLAY ");
        EXPECT_EQ(run.status, 0) << c.label << "\n" << run.output;
        for (const std::string& line :
             {std::string("Level editor - there is no display: the editor opens where nothing shows it"),
              std::string("unsaved 1"), "Level editor - could not save " + c.failed, std::string("saved 0")})
            EXPECT_TRUE(test::hasLine(run.output, line)) << c.label << ": " << line << "\n" << run.output;
        EXPECT_EQ(run.output.find("Level editor - saved"), std::string::npos) << c.label << "\n"
                                                                              << run.output;
        fs::remove_all(folder);
    }
}
