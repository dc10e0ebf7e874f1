/*
 * Checks the party registry by driving it directly, through script text and through byte streams.
 * The fixture's tests share one game-wide registry, so they fill it with parties and living
 * characters, make calls and then read back state, captured log lines and script variables. The
 * stream tests build registries of their own and feed them hand-written save bytes, where a load
 * must either replace the parties whole or leave the old ones as they were. Party ids count up
 * from 0 in the order of adding, and many expected numbers below rest on that order.
 */
#include "qv/partySystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../console/simTestSupport.h"
#include "../krn_common/testCharacter.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "core/stream/memStream.h"
#include "qv/gameSystems.h"
#include "support/fatalRecorder.h"
#include "support/logCapture.h"

namespace
{
using test::TestCharacter;

// The engine, kernel and game systems are members in that order, so they are built in it and torn
// down in reverse. The characters come last and therefore go first, while the systems that were
// handed pointers to them still exist.
class PartySystem : public ::testing::Test
{
protected:
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    CGameSystems mSystems;
    std::vector<std::unique_ptr<TestCharacter>> mCharacters;

    // The game's list holds plain pointers to characters this fixture owns. The destructor body
    // runs before the members are destroyed, so the list is emptied while every pointer in it is
    // still valid.
    ~PartySystem() override { CGC::get()->mCharacters.clear(); }

    static CPartySystem& parties() { return *CPartySystem::get(); }

    /// A living character of that id in the game's list.
    TestCharacter& addCharacter(std::int32_t id, bool pc = false)
    {
        // Ten hit points make the character count as living, which joining a party requires. A
        // test that needs a dead one sets the points to 0 afterwards.
        auto character = std::make_unique<TestCharacter>();
        character->setID(id);
        character->setHP(10);
        character->setPC(pc);
        // The raw pointer is taken before the owner moves into the vector. Moving a unique_ptr or
        // growing the vector leaves the character at its address, so the pointer and the returned
        // reference stay good until the fixture ends.
        CGC::get()->mCharacters.push_back(character.get());
        mCharacters.push_back(std::move(character));
        return *mCharacters.back();
    }

