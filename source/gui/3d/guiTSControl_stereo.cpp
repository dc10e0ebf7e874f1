// The stereo GUI overlay of a 3D view: an offscreen canvas's texture drawn
// as a quad just beyond the near plane of each eye.
#include <cmath>

#include "gfx/gfxDevice.h"
#include "gfx/immediatePrim.h"
#include "gui/3d/guiTSControl.h"
#include "gui/core/guiOffscreenCanvas.h"
#include "materials/namedTexTarget.h"

// Stores the texture target of an offscreen canvas and draws it once per eye as an alpha-blended
// quad. setStereoGui only swaps the target; renderStereoGui reads it on entry and touches no
// render state when there is none. The first draw that succeeds leaves a vertex buffer and a state
// block in the control, and later draws reuse both. For each eye the render target, frustum and
// matrices are set before the shared quad is drawn.
void GuiTSCtrl::setStereoGui(GuiOffscreenCanvas* canvas)
{
    if (canvas)
        mStereoTarget = canvas->getTarget();
    else
        mStereoTarget = nullptr;
}

namespace
{
// Blending by source alpha lets the scene show through transparent parts of the GUI. With depth
// test and depth writes off, scene geometry cannot hide the overlay and the overlay leaves the
// depth buffer alone.
GFXStateBlockSpec stereoOverlaySpec()
{
    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    spec.blendOp = GFXBlendOpAdd;
    spec.cullDefined = true;
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = false;
    spec.zWriteEnable = false;
    spec.samplersDefined = true;
    GFXSamplerStateSpec& sampler = spec.samplers[0];
    sampler.addressModeU = GFXAddressClamp;
    sampler.addressModeV = GFXAddressClamp;
    sampler.addressModeW = GFXAddressClamp;
    sampler.magFilter = GFXTextureFilterPoint;
    sampler.minFilter = GFXTextureFilterPoint;
    sampler.mipFilter = GFXTextureFilterPoint;
    sampler.maxAnisotropy = 1;
    sampler.mipLODBias = 0.0f;
    sampler.textureColorOp = GFXTOPModulate;
    sampler.alphaOp = GFXTOPModulate;
    sampler.alphaArg1 = GFXTATexture;
    sampler.alphaArg2 = GFXTADiffuse;
    sampler.alphaArg3 = GFXTACurrent;
    sampler.colorArg1 = GFXTACurrent;
    sampler.colorArg2 = GFXTATexture;
    sampler.colorArg3 = GFXTACurrent;
    sampler.resultArg = GFXTACurrent;
    sampler.textureTransform = GFXTTFDisable;
    return spec;
}
} // namespace

void GuiTSCtrl::renderStereoGui()
{
    GFXDevice* device = GFXDevice::get();
    NamedTexTarget* target = mStereoTarget.getPointer();
    if (!device || !target)
        return;
    const GFXDevice::EyeFovPort* ports = device->getStereoFovPorts();
    const MatrixF* eyeTransforms = device->getStereoEyeTransforms();
    const Point3F* eyeOffsets = device->getStereoEyeOffsets();
    for (std::int32_t eye = 0; eye < 2; ++eye)
    {
        device->activateStereoTarget(eye);

        ViewFrustum frustum = device->getFrustum();
        const float nearDist = frustum.getNearDist();
        const GFXDevice::EyeFovPort& port = ports[eye];
        // Each edge of the near plane is a tangent times the near distance: with nearDist 0.1 and
        // leftTan 1.2, left is -0.12. Left and bottom are negated here, so the port's tangents are
        // taken as positive magnitudes.
        frustum.setExtents(frustum.isOrtho(), -nearDist * port.leftTan, nearDist * port.rightTan,
                           nearDist * port.upTan, -nearDist * port.downTan, nearDist, frustum.getFarDist(),
                           eyeTransforms[eye]);
        device->setFrustum(frustum);

        MatrixF eyeWorld(true);
        eyeWorld.setPosition(eyeOffsets[eye]);
        // The inverse shifts the quad against the eye: an eye offset of 0.03 in x moves it by
        // -0.03. This is what gives the two eyes different images of one quad.
        eyeWorld.inverse();
        device->setWorldMatrix(eyeWorld);
        // With an identity view the camera's own position and turn play no part, so the overlay
        // stays fixed in front of the viewer.
        device->setViewMatrix(MatrixF(true));

        // Built only while there is no buffer, from the frustum of the eye being drawn at that
        // moment.
        if (!mStereoOverlayBuffer)
        {
            const double w = std::fabs(double(frustum.getNearRight()) - double(frustum.getNearLeft()));
            const double h = std::fabs(double(frustum.getNearTop()) - double(frustum.getNearBottom()));
            const double quadWidth = 0.75 * w;
            const double quadHeight = h != 0.0 ? quadWidth * (w / h) : quadWidth;
            // Depth runs along y here. The small step keeps the quad from being clipped by the
            // near plane: nearDist 0.1 puts it at 0.112.
            const float y = static_cast<float>(double(nearDist) + 0.012);
            const float hw = static_cast<float>(quadWidth / 2.0);
            const float hh = static_cast<float>(quadHeight / 2.0);
            // A quad that would not be finite is no overlay at all.
            if (!std::isfinite(hw) || !std::isfinite(hh) || !std::isfinite(y))
                return;
            mStereoOverlayBuffer.allocPosColorTexVertexBuffer(device, 4, StaticBuffer);
            auto* vertices = mStereoOverlayBuffer
                                 ? static_cast<ImmediatePrimVertex*>(mStereoOverlayBuffer->lock(0, 4))
                                 : nullptr;
            if (!vertices)
            {
                // Dropping the buffer makes the next call build it again; kept, it would be drawn
                // with vertices that were never filled in.
                mStereoOverlayBuffer = nullptr;
                return;
            }
            // Strip order: bottom left, bottom right, top left, top right. v is 1 at the bottom
            // and 0 at the top, so changing the order of the corners means moving their texture
            // coordinates with them.
            const float corners[4][4] = {
                {-hw, -hh, 0.0f, 1.0f}, {hw, -hh, 1.0f, 1.0f}, {-hw, hh, 0.0f, 0.0f}, {hw, hh, 1.0f, 0.0f}};
            for (int i = 0; i < 4; ++i)
            {
                vertices[i] = ImmediatePrimVertex();
                vertices[i].x = corners[i][0];
                vertices[i].y = y;
                vertices[i].z = corners[i][1];
                vertices[i].u = corners[i][2];
                vertices[i].v = corners[i][3];
            }
            mStereoOverlayBuffer->unlock();
        }
        if (!mStereoOverlayState)
            mStereoOverlayState = device->acquireStateBlock(stereoOverlaySpec());

        device->bindVertexBuffer(mStereoOverlayBuffer, 0);
        device->setStateBlock(mStereoOverlayState);
        device->bindTexture(0, target->getTexture(0));
        device->useGenericShaders(GFXDevice::GSModColorTexture);
        // Four strip vertices give two triangles, 0-1-2 and 1-2-3.
        device->drawPrimitive(GFXTriangleStrip, 0, 2);
    }
}
