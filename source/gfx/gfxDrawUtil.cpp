// GFXDrawHelper: colours, text, bitmaps, rectangles and lines in pixel space.
#include "gfx/gfxDrawUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/strings/unicode.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxFontRenderBatcher.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxUtil.h"
#include "gfx/immediatePrim.h"

namespace
{
/// One batch never holds more codes than this; longer texts are split.
constexpr std::uint32_t MaxBatchCodes = 666;

GFXStateBlockSpec drawHelperSpec()
{
    GFXStateBlockSpec spec;
    spec.cullDefined = true;
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = false;
    spec.zWriteEnable = true;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    spec.blendOp = GFXBlendOpAdd;
    return spec;
}

GFXStateBlockSpec drawBitmapSpec(GFXTextureAddressMode address, GFXTextureFilterType filter)
{
    GFXStateBlockSpec spec = drawHelperSpec();
    spec.samplersDefined = true;
    GFXSamplerStateSpec& sampler = spec.samplers[0];
    sampler.textureColorOp = GFXTOPModulate;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = address;
    sampler.magFilter = sampler.minFilter = sampler.mipFilter = filter;
    return spec;
}

/// True when the texels of the source rectangle of the texture's kept
/// bitmap are alike along a row (alongX) or down a column, so that where
/// point sampling falls between two neighbours in that direction does not
/// matter. False without a kept bitmap that still shows the texture, and
/// for sources too large to look at every frame.
bool texelsAlike(GFXTextureObject* texture, const RectF& source, bool alongX)
{
    const GBitmap* bitmap = texture->getBitmap();
    if (!bitmap || texture->mLockedSinceKept ||
        (texture->getProfile() && texture->getProfile()->isRenderTarget()))
        return false;
    const auto x0 = std::int32_t(source.point.x), y0 = std::int32_t(source.point.y);
    const auto w = std::int32_t(source.extent.x), h = std::int32_t(source.extent.y);
    if (x0 < 0 || y0 < 0 || w < 1 || h < 1 || w > 4096 || h > 4096 || w * h > 4096 ||
        std::uint32_t(x0 + w) > bitmap->getWidth() || std::uint32_t(y0 + h) > bitmap->getHeight())
        return false;
    const std::size_t bytes = bitmap->getBytesPerPixel();
    if (bytes == 0)
        return false;
    for (std::int32_t y = y0; y < y0 + h; ++y)
    {
        const std::uint8_t* row = bitmap->getAddress(x0, y);
        if (!row)
            return false;
        if (alongX)
        {
            for (std::int32_t x = 1; x < w; ++x)
                if (std::memcmp(row + std::size_t(x) * bytes, row, bytes) != 0)
                    return false;
        }
        else if (y > y0 && std::memcmp(row, bitmap->getAddress(x0, y0), std::size_t(w) * bytes) != 0)
        {
            return false;
        }
    }
    return true;
}
/// True when the texture is of one colour, as its kept bitmap (of the
/// texture's own size, still showing what it holds) says: then every
/// sample, filtered or not and from any level, is that colour.
bool textureOfOneColour(GFXTextureObject* texture)
{
    const GBitmap* bitmap = texture->getBitmap();
    if (!bitmap || texture->mLockedSinceKept ||
        (texture->getProfile() && texture->getProfile()->isRenderTarget()) ||
        std::int64_t(bitmap->getWidth()) != texture->getWidth() ||
        std::int64_t(bitmap->getHeight()) != texture->getHeight() || texture->getDepth() > 1)
        return false;
    if (texture->mOneColour == GFXTextureObject::OneColour::Unknown)
    {
        bool alike = bitmap->getWidth() > 0 && bitmap->getHeight() > 0 && bitmap->getBytesPerPixel() > 0;
        const std::size_t bytes = bitmap->getBytesPerPixel();
        const std::uint8_t* first = alike ? bitmap->getAddress(0, 0) : nullptr;
        alike = alike && first;
        for (std::uint32_t y = 0; alike && y < bitmap->getHeight(); ++y)
        {
            const std::uint8_t* row = bitmap->getAddress(0, std::int32_t(y));
            alike = row != nullptr;
            for (std::uint32_t x = 0; alike && x < bitmap->getWidth(); ++x)
                alike = std::memcmp(row + std::size_t(x) * bytes, first, bytes) == 0;
        }
        texture->mOneColour = alike ? GFXTextureObject::OneColour::Yes : GFXTextureObject::OneColour::No;
    }
    return texture->mOneColour == GFXTextureObject::OneColour::Yes;
}

/// Cuts a strip-ordered, axis-aligned textured quad (upper left, upper
/// right, lower left, lower right) to the clip, each texture coordinate
/// moved with its edge along the quad's own gradient. False, the quad left
/// as it was, for a quad that is not finite or not of that shape; one lying
/// outside the clip comes back empty (its right edge at its left).
bool cutToClip(ImmediatePrimVertex (&quad)[4], const RectF& clip)
{
    const float left = quad[0].x, right = quad[3].x, top = quad[0].y, bottom = quad[3].y;
    if (!(left < right && top < bottom) || !(std::fabs(right - left) < 16777216.0f) ||
        !(std::fabs(bottom - top) < 16777216.0f) || quad[1].x != right || quad[1].y != top ||
        quad[2].x != left || quad[2].y != bottom)
        return false;
    const float x0 = std::max(left, clip.point.x), x1 = std::min(right, clip.point.x + clip.extent.x);
    const float y0 = std::max(top, clip.point.y), y1 = std::min(bottom, clip.point.y + clip.extent.y);
    if (!(x0 < x1 && y0 < y1))
    {
        quad[3].x = quad[0].x;
        return true;
    }
    const float du = (quad[1].u - quad[0].u) / (right - left), dv = (quad[2].v - quad[0].v) / (bottom - top);
    const float u0 = quad[0].u + (x0 - left) * du, u1 = quad[0].u + (x1 - left) * du;
    const float v0 = quad[0].v + (y0 - top) * dv, v1 = quad[0].v + (y1 - top) * dv;
    const float xy[4][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        quad[i].x = xy[i][0];
        quad[i].y = xy[i][1];
        quad[i].u = xy[i][2];
        quad[i].v = xy[i][3];
    }
    return true;
}

/// True when the rectangle is of whole pixels: its edges then lie half a
/// pixel from every pixel centre, however the projection rounds.
bool wholePixels(const RectF& rect)
{
    const float values[4] = {rect.point.x, rect.point.y, rect.extent.x, rect.extent.y};
    for (const float value : values)
        if (!(std::fabs(value) < 16777216.0f) || value != std::floor(value))
            return false;
    return true;
}
} // namespace

