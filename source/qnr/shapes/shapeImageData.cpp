// The image datablock's state table, how it loads its shapes and resolves
// its references, and its network form.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/sim/sim.h"
#include "core/fileSystemFunctions.h"
#include "core/mountSystem.h"
#include "core/resourceManager.h"
#include "core/stream/bitStream.h"
#include "math/mQuat.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/shapes/debris.h"
#include "qnr/shapes/shapeImage.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
using ImageState = ShapeBaseImageData::StateData;

// Writer and reader share these widths, so changing one changes the wire format for both sides.
// Fourteen bits carry a datablock id as an offset of 0 to 16383 from the first datablock id.
constexpr std::int32_t kImageIdBits = 14;
// Five bits hold 0 to 31. Transitions are sent as index plus one, so the range that survives the
// trip is -1 to 30.
constexpr std::int32_t kStateBits = 5;
constexpr std::int32_t kImageLightTypeBits = 3;
constexpr std::int32_t kStateEnumBits = 3;

/// The image shape at path; a client loads only a file inside the mounted
/// roots, whatever name the server sent.
Resource<TSShape> loadImageShape(InternedString name, bool server)
{
    const Quenor::Path path(name.c_str());
    // The empty resource returned here makes preload stop with its "Unable to load shape" error.
    // The server skips this test and goes straight to the resource manager.
    if (!server && Quenor::FS::getFileSystem(path) == nullptr)
        return Resource<TSShape>();
    return ResourceManager::get().load(path);
}

// A null string and an empty one both count as not set, so callers need no separate null test
// before reading the text.
bool imageTextEmpty(InternedString text)
{
    return text.isNull() || text.c_str()[0] == '\0';
}

/// A datablock reference by id: a flag, then the id less the first
/// datablock id.
void writeImageBlockId(BitStream* stream, std::uint32_t id)
{
    // Id 0 means no reference and costs one bit. An id five above the first datablock id is sent
    // as a set flag followed by 5 in fourteen bits.
    if (stream->writeFlag(id != 0))
        stream->writeInt(static_cast<std::int32_t>(id - Sim::DataBlockObjectIdFirst), kImageIdBits);
}

// The resolved object wins. Otherwise the id still waiting for resolution is used, so a block
// whose reference was never resolved can still be packed with it. Zero comes back when there is
// neither.
std::uint32_t imageBlockId(const SimObject* object, std::uint32_t pending)
{
    return object ? object->getId() : pending;
}

// Reads the offset only. The caller must already have consumed the flag that writeImageBlockId
// puts in front, and must use 0 when that flag is clear.
std::uint32_t readImageBlockId(BitStream* stream)
{
    return static_cast<std::uint32_t>(stream->readInt(kImageIdBits)) + Sim::DataBlockObjectIdFirst;
}

// The shift by one lets "no transition" travel as an unsigned number: -1 is sent as 0 and state 3
// as 4. readImageTransition takes the one off again.
void writeImageTransition(BitStream* stream, std::int32_t index)
{
    stream->writeInt(index + 1, kStateBits);
}

std::int32_t readImageTransition(BitStream* stream)
{
    return stream->readInt(kStateBits) - 1;
}

// A set flag means identity and that no matrix follows, the reverse of the other optional values
// here, where a set flag announces data.
void writeImageMatrix(BitStream* stream, const MatrixF& matrix)
{
    if (!stream->writeFlag(matrix.isIdentity()))
        stream->writeTransform(matrix);
}

void readImageMatrix(BitStream* stream, MatrixF& matrix)
{
    // The target is reset first because an identity matrix arrives as the flag alone, and an
    // earlier value would otherwise remain.
    matrix.identity();
    if (!stream->readFlag())
        stream->readTransform(&matrix);
}

InternedString readImageText(BitStream* stream)
{
    // The buffer starts zeroed, so a read that delivers nothing yields an empty string and not
    // stray stack bytes. The result of the read is ignored for that reason.
    char buffer[256] = {};
    (void)stream->readString(buffer);
    return StringTable::get().insert(buffer, true);
}

// -1, meaning none, takes a single clear bit. Other values follow the flag as sixteen-bit signed
// numbers and are checked against the loaded shape later, in preload.
void writeImageIndex(BitStream* stream, std::int32_t index)
{
    if (stream->writeFlag(index != -1))
        stream->writeSignedInt(index, 16);
}

std::int32_t readImageIndex(BitStream* stream)
{
    return stream->readFlag() ? stream->readSignedInt(16) : -1;
}

