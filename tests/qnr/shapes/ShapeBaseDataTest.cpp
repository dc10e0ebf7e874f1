// The shape datablock: the parts of its shape it finds at preload, its
// network record, its guarded mass and its placement checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collision/abstractPolyList.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "qnr/shapes/shapeBase.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
/// The sample shape with its third detail made a collision detail and its
/// nodes and objects named as shapes name their eye, mount and hit boxes.
/// The fifth detail is "LOS-11" when withLos, else an ordinary name.
std::string shapeBytes(bool withLos, bool withEar)
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // The entries of names are shared by details, nodes and objects, so changing one string
    // renames whatever refers to it.
    shape->names[7] = "Collision-3";
    // In the unchanged sample shape the fifth detail is itself a collision detail, Collision-4. It
    // is renamed in both cases, since otherwise preload would list detail 4 beside detail 2.
    shape->names[9] = withLos ? "LOS-11" : "Spare-9";
    shape->names[1] = "eye";
    shape->names[0] = withEar ? "ear" : "mount3";
    shape->names[4] = "HBc";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    // The iterator pair keeps zero bytes in the binary data; building the string from a plain char
    // pointer would stop at the first one.
    return std::string(bytes.begin(), bytes.end());
}

/// A box of the server's static shapes that offers its faces to poly lists.
class SolidBox : public test::BoxSceneObject
{
public:
    using BoxSceneObject::BoxSceneObject;
    // The context, box and sphere of the query are ignored, so the whole box is offered to whoever
    // asks.
    bool addToPolyList(std::int32_t, AbstractPolyList* list, const Box3F&, const Sphere3F&) override
    {
        // The box is in object space, so the list needs the transform and scale before addBox. The
        // current object is also set first, so that the faces are added under it.
        list->setTransform(&getTransform(), getScale());
        list->setCurrentObject(this);
        list->addBox(getObjBox());
        return true;
    }
};

// Returns the whole buffer, not just the written part; bits receives the length of the record. The
// datablock is not const because packing changes it: a field of view out of range is clamped in
// place.
std::vector<std::uint8_t> packed(ShapeBaseData& data, std::int32_t* bits = nullptr)
{
    // The stream writes straight into this vector, so the vector must not be resized while the
    // stream is in use.
    std::vector<std::uint8_t> buffer(2048, 0);
    BitStream stream(buffer.data(), std::uint32_t(buffer.size()));
    data.packData(&stream);
    if (bits)
        *bits = std::int32_t(stream.getBitPosition());
    return buffer;
}
} // namespace

TEST(ShapeBaseData, PreloadFindsCollisionLosNodesAndHitBoxes)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbdparts");
    folder.write("los.dts", shapeBytes(true, false));
    folder.write("plain.dts", shapeBytes(false, true));

    // The first file has a LOS detail at index 4 and no ear. The second has an ear at node 0 but
    // no LOS name, so its collision detail 2 also serves for line of sight.
    struct Case
    {
        const char* file;
        std::int32_t los;
        bool earIsEye;
    } cases[] = {{"los.dts", 4, true}, {"plain.dts", 2, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        ShapeBaseData data;
        // path() yields a temporary string, so its text is put in the string table, which keeps it
        // after this statement ends.
        data.shapeName = StringTable::get().insert(folder.path(c.file).c_str());
        String error;
        test::LogCapture log;
        ASSERT_TRUE(data.preload(true, error)) << error.c_str();
        // Details are counted from 0, so the third one is 2.
        EXPECT_EQ(data.collisionDetails, std::vector<std::int32_t>({2}));
        EXPECT_EQ(data.collisionBounds.size(), 1u);
        EXPECT_EQ(data.losDetails, std::vector<std::int32_t>({c.los}));
        EXPECT_EQ(data.eyeNode, 1);
        // Without a node named ear the ear falls back to the eye, node 1.
        EXPECT_EQ(data.earNode, c.earIsEye ? 1 : 0);
        EXPECT_EQ(data.cameraNode, 1);
        // The digit in the name picks the slot: mount3 on node 0 fills slot 3. Slots without a
        // node hold -1, as does slot 3 when node 0 is the ear.
        EXPECT_EQ(data.mountPointNode[3], c.earIsEye ? 0 : -1);
        EXPECT_EQ(data.mountPointNode[0], -1);
        EXPECT_TRUE(data.hasHitBoxes);
        // The two 2s differ in meaning: the letter c in HBc picks slot 2, and the value stored
        // there is the index of the object bearing that name.
        EXPECT_EQ(data.hitBoxObjects[2], 2);
        EXPECT_EQ(data.hitBoxObjects[0], -1);
        // Only a lower bound is checked: the camera distance must be at least half the shape's
        // depth along y.
        EXPECT_GE(data.cameraMaxDist, data.shapeResource->bounds.getExtents().y * 0.5f);

        // A second preload finds the same parts, not twice as many.
        ASSERT_TRUE(data.preload(true, error));
        EXPECT_EQ(data.collisionDetails.size(), 1u);
        EXPECT_EQ(data.losDetails.size(), 1u);
    }
}

