// Play lists: their defaults, validation, network form and client
// resolution.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "math/mRandom.h"
#include "platform/platformTime.h"
#include "sfx/sfxController.h"
#include "sfx/sfxPlayList.h"
#include "sfx/sfxSoundFixture.h"
#include "sfx/sfxState.h"
#include "support/logCapture.h"

namespace
{
using SFXPlayListTest = test::SFXPlayListFixture;

TEST_F(SFXPlayListTest, DefaultsAndValidation)
{
    SFXPlayList* fresh = list("Fresh", "");
    ASSERT_NE(fresh, nullptr);
    const SFXPlayList::SlotData& slots = fresh->getSlots();
    // The default count covers every slot, so a list plays all it holds unless told otherwise.
    EXPECT_EQ(fresh->getNumSlotsToPlay(), 48u);
    EXPECT_EQ(fresh->getRandomMode(), SFXPlayList::RANDOM_NotRandom);
    EXPECT_EQ(fresh->getLoopMode(), SFXPlayList::LOOP_All);
    for (std::uint32_t i = 0; i < SFXPlayList::NUM_SLOTS; ++i)
    {
        EXPECT_EQ(slots.mTransitionOut[i], SFXPlayList::TRANSITION_Wait);
        EXPECT_EQ(slots.mTransitionIn[i], SFXPlayList::TRANSITION_None);
        // The defaults are not all zero: fades and distances start at -1, scales at 1 and delays
        // at 0. The network tests below rely on the same values when they look for settings that
        // were not sent or were rejected.
        EXPECT_EQ(slots.mFadeTimeIn.mValue[i], -1.0f);
        EXPECT_EQ(slots.mFadeTimeOut.mValue[i], -1.0f);
        EXPECT_EQ(slots.mVolumeScale.mValue[i], 1.0f);
        EXPECT_EQ(slots.mPitchScale.mValue[i], 1.0f);
        EXPECT_EQ(slots.mMinDistance.mValue[i], -1.0f);
        EXPECT_EQ(slots.mMaxDistance.mValue[i], -1.0f);
        EXPECT_EQ(slots.mDelayTimeIn.mValue[i], 0.0f);
        EXPECT_EQ(slots.mRepeatCount[i], 0);
        EXPECT_EQ(slots.mTrack[i].getPointer(), nullptr);
    }

    // One count above the range and one below it. Both end at 48, so a negative count is not
    // raised to the smallest valid one.
    for (const char* count : {"60", "-1"})
    {
        SCOPED_TRACE(count);
        // A minus sign cannot be part of an object name, so the suffix is picked from the count's
        // first character.
        SFXPlayList* big = list(std::string("Big") + (count[0] == '-' ? "Negative" : "Sixty"),
                                std::string("numSlotsToPlay = ") + count +
                                    "; fadeTimeInVariance[0] = \"0.5 0.2\"; pitchScaleVariance[3] = \"0.5 "
                                    "0.2\"; maxDistanceVariance[0] = \"0.5 0.2\";");
        ASSERT_NE(big, nullptr);
        big->validate();
        EXPECT_EQ(big->getNumSlotsToPlay(), 48u);
        // When a variance has its minimum above its maximum, validate() lowers the minimum: "0.5
        // 0.2" becomes 0.2 to 0.2. Distance variances are left as given, which the last check of
        // the loop pins down.
        EXPECT_EQ(big->getSlots().mFadeTimeIn.mVariance[0], Point2F(0.2f, 0.2f));
        EXPECT_EQ(big->getSlots().mPitchScale.mVariance[3], Point2F(0.2f, 0.2f));
        EXPECT_EQ(big->getSlots().mMaxDistance.mVariance[0], Point2F(0.5f, 0.2f));
    }
}

TEST_F(SFXPlayListTest, TheNetworkFormAndClientResolution)
{
    // A datablock travels by id, an object made with new by name.
    Con::evaluateText("new SFXState(ListState); datablock SFXProfile(NetSlotSound) { description = ListDesc; "
                      "filename = \"sfxsounds:/slot\"; };");
    ASSERT_NE(Sim::lookupObject("NetSlotSound"), nullptr);
    // Apart from numSlotsToPlay, every value differs from its default, so a field lost on the way
    // would show up as a default on the other side.
    SFXPlayList* sent =
        list("Sent", "random = OrderedRandom; loopMode = Single; numSlotsToPlay = 48; "
                     "track[0] = NetSlotSound; state[0] = ListState; replay[1] = KeepPlaying; "
                     "repeatCount[2] = -3; delayTimeIn[5] = 1.5; delayTimeInVariance[5] = \"0 "
                     "0.5\"; referenceDistance[0] = 5; maxDistance[0] = 10;");
    ASSERT_NE(sent, nullptr);
    std::vector<std::uint8_t> bytes(16384);
    BitStream out(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    sent->packData(&out);

    // A second stream over the same bytes starts reading at the beginning, whereas the writing
    // stream stands at the end of what it wrote.
    BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SFXPlayList received;
    received.unpackData(&in);
    String error;
    // Unpacking leaves the tracks and states as references, and preload with false, the client's
    // side, turns them into objects. The slot pointers may be checked only after it has succeeded.
    ASSERT_TRUE(received.preload(false, error)) << error.c_str();
    EXPECT_EQ(received.getRandomMode(), SFXPlayList::RANDOM_OrderedRandom);
    EXPECT_EQ(received.getLoopMode(), SFXPlayList::LOOP_Single);
    EXPECT_EQ(received.getNumSlotsToPlay(), 48u);
    const SFXPlayList::SlotData& slots = received.getSlots();
    // Sender and receiver share one object table in this test, so the resolved pointers can be
    // compared directly with the originals.
    EXPECT_EQ(slots.mTrack[0].getPointer(), Sim::lookupObject("NetSlotSound"));
    EXPECT_EQ(slots.mState[0].getPointer(), Sim::lookupObject("ListState"));
    EXPECT_EQ(slots.mReplayMode[1], SFXPlayList::REPLAY_KeepPlaying);
    EXPECT_EQ(slots.mRepeatCount[2], -3);
    EXPECT_EQ(slots.mDelayTimeIn.mValue[5], 1.5f);
    EXPECT_EQ(slots.mDelayTimeIn.mVariance[5], Point2F(0.0f, 0.5f));
    // Distances are not sent: the client keeps the tracks' own.
    EXPECT_EQ(slots.mMinDistance.mValue[0], -1.0f);
    EXPECT_EQ(slots.mMaxDistance.mValue[0], -1.0f);

    // A track id that names nothing on the client.
    const SimObjectId id = sent->getSlots().mTrack[0].getPointer()->getId();
    // The id has to be read before this line, since the slot's track can no longer be asked for it
    // once the object is gone.
    Sim::lookupObject("NetSlotSound")->deleteObject();
    BitStream again(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SFXPlayList orphan;
    orphan.unpackData(&again);
    // Starts from an empty text, so what is searched below can only come from the second preload.
    error = String();
    EXPECT_FALSE(orphan.preload(false, error));
    EXPECT_NE(std::string(error.c_str()).find("sfxResolve - Could not resolve networked SFXTrack"),
              std::string::npos)
        << error.c_str();
    EXPECT_NE(std::string(error.c_str()).find(std::to_string(id)), std::string::npos) << error.c_str();
    EXPECT_EQ(orphan.getSlots().mTrack[0].getPointer(), nullptr);
}

/// The play list's own part of the network form, after the track's part of
/// the list sent: the modes as given, every number NaN, no states, and
/// track 0 by id (0 for none).
void writeOddList(BitStream& out, SFXPlayList* sent, std::uint32_t trackId)
{
    // The qualified call bypasses the play list's override and writes just the base part.
    // Everything after it must match, in order and bit width, what unpackData reads, because one
    // wrong width shifts every later field.
    sent->SFXTrack::packData(&out);
    out.writeInt(3, 2);
    out.writeInt(1, 1);
    // The largest number six bits can hold. The receiver has to bring it down to the 48 slots that
    // exist.
    out.writeInt(63, 6);
    // Cycles through 5, 6 and 7, so each of the three bad replay modes lands in 16 of the slots.
    for (std::uint32_t i = 0; i < 48; ++i)
        out.writeInt(5 + i % 3, 3);
    // Two transitions for each of the 48 slots, in and out, all with the highest three-bit value.
    for (std::uint32_t i = 0; i < 96; ++i)
        out.writeInt(7, 3);
    for (std::uint32_t i = 0; i < 48; ++i)
        out.writeInt(3, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Six settings with three floats per slot, a value and the two ends of its variance, make 864
    // floats or 3456 bytes, well within the callers' 16384.
    for (std::uint32_t i = 0; i < 6 * 3 * 48; ++i)
        out.write(nan);
    // The cast picks the width: write() sends the type it is given, and this field is a 32-bit
    // integer.
    for (std::uint32_t i = 0; i < 48; ++i)
        out.write(std::int32_t(0));
    for (std::uint32_t i = 0; i < 48; ++i)
        out.writeFlag(false);
    out.writeFlag(trackId != 0);
    if (trackId != 0)
    {
        // False selects the form by id instead of by name. The id must lie between 3 and 16386,
        // the bounds given to writeRangedValue.
        out.writeFlag(false);
        out.writeRangedValue(trackId, 3, 16386);
    }
    // Starts at 1 because the flag for track 0 has already been written.
    for (std::uint32_t i = 1; i < 48; ++i)
        out.writeFlag(false);
}

TEST_F(SFXPlayListTest, ModesOutsideTheirTablesTakeTheDefaults)
{
    // Bits as a peer may send them: random 3, replay 5 to 7, stateMode 3.
    SFXPlayList* sent = list("Odd", "");
    ASSERT_NE(sent, nullptr);
    std::vector<std::uint8_t> bytes(16384);
    BitStream out(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    writeOddList(out, sent, 0);

    BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SFXPlayList received;
    received.unpackData(&in);
    EXPECT_EQ(received.getRandomMode(), SFXPlayList::RANDOM_NotRandom);
    EXPECT_EQ(received.getNumSlotsToPlay(), 48u);
    for (std::uint32_t i = 0; i < 48; ++i)
    {
        EXPECT_EQ(received.getSlots().mReplayMode[i], SFXPlayList::REPLAY_IgnorePlaying);
        EXPECT_EQ(received.getSlots().mTransitionIn[i], SFXPlayList::TRANSITION_None);
        EXPECT_EQ(received.getSlots().mTransitionOut[i], SFXPlayList::TRANSITION_Wait);
        EXPECT_EQ(received.getSlots().mStateMode[i], SFXPlayList::STATE_StopWhenDeactivated);
        // A NaN falls back to the default of its own field, so the scale becomes 1, the fade time
        // -1 and the variance 0 to 0, not one common value.
        EXPECT_EQ(received.getSlots().mVolumeScale.mValue[i], 1.0f);
        EXPECT_EQ(received.getSlots().mFadeTimeIn.mValue[i], -1.0f);
        EXPECT_EQ(received.getSlots().mPitchScale.mVariance[i], Point2F(0.0f, 0.0f));
    }
}

TEST_F(SFXPlayListTest, ATrackIdOfAnotherClassFailsPreload)
{
    // Declared as a datablock so that it gets an id that can travel in the by-id form writeOddList
    // uses.
    Con::evaluateText("datablock SFXState(NotATrackState) {};");
    SimObject* state = Sim::lookupObject("NotATrackState");
    ASSERT_NE(state, nullptr);
    SFXPlayList* sent = list("WrongClass", "");
    ASSERT_NE(sent, nullptr);
    std::vector<std::uint8_t> bytes(16384);
    BitStream out(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    writeOddList(out, sent, state->getId());

    BitStream in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SFXPlayList received;
    received.unpackData(&in);
    String error;
    // The id does name an existing object, so finding something is not enough: it must also be an
    // SFXTrack. The slot stays empty after the failure.
    EXPECT_FALSE(received.preload(false, error));
    EXPECT_NE(std::string(error.c_str()).find("SFXTrack"), std::string::npos) << error.c_str();
    EXPECT_EQ(received.getSlots().mTrack[0].getPointer(), nullptr);
}
} // namespace
