// The tile grid display on the recording device over a small map: the
// editor and world geometry, the combat colours, the ghost update and the
// mode reaching the client over the game connection on 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "core/stream/memStream.h"
#include "gui/worldeditor/editTSCtrl.h"
#include "items/itemFixtures.h"
#include "krn_common/gameMap.h"
#include "qnr/gamebase/loopbackGame.h"
#include "qv/camera/cameraFixture.h"
#include "qv/character/character.h"
#include "qv/combat/combatSettings.h"
#include "qv/gameLanguage.h"
#include "qv/gridEditor.h"
#include "qv/gridObject.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace grid_object_test
{
// Half of it is 5, so tile t has its centre at t - 5 + 0.5, and tile (5, 5) is centred on (0.5,
// 0.5).
constexpr std::int32_t kMapSide = 10;

/// Restores the grid's script variables and the colours read once per run.
struct GridPrefs
{
    // Clearing at both ends keeps a test from seeing values left by an earlier one and from
    // leaving its own behind.
    GridPrefs() { clear(); }
    ~GridPrefs() { clear(); }
    static void clear()
    {
        for (const char* name : {"$pref::Video::gridDistance", "$pref::Video::gridOpacity", "$grid_clrFillPass",
                                 "$grid_clrLinePass", "$grid_clrFillUnpass", "$grid_clrLineUnpass",
                                 "$grid_clrFillAttack", "$grid_clrLineAttack", "$grid_clrFillAreaAttack",
                                 "$grid_clrLineAreaAttack"})
            (void)Con::removeVariable(name);
        // The colours are cached at their first read, so removing the variables alone would leave
        // the old colours in use.
        GridObject::resetBaseColors();
    }
};

/// A free 10 x 10 map, a game camera, the grid editor and a grid object at
/// the map's centre tile (object space (0.5, 0.5)).
class GridWorld
{
public:
    // Sets up what the grid needs before it builds anything: a camera, a registered editor and an
    // allocated selection. Tests take one of them away to see the grid stay empty.
    GridWorld() : world(kMapSide, kMapSide)
    {
        gGameMap->fillPassable(0, true);
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
        cameraData = world.data<CameraKRNData>();
        camera = cameraData ? world.serverCamera<CameraKRN>(cameraData, Point3F(0, 0, 6)) : nullptr;
        editor = new GridEditor();
        // The grid finds the editor by this name, and the editor is handed to the world's owned
        // list only if it registered.
        if (editor->addToSim(GridEditor::ControlName))
            world.owned.emplace_back(editor);
        editor->getSelection().allocate(kMapSide, kMapSide);
        grid = new GridObject();
        MatrixF at(true);
        at.setPosition(Point3F(0.5f, 0.5f, 0.0f));
        grid->setTransform(at);
        if (grid->addToSim())
            world.owned.emplace_back(grid);
        // Distance 0 limits the editor and world grids to a single tile. Tests that want more
        // overwrite it after construction.
        Con::setVariable("$pref::Video::gridDistance", "0");
    }

    /// The draws of one rebuild and render.
    std::vector<test::GFXRecordingDevice::Draw> draw()
    {
        // Earlier draws are dropped first, so the returned copy holds this render alone.
        device.draws.clear();
        grid->updateGeometry();
        grid->renderGrid(nullptr);
        return device.draws;
    }

    // Members are destroyed in reverse order: the world with its objects goes first, then the
    // script variables are cleared, and the device goes last, outliving the grid that draws on it.
    test::GFXRecordingDevice device;
    GridPrefs prefs;
    camtest::CameraWorld world;
    CameraKRNData* cameraData = nullptr;
    CameraKRN* camera = nullptr;
    GridEditor* editor = nullptr;
    GridObject* grid = nullptr;
};

// Reads a colour straight from the recorded vertex bytes. The colour follows three position and
// three normal floats, hence the offset of 6 * 4 = 24. A different vertex size or an index past
// the data yields a default colour instead of a read out of bounds.
ColorI vertexColor(const test::GFXRecordingDevice::Draw& draw, std::int32_t vertex)
{
    ColorI color;
    const std::size_t at = std::size_t(vertex) * sizeof(GridObject::GridVertex) + 24;
    if (draw.vertexSize == sizeof(GridObject::GridVertex) && at + 4 <= draw.bytes.size())
        std::memcpy(&color, draw.bytes.data() + at, 4);
    return color;
}

std::string text(const ColorI& c)
{
    return std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + " " +
           std::to_string(c.alpha);
}

TEST(GridObject, DistanceZeroBuildsTheOneTileUnderTheCentre)
{
    GridWorld w;
    ASSERT_NE(w.camera, nullptr);
    w.grid->setGridMode(GridObject::DisplayEditorGrid);
    const auto draws = w.draw();
    EXPECT_TRUE(w.grid->isGeometryReady());
    EXPECT_EQ(w.grid->getTileCount(), 1);
    // A tile is filled by two triangles of three vertices and outlined by a strip of five, the
    // last closing the loop. That makes two and four primitives.
    EXPECT_EQ(w.grid->getFillVertexCount(), 6);
    EXPECT_EQ(w.grid->getLineVertexCount(), 5);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].type, GFXTriangleList);
    EXPECT_EQ(draws[0].primitiveCount, 2u);
    EXPECT_EQ(draws[1].type, GFXLineStrip);
    // Fill and outline share one buffer with the fill first, so the outline starts at vertex 6 and
    // the buffer holds 6 + 5 = 11 vertices.
    EXPECT_EQ(draws[1].startVertex, 6u);
    EXPECT_EQ(draws[1].primitiveCount, 4u);
    ASSERT_EQ(draws[0].bytes.size(), 11u * sizeof(GridObject::GridVertex));
    // The tile's corners around the object's centre, 0.02 above the floor.
    GridObject::GridVertex first;
    std::memcpy(&first, draws[0].bytes.data(), sizeof(first));
    // Positions are relative to the object: the tile's lower corner is at world 0 and the object
    // at 0.5, which leaves -0.5.
    EXPECT_FLOAT_EQ(first.position[0], -0.5f);
    EXPECT_FLOAT_EQ(first.position[1], -0.5f);
    EXPECT_FLOAT_EQ(first.position[2], 0.02f);
    EXPECT_FLOAT_EQ(first.normal[2], 1.0f);
}

