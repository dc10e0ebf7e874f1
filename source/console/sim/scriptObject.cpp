// ScriptObject, ScriptTickObject and ScriptGroup: registration, tick
// forwarding and their callbacks.
#include "console/sim/scriptObject.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Shared by the class records and the type records; a type record may be
// made during static initialisation, before its class record exists.
constexpr const char* kScriptObjectDoc =
    "A script-level OOP object which allows binding of a class, superClass "
    "and arguments along with declaration of methods.";
constexpr const char* kScriptTickObjectDoc = "A ScriptObject that responds to tick and frame events.";
constexpr const char* kScriptGroupDoc =
    "Essentially a SimGroup, but with onAdd and onRemove script callbacks.";

// Each id starts at -1, and its address is handed to the type record declared further down. The
// ids therefore have to stand before the records and live as long as they do.
std::int32_t gTypeScriptObjectRefId = -1;
std::int32_t gTypeScriptTickObjectRefId = -1;
std::int32_t gTypeScriptGroupRefId = -1;
SimObjectRefConsoleBaseType<ScriptObject> gTypeScriptObjectRef(&gTypeScriptObjectRefId,
                                                               "TypeScriptObjectRef");
SimObjectRefConsoleBaseType<ScriptTickObject> gTypeScriptTickObjectRef(&gTypeScriptTickObjectRefId,
                                                                       "TypeScriptTickObjectRef");
SimObjectRefConsoleBaseType<ScriptGroup> gTypeScriptGroupRef(&gTypeScriptGroupRefId, "TypeScriptGroupRef");
} // namespace

// The parent record is passed by address only, so it need not be constructed yet when this
// definition runs during static initialisation. The same holds for the two records below.
ConcreteClassRep<ScriptObject> ScriptObject::sClassRep("ScriptObject", "TypeScriptObject",
                                                       &SimObject::sClassRep, "", kScriptObjectDoc);
// The parent is ScriptObject. ITickable, the second base of the class, takes no part in this
// chain.
ConcreteClassRep<ScriptTickObject> ScriptTickObject::sClassRep("ScriptTickObject", "TypeScriptTickObject",
                                                               &ScriptObject::sClassRep, "",
                                                               kScriptTickObjectDoc);
// Descends from SimGroup, not from ScriptObject, which is why ScriptGroup needs its own pair of
// registration callbacks below.
ConcreteClassRep<ScriptGroup> ScriptGroup::sClassRep("ScriptGroup", "TypeScriptGroup", &SimGroup::sClassRep,
                                                     "", kScriptGroupDoc);

// The record is a function-local static, built on the first call. Its parent argument is itself a
// call to staticGetType(), so asking for ScriptTickObject's record first completes ScriptObject's,
// and that one SimObject's, whatever the order in which the classes are first used.
const EngineTypeInfo* ScriptObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ScriptObject, _Private::_ConcreteClassBase<ScriptObject>>>
        sType("ScriptObject", &EngineExportScope::root(), kScriptObjectDoc, SimObject::staticGetType());
    return &*sType;
}

