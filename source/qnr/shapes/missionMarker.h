// Mission markers: points designers place in a level and scripts look up.
// They are shape objects with a minimal datablock that join a scene only
// while the world editor is open (gEditingMission), so outside the editor
// they neither draw nor take part in scene queries, yet exist on the server
// and, with their transform, as ghosts on clients.
//   MissionMarkerData - the datablock (its shape only).
//   MissionMarker     - the base marker.
//   WayPoint          - a named marker; client copies gather in "WayPointSet".
//   CameraBookmark    - an editor camera position with script hooks.
//
// Contract: main thread only.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "qnr/shapes/shapeBase.h"

class MissionMarkerData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<MissionMarkerData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

class MissionMarker : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<MissionMarker> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// Dirty bit of the transform and scale.
    static constexpr std::uint32_t PositionMask = FirstFreeBit;
    /// The first dirty bit the marker leaves free.
    static constexpr std::uint32_t NextFreeMask = PositionMask << 1;

    MissionMarker();

    /// Fails without a MissionMarkerData; joins the scene only while the
    /// editor is open.
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    /// Joins the side's scene (once, however often it is called).
    void onEditorEnable() override;
    /// Leaves the scene when the marker joined it itself.
    void onEditorDisable() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    /// False for a datablock that is not a MissionMarkerData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;

    MissionMarkerData* getMarkerData() const { return mMarkerData; }
    /// True while the marker itself put the object into a scene.
    bool isAddedToScene() const { return mAddedToScene; }

protected:
    MissionMarkerData* mMarkerData = nullptr;
    bool mAddedToScene = false;
};

class WayPoint : public MissionMarker
{
    using Parent = MissionMarker;

public:
    static ConcreteClassRep<WayPoint> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    static constexpr std::uint32_t NameMask = NextFreeMask;
    static constexpr std::uint32_t HiddenMask = NextFreeMask << 2;

    WayPoint();

    /// A client copy joins "WayPointSet".
    bool onAdd() override;
    void inspectPostApply() override;
    /// On a server object the hidden state is sent.
    void setHidden(bool hidden) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    /// Interned case-sensitively on the client.
    InternedString markerName;
};

class CameraBookmark : public MissionMarker
{
    using Parent = MissionMarker;

public:
    static ConcreteClassRep<CameraBookmark> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    static constexpr std::uint32_t NameMask = NextFreeMask;

    CameraBookmark();

    // The server copy raises the script hook of each of these names when
    // the object has one; "onInspectPostApply" is raised on either side.
    bool onAdd() override;
    void onRemove() override;
    void onGroupAdd() override;
    void onGroupRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    InternedString bookmarkName;

private:
    void raiseHook(const char* name);
};

extern std::int32_t TypeMissionMarkerDataRef;
extern std::int32_t TypeMissionMarkerRef;
extern std::int32_t TypeWayPointRef;
extern std::int32_t TypeCameraBookmarkRef;
