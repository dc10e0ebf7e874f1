// The render-to-texture bin base: a chain of texture targets kept at the
// wanted size and format and published through a named target.
#include "renderInstance/renderTexTargetBinManager.h"

#include <cmath>

#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxTextureProfile.h"
#include "shadergen/conditionerFeature.h"

namespace
{
constexpr const char* kRenderTexTargetDoc =
    "@brief An abstract base class for render bin managers that render to a named textue target.\n\nThis bin "
    "itself doesn't do any rendering work.  It offers functionality to manage a texture render target which "
    "derived render bin classes can render into.\n\n@see RenderPrePassMgr\n@ingroup RenderBin\n";

constexpr EnumTable::Value kTargetSizeValues[] = {
    {RenderTexTargetBinManager::WindowSize, "windowsize", "Render to the size of the window.\n"},
    {RenderTexTargetBinManager::WindowSizeScaled, "windowsizescaled",
     "Render to the size of the window, scaled to the render target's size.\n"},
    {RenderTexTargetBinManager::FixedSize, "fixedsize",
     "Don't scale the target texture, and render to its default size.\n"},
};
// The count is written by hand and must equal the number of rows above; a new size type needs both
// a row and a higher count.
constexpr EnumTable kTargetSizeTable{3, kTargetSizeValues};

std::int32_t gTypeRenderTexTargetSizeId = -1;
EnumConsoleBaseType gTypeRenderTexTargetSize(&gTypeRenderTexTargetSizeId, "TypeRenderTexTargetSize",
                                             "RenderTexTargetSize",
                                             &engineEnumType(RenderTexTargetBinManager::TargetSizeType{}));

std::int32_t gTypeRenderTexTargetBinManagerRefId = -1;
SimObjectRefConsoleBaseType<RenderTexTargetBinManager>
    gTypeRenderTexTargetBinManagerRef(&gTypeRenderTexTargetBinManagerRefId,
                                      "TypeRenderTexTargetBinManagerRef");
} // namespace

// The local static is made on the first call. The console type above calls this during static
// initialization, so the type info exists by then whatever the order of the file's globals.
const EngineTypeInfo& engineEnumType(RenderTexTargetBinManager::TargetSizeType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<RenderTexTargetBinManager::TargetSizeType>> sType(
        "RenderTexTargetSize", &EngineExportScope::root(),
        "What size to render the target texture. Sizes are based on the Window the render is occuring "
        "in.\n@ingroup RenderBin\n\n",
        EngineTypeKindEnum, &kTargetSizeTable);
    return *sType;
}

ConcreteClassRep<RenderTexTargetBinManager>
    RenderTexTargetBinManager::sClassRep("RenderTexTargetBinManager", "TypeRenderTexTargetBinManager",
                                         &RenderBinManager::sClassRep, "", kRenderTexTargetDoc);

