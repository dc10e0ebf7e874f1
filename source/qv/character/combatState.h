// The combat state of one character: the status effects the hit, potion and
// turn code keep, and the combat code's own per-turn bookkeeping. The turn
// steps that age the effects belong to the combat code; this record only
// holds them and reads and writes itself.
#pragma once

#include <cstdint>
#include <vector>

class Stream;

struct TimedAmount
{
    std::int32_t amount = 0;
    std::int32_t turns = 0;
    bool operator==(const TimedAmount&) const = default;
};

struct TimedDamage
{
    std::int32_t damage = 0;
    std::int32_t turns = 0;
    std::int32_t attackerId = -1;
    bool operator==(const TimedDamage&) const = default;
};

struct CombatState
{
    bool inCombat = false;
    /// The character is making a reaction (an attack of opportunity or an
    /// interrupt).
    bool reactionPending = false;
    /// The combat turn in which the character last acted.
    std::int32_t actedTurn = -1;
    bool waitedThisTurn = false;
    bool actedThisTurn = false;
    /// The kind of the pending reaction: 1 interrupt, 2 attack of
    /// opportunity, 0 a counterattack. The striker's blow follows it up: an
    /// interrupted walker is sent back, a paused one stops for good.
    std::int32_t reactionKind = 0;
    /// An attack of opportunity has paused the character's walk; its next
    /// combat step walks on, unless the blow landed.
    bool aiEventFlag = false;
    std::uint8_t turnMark = 0;

    /// The character's turn is over (set by its conditions and by the AI).
    bool lostTurn = false;
    /// While the character reacts: the usage mode of its reaction's weapon
    /// slot and the active slot from before the reaction; -1 and -11 none.
    std::int32_t savedUsageMode = -1;
    std::int32_t savedActiveSlot = -11;
    /// The previous turn ended with one aimed attack.
    bool lastAttackAimed = false;
    bool bolasLegs = false;
    bool bolasHead = false;
    std::vector<TimedDamage> bleeding;
    std::vector<TimedDamage> poison;
    /// Poison protection; never saved with the record.
    std::vector<TimedAmount> antidote;
    std::int32_t burnMin = 0;
    std::int32_t burnMax = 0;
    std::int32_t burnTurns = 0;
    std::int32_t burnAttackerId = -1;
    std::int32_t knockdownTurns = 0;
    std::int32_t knockdownAnim = 0;
    std::int32_t slowedTurns = 0;
    std::int32_t crippledTurns = 0;
    std::int32_t immobilizedTurns = 0;
    std::int32_t chokingTurns = 0;
    std::int32_t impaledTurns = 0;
    std::int32_t nettedTurns = 0;
    std::vector<TimedAmount> dodgePenalties;
    std::vector<TimedAmount> blockPenalties;
    std::vector<TimedAmount> thcPenalties;
    std::int32_t berserkDamage = 0;
    std::int32_t berserkDamage2 = 0;
    std::int32_t berserkReduction = 0;
    std::int32_t berserkEndDamage = 0;
    std::int32_t berserkTurns = 0;
    std::int32_t neuroAp = 0;
    std::int32_t neuroAp2 = 0;
    std::int32_t neuroTurns = 0;
    std::int32_t apPenalty = 0;
    std::int32_t attacksThisTurn = 0;
    std::int32_t damageDealt = 0;
    std::int32_t successfulDefences = 0;

    /// Everything back to its start value except the knockdown kind and the
    /// antidote protection, which outlast a fight.
    void reset();
    /// The form the character copy passes from one record to another; the
    /// per-turn bookkeeping and the antidote protection stay out of it.
    bool saveToStream(Stream& stream) const;
    /// False on a truncated record or a list longer than the bytes left.
    /// The antidote protection is left as it was.
    [[nodiscard]] bool loadFromStream(Stream& stream, std::uint32_t version);
};
