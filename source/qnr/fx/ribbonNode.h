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

class RibbonNode : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<RibbonNode> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bits of the ghost update beside GameBase's.
    enum : std::uint32_t
    {
        StateMask = 1u << 6,
        RibbonDBMask = 1u << 7,
    };

    RibbonNode();
    ~RibbonNode() override;

    bool onAdd() override;
    void onRemove() override;
    /// Takes only a RibbonNodeData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void processTick(const Move* move) override;
    void advanceTime(float seconds) override;

    /// On a client starts a new ribbon of data (none for null) and retires
    /// the old one; on the server marks the datablock for the next update.
    void setRibbonDatablock(RibbonData* data);
    void setActive(bool active);

    RibbonNodeData* getNodeData() const { return mNodeData; }
    RibbonData* getRibbonDatablock() const { return mRibbonDatablock; }
    Ribbon* getRibbon() const { return mRibbon.getPointer(); }
    bool isActive() const { return mActive; }

private:
    RibbonNodeData* mNodeData = nullptr;
    RibbonData* mRibbonDatablock = nullptr;
    std::uint32_t mRibbonDatablockId = 0;
    SimObjectPtr<Ribbon> mRibbon;
    bool mActive = true;
};

extern std::int32_t TypeRibbonNodeRef;
extern std::int32_t TypeRibbonNodeDataRef;
