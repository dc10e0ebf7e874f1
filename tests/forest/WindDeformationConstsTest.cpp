// The wind constants of one draw: the item type's wind parameters, and the
// tree's bend and speed in the item's space, faded out at the wind radius
// and divided by the item's scale.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "forest/forestFixture.h"
#include "forest/forestWindMgr.h"
#include "forest/render/windDeformationHLSL.h"
#include "gfx/gfxShader.h"
#include "materials/materialSceneData.h"
#include "math/mPoint4.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"

namespace
{
// A constant handle that carries little more than its name, which RecordingConstBuffer uses as the
// key for the value set through it.
class NamedConstHandle : public GFXShaderConstHandle
{
public:
    explicit NamedConstHandle(const char* name) : mName(name) {}
    const String& getName() const override { return mName; }
    std::uint32_t getType() const override { return GFXSCT_Float4; }
    std::uint32_t getArraySize() const override { return 1; }
    bool isValid() const override { return true; }
    std::int32_t getSamplerRegister() const override { return -1; }

private:
    String mName;
};

/// Declares "$windDirAndSpeed" and "$windParams".
class WindConstShader : public GFXShader
{
public:
    // Hands out pointers to the shader's own members, so the handles are valid only as long as the
    // shader. Any other name gives null.
    GFXShaderConstHandle* getShaderConstHandle(const String& name) override
    {
        if (name == String("$windDirAndSpeed"))
            return &mDirAndSpeed;
        if (name == String("$windParams"))
            return &mParams;
        return nullptr;
    }
    void releaseForReset() override {}
    void resurrect() override {}

    NamedConstHandle mDirAndSpeed{"$windDirAndSpeed"};
    NamedConstHandle mParams{"$windParams"};
};

/// Keeps the last vector set per constant name.
class RecordingConstBuffer : public GFXShaderConstBuffer
{
public:
    GFXShader* getShader() override { return nullptr; }
    void set(GFXShaderConstHandle*, float) override {}
    void set(GFXShaderConstHandle*, const Point2F&) override {}
    // Widened with a w of 0, so that constants of three and of four components are compared in the
    // same way.
    void set(GFXShaderConstHandle* handle, const Point3F& value) override
    {
        values[handle->getName().c_str()] = Point4F(value.x, value.y, value.z, 0.0f);
    }
    void set(GFXShaderConstHandle* handle, const Point4F& value) override
    {
        // A second value for the same name replaces the first.
        values[handle->getName().c_str()] = value;
    }
    void set(GFXShaderConstHandle*, const Plane3F&) override {}
    void set(GFXShaderConstHandle*, const ColorF&) override {}
    void set(GFXShaderConstHandle*, std::int32_t) override {}
    void setArray(GFXShaderConstHandle*, std::uint32_t, std::uint32_t, const void*, std::uint32_t) override {}
    void set(GFXShaderConstHandle*, const MatrixF&, std::uint32_t) override {}
    void set(GFXShaderConstHandle*, const MatrixF*, std::uint32_t, std::uint32_t) override {}

    std::map<std::string, Point4F> values;
};

// Sets up one type with known wind parameters and a camera at the origin, and asks for the
// constants of a single item as a draw would. Nothing simulates the wind: each tree's state is
// stored by hand.
class WindDeformationConsts : public test::ForestTypeTest
{
protected:
    WindDeformationConsts() : ForestTypeTest("windConstTree") {}
    void SetUp() override
    {
        // The base class comes first, since it provides the type that is configured below.
        ForestTypeTest::SetUp();
        mType->windScale = 2.0f;
        // The four parameters differ from one another, so a value that lands in the wrong
        // component shows up in the comparison.
        mType->trunkBendScale = 0.5f;
        mType->branchAmp = 1.0f;
        mType->detailAmp = 2.0f;
        mType->detailFreq = 3.0f;
        mHandles.init(&mShader);
        // With the camera at the origin, an item's distance along y is simply its y coordinate.
        MatrixF camera(true);
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.1f, 100.0f, camera);
        mState = std::make_unique<SceneRenderState>(
            &mScene, SPT_Diffuse, SceneCameraView(RectI(0, 0, 10, 10), frustum, camera, camera), mPass);
    }
    void TearDown() override
    {
        // The state was built around the pass, so it goes before the pass is deleted.
        mState.reset();
        delete mPass;
        ForestTypeTest::TearDown();
    }
    /// An item of the type at the position with the tree's state stored.
    ForestItem tree(std::uint32_t key, const Point3F& at, float scale,
                    const MatrixF& rotation = MatrixF(true))
    {
        ForestItem item;
        item.dataBlock = mType;
        item.key = key;
        item.scale = scale;
        // The rotation is copied first and the position written into it afterwards. In the other
        // order the copy would overwrite the position.
        item.transform = rotation;
        item.transform.setPosition(at);
        TreeWindState state;
        // The full wind before any fading: a speed of 4 and a bend of 2 along world x. The
        // expected values in the tests are fractions of these.
        state.strength = 4.0f;
        state.displacement = Point2F(2.0f, 0.0f);
        state.position = at;
        state.scale = scale;
        state.itemData = mType;
        (void)mWind.currentStates.insertUnique(key, state);
        return item;
    }
    // The item travels as an integer in userData, and a null item becomes 0. Each call has a new
    // buffer, so no value is left over from an earlier draw.
    Point4F draw(const ForestItem* item, const char* name)
    {
        MaterialSceneData data;
        data.userData = reinterpret_cast<std::uintptr_t>(item);
        RecordingConstBuffer buffer;
        mHandles.setConsts(mState.get(), data, &buffer);
        return buffer.values[name];
    }

