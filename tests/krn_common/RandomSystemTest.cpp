#include "krn_common/randomSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "support/logCapture.h"

namespace
{
// A seeded source of values 0 to 32767 for the length of one test.
std::uint32_t gState = 1;
std::int32_t seededSource()
{
    gState = gState * 1103515245u + 12345u;
    return static_cast<std::int32_t>((gState >> 16) & 0x7FFF);
}
std::vector<std::int32_t> gScripted;
std::size_t gScriptedAt = 0;
std::int32_t scriptedSource()
{
    return gScripted[gScriptedAt++ % gScripted.size()];
}

class RandomSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gState = 12345;
        CRandomSystem::setSource(&seededSource);
    }
    void TearDown() override { CRandomSystem::setSource(nullptr); }
};

TEST_F(RandomSystemTest, PlainDrawsAndTheirRanges)
{
    test::LogCapture log;
    EXPECT_EQ(CRandomSystem::getRandInt(5, 5), 5);
    EXPECT_EQ(CRandomSystem::getRandInt(6, 5), 6);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CRandomSystem::getRandInt - wrong min/max pair."));
    for (int i = 0; i < 1000; ++i)
    {
        const std::int32_t value = CRandomSystem::getRandInt(INT_MIN, INT_MAX);
        (void)value; // any value is in range; the span must not overflow
        const std::int32_t small = CRandomSystem::getRandInt(-3, 3);
        EXPECT_GE(small, -3);
        EXPECT_LE(small, 3);
    }

    gScripted = {0, 32767};
    gScriptedAt = 0;
    CRandomSystem::setSource(&scriptedSource);
    EXPECT_EQ(CRandomSystem::getRandFloat(0.0f, 1.0f), 0.0f);
    EXPECT_EQ(CRandomSystem::getRandFloat(0.0f, 1.0f), 1.0f);
    EXPECT_TRUE(CRandomSystem::testChance(100.0f, 0.0f, 100.0f));
    log.clear();
    EXPECT_FALSE(CRandomSystem::testChance(50.0f, 10.0f, 10.0f));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CRandomSystem::testChance - wrong min/max pair."));
}

TEST_F(RandomSystemTest, EnumeratedDecksDealEveryValuePerFill)
{
    RandomDeckParams params;
    params.enumerateRange = true;
    for (const float size : {6.0f, 12.0f})
    {
        RandomDeck deck(1.0f, 6.0f, size, DeckInt, &params);
        for (int fill = 0; fill < 3; ++fill)
        {
            std::map<std::int32_t, int> counts;
            for (int i = 0; i < static_cast<int>(size); ++i)
                ++counts[deck.getInt()];
            ASSERT_EQ(counts.size(), 6u);
            for (const auto& [value, count] : counts)
                EXPECT_EQ(count, static_cast<int>(size) / 6) << value;
        }
    }
    params.maxRepeats = 0;
    test::LogCapture log;
    EXPECT_EQ(RandomDeck(0.0f, 9.0f, 10.0f, DeckInt, &params).getSize(), 10u);
    EXPECT_EQ(RandomDeck(0.0f, 9.0f, 11.0f, DeckInt, &params).getSize(), 0u);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: RandomDeck::RandomDeck - wrong parameters for int deck!"));
}

TEST_F(RandomSystemTest, SubrangeDecksTakeOneValueFromEachSubrange)
{
    RandomDeckParams params;
    params.subrangeCount = 10;
    RandomDeck deck(1.0f, 100.0f, 100.0f, DeckInt, &params);
    ASSERT_EQ(deck.getSize(), 100u);
    // Sub-range k is lround(k * 9.9 + 1) .. lround((k + 1) * 9.9 + 1).
    const std::int32_t bounds[11] = {1, 11, 21, 31, 41, 51, 60, 70, 80, 90, 100};
    const std::vector<std::int32_t>& values = deck.getIntValues();
    // Each block of ten holds one value per sub-range: sorted, the block's
    // values fall into the sub-ranges in order (neighbours share a boundary).
    for (std::size_t block = 0; block < 10; ++block)
    {
        std::vector<std::int32_t> sorted(values.begin() + static_cast<std::ptrdiff_t>(block * 10),
                                         values.begin() + static_cast<std::ptrdiff_t>(block * 10 + 10));
        std::sort(sorted.begin(), sorted.end());
        for (std::size_t k = 0; k < 10; ++k)
        {
            EXPECT_GE(sorted[k], bounds[k]) << "block " << block;
            EXPECT_LE(sorted[k], bounds[k + 1]) << "block " << block;
        }
    }

    test::LogCapture log;
    params.subrangeCount = 200;
    EXPECT_EQ(RandomDeck(1.0f, 100.0f, 100.0f, DeckInt, &params).getSize(), 0u);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning: RandomDeck::RandomDeck - sub-ranges count is bigger than deck values range!"));
    params.subrangeCount = 99;
    EXPECT_EQ(RandomDeck(1.0f, 100.0f, 100.0f, DeckInt, &params).getSize(), 100u);
}

