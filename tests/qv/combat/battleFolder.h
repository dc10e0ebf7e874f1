// A game folder for a fight, written by the test into a copy of the built
// one: the crypt's tile grid under a level of its own, five fighters on the
// generated human body on two hostile sides (a sword and shield, a bow, a
// spear against a worm and a plant), the attacks their weapons name, the
// test's formulas, a text box that prints its lines, and a play script that
// starts the fight, passes the bystanding player's turns, counts AI steps
// per combat turn and quits when the fight ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../items/itemFixtures.h"
#include "qv/character/character.h"
#include "qv/items/itemDatabaseQel.h"
#include "support/builtGame.h"
#include "support/characterDatabaseFile.h"
#include "support/programRun.h"
#include "support/tempFolder.h"

namespace test
{
/// Game ids of the fighters: the blue side, then the red one.
enum BattleFighter : std::int32_t
{
    BattleSword = 202,
    BattleArcher = 203,
    BattleSpear = 204,
    BattleWorm = 205,
    BattlePlant = 206,
};

namespace battle_folder
{
enum BattleItem : std::int32_t
{
    Sword = 2001,
    Bow = 2004,
    Arrows = 2005,
    RoundShield = 2006,
    Spear = 2090,
    WormJaws = 2091,
    PlantThorns = 2092,
};

/// A melee weapon of the class whose attack mask names the attacks, drawn
/// with the one-handed stance's animations.
inline InvItemInfo meleeWeapon(std::int32_t id, std::int16_t weaponClass, std::int16_t range,
                               std::uint64_t attacks, std::uint16_t low, std::uint16_t high)
{
    InvItemInfo info = makeItemInfo(id, 1);
    info.weaponClass = weaponClass;
    info.range = range;
    info.allowedAttacks = attacks;
    info.damageMin1 = info.damageMin2 = info.damageMin3 = low;
    info.damageMax1 = info.damageMax2 = info.damageMax3 = high;
    std::snprintf(info.specialAttackName, sizeof info.specialAttackName, "%s", "melee");
    return info;
}

/// Rewrites an items file: edit sees every record in place, the added
/// records go last; false when the file cannot be read or written.
template <class Edit>
inline bool rewriteItems(const std::filesystem::path& file, Edit edit, const std::vector<InvItemInfo>& added)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    if (bytes.size() < 8)
        return false;
    for (std::size_t at = 8; at + sizeof(InvItemInfo) <= bytes.size(); at += sizeof(InvItemInfo))
    {
        InvItemInfo record;
        std::memcpy(&record, bytes.data() + at, sizeof(record));
        edit(record);
        std::memcpy(bytes.data() + at, &record, sizeof(record));
    }
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 4, 4);
    count += std::uint32_t(added.size());
    std::memcpy(bytes.data() + 4, &count, 4);
    for (const InvItemInfo& record : added)
        bytes.append(reinterpret_cast<const char*>(&record), sizeof(record));
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return bool(out);
}

/// The built items with the spear and the creatures' natural weapons added,
/// and the bow shooting the level's arrow.
inline bool addBattleItems(const std::filesystem::path& file)
{
    // The spear, the jaws and the thorns thrust (attack 0).
    return rewriteItems(file,
                        [](InvItemInfo& record)
                        {
                            if (record.id == Bow)
                                std::snprintf(record.projectileName, sizeof record.projectileName, "%s",
                                              "BattleArrow");
                        },
                        {meleeWeapon(Spear, 4, 2, 1, 4, 8), meleeWeapon(WormJaws, 0, 1, 1, 3, 6),
                         meleeWeapon(PlantThorns, 0, 1, 1, 3, 5)});
}

struct Fighter
{
    std::int32_t dbId;
    const char* name;
    std::int32_t creature;
    std::vector<std::pair<std::size_t, std::uint32_t>> equipment;  ///< (slot, item)
    std::vector<std::pair<std::uint32_t, std::int32_t>> inventory; ///< (item, count)
};

