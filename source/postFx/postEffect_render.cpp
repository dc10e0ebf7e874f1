// PostEffect rendering: one full-screen pass with its inputs, target, state
// block and constants, then the effect's members in order.
#include <cmath>

#include "console/runtime/consoleVariables.h"
#include "gfx/gfxAdapter.h"
#include "gfx/gfxStateBlockData.h"
#include "gfx/gfxUtil.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/lightManager.h"
#include "materials/materialManager.h"
#include "materials/shaderConstNames.h"
#include "math/viewFrustum.h"
#include "postFx/postEffect.h"
#include "postFx/postEffectManager.h"
#include "postFx/postEffectVis.h"
#include "scene/sceneManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// The screen quad's vertex: position, texture coordinate, eye ray.
struct PFXVertex
{
    Point3F point;
    Point2F texCoord;
    Point3F wsEyeRay;
};
// Three floats, two floats and three floats make 12 + 8 + 12 = 32 bytes with no padding.
// _buildScreenQuad passes this size as the vertex stride, so a member added here needs a matching
// element in pfxVertexLayout and a new total.
static_assert(sizeof(PFXVertex) == 32, "the quad's layout fixes 32 bytes a vertex");

// Built by the lambda on the first call and kept for the life of the process, so every quad shares
// one layout. The elements must follow the member order of PFXVertex. The last argument tells the
// two texture coordinate sets apart: 0 is the texCoord pair, 1 the eye ray.
GFXVertexLayout* pfxVertexLayout()
{
    static GFXVertexLayout* sLayout = []
    {
        auto* layout = new GFXVertexLayout;
        layout->addElement(GFXSemantic::POSITION, GFXDeclType_Float3, 0);
        layout->addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        layout->addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float3, 1);
        return layout;
    }();
    return sLayout;
}

Point2I textureSize(GFXTextureObject* texture)
{
    // A null texture counts as 0x0. Target sizes are held at 1 or more, so this never equals a
    // wanted size, and the comparisons in _setupTarget then lead to an allocation.
    return texture ? Point2I(texture->getWidth(), texture->getHeight()) : Point2I(0, 0);
}

/// Half a texel where the device samples texel corners, else nothing.
Point2F halfTexel(const Point2I& size)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || device->adapterType() != Direct3D9 || size.x <= 0 || size.y <= 0)
        return Point2F(0.0f, 0.0f);
    // Direct3D 9 places texel centres half a texel away from pixel centres. A 256x128 texture
    // gives (0.5 / 256, 0.5 / 128), about (0.00195, 0.00391).
    return Point2F(0.5f / static_cast<float>(size.x), 0.5f / static_cast<float>(size.y));
}

/// rect scaled by to / from, each product truncated.
RectI scaleRect(const RectI& rect, const Point2I& to, const Point2I& from)
{
    // With no source size there is no ratio to form, so the whole destination is used and the
    // division below cannot be by zero.
    if (from.x <= 0 || from.y <= 0)
        return RectI(0, 0, to.x, to.y);
    // For example, the rectangle (100, 50, 400, 300) taken from 800x600 to 400x300 has both
    // factors at 0.5 and becomes (50, 25, 200, 150). A width of 333 would become 166, not 167.
    const float sx = static_cast<float>(to.x) / static_cast<float>(from.x);
    const float sy = static_cast<float>(to.y) / static_cast<float>(from.y);
    return RectI(static_cast<std::int32_t>(static_cast<float>(rect.point.x) * sx),
                 static_cast<std::int32_t>(static_cast<float>(rect.point.y) * sy),
                 static_cast<std::int32_t>(static_cast<float>(rect.extent.x) * sx),
                 static_cast<std::int32_t>(static_cast<float>(rect.extent.y) * sy));
}

Point2I currentTargetSize()
{
    // Gives 0x0 without a device or an active target. Users must allow for that: scaleRect falls
    // back to the full rectangle, and _setShaderConstants raises its divisors to 1.
    GFXDevice* device = GFXDevice::get();
    GFXTarget* target = device ? device->getActiveRenderTarget() : nullptr;
    return target ? target->getSize() : Point2I(0, 0);
}
} // namespace

// ---- The render ------------------------------------------------------------------------------

