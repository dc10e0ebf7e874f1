// The registration of the map-object classes, walked as one table: class
// records, console types, engine exports and script new; then the typed
// values, the namespace links, the per-class globals and the argument
// counts of the subsystem's script functions.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simFindObject.h"
#include "console/sim/simObjectRef.h"
#include "krn_common/aiObjectQel.h"
#include "krn_common/gameBuilding.h"
#include "krn_common/mapDoor.h"
#include "krn_common/mapDoorQel.h"
#include "krn_common/mapObjectGame.h"
#include "support/logCapture.h"

namespace map_object_registration_test
{
// One expected registration. The table test checks it against the class record, the console types
// and the exported type information, so a wrong row fails in several places at once.
struct ClassRow
{
    const char* name;
    // The direct parent, not just some ancestor: it is compared with both getParentClass() and the
    // exported super type.
    const char* parent;
    // Compared with getClassKind(); it also decides whether the console type must report itself as
    // a datablock type.
    std::int32_t kind;
};

constexpr std::int32_t kObject = AbstractClassRep::NetObjectKind;
constexpr std::int32_t kData = AbstractClassRep::DataBlockKind;

// A new map-object class needs a row here to be covered by the table test. GridEditor is the one
// row that is neither object nor datablock, and the test makes its other exceptions by that name.
const ClassRow kClasses[] = {
    {"GameBuildingData", "StaticShapeData", kData},
    {"BuildingFloorObjects", "SimGroup", kObject},
    {"BuildingObjects", "SimGroup", kObject},
    {"GameBuilding", "StaticShape", kObject},
    {"GridEditor", "EditTSCtrl", AbstractClassRep::NotNetworked},
    {"GridMarker", "ShapeBase", kObject},
    {"VirtualObjectCollision", "Trigger", kObject},
    {"ItemContainer", "VirtualObjectCollision", kObject},
    {"MapTeleporter", "VirtualObjectCollision", kObject},
    {"MapDoor", "StaticShape", kObject},
    {"MapDoorData", "StaticShapeData", kData},
    {"AiObject", "StaticShape", kObject},
    {"AiObjectData", "StaticShapeData", kData},
    {"CharMarker", "StaticShape", kObject},
    {"CharMarkerData", "StaticShapeData", kData},
    {"TeleportMarker", "StaticShape", kObject},
    {"TeleportMarkerData", "StaticShapeData", kData},
    {"TrapObject", "VirtualObjectCollision", kObject},
    {"TrapObjectData", "TriggerData", kData},
    {"MapDoorQel", "MapDoor", kObject},
    {"MapDoorQelData", "MapDoorData", kData},
    {"AiObjectQel", "AiObject", kObject},
    {"AiObjectQelData", "AiObjectData", kData},
    {"TriggerPC", "Trigger", kObject},
};

// Upper-cases even positions and lower-cases odd ones, so "MapDoor" becomes "MaPdOoR". A lookup
// that compared letter case would miss the result.
std::string mixedCase(const std::string& name)
{
    std::string mixed = name;
    // The casts to unsigned char are needed because toupper and tolower are undefined for negative
    // char values.
    for (std::size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = char(i % 2 ? std::tolower(static_cast<unsigned char>(mixed[i]))
                              : std::toupper(static_cast<unsigned char>(mixed[i])));
    return mixed;
}

// Looks for the text anywhere inside a line, so callers can leave out whatever the console prints
// before or after the part they know.
bool loggedPart(const test::LogCapture& log, const std::string& part)
{
    return std::any_of(log.lines().begin(), log.lines().end(),
                       [&part](const test::LoggedLine& line)
                       { return line.text.find(part) != std::string::npos; });
}

class MapObjectRegistration : public test::MapObjectGame
{
protected:
    MapObjectRegistration() : test::MapObjectGame("registration") {}
};

// Walks kClasses and checks for each row the class record, both console types, the script globals,
// the exported functions and creation by name. The trace names the row in a failure message, but a
// failed ASSERT ends the whole walk, so later rows then go unchecked.
TEST_F(MapObjectRegistration, EveryClassHasItsRecordsTypesAndExports)
{
    // A null path opens the running program itself, so dlsym finds the exports linked into the
    // test binary. A missing export shows up as a null pointer at run time, not as a link error.
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using StaticGetType = const EngineTypeInfo* (*)();
    for (const ClassRow& row : kClasses)
    {
        SCOPED_TRACE(row.name);
        AbstractClassRep* rep = AbstractClassRep::lookupClass(row.name);
        ASSERT_NE(rep, nullptr);
        ASSERT_NE(rep->getParentClass(), nullptr);
        EXPECT_STREQ(rep->getParentClass()->getClassName().c_str(), row.parent);
        EXPECT_EQ(rep->getClassKind(), row.kind);
        // GridEditor is the exception for group and category: it belongs to no class group (mask
        // 0) and carries the category "Gui Editor", while the other rows expect the game group and
        // an empty category.
        const bool editor = std::string(row.name) == "GridEditor";
        EXPECT_EQ(rep->getClassGroupMask(), editor ? 0u : AbstractClassRep::GameGroupMask);
        EXPECT_STREQ(rep->getCategory(), editor ? "Gui Editor" : "");

        // Two console types hang on each class name: for MapDoor they are "TypeMapDoor" and
        // "TypeMapDoorRef".
        const std::string type = std::string("Type") + row.name;
        ASSERT_NE(ConsoleBaseType::getTypeByName(type.c_str()), nullptr);
        ConsoleBaseType* ref = ConsoleBaseType::getTypeByName((type + "Ref").c_str());
        ASSERT_NE(ref, nullptr);
        EXPECT_STREQ(ref->typeClassName(), row.name);
        EXPECT_EQ(ConsoleBaseType::getTypeByName(type.c_str())->isDatablockType(), row.kind == kData);

        // Scene objects bind their two switches; datablocks and groups none.
        const bool scene = row.kind == kObject && std::string(row.parent) != "SimGroup";
        // An empty string means that the global was never bound. BuildingObjects has the object
        // kind but fails the SimGroup test, so it expects "" for both switches; MapDoor passes
        // both tests and expects "1".
        for (const char* flag : {"isRenderable", "isSelectable"})
            EXPECT_EQ(eval(std::string("$") + row.name + "::" + flag), scene ? "1" : "") << flag;

        // dlsym returns an untyped pointer, so nothing checks the signature: StaticGetType has to
        // match the export exactly. For MapDoor the symbol is "fnMapDoor_staticGetType".
        auto getType = reinterpret_cast<StaticGetType>(
            dlsym(library, ("fn" + std::string(row.name) + "_staticGetType").c_str()));
        ASSERT_NE(getType, nullptr);
        EXPECT_STREQ(getType()->getExportName(), row.name);
        ASSERT_NE(getType()->getSuperType(), nullptr);
        EXPECT_STREQ(getType()->getSuperType()->getExportName(), row.parent);
        // The create export is only looked up here, because calling it would also register an
        // object. CreateExportRegistersWithOneReference calls two of them.
        EXPECT_NE(dlsym(library, ("fn" + std::string(row.name) + "_create").c_str()), nullptr);

        // Script new finds the class whatever the letter case; the object
        // is not registered until the interpreter does it.
        std::unique_ptr<ConsoleObject> made(ConsoleObject::createByName(mixedCase(row.name).c_str()));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getClassRep(), rep);
        // createByName returns a ConsoleObject, while ids exist only from SimObject upwards, hence
        // the cast. An id of 0 shows that the object is still unregistered, which is why the
        // unique_ptr can end it with a plain delete rather than deleteObject().
        if (auto* object = dynamic_cast<SimObject*>(made.get()))
        {
            EXPECT_EQ(object->getId(), 0u);
        }
    }
    dlclose(library);
}

// Contrasts the create exports with createByName: they attempt the registration themselves and
// hand the object to the caller with one reference.
TEST_F(MapObjectRegistration, CreateExportRegistersWithOneReference)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    using Create = MapDoorQel* (*)();
    // The symbol is untyped, so the return type in Create must be the class that the name stands
    // for.
    auto create = reinterpret_cast<Create>(dlsym(library, "fnMapDoorQel_create"));
    ASSERT_NE(create, nullptr);
    MapDoorQel* door = create();
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->getClassName(), "MapDoorQel");
    EXPECT_EQ(door->getRefCount(), 1u);
    // An id is assigned even though the registration fails, so a nonzero id alone does not prove
    // that an object was added; isProperlyAdded() does.
    EXPECT_NE(door->getId(), 0u);
    EXPECT_FALSE(door->isProperlyAdded()) << "refused for want of a datablock, and still handed out";
    // The refused object still belongs to the caller and has to be deleted here like a registered
    // one.
    door->deleteObject();

    using CreateGroup = BuildingObjects* (*)();
    auto createGroup = reinterpret_cast<CreateGroup>(dlsym(library, "fnBuildingObjects_create"));
    ASSERT_NE(createGroup, nullptr);
    BuildingObjects* group = createGroup();
    ASSERT_NE(group, nullptr);
    // A group needs no datablock, so the same kind of export succeeds here and the object can be
    // found by its id.
    EXPECT_TRUE(group->isProperlyAdded());
    EXPECT_EQ(Sim::lookupObjectById(group->getId()), group);
    EXPECT_EQ(group->getRefCount(), 1u);
    group->deleteObject();
    dlclose(library);
}

