// ShapeBase on the wire: the shape's section of the ghost update (threads,
// slot sounds, mounted images, cloak and fade, shape name, hidden meshes and
// skin), and the hidden-mesh set and shape name it carries.
#include <cstdint>

#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "qnr/shapes/shapeImage.h"
#include "sfx/sfxTrack.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Writes a shape's state into a network update and rebuilds it on the receiving copy. packUpdate
// walks the dirty mask and puts a flag before each section and slot, so unchanged parts cost one
// bit; unpackUpdate, with unpackImages for the mounted slots, consumes the same fields in the same
// order. The stream carries no field names, so a change to one side's order, width or condition
// needs the same change on the other. Received values go through the shape's own routines for
// threads, audio, images, meshes and skin, and out-of-range counts or unknown image ids end the
// read with an error text. Setting the shape name marks its bit, which brings it into a later
// packUpdate.
constexpr std::uint32_t kAnyShapeBits = 0x7FFF40u;
// The four group masks together must equal kAnyShapeBits: 0x78000 | 0x7800 | 0x780000 | 0x740 =
// 0x7FFF40. A bit missing there would not be sent when dirty on its own, because packUpdate stops
// at its first flag.
constexpr std::uint32_t kThreadBits = 0x78000u;
constexpr std::uint32_t kSoundBits = 0x7800u;
constexpr std::uint32_t kImageBits = 0x780000u;
constexpr std::uint32_t kNameCloakSkinMeshBits = 0x740u;
constexpr std::int32_t kThreadStateBits = 2;
// Seven bits hold 0 to 127, so the limit below has to stay at 2 to the power of this width.
constexpr std::int32_t kShortMeshCountBits = 7;
constexpr std::uint32_t kShortMeshCountLimit = 128;
// The counters travel as 0 to 7. The reader tests them only for being different from its own copy,
// not for being larger.
constexpr std::int32_t kImageCountBits = 3;
constexpr std::int32_t kWireIdBits = 14;

// Sends the id as an offset from the first datablock id, so first + 5 goes out as 5. The object
// must have a datablock id; both callers test isDataBlockId beforehand.
void writeWireId(BitStream* stream, const SimObject* object)
{
    stream->writeInt(static_cast<std::int32_t>(object->getId() - Sim::DataBlockObjectIdFirst), kWireIdBits);
}

// Adds the base back to the offset. The result is just a number in the id range and may name no
// object, or one of another type, so callers look it up and cast it with dynamic_cast.
SimObjectId readWireId(BitStream* stream)
{
    return static_cast<SimObjectId>(stream->readInt(kWireIdBits)) + Sim::DataBlockObjectIdFirst;
}

// Without a connection there is no string table to refer to, so a single false flag takes the
// handle's place; unpackHandle consumes that one bit in the same case.
void packHandle(NetConnection* connection, BitStream* stream, const NetStringRef& handle)
{
    if (connection)
        connection->packStringHandle(stream, handle);
    else
        stream->writeFlag(false);
}

NetStringRef unpackHandle(NetConnection* connection, BitStream* stream)
{
    if (connection)
        return connection->unpackStringHandle(stream);
    (void)stream->readFlag();
    // The flag above is read although its value is unused, because skipping it would shift the
    // fields that follow by one bit.
    return NetStringRef();
}
} // namespace

// ---- Writing -----------------------------------------------------------------

