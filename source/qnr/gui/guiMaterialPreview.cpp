// The material preview: model, orbit camera, mouse mapping, its own light,
// the fog-free draw, and the script interface.
#include "qnr/gui/guiMaterialPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "core/resourceManager.h"
#include "gfx/gfxDevice.h"
#include "lighting/lightManager.h"
#include "lighting/sceneLightQuery.h"
#include "math/mColorText.h"
#include "math/viewFrustum.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneCameraView.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
// Shows one shape under an orbit camera, lit by a light the control owns. A button press picks a
// mode and a start point, and drags turn the distance since the last event into rotation, a
// gathered pan or a new light direction. From that state queryCamera rebuilds the camera matrix,
// and drawWorld then renders the model through the client scene's diffuse pass, lending the
// scene's light manager the preview light and swapping the fog out for the length of the draw. The
// script functions at the end forward to the public methods.
constexpr const char* kGuiMaterialPreviewDoc =
    "@brief A visual preview of a material on a model, for the editors only.\n\n"
    "The right button rotates the view, the middle button pans it (Ctrl pans forward), the wheel "
    "zooms and the left button turns the light; Shift slows panning and turning.\n\n"
    "@internal";

std::int32_t gTypeGuiMaterialPreviewRefId = -1;
SimObjectRefConsoleBaseType<GuiMaterialPreview> gTypeGuiMaterialPreviewRef(&gTypeGuiMaterialPreviewRefId,
                                                                           "TypeGuiMaterialPreviewRef");

// Its length is just under 1 (0.707 squared twice is about 0.9997), so it is normalised wherever
// it is used.
const Point3F kPreviewLightDirection(0.0f, 0.707f, -0.707f);

// Drops the given alpha and limits the rest: (1.5, -0.2, 0.4, 0.3) becomes (1, 0, 0.4, 1).
ColorF clampedColor(const ColorF& color)
{
    return ColorF(std::clamp(color.red, 0.0f, 1.0f), std::clamp(color.green, 0.0f, 1.0f),
                  std::clamp(color.blue, 0.0f, 1.0f), 1.0f);
}

// Works on its own copy. A zero vector comes back as it is, since there is no length to divide by.
Point3F normalised(Point3F direction)
{
    const float length = std::sqrt(direction.lenSquared());
    if (length > 0.0f)
        direction *= 1.0f / length;
    return direction;
}
} // namespace

ConcreteClassRep<GuiMaterialPreview> GuiMaterialPreview::sClassRep("GuiMaterialPreview",
                                                                   "TypeGuiMaterialPreview",
                                                                   &GuiTSCtrl::sClassRep, "Gui Editor",
                                                                   kGuiMaterialPreviewDoc);

const EngineTypeInfo* GuiMaterialPreview::staticGetType()
{
    // Built once, at the first call, after the parent's descriptor that it takes as an argument.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMaterialPreview, _Private::_ConcreteClassBase<GuiMaterialPreview>>>
        sType("GuiMaterialPreview", &EngineExportScope::root(), kGuiMaterialPreviewDoc,
              GuiTSCtrl::staticGetType());
    return &*sType;
}

GuiMaterialPreview::GuiMaterialPreview()
{
    // Keeps the matrix and mCameraPos in agreement until the first queryCamera computes both.
    mCameraMatrix.setPosition(mCameraPos);
    mActive = true;
    mReflectPriority = 0.0f;
}

// Defined here because the header only forward-declares the light and shape instance types, and
// the unique_ptr members need them complete to delete them.
GuiMaterialPreview::~GuiMaterialPreview() = default;

// ---- Model, camera limits and light ------------------------------------------------

