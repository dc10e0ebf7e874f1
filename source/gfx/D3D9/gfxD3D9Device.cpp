// The device-independent operations of the Direct3D 9 device: everything
// that turns the cached state into calls on the Direct3D device.
#include "gfx/D3D9/gfxD3D9Device.h"
#include "gfx/D3D9/gfxD3D9Shader.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "console/console.h"
#include "gfx/D3D9/gfxD3D9EnumTranslate.h"
#include "gfx/D3D9/gfxD3D9Failure.h"
#include "gfx/D3D9/gfxD3D9StateBlock.h"
#include "gfx/D3D9/gfxD3D9TextureObject.h"
#include "gfx/gfxTextureManager.h"
#include "gfx/screenShot.h"
#include "shim/d3dx9/d3dx9.h"

namespace
{
D3DCOLORVALUE d3d9ColorValue(const ColorF& color)
{
    return D3DCOLORVALUE{color.red, color.green, color.blue, color.alpha};
}

// Gives the bytes one element adds to its stream's running offset in allocVertexDecl, so each case
// must match the size of the Direct3D type the translation table gives it. GFXDeclType_Color is 4
// because its four channels are packed as one byte each.
std::uint32_t d3d9ElementSize(GFXDeclType type)
{
    switch (type)
    {
    case GFXDeclType_Float:
    case GFXDeclType_Color:
        return 4;
    case GFXDeclType_Float2:
        return 8;
    case GFXDeclType_Float3:
        return 12;
    case GFXDeclType_Float4:
        return 16;
    default:
        return 0;
    }
}
} // namespace

GFXD3D9Device::GFXD3D9Device(std::uint32_t adapterIndex) : mAdapterIndex(adapterIndex)
{
    // Direct3D 9 keeps colours as B, G, R, A bytes.
    mDeviceSwizzle32 = &SwizzleBgra;
    mDeviceSwizzle24 = &SwizzleBgr;
    // This setting is shared beyond this object, so the newest device decides how vertex colours
    // are packed. The destructor puts it back only if it still points to this device's order.
    smGFXVertexColorSwizzle = mDeviceSwizzle32;
    GFXD3D9EnumTranslate();
}

GFXD3D9Device::~GFXD3D9Device()
{
    // A device made after this one must not inherit its byte order.
    if (smGFXVertexColorSwizzle == mDeviceSwizzle32)
        smGFXVertexColorSwizzle = &SwizzleNull;
    // Comes first because it still walks the volatile pools and the shared index buffer, which the
    // lines below let go.
    releaseDefaultPoolResources();
    // The map owns the declarations, and deleting one releases its Direct3D object. Pointers
    // handed out by allocVertexDecl are borrowed and end here.
    for (auto& entry : mVertexDecls)
        delete entry.second;
    mVertexDecls.clear();
    mVolatileVBList.clear();
    mDynamicPB = nullptr;
    ScreenShot::uninstall(mScreenShot);
    mScreenShot = nullptr;
}

void GFXD3D9Device::releaseDrawHelper()
{
    GFXDevice::releaseDrawHelper();
    if (mTextureManager)
        mTextureManager->kill();
}

// ---- Buffers and pools ----------------------------------------------------------

GFXVertexBuffer* GFXD3D9Device::allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                                  std::uint32_t vertexSize, GFXBufferUsage usage)
{
    // A null layout is accepted and stands for an empty one. The buffer gets its own copy, so the
    // caller's layout need not outlive the call.
    GFXVertexLayout copy = layout ? *layout : GFXVertexLayout();
    auto* buffer = new GFXD3D9VertexBuffer(this, 0, copy, vertexSize, usage);
    DWORD usageFlags = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    // Direct3D restores managed resources by itself after a reset, so static data goes there.
    // Direct3D 9Ex has no managed pool, which leaves the default pool as the only choice.
    if (usage == StaticBuffer)
        pool = mIsD3D9Ex ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    else if (usage == DynamicBuffer || usage == VolatileBuffer)
        usageFlags = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    buffer->linkToDevice(this);
    // A volatile buffer gets no storage here; its vertices live in a shared pool from
    // createVertexBufferPool. For the other usages the size is vertices times stride: 100 vertices
    // of 24 bytes take 2400 bytes. Without a Direct3D device the buffer object is still returned,
    // with vb unset.
    if (usage != VolatileBuffer && mD3DDevice)
    {
        buffer->mVertexFormat.getDecl();
        D3D9Assert(
            mD3DDevice->CreateVertexBuffer(numVerts * vertexSize, usageFlags, 0, pool, &buffer->vb, nullptr),
            "Failed to allocate VB");
    }
    buffer->mNumVerts = numVerts;
    return buffer;
}

