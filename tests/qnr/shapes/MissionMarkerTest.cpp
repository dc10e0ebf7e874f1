// Mission markers: joining the scene only with the editor open, way points
// and their set, names and hidden state, the camera bookmark's hooks and
// the position update.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "gui/worldeditor/editManager.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/missionMarker.h"
#include "scene/sceneTestSupport.h"
#include "scene/simPath.h"

namespace
{
/// A marker that can be made a client copy.
class GhostMarker : public MissionMarker
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};

class GhostWayPoint : public WayPoint
{
public:
    void makeGhost() { mNetFlags |= ClientGhost; }
};

class MissionMarkerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: preload runs on a datablock that is already registered, and the tests
        // hand it to their markers afterwards.
        mData = new MissionMarkerData;
        ASSERT_TRUE(mData->addToSim(70));
        String error;
        ASSERT_TRUE(mData->preload(true, error)) << error.c_str();
    }
    void TearDown() override
    {
        // The editing state is global. A test that stops early on a failed assertion would
        // otherwise leave the editor open for the next one.
        if (gEditingMission)
            EditManager::editorDisabled();
    }

    template <class T>
    T* added()
    {
        auto* marker = new T;
        EXPECT_TRUE(marker->setDataBlock(mData));
        EXPECT_TRUE(marker->addToSim());
        // Levels place their objects below the root group, which the
        // editor walks.
        Sim::getRootGroup()->addObject(marker);
        return marker;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    MissionMarkerData* mData = nullptr;
};
} // namespace

TEST_F(MissionMarkerTest, MarkersAreInASceneOnlyWhileTheEditorIsOpen)
{
    auto* marker = added<MissionMarker>();
    EXPECT_EQ(marker->getSceneManager(), nullptr);
    EXPECT_NE(marker->getTypeMask() & StaticObjectType, 0u);

    EditManager::editorEnabled();
    EXPECT_TRUE(gEditingMission);
    EXPECT_EQ(marker->getSceneManager(), gServerSceneGraph);
    // Opening the editor a second time must leave markers that already joined where they are.
    EditManager::editorEnabled();
    EXPECT_EQ(marker->getSceneManager(), gServerSceneGraph);
    EXPECT_TRUE(marker->isAddedToScene());
    // A marker added while the editor is open joins at once.
    auto* later = added<WayPoint>();
    EXPECT_EQ(later->getSceneManager(), gServerSceneGraph);

    // Through the script methods of the edit manager.
    auto* manager = new EditManager;
    ASSERT_TRUE(manager->addToSim());
    // An object's id can stand in front of a method call in script, so the manager needs no name.
    Con::evaluateText((std::to_string(manager->getId()) + ".editorDisabled();").c_str());
    EXPECT_FALSE(gEditingMission);
    EXPECT_EQ(marker->getSceneManager(), nullptr);
    EXPECT_EQ(later->getSceneManager(), nullptr);
    EXPECT_FALSE(marker->isAddedToScene());

    // A datablock of another class is refused.
    auto* other = new ShapeBaseData;
    ASSERT_TRUE(other->addToSim(71));
    auto* wrong = new MissionMarker;
    EXPECT_FALSE(wrong->onNewDataBlock(other, false));
    EXPECT_EQ(wrong->getMarkerData(), nullptr);
    // This marker was never added to the simulation, so it is deleted directly and not through
    // deleteObject.
    delete wrong;
    manager->deleteObject();
    marker->deleteObject();
    later->deleteObject();
}

TEST_F(MissionMarkerTest, WayPointGhostsJoinTheirSetWithNameAndHiddenState)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* point = new WayPoint;
    ASSERT_TRUE(point->setDataBlock(mData));
    // The name is set before the way point is added and ghosted, so it travels with the first
    // update. The mixed case shows that the spelling survives the trip.
    point->setDataField(StringTable::get().insert("markerName"), nullptr, "MixedCase_WpName");
    ASSERT_TRUE(point->addToSim());
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<WayPoint>(point);
    ASSERT_NE(ghost, nullptr);
    auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("WayPointSet"));
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->isMember(ghost));
    // Only the client copy belongs to the set; the server object stays out of it.
    EXPECT_FALSE(set->isMember(point));
    EXPECT_STREQ(ghost->markerName.c_str(), "MixedCase_WpName");
    EXPECT_EQ(ghost->getSceneManager(), nullptr);

    point->deleteObject();
    // Gives the connection a few steps to carry the removal over to the client while both ends
    // still exist.
    pair.step(4);
}

