// The ribbon node and its datablock: the client's ribbon, the ghost update
// and the script methods.
#include "qnr/fx/ribbonNode.h"

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "qnr/fx/particleEmitterNode.h"
#include "qnr/gamebase/dataBlockId.h"

namespace
{
constexpr const char* kRibbonNodeDataDoc =
    "@brief Contains additional data to be associated with a RibbonNode.@ingroup FX\n";
constexpr const char* kRibbonNodeDoc = "@brief A placed object that trails a Ribbon behind it.\n\n"
                                       "@ingroup FX\n@see RibbonNodeData\n@see RibbonData\n";
} // namespace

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
    static EngineClassTypeInfo<RibbonNodeData, _Private::_ConcreteClassBase<RibbonNodeData>> sType(
        "RibbonNodeData", &EngineExportScope::root(), kRibbonNodeDataDoc, GameBaseData::staticGetType());
    return &sType;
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
    static EngineClassTypeInfo<RibbonNode, _Private::_ConcreteClassBase<RibbonNode>> sType(
        "RibbonNode", &EngineExportScope::root(), kRibbonNodeDoc, GameBase::staticGetType());
    return &sType;
}

const EngineTypeInfo* RibbonNode::getType() const
{
    return staticGetType();
}

void RibbonNode::initPersistFields()
{
    addTypedField("active", TypeBool, fieldOffset(&RibbonNode::mActive),
                  "Controls whether ribbon is emitted from this node.");
    addTypedField("ribbon", ConcreteClassRep<RibbonData>::getTypeId(),
                  fieldOffset(&RibbonNode::mRibbonDatablock), "Datablock to use for the ribbon.");
    Parent::registerFields();
}

RibbonNode::RibbonNode()
{
    setTypeMask(getTypeMask() | EnvironmentObjectType);
    mNetFlags |= Ghostable;
}

RibbonNode::~RibbonNode() = default;

bool RibbonNode::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* nodeData = dynamic_cast<RibbonNodeData*>(data);
    if (!nodeData)
        return false;
    mNodeData = nodeData;
    if (!Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        mNodeData->onNewDataBlock(this);
    return true;
}

bool RibbonNode::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (!mRibbonDatablock && mRibbonDatablockId != 0)
    {
        mRibbonDatablock = dynamic_cast<RibbonData*>(Sim::lookupObjectById(SimObjectId(mRibbonDatablockId)));
        if (!mRibbonDatablock)
            Con::errorLine("RibbonNode::onAdd: Invalid packet, bad datablockId(mRibbonDatablock): %d",
                           static_cast<std::int32_t>(mRibbonDatablockId));
    }
    if (isClientObject())
        setRibbonDatablock(mRibbonDatablock);
    else
        markDirtyBits(StateMask | RibbonDBMask);
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
    addToScene();
    return true;
}

void RibbonNode::onRemove()
{
    removeFromScene();
    if (isClientObject())
    {
        if (Ribbon* ribbon = mRibbon.getPointer())
            ribbon->retire();
        mRibbon = nullptr;
    }
    Parent::onRemove();
}

void RibbonNode::inspectPostApply()
{
    Parent::inspectPostApply();
    markDirtyBits(StateMask | RibbonDBMask);
}

void RibbonNode::setRibbonDatablock(RibbonData* data)
{
    if (isClientObject())
    {
        Ribbon* made = nullptr;
        if (data)
        {
            made = new Ribbon();
            (void)made->onNewDataBlock(data, false);
            if (!made->addToSim())
            {
                const char* name = data->getName().c_str();
                Con::warnLine("Could not register base ribbon of class: %s",
                              name ? name : data->getIdString());
                delete made;
                return;
            }
        }
        if (Ribbon* old = mRibbon.getPointer())
            old->retire();
        mRibbon = made;
    }
    else
        markDirtyBits(RibbonDBMask);
    mRibbonDatablock = data;
}

void RibbonNode::setActive(bool active)
{
    mActive = active;
    markDirtyBits(StateMask);
}

void RibbonNode::processTick(const Move*)
{
    followMount(this);
}

void RibbonNode::advanceTime(float)
{
    Ribbon* ribbon = mRibbon.getPointer();
    if (!mActive || !ribbon || !mNodeData)
        return;
    ribbon->pushTrailPoint(getPosition(), getTransform());
}

std::uint32_t RibbonNode::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t stillDirty = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & InitialUpdateMask) != 0))
        writeNodePlacement(stream, getTransform(), getScale());
    if (stream->writeFlag((mask & RibbonDBMask) != 0))
        writeDataBlockId(stream, mRibbonDatablock);
    if (stream->writeFlag((mask & StateMask) != 0))
        stream->writeFlag(mActive);
    return stillDirty;
}

void RibbonNode::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->readFlag())
        readNodePlacement(stream, this);
    if (stream->readFlag())
    {
        std::int32_t id = 0;
        (void)readDataBlockId(stream, id);
        mRibbonDatablockId = static_cast<std::uint32_t>(id);
        auto* data = dynamic_cast<RibbonData*>(Sim::lookupObjectById(SimObjectId(mRibbonDatablockId)));
        if (isProperlyAdded())
            setRibbonDatablock(data);
    }
    if (stream->readFlag())
        mActive = stream->readFlag();
}

// ---- Script interface ------------------------------------------------------------------------

namespace
{
void ribbonNodeSetRibbonDatablock(RibbonNode* node, RibbonData* ribbonDatablock)
{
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
