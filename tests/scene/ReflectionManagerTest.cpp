// Reflector scores and the budgeted walk of the reflection manager, timed by
// a hand-driven timer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/runtime/consolePaths.h"
#include "core/mountSystem.h"
#include "gfx/gfxDevice.h"
#include "gfx/screenShot.h"
#include "materials/material.h"
#include "materials/materialFeatureTypes.h"
#include "materials/reflectionMatInstance.h"
#include "platform/posixVolume.h"
#include "scene/reflectionManager.h"
#include "scene/reflector.h"
#include "scene/sceneTestSupport.h"
#include "support/tempFolder.h"

namespace
{
// The manager takes ownership of its timer, so the reading is fetched through a pointer to a
// number the test keeps and can change between updates. reset() does nothing, which leaves the
// reading at what the test last set.
class FakeTimer : public PlatformTimer
{
public:
    explicit FakeTimer(const std::uint32_t* reading) : mReading(reading) {}
    std::uint32_t getElapsedMs() override { return *mReading; }
    void reset() override {}

private:
    const std::uint32_t* mReading;
};

/// A reflector whose score is fixed by the test and whose updates are logged.
class FixedReflector : public ReflectorBase
{
public:
    // The log is shared between reflectors and not owned, so it must outlive them. Its order is
    // the order of their updates.
    FixedReflector(std::string name, float score, std::vector<std::string>* log)
        : mName(std::move(name)), mFixed(score), mLog(log)
    {
    }
    // The score is stored in the base as well as returned, so both ways of reading it agree. A NaN
    // passes through unchanged.
    float calcScore(const ReflectParams&) override
    {
        setScore(mFixed);
        return mFixed;
    }
    void updateReflection(const ReflectParams&) override { mLog->push_back(mName); }

private:
    std::string mName;
    float mFixed;
    std::vector<std::string>* mLog;
};

class ReflectionManagerTest : public ::testing::Test
{
protected:
    // The limit is static and outlives the fixture, so a test that sets it to 0 would otherwise
    // change the budget of the tests after it.
    void TearDown() override { ReflectionManager::smFrameLimitMs = 10; }

    // Declared before the manager because the timer keeps its address. Members are destroyed in
    // reverse order, so the number outlives the timer.
    std::uint32_t mElapsed = 0;
    ReflectionManager mManager{std::make_unique<FakeTimer>(&mElapsed)};
    // Both boxes are ten units from the origin, well inside the far distance of 100 used below, so
    // only their side of the camera tells them apart.
    test::BoxSceneObject mInView{Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, 10, 0), StaticShapeObjectType};
    test::BoxSceneObject mBehind{Box3F(-1, -1, -1, 1, 1, 1), Point3F(0, -10, 0), StaticShapeObjectType};
};
} // namespace

TEST_F(ReflectionManagerTest, ScoresGrowWithTimeSinceTheLastUpdate)
{
    ASSERT_EQ(ReflectionManager::get(), &mManager);
    ReflectParams params;
    params.culler.setFromFov(false, 1.5f, 1.0f, 0.1f, 100.0f, MatrixF(true));
    // A new reflector has 0 as its last update, so 30 ms have passed in each case. With a rate of
    // 60 the sum is 30 / 60 - 1 = -0.5, which must come out as 0 and not as a negative score.
    params.startOfUpdateMs = 30;
    const struct
    {
        float priority;
        std::int32_t maxRateMs;
        bool inView;
        float score;
    } cases[] = {
        {-1.0f, 15, true, 1000.0f}, // every frame
        {1.0f, 15, true, 1.0f},     // 30 / 15 - 1
        {2.0f, 15, true, 2.0f},     // times the priority
        {1.0f, 0, true, 29.0f},     // a rate of 0 acts as 1
        {1.0f, 60, true, 0.0f},     // not yet due
        {-1.0f, 15, false, 0.0f},   // out of view
    };
    for (const auto& c : cases)
    {
        ReflectorDesc desc;
        desc.mPriority = c.priority;
        desc.mMaxRateMs = c.maxRateMs;
        // Without occlusion queries the score rests on view, time and priority alone.
        desc.mUseOcclusionQuery = false;
        ReflectorBase reflector;
        EXPECT_EQ(reflector.calcScore(params), 0.0f); // not registered
        reflector.registerReflector(c.inView ? &mInView : &mBehind, &desc);
        EXPECT_FLOAT_EQ(reflector.calcScore(params), c.score) << c.priority << " " << c.maxRateMs;
    }
    // Nothing unregistered the reflectors by hand; going out of scope at the end of each pass of
    // the loop must have taken them off the list.
    EXPECT_TRUE(mManager.getReflectors().empty());
}

