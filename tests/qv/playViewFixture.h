// The world the play view tests run in: a 16 x 16 free map with the game's
// managers and a local connection pair, a 1024 x 768 canvas whose content is
// the play view "PlayGui", client units with box bodies that the cursor ray
// hits, static boxes, the cursor table and the language collections.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "core/stream/memStream.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiTestFont.h"
#include "items/itemFixtures.h"
#include "krn_common/gameMap.h"
#include "qv/boxUnit.h"
#include "qv/camera/cameraFixture.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gameSystems.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"
#include "support/gfxRecordingDevice.h"
#include "support/headlessAdapters.h"

namespace playview
{
constexpr std::int32_t kMapSide = 16;

class PlayCanvas : public GuiCanvas
{
public:
    // Gives a fixed client size, equal to the extent set on the canvas and the view, so that
    // layout does not depend on a real window.
    Point2I getWindowClientExtent() const override { return Point2I(1024, 768); }
};

/// The item ids and attack indexes of the fixture's weapons.
enum : std::uint32_t
{
    Sword = 300,
    Bomb = 301,
};
enum : std::int32_t
{
    // The value serves twice: as the index into `mAttacks` and as the bit in a weapon's
    // `allowedAttacks`.
    Slash = 0,
    AreaBlast = 1,
};

/// A weapon record of the item database.
inline InvItemInfo weaponRecord(std::uint32_t id, std::int16_t weaponClass, std::int16_t range,
                                std::uint64_t attacks)
{
    InvItemInfo info = test::makeItemInfo(std::int32_t(id), ItemType::Weapon);
    info.weaponClass = weaponClass;
    info.range = range;
    info.allowedAttacks = attacks;
    return info;
}

/// Replaces the item database with the records.
inline void loadItemRecords(const std::vector<InvItemInfo>& records)
{
    // The records pass through the same loader as a real items file. A stored record with the same
    // id is replaced, and records with other ids stay. `ItemDatabaseQel::get()` must already
    // return a database.
    const std::string bytes = test::itemsFile(records);
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(stream, "items.dat");
}

class PlayWorld
{
public:
    PlayWorld() : world(kMapSide, kMapSide)
    {
        gGameMap->fillPassable(0, true);
        // Set before `refreshPreferences`, so that the refresh sees it; the destructor likewise
        // removes it before refreshing again.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        // The profiles have to exist before the view is created, because its script names
        // PlayViewTestProfile.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"GuiTest\"; fontSize = 16; modal = true; "
            "};"
            "new GuiControlProfile(GuiTooltipProfile) { fontType = \"GuiTest\"; fontSize = 16; };"
            "new GuiControlProfile(PlayViewTestProfile) { fontType = \"GuiTest\"; fontSize = 16; modal = "
            "true; "
            "fontColors[4] = \"10 20 30\"; fontColors[5] = \"200 210 220\"; fontColors[6] = \"250 0 0\"; };");
        canvas = new PlayCanvas;
        if (canvas->addToSim("Canvas"))
            world.owned.emplace_back(canvas);
        canvas->setExtent(Point2I(1024, 768));
        Con::evaluateText("new GuiRTSTSCtrl(PlayGui) { profile = PlayViewTestProfile; position = \"0 0\"; "
                          "extent = \"1024 768\"; };");
        // The cast gives null if the object was not created or has another type; `view` then stays
        // null and the canvas gets no content.
        view = dynamic_cast<GuiRTSTSCtrl*>(Sim::lookupObject("PlayGui"));
        if (view)
        {
            world.owned.emplace_back(view);
            canvas->setContent(view);
        }
        for (std::int32_t i = 0; i < CGC::CursorCount; ++i)
        {
            auto* cursor = new GuiCursor;
            // A registered cursor passes to `world.owned` and fills its slot in the controller;
            // one that fails to register is deleted and its slot is left alone.
            if (cursor->addToSim())
            {
                world.owned.emplace_back(cursor);
                CGC::get()->mCursors[i] = cursor;
            }
            else
                delete cursor;
        }
        CGC::get()->mCurrentCursor = 0;
        Con::setVariable("Qel::GameRunning", "1");
    }
    ~PlayWorld()
    {
        // The body runs before the members are destroyed, so the controller and the window manager
        // can still be put back to their idle state here.
        CGC* controller = CGC::get();
        controller->mInCombat = false;
        controller->mCombatPlacement = false;
        controller->mInputState = CGC::InputFree;
        controller->mAttacks.clear();
        // The controller lets go of the cursors before `world`, which owns them, is destroyed.
        for (SimObjectPtr<SimObject>& cursor : controller->mCursors)
            cursor = nullptr;
        CWindowManager* windows = CWindowManager::get();
        windows->mThcHintShown = false;
        windows->mThcHintTimer = 0;
        windows->mThcHintTarget = -1;
        // The list covers names that only some tests set, so the result of each removal is
        // ignored.
        for (const char* name : {"Qel::GameRunning", "$pvHint0", "$pvHint1", "$pvHint2", "$pvHint3",
                                 "$pvStr0", "$pvStr1", "$pvStr2", "$pvStr3", "$pvStr4", "$door_locked_barred",
                                 "$door_locked_lockpick", "$pref::GUI::disableFontCache"})
            (void)Con::removeVariable(name);
        // These functions exist only if `arm` was called, hence the `isFunction` test before each
        // deletion.
        for (const char* name : {"getTHC", "getCSC", "getArmourDamageChance"})
            Con::evaluateFormatted("if (isFunction(\"%s\")) deleteFunction(\"%s\");", name, name);
        GFont::refreshPreferences();
    }
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    /// A character of the controller's list whose client unit is a box from
    /// low to high over the tile's centre.
    CCharacter& unitOn(std::int32_t id, std::int32_t x, std::int32_t y, float low, float high,
                       bool alive = true)
    {
        CCharacter& made = world.character(id, x, y);
        // Zero hit points make the character a dead one; 10 is enough for a living one.
        made.setHP(alive ? 10 : 0);
        // The box is given relative to the unit: 0.8 wide and deep around its origin, with `low`
        // and `high` measured from the unit's own height.
        auto* unit = new BoxUnit(id, Box3F(Point3F(-0.4f, -0.4f, low), Point3F(0.4f, 0.4f, high)));
        MatrixF at(true);
        at.setPosition(gGameMap->tileToWorld2D(x, y));
        unit->setTransform(at);
        if (unit->addToSim())
            world.owned.emplace_back(unit);
        else
            delete unit;
        made.setClientUnit(unit);
        return made;
    }

