// The ribbon: how its trail takes and drops points, the strip it builds
// (keyframes, texture coordinates, indices), what it submits, its fade after
// retirement, its registration rules and its datablock's network form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "console/sim/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stream/bitStream.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "qnr/fx/ribbon.h"
#include "renderInstance/renderBinTestSupport.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "scene/sceneTestSupport.h"
#include "support/gfxRecordingDevice.h"
#include "support/logCapture.h"

namespace
{
/// An instance that accepts any build and keeps the states it was given.
class RibbonMatInstance : public test::LoggingMatInstance
{
public:
    explicit RibbonMatInstance(std::vector<std::string>& log) : LoggingMatInstance(log, "ribbon") {}
    bool init(const MaterialFeatureSet&, const GFXVertexLayout* layout) override
    {
        // Only the layout is recorded. Returning true makes the ribbon take the instance as
        // usable, so nothing has to be compiled.
        builtLayout = layout;
        return true;
    }
    // Replaces the earlier description instead of merging with it, so a test sees the last one the
    // ribbon set.
    void addStateBlockDesc(const GFXStateBlockSpec& desc) override { states = desc; }

    GFXStateBlockSpec states;
    const GFXVertexLayout* builtLayout = nullptr;
};

class RibbonMaterial : public Material
{
public:
    explicit RibbonMaterial(std::vector<std::string>& log) : mLog(log) {}
    // Makes a new instance on each call, so the states of one ribbon do not show up in another.
    BaseMatInstance* createMatInstance() override { return new RibbonMatInstance(mLog); }

private:
    // Held by reference: the log belongs to the fixture, which deletes the material in TearDown
    // before the log is destroyed.
    std::vector<std::string>& mLog;
};

/// A recording device with the shader model materials need.
class ShaderModelDevice : public test::GFXRecordingDevice
{
public:
    float getPixelShaderVersion() const override { return mVersion; }
    void setPixelShaderVersion(float version) override { mVersion = version; }

private:
    // High enough for a ribbon to get its material. The registration test lowers it to 1.0 to see
    // the refusal.
    float mVersion = 3.0f;
};

// Ribbons are driven by hand here, with no node or connection. A test makes one with newRibbon(),
// feeds it through push(), and looks at the outcome through render() and vertices().
class RibbonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mCleanup = new SimGroup();
        mCleanup->assignName("ClientMissionCleanup");
        ASSERT_TRUE(mCleanup->addToSim());
        // Ribbons find their material by name when they register, so it must be in the sim before
        // the first newRibbon().
        mMaterial = new RibbonMaterial(mLog);
        mMaterial->assignName("ribbonTestMat");
        ASSERT_TRUE(mMaterial->addToSim());
        mData = new RibbonData();
        mData->ribbonMaterial = StringTable::get().insert("ribbonTestMat");
        mData->ribbonLength = 10;
        // The datablock's checks run at registration. Tests that change fields of mData later
        // reach a live ribbon without passing them.
        ASSERT_TRUE(mData->addToSim());
        mPass = new RenderPassManager;
        ASSERT_TRUE(mPass->addToSim());
        // The bin keeps the translucent instances it is given, which is how render() can return
        // what a ribbon submitted.
        mPass->addManager(mBin = new test::KeepingBin(RenderPassManager::RIT_Translucent));
    }
    void TearDown() override
    {
        mPass->clearFrame();
        mPass->deleteObject();
        // Ribbons sit in this group and refer to the datablock and the material, so the group goes
        // before both.
        mCleanup->deleteObject();
        mData->deleteObject();
        mMaterial->deleteObject();
    }

    // Returns a registered ribbon, or null if registration fails. The datablock is set first
    // because registration takes the material name from it. The caller ends the ribbon with
    // deleteObject(), or retires it.
    Ribbon* newRibbon(RibbonData* data = nullptr)
    {
        auto* ribbon = new Ribbon();
        EXPECT_TRUE(ribbon->onNewDataBlock(data ? data : mData, false));
        if (!ribbon->addToSim())
        {
            // A ribbon that failed to register is not in the sim, so it is deleted directly.
            delete ribbon;
            return nullptr;
        }
        return ribbon;
    }

    void push(Ribbon* ribbon, const Point3F& p) { ribbon->pushTrailPoint(p, MatrixF(true)); }

    /// One diffuse pass looking along +y from (0, -10, 5).
    std::vector<GeometryRenderInst*> render(Ribbon* ribbon, std::int32_t passType = SPT_Diffuse)
    {
        // The result holds only what this call submitted, so an empty vector means the ribbon drew
        // nothing.
        mBin->kept.clear();
        MatrixF transform(true);
        transform.setPosition(Point3F(0, -10, 5));
        ViewFrustum frustum;
        frustum.setFromFov(false, std::numbers::pi_v<float> / 2, 1.0f, 0.5f, 100.0f, transform);
        SceneRenderState state(gClientSceneGraph, passType,
                               SceneCameraView(RectI(0, 0, 100, 100), frustum, transform, transform), mPass);
        // This also builds the vertices when the trail has changed, so render() has to come before
        // vertices() unless a test calls buildGeometry() itself.
        ribbon->prepareRender(&state);
        return mBin->kept;
    }

    // Copies the strip out of the recording buffer, two vertices for each trail point. The result
    // is empty if the ribbon has no buffer yet, so callers check the size before they index.
    std::vector<RibbonVertex> vertices(const Ribbon* ribbon) const
    {
        std::vector<RibbonVertex> out;
        auto* buffer = dynamic_cast<test::RecordingVertexBuffer*>(ribbon->getVertexBuffer().getPointer());
        if (!buffer)
            return out;
        out.resize(buffer->bytes.size() / sizeof(RibbonVertex));
        std::memcpy(out.data(), buffer->bytes.data(), out.size() * sizeof(RibbonVertex));
        return out;
    }

    test::ScriptEngine mEngine;
    test::SimKernel mKernel;
    test::SceneManagers mScenes;
    ShaderModelDevice mDevice;
    MaterialManager mManager;
    std::vector<std::string> mLog;
    SimGroup* mCleanup = nullptr;
    RibbonMaterial* mMaterial = nullptr;
    RibbonData* mData = nullptr;
    RenderPassManager* mPass = nullptr;
    test::KeepingBin* mBin = nullptr;
};
} // namespace

