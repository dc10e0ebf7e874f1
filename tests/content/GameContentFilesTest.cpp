// The generated game folder: what the build assembled reads back whole
// through the engine's readers, runs are repeatable, the formats' sizes
// hold, bad recipes stop the run, and damaged files are caught by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "core/resourceManager.h"
#include "gameContentCheck.h"
#include "krn_common/itemlistDatabase.h"
#include "qv/gameSystems.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/programRun.h"
#include "support/tempFolder.h"
#include "support/testPaths.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace
{
// The word is put together byte by byte, lowest first, so the result does not hang on the
// machine's byte order: the bytes F1 02 00 00 give 0x2F1, which is 753. Reading past the end makes
// at() throw, so a file cut short fails the test instead of giving stray numbers.
std::uint32_t wordAt(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    // The cast to an unsigned byte comes before the widening. Where char is signed, a byte of 0xF1
    // would otherwise widen to 0xFFFFFFF1 and spoil the upper bits.
    for (std::size_t i = 0; i < 4; ++i)
        value |= std::uint32_t(std::uint8_t(bytes.at(offset + i))) << (8 * i);
    return value;
}

/// Every file under the folder with its bytes.
std::map<std::string, std::string> folderBytes(const fs::path& folder)
{
    // The keys are paths relative to the folder with forward slashes, so two folders in different
    // places compare equal when their files do. Folders themselves leave no entry, so an empty one
    // does not show here.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).generic_string()] = test::fileBytes(entry.path());
    return files;
}

// Runs the generator as a program of its own and hands back its exit status and output; judging
// them is left to the caller. The single quotes keep paths with spaces whole, so a path must not
// hold a single quote itself.
test::ProgramRun generate(const fs::path& recipes, const fs::path& into)
{
    return test::runCommand("'" + test::contentGeneratorPath().string() + "' '" + recipes.string() + "' '" +
                            into.string() + "'");
}

/// A copy of the checkout's recipes to change.
fs::path recipeCopy(const std::string& tag)
{
    // Tests write over files in this copy, so the checkout's recipes stay as they are. The caller
    // removes the folder when done.
    const fs::path folder = test::freshFolder(tag);
    fs::copy(test::contentRecipeFolder(), folder, fs::copy_options::recursive);
    return folder;
}

// Joins the faults one to a line for a failure message; an empty list gives an empty text.
std::string faultsText(const std::vector<std::string>& faults)
{
    std::string text;
    for (const std::string& fault : faults)
        text += fault + "\n";
    return text;
}
} // namespace

TEST(GameContentFiles, TheBuiltFolderReadsBackWholeThroughTheEngine)
{
    // The check compares the built folder with the recipes and the checkout's game folder and
    // lists what it finds wrong. DamagedFilesAreCaughtByName runs the same check on spoiled
    // copies, which shows that an empty list here means something.
    const std::vector<std::string> faults =
        test::checkGameContent(test::builtGameFolder(), test::contentRecipeFolder(), test::gameFolder());
    EXPECT_TRUE(faults.empty()) << faultsText(faults);
}

