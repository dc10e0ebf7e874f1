// Lights, their extension records, the light-manager registry, the frame's
// lights and the four-light constants of forward-lit passes.
#include "lighting/lightManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <strings.h>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/sim/sim.h"
#include "core/util/stringKeyedMap.h"
#include "core/util/tVector.h"
#include "gfx/gfxShader.h"
#include "lighting/common/sceneLighting.h"
#include "lighting/iSceneLight.h"
#include "materials/materialSceneData.h"
#include "math/mPoint4.h"
#include "math/mathUtils.h"
#include "math/viewFrustum.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "renderInstance/renderBinManager.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneManager.h"
#include "scene/sceneObject.h"

namespace
{
// Maps an extension's name to its slot in a light's mExtensions. Like the other registries here it
// is a function-local static, built at first use, so static objects of other source files can
// register before this file's own statics would be ready.
StringKeyedMap<LightInfoExKind>& extensionKinds()
{
    static StringKeyedMap<LightInfoExKind> sKinds;
    return sKinds;
}

// Holds pointers without owning them: a manager enters itself in its constructor and leaves in its
// destructor.
StringKeyedMap<LightManager*>& managers()
{
    static StringKeyedMap<LightManager*> sManagers;
    return sManagers;
}

std::vector<LightManager::LightFieldsHook>& lightFieldsHooks()
{
    static std::vector<LightManager::LightFieldsHook> sHooks;
    return sHooks;
}

// Returned by reference so that callers can assign to it; null while no manager is active.
LightManager*& activeManager()
{
    static LightManager* sActive = nullptr;
    return sActive;
}

/// Raises a global callback with the manager's name: through the host's
/// slot when one is set, else the script function when a script defines it.
void raiseCallback(const char* function, LightManagerCallbackSlot slot, const char* name)
{
    // The slot takes precedence: when it is set, a script function of the same name is not called.
    if (slot)
    {
        slot(name);
        return;
    }
    if (!Con::functionExists(function))
        return;
    // Element 0 is the function's own name, so the count of 2 stands for one real argument.
    const char* argv[2] = {function, name};
    (void)Con::executeFunctionTexts(2, argv);
}

/// The colour times the brightness, in all four channels.
ColorF scaledColor(const LightInfo& light)
{
    // Brightness 2 turns (0.5, 0.5, 0.5, 1) into (1, 1, 1, 2); nothing is clamped here, and alpha
    // grows with the rest.
    const ColorF& c = light.getColor();
    const float b = light.getBrightness();
    return ColorF(c.red * b, c.green * b, c.blue * b, c.alpha * b);
}

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
} // namespace

// ---- LightInfoEx -------------------------------------------------------------

LightInfoExKind LightInfoEx::kindOf(const char* name)
{
    // The map's size serves as the next free number: the first name gets 0, the second 1. Asking
    // for the first name again offers 2, but the existing entry stays and 0 comes back, so a kind
    // remains stable while the program runs. Null shares the entry of the empty name.
    StringKeyedMap<LightInfoExKind>& kinds = extensionKinds();
    return kinds.insertUnique(String(name ? name : ""), kinds.size()).first->value;
}

// ---- LightInfo ---------------------------------------------------------------

Point3F LightInfo::getDirection() const
{
    // The light shines along the transform's second column, its Y axis; setDirection builds the
    // matrix to match.
    Point3F direction;
    mTransform.getColumn(1, direction);
    return direction;
}

void LightInfo::setDirection(const Point3F& direction)
{
    Point3F forward = direction;
    forward.normalizeSafe();
    // Saved before the matrix is rebuilt and put back afterwards, so that turning a light does not
    // move it.
    const Point3F position = getPosition();
    MathUtils::orientationFromDirection(mTransform, forward);
    mTransform.setPosition(position);
}

