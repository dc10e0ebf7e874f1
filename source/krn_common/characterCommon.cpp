// The character's identity, liveness, units, items and keyed values; the
// queue, the position and the script bridge have their own files.
#include "krn_common/characterCommon.h"

#include <cstdio>
#include <cstring>

#include "krn_common/gameBuilding.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "qv/partySystem.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneContainer.h"

CCharacterCommon::CCharacterCommon()
{
    // The list has its full length from the start, because findItem and extIndexToItem index each
    // slot without checking the size.
    mEquipment.resize(EquipmentSlots);
}

CCharacterCommon::~CCharacterCommon()
{
    // The character owns the spare proxy. One that is registered with the simulation has to leave
    // through deleteObject; one that never was is deleted directly.
    if (mSpareProxy)
    {
        if (mSpareProxy->isProperlyAdded())
            mSpareProxy->deleteObject();
        else
            delete mSpareProxy;
        mSpareProxy = nullptr;
    }
}

void CCharacterCommon::setName(const char* name)
{
    // Cut to the field's size, as a formatted copy would, without the formatting.
    const std::size_t length = name ? strnlen(name, sizeof(mName) - 1) : 0;
    // A null name has length 0 and copies nothing from "", since memcpy wants a valid pointer even
    // for no bytes. The length is at most one less than the field, so the terminator below fits.
    std::memcpy(mName, name ? name : "", length);
    mName[length] = 0;
}

// A dead character still counts as present while either copy of its unit exists.
bool CCharacterCommon::isRemoved() const
{
    return isDead() && !mServerUnit && !mClientUnit;
}

// Three steps: Alive; Present for a dead character that still has a unit; Removed once both units
// are gone.
std::int32_t CCharacterCommon::getLiveness() const
{
    if (isAlive())
        return Alive;
    return isRemoved() ? Removed : Present;
}

RTSUnit* CCharacterCommon::getServerUnit(bool report) const
{
    if (!mServerUnit && report)
        CIO::warning("%s - could not find corresponding server unit for character %s (%d).",
                     "CCharacterCommon::getServerUnit", mName, mId);
    return mServerUnit;
}

RTSUnit* CCharacterCommon::getClientUnit(bool report) const
{
    if (!mClientUnit && report)
        CIO::error("%s - could not find corresponding client unit for character %s (%d).",
                   "CCharacterCommon::getClientUnit", mName, mId);
    return mClientUnit;
}

// Prefers the client unit and falls back to the server one; null when the character has neither.
RTSUnit* CCharacterCommon::getAnyUnit(bool report) const
{
    if (mClientUnit)
        return mClientUnit;
    if (mServerUnit)
        return mServerUnit;
    getServerUnit(true);
    if (report)
        CIO::error("%s - no unit is attached to character %d", "CCharacterCommon::getAnyUnit", mId);
    return nullptr;
}

// Does nothing without a server unit, even when a client unit exists, or while the chosen unit is
// in no scene container.
void CCharacterCommon::refreshUnit()
{
    RTSUnit* unit = mClientUnit ? mClientUnit : mServerUnit;
    if (!unit || !mServerUnit || !unit->getContainer())
        return;
    // The visibility test casts rays through the container: inside one of
    // its queries the unit does the work on its next tick instead.
    if (unit->getContainer()->isSearchInProgress())
    {
        // The flag goes on the server unit even when it is the client unit's container that is
        // busy.
        mServerUnit->mRefreshPending = true;
        return;
    }
    updateVisibility();
    refreshFollowCmds();
}

// Takes the character off the map in an order that matters: the occupant test and the saved id
// both need mId, so it is forgotten last.
void CCharacterCommon::removeFromMap(bool forgetId)
{
    if (gGameMap)
    {
        // The tile is cleared only if it still names this character; another occupant that has
        // since taken it stays.
        const CGameMap::Occupant occupant = gGameMap->getOccupant(mTile.x, mTile.y, mTile.floor);
        if (occupant.type == CGameMap::OccupantCharacter && occupant.id == mId)
            gGameMap->clearOccupant(mTile.x, mTile.y, mTile.floor);
    }
    mHitPoints = 0;
    if (mServerUnit)
    {
        if (mServerUnit->isProperlyAdded())
            mServerUnit->deleteObject();
        else
            delete mServerUnit;
        // Both pointers are dropped together, so that neither getter returns a unit after the
        // server one is gone. The client unit is not deleted from here.
        mServerUnit = nullptr;
        mClientUnit = nullptr;
    }
    // From here on this field holds the character's id and not a coordinate, until resetMapState
    // or a new position overwrites it. It is saved before mId can become -1.
    mPrevTile.x = mId;
    if (forgetId)
        mId = -1;
}

