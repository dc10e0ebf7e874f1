// The selection bin's class record and hook kind.
#include "renderInstance/renderSelectionMgr.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kRenderSelectionDoc =
    "@brief A render bin for the selected objects pass.\n\nWhen the selection buffer PostEffect is enabled "
    "this bin gathers mesh render instances that are flagged as selected and renders them to the #selection "
    "offscreen render target.\n\nThis render target is then used by the 'SelectionPostFx' PostEffect to "
    "render the highlights and selection effects of the screen.\n\n@ingroup RenderBin\n";
} // namespace

std::int32_t TypeRenderSelectionMgrRef = -1;

namespace
{
SimObjectRefConsoleBaseType<RenderSelectionMgr> gTypeRenderSelectionMgrRef(&TypeRenderSelectionMgrRef,
                                                                           "TypeRenderSelectionMgrRef");
} // namespace

const MatInstanceHookKind RenderSelectionMgr::SelectionMaterialHook::Type("Selection");

ConcreteClassRep<RenderSelectionMgr> RenderSelectionMgr::sClassRep("RenderSelectionMgr",
                                                                   "TypeRenderSelectionMgr",
                                                                   &RenderTexTargetBinManager::sClassRep, "",
                                                                   kRenderSelectionDoc);

const EngineTypeInfo* RenderSelectionMgr::staticGetType()
{
    static EngineClassTypeInfo<RenderSelectionMgr, _Private::_ConcreteClassBase<RenderSelectionMgr>> sType(
        "RenderSelectionMgr", &EngineExportScope::root(), kRenderSelectionDoc,
        RenderTexTargetBinManager::staticGetType());
    return &sType;
}

const EngineTypeInfo* RenderSelectionMgr::getType() const
{
    return staticGetType();
}

RenderSelectionMgr::~RenderSelectionMgr() = default;

ENGINE_EXPORT_CREATE(RenderSelectionMgr);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderSelectionMgr);
