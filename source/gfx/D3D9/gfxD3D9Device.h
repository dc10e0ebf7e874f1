// The graphics device on the Direct3D 9 layer: vertex declarations from
// layouts, streams and instancing frequencies, index buffers, draws with
// statistics, clears, target and viewport application, the clip rectangle,
// fixed-function lights, ambient and material, shader unbinding, and the
// buffers with their shared volatile pools. The windowed device derives
// from it: it creates and resets the Direct3D device, sets transforms and
// default states, and makes targets; state blocks, textures, shader
// constants, cubemaps, shaders and fences come with their own classes.
//
// Contract: main thread only. Every checked Direct3D failure raises the
// fatal assertion with the error's name, description and the operation; the
// assertion setting decides whether the run stops.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/util/str.h"
#include "gfx/D3D9/gfxD3D9Buffers.h"
#include "gfx/D3D9/gfxD3D9ShaderConstBuffer.h"
#include "gfx/gfxDevice.h"
#include "shim/d3d9/d3d9.h"

/// A device declaration holding its Direct3D declaration.
class ScreenShot;

class D3D9VertexDecl : public GFXVertexDecl
{
public:
    ~D3D9VertexDecl() override
    {
        if (decl)
            decl->Release();
    }
    IDirect3DVertexDeclaration9* decl = nullptr;
};

class GFXD3D9Device : public GFXDevice
{
public:
    /// Vertices a pool buffer holds and indices the shared index buffer holds.
    static constexpr std::uint32_t MaxDynamicVerts = 16384;
    static constexpr std::uint32_t MaxDynamicIndices = 32768;

    /// Fills the translation tables; the Direct3D device comes later.
    explicit GFXD3D9Device(std::uint32_t adapterIndex);
    ~GFXD3D9Device() override;

    GFXAdapterType adapterType() override { return Direct3D9; }
    GFXVertexBuffer* allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                       std::uint32_t vertexSize, GFXBufferUsage usage) override;
    GFXPrimitiveBuffer* allocPrimitiveBuffer(std::uint32_t numIndices, std::uint32_t numPrimitives,
                                             GFXBufferUsage usage) override;
    /// The declaration for the layout's description, made once per
    /// description (letter case ignored) and kept for the device's life.
    GFXVertexDecl* allocVertexDecl(const GFXVertexLayout* layout) override;
    float getPixelShaderVersion() const override { return mPixVersion; }
    void setPixelShaderVersion(float version) override { mPixVersion = version; }
    std::uint32_t samplerCount() const override { return mNumSamplers; }
    std::uint32_t renderTargetCount() const override { return mNumRenderTargets; }
    /// Makes both stages of a GFXD3D9Shader current (each only when it
    /// differs, unless forced); a null or foreign shader unbinds.
    void bindShader(GFXShader* shader, bool force = false) override;
    void unbindShaders(bool force = false) override;
    /// Clears the current target; only the three low flag bits reach the API.
    /// Draws and clears while the viewport is empty change nothing.
    void clear(std::uint32_t flags, ColorI color, float z, std::uint32_t stencil) override;
    void drawPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t primitiveCount) override;
    void drawIndexedPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t minIndex,
                              std::uint32_t vertexCount, std::uint32_t startIndex,
                              std::uint32_t primitiveCount) override;
    /// Clipped to the target; a rectangle outside it becomes empty, with a
    /// projection that maps nothing rather than dividing by zero.
    void setClipRect(const RectI& rect) override;
    const RectI& getClipRect() const override { return mClipRect; }
    void useGenericShaders(GenericShadersType) override { unbindShaders(false); }
    /// Compiled on first use; the shader constants c0 to c3 are overwritten.
    bool bindBatchShaders(GenericShadersType type) override;
    /// The engine's matrix (column vectors) as Direct3D's (row vectors).
    static D3DMATRIX toD3DMatrix(const MatrixF& matrix);
    float texelCenterOffset() const override { return 0.5f; }
    std::uint32_t maxDynamicVertices() override { return MaxDynamicVerts; }
    std::uint32_t maxDynamicIndices() override { return MaxDynamicIndices; }

    /// The pool buffer whose layout has the same description, or null.
    GFXD3D9VertexBuffer* findVertexBufferPool(const GFXVertexLayout* layout);
    GFXD3D9VertexBuffer* createVertexBufferPool(const GFXVertexLayout* layout, std::uint32_t vertexSize);
    /// Makes the buffer the API's index buffer.
    void setIndexBuffer(GFXD3D9PrimitiveBuffer* buffer);
    GFXD3D9PrimitiveBuffer* getDynamicIndexBuffer() const { return mDynamicPB; }
    IDirect3DDevice9* getDevice() const { return mD3DDevice; }
    /// The multisampling of the main window's back buffer.
    std::uint32_t getMultisampleType() const { return mMultisampleType; }
    std::uint32_t getMultisampleQuality() const { return mMultisampleQuality; }
    /// Holds a render target's multisample quality to what the card has for
    /// the format; false when it cannot multisample the format at all. A
    /// device with no adapter to ask takes the quality as it is.
    virtual bool clampMultisampleQuality(D3DFORMAT format, DWORD& quality) const { return true; }
    bool isD3D9Ex() const { return mIsD3D9Ex; }
    /// Milliseconds since the frame began.
    virtual std::uint32_t getFrameTimeMs() const
    {
        return getFrameTimer() ? getFrameTimer()->getElapsedMs() : 0;
    }
    /// The byte order of the device's 32-bit colours.
    const Swizzle<std::uint8_t, 4>* getDeviceSwizzle32() const { return mDeviceSwizzle32; }
    const Swizzle<std::uint8_t, 3>* getDeviceSwizzle24() const { return mDeviceSwizzle24; }

    /// Also kills every texture the manager still lists and leaves it
    /// dead: a texture a handle keeps past the device holds no API copy.
    void releaseDrawHelper() override;
    /// Before a reset: releases what lives in the default pool, the
    /// device's own depth-stencil and back-buffer surfaces among it.
    void releaseDefaultPoolResources();
    /// After a reset (and at start): the shared index buffer, the device's
    /// depth-stencil and back-buffer surfaces and display mode, then every
    /// resource recreates what it released.
    void reacquireDefaultPoolResources();
    /// The depth-stencil surface the device has since its last start or
    /// reset; null before.
    IDirect3DSurface9* getDepthStencilSurface() const { return mDepthStencilSurface; }
    IDirect3DSurface9* getBackBufferSurface() const { return mBackBufferSurface; }
    /// Swap chain 0's mode as of the last reacquire; its format is the
    /// adapter format of format checks.
    const D3DDISPLAYMODE& getDisplayMode() const { return mDisplayMode; }

