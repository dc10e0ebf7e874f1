// Ambient sound spaces: registration, the guarded ambience field and the
// exported functions.
#include "qnr/sound/sfxSpace.h"

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"

namespace
{
constexpr const char* kSpaceDoc =
    "@brief A volume in space that defines an ambient sound zone.\n\n@ingroup SFX";
} // namespace

/// Spaces are not drawn unless a script asks for it.
class SFXSpaceClassRep final : public ConcreteClassRep<SFXSpace>
{
public:
    using ConcreteClassRep<SFXSpace>::ConcreteClassRep;

protected:
    void initClassHook() override
    {
        ConcreteClassRep<SFXSpace>::initClassHook();
        mIsRenderEnabled = false;
    }
};

// Space classes are not script classes of their own, so a sound space's
// script parent is the scene object, as a zone's is.
SFXSpaceClassRep SFXSpace::sClassRep("SFXSpace", "TypeSFXSpace", &SceneObject::sClassRep, "3D Sound",
                                     "A box volume that defines an ambient sound space.",
                                     AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

AbstractClassRep* SFXSpace::getClassRep() const
{
    return &sClassRep;
}

const EngineTypeInfo* SFXSpace::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<SFXSpace, _Private::_ConcreteClassBase<SFXSpace>>> sType(
        "SFXSpace", &EngineExportScope::root(), kSpaceDoc, SceneObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* SFXSpace::getType() const
{
    return staticGetType();
}

SFXSpace::SFXSpace()
{
    setScale(Point3F(10.0f, 10.0f, 10.0f));
}

void SFXSpace::registerFields()
{
    // The ambience, then the polyhedron ("plane", "point", "edge") and the
    // fields of every scene object.
    registerAmbienceField();
    registerPolyhedronFields();
}

std::int32_t TypeSFXSpaceRef = -1;

namespace
{
SimObjectRefConsoleBaseType<SFXSpace> gTypeSFXSpaceRef(&TypeSFXSpaceRef, "TypeSFXSpaceRef");
} // namespace

ENGINE_EXPORT_CREATE(SFXSpace);
ENGINE_EXPORT_STATIC_GET_TYPE(SFXSpace);
