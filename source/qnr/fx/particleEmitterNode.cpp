// The particle emitter node and its datablock: fields, the live emitter on
// clients, the ghost update and the script methods.
#include "qnr/fx/particleEmitterNode.h"

#include <cmath>
#include <cstdlib>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/effectStream.h"
#include "qnr/gamebase/dataBlockId.h"
#include "scene/sceneManager.h"

namespace
{
// Passed both to the console class rep and to the engine type info below, so the two registrations
// describe the class with the same text.
constexpr const char* kNodeDataDoc =
    "@brief Contains additional data to be associated with a ParticleEmitterNode.@ingroup FX\n";
constexpr const char* kNodeDoc =
    "@brief A particle emitter object that can be positioned in the world and dynamically enabled or "
    "disabled.\n\n"
    "@tsexample\n"
    "datablock ParticleEmitterNodeData( SimpleEmitterNodeData )\n"
    "{\n"
    "   timeMultiple = 1.0;\n"
    "};\n\n"
    "%emitter = new ParticleEmitterNode()\n"
    "{\n"
    "   datablock = SimpleEmitterNodeData;\n"
    "   active = true;\n"
    "   emitter = FireEmitterData;\n"
    "   velocity = 3.5;\n"
    "};\n\n"
    "// Dynamically change emitter datablock\n"
    "%emitter.setEmitterDataBlock( DustEmitterData );\n"
    "@endtsexample\n\n"
    "@note To change the emitter field dynamically (after the ParticleEmitterNode object has been created) "
    "you must use the setEmitterDataBlock() method or the change will not be replicated to other clients "
    "in the game.\n"
    "Similarly, use the setActive() method instead of changing the active field directly. When changing "
    "velocity, you need to toggle setActive() on and off to force the state change to be transmitted to "
    "other clients.\n\n"
    "@ingroup FX\n@see ParticleEmitterNodeData\n@see ParticleEmitterData\n";

// Inclusive bounds that onAdd enforces. The field help and the warning spell out the same numbers
// as plain text, so a change here has to be made there too.
constexpr float kMinTimeMultiple = 0.01f;
constexpr float kMaxTimeMultiple = 100.0f;

// Gives the warning in onAdd a printable name. A null name becomes an empty string, because
// passing null to a %s format is undefined.
const char* nodeDataName(const SimObject* object)
{
    const char* name = object->getName().c_str();
    return name ? name : "";
}

// Parses script text as a boolean. "TRUE" and "0.5" count as true. Null, "false", "0" and "yes"
// count as false, since atof gives zero for text that does not start with a number.
bool nodeFieldTextIsTrue(const char* text)
{
    return text && (strcasecmp(text, "true") == 0 || std::atof(text) != 0.0);
}
} // namespace

// These ids are constant-initialized, so they already hold -1 before the constructors of the two
// type objects below run and receive their addresses.
std::int32_t TypeParticleEmitterNodeRef = -1;
std::int32_t TypeParticleEmitterNodeDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ParticleEmitterNode> gTypeParticleEmitterNodeRef(&TypeParticleEmitterNodeRef,
                                                                             "TypeParticleEmitterNodeRef");
SimObjectRefConsoleBaseType<ParticleEmitterNodeData>
    gTypeParticleEmitterNodeDataRef(&TypeParticleEmitterNodeDataRef, "TypeParticleEmitterNodeDataRef");
} // namespace

// ---- ParticleEmitterNodeData -----------------------------------------------------------

