// The particle emitter datablock: fields, validation, the particle list by
// name and by id, the client's texture and shared index buffer, and the
// network form.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/typeValidators.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "math/mathTypes.h"
#include "qnr/fx/particleEmitter.h"
#include "sim/netConnection.h"

namespace
{
// Holds the settings emitters read, repairs out-of-range values and carries them from server to
// client. Where the particles text is present, onAdd turns it into matching lists of pointers and
// ids, and packData sends the ids. A client receives them through unpackData, passes onAdd without
// a name lookup, and has preload turn them back into pointers. preload then settles the blend
// style and, on a client, loads the texture and sizes the index buffer; that size depends on
// particle lifetimes, so it must follow the lookup. Emitters of one datablock share poolSize and
// indexBuffer, and a growing emitter enlarges both.
constexpr const char* kParticleEmitterDataDoc =
    "@brief Defines particle emission properties such as ejection angle, period and velocity for a "
    "ParticleEmitter.\n\n@ingroup FX\n";

// These upper bounds match the bit widths of the network form further down, so change them
// together. Eleven bits end at 2047; 655.35 becomes 65535 hundredths, the most 16 bits hold;
// 163.83 becomes 16383, the most 14 bits hold.
IRangeValidator gEmitterPeriodValidator(1, 2047);
IRangeValidator gEmitterPeriodVarianceValidator(0, 2047);
FRangeValidator gEmitterVelocityValidator(0.0f, 655.35f);
FRangeValidator gEmitterVelocityVarianceValidator(0.0f, 163.83f);
FRangeValidator gEmitterOffsetValidator(0.0f, 655.35f);
FRangeValidator gEmitterThetaValidator(0.0f, 180.0f);
FRangeValidator gEmitterPhiValidator(0.0f, 360.0f);

// Names fixed by script files.
constexpr EnumTable::Value kParticleBlendStyleValues[] = {
    {ParticleBlendNormal, "NORMAL", "No blending style."},
    {ParticleBlendAdditive, "ADDITIVE",
     "Adds the color of the pixel to the frame buffer with full alpha for each pixel."},
    {ParticleBlendSubtractive, "SUBTRACTIVE",
     "Subtractive Blending. Reverses the color model, causing dark colors to have a stronger visual effect."},
    {ParticleBlendPremultAlpha, "PREMULTALPHA",
     "Color blends with the colors of the imagemap rather than the alpha."},
};
// The count must equal the number of rows above. ParticleBlendUndefined has no row and therefore
// no script name.
constexpr EnumTable kParticleBlendStyleTable{4, kParticleBlendStyleValues};

const char* emitterDataName(const SimObject* object)
{
    // An unnamed object can give a null pointer here, which must not reach the %s of the log
    // calls.
    const char* name = object->getName().c_str();
    return name ? name : "";
}

/// Normalises a direction longer than 0.0001; shorter ones stay as given.
bool setEmitterAlignDirection(void* object, const char*, const char* data)
{
    Point3F direction(0.0f, 0.0f, 0.0f);
    // Components that are not given stay 0, so "1 0" reads as (1, 0, 0). Empty or unreadable text
    // gives a zero vector, which the normalisation leaves alone.
    if (std::sscanf(data ? data : "", "%g %g %g", &direction.x, &direction.y, &direction.z) < 1)
        direction = Point3F(0.0f, 0.0f, 0.0f);
    direction.normalizeSafe();
    static_cast<ParticleEmitterData*>(object)->alignDirection = direction;
    return false;
}

// Only space and tab separate names; a line break would stay part of a word and make its lookup
// fail.
bool isParticleSeparator(char c)
{
    return c == ' ' || c == '\t';
}

/// The words of a particles text, each cut to at most 2047 characters.
std::vector<std::string> particleWords(const char* text)
{
    std::vector<std::string> words;
    const char* cursor = text ? text : "";
    while (*cursor)
    {
        while (isParticleSeparator(*cursor))
            ++cursor;
        const char* begin = cursor;
        while (*cursor && !isParticleSeparator(*cursor))
            ++cursor;
        // Trailing separators leave begin equal to cursor, and this test keeps them from adding an
        // empty word. A text of two spaces, A, a tab, B and a space gives A and B.
        if (begin != cursor)
            words.emplace_back(begin, std::min<std::size_t>(static_cast<std::size_t>(cursor - begin), 2047));
    }
    return words;
}

// Quantisation of the network form.
constexpr std::int32_t kPeriodBits = 11;
constexpr std::int32_t kVelocityBits = 16;
constexpr std::int32_t kVelocityVarianceBits = 14;
constexpr std::int32_t kOffsetBits = 16;
// The 181 whole degrees from 0 to 180 need 8 bits, which is why unpackData can read these values
// as a range.
constexpr std::int32_t kThetaBits = 8;
// Four bits reach 15 while the styles end at 4, so unpackData has to check what it reads.
constexpr std::int32_t kBlendBits = 4;

std::int32_t hundredths(float value)
{
    // Truncates, so the client may get slightly less than the server holds: 1.239 is sent as 123
    // and arrives as 1.23.
    return static_cast<std::int32_t>(value * 100.0f);
}
} // namespace

