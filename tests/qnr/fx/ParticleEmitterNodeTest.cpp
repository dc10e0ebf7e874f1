// The particle emitter node: its datablock's time multiplier, the emitter
// a client copy owns and feeds, and what its ghost updates change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "explosionFixture.h"
#include "qnr/fx/particleEmitterNode.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Connects a server and a client in one process, then registers the two datablocks the nodes use.
// A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
// unchecked. The connection pair is declared last of the helper objects and therefore goes first,
// while the scenes, the kernel and the script engine still exist.
class ParticleEmitterNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPair.connect());
        mNodeData = test::registeredDataBlock(new ParticleEmitterNodeData());
        ASSERT_NE(mNodeData, nullptr);
        mEmitterData = test::quietEmitterData();
        ASSERT_NE(mEmitterData, nullptr);
    }

    /// A registered server node in scope of every connection.
    /// A registered server node in scope of every connection.
    ParticleEmitterNode* serverNode(ParticleEmitterData* emitter, const Point3F& at = Point3F(0, 0, 0))
    {
        return test::scopedServerNode<ParticleEmitterNode>(mPair, mNodeData, emitter, at);
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GamePair mPair;
    ParticleEmitterNodeData* mNodeData = nullptr;
    ParticleEmitterData* mEmitterData = nullptr;
};
} // namespace

// Values outside 0.01 to 100 are moved to the nearer limit with one warning, 0 to 0.01 and 500 to
// 100. Registration still succeeds, and values inside the range stay silent.
TEST_F(ParticleEmitterNodeTest, TimeMultipleChangesOnlyOutOfRange)
{
    const struct
    {
        float given;
        float kept;
        bool warned;
    } cases[] = {{0.0f, 0.01f, true}, {500.0f, 100.0f, true}, {1.0f, 1.0f, false}, {2.0f, 2.0f, false}};
    for (const auto& c : cases)
    {
        auto* data = new ParticleEmitterNodeData();
        data->assignName("nodeTimes");
        data->timeMultiple = c.given;
        test::LogCapture log;
        ASSERT_TRUE(data->addToSim());
        EXPECT_EQ(data->timeMultiple, c.kept) << c.given;
        std::size_t warnings = 0;
        for (const auto& line : log.lines())
            warnings += line.level == ConsoleLogEntry::Warning;
        EXPECT_EQ(warnings, c.warned ? 1u : 0u) << c.given;
        if (c.warned)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "ParticleEmitterNodeData::onAdd(nodeTimes): "
                                                               "timeMultiple must be between 0.01 and 100"));
        }
        // Deleted within the loop because the next case registers another datablock under the same
        // name.
        data->deleteObject();
    }
}

