/*
 * Checks how the script function addCharactersDbPath fills the list of database paths and how
 * CCharacterCommon::loadAll merges the files on it. The list is shared by the whole program, so
 * the fixture puts it back after each test. The helpers build a database image byte by byte, and
 * readRecord turns its records back into characters. What the assertions see is therefore
 * loadAll's own work: header checks, merging by id, and refusal of damaged files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/stream.h"
#include "module/moduleManager.h"
#include "module/moduleTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "testCharacter.h"

namespace
{
using test::TestCharacter;

/// Registered paths back to the start state when the test ends.
class CharacterDatabase : public ::testing::Test
{
protected:
    ~CharacterDatabase() override { CCharacterCommon::characterDbPaths() = mSaved; }

    // A copy, not a reference: it is taken while the fixture is constructed, before the test body
    // changes the shared list.
    std::vector<String> mSaved = CCharacterCommon::characterDbPaths();
};

// Appends the value least significant byte first, whatever the host's byte order: 23 becomes the
// bytes 17 00 00 00 in hex.
void put32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

/// A file of records (database id, hit points) in the test's record form.
std::string database(std::uint32_t version, const std::vector<std::pair<int, int>>& records)
{
    std::string bytes;
    put32(bytes, version);
    put32(bytes, std::uint32_t(records.size()));
    // Eight zero bytes per record stand between the count and the first record. loadAll has to
    // step over them before it calls readRecord, which reads the id straight away. Two records
    // thus give 8 + 16 + 16 = 40 bytes.
    bytes.append(records.size() * 8, '\0');
    for (const auto& [id, hp] : records)
    {
        put32(bytes, std::uint32_t(id));
        put32(bytes, std::uint32_t(hp));
    }
    return bytes;
}

// Callback handed to loadAll, which calls it per record. It fills out only after both reads
// succeed, so a failed record leaves out untouched. The text set in reason turns up in parentheses
// in loadAll's warning. The version argument is ignored because the test's record form is the same
// for 22 and 23.
bool readRecord(Stream& stream, std::uint32_t, CCharacterCommon::LoadedCharacter& out, const char** reason)
{
    std::int32_t id = 0, hp = 0;
    if (!stream.read(&id) || !stream.read(&hp))
    {
        *reason = "cut short";
        return false;
    }
    auto character = std::make_unique<TestCharacter>();
    character->setHP(hp);
    out.databaseId = id;
    out.character = std::move(character);
    return true;
}

TEST_F(CharacterDatabase, EarliestRegisteredFileWins)
{
    test::MountedFolder folder("chardb");
    const std::string start = "scripts/data/core/chars.dat";
    const std::string a = "mods/x/a.dat";
    const std::string b = "mods/x/b.dat";
    folder.write(start, database(23, {{3, 300}}));
    folder.write(a, database(23, {{1, 10}, {3, 30}}));
    folder.write(b, database(22, {{1, 20}, {2, 21}, {3, 31}}));

    test::LogCapture log;
    {
        test::ScriptEngine engine;
        Con::evaluateFormatted("addCharactersDbPath(\"%s\"); addCharactersDbPath(\"%s\");", a.c_str(),
                               b.c_str());
    }
    // Each new path goes to the front, so the list runs from the latest registered to the
    // earliest.
    const auto& paths = CCharacterCommon::characterDbPaths();
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(std::string(paths[0].c_str()), b);
    EXPECT_EQ(std::string(paths[1].c_str()), a);
    EXPECT_EQ(std::string(paths[2].c_str()), start);

    std::vector<CCharacterCommon::LoadedCharacter> loaded;
    CCharacterCommon::loadAll(loaded, readRecord);
    // Six records share three ids. Id 1 takes 10 from a, not 20 from b; id 2 exists only in b; id
    // 3 takes 300 from the start file over 30 and 31. The version 22 file is still loaded, with a
    // warning.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_EQ(loaded[0].databaseId, 1);
    EXPECT_EQ(loaded[0].character->getHP(), 10);
    EXPECT_EQ(loaded[1].character->getHP(), 21);
    EXPECT_EQ(loaded[2].character->getHP(), 300);
    EXPECT_TRUE(
        log.contains("Warning: CCharacterCommon::loadAll - WARNING! Base version: 22. Class version: 23."));
}

TEST_F(CharacterDatabase, FilesOfTheLoadingModuleLieInItsFolder)
{
    test::NativeDrive drive;
    test::ScriptEngine engine;
    test::SimKernel kernel;
    const std::filesystem::path root = test::freshFolder("chardb_module");
    test::writeModule(root / "x" / "x.module.vrix", "ModuleId=\"CharsX\" VersionId=\"2\"");
    auto* modules = new ModuleManager;
    ASSERT_TRUE(modules->addToSim("ModuleDatabase"));
    modules->setEchoInfo(false);
    ASSERT_TRUE(modules->scanModules(root.c_str()));
    ModuleDefinition* module = modules->lookupModule("CharsX", 2);
    ASSERT_NE(module, nullptr);
    // Copied into a string because it is compared after the module manager has been deleted.
    const std::string folder = module->getModulePath().c_str();

    // These two variables tell addCharactersDbPath which module is loading. A relative name gets
    // that module's folder in front only if this id and version can be found.
    Con::setVariableText("$CurrentModuleId", "CharsX");
    Con::setVariableInt("$CurrentModuleVersion", 2);
    Con::evaluateText(
        "addCharactersDbPath(\"a.dat\"); addCharactersDbPath(\"b.dat\"); addCharactersDbPath(\"\");");
    // Another version of the module is not loaded: the name stands as given.
    Con::setVariableInt("$CurrentModuleVersion", 3);
    Con::evaluateText("addCharactersDbPath(\"c.dat\");");
    // Cleanup comes before the path checks, since a failing ASSERT_EQ returns from the test at
    // once and would leave the variables and the folder behind.
    Con::removeVariable("$CurrentModuleId");
    Con::removeVariable("$CurrentModuleVersion");
    modules->deleteObject();
    std::filesystem::remove_all(root);

    const auto& paths = CCharacterCommon::characterDbPaths();
    // The start path plus a, b and c make four: the empty name added no entry.
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(std::string(paths[0].c_str()), "c.dat");
    EXPECT_EQ(std::string(paths[1].c_str()), folder + "/b.dat");
    EXPECT_EQ(std::string(paths[2].c_str()), folder + "/a.dat");
}

TEST_F(CharacterDatabase, BadFilesAreSkippedWholeWithOneWarningNamingThem)
{
    test::MountedFolder folder("chardb_bad");
    std::string huge;
    put32(huge, 23);
    // The header promises a thousand million records while only 192 bytes follow, so the count has
    // to be refused against the file's size.
    put32(huge, 1000000000u);
    huge.append(192, '\0');
    folder.write("huge.dat", huge);
    folder.write("empty.dat", "");
    std::string cut = database(23, {{1, 10}, {2, 20}});
    // Leaves 34 of 40 bytes. Record 0 ends at byte 32, so only two bytes of record 1's id remain
    // and its first read fails.
    cut.resize(cut.size() - 6);
    folder.write("cut.dat", cut);

    CCharacterCommon::characterDbPaths() = {String("huge.dat"), String("empty.dat"), String("missing.dat"),
                                            String("cut.dat")};
    test::LogCapture log;
    std::vector<CCharacterCommon::LoadedCharacter> loaded;
    CCharacterCommon::loadAll(loaded, readRecord);
    // The cut file's first record is sound, but the file is refused whole.
    EXPECT_TRUE(loaded.empty());
    const std::vector<std::string> expected = {
        "Warning: CCharacterCommon::loadAll - huge.dat: count exceeds data.",
        "Warning: CCharacterCommon::loadAll - empty.dat: database is of zero size.",
        "Warning: CCharacterCommon::loadAll - missing.dat: database doesn't exist.",
        "Warning: CCharacterCommon::loadAll - cut.dat: record 1 is damaged (cut short); the file is "
        "refused."};
    // Guards the indexing below and also shows that each bad file logs exactly one line, in list
    // order.
    ASSERT_EQ(log.lines().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log.lines()[i].text, expected[i]);
}
} // namespace
