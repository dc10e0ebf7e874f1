// The shape preview's model, fields and detail-level statistics.
#include "gui/editor/guiShapeEdPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/resourceManager.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "lighting/lightManager.h"
#include "math/mMatrix.h"
#include "math/mathTypes.h"
#include "platform/platformTime.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsSkinMesh.h"

namespace
{
// Loads a shape for the 3D preview, exposes its state as console fields and script methods, and
// keeps figures about the detail level on show. setModel replaces the shape instance, and nearly
// everything else works on that instance and does nothing, or returns an empty answer, while there
// is none. updateDetailLevel lets the instance choose a detail, refreshes the statistics and tells
// script when the level changed. The bounds and the counts find their meshes through the same two
// helpers, so they agree on which objects belong to a detail. The sun fields store their value and
// then push it to a light that onWake creates.
const char kShapeEdPreviewDoc[] =
    "@brief This control provides the 3D view for the Shape Editor tool, and is not intended for general "
    "purpose use.\n@ingroup GuiControls\n@internal";

/// The mesh of an object at one object-detail number, or null.
TSMesh* objectMesh(const TSShape& shape, const TSShape::Object& object, std::int32_t objectDetail)
{
    // An object may have fewer meshes than the shape has object details, so a number past its own
    // count means it has no mesh at that detail.
    if (objectDetail < 0 || objectDetail >= object.numMeshes)
        return nullptr;
    // Summed in 64 bits so that a large start index cannot overflow before the range check. The
    // entry found may itself be null, so callers test the result in either case.
    const std::int64_t index = std::int64_t(object.startMeshIndex) + objectDetail;
    if (index < 0 || std::size_t(index) >= shape.meshes.size())
        return nullptr;
    return shape.meshes[std::size_t(index)];
}

/// The objects of a sub-shape as a range of object indices, clipped to the
/// shape's object list.
std::pair<std::int32_t, std::int32_t> subShapeObjects(const TSShape& shape, std::int32_t subShape)
{
    // An unknown sub-shape gives the empty range {0, 0}, which makes the callers' loops run zero
    // times. A negative number lands here too.
    if (subShape < 0 || std::size_t(subShape) >= shape.subShapeFirstObject.size() ||
        std::size_t(subShape) >= shape.subShapeNumObjects.size())
        return {0, 0};
    // The end is exclusive. With first 4, a count of 3 and only 6 objects in the shape, the end is
    // cut from 7 to 6 and the range covers objects 4 and 5.
    const std::int64_t first = shape.subShapeFirstObject[std::size_t(subShape)];
    const std::int64_t end =
        std::min<std::int64_t>(first + shape.subShapeNumObjects[std::size_t(subShape)], std::int64_t(shape.objects.size()));
    if (first < 0 || first >= end)
        return {0, 0};
    return {std::int32_t(first), std::int32_t(end)};
}

ColorI colorIFromText(const char* text, const ColorI& fallback)
{
    // The channels start from the fallback, and sscanf leaves those it cannot read untouched. "10
    // 20" therefore changes red and green and keeps blue and alpha, while empty or null text keeps
    // the whole colour.
    int channel[4] = {fallback.red, fallback.green, fallback.blue, fallback.alpha};
    std::sscanf(text ? text : "", "%d %d %d %d", &channel[0], &channel[1], &channel[2], &channel[3]);
    // Clamped before narrowing, since a plain cast would wrap: 300 becomes 255 rather than 44, and
    // -5 becomes 0.
    const auto byte = [](int value) { return std::uint8_t(std::clamp(value, 0, 255)); };
    return ColorI(byte(channel[0]), byte(channel[1]), byte(channel[2]), byte(channel[3]));
}
} // namespace

std::int32_t TypeGuiShapeEdPreviewRef = -1;
namespace
{
SimObjectRefConsoleBaseType<GuiShapeEdPreview> gTypeGuiShapeEdPreviewRef(&TypeGuiShapeEdPreviewRef,
                                                                         "TypeGuiShapeEdPreviewRef");
}

