// The shadow plug-ins of basic lighting and the factory that hands them out.
#include "lighting/basic/basicSceneObjectLightingPlugin.h"

#include <algorithm>
#include <strings.h>

#include "core/module.h"
#include "core/util/tVector.h"
#include "gfx/gfxDevice.h"
#include "lighting/basic/projectedShadow.h"
#include "lighting/lightManager.h"
#include "lighting/shadowMap/shadowMapManager.h"
#include "qnr/decal/decalManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"
#include "ts/tsRenderState.h"

namespace
{
// Created in the module's initialize and deleted in its shutdown, so get() returns null before and
// after. The signal delegates bind this raw pointer, which is why shutdown unsubscribes them
// before the delete.
BasicShadowPluginFactory* gFactory = nullptr;
} // namespace

// ---- BasicSceneObjectLightingPlugin -------------------------------------------------

std::vector<BasicSceneObjectLightingPlugin*>& BasicSceneObjectLightingPlugin::getPluginList()
{
    // A function-local static exists from its first use, so a plug-in can register itself without
    // depending on the order in which other globals are built.
    static std::vector<BasicSceneObjectLightingPlugin*> sPlugins;
    return sPlugins;
}

// Registers the plug-in in the shared list but does not touch the parent; addPlugin sets the
// object's reference to it.
BasicSceneObjectLightingPlugin::BasicSceneObjectLightingPlugin(SceneObject* parent) : mParent(parent)
{
    getPluginList().push_back(this);
}

// Leaves the list first, which the delete loop in setEnabled relies on to end. The parent is still
// called here, so a plug-in has to go before its object does. The reference is cleared only if it
// still points at this plug-in, so one set since then survives.
BasicSceneObjectLightingPlugin::~BasicSceneObjectLightingPlugin()
{
    std::vector<BasicSceneObjectLightingPlugin*>& plugins = getPluginList();
    if (auto found = std::find(plugins.begin(), plugins.end(), this); found != plugins.end())
        plugins.erase(found);
    if (mParent && mParent->getLightingPlugin() == this)
        mParent->setLightingPlugin(nullptr);
}

void BasicSceneObjectLightingPlugin::resetLighting()
{
    mShadow.reset();
}

float BasicSceneObjectLightingPlugin::getScore() const
{
    return mShadow ? mShadow->priority() : 0.0f;
}

void BasicSceneObjectLightingPlugin::refreshShadow(const SceneRenderState* state)
{
    // The shadow is made lazily, so after resetLighting the plug-in stays on its object and the
    // next refresh builds a new shadow with a new decal.
    if (!mShadow)
        mShadow = std::make_unique<ProjectedShadow>(mParent);
    mShadow->updatePlacement(state);
}

void BasicSceneObjectLightingPlugin::drawShadow(const SceneRenderState* state)
{
    if (!mShadow)
        return;
    GFXTransformGuard transforms;
    ShapeRenderState shapeState(const_cast<SceneRenderState*>(state));
    // Distance from the camera to the object, which drawTexture compares with the filter distance.
    // Without a state it is 0.
    const float distance =
        state ? (state->getCameraTransform().getPosition() - mParent->getRenderPosition()).length() : 0.0f;
    // isDrawable can release the shadow's texture as well as answer, so it is asked right before
    // the draw.
    if (mShadow->isDrawable(state))
        mShadow->drawTexture(distance, shapeState);
}

// ---- BasicShadowPluginFactory -----------------------------------------------------------

BasicShadowPluginFactory* BasicShadowPluginFactory::get()
{
    return gFactory;
}

namespace
{
// A plain function for the container's callback; the void pointer carries the factory that
// setEnabled passed as this.
void addFoundPlugin(SceneObject* object, void* factory)
{
    static_cast<BasicShadowPluginFactory*>(factory)->addPlugin(object);
}
} // namespace

BasicShadowPluginFactory::~BasicShadowPluginFactory()
{
    // No handler of a deleted factory stays subscribed.
    setEnabled(false);
}

void BasicShadowPluginFactory::refresh()
{
    // Reads the current manager and shadow switch afresh instead of trusting the signal's
    // arguments, so one function serves both signals. No active manager counts as disabled.
    LightManager* active = LightManager::findActive();
    setEnabled(active && strcasecmp(active->getName(), "Basic Lighting") == 0 &&
               !ShadowMapPass::smShadowsDisabled);
}

