// Device creation, resources, targets, frames and state recording. Drawing
// and the state it applies are in glDevice_draw.cpp.
#include "shim/d3d9/gl/glDevice.h"

#include <algorithm>
#include <cstring>

#include "shim/d3d9/gl/glFixedFunction.h"
#include "shim/d3dx9/d3dx9.h"
#include "shim/sdlHeaders.h"

namespace
{
// Points a counted slot at a new object, or at none. Every recorded binding that owns a reference
// goes through here, so a slot holds exactly one reference to what it names.
template <class T>
void replaceRef(T*& slot, T* value)
{
    // The new object gains its reference before the old one loses its own. If slot and value are
    // the same object with a count of 1, the count goes 1, 2, 1. In the other order it would reach
    // 0 and the slot would keep a dead pointer.
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

D3DMATRIX identity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}
} // namespace

// ---- Creation --------------------------------------------------------------

GLDevice* GLDevice::create(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, std::string& error)
{
    // The device is allocated empty and filled by init, which may stop at any step. On failure the
    // only reference is released, and the destructor has to cope with whatever was built up to
    // then. The caller gets null and the reason in error.
    auto* device = new GLDevice();
    bool ok = false;
    {
        [[maybe_unused]] const GLDriverAllocations driver;
        ok = device->init(window, params, error);
    }
    if (!ok)
    {
        device->Release();
        return nullptr;
    }
    return device;
}