TEST(GridObject, TileColoursFollowModeFlagsAndSelection)
{
    struct Case
    {
        const char* name;
        std::int32_t mode;
        bool blocked, selected, exit, spawn;
        const char* fill; // null: outlines only
        const char* line;
    };
    // The rows fix which flag wins. Selection replaces the blocked fill but not the blocked
    // outline, and an exit hides a spawn on the same tile. World mode draws outlines only, at half
    // the editor's outline opacity.
    const Case cases[] = {
        {"free", 1, false, false, false, false, "0 0 155 128", "0 0 255 255"},
        {"blocked", 1, true, false, false, false, "155 0 0 128", "255 0 0 255"},
        {"selected blocked", 1, true, true, false, false, "0 200 0 128", "255 0 0 255"},
        {"exit and spawn", 1, false, false, true, true, "255 128 0 128", "0 0 255 255"},
        {"spawn", 1, false, false, false, true, "255 0 255 128", "0 0 255 255"},
        {"world free", 2, false, false, false, false, nullptr, "0 0 255 128"},
        {"world blocked", 2, true, false, false, false, nullptr, "255 0 0 128"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GridWorld w;
        // Tile 5, the one under the grid object, is the only tile built at distance 0.
        const std::int32_t t = kMapSide / 2;
        gGameMap->setTilePassable(t, t, 0, !c.blocked);
        gGameMap->setExitTile(t, t, 0, c.exit);
        gGameMap->setSpawnTile(t, t, 0, c.spawn);
        w.editor->getSelection().setSelected(t, t, c.selected);
        w.grid->setGridMode(c.mode);
        const auto draws = w.draw();
        ASSERT_EQ(draws.size(), c.fill ? 2u : 1u);
        if (c.fill)
        {
            EXPECT_EQ(text(vertexColor(draws[0], 0)), c.fill);
        }
        EXPECT_EQ(w.grid->getFillVertexCount(), c.fill ? 6 : 0);
        // The outline is the last draw in both modes, but its start differs: vertex 6 after a
        // fill, 0 without one. Taking it from the draw covers both.
        EXPECT_EQ(text(vertexColor(draws.back(), std::int32_t(draws.back().startVertex))), c.line);
    }
}

TEST(GridObject, TheDistanceIsCutToTheMapAndANegativeOneBuildsNothing)
{
    struct Case
    {
        const char* distance;
        float x, y; // object position
        std::int32_t tiles;
        bool ready;
    };
    // A distance d spans 2d + 1 tiles a side before cutting, so 1 gives 3 x 3 = 9. From the corner
    // tile, 2 reaches columns and rows 0 to 2, again 9. Larger distances end at the whole map of
    // 100 tiles.
    const Case cases[] = {
        {"1", 0.5f, 0.5f, 9, true},
        {"2", -4.5f, -4.5f, 9, true}, // the map's corner tile (0, 0)
        {"100000", 0.5f, 0.5f, kMapSide * kMapSide, true},
        {"", 0.5f, 0.5f, kMapSide * kMapSide, true}, // 32 by default
        {"-5", 0.5f, 0.5f, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance);
        GridWorld w;
        Con::setVariable("$pref::Video::gridDistance", c.distance);
        MatrixF at(true);
        at.setPosition(Point3F(c.x, c.y, 0.0f));
        w.grid->setTransform(at);
        w.grid->setGridMode(GridObject::DisplayWorldGrid);
        const auto draws = w.draw();
        EXPECT_EQ(w.grid->isGeometryReady(), c.ready);
        // World mode draws one outline strip per tile and no fill, so the number of draws is the
        // number of tiles.
        EXPECT_EQ(draws.size(), std::size_t(c.tiles));
        if (c.ready)
        {
            EXPECT_EQ(w.grid->getTileCount(), c.tiles);
        }
    }
}

TEST(GridObject, NothingIsBuiltWithoutCameraEditorOrSelection)
{
    struct Case
    {
        const char* name;
        std::int32_t mode;
        bool camera, editor, selection;
    };
    // A selection is required in editor mode, which colours selected tiles, while the editor
    // object itself is required in world mode too.
    const Case cases[] = {
        {"no camera", 1, false, true, true},
        {"editor without the grid editor", 1, true, false, true},
        {"editor without a selection", 1, true, true, false},
        {"world without the grid editor", 2, true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GridWorld w;
        if (!c.camera)
            w.camera->deleteObject();
        if (!c.editor)
            w.editor->deleteObject();
        else if (!c.selection)
            w.editor->getSelection().release();
        w.grid->setGridMode(c.mode);
        test::LogCapture log;
        EXPECT_TRUE(w.draw().empty());
        EXPECT_FALSE(w.grid->isGeometryReady());
        // Only a missing camera is reported in the log; the other cases end quietly.
        EXPECT_EQ(log.contains("OMG, can't find a camera!"), !c.camera);
    }
}

TEST(GridObject, HiddenTwiceDrawsAgainAndModeZeroDropsTheGeometry)
{
    GridWorld w;
    w.grid->setGridMode(GridObject::DisplayEditorGrid);
    ASSERT_EQ(w.draw().size(), 2u);
    w.grid->toggleHidden();
    w.device.draws.clear();
    // Rendered without a rebuild, so the empty result comes from the hidden flag and not from
    // missing geometry.
    w.grid->renderGrid(nullptr);
    EXPECT_TRUE(w.device.draws.empty());
    w.grid->toggleHidden();
    EXPECT_EQ(w.draw().size(), 2u);
    // The geometry goes as soon as the mode is set. The render below skips the rebuild to show
    // that nothing is left over to draw.
    w.grid->setGridMode(GridObject::DisplayOff);
    w.device.draws.clear();
    w.grid->renderGrid(nullptr);
    EXPECT_TRUE(w.device.draws.empty());
}

TEST(GridObject, TheBlendedStateAndTheClockwiseOneForReflections)
{
    GridWorld w;
    w.grid->setGridMode(GridObject::DisplayWorldGrid);
    // Drops the state blocks made during set-up, so the last one recorded belongs to this render.
    w.device.specs.clear();
    (void)w.draw();
    ASSERT_FALSE(w.device.specs.empty());
    const GFXStateBlockSpec& spec = w.device.specs.back();
    EXPECT_TRUE(spec.blendEnable);
    EXPECT_EQ(spec.blendSrc, GFXBlendSrcAlpha);
    EXPECT_EQ(spec.blendDest, GFXBlendInvSrcAlpha);
    // The translucent tiles are hidden by nearer objects through the depth test, but leave the
    // depth buffer as it was.
    EXPECT_TRUE(spec.zEnable);
    EXPECT_FALSE(spec.zWriteEnable);
}

TEST(GridObject, CombatColoursTakeTheOpacityAndTheirScriptColours)
{
    // This test has no GridWorld, whose own member would otherwise clear the variables and the
    // cached colours.
    GridPrefs prefs;
    Con::setVariable("$grid_clrFillPass", "10 20 30");
    Con::setVariable("$grid_clrFillAttack", "30 40 50");
    Con::setVariable("$grid_clrLinePass", "0 0 0");
    Con::setVariable("$grid_clrLineAttack", "200 100 0");
    Con::setVariable("$grid_clrFillUnpass", "1 2"); // two numbers: black, with a warning
    struct Case
    {
        const char* opacity;
        std::int32_t fill, line;
    };
    // Fill alpha is the opacity times 255, cut to a whole number: 0.9 gives 229.5, so 229. Outline
    // alpha is twice the fill alpha, held at 255: 127 gives 254, but 229 gives 255. Opacities
    // outside 0 to 1 are held to the ends, and an empty one falls back to a fill of 42.
    const Case cases[] = {{"0.9", 229, 255}, {"", 42, 84}, {"0.5", 127, 254}, {"-1", 0, 0}, {"1000", 255, 255}};
    test::LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.opacity);
        GridObject grid;
        Con::setVariable("$pref::Video::gridOpacity", c.opacity);
        grid.updateColors();
        EXPECT_EQ(grid.getColor(GridObject::FillPass).alpha, c.fill);
        EXPECT_EQ(grid.getColor(GridObject::LinePass).alpha, c.line);
        EXPECT_EQ(grid.getColor(GridObject::FillArea).alpha, c.fill);
    }
    GridObject grid;
    Con::setVariable("$pref::Video::gridOpacity", "0.9");
    grid.updateColors();
    EXPECT_EQ(text(grid.getColor(GridObject::FillPass)), "10 20 30 229");
    // The colours for walkable tiles in reach are the mean of the walk and attack colours: (10 +
    // 30) / 2 = 20, (20 + 40) / 2 = 30 and (30 + 50) / 2 = 40.
    EXPECT_EQ(text(grid.getColor(GridObject::FillPassInReach)), "20 30 40 229");
    EXPECT_EQ(text(grid.getColor(GridObject::LinePassInReach)), "100 50 0 255");
    // A colour that cannot be read becomes black and still takes the opacity.
    EXPECT_EQ(text(grid.getColor(GridObject::FillUnpass)), "0 0 0 229");
    EXPECT_TRUE(log.contains("Warning: CIO::loadColor3i - wrong color format."));
    // Read once per run: a later change is not seen.
    Con::setVariable("$grid_clrFillPass", "99 99 99");
    Con::setVariable("$pref::Video::gridOpacity", "0.5");
    // Only the colours are cached. The opacity is read again on each update, so alpha drops to 127
    // while red, green and blue stay.
    grid.updateColors();
    EXPECT_EQ(text(grid.getColor(GridObject::FillPass)), "10 20 30 127");
}

