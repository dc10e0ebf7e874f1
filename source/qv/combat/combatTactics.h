// What the four tactics of the combat AI share: the controlled character's
// ordered attack, the target choice, choosing again after a target proved
// unreachable, acting on the first chunk of a route and running away.
#pragma once

#include <cstdint>

class CCharacter;
class FullMapPath;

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
} // namespace combatTactics
