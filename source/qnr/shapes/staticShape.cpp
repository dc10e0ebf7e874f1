// Static shapes and their datablock: class records and the datablock check.
#include "qnr/shapes/staticShape.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "lighting/common/sceneObjectLightingPlugin.h"
#include "qnr/gamebase/moveManager.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Keeps a shape where the level puts it, moves it along with a mount, and grows further shapes out
// of specially named nodes of its model. onNewDataBlock accepts nothing but a StaticShapeData and
// stores it, and onAdd refuses to register without one. On the server onAdd ends in
// createCMNShapes; a child created there runs its own onAdd, so the expansion recurses, and
// gComplexDepth, shared by the nested calls, bounds it. Clients take their placement from
// unpackUpdate, which checks the values before it applies them.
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
    static EngineAPI::Lasting<
        EngineClassTypeInfo<StaticShapeData, _Private::_ConcreteClassBase<StaticShapeData>>>
        sType("StaticShapeData", &EngineExportScope::root(), kStaticShapeDataDoc,
              ShapeBaseData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* StaticShapeData::getType() const
{
    return staticGetType();
}

void StaticShapeData::initPersistFields()
{
    addTypedField("dynamicType", TypeS32, fieldOffset(&StaticShapeData::dynamicType),
                  "@brief An integer value which, if speficied, is added to the value retured by "
                  "getType().\n\nThis allows you to extend the type mask for a StaticShape that uses this "
                  "datablock.  Type masks are used for container queries, etc.");
    Parent::registerFields();
}

StaticShapeData::StaticShapeData()
{
    // Set in the body, after ShapeBaseData's constructor has run, so it replaces the base's
    // default.
    shadowEnable = true;
}

void StaticShapeData::packData(BitStream* stream)
{
    Parent::packData(stream);
    stream->write(dynamicType);
}

void StaticShapeData::unpackData(BitStream* stream)
{
    Parent::unpackData(stream);
    // A stream that ends early leaves 0, which adds no type bits.
    if (!stream->read(&dynamicType))
        dynamicType = 0;
}

ConcreteClassRep<StaticShape> StaticShape::sClassRep("StaticShape", "TypeStaticShape", &ShapeBase::sClassRep,
                                                     "", kStaticShapeDoc, AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* StaticShape::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<StaticShape, _Private::_ConcreteClassBase<StaticShape>>>
        sType("StaticShape", &EngineExportScope::root(), kStaticShapeDoc, ShapeBase::staticGetType());
    return &*sType;
}

const EngineTypeInfo* StaticShape::getType() const
{
    return staticGetType();
}

namespace
{
/// How many complex-shape expansions are running inside one another.
std::int32_t gComplexDepth = 0;

// A NaN or an infinity anywhere fails the test; a count of 0 passes.
bool finiteValues(const float* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Counts one running expansion. The destructor lowers the count on every way out of
// createCMNShapes, and copying is barred because a copy would lower it without having raised it.
struct ComplexDepthScope
{
    ComplexDepthScope() { ++gComplexDepth; }
    ~ComplexDepthScope() { --gComplexDepth; }
    ComplexDepthScope(const ComplexDepthScope&) = delete;
    ComplexDepthScope& operator=(const ComplexDepthScope&) = delete;
};

} // namespace

StaticShape::StaticShape()
{
    setTypeMask(getTypeMask() | StaticObjectType | StaticShapeObjectType);
    mNetFlags |= ScopeAlways;
    mGameType = 0;
}

StaticShape::~StaticShape()
{
    // The children go with the group, so that none names a dead group.
    if (mComplexShapeGroup)
        mComplexShapeGroup->clear();
    mComplexShapeGroup.reset();
}

bool StaticShape::onAdd()
{
    // The order matters: ShapeBase's onAdd is where a datablock set by field is applied, through
    // onNewDataBlock, so mStaticData is known only after it.
    if (!Parent::onAdd() || !mStaticData)
        return false;
    // The cast and the mask keep the low 24 bits: 0x1000001 adds only 0x1, and -1 adds 0xFFFFFF.
    setTypeMask(getTypeMask() | (static_cast<std::uint32_t>(mStaticData->dynamicType) & kDynamicTypeMask));
    addToScene();
    if (isServerObject())
    {
        mStaticData->onAdd(this);
        // Last, so the datablock's onAdd has already been raised when the children appear.
        createCMNShapes();
    }
    return true;
}

void StaticShape::onRemove()
{
    // Raised while the shape is still in the scene, so the handler can use it there.
    if (isServerObject() && mStaticData)
        mStaticData->onRemove(this);
    removeFromScene();
    Parent::onRemove();
}

bool StaticShape::onNewDataBlock(GameBaseData* data, bool reload)
{
    // Null for any other kind of datablock. The field is then left null, and onAdd refuses the
    // shape.
    mStaticData = dynamic_cast<StaticShapeData*>(data);
    if (!mStaticData || !Parent::onNewDataBlock(data, reload))
        return false;
    if (isServerObject())
        mStaticData->onNewDataBlock(this);
    return true;
}

void StaticShape::setTransform(const MatrixF& transform)
{
    SceneObject::setTransform(transform);
    markDirtyBits(PositionMask);
}

void StaticShape::processTick(const Move* move)
{
    Parent::processTick(move);
    if (move)
    {
        setImageTriggerState(0, move->trigger[0]);
        setImageTriggerState(1, move->trigger[1]);
    }
    if (isMounted())
    {
        MatrixF mat(true);
        getMountObject()->computeMountTransform(getMountNode(), getMountTransform(), &mat);
        // SceneObject's version does not go through the override above, so PositionMask stays
        // unmarked and following a mount causes no update of its own.
        SceneObject::setTransform(mat);
        SceneObject::setRenderTransform(mat);
    }
}

void StaticShape::interpolateTick(float delta)
{
    if (!isMounted())
        return;
    MatrixF mat(true);
    // Only the render transform moves between ticks; the simulation's stays where processTick put
    // it.
    getMountObject()->computeRenderMountTransform(delta, getMountNode(), getMountTransform(), &mat);
    SceneObject::setRenderTransform(mat);
}

std::uint32_t StaticShape::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    std::uint32_t result = Parent::packUpdate(connection, mask, stream);
    // Always set: clients take the full placement from every update.
    if (stream->writeFlag(true))
    {
        // Sixteen matrix values and three of scale make 19 floats, 76 bytes, which unpackUpdate
        // reads in the same order.
        for (float value : getTransform().m)
            stream->write(value);
        const Point3F& scale = getScale();
        stream->write(scale.x);
        stream->write(scale.y);
        stream->write(scale.z);
    }
    if (SceneObjectLightingPlugin* plugin = getLightingPlugin())
        result |= plugin->packUpdate();
    return result;
}

void StaticShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    if (stream->readFlag())
    {
        MatrixF mat(true);
        Point3F scale(1.0f, 1.0f, 1.0f);
        bool ok = true;
        // After the first failed read ok stays false and the short circuit skips the remaining
        // reads.
        for (float& value : mat.m)
            ok = ok && stream->read(&value);
        ok = ok && stream->read(&scale.x) && stream->read(&scale.y) && stream->read(&scale.z);
        // All 19 values are judged before the first is applied, so no part of a refused placement
        // takes effect. The scale is checked as three floats in a row, which relies on x, y and z
        // being adjacent.
        if (!ok || stream->hasError() || !finiteValues(mat.m, 16) || !finiteValues(&scale.x, 3))
        {
            NetConnection::setLastErrorText("Invalid packet (static shape transform).");
            return;
        }
        SceneObject::setTransform(mat);
        SceneObject::setRenderTransform(mat);
        setScale(scale);
    }
    if (SceneObjectLightingPlugin* plugin = getLightingPlugin())
        plugin->unpackUpdate();
}