    static std::string variable(const char* name) { return Con::getVariableText(name); }
};

TEST_F(PartySystem, NamesIgnoreCaseAndBehavioursAreChecked)
{
    // Adding a name that exists in another case hands back the first party's id, 0, and makes no
    // second record, so the count stays 1.
    EXPECT_EQ(parties().addParty("Bandits", 0), 0);
    EXPECT_EQ(parties().addParty("BANDITS", 1), 0);
    EXPECT_EQ(parties().getPartyCount(), 1u);
    EXPECT_EQ(parties().getPartyIDByName("bandits"), 0);
    EXPECT_EQ(parties().getPartyIDByName("nobody"), -1);

    test::LogCapture log;
    // A refused behaviour gives -1 and uses up no id: the next accepted party, Guards with
    // behaviour 1, gets id 1, straight after Bandits with 0.
    EXPECT_EQ(parties().addParty("Guards", 2), -1);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: CPartySystem::addParty() - unknown behaviour: 2"));
    EXPECT_EQ(parties().addParty("Guards", 1), 1);
    EXPECT_EQ(parties().findParty(1)->behaviour, 1);
    EXPECT_EQ(parties().findParty(-1), nullptr);
    // An unknown id must give an empty text and not a null pointer, since building a std::string
    // from null is undefined.
    EXPECT_EQ(std::string(parties().getPartyName(5)), "");

    // A long name is cut to the record's 31 characters and finds itself.
    const std::string longName(200, 'n');
    const std::int32_t id = parties().addParty(longName.c_str(), 0);
    // The lookup with all 200 letters has to match the stored 31, so the searched name must be cut
    // in the same way as the stored one before they are compared.
    EXPECT_EQ(std::string(parties().getPartyName(id)), longName.substr(0, 31));
    EXPECT_EQ(parties().getPartyIDByName(longName.c_str()), id);
}

TEST_F(PartySystem, AFullPartyRefusesAMemberWhoKeepsTheOldParty)
{
    const std::int32_t camp = parties().addParty("Camp", 0);
    const std::int32_t town = parties().addParty("Town", 0);
    // Ids 1 to 32 fill the camp to its limit, so characters 33 and 34 below both meet a full
    // party.
    for (std::int32_t id = 1; id <= 32; ++id)
        parties().addMemberToParty(addCharacter(id).getID(), camp, CPartySystem::Fighter);
    EXPECT_EQ(parties().getPartyMembersCount(camp), 32);

    TestCharacter& newcomer = addCharacter(33);
    TestCharacter& townsman = addCharacter(34);
    parties().addMemberToParty(34, town, CPartySystem::Master);
    test::LogCapture log;
    // The two refusals differ in what must survive. Character 33 has no party and stays at -1,
    // while 34 belongs to the town and must keep both that party and the master's role. Room
    // therefore has to be checked before the old membership is given up.
    parties().addMemberToParty(33, camp, CPartySystem::Fighter);
    parties().addMemberToParty(34, camp, CPartySystem::Fighter);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning,
                     "Warning: CPartySystem::addMemberToParty() - too many characters in this party (Camp), "
                     "sorry."));
    EXPECT_EQ(newcomer.getPartyID(), -1);
    EXPECT_EQ(townsman.getPartyID(), town);
    EXPECT_EQ(parties().getMemberPartyRole(34, town), CPartySystem::Master);
    EXPECT_EQ(parties().getPartyMembersCount(camp), 32);
    // The character asks its own role through its party.
    EXPECT_EQ(townsman.getPartyRole(), CPartySystem::Master);
    EXPECT_EQ(newcomer.getPartyRole(), -1);
}

TEST_F(PartySystem, MembershipMovesBetweenPartiesWithCallbacks)
{
    // The callbacks are found under "char" plus the character's id. Each appends the party name in
    // brackets, so the variables record how often and in which order every callback ran, with the
    // exact text it received.
    Con::evaluateText("function char5::onJoinParty(%name) { $joined = $joined @ \"[\" @ %name @ \"]\"; }"
                      "function char5::onLeaveParty(%name) { $left = $left @ \"[\" @ %name @ \"]\"; }");
    TestCharacter& character = addCharacter(5);
    const std::int32_t first = parties().addParty("First", 0);
    // The quote, backslash, bracket and quit() would break or end a script if the name were pasted
    // into it unescaped. The name must arrive in the callback letter for letter.
    const std::int32_t odd = parties().addParty("a\"b\\c);quit();", 0);
    parties().addMemberToParty(5, first, CPartySystem::Fighter);
    // Joining a second party leaves the first without a separate call: one leave is recorded for
    // First, its member count falls to 0, and the character's own party id follows the move.
    parties().addMemberToParty(5, odd, CPartySystem::Master);
    EXPECT_EQ(variable("$joined"), "[First][a\"b\\c);quit();]");
    EXPECT_EQ(variable("$left"), "[First]");
    EXPECT_EQ(character.getPartyID(), odd);
    EXPECT_EQ(parties().getPartyMembersCount(first), 0);
    EXPECT_EQ(parties().getPartyMemberIDs(odd), std::vector<std::int32_t>{5});

    // A stale party id is corrected when the character is listed already.
    test::LogCapture log;
    // Only the character's own field is made wrong here; the party's member list still holds it.
    // Adding it again to the party that lists it warns and repairs the field.
    character.setPartyID(first);
    parties().addMemberToParty(5, odd, CPartySystem::Master);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CPartySystem::addMemberToParty - char belongs to a "
                             "party, but his partyID is incorrect!"));
    EXPECT_EQ(character.getPartyID(), odd);

    parties().removeMemberFromParty(5);
    EXPECT_EQ(character.getPartyID(), -1);
    EXPECT_EQ(parties().getPartyMembersCount(odd), 0);
}

