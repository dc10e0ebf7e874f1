// A unit's smaller combat services: where its named nodes are, the
// striking point of its weapon, projectiles it launches with their miss
// deviation, blood under it, its combat tile marker, whether an attack
// animation strikes more than once, and the ghost's waypoints and carried
// object.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "collision/rayHitInfo.h"
#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "qnr/decal/decalManager.h"
#include "qv/attackData.h"
#include "qv/character/character.h"
#include "qv/combat/attackObject.h"
#include "qv/combat/combatMarker.h"
#include "qv/gameSystems.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/units/projectileData.h"
#include "qv/units/rtsUnit.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kCreateProjectile = "RTSUnit::createProjectile";
constexpr float kDegreesPerRadian = 57.29578f;

/// What blood decals land on: terrain and static shapes.
constexpr std::uint32_t kBloodGroundMask = TerrainObjectType | StaticShapeObjectType;
// Stops the build if the two type bits ever add up to another value, because the ray test depends
// on exactly these bits.
static_assert(kBloodGroundMask == 260u);
constexpr float kBloodCastDepth = 2.0f;
constexpr std::uint32_t kBloodPoolDecalFlags = 17;
constexpr std::int32_t kSplatterAttempts = 5;
constexpr float kSplatterScatter = 0.5f;
// Compared with the x and y gap only, so height plays no part in how close two splatters may lie.
constexpr float kSplatterSpacing = 0.25f;

/// Marker textures by kind 1..4.
constexpr const char* kMarkerTextures[] = {"tile_active_DIF", "tile_ally_DIF", "tile_enemy_DIF",
                                           "tile_neutral_DIF"};

/// The turns of a shot are in degrees.
Point3F turnedByDegrees(const Point3F& v, float degrees)
{
    // turnedAboutVertical takes radians, hence the division: 90 degrees go in as about 1.5708.
    return RTSUnit::turnedAboutVertical(v, degrees / kDegreesPerRadian);
}

/// The deviation a missed shot of that chance and roll turns by, in
/// degrees before its sign; 0 when the miss was not a bad one.
float badMissDeviation(std::int32_t chance, std::int32_t roll, std::int32_t& badChance)
{
    // Three quarters of the room above the chance still count as an ordinary miss. The division is
    // between integers and rounds down: a chance of 60 gives 60 + 3 * 10 = 90, a chance of 90
    // gives 90 + 3 * 2 = 96.
    badChance = chance + 3 * ((100 - chance) / 4);
    if (roll < badChance)
        return 0.0f;
    // The caller lets through only chances up to 90, which keeps the divisor at 4 or more; a
    // chance of 100 would make it 0. With a chance of 60 the bad part starts at 90, so a roll of
    // 95 gives a share of 1 - 5/10 = 0.5.
    const float share = 1.0f - float(100 - roll) / float(100 - badChance);
    // The share is held between 0.1 and 1, so a bad miss turns by 1.5 to 15 degrees and cannot
    // come out as 0, which the caller reads as no deviation. A share of 0.5 gives 7.5 degrees.
    return std::max(std::min(1.0f, share), 0.1f) * 15.0f;
}

/// The entry of the datablock's list that its deck of that suffix deals, or
/// null. The datablock registers the decks under its shape file's name; the
/// blood's decks are dealt apart from the dice.
DecalData* dealtDecal(const RTSUnitData& data, DecalData* const (&list)[RTSUnitData::BloodDecalCount],
                      const char* suffix)
{
    const CRandomSystem::PresentationScope presentation;
    // The name must match the registered deck letter for letter. A datablock without a shape name
    // is left with the bare suffix.
    const String deckName = String(data.shapeName.isNull() ? "" : data.shapeName.c_str()) + suffix;
    CRandomSystem* random = CRandomSystem::get();
    if (!random || !random->hasRNG(deckName))
        return nullptr;
    // The deck yields an index into the list, not a decal. It is checked against the array's size
    // before use, and the entry found there may itself be null, which both callers test for.
    const std::int32_t index = random->getInt(deckName, false);
    if (index < 0 || index >= RTSUnitData::BloodDecalCount)
        return nullptr;
    return list[index];
}

