// The grid editor's script commands: the buttons of the editor GUI, the
// whole-floor operations their confirmations run, and the hand-over of the
// selected tiles to teleporters, doors and combat areas.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simFindObject.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapTeleporter.h"
#include "qv/combat/combatSettings.h"
#include "qv/gridEditor.h"

namespace
{
/// The number a GUI control's value reads as, 0 when it is empty.
float controlNumber(const char* control)
{
    // The value is read by running a script statement with the control's name pasted in, so the
    // name must be a plain object name; the callers pass literals. The number is read from the
    // front of the text: "1.5m" gives 1.5 and "abc" gives 0.
    const std::string statement = std::string("return ") + control + ".getValue();";
    const std::string text = Con::evaluateText(statement.c_str()).getText();
    return text.empty() ? 0.0f : float(std::atof(text.c_str()));
}

// One row ties a button to a map setter and the value it writes. The setters are member pointers
// with the same signature, so a single loop in runCommand serves all rows.
struct TileFlagCommand
{
    const char* control;
    void (CGameMap::*set)(std::int32_t, std::int32_t, std::int32_t, bool);
    bool on;
    /// Rebuilds the map's list of such tiles afterwards; null for none.
    void (CGameMap::*update)();
};

// Exit and spawn tiles are also kept in lists by the map, so their rows name a rebuild;
// passability has none. The first row with a matching name wins, so names must be unique.
const TileFlagCommand kTileFlagCommands[] = {
    {"ME_make_sel_pass", &CGameMap::setTilePassable, true, nullptr},
    {"ME_make_sel_unpass", &CGameMap::setTilePassable, false, nullptr},
    {"ME_make_exit", &CGameMap::setExitTile, true, &CGameMap::updateExitTiles},
    {"ME_make_unexit", &CGameMap::setExitTile, false, &CGameMap::updateExitTiles},
    {"ME_make_spawn", &CGameMap::setSpawnTile, true, &CGameMap::updateSpawnTiles},
    {"ME_make_unspawn", &CGameMap::setSpawnTile, false, &CGameMap::updateSpawnTiles},
};

struct HeightStep
{
    const char* control;
    float delta;
};

// The steps are relative: ME_minus_10cm lowers each selected tile by 0.1 from its own height and
// does not level them.
const HeightStep kHeightSteps[] = {
    {"ME_plus_1cm", 0.01f},   {"ME_plus_10cm", 0.1f},   {"ME_plus_1m", 1.0f},
    {"ME_minus_1cm", -0.01f}, {"ME_minus_10cm", -0.1f}, {"ME_minus_1m", -1.0f},
};

/// The target id of an "id:name" list entry; false (with the caller's
/// parsing warning) unless the text has exactly two parts.
bool parseTargetId(const char* text, const char* caller, SimObjectId& id)
{
    // "1234:gate" splits at its one colon into the id 1234 and a name that is ignored. Null text,
    // text without a colon and "12:a:b" get the warning.
    const char* colon = text ? std::strchr(text, ':') : nullptr;
    if (!colon || std::strchr(colon + 1, ':'))
    {
        CIO::warning("%s - parsing error.", caller);
        return false;
    }
    // An id part that is no decimal number names no object.
    const std::string digits(text, colon);
    // strtoull would accept leading blanks and signs, so " 12" and "-5" have to be turned away
    // here. This case is silent.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull reports overflow through errno but never resets it, so an old error would otherwise
    // make a good number fail.
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
    // Ids have 32 bits: 4294967295 still passes, while 4294967296 would be cut to 0 by the cast
    // below. On failure id keeps the caller's value.
    if (errno != 0 || value > 0xFFFFFFFFull)
        return false;
    id = SimObjectId(value);
    return true;
}

/// The editor and the target of class T the first argument names, or false.
template <class T>
bool findTileTarget(const char* text, const char* caller, GridEditor*& editor, T*& target)
{
    editor = GridEditor::find();
    SimObjectId id = 0;
    // The order matters: without an editor the text is not parsed and no parsing warning appears.
    // The pointers may be used only after a true result.
    return editor && parseTargetId(text, caller, id) && Sim::findObject(id, target);
}

std::vector<TilePos> selectedTilePositions(const GridEditor& editor)
{
    std::vector<TilePos> tiles;
    // The selection's flags hold no floor, so each position gets the floor being edited at this
    // moment.
    for (const auto& [x, y] : editor.getSelectedTiles())
        tiles.push_back(TilePos{x, y, editor.getCurrentFloor()});
    return tiles;
}
} // namespace

