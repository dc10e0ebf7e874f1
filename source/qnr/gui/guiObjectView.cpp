// The object view control: models, mount, sequence, orbit camera, light and
// drawing, then its script interface.
#include "qnr/gui/guiObjectView.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/resourceManager.h"
#include "gfx/gfxDevice.h"
#include "gui/core/guiCanvas.h"
#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "math/mBox.h"
#include "math/mColorText.h"
#include "math/mathTypes.h"
#include "math/viewFrustum.h"
#include "platform/platformTime.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsMesh.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
constexpr const char* kGuiObjectViewDoc =
    "@brief GUI control which displays a 3D model.\n\n"
    "Model displayed in the control can have other objects mounted onto it, and the light settings "
    "can be adjusted.\n\n@ingroup Gui3D\n";
// Pi / 180. Script gives camera angles in degrees while mCameraRotation holds radians; 90 degrees
// becomes about 1.5708.
constexpr float kDegreesToRadians = 0.017453292f;

std::int32_t gTypeGuiObjectViewRefId = -1;
SimObjectRefConsoleBaseType<GuiObjectView> gTypeGuiObjectViewRef(&gTypeGuiObjectViewRefId,
                                                                 "TypeGuiObjectViewRef");

// Field names are matched without regard to case, so "ShapeFile" and "shapefile" both reach the
// same branch of onStaticModified. A null slot name matches nothing.
bool isObjectViewField(const char* slotName, const char* field)
{
    return slotName && String(slotName).equal(String(field), String::NoCase);
}

/// The shape at path, or null when it is missing or not a shape.
Resource<TSShape> loadObjectViewShape(const String& path)
{
    // An empty path gives a null resource without asking the resource manager. Callers test
    // isNull() and treat it like a failed load.
    if (path.isEmpty())
        return Resource<TSShape>();
    return ResourceManager::get().load(Quenor::Path(path));
}
} // namespace

ConcreteClassRep<GuiObjectView> GuiObjectView::sClassRep("GuiObjectView", "TypeGuiObjectView",
                                                         &GuiTSCtrl::sClassRep, "Gui 3D",
                                                         "A control that shows a TSShape model.");

// Built on first use, because the export scope and the parent's type info must be available when
// the constructor takes them.
const EngineTypeInfo* GuiObjectView::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiObjectView, _Private::_ConcreteClassBase<GuiObjectView>>>
        sType("GuiObjectView", &EngineExportScope::root(), kGuiObjectViewDoc, GuiTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiObjectView);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiObjectView);

ENGINE_CALLBACK(GuiObjectView, onMouseEnter, void, "virtual void onMouseEnter()",
                "Called whenever the mouse enters the control.\n");
ENGINE_CALLBACK(GuiObjectView, onMouseLeave, void, "virtual void onMouseLeave()",
                "Called whenever the mouse leaves the control.\n");

// The fields are bound to the members by offset, so a write from a GUI file or script changes the
// member without going through its setter. onStaticModified does the work that has to follow, such
// as loading the shape; a new field that needs such work must be added there too.
void GuiObjectView::registerFields()
{
    using V = GuiObjectView;
    beginFieldGroup("Model");
    addTypedField("shapeFile", TypeStringFilename, fieldOffset(&V::mShapeFile),
                  "The object model shape file to show in the view.");
    addTypedField("skin", TypeRealString, fieldOffset(&V::mSkin), "The skin to use on the object model.");
    endFieldGroup("Model");
    beginFieldGroup("Animation");
    addTypedField("animSequence", TypeRealString, fieldOffset(&V::mAnimSequence),
                  "The animation sequence to play on the model.");
    endFieldGroup("Animation");
    beginFieldGroup("Mounting");
    addTypedField("mountedShapeFile", TypeStringFilename, fieldOffset(&V::mMountedShapeFile),
                  "Optional shape file to mount on the primary model (e.g. weapon).");
    addTypedField("mountedSkin", TypeRealString, fieldOffset(&V::mMountedSkin),
                  "Skin name used on mounted shape file.");
    // Takes a node name, not an index. initMount looks it up, and a name that is set takes
    // precedence over a stored mMountNodeIndex.
    addTypedField("mountedNode", TypeRealString, fieldOffset(&V::mMountedNode),
                  "Name of node on primary model to which to mount the secondary shape.");
    endFieldGroup("Mounting");
    beginFieldGroup("Lighting");
    addTypedField("lightColor", TypeColorF, fieldOffset(&V::mLightColor),
                  "Diffuse color of the sunlight used to render the model.");
    addTypedField("lightAmbient", TypeColorF, fieldOffset(&V::mLightAmbient),
                  "Ambient color of the sunlight used to render the model.");
    addTypedField("lightDirection", TypePoint3F, fieldOffset(&V::mLightDirection),
                  "Direction from which the model is illuminated.");
    endFieldGroup("Lighting");
    beginFieldGroup("Camera");
    // The orbit fields keep the spelling saved GUI files use.
    addTypedField("orbitDiststance", TypeF32, fieldOffset(&V::mOrbitDistance),
                  "Distance from which to render the model.");
    // A value given here lasts until the next model is set: takeShapeBounds replaces it with a
    // distance taken from the model's size.
    addTypedField("minOrbitDiststance", TypeF32, fieldOffset(&V::mMinOrbitDistance),
                  "Minimum distance below which the camera will not zoom in further.");
    addTypedField("maxOrbitDiststance", TypeF32, fieldOffset(&V::mMaxOrbitDistance),
                  "Maxiumum distance to which the camera can be zoomed out.");
    addTypedField("cameraSpeed", TypeF32, fieldOffset(&V::mCameraSpeed),
                  "Multiplier for mouse camera operations.");
    addTypedField("allowZoom", TypeBool, fieldOffset(&V::mAllowZoom), "");
    addTypedField("allowSpinH", TypeBool, fieldOffset(&V::mAllowSpinH), "");
    addTypedField("allowSpinV", TypeBool, fieldOffset(&V::mAllowSpinV), "");
    endFieldGroup("Camera");
    GuiTSCtrl::registerFields();
}