TEST_F(RibbonTest, TheFirstPushHoldsOnePointAndTheSecondDrawsTwoTriangles)
{
    mData->segmentsPerUpdate = 3;
    Ribbon* ribbon = newRibbon();
    ASSERT_NE(ribbon, nullptr);
    // The ribbon joins the clean-up group by itself; newRibbon() does not add it.
    EXPECT_EQ(ribbon->getGroup(), mCleanup);
    EXPECT_TRUE(ribbon->isClientObject());
    EXPECT_FALSE(ribbon->isGhostable());
    // A single point has no segment, so it is held but nothing can be drawn from it.
    push(ribbon, Point3F(0, 0, 0));
    EXPECT_EQ(ribbon->getPoints().size(), 1u);
    EXPECT_TRUE(render(ribbon).empty());
    EXPECT_EQ(ribbon->getPosition(), Point3F(0, 0, 0));

    // Three segments per update fill the way in between.
    push(ribbon, Point3F(3, 0, 0));
    // The newest point comes first. The move from 0 to 3 is split in three, which puts points at 2
    // and 1 in between.
    const std::vector<Point3F> expected = {Point3F(3, 0, 0), Point3F(2, 0, 0), Point3F(1, 0, 0),
                                           Point3F(0, 0, 0)};
    EXPECT_EQ(ribbon->getPoints(), expected);
    EXPECT_EQ(ribbon->getPosition(), Point3F(3, 0, 0));

    // The datablock is shared, so this would also change the first ribbon, but that one gets no
    // more points.
    mData->segmentsPerUpdate = 1;
    Ribbon* pair = newRibbon();
    push(pair, Point3F(0, 0, 0));
    push(pair, Point3F(0, 2, 0));
    const std::vector<GeometryRenderInst*> drawn = render(pair);
    ASSERT_EQ(drawn.size(), 1u);
    // Two points give four vertices, and the one quad between them makes two triangles.
    EXPECT_EQ(drawn[0]->prim->numPrims, 2u);
    EXPECT_EQ(drawn[0]->prim->numVertices, 4u);
    EXPECT_EQ(drawn[0]->prim->type, GFXTriangleList);
    EXPECT_TRUE(drawn[0]->isTranslucent);
    EXPECT_EQ(drawn[0]->matInst, pair->getMaterialInstance());
    // From the camera at (0, -10, 5) to the head at (0, 2, 0).
    EXPECT_FLOAT_EQ(drawn[0]->sortDistSquared, 169.0f);
    // Drawing has built the strip, so it stays valid until the trail changes again.
    EXPECT_FALSE(pair->isGeometryDirty());
    // Only the diffuse pass draws.
    EXPECT_TRUE(render(pair, SPT_Reflect).empty());
    ribbon->deleteObject();
    pair->deleteObject();
}

