// Rendering a scene: lights and ambient, the render signals, zone traversal,
// culling, object submission and the debug boxes; scoping for the network.
#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/immediatePrim.h"
#include "lighting/lightManager.h"
#include "platform/platformAssert.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/player.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"
#include "scene/simPath.h"
#include "scene/zones/sceneZoneSpace.h"
#include "scene/zones/sceneZoneSpaceManager.h"
#include "scene/zones/zoneTraversal.h"
#include "sim/netConnection.h"

namespace
{
/// The view culling keeps while "$Scene::lockCull" is set; a unit frustum
/// until a first render stores one.
SceneCameraView& lockedView()
{
    // Function-local, so the start value is built at the first call. Callers get a reference:
    // renderClientSceneFromDevice overwrites it with each unlocked view and, while the lock is
    // set, reads back the last one stored.
    static SceneCameraView sView = [] {
        ViewFrustum frustum(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, MatrixF(true));
        return SceneCameraView(RectI(0, 0, 0, 0), frustum, MatrixF(true), MatrixF(true));
    }();
    return sView;
}

/// Restores currentRenderState on every way out.
class CurrentStateScope
{
public:
    // The slot is the manager's own pointer, held by reference, so the manager must outlive the
    // scope.
    CurrentStateScope(SceneRenderState*& slot, SceneRenderState* state) : mSlot(slot) { mSlot = state; }
    // The way out writes null and does not bring back an earlier value. Scopes on one slot must
    // therefore follow one another and not nest: an inner one would leave the rest of the outer
    // one without a current state.
    ~CurrentStateScope() { mSlot = nullptr; }
    CurrentStateScope(const CurrentStateScope&) = delete;
    CurrentStateScope& operator=(const CurrentStateScope&) = delete;

private:
    SceneRenderState*& mSlot;
};

// A gap on one axis is enough to say no. The limits are inclusive, so boxes that merely touch
// count: one ending at x = 5 and one starting at x = 5 overlap if y and z do too.
bool boxesOverlap(const Box3F& a, const Box3F& b)
{
    return a.minExtents.x <= b.maxExtents.x && a.minExtents.y <= b.maxExtents.y &&
           a.minExtents.z <= b.maxExtents.z && b.minExtents.x <= a.maxExtents.x &&
           b.minExtents.y <= a.maxExtents.y && b.minExtents.z <= a.maxExtents.z;
}
} // namespace

// One signal serves client and server managers alike; listeners tell the scenes apart by the
// manager they are passed. Being function-local, it exists as soon as the first listener connects,
// whatever the order of static initialisation.
SceneManager::RenderSignal& SceneManager::getPreRenderSignal()
{
    static RenderSignal sSignal;
    return sSignal;
}

SceneManager::RenderSignal& SceneManager::getPostRenderSignal()
{
    static RenderSignal sSignal;
    return sSignal;
}

RenderPassManager* SceneManager::getDiffuseRenderPass()
{
    if (!mDefaultRenderPass)
    {
        // An object of that name but of another class casts to null and counts as not found, so
        // the next call looks again. Once found, the pointer is kept and the name is not looked up
        // any more.
        mDefaultRenderPass = dynamic_cast<RenderPassManager*>(Sim::lookupObject("DiffuseRenderPassManager"));
        QUENOR_ASSERT_FATAL(mDefaultRenderPass, "SceneManager::_setDefaultRenderPass - No DiffuseRenderPassManager "
                                                "defined!  Must be set up in script!");
    }
    return mDefaultRenderPass;
}

bool SceneManager::setLightManager(LightManager* manager)
{
    if (manager == mLightManager)
        return true;
    // Asked before the old manager is touched, so a refusal leaves the current one active. Null
    // skips the check and leaves the scene without a light manager.
    if (manager && !manager->checkDeviceSupport())
        return false;
    if (mLightManager)
        mLightManager->deactivate();
    mLightManager = manager;
    // The member is set before this call, so code run by activate that asks the scene for its
    // light manager gets the new one.
    if (mLightManager)
        mLightManager->activate(this);
    return true;
}

bool SceneManager::setClientLightManagerByName(const char* name)
{
    LightManager* manager = LightManager::findByName(name);
    // False covers three cases: no manager of that name, no client scene, and, from the call
    // below, a manager that refuses the device.
    if (!manager || !gClientSceneGraph)
        return false;
    return gClientSceneGraph->setLightManager(manager);
}

void SceneManager::setClientDisplayTargetResolution(const Point2I& resolution)
{
    if (gClientSceneGraph)
        gClientSceneGraph->setDisplayTargetResolution(resolution);
}

