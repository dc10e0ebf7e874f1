// What a static model draws on the recording device: the distance fade and
// its inverse, forced and scaled detail choice, the nearest distance and the
// debug normals' "Editor" instance.
#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "console/simTestSupport.h"
#include "qnr/shapes/tsStatic.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"
#include "support/mountedFolder.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Counts the instances of each type it is given.
class CountingPass : public RenderPassManager
{
public:
    void addInst(RenderInst* inst) override
    {
        typeHashes.push_back(inst->typeHash);
        RenderPassManager::addInst(inst);
    }
    std::int32_t count(const RenderInstType& type) const
    {
        std::int32_t n = 0;
        for (std::uint32_t hash : typeHashes)
            n += hash == type.getHash();
        return n;
    }
    std::vector<std::uint32_t> typeHashes;
};

SceneCameraView modelCameraAt(float y)
{
    MatrixF camera(true);
    camera.setPosition(Point3F(0.0f, y, 0.0f));
    ViewFrustum frustum;
    frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 1000.0f, camera);
    return SceneCameraView(RectI(0, 0, 100, 100), frustum, camera, camera);
}

/// Marks the instance so that a draw shows as a changed alpha.
constexpr float kUndrawnAlpha = 0.123f;

class TSStaticRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(test::writeSampleShapeFile(mFolder.native("r.dts").string()));
        mModel = new TSStatic();
        mModel->setNetFlags(mModel->getNetFlags() | NetObject::ClientGhost);
        set("shapeName", mFolder.path("r.dts").c_str());
        ASSERT_TRUE(mModel->addToSim());
    }
    void TearDown() override
    {
        mModel->deleteObject();
        delete mPass;
    }
    void set(const char* field, const char* value)
    {
        mModel->setDataField(StringTable::get().insert(field), nullptr, value);
    }

    /// Renders with the camera at distance along -y; the alpha the instance
    /// took, or kUndrawnAlpha when nothing was drawn.
    float render(float distance)
    {
        TSShapeInstance* instance = mModel->getShapeInstance();
        instance->setAlphaAlways(kUndrawnAlpha);
        SceneRenderState state(&mScene, SPT_Diffuse, modelCameraAt(-distance), mPass);
        mModel->prepareRender(&state);
        return instance->mAlphaAlwaysValue;
    }
    std::int32_t detailAt(float distance)
    {
        mModel->getShapeInstance()->setCurrentDetail(0);
        SceneRenderState state(&mScene, SPT_Diffuse, modelCameraAt(-distance), mPass);
        mModel->prepareRender(&state);
        return mModel->getShapeInstance()->getCurrentDetail();
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::GFXRecordingDevice mDevice;
    SceneManager mScene{true};
    CountingPass* mPass = new CountingPass;
    test::MountedFolder mFolder{"tsrender"};
    TSStatic* mModel = nullptr;
};
} // namespace

TEST_F(TSStaticRender, TheFadeFollowsTheDistanceBetweenStartAndEnd)
{
    set("alphaFadeEnable", "1");
    set("alphaFadeStart", "100");
    set("alphaFadeEnd", "150");
    struct Case
    {
        bool inverse;
        float distance;
        float alpha;
    } cases[] = {
        {false, 50.0f, 1.0f},         {false, 100.0f, 1.0f},          {false, 125.0f, 0.5f},
        {false, 140.0f, 0.2f},        {false, 150.0f, kUndrawnAlpha}, {false, 400.0f, kUndrawnAlpha},
        {true, 50.0f, kUndrawnAlpha}, {true, 100.0f, kUndrawnAlpha},  {true, 125.0f, 0.5f},
        {true, 150.0f, 1.0f},         {true, 400.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.inverse) + " at " + std::to_string(c.distance));
        set("alphaFadeInverse", c.inverse ? "1" : "0");
        EXPECT_NEAR(render(c.distance), c.alpha, 1e-4f);
        if (c.alpha == kUndrawnAlpha)
            continue;
        EXPECT_NEAR(mModel->getAlphaFade(), c.alpha, 1e-4f);
        for (const auto& object : mModel->getShapeInstance()->getMeshObjects())
            EXPECT_NEAR(object.visible, c.alpha, 1e-4f);
        // Translucent only while below 0.99.
        EXPECT_EQ(mModel->getShapeInstance()->mAlphaAlways, c.alpha < 0.99f);
    }
    // The device's matrices are put back after each draw.
    EXPECT_EQ(mDevice.getWorldMatrix(), MatrixF(true));
}

