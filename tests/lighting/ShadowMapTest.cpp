// Shadow maps on the recording device: the settings' rules and network
// form, texture sizes, priorities, staleness, the kinds' projections and
// draws, parallel splits, the shadow pass's budget and switches, and the
// shadow material features.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/simEvents.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "lighting/lightShadowMap.h"
#include "lighting/shadowMap/cubeLightShadowMap.h"
#include "lighting/shadowMap/dualParaboloidLightShadowMap.h"
#include "lighting/shadowMap/pssmLightShadowMap.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "lighting/shadowMap/shadowMatHook.h"
#include "lighting/shadowMap/singleLightShadowMap.h"
#include "materials/baseMatInstance.h"
#include "materials/customMaterialDefinition.h"
#include "materials/matInstance.h"
#include "materials/material.h"
#include "materials/materialFeatureData.h"
#include "materials/materialFeatureTypes.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderImposterMgr.h"
#include "renderInstance/renderMeshMgr.h"
#include "renderInstance/renderTerrainMgr.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"
#include "support/testLightManager.h"

namespace
{
/// A timer that shows what the test says.
class ScriptedShadowTimer : public PlatformTimer
{
public:
    explicit ScriptedShadowTimer(std::uint32_t step = 0) : mStep(step) {}
    // Time moves only when it is read, by one step each time: with a step of 5 the readings after
    // a reset are 5, 10, 15. With a step of 0 the clock stands still.
    std::uint32_t getElapsedMs() override
    {
        mElapsed += mStep;
        return mElapsed;
    }
    void reset() override { mElapsed = 0; }

private:
    std::uint32_t mStep;
    std::uint32_t mElapsed = 0;
};

// Stands in for a shader constant that exists: it always reports itself valid, so binding code
// does not pass over it, and its name is what the capturing buffer files the value under.
class NamedShadowHandle : public GFXShaderConstHandle
{
public:
    explicit NamedShadowHandle(const char* name) : mName(name) {}
    const String& getName() const override { return mName; }
    std::uint32_t getType() const override { return 0; }
    std::uint32_t getArraySize() const override { return 1; }
    bool isValid() const override { return true; }
    std::int32_t getSamplerRegister() const override { return -1; }

private:
    String mName;
};

/// Keeps every Point2F and Point4F set, by constant name.
class CapturingShadowBuffer : public GFXShaderConstBuffer
{
public:
    GFXShader* getShader() override { return nullptr; }
    void set(GFXShaderConstHandle*, float) override {}
    // The overloads that keep a value read the handle's name and so need a real handle; the others
    // ignore theirs. A later value replaces an earlier one of the same name.
    void set(GFXShaderConstHandle* h, const Point2F& v) override { two[h->getName().c_str()] = v; }
    void set(GFXShaderConstHandle*, const Point3F&) override {}
    void set(GFXShaderConstHandle* h, const Point4F& v) override { four[h->getName().c_str()] = v; }
    void set(GFXShaderConstHandle*, const Plane3F&) override {}
    void set(GFXShaderConstHandle*, const ColorF&) override {}
    void set(GFXShaderConstHandle*, std::int32_t) override {}
    void setArray(GFXShaderConstHandle*, std::uint32_t, std::uint32_t, const void*, std::uint32_t) override {}
    void set(GFXShaderConstHandle*, const MatrixF&, std::uint32_t) override {}
    void set(GFXShaderConstHandle*, const MatrixF*, std::uint32_t, std::uint32_t) override {}

