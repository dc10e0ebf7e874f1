// What the shape classes register: reference types that find only their own
// class, the mesh-type enumeration and the object types that take one text.
#include <gtest/gtest.h>

#include <string>

#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineFunctions.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/simTestSupport.h"
#include "qnr/shapes/scopeAlwaysShape.h"
#include "qnr/shapes/tsStatic.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"

TEST(ShapeRegistration, ReferenceTypesFindOnlyTheirOwnClass)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("srRefs");
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    auto* rock = new TSStatic();
    rock->assignName("SrRock");
    rock->setDataField(StringTable::get().insert("shapeName"), nullptr, folder.path("s.dts").c_str());
    ASSERT_TRUE(rock->addToSim());

    struct Case
    {
        std::int32_t type;
        const char* expected;
    } cases[] = {{TypeShapeBaseRef, ""}, {TypeTSStaticRef, "SrRock"}};
    for (const Case& c : cases)
    {
        ConsoleBaseType* type = ConsoleBaseType::getType(c.type);
        ASSERT_NE(type, nullptr);
        void* value = type->newNativeValue();
        const char* argv[] = {"SrRock"};
        type->setData(value, 1, argv, nullptr, 0);
        EXPECT_STREQ(type->getData(value, nullptr, 0), c.expected) << type->getTypeName();
        type->deleteNativeValue(value);
    }
    rock->deleteObject();
}

TEST(ShapeRegistration, MeshTypesReadBackByNameAndObjectTypesTakeOneText)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("srMesh");
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    Con::setVariableText("$srShape", folder.path("s.dts").c_str());
    Con::evaluateText("%r = new TSStatic() { shapeName = $srShape; collisionType = \"visible mesh\"; decalType = \"Nothing\"; };"
                      "$srMesh = %r.collisionType @ \"/\" @ %r.decalType @ \"/\" @ %r.allowPlayerStep;"
                      "%r.delete();");
    EXPECT_STREQ(Con::getVariableText("$srMesh"), "Visible Mesh/None/0");

    ConsoleBaseType* type = ConsoleBaseType::getType(ConcreteClassRep<ShapeBase>::getTypeId());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->getTypeName(), "TypeShapeBase");
    void* value = type->newNativeValue();
    const char* argv[] = {"a", "b"};
    test::LogCapture log;
    type->setData(value, 2, argv, nullptr, 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Cannot set multiple args to a single ConsoleObject*."));
    type->deleteNativeValue(value);
}

TEST(ShapeRegistration, SetCollisionTypeTakesTheNameAsTheFieldDoes)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("srSetType");
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    Con::setVariableText("$srShape", folder.path("s.dts").c_str());
    Con::setVariableText("$srInjected", "");
    Con::evaluateText("%r = new TSStatic() { shapeName = $srShape; };"
                      "%r.setCollisionType(\"visible MESH\"); $srTypes = %r.collisionType;"
                      "%r.setCollisionType(\"Bounds\"); $srTypes = $srTypes @ \"/\" @ %r.collisionType;"
                      "%r.setCollisionType(\"\\\"); $srInjected = 1; (\\\"\");"
                      "$srTypes = $srTypes @ \"/\" @ %r.collisionType;"
                      "$srId = %r.getId();");
    EXPECT_STREQ(Con::getVariableText("$srTypes"), "Visible Mesh/Bounds/None");
    EXPECT_STREQ(Con::getVariableText("$srInjected"), "");
    auto* object = dynamic_cast<TSStatic*>(Sim::lookupObjectById(SimObjectId(Con::getVariableInt("$srId"))));
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->getDirtyMask() & TSStatic::UpdateCollisionMask, 0u);
    object->deleteObject();
}

TEST(ShapeRegistration, CallbacksCarryTheirHelpTexts)
{
    struct Row
    {
        const char* binding;
        const char* doc; // whole, or its start when prefix is set
        bool prefix;
    };
    const Row rows[] = {
        {"cbShapeBaseData_onEnabled",
         "@brief Called when the object damage state changes to Enabled.\n\n@param obj The ShapeBase "
         "object\n@param "
         "lastState The previous damage state\n",
         false},
        {"cbShapeBase_validateCameraFov",
         "@brief Called on the server when the client has requested a FOV change.\n\n", true},
        {"cbShapeBaseImageData_onMount",
         "@brief Called when the Image is first mounted to the object.\n\n@param obj object that this Image "
         "has been "
         "mounted to\n@param slot Image mount slot on the object\n@param dt time remaining in this Image "
         "update\n",
         false},
        {"cbShapeBaseImageData_onUnmount",
         "@brief Called when the Image is unmounted from the object.\n\n@param obj object that this Image "
         "has been "
         "unmounted from\n@param slot Image mount slot on the object\n@param dt time remaining in this Image "
         "update\n",
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.binding);
        const EngineFunctionInfo* info = EngineFunctionInfo::findFunction(row.binding);
        ASSERT_NE(info, nullptr);
        const std::string doc = info->getDocString();
        if (row.prefix)
        {
            EXPECT_EQ(doc.rfind(row.doc, 0), 0u) << doc;
        }
        else
        {
            EXPECT_EQ(doc, row.doc);
        }
    }
}