// Zero is sent as one clear bit, and a nonzero value as a set bit plus the full float, so no
// precision is lost.
void writeImageFloat(BitStream* stream, float value)
{
    if (stream->writeFlag(value != 0.0f))
        stream->write(value);
}

float readImageFloat(BitStream* stream)
{
    // Zero stands both for a clear flag and for a read that fails without storing a value.
    float value = 0.0f;
    if (stream->readFlag())
        (void)stream->read(&value);
    return value;
}

template <class E>
E readImageEnum(BitStream* stream, std::int32_t count)
{
    // Three bits can carry 0 to 7, more than the enums hold. With a count of 3, a received 5
    // becomes enumerator 0, so an unknown number never reaches the state table.
    const std::int32_t value = stream->readInt(kStateEnumBits);
    return static_cast<E>(value < count ? value : 0);
}
} // namespace

// Sets the -1 that stands for "no transition", "no sequence" and "no node". unpackData relies on
// this when it assigns a fresh StateData to each entry before reading, since absent optional parts
// are not written there.
ShapeBaseImageData::StateData::StateData()
{
    for (std::int32_t i = 0; i < 2; ++i)
    {
        transitionOnLoaded[i] = transitionOnAmmo[i] = transitionOnTarget[i] = -1;
        transitionOnTrigger[i] = transitionOnAltTrigger[i] = transitionOnWet[i] = -1;
        transitionOnMotion[i] = -1;
        for (auto& generic : transitionGeneric)
            generic[i] = -1;
    }
    for (std::int32_t i = 0; i < MaxShapes; ++i)
    {
        sequence[i] = sequenceVis[i] = emitterNode[i] = -1;
        flashSequence[i] = false;
    }
}

// Fills the per-property arrays, each indexed by state number, with the values a state has when
// its definition leaves a property out. onAdd later gathers entry i of these arrays into state[i].
ShapeBaseImageData::ShapeBaseImageData()
{
    for (std::int32_t i = 0; i < MaxStates; ++i)
    {
        fieldTimeoutValue[i] = 0.0f;
        fieldWaitForTimeout[i] = true;
        fieldFire[i] = fieldAltFire[i] = fieldReload[i] = fieldEjectShell[i] = false;
        fieldEnergyDrain[i] = 0.0f;
        fieldAllowImageChange[i] = true;
        fieldScaleAnimation[i] = fieldScaleAnimationFP[i] = true;
        fieldSequenceTransitionIn[i] = fieldSequenceTransitionOut[i] = false;
        fieldSequenceNeverTransition[i] = false;
        fieldSequenceTransitionTime[i] = 0.25f;
        fieldDirection[i] = true;
        fieldLoaded[i] = StateData::IgnoreLoaded;
        fieldSpin[i] = StateData::IgnoreSpin;
        fieldRecoil[i] = StateData::NoRecoil;
        fieldSequenceRandomFlash[i] = false;
        fieldScaleShapeSequence[i] = false;
        fieldEmitter[i] = nullptr;
        fieldEmitterTime[i] = 0.0f;
        fieldIgnoreLoadedForReady[i] = false;
    }
}

ShapeBaseImageData::~ShapeBaseImageData() = default;

// Turns a state name into its index, ignoring case; with duplicate names the lowest index wins. An
// empty name gives -1, no transition. A name that matches nothing is logged and gives 0, so the
// transition leads to the first state. With "Fire" at index 3, "fire" gives 3 and "Fier" gives 0.
std::int32_t ShapeBaseImageData::lookupState(const char* name)
{
    if (!name || !name[0])
        return -1;
    for (std::int32_t i = 0; i < MaxStates; ++i)
        if (!state[i].name.isNull() && strcasecmp(state[i].name.c_str(), name) == 0)
            return i;
    Con::errorLine("ShapeBaseImageData:: Could not resolve state \"%s\" for image \"%s\"",
                   NetConnection::printablePeerText(name).c_str(), getName() ? getName() : "");
    return 0;
}

