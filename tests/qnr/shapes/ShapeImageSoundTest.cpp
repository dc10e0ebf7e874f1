// State sounds of an image on a client, on the null sound device.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxTrack.h"
#include "support/tsShapeFixture.h"
#include "ts/tsShape.h"

namespace
{
// Checks the sounds that image states and sound slots start on a client shape, with a Null device
// in place of real output. SoundCarrier marks itself a ghost, and the fixture writes the wave file
// and the model that images and scripts name by an sfxsounds: path. Each test creates a profile in
// script, finds it again by name and gives it to an image state or a sound slot. The carrier then
// enters states, advances time or ticks, and the slot shows which sources it still holds.
class SoundCarrier : public ShapeBase
{
public:
    // Set in the constructor, so the shape is already a client ghost when it is registered and
    // mounts an image.
    SoundCarrier() { mNetFlags |= ClientGhost; }
};

class ShapeImageSoundTest : public test::SFXSoundFixture
{
protected:
    ShapeImageSoundTest()
    {
        writeWav("shot.wav", 44100);
        // EXPECT and not ASSERT, because a fatal ASSERT returns from the function, which does not
        // compile in a constructor.
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        std::unique_ptr<TSShape> shape = test::makeSampleShape();
        const std::vector<std::uint8_t> bytes = test::writeShapeBytes(*shape);
        mFolder.write("gun.dts", std::string(bytes.begin(), bytes.end()));
    }
};
} // namespace

TEST_F(ShapeImageSoundTest, TheConcurrencyLimitStopsTheOldestSound)
{
    Con::evaluateText(
        "new SFXDescription(SbImgShotDesc) { is3D = false; };"
        "new SFXProfile(SbImgShot) { description = SbImgShotDesc; filename = \"sfxsounds:/shot\"; };");
    auto* shot = dynamic_cast<SFXTrack*>(Sim::lookupObject("SbImgShot"));
    ASSERT_NE(shot, nullptr);
    auto* image = new ShapeBaseImageData();
    image->shapeName[0] = StringTable::get().insert("sfxsounds:/gun.dts", true);
    image->maxConcurrentSounds = 1;
    image->fieldStateName[0] = StringTable::get().insert("Idle", true);
    image->fieldStateName[1] = StringTable::get().insert("Shoot", true);
    image->fieldSound[1] = shot;
    image->fieldTimeoutValue[1] = 1.0f;
    ASSERT_TRUE(image->addToSim(200));
    String error;
    ASSERT_TRUE(image->preload(false, error)) << error.c_str();
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(201));
    auto* carrier = new SoundCarrier();
    ASSERT_TRUE(carrier->setDataBlock(data));
    ASSERT_TRUE(carrier->addToSim());
    ASSERT_TRUE(carrier->mountImage(image, 0, true, NetStringRef()));
    // Held by reference, so the checks below read the slot as it is after each step.
    const MountedImage& slot = carrier->getImageSlot(0);
    EXPECT_TRUE(slot.stateSounds.empty());
    // The list may hold one entry more than the limit: with a limit of 1 the counts are 1, 2 and
    // 2, so the third shot replaces an entry where an unlimited list would grow to 3.
    for (std::size_t expected : {1u, 2u, 2u})
    {
        // State 0 has no sound, so a round adds only the one started on entering state 1.
        carrier->enterImageState(0, 0, true);
        carrier->enterImageState(0, 1, true);
        EXPECT_EQ(slot.stateSounds.size(), expected);
    }
    carrier->deleteObject();
    data->deleteObject();
    image->deleteObject();
}

