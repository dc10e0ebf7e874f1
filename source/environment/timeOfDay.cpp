// The time of day: its fields, the tick that advances it, the sun angles,
// the events and the animation, the script methods and the ghost update.
#include "environment/timeOfDay.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "sim/netConnection.h"

namespace
{
// Keeps the time as a fraction of a day, derives the sun's angles from it, and raises script
// events when the cycle angle passes their marks. The tick, setTimeOfDay and a running animation
// each set mTime, then call updateSunAngles, then fireCrossedEvents. That order matters, because
// updateSunAngles saves the old cycle angle as the start of the span searched for events. Client
// copies announce each recalculation through sunMovedSignal, which moves the Sun objects, while
// script callbacks come from the server copy. Setters mark a mask, and packUpdate sends the
// matching group.
constexpr const char* kTimeOfDayDoc =
    "@brief Environmental object that triggers a day/night cycle in level.\n\n@note TimeOfDay only works in "
    "Advanced Lighting with a Sub object or ScatterSky\n\n@zirazuzaz\nnew TimeOfDay(tod)\n{\n   axisTilt = "
    "\"23.44\";\n   dayLength = \"120\";\n   startTime = \"0.15\";\n   time = \"0.15\";\n   play = \"0\";\n "
    "  azimuthOverride = \"572.958\";\n   dayScale = \"1\";\n   nightScale = \"1.5\";\n   position = "
    "\"598.399 "
    "550.652 196.297\";\n   rotation = \"1 0 0 0\";\n   scale = \"1 1 1\";\n   canSave = \"1\";\n   "
    "canSaveDynamicFields = \"1\";\n};\n@devirurevade\n\n@ingroup enviroMisc";
constexpr float kTodPi = 3.1415927f;
constexpr float kTodTwoPi = 6.2831855f;

std::int32_t gTypeTimeOfDayRefId = -1;
SimObjectRefConsoleBaseType<TimeOfDay> gTypeTimeOfDayRef(&gTypeTimeOfDayRefId, "TypeTimeOfDayRef");

float todDegrees(float radians)
{
    return radians * 180.0f / kTodPi;
}

/// A value above 1 comes down by whole days into (0, 1]; one below 0 goes
/// up by whole days into [0, 1). One step, whatever the size.
template <class F>
F dayFraction(F value)
{
    // Exactly 1 stays 1, and whole days above it also end at 1: 1.25 gives 0.25, and 2 gives 1
    // rather than 0.
    if (value > F(1))
    {
        const F rest = std::fmod(value, F(1));
        return rest == F(0) ? F(1) : rest;
    }
    if (value < F(0))
    {
        // fmod keeps the sign, so -0.25 becomes -0.25 + 1 = 0.75 and -1 becomes 1, which is
        // returned as 0. The same test catches a tiny negative value whose sum rounds up to 1.
        const F rest = std::fmod(value, F(1)) + F(1);
        return rest >= F(1) ? F(0) : rest;
    }
    return value;
}

/// An angle above 360 comes down by whole turns into (0, 360].
float turnAngle(float degrees)
{
    // 370 gives 10 and 720 gives 360. Values of 360 or less, negative ones included, come back
    // unchanged.
    if (degrees <= 360.0f)
        return degrees;
    const float rest = std::fmod(degrees, 360.0f);
    return rest == 0.0f ? 360.0f : rest;
}

/// A script text read as a float the way the field types read one.
float todTextFloat(const char* data)
{
    // strtof reads the leading number and ignores the rest, so "12abc" gives 12, and a text with
    // no number gives 0.
    return data ? std::strtof(data, nullptr) : 0.0f;
}
} // namespace

Signal<void(TimeOfDay*, float)> TimeOfDay::sunMovedSignal;

