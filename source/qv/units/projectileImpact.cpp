// What a projectile's impact does: the victim's hit, block or shield with
// its sound and effects, the area damage of black powder and thrown acid,
// the fire of liquid fire that drives creatures off the burning tiles, and
// the miss of an attack that found nobody.
#include <cmath>
#include <cstdio>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/randomSystem.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/moveOptions.h"
#include "qv/screens/windowManager.h"
#include "qv/units/audioSystem.h"
#include "qv/units/projectileData.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Prefix of the log lines, also used by the methods onCollision calls.
constexpr const char* kOnCollision = "Projectile::onCollision";
// An attack of this type deals no direct hit in resolveVictim; any damage comes from
// applyAreaEffects.
constexpr std::int32_t kCursorCentric = 1;
constexpr std::int32_t kMultiProjectile = 4;
constexpr std::int32_t kHitSoundKind = 3;
/// Item property 6 of an acid weapon: 2 is a thrown flask.
constexpr std::int32_t kAcidDeliveryProperty = 6;
constexpr std::int32_t kThrownAcid = 2;
/// A tile kept for a fleeing character until the impact is over.
constexpr std::int32_t kReservedOccupant = -2;
constexpr std::int32_t kPassTestIgnorePrefabs = 3;
/// Status counts that never run out are cut off here rather than hang.
constexpr std::int32_t kMaxStatusSteps = 1000;

/// Where the entries of an area function land: the centre tile and floor.
struct ImpactCentre
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t floor = 0;
};

/// Points far off any map land off it rather than overflow.
constexpr float kFarOffMap = 1.0e6f;

// Turns a world point into tile indices, with the world's origin at the middle of the map. Without
// a map it returns zeros, and impactTileOnMap then refuses each tile built from them.
ImpactCentre impactCentreOf(const Point3F& point)
{
    ImpactCentre centre;
    if (!gGameMap)
        return centre;
    const auto toTile = [](float coordinate, std::int32_t size)
    {
        // Written as a negated comparison so that NaN, which fails any comparison, also gives -1
        // instead of reaching the integer conversion.
        if (!(std::fabs(coordinate) < kFarOffMap))
            return std::int32_t(-1);
        // Conversion to an integer cuts towards zero, so negative values are shifted first. On a
        // map 64 wide, 0.4 gives tile 32 and -0.4 gives tile 31; without the shift both would
        // share tile 32.
        return std::int32_t(coordinate < 0.0f ? coordinate - 1.0f : coordinate) + size / 2;
    };
    centre.x = toTile(point.x, gGameMap->getWidth());
    centre.y = toTile(point.y, gGameMap->getHeight());
    // The point is raised a little before the lookup, so an impact lying on a floor's surface is
    // looked up from just above it.
    centre.floor = gGameMap->getFloorByHeight(Point3F(point.x, point.y, point.z + 0.3f));
    return centre;
}

// Takes wide integers so that callers can test a sum before narrowing it. A true answer also means
// gGameMap is not null.
bool impactTileOnMap(std::int64_t x, std::int64_t y)
{
    return gGameMap && x >= 0 && y >= 0 && x < gGameMap->getWidth() && y < gGameMap->getHeight();
}

/// The entry's tile; an area function's offsets are script data and may be
/// anything, so the sum is taken wide and kept only on the map.
bool areaTileOf(const ImpactCentre& centre, const TileOffset& entry, TilePos& tile)
{
    // In 32 bits a centre of 10 plus an offset of 2147483647 would overflow; taken wide, it is
    // simply off the map.
    const std::int64_t x = std::int64_t(centre.x) + entry.x;
    const std::int64_t y = std::int64_t(centre.y) + entry.y;
    if (!impactTileOnMap(x, y))
        return false;
    // The floor is the impact's own. The floor member of an entry is not used here, because
    // applyAreaEffects reads it as the tile's strength.
    tile = TilePos{std::int32_t(x), std::int32_t(y), centre.floor};
    return true;
}