const EngineTypeInfo& engineEnumType(ParticleBlendStyle)
{
    // The unnamed parameter just selects the overload by type. As a function-local static, the
    // info is ready when the console type below asks for it during static initialisation.
    static EngineAPI::Lasting<EngineSimpleTypeInfo<ParticleBlendStyle>> sType(
        "ParticleBlendStyle", &EngineExportScope::root(),
        "The type of visual blending style to apply to the particles.\n@ingroup FX", EngineTypeKindEnum,
        &kParticleBlendStyleTable);
    return *sType;
}

// Both ids are constant-initialised to -1 before the registration objects below are constructed
// with their addresses.
std::int32_t TypeParticleEmitterDataRef = -1;
std::int32_t TypeParticleBlendStyle = -1;

namespace
{
SimObjectRefConsoleBaseType<ParticleEmitterData> gTypeParticleEmitterDataRef(&TypeParticleEmitterDataRef,
                                                                             "TypeParticleEmitterDataRef");
EnumConsoleBaseType gTypeParticleBlendStyle(&TypeParticleBlendStyle, "TypeParticleBlendStyle",
                                            "ParticleBlendStyle", &engineEnumType(ParticleBlendStyle{}));
} // namespace

ConcreteClassRep<ParticleEmitterData>
    ParticleEmitterData::sClassRep("ParticleEmitterData", "TypeParticleEmitterData", &GameBaseData::sClassRep,
                                   "", kParticleEmitterDataDoc, AbstractClassRep::GameGroupMask,
                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ParticleEmitterData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ParticleEmitterData, _Private::_ConcreteClassBase<ParticleEmitterData>>>
        sType("ParticleEmitterData", &EngineExportScope::root(), kParticleEmitterDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ParticleEmitterData::getType() const
{
    return staticGetType();
}

ParticleEmitterData::ParticleEmitterData() = default;
ParticleEmitterData::~ParticleEmitterData() = default;

// The fields with a validator are the numbers that packData squeezes into limited bit widths.
// Lifetimes, softnessDistance and ambientFactor travel at full width and have none, so the checks
// on softnessDistance and on lifetimeVarianceMS sit in onAdd.
void ParticleEmitterData::initPersistFields()
{
    using F = ParticleEmitterData;
    beginFieldGroup("ParticleEmitterData");
    addValidatedField("ejectionPeriodMS", TypeS32, fieldOffset(&F::ejectionPeriodMS),
                      &gEmitterPeriodValidator, "Time (in milliseconds) between each particle ejection.");
    addValidatedField("periodVarianceMS", TypeS32, fieldOffset(&F::periodVarianceMS),
                      &gEmitterPeriodVarianceValidator,
                      "Variance in ejection period, from 1 - ejectionPeriodMS.");
    addValidatedField("ejectionVelocity", TypeF32, fieldOffset(&F::ejectionVelocity),
                      &gEmitterVelocityValidator, "Particle ejection velocity.");
    addValidatedField("velocityVariance", TypeF32, fieldOffset(&F::velocityVariance),
                      &gEmitterVelocityVarianceValidator,
                      "Variance for ejection velocity, from 0 - ejectionVelocity.");
    addValidatedField("ejectionOffset", TypeF32, fieldOffset(&F::ejectionOffset), &gEmitterOffsetValidator,
                      "Distance along ejection Z axis from which to eject particles.");
    addValidatedField("ejectionOffsetVariance", TypeF32, fieldOffset(&F::ejectionOffsetVariance),
                      &gEmitterOffsetValidator,
                      "Distance Padding along ejection Z axis from which to eject particles.");
    addValidatedField("thetaMin", TypeF32, fieldOffset(&F::thetaMin), &gEmitterThetaValidator,
                      "Minimum angle, from the horizontal plane, to eject from.");
    addValidatedField("thetaMax", TypeF32, fieldOffset(&F::thetaMax), &gEmitterThetaValidator,
                      "Maximum angle, from the horizontal plane, to eject particles from.");
    addValidatedField("phiReferenceVel", TypeF32, fieldOffset(&F::phiReferenceVel), &gEmitterPhiValidator,
                      "Reference angle, from the vertical plane, to eject particles from.");
    addValidatedField("phiVariance", TypeF32, fieldOffset(&F::phiVariance), &gEmitterPhiValidator,
                      "Variance from the reference angle, from 0 - 360.");
    addTypedField("softnessDistance", TypeF32, fieldOffset(&F::softnessDistance),
                  "For soft particles, the distance (in meters) where particles will be faded based on the "
                  "difference in depth between the particle and the scene geometry.");
    addTypedField("ambientFactor", TypeF32, fieldOffset(&F::ambientFactor),
                  "Used to generate the final particle color by controlling interpolation between the "
                  "particle color and the particle color multiplied by the ambient light color.");
    addTypedField("overrideAdvance", TypeBool, fieldOffset(&F::overrideAdvance),
                  "If false, particles emitted in the same frame have their positions adjusted. If true, "
                  "adjustment is skipped and particles will clump together.");
    addTypedField("orientParticles", TypeBool, fieldOffset(&F::orientParticles),
                  "If true, Particles will always face the camera.");
    addTypedField("orientOnVelocity", TypeBool, fieldOffset(&F::orientOnVelocity),
                  "If true, particles will be oriented to face in the direction they are moving.");
    addTypedField("particles", TypeString, fieldOffset(&F::particleString),
                  "List of space or TAB delimited ParticleData datablock names.");
    addTypedField("lifetimeMS", TypeS32, fieldOffset(&F::lifetimeMS),
                  "Lifetime of emitters in milliseconds (0 means the emitter never stops).");
    addTypedField("lifetimeVarianceMS", TypeS32, fieldOffset(&F::lifetimeVarianceMS),
                  "Variance in emitter lifetime from 0 - lifetimeMS.");
    addTypedField("useEmitterSizes", TypeBool, fieldOffset(&F::useEmitterSizes),
                  "If true, use emitter specified sizes instead of datablock sizes.");
    addTypedField("useEmitterColors", TypeBool, fieldOffset(&F::useEmitterColors),
                  "If true, use emitter specified colors instead of datablock colors.");
    addTypedField("blendStyle", TypeParticleBlendStyle, fieldOffset(&F::blendStyle),
                  "String value that controls how emitted particles blend with the scene.");
    addTypedField("sortParticles", TypeBool, fieldOffset(&F::sortParticles),
                  "If true, particles are sorted furthest to nearest.");
    addTypedField("reverseOrder", TypeBool, fieldOffset(&F::reverseOrder),
                  "If true, reverses the normal draw order of particles.");
    addTypedField("textureName", TypeString, fieldOffset(&F::textureName),
                  "Optional texture to override ParticleData::textureName.");
    addTypedField("alignParticles", TypeBool, fieldOffset(&F::alignParticles),
                  "If true, particles always face along the axis defined by alignDirection.");
    // Goes through the setter so that script text is normalised before it is stored.
    addGuardedField("alignDirection", TypePoint3F, fieldOffset(&F::alignDirection), &setEmitterAlignDirection,
                    nullptr,
                    "The direction aligned particles should face, only valid if alignParticles is true.");
    addTypedField("highResOnly", TypeBool, fieldOffset(&F::highResOnly),
                  "This particle system should not use the mixed-resolution renderer.");
    addTypedField("renderReflection", TypeBool, fieldOffset(&F::renderReflection),
                  "Controls whether particles are rendered onto reflective surfaces like water.");
    addTypedField("glow", TypeBool, fieldOffset(&F::glow),
                  "If true, the particles are rendered to the glow buffer as well.");
    endFieldGroup("ParticleEmitterData");
    Parent::registerFields();
}

// Both lists are rebuilt in step: entry i of one belongs to entry i of the other. A name listed
// twice is kept twice, which raises its chance in spawnParticle's random pick; "A B A" makes A
// twice as likely as B.
std::size_t ParticleEmitterData::resolveParticleNames(bool asErrors)
{
    particleList.clear();
    particleIds.clear();
    for (const std::string& word : particleWords(particleString.c_str()))
    {
        // An object of another type fails the cast and is reported just like a missing one.
        auto* data = dynamic_cast<ParticleData*>(Sim::lookupObject(word.c_str()));
        if (data)
        {
            particleList.push_back(data);
            particleIds.push_back(data->getId());
        }
        else if (asErrors)
            Con::errorLine("ParticleEmitterData(%s) unable to find particle datablock: %s",
                           emitterDataName(this), NetConnection::printablePeerText(word.c_str()).c_str());
        else
            Con::warnLine("ParticleEmitterData(%s) unable to find particle datablock: %s",
                          emitterDataName(this), NetConnection::printablePeerText(word.c_str()).c_str());
    }
    return particleList.size();
}

bool ParticleEmitterData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    const char* name = emitterDataName(this);

    // The order of these repairs matters, because later limits use values repaired earlier. A
    // period of 0 with variance 5 becomes period 1 and then variance 0.
    if (ejectionPeriodMS < 1)
    {
        Con::warnLine("ParticleEmitterData(%s) period < 1 ms", name);
        ejectionPeriodMS = 1;
    }
    if (periodVarianceMS >= ejectionPeriodMS)
    {
        Con::warnLine("ParticleEmitterData(%s) periodVariance >= period", name);
        // Keeps period minus variance at 1 ms or more, so the shortest random period is not 0 and
        // buildIndexBuffer gets a usable divisor.
        periodVarianceMS = ejectionPeriodMS - 1;
    }
    if (ejectionVelocity < 0.0f)
    {
        Con::warnLine("ParticleEmitterData(%s) ejectionVelocity < 0.0f", name);
        ejectionVelocity = 0.0f;
    }
    if (velocityVariance < 0.0f)
    {
        Con::warnLine("ParticleEmitterData(%s) velocityVariance < 0.0f", name);
        velocityVariance = 0.0f;
    }
    if (velocityVariance > ejectionVelocity)
    {
        Con::warnLine("ParticleEmitterData(%s) velocityVariance > ejectionVelocity", name);
        // With the variance no larger than the velocity, the slowest draw in spawnParticle is 0
        // and particles do not fly backwards.
        velocityVariance = ejectionVelocity;
    }
    if (ejectionOffset < 0.0f)
    {
        Con::warnLine("ParticleEmitterData(%s) ejectionOffset < 0", name);
        ejectionOffset = 0.0f;
    }
    if (thetaMin < 0.0f)
    {
        Con::warnLine("ParticleEmitterData(%s) thetaMin < 0.0", name);
        thetaMin = 0.0f;
    }
    if (thetaMax > 180.0f)
    {
        Con::warnLine("ParticleEmitterData(%s) thetaMax > 180.0", name);
        thetaMax = 180.0f;
    }
    // Compared after the cap on thetaMax, so 200 and 190 end as 180 and 180.
    if (thetaMin > thetaMax)
    {
        Con::warnLine("ParticleEmitterData(%s) thetaMin > thetaMax", name);
        thetaMin = thetaMax;
    }
    if (phiVariance < 0.0f || phiVariance > 360.0f)
    {
        Con::warnLine("ParticleEmitterData(%s) invalid phiVariance", name);
        phiVariance = phiVariance < 0.0f ? 0.0f : 360.0f;
    }
    if (softnessDistance < 0.0f)
    {
        Con::warnLine("ParticleEmitterData(%s) invalid softnessDistance", name);
        softnessDistance = 0.0f;
    }

    const char* text = particleString.c_str();
    // Empty text is rejected outright. Null text is accepted if ids are present, which is how a
    // datablock filled by unpackData looks, since the text is not sent.
    if ((text && !text[0]) || (!text && particleIds.empty()))
    {
        Con::warnLine("ParticleEmitterData(%s) no particleString, invalid datablock", name);
        return false;
    }
    if (text && std::strlen(text) > 255)
    {
        Con::errorLine("ParticleEmitterData(%s) particle string too long [> 255 chars]", name);
        return false;
    }
    // The unsigned comparison also catches a negative variance: -1 becomes 4294967295 and is
    // replaced by lifetimeMS. A lifetime of 0 forces the variance to 0, so an emitter meant to run
    // on cannot draw a finite lifetime.
    if (static_cast<std::uint32_t>(lifetimeVarianceMS) > static_cast<std::uint32_t>(lifetimeMS))
    {
        Con::warnLine("ParticleEmitterData(%s) lifetimeVarianceMS >= lifetimeMS", name);
        lifetimeVarianceMS = lifetimeMS;
    }

    // No names to resolve: preload turns the received ids into pointers later.
    if (!text)
        return true;
    // Catches text made of separators alone, which passes the empty-text test above.
    if (particleWords(text).empty())
    {
        Con::warnLine("ParticleEmitterData(%s) invalid particles string.  No datablocks found", name);
        return false;
    }
    // One name that resolves is enough; the others merely produce warnings.
    if (resolveParticleNames(false) == 0)
    {
        Con::warnLine("ParticleEmitterData(%s) unable to find any particle datablocks", name);
        return false;
    }
    return true;
}

bool ParticleEmitterData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;
    const char* name = emitterDataName(this);

    // Rebuilt from the ids on server and client alike. An id that cannot be found is skipped with
    // a warning but stays in particleIds, so the two lists may differ in length from here on.
    particleList.clear();
    for (const std::uint32_t id : particleIds)
    {
        if (auto* data = dynamic_cast<ParticleData*>(Sim::lookupObjectById(id)))
            particleList.push_back(data);
        else
            Con::warnLine("ParticleEmitterData(%s) unable to find particle datablock: %d", name,
                          static_cast<std::int32_t>(id));
    }

    if (!server)
    {
        // The name may be null as well as empty, and both mean that no override is wanted.
        if (textureName.c_str() && textureName.c_str()[0])
        {
            char description[128];
            std::snprintf(description, sizeof(description), "%s() - textureHandle (line %d)",
                          "ParticleEmitterData::preload", 610);
            // Evaluated left to right, so no load is tried without a device. A missing device, a
            // failed load and a null handle all end in the same error.
            if (!GFXDevice::get() ||
                !textureHandle.setFromFile(textureName.c_str(), &GFXDefaultStaticDiffuseProfile,
                                           description) ||
                textureHandle.isNull())
            {
                char text[320];
                std::snprintf(text, sizeof(text), "Missing particle emitter texture: %s",
                              textureName.c_str());
                errorText = text;
                return false;
            }
        }
        else
        {
            // Interned names compare by pointer.
            for (std::size_t i = 1; i < particleList.size(); ++i)
                if (particleList[i]->textureName != particleList[0]->textureName)
                {
                    Con::warnLine("ParticleEmitterData(%s) particles reference different textures.", name);
                    break;
                }
        }
    }

    // Runs after the lookup because the choice comes from the first particle: useInvAlpha gives
    // normal blending, otherwise additive. Mixed settings draw a warning and the first particle
    // still decides. With no particles the style stays undefined.
    if (blendStyle == ParticleBlendUndefined && !particleList.empty())
    {
        const bool useInvAlpha = particleList[0]->useInvAlpha;
        for (std::size_t i = 1; i < particleList.size(); ++i)
            if (particleList[i]->useInvAlpha != useInvAlpha)
            {
                Con::warnLine("ParticleEmitterData(%s) particles have inconsistent useInvAlpha settings.",
                              name);
                break;
            }
        blendStyle = useInvAlpha ? ParticleBlendNormal : ParticleBlendAdditive;
    }

    // Passing -1 asks for a size computed from the particle lifetimes. A server skips this call,
    // as it needs no buffer for drawing.
    if (!server)
        buildIndexBuffer(-1);
    return true;
}

