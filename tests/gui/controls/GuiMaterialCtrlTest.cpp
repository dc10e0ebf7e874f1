/*
 * Renders GuiMaterialCtrl on a recording device and checks the triangle strips it emits, then
 * follows when the control holds a material instance as its name is set, cleared, or set while it
 * is off the canvas. The fixture points the global scene at its own SceneManager and registers a
 * two-pass material under a name that the scripts refer to. The control obtains its instance from
 * that material, so the tests cannot reach the instance directly and read static counters instead.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/controls/guiMaterialCtrl.h"
#include "gui/guiScreenTest.h"
#include "materials/baseMatInstance.h"
#include "materials/baseMaterialDefinition.h"
#include "materials/materialManager.h"
#include "materials/materialSceneData.h"
#include "scene/sceneManager.h"
#include "support/gfxDrawText.h"

namespace
{
// A device whose pixel centres sit half a texel off, as on Direct3D 9.
class HalfTexelDevice : public test::GFXRecordingDevice
{
public:
    float texelCenterOffset() const override { return 0.5f; }
};

// An instance with a fixed number of passes that counts what it was given.
class PassCountingInstance : public BaseMatInstance
{
public:
    PassCountingInstance(BaseMaterialDefinition* material, std::uint32_t passes)
        : mMaterial(material), mPasses(passes)
    {
    }
    bool init(const MaterialFeatureSet&, const GFXVertexLayout*) override { return true; }
    bool nextPass(SceneRenderState*, const MaterialSceneData& sceneData) override
    {
        visibility = sceneData.visibility;
        // Yields true while the old count is below mPasses, then resets the count and yields false
        // through the comma expression. With two passes the calls give true, true, false, and the
        // next render starts again at pass 0.
        return mPass++ < mPasses || (mPass = 0, false);
    }
    void applyTransforms(LazyMatrixSet&, SceneRenderState*) override { ++transforms; }
    BaseMaterialDefinition* getMaterial() override { return mMaterial; }

    // Static because the tests hold no pointer to the instance. The fixture resets transforms for
    // each test; visibility keeps its last value until the next nextPass call.
    static inline int transforms = 0;
    static inline float visibility = 0.0f;

private:
    BaseMaterialDefinition* mMaterial;
    std::uint32_t mPasses;
    std::uint32_t mPass = 0;
};

class TwoPassMaterial : public BaseMaterialDefinition
{
public:
    BaseMatInstance* createMatInstance() override { return new PassCountingInstance(this, 2); }
    bool isTranslucent() const override { return false; }
    bool isDoubleSided() const override { return false; }
    bool isLightmapped() const override { return false; }
    bool castsShadows() const override { return false; }
    bool castsDynamicShadows() const override { return false; }
};

class GuiMaterialCtrlTest : public test::GuiScreenTest
{
protected:
    GuiMaterialCtrlTest() : GuiScreenTest(new HalfTexelDevice)
    {
        gClientSceneGraph = &mScene;
        // This registered name is what the scripts put in materialName; without it the control
        // would find no material.
        EXPECT_TRUE(mMaterial->addToSim("mpTwoPasses"));
        PassCountingInstance::transforms = 0;
    }
    ~GuiMaterialCtrlTest() override
    {
        // The destructor body runs before the members are destroyed, so the material goes while
        // mMaterials and mScene still exist, and the global is cleared before the scene it points
        // to is gone.
        mMaterial->deleteObject();
        gClientSceneGraph = nullptr;
    }

    // Returns copies of just the draws this call added. The starting point is kept as an index
    // because the recording grows during onRender.
    std::vector<test::GFXRecordingDevice::Draw> render(GuiControl* control, const RectI& updateRect)
    {
        const std::size_t first = mDevice->draws.size();
        control->onRender(control->getPosition(), updateRect);
        return {mDevice->draws.begin() + static_cast<std::ptrdiff_t>(first), mDevice->draws.end()};
    }

    TwoPassMaterial* mMaterial = new TwoPassMaterial;
    MaterialManager mMaterials;
    SceneManager mScene{true};
};
} // namespace

TEST_F(GuiMaterialCtrlTest, OneStripPerPassCoversTheUpdateRectangle)
{
    auto* preview = onScreen<GuiMaterialCtrl>(
        "mpPreview", "new GuiMaterialCtrl(mpPreview) { position = \"10 20\"; extent = \"100 50\";"
                     "  materialName = \"mpTwoPasses\"; };");
    ASSERT_TRUE(preview->hasMaterialInstance());
    // Half the control clipped away: the quad covers what is left.
    const auto draws = render(preview, RectI(10, 20, 50, 50));
    ASSERT_EQ(draws.size(), 2u);
    for (const auto& draw : draws)
    {
        EXPECT_EQ(draw.type, GFXTriangleStrip);
        EXPECT_EQ(draw.primitiveCount, 2u);
        const auto points = test::drawPoints(draw);
        ASSERT_EQ(points.size(), 4u);
        // Rows are x, y, u, v in strip order: top left, top right, bottom left, bottom right. The
        // half texel is subtracted, so x runs from 10 - 0.5 to 10 + 50 - 0.5. The texture
        // coordinates still reach 1 at the clipped edge, so the whole texture is fitted to the
        // visible part.
        const float expected[4][4] = {
            {9.5f, 19.5f, 0, 0}, {59.5f, 19.5f, 1, 0}, {9.5f, 69.5f, 0, 1}, {59.5f, 69.5f, 1, 1}};
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ(points[i].x, expected[i][0]) << i;
            EXPECT_FLOAT_EQ(points[i].y, expected[i][1]) << i;
            EXPECT_FLOAT_EQ(points[i].u, expected[i][2]) << i;
            EXPECT_FLOAT_EQ(points[i].v, expected[i][3]) << i;
            EXPECT_EQ(points[i].color[0], 255);
        }
    }
    // One transform call per pass, summed over the single render above.
    EXPECT_EQ(PassCountingInstance::transforms, 2);
    EXPECT_FLOAT_EQ(PassCountingInstance::visibility, 1.0f);
}

TEST_F(GuiMaterialCtrlTest, WithoutAMaterialOnlyTheProfileIsDrawn)
{
    Con::evaluateText("new GuiControlProfile(MpOpaqueProfile : GuiDefaultProfile) { opaque = true; };");
    auto* preview = onScreen<GuiMaterialCtrl>(
        "mpUnknown", "new GuiMaterialCtrl(mpUnknown) { profile = MpOpaqueProfile; extent = \"40 30\";"
                     "  materialName = \"mpNoSuchMaterial\"; };");
    EXPECT_FALSE(preview->hasMaterialInstance());
    // The profile's fill alone (moved by the device's half texel).
    const std::size_t first = mDevice->draws.size();
    (void)render(preview, RectI(0, 0, 40, 30));
    // The text reads as two corners and a colour: from -1,-1 to 39,29 for a control of 40 by 30.
    EXPECT_EQ(test::drawsText(*mDevice, first), "fill -1,-1-39,29 1,2,3\n");

    // The control is already on the canvas, so the method creates the instance at once. Assigning
    // an empty name straight to the field must drop it again, not merely change the stored text.
    Con::evaluateText("mpUnknown.setMaterial(\"mpTwoPasses\");");
    EXPECT_TRUE(preview->hasMaterialInstance());
    Con::evaluateText("mpUnknown.materialName = \"\";");
    EXPECT_FALSE(preview->hasMaterialInstance());
    EXPECT_STREQ(Con::evaluateText("return mpUnknown.materialName;").getText(), "");
}

TEST_F(GuiMaterialCtrlTest, ANameSetWhileAsleepMakesItsInstanceAtTheNextWake)
{
    Con::evaluateText("new GuiMaterialCtrl(mpAsleep); mpAsleep.setMaterial(\"mpTwoPasses\");");
    auto* preview = object<GuiMaterialCtrl>("mpAsleep");
    EXPECT_FALSE(preview->hasMaterialInstance());
    // Entering the canvas creates the instance from the stored name and leaving it releases the
    // instance, while the name survives for a later return.
    mCanvas->addObject(preview);
    EXPECT_TRUE(preview->hasMaterialInstance());
    mCanvas->removeObject(preview);
    EXPECT_FALSE(preview->hasMaterialInstance());
    EXPECT_STREQ(preview->getMaterialName().c_str(), "mpTwoPasses");
    preview->deleteObject();
}
