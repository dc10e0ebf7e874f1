// The game part of every packet of a game connection: moves and their
// acknowledgement, view effects, the control and camera objects' state and
// the view settings, written before the event and ghost parts.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/simEvents.h"
#include "core/processList.h"
#include "core/stream/bitStream.h"
#include "platform/platformTime.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/gamebase/moveList.h"

namespace
{
// Each end writes its game part as bare bits and flags, so a writer here and its reader on the
// other side must handle the same fields in the same order. The client's part feeds
// readClientPacket on the server, and the server's part feeds readServerPacket on the client, with
// the move list going first in both. Dirty flags on the connection choose what the next packet
// carries and drop once it is written, while the packet note remembers a sent field of view so
// that a loss can raise its flag again. The parent class reads its own part only when the game
// part was read whole.
constexpr const char* kInvalidPacket = "Invalid packet GameConnection::readPacket()";

/// Before and after each packet part of the game: no compression point and
/// no string buffer carry over from another packet.
void clearPacketState(BitStream* stream)
{
    // The compression point is shared state on the stream that the server part sets and the
    // parent's part may rely on, so clearing only at the end would trust whoever used the stream
    // before.
    stream->clearCompressionPoint();
    stream->setStringBuffer(nullptr);
}

std::int32_t fovOnTheWire(float fov)
{
    return std::clamp(static_cast<std::int32_t>(std::trunc(fov)), 1, 179);
}
} // namespace

// ---- Writing ---------------------------------------------------------------------------

void GameConnection::writePacket(BitStream* stream, PacketNote* note)
{
    clearPacketState(stream);
    auto* gameNote = static_cast<GamePacketNote*>(note);
    // -1 means that no field of view went out in this packet. It cannot clash with a sent value,
    // which is at least 1, and it must be set before writeViewSettings may overwrite it.
    gameNote->cameraFovSent = -1;
    if (isClientEnd())
        writeClientPacket(stream, gameNote);
    else
        writeServerPacket(stream, gameNote);
    // The parent's part comes after the game part, so the control object's position is already set
    // as the compression point when it is written.
    Parent::writePacket(stream, note);
    clearPacketState(stream);
}

// Both ends use this one writer. Each group costs a single bit while its dirty flag is down, and
// the flag written is the same one that is then cleared.
void GameConnection::writeViewSettings(BitStream* stream, GamePacketNote* note)
{
    if (stream->writeFlag(mUpdateControlScheme))
    {
        stream->writeFlag(mAbsoluteRotation);
        stream->writeFlag(mAddYawToAbsRot);
        stream->writeFlag(mAddPitchToAbsRot);
        mUpdateControlScheme = false;
    }
    if (stream->writeFlag(mUpdateFirstPerson))
    {
        stream->writeFlag(mFirstPerson);
        mUpdateFirstPerson = false;
    }
    if (stream->writeFlag(mUpdateCameraFov))
    {
        const std::int32_t fov = fovOnTheWire(mCameraFov);
        stream->writeInt(fov, FovBits);
        // The note keeps the truncated value that was written, which lets onPacketLost see that
        // this packet carried one.
        note->cameraFovSent = fov;
        mUpdateCameraFov = false;
    }
}

void GameConnection::writeClientPacket(BitStream* stream, GamePacketNote* note)
{
    mMoveList->writeClientMoves(stream);
    stream->writeFlag(mCameraPos == 1.0f);
    // A recording client asks for the full control state now and then, so
    // that the demo can be corrected.
    bool requestFull = false;
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    if (isRecordingDemo() && now - mLastControlRequestTime > ControlRequestTime)
    {
        requestFull = true;
        mLastControlRequestTime = now;
    }
    // On the server this bit raises mChangedControlObject, which makes its next packet with a
    // ghosted control object carry the full state even without a mismatch.
    stream->writeFlag(requestFull);
    writeViewSettings(stream, note);
}