void GridEditor::runCommand(const char* control)
{
    // Null becomes an empty name, which matches no command; a std::string must not be built from
    // null.
    const std::string name = control ? control : "";
    // The three confirmations change nothing themselves. They open a question whose Yes button
    // runs script text calling apmsFillPassability or apmsSetHeightToAll, which look up the editor
    // and map again.
    if (name == "ME_make_pass")
    {
        Con::evaluateText("MessageBoxYesNo(\"Are you sure?\", \"Make all passable?\", "
                          "\"apmsFillPassability(true);\", \"\");");
        return;
    }
    if (name == "ME_make_unpass")
    {
        Con::evaluateText("MessageBoxYesNo(\"Are you sure?\", \"Make all unpassable?\", "
                          "\"apmsFillPassability(false);\", \"\");");
        return;
    }
    if (name == "ME_set_height_all")
    {
        // The height is read when the question opens and written into the callback, so typing in
        // the field afterwards has no effect on it. An entry of 1.25 travels as 1.250000.
        Con::evaluateFormatted("MessageBoxYesNo(\"Are you sure?\", \"Set height to all tiles?\", "
                               "\"apmsSetHeightToAll(%f);\", \"\");",
                               double(controlNumber("ME_edit_height_all")));
        return;
    }

    GridEditor* editor = find();
    if (!editor || !gGameMap)
        return;
    const std::int32_t floor = editor->mCurrentFloor;
    if (name == "ME_edit_floor")
    {
        const std::string text = Con::evaluateText("return ME_edit_floor.getValue();").getText();
        // Empty text and text that is no number both mean floor 0.
        const std::int32_t wanted = text.empty() ? 0 : std::atoi(text.c_str());
        // With three floors 0 to 2 are accepted. Naming the floor already shown is ignored, which
        // keeps the selection.
        if (wanted >= 0 && wanted < gGameMap->getFloorCount() && wanted != floor)
        {
            editor->mCurrentFloor = wanted;
            // The flags are not tied to a floor; kept, they would mark the same x and y on the new
            // floor for the next command.
            editor->mSelection.clear();
            editor->mSelection.updateInfoTexts();
        }
        return;
    }
    if (name == "ME_set_height_sel")
    {
        const float height = controlNumber("ME_edit_height_sel");
        // Sets one absolute height for all selected tiles, unlike the offset commands, which add
        // to what is there.
        editor->forSelected([floor, height](std::int32_t x, std::int32_t y)
                            { gGameMap->setFloorHeight(x, y, floor, height); });
        editor->mModified = true;
        gGameMap->smoothHeights(1.0f, floor);
        return;
    }
    if (name == "ME_clear_sel")
    {
        editor->mSelection.clear();
        editor->mSelection.updateInfoTexts();
        return;
    }
    if (name == "ME_offset_height_sel")
    {
        editor->offsetSelectedHeights(controlNumber("ME_edit_offset_height_sel"));
        return;
    }
    for (const HeightStep& step : kHeightSteps)
        if (name == step.control)
        {
            editor->offsetSelectedHeights(step.delta);
            return;
        }
    for (const TileFlagCommand& command : kTileFlagCommands)
        if (name == command.control)
        {
            editor->forSelected([floor, &command](std::int32_t x, std::int32_t y)
                                { (gGameMap->*command.set)(x, y, floor, command.on); });
            // The rebuild runs once after all tiles are set, so the map's list reflects the whole
            // change.
            if (command.update)
                (gGameMap->*command.update)();
            editor->mModified = true;
            return;
        }
}