// Checks the class filter in three places: the plain pointer type, the reference type that
// resolves by name, and the typed Sim::findObject.
TEST_F(MapObjectRegistration, TypedValuesAndReferencesKeepToTheirClass)
{
    auto* doorData = datablock<MapDoorData>("RegDoorData");
    auto* qelData = datablock<MapDoorQelData>("RegQelData");
    place<MapDoor>("RegPlainDoor", doorData, Point3F(0.5f, 0.5f, 0.0f));
    auto* qel = place<MapDoorQel>("RegQelDoor", qelData, Point3F(2.5f, 2.5f, 0.0f));

    ConsoleBaseType* type = ConsoleBaseType::getTypeByName("TypeMapDoorQel");
    ASSERT_NE(type, nullptr);
    // Starts at a valid door on purpose: the null expected after the refused name then proves that
    // setData cleared the pointer instead of leaving the old value in place.
    MapDoorQel* value = qel;
    const char* plain[] = {"RegPlainDoor"};
    // RegPlainDoor exists but is only a MapDoor, the parent class, so the typed value must not
    // accept it.
    type->setData(&value, 1, plain, nullptr, 0);
    EXPECT_EQ(value, nullptr);
    EXPECT_STREQ(type->getData(&value, nullptr, 0), "");
    const char* own[] = {"RegQelDoor"};
    type->setData(&value, 1, own, nullptr, 0);
    EXPECT_STREQ(type->getData(&value, nullptr, 0), "RegQelDoor");

    ConsoleBaseType* refType = ConsoleBaseType::getTypeByName("TypeMapDoorQelRef");
    ASSERT_NE(refType, nullptr);
    // The type allocates the storage for its own value, so it must be given back through
    // deleteNativeValue of the same type at the end.
    void* ref = refType->newNativeValue();
    const char* later[] = {"RegLaterDoor"};
    // Names an object that does not exist yet. The first read gives an empty string, and once
    // RegLaterDoor is placed the same storage answers with its name without another setData, so
    // the reference keeps the name and looks again.
    refType->setData(ref, 1, later, nullptr, 0);
    EXPECT_STREQ(refType->getData(ref, nullptr, 0), "");
    place<MapDoorQel>("RegLaterDoor", qelData, Point3F(4.5f, 4.5f, 0.0f));
    EXPECT_STREQ(refType->getData(ref, nullptr, 0), "RegLaterDoor") << "no failure was remembered";
    refType->setData(ref, 1, plain, nullptr, 0);
    EXPECT_STREQ(refType->getData(ref, nullptr, 0), "") << "a plain door is no MapDoorQel";
    refType->deleteNativeValue(ref);

    MapDoor* found = nullptr;
    // A search through the parent class accepts the derived door, because a MapDoorQel is a
    // MapDoor. The search below goes the other way and must fail.
    EXPECT_TRUE(Sim::findObject("RegQelDoor", found));
    MapDoorQel* foundQel = nullptr;
    EXPECT_FALSE(Sim::findObject("RegPlainDoor", foundQel));
    EXPECT_EQ(foundQel, nullptr);
}