void GameConnection::writeServerPacket(BitStream* stream, GamePacketNote* note)
{
    mMoveList->writeServerAck(stream);

    GameBase* control = getControlObject();
    // The 7-bit fields hold 0..1 of flash and 0..1.5 of white-out.
    const float flash = control ? std::clamp(control->getDamageFlash(), 0.0f, 1.0f) : 0.0f;
    // Without a control object both levels are 0, so the block below shrinks to one false bit.
    const float whiteOut = control ? std::clamp(control->getWhiteOut(), 0.0f, 1.5f) : 0.0f;
    if (stream->writeFlag(control && (flash != 0.0f || whiteOut != 0.0f)))
    {
        // The fraction is cut off: a flash of 0.5 gives 63.5, is sent as 63 and is read back as 63
        // / 127, about 0.496. A white-out of 1.5 scales to the full 127.
        if (stream->writeFlag(flash != 0.0f))
            stream->writeInt(static_cast<std::int32_t>(flash * 127.0f), FlashBits);
        if (stream->writeFlag(whiteOut != 0.0f))
            stream->writeInt(static_cast<std::int32_t>((static_cast<double>(whiteOut) / 1.5) * 127.0),
                             FlashBits);
    }

    // An index of -1 stands for an object the client has no ghost of. mChangedControlObject then
    // stays up, so the full state goes out in the first packet after the ghost exists.
    const std::int32_t controlIndex = control ? getGhostIndexOf(control) : -1;
    if (stream->writeFlag(controlIndex != -1))
    {
        if (stream->writeFlag(mMoveList->isMismatch() || mChangedControlObject))
        {
            stream->writeInt(controlIndex, GhostIdBitSize);
            control->writePacketData(this, stream);
            mChangedControlObject = false;
        }
        else
        {
            // When prediction agrees, the position alone is sent. It is not a correction: both
            // ends set it as the compression point, and they must hold the same point for the rest
            // of the packet to decode.
            const Point3F position = control->getPosition();
            stream->write(position.x);
            stream->write(position.y);
            stream->write(position.z);
            stream->setCompressionPoint(position);
        }
    }

    GameBase* camera = getCameraObject();
    // A camera that is also the control object is left out, since its state has its own place
    // above; the client takes the missing index as no separate camera.
    const std::int32_t cameraIndex = camera && camera != control ? getGhostIndexOf(camera) : -1;
    if (stream->writeFlag(cameraIndex != -1))
    {
        stream->writeInt(cameraIndex, GhostIdBitSize);
        camera->writePacketData(this, stream);
    }
    writeViewSettings(stream, note);
}

// ---- Reading ---------------------------------------------------------------------------

void GameConnection::readPacket(BitStream* stream)
{
    clearPacketState(stream);
    bool valid = true;
    // The role decides which reader fits, because the peer wrote with the opposite role's writer.
    if (isClientEnd())
        valid = readServerPacket(stream);
    else
        readClientPacket(stream);
    // A part cut short is a bad packet on either side, also when the reader
    // stopped at it.
    if (stream->hasError())
    {
        // A more exact message set by a nested reader is kept; the general one only fills an empty
        // text.
        if (NetConnection::getLastErrorText()[0] == '\0')
            NetConnection::setLastErrorText("%s", kInvalidPacket);
        valid = false;
    }
    // After a failed game part the stream's position no longer matches the parent's first bit, so
    // nothing more is read. A callback may also have marked this connection for deletion in the
    // meantime.
    if (valid && !isDeletePending())
        Parent::readPacket(stream);
    clearPacketState(stream);
    // The catch-up runs after the parent's part, so it works on a packet's complete state. It is
    // also reached when the packet was bad.
    if (isClientEnd() && !isDeletePending())
        if (auto* list = dynamic_cast<ClientProcessList*>(gClientProcessList))
            list->clientCatchup(this);
}

// An empty ghost slot and a ghost of another class both end as null here, with the error text set;
// the callers then give up on the packet.
GameBase* GameConnection::readGhostGameBase(BitStream* stream)
{
    const std::int32_t index = stream->readInt(GhostIdBitSize);
    auto* object = dynamic_cast<GameBase*>(localGhostAt(index));
    if (!object)
        NetConnection::setLastErrorText("%s", kInvalidPacket);
    return object;
}

// Clearing the dirty flags stops received settings from being sent straight back. The field of
// view is left to the callers, since the two ends treat it differently.
void GameConnection::readViewSettingFlags(BitStream* stream)
{
    if (stream->readFlag())
    {
        mAbsoluteRotation = stream->readFlag();
        mAddYawToAbsRot = stream->readFlag();
        mAddPitchToAbsRot = stream->readFlag();
        mUpdateControlScheme = false;
    }
    if (stream->readFlag())
    {
        mFirstPerson = stream->readFlag();
        mUpdateFirstPerson = false;
    }
}

void GameConnection::applyPeerFov(std::int32_t fov)
{
    setControlCameraFov(static_cast<float>(fov));
    float actual = 0.0f;
    // The peer's value is not echoed back.
    if (getControlCameraFov(&actual) && static_cast<std::int32_t>(std::trunc(actual)) == fov)
        mUpdateCameraFov = false;
}

