// The null device, its scratch-memory resources and its adapter.
#include "gfx/Null/gfxNullDevice.h"

#include <cstring>

#include "console/console.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxFence.h"
#include "gfx/gfxInit.h"
#include "gfx/screenShot.h"

namespace
{
// Stands in for a graphics API: an adapter is registered during static initialisation, its
// delegate leads to createInstance, and the device made there hands out resources that need no
// GPU. Vertex and index buffers keep nothing: what is written under a lock is gone at unlock.
// Textures do keep an image, an RGB bitmap made by the texture manager, which copyToBitmap can
// read back.
const String kNullRendererName = "GFX Null Device Renderer";

// The null adapter is offered next to every other back end's.
const GFXInit::BackendRegistration gNullDeviceRegistration(&GFXNullDevice::enumerateAdapters, 0.5f);
} // namespace

const String& GFXNullCardProfiler::getRendererString() const
{
    return kNullRendererName;
}

void GFXNullCardProfiler::init()
{
    mCardDescription = "GFX Null Device Card";
    mChipSet = "NULL Device";
    mVersionString = "0";
    initShared();
}

// Callers that ignore the result still find autoMips cleared.
bool GFXNullCardProfiler::queryFormat(GFXFormat, const GFXTexProfile*, bool& autoMips)
{
    autoMips = false;
    return false;
}

// The range is half open: lock(0, 4) on a buffer of four 32-byte vertices gives 128 zeroed bytes,
// and lastVertex may equal the vertex count. The pointer stands for firstVertex, not for the start
// of the buffer. A further lock before unlock frees the earlier memory.
void* GFXNullVertexBuffer::lock(std::uint32_t firstVertex, std::uint32_t lastVertex)
{
    if (lastVertex < firstVertex || lastVertex > mNumVerts)
    {
        Con::errorLine("GFXNullVertexBuffer::lock - vertices %u to %u outside a buffer of %u", firstVertex,
                       lastVertex, mNumVerts);
        return nullptr;
    }
    const std::size_t bytes = std::size_t{lastVertex - firstVertex} * mVertexSize;
    // An empty range gets one byte, so that null is left to mean a refused range.
    mScratch.reset(new std::uint8_t[bytes ? bytes : 1]());
    return mScratch.get();
}

void GFXNullVertexBuffer::unlock()
{
    mScratch.reset();
}

// The same half-open range, counted in 16-bit indices: lock(6, 12) gives six zeroed ones, the
// first standing for index 6.
std::uint16_t* GFXNullPrimitiveBuffer::lock(std::uint32_t firstIndex, std::uint32_t lastIndex)
{
    if (lastIndex < firstIndex || lastIndex > mIndexCount)
    {
        Con::errorLine("GFXNullPrimitiveBuffer::lock - indices %u to %u outside a buffer of %u", firstIndex,
                       lastIndex, mIndexCount);
        return nullptr;
    }
    const std::size_t count = lastIndex - firstIndex;
    mScratch.reset(new std::uint16_t[count ? count : 1]());
    return mScratch.get();
}

void GFXNullPrimitiveBuffer::unlock()
{
    mScratch.reset();
}

GFXNullDevice::GFXNullDevice()
{
    mTextureManager = new GFXNullTextureManager();
    // Reads no back buffer: a screenshot request stays pending.
    mScreenShot = new ScreenShot();
    ScreenShot::install(mScreenShot);
    // Made here as well as in initDevice, so that the device has a profiler before that call.
    mCardProfiler = new GFXNullCardProfiler();
    mCardProfiler->init();
}

GFXNullDevice::~GFXNullDevice()
{
    ScreenShot::uninstall(mScreenShot);
}

void GFXNullDevice::enumerateAdapters(Vector<GFXAdapter*>& adapters)
{
    GFXAdapter* adapter = new GFXAdapter();
    adapter->setName("GFX Null Device");
    adapter->setOutputName("");
    adapter->mType = NullDevice;
    adapter->mIndex = 0;
    adapter->mShaderModel = 0.0f;
    adapter->mCreateDeviceInstanceDelegate = &GFXNullDevice::createInstance;
    GFXVideoMode mode;
    mode.resolution = Point2I(800, 600);
    mode.bitDepth = 32;
    mode.refreshRate = 60;
    mode.fullScreen = false;
    mode.wideScreen = false;
    mode.antialiasLevel = 0;
    adapter->mAvailableModes.push_back(mode);
    adapters.push_back(adapter);
}

