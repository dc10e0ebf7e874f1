// The combat record's stream form and its reset.
#include <gtest/gtest.h>

#include <cstring>

#include "core/stream/memStream.h"
#include "qv/character/combatState.h"

namespace
{
// Copies the bytes instead of casting the pointer, because offsets such as 22 are not aligned for
// a 32-bit integer. The caller must keep offset + 4 within what was written.
std::int32_t int32At(const MemStream& stream, std::uint32_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, stream.getBuffer() + offset, 4);
    return value;
}

// Fills the record with values that differ from the defaults, many of them unique, so that two
// fields swapped in the stream would show. Poison is left empty on purpose: its count of 0 is part
// of the expected layout.
CombatState everyFieldSet()
{
    CombatState state;
    state.inCombat = true;
    state.actedTurn = 4;
    state.lostTurn = true;
    state.reactionPending = true;
    state.reactionKind = 2;
    state.aiEventFlag = true;
    state.savedUsageMode = 3;
    state.savedActiveSlot = 1;
    state.bolasLegs = true;
    state.bolasHead = true;
    state.bleeding = {{3, 2, 8}, {1, 5, -1}};
    state.burnMin = 1;
    state.burnMax = 6;
    state.burnTurns = 2;
    state.burnAttackerId = 9;
    state.knockdownTurns = 1;
    state.knockdownAnim = 300; // four bytes in the stream, all of them kept
    state.slowedTurns = 3;
    state.crippledTurns = 4;
    state.immobilizedTurns = 5;
    state.chokingTurns = 6;
    state.dodgePenalties = {{2, 3}};
    state.blockPenalties = {{4, 1}, {5, 2}};
    state.thcPenalties = {{7, 7}};
    state.impaledTurns = 2;
    state.nettedTurns = 3;
    state.berserkDamage = 11;
    state.berserkDamage2 = 12;
    state.berserkReduction = 13;
    state.berserkEndDamage = 14;
    state.berserkTurns = 15;
    state.neuroAp = 16;
    state.neuroAp2 = 17;
    state.neuroTurns = 18;
    state.apPenalty = 19;
    state.successfulDefences = 20;
    state.damageDealt = 21;
    state.lastAttackAimed = true;
    state.antidote = {{9, 9}};
    return state;
}

TEST(CombatStateStream, ACopyTakesEverythingButTheAntidote)
{
    const CombatState source = everyFieldSet();
    MemStream stream(256);
    ASSERT_TRUE(source.saveToStream(stream));
    // 10 leading values (6 flags, 4 ints), then the bleeding count and two
    // entries of 12 bytes, then the poison count 0.
    const std::uint32_t bleedingAt = 6 + 4 * 4;
    // The count sits at 22 and the first entry starts at 26. Two entries of 12 bytes end at 50,
    // where the poison count follows.
    EXPECT_EQ(int32At(stream, bleedingAt), 2);
    EXPECT_EQ(int32At(stream, bleedingAt + 4), 3);
    EXPECT_EQ(int32At(stream, bleedingAt + 4 + 24), 0);
    // 22 + 4 + 24 + 4 + 40 + (4 + 8) + (4 + 16) + (4 + 8) + 8 + 44 + 1
    EXPECT_EQ(stream.getPosition(), 191u);

    CombatState target;
    // The target starts with an antidote and a poison of its own: loading must keep the first,
    // which is not in the stream, and empty the second, whose stored count is 0.
    target.antidote = {{1, 2}, {3, 4}};
    target.poison = {{5, 5, 5}};
    // Writing and reading share one position, so the stream has to be rewound first.
    stream.setPosition(0);
    ASSERT_TRUE(target.loadFromStream(stream, 0));
    CombatState expected = source;
    expected.antidote = {{1, 2}, {3, 4}};
    EXPECT_TRUE(target.poison.empty());
    EXPECT_EQ(target.bleeding, expected.bleeding);
    EXPECT_EQ(target.blockPenalties, expected.blockPenalties);
    EXPECT_EQ(target.antidote, expected.antidote);
    EXPECT_EQ(target.savedActiveSlot, 1);
    EXPECT_EQ(target.knockdownAnim, 300);
    EXPECT_EQ(target.damageDealt, 21);
    EXPECT_EQ(target.successfulDefences, 20);
    EXPECT_TRUE(target.lastAttackAimed);
    EXPECT_EQ(target.reactionKind, 2) << "the reaction's kind";
    EXPECT_TRUE(target.aiEventFlag) << "the paused walk";
}

TEST(CombatStateStream, TruncatedOrOverlongRecordsAreRefused)
{
    const CombatState source = everyFieldSet();
    MemStream full(256);
    ASSERT_TRUE(source.saveToStream(full));
    const std::uint32_t size = full.getPosition();
    // The cuts fall before any byte, among the leading flags, inside the first bleeding entry,
    // further on in the penalty lists, and just before the final flag. Even one missing byte must
    // refuse the record.
    for (std::uint32_t cut : {0u, 5u, 30u, 100u, size - 1})
    {
        std::vector<char> bytes(full.getBuffer(), full.getBuffer() + cut);
        MemStream stream(cut, bytes.data(), true, false);
        CombatState target;
        EXPECT_FALSE(target.loadFromStream(stream, 0)) << cut;
    }
    // A bleeding count far beyond the bytes left.
    std::vector<char> bytes(full.getBuffer(), full.getBuffer() + size);
    const std::uint32_t huge = 0xffffffffu;
    // Offset 22 holds the bleeding count. Read as unsigned it is 4294967295 and as signed -1;
    // either way it has to be refused before it is used to size the list.
    std::memcpy(bytes.data() + 22, &huge, 4);
    MemStream stream(size, bytes.data(), true, false);
    CombatState target;
    EXPECT_FALSE(target.loadFromStream(stream, 0));
}

TEST(CombatStateStream, ResetKeepsTheAntidoteAndTheKnockdownKind)
{
    CombatState state = everyFieldSet();
    // The reset is not a return to a new record: antidote and knockdownAnim survive it, so code
    // that reuses a record must not expect them to be cleared.
    state.reset();
    EXPECT_EQ(state.antidote, (std::vector<TimedAmount>{{9, 9}}));
    EXPECT_EQ(state.knockdownAnim, 300);
    EXPECT_FALSE(state.inCombat);
    EXPECT_EQ(state.actedTurn, -1);
    EXPECT_EQ(state.savedUsageMode, -1);
    // The saved slot has its own empty value, -11, unlike the saved usage mode, which goes back to
    // -1.
    EXPECT_EQ(state.savedActiveSlot, -11);
    EXPECT_EQ(state.burnAttackerId, -1);
    EXPECT_TRUE(state.bleeding.empty());
    EXPECT_EQ(state.damageDealt, 0);
    EXPECT_FALSE(state.reactionPending);
    EXPECT_EQ(state.reactionKind, 0);
    EXPECT_FALSE(state.aiEventFlag);
}
} // namespace
