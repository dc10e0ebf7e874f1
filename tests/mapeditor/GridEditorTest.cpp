// The grid editor over a 10 x 10 map on flat terrain: tile selection by
// synthetic 3D mouse events, the editor's commands on the selected tiles,
// the obsolete-grid box and the hand-over of tiles to a door.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapObjectGame.h"
#include "krn_common/mapTeleporter.h"
#include "platform/dialogs/platformMessageBox.h"
#include "qv/combat/combatSettings.h"
#include "qv/gridEditor.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace grid_editor_test
{
using Tiles = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Title and text of the boxes shown so far. The list outlives a fixture, so the constructor
// empties it.
std::vector<std::string> gBoxes;

// Answers at once, so a warning box cannot hold up the test run waiting for a person.
Platform::NativeAnswer recordBox(const Platform::MessageBoxRequest& request)
{
    gBoxes.push_back(std::string(request.title) + ": " + request.text);
    return Platform::NativeAnswer::Ok;
}

// The 10 x 10 map is centred on the world origin with tiles one unit wide, so tile x covers world
// x - 5 to x - 4. The ground box has its top at height 0 and reaches far past the map, which lets
// a ray hit terrain without hitting a tile.
class GridEditorTest : public test::MapObjectGame
{
protected:
    GridEditorTest()
        : test::MapObjectGame("grideditor"),
          mGround(Box3F(-200, -200, -1, 200, 200, 0), Point3F(0, 0, 0), TerrainObjectType)
    {
        EXPECT_TRUE(gClientContainer.addObject(&mGround));
        // The start of a click range is kept outside any one editor. Left over from an earlier
        // test, it would turn a first Shift click into a range.
        GridEditor::resetClickRange();
        gBoxes.clear();
        Platform::setMessageBoxResponder(recordBox);
        // The editor and its commands find these controls by name: they read typed values from
        // some and write tile information to others.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
            "new GuiTextEditCtrl(ME_avg_height); new GuiTextEditCtrl(ME_coord);"
            "new GuiTextEditCtrl(ME_tile_worldX); new GuiTextEditCtrl(ME_tile_worldY);"
            "new GuiTextEditCtrl(ME_edit_floor); new GuiTextEditCtrl(ME_edit_height_all);"
            "new GuiTextEditCtrl(ME_edit_height_sel); new GuiTextEditCtrl(ME_edit_offset_height_sel);");
        for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "ME_avg_height", "ME_coord",
                                 "ME_tile_worldX", "ME_tile_worldY", "ME_edit_floor", "ME_edit_height_all",
                                 "ME_edit_height_sel", "ME_edit_offset_height_sel"})
            mMade.emplace_back(Sim::lookupObject(name));
        mEditor = new GridEditor();
        EXPECT_TRUE(mEditor->addToSim(GridEditor::ControlName));
        mMade.emplace_back(mEditor);
        mEditor->onEditorOpened();
        // Must follow onEditorOpened(), which marks the editor modified when the map has no grid
        // version, as is the case here before a file is loaded.
        mEditor->setModified(false);
    }
    ~GridEditorTest() override
    {
        // The ground is a member, so it has to leave the container before it is destroyed after
        // this body.
        gClientContainer.removeObject(&mGround);
        Platform::setMessageBoxResponder(nullptr);
        GridEditor::resetClickRange();
    }

    /// A click straight down onto the tile's centre.
    void click(std::int32_t x, std::int32_t y, std::uint8_t modifier = 0)
    {
        Editor3DMouseEvent event;
        event.modifier = modifier;
        // Tile 3 gives 3 - 5 + 0.5 = -1.5, the middle of the span from -2 to -1. The ray starts 20
        // above the ground.
        event.pos = Point3F(float(x - 5) + 0.5f, float(y - 5) + 0.5f, 20.0f);
        event.vec = Point3F(0.0f, 0.0f, -1.0f);
        mEditor->on3DMouseDown(event);
        // The release completes the click; after a press alone isMouseDown() stays true.
        mEditor->on3DMouseUp(event);
    }

    static std::string text(const char* control) { return eval(std::string(control) + ".getText()"); }

    // Both ends are included. x runs in the outer loop because getSelectedTiles() lists tiles by x
    // and then y, and comparing the vectors depends on order.
    static Tiles rectangle(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1)
    {
        Tiles tiles;
        for (std::int32_t x = x0; x <= x1; ++x)
            for (std::int32_t y = y0; y <= y1; ++y)
                tiles.emplace_back(x, y);
        return tiles;
    }

    test::BoxSceneObject mGround;
    GridEditor* mEditor = nullptr;
};