/// Point sampling gives the same pixels through any projection when
/// source and destination are whole pixels and texels, each texel covers at
/// least one pixel (at most 64) in each direction, and along each direction
/// either every texel covers the same whole number of pixels, so that every
/// pixel centre lies at least 1/128 texel inside a texel, or the texels are
/// alike along it, so that a pixel centre falling on the edge between two
/// (as the middle of a nine-piece frame's stretched pieces does) samples the
/// same colour either side. Drawn through another projection, texture
/// coordinates round differently in their last bits, which then changes
/// nothing.
bool GFXDrawHelper::pointSamplesSettled(GFXTextureObject* texture, const RectF& destination,
                                        const RectF& source)
{
    const float values[8] = {destination.point.x,  destination.point.y, destination.extent.x,
                             destination.extent.y, source.point.x,      source.point.y,
                             source.extent.x,      source.extent.y};
    for (const float value : values)
        if (!(std::fabs(value) < 16777216.0f) || value != std::floor(value))
            return false;
    const auto covers = [](float to, float from) { return from >= 1.0f && to >= from && to <= 64.0f * from; };
    if (!covers(destination.extent.x, source.extent.x) || !covers(destination.extent.y, source.extent.y))
        return false;
    const auto settled = [&](float to, float from, bool alongX)
    { return std::fmod(to, from) == 0.0f || texelsAlike(texture, source, alongX); };
    return settled(destination.extent.x, source.extent.x, true) &&
           settled(destination.extent.y, source.extent.y, false);
}

GFXDrawHelper::GFXDrawHelper(GFXDevice* device) : mDevice(device)
{
    setModulationColor(ColorI(255, 255, 255, 255));
    setSavedTextColor(ColorI(255, 255, 255, 255));
    mFontRenderBatcher = new GFXFontBatcher();
    mBitmapClampPoint = device->acquireStateBlock(drawBitmapSpec(GFXAddressClamp, GFXTextureFilterPoint));
    mBitmapClampLinear = device->acquireStateBlock(drawBitmapSpec(GFXAddressClamp, GFXTextureFilterLinear));
    mBitmapWrapPoint = device->acquireStateBlock(drawBitmapSpec(GFXAddressWrap, GFXTextureFilterPoint));
    mBitmapWrapLinear = device->acquireStateBlock(drawBitmapSpec(GFXAddressWrap, GFXTextureFilterLinear));
    mUntextured = device->acquireStateBlock(drawHelperSpec());
    GFXStateBlockSpec opaque = drawHelperSpec();
    opaque.blendEnable = false;
    mUntexturedOpaque = device->acquireStateBlock(opaque);
}

GFXDrawHelper::~GFXDrawHelper()
{
    mDevice->setDrawBatchPending(false);
    delete mFontRenderBatcher;
}

ColorI GFXDrawHelper::toDeviceColor(const ColorI& color) const
{
    ColorI out = color;
    GFXDevice::smGFXVertexColorSwizzle->applyInPlace(&out, 4);
    return out;
}

GFXDrawHelper::PosColorVertex GFXDrawHelper::makeVertex(const Point3F& point, const ColorI& deviceColor) const
{
    PosColorVertex vertex{point.x, point.y, point.z, {}};
    std::memcpy(vertex.color, &deviceColor, 4);
    return vertex;
}

void GFXDrawHelper::setModulationColor(const ColorI& color)
{
    mModulationColorNormal = color;
    mModulationColor = toDeviceColor(color);
}

void GFXDrawHelper::setSavedTextColor(const ColorI& color)
{
    mSavedTextColorNormal = color;
    mSavedTextColor = toDeviceColor(color);
}

// ---- Text --------------------------------------------------------------------------

