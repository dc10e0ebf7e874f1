#include "krn_common/unitCmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/stream/memStream.h"
#include "support/logCapture.h"

namespace
{
/// Both commands write the same bytes.
void expectSameStreamForm(const unitCmd& a, const unitCmd& b)
{
    MemStream first(256), second(256);
    a.saveToStream(first);
    b.saveToStream(second);
    ASSERT_EQ(first.getStreamSize(), second.getStreamSize());
    EXPECT_EQ(std::memcmp(first.getBuffer(), second.getBuffer(), first.getStreamSize()), 0);
}
TEST(UnitCmd, ParametersAndReservedValues)
{
    test::LogCapture log;
    unitCmd command(3, unitCmd::CategoryMovement);
    command.setParam(3, 7);
    command.setParam(unitCmd::ReservedKey, 1);
    command.setParam(4, unitCmd::ReservedValue);
    EXPECT_EQ(command.getParam(3), 7);
    EXPECT_FALSE(command.hasParam(unitCmd::ReservedKey));
    EXPECT_FALSE(command.hasParam(4));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: unitCmd::setParam - using reserved values, ignoring param."));

    EXPECT_EQ(command.getParam(99), -1);
    EXPECT_EQ(command.getParamF(99), -1.0f);
    EXPECT_EQ(std::string(command.getParamS(99).c_str()), "");
    EXPECT_TRUE(log.contains("Warning: unitCmd::getParam - param is missing."));
    EXPECT_TRUE(log.contains("Warning: unitCmd::getParamF - param is missing."));
    EXPECT_TRUE(log.contains("Warning: unitCmd::getParamS - param is missing."));

    command.removeParam(3);
    EXPECT_FALSE(command.hasParam(3));
}

TEST(UnitCmd, StreamRoundTrip)
{
    unitCmd command(5, unitCmd::CategoryEquipment);
    command.setParam(3, 7);
    command.setParam(1, -2);
    command.setParamF(5, 0.5f);
    command.setParamS(22, String("walk"));
    command.mServerExecCount = 4;
    command.mClientExecCount = 9;

    MemStream stream(256);
    command.saveToStream(stream);
    // code, category, 2 int pairs, 1 float pair, 1 text pair with "walk".
    EXPECT_EQ(stream.getStreamSize(), 4u + 4 + 4 + 16 + 4 + 8 + 4 + 4 + 1 + 4);
    // Pairs go in ascending key order: key 1 first.
    std::int32_t firstKey = 0;
    std::memcpy(&firstKey, stream.getBuffer() + 12, 4);
    EXPECT_EQ(firstKey, 1);

    ASSERT_TRUE(stream.setPosition(0));
    unitCmd loaded(0, 0);
    loaded.setParam(77, 1);
    ASSERT_TRUE(loaded.loadFromStream(stream));
    EXPECT_TRUE(loaded == command);
    EXPECT_FALSE(loaded.hasParam(77));
    EXPECT_EQ(loaded.mServerExecCount, 0u);
    EXPECT_EQ(loaded.mClientExecCount, 0u);
    EXPECT_EQ(std::string(loaded.getParamS(22).c_str()), "walk");
}

// A record from outside may hold its keys in any order and a key twice:
// the later value counts, and the command writes its pairs in key order.
TEST(UnitCmd, KeysOutOfOrderOrTwiceReadAsTheLaterValueInKeyOrder)
{
    MemStream record(256);
    for (const std::int32_t value : {5, std::int32_t(unitCmd::CategoryMovement), 3, 9, 1, 2, 4, 9, 6, 1, 2})
        ASSERT_TRUE(record.write(value));
    const float half = 0.5f;
    ASSERT_TRUE(record.write(half));
    ASSERT_TRUE(record.write(std::uint32_t(0)));
    ASSERT_TRUE(record.setPosition(0));
    unitCmd loaded;
    ASSERT_TRUE(loaded.loadFromStream(record));
    EXPECT_EQ(loaded.getParam(9), 6);
    EXPECT_EQ(loaded.getParam(2), 4);
    EXPECT_EQ(loaded.getParamF(2), 0.5f);
    unitCmd expected(5, unitCmd::CategoryMovement);
    expected.setParam(2, 4);
    expected.setParam(9, 6);
    expected.setParamF(2, 0.5f);
    EXPECT_TRUE(loaded == expected);
    expectSameStreamForm(loaded, expected);
}

TEST(UnitCmd, CopiesAreIndependentAndEmptiedCommandsEqualFreshOnes)
{
    unitCmd original(16, unitCmd::CategoryAnimation);
    original.setParam(0, 12);
    original.setParamF(unitCmd::KeyRotateX, 2.5f);
    original.setParamS(3, String("door"));
    original.mServerExecCount = 2;

    unitCmd copy(original);
    EXPECT_TRUE(copy == original);
    EXPECT_EQ(copy.mServerExecCount, 2u);
    copy.setParam(0, 13);
    copy.removeParamS(3);
    EXPECT_EQ(original.getParam(0), 12) << "a copy owns its parameters";
    EXPECT_TRUE(original.hasParamS(3));

    // Assigned over a command holding parameters, from a command with none,
    // and back: what is held is exactly what was assigned.
    unitCmd assigned(1, unitCmd::CategoryMovement);
    assigned.setParam(9, 9);
    assigned = unitCmd(16, unitCmd::CategoryAnimation);
    EXPECT_FALSE(assigned.hasParam(9));
    EXPECT_FALSE(assigned == original);
    assigned = original;
    EXPECT_TRUE(assigned == original);
    const unitCmd& same = assigned;
    assigned = same;
    EXPECT_TRUE(assigned == original);

    // Parameters removed one by one leave a command equal to a fresh one,
    // and the stream form of both is the same.
    copy.removeParam(0);
    copy.removeParamF(unitCmd::KeyRotateX);
    const unitCmd fresh(16, unitCmd::CategoryAnimation);
    EXPECT_TRUE(copy == fresh);
    EXPECT_TRUE(fresh == copy);
    expectSameStreamForm(copy, fresh);

    // Moved, the command keeps its parameters; removing from a command that
    // never held any is harmless.
    unitCmd moved(std::move(assigned));
    EXPECT_TRUE(moved == original);
    unitCmd none;
    none.removeParam(1);
    none.removeParamF(1);
    none.removeParamS(1);
    EXPECT_FALSE(none.hasParam(1) || none.hasParamF(1) || none.hasParamS(1));
}

TEST(UnitCmd, DamagedRecordsFailWithoutHugeWork)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"no category", {1, 0, 0, 0}},
        {"int count 2^31", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x80, 1, 2, 3, 4}},
        {"int pair cut", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0}},
        {"float count too big", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"text cut", {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 200, 'a'}},
    };
    for (const Case& c : cases)
    {
        test::LogCapture log;
        std::vector<std::uint8_t> bytes = c.bytes;
        MemStream stream(std::uint32_t(bytes.size()), bytes.empty() ? nullptr : bytes.data(), true, false);
        unitCmd command;
        EXPECT_FALSE(command.loadFromStream(stream)) << c.what;
        EXPECT_FALSE(log.lines().empty()) << c.what;
    }
}
} // namespace
