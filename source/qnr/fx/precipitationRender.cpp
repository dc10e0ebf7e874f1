// Drawing of the precipitation: the atlas tables, the shared buffers, the
// textures and shaders, and the batched quads of drops and splashes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxTextureProfile.h"
#include "gfx/gfxVertexLayout.h"
#include "lighting/lightManager.h"
#include "materials/shaderData.h"
#include "qnr/fx/particleEmitter.h"
#include "qnr/fx/precipitation.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/shapes/shapeBase.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// One corner as the vertex layout holds it: position, then atlas corner.
struct PrecipVertex
{
    Point3F point;
    Point2F texCoord;
};
// Three floats for the position and two for the texture corner. buildRenderTables passes this size
// as the stride beside the position-and-texture layout, so a field added here must be matched
// there.
static_assert(sizeof(PrecipVertex) == 20, "the position and texture-coordinate layout is 20 bytes");

/// Point3F::normalize in line: the per-drop corners call it three times.
inline void precipNormalize(Point3F& p)
{
    const float squared = p.x * p.x + p.y * p.y + p.z * p.z;
    // A zero vector has no direction, so it becomes straight up instead of dividing by zero.
    // renderDrops relies on this when a drop falls exactly along the line of sight and the cross
    // product vanishes.
    if (squared == 0.0f)
    {
        p = Point3F(0.0f, 0.0f, 1.0f);
        return;
    }
    p *= 1.0f / std::sqrt(squared);
}

/// Fills quads into the locked vertex buffer and draws each full batch.
class PrecipQuadWriter
{
public:
    PrecipQuadWriter(GFXDevice* device, GFXVertexBuffer* buffer) : mDevice(device), mBuffer(buffer) {}

    /// False when the buffer would not lock.
    bool begin()
    {
        // Locks the whole buffer, and each batch starts again at vertex 0. That is why one fixed
        // index buffer serves every batch.
        mVertices = static_cast<PrecipVertex*>(mBuffer->lock(0, mBuffer->mNumVerts));
        mCount = 0;
        return mVertices != nullptr;
    }
    /// False when the next batch would not lock.
    bool quad(const Point3F& p, const Point3F& a, const Point3F& b, const Point2F* corners)
    {
        // Needs a begin() that returned true. With a = up + right and b = up - right, the corners
        // run upper left, upper right, lower right, lower left, the same order as the texture
        // corners from buildTexCoords and the one the index pattern expects.
        PrecipVertex* v = mVertices + mCount;
        v[0] = {p + b, corners[0]};
        v[1] = {p + a, corners[1]};
        v[2] = {p - b, corners[2]};
        v[3] = {p - a, corners[3]};
        mCount += 4;
        // Checked after writing, so the next quad always has room. A buffer of 400 vertices is
        // drawn once it holds 396, which is 99 quads; a buffer of 4 is drawn after each quad.
        if (mCount + 4 >= mBuffer->mNumVerts)
        {
            flush();
            // When this lock fails the buffer is already unlocked and the batch drawn, so the
            // caller must stop and must not flush again.
            return begin();
        }
        return true;
    }
    /// Draws what the batch holds.
    void flush()
    {
        // The unlock comes before the draw, and happens even for an empty batch, so every
        // successful begin() is paired with one unlock.
        mBuffer->unlock();
        // Four vertices make two triangles, hence half the vertex count: 12 vertices are 3 quads
        // and 6 triangles.
        if (mCount > 0)
            mDevice->drawIndexedPrimitive(GFXTriangleList, 0, 0, mCount, 0, mCount / 2);
        mCount = 0;
    }

private:
    GFXDevice* mDevice;
    GFXVertexBuffer* mBuffer;
    PrecipVertex* mVertices = nullptr;
    std::uint32_t mCount = 0;
};