TEST_F(PartySystem, MembershipFailuresWarn)
{
    const std::int32_t party = parties().addParty("P", 0);
    TestCharacter& dead = addCharacter(2);
    dead.setHP(0);
    // The warnings are the complete list in order, compared as a whole, so an extra or missing
    // line fails the case as surely as a wrong one.
    struct Case
    {
        std::int32_t charId, partyId, role;
        std::vector<std::string> warnings;
    };
    // The last case has neither party nor character and expects two warnings, party first: a
    // missing party does not stop the check of the character. A bad role or a dead character alone
    // gives one line.
    const Case cases[] = {
        {1, party, 2, {"Warning: CPartySystem::addMemberToParty() - unknown role: 2"}},
        {9, party, 0, {"Warning: CPartySystem::addMemberToParty() - character doesn't exist or dead (9)."}},
        {2, party, 0, {"Warning: CPartySystem::addMemberToParty() - character doesn't exist or dead (2)."}},
        {9,
         7,
         0,
         {"Warning: CPartySystem::addMemberToParty() - party doesn't exist (7).",
          "Warning: CPartySystem::addMemberToParty() - character doesn't exist or dead (9)."}},
    };
    // Character 1 has to exist before the loop, so that in the first case the role is the one
    // thing wrong and gives the single warning expected.
    addCharacter(1);
    for (const Case& c : cases)
    {
        test::LogCapture log;
        parties().addMemberToParty(c.charId, c.partyId, c.role);
        std::vector<std::string> lines;
        for (const test::LoggedLine& line : log.lines())
            lines.push_back(line.text);
        EXPECT_EQ(lines, c.warnings) << c.charId;
    }
    {
        test::LogCapture log;
        // With a living character and a good role, the missing party alone is reported, which
        // shows that the pair of warnings in the table came from two separate checks.
        parties().addMemberToParty(1, 7, 0);
        EXPECT_EQ(log.lines().size(), 1u);
    }
    EXPECT_EQ(parties().getPartyMembersCount(party), 0);

    test::LogCapture log;
    // The count stays at one line after the next call, because asking a role in party -1, meaning
    // no party, answers -1 silently. Asking in an existing party that lacks the character gives -1
    // too, but with a warning.
    parties().removeMemberFromParty(9);
    EXPECT_EQ(parties().getMemberPartyRole(1, -1), -1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(parties().getMemberPartyRole(1, party), -1);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CPartySystem::removeMemberFromParty() - character "
                             "doesn't exist (9)."));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CPartySystem::getMemberPartyRole() - wrong party ID, "
                             "or member wasn't found in this party"));
}