std::uint32_t ShapeBase::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent's part comes first on both sides. Its result is returned unchanged at every exit,
    // so nothing in this section asks to be sent again.
    const std::uint32_t stillDirty = Parent::packUpdate(connection, mask, stream);

    // Bits of empty slots are dropped from the local copy of the mask, after the parent has seen
    // the full one. If no shape bits remain, the whole section shrinks to one false flag.
    if (mask & InitialUpdateMask)
    {
        // A first update sends only what is there.
        for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
            if (!mSoundThread[i].play)
                mask &= ~(SoundBit << i);
        for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
            if (mScriptThread[i].sequence == -1)
                mask &= ~(ThreadBit << i);
        for (std::int32_t i = 0; i < MaxMountedImages; ++i)
            if (!mMountedImageList[i].dataBlock)
                mask &= ~(ImageBit << i);
    }

    if (!stream->writeFlag((mask & kAnyShapeBits) != 0))
        return stillDirty;

    if (stream->writeFlag((mask & kThreadBits) != 0))
    {
        for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
        {
            const ScriptThread& st = mScriptThread[i];
            // A dirty thread without a sequence sends just a false flag, except in the Destroy
            // state, which must reach the client so that it can act on the removal.
            if (stream->writeFlag((st.sequence != -1 || st.state == ScriptThread::Destroy) &&
                                  (mask & (ThreadBit << i)) != 0))
            {
                // The full 32 bits keep the sign, so a sequence of -1 arrives as -1.
                stream->writeInt(st.sequence, 32);
                stream->writeInt(st.state, kThreadStateBits);
                stream->write(st.timeScale);
                stream->write(st.position);
                stream->writeFlag(st.atEnd);
            }
        }
    }

    if (stream->writeFlag((mask & kSoundBits) != 0))
    {
        for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
        {
            const SoundSlot& slot = mSoundThread[i];
            // Two flags per slot separate "unchanged" from "stopped": a false here leaves the
            // client's slot alone, while a true followed by a false sendable flag clears its play
            // state.
            if (!stream->writeFlag((mask & (SoundBit << i)) != 0))
                continue;
            // A track outside the datablock ids cannot be named to a client.
            SFXTrack* track = slot.track;
            const bool sendable = slot.play && track && SimDataBlock::isDataBlockId(track->getId());
            if (stream->writeFlag(sendable))
                writeWireId(stream, track);
        }
    }

    if (stream->writeFlag((mask & kImageBits) != 0))
    {
        for (std::int32_t i = 0; i < MaxMountedImages; ++i)
        {
            const MountedImage& image = mMountedImageList[i];
            if (!stream->writeFlag((mask & (ImageBit << i)) != 0))
                continue;
            ShapeBaseImageData* data = image.dataBlock;
            const bool present = data && SimDataBlock::isDataBlockId(data->getId());
            if (stream->writeFlag(present))
                writeWireId(stream, data);
            // From here on the fields are written for an empty slot too. The reader takes them
            // unconditionally, so making them depend on present would put the two sides out of
            // step.
            packHandle(connection, stream, image.skinNameHandle);
            packHandle(connection, stream, image.scriptAnimPrefix);
            // True only in the update for the client that controls this shape, so the same image
            // can carry different values to different connections. Testing present first also
            // keeps a null data from being dereferenced.
            stream->writeFlag(present && data->animateAllShapes && connection &&
                              getControllingClient() == connection);
            stream->writeFlag(image.wet);
            stream->writeFlag(image.motion);
            stream->writeFlag(image.ammo);
            stream->writeFlag(image.loaded);
            stream->writeFlag(image.target);
            stream->writeFlag(image.triggerDown);
            stream->writeFlag(image.altTriggerDown);
            for (bool trigger : image.genericTrigger)
                stream->writeFlag(trigger);
            stream->writeInt(image.fireCount, kImageCountBits);
            stream->writeInt(image.altFireCount, kImageCountBits);
            stream->writeInt(image.reloadCount, kImageCountBits);
            // An empty slot or a negative state index gives a null state, and the three flags then
            // go out false. The reader uses them only while its copy is not yet added; afterwards
            // the counters decide.
            const ShapeBaseImageData::StateData* state =
                present && image.state >= 0 ? &data->state[image.state] : nullptr;
            stream->writeFlag(state && state->fire);
            stream->writeFlag(state && state->altFire);
            stream->writeFlag(state && state->reload);
        }
    }

    if (!stream->writeFlag((mask & kNameCloakSkinMeshBits) != 0))
        return stillDirty;

    if (stream->writeFlag((mask & CloakBit) != 0))
    {
        stream->writeFlag(mCloaked);
        stream->writeFlag(getControllingClient() != nullptr);
        // A fade still waiting out its delay is sent as no fade: with a delay of 2 and 1 elapsed,
        // the else branch runs. The delay itself is not transmitted.
        if (stream->writeFlag(mFading && mFadeElapsed >= mFadeDelay))
        {
            stream->writeFlag(mFadeOut);
            stream->write(mFadeTime);
        }
        else
        {
            // Only full visibility survives as a value: 1.0 arrives as 1, and anything else, such
            // as 0.5, arrives as 0.
            stream->writeFlag(mFadeVal == 1.0f);
        }
    }

    if (stream->writeFlag((mask & NameBit) != 0))
        packHandle(connection, stream, mShapeNameHandle);

    if (stream->writeFlag((mask & MeshHiddenBit) != 0))
    {
        const std::uint32_t count = mMeshHidden.getSize();
        // A count of 100 takes the flag, 7 bits and 100 mesh flags; 128 no longer fits in 7 bits
        // and takes the 32-bit form.
        if (stream->writeFlag(count < kShortMeshCountLimit))
            stream->writeInt(static_cast<std::int32_t>(count), kShortMeshCountBits);
        else
            stream->writeInt(static_cast<std::int32_t>(count), 32);
        for (std::uint32_t i = 0; i < count; ++i)
            stream->writeFlag(mMeshHidden.test(i));
    }

    if (stream->writeFlag((mask & SkinBit) != 0))
        packHandle(connection, stream, mSkinNameHandle);

    return stillDirty;
}

