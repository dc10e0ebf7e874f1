// AI objects: class records, the points of the datablock and their
// readiness on the game map.
#include "krn_common/aiObjectQel.h"

#include <cmath>
#include <typeinfo>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "krn_common/gameMap.h"
#include "krn_common/mapObjectDrawing.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"

namespace
{
constexpr const char* kAiObjectDataDoc = "@brief The datablock of an AiObject: its interaction points.\n";
constexpr const char* kAiObjectQelDataDoc = "@brief The datablock of an AiObjectQel.\n";
constexpr const char* kAiObjectDoc = "@brief A placed object with points where AI characters use it.\n";
constexpr const char* kAiObjectQelDoc = "@brief An AiObject that names the kind of interaction it offers.\n";
} // namespace

// The console type objects below receive the addresses of these ids, not their values, so the ids
// have to be variables with lasting storage. They hold -1 until a type id is assigned.
std::int32_t TypeAiObjectRef = -1;
std::int32_t TypeAiObjectDataRef = -1;
std::int32_t TypeAiObjectQelRef = -1;
std::int32_t TypeAiObjectQelDataRef = -1;

namespace
{
SimObjectRefConsoleBaseType<AiObject> gTypeAiObjectRef(&TypeAiObjectRef, "TypeAiObjectRef");
SimObjectRefConsoleBaseType<AiObjectData> gTypeAiObjectDataRef(&TypeAiObjectDataRef, "TypeAiObjectDataRef");
SimObjectRefConsoleBaseType<AiObjectQel> gTypeAiObjectQelRef(&TypeAiObjectQelRef, "TypeAiObjectQelRef");
SimObjectRefConsoleBaseType<AiObjectQelData> gTypeAiObjectQelDataRef(&TypeAiObjectQelDataRef,
                                                                     "TypeAiObjectQelDataRef");
} // namespace

// ---- Class records ---------------------------------------------------------------------

ConcreteClassRep<AiObjectData> AiObjectData::sClassRep("AiObjectData", "TypeAiObjectData",
                                                       &StaticShapeData::sClassRep, "", kAiObjectDataDoc,
                                                       AbstractClassRep::GameGroupMask,
                                                       AbstractClassRep::DataBlockKind);