GFXPrimitiveBuffer* GFXD3D9Device::allocPrimitiveBuffer(std::uint32_t numIndices, std::uint32_t numPrimitives,
                                                        GFXBufferUsage usage)
{
    auto* buffer = new GFXD3D9PrimitiveBuffer(this, numIndices, numPrimitives, usage);
    DWORD usageFlags = D3DUSAGE_WRITEONLY;
    if (usage == DynamicBuffer || usage == VolatileBuffer)
        usageFlags |= D3DUSAGE_DYNAMIC;
    const D3DPOOL pool = usage == StaticBuffer && !mIsD3D9Ex ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
    buffer->linkToDevice(this);
    // Volatile indices borrow the one shared index buffer instead of creating their own. Their
    // place in it is mVolatileStart, which drawIndexedPrimitive adds to the start index.
    if (usage == VolatileBuffer)
    {
        buffer->useSharedStorage(mDynamicPB);
    }
    else if (mD3DDevice)
    {
        // Indices are 16 bits wide, hence two bytes each: 300 indices take 600 bytes, and no index
        // can exceed 65535.
        D3D9Assert(mD3DDevice->CreateIndexBuffer(numIndices * 2, usageFlags,
                                                 GFXD3D9IndexFormat[GFXIndexFormat16], pool, &buffer->ib,
                                                 nullptr),
                   "Failed to allocate an index buffer.");
    }
    return buffer;
}

GFXD3D9VertexBuffer* GFXD3D9Device::findVertexBufferPool(const GFXVertexLayout* layout)
{
    // The layout must not be null, as it is copied at once. Pools are matched by description
    // alone, so the vertex size plays no part in the search.
    GFXVertexLayout probe = *layout;
    const String& description = probe.getDescription();
    for (StrongRef<GFXD3D9VertexBuffer>& pool : mVolatileVBList)
        if (pool->mVertexFormat.getDescription() == description)
            return pool;
    return nullptr;
}

// Makes a new pool without looking for an existing one, so findVertexBufferPool has to be asked
// first; with two pools of one description the search would only ever return the older. The list
// holds the reference and the returned pointer is borrowed: releaseDefaultPoolResources empties
// the list, so callers must not keep it across a reset.
GFXD3D9VertexBuffer* GFXD3D9Device::createVertexBufferPool(const GFXVertexLayout* layout,
                                                           std::uint32_t vertexSize)
{
    auto* pool = new GFXD3D9VertexBuffer(this, 0, *layout, vertexSize, VolatileBuffer);
    mVolatileVBList.push_back(pool);
    pool->mVertexFormat.getDecl();
    if (mD3DDevice)
        D3D9Assert(mD3DDevice->CreateVertexBuffer(vertexSize * MaxDynamicVerts,
                                                  D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                                  &pool->vb, nullptr),
                   "Failed to allocate dynamic VB");
    return pool;
}

// Direct3D refuses to reset a device while default-pool resources are alive, so everything of that
// kind has to go here. The device's own objects are released first, then every resource in the
// list releases its own. reacquireDefaultPoolResources is the counterpart.
void GFXD3D9Device::releaseDefaultPoolResources()
{
    // Held-back draws still need the shaders and buffers released below, so they go out first.
    flushDrawBatch();
    // Unbound after every batch's draw: released here, made again on use.
    const auto release = [](auto*& shader)
    {
        if (shader)
            shader->Release();
        shader = nullptr;
    };
    release(mBatchVertexShader);
    release(mBatchColorShader);
    release(mBatchTextureShader);
    release(mBatchAddTextureShader);
    // Lets bindBatchShaders compile again on its next use. Left true, it would find only null
    // shaders and return false from then on.
    mBatchShadersTried = false;
    for (StrongRef<GFXD3D9VertexBuffer>& pool : mVolatileVBList)
    {
        // Released by hand, not left to the clear below: another strong reference may keep the
        // pool object alive, and its vertex buffer would then block the reset. The null keeps it
        // from being released twice.
        if (pool->vb)
            pool->vb->Release();
        pool->vb = nullptr;
    }
    mVolatileVBList.clear();
    // The Direct3D device holds a reference to whatever is set on a stream, so each stream is
    // emptied to let the buffers really go.
    for (std::uint32_t stream = 0; stream < VertexStreamCount; ++stream)
        bindVertexBuffer(nullptr, stream, 0);
    if (mDynamicPB && mDynamicPB->ib)
    {
        mDynamicPB->ib->Release();
        mDynamicPB->ib = nullptr;
    }
    // With no active buffer remembered, the next applyShaderConstBuffer activates against null and
    // so does not rely on register contents that a reset loses.
    mCurrentConstBuffer = nullptr;
    bindPrimitiveBuffer(nullptr);
    // This and mVolatileVB are plain pointers that the draws read for their start offsets. They
    // own nothing, so they must be cleared before the buffers they point to can disappear.
    mCurrentPB = nullptr;
    mVolatileVB = nullptr;
    // Listeners hear of the release first; idle cached textures go at once.
    if (mTextureManager)
        mTextureManager->zombify();
    // The reset makes new surfaces; what holds the old ones lets go here.
    for (IDirect3DSurface9** surface : {&mDepthStencilSurface, &mBackBufferSurface})
    {
        if (*surface)
            (*surface)->Release();
        *surface = nullptr;
    }
    // A bound surface is also referenced by the device itself, so releasing the pointer above is
    // not enough to free it.
    if (mD3DDevice)
        mD3DDevice->SetDepthStencilSurface(nullptr);
    // A reset returns the device to its default states, so what was sent before can no longer be
    // taken as still in force.
    markStateDirty();
    // The next pointer is read after the call, so releaseForReset must leave the resource alive
    // and linked in the list.
    for (GFXResource* walk = getResourceListHead(); walk; walk = walk->getNextResource())
        walk->releaseForReset();
}

