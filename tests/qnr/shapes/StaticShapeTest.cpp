// Static shapes and always-scoped shapes: their flags, datablocks, script
// namespaces, ghost updates, ticks and complex-shape expansion.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/moveManager.h"
#include "qnr/shapes/scopeAlwaysShape.h"
#include "qnr/shapes/shapeImage.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneManager.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

// Tests static shapes from their flags and script namespaces to ghosting, child expansion, update
// bytes, mounting, image triggers and datablock callbacks. Most of the later tests build a
// ComplexWorld, which writes shape files to a mounted folder, registers datablocks for them and
// places shapes that use them. Registering a shape on the server expands it: each node whose name
// holds CMN_ asks for a child shape with a datablock named after the node. Those datablocks must
// therefore be registered before the parent is placed. Ghost tests run a server and a client in
// one process, so both ends see the same datablock objects.
TEST(StaticShape, StaticShapesAreAlwaysInScopeAndTakeOnlyTheirDatablock)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    StaticShape plain;
    ScopeAlwaysShape always;
    for (StaticShape* shape : {&plain, static_cast<StaticShape*>(&always)})
    {
        EXPECT_NE(shape->getNetFlags() & NetObject::ScopeAlways, 0u);
        EXPECT_NE(shape->getNetFlags() & NetObject::Ghostable, 0u);
        EXPECT_EQ(shape->getTypeMask() & (StaticObjectType | StaticShapeObjectType | ShapeBaseObjectType),
                  StaticObjectType | StaticShapeObjectType | ShapeBaseObjectType);
    }
    ShapeBaseData shapeData;
    StaticShapeData staticData;
    // The base datablock type is refused although the shape derives from ShapeBase. The derived
    // type is then accepted and can be read back through the base accessor.
    EXPECT_FALSE(plain.onNewDataBlock(&shapeData, false));
    EXPECT_TRUE(plain.onNewDataBlock(&staticData, false));
    EXPECT_EQ(plain.getShapeBaseData(), &staticData);
}

TEST(StaticShape, ScriptsReachEachClassThroughItsOwnNamespace)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    // ssWho exists for ScopeAlwaysShape alone, while ssBoth is defined on StaticShape and must be
    // reached from both classes. This shows that the namespace of the derived class falls back to
    // that of its parent and not the other way round.
    Con::evaluateText("datablock StaticShapeData(SsNamespaceData) {};"
                      "function ScopeAlwaysShape::ssWho(%this) { return \"always\"; }"
                      "function StaticShape::ssBoth(%this) { return \"static\"; }"
                      "%a = new ScopeAlwaysShape() { dataBlock = SsNamespaceData; };"
                      "%s = new StaticShape() { dataBlock = SsNamespaceData; };"
                      "$ssClass = %a.getClassName() SPC %s.getClassName();"
                      "$ssWho = %a.ssWho() SPC %s.ssWho();"
                      "$ssBoth = %a.ssBoth() SPC %s.ssBoth();"
                      "$ssRender = $ShapeBase::isRenderable SPC $ScopeAlwaysShape::isRenderable;"
                      "%a.delete(); %s.delete(); SsNamespaceData.delete();");
    EXPECT_STREQ(Con::getVariableText("$ssClass"), "ScopeAlwaysShape StaticShape");
    // The static shape has no ssWho, so its half is empty and SPC leaves the trailing space.
    EXPECT_STREQ(Con::getVariableText("$ssWho"), "always ");
    EXPECT_STREQ(Con::getVariableText("$ssBoth"), "static static");
    EXPECT_STREQ(Con::getVariableText("$ssRender"), "1 1");
}