TEST_F(PartySystem, EnemiesAreCharactersOrWholePartiesWithinTheirLimits)
{
    const std::int32_t guards = parties().addParty("Guards", 0);
    const std::int32_t bandits = parties().addParty("Bandits", 0);
    addCharacter(1);
    addCharacter(2);
    parties().addMemberToParty(1, guards, CPartySystem::Fighter);
    parties().addMemberToParty(2, bandits, CPartySystem::Fighter);

    EXPECT_FALSE(parties().isEnemyToParty(2, guards));
    // The first argument becomes an enemy of the second, and the relation runs one way: bandit 2
    // is now an enemy to the guards, while guard 1 is no enemy to the bandits.
    parties().addEnemyParty(bandits, guards);
    EXPECT_TRUE(parties().isEnemyToParty(2, guards));
    EXPECT_FALSE(parties().isEnemyToParty(1, bandits));
    EXPECT_FALSE(parties().isEnemyToParty(2, -1));

    // A member of the party itself is never its enemy.
    parties().addEnemyToParty(1, guards);
    EXPECT_EQ(parties().findParty(guards)->enemyCount, 0);

    // Characters 100 to 164 are 65 in number. The first 64 fill the enemy list, so 164 is the one
    // turned away with a warning and the count stays at 64.
    for (std::int32_t id = 100; id < 165; ++id)
        addCharacter(id);
    for (std::int32_t id = 100; id < 164; ++id)
        parties().addEnemyToParty(id, bandits);
    parties().addEnemyToParty(100, bandits);
    {
        test::LogCapture log;
        parties().addEnemyToParty(164, bandits);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "Warning: CPartySystem::addEnemyToParty() - too many "
                                 "enemies for this party (1), sorry."));
    }
    EXPECT_EQ(parties().findParty(bandits)->enemyCount, 64);
    EXPECT_TRUE(parties().isEnemyToParty(163, bandits));
    parties().removeEnemyFromParty(100, bandits);
    EXPECT_FALSE(parties().isEnemyToParty(100, bandits));
    // Removing the first entry moves the rest down with their order kept, so 101 takes the place
    // of 100.
    EXPECT_EQ(parties().findParty(bandits)->enemies[0].charId, 101);

    // Guards and Bandits hold ids 0 and 1, so these 33 parties get ids 2 to 34. The first 32 of
    // them, 2 to 33, fill the list of enemy parties, and 34 is one too many.
    for (std::int32_t i = 0; i < 33; ++i)
        parties().addParty(("Other" + std::to_string(i)).c_str(), 0);
    for (std::int32_t i = 0; i < 32; ++i)
        parties().addEnemyParty(2 + i, bandits);
    {
        test::LogCapture log;
        parties().addEnemyParty(34, bandits);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "Warning: CPartySystem::addEnemyParty - too many enemy "
                                 "parties for this party (1)."));
    }
    EXPECT_EQ(parties().findParty(bandits)->enemyPartyCount, 32);
    parties().removeEnemyParty(bandits, guards);
    EXPECT_FALSE(parties().isEnemyToParty(2, guards));

    test::LogCapture log;
    // Both ids are unknown and each gets its own warning from the one call. The later call with
    // character 999 and party 90 likewise reports both faults.
    parties().addEnemyParty(90, 91);
    parties().isEnemyToParty(1, 90);
    parties().addEnemyToParty(999, 90);
    EXPECT_TRUE(log.contains("Warning: CPartySystem::addEnemyParty - party doesn't exist (91)."));
    EXPECT_TRUE(log.contains("Warning: CPartySystem::addEnemyParty - party doesn't exist (90)."));
    EXPECT_TRUE(log.contains("Warning: CPartySystem::isEnemyToParty() - wrong party ID: 90"));
    EXPECT_TRUE(log.contains("Warning: CPartySystem::addEnemyToParty() - party doesn't exist (90)."));
    EXPECT_TRUE(log.contains("Warning: CPartySystem::addEnemyToParty() - character doesn't exist (999)."));
}

TEST_F(PartySystem, FightersAliveAndTheDestroyedCallback)
{
    // The space in "Bandit camp" becomes an underscore in the callback's namespace. The second
    // function is a trap: if the odd party name used below were run as script, its leading x could
    // set the variable to 100.
    Con::evaluateText("function Bandit_camp::onDestroyed() { $destroyed = $destroyed + 1; }"
                      "function x::onDestroyed() { $destroyed = 100; }");
    const std::int32_t camp = parties().addParty("Bandit camp", 0);
    TestCharacter& master = addCharacter(1);
    TestCharacter& fighter = addCharacter(2);
    parties().addMemberToParty(1, camp, CPartySystem::Master);
    // A master alone does not count as a fighter, so the party has no fighters alive until
    // character 2 joins, and again none once that one dies.
    EXPECT_FALSE(parties().partyFightersAlive(camp));
    parties().addMemberToParty(2, camp, CPartySystem::Fighter);
    EXPECT_TRUE(parties().partyFightersAlive(camp));

    fighter.setHP(0);
    EXPECT_FALSE(parties().partyFightersAlive(camp));
    // The fighter is dead but the master still lives, so the party is not destroyed and the
    // variable stays unset. The callback runs once the master is dead too, and the record itself
    // remains in the registry.
    parties().onMemberDeath(camp);
    EXPECT_EQ(variable("$destroyed"), "");
    master.setHP(0);
    parties().onMemberDeath(camp);
    EXPECT_EQ(variable("$destroyed"), "1");
    EXPECT_NE(parties().findParty(camp), nullptr);

    // A name that is no script name never reaches script.
    const std::int32_t odd = parties().addParty("x);quit();//", 0);
    test::LogCapture log;
    parties().onPartyDestroyed(odd);
    parties().onPartyDestroyed(42);
    EXPECT_EQ(variable("$destroyed"), "1");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CPartySystem::onPartyDestroyed - party name is no "
                             "script name: x);quit();//"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CPartySystem::onPartyDestroyed - party not found: 42"));
}