// The fir a forest plants draws its meshes near and its imposter far off:
// a mesh detail, then a billboard detail of the pictures of detail 0 from
// eight sides and five heights, down to two pixels.
TEST(GameContentFiles, TheFirHasItsMeshesAndItsImposterDetail)
{
    // Locals are destroyed in reverse order, so the shape's handle below goes before the mounted
    // folder, the kernel and the engine. Keep these declarations ahead of anything that loads
    // through them.
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedGameFolder game(test::builtGameFolder());
    Resource<TSShape> fir =
        ResourceManager::get().load(Quenor::Path(String(game.path("art/shapes/trees/fir.dts").c_str())));
    ASSERT_TRUE(bool(fir));
    // This must stop the test when it fails: the two references below index the details without a
    // check of their own.
    ASSERT_EQ(fir->details.size(), 2u);
    const TSShape::Detail& meshes = fir->details[0];
    const TSShape::Detail& imposter = fir->details[1];
    EXPECT_EQ(meshes.subShapeNum, 0);
    EXPECT_FLOAT_EQ(meshes.size, 40.0f);
    // A negative sub-shape number marks a billboard detail, which has no meshes of its own. The
    // fields checked after it say how its pictures are taken.
    EXPECT_LT(imposter.subShapeNum, 0);
    EXPECT_FLOAT_EQ(imposter.size, 2.0f);
    EXPECT_EQ(imposter.dl, 0);
    EXPECT_EQ(imposter.dim, 64);
    EXPECT_EQ(imposter.equatorSteps, 8);
    // Polar steps count to each side of the level view, so 2 gives 2 * 2 + 1 = 5 heights. With 8
    // steps round the equator and no pole views that makes 40 pictures.
    EXPECT_EQ(imposter.polarSteps, 2);
    EXPECT_FLOAT_EQ(imposter.polarAngle, 20.0f);
    EXPECT_EQ(imposter.includePoles, 0);
    // Upright: a trunk under the needles, about six metres high.
    EXPECT_NEAR(fir->bounds.maxExtents.z, 6.0f, 0.01f);
    // The foot of the trunk lies at the shape's origin, so a tree placed at ground height neither
    // sinks nor floats.
    EXPECT_NEAR(fir->bounds.minExtents.z, 0.0f, 0.01f);
}

// Readers of other makers take the pictures and sounds as the engine does:
// ImageMagick with its warnings made errors (a bad chunk CRC among them),
// sox for the sample format and length.
TEST(GameContentFiles, ImageMagickAndSoxReadThePicturesAndSounds)
{
    // The && makes the status non-zero when either tool is missing, and the test is then skipped,
    // not failed.
    if (test::runCommand("command -v identify && command -v soxi").status != 0)
        GTEST_SKIP() << "identify or soxi missing (tools/install-deps.sh installs them)";
    const fs::path folder = test::builtGameFolder();
    std::int32_t pictures = 0;
    std::int32_t sounds = 0;
    // The bytes come along with the names because the sound check works out the expected length
    // from the file's size.
    for (const auto& [relative, content] : folderBytes(folder))
    {
        const std::string quoted = "'" + (folder / relative).string() + "'";
        const std::string extension = fs::path(relative).extension().string();
        if (extension == ".png")
        {
            const test::ProgramRun run =
                test::runCommand("identify -regard-warnings -format '%w %h' " + quoted);
            EXPECT_EQ(run.status, 0) << relative << ": " << run.output;
            // The output is width, space, height, so a height of nought would read like "64 0". A
            // sound height has no leading zero and cannot match.
            EXPECT_EQ(run.output.find(" 0"), std::string::npos) << relative << ": " << run.output;
            ++pictures;
        }
        else if (extension == ".wav")
        {
            const test::ProgramRun rate = test::runCommand("soxi -r " + quoted);
            const test::ProgramRun channels = test::runCommand("soxi -c " + quoted);
            // With one channel of two-byte samples the count follows from the file size: 44144
            // bytes would be (44144 - 44) / 2 = 22050 samples, one second at this rate. A further
            // chunk in the file would break the sum.
            const test::ProgramRun samples = test::runCommand("soxi -s " + quoted);
            EXPECT_EQ(rate.output, "22050\n") << relative;
            EXPECT_EQ(channels.output, "1\n") << relative;
            // 16-bit samples behind the 44 bytes of the RIFF, format and data headers.
            EXPECT_EQ(samples.output, std::to_string((content.size() - 44) / 2) + "\n") << relative;
            ++sounds;
        }
    }
    // These floors keep the test from passing when the walk found few files or none, since the
    // loop would then have checked next to nothing.
    EXPECT_GT(pictures, 30);
    EXPECT_GT(sounds, 5);
}

