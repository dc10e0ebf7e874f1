// Portal: a zone cut in two by its portal plane, the plane through its local
// origin facing local -Y. Zones touching either side connect to it; when only
// one side has zones the outdoor root zone takes the other. The culling
// traversal passes through it only through the polygon in which its plane
// cuts its volume, and only from sides marked passable.
//
// Contract: main thread only. The geometry is recomputed lazily after moves;
// the classification changes only when the connections do. Server objects
// and ghosts classify themselves independently, each in its own scene.
#pragma once

#include <cstdint>

#include "math/mPlane.h"
#include "qnr/level/zone.h"
#include "scene/sceneCullingVolume.h"

class SceneRootZone;

class Portal : public Zone
{
    using Parent = Zone;

public:
    enum Classification : std::int32_t
    {
        InvalidPortal = 0,  ///< no zone on either side
        InteriorPortal = 1, ///< zones on both sides
        ExteriorPortal = 2, ///< zones on one side, the outdoor zone on the other
    };
    enum Side : std::uint32_t
    {
        FrontSide = 0,
        BackSide = 1,
    };
    /// Dirty bit of the passability flags.
    static constexpr std::uint32_t PassabilityMask = Zone::NextFreeMask;
    /// The most points of a polygon clipped during traversal.
    static constexpr std::uint32_t kMaxClipPoints = 64;

    static ConcreteClassRep<Portal> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// A 1 x 0.25 x 1 slab; not closed off, so it connects to overlapping zones.
    Portal();
    ~Portal() override;

    String describeClass() const override;
    bool fieldWriteFilter(InternedString slotName, const char* value) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void onRemovedFromScene() override;
    void setTransform(const MatrixF& transform) override;
    /// The polygon, tinted by classification and by the side the camera is
    /// on, with a red outline; then the volume.
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state,
                      BaseMatInstance* overrideMat) override;
    ColorI getEditorColor() const override { return ColorI(0, 255, 0, 45); }
    ColorI getEditorWireColor() const override;

    void disconnectAllZoneSpaces() override;
    void traverseConnectedZones(ZoneTraversal& traversal) override;
    void connectZoneSpace(SceneZoneSpace* other) override;
    void disconnectZoneSpace(SceneZoneSpace* other) override;
    using Parent::traverseZones;
    void traverseZones(ZoneTraversal& traversal, std::uint32_t zoneId) override;

    Classification getClassification() const { return mClassification; }
    bool isInteriorPortal() const { return mClassification == InteriorPortal; }
    bool isExteriorPortal() const { return mClassification == ExteriorPortal; }
    /// For an exterior portal, the side its zones are on.
    Side getInteriorSide() const { return mInteriorSide; }
    bool isSidePassable(Side side) const { return mPassable[side]; }
    void setSidePassable(Side side, bool passable);
    /// The world-space polygon and plane, brought up to date first.
    const Vector<Point3F>& getPortalPolygon();
    const Plane3F& getPortalPlane();
    /// Back at or below -0.005 from the plane, front otherwise.
    Side getSideOfPoint(const Point3F& point);

protected:
    /// A new polyhedron gives a new polygon.
    void onPolyhedronChanged() override;

private:
    void updateGeometry();
    void classify();
    SceneRootZone* getRootZone() const;
    /// The polygon clipped to the traversal's current volume, as a new
    /// includer volume; false when nothing is left or it grows too large.
    bool clipToCurrentVolume(ZoneTraversal& traversal, CullingVolume& out);
    template <Side side>
    static bool setPassableField(void* object, const char* index, const char* data);

    bool mPassable[2] = {true, true};
    Classification mClassification = InvalidPortal;
    Side mInteriorSide = FrontSide;
    bool mIsGeometryDirty = true;
    Vector<Point3F> mPortalPolygon;
    Plane3F mPortalPlane;
};

/// Console type of a reference to a portal by name or id.
extern std::int32_t TypePortalRef;
