// The state token base, its script methods, and the state bin that calls it.
#include "renderInstance/renderPassStateToken.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"

namespace
{
// Constant-initialised, so the texts are ready when the static class reps below are built from
// them.
constexpr const char* kStateTokenDoc =
    "@brief Abstract base class for RenderFormatToken, used to manipulate what goes on in the render "
    "manager\n\nYou cannot actually instantiate RenderPassToken, only its child class: RenderFormatToken\n";
constexpr const char* kStateBinDoc =
    "@brief A non-rendering render bin used to enable/disable a RenderPassStateToken.\n\nThis is a special "
    "render bin that acts on a RenderPassStateToken to enable or disable it at a point in the render "
    "order.\n@ingroup RenderBin\n";

std::int32_t gTypeRenderPassStateTokenRefId = -1;
SimObjectRefConsoleBaseType<RenderPassStateToken>
    gTypeRenderPassStateTokenRef(&gTypeRenderPassStateTokenRefId, "TypeRenderPassStateTokenRef");
std::int32_t gTypeRenderPassStateBinRefId = -1;
SimObjectRefConsoleBaseType<RenderPassStateBin> gTypeRenderPassStateBinRef(&gTypeRenderPassStateBinRefId,
                                                                           "TypeRenderPassStateBinRef");

// The three script functions go through the virtual setEnabled and isEnabled, so a derived token's
// overrides answer a script call. On the base token they change nothing.
void stateTokenEnable(RenderPassStateToken* token)
{
    token->setEnabled(true);
}
void stateTokenDisable(RenderPassStateToken* token)
{
    token->setEnabled(false);
}
void stateTokenToggle(RenderPassStateToken* token)
{
    token->setEnabled(!token->isEnabled());
}
} // namespace

// ---- RenderPassStateToken -----------------------------------------------------

ConcreteClassRep<RenderPassStateToken> RenderPassStateToken::sClassRep("RenderPassStateToken",
                                                                       "TypeRenderPassStateToken",
                                                                       &SimObject::sClassRep, "",
                                                                       kStateTokenDoc);

// Built on the first call. The parent's staticGetType is an argument of the construction, so
// SimObject's record exists before this one refers to it.
const EngineTypeInfo* RenderPassStateToken::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderPassStateToken, _Private::_ConcreteClassBase<RenderPassStateToken>>>
        sType("RenderPassStateToken", &EngineExportScope::root(), kStateTokenDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderPassStateToken::getType() const
{
    return staticGetType();
}

// All the work goes through the virtual setEnabled. The false result tells the field system that
// the value has been dealt with, so mEnabledFieldSlot stays unwritten.
bool RenderPassStateToken::setEnabledField(void* object, const char*, const char* data)
{
    static_cast<RenderPassStateToken*>(object)->setEnabled(EngineAPI::textToBool(data));
    return false;
}

const char* RenderPassStateToken::getEnabledField(void* object, const char*)
{
    return static_cast<RenderPassStateToken*>(object)->isEnabled() ? "true" : "false";
}

void RenderPassStateToken::registerFields()
{
    // The slot only gives the field an address. Setter and getter work on the token's virtual
    // state, which a derived class may keep anywhere.
    addGuardedField("enabled", TypeBool, fieldOffset(&RenderPassStateToken::mEnabledFieldSlot),
                    &setEnabledField, &getEnabledField, "Enables or disables this token.");
    Parent::registerFields();
}

ENGINE_EXPORT_CREATE(RenderPassStateToken);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderPassStateToken);
ENGINE_SCRIPT_METHOD0(RenderPassStateToken, enable, stateTokenEnable, "virtual void enable()",
                      "@brief Enables the token.");
ENGINE_SCRIPT_METHOD0(RenderPassStateToken, disable, stateTokenDisable, "virtual void disable()",
                      "@brief Disables the token.");
ENGINE_SCRIPT_METHOD0(RenderPassStateToken, toggle, stateTokenToggle, "virtual void toggle()",
                      "@brief Toggles the token from enabled to disabled or vice versa.");

// ---- RenderPassStateBin -------------------------------------------------------

ConcreteClassRep<RenderPassStateBin> RenderPassStateBin::sClassRep("RenderPassStateBin",
                                                                   "TypeRenderPassStateBin",
                                                                   &RenderBinManager::sClassRep, "",
                                                                   kStateBinDoc);

const EngineTypeInfo* RenderPassStateBin::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderPassStateBin, _Private::_ConcreteClassBase<RenderPassStateBin>>>
        sType("RenderPassStateBin", &EngineExportScope::root(), kStateBinDoc,
              RenderBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderPassStateBin::getType() const
{
    return staticGetType();
}

// With render order 1, addManager puts this bin behind those already listed at 1 or below, so two
// state bins left at the default act in the order they were added.
RenderPassStateBin::RenderPassStateBin() : RenderBinManager(RenderInstType::Invalid, 1.0f, 1.0f) {}

// A text that finds no object, or an object that is not a RenderPassStateToken, makes the cast
// yield null and so drops the token held before.
bool RenderPassStateBin::setStateTokenField(void* object, const char*, const char* data)
{
    SimObject* found = Sim::lookupObject(data);
    static_cast<RenderPassStateBin*>(object)->mStateToken = dynamic_cast<RenderPassStateToken*>(found);
    return false;
}

// Gives the id even when the token was set by name, and "0" when none is held or the token has
// been deleted.
const char* RenderPassStateBin::getStateTokenField(void* object, const char*)
{
    RenderPassStateToken* token = static_cast<RenderPassStateBin*>(object)->mStateToken;
    return token ? token->getIdString() : "0";
}

void RenderPassStateBin::registerFields()
{
    // mStateToken is a weak pointer object, not a plain pointer, so the field is registered on the
    // plain slot and both accessors go to mStateToken instead.
    addGuardedField("stateToken", RenderPassStateToken::sClassRep.getTypeId(),
                    fieldOffset(&RenderPassStateBin::mStateTokenFieldSlot), &setStateTokenField,
                    &getStateTokenField, "");
    Parent::registerFields();
}

// The token is called whether or not it is enabled: an override of process has to check that
// itself. Passing this lets a token shared by several bins tell which point of the render order
// was reached.
void RenderPassStateBin::render(SceneRenderState* state)
{
    if (RenderPassStateToken* token = mStateToken)
        token->process(state, this);
}

// Runs whenever the pass empties its bins, also when clearFrame is called without a render before
// it, so an override of reset must cope with no process call having come first.
void RenderPassStateBin::clear()
{
    if (RenderPassStateToken* token = mStateToken)
        token->reset();
}

ENGINE_EXPORT_CREATE(RenderPassStateBin);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderPassStateBin);
