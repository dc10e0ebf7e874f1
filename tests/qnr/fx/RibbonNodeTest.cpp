// The ribbon node: the ribbon its client copies own and feed, what its
// ghost updates carry and change, and how its ribbon outlives it; and how
// both effect nodes follow a mount.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "console/runtime/consoleEval.h"
#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "explosionFixture.h"
#include "qnr/fx/particleEmitterNode.h"
#include "qnr/fx/ribbonNode.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"

namespace
{
// Every test runs over a connected server and client pair in one process. The nodes under test sit
// on the server side, and their ghosts own the ribbons.
class RibbonNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mPair.connect());
        // A Ribbon registers only if a group of this name exists, so it must be in place before a
        // ghost makes its ribbon.
        mCleanup = new SimGroup();
        mCleanup->assignName("ClientMissionCleanup");
        ASSERT_TRUE(mCleanup->addToSim());
        mNodeData = test::registeredDataBlock(new RibbonNodeData());
        ASSERT_NE(mNodeData, nullptr);
        auto* ribbon = new RibbonData();
        // A length of 20 holds 21 points, the cap that the feeding test below counts on.
        ribbon->ribbonLength = 20;
        ribbon->useFadeOut = true;
        // After retirement the fade value goes 1, 0.5, 0 in two ticks, and a third tick schedules
        // the deletion. The tests that wait for a ribbon to go depend on this step.
        ribbon->fadeAwayStep = 0.5f;
        mRibbonData = test::registeredDataBlock(ribbon);
        ASSERT_NE(mRibbonData, nullptr);
    }
    // Runs before the members are destroyed, so the group is deleted while the kernel is still
    // there.
    void TearDown() override { mCleanup->deleteObject(); }

    RibbonNode* serverNode(RibbonData* ribbon)
    {
        return test::scopedServerNode<RibbonNode>(mPair, mNodeData, ribbon);
    }

    // Order matters: members are destroyed from last to first, so the pair goes before the scene
    // managers, the kernel and the script engine it runs on.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    test::GamePair mPair;
    SimGroup* mCleanup = nullptr;
    RibbonNodeData* mNodeData = nullptr;
    RibbonData* mRibbonData = nullptr;
};

/// The flags of a node update after GameBase's part: initial, datablock
/// section and its inner flag.
struct RibbonSections
{
    bool ribbonSection = false;
    bool ribbonPresent = false;
};

// Packs an update with only the ribbon datablock bit, then reads past everything that comes before
// the node's own flags. It must follow the order in which packUpdate writes; a field added before
// the ribbon section has to be skipped here too.
RibbonSections readSections(RibbonNode* server)
{
    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    (void)server->packUpdate(nullptr, RibbonNode::RibbonDBMask, &out);
    // GameBase's part with only this mask: scene flags and mount sections,
    // scale and datablock flags, the game type; read it back through a
    // plain client copy.
    RibbonNode reader;
    // The reader is never registered or ghosted, so the flag is set by hand. It serves only to
    // move the stream on.
    reader.setNetFlags(reader.getNetFlags() | NetObject::ClientGhost);
    BitStream in(buffer, sizeof(buffer));
    // The qualified call bypasses RibbonNode's own unpackUpdate, which would consume the flags
    // this function wants to look at.
    reader.GameBase::unpackUpdate(nullptr, &in);
    RibbonSections sections;
    // When this flag is set, 19 floats follow, and they have to be read off before the section
    // flag is reached.
    if (in.readFlag())
    {
        for (int i = 0; i < 19; ++i)
        {
            float ignored = 0.0f;
            (void)in.read(&ignored);
        }
    }
    // The inner flag is in the stream only when the section flag is set. Read without that test,
    // it would take a bit that belongs to something else.
    sections.ribbonSection = in.readFlag();
    if (sections.ribbonSection)
        sections.ribbonPresent = in.readFlag();
    return sections;
}
} // namespace

TEST_F(RibbonNodeTest, WithoutARibbonDatablockThereIsNoRibbonAndTheInnerFlagIsClear)
{
    RibbonNode* node = serverNode(nullptr);
    const RibbonSections none = readSections(node);
    // The mask bit alone opens the section. A missing datablock shows in the inner flag, so a
    // client can tell "none" from "no change".
    EXPECT_TRUE(none.ribbonSection);
    EXPECT_FALSE(none.ribbonPresent);
    auto* ghost = mPair.ghostOf<RibbonNode>(node);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->getRibbon(), nullptr);
    EXPECT_EQ(node->getRibbon(), nullptr);

    node->setRibbonDatablock(mRibbonData);
    EXPECT_TRUE(readSections(node).ribbonPresent);
    node->deleteObject();
}

