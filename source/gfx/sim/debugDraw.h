// DebugDrawer: a script-visible recorder of world-space debug lines and
// boxes. This program ships it switched off: drawing starts disabled and
// toggleDrawing does nothing, so every draw request is dropped and there is
// no renderer for the records.
//
// Contract: setLastTTL and setLastZTest act on the most recent primitive and
// do nothing while none is recorded. Main thread only.
#pragma once

#include <cstdint>

#include "console/sim/simObject.h"
#include "core/util/chunkAllocator.h"
#include "math/mColor.h"
#include "math/mPoint3.h"

/// The console type of fields that name a DebugDrawer.
extern std::int32_t TypeDebugDrawerRef;

struct DebugDrawerPrimitive
{
    enum Kind : std::int32_t
    {
        Box = 1,
        Line = 2,
    };

    ColorF primColor;
    Point3F pointA;
    Point3F pointB;
    std::int32_t primKind = Line;
    /// Simulation time in ms; NeverExpires keeps it until the drawer goes.
    std::uint32_t expireTime = 0;
    bool depthTest = true;
    DebugDrawerPrimitive* next = nullptr;
};

class DebugDrawer : public SimObject
{
public:
    static constexpr std::uint32_t NeverExpires = 0xFFFFFFFFu;
    static constexpr std::size_t PoolBlockSize = 16376;

    static ConcreteClassRep<DebugDrawer> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields() { SimObject::registerFields(); }

    DebugDrawer();
    ~DebugDrawer() override;
    DebugDrawer(const DebugDrawer&) = delete;
    DebugDrawer& operator=(const DebugDrawer&) = delete;

    void drawLine(const Point3F& a, const Point3F& b, const ColorF& color = ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    void drawBox(const Point3F& a, const Point3F& b, const ColorF& color = ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    /// ms of NeverExpires keeps the primitive; otherwise it expires ms after
    /// the current simulation time (32-bit wrap-around arithmetic).
    void setLastTTL(std::uint32_t ms);
    void setLastZTest(bool enabled);
    /// Asks for a flip of the frozen state; the renderer that would apply it
    /// is not part of this program, so the request only stays pending.
    void toggleFreeze() { mFreezeTogglePending = true; }
    /// Drawing stays off in this program.
    void toggleDrawing() {}

    /// The most recent primitive, or null.
    const DebugDrawerPrimitive* getHead() const { return mHead; }
    bool isFrozen() const { return mFrozen; }
    bool isFreezeTogglePending() const { return mFreezeTogglePending; }
    bool isDrawingEnabled() const { return mDrawingEnabled; }

private:
    void record(DebugDrawerPrimitive::Kind kind, const Point3F& a, const Point3F& b, const ColorF& color);

    ChunkAllocator mPool{PoolBlockSize};
    DebugDrawerPrimitive* mFreeList = nullptr;
    DebugDrawerPrimitive* mHead = nullptr;
    bool mFrozen = false;
    bool mFreezeTogglePending = false;
    bool mDrawingEnabled = false;
};
