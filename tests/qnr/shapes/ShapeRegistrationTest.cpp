// What the shape classes register: reference types that find only their own
// class, the mesh-type enumeration, the object types that take one text and
// the argument counts and headers of their script methods.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "console/engine/consoleConstructor.h"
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

// One name is looked up through two reference types. The object is a TSStatic, so the ShapeBase
// type must come back empty even though an object of that name exists.
TEST(ShapeRegistration, ReferenceTypesFindOnlyTheirOwnClass)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("srRefs");
    // The file is written through its native path, while the shapeName field below is given the
    // folder's mounted path to the same file.
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    auto* rock = new TSStatic();
    rock->assignName("SrRock");
    // The shape name is set before addToSim, so the object already has its file when it is
    // registered.
    rock->setDataField(StringTable::get().insert("shapeName"), nullptr, folder.path("s.dts").c_str());
    ASSERT_TRUE(rock->addToSim());

    struct Case
    {
        // The type numbers are registered at run time, which is why the table is built inside the
        // test.
        std::int32_t type;
        const char* expected;
    } cases[] = {{TypeShapeBaseRef, ""}, {TypeTSStaticRef, "SrRock"}};
    for (const Case& c : cases)
    {
        ConsoleBaseType* type = ConsoleBaseType::getType(c.type);
        ASSERT_NE(type, nullptr);
        // The type allocates the value itself, so the same type has to free it. setData stores the
        // object found for the text, and getData turns it back into a name.
        void* value = type->newNativeValue();
        const char* argv[] = {"SrRock"};
        type->setData(value, 1, argv, nullptr, 0);
        // An empty string means that no object was found. The text is compared before the value is
        // freed, as it may depend on it.
        EXPECT_STREQ(type->getData(value, nullptr, 0), c.expected) << type->getTypeName();
        type->deleteNativeValue(value);
    }
    rock->deleteObject();
}

// The first half sends enumeration names through script fields and reads them back; the second
// works on a console type directly, without any object.
TEST(ShapeRegistration, MeshTypesReadBackByNameAndObjectTypesTakeOneText)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("srMesh");
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    // The path goes in through a variable, so it needs no quoting inside the script text.
    Con::setVariableText("$srShape", folder.path("s.dts").c_str());
    // All three results are collected in one string before the object deletes itself, so nothing
    // is left to clean up from C++.
    Con::evaluateText("%r = new TSStatic() { shapeName = $srShape; collisionType = \"visible mesh\"; "
                      "decalType = \"Nothing\"; };"
                      "$srMesh = %r.collisionType @ \"/\" @ %r.decalType @ \"/\" @ %r.allowPlayerStep;"
                      "%r.delete();");
    // "visible mesh" matches in any case but reads back in its registered spelling, "Nothing"
    // reads back as None, and the step flag, never set, reads as 0.
    EXPECT_STREQ(Con::getVariableText("$srMesh"), "Visible Mesh/None/0");

    // The number comes from the class, not from a constant, so this also checks that the class is
    // tied to a console type of the expected name.
    ConsoleBaseType* type = ConsoleBaseType::getType(ConcreteClassRep<ShapeBase>::getTypeId());
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->getTypeName(), "TypeShapeBase");
    void* value = type->newNativeValue();
    // The value is a single object pointer, so two texts cannot be stored in it. The type has to
    // refuse them with an error rather than take the first.
    const char* argv[] = {"a", "b"};
    // Starting the capture here keeps it to what setData logs.
    test::LogCapture log;
    type->setData(value, 2, argv, nullptr, 0);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "Cannot set multiple args to a single ConsoleObject*."));
    type->deleteNativeValue(value);
}