GuiObjectView::GuiObjectView()
{
    // Gives the matrix a position that agrees with mCameraPos before the first queryCamera
    // computes both.
    mCameraMatrix.setPosition(mCameraPos);
    // The mouse-down handlers ignore input while isActive() is false.
    mActive = true;
    mReflectPriority = 0.0f;
}

// Defined here rather than in the class because the unique_ptr to the model needs the complete
// TSShapeInstance type to delete it.
GuiObjectView::~GuiObjectView() = default;

// ---- Models ------------------------------------------------------------------------

TSShapeInstance* GuiObjectView::getModel() const
{
    // mOwnsModel alone picks the source. The result is null when nothing is loaded, when a load
    // failed, or when a borrowed model has been deleted, so callers check it each time.
    return mOwnsModel ? mOwnedModel.get() : mBorrowedModel.getPointer();
}

// mRunThread is a plain pointer into the model and does not notice the model's death, whereas
// mBorrowedModel turns null. This has to run before mRunThread is used; queryCamera, initAnimation
// and drawWorld each start with it.
void GuiObjectView::dropLostModel()
{
    // A borrowed model deleted by its owner took its threads with it.
    if (!mOwnsModel && mRunThread && !mBorrowedModel.getPointer())
        mRunThread = nullptr;
}

// A character's shape carries the meshes of every item it may wear and
// shows a few of them: framed by the whole shape, the figure would stand
// small in a wide space of hidden swords, nets and shields. While some of
// its meshes are hidden the view frames the ones shown; a model showing
// all of them, or none, is framed by the shape's own bounds.
bool GuiObjectView::shownBounds(Box3F& box, std::vector<bool>* shown) const
{
    const TSShapeInstance* model = getModel();
    const TSShape* shape = model ? model->getShape() : nullptr;
    if (!shape)
        return false;
    // A negative current detail is treated as level 0, so a model with no detail selected can
    // still be measured.
    const std::int32_t level = std::max(0, model->getCurrentDetail());
    if (std::size_t(level) >= shape->details.size())
        return false;
    // The detail level leads to a subshape, and the subshape to a run of mesh objects. Each index
    // is checked against its table before use, and a bad one ends in false, which makes callers
    // fall back on the shape's own bounds.
    const TSShape::Detail& detail = shape->details[std::size_t(level)];
    const std::int32_t subShape = detail.subShapeNum;
    if (subShape < 0 || std::size_t(subShape) >= shape->subShapeFirstObject.size())
        return false;
    const std::vector<TSShapeInstance::MeshObjectInstance>& objects = model->getMeshObjects();
    const std::int32_t first = shape->subShapeFirstObject[std::size_t(subShape)];
    const std::int32_t end = first + shape->subShapeNumObjects[std::size_t(subShape)];
    bool anyHidden = false;
    bool anyShown = false;
    // An inside-out box: the minimum is huge and the maximum hugely negative, so the first mesh
    // box added replaces both corners. It stays inside-out if no mesh is shown, which is why the
    // result may be used only when the function returns true.
    box = Box3F(Point3F(1e31f, 1e31f, 1e31f), Point3F(-1e31f, -1e31f, -1e31f));
    for (std::int32_t i = std::max(0, first); i < end && std::size_t(i) < objects.size(); ++i)
    {
        const TSShapeInstance::MeshObjectInstance& object = objects[std::size_t(i)];
        // An object may have no mesh at this detail. It then counts neither as shown nor as hidden
        // and gets no entry in the flag list.
        const TSMesh* mesh = object.getMesh(detail.objectDetailNum);
        if (!mesh)
            continue;
        // A mesh faded to 0.01 or less counts as hidden, just like one hidden by force.
        const bool visible = !object.forceHidden && object.visible > 0.01f;
        // The flags are recorded for hidden meshes too, ahead of the skip below, so that
        // followShownMeshes can detect a change in either direction.
        if (shown)
            shown->push_back(visible);
        if (!visible)
        {
            anyHidden = true;
            continue;
        }
        // Works on a copy, since the transform below rewrites the box and the bounds belong to the
        // shared shape.
        Box3F meshBox = mesh->bounds;
        object.getTransform().mul(meshBox);
        box.extend(meshBox);
        anyShown = true;
    }
    // True only for a mix. With three meshes, one hidden gives true; none hidden or all three
    // hidden gives false, and the caller uses the whole shape.
    return anyHidden && anyShown;
}

