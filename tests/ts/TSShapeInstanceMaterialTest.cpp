// Shape instances and their materials on the recorded device: the warning
// material for instances that do not initialise, skin tags, and retexturing
// one instance's meshes by name, metal and colour in a private list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/resourceManager.h"
#include "materials/material.h"
#include "materials/materialPassSupport.h"
#include "qv/gameSystems.h"
#include "support/logCapture.h"
#include "support/tsShapeFixture.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// An instance of its material that never initialises.
class RefusingInstance : public BaseMatInstance
{
public:
    // Keeps a plain pointer to the material that made it and never deletes it.
    explicit RefusingInstance(BaseMaterialDefinition* owner) : mOwner(owner) {}
    // Refuses whatever features and vertex format it is offered, so the material list that asks
    // has to take its failure path.
    bool init(const MaterialFeatureSet&, const GFXVertexLayout*) override { return false; }
    BaseMaterialDefinition* getMaterial() override { return mOwner; }

private:
    BaseMaterialDefinition* mOwner;
};

// Behaves as an ordinary Material in naming and registration; only the instances it creates
// differ, so a list finds it by name as usual and fails at the init step.
class RefusingMaterial : public Material
{
public:
    BaseMatInstance* createMatInstance() override { return new RefusingInstance(this); }
};

/// The sample shape without its billboard, with materials named for the
/// retexture rules: "Box" draws base_metal then armor; "Glass" draws
/// blade_iron, sword_i, swordiron and cloth_blue.
std::unique_ptr<TSShape> makeArmouredShape()
{
    std::unique_ptr<TSShape> shape = test::makeSampleShape();
    // Detail 3 is the billboard. Details after it would move down one place, so the lookup is
    // updated straight after the erase.
    shape->details.erase(shape->details.begin() + 3);
    shape->updateDetailLookup();
    // A name's position in this list is the number the primitives below refer to: base_metal is 0,
    // armor 1, up to cloth_blue at 5. Reordering the names changes what each mesh draws and what
    // the tests expect.
    shape->materialList = std::make_unique<TSMaterialList>();
    for (const char* name : {"base_metal", "armor", "blade_iron", "sword_i", "swordiron", "cloth_blue"})
        shape->materialList->push_back(name, TSMaterialList::S_Wrap);
    // Start, count and material word. Both primitives cover the same 36 indices and differ only in
    // material, which lets a test tell a change to the first primitive from a change to the
    // second.
    shape->meshes[0]->primitives = {{0, 36, 0}, {0, 36, 1}};
    // One triangle drawn four times, with materials 2 to 5.
    shape->meshes[4]->primitives = {{0, 3, 2}, {0, 3, 3}, {0, 3, 4}, {0, 3, 5}};
    return shape;
}

// Copies the names out as strings, so a result taken before a retexture still holds the old names
// afterwards.
std::vector<std::string> namesOf(const TSMaterialList& list)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < list.size(); ++i)
        names.emplace_back(list.getMaterialName(i).c_str());
    return names;
}

// The materials are created in the constructor, before a test body builds its first
// TSShapeInstance, because building one with true looks them up by name.
class TSShapeInstanceMaterialTest : public ::testing::Test
{
protected:
    TSShapeInstanceMaterialTest()
    {
        std::string script = "new Material(WarningMaterial);";
        // Each object is called tsmi_ plus the name it maps to, so "red_metal" is found as
        // tsmi_red_metal and "tsmiPlate" as tsmi_tsmiPlate. Some names, such as blade_steel and
        // cloth_red, are not in the shape's list and serve only as results of a rename.
        // tsmiNothing and tsmiRust have no material here, which later tests depend on.
        for (const char* name : {"base_metal", "red_metal", "armor", "blade_iron", "blade_steel", "sword_i",
                                 "swordiron", "cloth_blue", "cloth_red", "tsmiPlate"})
            script += std::string("new Material(tsmi_") + name + ") { mapTo = \"" + name + "\"; };";
        mWorld.eval(script);
        // These are the two colour suffixes the colour cases swap, as in cloth_blue to cloth_red.
        mConverter.addAppearanceOption(0, "red", false);
        mConverter.addAppearanceOption(0, "blue", false);
    }

    // Declared first, so it is built before the converter and the shape and destroyed after them.
    test::MaterialPassWorld mWorld{"tsmitest"};
    CConverter mConverter;
    // Built anew for each test, so a test may edit its primitives without affecting another.
    std::unique_ptr<TSShape> mShape = makeArmouredShape();
};
} // namespace

