// ForestWindEmitter: the scene object that makes wind, either everywhere
// in one direction (global) or pushing away from its position within a
// radius (radial). The server carries the settings; each client ghost owns
// a ForestWind and joins the wind manager. The emitter is in its scene only
// while the editor is open or it follows a mounted object.
//
// Contract: main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "forest/forestWind.h"
#include "scene/sceneObject.h"

class BaseMatInstance;
struct DelegateRenderInst;

class ForestWindEmitter : public SceneObject
{
    using Parent = SceneObject;

public:
    static ConcreteClassRep<ForestWindEmitter> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        EnabledMask = 1u << 4,
        WindMask = 1u << 5,
    };
    /// The half size of a global emitter's box on every axis.
    static constexpr float GlobalExtent = 10000.0f;

    ForestWindEmitter();
    ~ForestWindEmitter() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    /// The mounted object goes: this emitter follows a millisecond later.
    void onDeleteNotify(SimObject* object) override;
    void onEditorOpened() override;
    void onEditorClosed() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    void prepareRender(SceneRenderState* state) override;

    /// Makes the wind when missing; the wind bits take the direction from
    /// the transform and hand strength and direction to the wind.
    void updateWind(std::uint32_t mask);
    /// False, with a warning and nothing changed, when the id names no
    /// scene object.
    bool attachToObject(std::uint32_t objectId);
    void renderDebug(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* material);
    /// The radius the debug sphere is drawn with: whole units, and no
    /// larger than the distance to the viewer standing inside it.
    float getDebugSphereRadius(const Point3F* viewer) const;

    ForestWind* getWind() const { return mWind.get(); }
    const Point3F& getWindDirection() const { return mWindDirection; }
    /// The object attachToObject stored; followed only with hasMount.
    SceneObject* getAttachedObject() const { return mMountObject.getPointer(); }
    bool isInScene() const { return mInScene; }

    bool windEnabled = true;
    float strength = 1.0f;
    float gustFrequency = 3.0f;
    float gustStrength = 0.25f;
    float gustYawAngle = 10.0f;
    float gustYawFrequency = 4.0f;
    float gustWobbleStrength = 2.0f;
    float turbulenceFrequency = 2.0f;
    float turbulenceStrength = 0.25f;
    float radius = 0.0f;
    bool radialEmitter = false;
    bool hasMount = false;

private:
    static bool isEditing();
    void updateObjectBox();
    void joinScene();
    void leaveScene();

    bool mInScene = false;
    std::unique_ptr<ForestWind> mWind;
    Point3F mWindDirection{1.0f, 0.0f, 0.0f};
    SimObjectPtr<SceneObject> mMountObject;
};