// Sets the point the camera circles and the closest distance it may be given, for a newly set
// model. The current orbit distance is left as it is; the new minimum takes effect when a setter
// next applies it.
void GuiObjectView::takeShapeBounds()
{
    const TSShape* shape = getModel() ? getModel()->getShape() : nullptr;
    if (!shape)
        return;
    // shownBounds appends to the list it is given, so flags from the previous model have to be
    // removed first.
    mShownObjects.clear();
    Box3F box;
    if (shownBounds(box, &mShownObjects))
    {
        mOrbitCenter = (box.minExtents + box.maxExtents) * 0.5f;
        // Half the box diagonal, the radius of a sphere around the box. A box of 2 by 2 by 1 has a
        // diagonal of 3, so the minimum distance becomes 1.5.
        mMinOrbitDistance = (box.maxExtents - box.minExtents).length() * 0.5f;
        return;
    }
    mOrbitCenter = shape->center;
    mMinOrbitDistance = shape->radius;
}

// Called by queryCamera to recentre the view when meshes are shown or hidden after the model was
// set. Only the centre moves; the distance limits stay, so changing an item does not alter the
// zoom.
void GuiObjectView::followShownMeshes()
{
    Box3F box;
    std::vector<bool> shown;
    const bool some = shownBounds(box, &shown);
    // The flags are compared, not the boxes. An animation that moves the meshes therefore does not
    // drag the orbit centre along with it.
    if (shown == mShownObjects)
        return;
    mShownObjects = std::move(shown);
    // With some meshes hidden, the centre is that of the shown ones; once all or none are shown,
    // it returns to the shape's own centre.
    if (some)
        mOrbitCenter = (box.minExtents + box.maxExtents) * 0.5f;
    else if (const TSShape* shape = getModel() ? getModel()->getShape() : nullptr)
        mOrbitCenter = shape->center;
}

void GuiObjectView::setObjectModel(const String& shapeName)
{
    // The old model goes first, so a failed load leaves the view empty instead of showing the
    // previous model. Its thread pointer is dropped along with it.
    unloadModel();
    mOwnsModel = true;
    mRunThread = nullptr;
    mShapeFile = String();

    // mShapeFile has just been cleared, so shapeName must not be a reference to that member;
    // onStaticModified passes a copy for this reason.
    Resource<TSShape> shape = loadObjectViewShape(shapeName);
    if (shape.isNull())
    {
        Con::warnLine("GuiObjectView::setObjectModel - Failed to load model '%s'", shapeName.c_str());
        return;
    }
    // From here getModel() returns the new instance, which the three calls at the end depend on.
    mOwnedModel = std::make_unique<TSShapeInstance>(shape, true);
    mShapeFile = shapeName;
    // A new instance starts with the skins of its shape, so the skin chosen earlier has to be
    // applied again.
    if (!mSkin.isEmpty())
        mOwnedModel->replaceSkinTag(mSkin, String());
    takeShapeBounds();
    // The sequence and the mount node are kept as a name or an index across model changes, and are
    // looked up again because the new shape may number them differently.
    initAnimation();
    initMount();
}

void GuiObjectView::setObjectModel(TSShapeInstance* model)
{
    // Setting the same model again changes nothing, so its running thread and the present framing
    // are kept.
    if (model && model == getModel())
        return;
    // Null is refused with a warning and the model on view stays. unloadModel is the way to empty
    // the view.
    if (!model)
    {
        Con::warnLine("GuiObjectView::setObjectModel - Failed to set empty model.");
        return;
    }
    // The view now shows a model it does not own and will not delete. An owned one is released
    // here, and its thread pointer is cleared below, before initAnimation could reuse it.
    mOwnedModel.reset();
    mOwnsModel = false;
    mBorrowedModel = model;
    mRunThread = nullptr;
    takeShapeBounds();
    initAnimation();
    initMount();
}

// Leaves mShapeFile, the skin, the sequence and the mounted model alone, so those choices apply to
// whichever model is set next.
void GuiObjectView::unloadModel()
{
    mOwnedModel.reset();
    mBorrowedModel = nullptr;
    mRunThread = nullptr;
}

void GuiObjectView::setMountedObject(const String& shapeName)
{
    // As with the main model, the old one is removed before loading, and shapeName must not refer
    // to mMountedShapeFile, which is cleared next.
    mMountedModel.reset();
    mMountedShapeFile = String();

    Resource<TSShape> shape = loadObjectViewShape(shapeName);
    if (shape.isNull())
    {
        Con::warnLine("GuiObjectView::setMountedObject -  Failed to load object model '%s'",
                      shapeName.c_str());
        return;
    }
    mMountedModel = std::make_unique<TSShapeInstance>(shape, true);
    mMountedShapeFile = shapeName;
    if (!mMountedSkin.isEmpty())
        mMountedModel->replaceSkinTag(mMountedSkin, String());
    // Without a main model there is no node to mount to. setObjectModel calls initMount itself
    // once a model arrives, so the two shapes may be set in either order.
    if (getModel())
        initMount();
}

void GuiObjectView::setSkin(const String& name)
{
    // The previous skin name is passed along as the text to be replaced, so mSkin may be updated
    // only after this call.
    if (TSShapeInstance* model = getModel())
        model->replaceSkinTag(name, mSkin);
    mSkin = name;
}

