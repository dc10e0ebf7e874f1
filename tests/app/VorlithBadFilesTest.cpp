// Damaged and hostile files as a level's scripts meet them in the program
// itself: each is refused with its one line, the program goes on and quits
// normally, nothing is made in its place, and the run's peak memory stays
// near that of a run that reads nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/programRun.h"
#include "support/tempFolder.h"

namespace fs = std::filesystem;

namespace
{
std::string le32(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(char(value >> shift));
    return bytes;
}

/// A decal file naming count datablocks (more than a record's index byte
/// addresses) and holding no records.
std::string manyDecalNames(std::uint32_t count)
{
    std::string bytes = "QDDF\x05" + le32(count);
    for (std::uint32_t i = 0; i < count; ++i)
        bytes += std::string("\x04") + char('a' + i % 26) + char('a' + i / 26 % 26) +
                 char('a' + i / 676 % 26) + char('a' + i / 17576 % 26);
    return bytes + le32(0);
}

/// A version-7 terrain of one sample naming count materials.
std::string manyTerrainMaterials(std::uint32_t count)
{
    std::string bytes = "\x07" + le32(1) + std::string(3, '\0') + le32(count);
    for (std::uint32_t i = 0; i < count; ++i)
        bytes += "\x01m";
    return bytes;
}

struct BadFile
{
    const char* label;
    const char* file;
    std::string bytes;
    /// The script run after the file is written; it echoes what it learns.
    std::string script;
    /// The one error line the file gets (a part of the line).
    std::string error;
    /// Lines the script prints when everything else went right.
    std::vector<std::string> lines;
    /// A path (in the run's folder) that must not exist afterwards.
    const char* notMade = nullptr;
};
} // namespace

TEST(VorlithBadFiles, EachIsRefusedWithOneLineInLittleMemory)
{
    const std::string mission = "$Client::MissionFile = \"levels/bad.mis\";\n";
    const BadFile cases[] = {
        {"decal file of 100,000 names",
         "many.decals",
         manyDecalNames(100000),
         "echo(\"load \" @ decalManagerLoad(\"many.decals\"));\n",
         "DecalDataFile::read() - the decal file ends early or is damaged!",
         {"load 0"}},
        {"prefab adopting the root group",
         "root.prefab",
         "$ThisPrefab = RootGroup;\n",
         "%p = new Prefab() { filename = \"root.prefab\"; };\n%p.delete();\necho(\"root \" @ "
         "isObject(RootGroup));\n",
         "did not create $ThisPrefab.",
         {"root 1"}},
        {"prefab adopting the mission group",
         "mission.prefab",
         "$ThisPrefab = MissionGroup;\n",
         "new SimGroup(MissionGroup) { new ScriptObject(KeptInMission); };\n"
         "%p = new Prefab() { filename = \"mission.prefab\"; };\n%p.delete();\n"
         "echo(\"kept \" @ isObject(KeptInMission));\n",
         "did not create $ThisPrefab.",
         {"kept 1"}},
        {"damaged terrain",
         "damaged.ter",
         std::string("\x07\x03\0\0\0", 5),
         mission + "%t = new TerrainBlock() { terrainFile = \"damaged.ter\"; };\necho(\"terrain \" @ "
                   "isObject(%t));\n",
         "is damaged: the size is not a power of two",
         {"terrain 0"},
         "art/terrains"},
        {"newer terrain",
         "newer.ter",
         std::string("\x08\x04\0\0\0", 5),
         mission + "%t = new TerrainBlock() { terrainFile = \"newer.ter\"; };\necho(\"terrain \" @ "
                   "isObject(%t));\n",
         "Resource<TerrainFile>::create - file version '8' is newer than engine version '7'",
         {"terrain 0"},
         "art/terrains"},
        {"terrain of 200,000 material names",
         "names.ter",
         manyTerrainMaterials(200000),
         mission + "%t = new TerrainBlock() { terrainFile = \"names.ter\"; };\necho(\"terrain \" @ "
                   "isObject(%t));\n",
         "is damaged: more materials than a layer byte addresses",
         {"terrain 0"},
         "art/terrains"},
        {"settings into a missing folder",
         "unused.txt",
         "",
         "%s = new Settings(BadFilePrefs) { file = \"absent/prefs.xml\"; };\n%s.setValue(\"a\", 1);\n"
         "echo(\"settings \" @ %s.write());\n%s.delete();\n",
         "Settings::write - could not write 'absent/prefs.xml'",
         {"settings 0"},
         "absent"},
    };

    const std::string timed = "/usr/bin/time -f '\npeak %M' ";
    const fs::path baseFolder = test::freshFolder("vorlith_badfiles_base");
    test::writeFile(baseFolder / "t.cs", "echo(\"nothing read\");\nquit();\n");
    const test::ProgramRun base = test::runProgram(baseFolder, "t.cs", timed);
    const long baseKiB = test::peakKiB(base.output);
    ASSERT_GT(baseKiB, 0) << base.output;
    fs::remove_all(baseFolder);

    for (const BadFile& c : cases)
    {
        SCOPED_TRACE(c.label);
        const fs::path folder = test::freshFolder("vorlith_badfiles");
        test::writeFile(folder / c.file, c.bytes);
        test::writeFile(folder / "t.cs", c.script + "quit();\n");
        const test::ProgramRun run = test::runProgram(folder, "t.cs", timed);
        EXPECT_EQ(run.status, 0) << run.output;
        std::size_t errors = 0;
        for (std::size_t at = run.output.find(c.error); at != std::string::npos;
             at = run.output.find(c.error, at + 1))
            ++errors;
        EXPECT_EQ(errors, 1u) << run.output;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(test::hasLine(run.output, line)) << line << "\n" << run.output;
        if (c.notMade)
        {
            EXPECT_FALSE(fs::exists(folder / c.notMade)) << c.notMade;
        }
        // A few times the file's size above a run that reads nothing.
        const long peak = test::peakKiB(run.output);
        ASSERT_GT(peak, 0) << run.output;
        EXPECT_LT(peak - baseKiB, 16 * 1024 + long(4 * c.bytes.size() / 1024))
            << "peak " << peak << " KiB against " << baseKiB << " KiB";
        fs::remove_all(folder);
    }
}
