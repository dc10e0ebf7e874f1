// The environment of a moving object: the water and physical zones that
// overlap its box, collected by one container search. The caller fills the
// record's box and start values, then searches for WaterObjectType and
// PhysicalZoneObjectType objects with findWaterAndPhysicalZones; each object
// found adds to the record.
#pragma once

#include "core/util/str.h"
#include "math/mBox.h"
#include "math/mPoint3.h"

class SceneObject;
class WaterObject;

struct ContainerQueryInfo
{
    /// The querying object's world box.
    Box3F box;
    float mass = 1.0f;
    /// The largest coverage of the box by one water, 0 .. 1, and the
    /// height, density, viscosity and liquid of that water.
    float waterCoverage = 0.0f;
    float waterHeight = 0.0f;
    float waterDensity = 0.0f;
    float waterViscosity = 0.0f;
    String liquidType;
    /// The product of the gravity factors of the zones found.
    float gravityScale = 1.0f;
    /// The sum of the waters' flows and the zones' forces.
    Point3F appliedForce{0.0f, 0.0f, 0.0f};
    /// The water of the largest coverage; not owned.
    WaterObject* waterObject = nullptr;
};

/// Container search callback; key is the ContainerQueryInfo. Water objects
/// and physical zones add to it, other objects are ignored.
void findWaterAndPhysicalZones(SceneObject* object, void* key);
/// The water branch alone, for searches over water only.
void addWaterToQuery(SceneObject* object, void* key);
/// The physical-zone branch alone: an active zone whose world box overlaps
/// (or touches) the query box scales the gravity and adds its force.
void addPhysicalZoneToQuery(SceneObject* object, void* key);