TEST_F(RibbonNodeTest, ClientCopiesFeedTheirRibbonWhileActive)
{
    RibbonNode* node = serverNode(mRibbonData);
    auto* ghost = mPair.ghostOf<RibbonNode>(node);
    ASSERT_NE(ghost, nullptr);
    Ribbon* ribbon = ghost->getRibbon();
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->getRibbonData(), mRibbonData);
    // Each frame adds one point; the stepping already added some.
    const std::size_t before = ribbon->getPoints().size();
    EXPECT_GT(before, 0u);
    ghost->advanceTime(0.016f);
    // The minimum covers a trail that the stepping has already filled: 5 points become 6, but 21
    // stay 21, since the oldest is dropped.
    EXPECT_EQ(ribbon->getPoints().size(), std::min<std::size_t>(before + 1, 21));

    node->setActive(false);
    // The new state reaches the ghost through a network update, so the pair has to step before the
    // ghost is checked.
    mPair.step(2);
    EXPECT_FALSE(ghost->isActive());
    const std::size_t stopped = ribbon->getPoints().size();
    ghost->advanceTime(0.016f);
    EXPECT_EQ(ribbon->getPoints().size(), stopped);
    node->setActive(true);
    mPair.step(2);
    // Switching off and on keeps the same ribbon; only the feeding pauses.
    EXPECT_EQ(ghost->getRibbon(), ribbon);
    node->deleteObject();
}

TEST_F(RibbonNodeTest, TheDatablockInUseAgainStartsAFreshTrail)
{
    RibbonNode* node = serverNode(mRibbonData);
    auto* ghost = mPair.ghostOf<RibbonNode>(node);
    ASSERT_NE(ghost, nullptr);
    // SimObjectPtr turns null when its object is deleted, so the test can watch the ribbon without
    // holding a dangling pointer.
    SimObjectPtr<Ribbon> first = ghost->getRibbon();
    ASSERT_NE(first.getPointer(), nullptr);
    // Setting the datablock already in use is not ignored: it is sent again, and the ghost swaps
    // its ribbon for a new one.
    node->setRibbonDatablock(mRibbonData);
    mPair.step(1);
    ASSERT_NE(ghost->getRibbon(), nullptr);
    EXPECT_NE(ghost->getRibbon(), first.getPointer());
    // The old one was retired and fades out by itself.
    if (first.getPointer())
    {
        // How far the old ribbon has got depends on the ticks run within the step, so any one sign
        // of retirement will do.
        EXPECT_TRUE(first->isRetired() || first->isDeletionScheduled() || first->getFadeValue() < 1.0f);
    }
    mPair.step(4);
    EXPECT_EQ(first.getPointer(), nullptr);
    node->deleteObject();
}

TEST_F(RibbonNodeTest, ADatablockBeforeRegistrationMakesTheRibbonInOnAdd)
{
    RibbonNode* node = serverNode(mRibbonData);
    // The update is carried over by hand because a ghost made by the pair is registered by the
    // time a test can see it. The mask with all bits set packs every section.
    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    (void)node->packUpdate(nullptr, 0xffffffffu, &out);
    auto* ghost = new RibbonNode();
    ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
    BitStream in(buffer, sizeof(buffer));
    // Before registration the node exposes neither datablock nor ribbon. Registration turns what
    // was received into both.
    ghost->unpackUpdate(nullptr, &in);
    EXPECT_EQ(ghost->getRibbon(), nullptr);
    EXPECT_EQ(ghost->getRibbonDatablock(), nullptr);
    ASSERT_TRUE(ghost->addToSim());
    ASSERT_NE(ghost->getRibbon(), nullptr);
    EXPECT_EQ(ghost->getRibbonDatablock(), mRibbonData);

    // Removal leaves the ribbon to fade out and delete itself.
    SimObjectPtr<Ribbon> ribbon = ghost->getRibbon();
    ghost->deleteObject();
    ASSERT_NE(ribbon.getPointer(), nullptr);
    EXPECT_TRUE(ribbon->isRetired());
    // Two ticks bring the fade from 1 to 0, and the third schedules the deletion.
    for (int tick = 0; tick < 3; ++tick)
        ribbon->processTick(nullptr);
    EXPECT_TRUE(ribbon->isDeletionScheduled());
    // Scheduled deletion runs as a sim event, so the object exists until time moves on.
    Sim::advanceTime(1);
    EXPECT_EQ(ribbon.getPointer(), nullptr);
    node->deleteObject();
}

