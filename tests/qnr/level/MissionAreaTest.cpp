// The mission area: its rectangle and the shared copy, the single server
// instance, script access and what the ghost receives.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/level/missionArea.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// MissionArea::sharedArea is static and is overwritten by setArea, so it would carry over from one
// test to the next without the save and restore here.
class MissionAreaTest : public testing::Test
{
protected:
    void SetUp() override { mSavedShared = MissionArea::sharedArea; }
    void TearDown() override { MissionArea::sharedArea = mSavedShared; }

    // Runs script text and returns what its "return" gives. Together with idOf it lets a test
    // address any registered object, named or not.
    static std::string eval(const std::string& text) { return Con::evaluateText(text.c_str()).getText(); }
    static std::string idOf(const SimObject* object) { return std::to_string(object->getId()); }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    RectI mSavedShared;
};
} // namespace

TEST_F(MissionAreaTest, TheAreaReadsBackAndIsShared)
{
    auto* area = new MissionArea;
    ASSERT_TRUE(area->addToSim());
    // The four numbers are x, y, width and height; these are the values of an area nobody has set.
    EXPECT_EQ(eval("return " + idOf(area) + ".getArea();"), "768 768 512 512");
    EXPECT_EQ(eval("return getMissionAreaServerObject();"), idOf(area));
    eval(idOf(area) + ".setArea(0, 0, 100, 50);");
    EXPECT_EQ(eval("return " + idOf(area) + ".getArea();"), "0 0 100 50");
    EXPECT_EQ(MissionArea::sharedArea, RectI(0, 0, 100, 50));
    // Negative extents are kept as they are.
    area->setArea(RectI(-5, 7, -20, -1));
    EXPECT_EQ(eval("return " + idOf(area) + ".getArea();"), "-5 7 -20 -1");
    // Setting the area changes the object and the shared copy but marks nothing for sending.
    // Clients learn of it only through postApply.
    EXPECT_EQ(area->getDirtyMask() & MissionArea::UpdateMask, 0u);
    area->deleteObject();
    EXPECT_EQ(eval("return getMissionAreaServerObject();"), "");
}

TEST_F(MissionAreaTest, OnlyOneServerInstanceRegistersAtATime)
{
    test::LogCapture log;
    auto* first = new MissionArea;
    ASSERT_TRUE(first->addToSim());
    auto* second = new MissionArea;
    // The refusal happens inside registration, so the second object never enters the Sim. It still
    // belongs to the test and is freed with delete, where registered objects use deleteObject.
    EXPECT_FALSE(second->addToSim());
    EXPECT_TRUE(log.contains("MissionArea::onAdd - MissionArea already instantiated!"));
    delete second;
    EXPECT_EQ(MissionArea::getServerObject(), first);
    // Deleting the registered instance gives the place free, so a third object can take it.
    first->deleteObject();
    auto* third = new MissionArea;
    EXPECT_TRUE(third->addToSim());
    EXPECT_EQ(MissionArea::getServerObject(), third);
    third->deleteObject();
}

TEST_F(MissionAreaTest, TheGhostTakesTheAreaOnlyAfterPostApply)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* area = new MissionArea;
    ASSERT_TRUE(area->addToSim());
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<MissionArea>(area);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getArea(), RectI(768, 768, 512, 512));

    area->setArea(RectI(1, 2, 3, 4));
    Con::evaluateText(
        (idOf(area) + ".flightCeiling = 99; " + idOf(area) + ".flightCeilingRange = 7;").c_str());
    // As many steps as the later delivery gets, so an unchanged ghost here means that nothing was
    // sent, not that too little time has passed.
    pair.step(4);
    EXPECT_EQ(ghost->getArea(), RectI(768, 768, 512, 512));
    Con::evaluateText((idOf(area) + ".postApply();").c_str());
    pair.step(4);
    EXPECT_EQ(ghost->getArea(), RectI(1, 2, 3, 4));
    EXPECT_EQ(ghost->getFlightCeiling(), 99.0f);
    EXPECT_EQ(ghost->getFlightCeilingRange(), 7.0f);

    // A client copy refuses the change.
    test::LogCapture log;
    // The ghost is registered in the same Sim under its own id, so a script can reach it directly.
    // The call is refused with a message, and the area stays as the server sent it.
    Con::evaluateText((idOf(ghost) + ".setArea(9, 9, 9, 9);").c_str());
    EXPECT_TRUE(log.contains("MissionArea::cSetArea - cannot alter client object!"));
    EXPECT_EQ(ghost->getArea(), RectI(1, 2, 3, 4));
    area->deleteObject();
    pair.step(2);
}

TEST_F(MissionAreaTest, UpdatesWithAClearFlagOrCutShortChangeNothing)
{
    MissionArea source;
    source.setArea(RectI(10, 20, 30, 40));
    std::vector<std::uint8_t> bytes(64, 0);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)source.packUpdate(nullptr, 0, &out);
    // With no mask bit set the update is a single cleared flag.
    EXPECT_EQ(out.getBitPosition(), 1);
    const auto quiet = static_cast<std::int32_t>(out.getPosition());
    // The second update starts at the next whole byte, so both share one buffer without
    // overlapping.
    BitStream full(bytes.data() + quiet, static_cast<std::int32_t>(bytes.size()) - quiet);
    (void)source.packUpdate(nullptr, MissionArea::UpdateMask, &full);
    // The flag, four 32-bit integers of the rectangle and two 32-bit floats for the flight
    // ceiling: 193 bits, which need 25 bytes.
    EXPECT_EQ(full.getBitPosition(), 1 + 128 + 64);

    // The update is taken whole or not at all. With 24 bytes only 192 of the 193 bits are there,
    // and even then the default rectangle must remain, although its own four numbers have arrived
    // complete.
    for (std::int32_t length = 0; length <= static_cast<std::int32_t>(full.getPosition()); ++length)
    {
        // A new copy for each length, so no earlier pass can have set its area. It is not
        // registered, so the limit of one server instance does not apply.
        MissionArea copy;
        std::vector<std::uint8_t> cut(bytes.begin() + quiet, bytes.begin() + quiet + length);
        BitStream in(cut.data(), length);
        copy.unpackUpdate(nullptr, &in);
        const bool whole = length == static_cast<std::int32_t>(full.getPosition());
        EXPECT_EQ(copy.getArea(), whole ? RectI(10, 20, 30, 40) : RectI(768, 768, 512, 512)) << length;
    }
}