// The light takes ownership and holds one extension per kind, stored at the index of that kind.
// Adding kind 2 to an empty list makes three slots, the first two null, so users of mExtensions
// must expect gaps.
void LightInfo::addExtension(LightInfoEx* extension)
{
    if (!extension)
        return;
    const LightInfoExKind kind = extension->getKind();
    while (mExtensions.size() <= kind)
        mExtensions.push_back(nullptr);
    // An older extension of the same kind is replaced and deleted; adding the same pointer again
    // must not free it.
    if (mExtensions[kind] != extension)
        delete mExtensions[kind];
    mExtensions[kind] = extension;
}

LightInfoEx* LightInfo::getExtension(LightInfoExKind kind) const
{
    // Null can mean that the list is too short for this kind or that its slot is a gap.
    return kind < mExtensions.size() ? mExtensions[kind] : nullptr;
}

void LightInfo::deleteAllExtensions()
{
    for (LightInfoEx* extension : mExtensions)
        delete extension;
    // Without this the list would keep pointers to freed extensions.
    mExtensions.clear();
}

// Extensions write in the order of their kinds, with no kind number or presence flag added here.
// The reading light must therefore hold the same set of extensions in the same order.
void LightInfo::packExtensions(BitStream* stream) const
{
    for (LightInfoEx* extension : mExtensions)
        if (extension)
            extension->packUpdate(stream);
}

void LightInfo::unpackExtensions(BitStream* stream)
{
    for (LightInfoEx* extension : mExtensions)
        if (extension)
            extension->unpackUpdate(stream);
}

DeviceLight LightInfo::toDeviceLight() const
{
    DeviceLight light;
    // The cast carries the number over unchanged, so the light types and DeviceLight::Kind must
    // keep matching values.
    light.kind = static_cast<DeviceLight::Kind>(mType);
    light.position = getPosition();
    light.direction = getDirection();
    // Brightness is already multiplied in, so a user of the device light must not apply it again.
    light.color = scaledColor(*this);
    light.ambient = mAmbient;
    light.range = mRange.x;
    light.innerConeAngle = mInnerConeAngle;
    light.outerConeAngle = mOuterConeAngle;
    return light;
}

// Takes world space into the light's own space; a spot light adds a perspective projection over
// its cone. The inversion works on a copy, so mTransform stays as it was.
MatrixF LightInfo::worldToLightProjection() const
{
    MatrixF inverse = mTransform;
    inverse.inverse();
    if (mType != Spot)
        return inverse;
    // The near plane lies at one hundredth of the range. The cone angle is the full angle in
    // degrees, hence the half: range 10 and 90 degrees give a near distance of 0.1 and w = 0.1 *
    // tan(45) = 0.1.
    const float nearDist = 0.01f * mRange.x;
    const float farDist = mRange.x;
    const float w = nearDist * std::tan(mOuterConeAngle * kDegToRad * 0.5f);
    MatrixF projection;
    MathUtils::makeFrustumProjection(projection, -w, w, w, -w, nearDist, farDist, true);
    // The inverse stands on the right because it applies first: world to light space, then
    // projection.
    return projection * inverse;
}

// ---- LightManager: registry --------------------------------------------------

LightManager::LightManager(const char* name, const char* id) : mName(name ? name : ""), mId(id ? id : "")
{
    // A name already taken keeps its first manager, so findByName does not find a second one of
    // the same name.
    managers().insertUnique(mName, this);
}

LightManager::~LightManager()
{
    if (activeManager() == this)
        activeManager() = nullptr;
    StringKeyedMap<LightManager*>& registry = managers();
    // The entry may belong to another manager of the same name, so it is erased only when it
    // points to this one.
    if (auto* node = registry.find(mName); node && node->value == this)
        registry.erase(mName);
    delete mDefaultLight;
    delete mLightingInterfaces;
}

LightManager* LightManager::findByName(const char* name)
{
    if (!name)
        return nullptr;
    auto* node = managers().find(String(name));
    return node ? node->value : nullptr;
}

LightManager* LightManager::findActive()
{
    return activeManager();
}

void LightManager::getManagerNames(String& out)
{
    // Appends to out without clearing it, and a tab follows each name, the last one included.
    for (auto& entry : managers())
    {
        out += entry.value->mName;
        out += "\t";
    }
}

