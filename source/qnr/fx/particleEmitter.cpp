// The ParticleEmitterData class record.
#include "qnr/fx/particleEmitter.h"

#include "console/engine/engineAPI.h"

namespace
{
constexpr const char* kParticleEmitterDataDoc =
    "@brief The datablock of a particle emitter.\n\n@ingroup FX\n";
} // namespace

ConcreteClassRep<ParticleEmitterData>
    ParticleEmitterData::sClassRep("ParticleEmitterData", "TypeParticleEmitterData", &GameBaseData::sClassRep,
                                   "", kParticleEmitterDataDoc, AbstractClassRep::GameGroupMask,
                                   AbstractClassRep::DataBlockKind);

const EngineTypeInfo* ParticleEmitterData::staticGetType()
{
    static EngineClassTypeInfo<ParticleEmitterData, _Private::_ConcreteClassBase<ParticleEmitterData>> sType(
        "ParticleEmitterData", &EngineExportScope::root(), kParticleEmitterDataDoc,
        GameBaseData::staticGetType());
    return &sType;
}

const EngineTypeInfo* ParticleEmitterData::getType() const
{
    return staticGetType();
}

ENGINE_EXPORT_CREATE(ParticleEmitterData);
ENGINE_EXPORT_STATIC_GET_TYPE(ParticleEmitterData);