// Tests the script namespace chain: a method of the parent class reaches the derived object, but a
// method of the derived class does not reach the parent.
TEST_F(MapObjectRegistration, DoorMethodsAnswerOnTheQelDoorOnly)
{
    auto* doorData = datablock<MapDoorData>("NsDoorData");
    auto* qelData = datablock<MapDoorQelData>("NsQelData");
    place<MapDoor>("NsPlainDoor", doorData, Point3F(0.5f, 0.5f, 0.0f));
    place<MapDoorQel>("NsQelDoor", qelData, Point3F(2.5f, 2.5f, 0.0f));
    // Each probe returns its own number, so the result tells which function ran: 7 comes from the
    // MapDoor namespace and 8 from MapDoorQel.
    Con::evaluateText("function MapDoor::regProbe(%this) { return 7; }"
                      "function MapDoorQel::regOwnProbe(%this) { return 8; }");
    EXPECT_EQ(eval("NsQelDoor.regProbe()"), "7");
    EXPECT_EQ(eval("NsQelDoor.regOwnProbe()"), "8");
    // The plain door does not know the method, so the call evaluates to an empty string.
    EXPECT_EQ(eval("NsPlainDoor.regOwnProbe()"), "");
    EXPECT_EQ(eval("$MapDoorQel::isRenderable"), "1");
    EXPECT_EQ(eval("$MapDoorQel::isSelectable"), "1");
    EXPECT_EQ(eval("$TriggerPC::isRenderable"), "1");
}

