// RibbonNode: a placed or mounted object that trails a ribbon. The server
// object holds whether it is active and which RibbonData its ribbon uses
// and ghosts both; each client copy owns a client-side Ribbon, feeds it the
// node's position every frame while active and retires it when the node
// goes away or receives a ribbon datablock. RibbonNodeData: its datablock,
// with no fields of its own.
//
// Contract: main thread only. Every ribbon datablock a client copy receives
// starts a new trail; a retired ribbon fades and deletes itself.
#pragma once

#include <cstdint>

#include "qnr/fx/effectNode.h"
#include "qnr/fx/ribbon.h"
#include "qnr/gamebase/gameBase.h"

class RibbonNodeData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<RibbonNodeData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
};

/// A node hands its ribbon back to fade out and go.
inline void retireEffect(Ribbon* ribbon)
{
    ribbon->retire();
}

class RibbonNode : public EffectNode<RibbonNodeData, RibbonData, Ribbon>
{
    using Parent = EffectNode<RibbonNodeData, RibbonData, Ribbon>;

public:
    static ConcreteClassRep<RibbonNode> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bit of the ribbon datablock.
    enum : std::uint32_t
    {
        RibbonDBMask = EffectDBMask,
    };

    RibbonNode() = default;
    ~RibbonNode() override;

    /// Editing resends both settings: every client starts a fresh ribbon.
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Adds the node's position to its ribbon while active.
    void advanceTime(float seconds) override;

    void setRibbonDatablock(RibbonData* data) { setEffectDatablock(data); }
    RibbonData* getRibbonDatablock() const { return mEffectDatablock; }
    Ribbon* getRibbon() const { return mEffect.getPointer(); }

protected:
    const char* effectFieldName() const override { return "mRibbonDatablock"; }
    const char* effectKind() const override { return "ribbon"; }
};

extern std::int32_t TypeRibbonNodeRef;
extern std::int32_t TypeRibbonNodeDataRef;