// The parent's record is passed by address only, which is valid even if that object has not been
// constructed yet.
ConcreteClassRep<GuiShapeEdPreview> GuiShapeEdPreview::sClassRep("GuiShapeEdPreview", "TypeGuiShapeEdPreview",
                                                                 &EditTSCtrl::sClassRep, "Gui Editor",
                                                                 kShapeEdPreviewDoc);

const EngineTypeInfo* GuiShapeEdPreview::staticGetType()
{
    // Built once, on the first call. The parent's type info is an argument of the constructor, so
    // it is obtained before this one is made.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiShapeEdPreview, _Private::_ConcreteClassBase<GuiShapeEdPreview>>>
        sType("GuiShapeEdPreview", &EngineExportScope::root(), kShapeEdPreviewDoc,
              EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiShapeEdPreview);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiShapeEdPreview);

// Raised from updateDetailLevel once mCurrentDL and the statistics hold the new level, so a
// handler can read the detail fields straight away.
ENGINE_CALLBACK(GuiShapeEdPreview, onDetailChanged, void, "virtual void onDetailChanged()",
                "Called when the current detail level changes.");

// ---- Fields

bool GuiShapeEdPreview::setCurrentDetailField(void* object, const char*, const char* data)
{
    const double value = std::strtod(data ? data : "", nullptr);
    // Rounds to the nearest whole number with halves going up: "1.5" gives 2 and "-1.5" gives -1.
    // Text that is no number reads as 0.
    const double rounded = std::floor(value + 0.5);
    // The clamp works on the double, because casting a value outside the 32-bit range is
    // undefined. Infinity and NaN are turned into 0 first.
    const std::int32_t detail = std::isfinite(rounded) ? std::int32_t(std::clamp(rounded, -2147483648.0, 2147483647.0)) : 0;
    // Sets the detail on the instance and leaves mCurrentDL alone. updateDetailLevel later copies
    // the level across, which is also what lets it notice the change and raise the callback.
    static_cast<GuiShapeEdPreview*>(object)->setCurrentDetail(detail);
    return false;
}

// The sun fields store their value, then move the light.
bool GuiShapeEdPreview::setSunDiffuseField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiShapeEdPreview*>(object);
    // The present colour serves as the fallback, so text with fewer than four numbers changes just
    // the leading channels.
    self->mSunDiffuse = colorIFromText(data, self->mSunDiffuse);
    self->updateSun();
    return false;
}

bool GuiShapeEdPreview::setSunAmbientField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiShapeEdPreview*>(object);
    self->mSunAmbient = colorIFromText(data, self->mSunAmbient);
    self->updateSun();
    return false;
}

bool GuiShapeEdPreview::setSunAngleXField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiShapeEdPreview*>(object);
    // Unlike the colours, an angle has no fallback: text that does not parse gives 0 degrees.
    self->mSunRot.x = std::strtof(data ? data : "", nullptr);
    self->updateSun();
    return false;
}

bool GuiShapeEdPreview::setSunAngleZField(void* object, const char*, const char* data)
{
    auto* self = static_cast<GuiShapeEdPreview*>(object);
    self->mSunRot.z = std::strtof(data ? data : "", nullptr);
    self->updateSun();
    return false;
}

