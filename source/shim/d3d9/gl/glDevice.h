// The Direct3D 9 device of the OpenGL back end. It draws into framebuffer
// objects (the back buffer is a texture too) with Direct3D's conventions:
// depth 0 to 1 and row 0 at the top (glClipControl), pixel centres on
// integer coordinates, Direct3D's winding for culling, and a generated
// shader for the fixed-function stage 0. Present copies the back buffer
// (resolved when multisampled) to the device's window, or an additional
// swap chain's to its own window.
//
// A frame that needs nothing but colour from its back buffer is drawn
// straight into the window's own back buffer instead (rows flipped to the
// window's order), which spares the copy and the wait for the finished
// picture it costs: the texture is brought up to date only when it is read,
// written or drawn with depth, stencil or a shader reading its pixel's place.
//
// Contract: main thread only; the device's context stays current while it
// lives. Calls this back end does not support answer D3DERR_NOTAVAILABLE.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>

#include "shim/d3d9/gl/glContext.h"
#include "shim/d3d9/gl/glResources.h"

class GLDevice;

/// A swap chain: the device's own (its back buffer, shown in its window)
/// or an additional one with a back buffer of its own, shown in another
/// OpenGL window. An additional chain holds a reference to the device.
class GLSwapChain final : public IDirect3DSwapChain9
{
public:
    explicit GLSwapChain(GLDevice* device) : mDevice(device) {}
    GLSwapChain(GLDevice* device, SDL_Window* window, const D3DPRESENT_PARAMETERS& params,
                GLTexture* backBuffer);
    ~GLSwapChain() override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow, const void* dirtyRegion,
                    DWORD flags) override;
    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* params) override;
    HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;

private:
    GLDevice* mDevice;
    SDL_Window* mWindow = nullptr;
    std::uint32_t mWindowId = 0;
    D3DPRESENT_PARAMETERS mParams{};
    GLTexture* mBackBufferTexture = nullptr;
};

class GLDevice final : public IDirect3DDevice9, private GLImageMirror
{
public:
    /// Null (with the reason in error) when no context or back buffer can be made.
    static GLDevice* create(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, std::string& error);
    ~GLDevice() override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, void* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, void* shared) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT numVertices,
                                 UINT startIndex, UINT primitiveCount) override;
    HRESULT Clear(DWORD rectCount, const void* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;

    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT TestCooperativeLevel() override { return S_OK; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                    const void* dirtyRegion) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    UINT GetAvailableTextureMem() override { return 512u * 1024u * 1024u; }

    HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params,
                                      IDirect3DSwapChain9** swapChain) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                               DWORD quality, BOOL lockable, IDirect3DSurface9** surface,
                               void* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL discard,
                                      IDirect3DSurface9** surface, void* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* shared) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destRect, D3DTEXTUREFILTERTYPE filter) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                          const void* destPoint) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          IDirect3DTexture9** texture, void* shared) override;
    HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DCubeTexture9** texture, void* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                void* shared) override;

    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT SetVertexShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount) override;
    HRESULT SetVertexShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount) override;
    HRESULT SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount) override;
    HRESULT SetPixelShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount) override;
    HRESULT SetPixelShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    /// The capabilities every device of this back end reports.
    static void fillCaps(const GLContext& context, D3DCAPS9& caps);
    const D3DPRESENT_PARAMETERS& presentParameters() const { return mParams; }
    /// keep: D3DPRESENT_KEEPBACKBUFFER was asked.
    HRESULT presentBackBuffer(bool keep = false);
    /// Shows a back buffer in an additional chain's window (null: the
    /// device's own); fails when that window is gone.
    HRESULT present(GLTexture& backBuffer, SDL_Window* window, std::uint32_t windowId, bool keep = false);
    HRESULT backBuffer(IDirect3DSurface9** surface);

    static constexpr UINT kVertexFloatRegisters = 256;
    static constexpr UINT kPixelFloatRegisters = 224;
    static constexpr UINT kIntRegisters = 16;
    static constexpr UINT kBoolRegisters = 16;
    static constexpr UINT kSamplers = 16;
    static constexpr UINT kRenderTargets = 4;
    /// The vertex attributes OpenGL 3.3 guarantees: as many as Direct3D 9 has texture coordinates.
    static constexpr UINT kVertexAttributes = 16;
    static constexpr UINT kStreams = 16;
    static constexpr UINT kMaxVolumeExtent = 2048;

