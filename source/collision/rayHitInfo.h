// The result record of segment casts against scene objects.
#pragma once

#include <cstdint>

#include "math/mPoint2.h"
#include "math/mPoint3.h"

class BaseMatInstance;
class SceneObject;

struct RayHitInfo
{
    SceneObject* object = nullptr;
    Point3F point = Point3F(0.0f, 0.0f, 0.0f);
    VectorF normal = VectorF(0.0f, 0.0f, 0.0f);
    BaseMatInstance* material = nullptr;
    /// Asks the object to fill texCoord; copied into each object test.
    bool generateTexCoord = false;
    Point2F texCoord = Point2F(-1.0f, -1.0f);
    /// From the segment start to the hit point.
    float distance = 0.0f;
    /// Along the segment; 2 means no hit.
    float t = 2.0f;
    std::int32_t face = -1;
    /// The part of a many-part object that was hit (one of a building's
    /// collision boxes or meshes, a door's hit box counted from 0 for "HBa"),
    /// -1 for none; for a box, whether it is a floor and the floor it
    /// belongs to.
    std::int32_t partIndex = -1;
    bool partIsFloor = false;
    std::int32_t partFloor = -1;
    /// Where an object that casts against several parts copies the part
    /// hit; not owned, left alone when null.
    void* userData = nullptr;
};