// Runs one render in a fixed order: collect lights, settle the ambient colour, pre-render signal,
// objects, post-render signal, drop the lights. The lights go last because both signals and the
// object part run while they are collected.
void SceneManager::drawScene(SceneRenderState* state)
{
    if (!state)
        return;
    if (mLightManager)
        mLightManager->collectSceneLights(&state->getCullingFrustum(), false);

    SceneZoneSpace* zoneSpace = nullptr;
    std::uint32_t zoneId = 0;
    if (state->isDiffusePass())
    {
        // The zone found here is handed on to the object part, which then need not search again.
        // In other passes zoneSpace stays null and renderSceneObjects does the search itself.
        if (mZoneManager)
            mZoneManager->findZone(state->getCameraState().getFrustum().getPosition(), zoneSpace, zoneId);
        ColorF zoneAmbient;
        // The zone's own ambient colour wins over the sun's. With neither, the fade keeps the
        // target it had.
        if (zoneSpace && zoneSpace->getZoneAmbientLightColor(zoneId, zoneAmbient))
            mAmbient.setTarget(zoneAmbient);
        else if (mLightManager)
        {
            if (LightInfo* sun = mLightManager->getSpecialLight(LightManager::slSunLightType, true))
                mAmbient.setTarget(sun->getAmbient());
        }
        // Only diffuse passes call update, so a shadow or other extra pass in the same frame
        // leaves the fade alone.
        state->setAmbientLightColor(mAmbient.update());
    }

    {
        // This scope closes before the object part opens its own, because that one leaves the slot
        // null when it ends. The post-render signal gets a fresh scope for the same reason.
        CurrentStateScope current(mCurrentRenderState, state);
        getPreRenderSignal().notify(this, state);
    }
    GFXDevice* device = GFXDevice::get();
    if (device && device->getRenderStyle() == GFXDevice::RS_StereoSideBySide)
        renderStereoEyes(state, zoneSpace, zoneId);
    else
        renderSceneObjectsAsCurrent(state, kRenderObjectMask, zoneSpace, zoneId);
    {
        CurrentStateScope current(mCurrentRenderState, state);
        getPostRenderSignal().notify(this, state);
    }

    if (mLightManager)
        mLightManager->clearFrameLights();
}

// Saves the device's viewport and matrices, renders the objects once for each eye with the device
// set up for that eye, then puts the saved values back.
void SceneManager::renderStereoEyes(SceneRenderState* state, SceneZoneSpace* zoneSpace, std::uint32_t zoneId)
{
    GFXDevice* device = GFXDevice::get();
    const RectI savedViewport = device->getViewport();
    const MatrixF savedWorld = device->getWorldMatrix();
    const ViewFrustum savedFrustum = device->getFrustum();
    const MatrixF savedProjection = device->getProjectionMatrix();

    for (std::int32_t eye = 0; eye < 2; ++eye)
    {
        device->activateStereoTarget(eye);
        GFXDevice::raiseDeviceEvent(GFXDevice::deLeftStereoFrameRendered);
        device->setWorldMatrix(device->getInverseStereoEyeTransforms()[eye]);

        const GFXDevice::EyeFovPort& port = device->getStereoFovPorts()[eye];
        const float tangents[4] = {port.upTan, port.downTan, port.leftTan, port.rightTan};
        // Near and far distance come from the saved frustum, since the device's own frustum is
        // replaced for each eye in turn.
        ViewFrustum eyeFrustum;
        eyeFrustum.setFromTangents(savedFrustum.isOrtho(), savedFrustum.getNearDist(), savedFrustum.getFarDist(),
                                   tangents, device->getStereoEyeTransforms()[eye]);
        device->setFrustum(eyeFrustum);

        // The view is read from the device, so target, world matrix and frustum must be set before
        // this line. Each eye has its own state and therefore its own culling and zone traversal.
        SceneRenderState eyeState(this, state->getScenePassType(), SceneCameraView::fromDeviceState(), nullptr,
                                  true);
        eyeState.setSceneRenderStyle(SRS_SideBySide);
        eyeState.setSceneRenderField(eye);
        // Copied by hand because drawScene settled the ambient colour on the outer state only.
        eyeState.setAmbientLightColor(state->getAmbientLightColor());
        renderSceneObjectsAsCurrent(&eyeState, kRenderObjectMask, zoneSpace, zoneId);
        GFXDevice::raiseDeviceEvent(GFXDevice::deRightStereoFrameRendered);
    }

    device->setWorldMatrix(savedWorld);
    device->setFrustum(savedFrustum);
    // Set after the frustum so that a projection that was set separately from the frustum has the
    // last word.
    device->setProjectionMatrix(savedProjection);
    device->setViewport(savedViewport);
}