TEST_F(RibbonNodeTest, ABadIdOrScriptArgumentLeavesTheNodeWithoutChange)
{
    RibbonNode* node = serverNode(nullptr);
    node->assignName("scriptedRibbonNode");
    test::LogCapture log;
    // One call passes no argument, the other an object of the wrong type. Both must give the same
    // error.
    for (const char* call : {"scriptedRibbonNode.setRibbonDatablock();",
                             "scriptedRibbonNode.setRibbonDatablock(scriptedRibbonNode);"})
    {
        // Without this, the message from the first call would satisfy the check for the second.
        log.clear();
        Con::evaluateText(call);
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 "RibbonData datablock could not be found when calling setRibbonDataBlock in "
                                 "ribbonNode."))
            << call;
        EXPECT_EQ(node->getRibbonDatablock(), nullptr);
    }
    Con::evaluateText("scriptedRibbonNode.setActive(false);");
    EXPECT_FALSE(node->isActive());

    node->deleteObject();

    // An id that names no ribbon datablock any more is an error at
    // registration, and the node works without a ribbon.
    auto* gone = new RibbonData();
    ASSERT_TRUE(gone->assignId());
    ASSERT_TRUE(gone->addToSim());
    // Kept aside because the expected message needs the id after the object has been deleted.
    const SimObjectId goneId = gone->getId();
    RibbonNode* sender = serverNode(gone);
    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    (void)sender->packUpdate(nullptr, 0xffffffffu, &out);
    // Sender and datablock go after packing, so the buffer now carries an id that no longer
    // resolves.
    sender->deleteObject();
    gone->deleteObject();
    auto* ghost = new RibbonNode();
    ghost->setNetFlags(ghost->getNetFlags() | NetObject::ClientGhost);
    BitStream in(buffer, sizeof(buffer));
    ghost->unpackUpdate(nullptr, &in);
    ASSERT_TRUE(ghost->addToSim());
    EXPECT_EQ(ghost->getRibbon(), nullptr);
    char expected[96];
    std::snprintf(expected, sizeof(expected),
                  "RibbonNode::onAdd: Invalid packet, bad datablockId(mRibbonDatablock): %d",
                  static_cast<int>(goneId));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, expected));
    ghost->deleteObject();
}

TEST_F(RibbonNodeTest, MountedNodesFollowTheirMountOnTheTick)
{
    test::BoxSceneObject carrier(Box3F(Point3F(-1, -1, -1), Point3F(1, 1, 1)), Point3F(0, 0, 0),
                                 StaticObjectType);
    carrier.setNetFlags(carrier.getNetFlags() | NetObject::ClientGhost);
    auto* node = new RibbonNode();
    node->setNetFlags(node->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(node->setDataBlock(mNodeData));
    ASSERT_TRUE(node->addToSim());
    auto* emitterNode = new ParticleEmitterNode();
    emitterNode->setNetFlags(emitterNode->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(emitterNode->addToSim());
    MatrixF offset(true);
    // Mounted 2 above the carrier, a node belongs at z = 7 + 2 = 9 once the carrier has moved to
    // (5, 6, 7).
    offset.setPosition(Point3F(0, 0, 2));
    ASSERT_TRUE(carrier.mountObject(node, 0, offset));
    ASSERT_TRUE(carrier.mountObject(emitterNode, 0, offset));
    MatrixF moved(true);
    moved.setPosition(Point3F(5, 6, 7));
    carrier.setTransform(moved);
    // Between ticks the nodes stay where they were.
    EXPECT_EQ(node->getPosition(), Point3F(0, 0, 0));
    node->processTick(nullptr);
    emitterNode->processTick(nullptr);
    EXPECT_EQ(node->getPosition(), Point3F(5, 6, 9));
    EXPECT_EQ(emitterNode->getPosition(), Point3F(5, 6, 9));
    // The carrier lives on the stack and the nodes on the heap, so the mounts are undone before
    // either side goes.
    carrier.unmountObject(node);
    carrier.unmountObject(emitterNode);
    node->deleteObject();
    emitterNode->deleteObject();
}
