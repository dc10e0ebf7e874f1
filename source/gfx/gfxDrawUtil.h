// GFXDrawHelper: the device's drawing utility. Text, bitmaps, rectangles and
// lines in pixel space, and simple shapes in world space. Every call builds
// its vertices in a fresh volatile vertex buffer, picks a prepared state
// block (or sets the caller's description in 3D) and draws through the
// device. Rectangles, outlines, bitmaps and text drawn in the clip
// rectangle's pixel space (see GFXDevice::isClipRectSpace) are held back
// instead, clipped on the CPU, and drawn in batches of one state block and
// texture (GFXHeldBatches): a batch takes whatever of its kind comes later
// and shares no pixel with what was asked for in between, so controls
// drawing the same pieces share their draws whatever lies between them. The
// device draws them before anything that could tell the difference, so
// every pixel is the one the separate draws would make, in the same order:
// holding them back changes how many draws the device is given, never what
// reaches the target, which is why the calls need not each draw at once.
// A held draw stands in for the call's own fresh volatile buffer, its
// binding to stream 0 and its draw: the held triangles are those vertices
// with the same block, texture and shading. GFXDrawBatchGLTest draws frames
// both ways on the OpenGL-backed device and compares every pixel.
//
// Contract: main thread only; one helper per device, made by
// GFXDevice::getDrawHelper. The modulation and saved text colours persist
// between calls: text colour codes leave them changed. Null textures and
// empty fonts draw nothing. A 3D shape needing more vertices than the device
// takes in one buffer is drawn in whole-primitive pieces where its primitive
// allows, else refused with an error line.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/gfxDevice.h"
#include "gfx/gfxEnums.h"
#include "gfx/gfxHeldBatches.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/immediatePrim.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "math/mRect.h"

class GFont;
class GFXDevice;
class GFXFontBatcher;
class GFXTextureObject;
struct PolyhedronVectorData;

class GFXDrawHelper
{
public:
    /// Flip bits of the bitmap calls.
    enum BitmapFlip : std::uint32_t
    {
        FlipNone = 0,
        FlipX = 1,
        FlipY = 2,
    };
    /// Grid planes.
    enum GridPlane : std::int32_t
    {
        PlaneXY = 0,
        PlaneXZ = 1,
        PlaneYZ = 2,
    };

    explicit GFXDrawHelper(GFXDevice* device);
    ~GFXDrawHelper();
    GFXDrawHelper(const GFXDrawHelper&) = delete;
    GFXDrawHelper& operator=(const GFXDrawHelper&) = delete;

    // ---- Colour state ----------------------------------------------------------------
    void setModulationColor(const ColorI& color);
    void resetModulationColor() { setModulationColor(ColorI(255, 255, 255, 255)); }
    /// Bitmaps are drawn unmodulated (opaque white) again.
    void clearBitmapModulation() { resetModulationColor(); }
    /// The colour in normal byte order.
    ColorI getModulationColor() const { return mModulationColorNormal; }
    void setSavedTextColor(const ColorI& color);

    // ---- Text (each returns the x where the pen stopped) -----------------------------
    std::uint32_t drawText(GFont* font, const Point2I& position, const char16_t* text,
                           const ColorI* colorTable = nullptr, std::uint32_t maxColorIndex = 9,
                           float rotation = 0.0f);
    std::uint32_t drawText(GFont* font, const Point2I& position, const char* text,
                           const ColorI* colorTable = nullptr, std::uint32_t maxColorIndex = 9,
                           float rotation = 0.0f);
    std::uint32_t drawTextN(GFont* font, const Point2I& position, const char* text, std::uint32_t n,
                            const ColorI* colorTable = nullptr, std::uint32_t maxColorIndex = 9,
                            float rotation = 0.0f);
    /// The core that every other text call reaches.
    std::uint32_t drawTextN(GFont* font, const Point2I& position, const char16_t* text, std::uint32_t n,
                            const ColorI* colorTable = nullptr, std::uint32_t maxColorIndex = 9,
                            float rotation = 0.0f);

    // ---- Bitmaps --------------------------------------------------------------------
    void drawBitmap(GFXTextureObject* texture, const Point2I& position);
    void drawBitmap(GFXTextureObject* texture, const Point2F& position);
    void drawBitmapRegion(GFXTextureObject* texture, const Point2I& position, const RectI& source);
    void drawBitmapRegion(GFXTextureObject* texture, const Point2F& position, const RectF& source);
    void drawBitmapStretch(GFXTextureObject* texture, const RectI& destination, std::uint32_t flip = FlipNone,
                           GFXTextureFilterType filter = GFXTextureFilterPoint, bool wrap = true);
    void drawBitmapStretch(GFXTextureObject* texture, const RectF& destination, std::uint32_t flip = FlipNone,
                           GFXTextureFilterType filter = GFXTextureFilterPoint, bool wrap = true);
    void drawBitmapStretchRegion(GFXTextureObject* texture, const RectI& destination, const RectI& source,
                                 std::uint32_t flip = FlipNone,
                                 GFXTextureFilterType filter = GFXTextureFilterPoint);
    /// The core of the bitmap calls.
    void drawBitmapStretchRegion(GFXTextureObject* texture, const RectF& destination, const RectF& source,
                                 std::uint32_t flip = FlipNone,
                                 GFXTextureFilterType filter = GFXTextureFilterPoint, bool wrap = true);

