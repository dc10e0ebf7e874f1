// The unit datablock: fields, network form, emitter and blood-decal set-up,
// line-of-sight nodes and the animation counts probed from the shape.
#include "qv/units/rtsUnitData.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/randomSystem.h"
#include "qnr/decal/decalData.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/gamebase/dataBlockId.h"
#include "qv/units/animationSystem.h"
#include "ts/tsShape.h"

namespace
{
// Registers the unit datablock with the engine and prepares what its instances share. Values
// arrive either from script, through the offsets given to the field system, or from the network,
// where unpackData stores emitter ids that onAdd later turns into pointers. onAdd also settles the
// blood decal lists, and preload, which needs the shape, looks up nodes and counts animation
// sequences by trying numbered names. Both steps end by registering random decks whose ranges come
// from those counts, so counting has to precede registration.
constexpr const char* kRTSUnitDataDoc = "@brief The datablock of a character's body on the map.\n\n"
                                        "@ingroup gameObjects\n";

// Indexed by SightNode, so the order here has to match that enum: entry 4 is TorsoNode. preload
// fills losNodeIndex in the same order.
constexpr const char* LosNodeNames[RTSUnitData::SightNodeCount] = {
    "los_eyeNode", "los_headNode", "los_lhandNode", "los_rhandNode", "los_torsoNode", "los_groinNode"};

/// The "Death" state of the animation schemes.
constexpr std::int32_t DeathState = 12;
// Both limits are exclusive: callers pass the limit minus one as the last number, so death probing
// ends at 63 and the other probing at 98, which keeps the numbers at two digits.
constexpr std::int32_t MaxDeathSequences = 64;
constexpr std::int32_t MaxProbedSequences = 99;

/// Registers an integer deck dealing each value of [min, max] once per pass,
/// unless a deck of that name exists already. The decks choose animations
/// and blood decals: they are shuffled apart from the dice.
void registerDeck(const String& name, float min, float max, std::uint32_t cards)
{
    // Without a random system no deck is made and nothing is reported.
    CRandomSystem* random = CRandomSystem::get();
    if (!random || random->hasRNG(name))
        return;
    // Has to stay alive across addRNG, since the scope lasts until the function returns.
    const CRandomSystem::PresentationScope presentation;
    RandomDeckParams params;
    params.enumerateRange = true;
    params.subrangeCount = 1;
    random->addRNG(name, RandomDeck(min, max, static_cast<float>(cards), DeckInt, &params));
}

/// A deck of count cards from first, only when count is above 0.
void registerCountedDeck(const char* name, std::int32_t first, std::int32_t count)
{
    // The range includes both ends: first 1 with count 7 deals 1 to 7, first 0 with count 3 deals
    // 0 to 2. A count of 0 would put the maximum below the minimum, hence the guard.
    if (count > 0)
        registerDeck(name, static_cast<float>(first), static_cast<float>(first + count - 1),
                     static_cast<std::uint32_t>(count));
}

/// The number of leading non-empty entries.
std::int32_t leadingCount(DecalData* const (&list)[RTSUnitData::BloodDecalCount])
{
    std::int32_t count = 0;
    // The bound is tested before the entry is read, so a full list stops at 8 without reading past
    // the array.
    while (count < RTSUnitData::BloodDecalCount && list[count])
        ++count;
    return count;
}

/// Moves the non-empty entries to the front, keeping their order.
void compact(DecalData* (&list)[RTSUnitData::BloodDecalCount])
{
    // The write index never passes the read index, so no unread entry is overwritten. The slot is
    // cleared before the write because both indexes may name the same slot, and clearing
    // afterwards would lose the entry.
    std::int32_t to = 0;
    for (std::int32_t from = 0; from < RTSUnitData::BloodDecalCount; ++from)
        if (list[from])
        {
            DecalData* entry = list[from];
            list[from] = nullptr;
            list[to++] = entry;
        }
}
} // namespace

std::int32_t TypeRTSUnitDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<RTSUnitData> gTypeRTSUnitDataRef(&TypeRTSUnitDataRef, "TypeRTSUnitDataRef");
} // namespace

ConcreteClassRep<RTSUnitData> RTSUnitData::sClassRep("RTSUnitData", "TypeRTSUnitData", &PlayerData::sClassRep,
                                                     "", kRTSUnitDataDoc, AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::DataBlockKind);