void GFXD3D9Device::reacquireDefaultPoolResources()
{
    // The buffer object is made once and kept across resets; only its Direct3D index buffer is
    // released and recreated. Volatile index buffers that share it thus get working storage back
    // without being told.
    if (!mDynamicPB)
        mDynamicPB = new GFXD3D9PrimitiveBuffer(this, 0, 0, DynamicBuffer);
    // 32768 indices of two bytes make a buffer of 65536 bytes. An existing one is kept, so calling
    // this without a release before it does not leak.
    if (mD3DDevice && !mDynamicPB->ib)
        D3D9Assert(mD3DDevice->CreateIndexBuffer(MaxDynamicIndices * 2, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                                 GFXD3D9IndexFormat[GFXIndexFormat16], D3DPOOL_DEFAULT,
                                                 &mDynamicPB->ib, nullptr),
                   "Failed to allocate dynamic IB");
    if (mD3DDevice)
    {
        // Targets that ask for the default depth buffer get the one the
        // reset made, not the one released before it.
        if (mDepthStencilSurface)
            mDepthStencilSurface->Release();
        mDepthStencilSurface = nullptr;
        // The call adds a reference that this class owns, which is why every path that replaces
        // the pointer releases it first.
        D3D9Assert(mD3DDevice->GetDepthStencilSurface(&mDepthStencilSurface),
                   "GFXD3D9Device::reacquireDefaultPoolResources - couldn't grab reference to device's "
                   "depth-stencil surface.");
        if (mBackBufferSurface)
            mBackBufferSurface->Release();
        // The result of GetBackBuffer below is ignored, so the pointer is nulled beforehand: after
        // a failure it reads as null, not as the surface just released.
        mBackBufferSurface = nullptr;
        (void)mD3DDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &mBackBufferSurface);
        (void)mD3DDevice->GetDisplayMode(0, &mDisplayMode);
    }
    // Resources come after the shared index buffer and the device's surfaces, so those are already
    // in place for any resource that needs them while it is recreated.
    for (GFXResource* walk = getResourceListHead(); walk; walk = walk->getNextResource())
        walk->resurrect();
    if (mTextureManager)
        mTextureManager->resurrect();
}

// ---- Declarations and streams ------------------------------------------------------

GFXVertexDecl* GFXD3D9Device::allocVertexDecl(const GFXVertexLayout* layout)
{
    if (!layout)
        return nullptr;
    GFXVertexLayout copy = *layout;
    // The key is folded to lower case, so layouts that differ only in letter case find the same
    // entry. Every lookup and insertion has to use this folded form.
    std::string key = copy.getDescription().c_str();
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (auto found = mVertexDecls.find(key); found != mVertexDecls.end())
        return found->second;

    std::vector<D3DVERTEXELEMENT9> elements;
    // Each stream counts its own offsets from zero. A Float3, a Color and a Float2, all in stream
    // 0, land at 0, 12 and 16; a Float4 after them in stream 1 starts at 0 again.
    std::uint32_t offsets[VertexStreamCount] = {};
    for (std::uint32_t i = 0; i < copy.getElementCount(); ++i)
    {
        const GFXVertexElement& element = copy.getElement(i);
        D3DVERTEXELEMENT9 out{};
        out.Stream = static_cast<std::uint16_t>(element.streamIndex);
        // A stream beyond the device's four gets no running offset of its
        // own; the API refuses the declaration.
        std::uint32_t& offset = offsets[std::min(element.streamIndex, VertexStreamCount - 1)];
        out.Offset = static_cast<std::uint16_t>(offset);
        out.Method = D3DDECLMETHOD_DEFAULT;
        // The range check keeps an unknown type from reading outside the translation table. Such
        // an element is marked unused instead.
        const bool knownType = element.type >= 0 && element.type < GFXDeclType_COUNT;
        out.Type = static_cast<std::uint8_t>(knownType ? GFXD3D9DeclType[element.type] : D3DDECLTYPE_UNUSED);
        if (element.semantic == GFXSemantic::POSITION)
            out.Usage = D3DDECLUSAGE_POSITION;
        else if (element.semantic == GFXSemantic::NORMAL)
            out.Usage = D3DDECLUSAGE_NORMAL;
        else if (element.semantic == GFXSemantic::COLOR)
            out.Usage = D3DDECLUSAGE_COLOR;
        else if (element.semantic == GFXSemantic::TANGENT)
            out.Usage = D3DDECLUSAGE_TANGENT;
        else if (element.semantic == GFXSemantic::BINORMAL)
            out.Usage = D3DDECLUSAGE_BINORMAL;
        else
        {
            // Any semantic not named above becomes a texture coordinate. Only here is the semantic
            // index passed on; the named semantics keep usage index 0 from the zeroed element.
            out.Usage = D3DDECLUSAGE_TEXCOORD;
            out.UsageIndex = static_cast<std::uint8_t>(element.semanticIndex);
        }
        offset += d3d9ElementSize(element.type);
        elements.push_back(out);
    }
    // The end marker Direct3D looks for. CreateVertexDeclaration gets no element count, so without
    // it the call would read past the array.
    elements.push_back(D3DVERTEXELEMENT9{0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0});

    auto* decl = new D3D9VertexDecl();
    if (mD3DDevice)
        D3D9Assert(mD3DDevice->CreateVertexDeclaration(elements.data(), &decl->decl),
                   "GFXD3D9Device::allocVertexDecl - Failed to create vertex declaration!");
    mVertexDecls[key] = decl;
    return decl;
}