TEST_F(RibbonTest, ANegativeSegmentCountKeepsOnlyTheFirstPoint)
{
    auto* data = new RibbonData();
    data->ribbonMaterial = mData->ribbonMaterial;
    data->ribbonLength = 10;
    data->segmentsPerUpdate = -2;
    // Registration accepts a negative segment count, so the trail code itself has to cope with it.
    ASSERT_TRUE(data->addToSim());
    Ribbon* ribbon = newRibbon(data);
    ASSERT_NE(ribbon, nullptr);
    for (int i = 0; i < 5; ++i)
        push(ribbon, Point3F(float(i), 0, 0));
    // The first push stores its point whatever the count is. Later pushes add none, yet the object
    // still moves to (4, 0, 0).
    EXPECT_EQ(ribbon->getPoints(), std::vector<Point3F>{Point3F(0, 0, 0)});
    EXPECT_EQ(ribbon->getPosition(), Point3F(4, 0, 0));
    EXPECT_TRUE(render(ribbon).empty());
    ribbon->deleteObject();
    data->deleteObject();
}

TEST_F(RibbonTest, ALengthOfTenHoldsElevenPointsAndCountsWhatItDrops)
{
    Ribbon* ribbon = newRibbon();
    for (int i = 0; i < 30; ++i)
    {
        push(ribbon, Point3F(float(i), 0, 0));
        // The push with i = 10 is the eleventh and fills the trail; from then on each new point
        // costs the oldest one.
        if (i >= 10)
        {
            EXPECT_EQ(ribbon->getPoints().size(), 11u) << i;
        }
    }
    // 30 points pushed less 11 held leaves 19. They lie 1 apart, so the dropped length is 19 as
    // well.
    EXPECT_EQ(ribbon->getDroppedCount(), 19u);
    EXPECT_FLOAT_EQ(ribbon->getTravelledDistance(), 19.0f);
    EXPECT_EQ(ribbon->excessSegmentCount(), 1u);

    // skipAmount 2: only every third call adds, and the limit is 10 / 3.
    mData->skipAmount = 2;
    Ribbon* skipping = newRibbon();
    for (int i = 0; i < 3; ++i)
        push(skipping, Point3F(float(i), 0, 0));
    // Three calls leave one point, while the position follows each call, including those that add
    // nothing.
    EXPECT_EQ(skipping->getPoints().size(), 1u);
    EXPECT_EQ(skipping->getPosition(), Point3F(2, 0, 0));
    for (int i = 3; i < 60; ++i)
        push(skipping, Point3F(float(i), 0, 0));
    // The division is in integers: 10 / 3 is 3, and a limit of 3 holds 4 points, just as 10 holds
    // 11.
    EXPECT_EQ(skipping->getPoints().size(), 4u);
    ribbon->deleteObject();
    skipping->deleteObject();
}