std::uint32_t GFXDrawHelper::drawText(GFont* font, const Point2I& position, const char16_t* text,
                                      const ColorI* colorTable, std::uint32_t, float rotation)
{
    return drawTextN(font, position, text, utf16Length(text), colorTable, 9, rotation);
}

std::uint32_t GFXDrawHelper::drawText(GFont* font, const Point2I& position, const char* text,
                                      const ColorI* colorTable, std::uint32_t, float rotation)
{
    return drawTextN(font, position, text, text ? std::uint32_t(std::strlen(text)) : 0u, colorTable, 9,
                     rotation);
}

std::uint32_t GFXDrawHelper::drawTextN(GFont* font, const Point2I& position, const char* text,
                                       std::uint32_t n, const ColorI* colorTable, std::uint32_t,
                                       float rotation)
{
    if (!text || n == 0)
        return std::uint32_t(position.x);
    const std::string cut(text, strnlen(text, n));
    std::vector<char16_t> wide(cut.size() + 1);
    const std::uint32_t count = utf8ToUtf16(cut.c_str(), wide.data(), std::uint32_t(wide.size()));
    return drawTextN(font, position, wide.data(), count, colorTable, 9, rotation);
}

std::uint32_t GFXDrawHelper::drawTextN(GFont* font, const Point2I& position, const char16_t* text,
                                       std::uint32_t n, const ColorI* colorTable, std::uint32_t maxColorIndex,
                                       float rotation)
{
    if (n == 0 || !text)
        return std::uint32_t(position.x);
    // An empty font has no glyphs to draw and no platform font to make them.
    if (!font || (font->getGlyphCount() == 0 && !font->getPlatformFont()))
        return std::uint32_t(position.x);
    if (n > MaxBatchCodes)
    {
        const std::uint32_t x =
            drawTextN(font, position, text, MaxBatchCodes, colorTable, maxColorIndex, rotation);
        // The first part may have ended early at a terminator.
        for (std::uint32_t i = 0; i < MaxBatchCodes; ++i)
            if (text[i] == 0)
                return x;
        return drawTextN(font, Point2I(std::int32_t(x), position.y), text + MaxBatchCodes, n - MaxBatchCodes,
                         colorTable, maxColorIndex, rotation);
    }

    mFontRenderBatcher->init(font, n);
    std::int32_t pen = 0;
    for (std::uint32_t i = 0; i < n && text[i]; ++i)
    {
        const char16_t code = text[i];
        std::int32_t colorIndex = -1;
        switch (code)
        {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            colorIndex = code - 1;
            break;
        case 11:
            colorIndex = 7;
            break;
        case 12:
            colorIndex = 8;
            break;
        case 14:
            colorIndex = 9;
            break;
        case 15:
        case 17:
            mModulationColor = mSavedTextColor;
            mModulationColorNormal = mSavedTextColorNormal;
            continue;
        case 16:
            mSavedTextColor = mModulationColor;
            mSavedTextColorNormal = mModulationColorNormal;
            continue;
        case 9:
            if (font->ensureCharLoaded(u' '))
                pen += 3 * font->getCharInfo(u' ').advance;
            continue;
        default:
            break;
        }
        if (colorIndex >= 0)
        {
            if (colorTable && std::uint32_t(colorIndex) <= maxColorIndex)
                setModulationColor(colorTable[colorIndex]);
            continue;
        }
        if (code < 10)
            continue;
        if (font->isValidChar(code))
            mFontRenderBatcher->queueChar(code, pen, mModulationColor);
    }
    mFontRenderBatcher->render(rotation, Point2F(float(position.x), float(position.y)));
    return std::uint32_t(position.x + pen);
}

// ---- Bitmaps ----------------------------------------------------------------------------

void GFXDrawHelper::drawBitmap(GFXTextureObject* texture, const Point2I& position)
{
    if (!texture)
        return;
    const RectF whole(0.0f, 0.0f, float(texture->mBitmapSize.x), float(texture->mBitmapSize.y));
    drawBitmapStretchRegion(texture,
                            RectF(float(position.x), float(position.y), whole.extent.x, whole.extent.y),
                            whole, FlipNone, GFXTextureFilterPoint, true);
}

void GFXDrawHelper::drawBitmap(GFXTextureObject* texture, const Point2F& position)
{
    // A caller's position past the integers is held at their end.
    drawBitmap(texture, Point2I(saturatedInt32(position.x), saturatedInt32(position.y)));
}

void GFXDrawHelper::drawBitmapRegion(GFXTextureObject* texture, const Point2I& position, const RectI& source)
{
    drawBitmapStretchRegion(
        texture, RectF(float(position.x), float(position.y), float(source.extent.x), float(source.extent.y)),
        RectF(float(source.point.x), float(source.point.y), float(source.extent.x), float(source.extent.y)),
        FlipNone, GFXTextureFilterPoint, true);
}

void GFXDrawHelper::drawBitmapRegion(GFXTextureObject* texture, const Point2F& position, const RectF& source)
{
    drawBitmapStretchRegion(texture, RectF(position.x, position.y, source.extent.x, source.extent.y), source,
                            FlipNone, GFXTextureFilterPoint, true);
}