    /// A mouse event straight down onto the tile's centre from 20 above.
    Editor3DMouseEvent downOnto(std::int32_t x, std::int32_t y) const
    {
        Editor3DMouseEvent event;
        // Starts from the same tile point that `unitOn` places its unit on, so a box with `high` 2
        // is entered after 18 units.
        event.pos = gGameMap->tileToWorld2D(x, y) + Point3F(0.0f, 0.0f, 20.0f);
        event.vec = Point3F(0.0f, 0.0f, -1.0f);
        // The screen point is the same for every tile; only the ray depends on x and y.
        event.mousePoint = Point2I(500, 400);
        return event;
    }

    /// Loads the fixture's two weapons and their attacks, the hint
    /// collections and the chance formulas; arms the character with one.
    void arm(CCharacter& character, std::uint32_t item)
    {
        // The masks come out as 1 for the sword (bit 0) and 2 for the bomb (bit 1), so each weapon
        // allows just its own attack.
        loadItemRecords({weaponRecord(Sword, 1, 1, 1u << Slash), weaponRecord(Bomb, 1, 4, 1u << AreaBlast)});
        AttackData slash, blast;
        blast.attackType = 1;
        blast.forcedRange = 4;
        // The order must match the enum: `slash` at index 0 and `blast` at index 1.
        CGC::get()->mAttacks = {slash, blast};
        // Constant results make the expected chances plain numbers (60, 5 and 20), whatever the
        // characters' values are.
        Con::evaluateText("function getTHC() { return 60; } function getCSC() { return 5; }"
                          "function getArmourDamageChance(%a, %b) { return 20; }");
        // The item, the active slot and the usage mode must all refer to slot 6. Any item other
        // than `Sword` gets `AreaBlast`.
        character.getEquipment()[6] = CInvItem(item, 1);
        character.setActiveWeaponSlot(6);
        character.setSlotUsageMode(6, item == Sword ? Slash : AreaBlast);
    }

    void loadHints()
    {
        // The variables are filled before the collections are loaded by their prefixes, numbered
        // from 0 without gaps. The destructor removes the same names, so a new entry has to be
        // added there as well.
        Con::evaluateText("$pvHint0 = \" HP\"; $pvHint1 = \"Hit\"; $pvHint2 = \"Crit\"; $pvHint3 = \"Armor\";"
                          "$pvStr0 = \" AP\"; $pvStr1 = \"Stop\"; $pvStr2 = \"React\"; $pvStr3 = \"Place\";"
                          "$pvStr4 = \"Member\";");
        GameLanguage::get()->loadStringCollection("Cursor Hints", "pvHint");
        GameLanguage::get()->loadStringCollection("Cursor Strings", "pvStr");
    }

    std::vector<std::string> hintLines() const
    {
        // Copied to `std::string` so that tests can compare whole lists; `view` must not be null.
        std::vector<std::string> lines;
        for (const String& line : view->hintLines)
            lines.emplace_back(line.c_str());
        return lines;
    }

    // Members are built in this order and destroyed in reverse: the adapters, device and fonts are
    // ready before `world` and outlive it. The two pointers below own nothing; their objects
    // belong to `world.owned`.
    test::HeadlessAdapters adapters;
    test::GFXRecordingDevice device;
    test::GuiTestFontScope fonts;
    camtest::CameraWorld world;
    GuiCanvas* canvas = nullptr;
    GuiRTSTSCtrl* view = nullptr;
};
} // namespace playview
