// The camera's two wire forms: the ghost update every client in scope gets,
// and the control packet its controlling client predicts from.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/stream/bitStream.h"
#include "math/mBox.h"
#include "qnr/camera/camera.h"
#include "qnr/gamebase/gameConnection.h"
#include "sim/netConnection.h"

namespace
{
// Slower vectors are left out of the ghost update, which also keeps writeCamVector from dividing
// by a zero length.
constexpr float kCamMinSentSpeed = 0.02f;
// This is the largest 13-bit value; at 1/32 unit per step it caps a sent speed at about 255.97.
constexpr std::uint32_t kCamMaxSentSpeed = 8191;

/// A vector as a unit direction and a 13-bit magnitude in 1/32 units.
void writeCamVector(BitStream* stream, const Point3F& vector, float length)
{
    // The caller must pass the vector's own non-zero length. A length of 10.7 scales to 342.4, is
    // sent as 342 and comes back as 10.6875, so the receiver gets a slightly shorter vector.
    stream->writeNormalVector(vector / length, 10);
    const float scaled = std::fmin(length * 32.0f, static_cast<float>(kCamMaxSentSpeed));
    stream->writeInt(static_cast<std::int32_t>(scaled), 13);
}

Point3F readCamVector(BitStream* stream)
{
    Point3F direction(0.0f, 0.0f, 0.0f);
    stream->readNormalVector(&direction, 10);
    // The mask holds the value to 0 through 8191 before it is scaled back, the same range the
    // writer clamps to.
    const std::int32_t scaled = stream->readInt(13) & 0x1FFF;
    return direction * (static_cast<float>(scaled) / 32.0f);
}

bool camFinite(const Point3F& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// Reads count floats; false when the stream ran out or one is not a number.
bool readCamFloats(BitStream* stream, float* out, std::int32_t count)
{
    // On failure out may be partly filled, so callers read into locals and copy to the camera only
    // after a true result.
    for (std::int32_t i = 0; i < count; ++i)
        if (!stream->readFinite(&out[i]))
            return false;
    return !stream->hasError();
}
} // namespace

// Each group is a flag followed by its values, and unpackUpdate reads them back in exactly this
// order with the same widths. A field added or moved here has to change there too, or everything
// after it in the stream is misread.
std::uint32_t Camera::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // What ShapeBase's part leaves to resend is kept, so shape state is not lost.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);

    if (stream->writeFlag((mask & CameraOrbitMask) != 0))
    {
        stream->writeFlag(mLocked);
        stream->write(mOrbitOffset.x);
        stream->write(mOrbitOffset.y);
        stream->write(mOrbitOffset.z);
    }
    if (stream->writeFlag((mask & CameraNewtonMask) != 0))
    {
        stream->write(mAngularForce);
        stream->write(mAngularDrag);
        stream->write(mNewtonMass);
        stream->write(mNewtonDrag);
        stream->write(mFlyForce);
        stream->write(mSpeedMultiplier);
        stream->write(mBrakeMultiplier);
    }
    if (stream->writeFlag((mask & CameraEditOrbitMask) != 0))
    {
        stream->write(mEditOrbitPoint.x);
        stream->write(mEditOrbitPoint.y);
        stream->write(mEditOrbitPoint.z);
        stream->write(mEditOrbitDistance);
    }
    // The controlling client receives its motion through writePacketData, so this update stops
    // here for it. With bit 0 of the mask set, even that client gets the motion part.
    const bool controller = connection && connection == getControllingClient() && (mask & 1u) == 0;
    if (stream->writeFlag(controller))
        return left;
    if (!stream->writeFlag((mask & CameraMotionMask) != 0))
        return left;

    const Point3F position = getCameraPosition();
    stream->write(position.x);
    stream->write(position.y);
    stream->write(position.z);
    // Only pitch and yaw travel; the reader puts 0 in the middle component, as the camera has no
    // roll.
    stream->write(mEulerRotation.x);
    stream->write(mEulerRotation.z);

    const float speed = mVelocity.length();
    if (stream->writeFlag(mNewtonMode && speed > kCamMinSentSpeed))
        writeCamVector(stream, mVelocity, speed);
    const float spin = mAngularVelocity.length();
    if (stream->writeFlag(mNewtonRotation && spin > kCamMinSentSpeed))
        writeCamVector(stream, mAngularVelocity, spin);
    return left;
}

