// The advanced light manager's light fields: the two field groups on the
// light object classes, read and written through the light's records, the
// settings fitted to the light's type, objects without a light, and the
// shadow type names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string>
#include <vector>

#include "console/engine/consoleObject.h"
#include "console/engine/dynamicTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simFieldDictionary.h"
#include "console/simTestSupport.h"
#include "core/strings/stringTable.h"
#include "lighting/advanced/advancedLightManager.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/iSceneLight.h"
#include "lighting/lightShadowMap.h"
#include "qnr/lights/lightDescription.h"
#include "qnr/lights/pointLight.h"
#include "qnr/lights/spotLight.h"
#include "scene/sceneTestSupport.h"

namespace
{
/// A light object of any light type (or none) that carries the lighting
/// systems' fields, as the sun and the sky do.
class FieldsLightThing : public SimObject, public ISceneLight
{
public:
    static ConcreteClassRep<FieldsLightThing> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    // The light fields are added with no member behind them in this class. Their getters and
    // setters reach the values through getLightInfo().
    static void registerFields()
    {
        LightManager::addAllLightFields();
        SimObject::registerFields();
    }
    // The object owns its light, so a test that assigns one does not delete it. Deleting null is
    // harmless for objects that never got one.
    ~FieldsLightThing() override { delete light; }
    void submitLights(LightManager*, bool) override {}
    LightInfo* getLightInfo() override { return light; }

    // Null until a test assigns it; that is the case of an object without a light.
    LightInfo* light = nullptr;
};
ConcreteClassRep<FieldsLightThing> FieldsLightThing::sClassRep("FieldsLightThing", "TypeFieldsLightThing",
                                                               &SimObject::sClassRep);

// Reads and writes fields by running script, so the console's own field lookup and conversion are
// part of what is tested. Objects passed through registered() are deleted at the end of each test.
class AdvancedLightFieldsTest : public ::testing::Test
{
protected:
    /// The field as script reads it.
    static std::string readField(SimObject* object, const char* field)
    {
        // For an object with id 1234 and the field texSize this runs "$advFieldRead =
        // 1234.texSize;" and then reads the global back as text.
        Con::evaluateText(("$advFieldRead = " + std::to_string(object->getId()) + "." + field + ";").c_str());
        return Con::getVariableText("$advFieldRead");
    }
    static void writeField(SimObject* object, const char* field, const char* value)
    {
        // The value goes in as a quoted string, so numbers, names and lists such as "1 2 3" are
        // all written the same way. A value with a quotation mark in it would break the statement.
        Con::evaluateText((std::to_string(object->getId()) + "." + field + " = \"" + value + "\";").c_str());
    }
    template <class T>
    T* registered(T* object)
    {
        // A failed registration is reported but does not stop the helper, which must still return
        // a pointer.
        EXPECT_TRUE(object->addToSim());
        mObjects.push_back(object);
        return object;
    }
    // Runs before the fixture's members are destroyed, so the objects go while the kernel, the
    // scene managers and the light manager still exist.
    void TearDown() override
    {
        for (SimObject* object : mObjects)
            object->deleteObject();
    }

    // The members build on one another in this order, script engine first and light manager last,
    // and are destroyed in reverse.
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    // Registered, never activated: lights still get its records.
    AdvancedLightManager mManager;
    std::vector<SimObject*> mObjects;
};

// One row for each light field, with the text a new point light and a new spot light read for it.
struct FieldDefault
{
    const char* field;
    const char* point;
    const char* spot;
};

// Serves both as the table of defaults and as the list of field names that other tests loop over.
// Only shadowType differs between the two lights, because its default depends on the light's type.
constexpr FieldDefault kDefaults[] = {
    {"attenuationRatio", "0 1 1", "0 1 1"},
    {"shadowType", "DualParaboloidSinglePass", "Spot"},
    {"cookie", "", ""},
    {"texSize", "512", "512"},
    {"overDarkFactor", "2000 1000 500 100", "2000 1000 500 100"},
    {"shadowDistance", "400", "400"},
    {"shadowSoftness", "0.15", "0.15"},
    {"numSplits", "1", "1"},
    {"logWeight", "0.91", "0.91"},
    {"fadeStartDistance", "0", "0"},
    {"lastSplitTerrainOnly", "0", "0"},
    {"representedInLightmap", "0", "0"},
    {"shadowDarkenColor", "0 0 0 -1", "0 0 0 -1"},
    {"includeLightmappedGeometryInShadow", "0", "0"},
};
} // namespace