LightInfo* LightManager::newLightInfo()
{
    auto* light = new LightInfo;
    // Each registered manager adds its extensions, not just the active one, so the light already
    // carries them when another manager takes over. A manager registered later adds nothing to
    // lights made before.
    for (auto& entry : managers())
        entry.value->attachLightExtensions(light);
    return light;
}

void LightManager::addAllLightFields()
{
    // Hooks run in the order they were registered, and a hook registered twice runs twice.
    for (LightFieldsHook hook : lightFieldsHooks())
        hook();
}

LightManager::LightFieldsRegistration::LightFieldsRegistration(LightFieldsHook hook)
{
    if (hook)
        lightFieldsHooks().push_back(hook);
}

LightManager::ActivationSignal& LightManager::activationSignal()
{
    static ActivationSignal sSignal;
    return sSignal;
}

// ---- LightManager: activation ------------------------------------------------

void LightManager::activate(SceneManager* sceneManager)
{
    // The state is set before the callback, so code run by it already finds this manager through
    // findActive.
    mActive = true;
    mSceneManager = sceneManager;
    activeManager() = this;
    raiseCallback("onLightManagerActivate", cbonLightManagerActivate, getName());
}

void LightManager::deactivate()
{
    // The callback comes before the state is cleared and still sees the manager with its scene.
    // Without a root group, as when the simulation is not up, it is skipped but the clearing below
    // still happens.
    if (Sim::getRootGroup())
        raiseCallback("onLightManagerDeactivate", cbonLightManagerDeactivate, getName());
    mActive = false;
    mSceneManager = nullptr;
    if (activeManager() == this)
        activeManager() = nullptr;
    clearFrameLights();
}

SceneLightingInterfaceSet* LightManager::getLightingInterfaces()
{
    // Made at first request and owned by the manager, whose destructor deletes it.
    if (!mLightingInterfaces)
        mLightingInterfaces = new SceneLightingInterfaceSet;
    return mLightingInterfaces;
}

bool LightManager::lightScene(const char* completeCallback, const char* mode)
{
    // A null or unknown mode leaves the flags at 0, an ordinary run that may load the cache. The
    // comparison ignores case.
    std::uint32_t flags = 0;
    if (mode && strcasecmp(mode, "forceAlways") == 0)
        flags = SceneLighting::ForceAlways;
    else if (mode && strcasecmp(mode, "forceWritable") == 0)
        flags = SceneLighting::ForceWritable;
    else if (mode && strcasecmp(mode, "loadOnly") == 0)
        flags = SceneLighting::LoadOnly;
    // start deletes a lighting that does not run.
    auto* lighting = new SceneLighting(getLightingInterfaces());
    // The pointer must not be used after this call, since the object may be gone.
    return lighting->start(completeCallback, flags);
}

// ---- LightManager: frame lights ----------------------------------------------

LightInfo* LightManager::getDefaultLight()
{
    // The frame's sun wins; otherwise the manager's own light is made once and reused, so the
    // result is not null.
    if (mSpecialLights[slSunLightType])
        return mSpecialLights[slSunLightType];
    if (!mDefaultLight)
        mDefaultLight = newLightInfo();
    return mDefaultLight;
}

LightInfo* LightManager::getSpecialLight(SpecialLightType type, bool useDefault)
{
    if (type >= 0 && type < slSpecialLightTypesCount && mSpecialLights[type])
        return mSpecialLights[type];
    return useDefault ? getDefaultLight() : nullptr;
}

void LightManager::setSpecialLight(SpecialLightType type, LightInfo* light)
{
    if (type < 0 || type >= slSpecialLightTypesCount)
        return;
    // The sun is moved 10000 units from the cull position against its direction: seen from the
    // origin and shining along (0, 0, -1), it sits at (0, 0, 10000). This writes to the caller's
    // light and uses the position that collectSceneLights stored beforehand.
    if (type == slSunLightType && light)
    {
        light->setPosition(mCullPosition - light->getDirection() * 10000.0f);
        light->setRange(2000000.0f);
    }
    mSpecialLights[type] = light;
    if (light)
        addFrameLight(light, nullptr);
}