ConsoleFunction(apmsOnControlMapEditor, void, 2, 2, "")
{
    GridEditor::runCommand(argv[1].getText());
}

ConsoleMethod(GridEditor, saveGridData, void, 2, 2, "")
{
    if (gGameMap)
        gGameMap->saveGridData();
}

ConsoleFunction(apmsFillPassability, void, 2, 2, "")
{
    // The editor is looked up anew because this runs from the answer to a message box, when the
    // editor or the map may be gone.
    GridEditor* editor = GridEditor::find();
    if (!editor || !gGameMap)
        return;
    gGameMap->fillPassable(editor->getCurrentFloor(), EngineAPI::textToBool(argv[1].getText()));
    editor->setModified(true);
}

ConsoleFunction(apmsSetHeightToAll, void, 2, 2, "")
{
    GridEditor* editor = GridEditor::find();
    if (!editor || !gGameMap)
        return;
    gGameMap->setHeightToAll(editor->getCurrentFloor(), float(std::atof(argv[1].getText())));
    editor->setModified(true);
}

ConsoleFunction(apmsEditorBuildPassMap, void, 1, 1, "")
{
    if (gGameMap)
        gGameMap->buildPassMap();
    // The map is built even when no editor exists; the editor is needed only to carry the modified
    // flag.
    if (GridEditor* editor = GridEditor::find())
        editor->setModified(true);
}

ConsoleFunction(apmsEditorBuildHeightMap, void, 1, 1, "")
{
    if (gGameMap)
        gGameMap->buildHeightMap();
    if (GridEditor* editor = GridEditor::find())
        editor->setModified(true);
}

ConsoleFunction(apmsModTeleporterTiles, bool, 4, 4, "")
{
    GridEditor* editor = nullptr;
    MapTeleporter* teleporter = nullptr;
    if (!findTileTarget(argv[1].getText(), "capmsModTeleporterTiles", editor, teleporter))
        return false;
    const bool source = EngineAPI::textToBool(argv[3].getText());
    const std::vector<TilePos> tiles = selectedTilePositions(*editor);
    // The second argument chooses between adding and removing, the third is passed on as source.
    // The result is the teleporter's own answer, and false is also returned when the editor or
    // target was not found.
    const bool changed = EngineAPI::textToBool(argv[2].getText()) ? teleporter->addTiles(tiles, source)
                                                                  : teleporter->removeTiles(tiles, source);
    editor->setModified(true);
    return changed;
}

ConsoleFunction(apmsModDoorTiles, bool, 4, 4, "")
{
    GridEditor* editor = nullptr;
    MapDoor* door = nullptr;
    if (!findTileTarget(argv[1].getText(), "capmsModDoorTiles", editor, door))
        return false;
    const bool openList = EngineAPI::textToBool(argv[3].getText());
    const std::vector<TilePos> tiles = selectedTilePositions(*editor);
    // Here the third argument goes on as openList, and the second again chooses between adding and
    // removing.
    return EngineAPI::textToBool(argv[2].getText()) ? door->addTiles(tiles, openList)
                                                    : door->removeTiles(tiles, openList);
}

ConsoleFunction(apmsModCombatTiles, bool, 3, 3, "")
{
    GridEditor* editor = nullptr;
    CombatSettings* area = nullptr;
    if (!findTileTarget(argv[1].getText(), "capmsModCombatTiles", editor, area))
        return false;
    // The combat area takes points instead of TilePos, so the floor becomes the third coordinate:
    // tile (4, 7) on floor 1 is passed as (4, 7, 1).
    std::vector<Point3I> tiles;
    for (const TilePos& tile : selectedTilePositions(*editor))
        tiles.emplace_back(tile.x, tile.y, tile.floor);
    return argv[2].getBool() ? area->addTiles(std::move(tiles)) : area->removeTiles(std::move(tiles));
}