// The level's walls and floor and the props that stand in the way carry a
// collision detail whose meshes hold geometry; the flat ones carry none.
TEST(GameContentFiles, TheLevelAndBlockingPropsCarryCollision)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedGameFolder game(test::builtGameFolder());
    struct Case
    {
        const char* shape;
        bool collides;
    };
    for (const Case& c : {Case{"levels/crypt.dts", true}, Case{"art/shapes/door.dts", true},
                          Case{"art/shapes/chest.dts", true}, Case{"art/shapes/trapPlate.dts", false},
                          Case{"art/shapes/markerTile.dts", false}})
    {
        Resource<TSShape> shape =
            ResourceManager::get().load(Quenor::Path(String(game.path(c.shape).c_str())));
        ASSERT_TRUE(bool(shape)) << c.shape;
        std::vector<std::int32_t> details;
        // Fills the list with indices into the shape's details. A colliding shape must give
        // exactly one, which makes details[0] below valid; a flat one must give none.
        shape->findColDetails(false, details, nullptr);
        ASSERT_EQ(details.size(), c.collides ? 1u : 0u) << c.shape;
        if (!c.collides)
            continue;
        // An object's meshes lie in a row from its startMeshIndex, and the detail's
        // objectDetailNum is the step into that row: start 6 and step 1 give mesh 7. The slot may
        // be null for an object that has no mesh in this detail, so it is skipped.
        const TSShape::Detail& detail = shape->details[std::size_t(details[0])];
        std::size_t vertices = 0;
        for (const TSShape::Object& object : shape->objects)
            if (const TSMesh* mesh =
                    shape->meshes[std::size_t(object.startMeshIndex + detail.objectDetailNum)])
                vertices += std::size_t(mesh->frameVertexCount);
        // A collision detail whose meshes are all empty would pass the count above and still block
        // nothing.
        EXPECT_GT(vertices, 0u) << c.shape;
    }
    // The crypt's walls stand on its 14 x 9 tiles, three high, the cellar's
    // on the 14 x 5 after them, four down, and the ossuary's on the 7 x 5
    // after those, its gallery's walls a floor up reaching to 2.
    Resource<TSShape> crypt =
        ResourceManager::get().load(Quenor::Path(String(game.path("levels/crypt.dts").c_str())));
    ASSERT_TRUE(bool(crypt));
    // Width and depth are taken as differences, so they hold wherever the shape's origin lies. The
    // ossuary is 7 wide and fits within the 14, so it adds nothing to x.
    EXPECT_FLOAT_EQ(crypt->bounds.maxExtents.x - crypt->bounds.minExtents.x, 14.0f);
    // The three areas lie one after another along y in a single shape, so their depths add up to
    // 19.
    EXPECT_FLOAT_EQ(crypt->bounds.maxExtents.y - crypt->bounds.minExtents.y, 9.0f + 5.0f + 5.0f);
    // Heights are compared as they stand, not as a difference, because the walls must meet the
    // floor heights. The gallery's top at 2 stays below the crypt's 3 and does not show in the
    // bounds.
    EXPECT_FLOAT_EQ(crypt->bounds.maxExtents.z, 3.0f);
    EXPECT_FLOAT_EQ(crypt->bounds.minExtents.z, -4.0f);
}

