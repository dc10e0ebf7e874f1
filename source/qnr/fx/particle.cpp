// The particle datablock: fields, validation, the client's texture and
// animation tables, the network form and the particle set-up at ejection.
#include "qnr/fx/particle.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/typeValidators.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"

namespace
{
// Settings enter through the script fields or through unpackData, and onAdd checks them,
// correcting some and refusing the datablock over others. The limits it enforces are also what the
// packed form relies on, since packData scales several values into fixed bit widths and unpackData
// must read them back in the same order. On a client, preload turns the texture name, tiling and
// frame text into a texture handle, a list of tile indices and a grid of corner coordinates.
// prepareParticle then reads the motion, lifetime and spin settings for each ejected particle, and
// depends on the lifetime and variance relation that onAdd establishes.
constexpr const char* kParticleDataDoc =
    "@brief Contains information for how specific particles should look and react including particle "
    "colors, particle imagemap, acceleration value for individual particles and spin information.\n\n"
    "@ingroup FX\n";

// These four ranges match the scaling in packData: drag is divided by 5, gravity by 10, inherited
// velocity is taken as 0 to 1, and spin is shifted by 1000. Widening a range here without changing
// the scale there would overflow the packed bits.
FRangeValidator gParticleDragValidator(0.0f, 5.0f);
FRangeValidator gParticleGravityValidator(-10.0f, 10.0f);
FRangeValidator gParticleInheritValidator(0.0f, 1.0f);
FRangeValidator gParticleSpinValidator(-1000.0f, 1000.0f);

// Gives the warnings a printable name: an object without one may yield a null pointer, which must
// not reach a %s format.
const char* particleDataName(const SimObject* object)
{
    const char* name = object->getName().c_str();
    return name ? name : "";
}

/// The keys' setters: with an index the value is clamped into [low, high]
/// and stored at that element; without one it is stored in the first element
/// only when it lies inside the range.
bool setParticleKey(float* keys, const char* index, const char* data, float low, float high)
{
    // Text that is not a number reads as 0, and null data is treated as empty text, so both act as
    // the value 0.
    const float value = static_cast<float>(std::strtod(data ? data : "", nullptr));
    if (index)
    {
        // For sizes, index "2" with "80" stores 50 in sizes[2], while "80" without an index
        // changes nothing. An index outside 0 to 3 is ignored, which keeps the write inside the
        // array.
        const long i = std::strtol(index, nullptr, 10);
        if (i >= 0 && i < static_cast<long>(ParticleData::KeyCount))
            keys[i] = std::clamp(value, low, high);
    }
    else if (value >= low && value <= high)
        keys[0] = value;
    // The result is false whether or not a value was stored, so it says nothing about success.
    return false;
}

bool setParticleSizes(void* object, const char* index, const char* data)
{
    // The upper bound must stay equal to kMaxSize, by which packData divides to fit a size into
    // its bits.
    return setParticleKey(static_cast<ParticleData*>(object)->sizes, index, data, 0.0f, 50.0f);
}

bool setParticleTimes(void* object, const char* index, const char* data)
{
    return setParticleKey(static_cast<ParticleData*>(object)->times, index, data, 0.0f, 1.0f);
}

/// A decimal integer as atoi reads it, held to 32 bits.
long long frameNumber(const std::string& text)
{
    // strtoll itself saturates on overlong digits, and the clamp then bounds the span of a range,
    // so countFrames can add it up in 64 bits without overflow. Text without leading digits gives
    // 0.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return std::clamp<long long>(value, INT32_MIN, INT32_MAX);
}

bool isFrameSeparator(char c)
{
    // Only blanks and tabs split tokens. A comma does not: "1,2" is one token and reads as frame
    // 1.
    return c == ' ' || c == '\t';
}

/// Calls visit(start, end) for every token of a frame list: a range
/// "start-end" or a single frame (start = end). visit returns false to stop.
template <class Visit>
void forEachFrameToken(const char* frames, Visit&& visit)
{
    const char* cursor = frames ? frames : "";
    while (*cursor)
    {
        while (isFrameSeparator(*cursor))
            ++cursor;
        const char* begin = cursor;
        while (*cursor && !isFrameSeparator(*cursor))
            ++cursor;
        // Reached when only separators were left, so trailing blanks do not produce an extra frame
        // 0.
        if (begin == cursor)
            break;
        const std::string token(begin, cursor);
        // The first dash splits the token, so a leading minus is taken as a range sign: "-5" has
        // an empty left side and becomes the range 0 to 5.
        const std::size_t dash = token.find('-');
        long long start = 0;
        long long end = 0;
        if (dash != std::string::npos)
        {
            start = frameNumber(token.substr(0, dash));
            end = frameNumber(token.substr(dash + 1));
        }
        else
            start = end = frameNumber(token);
        if (!visit(start, end))
            return;
    }
}

// Quantisations of the network form.
constexpr std::int32_t kDragBits = 10;
// Each width is tied to a literal multiplier in packData and unpackData, 2^bits - 1: 12 bits go
// with 4095, 9 with 511, 7 with 127, 14 with 16383 and 8 with 255. Change them together.
constexpr std::int32_t kGravityBits = 12;
constexpr std::int32_t kInheritBits = 9;
// Spin is sent as a shifted whole number from 0 to 2000, which fits the 0 to 2047 that 11 bits can
// hold.
constexpr std::int32_t kSpinBits = 11;
constexpr std::int32_t kChannelBits = 7;
constexpr std::int32_t kSizeBits = 14;
constexpr std::int32_t kTimeBits = 8;
constexpr float kMaxSize = 50.0f;
} // namespace