bool ShapeBaseImageData::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // unpackData sets statesCopied once it has filled the table from the network. Copying the
    // field arrays over it then would replace the received states with defaults.
    if (!statesCopied)
    {
        // Every name is set first, so that a transition may lead to a later
        // state.
        for (std::int32_t i = 0; i < MaxStates; ++i)
            state[i].name = fieldStateName[i];
        for (std::int32_t i = 0; i < MaxStates; ++i)
        {
            StateData& s = state[i];
            // Looks up the name stored for this state under one transition field. It needs the
            // complete name table from the loop above.
            const auto target = [&](std::int32_t field)
            { return lookupState(fieldTransition[field][i].c_str()); };
            // In each pair, slot 0 takes the negative condition (not loaded, no ammo, trigger up)
            // and slot 1 the positive one, so a bool can serve as the index.
            s.transitionOnLoaded[0] = target(OnNotLoaded);
            s.transitionOnLoaded[1] = target(OnLoaded);
            s.transitionOnAmmo[0] = target(OnNoAmmo);
            s.transitionOnAmmo[1] = target(OnAmmo);
            s.transitionOnTarget[0] = target(OnNoTarget);
            s.transitionOnTarget[1] = target(OnTarget);
            s.transitionOnWet[0] = target(OnNotWet);
            s.transitionOnWet[1] = target(OnWet);
            s.transitionOnMotion[0] = target(OnNoMotion);
            s.transitionOnMotion[1] = target(OnMotion);
            s.transitionOnTrigger[0] = target(OnTriggerUp);
            s.transitionOnTrigger[1] = target(OnTriggerDown);
            s.transitionOnAltTrigger[0] = target(OnAltTriggerUp);
            s.transitionOnAltTrigger[1] = target(OnAltTriggerDown);
            s.transitionOnTimeout = target(OnTimeout);
            // The field enum must list the generic transitions as out, in, out, in from
            // OnGenericOut on. Generic 2, for example, reads OnGenericOut + 4 for slot 0 and
            // OnGenericOut + 5 for slot 1.
            for (std::int32_t g = 0; g < 4; ++g)
            {
                s.transitionGeneric[g][0] = target(OnGenericOut + 2 * g);
                s.transitionGeneric[g][1] = target(OnGenericOut + 2 * g + 1);
            }
            s.timeoutValue = fieldTimeoutValue[i];
            s.waitForTimeout = fieldWaitForTimeout[i];
            s.fire = fieldFire[i];
            s.altFire = fieldAltFire[i];
            s.reload = fieldReload[i];
            s.ejectShell = fieldEjectShell[i];
            s.energyDrain = fieldEnergyDrain[i];
            s.allowImageChange = fieldAllowImageChange[i];
            s.scaleAnimation = fieldScaleAnimation[i];
            s.scaleAnimationFP = fieldScaleAnimationFP[i];
            s.sequenceTransitionIn = fieldSequenceTransitionIn[i];
            s.sequenceTransitionOut = fieldSequenceTransitionOut[i];
            s.sequenceNeverTransition = fieldSequenceNeverTransition[i];
            s.sequenceTransitionTime = fieldSequenceTransitionTime[i];
            s.direction = fieldDirection[i];
            s.loaded = fieldLoaded[i];
            s.spin = fieldSpin[i];
            s.recoil = fieldRecoil[i];
            s.shapeSequence = fieldShapeSequence[i];
            s.shapeSequenceScale = fieldScaleShapeSequence[i];
            s.script = fieldScript[i];
            s.emitter = fieldEmitter[i];
            s.emitterTime = fieldEmitterTime[i];
            s.sound = fieldSound[i];
            s.ignoreLoadedForReady = fieldIgnoreLoadedForReady[i];
            // Sequence and node numbers depend on the shape files, which are not loaded yet.
            // preload replaces these -1 values once it has each shape.
            for (std::int32_t k = 0; k < MaxShapes; ++k)
            {
                s.sequence[k] = s.sequenceVis[k] = s.emitterNode[k] = -1;
                s.flashSequence[k] = false;
            }
        }
    }
    // Runs for copied and received tables alike. The test against -1 keeps the first state
    // carrying each flag: if states 2 and 5 both fire, fireStateIndex stays 2.
    for (std::int32_t i = 0; i < MaxStates; ++i)
    {
        if (fireStateIndex == -1 && state[i].fire)
            fireStateIndex = i;
        if (altFireStateIndex == -1 && state[i].altFire)
            altFireStateIndex = i;
        if (reloadStateIndex == -1 && state[i].reload)
            reloadStateIndex = i;
    }
    return true;
}

void ShapeBaseImageData::inspectPostApply()
{
    Parent::inspectPostApply();
    // The flag is derived from eyeOffset, so an edit has to refresh it. preload computes it the
    // same way and uses it to decide whether a first-person shape is loaded.
    eyeOffsetSet = !eyeOffset.isIdentity();
}

// ---- Preload -----------------------------------------------------------------