TEST_F(GridEditorTest, ClicksSelectTilesAndRanges)
{
    click(3, 4);
    EXPECT_EQ(mEditor->getSelectedTiles(), Tiles({{3, 4}}));
    EXPECT_EQ(text("ME_coord"), "3,4");
    // The range runs from the last click at 3,4 to 1,6 and may go backwards: x 1 to 3 and y 4 to
    // 6, nine tiles.
    click(1, 6, Editor3DMouseEvent::ShiftBits);
    EXPECT_EQ(mEditor->getSelectedTiles(), rectangle(1, 3, 4, 6));

    // Ctrl on a selected tile removes it, and the next range removes.
    click(2, 5, 0x04);
    EXPECT_FALSE(mEditor->getSelection().isSelected(2, 5));
    EXPECT_EQ(mEditor->getSelection().getCount(), 8);
    // The range from 2,5 to 3,6 covers four tiles. 2,5 is already out, so three more go and five
    // of the eight are left.
    click(3, 6, 0x01);
    EXPECT_EQ(mEditor->getSelectedTiles(), Tiles({{1, 4}, {1, 5}, {1, 6}, {2, 4}, {3, 4}}));
    // A plain click starts over and makes ranges add again.
    click(0, 0);
    // 0x01 was used for the range above and 0x02 here: either bit of ShiftBits is enough to ask
    // for a range.
    click(1, 1, 0x02);
    EXPECT_EQ(mEditor->getSelectedTiles(), rectangle(0, 1, 0, 1));
}

// A ray seen at a slant meets the tiles' boxes where it comes down on the
// floor, two tiles on from the one under the eye: that one is clicked.
TEST_F(GridEditorTest, ASlantedClickSelectsTheTileTheRayMeetsNotTheOneBelowTheEye)
{
    Editor3DMouseEvent event;
    // The eye is above tile 1,5. Falling 20 units the ray moves 2 along x, from -3.5 to -1.5,
    // which is the middle of tile 3.
    event.pos = Point3F(-3.5f, 0.5f, 20.0f);
    Point3F down(2.0f, 0.0f, -20.0f);
    down.normalize();
    event.vec = down;
    mEditor->on3DMouseDown(event);
    mEditor->on3DMouseUp(event);
    EXPECT_EQ(mEditor->getSelectedTiles(), Tiles({{3, 5}}));
    EXPECT_EQ(text("ME_coord"), "3,5");
}

TEST_F(GridEditorTest, ShiftAsTheFirstClickSelectsNothing)
{
    // There is no earlier click to range from, so the tile under the mouse is not selected either.
    click(4, 4, Editor3DMouseEvent::ShiftBits);
    EXPECT_EQ(mEditor->getSelection().getCount(), 0);
}

TEST_F(GridEditorTest, ARayMissingTheTerrainWarnsAndKeepsEverything)
{
    click(3, 4);
    // A marker text shows whether the control is written at all; the old "3,4" would look the same
    // after being written again.
    Con::evaluateText("ME_coord.setText(\"kept\");");
    test::LogCapture log;
    Editor3DMouseEvent event;
    event.pos = Point3F(0.5f, 0.5f, 20.0f);
    // The ray points up from above the ground, so it cannot meet the terrain.
    event.vec = Point3F(0.0f, 0.0f, 1.0f);
    mEditor->on3DMouseDown(event);
    EXPECT_TRUE(log.contains("Warning: GridEditor::on3DMouseDown() - couldn't collide with terrain."));
    EXPECT_EQ(mEditor->getSelectedTiles(), Tiles({{3, 4}}));
    EXPECT_EQ(text("ME_coord"), "kept");
    // The press is noted even though the ray found nothing.
    EXPECT_TRUE(mEditor->isMouseDown());
}

