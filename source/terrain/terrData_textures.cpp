// TerrainBlock's textures on the client: the diffuse textures of its
// materials, the layer texture the cell shaders blend layers with, and the
// base texture of distant terrain, rendered from both by the script's
// "TerrainBlendShader" and optionally cached beside the terrain file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/sim/sim.h"
#include "core/stream/fileStream.h"
#include "core/stream/safeFileWrite.h"
#include "gfx/bitmap/ddsFile.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxCardProfiler.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexBuffer.h"
#include "gfx/gfxVertexLayout.h"
#include "materials/shaderData.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "terrain/terrData.h"
#include "terrain/terrMaterial.h"

// Texels hold layer ids, one for each sample of the terrain, so the texture may be neither resized
// nor averaged: a blend of ids 2 and 4 would name layer 3. It is dynamic because
// _updateLayerTexture locks and rewrites it.
GFXTexProfile TerrainLayerTexProfile("TerrainLayerTexProfile", GFXTexProfile::DiffuseMap,
                                     GFXTexProfile::KeepSize | GFXTexProfile::NoMips |
                                         GFXTexProfile::Dynamic);

namespace
{
/// The base-texture quad's vertex.
struct TerrainBlendVertex
{
    // The order and types must match terrainBlendLayout: three floats of position, then two of
    // texture coordinate.
    Point3F point;
    Point2F texCoord;
};

GFXVertexLayout* terrainBlendLayout()
{
    // Made at the first call and shared from then on; it is not freed here.
    static GFXVertexLayout* sLayout = []
    {
        auto* layout = new GFXVertexLayout;
        layout->addElement(GFXSemantic::POSITION, GFXDeclType_Float3, 0);
        layout->addElement(GFXSemantic::TEXCOORD, GFXDeclType_Float2, 0);
        return layout;
    }();
    return sLayout;
}

/// Target, depth and stencil.
constexpr std::uint32_t kTerrainClearAll = 7;

/// The card's largest texture side; 1024 when its profile does not say.
std::uint32_t baseTexMaxSize()
{
    std::uint32_t size = 1024;
    if (GFXDevice* device = GFXDevice::get())
        if (GFXCardProfiler* profiler = device->getCardProfiler())
            size = profiler->queryProfile("maxTextureSize", 1024);
    // A profile that answers 0 is treated like one that does not answer, so the size stays usable
    // as a divisor.
    return size ? size : 1024;
}

/// The next power of two at or above size; 4 for 0.
std::uint32_t baseTexRequestedSize(std::int32_t size)
{
    if (size <= 0)
        return 4;
    std::uint32_t power = 1;
    // 600 gives 1024, while 512 stays 512. The largest positive input gives 2147483648, which
    // still fits the unsigned type.
    while (power < static_cast<std::uint32_t>(size))
        power <<= 1;
    return power;
}
} // namespace

// ---- Material textures -------------------------------------------------------

void TerrainBlock::_updateMaterials()
{
    TerrainFile* file = getFile();
    if (!file)
        return;
    // The textures run parallel to the materials, and the index is also the layer id given to the
    // shader. A material without a diffuse map therefore keeps an empty place, so that those after
    // it are not renumbered.
    const std::uint32_t count = file->mMaterials.size();
    while (mBaseTextures.size() > count)
        mBaseTextures.pop_back();
    while (mBaseTextures.size() < count)
        mBaseTextures.push_back(GFXTexHandle());
    // Counted afresh each time, so that removing the farthest material shortens the reach. A
    // distance counts only if its map is set: a detail map at 50 and a macro distance of 300
    // without a map give 50.
    mMaxDetailDistance = 0.0f;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const TerrainMaterial* material = file->mMaterials[i];
        if (!material || material->getDiffuseMap().isEmpty())
            mBaseTextures[i].free();
        else
            (void)mBaseTextures[i].setFromFile(material->getDiffuseMap(), &GFXDefaultStaticDiffuseProfile,
                                               String("TerrainBlock::_updateMaterials() - DiffuseMap"));
        if (!material)
            continue;
        if (!material->getDetailMap().isEmpty())
            mMaxDetailDistance = std::max(mMaxDetailDistance, material->getDetailDistance());
        if (!material->getMacroMap().isEmpty())
            mMaxDetailDistance = std::max(mMaxDetailDistance, material->getMacroDistance());
    }
    // The cell materials were made for the former set of materials; the next draw makes them
    // again. The base material goes too, which is why submitCells creates it only after this call.
    releaseCellMaterials();
}

// ---- Layer texture -------------------------------------------------------------

