// The ambience stack: one sound per stacked ambience and its hand-over, the
// fade-out and resume of a left space, the reverb and factors of the topmost
// environment, and the states the entries hold.
#include <gtest/gtest.h>

#include <string>

#include "console/runtime/consoleEval.h"
#include "sfx/sfxAmbience.h"
#include "sfx/sfxAmbientManager.h"
#include "sfx/sfxSoundFixture.h"

namespace
{
// Runs the ambience stack on a "Null" device, with ambiences, profiles and environments declared
// through script text. Each test inserts entries into the stack or removes them, lets the manager
// update and then reads back the entries, the system's sounds or its global reverb and factors.
// The stack starts with one bottom entry, which holds the global ambience, so the tests insert
// from position 1 upwards. Many checks stand between a change and the next update, because part of
// the work is expected inside insert() and remove() themselves.
class SFXAmbientManagerTest : public test::SFXSoundFixture
{
protected:
    SFXAmbientManagerTest()
    {
        writeWav("hum.wav", 44100);
        // A constructor cannot use ASSERT_TRUE, which returns from its function, so a failed
        // device creation is reported here and the test still runs.
        EXPECT_TRUE(system().createDevice("Null", "", false, 8));
        // The description comes first because both profiles refer to it by name. Looping keeps the
        // hum from ending by itself, and the fade-out time gives a removed entry a phase in which
        // it can still be resumed.
        Con::evaluateText(
            "new SFXDescription(StackHumDesc) { isLooping = true; is3D = false; fadeOutTime = 1; };"
            "new SFXProfile(StackHum) { description = StackHumDesc; "
            "filename = \"sfxsounds:/hum\"; };"
            "new SFXProfile(StackBuzz) { description = StackHumDesc; "
            "filename = \"sfxsounds:/hum\"; };");
    }

    SFXAmbientManager& stack() { return *system().getAmbientManager(); }

