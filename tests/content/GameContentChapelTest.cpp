// The buildings the game ships, with their floor display and their own
// collision: the chapel of two storeys, the nave and the gallery over its
// north side, and the archer on the gallery who shoots down into the nave;
// and the ossuary off the crypt's cellar, whose gallery is the crypt's
// third floor.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gameContentCheck.h"
#include "krn_common/buildingFixture.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/gameMap.h"
#include "support/builtGame.h"
#include "support/programRun.h"
#include "support/testPaths.h"
#include "ts/tsShapeInstance.h"

namespace fs = std::filesystem;

namespace
{
/// The shown mesh objects of the building, by name, in shape order.
std::string shownMeshes(const GameBuilding& building)
{
    const TSShape& shape = *building.getShapeInstance()->getShape();
    std::string shown;
    for (std::size_t i = 0; i < shape.objects.size(); ++i)
        if (!building.isMeshHidden(std::int32_t(i)))
            shown += std::string(shown.empty() ? "" : " ") +
                     shape.names[std::size_t(shape.objects[i].nameIndex)].c_str();
    return shown;
}

/// A building of the game folder's shape standing at the origin.
struct BuildingShapeWorld
{
    BuildingShapeWorld(const char* shapeFile, std::uint32_t id) : game(test::builtGameFolder())
    {
        data = new GameBuildingData();
        data->shapeName = StringTable::get().insert(game.path(shapeFile).c_str());
        EXPECT_TRUE(data->addToSim(SimObjectId(SimDataBlock::FirstId + id)));
        world.keep(data);
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        building = world.place(data, Point3F(0, 0, 0));
    }
    test::BuildingWorld world;
    test::MountedGameFolder game;
    GameBuildingData* data = nullptr;
    GameBuilding* building = nullptr;
};

struct ChapelWorld : BuildingShapeWorld
{
    ChapelWorld() : BuildingShapeWorld("art/shapes/chapel.dts", 1900) {}
};
} // namespace

// Inside, the storey a character stands on shows whole, the storeys below it
// without their insides, and the roof and the storeys above are hidden.
TEST(GameContentChapel, TheChapelShowsTheStoreyLookedInto)
{
    ChapelWorld chapel;
    ASSERT_TRUE(chapel.building && chapel.building->getShapeInstance());
    EXPECT_EQ(chapel.data->mCollisionType, GameBuildingData::CollisionSegments);
    EXPECT_EQ(chapel.data->mFloorSegments.count(0), 1u);
    EXPECT_EQ(chapel.data->mFloorSegments.count(1), 1u);
    EXPECT_EQ(chapel.data->mWallSegments[0].size(), 4u);
    EXPECT_EQ(chapel.data->mWallSegments[1].size(), 4u);
    const struct
    {
        std::int32_t floor;
        const char* shown;
    } cases[] = {
        {0, "FLOOR1_BASE1_ FLOOR1_INTERIOR FLOOR1_EXTERIOR"},
        {1, "FLOOR1_BASE1_ FLOOR1_EXTERIOR FLOOR2_BASE1_ FLOOR2_INTERIOR FLOOR2_EXTERIOR"},
        {-1, "ROOF FLOOR1_BASE1_ FLOOR1_EXTERIOR FLOOR2_BASE1_ FLOOR2_EXTERIOR"},
    };
    for (const auto& c : cases)
    {
        if (c.floor < 0)
            chapel.building->showAllFloors();
        else
            chapel.building->showFloor(c.floor);
        EXPECT_EQ(shownMeshes(*chapel.building), c.shown) << c.floor;
        EXPECT_EQ(chapel.building->getShownFloor(), c.floor);
    }
}

