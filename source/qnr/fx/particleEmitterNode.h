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

#include "qnr/fx/effectNode.h"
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

/// A node hands its emitter back to finish its particles and go.
inline void retireEffect(ParticleEmitter* emitter)
{
    emitter->retireWhenEmpty();
}

class ParticleEmitterNode : public EffectNode<ParticleEmitterNodeData, ParticleEmitterData, ParticleEmitter>
{
    using Parent = EffectNode<ParticleEmitterNodeData, ParticleEmitterData, ParticleEmitter>;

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
        EmitterDBMask = EffectDBMask,
        RenderMask = 1u << 8,
    };

    ParticleEmitterNode() = default;
    ~ParticleEmitterNode() override;

    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Also gives the emitter the value, or keeps it for the emitter a
    /// client has not made yet.
    void setRenderEnabled(bool enabled) override;
    void advanceTime(float seconds) override;

    void setEmitterDataBlock(ParticleEmitterData* data) { setEffectDatablock(data); }
    ParticleEmitterData* getEmitterDataBlock() const { return mEffectDatablock; }
    ParticleEmitter* getEmitter() const { return mEffect.getPointer(); }
    float getEmitVelocity() const { return mVelocity; }
    void setEmitVelocity(float velocity) { mVelocity = velocity; }
    bool hasPendingRender() const { return mPendingRender; }

protected:
    const char* effectFieldName() const override { return "mEmitterDatablock"; }
    const char* effectKind() const override { return "emitter for particle"; }

private:
    static bool setRenderEnabledField(void* object, const char* index, const char* data);
    static const char* getRenderEnabledField(void* object, const char* data);
    static bool writeRenderEnabledField(void* object, InternedString fieldName);

    float mVelocity = 1.0f;
    bool mPendingRender = false;
    bool mPendingRenderValue = true;
    /// The field's slot; the value lives in the scene flags.
    bool mRenderEnabledFieldSlot = true;
};

extern std::int32_t TypeParticleEmitterNodeRef;
extern std::int32_t TypeParticleEmitterNodeDataRef;