    // Never cleared between binds, so a count tells whether a constant was set at any time so far.
    // Reading a missing name with square brackets adds an entry, so such a name must be counted
    // and not indexed.
    std::map<std::string, Point2F> two;
    std::map<std::string, Point4F> four;
};

/// A constant set whose every handle is valid and named.
struct NamedShadowConstants
{
    NamedShadowConstants()
    {
        // Pairs each member of the set with the name its handle will carry. A constant that a test
        // wants to capture has to be listed here.
        const std::pair<GFXShaderConstHandle * LightShaderConstSet::*, const char*> entries[] = {
            {&LightShaderConstSet::mLightParamsSC, "$lightParams"},
            {&LightShaderConstSet::mShadowSoftnessConst, "$shadowSoftness"},
            {&LightShaderConstSet::mAtlasXOffsetSC, "$atlasXOffset"},
            {&LightShaderConstSet::mAtlasYOffsetSC, "$atlasYOffset"},
            {&LightShaderConstSet::mAtlasScaleSC, "$atlasScale"},
            {&LightShaderConstSet::mFadeStartLength, "$fadeStartLength"},
            {&LightShaderConstSet::mScaleXSC, "$scaleX"},
            {&LightShaderConstSet::mDynamicScaleXSC, "$dynamicScaleX"},
        };
        for (const auto& [member, name] : entries)
        {
            handles.push_back(std::make_unique<NamedShadowHandle>(name));
            set.*member = handles.back().get();
        }
    }
    // Owns the handles to which the set holds bare pointers. Each handle is allocated on its own,
    // so its address holds while the vector grows.
    std::vector<std::unique_ptr<NamedShadowHandle>> handles;
    LightShaderConstSet set;
};

/// A light with shadow settings, as the advanced light manager makes them.
struct ShadowLight
{
    explicit ShadowLight(LightInfo::Type type, const Point3F& at = Point3F(0, 0, 0), float range = 10.0f)
    {
        light.setType(type);
        light.setCastShadows(true);
        light.setRange(range);
        light.setOuterConeAngle(90.0f);
        MatrixF transform(true);
        transform.setPosition(at);
        light.setTransform(transform);
        // The light's type has to be set by now, because a new record already fits its shadow type
        // and split count to the light. The record keeps the address of this light, so a
        // ShadowLight must stay where it was built.
        params = new ShadowMapParams(&light);
        light.addExtension(params);
    }
    LightInfo light;
    ShadowMapParams* params;
};

/// Keeps the instances added to its pass.
class ShadowKeepingBin : public RenderBinManager
{
public:
    ShadowKeepingBin() : RenderBinManager(RenderPassManager::RIT_Mesh, 1.0f, 1.0f) {}
    // Counts what gets past the pass's own filter, since an instance that the pass rejects does
    // not reach a bin.
    void addElement(RenderInst*) override { ++kept; }
    void render(SceneRenderState*) override {}
    std::uint32_t kept = 0;
};

/// A material instance that only names its definition.
class DefinitionOnlyMaterial : public BaseMatInstance
{
public:
    explicit DefinitionOnlyMaterial(BaseMaterialDefinition* definition) : mDefinition(definition) {}
    BaseMaterialDefinition* getMaterial() override { return mDefinition; }
    // Reports no pass at all, so drawing with this instance ends at once.
    bool nextPass(SceneRenderState*, const MaterialSceneData&) override { return false; }
    const String& getSortText() const override { return mSortText; }

private:
    BaseMaterialDefinition* mDefinition;
    String mSortText;
};

/// A valid instance whose built form has the features given.
class BuiltFormMaterial : public DefinitionOnlyMaterial
{
public:
    BuiltFormMaterial(BaseMaterialDefinition* definition, const MaterialFeatureSet& features)
        : DefinitionOnlyMaterial(definition), mBuilt(features)
    {
        // DefinitionOnlyMaterial leaves this unset and so counts as an invalid source, from which
        // the shadow hook builds nothing.
        mIsValid = true;
    }
    // Only the built form is given; the requested features stay empty. A feature found in a shadow
    // material must therefore have come from here.
    const MaterialFeatureSet& getFeatures() const override { return mBuilt; }
    const GFXVertexLayout* getVertexLayout() const override { return &mLayout; }

private:
    MaterialFeatureSet mBuilt;
    GFXVertexLayout mLayout;
};

// At file scope because the signal calls a plain function, which has no test object to count in.
// The test that subscribes sets it to 0 first.
std::uint32_t gShadowSwitches = 0;
void countShadowSwitch()
{
    ++gShadowSwitches;
}

class ShadowMapTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Has to come before a test sets a shadow variable, because the script settings reach the
        // static switches and the texture scalar through this registration.
        ShadowMapManager::registerVariables();
        mPass = new RenderPassManager;
        mPass->assignName("DiffuseRenderPassManager");
        ASSERT_TRUE(mPass->addToSim());
    }
    void TearDown() override
    {
        // The scalar and the switches are static or script-wide and outlive the fixture, so they
        // are put back here; otherwise a test that changes them would alter the ones that run
        // after it.
        LightShadowMap::smShadowTexScalar = 1.0f;
        Con::setVariableText("$pref::Shadows::disable", "0");
        Con::setVariableText("$Shadows::disable", "0");
        ShadowMapPass::smShadowsDisabled = false;
        mPass->deleteObject();
    }

    /// A diffuse view of 200 x 100 from the point along +y.
    std::unique_ptr<SceneRenderState> diffuseAt(const Point3F& at)
    {
        MatrixF transform(true);
        transform.setPosition(at);
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, transform);
        // The view matrix is the inverse of the camera's own transform, which the frustum takes as
        // it is.
        MatrixF view = transform;
        view.inverse();
        return std::make_unique<SceneRenderState>(
            &mScene, SPT_Diffuse, SceneCameraView(RectI(0, 0, 200, 100), frustum, view, view), mPass);
    }

    // Members are destroyed in reverse, so the scene goes first and the device last. The pass is a
    // bare pointer that TearDown deletes while the kernel is still there.
    test::GFXRecordingDevice mDevice;
    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    SceneManager mScene{true};
    RenderPassManager* mPass = nullptr;
};
} // namespace

TEST_F(ShadowMapTest, SanitizeFitsSizesSplitsAndTypesToTheLight)
{
    struct Case
    {
        LightInfo::Type type;
        std::uint32_t texSize, splits;
        ShadowType shadowType;
        std::uint32_t wantSize, wantSplits;
        ShadowType wantType;
    };
    // Sizes go up to a power of two and stay within 32 and 4096: 600 gives 1024 and 5000 gives
    // 4096. The value with only the top bit set must end at 4096 without overflowing on the way.
    // For the sun the whole atlas has to fit in 4096: four splits lie two by two, so 2048 each is
    // the limit, while three lie in a row, where 2048 would need 6144 and so 1024 is used.
    const Case cases[] = {
        {LightInfo::Spot, 0, 4, ShadowType_Spot, 32, 1, ShadowType_Spot},
        {LightInfo::Spot, 600, 4, ShadowType_Spot, 1024, 1, ShadowType_Spot},
        {LightInfo::Spot, 5000, 4, ShadowType_CubeMap, 4096, 1, ShadowType_Spot},
        {LightInfo::Spot, 0x80000000u, 4, ShadowType_Spot, 4096, 1, ShadowType_Spot},
        {LightInfo::Vector, 2048, 3, ShadowType_Spot, 1024, 3, ShadowType_PSSM},
        {LightInfo::Vector, 4096, 4, ShadowType_Spot, 2048, 4, ShadowType_PSSM},
        {LightInfo::Vector, 4096, 1, ShadowType_Spot, 4096, 1, ShadowType_PSSM},
        {LightInfo::Vector, 512, 0, ShadowType_Spot, 512, 1, ShadowType_PSSM},
        {LightInfo::Vector, 512, 7, ShadowType_Spot, 512, 4, ShadowType_PSSM},
        {LightInfo::Point, 512, 4, ShadowType_Spot, 512, 1, ShadowType_DualParaboloidSinglePass},
        {LightInfo::Point, 512, 4, ShadowType_PSSM, 512, 1, ShadowType_DualParaboloidSinglePass},
        {LightInfo::Point, 512, 4, ShadowType_Paraboloid, 512, 1, ShadowType_Paraboloid},
        {LightInfo::Point, 512, 4, ShadowType_DualParaboloid, 512, 1, ShadowType_DualParaboloid},
        {LightInfo::Point, 512, 4, ShadowType_CubeMap, 512, 1, ShadowType_CubeMap},
    };
    for (const Case& c : cases)
    {
        ShadowLight light(c.type);
        // The fields are plain values that take anything; they are brought into range only by
        // sanitize. Split counts go to between 1 and 4 for the sun and to 1 for other lights. A
        // type that does not suit the light becomes the default of its kind.
        light.params->texSize = c.texSize;
        light.params->numSplits = c.splits;
        light.params->shadowType = c.shadowType;
        light.params->sanitize();
        EXPECT_EQ(light.params->texSize, c.wantSize) << c.texSize;
        EXPECT_EQ(light.params->numSplits, c.wantSplits) << c.splits;
        EXPECT_EQ(light.params->shadowType, c.wantType) << c.shadowType;
    }
    // A new record already holds what the light allows.
    ShadowLight point(LightInfo::Point);
    EXPECT_EQ(point.params->shadowType, ShadowType_DualParaboloidSinglePass);
    EXPECT_EQ(point.params->numSplits, 1u);
}

