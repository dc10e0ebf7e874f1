// Budgeted reflection updates and the "ReflectionManager" module.
#include "scene/reflectionManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "core/module.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxEnumTypes.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/screenShot.h"
#include "materials/material.h"
#include "materials/materialManager.h"
#include "materials/reflectionMatInstance.h"
#include "platform/platformTime.h"
#include "scene/reflector.h"

GFXTexProfile ReflectRenderTargetProfile("ReflectRenderTargetProfile", GFXTexProfile::DiffuseMap,
                                         GFXTexProfile::KeepSize | GFXTexProfile::NoMips |
                                             GFXTexProfile::RenderTarget | GFXTexProfile::Pooled);
// Does not ask for NoMips, unlike the reflection profile above.
GFXTexProfile RefractTextureProfile("RefractTextureProfile", GFXTexProfile::DiffuseMap,
                                    GFXTexProfile::KeepSize | GFXTexProfile::RenderTarget |
                                        GFXTexProfile::Pooled);

namespace
{
using ReflectionDeviceEventDelegate = GFXDevice::DeviceEventSignal::DelegateSig;

/// Larger sides no device draws; beyond them the scaled size would not even
/// fit an integer.
constexpr float kMaxRefractTexSide = 16384.0f;
} // namespace

// Points at the first manager built. Another one created while it lives does not take its place.
ReflectionManager* ReflectionManager::smInstance = nullptr;
float ReflectionManager::smRefractTexScale = 0.5f;
std::int32_t ReflectionManager::smFrameLimitMs = 10;

// A caller may pass its own timer and so decide how the budget in update runs out; null selects
// the platform's. The subscription holds a pointer to this object, which is why the destructor
// must remove the same delegate.
ReflectionManager::ReflectionManager(std::unique_ptr<PlatformTimer> timer)
    : mTimer(timer ? std::move(timer) : PlatformTimer::create())
{
    if (!smInstance)
        smInstance = this;
    GFXDevice::getDeviceEventSignal().subscribe(
        ReflectionDeviceEventDelegate::fromMethod<&ReflectionManager::onDeviceEvent>(this), 0.5f);
}

ReflectionManager::~ReflectionManager()
{
    GFXDevice::getDeviceEventSignal().removeDelegate(
        ReflectionDeviceEventDelegate::fromMethod<&ReflectionManager::onDeviceEvent>(this));
    mRefractTex.free();
    // A manager that never became the instance must not clear the pointer to the one that did.
    if (smInstance == this)
        smInstance = nullptr;
}

// Marks the refraction copy stale instead of remaking it, so a frame in which nobody asks for it
// costs no copy. The left eye's end counts as well, since the right eye needs a picture of its
// own. On device destruction the texture is released.
bool ReflectionManager::onDeviceEvent(GFXDevice::GFXDeviceEventType type)
{
    if (type == GFXDevice::deDestroy)
        mRefractTex.free();
    else if (type == GFXDevice::deStartOfFrame || type == GFXDevice::deLeftStereoFrameRendered)
        mRefractTexDirty = true;
    return true;
}