void GuiShapeEdPreview::registerFields()
{
    using C = GuiShapeEdPreview;
    // Each group must be closed under the name it was opened with. Fields with a plain offset are
    // written directly, so code that reads an index such as selectedNode has to check its range
    // first.
    beginFieldGroup("Rendering");
    addTypedField("editSun", TypeBool, fieldOffset(&C::mEditSun),
                  "If true, dragging the gizmo will rotate the sun direction");
    addTypedField("selectedNode", TypeS32, fieldOffset(&C::mSelectedNode), "Index of the selected node, or -1 if none");
    addTypedField("selectedObject", TypeS32, fieldOffset(&C::mSelectedObject),
                  "Index of the selected object, or -1 if none");
    addTypedField("selectedObjDetail", TypeS32, fieldOffset(&C::mSelectedObjDetail),
                  "Index of the selected object detail mesh, or 0 if none");
    addTypedField("gridDimension", TypePoint2I, fieldOffset(&C::mGridDimension),
                  "Grid dimensions (number of rows and columns) in the form \"rows cols\"");
    addTypedField("renderGrid", TypeBool, fieldOffset(&C::mRenderOrthoGrid), "Flag indicating whether to draw the grid");
    addTypedField("renderNodes", TypeBool, fieldOffset(&C::mRenderNodes),
                  "Flag indicating whether to render the shape nodes");
    addTypedField("renderGhost", TypeBool, fieldOffset(&C::mRenderGhost),
                  "Flag indicating whether to render the shape in 'ghost' mode (transparent)");
    addTypedField("renderBounds", TypeBool, fieldOffset(&C::mRenderBounds),
                  "Flag indicating whether to render the shape bounding box");
    addTypedField("renderObjBox", TypeBool, fieldOffset(&C::mRenderObjBox),
                  "Flag indicating whether to render the selected object's bounding box");
    addTypedField("renderColMeshes", TypeBool, fieldOffset(&C::mRenderColMeshes),
                  "Flag indicating whether to render the shape's collision geometry");
    addTypedField("renderMounts", TypeBool, fieldOffset(&C::mRenderMounts),
                  "Flag indicating whether to render mounted objects");
    endFieldGroup("Rendering");

    beginFieldGroup("Sun");
    addGuardedField("sunDiffuse", TypeColorI, fieldOffset(&C::mSunDiffuse), &setSunDiffuseField, nullptr,
                    "Diffuse color for the sun");
    addGuardedField("sunAmbient", TypeColorI, fieldOffset(&C::mSunAmbient), &setSunAmbientField, nullptr,
                    "Ambient color for the sun");
    // Both angles live in one vector: this offset is that of its first float, x, and sunAngleZ
    // below adds two floats to reach z. This relies on x, y and z lying next to each other in that
    // order.
    addGuardedField("sunAngleX", TypeF32, fieldOffset(&C::mSunRot),
                    &setSunAngleXField, nullptr, "X-axis rotation angle for the sun");
    addGuardedField("sunAngleZ", TypeF32, fieldOffset(&C::mSunRot) + std::int32_t(2 * sizeof(float)),
                    &setSunAngleZField, nullptr, "Z-axis rotation angle for the sun");
    endFieldGroup("Sun");

    beginFieldGroup("Animation");
    addTypedField("activeThread", TypeS32, fieldOffset(&C::mActiveThread), "Index of the active thread, or -1 if none");
    // The thread values have no offset, so reads and writes go through the accessor pair instead
    // of a member.
    addStoragelessField("threadPos", TypeF32, &setThreadPosField, &getThreadPosField,
                        "Current position of the active thread (0-1)");
    addStoragelessField("threadDirection", TypeS32, &setThreadDirectionField, &getThreadDirectionField,
                        "Playback direction of the active thread");
    addStoragelessField("threadPingPong", TypeBool, &setThreadPingPongField, &getThreadPingPongField,
                        "'PingPong' mode of the active thread");
    endFieldGroup("Animation");

    beginFieldGroup("Detail Stats");
    addTypedField("fixedDetail", TypeBool, fieldOffset(&C::mFixedDetail),
                  "If false, the current detail is selected based on camera distance");
    addTypedField("orbitDist", TypeF32, fieldOffset(&C::mOrbitDist), "The current distance from the camera to the model");
    // Guarded, because a new level has to reach the shape instance as well; the statistics around
    // it are plain fields that countDetailStatistics overwrites.
    addGuardedField("currentDL", TypeS32, fieldOffset(&C::mCurrentDL), &setCurrentDetailField, nullptr,
                    "The current detail level");
    addTypedField("detailSize", TypeS32, fieldOffset(&C::mDetailSize), "The size of the current detail");
    addTypedField("detailPolys", TypeS32, fieldOffset(&C::mDetailPolys), "Number of polygons in the current detail");
    addTypedField("pixelSize", TypeF32, fieldOffset(&C::mPixelSize), "The current pixel size of the model");
    addTypedField("numMaterials", TypeS32, fieldOffset(&C::mNumMaterials),
                  "The number of materials in the current detail level");
    addTypedField("numDrawCalls", TypeS32, fieldOffset(&C::mNumDrawCalls),
                  "The number of draw calls in the current detail level");
    addTypedField("numBones", TypeS32, fieldOffset(&C::mNumBones),
                  "The number of bones in the current detail level (skins only)");
    addTypedField("numWeights", TypeS32, fieldOffset(&C::mNumWeights),
                  "The number of vertex weights in the current detail level (skins only)");
    addTypedField("colMeshes", TypeS32, fieldOffset(&C::mColMeshes), "The number of collision meshes in the shape");
    addTypedField("colPolys", TypeS32, fieldOffset(&C::mColPolys),
                  "The total number of collision polygons (all meshes) in the shape");
    endFieldGroup("Detail Stats");

    Parent::registerFields();
}