TEST_F(AdvancedLightFieldsTest, LightClassesCarryBothGroupsWithoutStorage)
{
    // The casts give the list one element type; each sClassRep is a different template instance,
    // and a braced list of mixed pointers would not compile.
    for (const AbstractClassRep* rep : {static_cast<const AbstractClassRep*>(&PointLight::sClassRep),
                                        static_cast<const AbstractClassRep*>(&SpotLight::sClassRep),
                                        static_cast<const AbstractClassRep*>(&LightDescription::sClassRep)})
    {
        std::vector<std::string> groups;
        std::size_t fields = 0;
        for (const AbstractClassRep::Field& field : rep->getFieldList())
        {
            // Group markers sit in the same list as the fields. They supply the group names here
            // and are skipped in the comparison below.
            if (field.type == AbstractClassRep::GroupBeginMarker)
                groups.emplace_back(field.groupName);
            for (const FieldDefault& entry : kDefaults)
                if (!field.isMarker() && std::string(field.name.c_str()) == entry.field)
                {
                    ++fields;
                    // No storage means there is no member offset to read or write, so a getter and
                    // a setter are both required.
                    EXPECT_TRUE(field.noStorage) << entry.field;
                    EXPECT_NE(field.getter, nullptr);
                    EXPECT_NE(field.setter, nullptr);
                }
        }
        // Equal counts show that each name in the table was found on the class; a missing or
        // doubled field would change the sum.
        EXPECT_EQ(fields, std::size(kDefaults)) << rep->getClassName().c_str();
        EXPECT_NE(std::find(groups.begin(), groups.end(), "Advanced Lighting"), groups.end());
        EXPECT_NE(std::find(groups.begin(), groups.end(), "Advanced Lighting Lightmap"), groups.end());
    }
    // Looked up with the interned string that the string table returns, not with a plain literal.
    const AbstractClassRep::Field* shadowType =
        PointLight::sClassRep.lookupField(StringTable::get().insert("shadowType"));
    ASSERT_NE(shadowType, nullptr);
    EXPECT_EQ(shadowType->type, TypeShadowType);
    EXPECT_STREQ(shadowType->docs, "The type of shadow to use on this light.");
}

// A light must read its defaults as soon as it is registered, even though no light manager has
// been activated.
TEST_F(AdvancedLightFieldsTest, NewLightsReadTheDefaultsFittedToTheirType)
{
    // A precondition of the test: the records come from the manager being registered, not from its
    // being active.
    ASSERT_FALSE(mManager.isActive());
    ASSERT_EQ(LightManager::findByName("Advanced Lighting"), &mManager);
    PointLight* point = registered(new PointLight);
    SpotLight* spot = registered(new SpotLight);
    for (const FieldDefault& entry : kDefaults)
    {
        EXPECT_EQ(readField(point, entry.field), entry.point) << entry.field;
        EXPECT_EQ(readField(spot, entry.field), entry.spot) << entry.field;
    }
}

