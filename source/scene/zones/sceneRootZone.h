// SceneRootZone: the outdoor zone 0 of a scene, made by the zone-space
// manager. It is never added to the simulation and is not networked; it has
// global bounds, so every box lies within it.
#pragma once

#include "scene/zones/sceneSimpleZone.h"

class SceneRootZone : public SceneSimpleZone
{
    using Parent = SceneSimpleZone;

public:
    SceneRootZone();

    String describeClass() const override;
    bool onAdd() override { return false; }
    void onRemove() override {}
    /// The editor draws no box for the whole world.
    void prepareRender(SceneRenderState*) override {}
    /// Zone 0, and the box never reaches outside it.
    bool getOverlappingZones(const Box3F& box, std::uint32_t* zones, std::uint32_t& count) override;
};
