// The render format token: its per-frame switch into targets of its own
// format and back, their creation and release, and its script fields.
#include "renderInstance/renderFormatToken.h"

#include <cstdio>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxEnumTypes.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureProfile.h"
#include "postFx/postEffectManager.h"

namespace
{
constexpr const char* kFormatTokenDoc =
    "@brief Used to change the render target format when rendering in AL.\n\nRenderFormatToken is an "
    "implementation which changes the format of the back buffer and/or the depth buffer.\n\nThe "
    "RenderPassStateBin "
    "manager changes the rendertarget format when this token is enabled. The copy effect is run when the "
    "format is changed, and the resolve effect is run when the format is changed back.\n\nThe purpose of "
    "this is to render the lighting bins without driver antialiasing, so that advanced lighting works with "
    "multisampling.\n\n@tsexample\nnew RenderFormatToken(AL_FormatToken)\n{\n   enabled = \"false\";\n\n   "
    "format = \"GFXFormatR8G8B8A8\";\n   depthFormat = \"GFXFormatD24S8\";\n   aaLevel = 0; // -1 = match "
    "backbuffer\n\n   // The contents of the back buffer before this format token is executed\n   // is "
    "provided in $inTex\n   copyEffect = \"AL_FormatCopy\";\n\n   // The contents of the render target "
    "created by this format token\n   // is provided in $inTex\n   resolveEffect = \"AL_FormatCopy\";\n};\n"
    "@endtsexample\n\n@ingroup GFX\n";

// The type object below is given this id's address, so the id has to live as long as that object
// does.
std::int32_t gTypeRenderFormatTokenRefId = -1;
SimObjectRefConsoleBaseType<RenderFormatToken> gTypeRenderFormatTokenRef(&gTypeRenderFormatTokenRefId,
                                                                         "TypeRenderFormatTokenRef");

/// Colour (1), depth (2) and stencil (4).
constexpr std::uint32_t kFormatTokenClearFlags = 7;
} // namespace

ConcreteClassRep<RenderFormatToken> RenderFormatToken::sClassRep("RenderFormatToken", "TypeRenderFormatToken",
                                                                 &RenderPassStateToken::sClassRep, "",
                                                                 kFormatTokenDoc);

// The descriptor is built on the first call and then shared by later ones. Its parent's descriptor
// is an argument of the construction, so the parent's type exists before this one is built.
const EngineTypeInfo* RenderFormatToken::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<RenderFormatToken, _Private::_ConcreteClassBase<RenderFormatToken>>>
        sType("RenderFormatToken", &EngineExportScope::root(), kFormatTokenDoc,
              RenderPassStateToken::staticGetType());
    return &*sType;
}

const EngineTypeInfo* RenderFormatToken::getType() const
{
    return staticGetType();
}

bool RenderFormatToken::setFormatField(void* object, const char*, const char*)
{
    // The type stores the value; any write asks for a rebuild.
    static_cast<RenderFormatToken*>(object)->mUpdatePending = true;
    return true;
}

namespace
{
/// The post effect the text names, or none.
PostEffect* findEffect(const char* text)
{
    return text && *text ? dynamic_cast<PostEffect*>(Sim::lookupObject(text)) : nullptr;
}

// An absent effect reads as id 0. The text lives in one static buffer shared by both effect
// getters, so a caller must use or copy it before the next call. Sixteen bytes hold the ten digits
// of the largest 32-bit id and the terminator.
const char* effectIdText(PostEffect* effect)
{
    static char sText[16];
    std::snprintf(sText, sizeof(sText), "%u", effect ? effect->getId() : 0u);
    return sText;
}
} // namespace

// Returning false keeps the field's type from storing anything, because the setter has already
// done so. Text that is empty, or that names something other than a post effect, clears the
// effect.
bool RenderFormatToken::setCopyEffectField(void* object, const char*, const char* data)
{
    static_cast<RenderFormatToken*>(object)->mCopyEffect = findEffect(data);
    return false;
}

const char* RenderFormatToken::getCopyEffectField(void* object, const char*)
{
    return effectIdText(static_cast<RenderFormatToken*>(object)->mCopyEffect);
}

