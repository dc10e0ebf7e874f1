// The play-list datablock: its slots, their validation, the network form
// and the client's resolution of tracks and states.
#include "sfx/sfxPlayList.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "math/mathTypes.h"
#include "sfx/sfxCommon.h"
#include "sfx/sfxSystem.h"

namespace
{
constexpr const char* kPlayListDoc = "A playback list of SFXProfiles or nested SFXPlayLists.";

// Row counts come from std::size, so a new row is counted without further edits. Two other places
// do not follow by themselves: validate() names the last enumerator of each mode, and packData()
// and unpackData() use fixed bit widths. This mode has two rows and travels in one bit, so a third
// would need a wider field on both sides.
constexpr EnumTable::Value kLoopModeValues[] = {
    {SFXPlayList::LOOP_All, "All", "If looping is enabled, loop over all slots."},
    {SFXPlayList::LOOP_Single, "Single", "If looping is enabled, loop over the current slot."},
};
// Being constexpr, the tables are ready before any constructor runs at start-up, which matters
// because the console type objects further down reach them during static initialization.
constexpr EnumTable kLoopModeTable{static_cast<std::uint32_t>(std::size(kLoopModeValues)), kLoopModeValues};

constexpr EnumTable::Value kRandomModeValues[] = {
    {SFXPlayList::RANDOM_NotRandom, "NotRandom", "Play slots in sequential order. No randomization."},
    {SFXPlayList::RANDOM_StrictRandom, "StrictRandom",
     "Play a strictly random selection of slots.\n\nIn this mode, a set of 48 random slot indices is "
     "generated and played as is; a slot may play several times or not at all."},
    {SFXPlayList::RANDOM_OrderedRandom, "OrderedRandom",
     "Play all slots in the list in a random order.\n\nIn this mode, the slots are shuffled and each "
     "slot plays once."},
};
constexpr EnumTable kRandomModeTable{static_cast<std::uint32_t>(std::size(kRandomModeValues)),
                                     kRandomModeValues};

constexpr EnumTable::Value kTransitionModeValues[] = {
    {SFXPlayList::TRANSITION_None, "None",
     "No transition.  Immediately move on to processing the slot or "
     "immediately move on to the next slot."},
    {SFXPlayList::TRANSITION_Wait, "Wait",
     "Wait for the sound source spawned last by this playlist to "
     "finish playing.  Then proceed."},
    {SFXPlayList::TRANSITION_WaitAll, "WaitAll",
     "Wait for all sound sources currently spawned by the playlist to finish playing.  Then proceed."},
    {SFXPlayList::TRANSITION_Stop, "Stop",
     "Stop the sound source spawned last by this playlist.  Then "
     "proceed."},
    {SFXPlayList::TRANSITION_StopAll, "StopAll",
     "Stop all sound sources spawned by the playlist.  Then proceed."},
};
constexpr EnumTable kTransitionModeTable{static_cast<std::uint32_t>(std::size(kTransitionModeValues)),
                                         kTransitionModeValues};

constexpr EnumTable::Value kReplayModeValues[] = {
    {SFXPlayList::REPLAY_IgnorePlaying, "IgnorePlaying",
     "Ignore any sources that may already be playing on the slot and just create a new source."},
    {SFXPlayList::REPLAY_RestartPlaying, "RestartPlaying",
     "Restart all sources that was last created for the slot."},
    {SFXPlayList::REPLAY_KeepPlaying, "KeepPlaying",
     "Keep playing the current source(s) as if the source started last on the slot was created in this "
     "cycle."},
    {SFXPlayList::REPLAY_StartNew, "StartNew",
     "Stop all sources currently playing on the slot and then create a new source."},
    {SFXPlayList::REPLAY_SkipIfPlaying, "SkipIfPlaying",
     "If there are sources already playing on the slot, skip the play stage."},
};
constexpr EnumTable kReplayModeTable{static_cast<std::uint32_t>(std::size(kReplayModeValues)),
                                     kReplayModeValues};

constexpr EnumTable::Value kStateModeValues[] = {
    {SFXPlayList::STATE_StopWhenDeactivated, "StopWhenDeactivated",
     "Stop the sources playing on the slot when a state changes to a setting that is incompatible with the "
     "slot's state setting."},
    {SFXPlayList::STATE_PauseWhenDeactivated, "PauseWhenDeactivated",
     "Pause all sources playing on the slot when a state changes to a setting that is incompatible with the "
     "slot's state setting.\n\nWhen the slot's state is reactivated again, the sources will resume "
     "playback."},
    {SFXPlayList::STATE_IgnoreWhenDeactivated, "IgnoreWhenDeactivated",
     "Ignore when a state changes to a setting incompatible with the slot's state setting and just keep "
     "playing sources attached to the slot."},
};
constexpr EnumTable kStateModeTable{static_cast<std::uint32_t>(std::size(kStateModeValues)),
                                    kStateModeValues};

// The type info is a local static built on the first call, so it exists whenever a console type
// object asks for it, whatever the order of start-up. The four functions after this one work the
// same way for their own enums.
const EngineTypeInfo& loopModeType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXPlayList::ELoopMode>> sType(
        "SFXPlayListLoopMode", &EngineExportScope::root(),
        "Playlist behavior when description is set to loop.", EngineTypeKindEnum, &kLoopModeTable);
    return *sType;
}

