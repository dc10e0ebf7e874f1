// The checker of a generated game folder.
#include "gameContentCheck.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>

#include "../console/simTestSupport.h"
#include "core/mountSystem.h"
#include "core/resource.h"
#include "core/resourceManager.h"
#include "core/stream/fileStream.h"
#include "core/util/uuid.h"
#include "forest/forestDataFile.h"
#include "forest/forestItem.h"
#include "gfx/bitmap/gBitmap.h"
#include "krn_common/gameMap.h"
#include "krn_common/itemlistDatabase.h"
#include "platform/posixVolume.h"
#include "qnr/decal/decalDataFile.h"
#include "qnr/gamebase/gameBase.h"
#include "qv/character/character.h"
#include "qv/gameSystems.h"
#include "sfx/media/sfxWavStream.h"
#include "support/logCapture.h"
#include "support/testPaths.h"
#include "terrain/terrFile.h"
#include "ts/tsShape.h"

namespace fs = std::filesystem;

namespace test
{
// Recipes are found from the source game folder, as its sibling under tools; the generator's path
// below starts from the built game folder instead.
fs::path contentRecipeFolder()
{
    return fs::path(gameFolder()).parent_path() / "tools/contentgen/recipes";
}

// Reads the files that characterDbPaths() lists at the time of the call, so a caller sets that
// list first. Ownership of each character passes to the returned entries, whose character pointer
// is of the common base type; the objects behind it are CCharacter, which is what lets callers
// cast back down.
std::vector<CCharacterCommon::LoadedCharacter> loadCharacterRecords()
{
    std::vector<CCharacterCommon::LoadedCharacter> loaded;
    CCharacterCommon::loadAll(
        loaded,
        [](Stream& stream, std::uint32_t version, CCharacterCommon::LoadedCharacter& out, const char** reason)
        {
            auto character = std::make_unique<CCharacter>();
            // A refused record leaves the entry unfilled, and the half-read character is freed
            // with its unique_ptr.
            if (!character->loadBaseRecord(stream, version, reason))
                return false;
            // The id is taken before the move, because the local pointer is null afterwards.
            out.databaseId = character->getDbId();
            out.character = std::move(character);
            return true;
        });
    return loaded;
}

fs::path contentGeneratorPath()
{
    return fs::path(builtGameFolder()).parent_path() / "contentgen";
}

namespace
{
std::string lowered(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

/// The map logs this for every grid that has exit tiles at all: a reminder of
/// the map's own, not a fault of the file.
const char* const kExitTilesReminder =
    "Warning: CGameMap::updateExitTiles - visual representation of exit tiles should be re-implemented.";

/// Registered item types for each name a planting file's header gives that
/// no item type has yet; the stream is left where the header ends.
std::vector<ForestItemData*> forestTypeStandIns(Stream& stream)
{
    std::vector<ForestItemData*> standIns;
    char magic[4] = {};
    std::uint8_t version = 0;
    std::uint32_t count = 0;
    if (!stream.read(sizeof(magic), magic) || !stream.read(&version) || !stream.read(&count))
        return standIns;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        char name[256] = {};
        if (!stream.readString(name))
            break;
        // Names that already have an item type are passed over, so the returned list holds just
        // the objects made here and the caller's cleanup leaves existing types alone.
        if (name[0] == '\0' || ForestItemData::findByName(name))
            continue;
        auto* standIn = new ForestItemData();
        if (standIn->addToSim(name))
            standIns.push_back(standIn);
        else
            delete standIn;
    }
    return standIns;
}

} // namespace

RecordingVolume::RecordingVolume(const String& folder) : PosixFileSystem(folder) {}

// Passes the lookup through unchanged and notes the names that were found. A failed lookup leaves
// no trace, so asking for a missing file does not count as reaching it. This record is what
// checkAllReached compares the folder with.
Quenor::FS::FileNodeRef RecordingVolume::resolve(const Quenor::Path& path)
{
    Quenor::FS::FileNodeRef node = PosixFileSystem::resolve(path);
    if (node)
    {
        std::string name = path.getFullPathWithoutRoot().c_str();
        // Without root and leading slashes the name has the form of a path relative to the folder:
        // "gamecheck1:/Art/Tree.dts" is kept as "art/tree.dts".
        while (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        mResolved.insert(lowered(name));
    }
    return node;
}

// Each instance mounts under a root of its own, "gamecheck1", then "gamecheck2", so two mounted
// folders do not share a name. The current directory is saved here, before the body changes it.
MountedGameFolder::MountedGameFolder(const fs::path& folder)
    : mRoot("gamecheck" + std::to_string(++sCount)), mSavedCwd(Quenor::FS::getMountSystem().getCwd()),
      mVolume(new RecordingVolume(String(folder.string().c_str()))), mRef(mVolume)
{
    Quenor::FS::getMountSystem().mount(String(mRoot.c_str()), mRef);
    // With the mount as current directory, relative names such as "levels/inn.grid" resolve inside
    // this folder and pass through the recording volume.
    Quenor::FS::getMountSystem().setCwd(Quenor::Path(String((mRoot + ":/").c_str())));
}

// The current directory belongs to the whole mount system, so instances have to end in the reverse
// order of their making; otherwise a directory that is already unmounted would be restored.
MountedGameFolder::~MountedGameFolder()
{
    Quenor::FS::getMountSystem().unmountFileSystem(mRef);
    Quenor::FS::getMountSystem().setCwd(mSavedCwd);
}

// Counts up and is not lowered on destruction, so a root name does not come back later in the same
// process.
int MountedGameFolder::sCount = 0;

namespace
{
// Collects faults in mFaults instead of stopping at the first one. The checks take paths relative
// to the game folder: engine readers resolve them through the mount, while plain file access
// prefixes mFolder. They need the mount and game systems that run() sets up, since the item
// lookups go to the global item database.
class Checker
{
public:
    Checker(const fs::path& folder, const fs::path& recipes, const fs::path& texts)
        : mFolder(folder), mRecipes(recipes), mTexts(texts)
    {
    }

    std::vector<std::string> run();

private:
    /// Runs a read and reports every warning or error line it logged, and
    /// its own failure, under the file's name.
    template <typename Read>
    void read(const std::string& relative, Read readIt)
    {
        // The capture has to exist before readIt runs, or the lines the reader logs would be
        // missed. One bad file can give several faults: one for each warning or error line, and
        // one for the failure text. An empty failure text means the read succeeded.
        LogCapture log;
        std::string failure;
        readIt(failure);
        for (const LoggedLine& line : log.lines())
            if (line.level != ConsoleLogEntry::Normal && line.text != kExitTilesReminder)
                fault(relative, line.text);
        if (!failure.empty())
            fault(relative, failure);
    }
    void fault(const std::string& relative, const std::string& text)
    {
        mFaults.push_back(relative + ": " + text);
    }
    // Gives null when the file cannot be opened. Going through the mount also marks the file as
    // reached.
    std::unique_ptr<FileStream> open(const std::string& relative)
    {
        return std::unique_ptr<FileStream>(
            FileStream::createAndOpen(String(relative.c_str()), Quenor::FS::AccessMode::Read));
    }

    void checkItems();
    void checkCharacters();
    void checkItemList(const std::string& relative, bool containers);
    void checkLevels();
    void checkGeneric(const std::string& relative);
    void checkAllReached(const MountedGameFolder& game);
    bool itemKnown(std::uint32_t id) const
    {
        return ItemDatabaseQel::get()->getInfo(std::int32_t(id), false);
    }

    fs::path mFolder, mRecipes, mTexts;
    std::vector<std::string> mFaults;
};

// Compares the database loaded at the game's start with the raw bytes of its file, then looks up
// each item's record and icon.
void Checker::checkItems()
{
    const std::string file = ItemDatabaseQel::MainFile;
    ItemDatabaseQel& database = *ItemDatabaseQel::get();
    if (database.size() == 0)
        fault(file, "no item was read");
    std::ifstream in(mFolder / file, std::ios::binary);
    // Zeroed so that a file that cannot be read fails the record size test below.
    std::uint32_t header[2] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    // The order matters: with a missing file the first test already holds, so fs::file_size, which
    // throws for such a file, is not called. For 2 records the size has to be 8 + 753 * 2 = 1514
    // bytes. The product is taken in uintmax_t so that a large count cannot wrap at 32 bits.
    if (header[0] != ItemDatabaseQel::RecordSize || header[1] != database.size() ||
        fs::file_size(mFolder / file) != 8 + std::uintmax_t(ItemDatabaseQel::RecordSize) * header[1])
        fault(file, "not a header of 753 and n followed by n records of 753 bytes");
    ItemList all;
    database.fillItemlistWithDB(all);
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        CInvItem item(all[i].id, 1);
        // The lookup runs inside read() so that whatever it logs about the item becomes a fault
        // too.
        read(file,
             [&](std::string& failure)
             {
                 if (!database.getInfo(std::int32_t(item.id), true))
                     failure = "no record of item " + std::to_string(item.id);
             });
        // The icon resolves by the item's own rule, through the mounted
        // folder; an item of metal has one per metal.
        for (std::int32_t metal = 0; metal < 6; ++metal)
        {
            item.properties[CInvItem::PropMetal] = metal;
            const String icon = item.getImagePath(true);
            // Asking the mount for the icon also marks it as reached, and run() relies on this
            // when it leaves the icon folder out of its own walk. An item whose path does not
            // change with the metal repeats its fault for a missing icon.
            if (!Quenor::FS::getMountSystem().isFile(Quenor::Path(icon)))
                fault(file, "item " + std::to_string(item.id) + " has no icon " + icon.c_str());
        }
    }
}

/// The stored fields of two characters' base records agree.
bool sameRecord(const CCharacter& a, const CCharacter& b)
{
    // One side is made a std::string so that the text is compared, not the addresses of two
    // character arrays.
    bool same = a.getDbId() == b.getDbId() && std::string(a.getName()) == b.getName() &&
                std::string(a.getPortrait()) == b.getPortrait() && a.getCreatureType() == b.getCreatureType();
    // Once same is false, the && skips the remaining comparisons here and in the loops below.
    for (std::int32_t i = 0; i < CCharacter::BodySettingCount; ++i)
        same = same && a.getBodySetting(i) == b.getBodySetting(i);
    for (std::int32_t i = 0; i < CCharacter::StatCount; ++i)
        same = same && a.getStatEntry(i)->base == b.getStatEntry(i)->base;
    for (std::int32_t i = 0; i < CCharacter::SkillCount; ++i)
        same = same && a.getSkillEntry(i)->raw == b.getSkillEntry(i)->raw;
    const auto sameList = [](const ItemList& x, const ItemList& y)
    {
        // The size test comes first and keeps y[i] in range. Order counts: the same two items in
        // swapped slots make the lists unequal.
        bool equal = x.size() == y.size();
        for (std::size_t i = 0; equal && i < x.size(); ++i)
            equal = x[i].count == y[i].count && x[i].sameItem(y[i]);
        return equal;
    };
    return same && sameList(a.getEquipment(), b.getEquipment()) &&
           sameList(a.getInventory(), b.getInventory());
}

// Reads each character in two ways, in file order and by its id through the index, and requires
// both to give the same record. Then it checks that the items and the portrait the record names
// exist.
void Checker::checkCharacters()
{
    const std::string file = CCharacterCommon::DefaultCharacterDb;
    auto& paths = CCharacterCommon::characterDbPaths();
    // A copy, because paths refers to the shared list itself. The last line of the method puts it
    // back, so a return added in between would leave the list changed for whatever runs next.
    const std::vector<String> saved = paths;
    paths = {String(file.c_str())};
    std::vector<CCharacterCommon::LoadedCharacter> loaded;
    read(file,
         [&](std::string& failure)
         {
             loaded = loadCharacterRecords();
             if (loaded.empty())
                 failure = "no character was read";
         });
    for (const CCharacterCommon::LoadedCharacter& entry : loaded)
    {
        // The cast holds because loadCharacterRecords makes CCharacter objects.
        const auto& inRow = static_cast<const CCharacter&>(*entry.character);
        CCharacter byIndex;
        read(file,
             [&](std::string& failure)
             {
                 // The records are compared only if the lookup worked; otherwise an unfilled
                 // character would be reported as a difference as well.
                 if (!byIndex.loadBaseFromDB(entry.databaseId))
                     failure =
                         "character " + std::to_string(entry.databaseId) + " is not found through the index";
                 else if (!sameRecord(byIndex, inRow))
                     failure = "character " + std::to_string(entry.databaseId) +
                               " reads otherwise through the index";
             });
        // Empty slots are skipped, since their id names no item.
        for (const ItemList* list : {&inRow.getEquipment(), &inRow.getInventory()})
            for (std::size_t i = 0; i < list->size(); ++i)
                if (!(*list)[i].isEmpty() && !itemKnown((*list)[i].id))
                    fault(file, "character " + std::to_string(entry.databaseId) + " names the unknown item " +
                                    std::to_string((*list)[i].id));
        // An empty portrait name means the character has none, which is no fault.
        if (inRow.getPortrait()[0] != 0)
        {
            const String portrait = inRow.getPortraitPath() + ".png";
            // As with the icons, this lookup is what marks a portrait as reached.
            if (!Quenor::FS::getMountSystem().isFile(Quenor::Path(portrait)))
                fault(file, "character " + std::to_string(entry.databaseId) + " has no portrait " +
                                portrait.c_str());
        }
    }
    paths = saved;
}

// Checks a file of item lists. With containers set, the list names also have to be numeric ids,
// and the containers of the level's recipe are looked up among them.
void Checker::checkItemList(const std::string& relative, bool containers)
{
    ItemlistDatabase database;
    read(relative,
         [&](std::string& failure)
         {
             database.openItemlistFile(String(relative.c_str()));
             // Having no lists is accepted when the file is exactly a header long: such a file is
             // empty, not unreadable.
             if (database.getLists().empty() &&
                 fs::file_size(mFolder / relative) != ItemlistDatabase::HeaderSize)
                 failure = "no list was read";
         });
    for (const ItemList& list : database.getLists())
    {
        // "1234" passes; "chest" is a fault, because containers are looked up by the decimal text
        // of their id.
        if (containers &&
            std::string(list.getName().c_str()).find_first_not_of("0123456789") != std::string::npos)
            fault(relative, std::string("list ") + list.getName().c_str() + " is no container id");
        for (std::size_t i = 0; i < list.size(); ++i)
            if (!itemKnown(list[i].id))
                fault(relative, std::string("list ") + list.getName().c_str() + " names the unknown item " +
                                    std::to_string(list[i].id));
    }
    if (!containers)
        return;
    // Each container the recipe fills is found under the id of its UUID.
    std::ifstream recipe(mRecipes / "itemlists.txt");
    // The level's name comes from the file: "levels/inn.citems" gives "inn".
    const std::string level = fs::path(relative).stem().string();
    for (std::string line; std::getline(recipe, line);)
    {
        // The space or bar after the name is part of the match, so the level "inn" does not take
        // the lines of "inn2".
        if (line.rfind(level + " ", 0) != 0 && line.rfind(level + "|", 0) != 0)
            continue;
        const std::size_t bar = line.find('|');
        // Takes the text between the first two bars. In "inn | U | sword" the bars are at 4 and 8,
        // so 8 - 4 - 1 = 3 characters, " U ", are taken and trimmed to "U". Without a second bar,
        // npos makes the length huge and substr runs to the end of the line.
        std::string uuidText = line.substr(bar + 1, line.find('|', bar + 1) - bar - 1);
        uuidText.erase(0, uuidText.find_first_not_of(' '));
        // For a blank field the erase before this has emptied the text; find_last_not_of then
        // gives npos, and npos + 1 is 0, so this erase does nothing.
        uuidText.erase(uuidText.find_last_not_of(' ') + 1);
        Quenor::UUID uuid;
        // fromString returns 0 on success; a line whose field is no UUID is passed over without a
        // fault.
        if (Quenor::UUID::fromString(uuidText.c_str(), uuid) != 0)
            continue;
        // The unsigned cast keeps an id with its top bit set free of a minus sign: -1 becomes
        // "4294967295", which fits the digits-only rule for list names.
        const std::string id = std::to_string(std::uint32_t(GameBase::persistentIntIdOf(uuid)));
        if (!database.getList(String(id.c_str())))
            fault(relative, "the container " + uuidText + " has no list " + id);
    }
}

// Goes by the recipes' layouts, not by the built folder, so a level whose grid, decals or
// container file was not generated is reported.
void Checker::checkLevels()
{
    std::error_code error;
    std::vector<fs::path> layouts;
    // With the error code, a recipe folder without levels gives an empty range instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(mRecipes / "levels", error))
        if (entry.path().extension() == ".layout")
            layouts.push_back(entry.path());
    for (const fs::path& layoutPath : layouts)
    {
        // Floor 0's rows, then each "~ <height>" line starts the next floor's.
        std::vector<std::vector<std::string>> floors(1);
        // Runs parallel to floors: both grow together at a "~" line. Four rows, "~ 3" and four
        // more rows give two floors with heights 0 and 3.
        std::vector<float> heights{0.0f};
        std::ifstream in(layoutPath);
        for (std::string line; std::getline(in, line);)
        {
            if (!line.empty() && line[0] == '~')
            {
                floors.emplace_back();
                // Parsing starts after the tilde, and strtof skips the blank that follows it.
                heights.push_back(std::strtof(line.c_str() + 1, nullptr));
            }
            else
                floors.back().push_back(line);
        }
        const std::vector<std::string>& rows = floors[0];
        const std::string level = layoutPath.stem().string();
        const std::string grid = "levels/" + level + ".grid";
        CGameMap map;
        // The size comes from the first row and the row count of floor 0. The comparison below
        // indexes each floor with these bounds, so a layout's floors have to share one rectangular
        // size.
        map.setGridSize(std::int32_t(rows[0].size()), std::int32_t(rows.size()), std::int32_t(floors.size()));
        read(grid,
             [&](std::string& failure)
             {
                 std::unique_ptr<FileStream> stream = open(grid);
                 // The tests run left to right: the stream is checked before it is used, and the
                 // version is asked for once the load has succeeded.
                 if (!stream || !map.loadGridData(*stream) || map.getGridVersion() != 3)
                 {
                     failure = "not a version 3 grid of the layout's size";
                     return;
                 }
                 // Each mismatch overwrites failure, so a grid gives one fault, for the last
                 // differing tile, instead of one per tile.
                 for (std::int32_t f = 0; f < std::int32_t(floors.size()); ++f)
                     for (std::int32_t y = 0; y < std::int32_t(rows.size()); ++y)
                         for (std::int32_t x = 0; x < std::int32_t(rows[0].size()); ++x)
                         {
                             const char tile = floors[std::size_t(f)][std::size_t(y)][std::size_t(x)];
                             const TilePoint point{x, y};
                             const bool present = tile != '_';
                             // Passable has to be the opposite of blocked, so equality is the
                             // mismatch here. For '#', blocked is true, and a passable tile gives
                             // true == true, a fault. For 'S', blocked is false, so the tile has
                             // to be passable and a spawn tile but no exit. Height is compared
                             // just where a tile is present.
                             if (map.isTilePassable(point, f) == (tile == '#' || tile == 'C' || !present) ||
                                 map.isSpawnTile(point, f) != (tile == 'S') ||
                                 map.isExitTile(point, f) != (tile == 'X') ||
                                 (present && map.getFloorHeight(x, y, f) != heights[std::size_t(f)]))
                                 failure = "tile " + std::to_string(x) + "," + std::to_string(y) +
                                           " of floor " + std::to_string(f) + " is not its layout's '" +
                                           tile + "'";
                         }
             });
        const std::string decals = "levels/" + level + ".mis.decals";
        read(decals,
             [&](std::string& failure)
             {
                 std::unique_ptr<FileStream> stream = open(decals);
                 DecalDataFile file;
                 // The walk in run() also reads decal files, but it sees just those that exist;
                 // here a level without one is a fault.
                 if (!stream || !file.read(*stream))
                     failure = "not a decal file";
             });
        checkItemList("levels/" + level + ".citems", true);
    }
}

// Picks the reader by the file's extension, compared with its case, and reads the whole file with
// it. run() passes on the kinds handled here.
void Checker::checkGeneric(const std::string& relative)
{
    const std::string extension = fs::path(relative).extension().string();
    read(relative,
         [&](std::string& failure)
         {
             if (extension == ".dts")
             {
                 // Shapes are loaded by path through the resource manager, so this branch returns
                 // before a stream is opened.
                 Resource<TSShape> shape =
                     ResourceManager::get().load(Quenor::Path(String(relative.c_str())));
                 if (!shape)
                     failure = "not a shape";
                 return;
             }
             std::unique_ptr<FileStream> stream = open(relative);
             if (!stream)
             {
                 failure = "cannot be opened";
                 return;
             }
             if (extension == ".png")
             {
                 GBitmap bitmap;
                 if (!bitmap.readBitmap(String("png"), *stream) || bitmap.getWidth() == 0)
                     failure = "not a PNG picture";
             }
             else if (extension == ".wav")
             {
                 // release() gives the stream away to the sound, so it must not be used after this
                 // line.
                 std::unique_ptr<SFXWavStream> sound(SFXWavStream::create(stream.release()));
                 std::vector<std::uint8_t> samples(4096);
                 std::uint32_t total = 0;
                 // Reads to the end in blocks: 10000 bytes come as 4096, 4096, 1808 and then 0,
                 // which ends the loop. If no sound was made, the loop does not start and the test
                 // below reports it.
                 for (std::uint32_t got = 0; sound && (got = sound->read(samples.data(), 4096)) > 0;)
                     total += got;
                 if (!sound || total == 0)
                     failure = "not a RIFF WAVE sound";
             }
             else if (extension == ".forest")
             {
                 // The file names its item types, which the game's scripts
                 // define: stand-ins of those names let every item be read.
                 std::vector<ForestItemData*> standIns = forestTypeStandIns(*stream);
                 {
                     ForestData data;
                     if (!stream->setPosition(0) || !ForestDataFile::read(data, *stream))
                         failure = "not a planting file";
                 }
                 // Deleting them keeps the borrowed names from staying registered while later
                 // files are read.
                 for (ForestItemData* standIn : standIns)
                     standIn->deleteObject();
             }
             else if (extension == ".decals")
             {
                 DecalDataFile file;
                 if (!file.read(*stream))
                     failure = "not a decal file";
             }
             else if (extension == ".ter")
             {
                 std::unique_ptr<TerrainFile> terrain(
                     TerrainFile::load(*stream, Quenor::Path(String(relative.c_str()))));
                 if (!terrain)
                     failure = "not a terrain";
             }
             else
                 failure = "of no kind the check knows";
         });
}

// The reverse of the other checks: it looks for files in the folder that nothing resolved. It has
// to come after them, because each of them adds to the resolved names.
void Checker::checkAllReached(const MountedGameFolder& game)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mFolder))
    {
        if (!entry.is_regular_file())
            continue;
        // The generic form uses forward slashes on each platform, like the recorded names.
        const std::string relative = fs::relative(entry.path(), mFolder).generic_string();
        // Besides the compiled scripts and the caches of shaders and fonts, a
        // run keeps the imposter pictures it takes of a shape beside it.
        const auto endsWith = [&relative](const std::string& tail)
        { return relative.size() > tail.size() && relative.compare(relative.size() - tail.size(), tail.size(), tail) == 0; };
        // Files that also exist under the texts folder are exempt as well. In endsWith, the size
        // test comes first so that the subtraction cannot wrap for a name shorter than the tail.
        if (entry.path().extension() == ".dso" || fs::exists(mTexts / relative) ||
            relative.rfind("shaders/procedural/", 0) == 0 || relative.rfind("core/fonts/", 0) == 0 ||
            endsWith(".imposter.dds") || endsWith(".imposter_normals.dds"))
            continue;
        // The volume stores names in lower case, so the path is lowered the same way before the
        // lookup.
        if (!game.resolved().count(lowered(relative)))
            fault(relative, "no reader opened it and no record names it");
    }
}

