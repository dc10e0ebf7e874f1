// The device that draws nothing: the device of dedicated servers and
// headless runs. Every operation succeeds or does nothing, resources exist
// as plain objects and locks hand out scratch memory, so the code above the
// device runs unchanged.
//
// Contract: main thread only. Texture targets, shaders, occlusion queries
// and vertex declarations are null on this device; callers test for it.
#pragma once

#include <memory>

#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureManager.h"

class GFXNullCardProfiler : public GFXCardProfiler
{
public:
    const String& getRendererString() const override;
    void setupCardCapabilities() override {}
    bool queryCardCap(const String&, std::uint32_t&) override { return false; }
    /// No format is reported as supported; automatic mips are refused.
    bool queryFormat(GFXFormat format, const GFXTexProfile* profile, bool& autoMips) override;
    void init() override;
    bool reportsWhatItLacks() const override { return false; }
};

/// A texture with no API texture behind it; its image lives in the
/// bitmap its manager gives it.
class GFXNullTextureObject : public GFXTextureObject
{
public:
    using GFXTextureObject::GFXTextureObject;
    LockedRect* lock(std::uint32_t, const RectI*) override { return nullptr; }
    void unlock(std::uint32_t) override {}
    /// The backing image, pixel by pixel, into a bitmap at least as large;
    /// false without one or for formats other than 8-bit RGB(A). The null
    /// device reads back what it holds: headless runs check their pictures
    /// by these pixels, and the colour picker reads its colours through it.
    bool copyToBitmap(GBitmap* bitmap) override;
    void releaseForReset() override {}
    void resurrect() override {}
};

class GFXNullTextureManager : public GFXTextureManager
{
protected:
    /// Gives the texture a new backing bitmap of the size, three bytes per
    /// pixel, no mips.
    GFXTextureObject* createTextureObject(std::uint32_t height, std::uint32_t width, std::uint32_t depth,
                                           GFXFormat format, GFXTexProfile* profile,
                                           std::uint32_t numMipLevels, bool forceMips,
                                           std::int32_t antialiasLevel, GFXTextureObject* existing) override;
    bool loadBitmap(GFXTextureObject*, GBitmap*) override { return true; }
    bool loadDDS(GFXTextureObject*, DDSFile*) override { return true; }
    bool loadRaw(GFXTextureObject*, const void*) override { return true; }
    bool refreshDeviceCopy(GFXTextureObject*) override { return true; }
    bool freeDeviceCopy(GFXTextureObject*, bool) override { return true; }
};

/// Hands out scratch memory for each lock and frees it on unlock.
class GFXNullVertexBuffer : public GFXVertexBuffer
{
public:
    using GFXVertexBuffer::GFXVertexBuffer;
    void* lock(std::uint32_t firstVertex, std::uint32_t lastVertex) override;
    void unlock() override;
    void prepare() override {}
    void releaseForReset() override {}
    void resurrect() override {}

protected:
    std::unique_ptr<std::uint8_t[]> mScratch;
};

class GFXNullPrimitiveBuffer : public GFXPrimitiveBuffer
{
public:
    using GFXPrimitiveBuffer::GFXPrimitiveBuffer;
    std::uint16_t* lock(std::uint32_t firstIndex, std::uint32_t lastIndex) override;
    void unlock() override;
    void bindIndices() override {}
    void releaseForReset() override {}
    void resurrect() override {}

private:
    std::unique_ptr<std::uint16_t[]> mScratch;
};

class GFXNullCubemap : public GFXCubemap
{
public:
    void setToTexUnit(std::uint32_t) override {}
    void initStatic(DDSFile*) override {}
    void initStatic(GFXTexHandle*) override {}
    void initDynamic(std::uint32_t, GFXFormat) override {}
    std::uint32_t getSize() const override { return 0; }
    GFXFormat getFormat() const override { return GFXFormatR8G8B8A8; }
    void releaseForReset() override {}
    void resurrect() override {}
};

/// Its description is always the default one: nothing reads it on this
/// device.
class GFXNullStateBlock : public GFXStateBlock
{
public:
    GFXNullStateBlock() : GFXStateBlock(GFXStateBlockSpec()) {}
    std::uint32_t hashValue() const override { return 0; }
    void releaseForReset() override {}
    void resurrect() override {}
};