    // ---- Rectangles and lines ---------------------------------------------------------
    void outlineRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
    /// The corners are (x, y) and (x + width - 1, y + height - 1).
    void outlineRect(const RectI& rect, const ColorI& color);
    void outlineRect(const Point2F& upperLeft, const Point2F& lowerRight, const ColorI& color);
    void fillRect(const Point2I& upperLeft, const Point2I& lowerRight, const ColorI& color);
    void fillRect(const RectI& rect, const ColorI& color);
    void fillRect(const Point2F& upperLeft, const Point2F& lowerRight, const ColorI& color);
    /// A square in the modulation colour, turned by angle radians.
    void fillSquare(const Point2F& center, float size, float angle);
    void drawLine(const Point3F& start, const Point3F& end, const ColorI& color);
    /// A one-pixel 2D line from the start pixel up to, not including, the
    /// end pixel.
    void drawLine(const Point2I& start, const Point2I& end, const ColorI& color);
    void drawLine(float x1, float y1, float x2, float y2, const ColorI& color);
    void drawLine(float x1, float y1, float z1, float x2, float y2, float z2, const ColorI& color);

    // ---- 3D shapes (gfxDrawUtil3D.cpp) ------------------------------------------------
    void drawTriangle(const GFXStateBlockSpec& desc, const Point3F& p0, const Point3F& p1, const Point3F& p2,
                      const ColorI& color);
    void drawPolygon(const GFXStateBlockSpec& desc, const Point3F* points, std::uint32_t count,
                     const ColorI& color);
    void drawRectAtZ(const GFXStateBlockSpec& desc, const Point2F& a, const Point2F& b, float z,
                     const ColorI& color);
    void drawBox(const GFXStateBlockSpec& desc, const Box3F& box, const ColorI& color,
                 const MatrixF* xfm = nullptr);
    void drawCube(const GFXStateBlockSpec& desc, const Point3F& size, const Point3F& position,
                  const ColorI& color, const MatrixF* xfm = nullptr);
    void drawWireCube(const GFXStateBlockSpec& desc, const Point3F& size, const Point3F& position,
                      const ColorI& color, const MatrixF* xfm = nullptr);
    void drawSolidCube(const GFXStateBlockSpec& desc, const Point3F& size, const Point3F& position,
                       const ColorI& color, const MatrixF* xfm = nullptr);
    void drawSphere(const GFXStateBlockSpec& desc, float radius, const Point3F& center, const ColorI& color);
    void drawPolyhedron(const GFXStateBlockSpec& desc, const PolyhedronVectorData& polyhedron,
                        const ColorI& color);
    void drawWirePolyhedron(const GFXStateBlockSpec& desc, const PolyhedronVectorData& polyhedron,
                            const ColorI& color);
    void drawSolidPolyhedron(const GFXStateBlockSpec& desc, const PolyhedronVectorData& polyhedron,
                             const ColorI& color);
    void drawBoxCorners(const GFXStateBlockSpec& desc, const Point3F& size, const Point3F& position,
                        const MatrixF& transform, const ColorI& color);
    void drawCone(const GFXStateBlockSpec& desc, const Point3F& basePoint, const Point3F& tipPoint,
                  float baseRadius, const ColorI& color);
    void drawCylinder(const GFXStateBlockSpec& desc, const Point3F& basePoint, const Point3F& endPoint,
                      float radius, const ColorI& color);
    void drawArrow(const GFXStateBlockSpec& desc, const Point3F& start, const Point3F& end,
                   const ColorI& color, float baseRadius = 0.0f, float headLengthFraction = 0.0f);
    void drawPlaneQuad(const GFXStateBlockSpec& desc, const Point2F& size, const ColorI& color);
    void drawGrid(const GFXStateBlockSpec& desc, const Point3F& center, const Point2F& size,
                  const Point2F& step, const ColorI& color, std::int32_t plane = PlaneXY);

    // ---- Batching ---------------------------------------------------------------------
    /// Whether pixel-space quads are held back and batched (the default);
    /// without, each is drawn at once in a draw of its own. A screen of
    /// controls then takes a few draws instead of one for every rectangle,
    /// picture and glyph sheet: the held quads reach the target with the
    /// same pixels and in the order they were asked for, which the pixel
    /// tests read back both ways.
    static inline bool smBatching = true;
    /// True when quads may be held back now.
    bool batching() const;
    /// Draws the held-back quads; the device calls it (GFXDevice::flushDrawBatch).
    void flushBatch();
    /// Holds back a text's glyphs on one sheet (a triangle list, each glyph
    /// covering its sheet's texels one to one) with the font batcher's
    /// block, when they may be: false, holding nothing, when they are to be
    /// drawn at once (a corner off whole pixels or outside the clip).
    bool batchGlyphs(GFXStateBlock* block, GFXTextureObject* sheet, const ImmediatePrimVertex* vertices,
                     std::uint32_t count);