void GFXD3D9Device::setVertexDecl(const GFXVertexDecl* decl)
{
    // The cast is unchecked: only declarations made by allocVertexDecl may come here. Null clears
    // the declaration.
    IDirect3DVertexDeclaration9* d3dDecl = decl ? static_cast<const D3D9VertexDecl*>(decl)->decl : nullptr;
    D3D9Assert(mD3DDevice->SetVertexDeclaration(d3dDecl),
               "GFXD3D9Device::setVertexDecl - Failed to set vertex declaration.");
}

void GFXD3D9Device::setVertexStream(std::uint32_t stream, GFXVertexBuffer* buffer)
{
    auto* d3dBuffer = static_cast<GFXD3D9VertexBuffer*>(buffer);
    // A volatile buffer's vertices start somewhere inside a shared pool, and stream 0 handles that
    // differently from the others. Here the buffer is only remembered, and the draws add its start
    // to startVertex. A start of 0 needs no shift, so nothing is remembered then.
    if (stream == 0)
        mVolatileVB = d3dBuffer && d3dBuffer->mVolatileStart != 0 ? d3dBuffer : nullptr;
    const std::uint32_t stride = d3dBuffer ? d3dBuffer->mVertexSize : 0;
    // Streams other than 0 get their shift as a byte offset: a start of 100 with a stride of 32
    // gives 3200. Stream 0 must stay at 0, or its shift would count twice, here and in the draw.
    const std::uint32_t offset = stream == 0 || !d3dBuffer ? 0 : stride * d3dBuffer->mVolatileStart;
    D3D9Assert(
        mD3DDevice->SetStreamSource(stream, d3dBuffer ? d3dBuffer->getStorage() : nullptr, offset, stride),
        "GFXD3D9Device::setVertexStream - Failed to set stream source.");
}

void GFXD3D9Device::setVertexStreamFrequency(std::uint32_t stream, std::uint32_t frequency)
{
    // Zero means no instancing and becomes 1, Direct3D's normal setting. Otherwise stream 0
    // carries the number of instances and the other streams the number of instances drawn per
    // element: 50 on stream 0 and 1 on stream 1 draw the mesh 50 times, with a new stream 1
    // element each time.
    if (frequency == 0)
        frequency = 1;
    else
        frequency |= stream == 0 ? D3DSTREAMSOURCE_INDEXEDDATA : D3DSTREAMSOURCE_INSTANCEDATA;
    D3D9Assert(mD3DDevice->SetStreamSourceFreq(stream, frequency),
               "GFXD3D9Device::setVertexStreamFrequency - Failed to set stream frequency.");
}

void GFXD3D9Device::setIndexBuffer(GFXD3D9PrimitiveBuffer* buffer)
{
    // Remembered so that drawIndexedPrimitive can add the buffer's mVolatileStart. The pointer is
    // not owned.
    mCurrentPB = buffer;
    D3D9Assert(mD3DDevice->SetIndices(buffer ? buffer->getStorage() : nullptr), "Failed to set indices");
}

// ---- Draws, clears, targets -----------------------------------------------------------

void GFXD3D9Device::drawPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    prepareDraw();
    // Checked after prepareDraw, so pending state is handled even when the draw itself is dropped.
    // A dropped draw does not reach countDraw either.
    if (viewportEmpty())
        return;
    // With a volatile start of 100, a draw from vertex 6 really begins at vertex 106 of the pool.
    if (mVolatileVB)
        startVertex += mVolatileVB->mVolatileStart;
    D3D9Assert(mD3DDevice->DrawPrimitive(GFXD3D9PrimType[type], startVertex, primitiveCount),
               "Failed to draw primitives");
    countDraw(primitiveCount);
}