TEST(GridObject, TheTickPutsTheGridUnderTheCameraOnTheEditorsFloor)
{
    GridWorld w;
    // Creating the map also registers a grid object under the well-known name, and Destroy removes
    // it. It is a different object from the unnamed w.grid, so the lookup by name cannot return
    // that one.
    gGameMap->Create(kMapSide, kMapSide, 1);
    auto* grid = dynamic_cast<GridObject*>(Sim::lookupObject(GridObject::ObjectName));
    ASSERT_NE(grid, nullptr);
    grid->setGridMode(GridObject::DisplayEditorGrid);
    grid->processTick(nullptr);
    const Point3F look = w.camera->getLookAtPoint();
    // Snaps a coordinate to its tile's centre: 2.7 becomes 2.5, and -0.3 becomes -1.3, -1, then
    // -0.5. Plain truncation would put -0.3 in the tile on the positive side.
    const auto cell = [](float v) { return float(v < 0.0f ? std::int32_t(v - 1.0f) : std::int32_t(v)) + 0.5f; };
    EXPECT_FLOAT_EQ(grid->getPosition().x, cell(look.x));
    EXPECT_FLOAT_EQ(grid->getPosition().y, cell(look.y));
    EXPECT_FLOAT_EQ(grid->getPosition().z, gGameMap->getMidFloorHeight(0));
    gGameMap->Destroy();
    EXPECT_EQ(Sim::lookupObject(GridObject::ObjectName), nullptr);
}

TEST(GridObject, AnUnknownModeInAnUpdateIsRefused)
{
    GridWorld w;
    // The grid has to be in the connection's scope before a ghost of it can be looked up.
    w.world.pair.server->markInScope(w.grid);
    w.grid->setGridMode(GridObject::DisplayWorldGrid);
    auto* ghost = w.world.ghostOf<GridObject>(w.grid);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getGridMode(), GridObject::DisplayWorldGrid);
    EXPECT_EQ(ghost->getPosition(), w.grid->getPosition());
    w.grid->toggleHidden();
    // The hidden flag travels as a later update, so the pair needs some steps before the ghost
    // shows it.
    w.world.pair.step(6);
    EXPECT_TRUE(ghost->isHidden());
}
} // namespace grid_object_test

