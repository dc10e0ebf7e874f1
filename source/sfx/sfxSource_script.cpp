// What scripts and hosts see of SFXSource: its two callbacks, its script
// methods and its engine exports.
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/sim/simGroup.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "sfx/sfxParameter.h"
#include "sfx/sfxSource.h"

namespace
{
const char* const kSourceDoc = "SFX sound playback controller.";

/// The name the SFXStatus type gives; empty for the internal states.
const char* statusName(SFXStatus status)
{
    // Only the three settled states have a name. Any other value falls to the default and gives an
    // empty text, not null, so callers can build a String from the result or return it to script
    // without a check.
    switch (status)
    {
    case SFXStatusPlaying:
        return "Playing";
    case SFXStatusStopped:
        return "Stopped";
    case SFXStatusPaused:
        return "Paused";
    default:
        return "";
    }
}

// The status queries, both the engine exports and the script's getStatus, read the status through
// here, so they agree on how fresh it is.
SFXStatus sourceStatus(SFXSource* source)
{
    // This must come before the read: getStatus() alone would miss whatever change _updateStatus()
    // is about to record.
    source->_updateStatus();
    return source->getStatus();
}

/// The current transform with its translation, and when given its forward
/// axis, replaced (the axis as given, not normalised).
void setSourceTransform(SFXSource* source, const Point3F* position, const Point3F* direction)
{
    // Works on a copy and writes it back once, so the source gets position and axis in a single
    // setTransform() call and never sees one without the other. Parts whose pointer is null keep
    // their present value; with both null the present transform is simply set again.
    MatrixF transform = source->getTransform();
    if (position)
        transform.setPosition(*position);
    // Column 1 is the forward axis. The other two axes are left as they were, so they are not
    // turned to fit the new one.
    if (direction)
        transform.setColumn(1, *direction);
    source->setTransform(transform);
}

// Both ends count as inside, so 0 and 360 are valid angles. A NaN fails both comparisons and is
// therefore reported as out of range.
bool inRange(float value, float low, float high)
{
    return value >= low && value <= high;
}

// Checks all three values before deciding, so one call reports each bad argument. With (400, 90,
// 2) script sees the errors for innerAngle and outsideVolume, and the cone stays as it was: a
// partly valid cone is never applied. There is no check here of the angles against each other.
void sourceSetCone(SFXSource* source, float innerAngle, float outerAngle, float outsideVolume)
{
    bool valid = true;
    if (!inRange(innerAngle, 0.0f, 360.0f))
    {
        Con::errorLine("SFXSource.setCone() - 'innerAngle' must be between 0 and 360");
        valid = false;
    }
    if (!inRange(outerAngle, 0.0f, 360.0f))
    {
        Con::errorLine("SFXSource.setCone() - 'outerAngle' must be between 0 and 360");
        valid = false;
    }
    if (!inRange(outsideVolume, 0.0f, 1.0f))
    {
        Con::errorLine("SFXSource.setCone() - 'outsideVolume' must be between 0 and 1");
        valid = false;
    }
    if (valid)
        source->setCone(innerAngle, outerAngle, outsideVolume);
}

// Shared by the engine export and the script method. An index at or past the count logs an error
// and gives null; callers must expect that null.
SFXParameter* sourceGetParameter(SFXSource* source, std::uint32_t index)
{
    if (index < source->getParameterCount())
        return source->getParameter(index);
    // The cast turns a negative index back into what the caller wrote: -1 arrives as 4294967295,
    // fails the range test and is printed as -1.
    Con::errorLine("SFXSource::getParameter - index out of range: %i", static_cast<std::int32_t>(index));
    return nullptr;
}

// From here on come thin adapters: free functions taking the source first, the shape the export
// macros below are given. The fade time is handed on untouched, including the -1 that asks for the
// source's own fade time.
void sourcePlay(SFXSource* source, float fadeInTime)
{
    source->play(fadeInTime);
}
void sourceStop(SFXSource* source, float fadeOutTime)
{
    source->stop(fadeOutTime);
}
void sourcePause(SFXSource* source, float fadeOutTime)
{
    source->pause(fadeOutTime);
}
bool sourceIsPlaying(SFXSource* source)
{
    return sourceStatus(source) == SFXStatusPlaying;
}
bool sourceIsPaused(SFXSource* source)
{
    return sourceStatus(source) == SFXStatusPaused;
}
bool sourceIsStopped(SFXSource* source)
{
    return sourceStatus(source) == SFXStatusStopped;
}
// Gives the number of the status for native callers. It can also be one of the internal states,
// for which the script method returns an empty text instead.
std::int32_t sourceGetStatus(SFXSource* source)
{
    return sourceStatus(source);
}
float sourceGetVolume(SFXSource* source)
{
    return source->getVolume();
}
// Passes the value on unchecked; unlike sourceSetCone(), this adapter leaves any limit on the
// range to the source. The same goes for sourceSetPitch() and sourceSetFadeTimes().
void sourceSetVolume(SFXSource* source, float volume)
{
    source->setVolume(volume);
}
float sourceGetAttenuatedVolume(SFXSource* source)
{
    return source->getAttenuatedVolume();
}
float sourceGetFadeInTime(SFXSource* source)
{
    return source->getFadeInTime();
}
float sourceGetFadeOutTime(SFXSource* source)
{
    return source->getFadeOutTime();
}
void sourceSetFadeTimes(SFXSource* source, float fadeInTime, float fadeOutTime)
{
    source->setFadeTimes(fadeInTime, fadeOutTime);
}
float sourceGetPitch(SFXSource* source)
{
    return source->getPitch();
}
void sourceSetPitch(SFXSource* source, float pitch)
{
    source->setPitch(pitch);
}
// The count is unsigned in the source but the published signature says S32, hence the cast.
std::int32_t sourceGetParameterCount(SFXSource* source)
{
    return static_cast<std::int32_t>(source->getParameterCount());
}
/// Script passes a name or id; anything but a parameter does nothing.
void sourceAddParameter(SFXSource* source, SFXParameter* parameter)
{
    if (parameter)
        source->addParameter(parameter);
}
// As with adding, a null parameter is ignored without an error message.
void sourceRemoveParameter(SFXSource* source, SFXParameter* parameter)
{
    if (parameter)
        source->removeParameter(parameter);
}
void sourceAddMarker(SFXSource* source, const char* name, float position)
{
    // A null name from a native caller becomes an empty one, so the String is never built from a
    // null pointer.
    source->addMarker(String(name ? name : ""), position);
}
} // namespace