void SceneManager::renderSceneObjectsAsCurrent(SceneRenderState* state, std::uint32_t mask,
                                               SceneZoneSpace* zoneSpace, std::uint32_t zoneId)
{
    CurrentStateScope current(mCurrentRenderState, state);
    renderSceneObjects(state, mask, zoneSpace, zoneId);
}

void SceneManager::renderSceneObjects(SceneRenderState* state, std::uint32_t mask, SceneZoneSpace* zoneSpace,
                                      std::uint32_t zoneId)
{
    // Without a render pass (the fatal message has been shown) there is
    // nowhere to render to.
    if (!state || !state->getRenderPass())
        return;
    // While the mission is edited, the diffuse pass takes objects of all types, also those outside
    // the render mask. Other passes keep the mask they were given.
    const bool editing = gEditingMission && state->isDiffusePass();
    if (editing)
        mask = 0xFFFFFFFFu;

    SceneCullingContext& culling = state->getCullingContext();
    if (mZoneManager)
    {
        // Moved objects are re-zoned only at this update, so it must run before the traversal
        // reads the zones. It also runs when zone culling is off.
        mZoneManager->updateZoningState();
        if (!culling.isZoneCullingDisabled())
        {
            if (!zoneSpace)
                mZoneManager->findZone(state->getCameraState().getFrustum().getPosition(), zoneSpace, zoneId);
            if (zoneSpace)
            {
                // The traversal starts with the root volume in the camera's zone. If it yields a
                // union box, that box becomes the render area; otherwise the area stays as it was.
                ZoneTraversal traversal(&culling);
                traversal.volumeStack.push_back(culling.getRootVolume());
                zoneSpace->traverseZones(traversal, zoneId);
                if (traversal.hasUnion)
                    state->setRenderArea(traversal.unionBox);
            }
        }
    }

    const Box3F& frustumBox = state->getCullingFrustum().getBounds();
    const Box3F& area = state->getRenderArea();
    // Leaving here also protects the clipping below: a frustum box of x 0 to 10 and an area of 20
    // to 30 would clip to a minimum of 20 and a maximum of 10.
    if (!boxesOverlap(area, frustumBox))
        return;

    Box3F query = frustumBox;
    if (!editing)
    {
        // Takes the intersection: a frustum box of x -50 to 50 and an area of -10 to 200 give -10
        // to 50. An editing render skips this, so objects outside the visited zones are found too.
        query.minExtents.set(std::max(query.minExtents.x, area.minExtents.x),
                             std::max(query.minExtents.y, area.minExtents.y),
                             std::max(query.minExtents.z, area.minExtents.z));
        query.maxExtents.set(std::min(query.maxExtents.x, area.maxExtents.x),
                             std::min(query.maxExtents.y, area.maxExtents.y),
                             std::min(query.maxExtents.z, area.maxExtents.z));
    }

    mBatchObjects.clear();
    getContainer()->findObjectList(query, mask, &mBatchObjects);
    std::uint32_t flags = 0;
    if (!state->isDiffusePass())
        flags |= SceneCullingContext::CullNonDiffusePass;
    if (state->isShadowPass())
        flags |= SceneCullingContext::CullShadowPass;
    // The kept objects are moved to the front of the list and their count comes back; entries from
    // kept onwards are culled ones. An empty list never reaches the culling call.
    std::uint32_t kept = mBatchObjects.empty()
                             ? 0
                             : culling.cullObjects(mBatchObjects.address(), mBatchObjects.size(), flags);

    // The local player always renders, culled or not (its shadow, its
    // first-person arms).
    SceneObject* control = getControlObject();
    // A null control object fails the cast, and one that is not a Player is culled like anything
    // else. With 10 objects found and 7 kept, the player takes slot 7, where a culled object
    // stood, and kept becomes 8. With all 10 kept, it is appended.
    if (dynamic_cast<Player*>(control) &&
        std::find(mBatchObjects.begin(), mBatchObjects.begin() + kept, control) == mBatchObjects.begin() + kept)
    {
        if (kept < mBatchObjects.size())
            mBatchObjects[kept] = control;
        else
            mBatchObjects.push_back(control);
        ++kept;
    }

    state->renderObjects(mBatchObjects.address(), kept);

    if (smRenderBoundingBoxes && state->isDiffusePass())
        renderBoundingBoxes(mBatchObjects.address(), kept);
}