/// Casts down from point against the ground under the ghost's scene.
bool castToGround(const SceneObject& unit, const Point3F& point, RayHitInfo& hit)
{
    // A unit that is in no container yet is tested against the client scene, which suits the two
    // blood methods because they turn server objects away first.
    SceneContainer* container = unit.getContainer();
    if (!container)
        container = &gClientContainer;
    // The ray runs straight down for kBloodCastDepth units. With nothing in the mask within that
    // reach the cast fails and hit must not be used.
    return container->castRay(point, point - Point3F(0.0f, 0.0f, kBloodCastDepth), kBloodGroundMask, &hit);
}

/// Who the play view's cursor points at; 0 for nobody.
std::uint32_t hoveredUnitId()
{
    // Without a play view the answer is 0, so in setCombatMarker no unit with a real id counts as
    // hovered.
    const GuiRTSTSCtrl* view = getPlayGui();
    return view ? view->hoveredUnitId : 0;
}
} // namespace

// ---- Nodes ----------------------------------------------------------------------------

Point3F RTSUnit::getNodePosition(std::int32_t node) const
{
    // The node's offset is worked out for the unit's current facing and then added to its
    // position, so the result is in world space and goes stale once the unit moves or turns.
    return getPosition() + getNodeOffset(node, mFacing);
}

// Goes through the datablock's table, which turns a sight node's index into a node of the shape.
// Without a datablock, or with an index outside the table, the unit's own position stands in, so
// callers get a usable point either way.
Point3F RTSUnit::getLosNodePosition(std::int32_t losIndex) const
{
    if (!mDataBlock || losIndex < 0 || losIndex >= RTSUnitData::SightNodeCount)
        return getPosition();
    return getNodePosition(mDataBlock->losNodeIndex[losIndex]);
}

// Builds the node name from the primary sequence now playing, so the answer changes with the
// animation and should be asked for while the strike's own sequence runs. With no sequence the
// name is "UNKNOWN".
String RTSUnit::getPenNodeName(const AttackObject& attack) const
{
    const char* sequence = _getPrimarySeqName();
    if (!sequence)
        return String("UNKNOWN");
    String name(sequence);
    static constexpr char kShield[] = "_shield";
    const std::size_t suffix = sizeof(kShield) - 1;
    // The shield variant of a sequence shares its nodes with the plain one, so the ending is cut
    // off, whatever its case. The length test comes first because the pointer arithmetic would
    // otherwise start before the text.
    if (name.length() >= suffix && strcasecmp(name.c_str() + name.length() - suffix, kShield) == 0)
        name = name.substr(0, name.length() - suffix);
    char buffer[256];
    // Index 0 is the plain node; other strikes carry their number and a closing n. The sequence
    // "swing_shield" with index 2 gives "pen_swing_2n", and with index 0 "pen_swing".
    if (attack.mMultiPenIndex != 0)
        std::snprintf(buffer, sizeof(buffer), "pen_%s_%dn", name.c_str(), attack.mMultiPenIndex);
    else
        std::snprintf(buffer, sizeof(buffer), "pen_%s", name.c_str());
    return String(buffer);
}

// ---- Projectiles ----------------------------------------------------------------------