TEST(StaticShape, AnAlwaysScopedShapeFarFromEveryCameraIsStillGhosted)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    auto* data = new StaticShapeData();
    ASSERT_TRUE(data->addToSim(95));
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    MatrixF far(true);
    far.setPosition(Point3F(90000, 90000, 0));
    auto* always = new ScopeAlwaysShape();
    auto* plain = new StaticShape();
    auto* scoped = new ShapeBase(); // only in scope where a camera sees it
    // The casts give all the list entries one type, without which the element type of the list
    // could not be deduced.
    for (ShapeBase* shape : {static_cast<ShapeBase*>(always), static_cast<ShapeBase*>(plain), scoped})
    {
        shape->setTransform(far);
        ASSERT_TRUE(shape->setDataBlock(data));
        ASSERT_TRUE(shape->addToSim());
    }
    // Ghosting starts once all three shapes are registered, and the steps give the connection time
    // to deliver them. An index of -1 afterwards means that the server never ghosted the object.
    pair.server->activateGhosting();
    pair.step(10);
    const std::int32_t index = pair.server->getGhostIndexOf(always);
    ASSERT_NE(index, -1);
    auto* ghost = dynamic_cast<ScopeAlwaysShape*>(pair.client->localGhostAt(index));
    ASSERT_NE(ghost, nullptr);
    // Comparing pointers works because the client resolves the datablock in the same simulation as
    // the server.
    EXPECT_EQ(ghost->getShapeBaseData(), data);
    EXPECT_NE(pair.server->getGhostIndexOf(plain), -1);
    EXPECT_EQ(pair.server->getGhostIndexOf(scoped), -1);
    for (ShapeBase* shape : {static_cast<ShapeBase*>(always), static_cast<ShapeBase*>(plain), scoped})
        shape->deleteObject();
    // The client needs these steps to drop its ghosts, which still use the datablock deleted next.
    pair.step(2);
    data->deleteObject();
}

namespace
{
/// A folder holding shapes, with datablocks made from them; everything goes
/// with the fixture.
struct ComplexWorld
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::SceneManagers scenes;
    test::MountedFolder folder;
    // These pointers turn null when their object is deleted. Tests may thus delete a shape
    // themselves, and the destructor then skips its entry.
    std::vector<SimObjectPtr<SimObject>> made;
    // Goes up by one with each datablock, so the first gets 300 and the next 301.
    SimObjectId nextBlockId = 300;

    explicit ComplexWorld(const char* root) : folder(root) {}
    // Runs before any member is destroyed, so the engine and kernel are still there. Going
    // backwards deletes shapes before the datablocks they were placed with, since a datablock has
    // to be made first.
    ~ComplexWorld()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (SimObject* object = it->getPointer())
                object->deleteObject();
    }
    // A copy would hold the same objects and the same folder and try to clean them up a second
    // time.
    ComplexWorld(const ComplexWorld&) = delete;
    ComplexWorld& operator=(const ComplexWorld&) = delete;

    /// The sample shape with its three nodes renamed, written as file.
    std::string shapeWithNodes(const char* file, const char* first, const char* second, const char* third)
    {
        // The nodes find their names in the shape's name table, where the third node's name stands
        // at index 10 and not at 2.
        std::unique_ptr<TSShape> shape = test::makeSampleShape();
        shape->names[0] = first;
        shape->names[1] = second;
        shape->names[10] = third;
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
        folder.write(file, std::string(bytes.begin(), bytes.end()));
        return folder.path(file);
    }
    /// A registered, loaded datablock; without a shape file when file is empty.
    StaticShapeData* block(const char* name, const std::string& file = "", std::int32_t dynamicType = 0)
    {
        auto* data = new StaticShapeData();
        // Expansion looks datablocks up by this name, so a node marked CMN_Lamp needs one called
        // LampBlock.
        data->assignName(name);
        data->dynamicType = dynamicType;
        if (!file.empty())
            data->shapeName = StringTable::get().insert(file.c_str());
        // Ghosts name their datablock by an id of the datablock range.
        EXPECT_TRUE(data->addToSim(nextBlockId++));
        made.emplace_back(data);
        String error;
        EXPECT_TRUE(data->preload(true, error)) << error.c_str();
        return data;
    }
    // Returns null if registration is refused. Only a registered shape goes into the list of made
    // objects; a refused one is freed here with delete. The transform is set before registration
    // because the children are placed from it while the shape is being added.
    StaticShape* place(StaticShapeData* data, const Point3F& position = Point3F(0, 0, 0))
    {
        auto* shape = new StaticShape();
        MatrixF at(true);
        at.setPosition(position);
        shape->setTransform(at);
        EXPECT_TRUE(shape->setDataBlock(data));
        if (!shape->addToSim())
        {
            delete shape;
            return nullptr;
        }
        made.emplace_back(shape);
        return shape;
    }
};