TEST_F(PartySystem, ClearingKeepsOnlyThePlayersPartyWhenAsked)
{
    parties().addParty("A", 0);
    const std::int32_t pcParty = parties().addParty("PC_party", 0);
    parties().addParty("C", 0);
    {
        // Looking for the player without one raises a fatal message, which the recorder collects
        // so that the test can go on and compare it. The clearing must then give up and keep all
        // three parties.
        test::FatalRecorder fatal;
        test::LogCapture log;
        parties().clearParties(true);
        EXPECT_EQ(parties().getPartyCount(), 3u);
        EXPECT_EQ(fatal.messages(),
                  std::vector<std::string>{"CGC::GetPC - could not find playable character."});
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                                 "Warning: CPartySystem::clearParties - could not find playable character"));
    }
    addCharacter(1, true);
    parties().addMemberToParty(1, pcParty, CPartySystem::Master);
    parties().clearParties(true);
    ASSERT_EQ(parties().getPartyCount(), 1u);
    EXPECT_EQ(parties().getPartyIDByName("pc_party"), pcParty);
    parties().clearParties(false);
    EXPECT_EQ(parties().getPartyCount(), 0u);
    // Clearing does not wind the id counter back. Ids 0, 1 and 2 were given out before, so the
    // next party gets 3 although the registry is empty.
    EXPECT_EQ(parties().addParty("D", 0), 3);
}

TEST_F(PartySystem, ScriptFunctionsNamePartiesAndGiveCharactersById)
{
    addCharacter(4);
    addCharacter(6, true);
    test::LogCapture log;
    // Party names ignore case here but role words do not: "fighter" is accepted, while "Master"
    // reads as role -1 and leaves character 6 outside. The joined names are then "Bandits" for 4
    // and nothing for 6 or for the unknown 77, giving "Bandits//".
    Con::evaluateText(
        "addParty(\"Bandits\", 0);"
        "$count = getPartyMembersCount(\"BANDITS\");"
        "makePartyPcHostile(\"Bandits\");"
        "addCharToParty(4, \"bandits\", \"fighter\");"
        "addCharToParty(6, \"bandits\", \"Master\");"
        "$name = getCharPartyName(4) @ \"/\" @ getCharPartyName(6) @ \"/\" @ getCharPartyName(77);");
    EXPECT_EQ(variable("$count"), "0");
    EXPECT_EQ(variable("$name"), "Bandits//");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Warning: cmakePartyPcHostile - PC party not found."));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: CPartySystem::addMemberToParty() - unknown role: -1"));

    log.clear();
    // The lower-case "master" is accepted this time. Character 6 is then alone in PC_party and 4
    // alone in Bandits, so the two counts, 1 and 1, are joined as text to "11".
    Con::evaluateText("addParty(\"PC_party\", 1); addCharToParty(6, \"PC_party\", \"master\");"
                      "makePartyPcHostile(\"Nobody\"); makePartyPcHostile(\"Bandits\");"
                      "addEnemyToParty(4, \"PC_party\");"
                      "$count = getPartyMembersCount() @ getPartyMembersCount(\"Bandits\");");
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "Warning: cmakePartyPcHostile - target party not found."));
    const std::int32_t bandits = parties().getPartyIDByName("Bandits");
    const std::int32_t pcParty = parties().getPartyIDByName("PC_party");
    EXPECT_TRUE(parties().isEnemyToParty(6, bandits));
    EXPECT_TRUE(parties().isEnemyToParty(4, pcParty));
    EXPECT_EQ(parties().findParty(pcParty)->enemyCount, 1);
    EXPECT_EQ(variable("$count"), "11");

    // The arguments run as in the adding calls, enemy first, so the second call takes Bandits off
    // the list kept by PC_party.
    Con::evaluateText("removeEnemyFromParty(4, \"PC_party\"); removeEnemyParty(\"Bandits\", \"PC_party\");"
                      "removeCharFromParty(4);");
    EXPECT_EQ(parties().findParty(pcParty)->enemyCount, 0);
    EXPECT_EQ(parties().findParty(pcParty)->enemyPartyCount, 0);
    EXPECT_EQ(parties().getPartyMembersCount(bandits), 0);
}
} // namespace