// Rays between the gallery and the nave: over the gallery's open side they
// pass, through its boards they meet the gallery's floor, and the walls
// hold on both storeys. The points are where the archer's bow and the
// party's eyes and feet stand.
TEST(GameContentChapel, RaysIntoAndOutOfTheGalleryMeetItsBoardsAndWalls)
{
    ChapelWorld chapel;
    ASSERT_TRUE(chapel.building);
    const Point3F bow(-0.5f, 2.8f, 4.3f);
    const Point3F eye(-2.5f, -2.5f, 1.7f);
    const struct
    {
        const char* what;
        Point3F from;
        Point3F to;
        bool excluding;
        std::int32_t shown;
        bool hit;
        bool isFloor;
        std::int32_t floor;
    } cases[] = {
        {"the bow to a foe's eyes in the nave", bow, eye, false, 0, false, false, 0},
        {"a foe's eyes to the bow", eye, bow, false, 0, false, false, 0},
        {"the nave to the archer's feet through the boards", eye, Point3F(-0.5f, 3.5f, 3.1f), false, 0, true,
         true, 1},
        {"the same, cast testing the nave alone", eye, Point3F(-0.5f, 3.5f, 3.1f), true, 0, false, false, 0},
        {"the same, cast testing the gallery shown", eye, Point3F(-0.5f, 3.5f, 3.1f), true, 1, true, true, 1},
        {"the bow out through the gallery's north wall", bow, Point3F(-0.5f, 8.0f, 4.3f), false, 0, true,
         false, 1},
        {"the nave out through its south wall", eye, Point3F(-2.5f, -8.0f, 1.7f), false, 0, true, false, 0},
    };
    RayCastState* rays = RayCastState::get();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        chapel.building->showFloor(c.shown);
        rays->mExcludingCast = c.excluding;
        RayHitInfo hit;
        const bool met = chapel.building->intersectRay(c.from, c.to, &hit);
        EXPECT_EQ(met, c.hit);
        if (met && c.hit)
        {
            EXPECT_EQ(hit.partIsFloor, c.isFloor);
            EXPECT_EQ(hit.partFloor, c.floor);
        }
    }
    rays->mExcludingCast = false;
}

// The archer on the gallery shoots the party in the nave below, from the
// level's own start-up: the hero walks in, the fight starts, and the party
// passes its turns until an arrow hits.
TEST(GameContentChapelProgram, TheArcherOnTheGalleryHitsThePartyInTheNave)
{
    const fs::path game = test::builtGameCopy("content_chapel_archer");
    const test::ProgramRun run =
        test::runProgram(game,
                         "main.cs -level chapel -play '" +
                             (fs::path(test::dataFolder()) / "content" / "chapelArcher.cs").string() + "'",
                         "SDL_VIDEODRIVER=dummy ");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "chapel party 102 103 1")) << run.output;
    // On the gallery's tile (5, 6) of the chapel, a storey up.
    EXPECT_TRUE(test::hasLine(run.output, "chapel archer at 7 8 3")) << run.output;
    // The hero in the nave: the nave shows whole, the roof and the gallery
    // are hidden.
    EXPECT_NE(run.output.find("chapel shown in the nave\nFLOOR1_BASE1_ (2)\nFLOOR1_INTERIOR (3)\n"
                              "FLOOR1_EXTERIOR (4)\nchapel shown end\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "chapel archer hits 1 in combat 1")) << run.output;
    std::istringstream lines(run.output);
    // The arrow's damage is told as a hit, or as a block that still lets
    // some through ("Aldric blocks Gallery Archer's attack: 3 damage, ...").
    bool hitLine = false;
    for (std::string line; std::getline(lines, line);)
        hitLine = hitLine || (line.rfind("chapel textbox - ", 0) == 0 &&
                              (line.find(" - Gallery Archer hits ") != std::string::npos ||
                               line.find(" blocks Gallery Archer's attack: ") != std::string::npos) &&
                              line.find(" damage, ") != std::string::npos);
    EXPECT_TRUE(hitLine) << run.output;
    EXPECT_EQ(run.output.find("couldn't find node: proj_"), std::string::npos) << run.output;
}

// The hero climbs the stairs to the gallery alone: the chapel shows the
// storey its player character stands on, the gallery whole over the nave
// without its inside, though the rest of the party stays below.
TEST(GameContentChapelProgram, ThePlayerOnTheGallerySeesItWholeOverTheNave)
{
    const fs::path game = test::builtGameCopy("content_chapel_gallery");
    const test::ProgramRun run =
        test::runProgram(game,
                         "main.cs -level chapel -play '" +
                             (fs::path(test::dataFolder()) / "content" / "chapelGallery.cs").string() + "'",
                         "SDL_VIDEODRIVER=dummy ");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("gallery shown in the nave\nFLOOR1_BASE1_ (2)\nFLOOR1_INTERIOR (3)\n"
                              "FLOOR1_EXTERIOR (4)\ngallery shown end\n"),
              std::string::npos)
        << run.output;
    // On the gallery's tile (2, 6), a storey up.
    EXPECT_TRUE(test::hasLine(run.output, "gallery hero at 4 8 3")) << run.output;
    EXPECT_NE(
        run.output.find("gallery shown on the gallery\nFLOOR1_BASE1_ (2)\nFLOOR1_EXTERIOR (4)\n"
                        "FLOOR2_BASE1_ (5)\nFLOOR2_INTERIOR (6)\nFLOOR2_EXTERIOR (7)\ngallery shown end\n"),
        std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("the stairs refused"), std::string::npos) << run.output;
}

