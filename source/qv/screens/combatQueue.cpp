// The combat queue strip: one card per fighter in turn order, a separator
// before the next round, wrapped into rows. Cards are pooled so that a fight
// creates controls only while the strip grows.
#include <algorithm>
#include <string>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "console/sim/simFindObject.h"
#include "core/strings/stringTable.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/core/guiControl.h"
#include "gui/game/guiProgressCtrl.h"
#include "krn_common/fbScriptLayerCtrl.h"
#include "krn_common/gameIO.h"
#include "qv/character/character.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/hudControls.h"
#include "qv/screens/windowManager.h"

namespace
{
// These values index both kQueueControlNames and mQueueControls, so the names must keep this
// order.
enum QueueControl : std::size_t
{
    Strip = 0,
    RowTemplate,
    CardTemplate,
    SeparatorTemplate,
    Storage,
};
constexpr const char* kQueueControlNames[] = {"PG_CombatQueue", "PG_CombatQueueRow", "PG_CombatQueueItem",
                                              "PG_CombatQueueSepItem", "PG_CombatQueueStorage"};
// Marks the separator's entry in place of a character id. Only ids above 0 are taken from the turn
// order, so the two cannot clash.
constexpr std::int32_t kSeparatorId = -2;

// Cards are remembered by id rather than by pointer: one deleted elsewhere is then simply not
// found. 0, the mark of a control that was not found, gives null as well.
GuiControl* controlById(SimObjectId id)
{
    return id != 0 ? dynamic_cast<GuiControl*>(Sim::lookupObjectById(id)) : nullptr;
}

// Searches the card's children at any depth; null when the name is missing or belongs to another
// type, so each caller tests the result.
template <class T>
T* descendant(GuiControl& card, const char* internalName)
{
    return dynamic_cast<T*>(card.findObjectByInternalName(StringTable::get().insert(internalName), true));
}

void showHitPoints(GuiControl& card, std::int32_t hitPoints, std::int32_t maxHitPoints)
{
    if (auto* text = descendant<GuiTextCtrl>(card, "hp"))
        text->setText((std::to_string(hitPoints) + " / " + std::to_string(maxHitPoints)).c_str());
    if (auto* bar = descendant<GuiProgressCtrl>(card, "progress"))
    {
        // The bar takes a share from 0 to 1: 15 of 60 gives 0.25. Points below zero or above the
        // maximum are held to the ends, and a maximum of 0 shows an empty bar instead of dividing
        // by it.
        const float value =
            maxHitPoints != 0 ? std::clamp(float(hitPoints) / float(maxHitPoints), 0.0f, 1.0f) : 0.0f;
        bar->setValue(std::to_string(value).c_str());
    }
}

CCharacter* listedCharacter(std::int32_t id, std::int32_t minLiveness)
{
    CGC* controller = CGC::get();
    return controller ? dynamic_cast<CCharacter*>(controller->getCharacter(id, minLiveness)) : nullptr;
}
} // namespace

namespace combat_queue
{
/// Checks the play screen for the partial updates: missing or rebuilt
/// since the controls were found, they are refused.
bool playGuiCurrent(const CWindowManager& windows, const char* operation)
{
    SimObject* playGui = Sim::lookupObject("PlayGui");
    if (!playGui)
    {
        CIO::warning("%s - failed to find PlayGUI.", operation);
        return false;
    }
    // The stored id belongs to the play screen whose controls were last found. It is -1 after a
    // search that failed, so partial updates are refused until a full update succeeds.
    if (std::int32_t(playGui->getId()) != windows.mQueuePlayGuiId)
    {
        CIO::warning("%s - outdated PlayGUI.", operation);
        return false;
    }
    return true;
}
} // namespace combat_queue

namespace
{
using Entries = std::vector<CWindowManager::CombatQueueEntry>;

Entries::iterator findShown(Entries& shown, std::int32_t characterId)
{
    return std::find_if(shown.begin(), shown.end(), [characterId](const CWindowManager::CombatQueueEntry& entry)
                        { return entry.characterId == characterId; });
}

// Hands a card back to the pool, and with it out of its row. The entry keeps its character id, as
// that tells a separator card from a fighter's when the pool is searched. The storage must not be
// null.
void park(GuiControl* storage, Entries& free, CWindowManager::CombatQueueEntry entry)
{
    if (GuiControl* card = controlById(entry.card))
        storage->addObject(card);
    free.push_back(entry);
}
} // namespace

