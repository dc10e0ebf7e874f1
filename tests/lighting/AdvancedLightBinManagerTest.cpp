// The light bin: the order of the frame's lights, the macros each light
// material is built with and when the cache is dropped, the missing
// material logged once per combination, and the lightmaps-in-pre-pass
// switch, on the recorded Direct3D 9 device.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/runtime/consoleVariables.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "lighting/advanced/advancedLightBufferConditioner.h"
#include "lighting/advanced/advancedLightManager.h"
#include "lighting/advanced/lightMatInstance.h"
#include "lighting/lightShaderFixtures.h"
#include "lighting/lightShadowMap.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "materials/materialPassSupport.h"
#include "materials/namedTexTarget.h"
#include "support/logCapture.h"

namespace
{
// About the smallest pixel shader that still takes a light constant. The tests in this file only
// build materials from it and inspect their macros; none of them draws.
const char* const kVolumePixel = R"(float4 main(uniform float4 lightColor) : COLOR0
{
   return lightColor;
}
)";

// Builds a bin on a recorded device with two of the three light materials defined, so both the
// found and the missing case can be tested. The bin is a raw pointer handled by the constructor
// and destructor bodies, while the world and the manager are plain members that outlive it.
class AdvancedLightBinTest : public ::testing::Test
{
protected:
    // The shader files are written before the script that names them runs, and the materials exist
    // before the bin that looks them up by name.
    AdvancedLightBinTest()
    {
        mWorld.folder.write("volumeV.hlsl", test::kPositionPassVertexShader);
        mWorld.folder.write("volumeP.hlsl", kVolumePixel);
        // No spot material: its lights count as absent.
        mWorld.eval(
            "new ShaderData(albVolumeShader) { DXVertexShaderFile = \"albtest:/volumeV.hlsl\"; "
            "DXPixelShaderFile = \"albtest:/volumeP.hlsl\"; pixVersion = 3.0; };"
            "new CustomMaterial(AL_PointLightMaterial) { shader = albVolumeShader; version = 3.0; };"
            "new CustomMaterial(AL_VectorLightMaterial) { shader = albVolumeShader; version = 3.0; };");
        // Fixes the filter mode before the bin exists. Expectations that list both SOFTSHADOW and
        // SOFTSHADOW_HIGH_QUALITY depend on this value.
        Con::setVariableText("$pref::shadows::filterMode", "SoftShadowHighQuality");
        mBin = new AdvancedLightBinManager(&mManager, nullptr, GFXFormatR16G16B16A16F);
        // EXPECT rather than ASSERT, because a fatal assertion returns from the function and gtest
        // does not allow that in a constructor.
        EXPECT_TRUE(mBin->addToSim("AL_LightBinMgr"));
    }
    ~AdvancedLightBinTest() override
    {
        // The destructor body runs before the members are destroyed, so the bin goes while the
        // manager it points to and the device are still alive.
        mBin->deleteObject();
        // Console variables are global to the process, so the three that these tests change are
        // put back for whichever test runs next.
        Con::setVariableText("$pref::shadows::filterMode", "SoftShadowHighQuality");
        Con::setVariableText("$AL::PSSMDebugRender", "0");
        Con::setVariableText("$AL::UseSSAOMask", "0");
    }

    /// The macro names the combination's material was built with, or
    /// "absent".
    std::vector<std::string> macrosOf(LightInfo::Type type, std::int32_t shadowType, bool cookie)
    {
        // The lookup also fills the bin's cache, so calling this helper changes
        // getLightMaterialCount(). The cache tests rely on that.
        AdvancedLightBinManager::LightMaterialInfo* info = mBin->findLightMaterial(type, shadowType, cookie);
        // Two outcomes count as absent: no entry at all, as for an ambient light, and an entry
        // without an instance, as for the spot light. An empty list means something else, namely a
        // material built with no macros.
        if (!info || !info->matInstance)
            return {"absent"};
        std::vector<std::string> names;
        // The order is kept as the material reports it, and the expectations compare whole lists,
        // so a changed macro order fails as well as a changed set.
        for (const ShaderMacro& macro : info->matInstance->getUserMacros())
            names.push_back(macro.name.c_str());
        return names;
    }

    // Declared first and therefore destroyed last, after the manager.
    test::MaterialPassWorld mWorld{"albtest"};
    AdvancedLightManager mManager;
    AdvancedLightBinManager* mBin = nullptr;
};

