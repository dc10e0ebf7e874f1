// A graphics device for tests: the null device that also logs every API
// operation the pending-state application calls, in order, keeps what is
// drawn (with the vertices of stream 0), and follows the draw contract
// (state application, shader constants, statistics). It becomes the
// process-wide device while it lives.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gfx/Null/gfxNullDevice.h"
#include "gfx/immediatePrim.h"

namespace test
{
/// A target of a fixed size that counts its activations and notes the
/// size of what was last attached to each slot.
class RecordingTarget : public GFXTextureTarget
{
public:
    explicit RecordingTarget(Point2I size = Point2I(640, 480)) : mSize(size) {}
    Point2I getSize() override { return mSize; }
    void activate() override { ++activations; }
    void deactivate() override { ++deactivations; }
    void attachTexture(RenderSlot slot, GFXTextureObject* texture, std::uint32_t) override
    {
        attachedSizes[slot] = texture ? Point2I(texture->getWidth(), texture->getHeight()) : Point2I(0, 0);
    }
    void releaseForReset() override {}
    void resurrect() override {}

    Point2I mSize;
    std::uint32_t activations = 0;
    std::uint32_t deactivations = 0;
    std::map<std::int32_t, Point2I> attachedSizes;
};

/// Keeps its content between locks, so draws can be checked vertex by vertex.
class RecordingVertexBuffer : public GFXVertexBuffer
{
public:
    using GFXVertexBuffer::GFXVertexBuffer;
    void* lock(std::uint32_t firstVertex, std::uint32_t lastVertex) override;
    void unlock() override {}
    void prepare() override {}
    void releaseForReset() override {}
    void resurrect() override {}

    std::vector<std::uint8_t> bytes;
};

/// A texture with nothing behind it.
class RecordingTexture : public GFXTextureObject
{
public:
    RecordingTexture() : GFXTextureObject(GFXDevice::get()) {}
    LockedRect* lock(std::uint32_t, const RectI*) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    bool copyToBitmap(GBitmap*) override { return false; }
    void releaseForReset() override {}
    void resurrect() override {}
};

class GFXRecordingDevice : public GFXNullDevice
{
public:
    struct Draw
    {
        GFXPrimType type;
        std::uint32_t startVertex;
        std::uint32_t primitiveCount;
        bool indexed;
        /// The whole stream-0 buffer when it is a recording buffer, from its
        /// first vertex; PosColorTexVertex data reads as ImmediatePrimVertex.
        std::vector<ImmediatePrimVertex> vertices;
        /// The target current when the draw reached the API.
        GFXTarget* target;
        /// Stream 0 as bytes, whatever its vertex format, and its stride.
        std::vector<std::uint8_t> bytes;
        std::uint32_t vertexSize;
    };
    struct Clear
    {
        std::uint32_t flags;
        ColorI color;
        float z;
        std::uint32_t stencil;
    };

    /// The device starts drawing into a 640 x 480 target.
    GFXRecordingDevice();
    ~GFXRecordingDevice() override;

    GFXVertexBuffer* allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                       std::uint32_t vertexSize, GFXBufferUsage usage) override;
    GFXTextureTarget* allocTextureTarget() override { return new RecordingTarget(Point2I(2, 2)); }
    std::uint32_t samplerCount() const override { return 16; }
    void clear(std::uint32_t flags, ColorI color, float z, std::uint32_t stencil) override;
    void drawPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    void drawIndexedPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t minIndex,
                              std::uint32_t vertexCount, std::uint32_t startIndex,
                              std::uint32_t primitiveCount) override;
    /// Clipped to the target (empty outside it), with the orthographic
    /// projection onto it, an identity world and the viewport.
    void setClipRect(const RectI& rect) override;
    const RectI& getClipRect() const override { return mRecordedClipRect; }
    void setStateBlock(GFXStateBlock* block) override;

    /// The log as one text, entries joined by blanks.
    std::string joinedLog() const;

    StrongRef<RecordingTarget> screen;
    std::vector<std::string> log;
    std::vector<Draw> draws;
    std::vector<Clear> clears;
    /// Descriptions of the blocks given to setStateBlock.
    std::vector<GFXStateBlockSpec> specs;
    std::uint32_t builds = 0;

protected:
    GFXStateBlockRef buildStateBlock(const GFXStateBlockSpec& spec) override;
    void applyStateBlock(GFXStateBlock* block, bool force) override;
    void applyShaderConstBuffer(GFXShaderConstBuffer*) override { log.push_back("constants"); }
    void applyTexture(std::uint32_t stage, GFXTextureObject* texture) override;
    void applyLight(std::uint32_t stage, const DeviceLight& light, bool enabled) override;
    void applyLightMaterial(const DeviceLightMaterial&) override { log.push_back("material"); }
    void applyMatrix(MatrixKind kind, const MatrixF& matrix) override;
    void setVertexDecl(const GFXVertexDecl*) override { log.push_back("decl"); }
    void setVertexStream(std::uint32_t stream, GFXVertexBuffer* buffer) override;
    void setVertexStreamFrequency(std::uint32_t stream, std::uint32_t frequency) override;
    void _updateRenderTargets() override;

private:
    void recordDraw(GFXPrimType type, std::uint32_t startVertex, std::uint32_t primitiveCount, bool indexed);

    RectI mRecordedClipRect;
};
} // namespace test