/// The living character standing on the tile, or null.
CCharacter* livingOccupant(std::int32_t x, std::int32_t y, std::int32_t floor)
{
    // Goes from the map's occupant record to the character, testing the bounds first since the map
    // is asked by raw coordinates. A tile held by anything but a character gives null.
    CGC* game = CGC::get();
    if (!game || !impactTileOnMap(x, y) ||
        gGameMap->getTileOccupantType(x, y, floor) != CGameMap::OccupantCharacter)
        return nullptr;
    return dynamic_cast<CCharacter*>(
        game->getCharacter(gGameMap->getTileOccupantId(x, y, floor), CCharacterCommon::Alive));
}

// Position and axis are set before the emitter starts. A slot outside the unit's array is ignored,
// which also covers the -1 of an unset index.
void startEmitterSlot(RTSUnit& unit, std::int32_t slot, const Point3F& position, const Point3F& direction)
{
    if (slot < 0 || slot >= RTSUnit::EmitterSlotCount)
        return;
    RTSUnit::EmitterSlot& emitter = unit.mEmitters[slot];
    emitter.position = position;
    emitter.axis = direction;
    emitter.start();
}

// Looks for an object field of that name first and falls back to the script global with a dollar
// sign in front, as in $gridFireSidePrefab. The result may be empty, which the caller checks.
String gridFirePrefab(const char* name)
{
    const char* text = Con::getObjectFieldPathText(name);
    if (text && *text)
        return String(text);
    char variable[64];
    std::snprintf(variable, sizeof(variable), "$%s", name);
    return String(Con::getVariableText(variable));
}

/// Runs out the statuses that would keep a fleeing creature in place.
void runOutHoldingStatuses(CCharacter& character)
{
    // A reference, so the loop conditions see what each processing call changes. Knockdown runs
    // until exactly zero, thus also from a negative count, while the other three run only while
    // positive.
    CombatState& state = character.getCombatState();
    for (std::int32_t i = 0; state.knockdownTurns != 0 && i < kMaxStatusSteps; ++i)
        character.processKnockdown(false);
    for (std::int32_t i = 0; state.impaledTurns > 0 && i < kMaxStatusSteps; ++i)
        character.processImpale();
    for (std::int32_t i = 0; state.chokingTurns > 0 && i < kMaxStatusSteps; ++i)
        character.processChoking();
    for (std::int32_t i = 0; state.immobilizedTurns > 0 && i < kMaxStatusSteps; ++i)
        character.processImmobilize();
}

/// The tile a creature backs away to from the fire, or false.
bool escapeTileOf(const CCharacter& character, TilePos& escape)
{
    // The way back is the tile minus the one in front: standing on (5,5) and facing (6,5) gives
    // (4,5).
    const TilePos& tile = character.getGridPos();
    const TilePoint front = character.getFrontTile();
    const std::int32_t dx = tile.x - front.x;
    const std::int32_t dy = tile.y - front.y;
    TilePos candidates[2] = {{tile.x + dx, tile.y + dy, tile.floor}, {tile.x + dx, tile.y + dy, tile.floor}};
    if (dx != 0 && dy != 0)
    {
        // A creature facing diagonally backs off to one of two straight neighbours, tried in
        // random order. From (5,5) facing (6,6) these are (5,4) and (4,5).
        const bool keepY = (CRandomSystem::draw() & 1) != 0;
        candidates[0] = keepY ? TilePos{tile.x, tile.y + dy, tile.floor} : TilePos{tile.x + dx, tile.y, tile.floor};
        candidates[1] = keepY ? TilePos{tile.x + dx, tile.y, tile.floor} : TilePos{tile.x, tile.y + dy, tile.floor};
    }
    // On failure escape is left untouched, so the caller must look at the returned value before
    // using it.
    for (const TilePos& candidate : candidates)
        if (impactTileOnMap(candidate.x, candidate.y) && gGameMap->getPassability(candidate))
        {
            escape = candidate;
            return true;
        }
    return false;
}

