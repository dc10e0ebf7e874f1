// The ExplosionData class record.
#include "qnr/fx/explosion.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kExplosionDataDoc = "@brief The datablock of an explosion.\n\n@ingroup FX\n";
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