void ParticleEmitterData::buildIndexBuffer(std::int32_t overrideSize)
{
    // Without resolved particles the longest life counts as 0.
    std::uint32_t maxLife = 0;
    for (const ParticleData* data : particleList)
        maxLife = std::max(maxLife, static_cast<std::uint32_t>(data->lifetimeMS) +
                                        static_cast<std::uint32_t>(data->lifetimeVarianceMS));
    // The shortest possible period, held at 1 or more because values from the network or from
    // scripts may not have been through onAdd's repairs.
    const std::int32_t divisor = std::max(ejectionPeriodMS - periodVarianceMS, 1);
    // Estimates how many particles can be alive at once, plus 8 spare. A longest life of 1200 ms
    // and a shortest period of 80 give 15 + 8 = 23. The sum is 64-bit so that the spare cannot
    // wrap a huge lifetime round to a tiny pool.
    std::uint64_t size = std::uint64_t{maxLife} / static_cast<std::uint32_t>(divisor) + 8u;
    // spawnParticle passes its grown capacity here, which replaces the estimate even when that is
    // larger.
    if (overrideSize >= 0)
        size = static_cast<std::uint32_t>(overrideSize);
    // Set before the device test, because emitters size their pools from it even when nothing can
    // be drawn.
    poolSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, MaxPoolSize));

    GFXDevice* device = GFXDevice::get();
    if (!device || poolSize == 0)
        return;
    // Six indices for the two triangles of a quad, so a full pool takes 98304.
    const std::uint32_t indexCount = poolSize * 6;
    indexBuffer.set(device, indexCount, 0, StaticBuffer, "ParticleEmitterData");
    std::uint16_t* indices = indexBuffer ? indexBuffer->lock(0, indexCount) : nullptr;
    // poolSize is already updated at this point, even if the buffer could not be created or
    // locked.
    if (!indices)
        return;
    for (std::uint32_t q = 0; q < poolSize; ++q)
    {
        // The last quad of a full pool starts at 16383 * 4 = 65532 and ends at 65535, the highest
        // 16-bit index. A larger MaxPoolSize would wrap here.
        const auto base = static_cast<std::uint16_t>(q * 4);
        std::uint16_t* quad = indices + q * 6;
        // Two triangles share the edge between corners 1 and 3. Quad 2 writes 8, 9, 11 and then 9,
        // 11, 10.
        quad[0] = base;
        quad[1] = static_cast<std::uint16_t>(base + 1);
        quad[2] = static_cast<std::uint16_t>(base + 3);
        quad[3] = static_cast<std::uint16_t>(base + 1);
        quad[4] = static_cast<std::uint16_t>(base + 3);
        quad[5] = static_cast<std::uint16_t>(base + 2);
    }
    indexBuffer->unlock();
}