void RTSUnit::createProjectile(Point3F& target, const char* datablockName, AttackObject& attack,
                               float sideOffset)
{
    // The method fixes the source, tests for a bad miss, bends the target, shifts both points
    // sideways and only then spawns. The target is a reference, so the caller sees the bent and
    // shifted point afterwards.
    auto* character = dynamic_cast<CCharacter*>(getCharacter());
    const bool trace = character && character->mTraceCmds;
    if (trace)
        CIO::test("Initial target is (%2.2f;%2.2f;%2.2f)", target.x, target.y, target.z);
    if (!character)
    {
        CIO::warning("%s - can't get a character.", kCreateProjectile);
        return;
    }

    // The shot leaves a ranged weapon's own node, anything else the right hand.
    const CInvItem& weapon = attack.mWeapon;
    // An invalid weapon gets class -1, which matches neither ranged class and so sends the shot
    // from the right hand.
    const std::int32_t weaponClass = weapon.isValid() ? weapon.getWeaponClass() : -1;
    Point3F source = getPosition();
    if (weaponClass == 5 || weaponClass == 6)
    {
        const char* prefix = "";
        // For this creature type the node name also depends on the active slot: slot 6 adds "L_"
        // and slot 7 "R_", while other slots keep the plain name.
        if (character->getCreatureType() == 9)
            prefix = character->getActiveWeaponSlot() == 6   ? "L_"
                     : character->getActiveWeaponSlot() == 7 ? "R_"
                                                             : "";
        char node[128];
        std::snprintf(node, sizeof(node), "proj_%s%s", prefix, weapon.getMeshName().c_str());
        source += getNodeOffset(node, mFacing);
    }
    else
        source += getNodeOffset("los_rhandNode", mFacing);

    // The name is resolved before the hit roll, so an unknown datablock ends the call without a
    // roll being made or the attack being changed.
    auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject(datablockName ? datablockName : ""));
    if (!data)
    {
        CIO::warning("RTSUnit::createProjectile() - couldn't find projectile datablock.");
        return;
    }

    // Without a primary target no roll is made here, and the shot keeps whatever deviation the
    // attack already holds.
    if (attack.mPrimaryTarget)
    {
        const AttackObject::Attempt attempt = attack.tryToHit(attack.mPrimaryTarget, true);
        // Only a block or a dodge counts as a miss here. Above a chance of 90 no bad miss is
        // worked out, which also keeps the divisor in badMissDeviation away from 0.
        const bool missed = attempt.result == AttackObject::Block || attempt.result == AttackObject::Dodge;
        if (missed && attempt.chance <= 90)
        {
            std::int32_t badChance = 0;
            const float angle = badMissDeviation(attempt.chance, attempt.roll, badChance);
            if (trace)
                CIO::test("Chance of a bad miss = %d, roll = %d", badChance, attempt.roll);
            if (angle > 0.0f)
            {
                // One random bit picks the side, so left and right are equally likely. It is drawn
                // only for a bad miss; moving the draw out of this branch would shift the random
                // sequence for everything after it.
                const float sign = (CRandomSystem::draw() & 1) ? 1.0f : -1.0f;
                // The angle is stored on the attack, not just used here, so it stays with the
                // attack after the call.
                attack.mDeviationAngle = sign * angle;
                if (trace)
                    CIO::test("Angle mistake as a result of a bad roll = %f", double(attack.mDeviationAngle));
            }
        }
    }

    // A deviation of either sign turns the shot off its aim; 0 aims true.
    Point3F d = target - source;
    if (attack.mDeviationAngle != 0.0f)
    {
        if (data->isBallistic)
        {
            // For a ballistic shot only the landing point is moved. The vector d stays on the true
            // aim, so the sideways shift below is measured from the undeviated line.
            const Point3F displacement = turnedByDegrees(d, attack.mDeviationAngle) - d;
            target += turnedByDegrees(displacement, CRandomSystem::getRandFloat(0.1f, 6.1831856f));
        }
        else
        {
            // A straight shot turns its whole aim about the source. The length of d stays the
            // same, and d is kept turned so that the sideways shift stands at right angles to the
            // new line.
            d = turnedByDegrees(d, attack.mDeviationAngle);
            target = source + d;
        }
        if (trace)
            CIO::test("Target after alngle mistake is (%2.2f;%2.2f;%2.2f)", target.x, target.y, target.z);
    }

    if (sideOffset != 0.0f)
    {
        // The shift is at right angles to the aim and scaled to exactly sideOffset. With d = (0,
        // 10, 0) and an offset of 0.5 the side vector is 10 long and is multiplied by 0.05. Source
        // and target move by the same amount, so the line of fire stays parallel.
        Point3F side = turnedByDegrees(d, 90.0f);
        const float length = side.length();
        // When target and source coincide there is no direction to shift along, and the division
        // would be by zero.
        if (length > 0.0f)
        {
            side *= sideOffset / length;
            source += side;
            target += side;
        }
        if (trace)
            CIO::test("Target after source pos offset is (%2.2f;%2.2f;%2.2f)", target.x, target.y, target.z);
    }

    // The call may come in on either side, so both halves of the unit are looked up: the server
    // half's id goes to the script, and the ghost keeps the list of projectile ids.
    RTSUnit* server = isServerObject() ? this : getServerMe(false);
    RTSUnit* ghost = isClientObject() ? this : getClientMe(false);
    if (!server || !ghost)
    {
        CIO::warning("%s - failed to create projectile, need both units for character %d", kCreateProjectile,
                     character->getID());
        return;
    }

    // The script function does the spawning and hands back an id. The arguments follow the
    // format's order: source, target, the server unit's id, the datablock's id. The script side
    // and this line must change together.
    const std::uint32_t id =
        Con::evaluateFormatted("return createProjectile(\"%f %f %f\", \"%f %f %f\", %d, %d);",
                               double(source.x), double(source.y), double(source.z), double(target.x),
                               double(target.y), double(target.z), std::int32_t(server->getId()),
                               std::int32_t(data->getId()))
            .getInt();
    // The returned id is not taken on trust: it must lead to a live object of the projectile class
    // before the attack is attached.
    if (auto* projectile = dynamic_cast<Projectile*>(Sim::lookupObjectById(SimObjectId(id))))
        projectile->setAttack(&attack);
    else
        CIO::warning("%s - failed to create a projectile.", kCreateProjectile);
    ghost->mProjectileIds.push_back(id);

    // Each shot wears the coating and the edge of the weapon in hand.
    CInvItem* held = character->getActiveWeapon(false);
    // A thrown weapon leaves the hand with its coating, so no charge is taken. Leaving here also
    // skips the badge refresh, since no charge has changed.
    if (!held || held->isWeaponThrowing())
        return;
    for (const std::uint32_t property : {CInvItem::PropCoatingCharges, CInvItem::PropSharpened})
        if (held->properties[property] >= 1)
            --held->properties[property];
    // The hand's badges count the charges left.
    if (character->isControlled())
        if (CWindowManager* windows = CWindowManager::get())
            windows->updateInterface(true, false);
}