const EngineTypeInfo* RenderTexTargetBinManager::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<RenderTexTargetBinManager,
                                                  _Private::_ConcreteClassBase<RenderTexTargetBinManager>>>
        sType("RenderTexTargetBinManager", &EngineExportScope::root(), kRenderTexTargetDoc,
              RenderBinManager::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderTexTargetBinManager::getType() const
{
    return staticGetType();
}

RenderTexTargetBinManager::RenderTexTargetBinManager()
    : RenderTexTargetBinManager(RenderPassManager::RIT_Mesh, 1.0f, 1.0f, GFXFormatR8G8B8A8, Point2I(256, 256),
                                1)
{
}

// Subscribes already here, so events can arrive before onAdd has built a chain. The handlers cope
// with that: a start of frame only moves the index, and a texture release resets pointers that are
// still null.
RenderTexTargetBinManager::RenderTexTargetBinManager(const RenderInstType& type, float renderOrder,
                                                     float processAddOrder, GFXFormat format,
                                                     const Point2I& size, std::uint32_t chainLength)
    : RenderBinManager(type, renderOrder, processAddOrder), mTargetFormat(format), mTargetSize(size),
      mTargetChainLength(chainLength)
{
    mNamedTarget.setSamplerState(GFXSamplerStateSpec::clampPointModulate());
    GFXDevice::getDeviceEventSignal().subscribe(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&RenderTexTargetBinManager::_onDeviceEvent>(
            this),
        0.5f);
    GFXTextureManager::getEventSignal().subscribe(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&RenderTexTargetBinManager::_onTextureEvent>(
            this),
        0.5f);
}

// Both subscriptions hold a pointer to this object, so they must be removed here, or the next
// frame start or texture event would call into a destroyed bin.
RenderTexTargetBinManager::~RenderTexTargetBinManager()
{
    // Not the virtual: a derived part is gone by now.
    RenderTexTargetBinManager::_destroyTargets();
    GFXTextureManager::getEventSignal().removeDelegate(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&RenderTexTargetBinManager::_onTextureEvent>(
            this));
    GFXDevice::getDeviceEventSignal().removeDelegate(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&RenderTexTargetBinManager::_onDeviceEvent>(
            this));
}

// Builds the chain only once the parent has accepted the object. The build also sets the size to
// (0, 0), so the size given to the constructor does not last beyond this point.
bool RenderTexTargetBinManager::onAdd()
{
    if (!Parent::onAdd())
        return false;
    (void)_setupTargets();
    return true;
}

bool RenderTexTargetBinManager::setTargetSize(const Point2I& size)
{
    GFXDevice* device = GFXDevice::get();
    const bool openGL = device && device->adapterType() == OpenGL;
    // Both axes must fit for the request to be granted unchanged. Otherwise the new size replaces
    // the old one as a whole: from 1024 x 768, a request for 800 x 600 changes nothing, while 800
    // x 900 gives 800 x 900. After a rebuild the size is (0, 0), so any positive request gets
    // through and has the textures made.
    if (!openGL && size.x <= mTargetSize.x && size.y <= mTargetSize.y)
        return true;
    mTargetSize = size;
    // The viewport is set before the textures are remade, and _beginRender later gives this same
    // viewport to the device.
    mNamedTarget.setViewport(RectI(Point2I(0, 0), size));
    return _updateTargets();
}

// Gives null for an index or slot out of range and also while the chain is destroyed, so callers
// may ask at any time. A non-negative index addresses an entry directly, whichever one is current.
GFXTextureObject* RenderTexTargetBinManager::getTargetTexture(std::uint32_t slot, std::int32_t chainIndex)
{
    const std::uint32_t index = chainIndex < 0 ? mTargetChainIdx : static_cast<std::uint32_t>(chainIndex);
    if (index >= mTargetChainLength || slot >= mNumRenderTargets || !mTargetChainTextures)
        return nullptr;
    return mTargetChainTextures[index][slot].getPointer();
}

bool RenderTexTargetBinManager::setTargetFormat(GFXFormat format)
{
    if (format == mTargetFormat)
        return true;
    // The format is recorded before anything can fail. When there is no chain or device yet, the
    // result is false, but textures made later still get the new format.
    mTargetFormat = format;
    if (ConditionerFeature* conditioner = mNamedTarget.getConditioner())
        (void)conditioner->setBufferFormat(format);
    return _updateTargets();
}

// The rebuild drops all textures and resets the index and size, so nothing can be drawn into until
// a size request has filled the new chain.
void RenderTexTargetBinManager::setTargetChainLength(std::uint32_t length)
{
    if (length == mTargetChainLength)
        return;
    mTargetChainLength = length;
    (void)_setupTargets();
}

bool RenderTexTargetBinManager::_onDeviceEvent(GFXDevice::GFXDeviceEventType event)
{
    // Steps round the chain: with a length of 3 the index runs 0, 1, 2, 0. The length test also
    // keeps the remainder from dividing by zero.
    if (event == GFXDevice::deStartOfFrame && mTargetChainLength > 0)
        mTargetChainIdx = (mTargetChainIdx + 1) % mTargetChainLength;
    return true;
}

// A release must let go of every texture the bin holds, the published ones included. The restore
// makes only the empty chain; the textures follow with the next size request.
void RenderTexTargetBinManager::_onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    if (code == GFXTextureManager::GFXZombify)
        _destroyTargets();
    else if (code == GFXTextureManager::GFXResurrect)
        (void)_setupTargets();
}