ConcreteClassRep<TimeOfDay> TimeOfDay::sClassRep("TimeOfDay", "TypeTimeOfDay", &SceneObject::sClassRep, "",
                                                 kTimeOfDayDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* TimeOfDay::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<TimeOfDay, _Private::_ConcreteClassBase<TimeOfDay>>> sType(
        "TimeOfDay", &EngineExportScope::root(), kTimeOfDayDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* TimeOfDay::getType() const
{
    return staticGetType();
}

ENGINE_CALLBACK(TimeOfDay, onAdd, void, "void onAdd()", "");
ENGINE_CALLBACK(TimeOfDay, onAnimateStart, void, "void onAnimateStart()", "");
ENGINE_CALLBACK(TimeOfDay, onAnimateDone, void, "void onAnimateDone()", "");
ENGINE_CALLBACK(TimeOfDay, onTimeEvent, void,
                "void onTimeEvent( String identifier, String currentTime, String currentElevation )", "",
                String, String, String);

// ---- Life --------------------------------------------------------------------------

TimeOfDay::TimeOfDay()
{
    mNetFlags |= Ghostable | ScopeAlways;
    setTypeMask(getTypeMask() | EnvironmentObjectType);
}

TimeOfDay::~TimeOfDay() = default;

void TimeOfDay::initPersistFields()
{
    beginFieldGroup("TimeOfDay");
    // Plain fields are written straight into the member. The guarded ones, dayLength, time and
    // play, go through a setter, because they need a check or have to mark the object for sending.
    addTypedField("axisTilt", TypeF32, fieldOffset(&TimeOfDay::mAxisTilt),
                  "The angle in degrees between global equator and tropic.");
    addGuardedField("dayLength", TypeF32, fieldOffset(&TimeOfDay::mDayLength), &setDayLengthField, nullptr,
                    "The length of a virtual day in real world seconds.");
    addTypedField("startTime", TypeF32, fieldOffset(&TimeOfDay::mStartTime), "");
    addGuardedField("time", TypeF32, fieldOffset(&TimeOfDay::mTime), &setTimeField, nullptr,
                    "Current time of day.");
    addGuardedField("play", TypeBool, fieldOffset(&TimeOfDay::mPlay), &setPlayField, nullptr,
                    "True when the TimeOfDay object is operating.");
    addTypedField("azimuthOverride", TypeF32, fieldOffset(&TimeOfDay::mAzimuthOverride), "");
    addTypedField("dayScale", TypeF32, fieldOffset(&TimeOfDay::mDayScale),
                  "Scalar applied to time that elapses while the sun is up.");
    addTypedField("nightScale", TypeF32, fieldOffset(&TimeOfDay::mNightScale),
                  "Scalar applied to time that elapses while the sun is down.");
    endFieldGroup("TimeOfDay");
    Parent::initPersistFields();
}

// The setter has already stored the reduced value. Returning false keeps the field system from
// writing the raw text over it, which would let a time such as 1.25 past dayFraction.
bool TimeOfDay::setTimeField(void* object, const char*, const char* data)
{
    static_cast<TimeOfDay*>(object)->setTimeOfDay(todTextFloat(data));
    return false;
}

bool TimeOfDay::setPlayField(void* object, const char*, const char* data)
{
    const char* text = data ? data : "";
    bool play = false;
    // The length is tested first, so the four characters can be read. Setting bit 32 turns
    // capitals into small letters, so "TRUE" and "True" match as well. Other texts count as
    // numbers: "1" and "0.5" are true, while "0", "false" and an empty text are false.
    if (std::string_view(text).size() == 4 && (text[0] | 32) == 't' && (text[1] | 32) == 'r' &&
        (text[2] | 32) == 'u' && (text[3] | 32) == 'e')
        play = true;
    else
        play = todTextFloat(text) != 0.0f;
    static_cast<TimeOfDay*>(object)->setPlay(play);
    return false;
}

bool TimeOfDay::setDayLengthField(void* object, const char*, const char* data)
{
    // Only a length above zero makes a day; the tick divides by it.
    static_cast<TimeOfDay*>(object)->setDayLength(todTextFloat(data));
    return false;
}

bool TimeOfDay::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isServerObject())
    {
        // A finite startTime replaces the value given in the time field, so a level begins at
        // startTime. Client copies skip this and keep the time the server sent.
        if (std::isfinite(mStartTime))
            mTime = mStartTime;
        updateSunAngles();
    }
    setGlobalBounds();
    updateWorldBox();
    if (!getSceneManager())
        addToScene();
    if (isClientObject())
        NetConnection::ghostAlwaysDoneSignal().subscribe(
            Delegate<void()>::fromMethod<&TimeOfDay::onGhostAlwaysDone>(this), 0.5f);
    // Raised once the angles are set and the object is in the scene, so the script can already
    // read or change the time.
    if (isServerObject())
        TimeOfDay_onAdd_callback.raise(this);
    enableTicking(true);
    return true;
}

