// The colour editors' fans and the one-pixel read-back of the frame.
#include "gui/controls/guiColorField.h"

#include <cmath>

#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTarget.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/immediatePrim.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// Held-back quads of the draw helper go first, so that what is drawn (or
// read back) lies in the order the controls drew it.
void flushHeldDraws(GFXDevice& device)
{
    if (GFXDrawHelper* draw = guiDrawHelper())
        draw->flushBatch();
    device.flushDrawBatch();
}
} // namespace

namespace GuiColorField
{
ColorI toBytes(const ColorF& color)
{
    const auto channel = [](float c)
    {
        // Held to a byte so that out-of-range script colours cannot wrap.
        const float scaled = std::trunc(c * 255.0f + 0.5f);
        // Worked values: 0.5 gives 128, 1.2 gives 306 and is held to 255, -0.1 gives -25 and is
        // held to 0. A NaN fails both tests and becomes 0.
        return static_cast<std::uint8_t>(scaled >= 255.0f ? 255 : (scaled > 0.0f ? scaled : 0));
    };
    return ColorI(channel(color.red), channel(color.green), channel(color.blue), channel(color.alpha));
}

GFXStateBlockRef acquireFieldState()
{
    // Without a device the reference is empty; drawFan accepts that and leaves the current state
    // in place.
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return GFXStateBlockRef();
    GFXStateBlockSpec spec;
    spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
    spec.setCulling(GFXCullNone);
    spec.setDepth(false, false);
    return device->acquireStateBlock(spec);
}

void drawFan(GFXStateBlock* state, const Point2F (&corners)[4], const ColorI (&colors)[4])
{
    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    // Held draws go out before the state changes, so they lie under the fan and are not drawn with
    // its state.
    flushHeldDraws(*device);
    if (state)
        device->setStateBlock(state);
    device->useGenericShaders(GFXDevice::GSColor);
    // The fan makes triangles 0-1-2 and 0-2-3, so the corners must follow the outline in either
    // direction; a crossed order would fold the quad.
    ImmediatePrim::begin(GFXTriangleFan, 4);
    for (int i = 0; i < 4; ++i)
    {
        // The colour comes before its vertex because a vertex takes the colour current when it is
        // issued.
        ImmediatePrim::color(colors[i]);
        ImmediatePrim::vertex2f(corners[i].x, corners[i].y);
    }
    ImmediatePrim::end();
}

bool readFramePixel(GuiCanvas* root, const Point2I& canvasPoint, ColorF& out)
{
    GFXDevice* device = GFXDevice::get();
    if (!root || !device)
        return false;
    GFXTarget* target = device->getActiveRenderTarget();
    if (!target)
        return false;
    const Point2I extent = root->getExtent();
    // A point off the canvas is refused before a whole frame is copied.
    if (canvasPoint.x < 0 || canvasPoint.y < 0 || canvasPoint.x >= extent.x || canvasPoint.y >= extent.y)
        return false;
    GFXTexHandle texture;
    if (!texture.allocate(static_cast<std::uint32_t>(extent.x), static_cast<std::uint32_t>(extent.y),
                          GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile, "GuiColorField::readFramePixel"))
        return false;
    // Draws still held back are not in the target yet; without this the copy would miss what was
    // queued just before, and the pick would read what lay beneath.
    flushHeldDraws(*device);
    target->resolveTo(texture);
    GBitmap copy(static_cast<std::uint32_t>(texture->getWidth()),
                 static_cast<std::uint32_t>(texture->getHeight()), false, GFXFormatR8G8B8);
    // A byte size of 0 means the bitmap got no storage to copy into.
    if (copy.getByteSize() == 0 || !texture->copyToBitmap(&copy))
        return false;
    ColorI pixel;
    if (!copy.getPixel(static_cast<std::uint32_t>(canvasPoint.x), static_cast<std::uint32_t>(canvasPoint.y),
                       pixel))
        return false;
    // About 1/255, so a byte of 128 becomes 0.502, and toBytes turns that back into 128.
    constexpr float kByteToUnit = 0.003921569f;
    out = ColorF(pixel.red * kByteToUnit, pixel.green * kByteToUnit, pixel.blue * kByteToUnit,
                 pixel.alpha * kByteToUnit);
    return true;
}
} // namespace GuiColorField
