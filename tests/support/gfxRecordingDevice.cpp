/*
 * Records what reaches the graphics API instead of rendering it: the apply and stream overrides
 * append short words to log, while draws, clears and state block descriptions also go to lists of
 * their own. Both draw calls run through recordDraw, which calls prepareDraw before it copies the
 * vertex data out of RecordingVertexBuffer. Clears and draws are logged after the state work they
 * set off, so the log reads in API order. setClipRect works out rectangle and projection itself
 * and passes them on as device state.
 */
#include "support/gfxRecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace test
{
void* RecordingVertexBuffer::lock(std::uint32_t firstVertex, std::uint32_t lastVertex)
{
    // lastVertex may equal the vertex count, so an exclusive end passes as well as an inclusive
    // one.
    if (lastVertex < firstVertex || lastVertex > mNumVerts)
        return nullptr;
    // Sized for the whole buffer whatever range is asked for, so resizing keeps what earlier locks
    // wrote. With 4 vertices of 16 bytes, lock(2, 4) returns the address 32 bytes into 64.
    bytes.resize(std::size_t{mNumVerts} * mVertexSize);
    return bytes.data() + std::size_t{firstVertex} * mVertexSize;
}

GFXRecordingDevice::GFXRecordingDevice() : screen(new RecordingTarget())
{
    setActiveRenderTarget(screen);
    // Starts with its target applied, so tests see only their own changes.
    applyPendingState(false);
    log.clear();
    mStats.clear();
}

GFXRecordingDevice::~GFXRecordingDevice()
{
    // Runs while the device's members and its base class are still alive.
    ImmediatePrim::shutdown();
}

GFXVertexBuffer* GFXRecordingDevice::allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                                       std::uint32_t vertexSize, GFXBufferUsage usage)
{
    return new RecordingVertexBuffer(this, numVerts, layout ? *layout : GFXVertexLayout(), vertexSize, usage);
}

void GFXRecordingDevice::clear(std::uint32_t flags, ColorI color, float z, std::uint32_t stencil)
{
    // Brings the target up to date first, so "target" and "viewport" come before "clear" in the
    // log; prepareDraw is not called here.
    _updateRenderTargets();
    clears.push_back(Clear{flags, color, z, stencil});
    log.push_back("clear");
}

void GFXRecordingDevice::recordDraw(GFXPrimType type, std::uint32_t startVertex, std::uint32_t primitiveCount,
                                    bool indexed)
{
    // Must come before the Draw is built, so that the target and stream 0 are read after pending
    // state has been dealt with.
    prepareDraw();
    Draw draw{type, startVertex, primitiveCount, indexed, {}, getActiveRenderTarget(), {}, 0};
    auto* buffer = dynamic_cast<RecordingVertexBuffer*>(getVertexBuffer(0));
    // The typed copy needs a matching stride, and a buffer that was never locked has no bytes to
    // copy. The sizes agree because lock makes bytes exactly vertex count times stride.
    if (buffer && buffer->mVertexSize == sizeof(ImmediatePrimVertex) && !buffer->bytes.empty())
    {
        draw.vertices.resize(buffer->mNumVerts);
        std::memcpy(draw.vertices.data(), buffer->bytes.data(), buffer->bytes.size());
    }
    if (buffer)
    {
        // A copy, so a later lock of the same buffer cannot alter this record. Without a recording
        // buffer, bytes stays empty and vertexSize 0.
        draw.bytes = buffer->bytes;
        draw.vertexSize = buffer->mVertexSize;
    }
    draws.push_back(std::move(draw));
    log.push_back(indexed ? "drawIndexed" : "draw");
    countDraw(primitiveCount);
}

void GFXRecordingDevice::drawPrimitive(GFXPrimType type, std::uint32_t startVertex,
                                       std::uint32_t primitiveCount)
{
    recordDraw(type, startVertex, primitiveCount, false);
}

// The index range is dropped: the recorded vertices are in buffer order, not in the order the
// indices visit them.
void GFXRecordingDevice::drawIndexedPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t,
                                              std::uint32_t, std::uint32_t, std::uint32_t primitiveCount)
{
    recordDraw(type, startVertex, primitiveCount, true);
}