void TimeOfDay::onRemove()
{
    // Must mirror the client check in onAdd, since the signal holds a delegate to this object and
    // would outlive it.
    if (isClientObject())
        NetConnection::ghostAlwaysDoneSignal().removeDelegate(
            Delegate<void()>::fromMethod<&TimeOfDay::onGhostAlwaysDone>(this));
    removeFromScene();
    Parent::onRemove();
}

void TimeOfDay::inspectPostApply()
{
    Parent::inspectPostApply();
    // axisTilt, azimuthOverride and startTime have no setter, so an edit takes effect here. Events
    // between the old and new angle are not raised, as no fireCrossedEvents follows.
    updateSunAngles();
    markDirtyBits(CycleMask);
}

// ---- The day -----------------------------------------------------------------------

void TimeOfDay::updateSunAngles()
{
    // Opens the span that fireCrossedEvents searches. One call must go with one search: a second
    // call in between would make the previous angle equal to the current one and lose the events
    // passed.
    mPrevCycleAngle = mCycleAngle;
    // Any override other than zero picks the simple path: the azimuth is fixed, and elevation and
    // cycle angle both grow evenly with the time. A time of 0.25 gives 90 degrees and 0.5 gives
    // 180.
    if (std::fabs(mAzimuthOverride) != 0.0f)
    {
        mSunAzimuth = mAzimuthOverride;
        mSunElevation = mTime * 360.0f * kTodPi / 180.0f;
        mCycleAngle = mSunElevation;
    }
    else
    {
        // The sun's circle for an observer on the equator; the latitude
        // stays in the formulas as a constant.
        const float hourAngle = static_cast<float>(static_cast<double>(mTime) * 6.283185307179586);
        const float tilt = mAxisTilt * kTodPi / 180.0f;
        const float latitude = 0.0f;
        // With latitude 0 this comes down to asin(cos(tilt) * cos(hourAngle)). A tilt of 23.44
        // gives 66.56 degrees at time 0, the highest point, then 0 at time 0.25 and -66.56 at 0.5.
        mSunElevation = std::asin(std::cos(tilt) * std::cos(latitude) * std::cos(hourAngle) +
                                  std::sin(tilt) * std::sin(latitude));
        mSunAzimuth = std::atan2(std::sin(hourAngle), std::sin(latitude) * std::cos(hourAngle) -
                                                          std::tan(tilt) * std::cos(latitude)) +
                      kTodPi;
        const float highest = std::asin(std::cos(tilt) * std::cos(latitude) * std::cos(latitude) +
                                        std::sin(tilt) * std::sin(latitude));
        // Stretches the elevation so that its highest value becomes a quarter turn. The choice
        // below then unfolds rise and fall into one growing angle: time 0 gives 90 degrees, 0.25
        // gives 180 and 0.5 gives 270. The azimuth tells the falling half from the rising one,
        // where the elevation repeats.
        const float a = mSunElevation * kTodPi / (highest + highest);
        if (mSunAzimuth > kTodPi)
            mCycleAngle = kTodPi - a;
        else if (mSunElevation < 0.0f)
            mCycleAngle = a + kTodTwoPi;
        else
            mCycleAngle = a;
    }
    // The signal is shared by every object in the process, so raising it from the client copy
    // alone keeps a server copy in the same process from moving the suns a second time.
    if (isClientObject())
        sunMovedSignal.notify(this, mTime);
}