void GFXDrawHelper::drawBitmapStretch(GFXTextureObject* texture, const RectI& destination, std::uint32_t flip,
                                      GFXTextureFilterType filter, bool wrap)
{
    drawBitmapStretch(texture,
                      RectF(float(destination.point.x), float(destination.point.y),
                            float(destination.extent.x), float(destination.extent.y)),
                      flip, filter, wrap);
}

void GFXDrawHelper::drawBitmapStretch(GFXTextureObject* texture, const RectF& destination, std::uint32_t flip,
                                      GFXTextureFilterType filter, bool wrap)
{
    if (!texture)
        return;
    drawBitmapStretchRegion(texture, destination,
                            RectF(0.0f, 0.0f, float(texture->mBitmapSize.x), float(texture->mBitmapSize.y)),
                            flip, filter, wrap);
}

void GFXDrawHelper::drawBitmapStretchRegion(GFXTextureObject* texture, const RectI& destination,
                                            const RectI& source, std::uint32_t flip,
                                            GFXTextureFilterType filter)
{
    drawBitmapStretchRegion(
        texture,
        RectF(float(destination.point.x), float(destination.point.y), float(destination.extent.x),
              float(destination.extent.y)),
        RectF(float(source.point.x), float(source.point.y), float(source.extent.x), float(source.extent.y)),
        flip, filter, true);
}

void GFXDrawHelper::drawBitmapStretchRegion(GFXTextureObject* texture, const RectF& destination,
                                            const RectF& source, std::uint32_t flip,
                                            GFXTextureFilterType filter, bool wrap)
{
    if (!texture)
        return;
    const float width = texture->getWidth() > 0 ? float(texture->getWidth()) : 1.0f;
    const float height = texture->getHeight() > 0 ? float(texture->getHeight()) : 1.0f;
    float uLeft = source.point.x / width;
    float uRight = (source.point.x + source.extent.x) / width;
    float vTop = source.point.y / height;
    float vBottom = (source.point.y + source.extent.y) / height;
    if (flip & FlipX)
        std::swap(uLeft, uRight);
    if (flip & FlipY)
        std::swap(vTop, vBottom);

    const float o = mDevice->texelCenterOffset();
    const float left = destination.point.x - o;
    const float top = destination.point.y - o;
    const float right = destination.point.x + destination.extent.x - o;
    const float bottom = destination.point.y + destination.extent.y - o;
    const float corners[4][4] = {{left, top, uLeft, vTop},
                                 {right, top, uRight, vTop},
                                 {left, bottom, uLeft, vBottom},
                                 {right, bottom, uRight, vBottom}};

    GFXStateBlock* block = mBitmapClampPoint;
    if (filter == GFXTextureFilterPoint)
        block = wrap ? mBitmapWrapPoint.getPointer() : mBitmapClampPoint.getPointer();
    else if (filter == GFXTextureFilterLinear)
        block = wrap ? mBitmapWrapLinear.getPointer() : mBitmapClampLinear.getPointer();

    // A held quad takes the place of this call's own buffer and strip draw
    // below; the batch draws it with the same block, texture and shading,
    // in the order asked for (GFXDrawBatchGLTest reads both ways back).
    // Held back only when the samples are settled: drawn through another
    // projection, texture coordinates round differently in their last bits,
    // which must not change the texel chosen or a filter's weights. A
    // picture of one colour gives that colour through any filter. A linear
    // filter's weights move with those last bits by far less than one step
    // of their precision, and only a weight lying on a step moves at all,
    // by that step: a channel then moves by a level (two, rarely, where
    // both directions' weights or a translucent texel's colour and its
    // blending move together). Pictures filtered so on whole pixels are
    // held too, cut by the clip on the CPU where they reach past it, so
    // that rows of portraits and icons share their draws.
    const bool oneColour = wholePixels(destination) && textureOfOneColour(texture);
    const bool settled =
        oneColour || (filter == GFXTextureFilterPoint && pointSamplesSettled(texture, destination, source));
    const bool filtered = !settled && filter == GFXTextureFilterLinear && wholePixels(destination);
    if (batching() && (settled || filtered))
    {
        const RectF clip = batchClip();
        const bool inside =
            std::min(left, right) >= clip.point.x && std::max(left, right) <= clip.point.x + clip.extent.x &&
            std::min(top, bottom) >= clip.point.y && std::max(top, bottom) <= clip.point.y + clip.extent.y;
        ImmediatePrimVertex quad[4];
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            quad[i].x = corners[i][0];
            quad[i].y = corners[i][1];
            std::memcpy(quad[i].color, &mModulationColor, 4);
            quad[i].u = corners[i][2];
            quad[i].v = corners[i][3];
        }
        if (inside)
        {
            batchQuad(GFXDevice::GSModColorTexture, block, texture, quad);
            return;
        }
        if ((filtered || oneColour) && cutToClip(quad, clip))
        {
            if (quad[0].x < quad[3].x)
                batchQuad(GFXDevice::GSModColorTexture, block, texture, quad);
            return;
        }
    }

    GFXVertexBufferRef vertices;
    vertices.allocPosColorTexVertexBuffer(mDevice, 4, VolatileBuffer);
    auto* out = vertices ? static_cast<ImmediatePrimVertex*>(vertices->lock(0, 4)) : nullptr;
    if (!out)
        return;
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        out[i].x = corners[i][0];
        out[i].y = corners[i][1];
        out[i].z = 0.0f;
        std::memcpy(out[i].color, &mModulationColor, 4);
        out[i].u = corners[i][2];
        out[i].v = corners[i][3];
    }
    vertices->unlock();

    const bool aside = beginAside(std::min(left, right), std::min(top, bottom), std::max(left, right),
                                  std::max(top, bottom));
    mDevice->setStateBlock(block);
    mDevice->bindVertexBuffer(vertices, 0);
    mDevice->bindTexture(0, texture);
    mDevice->useGenericShaders(GFXDevice::GSModColorTexture);
    mDevice->drawPrimitive(GFXTriangleStrip, 0, 2);
    endAside(aside);
}