inline std::string battleCharacters()
{
    const std::vector<Fighter> fighters = {
        {1, "Watcher", 0, {}, {}},
        {2, "Swordsman", 0, {{6, Sword}, {7, RoundShield}}, {}},
        {3, "Archer", 0, {{6, Bow}}, {{Arrows, 40}}},
        {4, "Spearman", 0, {{6, Spear}}, {}},
        {5, "Worm", 5, {{6, WormJaws}}, {}},
        {6, "Plant", 6, {{6, PlantThorns}}, {}},
    };
    std::vector<std::unique_ptr<CCharacter>> made;
    std::vector<std::pair<std::int32_t, const CCharacter*>> records;
    for (const Fighter& fighter : fighters)
    {
        auto character = std::make_unique<CCharacter>();
        character->setDbId(fighter.dbId);
        character->setName(fighter.name);
        character->setCreatureType(fighter.creature);
        for (std::int32_t stat = 0; stat < CCharacter::StatCount; ++stat)
            character->getStatEntry(stat)->base = 6;
        // Trained in every weapon, in dodging and in blocking.
        for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
            character->getSkillEntry(skill)->setRaw(skill <= 9 ? 2 : 0);
        character->setHP(12);
        character->setMaxHpMod(6);
        for (const auto& [slot, item] : fighter.equipment)
            character->getEquipment()[slot] = CInvItem(item, 1);
        for (const auto& [item, count] : fighter.inventory)
            character->getInventory().add(CInvItem(item, count));
        records.emplace_back(fighter.dbId, character.get());
        made.push_back(std::move(character));
    }
    return characterDatabaseBytes(records);
}

// Tile (x, y) of the crypt's layout lies at world (x - 6.5, y - 3.5): the
// two sides meet in the middle of the hall, the spear already in reach of
// the plant that never walks, and the player character, kept out of the
// fight, waits in the west room.
constexpr const char* kLevel = R"(new SimGroup(MissionGroup)
{
   new LevelInfo(theLevelInfo) { qel_w = 32; qel_h = 32; qel_z = 1; };
   new CameraKRN(GameCamera) { dataBlock = GameCameraData; };
   new CharMarker(BattleWatcher) { dataBlock = CharMarkerDefault; position = "-5.5 3.5 0";
      dbID = 1; gameID = 201; isPC = true; };
   new CharMarker(BattleSword) { dataBlock = CharMarkerDefault; position = "0.5 -1.5 0";
      dbID = 2; gameID = 202; partyName = "Blue"; };
   new CharMarker(BattleArcher) { dataBlock = CharMarkerDefault; position = "-0.5 -2.5 0";
      dbID = 3; gameID = 203; partyName = "Blue"; };
   new CharMarker(BattleSpear) { dataBlock = CharMarkerDefault; position = "0.5 -0.5 0";
      dbID = 4; gameID = 204; partyName = "Blue"; };
   new CharMarker(BattleWorm) { dataBlock = CharMarkerDefault; position = "3.5 -1.5 0";
      dbID = 5; gameID = 205; partyName = "Red"; };
   new CharMarker(BattlePlant) { dataBlock = CharMarkerDefault; position = "2.5 -0.5 0";
      dbID = 6; gameID = 206; partyName = "Red"; };
};
)";

// The level's set-up: its place in the world, the creatures on the human
// body, the attacks the weapons' masks name (slashes and thrusts raise the
// blow's triggers, the bow shoots), the test's formulas, the default combat
// profile, stat values that give each fighter its dexterity in action
// points, and one word per combat-log message between two characters in
// place of the game's texts.
constexpr const char* kLevelSetup =
    R"(TheWorld.add(new Location(BattleGround) { districts[0] = "battle.mis"; });
// Entering the level saves nothing.
$Qel::NoAutoSave = 1;
addCreatureType(5, "Worm", "HumanUnitData");
addCreatureType(6, "Plant", "HumanUnitData");
new AttackConstructor() { nameIndex = 1; tags = "regular"; damageType = "regular";
   animAttacks = "melee = attack_thrust; default = attack_shoot"; };
new AttackConstructor() { nameIndex = 2; tags = "fast"; damageType = "fast";
   animAttacks = "melee = attack_slash; default = attack_shoot"; };
new AttackConstructor() { nameIndex = 3; tags = "power"; damageType = "power";
   animAttacks = "melee = attack_slash; default = attack_shoot"; };
