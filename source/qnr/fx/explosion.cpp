// The ExplosionData class record.
#include "qnr/fx/explosion.h"

#include "console/console.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"

namespace
{
constexpr const char* kExplosionDataDoc = "@brief The datablock of an explosion.\n\n@ingroup FX\n";
constexpr const char* kExplosionDoc = "@brief The explosion object.\n\n@note Explosions are client side only "
                                      "objects.\n@ingroup FX\n";
} // namespace

std::int32_t TypeExplosionDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ExplosionData> gTypeExplosionDataRef(&TypeExplosionDataRef,
                                                                 "TypeExplosionDataRef");
} // namespace

ConcreteClassRep<ExplosionData> ExplosionData::sClassRep("ExplosionData", "TypeExplosionData",
                                                         &GameBaseData::sClassRep, "", kExplosionDataDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ExplosionData::staticGetType()
{
    static EngineClassTypeInfo<ExplosionData, _Private::_ConcreteClassBase<ExplosionData>> sType(
        "ExplosionData", &EngineExportScope::root(), kExplosionDataDoc, GameBaseData::staticGetType());
    return &sType;
}

const EngineTypeInfo* ExplosionData::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(ExplosionData);
ENGINE_EXPORT_STATIC_GET_TYPE(ExplosionData);

// ---- Explosion ----------------------------------------------------------------------

ConcreteClassRep<Explosion> Explosion::sClassRep("Explosion", "TypeExplosion", &GameBase::sClassRep, "",
                                                 kExplosionDoc, AbstractClassRep::GameGroupMask,
                                                 AbstractClassRep::NetObjectKind);

const EngineTypeInfo* Explosion::staticGetType()
{
    static EngineClassTypeInfo<Explosion, _Private::_ConcreteClassBase<Explosion>> sType(
        "Explosion", &EngineExportScope::root(), kExplosionDoc, GameBase::staticGetType());
    return &sType;
}

const EngineTypeInfo* Explosion::getType() const
{
    return staticGetType();
}

Explosion::Explosion()
{
    // A client object, never ghosted.
    mNetFlags |= ClientGhost;
}

bool Explosion::onNewDataBlock(GameBaseData* data, bool reload)
{
    auto* explosionData = dynamic_cast<ExplosionData*>(data);
    if (!explosionData)
        return false;
    mExplosionData = explosionData;
    return Parent::onNewDataBlock(data, reload);
}

void Explosion::setInitialState(const Point3F& position, const Point3F& normal, float fade)
{
    mInitialPosition = position;
    mInitialNormal = normal;
    mFade = fade;
}

bool Explosion::onAdd()
{
    if (!mExplosionData)
        return false;
    if (!Parent::onAdd())
        return false;
    // Nothing is shown yet: the explosion is over as soon as it starts.
    (void)Sim::queueEvent(this, new SimObjectDeleteEvent, Sim::getCurrentTime());
    return true;
}

ENGINE_EXPORT_CREATE(Explosion);
ENGINE_EXPORT_STATIC_GET_TYPE(Explosion);
