/*
 * Decides whether a walk through connected zones may go into a zone, by comparing the volume on
 * top of the stack with those the zone already holds, and gathers boxes into one union.
 */
#include "scene/zones/zoneTraversal.h"

#include <algorithm>

#include "scene/sceneCullingContext.h"

ZoneTraversal::ZoneTraversal(SceneCullingContext* context) : cullingContext(context)
{
    // The root volume stays at the bottom, so getCurrentVolume has an element to read as long as
    // callers pop only what they pushed.
    volumeStack.push_back(context->getRootVolume());
}

bool ZoneTraversal::isOnStack(std::uint32_t zoneId) const
{
    return std::find(zoneStack.begin(), zoneStack.end(), zoneId) != zoneStack.end();
}

bool ZoneTraversal::enterZone(std::uint32_t zoneId)
{
    if (visits >= MaxZoneVisits || zoneId >= cullingContext->getNumZones())
        return false;
    const CullingVolume& current = getCurrentVolume();
    for (const ZoneCullingState::Node* node = cullingContext->getZoneState(zoneId).volumes; node;
         node = node->next)
        if (node->volume.getType() == current.getType() &&
            node->volume.getPlanes().getPlanes() == current.getPlanes().getPlanes() &&
            node->volume.getPlanes().getNumPlanes() == current.getPlanes().getNumPlanes())
            return false;
    ++visits;
    return true;
}

void ZoneTraversal::addToUnion(const Box3F& box)
{
    if (!hasUnion)
    {
        unionBox = box;
        hasUnion = true;
        return;
    }
    unionBox.extend(box);
}