void GuiObjectView::setMountSkin(const String& name)
{
    if (mMountedModel)
        mMountedModel->replaceSkinTag(name, mMountedSkin);
    mMountedSkin = name;
}

// Index and name are alternatives. The name is cleared because initAnimation prefers a name when
// there is one and would overwrite the index.
void GuiObjectView::setSequence(std::int32_t index)
{
    mSequenceIndex = index;
    mAnimSequence = String();
    if (getModel())
        initAnimation();
}

void GuiObjectView::setSequenceName(const String& name)
{
    // Forgets the old index; initAnimation writes the one it finds for the name. With no model
    // yet, the name waits until one is set.
    mSequenceIndex = -1;
    mAnimSequence = name;
    if (getModel())
        initAnimation();
}

// The number is that of a mount point, not a position in the shape's node list: 0 selects the node
// named "mount0" and 3 the node named "mount3".
void GuiObjectView::setMountNode(std::int32_t index)
{
    char name[32];
    std::snprintf(name, sizeof(name), "mount%i", index);
    setMountNode(String(name));
}

void GuiObjectView::setMountNode(const String& name)
{
    mMountedNode = name;
    if (getModel())
        initMount();
}

// Starts the chosen sequence on the current model, resolving a name to an index first. It does
// nothing while there is no model or no sequence has been chosen.
void GuiObjectView::initAnimation()
{
    dropLostModel();
    TSShapeInstance* model = getModel();
    if (!model || (mAnimSequence.isEmpty() && mSequenceIndex == -1))
        return;
    const TSShape* shape = model->getShape();
    if (!mAnimSequence.isEmpty())
    {
        mSequenceIndex = shape->getSequenceIndex(mAnimSequence);
        // On an unknown name the index stays -1 but the name is kept, so a later model that has
        // the sequence will play it.
        if (mSequenceIndex == -1)
        {
            Con::errorLine("GuiObjectView::_initAnimation - Cannot find animation sequence '%s' on '%s'",
                           mAnimSequence.c_str(), mShapeFile.c_str());
            return;
        }
    }
    // Needed for an index set directly, or one left from an earlier model with more sequences. The
    // index is reset so that it is not tried again.
    if (mSequenceIndex < 0 || mSequenceIndex >= std::int32_t(shape->sequences.size()))
    {
        Con::errorLine("GuiObjectView::_initAnimation - Sequence '%i' out of range for model '%s'",
                       mSequenceIndex, mShapeFile.c_str());
        mSequenceIndex = -1;
        return;
    }
    // One thread is created per model and reused when the sequence changes. The pointer is null
    // here after a model change, which is what leads to a new thread.
    if (!mRunThread)
        mRunThread = model->createThread();
    model->setThreadSequence(mRunThread, mSequenceIndex, 0.0f);
    // Restarts the clock, so that the time spent before the sequence began is not added to its
    // first step in drawWorld.
    mLastRenderTime = Platform::getVirtualMilliseconds();
}

// Finds the node of the main model that carries the mounted shape, and the transform that brings
// the mounted shape's grip to that node. Both results are read by drawWorld, and both depend on
// both shapes, so this runs again when either one or the node name changes.
void GuiObjectView::initMount()
{
    TSShapeInstance* model = getModel();
    if (!mMountedModel || !model)
        return;
    // Identity is the result for a shape without a "mountPoint" node: its own origin then sits on
    // the main model's node.
    mMountTransform.identity();
    const TSShape* shape = model->getShape();
    if (!mMountedNode.isEmpty())
    {
        // A missing node leaves -1 here, which makes drawWorld skip the mounted model.
        mMountNodeIndex = shape->findNode(mMountedNode);
        if (mMountNodeIndex == -1)
        {
            Con::errorLine("GuiObjectView::_initMount - No node '%s' on '%s'", mMountedNode.c_str(),
                           mShapeFile.c_str());
            return;
        }
    }
    // -1 passes this test because it means that no node is chosen, which is not an error.
    if (mMountNodeIndex != -1 &&
        (mMountNodeIndex < 0 || mMountNodeIndex >= std::int32_t(shape->nodes.size())))
    {
        Con::errorLine("GuiObjectView::_initMount - Mount node index '%i' out of range for '%s'",
                       mMountNodeIndex, mShapeFile.c_str());
        mMountNodeIndex = -1;
        return;
    }
    const TSShape* mounted = mMountedModel->getShape();
    const std::int32_t mountPoint = mounted->findNode(String("mountPoint"));
    if (mountPoint != -1)
    {
        mounted->composeNodeTransform(mountPoint, mMountTransform);
        // The inverse moves the grip to the origin. With an unrotated "mountPoint" at (0, 0, 0.5),
        // the mounted shape is shifted by (0, 0, -0.5), so that point lands on the node.
        mMountTransform.inverse();
    }
}

// Half the diagonal of the box around the shown meshes, or around the whole shape when shownBounds
// returns false. It is 0 without a model. For a fully shown model this may differ from the minimum
// orbit distance, which uses the shape's stored radius.
float GuiObjectView::getModelSphereRadius() const
{
    const TSShapeInstance* model = getModel();
    if (!model || !model->getShape())
        return 0.0f;
    Box3F bounds;
    if (!shownBounds(bounds, nullptr))
        bounds = model->getShape()->bounds;
    return (bounds.maxExtents - bounds.minExtents).length() * 0.5f;
}