bool ShapeBaseImageData::preload(bool server, String& errorText)
{
    if (!Parent::preload(server, errorText))
        return false;

    // The network delivers references as ids. The client turns them into object pointers here, and
    // a reference that cannot be resolved is logged without failing the preload.
    if (!server)
    {
        if (!projectile && projectileId != 0)
        {
            // The lookup goes through a registered function. If none is registered the result is
            // null and is reported like an id that was not found.
            projectile = smProjectiles.findData ? smProjectiles.findData(SimObjectId(projectileId)) : nullptr;
            if (!projectile)
                Con::errorLine("Error, unable to load projectile for shapebaseimagedata");
        }
        for (StateData& s : state)
        {
            if (!s.emitter && s.emitterId != 0)
            {
                // The cast yields null when the id belongs to some other kind of object, so a
                // wrong id ends up in the same error branch as a missing one.
                s.emitter =
                    dynamic_cast<ParticleEmitterData*>(Sim::lookupObjectById(SimObjectId(s.emitterId)));
                if (!s.emitter)
                    Con::errorLine("Error, unable to load emitter for image datablock");
            }
            // Cleared whether or not the lookup worked, so a second preload does not repeat the
            // search or its message.
            s.emitterId = 0;
            String soundError;
            if (!sfxResolve(s.sound, s.pendingSound, soundError))
                Con::errorLine("%s", soundError.c_str());
        }
        // Unlike the emitter ids, a projectile id that failed to resolve is kept. A later preload
        // can try again, and packData still has an id to send.
        projectileId = projectile ? 0 : projectileId;
    }

    // Must come before the shape loop, which reads the flag when it reaches the second shape.
    eyeOffsetSet = !eyeOffset.isIdentity();

    for (std::int32_t i = 0; i < MaxShapes; ++i)
    {
        // Shape 1 is the optional first-person shape. It is wanted only with an eye offset or eye
        // node and a name of its own; otherwise the loop ends with shape 0 alone and
        // useFirstPersonShape is left as it was.
        if (i == 1)
        {
            if (!(eyeOffsetSet || useEyeNode) || imageTextEmpty(shapeName[1]))
                break;
            useFirstPersonShape = true;
        }
        // Only shape 0 can get here without a name, since an empty name for shape 1 has already
        // ended the loop. The main shape is therefore mandatory.
        if (imageTextEmpty(shapeName[i]))
        {
            errorText = "Bad Datablock from server";
            return false;
        }
        shapeResource[i] = loadImageShape(shapeName[i], server);
        if (shapeResource[i].isNull())
        {
            errorText = String::format("Unable to load shape: %s", shapeName[i].c_str());
            return false;
        }
        // The server records the checksum of its file and packData sends it, so the server's
        // preload has to run before packing. The client computes the checksum of its own file and
        // refuses the datablock when the two differ.
        if (computeCRC)
        {
            Con::printLine("Validation required for shape: %s", shapeName[i].c_str());
            Quenor::FS::FileNodeRef node =
                Quenor::FS::getMountSystem().getFileNode(shapeResource[i].getPath());
            if (node.isNull())
            {
                errorText =
                    String::format("ShapeBaseImageData: Couldn't load shape \"%s\"", shapeName[i].c_str());
                return false;
            }
            const std::uint32_t crc = node->getChecksum();
            if (server)
                shapeChecksum[i] = crc;
            else if (crc != shapeChecksum[i])
            {
                errorText =
                    String::format("Shape \"%s\" does not match version on server.", shapeName[i].c_str());
                return false;
            }
        }

        TSShape& shape = *shapeResource[i];
        // Nodes are found by name, with -1 for one the shape lacks. "eye" falls back to
        // "eyeMount", so eyeNode is -1 only when both are missing.
        eyeMountNode[i] = shape.findNode(String("eyeMount"));
        eyeNode[i] = shape.findNode(String("eye"));
        if (eyeNode[i] == -1)
            eyeNode[i] = eyeMountNode[i];
        ejectPointNode[i] = shape.findNode(String("ejectPoint"));
        muzzlePointNode[i] = shape.findNode(String("muzzlePoint"));
        retractionPointNode[i] = shape.findNode(String("retractionPoint"));

        // Without a "mountPoint" node the transform is just mountOffset. With one, the default
        // transforms from that node up through its parents are multiplied together, and the
        // inverse of the product is applied to mountOffset.
        imageMountTransform[i] = mountOffset;
        const std::int32_t mountNode = shape.findNode(String("mountPoint"));
        if (mountNode != -1)
        {
            MatrixF total(true);
            const auto nodeCount = static_cast<std::int32_t>(shape.nodes.size());
            // The walk is bounded by the node count, so that a parent chain
            // that loops ends.
            std::int32_t steps = 0;
            for (std::int32_t node = mountNode; node >= 0 && node < nodeCount && steps <= nodeCount; ++steps)
            {
                // Starting from identity means a node with no stored rotation or translation
                // simply contributes none, and the size tests keep the index inside both arrays.
                MatrixF local(true);
                if (std::size_t(node) < shape.defaultRotations.size())
                    shape.defaultRotations[std::size_t(node)].getQuatF().setMatrix(local);
                if (std::size_t(node) < shape.defaultTranslations.size())
                    local.setPosition(shape.defaultTranslations[std::size_t(node)]);
                total.mul(local);
                node = shape.nodes[std::size_t(node)].parentIndex;
            }
            total.inverse();
            imageMountTransform[i].mul(total);
        }

        const auto sequenceCount = static_cast<std::int32_t>(shape.sequences.size());
        const auto nodeCount = static_cast<std::int32_t>(shape.nodes.size());
        // Recomputed from the shape actually loaded. For shapeHasFlash this replaces the value
        // unpackData received.
        shapeAnimated[i] = false;
        shapeHasFlash[i] = false;
        for (std::int32_t k = 0; k < MaxStates; ++k)
        {
            StateData& s = state[k];
            // Names take precedence over indices. unpackData fills no field names, so a received
            // block normally skips this lookup and keeps the indices the server sent.
            if (!imageTextEmpty(fieldSequence[k]))
            {
                s.sequence[i] = shape.getSequenceIndex(String(fieldSequence[k].c_str()));
                if (fieldSequenceRandomFlash[k])
                {
                    char flash[128];
                    // The precision caps the name at 100 characters, which with "_vis" and the
                    // terminator needs 105 of the 128 bytes. A sequence "fire" looks for
                    // "fire_vis".
                    std::snprintf(flash, sizeof(flash), "%.100s_vis", fieldSequence[k].c_str());
                    s.sequenceVis[i] = shape.getSequenceIndex(String(flash));
                }
            }
            // Received indices must lie inside the shape this client loaded.
            if (s.sequence[i] < -1 || s.sequence[i] >= sequenceCount || s.sequenceVis[i] < -1 ||
                s.sequenceVis[i] >= sequenceCount)
            {
                Con::errorLine("ShapeBaseImageData: sequence index out of range in state %d of shape \"%s\"",
                               k, shapeName[i].c_str());
                // Each index is dropped on its own, so a bad flash sequence does not cost the
                // state its main one. With 5 sequences the valid values are -1 to 4. Preloading
                // goes on after the message.
                if (s.sequence[i] < -1 || s.sequence[i] >= sequenceCount)
                    s.sequence[i] = -1;
                if (s.sequenceVis[i] < -1 || s.sequenceVis[i] >= sequenceCount)
                    s.sequenceVis[i] = -1;
            }
            if (s.sequence[i] != -1)
                shapeAnimated[i] = true;
            // Has to follow the range check, so that the flash flags are set only for a sequence
            // the shape really has.
            if (s.sequenceVis[i] != -1)
            {
                s.flashSequence[i] = true;
                shapeHasFlash[i] = true;
            }
            else
                s.flashSequence[i] = false;
            if (!imageTextEmpty(fieldEmitterNode[k]))
                s.emitterNode[i] = shape.findNode(String(fieldEmitterNode[k].c_str()));
            if (s.emitterNode[i] < -1 || s.emitterNode[i] >= nodeCount)
            {
                Con::errorLine("ShapeBaseImageData: emitter node out of range in state %d of shape \"%s\"", k,
                               shapeName[i].c_str());
                s.emitterNode[i] = -1;
            }
            // The fallback comes last, so it covers a state that named no node, one whose name was
            // not found and one whose index was rejected. The result is still -1 when the shape
            // has no "muzzlePoint".
            if (s.emitterNode[i] == -1)
                s.emitterNode[i] = muzzlePointNode[i];
        }
        ambientSequenceIndex[i] = shape.getSequenceIndex(String("ambient"));
        spinSequenceIndex[i] = shape.getSequenceIndex(String("spin"));
        // Reached only after every step for this shape succeeded. The material pass at the end
        // uses it to skip a shape that was not loaded.
        shapeLoaded[i] = true;
    }

    // Resolved on server and client alike. An id that does not name a debris datablock is logged
    // and kept, and preloading still succeeds.
    if (!casing && casingId != 0)
    {
        casing = dynamic_cast<DebrisData*>(Sim::lookupObjectById(SimObjectId(casingId)));
        if (!casing)
            Con::errorLine("ShapeBaseImageData::preload: Invalid packet, bad datablockId(casing): 0x%x",
                           casingId);
    }
    if (casing)
        casingId = 0;

    // Loads the shapes' materials and textures ahead of use.
    for (std::int32_t i = 0; i < MaxShapes; ++i)
        if (shapeLoaded[i])
            TSShapeInstance materials(shapeResource[i], !server);
    return true;
}

