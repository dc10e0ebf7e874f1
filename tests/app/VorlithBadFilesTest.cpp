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

/// An item-list file of one list holding count items (none written).
std::string itemListClaiming(std::uint32_t listCount, std::uint32_t itemCount)
{
    // Directory: one entry; the list: its name and its item count.
    return le32(listCount) + le32(136) + le32(1) + "\x01L" + le32(0) + "\x01L" + le32(itemCount);
}

/// A character database whose one record ends inside the name.
std::string charactersCutShort()
{
    return le32(23) + le32(1) + le32(1) + le32(16) + le32(1) + std::string("\x05" "Ab");
}

/// A grid file that announces 10 x 10 tiles on 2 floors and holds one.
std::string gridCutShort()
{
    return le32(0) + le32(0) + le32(0) + le32(3) + le32(10) + le32(10) + le32(2) + le32(1) + le32(0);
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
    const std::string location =
        "new LevelInfo(theLevelInfo) { qel_w = 10; qel_h = 10; qel_z = 2; };\n"
        "new GameWorld(TheWorld) { new Location(Here) { districts[0] = \"t.mis\"; }; };\n"
        "$Server::MissionFile = \"levels/t.mis\";\n";
    const BadFile cases[] = {
        // The game's data files: each is refused with one line naming it,
        // never an assertion, and the program goes on.
        {"items of another record size",
         "scripts/data/core/items.dat",
         le32(752) + le32(1) + std::string(753, '\0'),
         "echo(\"went on\");\n",
         "Error: ItemDatabaseQel::loadFromFile - InvItemInfo size doesn't match in "
         "scripts/data/core/items.dat "
         "(752 bytes, not 753); the file is refused.",
         {"went on"}},
        {"characters cut short",
         "scripts/data/core/chars.dat",
         charactersCutShort(),
         "dlgCreateCharacter(\"Bob\", 1, 5, 1, 1, 0, \"N\");\necho(\"went on\");\n",
         "Warning: CCharacter::loadBaseFromDB - scripts/data/core/chars.dat: the record of 1 is damaged: the "
         "record is cut short.",
         {"went on"}},
        {"item lists counting 2^32-1 lists",
         "scripts/data/core/itemlists.dat",
         itemListClaiming(0xFFFFFFFFu, 1),
         "echo(\"went on\");\n",
         "Warning: ItemlistDatabase::openItemlistFile - Error opening itemlist database "
         "scripts/data/core/itemlists.dat. The list count exceeds the data.",
         {"went on"}},
        {"an item list of 2^32-1 items",
         "more.dat",
         itemListClaiming(1, 0xFFFFFFFFu),
         "addItemListPath(\"more.dat\");\necho(\"went on\");\n",
         "Warning: ItemlistDatabase::openItemlistFile - Error opening itemlist database more.dat. List 0 is "
         "damaged; nothing was loaded.",
         {"went on"}},
        {"a grid file shorter than its tiles",
         "levels/t.grid",
         gridCutShort(),
         location + "connectQelGame();\necho(\"grid object \" @ isObject(theGridObject));\n",
         "Error: CGameMap::loadGridData - levels/t.grid: grid data refused: tiles beyond the file.",
         {"grid object 1"}},
        {"a dialogue of another root",
         "scripts/data/text/dialogues/english/bad.xml",
         "<dialogue><parts><p/></parts></dialogue>",
         "apmsStartDialogue(\"bad\");\necho(\"went on\");\n",
         "Warning: CDialogueManager::loadDialogueData - scripts\\data\\text\\dialogues\\english\\bad.xml is "
         "refused: its root element is <dialogue>, not <dlgData>.",
         {"went on"}},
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
