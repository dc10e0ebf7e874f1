// Static shapes and their datablock: class records and the datablock check.
#include "qnr/staticShape.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Registers the two classes with the console and the engine type system, and builds the child
// shapes that a model asks for through its node names. A script calls createComplexShapes, which
// runs createCMNShapes on the server object; each child made there is a StaticShape too, so its
// datablock has to pass the same onNewDataBlock check. The children gather in mComplexShapeGroup,
// which the parent's destructor clears.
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

// Both ids are handed by address to the reference types below, and read -1 until they are
// assigned.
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
    // Built on the first call, which in turn asks for the parent's type, so the parent's record
    // exists first whatever the order of static initialisation.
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
    // Added to the bits the base constructor set, so searches for the base kinds still find this
    // object.
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= ScopeAlways;
}

StaticShape::~StaticShape()
{
    // The group is null if no child was ever made. Clearing happens here, while the group is still
    // whole; the unique_ptr destroys the group itself after this body.
    if (mComplexShapeGroup)
        mComplexShapeGroup->clear();
}

void StaticShape::createCMNShapes()
{
    // Clients do nothing here, and neither does a server object whose shape is not loaded.
    if (!isServerObject() || !mShapeInstance || !mShapeInstance->getShape())
        return;
    const TSShape* shape = mShapeInstance->getShape();
    const std::vector<MatrixF>& nodeTransforms = mShapeInstance->getNodeTransforms();
    for (std::size_t i = 0; i < shape->nodes.size(); ++i)
    {
        const char* name = shape->getName(shape->nodes[i].nameIndex).c_str();
        // The match is case-sensitive and takes the first marker anywhere in the name; the text
        // before it is ignored. A node aCMN_bCMN_Lamp therefore looks for bCMN_LampBlock.
        const char* found = std::strstr(name, "CMN_");
        if (!found)
            continue;
        char blockName[255];
        // Skips the four characters of the marker. A result over 254 characters is cut short but
        // still terminated, and the lookup then uses the shortened name.
        std::snprintf(blockName, sizeof(blockName), "%sBlock", found + 4);
        SimObject* block = Sim::lookupObject(blockName);
        if (!block)
        {
            // A missing datablock costs only its own node; the loop goes on with the others.
            Con::warnLine("StaticShape::createCMNShapes() - dataBlock doesn't exist.");
            continue;
        }
        // Created when the first datablock is found, and reused for later nodes and later calls.
        if (!mComplexShapeGroup)
            mComplexShapeGroup = std::make_unique<SimGroup>();
        MatrixF transform = getTransform();
        // The node's transform is relative to the shape, so it is combined with the object's own
        // to give a world transform. A node without an entry in the list is placed at the parent's
        // transform.
        if (i < nodeTransforms.size())
            transform.mul(getTransform(), nodeTransforms[i]);

        auto* child = new StaticShape();
        // Applied when the child is added; a block of another kind fails it.
        (void)child->setDataBlock(dynamic_cast<GameBaseData*>(block));
        const bool added = child->addToSim();
        // The child joins the group even if it could not be added to the sim, so the group holds
        // every child made here. Only an added child is then moved to its node.
        mComplexShapeGroup->addObject(child);
        if (added)
            child->setTransform(transform);
    }
}

bool StaticShape::onNewDataBlock(GameBaseData* data, bool reload)
{
    // A null datablock fails the cast as well. The test comes before the parent's handling, so the
    // base class is not given a block of the wrong kind through this path.
    if (!dynamic_cast<StaticShapeData*>(data))
        return false;
    return Parent::onNewDataBlock(data, reload);
}

// The counts include the method name and the object, so 2, 2 means that scripts pass no arguments.
ConsoleMethod(StaticShape, createComplexShapes, void, 2, 2, "")
{
    static_cast<StaticShape*>(object)->createCMNShapes();
}

ENGINE_EXPORT_CREATE(StaticShapeData);
ENGINE_EXPORT_STATIC_GET_TYPE(StaticShapeData);
ENGINE_EXPORT_CREATE(StaticShape);
ENGINE_EXPORT_STATIC_GET_TYPE(StaticShape);