TEST_F(RandomSystemTest, HoldKeepsTheValueAndTheLastDealRefills)
{
    CRandomSystem random;
    RandomDeckParams params;
    params.enumerateRange = true;
    random.addRNG(String("three"), RandomDeck(0.0f, 2.0f, 3.0f, DeckInt, &params));
    const std::int32_t held = random.getInt(String("three"), true);
    EXPECT_EQ(random.getInt(String("three"), true), held);
    EXPECT_EQ(random.getInt(String("three"), false), held);
    std::set<std::int32_t> fill{held};
    fill.insert(random.getInt(String("three"), false));
    fill.insert(random.getInt(String("three"), false));
    EXPECT_EQ(fill, (std::set<std::int32_t>{0, 1, 2}));

    // A one-value deck refills after every deal: mode A always gives its minimum.
    RandomDeck single(4.0f, 9.0f, 1.0f, DeckInt, &params);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(single.getInt(), 4);

    test::LogCapture log;
    EXPECT_EQ(random.getInt(String("missing"), false), 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CRandomSystem::getInt - requested RNG wasn't found: missing."));
    RandomDeck ints(0.0f, 9.0f, 5.0f, DeckInt, nullptr);
    const std::uint32_t position = ints.getPosition();
    EXPECT_EQ(ints.getFloat(), 0.0f);
    EXPECT_EQ(ints.getPosition(), position) << "nothing dealt";
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: RandomDeck::getFloat - random deck is not of this type!"));
}

TEST_F(RandomSystemTest, RefusedAndEdgeSizedDecksStaySafe)
{
    test::LogCapture log;
    RandomDeck tooBig(0.0f, 10.0f, 70000.0f, DeckInt, nullptr);
    RandomDeck zero(0.0f, 10.0f, 0.5f, DeckInt, nullptr);
    RandomDeck empty;
    EXPECT_EQ(tooBig.getSize(), 0u);
    EXPECT_EQ(zero.getSize(), 0u);
    EXPECT_EQ(tooBig.getInt(), 0);
    EXPECT_EQ(empty.getInt(), 0);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: RandomDeck::RandomDeck - the deck is too big!"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: RandomDeck::RandomDeck - error, zero-sized deck!"));

    // The largest deck refills after its last value.
    RandomDeck largest(0.0f, 100.0f, 65536.0f, DeckInt, nullptr);
    ASSERT_EQ(largest.getSize(), 65536u);
    for (std::uint32_t i = 0; i < 65536; ++i)
        (void)largest.getInt();
    EXPECT_EQ(largest.getPosition(), 0u);

    // A repeat limit over a one-value range cannot differ: the redraw ends.
    RandomDeckParams params;
    params.maxRepeats = 0;
    RandomDeck stuck(3.0f, 3.0f, 8.0f, DeckInt, &params);
    EXPECT_EQ(stuck.getInt(), 3);
}

TEST_F(RandomSystemTest, RepeatLimitForbidsEqualNeighbours)
{
    RandomDeckParams params;
    params.maxRepeats = 0;
    RandomDeck deck(0.0f, 1.0f, 200.0f, DeckInt, &params);
    const std::vector<std::int32_t>& values = deck.getIntValues();
    for (std::size_t i = 1; i < values.size(); ++i)
        EXPECT_NE(values[i], values[i - 1]) << i;
}
} // namespace

// A seed given again deals the same runtime draws, and the service keeps it.
TEST(RandomSystemSeed, TheSameSeedDealsTheSameDraws)
{
    CRandomSystem system;
    const auto draws = [] {
        std::vector<std::int32_t> values;
        for (int i = 0; i < 16; ++i)
            values.push_back(CRandomSystem::getRandInt(1, 100));
        return values;
    };
    system.setSeed(1);
    const std::vector<std::int32_t> first = draws();
    system.setSeed(2);
    const std::vector<std::int32_t> other = draws();
    system.setSeed(1);
    EXPECT_EQ(draws(), first);
    EXPECT_NE(other, first);
    EXPECT_EQ(system.getSeed(), 1u);

    // The runtime library's generator is the whole process's: what other
    // code draws from it (libraries the program loads do, on threads of
    // their own) leaves the dice alone.
    system.setSeed(1);
    std::srand(99);
    for (int i = 0; i < 50; ++i)
        (void)std::rand();
    EXPECT_EQ(draws(), first);
}

// Draws made inside presentation scopes, however many, of whatever kind
// (plain, a deck's first fill, its refills), leave the rolls outside them
// as the seed deals them; the presentation's own draws repeat from the
// seed too.
TEST(RandomSystemSeed, PresentationDrawsLeaveTheDiceAlone)
{
    const auto rolls = [](std::int32_t presentationDraws)
    {
        // A service of its own each time: no deck is left from before.
        CRandomSystem system;
        std::vector<std::int32_t> dice;
        std::vector<std::int32_t> shown;
        system.setSeed(7);
        const String deck("shownVariants");
        for (int i = 0; i < 24; ++i)
        {
            dice.push_back(CRandomSystem::getRandInt(1, 100));
            dice.push_back(CRandomSystem::testChance(50.0f, 0.0f, 100.0f) ? 1 : 0);
            for (std::int32_t k = 0; k < presentationDraws; ++k)
            {
                const CRandomSystem::PresentationScope presentation;
                if (!system.hasRNG(deck))
                    system.addRNG(deck, RandomDeck(0.0f, 3.0f, 4.0f, DeckInt, nullptr));
                const CRandomSystem::PresentationScope nested;
                shown.push_back(system.getInt(deck, false));
                shown.push_back(CRandomSystem::getRandInt(0, 1000));
            }
        }
        return std::make_pair(dice, shown);
    };
    const auto none = rolls(0);
    const auto some = rolls(3);
    const auto more = rolls(5);
    EXPECT_EQ(some.first, none.first);
    EXPECT_EQ(more.first, none.first);
    EXPECT_EQ(rolls(3), some);

    // A presentation source of a test's own takes the scopes' draws alone.
    gScripted = {5};
    gScriptedAt = 0;
    CRandomSystem::setPresentationSource(&scriptedSource);
    CRandomSystem system;
    system.setSeed(7);
    {
        const CRandomSystem::PresentationScope presentation;
        EXPECT_EQ(CRandomSystem::draw(), 5);
    }
    EXPECT_EQ(CRandomSystem::getRandInt(1, 100), none.first[0]);
    CRandomSystem::setPresentationSource(nullptr);
}
