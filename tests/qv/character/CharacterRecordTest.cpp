/*
 * Builds character records byte by byte in memory and checks how CCharacter reads, refuses and
 * writes them. put32 and putText make single fields, record joins them in the layout of a version,
 * and database puts a header and an index in front of finished records. Tests either write such
 * files into a mounted folder and load by id through the shared path list, or hand a stream
 * straight to the loader. A stream that was just written has to be rewound before it is read.
 * Failed loads are judged by the logged warning, by the character staying as it was, or by both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characterFixture.h"
#include "core/stream/memStream.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"

namespace
{
// Appends the value as four bytes, lowest first. The cast to unsigned makes a negative value shift
// as its two's complement bits, so -20 goes out as EC FF FF FF.
void put32(std::string& bytes, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(char((std::uint32_t(value) >> (8 * i)) & 0xFF));
}

// The length goes into a single byte in front of the text, so 255 characters is the longest text
// that can be described. DamagedRecordsFailWithAWarning uses exactly that length for its portrait.
void putText(std::string& bytes, const std::string& text)
{
    bytes.push_back(char(text.size()));
    bytes += text;
}

// An item takes 136 bytes: the id, the value 1 and 32 properties left at zero. Ids run on from
// firstId, so ten items from 100 end with id 109. A negative count is written as it is with no
// items behind it, which is how a test gets a count that cannot be right.
void putItems(std::string& bytes, std::int32_t count, std::uint32_t firstId)
{
    put32(bytes, count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        put32(bytes, std::int32_t(firstId + std::uint32_t(i)));
        put32(bytes, 1);
        bytes.append(32 * 4, '\0');
    }
}

/// A base record in the layout of the version; skill values cycle through
/// the list given.
struct RecordSpec
{
    std::int32_t dbId = 1;
    std::string name = "Ardo";
    std::int32_t hair = 2;
    // A single value makes a rising row, the value plus its position, so {0} writes 0, 1, 2 and so
    // on. Several values repeat in turn with no position added.
    std::vector<std::int32_t> skills = {0};
    std::int32_t hpRegen = 4;
    std::int32_t skillPoints[3] = {5, 6, 7};
    std::int32_t equipmentCount = 10;
    std::int32_t inventoryCount = 2;
    std::string portrait = "ardo.png";
};

// The version decides four things: from 22 on there are 13 skills instead of 23 and one skill
// point value instead of three, hpRegen exists only above 22 and the portrait only above 20. The
// order of the writes is the format itself, so moving one field shifts those after it.
std::string record(std::int32_t version, const RecordSpec& spec)
{
    std::string bytes;
    put32(bytes, spec.dbId);
    putText(bytes, spec.name);
    // Sixteen body settings, where index 3 is the hair and the others hold their own index.
    for (std::int32_t i = 0; i < 16; ++i)
        put32(bytes, i == 3 ? spec.hair : i);
    // The six stat bases come out as 6 to 11, which is why stat 2 is expected to load as 8.
    for (std::int32_t i = 0; i < 6; ++i)
        put32(bytes, 6 + i);
    const std::int32_t skills = version >= 22 ? 13 : 23;
    for (std::int32_t i = 0; i < skills; ++i)
        put32(bytes, spec.skills[std::size_t(i) % spec.skills.size()] + (spec.skills.size() == 1 ? i : 0));
    put32(bytes, 33);  // hit points
    put32(bytes, -20); // maxHpMod
    if (version > 22)
        put32(bytes, spec.hpRegen);
    put32(bytes, 9);  // action points
    put32(bytes, 3);  // maxApMod
    if (version >= 22)
        put32(bytes, spec.skillPoints[0]);
    else
        for (std::int32_t part : spec.skillPoints)
            put32(bytes, part);
    putItems(bytes, spec.equipmentCount, 100);
    putItems(bytes, spec.inventoryCount, 200);
    put32(bytes, 0); // creature type
    if (version > 20)
        putText(bytes, spec.portrait);
    return bytes;
}

/// A database file: the index entries, then the records they point at.
std::string database(std::int32_t version, const std::vector<std::pair<std::int32_t, std::string>>& records,
                     std::int32_t skippedId = -100)
{
    std::string bytes;
    put32(bytes, version);
    // The default of -100 means that no id is skipped. Any other skippedId adds an index entry
    // without a record, and it must be counted here or the offsets below would be 8 bytes short.
    const std::int32_t count = std::int32_t(records.size()) + (skippedId != -100 ? 1 : 0);
    put32(bytes, count);
    // Offsets count from the start of the file: 8 bytes for version and count, then 8 per index
    // entry. With one record and one skipped id the count is 2 and the record starts at 24.
    std::int32_t offset = 8 + 8 * count;
    if (skippedId != -100)
    {
        // The entry lists the id but gives -1 in place of an offset, so a reader has to go on to
        // the next file.
        put32(bytes, skippedId);
        put32(bytes, -1);
    }
    for (const auto& [id, body] : records)
    {
        put32(bytes, id);
        put32(bytes, offset);
        offset += std::int32_t(body.size());
    }
    // The bodies must follow in the order of the index, because the offsets were summed up in that
    // order.
    for (const auto& [id, body] : records)
        bytes += body;
    return bytes;
}

class CharacterRecord : public test::CharacterGame
{
protected:
    // The path list is shared state that outlives the test. mSaved is copied while the fixture is
    // constructed, before a test can call useFiles, and goes back here.
    ~CharacterRecord() override { CCharacterCommon::characterDbPaths() = mSaved; }

    // Replaces the whole search list, in the order given. The names are not checked, so a test can
    // list a file that does not exist on purpose.
    void useFiles(const std::vector<std::string>& names)
    {
        auto& paths = CCharacterCommon::characterDbPaths();
        paths.clear();
        for (const std::string& name : names)
            paths.emplace_back(mFolder.path(name).c_str());
    }

    std::vector<String> mSaved = CCharacterCommon::characterDbPaths();
    test::MountedFolder mFolder{"charrecord"};
};

// The search has to get past a file that cannot be opened and one that lists id 7 with offset -1.
// The record in first.dat carries dbId 1, so reading back 7 shows that second.dat was used.
TEST_F(CharacterRecord, FindsTheIdInTheFirstFileThatListsIt)
{
    RecordSpec spec;
    spec.dbId = 7;
    mFolder.write("first.dat", database(23, {{3, record(23, RecordSpec())}}, 7));
    mFolder.write("second.dat", database(23, {{7, record(23, spec)}}));
    useFiles({"missing.dat", "first.dat", "second.dat"});
    test::LogCapture log;
    CCharacter character;
    ASSERT_TRUE(character.loadBaseFromDB(7));
    EXPECT_TRUE(log.contains("Warning: CCharacter::loadBaseFromDB - could not open this file: charrecord:/missing.dat!"));
    EXPECT_EQ(character.getDbId(), 7);
    EXPECT_STREQ(character.getName(), "Ardo");
    EXPECT_EQ(character.getHpRegen(), 4);
    EXPECT_EQ(character.getSkillPoints(), 5);
    EXPECT_STREQ(character.getPortrait(), "ardo.png");
    EXPECT_EQ(character.getInventory().size(), 2u);
    EXPECT_EQ(character.getEquipment()[9].id, 109u);
    EXPECT_EQ(character.getStatEntry(2)->base, 8);
    // Hit points are the maximum: max(1, -20 + con's derived 82) and action
    // points 3 + dex's derived 71.
    EXPECT_EQ(character.getHP(), 62);
    EXPECT_EQ(character.getAP(), 74);

    log.clear();
    // Id 8 is in none of the files, so the search runs to the end of the list and fails.
    EXPECT_FALSE(character.loadBaseFromDB(8));
    EXPECT_TRUE(log.contains("Warning: CCharacter::loadBaseFromDB() - could not find character with id 8."));
}

TEST_F(CharacterRecord, OlderLayoutsAreRead)
{
    RecordSpec spec;
    mFolder.write("v22.dat", database(22, {{1, record(22, spec)}}));
    mFolder.write("v21.dat", database(21, {{1, record(21, spec)}}));
    mFolder.write("v20.dat", database(20, {{1, record(20, spec)}}));
    {
        useFiles({"v22.dat"});
        test::LogCapture log;
        CCharacter character;
        // Set before the load to show whether the loader touches the field: version 22 carries no
        // hpRegen, so 99 has to survive.
        character.setHpRegen(99);
        ASSERT_TRUE(character.loadBaseFromDB(1));
        EXPECT_TRUE(log.contains("Warning: CCharacter::loadBaseFromDB - WARNING! Base version: 22. Class version: 23."));
        EXPECT_EQ(character.getHpRegen(), 99) << "no hpRegen before 23";
        EXPECT_EQ(character.getSkillPoints(), 5);
    }
    {
        useFiles({"v21.dat"});
        CCharacter character;
        ASSERT_TRUE(character.loadBaseFromDB(1));
        // The 23 skill values of version 21 are 0 to 22 here, so a raw value tells the position it
        // was read from. Entry 10 keeps its place, while 11 and 12 come from positions 20 and 22.
        EXPECT_EQ(character.getSkillEntry(10)->raw, 10);
        EXPECT_EQ(character.getSkillEntry(11)->raw, 20) << "the 21st value is crafting";
        EXPECT_EQ(character.getSkillEntry(12)->raw, 22) << "the 23rd value is alchemy";
        EXPECT_EQ(character.getSkillPoints(), 18) << "three values summed";
        EXPECT_STREQ(character.getPortrait(), "ardo.png");
    }
    {
        useFiles({"v20.dat"});
        CCharacter character;
        ASSERT_TRUE(character.loadBaseFromDB(1));
        EXPECT_STREQ(character.getPortrait(), "") << "no portrait before 21";
        EXPECT_EQ(character.getCreatureType(), 0);
    }
}

// A skill level is the raw value plus one, kept within 1 to 10: 9 gives 10, 12 would give 13 and
// stops at 10, -3 would give -2 and becomes 1. The raw value is stored unclamped, as the last
// check shows.
TEST_F(CharacterRecord, HairAndSkillValuesAreNormalised)
{
    RecordSpec spec;
    spec.hair = 35;
    spec.skills = {9, 12, -3};
    // The 1000 is no upper limit: the twelve items of the record alone take 12 * 136 = 1632 bytes,
    // and the write must still succeed.
    MemStream stream(1000);
    const std::string bytes = record(23, spec);
    ASSERT_TRUE(stream.write(std::uint32_t(bytes.size()), bytes.data()));
    stream.setPosition(0);
    CCharacter character;
    ASSERT_TRUE(character.loadBaseRecord(stream, 23));
    EXPECT_EQ(character.getBodySetting(3), 3);
    const std::int32_t levels[] = {10, 10, 1};
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(character.getSkill(i), levels[i]);
    EXPECT_EQ(character.getSkillEntry(1)->raw, 12);
}

// Each row breaks one rule of the layout, so the warning has to name that very rule. The name set
// before the load shows that a refused record changes nothing.
TEST_F(CharacterRecord, DamagedRecordsFailWithAWarning)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::uint32_t version = 23;
    };
    RecordSpec nine;
    nine.equipmentCount = 9;
    RecordSpec negative;
    negative.inventoryCount = -1;
    RecordSpec empty;
    empty.inventoryCount = 0;
    // The count of 10^9 patched in: the record itself stays small.
    std::string huge = record(23, empty);
    // Counted from the end of the record: 4 bytes of creature type, the portrait with its length
    // byte, and the 4 bytes of the count itself. This works only because the inventory is empty
    // and no items stand between.
    const std::size_t countAt = huge.size() - 4 - (1 + empty.portrait.size()) - 4;
    // The length 4 is passed because the first byte is zero and would end a plain C string at
    // once.
    huge.replace(countAt, 4, std::string("\x00\xca\x9a\x3b", 4));
    std::string cut = record(23, RecordSpec());
    // Three bytes less leave "ardo." where the length byte still promises eight characters.
    cut.resize(cut.size() - 3);
    RecordSpec longName;
    longName.name = std::string(32, 'n');
    RecordSpec longPortrait;
    longPortrait.portrait = std::string(255, 'p');
    const Case cases[] = {
        {"the equipment does not have ten slots", record(23, nine)},
        {"the inventory count does not match the record", record(23, negative)},
        {"the inventory count does not match the record", huge},
        {"the record is cut short", cut},
        {"the name is longer than 31 characters", record(23, longName)},
        {"the portrait name is longer than 31 characters", record(23, longPortrait)},
        {"the record is of a later layout", record(23, RecordSpec()), 24},
    };
    for (const Case& c : cases)
    {
        MemStream stream(1000);
        ASSERT_TRUE(stream.write(std::uint32_t(c.bytes.size()), c.bytes.data()));
        stream.setPosition(0);
        test::LogCapture log;
        CCharacter character;
        character.setName("Kept");
        EXPECT_FALSE(character.loadBaseRecord(stream, c.version)) << c.what;
        EXPECT_STREQ(character.getName(), "Kept") << c.what;
        EXPECT_TRUE(log.contains(std::string("Warning: CCharacter::loadBaseRecord - ") + c.what + ".")) << c.what;
    }
}

/// A record in the current layout with every number at value: the counts
/// stay what the layout needs.
std::string extremeRecord(std::int32_t value)
{
    std::string bytes;
    put32(bytes, value);
    putText(bytes, "Edge");
    // 16 body settings, 6 stats, 13 skills, then hit points, maxHpMod, hpRegen, action points,
    // maxApMod and the one skill point value.
    for (std::int32_t i = 0; i < 16 + 6 + 13 + 6; ++i)
        put32(bytes, value);
    // Ten equipment slots and two inventory items, each with 2 + 32 numbers.
    for (std::int32_t count : {10, 2})
    {
        put32(bytes, count);
        for (std::int32_t item = 0; item < count; ++item)
            for (std::int32_t field = 0; field < 2 + 32; ++field)
                put32(bytes, value);
    }
    put32(bytes, value); // creature type
    putText(bytes, "edge.png");
    return bytes;
}

// The ends of the range test the sums in the loader. INT32_MAX as maxHpMod plus the derived hit
// points has to stop at INT32_MAX instead of wrapping, and INT32_MIN leaves a negative sum that is
// raised to 1.
TEST_F(CharacterRecord, NumbersAtEitherEndOfTheRangeGiveTheClampedResults)
{
    struct Case
    {
        std::int32_t value;
        std::int32_t skillLevel;
        std::int32_t stat;
        std::int32_t maxHp;
    };
    // Stats clamp to 1..15; the stat values of the fixture are 10 x level + stat.
    const Case cases[] = {
        {INT32_MAX, 10, 15, INT32_MAX},
        {INT32_MIN, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        // The index says 5 while the record itself carries c.value as its dbId, so the result
        // Found rests on the index entry.
        const std::string bytes = database(23, {{5, extremeRecord(c.value)}});
        MemStream stream(std::uint32_t(bytes.size()), const_cast<char*>(bytes.data()), true, false);
        CCharacter character;
        ASSERT_EQ(character.loadBaseFromDbFile(stream, "edge", 5), CCharacter::Found) << c.value;
        for (std::int32_t skill = 0; skill < CCharacter::SkillCount; ++skill)
            EXPECT_EQ(character.getSkill(skill), c.skillLevel) << c.value;
        for (std::int32_t stat = 0; stat < CCharacter::StatCount; ++stat)
            EXPECT_EQ(character.getStatEntry(stat)->current, c.stat) << c.value;
        EXPECT_EQ(character.getMaxHP(), c.maxHp) << c.value;
        EXPECT_EQ(character.getHP(), c.maxHp) << c.value;
        EXPECT_EQ(character.getMaxAP(), c.value == INT32_MAX ? INT32_MAX : 1) << c.value;
        MemStream saved(1000);
        ASSERT_TRUE(character.saveBaseToDB(saved));
    }
}

TEST_F(CharacterRecord, ARecordCutAnywhereLoadsWholeOrLeavesTheCharacter)
{
    CCharacter source;
    source.setName("Mira");
    source.setDbId(12);
    source.getEquipment()[6] = test::CharacterGame::make(300);
    source.getInventory().add(test::CharacterGame::make(301, 5));
    source.setPortrait("mira.png");
    MemStream written(1000);
    ASSERT_TRUE(source.saveBaseToDB(written));
    const std::string bytes(reinterpret_cast<const char*>(written.getBuffer()), written.getStreamSize());

    // Set up exactly like the character in the loop, so its saved bytes are what a failed load has
    // to leave behind.
    CCharacter before;
    before.setName("Tam");
    before.getEquipment()[2] = test::CharacterGame::make(77);
    MemStream beforeBytes(1000);
    ASSERT_TRUE(before.saveBaseToDB(beforeBytes));
    const std::string kept(reinterpret_cast<const char*>(beforeBytes.getBuffer()),
                           beforeBytes.getStreamSize());
    // The bound is inclusive: the last pass hands over the whole record, the only length that may
    // load.
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
    {
        CCharacter character;
        character.setName("Tam");
        character.getEquipment()[2] = test::CharacterGame::make(77);
        std::string part = bytes.substr(0, cut);
        MemStream stream(std::uint32_t(part.size()), part.data(), true, false);
        test::LogCapture log;
        const bool loaded = character.loadBaseRecord(stream, CCharacter::getBaseVersion());
        EXPECT_EQ(loaded, cut == bytes.size()) << cut;
        ASSERT_EQ(character.getEquipment().size(), 10u) << cut;
        EXPECT_NE(character.extIndexToItem(-1), nullptr) << cut;
        MemStream after(1000);
        ASSERT_TRUE(character.saveBaseToDB(after));
        const std::string now(reinterpret_cast<const char*>(after.getBuffer()), after.getStreamSize());
        // Comparing saved bytes covers all that saveBaseToDB writes at once, so a field changed by
        // a half-finished load shows up without a check of its own.
        EXPECT_EQ(now, loaded ? bytes : kept) << cut;
    }
}

TEST_F(CharacterRecord, AWrittenRecordReadsBack)
{
    CCharacter source;
    source.setName("Mira");
    source.setDbId(12);
    source.setBodySetting(5, 4);
    source.getStatEntry(4)->base = 9;
    // Raw 3 is read back below as level 4.
    source.getSkillEntry(6)->setRaw(3);
    source.setHpRegen(2);
    source.getEquipment()[6] = test::CharacterGame::make(300);
    source.getInventory().add(test::CharacterGame::make(301, 5));
    source.setPortrait("mira.png");
    MemStream stream(1000);
    ASSERT_TRUE(source.saveBaseToDB(stream));
    stream.setPosition(0);
    CCharacter copy;
    ASSERT_TRUE(copy.loadBaseRecord(stream, CCharacter::getBaseVersion()));
    // The load must use up exactly what the save wrote. Bytes left over would mean that the two
    // disagree about the layout.
    EXPECT_EQ(stream.getPosition(), stream.getStreamSize());
    EXPECT_STREQ(copy.getName(), "Mira");
    EXPECT_EQ(copy.getDbId(), 12);
    EXPECT_EQ(copy.getBodySetting(5), 4);
    EXPECT_EQ(copy.getStatEntry(4)->base, 9);
    EXPECT_EQ(copy.getSkill(6), 4);
    EXPECT_EQ(copy.getHpRegen(), 2);
    EXPECT_TRUE(copy.sameInventory(source));
    EXPECT_STREQ(copy.getPortrait(), "mira.png");
}

// The file is 16 bytes long but claims 1000000000 entries, an index of 8000000000 bytes, which
// does not even fit in 32 bits. Id 1 is in the one entry that is there, yet the load has to fail
// on the count.
TEST_F(CharacterRecord, IndexCountsBeyondTheFileAreRefused)
{
    std::string bytes;
    put32(bytes, 23);
    put32(bytes, 1000000000);
    put32(bytes, 1);
    put32(bytes, 16);
    mFolder.write("huge.dat", bytes);
    useFiles({"huge.dat"});
    test::LogCapture log;
    CCharacter character;
    EXPECT_FALSE(character.loadBaseFromDB(1));
    EXPECT_TRUE(log.contains("Warning: CCharacter::loadBaseFromDB - charrecord:/huge.dat: the record count exceeds the file."));
}
} // namespace
