// The play view's cursor choice and the hint lines beside the cursor: what
// a left click would do to what lies under it, and the facts behind it.
#include <algorithm>
#include <cstdio>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiDefaultControlRender.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/itemContainer.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/trapObject.h"
#include "krn_common/virtualObjectCollision.h"
#include "qv/attackData.h"
#include "qv/character/character.h"
#include "qv/combat/combatKit.h"
#include "qv/combat/combatKitReach.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/items/invItemInfo.h"
#include "qv/pathfinder.h"
#include "qv/pathfinder2.h"
#include "qv/screens/combatHints.h"
#include "qv/screens/windowManager.h"
#include "qv/units/rtsUnit.h"

namespace
{
// A door or container whose key id equals this value is opened by no item: the lock tests below
// compare against it before they ask the inventory, so hasItem is not called with it.
constexpr std::uint32_t kNoKey = 10500;

/// A language collection's entries; an absent one is empty, without a
/// warning: every line that needs an entry checks the count.
struct Collection
{
    // The entry count is taken once, here, and is 0 when no language is set. Callers compare it
    // with the entry they want before calling at: entry 3 needs a size of at least 4.
    explicit Collection(const char* collectionName) : name(collectionName)
    {
        const GameLanguage* language = GameLanguage::get();
        size = language ? language->stringCollectionSize(name) : 0;
    }
    // Looks the language up again and gives an empty string without one. The index is not checked
    // here; that is the caller's duty.
    String at(std::int32_t index) const
    {
        const GameLanguage* language = GameLanguage::get();
        return language ? language->getCollectionString(name, index) : String();
    }
    String name;
    std::size_t size = 0;
};

/// "<label>: <value>%", the form of every chance line.
String chanceLine(const String& label, std::int32_t value)
{
    // The doubled percent sign prints one: the label "Hit" with 65 gives "Hit: 65%".
    return String::format("%s: %d%%", label.c_str(), value);
}

// Nothing is put between number and suffix, so the language entry must bring its own space: 12
// with " HP" gives "12 HP". The path preview uses it for the path cost as well.
String hitPointsLine(std::int32_t hitPoints, const String& suffix)
{
    return String::format("%d%s", hitPoints, suffix.c_str());
}

String scriptGlobal(const char* name)
{
    return String(Con::getVariableText(name));
}

/// The to-hit hint's delay, read once per run; a bad or negative value is 0.
std::int32_t thcHintDelay()
{
    static const std::int32_t delay = std::max(0, Con::getVariableInt("$playGui_thc_hint_delay", 0));
    return delay;
}

// Only the first character is asked whether it has a party. Without that test, two characters
// outside any party could count as companions because their ids happen to match.
bool sameParty(const CCharacter& a, const CCharacterCommon& b)
{
    return a.hasParty() && a.getPartyID() == b.getPartyID();
}

/// The door's cursor and hint global for a locked door.
std::pair<std::int32_t, const char*> lockedDoorChoice(const MapDoorQel& door, const CCharacter& character)
{
    // A skill requirement of -1 means that the lock cannot be picked.
    const bool picks = door.mLockpickSkillReq != -1;
    if (std::uint32_t(door.mKeyId) == kNoKey)
        return picks ? std::pair{VcoCursorLockpick, "$door_locked_lockpick"}
                     : std::pair{VcoCursorDefaultHighlighted, "$door_locked_barred"};
    // A key the character carries wins over picking. A door with both a key and a skill
    // requirement shows the gear with the key in hand and the lockpick without it.
    if (character.hasItem(std::uint32_t(door.mKeyId)))
        return {VcoCursorGear, "$door_locked_key"};
    return picks ? std::pair{VcoCursorLockpick, "$door_locked_lockpick"}
                 : std::pair{VcoCursorDefaultHighlighted, "$door_locked_key_needed"};
}
} // namespace

// Adds nothing until the window manager shows its hint for this very character. updateCursor
// records that target and schedules the script call for the hint, so the lines can appear only on
// a refresh after the one that first met the unit.
void GuiRTSTSCtrl::appendThcHintLines(std::int32_t characterId)
{
    const CWindowManager* windows = CWindowManager::get();
    if (!windows || !windows->mThcHintShown || windows->mThcHintTarget != characterId)
        return;
    for (const String& line : combat_hints::thcLines())
        hintLines.push_back(line);
}