// Three names are passed in turn and the field is read after each, so every call has to replace
// the value left by the one before.
TEST(ShapeRegistration, SetCollisionTypeTakesTheNameAsTheFieldDoes)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    test::MountedFolder folder("srSetType");
    ASSERT_TRUE(test::writeSampleShapeFile(folder.native("s.dts").string()));
    Con::setVariableText("$srShape", folder.path("s.dts").c_str());
    // Emptied first, so that any text found in it later must come from the script below.
    Con::setVariableText("$srInjected", "");
    // With the C++ escapes removed, the third name begins with a quote and a bracket, goes on with
    // an assignment and ends in a bracket and a quote. It has to be taken as one piece of text,
    // and its assignment must not run.
    Con::evaluateText("%r = new TSStatic() { shapeName = $srShape; };"
                      "%r.setCollisionType(\"visible MESH\"); $srTypes = %r.collisionType;"
                      "%r.setCollisionType(\"Bounds\"); $srTypes = $srTypes @ \"/\" @ %r.collisionType;"
                      "%r.setCollisionType(\"\\\"); $srInjected = 1; (\\\"\");"
                      "$srTypes = $srTypes @ \"/\" @ %r.collisionType;"
                      "$srId = %r.getId();");
    // The third name matches no type and gives None. Had it been ignored, the field would still
    // read Bounds from the call before.
    EXPECT_STREQ(Con::getVariableText("$srTypes"), "Visible Mesh/Bounds/None");
    EXPECT_STREQ(Con::getVariableText("$srInjected"), "");
    // The script leaves the object alive and passes its id out through $srId. The cast gives null
    // if the id is unknown or belongs to another class.
    auto* object = dynamic_cast<TSStatic*>(Sim::lookupObjectById(SimObjectId(Con::getVariableInt("$srId"))));
    ASSERT_NE(object, nullptr);
    // Changing the type has to mark the collision part of the object as changed, not just store
    // the new value.
    EXPECT_NE(object->getDirtyMask() & TSStatic::UpdateCollisionMask, 0u);
    object->deleteObject();
}

// No script engine or kernel is created here: the bindings and their texts must be found without
// either.
TEST(ShapeRegistration, CallbacksCarryTheirHelpTexts)
{
    struct Row
    {
        const char* binding;
        const char* doc; // whole, or its start when prefix is set
        // Set for the camera row only, where just the opening sentence is checked and the rest of
        // the text is left open.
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
        // Adds the binding's name to every failure in this pass, since the checks below are the
        // same for all rows.
        SCOPED_TRACE(row.binding);
        const EngineFunctionInfo* info = EngineFunctionInfo::findFunction(row.binding);
        // A missing binding ends the test here, because the next line reads through the pointer.
        ASSERT_NE(info, nullptr);
        const std::string doc = info->getDocString();
        if (row.prefix)
        {
            // Searching backwards from position 0 can match only at the start. The result is 0 if
            // the text begins with the expected part and npos otherwise, even if that part occurs
            // later.
            EXPECT_EQ(doc.rfind(row.doc, 0), 0u) << doc;
        }
        else
        {
            // The whole text counts, including the newline at its end.
            EXPECT_EQ(doc, row.doc);
        }
    }
}