TEST_F(GridEditorTest, ClickingPastTheTilesClearsUnlessCtrl)
{
    click(3, 4);
    const auto offMap = [this](std::uint8_t modifier)
    {
        Editor3DMouseEvent event;
        event.modifier = modifier;
        // World 100 is still over the ground box but would be tile 105, outside 0 to 9. So the ray
        // does hit terrain, unlike in the test before.
        event.pos = Point3F(100.0f, 100.0f, 20.0f);
        event.vec = Point3F(0.0f, 0.0f, -1.0f);
        mEditor->on3DMouseDown(event);
    };
    // Ctrl goes first because the plain click empties the selection and would leave nothing to
    // keep.
    offMap(Editor3DMouseEvent::CtrlBits);
    EXPECT_EQ(mEditor->getSelection().getCount(), 1);
    offMap(0);
    EXPECT_EQ(mEditor->getSelection().getCount(), 0);
}

TEST_F(GridEditorTest, PlusOneCentimetreRaisesTheSelectedTiles)
{
    gGameMap->setFloorHeight(2, 2, 0, 1.0f);
    gGameMap->setFloorHeight(3, 2, 0, 2.0f);
    click(2, 2);
    click(3, 2, Editor3DMouseEvent::ShiftBits);
    Con::evaluateText("apmsOnControlMapEditor(\"ME_plus_1cm\");");
    EXPECT_FLOAT_EQ(gGameMap->getFloorHeight(2, 2, 0), 1.01f);
    EXPECT_FLOAT_EQ(gGameMap->getFloorHeight(3, 2, 0), 2.01f);
    // The average is taken after the change: (1.01 + 2.01) / 2 = 1.51, shown with six decimals.
    EXPECT_EQ(text("ME_avg_height"), "1.510000");
    EXPECT_TRUE(mEditor->isModified());
    EXPECT_EQ(eval("GridEditorGui.isDirty"), "1");
}

TEST_F(GridEditorTest, HeightCommandsReadTheirEditTexts)
{
    // Takes the place of the script dialog and records its arguments without running the yes
    // command. That is why nothing has changed until apmsSetHeightToAll is called by hand below.
    Con::evaluateText(
        "function MessageBoxYesNo(%title, %text, %yes, %no) { $geBox = %title @ \"|\" @ %text @ "
        "\"|\" @ %yes @ \"|\" @ %no; }");
    Con::evaluateText("ME_edit_height_all.setText(\"2.5\"); apmsOnControlMapEditor(\"ME_set_height_all\");");
    // The text ends in a bar because the command for "no" is empty. The typed 2.5 reaches the yes
    // command with six decimals.
    EXPECT_EQ(eval("$geBox"), "Are you sure?|Set height to all tiles?|apmsSetHeightToAll(2.500000);|");
    Con::evaluateText("apmsOnControlMapEditor(\"ME_make_unpass\");");
    EXPECT_EQ(eval("$geBox"), "Are you sure?|Make all unpassable?|apmsFillPassability(false);|");
    Con::evaluateText("apmsSetHeightToAll(2.5);");
    EXPECT_FLOAT_EQ(gGameMap->getFloorHeight(9, 9, 0), 2.5f);
    EXPECT_TRUE(mEditor->isModified());

    click(4, 4);
    // The rows build on one another, so their order matters: 1.25 - 0.5 = 0.75, an empty offset
    // changes nothing, then 0.75 - 0.1 = 0.65 and 0.65 + 1 = 1.65. The last row repeats the
    // command in lower case and must leave 1.65, as command names are case-sensitive.
    const struct
    {
        const char* script;
        float height;
    } cases[] = {
        {"ME_edit_height_sel.setText(\"1.25\"); apmsOnControlMapEditor(\"ME_set_height_sel\");", 1.25f},
        {"ME_edit_offset_height_sel.setText(\"-0.5\"); apmsOnControlMapEditor(\"ME_offset_height_sel\");",
         0.75f},
        {"ME_edit_offset_height_sel.setText(\"\"); apmsOnControlMapEditor(\"ME_offset_height_sel\");", 0.75f},
        {"apmsOnControlMapEditor(\"ME_minus_10cm\");", 0.65f},
        {"apmsOnControlMapEditor(\"ME_plus_1m\");", 1.65f},
        {"apmsOnControlMapEditor(\"me_plus_1m\");", 1.65f},
    };
    for (const auto& c : cases)
    {
        Con::evaluateText(c.script);
        // Rounding errors add up over the successive float steps, hence a tolerance in place of an
        // exact match.
        EXPECT_NEAR(gGameMap->getFloorHeight(4, 4, 0), c.height, 1e-5f) << c.script;
    }
    EXPECT_FLOAT_EQ(gGameMap->getFloorHeight(3, 4, 0), 2.5f) << "an unselected tile is left";
    (void)Con::removeVariable("$geBox");
}

