/*
 * Checks that a character's saved state survives writing and reading: at the current version, at
 * older ones, and with damaged or extreme values. fill() sets the values, saved() turns a
 * character into a byte string and load() reads such a string into another character, which is
 * then saved again for a byte comparison or read through its accessors. Several tests patch bytes
 * at offsets that follow from what fill() stores, so fill(), olderBytes() and those tests have to
 * change together. The last tests cover copyFrom() and a complete record, base part and state,
 * read back through the game controller.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "characterFixture.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simObject.h"
#include "core/memVolume.h"
#include "core/mountSystem.h"
#include "core/stream/fileStream.h"
#include "core/stream/memStream.h"
#include "core/strings/stringTable.h"
#include "qv/gameWorldState.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/items/itemDatabaseQel.h"
#include "qv/units/rtsUnit.h"
#include "support/logCapture.h"
#include "support/testPaths.h"

namespace
{
using CharacterSave = test::CharacterGame;

/// A character with a value in every row of its saved state.
void fill(CCharacter& character)
{
    // The row sizes matter to olderBytes(): one flag byte, 4 for the id, 4 for the faction, six
    // penalties making 24 and thirteen trainings making 52, so the next row starts at offset 85.
    character.setPC(true);
    character.setID(17);
    character.setFactionId(3);
    for (std::int32_t i = 0; i < 6; ++i)
        character.getStatEntry(i)->penalty = i % 2;
    for (std::int32_t i = 0; i < 13; ++i)
        character.getSkillEntry(i)->training = 100 + i;
    character.applyIntBonusToSp(0);
    character.setDialogueName(String("hermit"));
    character.setBarkName(String("hermitBark"));
    character.setItemListFinite(true);
    character.setActiveWeaponSlot(8);
    character.setSlotUsageMode(7, 2);
    character.getPersonalRelations().emplace_back(4, -30);
    character.setCharTags({String("guard"), String("north gate")});
    character.setMaxHpBonus(5);
    character.setHpRegenBonus(1);
    character.setPartyID(2);
    character.setCombatProfile("archer");
    // The pair 77 and 12 doubles as a landmark. Saved as two little-endian 32-bit numbers it gives
    // 4d 00 00 00 0c 00 00 00, the bytes the tests search for to find where the combat profile
    // ends and the ammo starts. Another pair here would break those searches.
    character.getLastAmmo() = test::CharacterGame::make(77, 12);
    character.getLastAmmo().properties[31] = -4;
    character.getMovePath() = {{1, 2}, {3, 4}};
    character.getSmoothPath() = {{5, 6}};
    // One straight chunk with one point makes up the 51 bytes olderBytes() cuts.
    // ADamagedFullPathFailsTheLoad also needs the door list to stay empty.
    character.getFullMapPath().addStraight({10, 11}, {{7, 8}});
    // Both flags have to be set: TruncatedStatesAndLongQueuesFail finds the command queue by two
    // 01 bytes followed by the count 1.
    character.setInvincible(true);
    character.setNeverHostile(true);
    unitCmd command(unitCmd::CodeShadowFollow, unitCmd::CategoryMovement);
    command.setParam(unitCmd::KeyShadowFollow, 1);
    character.addCmd(command);
    character.addAiCmd(CivilAiCmd("TypeEvaluate", "walkTo(3, 4);"));
    character.addAiCmd(CivilAiCmd("TypeWaitTime", "1500"));
    character.addAiSignal("alarm", "north");
    character.setCivilAiNames("farmer", "farmerAi", "farmerAiOnSignal");
    character.setMoveInterruptState(1);
    character.getCivilAi().value = 8;
    character.getCivilAi().detectionPoints = 40;
    character.getCivilAi().lastSeen[1] = 2.5f;
    character.getCivilAi().stateValues[1] = 6;
    character.setGridPosRaw({10, 11, 1});
    character.setPrevGridPos({9, 11, 1});
    character.getMarkerTile() = {3, 3, 0};
    character.setMarkerFacing(1.25f);
}

/// The AI queues fill() gave, in order, through the game's own accessors.
void expectAiQueues(CCharacter& character)
{
    // The size is asserted first so that the elements below exist. A failed ASSERT leaves this
    // helper but not the test that called it.
    ASSERT_EQ(character.getAiCmdCount(), 2);
    EXPECT_EQ(character.getAiCmds()[0].getType(), CivilAiCmd::TypeEvaluate);
    EXPECT_EQ(character.getAiCmds()[0].getParam(), String("walkTo(3, 4);"));
    EXPECT_EQ(character.getAiCmds()[1].getType(), CivilAiCmd::TypeWaitTime);
    EXPECT_EQ(character.getAiCmds()[1].getParam(), String("1500"));
    ASSERT_EQ(character.getAiSignals().size(), 1u);
    EXPECT_EQ(character.getAiSignals()[0].signal, String("alarm"));
    EXPECT_EQ(character.getAiSignals()[0].param, String("north"));
}

// Uses EXPECT because a fatal ASSERT can't stand in a function that returns a value. The string's
// length is the stream's size, not the 1000 given at the start, so offsets counted from the end
// hit the last saved rows.
std::string saved(CCharacter& character)
{
    MemStream stream(1000);
    EXPECT_TRUE(character.saveToStream(stream));
    return std::string(reinterpret_cast<const char*>(stream.getBuffer()), stream.getStreamSize());
}

// Returns the result unchecked, so that tests of damaged states can expect false. The version
// comes from the caller and not from the bytes, which lets a test present cut bytes as an older
// version.
bool load(CCharacter& character, const std::string& bytes, std::uint32_t version)
{
    MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
    return character.loadFromStream(stream, version);
}

// The byte comparison alone would miss a row that neither saving nor loading handles, so single
// values are also read through their accessors.
TEST_F(CharacterSave, EveryRowComesBackAtTheCurrentVersion)
{
    CCharacter source;
    fill(source);
    const std::string bytes = saved(source);
    CCharacter copy;
    ASSERT_TRUE(load(copy, bytes, CCharacter::SaveVersion));
    EXPECT_EQ(saved(copy), bytes) << "writing the loaded character gives the same bytes";
    EXPECT_TRUE(copy.isPC());
    EXPECT_EQ(copy.getID(), 17);
    EXPECT_EQ(copy.getCombatProfile(), String("archer"));
    // A loaded character still talks and barks as its marker made it.
    EXPECT_EQ(copy.getDialogueName(), String("hermit"));
    EXPECT_EQ(copy.getBarkName(), String("hermitBark"));
    EXPECT_TRUE(copy.isItemListFinite());
    EXPECT_EQ(copy.getCharTag(1), String("north gate"));
    EXPECT_EQ(copy.getCmdCount(), 1u);
    EXPECT_EQ(copy.getCmd(0), source.getCmd(0));
    expectAiQueues(copy);
    EXPECT_STREQ(copy.getAiSignalFunction(), "farmerAiOnSignal");
    EXPECT_EQ(copy.getGridPos(), (TilePos{10, 11, 1}));
    EXPECT_EQ(copy.getMarkerFacing(), 1.25f);
}

/// The bytes an older version wrote for the filled character: the rows the
/// version lacks are cut out of the current layout, the combat profile (an
/// empty text, one byte) replaced by the obsolete values of its time.
std::string olderBytes(const std::string& bytes, std::uint32_t version)
{
    std::string old = bytes;
    const std::size_t spRemainder = 1 + 4 + 4 + 24 + 52;
    // The search finds the first ammo byte; one less is the whole profile only while that is a
    // single byte.
    const std::size_t profile = bytes.find(std::string("\x4d\x00\x00\x00\x0c\x00\x00\x00", 8)) - 1;
    // Skips the profile byte, 136 bytes of ammo (id, count and 32 properties of 4 bytes), then a
    // count and two points of the move path, then a count and one point of the smooth path.
    const std::size_t fullPath = profile + 1 + 136 + 4 + 16 + 4 + 8;
    // Settings 7, one ref 4 + 8, one straight chunk 4 + 12 + 8, no
    // teleports 4, no doors 4.
    const std::size_t fullPathBytes = 51;
    const std::size_t invincible = fullPath + fullPathBytes;
    const std::size_t facing = bytes.size() - 4;
    // From the end backwards, so that earlier offsets stay valid.
    if (version < 207)
        old.erase(facing, 4);
    // A version below 89 is also below 207, so the facing is already gone and the marker tile's 12
    // bytes are the last ones.
    if (version < 89)
        old.erase(facing - 12, 12);
    // This is the never-hostile flag. Erasing the invincible flag first would move it down by one
    // and make this offset wrong.
    if (version < 218)
        old.erase(invincible + 1, 1);
    if (version < 87)
        old.erase(invincible, 1);
    if (version < 83)
        old.erase(fullPath, fullPathBytes);
    // The text grows here, which shifts what lies behind it; the one cut still to come is at
    // offset 85, in front of it.
    if (version < 95)
        old.replace(profile, 1, std::string(version >= 84 ? 17 : 8, '\x7f'));
    if (version < 205)
        old.erase(spRemainder, 4);
    return old;
}

// The versions stand on both sides of the limits olderBytes() knows: 218 and 217, 207 and 206, 205
// and 204, 95 and 94, 89 and 88, 87 and 86, 84 and 83, 83 and 82.
TEST_F(CharacterSave, OlderVersionsGiveTheirDefaults)
{
    CCharacter source;
    fill(source);
    source.setCombatProfile("");
    const std::string bytes = saved(source);
    ASSERT_EQ(bytes[bytes.find(std::string("\x4d\x00\x00\x00\x0c\x00\x00\x00", 8)) - 1], '\0');
    const std::uint32_t versions[] = {221, 218, 217, 207, 206, 205, 204, 95, 94, 89, 88, 87, 86, 84, 83, 82};
    for (std::uint32_t version : versions)
    {
        CCharacter copy;
        // Neither value is in the saved bytes. A facing still at 9 below version 207 shows that
        // the load leaves it alone, while "melee" turning into "default" below 95 shows that the
        // profile is overwritten.
        copy.setMarkerFacing(9.0f);
        copy.setCombatProfile("melee");
        ASSERT_TRUE(load(copy, olderBytes(bytes, version), version)) << version;
        EXPECT_EQ(copy.getCombatProfile(), String(version >= 95 ? "" : "default")) << version;
        EXPECT_EQ(copy.isNeverHostile(), version >= 218) << version;
        EXPECT_EQ(copy.getMarkerFacing(), version >= 207 ? 1.25f : 9.0f) << version;
        EXPECT_EQ(copy.getMarkerTile(), version >= 89 ? (TilePos{3, 3, 0}) : (TilePos{-1, -1, -1}))
            << version;
        EXPECT_EQ(copy.isInvincible(), version >= 87) << version;
        EXPECT_EQ(copy.getFullMapPath() == source.getFullMapPath(), version >= 83) << version;
        EXPECT_EQ(copy.getFullMapPath().empty(), version < 83) << version;
        EXPECT_EQ(copy.getCmdCount(), 1u) << version;
        EXPECT_EQ(copy.getGridPos(), (TilePos{10, 11, 1})) << version;
    }
}

// The file lies on a file system in memory, so nothing is written to disk. The path holds a
// straight, a door and a teleport chunk, so that each of its lists has an entry.
TEST_F(CharacterSave, AFullPathGoesThroughASaveFile)
{
    Quenor::FS::FileSystemRef volume(new Quenor::Mem::MemFileSystem(String("csave:/")));
    Quenor::FS::getMountSystem().mount(String("csave"), volume);
    CCharacter source;
    fill(source);
    FullMapPath& path = source.getFullMapPath();
    // The reference changes the character itself. Without this call fill()'s straight chunk would
    // stay and the size checked below would be 4, not 3.
    path.clear();
    path.maxExpansions = 1000;
    path.addStraight({10, 11}, {{11, 11}, {12, 12}});
    path.addDoor(9);
    path.addTeleport({4, {12, 12, 1}, {3, 3, 0}});
    {
        FileStream out;
        ASSERT_TRUE(out.open(String("csave:/walker.sav"), Quenor::FS::AccessMode::Write));
        ASSERT_TRUE(source.saveToStream(out));
        ASSERT_TRUE(out.close());
    }
    CCharacter copy;
    FileStream in;
    ASSERT_TRUE(in.open(String("csave:/walker.sav"), Quenor::FS::AccessMode::Read));
    ASSERT_TRUE(copy.loadFromStream(in, CCharacter::SaveVersion));
    EXPECT_TRUE(copy.getFullMapPath() == path);
    EXPECT_EQ(copy.getFullMapPath().size(), 3u);
    in.close();
    Quenor::FS::getMountSystem().unmountFileSystem(volume);
}

TEST_F(CharacterSave, ADamagedFullPathFailsTheLoad)
{
    CCharacter source;
    fill(source);
    std::string bytes = saved(source);
    // The ref of the filled path's one straight chunk, made a door ref.
    const std::size_t profile = bytes.find(std::string("\x4d\x00\x00\x00\x0c\x00\x00\x00", 8)) - 1;
    // Behind the smooth path come 7 bytes of settings and 4 of ref count, so this is the first
    // byte of the first ref, its kind: 0 for straight, 1 for door. As no door is saved, a door ref
    // lies outside its list. The profile is "archer" here, yet the sum holds, because taking one
    // off the match and adding it again gives the ammo's start for a profile of any length.
    const std::size_t ref = profile + 1 + 136 + 4 + 16 + 4 + 8 + 7 + 4;
    ASSERT_EQ(bytes[ref], '\0');
    bytes[ref] = 1;
    CCharacter copy;
    test::LogCapture log;
    EXPECT_FALSE(load(copy, bytes, CCharacter::SaveVersion));
    EXPECT_TRUE(log.contains("Warning: FullMapPath::loadFromStream - a chunk ref lies outside its list."));
    EXPECT_TRUE(log.contains("Warning: CCharacter::loadFromStream - the saved full path is damaged."));
    EXPECT_TRUE(copy.getFullMapPath().empty());
}

// The state is cut at 0, 7, 14 and so on below its full size, so the end falls inside many
// different rows. A cut may be reported by the full path's own check instead of the general one,
// hence the two accepted warnings.
TEST_F(CharacterSave, TruncatedStatesAndLongQueuesFail)
{
    CCharacter source;
    fill(source);
    const std::string bytes = saved(source);
    for (std::size_t cut = 0; cut < bytes.size(); cut += 7)
    {
        CCharacter copy;
        test::LogCapture log;
        EXPECT_FALSE(load(copy, bytes.substr(0, cut), CCharacter::SaveVersion)) << cut;
        EXPECT_TRUE(log.contains("Warning: CCharacter::loadFromStream - the saved state is cut short.") ||
                    log.contains("Warning: CCharacter::loadFromStream - the saved full path is damaged."))
            << cut;
    }
    // The command count sits after the two flags that follow the full path.
    std::string many = bytes;
    // The six bytes are the two flags and the count 1 in four little-endian bytes, so the count
    // starts 2 further on. Writing 33 there goes one over the limit of 32.
    const std::size_t commands = bytes.find(std::string("\x01\x01\x01\x00\x00\x00", 6)) + 2;
    many[commands] = 33;
    CCharacter copy;
    test::LogCapture log;
    EXPECT_FALSE(load(copy, many, CCharacter::SaveVersion));
    EXPECT_TRUE(log.contains(
        "Warning: CCharacter::loadFromStream - the saved command queue holds more than 32 commands."));
}

// The extremes go into many rows at once, so sums of them, such as a modifier plus a bonus, would
// overflow a 32-bit integer, which is undefined for signed numbers. The checks fix the clamped
// results: a skill, for instance, ends at 10 or at 1.
TEST_F(CharacterSave, NumbersAtEitherEndOfTheRangeGiveTheClampedResults)
{
    for (const std::int32_t value : {INT32_MIN, INT32_MAX})
    {
        CCharacter source;
        fill(source);
        for (std::int32_t i = 0; i < 6; ++i)
        {
            source.getStatEntry(i)->penalty = value;
            source.getStatEntry(i)->base = value;
        }
        for (std::int32_t i = 0; i < 13; ++i)
        {
            source.getSkillEntry(i)->training = value;
            source.getSkillEntry(i)->setRaw(value);
        }
        source.setMaxHpMod(value);
        source.setMaxApMod(value);
        source.setHpRegen(value);
        source.setMaxHpBonus(value);
        source.setHpRegenBonus(value);
        source.setHP(value);
        source.getPersonalRelations().emplace_back(value, value);
        source.setMoveInterruptState(value);
        source.getCivilAi().value = value;
        source.getCivilAi().detectionPoints = value;
        source.getCivilAi().stateValues[0] = value;
        for (std::int32_t& property : source.getLastAmmo().properties)
            property = value;
        source.setGridPosRaw({value, value, value});
        source.getMarkerTile() = {value, value, value};
        MemStream base(1000);
        ASSERT_TRUE(source.saveBaseToDB(base));
        const std::string bytes = saved(source);

        CCharacter copy;
        // Writing left the stream at its end. The base record is read before the state, the same
        // order as in the full record of the archer test.
        ASSERT_TRUE(base.setPosition(0));
        ASSERT_TRUE(copy.loadBaseRecord(base, CCharacter::BaseVersion)) << value;
        ASSERT_TRUE(load(copy, bytes, CCharacter::SaveVersion)) << value;
        EXPECT_EQ(saved(copy), bytes) << value;
        // The base less the penalty is 0, which the stats raise to 1.
        for (std::int32_t i = 0; i < 6; ++i)
            EXPECT_EQ(copy.getStatEntry(i)->current, 1) << value;
        for (std::int32_t i = 0; i < 13; ++i)
            EXPECT_EQ(copy.getSkill(i), value == INT32_MAX ? 10 : 1) << value;
        EXPECT_EQ(copy.getMaxHP(), value == INT32_MAX ? INT32_MAX : INT32_MIN + 1) << value;
        EXPECT_EQ(copy.getMaxAP(), value == INT32_MAX ? INT32_MAX : 1) << value;
        // Regeneration never lowers the hit points.
        copy.processRegeneration();
        EXPECT_EQ(copy.getHP(), value) << value;
        EXPECT_EQ(copy.getLastAmmo().getDamageReduction(true), value == INT32_MAX ? 0 : INT32_MAX) << value;
    }
}

TEST_F(CharacterSave, SavedAiCommandsOfUnknownTypeAreSkipped)
{
    CCharacter source;
    fill(source);
    std::string bytes = saved(source);
    // The type of the second command follows its parameter text.
    const std::size_t type = bytes.find("\x04"
                                        "1500") +
                             5;
    ASSERT_EQ(bytes.substr(type, 4), std::string("\x05\x00\x00\x00", 4));
    bytes[type] = 10;
    CCharacter copy;
    test::LogCapture log;
    ASSERT_TRUE(load(copy, bytes, CCharacter::SaveVersion));
    EXPECT_TRUE(
        log.contains("Warning: CCharacter::loadFromStream - skipped a saved AI command of unknown type 10."));
    ASSERT_EQ(copy.getAiCmdCount(), 1);
    EXPECT_EQ(copy.getAiCmds()[0].getParam(), String("walkTo(3, 4);"));
    EXPECT_EQ(copy.getAiSignals().size(), 1u);
}

TEST_F(CharacterSave, ScriptFieldsAreStoredAsText)
{
    CCharacter source;
    source.createScriptObject();
    ASSERT_NE(source.getScriptObject(), nullptr);
    // The value closes a quoted string and calls quit(). Pasted into script text and evaluated it
    // would run; handled as plain text it comes back unchanged.
    source.getScriptObject()->setDataField(StringTable::get().insert("mood"), nullptr, "\"; quit(); \"");
    source.getScriptObject()->setDataField(StringTable::get().insert("home"), nullptr, "mill");
    const std::string bytes = saved(source);

    // quit() now leaves a mark, and the mark is emptied beforehand, so a variable still empty
    // after the load means the call didn't run.
    Con::setVariable("$quitCalled", "");
    Con::evaluateText("function quit() { $quitCalled = 1; }");
    CCharacter copy;
    ASSERT_TRUE(load(copy, bytes, CCharacter::SaveVersion));
    SimObject* data = copy.getLoadedAiData();
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->getDataField(StringTable::get().insert("mood"), nullptr), "\"; quit(); \"");
    EXPECT_STREQ(data->getDataField(StringTable::get().insert("home"), nullptr), "mill");
    EXPECT_STREQ(Con::getVariableText("$quitCalled"), "");
    // The script object belongs to the level's cleanup group in a game.
    source.getScriptObject()->deleteObject();

    CCharacter plain;
    const std::string none = saved(plain);
    CCharacter plainCopy;
    ASSERT_TRUE(load(plainCopy, none, CCharacter::SaveVersion));
    EXPECT_EQ(plainCopy.getLoadedAiData(), nullptr);
}

TEST_F(CharacterSave, CopyingGivesTheSameCharacter)
{
    CCharacter source;
    fill(source);
    source.setName("Tam");
    // Stat 0 comes to 10 in the copy: base 9, no penalty since fill() gives 0 % 2, plus 1 from
    // item 500 worn in slot 4.
    source.getStatEntry(0)->base = 9;
    source.getSkillEntry(3)->setRaw(4);
    source.getEquipment()[4] = make(500);
    source.getInventory().add(make(501, 3));
    source.getCombatState().crippledTurns = 2;
    source.getCombatState().bleeding.push_back({3, 2, 8});
    item(500, 9).statBonus[0] = 1;
    CCharacter copy;
    copy.copyFrom(source);
    EXPECT_STREQ(copy.getName(), "Tam");
    EXPECT_EQ(copy.getStatEntry(0)->current, 10) << "stats are recomputed";
    EXPECT_EQ(copy.getSkill(3), 5);
    EXPECT_TRUE(copy.sameInventory(source));
    EXPECT_EQ(copy.getCombatState().crippledTurns, 2);
    EXPECT_EQ(copy.getCombatState().bleeding, source.getCombatState().bleeding);
    expectAiQueues(copy);
    EXPECT_EQ(saved(copy), saved(source));
}
/// A file of the game folder the build assembles, whole.
std::string builtGameFile(const char* relative)
{
    // Binary mode keeps line ends as they are on platforms that translate them. A file that can't
    // be opened gives an empty string and no error, so the caller has to notice.
    std::ifstream in(std::string(test::builtGameFolder()) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// What the rules read of a character in a fight.
void expectSameFighter(CCharacter& read, CCharacter& original)
{
    for (std::int32_t s = 0; s < CCharacter::StatCount; ++s)
        EXPECT_EQ(*read.getStatEntry(s), *original.getStatEntry(s)) << "stat " << s;
    for (std::int32_t s = 0; s < CCharacter::SkillCount; ++s)
        EXPECT_EQ(*read.getSkillEntry(s), *original.getSkillEntry(s)) << "skill " << s;
    EXPECT_TRUE(read.getEquipment() == original.getEquipment());
    EXPECT_EQ(read.getActiveWeaponSlot(), original.getActiveWeaponSlot());
    EXPECT_EQ(read.getCombatProfile(), original.getCombatProfile());
    EXPECT_EQ(read.getMaxHP(), original.getMaxHP());
    EXPECT_EQ(read.getMaxAP(), original.getMaxAP());
    EXPECT_EQ(read.getHP(), original.getHP());
    EXPECT_EQ(saved(read), saved(original));
}

// A character is read from its record on every load: made light for that
// (no equipment slots, no stats until it enters the game) or made whole and
// then read, it must be the character that was saved, down to the chance of
// its bow's shot and of a shot at it.
TEST_F(CharacterSave, AnArcherReadFromHerRecordFightsAsTheOneSaved)
{
    const std::string items = builtGameFile("scripts/data/core/items.dat");
    MemStream itemStream(std::uint32_t(items.size()), const_cast<char*>(items.data()), true, false);
    ItemDatabaseQel::get()->loadFromStream(itemStream, "items.dat");
    mData.itemFacts = nullptr; // the shipped items answer for themselves
    const std::string database = builtGameFile("scripts/data/core/chars.dat");
    const auto fromDatabase = [&](CCharacter& character, std::int32_t dbId)
    {
        MemStream stream(std::uint32_t(database.size()), const_cast<char*>(database.data()), true, false);
        return character.loadBaseFromDbFile(stream, "chars.dat", dbId) == CCharacter::Found;
    };
    // The crypt's archer as the party carries her into the guard room, and a bandit.
    CCharacter& archer = add(102, false, 1);
    CCharacter& bandit = add(106, false, 2);
    ASSERT_TRUE(fromDatabase(archer, 2));
    ASSERT_TRUE(fromDatabase(bandit, 10));
    const CInvItem* bow = archer.getActiveWeapon(false);
    ASSERT_NE(bow, nullptr) << "the archer comes with her bow in hand";
    std::int32_t shot = 0;
    while (shot < 64 && !bow->allowsAttack(shot))
        ++shot;
    ASSERT_LT(shot, 64) << "the bow allows an attack";
    // Attack numbers index this list, so it needs one entry more than the number itself: a shot of
    // 5 needs entries 0 to 5.
    CGC::get()->mAttacks.assign(std::size_t(shot) + 1, AttackData());
    Con::evaluateText(builtGameFile("scripts/rules.cs").c_str());
    // Moves penalties, training, hit points and profile away from what the database gave, so a
    // character that merely resembles the database entry won't pass.
    for (std::int32_t s = 0; s < CCharacter::StatCount; ++s)
        archer.getStatEntry(s)->penalty = s % 2;
    archer.getSkillEntry(5)->training = 30;
    archer.setHP(archer.getMaxHP() - 3);
    archer.setCombatProfile("archer");
    archer.getLastAmmo() = make(77, 12);
    archer.refreshStats();
    archer.setGridPosRaw({3, 3, 0});
    bandit.setGridPosRaw({3, 8, 0});
    // Returns two chances: the shooter's against the bandit, and the bandit's against the shooter
    // with the same attack and the archer's bow passed in. The dodge result is dropped.
    const auto chances = [&](CCharacter& shooter)
    {
        std::int32_t hit = -1, struck = -1;
        bool dodge = false;
        CCharacter::getChanceToHit(&shooter, &bandit, shot, hit, dodge);
        CCharacter::getChanceToHit(&bandit, &shooter, shot, struck, dodge, -1, -1, bow);
        return std::pair(hit, struck);
    };
    const auto savedChances = chances(archer);
    // With a chance of 0 the later comparison would also pass for characters that can't hit at
    // all.
    ASSERT_GT(savedChances.first, 0);

    // The record is the base version in 4 bytes, the base record, the state and 4 zero bytes. Its
    // length is the write position, not the stream's initial 65536.
    auto record = std::make_shared<MemStream>(65536);
    ASSERT_TRUE(record->write(std::uint32_t(CCharacter::BaseVersion)));
    ASSERT_TRUE(archer.saveBaseToDB(*record));
    ASSERT_TRUE(archer.saveToStream(*record));
    ASSERT_TRUE(record->write(std::uint32_t(0)));
    const std::uint32_t recordSize = record->getPosition();
    CharacterState state;
    state.charId = 102;
    state.liveness = 2;
    state.charVersion = std::int32_t(CCharacter::SaveVersion);
    state.unitVersion = std::int32_t(RTSUnit::SaveVersion);
    state.blob =
        std::make_shared<MemStream>(recordSize, const_cast<std::uint8_t*>(record->getBuffer()), true, false);
    archer.setID(-1); // out of the way of the characters read back under its id
    CGC& controller = *CGC::get();

    // Decoded at the load's check, made as the level starts.
    std::shared_ptr<DecodedCharacter> decoded;
    // The first of three ways to read the same record: decode it, hand the result to the
    // controller, drop the test's own reference, then create the character.
    ASSERT_TRUE(CGC::decodeCharacterRecord(state, decoded));
    controller.keepDecodedCharacters({decoded});
    decoded.reset();
    CCharacter* checked = controller.createCharacterFromStream(state);
    ASSERT_NE(checked, nullptr);
    // Read straight from a stream.
    (void)state.blob->setPosition(0);
    CCharacter* streamed = controller.createCharacterFromStream(*state.blob, CCharacter::SaveVersion,
                                                                std::int32_t(RTSUnit::SaveVersion), nullptr);
    ASSERT_NE(streamed, nullptr);
    // Made whole, then read.
    CCharacter whole;
    (void)state.blob->setPosition(4);
    ASSERT_TRUE(whole.loadBaseRecord(*state.blob, CCharacter::BaseVersion));
    ASSERT_TRUE(whole.loadFromStream(*state.blob, CCharacter::SaveVersion));

    // expectSameFighter() compares saved bytes, and the id is among them, so it has to match
    // again.
    archer.setID(102);
    for (CCharacter* read : {checked, streamed, &whole})
    {
        SCOPED_TRACE(read == checked    ? "decoded at the check"
                     : read == streamed ? "read from a stream"
                                        : "made whole");
        read->setGridPosRaw({3, 3, 0});
        expectSameFighter(*read, archer);
        EXPECT_EQ(chances(*read), savedChances);
    }
    controller.mCharacters.clear();
    controller.deleteAllCharacters(nullptr);
}
} // namespace
