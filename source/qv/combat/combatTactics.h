// What the four tactics of the combat AI share: the controlled character's
// ordered attack, the target choice, choosing again after a target proved
// unreachable, acting on the first chunk of a route and running away.
#pragma once

#include <cstdint>

class CCharacter;
class FullMapPath;
struct CInvItem;

namespace combatTactics
{
/// The controlled character only carries out the player's order. True when
/// the character is the controlled one (the tactics then stop).
bool carryOutPlayerOrder(CCharacter& character);
/// Keeps a living chosen target or chooses anew; false (the tactics stop)
/// when the turn is finished or nobody is left to fight, which ends the
/// turn and, with an empty enemy list, the character's combat.
bool chooseTarget(CCharacter& character);
/// The target is noted unreachable so that the next choice skips it.
/// False, the turn finished, when the target was the choice's last resort
/// (one known unreachable already): choosing again would give it back.
bool rejectTarget(CCharacter& character);
/// Acts on the route's first chunk (walk, door, teleporter); false when
/// that failed.
bool followFirstChunk(CCharacter& character, const FullMapPath& route, const char* origin);
/// The run-away line; the turn is over.
void runAway(CCharacter& character);
/// Makes the weapon slot of the active weapon the active one when a shield
/// is; the active weapon without shields, or null.
CInvItem* rearm(CCharacter& character);
/// Whether weapon and shield still stand as chosen: a straight approach
/// keeps any weapon in hand; otherwise none, or an unusable one, is chosen
/// anew.
void noteWeaponState(CCharacter& character, const CInvItem* weapon, bool unusable);
/// Pays the 4 AP of an equipment change queued before.
void payEquipment(CCharacter& character);
enum class Next
{
    Stop,
    ChooseAgain,
};
/// The rest of a walking fighter's decision once weapon and shield are
/// settled: give up without a weapon, walk straight at an unreachable
/// target, reload, act on the route's first chunk, move into position or
/// attack. ChooseAgain when the target proved out of reach. A specter
/// counts shields as weapons and says no phrase when it runs away.
Next fightWith(CCharacter& character, CInvItem* fighting, bool ok, const char* origin, bool specter);
} // namespace combatTactics