void TimeOfDay::processTick(const Move*)
{
    // A running animation takes the whole tick. The day's own advance below is skipped, whether or
    // not play is set.
    if (mAnimating)
    {
        // The rate is in degrees per second, so a tick adds its share to the time expressed as an
        // angle, where a full day is 360.
        float angle = mAnimateRate * TickSeconds + mTime * 360.0f;
        // A target behind the start is reached after passing 360 once.
        const float reach = mAnimateWrapPending ? mAnimateTarget + 360.0f : mAnimateTarget;
        // From 324 towards 30 the goal is 390. A step to 365 becomes 5 and clears the pending
        // wrap, which makes the goal 30 from then on. A step straight past 390 lands on 30 at
        // once. Without a pending wrap the goal is at most 360, so the wrapping branch is not
        // reached.
        if (angle >= reach)
        {
            angle = mAnimateTarget;
            mAnimating = false;
        }
        else if (angle > 360.0f)
        {
            angle = turnAngle(angle);
            mAnimateWrapPending = false;
        }
        mTime = angle / 360.0f;
        updateSunAngles();
        // Events passed in the last step come before the done callback, so a script hears them in
        // the order the sun went by.
        fireCrossedEvents();
        if (!mAnimating && isServerObject())
            TimeOfDay_onAnimateDone_callback.raise(this);
        return;
    }
    if (!mPlay)
    {
        // The time stands still, but the previous angle catches up with the current one, and
        // client copies go on announcing the angles to the suns.
        updateSunAngles();
        return;
    }
    // This is the angle left by the last update, so the step is scaled by where the sun was before
    // it moves. With an azimuth override, time 0.5 is 180 degrees and uses dayScale, while 0.55 is
    // 198 and uses nightScale.
    const float cycle = todDegrees(mCycleAngle);
    // The sun counts as up from 10 degrees before it rises to 10 after it sets.
    const float scale = (cycle > 350.0f || (cycle >= 0.0f && cycle < 190.0f)) ? mDayScale : mNightScale;
    // In double precision: a huge scale over a tiny day still gives a
    // finite step, which the reduction brings back into the day.
    const double step = double(scale) * double(TickSeconds) / double(mDayLength);
    // With dayLength 120 and a scale of 1, the time moves by TickSeconds / 120, so a full day
    // takes 120 seconds. A nightScale of 1.5 makes the night pass half as fast again.
    mTime = float(dayFraction(double(mTime) + step));
    updateSunAngles();
    fireCrossedEvents();
}

// A jump counts as forward motion, and the events on the way are raised. With an azimuth override,
// going from 0.5 back to 0.4 runs from 180 degrees to 144 + 360 = 504, which passes nearly the
// whole list. A time that is not finite changes nothing.
void TimeOfDay::setTimeOfDay(float time)
{
    if (!std::isfinite(time))
        return;
    mTime = dayFraction(time);
    updateSunAngles();
    fireCrossedEvents();
    markDirtyBits(CycleMask);
}

void TimeOfDay::setPlay(bool play)
{
    mPlay = play;
    markDirtyBits(CycleMask);
}

void TimeOfDay::setDayLength(float seconds)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative lengths.
    // The old length stays, which keeps the division in processTick valid.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    mDayLength = seconds;
    markDirtyBits(CycleMask);
}