using Names = std::vector<std::string>;
} // namespace

TEST_F(AdvancedLightBinTest, ItPublishesTheLightBufferWithItsConditioner)
{
    EXPECT_EQ(AdvancedLightBinManager::find(), mBin);
    EXPECT_STREQ(mBin->getClassName(), "AdvancedLightBinManager");
    EXPECT_EQ(mBin->getRenderInstType().getName(), String("LightInfo"));
    EXPECT_FLOAT_EQ(mBin->getRenderOrder(), 1.0f);
    EXPECT_EQ(mBin->getTargetFormat(), GFXFormatR16G16B16A16F);
    EXPECT_EQ(mBin->getTargetChainLength(), 1u);
    // The target is found by its global name, which is how code without a pointer to the bin can
    // reach it. It has to be the bin's own target object and not another one of the same name.
    NamedTexTarget* target = NamedTexTarget::lookup("lightinfo");
    ASSERT_EQ(target, &mBin->getNamedTarget());
    EXPECT_EQ(target->getConditioner(), mBin->getConditioner());
    ASSERT_NE(mBin->getConditioner(), nullptr);
    EXPECT_EQ(mBin->getConditioner()->getBufferFormat(), GFXFormatR16G16B16A16F);
    // The starting state is off; only setLightmapsInPrePass() is used to switch it in these tests.
    EXPECT_FALSE(mBin->lightmapsInLightBuffer);
}

// The order is as if each point light went to the front and each spot light to the end. Adding p1,
// s, p2, p3 gives [p1], [p1 s], [p2 p1 s] and then [p3 p2 p1 s].
TEST_F(AdvancedLightBinTest, PointLightsComeFirstInReverseThenSpotLightsInOrder)
{
    LightInfo p1, p2, p3, s;
    for (LightInfo* point : {&p1, &p2, &p3})
        point->setType(LightInfo::Point);
    s.setType(LightInfo::Spot);
    for (LightInfo* light : {&p1, &s, &p2, &p3})
        mBin->addLight(light);

    const std::vector<AdvancedLightBinManager::BinnedLight>& lights = mBin->getLights();
    ASSERT_EQ(lights.size(), 4u);
    EXPECT_EQ(lights[0].light, &p3);
    EXPECT_EQ(lights[1].light, &p2);
    EXPECT_EQ(lights[2].light, &p1);
    EXPECT_EQ(lights[3].light, &s);

    // Points share the sphere and its material; the spot has the cone and
    // no material of its own.
    EXPECT_EQ(lights[0].vertBuffer, lights[2].vertBuffer);
    // A null primBuffer is what sets the sphere's entry apart from the cone's, which has one.
    EXPECT_EQ(lights[0].primBuffer, nullptr);
    EXPECT_EQ(lights[0].lightMaterial, lights[1].lightMaterial);
    ASSERT_NE(lights[0].lightMaterial, nullptr);
    EXPECT_NE(lights[0].lightMaterial->matInstance, nullptr);
    EXPECT_NE(lights[3].primBuffer, nullptr);
    EXPECT_EQ(lights[3].numPrims, 30u);
    // A missing material still yields an entry, only with a null matInstance. Code that walks the
    // lights must therefore test the instance and not just lightMaterial.
    ASSERT_NE(lights[3].lightMaterial, nullptr);
    EXPECT_EQ(lights[3].lightMaterial->matInstance, nullptr);

    // The entries point at the LightInfo locals above, so the bin is emptied before they go out of
    // scope.
    mBin->clearAllLights();
    EXPECT_EQ(mBin->getNumLights(), 0u);
    EXPECT_EQ(mBin->getCulledCount(), 0u);
}