void GuiRTSTSCtrl::addArmourDamageHint(const CInvItem& weapon, const AttackData& attack, CCharacter& target)
{
    const Collection hints("Cursor Hints");
    // The line takes its label from entry 3, hence the size test of 4 below. Any one of the four
    // item flags is enough to leave the line out.
    const std::uint32_t noArmourDamage =
        ItemFlag::Net | ItemFlag::Acid | ItemFlag::LiquidFire | ItemFlag::Bolas;
    const InvItemInfo* info = weapon.getInfo(false);
    if (!info || (info->flags & noArmourDamage) != 0 || hints.size < 4)
        return;
    hintLines.push_back(
        chanceLine(hints.at(3), target.getArmourDamageChance(weapon, &attack, nullptr, false)));
}

void GuiRTSTSCtrl::addAllyInLineHint(const CCharacter& shooter, const CInvItem& weapon, const CCharacter& target)
{
    if (!weapon.isWeapon() || !weapon.isWeaponRanged())
        return;
    // May find nobody, and then no line is added. Melee weapons have already returned above, so
    // the search runs for ranged ones only.
    const CCharacter* ally = combatKit::friendOnLineOfFire(shooter, target, true);
    if (!ally)
        return;
    // The script global is a template: "<name> stands in the way" with an ally called Hans becomes
    // "Hans stands in the way".
    String line = scriptGlobal("msg_ally_in_line");
    line.replace(String("<name>"), String(ally->getName()));
    hintLines.push_back(line);
}

// Leaves the wording to the script function getEffectCursorString, which gets the effect's name
// and its two values. An effect without a name, a missing script function or an empty answer adds
// no line.
void GuiRTSTSCtrl::addEffectHint(const AttackEffect& effect)
{
    const String name = AttackData::effectName(effect.type);
    if (name.isEmpty() || !Con::functionExists("getEffectCursorString"))
        return;
    // The name goes to the script as an argument: never pasted into code.
    char value1[32];
    // Both values travel as text with six decimals: 2.5 reaches the script as 2.500000. snprintf
    // keeps the text within the buffer and always terminates it.
    char value2[32];
    std::snprintf(value1, sizeof(value1), "%f", double(effect.value1));
    std::snprintf(value2, sizeof(value2), "%f", double(effect.value2));
    // The function's own name is the first entry, so the count passed below is 4 for three real
    // arguments.
    const char* argv[] = {"getEffectCursorString", name.c_str(), value1, value2};
    const String text(Con::executeFunctionTexts(4, argv).getText());
    if (!text.isEmpty())
        hintLines.push_back(text);
}

// Searches a path from the character's tile to the cursor tile on the character's own floor, then
// adds its cost and at most one interrupt chance. updateCursor calls it only with cursorTileValid
// set, as the tile is not checked here.
void GuiRTSTSCtrl::addPathPreviewLines(CCharacter& character)
{
    const Collection strings("Cursor Strings");
    CPathfinder2* pathfinder = CPathfinder2::get();
    PathSearchRequest request(true);
    request.searchSameTile = false;
    const TilePoint start = character.getGridPos2D();
    // A missing pathfinder is treated like a failed search and ends in the "X" line.
    const std::int32_t found = pathfinder ? pathfinder->search(start, TilePoint{cursorTile.x, cursorTile.y},
                                                               character.getGridPos().floor, request)
                                          : CPathfinder2::NoPath;
    if (found == CPathfinder2::Found && strings.size >= 1)
        hintLines.push_back(hitPointsLine(
            CPathfinder::getPathCost(start, *request.result, character.getMoveCostFactor()), strings.at(0)));
    else
        hintLines.push_back(String("X"));
    // The lines below dereference the search result, which only a found path is known to have, so
    // this return must stay ahead of them.
    if (found != CPathfinder2::Found)
        return;
    const PossibleInterrupts interrupts = character.getPossibleInterruptTiles(start, *request.result);
    // The highest chance of each kind is kept, not the sum. Kinds 1, 2, 1 with chances 20, 60, 35
    // give 35 for kind one and 60 for kind two.
    std::int32_t kindOne = 0;
    std::int32_t kindTwo = 0;
    // The two lists are read in parallel, so the loop stops at the end of the shorter one.
    for (std::size_t i = 0; i < interrupts.kinds.size() && i < interrupts.chances.size(); ++i)
    {
        if (interrupts.kinds[i] == 1)
            kindOne = std::max(kindOne, interrupts.chances[i]);
        else if (interrupts.kinds[i] == 2)
            kindTwo = std::max(kindTwo, interrupts.chances[i]);
    }
    // Kind one takes precedence even when its chance is lower: with 35 and 60 the player reads the
    // 35 line alone. A chance of 0 shows no line.
    if (kindOne != 0 && strings.size >= 2)
        hintLines.push_back(chanceLine(strings.at(1), kindOne));
    else if (kindTwo != 0 && strings.size >= 3)
        hintLines.push_back(chanceLine(strings.at(2), kindTwo));
}