protected:
    bool viewportEmpty() const { return mViewport.extent.x <= 0 || mViewport.extent.y <= 0; }
    GFXStateBlockRef buildStateBlock(const GFXStateBlockSpec& spec) override;
    /// Sends the block's states that differ from the current block; all of
    /// them when forced.
    void applyStateBlock(GFXStateBlock* block, bool force) override;
    /// Activates the buffer against the one active before and keeps it;
    /// null forgets the active buffer.
    void applyShaderConstBuffer(GFXShaderConstBuffer* buffer) override;
    void applyTexture(std::uint32_t stage, GFXTextureObject* texture) override;
    void applyLight(std::uint32_t stage, const DeviceLight& light, bool enabled) override;
    void applyGlobalAmbient(const ColorF& color) override;
    void applyLightMaterial(const DeviceLightMaterial& material) override;
    bool beginSceneInternal() override;
    void endSceneInternal() override;
    void setVertexDecl(const GFXVertexDecl* decl) override;
    void setVertexStream(std::uint32_t stream, GFXVertexBuffer* buffer) override;
    void setVertexStreamFrequency(std::uint32_t stream, std::uint32_t frequency) override;
    void _updateRenderTargets() override;

    Vector<StrongRef<GFXD3D9VertexBuffer>> mVolatileVBList;
    // Keyed by the description in lower case: equal layouts in another
    // letter case share a declaration.
    std::map<std::string, D3D9VertexDecl*> mVertexDecls;
    GFXD3D9VertexBuffer* mVolatileVB = nullptr;
    StrongRef<GFXD3D9PrimitiveBuffer> mDynamicPB;
    GFXD3D9PrimitiveBuffer* mCurrentPB = nullptr;
    IDirect3DVertexShader9* mLastVertShader = nullptr;
    IDirect3DPixelShader9* mLastPixShader = nullptr;
    // The batch shaders: made on first use, released with the default pool.
    IDirect3DVertexShader9* mBatchVertexShader = nullptr;
    IDirect3DPixelShader9* mBatchColorShader = nullptr;
    IDirect3DPixelShader9* mBatchTextureShader = nullptr;
    IDirect3DPixelShader9* mBatchAddTextureShader = nullptr;
    bool mBatchShadersTried = false;
    IDirect3DDevice9* mD3DDevice = nullptr;
    IDirect3DSurface9* mDepthStencilSurface = nullptr;
    IDirect3DSurface9* mBackBufferSurface = nullptr;
    D3DDISPLAYMODE mDisplayMode{};
    std::uint32_t mAdapterIndex;
    float mPixVersion = 0.0f;
    std::uint32_t mNumSamplers = 0;
    std::uint32_t mNumRenderTargets = 0;
    bool mIsD3D9Ex = false;
    std::uint32_t mMultisampleType = 0;
    std::uint32_t mMultisampleQuality = 0;
    RectI mClipRect;
    StrongRef<GFXD3D9ShaderConstBuffer> mCurrentConstBuffer;
    /// The process's screenshot object while this device's is installed.
    ScreenShot* mScreenShot = nullptr;
};