// ---- Camera and light ---------------------------------------------------------------

void GuiObjectView::setOrbitDistance(float distance)
{
    // The minimum is applied last and wins if the limits cross, which can happen when a large
    // model raises it. With a maximum of 5 and a minimum of 6, a request for 3 gives 6.
    mOrbitDistance = std::max(std::min(distance, mMaxOrbitDistance), mMinOrbitDistance);
}

void GuiObjectView::setCameraRotation(float x, float y, float z, float distance)
{
    // The angles arrive in degrees. x is the pitch and z the yaw; queryCamera builds its rotation
    // from these two and does not read y.
    mCameraRotation.set(x * kDegreesToRadians, y * kDegreesToRadians, z * kDegreesToRadians);
    mOrbitDistance = std::max(distance, mMinOrbitDistance);
}

void GuiObjectView::rotateYaw(bool negative, float amount)
{
    // The amount is added as it stands, so it is in radians, unlike the angles passed to
    // setCameraRotation.
    mCameraRotation.z += negative ? -amount : amount;
}

void GuiObjectView::setLightColor(const ColorF& color)
{
    mLightColor = color;
    // The light exists only after the first onWake. Until then the colour is just stored, and
    // onWake passes it on.
    if (mLight)
        mLight->setColor(color);
}

void GuiObjectView::setLightAmbient(const ColorF& color)
{
    mLightAmbient = color;
    if (mLight)
        mLight->setAmbient(color);
}

namespace
{
/// The light's direction as the view gives it: unit length, a zero vector
/// pointing up.
Point3F objectViewLightDirection(Point3F direction)
{
    direction.normalize();
    return direction;
}
} // namespace

void GuiObjectView::setLightDirection(const Point3F& direction)
{
    // The direction is stored as given, and only the copy handed to the light is normalized, so
    // reading the field returns what was set.
    mLightDirection = direction;
    if (mLight)
        mLight->setDirection(objectViewLightDirection(direction));
}

// Works out the camera for the frame from the orbit centre, angles, distance and offset. It
// succeeds without a model too, using the last centre.
bool GuiObjectView::queryCamera(ViewCameraQuery& query)
{
    dropLostModel();
    // Has to come before the position is computed, so that a change in the shown meshes moves the
    // camera in this same frame.
    if (getModel())
        followShownMeshes();
    MatrixF yaw;
    yaw.set(Point3F(0.0f, 0.0f, mCameraRotation.z));
    MatrixF pitch;
    pitch.set(Point3F(mCameraRotation.x, 0.0f, 0.0f));
    MatrixF rotation;
    // Pitch is applied first and yaw second, so the camera tilts about its own sideways axis and
    // then turns about the vertical one.
    rotation.mul(yaw, pitch);
    Point3F forward;
    // Column 1 is the matrix's y axis, the direction in which the camera looks.
    rotation.getColumn(1, forward);
    // The camera stands back from the centre along its line of sight. With no rotation, forward is
    // (0, 1, 0), so a centre of (0, 0, 1), a distance of 5 and no offset give (0, -5, 1). The
    // offset is added unrotated, so it does not turn with the camera.
    mCameraPos = mOrbitCenter - forward * mOrbitDistance + mCameraOffset;
    mCameraMatrix = rotation;
    mCameraMatrix.setPosition(mCameraPos);

    query.nearDist = 0.42f;
    query.farDist = 2100.0f;
    query.fov = 0.89757144f;
    query.cameraMatrix = mCameraMatrix;
    return true;
}

// ---- Lifetime and input ---------------------------------------------------------------

bool GuiObjectView::onWake()
{
    if (!Parent::onWake())
        return false;
    // The light is created on the first wake and kept through later sleeps. Colours and direction
    // set before that are passed to it here.
    if (!mLight)
    {
        mLight.reset(LightManager::newLightInfo());
        mLight->setColor(mLightColor);
        mLight->setAmbient(mLightAmbient);
        mLight->setDirection(objectViewLightDirection(mLightDirection));
    }
    return true;
}

void GuiObjectView::onSleep()
{
    // The owner of a borrowed model may delete it while the view is hidden.
    if (!mOwnsModel)
    {
        // mOwnsModel stays false, so getModel() returns null after waking until a model is set
        // again. An owned model is kept through sleep.
        mBorrowedModel = nullptr;
        mRunThread = nullptr;
    }
    Parent::onSleep();
}

// Runs after the member has been written, so each branch reads the new value from the member and
// carries out what the plain write could not.
void GuiObjectView::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // A copy is passed because setObjectModel clears mShapeFile before it uses its argument;
    // passing the member itself would load an empty name. The same holds for the mounted shape
    // file.
    if (isObjectViewField(slotName, "shapeFile"))
        setObjectModel(String(mShapeFile));
    else if (isObjectViewField(slotName, "skin"))
        setSkin(String(mSkin));
    else if (isObjectViewField(slotName, "mountedShapeFile"))
        setMountedObject(String(mMountedShapeFile));
    else if (isObjectViewField(slotName, "mountedSkin"))
        setMountSkin(String(mMountedSkin));
    else if (isObjectViewField(slotName, "mountedNode"))
    {
        // The name is already stored, so only the lookup has to be repeated.
        if (getModel())
            initMount();
    }
    else if (isObjectViewField(slotName, "lightColor"))
    {
        if (mLight)
            mLight->setColor(mLightColor);
    }
    else if (isObjectViewField(slotName, "lightAmbient"))
    {
        if (mLight)
            mLight->setAmbient(mLightAmbient);
    }
    else if (isObjectViewField(slotName, "lightDirection"))
        setLightDirection(mLightDirection);
    else if (isObjectViewField(slotName, "animSequence"))
        setSequenceName(String(mAnimSequence));
}