// Lists the children's datablock names in group order, and nothing if the shape has no group.
// Callers check the size before they index into the result.
std::vector<const char*> complexChildBlocks(const StaticShape& parent)
{
    std::vector<const char*> names;
    if (SimGroup* group = parent.getComplexShapeGroup())
        for (SimObject* child : *group)
            names.push_back(static_cast<StaticShape*>(child)->getDataBlock()->getName());
    return names;
}

// Counts only warnings whose whole text matches, so unrelated lines in the log do not disturb the
// result. Each comparison adds 0 or 1.
std::int32_t countWarningLines(const test::LogCapture& log, const char* text)
{
    std::int32_t count = 0;
    for (const auto& entry : log.lines())
        count += entry.level == ConsoleLogEntry::Warning && entry.text == text;
    return count;
}
} // namespace

TEST(StaticShape, OnALocalPairTheTypeGrowsByTheLowBitsAndOnlyTheServerExpands)
{
    ComplexWorld world("ssPair");
    test::LogCapture log;
    // Only the first name holds the mark, so the shape gets exactly one child, made with
    // LampBlock.
    const std::string file = world.shapeWithNodes("pair.dts", "roofCMN_Lamp", "Hand", "Other");
    world.block("LampBlock");
    // The type has one bit in the low 24 and one above them. Masking the shape's type with the
    // same number must give 1, as the upper bit is not taken over.
    StaticShapeData* data = world.block("SsPairData", file, 0x1000001);
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    // Belongs to the parent's datablock, so the child, which uses LampBlock, does not add to the
    // count. It must stay at 1 even after the ghost has been added on the client.
    Con::evaluateText("function SsPairData::onAdd(%db, %obj) { $ssPairAdds = $ssPairAdds + 1; }");
    Con::setVariableText("$ssPairAdds", "0");
    StaticShape* shape = world.place(data, Point3F(3, 4, 5));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->getTypeMask() & 0x1000001u, 1u);
    EXPECT_NE(shape->getSceneManager(), nullptr);
    EXPECT_EQ(Con::getVariableInt("$ssPairAdds"), 1);
    ASSERT_EQ(complexChildBlocks(*shape).size(), 1u);

    pair.server->activateGhosting();
    auto* ghost = pair.ghostOf<StaticShape>(shape);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isClientObject());
    EXPECT_EQ(ghost->getTypeMask() & 0x1000001u, 1u);
    EXPECT_EQ(ghost->getSceneManager(), gClientSceneGraph);
    EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(3, 4, 5));
    // Clients neither expand on their own nor when asked.
    EXPECT_EQ(ghost->getComplexShapeGroup(), nullptr);
    // Script reaches the ghost by its id, since both ends share one simulation. The call must
    // leave the ghost without a group of its own.
    Con::evaluateText(("%g = " + std::to_string(ghost->getId()) + "; %g.createComplexShapes();").c_str());
    EXPECT_EQ(ghost->getComplexShapeGroup(), nullptr);
    EXPECT_EQ(Con::getVariableInt("$ssPairAdds"), 1);

    // The server's copy and its child both reach the client.
    SimObject* child = shape->getComplexShapeGroup()->at(0);
    // The child is a networked object in its own right and has its own ghost index. This is how
    // clients come to see it without expanding anything.
    EXPECT_NE(pair.server->getGhostIndexOf(static_cast<NetObject*>(child)), -1);
    shape->deleteObject();
    pair.step(2);
}

