// GameBuilding: a multi-floor building of the game map, one static shape
// whose meshes make up the roof and, per floor, a base, an interior and an
// exterior. It shows one floor at a time (the roof and the floors above it
// hidden) while the characters the player cares about stand inside, shows
// and hides its floors' object groups with them, and answers ray casts with
// its own per-floor collision, read by GameBuildingData from the shape's
// node names.
//
// Contract: main thread only. Display changes come from the character rules
// and from scripts; the shown floor is not replicated (clients read it from
// their server object), the hidden meshes are, through ShapeBase. A group
// holds its building through a weak reference and a building detaches the
// groups it replaces, so neither writes into the other after it is gone.
#pragma once

#include <cstdint>
#include <map>
#include <typeinfo>
#include <vector>

#include "krn_common/krnRegistry.h"
#include "krn_common/virtualShapes.h"
#include "math/mPoint3.h"
#include "qnr/shapes/staticShape.h"

class BaseMatInstance;
class BuildingObjects;
struct DelegateRenderInst;
class TSShape;
class VirtualShapes;

/// Two marker points of one floor or wall box, in the shape's object space.
struct BuildingSegment
{
    Point3F start;
    Point3F end;
};

class GameBuildingData : public StaticShapeData
{
    using Parent = StaticShapeData;

public:
    static ConcreteClassRep<GameBuildingData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    enum CollisionType : std::int32_t
    {
        CollisionNone = 0,
        CollisionSegments = 1,
        CollisionMeshes = 2,
    };
    /// Floor numbers 1..MaxCollisionFloors appear in node names.
    static constexpr std::int32_t MaxCollisionFloors = 5;
    static constexpr std::int32_t MaxFloorPoints = 10;
    static constexpr std::int32_t MaxWallPoints = 50;

    using MeshLists = std::map<std::int32_t, std::vector<std::uint32_t>>;
    using SegmentLists = std::map<std::int32_t, std::vector<BuildingSegment>>;

    /// The shape datablock's preload, then the collision data from the
    /// shape's node names; false with the reason in errorText.
    bool preload(bool server, String& errorText) override;
    /// The node-name passes over a shape: collision meshes when any node
    /// names one, else floor and wall segments. False, with the reason in
    /// errorText, for unpaired segment points; the floors read before stay.
    bool readCollisionData(const TSShape& shape, String& errorText);

    std::int32_t mCollisionType = CollisionNone;
    MeshLists mFloorMeshes;
    MeshLists mWallMeshes;
    SegmentLists mFloorSegments;
    SegmentLists mWallSegments;
};

class GameBuilding : public StaticShape, public virtual KrnRegistryObject
{
    using Parent = StaticShape;

public:
    static ConcreteClassRep<GameBuilding> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        /// renderVco and renderVcoFloor.
        VirtualCollisionMask = StaticShape::NextFreeMask,
    };
    /// Floors 1..MaxShownFloors take part in the display.
    static constexpr std::int32_t MaxShownFloors = 4;
    /// Floor indices 0..LastGroupFloor are refreshed as "all floors".
    static constexpr std::int32_t LastGroupFloor = 4;

    GameBuilding();
    /// Detaches both groups and leaves the characters standing in it, so
    /// none of them keeps a pointer to a building that is gone.
    ~GameBuilding() override;
    GameBuilding(const GameBuilding&) = delete;
    GameBuilding& operator=(const GameBuilding&) = delete;

    /// False for a datablock that is not a GameBuildingData or that the
    /// static shape refuses; a server object raises the datablock's
    /// onNewDataBlock a second time.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// The static shape's add, then the whole building shown and every
    /// character's building check reset.
    bool onAdd() override;
    /// Characters forget the building, its groups' objects leave the
    /// excluded-object list, then the static shape's removal.
    void onRemove() override;
    void onSelected() override;
    void onUnselected() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void prepareRender(SceneRenderState* state) override;
    /// Also drops the world boxes kept for the old placement.
    void setTransform(const MatrixF& transform) override;
    /// The building's own per-floor collision instead of the shape's
    /// collision detail (segment in object space; the hit's fraction runs
    /// along it).
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;

    // ---- Floor display.
    /// Hides the roof, shows floors below the index without interiors, the
    /// floor itself whole and hides the floors above; then the groups.
    /// Refused (with a warning) where floor + 1 does not fit.
    void showFloor(std::int32_t floor);
    /// The whole building from outside: roof, bases and exteriors shown,
    /// interiors hidden; then the groups.
    void showAllFloors();
    /// A floor is shown rather than the whole building.
    bool isFloorDisplayActive() const { return mCurrentFloor != 0; }
    /// The shown floor index, -1 for the whole building.
    std::int32_t getShownFloor() const { return mCurrentFloor - 1; }
    std::int32_t getCurrentFloorNumber() const { return mCurrentFloor; }
    std::int32_t getPreviousFloorNumber() const { return mPreviousFloor; }
    /// How many floors' marker names the shape has (at most MaxShownFloors).
    std::int32_t countDisplayFloors() const;

    // ---- Floor object groups.
    /// Attaches the group (null detaches); the group replaced is detached.
    /// No update runs.
    void setInteriorObjectsGroup(BuildingObjects* group);
    void setExteriorObjectsGroup(BuildingObjects* group);
    BuildingObjects* getInteriorObjectsGroup() const { return mInteriorObjects.getPointer(); }
    BuildingObjects* getExteriorObjectsGroup() const { return mExteriorObjects.getPointer(); }
    /// Lets go of the group (one being destroyed) wherever it is attached.
    void forgetGroup(const BuildingObjects* group);
    void markFloorDirty(std::int32_t floor) { mDirtyFloors.push_back(floor); }
    void markAllFloorsDirty();
    void updateInteriorObjects();
    void updateExteriorObjects();
    const std::vector<std::int32_t>& getDirtyFloors() const { return mDirtyFloors; }

    // ---- Collision.
    /// Appends one world box per segment of the floor's floor (or wall)
    /// list; nothing, with an error, without a datablock.
    void generateVirtualShapes(VirtualShapes& shapes, std::int32_t floor, bool isFloor) const;
    /// Walls then floors of floors 0..4; owned by the caller.
    VirtualShapes buildAllVirtualShapes() const;
    /// Walls then floors of one floor.
    VirtualShapes buildFloorVirtualShapes(std::int32_t floor) const;
    /// Whether the building's floor collision on that floor holds the world
    /// point (the test of the map's building look-up).
    bool floorHolds(const Point3F& point, std::int32_t floor) const;
    void renderVirtualCollision();
    void renderVirtualCollisionInst(DelegateRenderInst* inst, SceneRenderState* state,
                                    BaseMatInstance* material);

    /// The ghost of this server building on the client, or null.
    GameBuilding* getClientBuilding() const { return dynamic_cast<GameBuilding*>(getClientObject()); }
    GameBuildingData* getBuildingData() const { return mDataBlock; }

    bool renderVco = false;
    std::int32_t renderVcoFloor = -1;