// Each group is read whole into locals before it is assigned. A bad group therefore changes none
// of its own fields, but the groups applied before it stay applied.
void Camera::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;

    if (stream->readFlag())
    {
        const bool locked = stream->readFlag();
        float offset[3];
        if (!readCamFloats(stream, offset, 3))
        {
            NetConnection::setLastErrorText("Invalid packet (camera orbit).");
            return;
        }
        mLocked = locked;
        mOrbitOffset = Point3F(offset[0], offset[1], offset[2]);
    }
    if (stream->readFlag())
    {
        float values[7];
        if (!readCamFloats(stream, values, 7))
        {
            NetConnection::setLastErrorText("Invalid packet (camera newton).");
            return;
        }
        mAngularForce = values[0];
        mAngularDrag = values[1];
        mNewtonMass = values[2];
        mNewtonDrag = values[3];
        mFlyForce = values[4];
        mSpeedMultiplier = values[5];
        mBrakeMultiplier = values[6];
    }
    if (stream->readFlag())
    {
        float values[4];
        if (!readCamFloats(stream, values, 4))
        {
            NetConnection::setLastErrorText("Invalid packet (camera edit orbit).");
            return;
        }
        mEditOrbitPoint = Point3F(values[0], values[1], values[2]);
        mEditOrbitDistance = values[3];
    }
    // The order and the short circuit mirror the writer: when the controller flag is set, no
    // motion flag follows, so the second read must not happen. Otherwise the second flag tells
    // whether motion values come next.
    if (stream->readFlag() || !stream->readFlag())
        return;

    float values[5];
    if (!readCamFloats(stream, values, 5))
    {
        NetConnection::setLastErrorText("Invalid packet (camera motion).");
        return;
    }
    const Point3F position(values[0], values[1], values[2]);
    setPositionAndRotation(position, Point3F(values[3], 0.0f, values[4]));
    if (stream->readFlag())
        mVelocity = readCamVector(stream);
    mNewtonRotation = stream->readFlag();
    if (mNewtonRotation)
        mAngularVelocity = readCamVector(stream);
    // This runs after the placement, so the delta starts from the received state. A camera
    // orbiting an object keeps the delta it had.
    if (controlMode != OrbitObjectMode)
        resetTickDelta(position, values[3], values[4]);
}

void Camera::resetTickDelta(const Point3F& position, float pitch, float yaw)
{
    // The end state is the received place and both ways back are zero, so there is no step from an
    // older position left to blend in.
    mTickDelta.position = position;
    mTickDelta.rotation = Point3F(pitch, 0.0f, yaw);
    mTickDelta.positionBack = Point3F(0.0f, 0.0f, 0.0f);
    mTickDelta.rotationBack = Point3F(0.0f, 0.0f, 0.0f);
}

// The mode and orbit point may be replaced for the wire, but only in locals: the camera on this
// side keeps its real mode and focus object.
void Camera::writePacketData(GameConnection* connection, BitStream* stream)
{
    const Point3F position = getCameraPosition();
    // Compressed points are coded relative to this position. The reader sets the same point from
    // the three floats it has just read, so it must be set on both sides before any compressed
    // point passes.
    stream->setCompressionPoint(position);
    stream->write(position.x);
    stream->write(position.y);
    stream->write(position.z);
    stream->write(mEulerRotation.x);
    stream->write(mEulerRotation.z);

    GameBase* focus = mFocusObject.getPointer();
    // A missing focus or connection gives -1, which the tests below treat like an object that has
    // no ghost on this connection.
    const std::int32_t ghostIndex = focus && connection ? connection->getGhostIndexOf(focus) : -1;
    std::int32_t mode = controlMode;
    Point3F orbitPoint = mOrbitPoint;
    // The client could not resolve an object without a ghost, so it is told to orbit a fixed point
    // instead: the centre of the object's world box, for example (1, 2, 3) for a box from (0, 0,
    // 0) to (2, 4, 6). Without a focus the stored orbit point is sent.
    if (mode == OrbitObjectMode && ghostIndex < 0)
    {
        mode = OrbitPointMode;
        if (focus)
        {
            const Box3F& box = focus->getWorldBox();
            orbitPoint = (box.minExtents + box.maxExtents) * 0.5f;
        }
    }
    else if (mode == TrackObjectMode && ghostIndex < 0)
        mode = StationaryMode;

    // Three bits hold 0 to 7, exactly the modes there are; a ninth mode would need a wider field
    // here and in readPacketData.
    stream->writeInt(mode, 3);
    if (mode == OrbitObjectMode || mode == OrbitPointMode)
    {
        stream->write(mMinDistance);
        stream->write(mMaxDistance);
        stream->write(mInitDistance);
    }
    if (mode == OrbitObjectMode)
    {
        stream->writeFlag(mOwnClientObject);
        // The index cannot be negative here, since that case was turned into another mode above.
        // Eighteen bits reach up to 262143.
        stream->writeInt(ghostIndex, 18);
    }
    if (mode == OrbitPointMode)
        stream->writeCompressedPoint(orbitPoint, 0.001f);
    if (mode == TrackObjectMode)
        stream->writeInt(ghostIndex, 18);

    // Unlike the ghost update, this sends full floats and has no minimum speed, so the predicting
    // client starts from the exact velocity, even a zero one.
    if (stream->writeFlag(mNewtonMode))
    {
        stream->write(mVelocity.x);
        stream->write(mVelocity.y);
        stream->write(mVelocity.z);
    }
    if (stream->writeFlag(mNewtonRotation))
    {
        stream->write(mAngularVelocity.x);
        stream->write(mAngularVelocity.y);
        stream->write(mAngularVelocity.z);
    }
    // The valid flag goes out in every mode, while the point and distance follow only in the edit
    // orbit mode.
    stream->writeFlag(mEditOrbitPointValid);
    if (mode == EditOrbitMode)
    {
        stream->write(mEditOrbitPoint.x);
        stream->write(mEditOrbitPoint.y);
        stream->write(mEditOrbitPoint.z);
        stream->write(mEditOrbitDistance);
    }
}

