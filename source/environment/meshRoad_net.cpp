// The mesh road's ghost update, its node-list chunk event and the
// notification through which a ghost picks up a list that came late.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "environment/meshRoad.h"
#include "materials/material.h"
#include "sim/netConnection.h"

namespace
{
void writeMeshRoadNode(BitStream* stream, const MeshRoadNode& node)
{
    for (float v : {node.point.x, node.point.y, node.point.z, node.width, node.depth, node.normal.x,
                    node.normal.y, node.normal.z})
        stream->write(v);
}

/// False when the stream ran short or a number is not finite.
bool readMeshRoadNode(BitStream* stream, MeshRoadNode& node)
{
    float* fields[8] = {&node.point.x, &node.point.y, &node.point.z, &node.width,
                        &node.depth,   &node.normal.x, &node.normal.y, &node.normal.z};
    for (float* field : fields)
        if (!stream->read(field) || !std::isfinite(*field))
            return false;
    return true;
}
} // namespace

// ---- Ghost update ------------------------------------------------------------------

std::uint32_t MeshRoad::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);

    if (stream->writeFlag((mask & MeshRoadMask) != 0))
    {
        stream->writeTransform(getTransform());
        for (const String& name : mMaterialNames)
            (void)stream->writeString(name.c_str());
        stream->write(mTextureLength);
        stream->write(mBreakAngle);
        stream->write(mWidthSubdivisions);
    }

    if (stream->writeFlag((mask & NodeMask) != 0))
    {
        const std::uint32_t count = mNodes.size();
        if (stream->writeFlag(NodeListManager::fitsInline(*stream, count, kNodeBytes)))
        {
            stream->writeInt(std::int32_t(count), 16);
            for (const MeshRoadNode& node : mNodes)
                writeMeshRoadNode(stream, node);
        }
        else
        {
            const std::uint32_t id = gServerNodeListManager ? gServerNodeListManager->nextListId() : 0;
            queueNodeListEvents(connection, id, count,
                                [this](std::uint32_t start, std::uint32_t n)
                                {
                                    auto* event = new MeshRoadNodeEvent();
                                    for (std::uint32_t i = start; i < start + n; ++i)
                                        event->mNodes.push_back(mNodes[i]);
                                    return event;
                                });
            stream->write(id);
        }
    }

    stream->writeFlag((mask & RegenMask) != 0);
    return left;
}

void MeshRoad::resolveMaterial(std::uint32_t surface, const char* name)
{
    mMaterialNames[surface] = name;
    if (auto* material = dynamic_cast<Material*>(Sim::lookupObject(name)))
        mMaterialRefs[surface] = material;
    else
        Con::printLine("MeshRoad::unpackUpdate, failed to find Material of name %s!", name);
}

void MeshRoad::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);

    if (stream->readFlag())
    {
        MatrixF transform(true);
        stream->readTransform(&transform);
        char names[SurfaceCount][256] = {};
        for (auto& name : names)
            (void)stream->readString(name);
        float textureLength = 0.0f, breakAngle = 0.0f;
        std::int32_t subdivisions = 0;
        (void)stream->read(&textureLength);
        (void)stream->read(&breakAngle);
        (void)stream->read(&subdivisions);
        if (stream->hasError())
            return;
        SceneObject::setTransform(transform);
        for (std::uint32_t surface = 0; surface < SurfaceCount; ++surface)
            resolveMaterial(surface, names[surface]);
        if (isProperlyAdded())
            initMaterials();
        // The length divides the texture coordinates: a damaged value must not reach them.
        mTextureLength = textureLength >= kMinTextureLength ? textureLength : kMinTextureLength;
        mBreakAngle = breakAngle;
        mWidthSubdivisions = subdivisions;
    }

    if (stream->readFlag())
    {
        if (stream->readFlag())
        {
            const auto count = std::uint32_t(stream->readInt(16));
            if (std::int64_t(count) * kNodeBytes > std::int64_t(std::max(stream->getReadByteSize(), 0)))
            {
                Con::warnLine("MeshRoad::unpackUpdate - %u nodes are more than the update holds", count);
                stream->setError();
                return;
            }
            Vector<MeshRoadNode> nodes;
            nodes.setSize(count);
            for (MeshRoadNode& node : nodes)
                if (!readMeshRoadNode(stream, node))
                {
                    Con::warnLine("MeshRoad::unpackUpdate - a node is short or not finite; the update is "
                                  "dropped");
                    stream->setError();
                    return;
                }
            mNodes = nodes;
        }
        else
        {
            std::uint32_t id = 0;
            if (!stream->read(&id))
                return;
            if (gClientNodeListManager)
            {
                std::unique_ptr<NodeListManager::NodeList> list =
                    gClientNodeListManager->findListById(id, true);
                if (auto* nodes = dynamic_cast<MeshRoadNodeList*>(list.get()))
                    replaceNodesFromList(*nodes);
                else if (!list)
                    gClientNodeListManager->registerListNotify(
                        std::make_unique<MeshRoadNodeListNotify>(this, id));
            }
        }
    }

    const bool regen = stream->readFlag();
    if (stream->hasError() || !isProperlyAdded())
        return;
    if (regen)
        regenerate();
}