// Runs in three stages. Early exits handle a covered view, blocked input, a game that is not
// running and a missing character. One branch then picks the cursor and fills hintLines for what
// is hovered. Last, the cursor is set and the delayed to-hit hint is started or reset, depending
// on whether a character's id was recorded.
void GuiRTSTSCtrl::updateCursor()
{
    CGC* controller = CGC::get();
    if (!controller)
        return;
    GuiCanvas* canvas = getRoot();
    // If another control lies on top at the cursor position, the cursor is not this view's to
    // choose; at most it is put back to the default.
    if (!canvas || canvas->findHitControl(canvas->getRealCursorPos()) != this)
    {
        if (controller->mCurrentCursor != 0)
            controller->setCursor(VcoCursorDefault);
        return;
    }
    hintLines.clear();
    // Must come before the casts of hoveredObject below: a dynamic_cast on an object deleted since
    // the last ray would read freed memory.
    dropVanishedHover();
    if (controller->mInputState != CGC::InputFree)
    {
        controller->setCursor(VcoCursorLoading);
        return;
    }
    if (!Con::getVariableBool("Qel::GameRunning", false))
    {
        controller->setCursor(VcoCursorDefault);
        return;
    }
    // Without a controlled character the cursor stays as it was, and the hint lines, cleared
    // above, stay empty.
    auto* character = dynamic_cast<CCharacter*>(controller->getControlledChar());
    if (!character)
        return;

    const Collection hints("Cursor Hints");
    std::int32_t cursor = VcoCursorDefault;
    // The id of the character under the cursor, -1 for none. The branches set it, and the to-hit
    // hint at the end depends on it.
    std::int32_t hovered = -1;
    const AttackChoice choice = attackChoice(*character);
    auto* unit = dynamic_cast<RTSUnit*>(hoveredObject);
    // An area attack aims at a tile, not at an object, so this test precedes those of
    // hoveredObject. An empty tile within reach still gets the aim cursor, only without lines.
    if (choice.mode == 2 && isCursorTileInsideMap())
    {
        const TilePos tile{cursorTile.x, cursorTile.y, cursorTile.floor};
        CCharacter* target = characterOnCursorTile();
        if (character->reachesWithWeaponDistColExChar(tile, target, choice.attackIndex))
        {
            cursor = VcoCursorAim;
            if (target)
            {
                hovered = target->getID();
                hintLines.push_back(String(target->getName()));
                if (hints.size >= 1)
                    hintLines.push_back(hitPointsLine(target->getHP(), hints.at(0)));
                // getChanceToHit returns its results through these two; the dodge flag is not used
                // for the lines.
                std::int32_t hit = 0;
                bool dodge = false;
                CCharacter::getChanceToHit(character, target, choice.attackIndex, hit, dodge);
                std::int32_t critical = 0;
                if (choice.weapon && choice.weapon->isBlackPowderWeapon())
                {
                    std::vector<TileOffset> tiles = choice.weapon->getAreaAttackTiles(choice.attackIndex);
                    // With no tiles given, a single entry for the centre stands in, so the search
                    // below finds it and the effect value becomes 100.
                    if (tiles.empty())
                    {
                        CIO::warning(
                            "%s - couldn't find specific getAreaAttackTiles function! Weapon will affect "
                            "only one tile.",
                            "GuiRTSTSCtrl::updateCursor");
                        tiles.push_back(TileOffset{0, 0, 100});
                    }
                    // Offset 0, 0 is the aimed tile itself, where the target stands. If the list
                    // has no such entry, the value passed on is 0.
                    const auto centre = std::find_if(
                        tiles.begin(), tiles.end(), [](const TileOffset& t) { return t.x == 0 && t.y == 0; });
                    // The effect value travels in the entry's third field.
                    Con::setVariableInt("$tile_effect_value", centre != tiles.end() ? centre->floor : 0);
                    // Has to run between setting and removing the script variable, which exists
                    // for this one call and would otherwise linger into later calculations.
                    critical = CCharacter::getChanceToCritical(character, target, choice.attackIndex);
                    (void)Con::removeVariable("$tile_effect_value");
                }
                else
                    critical = CCharacter::getChanceToCritical(character, target, choice.attackIndex);
                if (hints.size >= 2)
                    hintLines.push_back(chanceLine(hints.at(1), hit));
                appendThcHintLines(hovered);
                // Acid and liquid fire weapons get no critical line, though the chance has been
                // computed by then.
                if (choice.weapon && !choice.weapon->isAcidWeapon() && !choice.weapon->isLiquidFireWeapon() &&
                    hints.size >= 3)
                    hintLines.push_back(chanceLine(hints.at(2), critical));
                if (choice.weapon && choice.attack)
                    addArmourDamageHint(*choice.weapon, *choice.attack, *target);
                if (choice.weapon)
                    addAllyInLineHint(*character, *choice.weapon, *target);
            }
        }
    }
    else if (!hoveredObject)
    {
        // Nothing is under the cursor, so the highlight of the unit hovered before ends here.
        setHoveredUnit(nullptr);
        if (cursorTileValid && !controller->mCombatPlacement)
            addPathPreviewLines(*character);
    }
    else if (unit)
    {
        // A unit whose character is not a CCharacter gets no lines and keeps the default cursor.
        auto* target = dynamic_cast<CCharacter*>(unit->getCharacter());
        if (target)
        {
            setHoveredUnit(unit);
            hovered = target->getID();
            const Collection strings("Cursor Strings");
            // During combat placement another member of the controlled character's party gets
            // entry 4 in front of the name. The character itself, and anyone outside the party,
            // shows the bare name.
            if (controller->mCombatPlacement && target != character && sameParty(*character, *target) &&
                strings.size >= 5)
                hintLines.push_back(String::format("%s %s", strings.at(4).c_str(), target->getName()));
            else
                hintLines.push_back(String(target->getName()));
            if (choice.mode == 0)
            {
                // The dialogue cursor needs a living target outside combat that has a dialogue or
                // a bark; otherwise the unit is merely highlighted.
                const bool talks = !target->getDialogueName().isEmpty() || !target->getBarkName().isEmpty();
                cursor = !controller->mInCombat && target->isAlive() && talks ? VcoCursorDialogue
                                                                              : VcoCursorDefaultHighlighted;
            }
            else if (choice.mode == 1 && target->isAlive())
            {
                if (hints.size >= 1)
                    hintLines.push_back(hitPointsLine(target->getHP(), hints.at(0)));
                // The order of these tests matters: companions and targets that cannot be hostile
                // are sorted out before reach is asked, so neither gets the aim cursor or any
                // chance lines.
                if (target != character && sameParty(*character, *target))
                    cursor = VcoCursorDefaultHighlighted;
                else if (target->isInvincible() || target->isNeverHostile())
                    cursor = VcoCursorDefault;
                else if (choice.weapon &&
                         character->reachesWithWeaponDistCol(target, character->getGridPos(), -1))
                {
                    cursor = VcoCursorAim;
                    std::int32_t hit = 0;
                    bool dodge = false;
                    CCharacter::getChanceToHit(character, target, choice.attackIndex, hit, dodge);
                    const std::int32_t critical =
                        CCharacter::getChanceToCritical(character, target, choice.attackIndex);
                    if (hints.size >= 2)
                        hintLines.push_back(chanceLine(hints.at(1), hit));
                    appendThcHintLines(hovered);
                    if (choice.attack)
                    {
                        // A feint shows no critical line either, in addition to the two weapon
                        // kinds left out for area attacks.
                        if (!choice.attack->hasTag(AttackData::TagFeint) && !choice.weapon->isAcidWeapon() &&
                            !choice.weapon->isLiquidFireWeapon() && hints.size >= 3)
                            hintLines.push_back(chanceLine(hints.at(2), critical));
                        const InvItemInfo* info = choice.weapon->getInfo(false);
                        // Missing item info gives class -1, which fails the range test below and
                        // so keeps the array from being indexed with it.
                        const std::int32_t weaponClass = info ? info->weaponClass : -1;
                        // An attack with this effect cancels the knockdown lines of the weapon
                        // class's passive effects; the other passives are still listed, followed
                        // by the attack's own effects.
                        const bool noKnockdown =
                            choice.attack->findEffect(AttackData::EffectNoKnockdown, false) != nullptr;
                        if (weaponClass >= 0 && weaponClass < CGC::WeaponClassCount)
                            for (const AttackEffect& passive : controller->mPassiveEffects[weaponClass])
                                if (!(passive.type == AttackData::EffectKnockdown && noKnockdown))
                                    addEffectHint(passive);
                        for (const AttackEffect& own : choice.attack->effects)
                            addEffectHint(own);
                        if (info)
                            addArmourDamageHint(*choice.weapon, *choice.attack, *target);
                        addAllyInLineHint(*character, *choice.weapon, *target);
                    }
                }
                else
                    cursor = VcoCursorDefaultHighlighted;
            }
            // A dead target in combat, or an area attack off the map: nothing.
        }
    }
    else if (auto* container = dynamic_cast<ItemContainer*>(hoveredObject))
    {
        // The container's own cursor is the starting point, and a known trap or a lock replaces
        // it. The trap is tested first, so a locked container with a discovered trap offers
        // disarming.
        cursor = container->getCursorIndex();
        const char* global = nullptr;
        if (container->mTrap.isTrapped && container->mTrap.isTrapDiscovered)
        {
            cursor = VcoCursorTraps;
            global = "$trap_disarm";
        }
        else if (container->isLocked())
        {
            // The key is tried before the lockpick. A locked container with neither a carried key
            // nor a pickable lock keeps its own cursor and shows its name.
            if (std::uint32_t(container->mKeyId) != kNoKey &&
                character->hasItem(std::uint32_t(container->mKeyId)))
            {
                cursor = VcoCursorGear;
                global = "$container_locked_key";
            }
            else if (container->mLockpickSkillReq != -1)
            {
                cursor = VcoCursorLockpick;
                global = "$container_locked_lockpick";
            }
        }
        hintLines.push_back(global ? scriptGlobal(global) : container->mContName);
    }
    else if (auto* door = dynamic_cast<MapDoorQel*>(hoveredObject))
    {
        const char* global = "$door_normal";
        cursor = VcoCursorDoor;
        // A trap not yet discovered falls through to the lock test, so the cursor does not give it
        // away.
        if (door->mTrap.isTrapped && door->mTrap.isTrapDiscovered)
        {
            cursor = VcoCursorTraps;
            global = "$trap_disarm";
        }
        else if (door->isLocked())
            std::tie(cursor, global) = lockedDoorChoice(*door, *character);
        hintLines.push_back(scriptGlobal(global));
    }
    else if (auto* object = dynamic_cast<GameBase*>(hoveredObject))
    {
        // What the map says cannot be used shows no use, whatever it is.
        auto* volume = dynamic_cast<VirtualObjectCollision*>(object);
        // A null volume makes this null as well, since dynamic_cast passes null through. The chain
        // below tests volume before using it.
        auto* trap = dynamic_cast<TrapObject*>(volume);
        if (!gGameMap || !gGameMap->isInteractiveObject(object))
            cursor = VcoCursorDefault;
        else if (!volume)
            cursor = VcoCursorDefaultHighlighted;
        else if (!volume->isInteractive() ||
                 (trap && !(trap->mTrap.isTrapped && trap->mTrap.isTrapDiscovered)))
            cursor = VcoCursorDefault;
        else
        {
            cursor = volume->getCursorIndex();
            const Collection texts("VCO Cursor text");
            // Entry 0 is never used: with 5 entries, numbers 1 to 4 pick a text, while 0 or 5 fall
            // back to the object's own text.
            const std::int32_t number = volume->getCursorTextId();
            hintLines.push_back(number >= 1 && std::size_t(number) < texts.size ? texts.at(number)
                                                                                : volume->getCursorText());
        }
    }

    // The branches above only write the local value, so the controller gets one final choice, not
    // a series of changes.
    controller->setCursor(cursor);

    CWindowManager* windows = CWindowManager::get();
    if (!windows)
        return;
    // With no character under the cursor all three fields go back to their idle values, which lets
    // the next hovered character start a new delay.
    if (hovered == -1)
    {
        windows->mThcHintShown = false;
        windows->mThcHintTimer = 0;
        windows->mThcHintTarget = -1;
    }
    else if (!windows->mThcHintShown && windows->mThcHintTimer == 0)
    {
        // The clock can stand at 0 in a fresh run: 0 means no timer.
        windows->mThcHintTimer = std::max<std::int32_t>(1, std::int32_t(Sim::getCurrentTime()));
        windows->mThcHintTarget = hovered;
        // The timer set just above is nonzero, so later refreshes over the unit do not schedule
        // the script call again.
        Con::evaluateFormatted("schedule(%d, 0, showThcHint);", thcHintDelay());
    }
}