// The record is a function-local static, built on the first call. Asking StaticShapeData for its
// type as an argument makes the parent record exist first, whatever order the files are
// initialised in. The other staticGetType methods here follow the same pattern.
const EngineTypeInfo* AiObjectData::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<AiObjectData, _Private::_ConcreteClassBase<AiObjectData>>>
        sType("AiObjectData", &EngineExportScope::root(), kAiObjectDataDoc, StaticShapeData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AiObjectData::getType() const
{
    return staticGetType();
}

// The inherited fields are registered before the class adds its own.
void AiObjectData::initPersistFields()
{
    Parent::registerFields();
    // One field name covers an array of MaxPoints entries. The w part holds the rotation in
    // degrees, and an entry whose x, y and z are all zero counts as unused when AiObject takes
    // over the datablock.
    addTypedField("interactivePoints", TypePoint4F, fieldOffset(&AiObjectData::interactivePoints), MaxPoints,
                  "Offset: x, y, z + rotation in degrees");
}

// Names AiObjectData as parent, matching the parent type passed in staticGetType; the two chains
// describe the same inheritance and must be changed together.
ConcreteClassRep<AiObjectQelData> AiObjectQelData::sClassRep("AiObjectQelData", "TypeAiObjectQelData",
                                                             &AiObjectData::sClassRep, "",
                                                             kAiObjectQelDataDoc,
                                                             AbstractClassRep::GameGroupMask,
                                                             AbstractClassRep::DataBlockKind);

const EngineTypeInfo* AiObjectQelData::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<AiObjectQelData, _Private::_ConcreteClassBase<AiObjectQelData>>>
        sType("AiObjectQelData", &EngineExportScope::root(), kAiObjectQelDataDoc,
              AiObjectData::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AiObjectQelData::getType() const
{
    return staticGetType();
}

void AiObjectQelData::initPersistFields()
{
    Parent::registerFields();
    addTypedField("interactiveType", TypeRealString, fieldOffset(&AiObjectQelData::interactiveType));
}

// Placed objects are registered with NetObjectKind, where the two datablock classes above use
// DataBlockKind.
ConcreteClassRep<AiObject> AiObject::sClassRep("AiObject", "TypeAiObject", &StaticShape::sClassRep, "",
                                               kAiObjectDoc, AbstractClassRep::GameGroupMask,
                                               AbstractClassRep::NetObjectKind);

const EngineTypeInfo* AiObject::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<AiObject, _Private::_ConcreteClassBase<AiObject>>> sType(
        "AiObject", &EngineExportScope::root(), kAiObjectDoc, StaticShape::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AiObject::getType() const
{
    return staticGetType();
}

ConcreteClassRep<AiObjectQel> AiObjectQel::sClassRep("AiObjectQel", "TypeAiObjectQel", &AiObject::sClassRep,
                                                     "", kAiObjectQelDoc, AbstractClassRep::GameGroupMask,
                                                     AbstractClassRep::NetObjectKind);

const EngineTypeInfo* AiObjectQel::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<AiObjectQel, _Private::_ConcreteClassBase<AiObjectQel>>>
        sType("AiObjectQel", &EngineExportScope::root(), kAiObjectQelDoc, AiObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* AiObjectQel::getType() const
{
    return staticGetType();
}

// ---- AiObject --------------------------------------------------------------------------

AiObject::AiObject() : KrnRegistryObject(typeid(AiObject), this) {}

AiObject::~AiObject() = default;

// Refuses a null datablock or one of another class, because the cast then gives null. mAiData is
// set before the parent runs, so code reached from there can already read it.
bool AiObject::onNewDataBlock(GameBaseData* data, bool reload)
{
    mAiData = dynamic_cast<AiObjectData*>(data);
    if (!mAiData || !Parent::onNewDataBlock(data, reload))
        return false;
    for (std::int32_t i = 0; i < AiObjectData::MaxPoints; ++i)
    {
        const Point4F& point = mAiData->interactivePoints[i];
        // The offset alone decides: (0, 1, 0, 0) defines a point, while (0, 0, 0, 90) does not,
        // since a rotation without an offset is ignored.
        if (point.x != 0.0f || point.y != 0.0f || point.z != 0.0f)
            mPointDefined[i] = true;
    }
    // Told again once the points are known, so that its script sees them.
    if (isServerObject())
        mAiData->onNewDataBlock(this);
    return true;
}

// Turns the datablock offset by the object's heading and adds the object's position. Tilt and
// scale play no part, and the rotation in w is not used. Without a datablock, or with an index out
// of range, the answer is the object's own position, so the result alone does not show that a
// point exists.
Point3F AiObject::getInteractivePointPos(std::int32_t index) const
{
    if (!mAiData || index < 0 || index >= AiObjectData::MaxPoints)
        return getPosition();
    const Point4F& point = mAiData->interactivePoints[index];
    Point3F offset(point.x, point.y, point.z);
    const Point3F forward = getForwardVector();
    // With x as the first argument the angle is measured from +Y: forward (0,1,0) gives 0 and
    // (1,0,0) gives a quarter turn.
    float yaw = std::atan2(forward.x, forward.y);
    // Moves the range from -180..180 to 0..360 degrees: forward (-1,0,0) gives -90, which becomes
    // 270.
    if (yaw < 0.0f)
        yaw += 6.2831855f;
    MathUtils::rotateAroundZ(offset, yaw * 180.0f / 3.1415927f);
    return offset + getPosition();
}

// A point is ready when it is defined, a game map exists, its tile lies inside the map and that
// tile is passable on the floor matching the point's height. Nothing is cached, so the answer
// follows the map from one call to the next.
bool AiObject::isInteractivePointReady(std::int32_t index) const
{
    // Checked first because getInteractivePointPos answers an undefined point with a usable
    // position, which could otherwise pass the tile tests.
    if (!isPointDefined(index) || !gGameMap)
        return false;
    const Point3F at = getInteractivePointPos(index);
    const TilePoint tile = gGameMap->worldToTile(at);
    // Asked before the map's own range check, which would report it.
    if (!gGameMap->isTileInside(tile))
        return false;
    return gGameMap->getPassability(tile.x, tile.y, gGameMap->getFloorByHeight(at));
}

// The lowest ready index wins, not the nearest point. When none is ready the object's own position
// comes back, which a caller cannot tell from a real point; hasAnyInteractivePointReady gives that
// distinction.
Point3F AiObject::getReadyInteractivePointPos() const
{
    for (std::int32_t i = 0; i < AiObjectData::MaxPoints; ++i)
        if (isInteractivePointReady(i))
            return getInteractivePointPos(i);
    return getPosition();
}

// Uses the same test and order as getReadyInteractivePointPos, so when this is true that method
// finds a point, as long as the map and the object do not change in between.
bool AiObject::hasAnyInteractivePointReady() const
{
    for (std::int32_t i = 0; i < AiObjectData::MaxPoints; ++i)
        if (isInteractivePointReady(i))
            return true;
    return false;
}

void AiObject::prepareRender(SceneRenderState* state)
{
    Parent::prepareRender(state);
    // The delegate is bound to this object, which must therefore still exist when the submitted
    // drawing is carried out.
    MapObjectDrawing::submitEditorDrawing(state,
                                          RenderDelegate::fromMethod<&AiObject::renderEditorPoints>(this));
}

void AiObject::renderEditorPoints(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // Passes that bring an override material are skipped, as the arrows use their own state and
    // colours.
    if (overrideMaterial || !device || !mAiData)
        return;
    static const ColorI readyColor(0, 255, 0, 128);
    static const ColorI busyColor(255, 0, 0, 128);
    const GFXStateBlockSpec spec = MapObjectDrawing::translucentSpec();
    // The points are drawn in the object's frame.
    device->pushWorldMatrix();
    // The matrix supplies position and rotation, so the raw datablock offsets are used below;
    // values from getInteractivePointPos are already in world space and would be transformed
    // twice. The loop must not return early, or the pushed matrix is left on the stack.
    device->multiplyWorldMatrix(getRenderTransform());
    for (std::int32_t i = 0; i < AiObjectData::MaxPoints; ++i)
    {
        if (!mPointDefined[i])
            continue;
        const Point4F& point = mAiData->interactivePoints[i];
        const float facing = point.w * 3.1415927f / 180.0f;
        // Sine goes to x and cosine to y, so 0 degrees lies along +Y and 90 degrees along +X, the
        // same convention as the heading above.
        const Point3F across(0.1f * std::sin(facing), 0.1f * std::cos(facing), 0.0f);
        const Point3F at(point.x, point.y, point.z);
        // The arrow is 0.2 long, centred on the point, and runs from the across side to the
        // opposite one: with w at 0 it goes from y + 0.1 to y - 0.1. Its colour is worked out
        // again on each draw.
        device->getDrawHelper()->drawArrow(spec, at + across, at - across,
                                           isInteractivePointReady(i) ? readyColor : busyColor, 0.05f, 0.3f);
    }
    device->popWorldMatrix();
}

// Any argument count is accepted and the extra arguments ignored.
ConsoleMethod(AiObject, getReadyInteractivePointPos, const char*, 0, 0,
              "Get the world position of object's any free interactive point.\n")
{
    return toScriptText(static_cast<AiObject*>(object)->getReadyInteractivePointPos());
}

// The counts include the method name and the object, so a script passes no arguments of its own.
ConsoleMethod(AiObject, hasAnyInteractivePointReady, bool, 2, 2, "")
{
    return static_cast<AiObject*>(object)->hasAnyInteractivePointReady();
}

// ---- AiObjectQel -----------------------------------------------------------------------

// The most-derived class initialises the registry base: listed as an AiObject.
AiObjectQel::AiObjectQel() : KrnRegistryObject(typeid(AiObject), static_cast<AiObject*>(this)) {}

AiObjectQel::~AiObjectQel() = default;

// Stricter than the base class: a plain AiObjectData is refused here. mQelData is set before the
// parent runs, so getInteractiveType already answers from the new datablock when the parent
// notifies it.
bool AiObjectQel::onNewDataBlock(GameBaseData* data, bool reload)
{
    mQelData = dynamic_cast<AiObjectQelData*>(data);
    if (!mQelData || !Parent::onNewDataBlock(data, reload))
        return false;
    // On the server this comes after the parent's own notification, so the datablock is told once
    // more when the whole chain has accepted it.
    if (isServerObject())
        mQelData->onNewDataBlock(this);
    return true;
}

String AiObjectQel::getInteractiveType() const
{
    // The fallback covers an object without a datablock; a type left unset in the datablock is
    // returned as it stands.
    return mQelData ? mQelData->interactiveType : String("Unknown");
}

namespace
{
// Outside callers may pass a null object, which yields the zero vector instead of a member call on
// null.
Point3F exportGetReadyInteractivePointPos(AiObject* object)
{
    return object ? object->getReadyInteractivePointPos() : Point3F(0.0f, 0.0f, 0.0f);
}
} // namespace

// Before the engine is initialised the thunk answers the zero vector with
// its error line.
ENGINE_EXPORT_METHOD0(AiObject, getReadyInteractivePointPos, exportGetReadyInteractivePointPos,
                      "virtual Point3F getReadyInteractivePointPos()",
                      "Get the world position of object's any free interactive point.\n");

// Each of the four classes is exported as a pair, one entry to create an object and one to fetch
// its type record.
ENGINE_EXPORT_CREATE(AiObjectData);
ENGINE_EXPORT_STATIC_GET_TYPE(AiObjectData);
ENGINE_EXPORT_CREATE(AiObjectQelData);
ENGINE_EXPORT_STATIC_GET_TYPE(AiObjectQelData);
ENGINE_EXPORT_CREATE(AiObject);
ENGINE_EXPORT_STATIC_GET_TYPE(AiObject);
ENGINE_EXPORT_CREATE(AiObjectQel);
ENGINE_EXPORT_STATIC_GET_TYPE(AiObjectQel);
