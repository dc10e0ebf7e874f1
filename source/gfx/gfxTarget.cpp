// The default depth-stencil marker of texture targets.
#include "gfx/gfxTarget.h"

#include "gfx/gfxTextureObject.h"

namespace
{
/// A texture of no device and no pixels, only compared by address.
class DefaultDepthStencilMarker final : public GFXTextureObject
{
public:
    DefaultDepthStencilMarker() : GFXTextureObject(nullptr) { mFormat = GFXFormatD24S8; }
    LockedRect* lock(std::uint32_t, const RectI*) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    bool copyToBitmap(GBitmap*) override { return false; }
    void releaseForReset() override {}
    void resurrect() override {}

protected:
    // Handles come and go; the marker stays.
    void destroySelf() override {}
};
} // namespace

GFXTextureObject* GFXTextureTarget::defaultDepthStencilMarker()
{
    // Never freed: handles to it may outlive any static destruction order.
    static GFXTextureObject* const sMarker = new DefaultDepthStencilMarker;
    return sMarker;
}