namespace
{
// Sums the overlap with each rectangle. Where two covers overlap each other, the shared part
// counts twice, so a positive result is a measure for comparison and not an exact area. Zero still
// means that nothing is hidden. A 30 by 40 overlap adds 1200.
std::int64_t coveredArea(const RectI& block, const std::vector<RectI>& covers)
{
    std::int64_t area = 0;
    for (const RectI& cover : covers)
    {
        // Clipping changes the rectangle, so each cover gets a fresh copy of the block.
        RectI part = block;
        if (part.clipTo(cover))
            area += std::int64_t(part.extent.x) * part.extent.y;
    }
    return area;
}

// Walks down the control tree. A control that is filled or framed adds its whole rectangle and its
// children are not visited; one that is neither, or has no profile, is searched for children that
// are. An invisible control is skipped with everything in it.
void gatherCovers(const GuiControl& parent, std::vector<RectI>& covers)
{
    for (SimObject* object : parent)
    {
        const auto* child = dynamic_cast<const GuiControl*>(object);
        if (!child || !child->isVisible())
            continue;
        const GuiControlProfile* profile = child->getControlProfile();
        if (profile && (profile->mOpaque || profile->mBorder != 0))
            covers.emplace_back(child->getGlobalPosition(), child->getExtent());
        else
            gatherCovers(*child, covers);
    }
}
} // namespace