void TerrainBlock::_updateLayerTexture()
{
    TerrainFile* file = getFile();
    if (!file || !GFXDevice::get())
        return;
    const std::uint32_t size = file->getSize();
    // The texture is reused while the terrain keeps its size, and replaced when another file
    // brings a different one.
    if (!mLayerTex || std::uint32_t(mLayerTex->getWidth()) != size ||
        std::uint32_t(mLayerTex->getHeight()) != size)
    {
        mLayerTex.free();
        (void)mLayerTex.allocate(size, size, GFXFormatB8G8R8A8, &TerrainLayerTexProfile,
                                 String("TerrainBlock::_updateLayerTexture()"));
    }
    // The loops below write size rows of size texels, so a texture of any other size cannot be
    // filled.
    if (mLayerTex &&
        (std::uint32_t(mLayerTex->getWidth()) != size || std::uint32_t(mLayerTex->getHeight()) != size))
    {
        Con::errorLine(
            "ERROR: TerrainBlock::_updateLayerTexture - The texture size doesn't match the requested size!");
        return;
    }
    if (!mLayerTex)
    {
        Con::errorLine("ERROR: TerrainBlock::_updateLayerTexture - mLayerTex is null!");
        return;
    }
    GFXTextureObject::LockedRect* locked = mLayerTex->lock(0);
    if (!locked)
    {
        // The null device's textures hold no pixels by design.
        if (GFXDevice::devicePresent())
            Con::errorLine("TerrainBlock::_updateLayerTexture - GFXLockedRect is null!");
        mLayerTex->unlock(0);
        return;
    }
    if (!locked->bits)
    {
        Con::errorLine("TerrainBlock::_updateLayerTexture - GFXLockedRect's bits are null!");
        mLayerTex->unlock(0);
        return;
    }
    // Each texel holds the ids of its point, the next point in memory (the
    // first of the next row for the last of a row), the point one row on and
    // the one after that; past the map's end the point's own id.
    const std::vector<std::uint8_t>& layers = file->mLayerMap;
    // In a 4 by 4 map count is 16. Point 3, the last of its row, gets the ids of points 3, 4, 7
    // and 8. Point 13, in the last row, gets those of 13 and 14 and then its own twice, as 17 and
    // 18 lie past the end.
    const std::size_t count = std::size_t(size) * size;
    const auto at = [&](std::size_t j, std::size_t offset)
    { return j + offset < count ? layers[j + offset] : layers[j]; };
    for (std::uint32_t y = 0; y < size; ++y)
    {
        // Rows are placed by the pitch, since a locked row may be longer than its 4 * size bytes
        // of texels.
        std::uint8_t* row = locked->bits + std::size_t(y) * std::size_t(locked->pitch);
        for (std::uint32_t x = 0; x < size; ++x)
        {
            const std::size_t j = std::size_t(y) * size + x;
            std::uint8_t* texel = row + 4 * std::size_t(x);
            texel[0] = layers[j];
            texel[1] = at(j, 1);
            texel[2] = at(j, size);
            texel[3] = at(j, std::size_t(size) + 1);
        }
    }
    mLayerTex->unlock(0);
}

// ---- Base texture ----------------------------------------------------------------