// Everything is parsed into locals first and applied only at the end, so a packet that fails part
// of the way leaves the camera's own state untouched.
void Camera::readPacketData(GameConnection* connection, BitStream* stream)
{
    float place[5];
    if (!readCamFloats(stream, place, 5))
    {
        NetConnection::setLastErrorText("Invalid packet (camera control).");
        return;
    }
    const Point3F position(place[0], place[1], place[2]);
    stream->setCompressionPoint(position);

    const auto mode = static_cast<CameraMotionMode>(stream->readInt(3) & 7);
    bool ownClientObject = false;
    // These start from the current values, so a mode that sends no distances leaves them as they
    // are.
    float distances[3] = {mMinDistance, mMaxDistance, mInitDistance};
    Point3F orbitPoint = mOrbitPoint;
    GameBase* candidate = nullptr;
    if ((mode == OrbitObjectMode || mode == OrbitPointMode) && !readCamFloats(stream, distances, 3))
    {
        NetConnection::setLastErrorText("Invalid packet (camera orbit distances).");
        return;
    }
    if (mode == OrbitObjectMode)
        ownClientObject = stream->readFlag();
    if (mode == OrbitObjectMode || mode == TrackObjectMode)
    {
        const std::int32_t index = stream->readInt(18) & 0x3FFFF;
        // The cast yields null when there is no such ghost or it is not a GameBase; the focus is
        // then replaced by null below.
        if (connection)
            candidate = dynamic_cast<GameBase*>(connection->localGhostAt(index));
    }
    if (mode == OrbitPointMode)
        stream->readCompressedPoint(&orbitPoint, 0.001f);

    Point3F velocity = mVelocity;
    Point3F angularVelocity = mAngularVelocity;
    const bool newtonMode = stream->readFlag();
    // Reading through the address of x relies on x, y and z being three adjacent floats.
    if (newtonMode && !readCamFloats(stream, &velocity.x, 3))
    {
        NetConnection::setLastErrorText("Invalid packet (camera velocity).");
        return;
    }
    const bool newtonRotation = stream->readFlag();
    if (newtonRotation && !readCamFloats(stream, &angularVelocity.x, 3))
    {
        NetConnection::setLastErrorText("Invalid packet (camera angular velocity).");
        return;
    }
    const bool editValid = stream->readFlag();
    float edit[4] = {mEditOrbitPoint.x, mEditOrbitPoint.y, mEditOrbitPoint.z, mEditOrbitDistance};
    if (mode == EditOrbitMode && !readCamFloats(stream, edit, 4))
    {
        NetConnection::setLastErrorText("Invalid packet (camera edit orbit).");
        return;
    }
    // This catches what the float reads do not check: flags, indices or a compressed point read
    // past the end, and an orbit point that is not finite.
    if (stream->hasError() || !camFinite(orbitPoint))
    {
        NetConnection::setLastErrorText("Invalid packet (camera control).");
        return;
    }

    // The packet is whole: it is applied.
    controlMode = mode;
    mOwnClientObject = ownClientObject;
    if (mode == OrbitObjectMode || mode == OrbitPointMode)
    {
        mMinDistance = distances[0];
        mMaxDistance = distances[1];
        mInitDistance = distances[2];
    }
    if (mode == OrbitPointMode)
        mOrbitPoint = orbitPoint;
    // In modes that carry no object the candidate is still null, so a focus held from an earlier
    // mode is dropped. An unchanged focus is not set again.
    if (candidate != mFocusObject.getPointer())
        setFocusObject(candidate);
    mNewtonMode = newtonMode;
    if (newtonMode)
        mVelocity = velocity;
    mNewtonRotation = newtonRotation;
    if (newtonRotation)
        mAngularVelocity = angularVelocity;
    mEditOrbitPointValid = editValid;
    if (mode == EditOrbitMode)
    {
        mEditOrbitPoint = Point3F(edit[0], edit[1], edit[2]);
        mEditOrbitDistance = edit[3];
    }
    setPositionAndRotation(position, Point3F(place[3], 0.0f, place[4]));
    // controlMode already holds the received mode, so it is the new mode, not the previous one,
    // that decides whether the delta is reset.
    if (controlMode != OrbitObjectMode)
        resetTickDelta(position, place[3], place[4]);
}
