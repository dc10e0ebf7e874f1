// The play view's refused orders, each with its reason in the text box: an
// attack on a foe out of the weapon's reach, a shot at one too close, one
// whose line of fire a wall cuts, a bow with nothing loaded, a blow without
// the action points for it, and a walk to where there is no way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/engine/consoleConstructor.h"
#include "playViewFixture.h"
#include "qv/partySystem.h"

namespace play_view_refusals_test
{
using playview::PlayWorld;

constexpr std::uint32_t kBow = 302;
constexpr std::uint32_t kPike = 303;
constexpr std::uint32_t kArrows = 304;

/// The lines the text box took, as a script object named as the active one.
std::vector<std::string> gLines;

/// The controlled character on (3, 3) and a foe, in combat; the text box's
/// lines are gathered. The texts are the game's own keys with their words.
struct Refusals
{
    explicit Refusals(std::int32_t foeX, std::int32_t foeY)
        : hero(w.unitOn(7, 3, 3, 0.0f, 2.0f)), foe(w.unitOn(8, foeX, foeY, 0.0f, 2.0f))
    {
        gLines.clear();
        w.loadHints();
        w.arm(hero, playview::Sword);
        // A bow (class 5) and a pike-like reach weapon of the sword's class
        // whose reach crosses the room.
        playview::loadItemRecords({playview::weaponRecord(playview::Sword, 1, 1, 1u << playview::Slash),
                                   playview::weaponRecord(kBow, 5, 8, 1u << playview::Slash),
                                   playview::weaponRecord(kPike, 1, 8, 1u << playview::Slash),
                                   test::makeItemInfo(std::int32_t(kArrows), ItemType::Ammo)});
        hero.getClientUnit(false)->mDataBlock = w.world.data<RTSUnitData>();
        foe.getClientUnit(false)->mDataBlock = w.world.data<RTSUnitData>();
        hero.setName("Hero");
        foe.setName("Orc");
        CGC::get()->mControlledCharId = 7;
        CGC::get()->mInCombat = true;
        hero.setInCombat(true);
        hero.setAP(10);
        gGameMap->setTileOccupant(3, 3, 0, CGameMap::OccupantCharacter, 7);
        gGameMap->setTileOccupant(foeX, foeY, 0, CGameMap::OccupantCharacter, 8);
        Con::evaluateText("$msg_out_of_reach = \"out of reach\"; $msg_no_line_of_fire = \"no line of fire\";"
                          "$msg_too_close = \"too close\";"
                          "$msg_no_ammo = \"not loaded\"; $msg_no_ap = \"no AP\";"
                          "$msg_cannot_get_there = \"no way there\";"
                          "new ScriptObject(RefusalsBox) {}; $activeTextBox = \"RefusalsBox\";"
                          "function RefusalsBox::addline(%this, %line) { refusalsLine(%line); }"
                          "datablock ShapeBaseData(MarkerWalkOk) {}; datablock ShapeBaseData(MarkerWalkNo) {};");
    }
    ~Refusals()
    {
        Con::evaluateText("RefusalsBox.delete(); $activeTextBox = \"\";");
        for (const char* name : {"$msg_out_of_reach", "$msg_no_line_of_fire", "$msg_too_close", "$msg_no_ammo",
                                 "$msg_no_ap", "$msg_cannot_get_there"})
            (void)Con::removeVariable(name);
        hero.clearCmds();
    }
    void wield(std::uint32_t item, bool loaded)
    {
        hero.getEquipment()[6] = CInvItem(item, 1);
        if (loaded)
            hero.getEquipment()[6].setLoadedAmmo(CInvItem(kArrows, 6));
        hero.setActiveWeaponSlot(6);
        hero.setSlotUsageMode(6, playview::Slash);
    }
    /// A left press on the foe, and the tactics that carry out an order it
    /// gave.
    void clickFoe()
    {
        w.view->hoveredObject = foe.getClientUnit(false);
        w.view->cursorTile = GuiRTSTSCtrl::CursorTile{foe.getGridPos().x, foe.getGridPos().y, 0};
        w.view->on3DMouseDown(w.downOnto(foe.getGridPos().x, foe.getGridPos().y));
        w.view->on3DMouseUp(w.downOnto(foe.getGridPos().x, foe.getGridPos().y));
        if (hero.getCombatTarget())
            hero.combatThinkTactics();
    }
    void rightClick(std::int32_t x, std::int32_t y)
    {
        w.view->hoveredObject = nullptr;
        w.view->cursorTile = GuiRTSTSCtrl::CursorTile{x, y, 0};
        w.view->on3DRightMouseDown(w.downOnto(x, y));
    }
    PlayWorld w;
    CCharacter& hero;
    CCharacter& foe;
};

ConsoleFunction(refusalsLine, void, 2, 2, "(line) A line the refusals' text box took.")
{
    gLines.emplace_back(argv[1].getText());
}

TEST(GuiRTSTSCtrlRefusals, EachRefusedAttackOrWalkSaysWhyInTheTextBox)
{
    struct Case
    {
        const char* name;
        std::int32_t foeX, foeY;
        std::uint32_t weapon;
        bool loaded;
        bool wall;
        std::int32_t ap;
        bool walkInsteadTo;
        std::int32_t walkX, walkY;
        const char* line;
    };
    const Case cases[] = {
        {"the sword on a foe across the room", 9, 9, playview::Sword, false, false, 10, false, 0, 0,
         " - out of reach"},
        {"the bow with nothing loaded", 7, 3, kBow, false, false, 10, false, 0, 0, " - not loaded"},
        {"the loaded bow on the foe beside the archer", 4, 3, kBow, true, false, 10, false, 0, 0,
         " - too close"},
        {"the reach weapon through a wall", 7, 3, kPike, false, true, 10, false, 0, 0, " - no line of fire"},
        {"the sword's blow without the action points", 4, 3, playview::Sword, false, false, 0, false, 0, 0,
         " - no AP"},
        {"a walk onto a tile walled all round", 9, 9, playview::Sword, false, false, 10, true, 12, 12,
         " - no way there"},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        Refusals r(k.foeX, k.foeY);
        r.wield(k.weapon, k.loaded);
        r.hero.setAP(k.ap);
        if (k.wall)
        {
            ASSERT_NE(r.w.world.box(gGameMap->tileToWorld2D(5, 3) + Point3F(0, 0, 1), Point3F(0.5f, 0.5f, 1.5f),
                                    true),
                      nullptr);
        }
        if (k.walkInsteadTo)
        {
            for (std::int32_t x = k.walkX - 1; x <= k.walkX + 1; ++x)
                for (std::int32_t y = k.walkY - 1; y <= k.walkY + 1; ++y)
                    if (x != k.walkX || y != k.walkY)
                        gGameMap->setTilePassable(x, y, 0, false);
            r.rightClick(k.walkX, k.walkY);
        }
        else
            r.clickFoe();
        EXPECT_EQ(gLines, (std::vector<std::string>{k.line}));
        EXPECT_EQ(r.foe.getHP(), 10) << "no blow";
    }
}
} // namespace play_view_refusals_test