TEST(StaticShape, MarkedNodesNameTheirDatablocksAndMissingOnesAreSkipped)
{
    ComplexWorld world("ssNodes");
    for (const char* name : {"LampBlock", "Block", "CMN_XBlock"})
        world.block(name);
    // The datablock name is whatever follows the first CMN_ with Block added: roofCMN_Lamp gives
    // LampBlock, a bare CMN_ gives Block, and CMN_CMN_X gives CMN_XBlock. In the second row two
    // names have no datablock and warn, yet the node between them still gets its child. The third
    // row shows that the mark is case-sensitive.
    struct Case
    {
        const char* nodes[3];
        std::vector<std::string> children;
        std::int32_t warnings;
    } cases[] = {
        {{"roofCMN_Lamp", "CMN_", "CMN_CMN_X"}, {"LampBlock", "Block", "CMN_XBlock"}, 0},
        {{"CMN_Missing", "roofCMN_Lamp", "xCMN_Gone"}, {"LampBlock"}, 2},
        {{"Root", "Hand", "cmn_Lamp"}, {}, 0},
    };
    std::int32_t n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nodes[0]);
        // Made anew for each case, so the warnings counted below come from this shape alone.
        test::LogCapture log;
        // Shapes and datablocks of earlier cases live on until the world goes, so every case needs
        // its own name: ssNodes0, ssNodes1 and ssNodes2.
        const std::string name = "ssNodes" + std::to_string(n++);
        const std::string file =
            world.shapeWithNodes((name + ".dts").c_str(), c.nodes[0], c.nodes[1], c.nodes[2]);
        StaticShape* shape = world.place(world.block(name.c_str(), file), Point3F(0, 0, 10));
        ASSERT_NE(shape, nullptr);
        const std::vector<const char*> names = complexChildBlocks(*shape);
        ASSERT_EQ(names.size(), c.children.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], c.children[i]);
        EXPECT_EQ(countWarningLines(log, "StaticShape::createCMNShapes() - dataBlock doesn't exist."),
                  c.warnings);
        // No marked node, no group.
        EXPECT_EQ(shape->getComplexShapeGroup() == nullptr, c.children.empty());
    }
}

TEST(StaticShape, ChildrenSitAtTheirNodesAndASecondExpansionAddsASecondSet)
{
    ComplexWorld world("ssSecond");
    world.block("LampBlock");
    world.block("CMN_XBlock");
    const std::string file = world.shapeWithNodes("second.dts", "roofCMN_Lamp", "CMN_CMN_X", "Other");
    StaticShape* parent = world.place(world.block("SsSecondData", file), Point3F(0, 0, 10));
    ASSERT_NE(parent, nullptr);
    SimGroup* group = parent->getComplexShapeGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->size(), 2u);
    // Children stand in the group in node order, so index 0 belongs to roofCMN_Lamp and index 1 to
    // CMN_CMN_X.
    auto* first = static_cast<StaticShape*>(group->at(0));
    auto* second = static_cast<StaticShape*>(group->at(1));
    // The second node sits 2 above the first, which is at the shape's origin.
    EXPECT_EQ(first->getTransform().getPosition(), Point3F(0, 0, 10));
    // Node positions are relative to the parent, so the parent's height of 10 and the node's 2
    // give 12.
    EXPECT_EQ(second->getTransform().getPosition(), Point3F(0, 0, 12));
    EXPECT_NE(first->getDirtyMask() & StaticShape::PositionMask, 0u);
    EXPECT_EQ(first->getGroup(), group);

    // A direct call does not look for children that are already there. It keeps the group and adds
    // both again, so the size goes from 2 to 4.
    parent->createCMNShapes();
    EXPECT_EQ(parent->getComplexShapeGroup(), group);
    EXPECT_EQ(group->size(), 4u);

    // The children go with their parent, and none is left naming its group.
    std::vector<SimObjectPtr<SimObject>> children(group->begin(), group->end());
    // Weak pointers were taken beforehand, because the group and its children cannot be touched
    // after this call.
    parent->deleteObject();
    for (const SimObjectPtr<SimObject>& child : children)
        EXPECT_EQ(child.getPointer(), nullptr);
}