void PostEffect::renderEffect(const SceneRenderState* state, GFXTexHandle& inOutTex, const RectI* inViewport)
{
    // Each of these exits leaves inOutTex as the caller passed it and skips the member effects
    // too. A null state never counts as a reflection pass. A one-frame effect draws while
    // mOnThisFrame is up, and the end of this method lowers it.
    if (mSkip || (state && state->isReflectPass() && !mAllowReflectPass) || (mOneFrameOnly && !mOnThisFrame))
        return;
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Macro changes just raise this flag, so several changes between two draws cost one rebuild.
    // The test comes before preProcess: a macro changed in that callback is built in at the next
    // call.
    if (mNeedsShaderRebuild)
    {
        _rebuildShader();
        if (!mIsValid)
        {
            _releaseTargets(true);
            return;
        }
    }
    if (!mIsValid)
        return;

    // The script callback may delete this effect. The weak pointer turns null in that case, and no
    // member may be read after it has.
    SimObjectPtr<PostEffect> self(this);
    preProcess();
    if (!self)
        return;

    // Raised once preProcess has returned and lowered on both ways out of the block below, the
    // failed target included, so the member effects run with it down.
    mRendering = true;
    {
        GFXTransformGuard saved;
        // Inputs come before the target because _setupTarget takes its size from the texture in
        // slot 0 and may take its viewport from the named target found there. They also have to
        // read the device's viewport while the caller's target is still active.
        for (std::uint32_t slot = 0; slot < NumTextures; ++slot)
            _bindInputTexture(slot, inOutTex, inViewport);
        _bindStateBlock(state);
        _resetTransforms();

        bool clearTarget = false;
        _setupTarget(state, &clearTarget);
        // Nothing is drawn and the members are not rendered. The caller's handle is emptied, so a
        // following effect that reads "$inTex" gets a null texture instead of the output of an
        // earlier pass.
        if (mTargetFailed)
        {
            mRendering = false;
            inOutTex.free();
            return;
        }

        // False when the pass draws straight into whichever target is active. A depth target alone
        // is enough to make it true.
        const bool ownTarget = !mTargetTex.isNull() || !mTargetDepthStencil.isNull();
        if (ownTarget && !mTarget.isNull())
        {
            // Size and viewport are read before the switch, since the scaling further down needs
            // the values of the target being left.
            GFXTarget* previous = device->getActiveRenderTarget();
            const Point2I previousSize = previous ? previous->getSize() : Point2I(0, 0);
            const RectI previousViewport = device->getViewport();
            device->pushActiveRenderTarget();
            mTarget->attachTexture(GFXTextureTarget::Color0, mTargetTex);
            // An own depth buffer comes first. Without one, the default depth buffer is attached
            // if the colour texture has the size of the previous target, because colour and depth
            // surfaces have to fit each other. With any other size the slot is set to null, as
            // mTarget is reused and may carry an attachment from an earlier draw.
            if (!mTargetDepthStencil.isNull())
                mTarget->attachTexture(GFXTextureTarget::DepthStencil, mTargetDepthStencil);
            else if (textureSize(mTargetTex) == previousSize)
                mTarget->attachTexture(GFXTextureTarget::DepthStencil,
                                       GFXTextureTarget::defaultDepthStencilMarker());
            else
                mTarget->attachTexture(GFXTextureTarget::DepthStencil, nullptr);
            device->setActiveRenderTarget(mTarget, false);

            // The whole target unless a rule below applies. A registered target uses the viewport
            // that _setupTarget stored for it. Otherwise the previous viewport is scaled: (0, 0,
            // 400, 600) on an 800x600 target becomes (0, 0, 200, 300) on a 400x300 one.
            // _targetViewport cannot serve here, because it asks the device for the active target,
            // which by now is mTarget.
            const Point2I size = mTarget->getSize();
            RectI viewport(0, 0, size.x, size.y);
            if (mNamedTarget.isRegistered())
                viewport = mNamedTarget.getViewport();
            else if (mTargetViewport == PFXTargetViewport_GFXViewport)
                viewport = scaleRect(previousViewport, size, previousSize);
            else if (mTargetViewport == PFXTargetViewport_NamedInTexture0 && mActiveNamedTarget[0] &&
                     mActiveNamedTarget[0]->getTexture(0))
                viewport = scaleRect(mActiveNamedTarget[0]->getViewport(), size,
                                     textureSize(mActiveNamedTarget[0]->getTexture(0)));
            device->setViewport(viewport);
        }

        // Runs after the target switch, so it clears the surface about to be drawn on. If the
        // effect has no target of its own, that is the caller's.
        if (clearTarget)
        {
            // Adding 0.5 before the fraction is dropped rounds to the nearest step: a channel of
            // 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, kept as 255.
            auto channel = [](float value)
            { return static_cast<std::uint8_t>(truncatedChannelBits(value * 255.0 + 0.5, 8)); };
            device->clear(1,
                          ColorI(channel(mTargetClearColor.red), channel(mTargetClearColor.green),
                                 channel(mTargetClearColor.blue), channel(mTargetClearColor.alpha)),
                          1.0f, 0);
        }

        if (mShader)
        {
            // The constants are written after the target and viewport are in place, because
            // several of them are computed from both, and before the buffer is handed to the
            // device for the draw.
            device->bindShader(mShader);
            _setShaderConstants(state);
            device->setShaderConstBuffer(mShaderConstBuffer);
        }
        else
            device->unbindShaders();

        // The eye rays need a frustum even when no scene is being rendered. Without a state a
        // fixed one at the identity transform is used, with near distance 0.1 and far distance 1.
        ViewFrustum frustum;
        if (state)
            frustum = state->getCameraFrustum();
        else
            frustum.setExtents(false, -1.0f, 1.0f, 1.0f, -1.0f, 0.1f, 1.0f, MatrixF(true));
        GFXVertexBufferRef vb;
        _buildScreenQuad(frustum, vb);
        if (!vb.isNull())
        {
            device->bindVertexBuffer(vb);
            // Four corners drawn as a fan give the triangles 0-1-2 and 0-2-3, which together cover
            // the viewport.
            device->drawPrimitive(GFXTriangleFan, 0, 2);
        }
        // Has to come before mTargetTex is released below: the visualiser shows the output and
        // inputs of this draw, and here the effect still holds them.
        PostEffectVis::onEffectRendered(this);

        // The target is resolved before the previous one comes back. In the other branch the pass
        // has changed the active target itself, so a copy of the back buffer taken earlier no
        // longer matches it and is dropped.
        if (ownTarget && !mTarget.isNull())
        {
            mTarget->resolve();
            device->popActiveRenderTarget();
        }
        else if (PostEffectManager* manager = PostEffectManager::get())
            manager->discardBackBufferCopy();

        // The output becomes the input of the next effect in the chain. It is null when the pass
        // drew into the caller's target. Without a registered name the effect gives up its own
        // handle, so inOutTex carries the texture on and the next draw allocates again.
        inOutTex = mTargetTex;
        if (!mNamedTarget.isRegistered())
            mTargetTex.free();
    }
    mRendering = false;

    for (std::uint32_t i = 0; i < size(); ++i)
    {
        if (!self)
            return;
        if (i >= size())
            break;
        // Members that are not post effects are passed over. Each child gets the texture left by
        // the one before it, and a null viewport, so its "$inTex" covers the whole texture.
        if (auto* child = dynamic_cast<PostEffect*>(at(i)))
            child->renderEffect(state, inOutTex, nullptr);
    }
    // Reached after a completed pass. A draw that returned early, for example on a failed target,
    // leaves the flag up and the effect still due.
    if (self && mOneFrameOnly)
        mOnThisFrame = false;
}

