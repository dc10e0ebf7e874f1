// SFXState: a datablock that works as a global switch of the sound system.
// Users activate and disable it by counts, so several can hold it at once;
// it is active while activated at least once and disabled by nobody. On
// becoming active it activates the states it includes and disables those it
// excludes, and undoes both on becoming inactive. The sound system's list
// of active states is what sfxGetActiveStates reports.
//
// Contract: main thread only. The active list keeps no pointer to a deleted
// state: a state removed or destroyed while active leaves the list and
// undoes its inclusions and exclusions (without its callback).
#pragma once

#include <cstdint>

#include "console/sim/dataBlock.h"
#include "core/util/refBase.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "sfx/sfxTrack.h"

/// Console type of a reference to one by name or id.
extern std::int32_t TypeSFXStateRef;

class SFXState : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static constexpr std::uint32_t MaxIncludedStates = 4;
    static constexpr std::uint32_t MaxExcludedStates = 4;

    SFXState() = default;
    ~SFXState() override;

    static ConcreteClassRep<SFXState> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    /// Joins "SFXStateSet".
    bool onAdd() override;
    /// Leaves the active list (see the contract).
    void onRemove() override;
    /// The 8 references, included first.
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Clients resolve the references in pack order; the first failure
    /// clears its entry and ends the preload with its text.
    bool preload(bool server, String& errorText) override;

    /// Script callbacks (or their native hooks).
    virtual void onActivate();
    virtual void onDeactivate();

    void activate();
    /// Nothing at a count of 0.
    void deactivate();
    void disable();
    /// Nothing at a count of 0.
    void enable();
    bool isActive() const { return mDisableCount == 0 && mActiveCount > 0; }
    bool isDisabled() const { return mDisableCount != 0; }

    std::uint32_t getActiveCount() const { return mActiveCount; }
    std::uint32_t getDisableCount() const { return mDisableCount; }
    SFXState* getIncludedState(std::uint32_t index) const
    {
        return index < MaxIncludedStates ? mIncludedStates[index].getPointer() : nullptr;
    }
    SFXState* getExcludedState(std::uint32_t index) const
    {
        return index < MaxExcludedStates ? mExcludedStates[index].getPointer() : nullptr;
    }
    void setIncludedState(std::uint32_t index, SFXState* state);
    void setExcludedState(std::uint32_t index, SFXState* state);

    /// The active states, in list order (which a deactivation reorders).
    static const Vector<SFXState*>& getActiveStates();
    /// Their names separated by single blanks; unnamed states by their id.
    static String getActiveStatesText();

private:
    void _onActivate();
    void _onDeactivate();
    /// Takes the state out of the active list; false when it was not there.
    bool leaveActiveList();
    /// Lowers what this state's activation raised in its references.
    void releaseReferences();
    /// Removal of an active state: out of the list, references released.
    void leaveWhileActive();

    std::uint32_t mActiveCount = 0;
    std::uint32_t mDisableCount = 0;
    WeakRefPtr<SFXState> mIncludedStates[MaxIncludedStates];
    WeakRefPtr<SFXState> mExcludedStates[MaxExcludedStates];
    SFXPendingReference mPendingIncluded[MaxIncludedStates];
    SFXPendingReference mPendingExcluded[MaxExcludedStates];
};

/// Console type of a WeakRefPtr<SFXState> given by object name or id.
extern std::int32_t TypeSFXStateName;