// Sets only the constants the shader really has: a handle that is null or not valid is passed
// over, and a slot without a constant buffer is left alone. The tint goes in as three components,
// without its alpha.
void setPrecipShaderConstants(StrongRef<GFXShaderConstBuffer>& buffer, GFXShaderConstHandle* modelView,
                              GFXShaderConstHandle* fadeStartEnd, GFXShaderConstHandle* cameraPos,
                              GFXShaderConstHandle* ambient, const MatrixF& mvp, const Point2F& fade,
                              const Point3F& camera, const ColorF& tint)
{
    GFXShaderConstBuffer* constants = buffer.getPointer();
    if (!constants)
        return;
    if (modelView && modelView->isValid())
        constants->set(modelView, mvp, GFXSCT_Float4x4);
    if (fadeStartEnd && fadeStartEnd->isValid())
        constants->set(fadeStartEnd, fade);
    if (cameraPos && cameraPos->isValid())
        constants->set(cameraPos, camera);
    if (ambient && ambient->isValid())
        constants->set(ambient, Point3F(tint.red, tint.green, tint.blue));
}
} // namespace

void Precipitation::buildTexCoords(std::vector<Point2F>& table, std::int32_t perSide)
{
    table.clear();
    // A side outside the range leaves the table empty, and renderDrops then draws no quads from
    // it. The upper limit also keeps the product below small: 256 x 256 x 4 is 262144.
    if (perSide < 1 || perSide > PrecipitationData::MaxPerSide)
        return;
    const auto n = static_cast<float>(perSide);
    table.reserve(static_cast<std::size_t>(perSide * perSide * 4));
    for (std::int32_t row = 0; row < perSide; ++row)
        for (std::int32_t column = 0; column < perSide; ++column)
        {
            // Entries run row by row. With 2 per side, entry 1 is row 0, column 1, and covers u
            // 0.5 to 1 and v 0 to 0.5.
            const float u0 = static_cast<float>(column) / n;
            const float u1 = static_cast<float>(column + 1) / n;
            const float v0 = static_cast<float>(row) / n;
            const float v1 = static_cast<float>(row + 1) / n;
            table.insert(table.end(), {Point2F(u0, v0), Point2F(u1, v0), Point2F(u1, v1), Point2F(u0, v1)});
        }
}

void Precipitation::buildRenderTables()
{
    mDropTexCoords.clear();
    mSplashTexCoords.clear();
    // Zero is what prepareRender reads as nothing to draw, so it stays zero when there is no
    // datablock or no device.
    mDropsPerBatch = 0;
    if (!mPrecipData)
        return;
    buildTexCoords(mDropTexCoords, mPrecipData->dropsPerSide);
    buildTexCoords(mSplashTexCoords, mPrecipData->splashesPerSide);

    GFXDevice* device = GFXDevice::get();
    if (!device)
        return;
    const std::uint32_t maxQuads = device->maxDynamicVertices() / 4 - 1;
    // This sizes one batch, not the pool: a pool larger than this is drawn in several batches, and
    // splashes use the same buffers. A device limit of 65536 vertices allows 16383 quads, whose
    // highest index, 65531, still fits the 16-bit indices.
    mDropsPerBatch = std::min(maxQuads, static_cast<std::uint32_t>(numDrops));
    if (mDropsPerBatch == 0)
        return;
    mVertexBuffer.set(device, mDropsPerBatch * 4, GFXVertexLayout::getPosTexVertex(), sizeof(PrecipVertex),
                      VolatileBuffer);
    mIndexBuffer.set(device, mDropsPerBatch * 6, 0, StaticBuffer, "");
    std::uint16_t* indices = mIndexBuffer ? mIndexBuffer->lock(0, mDropsPerBatch * 6) : nullptr;
    if (!indices)
        return;
    // Two triangles per quad sharing a diagonal: quad 0 is 0 1 2, 2 3 0 and quad 1 is 4 5 6, 6 7
    // 4. The pattern depends on the corner order that PrecipQuadWriter::quad writes.
    for (std::uint32_t k = 0; k < mDropsPerBatch; ++k)
    {
        const auto base = static_cast<std::uint16_t>(k * 4);
        std::uint16_t* quad = indices + k * 6;
        quad[0] = base;
        quad[1] = static_cast<std::uint16_t>(base + 1);
        quad[2] = static_cast<std::uint16_t>(base + 2);
        quad[3] = static_cast<std::uint16_t>(base + 2);
        quad[4] = static_cast<std::uint16_t>(base + 3);
        quad[5] = base;
    }
    mIndexBuffer->unlock();
}

