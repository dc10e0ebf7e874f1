// GFXDrawHelper: colours, text, bitmaps, rectangles and lines in pixel space.
#include "gfx/gfxDrawUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/strings/unicode.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxFontRenderBatcher.h"
#include "gfx/gfxTextureObject.h"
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

/// True when source and destination are whole pixels and texels and each
/// texel covers the same whole number of pixels (at most 64) in each
/// direction: then every pixel centre lies at least 1/128 texel inside a
/// texel.
bool wholeTexelSteps(const RectF& destination, const RectF& source)
{
    const float values[8] = {destination.point.x,  destination.point.y, destination.extent.x,
                             destination.extent.y, source.point.x,      source.point.y,
                             source.extent.x,      source.extent.y};
    for (const float value : values)
        if (!(std::fabs(value) < 16777216.0f) || value != std::floor(value))
            return false;
    const auto steps = [](float to, float from)
    { return from >= 1.0f && to >= from && to <= 64.0f * from && std::fmod(to, from) == 0.0f; };
    return steps(destination.extent.x, source.extent.x) && steps(destination.extent.y, source.extent.y);
}
} // namespace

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
    drawBitmap(texture, Point2I(std::int32_t(position.x), std::int32_t(position.y)));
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

    // Held back only when nothing is clipped and every pixel centre samples
    // well inside one texel: drawn through another projection, texture
    // coordinates round differently in their last bits, which must not
    // change the texel chosen or a filter's weights.
    if (batching() && filter == GFXTextureFilterPoint && wholeTexelSteps(destination, source))
    {
        const RectF clip = batchClip();
        const bool inside =
            std::min(left, right) >= clip.point.x && std::max(left, right) <= clip.point.x + clip.extent.x &&
            std::min(top, bottom) >= clip.point.y && std::max(top, bottom) <= clip.point.y + clip.extent.y;
        if (inside)
        {
            ImmediatePrimVertex quad[4];
            for (std::uint32_t i = 0; i < 4; ++i)
            {
                quad[i].x = corners[i][0];
                quad[i].y = corners[i][1];
                std::memcpy(quad[i].color, &mModulationColor, 4);
                quad[i].u = corners[i][2];
                quad[i].v = corners[i][3];
            }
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

    mDevice->setStateBlock(block);
    mDevice->bindVertexBuffer(vertices, 0);
    mDevice->bindTexture(0, texture);
    mDevice->useGenericShaders(GFXDevice::GSModColorTexture);
    mDevice->drawPrimitive(GFXTriangleStrip, 0, 2);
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
    batchQuad(GFXDevice::GSColor, mUntextured, nullptr, quad);
    mBatchOpaque = mBatchOpaque && deviceColor.alpha == 255;
}

void GFXDrawHelper::batchQuad(GFXDevice::GenericShadersType shading, GFXStateBlock* block,
                              GFXTextureObject* texture, const ImmediatePrimVertex (&corners)[4])
{
    // The strip's two triangles as the strip orders them.
    const ImmediatePrimVertex triangles[6] = {corners[0], corners[1], corners[2],
                                              corners[2], corners[1], corners[3]};
    batchTriangles(shading, block, texture, triangles, 6);
}

void GFXDrawHelper::batchTriangles(GFXDevice::GenericShadersType shading, GFXStateBlock* block,
                                   GFXTextureObject* texture, const ImmediatePrimVertex* vertices,
                                   std::uint32_t count)
{
    const std::size_t room = std::max<std::size_t>(mDevice->maxDynamicVertices() / 6 * 6, 6);
    for (std::uint32_t done = 0; done < count;)
    {
        const bool joins = !mBatch.empty() && mBatchShading == shading && mBatchBlock.getPointer() == block &&
                           mBatchTexture.getPointer() == texture && mBatch.size() < room;
        if (!joins)
        {
            flushBatch();
            mBatchOpaque = true;
            mBatchShading = shading;
            mBatchBlock = block;
            mBatchTexture = texture;
        }
        // Whole triangles only; a batch full to the device's limit is drawn.
        const std::size_t take = std::min<std::size_t>((room - mBatch.size()) / 3 * 3, count - done);
        mBatch.insert(mBatch.end(), vertices + done, vertices + done + take);
        done += static_cast<std::uint32_t>(take);
    }
    mDevice->setDrawBatchPending(true);

    // The pending state is left as the draw at once would leave it.
    mDevice->setStateBlock(block);
    if (shading != GFXDevice::GSColor)
        mDevice->bindTexture(0, texture);
    mDevice->useGenericShaders(shading);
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

void GFXDrawHelper::flushBatch()
{
    mDevice->setDrawBatchPending(false);
    if (mBatch.empty())
        return;
    const auto count = static_cast<std::uint32_t>(mBatch.size());
    GFXTarget* target = mDevice->getActiveRenderTarget();
    GFXVertexBufferRef buffer;
    if (target)
        buffer.allocPosColorTexVertexBuffer(mDevice, count, VolatileBuffer);
    void* out = buffer ? buffer->lock(0, count) : nullptr;
    if (out)
    {
        std::memcpy(out, mBatch.data(), sizeof(ImmediatePrimVertex) * mBatch.size());
        buffer->unlock();
        // The quads are in the target's pixel space: drawn through a
        // projection and viewport over the whole target, they land where
        // each clip rectangle's own would have put them.
        const GFXDevice::PendingState saved = mDevice->capturePendingState();
        mDevice->setViewMatrix(MatrixF(true));
        mDevice->setClipRect(RectI(Point2I(0, 0), target->getSize()));
        // Blending an opaque colour gives that colour: a batch of opaque
        // fills is drawn without reading the target.
        const bool opaque = mBatchShading == GFXDevice::GSColor && mBatchOpaque;
        mDevice->setStateBlock(opaque ? mUntexturedOpaque : mBatchBlock);
        if (mBatchShading != GFXDevice::GSColor)
            mDevice->bindTexture(0, mBatchTexture);
        mDevice->useGenericShaders(mBatchShading);
        mDevice->bindVertexBuffer(buffer, 0);
        // Shaders made for this draw, where the device has them, spare the
        // general fixed-function emulation most of its work per pixel.
        const bool shaders = mDevice->bindBatchShaders(mBatchShading);
        mDevice->drawPrimitive(GFXTriangleList, 0, count / 3);
        if (shaders)
            mDevice->unbindShaders();
        mDevice->restorePendingState(saved);
    }
    mBatch.clear();
    mBatchBlock = nullptr;
    mBatchTexture = nullptr;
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
    // The ring as four bands that do not overlap: the same pixels, each
    // once. A ring whose inner edges cross keeps the strip's own coverage.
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