/// A victim of the area dies of the hit or turns on the one who threw it.
void finishAreaVictim(CCharacter& character, HitData& hit, CCharacter* attacker)
{
    // Must follow onHit, since it is the hit that decides which way this goes.
    if (character.isDead())
        character.onDeath(hit, true, String());
    else
        character.onAttacked(attacker);
}
} // namespace

// Settles the impact on the client: first the character struck, then the area, then the miss if
// nobody was tried, and last the script callback. The first two clear mAttackSet once they have
// dealt with the attack, which keeps the miss from being reported as well.
void Projectile::onCollision(const Point3F& point, const Point3F& normal, SceneObject* object)
{
    if (isServerObject())
        return;
    CIO::test("%s - collided against %s.", kOnCollision, object ? "object" : "virtual collision");
    if (object)
    {
        const char* name = object->getName().c_str();
        CIO::test("%s - hit object class: %s.", kOnCollision, object->getClassName());
        // A null name is replaced with an empty text, because printing null through %s is
        // undefined.
        CIO::test("%s - hit object name: %s.", kOnCollision, name ? name : "");
        CIO::test("%s - hit object ID: %d.", kOnCollision, std::int32_t(object->getId()));
    }

    if (mAttack)
    {
        CCharacter* victim = nullptr;
        if (auto* unit = dynamic_cast<RTSUnit*>(object))
            if (CGC* game = CGC::get())
                victim = dynamic_cast<CCharacter*>(game->getCharacter(unit->mCharId, CCharacterCommon::Removed));
        // The lookup can return a character who is no longer alive, so that is tested here.
        // Without an attacker the direct hit is left out, but the area effects still apply.
        if (mAttack->mAttacker && victim && victim->isAlive())
            resolveVictim(*victim, point, normal);
        applyAreaEffects(point);
        reportMissIfNoVictim();
    }

    // Comes last because the script may delete the projectile; no member is touched afterwards,
    // and simulate checks for the deletion.
    if (object && mProjectileData)
        mProjectileData->raiseOnCollision(this, object, mFadeValue, point, normal);
}

