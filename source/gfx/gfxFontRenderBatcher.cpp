// GFXFontBatcher: sheet grouping and the vertex layout of batched glyphs.
#include "gfx/gfxFontRenderBatcher.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "math/mMatrix.h"

GFXFontBatcher::GFXFontBatcher()
{
    GFXStateBlockSpec spec;
    spec.blendDefined = true;
    spec.blendEnable = true;
    spec.blendSrc = GFXBlendSrcAlpha;
    spec.blendDest = GFXBlendInvSrcAlpha;
    spec.cullDefined = true;
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = false;
    spec.zWriteEnable = false;
    spec.samplersDefined = true;
    GFXSamplerStateSpec& sampler = spec.samplers[0];
    sampler.addressModeU = GFXAddressClamp;
    sampler.addressModeV = GFXAddressClamp;
    sampler.magFilter = GFXTextureFilterPoint;
    sampler.minFilter = GFXTextureFilterPoint;
    // Glyph coverage scales the vertex alpha; the vertex colour is added.
    sampler.textureColorOp = GFXTOPAdd;
    sampler.alphaOp = GFXTOPModulate;
    sampler.alphaArg1 = GFXTATexture;
    sampler.alphaArg2 = GFXTADiffuse;
    if (GFXDevice* device = GFXDevice::get())
        mStateBlock = device->acquireStateBlock(spec);
}

GFXFontBatcher::~GFXFontBatcher() = default;

void GFXFontBatcher::init(GFont* font, std::uint32_t length)
{
    for (SheetMarker*& sheet : mSheets)
        sheet = nullptr;
    mSheets.clear();
    mAllocator.freeBlocks(true);
    mFont = font;
    mLength = length;
    mQueued = 0;
}

GFXFontBatcher::SheetMarker* GFXFontBatcher::getSheetMarker(std::uint32_t sheetIndex)
{
    while (mSheets.size() <= sheetIndex)
        mSheets.push_back(nullptr);
    SheetMarker*& marker = mSheets[sheetIndex];
    if (!marker)
    {
        const std::size_t bytes = offsetof(SheetMarker, chars) + sizeof(CharMarker) * std::size_t(mLength);
        marker = static_cast<SheetMarker*>(mAllocator.alloc(bytes));
        marker->numChars = 0;
        marker->startVertex = 0;
    }
    return marker;
}

void GFXFontBatcher::queueChar(char16_t code, std::int32_t& currentX, const ColorI& color)
{
    // Every sheet record has room for length characters; one more would
    // write past it.
    if (!mFont || mQueued >= mLength)
        return;
    const GFont::GlyphInfo& glyph = mFont->getCharInfo(code);
    if (glyph.width != 0 && glyph.height != 0 && glyph.sheetIndex >= 0)
    {
        SheetMarker* sheet = getSheetMarker(std::uint32_t(glyph.sheetIndex));
        CharMarker& marker = sheet->chars[sheet->numChars++];
        marker.code = code;
        marker.x = float(currentX);
        std::memcpy(marker.color, &color, 4);
    }
    ++mQueued;
    currentX += glyph.advance;
}

std::uint32_t GFXFontBatcher::writeVertices(ImmediatePrimVertex* out, const MatrixF* rotation,
                                            const Point2F& offset)
{
    const float texel = GFXDevice::get()->texelCenterOffset();
    std::uint32_t current = 0;
    for (std::uint32_t i = 0; i < mSheets.size(); ++i)
    {
        SheetMarker* sheet = mSheets[i];
        if (!sheet || sheet->numChars == 0)
            continue;
        sheet->startVertex = current;
        GFXTextureObject* texture = mFont->getTextureHandle(i);
        const float texWidth =
            texture && texture->getWidth() > 0 ? float(texture->getWidth()) : float(GFont::SheetSize);
        const float texHeight =
            texture && texture->getHeight() > 0 ? float(texture->getHeight()) : float(GFont::SheetSize);
        for (std::uint32_t k = 0; k < sheet->numChars; ++k)
        {
            const CharMarker& marker = sheet->chars[k];
            const GFont::GlyphInfo& glyph = mFont->getCharInfo(marker.code);
            const float x = offset.x + marker.x + float(glyph.originX);
            const float y = offset.y + float(mFont->getBaseline()) - float(glyph.originY);
            const float u0 = float(glyph.sheetX) / texWidth;
            const float u1 = float(glyph.sheetX + glyph.width) / texWidth;
            const float v0 = float(glyph.sheetY) / texHeight;
            const float v1 = float(glyph.sheetY + glyph.height) / texHeight;
            const float left = x - texel;
            const float top = y - texel;
            const float right = left + float(glyph.width);
            const float bottom = top + float(glyph.height);
            // Top-left, bottom-left, bottom-right, bottom-right, top-right, top-left.
            const float corners[6][4] = {{left, top, u0, v0},     {left, bottom, u0, v1},
                                         {right, bottom, u1, v1}, {right, bottom, u1, v1},
                                         {right, top, u1, v0},    {left, top, u0, v0}};
            for (const auto& corner : corners)
            {
                Point3F position(corner[0], corner[1], 0.0f);
                if (rotation)
                    rotation->mulP(position);
                ImmediatePrimVertex& vertex = out[current++];
                vertex.x = position.x;
                vertex.y = position.y;
                vertex.z = 0.0f;
                std::memcpy(vertex.color, marker.color, 4);
                vertex.u = corner[2];
                vertex.v = corner[3];
            }
        }
    }
    return current;
}