bool ParticleEmitterData::reload()
{
    const char* name = emitterDataName(this);
    // Cleared up front, so after a failure both lists are empty and the emit functions return
    // without spawning.
    particleIds.clear();
    particleList.clear();
    // A datablock received from a server has null text, so a reload there ends in this branch.
    if (particleWords(particleString.c_str()).empty())
    {
        Con::errorLine("ParticleEmitterData(%s) has an empty particles string.", name);
        // Listeners are notified on failure too, since the particle lists have changed in that
        // case as well.
        mReloadSignal.notify();
        return false;
    }
    // Names that cannot be found are logged as errors here, where onAdd logs them as warnings.
    if (resolveParticleNames(true) == 0)
    {
        Con::errorLine("ParticleEmitterData(%s) unable to find any particle datablocks", name);
        mReloadSignal.notify();
        return false;
    }
    mReloadSignal.notify();
    return true;
}

// ---- Network form ---------------------------------------------------------------

void ParticleEmitterData::packData(BitStream* stream)
{
    // The stream carries no field names, so the order and widths from here on must mirror
    // unpackData exactly; a change on one side alone shifts whatever follows.
    Parent::packData(stream);
    stream->writeInt(ejectionPeriodMS, kPeriodBits);
    stream->writeInt(periodVarianceMS, kPeriodBits);
    stream->writeInt(hundredths(ejectionVelocity), kVelocityBits);
    stream->writeInt(hundredths(velocityVariance), kVelocityVarianceBits);
    // A clear flag stands for 0 and saves the 16 bits. The value is compared before quantising, so
    // an offset of 0.004 sets the flag and is sent as 0.
    if (stream->writeFlag(ejectionOffset != 0.0f))
        stream->writeInt(hundredths(ejectionOffset), kOffsetBits);
    if (stream->writeFlag(ejectionOffsetVariance != 0.0f))
        stream->writeInt(hundredths(ejectionOffsetVariance), kOffsetBits);
    // Angles travel as whole degrees with the fraction cut off: 12.7 arrives as 12.
    stream->writeInt(static_cast<std::int32_t>(thetaMin), kThetaBits);
    stream->writeInt(static_cast<std::int32_t>(thetaMax), kThetaBits);
    if (stream->writeFlag(phiReferenceVel != 0.0f))
        stream->writeRangedValue(static_cast<std::uint32_t>(phiReferenceVel), 0, 360);
    // The flag here is measured against 360, the default, and not against 0 as for the fields
    // above. The reader must restore the same value when it is clear.
    if (stream->writeFlag(phiVariance != 360.0f))
        stream->writeRangedValue(static_cast<std::uint32_t>(phiVariance), 0, 360);
    stream->write(softnessDistance);
    stream->write(ambientFactor);
    stream->writeFlag(overrideAdvance);
    stream->writeFlag(orientParticles);
    stream->writeFlag(orientOnVelocity);
    stream->write(lifetimeMS);
    stream->write(lifetimeVarianceMS);
    stream->writeFlag(useEmitterSizes);
    stream->writeFlag(useEmitterColors);
    // Ids are sent instead of names, and the count goes first so the reader can check it against
    // what is left in the packet.
    stream->write(static_cast<std::uint32_t>(particleIds.size()));
    for (const std::uint32_t id : particleIds)
        stream->write(id);
    stream->writeFlag(sortParticles);
    stream->writeFlag(reverseOrder);
    if (stream->writeFlag(!textureName.isNull()))
        stream->writeString(textureName.c_str());
    // The direction is sent for aligned particles only; otherwise the client keeps the direction
    // it already had.
    if (stream->writeFlag(alignParticles))
    {
        stream->write(alignDirection.x);
        stream->write(alignDirection.y);
        stream->write(alignDirection.z);
    }
    stream->writeFlag(highResOnly);
    stream->writeFlag(renderReflection);
    stream->writeFlag(glow);
    // May still be undefined, in which case the receiver's preload picks a style from its own
    // particles.
    stream->writeInt(blendStyle, kBlendBits);
}