void Precipitation::loadShader(ShaderSlot& slot, const InternedString& name)
{
    // Cleared first, so a name that is empty or not found leaves no shader from an earlier
    // datablock, and renderDrops takes its path without one.
    slot = ShaderSlot();
    if (name.isNull() || !*name.c_str())
        return;
    // An object of that name that is not a ShaderData counts as not found.
    auto* data = dynamic_cast<ShaderData*>(Sim::lookupObject(name.c_str()));
    slot.shader = data ? data->getShader() : nullptr;
    if (!slot.shader)
    {
        // A device that draws nothing makes no shaders: the data is there,
        // nothing is missing. Otherwise said once a run for each name: every
        // precipitation of every level, drops and splashes, would say it again.
        if (!data || GFXDevice::devicePresent())
            Con::warnLineOnce("Precipitation::initMaterials - could not find shader '%s'!", name.c_str());
        return;
    }
    slot.constants = slot.shader->allocConstBuffer();
    slot.modelView = slot.shader->getShaderConstHandle("$modelView");
    slot.fadeStartEnd = slot.shader->getShaderConstHandle("$fadeStartEnd");
    slot.cameraPos = slot.shader->getShaderConstHandle("$cameraPos");
    slot.ambient = slot.shader->getShaderConstHandle("$ambient");
}

void Precipitation::initMaterials()
{
    // Released before the datablock check, so an object without a datablock keeps no old textures
    // or shaders.
    mDropHandle.free();
    mSplashHandle.free();
    mDropShader = ShaderSlot();
    mSplashShader = ShaderSlot();
    if (!mPrecipData)
        return;
    const auto loadTexture =
        [](GFXTexHandle& handle, const InternedString& path, const char* member, int line)
    {
        // An empty path means no texture is wanted, and without a device none can be made; neither
        // case warns.
        if (path.isNull() || !*path.c_str() || !GFXDevice::get())
            return;
        char description[128];
        std::snprintf(description, sizeof(description), "%s() - %s (line %d)", "Precipitation::initMaterials",
                      member, line);
        if (!handle.setFromFile(path.c_str(), &GFXDefaultStaticDiffuseProfile, description) ||
            handle.isNull())
            Con::warnLine("Precipitation::initMaterials - failed to locate texture '%s'!", path.c_str());
    };
    loadTexture(mDropHandle, mPrecipData->dropTexture, "mDropHandle", 606);
    loadShader(mDropShader, mPrecipData->dropShader);
    loadTexture(mSplashHandle, mPrecipData->splashTexture, "mSplashHandle", 627);
    loadShader(mSplashShader, mPrecipData->splashShader);
}

void Precipitation::prepareRender(SceneRenderState* state)
{
    // Reflection passes draw the precipitation only when reflect is set.
    if (mDropsPerBatch == 0 || (state->isReflectPass() && !reflect))
        return;
    RenderPassManager* pass = state->getRenderPass();
    if (!pass)
        return;
    DelegateRenderInst* inst = pass->allocObjectInst();
    inst->setType(RenderPassManager::RIT_Foliage);
    // Nothing is drawn here: the instance is queued, and renderDrops runs when the render pass
    // reaches it.
    inst->renderDelegate = RenderDelegate::fromMethod<&Precipitation::renderDrops>(this);
    pass->addInst(inst);
}

