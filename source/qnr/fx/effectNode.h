// EffectNode: what the placed effect nodes share. The server object holds
// an effect datablock and an active flag and ghosts them; each client copy
// owns a client-only effect object (an emitter, a ribbon) made from that
// datablock, makes a new one for every datablock it receives, and retires
// the old one, which then finishes and deletes itself. A mounted node
// follows its mount every tick.
//
// Contract: main thread only. Derived classes add their state section to
// the ghost update after the placement and datablock sections written here,
// and feed their effect in advanceTime.
#pragma once

#include <cmath>
#include <cstdint>

#include "console/console.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/dataBlockId.h"
#include "qnr/gamebase/gameBase.h"

/// The initial section of the effect nodes' ghost updates: the transform
/// as 16 raw floats in storage order, then the scale as 3.
void writeNodePlacement(BitStream* stream, const MatrixF& transform, const Point3F& scale);
/// Applies the scale, then the transform; a section holding a value that is
/// not finite changes nothing.
void readNodePlacement(BitStream* stream, SceneObject* object);
/// A mounted object takes the transform its mount gives its node and
/// offset; an unmounted one stays.
void followMount(SceneObject* object);

/// NodeData: the node's datablock class; EffectData: the datablock of the
/// effect it owns; Effect: the client-only effect object, which the free
/// function retireEffect(Effect*) hands back to itself.
template <class NodeData, class EffectData, class Effect>
class EffectNode : public GameBase
{
    using Parent = GameBase;

public:
    /// Dirty bits of the ghost update beside GameBase's.
    enum : std::uint32_t
    {
        StateMask = 1u << 6,
        EffectDBMask = 1u << 7,
    };

    EffectNode()
    {
        setTypeMask(getTypeMask() | EnvironmentObjectType);
        mNetFlags |= Ghostable;
    }

    /// Takes only a NodeData; the server raises the datablock's callback.
    bool onNewDataBlock(GameBaseData* data, bool reload) override
    {
        auto* nodeData = dynamic_cast<NodeData*>(data);
        if (!nodeData)
            return false;
        mNodeData = nodeData;
        if (!Parent::onNewDataBlock(data, reload))
            return false;
        if (isServerObject())
            mNodeData->onNewDataBlock(this);
        return true;
    }

    /// Resolves an id received before registration; a client makes its
    /// effect, the server marks both sections for the first update.
    bool onAdd() override
    {
        if (!Parent::onAdd())
            return false;
        if (!mEffectDatablock && mEffectDatablockId != 0)
        {
            mEffectDatablock =
                dynamic_cast<EffectData*>(Sim::lookupObjectById(SimObjectId(mEffectDatablockId)));
            if (!mEffectDatablock)
                Con::errorLine("%s::onAdd: Invalid packet, bad datablockId(%s): %d", getClassName(),
                               effectFieldName(), static_cast<std::int32_t>(mEffectDatablockId));
        }
        if (isClientObject())
            setEffectDatablock(mEffectDatablock);
        else
            markDirtyBits(StateMask | EffectDBMask);
        setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
        addToScene();
        return true;
    }

    /// The effect outlives the node until it has finished.
    void onRemove() override
    {
        removeFromScene();
        if (isClientObject())
        {
            if (Effect* effect = mEffect.getPointer())
                retireEffect(effect);
            mEffect = nullptr;
        }
        Parent::onRemove();
    }

    void processTick(const Move*) override { followMount(this); }

    /// On a client makes a new effect of data (none for null) and retires
    /// the old one; an effect that cannot register is deleted with a
    /// warning and nothing changes. On the server marks the datablock.
    void setEffectDatablock(EffectData* data)
    {
        if (isClientObject())
        {
            Effect* made = nullptr;
            if (data)
            {
                made = new Effect();
                (void)made->setDataBlock(data);
                if (!made->addToSim())
                {
                    const char* name = data->getName().c_str();
                    Con::warnLine("Could not register base %s of class: %s", effectKind(),
                                  name ? name : data->getIdString());
                    delete made;
                    return;
                }
            }
            if (Effect* old = mEffect.getPointer())
                retireEffect(old);
            mEffect = made;
        }
        else
            markDirtyBits(EffectDBMask);
        mEffectDatablock = data;
    }

    void setActive(bool active)
    {
        mActive = active;
        markDirtyBits(StateMask);
    }

    NodeData* getNodeData() const { return mNodeData; }
    bool isActive() const { return mActive; }

protected:
    /// The field's name in messages ("mEmitterDatablock").
    virtual const char* effectFieldName() const = 0;
    /// What the warning of a refused effect calls it ("emitter for particle").
    virtual const char* effectKind() const = 0;

    /// Writes GameBase's part, the placement and the datablock sections.
    std::uint32_t packEffectSections(NetConnection* connection, std::uint32_t mask, BitStream* stream)
    {
        const std::uint32_t stillDirty = Parent::packUpdate(connection, mask, stream);
        if (stream->writeFlag((mask & InitialUpdateMask) != 0))
            writeNodePlacement(stream, getTransform(), getScale());
        if (stream->writeFlag((mask & EffectDBMask) != 0))
            writeDataBlockId(stream, mEffectDatablock);
        return stillDirty;
    }

    /// Reads what packEffectSections wrote. Before registration only the
    /// received id is kept, for onAdd.
    void unpackEffectSections(NetConnection* connection, BitStream* stream)
    {
        Parent::unpackUpdate(connection, stream);
        if (stream->readFlag())
            readNodePlacement(stream, this);
        if (stream->readFlag())
        {
            std::int32_t id = 0;
            (void)readDataBlockId(stream, id);
            mEffectDatablockId = static_cast<std::uint32_t>(id);
            auto* data = dynamic_cast<EffectData*>(Sim::lookupObjectById(SimObjectId(mEffectDatablockId)));
            if (isProperlyAdded())
                setEffectDatablock(data);
        }
    }

    NodeData* mNodeData = nullptr;
    EffectData* mEffectDatablock = nullptr;
    std::uint32_t mEffectDatablockId = 0;
    SimObjectPtr<Effect> mEffect;
    bool mActive = true;
};