bool TerrainBlock::initBlendShader()
{
    // A finished set-up is kept for good. A failed one is tried again at the next call, as the
    // script may define the shader later, but only the first failure is reported.
    if (mBlendShader)
        return true;
    auto* shaderData = dynamic_cast<ShaderData*>(Sim::lookupObject("TerrainBlendShader"));
    if (!shaderData)
    {
        if (!mBlendShaderFailureSaid)
            Con::errorLine(
                "TerrainBlock::initBlendShader - no ShaderData named \"TerrainBlendShader\"; the terrain "
                "has no base texture.");
        mBlendShaderFailureSaid = true;
        return false;
    }
    GFXShader* shader = shaderData->getShader();
    StrongRef<GFXShaderConstBuffer> consts = shader ? shader->allocConstBuffer() : nullptr;
    GFXDevice* device = GFXDevice::get();
    // Each step needs the one before it, so a missing shader leaves the constants and the target
    // null too, and one test below covers all three.
    StrongRef<GFXTextureTarget> target = device && consts ? device->allocTextureTarget() : nullptr;
    if (!shader || !consts || !target)
    {
        // The null device makes no shaders by design: nothing to report there.
        if (GFXDevice::devicePresent() && !mBlendShaderFailureSaid)
        {
            mBlendShaderFailureSaid = true;
            Con::errorLine(
                "TerrainBlock::initBlendShader - \"TerrainBlendShader\" gives no shader; the terrain has no "
                "base texture.");
        }
        return false;
    }
    // The members are set only when all three objects exist, so a non-null mBlendShader also
    // vouches for the buffer and the target.
    mBlendShader = shader;
    mBlendConsts = consts;
    mBlendTarget = target;
    mBlendTexScaleConst = shader->getShaderConstHandle(String("$texScale"));
    mBlendTexIdConst = shader->getShaderConstHandle(String("$texId"));
    mBlendLayerSizeConst = shader->getShaderConstHandle(String("$layerSize"));

    GFXStateBlockSpec spec;
    // Each material is drawn over the whole square and added in proportion to its alpha. From
    // black, alphas of 0.25 and 0.75 at one point give 0.25 of the first colour plus 0.75 of the
    // second.
    spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendOne);
    spec.blendOp = GFXBlendOpAdd;
    // Alpha is not written, so the target keeps the 255 it was cleared to.
    spec.setChannelWrites(true, true, true, false);
    spec.setCulling(GFXCullNone);
    spec.setDepth(false, false);
    spec.samplersDefined = true;
    // Sampler 0 reads the layer texture by point, since a mix of neighbouring ids would name a
    // layer that is not there.
    spec.samplers[0] = GFXSamplerStateSpec::clampPointModulate();
    spec.samplers[0].addressModeW = GFXAddressClamp;
    // Sampler 1 reads a diffuse texture, which repeats across the terrain and so has to wrap.
    spec.samplers[1] = GFXSamplerStateSpec::wrapLinearModulate();
    spec.samplers[1].addressModeW = GFXAddressWrap;
    mBlendState = device->acquireStateBlock(spec);
    return true;
}

void TerrainBlock::updateBaseTexture(bool writeToCache)
{
    GFXDevice* device = GFXDevice::get();
    TerrainFile* file = getFile();
    if (!device || !file || !initBlendShader())
        return;

    // A call during a frame uses the open scene. Otherwise the method opens its own and must close
    // it on each way out from here on.
    const bool ownScene = !device->canCurrentlyRender();
    if (ownScene && !device->beginScene())
        return;

    // The requested size is rounded up first and then held to the card's limit: 600 becomes 1024
    // unless the card allows less.
    const std::uint32_t size = std::min(baseTexRequestedSize(mBaseTexSize), baseTexMaxSize());
    const float offset = device->texelCenterOffset();
    // Clip space is 2 wide, so a texel spans 2 / size. With an offset of 0.5 and a size of 1024
    // the quad moves by about 0.00098, left and up, to line texels up with pixels.
    const float o = 2.0f * offset / float(size);
    const float t = 2.0f * offset / float(size);
    GFXVertexBufferRef quad;
    quad.set(device, 4, terrainBlendLayout(), sizeof(TerrainBlendVertex), VolatileBuffer);
    if (auto* vertices = quad.isNull() ? nullptr : static_cast<TerrainBlendVertex*>(quad->lock(0, 4)))
    {
        // The corners go round the square from the lower left, as the triangle fan needs. The
        // texture's v runs downwards, against the y of clip space.
        vertices[0] = {Point3F(-1.0f - o, -1.0f + t, 0.0f), Point2F(0.0f, 1.0f)};
        vertices[1] = {Point3F(-1.0f - o, 1.0f + t, 0.0f), Point2F(0.0f, 0.0f)};
        vertices[2] = {Point3F(1.0f - o, 1.0f + t, 0.0f), Point2F(1.0f, 0.0f)};
        vertices[3] = {Point3F(1.0f - o, -1.0f + t, 0.0f), Point2F(1.0f, 1.0f)};
        quad->unlock();
    }

    // The present base texture is drawn into again if it is a render target of the right format
    // and size. Otherwise a new one is made, and mBaseTex keeps the old one until the render is
    // done, so an early return loses nothing.
    GFXTexHandle target = mBaseTex;
    if (!target || !target->getProfile() || !target->getProfile()->isRenderTarget() ||
        target->getFormat() != GFXFormatR8G8B8A8 || std::uint32_t(target->getWidth()) != size ||
        std::uint32_t(target->getHeight()) != size)
    {
        target = GFXTexHandle();
        (void)target.allocate(size, size, GFXFormatR8G8B8A8, &GFXDefaultRenderTargetProfile,
                              String("TerrainBlock::updateBaseTexture()"));
    }
    if (!target || quad.isNull())
    {
        if (ownScene)
            device->endScene();
        return;
    }

    // The caller may be in the middle of its own pass; the matching pop below gives it its render
    // target back.
    device->pushActiveRenderTarget();
    device->bindShader(mBlendShader);
    device->setShaderConstBuffer(mBlendConsts);
    device->setStateBlock(mBlendState);
    mBlendTarget->attachTexture(GFXTextureTarget::Color0, target.getPointer());
    device->setActiveRenderTarget(mBlendTarget);
    // Black is the zero that the additive passes start from.
    device->clear(kTerrainClearAll, ColorI(0, 0, 0, 255), 1.0f, 0);
    device->bindTexture(0, mLayerTex.getPointer());
    mBlendConsts->set(mBlendLayerSizeConst, mLayerTex ? float(mLayerTex->getWidth()) : 0.0f);

    // The side of the terrain in world units, from which the number of repeats follows: 256
    // samples at a square size of 2 make 512, and a diffuse size of 16 gives 32 repeats.
    const float width = float(file->getSize()) * mSquareSize;
    for (std::uint32_t i = 0; i < mBaseTextures.size(); ++i)
    {
        // Skipped without closing the gap: i is sent to the shader as the id to look for in the
        // layer texture.
        if (!mBaseTextures[i])
            continue;
        const TerrainMaterial* material = i < file->mMaterials.size() ? file->mMaterials[i] : nullptr;
        const float diffuseSize = material ? material->getDiffuseSize() : 0.0f;
        // A missing material or a size near zero gives one repeat over the whole terrain instead
        // of a division by zero.
        const float texScale = std::fabs(diffuseSize) < 1e-6f ? 1.0f : width / diffuseSize;
        device->bindTexture(1, mBaseTextures[i].getPointer());
        mBlendConsts->set(mBlendTexScaleConst, Point2F(texScale, -texScale));
        mBlendConsts->set(mBlendTexIdConst, float(i));
        device->bindVertexBuffer(quad);
        device->drawPrimitive(GFXTriangleFan, 0, 2);
    }

    // The render is resolved before the texture is detached, and detached before the cells sample
    // it as the base texture.
    mBlendTarget->resolve();
    mBlendTarget->attachTexture(GFXTextureTarget::Color0, nullptr);
    device->bindTexture(0, nullptr);
    device->bindTexture(1, nullptr);
    device->unbindShaders();
    device->setShaderConstBuffer(nullptr);
    device->bindVertexBuffer(nullptr);
    device->popActiveRenderTarget();

    // Done while target still holds the fresh render; a format of NONE means that no cache is
    // kept.
    if (writeToCache && mBaseTexFormat != NONE)
        (void)writeBaseTexCache(target.getPointer(), size);
    // The fresh render is shown whether or not it reached the cache: a stale
    // cache never hides an edit.
    mBaseTex = target;

    if (ownScene)
        device->endScene();
}