const EngineTypeInfo& randomModeType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXPlayList::ERandomMode>> sType(
        "SFXPlayListRandomMode", &EngineExportScope::root(),
        "Randomization pattern to apply to playlist slot playback order.", EngineTypeKindEnum,
        &kRandomModeTable);
    return *sType;
}

const EngineTypeInfo& transitionModeType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXPlayList::ETransitionMode>> sType(
        "SFXPlayListTransitionMode", &EngineExportScope::root(),
        "Playlist behavior when transitioning in and out of invididual slots.", EngineTypeKindEnum,
        &kTransitionModeTable);
    return *sType;
}

const EngineTypeInfo& replayModeType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXPlayList::EReplayMode>> sType(
        "SFXPlayListReplayMode", &EngineExportScope::root(),
        "Behavior when hitting the play stage of a slot that is still playing from a previous cycle.",
        EngineTypeKindEnum, &kReplayModeTable);
    return *sType;
}

const EngineTypeInfo& stateModeType()
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<SFXPlayList::EStateMode>> sType(
        "SFXPlayListStateMode", &EngineExportScope::root(),
        "Reaction behavior when a state is changed incompatibly on a slot that has already started playing.",
        EngineTypeKindEnum, &kStateModeTable);
    return *sType;
}

// Assumes the enumerators run from 0 to last without gaps. The comparison is made on a signed
// integer so that negative values are caught too. For example, two bits from the stream can hold
// 3; if last is 2, the value is replaced by the fallback.
template <class E>
void keepInTable(E& value, E last, E fallback)
{
    const auto raw = static_cast<std::int32_t>(value);
    if (raw < 0 || raw > static_cast<std::int32_t>(last))
        value = fallback;
}

// Replaces NaN and the infinities and nothing else. Negative numbers pass, as they must: -1 in a
// fade time means that the track's own fade is used.
void keepFinite(float& value, float fallback)
{
    if (!std::isfinite(value))
        value = fallback;
}

// Writes by column: the base values of all slots, then all lower bounds, then all upper bounds.
// readVaried() has to read in this same order, because nothing in the stream marks where a column
// begins.
void writeVaried(BitStream* stream, const SFXPlayList::VariedValue& varied)
{
    for (float value : varied.mValue)
        stream->write(value);
    for (const Point2F& variance : varied.mVariance)
        stream->write(variance.x);
    for (const Point2F& variance : varied.mVariance)
        stream->write(variance.y);
}

// The mirror of writeVaried(). A change to the order or number of columns in one of them has to be
// made in the other, or the data that follows in the stream is read out of step.
void readVaried(BitStream* stream, SFXPlayList::VariedValue& varied)
{
    for (float& value : varied.mValue)
        sfxReadFloat(stream, value);
    for (Point2F& variance : varied.mVariance)
        sfxReadFloat(stream, variance.x);
    for (Point2F& variance : varied.mVariance)
        sfxReadFloat(stream, variance.y);
}

