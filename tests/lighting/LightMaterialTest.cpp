// The light materials: the constants written for each light type and for
// the view, the missing-material case, and the two draws of a light that
// is represented in light maps, on the recorded Direct3D 9 device.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfxShader.h"
#include "lighting/advanced/advancedLightBinManager.h"
#include "lighting/advanced/lightMatInstance.h"
#include "lighting/common/lightMapParams.h"
#include "lighting/lightManager.h"
#include "lighting/lightShaderFixtures.h"
#include "lighting/lightShadowMap.h"
#include "materials/materialParameters.h"
#include "materials/materialPassSupport.h"
#include "materials/materialSceneData.h"
#include "support/logCapture.h"

namespace
{
// Reads every constant the light bin sets, so that none is dropped.
const char* const kLightPixel = R"(float4 main(uniform float4 zNearFarInvNearFar, uniform float4 farPlane,
            uniform float4 vsFarPlane, uniform float negFarPlaneDotEye, uniform float3 lightPosition,
            uniform float3 lightDirection, uniform float4 lightColor, uniform float lightBrightness,
            uniform float2 lightAttenuation, uniform float lightRange, uniform float4 lightAmbient,
            uniform float4 lightTrilight, uniform float4 lightSpotParams, uniform float4 lightMapParams) : COLOR0
{
   return zNearFarInvNearFar + farPlane + vsFarPlane + negFarPlaneDotEye + float4(lightPosition, 0) +
          float4(lightDirection, 0) + lightColor * lightBrightness + float4(lightAttenuation, lightRange, 0) +
          lightAmbient + lightTrilight + lightSpotParams + lightMapParams;
}
)";

/// Keeps the last value set through each constant name.
class RecordingParameters : public MatInstParameters
{
public:
    using MatInstParameters::MatInstParameters;
    using MatInstParameters::set;
    // Records under the handle's name, then forwards, so the underlying parameters still receive
    // the value. The handle is dereferenced and must not be null. Each overload stores one float
    // per component, which lets a later size check tell a three-component set from a
    // four-component one.
    void set(MaterialParameterHandle* handle, const ColorF& value) override
    {
        values[handle->getName().c_str()] = {value.red, value.green, value.blue, value.alpha};
        MatInstParameters::set(handle, value);
    }
    void set(MaterialParameterHandle* handle, const Point4F& value) override
    {
        values[handle->getName().c_str()] = {value.x, value.y, value.z, value.w};
        MatInstParameters::set(handle, value);
    }
    void set(MaterialParameterHandle* handle, const Point3F& value) override
    {
        values[handle->getName().c_str()] = {value.x, value.y, value.z};
        MatInstParameters::set(handle, value);
    }
    void set(MaterialParameterHandle* handle, const Point2F& value) override
    {
        values[handle->getName().c_str()] = {value.x, value.y};
        MatInstParameters::set(handle, value);
    }
    void set(MaterialParameterHandle* handle, float value) override
    {
        values[handle->getName().c_str()] = {value};
        MatInstParameters::set(handle, value);
    }

    // Holds only the latest value for a name. A missing name means no set since construction or
    // the last clear, and the tests use that absence to show that a constant was left alone.
    std::map<std::string, std::vector<float>> values;
};

// Builds a light material from real shader files and swaps a recorder in for its parameters, so a
// test can run the apply methods or nextPass and read back what was set. gtest makes a new fixture
// for each test, so recorded values do not carry over.
class LightMaterialTest : public ::testing::Test
{
protected:
    LightMaterialTest()
    {
        // Both files are written before the script below names them, so they exist by the time the
        // shader is compiled.
        mWorld.folder.write("lightV.hlsl", test::kPositionPassVertexShader);
        mWorld.folder.write("lightP.hlsl", kLightPixel);
        mWorld.eval("new ShaderData(lmtLightShader) { DXVertexShaderFile = \"lmtest:/lightV.hlsl\"; "
                    "DXPixelShaderFile = \"lmtest:/lightP.hlsl\"; pixVersion = 3.0; };"
                    "new CustomMaterial(lmtLightMaterial) { shader = lmtLightShader; version = 3.0; };");
        // The layout is passed by address. mLayout is a member declared before mInfo, so it
        // outlives it.
        mInfo = std::make_unique<AdvancedLightBinManager::LightMaterialInfo>("lmtLightMaterial", &mLayout,
                                                                             Vector<ShaderMacro>());
        // gtest's ASSERT macros cannot be used in a constructor, so a failed material is reported
        // here and the swap below is guarded instead.
        EXPECT_NE(mInfo->matInstance, nullptr);
        if (mInfo->matInstance)
        {
            mOriginal = mInfo->matInstance->getMaterialParameters();
            mRecorder =
                std::make_unique<RecordingParameters>(mOriginal ? mOriginal->getParameters() : nullptr);
            mInfo->matInstance->setMaterialParameters(mRecorder.get());
        }
    }
    ~LightMaterialTest() override
    {
        // The instance gets its own parameters back before it is destroyed, so its cleanup does
        // not meet the recorder.
        if (mInfo->matInstance)
            mInfo->matInstance->setMaterialParameters(mOriginal);
        // Members are destroyed in reverse order of declaration, which would end mRecorder before
        // mInfo. The explicit reset destroys the material info first.
        mInfo.reset();
    }