const EngineTypeInfo* RTSUnitData::staticGetType()
{
    // Built on the first call rather than at program start. The parent's type is fetched while
    // building it, so it is ready first whatever order the source files are initialised in.
    static EngineAPI::Lasting<EngineClassTypeInfo<RTSUnitData, _Private::_ConcreteClassBase<RTSUnitData>>>
        sType("RTSUnitData", &EngineExportScope::root(), kRTSUnitDataDoc, PlayerData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RTSUnitData::getType() const
{
    return staticGetType();
}

RTSUnitData::RTSUnitData() = default;

void RTSUnitData::initPersistFields()
{
    // The emitters sit in one array but have a separate script name each, so the offset of a slot
    // is computed by hand. With 8-byte pointers slot 4 lies 32 bytes past the start. The indexes
    // passed below follow the Emitter enum.
    const auto emitterOffset = [](std::int32_t index)
    {
        return fieldOffset(&RTSUnitData::emitters) +
               index * static_cast<std::int32_t>(sizeof(ParticleEmitterData*));
    };
    Parent::registerFields();
    using D = RTSUnitData;
    const std::int32_t emitterType = ConcreteClassRep<ParticleEmitterData>::getTypeId();
    const std::int32_t decalType = ConcreteClassRep<DecalData>::getTypeId();
    addTypedField("walkSpeed", TypeF32, fieldOffset(&D::walkSpeed),
                  "Walking speed in world units per second.");
    addTypedField("runSpeed", TypeF32, fieldOffset(&D::runSpeed), "Running speed.");
    addTypedField("sneakSpeed", TypeF32, fieldOffset(&D::sneakSpeed), "Sneaking speed.");
    addTypedField("flySpeed", TypeF32, fieldOffset(&D::flySpeed), "Speed of flying creatures.");
    addTypedField("pushedSpeed", TypeF32, fieldOffset(&D::pushedSpeed), "Speed while being pushed.");
    addTypedField("rotSpeed", TypeF32, fieldOffset(&D::rotSpeed), "Turning step in radians.");
    addTypedField("bloodEmitterData", emitterType, emitterOffset(0), "Blood burst on a hit.");
    addTypedField("bloodSecondaryEmitterData", emitterType, emitterOffset(1), "Secondary blood burst.");
    addTypedField("sparksEmitterData", emitterType, emitterOffset(2), "Sparks on a hit.");
    addTypedField("acidEmitterData", emitterType, emitterOffset(3), "Acid effect.");
    addTypedField("fireEmitterData", emitterType, emitterOffset(4), "Burning effect.");
    // Registered as an array field with BloodDecalCount elements, so script may fill the slots
    // with gaps between them.
    addTypedField("bloodSplattersData", decalType, fieldOffset(&D::bloodSplattersData), BloodDecalCount,
                  "Blood splatter decals under the unit.");
    addTypedField("bloodPoolsData", decalType, fieldOffset(&D::bloodPoolsData), BloodDecalCount,
                  "Blood pool decals.");
    addTypedField("soundPainKeyword", TypeRealString, fieldOffset(&D::soundPainKeyword), "Pain cries.");
    addTypedField("soundDeathKeyword", TypeRealString, fieldOffset(&D::soundDeathKeyword), "Death cry.");
    addTypedField("soundGruntKeyword", TypeRealString, fieldOffset(&D::soundGruntKeyword), "Grunts.");
    addTypedField("soundLightBodyFallKeyword", TypeRealString, fieldOffset(&D::soundLightBodyFallKeyword),
                  "Fall of an unarmoured body.");
    addTypedField("soundArmouredBodyFallKeyword", TypeRealString,
                  fieldOffset(&D::soundArmouredBodyFallKeyword), "Fall of an armoured body.");
    addTypedField("soundFootstepKeyword", TypeRealString, fieldOffset(&D::soundFootstepKeyword),
                  "Footsteps.");
}

// Valid kinds are 0 to 5. SightNodeCount itself is refused, and callers have to be ready for null.
const char* RTSUnitData::getLosNodeName(std::int32_t kind)
{
    if (kind < 0 || kind >= SightNodeCount)
    {
        CIO::warning("%s - undefined LOS node.", "RTSUnitData::getLosNodeName");
        return nullptr;
    }
    return LosNodeNames[kind];
}

bool RTSUnitData::hasSequence(const char* name) const
{
    // A null name is looked up as an empty one. While no shape is loaded the answer is false,
    // which makes every count built on it 0.
    return !shapeResource.isNull() && shapeResource->getSequenceIndex(String(name ? name : "")) >= 0;
}

bool RTSUnitData::onAdd()
{
    if (!SimDataBlock::onAdd())
        return false;
    for (std::int32_t i = 0; i < EmitterCount; ++i)
    {
        // A pointer already set wins over the id, and id 0 means that no emitter was sent.
        if (emitters[i] || emitterIds[i] == 0)
            continue;
        // A missing object and an object of another class both give null here. That is reported,
        // but the datablock is still added, so users of the emitters have to accept null.
        emitters[i] = dynamic_cast<ParticleEmitterData*>(Sim::lookupObjectById(SimObjectId(emitterIds[i])));
        if (!emitters[i])
            Con::errorLine("RTSUnitData::onAdd: Invalid packet, bad datablockId(particleEmitter): %d",
                           emitterIds[i]);
    }
    // Has to run before the count, which stops at the first gap. With slots 0, 2 and 5 filled,
    // compacting gives slots 0 to 2 and a count of 3; uncompacted, the count would be 1.
    compact(bloodSplattersData);
    bloodSplatterCount = leadingCount(bloodSplattersData);
    bloodPoolCount = leadingCount(bloodPoolsData);
    const String shapeFile(shapeName.isNull() ? "" : shapeName.c_str());
    // The name includes the shape file, so datablocks with the same shape share one deck. Three
    // splatters give cards 0 to 2, usable directly as slots of the compacted list.
    registerDeck(shapeFile + "_BloodSplatters", 0.0f,
                 static_cast<float>(std::uint32_t(bloodSplatterCount) - 1u),
                 std::uint32_t(bloodSplatterCount));
    registerDeck(shapeFile + "_BloodPools", 0.0f, static_cast<float>(std::uint32_t(bloodPoolCount) - 1u),
                 std::uint32_t(bloodPoolCount));
    return true;
}

std::int32_t RTSUnitData::countSequences(const char* prefix, const char* suffix, std::int32_t first,
                                         std::int32_t last) const
{
    std::int32_t count = 0;
    // Stops at the first missing number: with 00, 01 and 03 present, counting from 0 gives 2. The
    // result is a count and not the last number found; the two agree only when first is 1.
    for (std::int32_t n = first; n <= last; ++n)
    {
        char name[256];
        (void)std::snprintf(name, sizeof(name), "%s%02d%s", prefix, n, suffix);
        if (!hasSequence(name))
            break;
        ++count;
    }
    return count;
}

bool RTSUnitData::preload(bool server, String& errorText)
{
    // The parent goes first because the node lookup and the sequence probing below read
    // shapeResource. If it is still null afterwards, the nodes become -1 and the probed counts 0,
    // yet preload succeeds.
    if (!Parent::preload(server, errorText))
        return false;
    for (std::int32_t kind = 0; kind < SightNodeCount; ++kind)
        losNodeIndex[kind] =
            shapeResource.isNull() ? -1 : shapeResource->findNode(String(LosNodeNames[kind]));

    // These two counts are fixed and not probed from the shape.
    ambientAnimCount = 7;
    combatAnimCount = 4;
    registerCountedDeck("additionalCombatAnims", 1, combatAnimCount);
    registerCountedDeck("additionalAmbientAnims", 1, ambientAnimCount);

    const CAnimationSystem* animations = CAnimationSystem::get();
    const char* death = "";
    // A missing animation system only causes a warning, and the probing below goes on.
    if (animations)
        death = animations->getAnimVar("default", DeathState);
    else
        CIO::warning("%s - failed to find animation scheme %s.", "CAnimationSystem::getAnimVar", "default");
    char base[256];
    (void)std::snprintf(base, sizeof(base), "anim_%s_forward", death);
    // The buffer is reused for the backward names, so each count has to be taken before the next
    // name is written. The two-digit number follows the base directly, as in "forward00".
    deathForwardAnimCount = countSequences(base, "", 0, MaxDeathSequences - 1);
    (void)std::snprintf(base, sizeof(base), "anim_%s_back", death);
    deathBackAnimCount = countSequences(base, "", 0, MaxDeathSequences - 1);
    registerCountedDeck("deathAnimBack", 0, deathBackAnimCount);
    registerCountedDeck("deathAnimForward", 0, deathForwardAnimCount);

    // Here the number varies in the middle of the name: anim_idle00_ambient_00, then
    // anim_idle01_ambient_00, each standing for one idle type.
    idleAnimTypeCount = countSequences("anim_idle", "_ambient_00", 0, MaxProbedSequences - 1);
    // Variants are probed for idle type 00 only and start at 01, since 00 is already counted as
    // the type itself. Three variants give a deck of 1 to 3.
    idleAnimVariantCount = countSequences("anim_idle00_ambient_", "", 1, MaxProbedSequences - 1);
    registerCountedDeck("additionalIdleAnimTypes", 0, idleAnimTypeCount);
    registerCountedDeck("additionalIdleAnimVars", 1, idleAnimVariantCount);

    throwBallsAnimCount = countSequences("anim_combat_throw_balls_", "", 0, MaxProbedSequences - 1);
    registerCountedDeck("additionalCombatBolasAnims", 1, throwBallsAnimCount);
    return true;
}

// The stream has no field names, so unpackData has to read in exactly this order: the parent's
// data, six floats, then one id per emitter slot.
void RTSUnitData::packData(BitStream* stream)
{
    Parent::packData(stream);
    for (const float value : {walkSpeed, runSpeed, sneakSpeed, flySpeed, pushedSpeed, rotSpeed})
        stream->write(value);
    // Empty slots are written too, which keeps the later ids in their places.
    for (const ParticleEmitterData* emitter : emitters)
        writeDataBlockId(stream, emitter);
}

void RTSUnitData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    for (float* field : {&walkSpeed, &runSpeed, &sneakSpeed, &flySpeed, &pushedSpeed, &rotSpeed})
    {
        float value = 0.0f;
        // A value refused by readFinite leaves the field as it was, so a bad number never replaces
        // a usable speed.
        if (stream->readFinite(&value))
            *field = value;
    }
    // Only the ids are kept here; looking up the objects waits until onAdd.
    for (std::int32_t& id : emitterIds)
        (void)readDataBlockId(stream, id);
}

ENGINE_EXPORT_CREATE(RTSUnitData);
ENGINE_EXPORT_STATIC_GET_TYPE(RTSUnitData);