    // The fields are pasted into the datablock body, so each must bring its own semicolon. The
    // name serves both for the declaration and for finding the object afterwards.
    static SFXAmbience* ambience(const std::string& name, const std::string& fields)
    {
        return test::scriptObject<SFXAmbience>("datablock SFXAmbience(" + name + ") { " + fields + " };",
                                               name.c_str());
    }
    /// How many registered sources play the track.
    std::uint32_t playing(const char* trackName)
    {
        std::uint32_t count = 0;
        // Sounds are matched by track object, so two ambiences that share a profile are counted
        // together. A sound that is fading out counts for as long as it reports that it is
        // playing.
        for (SFXSound* sound : system().getSounds())
            if (sound->getTrack() == Sim::lookupObject(trackName) && sound->isPlaying())
                ++count;
        return count;
    }
    /// Lets the play clock run, then the system update.
    void advance(std::uint32_t ms)
    {
        // The clock must move first, so that both updates see the elapsed time.
        Platform::advanceTime(ms);
        stack().update();
        system().updateSources();
    }
};

TEST_F(SFXAmbientManagerTest, AStackedAmbiencePlaysOneSoundThatMovesToTheTopEntry)
{
    SFXAmbience* hum = ambience("StackTestHum", "soundTrack = StackHum;");
    ASSERT_EQ(stack().getStack().size(), 1u);
    SFXAmbienceStackEntry* a = stack().insert(1, hum);
    stack().update();
    EXPECT_EQ(playing("StackHum"), 1u);
    // Kept to tell a handed-over sound from a newly started one, which the count of playing sounds
    // alone could not show.
    SFXSource* sound = a->sound.getPointer();
    ASSERT_NE(sound, nullptr);

    // B of the same ambience above A takes over the same sound.
    SFXAmbienceStackEntry* b = stack().insert(2, hum);
    // The hand-over is complete when insert() returns; no update lies between.
    EXPECT_EQ(b->sound.getPointer(), sound);
    EXPECT_EQ(a->sound.getPointer(), nullptr);
    EXPECT_TRUE(a->flags & SFXAmbienceStackEntry::FlagSuppressed);
    // An update must not start a second sound for the suppressed entry A.
    stack().update();
    EXPECT_EQ(playing("StackHum"), 1u);
    EXPECT_EQ(b->sound.getPointer(), sound);

    // B leaves: A owns it again, alone, and keeps it across updates.
    stack().remove(b);
    // remove() gives the sound back in the same call, before any update.
    EXPECT_EQ(a->sound.getPointer(), sound);
    EXPECT_TRUE(a->flags & SFXAmbienceStackEntry::FlagUnique);
    advance(200);
    EXPECT_EQ(playing("StackHum"), 1u);

    // A third entry of it below A starts nothing.
    SFXAmbienceStackEntry* below = stack().insert(1, hum);
    // Position 1 is where A stood, so A moves up to 2 and remains the topmost entry of this
    // ambience.
    EXPECT_TRUE(below->flags & SFXAmbienceStackEntry::FlagSuppressed);
    stack().update();
    EXPECT_EQ(playing("StackHum"), 1u);
    EXPECT_EQ(below->sound.getPointer(), nullptr);
}

// A removed entry goes to the fading list with its sound. Inserting the same ambience before the
// fade ends takes that entry back instead of building a new one.
TEST_F(SFXAmbientManagerTest, ReenteringWhileTheSoundFadesResumesIt)
{
    SFXAmbience* hum = ambience("StackTestFade", "soundTrack = StackHum;");
    SFXAmbienceStackEntry* entry = stack().insert(1, hum);
    stack().update();
    SFXSource* sound = entry->sound.getPointer();
    ASSERT_NE(sound, nullptr);

    stack().remove(entry);
    EXPECT_EQ(stack().getFading().size(), 1u);
    // Short enough that the fade is still under way when the ambience returns.
    advance(100);
    SFXAmbienceStackEntry* again = stack().insert(1, hum);
    // The very same entry object comes back, and the fading list gives it up at once.
    EXPECT_EQ(again, entry);
    EXPECT_TRUE(stack().getFading().empty());
    stack().update();
    EXPECT_EQ(again->sound.getPointer(), sound);
    EXPECT_EQ(playing("StackHum"), 1u);

    // Left for good: once the sound is gone the entry is recycled.
    stack().remove(again);
    // At most 20 rounds of 200 ms, 4 seconds of play clock, so an entry that never leaves the list
    // fails the check below instead of hanging the test.
    for (int i = 0; i < 20 && !stack().getFading().empty(); ++i)
        advance(200);
    EXPECT_TRUE(stack().getFading().empty());
    EXPECT_EQ(playing("StackHum"), 0u);
}

TEST_F(SFXAmbientManagerTest, TheTopmostEnvironmentSetsReverbAndFactors)
{
    // The rooms differ, so the value of mRoom alone tells which environment was applied.
    Con::evaluateText("datablock SFXEnvironment(StackTestHall) { room = -500; };"
                      "datablock SFXEnvironment(StackTestCave) { room = -300; };");
    SFXAmbience* hall = ambience("StackTestHallAmb", "environment = StackTestHall; rolloffFactor = 2;");
    SFXAmbience* cave = ambience("StackTestCaveAmb", "environment = StackTestCave; dopplerFactor = 0.75;");
    SFXAmbience* plain = ambience("StackTestPlain", "");

    // A stack that never held an environment applies none.
    system().setReverb(
        []
        {
            SFXReverbSettings marked;
            // Neither environment uses 7, so finding it after the update shows that the manager
            // left the reverb alone.
            marked.mRoom = 7;
            return marked;
        }());
    stack().update();
    EXPECT_EQ(stack().getEnvironmentIndex(), -1);
    EXPECT_EQ(system().getReverb().mRoom, 7);

    SFXAmbienceStackEntry* h = stack().insert(1, hall);
    SFXAmbienceStackEntry* c = stack().insert(2, cave);
    SFXAmbienceStackEntry* p = stack().insert(3, plain);
    stack().update();
    // The plain ambience at 3 has no environment and is passed over. The cave at 2 is the highest
    // entry that has one.
    EXPECT_EQ(stack().getEnvironmentIndex(), 2);
    EXPECT_EQ(system().getReverb().mRoom, -300);
    EXPECT_FLOAT_EQ(system().getDopplerFactor(), 0.75f);

    stack().remove(p);
    stack().update();
    EXPECT_EQ(system().getReverb().mRoom, -300);
    stack().remove(c); // the reverb of the one below comes at once
    EXPECT_EQ(system().getReverb().mRoom, -500);
    stack().update();
    // The rolloff factor comes from the hall's ambience and is read after an update, unlike the
    // reverb just above.
    EXPECT_FLOAT_EQ(system().getRolloffFactor(), 2.0f);
    stack().remove(h);
    EXPECT_EQ(system().getReverb().mRoom, -500); // the default waits for the update
    stack().update();
    EXPECT_EQ(system().getReverb().mRoom, SFXReverbSettings().mRoom);
    EXPECT_EQ(stack().getEnvironmentIndex(), -1);
}

TEST_F(SFXAmbientManagerTest, ASharedStateStaysActiveUntilBothEntriesGo)
{
    Con::evaluateText("datablock SFXState(StackTestIndoors) {};");
    // The cast yields null both for a missing name and for an object of another type, and the
    // check below stops the test before the pointer is used.
    auto* indoors = dynamic_cast<SFXState*>(Sim::lookupObject("StackTestIndoors"));
    ASSERT_NE(indoors, nullptr);
    SFXAmbience* one = ambience("StackTestOne", "states[0] = StackTestIndoors;");
    // The state sits in slot 3 here and in slot 0 of the other ambience, so the count must not
    // depend on the slot.
    SFXAmbience* two = ambience("StackTestTwo", "states[3] = StackTestIndoors;");
    SFXAmbienceStackEntry* a = stack().insert(1, one);
    SFXAmbienceStackEntry* b = stack().insert(2, two);
    stack().update();
    EXPECT_TRUE(indoors->isActive());
    // One count for each entry that holds the state: 2 now, 1 after the first removal and 0 after
    // the second, with no update needed for the state to go inactive.
    EXPECT_EQ(indoors->getActiveCount(), 2u);
    stack().remove(a);
    EXPECT_TRUE(indoors->isActive());
    stack().remove(b);
    EXPECT_FALSE(indoors->isActive());
}

TEST_F(SFXAmbientManagerTest, RemovingWhatIsNotOnTheStackDoesNothing)
{
    SFXAmbience* hum = ambience("StackTestStray", "soundTrack = StackBuzz;");
    SFXAmbienceStackEntry* entry = stack().insert(1, hum);
    // The bottom entry belongs to the global ambience. Asking to remove it must leave both entries
    // in place.
    SFXAmbienceStackEntry* bottom = stack().getStack()[0];
    stack().remove(bottom);
    EXPECT_EQ(stack().getStack().size(), 2u);
    stack().remove(entry);
    stack().remove(entry); // second time: already gone
    EXPECT_EQ(stack().getStack().size(), 1u);
    EXPECT_EQ(stack().getStack()[0]->getAmbience(), stack().getGlobalAmbience());

    // Positions past the top are clamped.
    SFXAmbienceStackEntry* far = stack().insert(40, hum);
    // With one entry on the stack the highest free position is 1, so the request for 40 lands
    // there.
    EXPECT_EQ(stack().getStack().size(), 2u);
    EXPECT_EQ(stack().getStack()[1], far);
    stack().remove(far);
}
} // namespace