// Calls each function with one argument too many and compares the refusal that is logged. The
// functions' bodies are not exercised.
TEST_F(MapObjectRegistration, ScriptFunctionsRefuseAWrongCount)
{
    const struct
    {
        const char* name;
        // The arguments a script writes between the parentheses. The console also counts the
        // function name, so its messages show this number plus one.
        std::int32_t args;
    } rows[] = {
        {"startCharPlacer", 0},
        {"CP_PlaceChar", 0},
        {"CP_UpdateList", 1},
        {"apmsOnControlMapEditor", 1},
        {"apmsFillPassability", 1},
        {"apmsSetHeightToAll", 1},
        {"apmsEditorBuildPassMap", 0},
        {"apmsEditorBuildHeightMap", 0},
        {"setGridModeEditor", 1},
        {"setGridModeWorld", 1},
        {"apmsModTeleporterTiles", 3},
        {"apmsModDoorTiles", 3},
        {"apmsModCombatTiles", 2},
        {"setPassability", 4},
        {"setGroupPassability", 6},
        {"getPassability", 3},
        {"toggleEditorModeVCOs", 1},
        {"setObjectRenderState", 2},
        {"removeObjectRenderState", 1},
        {"getObjectRenderState", 1},
        {"getMapObjIds", 1},
        {"highlightInteractiveObjects", 1},
        {"apmsStartMeshInspector", 1},
        {"apmsRefreshMeshInspector", 1},
        {"apmsRefreshMeshInspectorFromEdit", 0},
        {"apmsCloseMeshInspector", 0},
        {"apmsMeshSwitchMeshInspector", 1},
    };
    for (const auto& row : rows)
    {
        std::string call = std::string(row.name) + "(";
        // The loop runs to args inclusive and so writes one argument more than allowed. For
        // getPassability with 3 the call is "getPassability(1, 1, 1, 1);", and the message must
        // say got 5, expected min 4 and max 4.
        for (std::int32_t i = 0; i <= row.args; ++i)
            call += i ? ", 1" : "1";
        call += ");";
        // A fresh capture for each row keeps the message of an earlier row from satisfying this
        // one.
        test::LogCapture log;
        Con::evaluateText(call.c_str());
        const std::string expected = std::string("::") + row.name + " - wrong number of arguments (got " +
                                     std::to_string(row.args + 2) + ", expected min " +
                                     std::to_string(row.args + 1) + " and max " +
                                     std::to_string(row.args + 1) + ").";
        EXPECT_TRUE(loggedPart(log, expected)) << call;
        // Only getMapObjIds carries a usage text, and it is compared letter for letter, so a
        // change of its wording in the registration has to be repeated here.
        const std::string usage = std::string(row.name) == "getMapObjIds"
                                      ? "Get space-separater list of all building IDs in the level"
                                      : "";
        EXPECT_TRUE(std::any_of(log.lines().begin(), log.lines().end(),
                                [&usage](const test::LoggedLine& line)
                                {
                                    // The marker ": usage: " is 9 characters long, so at + 9 is
                                    // where the usage text begins. With an empty usage the line
                                    // must end right there.
                                    const std::size_t at = line.text.find(": usage: ");
                                    return at != std::string::npos && line.text.substr(at + 9) == usage;
                                }))
            << call;
    }
}

