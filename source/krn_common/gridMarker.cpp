// Grid markers: class record, lifetime and ghost update.
#include "krn_common/gridMarker.h"

#include <cmath>
#include <typeinfo>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "krn_common/gameIO.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Shows a shape in the scene for as long as its start animation lasts, then deletes it. The server
// works out the lifetime in onAdd and compares it with the simulation time on each tick; clients
// never delete the marker themselves here. Position and scale reach the clients through packUpdate
// and unpackUpdate, which must write and read the same fields in the same order.
constexpr const char* kGridMarkerDoc =
    "@brief A short-lived shape on a map tile that shows where a move order goes.\n\n"
    "It deletes itself once its datablock's start animation has played.\n";

// A NaN or an infinity in any matrix element or scale component is enough to refuse the transform.
bool finiteTransform(const MatrixF& matrix, const Point3F& scale)
{
    for (float value : matrix.m)
        if (!std::isfinite(value))
            return false;
    return std::isfinite(scale.x) && std::isfinite(scale.y) && std::isfinite(scale.z);
}
} // namespace

std::int32_t TypeGridMarkerRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GridMarker> gTypeGridMarkerRef(&TypeGridMarkerRef, "TypeGridMarkerRef");
} // namespace

ConcreteClassRep<GridMarker> GridMarker::sClassRep("GridMarker", "TypeGridMarker", &ShapeBase::sClassRep, "",
                                                   kGridMarkerDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* GridMarker::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GridMarker, _Private::_ConcreteClassBase<GridMarker>>>
        sType("GridMarker", &EngineExportScope::root(), kGridMarkerDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GridMarker::getType() const
{
    return staticGetType();
}

GridMarker::GridMarker() : KrnRegistryObject(typeid(GridMarker), this)
{
    // ScopeAlways keeps the marker ghosted to clients wherever their view is.
    mNetFlags |= Ghostable | ScopeAlways;
}

GridMarker::~GridMarker() = default;

bool GridMarker::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* shapeData = dynamic_cast<ShapeBaseData*>(data);
    // Data of another kind, or null, is refused before the parent gets to see it.
    if (!shapeData || !Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        shapeData->onNewDataBlock(this);
    return true;
}

bool GridMarker::onAdd()
{
    if (!Parent::onAdd() || !mDataBlock)
        return false;
    // The parent may already have put the object into the scene, and it must not be added twice.
    if (!getContainer())
        addToScene();
    if (isServerObject())
    {
        mStartTime = Sim::getCurrentTime();
        const auto* shapeData = dynamic_cast<const ShapeBaseData*>(mDataBlock);
        const TSShape* shape = mShapeInstance ? mShapeInstance->getShape() : nullptr;
        const char* startAnim =
            shapeData && !shapeData->startAnim.isNull() ? shapeData->startAnim.c_str() : "";
        const std::int32_t sequence = shape ? shape->getSequenceIndex(String(startAnim)) : -1;
        // Sequence durations are in seconds and simulation time in milliseconds: 0.75 becomes 750.
        // Without a shape or a matching sequence the default lifetime applies, so the marker still
        // goes away.
        if (sequence >= 0)
            mLifetime = std::int32_t(shape->sequences[std::size_t(sequence)].duration * 1000.0f);
        else
        {
            CIO::warning("%s - root sequence not found.", "GridMarker::onAdd");
            mLifetime = DefaultLifetime;
        }
    }
    // A unit cube around the origin serves as the box whatever the shape's size. The world box is
    // derived from it and has to be updated afterwards.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    updateWorldBox();
    return true;
}

void GridMarker::onRemove()
{
    if (getContainer())
        removeFromScene();
    Parent::onRemove();
}

void GridMarker::setTransform(const MatrixF& transform)
{
    Parent::setTransform(transform);
    // Without this bit packUpdate would send only an empty flag and clients would keep the old
    // position.
    markDirtyBits(PositionMask);
}

void GridMarker::processTick(const Move* move)
{
    Parent::processTick(move);
    // The mDeleting test keeps later ticks from scheduling the deletion again before it happens.
    if (!isServerObject() || mDeleting)
        return;
    // A marker started at 1000 with a lifetime of 750 goes on the first tick later than 1750.
    if (Sim::getCurrentTime() > mStartTime + std::uint32_t(mLifetime))
    {
        // Deferred: the process list is walking its objects now.
        mDeleting = true;
        scheduleDelete();
    }
}

std::uint32_t GridMarker::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when nothing moved, because the reader expects it in each update.
    if (stream->writeFlag((mask & PositionMask) != 0))
    {
        stream->writeTransform(getTransform());
        const Point3F& scale = getScale();
        stream->write(scale.x);
        stream->write(scale.y);
        stream->write(scale.z);
    }
    return left;
}

void GridMarker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || !stream->readFlag())
        return;
    MatrixF transform(true);
    stream->readTransform(&transform);
    Point3F scale(1.0f, 1.0f, 1.0f);
    // All fields are read and checked before any is applied, so a broken packet leaves the marker
    // where it was.
    if (!stream->read(&scale.x) || !stream->read(&scale.y) || !stream->read(&scale.z) || stream->hasError() ||
        !finiteTransform(transform, scale))
    {
        NetConnection::setLastErrorText("Invalid packet (grid marker transform).");
        return;
    }
    // Calls the base class directly, so the override above does not mark the client's copy as
    // changed.
    SceneObject::setTransform(transform);
    setScale(scale);
}

ENGINE_EXPORT_CREATE(GridMarker);
ENGINE_EXPORT_STATIC_GET_TYPE(GridMarker);