// Both variance bounds are set to zero, so a freshly filled group has no random spread around its
// base value.
void fillVaried(SFXPlayList::VariedValue& varied, float value)
{
    std::fill(std::begin(varied.mValue), std::end(varied.mValue), value);
    std::fill(std::begin(varied.mVariance), std::end(varied.mVariance), Point2F(0.0f, 0.0f));
}
} // namespace

// These defaults describe a plain sequential list: enter a slot at once, play, then wait for the
// sound to finish before moving on. The same values are the fallbacks in validate(), so a default
// changed here should be changed there as well; otherwise a repaired slot would differ from a new
// one.
SFXPlayList::SlotData::SlotData()
{
    std::fill(std::begin(mReplayMode), std::end(mReplayMode), REPLAY_IgnorePlaying);
    std::fill(std::begin(mTransitionIn), std::end(mTransitionIn), TRANSITION_None);
    std::fill(std::begin(mTransitionOut), std::end(mTransitionOut), TRANSITION_Wait);
    std::fill(std::begin(mStateMode), std::end(mStateMode), STATE_StopWhenDeactivated);
    // A fade of -1 leaves the choice to the track's own fade time, whereas 0 would be a real
    // setting with no fade.
    fillVaried(mFadeTimeIn, -1.0f);
    fillVaried(mFadeTimeOut, -1.0f);
    fillVaried(mDelayTimeIn, 0.0f);
    fillVaried(mDelayTimeOut, 0.0f);
    // Scales are factors, so 1 leaves the track's volume and pitch as they are; 0 would silence
    // the slot.
    fillVaried(mVolumeScale, 1.0f);
    fillVaried(mPitchScale, 1.0f);
    fillVaried(mMinDistance, -1.0f);
    fillVaried(mMaxDistance, -1.0f);
    std::fill(std::begin(mRepeatCount), std::end(mRepeatCount), 0);
}

// Each id starts at -1, and its address goes to the matching console type object below.
// registerFields() reads the mode ids by value, so it has to run after they have been assigned.
std::int32_t TypeSFXPlayListLoopMode = -1;
std::int32_t TypeSFXPlayListRandomMode = -1;
std::int32_t TypeSFXPlayListTransitionMode = -1;
std::int32_t TypeSFXPlayListReplayMode = -1;
std::int32_t TypeSFXPlayListStateMode = -1;
std::int32_t TypeSFXPlayListRef = -1;

namespace
{
// Calling loopModeType() here is what builds the enum's type info during static initialization.
EnumConsoleBaseType gTypeLoopMode(&TypeSFXPlayListLoopMode, "TypeSFXPlayListLoopMode", "SFXPlayListLoopMode",
                                  &loopModeType());
EnumConsoleBaseType gTypeRandomMode(&TypeSFXPlayListRandomMode, "TypeSFXPlayListRandomMode",
                                    "SFXPlayListRandomMode", &randomModeType());
EnumConsoleBaseType gTypeTransitionMode(&TypeSFXPlayListTransitionMode, "TypeSFXPlayListTransitionMode",
                                        "SFXPlayListTransitionMode", &transitionModeType());
EnumConsoleBaseType gTypeReplayMode(&TypeSFXPlayListReplayMode, "TypeSFXPlayListReplayMode",
                                    "SFXPlayListReplayMode", &replayModeType());
EnumConsoleBaseType gTypeStateMode(&TypeSFXPlayListStateMode, "TypeSFXPlayListStateMode",
                                   "SFXPlayListStateMode", &stateModeType());
SimObjectRefConsoleBaseType<SFXPlayList> gTypeSFXPlayListRef(&TypeSFXPlayListRef, "TypeSFXPlayListRef");
} // namespace