class GFXNullWindowTarget : public GFXWindowTarget
{
public:
    Point2I getSize() override { return Point2I(1, 1); }
    void releaseForReset() override {}
    void resurrect() override {}
};

class ScreenShot;

class GFXNullDevice : public GFXDevice
{
public:
    GFXNullDevice();
    ~GFXNullDevice() override;

    /// Appends the null adapter (one 800 x 600 windowed mode).
    static void enumerateAdapters(Vector<GFXAdapter*>& adapters);
    /// The adapter's creation function.
    static GFXDevice* createInstance(std::uint32_t adapterIndex);

    void initDevice(const GFXVideoMode& mode, PlatformWindow* window) override;
    GFXAdapterType adapterType() override { return NullDevice; }
    void beginDebugEvent(ColorI, const char*) override {}
    void endDebugEvent() override {}
    void setDebugMarker(ColorI, const char*) override {}
    void enumerateVideoModes() override {}
    GFXFormat selectSupportedFormat(GFXTexProfile*, const Vector<GFXFormat>&, bool, bool, bool) override
    {
        return GFXFormatR8G8B8A8;
    }
    void applyDefaultStates() override {}
    GFXVertexBuffer* allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                       std::uint32_t vertexSize, GFXBufferUsage usage) override;
    GFXPrimitiveBuffer* allocPrimitiveBuffer(std::uint32_t numIndices, std::uint32_t numPrimitives,
                                             GFXBufferUsage usage) override;
    GFXVertexDecl* allocVertexDecl(const GFXVertexLayout*) override { return nullptr; }
    GFXCubemap* createCubemap() override { return new GFXNullCubemap(); }
    GFXTextureTarget* allocTextureTarget() override { return nullptr; }
    GFXWindowTarget* allocWindowTarget(PlatformWindow*) override { return new GFXNullWindowTarget(); }
    float getPixelShaderVersion() const override { return 0.0f; }
    void setPixelShaderVersion(float) override {}
    std::uint32_t samplerCount() const override { return 0; }
    std::uint32_t renderTargetCount() const override { return 0; }
    GFXShader* createShader() override { return nullptr; }
    void clear(std::uint32_t, ColorI, float, std::uint32_t) override {}
    void drawPrimitive(GFXPrimType, std::uint32_t, std::uint32_t) override {}
    void drawIndexedPrimitive(GFXPrimType, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                              std::uint32_t) override
    {
    }
    GFXFence* createFence() override;
    void setClipRect(const RectI&) override {}
    const RectI& getClipRect() const override { return mClipRect; }
    float texelCenterOffset() const override { return 0.0f; }
    std::uint32_t maxDynamicVertices() override { return 16384; }
    std::uint32_t maxDynamicIndices() override { return 16384; }

protected:
    GFXStateBlockRef buildStateBlock(const GFXStateBlockSpec& spec) override;
    void applyStateBlock(GFXStateBlock*, bool) override {}
    void applyShaderConstBuffer(GFXShaderConstBuffer*) override {}
    void applyTexture(std::uint32_t, GFXTextureObject*) override {}
    void applyLight(std::uint32_t, const DeviceLight&, bool) override {}
    void applyGlobalAmbient(const ColorF&) override {}
    void applyLightMaterial(const DeviceLightMaterial&) override {}
    bool beginSceneInternal() override
    {
        mCanCurrentlyRender = true;
        return true;
    }
    // Cleared, so that a forced application outside a frame begins one.
    void endSceneInternal() override { mCanCurrentlyRender = false; }
    void applyMatrix(MatrixKind, const MatrixF&) override {}
    void setVertexDecl(const GFXVertexDecl*) override {}
    void setVertexStream(std::uint32_t, GFXVertexBuffer*) override {}
    void setVertexStreamFrequency(std::uint32_t, std::uint32_t) override {}
    void _updateRenderTargets() override {}

    RectI mClipRect{Point2I(0, 0), Point2I(800, 800)};
    /// The process's screenshot object while this device's is installed.
    ScreenShot* mScreenShot = nullptr;
};
