// A knockdown: the character is thrown away from the blow, lands on the last
// free tile along the way, falls, and gives up its place in the turn order.
// The unit plays the flight and the fall from the queued commands.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "qv/character/character.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/units/rtsUnit.h"

namespace
{
/// The fly-length deck; its own name, as other decks span other ranges.
constexpr const char* FlyLengthDeck = "knockdownFlyLength";

std::int32_t drawFlyLength()
{
    CRandomSystem* random = CRandomSystem::get();
    if (!random)
        return 0;
    const String deck(FlyLengthDeck);
    if (!random->hasRNG(deck))
        random->addRNG(deck, RandomDeck(0.0f, 3.0f, 100.0f, DeckInt, nullptr));
    return std::clamp(random->getInt(deck, false), 0, 3);
}

/// The tile under a world point on a grid of the size; the tile column
/// rounds toward minus infinity, as everywhere on the map.
TilePoint tileAt(float x, float y, std::int32_t width, std::int32_t height)
{
    return {std::int32_t(std::floor(x)) + width / 2, std::int32_t(std::floor(y)) + height / 2};
}
} // namespace

TilePoint CCharacter::findKnockdownLanding(const Point3F& origin, std::int32_t flyLength) const
{
    const TilePoint own = getGridPos2D();
    if (!gGameMap || flyLength <= 0)
        return own;
    const std::int32_t width = gGameMap->getWidth();
    const std::int32_t height = gGameMap->getHeight();
    if (width <= 0 || height <= 0)
        return own;

    const RTSUnit* unit = getServerUnit(false);
    const Point3F body = unit ? unit->getPosition() : getTileCentre();
    Point3F direction(body.x - origin.x, body.y - origin.y, 0.0f);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // A blow from where the character stands pushes nowhere.
    if (!(length > 1e-4f))
        return own;
    direction.x /= length;
    direction.y /= length;

    // The landing is clamped into the map anyway; a longer flight from odd
    // item data would only push the tile arithmetic out of range.
    const float flight = float(std::min(flyLength, width + height));
    TilePoint target = tileAt(body.x + direction.x * flight, body.y + direction.y * flight, width, height);
    target.x = std::clamp(target.x, 0, width - 1);
    target.y = std::clamp(target.y, 0, height - 1);

    const Point3F start = getTileCentre();
    const float reach = std::hypot(float(target.x - own.x), float(target.y - own.y));
    TilePoint landing = own;
    for (std::int32_t step = 1; float(step) <= reach + 1e-4f; ++step)
    {
        const TilePoint tile =
            tileAt(start.x + direction.x * float(step), start.y + direction.y * float(step), width, height);
        if (!gGameMap->getPassability(tile.x, tile.y, getFloor()))
            break;
        landing = tile;
    }
    return landing;
}

void CCharacter::Knockdown(const Point3F& origin, bool fromFront, std::int32_t distance, std::int32_t turns)
{
    if (isKnockedDown())
        return;

    if (mTraceCmds)
        CIO::test("%s - clearing smooth path.", "CCharacter::Knockdown");
    getMovePath().clear();
    getSmoothPath().clear();
    clearCmds();
    clearCombatTarget();

    const std::int32_t flyLength = distance == -1 ? drawFlyLength() : distance;
    const TilePoint landing = findKnockdownLanding(origin, flyLength);
    mMoveState = MoveStateFixed;
    getSmoothPath().push_back(landing);

    if (CGC* controller = CGC::get())
        if (controller->mCombatTurn.mTurnNumber != mCombatState.actedTurn)
            controller->mCombatTurn.moveInitiativeToEnd(getID());

    const std::int32_t kind = fromFront ? 1 : 0;
    mCombatState.knockdownTurns = std::max(turns, 1);
    mCombatState.knockdownAnim = kind;

    if (RTSUnit* unit = getClientUnit(false))
    {
        if (const CInvItem* weapon = getActiveWeapon(false))
            unit->hideWeaponMeshes(*weapon);
        if (const CInvItem* shield = getShield())
            unit->hideShieldMeshes(*shield);
    }

    if (mTraceCmds)
        CIO::test("%s - adding movement cmd.", "CCharacter::Knockdown");
    unitCmd fly(unitCmd::CodeMove, unitCmd::CategoryMovement);
    fly.setParam(0, kind);
    addCmd(fly);
    addCmd(unitCmd(unitCmd::CodeUpdateBounds, unitCmd::CategoryOther));
}
