// The always-scoped static shape: its class record.
#include "qnr/shapes/scopeAlwaysShape.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kScopeAlwaysShapeDoc =
    "@brief StaticShape object which is always scoped.\n\n"
    "@note Exists for backwards compatibility, no real use anymore. Go with TSStatic or a standard "
    "StaticShape instead.\n\n@internal\n";
} // namespace

// Constant initialisation sets this to -1 before any constructor runs, so an id that the object
// below stores through the pointer is not overwritten later.
std::int32_t TypeScopeAlwaysShapeRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ScopeAlwaysShape> gTypeScopeAlwaysShapeRef(&TypeScopeAlwaysShapeRef,
                                                                       "TypeScopeAlwaysShapeRef");
} // namespace

ConcreteClassRep<ScopeAlwaysShape> ScopeAlwaysShape::sClassRep("ScopeAlwaysShape", "TypeScopeAlwaysShape",
                                                               &StaticShape::sClassRep, "",
                                                               kScopeAlwaysShapeDoc,
                                                               AbstractClassRep::GameGroupMask,
                                                               AbstractClassRep::NetObjectKind);

const EngineTypeInfo* ScopeAlwaysShape::staticGetType()
{
    // The record is built on the first call and asks StaticShape for its type at that moment, so
    // the parent's record exists first whatever order static objects are constructed in.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<ScopeAlwaysShape, _Private::_ConcreteClassBase<ScopeAlwaysShape>>>
        sType("ScopeAlwaysShape", &EngineExportScope::root(), kScopeAlwaysShapeDoc,
              StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ScopeAlwaysShape::getType() const
{
    return staticGetType();
}

ScopeAlwaysShape::ScopeAlwaysShape()
{
    // These flags are added to the ones the parent constructors set; a plain assignment would drop
    // those.
    mNetFlags |= ScopeAlways | Ghostable;
    // Reading the present mask back keeps the parents' type bits, so searches by those types still
    // find the object.
    setTypeMask(getTypeMask() | StaticShapeObjectType);
}

ENGINE_EXPORT_CREATE(ScopeAlwaysShape);
ENGINE_EXPORT_STATIC_GET_TYPE(ScopeAlwaysShape);