TEST_F(GridEditorTest, InfoTextsShowTheLastSelectedTile)
{
    gGameMap->Create(64, 64, 1);
    // The selection takes its size from the map when the editor opens, so a map of a new size
    // needs closing and opening again. Without it tile 2,5 would be checked against the old 10 x
    // 10 bounds.
    mEditor->onEditorClosed();
    mEditor->onEditorOpened();
    mEditor->getSelection().addTile(0, 0);
    mEditor->getSelection().addTile(2, 5);
    mEditor->getSelection().updateInfoTexts();
    EXPECT_EQ(text("ME_coord"), "2,5");
    // On a map 64 tiles wide the centre of tile 2 lies at 2 - 32 + 0.5 = -29.5, and for y 5 - 32 +
    // 0.5 = -26.5.
    EXPECT_EQ(text("ME_tile_worldX"), "-29.500000");
    EXPECT_EQ(text("ME_tile_worldY"), "-26.500000");
    mEditor->getSelection().clear();
    mEditor->getSelection().updateInfoTexts();
    // With no tile selected the coordinate is a single space, not an empty text, while the average
    // falls back to zero.
    EXPECT_EQ(text("ME_coord"), " ");
    EXPECT_EQ(text("ME_avg_height"), "0.000000");
}

TEST_F(GridEditorTest, FlagCommandsChangeOnlyTheSelectedTiles)
{
    // Gives the unselected tile a known state: passable, so that a command reaching too far would
    // show.
    gGameMap->fillPassable(0, true);
    click(1, 1);
    click(2, 1, Editor3DMouseEvent::ShiftBits);
    // Commands come in pairs that set and clear the same flag, and a row names the map query that
    // reads it. The clearing rows rely on the row that set the flag just before, except the first,
    // which relies on the fill above.
    const struct
    {
        const char* command;
        bool (CGameMap::*read)(const TilePoint&, std::int32_t) const;
        bool expected;
    } cases[] = {
        {"ME_make_sel_unpass", &CGameMap::isTilePassable, false},
        {"ME_make_sel_pass", &CGameMap::isTilePassable, true},
        {"ME_make_exit", &CGameMap::isExitTile, true},
        {"ME_make_unexit", &CGameMap::isExitTile, false},
        {"ME_make_spawn", &CGameMap::isSpawnTile, true},
        {"ME_make_unspawn", &CGameMap::isSpawnTile, false},
    };
    for (const auto& c : cases)
    {
        // Cleared for each command, or the first change would hide a later command that fails to
        // set it.
        mEditor->setModified(false);
        Con::evaluateFormatted("apmsOnControlMapEditor(\"%s\");", c.command);
        EXPECT_EQ((gGameMap->*c.read)({1, 1}, 0), c.expected) << c.command;
        EXPECT_EQ((gGameMap->*c.read)({2, 1}, 0), c.expected) << c.command;
        // Tile 3,1 should still be passable but neither an exit nor a spawn, so the expected value
        // is true exactly when the query is the passability one.
        EXPECT_EQ((gGameMap->*c.read)({3, 1}, 0), c.read == &CGameMap::isTilePassable)
            << c.command << ": an unselected tile is left";
        EXPECT_TRUE(mEditor->isModified()) << c.command;
    }
    EXPECT_TRUE(gGameMap->getExitTiles().empty());
}

TEST_F(GridEditorTest, RebuildingASelectionLeavesTheOtherTilesAsTheDesignerEditedThem)
{
    // Hand edits everywhere: every tile passable and 5 high.
    gGameMap->fillPassable(0, true);
    for (std::int32_t x = 0; x < 10; ++x)
        for (std::int32_t y = 0; y < 10; ++y)
            gGameMap->setFloorHeightAt(x, y, 0, 5.0f);
    click(3, 3);
    test::LogCapture log;
    // With 3,3 selected both builders work on that tile alone. The values 5 and passable differ
    // from what a rebuild gives here, so any other tile it touched would stand out.
    Con::evaluateText("apmsEditorBuildPassMap(); apmsEditorBuildHeightMap();");
    for (std::int32_t x = 0; x < 10; ++x)
        for (std::int32_t y = 0; y < 10; ++y)
        {
            const bool selected = x == 3 && y == 3;
            // The scene holds no terrain block: the rebuilt tile is closed and
            // its ray found no ground.
            EXPECT_EQ(gGameMap->isTilePassable({x, y}, 0), !selected) << x << "," << y;
            EXPECT_FLOAT_EQ(gGameMap->getFloorHeight(x, y, 0), selected ? 0.0f : 5.0f) << x << "," << y;
        }

    // Without a selection the whole grid is rebuilt.
    mEditor->getSelection().clear();
    Con::evaluateText("apmsEditorBuildPassMap();");
    // Tile 7,7 was still passable after the first rebuild, so finding it closed shows that the
    // second one reached beyond 3,3.
    EXPECT_FALSE(gGameMap->isTilePassable({7, 7}, 0));
}