std::vector<std::string> Checker::run()
{
    ScriptEngine engine;
    SimKernel kernel;
    // Mounted before the game systems are made, because their start already reads files from the
    // folder. It stays in the outer scope so that its record outlives them.
    MountedGameFolder game(mFolder);
    {
        // The game's start reads the items file and the game's item lists.
        LogCapture log;
        auto systems = std::make_unique<CGameSystems>();
        // The start's lines are reported before the checks begin. This capture stays open during
        // them, but what they log is reported by read() under the file's own name.
        for (const LoggedLine& line : log.lines())
            if (line.level != ConsoleLogEntry::Normal)
                fault("(game start)", line.text);
        checkItems();
        checkCharacters();
        checkItemList("scripts/data/core/itemlists.dat", false);
        checkLevels();
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mFolder))
        {
            if (!entry.is_regular_file())
                continue;
            const std::string relative = fs::relative(entry.path(), mFolder).generic_string();
            const std::string extension = entry.path().extension().string();
            // Icons and portraits count only when a record names them; the
            // play view's hover markers beside the portraits are pictures.
            if (relative.rfind("art/gui/inv/", 0) == 0 ||
                (relative.rfind("art/gui/portraits/", 0) == 0 &&
                 relative.rfind("art/gui/portraits/hover_", 0) != 0))
                continue;
            if (extension == ".png" || extension == ".wav" || extension == ".dts" || extension == ".ter" ||
                extension == ".decals" || extension == ".forest")
                checkGeneric(relative);
        }
    }
    // Runs after the inner scope has ended the game systems, so it covers what was resolved while
    // they were shut down too.
    checkAllReached(game);
    return mFaults;
}
} // namespace

// An empty result means no check found a fault. Each call builds its own engine, mount and game
// systems and drops them before returning.
std::vector<std::string> checkGameContent(const fs::path& folder, const fs::path& recipes,
                                          const fs::path& texts)
{
    return Checker(folder, recipes, texts).run();
}
} // namespace test