void GuiMaterialPreview::setModel(const String& shapeName)
{
    // The old model goes before the load, so a failed load leaves the control empty instead of
    // showing the previous shape.
    mModel.reset();
    Resource<TSShape> shape;
    // An empty name skips the load, leaves the resource null and so ends in the same warning as a
    // failed load.
    if (!shapeName.isEmpty())
        shape = ResourceManager::get().load(Quenor::Path(shapeName));
    if (shape.isNull())
    {
        char message[1024];
        std::snprintf(message, sizeof(message),
                      "GuiMaterialPreview: Failed to load model %s. Please check your model name and load a "
                      "valid model.",
                      shapeName.c_str());
        // The text is passed as an argument, not as the format, so a percent sign in a model name
        // is printed as it stands.
        Con::warnLine("%s", message);
        return;
    }
    mModel = std::make_unique<TSShapeInstance>(shape, true);
    mOrbitCenter = shape->center;
    // The shape's radius becomes the lower limit that setOrbitDistance applies, which keeps
    // distances set there from going inside the model's bounding sphere.
    mMinOrbitDistance = shape->radius;
}

// The orbit centre and the lower distance limit of the deleted model stay in force until another
// model is loaded.
void GuiMaterialPreview::deleteModel()
{
    mModel.reset();
}

void GuiMaterialPreview::setOrbitDistance(float distance)
{
    // The lower limit is applied last and wins when the two cross. With a radius of 2, a distance
    // of 9 gives 5 and 1 gives 2; with a radius of 8, a distance of 3 gives 8. std::clamp would
    // not do here, as its behaviour is undefined when the lower limit exceeds the upper.
    mOrbitDistance = std::max(std::min(distance, mMaxOrbitDistance), mMinOrbitDistance);
}