void BasicShadowPluginFactory::setEnabled(bool wanted)
{
    // Repeated signals with an unchanged answer stop here; otherwise the handlers would be
    // subscribed a second time.
    if (wanted == mEnabled)
        return;
    using ObjectSignal = Signal<void(SceneObject*)>;
    // The delegates are built the same way in both directions, because removal has to match what
    // was subscribed.
    const auto add = ObjectSignal::DelegateSig::fromMethod<&BasicShadowPluginFactory::addPlugin>(this);
    const auto remove = ObjectSignal::DelegateSig::fromMethod<&BasicShadowPluginFactory::removePlugin>(this);
    const auto reset = Signal<void()>::DelegateSig::fromMethod<&BasicShadowPluginFactory::resetAll>(this);
    if (wanted)
    {
        SceneObject::getSceneObjectAddedSignal().subscribe(add, 0.5f);
        SceneObject::getSceneObjectRemovedSignal().subscribe(remove, 0.5f);
        if (gDecalManager)
            gDecalManager->getClearDataSignal().subscribe(reset, 0.5f);
        // The added signal reports later objects only, so those already in the client container
        // are searched for here. addPlugin skips an object that has a plug-in.
        gClientContainer.findObjects(kShadowCasterMask, &addFoundPlugin, this);
    }
    else
    {
        SceneObject::getSceneObjectAddedSignal().removeDelegate(add);
        SceneObject::getSceneObjectRemovedSignal().removeDelegate(remove);
        if (gDecalManager)
            gDecalManager->getClearDataSignal().removeDelegate(reset);
        std::vector<BasicSceneObjectLightingPlugin*>& plugins =
            BasicSceneObjectLightingPlugin::getPluginList();
        // Each delete erases the plug-in from this very list through its destructor, so the front
        // changes until the list is empty. An iterator would be invalidated by that.
        while (!plugins.empty())
            delete plugins.front();
    }
    mEnabled = wanted;
}

void BasicShadowPluginFactory::addPlugin(SceneObject* object)
{
    // Filters for the signal, which may report objects of other types or from the server side. An
    // object with a plug-in is left alone, so it never gets a second one here.
    if (!object || !object->isClientObject() || !(object->getTypeMask() & kShadowCasterMask) ||
        object->getLightingPlugin())
        return;
    object->setLightingPlugin(new BasicSceneObjectLightingPlugin(object));
}

void BasicShadowPluginFactory::removePlugin(SceneObject* object)
{
    if (object && object->getLightingPlugin())
    {
        // The plug-in clears the object's reference as it goes.
        delete object->getLightingPlugin();
        object->setLightingPlugin(nullptr);
    }
}

void BasicShadowPluginFactory::resetAll()
{
    // Drops the shadows but keeps the plug-ins, so the list does not change during the loop. It
    // runs when the decal manager clears its data, since shadows hold raw pointers to decals from
    // that manager.
    for (BasicSceneObjectLightingPlugin* plugin : BasicSceneObjectLightingPlugin::getPluginList())
        plugin->resetLighting();
}

// ---- Module -----------------------------------------------------------------------------

struct BasicShadowPluginModule final : Module
{
    using ActivationDelegate = LightManager::ActivationSignal::DelegateSig;
    using SwitchDelegate = Signal<void()>::DelegateSig;

    const char* getName() const override { return "BasicSceneObjectLightingPlugin"; }
    void initialize() override
    {
        if (gFactory)
            return;
        // The factory starts disabled and hands out nothing yet; the first activation or shadow
        // switch signal calls refresh, which decides.
        gFactory = new BasicShadowPluginFactory;
        LightManager::activationSignal().subscribe(
            ActivationDelegate::fromMethod<&BasicShadowPluginFactory::onActivation>(gFactory), 0.5f);
        ShadowMapManager::smShadowsTurnedOnOff().subscribe(
            SwitchDelegate::fromMethod<&BasicShadowPluginFactory::refresh>(gFactory), 0.5f);
    }
    void shutdown() override
    {
        if (!gFactory)
            return;
        LightManager::activationSignal().removeDelegate(
            ActivationDelegate::fromMethod<&BasicShadowPluginFactory::onActivation>(gFactory));
        ShadowMapManager::smShadowsTurnedOnOff().removeDelegate(
            SwitchDelegate::fromMethod<&BasicShadowPluginFactory::refresh>(gFactory));
        // The destructor disables the factory, which unsubscribes its object and decal handlers
        // and deletes the remaining plug-ins.
        delete gFactory;
        gFactory = nullptr;
    }
};

namespace
{
BasicShadowPluginModule gBasicShadowPluginModule;
} // namespace