// Tries the four places in order and returns the first that is fully clear. For a 32 by 32 image
// at (100, 50) and a block of 80 by 40 they are (132, 50), (20, 50), (132, 10) and (20, 10).
Point2I GuiRTSTSCtrl::placeHintBlock(const RectI& cursor, const Point2I& extent, const RectI& bounds,
                                     const std::vector<RectI>& covers)
{
    const std::int32_t right = cursor.point.x + cursor.extent.x;
    const std::int32_t left = cursor.point.x - extent.x;
    const std::int32_t raised = cursor.point.y - extent.y;
    const Point2I candidates[] = {
        {right, cursor.point.y}, {left, cursor.point.y}, {right, raised}, {left, raised}};
    Point2I best = candidates[0];
    // Marks that no place has been measured yet, so the first one tried is always taken as the
    // best so far.
    std::int64_t bestCovered = -1;
    for (Point2I at : candidates)
    {
        // A block that would leave the view is moved back inside it.
        at.x = std::max(bounds.point.x, std::min(at.x, bounds.point.x + bounds.extent.x - extent.x));
        // The upper limit is applied first and the lower one last, so a block too large for the
        // view keeps its top visible. In a view from 0 to 100, a block 40 high at 80 moves to 60,
        // and one 120 high goes to 0.
        at.y = std::max(bounds.point.y, std::min(at.y, bounds.point.y + bounds.extent.y - extent.y));
        // The cursor's own image hides what it is moved onto, too.
        const std::int64_t covered =
            coveredArea(RectI(at, extent), covers) + coveredArea(RectI(at, extent), {cursor});
        if (covered == 0)
            return at;
        // The strict comparison lets the earlier place win a tie, which keeps the preference for
        // the right side.
        if (bestCovered < 0 || covered < bestCovered)
        {
            best = at;
            bestCovered = covered;
        }
    }
    return best;
}