// The order matters here: the context comes first because every GL call below needs it, and
// makeBackBuffer comes last because it uses the parameters, the context and the tracking flags. An
// early return leaves later members empty, which the destructor allows for.
bool GLDevice::init(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, std::string& error)
{
    mContext = GLContext::create(window, error);
    if (!mContext)
        return false;
    mParams = params;

    // The window's own picture, which the back buffer may be drawn into
    // when it holds the same channels.
    GLint bits[4] = {};
    const GLenum channels[4] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                                GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    // These sizes describe the default framebuffer, so they are read before the device binds any
    // framebuffer object of its own.
    for (int i = 0; i < 4; ++i)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, channels[i], &bits[i]);
    // Sizes of 8, 8, 8, 8 give 4 channels and 8, 8, 8, 0 give 3. Anything else, such as 10, 10,
    // 10, 2, gives 0, and backBufferFitsWindow then never lets a back buffer be drawn straight
    // into the window.
    mWindowChannels = bits[0] == 8 && bits[1] == 8 && bits[2] == 8 ? (bits[3] == 8 ? 4 : 3) : 0;
    // Gives OpenGL Direct3D's conventions: depth runs from 0 to 1 in clip space, and the origin is
    // at the upper left. Images in textures therefore have their top row first, which is why
    // copies to the window must flip.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glGenFramebuffers(1, &mFramebuffer);
    glGenVertexArrays(1, &mVertexArray);
    // The one vertex array is bound here for the device's use, since a core profile context
    // refuses to draw without one.
    glBindVertexArray(mVertexArray);
    glGenSamplers(static_cast<GLsizei>(kSamplers), mSamplerObjects.data());
    // Each unit keeps its own sampler object; draws change the objects' parameters.
    for (UINT i = 0; i < kSamplers; ++i)
        glBindSampler(i, mSamplerObjects[i]);
    // The sizes set here are the limits setConstants checks against, as it works out the register
    // count from the length of the vector. Float and integer registers take four values each,
    // boolean registers one.
    for (Constants* c : {&mVertexConstants, &mPixelConstants})
    {
        c->floats.assign((c == &mVertexConstants ? kVertexFloatRegisters : kPixelFloatRegisters) * 4, 0.0f);
        c->ints.assign(kIntRegisters * 4, 0);
        c->bools.assign(kBoolRegisters, 0);
    }
    mWorld = mView = mProjection = identity();

    // Direct3D's defaults.
    using namespace D3D9GL;
    // Depth testing starts enabled only when the device is asked to make its own depth surface.
    mRenderStates[D3DRS_ZENABLE] = mParams.EnableAutoDepthStencil ? 1 : 0;
    mRenderStates[D3DRS_FILLMODE] = 3;
    mRenderStates[D3DRS_ZWRITEENABLE] = 1;
    mRenderStates[D3DRS_SRCBLEND] = kBlendOne;
    mRenderStates[D3DRS_DESTBLEND] = kBlendZero;
    mRenderStates[D3DRS_CULLMODE] = kCullCCW;
    mRenderStates[D3DRS_ZFUNC] = 4;
    mRenderStates[D3DRS_ALPHAFUNC] = kCmpAlways;
    mRenderStates[D3DRS_STENCILFAIL] = kStencilKeep;
    mRenderStates[D3DRS_STENCILZFAIL] = kStencilKeep;
    mRenderStates[D3DRS_STENCILPASS] = kStencilKeep;
    mRenderStates[D3DRS_STENCILFUNC] = kCmpAlways;
    mRenderStates[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    mRenderStates[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    mRenderStates[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    mRenderStates[D3DRS_LIGHTING] = 1;
    mRenderStates[D3DRS_COLORVERTEX] = 1;
    mRenderStates[D3DRS_COLORWRITEENABLE] = 0xF;
    mRenderStates[D3DRS_BLENDOP] = kBlendOpAdd;
    mRenderStates[D3DRS_SRCBLENDALPHA] = kBlendOne;
    mRenderStates[D3DRS_DESTBLENDALPHA] = kBlendZero;
    mRenderStates[D3DRS_BLENDOPALPHA] = kBlendOpAdd;
    mRenderStates[kRsBlendFactor] = 0xFFFFFFFFu;
    // Only stage 0 starts active. It multiplies the texture by the current colour and takes alpha
    // from the texture alone. Each stage reads the texture coordinate set of its own number, so
    // stage 2 starts with set 2.
    for (std::size_t stage = 0; stage < mStageStates.size(); ++stage)
    {
        auto& s = mStageStates[stage];
        s[D3DTSS_COLOROP] = stage == 0 ? kTopModulate : kTopDisable;
        s[D3DTSS_COLORARG1] = kTaTexture;
        s[D3DTSS_COLORARG2] = kTaCurrent;
        s[D3DTSS_ALPHAOP] = stage == 0 ? kTopSelectArg1 : kTopDisable;
        s[D3DTSS_ALPHAARG1] = kTaTexture;
        s[D3DTSS_ALPHAARG2] = kTaCurrent;
        s[D3DTSS_TEXCOORDINDEX] = static_cast<DWORD>(stage);
    }
    for (auto& s : mSamplerStates)
    {
        s[D3DSAMP_ADDRESSU] = s[D3DSAMP_ADDRESSV] = s[D3DSAMP_ADDRESSW] = kAddressWrap;
        s[D3DSAMP_MAGFILTER] = s[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        s[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        s[D3DSAMP_MAXANISOTROPY] = 1;
    }

    // The flag tells the pixel stage from the vertex stage. A failure here returns before the swap
    // chain exists, which is why the destructor tests that pointer.
    if (!mFixedVertex.createFromGlsl(false, FixedFunction::vertexShader(), error) ||
        !mFixedPixel.createFromGlsl(true, FixedFunction::pixelShader(), error))
        return false;
    mSwapChain = new GLSwapChain(this);
    return makeBackBuffer(error);
}

// Fills in the fields the caller left open, then checks the result and derives the GL format and
// sampling from it. The parameters are changed in place, so whoever keeps them afterwards holds
// real sizes rather than zeros.
bool GLDevice::completePresentParameters(D3DPRESENT_PARAMETERS& params, SDL_Window* window, GLFormat& format,
                                         GLSampling& sampling) const
{
    // One zero is enough to replace both sides. A request of 0 by 600 with a drawable of 1280 by
    // 720 becomes 1280 by 720. A drawable that reports 0 counts as 1, so that the size check below
    // does not refuse it.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0)
    {
        int w = 0, h = 0;
        if (window)
            SDL_GL_GetDrawableSize(window, &w, &h);
        else
            mContext->drawableSize(w, h);
        params.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
        params.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
    }
    if (params.BackBufferFormat == D3DFMT_UNKNOWN)
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
    // The order of the tests counts: imageFits fills in the format, and only then may its depth
    // and compressed flags be read. The sampling is worked out last and is left unset if anything
    // before it fails.
    return imageFits(params.BackBufferWidth, params.BackBufferHeight, params.BackBufferFormat, format) &&
           !format.depth && !format.compressed &&
           GLSampling::of(params.MultiSampleType, params.MultiSampleQuality, mContext->maxSamples(),
                          sampling);
}

// Serves both init and Reset. It overwrites the back buffer pointers without releasing them, so
// none may be held on entry; Reset calls releaseBackBuffer first for that reason.
bool GLDevice::makeBackBuffer(std::string& error)
{
    GLFormat format;
    GLSampling sampling;
    if (!completePresentParameters(mParams, nullptr, format, sampling))
    {
        error = "unsupported back buffer format, size or multisampling";
        return false;
    }
    mBackBufferTexture =
        new GLTexture(format, mParams.BackBufferFormat, mParams.BackBufferWidth, mParams.BackBufferHeight, 1,
                      D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, sampling);
    // The device keeps two holds on the image: the texture, which it needs for copies and
    // presenting, and its level 0 surface, which is what callers receive.
    mBackBufferTexture->GetSurfaceLevel(0, &mBackBuffer);
    // The depth surface shares the size and sampling of the back buffer, because attachments of
    // one framebuffer must agree in their sample count. A format of zero falls back to D24S8.
    if (mParams.EnableAutoDepthStencil &&
        FAILED(CreateDepthStencilSurface(
            mParams.BackBufferWidth, mParams.BackBufferHeight,
            mParams.AutoDepthStencilFormat ? mParams.AutoDepthStencilFormat : D3DFMT_D24S8,
            mParams.MultiSampleType, mParams.MultiSampleQuality, 0, &mAutoDepth, nullptr)))
    {
        error = "unsupported depth-stencil format";
        return false;
    }
    // From here on, code that reads or writes this image by another route can reach the device
    // through the mirror, and so have the picture fetched from the window or marked as changed.
    mBackBufferTexture->images().setMirror(this);
    // A new texture counts as the current picture and the window as out of date, so the first
    // direct present copies the texture across. The value -1 means that the fit with the window
    // has not been worked out yet.
    mTextureCurrent = true;
    mWindowCurrent = false;
    mFitsWindow = -1;
    mTextureThisFrame = mTextureLastFrame = false;
    // Target 0 and the depth slot take references of their own. A caller can replace either one
    // and the device still holds its back buffer and automatic depth surface.
    setSurface(mTargets[0], mBackBuffer);
    setSurface(mDepth, mAutoDepth);
    mViewport = D3DVIEWPORT9{0, 0, mParams.BackBufferWidth, mParams.BackBufferHeight, 0.0f, 1.0f};
    mScissor =
        RECT{0, 0, static_cast<LONG>(mParams.BackBufferWidth), static_cast<LONG>(mParams.BackBufferHeight)};
    return true;
}

// Drops every hold the device has on its targets, and leaves the pointers null so that a second
// call does nothing more to them. Both Reset and the destructor depend on it.
void GLDevice::releaseBackBuffer()
{
    // The surface may be the caller's own, used on after a reset.
    applyPendingDepthClear();
    // All target slots are emptied, not only slot 0, so surfaces the caller had set in the others
    // lose the device's reference as well.
    for (auto& target : mTargets)
        setSurface(target, nullptr);
    setSurface(mDepth, nullptr);
    for (IDirect3DSurface9** s : {&mBackBuffer, &mAutoDepth})
        if (*s)
        {
            (*s)->Release();
            *s = nullptr;
        }
    if (mBackBufferTexture)
    {
        // A surface of it may outlive the device's hold.
        mBackBufferTexture->images().setMirror(nullptr);
        mBackBufferTexture->Release();
        mBackBufferTexture = nullptr;
    }
}

// Without a context init got no further than its first step, so there is nothing to undo.
// Otherwise the context is made current first, because the GL names deleted below belong to it.
GLDevice::~GLDevice()
{
    if (!mContext)
        return;
    mContext->makeCurrent();
    releaseBackBuffer();
    // Bindings are released while the context is still current, before the device's own GL objects
    // go. Each slot gives up the one reference that its setter took.
    for (auto& texture : mTextures)
        replaceRef(texture, static_cast<IDirect3DBaseTexture9*>(nullptr));
    for (auto& stream : mStreams)
        replaceRef(stream.buffer, static_cast<GLVertexBuffer*>(nullptr));
    replaceRef(mIndices, static_cast<GLIndexBuffer*>(nullptr));
    replaceRef(mDeclaration, static_cast<GLVertexDeclaration*>(nullptr));
    replaceRef(mVertexShader, static_cast<GLVertexShader*>(nullptr));
    replaceRef(mPixelShader, static_cast<GLPixelShader*>(nullptr));
    if (mSwapChain)
        mSwapChain->Release();
    for (auto& entry : mPrograms)
        glDeleteProgram(entry.second.name);
    glDeleteSamplers(static_cast<GLsizei>(kSamplers), mSamplerObjects.data());
    glDeleteVertexArrays(1, &mVertexArray);
    glDeleteFramebuffers(1, &mFramebuffer);
}

void GLDevice::fillCaps(const GLContext& context, D3DCAPS9& caps)
{
    // Zeroing the structure first makes every capability not named below read as zero, that is, as
    // unsupported.
    caps = D3DCAPS9{};
    caps.DeviceType = D3DDEVTYPE_HAL;
    // Both sides report the context's own limit, the same figure that imageFits tests sizes
    // against, so a size allowed by the caps is not refused for being too large.
    caps.MaxTextureWidth = caps.MaxTextureHeight = static_cast<DWORD>(context.maxTextureSize());
    caps.MaxVolumeExtent = kMaxVolumeExtent;
    caps.MaxAnisotropy = 16;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.MaxStreams = kStreams;
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.MaxVertexShaderConst = kVertexFloatRegisters;
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    caps.NumSimultaneousRTs = kRenderTargets;
    caps.VS20Caps.NumTemps = 32;
    caps.VS20Caps.DynamicFlowControlDepth = 24;
    caps.VS20Caps.StaticFlowControlDepth = 4;
    caps.PS20Caps.NumTemps = 32;
    caps.PS20Caps.DynamicFlowControlDepth = 24;
    caps.PS20Caps.StaticFlowControlDepth = 4;
    caps.PS20Caps.NumInstructionSlots = 512;
}

HRESULT GLDevice::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    fillCaps(*mContext, *caps);
    return S_OK;
}

// There is one mode, made from the back buffer's size and format rather than from the monitor,
// with a fixed refresh rate of 60. The sizes are the completed ones, even if the caller asked for
// zero.
HRESULT GLDevice::GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode)
{
    if (!mode || swapChain != 0)
        return D3DERR_INVALIDCALL;
    *mode = D3DDISPLAYMODE{mParams.BackBufferWidth, mParams.BackBufferHeight, 60, mParams.BackBufferFormat};
    return S_OK;
}

// Rebuilds the back buffer from new parameters. Targets, depth surface, viewport and scissor
// return to their defaults, while render states, textures, streams and shaders stay as recorded.
// The parameters are copied before they are completed, so the caller's structure keeps its zeros.
HRESULT GLDevice::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params)
        return D3DERR_INVALIDCALL;
    mContext->makeCurrent();
    // The old images go before the new ones are made, so both sets need not fit in video memory at
    // once. It also means that a failed reset does not bring the old back buffer back.
    releaseBackBuffer();
    mParams = *params;
    std::string error;
    return makeBackBuffer(error) ? S_OK : D3DERR_INVALIDCALL;
}