ConcreteClassRep<SFXPlayList> SFXPlayList::sClassRep("SFXPlayList", "TypeSFXPlayList", &SFXTrack::sClassRep,
                                                     "SFX", kPlayListDoc, AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::DataBlockKind);

const EngineTypeInfo* SFXPlayList::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXPlayList, _Private::_ConcreteClassBase<SFXPlayList>>>
        sType("SFXPlayList", &EngineExportScope::root(), kPlayListDoc, SFXTrack::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXPlayList::getType() const
{
    return staticGetType();
}

// The slots are one SlotData made of parallel arrays, not an array of slot objects, so each slot
// field is registered as an array of NUM_SLOTS elements at its own offset. The offsets are sums:
// the slot block within the play list, the member within the block and, for varied values, the
// array within the group.
void SFXPlayList::registerFields()
{
    using P = SFXPlayList;
    using S = SlotData;
    using V = VariedValue;
    const std::int32_t base = fieldOffset(&P::mSlots);
    // For members that are plain arrays in SlotData, such as the tracks and modes. The parameter
    // is generic because those arrays have different element types.
    const auto off = [base](auto member) { return base + fieldOffset(member); };
    // Gives the address of the base values within a varied group. Floats lie side by side there,
    // so slot 3 of delayTimeIn is 12 bytes past the offset returned here.
    const auto value = [base](V S::*member) { return base + fieldOffset(member) + fieldOffset(&V::mValue); };
    // The same sum for the bounds, where each element is a Point2F: x is the lower bound and y the
    // upper, the order that validate() enforces for most groups.
    const auto variance = [base](V S::*member)
    { return base + fieldOffset(member) + fieldOffset(&V::mVariance); };

    beginFieldGroup("Sound");
    // Unlike guarded fields, these are written straight into the members with no setter to check
    // them. Bad values can therefore sit in the object until validate() runs, from preload(), an
    // editor apply or unpackData().
    addTypedField("random", TypeSFXPlayListRandomMode, fieldOffset(&P::mRandomMode),
                  "Slot playback order randomization pattern.\nBy setting this field to something other than "
                  "\"NotRandom\" to order in which slots of the playlist are processed can be changed from "
                  "sequential to a random pattern.");
    addTypedField("loopMode", TypeSFXPlayListLoopMode, fieldOffset(&P::mLoopMode),
                  "Behavior when description has looping enabled.\nThe loop mode determines whether the list "
                  "will loop over a single slot or loop over all the entire list of slots being played.");
    // Script writes a signed number, but the member is handled as unsigned: -1 turns into a huge
    // count, which validate() then cuts to NUM_SLOTS. Zero is left as it is.
    addTypedField(
        "numSlotsToPlay", TypeS32, fieldOffset(&P::mNumSlotsToPlay),
        "Number of slots to play.\nUp to a maximum of 48, this field determines the number of slots "
        "that are taken from the list for playback.  Only slots that have a valid #track assigned "
        "will be considered for this.");
    beginFieldArray("slots", NUM_SLOTS);
    addTypedField(
        "track", TypeSFXTrackName, off(&S::mTrack), NUM_SLOTS,
        "Track to play in this slot.\nThis must be set for the slot to be considered for playback.");
    addTypedField(
        "replay", TypeSFXPlayListReplayMode, off(&S::mReplayMode), NUM_SLOTS,
        "Behavior when an already playing sound is encountered on this slot from a previous cycle.");
    addTypedField("transitionIn", TypeSFXPlayListTransitionMode, off(&S::mTransitionIn), NUM_SLOTS,
                  "Behavior when moving into this slot.");
    addTypedField("transitionOut", TypeSFXPlayListTransitionMode, off(&S::mTransitionOut), NUM_SLOTS,
                  "Behavior when moving out of this slot.");
    addTypedField("delayTimeIn", TypeF32, value(&S::mDelayTimeIn), NUM_SLOTS,
                  "Seconds to wait after moving into slot before #transitionIn.");
    addTypedField("delayTimeInVariance", TypePoint2F, variance(&S::mDelayTimeIn), NUM_SLOTS,
                  "Bounds on randomization of #delayTimeIn.");
    addTypedField("delayTimeOut", TypeF32, value(&S::mDelayTimeOut), NUM_SLOTS,
                  "Seconds to wait before moving out of slot after #transitionOut.");
    addTypedField("delayTimeOutVariance", TypePoint2F, variance(&S::mDelayTimeOut), NUM_SLOTS,
                  "Bounds on randomization of #delayTimeOut.");
    addTypedField("fadeTimeIn", TypeF32, value(&S::mFadeTimeIn), NUM_SLOTS,
                  "Seconds to fade sound in (-1 to use the track's own fadeInTime.)");
    addTypedField("fadeTimeInVariance", TypePoint2F, variance(&S::mFadeTimeIn), NUM_SLOTS,
                  "Bounds on randomization of #fadeTimeIn.");
    addTypedField("fadeTimeOut", TypeF32, value(&S::mFadeTimeOut), NUM_SLOTS,
                  "Seconds to fade sound out (-1 to use the track's own fadeOutTime.)");
    addTypedField("fadeTimeOutVariance", TypePoint2F, variance(&S::mFadeTimeOut), NUM_SLOTS,
                  "Bounds on randomization of #fadeTimeOut");
    // Script calls this referenceDistance while the member is mMinDistance; search for both names
    // when changing it.
    addTypedField("referenceDistance", TypeF32, value(&S::mMinDistance), NUM_SLOTS,
                  "@c referenceDistance to set for 3D sounds in this slot.");
    addTypedField("referenceDistanceVariance", TypePoint2F, variance(&S::mMinDistance), NUM_SLOTS,
                  "Bounds on randomization of #referenceDistance.");
    addTypedField("maxDistance", TypeF32, value(&S::mMaxDistance), NUM_SLOTS,
                  "@c maxDistance to apply to 3D sounds in this slot.");
    addTypedField("maxDistanceVariance", TypePoint2F, variance(&S::mMaxDistance), NUM_SLOTS,
                  "Bounds on randomization of #maxDistance.");
    addTypedField("volumeScale", TypeF32, value(&S::mVolumeScale), NUM_SLOTS,
                  "Scale factor to apply to volume of sounds played on this list slot.");
    addTypedField("volumeScaleVariance", TypePoint2F, variance(&S::mVolumeScale), NUM_SLOTS,
                  "Bounds on randomization of #volumeScale.");
    addTypedField("pitchScale", TypeF32, value(&S::mPitchScale), NUM_SLOTS,
                  "Scale factor to apply to pitch of sounds played on this list slot.");
    addTypedField("pitchScaleVariance", TypePoint2F, variance(&S::mPitchScale), NUM_SLOTS,
                  "Bounds on randomization of #pitchScale.");
    addTypedField("repeatCount", TypeS32, off(&S::mRepeatCount), NUM_SLOTS,
                  "Number of times to loop this slot.");
    addTypedField("state", TypeSFXStateName, off(&S::mState), NUM_SLOTS,
                  "State that must be active for this slot to play.");
    addTypedField("stateMode", TypeSFXPlayListStateMode, off(&S::mStateMode), NUM_SLOTS,
                  "Behavior when assigned state is deactivated while slot is playing.");
    endFieldArray("slots");
    endFieldGroup("Sound");

    beginFieldGroup("Debug");
    // packData() does not write this flag, so setting it on the server does not switch on tracing
    // at the clients.
    addTypedField("trace", TypeBool, fieldOffset(&P::mTrace),
                  "Enable/disable execution tracing for this playlist (local only).");
    endFieldGroup("Debug");

    Parent::registerFields();
}

// The fields have no setters of their own, so values typed in the editor are checked here, once
// the base class has done its part.
void SFXPlayList::inspectPostApply()
{
    Parent::inspectPostApply();
    validate();
}

// Brings the list back to values the playback code can use, by replacing what is out of bounds and
// reporting nothing. It can be run repeatedly: a second pass finds nothing left to change, which
// matters because a client goes through it after unpacking and again in preload().
void SFXPlayList::validate()
{
    // An upper limit is enough, since the count is unsigned and a negative entry shows up as a
    // very large one.
    if (mNumSlotsToPlay > NUM_SLOTS)
        mNumSlotsToPlay = NUM_SLOTS;
    keepInTable(mRandomMode, RANDOM_OrderedRandom, RANDOM_NotRandom);
    keepInTable(mLoopMode, LOOP_Single, LOOP_All);
    // One row for each varied group: where it lives, what replaces a base value that is not
    // finite, and whether its variance must have its lower bound at or below the upper. A new
    // group needs a row here, or its numbers go unchecked.
    const struct
    {
        VariedValue* varied;
        float fallback;
        bool ordered;
    } groups[] = {{&mSlots.mFadeTimeIn, -1.0f, true},   {&mSlots.mFadeTimeOut, -1.0f, true},
                  {&mSlots.mDelayTimeIn, 0.0f, true},   {&mSlots.mDelayTimeOut, 0.0f, true},
                  {&mSlots.mVolumeScale, 1.0f, true},   {&mSlots.mPitchScale, 1.0f, true},
                  {&mSlots.mMinDistance, -1.0f, false}, {&mSlots.mMaxDistance, -1.0f, false}};
    for (std::uint32_t i = 0; i < NUM_SLOTS; ++i)
    {
        keepInTable(mSlots.mReplayMode[i], REPLAY_SkipIfPlaying, REPLAY_IgnorePlaying);
        keepInTable(mSlots.mTransitionIn[i], TRANSITION_StopAll, TRANSITION_None);
        // The fallback is Wait here but None on the way in, matching the constructor. With None on
        // both sides, a list would run on to its next slots without waiting for the sounds.
        keepInTable(mSlots.mTransitionOut[i], TRANSITION_StopAll, TRANSITION_Wait);
        keepInTable(mSlots.mStateMode[i], STATE_IgnoreWhenDeactivated, STATE_StopWhenDeactivated);
        for (const auto& group : groups)
        {
            keepFinite(group.varied->mValue[i], group.fallback);
            Point2F& variance = group.varied->mVariance[i];
            // Both bounds are made finite before they are compared, as a NaN would make the
            // ordering below meaningless. A bound that is not finite becomes 0, meaning no spread
            // on that side.
            keepFinite(variance.x, 0.0f);
            keepFinite(variance.y, 0.0f);
            // The lower bound is pulled down to the upper one; the two are not swapped. So (3, 1)
            // becomes (1, 1), and (0, 2) stays. For (2, infinity) the upper bound first becomes 0,
            // and the pair ends as (0, 0).
            if (group.ordered)
                variance.x = std::min(variance.x, variance.y);
        }
    }
}

bool SFXPlayList::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // Runs on the server too, before the early return, so that modes and numbers set by script are
    // in bounds ahead of packData(), whose fixed bit widths cannot carry every integer.
    validate();
    // Resolution is left to the client: the pending entries used below are the ones unpackData()
    // hands to sfxRead().
    if (server)
        return true;
    // Goes through all slots, not just the number to play. The first track or state that cannot be
    // resolved fails the whole preload, with errorText passed along for the reason; the slots
    // after it stay unresolved.
    for (std::uint32_t i = 0; i < NUM_SLOTS; ++i)
    {
        if (!sfxResolve(mSlots.mTrack[i], mSlots.mPendingTrack[i], errorText))
            return false;
        if (!sfxResolve(mSlots.mState[i], mSlots.mPendingState[i], errorText))
            return false;
    }
    return true;
}