TEST_F(ShapeImageSoundTest, AClientImageTimesOutAndReleasesItsSoundOnFramesAlone)
{
    writeWav("click.wav", 4410); // 100 ms
    Con::evaluateText(
        "new SFXDescription(SbImgClickDesc) { is3D = false; };"
        "new SFXProfile(SbImgClick) { description = SbImgClickDesc; filename = \"sfxsounds:/click\"; };");
    auto* click = dynamic_cast<SFXTrack*>(Sim::lookupObject("SbImgClick"));
    ASSERT_NE(click, nullptr);
    auto* image = new ShapeBaseImageData();
    image->shapeName[0] = StringTable::get().insert("sfxsounds:/gun.dts", true);
    image->fieldStateName[0] = StringTable::get().insert("Ready", true);
    image->fieldTimeoutValue[0] = 0.1f;
    image->fieldWaitForTimeout[0] = true;
    image->fieldTransition[ShapeBaseImageData::OnTimeout][0] = StringTable::get().insert("Click", true);
    image->fieldStateName[1] = StringTable::get().insert("Click", true);
    image->fieldSound[1] = click;
    ASSERT_TRUE(image->addToSim(202));
    String error;
    ASSERT_TRUE(image->preload(false, error)) << error.c_str();
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(203));
    auto* carrier = new SoundCarrier();
    ASSERT_TRUE(carrier->setDataBlock(data));
    ASSERT_TRUE(carrier->addToSim());
    ASSERT_TRUE(carrier->mountImage(image, 0, true, NetStringRef()));
    const MountedImage& slot = carrier->getImageSlot(0);
    ASSERT_EQ(slot.state, 0);

    carrier->advanceTime(0.06f);
    EXPECT_EQ(slot.state, 0);
    // The first 0.06 s falls short of the 0.1 s timeout; the second makes 0.12 s and moves the
    // image to Click. No tick is run, so the frames alone must count the time.
    carrier->advanceTime(0.06f);
    EXPECT_EQ(slot.state, 1);
    EXPECT_EQ(slot.stateSounds.size(), 1u);
    // The sound plays out and its source goes with the next frame after.
    Platform::advanceTime(200);
    // The 200 ms on the platform clock outlast the 100 ms of click.wav. The shape drops the
    // finished source only in its own frame update, so both clocks have to move.
    carrier->advanceTime(0.2f);
    EXPECT_TRUE(slot.stateSounds.empty());
    carrier->deleteObject();
    data->deleteObject();
    image->deleteObject();
}

TEST_F(ShapeImageSoundTest, ASlotSoundDeletedByTheSoundSystemLeavesTheShapeSafe)
{
    // A looping slot sound whose track goes away while it plays: the sound
    // system deletes the source with it. The shape that started it still
    // moves, stops and removes its slot without touching the deleted source.
    Con::evaluateText("new SFXDescription(SbSlotHumDesc) { is3D = false; isLooping = true; };"
                      "new SFXProfile(SbSlotHum) { description = SbSlotHumDesc; filename = \"sfxsounds:/shot\"; };");
    auto* hum = dynamic_cast<SFXTrack*>(Sim::lookupObject("SbSlotHum"));
    ASSERT_NE(hum, nullptr);
    auto* data = new ShapeBaseData();
    ASSERT_TRUE(data->addToSim(204));
    for (const bool stopFirst : {true, false})
    {
        SCOPED_TRACE(stopFirst ? "stopped" : "removed");
        // The first round deletes the profile and clears the pointer, so the second makes a new
        // one under the same name. The description was not deleted and is used again.
        if (!hum)
        {
            Con::evaluateText("new SFXProfile(SbSlotHum) { description = SbSlotHumDesc; "
                              "filename = \"sfxsounds:/shot\"; };");
            hum = dynamic_cast<SFXTrack*>(Sim::lookupObject("SbSlotHum"));
            ASSERT_NE(hum, nullptr);
        }
        auto* carrier = new SoundCarrier();
        ASSERT_TRUE(carrier->setDataBlock(data));
        ASSERT_TRUE(carrier->addToSim());
        carrier->playSlotSound(0, hum);
        ASSERT_TRUE(carrier->getSoundSlot(0).source);

        hum->deleteObject();
        hum = nullptr;
        Sim::advanceTime(32);
        // The slot's reference empties itself once the source is gone; the shape has done nothing
        // yet to clear it.
        EXPECT_FALSE(carrier->getSoundSlot(0).source);
        carrier->processTick(nullptr);
        // One round stops the emptied slot by hand, the other leaves it to the removal of the
        // shape.
        if (stopFirst)
            carrier->stopSlotSound(0);
        carrier->deleteObject();
    }
    data->deleteObject();
}