// The whole party falls in the chapel's fight while it passes its turns: each
// member's fall is told, the game says once that it is over, and the box's
// answer leads to the title screen, whose Load game lists the game's saves of
// the level's start and the fight's start.
TEST(GameContentChapelProgram, ThePartyFallingInAFightEndsTheGameAndOffersItsSaves)
{
    const fs::path game = test::builtGameCopy("content_chapel_falls");
    const test::ProgramRun run = test::runProgram(
        game,
        "main.cs -level chapel -play '" +
            (fs::path(test::dataFolder()) / "content" / "chapelPartyFalls.cs").string() + "'",
        "SDL_VIDEODRIVER=dummy ");
    fs::remove_all(game);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "falls party 102 103 1")) << run.output;
    for (const char* member : {"Aldric", "Maera", "Tam O'Dell"})
        EXPECT_NE(run.output.find(std::string("falls textbox - ") + member + " falls to "), std::string::npos)
            << member << "\n"
            << run.output;
    std::size_t announced = 0;
    for (std::size_t at = run.output.find("Vorlith - the whole party is dead: game over");
         at != std::string::npos;
         at = run.output.find("Vorlith - the whole party is dead: game over", at + 1))
        ++announced;
    EXPECT_EQ(announced, 1u) << run.output;
    EXPECT_NE(run.output.find("falls alive 0 archer "), std::string::npos) << run.output;
    EXPECT_TRUE(test::hasLine(
        run.output, "falls box | Game over | The whole party has fallen. Load a saved game to try again."))
        << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "falls title 1 level 0 box 0")) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "falls save screen 1 games 1 saves 2")) << run.output;
}