TEST_F(GridEditorTest, EditFloorTakesOnlyAnotherExistingFloor)
{
    // Three floors make 0 to 2 valid. -1 and 3 lie just outside, 0 is already the current floor,
    // and text that is no number must not move the editor either.
    gGameMap->Create(10, 10, 3);
    mEditor->onEditorClosed();
    mEditor->onEditorOpened();
    const struct
    {
        const char* typed;
        std::int32_t floor;
    } cases[] = {{"0", 0}, {"-1", 0}, {"3", 0}, {"2", 2}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases)
    {
        // A tile is selected before each entry, so a count of 0 afterwards can only come from the
        // floor change.
        mEditor->getSelection().addTile(1, 1);
        Con::evaluateFormatted("ME_edit_floor.setText(\"%s\"); apmsOnControlMapEditor(\"ME_edit_floor\");",
                               c.typed);
        EXPECT_EQ(mEditor->getCurrentFloor(), c.floor) << c.typed;
        EXPECT_EQ(mEditor->getSelection().getCount(), c.floor == 2 ? 0 : 1)
            << c.typed << ": a floor change clears the selection";
        // Back to floor 0, so that every row starts from the same floor and the ones after "2" are
        // not judged from floor 2.
        mEditor->setCurrentFloor(0);
    }
}

/// The grid file of the whole 10 x 10 map, one floor, in the layout of the
/// version (2 carries an empty teleporter graph; 3 is the current layout).
std::vector<std::uint8_t> gridFile(std::int32_t version)
{
    // The current layout comes from the map's own writer, so this branch follows the map as it
    // stands at the call. The older layout can no longer be had that way and is put together word
    // by word below.
    if (version == 3)
    {
        MemStream stream(16384);
        gGameMap->writeGridData(stream);
        // Only the part written is copied; the buffer itself is larger.
        return std::vector<std::uint8_t>(stream.getBuffer(), stream.getBuffer() + stream.getStreamSize());
    }
    std::vector<std::int32_t> words = {0, 0, 0, version, 10, 10, 1};
    // One word per tile: 10 x 10 x 1 floor makes 100, and the heights that follow need the same
    // number.
    words.insert(words.end(), 100, 1);
    const float height = 0.0f;
    std::int32_t bits = 0;
    // The height goes in as its bit pattern, not converted to an integer. For 0 the two agree, but
    // for 1.0 a conversion would store the integer 1, which is a different float.
    std::memcpy(&bits, &height, 4);
    words.insert(words.end(), 100, bits);
    words.insert(words.end(), {2, 0, 0, 0, 0});
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST_F(GridEditorTest, OpeningOnAnOldGridFileAsksForASave)
{
    // -1 stands for a map that no grid file was loaded into: it needs saving but there is no old
    // file to warn about. This row must come first, as the later ones load a file and change the
    // version.
    const struct
    {
        std::int32_t version;
        bool box;
        bool dirty;
    } cases[] = {{-1, false, true}, {2, true, true}, {3, false, false}};
    for (const auto& c : cases)
    {
        if (c.version >= 0)
        {
            std::vector<std::uint8_t> bytes = gridFile(c.version);
            MemStream stream(std::uint32_t(bytes.size()), bytes.data());
            ASSERT_TRUE(gGameMap->loadGridData(stream)) << c.version;
        }
        ASSERT_EQ(gGameMap->getGridVersion(), c.version);
        gBoxes.clear();
        // Reset before reopening, so that a modified flag seen afterwards was set by the opening
        // and not by the row before.
        mEditor->setModified(false);
        mEditor->onEditorClosed();
        mEditor->onEditorOpened();
        EXPECT_EQ(mEditor->isModified(), c.dirty) << c.version;
        EXPECT_EQ(gBoxes,
                  c.box ? std::vector<std::string>{"Warning: Grid file version is obsolete, please resave."}
                        : std::vector<std::string>())
            << c.version;
    }
}

TEST_F(GridEditorTest, TheSelectionIsAnUnnamedObjectOfItsOwnThatAScriptCannotFree)
{
    GridSelection& selection = mEditor->getSelection();
    const SimObjectId id = selection.getId();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Sim::lookupObjectById(id), &selection);
    EXPECT_TRUE(selection.getName().isNull());
    // The selection joins the simulation before its editor and so gets the lower id.
    EXPECT_LT(id, mEditor->getId());

    // An id forced for an editor made again stays the editor's; the
    // selection leaves the simulation with its editor.
    constexpr SimObjectId kForced = 987654;
    ASSERT_EQ(Sim::lookupObjectById(kForced), nullptr);
    // Since the selection registers first, it would take the forced id if the editor did not see
    // to it that the id stays its own.
    Sim::setForcedId(kForced);
    auto* again = new GridEditor();
    ASSERT_TRUE(again->addToSim());
    EXPECT_EQ(again->getId(), kForced);
    const SimObjectId otherId = again->getSelection().getId();
    EXPECT_NE(otherId, kForced);
    EXPECT_EQ(Sim::lookupObjectById(otherId), &again->getSelection());
    // Deleting the editor must take its selection out as well, or the id would still lead to an
    // object that is gone.
    again->deleteObject();
    EXPECT_EQ(Sim::lookupObjectById(otherId), nullptr);

    // A script deleting the selection by its id only takes it out of the
    // simulation: the editor goes on selecting.
    eval(std::to_string(id) + ".delete()");
    EXPECT_EQ(Sim::lookupObjectById(id), nullptr);
    click(2, 3);
    EXPECT_EQ(mEditor->getSelectedTiles(), Tiles({{2, 3}}));
}

