// The tile-grid display's class records.
#include "qv/gridObject.h"

#include "console/engine/engineAPI.h"

namespace
{
constexpr const char* kGridObjectDoc = "@brief Shows the tactical tile grid of the game map.\n\n";
} // namespace

ConcreteClassRep<GridObject> GridObject::sClassRep("GridObject", "TypeGridObject", &SceneObject::sClassRep,
                                                   "", kGridObjectDoc);

const EngineTypeInfo* GridObject::staticGetType()
{
    static EngineClassTypeInfo<GridObject, _Private::_ConcreteClassBase<GridObject>> sType(
        "GridObject", &EngineExportScope::root(), kGridObjectDoc, SceneObject::staticGetType());
    return &sType;
}