TEST_F(RibbonTest, KeyframesAndTextureCoordinatesAlongTheStrip)
{
    // Key positions run from 0 at the head, the newest point, to 1 at the oldest.
    mData->positions[0] = 0.0f;
    mData->positions[1] = 0.5f;
    mData->positions[2] = 1.0f;
    mData->sizes[0] = 1.0f;
    mData->sizes[1] = 3.0f;
    mData->sizes[2] = 0.0f;
    mData->colors[0] = ColorF(1, 0, 0, 1);
    mData->colors[1] = ColorF(0, 1, 0, 0.5f);
    mData->tileScale = 2.0f;
    Ribbon* ribbon = newRibbon();
    for (int i = 0; i <= 4; ++i)
        push(ribbon, Point3F(float(i), 0, 0));
    // Drawing builds the vertices that are read next.
    ASSERT_EQ(render(ribbon).size(), 1u);
    const std::vector<RibbonVertex> v = vertices(ribbon);
    ASSERT_EQ(v.size(), 10u);
    // Points at u = 0, 0.25, 0.5, 0.75 and 1; the camera sees the trail
    // from the side, so each pair lies size away on either side.
    const float sizes[] = {1.0f, 2.0f, 3.0f, 1.5f, 0.0f};
    // At u = 0.25 the size is halfway from 1 to 3, so 2, and the pair lies 4 apart. At u = 0.75 it
    // is halfway from 3 to 0, so 1.5, and the pair lies 3 apart.
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_NEAR((v[2 * k + 1].position - v[2 * k].position).length(), 2.0f * sizes[k], 1e-4f) << k;
        EXPECT_FLOAT_EQ(v[2 * k].texCoord1[0], float(k) / 4.0f);
        // This coordinate runs the other way, from tileScale at the head to 0 at the tail. For k =
        // 1 it is 0.75 * 2 = 1.5.
        EXPECT_FLOAT_EQ(v[2 * k].texCoord0[1], (1.0f - float(k) / 4.0f) * 2.0f);
        EXPECT_EQ(v[2 * k].texCoord0[0], 0.0f);
        EXPECT_EQ(v[2 * k + 1].texCoord0[0], 1.0f);
    }
    // The head is red; u = 0.25 is halfway to green at half alpha.
    EXPECT_EQ(v[0].color[0], 255);
    // Half of 255 is 127.5, which is rounded up to 128. The alpha of 0.75 gives 191.25 and so 191.
    EXPECT_EQ(v[2].color[0], 128);
    EXPECT_EQ(v[2].color[1], 128);
    EXPECT_EQ(v[2].color[3], 191);

    std::uint16_t indices[12] = {};
    // The second argument counts points, not segments: 3 points make 2 quads of 6 indices each.
    Ribbon::writeStripIndices(indices, 3);
    // Each quad is split along the diagonal its two triangles share, 1-2 in the first and 3-4 in
    // the second. The next quad starts two vertices on.
    const std::uint16_t expected[12] = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    EXPECT_TRUE(std::equal(indices, indices + 12, expected));
    ribbon->deleteObject();
}