// The type info is built on the first call, not at program start. Building it asks SimGroup for
// its own info, so the parent's exists before this one whatever order the source files are
// initialised in.
const EngineTypeInfo* SFXSource::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXSource, _Private::_ConcreteClassBase<SFXSource>>> sType(
        "SFXSource", &EngineExportScope::root(), kSourceDoc, SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXSource::getType() const
{
    return staticGetType();
}

// Callbacks: a native slot replaces the script call.

ENGINE_CALLBACK(SFXSource, onStatusChange, void, "( SFXStatus newStatus )",
                "Called when the playback status of the source changes.\n@param newStatus The new status.",
                SFXStatus);
// This declares the callback object that onParameterValueChange() raises below. Its signature,
// SFXParameter* included, is what native code binds to.
ENGINE_CALLBACK(SFXSource, onParameterValueChange, void, "( SFXParameter* parameter )",
                "Called when a parameter attached to the source changes value.\n@param parameter The "
                "parameter whose value has changed.",
                SFXParameter*);

// Chooses between native hook and script by hand, rather than through the callback object's
// raise(), because the two get different arguments: the hook gets the enum value, the script a
// text.
void SFXSource::onStatusChange(SFXStatus status)
{
    if (cbSFXSource_onStatusChange)
    {
        // Once a native hook is set the script callback is not called at all, so a hook has to do
        // the script's work itself if both are wanted.
        cbSFXSource_onStatusChange(this, status);
        return;
    }
    // The script receives the status's name, not its number.
    static const InternedString name = StringTable::get().insert("onStatusChange");
    // For an internal status this text is empty, and the script callback is still raised with it.
    const String text(statusName(status));
    (void)EngineAPI::raiseScriptCallback(name, this, 1, &text);
}

// Needs no special case, unlike onStatusChange(): both receivers can take the parameter itself, so
// the generated callback object does the raising.
void SFXSource::onParameterValueChange(SFXParameter* parameter)
{
    SFXSource_onParameterValueChange_callback.raise(this, parameter);
}

// Script methods and exports.

ENGINE_EXPORT_CREATE(SFXSource);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXSource);
// The trailing -1.0f is the default for the last argument, so play() in script reaches
// sourcePlay() with -1. stop and pause work the same way, and the value must match the default
// written in the signature text.
ENGINE_SCRIPT_METHOD(SFXSource, play, sourcePlay, "virtual void play( F32 fadeInTime = -1 )",
                     "Start playback of the source.\n@param fadeInTime Seconds to fade in; -1 uses the "
                     "source's fade-in time.",
                     -1.0f);
