// Motion paths of a level: a Path is a group whose Marker members are the
// knots. Once the mission has loaded, every path becomes a knot list in the
// server path manager, which numbers the paths and sends them to the
// clients. Markers are invisible in play; while the world editor runs they
// join the scene and are ghosted so that designers can place them.
//
// Contract: main thread only. A path keeps its id for its life.
#pragma once

#include <cstdint>

#include "console/sim/simGroup.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
struct DelegateRenderInst;

/// Set while the world editor is open.
extern bool gEditingMission;

namespace SimPath
{
class Path : public SimGroup
{
    using Parent = SimGroup;

public:
    static ConcreteClassRep<Path> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    static constexpr std::int32_t NoPathIndex = -1;

    Path() = default;

    void addObject(SimObject* object) override;
    void removeObject(SimObject* object) override;

    /// Sorts the markers by sequence number and sends their knots to the
    /// server path manager, taking an id there first when it has none.
    void updatePath();
    std::int32_t getPathIndex() const { return mPathIndex; }
    bool isLooping() const { return mIsLooping; }

private:
    std::int32_t mPathIndex = NoPathIndex;
    bool mIsLooping = true;
};
} // namespace SimPath

class Marker : public SceneObject
{
    using Parent = SceneObject;

public:
    enum SmoothingType : std::int32_t
    {
        SmoothingTypeLinear = 0,
        SmoothingTypeSpline = 1,
    };
    enum KnotType : std::int32_t
    {
        KnotTypeNormal = 0,
        KnotTypePositionOnly = 1,
        KnotTypeKink = 2,
    };

    static ConcreteClassRep<Marker> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    Marker();

    bool onAdd() override;
    void onRemove() override;
    void onGroupAdd() override;
    void inspectPostApply() override;
    void onEditorOpened() override;
    void onEditorClosed() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// A small green wire tetrahedron in the editor's bin.
    void prepareRender(SceneRenderState* state) override;
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);

    std::int32_t mSeqNum = 0;
    std::int32_t mSmoothingType = SmoothingTypeSpline;
    std::int32_t mKnotType = KnotTypeNormal;
    std::int32_t mMSToNext = 1000;
};

const EngineTypeInfo& engineEnumType(Marker::SmoothingType);
const EngineTypeInfo& engineEnumType(Marker::KnotType);

/// Sends every path under "MissionGroup" to the server path manager,
/// breadth first, so ids go to shallower paths first.
void pathOnMissionLoadDone();
