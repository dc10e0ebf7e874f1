// How one character stands toward another (factions and personal
// attitudes), and the civil AI's slow noticing of the controlled character
// that ends in a greeting or in a fight.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/runtime/consoleEval.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "platform/platformTime.h"
#include "qv/character/character.h"
#include "qv/factionSystem.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/partySystem.h"
#include "qv/units/rtsUnit.h"

namespace
{
// Personal attitudes set through setAttitude stay within -10 to 10, and lowerAttitude uses the
// same number as its step.
constexpr std::int32_t AttitudeLimit = 10;

/// Relation totals at or below this are hostile; at or above the allied
/// bound allied.
constexpr std::int32_t HostileTotal = -6;
constexpr std::int32_t AlliedTotal = 6;

// Turns a total into one of five steps: -6 and below give -2, -5 to -1 give -1, 0 gives 0, 1 to 5
// give 1, and 6 and above give 2.
std::int32_t relationOfTotal(std::int32_t total)
{
    if (total <= HostileTotal)
        return -2;
    if (total < 0)
        return -1;
    if (total == 0)
        return 0;
    return total < AlliedTotal ? 1 : 2;
}

/// One detection statement's answer; what is not a number counts 0.
std::int32_t detectionPoints(bool seen, std::int32_t distance, std::int32_t sight, std::int32_t movement,
                             bool onLOS)
{
    // The line of sight is passed only to the unseen function, because a character counts as seen
    // only when the line of sight is clear.
    const ScriptValueRef answer =
        seen ? Con::evaluateFormatted("return getAiDetectionPointsSeen(%d, %d, %d, 0);", distance, sight,
                                      movement)
             : Con::evaluateFormatted("return getAiDetectionPointsUnseen(%d, %d, %d, %d, 0);", distance,
                                      sight, movement, onLOS ? 1 : 0);
    const float points = answer.getFloat();
    if (!std::isfinite(points))
        return 0;
    // Converting a float outside the integer's range is undefined in C++, so the answer is limited
    // first. The fraction is dropped: 3.7 gives 3, and -0.5 gives 0, which feelProximity then
    // counts as -1.
    return std::int32_t(std::clamp(points, -1000.0f, 1000.0f));
}
} // namespace

// The relation is seen from this character's side: its own faction comes first in the lookup and
// its own attitude is added, so the other's view may differ. A faction value of 4 with an attitude
// of -10 makes -6, which is hostile.
std::int32_t CCharacter::getFactionRelationsWith(const CCharacter& other) const
{
    const std::int32_t otherFaction = other.getFactionId();
    const std::int32_t ownFaction = getFactionId();
    const CFactionSystem* factions = CFactionSystem::get();
    const std::int32_t base = factions ? factions->getFactionRelations(ownFaction, otherFaction) : 0;
    const std::int32_t total = base + getAttitude(other.getID());
    CPartySystem* parties = CPartySystem::get();
    // Being an enemy of this character's party overrides the total, so even a sum of 8 yields -2.
    if (parties && hasParty() && parties->isEnemyToParty(other.getID(), getPartyID()))
        return -2;
    return relationOfTotal(total);
}

// An id without an entry counts as 0, which is why setAttitude need not keep entries for neutral
// attitudes.
std::int32_t CCharacter::getAttitude(std::int32_t characterId) const
{
    for (const auto& [id, value] : mPersonalRelations)
        if (id == characterId)
            return value;
    return 0;
}

void CCharacter::setAttitude(std::int32_t characterId, std::int32_t value)
{
    // The limit is applied before the zero test and the store, so callers may pass any sum; -13 is
    // kept as -10.
    value = std::clamp(value, -AttitudeLimit, AttitudeLimit);
    const auto found = std::find_if(mPersonalRelations.begin(), mPersonalRelations.end(),
                                    [characterId](const auto& entry) { return entry.first == characterId; });
    if (found == mPersonalRelations.end())
    {
        if (value != 0)
            mPersonalRelations.emplace_back(characterId, value);
        return;
    }
    // Going back to 0 removes the entry, which keeps the list, and the saved game it is written
    // to, down to attitudes that matter.
    if (value == 0)
        mPersonalRelations.erase(found);
    else
        found->second = value;
}

// Takes a full 10 off: 10 falls to 0, and anything from 0 down ends at -10. With a neutral faction
// value, -10 is enough for getFactionRelationsWith to answer hostile.
void CCharacter::lowerAttitude(std::int32_t characterId)
{
    setAttitude(characterId, getAttitude(characterId) - AttitudeLimit);
}