TEST_F(ParticleEmitterNodeTest, AClientCopyEmitsAlongItsUpAxisAtTheTimeMultiple)
{
    mNodeData->timeMultiple = 2.0f;
    ParticleEmitterNode* node = serverNode(mEmitterData, Point3F(1, 2, 3));
    // The server holds no emitter.
    EXPECT_EQ(node->getEmitter(), nullptr);
    auto* ghost = mPair.ghostOf<ParticleEmitterNode>(node);
    ASSERT_NE(ghost, nullptr);
    ParticleEmitter* emitter = ghost->getEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(ghost->getPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(ghost->getObjBox().maxExtents, Point3F(0.5f, 0.5f, 0.5f));
    EXPECT_NE(ghost->getTypeMask() & EnvironmentObjectType, 0u);
    const std::uint32_t before = emitter->getEmitClock();
    ghost->advanceTime(0.016f);
    // 0.016 s is 16 ms, and the time multiple of 2 makes it 32 ms on the emitter's clock.
    EXPECT_EQ(emitter->getEmitClock() - before, 32u);

    // Inactive on the server: the next update stops the client.
    node->setActive(false);
    // setActive changes the server's node; the ghost learns of it through the updates these steps
    // carry.
    mPair.step(2);
    EXPECT_FALSE(ghost->isActive());
    const std::uint32_t stopped = emitter->getEmitClock();
    ghost->advanceTime(0.016f);
    // An inactive ghost still gets advanceTime calls but passes no time to its emitter, so the
    // clock stands still.
    EXPECT_EQ(emitter->getEmitClock(), stopped);
    node->deleteObject();
}

TEST_F(ParticleEmitterNodeTest, AnyTimeMultipleGivesABoundedSpan)
{
    ParticleEmitterNode* node = serverNode(mEmitterData);
    auto* ghost = mPair.ghostOf<ParticleEmitterNode>(node);
    ASSERT_NE(ghost, nullptr);
    ParticleEmitter* emitter = ghost->getEmitter();
    ASSERT_NE(emitter, nullptr);
    struct Case
    {
        float timeMultiple;
        std::uint32_t span;
    };
    // Past the datablock's checks, as a datablock sent again over its
    // registered copy may leave it.
    const Case cases[] = {
        {2.0f, 32u},
        {-1.0f, 0u},
        {std::numeric_limits<float>::quiet_NaN(), 0u},
        {1e30f, ParticleEmitter::MaxEmitSpanMS},
        {std::numeric_limits<float>::infinity(), ParticleEmitter::MaxEmitSpanMS},
    };
    for (const Case& c : cases)
    {
        // Written straight to the datablock after registration, so onAdd's limits do not apply;
        // the ghost picks the new value up on its next advance.
        mNodeData->timeMultiple = c.timeMultiple;
        // Read again for each case, since the clock adds up over the loop.
        const std::uint32_t before = emitter->getEmitClock();
        ghost->advanceTime(0.016f);
        EXPECT_EQ(emitter->getEmitClock() - before, c.span) << c.timeMultiple;
    }
    node->deleteObject();
}

TEST_F(ParticleEmitterNodeTest, ClearingTheEmitterRetiresTheOldOne)
{
    ParticleEmitterNode* node = serverNode(mEmitterData);
    auto* ghost = mPair.ghostOf<ParticleEmitterNode>(node);
    ASSERT_NE(ghost, nullptr);
    // Held through a SimObjectPtr so that the check after the update can tell whether the emitter
    // still exists; a plain pointer could not.
    SimObjectPtr<ParticleEmitter> old = ghost->getEmitter();
    ASSERT_NE(old.getPointer(), nullptr);
    // The live particle is what keeps the emitter going. One without particles is deleted as soon
    // as it is retired.
    test::emitOneParticle(old.getPointer());

    node->setEmitterDataBlock(nullptr);
    mPair.step(2);
    EXPECT_EQ(ghost->getEmitter(), nullptr);
    EXPECT_EQ(ghost->getEmitterDataBlock(), nullptr);
    // Retired: it lives on while its particles do.
    ASSERT_NE(old.getPointer(), nullptr);
    EXPECT_GT(old->getLiveCount(), 0);
    node->deleteObject();
}

TEST_F(ParticleEmitterNodeTest, ARenderValueBeforeTheEmitterAppliesInTheFirstFrame)
{
    ParticleEmitterNode* node = serverNode(mEmitterData);
    node->setRenderEnabled(false);
    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    (void)node->packUpdate(nullptr, 0xffffffffu, &out);

    // The first update arrives before the client copy registers.
    auto* ghost = new ParticleEmitterNode();
    // No connection creates this copy, so the flag that makes it a client ghost is set here,
    // before it unpacks or registers.
    ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
    BitStream in(buffer, sizeof(buffer));
    ghost->unpackUpdate(nullptr, &in);
    EXPECT_EQ(ghost->getEmitter(), nullptr);
    // The render value has arrived but there is no emitter to give it to, so it waits as pending
    // until registration has made one.
    EXPECT_TRUE(ghost->hasPendingRender());
    ASSERT_TRUE(ghost->addToSim());
    ParticleEmitter* emitter = ghost->getEmitter();
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(ghost->getEmitterDataBlock(), mEmitterData);
    EXPECT_FALSE(ghost->isRenderEnabled());

    const std::uint32_t before = emitter->getEmitClock();
    ghost->advanceTime(0.032f);
    // The first advance is spent on the pending value: the emitter is switched to hidden and its
    // clock does not move. The second advance adds its full 32 ms, so a hidden emitter still runs.
    EXPECT_FALSE(ghost->hasPendingRender());
    EXPECT_FALSE(emitter->isRenderEnabled());
    EXPECT_EQ(emitter->getEmitClock(), before);
    ghost->advanceTime(0.032f);
    EXPECT_EQ(emitter->getEmitClock(), before + 32);
    ghost->deleteObject();
    node->deleteObject();
}

TEST_F(ParticleEmitterNodeTest, ScriptMethodsNeedAnEmitterDatablock)
{
    ParticleEmitterNode* node = serverNode(mEmitterData);
    node->assignName("scriptedEmitterNode");
    mEmitterData->assignName("scriptedNodeEmitter");
    test::LogCapture log;
    const char* message =
        "ParticleEmitterData datablock could not be found when calling setEmitterDataBlock in "
        "particleEmitterNode.";
    // The three calls give no argument, a name that resolves to nothing, and an object of another
    // class. All are refused with the same message and leave the current datablock in place.
    for (const char* call : {"scriptedEmitterNode.setEmitterDataBlock();",
                             "scriptedEmitterNode.setEmitterDataBlock(noSuchEmitter);",
                             "scriptedEmitterNode.setEmitterDataBlock(scriptedEmitterNode);"})
    {
        // Without this, the message from an earlier call would satisfy the check for a later one.
        log.clear();
        Con::evaluateText(call);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, message)) << call;
        EXPECT_EQ(node->getEmitterDataBlock(), mEmitterData) << call;
    }
    Con::evaluateText("scriptedEmitterNode.setActive(false);");
    EXPECT_FALSE(node->isActive());
    // The field takes text in any case and numbers, and reads back in one form: "FALSE" gives
    // "false" and 2 gives "true".
    Con::evaluateText("scriptedEmitterNode.isRenderEnabled = \"FALSE\";");
    EXPECT_EQ(std::string(Con::evaluateText("return scriptedEmitterNode.isRenderEnabled;").getText()),
              "false");
    Con::evaluateText("scriptedEmitterNode.isRenderEnabled = 2;");
    EXPECT_EQ(std::string(Con::evaluateText("return scriptedEmitterNode.isRenderEnabled;").getText()),
              "true");

    // The node's own fields lead, its render switch among them, once; the
    // inherited fields follow.
    std::vector<std::string> names;
    for (const AbstractClassRep::Field& field : node->getClassRep()->getFieldList())
        if (!field.isMarker())
            names.push_back(field.name.c_str());
    // Four own fields and at least one inherited one. The check also has to stop the test here, as
    // the next line takes the first four entries without looking at the size.
    ASSERT_GE(names.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"active", "emitter", "velocity", "isRenderEnabled"}));
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("isRenderEnabled")), 1);
    node->deleteObject();
}