// ---- Resources -------------------------------------------------------------

HRESULT GLDevice::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                          IDirect3DVertexDeclaration9** declaration)
{
    if (!elements || !declaration)
        return D3DERR_INVALIDCALL;
    std::vector<D3DVERTEXELEMENT9> list;
    // The list ends with an element of stream 0xFF and type UNUSED.
    for (const D3DVERTEXELEMENT9* e = elements; e->Stream != 0xFF && e->Type != D3DDECLTYPE_UNUSED; ++e)
    {
        // The array comes without a length, so its end marker is all that stops the loop. The
        // limit of 64 bounds the walk: 64 elements are accepted, and a 65th before the marker
        // makes the call fail.
        if (e->Stream >= kStreams || list.size() >= 64)
            return D3DERR_INVALIDCALL;
        list.push_back(*e);
    }
    *declaration = new GLVertexDeclaration(std::move(list));
    return S_OK;
}

// Of the usage bits only the dynamic one is passed on. The vertex format, pool and shared handle
// are accepted and ignored.
HRESULT GLDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD, D3DPOOL,
                                     IDirect3DVertexBuffer9** buffer, void*)
{
    if (!buffer || length == 0)
        return D3DERR_INVALIDCALL;
    mContext->makeCurrent();
    *buffer = new GLVertexBuffer(length, (usage & D3DUSAGE_DYNAMIC) != 0);
    return S_OK;
}

HRESULT GLDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL,
                                    IDirect3DIndexBuffer9** buffer, void*)
{
    // The element width is fixed at creation: the buffer is told whether its indices are 32 bits
    // wide, and any format other than the two index formats is refused.
    if (!buffer || length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    *buffer = new GLIndexBuffer(length, (usage & D3DUSAGE_DYNAMIC) != 0, format == D3DFMT_INDEX32);
    return S_OK;
}

// The shared test for two-dimensional images: both sides lie between 1 and the context's limit,
// and the format has a GL counterpart. The format comes last, so f is filled in only once the size
// has passed.
bool GLDevice::imageFits(UINT width, UINT height, D3DFORMAT format, GLFormat& f) const
{
    const auto limit = static_cast<UINT>(mContext->maxTextureSize());
    return width != 0 && height != 0 && width <= limit && height <= limit && GLFormat::of(format, f);
}

HRESULT GLDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture9** texture, void*)
{
    GLFormat f;
    if (!texture || !imageFits(width, height, format, f))
        return D3DERR_INVALIDCALL;
    *texture = new GLTexture(f, format, width, height, levels, usage, pool);
    return S_OK;
}

HRESULT GLDevice::CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DCubeTexture9** texture, void*)
{
    GLFormat f;
    // The edge length stands for both sides, as the faces of a cube are square.
    if (!texture || !imageFits(edgeLength, edgeLength, format, f))
        return D3DERR_INVALIDCALL;
    *texture = new GLCubeTexture(f, format, edgeLength, levels, usage, pool);
    return S_OK;
}

// Checks shape, format and usage first, then the memory needed. The product is widened to 64 bits
// before multiplying: 2048 x 2048 x 1024 at 4 bytes is 17179869184, which would wrap to 0 in 32
// bits and pass as tiny.
HRESULT GLDevice::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                      D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** texture,
                                      void*)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    GLint limit = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limit);
    // The smaller of the driver's limit and the one announced in the caps applies. A negative
    // answer becomes 0 before the cast, as it would otherwise turn into a huge unsigned limit.
    const auto extent = std::min<UINT>(static_cast<UINT>(std::max(limit, 0)), kMaxVolumeExtent);
    GLFormat f;
    // Volumes are sampled, never drawn into, and OpenGL keeps no compressed
    // 3D images of these formats.
    if (width == 0 || height == 0 || depth == 0 || width > extent || height > extent || depth > extent ||
        !GLFormat::of(format, f) || f.compressed || f.depth ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
        return D3DERR_INVALIDCALL;
    // A volume within the extent can still be far larger than the card.
    if (static_cast<std::uint64_t>(width) * height * depth * f.bytes > GetAvailableTextureMem())
        return D3DERR_OUTOFVIDEOMEMORY;
    mContext->makeCurrent();
    *texture = new GLVolumeTexture(f, format, width, height, depth, levels, usage, pool);
    return S_OK;
}