datablock ProjectileData(BattleArrow) { muzzleVelocity = 30; };
$ammo_id_regular = 2005;
function getTHC() { return 60; }
function getDefense(%dodge) { return 20; }
function getThcPenaltyDistance(%a, %b, %c, %d) { return 0; }
function getCSC() { return 5; }
function getNaturalVsCS(%con) { return 0; }
$combat_profile_minRangedDistance = 2;
$combat_profile_thcReqPowerAttack = 70;
$combat_profile_thcReqRegularAttack = 40;
loadCombatProfile("default");
foreach$ (%stat in "str dex con per int cha")
   setStatValues(%stat, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
deleteVariables("$msg_*");
for (%attack = 0; %attack <= 20; %attack++)
{
   setVariable("$msg_attack_" @ %attack @ "_npc_npc0", "hit");
   setVariable("$msg_attack_" @ %attack @ "_crit_npc_npc0", "hit");
}
foreach$ (%creature in "worm plant")
{
   setVariable("$msg_" @ %creature @ "_dodges_npc0", "dodge");
   setVariable("$msg_death_" @ %creature @ "0", "death");
}
$msg_npc_dodges_npc0 = "dodge";
$msg_npc_misses_npc0 = "miss";
$msg_npc_blocks_npc0 = "block";
$msg_death_npc0 = "death";
)";

// The play script. The watchdog counts AI steps (333 ms of simulation
// each) since the last combat turn began.
constexpr const char* kPlay = R"(// The frames run on the simulation's clock, well past any fight.
$Game::frames = 400000;
new ScriptObject(BattleTextBox);
$activeTextBox = "BattleTextBox";
function BattleTextBox::addline(%this, %line)
{
   echo("textbox:" @ %line);
}
$battleTurns = 0;
$battleSteps = 0;
// A turn change ends one turn and starts the next within one call; the
// flag stays up until the next step, so the end of combat can tell whether
// it came from a turn start.
$battleTurnChange = false;
function onEndTurn(%turn)
{
   $battleTurns = %turn;
   $battleSteps = 0;
   $battleTurnChange = true;
}
function onAnyEndCombat()
{
   %blue = isAlive(202) + isAlive(203) + isAlive(204);
   %red = isAlive(205) + isAlive(206);
   echo("battle over after turn " @ $battleTurns @ ": blue " @ %blue @ ", red " @ %red);
   echo("battle ended at a turn start " @ $battleTurnChange);
   quit();
}
function battleWatch()
{
   $battleTurnChange = false;
   $battleSteps++;
   if ($battleSteps > 200)
   {
      echo("battle watchdog: turn " @ $battleTurns + 1 @ " took over 200 steps");
      quitWithStatus(3);
      return;
   }
   if ($battleTurns > 80)
   {
      echo("battle watchdog: no side gone after 80 turns");
      quitWithStatus(4);
      return;
   }
   if (isInCombat() && getControlledCharID() == 201)
      apmsToggleCombat();
   schedule(333, 0, battleWatch);
}
function battleStart()
{
   addEnemyParty("Blue", "Red");
   addEnemyParty("Red", "Blue");
   dlgStartCombat(202, false);
   forceToCombat(205);
   forceToCombat(206);
   echo("battle starts " @ isInCombat());
   battleWatch();
}
$battleStartEvent = schedule(500, 0, battleStart);
)";
/// What follows the prefix on each line of output that starts with it.
inline std::vector<std::string> linesStarting(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

inline std::size_t countOf(const std::vector<std::string>& lines, const std::string& line)
{
    std::size_t count = 0;
    for (const std::string& each : lines)
        count += each == line ? 1 : 0;
    return count;
}
} // namespace battle_folder