bool RenderFormatToken::setResolveEffectField(void* object, const char*, const char* data)
{
    static_cast<RenderFormatToken*>(object)->mResolveEffect = findEffect(data);
    return false;
}

const char* RenderFormatToken::getResolveEffectField(void* object, const char*)
{
    return effectIdText(static_cast<RenderFormatToken*>(object)->mResolveEffect);
}

void RenderFormatToken::registerFields()
{
    using M = RenderFormatToken;
    // The offset tells the type where to store the value, while the setter only marks the targets
    // for rebuilding. A format set from script therefore takes effect at the next switch in, not
    // at once.
    addGuardedField("format", TypeGFXFormat, fieldOffset(&M::mFormat), &setFormatField, nullptr,
                    "Sets the color buffer format for this token.");
    addGuardedField("depthFormat", TypeGFXFormat, fieldOffset(&M::mDepthFormat), &setFormatField, nullptr,
                    "Sets the depth/stencil buffer format for this token.");
    // Both effect fields point at the same placeholder slot. The real pointers are reached through
    // the setters and getters alone, so the slot's offset must not be taken for that of the effect
    // itself.
    addGuardedField(
        "copyEffect", ConcreteClassRep<PostEffect>::getTypeId(), fieldOffset(&M::mEffectFieldSlot),
        &setCopyEffectField, &getCopyEffectField,
        "This PostEffect will be run when the render target is changed to the format specified by "
        "this token. It is used to copy/format data into the token rendertarget");
    addGuardedField("resolveEffect", ConcreteClassRep<PostEffect>::getTypeId(),
                    fieldOffset(&M::mEffectFieldSlot), &setResolveEffectField, &getResolveEffectField,
                    "This PostEffect will be run when the render target is changed back to the format active "
                    "prior to this token. It is used to copy/format data from the token rendertarget to the "
                    "backbuffer.");
    // This field has no setter. The level is read when a texture is allocated, so writing it does
    // not by itself ask for new targets.
    addTypedField("aaLevel", TypeS32, fieldOffset(&M::mAALevel),
                  "Anti-ailiasing level for the this token. 0 disables, -1 uses adapter default.");
    Parent::registerFields();
}

RenderFormatToken::RenderFormatToken()
{
    // Both subscriptions carry a raw pointer to this token, so the destructor has to remove them.
    GFXDevice::getDeviceEventSignal().subscribe(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&RenderFormatToken::onDeviceEvent>(this), 0.5f);
    GFXTextureManager::getEventSignal().subscribe(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&RenderFormatToken::onTextureEvent>(this),
        0.5f);
}

RenderFormatToken::~RenderFormatToken()
{
    // A delegate built from the same method and object matches the one subscribed in the
    // constructor. Removal comes before the textures are released, so no event can reach a token
    // that is half taken down.
    GFXDevice::getDeviceEventSignal().removeDelegate(
        GFXDevice::DeviceEventSignal::DelegateSig::fromMethod<&RenderFormatToken::onDeviceEvent>(this));
    GFXTextureManager::getEventSignal().removeDelegate(
        GFXTextureManager::EventSignal::DelegateSig::fromMethod<&RenderFormatToken::onTextureEvent>(this));
    teardownTargets();
    mStoredPassDepth.free();
}

bool RenderFormatToken::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (!getName().isNull())
        (void)mNamedTarget.registerName(String(getName().c_str()));
    // Readers of the published colour texture get clamped, unfiltered samples: one texel for one
    // pixel, with nothing wrapping round at the edges.
    GFXSamplerStateSpec sampler;
    sampler.addressModeU = GFXAddressClamp;
    sampler.addressModeV = GFXAddressClamp;
    sampler.addressModeW = GFXAddressClamp;
    sampler.magFilter = GFXTextureFilterPoint;
    sampler.minFilter = GFXTextureFilterPoint;
    sampler.mipFilter = GFXTextureFilterPoint;
    mNamedTarget.setSamplerState(sampler);
    return true;
}

void RenderFormatToken::onRemove()
{
    // This withdraws only what the named target publishes and holds. The token's own texture
    // handles stay until the destructor or a texture event releases them.
    mNamedTarget.unregisterName();
    mNamedTarget.releaseTextures();
    Parent::onRemove();
}

