// The unit's ghost update: what the ghost must be told of its server
// object (the first appearance, script threads, sounds, placement, fades,
// primary-animation requests and rescaling), bit by bit in this order.
#include "console/console.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "qnr/shapes/shapeImage.h"
#include "qv/combat/combatMarker.h"
#include "qv/units/rtsUnit.h"
#include "sfx/sfxTrack.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// Bits 0, 8, 11-18, 23 and 24: anything but the rescale asks for a section.
constexpr std::uint32_t kUnitSectionBits = 0x187f901u;
// Bits 11 to 14. The whole group is tested first, so one false flag stands for all sound slots
// when none has changed.
constexpr std::uint32_t kSoundBits = 0x7800u;
// Bits 15 to 18, used in the same way for the script threads.
constexpr std::uint32_t kThreadBits = 0x78000u;
constexpr std::int32_t kMaxNameLength = 32;
// Fourteen bits hold 0 to 16383, too few for a full object id, so a track is sent as its distance
// from the first datablock id: 25 stands for DataBlockObjectIdFirst + 25. Both sides must use the
// same width and base.
constexpr std::int32_t kSoundIdBits = 14;

/// False, with the packet error, for a sequence the shape does not have.
bool validSequence(const TSShapeInstance* shape, std::int32_t sequence)
{
    // -1 stands for no sequence and passes even without a shape. Any other number needs a shape
    // and must be a valid index: with five sequences, 0 to 4 pass.
    if (sequence == -1 ||
        (shape && sequence >= 0 && std::size_t(sequence) < shape->getShape()->sequences.size()))
        return true;
    NetConnection::setLastErrorText("Invalid packet. (unknown sequence %d of a unit)", sequence);
    return false;
}
} // namespace

// Nothing in the stream names its fields, so unpackUpdate must read exactly what is written here,
// in the same order and widths. A change to one needs the same change in the other.
std::uint32_t RTSUnit::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = GameBase::packUpdate(connection, mask, stream);
    // The first update can arrive with bits set for slots that hold nothing. Dropping those bits
    // saves sending empty slots.
    if (mask & InitialUpdateBit)
    {
        for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
            if (!mSoundThread[i].play)
                mask &= ~(SoundBit << i);
        for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
            if (mScriptThread[i].sequence == -1)
                mask &= ~(ThreadBit << i);
        for (std::int32_t i = 0; i < MaxMountedImages; ++i)
            if (!getMountedImage(i))
                mask &= ~(ImageBit << i);
        if (mPrimarySequence == -1)
            mask &= ~PrimaryAnimationBit;
    }
    // When no section is due, this one false bit is all the unit adds; unpackUpdate returns on the
    // same flag.
    if (!stream->writeFlag(mask & kUnitSectionBits))
        return left;

    if (stream->writeFlag(mask & InitialUpdateBit))
    {
        const char* name = getName().c_str();
        stream->writeString(name ? name : "", kMaxNameLength);
        const SceneObject* marker = mCombatMarkerObject.getPointer();
        stream->writeInt(marker ? std::int32_t(marker->getId()) : 0, 32);
    }

    const CCharacterCommon* character = getCharacter();
    // A dead character's script threads are not sent, even if their bits are set.
    if (stream->writeFlag((mask & kThreadBits) && (!character || !character->isDead())))
        for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
        {
            ScriptThread& thread = mScriptThread[i];
            if (stream->writeFlag(thread.sequence != -1 && (mask & (ThreadBit << i))))
            {
                stream->writeInt(thread.sequence, 32);
                stream->writeInt(std::int32_t(thread.state), 2);
                stream->write(thread.timeScale);
                stream->write(thread.position);
                stream->writeFlag(thread.atEnd);
                thread.position = -1.0f;
            }
        }

    if (stream->writeFlag(mask & kSoundBits))
        for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
        {
            const SoundSlot& slot = mSoundThread[i];
            // The second flag is written only if the first is true: first whether the slot
            // changed, then whether it plays. A changed slot that is silent thus tells the ghost
            // to stop its sound.
            if (stream->writeFlag(mask & (SoundBit << i)) && stream->writeFlag(slot.play))
            {
                const SFXTrack* track = slot.track.getPointer();
                stream->writeInt(track ? std::int32_t(track->getId() - Sim::DataBlockObjectIdFirst) : 0,
                                 kSoundIdBits);
            }
        }

    if (stream->writeFlag(mask & PositionBit))
    {
        const Point3F position = getTransform().getPosition();
        stream->write(position.x);
        stream->write(position.y);
        stream->write(position.z);
        stream->write(mFacing);
        stream->writeFlag(mSnap);
        // The snap is a single request: it goes out with this placement and later ones do not
        // repeat it.
        mSnap = false;
    }

    if (stream->writeFlag(mask & FadeBit))
    {
        stream->writeFlag(mCloaked);
        // A fade still waiting for its delay is not sent as running. With a delay of 2 and 1
        // elapsed, the ghost is told only whether the unit is fully visible.
        if (stream->writeFlag(mFading && mFadeElapsed >= mFadeDelay))
        {
            stream->writeFlag(mFadeOut);
            stream->write(mFadeTime);
        }
        else
            stream->writeFlag(mFadeVal == 1.0f);
    }

    if (stream->writeFlag(mask & PrimaryAnimationBit))
    {
        stream->writeInt(mPrimarySequence, 32);
        stream->write(std::uint8_t(mPrimaryForward));
        // These switches travel as whole bytes, not single bits, and unpackUpdate reads them back
        // as bytes.
        stream->write(std::uint8_t(mPrimaryRestart));
        stream->write(mPrimaryBlend);
        stream->write(std::uint8_t(mCyclicStarted));
        stream->write(std::uint8_t(mPositionedStart));
        stream->write(mPrimaryStartPosition);
        stream->write(std::uint8_t(mGroundTransform));
    }
    // Only the request to rescale is sent; the scale itself is not written here.
    stream->writeFlag(mask & ScaleBit);
    return left;
}

