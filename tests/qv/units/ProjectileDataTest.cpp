// Projectiles and mounted items as scripts and hosts meet them: the light
// type enumeration, presimulate with its default and its argument bounds,
// the create exports and the datablock's callback slots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../console/simTestSupport.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "qv/units/mountedItemData.h"
#include "qv/units/projectileData.h"
#include "support/exportedFunction.h"
#include "support/logCapture.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
// A script call to presimulate ends in this override, which appends the seconds it was given and
// moves nothing. The vector therefore shows both the values the binding passed and how many calls
// got through.
class RecordingProjectile : public Projectile
{
public:
    void presimulate(float seconds) override { mSeconds.push_back(seconds); }
    std::vector<float> mSeconds;
};

// The host callback is a plain function pointer that can hold no state of its own, so it writes
// here and the test reads the list back after clearing it.
std::vector<std::string> gExplodes;
void hostExplode(ProjectileData*, Projectile* projectile, const Point3F* position, float fade)
{
    // A null projectile is written as id 0. The x coordinate is cut to a whole number and
    // std::to_string prints the fade with six decimals, so x 7 and fade 1.0f on a projectile with
    // id 12 read "12 7 1.000000".
    gExplodes.push_back(std::to_string(projectile ? projectile->getId() : 0) + " " +
                        std::to_string(int(position->x)) + " " + std::to_string(fade));
}
} // namespace

TEST(MountedItemData, LightTypesReadBackByTheirNames)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // The datablock survives its declaration only with a model that has a
    // mount point.
    test::MountedFolder folder("midlight");
    std::unique_ptr<TSShape> model = test::makeSampleShape();
    model->names[1] = "mountPoint";
    const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*model);
    folder.write("item.dts", std::string(bytes.begin(), bytes.end()));
    const struct
    {
        const char* text;
        const char* readBack;
        MountedItemData::LightType stored;
    } cases[] = {{"spotlight", "SpotLight", MountedItemData::SpotLight},
                 {"PULSINGLIGHT", "PulsingLight", MountedItemData::PulsingLight},
                 {"torch", "NoLight", MountedItemData::NoLight},
                 {"", "NoLight", MountedItemData::NoLight}};
    for (const auto& c : cases)
    {
        // The rows reuse one datablock name, so the object made here has to be deleted at the end
        // of the pass, before the next declaration. The script reads the field back as text while
        // the C++ side checks the stored value, since the two conversions can fail separately.
        Con::evaluateText(
            (std::string(
                 "datablock MountedItemData(MidLightTest) { shapeFile = \"item.dts\"; lightType = \"") +
             c.text + "\"; }; $midLight = MidLightTest.lightType;")
                .c_str());
        EXPECT_STREQ(Con::getVariableText("$midLight"), c.readBack) << c.text;
        auto* data = dynamic_cast<MountedItemData*>(Sim::lookupObject("MidLightTest"));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->lightType, c.stored) << c.text;
        data->deleteObject();
    }
    MountedItemData data;
    // 9 is written straight into the field because script text does not lead there: an unknown
    // word was turned into NoLight above. The read then finds no name to give.
    data.lightType = static_cast<MountedItemData::LightType>(9);
    EXPECT_STREQ(data.getDataField(StringTable::get().insert("lightType"), nullptr), "");
}