void TimeOfDay::animate(float elevation, float degreesPerSecond)
{
    if (!std::isfinite(elevation) || !std::isfinite(degreesPerSecond))
        return;
    const float current = mTime * 360.0f;
    mAnimating = false;
    // The target is cut to whole degrees and held within the day: 45.9 becomes 45, 400 becomes 360
    // and -5 becomes 0.
    mAnimateTarget = std::fmin(std::fmax(std::trunc(elevation), 0.0f), 360.0f);
    // Motion goes forward, so a target behind the current angle is reached through the end of the
    // day. From 300 to 30 the distance is 30 + 360 - 300 = 90.
    const bool behind = current > mAnimateTarget;
    const float distance = behind ? mAnimateTarget + 360.0f - current : mAnimateTarget - current;
    // Already at the target, so nothing starts and no callback is raised. An animation that was
    // running has been stopped above all the same.
    if (distance > -0.000001f && distance < 0.000001f)
        return;
    mAnimateRate = degreesPerSecond;
    mAnimating = true;
    mAnimateWrapPending = behind;
    if (isServerObject())
    {
        // The callback and the mask belong to the server. A client reaches this method through
        // unpackUpdate and just runs the motion.
        TimeOfDay_onAnimateStart_callback.raise(this);
        markDirtyBits(AnimationMask);
    }
}

// ---- Events ------------------------------------------------------------------------

void TimeOfDay::addTimeOfDayEvent(float elevation, const String& identifier)
{
    // NaN compares false with everything, so it would break the ascending order that
    // fireCrossedEvents relies on.
    if (std::isnan(elevation))
        return;
    TimeOfDayEvent event{elevation, identifier};
    // The list stays sorted by angle, and equal angles keep the order they were added in. Adding
    // in ascending order, the usual case, ends here without a search.
    if (mTimeEvents.empty() || !(elevation < mTimeEvents.back().angle))
    {
        mTimeEvents.push_back(std::move(event));
        return;
    }
    auto at = mTimeEvents.begin();
    // Stops at the first larger angle. Adding 90 to 10, 90, 180 puts the new entry after the old
    // 90 and before 180.
    while (at != mTimeEvents.end() && !(at->angle > elevation))
        ++at;
    mTimeEvents.insert(at, std::move(event));
}

void TimeOfDay::fireCrossedEvents()
{
    if (mTimeEvents.empty())
        return;
    // The span leaves out the previous angle and includes the current one, so an event lying
    // exactly where one step ends is raised once and not again by the next step.
    const float previous = todDegrees(mPrevCycleAngle);
    float current = todDegrees(mCycleAngle);
    // A smaller current angle means the day has turned over. From 350 to 10 the span becomes 350
    // to 370, and events at 355 and 5 are both found, the latter as 365.
    if (previous > current)
        current += 360.0f;

    // Start at the first event past the previous angle; with none, the
    // search goes on from the list's start a turn later.
    std::size_t index = 0;
    bool wrapped = true;
    for (std::size_t i = 0; i < mTimeEvents.size(); ++i)
    {
        if (mTimeEvents[i].angle > previous)
        {
            index = i;
            wrapped = false;
            break;
        }
    }
    // Indices, not iterators: a script answering an event may add events.
    while (true)
    {
        // The list is gone through to its end and then at most once more with 360 added. The flag
        // ends the search if that second turn runs out as well.
        if (index >= mTimeEvents.size())
        {
            if (wrapped)
                break;
            wrapped = true;
            index = 0;
            continue;
        }
        const float angle = mTimeEvents[index].angle + (wrapped ? 360.0f : 0.0f);
        if (angle > current)
            break;
        // A copy, because a script that adds an event during the callback can make the list move
        // its storage, and a reference into it would dangle.
        const TimeOfDayEvent event = mTimeEvents[index];
        raiseTimeEvent(event);
        ++index;
    }
}

void TimeOfDay::raiseTimeEvent(const TimeOfDayEvent& event)
{
    // Client copies search the list too, but the script callback is left to the server, so an
    // event is not answered twice.
    if (!isServerObject())
        return;
    // Brings the angle into 0 to 360 for the script: -30 becomes 330, 730 becomes 10, and 360
    // stays. It is the sun's angle after the step, which can lie past the event's own.
    float angle = todDegrees(mCycleAngle);
    if (angle < 0.0f)
        angle += 360.0f * std::ceil(-angle / 360.0f);
    if (angle > 360.0f)
        angle -= 360.0f * std::ceil((angle - 360.0f) / 360.0f);
    TimeOfDay_onTimeEvent_callback.raise(this, event.identifier, String::format("%g", double(mTime)),
                                         String::format("%g", double(angle)));
}