TEST(ShapeBaseData, MissingShapesFailThePreload)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbdmissing");
    ShapeBaseData data;
    data.shapeName = StringTable::get().insert(folder.path("gone.dts").c_str());
    String error;
    // One capture spans the whole test, so the explosion error at the end is looked for among all
    // messages since here.
    test::LogCapture log;
    EXPECT_FALSE(data.preload(true, error));
    EXPECT_EQ(std::string(error.c_str()),
              "ShapeBaseData: Couldn't load shape \"" + folder.path("gone.dts") + "\"");

    // Only the debris shape is named here, so the failure can come from nothing else. Its message
    // has a prefix of its own, ShapeBaseData::load.
    ShapeBaseData client;
    client.debrisShapeName = StringTable::get().insert(folder.path("bits.dts").c_str());
    EXPECT_FALSE(client.preload(false, error));
    EXPECT_EQ(std::string(error.c_str()),
              "ShapeBaseData::load: Couldn't load shape \"" + folder.path("bits.dts") + "\"");

    // A client loads no file outside the mounted roots, whatever the server named.
    ShapeBaseData outside;
    outside.shapeName = StringTable::get().insert("sbdnowhere:/box.dts");
    EXPECT_FALSE(outside.preload(false, error));
    EXPECT_STREQ(error.c_str(), "ShapeBaseData: Couldn't load shape \"sbdnowhere:/box.dts\"");

    // A shape that loads but names no explosion the client knows goes on.
    folder.write("ok.dts", shapeBytes(true, true));
    ShapeBaseData received;
    received.shapeName = StringTable::get().insert(folder.path("ok.dts").c_str());
    // Only the id is set, as it would be after unpacking; the client's preload has to look it up.
    // An id that finds nothing is logged as an error but does not make preload return false.
    received.explosionId = 0x7ff;
    EXPECT_TRUE(received.preload(false, error));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "ShapeBaseData::preload: Invalid packet, bad datablockId(explosion): 0x7ff"));
}

TEST(ShapeBaseData, CollisionBoundsOutsideTheShapeAreReplaced)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbdbounds");
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // The shape's box shrinks to a hundredth of a unit while its meshes keep their size, so the
    // box worked out for the collision detail must stick out of it.
    shape->bounds = Box3F(0, 0, 0, 0.01f, 0.01f, 0.01f);
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
    folder.write("small.dts", std::string(bytes.begin(), bytes.end()));
    ShapeBaseData data;
    data.shapeName = StringTable::get().insert(folder.path("small.dts").c_str());
    String error;
    test::LogCapture log;
    ASSERT_TRUE(data.preload(true, error));
    // The unchanged sample shape has one collision detail, at index 4. The 0 in the warning below
    // is its place in collisionDetails, not its detail index.
    ASSERT_EQ(data.collisionDetails, std::vector<std::int32_t>({4}));
    EXPECT_EQ(data.collisionBounds[0], data.shapeResource->bounds);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "Warning: shape " + folder.path("small.dts") +
                                 " collision detail 0 (Collision-4) bounds exceed that of shape."));
}