// ---- Blood ----------------------------------------------------------------------------

void RTSUnit::createBloodPool()
{
    // Decals belong to the client's scene, so the server half is turned away.
    if (isServerObject())
    {
        CIO::warning("RTSUnit::createBloodPool() - server object trying to create blood pool.");
        return;
    }
    // A count of 0 marks a unit that has no pools of its own, and the check comes before the ray
    // and the deck so neither is spent on it.
    if (!mDataBlock || mDataBlock->bloodPoolCount <= 0)
    {
        CIO::warning("RTSUnit::createBloodPool() - no decal data assigned for this unit");
        return;
    }
    RayHitInfo hit;
    // No ground under the torso within the ray's reach is an ordinary case and passes without a
    // warning. The deck is dealt only after this, so such a call uses up no entry.
    if (!castToGround(*this, getLosNodePosition(RTSUnitData::TorsoNode), hit))
        return;
    DecalData* data = dealtDecal(*mDataBlock, mDataBlock->bloodPoolsData, "_BloodPools");
    if (!data)
    {
        CIO::warning("RTSUnit::createBloodPool() - failed to get the blood pool data.");
        return;
    }
    // The pool is laid on the surface that was hit, along its normal, and turned to the unit's
    // facing, where a splatter gets a random turn instead.
    if (!gDecalManager ||
        !gDecalManager->addDecalAtAngle(hit.point, hit.normal, mFacing, data, 1.0f, kBloodPoolDecalFlags))
        CIO::warning("RTSUnit::createBloodPool() - failed to add a decal.");
}