private:
    /// Hides the meshes whose name begins with the text (case counts).
    void hideMeshesByPrefix(const char* prefix) { hideMeshesWithPrefix(prefix); }
    /// The floor index the ray test restricts itself to, -1 for all.
    std::int32_t shownFloorForRays() const;
    bool intersectSegments(const Point3F& start, const Point3F& end, RayHitInfo* info,
                           std::int32_t shownFloor);
    bool intersectMeshes(const Point3F& start, const Point3F& end, RayHitInfo* info, std::int32_t shownFloor);
    void attachGroup(SimObjectPtr<BuildingObjects>& slot, BuildingObjects* group, bool interior);
    /// Takes the ids of every scene object of the group's floors out of the
    /// excluded-object list.
    static void releaseExcludedIds(const BuildingObjects* group);

    /// The world boxes of one floor's floor (1) or wall (0) segments.
    const std::vector<VirtualShape>& worldShapes(std::int32_t floor, bool isFloor) const;
    void dropWorldShapes() const { mWorldShapesOf = nullptr; }

    GameBuildingData* mDataBlock = nullptr;
    /// Rays ask for the same boxes many times: they are kept, per floor, for
    /// the placement and datablock they were made for.
    mutable std::map<std::int32_t, std::vector<VirtualShape>> mWorldShapes[2];
    mutable const GameBuildingData* mWorldShapesOf = nullptr;
    /// Weak both ways: neither a group nor its building outlives the other
    /// in the other's pointer.
    SimObjectPtr<BuildingObjects> mInteriorObjects;
    SimObjectPtr<BuildingObjects> mExteriorObjects;
    /// Counted from 1; 0 for the whole building.
    std::int32_t mCurrentFloor = 0;
    std::int32_t mPreviousFloor = 0;
    /// Floor indices the next group update refreshes; duplicates allowed.
    std::vector<std::int32_t> mDirtyFloors;
};

/// A building's interior or exterior objects: one BuildingFloorObjects per
/// floor; other members are ignored.
class BuildingObjects : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<BuildingObjects> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// The building it belongs to lets go of it.
    ~BuildingObjects() override;

    GameBuilding* getBuilding() const { return mBuilding.getPointer(); }
    /// Points the group at a building without the building knowing.
    void setBuilding(GameBuilding* building);
    bool isInterior() const { return mIsInterior; }

private:
    friend class GameBuilding;
    SimObjectPtr<GameBuilding> mBuilding;
    bool mIsInterior = true;
};

/// The scene objects of one floor of a building's group.
class BuildingFloorObjects : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<BuildingFloorObjects> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Shows or hides every scene object of the floor and takes it out of,
    /// or enters it into, the excluded-object list.
    void applyVisibility(bool visible);

    /// Counted from 0.
    std::int32_t floor = -1;
};

extern std::int32_t TypeGameBuildingRef;
extern std::int32_t TypeGameBuildingDataRef;

extern std::int32_t TypeBuildingObjectsRef;
extern std::int32_t TypeBuildingFloorObjectsRef;
