// The light animation datablock: fields, key evaluation, the network form.
#include "qnr/lights/lightAnimData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "core/stream/bitStream.h"
#include "lighting/lightManager.h"

namespace
{
constexpr const char* kLightAnimDataDoc =
    "@brief A datablock which defines and performs light animation, such as rotation, brightness "
    "fade, and colorization.\n\n@ingroup Lighting\n";

// Time scales strictly between minus and plus this value count as standing still. A one-letter
// string gives exactly 0, since it has no interval between letters to run through.
constexpr float kIdleScale = 0.000001f;
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

bool isIdle(float timeScale)
{
    return timeScale > -kIdleScale && timeScale < kIdleScale;
}

/// The letter's step from "A" (upper-cased as the C locale does).
int keyValue(char key)
{
    // The cast matters because toupper is undefined for negative values, which a plain char above
    // 127 can be. "a" and "A" both give 0 and "Z" gives 25; other characters fall outside that
    // range, for example "0" gives 48 - 65 = -17, and the value is then extrapolated beyond A.
    return std::toupper(static_cast<unsigned char>(key)) - 'A';
}

// Field registration takes one byte offset from the start of the object, so the channel's place in
// its owner and the member's place in the channel are added up.
template <class Owner, class Channel>
std::int32_t channelOffset(Channel Owner::*channel, std::size_t member)
{
    return fieldOffset(channel) + static_cast<std::int32_t>(member);
}
} // namespace

std::int32_t TypeLightAnimDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<LightAnimData> gTypeLightAnimDataRef(&TypeLightAnimDataRef,
                                                                 "TypeLightAnimDataRef");
} // namespace