// The stream has no field names or markers, so order and widths are the format: any edit here
// needs the same edit in unpackData(). The arrays go out whole, one after another, for all
// NUM_SLOTS slots, whether or not a slot has a track.
void SFXPlayList::packData(BitStream* stream)
{
    Parent::packData(stream);
    // Two bits hold 0 to 3, enough for three patterns with one code to spare.
    stream->writeInt(mRandomMode, 2);
    stream->writeInt(mLoopMode, 1);
    // Six bits hold up to 63, so NUM_SLOTS must not grow beyond that without a wider field. The
    // minimum is taken again because script can raise the count after validate() has run, and a
    // larger number would lose its high bits: 64 would arrive as 0.
    stream->writeInt(static_cast<std::int32_t>(std::min(mNumSlotsToPlay, NUM_SLOTS)), 6);
    // Three bits for five modes leave codes 5 to 7 unused; the reader can still meet them and
    // depends on validate() to replace them.
    for (EReplayMode mode : mSlots.mReplayMode)
        stream->writeInt(mode, 3);
    for (ETransitionMode mode : mSlots.mTransitionIn)
        stream->writeInt(mode, 3);
    for (ETransitionMode mode : mSlots.mTransitionOut)
        stream->writeInt(mode, 3);
    for (EStateMode mode : mSlots.mStateMode)
        stream->writeInt(mode, 2);
    // The order of this list is part of the format and matches the one in unpackData(). Adding,
    // removing or moving an entry on one side shifts every float after it on the other.
    for (const VariedValue* varied : {&mSlots.mFadeTimeIn, &mSlots.mFadeTimeOut, &mSlots.mDelayTimeIn,
                                      &mSlots.mDelayTimeOut, &mSlots.mVolumeScale, &mSlots.mPitchScale})
        writeVaried(stream, *varied);
    for (std::int32_t count : mSlots.mRepeatCount)
        stream->write(count);
    // States go before tracks, the reverse of the order in which preload() resolves them; the
    // reader follows this order, not that one.
    for (const WeakRefPtr<SFXState>& state : mSlots.mState)
        sfxWrite(stream, state.getPointer());
    for (const WeakRefPtr<SFXTrack>& track : mSlots.mTrack)
        sfxWrite(stream, track.getPointer());
}