TEST(ShapeBaseData, TheRecordSendsDefaultsAsSingleBitsAndClampsTheFov)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    ShapeBaseData defaults;
    // The length of a record of defaults is the yardstick for the length compared further down.
    std::int32_t defaultBits = 0;
    packed(defaults, &defaultBits);

    ShapeBaseData server;
    server.mass = 5.0f;
    server.cameraDefaultFov = 150.0f;
    server.cameraMinDist = 1.5f;
    server.shadowSize = 256;
    server.firstPersonOnly = true;
    std::int32_t bits = 0;
    std::vector<std::uint8_t> buffer = packed(server, &bits);
    // Two floats are sent where the defaults send one bit each.
    ShapeBaseData fovOnly;
    fovOnly.cameraDefaultFov = 150.0f;
    std::int32_t fovBits = 0;
    packed(fovOnly, &fovBits);
    // The flag bit is sent either way, so a value other than the default costs just the 32 bits of
    // its float.
    EXPECT_EQ(fovBits, defaultBits + 32);
    // The clamp is written back to the sender's own datablock, so both sides end up with the same
    // 120.
    EXPECT_EQ(server.cameraDefaultFov, 120.0f);

    ShapeBaseData client;
    // The receiver starts with values that are neither its defaults nor the server's. Drag must
    // drop from 3 to 0, which shows that a default bit resets the field instead of leaving it
    // alone.
    client.mass = 7.0f;
    client.drag = 3.0f;
    BitStream stream(buffer.data(), std::uint32_t(buffer.size()));
    client.unpackData(&stream);
    // Reading must use up exactly the bits that were written, or whatever follows the record in a
    // stream would be misread.
    EXPECT_EQ(std::int32_t(stream.getBitPosition()), bits);
    EXPECT_EQ(client.mass, 5.0f);
    EXPECT_EQ(client.drag, 0.0f);
    EXPECT_EQ(client.cameraDefaultFov, 120.0f);
    EXPECT_EQ(client.cameraMinDist, 1.5f);
    EXPECT_EQ(client.shadowSize, 256);
    EXPECT_TRUE(client.firstPersonOnly);

    ShapeBaseData low;
    low.cameraDefaultFov = 2.0f;
    packed(low);
    EXPECT_EQ(low.cameraDefaultFov, 5.0f);
}

TEST(ShapeBaseData, MassNeverFallsToZeroOrBelow)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // The mass is set both in the datablock's body and by later assignments, and both ways pass
    // the guard: -3 and 0 become 0.01, while 2.5 is kept.
    Con::evaluateText("datablock ShapeBaseData(SbdMassTest) { mass = -3; };"
                      "$sbdMassA = SbdMassTest.mass; SbdMassTest.mass = 0; $sbdMassB = SbdMassTest.mass;"
                      "SbdMassTest.mass = 2.5; $sbdMassC = SbdMassTest.mass; SbdMassTest.delete();");
    EXPECT_STREQ(Con::getVariableText("$sbdMassA"), "0.01");
    EXPECT_STREQ(Con::getVariableText("$sbdMassB"), "0.01");
    EXPECT_STREQ(Con::getVariableText("$sbdMassC"), "2.5");
}

TEST(ShapeBaseData, DeployChecksFindStaticShapesInTheWay)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("sbddeploy");
    folder.write("s.dts", shapeBytes(true, true));
    ShapeBaseData data;
    MatrixF at(true);
    // No shape has been loaded yet, so even an empty place is refused.
    EXPECT_FALSE(data.checkDeployPos(at));

    data.shapeName = StringTable::get().insert(folder.path("s.dts").c_str());
    String error;
    ASSERT_TRUE(data.preload(true, error));
    // The place lies away from the origin, so the check must apply the transform to the shape's
    // box to meet the block added below.
    at.setPosition(Point3F(100, 100, 0));
    EXPECT_TRUE(data.checkDeployPos(at));

    SolidBox block(Box3F(-1, -1, -1, 1, 1, 1), Point3F(100, 100, 0), StaticShapeObjectType);
    // The container refers to a local object, so it must be taken out again before the test
    // returns. The check in between is an EXPECT, so a failure there still reaches the removal.
    ASSERT_TRUE(gServerContainer.addObject(&block));
    EXPECT_FALSE(data.checkDeployPos(at));
    gServerContainer.removeObject(&block);

    // The normal has length 5, yet the result equals a pure translation, so the normal is brought
    // to unit length and a floor adds no rotation.
    const MatrixF up = ShapeBaseData::getDeployTransform(Point3F(1, 2, 3), Point3F(0, 0, 5));
    MatrixF expected(true);
    expected.setPosition(Point3F(1, 2, 3));
    EXPECT_EQ(up, expected);
    // A wall's normal: z stays up the wall's face.
    const MatrixF wall = ShapeBaseData::getDeployTransform(Point3F(0, 0, 0), Point3F(1, 0, 0));
    // Column 2, the z axis, points along the surface normal and column 0, the x axis, runs level
    // along the wall. In a right-handed frame y is then z cross x, here (0, 0, 1).
    EXPECT_EQ(wall.getColumn3F(2), Point3F(1, 0, 0));
    EXPECT_EQ(wall.getColumn3F(0), Point3F(0, 1, 0));
}