void GuiObjectView::onMouseDown(const GuiInputEvent& event)
{
    // A drag can begin when at least one spin axis is allowed; onMouseDragged then checks each
    // axis separately.
    if (!isActive() || !isVisible() || !isAwake() || (!mAllowSpinH && !mAllowSpinV))
        return;
    // mMouseState is 0 when idle, 1 while turning and 2 while zooming. The drag handlers check it,
    // so a drag that did not begin in this control has no effect.
    mMouseState = 1;
    mLastMousePoint = event.mousePoint;
    // Keeps the drag events coming here when the pointer leaves the control. The button-up
    // handlers release the lock.
    lockMouse();
}

void GuiObjectView::onMouseDragged(const GuiInputEvent& event)
{
    if (mMouseState != 1)
        return;
    const Point2I delta = event.mousePoint - mLastMousePoint;
    // Each event adds only the movement since the last one, so the point moves on even if an axis
    // is locked.
    mLastMousePoint = event.mousePoint;
    // Vertical movement changes pitch and horizontal movement changes yaw, in radians per pixel
    // times the speed: at a speed of 0.01, dragging 100 pixels turns the model by 1 radian.
    if (mAllowSpinV)
        mCameraRotation.x += float(delta.y) * mCameraSpeed;
    if (mAllowSpinH)
        mCameraRotation.z += float(delta.x) * mCameraSpeed;
}

void GuiObjectView::onRightMouseDown(const GuiInputEvent& event)
{
    if (!isActive() || !isVisible() || !isAwake() || !mAllowZoom)
        return;
    mMouseState = 2;
    mLastMousePoint = event.mousePoint;
    lockMouse();
}

void GuiObjectView::onRightMouseDragged(const GuiInputEvent& event)
{
    if (mMouseState != 2)
        return;
    const std::int32_t dy = event.mousePoint.y - mLastMousePoint.y;
    mLastMousePoint = event.mousePoint;
    // Dragging down the screen increases y and moves the camera away; dragging up brings it
    // closer.
    mOrbitDistance += float(dy) * mCameraSpeed;
}

void GuiObjectView::onMouseUp(const GuiInputEvent&)
{
    // Releasing either button ends whichever drag is active, since both handlers reset the same
    // state and lock.
    unlockMouse();
    mMouseState = 0;
}

void GuiObjectView::onRightMouseUp(const GuiInputEvent&)
{
    unlockMouse();
    mMouseState = 0;
}

void GuiObjectView::onMouseEnter(const GuiInputEvent&)
{
    // The event version only forwards; the version without arguments raises the script callback.
    onMouseEnter();
}

void GuiObjectView::onMouseLeave(const GuiInputEvent&)
{
    onMouseLeave();
}

void GuiObjectView::onMouseEnter()
{
    GuiObjectView_onMouseEnter_callback.raise(this);
}

void GuiObjectView::onMouseLeave()
{
    GuiObjectView_onMouseLeave_callback.raise(this);
}

// ---- Drawing ---------------------------------------------------------------------------