// Returns a scaled copy of the active target, made on the first request after the copy was marked
// stale. Later requests in that frame get the same picture, so whatever is drawn after the first
// one is missing from it. A change of size or format forces a new texture and a new copy.
GFXTexHandle ReflectionManager::getRefractTex()
{
    GFXDevice* device = GFXDevice::get();
    GFXTarget* target = device ? device->getActiveRenderTarget() : nullptr;
    // Without a target there is nothing to copy, so the caller gets the previous texture, which
    // may be empty.
    if (!target)
        return mRefractTex;
    const Point2I targetSize = target->getSize();
    const GFXFormat format = target->getFormat();
    // Rounds down: a width of 1001 at a scale of 0.5 gives 500. The value stays a float until the
    // range check has passed, because converting an out-of-range float to an integer is undefined.
    const float width = std::floor(static_cast<float>(targetSize.x) * smRefractTexScale);
    const float height = std::floor(static_cast<float>(targetSize.y) * smRefractTexScale);
    // Also refuses NaN.
    if (!(width >= 1.0f && height >= 1.0f && width <= kMaxRefractTexSide && height <= kMaxRefractTexSide))
    {
        // Reached, for example, with a scale of 0 or below. The old texture goes too, so callers
        // see an empty handle and not a picture of the wrong size.
        mRefractTex.free();
        return mRefractTex;
    }
    const Point2I size(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // Devices may store a format of their own; the one asked for is compared,
    // or such a texture would be made anew on every use.
    if (!mRefractTex || mRefractTex->getWidth() != size.x || mRefractTex->getHeight() != size.y ||
        mRefractFormat != format)
    {
        mRefractTex.free();
        mRefractFormat = format;
        // On failure the handle stays empty, so the next request tries again.
        if (!mRefractTex.allocate(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y),
                                  format, &RefractTextureProfile, "mRefractTex"))
            return mRefractTex;
        // A new texture holds no picture yet, even if this frame's copy was already made into the
        // old one.
        mRefractTexDirty = true;
    }
    if (mRefractTexDirty)
    {
        target->resolveTo(mRefractTex.getPointer());
        mRefractTexDirty = false;
    }
    return mRefractTex;
}

// Stores a plain pointer without owning it, so a reflector must unregister before it is destroyed.
// Null is ignored, and a repeated registration is too, since a second entry would render the same
// reflection twice in one update.
void ReflectionManager::registerReflector(ReflectorBase* reflector)
{
    if (reflector && std::find(mReflectors.begin(), mReflectors.end(), reflector) == mReflectors.end())
        mReflectors.push_back(reflector);
}

// A pointer that is not in the list changes nothing.
void ReflectionManager::unregisterReflector(ReflectorBase* reflector)
{
    mReflectors.erase(std::remove(mReflectors.begin(), mReflectors.end(), reflector), mReflectors.end());
}

void ReflectionManager::update(float timeSlice, const Point2I& extent, const ReflectionCameraQuery& query)
{
    update(timeSlice, extent, query, Platform::getVirtualMilliseconds());
}