// Tries up to five random points around the torso and stops at the first decal that is laid. Each
// obstacle only ends its own attempt, so a call may end with no splatter and no warning when all
// the points are crowded or have no ground below.
void RTSUnit::createBloodSplatter()
{
    if (isServerObject())
    {
        CIO::warning("RTSUnit::createBloodSplatter() - server object trying to create blood splatter.");
        return;
    }
    if (!mDataBlock || mDataBlock->bloodSplatterCount <= 0)
    {
        CIO::warning("RTSUnit::createBloodSplatter() - no blood splatter decal data assigned for this unit.");
        return;
    }
    // How many places are tried follows the blood already shown: the
    // scatter is drawn apart from the dice.
    const CRandomSystem::PresentationScope presentation;
    const Point3F torso = getLosNodePosition(RTSUnitData::TorsoNode);
    for (std::int32_t attempt = 0; attempt < kSplatterAttempts; ++attempt)
    {
        const Point3F point =
            torso + Point3F(CRandomSystem::getRandFloat(-kSplatterScatter, kSplatterScatter),
                            CRandomSystem::getRandFloat(-kSplatterScatter, kSplatterScatter), 0.0f);
        // Splatters keep apart from the blood already there.
        if (const DecalInstance* near = gDecalManager ? gDecalManager->getClosestDecal(point) : nullptr)
        {
            const float dx = near->position.x - point.x;
            const float dy = near->position.y - point.y;
            // Squares are compared to avoid a root: gaps of 0.2 and 0.1 give 0.05, below 0.0625,
            // so the point is dropped.
            if (dx * dx + dy * dy < kSplatterSpacing * kSplatterSpacing)
                continue;
        }
        RayHitInfo hit;
        if (!castToGround(*this, point, hit))
            continue;
        const float rotation = CRandomSystem::getRandFloat(0.001f, 6.2821856f);
        DecalData* data = dealtDecal(*mDataBlock, mDataBlock->bloodSplattersData, "_BloodSplatters");
        if (!data)
        {
            CIO::warning("RTSUnit::createBloodSplatter() - failed to get the blood pool data.");
            continue;
        }
        if (gDecalManager && gDecalManager->addDecalAtAngle(hit.point, hit.normal, rotation, data, 1.0f, 0))
            return;
        CIO::warning("RTSUnit::createBloodSplatter() - failed to add a decal.");
    }
}

// ---- Combat marker --------------------------------------------------------------------

void RTSUnit::createCombatMarker()
{
    // The spawned object is checked for its class, and one of the wrong class is deleted at once
    // because nothing else would hold on to it.
    SimObject* spawned = Sim::spawnObject("CombatMarker", "MarkerTile", "", "", "");
    auto* marker = dynamic_cast<CombatMarker*>(spawned);
    if (!marker)
    {
        if (spawned)
            spawned->deleteObject();
        CIO::warning("%s - failed to spawn combat marker.", "RTSUnit::createCombatMarker");
        return;
    }
    marker->setPositionAndMark(getPosition());
    marker->setUnit(this);
    // Stored last, once the marker is placed and knows its unit. The other marker methods find it
    // only through this member.
    mCombatMarkerObject = marker;
}

// interpolateTick calls this with the unit's position, so the marker follows between ticks as
// well. A hidden marker is left where it was and catches up on the first call after it is shown.
void RTSUnit::moveCombatMarker(const Point3F& position)
{
    SceneObject* marker = mCombatMarkerObject.getPointer();
    if (!marker || mCombatMarker == 0)
        return;
    MatrixF transform = marker->getTransform();
    transform.setPosition(position);
    marker->setTransform(transform);
    // Only the position bit is raised, so the network update carries the move and nothing more.
    marker->markDirtyBits(PositionBit);
    // The ghost would otherwise trail by a packet; it sends nothing itself.
    if (auto* ghost = dynamic_cast<SceneObject*>(marker->getClientObject()))
    {
        MatrixF placed = ghost->getTransform();
        placed.setPosition(position);
        // The qualified call runs SceneObject's own setTransform and passes over any override in
        // the ghost's class.
        ghost->SceneObject::setTransform(placed);
    }
}

// True once the marker's ghost exists, not merely the marker, since setCombatMarker looks for the
// shape on the ghost first.
bool RTSUnit::hasCombatMarkerShape() const
{
    const SceneObject* marker = mCombatMarkerObject.getPointer();
    return marker && marker->getClientObject() != nullptr;
}

