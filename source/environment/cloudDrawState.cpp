/*
 * Builds the description afresh on each call and returns it by value; each group of states carries
 * its own Defined flag beside the values it covers.
 */
#include "environment/cloudDrawState.h"

GFXStateBlockSpec cloudDrawStateSpec()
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
    // Wrapping lets texture coordinates outside 0 to 1 repeat the texture instead of stretching
    // its edge.
    spec.samplers[0].addressModeU = GFXAddressWrap;
    spec.samplers[0].addressModeV = GFXAddressWrap;
    spec.samplers[0].addressModeW = GFXAddressWrap;
    spec.samplers[0].magFilter = GFXTextureFilterLinear;
    spec.samplers[0].minFilter = GFXTextureFilterLinear;
    spec.samplers[0].mipFilter = GFXTextureFilterLinear;
    spec.samplers[0].textureColorOp = GFXTOPModulate;
    return spec;
}
