// A client rigid shape's impact sounds, played once on the null device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/shapes/rigidShape.h"
#include "qnr/shapes/staticShape.h"
#include "scene/sceneManager.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSystem.h"
#include "support/tsCollisionFixture.h"
#include "support/tsShapeFixture.h"

namespace
{
// Throws a client ghost at a static ground and counts the play-once sources in the sound system
// before and after each tick. The fixture puts its own scene in gClientSceneGraph for the length
// of the test and then restores the old one. Setup runs in order of dependence: sound device,
// description and profile, then the datablocks with their preload, then the shapes; deletion goes
// the other way, shapes before datablocks.
class RigidShapeSoundTest : public test::SFXSoundFixture
{
protected:
    // The body runs after the member initializers, so mScene already exists and the null default
    // cannot overwrite the saved pointer.
    RigidShapeSoundTest()
    {
        mSavedScene = gClientSceneGraph;
        gClientSceneGraph = &mScene;
    }
    // Restores the global before mScene is destroyed.
    ~RigidShapeSoundTest() override { gClientSceneGraph = mSavedScene; }

    SceneManager mScene{true};
    SceneManager* mSavedScene = nullptr;
};
} // namespace

TEST_F(RigidShapeSoundTest, AHardImpactPlaysItsSoundOnce)
{
    mFolder.write("rbox.dts",
                  test::collisionBoxShapeBytes(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    mFolder.write("rground.dts", test::collisionBoxShapeBytes(Point3F(-20, -20, -1), Point3F(20, 20, 0)));
    writeWav("bang.wav", 4410);
    ASSERT_TRUE(system().createDevice("Null", "", false, 8));
    Con::evaluateText("new SFXDescription(RigidBangDesc);");
    SFXProfile* bang = profile("RigidBang", "description = RigidBangDesc; filename = \"sfxsounds:/bang\";");
    ASSERT_NE(bang, nullptr);

    auto* data = new RigidShapeData();
    data->shapeName = StringTable::get().insert(mFolder.path("rbox.dts").c_str());
    data->dragForce = 0.01f;
    data->bodyRestitution = 0.0f;
    data->integration = 32;
    // The approach of 8 exceeds the hard threshold of 5 but not the soft one of 100.
    data->hardImpactSpeed = 5.0f;
    data->softImpactSpeed = 100.0f;
    data->sounds[RigidShapeData::HardImpactSound] = bang;
    ASSERT_TRUE(data->addToSim());
    String error;
    ASSERT_TRUE(data->preload(false, error)) << error.c_str();
    auto* groundData = new StaticShapeData();
    groundData->shapeName = StringTable::get().insert(mFolder.path("rground.dts").c_str());
    ASSERT_TRUE(groundData->addToSim());
    ASSERT_TRUE(groundData->preload(false, error)) << error.c_str();

    auto* ground = new StaticShape();
    ground->setNetFlags(ground->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(ground->setDataBlock(groundData));
    ASSERT_TRUE(ground->addToSim());
    ground->addToScene();

    auto* shape = new RigidShape();
    shape->setNetFlags(shape->getNetFlags() | NetObject::ClientGhost);
    ASSERT_TRUE(shape->setDataBlock(data));
    MatrixF at(true);
    // The box reaches 0.5 down, so its gap is 0.05. At speed 8 a tick of 0.032 s covers 0.256, so
    // contact comes within the first tick.
    at.setPosition(Point3F(0, 0, 0.55f));
    shape->setTransform(at);
    ASSERT_TRUE(shape->addToSim());
    shape->getBody().linearMomentum = Point3F(0, 0, -8.0f) * shape->getBody().mass;
    shape->getBody().deriveVelocities();
    // Without moves, a client shape is simulated only while it has prediction ticks left.
    shape->setPredictionTicks(5);

    const std::size_t before = system().getPlayOnceSources().size();
    shape->processTick(nullptr);
    // The approach was stopped.
    EXPECT_GT(shape->getVelocity().z, -1.0f) << shape->getPosition().z;
    EXPECT_EQ(system().getPlayOnceSources().size(), before + 1);
    // Resting on the ground, nothing more plays.
    shape->processTick(nullptr);
    EXPECT_EQ(system().getPlayOnceSources().size(), before + 1);

    shape->deleteObject();
    ground->deleteObject();
    groundData->deleteObject();
    data->deleteObject();
}
