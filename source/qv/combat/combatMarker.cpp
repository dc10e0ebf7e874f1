// The combat tile marker: its class records, its flat box and the
// placement it sends to its ghosts.
#include "qv/combat/combatMarker.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "math/mBox.h"
#include "sim/netConnection.h"

std::int32_t TypeCombatMarkerRef = -1;

namespace
{
SimObjectRefConsoleBaseType<CombatMarker> gTypeCombatMarkerRef(&TypeCombatMarkerRef, "TypeCombatMarkerRef");

/// One tile wide and 0.2 high, centred on the marker's origin.
const Box3F kMarkerBox(Point3F(-0.5f, -0.5f, -0.1f), Point3F(0.5f, 0.5f, 0.1f));
} // namespace

ConcreteClassRep<CombatMarker> CombatMarker::sClassRep("CombatMarker", "TypeCombatMarker",
                                                       &ShapeBase::sClassRep, "", "",
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::NetObjectKind);

const EngineTypeInfo* CombatMarker::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<CombatMarker, _Private::_ConcreteClassBase<CombatMarker>>>
        sType("CombatMarker", &EngineExportScope::root(), "", ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* CombatMarker::getType() const
{
    return staticGetType();
}

CombatMarker::CombatMarker() : KrnRegistryObject(typeid(CombatMarker), this)
{
    mNetFlags |= Ghostable | ScopeAlways;
}

CombatMarker::~CombatMarker()
{
    // The units hold the marker through weak references, which the object
    // model clears; only the back-reference is ours to drop.
    mUnit = nullptr;
}

bool CombatMarker::onAdd()
{
    if (!Parent::onAdd() || !mDataBlock)
        return false;
    addToScene();
    setObjBox(kMarkerBox);
    updateWorldBox();
    // A unit's marker starts with no kind shown, so it draws nothing until
    // the unit gives it one; drawn, it would stand where it was spawned,
    // outside combat too, and a kind of none would never hide it.
    setRenderEnabled(false);
    return true;
}

void CombatMarker::onRemove()
{
    removeFromScene();
    Parent::onRemove();
}

bool CombatMarker::onNewDataBlock(GameBaseData* data, bool reload)
{
    mDataBlock = dynamic_cast<ShapeBaseData*>(data);
    if (!mDataBlock || !Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        mDataBlock->onNewDataBlock(this);
    return true;
}

void CombatMarker::setTransform(const MatrixF& transform)
{
    SceneObject::setTransform(transform);
    markDirtyBits(MoveMask);
}

void CombatMarker::setPositionAndMark(const Point3F& position)
{
    MatrixF transform = getTransform();
    transform.setPosition(position);
    SceneObject::setTransform(transform);
    markDirtyBits(MoveMask);
}

std::uint32_t CombatMarker::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & MoveMask) != 0))
        writePlacement(stream);
    return left;
}

void CombatMarker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (!stream->hasError() && stream->readFlag() && !readPlacement(stream))
        NetConnection::setLastErrorText("Invalid packet (combat marker placement).");
}

ENGINE_EXPORT_CREATE(CombatMarker);
ENGINE_EXPORT_STATIC_GET_TYPE(CombatMarker);