    // An unknown name gives an empty vector, so one lookup serves both the value checks and the
    // checks that a constant was not set.
    std::vector<float> value(const char* name) const
    {
        const auto found = mRecorder->values.find(name);
        return found == mRecorder->values.end() ? std::vector<float>() : found->second;
    }

    // The name matches the lmtest:/ prefix of the shader paths in the script; the two have to
    // change together.
    test::MaterialPassWorld mWorld{"lmtest"};
    GFXVertexLayout mLayout = test::meshLayout(0);
    std::unique_ptr<AdvancedLightBinManager::LightMaterialInfo> mInfo;
    MatInstParameters* mOriginal = nullptr;
    std::unique_ptr<RecordingParameters> mRecorder;
};

// ASSERT_EQ returns only from this helper. A size mismatch, including the empty vector of a
// constant that was not set, skips the indexing below, but the calling test goes on.
void expectValues(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " [" << i << "]";
}
} // namespace

TEST_F(LightMaterialTest, EveryConstantHasAHandle)
{
    ASSERT_NE(mInfo->matInstance, nullptr);
    for (MaterialParameterHandle* handle :
         {mInfo->zNearFarInvNearFar, mInfo->farPlane, mInfo->vsFarPlane, mInfo->negFarPlaneDotEye,
          mInfo->lightPosition, mInfo->lightDirection, mInfo->lightColor, mInfo->lightBrightness,
          mInfo->lightAttenuation, mInfo->lightRange, mInfo->lightAmbient, mInfo->lightTrilight,
          mInfo->lightSpotParams})
    {
        // A null handle stops the test, since the next line dereferences it. A handle can also
        // exist without being valid, so that is checked separately; a constant added to this list
        // must be used in kLightPixel too.
        ASSERT_NE(handle, nullptr);
        EXPECT_TRUE(handle->isValid()) << handle->getName().c_str();
    }
}