namespace
{
// Walks the linked list of registered records and returns the first whose class and function names
// match exactly, case included, or null if there is none. The caller does not own the result.
const ConsoleConstructor* scriptRecord(const char* className, const char* name)
{
    // Groups, namespace usage texts and script callbacks are kept in the same list and are passed
    // over. The two name checks come before strcmp, which must not be given a null pointer.
    for (const ConsoleConstructor* c = ConsoleConstructor::getFirst(); c; c = c->mNext)
        if (!c->mGroup && !c->mNamespaceUsage && !c->mScriptCallback && c->mFuncName && c->mClassName &&
            std::strcmp(c->mClassName, className) == 0 && std::strcmp(c->mFuncName, name) == 0)
            return c;
    return nullptr;
}

// One expected registration. Rows with a null result leave the next two fields null as well, and
// the test moves on before it would read them.
struct MethodRow
{
    const char* className;
    const char* name;
    // Both counts include the 2 for name and object, and defaults lower only the minimum.
    // mountImage has four parameters, two with defaults, which gives 2 + 2 = 4 and 2 + 4 = 6. In
    // getLookAtPoint both have defaults, hence 2 and 4.
    std::int32_t minArgs, maxArgs;
    const char* result;    // null: the record carries no header
    // Compared as text, so spacing counts: the table holds both "const char*" and "const char *"
    // as result types, and default lists with and without inner spaces.
    const char* arguments; // the header's argument list
    const char* defaults;  // the header's default list, "" for none
};

// The argument counts count the method name and the object; a method without
// arguments registers 0 and 0, which the console does not check.
const MethodRow kShapeMethods[] = {
    {"ShapeBase", "setHidden", 3, 3, "void", "( bool show )", ""},
    {"ShapeBase", "isHidden", 0, 0, "bool", "()", ""},
    {"ShapeBase", "setSilhouette", 3, 3, "void", "( bool selected )", ""},
    {"ShapeBase", "playAudio", 4, 4, "bool", "( S32 slot, SFXTrack* track )", ""},
    {"ShapeBase", "stopAudio", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "playThread", 3, 4, "bool", "( S32 slot, const char* name )", "( \"\" )"},
    {"ShapeBase", "setThreadDir", 4, 4, "bool", "( S32 slot, bool fwd )", ""},
    {"ShapeBase", "setThreadTimeScale", 4, 4, "bool", "( S32 slot, F32 scale )", ""},
    {"ShapeBase", "setThreadPosition", 4, 4, "bool", "( S32 slot, F32 pos )", ""},
    {"ShapeBase", "stopThread", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "destroyThread", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "pauseThread", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "mountImage", 4, 6, "bool",
     "( ShapeBaseImageData* image, S32 slot, bool loaded, const char* skinTag )", "( true, \"\" )"},
    {"ShapeBase", "unmountImage", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "getMountedImage", 3, 3, "S32", "( S32 slot )", ""},
    {"ShapeBase", "getPendingImage", 3, 3, "S32", "( S32 slot )", ""},
    {"ShapeBase", "isImageFiring", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "isImageMounted", 3, 3, "bool", "( ShapeBaseImageData* image )", ""},
    {"ShapeBase", "getMountSlot", 3, 3, "S32", "( ShapeBaseImageData* image )", ""},
    {"ShapeBase", "getImageSkinTag", 3, 3, "S32", "( S32 slot )", ""},
    {"ShapeBase", "getImageState", 3, 3, "const char*", "( S32 slot )", ""},
    {"ShapeBase", "hasImageState", 4, 4, "bool", "( S32 slot, const char* state )", ""},
    {"ShapeBase", "getImageTrigger", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "setImageTrigger", 4, 4, "bool", "( S32 slot, bool state )", ""},
    {"ShapeBase", "getImageGenericTrigger", 4, 4, "bool", "( S32 slot, S32 trigger )", ""},
    {"ShapeBase", "setImageGenericTrigger", 5, 5, "S32", "( S32 slot, S32 trigger, bool state )", ""},
    {"ShapeBase", "getImageAltTrigger", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "setImageAltTrigger", 4, 4, "bool", "( S32 slot, bool state )", ""},
    {"ShapeBase", "getImageAmmo", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "setImageAmmo", 4, 4, "bool", "( S32 slot, bool state )", ""},
    {"ShapeBase", "getImageLoaded", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "setImageLoaded", 4, 4, "bool", "( S32 slot, bool state )", ""},
    {"ShapeBase", "getImageTarget", 3, 3, "bool", "( S32 slot )", ""},
    {"ShapeBase", "setImageTarget", 4, 4, "bool", "( S32 slot, bool state )", ""},
    {"ShapeBase", "getImageScriptAnimPrefix", 3, 3, "const char*", "( S32 slot )", ""},
    {"ShapeBase", "setImageScriptAnimPrefix", 4, 4, "void", "( S32 slot, const char* prefix )", ""},
    {"ShapeBase", "getMuzzleVector", 3, 3, "VectorF", "( S32 slot )", ""},
    {"ShapeBase", "getMuzzlePoint", 3, 3, "Point3F", "( S32 slot )", ""},
    {"ShapeBase", "getSlotTransform", 3, 3, "TransformF", "( S32 slot )", ""},
    {"ShapeBase", "getVelocity", 0, 0, "VectorF", "()", ""},
    {"ShapeBase", "setVelocity", 3, 3, "bool", "( Point3F vel )", ""},
    {"ShapeBase", "applyImpulse", 4, 4, "bool", "( Point3F pos, Point3F vec )", ""},
    {"ShapeBase", "getEyeVector", 0, 0, "VectorF", "()", ""},
    {"ShapeBase", "getEyePoint", 0, 0, "Point3F", "()", ""},
    {"ShapeBase", "getEyeTransform", 0, 0, "TransformF", "()", ""},
    {"ShapeBase", "getLookAtPoint", 2, 4, "const char*", "( F32 distance, S32 typeMask )",
     "( 2000, 0xFFFFFFFF )"},
    {"ShapeBase", "getControllingClient", 0, 0, "S32", "()", ""},
    {"ShapeBase", "getControllingObject", 0, 0, "S32", "()", ""},
    {"ShapeBase", "canCloak", 0, 0, "bool", "()", ""},
    {"ShapeBase", "setCloaked", 3, 3, "void", "( bool cloak )", ""},
    {"ShapeBase", "isCloaked", 0, 0, "bool", "()", ""},
    {"ShapeBase", "setWhiteOut", 3, 3, "void", "( F32 level )", ""},
    {"ShapeBase", "getWhiteOut", 0, 0, "F32", "()", ""},
    {"ShapeBase", "getDefaultCameraFov", 0, 0, "F32", "()", ""},
    {"ShapeBase", "getCameraFov", 0, 0, "F32", "()", ""},
    {"ShapeBase", "setCameraFov", 3, 3, "void", "( F32 fov )", ""},
    {"ShapeBase", "startFade", 5, 5, "void", "( S32 time, S32 delay, bool fadeOut )", ""},
    {"ShapeBase", "setShapeName", 3, 3, "void", "( const char* name )", ""},
    {"ShapeBase", "getShapeName", 0, 0, "const char*", "()", ""},
    {"ShapeBase", "setSkinName", 3, 3, "void", "( const char* name )", ""},
    {"ShapeBase", "getSkinName", 0, 0, "const char*", "()", ""},
    {"ShapeBase", "ModelDump", 2, 2, nullptr, nullptr, nullptr},
    {"ShapeBase", "setAllMeshesHidden", 3, 3, "void", "( bool hide )", ""},
    {"ShapeBase", "setMeshHidden", 4, 4, "void", "( const char* name, bool hide )", ""},
    {"ShapeBase", "meshOffList", 2, 2, nullptr, nullptr, nullptr},
    {"ShapeBase", "meshOnList", 2, 2, nullptr, nullptr, nullptr},
    {"ShapeBase", "getTargetName", 3, 3, "const char*", "( S32 index )", ""},
    {"ShapeBase", "getTargetCount", 0, 0, "S32", "()", ""},
    {"ShapeBase", "changeMaterial", 5, 5, "void", "( const char* mapTo, Material* oldMat, Material* newMat )",
     ""},
    {"ShapeBase", "getModelFile", 0, 0, "const char *", "()", ""},
    {"StaticShape", "createComplexShapes", 2, 2, nullptr, nullptr, nullptr},
    {"TSStatic", "getTargetName", 2, 3, "const char*", "( S32 index )", "(0)"},
    {"TSStatic", "getTargetCount", 0, 0, "S32", "()", ""},
    {"TSStatic", "changeMaterial", 2, 5, "void", "( const char* mapTo, Material* oldMat, Material* newMat )",
     "(\"\",NULL,NULL)"},
    {"TSStatic", "getModelFile", 0, 0, "const char *", "()", ""},
    {"TSStatic", "setCollisionType", 3, 3, "void", "(const char* value)", ""},
};
} // namespace