void PostEffect::_bindInputTexture(std::uint32_t slot, const GFXTexHandle& inOutTex, const RectI* inViewport)
{
    GFXDevice* device = GFXDevice::get();
    // The slot's name decides the source: "$inTex" is the texture handed along the chain,
    // "$backBuffer" the manager's copy, "#name" a named target, and everything else the texture
    // loaded for the slot. The first two are compared without regard to case.
    const String& entry = mTexFilename[slot];
    // The starting value is the device's viewport. It stands for "$backBuffer" and for sources
    // that turn out to be missing.
    RectI viewport = device->getViewport();
    GFXTexHandle texture;
    NamedTexTarget* named = nullptr;

    if (entry.equal("$inTex", String::NoCase))
    {
        texture = inOutTex;
        // A viewport given by the caller wins over the texture's size, for input that fills just a
        // part of its texture.
        if (inViewport)
            viewport = *inViewport;
        else if (!texture.isNull())
            viewport = RectI(0, 0, texture->getWidth(), texture->getHeight());
    }
    else if (entry.equal("$backBuffer", String::NoCase))
    {
        if (PostEffectManager* manager = PostEffectManager::get())
            texture = manager->backBufferCopy();
    }
    else if (entry.isEmpty() || !entry.startsWith("#"))
    {
        // Also reached by a name that starts with "$" but is neither of the two above. setTexture
        // loads no file for such a name.
        texture = mTextures[slot];
        if (!texture.isNull())
            viewport = RectI(0, 0, texture->getWidth(), texture->getHeight());
    }
    else if ((named = NamedTexTarget::lookup(entry.substr(1))))
    {
        // The lookup uses the name without its mark, so "#glow" finds the target "glow". The
        // target's own viewport is taken, not the texture's size, since the image may cover a part
        // of the texture.
        texture = named->getTexture(0);
        viewport = named->getViewport();
    }

    // All three records are written even when nothing was found, so no value from an earlier draw
    // survives. _setupTarget, _targetViewport and _setShaderConstants read them later in the same
    // pass.
    mActiveTextures[slot] = texture;
    mActiveNamedTarget[slot] = named;
    mActiveTextureViewport[slot] = viewport;
    if (!texture.isNull())
        device->bindTexture(slot, texture);
}