void StaticShape::createCMNShapes()
{
    if (!isServerObject() || !mShapeInstance || !mShapeInstance->getShape())
        return;
    // The outermost call sees 0, its children's calls 1, and a call that sees 8 stops. Without the
    // bound a datablock whose shape names that same datablock in a node would expand forever.
    if (gComplexDepth >= kMaxComplexDepth)
    {
        const char* block = mDataBlock && mDataBlock->getName() ? mDataBlock->getName() : "";
        Con::errorLine("StaticShape::createCMNShapes() - complex shapes nest deeper than %d levels at "
                       "dataBlock '%s'; stopped.",
                       kMaxComplexDepth, block);
        return;
    }
    ComplexDepthScope depth;
    const TSShape* shape = mShapeInstance->getShape();
    const std::vector<MatrixF>& nodeTransforms = mShapeInstance->getNodeTransforms();
    for (std::size_t i = 0; i < shape->nodes.size(); ++i)
    {
        const char* name = shape->getName(shape->nodes[i].nameIndex).c_str();
        const char* found = std::strstr(name, "CMN_");
        if (!found)
            continue;
        char blockName[255];
        // The four characters of the marker are skipped and the rest is taken up to the end:
        // CMN_Lamp gives LampBlock, CMN_Lamp_2 gives Lamp_2Block. snprintf cuts the result to 254
        // characters.
        std::snprintf(blockName, sizeof(blockName), "%sBlock", found + 4);
        // Only the existence of the name is tested. If the object is no StaticShapeData, the
        // child's onNewDataBlock refuses it and addToSim below fails.
        if (!Sim::lookupObject(blockName))
        {
            Con::warnLine("StaticShape::createCMNShapes() - dataBlock doesn't exist.");
            continue;
        }
        if (!mComplexShapeGroup)
            mComplexShapeGroup = std::make_unique<SimGroup>();
        MatrixF transform = getTransform();
        // Node transforms are relative to the shape, so the shape's own is multiplied on from the
        // left. A node without one leaves the child at the shape's place.
        if (i < nodeTransforms.size())
            transform.mul(getTransform(), nodeTransforms[i]);

        auto* child = new StaticShape();
        // Stored through the fields' types, without their set callbacks.
        (void)child->setFieldByName("scale", "1, 1, 1");
        // Only stored here: the datablock is applied when the child is added.
        (void)child->setFieldByName("dataBlock", blockName);
        // A child that cannot be added would name this group from outside
        // the simulation; it goes at once.
        if (!child->addToSim())
        {
            delete child;
            continue;
        }
        mComplexShapeGroup->addObject(child);
        child->setTransform(transform);
    }
}

// Nothing is cleared first: children of earlier calls stay, and this call adds another set.
ConsoleMethod(StaticShape, createComplexShapes, void, 2, 2, "")
{
    static_cast<StaticShape*>(object)->createCMNShapes();
}

ENGINE_EXPORT_CREATE(StaticShapeData);
ENGINE_EXPORT_STATIC_GET_TYPE(StaticShapeData);
ENGINE_EXPORT_CREATE(StaticShape);
ENGINE_EXPORT_STATIC_GET_TYPE(StaticShape);
