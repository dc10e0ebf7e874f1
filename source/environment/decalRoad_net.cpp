// The decal road's ghost update, its node-list chunk event and the
// notification through which a ghost picks up a list that came late.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "environment/decalRoad.h"
#include "materials/material.h"
#include "scene/sceneContainer.h"
#include "sim/netConnection.h"

namespace
{
// Carries a road's state from packUpdate to unpackUpdate, which mirror each other field by field,
// so a change in one needs the same change in the other. Nodes travel inside the update when they
// fit; otherwise they go out in DecalRoadNodeEvent chunks and the update holds just a list id. The
// receiver takes the list by that id, or registers a DecalRoadNodeListNotify that applies the list
// once it is delivered. Both routes use one node layout: x, y, z, width.
void writeRoadNode(BitStream* stream, const Point3F& point, float width)
{
    stream->write(point.x);
    stream->write(point.y);
    stream->write(point.z);
    stream->write(width);
}

bool readRoadNode(BitStream* stream, Point3F& point, float& width)
{
    return stream->read(&point.x) && stream->read(&point.y) && stream->read(&point.z) && stream->read(&width);
}
} // namespace

// ---- Ghost update ------------------------------------------------------------------

std::uint32_t DecalRoad::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);

    if (stream->writeFlag((mask & DecalRoadMask) != 0))
    {
        (void)stream->writeString(mMaterial.c_str());
        stream->write(mBreakAngle);
        stream->write(mSegmentsPerBatch);
        stream->write(mTextureLength);
        stream->write(mRenderPriority);
    }

    if (stream->writeFlag((mask & NodeMask) != 0))
    {
        const std::uint32_t count = mNodes.size();
        // This flag tells the reader which of two forms follows: a 16-bit count with the nodes, or
        // a list id.
        if (stream->writeFlag(NodeListManager::fitsInline(*stream, count, kNodeBytes)))
        {
            stream->writeInt(std::int32_t(count), 16);
            for (const RoadNode& node : mNodes)
                writeRoadNode(stream, node.point, node.width);
        }
        else
        {
            const std::uint32_t id = gServerNodeListManager ? gServerNodeListManager->nextListId() : 0;
            queueNodeListEvents(connection, id, count,
                                [this](std::uint32_t start, std::uint32_t n)
                                {
                                    // The event gets its own copy of nodes start to start + n - 1;
                                    // start 100 and n 50 give nodes 100 to 149. Point and width
                                    // are pushed together so that equal indices belong to one
                                    // node.
                                    auto* event = new DecalRoadNodeEvent();
                                    for (std::uint32_t i = start; i < start + n; ++i)
                                    {
                                        event->mPositions.push_back(mNodes[i].point);
                                        event->mWidths.push_back(mNodes[i].width);
                                    }
                                    return event;
                                });
            stream->write(id);
        }
    }

    stream->writeFlag((mask & GenEdgesMask) != 0);
    stream->writeFlag((mask & ReClipMask) != 0);
    stream->writeFlag((mask & TerrainChangedMask) != 0);
    return left;
}

void DecalRoad::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);

    if (stream->readFlag())
    {
        char name[256] = {};
        (void)stream->readString(name);
        // Values land in locals and reach the road after the error check, so a truncated update
        // leaves the old settings in place.
        float breakAngle = 0.0f, textureLength = 0.0f;
        std::int32_t segmentsPerBatch = 0, renderPriority = 0;
        (void)stream->read(&breakAngle);
        (void)stream->read(&segmentsPerBatch);
        (void)stream->read(&textureLength);
        (void)stream->read(&renderPriority);
        if (stream->hasError())
            return;
        if (mMaterial != String(name))
        {
            mMaterial = name;
            if (auto* material = dynamic_cast<Material*>(Sim::lookupObject(name)))
            {
                mMaterialRef = material;
                if (isProperlyAdded())
                    initMaterial();
            }
            else
                Con::printLine("DecalRoad::unpackUpdate, failed to find Material of name %s!",
                               NetConnection::printablePeerText(name).c_str());
        }
        mBreakAngle = breakAngle;
        // Both divide the geometry build: a damaged value must not reach it.
        mSegmentsPerBatch = std::max(segmentsPerBatch, 1);
        // Written as a >= test so that NaN, for which the comparison is false, also becomes
        // kMinTextureLength.
        mTextureLength = textureLength >= kMinTextureLength ? textureLength : kMinTextureLength;
        mRenderPriority = renderPriority;
    }

    if (stream->readFlag())
    {
        if (stream->readFlag())
        {
            const auto count = std::uint32_t(stream->readInt(16));
            // The count is held against the bytes available before anything is allocated, so a
            // claim of 65535 nodes in a short update can't size the vector. The product is taken
            // in 64 bits to rule out overflow, and a negative byte size counts as zero.
            if (std::int64_t(count) * kNodeBytes > std::int64_t(std::max(stream->getReadByteSize(), 0)))
            {
                Con::warnLine("DecalRoad::unpackUpdate - %u nodes are more than the update holds", count);
                stream->setError();
                return;
            }
            Vector<RoadNode> nodes;
            nodes.setSize(count);
            for (RoadNode& node : nodes)
                (void)readRoadNode(stream, node.point, node.width);
            if (stream->hasError())
                return;
            mNodes = nodes;
        }
        else
        {
            std::uint32_t id = 0;
            if (!stream->read(&id))
                return;
            if (gClientNodeListManager)
            {
                std::unique_ptr<NodeListManager::NodeList> list = gClientNodeListManager->findListById(id);
                // Three cases: a list of the right type is applied at once; no list yet means a
                // notification is registered for the id; a list of another type is ignored and
                // freed by the unique_ptr at the end of the block.
                if (auto* nodes = dynamic_cast<DecalRoadNodeList*>(list.get()))
                    replaceNodesFromList(*nodes);
                else if (!list && !gClientNodeListManager->registerListNotify(
                                      std::make_unique<DecalRoadNodeListNotify>(this, id), connection))
                {
                    refuseWaitingList("DecalRoad::unpackUpdate");
                    return;
                }
            }
        }
    }

    const bool genEdges = stream->readFlag();
    const bool reClip = stream->readFlag();
    const bool terrainChanged = stream->readFlag();
    // The three flags are read before this test so that they are consumed from the stream even
    // when the road isn't added yet and nothing is rebuilt.
    if (stream->hasError() || !isProperlyAdded())
        return;
    if (genEdges)
        regenerateEdges();
    if (reClip)
        rebuildGeometry();
    // Without overlap between the changed terrain and the road's box nothing is rebuilt, and the
    // rectangle is kept.
    if (terrainChanged && SceneContainer::boxesOverlap(mTerrainUpdateRect, getWorldBox()))
    {
        regenerateEdges();
        rebuildGeometry();
        clearTerrainUpdateRect();
    }
}