// ---- Network -----------------------------------------------------------------------

std::uint32_t TimeOfDay::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // Each group has its own flag, so a change of play does not restart an animation on the
    // clients. The order of the writes must match unpackUpdate value by value.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & CycleMask) != 0))
    {
        stream->write(mStartTime);
        stream->write(mDayLength);
        stream->write(mTime);
        stream->write(mAxisTilt);
        stream->write(mAzimuthOverride);
        stream->write(mDayScale);
        stream->write(mNightScale);
        stream->writeFlag(mPlay);
    }
    if (stream->writeFlag((mask & AnimationMask) != 0))
    {
        stream->write(mAnimateTarget);
        stream->write(mAnimateRate);
    }
    return left;
}

void TimeOfDay::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
    {
        float values[7] = {};
        bool whole = true;
        // After a failed read the remaining ones are skipped, and the members are untouched until
        // the whole group has been checked.
        for (float& value : values)
            whole = whole && stream->read(&value);
        const bool play = stream->readFlag();
        // A day of no length or a time outside the day is no state a server
        // sends; the group is refused whole.
        if (!whole || stream->hasError() || !(values[1] > 0.0f))
            return;
        mStartTime = values[0];
        mDayLength = values[1];
        // The server's time is reduced again, so a finite value ends up within the day. The angles
        // are then recalculated, which also moves the client's suns.
        mTime = dayFraction(values[2]);
        mAxisTilt = values[3];
        mAzimuthOverride = values[4];
        mDayScale = values[5];
        mNightScale = values[6];
        mPlay = play;
        updateSunAngles();
    }
    if (stream->readFlag())
    {
        // The cycle group was handled first, so when both come together the animation measures its
        // distance from the time just received.
        float target = 0.0f, rate = 0.0f;
        if (!stream->read(&target) || !stream->read(&rate))
            return;
        // Both values are read before this test, so the stream stands at the right place whether
        // or not the animation starts.
        if (isProperlyAdded())
            animate(target, rate);
    }
}

// ---- Script methods and exports ----------------------------------------------------

namespace
{
// The script functions pass their arguments straight on, so the checks in the methods hold for
// scripts too: a NaN elevation, a time that is not finite or a day length of zero is ignored
// without an error.
void timeOfDayAddEvent(TimeOfDay* object, float elevation, String identifier)
{
    object->addTimeOfDayEvent(elevation, identifier);
}

void timeOfDaySetTime(TimeOfDay* object, float time)
{
    object->setTimeOfDay(time);
}

void timeOfDaySetPlay(TimeOfDay* object, bool enabled)
{
    object->setPlay(enabled);
}

void timeOfDaySetDayLength(TimeOfDay* object, float seconds)
{
    object->setDayLength(seconds);
}

void timeOfDayAnimate(TimeOfDay* object, float elevation, float degreesPerSecond)
{
    object->animate(elevation, degreesPerSecond);
}
} // namespace

ENGINE_SCRIPT_METHOD(TimeOfDay, addTimeOfDayEvent, timeOfDayAddEvent,
                     "virtual void addTimeOfDayEvent(F32 elevation, const char *identifier )", "");
ENGINE_SCRIPT_METHOD(TimeOfDay, setTimeOfDay, timeOfDaySetTime, "virtual void setTimeOfDay( F32 time )", "");
ENGINE_SCRIPT_METHOD(TimeOfDay, setPlay, timeOfDaySetPlay, "virtual void setPlay( bool enabled )", "");
ENGINE_SCRIPT_METHOD(TimeOfDay, setDayLength, timeOfDaySetDayLength,
                     "virtual void setDayLength( F32 seconds )", "");
ENGINE_SCRIPT_METHOD(TimeOfDay, animate, timeOfDayAnimate,
                     "virtual void animate( F32 elevation, F32 degreesPerSecond )", "");

ENGINE_EXPORT_CREATE(TimeOfDay);
ENGINE_EXPORT_STATIC_GET_TYPE(TimeOfDay);