// The common end of CreateRenderTarget and CreateDepthStencilSurface, which have already sorted
// colour formats from depth formats. A target is a texture with a single level, so it can be
// attached, copied and locked like any other image.
HRESULT GLDevice::createTarget(UINT width, UINT height, D3DFORMAT format, DWORD usage,
                               D3DMULTISAMPLE_TYPE multiSample, DWORD quality, IDirect3DSurface9** surface)
{
    GLSampling sampling;
    if (!GLSampling::of(multiSample, quality, mContext->maxSamples(), sampling))
        return D3DERR_INVALIDCALL;
    GLFormat f;
    if (!imageFits(width, height, format, f))
        return D3DERR_INVALIDCALL;
    // The surface holds the texture; the texture goes with its last surface.
    auto* texture = new GLTexture(f, format, width, height, 1, usage, D3DPOOL_DEFAULT, sampling);
    const HRESULT got = texture->GetSurfaceLevel(0, surface);
    // Gives up the creator's reference whether or not the surface was obtained. On success the
    // surface's hold keeps the texture alive.
    texture->Release();
    return got;
}

HRESULT GLDevice::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                     D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL,
                                     IDirect3DSurface9** surface, void*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    GLFormat f;
    // Only plain colour formats can be drawn into here. Depth formats have their own call below,
    // and compressed images cannot be attached to a framebuffer.
    if (!GLFormat::of(format, f) || f.depth || f.compressed)
        return D3DERR_INVALIDCALL;
    return createTarget(width, height, format, D3DUSAGE_RENDERTARGET, multiSample, quality, surface);
}

HRESULT GLDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE multiSample, DWORD quality, BOOL,
                                            IDirect3DSurface9** surface, void*)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    GLFormat f;
    if (!GLFormat::of(format, f) || !f.depth)
        return D3DERR_INVALIDCALL;
    return createTarget(width, height, format, D3DUSAGE_DEPTHSTENCIL, multiSample, quality, surface);
}

// This surface has no texture behind it, only memory. It is the kind that UpdateSurface takes as
// its source and GetRenderTargetData can write to directly.
HRESULT GLDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                              IDirect3DSurface9** surface, void*)
{
    GLFormat f;
    if (!surface || !imageFits(width, height, format, f))
        return D3DERR_INVALIDCALL;
    *surface = new GLSurface(format, width, height, pool);
    return S_OK;
}

// Reads a target back into system memory. No scaling or conversion takes place, so size and format
// must match exactly, and the source must be backed by a texture.
HRESULT GLDevice::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    auto* source = static_cast<GLSurface*>(renderTarget);
    auto* target = static_cast<GLSurface*>(destination);
    if (!source || !target || !source->images() || source->width() != target->width() ||
        source->height() != target->height() || source->d3dFormat() != target->d3dFormat())
        return D3DERR_INVALIDCALL;
    // The destination is a plain system-memory surface or a level of a
    // system-memory texture, which is written through its lock.
    D3DSURFACE_DESC targetDesc{};
    const bool intoTexture = target->images() != nullptr;
    if (intoTexture && (FAILED(target->GetDesc(&targetDesc)) || targetDesc.Pool != D3DPOOL_SYSTEMMEM))
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT from{};
    if (FAILED(source->LockRect(&from, nullptr, D3DLOCK_READONLY)))
        return D3DERR_INVALIDCALL;
    // Set up for a plain surface, whose memory can be written as it stands. For a texture level
    // the lock below replaces both the pitch and the pointer.
    D3DLOCKED_RECT into{static_cast<INT>(target->memoryPitch()), target->memory().data()};
    if (intoTexture && FAILED(target->LockRect(&into, nullptr, 0)))
    {
        // The source is already locked at this point, so it has to be unlocked on this way out
        // too.
        source->UnlockRect();
        return D3DERR_INVALIDCALL;
    }
    GLFormat f;
    GLFormat::of(source->d3dFormat(), f);
    // Rows are copied one by one because the two pitches may differ. At 4 bytes a pixel, a row of
    // 100 pixels is 400 bytes; with a pitch of 512, row 3 starts at byte 1536. The format supplies
    // the row count, since a row of a compressed format covers several lines of pixels.
    const std::size_t rowBytes = f.pitch(source->width());
    for (UINT row = 0; row < f.rows(source->height()); ++row)
        std::memcpy(static_cast<std::uint8_t*>(into.pBits) + static_cast<std::size_t>(row) * into.Pitch,
                    static_cast<const std::uint8_t*>(from.pBits) + static_cast<std::size_t>(row) * from.Pitch,
                    rowBytes);
    if (intoTexture)
        target->UnlockRect();
    source->UnlockRect();
    return S_OK;
}

HRESULT GLDevice::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                              IDirect3DSurface9* destination, const RECT* destRect,
                              D3DTEXTUREFILTERTYPE filter)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    auto* from = static_cast<GLSurface*>(source);
    auto* to = static_cast<GLSurface*>(destination);
    // Multisampled images are resolved when copied, and only copied from.
    if (!from || !to || !from->images() || !to->images() || from->images()->format().compressed ||
        to->images()->format().compressed || to->images()->multisampled() ||
        (from->images()->multisampled() && from->images()->format().depth))
        return D3DERR_INVALIDCALL;
    // A missing rectangle means the whole surface. Rectangles of different sizes make the blit
    // below scale the picture.
    const RECT s = sourceRect
                       ? *sourceRect
                       : RECT{0, 0, static_cast<LONG>(from->width()), static_cast<LONG>(from->height())};
    const RECT d =
        destRect ? *destRect : RECT{0, 0, static_cast<LONG>(to->width()), static_cast<LONG>(to->height())};
    // A depth clear still held back is applied first. Otherwise a depth copy would read values
    // from before the clear, or the clear would land later on top of what is copied here.
    applyPendingDepthClear();
    // Either may be the back buffer, whose picture may be in the window.
    if (GLImageMirror* mirror = from->images()->mirror())
        mirror->toTexture();
    // The destination needs its current picture as well, because the copy may cover only part of
    // it. With a 100 by 100 rectangle in an 800 by 600 back buffer, the remaining pixels must
    // already be right in the texture, which is about to become the valid copy.
    if (GLImageMirror* mirror = to->images()->mirror())
        mirror->toTexture();
    // Resolved before the copy's own framebuffers are bound.
    const GLuint resolved = from->images()->multisampled() ? from->images()->resolve() : 0;
    GLuint fbos[2] = {};
    glGenFramebuffers(2, fbos);
    const bool depth = from->images()->format().depth;
    // Depth images are attached with depth and stencil together, and the blit mask below copies
    // both.
    const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbos[0]);
    // The resolved image is an ordinary 2D texture and is read at level 0. Other sources are
    // attached by their own face and level.
    if (from->images()->multisampled())
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, GL_TEXTURE_2D, resolved, 0);
    else
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, from->images()->faceTarget(from->face()),
                               from->images()->name(), static_cast<GLint>(from->level()));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbos[1]);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, to->images()->faceTarget(to->face()),
                           to->images()->name(), static_cast<GLint>(to->level()));
    // The scissor test also clips blits, so a rectangle left over from drawing would cut the copy
    // short.
    glDisable(GL_SCISSOR_TEST);
    // OpenGL allows only nearest filtering for depth and stencil blits, so the caller's filter
    // counts for colour alone.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                      depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                      filter == D3DTEXF_POINT || filter == D3DTEXF_NONE || depth ? GL_NEAREST : GL_LINEAR);
    // Deleting a bound framebuffer puts the binding back to 0, the window. The framebuffer is
    // therefore marked dirty below, so the next draw does not rely on the old binding.
    glDeleteFramebuffers(2, fbos);
    // Told after the copy, so that a picture still held in the window counts as out of date.
    if (GLImageMirror* mirror = to->images()->mirror())
        mirror->textureWritten();
    mFramebufferDirty = true;
    // The scissor test was switched off behind the state tracking, so what is remembered as
    // applied no longer holds.
    forgetAppliedStates();
    return S_OK;
}