// Rebuilds the strip from the turn order. It also finds the controls and sets mQueuePlayGuiId, on
// which the partial updates below depend.
void CWindowManager::combatQueueUpdateAll()
{
    SimObject* playGui = Sim::lookupObject("PlayGui");
    if (!playGui)
    {
        CIO::warning("%s - failed to find PlayGUI.", "CWindowManager::combatQueueUpdateAll");
        return;
    }
    // A new play screen means that the stored ids name controls of the old one, so pool and strip
    // are forgotten before the search.
    if (std::int32_t(playGui->getId()) != mQueuePlayGuiId)
    {
        mQueueFree.clear();
        mQueueShown.clear();
        mQueuePlayGuiId = -1;
        bool found = true;
        for (std::size_t i = 0; i < std::size(kQueueControlNames); ++i)
        {
            GuiControl* control = nullptr;
            // The lookup stands left of the && so that it runs for each name, even after one has
            // failed.
            found = Sim::findObject(kQueueControlNames[i], control) && found;
            mQueueControls[i] = control ? control->getId() : 0;
        }
        if (!found)
        {
            CIO::warning("%s - failed to find combat queue controls.", "CWindowManager::combatQueueUpdateAll");
            return;
        }
        mQueuePlayGuiId = std::int32_t(playGui->getId());
    }
    GuiControl* strip = controlById(mQueueControls[Strip]);
    GuiControl* storage = controlById(mQueueControls[Storage]);
    CGC* controller = CGC::get();
    if (!strip || !storage || !controller)
        return;
    if (!controller->mInCombat)
    {
        strip->setVisible(false);
        return;
    }
    strip->setVisible(true);

    // Parking the shown cards first lets the loop below reuse them, so new ones are cloned only
    // when the pool has none of the kind left.
    for (const CombatQueueEntry& entry : mQueueShown)
        park(storage, mQueueFree, entry);
    mQueueShown.clear();

    const CombatTurn& turn = controller->mCombatTurn;
    std::vector<std::int32_t> sequence;
    for (const InitiativeEntry& entry : turn.mInitiativeOrder)
        if (entry.charId > 0)
            sequence.push_back(entry.charId);
    sequence.push_back(kSeparatorId);
    // Once the round has moved on, the entries ahead of the active one leave the front and the
    // next round's order is added behind the separator. With the order 5, 7, 9, index 1 and 5
    // next, the strip reads 7, 9, separator, 5. Index 0 ends the strip at the separator.
    if (turn.mActiveIndex > 0)
    {
        sequence.erase(sequence.begin(),
                       sequence.begin() + std::min<std::ptrdiff_t>(turn.mActiveIndex, std::ptrdiff_t(sequence.size())));
        for (const InitiativeEntry& entry : turn.mNextTurnOrder)
            if (entry.charId > 0)
                sequence.push_back(entry.charId);
    }

    for (const std::int32_t id : sequence)
    {
        CCharacter* character = nullptr;
        if (id != kSeparatorId)
        {
            character = listedCharacter(id, CCharacterCommon::Alive);
            if (!character)
                continue;
        }
        const bool separator = id == kSeparatorId;
        auto pooled = std::find_if(mQueueFree.begin(), mQueueFree.end(), [separator](const CombatQueueEntry& entry)
                                   { return (entry.characterId == kSeparatorId) == separator && controlById(entry.card); });
        if (pooled == mQueueFree.end())
        {
            GuiControl* source = controlById(mQueueControls[separator ? SeparatorTemplate : CardTemplate]);
            auto* card = source ? dynamic_cast<GuiControl*>(source->deepClone()) : nullptr;
            if (!card)
                continue;
            // These two scripts depend on the layer's own id alone, so they are set once at
            // cloning; what depends on the fighter is set at each use below.
            if (!separator)
                if (auto* layer = descendant<fbScriptLayerCtrl>(*card, "script_layer"))
                {
                    const std::string layerId = std::to_string(layer->getId());
                    hud::setField(*layer, "mouseEnterScript", ("PG_CombatQueueItemOnMouseEnter(" + layerId + ");").c_str());
                    hud::setField(*layer, "mouseLeaveScript", ("PG_CombatQueueItemOnMouseLeave(" + layerId + ");").c_str());
                }
            storage->addObject(card);
            mQueueFree.push_back({card->getId(), separator ? kSeparatorId : 0});
            pooled = mQueueFree.end() - 1;
        }
        CombatQueueEntry entry = *pooled;
        mQueueFree.erase(pooled);
        entry.characterId = id;
        GuiControl* card = controlById(entry.card);
        if (character)
            if (auto* layer = descendant<fbScriptLayerCtrl>(*card, "script_layer"))
            {
                Con::evaluateFormatted("%u.charID = %d;", layer->getId(), id);
                hud::setField(*layer, "tooltip", character->getName());
                hud::setField(*layer, "mouseDownScript", ("PG_combatQueue_click(" + std::to_string(id) + ");").c_str());
                if (auto* portrait = descendant<GuiBitmapCtrl>(*layer, "portrait"))
                    portrait->setBitmap(character->getPortraitPath().c_str());
                showHitPoints(*layer, character->getHP(), character->getMaxHP());
            }
        mQueueShown.push_back(entry);
    }
    layOutCombatQueue();
}