private:
    struct Program
    {
        GLuint name = 0;
        GLint vertexFile = -1, pixelFile = -1, halfPixel = -1, alphaFunc = -1, alphaRef = -1;
        GLint worldViewProj = -1, stageColor = -1, stageAlpha = -1, textureFactor = -1, hasTexture = -1;
        GLint lighting = -1, world = -1, ambientLight = -1, materialDiffuse = -1, materialAmbient = -1;
        GLint lightDirection = -1, lightColor = -1, lightOn = -1;
        UINT vertexRegisters = 0, pixelRegisters = 0;
        std::uint64_t vertexConstantsSeen = 0, pixelConstantsSeen = 0;
        /// The values last given to the stand-in uniforms, so a draw sets
        /// only those that changed since (a uniform set with its own value
        /// still costs the driver a state validation).
        struct Uniforms
        {
            float halfPixel[2] = {};
            GLint alphaFunc = 0;
            float alphaRef = 0.0f;
            D3DMATRIX worldViewProj{};
            GLint stageColor[3] = {}, stageAlpha[3] = {};
            DWORD textureFactor = 0;
            GLint hasTexture = 0;
            GLint lighting = 0;
        };
        Uniforms uniforms;
        bool uniformsSet = false;
        /// The constants of stages whose constants are plain uniforms (those
        /// with integer or bool constants), uploaded one by one from the
        /// register file of their set.
        struct Member
        {
            D3DXREGISTER_SET registerSet = D3DXRS_FLOAT4;
            GLint location = -1;
            GLenum type = 0;
            GLint count = 0;
            UINT firstRegister = 0;
            UINT registersPerElement = 1;
            GLboolean transpose = GL_FALSE;
        };
        std::vector<Member> vertexMembers, pixelMembers;
        /// Where the vertex stage's inputs are bound, by Direct3D usage and
        /// index: assigned when linking from what the stage declares.
        struct Attribute
        {
            std::uint8_t usage = 0, index = 0;
            GLuint location = 0;
        };
        std::vector<Attribute> attributes;
        /// The attribute of that usage and index, or -1 when the stage does not read it.
        GLint locationOf(std::uint8_t usage, std::uint8_t index) const;
    };
    /// The register files of one stage.
    struct Constants
    {
        std::vector<float> floats;
        std::vector<INT> ints;
        std::vector<BOOL> bools;
        /// Counts every change, so that each program uploads what it has not seen.
        std::uint64_t version = 1;
    };
    static void uploadMembers(const std::vector<Program::Member>& members, const Constants& constants);
    static void findMembers(GLuint program, const char* fileName, const D3DXShaderBlob& blob,
                            std::vector<Program::Member>& out);
    struct Stream
    {
        GLVertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
        /// Direct3D's stream frequency: 1, or an instance count (stream 0,
        /// D3DSTREAMSOURCE_INDEXEDDATA) or instances per element (other
        /// streams, D3DSTREAMSOURCE_INSTANCEDATA).
        UINT frequency = 1;
    };

    GLDevice() = default;
    bool init(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, std::string& error);
    bool makeBackBuffer(std::string& error);
    /// A 2D image of that size and format can be made.
    bool imageFits(UINT width, UINT height, D3DFORMAT format, GLFormat& f) const;
    /// Fills in a window's size and the default format; false for formats
    /// and multisampling this back end cannot show.
    bool completePresentParameters(D3DPRESENT_PARAMETERS& params, SDL_Window* window, GLFormat& format,
                                   GLSampling& sampling) const;
    void releaseBackBuffer();
    HRESULT createTarget(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                         D3DMULTISAMPLE_TYPE multiSample, DWORD quality, IDirect3DSurface9** surface);
    /// Binds the targets set now; the device's back buffer alone goes into
    /// the window unless the draw needs its texture (needsTexture: depth,
    /// stencil or a pixel stage reading its row order).
    void bindFramebuffer(bool needsTexture);
    /// The device's back buffer can live in its window now: one sample, the
    /// window's size, the window the context was made for.
    bool backBufferFitsWindow();
    /// Copies the back buffer's newer home into the other, rows flipped.
    void windowToTexture();
    void textureToWindow();
    /// The blit under both: the window's picture into the texture, or back.
    void copyBackBuffer(bool intoWindow);
    void toTexture() override;
    void textureWritten() override;
    /// The window's row (counted from its bottom) just below a row of the
    /// back buffer counted from its top.
    GLint windowRow(GLint row) const { return static_cast<GLint>(mParams.BackBufferHeight) - row; }
    /// Clears the rectangles (the viewport for none) of what is bound.
    void clearRects(DWORD rectCount, const RECT* rects, GLbitfield bits, bool windowRows);
    /// Binds a framebuffer of the depth surface alone; released by releaseDepthOnly().
    void bindDepthOnly(const GLSurface& depth);
    void releaseDepthOnly();
    /// Does the whole-surface depth clear left for later, if any.
    void applyPendingDepthClear();
    static void replaceSurfaceRef(IDirect3DSurface9*& slot, IDirect3DSurface9* surface)
    {
        if (surface)
            surface->AddRef();
        if (slot)
            slot->Release();
        slot = surface;
    }
    void applyRenderStates();
    void applyTargetRects();
    void applySamplers();
    /// After OpenGL calls outside the draw path (copies, presents, clears):
    /// the render states and rectangles go out again at the next draw.
    void forgetAppliedStates()
    {
        mRenderStatesDirty = true;
        mTargetRectsDirty = true;
    }
    Program* useProgram();
    /// Binds the vertex stage's inputs to locations before the program links.
    void bindAttributes(Program& p, const GLShaderStage& vs);
    bool setUpVertexInput(const Program& p);
    HRESULT draw(D3DPRIMITIVETYPE type, UINT primitiveCount, bool indexed, INT baseVertex, UINT startVertex,
                 UINT startIndex);
    template <class T>
    static HRESULT setConstants(std::vector<T>& file, std::uint64_t& version, UINT start, const T* data,
                                UINT count, UINT perRegister);
    void setSurface(IDirect3DSurface9*& slot, IDirect3DSurface9* surface);
    void targetSize(UINT& width, UINT& height) const;

    std::unique_ptr<GLContext> mContext;
    D3DPRESENT_PARAMETERS mParams{};
    GLSwapChain* mSwapChain = nullptr;
    GLTexture* mBackBufferTexture = nullptr;
    IDirect3DSurface9* mBackBuffer = nullptr;
    IDirect3DSurface9* mAutoDepth = nullptr;

    GLuint mFramebuffer = 0;
    GLuint mVertexArray = 0;
    bool mFramebufferDirty = true;
    /// Where the device's back buffer's latest picture is: its texture, its
    /// window, or both. The window is drawn into now (framebuffer 0, rows
    /// counted from the bottom) when mBoundWindow is set.
    bool mTextureCurrent = true;
    bool mWindowCurrent = false;
    bool mBoundWindow = false;
    /// Whether the back buffer fits the window, checked once a scene or frame.
    int mFitsWindow = -1;
    /// 3 or 4 when the window's picture has 8-bit red, green and blue (and
    /// alpha), else 0.
    int mWindowChannels = 0;
    /// This frame (or the last) needed the texture: the rest of it, and the
    /// next frame, draw there.
    bool mTextureThisFrame = false;
    bool mTextureLastFrame = false;
    /// A whole depth surface's clear asked while drawing into the window,
    /// done when a draw or copy may use that surface (held until then).
    struct PendingDepthClear
    {
        IDirect3DSurface9* surface = nullptr;
        GLbitfield bits = 0;
        float z = 1.0f;
        GLint stencil = 0;
    } mPendingDepthClear;
    GLuint mDepthOnlyFramebuffer = 0;
    std::array<IDirect3DSurface9*, kRenderTargets> mTargets{};
    IDirect3DSurface9* mDepth = nullptr;

    std::array<DWORD, 256> mRenderStates{};
    bool mRenderStatesDirty = true;
    /// The viewport, depth range and scissor go out apart from the other
    /// render states: the canvas moves its clip far more often than it
    /// changes how it blends.
    bool mTargetRectsDirty = true;
    std::array<std::array<DWORD, 33>, 8> mStageStates{};
    std::array<std::array<DWORD, 14>, kSamplers> mSamplerStates{};
    std::array<GLuint, kSamplers> mSamplerObjects{};
    bool mSamplersDirty = true;
    /// The sampler states each sampler object holds now, and which have never been set.
    std::array<std::array<DWORD, 14>, kSamplers> mAppliedSamplerStates{};
    std::uint32_t mSamplersNeverApplied = ~0u;
    std::array<IDirect3DBaseTexture9*, kSamplers> mTextures{};
    D3DVIEWPORT9 mViewport{};
    RECT mScissor{};
    D3DMATRIX mWorld{}, mView{}, mProjection{};
    /// The fixed-function lights and material; the stand-in shader lights
    /// with directional lights 0 and 1.
    std::array<D3DLIGHT9, 8> mLights{};
    std::array<BOOL, 8> mLightOn{};
    D3DMATERIAL9 mMaterial{};

    GLVertexDeclaration* mDeclaration = nullptr;
    /// What the vertex array holds now, so a draw sets up only the inputs
    /// that changed: the enabled attributes and each one's source.
    struct AttributeSource
    {
        GLuint buffer = 0;
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        std::uintptr_t offset = 0;
        GLuint divisor = 0;
        bool operator==(const AttributeSource&) const = default;
    };
    std::array<AttributeSource, kVertexAttributes> mAttributeSources{};
    std::uint32_t mEnabledAttributes = 0;
    /// The buffer deletions seen when the sources were set: a deleted
    /// buffer's name may come back for another buffer.
    std::uint64_t mAttributeBufferDeletions = 0;
    GLuint mCurrentProgram = 0;
    std::array<Stream, kStreams> mStreams{};
    GLIndexBuffer* mIndices = nullptr;
    GLVertexShader* mVertexShader = nullptr;
    GLPixelShader* mPixelShader = nullptr;
    GLShaderStage mFixedVertex, mFixedPixel;
    /// By vertex stage, pixel stage and whether the alpha test is on.
    std::map<std::tuple<std::uint64_t, std::uint64_t, bool>, Program> mPrograms;
    /// Vertex stages already reported for an input left without a location.
    std::set<std::uint64_t> mUnplacedInputsReported;
    Constants mVertexConstants, mPixelConstants;
    bool mInScene = false;
};
