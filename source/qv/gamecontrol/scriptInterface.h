// What the game's script functions (player actions, cheats, dialogue
// commands, party queries) share: reading their arguments, finding the
// characters they act on and the player's party, and the refreshes that
// follow a change of hit points. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "console/runtime/scriptValue.h"
#include "core/util/str.h"

class CCharacter;
class CCharacterCommon;
class CGC;
class RTSUnit;
class SimObject;

namespace GameScript
{
/// Character and argument fields hold at most 31 characters and the end.
constexpr std::int32_t NameSize = 32;
/// The player's party, found by name.
constexpr const char* PcPartyName = "PC_party";
/// The character id that scripts use for the player character.
constexpr std::int32_t PlayerCharacterId = 1;
/// A character's equipment slots: 0 to 9.
constexpr std::int32_t EquipSlotCount = 10;
/// The item property that holds its tag.
constexpr std::uint32_t PropTag = 16;

// ---- Arguments. A slot the call did not fill reads as its default; one
// that holds no value reads as 0, false, 0.0 or "".
std::int32_t intArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, std::int32_t fallback);
float floatArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, float fallback);
bool boolArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, bool fallback);
const char* textArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t index, const char* fallback = "");
/// An on/off switch written as text: "true" in any case is on; any other
/// text is on when its leading number (0 when it has none) is not exactly 0.
bool readSwitch(const char* text);
/// The text cut to a name field's 31 characters.
String fieldName(const char* text);

// ---- The five lookups, all through the controller's list (null without
// a controller or a match).
/// Listed and not dead with both units gone.
CCharacter* presentChar(std::int32_t id);
/// Alive.
CCharacter* aliveChar(std::int32_t id);
/// The first with the id, whatever its state.
CCharacter* anyChar(std::int32_t id);
/// The first with the player-character flag, found without a log line.
CCharacter* playerChar();
/// The controlled character while it is alive.
CCharacter* controlledChar();
/// The object under the window manager's context menu.
SimObject* contextTarget();
/// The context target as a unit.
RTSUnit* contextUnit();
/// The present character a unit stands for.
CCharacter* unitChar(const RTSUnit* unit);
/// The id of the player character (-1 without one).
std::int32_t playerCharId();

/// Calls visit for every alive character in combat, in list order, right
/// after rebuilding its enemy list. One that has left the list or died since
/// the walk began is passed over.
void forEachFighter(const std::function<void(CCharacter&)>& visit);

// ---- The player's party.
/// Its id; -1 without the party or the party system.
std::int32_t pcPartyId();
/// Its id, or -1 after "<origin> - PC party not found.".
std::int32_t pcPartyIdOrWarn(const char* origin);

// ---- Refreshes after a change of hit points: the HUD for a member of the
// player's party, the combat queue strip for a character in the turn order.
void refreshHitPointViews(CCharacter& character);
/// The HUD refresh when the character is the controlled one.
void refreshIfControlled(const CCharacter& character, bool first, bool second);
} // namespace GameScript