namespace grid_object_loopback_test
{
// Runs a real client and server connection in one process. A mode set on the server's grid must
// reach the ghost, and mode zero must drop the ghost's geometry without a rebuild on the client.
TEST(GridObjectLoopback, ModeZeroOnTheServerStopsTheClientsGrid)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    CGameSystems systems;
    test::GFXRecordingDevice device;
    gGameMap->setGridSize(10, 10, 1);
    gGameMap->fillPassable(0, true);
    Con::setVariable("$pref::Video::gridDistance", "1");
    auto* clientGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("ClientGroup"));
    ASSERT_NE(clientGroup, nullptr);
    // Optional, so that the connection can be torn down at a chosen point, after the objects that
    // used it and before the systems declared above.
    std::optional<test::LoopbackGame> loop;
    loop.emplace();
    ASSERT_TRUE(loop->opened());

    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    auto* editor = new GridEditor();
    ASSERT_TRUE(editor->addToSim(GridEditor::ControlName));
    editor->getSelection().allocate(10, 10);
    auto* cameraData = new CameraKRNData();
    ASSERT_TRUE(cameraData->addToSim());
    // The ghost's rebuild below needs a camera; without one no geometry is made.
    auto* camera = new CameraKRN();
    ASSERT_TRUE(camera->setDataBlock(cameraData));
    ASSERT_TRUE(camera->addToSim());

    WeakRefPtr<GameConnection> client = loop->startClient();
    ASSERT_NE(client.getPointer(), nullptr);
    // Both ends must be ready: the client established and its server-side connection present in
    // ClientGroup, from where it is fetched next.
    ASSERT_TRUE(loop->pumpUntil(
        [&] { return client.getPointer() && client->isEstablished() && clientGroup->size() == 1; }));
    auto* server = dynamic_cast<GameConnection*>(clientGroup->at(0));
    ASSERT_NE(server, nullptr);
    loop->setSendPackets(true);

    auto* grid = new GridObject();
    ASSERT_TRUE(grid->addToSim(GridObject::ObjectName));
    grid->setGridMode(GridObject::DisplayEditorGrid);
    server->activateGhosting();
    server->markInScope(grid);
    GridObject* ghost = nullptr;
    // The index stays negative until the server has ghosted the grid, and the ghost may exist
    // before its mode arrives, so the loop waits for both.
    ASSERT_TRUE(loop->pumpUntil(
        [&]
        {
            const std::int32_t index = server->getGhostIndexOf(grid);
            ghost = index < 0 ? nullptr : dynamic_cast<GridObject*>(client->localGhostAt(index));
            return ghost && ghost->getGridMode() == GridObject::DisplayEditorGrid;
        }));
    ghost->updateGeometry();
    EXPECT_TRUE(ghost->isGeometryReady());
    // Distance 1 around the untouched position, the origin, which lies in tile (5, 5): 3 x 3
    // tiles, all inside the map.
    EXPECT_EQ(ghost->getTileCount(), 9);

    grid->setGridMode(GridObject::DisplayOff);
    ASSERT_TRUE(loop->pumpUntil([&] { return ghost->getGridMode() == GridObject::DisplayOff; }));
    // No updateGeometry call comes between the new mode and this check, so it is the update's
    // arrival that drops the geometry.
    EXPECT_FALSE(ghost->isGeometryReady());
    device.draws.clear();
    ghost->renderGrid(nullptr);
    EXPECT_TRUE(device.draws.empty());

    // The weak pointer is null if the connection has already gone, and then there is nothing to
    // delete.
    if (client.getPointer())
        client->deleteObject();
    grid->deleteObject();
    camera->deleteObject();
    cameraData->deleteObject();
    editor->deleteObject();
    loop.reset();
    (void)Con::removeVariable("$pref::Video::gridDistance");
}
} // namespace grid_object_loopback_test