TEST(GameContentFiles, RunsGiveTheSameBytesAndARerunRewritesNothing)
{
    const fs::path first = test::freshFolder("contentRunA");
    const fs::path second = test::freshFolder("contentRunB");
    ASSERT_EQ(generate(test::contentRecipeFolder(), first).status, 0);
    ASSERT_EQ(generate(test::contentRecipeFolder(), second).status, 0);
    const auto bytes = folderBytes(first);
    // Comparing the whole maps catches a file missing from either run as well as a changed byte.
    // The loop below goes one way: it finds files the built folder lacks or holds differently, not
    // extra ones.
    EXPECT_EQ(bytes, folderBytes(second));
    EXPECT_GT(bytes.size(), 40u);
    // The build's folder holds the same content as a fresh run.
    for (const auto& [relative, content] : bytes)
        EXPECT_EQ(test::fileBytes(fs::path(test::builtGameFolder()) / relative), content) << relative;

    // The times are noted, set back by ten seconds both in the map and on disk, and compared after
    // the second run into the same folder. A file written again would carry the present time, even
    // if its bytes were the same.
    std::map<std::string, fs::file_time_type> times;
    for (const auto& [relative, content] : bytes)
        times[relative] = fs::last_write_time(first / relative);
    // File times have a coarse grain on some file systems: an age makes a
    // rewrite show.
    for (auto& [relative, time] : times)
    {
        time -= std::chrono::seconds(10);
        fs::last_write_time(first / relative, time);
    }
    ASSERT_EQ(generate(test::contentRecipeFolder(), first).status, 0);
    for (const auto& [relative, time] : times)
        EXPECT_EQ(fs::last_write_time(first / relative), time) << relative << " was rewritten";
    // The generator also makes these folders. They are asked for by name because folderBytes lists
    // files alone and would not miss an empty folder.
    EXPECT_TRUE(fs::is_directory(first / "shaders/procedural"));
    EXPECT_TRUE(fs::is_directory(first / "core/fonts"));
    fs::remove_all(first);
    fs::remove_all(second);
}

TEST(GameContentFiles, FileSizesFollowTheirFormats)
{
    const std::string items =
        test::fileBytes(fs::path(test::builtGameFolder()) / "scripts/data/core/items.dat");
    // Guards the two header words read next: the record size at 0 and the record count at 4.
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ(wordAt(items, 0), 753u);
    // One record a row of the recipe.
    std::uint32_t rows = 0;
    // A record's row starts with its numeric id, so a first character that is a digit tells it
    // from the header, a '#' comment or a blank line.
    std::istringstream recipe(test::fileBytes(fs::path(test::contentRecipeFolder()) / "items.txt"));
    for (std::string line; std::getline(recipe, line);)
        if (!line.empty() && line[0] >= '0' && line[0] <= '9')
            ++rows;
    EXPECT_EQ(wordAt(items, 4), rows);
    // The records follow the eight header bytes without gaps: 20 rows would make 8 + 753 * 20 =
    // 15068 bytes.
    EXPECT_EQ(items.size(), 8u + 753u * wordAt(items, 4));

    // One plain character and no lists give the formats' smallest files.
    const fs::path recipes = recipeCopy("contentSmallRecipes");
    test::writeFile(recipes / "characters.txt", "id | name\n1 | A\n");
    test::writeFile(recipes / "itemlists.txt", "file | list | item | count\n");
    const fs::path into = test::freshFolder("contentSmall");
    const test::ProgramRun run = generate(recipes, into);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string characters = test::fileBytes(into / "scripts/data/core/chars.dat");
    ASSERT_EQ(characters.size(), 1559u);
    EXPECT_EQ(wordAt(characters, 0), 23u);
    // The count is followed by one pair of id and offset for each character. With one character
    // the index ends at 8 + 8 = 16, where its record starts, leaving 1559 - 16 = 1543 bytes for
    // it.
    EXPECT_EQ(wordAt(characters, 4), 1u);
    EXPECT_EQ(wordAt(characters, 8), 1u) << "the index names the record's id";
    EXPECT_EQ(wordAt(characters, 12), 16u) << "and points at its first byte";
    // Following the index's offset leads to the record's own id, which must agree with the index.
    EXPECT_EQ(wordAt(characters, 16), 1u);
    const std::string lists = test::fileBytes(into / "scripts/data/core/itemlists.dat");
    // The length 12 is given because the text holds zero bytes; without it the string would end at
    // the first and be empty. As little-endian words the bytes are 0, 136 and 1, and the first is
    // the number of lists.
    EXPECT_EQ(lists, std::string("\0\0\0\0\x88\0\0\0\x01\0\0\0", 12));
    EXPECT_EQ(test::fileBytes(into / "levels/crypt.citems"), lists) << "a level without container lists";
    fs::remove_all(recipes);
    fs::remove_all(into);
}

