// What the game's own code relies on the game scripts to provide: the script
// functions it calls, the objects and methods it looks up, the string
// collection and the variables it reads. Code reaching one of them takes its
// name from this table, so the table is the whole list.
//
// Contract: constant data, usable from any thread. Names of variables carry
// their '$'; an array entry is the name followed by its index ("$krnCursor5").
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace GameScript
{
enum class Kind : std::uint8_t
{
    Function,   ///< a global script function the game calls
    Method,     ///< a script method raised when a namespace defines it
    Object,     ///< a named script object the game looks up
    Collection, ///< a string collection loaded with loadStringCollection
    Variable,   ///< a global variable the game reads
    Array,      ///< numbered globals: entries 0 to arraySize - 1
};

/// Rows of Table, in its order.
enum Name : std::uint32_t
{
    CreateProjectile,
    ExecLocalizationManifest,
    InstallFonts,
    UpdateButtons,
    SelectionPostFx,
    UpdateSunSettings,
    OnCollision,
    CursorHints,
    LocalizationLanguages,
    RealtimeMsPerCombatTurn,
    NewGame,
    LoadedGame,
    MissionSwitch,
    KrnCursor,
    GridOpacity,
    GridDistance,
    GridFillPass,
    GridLinePass,
    GridFillUnpass,
    GridLineUnpass,
    GridFillAttack,
    GridLineAttack,
    GridFillAreaAttack,
    GridLineAreaAttack,
    GridFireCentralPrefab,
    GridFireSidePrefab,
    CombatNapalmDuration,
    Count,
};

struct Entry
{
    Name id;
    Kind kind;
    const char* name;
    /// Methods only: nothing is raised when a namespace lacks one.
    bool optional;
    /// Methods only: the namespace the method is raised on.
    const char* scope;
    /// Arrays only: the entries read.
    std::int32_t arraySize;
    const char* reliedOn;
};

inline constexpr Entry Table[] = {
    {CreateProjectile, Kind::Function, "createProjectile", false, nullptr, 0,
     "(start, target, shooter unit id, datablock id) makes and registers a server projectile, returns its "
     "id"},
    {ExecLocalizationManifest, Kind::Function, "execLocalizationManifest", false, nullptr, 0,
     "(language) sets up the language just switched to"},
    {InstallFonts, Kind::Function, "installFonts", false, nullptr, 0,
     "() installs the current language's fonts"},
    {UpdateButtons, Kind::Function, "updateButtons", false, nullptr, 0,
     "(in combat, 0 or 1) refreshes the travel controls"},
    {SelectionPostFx, Kind::Object, "SelectionPostFx", false, nullptr, 0,
     "the post-effect reading \"#selection\"; its isEnabled switches the selection bin on"},
    {UpdateSunSettings, Kind::Method, "updateSunSettings", true, "CameraKRN", 0,
     "the cameras' sun follows the view"},
    {OnCollision, Kind::Method, "onCollision", true, "ProjectileData", 0,
     "a projectile datablock's answer to a hit"},
    {CursorHints, Kind::Collection, "Cursor Hints", false, nullptr, 0, "the combat grid's cursor hints"},
    {LocalizationLanguages, Kind::Array, "$localizationLanguages", false, nullptr, 255,
     "the supported languages, without gaps"},
    {RealtimeMsPerCombatTurn, Kind::Variable, "$REALTIME_MS_PER_COMBAT_TURN", false, nullptr, 0,
     "the game clock's turn length"},
    {NewGame, Kind::Variable, "$Qel::NewGame", false, nullptr, 0, "a new game is being started"},
    {LoadedGame, Kind::Variable, "$Qel::LoadedGame", false, nullptr, 0, "a saved game is being loaded"},
    {MissionSwitch, Kind::Variable, "$Qel::MissionSwitch", false, nullptr, 0,
     "the party travels to another district"},
    {KrnCursor, Kind::Array, "$krnCursor", false, nullptr, 19, "the names of the game's cursor objects"},
    {GridOpacity, Kind::Variable, "$pref::Video::gridOpacity", false, nullptr, 0, "the tile grid's opacity"},
    {GridDistance, Kind::Variable, "$pref::Video::gridDistance", false, nullptr, 0,
     "how far the tile grid is drawn"},
    {GridFillPass, Kind::Variable, "$grid_clrFillPass", false, nullptr, 0, "tile grid colour \"r g b\""},
    {GridLinePass, Kind::Variable, "$grid_clrLinePass", false, nullptr, 0, "tile grid colour \"r g b\""},
    {GridFillUnpass, Kind::Variable, "$grid_clrFillUnpass", false, nullptr, 0, "tile grid colour \"r g b\""},
    {GridLineUnpass, Kind::Variable, "$grid_clrLineUnpass", false, nullptr, 0, "tile grid colour \"r g b\""},
    {GridFillAttack, Kind::Variable, "$grid_clrFillAttack", false, nullptr, 0, "tile grid colour \"r g b\""},
    {GridLineAttack, Kind::Variable, "$grid_clrLineAttack", false, nullptr, 0, "tile grid colour \"r g b\""},
    {GridFillAreaAttack, Kind::Variable, "$grid_clrFillAreaAttack", false, nullptr, 0,
     "tile grid colour \"r g b\""},
    {GridLineAreaAttack, Kind::Variable, "$grid_clrLineAreaAttack", false, nullptr, 0,
     "tile grid colour \"r g b\""},
    {GridFireCentralPrefab, Kind::Variable, "$gridFireCentralPrefab", false, nullptr, 0,
     "the prefab file of a fire's centre tile"},
    {GridFireSidePrefab, Kind::Variable, "$gridFireSidePrefab", false, nullptr, 0,
     "the prefab file of a fire's side tiles"},
    {CombatNapalmDuration, Kind::Variable, "$combat_napalm_duration", false, nullptr, 0,
     "turns a fire burns"},
};

constexpr bool tableInOrder()
{
    for (std::size_t i = 0; i < std::size(Table); ++i)
        if (Table[i].id != Name(i))
            return false;
    return std::size(Table) == std::size_t(Count);
}
static_assert(tableInOrder(), "GameScript::Table lists every Name once, in its order");

/// The script name of a row.
constexpr const char* name(Name id)
{
    return Table[id].name;
}
} // namespace GameScript