// The strong reference keeps the target alive for the caller even if the chain is destroyed
// meanwhile.
StrongRef<GFXTextureTarget> RenderTexTargetBinManager::_getChainTarget(std::uint32_t chainIndex)
{
    if (!mTargetChain || chainIndex >= mTargetChainLength)
        return nullptr;
    return mTargetChain[chainIndex];
}

// Everything that can fail is checked before the device is touched. A caller that gets false must
// not call _endRender, whose pop would then have no matching push.
bool RenderTexTargetBinManager::_beginRender(SceneRenderState*, bool)
{
    GFXDevice* device = GFXDevice::get();
    GFXTarget* active = device ? device->getActiveRenderTarget() : nullptr;
    // Outside a render pass there is no depth buffer to attach.
    if (!active || !mRenderPass)
        return false;

    // Taken from the target that is active now, before the bin's own replaces it, so the size
    // follows what the surrounding pass renders to. Scaled sizes are rounded down: 1023 at a scale
    // of 0.5 gives 511. A fixed size makes no request here.
    const Point2I activeSize = active->getSize();
    if (mTargetSizeType == WindowSize)
        (void)setTargetSize(activeSize);
    else if (mTargetSizeType == WindowSizeScaled)
        (void)setTargetSize(Point2I(static_cast<std::int32_t>(std::floor(activeSize.x * mTargetScale[0])),
                                    static_cast<std::int32_t>(std::floor(activeSize.y * mTargetScale[1]))));

    if (mTargetChainLength == 0)
        return false;
    StrongRef<GFXTextureTarget> target = _getChainTarget(mTargetChainIdx);
    // An entry whose textures could not all be made is not drawn into.
    if (target.isNull())
        return false;
    // The results of the size requests above are ignored because this test decides: each colour
    // slot of the current entry must have a texture, whatever happened to the other entries.
    for (std::uint32_t i = 0; i < mNumRenderTargets; ++i)
        if (!getTargetTexture(i))
            return false;

    // The depth texture belongs to the render pass, not to the chain, so it is attached anew on
    // each begin. The drawing is thus tested against the depth of the scene.
    target->attachTexture(GFXTextureTarget::DepthStencil, mRenderPass->getDepthTargetTexture().getPointer());
    // Every target keeps its contents across a switch, so the preserve flag
    // needs nothing here.
    device->pushActiveRenderTarget();
    // The push above saves the caller's target, which _endRender restores. The viewport is set
    // after the switch so that it applies to the new target.
    device->setActiveRenderTarget(target.getPointer());
    device->setViewport(mNamedTarget.getViewport());
    return true;
}

// Works on the current chain index, as _beginRender did, so no start of frame may fall between the
// two calls; it would move the index to another entry.
void RenderTexTargetBinManager::_endRender()
{
    GFXDevice* device = GFXDevice::get();
    // Resolved before the pop, while the drawing is complete, and before the textures are
    // published below, so that readers of the named target find the finished image.
    if (StrongRef<GFXTextureTarget> target = _getChainTarget(mTargetChainIdx))
        target->resolve();
    if (device)
        device->popActiveRenderTarget();
    // Publishing waits until the entry is no longer the device's target. With a chain of one, the
    // texture is normally the one already published, and the comparison saves setting it again.
    for (std::uint32_t i = 0; i < mNumRenderTargets && i < NamedTexTarget::TextureSlotCount; ++i)
        if (mNamedTarget.getTexture(i) != getTargetTexture(i))
            mNamedTarget.setTexture(i, getTargetTexture(i));
}