    /// Before a draw at once in the clip rectangle's pixel space that covers
    /// at most the rectangle between the corners (vertex coordinates): when
    /// nothing held back may share a pixel with it inside the clip, lowers
    /// the device's held-back flag so that the draw leaves them held (drawn
    /// after it, they come out the same) and returns true; endAside then
    /// raises it again.
    bool beginAside(float x0, float y0, float x1, float y1);
    void endAside(bool aside)
    {
        if (aside)
            mDevice->setDrawBatchPending(true);
    }

    /// The face loop of a polyhedron face from its edges: its length, or 0
    /// when no edge names the face or the loop does not close within capacity.
    static std::uint32_t extractFaceLoop(const PolyhedronVectorData& polyhedron, std::uint32_t faceIndex,
                                         std::uint32_t* out, std::uint32_t capacity);

private:
    /// A position and a colour in the device's vertex order (16 bytes).
    struct PosColorVertex
    {
        float x, y, z;
        std::uint8_t color[4];
    };

    ColorI toDeviceColor(const ColorI& color) const;
    /// Fills a fresh volatile buffer with the vertices, binds it and draws
    /// one primitive run of it.
    void drawColored(const PosColorVertex* vertices, std::uint32_t count, GFXPrimType type,
                     std::uint32_t primitiveCount);
    /// The same for several runs over one buffer: (start, count) pairs.
    void drawColoredRuns(const PosColorVertex* vertices, std::uint32_t count, GFXPrimType type,
                         const std::uint32_t (*runs)[2], std::uint32_t runCount);
    /// A 3D shape: the caller's description, generic colour shading, then
    /// the draw; lists too long for the device go in whole-primitive pieces.
    void drawShape(const GFXStateBlockSpec& desc, const PosColorVertex* vertices, std::uint32_t count,
                   GFXPrimType type, std::uint32_t primitiveCount,
                   GFXDevice::GenericShadersType shading = GFXDevice::GSColor);
    PosColorVertex makeVertex(const Point3F& point, const ColorI& deviceColor) const;

    /// The clip rectangle in vertex coordinates (pixel edges less the
    /// device's texel centre offset).
    RectF batchClip() const;
    /// Holds back one axis-aligned fill of [x0, x1] × [y0, y1], clipped to
    /// clip; what lies outside it draws nothing.
    void batchFill(float x0, float y0, float x1, float y1, const RectF& clip, const ColorI& deviceColor);
    /// Holds back a strip-ordered quad (upper left, upper right, lower left,
    /// lower right) drawn with block, texture and the generic shading; the
    /// batch that took it.
    GFXHeldBatches::Batch* batchQuad(GFXDevice::GenericShadersType shading, GFXStateBlock* block,
                                     GFXTextureObject* texture, const ImmediatePrimVertex (&corners)[4]);
    /// Holds back a triangle list of count vertices; the batch that took
    /// the last of them.
    GFXHeldBatches::Batch* batchTriangles(GFXDevice::GenericShadersType shading, GFXStateBlock* block,
                                          GFXTextureObject* texture, const ImmediatePrimVertex* vertices,
                                          std::uint32_t count);
    /// True when point sampling the texture's source rectangle stretched
    /// over the destination gives the same pixels through any projection:
    /// see gfxDrawUtil.cpp.
    static bool pointSamplesSettled(GFXTextureObject* texture, const RectF& destination, const RectF& source);

    GFXDevice* mDevice;
    ColorI mModulationColor;
    ColorI mModulationColorNormal;
    ColorI mSavedTextColor;
    ColorI mSavedTextColorNormal;
    GFXStateBlockRef mBitmapClampPoint;
    GFXStateBlockRef mBitmapClampLinear;
    GFXStateBlockRef mBitmapWrapPoint;
    GFXStateBlockRef mBitmapWrapLinear;
    GFXStateBlockRef mUntextured;
    /// mUntextured without blending, for batches of opaque fills.
    GFXStateBlockRef mUntexturedOpaque;
    GFXFontBatcher* mFontRenderBatcher;

    /// The held-back triangles. A batch's generic shading is colour
    /// (fills), modulated (bitmaps) or added (text) texture.
    GFXHeldBatches mHeld;
    /// Room for triangles moved onto the target before they are held.
    std::vector<ImmediatePrimVertex> mPulled;
    /// The buffer the held triangles are drawn from, of the helper's own: a
    /// flush comes inside another draw, after that draw wrote its vertices
    /// into the device's pool of passing vertices, and a range of that pool
    /// taken then could start it over, which leaves those vertices undefined.
    GFXVertexBufferRef mHeldVertices;
};