void GFXD3D9Device::drawIndexedPrimitive(GFXPrimType type, std::uint32_t startVertex, std::uint32_t minIndex,
                                         std::uint32_t vertexCount, std::uint32_t startIndex,
                                         std::uint32_t primitiveCount)
{
    prepareDraw();
    if (viewportEmpty())
        return;
    // Direct3D adds this value to every index it reads, so the indices themselves stay relative to
    // the buffer's own first vertex. For the same reason minIndex is passed on unshifted.
    if (mVolatileVB)
        startVertex += mVolatileVB->mVolatileStart;
    if (mCurrentPB)
        startIndex += mCurrentPB->mVolatileStart;
    D3D9Assert(mD3DDevice->DrawIndexedPrimitive(GFXD3D9PrimType[type], static_cast<INT>(startVertex),
                                                minIndex, vertexCount, startIndex, primitiveCount),
               "Failed to draw indexed primitive");
    countDraw(primitiveCount);
}

void GFXD3D9Device::clear(std::uint32_t flags, ColorI color, float z, std::uint32_t stencil)
{
    // Draws held back until now were issued before the clear; sent after it, they would show on
    // top of the cleared target.
    flushDrawBatch();
    // Clear works on the bound target and, given no rectangles, fills the current viewport, so
    // pending changes to both must be applied first.
    _updateRenderTargets();
    if (viewportEmpty())
        return;
    // Packs the colour as alpha, red, green, blue from the highest byte down: alpha 255, red 16,
    // green 32, blue 48 give 0xFF102030.
    const D3DCOLOR packed = (D3DCOLOR{color.alpha} << 24) | (D3DCOLOR{color.red} << 16) |
                            (D3DCOLOR{color.green} << 8) | D3DCOLOR{color.blue};
    // The flags are not translated: bits 1, 2 and 4 must mean colour, depth and stencil, as they
    // do in Direct3D.
    D3D9Assert(mD3DDevice->Clear(0, nullptr, flags & 7, packed, z, stencil),
               "GFXD3D9Device::clear - failed to clear");
}

void GFXD3D9Device::_updateRenderTargets()
{
    // Besides a newly set target, this catches the current one being altered since it was
    // activated, which needs another activation.
    if (mRTDirty || (mCurrentRT && mCurrentRT->hasChangedSinceActivation()))
    {
        // The outgoing target is closed before the new one is activated, and the pointer is
        // cleared so that this happens once per change.
        if (mRTDeactivate)
        {
            mRTDeactivate->deactivate();
            mRTDeactivate = nullptr;
        }
        ++mStats.renderTargetChanges;
        // Has to precede the viewport code below, since Direct3D resets the viewport to the whole
        // surface when render target 0 is set. Without a current target nothing is activated.
        if (mCurrentRT)
            mCurrentRT->activate();
        mRTDirty = false;
    }
    // Direct3D refuses an empty viewport, and would keep drawing into the
    // last one: draws and clears check for it instead.
    if (mViewportDirty && !viewportEmpty())
    {
        const D3DVIEWPORT9 viewport{static_cast<DWORD>(mViewport.point.x),
                                    static_cast<DWORD>(mViewport.point.y),
                                    static_cast<DWORD>(mViewport.extent.x),
                                    static_cast<DWORD>(mViewport.extent.y),
                                    0.0f,
                                    1.0f};
        D3D9Assert(mD3DDevice->SetViewport(&viewport),
                   "GFXD3D9Device::_updateRenderTargets() - Error setting viewport!");
        // An empty viewport never gets here, so the flag stays set until a viewport with a
        // positive size has been sent.
        mViewportDirty = false;
    }
}

void GFXD3D9Device::setClipRect(const RectI& inRect)
{
    const MatrixF& view = getViewMatrix();
    // The corner is moved by the whole view matrix, the extent below without its translation. With
    // a view that shifts by (5, 5), a rectangle at (10, 20) sized 100 by 50 becomes one at (15,
    // 25) of the same size.
    const float fx = view(0, 0) * float(inRect.point.x) + view(0, 1) * float(inRect.point.y) + view(0, 3);
    const float fy = view(1, 0) * float(inRect.point.x) + view(1, 1) * float(inRect.point.y) + view(1, 3);
    const float fw = view(0, 0) * float(inRect.extent.x) + view(0, 1) * float(inRect.extent.y);
    const float fh = view(1, 0) * float(inRect.extent.x) + view(1, 1) * float(inRect.extent.y);
    // Sums of position and size are done in 64 bits, so a large rectangle cannot overflow before
    // it is cut to the target.
    const std::int64_t x = static_cast<std::int64_t>(fx);
    const std::int64_t y = static_cast<std::int64_t>(fy);
    // Without a target the rectangle as given (before the view matrix) bounds
    // itself.
    Point2I bounds = inRect.extent;
    if (mCurrentRT)
        bounds = mCurrentRT->getSize();
    else
        Con::warnLine("GFXDevice::setViewport - invalid render target.");
    // Cutting works on edges, not sizes: x = -10 with width 50 gives left 0 and right 40, so 40
    // pixels remain.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(x + static_cast<std::int64_t>(fw), bounds.x);
    const std::int64_t bottom = std::min<std::int64_t>(y + static_cast<std::int64_t>(fh), bounds.y);
    // A rectangle wholly outside the target clips to nothing.
    mClipRect = RectI(Point2I(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)),
                      Point2I(static_cast<std::int32_t>(std::max<std::int64_t>(right - left, 0)),
                              static_cast<std::int32_t>(std::max<std::int64_t>(bottom - top, 0))));

    MatrixF projection(true);
    // An empty rectangle would divide by zero below, so the projection stays the identity. Draws
    // are dropped anyway while the viewport is empty.
    if (mClipRect.extent.x > 0 && mClipRect.extent.y > 0)
    {
        const float l = float(mClipRect.point.x);
        const float r = float(mClipRect.point.x + mClipRect.extent.x);
        const float t = float(mClipRect.point.y);
        const float b = float(mClipRect.point.y + mClipRect.extent.y);
        // Maps the rectangle's edges to -1 and 1, with y turned over. For 0 to 800 across, the
        // scale is 0.0025 and the offset -1, so x = 0 gives -1 and x = 800 gives 1. For 0 to 600
        // down, y = 0 gives 1 and y = 600 gives -1.
        projection(0, 0) = 2.0f / (r - l);
        projection(1, 1) = 2.0f / (t - b);
        projection(2, 2) = 1.0f;
        projection(0, 3) = (l + r) / (l - r);
        projection(1, 3) = (t + b) / (b - t);
        // Depth comes out as z + 1, so z from -1 to 0 falls in Direct3D's range of 0 to 1.
        projection(2, 3) = 1.0f;
    }
    // The view matrix is left alone: vertices pass through the same view that moved the rectangle
    // above, so both end up in target pixels.
    setProjectionMatrix(projection);
    setWorldMatrix(MatrixF(true));
    setViewport(mClipRect);
    // True only when coordinates given to a draw are target pixels as they stand: there is a
    // target, the rectangle is not empty and the view changes nothing.
    mClipRectSpace = mCurrentRT && mClipRect.extent.x > 0 && mClipRect.extent.y > 0 && view.isIdentity();
}