void GFXFontBatcher::render(float rotation, const Point2F& offset)
{
    GFXDevice* device = GFXDevice::get();
    if (mLength == 0 || !mFont || !device)
        return;
    device->setStateBlock(mStateBlock);
    for (std::uint32_t stage = 0; stage < device->samplerCount(); ++stage)
        device->bindTexture(stage, nullptr);

    MatrixF rotationMatrix(true);
    const bool rotate = rotation != 0.0f;
    if (rotate)
        rotationMatrix.set(Point3F(0.0f, 0.0f, rotation * 3.1415927f / 180.0f));

    // As many vertices as one volatile buffer holds, as drawing them at
    // once needs: a longer text draws nothing.
    const std::uint32_t vertexCount = mLength * 6;
    if (std::uint64_t{mLength} * 6 > device->maxDynamicVertices())
        return;

    GFXDrawHelper* helper = rotate ? nullptr : device->getDrawHelper();
    if (!helper || !helper->batching())
    {
        // One buffer for the whole text, written in sheet order, then one
        // draw per sheet from it.
        GFXVertexBufferRef vertices;
        vertices.allocPosColorTexVertexBuffer(device, vertexCount, VolatileBuffer);
        auto* out = vertices ? static_cast<ImmediatePrimVertex*>(vertices->lock(0, vertexCount)) : nullptr;
        if (!out)
            return;
        writeVertices(out, rotate ? &rotationMatrix : nullptr, offset);
        vertices->unlock();
        device->bindVertexBuffer(vertices, 0);
        device->useGenericShaders(GFXDevice::GSAddColorTexture);
        for (std::uint32_t i = 0; i < mSheets.size(); ++i)
        {
            SheetMarker* sheet = mSheets[i];
            if (!sheet || sheet->numChars == 0)
                continue;
            device->bindTexture(0, mFont->getTextureHandle(i));
            device->drawPrimitive(GFXTriangleList, sheet->startVertex, sheet->numChars * 2);
        }
        return;
    }

    // In the clip rectangle's pixel space the draw helper holds back the
    // sheets it may. For those sheets this replaces the one volatile buffer
    // of length x 6 vertices locked whole above, its binding to stream 0
    // with the added-colour shading, and the sheet's triangle-list draw from
    // its start vertex: the helper draws the same triangles with this block
    // and sheet texture, in sheet order and in their place among the calls
    // around them, before anything that could tell the difference, so the
    // pixels and their order are those of the draws above; only the number
    // of draws differs from drawing each sheet here.
    // GFXDrawBatchGLTest.TextInsideTheClipSharesADraw and
    // GFXDrawBatchGLTest.HeldTextKeepsItsPlaceAmongDrawsAtOnce read both
    // ways back. A sheet it does not take is drawn at once from the buffer,
    // made when the first is needed; that draw first draws what is held,
    // so the sheets still reach the target in sheet order.
    mVertices.resize(vertexCount);
    ImmediatePrimVertex* out = mVertices.data();
    const std::uint32_t current = writeVertices(out, nullptr, offset);
    GFXVertexBufferRef vertices;
    for (std::uint32_t i = 0; i < mSheets.size(); ++i)
    {
        SheetMarker* sheet = mSheets[i];
        if (!sheet || sheet->numChars == 0)
            continue;
        GFXTextureObject* texture = mFont->getTextureHandle(i);
        if (helper->batchGlyphs(mStateBlock, texture, out + sheet->startVertex, sheet->numChars * 6))
            continue;
        if (!vertices)
        {
            vertices.allocPosColorTexVertexBuffer(device, vertexCount, VolatileBuffer);
            void* bytes = vertices ? vertices->lock(0, vertexCount) : nullptr;
            if (!bytes)
                return;
            std::memcpy(bytes, out, sizeof(ImmediatePrimVertex) * current);
            vertices->unlock();
        }
        // What is held back and shares no pixel with these glyphs stays held.
        float x0 = out[sheet->startVertex].x, y0 = out[sheet->startVertex].y, x1 = x0, y1 = y0;
        for (std::uint32_t k = sheet->startVertex; k < sheet->startVertex + sheet->numChars * 6; ++k)
        {
            x0 = std::min(x0, out[k].x);
            y0 = std::min(y0, out[k].y);
            x1 = std::max(x1, out[k].x);
            y1 = std::max(y1, out[k].y);
        }
        const bool aside = helper->beginAside(x0, y0, x1, y1);
        device->bindVertexBuffer(vertices, 0);
        device->useGenericShaders(GFXDevice::GSAddColorTexture);
        device->bindTexture(0, texture);
        device->drawPrimitive(GFXTriangleList, sheet->startVertex, sheet->numChars * 2);
        helper->endAside(aside);
    }
}