ConcreteClassRep<LightAnimData> LightAnimData::sClassRep("LightAnimData", "TypeLightAnimData",
                                                         &SimDataBlock::sClassRep, "", kLightAnimDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

const EngineTypeInfo* LightAnimData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<LightAnimData, _Private::_ConcreteClassBase<LightAnimData>>>
        sType("LightAnimData", &EngineExportScope::root(), kLightAnimDataDoc, SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* LightAnimData::getType() const
{
    return staticGetType();
}

// ---- Channels ----------------------------------------------------------------

template <std::uint32_t Count>
void LightAnimData::AnimChannel<Count>::updateKey()
{
    for (std::uint32_t i = 0; i < Count; ++i)
    {
        // Both derived values are cleared first, so a component with no keys or no usable period
        // ends up with a scale of 0, which evaluate skips.
        keyLength[i] = 0;
        timeScale[i] = 0.0f;
        const char* text = keys[i].c_str();
        // The comparison with 0 also turns away a period that is not a number, and the length is
        // at least 1 from here on, so the subtraction below cannot wrap around.
        if (text && *text && period[i] > 0.0f && std::isfinite(period[i]))
        {
            keyLength[i] = static_cast<std::uint32_t>(std::strlen(text));
            // Letters are joined by one interval fewer than there are letters: "AZA" over a period
            // of 2 gives (3 - 1) / 2 = 1 letter per second. The last letter is thus reached just
            // as the period ends and time wraps to the first.
            const float scale = static_cast<float>(keyLength[i] - 1) / period[i];
            // A period too short for a float scale animates nothing.
            timeScale[i] = std::isfinite(scale) ? scale : 0.0f;
        }
    }
}

// Components that are skipped keep whatever the caller put into out, so callers fill it with their
// base values first.
template <std::uint32_t Count>
bool LightAnimData::AnimChannel<Count>::evaluate(double time, float* out, float multiplier) const
{
    bool animated = false;
    for (std::uint32_t i = 0; i < Count; ++i)
    {
        // Tests the period again because the field can have changed since updateKey ran, and fmod
        // below needs a divisor above 0. The negated form also catches a period that is not a
        // number.
        if (isIdle(timeScale[i]) || !(period[i] > 0.0f))
            continue;
        // Read only within the string as it is now, whatever was derived.
        const char* text = keys[i].c_str();
        const std::size_t length = text ? std::min<std::size_t>(std::strlen(text), keyLength[i]) : 0;
        if (length == 0)
            continue;
        // fmod keeps the sign of the time, so a negative remainder is moved up by one period: -0.5
        // with a period of 2 becomes 1.5. Working in double keeps fractions of a second exact
        // enough when the simulation time is large.
        double wrapped = std::fmod(time, double(period[i]));
        if (wrapped < 0.0)
            wrapped += period[i];
        // The position within the string, counted in letters; its whole part picks the letter and
        // its fraction the way to the next one.
        const double s = wrapped * timeScale[i];
        // A time that is not a number (or a scale that overflows it) picks
        // no key: the index below must come from a finite value.
        if (!std::isfinite(s) || s < 0.0)
            continue;
        const std::size_t last = length - 1;
        // Both indices are held to the last letter, as rounding or a string shortened since
        // updateKey could carry them past it. On a whole position floor and ceil agree, so nothing
        // is blended.
        const std::size_t from = std::min<std::size_t>(static_cast<std::size_t>(std::floor(s)), last);
        const std::size_t to = std::min<std::size_t>(static_cast<std::size_t>(std::ceil(s)), last);
        const float kFrom = static_cast<float>(keyValue(text[from]));
        const float kTo = static_cast<float>(keyValue(text[to]));
        // "A" to "Z" spans 25 steps. With "AZA", a period of 2, values 0 and 10 and time 0.5, the
        // position is 0.5 and a step is 0.4: smoothing gives (0 + 25 * 0.5) * 0.4 = 5, while
        // without it the value stays at 0 until "Z" is reached.
        const float step = (valueZ[i] - valueA[i]) / 25.0f;
        if (smooth[i])
            out[i] = (valueA[i] + (kFrom + (kTo - kFrom) * static_cast<float>(s - double(from))) * step) *
                     multiplier;
        else
            out[i] = (valueA[i] + kFrom * step) * multiplier;
        animated = true;
    }
    return animated;
}

template <std::uint32_t Count>
void LightAnimData::AnimChannel<Count>::pack(BitStream* stream) const
{
    for (std::uint32_t i = 0; i < Count; ++i)
    {
        // The order here must match unpack. The key lengths and time scales are not written, since
        // updateKey derives them from these values.
        stream->write(valueA[i]);
        stream->write(valueZ[i]);
        stream->write(period[i]);
        stream->writeString(keys[i].c_str() ? keys[i].c_str() : "");
    }
}

template <std::uint32_t Count>
bool LightAnimData::AnimChannel<Count>::unpack(BitStream* stream)
{
    // Everything is read into locals and copied only after the last component has arrived, which
    // is what leaves the channel unchanged when the stream runs short.
    float a[Count], z[Count], p[Count];
    InternedString k[Count];
    for (std::uint32_t i = 0; i < Count; ++i)
    {
        if (!stream->read(&a[i]) || !stream->read(&z[i]) || !stream->read(&p[i]))
            return false;
        char text[256];
        if (!stream->readString(text))
            return false;
        k[i] = StringTable::get().insert(text);
    }
    for (std::uint32_t i = 0; i < Count; ++i)
    {
        valueA[i] = a[i];
        valueZ[i] = z[i];
        period[i] = p[i];
        keys[i] = k[i];
    }
    return true;
}

// The channel's member templates are defined in this source file, so the two sizes the datablock
// uses are instantiated here for code elsewhere to link against.
template struct LightAnimData::AnimChannel<1>;
template struct LightAnimData::AnimChannel<3>;

// ---- The datablock -----------------------------------------------------------

void LightAnimData::initPersistFields()
{
    using Channel3 = AnimChannel<3>;
    using Channel1 = AnimChannel<1>;
    // One row for each three-component channel; the script names are the prefix plus a suffix, so
    // "rot" and "Keys" make "rotKeys".
    struct Group
    {
        const char* name;
        const char* prefix;
        Channel3 LightAnimData::*channel;
    };
    const Group groups[] = {{"Offset", "offset", &LightAnimData::mOffset},
                            {"Rotation", "rot", &LightAnimData::mRot},
                            {"Color", "color", &LightAnimData::mColor}};
    for (const Group& group : groups)
    {
        beginFieldGroup(group.name);
        const String prefix(group.prefix);
        const auto add = [&](const char* suffix, std::int32_t type, std::size_t member, const char* doc)
        {
            const String name = prefix + suffix;
            // The name is interned because the String it was built in ends with this call. The 3
            // registers the field as an array with one element per component.
            addTypedField(StringTable::get().insert(name.c_str()), type, channelOffset(group.channel, member),
                          3, doc);
        };
        add("A", TypeF32, offsetof(Channel3, valueA), "The value of the A key in the keyframe sequence.");
        add("Z", TypeF32, offsetof(Channel3, valueZ), "The value of the Z key in the keyframe sequence.");
        add("Period", TypeF32, offsetof(Channel3, period), "The animation time for keyframe sequence.");
        add("Keys", TypeString, offsetof(Channel3, keys),
            "The keyframe sequence encoded into a string where characters from A to Z define a position "
            "between the two animation values.");
        add("Smooth", TypeBool, offsetof(Channel3, smooth),
            "If true the transition between keyframes will be smooth.");
        endFieldGroup(group.name);
    }
    beginFieldGroup("Brightness");
    // Brightness has a single component, so its fields are registered one by one without an
    // element count.
    const auto brightness = [](std::size_t member)
    { return channelOffset(&LightAnimData::mBrightness, member); };
    addTypedField("brightnessA", TypeF32, brightness(offsetof(Channel1, valueA)),
                  "The value of the A key in the keyframe sequence.");
    addTypedField("brightnessZ", TypeF32, brightness(offsetof(Channel1, valueZ)),
                  "The value of the Z key in the keyframe sequence.");
    addTypedField("brightnessPeriod", TypeF32, brightness(offsetof(Channel1, period)),
                  "The animation time for keyframe sequence.");
    addTypedField("brightnessKeys", TypeString, brightness(offsetof(Channel1, keys)),
                  "The keyframe sequence encoded into a string where characters from A to Z define a "
                  "position between the two animation values.");
    addTypedField("brightnessSmooth", TypeBool, brightness(offsetof(Channel1, smooth)),
                  "If true the transition between keyframes will be smooth.");
    endFieldGroup("Brightness");
    Parent::registerFields();
}

// Has to run after any change to keys or periods, because evaluate works from the derived lengths
// and scales; preload and inspectPostApply both call it.
void LightAnimData::updateKeys()
{
    mOffset.updateKey();
    mRot.updateKey();
    mColor.updateKey();
    mBrightness.updateKey();
}

bool LightAnimData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    updateKeys();
    return true;
}

void LightAnimData::inspectPostApply()
{
    Parent::inspectPostApply();
    updateKeys();
}

void LightAnimData::packData(BitStream* stream)
{
    // unpackData reads the channels in this same order, and stops at the first one that is cut
    // short.
    mOffset.pack(stream);
    mRot.pack(stream);
    mColor.pack(stream);
    mBrightness.pack(stream);
}

void LightAnimData::unpackData(BitStream* stream)
{
    // Each channel is taken whole or not at all.
    (void)(mOffset.unpack(stream) && mRot.unpack(stream) && mColor.unpack(stream) &&
           mBrightness.unpack(stream));
}

void LightAnimData::animate(LightInfo* light, const LightAnimationState* state)
{
    animateAt(static_cast<double>(Sim::getCurrentTime()), light, state);
}

void LightAnimData::animateAt(double simTimeMs, LightInfo* light, const LightAnimationState* state) const
{
    if (!light || !state)
        return;
    // Works on copies of the base values, so the state is left as it was and each frame starts
    // afresh instead of adding to the last result.
    MatrixF transform = state->transform;
    ColorF color = state->color;
    float brightness = state->brightness;
    if (state->animationPeriod > 0.0f)
    {
        // Milliseconds become seconds, are divided by the playback period and shifted by the
        // phase: 3000 ms with a period of 2 and a phase of 1 gives 3 / 2 + 1 = 2.5. Each component
        // then wraps this time by its own period.
        const double time = simTimeMs * 0.001 / state->animationPeriod + state->animationPhase;
        float euler[3] = {0.0f, 0.0f, 0.0f};
        if (mRot.evaluate(time, euler, 1.0f))
        {
            // The rotation keys are in degrees, while the matrix is built from radians.
            const Point3F radians(float(euler[0] * kDegToRad), float(euler[1] * kDegToRad),
                                  float(euler[2] * kDegToRad));
            transform.mul(MatrixF(radians));
        }
        float offset[3] = {0.0f, 0.0f, 0.0f};
        // The offset is added to the position itself, so it is not turned by the rotation applied
        // above.
        if (mOffset.evaluate(time, offset, 1.0f))
            transform.setPosition(transform.getPosition() + Point3F(offset[0], offset[1], offset[2]));
        // Starts from the base colour so that a component without animation keeps it; alpha is not
        // animated.
        float rgb[3] = {color.red, color.green, color.blue};
        mColor.evaluate(time, rgb, state->color.red);
        color.red = rgb[0];
        color.green = rgb[1];
        color.blue = rgb[2];
        // The channel's result is a factor on the base: with a base brightness of 2, a key value
        // of 0.5 gives 1.
        if (!isIdle(mBrightness.timeScale[0]))
            mBrightness.evaluate(time, &brightness, state->brightness);
    }
    // All three are written even when nothing animated, so the light returns to its base values
    // once the playback period is 0 or less.
    light->setTransform(transform);
    light->setColor(color);
    light->setBrightness(brightness);
}

ENGINE_EXPORT_CREATE(LightAnimData);
ENGINE_EXPORT_STATIC_GET_TYPE(LightAnimData);
