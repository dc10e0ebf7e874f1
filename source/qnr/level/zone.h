// Zone: an invisible volume, a box or a convex polyhedron, that encloses an
// interior space of a level. The scene's zone manager assigns every object
// overlapping it to it, and visibility culling renders the zone's contents
// only when the camera can see into it. A zone may carry an ambient sound
// environment.
//
// Contract: main thread only. getZoneId is -1 until the zone has joined a
// scene with a zone manager.
#pragma once

#include <cstdint>

#include "qnr/sound/sfxSpace.h"
#include "scene/zones/scenePolyhedralZone.h"

using SceneAmbientSoundZone = SceneAmbientSoundObject<ScenePolyhedralZone>;

class Zone : public SceneAmbientSoundZone
{
    using Parent = SceneAmbientSoundZone;

public:
    static ConcreteClassRep<Zone> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    ColorI getEditorColor() const override { return ColorI(255, 0, 0, 45); }

    std::int32_t getZoneId() const { return getFirstZoneId(); }
};

/// Console type of a reference to a zone by name or id.
extern std::int32_t TypeZoneRef;