ENGINE_SCRIPT_METHOD(SFXSource, stop, sourceStop, "virtual void stop( F32 fadeOutTime = -1 )",
                     "Stop playback of the source.\n@param fadeOutTime Seconds to fade out; -1 uses the "
                     "source's fade-out time.",
                     -1.0f);
ENGINE_SCRIPT_METHOD(SFXSource, pause, sourcePause, "virtual void pause( F32 fadeOutTime = -1 )",
                     "Pause playback of the source.\n@param fadeOutTime Seconds to fade out; -1 uses the "
                     "source's fade-out time.",
                     -1.0f);
ENGINE_SCRIPT_METHOD0(SFXSource, isPlaying, sourceIsPlaying, "virtual bool isPlaying()",
                      "Test whether the source is currently playing.");
ENGINE_SCRIPT_METHOD0(SFXSource, isPaused, sourceIsPaused, "virtual bool isPaused()",
                      "Test whether the source is currently paused.");
ENGINE_SCRIPT_METHOD0(SFXSource, isStopped, sourceIsStopped, "virtual bool isStopped()",
                      "Test whether the source is currently stopped.");
// Exported with a different macro from its neighbours because script has its own getStatus further
// down: native callers get the number from here, script gets the name.
ENGINE_EXPORT_METHOD0(SFXSource, getStatus, sourceGetStatus, "virtual SFXStatus getStatus()",
                      "Get the current playback status.");
ENGINE_SCRIPT_METHOD0(SFXSource, getVolume, sourceGetVolume, "virtual F32 getVolume()",
                      "Get the volume set on the source (0..1).");
ENGINE_SCRIPT_METHOD(SFXSource, setVolume, sourceSetVolume, "virtual void setVolume( F32 volume )",
                     "Set the base volume of the source (clamped to 0..1).");
ENGINE_SCRIPT_METHOD0(SFXSource, getAttenuatedVolume, sourceGetAttenuatedVolume,
                      "virtual F32 getAttenuatedVolume()",
                      "Get the final volume after fades, parents and distance attenuation.");
ENGINE_SCRIPT_METHOD0(SFXSource, getFadeInTime, sourceGetFadeInTime, "virtual F32 getFadeInTime()",
                      "Get the fade-in time in seconds.");
ENGINE_SCRIPT_METHOD0(SFXSource, getFadeOutTime, sourceGetFadeOutTime, "virtual F32 getFadeOutTime()",
                      "Get the fade-out time in seconds.");
ENGINE_SCRIPT_METHOD(SFXSource, setFadeTimes, sourceSetFadeTimes,
                     "virtual void setFadeTimes( F32 fadeInTime, F32 fadeOutTime )",
                     "Set the fade-in and fade-out times in seconds.");
ENGINE_SCRIPT_METHOD0(SFXSource, getPitch, sourceGetPitch, "virtual F32 getPitch()",
                      "Get the pitch scale of the source.");
ENGINE_SCRIPT_METHOD(SFXSource, setPitch, sourceSetPitch, "virtual void setPitch( F32 pitch )",
                     "Set the pitch scale of the source (clamped to 0.001..2).");
// The ranges in this help text are the ones sourceSetCone() enforces, so the two have to be
// changed together.
ENGINE_SCRIPT_METHOD(
    SFXSource, setCone, sourceSetCone,
    "virtual void setCone( F32 innerAngle, F32 outerAngle, F32 outsideVolume )",
    "Set the sound cone of a 3D source.\n@param innerAngle Degrees, 0..360.\n@param "
    "outerAngle Degrees, 0..360.\n@param outsideVolume Volume outside the outer cone, 0..1.");
ENGINE_SCRIPT_METHOD0(SFXSource, getParameterCount, sourceGetParameterCount,
                      "virtual S32 getParameterCount()",
                      "Get the number of parameters attached to the source.");
ENGINE_SCRIPT_METHOD(SFXSource, addParameter, sourceAddParameter,
                     "virtual void addParameter( SFXParameter* parameter )",
                     "Attach a parameter to the source; it then drives the property of its channel.");
ENGINE_SCRIPT_METHOD(SFXSource, removeParameter, sourceRemoveParameter,
                     "virtual void removeParameter( SFXParameter* parameter )",
                     "Detach a parameter from the source.");