void LightManager::addFrameLight(LightInfo* light, SceneObject*)
{
    // Duplicates are not filtered, which is why removeFrameLight searches the whole list.
    mFrameLights.push_back(light);
}

void LightManager::removeFrameLight(LightInfo* light)
{
    for (std::size_t i = 0; i < mFrameLights.size();)
    {
        if (mFrameLights[i] == light)
        {
            // The last entry fills the gap and i stays put, so the moved entry is tested too.
            // Removing A from A, B, A, C leaves C, B: the order of the lights is not kept.
            mFrameLights[i] = mFrameLights.back();
            mFrameLights.pop_back();
        }
        else
            ++i;
    }
    // Otherwise getDefaultLight would go on returning the removed light.
    if (mSpecialLights[slSunLightType] == light)
        mSpecialLights[slSunLightType] = nullptr;
}

void LightManager::clearFrameLights()
{
    // Just the pointers are dropped, as frame lights are not owned here; getDefaultLight then
    // falls back to the manager's own light.
    mSpecialLights[slSunLightType] = nullptr;
    mFrameLights.clear();
}

// Static lighting, or a call without a frustum, takes the objects of the whole container and
// leaves mCullPosition alone. Otherwise the frustum selects them, and its position must be stored
// before the objects submit, because setSpecialLight places the sun by it.
void LightManager::collectSceneLights(const ViewFrustum* frustum, bool staticLighting)
{
    SceneContainer* container = mSceneManager ? mSceneManager->getContainer() : &gClientContainer;
    Vector<SceneObject*> objects;
    if (staticLighting || !frustum)
        container->findObjectList(&objects);
    else
    {
        ViewFrustum culling = *frustum;
        container->findObjectList(culling, &objects);
        mCullPosition = culling.getPosition();
        if (GameConnection* connection = GameConnection::getConnectionToServer())
        {
            SceneObject* control = connection->getControlObject();
            // The player's control object joins even when it lies outside the frustum, so its
            // lights still count. The search keeps it from submitting twice, which would enter its
            // lights twice.
            if (control && std::find(objects.begin(), objects.end(), control) == objects.end())
                objects.push_back(control);
        }
    }
    for (SceneObject* object : objects)
        if (auto* lights = dynamic_cast<ISceneLight*>(object))
            lights->submitLights(this, staticLighting);
}

RenderBinManager* LightManager::findPrePassBin()
{
    RenderPassManager* pass = mSceneManager ? mSceneManager->getDiffuseRenderPass() : nullptr;
    if (!pass)
        return nullptr;
    // Made once outside the loop; the first bin of this type is returned, and null when the pass
    // has none.
    const RenderInstType prePass("PrePass");
    for (std::int32_t i = 0; i < pass->getManagerCount(); ++i)
    {
        RenderBinManager* bin = pass->getManager(i);
        if (bin && bin->getRenderInstType() == prePass)
            return bin;
    }
    return nullptr;
}

// ---- LightManager: forward constants -----------------------------------------