void GuiObjectView::drawWorld(const RectI&)
{
    // Has to come first, since mRunThread is used below and a borrowed model may have been deleted
    // since the last frame.
    dropLostModel();
    TSShapeInstance* model = getModel();
    GFXDevice* device = GFXDevice::get();
    if (!model || !device || !gClientSceneGraph)
        return;
    GFXTransformGuard guard;
    RenderPassManager* pass = gClientSceneGraph->getDiffuseRenderPass();
    if (!pass)
        return;

    const std::uint32_t now = Platform::getVirtualMilliseconds();
    // Unsigned subtraction stays correct when the millisecond counter wraps: from 4294967290 to 10
    // gives 16.
    const std::uint32_t elapsed = now - mLastRenderTime;
    mLastRenderTime = now;

    LightManager* lights = gClientSceneGraph->getLightManager();
    if (lights)
    {
        // Removes lights left by other drawing, so the view's own light, placed in the sun's slot,
        // is the one that lights the model.
        lights->clearFrameLights();
        lights->setSpecialLight(LightManager::slSunLightType, mLight.get());
    }
    device->setStateBlock(getDefaultStateBlock());

    const ViewFrustum& current = device->getFrustum();
    // Keeps the near plane, far plane and extents set on the device but uses an identity transform
    // in place of the device frustum's own.
    const ViewFrustum frustum(false, current.getNearLeft(), current.getNearRight(), current.getNearTop(),
                              current.getNearBottom(), current.getNearDist(), current.getFarDist(),
                              MatrixF(true));
    const SceneCameraView view(device->getViewport(), frustum, MatrixF(true), device->getProjectionMatrix());
    SceneRenderState state(gClientSceneGraph, SPT_Diffuse, view, pass, false);
    // The scene's own ambient fades toward the level's sun, which lights
    // the level behind the screens, not this model: the view's light
    // gives both colours.
    state.setAmbientLightColor(mLightAmbient);
    ShapeRenderState shapeState(&state);
    shapeState.fade = 1.0f;
    SceneLightQuery lightQuery(4);
    lightQuery.initFromSphere(Point3F(0.0f, 0.0f, 0.0f), 1.0f);
    shapeState.lightQuery = &lightQuery;

    // A borrowed model is only posed here; its time is not advanced by the view. An owned one is
    // advanced by the view's thread below.
    if (!mOwnsModel)
        model->updateAnimation(model->getCurrentDetail());
    else if (mRunThread)
    {
        // The view's own clock: a paused game ($timeScale 0) still turns it,
        // and its skins, whose simulation time stands, are told to update.
        if (Con::getVariableFloat("$timeScale", 1.0f) <= 0.0f)
            model->decayMeshCounters();
        // A sequence without length would cause a division by zero, so its position is left alone.
        const float duration = mRunThread->getDuration();
        // The position is a fraction of the sequence, hence the division by its duration. For 33
        // ms at time scale 1 in a 2 second sequence, the step is 0.033 / 2 = 0.0165.
        if (duration > 0.0f)
            mRunThread->advancePosition(float(elapsed) / 1000.0f * mRunThread->getTimeScale() / duration);
        model->updateAnimation(model->getCurrentDetail());
    }

    model->drawCurrentDetail(shapeState);
    // The index is checked again against the model's actual node transforms, because they are
    // about to be indexed. They are read after updateAnimation, so the mounted shape follows the
    // pose of this frame.
    if (mMountedModel && mMountNodeIndex != -1 &&
        mMountNodeIndex < std::int32_t(model->getNodeTransforms().size()))
    {
        device->pushWorldMatrix();
        // The order matters: the mounted shape is first moved by mMountTransform, which brings its
        // grip to the origin, then by the node's transform.
        device->multiplyWorldMatrix(model->getNodeTransforms()[std::size_t(mMountNodeIndex)]);
        device->multiplyWorldMatrix(mMountTransform);
        mMountedModel->drawCurrentDetail(shapeState);
        device->popWorldMatrix();
    }
    // Comes after both draw calls, so that what they put in the bins is rendered together, and
    // before the lights are cleared.
    pass->renderBins(&state);

    // The view owns its light and the manager only borrowed it for this draw, so the frame's
    // lights are cleared before other drawing uses them.
    if (lights)
        lights->clearFrameLights();
}

// ---- Script interface ---------------------------------------------------------------------

namespace
{
void ovSetModel(GuiObjectView* view, const char* shapeName)
{
    view->setObjectModel(String(shapeName));
}
String ovGetModel(GuiObjectView* view)
{
    return view->getShapeFile();
}
void ovSetMountedModel(GuiObjectView* view, const char* shapeName)
{
    view->setMountedObject(String(shapeName));
}
String ovGetMountedModel(GuiObjectView* view)
{
    return view->getMountedShapeFile();
}
void ovSetSkin(GuiObjectView* view, const char* skinName)
{
    view->setSkin(String(skinName));
}
String ovGetSkin(GuiObjectView* view)
{
    return view->getSkin();
}
void ovSetMountSkin(GuiObjectView* view, const char* skinName)
{
    view->setMountSkin(String(skinName));
}
// The two integers are accepted because the exported signature has them; they do not affect the
// result.
String ovGetMountSkin(GuiObjectView* view, std::int32_t, std::int32_t)
{
    return view->getMountSkin();
}
// Decides between index and name by the first character alone. "3" and "3run" both count as index
// 3, while "-1", an empty string and null count as names.
bool ovStartsWithDigit(const char* text)
{
    return text && *text >= '0' && *text <= '9';
}
// An empty or null argument becomes an empty name, which also resets the stored index to -1.
void ovSetSeq(GuiObjectView* view, const char* indexOrName)
{
    if (ovStartsWithDigit(indexOrName))
        view->setSequence(std::int32_t(std::strtol(indexOrName, nullptr, 10)));
    else
        view->setSequenceName(String(indexOrName ? indexOrName : ""));
}
// The node is set before the shape, so the initMount run by setMountedObject already sees the new
// node. A number n here means the node named "mount" followed by n.
void ovSetMount(GuiObjectView* view, const char* shapeName, const char* mountNodeIndexOrName)
{
    if (ovStartsWithDigit(mountNodeIndexOrName))
        view->setMountNode(std::int32_t(std::strtol(mountNodeIndexOrName, nullptr, 10)));
    else
        view->setMountNode(String(mountNodeIndexOrName ? mountNodeIndexOrName : ""));
    view->setMountedObject(String(shapeName));
}
float ovGetOrbitDistance(GuiObjectView* view)
{
    return view->getOrbitDistance();
}
void ovSetOrbitDistance(GuiObjectView* view, float distance)
{
    view->setOrbitDistance(distance);
}
float ovGetCameraSpeed(GuiObjectView* view)
{
    return view->getCameraSpeed();
}
void ovSetCameraSpeed(GuiObjectView* view, float factor)
{
    view->setCameraSpeed(factor);
}
void ovSetLightColor(GuiObjectView* view, const char* color)
{
    view->setLightColor(colorFromText(color));
}
void ovSetLightAmbient(GuiObjectView* view, const char* color)
{
    view->setLightAmbient(colorFromText(color));
}
void ovSetLightDirection(GuiObjectView* view, const char* direction)
{
    // Starts at zero so that the vector has a defined value before the text is read into it.
    Point3F value(0.0f, 0.0f, 0.0f);
    (void)fromScriptText(value, direction ? direction : "");
    view->setLightDirection(value);
}
} // namespace