// The client side can get null even inside a building, when the building has no ghost, so callers
// must test the result.
GameBuilding* CCharacterCommon::getMyBuilding(bool serverSide) const
{
    // Outside every building there is no ghost to look for either.
    if (serverSide || !mBuilding)
        return mBuilding;
    GameBuilding* ghost = mBuilding->getClientBuilding();
    if (!ghost)
        CIO::warning("%s - GameBuilding's ClientObject is NULL", "CCharacterCommon::getMyBuilding");
    return ghost;
}

// Changes the character's own fields and leaves the map's occupant alone. removeFromMap finds the
// occupied tile through mTile, so it has to run before this.
void CCharacterCommon::resetMapState()
{
    mTile = TilePos{};
    mPrevTile = TilePos{};
    mSpawnTile = TilePos{-1, -1, -1};
    mSpawnFacing = 0.0f;
    mMoveState = 0;
    mMoveCounter = 0;
    mMoveFlags[0] = true;
    mMoveFlags[1] = false;
    mMoveFlags[2] = false;
    mMoveFlags[3] = true;
    mLastBuildingCheck = {-1, -1};
    mBuilding = nullptr;
}

// A key that was never set reads as 0, the same as one set to 0.
std::int32_t CCharacterCommon::getKeyedValue(std::int32_t key) const
{
    for (const auto& [k, v] : mKeyedValues)
        if (k == key)
            return v;
    return 0;
}

// Returns the entry's position in the list. Setting keys 5 and 9 on an empty list gives 0 and 1;
// setting 5 again overwrites its value and gives 0. Positions hold until clearKeyedValues.
std::int32_t CCharacterCommon::setKeyedValue(std::int32_t key, std::int32_t value)
{
    for (std::size_t i = 0; i < mKeyedValues.size(); ++i)
        if (mKeyedValues[i].first == key)
        {
            mKeyedValues[i].second = value;
            return static_cast<std::int32_t>(i);
        }
    mKeyedValues.emplace_back(key, value);
    return static_cast<std::int32_t>(mKeyedValues.size() - 1);
}

void CCharacterCommon::clearKeyedValues()
{
    mKeyedValues.clear();
    mKeyedWord = 0;
}

// ---- Items --------------------------------------------------------------------

void CCharacterCommon::addInvItem(const CInvItem& item)
{
    // Added before the callback, so a script that looks at the inventory already finds the item.
    mInventory.add(item);
    // Large enough for the longest text: 10 digits, the comma and space, 11 characters for a
    // negative count and the terminator make 24. The count passed is the one added, not the new
    // total.
    char arguments[32];
    std::snprintf(arguments, sizeof(arguments), "%u, %d", item.id, item.count);
    callCharCallback("onAddItem", arguments);
}

void CCharacterCommon::removeInvItem(const CInvItem& item)
{
    mInventory.remove(item);
}

// Gives the count of the first entry with this id and does not add up several. Entries of 3 and 2
// for the same id give 3.
std::int32_t CCharacterCommon::getItemCount(std::uint32_t itemId) const
{
    for (const CInvItem& entry : mInventory.mItems)
        if (entry.id == itemId)
            return entry.count;
    return 0;
}

std::int32_t CCharacterCommon::getItemCountExact(const CInvItem& item) const
{
    for (const CInvItem& entry : mInventory.mItems)
        if (entry.sameItem(item))
            return entry.count;
    return 0;
}

// Returns an extended index: equipment slots count down from -1, inventory entries up from 0. A
// match in slot 2 gives -3, one in the fourth inventory entry gives 3. Equipment is searched
// first, so a worn item wins over a carried one.
std::int32_t CCharacterCommon::findItem(std::function<bool(const CInvItem&)> predicate) const
{
    // Taken over so that whatever the predicate holds ends with the walk.
    const std::function<bool(const CInvItem&)> accepts = std::move(predicate);
    // Every slot up to the match is offered, empty ones included, so the predicate must cope with
    // an empty item.
    for (std::int32_t slot = 0; slot < EquipmentSlots; ++slot)
        if (accepts(mEquipment[std::size_t(slot)]))
            return -1 - slot;
    for (std::size_t i = 0; i < mInventory.size(); ++i)
        if (accepts(mInventory[i]))
            return static_cast<std::int32_t>(i);
    return NoItem;
}