/// The folder, ready for "main.cs -level battle -play battle.cs"; empty
/// when a file could not be written.
inline std::filesystem::path writeBattleFolder(const std::string& tag)
{
    namespace fs = std::filesystem;
    const fs::path game = builtGameCopy(tag);
    std::error_code error;
    fs::copy_file(game / "levels/crypt.grid", game / "levels/battle.grid", error);
    const std::string characters = battle_folder::battleCharacters();
    if (error || characters.empty() || !battle_folder::addBattleItems(game / ItemDatabaseQel::MainFile))
        return fs::path();
    writeFile(game / "scripts/data/core/chars.dat", characters);
    writeFile(game / "levels/battle.mis", battle_folder::kLevel);
    writeFile(game / "levels/battle/battle.cs", battle_folder::kLevelSetup);
    // The level's set-up holds every attack and profile of the fight, so
    // the weapons' attack masks name the test's attacks alone.
    writeFile(game / "scripts/combat.cs", "// The fight's attacks are its level's.\n");
    writeFile(game / "battle.cs", battle_folder::kPlay);
    return game;
}
/// The output of a run in the folder tells of one whole fight: it started,
/// no turn outlasted the watchdog, it ended at a turn start with one side
/// gone, and the text box holds a line for each blow and each death.
inline void expectFoughtOut(const std::string& output)
{
    EXPECT_TRUE(hasLine(output, "battle starts 1")) << output;
    EXPECT_EQ(battle_folder::linesStarting(output, "battle watchdog"), std::vector<std::string>()) << output;
    EXPECT_TRUE(hasLine(output, "battle ended at a turn start 1")) << output;
    const std::vector<std::string> over = battle_folder::linesStarting(output, "battle over after turn ");
    ASSERT_EQ(over.size(), 1u) << output;
    // One side has nobody left standing, the other somebody.
    const bool blueGone = over[0].find("blue 0") != std::string::npos;
    const bool redGone = over[0].find("red 0") != std::string::npos;
    EXPECT_NE(blueGone, redGone) << over[0];

    // Blows are resolved at the attack animations' triggers, and shots where
    // the arrow meets a body. Each rolled outcome ("Hit <outcome>." in the
    // log) puts its line in the text box, in order; a body an arrow meets in
    // front of its target only defends, unrolled, with a line of its own; a
    // dodged arrow flies on and may meet another body. So every attack dealt
    // has at least one line, and the text box holds nothing else but deaths.
    // The plant strikes with a sequence of its own that the human body does
    // not have: those blows are never dealt.
    const std::string kPlantStrike = "Warning: RTSUnit::handleAnimCmds - sequence not found: anim_plant_hit";
    std::deque<std::string> rolled;
    std::size_t dealt = 0;
    std::size_t boxLines = 0;
    bool attackOpen = false;
    std::size_t outcomes = 0;
    std::size_t deaths = 0;
    const auto closeAttack = [&](std::size_t line)
    {
        if (attackOpen)
            ADD_FAILURE() << "an attack dealt before output line " << line << " left no line in the text box";
        attackOpen = false;
    };
    std::istringstream in(output);
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);)
    {
        ++number;
        if (line.rfind("Test: Attack ", 0) == 0 && line.find(", attacker's data:") != std::string::npos)
        {
            closeAttack(number);
            ++dealt;
            attackOpen = true;
        }
        else if (line == kPlantStrike && attackOpen)
        {
            --dealt;
            attackOpen = false;
        }
        else if (line.rfind("Test: Hit ", 0) == 0)
        {
            const std::string outcome = line.substr(10, line.size() - 11);
            rolled.push_back(outcome == "hit shield" ? std::string("block") : outcome);
        }
        else if (line.rfind("textbox: - ", 0) == 0)
        {
            const std::string word = line.substr(11);
            ++boxLines;
            if (word == "death")
            {
                ++deaths;
                continue;
            }
            if (word != "hit" && word != "miss" && word != "block" && word != "dodge")
            {
                ADD_FAILURE() << "output line " << number << ": " << line;
                continue;
            }
            ++outcomes;
            attackOpen = false;
            if (!rolled.empty() && rolled.front() == word)
                rolled.pop_front();
            else if (word != "dodge" && word != "block")
                ADD_FAILURE() << "output line " << number << ": " << line << " was not rolled";
        }
    }
    closeAttack(number);
    EXPECT_TRUE(rolled.empty()) << rolled.size() << " rolled outcomes left no line, the first "
                                << rolled.front();
    EXPECT_GT(dealt, 0u);
    EXPECT_GE(outcomes, dealt);
    EXPECT_GE(deaths, 2u);
    EXPECT_EQ(outcomes + deaths, boxLines);
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << output;
}
} // namespace test
