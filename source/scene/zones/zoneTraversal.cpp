#include "scene/zones/zoneTraversal.h"

#include <algorithm>

#include "scene/sceneCullingContext.h"

ZoneTraversal::ZoneTraversal(SceneCullingContext* context) : cullingContext(context)
{
    volumeStack.push_back(context->getRootVolume());
}

bool ZoneTraversal::isOnStack(std::uint32_t zoneId) const
{
    return std::find(zoneStack.begin(), zoneStack.end(), zoneId) != zoneStack.end();
}

void ZoneTraversal::addToUnion(const Box3F& box)
{
    if (!hasUnion)
    {
        unionBox = box;
        hasUnion = true;
        return;
    }
    unionBox.minExtents = Point3F(std::min(unionBox.minExtents.x, box.minExtents.x),
                                  std::min(unionBox.minExtents.y, box.minExtents.y),
                                  std::min(unionBox.minExtents.z, box.minExtents.z));
    unionBox.maxExtents = Point3F(std::max(unionBox.maxExtents.x, box.maxExtents.x),
                                  std::max(unionBox.maxExtents.y, box.maxExtents.y),
                                  std::max(unionBox.maxExtents.z, box.maxExtents.z));
}