TEST_F(TSShapeInstanceMaterialTest, AnInstanceThatFailsDrawsWithTheWarningMaterial)
{
    // The fixture already has a material mapped to "armor"; the error expected below names
    // tsmiRefusing, so this later one must be the one found.
    auto* refusing = new RefusingMaterial;
    refusing->mMapTo = "armor";
    ASSERT_TRUE(refusing->addToSim("tsmiRefusing"));
    // Has to exist before the instance, since the error is logged while the constructor runs.
    test::LogCapture log;
    TSShapeInstance instance(mShape.get(), true);
    TSMaterialList* list = instance.getMaterialList();
    // Without a retexture the instance uses the shape's own list, not a copy.
    ASSERT_EQ(list, mShape->materialList.get());
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                             "MaterialList::initMatInstances - failed to initialize material instance for "
                             "'tsmiRefusing'"));
    ASSERT_NE(list->getMaterialInst(1), nullptr);
    // Entry 1 is armor. Its neighbour at 0 still gets its proper material, so one failure does not
    // spoil the list.
    EXPECT_EQ(list->getMaterialInst(1)->getMaterial(), mWorld.find("WarningMaterial"));
    EXPECT_EQ(list->getMaterialInst(0)->getMaterial(), mWorld.find("tsmi_base_metal"));

    // A second instance finds the list initialised and leaves it alone.
    BaseMatInstance* first = list->getMaterialInst(0);
    TSShapeInstance second(mShape.get(), true);
    EXPECT_EQ(second.getMaterialList()->getMaterialInst(0), first);
    refusing->deleteObject();
}

TEST_F(TSShapeInstanceMaterialTest, SkinTagsRenameInAPrivateList)
{
    TSShapeInstance instance(mShape.get(), true);
    // An empty new tag against BASE: both are "base", nothing happens.
    instance.replaceSkinTag(String(), String("BASE"));
    EXPECT_FALSE(instance.ownMaterialList());

    // The new tag comes first and the old one second: base_metal becomes red_metal, while armor
    // has no such tag and stays.
    instance.replaceSkinTag(String("red"), String("base"));
    ASSERT_TRUE(instance.ownMaterialList());
    EXPECT_EQ(namesOf(*instance.getMaterialList())[0], "red_metal");
    EXPECT_EQ(namesOf(*instance.getMaterialList())[1], "armor");
    // The renamed entry already has its instance; the test makes no separate initialising call.
    EXPECT_EQ(instance.getMaterialList()->getMaterialInst(0)->getMaterial(), mWorld.find("tsmi_red_metal"));
    EXPECT_EQ(namesOf(*mShape->materialList)[0], "base_metal");
}

TEST_F(TSShapeInstanceMaterialTest, RetexturingOneInstanceLeavesTheOthers)
{
    // Both instances exist before the change, so the checks on the second show that it still
    // points at the shape's list.
    TSShapeInstance first(mShape.get(), true);
    TSShapeInstance second(mShape.get(), true);
    const std::vector<std::string> original = namesOf(*mShape->materialList);

    // Without a filter only the first primitive's material changes.
    first.reTextureMesh("Box", "tsmiPlate");
    std::vector<std::string> expected = original;
    expected[0] = "tsmiPlate";
    EXPECT_EQ(namesOf(*first.getMaterialList()), expected);
    EXPECT_EQ(first.getMaterialList()->getMaterialInst(0)->getMaterial(), mWorld.find("tsmi_tsmiPlate"));
    EXPECT_EQ(namesOf(*mShape->materialList), original);
    EXPECT_EQ(second.getMaterialList(), mShape->materialList.get());

    // With a filter every primitive is looked at, only matching names change.
    second.reTextureMesh("Box", "tsmiPlate", "arm");
    // Starts again from the shape's names, because the plate given to the first instance is not in
    // the second's list. "arm" is found in armor but not in base_metal, so only entry 1 changes.
    expected = original;
    expected[1] = "tsmiPlate";
    EXPECT_EQ(namesOf(*second.getMaterialList()), expected);
}