// The index is ignored, since enumerateAdapters offers a single adapter.
GFXDevice* GFXNullDevice::createInstance(std::uint32_t)
{
    return new GFXNullDevice();
}

void GFXNullDevice::initDevice(const GFXVideoMode&, PlatformWindow*)
{
    // The constructor's profiler is freed first, or it would leak.
    delete mCardProfiler;
    mCardProfiler = new GFXNullCardProfiler();
    mCardProfiler->init();
}

GFXVertexBuffer* GFXNullDevice::allocVertexBuffer(std::uint32_t numVerts, const GFXVertexLayout* layout,
                                                  std::uint32_t vertexSize, GFXBufferUsage usage)
{
    // A null layout becomes an empty one instead of being dereferenced.
    return new GFXNullVertexBuffer(this, numVerts, layout ? *layout : GFXVertexLayout(), vertexSize, usage);
}

GFXPrimitiveBuffer* GFXNullDevice::allocPrimitiveBuffer(std::uint32_t numIndices, std::uint32_t numPrimitives,
                                                        GFXBufferUsage usage)
{
    return new GFXNullPrimitiveBuffer(this, numIndices, numPrimitives, usage);
}

GFXStateBlockRef GFXNullDevice::buildStateBlock(const GFXStateBlockSpec&)
{
    return GFXStateBlockRef(new GFXNullStateBlock());
}

GFXFence* GFXNullDevice::createFence()
{
    // Linked, so that a fence outliving the device knows it is gone.
    auto* fence = new GFXGeneralFence(this);
    fence->linkToDevice(this);
    return fence;
}

// The texture's backing image is copied out rather than the copy refused:
// what reads a texture back (a screenshot of a headless run, the colour a
// picker reads from its frame) would otherwise fail on this device with
// nothing wrong, and a screenshot be reported as taken with no file.
bool GFXNullTextureObject::copyToBitmap(GBitmap* bitmap)
{
    const GBitmap* image = getBitmap();
    if (!bitmap || !image)
        return false;
    // Both formats must pass before a pixel is written, so a refused copy leaves the destination
    // as it was.
    for (const GFXFormat format : {image->getFormat(), bitmap->getFormat()})
        if (format != GFXFormatR8G8B8 && format != GFXFormatR8G8B8A8)
            return false;
    const std::uint32_t width = image->getWidth();
    const std::uint32_t height = image->getHeight();
    // A larger destination gets the image at its top left and keeps its other pixels.
    if (bitmap->getWidth() < width || bitmap->getHeight() < height)
        return false;
    if (image->getFormat() == bitmap->getFormat())
    {
        // One layout on both sides: whole rows at once (a frame read back
        // for one pixel is copied in full).
        if (width == 0 || !image->getBits() || !bitmap->getBits())
            return true;
        // Counted from the image, not from the destination, whose rows may be longer: a 100-pixel
        // RGB row copies 300 bytes even into a 128-pixel one.
        const std::size_t rowBytes = std::size_t(width) * image->getBytesPerPixel();
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(bitmap->getAddress(0, std::int32_t(y)), image->getAddress(0, std::int32_t(y)),
                        rowBytes);
        return true;
    }
    // The two formats differ here, so pixels go through ColorI one at a time.
    ColorI pixel;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            if (image->getPixel(x, y, pixel))
                (void)bitmap->setPixel(x, y, pixel);
    return true;
}

// The size comes height first but is stored width first: height 64 and width 128 give a 128 x 64
// bitmap. The requested format, mip count and antialiasing level are ignored.
GFXTextureObject* GFXNullTextureManager::createTextureObject(std::uint32_t height, std::uint32_t width,
                                                             std::uint32_t depth, GFXFormat, GFXTexProfile* profile,
                                                             std::uint32_t, bool, std::int32_t,
                                                             GFXTextureObject* existing)
{
    GFXTextureObject* texture = existing;
    if (!texture)
    {
        texture = new GFXNullTextureObject(GFXDevice::get(), profile);
        texture->mFormat = GFXFormatR8G8B8;
        texture->mMipLevels = 1;
        texture->linkToDevice(GFXDevice::get());
    }
    // An existing texture gets a fresh image: its old pixels are lost, and pointers to the old
    // bitmap go stale.
    delete texture->mBitmap;
    texture->mBitmap = new GBitmap(width, height, false, GFXFormatR8G8B8);
    texture->mTextureSize = Point3I(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                    static_cast<std::int32_t>(depth));
    return texture;
}