GuiShapeEdPreview::GuiShapeEdPreview()
{
    mActive = true;
    setReflectPriority(0.0f);
}

GuiShapeEdPreview::~GuiShapeEdPreview()
{
    // Runs before the members are destroyed, so mounts and threads are released while the shape
    // instance still exists.
    unmountAll();
    mThreads.clear();
}

bool GuiShapeEdPreview::onWake()
{
    if (!Parent::onWake())
        return false;
    // The light is made on the first wake and kept for later ones. It has to exist before
    // updateSun, which otherwise returns without applying the stored colours and angles.
    if (!mFakeSun)
        mFakeSun.reset(LightManager::newLightInfo());
    mFakeSun->setRange(Point3F(2000000.0f, 2000000.0f, 2000000.0f));
    updateSun();
    // Each wake puts the gizmo back into move mode, whatever mode it was left in.
    if (GizmoProfile* profile = getGizmoProfile())
        profile->mode = MoveMode;
    return true;
}

void GuiShapeEdPreview::updateSun()
{
    // The field setters can run before the first onWake. Their values then simply wait in the
    // members until onWake calls this again.
    if (!mFakeSun)
        return;
    // Maps bytes from 0 to 255 onto 0 to 1, so 255 becomes 1.0 and 51 becomes 0.2.
    const auto unit = [](const ColorI& c)
    { return ColorF(float(c.red) / 255.0f, float(c.green) / 255.0f, float(c.blue) / 255.0f, float(c.alpha) / 255.0f); };
    mFakeSun->setColor(unit(mSunDiffuse));
    mFakeSun->setAmbient(unit(mSunAmbient));
    constexpr float toRadians = 3.14159265358979f / 180.0f;
    const MatrixF rotX(Point3F(mSunRot.x * toRadians, 0.0f, 0.0f));
    const MatrixF rotZ(Point3F(0.0f, 0.0f, mSunRot.z * toRadians));
    // Takes the Y axis of the combined rotation, with the X turn applied before the Z turn. With
    // both angles at 0 the light points along (0, 1, 0). The y component of mSunRot has no part in
    // this.
    Point3F direction = (rotZ * rotX).getColumn3F(1);
    direction.normalize();
    mFakeSun->setDirection(direction);
}

// ---- Model