void LightManager::setFourLightConstants(const MaterialSceneData& sceneData, GFXShaderConstHandle* positions,
                                         GFXShaderConstHandle* diffuse, GFXShaderConstHandle* ambient,
                                         GFXShaderConstHandle* invRangeSq,
                                         GFXShaderConstHandle* spotDirections,
                                         GFXShaderConstHandle* spotAngles, GFXShaderConstHandle* spotFalloffs,
                                         GFXShaderConstBuffer* buffer)
{
    // Shaders may lack some of these constants, so null and invalid handles are skipped, both here
    // and at each upload.
    const auto present = [](GFXShaderConstHandle* handle) { return handle && handle->isValid(); };
    if (present(positions) || present(diffuse) || present(invRangeSq) || present(spotDirections) ||
        present(spotAngles) || present(spotFalloffs))
    {
        // Made once and reused for every pass; structure-of-arrays order.
        alignas(16) static Point4F sPositions[3];
        alignas(16) static Point4F sSpotDirections[3];
        alignas(16) static Point4F sColors[4];
        alignas(16) static Point4F sInvRangeSq;
        alignas(16) static Point4F sSpotAngles;
        alignas(16) static Point4F sSpotFalloffs;
        const float largest = std::numeric_limits<float>::max();
        // The arrays are static and keep the last pass's values, so they are reset on each call; a
        // pass with fewer lights would otherwise show old ones.
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            sPositions[i].set(0.0f, 0.0f, 0.0f, 0.0f);
            sSpotDirections[i].set(0.0f, 0.0f, 0.0f, 0.0f);
        }
        for (Point4F& color : sColors)
            color.set(0.0f, 0.0f, 0.0f, 0.0f);
        sInvRangeSq.set(0.0f, 0.0f, 0.0f, 0.0f);
        // Lanes without a spot light keep -1, the lowest value a cosine can take, so no direction
        // lies outside the cone.
        sSpotAngles.set(-1.0f, -1.0f, -1.0f, -1.0f);
        sSpotFalloffs.set(largest, largest, largest, largest);
        // Each vector holds one axis for four lights. The light at index 2 standing at (5, 6, 7)
        // puts 5, 6 and 7 into the z lanes of sPositions[0], [1] and [2].
        float* positionLanes[3] = {&sPositions[0].x, &sPositions[1].x, &sPositions[2].x};
        float* directionLanes[3] = {&sSpotDirections[0].x, &sSpotDirections[1].x, &sSpotDirections[2].x};
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            // The first null ends the list, so the lights must be packed to the front: one placed
            // after a gap is ignored.
            const LightInfo* light = sceneData.lights[i];
            if (!light)
                break;
            const Point3F position = light->getPosition();
            const Point3F direction = light->getDirection();
            for (std::uint32_t axis = 0; axis < 3; ++axis)
            {
                positionLanes[axis][i] = position[axis];
                directionLanes[axis][i] = direction[axis];
            }
            if (light->getType() == LightInfo::Spot)
            {
                // Half angles again: outer 90 and inner 60 degrees give cosines 0.707 and 0.866,
                // and a falloff of 1 / 0.159, about 6.29. When both angles are equal, the smallest
                // normal float takes the place of the zero difference and keeps the division
                // finite.
                const float outer = std::cos(light->getOuterConeAngle() * kDegToRad * 0.5f);
                const float inner = std::cos(light->getInnerConeAngle() * kDegToRad * 0.5f);
                (&sSpotAngles.x)[i] = outer;
                (&sSpotFalloffs.x)[i] = 1.0f / std::max(std::numeric_limits<float>::min(), inner - outer);
            }
            const ColorF color = scaledColor(*light);
            // Colours are stored per light, not per axis, which is why there are four vectors here
            // and three for positions and directions.
            sColors[i].set(color.red, color.green, color.blue, color.alpha);
            // Range 10 gives 0.01, so a shader can scale a squared distance without a division or
            // a root.
            const float range = light->getRange().x;
            (&sInvRangeSq.x)[i] = 1.0f / (range * range);
        }
        constexpr std::uint32_t kVector = sizeof(Point4F);
        if (present(positions))
            buffer->setArray(positions, 3, kVector, sPositions, GFXSCT_Float4);
        if (present(diffuse))
            buffer->setArray(diffuse, 4, kVector, sColors, GFXSCT_Float4);
        if (present(invRangeSq))
            buffer->set(invRangeSq, sInvRangeSq);
        if (present(spotDirections))
            buffer->setArray(spotDirections, 3, kVector, sSpotDirections, GFXSCT_Float4);
        if (present(spotAngles))
            buffer->set(spotAngles, sSpotAngles);
        if (present(spotFalloffs))
            buffer->set(spotFalloffs, sSpotFalloffs);
    }
    // Tested apart from the rest, so a shader that wants ambient alone skips the light loop.
    if (present(ambient))
        buffer->set(ambient, sceneData.ambientColor);
}