// Virtual counterpart of staticGetType(): through a base pointer it yields the record of the
// object's real class. A derived class that left out the override would report its parent's type.
const EngineTypeInfo* ScriptObject::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* ScriptTickObject::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ScriptTickObject, _Private::_ConcreteClassBase<ScriptTickObject>>>
        sType("ScriptTickObject", &EngineExportScope::root(), kScriptTickObjectDoc,
              ScriptObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ScriptTickObject::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* ScriptGroup::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<ScriptGroup, _Private::_ConcreteClassBase<ScriptGroup>>>
        sType("ScriptGroup", &EngineExportScope::root(), kScriptGroupDoc, SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ScriptGroup::getType() const
{
    return staticGetType();
}

// Calls SimObject's version directly and steps over ScriptObject::registerFields(), which does
// nothing but forward there. A field added to ScriptObject's version would not reach this class
// through this call.
void ScriptTickObject::registerFields()
{
    // The field is bound to the member by its offset. advanceTime() reads the same member on every
    // call, so a change made from script counts from the next frame on.
    addTypedField("callOnAdvanceTime", TypeBool, fieldOffset(&ScriptTickObject::mCallOnAdvanceTime),
                  "Call the onAdvaceTime() callback.");
    SimObject::registerFields();
}

// ---------------------------------------------------------------------------
// Callbacks

ENGINE_CALLBACK(ScriptObject, onAdd, void, "void onAdd( SimObjectId ID )",
                "Called when this ScriptObject is added to the system.\n@param ID Unique object ID assigned "
                "when created (%this in script).\n",
                SimObjectId);
// The macro's class and callback names form the identifier ScriptObject_onRemove_callback, through
// which the methods below raise it. The types after the documentation text are the arguments that
// raise() takes after the object.
ENGINE_CALLBACK(ScriptObject, onRemove, void, "void onRemove( SimObjectId ID )",
                "Called when this ScriptObject is removed from the system.\n@param ID Unique object ID "
                "assigned when created (%this in script).\n",
                SimObjectId);
ENGINE_CALLBACK(ScriptTickObject, onInterpolateTick, void, "void onInterpolateTick( F32 delta )",
                "This is called every frame, but only if the object is set to process ticks.\n@param delta "
                "The time delta for this frame.\n",
                float);
// No argument type follows the text, so raise() is given the object alone.
ENGINE_CALLBACK(ScriptTickObject, onProcessTick, void, "void onProcessTick()",
                "Called once every 32ms if this object is set to process ticks.\n");
ENGINE_CALLBACK(ScriptTickObject, onAdvanceTime, void, "void onAdvanceTime( F32 timeDelta )",
                "This is called every frame regardless if the object is set to process ticks, but only if "
                "the callOnAdvanceTime property is set to true.\n@param timeDelta The time delta for this "
                "frame.\n@see callOnAdvanceTime\n",
                float);
// Separate from ScriptObject's onAdd callback even though the script name is the same, because the
// two classes are related only through SimObject.
ENGINE_CALLBACK(ScriptGroup, onAdd, void, "void onAdd( SimObjectId ID )",
                "Called when this ScriptGroup is added to the system.\n@param ID Unique object ID assigned "
                "when created (%this in script).\n",
                SimObjectId);
ENGINE_CALLBACK(ScriptGroup, onRemove, void, "void onRemove( SimObjectId ID )",
                "Called when this ScriptObject is removed from the system.\n@param ID Unique object ID "
                "assigned when created (%this in script).\n",
                SimObjectId);

// ---------------------------------------------------------------------------
// Registration and removal

bool ScriptObject::onAdd()
{
    // Registration is never refused here, whatever the linking reports.
    (void)SimObject::onAdd();
    // Raised after the base class has done its part of the registration, so a handler works on an
    // object that has already been through SimObject::onAdd().
    ScriptObject_onAdd_callback.raise(this, getId());
    return true;
}

void ScriptObject::onRemove()
{
    // Raised first, so that the script still finds the object's methods.
    ScriptObject_onRemove_callback.raise(this, getId());
    // Must stay last: this step unlinks the namespaces through which the script handler is found.
    SimObject::onRemove();
}

bool ScriptGroup::onAdd()
{
    (void)SimGroup::onAdd();
    // Comes after SimGroup's own registration step, whose result is dropped just as in
    // ScriptObject::onAdd().
    ScriptGroup_onAdd_callback.raise(this, getId());
    return true;
}

void ScriptGroup::onRemove()
{
    // Raised while the group still holds its members, so a handler can walk them.
    // SimGroup::onRemove() then deletes them, and swapping the two lines would show the script an
    // empty group.
    ScriptGroup_onRemove_callback.raise(this, getId());
    SimGroup::onRemove();
}

// ---------------------------------------------------------------------------
// Ticks

void ScriptTickObject::interpolateTick(float delta)
{
    // The delta goes to script unchanged and nothing is stored, so any smoothing between ticks is
    // up to the handler.
    ScriptTickObject_onInterpolateTick_callback.raise(this, delta);
}

void ScriptTickObject::processTick()
{
    // Carries no time value, as ticks come at a fixed interval; per-frame times arrive through the
    // other two methods.
    ScriptTickObject_onProcessTick_callback.raise(this);
}

void ScriptTickObject::advanceTime(float timeDelta)
{
    // The flag is false by default, which spares objects without an interest in frame time one
    // script call per frame. It is independent of setProcessTicks(), which governs the other two
    // callbacks.
    if (mCallOnAdvanceTime)
        ScriptTickObject_onAdvanceTime_callback.raise(this, timeDelta);
}

// ---------------------------------------------------------------------------
// Engine interface and scripts

namespace
{
// Plain function taking the object as its first parameter, the shape the script method binding
// below expects. The work is done by the inherited setProcessTicks().
void tickSetProcessTicks(ScriptTickObject* object, bool tick)
{
    object->setProcessTicks(tick);
}
bool tickIsProcessingTicks(ScriptTickObject* object)
{
    return object->isProcessingTicks();
}
} // namespace

ENGINE_EXPORT_CREATE(ScriptObject);
ENGINE_EXPORT_STATIC_GET_TYPE(ScriptObject);
ENGINE_EXPORT_CREATE(ScriptTickObject);
ENGINE_EXPORT_STATIC_GET_TYPE(ScriptTickObject);
ENGINE_EXPORT_CREATE(ScriptGroup);
ENGINE_EXPORT_STATIC_GET_TYPE(ScriptGroup);

// Binds the script method to the adapter above; the usage and help texts are what script users
// see, so they have to change along with the adapter's parameters.
ENGINE_SCRIPT_METHOD(ScriptTickObject, setProcessTicks, tickSetProcessTicks,
                     "virtual void setProcessTicks( bool tick )",
                     "@brief Sets this object as either tick processing or not.\n\n@param tick This object's "
                     "onInterpolateTick() and onProcessTick() callbacks are called if set to true.\n\n");
// Uses the form without script arguments, since its adapter takes only the object.
ENGINE_SCRIPT_METHOD0(ScriptTickObject, isProcessingTicks, tickIsProcessingTicks,
                      "virtual bool isProcessingTicks()",
                      "@brief Is this object wanting to receive tick notifications.\n\nIf this object is set "
                      "to receive tick notifications then its onInterpolateTick() and onProcessTick() "
                      "callbacks are called.\n@return True if object wants tick notifications\n\n");