// The rectangles are gathered anew on each call, in the same global coordinates as the bounds
// renderHintLines passes to placeHintBlock.
std::vector<RectI> GuiRTSTSCtrl::coveringChildren() const
{
    std::vector<RectI> covers;
    gatherCovers(*this, covers);
    return covers;
}

void GuiRTSTSCtrl::renderHintLines()
{
    CGC* controller = CGC::get();
    GuiCanvas* canvas = getRoot();
    if (!controller || !canvas || hintLines.empty() || !mProfile || !mProfile->mFont)
        return;
    // The index is checked against the array's range before use, and a slot that holds no
    // GuiCursor means that no lines are drawn.
    const std::int32_t index = controller->mCurrentCursor;
    auto* cursor = index >= 0 && index < CGC::CursorCount
                       ? dynamic_cast<GuiCursor*>(controller->mCursors[index].getPointer())
                       : nullptr;
    if (!cursor)
        return;
    (void)cursor->checkTextureHandle();
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // The block belongs just right of the cursor's picture, its lines one
    // font size apart. The panels and the text box are drawn after the
    // view, so near them, or near the view's edge, lines drawn there would
    // be hidden from the player: only then does the block move, to where
    // they leave it whole.
    Point2I extent(0, std::int32_t(hintLines.size()) * mProfile->mFontSize);
    // The block is as wide as its widest line, plus one pixel for the shadow drawn to the right of
    // the text.
    for (const String& line : hintLines)
        extent.x = std::max(extent.x, mProfile->getStringWidth(line.c_str()) + 1);
    // The mouse position is where the hot spot lies, not the image's corner. With the mouse at
    // (200, 120) and a hot spot of (4, 4), the image begins at (196, 116).
    const RectI image(mLastMousePos - cursor->getHotSpot(), cursor->getTextureSize());
    Point2I at = placeHintBlock(image, extent, RectI(getGlobalPosition(), getExtent()), coveringChildren());
    // A dark backing keeps the lines readable over blood, marked tiles and
    // bright stone alike.
    constexpr std::int32_t kPad = 3;
    // The backing reaches 3 pixels past the text on every side: a block of 100 by 36 gets one of
    // 106 by 42.
    draw->fillRect(RectI(at - Point2I(kPad, kPad), extent + Point2I(2 * kPad, 2 * kPad)), ColorI(16, 14, 12, 200));
    for (const String& line : hintLines)
    {
        // An empty line draws nothing but still takes up its height, as the extent above counted
        // it.
        if (!line.isEmpty())
        {
            // The shadow goes first, one pixel down and right, so that the text in the second
            // colour lies on top of it.
            draw->setModulationColor(mProfile->mFontColors[4]);
            (void)draw->drawText(mProfile->mFont, at + Point2I(1, 1), line.c_str());
            draw->setModulationColor(mProfile->mFontColors[5]);
            (void)draw->drawText(mProfile->mFont, at, line.c_str());
        }
        // Steps by the same font size that gave the block its height, which keeps the last line
        // inside the backing.
        at.y += mProfile->mFontSize;
    }
}