// Writes through script, reads back the fitted value, and then looks at the records themselves to
// see that they hold it.
TEST_F(AdvancedLightFieldsTest, WritesReachTheRecordsAndAreFittedToTheLight)
{
    struct Write
    {
        bool spot;
        const char* field;
        const char* value;
        const char* reads;
    };
    // The rows run in order on the same two lights, so each field keeps its last value for the
    // checks further down. texSize goes up to a power of two within 32 to 4096: 300 becomes 512,
    // 5000 becomes 4096 and 10 becomes 32. Point and spot lights keep one split. A shadow type
    // that does not suit the light, or is no name at all, gives the type's default: PSSM on the
    // point light reads DualParaboloidSinglePass although Paraboloid was stored before. Names
    // ignore case.
    const Write writes[] = {
        {false, "texSize", "300", "512"},
        {false, "texSize", "1024", "1024"},
        {false, "texSize", "5000", "4096"},
        {false, "texSize", "10", "32"},
        {false, "texSize", "0", "32"},
        {false, "numSplits", "3", "1"},
        {false, "shadowType", "CubeMap", "CubeMap"},
        {false, "shadowType", "paraboloid", "Paraboloid"},
        {false, "shadowType", "PSSM", "DualParaboloidSinglePass"},
        {false, "shadowType", "Bogus", "DualParaboloidSinglePass"},
        {true, "shadowType", "CubeMap", "Spot"},
        {true, "numSplits", "4", "1"},
        {false, "attenuationRatio", "1 2 3", "1 2 3"},
        {false, "overDarkFactor", "1 2 3 4", "1 2 3 4"},
        {true, "shadowDistance", "50", "50"},
        {true, "shadowSoftness", "0.5", "0.5"},
        {true, "logWeight", "0.5", "0.5"},
        {true, "fadeStartDistance", "12", "12"},
        {true, "lastSplitTerrainOnly", "1", "1"},
        {false, "representedInLightmap", "1", "1"},
        {false, "shadowDarkenColor", "0.5 0.25 0 1", "0.5 0.25 0 1"},
        {true, "includeLightmappedGeometryInShadow", "1", "1"},
    };
    PointLight* point = registered(new PointLight);
    SpotLight* spot = registered(new SpotLight);
    for (const Write& write : writes)
    {
        // The cast gives both branches of the conditional a common type.
        SimObject* object = write.spot ? static_cast<SimObject*>(spot) : point;
        writeField(object, write.field, write.value);
        EXPECT_EQ(readField(object, write.field), write.reads) << write.field << " = " << write.value;
    }

    // The values live in the light's records and nowhere else.
    auto* shadow =
        static_cast<ShadowMapParams*>(point->getLightInfo()->getExtension(ShadowMapParams::getKindStatic()));
    ASSERT_NE(shadow, nullptr);
    // Left by the last texSize row, which wrote 0 and was raised to the minimum of 32.
    EXPECT_EQ(shadow->texSize, 32u);
    EXPECT_EQ(shadow->shadowType, ShadowType_DualParaboloidSinglePass);
    EXPECT_EQ(shadow->attenuationRatio, Point3F(1, 2, 3));
    auto* lightMap =
        static_cast<LightMapParams*>(point->getLightInfo()->getExtension(LightMapParams::getKindStatic()));
    ASSERT_NE(lightMap, nullptr);
    EXPECT_TRUE(lightMap->representedInLightmap);
    EXPECT_FLOAT_EQ(lightMap->shadowDarkenColor.green, 0.25f);
    // Assigning to an undeclared field makes script create a dynamic one on the object, which
    // would read back correctly and hide a broken setter. A null dictionary means that no dynamic
    // field was ever made.
    for (SimObject* object : {static_cast<SimObject*>(point), static_cast<SimObject*>(spot)})
        EXPECT_TRUE(object->getFieldDictionary() == nullptr ||
                    object->getFieldDictionary()->findDynamicField(StringTable::get().insert("texSize")) ==
                        nullptr);
}