TEST_F(TSShapeInstanceMaterialTest, MetalAndColourSuffixesChange)
{
    struct Case
    {
        const char* what;
        // A member pointer lets one loop run all four operations; each takes a mesh name or
        // prefix, then the new metal or colour.
        void (TSShapeInstance::*operation)(const char*, const char*);
        const char* target;
        const char* name;
        // The whole list is compared, so a change to a wrong entry fails too.
        std::vector<std::string> expected;
    };
    // With "steel", blade_iron becomes blade_steel. sword_i lacks the full metal name and
    // swordiron has no underscore before it, so both stay. "IRON" leaves the lower-case name as it
    // was. "Gla" and "G" both select Glass, while "GlassPane" is longer than that name and selects
    // nothing.
    const std::vector<Case> cases = {
        {"metal",
         &TSShapeInstance::reTextureQelMetal,
         "Glass",
         "steel",
         {"base_metal", "armor", "blade_steel", "sword_i", "swordiron", "cloth_blue"}},
        {"same metal",
         &TSShapeInstance::reTextureQelMetal,
         "Glass",
         "IRON",
         {"base_metal", "armor", "blade_iron", "sword_i", "swordiron", "cloth_blue"}},
        {"colour",
         &TSShapeInstance::reTextureQelColor,
         "Glass",
         "red",
         {"base_metal", "armor", "blade_iron", "sword_i", "swordiron", "cloth_red"}},
        {"metal by prefix",
         &TSShapeInstance::reTextureQelMetalByPrefix,
         "Gla",
         "steel",
         {"base_metal", "armor", "blade_steel", "sword_i", "swordiron", "cloth_blue"}},
        {"colour by prefix",
         &TSShapeInstance::reTextureQelColorByPrefix,
         "G",
         "red",
         {"base_metal", "armor", "blade_iron", "sword_i", "swordiron", "cloth_red"}},
        {"prefix longer than every name",
         &TSShapeInstance::reTextureQelMetalByPrefix,
         "GlassPane",
         "steel",
         {"base_metal", "armor", "blade_iron", "sword_i", "swordiron", "cloth_blue"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new instance per case starts from the shape's unchanged names, since earlier cases
        // altered only private lists.
        TSShapeInstance instance(mShape.get(), true);
        (instance.*c.operation)(c.target, c.name);
        EXPECT_EQ(namesOf(*instance.getMaterialList()), c.expected);
    }
}

TEST_F(TSShapeInstanceMaterialTest, BadArgumentsAreWarnedAndChangeNothing)
{
    TSShapeInstance instance(mShape.get(), true);
    test::LogCapture log;
    instance.reTextureMesh("Nope", "tsmiPlate");
    instance.reTextureQelMetal("Nope", "steel");
    instance.reTextureQelColor("Nope", "red");
    // The mesh exists here, so the warning can only come from the null name.
    instance.reTextureQelMetal("Glass", nullptr);
    instance.reTextureQelColor("Glass", nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShapeInstance::reTextureMesh() - target mesh not found: Nope"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShapeInstance::reTextureQelMetal() - target mesh not found: Nope"));
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning,
                             "TSShapeInstance::reTextureQelColor() - target mesh not found: Nope"));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "TSShapeInstance::reTextureQelMetal() - unspecified metal."));
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Warning, "TSShapeInstance::reTextureQelColor() - unspecified color."));
    // Calls turned away this early have not given the instance a private list.
    EXPECT_FALSE(instance.ownMaterialList());

    // A name that is neither a material nor a texture is refused.
    instance.reTextureMesh("Box", "tsmiNothing");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "TSShapeInstance::reTextureMesh - failed to replace "
                                                       "material (\"base_metal\" to \"tsmiNothing\")."));
    EXPECT_EQ(namesOf(*instance.getMaterialList()), namesOf(*mShape->materialList));

    // A primitive without material stops the mesh retexture.
    mShape->meshes[0]->primitives[0].materialWord = MeshPrimitive::NoMaterial;
    instance.reTextureMesh("Box", "tsmiPlate");
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Error, "No material on this mesh"));
    EXPECT_EQ(namesOf(*instance.getMaterialList()), namesOf(*mShape->materialList));
}

TEST_F(TSShapeInstanceMaterialTest, ANameWithoutMaterialNamesATextureBesideTheShape)
{
    ASSERT_TRUE(test::writePng(mWorld.folder.path("tsmiRust.png"), 4, 4, ColorI(150, 60, 20, 255)));
    // The shape goes through a real file so that it has a folder to search; the other tests pass a
    // bare pointer. The string is built from a byte range, which keeps zero bytes.
    mWorld.folder.write("armoured.dts",
                        [&]
                        {
                            std::vector<std::uint8_t> bytes = test::writeShapeBytes(*mShape);
                            return std::string(bytes.begin(), bytes.end());
                        }());
    Resource<TSShape> resource = ResourceManager::get().load(mWorld.folder.path("armoured.dts").c_str());
    ASSERT_FALSE(resource.isNull());
    TSShapeInstance instance(resource, true);
    instance.reTextureMesh("Box", "tsmiRust");
    const String folder = resource.getPath().getRootAndPath();
    // The new name is the full path without ".png", not the short name passed in.
    EXPECT_EQ(std::string(instance.getMaterialList()->getMaterialName(0).c_str()),
              std::string(folder.c_str()) + "/tsmiRust");
    // No script declared this material, so it must have been generated from the texture.
    auto* made = dynamic_cast<Material*>(instance.getMaterialList()->getMaterialInst(0)->getMaterial());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isAutoGenerated());
}

TEST_F(TSShapeInstanceMaterialTest, TheInstancedVariantIsBuiltOnce)
{
    TSShapeInstance instance(mShape.get(), true);
    BaseMatInstance* material = instance.getMaterialList()->getMaterialInst(0);
    ASSERT_NE(material, nullptr);
    BaseMatInstance* variant = getInstancingMaterial(material);
    // The same pointer on the second call shows that the variant is kept and reused; a null
    // material gives null.
    EXPECT_EQ(getInstancingMaterial(material), variant);
    EXPECT_EQ(getInstancingMaterial(nullptr), nullptr);
    EXPECT_FALSE(ShapeMaterialInitFlag);
}