namespace
{
/// Bytes of a save record written field by field.
class PartyBytes
{
public:
    // Writes the lowest byte first whatever the machine's own order: 33 becomes 21 00 00 00 in
    // hexadecimal.
    PartyBytes& u32(std::uint32_t value)
    {
        for (std::int32_t i = 0; i < 4; ++i)
            mBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    // One length byte and then the letters without a closing zero, so a text may have up to 255
    // letters, far more than the 31 a record keeps.
    PartyBytes& name(const std::string& text)
    {
        mBytes.push_back(static_cast<std::uint8_t>(text.size()));
        mBytes.insert(mBytes.end(), text.begin(), text.end());
        return *this;
    }
    /// A party with the given counts of members, enemies and enemy parties.
    PartyBytes& party(const std::string& text, std::int32_t id, std::uint32_t members, std::uint32_t enemies,
                      std::uint32_t enemyParties)
    {
        // Fields follow the stream's order: name, id, then each list as a count with its entries,
        // and the behaviour last, here 1. Members are numbered from 1, enemies from 100 and enemy
        // parties from 0. The counts are written as given, even past the limits.
        name(text).u32(static_cast<std::uint32_t>(id)).u32(members);
        for (std::uint32_t i = 0; i < members; ++i)
            u32(i + 1).u32(0);
        u32(enemies);
        for (std::uint32_t i = 0; i < enemies; ++i)
            u32(i + 100).u32(0);
        u32(enemyParties);
        for (std::uint32_t i = 0; i < enemyParties; ++i)
            u32(i);
        return u32(1);
    }
    std::vector<std::uint8_t> mBytes;
};

bool loadParties(CPartySystem& parties, std::vector<std::uint8_t> bytes)
{
    // The bytes are a by-value parameter, so the buffer outlives the load that reads from it. An
    // empty input is passed as a null buffer of size 0.
    MemStream stream(static_cast<std::uint32_t>(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true,
                     false);
    test::LogCapture quiet;
    return parties.loadFromStream(stream, 0);
}

TEST(CPartySystem, SavedPartiesLoadBackAndMoveTheIdCounterOn)
{
    CPartySystem source;
    for (const char* name : {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven"})
        source.addParty(name, 0);
    std::vector<CPartySystem::partyRecord> records;
    source.copyPartiesTo(records);
    // Keeping ids 0, 3 and 7 leaves gaps, so the test can tell ids from positions: records[1] is
    // party 3 and records[2] is party 7.
    std::erase_if(records, [](const CPartySystem::partyRecord& party)
                  { return party.id != 0 && party.id != 3 && party.id != 7; });
    records[1].members[0] = {12, CPartySystem::Master};
    records[1].memberCount = 1;
    records[2].enemies[0] = {13, 0};
    records[2].enemyCount = 1;
    records[2].enemyParties[0] = 0;
    records[2].enemyPartyCount = 1;
    records[2].behaviour = 1;
    source.setParties(records);

    MemStream stream(256);
    ASSERT_TRUE(source.saveToStream(stream));
    ASSERT_TRUE(stream.setPosition(0));
    CPartySystem loaded;
    ASSERT_TRUE(loaded.loadFromStream(stream, 0));
    ASSERT_EQ(loaded.getPartyCount(), 3u);
    EXPECT_EQ(loaded.getPartyIDByName("three"), 3);
    EXPECT_EQ(loaded.getMemberPartyRole(12, 3), CPartySystem::Master);
    EXPECT_EQ(loaded.findParty(7)->enemies[0].charId, 13);
    EXPECT_EQ(loaded.findParty(7)->enemyParties[0], 0);
    EXPECT_EQ(loaded.findParty(7)->behaviour, 1);
    // The highest loaded id is 7, so the next party gets 8 and cannot collide with a loaded one.
    EXPECT_EQ(loaded.addParty("Next", 0), 8);

    CPartySystem empty;
    empty.addParty("Before", 0);
    ASSERT_TRUE(loadParties(empty, PartyBytes().u32(0).mBytes));
    EXPECT_EQ(empty.getPartyCount(), 0u);
    // The values fit a counter set one past the larger of its present value and the highest loaded
    // id. Adding "Before" left it at 1 and the save holds no party, so it goes to 2.
    EXPECT_EQ(empty.getNextPartyId(), 2);
}

TEST(CPartySystem, NumbersAtEitherEndOfTheRangeLoadAndAnswer)
{
    for (const std::uint32_t value : {0x80000000u, 0x7FFFFFFFu})
    {
        // One member, one enemy and one enemy party, every number at value.
        PartyBytes bytes;
        // In order: party count, name, party id, one member with id and role, one enemy with its
        // two numbers, one enemy party and the behaviour. As signed numbers the two values are the
        // lowest and highest an int32 holds.
        bytes.u32(1).name("Edge").u32(value).u32(1).u32(value).u32(value).u32(1).u32(value).u32(value);
        bytes.u32(1).u32(value).u32(value);
        CPartySystem parties;
        ASSERT_TRUE(loadParties(parties, bytes.mBytes)) << value;
        const auto id = std::int32_t(value);
        EXPECT_EQ(parties.getPartyIDByName("edge"), id);
        EXPECT_EQ(parties.getMemberPartyRole(id, id), id);
        EXPECT_EQ(parties.findParty(id)->behaviour, id);
        // The id counter never wraps past the top of the range.
        EXPECT_EQ(parties.getNextPartyId(), value == 0x7FFFFFFFu ? INT32_MAX : 1) << value;
        MemStream saved(256);
        ASSERT_TRUE(parties.saveToStream(saved));
        // Saving must give back the very bytes that were loaded, so neither the unusual role nor
        // the behaviour may be altered on the way through.
        EXPECT_EQ(std::vector<std::uint8_t>(saved.getBuffer(), saved.getBuffer() + saved.getStreamSize()),
                  bytes.mBytes);
    }
}

TEST(CPartySystem, DamagedSaveRecordsAreRefusedWhole)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> truncated =
        PartyBytes().u32(2).party("A", 0, 1, 1, 1).party("B", 1, 2, 0, 0).mBytes;
    // Three of the last four bytes go, so party A and nearly all of B can still be read. A loader
    // that stored parties as it read them would leave A behind.
    truncated.resize(truncated.size() - 3);
    // The counts sit one past the limits of 32, 64 and 32, or far beyond; 0xFFFFFFFF is -1 when
    // taken as signed. The bad list of enemy parties is in the second record, after a good first
    // one.
    const Case cases[] = {
        {"members", PartyBytes().u32(1).party("A", 0, 33, 0, 0).mBytes},
        {"member count 1000", PartyBytes().u32(1).name("A").u32(0).u32(1000).mBytes},
        {"negative members", PartyBytes().u32(1).name("A").u32(0).u32(0xFFFFFFFFu).mBytes},
        {"enemies", PartyBytes().u32(1).party("A", 0, 0, 65, 0).mBytes},
        {"enemy parties", PartyBytes().u32(2).party("A", 0, 0, 0, 0).party("B", 1, 0, 0, 33).mBytes},
        {"truncated", truncated},
        {"huge count", PartyBytes().u32(0xFFFFFFFFu).party("A", 0, 0, 0, 0).mBytes},
        {"no count", {1, 0}},
    };
    for (const Case& c : cases)
    {
        CPartySystem parties;
        parties.addParty("Kept", 1);
        EXPECT_FALSE(loadParties(parties, c.bytes)) << c.what;
        ASSERT_EQ(parties.getPartyCount(), 1u) << c.what;
        EXPECT_EQ(parties.getPartyIDByName("Kept"), 0) << c.what;
        EXPECT_EQ(parties.getNextPartyId(), 1) << c.what;
    }

    // A name longer than the record holds is cut, not refused.
    CPartySystem parties;
    // Members, enemies and enemy parties stand exactly at their limits here, which must still
    // load. With id 4 the highest, the next id is 5.
    ASSERT_TRUE(loadParties(parties, PartyBytes().u32(1).party(std::string(200, 'q'), 4, 32, 64, 32).mBytes));
    EXPECT_EQ(std::string(parties.getPartyName(4)), std::string(31, 'q'));
    EXPECT_EQ(parties.getPartyMembersCount(4), 32);
    EXPECT_EQ(parties.getNextPartyId(), 5);
}
} // namespace

namespace
{
TEST(CPartySystem, EveryCutAndChangedByteOfASaveLoadsWholeOrNotAtAll)
{
    const std::vector<std::uint8_t> valid = PartyBytes()
                                                .u32(3)
                                                .party("Guards", 0, 2, 1, 1)
                                                .party("Bandits", 3, 1, 0, 2)
                                                .party("PC_party", 7, 3, 2, 0)
                                                .mBytes;
    std::vector<std::vector<std::uint8_t>> inputs;
    // Every length short of the full one, including 0, gives a save broken off at that byte.
    for (std::size_t length = 0; length < valid.size(); ++length)
        inputs.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length));
    // Each byte is replaced in turn by five values. In the low byte of a count, 0x21 is 33, one
    // past the member limit, and 0x40 is 64, exactly the enemy limit. In the top byte 0xFF makes
    // the number negative.
    for (std::size_t at = 0; at < valid.size(); ++at)
        for (std::uint8_t value : {0x00, 0x21, 0x40, 0x7F, 0xFF})
        {
            inputs.push_back(valid);
            inputs.back()[at] = value;
        }
    for (const std::vector<std::uint8_t>& bytes : inputs)
    {
        CPartySystem parties;
        parties.addParty("Kept", 0);
        if (!loadParties(parties, bytes))
        {
            ASSERT_EQ(parties.getPartyCount(), 1u);
            ASSERT_EQ(parties.getPartyIDByName("Kept"), 0);
            continue;
        }
        std::vector<CPartySystem::partyRecord> records;
        parties.copyPartiesTo(records);
        // A changed byte may still give a valid save, such as one with another party id, so
        // loading is allowed. What must hold then is that each count fits its array and that the
        // name ends in a zero.
        for (const CPartySystem::partyRecord& party : records)
        {
            ASSERT_LE(party.memberCount, CPartySystem::MaxMembers);
            ASSERT_LE(party.enemyCount, CPartySystem::MaxEnemies);
            ASSERT_LE(party.enemyPartyCount, CPartySystem::MaxEnemyParties);
            ASSERT_EQ(party.name[CPartySystem::NameSize - 1], '\0');
        }
    }
}
} // namespace
