// The sounds of the weather on the null device: a strike plays its sound
// once at the strike point, a near thunder plays at once, and rain keeps
// its looping source for as long as it exists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/runtime/consoleEval.h"
#include "math/mRandom.h"
#include "qnr/fx/lightning.h"
#include "qnr/fx/precipitation.h"
#include "qnr/gamebase/gameBaseTestSupport.h"
#include "qnr/gamebase/gameConnection.h"
#include "scene/sceneTestSupport.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxSystem.h"

namespace
{
// Counts the sound system's sources before and after a weather effect acts, on a device that needs
// no audio hardware. The constructor writes one wave file and builds two profiles on it, one
// played once and one looping. The strike test hands an event directly to a lightning object; the
// rain test registers and deletes a client-side precipitation.
class WeatherSoundTest : public test::SFXSoundFixture
{
protected:
    WeatherSoundTest()
    {
        writeWav("thunder.wav", 4410);
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        // Has to exist before the rain profile below, which refers to it by name and takes its
        // looping from it.
        Con::evaluateText("new SFXDescription(WeatherTestDesc) { isLooping = true; };");
        mShort = profile("WeatherTestBoom", "filename = \"sfxsounds:/thunder\";");
        mLoop =
            profile("WeatherTestRain", "filename = \"sfxsounds:/thunder\"; description = WeatherTestDesc;");
    }

    class ClientPrecipitation : public Precipitation
    {
    public:
        // No connection creates this object, so the flag that makes it a client-side one is set
        // here, before it is registered.
        ClientPrecipitation() { mNetFlags |= ClientGhost; }
    };

    test::SceneManagers mScenes;
    SFXProfile* mShort = nullptr;
    SFXProfile* mLoop = nullptr;
};
} // namespace

TEST_F(WeatherSoundTest, AStrikePlaysItsSoundOnceAndANearThunderAtOnce)
{
    test::GamePair pair;
    ASSERT_TRUE(pair.connect());
    auto* camera = new test::TestControlObject;
    ASSERT_TRUE(camera->addToSim());
    pair.client->setCameraObject(camera);

    auto* data = new LightningData;
    data->strikeSound = mShort;
    // Slots 0 to 2 stay empty on purpose; preload() has to close the gap.
    data->thunderSounds[3] = mShort;
    ASSERT_TRUE(data->addToSim());
    String error;
    ASSERT_TRUE(data->preload(false, error));
    EXPECT_EQ(data->numThunders, 1u);
    EXPECT_EQ(data->thunderSounds[0].getPointer(), mShort) << "filled slots move to the front";

    Lightning lightning;
    ASSERT_TRUE(lightning.onNewDataBlock(data, false));
    // The area is 1 x 1 around the origin: the camera (near x 1) is close.
    lightning.setScale(Point3F(1, 1, 300));
    // Only the difference from this count matters, whatever was playing before.
    const std::size_t before = system().getPlayOnceSources().size();
    LightningStrikeEvent event;
    event.mStart = Point2F(0.5f, 0.5f);
    setGlobalRandomSeed(9);
    lightning.processStrikeEvent(&event);
    EXPECT_EQ(system().getPlayOnceSources().size(), before + 2) << "strike and thunder";
    // A thunder that is due later would wait in this list; the near one has played already, so the
    // list is empty.
    EXPECT_EQ(lightning.getThunders(), nullptr);

    // The connection lets go of the camera before the camera is deleted.
    pair.client->clearCameraObject();
    camera->deleteObject();
    data->deleteObject();
}

TEST_F(WeatherSoundTest, RainKeepsALoopingSourceWhileItExists)
{
    auto* data = new PrecipitationData;
    data->soundProfile = mLoop;
    ASSERT_TRUE(data->addToSim());
    const std::size_t sounds = system().getSounds().size();
    auto* rain = new ClientPrecipitation;
    rain->numDrops = 4;
    ASSERT_TRUE(rain->onNewDataBlock(data, false));
    ASSERT_TRUE(rain->addToSim());
    ASSERT_EQ(system().getSounds().size(), sounds + 1);
    EXPECT_TRUE(system().getSounds().last()->isPlaying());
    rain->deleteObject();
    // Deleting the rain also removes its source, so the count returns to where it began.
    EXPECT_EQ(system().getSounds().size(), sounds);
    data->deleteObject();
}