void RTSUnit::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    GameBase::unpackUpdate(connection, stream);
    // Updated now, so counted as drawn this frame, as every shape is.
    mLastRenderFrame = smRenderFrameKey;
    if (!stream->readFlag())
        return;

    // Set once the ghost has loaded saved state, so that the placement further down does not
    // overwrite what was loaded.
    bool restored = false;
    const bool initial = stream->readFlag();
    if (initial)
    {
        char name[256] = {};
        (void)stream->readString(name);
        // The server unit "sc<id>" has the ghost "cc<id>"; an empty name stays empty.
        if (name[0])
        {
            name[0] = 'c';
            assignName(name);
        }
        // The server object is reached directly, not through the stream: the character id and any
        // saved state waiting for the ghost are taken straight from it.
        RTSUnit* server = getServerMe(true);
        if (server)
            mCharId = server->mCharId;
        if (server && server->mCharId == -1)
        {
            CIO::warning("%s - client unit with no Qel char ID!", "RTSUnit::unpackUpdate");
            server->deleteObject();
        }
        else if (server)
        {
            // An existing thread is kept, so another initial update does not create a second one.
            if (!mPrimaryThread && mShapeInstance)
            {
                mPrimaryThread = mShapeInstance->createThread();
                if (!mPrimaryThread)
                    CIO::error("%s - failed to create animation thread for character %d.",
                               "RTSUnit::unpackUpdate", mCharId);
            }
            if (mPrimaryThread && mShapeInstance)
                mShapeInstance->clearTransition(mPrimaryThread);
            if (Stream* saved = server->mPendingRestore)
            {
                restored = loadFromStream(*saved, server->mPendingRestoreVersion);
                if (!restored)
                    CIO::warning("Client unit - failed to load data from memory stream.");
                // The ghost frees the saved stream whether or not loading worked. Clearing the
                // pointer keeps it from being loaded or freed a second time.
                delete saved;
                server->mPendingRestore = nullptr;
                server->mPendingRestoreSize = 0;
            }
            if (CCharacterCommon* character = getCharacter())
            {
                character->setClientUnit(this);
                setAmbientState(false);
                updateModel();
                // What the party sees of a character is judged on its
                // body here: the server looks again on its next tick.
                server->mRefreshPending = true;
            }
        }
        // Read outside the branches above, because the id is in the stream even when no server
        // object was found. Skipping it would shift everything read afterwards.
        const std::int32_t markerId = stream->readInt(32);
        if (markerId != 0)
        {
            // An id that finds nothing, or an object of another kind, leaves the present marker
            // reference as it was.
            if (auto* marker = dynamic_cast<CombatMarker*>(Sim::lookupObjectById(SimObjectId(markerId))))
                mCombatMarkerObject = marker;
        }
    }

    if (stream->readFlag())
        for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
        {
            if (!stream->readFlag())
                continue;
            const std::int32_t sequence = stream->readInt(32);
            const std::int32_t state = stream->readInt(2) & 3;
            float timeScale = 1.0f;
            float position = 0.0f;
            (void)stream->readFinite(&timeScale);
            (void)stream->readFinite(&position);
            const bool atEnd = stream->readFlag();
            // Checked only after all the slot's fields are read and before any is stored, so a bad
            // sequence does not alter the thread. The rest of the update is then left unread.
            if (!validSequence(mShapeInstance.get(), sequence))
                return;
            ScriptThread& thread = mScriptThread[i];
            thread.state = ScriptThread::State(state);
            thread.timeScale = timeScale;
            thread.position = position;
            thread.atEnd = atEnd;
            // A different sequence has to be started anew; the same one only takes over the new
            // state, speed and position.
            if (sequence != thread.sequence)
                (void)setScriptThreadSequence(i, sequence, false);
            else if (thread.thread)
                updateScriptThread(thread);
        }

    if (stream->readFlag())
        for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
        {
            if (!stream->readFlag())
                continue;
            SoundSlot& slot = mSoundThread[i];
            slot.play = stream->readFlag();
            if (slot.play)
            {
                const std::int32_t id =
                    stream->readInt(kSoundIdBits) + std::int32_t(Sim::DataBlockObjectIdFirst);
                slot.track = dynamic_cast<SFXTrack*>(Sim::lookupObjectById(SimObjectId(id)));
            }
            // Before the ghost is fully added only the slot is filled in, and no sound is touched.
            if (isProperlyAdded())
                updateSlotAudio(slot);
        }

    if (stream->readFlag())
    {
        Point3F position = getPosition();
        float yaw = mFacing;
        const bool placed = stream->readFinite(&position);
        const bool turned = stream->readFinite(&yaw);
        const bool snap = stream->readFlag();
        const bool valid = placed && turned;
        // A restored ghost keeps its loaded place and facing. A snap still moves it to the sent
        // position, but with the loaded facing, since mFacing is not replaced in that case.
        if (valid && !restored)
        {
            mFacing = yaw;
            setPosition(position, Point3F(0.0f, 0.0f, yaw));
        }
        else if (valid && snap)
            setPosition(position, Point3F(0.0f, 0.0f, mFacing));
        queryTriggerVolumes();
    }

    if (stream->readFlag())
    {
        setCloakedState(stream->readFlag());
        mFading = stream->readFlag();
        if (mFading)
        {
            mFadeOut = stream->readFlag();
            // The ghost runs the fade from its beginning, fully visible when fading out and
            // invisible when fading in. The delay is zero because the server sends a fade only
            // after its own delay is over.
            mFadeVal = mFadeOut ? 1.0f : 0.0f;
            (void)stream->readFinite(&mFadeTime);
            mFadeElapsed = 0.0f;
            mFadeDelay = 0.0f;
        }
        else
            mFadeVal = stream->readFlag() ? 1.0f : 0.0f;
    }

    if (stream->readFlag())
    {
        std::int32_t sequence = stream->readInt(32);
        std::uint8_t forward = mPrimaryForward, restart = mPrimaryRestart, cyclic = mCyclicStarted;
        std::uint8_t positioned = mPositionedStart, ground = mGroundTransform;
        float blend = mPrimaryBlend, start = mPrimaryStartPosition;
        (void)stream->read(&forward);
        (void)stream->read(&restart);
        (void)stream->readFinite(&blend);
        (void)stream->read(&cyclic);
        (void)stream->read(&positioned);
        (void)stream->readFinite(&start);
        (void)stream->read(&ground);
        if (!validSequence(mShapeInstance.get(), sequence))
            return;
        mCyclicStarted = cyclic != 0;
        mGroundTransform = ground != 0;
        // With -1 no animation is started: the two flags above are taken over and whatever is
        // playing goes on.
        if (sequence >= 0)
            _setPrimaryAnimation(sequence, blend, forward != 0, restart != 0, start, positioned != 0, false);
        // Set a second time so that the server's value stands whatever the call above did to it.
        mCyclicStarted = cyclic != 0;
    }

    // The flag must be the first operand. With initial in front, a first update would skip the
    // read and leave this bit in the stream.
    if (stream->readFlag() || initial)
    {
        // The value does not change; setting it again applies the scale anew. The world box and
        // the placement follow, in that order, so that they are redone with the scale in force.
        setScale(getScale());
        updateWorldBox();
        setPosition(getPosition(), Point3F(0.0f, 0.0f, mFacing));
        // Noted as every scale change is, so the refresh shows as one.
        markDirtyBits(ScaleBit);
        if (initial)
            syncBoundsToTwin();
    }
}