void PostEffect::_bindStateBlock(const SceneRenderState*)
{
    GFXDevice* device = GFXDevice::get();
    // Built on first use from the script's state block data, or from the default description
    // without any, and then kept. A later change of the data shows once mStateBlock has been
    // emptied.
    if (mStateBlock.isNull())
    {
        GFXStateBlockSpec spec;
        if (mStateBlockData)
            spec = mStateBlockData->getState();
        mStateBlock = device->acquireStateBlock(spec);
    }
    device->setStateBlock(mStateBlock);
}

void PostEffect::_resetTransforms()
{
    GFXDevice* device = GFXDevice::get();
    // The quad's corners are already given from -1 to 1, so identity matrices leave them where
    // they are.
    device->setWorldMatrix(MatrixF(true));
    device->setProjectionMatrix(MatrixF(true));
}

RectI PostEffect::_targetViewport(const Point2I& targetSize) const
{
    // Reads the device's live viewport and target, so it must be called before the effect's own
    // target becomes active, as _setupTarget does. If slot 0 has no named target with a texture,
    // the named mode falls through to the whole target.
    GFXDevice* device = GFXDevice::get();
    if (mTargetViewport == PFXTargetViewport_GFXViewport)
        return scaleRect(device->getViewport(), targetSize, currentTargetSize());
    if (mTargetViewport == PFXTargetViewport_NamedInTexture0 && mActiveNamedTarget[0] &&
        mActiveNamedTarget[0]->getTexture(0))
        return scaleRect(mActiveNamedTarget[0]->getViewport(), targetSize,
                         textureSize(mActiveNamedTarget[0]->getTexture(0)));
    return RectI(0, 0, targetSize.x, targetSize.y);
}

void PostEffect::_setupTarget(const SceneRenderState*, bool* clearTarget)
{
    GFXDevice* device = GFXDevice::get();
    auto sizeOf = [&]
    {
        // A target size of 0x0 asks for a size derived from the first input, or from the active
        // target without one: 1920x1080 at scale 0.5 gives 960x540. If just one side is 0 no
        // scaling takes place, so 256x0 becomes 256x1.
        Point2I size = mTargetSize;
        if (size.x == 0 && size.y == 0)
        {
            const Point2I base =
                mActiveTextures[0].isNull() ? currentTargetSize() : textureSize(mActiveTextures[0]);
            // The scale is a script field: a size no integer holds is held
            // at the integers' end and refused by the allocation.
            size.x = saturatedInt32(static_cast<float>(base.x) * mTargetScale.x);
            size.y = saturatedInt32(static_cast<float>(base.y) * mTargetScale.y);
        }
        size.x = std::max(size.x, 1);
        size.y = std::max(size.y, 1);
        return size;
    };

    mTargetFailed = false;
    // With neither a registered name nor "$outTex" the effect owns no colour texture and draws
    // into the active target.
    if (!mNamedTarget.isRegistered() && !mTargetName.equal("$outTex", String::NoCase))
        mTargetTex.free();
    else
    {
        const Point2I size = sizeOf();
        // A registered target gets a new texture at each call, even at an unchanged size. Clearing
        // on creation therefore happens at each of its draws.
        if (mNamedTarget.isRegistered() || mTargetTex.isNull() || textureSize(mTargetTex) != size)
        {
            mTargetTex.free();
            if (!mTargetTex.allocate(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y),
                                     mTargetFormat, &PostFxTargetProfile, "PostEffect::_setupTarget"))
            {
                // The texture manager said why; drawing into the caller's
                // target instead would overwrite what it holds.
                mTargetTex.free();
                mTargetFailed = true;
                return;
            }
            if (mTargetClear == PFXTargetClear_OnCreate)
                *clearTarget = true;
            // Stored now, while the caller's target is still active and its viewport can be scaled
            // to the new size. renderEffect reads it back for registered targets.
            mNamedTarget.setViewport(_targetViewport(size));
        }
    }

    if (mNamedDepthTarget.isRegistered())
    {
        const Point2I size = sizeOf();
        // Unlike the colour texture, the depth buffer is kept from draw to draw while its size
        // stays the same. A failed allocation leaves it null, which counts as 0x0 and is tried
        // again next time. It does not raise mTargetFailed, so the pass goes on.
        if (textureSize(mTargetDepthStencil) != size)
        {
            mTargetDepthStencil.free();
            if (!mTargetDepthStencil.allocate(static_cast<std::uint32_t>(size.x),
                                              static_cast<std::uint32_t>(size.y), GFXFormatD24S8,
                                              &GFXDefaultZTargetProfile, "PostEffect::_setupTarget"))
                mTargetDepthStencil.free();
            if (mTargetClear == PFXTargetClear_OnCreate)
                *clearTarget = true;
            mNamedDepthTarget.setViewport(_targetViewport(size));
        }
    }
    else
        mTargetDepthStencil.free();

    // Applies to whichever target ends up active, the caller's included.
    if (mTargetClear == PFXTargetClear_OnDraw)
        *clearTarget = true;
    // The target object is made once and reused; renderEffect attaches the current textures to it
    // at each draw.
    if (mTarget.isNull() && (!mTargetTex.isNull() || !mTargetDepthStencil.isNull()))
        mTarget = device->allocTextureTarget();
}

