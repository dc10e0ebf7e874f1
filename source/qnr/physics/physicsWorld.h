// PhysicsWorld: one simulated world of a physics back-end ("client" for
// ghosts, "server" for server objects).
//
// Contract: main thread only; owned by its back-end, outlives the objects
// placed in it.
#pragma once

#include <cstdint>

#include "math/mPoint3.h"

class PhysicsBody;
class SceneRenderState;

class PhysicsWorld
{
public:
    /// The body type castRayForBody takes for dynamic bodies.
    static constexpr std::uint32_t BT_Dynamic = 2;

    PhysicsWorld() = default;
    virtual ~PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// Draws the world's debug view into the current render.
    virtual void debugDraw(const SceneRenderState* state) = 0;
    /// Whether the world is simulating.
    virtual bool isEnabled() const = 0;
    /// The first body of the given types the segment hits, or null.
    virtual PhysicsBody* castRayForBody(const Point3F& start, const Point3F& end,
                                        std::uint32_t bodyTypes) = 0;

    Point3F gravity{0.0f, 0.0f, 0.0f};
};
