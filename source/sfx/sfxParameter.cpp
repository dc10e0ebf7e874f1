// Sound parameters: guarded fields, clamping, registration by internal name,
// the periodic callback and the parameter-name console type.
#include "sfx/sfxParameter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "math/mathTypes.h"

namespace
{
constexpr const char* kParameterDoc =
    "@brief A sound channel value that can be bound to multiple sound sources.\n\n"
    "Parameters are identified by their internal name and live in SFXParameterGroup.\n\n@ingroup SFX\n";

// The widest finite bound. Infinity would not work for an open-ended range, because setRange()
// refuses ends that are not finite.
constexpr float kMaxFloat = std::numeric_limits<float>::max();

// Goes through SimObject* first: a void pointer has to be cast back to the type it was made from,
// and the second cast then makes any adjustment down to SFXParameter. The field setters below rely
// on being handed a SimObject address.
SFXParameter* asParameter(void* object)
{
    return static_cast<SFXParameter*>(static_cast<SimObject*>(object));
}

/// The text as a float; false when it is not a finite number.
bool parseFinite(const char* data, float& value)
{
    // atof yields 0 for text that does not start with a number, so "abc" is accepted as 0, and so
    // is null, which is read as empty text. Refused are inputs such as "nan" and "inf".
    value = static_cast<float>(std::atof(data ? data : ""));
    return std::isfinite(value);
}

// The lower end is applied last and so wins when the ends are reversed: 3 in the range (5, 2)
// becomes 2, then 5. NaN passes through unchanged, which is why the setters test for finite input
// before clamping.
float clampTo(float x, const Point2F& range)
{
    return std::max(std::min(x, range.y), range.x);
}

// Looked up again on each call, so no pointer is kept that could outlive the group. The result is
// null when there is no such object or it is not a SimGroup; callers have to test it.
SimGroup* parameterGroup()
{
    return dynamic_cast<SimGroup*>(Sim::lookupObject("SFXParameterGroup"));
}
} // namespace

ConcreteClassRep<SFXParameter> SFXParameter::sClassRep("SFXParameter", "TypeSFXParameter",
                                                       &SimObject::sClassRep, "SFX", kParameterDoc);