// Spreads the shown cards over rows, reusing rows already there. It is also called after a card
// was removed or moved, so it starts from any earlier layout.
void CWindowManager::layOutCombatQueue()
{
    GuiControl* strip = controlById(mQueueControls[Strip]);
    GuiControl* storage = controlById(mQueueControls[Storage]);
    GuiControl* rowTemplate = controlById(mQueueControls[RowTemplate]);
    if (!strip || !storage || !rowTemplate || !strip->getParent())
        return;
    const std::int32_t available = strip->getParent()->getExtent().x;

    // Cards deleted behind the strip's back are forgotten.
    std::erase_if(mQueueShown, [](const CombatQueueEntry& entry) { return !controlById(entry.card); });
    // All cards leave their rows first; filling the rows then puts them in strip order, without
    // leftovers.
    for (const CombatQueueEntry& entry : mQueueShown)
        storage->addObject(controlById(entry.card));
    // A separator at the very front has no round before it, so it goes to the end: separator, 5, 7
    // becomes 5, 7, separator.
    if (!mQueueShown.empty() && mQueueShown.front().characterId == kSeparatorId)
        std::rotate(mQueueShown.begin(), mQueueShown.begin() + 1, mQueueShown.end());

    std::int32_t rows = 0;
    std::int32_t rowWidth = 0;
    std::int32_t widest = 0;
    GuiControl* row = nullptr;
    for (const CombatQueueEntry& entry : mQueueShown)
    {
        GuiControl* card = controlById(entry.card);
        const std::int32_t width = card->getExtent().x;
        // A card that would cross the right edge opens a new row: at 300 available and cards 80
        // wide, the fourth goes to row two, as 320 exceeds 300. A card wider than the space still
        // gets a row.
        if (!row || rowWidth + width > available)
        {
            // The count of rows used so far is also the index of the next; a row is cloned only if
            // the strip has none there.
            row = dynamic_cast<GuiControl*>(strip->at(std::uint32_t(rows)));
            if (!row)
            {
                row = dynamic_cast<GuiControl*>(rowTemplate->clone());
                if (!row)
                    return;
                strip->addObject(row);
            }
            row->setVisible(true);
            ++rows;
            rowWidth = 0;
        }
        rowWidth += width;
        widest = std::max(widest, rowWidth);
        row->addObject(card);
        if (entry.characterId != kSeparatorId)
            if (CCharacter* character = listedCharacter(entry.characterId, CCharacterCommon::Alive))
                _updateCombatQueueItemStatusIcons(*card, *character);
    }
    // Rows left from a longer strip are hidden, not deleted, and serve again when it grows.
    for (std::uint32_t index = std::uint32_t(rows); index < strip->size(); ++index)
        if (auto* unused = dynamic_cast<GuiControl*>(strip->at(index)))
            unused->setVisible(false);

    // Only a single row is centred: 240 of 300 starts at 30. With several rows the strip starts at
    // 0.
    const std::int32_t x = rows == 1 && widest < available ? (available - widest) / 2 : 0;
    strip->setPosition(Point2I(x, strip->getPosition().y));
}

