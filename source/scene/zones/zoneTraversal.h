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
    /// Zones entered so far. Paths through richly connected zones multiply,
    /// so a traversal stops entering zones past MaxZoneVisits.
    std::uint32_t visits = 0;
    static constexpr std::uint32_t MaxZoneVisits = 16384;

    const CullingVolume& getCurrentVolume() const { return volumeStack.back(); }
    bool isOnStack(std::uint32_t zoneId) const;
    /// Whether the zone may be entered with the volume in force: not when it
    /// already holds that very volume (entering again would repeat the same
    /// work) nor past the visit limit. Counts the visit when it may.
    bool enterZone(std::uint32_t zoneId);
    void addToUnion(const Box3F& box);
};
