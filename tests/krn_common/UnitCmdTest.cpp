#include "krn_common/unitCmd.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/stream/memStream.h"
#include "support/logCapture.h"

namespace
{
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