bool GuiShapeEdPreview::setModel(const char* shapePath)
{
    // What belonged to the old model goes before the path is even looked at. An empty or null path
    // is thus the way to unload and counts as success, and a failed load leaves the control with
    // no model rather than the previous one.
    mModel.reset();
    unmountAll();
    mThreads.clear();
    mActiveThread = -1;

    const String path(shapePath ? shapePath : "");
    if (path.isEmpty())
        return true;
    Resource<TSShape> shape = ResourceManager::get().load(Quenor::Path(path));
    if (!shape.getPointer())
    {
        Con::warnLine("GuiShapeEdPreview: Failed to load model %s. Please check your model name and load a valid model.",
                      path.c_str());
        return false;
    }
    mModel = std::make_unique<TSShapeInstance>(shape, true);

    // The camera orbits the shape's centre, and the speeds scale with its size so that small and
    // large models handle alike: a radius of 10 gives a move speed of 0.2 and a zoom speed of
    // 0.05.
    mOrbitPos = shape->center;
    mMoveSpeed = shape->radius / 50.0f;
    mZoomSpeed = shape->radius / 200.0f;
    // Indices from the previous shape mean nothing in the new one, so the selection is cleared and
    // the projected positions get one zeroed entry per node.
    mSelectedNode = -1;
    mHoverNode = -1;
    mSelectedObject = -1;
    mSelectedObjDetail = 0;
    mProjectedNodes.assign(shape->nodes.size(), Point3F(0.0f, 0.0f, 0.0f));
    // Because the level starts at 0, a new model that settles on detail 0 raises no
    // onDetailChanged; any other level does.
    mCurrentDL = 0;
    mLastRenderTime = Platform::getVirtualMilliseconds();
    countCollisionMeshes();
    return true;
}

void GuiShapeEdPreview::refreshShape()
{
    if (!mModel)
        return;
    // Rebuilds the instance's materials, node transforms and mesh objects from the edited shape,
    // since their number may have changed. The instance itself is kept, unlike in setModel.
    mModel->initMaterialList();
    mModel->initNodeTransforms();
    mModel->initMeshObjects();
    const TSShape& shape = *mModel->getShape();
    // Growing adds zeroed entries and keeps the existing ones; shrinking drops the tail.
    mProjectedNodes.resize(shape.nodes.size(), Point3F(0.0f, 0.0f, 0.0f));
    // The object detail is an index within the selected object, so it is reset together with the
    // selection.
    if (mSelectedObject >= std::int32_t(shape.objects.size()))
    {
        mSelectedObject = -1;
        mSelectedObjDetail = 0;
    }
    countCollisionMeshes();
}

void GuiShapeEdPreview::countCollisionMeshes()
{
    // Starts from zero on each call, so repeated calls after edits do not add up, and without a
    // model both counts end at 0.
    mColMeshes = 0;
    mColPolys = 0;
    if (!mModel)
        return;
    const TSShape& shape = *mModel->getShape();
    for (const TSShape::Detail& detail : shape.details)
    {
        if (detail.subShapeNum < 0)
            continue;
        const String& name = shape.getName(detail.nameIndex);
        // The prefix has 10 characters and is matched without regard to case: "Collision-1"
        // counts, while "collision" is too short. The length test comes first so that substr has
        // the full prefix to take.
        if (name.length() < 10 || !String(name.substr(0, 10)).equal(String("collision-"), String::NoCase))
            continue;
        // Polygons are added once per detail from its stored count, whereas meshes are counted one
        // by one, skipping objects that have none at this detail.
        mColPolys += detail.polyCount;
        const auto [first, end] = subShapeObjects(shape, detail.subShapeNum);
        for (std::int32_t o = first; o < end; ++o)
            if (objectMesh(shape, shape.objects[std::size_t(o)], detail.objectDetailNum))
                ++mColMeshes;
    }
}

void GuiShapeEdPreview::updateNodeTransforms()
{
    // Only marks the transforms as dirty, leaving the other flag bits as they are; nothing is
    // recomputed here.
    if (mModel && !mModel->mDirtyFlags.empty())
        mModel->mDirtyFlags[0] |= TSShapeInstance::TransformDirty;
}

std::int32_t GuiShapeEdPreview::validSelectedNode() const
{
    // The index is a plain console field and may hold any number. It is checked against the
    // shape's nodes and the instance's transforms, as the two lists can differ in length after a
    // shape edit until the instance is rebuilt.
    return mModel && mSelectedNode >= 0 && std::size_t(mSelectedNode) < mModel->getShape()->nodes.size() &&
                   std::size_t(mSelectedNode) < mModel->getNodeTransforms().size()
               ? mSelectedNode
               : -1;
}