// ---- Batching -------------------------------------------------------------------------

bool GFXDrawHelper::batching() const
{
    return smBatching && mDevice->isClipRectSpace();
}

RectF GFXDrawHelper::batchClip() const
{
    const RectI& clip = mDevice->getClipRect();
    const float o = mDevice->texelCenterOffset();
    return RectF(float(clip.point.x) - o, float(clip.point.y) - o, float(clip.extent.x),
                 float(clip.extent.y));
}

void GFXDrawHelper::batchFill(float x0, float y0, float x1, float y1, const RectF& clip,
                              const ColorI& deviceColor)
{
    // The clip edges lie on pixel edges, never on a pixel's centre, so the
    // cut quad covers exactly the pixels the viewport would have let
    // through. A quad given the wrong way round covers what it would the
    // right way; one with a NaN corner covers nothing.
    const float left = std::max(std::min(x0, x1), clip.point.x);
    const float right = std::min(std::max(x0, x1), clip.point.x + clip.extent.x);
    const float top = std::max(std::min(y0, y1), clip.point.y);
    const float bottom = std::min(std::max(y0, y1), clip.point.y + clip.extent.y);
    if (!(left < right && top < bottom))
        return;
    ImmediatePrimVertex quad[4];
    const float xy[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        quad[i].x = xy[i][0];
        quad[i].y = xy[i][1];
        std::memcpy(quad[i].color, &deviceColor, 4);
    }
    if (GFXHeldBatches::Batch* batch = batchQuad(GFXDevice::GSColor, mUntextured, nullptr, quad))
        batch->opaque = batch->opaque && deviceColor.alpha == 255;
}

GFXHeldBatches::Batch* GFXDrawHelper::batchQuad(GFXDevice::GenericShadersType shading, GFXStateBlock* block,
                                                GFXTextureObject* texture,
                                                const ImmediatePrimVertex (&corners)[4])
{
    // The strip's two triangles as the strip orders them.
    const ImmediatePrimVertex triangles[6] = {corners[0], corners[1], corners[2],
                                              corners[2], corners[1], corners[3]};
    return batchTriangles(shading, block, texture, triangles, 6);
}

namespace
{
/// Moves the edges of axis-aligned rectangles (six vertices each, texture
/// coordinates along their sides) that lie on the target's left or top
/// boundary, at edge, 1/64 pixel inward, the texture coordinates with them.
/// They cover the same pixels; but a vertex on that boundary lies just
/// outside the view volume once the device has moved its pixel centres,
/// and a software rasteriser then clips the whole run of triangles it is in.
void pullOntoTarget(ImmediatePrimVertex* vertices, std::uint32_t count, float edge)
{
    const float inside = edge + 1.0f / 64.0f;
    for (std::uint32_t first = 0; first + 6 <= count; first += 6)
    {
        ImmediatePrimVertex* quad = vertices + first;
        float x0 = quad[0].x, x1 = quad[0].x, y0 = quad[0].y, y1 = quad[0].y;
        for (std::uint32_t i = 1; i < 6; ++i)
        {
            x0 = std::min(x0, quad[i].x);
            x1 = std::max(x1, quad[i].x);
            y0 = std::min(y0, quad[i].y);
            y1 = std::max(y1, quad[i].y);
        }
        if (!(x0 < inside && x1 > inside) && !(y0 < inside && y1 > inside))
            continue;
        // The texture coordinates on the far sides.
        float uFar = quad[0].u, vFar = quad[0].v;
        for (std::uint32_t i = 0; i < 6; ++i)
        {
            if (quad[i].x == x1)
                uFar = quad[i].u;
            if (quad[i].y == y1)
                vFar = quad[i].v;
        }
        for (std::uint32_t i = 0; i < 6; ++i)
        {
            if (quad[i].x == x0 && x0 < inside && x1 > inside)
            {
                quad[i].u += (uFar - quad[i].u) * (inside - x0) / (x1 - x0);
                quad[i].x = inside;
            }
            if (quad[i].y == y0 && y0 < inside && y1 > inside)
            {
                quad[i].v += (vFar - quad[i].v) * (inside - y0) / (y1 - y0);
                quad[i].y = inside;
            }
        }
    }
}
} // namespace