// Uploads a whole memory surface into a texture level. The source must have no images and the
// destination must have them. Partial copies, given by a rectangle or a destination point, are
// refused rather than carried out in full.
HRESULT GLDevice::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                IDirect3DSurface9* destination, const void* destPoint)
{
    auto* from = static_cast<GLSurface*>(source);
    auto* to = static_cast<GLSurface*>(destination);
    if (!from || !to || from->images() || !to->images() || sourceRect || destPoint ||
        from->width() != to->width() || from->height() != to->height() ||
        from->d3dFormat() != to->d3dFormat())
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT into{};
    if (FAILED(to->LockRect(&into, nullptr, 0)))
        return D3DERR_INVALIDCALL;
    GLFormat f;
    GLFormat::of(from->d3dFormat(), f);
    const std::size_t rowBytes = f.pitch(from->width());
    for (UINT row = 0; row < f.rows(from->height()); ++row)
        std::memcpy(static_cast<std::uint8_t*>(into.pBits) + static_cast<std::size_t>(row) * into.Pitch,
                    from->memory().data() + static_cast<std::size_t>(row) * from->memoryPitch(), rowBytes);
    // The result of the unlock is passed on, so a failure there reaches the caller.
    return to->UnlockRect();
}

HRESULT GLDevice::CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    D3DXShaderBlob blob;
    std::string error;
    // The API passes no length with the bytecode, so the reader is given the number of bytes that
    // may follow the pointer. A blob for the pixel stage is refused here.
    if (!blob.read(reinterpret_cast<const std::uint8_t*>(function), D3DX::bytesAfter(function), error) ||
        blob.pixelStage)
        return D3DERR_INVALIDCALL;
    // The object reaches the caller only once its stage has been built. On failure it is released,
    // the reason is logged and the caller's pointer stays null. The blob is moved into the stage
    // and must not be used after that.
    auto* created = new GLVertexShader();
    if (!created->stage.create(std::move(blob), error))
    {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "CreateVertexShader: %s", error.c_str());
        created->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = created;
    return S_OK;
}

HRESULT GLDevice::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader)
{
    if (!shader)
        return D3DERR_INVALIDCALL;
    *shader = nullptr;
    D3DXShaderBlob blob;
    std::string error;
    // The stage test is the reverse of the one in CreateVertexShader, so vertex bytecode is
    // refused.
    if (!blob.read(reinterpret_cast<const std::uint8_t*>(function), D3DX::bytesAfter(function), error) ||
        !blob.pixelStage)
        return D3DERR_INVALIDCALL;
    auto* created = new GLPixelShader();
    if (!created->stage.create(std::move(blob), error))
    {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "CreatePixelShader: %s", error.c_str());
        created->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = created;
    return S_OK;
}

HRESULT GLDevice::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query)
{
    // The type is judged before the pointer. A call with a null pointer therefore just asks
    // whether the type is supported: it returns S_OK for event and occlusion queries and creates
    // nothing.
    if (type != D3DQUERYTYPE_EVENT && type != D3DQUERYTYPE_OCCLUSION)
        return D3DERR_NOTAVAILABLE;
    if (query)
        *query = new GLQuery(type);
    return S_OK;
}

// ---- Targets and presentation ----------------------------------------------

void GLDevice::setSurface(IDirect3DSurface9*& slot, IDirect3DSurface9* surface)
{
    // The slot takes its own reference. Every change of a target or depth surface passes through
    // here, so that the framebuffer is marked for rebuilding along with it.
    replaceRef(slot, surface);
    mFramebufferDirty = true;
    // The depth and stencil tests follow whether a depth surface is set.
    mRenderStatesDirty = true;
}

HRESULT GLDevice::GetRenderTarget(DWORD index, IDirect3DSurface9** surface)
{
    if (!surface || index >= kRenderTargets)
        return D3DERR_INVALIDCALL;
    *surface = mTargets[index];
    // An empty slot has already put null in the caller's pointer. A filled one hands out a new
    // reference, which the caller must release.
    if (!*surface)
        return D3DERR_NOTFOUND;
    (*surface)->AddRef();
    return S_OK;
}

HRESULT GLDevice::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    auto* s = static_cast<GLSurface*>(surface);
    // Target 0 can be replaced but not removed, while the other targets accept null to clear them.
    // A surface must be backed by a texture and hold colour, so plain memory surfaces and depth
    // surfaces are refused.
    if (index >= kRenderTargets || (index == 0 && !surface) ||
        (s && (!s->images() || s->images()->format().depth)))
        return D3DERR_INVALIDCALL;
    setSurface(mTargets[index], surface);
    // Setting target 0 resets the viewport to the whole target.
    if (index == 0)
    {
        mViewport = D3DVIEWPORT9{0, 0, s->width(), s->height(), 0.0f, 1.0f};
        mScissor = RECT{0, 0, static_cast<LONG>(s->width()), static_cast<LONG>(s->height())};
        // The new viewport and scissor are assigned directly rather than through their setters, so
        // the applied state is forgotten here to have them sent to OpenGL again.
        forgetAppliedStates();
    }
    return S_OK;
}

HRESULT GLDevice::GetDepthStencilSurface(IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = mDepth;
    if (!mDepth)
        return D3DERR_NOTFOUND;
    mDepth->AddRef();
    return S_OK;
}

