// GFXFontBatcher: turns one line of text into one draw call per glyph sheet.
// A batch starts with init (font, character count), takes each printable
// character with its pen position and colour, and renders: glyphs are
// grouped by sheet, written as two triangles each into one volatile vertex
// buffer, and drawn sheet by sheet.
//
// Contract: main thread only; a batch takes at most the count given to
// init (more are refused); render without a device does nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/chunkAllocator.h"
#include "core/util/tVector.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/immediatePrim.h"
#include "math/mColor.h"
#include "math/mPoint2.h"

class GFont;
class MatrixF;

class GFXFontBatcher
{
public:
    GFXFontBatcher();
    ~GFXFontBatcher();
    GFXFontBatcher(const GFXFontBatcher&) = delete;
    GFXFontBatcher& operator=(const GFXFontBatcher&) = delete;

    /// Starts a batch of at most length characters of font.
    void init(GFont* font, std::uint32_t length);
    /// Queues one character at the pen, whose x grows by the glyph's advance
    /// (blanks included); color is already in the device's vertex order.
    void queueChar(char16_t code, std::int32_t& currentX, const ColorI& color);
    /// Draws the batch, rotated by rotation degrees about the screen origin
    /// and moved by offset.
    void render(float rotation, const Point2F& offset);

    /// Characters queued since init, blanks included.
    std::uint32_t getQueuedCount() const { return mQueued; }

private:
    struct CharMarker
    {
        char16_t code;
        float x;
        std::uint8_t color[4];
    };
    struct SheetMarker
    {
        std::uint32_t numChars;
        std::uint32_t startVertex;
        CharMarker chars[1];
    };

    SheetMarker* getSheetMarker(std::uint32_t sheetIndex);
    /// Writes six vertices a glyph, sheet by sheet, recording each sheet's
    /// start vertex; the number written.
    std::uint32_t writeVertices(ImmediatePrimVertex* out, const MatrixF* rotation, const Point2F& offset);

    ChunkAllocator mAllocator{8096};
    Vector<SheetMarker*> mSheets;
    GFont* mFont = nullptr;
    std::uint32_t mLength = 0;
    std::uint32_t mQueued = 0;
    GFXStateBlockRef mStateBlock;
    /// The glyph vertices of a text the draw helper may hold back.
    std::vector<ImmediatePrimVertex> mVertices;
};