GFXHeldBatches::Batch* GFXDrawHelper::batchTriangles(GFXDevice::GenericShadersType shading,
                                                     GFXStateBlock* block, GFXTextureObject* texture,
                                                     const ImmediatePrimVertex* vertices, std::uint32_t count)
{
    const float edge = -mDevice->texelCenterOffset();
    bool onEdge = false;
    for (std::uint32_t i = 0; i < count && !onEdge; ++i)
        onEdge = vertices[i].x < edge + 1.0f / 64.0f || vertices[i].y < edge + 1.0f / 64.0f;
    if (onEdge && count % 6 == 0)
    {
        mPulled.assign(vertices, vertices + count);
        pullOntoTarget(mPulled.data(), count, edge);
        vertices = mPulled.data();
    }
    GFXTarget* target = mDevice->getActiveRenderTarget();
    const Point2I targetSize = target ? target->getSize() : Point2I(0, 0);
    const std::size_t room = std::max<std::size_t>(mDevice->maxDynamicVertices() / 6 * 6, 6);
    GFXHeldBatches::Batch* batch = nullptr;
    // Whole triangles only, at most a buffer's worth to a batch.
    for (std::uint32_t done = 0; done < count;)
    {
        const std::uint32_t take = std::uint32_t(std::min<std::size_t>(room, count - done));
        batch = &mHeld.hold(shading, block, texture, vertices + done, take, room, targetSize);
        done += take;
    }
    mDevice->setDrawBatchPending(true);

    // The pending state is left as the draw at once would leave it.
    mDevice->setStateBlock(block);
    if (shading != GFXDevice::GSColor)
        mDevice->bindTexture(0, texture);
    mDevice->useGenericShaders(shading);
    return batch;
}

bool GFXDrawHelper::batchGlyphs(GFXStateBlock* block, GFXTextureObject* sheet,
                                const ImmediatePrimVertex* vertices, std::uint32_t count)
{
    if (!batching() || !sheet || count % 3 != 0)
        return false;
    // Glyphs on whole pixels sample their texels at the centres, however
    // the projection rounds; one cut by the clip is drawn as it was.
    const RectF clip = batchClip();
    const float o = mDevice->texelCenterOffset();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const float x = vertices[i].x + o, y = vertices[i].y + o;
        if (!(std::fabs(x) < 16777216.0f && std::fabs(y) < 16777216.0f) || x != std::floor(x) ||
            y != std::floor(y) || vertices[i].x < clip.point.x || vertices[i].y < clip.point.y ||
            vertices[i].x > clip.point.x + clip.extent.x || vertices[i].y > clip.point.y + clip.extent.y)
            return false;
    }
    batchTriangles(GFXDevice::GSAddColorTexture, block, sheet, vertices, count);
    return true;
}

bool GFXDrawHelper::beginAside(float x0, float y0, float x1, float y1)
{
    if (!batching() || mHeld.empty())
        return false;
    // The viewport keeps the draw inside the clip rectangle.
    const RectF clip = batchClip();
    x0 = std::max(x0, clip.point.x);
    y0 = std::max(y0, clip.point.y);
    x1 = std::min(x1, clip.point.x + clip.extent.x);
    y1 = std::min(y1, clip.point.y + clip.extent.y);
    if (mHeld.meets(x0, y0, x1, y1))
        return false;
    mDevice->setDrawBatchPending(false);
    return true;
}

void GFXDrawHelper::flushBatch()
{
    mDevice->setDrawBatchPending(false);
    if (mHeld.empty())
        return;
    GFXTarget* target = mDevice->getActiveRenderTarget();
    if (target)
    {
        // The quads are in the target's pixel space: drawn through a
        // projection and viewport over the whole target, they land where
        // each clip rectangle's own would have put them.
        const GFXDevice::PendingState saved = mDevice->capturePendingState();
        mDevice->setViewMatrix(MatrixF(true));
        mDevice->setClipRect(RectI(Point2I(0, 0), target->getSize()));
        const std::size_t room = std::max<std::size_t>(mDevice->maxDynamicVertices(), 6);
        // Batches in their order, as many to a buffer as it holds.
        for (std::size_t first = 0; first < mHeld.size();)
        {
            std::size_t last = first, total = 0;
            while (last < mHeld.size() && total + mHeld[last].vertices.size() <= room)
                total += mHeld[last++].vertices.size();
            if (!mHeldVertices || mHeldVertices->mNumVerts < room)
                mHeldVertices.allocPosColorTexVertexBuffer(mDevice, std::uint32_t(room), DynamicBuffer);
            GFXVertexBuffer* buffer = mHeldVertices;
            auto* out =
                buffer ? static_cast<ImmediatePrimVertex*>(buffer->lock(0, std::uint32_t(total))) : nullptr;
            if (!out)
                break;
            for (std::size_t i = first; i < last; ++i)
            {
                std::memcpy(out, mHeld[i].vertices.data(),
                            sizeof(ImmediatePrimVertex) * mHeld[i].vertices.size());
                out += mHeld[i].vertices.size();
            }
            buffer->unlock();
            std::uint32_t start = 0;
            for (std::size_t i = first; i < last; ++i)
            {
                const GFXHeldBatches::Batch& batch = mHeld[i];
                const auto count = std::uint32_t(batch.vertices.size());
                // Blending an opaque colour gives that colour: a batch of
                // opaque fills is drawn without reading the target.
                const bool opaque = batch.shading == GFXDevice::GSColor && batch.opaque;
                mDevice->setStateBlock(opaque ? mUntexturedOpaque.getPointer() : batch.block.getPointer());
                if (batch.shading != GFXDevice::GSColor)
                    mDevice->bindTexture(0, batch.texture);
                mDevice->useGenericShaders(batch.shading);
                mDevice->bindVertexBuffer(buffer, 0);
                // Shaders made for this draw, where the device has them,
                // spare the general fixed-function emulation most of its
                // work per pixel.
                const bool shaders = mDevice->bindBatchShaders(batch.shading);
                mDevice->drawPrimitive(GFXTriangleList, start, count / 3);
                if (shaders)
                    mDevice->unbindShaders();
                start += count;
            }
            first = last;
        }
        mDevice->restorePendingState(saved);
    }
    mHeld.clear();
}