// Reduces the wanted kind by the display mode, skips work if nothing changes, and then switches
// rendering and texture. mCombatMarker is written only on success, so a call that failed for lack
// of a shape is tried again next time.
void RTSUnit::setCombatMarker(std::int32_t kind)
{
    SceneObject* marker = mCombatMarkerObject.getPointer();
    if (isServerObject() || !marker)
        return;
    const CGC* controller = CGC::get();
    const std::int32_t mode = controller ? controller->mCharacterMarkersMode : 2;
    // Mode 0 hides all markers; mode 1 leaves only kind 1 and the unit under the cursor. In mode 1
    // a kind 3 with the cursor elsewhere becomes 0. This must precede the comparison below, or
    // moving the cursor would not update the marker.
    if (mode == 0 || (mode == 1 && kind != 1 && hoveredUnitId() != getId()))
        kind = 0;
    if (kind == mCombatMarker)
        return;
    // The marker shows through its ghost; both carry the render switch.
    auto* shown = dynamic_cast<ShapeBase*>(marker->getClientObject());
    if (!shown)
        shown = dynamic_cast<ShapeBase*>(marker);
    if (kind == 0)
    {
        marker->setRenderEnabled(false);
        if (shown)
            shown->setRenderEnabled(false);
        mCombatMarker = 0;
        return;
    }
    // Also guards the table access below, where kind 1 reads entry 0 and kind 4 the last entry.
    if (kind < 1 || kind > 4)
    {
        CIO::warning("%s - unknown combat marker type.", "RTSUnit::setCombatMarker");
        return;
    }
    TSShapeInstance* shape = shown ? shown->getShapeInstance() : nullptr;
    if (!shape)
    {
        CIO::warning("%s - failed to get shape instance.", "RTSUnit::setCombatMarker");
        return;
    }
    marker->setRenderEnabled(true);
    shown->setRenderEnabled(true);
    shape->reTextureMesh("obj_", kMarkerTextures[kind - 1]);
    mCombatMarker = kind;
}

// Answers with the kind setCombatMarker takes: 0 for none, 1 for the character whose turn it is, 2
// for the player's side, 3 for hostile, 4 for neutral. The turn is tested before the side, so a
// hostile character on its turn gets 1.
std::int32_t RTSUnit::getCombatMarkerType() const
{
    const auto* character = dynamic_cast<const CCharacter*>(getCharacter());
    if (!character || character->isDead() || !character->isInCombat())
        return 0;
    const CGC* controller = CGC::get();
    if (!controller)
        return 3;
    if (controller->mCombatTurn.isTurnOf(character->getID()))
        return 1;
    // The first player character in the list stands for the player's side. Entries may be null,
    // hence the test in the lambda.
    const auto player = std::find_if(controller->mCharacters.begin(), controller->mCharacters.end(),
                                     [](const CCharacterCommon* c) { return c && c->isPC(); });
    if (player == controller->mCharacters.end())
        return 3;
    const CCharacterCommon& pc = **player;
    // A party of -1 means no party; without that test two characters with no party would pass for
    // allies.
    if (&pc == character || (pc.getPartyID() != -1 && pc.getPartyID() == character->getPartyID()))
        return 2;
    return character->isNeverHostile() ? 4 : 3;
}

void RTSUnit::setCombatQueueMarker(bool shown)
{
    // Kept on the unit even when no window manager exists to show it.
    mCombatQueueMarker = shown;
    if (CWindowManager* windows = CWindowManager::get())
        windows->combatQueueUpdateMarker(mCharId, shown);
}

// ---- Multi-strike attacks -------------------------------------------------------------