void SceneManager::renderBoundingBoxes(SceneObject* const* objects, std::uint32_t count)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || count == 0)
        return;
    const SceneObject* control = getControlObject();
    GFXStateBlockSpec spec;
    spec.fillMode = GFXFillWireframe;
    spec.zEnable = true;
    spec.zWriteEnable = false;
    device->setStateBlockBySpec(spec);

    // Each corner gets three stubs a tenth of the edges that meet there.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SceneObject* object = objects[i];
        if (object->isHidden() || object == control)
            continue;
        const Box3F& box = object->getWorldBox();
        const Point3F size = box.maxExtents - box.minExtents;
        const Point3F stub = size * 0.1f;
        // 48 vertices are 8 corners times 3 stubs times 2 ends; the loop below must emit exactly
        // that many.
        ImmediatePrim::begin(GFXLineList, 48);
        ImmediatePrim::color(ColorI(255, 255, 255, 255));
        for (int corner = 0; corner < 8; ++corner)
        {
            // The corner number's bits choose the side: bit 0 for x, bit 1 for y, bit 2 for z.
            // Corner 5 is maximum x, minimum y, maximum z. The stubs point back into the box, so
            // on an edge of 20 the one at maximum x runs by -2.
            const Point3F at((corner & 1) ? box.maxExtents.x : box.minExtents.x,
                             (corner & 2) ? box.maxExtents.y : box.minExtents.y,
                             (corner & 4) ? box.maxExtents.z : box.minExtents.z);
            const Point3F inward((corner & 1) ? -stub.x : stub.x, (corner & 2) ? -stub.y : stub.y,
                                 (corner & 4) ? -stub.z : stub.z);
            ImmediatePrim::vertex3fv(at);
            ImmediatePrim::vertex3f(at.x + inward.x, at.y, at.z);
            ImmediatePrim::vertex3fv(at);
            ImmediatePrim::vertex3f(at.x, at.y + inward.y, at.z);
            ImmediatePrim::vertex3fv(at);
            ImmediatePrim::vertex3f(at.x, at.y, at.z + inward.z);
        }
        ImmediatePrim::end();
    }
}

// Null both without a connection to the server and when that connection steers nothing, so callers
// must check.
SceneObject* SceneManager::getControlObject()
{
    GameConnection* connection = GameConnection::getConnectionToServer();
    return connection ? connection->getControlObject() : nullptr;
}

void SceneManager::renderClientSceneFromDevice()
{
    if (!gClientSceneGraph)
        return;
    SceneCameraView view = SceneCameraView::fromDeviceState();
    // While unlocked, each render stores its view; setting the lock thus freezes culling at the
    // last view rendered before it.
    if (smLockCull)
        view = lockedView();
    else
        lockedView() = view;

    SceneRenderState state(gClientSceneGraph, SPT_Diffuse, view, nullptr, true);
    if (smLockCull && state.getRenderPass() && GFXDevice::get())
    {
        // Render from the live camera while culling keeps the locked one.
        LazyMatrixSet& matrices = state.getRenderPass()->getMatrixSet();
        // The world matrix is the device's current one, while the projection is that of the stored
        // view.
        matrices.setSceneMatrices(GFXDevice::get()->getWorldMatrix(), view.getProjection());
        matrices.restoreSceneMatrices();
    }
    gClientSceneGraph->drawScene(&state);
}

void SceneManager::scopeScene(ScopeQuery* query, NetConnection* connection)
{
    if (!query || !connection)
        return;
    const float range = query->visibleDistance;
    // The cube reaches the visible distance on every side: one whose edge
    // were that distance would leave out objects halfway to it or further,
    // which the distance test below takes in.
    const Point3F half(range, range, range);
    const Box3F cube(query->pos - half, query->pos + half);
    Vector<SceneObject*> found;
    // The cube only preselects. With a range of 100 its corners lie about 173 away, so objects
    // found there still have to pass the distance test.
    getContainer()->findObjectList(cube, 0xFFFFFFFFu, &found);
    for (SceneObject* object : found)
    {
        const std::uint32_t flags = object->getNetFlags();
        if (!(flags & NetObject::Ghostable) || (flags & NetObject::LocalOnly))
            continue;
        const Point3F offset = object->getWorldSphereCenter() - query->pos;
        const float distanceSquared = offset.lenSquared();
        const float distance = std::sqrt(distanceSquared);
        // An object counts as soon as its bounding sphere reaches into the range: at distance 120
        // with radius 30 it comes to 90, which is in scope for a range of 100.
        if (distanceSquared < range * range || distance - object->getWorldSphereRadius() < range)
            connection->markInScope(object);
    }
}