// The camp's items carry what their screens read: a row that stops early
// holds its columns' fallbacks, a schematic its materials, the dagger its
// menu script, and the chest's helmet the damage a mender repairs.
TEST(GameContentFiles, TheCampItemsCarryTheirMaterialsScriptsAndProperties)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedGameFolder game(test::builtGameFolder());
    // Built after the folder is mounted and before the item database is asked for. The variable is
    // not named again; it is held so the game systems live while the records are read.
    auto systems = std::make_unique<CGameSystems>();
    ItemDatabaseQel& database = *ItemDatabaseQel::get();
    const InvItemInfo* rations = database.getInfo(2011, false);
    const InvItemInfo* sword = database.getInfo(2014, false);
    const InvItemInfo* dagger = database.getInfo(2015, false);
    const InvItemInfo* helmet = database.getInfo(2016, false);
    ASSERT_TRUE(rations && sword && dagger && helmet);
    // The records are packed: their fields are read by copy.
    EXPECT_EQ(int(rations->type), 15);
    // The gtest macros take their arguments by reference, and a reference must not point at a
    // misaligned packed field. The conversion makes a temporary to refer to instead.
    EXPECT_FLOAT_EQ(float(rations->weight), 0.5f);
    EXPECT_EQ(int(rations->isSchematic), 0);
    EXPECT_EQ(rations->getMaterial(0), -1) << "a row that stops early has no materials";
    EXPECT_EQ(int(rations->listedInLoot), 1);
    EXPECT_EQ(int(sword->isSchematic), 1);
    EXPECT_EQ(int(sword->decomposable), 1);
    EXPECT_EQ(sword->getMaterial(0), 1400);
    EXPECT_EQ(sword->getMaterialShare(0), 100);
    // A material of -1 marks an unused slot, so the sword is made of material 1400 alone.
    EXPECT_EQ(sword->getMaterial(1), -1);
    EXPECT_STREQ(dagger->secondText, "inventoryDecompose();");
    EXPECT_EQ(helmet->getMaterial(0), 1400);
    // The shares 80 and 20 add up to 100, the most a recipe row may give. The bad-recipe test has
    // 1:60 1:50, which comes to 110 and is refused.
    EXPECT_EQ(helmet->getMaterialShare(0), 80);
    EXPECT_EQ(helmet->getMaterial(1), 1401);
    EXPECT_EQ(helmet->getMaterialShare(1), 20);

    ItemlistDatabase containers;
    containers.openItemlistFile("levels/crypt.citems");
    // Counted over all the level's lists. Were the helmet missing, the property checks in the loop
    // would not run at all, and the count after it is what would fail.
    std::int32_t helmets = 0;
    for (const ItemList& list : containers.getLists())
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == 2016)
            {
                ++helmets;
                // The recipe sets properties by index, and index 15 holds the damage. Index 0 must
                // still be nought, which shows that the value landed in its own place.
                EXPECT_EQ(list[i].properties[15], 2);
                EXPECT_EQ(list[i].properties[0], 0);
            }
    EXPECT_EQ(helmets, 1);
}