TEST_F(ReflectionManagerTest, TheWalkUpdatesBestFirstWithinTheBudget)
{
    std::vector<std::string> log;
    FixedReflector low("low", 2.0f, &log), always("always", 1000.0f, &log), high("high", 3.0f, &log),
        zero("zero", 0.0f, &log), broken("nan", std::numeric_limits<float>::quiet_NaN(), &log);
    ReflectorDesc desc;
    // Registered out of score order, so the order in the log can only come from the manager's
    // sorting.
    for (FixedReflector* r : {&low, &always, &zero, &broken, &high})
        r->registerReflector(&mInView, &desc);
    ASSERT_EQ(mManager.getReflectors().size(), 5u);
    ReflectionCameraQuery query;

    // A 0 ms budget: a reflector scoring 1000 never ends the walk, the first
    // other positive one is still updated and then ends it.
    ReflectionManager::smFrameLimitMs = 0;
    // A reading of 1 is already past the limit of 0, so the walk ends at the first chance: after
    // "high", before "low" is reached.
    mElapsed = 1;
    mManager.update(1.0f, Point2I(100, 100), query, 500);
    EXPECT_EQ(log, (std::vector<std::string>{"always", "high"}));
    // The override of updateReflection() only writes to the log, so this time, the last argument
    // of update(), is stamped outside it.
    EXPECT_EQ(always.getLastUpdateMs(), 500u);
    EXPECT_EQ(low.getLastUpdateMs(), 0u);

    // While the timer still reads 0 every positive scorer updates; zero and
    // NaN scores never do.
    log.clear();
    mElapsed = 0;
    mManager.update(1.0f, Point2I(100, 100), query, 600);
    EXPECT_EQ(log, (std::vector<std::string>{"always", "high", "low"}));

    high.unregisterReflector();
    EXPECT_EQ(mManager.getReflectors().size(), 4u);
}

TEST_F(ReflectionManagerTest, ATiledScreenShotUpdatesEveryReflectorPastTheBudget)
{
    Con::initScriptEngine();
    // Saved before the drives are mounted, so that the end of the test can put the working
    // directory back.
    const Quenor::Path savedCwd = Quenor::FS::getMountSystem().getCwd();
    const std::filesystem::path folder = test::freshFolder("reflect_tiles");
    Platform::mountDrives();
    Con::setUserDataPathForTesting(folder.string().c_str());
    auto* shot = new ScreenShot();
    ScreenShot::install(shot);
    shot->setPending("shots/reflect", "PNG", 2, 0.0f);
    // Without a pending shot the budget would hold: at 5 ms against a limit of 0 only "high" would
    // be updated and the log below would not match.
    ASSERT_TRUE(shot->isPending());

    std::vector<std::string> log;
    FixedReflector low("low", 2.0f, &log), high("high", 3.0f, &log), zero("zero", 0.0f, &log);
    ReflectorDesc desc;
    for (FixedReflector* r : {&low, &zero, &high})
        r->registerReflector(&mInView, &desc);
    ReflectionManager::smFrameLimitMs = 0;
    mElapsed = 5;
    ReflectionCameraQuery query;
    mManager.update(1.0f, Point2I(100, 100), query, 700);
    // Each tile of the capture shows the same reflections: none is left out.
    EXPECT_EQ(log, (std::vector<std::string>{"high", "low", "zero"}));
    EXPECT_EQ(zero.getLastUpdateMs(), 700u);

    // The installed shot, the data path, the mounted root and the working directory are shared by
    // the whole process, so each is put back for later tests. The folder is removed only after the
    // data path has stopped pointing into it.
    ScreenShot::uninstall(shot);
    Con::setUserDataPathForTesting(nullptr);
    Quenor::FS::getMountSystem().unmountRoot(String("C"));
    Quenor::FS::getMountSystem().setCwd(savedCwd);
    std::filesystem::remove_all(folder);
    Con::shutdownScriptEngine();
}

TEST_F(ReflectionManagerTest, TheReflectionVariantKeepsTheOwnersObjectAndMacros)
{
    // Without a device instances build their fixed-function form.
    ASSERT_EQ(GFXDevice::get(), nullptr);
    Material material;
    MatInstance base(&material);
    int owner = 0;
    // The object and the macro are attached to the base before the variant is asked for, since the
    // variant must carry them over. The int serves only as an address to compare.
    base.setUserObject(&owner);
    base.addShaderMacro("GRASS_WIND", "1");
    MaterialFeatureSet features;
    features.setFeature(MFT_DiffuseMap, true);
    const auto* layout = reinterpret_cast<const GFXVertexLayout*>(&features);
    ASSERT_TRUE(base.init(features, layout));

    auto* variant = dynamic_cast<ReflectionMatInstance*>(mManager.getReflectionMaterial(&base));
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->getUserObject(), &owner);
    ASSERT_EQ(variant->getUserMacros().size(), 1u);
    EXPECT_STREQ(variant->getUserMacros()[0].name.c_str(), "GRASS_WIND");
    EXPECT_STREQ(variant->getUserMacros()[0].value.c_str(), "1");
}