// Scores all reflectors, sorts them with the highest first and renders down the list until the
// time budget is used up. Those left over are scored again in the next call, where plane
// reflectors gain score as the camera moves away from their last picture.
void ReflectionManager::update(float timeSlice, const Point2I& extent, const ReflectionCameraQuery& query,
                               std::uint32_t startMs)
{
    if (mReflectors.empty())
        return;
    const float share = static_cast<float>(smFrameLimitMs) * timeSlice;
    // A limit of 10 ms with a slice of 0.5 gives 5 ms. The cap lies just below the largest 32-bit
    // unsigned value, so the conversion cannot overflow; a negative or NaN share gives 0.
    const std::uint32_t budget = share > 0.0f ? static_cast<std::uint32_t>(std::min(share, 4.0e9f)) : 0u;

    ReflectParams params;
    params.cameraMatrix = query.cameraMatrix;
    const float aspect = extent.y > 0 ? static_cast<float>(extent.x) / extent.y : 1.0f;
    params.culler.setFromFov(false, query.fov, aspect, query.nearPlane, query.farPlane, query.cameraMatrix);
    // A tiled capture renders each tile's reflections, all of them, whatever
    // the budget: every tile must show the same water.
    const bool shotPending = gScreenShot && gScreenShot->isPending();
    if (shotPending)
        gScreenShot->tileFrustum(params.culler);
    params.viewportExtent = extent;
    mLastUpdateMs = startMs;
    params.startOfUpdateMs = startMs;
    params.fov = query.fov;
    params.nearDist = query.nearPlane;
    params.farDist = query.farPlane;
    params.eyeTransforms[0] = query.eyeTransforms[0];
    params.eyeTransforms[1] = query.eyeTransforms[1];

    for (ReflectorBase* reflector : mReflectors)
        reflector->calcScore(params);
    // A strict descending order (NaN counts as 0): comparing the floor of
    // the difference is no ordering at all for scores less than 1 apart.
    auto key = [](const ReflectorBase* r) { return std::isnan(r->getScore()) ? 0.0f : r->getScore(); };
    // Being stable and sorting the member list itself, it leaves equal scores in the order they
    // had after the previous update.
    std::stable_sort(mReflectors.begin(), mReflectors.end(),
                     [&](const ReflectorBase* a, const ReflectorBase* b) { return key(a) > key(b); });

    // Started after scoring and sorting, so the budget measures the rendering alone.
    mTimer->reset();
    // Updates may unregister reflectors: walk a copy.
    const std::vector<ReflectorBase*> order = mReflectors;
    for (ReflectorBase* reflector : order)
    {
        const float score = key(reflector);
        // The list is sorted, so the first score that is not positive ends the walk: the rest are
        // no higher.
        if (!(score > 0.0f) && !shotPending)
            break;
        reflector->updateReflection(params);
        reflector->setLastUpdateMs(startMs);
        // Checked after the update, so even a budget of 0 lets the first reflector with a positive
        // score render. Reflectors at kAlwaysScore or above never stop the walk. With a budget of
        // 5 ms, if such a one takes 8 ms, the next one, scored 400, is still updated and the walk
        // ends after it.
        if (mTimer->getElapsedMs() > budget && !shotPending && score < ReflectorBase::kAlwaysScore)
            break;
    }
}

// Finds or builds the variant of a material used in reflections. The result is kept in a hook on
// the base instance, so the work below is done once per instance, and later calls end at the hook
// lookup.
BaseMatInstance* ReflectionManager::getReflectionMaterial(BaseMatInstance* base)
{
    if (!base)
        return nullptr;
    if (auto* hook = static_cast<ReflectionMaterialHook*>(base->getHook(ReflectionMaterialHook::Type)))
        return hook->getDrawnMat();

    std::unique_ptr<ReflectionMatInstance> instance;
    // At most one of instance and standIn gets set. When the base is not valid or its material is
    // not a Material, both stay null and the hook records that there is neither.
    BaseMatInstance* standIn = nullptr;
    auto* material = dynamic_cast<Material*>(base->getMaterial());
    if (base->isValid() && material)
    {
        instance = std::make_unique<ReflectionMatInstance>(material, base->getUserStateBlock());
        // The owner's states with the depth states of a mirrored pass on top.
        GFXStateBlockSpec desc = base->getUserStateBlock() ? *base->getUserStateBlock() : GFXStateBlockSpec();
        GFXStateBlockSpec depth;
        depth.zDefined = true;
        depth.zEnable = true;
        // Translucent surfaces are tested against depth but do not write it, so they do not hide
        // what is drawn behind them later.
        depth.zWriteEnable = !material->isTranslucent();
        desc.overlay(depth);
        instance->addStateBlockDesc(desc);
        // The owner's settings build into the variant as into the original:
        // features read the owner's data when they make their constants.
        instance->setUserObject(base->getUserObject());
        // Macros are copied only when the base is a MatInstance. Like the states and the user
        // object, they must be in place before init, which builds the variant.
        if (const auto* owned = dynamic_cast<const MatInstance*>(base))
            for (const ShaderMacro& macro : owned->getUserMacros())
                instance->addShaderMacro(macro.name, macro.value);
        if (!instance->init(base->getRequestedFeatures(), base->getVertexLayout()))
        {
            // A variant that cannot be built shows as the warning material,
            // so the broken material is seen in the reflection as well.
            instance.reset();
            if (MaterialManager* manager = MaterialManager::get())
                standIn = manager->warningInstance();
        }
    }
    // A failure is remembered too: the hook stops the next frame trying again.
    auto* hook = new ReflectionMaterialHook(instance.release(), standIn);
    base->attachHook(hook);
    return hook->getDrawnMat();
}

