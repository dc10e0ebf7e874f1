/*
 * Keeps a zone space's links to other zone spaces, its occluder list and its zone group. The
 * manager calls the enter and leave callbacks as objects are filed into zones or taken out: an
 * entering zone space that passes the kind and group test and overlaps is linked, and leaving
 * drops the link. Links are one-way nodes from a pool shared by all spaces, so each side holds its
 * own. A changed group queues re-zoning, because the group is tested only on entry. Traversal
 * follows the links, and the occluders are handed to its culling context.
 */
#include "scene/zones/sceneZoneSpace.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "core/stream/bitStream.h"
#include "core/util/chunkAllocator.h"
#include "scene/sceneCullingContext.h"
#include "scene/sceneManager.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"

namespace
{
/// Connection nodes of every zone space, pooled for the whole run.
struct ConnectionPool
{
    ChunkAllocator allocator{16376};
    ZoneSpaceConnection* freeList = nullptr;

    // The node comes back with stale or unset members; the caller must fill both space and next.
    ZoneSpaceConnection* take()
    {
        ZoneSpaceConnection* node = freeList;
        if (node)
            freeList = node->next;
        else
            node = static_cast<ZoneSpaceConnection*>(allocator.alloc(sizeof(ZoneSpaceConnection)));
        return node;
    }
    // The free list runs through next, so a caller that still needs the following node must read
    // it before the release.
    void release(ZoneSpaceConnection* node)
    {
        node->space = nullptr;
        node->next = freeList;
        freeList = node;
    }
};

ConnectionPool& connectionPool()
{
    static ConnectionPool pool;
    return pool;
}

// The manager sets the type bit on registration and clears it on unregistration, so a space
// without registered zones counts as an ordinary object here.
bool isRegisteredZoneSpace(SceneObject* object)
{
    return (object->getTypeMask() & SceneZoneSpaceManager::ZoneSpaceTypeMask) != 0 &&
           dynamic_cast<SceneZoneSpace*>(object) != nullptr;
}
} // namespace

SceneZoneSpace::~SceneZoneSpace()
{
    // A space deleted while still registered takes its zones with it; the
    // base destructors could no longer tell that this was a zone space.
    if (mZoneManager)
        mZoneManager->removeObject(this);
    disconnectAllZoneSpaces();
}

// Drops only this side's links. Other spaces lose theirs to this one through onObjectLeftZones,
// when the manager takes this space out of their zones.
void SceneZoneSpace::disconnectAllZoneSpaces()
{
    while (ZoneSpaceConnection* node = mConnections)
    {
        mConnections = node->next;
        connectionPool().release(node);
    }
}

void SceneZoneSpace::traverseConnectedZones(ZoneTraversal& traversal)
{
    for (ZoneSpaceConnection* node = mConnections; node; node = node->next)
        node->space->traverseZones(traversal);
}

bool SceneZoneSpace::canConnect(SceneZoneSpace* other)
{
    // One slot per zone of the other space, and at least one so that data() points at storage even
    // when it has no zones.
    std::vector<std::uint32_t> zones(std::max(other->getNumZones(), 1u));
    std::uint32_t count = 0;
    other->getOverlappingZones(getWorldBox(), zones.data(), count);
    return count > 0;
}

void SceneZoneSpace::onObjectEnteredZones(SceneObject* object, const std::uint32_t*, std::uint32_t)
{
    if (object->getSceneFlags() & VisualOccluderFlag)
        mOccluders.push_back(object);
    // The root zone stops here: it records occluders but makes no links.
    if (isRootZone() || !isRegisteredZoneSpace(object))
        return;
    auto* other = static_cast<SceneZoneSpace*>(object);
    // Two spaces of the same kind need equal, non-zero groups: 2 and 2 pass, 2 and 3 or 0 and 0 do
    // not. Spaces of different kinds skip the group test.
    if (isZoneKind() == other->isZoneKind() && (mZoneGroup != other->mZoneGroup || mZoneGroup == 0))
        return;
    if (canConnect(other))
        connectZoneSpace(other);
}

void SceneZoneSpace::onObjectLeftZones(SceneObject* object)
{
    if (object->getSceneFlags() & VisualOccluderFlag)
    {
        // The manager reports leaving once per zone, so for an object that was in three zones of
        // this space the second and third call find no entry. List order carries no meaning, so
        // the last entry may fill the gap.
        auto it = std::find(mOccluders.begin(), mOccluders.end(), object);
        if (it != mOccluders.end())
        {
            *it = mOccluders.back();
            mOccluders.pop_back();
        }
    }
    if (!isRootZone() && isRegisteredZoneSpace(object))
        disconnectZoneSpace(static_cast<SceneZoneSpace*>(object));
}