// Reads back in exactly the order of packData(). The modes are cast from raw bits and may lie
// outside their enums until validate() has run at the end, so nothing in between should act on
// them.
void SFXPlayList::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    mRandomMode = static_cast<ERandomMode>(stream->readInt(2));
    mLoopMode = static_cast<ELoopMode>(stream->readInt(1));
    // Can come out as high as 63; the cap to NUM_SLOTS is left to validate().
    mNumSlotsToPlay = static_cast<std::uint32_t>(stream->readInt(6));
    for (EReplayMode& mode : mSlots.mReplayMode)
        mode = static_cast<EReplayMode>(stream->readInt(3));
    for (ETransitionMode& mode : mSlots.mTransitionIn)
        mode = static_cast<ETransitionMode>(stream->readInt(3));
    for (ETransitionMode& mode : mSlots.mTransitionOut)
        mode = static_cast<ETransitionMode>(stream->readInt(3));
    for (EStateMode& mode : mSlots.mStateMode)
        mode = static_cast<EStateMode>(stream->readInt(2));
    for (VariedValue* varied : {&mSlots.mFadeTimeIn, &mSlots.mFadeTimeOut, &mSlots.mDelayTimeIn,
                                &mSlots.mDelayTimeOut, &mSlots.mVolumeScale, &mSlots.mPitchScale})
        readVaried(stream, *varied);
    // A failed read gives 0, the constructor's default, so a truncated stream does not leave an
    // earlier or partly read count behind.
    for (std::int32_t& count : mSlots.mRepeatCount)
        if (!stream->read(&count))
            count = 0;
    // Each slot passes both its reference and its pending entry, the same pair that preload()
    // later gives to sfxResolve(). Until then a slot's state or track may not be usable on the
    // client.
    for (std::uint32_t i = 0; i < NUM_SLOTS; ++i)
        sfxRead(stream, mSlots.mState[i], mSlots.mPendingState[i]);
    for (std::uint32_t i = 0; i < NUM_SLOTS; ++i)
        sfxRead(stream, mSlots.mTrack[i], mSlots.mPendingTrack[i]);
    // Values from the peer: modes outside their tables and odd numbers
    // never reach a controller.
    validate();
}

ENGINE_EXPORT_CREATE(SFXPlayList);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXPlayList);