// ---- Network form ------------------------------------------------------------

void ShapeBaseImageData::packData(BitStream* stream)
{
    // The stream carries no field tags, so order, widths and conditions here must match unpackData
    // step for step. One extra or missing bit shifts everything read after it.
    Parent::packData(stream);
    if (stream->writeFlag(computeCRC))
    {
        stream->write(shapeChecksum[0]);
        stream->write(shapeChecksum[1]);
    }
    for (InternedString text : {shapeName[0], shapeName[1], imageAnimPrefix, imageAnimPrefixFP})
        stream->writeString(text.isNull() ? "" : text.c_str());
    // Signed integers are sent as their unsigned bit pattern and cast back by the reader, so a
    // negative value survives.
    stream->write(static_cast<std::uint32_t>(mountPoint));
    writeImageMatrix(stream, mountOffset);
    writeImageMatrix(stream, eyeOffset);
    stream->writeFlag(animateOnServer);
    stream->write(scriptAnimTransitionTime);
    stream->writeFlag(useEyeNode);
    stream->writeFlag(correctMuzzleVector);
    stream->writeFlag(correctMuzzleVectorTP);
    stream->writeFlag(firstPerson);
    stream->write(mass);
    stream->writeFlag(usesEnergy);
    stream->write(minEnergy);
    stream->writeFlag(shapeHasFlash[0]);
    stream->writeFlag(shapeHasFlash[1]);
    // The id comes from the resolved object or from the pending id, so the packing works before
    // and after references are resolved.
    writeImageBlockId(stream, imageBlockId(projectile, projectileId));
    stream->writeFlag(cloakable);
    // A type outside the enum is sent as NoLight, which also leaves out the light parameters
    // below. The reader makes the same decision from the number written here.
    const std::int32_t light = lightType >= NoLight && lightType < NumLightTypes ? lightType : NoLight;
    stream->writeInt(light, kImageLightTypeBits);
    if (light != NoLight)
    {
        stream->write(lightRadius);
        stream->write(static_cast<std::uint32_t>(lightDuration));
        for (float component : {lightColor.red, lightColor.green, lightColor.blue, lightColor.alpha})
        {
            // Clamping keeps the scaled value within seven bits. The fraction is cut off: 0.5
            // gives 63 and comes back as about 0.496, while 0 and 1 come back exactly.
            const float clamped = component < 0.0f ? 0.0f : (component > 1.0f ? 1.0f : component);
            stream->writeInt(static_cast<std::int32_t>(clamped * 127.0f), 7);
        }
        stream->write(lightBrightness);
    }
    stream->write(shellExitDir.x);
    stream->write(shellExitDir.y);
    stream->write(shellExitDir.z);
    stream->write(shellExitVariance);
    stream->write(shellVelocity);
    writeImageBlockId(stream, imageBlockId(casing, casingId));

    for (const StateData& s : state)
    {
        // An unnamed state costs one clear bit, and the entry keeps its place in the table.
        // Transitions are indices into that table, so entries must not be closed up.
        if (!stream->writeFlag(!s.name.isNull() && s.name.c_str()[0]))
            continue;
        stream->writeString(s.name.c_str());
        // The order of this list is part of the format. unpackData has a matching list of
        // pointers, and the two must be changed together.
        for (std::int32_t index :
             {s.transitionOnLoaded[0], s.transitionOnLoaded[1], s.transitionOnAmmo[0], s.transitionOnAmmo[1],
              s.transitionOnTarget[0], s.transitionOnTarget[1], s.transitionOnWet[0], s.transitionOnWet[1],
              s.transitionOnTrigger[0], s.transitionOnTrigger[1], s.transitionOnAltTrigger[0],
              s.transitionOnAltTrigger[1], s.transitionOnTimeout})
            writeImageTransition(stream, index);
        // Motion and generic transitions sit behind a flag per pair. If either side is set both
        // are sent, so the reader always takes two values after a set flag.
        if (stream->writeFlag(s.transitionOnMotion[0] != -1 || s.transitionOnMotion[1] != -1))
        {
            writeImageTransition(stream, s.transitionOnMotion[0]);
            writeImageTransition(stream, s.transitionOnMotion[1]);
        }
        for (const auto& generic : s.transitionGeneric)
            if (stream->writeFlag(generic[0] != -1 || generic[1] != -1))
            {
                writeImageTransition(stream, generic[0]);
                writeImageTransition(stream, generic[1]);
            }
        writeImageFloat(stream, s.timeoutValue);
        for (bool flag : {s.waitForTimeout, s.fire, s.altFire, s.reload, s.ejectShell, s.scaleAnimation,
                          s.scaleAnimationFP, s.direction, s.sequenceTransitionIn, s.sequenceTransitionOut,
                          s.sequenceNeverTransition})
            stream->writeFlag(flag);
        writeImageFloat(stream, s.sequenceTransitionTime);
        stream->writeString(s.shapeSequence.isNull() ? "" : s.shapeSequence.c_str());
        stream->writeFlag(s.shapeSequenceScale);
        writeImageFloat(stream, s.energyDrain);
        stream->writeInt(s.loaded, kStateEnumBits);
        stream->writeInt(s.spin, kStateEnumBits);
        stream->writeInt(s.recoil, kStateEnumBits);
        for (std::int32_t k = 0; k < MaxShapes; ++k)
        {
            writeImageIndex(stream, s.sequence[k]);
            writeImageIndex(stream, s.sequenceVis[k]);
            stream->writeFlag(s.flashSequence[k]);
        }
        stream->writeFlag(s.ignoreLoadedForReady);
        // The emitter time and node indices follow only when there is an emitter id. For a state
        // without one, the receiver keeps -1 and preload substitutes the muzzle node.
        const std::uint32_t emitter = imageBlockId(s.emitter, s.emitterId);
        writeImageBlockId(stream, emitter);
        if (emitter != 0)
        {
            stream->write(s.emitterTime);
            stream->write(static_cast<std::uint32_t>(s.emitterNode[0]));
            stream->write(static_cast<std::uint32_t>(s.emitterNode[1]));
        }
        // A resolved sound is written by sfxWrite. Otherwise a flag says whether a pending
        // reference follows, and a second flag says whether it is a name or an id. unpackData
        // reads all of these forms through sfxRead, so the hand-written branch must keep to the
        // layout that function expects.
        if (s.sound)
            sfxWrite(stream, s.sound.getPointer());
        else if (stream->writeFlag(s.pendingSound.isPending()))
        {
            // A received reference not yet resolved travels on as it came.
            if (stream->writeFlag(s.pendingSound.id == 0))
                stream->writeString(s.pendingSound.name.c_str());
            else
                stream->writeRangedValue(s.pendingSound.id, Sim::DataBlockObjectIdFirst,
                                         Sim::DataBlockObjectIdLast);
        }
    }
    stream->write(static_cast<std::uint32_t>(maxConcurrentSounds));
    stream->writeFlag(useRemainderDT);
}