void CWindowManager::combatQueueUpdateCharHP(std::int32_t characterId, std::int32_t hitPoints,
                                             std::int32_t maxHitPoints)
{
    if (!combat_queue::playGuiCurrent(*this, "CWindowManager::combatQueueUpdateCharHP"))
        return;
    const auto shown = findShown(mQueueShown, characterId);
    if (shown == mQueueShown.end())
        return;
    if (GuiControl* card = controlById(shown->card))
        showHitPoints(*card, hitPoints, maxHitPoints);
}

void CWindowManager::combatQueueRemoveChar(std::int32_t characterId)
{
    if (!combat_queue::playGuiCurrent(*this, "CWindowManager::combatQueueRemoveChar"))
        return;
    const auto shown = findShown(mQueueShown, characterId);
    GuiControl* storage = controlById(mQueueControls[Storage]);
    if (shown == mQueueShown.end() || !storage)
        return;
    const CombatQueueEntry entry = *shown;
    mQueueShown.erase(shown);
    park(storage, mQueueFree, entry);
    layOutCombatQueue();
}

// Takes the card out, then puts it behind afterId; -1 or an id not in the strip puts it last. With
// 5, 7, separator, 9, moving 5 after -2 gives 7, separator, 5, 9.
void CWindowManager::combatQueueMoveChar(std::int32_t characterId, std::int32_t afterId)
{
    if (!combat_queue::playGuiCurrent(*this, "CWindowManager::combatQueueMoveChar"))
        return;
    const auto shown = findShown(mQueueShown, characterId);
    if (shown == mQueueShown.end())
        return;
    const CombatQueueEntry entry = *shown;
    // The place is looked up after this erase, as an iterator taken before might no longer be
    // valid.
    mQueueShown.erase(shown);
    // -2 names the separator: the card then leads the next round.
    auto after = afterId == -1 ? mQueueShown.end() : findShown(mQueueShown, afterId);
    mQueueShown.insert(after == mQueueShown.end() ? after : after + 1, entry);
    layOutCombatQueue();
}

void CWindowManager::combatQueueUpdateMarker(std::int32_t characterId, bool shown)
{
    if (!combat_queue::playGuiCurrent(*this, "CWindowManager::combatQueueUpdateMarker"))
        return;
    const auto entry = findShown(mQueueShown, characterId);
    GuiControl* card = entry == mQueueShown.end() ? nullptr : controlById(entry->card);
    auto* marker = card ? descendant<GuiBitmapCtrl>(*card, "combat_marker") : nullptr;
    if (!marker)
        return;
    if (shown)
    {
        CGC* controller = CGC::get();
        const CCharacterCommon* pc = controller ? controller->GetPC(false) : nullptr;
        const CCharacterCommon* character = listedCharacter(characterId, CCharacterCommon::Removed);
        // An ally is the player's character itself or a member of the same party; -1 means no
        // party, so two characters without one are not allies. With either unknown the enemy
        // marker is used.
        bool ally = false;
        if (pc && character)
            ally = character == pc || (pc->getPartyID() != -1 && character->getPartyID() == pc->getPartyID());
        marker->setBitmapHandle(ally ? mAllyMarkerTexture : mEnemyMarkerTexture);
    }
    marker->setVisible(shown);
}

void CWindowManager::combatQueueUpdateStatusIcons(CCharacterCommon& character)
{
    if (!combat_queue::playGuiCurrent(*this, "CWindowManager::combatQueueUpdateStatusIcons"))
        return;
    const auto entry = findShown(mQueueShown, character.getID());
    if (GuiControl* card = entry == mQueueShown.end() ? nullptr : controlById(entry->card))
        _updateCombatQueueItemStatusIcons(*card, character);
}