std::int32_t GuiShapeEdPreview::validSelectedObject() const
{
    return mModel && mSelectedObject >= 0 && std::size_t(mSelectedObject) < mModel->getShape()->objects.size()
               ? mSelectedObject
               : -1;
}

// ---- Mesh visibility

namespace
{
/// The mesh object instance of the named object, or null.
TSShapeInstance::MeshObjectInstance* namedMeshObject(TSShapeInstance* model, const char* name)
{
    if (!model)
        return nullptr;
    // The position in the shape's object list is used as the position in the instance's list as
    // well, so both must keep the same order. The range check covers an instance that has fewer
    // entries than the shape.
    const std::int32_t object = model->getShape()->findObject(String(name ? name : ""));
    auto& objects = model->getMeshObjects();
    return object >= 0 && std::size_t(object) < objects.size() ? &objects[std::size_t(object)] : nullptr;
}
} // namespace

bool GuiShapeEdPreview::getMeshHidden(const char* name) const
{
    // An unknown name, or no model, reads as not hidden; setMeshHidden ignores the same cases
    // silently.
    const TSShapeInstance::MeshObjectInstance* object = namedMeshObject(mModel.get(), name);
    return object && object->forceHidden;
}

void GuiShapeEdPreview::setMeshHidden(const char* name, bool hidden)
{
    if (TSShapeInstance::MeshObjectInstance* object = namedMeshObject(mModel.get(), name))
        object->forceHidden = hidden;
}

void GuiShapeEdPreview::setAllMeshesHidden(bool hidden)
{
    if (!mModel)
        return;
    for (TSShapeInstance::MeshObjectInstance& object : mModel->getMeshObjects())
        object.forceHidden = hidden;
}

// ---- Bounds and details

void GuiShapeEdPreview::computeSceneBounds(Box3F& bounds)
{
    // Without a model or a valid level the caller's box is left untouched, so callers must fill it
    // beforehand, as computeShapeBounds does with zeros.
    if (!mModel || mCurrentDL == -1)
        return;
    const TSShape& shape = *mModel->getShape();
    if (mCurrentDL < 0 || std::size_t(mCurrentDL) >= shape.details.size())
        return;
    const TSShape::Detail& detail = shape.details[std::size_t(mCurrentDL)];
    // A detail with a negative sub-shape has no objects of its own to measure, so the bounds of
    // the whole shape stand in.
    if (detail.subShapeNum < 0)
    {
        bounds = shape.bounds;
        return;
    }
    // Starts inside out, with the minimum far above the maximum, so that the first mesh sets both
    // corners. Starting from zero would force the origin into the box.
    bounds.minExtents.set(1e31f, 1e31f, 1e31f);
    bounds.maxExtents.set(-1e31f, -1e31f, -1e31f);
    const auto [first, end] = subShapeObjects(shape, detail.subShapeNum);
    const std::vector<MatrixF>& transforms = mModel->getNodeTransforms();
    for (std::int32_t o = first; o < end; ++o)
    {
        const TSShape::Object& object = shape.objects[std::size_t(o)];
        TSMesh* mesh = objectMesh(shape, object, detail.objectDetailNum);
        if (!mesh)
            continue;
        // A mesh whose node index is outside the transform list is measured with the identity
        // matrix, that is, in its own coordinates.
        const MatrixF transform = object.nodeIndex >= 0 && std::size_t(object.nodeIndex) < transforms.size()
                                      ? transforms[std::size_t(object.nodeIndex)]
                                      : MatrixF(true);
        Box3F meshBounds;
        // A skin's vertices are drawn where its bones put them.
        if (const auto* skin = dynamic_cast<const TSSkinMesh*>(mesh))
            skin->calcSkinnedBounds(transforms, meshBounds);
        else
            mesh->calcBounds(transform, meshBounds, 0, nullptr, nullptr);
        bounds.extend(meshBounds);
    }
}