// A directional light uses PSSM and may have several splits, and the largest texture size depends
// on how many.
TEST_F(AdvancedLightFieldsTest, DirectionalLightsKeepOneToFourSplitsWithTheirSizeCap)
{
    struct Case
    {
        const char* splits;
        const char* size;
        const char* readsSplits;
        const char* readsSize;
    };
    // The split count is held to 1 to 4, so 0 reads 1 and 9 reads 4. The size cap is 4096 for one
    // split, 2048 for two, 1024 for three and 2048 for four. A size below the cap stays: 64 reads
    // 64.
    const Case cases[] = {
        {"1", "8192", "1", "4096"}, {"2", "4096", "2", "2048"}, {"3", "4096", "3", "1024"},
        {"4", "4096", "4", "2048"}, {"0", "64", "1", "64"},     {"9", "4096", "4", "2048"},
    };
    FieldsLightThing* sun = registered(new FieldsLightThing);
    // Made by the light manager so that it carries the records; a plain new LightInfo has none, as
    // the next test shows. The object deletes it.
    sun->light = LightManager::newLightInfo();
    sun->light->setType(LightInfo::Vector);
    EXPECT_EQ(readField(sun, "shadowType"), "PSSM");
    EXPECT_EQ(readField(sun, "numSplits"), "4");
    for (const Case& entry : cases)
    {
        // The splits are written before the size because the cap depends on them. The other way
        // round, a size would first be fitted to the split count left by the previous row.
        writeField(sun, "numSplits", entry.splits);
        writeField(sun, "texSize", entry.size);
        EXPECT_EQ(readField(sun, "numSplits"), entry.readsSplits) << entry.splits;
        EXPECT_EQ(readField(sun, "texSize"), entry.readsSize) << entry.splits << " " << entry.size;
    }
    // PSSM is the only type this light accepts, so a valid name of another type changes nothing.
    writeField(sun, "shadowType", "CubeMap");
    EXPECT_EQ(readField(sun, "shadowType"), "PSSM");
}

// Covers three ways of having no values: no light, a light without records, and a datablock that
// declares the fields but is not a light. Reads give empty text instead of a default, and writes
// leave no trace.
TEST_F(AdvancedLightFieldsTest, ObjectsWithoutALightOrItsRecordsReadNothing)
{
    FieldsLightThing* empty = registered(new FieldsLightThing);
    FieldsLightThing* bare = registered(new FieldsLightThing);
    bare->light = new LightInfo; // no records at all
    // Created by script and found again by name. It does not go through registered(), so
    // TearDown() does not delete it.
    Con::evaluateText("datablock LightDescription(AdvFieldsTestDesc) { range = 4; };");
    auto* description = dynamic_cast<LightDescription*>(Sim::lookupObject("AdvFieldsTestDesc"));
    ASSERT_NE(description, nullptr);
    for (SimObject* object : {static_cast<SimObject*>(empty), static_cast<SimObject*>(bare),
                              static_cast<SimObject*>(description)})
        for (const FieldDefault& entry : kDefaults)
        {
            // The write must be swallowed whole: nothing to read back, and no dynamic field
            // created under the same name.
            writeField(object, entry.field, "1");
            EXPECT_EQ(readField(object, entry.field), "") << entry.field;
            EXPECT_TRUE(object->getFieldDictionary() == nullptr ||
                        object->getFieldDictionary()->findDynamicField(
                            StringTable::get().insert(entry.field)) == nullptr)
                << entry.field;
        }
    // None of the writes made a record on the bare light; setters only use records that are
    // already there.
    EXPECT_EQ(bare->light->getExtensionSlotCount(), 0u);
}

// Turns each enum value into its name and a lower-case form of that name back into the value.
TEST_F(AdvancedLightFieldsTest, ShadowTypeNames)
{
    const ConsoleBaseType* type = ConsoleBaseType::getType(TypeShadowType);
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type->getTypeName().c_str(), "TypeShadowType");
    // Indexed by enum value, so the order must match the enum. The loop runs to ShadowType_Count,
    // which means a new type also needs a name here or the index runs past the end.
    const char* const names[] = {"Spot",           "PSSM",   "Paraboloid", "DualParaboloidSinglePass",
                                 "DualParaboloid", "CubeMap"};
    for (std::int32_t value = 0; value < ShadowType_Count; ++value)
    {
        const ShadowType shadow = static_cast<ShadowType>(value);
        EXPECT_STREQ(Con::getTypedValueText(TypeShadowType, &shadow, 0), names[value]);
        ShadowType parsed = ShadowType_Spot;
        const std::string lower = [&]
        {
            std::string text = names[value];
            // The inner cast matters because tolower() is undefined for negative values, which a
            // plain char may hold.
            for (char& c : text)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        }();
        // Points into the string above, which stays alive until the parse below is done.
        const char* argv[1] = {lower.c_str()};
        Con::setTypedValue(TypeShadowType, &parsed, 0, 1, argv);
        EXPECT_EQ(parsed, shadow) << lower;
    }
}
