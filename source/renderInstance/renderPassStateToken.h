// RenderPassStateToken and RenderPassStateBin: a script object that changes
// render state at a fixed point of a pass and undoes it, and the bin that
// draws nothing and only marks, by its render order, where its token acts.
//
// Contract: main thread only. The base token does nothing and is never
// enabled. A state bin holds its token weakly: once the token is deleted the
// bin renders and clears without effect.
#pragma once

#include "console/sim/simObject.h"
#include "renderInstance/renderBinManager.h"

class RenderPassStateBin;
class SceneRenderState;

class RenderPassStateToken : public SimObject
{
    using Parent = SimObject;

public:
    static ConcreteClassRep<RenderPassStateToken> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    // ---- Virtual operations, in slot order -------------------------------
    /// Called by a state bin when the pass reaches it.
    virtual void process(const SceneRenderState* state, RenderPassStateBin* callingBin) {}
    /// Called by a state bin when the pass empties its bins.
    virtual void reset() {}
    virtual void setEnabled(bool enabled) {}
    virtual bool isEnabled() const { return false; }

private:
    static bool setEnabledField(void* object, const char* index, const char* data);
    static const char* getEnabledField(void* object, const char* data);

    /// What the "enabled" field's type reads before its getter answers
    /// from isEnabled; never written.
    bool mEnabledFieldSlot = false;
};

class RenderPassStateBin : public RenderBinManager
{
    using Parent = RenderBinManager;

public:
    static ConcreteClassRep<RenderPassStateBin> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// The empty type, so no instance reaches it; orders 1 and 1.
    RenderPassStateBin();

    void sort() override {}
    void render(SceneRenderState* state) override;
    void clear() override;

    RenderPassStateToken* getStateToken() const { return mStateToken; }
    void setStateToken(RenderPassStateToken* token) { mStateToken = token; }

private:
    static bool setStateTokenField(void* object, const char* index, const char* data);
    static const char* getStateTokenField(void* object, const char* data);

    SimObjectPtr<RenderPassStateToken> mStateToken;
    /// What the field's type reads before its getter answers from
    /// mStateToken; never written.
    RenderPassStateToken* mStateTokenFieldSlot = nullptr;
};