// The ossuary stands on the crypt's cellar, floor 1, with its gallery on
// floor 2: the storeys it shows are the map's floors, floor 0 a bare marker
// above which nothing of it is ever drawn.
TEST(GameContentOssuary, TheOssuaryShowsTheCryptFloorLookedInto)
{
    BuildingShapeWorld ossuary("art/shapes/ossuary.dts", 1901);
    ASSERT_TRUE(ossuary.building && ossuary.building->getShapeInstance());
    EXPECT_EQ(ossuary.building->countDisplayFloors(), 3);
    EXPECT_EQ(ossuary.data->mCollisionType, GameBuildingData::CollisionSegments);
    EXPECT_EQ(ossuary.data->mFloorSegments.count(0), 0u);
    EXPECT_EQ(ossuary.data->mFloorSegments.count(1), 1u);
    EXPECT_EQ(ossuary.data->mFloorSegments.count(2), 1u);
    // The ground storey's south wall is two, either side of the doorway.
    EXPECT_EQ(ossuary.data->mWallSegments[1].size(), 5u);
    EXPECT_EQ(ossuary.data->mWallSegments[2].size(), 4u);
    const struct
    {
        std::int32_t floor;
        const char* shown;
    } cases[] = {
        {1, "FLOOR1_BASE1_ FLOOR2_BASE1_ FLOOR2_INTERIOR FLOOR2_EXTERIOR"},
        {2, "FLOOR1_BASE1_ FLOOR2_BASE1_ FLOOR2_EXTERIOR FLOOR3_BASE1_ FLOOR3_INTERIOR FLOOR3_EXTERIOR"},
        {-1, "ROOF FLOOR1_BASE1_ FLOOR2_BASE1_ FLOOR2_EXTERIOR FLOOR3_BASE1_ FLOOR3_EXTERIOR"},
    };
    for (const auto& c : cases)
    {
        if (c.floor < 0)
            ossuary.building->showAllFloors();
        else
            ossuary.building->showFloor(c.floor);
        EXPECT_EQ(shownMeshes(*ossuary.building), c.shown) << c.floor;
        EXPECT_EQ(ossuary.building->getShownFloor(), c.floor);
    }
    // The point a character's building is looked up by, half a unit over
    // its tile: inside on either storey, not in the doorway or on the
    // gallery's open side.
    const struct
    {
        const char* what;
        Point3F point;
        std::int32_t floor;
        bool holds;
    } points[] = {
        {"the ground storey", Point3F(0, -1.5f, 0.5f), 1, true},
        {"the doorway", Point3F(0, -2.5f, 0.5f), 1, false},
        {"the gallery", Point3F(1.0f, 1.5f, 2.5f), 2, true},
        {"over the gallery's open side", Point3F(1.0f, -0.5f, 2.5f), 2, false},
        {"the crypt's floor, which it does not reach", Point3F(0, 0, 4.5f), 0, false},
    };
    for (const auto& p : points)
        EXPECT_EQ(ossuary.building->floorHolds(p.point, p.floor), p.holds) << p.what;
}

// Rays through the doorway pass, beside it they meet the south wall, and
// from the ground storey up through the gallery's boards they meet its
// floor.
TEST(GameContentOssuary, RaysPassTheDoorwayAndMeetTheWallsAndTheGallery)
{
    BuildingShapeWorld ossuary("art/shapes/ossuary.dts", 1902);
    ASSERT_TRUE(ossuary.building);
    const Point3F eye(0, -1.0f, 1.0f);
    const struct
    {
        const char* what;
        Point3F from;
        Point3F to;
        bool hit;
        bool isFloor;
        std::int32_t floor;
    } cases[] = {
        {"the cellar through the doorway", Point3F(0, -5.0f, 1.0f), eye, false, false, 0},
        {"the cellar through the wall beside it", Point3F(-1.5f, -5.0f, 1.0f), Point3F(-1.5f, -1.0f, 1.0f),
         true, false, 1},
        {"up through the gallery's boards", eye, Point3F(0, 1.5f, 2.1f), true, true, 2},
        {"the gallery out through its north wall", Point3F(0, 1.5f, 2.9f), Point3F(0, 6.0f, 2.9f), true,
         false, 2},
    };
    ossuary.building->showFloor(1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        RayHitInfo hit;
        const bool met = ossuary.building->intersectRay(c.from, c.to, &hit);
        EXPECT_EQ(met, c.hit);
        if (met && c.hit)
        {
            EXPECT_EQ(hit.partIsFloor, c.isFloor);
            EXPECT_EQ(hit.partFloor, c.floor);
        }
    }
}

namespace
{
/// A member's place in an "ossuary party" line: its tile and its height.
struct OssuaryMember
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t height = 0;
};

/// The members of the line "ossuary party <stage> | id x y height | ...",
/// empty when the run printed no such line.
std::map<std::int32_t, OssuaryMember> ossuaryParty(const std::string& output, const std::string& stage)
{
    std::map<std::int32_t, OssuaryMember> members;
    std::istringstream lines(output);
    const std::string prefix = "ossuary party " + stage + " | ";
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind(prefix, 0) != 0)
            continue;
        std::istringstream fields(line.substr(prefix.size() - 2));
        std::string bar;
        std::int32_t id = 0;
        OssuaryMember member;
        while (fields >> bar >> id >> member.x >> member.y >> member.height)
            members[id] = member;
    }
    return members;
}