Box3F GuiShapeEdPreview::computeShapeBounds()
{
    // Gives a box of zero size at the origin when computeSceneBounds returns early.
    Box3F bounds(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    computeSceneBounds(bounds);
    return bounds;
}

void GuiShapeEdPreview::setCurrentDetail(std::int32_t detail)
{
    if (!mModel)
        return;
    TSShape& shape = *mModel->getShape();
    // The limit belongs to the shape, not to this control, so it is raised to the last detail for
    // this one call and put back right after. With 5 details it is 4 during the call.
    const std::int32_t smallest = shape.smallestVisibleDL;
    shape.smallestVisibleDL = std::int32_t(shape.details.size()) - 1;
    mModel->setCurrentDetail(detail, 1.0f);
    shape.smallestVisibleDL = smallest;
}

void GuiShapeEdPreview::updateDetailLevel(const SceneRenderState* state)
{
    if (!mModel)
        return;
    const TSShape& shape = *mModel->getShape();
    const std::int32_t count = std::int32_t(shape.details.size());
    if (count == 0)
        return;
    // The shape can lose details while a higher level is current, so the level is first pulled
    // back to the last one: with 3 details left, level 4 becomes 2.
    if (mModel->getCurrentDetail() >= count)
        setCurrentDetail(count - 1);

    float distance = 0.1f;
    if (mDisplayType == DisplayTypePerspective)
    {
        // Keeps the two kinds of view in step. In perspective the orbit distance sets the
        // orthographic width, and in the other views the width sets the distance, so switching
        // keeps the scale: 13 gives 10, and 10 gives 13 again.
        setOrthoFOV(mOrbitDist / 1.3f);
        distance = mOrbitDist;
    }
    else
        mOrbitDist = getOrthoFOV() * 1.3f;

    // The choice by distance runs even for a fixed detail, and the level from before is then put
    // back. A level set through currentDL is therefore restored here only while mFixedDetail is
    // on.
    const std::int32_t before = mModel->getCurrentDetail();
    mModel->chooseDetailForDistance(state, distance);
    if (mFixedDetail)
        setCurrentDetail(before);
    // A choice below 0 is replaced by detail 0, so there is a level to count.
    if (mModel->getCurrentDetail() < 0)
        setCurrentDetail(0);

    const std::int32_t dl = mModel->getCurrentDetail();
    // Runs on each call, not just on a change, because edits can alter the figures while the level
    // stays the same. mCurrentDL is also set before the callback, so a handler does not see the
    // old level.
    countDetailStatistics(dl);
    if (dl != mCurrentDL)
    {
        mCurrentDL = dl;
        GuiShapeEdPreview_onDetailChanged_callback.raise(this);
    }
}

void GuiShapeEdPreview::countDetailStatistics(std::int32_t dl)
{
    const TSShape& shape = *mModel->getShape();
    mNumMaterials = mNumDrawCalls = mNumBones = mNumWeights = 0;
    if (dl < 0 || std::size_t(dl) >= shape.details.size())
        return;
    const TSShape::Detail& detail = shape.details[std::size_t(dl)];
    mDetailPolys = detail.polyCount;
    mDetailSize = std::int32_t(detail.size);
    // A static member shared by all shape instances, so it is copied here, soon after
    // updateDetailLevel has made this model's choice.
    mPixelSize = TSShapeInstance::smLastPixelSize;
    if (detail.subShapeNum < 0)
    {
        // A detail without a sub-shape has no meshes to walk and is entered as one material and
        // one draw call.
        mNumMaterials = 1;
        mNumDrawCalls = 1;
        return;
    }
    // Each object's mesh at the detail's own object-detail number, as the
    // bounds read them: the detail index names another mesh in a later
    // sub-shape.
    std::vector<std::uint32_t> materials;
    const auto [first, end] = subShapeObjects(shape, detail.subShapeNum);
    for (std::int32_t o = first; o < end; ++o)
    {
        TSMesh* mesh = objectMesh(shape, shape.objects[std::size_t(o)], detail.objectDetailNum);
        if (!mesh)
            continue;
        // Each primitive of a mesh counts as one draw call, even when neighbours share a material.
        mNumDrawCalls += std::int32_t(mesh->primitives.size());
        for (const MeshPrimitive& primitive : mesh->primitives)
        {
            // The word carries other bits beside the material index. Masking them off lets two
            // primitives with the same index but different bits count as one material.
            const std::uint32_t material = primitive.materialWord & MeshPrimitive::MaterialMask;
            if (std::find(materials.begin(), materials.end(), material) == materials.end())
                materials.push_back(material);
        }
        if (mesh->getMeshType() == TSMesh::SkinMeshType)
        {
            const auto* skin = static_cast<const TSSkinMesh*>(mesh);
            // Added up per skin, so a bone used by two skins counts twice.
            mNumBones += std::int32_t(skin->batchData.initialTransforms.size());
            mNumWeights += std::int32_t(skin->weights.size());
        }
    }
    mNumMaterials = std::int32_t(materials.size());
}

// ---- Script interface

namespace
{
// The free functions here take the control as their first argument and pass straight on to the
// methods. Null text needs no check at this level, since setModel and namedMeshObject turn it into
// an empty string.
bool sepSetModel(GuiShapeEdPreview* self, const char* shapePath)
{
    return self->setModel(shapePath);
}
void sepRefreshShape(GuiShapeEdPreview* self)
{
    self->refreshShape();
}
void sepUpdateNodeTransforms(GuiShapeEdPreview* self)
{
    self->updateNodeTransforms();
}
// The result follows mCurrentDL, so it can differ from one detail level to the next.
Box3F sepComputeShapeBounds(GuiShapeEdPreview* self)
{
    return self->computeShapeBounds();
}
bool sepGetMeshHidden(GuiShapeEdPreview* self, const char* name)
{
    return self->getMeshHidden(name);
}
void sepSetMeshHidden(GuiShapeEdPreview* self, const char* name, bool hidden)
{
    self->setMeshHidden(name, hidden);
}
void sepSetAllMeshesHidden(GuiShapeEdPreview* self, bool hidden)
{
    self->setAllMeshesHidden(hidden);
}
} // namespace

// The result is also true for an empty path, which just removes the current model.
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setModel, sepSetModel, "virtual bool setModel( const char* shapePath )",
                            "Sets the model to be displayed in this control\n\n@param shapeName Name of the model to display.\n@return True if the model was loaded successfully, false otherwise.\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, refreshShape, sepRefreshShape, "virtual void refreshShape()",
                             "Refresh the shape (used when the shape meshes or nodes have been added or removed)\n\n");