HRESULT GLDevice::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    auto* s = static_cast<GLSurface*>(surface);
    // Null is accepted and takes the depth surface away. Anything else must be a texture with a
    // depth format.
    if (s && (!s->images() || !s->images()->format().depth))
        return D3DERR_INVALIDCALL;
    setSurface(mDepth, surface);
    return S_OK;
}

// Hands out the device's own back buffer with a new reference. Both GetBackBuffer on the device
// and the swap chain without a texture of its own end up here.
HRESULT GLDevice::backBuffer(IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = mBackBuffer;
    mBackBuffer->AddRef();
    return S_OK;
}

HRESULT GLDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    if (swapChain != 0 || index != 0)
        return D3DERR_INVALIDCALL;
    return backBuffer(surface);
}

HRESULT GLDevice::GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain)
{
    if (!swapChain || index != 0)
        return D3DERR_INVALIDCALL;
    mSwapChain->AddRef();
    *swapChain = mSwapChain;
    return S_OK;
}

HRESULT GLDevice::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain9** swapChain)
{
    if (!params || !swapChain)
        return D3DERR_INVALIDCALL;
    *swapChain = nullptr;
    // Only a window OpenGL can draw into shows a chain.
    auto* window = static_cast<SDL_Window*>(params->hDeviceWindow);
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL))
        return D3DERR_INVALIDCALL;
    // Works on a copy, so the sizes and format filled in are kept by the chain and the caller's
    // structure is left alone. Open sizes come from the chain's own window, not the device's.
    D3DPRESENT_PARAMETERS chain = *params;
    GLFormat format;
    GLSampling sampling;
    if (!completePresentParameters(chain, window, format, sampling))
        return D3DERR_INVALIDCALL;
    mContext->makeCurrent();
    // The new chain takes over this reference and releases it in its destructor, so there is no
    // Release here.
    auto* texture =
        new GLTexture(format, chain.BackBufferFormat, chain.BackBufferWidth, chain.BackBufferHeight, 1,
                      D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, sampling);
    *swapChain = new GLSwapChain(this, window, chain, texture);
    return S_OK;
}

bool GLDevice::backBufferFitsWindow()
{
    // The answer is worked out once and kept as 0 or 1 until something sets it back to -1.
    // BeginScene, present and a new back buffer do so, which lets a resized window be noticed.
    if (mFitsWindow < 0)
    {
        int w = 0, h = 0;
        mContext->drawableSize(w, h);
        // A back buffer without alpha shows in a window with or without it.
        const int channels = mParams.BackBufferFormat == D3DFMT_X8R8G8B8   ? 3
                             : mParams.BackBufferFormat == D3DFMT_A8R8G8B8 ? 4
                                                                           : 5;
        // The channels must suit the window: X8R8G8B8 needs 3 and fits a window with 3 or 4,
        // A8R8G8B8 needs 4, and other formats count as 5 and never fit. The size must match
        // exactly and there must be one sample per pixel, because the window is then drawn into
        // without scaling or resolving.
        mFitsWindow = channels <= mWindowChannels && mBackBufferTexture &&
                              !mBackBufferTexture->images().multisampled() &&
                              mContext->drawsIntoGivenWindow() &&
                              w == static_cast<int>(mParams.BackBufferWidth) &&
                              h == static_cast<int>(mParams.BackBufferHeight)
                          ? 1
                          : 0;
    }
    return mFitsWindow == 1;
}

void GLDevice::windowToTexture()
{
    if (mTextureCurrent)
        return;
    // Marks the texture current and leaves the window's flag alone, as both hold the same picture
    // after the copy. Further calls cost nothing until that changes.
    mTextureCurrent = true;
    copyBackBuffer(false);
}

void GLDevice::textureToWindow()
{
    if (mWindowCurrent)
        return;
    // The counterpart of windowToTexture: the texture stays current, and a second call before the
    // next write to the texture copies nothing.
    mWindowCurrent = true;
    copyBackBuffer(true);
}

