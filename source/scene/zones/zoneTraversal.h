// The record a render passes through the zones, from the camera's zone along
// the connections, building each zone's culling state.
#pragma once

#include <cstdint>
#include <vector>

#include "math/mBox.h"
#include "scene/sceneCullingVolume.h"

class SceneCullingContext;

struct ZoneTraversal
{
    explicit ZoneTraversal(SceneCullingContext* context);

    SceneCullingContext* cullingContext;
    /// The zones on the current path from the start zone.
    std::vector<std::uint32_t> zoneStack;
    /// Includer volumes; the top one is in force.
    std::vector<CullingVolume> volumeStack;
    /// Union of the world boxes of the visited zones; starts empty.
    Box3F unionBox;
    bool hasUnion = false;

    const CullingVolume& getCurrentVolume() const { return volumeStack.back(); }
    bool isOnStack(std::uint32_t zoneId) const;
    void addToUnion(const Box3F& box);
};