// Passed by address to the console type object just below; -1 is its value until an id is written
// through that pointer.
std::int32_t TypeParticleDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ParticleData> gTypeParticleDataRef(&TypeParticleDataRef, "TypeParticleDataRef");
} // namespace

ConcreteClassRep<ParticleData> ParticleData::sClassRep("ParticleData", "TypeParticleData",
                                                       &SimDataBlock::sClassRep, "", kParticleDataDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ParticleData::staticGetType()
{
    // Built on the first call, which also obtains the parent's type information at that moment, so
    // neither depends on the order in which static objects are initialised.
    static EngineAPI::Lasting<EngineClassTypeInfo<ParticleData, _Private::_ConcreteClassBase<ParticleData>>>
        sType("ParticleData", &EngineExportScope::root(), kParticleDataDoc, SimDataBlock::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ParticleData::getType() const
{
    return staticGetType();
}

ParticleData::ParticleData()
{
    // The corner order matters to preload: 0 to 1 is walked as the left edge and 3 to 2 as the
    // right edge. The defaults cover the whole texture once.
    textureCoords[0] = Point2F(0.0f, 0.0f);
    textureCoords[1] = Point2F(0.0f, 1.0f);
    textureCoords[2] = Point2F(1.0f, 1.0f);
    textureCoords[3] = Point2F(1.0f, 0.0f);
    // Ascending times ending at exactly 1 satisfy the ordering check in onAdd, and make packData
    // send all four keys, since none of the first three reaches 1.
    constexpr float kDefaultTimes[KeyCount] = {0.0f, 0.33f, 0.66f, 1.0f};
    for (std::uint32_t i = 0; i < KeyCount; ++i)
    {
        colors[i] = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        sizes[i] = 1.0f;
        times[i] = kDefaultTimes[i];
    }
}

ParticleData::~ParticleData() = default;

void ParticleData::initPersistFields()
{
    using F = ParticleData;
    addValidatedField("dragCoefficient", TypeF32, fieldOffset(&F::dragCoefficient), &gParticleDragValidator,
                      "Particle physics drag amount.");
    addTypedField("windCoefficient", TypeF32, fieldOffset(&F::windCoefficient),
                  "Strength of wind on the particles.");
    addValidatedField("gravityCoefficient", TypeF32, fieldOffset(&F::gravityCoefficient),
                      &gParticleGravityValidator, "Strength of gravity on the particles.");
    addValidatedField("inheritedVelFactor", TypeF32, fieldOffset(&F::inheritedVelFactor),
                      &gParticleInheritValidator,
                      "Amount of emitter velocity to add to particle initial velocity.");
    addTypedField("constantAcceleration", TypeF32, fieldOffset(&F::constantAcceleration),
                  "Constant acceleration to apply to this particle.");
    addTypedField("lifetimeMS", TypeS32, fieldOffset(&F::lifetimeMS),
                  "Time in milliseconds before this particle is destroyed.");
    addTypedField("lifetimeVarianceMS", TypeS32, fieldOffset(&F::lifetimeVarianceMS),
                  "Variance in lifetime of particle, from 0 - lifetimeMS.");
    // Has no range validator, unlike the two random spin limits; its range of -1000 to 1000 is
    // checked in onAdd.
    addTypedField("spinSpeed", TypeF32, fieldOffset(&F::spinSpeed), "Speed at which to spin the particle.");
    addValidatedField("spinRandomMin", TypeF32, fieldOffset(&F::spinRandomMin), &gParticleSpinValidator,
                      "Minimum allowed spin speed of this particle, between -1000 and spinRandomMax.");
    addValidatedField("spinRandomMax", TypeF32, fieldOffset(&F::spinRandomMax), &gParticleSpinValidator,
                      "Maximum allowed spin speed of this particle, between spinRandomMin and 1000.");
    addTypedField("useInvAlpha", TypeBool, fieldOffset(&F::useInvAlpha),
                  "Controls how particles blend with the scene: true blends normally, false additively.");
    addTypedField("animateTexture", TypeBool, fieldOffset(&F::animateTexture),
                  "If true, allow the particle texture to be an animated sprite.");
    addTypedField("framesPerSec", TypeS32, fieldOffset(&F::framesPerSec),
                  "If animateTexture is true, this defines the frames per second of the sprite animation.");
    addTypedField("textureCoords", TypePoint2F, fieldOffset(&F::textureCoords), KeyCount,
                  "4 element array defining the UV coords into textureName to use for this particle.");
    addTypedField("animTexTiling", TypePoint2I, fieldOffset(&F::animTexTiling),
                  "The number of frames, in rows and columns stored in textureName (when animateTexture is "
                  "true).");
    addTypedField("animTexFrames", TypeString, fieldOffset(&F::animTexFrames),
                  "A list of frames and/or frame ranges to use for particle animation if animateTexture is "
                  "true.");
    addTypedField("textureName", TypeString, fieldOffset(&F::textureName),
                  "Texture file to use for this particle.");
    // Both script names address the same member, so whichever is assigned last decides the
    // texture.
    addTypedField("animTexName", TypeString, fieldOffset(&F::textureName),
                  "@brief Texture file to use for this particle if animateTexture is true.\n\n"
                  "Deprecated. Use textureName instead.");
    addTypedField("colors", TypeColorF, fieldOffset(&F::colors), KeyCount,
                  "Particle RGBA color keyframe values.");
    // Sizes and times go through their own setters, so an indexed assignment is clamped when it is
    // made and not first in onAdd.
    addGuardedField("sizes", TypeF32, fieldOffset(&F::sizes), &setParticleSizes, nullptr, nullptr, KeyCount,
                    "Particle size keyframe values, from 0 to 50.");
    addGuardedField("times", TypeF32, fieldOffset(&F::times), &setParticleTimes, nullptr, nullptr, KeyCount,
                    "Time keys used with the colors and sizes keyframes, from 0 to 1.");
    Parent::registerFields();
}

std::uint64_t ParticleData::countFrames(const char* frames, std::uint64_t limit)
{
    std::uint64_t count = 0;
    forEachFrameToken(frames,
                      [&](long long start, long long end)
                      {
                          // Ranges include both ends and may run downwards: "0-3 7 5-4" counts 4 +
                          // 1 + 2 = 7 frames.
                          count += static_cast<std::uint64_t>(start <= end ? end - start : start - end) + 1;
                          // The limit is tested after a whole token has been added, so one long
                          // range can take the result far past it. Callers should compare the
                          // result with the limit and not treat it as an exact total.
                          return count <= limit;
                      });
    return count;
}

bool ParticleData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    const char* name = particleDataName(this);

    if (dragCoefficient < 0.0f)
    {
        Con::warnLine("ParticleData(%s) drag coeff less than 0", name);
        dragCoefficient = 0.0f;
    }
    // Must come before the variance check, which derives its cap from the lifetime. A lifetime of
    // 0 with a variance of 500 ends as 1 and 0.
    if (lifetimeMS < 1)
    {
        Con::warnLine("ParticleData(%s) lifetime < 1 ms", name);
        lifetimeMS = 1;
    }
    // Keeps lifetime minus variance at 1 ms or more. prepareParticle works in unsigned numbers,
    // where a larger variance could wrap a short life into an enormous one.
    if (lifetimeVarianceMS >= lifetimeMS)
    {
        Con::warnLine("ParticleData(%s) lifetimeVariance >= lifetime", name);
        lifetimeVarianceMS = lifetimeMS - 1;
    }
    // From here on bad spin and frame-rate values refuse the datablock, while the checks above
    // repair the value and go on.
    if (spinSpeed > 1000.0f || spinSpeed < -1000.0f)
    {
        Con::warnLine("ParticleData(%s) spinSpeed invalid", name);
        return false;
    }
    if (spinRandomMin > 1000.0f || spinRandomMin < -1000.0f)
    {
        Con::warnLine("ParticleData(%s) spinRandomMin invalid", name);
        return false;
    }
    // Tested before the upper limit's own range, so a minimum of 0 with a maximum of -2000 is
    // reported as a wrong order.
    if (spinRandomMin > spinRandomMax)
    {
        Con::warnLine("ParticleData(%s) spinRandomMin greater than spinRandomMax", name);
        return false;
    }
    if (spinRandomMax > 1000.0f || spinRandomMax < -1000.0f)
    {
        Con::warnLine("ParticleData(%s) spinRandomMax invalid", name);
        return false;
    }
    // The cast turns a negative rate into a huge number, so one comparison refuses both ends. 255
    // is the largest rate the 8 bits in packData can carry.
    if (static_cast<std::uint32_t>(framesPerSec) > 255)
    {
        Con::warnLine("ParticleData(%s) framesPerSec > 255, too high", name);
        return false;
    }

    // The first key is pinned to the start of life without a warning, whatever the script set.
    times[0] = 0.0f;
    // Each late key is raised to its predecessor, so one forward pass is enough: 0, 0.5, 0.3, 1
    // becomes 0, 0.5, 0.5, 1.
    for (std::uint32_t i = 1; i < KeyCount; ++i)
        if (times[i - 1] > times[i])
        {
            Con::warnLine("ParticleData(%s) times[%u] < times[%u]", name, i, i - 1);
            times[i] = times[i - 1];
        }

    // Tiling and frame text are not checked for a still texture, so leftover animation settings do
    // not refuse it.
    if (!animateTexture)
        return true;
    if (animTexTiling.x <= 0 || animTexTiling.y <= 0)
    {
        Con::warnLine("ParticleData(%s) bad value(s) for animTexTiling [%d or %d <= 0], invalid datablock",
                      name, animTexTiling.x, animTexTiling.y);
        return false;
    }
    // In 64 bits: 65,536 x 65,536 would wrap to 0 in 32.
    if (static_cast<std::int64_t>(animTexTiling.x) * animTexTiling.y > MaxTiles)
    {
        Con::warnLine("ParticleData(%s) bad values for animTexTiling [%d*%d > %d], invalid datablock", name,
                      animTexTiling.x, animTexTiling.y, MaxTiles);
        return false;
    }
    const char* frames = animTexFrames.c_str();
    if (!frames || !frames[0])
    {
        Con::warnLine("ParticleData(%s) no animTexFrames, invalid datablock", name);
        return false;
    }
    // 255 characters plus the terminator exactly fill the 256-byte buffer that unpackData reads
    // this text into.
    if (std::strlen(frames) > 255)
    {
        Con::errorLine("ParticleData(%s) animTexFrames string too long [> 255 chars]", name);
        return false;
    }
    // The drawing looks frames up modulo the frame count, so it needs one;
    // and a short text can name billions of frames.
    const std::uint64_t count = countFrames(frames, MaxFrames);
    // Text made only of blanks passes the empty test above but yields no token, so it is caught
    // here.
    if (count == 0)
    {
        Con::warnLine("ParticleData(%s) animTexFrames holds no frame, invalid datablock", name);
        return false;
    }
    if (count > MaxFrames)
    {
        Con::warnLine("ParticleData(%s) animTexFrames expands to more than %u frames, invalid datablock",
                      name, MaxFrames);
        return false;
    }
    return true;
}

bool ParticleData::loadTexture(const char* caller, std::int32_t line)
{
    char description[128];
    // The caller and line only label the texture's description; they have no influence on which
    // file is loaded.
    std::snprintf(description, sizeof(description), "%s() - textureHandle (line %d)", caller, line);
    // Without a graphics device this fails before the handle is touched, and preload and reload
    // then report it as a missing texture.
    if (!GFXDevice::get())
        return false;
    return textureHandle.setFromFile(textureName.c_str(), &GFXDefaultStaticDiffuseProfile, description) &&
           !textureHandle.isNull();
}

bool ParticleData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    if (server)
        return true;

    bool textureFailed = false;
    // An empty name is not an error: the datablock simply has no texture to load.
    if (textureName.c_str() && textureName.c_str()[0] && !loadTexture("ParticleData::preload", 491))
    {
        char text[320];
        std::snprintf(text, sizeof(text), "Missing particle texture: %s", textureName.c_str());
        errorText = text;
        textureFailed = true;
    }

    const std::int64_t tilesX = animTexTiling.x;
    const std::int64_t tilesY = animTexTiling.y;
    // Tables only for a tiling and frame list onAdd would accept.
    if (animateTexture && tilesX > 0 && tilesY > 0 && tilesX * tilesY <= MaxTiles &&
        countFrames(animTexFrames.c_str(), MaxFrames) <= MaxFrames)
    {
        // At most 256 after the test above, so every remainder stored below lies in 0 to 255 and
        // fits a byte.
        const auto tiles = static_cast<std::uint32_t>(tilesX * tilesY);
        // Both tables are cleared before filling, so a repeated preload replaces them instead of
        // appending.
        frameList.clear();
        forEachFrameToken(animTexFrames.c_str(),
                          [&](long long start, long long end)
                          {
                              const long long step = end < start ? -1 : 1;
                              // The end test sits at the bottom of the loop so that both ends are
                              // included and a single frame runs once: "5-3" gives 5, 4, 3.
                              for (long long frame = start;; frame += step)
                              {
                                  // Frames beyond the tiling wrap around: with 4 x 4 tiles, frame
                                  // 20 becomes tile 4.
                                  frameList.push_back(
                                      static_cast<std::uint8_t>(static_cast<std::uint32_t>(frame) % tiles));
                                  if (frame == end)
                                      break;
                              }
                              return true;
                          });

        tileUVs.clear();
        // A tiling of 4 x 2 needs 5 x 3 = 15 corners. The tile in column c of row r starts at
        // index r * (tilesX + 1) + c, and neighbouring tiles share corners.
        tileUVs.reserve(static_cast<std::size_t>((tilesX + 1) * (tilesY + 1)));
        // The grid is interpolated between the two side edges, so flipped, rotated or partial
        // texture coordinates carry over to the tiles. With the default corners and 2 rows, each
        // step is (0, 0.5).
        const Point2F leftStep = (textureCoords[1] - textureCoords[0]) / static_cast<float>(tilesY);
        const Point2F rightStep = (textureCoords[2] - textureCoords[3]) / static_cast<float>(tilesY);
        Point2F left = textureCoords[0];
        Point2F right = textureCoords[3];
        for (std::int64_t j = 0; j <= tilesY; ++j)
        {
            // Recomputed for each row, because the distance between the edges changes when the
            // four corners do not form a parallelogram.
            const Point2F step = (right - left) / static_cast<float>(tilesX);
            Point2F point = left;
            for (std::int64_t k = 0; k <= tilesX; ++k)
            {
                tileUVs.push_back(point);
                point += step;
            }
            left += leftStep;
            right += rightStep;
        }
        // Set together with the list it describes; when the tables are not built, it keeps its
        // earlier value, initially 1.
        frameCount = static_cast<std::uint32_t>(frameList.size());
    }
    return !textureFailed;
}

// Refreshes the texture only. Changes to the tiling, frame text or texture coordinates need
// preload to rebuild the tables.
bool ParticleData::reload(char errorText[256])
{
    if (!textureName.c_str() || !textureName.c_str()[0])
        return true;
    if (loadTexture("ParticleData::reload", 616))
        return true;
    std::snprintf(errorText, 256, "Missing particle texture: %s", textureName.c_str());
    return false;
}

void ParticleData::prepareParticle(Particle* particle, const Point3F& inheritVelocity) const
{
    // The method leaves the datablock unchanged, but the particle record holds a non-const
    // pointer, hence the cast.
    particle->data = const_cast<ParticleData*>(this);
    // Must precede the next line, so that the acceleration is scaled from the combined velocity.
    // An ejection speed of 2 plus an emitter speed of 4 at factor 0.5 gives 4; a
    // constantAcceleration of -0.5 then gives -2.
    particle->velocity += inheritVelocity * inheritedVelFactor;
    particle->acceleration = particle->velocity * constantAcceleration;
    std::uint32_t life = static_cast<std::uint32_t>(lifetimeMS);
    if (lifetimeVarianceMS != 0)
    {
        const auto variance = static_cast<std::uint32_t>(lifetimeVarianceMS);
        // The remainder spans 0 to twice the variance, and subtracting the variance centres it:
        // lifetime 1000 with variance 200 draws 0 to 400 and lives 800 to 1200 ms.
        life += globalRandom.nextInt() % (2 * variance + 1) - variance;
    }
    particle->lifetimeMS = life;
    // spinSpeed scales the drawn rate: limits of -90 and 90 with a draw of 0.75 give 45, and a
    // spinSpeed of 2 makes it 90. This draw follows the optional lifetime draw, so a zero variance
    // shifts the random sequence.
    particle->spinRate =
        (globalRandom.nextFloat() * (spinRandomMax - spinRandomMin) + spinRandomMin) * spinSpeed;
}

// ---- Network form ---------------------------------------------------------------

void ParticleData::packData(BitStream* stream)
{
    // The write order and every flag must mirror unpackData exactly, since the stream carries no
    // field names and one misplaced bit shifts all that follows.
    Parent::packData(stream);
    // The cast truncates, so values come back slightly low: a drag of 1 is sent as 204 and read as
    // about 0.997.
    stream->writeInt(static_cast<std::int32_t>(dragCoefficient / 5.0f * 1023.0f), kDragBits);
    if (stream->writeFlag(windCoefficient != 0.0f))
        stream->write(windCoefficient);
    // The flag keeps zero gravity exact. Scaled, 0 would land on 2047.5, be cut to 2047 and come
    // back as about -0.002.
    if (stream->writeFlag(gravityCoefficient != 0.0f))
        stream->writeInt(static_cast<std::int32_t>((gravityCoefficient / 10.0 + 1.0) * 0.5 * 4095.0),
                         kGravityBits);
    stream->writeInt(static_cast<std::int32_t>(inheritedVelFactor * 511.0f), kInheritBits);
    if (stream->writeFlag(constantAcceleration != 0.0f))
        stream->write(constantAcceleration);
    stream->write(lifetimeMS);
    stream->write(lifetimeVarianceMS);
    // Here the flag is compared with 1, the default that unpackData restores when the flag is
    // clear.
    if (stream->writeFlag(spinSpeed != 1.0f))
        stream->write(spinSpeed);
    if (stream->writeFlag(spinRandomMin != 0.0f || spinRandomMax != 0.0f))
    {
        // Shifting before truncating makes the value non-negative and rounds down: -90.5 is sent
        // as 909 and returns as -91. Equal or ordered limits stay in order.
        stream->writeInt(static_cast<std::int32_t>(spinRandomMin + 1000.0f), kSpinBits);
        stream->writeInt(static_cast<std::int32_t>(spinRandomMax + 1000.0f), kSpinBits);
    }
    stream->writeFlag(useInvAlpha);

    // Finds the first key that reaches the end of life; later keys are not sent. Times of 0, 0.5,
    // 1, 1 give 2, so three keys go out. If none of the first three reaches 1, all four do.
    std::int32_t last = 3;
    for (std::int32_t i = 0; i < 3; ++i)
        if (times[i] >= 1.0f)
        {
            last = i;
            break;
        }
    stream->writeInt(last, 2);
    for (std::int32_t i = 0; i <= last; ++i)
    {
        stream->writeInt(static_cast<std::int32_t>(colors[i].red * 127.0f), kChannelBits);
        stream->writeInt(static_cast<std::int32_t>(colors[i].green * 127.0f), kChannelBits);
        stream->writeInt(static_cast<std::int32_t>(colors[i].blue * 127.0f), kChannelBits);
        stream->writeInt(static_cast<std::int32_t>(colors[i].alpha * 127.0f), kChannelBits);
        stream->writeInt(static_cast<std::int32_t>(sizes[i] / kMaxSize * 16383.0f), kSizeBits);
        // A time of exactly 1 becomes 255 and reads back as exactly 1, so the end key survives the
        // rounding.
        stream->writeInt(static_cast<std::int32_t>(times[i] * 255.0f), kTimeBits);
    }

    if (stream->writeFlag(textureName.c_str() && textureName.c_str()[0]))
        stream->writeString(textureName.c_str());
    // The coordinates go as full values, not scaled ones, so they may lie outside 0 to 1.
    for (const Point2F& coord : textureCoords)
    {
        stream->write(coord.x);
        stream->write(coord.y);
    }
    if (stream->writeFlag(animateTexture))
    {
        if (stream->writeFlag(animTexFrames.c_str() && animTexFrames.c_str()[0]))
            stream->writeString(animTexFrames.c_str());
        stream->write(animTexTiling.x);
        stream->write(animTexTiling.y);
        stream->writeInt(framesPerSec, 8);
    }
}

void ParticleData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    dragCoefficient = static_cast<float>(stream->readInt(kDragBits)) / 1023.0f * 5.0f;
    // Each optional value is reset before its flag is read, so unpacking into a used datablock
    // does not keep an old setting that the sender left out.
    windCoefficient = 0.0f;
    if (stream->readFlag())
        (void)stream->read(&windCoefficient);
    gravityCoefficient = 0.0f;
    if (stream->readFlag())
        gravityCoefficient = static_cast<float>((stream->readInt(kGravityBits) * 2.0 / 4095.0 - 1.0) * 10.0);
    inheritedVelFactor = static_cast<float>(stream->readInt(kInheritBits)) / 511.0f;
    constantAcceleration = 0.0f;
    if (stream->readFlag())
        (void)stream->read(&constantAcceleration);
    (void)stream->read(&lifetimeMS);
    (void)stream->read(&lifetimeVarianceMS);
    spinSpeed = 1.0f;
    if (stream->readFlag())
        (void)stream->read(&spinSpeed);
    spinRandomMin = spinRandomMax = 0.0f;
    if (stream->readFlag())
    {
        // 11 bits can hold up to 2047, which would give 1047 here; onAdd refuses anything above
        // 1000.
        spinRandomMin = static_cast<float>(stream->readInt(kSpinBits) - 1000);
        spinRandomMax = static_cast<float>(stream->readInt(kSpinBits) - 1000);
    }
    useInvAlpha = stream->readFlag();

    // Two bits hold 0 to 3, so the count is 1 to 4 and cannot run past the key arrays.
    const std::int32_t keys = stream->readInt(2) + 1;
    for (std::int32_t i = 0; i < keys; ++i)
    {
        colors[i].red = static_cast<float>(stream->readInt(kChannelBits)) / 127.0f;
        colors[i].green = static_cast<float>(stream->readInt(kChannelBits)) / 127.0f;
        colors[i].blue = static_cast<float>(stream->readInt(kChannelBits)) / 127.0f;
        colors[i].alpha = static_cast<float>(stream->readInt(kChannelBits)) / 127.0f;
        sizes[i] = static_cast<float>(stream->readInt(kSizeBits)) / 16383.0f * kMaxSize;
        times[i] = static_cast<float>(stream->readInt(kTimeBits)) / 255.0f;
    }

    // Shared by both strings below; a name is interned only when its flag is set and the read
    // succeeds, otherwise the field stays at its reset value.
    char text[256] = "";
    textureName = InternedString();
    if (stream->readFlag() && stream->readString(text))
        textureName = StringTable::get().insert(text);
    for (Point2F& coord : textureCoords)
    {
        (void)stream->read(&coord.x);
        (void)stream->read(&coord.y);
    }
    animateTexture = stream->readFlag();
    if (animateTexture)
    {
        animTexFrames = InternedString();
        // Empties the shared buffer so the texture name read above cannot linger in it.
        text[0] = '\0';
        if (stream->readFlag() && stream->readString(text))
            animTexFrames = StringTable::get().insert(text);
        (void)stream->read(&animTexTiling.x);
        (void)stream->read(&animTexTiling.y);
        framesPerSec = stream->readInt(8);
    }
}

// ---- Script interface ------------------------------------------------------------

namespace
{
void particleDataReload(ParticleData* data)
{
    // reload needs somewhere to write its message. The script method returns nothing, so both the
    // message and the result end here.
    char errorText[256] = "";
    (void)data->reload(errorText);
}
} // namespace

ENGINE_SCRIPT_METHOD0(ParticleData, reload, particleDataReload, "void reload()",
                      "Reloads this particle.\n"
                      "@tsexample\n"
                      "// Change the particle's texture in an editor, then\n"
                      "myParticleData.textureName = \"art/particles/spark\";\n"
                      "myParticleData.reload();\n"
                      "@endtsexample\n");
ENGINE_EXPORT_CREATE(ParticleData);
ENGINE_EXPORT_STATIC_GET_TYPE(ParticleData);