// Reads what packData wrote, in the same order. References are stored as ids or pending sounds and
// left for preload to resolve; sequence and node indices are likewise checked there, once the
// shapes are known.
void ShapeBaseImageData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    computeCRC = stream->readFlag();
    if (computeCRC)
    {
        (void)stream->read(&shapeChecksum[0]);
        (void)stream->read(&shapeChecksum[1]);
    }
    shapeName[0] = readImageText(stream);
    shapeName[1] = readImageText(stream);
    imageAnimPrefix = readImageText(stream);
    imageAnimPrefixFP = readImageText(stream);
    std::uint32_t value = 0;
    // The shared variable is used only after a successful read, so a failed one leaves the member
    // at its previous value.
    if (stream->read(&value))
        mountPoint = static_cast<std::int32_t>(value);
    readImageMatrix(stream, mountOffset);
    readImageMatrix(stream, eyeOffset);
    animateOnServer = stream->readFlag();
    (void)stream->read(&scriptAnimTransitionTime);
    useEyeNode = stream->readFlag();
    correctMuzzleVector = stream->readFlag();
    correctMuzzleVectorTP = stream->readFlag();
    firstPerson = stream->readFlag();
    (void)stream->read(&mass);
    usesEnergy = stream->readFlag();
    (void)stream->read(&minEnergy);
    shapeHasFlash[0] = stream->readFlag();
    shapeHasFlash[1] = stream->readFlag();
    projectileId = stream->readFlag() ? readImageBlockId(stream) : 0;
    cloakable = stream->readFlag();
    const std::int32_t light = stream->readInt(kImageLightTypeBits);
    // A type no light pass knows gives no light.
    lightType = light < NumLightTypes ? static_cast<LightType>(light) : NoLight;
    // Tests the number as received, not the corrected lightType. If an unknown type 7 arrives, the
    // light is turned off but its parameters are still consumed, which keeps the following reads
    // aligned.
    if (light != NoLight)
    {
        (void)stream->read(&lightRadius);
        if (stream->read(&value))
            lightDuration = static_cast<std::int32_t>(value);
        float* components[] = {&lightColor.red, &lightColor.green, &lightColor.blue, &lightColor.alpha};
        for (float* component : components)
            *component = static_cast<float>(stream->readInt(7)) / 127.0f;
        (void)stream->read(&lightBrightness);
    }
    (void)stream->read(&shellExitDir.x);
    (void)stream->read(&shellExitDir.y);
    (void)stream->read(&shellExitDir.z);
    (void)stream->read(&shellExitVariance);
    (void)stream->read(&shellVelocity);
    casingId = stream->readFlag() ? readImageBlockId(stream) : 0;

    for (StateData& s : state)
    {
        // The reset also covers states that turn out to be absent, so unpacking into a used
        // datablock leaves no old state behind.
        s = StateData();
        if (!stream->readFlag())
            continue;
        s.name = readImageText(stream);
        // Lists the destinations in exactly the order in which packData sends the values. A
        // swapped pair would still read cleanly but exchange two transitions.
        std::int32_t* transitions[] = {
            &s.transitionOnLoaded[0],  &s.transitionOnLoaded[1],     &s.transitionOnAmmo[0],
            &s.transitionOnAmmo[1],    &s.transitionOnTarget[0],     &s.transitionOnTarget[1],
            &s.transitionOnWet[0],     &s.transitionOnWet[1],        &s.transitionOnTrigger[0],
            &s.transitionOnTrigger[1], &s.transitionOnAltTrigger[0], &s.transitionOnAltTrigger[1],
            &s.transitionOnTimeout};
        for (std::int32_t* index : transitions)
            *index = readImageTransition(stream);
        if (stream->readFlag())
        {
            s.transitionOnMotion[0] = readImageTransition(stream);
            s.transitionOnMotion[1] = readImageTransition(stream);
        }
        for (auto& generic : s.transitionGeneric)
            if (stream->readFlag())
            {
                generic[0] = readImageTransition(stream);
                generic[1] = readImageTransition(stream);
            }
        s.timeoutValue = readImageFloat(stream);
        bool* flags[] = {&s.waitForTimeout,
                         &s.fire,
                         &s.altFire,
                         &s.reload,
                         &s.ejectShell,
                         &s.scaleAnimation,
                         &s.scaleAnimationFP,
                         &s.direction,
                         &s.sequenceTransitionIn,
                         &s.sequenceTransitionOut,
                         &s.sequenceNeverTransition};
        for (bool* flag : flags)
            *flag = stream->readFlag();
        s.sequenceTransitionTime = readImageFloat(stream);
        s.shapeSequence = readImageText(stream);
        s.shapeSequenceScale = stream->readFlag();
        s.energyDrain = readImageFloat(stream);
        // The counts are the numbers of values accepted for each enum and must grow with it;
        // otherwise a new enumerator is read as 0.
        s.loaded = readImageEnum<StateData::LoadedState>(stream, 3);
        s.spin = readImageEnum<StateData::SpinState>(stream, 5);
        s.recoil = readImageEnum<StateData::RecoilState>(stream, 4);
        for (std::int32_t k = 0; k < MaxShapes; ++k)
        {
            s.sequence[k] = readImageIndex(stream);
            s.sequenceVis[k] = readImageIndex(stream);
            s.flashSequence[k] = stream->readFlag();
        }
        s.ignoreLoadedForReady = stream->readFlag();
        if (stream->readFlag())
        {
            s.emitterId = readImageBlockId(stream);
            (void)stream->read(&s.emitterTime);
            // Both nodes are read whether or not a second shape is used. A node of -1 arrives as
            // the largest unsigned value and the cast restores it.
            for (std::int32_t k = 0; k < MaxShapes; ++k)
                if (stream->read(&value))
                    s.emitterNode[k] = static_cast<std::int32_t>(value);
        }
        sfxRead(stream, s.sound, s.pendingSound);
    }
    if (stream->read(&value))
        maxConcurrentSounds = static_cast<std::int32_t>(value);
    useRemainderDT = stream->readFlag();
    // Tells onAdd that the table is complete, so it skips the copy from the field arrays and only
    // searches for the fire, alternate fire and reload states.
    statesCopied = true;
}