TEST_F(LightMaterialTest, PointAndSpotConstants)
{
    struct PointCase
    {
        ColorF colour;
        Point3F ratio;
        // Expected fourth component of $lightColor: a weighted sum of the channels times the
        // colour's own alpha. Red alone gives 0.3576 and green alone 0.7152; white sums to 1.192,
        // and its alpha of 0.5 halves that to 0.596.
        float colourAlpha;
        // Expected terms: the scaled ratio's y over the range and its z over the range squared.
        // With range 10, (0, 1, 1) scales to (0, 0.5, 0.5), giving 0.5 / 10 = 0.05 and 0.5 / 100 =
        // 0.005. An all-zero ratio must give zeros although its sum cannot be divided by.
        std::vector<float> attenuation;
    };
    const PointCase cases[] = {
        {ColorF(1, 0, 0, 1), Point3F(0, 1, 1), 0.3576f, {0.05f, 0.005f}},
        {ColorF(1, 1, 1, 0.5f), Point3F(0, 0, 0), 0.596f, {0.0f, 0.0f}},
        // The ratio is scaled to a sum of 1 first.
        {ColorF(0, 1, 0, 1), Point3F(2, 1, 1), 0.7152f, {0.025f, 0.0025f}},
    };
    // The position is expected in camera space. This matrix only moves by -5 along z, so the world
    // position (1, 2, 3) becomes (1, 2, -2).
    MatrixF worldToCamera(true);
    worldToCamera.setPosition(Point3F(0, 0, -5));
    for (const PointCase& c : cases)
    {
        SCOPED_TRACE(c.colourAlpha);
        LightInfo light;
        light.setType(LightInfo::Point);
        light.setColor(c.colour);
        light.setBrightness(2.0f);
        light.setRange(10.0f);
        light.setPosition(Point3F(1, 2, 3));
        auto* shadow = new ShadowMapParams(&light);
        shadow->attenuationRatio = c.ratio;
        light.addExtension(shadow);
        mInfo->applyLightConstants(&light, nullptr, worldToCamera);
        expectValues(value("$lightColor"), {c.colour.red, c.colour.green, c.colour.blue, c.colourAlpha},
                     "$lightColor");
        expectValues(value("$lightBrightness"), {2.0f}, "$lightBrightness");
        expectValues(value("$lightRange"), {10.0f}, "$lightRange");
        expectValues(value("$lightPosition"), {1, 2, -2}, "$lightPosition");
        expectValues(value("$lightAttenuation"), c.attenuation, "$lightAttenuation");
    }
    // Has to come before the spot light below, which sets this constant on the same recorder.
    EXPECT_TRUE(value("$lightSpotParams").empty());

    // The inner angle is capped at the outer one.
    LightInfo spot;
    spot.setType(LightInfo::Spot);
    spot.setColor(ColorF(1, 1, 1, 1));
    spot.setRange(10.0f);
    spot.setInnerConeAngle(60.0f);
    spot.setOuterConeAngle(45.0f);
    mInfo->applyLightConstants(&spot, nullptr, worldToCamera);
    const std::vector<float> params = value("$lightSpotParams");
    // The first component is the cosine of half the outer angle, 22.5 degrees, and the third the
    // cosine of the whole 45. The cap makes both cones equal, which leaves 0 in the second.
    expectValues(params,
                 {std::cos(22.5f * 3.14159265f / 180.0f), 0.0f, std::cos(45.0f * 3.14159265f / 180.0f), 0.0f},
                 "$lightSpotParams");
    ASSERT_EQ(value("$lightDirection").size(), 3u);
}

TEST_F(LightMaterialTest, VectorAndViewConstants)
{
    LightInfo sun;
    sun.setType(LightInfo::Vector);
    sun.setColor(ColorF(0.5f, 0.5f, 0.5f, 1.0f));
    MatrixF worldToCamera(true);
    mInfo->applyLightConstants(&sun, nullptr, worldToCamera);
    // No ambient colour is set on this light, so only a tiny alpha remains. The trilight values
    // equal the mean of colour and ambient: (0.5 + 0) / 2 = 0.25 per channel and (1 + 0.00001) / 2
    // = 0.500005 for alpha.
    expectValues(value("$lightAmbient"), {0, 0, 0, 0.00001f}, "$lightAmbient");
    expectValues(value("$lightTrilight"), {0.25f, 0.25f, 0.25f, 0.500005f}, "$lightTrilight");
    const std::vector<float> direction = value("$lightDirection");
    ASSERT_EQ(direction.size(), 3u);
    EXPECT_NEAR(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2], 1.0f,
                1e-5f);
    EXPECT_TRUE(value("$lightRange").empty());

    mInfo->applyViewConstants(0.5f, 100.0f, Point3F(1, 2, 3), Point4F(0, 1, 0, -100), Point4F(0, 0, 1, -100));
    // Near and far are followed by their reciprocals: 1 / 0.5 = 2 and 1 / 100 = 0.01.
    expectValues(value("$zNearFarInvNearFar"), {0.5f, 100.0f, 2.0f, 0.01f}, "$zNearFarInvNearFar");
    expectValues(value("$farPlane"), {0, 1, 0, -100}, "$farPlane");
    expectValues(value("$vsFarPlane"), {0, 0, 1, -100}, "$vsFarPlane");
    // The far plane evaluated at the eye, negated: (0, 1, 0) dot (1, 2, 3) is 2, and 2 - 100 =
    // -98.
    expectValues(value("$negFarPlaneDotEye"), {98.0f}, "$negFarPlaneDotEye");
}