    test::SceneManagers mScenes;
    SceneManager mScene{true};
    RenderPassManager* mPass = new RenderPassManager;
    std::unique_ptr<SceneRenderState> mState;
    ForestWindMgr mWind;
    // Declared before the handles, so it is destroyed after them. They refer to constants that
    // live inside the shader.
    WindConstShader mShader;
    WindDeformationConstHandles mHandles;
};
} // namespace

TEST_F(WindDeformationConsts, TheTypesParametersAreScaledByItsWindScale)
{
    const ForestItem item = tree(1, Point3F(0, 10, 0), 1.0f);
    // Each parameter times the wind scale of 2: 0.5 becomes 1, 1 becomes 2, 2 becomes 4 and 3
    // becomes 6.
    EXPECT_EQ(draw(&item, "$windParams"), Point4F(1.0f, 2.0f, 4.0f, 6.0f));
    // No item: nothing bends.
    EXPECT_EQ(draw(nullptr, "$windParams"), Point4F(0, 0, 0, 0));
    EXPECT_EQ(draw(nullptr, "$windDirAndSpeed"), Point4F(0, 0, 0, 0));
}

TEST_F(WindDeformationConsts, TheBendFadesOutAtTheRadiusAndShrinksWithTheScale)
{
    // Read from the manager and not written as a number, so the distances below follow a changed
    // radius.
    const float radius = ForestWindMgr::smWindEffectRadius;
    const ForestItem near = tree(1, Point3F(0, 0.5f * radius, 0), 1.0f);
    // At the same distance as the first tree but twice its size. The fade leaves a bend of 1 and a
    // speed of 2, and dividing by the scale gives 0.5 and 1.
    const ForestItem large = tree(2, Point3F(0, 0.5f * radius, 0), 2.0f);
    const ForestItem outside = tree(3, Point3F(0, radius + 1.0f, 0), 1.0f);
    // Stands where the first tree stands but under a key with no stored state, so its zero wind
    // cannot come from the distance.
    ForestItem stateless = near;
    stateless.key = 99;

    // Half way out: half the bend and speed.
    const Point4F halfWay = draw(&near, "$windDirAndSpeed");
    EXPECT_FLOAT_EQ(halfWay.x, 1.0f);
    EXPECT_FLOAT_EQ(halfWay.y, 0.0f);
    EXPECT_FLOAT_EQ(halfWay.z, 2.0f);
    const Point4F scaled = draw(&large, "$windDirAndSpeed");
    EXPECT_FLOAT_EQ(scaled.x, 0.5f * halfWay.x);
    EXPECT_FLOAT_EQ(scaled.z, 0.5f * halfWay.z);
    EXPECT_EQ(draw(&outside, "$windDirAndSpeed"), Point4F(0, 0, 0, 0));
    EXPECT_EQ(draw(&stateless, "$windDirAndSpeed"), Point4F(0, 0, 0, 0));
    // Out of range the type's parameters still arrive.
    EXPECT_EQ(draw(&outside, "$windParams"), Point4F(1.0f, 2.0f, 4.0f, 6.0f));
}

TEST_F(WindDeformationConsts, TheBendIsInTheItemsOwnSpace)
{
    // A quarter turn about z: world x is the item's -y.
    MatrixF turned(true);
    // Elements 0, 1, 4 and 5 are the upper left of the matrix by rows: 0 -1 and 1 0. Going from
    // world to item space uses the transpose, so the bend (2, 0) becomes (0, -2).
    turned[0] = 0.0f;
    turned[1] = -1.0f;
    turned[4] = 1.0f;
    turned[5] = 0.0f;
    // Placed at the camera, where nothing has faded yet, so the bend keeps its full length of 2.
    const ForestItem item = tree(1, Point3F(0, 0, 0), 1.0f, turned);
    const Point4F bend = draw(&item, "$windDirAndSpeed");
    EXPECT_NEAR(bend.x, 0.0f, 1e-5f);
    EXPECT_NEAR(bend.y, -2.0f, 1e-5f);
}
