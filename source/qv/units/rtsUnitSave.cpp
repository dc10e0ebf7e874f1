// The unit's block of a saved game: what the client unit shows (move target,
// waypoints, the primary animation, pending triggers, the carried object,
// the denial flags and the placement), written from the ghost and read back
// into a new ghost. The block comes from a file, so it is read whole into a
// record first and applied only when every field read.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/stream.h"
#include "krn_common/characterCommon.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "math/mMatrix.h"
#include "qv/units/rtsUnit.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr std::int32_t kSavedTriggers = TSShapeInstance::MaxTriggerNumbers;

/// The block's fields in file order (see saveToStream).
struct UnitSaveRecord
{
    float moveTarget[2] = {0.0f, 0.0f};
    std::vector<Point3F> waypoints;
    String sequenceName;
    std::uint8_t forward = 1;
    std::uint8_t cyclicStarted = 0;
    float position = 0.0f;
    std::uint8_t positioned = 0;
    std::uint8_t animType = 0;
    std::int32_t animVariant = 0;
    bool hasGroundTransform = false;
    std::uint8_t groundTransform = 0;
    String carried;
    std::uint32_t triggerStates = 0;
    std::int32_t fired[kSavedTriggers] = {};
    std::int32_t consumed[kSavedTriggers] = {};
    std::uint8_t animationsDenied = 0;
    std::uint8_t denyIdleWhileAiCmds = 0;
    float transform[16] = {};
    float yaw = 0.0f;
    Point3F scale{1.0f, 1.0f, 1.0f};
};

bool failLoad(const char* reason)
{
    CIO::warning("%s - %s.", "RTSUnit::loadFromStream", reason);
    return false;
}

std::uint64_t bytesLeft(Stream& stream)
{
    const std::uint32_t size = stream.getStreamSize();
    const std::uint32_t position = stream.getPosition();
    return size > position ? size - position : 0;
}

bool isFinite(const Point3F& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

template <class T, std::size_t N>
bool readAll(Stream& stream, T (&values)[N])
{
    for (T& value : values)
        if (!stream.read(&value))
            return false;
    return true;
}

/// Reads the block of a file of that version; false with the reason.
bool readRecord(Stream& stream, std::uint32_t version, UnitSaveRecord& record, const char*& reason)
{
    reason = "truncated";
    if (!readAll(stream, record.moveTarget))
        return false;
    if (version < 204)
    {
        float ignoredZ = 0.0f;
        if (!stream.read(&ignoredZ))
            return false;
    }
    std::int32_t count = 0;
    if (!stream.read(&count))
        return false;
    if (count < 0 || std::uint64_t(count) * 12u > bytesLeft(stream))
    {
        reason = "waypoint count exceeds data";
        return false;
    }
    record.waypoints.resize(std::size_t(count));
    for (Point3F& point : record.waypoints)
        if (!stream.read(&point.x) || !stream.read(&point.y) || !stream.read(&point.z))
            return false;
    if (version < 213)
    {
        std::int32_t ignoredSequence = 0;
        if (!stream.read(&ignoredSequence))
            return false;
    }
    else if (!stream.readString(record.sequenceName))
        return false;
    if (!stream.read(&record.forward) || !stream.read(&record.cyclicStarted) ||
        !stream.read(&record.position) || !stream.read(&record.positioned) ||
        !stream.read(&record.animType) || !stream.read(&record.animVariant))
        return false;
    record.hasGroundTransform = version >= 212;
    if (record.hasGroundTransform && !stream.read(&record.groundTransform))
        return false;
    if (!stream.readString(record.carried) || !stream.read(&record.triggerStates) ||
        !readAll(stream, record.fired) || !readAll(stream, record.consumed) ||
        !stream.read(&record.animationsDenied) || !stream.read(&record.denyIdleWhileAiCmds) ||
        !readAll(stream, record.transform) || !stream.read(&record.yaw) || !stream.read(&record.scale.x) ||
        !stream.read(&record.scale.y) || !stream.read(&record.scale.z))
        return false;
    if (stream.getStatus() != Stream::Ok && stream.getStatus() != Stream::EOS)
        return false;
    // Placement and thread position go straight into the scene and the
    // shape runtime: they must be numbers, the position one along the
    // sequence.
    reason = "damaged values";
    bool finite = std::isfinite(record.moveTarget[0]) && std::isfinite(record.moveTarget[1]) &&
                  std::isfinite(record.yaw) && isFinite(record.scale);
    for (const Point3F& point : record.waypoints)
        finite = finite && isFinite(point);
    for (float value : record.transform)
        finite = finite && std::isfinite(value);
    return finite && record.position >= 0.0f && record.position <= 1.0f;
}

/// Stores the carried name and shows its meshes; an empty name hides the
/// meshes of the one carried before.
void applyCarried(RTSUnit& unit, const String& name)
{
    if (name.isEmpty())
        unit.hideCarriedObject();
    unit.mCarriedObjectName = name;
    unit.showCarriedObject();
}
} // namespace

