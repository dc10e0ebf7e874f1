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

// ---- Ghost update ------------------------------------------------------------------

std::uint32_t MeshRoad::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // Everything after the parent's part is written in the order in which unpackUpdate reads it,
    // each group behind a flag; changing one side alone shifts all later reads.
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

    // The lambda decides the event class that carries the nodes when they do not fit into this
    // update.
    if (stream->writeFlag((mask & NodeMask) != 0))
        packSolidNodes(connection, stream, mNodes,
                       []() -> SolidNodeEvent* { return new MeshRoadNodeEvent(); });

    stream->writeFlag((mask & RegenMask) != 0);
    return left;
}

void MeshRoad::resolveMaterial(std::uint32_t surface, const char* name)
{
    // The name is kept even when the lookup fails, and mMaterialRefs then still holds the former
    // material. The name came over the network, so it is made printable before it is logged.
    mMaterialNames[surface] = name;
    if (auto* material = dynamic_cast<Material*>(Sim::lookupObject(name)))
        mMaterialRefs[surface] = material;
    else
        Con::printLine("MeshRoad::unpackUpdate, failed to find Material of name %s!",
                       NetConnection::printablePeerText(name).c_str());
}

void MeshRoad::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);

    if (stream->readFlag())
    {
        MatrixF transform(true);
        stream->readTransform(&transform);
        // The group is read into locals first, so a truncated stream returns before any of these
        // settings has changed.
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
        // Before the object is registered only the references are set; the instances are not built
        // here.
        if (isProperlyAdded())
            initMaterials();
        // The length divides the texture coordinates: a damaged value must not reach them.
        mTextureLength = textureLength >= kMinTextureLength ? textureLength : kMinTextureLength;
        mBreakAngle = breakAngle;
        mWidthSubdivisions = subdivisions;
    }

    if (stream->readFlag())
    {
        std::uint32_t id = 0;
        // Inline nodes are already in mNodes when this returns. For a list id the nodes come from
        // the client's list store, possibly after this update, and mNodes is unchanged by
        // unpackSolidNodes.
        switch (unpackSolidNodes(stream, "MeshRoad::unpackUpdate", mNodes, id))
        {
        case SolidNodesRead::Damaged:
            return;
        case SolidNodesRead::Inline:
            break;
        case SolidNodesRead::ListId:
            receiveSolidNodeList<MeshRoadNodeList>(this, connection, id, "MeshRoad::unpackUpdate");
            break;
        }
    }

    // The flag is read before the registration test, so the stream stands at the end of this
    // object's data in either case. It comes last because regenerating needs the settings and
    // nodes above.
    const bool regen = stream->readFlag();
    if (stream->hasError() || !isProperlyAdded())
        return;
    if (regen)
        regenerate();
}

// ---- Node-list chunks --------------------------------------------------------------

ConcreteClassRep<MeshRoadNodeEvent> MeshRoadNodeEvent::sClassRep("MeshRoadNodeEvent", "TypeMeshRoadNodeEvent",
                                                                 &NodeListEvent::sClassRep, "", nullptr,
                                                                 AbstractClassRep::GameGroupMask,
                                                                 AbstractClassRep::NetEventKind,
                                                                 NetEvent::DirAny);

const EngineTypeInfo* MeshRoadNodeEvent::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<MeshRoadNodeEvent, _Private::_ConcreteClassBase<MeshRoadNodeEvent>>>
        sType("MeshRoadNodeEvent", &EngineExportScope::root(),
              "@brief Sends messages to the Mesh Road Editor\n\nEditor use only.\n\n@internal",
              NodeListEvent::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MeshRoadNodeEvent::getType() const
{
    return staticGetType();
}

std::unique_ptr<NodeListManager::NodeList> MeshRoadNodeEvent::createList() const
{
    // NodeListEvent::unpack calls this for the list it fills, and readNodes casts the result to
    // SolidNodeList without a check, so the type returned must derive from that.
    return std::make_unique<MeshRoadNodeList>();
}

ENGINE_EXPORT_CREATE(MeshRoadNodeEvent);
ENGINE_EXPORT_STATIC_GET_TYPE(MeshRoadNodeEvent);