bool SceneZoneSpace::getOverlappingZonesOfObject(SceneObject* object, std::uint32_t* zones,
                                                 std::uint32_t& count)
{
    return getOverlappingZones(object->getWorldBox(), zones, count);
}

void SceneZoneSpace::connectZoneSpace(SceneZoneSpace* other)
{
    // Refusing duplicates keeps one node per space, which lets disconnectZoneSpace stop at its
    // first match.
    if (!other || other == this || isConnectedTo(other))
        return;
    ZoneSpaceConnection* node = connectionPool().take();
    node->space = other;
    node->next = mConnections;
    mConnections = node;
}

void SceneZoneSpace::disconnectZoneSpace(SceneZoneSpace* other)
{
    // walk points at the pointer leading to the node, so removing the first node needs no special
    // case.
    for (ZoneSpaceConnection** walk = &mConnections; *walk; walk = &(*walk)->next)
        if ((*walk)->space == other)
        {
            ZoneSpaceConnection* node = *walk;
            *walk = node->next;
            connectionPool().release(node);
            return;
        }
}

bool SceneZoneSpace::isConnectedTo(const SceneZoneSpace* other) const
{
    for (const ZoneSpaceConnection* node = mConnections; node; node = node->next)
        if (node->space == other)
            return true;
    return false;
}

std::uint32_t SceneZoneSpace::getConnectionCount() const
{
    std::uint32_t count = 0;
    for (const ZoneSpaceConnection* node = mConnections; node; node = node->next)
        ++count;
    return count;
}

void SceneZoneSpace::registerFields()
{
    beginFieldGroup("Zoning");
    addGuardedField("zoneGroup", TypeS32, fieldOffset(&SceneZoneSpace::mZoneGroup), &setZoneGroupField,
                    nullptr, "ID of group the zone is part of.");
    endFieldGroup("Zoning");
    Parent::registerFields();
}

bool SceneZoneSpace::setZoneGroupField(void* object, const char*, const char* data)
{
    // Missing or non-numeric text gives 0, the value that never matches another space of the same
    // kind.
    const long group = data ? std::strtol(data, nullptr, 10) : 0;
    static_cast<SceneZoneSpace*>(static_cast<SimObject*>(object))
        ->setZoneGroup(static_cast<std::int32_t>(group));
    return false;
}

bool SceneZoneSpace::fieldWriteFilter(InternedString slotName, const char* value)
{
    if (mZoneGroup == 0 && slotName.c_str() && strcasecmp(slotName.c_str(), "zoneGroup") == 0)
        return false;
    return Parent::fieldWriteFilter(slotName, value);
}

void SceneZoneSpace::setZoneGroup(std::int32_t group)
{
    // An unchanged group causes neither a ghost update nor re-zoning; unpackUpdate relies on this
    // when it passes on a value already held.
    if (group == mZoneGroup)
        return;
    mZoneGroup = group;
    markDirtyBits(ZoneGroupMask);
    if (SceneManager* scene = getSceneManager())
        scene->notifyObjectChanged(this);
}

void SceneZoneSpace::addOccludersToTraversal(ZoneTraversal& traversal)
{
    SceneCullingContext* context = traversal.cullingContext;
    // addOccluder may change the list through zoning callbacks: walk a copy.
    const std::vector<SceneObject*> occluders = mOccluders;
    for (SceneObject* occluder : occluders)
        context->addOccluder(occluder);
}

void SceneZoneSpace::dumpZoneState(bool updateFirst)
{
    if (!mZoneManager)
        return;
    if (updateFirst)
        mZoneManager->rezoneRegion(getWorldBox());
    Con::printLine("====== Zones in: %s =====", describeClass().c_str());
    for (const ZoneSpaceConnection* node = mConnections; node; node = node->next)
        Con::printLine("Connected to: %s", node->space->describeClass().c_str());
    const std::uint32_t first = static_cast<std::uint32_t>(std::max(mFirstZoneId, 0));
    for (std::uint32_t zone = first; zone < first + mNumZones; ++zone)
    {
        Con::printLine("--- Zone %i", static_cast<int>(zone));
        const ZoneRef* head = mZoneManager->getZoneList(zone);
        // The list head stands for the owning space itself, so printing starts behind it.
        for (const ZoneRef* ref = head ? head->nextInZone : nullptr; ref; ref = ref->nextInZone)
            Con::printLine("%s", ref->object->describeClass().c_str());
    }
}

std::uint32_t SceneZoneSpace::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t retMask = Parent::packUpdate(connection, mask, stream);
    // The flag is written even when the group is left out, because unpackUpdate always reads it.
    // The parent's data comes first on both sides.
    if (stream->writeFlag((mask & ZoneGroupMask) != 0))
        stream->write(mZoneGroup);
    return retMask;
}

void SceneZoneSpace::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->readFlag())
        return;
    std::int32_t group = 0;
    if (stream->read(&group))
        setZoneGroup(group);
}