// Native callers get the pointer, or null; the script version below returns an id as text. Both go
// through sourceGetParameter() and so log the same error.
ENGINE_EXPORT_METHOD(SFXSource, getParameter, sourceGetParameter,
                     "virtual SFXParameter* getParameter( S32 index )",
                     "Get the parameter at the given index; null out of range.");
ENGINE_SCRIPT_METHOD(SFXSource, addMarker, sourceAddMarker, "virtual void addMarker( String name, F32 pos )",
                     "Add a marker that calls onMarkerPassed( name ) once playback reaches pos seconds.");

// The argument counts include the method name and the object, so 2, 2 means that script passes
// nothing and its first real argument would be argv[2].
ConsoleMethod(SFXSource, getStatus, const char*, 2, 2,
              "Get the current playback status.\n@return Playing, Stopped or Paused.")
{
    return statusName(sourceStatus(static_cast<SFXSource*>(object)));
}

// Script gets the object's id as text. Out of range it gets an empty text as well as the error
// logged by sourceGetParameter().
ConsoleMethod(SFXSource, getParameter, const char*, 3, 3,
              "( S32 index ) Get the parameter at the given index.\n@return Its id, or \"\" out of range.")
{
    // Text without a leading number reads as 0 and so asks for the first parameter. "-1" wraps to
    // the largest unsigned value, which the range check then refuses.
    const auto index = static_cast<std::uint32_t>(std::strtoul(argv[2].getText(), nullptr, 10));
    SFXParameter* parameter = sourceGetParameter(static_cast<SFXSource*>(object), index);
    return parameter ? EngineAPI::objectIdText(parameter) : "";
}

// Either vector can be left empty to keep its present value: setTransform("", "0 1 0") changes the
// forward axis and leaves the position alone.
ConsoleMethod(SFXSource, setTransform, void, 3, 4,
              "( vector position [, vector direction ] ) Set the position and, optionally, the forward "
              "axis of the source.")
{
    Point3F position;
    Point3F direction;
    const char* positionText = argv[2].getText();
    // The second vector is optional, so argv[3] may be read only when argc says it is there. A
    // missing vector and an empty one are treated alike.
    const char* directionText = argc > 3 ? argv[3].getText() : "";
    const bool hasPosition = *positionText != 0;
    const bool hasDirection = *directionText != 0;
    // Words that are not numbers read as 0.
    if (hasPosition)
    {
        // Zeroed first because sscanf leaves the components it does not reach untouched. It stops
        // at the first word it cannot read: "1 2" gives (1, 2, 0) and "1 x 3" gives (1, 0, 0).
        position.set(0.0f, 0.0f, 0.0f);
        (void)std::sscanf(positionText, "%g %g %g", &position.x, &position.y, &position.z);
    }
    if (hasDirection)
    {
        // Same rule as for the position. An axis text with no readable number therefore becomes a
        // zero vector and is still applied, since only an empty text counts as absent.
        direction.set(0.0f, 0.0f, 0.0f);
        (void)std::sscanf(directionText, "%g %g %g", &direction.x, &direction.y, &direction.z);
    }
    // Null pointers carry the "leave alone" choice, so the zeroed or unset vectors are never
    // mistaken for real values.
    setSourceTransform(static_cast<SFXSource*>(object), hasPosition ? &position : nullptr,
                       hasDirection ? &direction : nullptr);
}

// The two transform exports keep the names hosts bind ("Soure").

QUENOR_EXPORT void fnSFXSoure_setTransform1(SFXSource* source, const Point3F* position)
{
    // Hosts can call this at any time, so the engine's state is checked before the source is
    // touched. A null position is allowed and leaves the translation as it is.
    if (!EngineAPI::checkInitialized("SFXSource::setTransform") || !source)
        return;
    setSourceTransform(source, position, nullptr);
}

/// The argument record of fnSFXSoure_setTransform2 (position, direction),
/// passed by pointer; the engine's own record type, so that a host calling
/// through the export's type names the same function type.
using SFXSourceSetTransformRecord = EngineAPI::RecordOf<Point3F, Point3F>;

QUENOR_EXPORT void fnSFXSoure_setTransform2(SFXSource* source, const SFXSourceSetTransformRecord* record)
{
    if (!EngineAPI::checkInitialized("SFXSource::setTransform") || !source || !record)
        return;
    // Element 0 is the position and element 1 the direction. Both have the same type, so the
    // compiler would not notice if they were swapped.
    setSourceTransform(source, EngineAPI::packedGet<0>(*record), EngineAPI::packedGet<1>(*record));
}