TEST_F(LightMaterialTest, ALightInLightmapsDrawsTwice)
{
    LightMatInstance* instance = mInfo->matInstance.get();
    ASSERT_NE(instance, nullptr);
    const GFXStateBlockSpec& dynamic = instance->getLightState(LightMatInstance::DynamicLight)->description();
    const GFXStateBlockSpec& others =
        instance->getLightState(LightMatInstance::StaticLightNonLightmapped)->description();
    const GFXStateBlockSpec& lightmapped =
        instance->getLightState(LightMatInstance::StaticLightLightmapped)->description();
    // The dynamic mask 3 is the union of the other two, 1 and 2, so the two draws of a lightmapped
    // light each test a different stencil bit.
    EXPECT_EQ(dynamic.stencilMask, 3u);
    EXPECT_EQ(others.stencilMask, 1u);
    EXPECT_EQ(lightmapped.stencilMask, 2u);
    EXPECT_TRUE(dynamic.separateAlphaBlendDefined);
    EXPECT_FALSE(dynamic.separateAlphaBlendEnable);
    // Zero and source colour multiply what is already in the target by the shader's output, so a
    // darken colour of 0.2 keeps a fifth of the red. Alpha is blended separately and added.
    EXPECT_EQ(lightmapped.blendSrc, GFXBlendZero);
    EXPECT_EQ(lightmapped.blendDest, GFXBlendSrcColor);
    EXPECT_TRUE(lightmapped.separateAlphaBlendEnable);
    EXPECT_EQ(lightmapped.separateAlphaBlendSrc, GFXBlendOne);
    EXPECT_EQ(lightmapped.separateAlphaBlendDest, GFXBlendOne);

    LightInfo light;
    auto* lightMap = new LightMapParams;
    lightMap->representedInLightmap = true;
    lightMap->shadowDarkenColor = ColorF(0.2f, 0.3f, 0.4f, 1.0f);
    light.addExtension(lightMap);
    MaterialSceneData data;
    data.lights[0] = &light;

    ASSERT_TRUE(instance->nextPass(nullptr, data));
    EXPECT_FALSE(instance->isInternalPass());
    EXPECT_EQ(GFX()->getPendingStateBlock(),
              instance->getLightState(LightMatInstance::StaticLightNonLightmapped));
    expectValues(value("$lightMapParams"), {1, 1, 1, 1}, "first draw");
    // The second call repeats the same pass as an internal draw: the pass index stays 0 while the
    // state block and $lightMapParams change. The third call must return false, which also readies
    // the instance for the next sequence.
    ASSERT_TRUE(instance->nextPass(nullptr, data));
    EXPECT_TRUE(instance->isInternalPass());
    EXPECT_EQ(instance->getCurrentPassIndex(), 0);
    EXPECT_EQ(GFX()->getPendingStateBlock(),
              instance->getLightState(LightMatInstance::StaticLightLightmapped));
    expectValues(value("$lightMapParams"), {0.2f, 0.3f, 0.4f, 1.0f}, "internal draw");
    EXPECT_FALSE(instance->nextPass(nullptr, data));

    // A light only in the light buffer: one draw with the dynamic state.
    lightMap->representedInLightmap = false;
    ASSERT_TRUE(instance->nextPass(nullptr, data));
    EXPECT_EQ(GFX()->getPendingStateBlock(), instance->getLightState(LightMatInstance::DynamicLight));
    EXPECT_FALSE(instance->nextPass(nullptr, data));

    // Without the record the base's passes run and the parameter is left.
    mRecorder->values.clear();
    LightInfo plain;
    data.lights[0] = &plain;
    ASSERT_TRUE(instance->nextPass(nullptr, data));
    EXPECT_FALSE(instance->nextPass(nullptr, data));
    // Means something only because the recorder was cleared above; the earlier draws had left a
    // value under this name.
    EXPECT_TRUE(value("$lightMapParams").empty());
}

TEST(LightMaterialInfo, AMissingMaterialLogsAndHasNoInstance)
{
    test::MaterialWorld world;
    // The capture is created before the material info, because the error is logged while that is
    // being constructed.
    test::LogCapture log;
    GFXVertexLayout layout = test::meshLayout(0);
    AdvancedLightBinManager::LightMaterialInfo info("lmtNoSuchMaterial", &layout, Vector<ShaderMacro>());
    EXPECT_EQ(info.matInstance, nullptr);
    EXPECT_TRUE(
        log.contains(ConsoleLogEntry::Error, "MaterialManager: Unable to find material 'lmtNoSuchMaterial'"));
    EXPECT_EQ(info.lightColor, nullptr);
    LightInfo light;
    // Nothing is compared after these two calls. The test passes if both return without touching
    // the null instance and handles.
    info.applyLightConstants(&light, nullptr, MatrixF(true));
    info.applyViewConstants(1, 2, Point3F(0, 0, 0), Point4F(0, 0, 1, 0), Point4F(0, 0, 1, 0));
}