// ---- Node-list chunks --------------------------------------------------------------

ConcreteClassRep<DecalRoadNodeEvent>
    DecalRoadNodeEvent::sClassRep("DecalRoadNodeEvent", "TypeDecalRoadNodeEvent", &NodeListEvent::sClassRep,
                                  "", nullptr, AbstractClassRep::GameGroupMask,
                                  AbstractClassRep::NetEventKind, NetEvent::DirAny);

const EngineTypeInfo* DecalRoadNodeEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<DecalRoadNodeEvent, _Private::_ConcreteClassBase<DecalRoadNodeEvent>>>
        sType("DecalRoadNodeEvent", &EngineExportScope::root(),
              "@brief Sends messages to the Decal Road Editor\n\nEditor use only.\n\n@internal",
              NodeListEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* DecalRoadNodeEvent::getType() const
{
    return staticGetType();
}

// Writes no count; readNodes is told how many nodes to expect. A position without a width is sent
// with width 0, so the node still fills its four floats.
void DecalRoadNodeEvent::writeNodes(BitStream* stream) const
{
    for (std::uint32_t i = 0; i < mPositions.size(); ++i)
        writeRoadNode(stream, mPositions[i], i < mWidths.size() ? mWidths[i] : 0.0f);
}

std::unique_ptr<NodeListManager::NodeList> DecalRoadNodeEvent::createList() const
{
    return std::make_unique<DecalRoadNodeList>();
}

// The static_cast relies on the list coming from createList. On false, the nodes read before the
// failure stay in the list.
bool DecalRoadNodeEvent::readNodes(BitStream* stream, std::uint32_t count, NodeListManager::NodeList* list)
{
    auto* nodes = static_cast<DecalRoadNodeList*>(list);
    nodes->positions.reserve(count);
    nodes->widths.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        Point3F point(0.0f, 0.0f, 0.0f);
        float width = 0.0f;
        if (!readRoadNode(stream, point, width))
            return false;
        nodes->positions.push_back(point);
        nodes->widths.push_back(width);
    }
    return true;
}

// Type and range are checked before the first push, so a refused call changes nothing. With 10
// nodes, first 8 and count 3 end at 11 and are refused, while count 2 ends at 10 and passes.
bool DecalRoadNodeList::appendRange(const NodeList& from, std::uint32_t first, std::uint32_t count)
{
    const auto* other = dynamic_cast<const DecalRoadNodeList*>(&from);
    if (!other || first + count > other->positions.size() || first + count > other->widths.size())
        return false;
    for (std::uint32_t i = first; i < first + count; ++i)
    {
        positions.push_back(other->positions[i]);
        widths.push_back(other->widths[i]);
    }
    return true;
}

// Reorders the list by (first, count) runs: nodes A B C D with runs (2, 2) and (0, 2) become C D A
// B. The result is built apart because the runs index the old order. A run reaching past the end
// adds nothing.
void DecalRoadNodeList::gather(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& runs)
{
    DecalRoadNodeList ordered;
    for (const auto& [first, count] : runs)
        (void)ordered.appendRange(*this, first, count);
    positions = std::move(ordered.positions);
    widths = std::move(ordered.widths);
}

void DecalRoadNodeListNotify::sendNotification(NodeListManager::NodeList* list)
{
    auto* nodes = dynamic_cast<DecalRoadNodeList*>(list);
    // The road is checked at delivery, since it may have gone while the list was on its way.
    if (nodes && mRoad.getPointer())
        mRoad->replaceNodesFromList(*nodes);
}

ENGINE_EXPORT_CREATE(DecalRoadNodeEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(DecalRoadNodeEvent);
