// The projectile datablock's class record.
#include "qv/projectileData.h"

#include "console/engine/engineAPI.h"

namespace
{
constexpr const char* kProjectileDataDoc = "@brief Stores properties for an individual projectile type.\n";
} // namespace

ConcreteClassRep<ProjectileData> ProjectileData::sClassRep("ProjectileData", "TypeProjectileData",
                                                           &GameBaseData::sClassRep, "", kProjectileDataDoc,
                                                           AbstractClassRep::GameGroupMask,
                                                           AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ProjectileData::staticGetType()
{
    static EngineClassTypeInfo<ProjectileData, _Private::_ConcreteClassBase<ProjectileData>> sType(
        "ProjectileData", &EngineExportScope::root(), kProjectileDataDoc, GameBaseData::staticGetType());
    return &sType;
}

const EngineTypeInfo* ProjectileData::getType() const
{
    return staticGetType();
}
