// Sound states: the activation and disabling counts, the active list, the
// network form of the references and the script interface.
#include "sfx/sfxState.h"

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simSet.h"
#include "sfx/sfxNameType.h"

namespace
{
// Shared by the console class and the engine type info, so both describe the class in the same
// words.
constexpr const char* kStateDoc = "A datablock describing a particular state for the SFX system.";

// The one list of active states. As a static inside a function it is built on first use, so it
// exists even for a caller that runs during static initialisation.
Vector<SFXState*>& activeStates()
{
    static Vector<SFXState*> sStates;
    return sStates;
}
} // namespace

ConcreteClassRep<SFXState> SFXState::sClassRep("SFXState", "TypeSFXState", &SimDataBlock::sClassRep, "SFX",
                                               kStateDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::DataBlockKind);

// Covers a state destroyed without onRemove(). After a normal removal the state is no longer in
// the list and this call does nothing.
SFXState::~SFXState()
{
    leaveWhileActive();
}

const EngineTypeInfo* SFXState::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXState, _Private::_ConcreteClassBase<SFXState>>> sType(
        "SFXState", &EngineExportScope::root(), kStateDoc, SimDataBlock::staticGetType());
    return &*sType;
}

// A subclass that does not override this reports itself as an SFXState.
const EngineTypeInfo* SFXState::getType() const
{
    return staticGetType();
}

void SFXState::registerFields()
{
    beginFieldGroup("State");
    // One field name stands for the whole array, so script fills includedStates[0] to
    // includedStates[3]. The element count must match the member array, as the field is reached by
    // its offset.
    addTypedField("includedStates", TypeSFXStateName, fieldOffset(&SFXState::mIncludedStates),
                  MaxIncludedStates,
                  "States that will automatically be activated when this state is activated.");
    addTypedField("excludedStates", TypeSFXStateName, fieldOffset(&SFXState::mExcludedStates),
                  MaxExcludedStates,
                  "States that will automatically be disabled when this state is activated.");
    endFieldGroup("State");
    Parent::registerFields();
}

// Joining the set is optional: if "SFXStateSet" does not exist or is not a SimSet, the state is
// still added successfully.
bool SFXState::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (auto* set = dynamic_cast<SimSet*>(Sim::lookupObject("SFXStateSet")))
        set->addObject(this);
    return true;
}

void SFXState::onRemove()
{
    // Done before the parent's removal, while the object is still registered, so the references
    // are released from an intact state.
    leaveWhileActive();
    Parent::onRemove();
}

// Being in the active list is the test for having references to release, which makes a second call
// harmless.
void SFXState::leaveWhileActive()
{
    // Leaving the list comes first for the sake of cycles. Say A and B include each other and A is
    // removed: A leaves the list, its count becomes 0, B is deactivated and in turn deactivates A,
    // which returns at once because its count is 0.
    if (!leaveActiveList())
        return;
    // Counted out first: a state that includes this one and lets go of it
    // in turn must find nothing more to undo.
    mActiveCount = 0;
    releaseReferences();
}

// A null state clears the slot; an index past the end is ignored.
void SFXState::setIncludedState(std::uint32_t index, SFXState* state)
{
    if (index < MaxIncludedStates)
        mIncludedStates[index] = state;
}

void SFXState::setExcludedState(std::uint32_t index, SFXState* state)
{
    if (index < MaxExcludedStates)
        mExcludedStates[index] = state;
}

// ---------------------------------------------------------------------------
// Counts and transitions

void SFXState::activate()
{
    ++mActiveCount;
    if (mActiveCount == 1 && mDisableCount == 0)
        _onActivate();
}

// With two activations, the first deactivate() lowers the count to 1 and the state stays on; the
// second reaches 0 and switches it off. If it is disabled at that point it is already off, so
// there is no second transition.
void SFXState::deactivate()
{
    if (mActiveCount == 0)
        return;
    --mActiveCount;
    if (mActiveCount == 0 && mDisableCount == 0)
        _onDeactivate();
}

// The activation count is kept, so that the state can come back by itself: activated twice,
// disabled and then enabled, it is active again with a count of 2.
void SFXState::disable()
{
    ++mDisableCount;
    if (mDisableCount == 1 && mActiveCount > 0)
        _onDeactivate();
}

void SFXState::enable()
{
    if (mDisableCount == 0)
        return;
    --mDisableCount;
    if (mDisableCount == 0 && mActiveCount > 0)
        _onActivate();
}

// The callback runs before the state joins the list, so a script that calls sfxGetActiveStates()
// from onActivate does not see this state yet, although isActive() is already true.
void SFXState::_onActivate()
{
    // The callback may delete the state: the object model defers that to
    // the end of the call, so the members stay valid here.
    onActivate();
    activeStates().push_back(this);
    // Activating an included state can set off its own inclusions and exclusions. Cycles end
    // because a state whose count is already above 0 makes no new transition. Empty slots and
    // references to deleted states give null and are skipped.
    for (const WeakRefPtr<SFXState>& state : mIncludedStates)
        if (SFXState* included = state.getPointer())
            included->activate();
    for (const WeakRefPtr<SFXState>& state : mExcludedStates)
        if (SFXState* excluded = state.getPointer())
            excluded->disable();
}

// Mirrors _onActivate(): the callback runs while the state is still listed, though isActive() is
// already false.
void SFXState::_onDeactivate()
{
    onDeactivate();
    leaveActiveList();
    releaseReferences();
}

bool SFXState::leaveActiveList()
{
    Vector<SFXState*>& states = activeStates();
    for (std::uint32_t i = 0; i < states.size(); ++i)
    {
        if (states[i] != this)
            continue;
        // The last entry fills the gap, so removal moves just one element but changes the order:
        // taking A out of A, B, C leaves C, B. For the last entry this is a harmless
        // self-assignment.
        states[i] = states[states.size() - 1];
        states.pop_back();
        return true;
    }
    return false;
}