// ---- Constants -------------------------------------------------------------------------------

void PostEffect::_setupConstants(const SceneRenderState*)
{
    // Runs whenever mShaderConstBuffer is empty, so the handles below are looked up once per
    // buffer and not at each draw. Emptying the buffer is what makes a new shader's handles be
    // fetched.
    mShaderConstBuffer = mShader->allocConstBuffer();
    auto find = [this](const char* name) { return mShader->getShaderConstHandle(String(name)); };
    EngineConsts& c = mConsts;
    c.targetSize = find("$targetSize");
    c.oneOverTargetSize = find("$oneOverTargetSize");
    for (std::uint32_t i = 0; i < NumTextures; ++i)
    {
        // One pair per input slot: slot 0 gives "$texSize0" and "$rtParams0", slot 1 "$texSize1"
        // and "$rtParams1".
        c.texSize[i] = mShader->getShaderConstHandle(String::format("$texSize%u", i));
        c.rtParams[i] = mShader->getShaderConstHandle(String::format("$rtParams%u", i));
    }
    c.targetViewport = find("$targetViewport");
    c.fogData = mShader->getShaderConstHandle(ShaderConstNames::fogData);
    c.fogColor = mShader->getShaderConstHandle(ShaderConstNames::fogColor);
    c.eyePosWorld = mShader->getShaderConstHandle(ShaderConstNames::eyePosWorld);
    c.nearFar = find("$nearFar");
    c.invNearFar = find("$invNearFar");
    c.worldToScreenScale = find("$worldToScreenScale");
    c.matWorldToScreen = find("$matWorldToScreen");
    c.matScreenToWorld = find("$matScreenToWorld");
    c.matPrevScreenToWorld = find("$matPrevScreenToWorld");
    c.projectionOffset = find("$projectionOffset");
    c.waterColor = find("$waterColor");
    c.ambientColor = find("$ambientColor");
    c.waterFogData = find("$waterFogData");
    c.waterFogPlane = find("$waterFogPlane");
    c.waterDepthGradMax = find("$waterDepthGradMax");
    c.screenSunPos = find("$screenSunPos");
    c.lightDirection = find("$lightDirection");
    c.camForward = find("$camForward");
    c.accumTime = find("$accumTime");
    c.deltaTime = find("$deltaTime");
    c.invCameraMat = find("$invCameraMat");
}