// The strip keeps its width where the side vector is short: points a
// fraction of a millimetre apart, and a trail running straight at the
// camera, whose side vector is zero and turns up.
TEST_F(RibbonTest, DensePointsAndATrailAtTheCameraKeepTheStripsWidth)
{
    // Size 1 on either side makes a full width of 2.
    mData->sizes[0] = 1.0f;
    struct Case
    {
        const char* what;
        Point3F first;
        Point3F step;
        // The unit direction in which the strip must be wide. For the dense trail it is square to
        // both the x axis and the view line (0, -10, 5): (0, 5, 10) divided by its length.
        Point3F across;
    };
    // The camera of render() stands at (0, -10, 5).
    const Case cases[] = {
        {"dense", Point3F(0, 0, 0), Point3F(0.0004f, 0, 0), Point3F(0, 0.4472136f, 0.8944272f)},
        {"at the camera", Point3F(0, -8, 4), Point3F(0, 2, -1), Point3F(0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        Ribbon* ribbon = newRibbon();
        ASSERT_NE(ribbon, nullptr);
        for (int i = 0; i < 5; ++i)
            push(ribbon, c.first + c.step * float(i));
        ASSERT_EQ(render(ribbon).size(), 1u) << c.what;
        const std::vector<RibbonVertex> v = vertices(ribbon);
        ASSERT_EQ(v.size(), 10u) << c.what;
        for (int k = 0; k < 5; ++k)
        {
            const Point3F width = v[2 * k + 1].position - v[2 * k].position;
            // Only the line matters, not which vertex of the pair lies on which side, so the sign
            // is dropped.
            EXPECT_NEAR(std::fabs(mDot(width, c.across)), 2.0f, 1e-3f) << c.what << " " << k;
            // The width measures 2 along the expected direction, and its whole length is 2 as
            // well, so no part of it points anywhere else.
            EXPECT_NEAR(width.lenSquared(), 4.0f, 1e-3f) << c.what << " " << k;
        }
        ribbon->deleteObject();
    }
}

TEST_F(RibbonTest, EqualKeyPositionsAndFixedCoordinatesWithoutLengthStayFinite)
{
    RibbonData* data = new RibbonData();
    data->ribbonMaterial = StringTable::get().insert("ribbonTestMat");
    data->ribbonLength = 0;
    data->positions[0] = 0.0f;
    // With both keys at 0 the span between them is zero, and plain interpolation would divide by
    // it.
    data->positions[1] = 0.0f;
    data->sizes[0] = 1.0f;
    data->sizes[1] = 4.0f;
    data->fixedTexcoords = true;
    ASSERT_TRUE(data->addToSim());
    Ribbon* ribbon = newRibbon(data);
    // Building without a single point has to be harmless.
    ribbon->buildGeometry(Point3F(0, -10, 0));
    // Nothing: a length of 0 never holds two points.
    push(ribbon, Point3F(0, 0, 0));
    push(ribbon, Point3F(1, 0, 0));
    EXPECT_EQ(ribbon->getPoints().size(), 1u);
    // Raised for one push so that the trail can hold a second point, then set back, so that the
    // build has two points to place and a length of 0 to relate fixed coordinates to.
    data->ribbonLength = 4;
    push(ribbon, Point3F(2, 0, 0));
    data->ribbonLength = 0;
    ribbon->buildGeometry(Point3F(0, -10, 0));
    const std::vector<RibbonVertex> v = vertices(ribbon);
    ASSERT_EQ(v.size(), 4u);
    // The equal pair takes the later key: size 4 at the head.
    EXPECT_NEAR((v[1].position - v[0].position).length(), 8.0f, 1e-4f);
    // The coordinates still run from 1 at the head to 0 at the tail, with no NaN or infinity from
    // the zero length.
    EXPECT_FLOAT_EQ(v[0].texCoord0[1], 1.0f);
    EXPECT_FLOAT_EQ(v[2].texCoord0[1], 0.0f);
    ribbon->deleteObject();
    data->deleteObject();
}

TEST_F(RibbonTest, RetiredWithFadeOutItFadesOverItsStepsThenDeletesItself)
{
    mData->useFadeOut = true;
    mData->colors[0] = ColorF(1, 1, 1, 1);
    Ribbon* ribbon = newRibbon();
    push(ribbon, Point3F(0, 0, 0));
    push(ribbon, Point3F(1, 0, 0));
    // Watches the ribbon without owning it and turns null once it is deleted.
    SimObjectPtr<Ribbon> watch = ribbon;
    ribbon->retire();
    int ticks = 0;
    // The cap ends the loop if the fade never reaches 0; the tick count below would then fail.
    while (ribbon->getFadeValue() > 0.0f && ticks < 100)
    {
        // While any fade value is left the ribbon is still drawn, even though it takes no more
        // part in the effect that made it.
        EXPECT_EQ(render(ribbon).size(), 1u) << ticks;
        ribbon->processTick(nullptr);
        ++ticks;
    }
    EXPECT_EQ(ticks, 32);
    EXPECT_TRUE(render(ribbon).empty());
    // Reaching 0 only stops the drawing. Deletion waits for the next tick, and the object itself
    // goes when the sim runs the event.
    EXPECT_FALSE(ribbon->isDeletionScheduled());
    ribbon->processTick(nullptr);
    EXPECT_TRUE(ribbon->isDeletionScheduled());
    Sim::advanceTime(1);
    EXPECT_EQ(watch.getPointer(), nullptr);

    // Without a fade it stops drawing at once and goes on the next tick.
    mData->useFadeOut = false;
    // It has to be drawn once before retirement, or the empty results afterwards would prove
    // nothing.
    Ribbon* plain = newRibbon();
    push(plain, Point3F(0, 0, 0));
    push(plain, Point3F(1, 0, 0));
    EXPECT_EQ(render(plain).size(), 1u);
    SimObjectPtr<Ribbon> plainWatch = plain;
    plain->retire();
    EXPECT_TRUE(render(plain).empty());
    plain->processTick(nullptr);
    EXPECT_TRUE(render(plain).empty());
    Sim::advanceTime(1);
    EXPECT_EQ(plainWatch.getPointer(), nullptr);
}

TEST_F(RibbonTest, RegistrationNeedsTheCleanupGroupAndWarnsOfAMissingMaterial)
{
    test::LogCapture log;
    RibbonData* bare = new RibbonData();
    bare->ribbonMaterial = StringTable::get().insert("noSuchRibbonMat");
    ASSERT_TRUE(bare->addToSim());
    Ribbon* ribbon = newRibbon(bare);
    // A material that cannot be found does not stop registration. The ribbon exists and takes
    // points, but it never draws.
    ASSERT_NE(ribbon, nullptr);
    EXPECT_EQ(ribbon->getMaterialInstance(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Invalid Material name: noSuchRibbonMat: for Ribbon"));
    push(ribbon, Point3F(0, 0, 0));
    push(ribbon, Point3F(1, 0, 0));
    EXPECT_TRUE(render(ribbon).empty());
    ribbon->deleteObject();

    Ribbon* made = newRibbon();
    // The cast shows that the instance came from the test material and gives access to what it
    // recorded.
    auto* instance = dynamic_cast<RibbonMatInstance*>(made->getMaterialInstance());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->builtLayout, Ribbon::getVertexLayout());
    EXPECT_TRUE(instance->states.blendDefined && instance->states.blendEnable);
    EXPECT_EQ(instance->states.blendSrc, GFXBlendSrcAlpha);
    // The strip turns with the camera and can show either side, so neither may be culled.
    EXPECT_EQ(instance->states.cullMode, GFXCullNone);
    EXPECT_FALSE(instance->states.zWriteEnable);
    // V runs along the trail and goes beyond 1 when tileScale does, so it has to wrap. U runs only
    // from 0 to 1 across the strip and is clamped.
    EXPECT_EQ(instance->states.samplers[0].addressModeV, GFXAddressWrap);
    EXPECT_EQ(instance->states.samplers[0].addressModeU, GFXAddressClamp);
    made->deleteObject();

    // A device below shader model 1.1 gets no material.
    mDevice.setPixelShaderVersion(1.0f);
    Ribbon* old = newRibbon();
    // Registration still succeeds, and the warning is the same as for an unknown name although the
    // material exists.
    EXPECT_EQ(old->getMaterialInstance(), nullptr);
    EXPECT_TRUE(log.contains(ConsoleLogEntry::Warning, "Invalid Material name: ribbonTestMat: for Ribbon"));
    old->deleteObject();

    // Without a datablock the ribbon is refused before registration is even tried.
    EXPECT_FALSE(Ribbon().onNewDataBlock(nullptr, false));
    mCleanup->deleteObject();
    // The new group has no name and is not registered, so the ribbon finds no clean-up group and
    // newRibbon() returns null.
    mCleanup = new SimGroup();
    EXPECT_EQ(newRibbon(), nullptr);
    // Registered after all, so that TearDown can delete it like the group it replaces.
    ASSERT_TRUE(mCleanup->addToSim());
    bare->deleteObject();
}

TEST_F(RibbonTest, TheDatablockRefusesTrailsItCannotIndexAndSendsNoSkipAmount)
{
    const struct
    {
        // The limit on the trail length divides by skipAmount + 1, so -1 would divide by zero
        // while -2 does not. Length and segments count together: 32766 + 1 just fits, 32767 + 1
        // does not. With two vertices per point, 32767 points end at index 65533, within 16 bits.
        std::int32_t length, segments, skip;
        bool accepted;
        const char* refusal;
    } cases[] = {{10, 1, 0, true, nullptr},
                 {-1, 1, 0, false, "ribbonLength must not be negative"},
                 {10, -1, 0, true, nullptr},
                 {10, 1, -1, false, "skipAmount must not be -1"},
                 {10, 1, -2, true, nullptr},
                 {32766, 1, 0, true, nullptr},
                 {32767, 1, 0, false, "ribbonLength + segmentsPerUpdate must not exceed 32767"}};
    for (const auto& c : cases)
    {
        auto* data = new RibbonData();
        data->ribbonLength = c.length;
        data->segmentsPerUpdate = c.segments;
        data->skipAmount = c.skip;
        test::LogCapture log;
        EXPECT_EQ(data->addToSim(), c.accepted) << c.length << " " << c.segments << " " << c.skip;
        if (c.refusal)
        {
            EXPECT_TRUE(log.contains(ConsoleLogEntry::Error,
                                     String::format("RibbonData()::onAdd: %s", c.refusal).c_str()))
                << c.refusal;
        }
        else
        {
            // An accepted datablock registers without any message at all.
            EXPECT_TRUE(log.lines().empty()) << c.length << " " << c.segments << " " << c.skip;
        }
        // An object that was refused never entered the sim, so it is deleted directly; a
        // registered one has to go through deleteObject().
        if (data->isProperlyAdded())
            data->deleteObject();
        else
            delete data;
    }

    // Never registered, so the checks at registration do not apply and any value can be put on the
    // wire.
    RibbonData source;
    source.skipAmount = 4;
    source.ribbonLength = 7;
    source.colors[2] = ColorF(0.5f, 0.25f, 1, 1);
    source.useFadeOut = true;
    source.ribbonMaterial = StringTable::get().insert("ribbonWireMat");
    source.tileScale = std::nanf("");
    std::uint8_t buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    source.packData(&out);
    RibbonData copy;
    BitStream in(buffer, sizeof(buffer));
    copy.unpackData(&in);
    // Both sides must use the same number of bits, or whatever follows in the stream would be read
    // out of place.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    // skipAmount is not sent, so the copy keeps its default instead of the 4 set above.
    EXPECT_EQ(copy.skipAmount, 0);
    EXPECT_EQ(copy.ribbonLength, 7);
    EXPECT_TRUE(copy.useFadeOut);
    EXPECT_STREQ(copy.ribbonMaterial.c_str(), "ribbonWireMat");
    // The NaN does not survive: the receiver falls back to 1.
    EXPECT_EQ(copy.tileScale, 1.0f);
    // Colours travel with 8 bits a channel: 0.25 * 255 = 63.75 arrives as 64.
    EXPECT_NEAR(copy.colors[2].green, 64.0f / 255.0f, 1e-6f);

    // A received copy keeps its trail within what 16-bit indices reach,
    // whatever the sender claims.
    const struct
    {
        // The length is brought into range first and the segments get what is left: 40000 with 1
        // becomes the maximum with 0. A negative length becomes 0, but a negative segment count is
        // kept, as it adds no points.
        std::int32_t length, segments, keptLength, keptSegments;
    } sent[] = {{7, 1000000000, 7, RibbonData::MaxTrailPoints - 7},
                {-5, 2, 0, 2},
                {7, -3, 7, -3},
                {40000, 1, RibbonData::MaxTrailPoints, 0}};
    for (const auto& c : sent)
    {
        source.ribbonLength = c.length;
        source.segmentsPerUpdate = c.segments;
        // A new stream starts again at the front of the shared buffer.
        BitStream hostileOut(buffer, sizeof(buffer));
        source.packData(&hostileOut);
        RibbonData received;
        BitStream hostileIn(buffer, sizeof(buffer));
        test::LogCapture log;
        received.unpackData(&hostileIn);
        EXPECT_EQ(received.ribbonLength, c.keptLength) << c.length;
        EXPECT_EQ(received.segmentsPerUpdate, c.keptSegments) << c.length;
        // The warning must come exactly when a value was changed, and it names the values as sent,
        // not as kept. The pair 7 and -3 passes silently.
        const bool clamped = c.length != c.keptLength || c.segments != c.keptSegments;
        EXPECT_EQ(
            log.contains(ConsoleLogEntry::Warning,
                         String::format("RibbonData::unpackData: ribbonLength %d and segmentsPerUpdate "
                                        "%d do not fit 0 to 32767 points, clamped",
                                        c.length, c.segments)
                             .c_str()),
            clamped)
            << c.length;
    }
}