// Looks up each row of the table among the registered records and compares counts, then header.
// Usage texts are checked afterwards, and only for some methods of TSStatic.
TEST(ShapeRegistration, EveryScriptMethodHasItsCountsAndHeader)
{
    // Counts the ShapeBase rows as they are found, for the check on the table's size below.
    std::int32_t shapeBaseMethods = 0;
    for (const MethodRow& row : kShapeMethods)
    {
        SCOPED_TRACE(std::string(row.className) + "::" + row.name);
        const ConsoleConstructor* record = scriptRecord(row.className, row.name);
        // A missing record ends the whole test, since everything below reads through it. The
        // comparisons use EXPECT, so one wrong count does not hide the others.
        ASSERT_NE(record, nullptr);
        shapeBaseMethods += std::strcmp(row.className, "ShapeBase") == 0 ? 1 : 0;
        EXPECT_EQ(record->mMinArgs, row.minArgs);
        EXPECT_EQ(record->mMaxArgs, row.maxArgs);
        // Four rows have no header: ModelDump, meshOffList, meshOnList and createComplexShapes.
        // They must also have an empty usage text, which is not the same as a null one to
        // EXPECT_STREQ.
        if (!row.result)
        {
            EXPECT_EQ(record->mHeader, nullptr);
            EXPECT_STREQ(record->mUsage, "");
            continue;
        }
        // The header is read three times below, so a null one has to stop the test first.
        ASSERT_NE(record->mHeader, nullptr);
        EXPECT_STREQ(record->mHeader->mReturnType, row.result);
        EXPECT_STREQ(record->mHeader->mArguments, row.arguments);
        // A record without defaults may hold null here. It is turned into "" because EXPECT_STREQ
        // treats null and an empty string as different.
        EXPECT_STREQ(record->mHeader->mDefaultArgs ? record->mHeader->mDefaultArgs : "", row.defaults);
    }
    // Guards the table itself: a row lost or added by mistake would otherwise go unnoticed, as the
    // loop checks only what is listed. The six rows for StaticShape and TSStatic are not counted.
    EXPECT_EQ(shapeBaseMethods, 70);

    // The static model's usage texts are registered whole.
    const struct
    {
        // Each of these names is also a ShapeBase method, so the lookup below has to go by class
        // as well as by name.
        const char* name;
        const char* usage;
    } usages[] = {
        {"getTargetName",
         "Get the name of the indexed shape material.\n@param index index of the material to get (valid "
         "range is "
         "0 - getTargetCount()-1).\n@return the name of the indexed material.\n@see getTargetCount()\n"},
        {"getTargetCount",
         "Get the number of materials in the shape.\n@return the number of materials in the shape.\n@see "
         "getTargetName()\n"},
        {"getModelFile", "@brief Get the model filename used by this shape.\n\n@return the shape filename\n\n"
                         "@zirazuzaz\n// Acquire the model filename used on this shape.\n%modelFilename = "
                         "%obj.getModelFile();\n@devirurevade\n"},
    };
    // A second pass is needed because the table above has no column for usage texts. The name is
    // added to each message by hand, as no trace is set up here.
    for (const auto& u : usages)
    {
        const ConsoleConstructor* record = scriptRecord("TSStatic", u.name);
        ASSERT_NE(record, nullptr) << u.name;
        // The full text must match, line breaks and script example included, so any edit to the
        // registered text has to be repeated in this list.
        EXPECT_STREQ(record->mUsage, u.usage) << u.name;
    }
}
