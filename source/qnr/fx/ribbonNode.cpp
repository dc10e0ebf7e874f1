// The ribbon node and its datablock: the client's ribbon, the ghost update
// and the script methods.
#include "qnr/fx/ribbonNode.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/gamebase/dataBlockId.h"

namespace
{
// Lets a placed object feed a trail on each client while the server keeps only its settings. Edits
// and script calls change the active flag or the ribbon datablock. packUpdate then sends the dirty
// parts, and unpackUpdate on the client reads them back in the same order. From then on
// advanceTime hands the node's position to the ribbon held in mEffect, as long as the node is
// active and the ribbon still exists. The datablock half of the traffic lives in the EffectNode
// base, and this code adds only the active flag.
constexpr const char* kRibbonNodeDataDoc =
    "@brief Contains additional data to be associated with a RibbonNode.@ingroup FX\n";
constexpr const char* kRibbonNodeDoc = "@brief A placed object that trails a Ribbon behind it.\n\n"
                                       "@ingroup FX\n@see RibbonNodeData\n@see RibbonData\n";
} // namespace

// The constant -1 is in place before any constructor runs, so the registration objects below,
// which take the addresses of both ids, cannot be overwritten by it later.
std::int32_t TypeRibbonNodeRef = -1;
std::int32_t TypeRibbonNodeDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<RibbonNode> gTypeRibbonNodeRef(&TypeRibbonNodeRef, "TypeRibbonNodeRef");
SimObjectRefConsoleBaseType<RibbonNodeData> gTypeRibbonNodeDataRef(&TypeRibbonNodeDataRef,
                                                                   "TypeRibbonNodeDataRef");
} // namespace

// ---- RibbonNodeData ----------------------------------------------------------------------

ConcreteClassRep<RibbonNodeData> RibbonNodeData::sClassRep("RibbonNodeData", "TypeRibbonNodeData",
                                                           &GameBaseData::sClassRep, "", kRibbonNodeDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* RibbonNodeData::staticGetType()
{
    // Built on the first call rather than at start-up. The base type is an argument, so it is
    // built first whatever the order in which classes ask.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RibbonNodeData, _Private::_ConcreteClassBase<RibbonNodeData>>>
        sType("RibbonNodeData", &EngineExportScope::root(), kRibbonNodeDataDoc,
              GameBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RibbonNodeData::getType() const
{
    return staticGetType();
}

// ---- RibbonNode ----------------------------------------------------------------------------

ConcreteClassRep<RibbonNode> RibbonNode::sClassRep("RibbonNode", "TypeRibbonNode", &GameBase::sClassRep, "",
                                                   kRibbonNodeDoc, AbstractClassRep::GameGroupMask,
                                                   AbstractClassRep::NetObjectKind);

const EngineTypeInfo* RibbonNode::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<RibbonNode, _Private::_ConcreteClassBase<RibbonNode>>>
        sType("RibbonNode", &EngineExportScope::root(), kRibbonNodeDoc, GameBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RibbonNode::getType() const
{
    return staticGetType();
}

void RibbonNode::initPersistFields()
{
    addTypedField("active", TypeBool, fieldOffset(&RibbonNode::mActive),
                  "Controls whether ribbon is emitted from this node.");
    // The field writes straight into the EffectNode member, so it and setRibbonDatablock share one
    // setting.
    addTypedField("ribbon", ConcreteClassRep<RibbonData>::getTypeId(),
                  fieldOffset(&RibbonNode::mEffectDatablock), "Datablock to use for the ribbon.");
    Parent::registerFields();
}

RibbonNode::~RibbonNode() = default;

void RibbonNode::inspectPostApply()
{
    GameBase::inspectPostApply();
    // Fields registered by offset can change without going through setActive or
    // setRibbonDatablock, so both bits are raised here. Without them packUpdate would have nothing
    // to send after an edit.
    markDirtyBits(StateMask | EffectDBMask);
}

void RibbonNode::advanceTime(float)
{
    // The ribbon deletes itself after it is retired, so the pointer is fetched anew on each call
    // and tested before use.
    Ribbon* ribbon = mEffect.getPointer();
    if (!mActive || !ribbon || !mNodeData)
        return;
    // One call adds one point however long the frame was, so the spacing of the trail follows the
    // frame rate and the node's speed.
    ribbon->pushTrailPoint(getPosition(), getTransform());
}

std::uint32_t RibbonNode::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t stillDirty = packEffectSections(connection, mask, stream);
    // A clean state costs one false bit. A dirty one costs two bits: the marker, then the value.
    if (stream->writeFlag((mask & StateMask) != 0))
        stream->writeFlag(mActive);
    return stillDirty;
}

void RibbonNode::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    // Must come before the state flag, mirroring packUpdate, or the later reads would start at the
    // wrong bit.
    unpackEffectSections(connection, stream);
    if (stream->readFlag())
        mActive = stream->readFlag();
}

// ---- Script interface ------------------------------------------------------------------------

namespace
{
void ribbonNodeSetRibbonDatablock(RibbonNode* node, RibbonData* ribbonDatablock)
{
    // A null datablock is reported and the node keeps the ribbon it has, so this call cannot be
    // used to clear the trail.
    if (!ribbonDatablock)
    {
        Con::errorLine(
            "RibbonData datablock could not be found when calling setRibbonDataBlock in ribbonNode.");
        return;
    }
    node->setRibbonDatablock(ribbonDatablock);
}

void ribbonNodeSetActive(RibbonNode* node, bool active)
{
    node->setActive(active);
}
} // namespace

ENGINE_SCRIPT_METHOD(RibbonNode, setRibbonDatablock, ribbonNodeSetRibbonDatablock,
                     "(RibbonData* ribbonDatablock)",
                     "Assigns the datablock for this ribbon node.\n"
                     "@param ribbonDatablock RibbonData datablock to assign\n"
                     "@zirazuzaz\n// Assign a new emitter datablock\n"
                     "%emitter.setRibbonDatablock( %ribbonDatablock );\n@devirurevade\n",
                     nullptr);
ENGINE_SCRIPT_METHOD(RibbonNode, setActive, ribbonNodeSetActive, "(bool active)",
                     "Turns the ribbon on or off.\n@param active New ribbon state\n");
ENGINE_EXPORT_CREATE(RibbonNode);
ENGINE_EXPORT_STATIC_GET_TYPE(RibbonNode);
ENGINE_EXPORT_CREATE(RibbonNodeData);
ENGINE_EXPORT_STATIC_GET_TYPE(RibbonNodeData);
