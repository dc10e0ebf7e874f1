// The combat state record's stream form, as the character copy passes it on.
// Antidotes are left out: the target keeps its own.
#include "qv/character/combatState.h"

#include <utility>

#include "core/stream/stream.h"

namespace
{
// A position at or past the end gives 0; the bare unsigned subtraction would wrap to a huge number
// and defeat the length checks of the lists.
std::uint64_t combatBytesLeft(Stream& stream)
{
    const std::uint64_t size = stream.getStreamSize();
    const std::uint64_t position = stream.getPosition();
    return size > position ? size - position : 0;
}

bool writeFlag(Stream& stream, bool value)
{
    return stream.write(std::uint8_t(value ? 1 : 0));
}

// Any byte other than 0 reads as true. On a failed read the value stays as it was.
bool readFlag(Stream& stream, bool& value)
{
    std::uint8_t byte = 0;
    if (!stream.read(&byte))
        return false;
    value = byte != 0;
    return true;
}

bool writeDamages(Stream& stream, const std::vector<TimedDamage>& list)
{
    // The count goes first, then 12 bytes per entry in the order readDamages expects. After a
    // failed write the loop runs on but writes nothing more.
    bool ok = stream.write(std::uint32_t(list.size()));
    for (const TimedDamage& entry : list)
        ok = ok && stream.write(entry.damage) && stream.write(entry.turns) && stream.write(entry.attackerId);
    return ok;
}

bool readDamages(Stream& stream, std::vector<TimedDamage>& list)
{
    std::uint32_t count = 0;
    // The count is checked before the list is sized, so a damaged one cannot ask for a giant
    // allocation: 3 entries need 36 bytes and fail with 30 left. The product is taken in 64 bits
    // because 400000000 times 12 no longer fits in 32.
    if (!stream.read(&count) || std::uint64_t(count) * 12 > combatBytesLeft(stream))
        return false;
    list.assign(std::size_t(count), TimedDamage());
    for (TimedDamage& entry : list)
        if (!stream.read(&entry.damage) || !stream.read(&entry.turns) || !stream.read(&entry.attackerId))
            return false;
    return true;
}

bool writeAmounts(Stream& stream, const std::vector<TimedAmount>& list)
{
    bool ok = stream.write(std::uint32_t(list.size()));
    for (const TimedAmount& entry : list)
        ok = ok && stream.write(entry.amount) && stream.write(entry.turns);
    return ok;
}

bool readAmounts(Stream& stream, std::vector<TimedAmount>& list)
{
    std::uint32_t count = 0;
    // An entry here is two integers, hence 8 bytes; the factor must follow any change to what
    // writeAmounts puts out.
    if (!stream.read(&count) || std::uint64_t(count) * 8 > combatBytesLeft(stream))
        return false;
    list.assign(std::size_t(count), TimedAmount());
    for (TimedAmount& entry : list)
        if (!stream.read(&entry.amount) || !stream.read(&entry.turns))
            return false;
    return true;
}
} // namespace

void CombatState::reset()
{
    // Both kept values are taken out before the whole record is overwritten. A field added to the
    // struct is therefore reset to its default initialiser unless it is saved here as well.
    const std::int32_t keptKnockdownAnim = knockdownAnim;
    std::vector<TimedAmount> keptAntidote = std::move(antidote);
    *this = CombatState();
    knockdownAnim = keptKnockdownAnim;
    antidote = std::move(keptAntidote);
}

bool CombatState::saveToStream(Stream& stream) const
{
    // The order of the writes is the format, and loadFromStream must read in the same one. Left
    // out are waitedThisTurn, actedThisTurn, turnMark, attacksThisTurn and antidote.
    bool ok = writeFlag(stream, inCombat) && stream.write(actedTurn) && writeFlag(stream, lostTurn) &&
              writeFlag(stream, reactionPending) && stream.write(reactionKind) && writeFlag(stream, aiEventFlag) &&
              stream.write(savedUsageMode) && stream.write(savedActiveSlot) && writeFlag(stream, bolasLegs) &&
              writeFlag(stream, bolasHead) && writeDamages(stream, bleeding) && writeDamages(stream, poison);
    for (std::int32_t value : {burnMin, burnMax, burnTurns, burnAttackerId, knockdownTurns, knockdownAnim,
                               slowedTurns, crippledTurns, immobilizedTurns, chokingTurns})
        ok = ok && stream.write(value);
    ok = ok && writeAmounts(stream, dodgePenalties) && writeAmounts(stream, blockPenalties) &&
         writeAmounts(stream, thcPenalties) && stream.write(impaledTurns) && stream.write(nettedTurns);
    // successfulDefences goes before damageDealt, the reverse of their declaration, so the struct
    // is no guide to the stream order.
    for (std::int32_t value : {berserkDamage, berserkDamage2, berserkReduction, berserkEndDamage, berserkTurns, neuroAp,
                               neuroAp2, neuroTurns, apPenalty, successfulDefences, damageDealt})
        ok = ok && stream.write(value);
    return ok && writeFlag(stream, lastAttackAimed);
}

bool CombatState::loadFromStream(Stream& stream, std::uint32_t /*version*/)
{
    // Values are read straight into the record, so a false return leaves those before the break
    // already replaced. Fields that are not in the stream keep what they held. The version is not
    // consulted: there is one layout.
    if (!readFlag(stream, inCombat) || !stream.read(&actedTurn) || !readFlag(stream, lostTurn) ||
        !readFlag(stream, reactionPending) || !stream.read(&reactionKind) || !readFlag(stream, aiEventFlag) ||
        !stream.read(&savedUsageMode) || !stream.read(&savedActiveSlot) || !readFlag(stream, bolasLegs) ||
        !readFlag(stream, bolasHead) || !readDamages(stream, bleeding) || !readDamages(stream, poison))
        return false;
    // These pointers must stand in the order of the values in saveToStream. All are plain
    // integers, so two swapped entries would load without an error and land in the wrong fields.
    for (std::int32_t* value :
         {&burnMin, &burnMax, &burnTurns, &burnAttackerId, &knockdownTurns, &knockdownAnim, &slowedTurns,
          &crippledTurns, &immobilizedTurns, &chokingTurns})
        if (!stream.read(value))
            return false;
    if (!readAmounts(stream, dodgePenalties) || !readAmounts(stream, blockPenalties) ||
        !readAmounts(stream, thcPenalties) || !stream.read(&impaledTurns) || !stream.read(&nettedTurns))
        return false;
    for (std::int32_t* value : {&berserkDamage, &berserkDamage2, &berserkReduction, &berserkEndDamage, &berserkTurns,
                                &neuroAp, &neuroAp2, &neuroTurns, &apPenalty, &successfulDefences, &damageDealt})
        if (!stream.read(value))
            return false;
    // The flag closes the record, and its read decides the result once everything before it has
    // succeeded.
    return readFlag(stream, lastAttackAimed);
}