void ParticleEmitterData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // Values are taken as they arrive, with no check of one against another, such as variance
    // against period. emitAlongPath and buildIndexBuffer guard their own use of these two.
    ejectionPeriodMS = stream->readInt(kPeriodBits);
    periodVarianceMS = stream->readInt(kPeriodBits);
    ejectionVelocity = static_cast<float>(stream->readInt(kVelocityBits)) / 100.0f;
    velocityVariance = static_cast<float>(stream->readInt(kVelocityVarianceBits)) / 100.0f;
    ejectionOffset = stream->readFlag() ? static_cast<float>(stream->readInt(kOffsetBits)) / 100.0f : 0.0f;
    ejectionOffsetVariance =
        stream->readFlag() ? static_cast<float>(stream->readInt(kOffsetBits)) / 100.0f : 0.0f;
    // Eight bits can carry up to 255, so anything beyond the range is cut to 180. The phi values
    // below are held to 360 in the same way.
    thetaMin = static_cast<float>(std::min<std::uint32_t>(stream->readRangedValue(0, 180), 180));
    thetaMax = static_cast<float>(std::min<std::uint32_t>(stream->readRangedValue(0, 180), 180));
    phiReferenceVel = stream->readFlag()
                          ? static_cast<float>(std::min<std::uint32_t>(stream->readRangedValue(0, 360), 360))
                          : 0.0f;
    phiVariance = stream->readFlag()
                      ? static_cast<float>(std::min<std::uint32_t>(stream->readRangedValue(0, 360), 360))
                      : 360.0f;
    (void)stream->read(&softnessDistance);
    (void)stream->read(&ambientFactor);
    overrideAdvance = stream->readFlag();
    orientParticles = stream->readFlag();
    orientOnVelocity = stream->readFlag();
    (void)stream->read(&lifetimeMS);
    (void)stream->read(&lifetimeVarianceMS);
    useEmitterSizes = stream->readFlag();
    useEmitterColors = stream->readFlag();

    std::uint32_t count = 0;
    (void)stream->read(&count);
    // Every id takes 32 bits: a count the packet cannot hold is an error,
    // never a resize.
    const std::uint64_t bitsLeft =
        (static_cast<std::uint64_t>(std::max(stream->getReadByteSize(), 0)) + 1) * 8;
    // The extra byte in bitsLeft allows for one that is partly read. Ten bytes left count as 88
    // bits, enough for two ids but not three. The product is 64-bit because a count of 134217728
    // times 32 would wrap to 0 in 32 bits and pass.
    if (stream->hasError() || static_cast<std::uint64_t>(count) * 32 > bitsLeft)
    {
        std::uint8_t none = 0;
        // Asking for far more bits than a packet holds is what marks the stream as failed. The ids
        // are then dropped, and the fields further down keep their former values.
        stream->readBits(0x7FFFFFFF, &none);
        particleIds.clear();
        return;
    }
    particleIds.resize(count);
    for (std::uint32_t& id : particleIds)
        (void)stream->read(&id);

    sortParticles = stream->readFlag();
    reverseOrder = stream->readFlag();
    char text[256] = "";
    // Reset first, so a datablock sent again without a texture name loses the old override.
    textureName = InternedString();
    if (stream->readFlag() && stream->readString(text))
        textureName = StringTable::get().insert(text);
    alignParticles = stream->readFlag();
    // Must test the flag just read, since the three components are in the stream only when it is
    // set.
    if (alignParticles)
    {
        (void)stream->read(&alignDirection.x);
        (void)stream->read(&alignDirection.y);
        (void)stream->read(&alignDirection.z);
    }
    highResOnly = stream->readFlag();
    renderReflection = stream->readFlag();
    glow = stream->readFlag();
    blendStyle = stream->readInt(kBlendBits);
    // The particle bin knows the four styles; an unknown one is left to
    // preload's choice.
    if (blendStyle > ParticleBlendPremultAlpha)
        blendStyle = ParticleBlendUndefined;
}

// ---- Script interface ------------------------------------------------------------

namespace
{
// The script method is declared void, so the result is dropped; failures show up in the log and
// through the reload signal.
void particleEmitterDataReload(ParticleEmitterData* data)
{
    (void)data->reload();
}
} // namespace

ENGINE_SCRIPT_METHOD0(ParticleEmitterData, reload, particleEmitterDataReload, "void reload()",
                      "Reloads the ParticleData datablocks and other fields used by this emitter.\n");
ENGINE_EXPORT_CREATE(ParticleEmitterData);
ENGINE_EXPORT_STATIC_GET_TYPE(ParticleEmitterData);