void GLDevice::copyBackBuffer(bool intoWindow)
{
    // A window gone took its picture with it.
    if (!mBackBufferTexture || !mContext->drawsIntoGivenWindow())
        return;
    [[maybe_unused]] const GLDriverAllocations driver;
    GLImageStorage& images = mBackBufferTexture->images();
    // The sizes of the texture and the window are read separately, because the window may have
    // changed size since the back buffer was made.
    const auto w = static_cast<GLint>(images.levelWidth(0)), h = static_cast<GLint>(images.levelHeight(0));
    int windowW = 0, windowH = 0;
    mContext->drawableSize(windowW, windowH);
    // The texture's rows run from the top, the window's from the bottom.
    const GLenum textureSide = intoWindow ? GL_READ_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
    const GLenum windowSide = intoWindow ? GL_DRAW_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
    GLuint texture = 0;
    glGenFramebuffers(1, &texture);
    glBindFramebuffer(textureSide, texture);
    glFramebufferTexture2D(textureSide, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, images.name(), 0);
    glBindFramebuffer(windowSide, 0);
    glDisable(GL_SCISSOR_TEST);
    // Swapped vertical bounds flip the picture, and the top edges are lined up without scaling.
    // With h 600 and windowH 720, texture rows 0 to 600 map to window rows 720 down to 120. The
    // other branch uses the same rectangles the other way round, so a copy there and back restores
    // the picture.
    if (intoWindow)
        glBlitFramebuffer(0, 0, w, h, 0, windowH, w, windowH - h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    else
        glBlitFramebuffer(0, windowH, w, windowH - h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(1, &texture);
    mFramebufferDirty = true;
    forgetAppliedStates();
}

// Called through the mirror set on the back buffer's images, before something reads or partly
// overwrites the texture.
void GLDevice::toTexture()
{
    windowToTexture();
}

void GLDevice::textureWritten()
{
    // The texture now holds the newer picture, so the next textureToWindow copies it across.
    mWindowCurrent = false;
}

// Shows one back buffer in one window. A null window means the device's own, where the frame may
// already be in place and only a swap is needed. In all other cases the texture is resolved if
// necessary, blitted to the window and then swapped.
HRESULT GLDevice::present(GLTexture& backBuffer, SDL_Window* window, std::uint32_t windowId, bool keep)
{
    [[maybe_unused]] const GLDriverAllocations driver;
    mContext->makeCurrent();
    if (!window && &backBuffer == mBackBufferTexture && backBufferFitsWindow())
    {
        // The window holds the frame already, unless it was drawn in the texture.
        textureToWindow();
        // A frame read after the swap is copied before it: the swap may take
        // the window's picture with it. Other frames pay nothing for this.
        if (keep)
            windowToTexture();
        mContext->swap();
        // The flag for the frame just shown moves into the last-frame slot, and the new frame
        // starts with it clear.
        mTextureLastFrame = mTextureThisFrame;
        mTextureThisFrame = false;
        mFitsWindow = -1;
        mFramebufferDirty = true;
        forgetAppliedStates();
        return S_OK;
    }
    mFitsWindow = -1;
    // A multisampled back buffer is resolved first: OpenGL resolves only
    // between rectangles of one size and orientation.
    GLImageStorage& images = backBuffer.images();
    // Picks a texture with one sample per pixel to read from. The flipping and scaling blit below
    // would not be allowed on a multisampled source.
    const GLuint source = images.multisampled() ? images.resolve() : images.name();
    // For an additional chain, drawing is first directed at its window. If that cannot be done the
    // call fails before anything is drawn or swapped.
    if (window && !mContext->drawInto(window, windowId))
        return D3DERR_INVALIDCALL;
    // Our rows run from the top; the window's from the bottom.
    const auto w = static_cast<GLint>(images.levelWidth(0)), h = static_cast<GLint>(images.levelHeight(0));
    int windowW = 0, windowH = 0;
    mContext->drawableSize(windowW, windowH);
    GLuint read = 0;
    glGenFramebuffers(1, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    // Flips and scales to fill the window: a back buffer of 640 by 480 in a window of 1280 by 960
    // is drawn from row 960 down to row 0 at twice its size.
    glBlitFramebuffer(0, 0, w, h, 0, windowH, windowW, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glDeleteFramebuffers(1, &read);
    mContext->swap();
    // The context was directed at the chain's window, so it is returned to the device's own before
    // anything else is drawn.
    if (window)
        mContext->makeCurrent();
    mFramebufferDirty = true;
    forgetAppliedStates();
    return S_OK;
}

// Presents the device's own back buffer. The null window is what allows present to take the direct
// path.
HRESULT GLDevice::presentBackBuffer(bool keep)
{
    return present(*mBackBufferTexture, nullptr, 0, keep);
}

HRESULT GLDevice::Present(const RECT*, const RECT*, HWND, const void*)
{
    // The rectangles, window and dirty region are ignored, so the whole back buffer is always
    // shown in the device's own window.
    return presentBackBuffer();
}

// Builds an additional chain, which takes over the given texture reference and holds the device
// alive for as long as it exists. The window's id is noted now and goes with the pointer on each
// present.
GLSwapChain::GLSwapChain(GLDevice* device, SDL_Window* window, const D3DPRESENT_PARAMETERS& params,
                         GLTexture* backBuffer)
    : mDevice(device), mWindow(window), mWindowId(SDL_GetWindowID(window)), mParams(params),
      mBackBufferTexture(backBuffer)
{
    mDevice->AddRef();
}

GLSwapChain::~GLSwapChain()
{
    // A chain without a texture is the device's own. It gives back no reference to the device; the
    // device owns that chain, and a reference in both directions would keep the two alive for
    // good.
    if (!mBackBufferTexture)
        return;
    // The texture goes first, while the chain's reference still keeps the device, and with it the
    // GL context, alive.
    mBackBufferTexture->Release();
    mDevice->Release();
}

HRESULT GLSwapChain::Present(const RECT*, const RECT*, HWND, const void*, DWORD flags)
{
    // Asks for the picture to remain readable after the swap, which present arranges by copying it
    // to the texture beforehand.
    const bool keep = (flags & D3DPRESENT_KEEPBACKBUFFER) != 0;
    return mBackBufferTexture ? mDevice->present(*mBackBufferTexture, mWindow, mWindowId, keep)
                              : mDevice->presentBackBuffer(keep);
}

HRESULT GLSwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface9** surface)
{
    if (index != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The device's chain has no picture of its own and passes the request on. An additional chain
    // hands out level 0 of its texture.
    if (!mBackBufferTexture)
        return mDevice->backBuffer(surface);
    return mBackBufferTexture->GetSurfaceLevel(0, surface);
}

// For the device's own chain the parameters are read from the device on each call, so they follow
// a Reset. An additional chain answers with the completed copy from its creation.
HRESULT GLSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* params)
{
    if (!params)
        return D3DERR_INVALIDCALL;
    *params = mBackBufferTexture ? mParams : mDevice->presentParameters();
    return S_OK;
}

HRESULT GLSwapChain::GetDisplayMode(D3DDISPLAYMODE* mode)
{
    // An additional chain reports the device's mode too, not the size of its own window.
    return mDevice->GetDisplayMode(0, mode);
}

// ---- Recorded state --------------------------------------------------------

HRESULT GLDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (state >= mRenderStates.size())
        return D3DERR_INVALIDCALL;
    // Only a real change marks anything, so setting the same value again costs no GL work at the
    // next draw. The scissor switch belongs with the viewport and scissor rectangle and marks
    // those, not the general render states.
    if (mRenderStates[state] != value)
    {
        mRenderStates[state] = value;
        if (state == D3D9GL::kRsScissorTest)
            mTargetRectsDirty = true;
        else
            mRenderStatesDirty = true;
    }
    return S_OK;
}

HRESULT GLDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    // Both indices are checked against the fixed tables. The value is stored as it comes, without
    // a dirty flag.
    if (stage >= mStageStates.size() || type >= mStageStates[0].size())
        return D3DERR_INVALIDCALL;
    mStageStates[stage][type] = value;
    return S_OK;
}

HRESULT GLDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    if (sampler >= kSamplers || type >= mSamplerStates[0].size())
        return D3DERR_INVALIDCALL;
    // One flag covers all samplers and is raised only when a value really changes.
    if (mSamplerStates[sampler][type] != value)
    {
        mSamplerStates[sampler][type] = value;
        mSamplersDirty = true;
    }
    return S_OK;
}

HRESULT GLDevice::SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration)
{
    replaceRef(mDeclaration, static_cast<GLVertexDeclaration*>(declaration));
    return S_OK;
}

HRESULT GLDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    if (stream >= kStreams)
        return D3DERR_INVALIDCALL;
    // A null buffer empties the stream, while the offset and stride are recorded either way. The
    // frequency is set separately and is not touched here.
    replaceRef(mStreams[stream].buffer, static_cast<GLVertexBuffer*>(buffer));
    mStreams[stream].offset = offset;
    mStreams[stream].stride = stride;
    return S_OK;
}