// Brings the icon row in line with the character's state in three steps: reuse the icons present,
// delete the surplus, create what is missing. A character that is no CCharacter ends with none.
void CWindowManager::_updateCombatQueueItemStatusIcons(GuiControl& card, CCharacterCommon& common)
{
    auto* container = descendant<GuiControl>(card, "status_icon_container");
    if (!container)
    {
        CIO::warning("%s - array container for status icons not found!",
                     "CWindowManager::_updateCombatQueueItemStatusIcons");
        return;
    }
    GameLanguage* language = GameLanguage::get();
    const GameLanguage::StringCollection* tooltips =
        language ? &language->getStringCollection(String("Status Effect Icon Tooltips")) : nullptr;
    // Tooltips are looked up by icon number, so a collection of another size is dropped whole
    // rather than read past its end or out of step; icons then get no new tooltip.
    if (tooltips && tooltips->entries.size() != std::size_t(StatusIconCount))
    {
        CIO::warning("%s - \"Status Effect Icon Tooltips\" string collection size is different from sitCount",
                     "CWindowManager::_updateCombatQueueItemStatusIcons");
        tooltips = nullptr;
    }

    std::vector<std::int32_t> icons;
    if (auto* character = dynamic_cast<CCharacter*>(&common))
    {
        const CombatState& state = character->getCombatState();
        bool armourDamaged = false;
        const ItemList& equipment = character->getEquipment();
        for (std::size_t slot = 0; slot < equipment.size(); ++slot)
            armourDamaged = armourDamaged ||
                            (equipment[slot].isValid() && equipment[slot].properties[CInvItem::PropDamageTaken] > 0);
        bool statPenalty = false;
        for (std::int32_t stat = 0; stat < 6; ++stat)
            statPenalty = statPenalty || character->getStatEntry(stat)->penalty > 0;
        // The order of this table is the order of the icons, and the number picks texture and
        // tooltip: a burning and netted fighter gets 2 and 4, in that order.
        const std::pair<bool, std::int32_t> conditions[] = {
            {!state.bleeding.empty(), 1}, {state.burnTurns > 0, 2},     {state.crippledTurns > 0, 3},
            {state.nettedTurns > 0, 4},   {!state.poison.empty(), 5},   {!state.antidote.empty(), 7},
            {armourDamaged, 0},           {statPenalty, 6},             {state.berserkTurns > 0, 9},
            {state.neuroTurns > 0, 8},
        };
        for (const auto& [active, index] : conditions)
            if (active)
                icons.push_back(index);
    }
    const auto tooltipOf = [tooltips](std::int32_t index)
    { return tooltips ? tooltips->entries[std::size_t(index)] : String(); };

    std::size_t child = 0;
    for (; child < icons.size() && child < container->size(); ++child)
    {
        auto* icon = dynamic_cast<GuiBitmapCtrl*>(container->at(std::uint32_t(child)));
        if (!icon)
        {
            CIO::warning("%s - found a non-bitmap control.", "CWindowManager::_updateCombatQueueItemStatusIcons");
            return;
        }
        icon->setBitmapHandle(mStatusTextures[icons[child]]);
        if (tooltips)
            hud::setField(*icon, "tooltip", tooltipOf(icons[child]).c_str());
    }
    // Deletes from the end, so the icons just set stay in place.
    while (container->size() > icons.size())
        container->at(container->size() - 1)->deleteObject();
    for (; child < icons.size(); ++child)
    {
        auto* icon = new GuiBitmapCtrl;
        hud::setField(*icon, "ihMouseDown", "1");
        hud::setField(*icon, "ihMouseUp", "1");
        // The icon is registered before it joins the container; if that fails, the rest are left
        // out.
        if (!icon->addToSim())
            return;
        icon->setBitmapHandle(mStatusTextures[icons[child]]);
        if (tooltips)
            hud::setField(*icon, "tooltip", tooltipOf(icons[child]).c_str());
        container->addObject(icon);
    }
}