void PostEffect::_setShaderConstants(const SceneRenderState* state)
{
    if (mShaderConstBuffer.isNull())
        _setupConstants(state);
    GFXShaderConstBuffer* buffer = mShaderConstBuffer;
    if (!buffer)
        return;
    GFXDevice* device = GFXDevice::get();
    // A shader seldom declares all of these names. Testing the handle first skips both the write
    // and the work of computing values the shader does not use.
    auto valid = [](GFXShaderConstHandle* handle) { return handle && handle->isValid(); };
    const EngineConsts& c = mConsts;

    const Point2I target = currentTargetSize();
    // Raised to at least 1 because they are used as divisors. A 1920x1080 target gives about
    // (0.00052, 0.00093) for the reciprocal size, while "$targetSize" gets the unraised values.
    const float targetW = static_cast<float>(std::max(target.x, 1));
    const float targetH = static_cast<float>(std::max(target.y, 1));
    if (valid(c.targetSize))
        buffer->set(c.targetSize, Point2F(static_cast<float>(target.x), static_cast<float>(target.y)));
    if (valid(c.oneOverTargetSize))
        buffer->set(c.oneOverTargetSize, Point2F(1.0f / targetW, 1.0f / targetH));

    for (std::uint32_t i = 0; i < NumTextures; ++i)
    {
        GFXTextureObject* texture = mActiveTextures[i];
        if (texture && valid(c.texSize[i]))
            buffer->set(c.texSize[i], Point2F(static_cast<float>(texture->getWidth()),
                                              static_cast<float>(texture->getHeight())));
        if (!valid(c.rtParams[i]))
            continue;
        if (!texture || texture->getWidth() <= 0 || texture->getHeight() <= 0)
        {
            // Without a usable texture there is no size to divide by, so the shader gets ones.
            buffer->set(c.rtParams[i], Point4F(1.0f, 1.0f, 1.0f, 1.0f));
            continue;
        }
        // Offset and scale that take coordinates from 0 to 1 into the used part of the texture. A
        // viewport of (256, 0, 512, 512) in a 1024x512 texture gives offset (0.25, 0) and scale
        // (0.5, 1), before the half texel.
        const RectI& vp = mActiveTextureViewport[i];
        const float w = static_cast<float>(texture->getWidth());
        const float h = static_cast<float>(texture->getHeight());
        const Point2F half = halfTexel(textureSize(texture));
        buffer->set(c.rtParams[i],
                    Point4F(static_cast<float>(vp.point.x) / w + half.x,
                            static_cast<float>(vp.point.y) / h + half.y, static_cast<float>(vp.extent.x) / w,
                            static_cast<float>(vp.extent.y) / h));
    }

    if (valid(c.targetViewport))
    {
        // Two corners as fractions of the target, not a corner and an extent, each moved inwards
        // by half a texel. The viewport (0, 0, 960, 540) on 1920x1080 gives (0, 0, 0.5, 0.5).
        // renderEffect has already set the viewport read here.
        const RectI& vp = device->getViewport();
        const Point2F half = halfTexel(target);
        const float x = static_cast<float>(vp.point.x) / targetW;
        const float y = static_cast<float>(vp.point.y) / targetH;
        buffer->set(c.targetViewport,
                    Point4F(x + half.x, y + half.y, x + static_cast<float>(vp.extent.x) / targetW - half.x,
                            y + static_cast<float>(vp.extent.y) / targetH - half.y));
    }

    // These matrices come from the manager's record of the frame and not from the scene state, so
    // they are written even when state is null.
    if (PostEffectManager* manager = PostEffectManager::get())
    {
        const PostEffectManager::FrameMatrices& frame = manager->getFrameMatrices();
        MatrixF screenToWorld;
        screenToWorld.mul(frame.cameraToScreen, frame.worldToCamera);
        if (valid(c.matWorldToScreen))
        {
            MatrixF inverse = screenToWorld;
            (void)inverse.invertGeneral();
            inverse.transpose();
            buffer->set(c.matWorldToScreen, inverse, c.matWorldToScreen->getType());
        }
        if (valid(c.matScreenToWorld))
        {
            MatrixF transposed = screenToWorld;
            transposed.transpose();
            buffer->set(c.matScreenToWorld, transposed, c.matScreenToWorld->getType());
        }
        if (valid(c.matPrevScreenToWorld))
        {
            const PostEffectManager::FrameMatrices& prev = manager->getPrevFrameMatrices();
            MatrixF previous;
            previous.mul(prev.cameraToScreen, prev.worldToCamera);
            previous.transpose();
            buffer->set(c.matPrevScreenToWorld, previous, GFXSCT_Float4x4);
        }
    }

    if (MaterialManager* materials = MaterialManager::get())
    {
        if (valid(c.accumTime))
            buffer->set(c.accumTime, materials->getTotalTime());
        if (valid(c.deltaTime))
            buffer->set(c.deltaTime, materials->getDeltaTime());
    }

    if (state)
    {
        const ViewFrustum& frustum = state->getCameraFrustum();
        const float nearDist = frustum.getNearDist();
        const float farDist = frustum.getFarDist();
        const MatrixF& camera = state->getCameraTransform();
        if (SceneManager* scene = state->getSceneManager())
        {
            const FogData& fog = scene->getFogData();
            const float height = fog.atmosphereHeight;
            // A height of practically zero gives 0, where dividing would give a huge or infinite
            // value. A height of 200 gives 0.005.
            const float inverseHeight = (height > -0.000001f && height < 0.000001f) ? 0.0f : 1.0f / height;
            if (valid(c.fogData))
                buffer->set(c.fogData, Point3F(fog.density, fog.densityOffset, inverseHeight));
            if (valid(c.fogColor))
                buffer->set(c.fogColor, fog.color);
            const WaterFogData& water = scene->getWaterFogData();
            // The water colour is stored in steps of 0 to 255 and goes to the shader as 0 to 1, so
            // 51 becomes 0.2.
            if (valid(c.waterColor))
                buffer->set(c.waterColor, ColorF(static_cast<float>(water.color.red) / 255.0f,
                                                 static_cast<float>(water.color.green) / 255.0f,
                                                 static_cast<float>(water.color.blue) / 255.0f,
                                                 static_cast<float>(water.color.alpha) / 255.0f));
            if (valid(c.waterFogData))
                buffer->set(c.waterFogData,
                            Point4F(water.density, water.densityOffset, water.wetDepth, water.wetDarkening));
            if (valid(c.waterFogPlane))
                buffer->set(c.waterFogPlane, water.plane);
            if (valid(c.waterDepthGradMax))
                buffer->set(c.waterDepthGradMax, water.depthGradMax);
        }
        if (valid(c.eyePosWorld))
            buffer->set(c.eyePosWorld, camera.getPosition());
        if (valid(c.nearFar))
            buffer->set(c.nearFar, Point2F(nearDist, farDist));
        // Near 0.1 and far 1000 give (10, 0.001), which lets a shader multiply where it would have
        // to divide.
        if (valid(c.invNearFar))
            buffer->set(c.invNearFar, Point2F(1.0f / nearDist, 1.0f / farDist));
        if (valid(c.worldToScreenScale))
            buffer->set(c.worldToScreenScale, state->getWorldToScreenScale());
        if (valid(c.projectionOffset))
            buffer->set(c.projectionOffset, frustum.getProjectionOffset());
        if (valid(c.ambientColor))
        {
            const ColorF& ambient = state->getAmbientLightColor();
            buffer->set(c.ambientColor, Point3F(ambient.red, ambient.green, ambient.blue));
        }
        if (valid(c.camForward))
            buffer->set(c.camForward, camera.getColumn3F(1));
        if (valid(c.invCameraMat))
        {
            MatrixF inverse = camera;
            inverse.affineInverse();
            buffer->set(c.invCameraMat, inverse, c.invCameraMat->getType());
        }
        if (valid(c.lightDirection) || valid(c.screenSunPos))
        {
            // The sun is searched for when the shader uses at least one of the two constants.
            // Without an active light manager or a sun, neither is written.
            LightManager* lights = LightManager::findActive();
            LightInfo* sun = lights ? lights->getSpecialLight(LightManager::slSunLightType, true) : nullptr;
            if (sun)
            {
                const Point3F direction = sun->getTransform().getColumn3F(1);
                if (valid(c.lightDirection))
                    buffer->set(c.lightDirection, direction);
                if (valid(c.screenSunPos))
                {
                    // Removing the position leaves the camera's rotation alone, so the projected
                    // point depends on the sun's direction and not on where the camera stands.
                    MatrixF view = camera;
                    view.affineInverse();
                    view.setPosition(Point3F(0.0f, 0.0f, 0.0f));
                    MatrixF projection;
                    frustum.getProjectionMatrix(projection);
                    MatrixF viewProjection;
                    viewProjection.mul(projection, view);
                    const Point3F far = direction * 6378000.0f;
                    Point4F clip;
                    viewProjection.mul(Point4F(far.x, far.y, far.z, 1.0f), clip);
                    // Keeps the perspective division below from dividing by zero.
                    const float w = clip.w != 0.0f ? clip.w : 1.0f;
                    const RectI& vp = device->getViewport();
                    const float width = static_cast<float>(std::max(vp.extent.x, 1));
                    const float height = static_cast<float>(std::max(vp.extent.y, 1));
                    // From -1..1 to pixels: clip.x / w = 0.5 in a viewport 1920 wide gives 1.5 *
                    // 0.5 * 1920 = 1440 pixels from its left edge. Y is turned round because
                    // pixels count downwards. The write below takes the viewport out again, so the
                    // shader gets fractions, here 0.75; a point off the screen lies outside 0 to
                    // 1.
                    const float screenX = (clip.x / w + 1.0f) * 0.5f * width + static_cast<float>(vp.point.x);
                    const float screenY =
                        (1.0f - clip.y / w) * 0.5f * height + static_cast<float>(vp.point.y);
                    buffer->set(c.screenSunPos, Point2F((screenX - static_cast<float>(vp.point.x)) / width,
                                                        (screenY - static_cast<float>(vp.point.y)) / height));
                }
            }
        }
    }

    // A changed key means the shader was loaded anew. The script's constants are written just when
    // dirty, so all of them have to be marked before the loop below.
    if (mShader->getReloadKey() != mShaderReloadKey)
    {
        mShaderReloadKey = mShader->getReloadKey();
        markScriptConstsDirty();
    }
    if (state)
    {
        // Set before the callback, so that a script's setShaderConsts can read this frame's
        // distances.
        Con::setVariableFloat("$Param::NearDist", state->getCameraFrustum().getNearDist());
        Con::setVariableFloat("$Param::FarDist", state->getCameraFrustum().getFarDist());
    }

    // The callback runs script, which may delete the effect or cause the constant buffer to be
    // dropped, so both are tested before the loop touches them. The loop comes after it so that
    // values set in the callback reach this very draw.
    SimObjectPtr<PostEffect> self(this);
    setShaderConsts();
    if (!self || mShaderConstBuffer.isNull())
        return;
    for (auto& [name, constant] : mShaderConsts)
    {
        (void)name;
        constant.applyTo(mShaderConstBuffer);
    }
}