TEST_F(ShadowMapTest, MapsAreMadeOncePerRoleOfTheLightsKind)
{
    ShadowLight spot(LightInfo::Spot);
    // Maps are made on request and kept, one for the static role and one for the dynamic, so
    // asking again returns the same object.
    LightShadowMap* first = spot.params->shadowMapFor(false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(spot.params->shadowMapFor(false), first);
    LightShadowMap* dynamic = spot.params->shadowMapFor(true);
    ASSERT_NE(dynamic, nullptr);
    EXPECT_NE(dynamic, first);
    EXPECT_TRUE(dynamic->isDynamic());
    EXPECT_EQ(first->shadowKind(), ShadowType_Spot);

    ShadowLight sun(LightInfo::Vector);
    EXPECT_TRUE(sun.params->shadowMapFor(false)->isViewDependent());
    ShadowLight cube(LightInfo::Point);
    // Set before the first request, because the map's class is chosen from the type when the map
    // is made.
    cube.params->shadowType = ShadowType_CubeMap;
    EXPECT_NE(dynamic_cast<CubeLightShadowMap*>(cube.params->shadowMapFor(false)), nullptr);

    ShadowLight dark(LightInfo::Spot);
    // A light that casts no shadows gets no map, and neither does an ambient one, so callers must
    // be ready for null.
    dark.light.setCastShadows(false);
    EXPECT_EQ(dark.params->shadowMapFor(false), nullptr);
    ShadowLight ambient(LightInfo::Ambient);
    EXPECT_EQ(ambient.params->shadowMapFor(false), nullptr);
}

TEST_F(ShadowMapTest, NetworkFormRoundTripsAndRefusesUnknownTypes)
{
    ShadowLight spot(LightInfo::Spot);
    // Sent as 300 and expected as 512: a size that is no power of two does not survive the trip.
    spot.params->texSize = 300;
    spot.params->cookie = "art/cookie.png";
    spot.params->logWeight = 0.5f;
    spot.params->lastSplitTerrainOnly = true;
    spot.params->shadowSoftness = 0.25f;
    std::vector<std::uint8_t> bytes(512);
    BitStream out(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    spot.params->packUpdate(&out);
    const std::int32_t size = out.getPosition();

    ShadowLight copy(LightInfo::Spot);
    // Made before the update is read, to show that an update of the same type leaves existing maps
    // and pointers to them valid.
    LightShadowMap* kept = copy.params->shadowMapFor(false);
    BitStream in(bytes.data(), size);
    copy.params->unpackUpdate(&in);
    EXPECT_EQ(copy.params->texSize, 512u);
    EXPECT_EQ(copy.params->cookie, String("art/cookie.png"));
    EXPECT_EQ(copy.params->logWeight, 0.5f);
    EXPECT_TRUE(copy.params->lastSplitTerrainOnly);
    EXPECT_EQ(copy.params->shadowSoftness, 0.25f);
    // The same type keeps the maps.
    EXPECT_EQ(copy.params->getShadowMap(false), kept);

    // Another type (here on a point light) deletes both maps; a type no
    // kind answers to, sizes and splits out of range are refused or fitted.
    ShadowLight point(LightInfo::Point);
    // The map must exist before the updates, or neither its survival nor its deletion could be
    // seen.
    ASSERT_NE(point.params->shadowMapFor(false), nullptr);
    struct Case
    {
        std::int32_t type;
        std::uint32_t texSize, splits;
    };
    // The unknown type 200 has to run first, while the light still has its original type and map.
    // The first valid 5 then changes the type and deletes the map, and the last case sends a huge
    // size and 9 splits, which must come out within limits.
    for (const Case& c : {Case{200, 512, 1}, Case{5, 0, 0}, Case{5, 0x80000000u, 9}})
    {
        std::vector<std::uint8_t> buffer(512);
        BitStream write(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // Writes the record by hand, field by field: the type in 8 bits, three floats, size,
        // cookie, splits, six floats, a flag and two floats. The order and widths have to match
        // what unpackUpdate reads, so a change of the network form must be made here too.
        write.writeInt(c.type, 8);
        for (int i = 0; i < 3; ++i)
            write.write(1.0f);
        write.write(c.texSize);
        write.writeString("");
        write.write(c.splits);
        for (int i = 0; i < 6; ++i)
            write.write(1.0f);
        write.writeFlag(false);
        write.write(1.0f);
        write.write(1.0f);
        BitStream read(buffer.data(), write.getPosition());
        point.params->unpackUpdate(&read);
        if (c.type == 200)
        {
            EXPECT_EQ(point.params->shadowType, ShadowType_DualParaboloidSinglePass);
            EXPECT_NE(point.params->getShadowMap(false), nullptr);
            continue;
        }
        EXPECT_EQ(point.params->shadowType, ShadowType_CubeMap);
        EXPECT_EQ(point.params->getShadowMap(false), nullptr);
        EXPECT_GE(point.params->texSize, 32u);
        EXPECT_LE(point.params->texSize, 4096u);
        EXPECT_EQ(point.params->numSplits, 1u);
    }
    // Cut short: nothing changes.
    for (std::int32_t cut = 0; cut < size; cut += 7)
    {
        // Cuts the stream at 0, 7, 14 bytes and so on. An update must be read completely before
        // any of it is applied: where the cut falls after the cookie, the name has already arrived
        // and still must not show up in the record.
        ShadowLight partial(LightInfo::Spot);
        BitStream part(bytes.data(), cut);
        partial.params->unpackUpdate(&part);
        EXPECT_EQ(partial.params->texSize, 512u) << cut;
        EXPECT_TRUE(partial.params->cookie.isEmpty()) << cut;
    }
}

TEST_F(ShadowMapTest, CookiesOutsideTheMountsLoadNothing)
{
    ShadowLight spot(LightInfo::Spot);
    EXPECT_EQ(spot.params->getCookieTex(), nullptr);
    EXPECT_EQ(spot.params->cookieCubemap(), nullptr);
    // An absolute path, one that climbs out of the mounts and one that is simply missing all give
    // null, for the flat texture as well as the cube.
    for (const char* path : {"/etc/passwd", "../../../etc/hosts", "nowhere/cookie.png"})
    {
        spot.params->cookie = path;
        EXPECT_EQ(spot.params->getCookieTex(), nullptr) << path;
        EXPECT_EQ(spot.params->cookieCubemap(), nullptr) << path;
    }
    // Binding a cookie that did not load binds nothing and counts as done.
    NamedShadowConstants constants;
    EXPECT_TRUE(
        spot.params->shadowMapFor(false)->bindTextureStage(LightShadowMap::CookieKind, &constants.set));
    // A map answers only for its own role: the static one refuses the dynamic stage, the dynamic
    // one refuses the static stage, and false leaves the stage to someone else.
    EXPECT_FALSE(spot.params->shadowMapFor(false)->bindTextureStage(LightShadowMap::DynamicShadowMapKind,
                                                                    &constants.set));
    EXPECT_FALSE(
        spot.params->shadowMapFor(true)->bindTextureStage(LightShadowMap::ShadowMapKind, &constants.set));
    EXPECT_FALSE(spot.params->shadowMapFor(false)->bindTextureStage(3, &constants.set));
}

TEST_F(ShadowMapTest, TextureSizeFollowsScreenShareScalarAndCard)
{
    ShadowLight spot(LightInfo::Spot);
    LightShadowMap* map = spot.params->shadowMapFor(false);
    map->setLastScreenSizeForTest(0.0f);
    // A light with no share of the screen still gets a texture of the smallest size instead of 0.
    EXPECT_EQ(map->pickTextureSize(1), 16u);
    spot.params->texSize = 512;
    map->setLastScreenSizeForTest(0.3f);
    // 0.3 of 512 is 153.6, which goes up to the next power of two.
    EXPECT_EQ(map->pickTextureSize(1), 256u);

    ShadowLight sun(LightInfo::Vector);
    sun.params->numSplits = 1;
    sun.params->texSize = 2048;
    sun.params->sanitize();
    LightShadowMap* pssm = sun.params->shadowMapFor(false);
    LightShadowMap::smShadowTexScalar = 0.5f;
    EXPECT_EQ(pssm->pickTextureSize(2), 1024u >> 0);
    // The scalar and the argument do not multiply: with 2 passed, the size is 1024 at half scale
    // and at full scale alike, and only passing 1 at full scale gives the whole 2048.
    LightShadowMap::smShadowTexScalar = 1.0f;
    EXPECT_EQ(pssm->pickTextureSize(2), 1024u);
    EXPECT_EQ(pssm->pickTextureSize(1), 2048u);
}

TEST_F(ShadowMapTest, PriorityAndStaleTextures)
{
    ShadowLight point(LightInfo::Point, Point3F(0, 0, 0), 10.0f);
    LightShadowMap* map = point.params->shadowMapFor(false);
    auto inside = diffuseAt(Point3F(1, 0, 0));
    map->computePriority(inside.get(), 100);
    // The camera is 1 away from a light of range 10, so it is inside and the distance is held at
    // 0.001 instead of going negative. The size is then 10 / 0.001 = 10000 times the vertical
    // scale, divided by the viewport's height of 100.
    EXPECT_FLOAT_EQ(map->getLastScreenSize(), 10.0f / 0.001f * inside->getWorldToScreenScale().y / 100.0f);
    EXPECT_GT(map->getLastPriority(), 1e10f);

    ShadowLight sun(LightInfo::Vector);
    LightShadowMap* pssm = sun.params->shadowMapFor(false);
    pssm->computePriority(inside.get(), 100);
    // The sun reaches everywhere, so it outranks every local light and counts as filling the
    // screen.
    EXPECT_EQ(pssm->getLastPriority(), std::numeric_limits<float>::max());
    EXPECT_EQ(pssm->getLastScreenSize(), 1.0f);

    // Drawn at once (no interval), then left: kept at 1000 ms, dropped at 1001.
    point.light.setStaticRefreshInterval(0);
    const SimTime start = Sim::getCurrentTime();
    // Records when the light was last seen, which is the moment from which the texture's age is
    // counted.
    map->computePriority(inside.get(), start);
    map->renderIfDue(nullptr, inside.get(), false);
    ASSERT_EQ(LightShadowMap::getUsedMaps().size(), 1u);
    EXPECT_EQ(map->getLastUpdate(), start);
    Sim::advanceTime(1000);
    // The result is the number of maps that still hold a texture, not the number dropped: 1 while
    // it is kept, 0 after it goes.
    EXPECT_EQ(LightShadowMap::dropStaleTextures(), 1u);
    Sim::advanceTime(1);
    EXPECT_EQ(LightShadowMap::dropStaleTextures(), 0u);
    // Dropping the texture also clears the time of its last update, so the map does not pass for
    // recently drawn.
    EXPECT_EQ(map->getLastUpdate(), 0u);
}

TEST_F(ShadowMapTest, SpotProjectionConeAndCubeAndParaboloidDraws)
{
    ShadowLight spot(LightInfo::Spot, Point3F(0, 0, 0), 20.0f);
    auto state = diffuseAt(Point3F(0, -5, 0));
    MatrixF lightMatrix;
    spot.params->shadowMapFor(false)->setupLightProjection(lightMatrix, state->getCameraFrustum());
    float left = 0, right = 0, bottom = 0, top = 0, nearDist = 0, farDist = 0;
    bool ortho = true;
    // The projection is set on the device as well as returned as a matrix, so the frustum is read
    // back from there.
    mDevice.getFrustum(&left, &right, &bottom, &top, &nearDist, &farDist, &ortho);
    EXPECT_FALSE(ortho);
    // The near distance is a hundredth of the range of 20. The cone's half angle is 45 degrees,
    // whose tangent is 1, so the sides lie at the near distance too.
    EXPECT_NEAR(nearDist, 0.2f, 1e-6f);
    EXPECT_NEAR(right, 0.2f, 1e-6f);
    EXPECT_NEAR(left, -0.2f, 1e-6f);
    EXPECT_NEAR(farDist, 20.0f, 1e-5f);

    // Each update of a cube map clears and draws its six faces.
    ShadowLight cube(LightInfo::Point, Point3F(0, 0, 0), 20.0f);
    cube.params->shadowType = ShadowType_CubeMap;
    cube.light.setStaticRefreshInterval(0);
    LightShadowMap* cubeMap = cube.params->shadowMapFor(false);
    // Earlier clears are dropped so that the count belongs to this map's update alone.
    mDevice.clears.clear();
    cubeMap->renderIfDue(nullptr, state.get(), false);
    ASSERT_TRUE(cubeMap->hasTexture());
    EXPECT_EQ(mDevice.clears.size(), 6u);

    // Both kinds put the two hemispheres side by side, hence twice the width. They differ in the
    // draws: the single pass draws both halves at once, the other draws one after the other.
    for (const auto& [type, draws, width] : {std::tuple{ShadowType_DualParaboloidSinglePass, 1u, 2u},
                                             std::tuple{ShadowType_DualParaboloid, 2u, 2u}})
    {
        ShadowLight point(LightInfo::Point, Point3F(0, 0, 0), 20.0f);
        point.params->shadowType = type;
        point.light.setStaticRefreshInterval(0);
        auto* dual = dynamic_cast<DualParaboloidLightShadowMap*>(point.params->shadowMapFor(false));
        ASSERT_NE(dual, nullptr);
        dual->renderIfDue(nullptr, state.get(), false);
        ASSERT_TRUE(dual->hasTexture());
        EXPECT_EQ(dual->getLastDrawCount(), draws);
        EXPECT_EQ(static_cast<std::uint32_t>(dual->getTexture()->getWidth()), width * dual->getTexSize());
        // Half scale in x squeezes a hemisphere into half of the range -1 to 1. An offset of -0.5
        // then puts it in the left half, from -1 to 0, and 0.5 puts it in the right.
        EXPECT_EQ(dual->getParaboloidScale(), Point2F(0.5f, 1.0f));
        EXPECT_EQ(dual->getParaboloidOffset().x, draws == 1 ? -0.5f : 0.5f);
    }
}

TEST_F(ShadowMapTest, ParallelSplitsPlaceAtlasAndFade)
{
    ShadowLight sun(LightInfo::Vector);
    auto* pssm = static_cast<PSSMLightShadowMap*>(sun.params->shadowMapFor(false));
    ViewFrustum frustum;
    frustum.setFromFov(false, 1.0f, 1.0f, 0.5f, 400.0f, MatrixF(true));
    pssm->setSplitCount(4, 256);
    pssm->setLogWeight(0.0f);
    pssm->placeSplits(frustum);
    // The splits run from 0.01, not from the frustum's near distance of 0.5, to its far distance
    // of 400. With weight 0 they are evenly spaced, 399.99 / 4 = 99.9975 apart.
    const float linear[] = {0.01f, 100.0075f, 200.005f, 300.0025f, 400.0f};
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(pssm->getSplitDist(i), linear[i], 1e-3f) << i;
    pssm->setLogWeight(1.0f);
    pssm->placeSplits(frustum);
    // With weight 1 each distance is the previous one times the fourth root of 400 / 0.01 = 40000,
    // about 14.14.
    const float logarithmic[] = {0.01f, 0.1414f, 2.0f, 28.28f, 400.0f};
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_NEAR(pssm->getSplitDist(i), logarithmic[i], 0.01f) << i;
    pssm->setLogWeight(7.0f);
    pssm->placeSplits(frustum);
    // A weight above 1 counts as 1: split 2 stays at 2.0, where going on past the logarithmic
    // spacing would move it.
    EXPECT_NEAR(pssm->getSplitDist(2), 2.0f, 0.01f);

    // The automatic fade starts halfway through the last split.
    NamedShadowConstants constants;
    CapturingShadowBuffer buffer;
    pssm->setLogWeight(1.0f);
    pssm->placeSplits(frustum);
    pssm->bindShaderParams(&buffer, &constants.set);
    // Halfway between 28.28 and 400 is 214.14. The second value is one over the remaining length,
    // 400 - 214.14 = 185.86, so the shader can multiply instead of divide.
    EXPECT_NEAR(buffer.two["$fadeStartLength"].x, 214.14f, 0.01f);
    EXPECT_NEAR(buffer.two["$fadeStartLength"].y, 1.0f / 185.86f, 1e-6f);
    EXPECT_EQ(buffer.two["$atlasScale"], Point2F(0.5f, 0.5f));
    // Four splits lie two by two: splits 0 and 1 in the first row, 2 and 3 in the second. Split 3
    // therefore starts at texel (256, 256) when each is 256 wide.
    EXPECT_EQ(buffer.four["$atlasXOffset"], Point4F(0, 0.5f, 0, 0.5f));
    EXPECT_EQ(buffer.four["$atlasYOffset"], Point4F(0, 0, 0.5f, 0.5f));
    // Has to be checked before the dynamic map binds to the same buffer, since the buffer keeps
    // whatever was set once.
    EXPECT_EQ(buffer.four.count("$dynamicScaleX"), 0u);
    EXPECT_EQ(pssm->getSplitViewport(3), RectI(256, 256, 256, 256));

    // A start at the end of the last split fades over no distance: finite.
    sun.params->fadeStartDistance = 400.0f;
    // The fade would last 400 - 400 = 0 units, and one over that must not reach the shader as
    // infinity.
    pssm->bindShaderParams(&buffer, &constants.set);
    EXPECT_TRUE(std::isfinite(buffer.two["$fadeStartLength"].y));
    // 0 stands for the automatic start and so undoes the setting above.
    sun.params->fadeStartDistance = 0.0f;

    // Up to three splits share one row, so only x is divided: thirds for three, the whole for one.
    // Offsets beyond the last split stay 0.
    for (const auto& [splits, scale, offsets] :
         {std::tuple{1u, Point2F(1, 1), Point4F(0, 0, 0, 0)},
          std::tuple{3u, Point2F(1.0f / 3, 1), Point4F(0, 1.0f / 3, 2.0f / 3, 0)}})
    {
        pssm->setSplitCount(splits, 128);
        pssm->placeSplits(frustum);
        pssm->bindShaderParams(&buffer, &constants.set);
        EXPECT_EQ(buffer.two["$atlasScale"], scale) << splits;
        EXPECT_EQ(buffer.four["$atlasXOffset"], offsets) << splits;
        EXPECT_EQ(pssm->getSplitViewport(splits - 1).point.x, static_cast<std::int32_t>(128 * (splits - 1)));
    }

    // The dynamic map sets the dynamic split constants.
    auto* dynamicMap = static_cast<PSSMLightShadowMap*>(sun.params->shadowMapFor(true));
    dynamicMap->bindShaderParams(&buffer, &constants.set);
    EXPECT_EQ(buffer.four.count("$dynamicScaleX"), 1u);
}

TEST_F(ShadowMapTest, LastSplitDrawsTerrainOnlyWhenAsked)
{
    ShadowLight sun(LightInfo::Vector);
    sun.light.setDirection(Point3F(0.3f, 0.3f, -1.0f));
    // With no interval each renderIfDue below draws again; otherwise the masks would still be
    // those of an earlier draw.
    sun.light.setStaticRefreshInterval(0);
    sun.params->numSplits = 3;
    // Fits the size to three splits in a row before the map is made.
    sun.params->sanitize();
    auto state = diffuseAt(Point3F(0, 0, 10));
    LightShadowMap* map = sun.params->shadowMapFor(false);
    auto* pssm = static_cast<PSSMLightShadowMap*>(map);
    const std::uint32_t shapes = StaticShapeObjectType | DynamicShapeObjectType;
    for (const bool terrainOnly : {false, true})
    {
        sun.params->lastSplitTerrainOnly = terrainOnly;
        map->renderIfDue(mPass, state.get(), false);
        ASSERT_TRUE(map->hasTexture());
        const std::vector<std::uint32_t> expected = {shapes, shapes,
                                                     terrainOnly ? std::uint32_t(TerrainObjectType) : shapes};
        EXPECT_EQ(pssm->getLastSplitMasks(), expected);
    }
    // Shadow-free types come off every split's mask.
    sun.light.setShadowFreeTypes(shapes);
    // Terrain stays in the last mask because the loop ended with the terrain-only setting on, and
    // the shadow-free types cover shapes alone.
    map->renderIfDue(mPass, state.get(), false);
    EXPECT_EQ(pssm->getLastSplitMasks(), (std::vector<std::uint32_t>{0, 0, TerrainObjectType}));
}

TEST_F(ShadowMapTest, PassServesPairsWithinItsBudget)
{
    test::TestLightManager manager("Shadow Pass Test Lighting", "SPTL");
    ShadowMapManager shadows;
    ShadowMapPass pass(&manager, &shadows);
    // Every pair the pass serves takes 5 ms on its timer.
    pass.setTimerForTest(std::make_unique<ScriptedShadowTimer>(5));
    // Held by pointer because each record keeps the address of its light, which must not move when
    // the vector grows.
    std::vector<std::unique_ptr<ShadowLight>> lights;
    for (int i = 0; i < 3; ++i)
    {
        lights.push_back(
            std::make_unique<ShadowLight>(LightInfo::Spot, Point3F(0, 500.0f + i * 10.0f, 0), 5.0f));
        manager.addFrameLight(&lights.back()->light);
    }
    auto state = diffuseAt(Point3F(0, 0, 0));
    pass.updateShadows(state.get());
    // Three lights with a static and a dynamic map each make 6 active maps, but the updates stop
    // at 2 because the timer's 5 ms steps use up the budget. Active maps are thus counted whether
    // or not they were drawn.
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::activeMaps"), "6");
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::updatedMaps"), "2");
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::nearMaps"), "0");
    EXPECT_EQ(shadows.getCurrentShadowMap(), nullptr);

    // A sun ahead of them is served without charge.
    manager.clearFrameLights();
    ShadowLight sun(LightInfo::Vector);
    manager.addFrameLight(&sun.light);
    for (auto& light : lights)
        manager.addFrameLight(&light->light);
    pass.updateShadows(state.get());
    // The sun adds one update and the spot lights still get their two, so the time it took was not
    // held against them.
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::updatedMaps"), "3");
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::nearMaps"), "1");

    // A light whose map was occluded adds nothing.
    manager.clearFrameLights();
    manager.addFrameLight(&lights[0]->light);
    // Only the static map is marked, yet the light's dynamic map drops out too: the count goes to
    // 0, not 1.
    lights[0]->params->shadowMapFor(false)->setOccludedForTest(true);
    pass.updateShadows(state.get());
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::activeMaps"), "0");

    // Switched off: nothing at all; the signal fires once per change.
    gShadowSwitches = 0;
    const auto counter = Signal<void()>::DelegateSig(&countShadowSwitch);
    ShadowMapManager::smShadowsTurnedOnOff().subscribe(counter);
    // Takes the occlusion back, so that the zeros below can come only from the switch.
    lights[0]->params->shadowMapFor(false)->setOccludedForTest(false);
    // Shadows are off while either variable is set, and the signal follows the combined state. The
    // first one turns them off and fires, the second changes nothing, clearing one alone changes
    // nothing, and only clearing both fires again.
    Con::setVariableText("$pref::Shadows::disable", "1");
    Con::setVariableText("$Shadows::disable", "1");
    pass.updateShadows(state.get());
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::activeMaps"), "0");
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::updatedMaps"), "0");
    EXPECT_EQ(gShadowSwitches, 1u);
    Con::setVariableText("$pref::Shadows::disable", "0");
    EXPECT_EQ(gShadowSwitches, 1u);
    Con::setVariableText("$Shadows::disable", "0");
    EXPECT_EQ(gShadowSwitches, 2u);
    pass.updateShadows(state.get());
    // One light is left in the frame, with its static and its dynamic map.
    EXPECT_STREQ(Con::getVariableText("$ShadowStats::activeMaps"), "2");
    // The signal is static and outlives the test, so the counter has to leave it again.
    ShadowMapManager::smShadowsTurnedOnOff().removeDelegate(counter);
    manager.clearFrameLights();
}

TEST_F(ShadowMapTest, TextureScalarChangeDropsEveryTexture)
{
    ShadowLight spot(LightInfo::Spot);
    // Makes the map due at once, so that it holds a texture when the scalar changes.
    spot.light.setStaticRefreshInterval(0);
    LightShadowMap* map = spot.params->shadowMapFor(false);
    auto state = diffuseAt(Point3F(0, 0, 0));
    map->renderIfDue(nullptr, state.get(), false);
    ASSERT_EQ(LightShadowMap::getUsedMaps().size(), 1u);
    Con::setVariableText("$pref::Shadows::textureScalar", "0.5");
    // Setting the variable takes effect at once, without waiting for the next shadow pass. The map
    // object survives and only its texture goes, so a later draw can pick a size under the new
    // scalar.
    EXPECT_TRUE(LightShadowMap::getUsedMaps().empty());
    EXPECT_FALSE(map->hasTexture());
    EXPECT_EQ(LightShadowMap::smShadowTexScalar, 0.5f);
}

TEST_F(ShadowMapTest, ShadowPassesFilterMeshesByTheirMaterials)
{
    struct Case
    {
        bool castShadows, castDynamic, translucent;
        std::uint32_t toStatic, toDynamic;
    };
    // Casting shadows is the condition for either pass, the dynamic flag then picks which of the
    // two, and translucent materials are left out of both. A mesh therefore lands in one pass at
    // most.
    const Case cases[] = {
        {true, false, false, 1, 0}, {true, true, false, 0, 1}, {false, true, false, 0, 0},
        {true, false, true, 0, 0},  {true, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        Material material;
        material.mCastShadows = c.castShadows;
        material.mCastDynamicShadows = c.castDynamic;
        material.mTranslucent = c.translucent;
        DefinitionOnlyMaterial instance(&material);
        ShadowRenderPassManager staticPass;
        DynamicShadowRenderPassManager dynamicPass;
        auto* staticBin = new ShadowKeepingBin;
        auto* dynamicBin = new ShadowKeepingBin;
        staticPass.addManager(staticBin);
        dynamicPass.addManager(dynamicBin);
        for (RenderPassManager* pass :
             {static_cast<RenderPassManager*>(&staticPass), static_cast<RenderPassManager*>(&dynamicPass)})
        {
            GeometryRenderInst* mesh = pass->allocMeshInst();
            mesh->setType(RenderPassManager::RIT_Mesh);
            mesh->matInst = &instance;
            pass->addInst(mesh);
            // A mesh without a material is dropped.
            GeometryRenderInst* bare = pass->allocMeshInst();
            // Its material pointer is left unset, so the filter has to test it before reading the
            // flags.
            bare->setType(RenderPassManager::RIT_Mesh);
            pass->addInst(bare);
        }
        EXPECT_EQ(staticBin->kept, c.toStatic) << c.castShadows << c.castDynamic << c.translucent;
        EXPECT_EQ(dynamicBin->kept, c.toDynamic) << c.castShadows << c.castDynamic << c.translucent;
        // Lets go of the instances, which point at this turn's local material, before that
        // material goes out of scope.
        staticPass.clearFrame();
        dynamicPass.clearFrame();
    }
}

TEST_F(ShadowMapTest, BothShadowPassesDrawMeshesTerrainAndImposters)
{
    test::TestLightManager manager("Shadow Bins Test Lighting", "SBTL");
    ShadowMapManager shadows;
    ShadowMapPass pass(&manager, &shadows);
    for (RenderPassManager* rpm : {pass.getStaticPass(), pass.getDynamicPass()})
    {
        ASSERT_NE(rpm, nullptr);
        ASSERT_EQ(rpm->getManagerCount(), 3);
        // Each bin uses one number both for drawing and for being offered instances, so meshes
        // come before terrain and terrain before imposters.
        const float orders[] = {0.3f, 0.5f, 0.6f};
        for (std::int32_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(rpm->getManager(i)->getRenderOrder(), orders[i]) << i;
            EXPECT_FLOAT_EQ(rpm->getManager(i)->getProcessAddOrder(), orders[i]) << i;
        }
        EXPECT_NE(dynamic_cast<RenderMeshMgr*>(rpm->getManager(0)), nullptr);
        EXPECT_NE(dynamic_cast<RenderTerrainMgr*>(rpm->getManager(1)), nullptr);
        auto* imposters = dynamic_cast<RenderImposterMgr*>(rpm->getManager(2));
        ASSERT_NE(imposters, nullptr);

        // Imposters pass the mesh filter, whatever their material.
        for (const RenderInstType* type :
             {&RenderImposterMgr::RIT_Imposter, &RenderImposterMgr::RIT_ImposterBatch})
        {
            auto* inst = rpm->allocInst<ImposterQuadRenderInst>();
            inst->setType(*type);
            inst->mat = nullptr;
            rpm->addInst(inst);
        }
        // Single and batched imposters end up in the same bin, one of each.
        EXPECT_EQ(imposters->getElementCount(), 2u);
        rpm->clearFrame();
    }
}

TEST_F(ShadowMapTest, ShadowMaterialFeaturesDropColourAndWriteDepth)
{
    struct Case
    {
        bool alphaTest, paraboloid, singlePass;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, true},
                          Case{false, true, false}})
    {
        MaterialFeatureData data;
        // These are the features already in the material's data. What the shadow type asks for
        // goes into a separate set, and the hook combines the two.
        data.features.insert(MFT_VertTransform);
        data.features.insert(MFT_DiffuseMap);
        data.features.insert(MFT_TexAnim);
        if (c.alphaTest)
            data.features.insert(MFT_AlphaTest);
        MaterialFeatureSet requested;
        if (c.paraboloid)
            requested.insert(MFT_ParaboloidVertTransform);
        if (c.singlePass)
            requested.insert(MFT_IsSinglePassParaboloid);
        ShadowMaterialHook::adjustFeatures(nullptr, 0, data, requested);
        // The colour texture matters to depth only where its alpha can reject a pixel, so the map
        // and its animation stay just for alpha-tested materials.
        EXPECT_EQ(data.features.hasFeature(MFT_DiffuseMap), c.alphaTest);
        EXPECT_EQ(data.features.hasFeature(MFT_TexAnim), c.alphaTest);
        // Exactly one of the two depth outputs is added: the plain one for paraboloids, the
        // eye-space one for every other type.
        EXPECT_EQ(data.features.hasFeature(MFT_DepthOut), c.paraboloid);
        EXPECT_EQ(data.features.hasFeature(MFT_EyeSpaceDepthOut), !c.paraboloid);
        EXPECT_EQ(data.features.hasFeature(MFT_IsSinglePassParaboloid), c.singlePass);

        MaterialFeatureData later;
        later.features.insert(MFT_DiffuseMap);
        ShadowMaterialHook::adjustFeatures(nullptr, 1, later, requested);
        // Stages after the first have nothing to add to a depth, so they are emptied completely.
        EXPECT_EQ(later.features.getCount(), 0u);
    }

    // An invalid source makes nothing; no slot answers then.
    ShadowMaterialHook hook;
    DefinitionOnlyMaterial invalid(nullptr);
    hook.buildFrom(&invalid);
    for (std::int32_t type = 0; type < ShadowType_Count; ++type)
        EXPECT_EQ(hook.materialFor(static_cast<ShadowType>(type)), nullptr);
    // A value past the last type must give null instead of indexing beyond the slots.
    EXPECT_EQ(hook.materialFor(static_cast<ShadowType>(200)), nullptr);
}

TEST(ShadowMaterialHook, SlotsPerShadowTypeFromTheSourceMaterial)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    Material material;
    MatInstance source(&material);
    MaterialFeatureSet features;
    features.setFeature(MFT_DiffuseMap, true);
    features.setFeature(MFT_UseInstancing, true);
    GFXVertexLayout layout;
    ASSERT_TRUE(source.init(features, &layout));

    ShadowMaterialHook hook;
    hook.buildFrom(&source);
    BaseMatInstance* spot = hook.materialFor(ShadowType_Spot);
    ASSERT_NE(spot, nullptr);
    // Types that draw alike share one instance: spot with parallel splits, and the single
    // paraboloid with the two-pass dual one.
    EXPECT_EQ(hook.materialFor(ShadowType_PSSM), spot);
    EXPECT_EQ(hook.materialFor(ShadowType_Paraboloid), hook.materialFor(ShadowType_DualParaboloid));
    EXPECT_EQ(spot->getMaterial(), &material);
    for (std::int32_t type = 0; type < ShadowType_Count; ++type)
    {
        BaseMatInstance* shadow = hook.materialFor(static_cast<ShadowType>(type));
        ASSERT_NE(shadow, nullptr) << type;
        // Instancing carries over where the source's built form has it.
        EXPECT_EQ(shadow->getRequestedFeatures().hasFeature(MFT_UseInstancing),
                  source.getFeatures().hasFeature(MFT_UseInstancing))
            << type;
        // The built instances are of the shadow class, not ordinary copies of the source.
        EXPECT_NE(dynamic_cast<ShadowMatInstance*>(shadow), nullptr) << type;
    }
    const MaterialFeatureSet& single =
        hook.materialFor(ShadowType_DualParaboloidSinglePass)->getRequestedFeatures();
    EXPECT_TRUE(single.hasFeature(MFT_ParaboloidVertTransform));
    EXPECT_TRUE(single.hasFeature(MFT_IsSinglePassParaboloid));
    // The paraboloid transform replaces the ordinary vertex transform; a material must not ask for
    // both.
    EXPECT_FALSE(single.hasFeature(MFT_VertTransform));
    // The cull mode depends on the type: none for the single-pass paraboloid, clockwise for the
    // cube map. It is set in the user state block of each shadow material, not in the source.
    EXPECT_EQ(hook.materialFor(ShadowType_DualParaboloidSinglePass)->getUserStateBlock()->cullMode,
              GFXCullNone);
    const MaterialFeatureSet& twoPass = hook.materialFor(ShadowType_DualParaboloid)->getRequestedFeatures();
    EXPECT_TRUE(twoPass.hasFeature(MFT_ParaboloidVertTransform));
    EXPECT_FALSE(twoPass.hasFeature(MFT_IsSinglePassParaboloid));
    EXPECT_EQ(hook.materialFor(ShadowType_CubeMap)->getUserStateBlock()->cullMode, GFXCullCW);
    EXPECT_TRUE(spot->getRequestedFeatures().hasFeature(MFT_VertTransform));

    // Instancing in the built form reaches every shadow material.
    Material plain;
    MaterialFeatureSet built;
    // Set in the built form only, so it shows that the hook reads getFeatures of the source and
    // not its request.
    built.setFeature(MFT_UseInstancing, true);
    built.setFeature(MFT_DiffuseMap, true);
    BuiltFormMaterial instanced(&plain, built);
    ShadowMaterialHook instancedHook;
    instancedHook.buildFrom(&instanced);
    for (std::int32_t type = 0; type < ShadowType_Count; ++type)
    {
        BaseMatInstance* shadow = instancedHook.materialFor(static_cast<ShadowType>(type));
        ASSERT_NE(shadow, nullptr) << type;
        EXPECT_TRUE(shadow->getRequestedFeatures().hasFeature(MFT_UseInstancing)) << type;
    }

    // The hook hangs on the instance through the map that asks for it.
    ShadowLight light(LightInfo::Spot);
    // The first request builds the hook and attaches it to the source instance. The light's other
    // map then finds the same hook and gets the same shadow material, so the work is done once per
    // instance.
    BaseMatInstance* asked = light.params->shadowMapFor(false)->shadowMaterialFor(&source);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(light.params->shadowMapFor(true)->shadowMaterialFor(&source), asked);
    EXPECT_NE(source.getHook(ShadowMaterialHook::Type), nullptr);
}

TEST(ShadowMaterialHook, CustomMaterialsDrawWithTheDefaultShadowMaterial)
{
    test::ScriptEngine engine;
    test::SimKernel kernel;
    CustomMaterial custom;
    MatInstance source(&custom);
    GFXVertexLayout layout;
    (void)source.init(MaterialFeatureSet(), &layout);
    // The rest of the test needs a valid source, because an invalid one would give null for a
    // reason that has nothing to do with the default material.
    if (!source.isValid())
        GTEST_SKIP() << "a custom material does not build here";
    {
        test::LogCapture log;
        ShadowMaterialHook missing;
        // Runs before the default material exists: the slot stays empty and the log names what was
        // looked for. Creating the material any earlier would hide this case.
        missing.buildFrom(&source);
        EXPECT_EQ(missing.materialFor(ShadowType_Spot), nullptr);
        EXPECT_TRUE(log.contains("MaterialManager: Unable to find material 'AL_DefaultShadowMaterial'"));
    }
    Con::evaluateText("singleton Material(AL_DefaultShadowMaterial) {};");
    auto* fallback = dynamic_cast<Material*>(Sim::lookupObject("AL_DefaultShadowMaterial"));
    ASSERT_NE(fallback, nullptr);
    ShadowMaterialHook hook;
    // A fresh hook is built now that the material can be found. It takes the default definition
    // instead of the custom one, as the last check shows.
    hook.buildFrom(&source);
    ASSERT_NE(hook.materialFor(ShadowType_Spot), nullptr);
    EXPECT_EQ(hook.materialFor(ShadowType_Spot)->getMaterial(), fallback);
}
