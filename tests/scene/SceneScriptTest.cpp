/*
 * Drives the scene's script functions and native exports and compares their text or pointer
 * results with hand-placed scenes. The fixture tests put boxes or a zone into the world, call a
 * function by name through the test helpers and check the returned string, the log or the object
 * behind it. Container searches keep their position between calls, so the order of the calls in
 * those tests is part of what is checked. Other tests look up exported symbols directly and
 * compare their descriptors. Objects and changed globals outlive a single call, so tests undo them
 * before they end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/simTestSupport.h"
#include "scene/sceneContainer.h"
#include "scene/sceneTestSupport.h"
#include "scene/zones/sceneRootZone.h"
#include "scene/zones/sceneSimpleZone.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"

namespace
{
// Members are built in this order and destroyed in reverse, so the script engine and the sim
// kernel are up before the scene managers and outlive them.
class SceneScript : public ::testing::Test
{
protected:
    // The position is set before addToSim, so the object enters the world where the test wants it.
    // It lives on the heap and the caller ends it with deleteObject.
    test::ScenePlacedObject* placeAt(const Point3F& position)
    {
        auto* object = new test::ScenePlacedObject;
        object->setPosition(position);
        EXPECT_TRUE(object->addToSim());
        return object;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
};
} // namespace

TEST_F(SceneScript, RayCastReportsHitsAndHonoursTheExemptObject)
{
    test::ScenePlacedObject* nearBox = placeAt(Point3F(5, 0, 0));
    test::ScenePlacedObject* farBox = placeAt(Point3F(9, 0, 0));
    const std::string nearId = nearBox->getIdString();
    const std::string farId = farBox->getIdString();
    // The reply is the object id, the hit point, the surface normal and the distance. The box
    // centred on x = 5 has its near face at 4, so the ray from the origin reports point 4 0 0, a
    // normal facing back along the ray, and 4.
    EXPECT_EQ(test::call({"containerRayCast", "0 0 0", "20 0 0", "-1"}), nearId + " 4 0 0 -1 0 0 4");
    // With the near box exempt the ray goes on to the box at x = 9, whose face is at 9 - 1 = 8.
    EXPECT_EQ(test::call({"containerRayCast", "0 0 0", "20 0 0", "-1", nearId}), farId + " 8 0 0 -1 0 0 8");
    // The exempt object is hit again by later casts.
    EXPECT_EQ(test::call({"containerRayCast", "0 0 0", "20 0 0", "-1"}), nearId + " 4 0 0 -1 0 0 4");
    // A ray shifted to y = 5 passes beside both boxes, and a miss is the text 0, not an empty
    // string.
    EXPECT_EQ(test::call({"containerRayCast", "0 5 0", "20 5 0", "-1"}), "0");
    EXPECT_EQ(test::call({"containerRayCast", "0 0 0", "20 0 0", "-1", "", "1"}), "0"); // the client side
    // A start point that is not a number counts as a miss, although the end point is valid.
    EXPECT_EQ(test::call({"containerRayCast", "nan 0 0", "20 0 0", "-1"}), "0");
    nearBox->deleteObject();
    farBox->deleteObject();
    // Deleting the boxes must also take them out of the server container, or later searches would
    // meet dead objects.
    EXPECT_EQ(gServerContainer.getObjectCount(), 0u);
}

TEST_F(SceneScript, RadiusSearchRunsToItsEnd)
{
    test::ScenePlacedObject* a = placeAt(Point3F(2, 0, 0));
    test::ScenePlacedObject* b = placeAt(Point3F(-6, 0, 0));
    test::ScenePlacedObject* far = placeAt(Point3F(300, 0, 0));
    // The search starts here and each containerSearchNext moves it on by one. The objects at
    // distance 2 and 6 are within the radius of 10, the one at 300 is not.
    test::call({"initContainerRadiusSearch", "0 0 0", "10", "-1"});
    EXPECT_EQ(test::call({"containerSearchNext"}), a->getIdString());
    EXPECT_EQ(test::call({"containerSearchCurrDist"}), "2");
    // This distance is 2 less than the centre distance for both hits: 2 - 2 = 0 here, and 6 - 2 =
    // 4 for the second object.
    EXPECT_EQ(test::call({"containerSearchCurrRadiusDist"}), "0");
    EXPECT_EQ(test::call({"containerSearchNext"}), b->getIdString());
    EXPECT_EQ(test::call({"containerSearchCurrDist"}), "6");
    EXPECT_EQ(test::call({"containerSearchCurrRadiusDist"}), "4");
    // Stepping past the end gives an empty string, and doing so again stays at the end instead of
    // starting over.
    EXPECT_EQ(test::call({"containerSearchNext"}), "");
    EXPECT_EQ(test::call({"containerSearchNext"}), "");
    // With no current object the distance is 0, not the 6 left from the last hit.
    EXPECT_EQ(test::call({"containerSearchCurrDist"}), "0");

    // A new search works after an exhausted one and begins with its own first match.
    test::call({"initContainerTypeSearch", std::to_string(StaticObjectType)});
    EXPECT_EQ(test::call({"containerSearchNext"}), a->getIdString());
    // A negative or NaN radius finds nothing. 1e40 is beyond the largest float, about 3.4e38, yet
    // must still act as a huge radius and find something.
    for (const char* radius : {"-5", "nan", "1e40"})
    {
        // The search before the first pass stopped after one result, so an empty answer here also
        // shows that the new search dropped the old list.
        test::call({"initContainerRadiusSearch", "0 0 0", radius, "-1"});
        const bool any = !test::call({"containerSearchNext"}).empty();
        EXPECT_EQ(any, std::string(radius) == "1e40") << radius;
    }
    for (SceneObject* object : {a, b, far})
        object->deleteObject();
}

TEST_F(SceneScript, MountObjectRefusesItselfAndBadNodes)
{
    test::ScenePlacedObject* a = placeAt(Point3F(0, 0, 0));
    test::ScenePlacedObject* b = placeAt(Point3F(0, 0, 0));
    test::LogCapture log;
    EXPECT_EQ(test::callMethod(a, {"mountObject", a->getIdString(), "0"}), "0");
    // Node 40 is refused without mounting anything, so the valid call after it starts from an
    // unmounted b.
    EXPECT_EQ(test::callMethod(a, {"mountObject", b->getIdString(), "40"}), "0");
    EXPECT_EQ(test::callMethod(a, {"mountObject", b->getIdString(), "1"}), "1");
    // b already hangs on a, so mounting a on b would close a loop that a walk up the mounts could
    // never leave.
    EXPECT_EQ(test::callMethod(b, {"mountObject", a->getIdString(), "0"}), "0");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, std::string("SceneObject::mountObject - cannot mount ") +
                                                         a->getIdString() +
                                                         " on itself or on an object mounted on it."));
    // The argument is a slot in the list of mounted objects, the result is the node: b is the
    // first entry, slot 0, and sits on node 1.
    EXPECT_EQ(test::callMethod(a, {"getMountedObjectNode", "0"}), "1");
    // The mount goes first while b lives on, to show that b's pointer to it is cleared and not
    // left dangling.
    a->deleteObject();
    EXPECT_EQ(b->getMountObject(), nullptr);
    b->deleteObject();
}

TEST_F(SceneScript, ExportsCreateAndDescribeTheClass)
{
    using CreateFn = SceneObject* (*)();
    using TypeFn = const EngineTypeInfo* (*)();
    // The symbol carries no type information, so CreateFn and TypeFn have to match the exported
    // signatures exactly.
    auto create = test::exportedFunction<CreateFn>("fnSceneObject_create");
    auto type = test::exportedFunction<TypeFn>("fnSceneObject_staticGetType");
    ASSERT_TRUE(create && type);
    EXPECT_EQ(type(), SceneObject::staticGetType());
    // Methods are exported with the class name in the symbol, free functions with just the fn
    // prefix.
    for (const char* name :
         {"fnSceneObject_getTransform", "fnSceneObject_mountObject", "fnSceneObject_isGlobalBounds",
          "fncontainerRayCast", "fncontainerBoxEmpty", "fncontainerSearchNext"})
        EXPECT_NE(test::exportedFunction<void*>(name), nullptr) << name;
    SceneObject* object = create();
    ASSERT_NE(object, nullptr);
    // The exported create also registers the object, but does not put it into a scene container.
    // The caller still has to delete it.
    EXPECT_TRUE(object->isProperlyAdded());
    EXPECT_EQ(object->getContainer(), nullptr);
    object->deleteObject();
}

// No fixture is used: the function descriptors can be read without a kernel or a scene.
TEST(SceneScriptExports, PrototypesReadAsDeclared)
{
    struct Case
    {
        const char* name;
        const char* prototype;
    };
    // The strings are compared character by character, so uneven spacing, as in
    // setPosition(Point3F pos), is part of the expected text.
    const Case methods[] = {
        {"getType", "virtual S32 getType()"},
        {"mountObject", "virtual bool mountObject( SceneObject* objB, S32 slot, TransformF txfm )"},
        {"unmountObject", "virtual bool unmountObject( SceneObject* target )"},
        {"unmount", "virtual void unmount()"},
        {"isMounted", "virtual bool isMounted()"},
        {"getObjectMount", "virtual S32 getObjectMount()"},
        {"getMountedObjectCount", "virtual S32 getMountedObjectCount()"},
        {"getMountedObject", "virtual S32 getMountedObject( S32 slot )"},
        {"getMountedObjectNode", "virtual S32 getMountedObjectNode( S32 slot )"},
        {"getMountNodeObject", "virtual S32 getMountNodeObject( S32 node )"},
        {"getTransform", "virtual TransformF getTransform()"},
        {"getInverseTransform", "virtual TransformF getInverseTransform()"},
        {"getPosition", "virtual Point3F getPosition()"},
        {"setPosition", "virtual void setPosition(Point3F pos)"},
        {"getEulerRotation", "virtual Point3F getEulerRotation()"},
        {"getForwardVector", "virtual VectorF getForwardVector()"},
        {"getRightVector", "virtual VectorF getRightVector()"},
        {"getUpVector", "virtual VectorF getUpVector()"},
        {"setTransform", "virtual void setTransform( TransformF txfm )"},
        {"getScale", "virtual Point3F getScale()"},
        {"setScale", "virtual void setScale( Point3F scale )"},
        {"getWorldBox", "virtual Box3F getWorldBox()"},
        {"getWorldBoxCenter", "virtual Point3F getWorldBoxCenter()"},
        {"getObjectBox", "virtual Box3F getObjectBox()"},
        {"isGlobalBounds", "virtual bool isGlobalBounds()"},
    };
    for (const Case& c : methods)
    {
        const std::string symbol = std::string("fnSceneObject_") + c.name;
        const EngineFunctionInfo* function = EngineFunctionInfo::findFunction(symbol.c_str());
        // A missing symbol ends the test here, because the next line would dereference null.
        ASSERT_NE(function, nullptr) << symbol;
        EXPECT_STREQ(function->getPrototypeString(), c.prototype) << symbol;
    }
    // Default values do not show in these prototypes: containerRayCast lists five parameters,
    // although scripts may leave out the last two.
    const Case functions[] = {
        {"containerBoxEmpty", "bool containerBoxEmpty( U32 mask, Point3F center, F32 xRadius, F32 yRadius, "
                              "F32 zRadius, bool useClientContainer )"},
        {"initContainerTypeSearch", "void initContainerTypeSearch( U32 mask, bool useClientContainer )"},
        {"containerRayCast", "const char* containerRayCast( Point3F start, Point3F end, U32 mask, "
                             "SceneObject *pExempt, bool useClientContainer )"},
    };
    for (const Case& c : functions)
    {
        const std::string symbol = std::string("fn") + c.name;
        const EngineFunctionInfo* function = EngineFunctionInfo::findFunction(symbol.c_str());
        ASSERT_NE(function, nullptr) << symbol;
        EXPECT_STREQ(function->getPrototypeString(), c.prototype) << symbol;
    }
}

TEST_F(SceneScript, ZoneOwnersAreFoundByIdAndBadIdsAreReported)
{
    // The zone is a local object, so it must be unregistered before the test returns and is never
    // passed to deleteObject.
    SceneSimpleZone zone;
    zone.setScale(Point3F(4, 4, 4));
    gClientSceneGraph->registerSceneObject(&zone);
    // Zone numbers are looked up right after this, so the zoning state has to be current. The root
    // zone holds 0 and this zone gets 1.
    gClientSceneGraph->getZoneManager()->updateZoningState();
    test::LogCapture log;
    // Without an argument zone 1 is looked up.
    EXPECT_EQ(test::call({"sceneGetZoneOwner"}), zone.getIdString());
    EXPECT_EQ(test::call({"sceneGetZoneOwner", "0"}),
              gClientSceneGraph->getZoneManager()->getRootZone()->getIdString());
    // With zones 0 and 1 in use, 2 is the first number past the end. A negative number is reported
    // with its sign.
    for (const char* bad : {"2", "99", "-1"})
    {
        EXPECT_EQ(test::call({"sceneGetZoneOwner", bad}), "") << bad;
        EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                 std::string("sceneGetZoneOwner - Invalid zone ID: ") + bad))
            << bad;
    }
    test::call({"sceneDumpZoneStates", "false"});
    EXPECT_FALSE(log.contains(ConsoleLogEntry::Error, "sceneDumpZoneStates - Scene is not using zones!"));

    // The engine-level form gives the object; its default is zone 1.
    ASSERT_TRUE(zone.addToSim());
    // The flag is on just for the direct calls through the export and goes back to false after
    // them.
    EngineAPI::setEngineInitialized(true);
    const test::FunctionExport<SceneObject*(std::uint32_t)> owner("fnsceneGetZoneOwner");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner(1), &zone);
    // Where the script form answers with an empty string, the native form gives a null pointer.
    EXPECT_EQ(owner(99), nullptr);
    EngineAPI::setEngineInitialized(false);
    const EngineFunctionInfo* info = EngineFunctionInfo::findFunction("fnsceneGetZoneOwner");
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getDefaultArguments()->getNumDefaultArguments(), 1);
    std::uint32_t zoneDefault = 0;
    // Defaults are kept as raw slot storage. Copying the bytes out reads the 32-bit value without
    // assuming alignment or type.
    std::memcpy(&zoneDefault, info->getDefaultArguments()->getSlots(), sizeof zoneDefault);
    EXPECT_EQ(zoneDefault, 1u);
    const EngineFunctionInfo* dump = EngineFunctionInfo::findFunction("fnsceneDumpZoneStates");
    ASSERT_NE(dump, nullptr);
    EXPECT_EQ(dump->getDefaultArguments()->getSlots()[0], 1);
    // Both registrations, with the sim and with the scene, are undone while the zone still exists.
    zone.removeFromSim();
    gClientSceneGraph->unregisterSceneObject(&zone);

    // The pointer is saved and put back after the two calls, so nothing later runs with a null
    // client scene.
    SceneManager* client = gClientSceneGraph;
    gClientSceneGraph = nullptr;
    EXPECT_EQ(test::call({"sceneGetZoneOwner", "1"}), "");
    test::call({"sceneDumpZoneStates"});
    gClientSceneGraph = client;
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "sceneGetZoneOwner - Only valid on client!"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "sceneDumpZoneStates - Only valid on client!"));
}
