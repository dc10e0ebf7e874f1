// Files that a script names reach the disk in the program: names relative to
// the script's folder, module folders scanned by a relative name, assets and
// plain files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/fullDisk.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"

namespace
{
namespace fs = std::filesystem;
} // namespace

// The program starts in the parent folder while the script lies in scripts/, so the two folders
// differ and a name looked up from the wrong one misses its file. The test first compares what the
// script prints, then looks on the disk for the files it wrote.
TEST(VorlithFiles, AScriptBelowTheStartFolderReachesItsFilesByRelativeNames)
{
    const fs::path folder = test::freshFolder("vorlith_files");
    fs::create_directories(folder / "scripts");
    fs::copy_file(fs::path(test::dataFolder()) / "app" / "scriptFiles.cs", folder / "scripts" / "t.cs");
    test::writeEmptyGameItemLists(folder);
    const test::ProgramRun run = test::runProgram(folder, "scripts/t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    // canonical() throws for a path that does not exist, so it can run only once the scripts
    // folder is made. It also resolves symbolic links, which keeps the expected text right where
    // the temporary folder is reached through one.
    const std::string scripts = "c:" + fs::canonical(folder / "scripts").string();
    // Every element has to be a std::string: the loop takes its type from the braced list, and the
    // full path line is put together at run time.
    for (const std::string& line : {
             std::string("write ./t.vrix 1"),
             std::string("read ./t.vrix five"),
             std::string("write t.vrix 1"),
             std::string("read t.vrix six"),
             std::string("file 1 written line"),
             "full path " + scripts + "/a",
             std::string("scanned 1"),
             std::string("group 1 1 2"),
             std::string("asset Rock"),
             std::string("extract 1"),
         })
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    // The files sit beside the script, where "./" and the current folder name them.
    EXPECT_TRUE(fs::is_regular_file(folder / "scripts" / "t.vrix"));
    EXPECT_TRUE(fs::is_regular_file(folder / "scripts" / "out.txt"));
    EXPECT_TRUE(fs::is_regular_file(folder / "scripts" / "mods" / "Stones" / "module.vrix"));
    // ".." stopped at the root of "game:/", the folder the program started in.
    EXPECT_TRUE(fs::is_regular_file(folder / "escaped.txt"));
    // Two levels above the start folder is three above the script's own. A file here would mean
    // that the climb went on past the root.
    EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "escaped.txt"));
    // "rror" matches both "Error" and "error".
    for (const char* bad : {"Could not", "Illegal", "rror"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    fs::remove_all(folder);
}

TEST(VorlithFiles, AScriptRunByItsBareNameExecutesItsNeighbour)
{
    // As a new user would: two scripts in a scratch folder, the first run by
    // its name alone, executing the second by "./" and by its plain name.
    const fs::path folder = test::freshFolder("vorlith_neighbour");
    test::writeFile(folder / "basic.cs", "exec(\"./other.cs\");\nexec(\"other.cs\");\nquit();\n");
    // The global outlives each exec, so the first run prints 1 and the second 2. Both lines
    // together show that "./other.cs" and "other.cs" each ran the file.
    test::writeFile(folder / "other.cs", "$neighbourRuns++;\necho(\"neighbour ran \" @ $neighbourRuns);\n");
    const test::ProgramRun run = test::runProgram(folder, "basic.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "neighbour ran 1")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "neighbour ran 2")) << run.output;
    for (const char* bad : {"Illegal", "invalid script"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    fs::remove_all(folder);
}

// Good old files are laid down first, the disk is then filled, and a script asks each writer to
// replace its file. Afterwards the test checks the printed answers and then the bytes on the disk.
TEST(VorlithFiles, EveryWriterOnAFullDiskAnswersFalseAndKeepsTheOldFile)
{
    test::FullDisk disk("vorlith_fulldisk");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    const fs::path& folder = disk.folder();
    // The two strings with zero bytes carry their length, as a plain literal would end at its
    // first zero: "old binary\0bytes" is 10 + 1 + 5 = 16 bytes and would be cut to 10.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"prefs.xml", "<?xml version=\"1.0\" ?>\n<DiskPrefs>\n    <group value=\"old\" />\n</DiskPrefs>\n"},
        {"doc.xml", "<root value=\"old\" />\n"},
        {"obj.vrix", "<ScriptObject value=\"old\" />\n"},
        {"obj.vrixbin", std::string("old binary\0bytes", 16)},
        {"saved.cs", "// old saved objects\r\n"},
        {"level.cs", "new ScriptObject(DiskLevel) {\r\n   value = \"old\";\r\n};\r\n"},
        {"mods/Stones/module.vrix",
         "<ModuleDefinition ModuleId=\"Stones\" VersionId=\"1\">\n"
         "  <DeclaredAssets Path=\"assets\" Extension=\"asset.vrix\" />\n</ModuleDefinition>\n"},
        {"mods/Stones/assets/rock.asset.vrix", "<ExampleAsset AssetName=\"Rock\" />\n"},
        // A level's decal file of no decals.
        {"d.mis.decals", std::string("QDDF\x05\0\0\0\0\0\0\0\0", 13)},
    };
    for (const auto& [name, bytes] : files)
        test::writeFile(folder / name, bytes);
    fs::copy_file(fs::path(test::dataFolder()) / "app" / "fullDisk.cs", folder / "t.cs");
    // Filling comes after all the writes above, which need room. Without a full disk the writers
    // could succeed and the answers below would prove nothing, hence the ASSERT.
    ASSERT_TRUE(disk.fill());

    const test::ProgramRun run = test::runProgram(folder, "t.cs");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"settings 0", "xml 0", "vrix 0", "vrix binary 0", "save 0", "persistence 0", "module 1",
          "asset rename 0", "module copy ''", "DecalManager::saveDecals - Failed to write 'd.mis.decals'"})
        EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
    for (const auto& [name, bytes] : files)
    {
        // Binary mode keeps the "\r\n" ends and zero bytes as they are. A file that has gone reads
        // as empty and fails too, since no expected content is empty.
        std::ifstream in(folder / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes)
            << name;
    }
    // No half-written file may stay behind in any subfolder; extension() gives only the last part,
    // so "doc.xml.saving" would be caught.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        EXPECT_NE(entry.path().extension(), ".saving") << entry.path();
}