std::string ossuaryShown(const std::string& output, const std::string& stage)
{
    const std::string begin = "ossuary shown " + stage + "\n";
    const std::size_t at = output.find(begin);
    if (at == std::string::npos)
        return "(not printed)";
    const std::size_t end = output.find("ossuary shown end\n", at);
    std::istringstream lines(
        output.substr(at + begin.size(), end == std::string::npos ? 0 : end - at - begin.size()));
    std::string shown;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("ROOF", 0) == 0 || line.rfind("FLOOR", 0) == 0)
            shown += (shown.empty() ? "" : " ") + line.substr(0, line.find(' '));
    return shown;
}
} // namespace

// The party walks from the crypt's start room down into the cellar, through
// the doorway into the ossuary, takes its stairs up to the gallery one after
// the other and down again, and walks out behind its leader: on each storey
// the ossuary shows that storey, and once the last follower has walked out
// it shows itself whole from outside again.
TEST(GameContentOssuaryProgram, ThePartyClimbsToTheGalleryAndWalksOutAgain)
{
    const fs::path game = test::builtGameCopy("content_crypt_ossuary");
    const test::ProgramRun run =
        test::runProgram(game,
                         "main.cs -level crypt -play '" +
                             (fs::path(test::dataFolder()) / "content" / "cryptOssuary.cs").string() + "'",
                         "SDL_VIDEODRIVER=dummy ");
    fs::remove_all(game);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string outside =
        "ROOF FLOOR1_BASE1_ FLOOR2_BASE1_ FLOOR2_EXTERIOR FLOOR3_BASE1_ FLOOR3_EXTERIOR";
    const std::string ground = "FLOOR1_BASE1_ FLOOR2_BASE1_ FLOOR2_INTERIOR FLOOR2_EXTERIOR";
    const std::string gallery =
        "FLOOR1_BASE1_ FLOOR2_BASE1_ FLOOR2_EXTERIOR FLOOR3_BASE1_ FLOOR3_INTERIOR FLOOR3_EXTERIOR";
    EXPECT_EQ(ossuaryShown(run.output, "from the start room"), outside) << run.output;
    EXPECT_EQ(ossuaryShown(run.output, "on the ground storey"), ground) << run.output;
    EXPECT_EQ(ossuaryShown(run.output, "on the gallery"), gallery) << run.output;
    EXPECT_EQ(ossuaryShown(run.output, "down again"), ground) << run.output;
    EXPECT_EQ(ossuaryShown(run.output, "from the cellar"), outside) << run.output;

    // The ossuary's inside is the map's tiles 16 to 20 across and 26 to 29
    // up, its gallery the rows 28 and 29 of it; its doorway is tile (18, 25).
    const struct
    {
        const char* stage;
        std::int32_t height;
        std::int32_t lowestY;
        std::int32_t highestY;
    } stages[] = {
        {"in the cellar", -4, 21, 25},
        {"on the gallery", -2, 28, 29},
        {"down again", -4, 26, 29},
        {"outside", -4, 21, 25},
    };
    for (const auto& stage : stages)
    {
        const std::map<std::int32_t, OssuaryMember> party = ossuaryParty(run.output, stage.stage);
        EXPECT_EQ(party.size(), 3u) << stage.stage << "\n" << run.output;
        for (const auto& [id, member] : party)
        {
            EXPECT_EQ(member.height, stage.height) << stage.stage << " " << id;
            EXPECT_TRUE(member.y >= stage.lowestY && member.y <= stage.highestY)
                << stage.stage << " " << id << " at " << member.x << " " << member.y << "\n"
                << run.output;
            if (stage.lowestY >= 26)
            {
                EXPECT_TRUE(member.x >= 16 && member.x <= 20) << stage.stage << " " << id;
            }
        }
    }
    const std::map<std::int32_t, OssuaryMember> inside = ossuaryParty(run.output, "inside");
    ASSERT_TRUE(inside.contains(1)) << run.output;
    EXPECT_EQ(inside.at(1).x, 18);
    EXPECT_EQ(inside.at(1).y, 27);
    EXPECT_EQ(run.output.find("the stairs refused"), std::string::npos) << run.output;
    EXPECT_TRUE(test::hasLine(run.output, "ossuary in combat 0")) << run.output;
}