// The same check for methods, which need a live object to be called on: a placed door and a grid
// editor.
TEST_F(MapObjectRegistration, ScriptMethodsRefuseAWrongCount)
{
    auto* doorData = datablock<MapDoorData>("CountDoorData");
    place<MapDoor>("CountDoor", doorData, Point3F(0.5f, 0.5f, 0.0f));
    Con::evaluateText("new GuiControlProfile(GuiDefaultProfile); new GuiControlProfile(GuiTooltipProfile);"
                      "new GridEditor(CountEditor);");
    // The script returns no pointers, so the three objects are looked up by name before they join
    // the fixture's mMade list.
    for (const char* name : {"GuiDefaultProfile", "GuiTooltipProfile", "CountEditor"})
        mMade.emplace_back(Sim::lookupObject(name));
    const struct
    {
        const char* object;
        const char* className;
        const char* method;
    } rows[] = {
        {"CountDoor", "MapDoor", "open"},   {"CountDoor", "MapDoor", "close"},
        {"CountDoor", "MapDoor", "toggle"}, {"CountDoor", "MapDoor", "lock"},
        {"CountDoor", "MapDoor", "unlock"}, {"CountEditor", "GridEditor", "saveGridData"},
    };
    for (const auto& row : rows)
    {
        test::LogCapture log;
        Con::evaluateFormatted("%s.%s(1);", row.object, row.method);
        // The method name and the object already count as two, so the single extra argument makes
        // three.
        const std::string expected = std::string(row.className) + "::" + row.method +
                                     " - wrong number of arguments (got 3, expected min 2 and max 2).";
        EXPECT_TRUE(loggedPart(log, expected)) << row.method;
    }
    // Without parentheses this reads the field "open", not the method of the same name. It is
    // still 0 after the refused open(1).
    EXPECT_EQ(eval("CountDoor.open"), "0") << "the refused call did not run";
}

// Calls the same export before and after the engine counts as started, then compares the result
// with the script method.
TEST_F(MapObjectRegistration, ReadyPointExportWaitsForTheEngine)
{
    void* library = dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(library, nullptr);
    // The thunk hands the point out as its floats (the engine's wire form of
    // struct results), so the host reads it through the same type.
    using Wire = EngineAPI::ResultMarshal<Point3F>::Wire;
    using ReadyPoint = Wire (*)(AiObject*);
    auto readyPoint = reinterpret_cast<ReadyPoint>(dlsym(library, "fnAiObject_getReadyInteractivePointPos"));
    ASSERT_NE(readyPoint, nullptr);
    // The flag is shared by the whole process, so its old value is kept here and put back below
    // for the tests that follow.
    const bool initialized = EngineAPI::isEngineInitialized();
    EngineAPI::setEngineInitialized(false);
    test::LogCapture log;
    // The null object is deliberate: the export has to notice the stopped engine and answer with
    // zeros before it touches its argument.
    const Wire wire = readyPoint(nullptr);
    // Starts at ones so that the zeros checked below can only come from the returned value.
    Point3F before(1.0f, 1.0f, 1.0f);
    // Copies the raw floats into a point, which relies on the wire values having the same layout
    // and at least the size of Point3F.
    std::memcpy(&before, wire.values, sizeof(before));
    EXPECT_EQ(before, Point3F(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(
        log.contains("EngineAPI: Engine not initialized when calling AiObject::getReadyInteractivePointPos"));

    // Started: an object without a free point answers its own position, and
    // the script method takes any number of arguments.
    EngineAPI::setEngineInitialized(true);
    auto* data = datablock<AiObjectData>("ReadyData");
    AiObject* object = place<AiObject>("ReadyObject", data, Point3F(2.5f, 3.5f, 0.0f));
    const Wire placed = readyPoint(object);
    Point3F at;
    std::memcpy(&at, placed.values, sizeof(at));
    EXPECT_EQ(at, Point3F(2.5f, 3.5f, 0.0f));
    EngineAPI::setEngineInitialized(initialized);
    // The three surplus arguments are accepted, unlike in the count tests above, and the answer is
    // the object's own position as text.
    EXPECT_EQ(eval("ReadyObject.getReadyInteractivePointPos(1, 2, 3)"), "2.5 3.5 0");
    dlclose(library);
}
} // namespace map_object_registration_test