// ---- Reading -----------------------------------------------------------------

void ShapeBase::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // Set before the early return, so an update with no shape section refreshes it as well.
    mLastRenderFrame = smRenderFrameKey;
    if (!stream->readFlag())
        return;

    if (stream->readFlag())
    {
        const std::int32_t sequenceCount =
            mShapeInstance ? static_cast<std::int32_t>(mShapeInstance->getShape()->sequences.size()) : 0;
        for (std::int32_t i = 0; i < MaxScriptThreads; ++i)
        {
            if (!stream->readFlag())
                continue;
            const std::int32_t sequence = stream->readInt(32);
            const auto state = static_cast<ScriptThread::State>(stream->readInt(kThreadStateBits));
            float timeScale = 1.0f;
            float position = -1.0f;
            // Values go into locals first, so a failed read leaves this thread as it was. Threads
            // earlier in the packet have already been applied.
            const bool numbers = stream->read(&timeScale) && stream->read(&position);
            const bool atEnd = stream->readFlag();
            if (!numbers || stream->hasError())
                return;
            // A sequence the shape does not have would reach past its list.
            if (sequence < -1 || (sequence != -1 && mShapeInstance && sequence >= sequenceCount) ||
                sequence >= 2147483646)
            {
                NetConnection::setLastErrorText("Invalid packet (script threads).");
                return;
            }
            ScriptThread& st = mScriptThread[i];
            st.state = state;
            st.timeScale = timeScale;
            st.position = position;
            st.atEnd = atEnd;
            // The same sequence, or a removal, only needs the existing thread brought in line with
            // the new fields. Any other sequence goes through setScriptThreadSequence, and for
            // Destroy the stored sequence number is left untouched here.
            if (sequence == st.sequence || state == ScriptThread::Destroy)
                updateScriptThread(st);
            else
                (void)setScriptThreadSequence(i, sequence, false);
        }
    }

    if (stream->readFlag())
    {
        for (std::int32_t i = 0; i < MaxSoundThreads; ++i)
        {
            if (!stream->readFlag())
                continue;
            SoundSlot& slot = mSoundThread[i];
            slot.play = stream->readFlag();
            // The track changes only when the slot plays; a stop keeps the old one. An id that
            // names no SFXTrack gives null here and, unlike an unknown image, does not end the
            // update.
            if (slot.play)
                slot.track = dynamic_cast<SFXTrack*>(Sim::lookupObjectById(readWireId(stream)));
            if (stream->hasError())
                return;
            // Before the object is added, only the slot's fields are stored and no audio is
            // updated.
            if (isProperlyAdded())
                updateSlotAudio(slot);
        }
    }

    // A failure inside the images ends the whole update, since the stream position is then no
    // longer at the start of the next section.
    if (stream->readFlag() && !unpackImages(connection, stream))
        return;

    if (!stream->readFlag())
        return;

    if (stream->readFlag())
    {
        setCloakedState(stream->readFlag());
        mIsControlled = stream->readFlag();
        mFading = stream->readFlag();
        if (mFading)
        {
            mFadeOut = stream->readFlag();
            // The fade starts from its beginning on this side: a fade-out from 1, a fade-in from
            // 0. Delay and elapsed time become 0 because the sender reports a fade only once its
            // delay has passed.
            mFadeVal = mFadeOut ? 1.0f : 0.0f;
            float fadeTime = 1.0f;
            if (stream->read(&fadeTime))
                mFadeTime = fadeTime;
            mFadeDelay = 0.0f;
            mFadeElapsed = 0.0f;
        }
        else
        {
            mFadeVal = stream->readFlag() ? 1.0f : 0.0f;
        }
    }

    if (stream->readFlag())
        mShapeNameHandle = unpackHandle(connection, stream);

    if (stream->readFlag())
    {
        const std::uint32_t count = stream->readFlag()
                                        ? static_cast<std::uint32_t>(stream->readInt(kShortMeshCountBits))
                                        : static_cast<std::uint32_t>(stream->readInt(32));
        // The count sizes nothing before it is known to fit the shape.
        const std::uint32_t meshCount =
            mShapeInstance ? static_cast<std::uint32_t>(mShapeInstance->getShape()->objects.size()) : 0;
        if (stream->hasError())
            return;
        // With 12 mesh objects, 12 passes and 13 is refused; without a shape instance only 0
        // passes. A negative 32-bit value becomes a huge unsigned one, -1 being 4294967295, and is
        // refused too.
        if (count > meshCount)
        {
            NetConnection::setLastErrorText("Invalid packet (hidden meshes).");
            return;
        }
        mMeshHidden.setSize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            mMeshHidden.set(i, stream->readFlag());
        updateHiddenMeshes();
    }

    if (stream->readFlag())
    {
        const NetStringRef skin = unpackHandle(connection, stream);
        // The skin is reapplied only when the handle differs, so a repeated update costs no skin
        // work.
        if (!(skin == mSkinNameHandle))
        {
            mSkinNameHandle = skin;
            applySkin();
        }
    }
}