// Needs an existing light; resetViewport tests for it and onWake creates it first. Position and
// range are not touched here, so a reset keeps those set at the wake.
void GuiMaterialPreview::applyLightDefaults()
{
    mLight->setColor(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    mLight->setAmbient(ColorF(0.5f, 0.5f, 0.5f, 1.0f));
    mLight->setDirection(normalised(kPreviewLightDirection));
}

void GuiMaterialPreview::resetViewport()
{
    // The angles are in radians: 0.5235988 is 30 degrees.
    mCameraRotation.x = 0.5235988f;
    mCameraRotation.z = -0.5235988f;
    // Holds until the next queryCamera, which derives the position again from the orbit centre,
    // rotation and distance.
    mCameraPos.set(0.0f, 1.75f, 1.25f);
    mOrbitDistance = 5.0f;
    // Without a model the orbit point stays where it is.
    if (mModel && mModel->getShape())
        mOrbitCenter = mModel->getShape()->center;
    if (mLight)
        applyLightDefaults();
    else
    {
        // The wake sets these anyway; nothing set earlier survives a reset.
        mPendingColor.reset();
        mPendingAmbient.reset();
    }
}

// A colour given to an existing light lasts until the next wake or reset, as both bring back the
// defaults.
void GuiMaterialPreview::setLightColor(const ColorF& color)
{
    if (mLight)
        mLight->setColor(clampedColor(color));
    else
        mPendingColor = clampedColor(color);
}

void GuiMaterialPreview::setAmbientLightColor(const ColorF& color)
{
    if (mLight)
        mLight->setAmbient(clampedColor(color));
    else
        mPendingAmbient = clampedColor(color);
}

bool GuiMaterialPreview::onWake()
{
    if (!Parent::onWake())
        return false;
    // Later wakes reuse the light, so a pointer handed out by getLight stays valid across sleep
    // and wake for as long as the control lives.
    if (!mLight)
        mLight.reset(LightManager::newLightInfo());
    // The defaults must come before the pending colours, which would otherwise be overwritten by
    // white.
    applyLightDefaults();
    const Point3F direction = normalised(kPreviewLightDirection);
    // The light is placed against its own direction: (0, 0.7071, -0.7071) times -10000 gives about
    // (0, -7071, 7071), so it shines towards the origin.
    mLight->setPosition(direction * -10000.0f);
    mLight->setRange(Point3F(2000000.0f, 2000000.0f, 2000000.0f));
    if (mPendingColor)
        mLight->setColor(*mPendingColor);
    if (mPendingAmbient)
        mLight->setAmbient(*mPendingAmbient);
    // Cleared once used, so that the next wake starts from the defaults again.
    mPendingColor.reset();
    mPendingAmbient.reset();
    return true;
}

// ---- Mouse ---------------------------------------------------------------------------

void GuiMaterialPreview::onMouseDown(const GuiInputEvent& event)
{
    // A press replaces whatever mode was active. The drag handlers test the mode, so a button
    // still held from before has no more effect.
    mMouseState = MovingLight;
    mLastMousePoint = event.mousePoint;
    lockMouse();
}

void GuiMaterialPreview::onRightMouseDown(const GuiInputEvent& event)
{
    mMouseState = Rotating;
    mLastMousePoint = event.mousePoint;
    lockMouse();
}

void GuiMaterialPreview::onMiddleMouseDown(const GuiInputEvent& event)
{
    if (!isActive() || !isVisible() || !isAwake())
        return;
    mMouseState = Panning;
    mLastMousePoint = event.mousePoint;
    lockMouse();
}

// Ends the current mode even if another button began it; a drag that is still going on is ignored
// until its button is pressed again.
void GuiMaterialPreview::onMouseUp(const GuiInputEvent&)
{
    unlockMouse();
    mMouseState = None;
}

void GuiMaterialPreview::onRightMouseUp(const GuiInputEvent&)
{
    unlockMouse();
    mMouseState = None;
}

void GuiMaterialPreview::onMiddleMouseUp(const GuiInputEvent&)
{
    unlockMouse();
    mMouseState = None;
}

void GuiMaterialPreview::onMouseDragged(const GuiInputEvent& event)
{
    if (mMouseState != MovingLight || !mLight)
        return;
    const Point2I delta = event.mousePoint - mLastMousePoint;
    // Moved on at each event, so every drag adds just the step since the one before.
    mLastMousePoint = event.mousePoint;
    float speed = mLightDragSpeed;
    // Shift is the slow setting. Without it a pixel counts 0.04, with it 0.01.
    if (!(event.modifier & kShiftBits))
        speed *= mLightDragFastFactor;
    const Point3F d = mLight->getDirection();
    // Sideways movement changes x; vertical movement changes z, or y while Ctrl is held.
    Point3F turned(d.x - float(delta.x) * speed, d.y, d.z + float(delta.y) * speed);
    if (event.modifier & kCtrlBits)
        turned.set(d.x - float(delta.x) * speed, d.y + float(delta.y) * speed, d.z);
    // Adding to single components changes the length, so it is restored here. Dragging 10 pixels
    // right without Shift turns (0, 0.7071, -0.7071) into (-0.4, 0.7071, -0.7071), and then into
    // about (-0.371, 0.657, -0.657).
    mLight->setDirection(normalised(turned));
}

void GuiMaterialPreview::onRightMouseDragged(const GuiInputEvent& event)
{
    if (mMouseState != Rotating)
        return;
    const Point2I delta = event.mousePoint - mLastMousePoint;
    mLastMousePoint = event.mousePoint;
    // A pixel is 0.01 radians, so 100 pixels turn the view by about 57 degrees. Vertical movement
    // sets the pitch and horizontal movement the yaw.
    mCameraRotation.x += float(delta.y) * 0.01f;
    mCameraRotation.z += float(delta.x) * 0.01f;
}

void GuiMaterialPreview::onMiddleMouseDragged(const GuiInputEvent& event)
{
    if (mMouseState != Panning)
        return;
    const Point2I delta = event.mousePoint - mLastMousePoint;
    mLastMousePoint = event.mousePoint;
    float speed = mPanSpeed;
    if (!(event.modifier & kShiftBits))
        speed *= mPanFastFactor;
    // The pan grows with the camera's distance from the orbit centre. At a distance of 5 without
    // Shift, a pixel moves it by 5 / 20 * 0.04 = 0.01 units.
    const float scale = std::sqrt((mCameraPos - mOrbitCenter).lenSquared()) / 20.0f * speed;
    // Gathered instead of applied, because the camera axes it refers to are worked out in
    // queryCamera. Several drags before one query add up.
    mPanDelta.x += float(delta.x) * scale;
    if (event.modifier & kCtrlBits)
        mPanDelta.y += float(delta.y) * scale;
    else
        mPanDelta.z += float(delta.y) * scale;
}

bool GuiMaterialPreview::onMouseWheelUp(const GuiInputEvent&)
{
    mOrbitDistance -= 0.1f;
    return true;
}

bool GuiMaterialPreview::onMouseWheelDown(const GuiInputEvent&)
{
    mOrbitDistance += 0.1f;
    return true;
}

void GuiMaterialPreview::onMouseEnter(const GuiInputEvent&)
{
    static const InternedString name = StringTable::get().insert("onMouseEnter");
    ScriptCallbackCall(this, name).invoke();
}

void GuiMaterialPreview::onMouseLeave(const GuiInputEvent&)
{
    static const InternedString name = StringTable::get().insert("onMouseLeave");
    ScriptCallbackCall(this, name).invoke();
}

// ---- Camera and drawing -----------------------------------------------------------------

bool GuiMaterialPreview::queryCamera(ViewCameraQuery& query)
{
    MatrixF yaw;
    yaw.set(Point3F(0.0f, 0.0f, mCameraRotation.z));
    MatrixF pitch;
    pitch.set(Point3F(mCameraRotation.x, 0.0f, 0.0f));
    // Yaw and pitch are the two angles used; the y component of mCameraRotation is not read, so it
    // adds no roll.
    mCameraMatrix.mul(yaw, pitch);
    Point3F right, forward, up;
    mCameraMatrix.getColumn(0, right);
    mCameraMatrix.getColumn(1, forward);
    mCameraMatrix.getColumn(2, up);
    if (mMouseState == Panning)
    {
        // Forward panning stays level: the orbit point keeps its height.
        const Point3F level(forward.x, forward.y, 0.0f);
        // The minus sign moves the orbit point left when the mouse goes right, so the model
        // follows the cursor. The level vector is not rescaled: at a pitch of 30 degrees its
        // length is about 0.87, and a forward pan shortens accordingly.
        mOrbitCenter += right * -mPanDelta.x + level * mPanDelta.y + up * mPanDelta.z;
        // Without this the same pan would be added again at each query while the button is held.
        mPanDelta.set(0.0f, 0.0f, 0.0f);
    }
    // Comes after the pan, since the camera is placed mOrbitDistance behind the orbit point along
    // the view direction.
    mCameraPos = mOrbitCenter - forward * mOrbitDistance;
    mCameraMatrix.setPosition(mCameraPos);

    query.nearDist = 0.42f;
    query.farDist = 2100.0f;
    // The raw value in the query's radians, as the editors have always had it.
    query.fov = 45.0f;
    query.cameraMatrix = mCameraMatrix;
    return true;
}

void GuiMaterialPreview::drawWorld(const RectI&)
{
    GFXDevice* device = GFXDevice::get();
    if (!mModel || !device || !gClientSceneGraph)
        return;
    RenderPassManager* pass = gClientSceneGraph->getDiffuseRenderPass();
    if (!pass)
        return;
    // The copy keeps the device's planes but takes an identity transform in place of the current
    // one.
    const ViewFrustum& current = device->getFrustum();
    const ViewFrustum frustum(current.isOrtho(), current.getNearLeft(), current.getNearRight(),
                              current.getNearTop(), current.getNearBottom(), current.getNearDist(),
                              current.getFarDist(), MatrixF(true));
    // getFogData hands out a reference to the scene's own data, so the level's fog is saved by
    // value and put back below. A return added between the two would leave the scene without its
    // fog.
    const FogData savedFog = gClientSceneGraph->getFogData();
    gClientSceneGraph->getFogData() = FogData();

    const SceneCameraView view(device->getViewport(), frustum, device->getWorldMatrix(),
                               device->getProjectionMatrix());
    SceneRenderState state(gClientSceneGraph, SPT_Diffuse, view, pass, true);
    ShapeRenderState shapeState(&state);
    shapeState.fade = 1.0f;
    SceneLightQuery lightQuery(4);
    lightQuery.initFromSphere(Point3F(0.0f, 0.0f, 0.0f), 1.0f);
    // The state keeps a pointer to the local query, which therefore has to live until the draw is
    // done.
    shapeState.lightQuery = &lightQuery;
    const MatrixF identity(true);
    const MatrixF projection = device->getProjectionMatrix();
    pass->getMatrixSet().setSceneWorldToCamera(identity);
    pass->getMatrixSet().setSceneCameraToScreen(projection);

    LightManager* lights = gClientSceneGraph->getLightManager();
    if (lights)
    {
        // Lights registered earlier are dropped first, so that they don't add to the preview's
        // own.
        lights->clearFrameLights();
        // The manager gets a bare pointer to a light that the control still owns, which is why the
        // lights are cleared again after the draw.
        lights->setSpecialLight(LightManager::slSunLightType, mLight.get());
    }
    // The model has to be submitted before renderBins, which draws what the pass has gathered.
    mModel->drawCurrentDetail(shapeState);
    pass->renderBins(&state);

    gClientSceneGraph->getFogData() = savedFog;
    if (lights)
        lights->clearFrameLights();
}

// ---- Script interface ---------------------------------------------------------------------

namespace
{
void mpSetModel(GuiMaterialPreview* preview, const char* shapeName)
{
    // A null name becomes an empty one, which setModel answers by dropping the current model and
    // warning.
    preview->setModel(String(shapeName ? shapeName : ""));
}
void mpDeleteModel(GuiMaterialPreview* preview)
{
    preview->deleteModel();
}
void mpSetOrbitDistance(GuiMaterialPreview* preview, float distance)
{
    preview->setOrbitDistance(distance);
}
void mpReset(GuiMaterialPreview* preview)
{
    preview->resetViewport();
}
void mpSetLightColor(GuiMaterialPreview* preview, const char* color)
{
    // The text is parsed here, while limiting the values is left to setLightColor.
    preview->setLightColor(colorFromText(color));
}
void mpSetAmbientLightColor(GuiMaterialPreview* preview, const char* color)
{
    preview->setAmbientLightColor(colorFromText(color));
}
} // namespace

ENGINE_SCRIPT_METHOD(
    GuiMaterialPreview, setModel, mpSetModel, "virtual void setModel( const char* shapeName )",
    "Sets the model to be displayed in this control.\n@param shapeName Name of the model.\n");
ENGINE_SCRIPT_METHOD0(GuiMaterialPreview, deleteModel, mpDeleteModel, "virtual void deleteModel()",
                      "Deletes the preview model.\n");
ENGINE_SCRIPT_METHOD(
    GuiMaterialPreview, setOrbitDistance, mpSetOrbitDistance, "virtual void setOrbitDistance( F32 distance )",
    "Sets the distance at which the camera orbits the object. Clamped to the acceptable range "
    "defined in the class by min and max orbit distances.\n@param distance The distance.\n");
// Script calls this reset, while the C++ method behind it is resetViewport.
ENGINE_SCRIPT_METHOD0(GuiMaterialPreview, reset, mpReset, "virtual void reset()",
                      "Resets the viewport to default zoom, pan, rotate and lighting.\n");
ENGINE_SCRIPT_METHOD(
    GuiMaterialPreview, setLightColor, mpSetLightColor, "virtual void setLightColor( ColorF color )",
    "Sets the color of the light in the scene.\n@param color The colour; its alpha is ignored.\n");
ENGINE_SCRIPT_METHOD(
    GuiMaterialPreview, setAmbientLightColor, mpSetAmbientLightColor,
    "virtual void setAmbientLightColor( ColorF color )",
    "Sets the color of the ambient light in the scene.\n@param color The colour; its alpha is "
    "ignored.\n");

ENGINE_EXPORT_CREATE(GuiMaterialPreview);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMaterialPreview);