bool RenderFormatToken::onDeviceEvent(GFXDevice::GFXDeviceEventType event)
{
    // With a chain length of 1 this gives (0 + 1) % 1 = 0, so the index stays at 0. It would
    // rotate only with a longer chain.
    if (event == GFXDevice::deStartOfFrame)
        mTargetIndex = (mTargetIndex + 1) % TargetChainLength;
    return true;
}

void RenderFormatToken::onTextureEvent(GFXTextureManager::GFXTexCallbackCode code)
{
    if (code != GFXTextureManager::GFXZombify)
        return;
    teardownTargets();
    // The flag is needed because mTargetSize still holds the old size. With 1920x1080 remembered
    // and a 1920x1080 target active, _updateTargets would otherwise return early and leave the
    // token without textures.
    mUpdatePending = true;
}

void RenderFormatToken::teardownTargets()
{
    // The named target may hold the colour texture published by the last switch back, so it lets
    // go as well; otherwise that reference would outlive the token's own.
    mNamedTarget.releaseTextures();
    for (std::uint32_t i = 0; i < TargetChainLength; ++i)
    {
        mColorTexture[i].free();
        mDepthTexture[i].free();
        mRenderTarget[i] = nullptr;
    }
}

// ---- The per-frame switch -----------------------------------------------------

void RenderFormatToken::process(const SceneRenderState* state, RenderPassStateBin* callingBin)
{
    // The state alone decides what a call does, not which bin makes it. The first call after a
    // reset switches in, the second switches out, and further calls do nothing until the next
    // reset. A disabled token ignores them all.
    if (mState == TS_Waiting)
        switchIn(state, callingBin);
    else if (mState == TS_Active)
        switchOut(state, callingBin);
}

void RenderFormatToken::reset()
{
    // A pass that never reached the second bin leaves the token switched in:
    // switch back now so the device's target stack stays balanced.
    if (mState == TS_Active)
        switchOut(nullptr, nullptr);
    // After the switch back above, the state is TS_Complete and becomes TS_Waiting here, ready for
    // the next pass. A disabled token stays disabled.
    if (mState != TS_Disabled)
        mState = TS_Waiting;
}

void RenderFormatToken::switchIn(const SceneRenderState* state, RenderPassStateBin* callingBin)
{
    // Without a device the state stays TS_Waiting, so nothing has been pushed that a later call
    // would have to undo.
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    mState = TS_Active;
    mSavedViewport = device->getViewport();
    // The targets do not shrink with the window, so the frame may fill only part of them. The
    // viewport given here records which part.
    mNamedTarget.setViewport(mSavedViewport);
    // This has to run before the push below, because it takes its size from the target that is
    // active at the time.
    _updateTargets();

    GFXTexHandle backBuffer;
    // The copy is made before the token's target becomes current, and only when a copy effect is
    // there to read it.
    if (mCopyEffect)
        if (PostEffectManager* effects = PostEffectManager::get())
            backBuffer = effects->backBufferCopy();

    // This push is matched by the one pop in switchOut. The viewport is set again after the target
    // changes, so drawing keeps to the area the frame was using.
    device->pushActiveRenderTarget();
    device->setActiveRenderTarget(mRenderTarget[mTargetIndex], true);
    device->setViewport(mSavedViewport);
    // Flags 7 = 1 + 2 + 4 clear colour, depth to 1.0 and stencil to 0. Without a copy effect,
    // whatever the bins leave undrawn stays magenta.
    device->clear(kFormatTokenClearFlags, ColorI(255, 0, 255, 255), 1.0f, 0);

    RenderPassManager* pass = callingBin ? callingBin->getRenderPass() : nullptr;
    mReplacedDepthPass = nullptr;
    // The pass's depth is replaced only when the token has a depth texture of its own. Code that
    // asks the pass for its depth while the token is active then gets the one being drawn to.
    if (!mDepthTexture[mTargetIndex].isNull() && pass)
    {
        GFXTexHandle passDepth = pass->getDepthTargetTexture();
        // The default depth marker is not a real texture, so it is not kept in the handle. An
        // empty handle stands for it, and switchOut passes that back to the pass.
        if (passDepth.getPointer() == GFXTextureTarget::defaultDepthStencilMarker())
            mStoredPassDepth.free();
        else
            mStoredPassDepth = passDepth;
        pass->setDepthTargetTexture(mDepthTexture[mTargetIndex]);
        mReplacedDepthPass = pass;
    }

    // The effect draws into the token's target, so it must come after both the push and the clear.
    if (PostEffect* copy = mCopyEffect)
    {
        const RectI viewport = mSavedViewport;
        copy->renderEffect(state, backBuffer, &viewport);
    }
    backBuffer.free();
}