ENGINE_SCRIPT_METHOD(GuiObjectView, setModel, ovSetModel, "virtual void setModel(const char* shapeName)",
                     "@brief Sets the model to be displayed in this control.\n");
ENGINE_SCRIPT_METHOD0(GuiObjectView, getModel, ovGetModel, "virtual const char* getModel()",
                      "@brief Return the model displayed in this view.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setMountedModel, ovSetMountedModel,
                     "virtual void setMountedModel(const char* shapeName)",
                     "@brief Sets the model to be mounted on the primary model.\n");
ENGINE_SCRIPT_METHOD0(GuiObjectView, getMountedModel, ovGetMountedModel,
                      "virtual const char* getMountedModel()",
                      "@brief Return the name of the mounted model.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setSkin, ovSetSkin, "virtual void setSkin(const char* skinName)",
                     "@brief Sets the skin to use on the model being displayed.\n");
ENGINE_SCRIPT_METHOD0(GuiObjectView, getSkin, ovGetSkin, "virtual const char* getSkin()",
                      "@brief Return the name of skin used on the primary model.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setMountSkin, ovSetMountSkin,
                     "virtual void setMountSkin(const char* skinName)",
                     "@brief Sets the skin to use on the mounted model.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, getMountSkin, ovGetMountSkin,
                     "virtual const char* getMountSkin( S32 param1, S32 param2)",
                     "@brief Return the name of skin used on the mounted model.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setSeq, ovSetSeq, "virtual void setSeq(const char* indexOrName)",
                     "@brief Sets the animation to play for the viewed object.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setMount, ovSetMount,
                     "virtual void setMount( const char* shapeName, const char* mountNodeIndexOrName)",
                     "@brief Mounts the given model to the specified mount point of the primary model.\n");
ENGINE_SCRIPT_METHOD0(GuiObjectView, getOrbitDistance, ovGetOrbitDistance, "virtual F32 getOrbitDistance()",
                      "@brief Return the current distance at which the camera orbits the object.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setOrbitDistance, ovSetOrbitDistance,
                     "virtual void setOrbitDistance(F32 distance)",
                     "@brief Sets the distance at which the camera orbits the object.\n");
ENGINE_SCRIPT_METHOD0(GuiObjectView, getCameraSpeed, ovGetCameraSpeed, "virtual F32 getCameraSpeed()",
                      "@brief Return the current multiplier for camera zooming and rotation.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setCameraSpeed, ovSetCameraSpeed,
                     "virtual void setCameraSpeed(F32 factor)",
                     "@brief Sets the multiplier for the camera rotation and zoom speed.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setLightColor, ovSetLightColor,
                     "virtual void setLightColor(ColorF color)",
                     "@brief Set the light color on the sun object used to render the model.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setLightAmbient, ovSetLightAmbient,
                     "virtual void setLightAmbient(ColorF color)",
                     "@brief Set the light ambient color on the sun object used to render the model.\n");
ENGINE_SCRIPT_METHOD(GuiObjectView, setLightDirection, ovSetLightDirection,
                     "virtual void setLightDirection(Point3F direction)",
                     "@brief Set the light direction from which to light the model.\n");

// The counts include the method name and the object, so 6 means four arguments, starting at
// argv[2]: three angles in degrees and the distance.
ConsoleMethod(GuiObjectView, setCamera, void, 6, 6, "")
{
    if (auto* view = dynamic_cast<GuiObjectView*>(object))
        view->setCameraRotation(argv[2].getFloat(), argv[3].getFloat(), argv[4].getFloat(),
                                argv[5].getFloat());
}

// Does the same as setLightDirection, but takes the three components as separate arguments instead
// of one string.
ConsoleMethod(GuiObjectView, setLightDir, void, 5, 5, "")
{
    if (auto* view = dynamic_cast<GuiObjectView*>(object))
        view->setLightDirection(Point3F(argv[2].getFloat(), argv[3].getFloat(), argv[4].getFloat()));
}

// The offset is added to the camera position in queryCamera, so it shifts the view without
// changing the orbit centre or the angles.
ConsoleMethod(GuiObjectView, setOffset, void, 5, 5, "")
{
    if (auto* view = dynamic_cast<GuiObjectView*>(object))
        view->setCameraOffset(argv[2].getFloat(), argv[3].getFloat(), argv[4].getFloat());
}

ConsoleMethod(GuiObjectView, getMyModelSphereRadius, float, 2, 2, "")
{
    auto* view = dynamic_cast<GuiObjectView*>(object);
    // Gives 0 for an object of another class, the same result as for a view with no model.
    return view ? view->getModelSphereRadius() : 0.0f;
}