TEST_F(TSStaticRender, ARangeThatCannotFadeNeverHidesTheModel)
{
    struct Case
    {
        const char* enable;
        const char* start;
        const char* end;
        float alpha;
    } cases[] = {
        {"1", "0.1", "150", 1.0f},
        {"1", "0.05", "0.08", 1.0f},
        {"1", "100", "100", 1.0f},
        {"1", "150", "100", 1.0f},
        // Without the fade nothing sets the alpha at all.
        {"0", "100", "150", kUndrawnAlpha},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.enable) + " " + c.start + " " + c.end);
        set("alphaFadeEnable", c.enable);
        set("alphaFadeStart", c.start);
        set("alphaFadeEnd", c.end);
        for (float distance : {0.0f, 120.0f, 900.0f})
            EXPECT_NEAR(render(distance), c.alpha, 1e-4f) << distance;
    }
}

TEST_F(TSStaticRender, ForcedAndScaledDetailsAndTheNearestDistance)
{
    // Far enough away the sample shape drops to a lower detail.
    const std::int32_t nearDetail = detailAt(2.0f);
    float far = 4.0f;
    while (detailAt(far) == nearDetail && far < 4000.0f)
        far *= 2.0f;
    const std::int32_t farDetail = detailAt(far);
    ASSERT_NE(farDetail, nearDetail);

    set("forceDetail", "0");
    EXPECT_EQ(detailAt(2.0f), 0);
    EXPECT_EQ(detailAt(far), 0);
    set("forceDetail", "-2");
    const float alpha = render(2.0f);
    EXPECT_LT(mModel->getShapeInstance()->getCurrentDetail(), 0);
    EXPECT_EQ(alpha, kUndrawnAlpha);
    set("forceDetail", "-1");

    // Twice the size at twice the distance looks the same.
    mModel->setScale(Point3F(2, 2, 2));
    EXPECT_EQ(detailAt(far * 2.0f), farDetail);
    EXPECT_EQ(detailAt(4.0f), nearDetail);

    // A camera at the model's origin counts as 0.01 away.
    mModel->setScale(Point3F(1, 1, 1));
    (void)detailAt(0.0f);
    const float atZero = TSShapeInstance::smLastPixelSize;
    SceneRenderState state(&mScene, SPT_Diffuse, modelCameraAt(0.0f), mPass);
    (void)mModel->getShapeInstance()->chooseDetailForDistance(&state, 0.01f);
    EXPECT_FLOAT_EQ(atZero, TSShapeInstance::smLastPixelSize);
}

TEST_F(TSStaticRender, ASquashedModelDrawsNothing)
{
    set("alphaFadeEnable", "1");
    for (const Point3F& scale : {Point3F(0, 0, 0), Point3F(-1, -1, -1)})
    {
        mModel->SceneObject::setScale(scale);
        EXPECT_EQ(render(10.0f), kUndrawnAlpha);
    }
}

TEST_F(TSStaticRender, PositiveNormalLengthsAddOneEditorInstance)
{
    struct Case
    {
        const char* length;
        std::int32_t editors;
    } cases[] = {{"0", 0}, {"-1", 0}, {"0.5", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        set("renderNormals", c.length);
        mPass->typeHashes.clear();
        (void)render(5.0f);
        EXPECT_EQ(mPass->count(RenderPassManager::RIT_Editor), c.editors);
    }
    // Culling mesh by mesh in the shape's own space still draws a model in view.
    set("meshCulling", "1");
    set("alphaFadeEnable", "1");
    mModel->setScale(Point3F(2, 2, 2));
    EXPECT_EQ(render(5.0f), 1.0f);
    mModel->setScale(Point3F(1, 1, 1));
    set("meshCulling", "0");
    // Nothing drawn, no debug instance either.
    set("alphaFadeEnable", "1");
    mPass->typeHashes.clear();
    (void)render(500.0f);
    EXPECT_EQ(mPass->count(RenderPassManager::RIT_Editor), 0);
}