TEST_F(MissionMarkerTest, HidingAServerWayPointHidesItsCopy)
{
    auto* point = added<WayPoint>();
    // Adding the object may leave bits set. With all of them cleared, the next check can demand
    // exactly HiddenMask and nothing else.
    point->clearDirtyBits(0xFFFFFFFFu);
    point->setHidden(true);
    EXPECT_EQ(point->getDirtyMask(), WayPoint::HiddenMask);
    GhostWayPoint copy;
    copy.makeGhost();
    // The first round repeats a state the server point already has. This still works, because
    // packUpdate is told which bits to write and doesn't depend on what is dirty.
    for (const bool hidden : {true, false})
    {
        point->setHidden(hidden);
        std::vector<std::uint8_t> bytes(1024, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)point->packUpdate(nullptr, WayPoint::HiddenMask, &out);
        // The reader gets only the bytes that were written, so reading more than was packed would
        // run off the end of the stream instead of finding zeros.
        BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
        copy.unpackUpdate(nullptr, &in);
        EXPECT_EQ(copy.isHidden(), hidden);
        // Taking over a state from the server must not mark the copy dirty in turn.
        EXPECT_EQ(copy.getDirtyMask(), 0u);
    }
    // Names of 255 and 300 characters arrive cut to 255.
    for (const std::size_t length : {std::size_t(255), std::size_t(300)})
    {
        point->markerName = StringTable::get().insert(std::string(length, 'w').c_str(), true);
        std::vector<std::uint8_t> bytes(1024, 0);
        BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
        (void)point->packUpdate(nullptr, WayPoint::NameMask, &out);
        BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
        copy.unpackUpdate(nullptr, &in);
        EXPECT_EQ(std::string(copy.markerName.c_str()), std::string(255, 'w'));
    }
    point->deleteObject();
}

TEST_F(MissionMarkerTest, ACameraBookmarkGhostRaisesOnlyOnInspectPostApply)
{
    Con::setVariableText("$mmHooks", "");
    // Each hook appends its own name, so the variable records both the order and the number of
    // calls. The hooks are defined before any bookmark exists, so that the first onAdd is caught
    // too.
    for (const char* hook : {"onAdd", "onRemove", "onGroupAdd", "onGroupRemove", "onInspectPostApply"})
        Con::evaluateText((std::string("function CameraBookmark::") + hook +
                           "(%this) { $mmHooks = $mmHooks @ \"" + hook + " \"; }")
                              .c_str());
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* mark = added<CameraBookmark>();
    // The helper first adds the bookmark to the simulation and then to the root group, which gives
    // this order.
    EXPECT_EQ(Con::getVariableText("$mmHooks"), std::string("onAdd onGroupAdd "));
    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<CameraBookmark>(mark);
    ASSERT_NE(ghost, nullptr);
    // Unchanged text: creating the copy on the client called neither onAdd nor onGroupAdd.
    EXPECT_EQ(Con::getVariableText("$mmHooks"), std::string("onAdd onGroupAdd "));
    ghost->inspectPostApply();
    EXPECT_EQ(Con::getVariableText("$mmHooks"), std::string("onAdd onGroupAdd onInspectPostApply "));
    mark->inspectPostApply();
    EXPECT_EQ(Con::getVariableText("$mmHooks"),
              std::string("onAdd onGroupAdd onInspectPostApply onInspectPostApply "));
    mark->deleteObject();
    // Deleting the server bookmark adds onRemove alone. The onGroupRemove hook is defined as well,
    // but isn't called here.
    EXPECT_EQ(Con::getVariableText("$mmHooks"),
              std::string("onAdd onGroupAdd onInspectPostApply onInspectPostApply onRemove "));
    pair.step(4);
    // After these steps the text is still the same, so the end of the client copy raises no second
    // onRemove.
    EXPECT_EQ(Con::getVariableText("$mmHooks"),
              std::string("onAdd onGroupAdd onInspectPostApply onInspectPostApply onRemove "));
}

TEST_F(MissionMarkerTest, AMoveSendsTransformAndScaleAndMarksNothingOnTheCopy)
{
    auto* marker = added<MissionMarker>();
    marker->clearDirtyBits(0xFFFFFFFFu);
    MatrixF at(true);
    at.setPosition(Point3F(3, -4, 5));
    marker->setTransform(at);
    EXPECT_EQ(marker->getDirtyMask(), MissionMarker::PositionMask);
    // The scale is changed only after the mask check, so that the check sees the effect of the
    // move alone. The update below carries both.
    marker->setScale(Point3F(2, 2, 2));

    std::vector<std::uint8_t> bytes(1024, 0);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)marker->packUpdate(nullptr, MissionMarker::PositionMask, &out);
    GhostMarker copy;
    copy.makeGhost();
    BitStream in(bytes.data(), static_cast<std::int32_t>(out.getPosition()));
    copy.unpackUpdate(nullptr, &in);
    EXPECT_LT((copy.getTransform().getPosition() - Point3F(3, -4, 5)).length(), 1e-4f);
    EXPECT_EQ(copy.getScale(), Point3F(2, 2, 2));
    EXPECT_EQ(copy.getDirtyMask(), 0u);

    // Cut short, the copy keeps its place.
    for (std::uint32_t length = 0; length < out.getPosition(); ++length)
    {
        GhostMarker cut;
        cut.makeGhost();
        BitStream part(bytes.data(), static_cast<std::int32_t>(length));
        cut.unpackUpdate(nullptr, &part);
        EXPECT_EQ(cut.getScale(), Point3F(1, 1, 1)) << length;
    }
    marker->deleteObject();
}