// Settles the attack on the character struck. It uses the result lookAhead stored in flight, or
// rolls now if the shot met someone not seen before. A shield hit passes through both the block
// part and the damage part; a plain block or a dodge does no damage.
void Projectile::resolveVictim(CCharacter& victim, const Point3F& point, const Point3F& normal)
{
    AttackObject& attack = *mAttack;
    CCharacter* attacker = attack.mAttacker;
    const CInvItem weapon = attack.mWeapon;
    CGC* game = CGC::get();

    const std::int32_t victimId = victim.getID();
    // Both flags are read before tryToHit, which may itself store a result and so hide that this
    // victim was new.
    const bool rolled = attack.hasAttackAttemptResult(victimId);
    const bool reacted = rolled && attack.isReactedToAttackAttempt(victimId);
    const std::int32_t result =
        rolled ? attack.getAttackAttemptResult(victimId) : attack.tryToHit(&victim, false).result;
    const AttackData* data = game ? game->getAttackData(attack.mAttackIndex) : nullptr;
    const bool cursorCentric = data && data->attackType == kCursorCentric;
    const bool landed = result == AttackObject::Hit || result == AttackObject::HitShield;
    HitData hit;
    // Gathered before acid can remove the shield further down, so the figures are for the victim
    // as they stood when struck. For a block or a dodge the hit data keeps its defaults.
    if (landed && !cursorCentric)
        victim.gatherHitInfo(hit, attack);
    RTSUnit* unit = victim.getClientUnit(false);

    // A dodge decided at the impact itself, by someone the shot met before
    // they could react to it in flight (a dodged shot flying on into the one
    // behind), is reported as one seen coming is.
    if (result == AttackObject::Dodge && !reacted && attacker && game)
    {
        if (victim.isKnockedDown())
            game->reportMiss(attacker, &victim);
        else
            game->reportDodge(attacker, &victim, false);
    }

    if (result == AttackObject::HitShield || result == AttackObject::Block)
    {
        if (unit)
            startEmitterSlot(*unit, RTSUnit::SparksSlot, point, normal);
        // A special weapon makes no hit sound here and logs no block, except acid, which does log
        // one.
        const bool special = weapon.isSpecialWeapon();
        if (!special)
        {
            RTSUnit* attackerUnit = attacker ? attacker->getServerUnit() : nullptr;
            if (!attackerUnit)
                CIO::warning("%s - couldn't find attacker unit.", kOnCollision);
            else
            {
                // The sound is picked by the weapon's hit type and played on the attacker's server
                // unit, not on the victim.
                AudioRequest request(AudioRequest::KindHit, kHitSoundKind);
                request.keys[1] = weapon.getHitType();
                CAudioSystem* audio = CAudioSystem::get();
                SFXTrack* track = audio ? audio->getAudio(request, -1) : nullptr;
                if (track)
                    attackerUnit->playSlotSound(0, track);
                else
                    CIO::warning("%s - couldn't play hit sound.", kOnCollision);
            }
        }
        std::int32_t shieldSlot = -1;
        if (weapon.isAcidWeapon())
            if (CInvItem* shield = victim.getShield(&shieldSlot))
            {
                // Copied because clearSlot empties the slot this pointer leads into. The stats are
                // refreshed after that, so they are reckoned without the shield.
                const CInvItem melted = *shield;
                // The fighter's weapon and shield choice no longer holds.
                victim.mActionArmorSelected = false;
                if (unit)
                    unit->hideShieldMeshes(melted);
                victim.clearSlot(shieldSlot);
                victim.refreshStats();
                // The interface is redrawn only when the victim is a controlled character.
                if (victim.isControlled())
                    if (CWindowManager* windows = CWindowManager::get())
                        windows->updateInterface(false, false);
                if (game && data)
                    game->reportAttackEffect(attacker, victim, "acid_shield",
                                             hit.critical ? data->criticalEffects : data->effects, hit, 0);
            }
        // Acid melting a shield still logs the block it met.
        if ((!special || weapon.isAcidWeapon()) && game)
            game->reportBlock(attacker, &victim, hit.damage, hit.dr, result == AttackObject::Block);
    }

    if (landed && !cursorCentric)
    {
        // Damage comes first, and death is handled only if this hit left the victim dead.
        victim.onHit(hit, true);
        if (victim.isDead())
            victim.onDeath(hit, true, String());
        if (unit)
        {
            // A bolas hit with the head tag hides what the victim holds; the special meshes are
            // updated for any bolas hit.
            if (weapon.isBolas())
            {
                if (data && data->hasTag(AttackData::TagBolasHead))
                {
                    if (const CInvItem* held = victim.getActiveWeapon(false))
                        unit->hideWeaponMeshes(*held);
                    if (const CInvItem* shield = victim.getShield())
                        unit->hideShieldMeshes(*shield);
                }
                unit->updateSpecialMeshes();
            }
            if (hit.damage > 0 && mDamageEmitterIdx != -1)
            {
                // Points from the impact back to where the shot began: from (0,0,1) to (3,0,1) the
                // axis is (-1,0,0). A zero length is left alone to avoid dividing by zero.
                Point3F back = mStartPosition - point;
                const float length = back.length();
                if (length > 0.0f)
                    back /= length;
                startEmitterSlot(*unit, mDamageEmitterIdx, point, back);
            }
            if (mImpactEmitterIdx != -1)
                startEmitterSlot(*unit, mImpactEmitterIdx, point, Point3F(0.0f, 0.0f, 1.0f));
        }
    }
    // The attack is spent: reportMissIfNoVictim stays silent, and a later simulate step would skip
    // its attack part.
    mAttackSet = false;
}