// ---- Node-list chunks --------------------------------------------------------------

ConcreteClassRep<MeshRoadNodeEvent>
    MeshRoadNodeEvent::sClassRep("MeshRoadNodeEvent", "TypeMeshRoadNodeEvent", &NodeListEvent::sClassRep, "",
                                 nullptr, AbstractClassRep::GameGroupMask, AbstractClassRep::NetEventKind,
                                 NetEvent::DirAny);

const EngineTypeInfo* MeshRoadNodeEvent::staticGetType()
{
    static EngineClassTypeInfo<MeshRoadNodeEvent, _Private::_ConcreteClassBase<MeshRoadNodeEvent>> sType(
        "MeshRoadNodeEvent", &EngineExportScope::root(),
        "@brief Sends messages to the Mesh Road Editor\n\nEditor use only.\n\n@internal",
        NodeListEvent::staticGetType());
    return &sType;
}

const EngineTypeInfo* MeshRoadNodeEvent::getType() const
{
    return staticGetType();
}

void MeshRoadNodeEvent::writeNodes(BitStream* stream) const
{
    for (const MeshRoadNode& node : mNodes)
        writeMeshRoadNode(stream, node);
}

std::unique_ptr<NodeListManager::NodeList> MeshRoadNodeEvent::createList() const
{
    return std::make_unique<MeshRoadNodeList>();
}

bool MeshRoadNodeEvent::readNodes(BitStream* stream, std::uint32_t count, NodeListManager::NodeList* list)
{
    auto* nodes = static_cast<MeshRoadNodeList*>(list);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        MeshRoadNode node;
        if (!readMeshRoadNode(stream, node))
            return false;
        nodes->positions.push_back(node.point);
        nodes->widths.push_back(node.width);
        nodes->depths.push_back(node.depth);
        nodes->normals.push_back(node.normal);
    }
    return true;
}

void MeshRoadNodeEvent::copyIntoList(NodeListManager::NodeList* list)
{
    auto* target = dynamic_cast<MeshRoadNodeList*>(list);
    const auto* chunk = dynamic_cast<const MeshRoadNodeList*>(mNodeList.get());
    if (!target || !chunk)
        return;
    for (std::uint32_t i = 0; i < chunk->positions.size(); ++i)
    {
        const std::uint32_t at = mLocalListStart + i;
        if (at >= target->positions.size() || at >= target->widths.size() || at >= target->depths.size() ||
            at >= target->normals.size())
            break;
        target->positions[at] = chunk->positions[i];
        target->widths[at] = chunk->widths[i];
        target->depths[at] = chunk->depths[i];
        target->normals[at] = chunk->normals[i];
    }
}

void MeshRoadNodeEvent::padListToSize()
{
    auto* chunk = dynamic_cast<MeshRoadNodeList*>(mNodeList.get());
    if (!chunk)
        return;
    const std::uint32_t received = chunk->receivedCount;
    const Point3F zero(0.0f, 0.0f, 0.0f);
    if (mLocalListStart != 0)
    {
        auto padded = std::make_unique<MeshRoadNodeList>();
        padded->id = chunk->id;
        padded->totalNodes = chunk->totalNodes;
        padded->complete = chunk->complete;
        for (std::uint32_t i = 0; i < mLocalListStart; ++i)
        {
            padded->positions.push_back(zero);
            padded->widths.push_back(0.0f);
            padded->depths.push_back(0.0f);
            padded->normals.push_back(zero);
        }
        for (std::uint32_t i = 0; i < chunk->positions.size(); ++i)
        {
            padded->positions.push_back(chunk->positions[i]);
            padded->widths.push_back(chunk->widths[i]);
            padded->depths.push_back(chunk->depths[i]);
            padded->normals.push_back(chunk->normals[i]);
        }
        mNodeList = std::move(padded);
        chunk = static_cast<MeshRoadNodeList*>(mNodeList.get());
    }
    while (chunk->positions.size() < mTotalNodes)
    {
        chunk->positions.push_back(zero);
        chunk->widths.push_back(0.0f);
        chunk->depths.push_back(0.0f);
        chunk->normals.push_back(zero);
    }
    chunk->receivedCount = received;
}

void MeshRoadNodeListNotify::sendNotification(NodeListManager::NodeList* list)
{
    auto* nodes = dynamic_cast<MeshRoadNodeList*>(list);
    if (nodes && mRoad.getPointer())
        mRoad->replaceNodesFromList(*nodes);
}

ENGINE_EXPORT_CREATE(MeshRoadNodeEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(MeshRoadNodeEvent);