namespace grid_object_combat_test
{
using grid_object_test::GridWorld;
using grid_object_test::text;
using grid_object_test::vertexColor;

TEST(GridObjectCombat, WalkTilesAroundTheCharacterAndNoMoreThanTheMapHolds)
{
    struct Case
    {
        const char* name;
        std::int32_t actionPoints;
        std::int32_t x, y;
        std::int32_t tiles;
    };
    // A step costs two action points. Four points give two steps, a diamond of 1 + 4 + 8 = 13
    // tiles, of which the map's corner keeps 6. GridWorld leaves the grid distance at 0, so these
    // counts also show that the combat grid follows the character's reach and not that setting.
    const Case cases[] = {
        {"no action points, no weapon: the own tile", 0, 5, 5, 1},
        {"two steps", 4, 5, 5, 13},
        {"two steps in a corner", 4, 0, 0, 6},
        {"a range of 10,000 on a 10 x 10 map", 20000, 5, 5, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GridWorld w;
        Con::setVariable("$grid_clrFillPass", "10 20 30");
        Con::setVariable("$grid_clrLinePass", "40 50 60");
        Con::setVariable("$pref::Video::gridOpacity", "0.5");
        CCharacter& hero = w.world.character(7, c.x, c.y);
        hero.setAP(c.actionPoints);
        CGC::get()->mControlledCharId = 7;
        CGC::get()->mInCombat = true;
        w.grid->setGridMode(GridObject::DisplayGameGrid);
        const auto draws = w.draw();
        // Reset before the assertions, since a failed one leaves the test at once and would leave
        // the flag set.
        CGC::get()->mInCombat = false;
        ASSERT_TRUE(w.grid->isGeometryReady());
        EXPECT_EQ(w.grid->getTileCount(), c.tiles);
        EXPECT_EQ(w.grid->getFillVertexCount(), 6 * c.tiles) << "sized to the tiles inside the map";
        // One draw fills all tiles together, then each tile has its own outline strip.
        ASSERT_EQ(draws.size(), std::size_t(1 + c.tiles));
        EXPECT_EQ(text(vertexColor(draws[0], 0)), "10 20 30 127");
        EXPECT_EQ(text(vertexColor(draws[1], std::int32_t(draws[1].startVertex))), "40 50 60 254");
    }
}

// Takes away one condition at a time. Combat, a controlled character and a visible opacity are
// each needed, and the other two hold while one is missing.
TEST(GridObjectCombat, NothingOutsideCombatOrWithoutAControlledCharacter)
{
    GridWorld w;
    w.world.character(7, 5, 5);
    w.grid->setGridMode(GridObject::DisplayGameGrid);
    CGC::get()->mControlledCharId = 7;
    EXPECT_TRUE(w.draw().empty()) << "no fight";
    CGC::get()->mInCombat = true;
    CGC::get()->mControlledCharId = -1;
    EXPECT_TRUE(w.draw().empty()) << "no controlled character";
    CGC::get()->mControlledCharId = 7;
    Con::setVariable("$pref::Video::gridOpacity", "0");
    EXPECT_TRUE(w.draw().empty()) << "an invisible grid";
    CGC::get()->mInCombat = false;
}

/// A fighter at (5, 5) of the 10 x 10 map in combat, its weapon in the right
/// hand, the area attack's tiles from a script shape, a play view and the
/// cursor hints; the draws read back by colour.
class CombatGrid
{
public:
    enum : std::uint32_t
    {
        Blade = 200,
        LongBlade = 201,
        AcidFlask = 202,
        Armour = 203,
    };
    // These values serve as indexes into mAttacks, as bits in a weapon's allowed attacks and as a
    // slot's usage mode, so they must keep the order in which the constructor fills the list.
    enum : std::int32_t
    {
        Stab = 0,
        Ring = 1,
        Burst = 2,
        Sweep = 3,
        Far = 4,
    };

    CombatGrid() : hero(w.world.character(7, 5, 5))
    {
        InvItemInfo blade = weapon(Blade, 1, 1);
        InvItemInfo longBlade = weapon(LongBlade, 1, 2);
        InvItemInfo flask = weapon(AcidFlask, 1, 1);
        flask.flags = ItemFlag::Acid;
        const std::string bytes =
            test::itemsFile({blade, longBlade, flask, test::makeItemInfo(Armour, ItemType::Armour)});
        // The stream reads the string's own memory, so the string must stay alive and unchanged
        // until loading is done. The last two arguments allow reading and forbid writing, which is
        // why casting away const does no harm.
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
        AttackData stab, ring, burst, sweep, far;
        ring.attackType = AttackData::CharCentricFixed;
        ring.tilesFunction = "gridRingTiles";
        burst.attackType = 1;
        // A range of 3 of its own, so Burst can reach further than the blade's 1.
        burst.forcedRange = 3;
        burst.tilesFunction = "gridRingTiles";
        sweep.attackType = AttackData::CharCentricDir;
        sweep.tilesFunction = "gridAheadTiles";
        far.attackType = AttackData::CharCentricFixed;
        // Its first entry is the largest int, which would overflow when the attacker's column is
        // added; its second is an ordinary neighbour.
        far.tilesFunction = "gridFarTiles";
        CGC::get()->mAttacks = {stab, ring, burst, sweep, far};
        // The third number of a shape entry is its effect value.
        Con::evaluateText("function gridRingTiles(%size) { return \"1,0,5;-1,0,5\"; }"
                          "function gridAheadTiles(%size) { return \"0,1,0;0,2,0\"; }"
                          "function gridFarTiles(%size) { return \"2147483647,0,1;1,0,1\"; }"
                          "function getTHC() { return 60; }"
                          "function getCSC() { return $tile_effect_value; }"
                          "function getArmourDamageChance(%a, %b) { return 20; }"
                          "$gridHint0 = \"Move\"; $gridHint1 = \"Hit\"; $gridHint2 = \"Crit\"; "
                          "$gridHint3 = \"Armor\";");
        // Collects the numbered variables, so it has to follow the script that sets them.
        GameLanguage::get()->loadStringCollection("Cursor Hints", "gridHint");
        view = new GuiRTSTSCtrl();
        if (view->addToSim("PlayGui"))
            w.world.owned.emplace_back(view);
        // Set after GridWorld has cleared the colour cache and before the first draw, since
        // colours are read only once.
        Con::setVariable("$grid_clrFillAttack", "1 2 3");
        Con::setVariable("$grid_clrFillPass", "4 5 6");
        Con::setVariable("$grid_clrFillAreaAttack", "200 100 50");
        Con::setVariable("$grid_clrLineAreaAttack", "210 110 60");
        Con::setVariable("$pref::Video::gridOpacity", "0.5");
        CGC::get()->mControlledCharId = 7;
        CGC::get()->mInCombat = true;
        w.grid->setGridMode(GridObject::DisplayGameGrid);
    }
    // The body runs while the members still exist, so scripts can still be evaluated. It undoes
    // what lies outside them: the combat state, the script functions and the hint variables. The
    // colours are left to GridPrefs.
    ~CombatGrid()
    {
        CGC::get()->mInCombat = false;
        CGC::get()->mAttacks.clear();
        for (const char* name :
             {"gridRingTiles", "gridAheadTiles", "gridFarTiles", "getTHC", "getCSC", "getArmourDamageChance"})
            Con::evaluateFormatted("if (isFunction(\"%s\")) deleteFunction(\"%s\");", name, name);
        for (const char* name : {"$gridHint0", "$gridHint1", "$gridHint2", "$gridHint3"})
            (void)Con::removeVariable(name);
    }

    static InvItemInfo weapon(std::uint32_t id, std::int16_t weaponClass, std::int16_t range)
    {
        InvItemInfo info = test::makeItemInfo(std::int32_t(id), ItemType::Weapon);
        info.weaponClass = weaponClass;
        info.range = range;
        // One bit per attack index, here 0 to 4, so any of the five can be chosen by arm().
        info.allowedAttacks = (1u << Stab) | (1u << Ring) | (1u << Burst) | (1u << Sweep) | (1u << Far);
        return info;
    }

    // Puts the weapon in slot 6, makes that slot active and selects the attack. The three belong
    // together, as the overlay follows the active slot's weapon and its chosen attack.
    void arm(std::uint32_t item, std::int32_t attack)
    {
        hero.getEquipment()[6] = CInvItem(item, 1);
        hero.setActiveWeaponSlot(6);
        hero.setSlotUsageMode(6, attack);
    }

    /// The fill colour of each drawn tile, by map tile, for one rebuild.
    std::map<std::pair<int, int>, std::string> tiles()
    {
        std::map<std::pair<int, int>, std::string> out;
        const auto draws = w.draw();
        if (draws.empty())
            return out;
        const Point3F at = w.grid->getPosition();
        for (std::int32_t i = 0; i < w.grid->getTileCount(); ++i)
        {
            GridObject::GridVertex v;
            // Six fill vertices per tile, so tile i begins at vertex 6 * i in the one fill draw.
            std::memcpy(&v, draws[0].bytes.data() + std::size_t(6 * i) * sizeof(v), sizeof(v));
            // The first corner is the tile's lower edge; the map is centred on the origin.
            const int x = int(std::lround(v.position[0] + at.x)) + grid_object_test::kMapSide / 2;
            const int y = int(std::lround(v.position[1] + at.y)) + grid_object_test::kMapSide / 2;
            out[{x, y}] = text(vertexColor(draws[0], 6 * i));
        }
        return out;
    }

    /// Waits for the simulation clock to reach that millisecond of a second.
    static void clockAt(std::uint32_t millisecond)
    {
        const SimTime now = Sim::getCurrentTime();
        // Goes to the given millisecond of the next second, so the clock moves forward whatever
        // the time is now: from 1234, clockAt(250) gives 1234 - 234 + 1000 + 250 = 2250.
        Sim::advanceToTime(now - now % 1000 + 1000 + millisecond);
    }

    // Must stay above hero, whose initialiser creates the character in this world; members are
    // built in declaration order.
    GridWorld w;
    CCharacter& hero;
    GuiRTSTSCtrl* view = nullptr;
};

// With 20 action points the fighter could walk ten steps, but immobilised it has only its own tile
// in the walk colour. The rest is the long blade's reach of 2 in the attack colour.
TEST(GridObjectCombat, AnImmobilisedFighterSeesItsReachInAttackColours)
{
    CombatGrid c;
    c.arm(CombatGrid::LongBlade, CombatGrid::Stab);
    c.hero.setAP(20);
    c.hero.setImmobilizedTurns(1);
    c.w.grid->processTick(nullptr);
    const auto tiles = c.tiles();
    ASSERT_FALSE(tiles.empty());
    for (const auto& [tile, colour] : tiles)
    {
        const bool own = tile == std::make_pair(5, 5);
        EXPECT_EQ(colour, own ? "4 5 6 127" : "1 2 3 127") << tile.first << "," << tile.second;
        EXPECT_LE(std::abs(tile.first - 5) + std::abs(tile.second - 5), 2);
    }
    EXPECT_EQ(tiles.count({5, 7}), 1u) << "two tiles away";
    EXPECT_EQ(tiles.count({5, 5}), 1u) << "the own tile, walkable at no cost";
}

TEST(GridObjectCombat, AWalkIsMarkedOnlyWhereItGoesAndNoTileOffTheFloor)
{
    // A wall down column 7 but for a gap at (7, 4), and no floor in column
    // 9 (the map's dark beyond the level); a body stands at (5, 7). Six
    // steps of walk from (5, 5): through the gap only as far as the steps
    // go, nothing marked in the wall or off the floor, the body's tile
    // marked as in the way.
    CombatGrid c;
    Con::setVariable("$grid_clrFillUnpass", "7 8 9");
    for (std::int32_t y = 0; y < grid_object_test::kMapSide; ++y)
    {
        // Blocks the whole column except row 4, the only way to the far side.
        gGameMap->setTilePassable(7, y, 0, y == 4);
        gGameMap->setTilePassable(9, y, 0, false);
    }
    gGameMap->setTileOccupant(5, 7, 0, CGameMap::OccupantCharacter, 8);
    // Twelve points at two a step make the six steps.
    c.hero.setAP(12);
    c.w.grid->processTick(nullptr);
    const auto tiles = c.tiles();
    // The overlay has already been copied, so the tile can be freed before an assertion may end
    // the test.
    gGameMap->clearOccupant(5, 7, 0);
    ASSERT_FALSE(tiles.empty());
    for (const auto& [tile, colour] : tiles)
    {
        SCOPED_TRACE(std::to_string(tile.first) + "," + std::to_string(tile.second));
        EXPECT_NE(tile.first, 9) << "off the floor";
        EXPECT_FALSE(tile.first == 7 && tile.second != 4) << "in the wall";
        EXPECT_LE(std::abs(tile.first - 5) + std::abs(tile.second - 5), 6);
    }
    EXPECT_EQ(tiles.count({6, 5}), 1u);
    EXPECT_EQ(tiles.count({7, 4}), 1u) << "the gap, three steps off";
    // Three steps to the gap at (7, 4), then (8, 4), (8, 5) and (8, 6) make six. Tile (8, 7) would
    // be the seventh.
    EXPECT_EQ(tiles.count({8, 6}), 1u) << "through the gap, six steps off";
    EXPECT_EQ(tiles.count({8, 7}), 0u) << "beyond the wall, five steps off but seven by the gap";
    ASSERT_EQ(tiles.count({5, 7}), 1u);
    EXPECT_EQ(tiles.at({5, 7}), "7 8 9 127") << "a body in the way";
    EXPECT_EQ(tiles.at({5, 6}), "4 5 6 127");
}

TEST(GridObjectCombat, PlacementMarksTheAreasFreeTilesAlone)
{
    // Before the first blow only the fight's own tiles and its further
    // placement tiles show, those another body stands on left out, in the
    // area's colours; a locked member sees none.
    CombatGrid c;
    Con::setVariable("$grid_fillClrCombatSettings", "11 12 13");
    Con::setVariable("$grid_borderClrCombatSettings", "14 15 16");
    // Has the placement colours just set read afresh in case others were cached.
    GridObject::resetBaseColors();
    // Stands on a listed tile, which must then be missing from the result.
    c.w.world.character(8, 4, 4);
    c.hero.setAP(12);
    // An entry is column, row and floor. (3, 3) names floor 1 and so stays out of the overlay on
    // floor 0.
    Con::evaluateText("datablock CombatSettingsData(GridPlacementData) {};"
                      "new CombatSettings(GridPlacementArea) { dataBlock = GridPlacementData;"
                      " tiles = \"5,5,0;4,4,0;6,5,0;3,3,1;\"; placementTiles = \"9,9,0;\"; };");
    auto* area = dynamic_cast<CombatSettings*>(Sim::lookupObject("GridPlacementArea"));
    ASSERT_NE(area, nullptr);
    c.w.world.owned.emplace_back(area);
    CGC* game = CGC::get();
    game->mCombatSettingsName = "GridPlacementArea";
    game->mCombatPlacement = true;
    c.w.grid->processTick(nullptr);
    const auto tiles = c.tiles();
    EXPECT_EQ(tiles.size(), 3u)
        << "the own tile, (6, 5) and the further placement tile (9, 9); (4, 4) is taken, (3, 3) another floor";
    for (const auto& tile : {std::make_pair(5, 5), std::make_pair(6, 5), std::make_pair(9, 9)})
    {
        ASSERT_EQ(tiles.count(tile), 1u) << tile.first << "," << tile.second;
        // The placement fill takes the doubled alpha that outlines have elsewhere, 2 * 127 = 254.
        EXPECT_EQ(tiles.at(tile), "11 12 13 254");
    }
    Con::evaluateText("GridPlacementArea.tileLockedChars = \"7=5,5,0\";");
    // Changing the field alone is not enough; the locks have to be parsed from it again. The entry
    // ties character 7, the hero, to tile (5, 5).
    area->parseTileLocks();
    EXPECT_TRUE(c.tiles().empty()) << "a locked member";
    game->mCombatPlacement = false;
    game->mCombatSettingsName = String();
    // GridPrefs does not list these two names, so they are emptied here and the cached colours
    // dropped with them.
    Con::setVariable("$grid_fillClrCombatSettings", "");
    Con::setVariable("$grid_borderClrCombatSettings", "");
    GridObject::resetBaseColors();
}

TEST(GridObjectCombat, AreaTilesFollowTheShapeAndTheCursor)
{
    struct Case
    {
        const char* name;
        std::int32_t attack;
        GuiRTSTSCtrl::CursorTile cursor;
        std::vector<std::pair<int, int>> area;
    };
    // Shapes are offsets from a centre. Ring's (1, 0) and (-1, 0) lie around the attacker at (5,
    // 5), Burst's around the cursor. Cursor (6, 6) is 2 steps off and within the range of 3, while
    // (9, 9) is 8 off. Sweep's (0, 1) and (0, 2) are turned toward a cursor at (8, 5) and become
    // (6, 5) and (7, 5).
    const Case cases[] = {
        {"around the attacker", CombatGrid::Ring, {-1, -1, -1}, {{4, 5}, {6, 5}}},
        {"around the cursor in reach", CombatGrid::Burst, {6, 6, 0}, {{5, 6}, {7, 6}}},
        {"no cursor, no area", CombatGrid::Burst, {-1, -1, -1}, {}},
        {"a cursor out of reach", CombatGrid::Burst, {9, 9, 0}, {}},
        {"ahead toward the cursor", CombatGrid::Sweep, {8, 5, 0}, {{6, 5}, {7, 5}}},
        {"a directed area needs a cursor", CombatGrid::Sweep, {-1, -1, -1}, {}},
        {"a shape reaching past any map is cut to it", CombatGrid::Far, {-1, -1, -1}, {{6, 5}}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        CombatGrid c;
        c.arm(CombatGrid::Blade, k.attack);
        c.view->cursorTile = k.cursor;
        // Area tiles pulse with the clock. At 0 ms their alpha is the full 127, which the colour
        // comparison below relies on.
        CombatGrid::clockAt(0);
        std::vector<std::pair<int, int>> area;
        for (const auto& [tile, colour] : c.tiles())
            if (colour == "200 100 50 127")
                area.push_back(tile);
        // The map of tiles is ordered by column, then row, so the expected lists are written in
        // that order.
        EXPECT_EQ(area, k.area);
    }
}

TEST(GridObjectCombat, AreaTilesPulseOnceASecond)
{
    CombatGrid c;
    c.arm(CombatGrid::Blade, CombatGrid::Ring);
    CombatGrid::clockAt(500);
    auto draws = c.w.draw();
    ASSERT_FALSE(draws.empty());
    // (4, 5) is the first tile built: x outer, y inner.
    EXPECT_EQ(text(vertexColor(draws[0], 0)), "200 100 50 0") << "transparent at 500 ms";
    EXPECT_EQ(text(vertexColor(draws[1], std::int32_t(draws[1].startVertex))), "210 110 60 0");
    CombatGrid::clockAt(0);
    draws = c.w.draw();
    ASSERT_FALSE(draws.empty());
    EXPECT_EQ(text(vertexColor(draws[0], 0)), "200 100 50 127") << "full at 0 ms";
    EXPECT_EQ(text(vertexColor(draws[1], std::int32_t(draws[1].startVertex))), "210 110 60 254");
    CombatGrid::clockAt(250);
    draws = c.w.draw();
    ASSERT_FALSE(draws.empty());
    // Alpha falls in a straight line from 127 at 0 ms to 0 at 500 ms; halfway it is 63.5, cut to
    // 63.
    EXPECT_EQ(text(vertexColor(draws[0], 0)), "200 100 50 63");
}

TEST(GridObjectCombat, AVictimOnAnAreaTileShowsItsChances)
{
    struct Case
    {
        const char* name;
        std::uint32_t weapon;
        const char* line;
    };
    // Hit comes from getTHC. Crit is the 5 in Ring's shape entry, handed to getCSC through
    // $tile_effect_value. Armour comes from getArmourDamageChance. An acid weapon shows the hit
    // chance alone, even against an armoured victim.
    const Case cases[] = {
        {"a blade", CombatGrid::Blade, "Hit: 60% - Crit: 5% - Armor: 20%"},
        {"an acid weapon", CombatGrid::AcidFlask, "Hit: 60%"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        CombatGrid c;
        test::LogCapture log;
        c.arm(k.weapon, CombatGrid::Ring);
        CCharacter& victim = c.w.world.character(8, 6, 5);
        victim.getEquipment()[3] = CInvItem(CombatGrid::Armour, 1);
        RTSUnit* unit = victim.getClientUnit(false);
        ASSERT_NE(unit, nullptr);
        // The test creates the unit locally, so the flag that marks it as a client's ghost is set
        // by hand.
        unit->setNetFlags(unit->getNetFlags() | NetObject::ClientGhost);
        // The overlay finds the victim through the tile's occupant entry, so character 8 is
        // written there for (6, 5), one of Ring's two tiles.
        gGameMap->setTileOccupant(6, 5, 0, CGameMap::OccupantCharacter, 8);
        (void)c.w.draw();
        (void)c.w.draw();
        gGameMap->clearOccupant(6, 5, 0);
        // Joined into one text so that a failed count below shows what was logged.
        std::string logged;
        for (const test::LoggedLine& line : log.lines())
            logged += line.text + "\n";
        ASSERT_EQ(c.view->getOverheadInfos().size(), 1u) << logged;
        const OverheadInfo& info = c.view->getOverheadInfos()[0];
        EXPECT_EQ(info.unitId, unit->getId());
        ASSERT_EQ(info.damageLines.size(), 1u) << "each rebuild replaces the last hint";
        EXPECT_STREQ(info.damageLines[0].trailingText.c_str(), k.line);
        // The variable may be missing or empty; either counts as cleared.
        EXPECT_TRUE(Con::getVariableText("$tile_effect_value") == nullptr ||
                    *Con::getVariableText("$tile_effect_value") == '\0')
            << "the effect value lives only while the critical formula runs";
    }
}

TEST(GridObjectCombat, NoHintWithoutTheCursorHintsOrAPlayView)
{
    CombatGrid c;
    c.arm(CombatGrid::Blade, CombatGrid::Ring);
    CCharacter& victim = c.w.world.character(8, 6, 5);
    RTSUnit* unit = victim.getClientUnit(false);
    ASSERT_NE(unit, nullptr);
    unit->setNetFlags(unit->getNetFlags() | NetObject::ClientGhost);
    gGameMap->setTileOccupant(6, 5, 0, CGameMap::OccupantCharacter, 8);
    (void)Con::removeVariable("$gridHint3");
    // Removing the variable changes nothing until the collection is loaded again. It then holds
    // three hints instead of four.
    GameLanguage::get()->loadStringCollection("Cursor Hints", "gridHint");
    (void)c.w.draw();
    EXPECT_TRUE(c.view->getOverheadInfos().empty()) << "three entries are too few";
    // The fourth hint is restored right after, so the victim's death is the only reason left for
    // an empty list.
    victim.setHP(0);
    Con::setVariable("$gridHint3", "Armor");
    GameLanguage::get()->loadStringCollection("Cursor Hints", "gridHint");
    (void)c.w.draw();
    EXPECT_TRUE(c.view->getOverheadInfos().empty()) << "a dead victim";
    gGameMap->clearOccupant(6, 5, 0);
}

TEST(GridObjectCombat, CombatStartShowsTheOverlayWhenThePlayViewExists)
{
    GridWorld w;
    ASSERT_TRUE(w.grid->assignName(GridObject::ObjectName));
    CGC* game = CGC::get();
    // A fight needs a living player character.
    CCharacter player;
    // The character lives on this test's stack and the game keeps a pointer to it, so it has to be
    // taken out of the list before the test ends.
    player.setID(7);
    player.setPC(true);
    player.setHP(10);
    game->mCharacters.push_back(&player);
    game->startCombat(7, false, String());
    EXPECT_TRUE(game->mInCombat);
    // The fight starts even without a play view; only the overlay is held back.
    EXPECT_EQ(w.grid->getGridMode(), GridObject::DisplayOff) << "no play view";
    // Ends the fight by hand, because a start during a running fight is ignored.
    game->mInCombat = false;
    auto* view = new GuiRTSTSCtrl();
    ASSERT_TRUE(view->addToSim("PlayGui"));
    w.world.owned.emplace_back(view);
    game->startCombat(7, false, String());
    EXPECT_EQ(w.grid->getGridMode(), GridObject::DisplayGameGrid);
    EXPECT_EQ(game->mCombatStarterId, 7);
    // A mode that startCombat would not choose, so a change by the second start would be noticed.
    w.grid->setGridMode(GridObject::DisplayWorldGrid);
    game->startCombat(8, false, String());
    EXPECT_EQ(w.grid->getGridMode(), GridObject::DisplayWorldGrid)
        << "a second start while fighting changes nothing";
    // These fields belong to the shared game object, so what the starts changed is put back by
    // hand.
    game->mInCombat = false;
    game->mCombatStarterId = -1;
    game->mCombatTurn.mInitiativeOrder.clear();
    game->mCombatTurn.mActiveIndex = -1;
    game->mCombatTurn.mTurnNumber = 0;
    game->mCharacterMarkersMode = 2;
    game->mQueueMarkersMode = 1;
    std::erase(game->mCharacters, &player);
}

TEST(GridObjectCombat, BlockedInputDrawsNothing)
{
    CombatGrid c;
    CGC::get()->mInputState = 1;
    EXPECT_TRUE(c.w.draw().empty());
    // Releasing the input brings the overlay back with the next rebuild, so the block leaves
    // nothing behind.
    CGC::get()->mInputState = 0;
    EXPECT_FALSE(c.w.draw().empty());
}
} // namespace grid_object_combat_test

namespace grid_object_editor_test
{
using grid_object_test::GridPrefs;

TEST(EditTSCtrlGrid, RegisterUnregisterAndToggle)
{
    camtest::CameraWorld world(4, 4);
    GridPrefs prefs;
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);");
    test::LogCapture log;
    EditTSCtrl::registerGridObject();
    auto* grid = dynamic_cast<GridObject*>(Sim::lookupObject(GridObject::ObjectName));
    ASSERT_NE(grid, nullptr);
    // A second registration is refused with an error and must not replace the first grid, which
    // others may already have looked up by name.
    EditTSCtrl::registerGridObject();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EditTSCtrl::registerGridObject - grid object already registered!"));
    EXPECT_EQ(Sim::lookupObject(GridObject::ObjectName), grid) << "the first one stays";

    // The map editor is an editor view: the method is its.
    Con::evaluateText("new GridEditor(GridToggleView) { profile = GuiDefaultProfile; };");
    Con::evaluateText("GridToggleView.toggleGrid();");
    EXPECT_TRUE(grid->isHidden());
    Con::evaluateText("GridToggleView.toggleGrid(); GridToggleView.delete();");
    EXPECT_FALSE(grid->isHidden());

    // The display mode through the view's static members; none drops the
    // built geometry.
    EditTSCtrl::setGridVisibility(GridObject::DisplayWorldGrid);
    // The static members work on the registered grid, so the view's answer and the grid's own mode
    // must agree.
    EXPECT_EQ(EditTSCtrl::getGridVisibility(), GridObject::DisplayWorldGrid);
    EXPECT_EQ(grid->getGridMode(), GridObject::DisplayWorldGrid);
    grid->updateGeometry();
    EditTSCtrl::setGridVisibility(GridObject::DisplayOff);
    EXPECT_EQ(EditTSCtrl::getGridVisibility(), GridObject::DisplayOff);
    EXPECT_FALSE(grid->isGeometryReady());

    EditTSCtrl::unregisterGridObject();
    EXPECT_EQ(Sim::lookupObject(GridObject::ObjectName), nullptr);
    EditTSCtrl::unregisterGridObject();
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "EditTSCtrl::unregisterGridObject - grid object doesn't exist!"));
    // Without a grid this must simply return; there is no result to check beyond getting past the
    // call.
    EditTSCtrl::toggleGrid();
    // Without a grid: nothing to set, and none shown.
    EditTSCtrl::setGridVisibility(GridObject::DisplayEditorGrid);
    // The mode set just above is not remembered for a later grid: the getter answers 0 while none
    // is registered.
    EXPECT_EQ(EditTSCtrl::getGridVisibility(), 0);
}
} // namespace grid_object_editor_test