TEST(StaticShape, ExpansionStopsAtItsDepthAndDropsChildrenThatCannotBeAdded)
{
    ComplexWorld world("ssDepth");
    test::LogCapture log;
    // A shape that names its own datablock nests until the limit.
    const std::string self = world.shapeWithNodes("self.dts", "CMN_Self", "Hand", "Other");
    // The node CMN_Self leads back to this very datablock, so each child would expand into another
    // one without end.
    world.block("SelfBlock", self);
    StaticShape* top = world.place(static_cast<StaticShapeData*>(Sim::lookupObject("SelfBlock")));
    ASSERT_NE(top, nullptr);
    std::int32_t depth = 0;
    // Walks down one child at a time until a shape has no group. depth counts the shapes that do
    // have one, so the bare shape at the bottom is not included.
    for (StaticShape* at = top; at->getComplexShapeGroup(); ++depth)
    {
        ASSERT_EQ(at->getComplexShapeGroup()->size(), 1u);
        at = static_cast<StaticShape*>(at->getComplexShapeGroup()->at(0));
    }
    EXPECT_EQ(depth, StaticShape::kMaxComplexDepth);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "StaticShape::createCMNShapes() - complex shapes nest deeper than 8 levels at "
                             "dataBlock 'SelfBlock'; stopped."));

    // A name that is not a static shape datablock makes a child that cannot
    // be added: it is neither grouped nor left behind.
    auto* notBlock = new SimObject();
    notBlock->assignName("PlainBlock");
    ASSERT_TRUE(notBlock->addToSim());
    world.made.emplace_back(notBlock);
    const std::string plain = world.shapeWithNodes("plain.dts", "CMN_Plain", "roofCMN_Lamp", "Other");
    world.block("LampBlock");
    // Objects registered without an explicit id take the next free one, so the range from here
    // covers whatever the placement below creates.
    const SimObjectId before = Sim::getNextObjectId();
    // CMN_Plain finds PlainBlock by name, but that is a bare SimObject, so its child is refused.
    // The second node must still be handled, which leaves LampBlock as the only child.
    StaticShape* parent = world.place(world.block("SsPlainData", plain));
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(complexChildBlocks(*parent).size(), 1u);
    EXPECT_STREQ(complexChildBlocks(*parent)[0], "LampBlock");
    for (SimObjectId id = before; id < Sim::getNextObjectId(); ++id)
    {
        // A refused child still registered would turn up here as a static shape that is neither
        // the parent nor in its group. Ids of other kinds of object, or of none, give null and
        // pass.
        auto* shape = dynamic_cast<StaticShape*>(Sim::lookupObjectById(id));
        EXPECT_TRUE(!shape || shape == parent || shape->getGroup() == parent->getComplexShapeGroup());
    }
}