// The lighter of the two refresh calls: it suits moved nodes, while added or removed nodes and
// meshes need refreshShape, which rebuilds the instance's lists.
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, updateNodeTransforms, sepUpdateNodeTransforms,
                             "virtual void updateNodeTransforms()",
                             "Refresh the shape node transforms (used when a node transform has been modified externally)\n\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiShapeEdPreview, computeShapeBounds, sepComputeShapeBounds,
                             "virtual Box3F computeShapeBounds()",
                             "Compute the bounding box of the shape using the current detail and node transforms\n\n@return the bounding box \"min.x min.y min.z max.x max.y max.z\"");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, getMeshHidden, sepGetMeshHidden,
                            "virtual bool getMeshHidden( const char* name )",
                            "Return whether the named object is currently hidden\n\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setMeshHidden, sepSetMeshHidden,
                            "virtual void setMeshHidden( const char* name, bool hidden )",
                            "Show or hide the named object in the shape\n\n");
// Sets the flag on the mesh objects that exist at the time of the call.
ENGINE_SCRIPT_METHOD_HEADED(GuiShapeEdPreview, setAllMeshesHidden, sepSetAllMeshesHidden,
                            "virtual void setAllMeshesHidden( bool hidden )", "Show or hide all objects in the shape\n\n");
