// The river's ghost update, its node-list chunk event and the notification
// through which a ghost picks up a list that came late.
#include <cmath>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "core/stream/bitStream.h"
#include "environment/river.h"
#include "sim/netConnection.h"

namespace
{
// Tests each entry of m.m, so one NaN or infinity rejects the matrix. unpackUpdate then keeps the
// placement it already had and carries on with the other values of the same section.
bool riverFiniteTransform(const MatrixF& m)
{
    for (const float value : m.m)
        if (!std::isfinite(value))
            return false;
    return true;
}

} // namespace

// Each section starts with a flag that is written even when the section is left out, and
// unpackUpdate reads in exactly this order. A field added, dropped or moved here must change there
// too, or later reads start at the wrong bit. The result is whatever mask the parent left over.
std::uint32_t River::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);

    if (stream->writeFlag((mask & RiverMask) != 0))
    {
        stream->writeTransform(getTransform());
        stream->write(mSegmentLength);
        stream->write(mBatchSize);
        stream->write(mSpareFactor);
        stream->write(mSubdivideLength);
        stream->write(mColumnCount);
        stream->write(mFlowMagnitude);
        stream->write(mLowLODDistance);
    }

    // The factory lets packSolidNodes create the river's own event type, whose createList supplies
    // a RiverNodeList.
    if (stream->writeFlag((mask & NodeMask) != 0))
        packSolidNodes(connection, stream, mNodes, []() -> SolidNodeEvent* { return new RiverNodeEvent(); });

    // RiverMask also opens this section, so an update of the river's fields carries the transform
    // twice. The client calls placeFromSlices only for this second copy.
    if (stream->writeFlag((mask & (RiverMask | TransformMask)) != 0))
    {
        const Point3F& scale = getScale();
        stream->write(scale.x);
        stream->write(scale.y);
        stream->write(scale.z);
        stream->writeTransform(getTransform());
    }

    stream->writeFlag((mask & RegenMask) != 0);
    return left;
}

// Values go into locals first and reach the members only after the error check of their section. A
// cut-off section therefore changes none of its own fields, though sections before it stay
// applied.
void River::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);

    if (stream->readFlag())
    {
        MatrixF transform(true);
        stream->readTransform(&transform);
        float segmentLength = 0.0f, spare = 0.0f, subdivide = 0.0f, flow = 0.0f, lod = 0.0f;
        std::int32_t batchSize = 0, columns = 0;
        (void)stream->read(&segmentLength);
        (void)stream->read(&batchSize);
        (void)stream->read(&spare);
        (void)stream->read(&subdivide);
        (void)stream->read(&columns);
        (void)stream->read(&flow);
        (void)stream->read(&lod);
        if (stream->hasError())
            return;
        if (riverFiniteTransform(transform))
        {
            // The qualified call goes straight to the scene object's version, past any override in
            // River. mPlacing is true exactly while it runs.
            mPlacing = true;
            SceneObject::setTransform(transform);
            mPlacing = false;
        }
        // The lengths divide the river into slices and quads: a damaged value
        // must not reach them, nor an unusable column count the buffers.
        mSegmentLength = segmentLength >= kMinSegmentLength && std::isfinite(segmentLength)
                             ? segmentLength
                             : kMinSegmentLength;
        // NaN fails the >= test and infinity fails isfinite, so NaN, infinity and -3 all end as
        // kMinDivisionSize.
        mSubdivideLength =
            subdivide >= kMinDivisionSize && std::isfinite(subdivide) ? subdivide : kMinDivisionSize;
        // A count outside the range is ignored, not clamped, and the former one stays until
        // buildRenderBuffers derives it afresh.
        if (columns >= 0 && columns <= std::int32_t(kMaxHighVertices))
            mColumnCount = columns;
        mBatchSize = batchSize;
        mSpareFactor = spare;
        mFlowMagnitude = std::isfinite(flow) ? flow : 0.0f;
        // With a distance of 0, buildRenderBatches finds no segment near and the whole river uses
        // the far mesh.
        mLowLODDistance = std::isfinite(lod) ? lod : 0.0f;
    }

    if (stream->readFlag())
    {
        std::uint32_t id = 0;
        // Damaged ends the update because the bits after a broken node section can't be located.
        // ListId means the nodes travel separately, so the id and connection go to
        // receiveSolidNodeList.
        switch (unpackSolidNodes(stream, "River::unpackUpdate", mNodes, id))
        {
        case SolidNodesRead::Damaged:
            return;
        case SolidNodesRead::Inline:
            break;
        case SolidNodesRead::ListId:
            receiveSolidNodeList<RiverNodeList>(this, connection, id, "River::unpackUpdate");
            break;
        }
    }

    if (stream->readFlag())
    {
        // The scale must be read although it is dropped below: packUpdate writes these three
        // floats ahead of the transform.
        Point3F scale;
        MatrixF transform(true);
        (void)stream->read(&scale.x);
        (void)stream->read(&scale.y);
        (void)stream->read(&scale.z);
        stream->readTransform(&transform);
        if (stream->hasError())
            return;
        // A river ignores scale (its boxes come from the slices); the
        // transform goes through the scene object, so the inverse and the
        // boxes follow even when no rebuild comes with it.
        (void)scale;
        if (riverFiniteTransform(transform))
        {
            mPlacing = true;
            SceneObject::setTransform(transform);
            mPlacing = false;
            placeFromSlices();
        }
    }

    // The rebuild comes last so that it sees the new nodes, settings and placement together. An
    // object not yet added keeps the values but does not regenerate here.
    const bool regen = stream->readFlag();
    if (stream->hasError() || !isProperlyAdded())
        return;
    if (regen)
        regenerate();
}

// ---- Node-list chunks --------------------------------------------------------------

ConcreteClassRep<RiverNodeEvent> RiverNodeEvent::sClassRep("RiverNodeEvent", "TypeRiverNodeEvent",
                                                           &NodeListEvent::sClassRep, "", nullptr,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::NetEventKind, NetEvent::DirAny);

// The type record is built on the first call. Asking for NodeListEvent's record inside the
// initialiser makes sure the parent exists first.
const EngineTypeInfo* RiverNodeEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RiverNodeEvent, _Private::_ConcreteClassBase<RiverNodeEvent>>>
        sType("RiverNodeEvent", &EngineExportScope::root(),
              "@brief Sends messages to the River Editor\n\nEditor use only.\n\n@internal",
              NodeListEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RiverNodeEvent::getType() const
{
    return staticGetType();
}

// Ownership of the new, empty list passes to the caller. Its type matches the RiverNodeList that
// unpackUpdate names when it asks for a list by id.
std::unique_ptr<NodeListManager::NodeList> RiverNodeEvent::createList() const
{
    return std::make_unique<RiverNodeList>();
}

ENGINE_EXPORT_CREATE(RiverNodeEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(RiverNodeEvent);