// ---- Rectangles and lines -------------------------------------------------------------

void GFXDrawHelper::drawColoredRuns(const PosColorVertex* vertices, std::uint32_t count, GFXPrimType type,
                                    const std::uint32_t (*runs)[2], std::uint32_t runCount)
{
    GFXVertexBufferRef buffer;
    buffer.allocPositionColor(mDevice, count, VolatileBuffer);
    void* out = buffer ? buffer->lock(0, count) : nullptr;
    if (!out)
        return;
    std::memcpy(out, vertices, sizeof(PosColorVertex) * std::size_t(count));
    buffer->unlock();
    mDevice->bindVertexBuffer(buffer, 0);
    for (std::uint32_t i = 0; i < runCount; ++i)
        mDevice->drawPrimitive(type, runs[i][0], runs[i][1]);
}

void GFXDrawHelper::drawColored(const PosColorVertex* vertices, std::uint32_t count, GFXPrimType type,
                                std::uint32_t primitiveCount)
{
    const std::uint32_t run[1][2] = {{0, primitiveCount}};
    drawColoredRuns(vertices, count, type, run, 1);
}

void GFXDrawHelper::outlineRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color)
{
    outlineRect(Point2F(float(upperLeft.x), float(upperLeft.y)),
                Point2F(float(lowerRight.x), float(lowerRight.y)), color);
}

void GFXDrawHelper::outlineRect(const RectI& rect, const ColorI& color)
{
    outlineRect(rect.point, Point2I(rect.point.x + rect.extent.x - 1, rect.point.y + rect.extent.y - 1),
                color);
}

void GFXDrawHelper::outlineRect(const Point2F& p, const Point2F& q, const ColorI& color)
{
    const float k = 0.5f - mDevice->texelCenterOffset();
    const ColorI c = toDeviceColor(color);
    // In the clip rectangle's pixel space the frame is held back in place of
    // the ten-vertex strip below, as four bands that do not overlap: the
    // same pixels, each once, in the order asked for (GFXDrawBatchGLTest). A
    // ring whose inner edges cross keeps the strip's own coverage.
    const float outerLeft = p.x + k - 0.5f, outerTop = p.y + k - 0.5f, outerRight = q.x + 0.5f,
                outerBottom = q.y + 0.5f;
    const float innerLeft = p.x + k + 0.5f, innerTop = p.y + k + 0.5f, innerRight = q.x - 0.5f,
                innerBottom = q.y - 0.5f;
    if (batching() && innerLeft <= innerRight && innerTop <= innerBottom)
    {
        const RectF clip = batchClip();
        batchFill(outerLeft, outerTop, outerRight, innerTop, clip, c);
        batchFill(outerLeft, innerBottom, outerRight, outerBottom, clip, c);
        batchFill(outerLeft, innerTop, innerLeft, innerBottom, clip, c);
        batchFill(innerRight, innerTop, outerRight, innerBottom, clip, c);
        return;
    }
    const float xy[10][2] = {{p.x + k - 0.5f, p.y + k - 0.5f}, {p.x + k + 0.5f, p.y + k + 0.5f},
                             {q.x + 0.5f, p.y + k - 0.5f},     {q.x - 0.5f, p.y + k + 0.5f},
                             {q.x + 0.5f, q.y + 0.5f},         {q.x - 0.5f, q.y - 0.5f},
                             {p.x + k - 0.5f, q.y + 0.5f},     {p.x + k + 0.5f, q.y - 0.5f},
                             {p.x + k - 0.5f, p.y + k - 0.5f}, {p.x + k + 0.5f, p.y + k + 0.5f}};
    PosColorVertex vertices[10];
    for (std::uint32_t i = 0; i < 10; ++i)
        vertices[i] = makeVertex(Point3F(xy[i][0], xy[i][1], 0.0f), c);
    mDevice->setStateBlock(mUntextured);
    mDevice->useGenericShaders(GFXDevice::GSColor);
    drawColored(vertices, 10, GFXTriangleStrip, 8);
}

void GFXDrawHelper::fillRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color)
{
    fillRect(Point2F(float(upperLeft.x), float(upperLeft.y)),
             Point2F(float(lowerRight.x), float(lowerRight.y)), color);
}