TEST(GameContentFiles, ABadRecipeStopsTheRunNamingItsLineAndWritesNothing)
{
    // The recipe file to replace, its new text, and the message expected after the program's
    // "contentgen: " prefix.
    struct Case
    {
        std::string file;
        std::string text;
        std::string message;
    };
    // One character more than the 127 that fit, so the limit is tried right at its edge.
    const std::string longIcon(128, 'i');
    const Case cases[] = {
        {"items.txt", "id | icon | type | colourful\n1 | a.png | 1 | 2\n",
         "items.txt:1: unknown column \"colourful\""},
        {"items.txt", "id | icon | type | range\n1 | a.png | 1 | 40000\n",
         "items.txt:2: column \"range\": \"40000\" is not a whole number in -32768..32767"},
        {"items.txt", "id | icon | type\n1 | " + longIcon + " | 1\n",
         "items.txt:2: column \"icon\": a text of 128 characters, at most 127 fit"},
        {"items.txt", "id | icon | type\n# the same id again\n2001 | a.png | 1\n2001 | b.png | 1\n",
         "items.txt:4: id 2001 is used twice"},
        {"items.txt", "id | icon | type\n1 | a.png | 1 | 4\n",
         "items.txt:2: a row of 4 cells under a header of 3"},
        {"items.txt", "id | icon | type | weight\n1 | a.png\n", "items.txt:2: column \"type\" left empty"},
        {"items.txt", "id | icon | type | materials\n1 | a.png | 1 | 1:60 1:50\n",
         "items.txt:2: materials \"1:60 1:50\" are not up to four id:share pairs of shares 1 to 100 in all"},
        {"items.txt", "id | icon | type | materials\n1 | a.png | 1 | 1400:100\n",
         "items.txt:2: material 1400 is no item of the recipe"},
        {"itemlists.txt", "file | list | item\ncore | loot | 999\n", "itemlists.txt:2: unknown item 999"},
        {"itemlists.txt", "file | list | item | count | properties\ncore | loot | 2001 | 1 | 32=1\n",
         "itemlists.txt:2: properties \"32=1\" are not index=value words of indices 0 to 31"},
        {"itemlists.txt", "file | list | item | count | properties\ncore | loot | 2001 | 1 | 15\n",
         "itemlists.txt:2: properties \"15\" are not index=value words of indices 0 to 31"},
        {"itemlists.txt",
         "file | list | item\ncrypt | 00000001-0000-0000-0000-000000000000 | 2001\n"
         "crypt | 00000000-0001-0000-0000-000000000000 | 2001\n",
         "itemlists.txt:3: the UUIDs 00000001-0000-0000-0000-000000000000 and "
         "00000000-0001-0000-0000-000000000000 give the same container id 1"},
        {"levels/crypt.layout", "#####\n#S..#\n#...\n#####\n",
         "levels/crypt.layout:3: a row of 4 tiles, the first has 5"},
        {"levels/crypt.layout", "#####\n#...#\n#####\n", "levels/crypt.layout:3: no spawn tile 'S'"},
        {"humanMeshes.txt",
         "mesh | bone | halfX | halfY | halfZ\nm_BODY_nude | Bip01_Head | 1 | 1 | 1\n"
         "w_sword | Bip01_R_Hand | 1 | 1 | 1\nm_BODY_nude | Bip01_Spine | 1 | 1 | 1\n",
         "humanMeshes.txt:4: mesh \"m_BODY_nude\" is already made above"},
        {"humanMeshes.txt", "mesh | bone | halfX | halfY | halfZ\nm_BODY_nude | Bip01_Tail | 1 | 1 | 1\n",
         "humanMeshes.txt:2: unknown bone \"Bip01_Tail\""},
        {"humanMeshes.txt",
         "mesh | bone | halfX | halfY | halfZ | leanX\nm_BODY_nude | Bip01_Head | 1 | 1 | 1 | 300\n",
         "humanMeshes.txt:2: column \"leanX\": \"300\" is not a whole number in -200..200"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Each case starts from a new copy, so one bad file at a time is tried and no case
        // inherits the last one's change.
        const fs::path recipes = recipeCopy("contentBadRecipe");
        // The other recipes must stay sound with a replaced items table.
        if (c.file == "items.txt")
        {
            // The checkout's characters and lists may name items that the short table lacks, and
            // the run could then stop with a message about them. These small tables name no items.
            test::writeFile(recipes / "characters.txt", "id | name\n1 | A\n");
            test::writeFile(recipes / "itemlists.txt", "file | list | item\n");
        }
        test::writeFile(recipes / c.file, c.text);
        const fs::path into = test::freshFolder("contentBadRun");
        const test::ProgramRun run = generate(recipes, into);
        EXPECT_NE(run.status, 0);
        // The line break is part of the search, so the message must end where the case says it
        // does and not run on.
        EXPECT_NE(run.output.find("contentgen: " + c.message + "\n"), std::string::npos) << run.output;
        // The output folder exists before the run, so it must still be there and empty: a recipe
        // error found late may not leave half the files behind.
        EXPECT_TRUE(fs::is_empty(into)) << "nothing is written";
        fs::remove_all(recipes);
        fs::remove_all(into);
    }
}

TEST(GameContentFiles, DamagedFilesAreCaughtByName)
{
    // The file to spoil, which is also the name looked for in the faults, and the change made to
    // it.
    struct Case
    {
        const char* file;
        std::function<void(const fs::path&)> damage;
    };
    // Reads the whole file, lets the caller change the bytes in memory, and writes them back over
    // it.
    const auto rewrite = [](const fs::path& path, const std::function<void(std::string&)>& change)
    {
        std::string bytes = test::fileBytes(path);
        change(bytes);
        test::writeFile(path, bytes);
    };
    // The items file loses a byte and no longer fits 8 + 753 * count. Byte 12 of the characters
    // file is the low byte of the first record's offset, so the index points one byte off. In the
    // PNG, 8 bytes of signature, 4 of length, 4 of type and 13 of header data put byte 29 at the
    // start of the header chunk's CRC; a XOR with 0x55 is sure to change it. The crate loses its
    // second half, and the sword's picture is removed.
    const Case cases[] = {
        {"scripts/data/core/items.dat",
         [&](const fs::path& p) { rewrite(p, [](std::string& b) { b.pop_back(); }); }},
        {"scripts/data/core/chars.dat",
         [&](const fs::path& p) { rewrite(p, [](std::string& b) { b[12] = char(b[12] + 1); }); }},
        {"art/gui/hud/attack.png",
         [&](const fs::path& p) { rewrite(p, [](std::string& b) { b[29] = char(b[29] ^ 0x55); }); }},
        {"art/shapes/crate.dts",
         [&](const fs::path& p) { rewrite(p, [](std::string& b) { b.resize(b.size() / 2); }); }},
        {"art/gui/inv/sword.png", [](const fs::path& p) { fs::remove(p); }},
        {"scripts/data/core/itemlists.dat",
         [&](const fs::path& p)
         {
             // The first list's first item: header 12, the directory, the
             // long-string name and the count.
             rewrite(p,
                     [](std::string& b)
                     {
                         // Walks to the first item by the lengths in the file. A directory entry
                         // is a length byte, the name and four more bytes. With a single list
                         // named "loot" the directory ends at 12 + 1 + 4 + 4 = 21, and the list's
                         // own name and count end at 30.
                         std::size_t at = 12;
                         const std::uint32_t lists = wordAt(b, 0);
                         for (std::uint32_t i = 0; i < lists; ++i)
                             at += 1 + std::uint8_t(b[at]) + 4;
                         // Steps over the first list's name and count. The list must hold an item,
                         // or the bytes changed next would belong to something else.
                         at += 1 + std::uint8_t(b[at]) + 4;
                         // The item's first two bytes become 0x7F7F, or 32639. The file keeps its
                         // length, so the fault has to be found in the content.
                         b[at] = char(0x7f);
                         b[at + 1] = char(0x7f);
                     });
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A full copy for each case keeps the build's folder whole for the other tests and lets
        // one damage show at a time.
        const fs::path copy = test::freshFolder("contentDamaged");
        fs::copy(test::builtGameFolder(), copy, fs::copy_options::recursive);
        c.damage(copy / c.file);
        // The recipes and the checkout's folder are the untouched ones, so what the check finds
        // comes from the damaged copy.
        const std::vector<std::string> faults =
            test::checkGameContent(copy, test::contentRecipeFolder(), test::gameFolder());
        // One fault that names the file is enough, as a single damage may raise several. The
        // removed picture may also be reported by its bare file name, without the folder.
        bool named = false;
        for (const std::string& fault : faults)
            named = named || fault.find(c.file) != std::string::npos ||
                    (std::string(c.file) == "art/gui/inv/sword.png" &&
                     fault.find("sword.png") != std::string::npos);
        EXPECT_TRUE(named) << faultsText(faults);
        fs::remove_all(copy);
    }
}