bool RTSUnit::isCurrentAttackAnimationMultiPen(CCharacter& character) const
{
    // Answers in stages: attack flags, then attack type, then the script's ruling, and last the
    // animation itself. The first stage that decides wins, so their order is part of the rule.
    const AttackObject* attack = character.getCurrentAttack();
    if (!attack || attack->mAttackIndex == -1 || !attack->mWeapon.isValid())
        return false;
    const CGC* controller = CGC::get();
    const AttackData* data = controller ? controller->getAttackData(attack->mAttackIndex) : nullptr;
    // Missing attack data reads as no flags, so a ranged or thrown weapon is refused on the flag
    // test, and other weapons are refused by the null test further down.
    const std::uint64_t flags = data ? data->tags : 0;
    const CInvItem& weapon = attack->mWeapon;
    if (weapon.isWeaponMelee() && (flags & 0x100u))
        return false;
    // Ranged and thrown weapons need one of these two flags to go on, whereas a melee weapon goes
    // on unless its own flag forbids it.
    if ((weapon.isWeaponRanged() || weapon.isWeaponThrowing()) && !(flags & (0x400u | 0x10000u)))
        return false;
    if (!data)
        return false;
    if (data->attackType == AttackData::CharCentricFixed || data->attackType == AttackData::CharCentricDir)
        return true;
    if (!mPrimaryThread)
        return false;

    if (Con::functionExists("isMultiPenAttack"))
    {
        const char* sequence = _getPrimarySeqName();
        const CConverter* converter = CConverter::get();
        const CConverterCommon::CreatureType* creature =
            converter ? converter->findCreatureType(character.getCreatureType()) : nullptr;
        const String answer(
            Con::evaluateFormatted("return isMultiPenAttack(%s, %s);",
                                   Con::quoteScriptString(sequence ? sequence : "").c_str(),
                                   Con::quoteScriptString(creature ? creature->name.c_str() : "").c_str())
                .getText());
        // 1 and 0 settle the question, -1 leaves it to the animation, and other numbers are
        // reported and count as no. Text that is not a number reads as 0 and so also means no.
        const std::int32_t setting = std::atoi(answer.c_str());
        if (setting == 1 || setting == 0)
            return setting == 1;
        if (setting != -1)
        {
            CIO::warning("%s - unknown AnimForcedMultiPen setting.",
                         "RTSUnit::isCurrentAttackAnimationMultiPen");
            return false;
        }
    }
    // More than one such trigger in the sequence means more than one strike; exactly one is an
    // ordinary attack.
    return mPrimaryThread->countTriggerFours() > 1;
}

// ---- Waypoints and the carried object -------------------------------------------------

Point3F RTSUnit::getWaypoint() const
{
    if (isServerObject())
        CIO::error("%s - should not be used on server!", "RTSUnit::getWaypoint");
    if (mWaypoints.empty())
    {
        CIO::warning("%s - wrong waypoint index.", "RTSUnit::getWaypoint");
        // An empty list gives the origin, which a caller cannot tell from a real waypoint there,
        // so the list should be known to hold something before asking.
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    return mWaypoints.front();
}

// Drops the waypoint getWaypoint returns, making the next one current. References to entries, such
// as the one interpolateTick takes, do not outlast this.
void RTSUnit::delWaypoint()
{
    if (isServerObject())
        CIO::error("%s - should not be used on server!", "RTSUnit::delWaypoint");
    if (mWaypoints.empty())
    {
        CIO::warning("%s - wrong waypoint index.", "RTSUnit::delWaypoint");
        return;
    }
    mWaypoints.erase(mWaypoints.begin());
}

void RTSUnit::clearWaypoints()
{
    // A dying character clears its server unit's (always empty) list, so
    // the misuse is reported without stopping the run.
    if (isServerObject())
        Con::errorLine("Error: %s - should not be used on server!", "RTSUnit::clearWaypoints");
    mWaypoints.clear();
}

// Client side only. For an empty name the hide runs while mCarriedObjectName still holds the old
// one; showCarriedObject runs after the new name is stored, and does so for an empty name too.
void RTSUnit::setCarriedObject(const String& name)
{
    if (isServerObject())
    {
        CIO::warning("%s - should not be used on server!", "RTSUnit::setCarriedObject");
        return;
    }
    if (name.isEmpty())
        hideCarriedObject();
    mCarriedObjectName = name;
    showCarriedObject();
}

String RTSUnit::getCarriedObject() const
{
    if (isServerObject())
    {
        CIO::warning("%s - should not be used on server!", "RTSUnit::getCarriedObject");
        // The name is kept on the ghost only, so the server half answers with an empty string
        // after the warning.
        return String("");
    }
    return mCarriedObjectName;
}