// Returns true only if the image was written and the file committed.
bool TerrainBlock::writeBaseTexCache(GFXTextureObject* texture, std::uint32_t size)
{
    const String path = _getBaseTexCacheFileName();
    // An unwritable cache folder is skipped quietly; a cache is replaced
    // whole or not at all.
    SafeFileWrite file(path);
    file.setQuiet(true);
    if (!file.open())
        return false;
    FileStream* stream = &file.stream();
    bool written = false;
    if (mBaseTexFormat == DDS)
    {
        // The mip chain is built before compression, so the smaller levels are reduced from the
        // uncompressed pixels.
        GBitmap bitmap(size, size, false, GFXFormatR8G8B8A8);
        if (texture->copyToBitmap(&bitmap))
        {
            bitmap.buildMipChain();
            std::unique_ptr<DDSFile> dds(DDSFile::fromBitmap(&bitmap));
            // The chain stops at the first step that fails, and written then stays false.
            written = dds && dds->compressToDXT(GFXFormatDXT1) && dds->write(*stream);
        }
    }
    else
    {
        // Any format other than DDS and PNG is written as jpg; NONE does not get here, as
        // updateBaseTexture tests for it. The bitmap has no alpha channel, which the render leaves
        // constant anyway.
        const String extension(mBaseTexFormat == PNG ? "png" : "jpg");
        GBitmap bitmap(std::uint32_t(texture->getWidth()), std::uint32_t(texture->getHeight()), false,
                       GFXFormatR8G8B8);
        if (texture->copyToBitmap(&bitmap))
        {
            if (!GBitmap::findFormatRegistration(extension))
                Con::errorLine("[GBitmap::writeBitmap] unable to find registration for extension [%s]",
                               extension.c_str());
            else
                written = bitmap.writeBitmap(extension, *stream);
        }
    }
    // The commit comes last and only after a complete write, so a half-written stream does not
    // replace the former cache.
    return written && file.commit();
}