std::int32_t CCharacterCommon::findItemIndex(std::uint32_t itemId) const
{
    return findItem([itemId](const CInvItem& item) { return item.id == itemId; });
}

// Reverses findItem's numbering: -3 becomes slot 2. The pointer leads into the live list, so don't
// keep it across a change to the items.
CInvItem* CCharacterCommon::extIndexToItem(std::int32_t extIndex)
{
    // The size is cast to a signed type because a comparison with an unsigned one would turn -1
    // into a huge number and reject the equipment slots.
    if (extIndex >= -EquipmentSlots && extIndex < static_cast<std::int64_t>(mInventory.size()))
        return extIndex < 0 ? &mEquipment[std::size_t(-1 - extIndex)] : &mInventory[std::size_t(extIndex)];
    CIO::warning("%s - wrong extended index %d.", "CCharacterCommon::extIndexToItem", extIndex);
    return nullptr;
}

bool CCharacterCommon::sameInventory(const CCharacterCommon& other) const
{
    return mEquipment == other.mEquipment && mInventory == other.mInventory;
}

bool CCharacterCommon::listHasItem(const ItemList& list, std::uint32_t itemId)
{
    for (const CInvItem& entry : list.mItems)
        if (entry.id == itemId)
            return true;
    return false;
}

bool CCharacterCommon::listHasItemExact(const ItemList& list, const CInvItem& item)
{
    for (const CInvItem& entry : list.mItems)
        if (entry.sameItem(item))
            return true;
    return false;
}

// An inventory entry with count 0 does not count as having the item, while in the equipment a
// matching id is enough whatever its count.
bool CCharacterCommon::hasItem(std::uint32_t itemId) const
{
    return getItemCount(itemId) != 0 || listHasItem(mEquipment, itemId);
}

bool CCharacterCommon::hasItemExact(const CInvItem& item) const
{
    return getItemCountExact(item) != 0 || listHasItemExact(mEquipment, item);
}

// ---- Iterator -------------------------------------------------------------------

CharacterIterator::CharacterIterator(Position first, Position end, std::int32_t minLiveness)
    : mEnd(first == end), mMinLiveness(minLiveness), mFirst(first), mCurrent(first), mEndPos(end),
      mCurrentChar(first != end ? *first : nullptr)
{
}

// The first call tests the first element itself, later calls start one past the current. Over
// dead, alive, alive with dead ones filtered out, it stops at the second, then the third, then
// returns false. On false the current character stays the last one found, so callers must go by
// the result.
bool CharacterIterator::next()
{
    if (mFirst == mEndPos)
        return false;
    Position at = mStarted ? mCurrent + 1 : mCurrent;
    mStarted = true;
    for (; at < mEndPos; ++at)
        if (qualifies(at))
        {
            mCurrent = at;
            mCurrentChar = *at;
            return true;
        }
    mEnd = true;
    return false;
}

// Walks back to the nearest element that qualifies. When there is none, the position and the
// current character stay as they were.
bool CharacterIterator::prev()
{
    if (mFirst == mEndPos || mCurrent == mFirst)
        return false;
    for (Position at = mCurrent; at != mFirst;)
    {
        --at;
        if (qualifies(at))
        {
            mCurrent = at;
            mCurrentChar = *at;
            // Stepping back onto an element takes the iterator out of its end state.
            mEnd = false;
            return true;
        }
    }
    return false;
}

void CharacterIterator::reset()
{
    mCurrent = mFirst;
    mStarted = false;
    mEnd = mFirst == mEndPos;
    mCurrentChar = mEnd ? nullptr : *mFirst;
    // In mode 1 the iterator moves straight to the first qualifying element. Otherwise the current
    // character is simply the first in the list, not yet tested for liveness, until next is
    // called.
    if (mMode == 1 && !mEnd)
        next();
}

// -1 stands both for a character without a party and for a missing party system.
std::int32_t CCharacterCommon::getPartyRole() const
{
    if (mPartyId == -1)
        return -1;
    CPartySystem* parties = CPartySystem::get();
    return parties ? parties->getMemberPartyRole(mId, mPartyId) : -1;
}