// ---- Textures, lights, scene ---------------------------------------------------------

void GFXD3D9Device::applyLight(std::uint32_t stage, const DeviceLight& light, bool enabled)
{
    if (!enabled)
    {
        D3D9Assert(mD3DDevice->LightEnable(stage, false),
                   "GFXD3D9Device::applyLight - failed to disable light");
        return;
    }
    D3DLIGHT9 d3dLight{};
    switch (light.kind)
    {
    case DeviceLight::Point:
        d3dLight.Type = D3DLIGHT_POINT;
        break;
    case DeviceLight::Spot:
        d3dLight.Type = D3DLIGHT_SPOT;
        break;
    case DeviceLight::Directional:
        d3dLight.Type = D3DLIGHT_DIRECTIONAL;
        break;
    // An unknown kind leaves the slot as it was, neither set nor switched off.
    default:
        return;
    }
    d3dLight.Diffuse = d3d9ColorValue(light.color);
    d3dLight.Specular = d3d9ColorValue(light.color);
    d3dLight.Ambient = d3d9ColorValue(light.ambient);
    d3dLight.Position = D3DVECTOR{light.position.x, light.position.y, light.position.z};
    d3dLight.Direction = D3DVECTOR{light.direction.x, light.direction.y, light.direction.z};
    d3dLight.Range = light.range;
    d3dLight.Falloff = 1.0f;
    // Brightness falls as 1 / (1 + 0.1 d): at distance 10 half the light is left. Beyond the range
    // Direct3D gives none at all.
    d3dLight.Attenuation0 = 1.0f;
    d3dLight.Attenuation1 = 0.1f;
    d3dLight.Attenuation2 = 0.0f;
    // Both angles are passed on as they are, so they must already be in radians, with the inner
    // cone no wider than the outer.
    d3dLight.Theta = light.innerConeAngle;
    d3dLight.Phi = light.outerConeAngle;
    D3D9Assert(mD3DDevice->SetLight(stage, &d3dLight), "GFXD3D9Device::applyLight - failed to set light");
    D3D9Assert(mD3DDevice->LightEnable(stage, true), "GFXD3D9Device::applyLight - failed to enable light");
}

void GFXD3D9Device::applyGlobalAmbient(const ColorF& color)
{
    // Scales to a byte, dropping the fraction, then clamps: 0.5 gives 127, 1.5 gives 255 and -0.2
    // gives 0. Without the clamp a channel out of range would spill into its neighbours in the
    // packed value.
    auto channel = [](float value) { return D3DCOLOR(std::clamp(static_cast<int>(value * 255.0f), 0, 255)); };
    const D3DCOLOR packed = (channel(color.alpha) << 24) | (channel(color.red) << 16) |
                            (channel(color.green) << 8) | channel(color.blue);
    D3D9Assert(mD3DDevice->SetRenderState(D3DRS_AMBIENT, packed),
               "GFXD3D9Device::applyGlobalAmbient - failed");
}

void GFXD3D9Device::applyLightMaterial(const DeviceLightMaterial& material)
{
    D3DMATERIAL9 d3dMaterial{};
    d3dMaterial.Diffuse = d3d9ColorValue(material.diffuse);
    d3dMaterial.Ambient = d3d9ColorValue(material.ambient);
    d3dMaterial.Specular = d3d9ColorValue(material.specular);
    d3dMaterial.Emissive = d3d9ColorValue(material.emissive);
    d3dMaterial.Power = material.shininess;
    D3D9Assert(mD3DDevice->SetMaterial(&d3dMaterial),
               "GFXD3D9Device::applyLightMaterial - failed to set material");
}

