// Static shapes and their datablock: class records and the datablock check.
#include "qnr/staticShape.h"

#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"

namespace
{
constexpr const char* kStaticShapeDataDoc =
    "@brief The datablock of a StaticShape: a shape placed in the level that keeps its place.\n\n"
    "It adds nothing to ShapeBaseData; scripts give it fields and callbacks of their own.\n\n"
    "@tsexample\n"
    "datablock StaticShapeData(CrateData)\n"
    "{\n"
    "   shapeFile = \"art/shapes/crate.dts\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@see StaticShape\n@see ShapeBaseData\n\n"
    "@ingroup gameObjects\n@ingroup Datablocks";

constexpr const char* kStaticShapeDoc =
    "@brief A shape with a datablock that keeps its place in the level and is always in scope.\n\n"
    "@tsexample\n"
    "new StaticShape()\n"
    "{\n"
    "   dataBlock = \"CrateData\";\n"
    "   position = \"0 0 0\";\n"
    "};\n"
    "@endtsexample\n\n"
    "@see StaticShapeData\n@see ShapeBase\n\n"
    "@ingroup gameObjects\n";
} // namespace

std::int32_t TypeStaticShapeRef = -1;
std::int32_t TypeStaticShapeDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<StaticShape> gTypeStaticShapeRef(&TypeStaticShapeRef, "TypeStaticShapeRef");
SimObjectRefConsoleBaseType<StaticShapeData> gTypeStaticShapeDataRef(&TypeStaticShapeDataRef,
                                                                     "TypeStaticShapeDataRef");
} // namespace

ConcreteClassRep<StaticShapeData> StaticShapeData::sClassRep("StaticShapeData", "TypeStaticShapeData",
                                                             &ShapeBaseData::sClassRep, "",
                                                             kStaticShapeDataDoc,
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::DataBlockKind);

const EngineTypeInfo* StaticShapeData::staticGetType()
{
    static EngineClassTypeInfo<StaticShapeData, _Private::_ConcreteClassBase<StaticShapeData>> sType(
        "StaticShapeData", &EngineExportScope::root(), kStaticShapeDataDoc, ShapeBaseData::staticGetType());
    return &sType;
}

const EngineTypeInfo* StaticShapeData::getType() const
{
    return staticGetType();
}

ConcreteClassRep<StaticShape> StaticShape::sClassRep("StaticShape", "TypeStaticShape", &ShapeBase::sClassRep,
                                                     "", kStaticShapeDoc, AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* StaticShape::staticGetType()
{
    static EngineClassTypeInfo<StaticShape, _Private::_ConcreteClassBase<StaticShape>> sType(
        "StaticShape", &EngineExportScope::root(), kStaticShapeDoc, ShapeBase::staticGetType());
    return &sType;
}

const EngineTypeInfo* StaticShape::getType() const
{
    return staticGetType();
}

StaticShape::StaticShape()
{
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= ScopeAlways;
}

bool StaticShape::onNewDataBlock(GameBaseData* data, bool reload)
{
    if (!dynamic_cast<StaticShapeData*>(data))
        return false;
    return Parent::onNewDataBlock(data, reload);
}

ENGINE_EXPORT_CREATE(StaticShapeData);
ENGINE_EXPORT_STATIC_GET_TYPE(StaticShapeData);
ENGINE_EXPORT_CREATE(StaticShape);
ENGINE_EXPORT_STATIC_GET_TYPE(StaticShape);