ConcreteClassRep<ParticleEmitterNodeData>
    ParticleEmitterNodeData::sClassRep("ParticleEmitterNodeData", "TypeParticleEmitterNodeData",
                                       &GameBaseData::sClassRep, "", kNodeDataDoc,
                                       AbstractClassRep::GameGroupMask, AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ParticleEmitterNodeData::staticGetType()
{
    // Built on the first call and kept from then on, so each call returns the same pointer.
    // Evaluating the arguments calls the parent's staticGetType, which means the parent type
    // exists before this one.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ParticleEmitterNodeData, _Private::_ConcreteClassBase<ParticleEmitterNodeData>>>
        sType("ParticleEmitterNodeData", &EngineExportScope::root(), kNodeDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ParticleEmitterNodeData::getType() const
{
    return staticGetType();
}

void ParticleEmitterNodeData::initPersistFields()
{
    addTypedField(
        "timeMultiple", TypeF32, fieldOffset(&ParticleEmitterNodeData::timeMultiple),
        "@brief Time multiplier for particle emitter nodes.\n\n"
        "Increasing timeMultiple is like running the emitter at a faster rate - single-shot emitters "
        "will complete in a shorter time, and continuous emitters will generate particles more "
        "quickly.\n\nValid range is 0.01 - 100.");
    Parent::registerFields();
}

bool ParticleEmitterNodeData::onAdd()
{
    // A failed parent add stops here, before the multiplier is looked at.
    if (!Parent::onAdd())
        return false;
    // The negated test also catches NaN, which becomes the lower bound.
    if (!(timeMultiple >= kMinTimeMultiple && timeMultiple <= kMaxTimeMultiple))
    {
        // An out-of-range value is reported but does not reject the datablock, which is still
        // added with the corrected number.
        Con::warnLine("ParticleEmitterNodeData::onAdd(%s): timeMultiple must be between 0.01 and 100",
                      nodeDataName(this));
        // A value of 250 becomes 100, and 0 or -3 becomes 0.01.
        timeMultiple = timeMultiple > kMaxTimeMultiple ? kMaxTimeMultiple : kMinTimeMultiple;
    }
    return true;
}

// The stream holds the parent's data followed by one float. unpackData has to read in this same
// order, or every later read on the stream is misaligned.
void ParticleEmitterNodeData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->write(timeMultiple);
}

void ParticleEmitterNodeData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    readFiniteFloat(stream, timeMultiple);
}

// ---- ParticleEmitterNode ------------------------------------------------------------------

ConcreteClassRep<ParticleEmitterNode> ParticleEmitterNode::sClassRep("ParticleEmitterNode",
                                                                     "TypeParticleEmitterNode",
                                                                     &GameBase::sClassRep, "", kNodeDoc,
                                                                     AbstractClassRep::GameGroupMask,
                                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* ParticleEmitterNode::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ParticleEmitterNode, _Private::_ConcreteClassBase<ParticleEmitterNode>>>
        sType("ParticleEmitterNode", &EngineExportScope::root(), kNodeDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ParticleEmitterNode::getType() const
{
    return staticGetType();
}

void ParticleEmitterNode::initPersistFields()
{
    using N = ParticleEmitterNode;
    addTypedField("active", TypeBool, fieldOffset(&N::mActive),
                  "Controls whether particles are emitted from this node.");
    addTypedField("emitter", ConcreteClassRep<ParticleEmitterData>::getTypeId(),
                  fieldOffset(&N::mEffectDatablock), "Datablock to use when emitting particles.");
    addTypedField(
        "velocity", TypeF32, fieldOffset(&N::mVelocity),
        "Velocity to use when emitting particles (in the direction of the ParticleEmitterNode object's up "
        "(Z) axis).");
    // The callbacks of this field work on the scene flags and never touch mRenderEnabledFieldSlot,
    // so reading that slot does not tell whether the node renders.
    beginFieldGroup("Misc");
    addGuardedField("isRenderEnabled", TypeBool, fieldOffset(&N::mRenderEnabledFieldSlot),
                    &setRenderEnabledField, &getRenderEnabledField, &writeRenderEnabledField, 1,
                    "Disables rendering on this instance.\n@see isRenderable\n");
    endFieldGroup("Misc");
    // The order matters: removeLastField drops the most recently added field of that name. The
    // parent's fields must therefore come after the node's own, or the guarded version above would
    // be the one removed.
    Parent::registerFields();
    // The node's own field replaces the scene object's.
    (void)removeLastField("isRenderEnabled");
}

bool ParticleEmitterNode::setRenderEnabledField(void* object, const char*, const char* data)
{
    // Going through setRenderEnabled, not a plain store, also updates the live emitter and marks
    // the change for sending.
    static_cast<ParticleEmitterNode*>(object)->setRenderEnabled(nodeFieldTextIsTrue(data));
    return false;
}

const char* ParticleEmitterNode::getRenderEnabledField(void* object, const char*)
{
    return (static_cast<ParticleEmitterNode*>(object)->getSceneFlags() & RenderEnabledFlag) ? "true"
                                                                                            : "false";
}

bool ParticleEmitterNode::writeRenderEnabledField(void*, InternedString)
{
    return true;
}

ParticleEmitterNode::~ParticleEmitterNode() = default;

void ParticleEmitterNode::inspectPostApply()
{
    Parent::inspectPostApply();
    // StateMask is the bit under which packUpdate sends mActive and mVelocity, so edits to either
    // in the inspector reach the clients.
    markDirtyBits(StateMask);
}

// Applies the flag to the node and to its live emitter. On a client that has no emitter yet, the
// value is held in mPendingRender and mPendingRenderValue until advanceTime finds one.
void ParticleEmitterNode::setRenderEnabled(bool enabled)
{
    Parent::setRenderEnabled(enabled);
    if (ParticleEmitter* emitter = mEffect.getPointer())
        emitter->setRenderEnabled(enabled);
    else if (isClientObject())
    {
        mPendingRender = true;
        mPendingRenderValue = enabled;
    }
    markDirtyBits(RenderMask);
}

// ---- Time --------------------------------------------------------------------------------

void ParticleEmitterNode::advanceTime(float dt)
{
    ParticleEmitter* emitter = mEffect.getPointer();
    // Leaving here keeps a pending render value in place, so it waits until the node is active and
    // has both an emitter and its datablock.
    if (!mActive || !emitter || !mNodeData)
        return;
    if (mPendingRender)
    {
        emitter->setRenderEnabled(mPendingRenderValue);
        // Cleared before the early return below, so the held value is applied once. When it is
        // false, this step emits nothing.
        mPendingRender = false;
        if (!mPendingRenderValue)
            return;
    }
    const MatrixF& transform = getTransform();
    // Column 2 is the node's Z axis. With an unrotated node and mVelocity 3.5, the particle
    // velocity is (0, 0, 3.5); a negative mVelocity points it the other way.
    const Point3F axis = transform.getColumn3F(2);
    const Point3F velocity = axis * mVelocity;
    const Point3F position = transform.getPosition();
    // timeMultiple stretches the step before it is turned into milliseconds: dt 0.032 with a
    // multiple of 2 passes 64.
    const std::uint32_t span = ParticleEmitter::emitSpanMS(dt * mNodeData->timeMultiple * 1000.0f);
    // Start and end are the same point, so particles come from the node's current position and are
    // not spread along its movement since the last step.
    emitter->emitAlongPath(position, position, axis, velocity, span);
}

// ---- Ghost update -------------------------------------------------------------------------

std::uint32_t ParticleEmitterNode::packUpdate(NetConnection* connection, std::uint32_t mask,
                                              BitStream* stream)
{
    // Must be written first, because unpackUpdate reads the effect sections first. Its result is
    // returned unchanged as the mask still to be sent; the state and render sections add nothing
    // to it.
    const std::uint32_t stillDirty = packEffectSections(connection, mask, stream);
    // Each section starts with a presence flag, so an unchanged one costs a single bit. With only
    // RenderMask set and rendering off, the bits after the effect sections are 0, 1, 0.
    if (stream->writeFlag((mask & StateMask) != 0))
    {
        stream->writeFlag(mActive);
        stream->write(mVelocity);
    }
    if (stream->writeFlag((mask & RenderMask) != 0))
        stream->writeFlag(isRenderEnabled());
    return stillDirty;
}

// Mirrors packUpdate read for read. A field added to one must be added to the other at the same
// place.
void ParticleEmitterNode::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    unpackEffectSections(connection, stream);
    if (stream->readFlag())
    {
        mActive = stream->readFlag();
        readFiniteFloat(stream, mVelocity);
    }
    // The first flag says whether a value follows and the second is the value. The override passes
    // it to the live emitter, or holds it when there is none yet.
    if (stream->readFlag())
        setRenderEnabled(stream->readFlag());
}

// ---- Script interface ----------------------------------------------------------------------

namespace
{
void nodeSetEmitterDataBlock(ParticleEmitterNode* node, ParticleEmitterData* emitterDatablock)
{
    // A null datablock is logged and ignored, so the node keeps the emitter datablock it already
    // has.
    if (!emitterDatablock)
    {
        Con::errorLine("ParticleEmitterData datablock could not be found when calling setEmitterDataBlock in "
                       "particleEmitterNode.");
        return;
    }
    node->setEmitterDataBlock(emitterDatablock);
}

void nodeSetActive(ParticleEmitterNode* node, bool active)
{
    node->setActive(active);
}
} // namespace

ENGINE_SCRIPT_METHOD(ParticleEmitterNode, setEmitterDataBlock, nodeSetEmitterDataBlock,
                     "(ParticleEmitterData* emitterDatablock)",
                     "Assigns the datablock for this emitter node.\n"
                     "@param emitterDatablock ParticleEmitterData datablock to assign\n"
                     "@zirazuzaz\n// Assign a new emitter datablock\n"
                     "%emitter.setEmitterDatablock( %emitterDatablock );\n@devirurevade\n",
                     nullptr);
ENGINE_SCRIPT_METHOD(ParticleEmitterNode, setActive, nodeSetActive, "(bool active)",
                     "Turns the emitter on or off.\n@param active New emitter state\n");
ENGINE_EXPORT_CREATE(ParticleEmitterNode);
ENGINE_EXPORT_STATIC_GET_TYPE(ParticleEmitterNode);
ENGINE_EXPORT_CREATE(ParticleEmitterNodeData);
ENGINE_EXPORT_STATIC_GET_TYPE(ParticleEmitterNodeData);