void GFXRecordingDevice::setClipRect(const RectI& rect)
{
    const MatrixF& view = getViewMatrix();
    // The corner takes the view's translation, the extent only its linear part. With a view
    // shifted by (10, 20), the rectangle (-30, 0, 100, 50) moves to (-20, 20, 100, 50) and is cut
    // to (0, 20, 80, 50) on a 640 x 480 target.
    const float x = view(0, 0) * float(rect.point.x) + view(0, 1) * float(rect.point.y) + view(0, 3);
    const float y = view(1, 0) * float(rect.point.x) + view(1, 1) * float(rect.point.y) + view(1, 3);
    const float w = view(0, 0) * float(rect.extent.x) + view(0, 1) * float(rect.extent.y);
    const float h = view(1, 0) * float(rect.extent.x) + view(1, 1) * float(rect.extent.y);
    const RectI moved{Point2I(static_cast<int>(x), static_cast<int>(y)),
                      Point2I(static_cast<int>(w), static_cast<int>(h))};
    const Point2I bounds = getActiveRenderTarget() ? getActiveRenderTarget()->getSize() : moved.extent;
    const int left = std::max(moved.point.x, 0);
    const int top = std::max(moved.point.y, 0);
    const int right = std::min(moved.point.x + moved.extent.x, bounds.x);
    const int bottom = std::min(moved.point.y + moved.extent.y, bounds.y);
    mRecordedClipRect =
        RectI(Point2I(left, top), Point2I(std::max(right - left, 0), std::max(bottom - top, 0)));

    MatrixF projection(true);
    // An empty rectangle keeps the identity projection, as the divisions below would be by zero.
    if (mRecordedClipRect.extent.x > 0 && mRecordedClipRect.extent.y > 0)
    {
        const float l = float(left);
        const float r = float(left + mRecordedClipRect.extent.x);
        const float t = float(top);
        const float b = float(top + mRecordedClipRect.extent.y);
        projection(0, 0) = 2.0f / (r - l);
        // Negative, since y grows downwards: for top 20 and bottom 70 the scale is -0.04 and the
        // offset 1.8, which takes 20 to 1 and 70 to -1.
        projection(1, 1) = 2.0f / (t - b);
        projection(0, 3) = (l + r) / (l - r);
        projection(1, 3) = (t + b) / (b - t);
        projection(2, 3) = 1.0f;
    }
    setProjectionMatrix(projection);
    setWorldMatrix(MatrixF(true));
    setViewport(mRecordedClipRect);
}

void GFXRecordingDevice::setStateBlock(GFXStateBlock* block)
{
    // A null block is still passed on but adds no description.
    GFXNullDevice::setStateBlock(block);
    if (block)
        specs.push_back(block->description());
}

std::string GFXRecordingDevice::joinedLog() const
{
    std::string text;
    for (const std::string& entry : log)
    {
        if (!text.empty())
            text += ' ';
        text += entry;
    }
    return text;
}

GFXStateBlockRef GFXRecordingDevice::buildStateBlock(const GFXStateBlockSpec& spec)
{
    ++builds;
    return GFXStateBlockRef(new GFXStateBlock(spec));
}

void GFXRecordingDevice::applyStateBlock(GFXStateBlock*, bool force)
{
    log.push_back(force ? "block!" : "block");
}

void GFXRecordingDevice::applyTexture(std::uint32_t stage, GFXTextureObject* texture)
{
    log.push_back("texture" + std::to_string(stage) + (texture ? "+" : "-"));
}

void GFXRecordingDevice::applyLight(std::uint32_t stage, const DeviceLight&, bool enabled)
{
    log.push_back("light" + std::to_string(stage) + (enabled ? "+" : "-"));
}

void GFXRecordingDevice::applyMatrix(MatrixKind kind, const MatrixF&)
{
    log.push_back("matrix" + std::to_string(kind));
}

void GFXRecordingDevice::setVertexStream(std::uint32_t stream, GFXVertexBuffer* buffer)
{
    log.push_back("stream" + std::to_string(stream) + (buffer ? "+" : "-"));
}

void GFXRecordingDevice::setVertexStreamFrequency(std::uint32_t stream, std::uint32_t frequency)
{
    log.push_back("frequency" + std::to_string(stream) + "=" + std::to_string(frequency));
}

void GFXRecordingDevice::_updateRenderTargets()
{
    // A target that changed since its activation is activated again even when it is still the
    // current one.
    if (mRTDirty || (mCurrentRT && mCurrentRT->hasChangedSinceActivation()))
    {
        if (mRTDeactivate)
        {
            // The old target is let go before the new one is activated, and the pointer is cleared
            // so that this happens once per change.
            mRTDeactivate->deactivate();
            mRTDeactivate = nullptr;
        }
        ++mStats.renderTargetChanges;
        if (mCurrentRT)
            mCurrentRT->activate();
        mRTDirty = false;
        log.push_back("target");
    }
    if (mViewportDirty)
    {
        mViewportDirty = false;
        log.push_back("viewport");
    }
}
} // namespace test
