// ParticleEmitterNode: a placed (or mounted) scene object that emits
// particles from its position along its up axis. The server object holds
// the settings and ghosts them; each client copy owns a live
// ParticleEmitter that it feeds every frame while active.
// ParticleEmitterNodeData: its datablock, a time multiplier.
//
// Contract: main thread only. Only setEmitterDataBlock and setActive reach
// the clients after the first update; an emitter that cannot register is
// deleted and the node keeps the one it had. A retired emitter outlives the
// node until its particles have died.
#pragma once

#include <cstdint>

#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/gameBase.h"

class ParticleEmitterNodeData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<ParticleEmitterNodeData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// A timeMultiple outside 0.01 .. 100 is clamped with a warning.
    bool onAdd() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    float timeMultiple = 1.0f;
};

class ParticleEmitterNode : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<ParticleEmitterNode> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bits of the ghost update beside GameBase's.
    enum : std::uint32_t
    {
        StateMask = 1u << 6,
        EmitterDBMask = 1u << 7,
        RenderMask = 1u << 8,
    };

    ParticleEmitterNode();
    ~ParticleEmitterNode() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Also gives the emitter the value, or keeps it for the emitter a
    /// client has not made yet.
    void setRenderEnabled(bool enabled) override;
    /// Takes only a ParticleEmitterNodeData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    void advanceTime(float seconds) override;

    /// On a client replaces the live emitter (null: none); on the server
    /// marks the emitter for the next update.
    void setEmitterDataBlock(ParticleEmitterData* data);
    void setActive(bool active);

    ParticleEmitterNodeData* getNodeData() const { return mNodeData; }
    ParticleEmitterData* getEmitterDataBlock() const { return mEmitterDatablock; }
    ParticleEmitter* getEmitter() const { return mEmitter.getPointer(); }
    bool isActive() const { return mActive; }
    float getEmitVelocity() const { return mVelocity; }
    void setEmitVelocity(float velocity) { mVelocity = velocity; }
    bool hasPendingRender() const { return mPendingRender; }

private:
    static bool setRenderEnabledField(void* object, const char* index, const char* data);
    static const char* getRenderEnabledField(void* object, const char* data);
    static bool writeRenderEnabledField(void* object, InternedString fieldName);

    ParticleEmitterNodeData* mNodeData = nullptr;
    ParticleEmitterData* mEmitterDatablock = nullptr;
    std::uint32_t mEmitterDatablockId = 0;
    bool mActive = true;
    float mVelocity = 1.0f;
    SimObjectPtr<ParticleEmitter> mEmitter;
    bool mPendingRender = false;
    bool mPendingRenderValue = true;
    /// The field's slot; the value lives in the scene flags.
    bool mRenderEnabledFieldSlot = true;
};

/// The initial section of the effect nodes' ghost updates: the transform
/// as 16 raw floats in storage order, then the scale as 3.
void writeNodePlacement(BitStream* stream, const MatrixF& transform, const Point3F& scale);
/// Applies the scale, then the transform; a section holding a value that is
/// not finite changes nothing.
void readNodePlacement(BitStream* stream, SceneObject* object);

/// A mounted object takes the transform its mount gives its node and
/// offset; an unmounted one stays.
void followMount(SceneObject* object);

extern std::int32_t TypeParticleEmitterNodeRef;
extern std::int32_t TypeParticleEmitterNodeDataRef;