bool GameConnection::readServerPacket(BitStream* stream)
{
    if (!mMoveList->readServerAck(stream))
        return false;

    // Taken before the levels are zeroed, as the callbacks below report a change between none and
    // some, not a change of level.
    const bool wasFlashing = mDamageFlash > 0.0f || mWhiteOut > 0.0f;
    mDamageFlash = 0.0f;
    mWhiteOut = 0.0f;
    if (stream->readFlag())
    {
        if (stream->readFlag())
            mDamageFlash = static_cast<float>(stream->readInt(FlashBits)) / 127.0f;
        if (stream->readFlag())
            mWhiteOut = static_cast<float>((static_cast<float>(stream->readInt(FlashBits)) / 127.0f) * 1.5);
        if (!wasFlashing)
            callbackFlash(true);
        else if (!(mDamageFlash > 0.0f) && !(mWhiteOut > 0.0f))
            callbackFlash(false);
    }
    else if (wasFlashing)
        callbackFlash(false);
    // The flash callback runs script code that may delete this connection, so the rest of the
    // packet is then left alone.
    if (isDeletePending())
        return false;

    if (stream->readFlag())
    {
        if (stream->readFlag())
        {
            // Must be asked before setControlObject, which would make the answer false for the
            // very first object.
            const bool hadNoControl = getControlObject() == nullptr;
            GameBase* object = readGhostGameBase(stream);
            if (!object)
                return false;
            bool changed = false;
            if (object != getControlObject())
            {
                setControlObject(object);
                changed = true;
            }
            // The state is read before either callback, so handlers see the object as the server
            // described it. The replay is reset after it, since the old replay position belongs to
            // the state just replaced.
            object->readPacketData(this, stream);
            mMoveList->resetReplay();
            if (hadNoControl)
                callbackInitialControlSet();
            if (changed && !isDeletePending())
                callbackControlObjectChange();
            if (isDeletePending())
                return false;
        }
        else
        {
            // The reads stop at the first failure and leave the other coordinates 0; readPacket
            // then finds the stream's error and rejects the packet.
            Point3F position(0.0f, 0.0f, 0.0f);
            (void)(stream->read(&position.x) && stream->read(&position.y) && stream->read(&position.z));
            stream->setCompressionPoint(position);
        }
    }

    if (stream->readFlag())
    {
        GameBase* object = readGhostGameBase(stream);
        if (!object)
            return false;
        setCameraObject(object);
        object->readPacketData(this, stream);
    }
    else
        setCameraObject(nullptr);

    readViewSettingFlags(stream);
    if (stream->readFlag())
    {
        const std::int32_t fov = stream->readInt(FovBits);
        applyPeerFov(fov);
        // Listeners get the value the server sent, even where the control object settled on
        // another.
        fovUpdateSignal().notify(static_cast<float>(fov));
    }
    return true;
}

void GameConnection::readClientPacket(BitStream* stream)
{
    // Moves cut short are dropped; the stream's error marks the packet.
    (void)mMoveList->readClientMoves(stream);
    // Only fully first person or not survives the trip: a client value of 0.5 arrives as 0.
    mCameraPos = stream->readFlag() ? 1.0f : 0.0f;
    if (stream->readFlag())
        mChangedControlObject = true;
    readViewSettingFlags(stream);
    if (stream->readFlag())
    {
        // The bit field may hold numbers outside the valid range, so the server clamps what the
        // client sent before using it.
        applyPeerFov(std::clamp(stream->readInt(FovBits), 1, 179));
    }
}

// ---- Delivery, loss and the ghost hooks ----------------------------------------------------

void GameConnection::onPacketDelivered(PacketNote* note)
{
    mLastPacketTime = Sim::getCurrentTime();
    Parent::onPacketDelivered(note);
}

void GameConnection::onPacketLost(PacketNote* note)
{
    Parent::onPacketLost(note);
    // Only the flag is raised, so the next packet carries the current field of view rather than
    // the lost one.
    if (static_cast<GamePacketNote*>(note)->cameraFovSent != -1)
        mUpdateCameraFov = true;
}

void GameConnection::writeGhostExtra(NetObject* object, BitStream* stream)
{
    // The cast gives null for objects that are not a GameBase, and the move list is called for
    // those as well. The reading hook does the same, which keeps both ends in step.
    mMoveList->afterGhostWrite(dynamic_cast<GameBase*>(object), stream);
}

void GameConnection::readGhostExtra(NetObject* object, BitStream* stream, bool isNew)
{
    mMoveList->afterGhostRead(dynamic_cast<GameBase*>(object), stream, isNew);
}

void GameConnection::beforeGhostRead(NetObject* object, bool isNew)
{
    mMoveList->beforeGhostRead(dynamic_cast<GameBase*>(object), isNew);
}

void GameConnection::onGhostingEnded()
{
    mMoveList->reset();
}
