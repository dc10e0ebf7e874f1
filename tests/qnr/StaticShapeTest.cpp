// Static shapes and always-scoped shapes: their flags, datablocks and script
// namespaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/simTestSupport.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/scopeAlwaysShape.h"
#include "qnr/staticShape.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

// Exercises static shapes at four levels: flags and datablock checks on bare objects, method
// lookup from script, ghosting over a connected server and client, and child shapes created from
// node names. ScopeAlwaysShape is handled as a StaticShape wherever the two should agree. Where
// they could be confused with an ordinary shape, a plain ShapeBase serves as the contrast.
// Registered shapes are deleted before their datablocks, and in the ghosting test the pair is
// stepped in between.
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
        // All three type bits must be set together; the mask hides any others the object carries.
        EXPECT_EQ(shape->getTypeMask() & (StaticObjectType | StaticShapeObjectType | ShapeBaseObjectType),
                  StaticObjectType | StaticShapeObjectType | ShapeBaseObjectType);
    }
    ShapeBaseData shapeData;
    StaticShapeData staticData;
    // The general shape datablock is refused even though StaticShapeData can stand in for it, as
    // the last check here shows. Only the more specific kind will do.
    EXPECT_FALSE(plain.onNewDataBlock(&shapeData, false));
    EXPECT_TRUE(plain.onNewDataBlock(&staticData, false));
    EXPECT_EQ(plain.getShapeBaseData(), &staticData);
}

TEST(StaticShape, ScriptsReachEachClassThroughItsOwnNamespace)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    // ssWho exists only for ScopeAlwaysShape, while ssBoth is defined for StaticShape and must
    // reach both classes through inheritance of the namespace. SPC joins two results with a space.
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
    // The trailing space is part of the result: the plain static shape has no ssWho, so its half
    // is empty.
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
    // All three share the position and the datablock, so only their class can explain a difference
    // in ghosting.
    for (ShapeBase* shape : {static_cast<ShapeBase*>(always), static_cast<ShapeBase*>(plain), scoped})
    {
        shape->setTransform(far);
        ASSERT_TRUE(shape->setDataBlock(data));
        ASSERT_TRUE(shape->addToSim());
    }
    // The shapes exist before ghosting starts; the ten steps then give the server and client time
    // to exchange them. An index of -1 means the server holds no ghost for the object.
    pair.server->activateGhosting();
    pair.step(10);
    const std::int32_t index = pair.server->getGhostIndexOf(always);
    ASSERT_NE(index, -1);
    auto* ghost = dynamic_cast<ScopeAlwaysShape*>(pair.client->localGhostAt(index));
    ASSERT_NE(ghost, nullptr);
    // Server and client run in one process and share the registered datablock, so the ghost must
    // point at the very same object.
    EXPECT_EQ(ghost->getShapeBaseData(), data);
    EXPECT_NE(pair.server->getGhostIndexOf(plain), -1);
    // The contrast case: at this distance an ordinary shape is not ghosted, so the two results
    // above come from the scoping flag and not from nearness.
    EXPECT_EQ(pair.server->getGhostIndexOf(scoped), -1);
    for (ShapeBase* shape : {static_cast<ShapeBase*>(always), static_cast<ShapeBase*>(plain), scoped})
        shape->deleteObject();
    // The steps let the deletions reach the client before the datablock its ghosts use is removed.
    pair.step(2);
    data->deleteObject();
}

TEST(StaticShape, ComplexShapesPlaceAShapeAtEveryMarkedNode)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::LogCapture log;
    test::MountedFolder folder("sscomplex");
    std::unique_ptr<TSShape> marked = test::makeSampleShape();
    // The text after the first CMN_ plus "Block" names the datablock to place. So roofCMN_Lamp
    // leads to LampBlock, and CMN_CMN_X to CMN_XBlock, which shows that the split is at the first
    // marker and not the last. CMN_Missing leads to a name no datablock has, so it yields a
    // warning and no shape.
    marked->names[0] = "roofCMN_Lamp";
    marked->names[1] = "CMN_CMN_X";
    marked->names[10] = "CMN_Missing";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*marked);
    folder.write("c.dts", std::string(bytes.begin(), bytes.end()));
    auto* data = new StaticShapeData();
    data->shapeName = StringTable::get().insert(folder.path("c.dts").c_str());
    ASSERT_TRUE(data->addToSim(96));
    String error;
    ASSERT_TRUE(data->preload(true, error)) << error.c_str();
    auto* lamp = new StaticShapeData();
    lamp->assignName("LampBlock");
    ASSERT_TRUE(lamp->addToSim(97));
    auto* x = new StaticShapeData();
    x->assignName("CMN_XBlock");
    ASSERT_TRUE(x->addToSim(98));

    auto* parent = new StaticShape();
    MatrixF at(true);
    at.setPosition(Point3F(0, 0, 10));
    // Raising the parent to z 10 shows that children are placed in world space: the nodes at 0 and
    // 2 end up at 10 and 12.
    parent->setTransform(at);
    ASSERT_TRUE(parent->setDataBlock(data));
    ASSERT_TRUE(parent->addToSim());
    // The group is made on demand, so there is none before the first call.
    EXPECT_EQ(parent->getComplexShapeGroup(), nullptr);
    Con::evaluateText(("%p = " + std::to_string(parent->getId()) + "; %p.createComplexShapes();").c_str());
    SimGroup* group = parent->getComplexShapeGroup();
    ASSERT_NE(group, nullptr);
    // Three nodes are marked but only two have a datablock; the third is skipped without stopping
    // the others.
    ASSERT_EQ(group->size(), 2u);
    auto* first = dynamic_cast<StaticShape*>(group->at(0));
    auto* second = dynamic_cast<StaticShape*>(group->at(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getShapeBaseData(), lamp);
    EXPECT_EQ(second->getShapeBaseData(), x);
    // The second node sits 2 above the first, which is at the shape's origin.
    EXPECT_EQ(first->getTransform().getPosition(), Point3F(0, 0, 10));
    EXPECT_EQ(second->getTransform().getPosition(), Point3F(0, 0, 12));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "StaticShape::createCMNShapes() - dataBlock doesn't exist."));

    // Again: a second set joins the same group.
    parent->createCMNShapes();
    EXPECT_EQ(parent->getComplexShapeGroup()->size(), 4u);
    // The id is saved now because the child is deleted along with its parent, after which the
    // pointer must not be used.
    const SimObjectId childId = first->getId();
    parent->deleteObject();
    EXPECT_EQ(Sim::lookupObjectById(childId), nullptr);
    for (StaticShapeData* block : {data, lamp, x})
        block->deleteObject();
}