// With C linkage the symbol carries no parameter types, so the linker would not notice a mismatch:
// these declarations must be kept equal to the definitions by hand.
extern "C" void set_cbShapeBaseData_onTrigger(void (*hook)(ShapeBaseData*, ShapeBase*, std::int32_t, bool));
extern "C" void set_cbShapeBaseData_onImpact(void (*hook)(ShapeBaseData*, ShapeBase*, SceneObject*,
                                                          const Point3F*, float));

namespace
{
// The hooks are plain function pointers and can capture nothing, so they leave their record in
// this string; a test clears it before use.
std::string gSbdHookCalls;

void sbdTriggerHook(ShapeBaseData* data, ShapeBase*, std::int32_t index, bool state)
{
    gSbdHookCalls += std::string(data->getName()) + " " + std::to_string(index) + (state ? " down;" : " up;");
}

void sbdImpactHook(ShapeBaseData*, ShapeBase*, SceneObject*, const Point3F* vec, float len)
{
    // Casting to int keeps the text short: z 7 and length 8.0 give "7 8;" rather than six decimals
    // each.
    gSbdHookCalls += std::to_string(int(vec->z)) + " " + std::to_string(int(len)) + ";";
}
} // namespace

TEST(ShapeBaseData, CallbacksRunTheScriptMethodUnlessAHookIsSet)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // The functions belong to the class name, not to the datablock's own name, so the callbacks
    // reach them through the class namespace.
    Con::evaluateText("datablock ShapeBaseData(SbdCallbackTest) {};"
                      "function ShapeBaseData::onTrigger(%this, %obj, %index, %state)"
                      "{ $sbdTrigger = %this.getName() SPC %index SPC %state; }"
                      "function ShapeBaseData::onImpact(%this, %obj, %coll, %vec, %len)"
                      "{ $sbdImpact = %vec SPC %len; }");
    auto* data = dynamic_cast<ShapeBaseData*>(Sim::lookupObject("SbdCallbackTest"));
    ASSERT_NE(data, nullptr);
    // The shape may be null here, as the script only reads the datablock, the index and the state.
    // The true state arrives in script as 1.
    data->onTrigger(nullptr, 2, true);
    data->onImpact(nullptr, nullptr, Point3F(1, 2, 3), 4.5f);
    EXPECT_STREQ(Con::getVariableText("$sbdTrigger"), "SbdCallbackTest 2 1");
    EXPECT_STREQ(Con::getVariableText("$sbdImpact"), "1 2 3 4.5");

    gSbdHookCalls.clear();
    // Emptied so that it can show, after the hooked calls, that the script method did not run as
    // well.
    Con::setVariableText("$sbdTrigger", "");
    set_cbShapeBaseData_onTrigger(&sbdTriggerHook);
    set_cbShapeBaseData_onImpact(&sbdImpactHook);
    data->onTrigger(nullptr, 0, true);
    data->onTrigger(nullptr, 5, false);
    data->onImpact(nullptr, nullptr, Point3F(0, 0, 7), 8.0f);
    // The hooks outlive this test's objects, so they are cleared to let later tests reach their
    // script methods again.
    set_cbShapeBaseData_onTrigger(nullptr);
    set_cbShapeBaseData_onImpact(nullptr);
    EXPECT_EQ(gSbdHookCalls, "SbdCallbackTest 0 down;SbdCallbackTest 5 up;7 8;");
    EXPECT_STREQ(Con::getVariableText("$sbdTrigger"), "");
    data->deleteObject();
}