void RenderFormatToken::switchOut(const SceneRenderState* state, RenderPassStateBin*)
{
    GFXDevice* device = GFXDevice::get();
    // The state changes before the device check, so the token stops counting as active even when
    // there is no device to switch back.
    mState = TS_Complete;
    if (!device)
        return;
    // Resolving comes first, so the colour texture holds the finished image before it is published
    // and handed to the resolve effect.
    if (GFXTextureTarget* target = mRenderTarget[mTargetIndex])
        target->resolve();
    device->popActiveRenderTarget();
    mNamedTarget.setTexture(0, mColorTexture[mTargetIndex]);
    device->setViewport(mSavedViewport);
    // The pass whose depth was replaced gets its own back, also when a
    // reset rather than the second bin switches back.
    if (RenderPassManager* pass = mReplacedDepthPass)
    {
        pass->setDepthTargetTexture(mStoredPassDepth);
        mStoredPassDepth.free();
        mReplacedDepthPass = nullptr;
    }
    // By now the earlier target and viewport are back, so this effect draws the token's image into
    // the frame. The local handle keeps the texture alive while the effect runs.
    if (PostEffect* resolve = mResolveEffect)
    {
        GFXTexHandle color = mColorTexture[mTargetIndex];
        const RectI viewport = mSavedViewport;
        resolve->renderEffect(state, color, &viewport);
    }
}

void RenderFormatToken::_updateTargets()
{
    GFXDevice* device = GFXDevice::get();
    GFXTarget* active = device ? device->getActiveRenderTarget() : nullptr;
    if (!active)
        return;
    const Point2I size = active->getSize();
    // Targets grow but do not shrink. With 1920x1080 remembered, a 1280x720 target keeps them and
    // a 1920x1200 one rebuilds them. A pending update rebuilds at any size, smaller ones included.
    if (size.x <= mTargetSize.x && size.y <= mTargetSize.y && !mUpdatePending)
        return;
    mTargetSize = size;
    mUpdatePending = false;
    mTargetIndex = 0;

    StrongRef<GFXTextureTarget>& target = mRenderTarget[mTargetIndex];
    // The target object is kept across rebuilds; only the textures attached to it are replaced.
    if (target.isNull())
        target = device->allocTextureTarget();
    if (target.isNull())
        return;
    const auto width = static_cast<std::uint32_t>(size.x);
    const auto height = static_cast<std::uint32_t>(size.y);
    auto rebuild = [&](GFXTexHandle& texture, GFXFormat format, GFXTexProfile* profile,
                       GFXTextureTarget::RenderSlot slot)
    {
        // GFXFormat_COUNT is the value the formats start with and means that none was chosen, so
        // no texture is made for that slot.
        if (format == GFXFormat_COUNT)
            return;
        // A texture that already matches in format and size is kept, so changing only the depth
        // format leaves the colour texture alone.
        if (!texture.isNull() && texture->getFormat() == format && texture->getWidth() == size.x &&
            texture->getHeight() == size.y)
            return;
        // The old texture is let go before the new one is requested, so this handle does not hold
        // both at once.
        texture.free();
        (void)texture.allocate(width, height, format, profile, "RenderFormatToken", mAALevel);
        target->attachTexture(slot, texture, 0);
    };
    rebuild(mColorTexture[mTargetIndex], mFormat, &GFXDefaultRenderTargetProfile, GFXTextureTarget::Color0);
    rebuild(mDepthTexture[mTargetIndex], mDepthFormat, &GFXDefaultZTargetProfile,
            GFXTextureTarget::DepthStencil);
}

ENGINE_EXPORT_CREATE(RenderFormatToken);
ENGINE_EXPORT_STATIC_GET_TYPE(RenderFormatToken);