// One step of noticing. Each call adds or removes detection points, then acts on the level
// reached: a hostile character turns, approaches and at 100 starts combat, while others turn and
// may greet. The pace of the level therefore depends on how often this is called.
void CCharacter::feelProximity()
{
    if (isInPcParty())
        return;
    CGC* controller = CGC::get();
    auto* intruder = controller ? dynamic_cast<CCharacter*>(controller->getControlledChar()) : nullptr;
    if (!intruder || !intruder->isAlive() || intruder->getFloor() != getFloor())
        return;
    RTSUnit* ownUnit = getClientUnit(false);
    RTSUnit* intruderUnit = intruder->getClientUnit(false);
    if (!ownUnit || !intruderUnit)
    {
        CIO::warning("%s - client unit not found.", "CCharacter::feelProximity");
        return;
    }
    const Point3F ownPosition = ownUnit->getPosition();
    const Point3F intruderPosition = intruderUnit->getPosition();

    const std::int32_t distance = getTileDistToChar(*intruder);
    const std::int32_t sight = getSightDistGrid();
    // Beyond sight range the level is dropped to 0 at once rather than drained, so an intruder who
    // returns is noticed from the start again.
    if (distance > sight)
    {
        mCivilAi.value = 0;
        return;
    }
    viewQuery query;
    query.checkDistance = true;
    query.checkViewCone = true;
    query.checkLOS = true;
    query.losOnlyInDistance = true;
    const viewResult view = charInView(intruder, query);
    // The scripts receive -1 as the movement when the intruder is not walking.
    const std::int32_t movement = intruder->isWalking() ? intruder->getMovementState() : -1;
    const bool seen = view.inSightDistance && view.inViewCone && view.onLOS;
    std::int32_t points = detectionPoints(seen, distance, sight, movement, view.onLOS);
    // An answer of 0 still costs a point, so the level cannot stand still between its two ends: 40
    // with no points becomes 39.
    if (points == 0)
        points = -1;
    // The level stays within 0 to 100, and the test for exactly 100 below relies on that. A single
    // answer may be as large as 1000, so one call can fill the level.
    mCivilAi.value = std::clamp(mCivilAi.value + points, 0, 100);

    const std::int32_t relation = getFactionRelationsWith(*intruder);
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    if (relation == -2)
    {
        if (mCivilAi.value < 60)
            return;
        mCivilAi.idleCounter = 0;
        // A turn needs a clear line of sight and more than five seconds since the last notice. The
        // unsigned difference stays right even when the millisecond clock wraps round to 0.
        if (now - mLastNoticeTime > 5000 && view.onLOS)
        {
            Point3F toward(intruderPosition.x - ownPosition.x, intruderPosition.y - ownPosition.y, 0.0f);
            const float length = std::hypot(toward.x, toward.y);
            // Skips the division when both stand on practically the same spot, where the length is
            // near 0 and there is no direction to normalize.
            if (length > 1e-4f)
            {
                toward.x /= length;
                toward.y /= length;
            }
            // A dull eye misjudges where the sound came from.
            const std::int32_t perception = getStatEntry(StatPer)->current;
            if (perception < 10)
            {
                // The error grows by 5 degrees for each point of perception below 10, to either
                // side: perception 6 gives up to 20 degrees left or right, and perception 10 gives
                // none.
                const float degrees = CRandomSystem::getRandFloat(0.0f, float(10 - perception) * 5.0f) *
                                      (CRandomSystem::getRandBool() ? 1.0f : -1.0f);
                // Rotates the flat direction by the error. Both new coordinates are worked out
                // from the old pair before either is stored.
                const float radians = degrees * float(M_PI) / 180.0f;
                const float x = toward.x * std::cos(radians) - toward.y * std::sin(radians);
                const float y = toward.x * std::sin(radians) + toward.y * std::cos(radians);
                toward.x = x;
                toward.y = y;
            }
            rotateTo(ownPosition.x + toward.x, ownPosition.y + toward.y, 0);
            barkWithChance("$AI_phraseSomethingSpottedChance", 100, "something_spotted");
            // Setting the time here also keeps the approach below from running in the same call,
            // as that wants more than a second since the last notice.
            mLastNoticeTime = now;
        }
        // Approaching is limited to behaviour 4 and to levels 80 to 99; at 100 the fight starts
        // instead. With its own time stamp, the move is ordered at most about once a second.
        if (mCivilAi.value >= 80 && mCivilAi.value <= 99 && now - mLastNoticeTime > 1000 &&
            now - mLastApproachTime > 1000 && mCivilAi.civilBehaviour == 4)
        {
            (void)MoveTo(intruderPosition.x, intruderPosition.y);
            barkWithChance("$AI_phraseSomethingSpottedChance", 100, "something_spotted");
            mLastApproachTime = now;
        }
        if (mCivilAi.value == 100)
        {
            // The controller is known to exist here, because the intruder was obtained from it.
            controller->startCombat(getID(), true, String());
            if (barkWithChance("$AI_phraseEnemySpottedChance", 50, "enemy_spotted"))
                markSpoken();
        }
        return;
    }
    if (relation < -2 || relation > 2)
    {
        CIO::error("CCharacter::feelProximity() - unknown alignment type.");
        return;
    }
    // Without hostility, nothing happens below a level of 70, without a clear view, for behaviours
    // outside 1 to 4, or within ten seconds of the last notice. The time stamp is the one the
    // hostile branch uses too.
    if (mCivilAi.value < 70 || !view.onLOS || mCivilAi.civilBehaviour < 1 || mCivilAi.civilBehaviour > 4 ||
        now - mLastNoticeTime <= 10000 || !canSpeak())
        return;
    const float moved =
        std::hypot(intruderPosition.x - mCivilAi.lastSeen[0], intruderPosition.y - mCivilAi.lastSeen[1],
                   intruderPosition.z - mCivilAi.lastSeen[2]);
    // The character turns only if the intruder has moved more than one unit since the last turn
    // made here. The notice time is renewed only in that case, so someone standing still does not
    // restart the ten-second wait.
    if (moved > 1.0f)
    {
        mCivilAi.idleCounter = 187;
        rotateTo(intruderPosition.x, intruderPosition.y, 2);
        mCivilAi.lastSeen[0] = intruderPosition.x;
        mCivilAi.lastSeen[1] = intruderPosition.y;
        mCivilAi.lastSeen[2] = intruderPosition.z;
        mLastNoticeTime = now;
    }
    // The greeting does not depend on the turn above, so an intruder who stands still can be
    // greeted too. It needs the full level of 100, and markSpoken is called only if a bark came
    // about.
    if (mCivilAi.value == 100 && mCivilAi.civilBehaviour != 1 && mSpeechMode != 1 &&
        barkWithChance("$AI_phraseGreetingChance", 25,
                       relation == 1 ? "friendly_greeting" : "neutral_greeting"))
        markSpoken();
}