void GFXDrawHelper::fillRect(const RectI& rect, const ColorI& color)
{
    fillRect(rect.point, Point2I(rect.point.x + rect.extent.x - 1, rect.point.y + rect.extent.y - 1), color);
}

void GFXDrawHelper::fillRect(const Point2F& p, const Point2F& q, const ColorI& color)
{
    const float k = 0.5f - mDevice->texelCenterOffset();
    const ColorI c = toDeviceColor(color);
    // In the clip rectangle's pixel space the fill is held back in place of
    // its own buffer and strip draw below: the held quad covers the same
    // pixels, cut by the clip on the CPU as the viewport would cut them, and
    // reaches the target in the order it was asked for (GFXDrawBatchGLTest
    // reads both ways back).
    if (batching())
    {
        batchFill(p.x - 0.5f + k, p.y - 0.5f + k, q.x + 0.5f, q.y + 0.5f, batchClip(), c);
        return;
    }
    const PosColorVertex vertices[4] = {makeVertex(Point3F(p.x - 0.5f + k, p.y - 0.5f + k, 0.0f), c),
                                        makeVertex(Point3F(q.x + 0.5f, p.y - 0.5f + k, 0.0f), c),
                                        makeVertex(Point3F(p.x - 0.5f + k, q.y + 0.5f, 0.0f), c),
                                        makeVertex(Point3F(q.x + 0.5f, q.y + 0.5f, 0.0f), c)};
    mDevice->setStateBlock(mUntextured);
    mDevice->useGenericShaders(GFXDevice::GSColor);
    drawColored(vertices, 4, GFXTriangleStrip, 2);
}

void GFXDrawHelper::fillSquare(const Point2F& center, float size, float angle)
{
    const float h = size / 2.0f;
    Point3F corners[4] = {Point3F(-h, -h, 0.0f), Point3F(-h, h, 0.0f), Point3F(h, -h, 0.0f),
                          Point3F(h, h, 0.0f)};
    MatrixF rotation(true);
    if (angle != 0.0f)
        rotation.set(Point3F(0.0f, 0.0f, angle));
    PosColorVertex vertices[4];
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        if (angle != 0.0f)
            rotation.mulP(corners[i]);
        corners[i].x += center.x;
        corners[i].y += center.y;
        vertices[i] = makeVertex(corners[i], mModulationColor);
    }
    mDevice->setStateBlock(mUntextured);
    mDevice->useGenericShaders(GFXDevice::GSColor);
    drawColored(vertices, 4, GFXTriangleStrip, 2);
}

void GFXDrawHelper::drawLine(const Point3F& start, const Point3F& end, const ColorI& color)
{
    drawLine(start.x, start.y, start.z, end.x, end.y, end.z, color);
}

void GFXDrawHelper::drawLine(const Point2I& start, const Point2I& end, const ColorI& color)
{
    drawLine(float(start.x), float(start.y), float(end.x), float(end.y), color);
}

void GFXDrawHelper::drawLine(float x1, float y1, float x2, float y2, const ColorI& color)
{
    // End points on pixel centres are ties for the line rule, which any
    // rounding in the transform breaks either way (OpenGL drivers lose the
    // first pixel). An eighth of a pixel back along the line, the first
    // pixel is drawn and the last is not, as Direct3D 9 draws them.
    const float dx = x2 - x1, dy = y2 - y1;
    const float major = std::max(std::fabs(dx), std::fabs(dy));
    // In the clip rectangle's pixel space a line along a row or a column
    // between whole pixels is the span of pixels a rectangle of them covers,
    // and is drawn as one: the line rule would lose the pixel at a clip edge
    // it is cut at.
    const auto whole = [](float value)
    { return std::fabs(value) < 16777216.0f && value == std::floor(value); };
    if (mDevice->isClipRectSpace() && major > 0.0f && (dx == 0.0f || dy == 0.0f) && whole(x1) && whole(y1) &&
        whole(x2) && whole(y2))
    {
        const float stepX = dx > 0.0f ? 1.0f : dx < 0.0f ? -1.0f : 0.0f;
        const float stepY = dy > 0.0f ? 1.0f : dy < 0.0f ? -1.0f : 0.0f;
        const float lastX = x2 - stepX, lastY = y2 - stepY;
        fillRect(Point2F(std::min(x1, lastX), std::min(y1, lastY)),
                 Point2F(std::max(x1, lastX), std::max(y1, lastY)), color);
        return;
    }
    if (major > 0.0f)
    {
        const float bx = dx / major * 0.125f, by = dy / major * 0.125f;
        x1 -= bx;
        y1 -= by;
        x2 -= bx;
        y2 -= by;
    }
    drawLine(x1, y1, 0.0f, x2, y2, 0.0f, color);
}

void GFXDrawHelper::drawLine(float x1, float y1, float z1, float x2, float y2, float z2, const ColorI& color)
{
    const ColorI c = toDeviceColor(color);
    const PosColorVertex vertices[2] = {makeVertex(Point3F(x1, y1, z1), c),
                                        makeVertex(Point3F(x2, y2, z2), c)};
    mDevice->setStateBlock(mUntextured);
    mDevice->useGenericShaders(GFXDevice::GSColor);
    drawColored(vertices, 2, GFXLineList, 1);
}
