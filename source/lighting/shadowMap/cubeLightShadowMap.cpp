// Cube shadow maps of point lights.
#include "lighting/shadowMap/cubeLightShadowMap.h"

#include "gfx/gfxDevice.h"
#include "gfx/gfxTransformSaver.h"
#include "lighting/shadowMap/pssmLightShadowMap.h"
#include "lighting/shadowMap/singleLightShadowMap.h"
#include "scene/sceneObject.h"
#include "scene/sceneRenderState.h"

namespace
{
/// Look and up vectors of the faces +X, -X, +Y, -Y, +Z, -Z.
const Point3F kCubeFaceLook[GFXCubemap::FaceCount] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
const Point3F kCubeFaceUp[GFXCubemap::FaceCount] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1},
                                                    {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
} // namespace

// The result tells whether the kind matches this map, static or dynamic, not whether a cubemap was
// bound. With null constants or an invalid handle nothing is bound and the result is still true.
bool CubeLightShadowMap::bindTextureStage(std::int32_t kind, LightShaderConstSet* constants)
{
    GFXShaderConstHandle* handle = nullptr;
    if (kind == ShadowMapKind && !mIsDynamic)
        handle = constants ? constants->mShadowMapSC : nullptr;
    else if (kind == DynamicShadowMapKind && mIsDynamic)
        handle = constants ? constants->mDynamicShadowMapSC : nullptr;
    else
        return false;
    GFXDevice* device = GFXDevice::get();
    if (device && handle && handle->isValid() && handle->getSamplerRegister() >= 0)
        device->bindCubemap(static_cast<std::uint32_t>(handle->getSamplerRegister()), mCubemap.getPointer());
    return true;
}

void CubeLightShadowMap::bindShaderParams(GFXShaderConstBuffer* buffer, LightShaderConstSet* constants)
{
    bindCommonShadowParams(*this, buffer, constants);
}

// The cubemap is a member of this class, not of the base, so it is released here. hasTexture is
// false afterwards and the next draw creates the cubemap again.
void CubeLightShadowMap::dropTextures()
{
    LightShadowMap::dropTextures();
    mCubemap = nullptr;
}

void CubeLightShadowMap::drawShadow(RenderPassManager* pass, const SceneRenderState* diffuseState)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mTarget)
        return;
    const std::uint32_t size = pickTextureSize(1);
    if (!mCubemap || size != mTexSize)
    {
        mTexSize = size;
        mCubemap = device->createCubemap();
        if (mCubemap)
            mCubemap->initDynamic(size, GFXFormatR32F);
    }
    // One depth buffer of a face's size serves the six faces in turn; the clear inside the loop
    // resets it for the next face.
    const GFXTexHandle depth = _getDepthTarget(size, size);
    if (!mCubemap || !depth)
        return;

    GFXTransformSaver saver;
    // Despite the name this holds only the world-to-light transform; no projection is multiplied
    // in.
    mWorldToLightProj = mLight->getTransform();
    mWorldToLightProj.inverse();
    // Half extent tan(45 degrees) x 0.1: a 90-degree view per face.
    device->setFrustum(-0.1f, 0.1f, -0.1f, 0.1f, 0.1f, mLight->getRange().x);
    device->pushActiveRenderTarget();
    {
        ShadowDetailScope detail;
        const Point3F position = mLight->getPosition();
        for (std::uint32_t face = 0; face < GFXCubemap::FaceCount; ++face)
        {
            const Point3F& look = kCubeFaceLook[face];
            const Point3F& up = kCubeFaceUp[face];
            // Up x look, not look x up, so the face basis is mirrored, as cubemap faces are
            // left-handed. For +X, (0,1,0) x (1,0,0) gives (0,0,-1).
            Point3F right = mCross(up, look);
            if (right.length() > 0.0001f)
                right.normalize();
            MatrixF camera(true);
            camera.setColumn(0, right);
            camera.setColumn(1, look);
            camera.setColumn(2, up);
            // Only the light's position enters the view. The axes come from the tables, so the
            // faces stay aligned with the world however the light is turned.
            camera.setPosition(position);
            camera.inverse();
            device->setWorldMatrix(camera);

            mTarget->attachCubeFace(GFXTextureTarget::Color0, mCubemap.getPointer(), face);
            mTarget->attachTexture(GFXTextureTarget::DepthStencil, depth.getPointer());
            // The face has to be active before the clear, which then fills it with white: red
            // stays 1.0 wherever no caster is drawn.
            device->setActiveRenderTarget(mTarget);
            // Target, depth and stencil.
            device->clear(7u, ColorI(255, 255, 255, 255), 1.0f, 0);
            renderSceneFromDevice(pass, diffuseState, StaticShapeObjectType | DynamicShapeObjectType);
            // Resolved before the next turn of the loop attaches another face to the same target.
            mTarget->resolve();
        }
    }
    device->popActiveRenderTarget();
}