// ---- The screen quad -------------------------------------------------------------------------

void PostEffect::_buildScreenQuad(ViewFrustum& frustum, GFXVertexBufferRef& vb)
{
    // Filled anew at each draw, because the eye rays follow the camera.
    vb.set(GFXDevice::get(), 4, pfxVertexLayout(), sizeof(PFXVertex), VolatileBuffer);
    if (vb.isNull())
        return;
    frustum.update();
    Point3F eye = frustum.getPosition();
    const Point2F offset = frustum.getProjectionOffset();
    if (offset.x != 0.0f || offset.y != 0.0f)
    {
        const Point3F right = frustum.getTransform().getColumn3F(0);
        // An off-centre projection moves the ray origin along the camera's right axis, by an
        // amount measured at the far plane. An offset of 0.05 with near right 0.1, near distance
        // 0.1 and far distance 1000 moves it by 0.05 * 1 * 1000 = 50 units.
        eye += right * (offset.x * frustum.getNearRight() / frustum.getNearDist() * frustum.getFarDist());
    }
    auto* vertices = static_cast<PFXVertex*>(vb->lock(0, 4));
    if (!vertices)
        return;
    // Each ray runs from the eye to the far-plane corner behind its vertex, so a shader can scale
    // the interpolated ray by a depth of 0 to 1 to get a position relative to the eye. Texture row
    // 0 is the top, which is why y = -1 goes with v = 1. The corners go round the edge in the
    // order the fan in renderEffect needs.
    vertices[0] = {Point3F(-1.0f, -1.0f, 0.0f), Point2F(0.0f, 1.0f),
                   frustum.getPoint(ViewFrustum::FarBottomLeft) - eye};
    vertices[1] = {Point3F(-1.0f, 1.0f, 0.0f), Point2F(0.0f, 0.0f),
                   frustum.getPoint(ViewFrustum::FarTopLeft) - eye};
    vertices[2] = {Point3F(1.0f, 1.0f, 0.0f), Point2F(1.0f, 0.0f),
                   frustum.getPoint(ViewFrustum::FarTopRight) - eye};
    vertices[3] = {Point3F(1.0f, -1.0f, 0.0f), Point2F(1.0f, 1.0f),
                   frustum.getPoint(ViewFrustum::FarBottomRight) - eye};
    vb->unlock();
}