HRESULT GLDevice::SetStreamSourceFreq(UINT stream, UINT setting)
{
    // Stream 0 carries the geometry and its instance count, the others the
    // per-instance data; a count of zero names no instances.
    const UINT count = setting & ~(D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA);
    // The flag bits are split from the count. Geometry drawn 50 times sets stream 0 to INDEXEDDATA
    // | 50, with INSTANCEDATA | 1 on stream 1. INDEXEDDATA on stream 1 or INSTANCEDATA on stream 0
    // is refused, while a plain 1 is valid on any stream.
    const bool indexed = (setting & D3DSTREAMSOURCE_INDEXEDDATA) != 0;
    const bool instanced = (setting & D3DSTREAMSOURCE_INSTANCEDATA) != 0;
    if (stream >= kStreams || count == 0 || (indexed && instanced) || (indexed && stream != 0) ||
        (instanced && stream == 0))
        return D3DERR_INVALIDCALL;
    // The setting is kept whole, flags included, so whoever reads it has to mask the count out
    // again.
    mStreams[stream].frequency = setting;
    return S_OK;
}

HRESULT GLDevice::SetIndices(IDirect3DIndexBuffer9* buffer)
{
    replaceRef(mIndices, static_cast<GLIndexBuffer*>(buffer));
    return S_OK;
}

HRESULT GLDevice::SetViewport(const D3DVIEWPORT9* viewport)
{
    // An empty viewport is refused and the previous one stays in force.
    if (!viewport || viewport->Width == 0 || viewport->Height == 0)
        return D3DERR_INVALIDCALL;
    mViewport = *viewport;
    mTargetRectsDirty = true;
    return S_OK;
}

HRESULT GLDevice::SetScissorRect(const RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    mScissor = *rect;
    mTargetRectsDirty = true;
    return S_OK;
}

HRESULT GLDevice::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (stage >= kSamplers)
        return D3DERR_INVALIDCALL;
    // The slot's reference keeps a bound texture alive even after the caller has released it. Null
    // unbinds the stage.
    replaceRef(mTextures[stage], texture);
    return S_OK;
}

HRESULT GLDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    if (!matrix)
        return D3DERR_INVALIDCALL;
    // Only these three matrices are kept. Any other transform, such as a texture matrix, is
    // accepted with S_OK and has no effect.
    if (state == D3DTS_WORLD)
        mWorld = *matrix;
    else if (state == D3DTS_VIEW)
        mView = *matrix;
    else if (state == D3DTS_PROJECTION)
        mProjection = *matrix;
    return S_OK;
}

// The fixed-function stand-in lights with what is kept here (directional
// lights 0 and 1, the material and the global ambient colour).
HRESULT GLDevice::SetLight(DWORD index, const D3DLIGHT9* light)
{
    if (!light)
        return D3DERR_INVALIDCALL;
    // A light beyond the table is dropped without an error, so a caller that sets more lights than
    // are kept carries on undisturbed. LightEnable treats its index the same way.
    if (index < mLights.size())
        mLights[index] = *light;
    return S_OK;
}

HRESULT GLDevice::LightEnable(DWORD index, BOOL enable)
{
    if (index < mLightOn.size())
        mLightOn[index] = enable;
    return S_OK;
}

HRESULT GLDevice::SetMaterial(const D3DMATERIAL9* material)
{
    if (!material)
        return D3DERR_INVALIDCALL;
    mMaterial = *material;
    return S_OK;
}

HRESULT GLDevice::BeginScene()
{
    // Scenes do not nest: a second BeginScene without an EndScene fails and changes nothing.
    if (mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = true;
    mContext->makeCurrent();
    // The window may have changed size since the last frame, so its fit with the back buffer is
    // worked out afresh in each scene.
    mFitsWindow = -1;
    return S_OK;
}

HRESULT GLDevice::EndScene()
{
    if (!mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = false;
    // No flush: the swap, a read-back or a query's wait hands the frame to
    // the driver. A flush here made the swap wait for this very frame to be
    // finished instead of the one before, so no frame was built while the
    // last one was drawn.
    return S_OK;
}

HRESULT GLDevice::SetVertexShader(IDirect3DVertexShader9* shader)
{
    replaceRef(mVertexShader, static_cast<GLVertexShader*>(shader));
    return S_OK;
}

HRESULT GLDevice::SetPixelShader(IDirect3DPixelShader9* shader)
{
    replaceRef(mPixelShader, static_cast<GLPixelShader*>(shader));
    return S_OK;
}

// The common path of all six constant setters. It checks the range, skips writes that change
// nothing and otherwise raises the version, from which users of the constants can tell that their
// uploads are out of date.
template <class T>
HRESULT GLDevice::setConstants(std::vector<T>& file, std::uint64_t& version, UINT start, const T* data,
                               UINT count, UINT perRegister)
{
    // The count is compared with the room left, because start + count could wrap: 10 + 0xFFFFFFFF
    // is 9 in 32 bits. With 1024 floats at 4 per register there are 256 registers, so start 250
    // allows a count of 6 but not 7.
    const std::size_t registers = file.size() / perRegister;
    if (!data || start > registers || count > registers - start)
        return D3DERR_INVALIDCALL;
    // Registers set to the bits they hold already leave the programs'
    // uploads as they are: the draw helper sets the same transform before
    // every batch.
    T* at = file.data() + static_cast<std::size_t>(start) * perRegister;
    const std::size_t bytes = static_cast<std::size_t>(count) * perRegister * sizeof(T);
    // The comparison is by bits, not by value: 0.0 and -0.0 count as different, and a NaN with the
    // same bits counts as equal. A count of zero compares no bytes and returns here.
    if (std::memcmp(at, data, bytes) == 0)
        return S_OK;
    std::memcpy(at, data, bytes);
    ++version;
    return S_OK;
}

HRESULT GLDevice::SetVertexShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    // Float, integer and boolean registers of one stage share a version, so a change to any of
    // them outdates the whole stage. The vertex and pixel stages count separately.
    return setConstants(mVertexConstants.floats, mVertexConstants.version, startRegister, data, vector4fCount,
                        4);
}

HRESULT GLDevice::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT vector4fCount)
{
    return setConstants(mPixelConstants.floats, mPixelConstants.version, startRegister, data, vector4fCount,
                        4);
}

HRESULT GLDevice::SetVertexShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount)
{
    return setConstants(mVertexConstants.ints, mVertexConstants.version, startRegister, data, vector4iCount,
                        4);
}

HRESULT GLDevice::SetVertexShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount)
{
    // A boolean register is a single value, so the count is in values here, whereas the integer
    // and float setters count groups of four.
    return setConstants(mVertexConstants.bools, mVertexConstants.version, startRegister, data, boolCount, 1);
}

HRESULT GLDevice::SetPixelShaderConstantI(UINT startRegister, const INT* data, UINT vector4iCount)
{
    return setConstants(mPixelConstants.ints, mPixelConstants.version, startRegister, data, vector4iCount, 4);
}

HRESULT GLDevice::SetPixelShaderConstantB(UINT startRegister, const BOOL* data, UINT boolCount)
{
    return setConstants(mPixelConstants.bools, mPixelConstants.version, startRegister, data, boolCount, 1);
}