// Must stay the exact counterpart of _onActivate(): one deactivate() for each activate(), one
// enable() for each disable(). Otherwise a referenced state would keep a count that nobody lowers.
void SFXState::releaseReferences()
{
    for (const WeakRefPtr<SFXState>& state : mIncludedStates)
        if (SFXState* included = state.getPointer())
            included->deactivate();
    for (const WeakRefPtr<SFXState>& state : mExcludedStates)
        if (SFXState* excluded = state.getPointer())
            excluded->enable();
}

const Vector<SFXState*>& SFXState::getActiveStates()
{
    return activeStates();
}

// Gives something like "Combat 1034" for one named and one unnamed state, and an empty text when
// none is active.
String SFXState::getActiveStatesText()
{
    String text;
    bool first = true;
    for (SFXState* state : activeStates())
    {
        if (!first)
            text += " ";
        first = false;
        if (state->getName().isNull())
            text += String::format("%u", state->getId());
        else
            text += state->getName().c_str();
    }
    return text;
}

// ---------------------------------------------------------------------------
// Network form

void SFXState::packData(BitStream* stream)
{
    Parent::packData(stream);
    for (const WeakRefPtr<SFXState>& state : mIncludedStates)
        sfxWrite(stream, state.getPointer());
    for (const WeakRefPtr<SFXState>& state : mExcludedStates)
        sfxWrite(stream, state.getPointer());
}

void SFXState::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Each slot is read together with its pending entry; preload() hands the same pair to
    // sfxResolve() to finish the reference.
    for (std::uint32_t i = 0; i < MaxIncludedStates; ++i)
        sfxRead(stream, mIncludedStates[i], mPendingIncluded[i]);
    for (std::uint32_t i = 0; i < MaxExcludedStates; ++i)
        sfxRead(stream, mExcludedStates[i], mPendingExcluded[i]);
}

bool SFXState::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    // Pending entries come from unpackData(), so the server has nothing to resolve.
    if (server)
        return true;
    for (std::uint32_t i = 0; i < MaxIncludedStates; ++i)
        if (!sfxResolve(mIncludedStates[i], mPendingIncluded[i], errorText))
            return false;
    for (std::uint32_t i = 0; i < MaxExcludedStates; ++i)
        if (!sfxResolve(mExcludedStates[i], mPendingExcluded[i], errorText))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// Script interface

ENGINE_CALLBACK(SFXState, onActivate, void, "void onActivate()",
                "Called when the state goes from inactive to active.");
ENGINE_CALLBACK(SFXState, onDeactivate, void, "void onDeactivate()",
                "called when the state goes from active to deactive.");

void SFXState::onActivate()
{
    SFXState_onActivate_callback.raise(this);
}

void SFXState::onDeactivate()
{
    SFXState_onDeactivate_callback.raise(this);
}

// The type object below is given the address of this variable, which holds -1 until a number is
// stored in it.
std::int32_t TypeSFXStateRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SFXState> gTypeSFXStateRef(&TypeSFXStateRef, "TypeSFXStateRef");
} // namespace

std::int32_t TypeSFXStateName = -1;

namespace
{
// registerFields() uses this type for both reference arrays, so its number must be set before the
// fields are registered.
SFXObjectNameType<SFXState> gTypeSFXStateName(&TypeSFXStateName, "TypeSFXStateName", "SFXState");

bool stateIsActive(SFXState* state)
{
    return state->isActive();
}
void stateActivate(SFXState* state)
{
    state->activate();
}
void stateDeactivate(SFXState* state)
{
    state->deactivate();
}
bool stateIsDisabled(SFXState* state)
{
    return state->isDisabled();
}
void stateDisable(SFXState* state)
{
    state->disable();
}
void stateEnable(SFXState* state)
{
    state->enable();
}
String getActiveStates()
{
    return SFXState::getActiveStatesText();
}
} // namespace

ENGINE_EXPORT_CREATE(SFXState);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXState);
ENGINE_SCRIPT_METHOD0(
    SFXState, isActive, stateIsActive, "bool isActive()",
    "Test whether the state is currently active.\nThis is true when the activation count is "
    ">0 and the disabling count is =0.\n@return True if the state is currently active.");
ENGINE_SCRIPT_METHOD0(
    SFXState, activate, stateActivate, "void activate()",
    "Increase the activation count on the state.\nIf the state isn't already active and it is "
    "not disabled, the state will be activated.");
ENGINE_SCRIPT_METHOD0(
    SFXState, deactivate, stateDeactivate, "void deactivate()",
    "Decrease the activation count on the state.\nIf the count reaches zero and the state was "
    "not disabled, the state will be deactivated.");
ENGINE_SCRIPT_METHOD0(
    SFXState, isDisabled, stateIsDisabled, "bool isDisabled()",
    "Test whether the state is currently disabled.\n@return True if the state is disabled.");
ENGINE_SCRIPT_METHOD0(
    SFXState, disable, stateDisable, "void disable()",
    "Increase the disabling count of the state.\nIf the state is currently active, it will be "
    "deactivated.");
ENGINE_SCRIPT_METHOD0(SFXState, enable, stateEnable, "void enable()",
                      "Decrease the disabling count of the state.\nIf the disabling count reaches zero while "
                      "the activation count is still non-zero, the state will be reactivated again.");
ENGINE_SCRIPT_FUNCTION0(sfxGetActiveStates, getActiveStates, "String sfxGetActiveStates()",
                        "Return a space-separated list of the names of all active states.\n@ingroup SFX");
