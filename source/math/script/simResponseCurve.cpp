// Registration of SimResponseCurve with the script engine and the engine
// interface, and its three script methods.
#include "math/script/simResponseCurve.h"

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
// Shared by the class record and the type record; the type record may be
// made during static initialisation, before the class record exists.
constexpr const char* kResponseCurveDoc =
    "@brief A ResponseCurve<F32> wrapped as a SimObject.\n\nCurrently no applied use, not network ready, not "
    "intended for game development, for editors or internal use only.\n\n @internal";
} // namespace

// Holds -1 from constant initialisation, before constructors of globals run.
// gTypeSimResponseCurveRef below is given its address, so read the variable when it is needed and
// don't keep a copy taken during start-up.
std::int32_t TypeSimResponseCurveRef = -1;

ConcreteClassRep<SimResponseCurve> SimResponseCurve::sClassRep("SimResponseCurve", "TypeSimResponseCurve",
                                                               &SimObject::sClassRep, "", kResponseCurveDoc);

// The record is a local static, built on the first call, so it can be asked for during static
// initialisation in whatever order. Building it calls SimObject::staticGetType(), which puts the
// parent's record first.
const EngineTypeInfo* SimResponseCurve::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<SimResponseCurve, _Private::_ConcreteClassBase<SimResponseCurve>>>
        sType("SimResponseCurve", &EngineExportScope::root(), kResponseCurveDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SimResponseCurve::getType() const
{
    return staticGetType();
}

// The curve is a plain member that needs no set-up, so the base class alone decides whether
// registration succeeds.
bool SimResponseCurve::onAdd()
{
    return SimObject::onAdd();
}

void SimResponseCurve::onRemove()
{
    SimObject::onRemove();
}

// Arguments pass through in the order given. Don't swap them to suit their names: existing script
// calls depend on this order.
void SimResponseCurve::addPoint(float value, float time)
{
    mCurve.addPoint(value, time);
}

float SimResponseCurve::getValue(float time) const
{
    return mCurve.getVal(time);
}

void SimResponseCurve::clear()
{
    mCurve.clear();
}

ENGINE_EXPORT_CREATE(SimResponseCurve);
ENGINE_EXPORT_STATIC_GET_TYPE(SimResponseCurve);

namespace
{
SimObjectRefConsoleBaseType<SimResponseCurve> gTypeSimResponseCurveRef(&TypeSimResponseCurveRef,
                                                                       "TypeSimResponseCurveRef");

// Script arguments start at index 2, so addPoint(1, 5) arrives with argc 4 and its numbers in
// argv[2] and argv[3]. An index past the end reads as 0.
float curveArgFloat(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getFloat() : 0.0f;
}

// Methods only ever run on objects of the class's namespace.
SimResponseCurve* curveOf(SimObject* object)
{
    // Gives null for a null object or one of another class; the callers below test for that.
    return dynamic_cast<SimResponseCurve*>(object);
}

void scriptAddPoint(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (SimResponseCurve* curve = curveOf(object))
        curve->addPoint(curveArgFloat(argc, argv, 2), curveArgFloat(argc, argv, 3));
}

float scriptGetValue(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    SimResponseCurve* curve = curveOf(object);
    // Without a curve the script gets 0, which it can't tell from a real sample of 0.
    return curve ? curve->getValue(curveArgFloat(argc, argv, 2)) : 0.0f;
}

void scriptClear(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (SimResponseCurve* curve = curveOf(object))
        curve->clear();
}

// The records below keep pointers to these headers, so they need static lifetime and stand ahead
// of them.
const ConsoleFunctionHeader gAddPointHeader = {"void", "( F32 value, F32 time )", ""};
const ConsoleFunctionHeader gGetValueHeader = {"F32", "( F32 time )", ""};
const ConsoleFunctionHeader gClearHeader = {"void", "()", ""};

// Minimum and maximum are both 4: the two leading entries plus value and time.
ConsoleConstructor gAddPointRecord("SimResponseCurve", "addPoint", scriptAddPoint,
                                   "addPoint( F32 value, F32 time )", 4, 4, false, &gAddPointHeader);
ConsoleConstructor gGetValueRecord("SimResponseCurve", "getValue", scriptGetValue, "getValue( F32 time )", 3,
                                   3, false, &gGetValueHeader);
// No argument limit: scripts may pass anything to clear.
ConsoleConstructor gClearRecord("SimResponseCurve", "clear", scriptClear, "clear()", 0, 0, false,
                                &gClearHeader);
} // namespace