// Black powder and thrown acid strike whoever stands on the affected tiles. Liquid fire also sets
// the tiles alight and drives some creatures away. It runs whether or not a character was struck
// directly, and returns at once for other weapons, leaving mAttackSet as it was.
void Projectile::applyAreaEffects(const Point3F& point)
{
    AttackObject& attack = *mAttack;
    const CInvItem weapon = attack.mWeapon;
    // The property is read only for an acid weapon, since for others its number need not mean the
    // same.
    const bool thrownAcid =
        weapon.isAcidWeapon() && weapon.properties[kAcidDeliveryProperty] == kThrownAcid;
    const bool liquidFire = weapon.isLiquidFireWeapon();
    if (!weapon.isBlackPowderWeapon() && !liquidFire && !thrownAcid)
        return;

    std::vector<TileOffset> tiles = weapon.getAreaAttackTiles(attack.mAttackIndex);
    if (tiles.empty())
    {
        CIO::warning("%s - couldn't find specific getAreaAttackTiles function! Weapon will affect only one tile.",
                     kOnCollision);
        // Without an area function the centre tile alone is affected, with 100 as its strength.
        tiles.push_back({0, 0, 100});
    }
    const ImpactCentre centre = impactCentreOf(point);
    const TilePos centreTile{centre.x, centre.y, centre.floor};

    if (!liquidFire)
    {
        for (const TileOffset& entry : tiles)
        {
            TilePos tile;
            CCharacter* character =
                areaTileOf(centre, entry, tile) ? livingOccupant(tile.x, tile.y, tile.floor) : nullptr;
            if (!character)
                continue;
            // The area formula reads the entry's strength while it gathers.
            Con::setVariableInt("$tile_effect_value", entry.floor);
            // The script variable is removed right after gathering, so no later formula picks up
            // this tile's strength.
            HitData hit;
            character->gatherHitInfo(hit, attack);
            (void)Con::removeVariable("$tile_effect_value");
            // Judged from the centre of the impact rather than from the attacker, and set after
            // gathering so that it is the value onHit sees.
            hit.fromBehind = character->isTileBehind(centreTile);
            character->onHit(hit, true);
            finishAreaVictim(*character, hit, attack.mAttacker);
        }
        mAttackSet = false;
        return;
    }

    const String central = gridFirePrefab("gridFireCentralPrefab");
    const String side = gridFirePrefab("gridFireSidePrefab");
    CGC* game = CGC::get();
    // Both prefabs are needed before any fire is placed. If one is missing, the creatures on the
    // tiles are still hurt below.
    if (central.isEmpty() || side.isEmpty())
        CIO::warning("%s - couldn't get prefab files, grid fire wasn't created.", kOnCollision);
    else if (game)
        for (const TileOffset& entry : tiles)
        {
            TilePos tile;
            if (!areaTileOf(centre, entry, tile))
                continue;
            const bool middle = entry.x == 0 && entry.y == 0;
            float rotation = 0.0f;
            if (!middle)
            {
                // The angle is measured from the y axis and brought into the range from 0 to a
                // full turn: offset (1,0) gives about 1.57, and (-1,0) gives -1.57, which becomes
                // 4.71.
                rotation = std::atan2(float(entry.x), float(entry.y));
                if (rotation < 0.0f)
                    rotation += 6.2831853f;
            }
            game->addGridFire(tile, middle ? central : side, rotation);
        }

    // Holds the tiles promised to fleeing creatures, so the marks can be taken off again once the
    // whole area is done.
    std::vector<TilePos> reserved;
    for (const TileOffset& entry : tiles)
    {
        TilePos tile;
        CCharacter* character =
            areaTileOf(centre, entry, tile) ? livingOccupant(tile.x, tile.y, tile.floor) : nullptr;
        if (!character)
            continue;
        HitData hit;
        character->gatherHitInfo(hit, attack);
        hit.fromBehind = character->isTileBehind(centreTile);
        // Creatures that do not run from fire are hit and finished here, as with black powder.
        if (!character->creatureIsRunningFromFire())
        {
            character->onHit(hit, true);
            finishAreaVictim(*character, hit, attack.mAttacker);
            continue;
        }
        // Saved first, because running out the statuses brings the count down; the hit below still
        // needs to know whether the creature was lying down.
        const std::int32_t knockdown = character->getCombatState().knockdownTurns;
        runOutHoldingStatuses(*character);
        TilePos escape;
        const bool found = escapeTileOf(*character, escape);
        character->setMovingBackwards(false);
        character->setRunning(false);
        if (found)
        {
            // A creature with a free tile behind it takes the hit and is pushed there. The flag is
            // set before MoveTo so that it holds during the move.
            character->onHit(hit, false);
            character->setBeingPushed(true);
            (void)character->MoveTo(escape, MoveOptions());
            // Marked after the creature's own move has been ordered, to keep those handled later
            // in the loop off this tile.
            gGameMap->setTileOccupant(escape, 0, kReservedOccupant);
            reserved.push_back(escape);
        }
        else
        {
            // With no tile behind, the creature searches for a way out from where it stands. The
            // hit's second argument is true only if it was not knocked down when the fire came.
            character->onHit(hit, knockdown == 0);
            MoveOptions options;
            options.first = 1;
            options.second = 1000;
            options.searchSameTile = true;
            options.ignoreCombatTurn = true;
            bool moved = CCharacter::isWalkAnswer(character->MoveTo(character->getGridPos(), options));
            // The second search runs only when the first found no way to walk. The movement flags
            // are cleared again because the first attempt may have changed them.
            if (!moved && gGameMap)
            {
                character->setMovingBackwards(false);
                character->setRunning(false);
                // The search may then cross decorated tiles; the mode is put
                // back as it was.
                const std::int32_t mode = gGameMap->getPassabilityTestingMode();
                gGameMap->setPassabilityTestingMode(kPassTestIgnorePrefabs);
                options.avoidPrefabTiles = true;
                moved = CCharacter::isWalkAnswer(character->MoveTo(character->getGridPos(), options));
                gGameMap->setPassabilityTestingMode(mode);
            }
            // The free tiles along the path are kept, not just its end, so that a creature handled
            // later is not sent across them.
            if (moved && gGameMap)
                for (const TilePoint& step : character->getSmoothPath())
                    // Only free tiles: the creature's own tile stays its own.
                    if (impactTileOnMap(step.x, step.y) &&
                        gGameMap->getTileOccupantId(step.x, step.y, character->getFloor()) == CGameMap::FreeId)
                    {
                        const TilePos onPath{step.x, step.y, character->getFloor()};
                        gGameMap->setTileOccupant(onPath, 0, kReservedOccupant);
                        reserved.push_back(onPath);
                    }
        }
        // Reached by both kinds of flight, after the move has been ordered; death or the answer to
        // the attacker follows from the hit already taken.
        finishAreaVictim(*character, hit, attack.mAttacker);
    }
    // The marks last only for this impact; left in place, they would keep tiles occupied with
    // nobody on them.
    for (const TilePos& tile : reserved)
        if (gGameMap)
            gGameMap->clearTileOccupant(tile);
    mAttackSet = false;
}

// Reports a miss on the client when the attack is still open and no character has a stored result.
// One stored dodge or block is enough to keep it silent, since that victim was already dealt with.
void Projectile::reportMissIfNoVictim()
{
    if (!isClientObject() || !mAttackSet || !mAttack || mAttack->hasAnyAttackAttemptResult())
        return;
    mAttackSet = false;
    CGC* game = CGC::get();
    const AttackData* data = game ? game->getAttackData(mAttack->mAttackIndex) : nullptr;
    // Attack types that send several projectiles report no miss for a single one. If the attack
    // data cannot be found, the miss is still reported.
    if (mAttack->mAttacker && game && !(data && data->attackType == kMultiProjectile))
        game->reportMiss(mAttack->mAttacker, mAttack->mTarget);
}