TEST(StaticShape, EveryUpdateCarriesThePlacementAndOnlyATransformMarksIt)
{
    ComplexWorld world("ssUpdate");
    StaticShape* shape = world.place(world.block("SsUpdateData"));
    ASSERT_NE(shape, nullptr);
    MatrixF turned(Point3F(0.0f, 0.0f, 0.5f));
    turned.setPosition(Point3F(1, 2, 3));
    shape->setTransform(turned);
    shape->setScale(Point3F(2, 3, 4));
    EXPECT_NE(shape->getDirtyMask() & StaticShape::PositionMask, 0u);
    // Clears what the transform and scale have marked, so that a bit found after the tick could
    // only come from the tick.
    shape->clearDirtyBits(~0u);
    shape->processTick(nullptr);
    EXPECT_EQ(shape->getDirtyMask() & StaticShape::PositionMask, 0u);

    // The mask of 0 stands for an update sent for some other reason. It must carry the placement
    // just as one with PositionMask does.
    for (std::uint32_t mask : {0u, std::uint32_t(StaticShape::PositionMask)})
    {
        std::uint8_t shapeBytes[512] = {};
        // The base class writes the same update to a buffer of its own. Subtracting its length
        // leaves only the bits that StaticShape adds: 1 + 19 * 32 = 609.
        BitStream base(shapeBytes, sizeof(shapeBytes));
        (void)shape->ShapeBase::packUpdate(nullptr, mask, &base);
        std::uint8_t bytes[512] = {};
        BitStream stream(bytes, sizeof(bytes));
        (void)shape->packUpdate(nullptr, mask, &stream);
        // One flag, 16 floats of the matrix and 3 of the scale.
        EXPECT_EQ(stream.getBitPosition() - base.getBitPosition(), 1 + 19 * 32);

        // A fresh copy for each mask starts with default placement, so the values checked below
        // must have come from this update.
        StaticShape copy;
        copy.setNetFlags(copy.getNetFlags() | NetObject::ClientGhost);
        BitStream in(bytes, sizeof(bytes));
        copy.unpackUpdate(nullptr, &in);
        EXPECT_FALSE(in.hasError());
        for (std::int32_t i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(copy.getTransform().m[i], turned.m[i]) << i;
        // The render transform has to follow at once, or the copy would be drawn at its old place
        // after the update.
        EXPECT_EQ(copy.getRenderTransform().getPosition(), Point3F(1, 2, 3));
        EXPECT_EQ(copy.getScale(), Point3F(2, 3, 4));
    }
}

TEST(StaticShape, AMountedShapeFollowsItsMountWithoutTellingClients)
{
    ComplexWorld world("ssMount");
    StaticShapeData* data = world.block("SsMountData");
    StaticShape* carrier = world.place(data);
    StaticShape* rider = world.place(data);
    ASSERT_TRUE(carrier && rider);
    MatrixF offset(true);
    offset.setPosition(Point3F(0, 0, 1));
    // The rider sits 1 above the carrier, so a carrier at (10, 0, 0) puts it at (10, 0, 1) once it
    // has ticked.
    ASSERT_TRUE(carrier->mountObject(rider, -1, offset));
    MatrixF moved(true);
    moved.setPosition(Point3F(10, 0, 0));
    carrier->setTransform(moved);
    // Done after the mounting and the move, so the check below sees only what the rider's own tick
    // marks.
    rider->clearDirtyBits(~0u);
    rider->processTick(nullptr);
    EXPECT_EQ(rider->getTransform().getPosition(), Point3F(10, 0, 1));
    EXPECT_EQ(rider->getRenderTransform().getPosition(), Point3F(10, 0, 1));
    EXPECT_EQ(rider->getDirtyMask() & StaticShape::PositionMask, 0u);

    moved.setPosition(Point3F(20, 0, 0));
    // The qualified call changes only where the carrier is drawn, and its simulated position stays
    // at 10. The two then differ, which shows that interpolation follows the drawn position and a
    // tick the simulated one.
    carrier->SceneObject::setRenderTransform(moved);
    rider->interpolateTick(0.5f);
    EXPECT_EQ(rider->getRenderTransform().getPosition(), Point3F(20, 0, 1));
    // Interpolating must not touch the simulated transform, which still holds the result of the
    // last tick.
    EXPECT_EQ(rider->getTransform().getPosition(), Point3F(10, 0, 1));
    EXPECT_EQ(rider->getDirtyMask() & StaticShape::PositionMask, 0u);
}

TEST(StaticShape, MoveTriggersZeroAndOnePressTheFirstTwoImageSlots)
{
    ComplexWorld world("ssTriggers");
    StaticShape* shape = world.place(world.block("SsTriggerData"));
    ASSERT_NE(shape, nullptr);
    auto* image = new ShapeBaseImageData();
    image->assignName("SsTriggerImage");
    image->fieldStateName[0] = StringTable::get().insert("Ready", true);
    ASSERT_TRUE(image->addToSim());
    world.made.emplace_back(image);
    // Slot 2 gets an image too, so that a false trigger state there means the third trigger was
    // ignored and not that the slot was empty.
    for (std::int32_t slot = 0; slot < 3; ++slot)
        ASSERT_TRUE(shape->mountImage(image, slot, true, NetStringRef()));

    Move move;
    move.trigger[0] = true;
    move.trigger[1] = true;
    move.trigger[2] = true;
    shape->processTick(&move);
    EXPECT_TRUE(shape->getImageTriggerState(0));
    EXPECT_TRUE(shape->getImageTriggerState(1));
    EXPECT_FALSE(shape->getImageTriggerState(2));
    // Releasing the first trigger must not release the second, so each slot follows its own entry
    // in the move.
    move.trigger[0] = false;
    shape->processTick(&move);
    EXPECT_FALSE(shape->getImageTriggerState(0));
    EXPECT_TRUE(shape->getImageTriggerState(1));
    // No move leaves the triggers as they are.
    shape->processTick(nullptr);
    EXPECT_TRUE(shape->getImageTriggerState(1));
}

TEST(StaticShape, TheDatablockCarriesItsTypeAndRaisesTheObjectCallbacks)
{
    ComplexWorld world("ssBlock");
    // The number combines 0x40, which lies in the low 24 bits, with three bits above them. The
    // datablock must send it whole, while shapes take over only the low part.
    StaticShapeData* data = world.block("SsBlockData", "", 0x7000040);
    EXPECT_TRUE(data->shadowEnable);
    std::uint8_t bytes[1024] = {};
    BitStream out(bytes, sizeof(bytes));
    data->packData(&out);
    StaticShapeData copy;
    BitStream in(bytes, sizeof(bytes));
    copy.unpackData(&in);
    EXPECT_EQ(copy.dynamicType, 0x7000040);
    // Both streams must end on the same bit. A field written but not read, or read with another
    // width, would shift whatever follows in the stream.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());

    // Each callback appends its word, so the text also records their order. The datablock is set
    // while the object's fields are filled in, before registration, hence "new" comes ahead of
    // "add".
    Con::setVariableText("$ssBlockCalls", "");
    Con::evaluateText(
        "function SsBlockData::onAdd(%db, %obj) { $ssBlockCalls = $ssBlockCalls @ \"add \"; }"
        "function SsBlockData::onNewDataBlock(%db, %obj) { $ssBlockCalls = $ssBlockCalls @ \"new \"; }"
        "function SsBlockData::onRemove(%db, %obj) { $ssBlockCalls = $ssBlockCalls @ \"remove\"; }"
        "$ssBlockShape = new StaticShape() { dataBlock = SsBlockData; };"
        "$ssBlockType = $ssBlockShape.getType();"
        "$ssBlockShape.delete();");
    EXPECT_STREQ(Con::getVariableText("$ssBlockCalls"), "new add remove");
    // Script hands the type back as a signed number; the cast lets it be masked as plain bits.
    const std::uint32_t type = static_cast<std::uint32_t>(Con::getVariableInt("$ssBlockType"));
    EXPECT_EQ(type & 0xFFFFFFu,
              (0x40u | StaticObjectType | StaticShapeObjectType | GameBaseObjectType | ShapeBaseObjectType));
    // The three upper bits of the datablock's number must not reach the shape.
    EXPECT_EQ(type & 0x7000000u, 0u);

    // A shape without a static shape datablock is not added.
    ShapeBaseData other;
    auto* refused = new StaticShape();
    // Setting the datablock succeeds because the shape is not registered yet. The wrong type is
    // noticed only by addToSim, which fails and leaves the shape to be freed with delete.
    ASSERT_TRUE(refused->setDataBlock(&other));
    EXPECT_FALSE(refused->addToSim());
    delete refused;
}