void RTSUnit::saveToStream(Stream& stream)
{
    (void)stream.write(mMoveTarget[0]);
    (void)stream.write(mMoveTarget[1]);
    (void)stream.write(std::int32_t(mWaypoints.size()));
    for (const Point3F& point : mWaypoints)
    {
        (void)stream.write(point.x);
        (void)stream.write(point.y);
        (void)stream.write(point.z);
    }
    const char* sequence = isClientObject() ? _getPrimarySeqName() : nullptr;
    (void)stream.writeString(String(sequence ? sequence : ""));
    (void)stream.write(std::uint8_t(mPrimaryForward));
    (void)stream.write(std::uint8_t(mCyclicStarted));
    float position = 0.0f;
    if (mPrimaryThread)
        position =
            mPrimaryThread->isInTransition() ? mPrimaryThread->mTransition.pos : mPrimaryThread->getPos();
    (void)stream.write(position);
    (void)stream.write(std::uint8_t(mPositionedStart));
    (void)stream.write(std::uint8_t(mCurrentAnimType));
    (void)stream.write(mCurrentAnimVariant);
    (void)stream.write(std::uint8_t(mGroundTransform));
    (void)stream.writeString(mCarriedObjectName);
    std::uint32_t states = 0;
    std::int32_t fired[kSavedTriggers] = {};
    std::int32_t consumed[kSavedTriggers] = {};
    if (mShapeInstance)
        mShapeInstance->getTriggerData(states, fired, consumed);
    (void)stream.write(states);
    for (std::int32_t count : fired)
        (void)stream.write(count);
    for (std::int32_t count : consumed)
        (void)stream.write(count);
    (void)stream.write(std::uint8_t(mAnimationsDenied));
    (void)stream.write(std::uint8_t(mAmbientDeniedWhileAiCmds));
    // Where the unit stands is the server's to say: a ghost may not yet have
    // been told of a move the server made (a fight placing the party).
    const RTSUnit* server = isClientObject() ? getServerMe(false) : nullptr;
    const RTSUnit& placed = server ? *server : *this;
    const MatrixF& transform = placed.getTransform();
    for (float value : transform.m)
        (void)stream.write(value);
    (void)stream.write(placed.mFacing);
    const Point3F& scale = getScale();
    (void)stream.write(scale.x);
    (void)stream.write(scale.y);
    (void)stream.write(scale.z);
}

bool RTSUnit::loadFromStream(Stream& stream, std::uint32_t version)
{
    if (isServerObject())
    {
        CIO::warning("%s - not accessible from server object!", "RTSUnit::loadFromStream");
        return false;
    }
    UnitSaveRecord record;
    const char* reason = nullptr;
    if (!readRecord(stream, version, record, reason))
        return failLoad(reason);

    mMoveTarget[0] = record.moveTarget[0];
    mMoveTarget[1] = record.moveTarget[1];
    // Files of the oldest versions add their waypoints to what is there.
    if (version > 202)
        mWaypoints.clear();
    mWaypoints.insert(mWaypoints.end(), record.waypoints.begin(), record.waypoints.end());

    mPrimarySequence = -1;
    mPrimaryForward = record.forward != 0;
    mCyclicStarted = record.cyclicStarted != 0;
    mPrimaryStartPosition = record.position;
    mPositionedStart = record.positioned != 0;
    mCurrentAnimType = std::int8_t(record.animType);
    mCurrentAnimVariant = record.animVariant;
    if (record.hasGroundTransform)
        mGroundTransform = record.groundTransform != 0;
    if (version < 213)
        record.sequenceName = buildAnimationName(mCurrentAnimType, mCurrentAnimVariant);
    std::int32_t sequence = -1;
    if (mShapeInstance && !record.sequenceName.isEmpty())
        sequence = mShapeInstance->getShape()->getSequenceIndex(record.sequenceName);
    mPrimarySequence = sequence;

    applyCarried(*this, record.carried);

    if (sequence >= 0 && mPrimaryThread)
    {
        // Straight onto the thread at the saved position, without a transition.
        const bool cyclicStarted = mCyclicStarted;
        _setPrimaryAnimation(sequence, 0.0f, mPrimaryForward, true, record.position, mPositionedStart, false);
        mCyclicStarted = cyclicStarted;
    }

    if (mShapeInstance)
        mShapeInstance->setTriggerData(record.triggerStates, record.fired, record.consumed);
    mAnimationsDenied = record.animationsDenied != 0;
    mAmbientDeniedWhileAiCmds = record.denyIdleWhileAiCmds != 0;

    RTSUnit* server = getServerMe(false);
    const CCharacterCommon* character = getCharacter();
    const TilePos placement = character ? character->getSpawnTile() : TilePos{};
    MatrixF transform;
    for (std::size_t i = 0; i < 16; ++i)
        transform.m[i] = record.transform[i];
    // The ghost arrives some ticks after its server unit: a character the
    // game moved meanwhile (a fight the save starts again placing the
    // party) stands where the game put it, not where the file last saw it.
    const bool movedSince =
        server && server->mPendingRestoreHasOrigin && server->getPosition() != server->mPendingRestoreOrigin;
    if (server)
        server->mPendingRestoreHasOrigin = false;
    if (placement.x == -1 && movedSince)
    {
        setTransform(server->getTransform());
        mFacing = server->mFacing;
    }
    else if (placement.x == -1)
    {
        for (RTSUnit* unit : {this, server})
            if (unit)
            {
                unit->setTransform(transform);
                unit->mFacing = record.yaw;
            }
    }
    else
    {
        const std::int32_t width = gGameMap ? gGameMap->getWidth() : 0;
        const std::int32_t height = gGameMap ? gGameMap->getHeight() : 0;
        Point3F at(float(placement.x - width / 2) + 0.5f, float(placement.y - height / 2) + 0.5f, 0.0f);
        if (gGameMap)
            at.z = gGameMap->getFloorHeightAt(placement.x, placement.y, placement.floor);
        const float yaw = character->getSpawnFacing();
        for (RTSUnit* unit : {this, server})
            if (unit)
            {
                unit->mFacing = yaw;
                unit->setPosition(at, Point3F(0.0f, 0.0f, yaw));
            }
    }
    setScale(record.scale);
    return true;
}