TEST_F(GridEditorTest, ASecondInitWarnsAndOutOfBoundsTilesAreReported)
{
    test::LogCapture log;
    // Opening the editor in the constructor already set the selection up. The second call warns
    // and keeps the width of 10.
    mEditor->getSelection().init();
    EXPECT_TRUE(
        log.contains("Warning: GridEditor::GridSelection::init() - mTilesGrid is already allocated."));
    EXPECT_EQ(mEditor->getSelection().getWidth(), 10);
    // Valid tiles run from 0 to 9, so 10 is the first one past the edge; -1 below tries the other
    // side.
    mEditor->getSelection().addTile(10, 0);
    EXPECT_TRUE(log.contains("Warning: GridEditor::GridSelection::addTile - out of bounds!"));
    EXPECT_FALSE(mEditor->getSelection().tileInSet(-1, 3));
    EXPECT_TRUE(log.contains("Warning: GridEditor::GridSelection::tileInSet - out of bounds!"));
    mEditor->onEditorClosed();
    // Closing gives up the tile grid, and a width of -1 marks that state. A later opening sets it
    // up afresh.
    EXPECT_EQ(mEditor->getSelection().getWidth(), -1);
    EXPECT_EQ(mEditor->getSelection().getCount(), 0);
}

TEST_F(GridEditorTest, DoorTilesNeedAnIdColonEntryOfADoor)
{
    auto* data = datablock<MapDoorData>("GeDoorData");
    auto* door = place<MapDoor>("GeDoor", data, Point3F(0.5f, 0.5f, 0.0f));
    click(1, 2);
    const std::string id = std::to_string(door->getId());
    test::LogCapture log;
    // An entry is an id, a colon and a name. The bare id lacks the colon and is refused with a
    // warning, before any tile changes.
    EXPECT_EQ(eval("apmsModDoorTiles(\"" + id + "\", true, false)"), "0");
    EXPECT_TRUE(log.contains("Warning: capmsModDoorTiles - parsing error."));

    // The first two rows are the same call: the door takes tile 1,2 once and then reports that
    // nothing changed. The rest fail because the object is not a door, is not found, or the id is
    // not a number.
    const struct
    {
        std::string entry;
        const char* result;
    } cases[] = {
        {id + ":door", "1"},
        {id + ":door", "0"}, // nothing new
        {std::to_string(mEditor->getId()) + ":editor", "0"},
        {"99999:none", "0"},
        {"x17:door", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval("apmsModDoorTiles(\"" + c.entry + "\", true, false)"), c.result) << c.entry;
    // A tile is written as x, y and floor between semicolons. Taking the last one out leaves an
    // empty text, not a lone semicolon.
    EXPECT_EQ(eval("GeDoor.tiles"), ";1,2,0;");
    EXPECT_EQ(eval("apmsModDoorTiles(\"" + id + ":door\", false, false)"), "1");
    EXPECT_EQ(eval("GeDoor.tiles"), "");
    EXPECT_EQ(eval("apmsModCombatTiles(\"" + id + ":door\", true)"), "0") << "a door is no combat area";
}

TEST_F(GridEditorTest, CommandsWithoutTheEditorDoNothing)
{
    // Commands find the editor by its name, so clearing the name hides it from them although the
    // object still exists.
    mEditor->assignName("");
    test::LogCapture log;
    // "17" has no colon and would log a parsing error with an editor present. The missing message
    // shows that the editor is looked up before the entry is read.
    EXPECT_EQ(eval("apmsModDoorTiles(\"17\", true, false)"), "0");
    Con::evaluateText("apmsOnControlMapEditor(\"ME_plus_1m\"); apmsFillPassability(false);");
    EXPECT_FALSE(log.contains("parsing error"));
    EXPECT_TRUE(gGameMap->isTilePassable({0, 0}, 0));
    EXPECT_FALSE(mEditor->isModified());
}
TEST_F(GridEditorTest, TeleporterAndCombatTilesTakeTheSelection)
{
    auto* triggerData = new TriggerData();
    String error;
    // The steps run from left to right and stop at the first failure, so preload is not reached
    // for a data block that is not in the simulation.
    ASSERT_TRUE(triggerData->assignId() && triggerData->addToSim() && triggerData->preload(true, error));
    mMade.emplace_back(triggerData);
    auto* teleporter = new MapTeleporter();
    ASSERT_TRUE(teleporter->setDataBlock(triggerData));
    ASSERT_TRUE(teleporter->addToSim("GeTeleporter"));
    mMade.emplace_back(teleporter);
    auto* areaData = datablock<CombatSettingsData>("GeAreaData", false);
    place<CombatSettings>("GeArea", areaData, Point3F(0.0f, 0.0f, 0.0f));

    click(1, 2);
    const std::string teleporterEntry = std::to_string(teleporter->getId()) + ":teleporter";
    const std::string areaEntry = std::to_string(Sim::lookupObject("GeArea")->getId()) + ":area";
    // The rows share one selected tile and build on one another. For teleporters the last argument
    // picks one of two tile lists and the one before it adds or removes: the tile goes into both
    // lists and is then taken out of the first. Combat tiles report the change as "1" yet leave
    // the editor unmodified, and adding the same tile again gives "0".
    const struct
    {
        std::string call;
        const char* result;
        bool dirty;
    } cases[] = {
        {"apmsModTeleporterTiles(\"" + teleporterEntry + "\", true, true)", "1", true},
        {"apmsModTeleporterTiles(\"" + teleporterEntry + "\", true, false)", "1", true},
        {"apmsModTeleporterTiles(\"" + teleporterEntry + "\", false, true)", "1", true},
        {"apmsModTeleporterTiles(\"" + areaEntry + "\", true, true)", "0", false},
        {"apmsModCombatTiles(\"" + areaEntry + "\", true)", "1", false},
        {"apmsModCombatTiles(\"" + areaEntry + "\", true)", "0", false},
        {"apmsModCombatTiles(\"" + teleporterEntry + "\", true)", "0", false},
    };
    for (const auto& c : cases)
    {
        mEditor->setModified(false);
        EXPECT_EQ(eval(c.call), c.result) << c.call;
        EXPECT_EQ(mEditor->isModified(), c.dirty) << c.call;
    }
    // Only the list addressed with true lost its tile, which shows that the two lists are kept
    // apart.
    EXPECT_EQ(teleporter->getTiles(true), std::vector<TilePos>());
    EXPECT_EQ(teleporter->getTiles(false), std::vector<TilePos>({TilePos{1, 2, 0}}));
    EXPECT_EQ(eval("GeArea.tiles"), ";1,2,0;");
}
} // namespace grid_editor_test