bool GFXD3D9Device::beginSceneInternal()
{
    // The flag takes BeginScene's own result, so a refused scene leaves it false and the caller is
    // told.
    mCanCurrentlyRender =
        D3D9Assert(mD3DDevice->BeginScene(), "GFXD3D9Device::beginSceneInternal - failed to BeginScene");
    return mCanCurrentlyRender;
}

void GFXD3D9Device::endSceneInternal()
{
    mD3DDevice->EndScene();
    mCanCurrentlyRender = false;
}

namespace
{
// The batch shaders. The position is a row vector times the rows of the
// world-view-projection matrix in c0 to c3, as Direct3D multiplies.
const char* const kBatchVertexShader = R"(struct BatchVertex
{
    float4 position : POSITION;
    float4 color : COLOR0;
    float2 texCoord : TEXCOORD0;
};
BatchVertex main(BatchVertex IN, uniform float4 row0 : register(c0), uniform float4 row1 : register(c1),
                 uniform float4 row2 : register(c2), uniform float4 row3 : register(c3))
{
    BatchVertex OUT;
    OUT.position = IN.position.x * row0 + IN.position.y * row1 + IN.position.z * row2 + IN.position.w * row3;
    OUT.color = IN.color;
    OUT.texCoord = IN.texCoord;
    return OUT;
}
)";
const char* const kBatchColorShader = R"(float4 main(float4 color : COLOR0) : COLOR0
{
    return color;
}
)";
const char* const kBatchTextureShader = R"(float4 main(float4 color : COLOR0, float2 texCoord : TEXCOORD0,
            uniform sampler2D image : register(s0)) : COLOR0
{
    return tex2D(image, texCoord) * color;
}
)";
// A stage 0 adding the texture's colour and modulating by its alpha.
const char* const kBatchAddTextureShader = R"(float4 main(float4 color : COLOR0, float2 texCoord : TEXCOORD0,
            uniform sampler2D image : register(s0)) : COLOR0
{
    float4 texel = tex2D(image, texCoord);
    return float4(saturate(color.rgb + texel.rgb), texel.a * color.a);
}
)";

/// The shader's code, or null with an error line.
ID3DXBuffer* compileBatchShader(const char* source, const char* profile)
{
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    const HRESULT hr = D3DXCompileShader(source, static_cast<UINT>(std::strlen(source)), nullptr, nullptr,
                                         "main", profile, 0, &code, &errors, nullptr);
    // The compiler may also return messages with a successful result, so text is logged only on
    // failure while the buffer is released either way. The caller must release the code it
    // receives.
    if (FAILED(hr) && errors)
        Con::errorLine("GFXD3D9Device::bindBatchShaders - %s",
                       static_cast<const char*>(errors->GetBufferPointer()));
    if (errors)
        errors->Release();
    return SUCCEEDED(hr) ? code : nullptr;
}

} // namespace

D3DMATRIX GFXD3D9Device::toD3DMatrix(const MatrixF& matrix)
{
    // Engine matrices multiply column vectors and Direct3D's multiply row vectors, so rows and
    // columns swap: a translation in x at (0, 3) ends up in m[3][0].
    MatrixF transposed;
    matrix.transposeTo(transposed);
    D3DMATRIX out;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out.m[row][column] = transposed[row * 4 + column];
    return out;
}

bool GFXD3D9Device::bindBatchShaders(GenericShadersType type)
{
    if (!mD3DDevice)
        return false;
    if (!mBatchShadersTried)
    {
        // Set before compiling, so a shader that fails is not compiled again for every batch. Only
        // releaseDefaultPoolResources allows another try.
        mBatchShadersTried = true;
        if (ID3DXBuffer* code = compileBatchShader(kBatchVertexShader, "vs_3_0"))
        {
            if (FAILED(mD3DDevice->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()),
                                                      &mBatchVertexShader)))
                mBatchVertexShader = nullptr;
            code->Release();
        }
        const std::pair<const char*, IDirect3DPixelShader9**> pixel[] = {
            {kBatchColorShader, &mBatchColorShader},
            {kBatchTextureShader, &mBatchTextureShader},
            {kBatchAddTextureShader, &mBatchAddTextureShader}};
        // Each pixel shader stands alone: if one fails, its pointer stays null and only its own
        // type is refused below.
        for (const auto& [source, shader] : pixel)
            if (ID3DXBuffer* code = compileBatchShader(source, "ps_3_0"))
            {
                if (FAILED(mD3DDevice->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()),
                                                         shader)))
                    *shader = nullptr;
                code->Release();
            }
    }
    IDirect3DPixelShader9* pixelShader = type == GSColor             ? mBatchColorShader
                                         : type == GSModColorTexture ? mBatchTextureShader
                                         : type == GSAddColorTexture ? mBatchAddTextureShader
                                                                     : nullptr;
    // False tells the caller that nothing was bound and the batch needs another way to be drawn.
    // Types without a batch shader end here as well.
    if (!mBatchVertexShader || !pixelShader)
        return false;
    // Direct3D's world x view x projection for row vectors is the transpose
    // of projection x view x world for the engine's column vectors.
    const D3DMATRIX wvp = toD3DMatrix(getProjectionMatrix() * getViewMatrix() * getWorldMatrix());
    if (FAILED(mD3DDevice->SetVertexShader(mBatchVertexShader)) ||
        FAILED(mD3DDevice->SetPixelShader(pixelShader)) ||
        FAILED(mD3DDevice->SetVertexShaderConstantF(0, &wvp.m[0][0], 4)))
    {
        // Forced, because the vertex shader may already be set while mLastVertShader still names
        // the old one; an unforced call could then skip it.
        unbindShaders(true);
        return false;
    }
    // The shaders were set without going through bindShader, so its record is updated by hand.
    // Otherwise a later bindShader could take its shader for current and leave the batch shader in
    // place.
    mLastVertShader = mBatchVertexShader;
    mLastPixShader = pixelShader;
    // Registers c0 to c3 no longer hold what the active buffer put there.
    mCurrentConstBuffer = nullptr;
    return true;
}