// Makes a new texture on each call and keeps no reference, so reuse is up to the caller. A missing
// device, an empty size or a failed allocation all give an empty handle.
GFXTexHandle ReflectionManager::allocRenderTarget(const Point2I& size)
{
    GFXTexHandle texture;
    if (!GFXDevice::get() || size.x <= 0 || size.y <= 0)
        return texture;
    const String description =
        String::format("%s() - mReflectTex (line %d)", "ReflectionManager::allocRenderTarget", __LINE__);
    if (!texture.allocate(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y),
                          mReflectFormat, &ReflectRenderTargetProfile, description))
        return GFXTexHandle();
    return texture;
}

void ReflectionManager::initConsole()
{
    // The statics outlive the module, so the defaults are set again here; otherwise a restart
    // would keep the values scripts wrote earlier. The variables are bound by address, so a
    // script's change counts from the next use.
    smRefractTexScale = 0.5f;
    smFrameLimitMs = 10;
    Con::addVariable(
        "$pref::Reflect::refractTexScale", TypeF32, &smRefractTexScale,
        "RefractTex has dimensions equal to the active render target scaled in both x and y by this "
        "float.\n@ingroup Rendering");
    Con::addVariable(
        "$pref::Reflect::frameLimitMS", TypeS32, &smFrameLimitMs,
        "ReflectionManager tries not to spend more than this amount of time updating reflections per "
        "frame.\n@ingroup Rendering");
}

void ReflectionManager::shutdownConsole()
{
    Con::removeVariable("$pref::Reflect::refractTexScale");
    Con::removeVariable("$pref::Reflect::frameLimitMS");
}

namespace
{
const ConsoleExportHeader<void(GFXFormat)> kSetReflectFormat{"void", "( GFXFormat format )", ""};
} // namespace

// The format arrives by name from scripts and as its number from the export.
ConsoleFunction(setReflectFormat, void, 2, 2,
                "( GFXFormat format )\nSet the reflection texture format.\n@ingroup GFX\n", Exported,
                &kSetReflectFormat)
{
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeGFXFormat);
    ReflectionManager* manager = ReflectionManager::get();
    if (!type || !manager)
        return;
    // Preset with the current format, so a name for which setData writes nothing leaves the
    // setting as it was.
    std::int32_t format = manager->getReflectFormat();
    const char* text = argv[1].getText();
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    // Accepts a number only if it makes up the whole text. An empty text, a name or a number with
    // trailing characters goes to the type's own parser instead.
    if (end != text && *end == '\0')
    {
        // Tested while still a long, before narrowing could turn a huge number into a valid one.
        // Out-of-range numbers are dropped silently.
        if (number < 0 || number >= GFXFormat_COUNT)
            return;
        format = static_cast<std::int32_t>(number);
    }
    else
        type->setData(&format, 1, &text, nullptr, 0);
    // Touches no texture. A plane reflector notices the new format in its next updateReflection
    // and reallocates then.
    manager->setReflectFormat(static_cast<GFXFormat>(format));
}

namespace _ReflectionManager
{
struct _ModuleInst final : Module
{
    const char* getName() const override { return "ReflectionManager"; }
    void initialize() override
    {
        // The manager exists before scripts can reach its variables, and shutdown goes in reverse
        // order.
        mManager = std::make_unique<ReflectionManager>();
        ReflectionManager::initConsole();
    }
    void shutdown() override
    {
        ReflectionManager::shutdownConsole();
        // Destroys the manager here, not during static destruction, so its device event
        // subscription ends with the module.
        mManager.reset();
    }
    std::unique_ptr<ReflectionManager> mManager;
} gModuleInst;
} // namespace _ReflectionManager