// Goes through the whole chain, not just the current entry, so that later frames find their
// textures ready. The published textures are released first, even when no chain exists, as they
// may be about to be replaced.
bool RenderTexTargetBinManager::_updateTargets()
{
    mNamedTarget.releaseTextures();
    GFXDevice* device = GFXDevice::get();
    if (!device || !mTargetChain)
        return false;

    bool made = true;
    const String description =
        String::format("%s() - (line %d)", "RenderTexTargetBinManager::_updateTargets", 174);
    for (std::uint32_t entry = 0; entry < mTargetChainLength; ++entry)
    {
        StrongRef<GFXTextureTarget>& target = mTargetChain[entry];
        if (target.isNull())
            target = device->allocTextureTarget();
        for (std::uint32_t i = 0; i < mNumRenderTargets; ++i)
        {
            GFXTexHandle& texture = mTargetChainTextures[entry][i];
            // A texture is kept only if width, height and format all match, so a repeated call
            // with nothing changed allocates nothing.
            const bool fits = !texture.isNull() && texture->getWidth() == mTargetSize.x &&
                              texture->getHeight() == mTargetSize.y && texture->getFormat() == mTargetFormat;
            if (fits)
                continue;
            // The old texture goes first, so a failed allocation leaves the slot empty.
            // getTargetTexture then gives null, _beginRender refuses the entry, and the next
            // update tries again.
            texture.free();
            // Guards the unsigned casts below: a width of -1 would turn into 4294967295. It also
            // rejects the (0, 0) of a fresh chain.
            const bool sizeValid = mTargetSize.x > 0 && mTargetSize.y > 0;
            if (!sizeValid || !texture.allocate(static_cast<std::uint32_t>(mTargetSize.x),
                                                static_cast<std::uint32_t>(mTargetSize.y), mTargetFormat,
                                                &GFXDefaultRenderTargetProfile, description, -1))
            {
                // One failure does not end the loop; the remaining slots and entries are still
                // made, and only the result tells of it.
                made = false;
                continue;
            }
            // Slot i of the entry goes to the colour attachment Color0 + i, so slot 0 is the first
            // colour output.
            if (!target.isNull())
                target->attachTexture(static_cast<GFXTextureTarget::RenderSlot>(GFXTextureTarget::Color0 + i),
                                      texture.getPointer());
        }
        if (target.isNull())
            made = false;
    }
    return made;
}

// Only the arrays are made here; their targets and textures are null until _updateTargets fills
// them.
bool RenderTexTargetBinManager::_setupTargets()
{
    _destroyTargets();
    mTargetChain = std::make_unique<StrongRef<GFXTextureTarget>[]>(mTargetChainLength);
    mTargetChainTextures = std::make_unique<std::unique_ptr<GFXTexHandle[]>[]>(mTargetChainLength);
    for (std::uint32_t entry = 0; entry < mTargetChainLength; ++entry)
        mTargetChainTextures[entry] = std::make_unique<GFXTexHandle[]>(mNumRenderTargets);
    mTargetChainIdx = 0;
    // Zero makes the next size request count as a change. With the old size kept, an equal request
    // outside OpenGL would be granted at once and no texture would ever be made.
    mTargetSize.set(0, 0);
    return true;
}

// May be called repeatedly or before any setup. Afterwards both arrays are null, which the
// accessors and _updateTargets test for.
void RenderTexTargetBinManager::_destroyTargets()
{
    mNamedTarget.releaseTextures();
    mTargetChain.reset();
    mTargetChainTextures.reset();
}

ENGINE_EXPORT_CREATE(RenderTexTargetBinManager);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderTexTargetBinManager);