// Runs a table of light type, shadow type and cookie through the lookup, then changes two console
// switches and looks up again to see that the macros are chosen anew.
TEST_F(AdvancedLightBinTest, MacrosFollowShadowCookieAndTheShadowSettings)
{
    struct Case
    {
        const char* name;
        LightInfo::Type type;
        std::int32_t shadow;
        bool cookie;
        Names macros;
    };
    // The rows assume the high quality filter and both $AL switches off. A paraboloid map with a
    // cookie collects four macros: one for the map's shape, two for the filter and one for the
    // cookie. Spot and PSSM maps add no shape macro, and a light without a shadow gets NO_SHADOW
    // and no filter macros.
    const Case cases[] = {
        {"unshadowed point", LightInfo::Point, AdvancedLightBinManager::NoShadow, false, {"NO_SHADOW"}},
        {"spot map", LightInfo::Point, ShadowType_Spot, false, {"SOFTSHADOW", "SOFTSHADOW_HIGH_QUALITY"}},
        {"paraboloid with cookie",
         LightInfo::Point,
         ShadowType_Paraboloid,
         true,
         {"SHADOW_PARABOLOID", "SOFTSHADOW", "SOFTSHADOW_HIGH_QUALITY", "USE_COOKIE_TEX"}},
        {"cube",
         LightInfo::Point,
         ShadowType_CubeMap,
         false,
         {"SHADOW_CUBE", "SOFTSHADOW", "SOFTSHADOW_HIGH_QUALITY"}},
        {"sun", LightInfo::Vector, ShadowType_PSSM, false, {"SOFTSHADOW", "SOFTSHADOW_HIGH_QUALITY"}},
        {"missing spot material", LightInfo::Spot, AdvancedLightBinManager::NoShadow, false, {"absent"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(macrosOf(c.type, c.shadow, c.cookie), c.macros) << c.name;
    // A type without a material name caches nothing.
    EXPECT_EQ(mBin->findLightMaterial(LightInfo::Ambient, AdvancedLightBinManager::NoShadow, false), nullptr);

    // A cookie makes a material of its own.
    EXPECT_NE(mBin->findLightMaterial(LightInfo::Point, ShadowType_Paraboloid, true),
              mBin->findLightMaterial(LightInfo::Point, ShadowType_Paraboloid, false));

    // The SSAO mask only on the sun, the debug render on every light.
    Con::setVariableText("$AL::UseSSAOMask", "1");
    Con::setVariableText("$AL::PSSMDebugRender", "1");
    // The rows above filled the cache, so a count of zero shows that changing the switches emptied
    // it. Otherwise the next lookups would return materials with the old macros.
    EXPECT_EQ(mBin->getLightMaterialCount(), 0u);
    EXPECT_EQ(macrosOf(LightInfo::Vector, AdvancedLightBinManager::NoShadow, false),
              (Names{"NO_SHADOW", "PSSM_DEBUG_RENDER", "USE_SSAO_MASK"}));
    EXPECT_EQ(macrosOf(LightInfo::Point, AdvancedLightBinManager::NoShadow, false),
              (Names{"NO_SHADOW", "PSSM_DEBUG_RENDER"}));
}

// Each mode change must empty the cache, since the filter macros are fixed when a material is
// built. The count goes 0, 1 after a lookup, and back to 0 after the change.
TEST_F(AdvancedLightBinTest, AFilterModeChangeDropsTheMaterials)
{
    EXPECT_EQ(macrosOf(LightInfo::Point, ShadowType_Spot, false),
              (Names{"SOFTSHADOW", "SOFTSHADOW_HIGH_QUALITY"}));
    EXPECT_EQ(mBin->getLightMaterialCount(), 1u);

    Con::setVariableText("$pref::shadows::filterMode", "SoftShadow");
    EXPECT_EQ(mBin->getLightMaterialCount(), 0u);
    // The mode is a static member, shared by all bins, and already holds the new value when the
    // assignment to the console variable returns.
    EXPECT_EQ(AdvancedLightBinManager::smShadowFilterMode, AdvancedLightBinManager::SoftShadow);
    EXPECT_EQ(macrosOf(LightInfo::Point, ShadowType_Spot, false), (Names{"SOFTSHADOW"}));

    // Spelled with a capital S on purpose of the check below: variable names ignore case, so this
    // reaches the same setting and drops the cache too.
    Con::setVariableText("$pref::Shadows::filterMode", "None");
    EXPECT_EQ(mBin->getLightMaterialCount(), 0u);
    // An empty list, not "absent": the material is built, just without a filter macro.
    EXPECT_EQ(macrosOf(LightInfo::Point, ShadowType_Spot, false), (Names{}));

    // Below pixel shader 3.0 the high quality filter is the plain soft one.
    Con::setVariableText("$pref::shadows::filterMode", "SoftShadowHighQuality");
    // Lowered while no material is cached for the new mode, so the next lookup builds one against
    // version 2.0. The variable still asks for high quality; only the macros fall back.
    mWorld.device.setPixelShaderVersion(2.0f);
    EXPECT_EQ(macrosOf(LightInfo::Point, ShadowType_Spot, false), (Names{"SOFTSHADOW"}));
    mWorld.device.setPixelShaderVersion(3.0f);

    // Text that names no mode leaves a valid one.
    for (const char* bad : {"Bogus", "7"})
    {
        // One text is no mode name at all and the other is a number beyond the modes. Only the
        // range of the result is checked, not which mode is left.
        Con::setVariableText("$pref::shadows::filterMode", bad);
        EXPECT_GE(AdvancedLightBinManager::smShadowFilterMode, AdvancedLightBinManager::ShadowFilterNone)
            << bad;
        EXPECT_LE(AdvancedLightBinManager::smShadowFilterMode, AdvancedLightBinManager::SoftShadowHighQuality)
            << bad;
    }
}

TEST_F(AdvancedLightBinTest, AMissingMaterialIsLoggedOncePerCombination)
{
    // Must exist before the first lookup, since that is the one that logs.
    test::LogCapture log;
    const auto missingLines = [&log]
    {
        // Counts only lines with exactly this text, so other messages logged meanwhile do not
        // disturb the result.
        return std::count_if(
            log.lines().begin(), log.lines().end(),
            [](const auto& line)
            { return line.text == "MaterialManager: Unable to find material 'AL_SpotLightMaterial'"; });
    };
    // The first lookup logs and caches an entry without an instance; the second finds that entry
    // and stays silent. With a cookie the key is a new one, so the search and its message happen
    // once more, giving two lines.
    EXPECT_EQ(macrosOf(LightInfo::Spot, ShadowType_Spot, false), Names{"absent"});
    EXPECT_EQ(macrosOf(LightInfo::Spot, ShadowType_Spot, false), Names{"absent"});
    EXPECT_EQ(missingLines(), 1);
    EXPECT_EQ(macrosOf(LightInfo::Spot, ShadowType_Spot, true), Names{"absent"});
    EXPECT_EQ(missingLines(), 2);
}

TEST_F(AdvancedLightBinTest, AMapWithoutItsTextureGivesNoShadow)
{
    LightInfo light;
    light.setType(LightInfo::Point);
    light.setCastShadows(true);
    // Handed to the light through addExtension(); the test does not delete it.
    auto* params = new ShadowMapParams(&light);
    params->shadowType = ShadowType_CubeMap;
    light.addExtension(params);
    // Asked for first, so that getShadowMap() below has a map to return. The map exists from here
    // on but nothing has rendered into it, which is the state under test.
    ASSERT_NE(params->shadowMapFor(false), nullptr);
    ASSERT_FALSE(params->getShadowMap(false)->hasTexture());

    mBin->addLight(&light);
    ASSERT_EQ(mBin->getNumLights(), 1u);
    const AdvancedLightBinManager::BinnedLight& entry = mBin->getLights()[0];
    // The entry keeps the map although the material is the unshadowed one: the choice of material
    // depends on the map having a texture, not on the map being there.
    EXPECT_EQ(entry.shadowMap, params->getShadowMap(false));
    EXPECT_EQ(entry.lightMaterial,
              mBin->findLightMaterial(LightInfo::Point, AdvancedLightBinManager::NoShadow, false));
    EXPECT_EQ(macrosOf(LightInfo::Point, AdvancedLightBinManager::NoShadow, false), Names{"NO_SHADOW"});
    // The light is a local, so the bin must let go of it before the test returns.
    mBin->clearAllLights();
}

// With one render target the request is refused and the flag stays false, without an error. With
// four the same request succeeds, and switching off works as well.
TEST_F(AdvancedLightBinTest, LightmapsInThePrePassNeedTwoRenderTargets)
{
    mWorld.device.setRenderTargetCount(1);
    mBin->setLightmapsInPrePass(true);
    EXPECT_FALSE(mBin->lightmapsInLightBuffer);
    mWorld.device.setRenderTargetCount(4);
    mBin->setLightmapsInPrePass(true);
    EXPECT_TRUE(mBin->lightmapsInLightBuffer);
    mBin->setLightmapsInPrePass(false);
    EXPECT_FALSE(mBin->lightmapsInLightBuffer);
}