void Precipitation::renderDrops(DelegateRenderInst*, SceneRenderState* state,
                                BaseMatInstance* overrideMaterial)
{
    GFXDevice* device = GFXDevice::get();
    // The quads are drawn with their own shaders and states, so a pass that brings an override
    // material gets nothing.
    if (overrideMaterial || !device || !mVertexBuffer || !mIndexBuffer)
        return;
    GameConnection* connection = GameConnection::getConnectionToServer();
    // The velocity of the viewed object tilts the drops, so without a ShapeBase to view through
    // nothing is drawn.
    auto* viewer = connection ? dynamic_cast<ShapeBase*>(connection->getViewObject()) : nullptr;
    if (!viewer)
        return;

    // All early returns lie above this push. Below it a failed lock only skips drawing, so the pop
    // at the end is always reached.
    device->pushWorldMatrix();
    // Drops that follow the camera are already in world space. Otherwise they are in object space,
    // and the object's transform and scale place them.
    if (!followCam)
    {
        MatrixF world = device->getWorldMatrix() * getRenderTransform();
        world.scale(getScale());
        device->setWorldMatrix(world);
    }
    // Must follow the change of world matrix above, which it takes in.
    const MatrixF mvp = device->getProjectionMatrix() * device->getWorldMatrix();

    Point3F camera = state->getCameraFrustum().getPosition();
    Point3F cameraVelocity = viewer->getVelocity();
    MatrixF worldToObject = getRenderTransform();
    worldToObject.inverse();
    if (!followCam)
    {
        // The camera is compared with drop positions, so it moves into their space. A point takes
        // the translation too, a velocity only the rotation.
        worldToObject.mulP(camera);
        worldToObject.mulV(cameraVelocity);
    }
    const Point3F wind = useWind ? globalParticleWind : Point3F(0.0f, 0.0f, 0.0f);

    MatrixF cameraInverse = state->getCameraTransform();
    cameraInverse.inverse();
    // Builds the half diagonals of a quad facing the camera. The rows of the inverse camera matrix
    // are the camera's axes in world space, row 0 right and row 2 up. The size is a half extent:
    // 0.5 gives a quad 1 unit wide.
    const auto cameraPlane = [&](float size, bool intoObject, Point3F& a, Point3F& b)
    {
        Point3F right, up;
        cameraInverse.getRow(0, right);
        cameraInverse.getRow(2, up);
        if (intoObject)
        {
            worldToObject.mulV(right);
            worldToObject.mulV(up);
        }
        right.normalize();
        up.normalize();
        right *= size;
        up *= size;
        a = up + right;
        b = up - right;
    };
    // With true billboards every drop has the same orientation, so the diagonals are worked out
    // once; otherwise they are found for each drop in the loop.
    Point3F billboardA, billboardB;
    if (useTrueBillboards)
        cameraPlane(dropSize, !followCam, billboardA, billboardB);

    ColorF tint(1.0f, 1.0f, 1.0f, 1.0f);
    if (useLighting)
        if (LightManager* lights = LightManager::findActive())
            if (LightInfo* sun = lights->getSpecialLight(LightManager::slSunLightType, true))
                tint = sun->getColor();
    // Any colour channel above 0 turns the glow on, alpha alone does not. It multiplies the light:
    // a red of 0.8 with a glow of 2 gives 1.6, while a channel left at 0 goes black.
    if (glowIntensity.red > 0.0f || glowIntensity.green > 0.0f || glowIntensity.blue > 0.0f)
        tint = ColorF(tint.red * glowIntensity.red, tint.green * glowIntensity.green,
                      tint.blue * glowIntensity.blue, tint.alpha * glowIntensity.alpha);

    // Made on the first draw and kept. Depth writes are off so that the blended quads do not hide
    // one another, and the alpha test drops fully transparent pixels.
    if (!mDropStateBlock)
    {
        GFXStateBlockSpec spec;
        spec.setBlending(true, GFXBlendSrcAlpha, GFXBlendInvSrcAlpha);
        spec.setAlphaTesting(true, GFXCmpGreaterEqual, 1);
        spec.zDefined = true;
        spec.zWriteEnable = false;
        mDropStateBlock = device->acquireStateBlock(spec);
        // The sampler stages are added only after the first block was acquired, so they belong to
        // the fallback block alone, which is used when the drops have no shader.
        spec.samplersDefined = true;
        GFXSamplerStateSpec& stage0 = spec.samplers[0];
        stage0.textureColorOp = GFXTOPModulate;
        stage0.colorArg1 = GFXTATexture;
        stage0.colorArg2 = GFXTADiffuse;
        stage0.alphaOp = GFXTOPSelectARG1;
        stage0.alphaArg1 = GFXTATexture;
        spec.samplers[1].textureColorOp = GFXTOPDisable;
        spec.samplers[1].alphaOp = GFXTOPDisable;
        mFallbackStateBlock = device->acquireStateBlock(spec);
    }
    device->setStateBlock(mDropStateBlock);
    device->bindPrimitiveBuffer(mIndexBuffer);
    device->bindVertexBuffer(mVertexBuffer);

    const Point2F fade(fadeDist, fadeDistEnd);
    for (ShaderSlot* slot : {&mDropShader, &mSplashShader})
        if (slot->shader)
            setPrecipShaderConstants(slot->constants, slot->modelView, slot->fadeStartEnd, slot->cameraPos,
                                     slot->ambient, mvp, fade, camera, tint);

    PrecipQuadWriter writer(device, mVertexBuffer);
    const auto entryCorners = [](const std::vector<Point2F>& table, std::int32_t index) -> const Point2F*
    {
        const auto entries = static_cast<std::int32_t>(table.size() / 4);
        if (entries == 0)
            return nullptr;
        // An index outside the atlas is clamped to its ends: with 4 per side there are 16 entries,
        // and index 20 reads entry 15, from corner 60 on.
        return table.data() + 4 * std::clamp(index, 0, entries - 1);
    };

    // Drops.
    device->bindTexture(0, mDropHandle.getPointer());
    if (mDropShader.shader)
    {
        device->bindShader(mDropShader.shader);
        device->setShaderConstBuffer(mDropShader.constants.getPointer());
    }
    else
    {
        device->unbindShaders();
        device->setStateBlock(mFallbackStateBlock);
    }
    bool locked = writer.begin();
    for (std::size_t i = 0; locked && i < mDrops.size(); ++i)
    {
        const PrecipitationDrop& drop = mDrops[i];
        // A landed drop is no longer valid; it is drawn below through the splash list instead.
        if (!drop.valid || !drop.toRender)
            continue;
        const Point2F* corners = entryCorners(mDropTexCoords, drop.texCoordIndex);
        if (!corners)
            break;
        const Point3F& p = drop.renderPosition;
        Point3F a = billboardA, b = billboardB;
        if (!useTrueBillboards)
        {
            Point3F toCamera = camera - p;
            const float distance = std::sqrt(toCamera.lenSquared());
            // A drop exactly at the camera has no direction towards it, so straight up stands in.
            toCamera = distance > 0.0f ? toCamera / distance : Point3F(0.0f, 0.0f, 1.0f);
            // The apparent direction of fall, of which only the direction counts. Wind bends light
            // drops more: the same wind pushes a mass of 0.5 twice as far as a mass of 1.
            Point3F fall = wind / drop.mass;
            // Moving the camera makes drops seem to come towards it, less so with distance: the
            // factor is 0.01 at 30 units. Distances below 2 count as 2, so it never exceeds 0.15.
            if (rotateWithCamVel)
                fall -= cameraVelocity * (0.3f / std::max(distance, 2.0f));
            fall.z -= drop.velocity;
            precipNormalize(fall);
            // At right angles to both the fall and the line of sight, which makes it the quad's
            // width.
            Point3F side = mCross(-fall, toCamera);
            precipNormalize(side);
            // Halfway between the axis that faces the camera squarely and the reversed fall, so
            // the streak follows the fall without thinning to a line when seen from above or
            // below. For a level view of a drop falling straight down both halves are (0, 0, 1).
            Point3F up = mCross(toCamera, side) * 0.5f - fall * 0.5f;
            precipNormalize(up);
            side *= dropSize;
            up *= dropSize;
            a = up + side;
            b = up - side;
        }
        locked = writer.quad(p, a, b, corners);
    }
    // After a failed lock there is nothing left to unlock or draw. Otherwise this draws the last
    // partial batch, and it must come before the splash texture is bound, or those drops would be
    // drawn with it.
    if (locked)
        writer.flush();

    // Splashes lie in the camera plane.
    if (locked)
    {
        Point3F a, b;
        cameraPlane(splashSize, !followCam, a, b);
        device->bindTexture(0, mSplashHandle.getPointer());
        if (mSplashShader.shader)
        {
            device->bindShader(mSplashShader.shader);
            device->setShaderConstBuffer(mSplashShader.constants.getPointer());
        }
        else
            device->unbindShaders();
        locked = writer.begin();
        // Follows the links through the pool, newest splash first, until -1. The links are only
        // read here.
        for (std::int32_t i = mSplashHead; locked && i >= 0;
             i = mDrops[static_cast<std::size_t>(i)].nextSplash)
        {
            const PrecipitationDrop& splash = mDrops[static_cast<std::size_t>(i)];
            if (!splash.toRender)
                continue;
            const Point2F* corners = entryCorners(mSplashTexCoords, splash.texCoordIndex);
            if (!corners)
                break;
            // Splashes sit at the point of impact, not at the drop's interpolated position.
            locked = writer.quad(splash.hitPos, a, b, corners);
        }
        if (locked)
            writer.flush();
    }
    device->popWorldMatrix();
}