const EngineTypeInfo* SFXParameter::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXParameter, _Private::_ConcreteClassBase<SFXParameter>>>
        sType("SFXParameter", &EngineExportScope::root(), kParameterDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXParameter::getType() const
{
    return staticGetType();
}

// The order in which script writes these fields matters, since the setters clamp against the range
// of that moment. With the initial range 0 to 1, a defaultValue of 90 becomes 1, and choosing a
// cone angle channel afterwards widens the range without bringing the 90 back. Channel first, then
// range, then the values keeps what was written.
void SFXParameter::registerFields()
{
    beginFieldGroup("Sound");
    addGuardedField(
        "value", TypeF32, fieldOffset(&SFXParameter::mValue), &setValueField, nullptr,
        "Current value of the audio parameter.\nAll attached sources are notified when this value "
        "changes.");
    addGuardedField(
        "range", TypePoint2F, fieldOffset(&SFXParameter::mRange), &setRangeField, nullptr,
        "Permitted range for #value.\nMinimum and maximum allowed value for the parameter.  Both "
        "inclusive.\n\nFor all but the User0-3 channels, this property is automatically set up by "
        "SFXParameter.");
    addGuardedField("channel", TypeSFXChannel, fieldOffset(&SFXParameter::mChannel), &setChannelField,
                    nullptr,
                    "Channel that the parameter controls.\nThis controls which property of the sources it is "
                    "attached to the parameter controls.");
    addGuardedField(
        "defaultValue", TypeF32, fieldOffset(&SFXParameter::mDefaultValue), &setDefaultValueField, nullptr,
        "Value to which the parameter is initially set.\nWhen the parameter is first added to the "
        "system, #value will be set to #defaultValue.");
    addTypedField(
        "description", TypeRealString, fieldOffset(&SFXParameter::mDescription),
        "Textual description of the parameter.\nPrimarily for use in the Audio Parameters dialog of "
        "the editor to allow for easier identification of parameters.");
    endFieldGroup("Sound");
    Parent::registerFields();
}

// Returns false for accepted and refused text alike: by then setValue() has done the storing, with
// its clamping and notification. The other guarded setters follow the same pattern.
bool SFXParameter::setValueField(void* object, const char*, const char* data)
{
    float value = 0.0f;
    if (parseFinite(data, value))
        asParameter(object)->setValue(value);
    return false;
}

bool SFXParameter::setRangeField(void* object, const char*, const char* data)
{
    // Parsed into a copy, so text that fails to convert cannot leave the member half changed.
    Point2F range = asParameter(object)->mRange;
    if (fromScriptText(range, data ? data : ""))
        asParameter(object)->setRange(range.x, range.y);
    return false;
}

bool SFXParameter::setChannelField(void* object, const char*, const char* data)
{
    // Starts from the present channel: if the conversion leaves the variable as it is,
    // setChannel() sees no change and returns without touching the range.
    SFXChannel channel = asParameter(object)->mChannel;
    const char* argv[1] = {data ? data : ""};
    Con::setTypedValue(TypeSFXChannel, &channel, 0, 1, argv);
    asParameter(object)->setChannel(channel);
    return false;
}

bool SFXParameter::setDefaultValueField(void* object, const char*, const char* data)
{
    float value = 0.0f;
    if (parseFinite(data, value))
        asParameter(object)->setDefaultValue(value);
    return false;
}

void SFXParameter::setValue(float x)
{
    // NaN compares unequal to everything, so the equality test alone would let it through to be
    // stored and sent to the listeners.
    if (x == mValue || !std::isfinite(x))
        return;
    // Stored before the signal fires, so a listener that calls getValue() reads the new, clamped
    // value.
    mValue = clampTo(x, mRange);
    mEventSignal.notify(this, SFXParameterEvent_ValueChanged);
}

void SFXParameter::setRange(float minimum, float maximum)
{
    if ((minimum == mRange.x && maximum == mRange.y) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return;
    mRange.set(minimum, maximum);
    // The clamp here is needed although setValue() clamps too: passing plain mValue would meet the
    // equality test there and return before clamping. As written, 0.5 under a new range of 1 to 2
    // becomes 1 and is announced, while 1.5 stays and sends nothing.
    setValue(clampTo(mValue, mRange));
    mDefaultValue = clampTo(mDefaultValue, mRange);
}

void SFXParameter::setChannel(SFXChannel channel)
{
    if (channel == mChannel)
        return;
    // Set before the range, because setRange() may fire the signal and listeners should already
    // find the new channel.
    mChannel = channel;
    const float before = mValue;
    // The channel's range replaces one set earlier by hand, so a custom range has to be written
    // after the channel. Moving to the status channel with a value of 0 lifts it to 1.
    switch (channel)
    {
    case SFXChannelVolume:
    case SFXChannelConeOutsideVolume:
        setRange(0.0f, 1.0f);
        break;
    case SFXChannelPitch:
    case SFXChannelReferenceDistance:
    case SFXChannelMaxDistance:
    case SFXChannelCursor:
        setRange(0.0f, kMaxFloat);
        break;
    case SFXChannelConeInsideAngle:
    case SFXChannelConeOutsideAngle:
        setRange(0.0f, 360.0f);
        break;
    case SFXChannelStatus:
        setRange(1.0f, 2.0f);
        break;
    default:
        setRange(-kMaxFloat, kMaxFloat);
        break;
    }
    // The value may not have moved: the sources still learn the channel.
    if (mValue == before)
        mEventSignal.notify(this, SFXParameterEvent_ValueChanged);
}

// Leaves the current value alone and sends no signal; the new default takes effect at the next
// reset() or in onAdd().
void SFXParameter::setDefaultValue(float x)
{
    if (std::isfinite(x))
        mDefaultValue = clampTo(x, mRange);
}

SFXParameter* SFXParameter::find(InternedString name)
{
    SimGroup* group = parameterGroup();
    if (!group || name.isNull())
        return nullptr;
    // The cast turns a group member of another class into null, so callers see it as no parameter
    // at all.
    return dynamic_cast<SFXParameter*>(group->findObjectByInternalName(name, false));
}

bool SFXParameter::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Overwrites a value given while the object was being built, so a starting value belongs in
    // defaultValue. The direct assignment sends no signal, and needs no clamp because the
    // default's setter and setRange() keep it in range.
    mValue = mDefaultValue;
    const InternedString name = getInternalName();
    const char* objectName = getName().isNull() ? "" : getName().c_str();
    if (name.isNull() || !*name.c_str())
    {
        Con::errorLine("SFXParameter::onAdd - %i (%s): parameter object does not have a name", getId(),
                       objectName);
        return false;
    }
    // Has to run before the object joins the group, or the search could find this very object and
    // report it as its own duplicate.
    if (find(name))
    {
        Con::errorLine("SFXParameter::onAdd - %i (%s): a parameter called '%s' already exists", getId(),
                       objectName, name.c_str());
        return false;
    }
    // Without the group the add still succeeds, but find() cannot return this parameter, since it
    // searches that group.
    if (SimGroup* group = parameterGroup())
        group->addObject(this);
    return true;
}

void SFXParameter::onRemove()
{
    mEventSignal.notify(this, SFXParameterEvent_Deleted);
    Parent::onRemove();
}

ENGINE_CALLBACK(SFXParameter, onUpdate, void, "void onUpdate()",
                "Called when the sound system triggers an update on the parameter.\nThis occurs periodically "
                "during system operation.");

void SFXParameter::onUpdate()
{
    SFXParameter_onUpdate_callback.raise(this);
}

namespace
{
const char* parameterGetName(SFXParameter* parameter)
{
    const InternedString name = parameter->getParameterName();
    return name.isNull() ? "" : name.c_str();
}

// Goes through setValue(), so listeners hear of a reset when the value differs from the default,
// and nothing happens when it is already there.
void parameterReset(SFXParameter* parameter)
{
    parameter->reset();
}
} // namespace

ENGINE_SCRIPT_METHOD0(SFXParameter, getParameterName, parameterGetName,
                      "virtual const char* getParameterName()",
                      "Get the name of the parameter.\n@return The paramete name.");
ENGINE_SCRIPT_METHOD0(SFXParameter, reset, parameterReset, "virtual void reset()",
                      "Reset the parameter's value to its default.\n@see SFXParameter::defaultValue\n");

std::int32_t TypeSFXParameterName = -1;
std::int32_t TypeSFXParameterRef = -1;

namespace
{
// Holds the name and not a pointer, so a binding can be written before the parameter exists; no
// lookup takes place here.
class SFXParameterNameType : public ConsoleBaseType
{
public:
    SFXParameterNameType()
        : ConsoleBaseType(sizeof(InternedString), &TypeSFXParameterName, "TypeSFXParameterName")
    {
    }

    // Anything but one argument is reported and leaves the destination as it was. A null argument
    // is interned as empty text.
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        if (argc == 1)
            *static_cast<InternedString*>(dest) = StringTable::get().insert(argv[0] ? argv[0] : "");
        else
            Con::errorLine("(TypeSFXParameterName) Cannot set multiple args to a single SFXParameter.");
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        const InternedString name = *static_cast<const InternedString*>(src);
        return name.isNull() ? "" : name.c_str();
    }
    const char* typeClassName() override { return "string"; }
    void* newNativeValue() override { return new InternedString(); }
    // Has to cast back to the type newNativeValue() allocated, as deleting through a void pointer
    // is undefined.
    void deleteNativeValue(void* value) override { delete static_cast<InternedString*>(value); }
};

SFXParameterNameType gTypeSFXParameterName;
SimObjectRefConsoleBaseType<SFXParameter> gTypeSFXParameterRef(&TypeSFXParameterRef, "TypeSFXParameterRef");
} // namespace

ENGINE_EXPORT_CREATE(SFXParameter);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXParameter);
