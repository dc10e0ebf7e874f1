// A state block on Direct3D 9: activation sends only the render, stage and
// sampler states that differ from the block current before.
//
// Contract: main thread only. The block is immutable; the Direct3D device
// and the graphics device must outlive it. Direct3D results are not checked:
// a refused state leaves the card as it was and the next block resends it.
#pragma once

#include <cstdint>

#include "gfx/gfxStateBlock.h"
#include "shim/d3d9/d3d9.h"

class GFXD3D9Device;

class GFXD3D9StateBlock : public GFXStateBlock
{
public:
    /// device answers the sampler count and the colour byte order.
    GFXD3D9StateBlock(const GFXStateBlockSpec& spec, IDirect3DDevice9* d3dDevice, GFXD3D9Device* device);

    /// Sends the states that differ from previous; every state when
    /// previous is null.
    void activate(const GFXD3D9StateBlock* previous);

    std::uint32_t colorWriteMask() const { return mColorWriteMask; }

private:
    /// The texture factor as a Direct3D colour in the device's byte order.
    std::uint32_t packedTextureFactor() const;

    IDirect3DDevice9* mD3DDevice;
    GFXD3D9Device* mDevice;
    std::uint32_t mColorWriteMask;
    std::uint32_t mZBiasBits;
    std::uint32_t mZSlopeBiasBits;
};