TEST(Projectile, PresimulateDefaultsToOneSecondAndRefusesExtraArguments)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Con::evaluateText("datablock ProjectileData(PdPresimulateShot) {};");
    auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject("PdPresimulateShot"));
    ASSERT_NE(data, nullptr);
    auto* projectile = new RecordingProjectile();
    // The datablock has to be set before addToSim; registration of a projectile without one fails,
    // as the create export shows further down.
    ASSERT_TRUE(projectile->setDataBlock(data));
    ASSERT_TRUE(projectile->addToSim());
    const std::string id = projectile->getIdString();
    test::LogCapture log;
    Con::evaluateText((id + ".presimulate(); " + id + ".presimulate(0.25);").c_str());
    EXPECT_EQ(projectile->mSeconds, (std::vector<float>{1.0f, 0.25f}));
    // Two arguments are one too many, so the call must be refused before it reaches the method:
    // the count stays at the two entries of the calls above, and the usage text goes to the log
    // instead.
    Con::evaluateText((id + ".presimulate(1, 2);").c_str());
    EXPECT_EQ(projectile->mSeconds.size(), 2u);
    bool usage = false;
    for (const auto& line : log.lines())
        usage |= line.text.find("@brief Updates the projectile's positional and collision information.") !=
                 std::string::npos;
    EXPECT_TRUE(usage);
    projectile->deleteObject();
    data->deleteObject();
}

TEST(Projectile, ExportsCreateRegisteredObjects)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    // The function type used for the lookup does not matter here, because these four are looked up
    // by name and not called.
    for (const char* name : {"fnProjectile_staticGetType", "fnProjectileData_staticGetType",
                             "fnMountedItemData_staticGetType", "fnProjectile_presimulate"})
        EXPECT_NE(test::exportedFunction<void (*)()>(name), nullptr) << name;
    const auto create = test::exportedFunction<Projectile* (*)()>("fnProjectile_create");
    ASSERT_NE(create, nullptr);
    // A projectile cannot fly without its datablock: the made object stays
    // out of the simulation, and its owner frees it.
    test::LogCapture log;
    Projectile* projectile = create();
    ASSERT_NE(projectile, nullptr);
    EXPECT_FALSE(projectile->isProperlyAdded());
    EXPECT_TRUE(log.contains("Projectile::onAdd - Fail - Not datablock"));
    EXPECT_EQ(projectile->getRefCount(), 1u);
    EXPECT_EQ(projectile->getClassRep(), &Projectile::sClassRep);
    // Plain delete fits an object that was not registered; the datablock below did register and so
    // goes through deleteObject.
    delete projectile;
    const auto createData = test::exportedFunction<MountedItemData* (*)()>("fnMountedItemData_create");
    ASSERT_NE(createData, nullptr);
    MountedItemData* data = createData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isProperlyAdded());
    data->deleteObject();
}

TEST(ProjectileData, AHostSlotReplacesTheScriptCallback)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Con::evaluateText("datablock ProjectileData(PdCallbackTest) {};"
                      "function PdCallbackTest::onExplode(%this, %proj, %pos, %fade)"
                      "{ $pdExplode = %proj SPC %pos SPC %fade; }");
    auto* data = dynamic_cast<ProjectileData*>(Sim::lookupObject("PdCallbackTest"));
    ASSERT_NE(data, nullptr);
    auto* projectile = new Projectile();
    ASSERT_TRUE(projectile->setDataBlock(data));
    ASSERT_TRUE(projectile->addToSim());
    data->raiseOnExplode(projectile, Point3F(3, 4, 5), 0.5f);
    // The position reaches the script as three numbers parted by spaces, so the joined text is the
    // id, "3 4 5" and 0.5.
    EXPECT_EQ(std::string(Con::getVariableText("$pdExplode")),
              std::string(projectile->getIdString()) + " 3 4 5 0.5");

    const auto set =
        test::exportedFunction<void (*)(void (*)(ProjectileData*, Projectile*, const Point3F*, float))>(
            "set_cbProjectileData_onExplode");
    ASSERT_NE(set, nullptr);
    gExplodes.clear();
    // Emptied so that the check after the second raise can tell that the script function did not
    // run once the host slot was filled.
    Con::setVariableText("$pdExplode", "");
    set(&hostExplode);
    data->raiseOnExplode(projectile, Point3F(7, 0, 0), 1.0f);
    set(nullptr);
    EXPECT_EQ(gExplodes, (std::vector<std::string>{std::to_string(projectile->getId()) + " 7 1.000000"}));
    EXPECT_STREQ(Con::getVariableText("$pdExplode"), "");
    projectile->deleteObject();
    data->deleteObject();
}