void GFXD3D9Device::bindShader(GFXShader* shader, bool force)
{
    auto* d3dShader = dynamic_cast<GFXD3D9Shader*>(shader);
    if (!d3dShader)
    {
        unbindShaders(force);
        return;
    }
    // Held-back draws were made for the shaders bound now.
    flushDrawBatch();
    IDirect3DVertexShader9* vertex = d3dShader->getVertexShader();
    IDirect3DPixelShader9* pixel = d3dShader->getPixelShader();
    // Setting a shader again is skipped when the record says it is current. Forcing is for when
    // the record may not match the device.
    if (pixel != mLastPixShader || force)
        D3D9Assert(mD3DDevice->SetPixelShader(pixel),
                   "GFXD3D9Device::bindShader - failed to set pixel shader");
    if (vertex != mLastVertShader || force)
        D3D9Assert(mD3DDevice->SetVertexShader(vertex),
                   "GFXD3D9Device::bindShader - failed to set vertex shader");
    mLastVertShader = vertex;
    mLastPixShader = pixel;
}

void GFXD3D9Device::unbindShaders(bool force)
{
    if (mLastPixShader != nullptr || force)
        D3D9Assert(mD3DDevice->SetPixelShader(nullptr),
                   "GFXD3D9Device::unbindShaders - failed to unbind pixel shader");
    if (mLastVertShader != nullptr || force)
        D3D9Assert(mD3DDevice->SetVertexShader(nullptr),
                   "GFXD3D9Device::unbindShaders - failed to unbind vertex shader");
    mLastPixShader = nullptr;
    mLastVertShader = nullptr;
    // The constants were meant for the shaders just removed, so the active constant buffer goes
    // with them.
    setShaderConstBuffer(nullptr);
}

GFXStateBlockRef GFXD3D9Device::buildStateBlock(const GFXStateBlockSpec& spec)
{
    return GFXStateBlockRef(new GFXD3D9StateBlock(spec, mD3DDevice, this));
}

void GFXD3D9Device::applyStateBlock(GFXStateBlock* block, bool force)
{
    auto* d3dBlock = dynamic_cast<GFXD3D9StateBlock*>(block);
    if (!d3dBlock || !mD3DDevice)
        return;
    // The comparison relies on getStateBlock() still returning the block whose states the device
    // holds, so the caller may replace it only after this returns. Forcing passes null, which
    // leaves nothing to compare with.
    d3dBlock->activate(force ? nullptr : dynamic_cast<GFXD3D9StateBlock*>(getStateBlock()));
}

void GFXD3D9Device::applyShaderConstBuffer(GFXShaderConstBuffer* buffer)
{
    auto* d3dBuffer = dynamic_cast<GFXD3D9ShaderConstBuffer*>(buffer);
    if (!d3dBuffer)
    {
        mCurrentConstBuffer = nullptr;
        return;
    }
    // The previous buffer is compared before it is replaced; the strong reference keeps it alive
    // until then, even if its owner has dropped it.
    d3dBuffer->activate(mCurrentConstBuffer.getPointer());
    mCurrentConstBuffer = d3dBuffer;
}

void GFXD3D9Device::applyTexture(std::uint32_t stage, GFXTextureObject* texture)
{
    if (!mD3DDevice)
        return;
    // A null texture, or one of another class, empties the stage, so the texture bound before does
    // not stay in use.
    if (auto* d3dTexture = dynamic_cast<GFXD3D9TextureObject*>(texture))
        D3D9Assert(mD3DDevice->SetTexture(stage, d3dTexture->getTex()),
                   "Failed to set texture to valid value!");
    else
        D3D9Assert(mD3DDevice->SetTexture(stage, nullptr), "Failed to set texture to null!");
}