// Reads the dirty image slots and applies each before going on to the next. Returns false on an
// unknown image id or a stream error; slots handled before that keep their new state.
bool ShapeBase::unpackImages(NetConnection* connection, BitStream* stream)
{
    for (std::int32_t i = 0; i < MaxMountedImages; ++i)
    {
        if (!stream->readFlag())
            continue;
        MountedImage& image = mMountedImageList.make(i);

        ShapeBaseImageData* data = nullptr;
        // A false flag means an empty slot and leaves data null, which is valid. A true flag with
        // an id that finds no ShapeBaseImageData is an error.
        if (stream->readFlag())
        {
            data = dynamic_cast<ShapeBaseImageData*>(Sim::lookupObjectById(readWireId(stream)));
            if (!data)
            {
                NetConnection::setLastErrorText("Invalid packet (mounted images).");
                return false;
            }
        }
        const NetStringRef skin = unpackHandle(connection, stream);
        const NetStringRef prefix = unpackHandle(connection, stream);
        const bool forceAnimateAll = stream->readFlag();
        const bool wet = stream->readFlag();
        const bool motion = stream->readFlag();
        const bool ammo = stream->readFlag();
        const bool loaded = stream->readFlag();
        const bool target = stream->readFlag();
        const bool triggerDown = stream->readFlag();
        const bool altTriggerDown = stream->readFlag();
        // packUpdate writes one flag per element of genericTrigger, so the count of four here must
        // match that array's length.
        bool generic[4];
        for (bool& trigger : generic)
            trigger = stream->readFlag();
        const auto fireCount = static_cast<std::uint8_t>(stream->readInt(kImageCountBits));
        const auto altFireCount = static_cast<std::uint8_t>(stream->readInt(kImageCountBits));
        const auto reloadCount = static_cast<std::uint8_t>(stream->readInt(kImageCountBits));
        const bool firing = stream->readFlag();
        const bool altFiring = stream->readFlag();
        const bool reloading = stream->readFlag();
        // The slot's state fields are assigned only after this check, so a truncated packet does
        // not leave half of them changed.
        if (stream->hasError())
            return false;

        image.forceAnimateAllShapes = forceAnimateAll;
        image.wet = wet;
        image.motion = motion;
        image.ammo = ammo;
        image.loaded = loaded;
        image.target = target;
        image.triggerDown = triggerDown;
        image.altTriggerDown = altTriggerDown;
        for (std::int32_t t = 0; t < 4; ++t)
            image.genericTrigger[t] = generic[t];

        ShapeBaseImageData* const held = image.dataBlock;
        // A new image or a new skin mounts the image again. The prefix is not among assignImage's
        // arguments, so it is stored beforehand to be in place during the mount.
        if (data != held || !(skin == image.skinNameHandle))
        {
            image.scriptAnimPrefix = prefix;
            assignImage(i, data, skin, loaded, ammo, triggerDown, altTriggerDown, motion, generic[0],
                        generic[1], generic[2], generic[3], target);
        }
        else if (data && !(prefix == image.scriptAnimPrefix))
        {
            image.scriptAnimPrefix = prefix;
            applyStateSequence(i, nullptr);
        }
        // A script run by the mount may have put another image in the slot.
        if (image.dataBlock != data || !data)
            continue;

        // An image without such a state has a negative index, and state 0 is used instead: -1
        // gives 0, 3 gives 3.
        const auto stateOrFirst = [](std::int32_t index) { return index < 0 ? 0 : index; };
        if (isProperlyAdded())
        {
            // The server's counters, not the client's own transitions, put
            // the copy into its firing and reloading states.
            bool fired = false;
            // At most one state is entered per update, with fire before alternate fire before
            // reload. If the copy holds 2 and 5 and the packet brings 3 and 6, the fire state is
            // entered and the fire count becomes 3, while the alternate count is not taken over in
            // this pass.
            if (fireCount != image.fireCount)
            {
                image.fireCount = fireCount;
                enterImageState(i, stateOrFirst(data->fireStateIndex), true);
                fired = true;
            }
            else if (altFireCount != image.altFireCount)
            {
                image.altFireCount = altFireCount;
                enterImageState(i, stateOrFirst(data->altFireStateIndex), true);
                fired = true;
            }
            else if (reloadCount != image.reloadCount)
            {
                image.reloadCount = reloadCount;
                enterImageState(i, stateOrFirst(data->reloadStateIndex), true);
            }
            if (image.dataBlock != data)
                continue;
            // Fire and alternate fire restart the light's clock; a reload leaves fired false and
            // does not.
            if (fired && data->lightType == ShapeBaseImageData::WeaponFireLight)
                image.lightStart = Sim::getCurrentTime();
            tickImageState(i, 0.0f);
        }
        else
        {
            // A copy not yet added takes the counters over without comparing them. Otherwise a
            // server count of 5 against a fresh 0 would look like a new shot at the next update.
            // The flags pick the state the image is in right now.
            image.fireCount = fireCount;
            image.altFireCount = altFireCount;
            image.reloadCount = reloadCount;
            if (firing)
                enterImageState(i, stateOrFirst(data->fireStateIndex), true);
            else if (altFiring)
                enterImageState(i, stateOrFirst(data->altFireStateIndex), true);
            else if (reloading)
                enterImageState(i, stateOrFirst(data->reloadStateIndex), true);
        }
    }
    return true;
}

// ---- Shape name ----------------------------------------------------------------

void ShapeBase::setShapeName(const char* name)
{
    // On a client the name comes from unpackUpdate, so a local call does nothing there.
    if (!isServerObject())
        return;
    mShapeNameHandle = handleFromText(name);
    markDirtyBits(NameBit);
}

// A handle without text yields an empty string, so callers need no null check.
const char* ShapeBase::getShapeName() const
{
    const char* text = mShapeNameHandle.getString();
    return text ? text : "";
}
