// Drawing a lens flare: how visible its light is, and the quads of its
// elements laid along the flare line, handed to the particle bin.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "collision/rayHitInfo.h"
#include "console/sim/simEvents.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxUtil.h"
#include "lighting/lightManager.h"
#include "math/mathUtils.h"
#include "math/viewFrustum.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/gamebase/gameConnection.h"
#include "qnr/lights/lightFlareData.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneContainer.h"
#include "scene/sceneRenderState.h"

namespace
{
// Turns one light's flare into a single particle instance for the render pass. prepareRender drops
// out early when nothing can show, asks testVisibility for the light's screen position and the
// share of it that shows, then writes one quad per drawn element into the vertex buffer kept in
// FlareState. testVisibility has two sources for that share: occlusion queries when a radius is
// set, otherwise a ray from the camera. Its result is stored in FlareState, and a reflection pass
// reads it back instead of testing again, so it shows what the last normal pass found.
constexpr float kFlareEpsilon = 0.000001f;
/// The particle bin's blend style of flares.
constexpr std::uint8_t kFlareBlendStyle = 5;

/// The corners of an element's quad, in vertex order.
constexpr float kFlareCorners[4][2] = {{-0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}};

/// Position, colour bytes in the device's order, texture coordinate.
struct FlareVertex
{
    float point[3];
    std::uint8_t color[4];
    float texCoord[2];
};
// Three floats, four bytes and two floats make 12 + 4 + 8 = 24. The locked buffer is written
// through this struct, so padding or a new member would shift every vertex after the first.
static_assert(sizeof(FlareVertex) == 24, "the flare vertex layout is 24 bytes");

// Creates the query on first use, then copies a finished answer into the handle. While the device
// still reports Waiting, the earlier status and pixel count stay in place, so the flare keeps its
// last known visibility instead of flickering to nothing.
void pollFlareQuery(FlareQuery& handle)
{
    if (!handle.query)
        handle.query = GFXDevice::get()->createOcclusionQuery();
    if (!handle.query)
        return;
    std::uint32_t pixels = 0;
    const auto status = handle.query->getStatus(false, &pixels);
    if (status == GFXOcclusionQuery::Waiting)
    {
        handle.waiting = true;
        return;
    }
    handle.status = status;
    handle.pixels = pixels;
    handle.waiting = false;
}

// Putting the handle back to its defaults clears the pointer too, so a second reset deletes null,
// which does nothing, and the next poll creates a new query.
void deleteFlareQuery(FlareQuery& handle)
{
    delete handle.query;
    handle = FlareQuery();
}

bool nearZero(float value)
{
    return std::fabs(value) < kFlareEpsilon;
}
} // namespace

void FlareState::reset()
{
    deleteFlareQuery(occlusionQuery);
    deleteFlareQuery(fullPixelQuery);
    vertBuffer = nullptr;
}

// Needs a graphics device, which prepareRender checks before it calls. The out values start as the
// caller set them, and one early return below leaves the time and fade untouched.
bool LightFlareData::testVisibility(const SceneRenderState* state, FlareState* flareState,
                                    std::uint32_t* outVisDelta, float* outOcclusionFade,
                                    Point3F* outLightPosSS)
{
    const SimTime now = Sim::getCurrentTime();
    if (state->isReflectPass())
    {
        // Reflections take the visibility of the last normal pass.
        *outOcclusionFade = flareState->occlusion;
        *outVisDelta = now - flareState->visChangedTime;
        return flareState->visible;
    }

    GFXDevice* device = GFXDevice::get();
    float fade = 0.0f;
    const Point3F lightPos = flareState->lightMat.getPosition();
    const Point3F cameraPos = state->getCameraFrustum().getPosition();
    const RectI& viewport = device->getViewport();
    MatrixF projection;
    state->getCameraFrustum().getProjectionMatrix(projection);
    bool onScreen = MathUtils::projectWorldToScreen(lightPos, *outLightPosSS, viewport,
                                                    device->getWorldMatrix(), projection);

    const LightInfo* light = flareState->lightInfo;
    const bool vectorLight = light && light->getType() == LightInfo::Vector;
    // A vector light is measured by the radius its owner set, any other light by the datablock's.
    // Zero or less, including the default world radius of -1, selects the ray test.
    const float queryRadius = vectorLight ? flareState->worldRadius : mOcclusionRadius;
    if (queryRadius > 0.0f)
    {
        // The light's centre may lie off the screen while its disc still reaches in, so the
        // projection's answer is dropped here. A positive query radius also means a positive
        // radius below, where the rectangle test decides instead.
        onScreen = true;
        pollFlareQuery(flareState->occlusionQuery);
        pollFlareQuery(flareState->fullPixelQuery);
        const FlareQuery& visiblePixels = flareState->occlusionQuery;
        const FlareQuery& fullPixels = flareState->fullPixelQuery;
        // With 30 pixels passing out of 120 for the whole sphere the fade is 0.25. Until a first
        // answer arrives the status is Unset and the fade stays 0; the check for zero pixels
        // prevents a division by zero.
        if (visiblePixels.status == GFXOcclusionQuery::NotOccluded && fullPixels.pixels != 0)
            fade = std::clamp(
                static_cast<float>(visiblePixels.pixels) / static_cast<float>(fullPixels.pixels), 0.0f, 1.0f);

        // The occlusion bin issues both queries for the sphere; the answer
        // comes in a later frame.
        RenderPassManager* pass = state->getRenderPass();
        // A query still waiting for its answer is not issued again; a new sphere goes out only
        // after the last result has been read.
        if (!visiblePixels.waiting && visiblePixels.query && pass)
        {
            auto* inst = pass->allocInst<OcclusionQueryRenderInst>();
            inst->setType(RenderPassManager::RIT_Occluder);
            inst->query = visiblePixels.query;
            inst->query2 = fullPixels.query;
            inst->isSphere = true;
            inst->position = lightPos;
            inst->scale.set(queryRadius, queryRadius, queryRadius);
            inst->orientation = pass->allocMatrix(light ? light->getTransform() : flareState->lightMat);
            pass->addInst(inst);
        }
    }
    else
    {
        GameConnection* connection = GameConnection::getConnectionToServer();
        if (!connection)
            return false;
        // In first person the camera sits at the controlled object, which could block the ray
        // itself. Its collision is therefore suspended for the cast and must be resumed
        // afterwards; no return may be put between the two calls.
        GameBase* control = connection->isFirstPerson() ? connection->getControlObject() : nullptr;
        if (control)
            control->suspendCollision();
        RayHitInfo hit;
        // The ray gives all or nothing: a hit leaves the fade at 0, a clear line makes it 1.
        if (!gClientContainer.castRay(cameraPos, lightPos, FlareRayMask, &hit))
            fade = 1.0f;
        if (control)
            (void)control->resumeCollision();
    }

    // Scale the fade by the share of the light's screen rectangle that lies
    // inside the viewport.
    const float radius = flareState->worldRadius > 0.0f ? flareState->worldRadius
                         : mOcclusionRadius > 0.0f      ? mOcclusionRadius
                                                        : 0.0f;
    // Stands only for a light without a radius; with one, the rectangle test below replaces it.
    bool visible = onScreen && fade > 0.0f;
    if (radius > 0.0f)
    {
        // The lower limit keeps the division finite when the camera is at the light. A radius of 2
        // at distance 50 with a vertical screen scale of 800 gives 32 pixels.
        const float dist = std::max((cameraPos - lightPos).length(), 0.001f);
        const float pixelRadius = radius / dist * state->getWorldToScreenScale().y;
        // A datablock's huge radius, or a light far off the screen, gives
        // pixels no integer holds: they are held far past any viewport.
        const auto pixels = [](float value)
        {
            constexpr float kFar = 1.0e9f;
            // A NaN differs from itself and becomes 0, because converting it to an integer would
            // be undefined.
            return static_cast<std::int64_t>(value == value ? std::clamp(value, -kFar, kFar) : 0.0f);
        };
        const std::int64_t x = pixels(outLightPosSS->x - pixelRadius);
        const std::int64_t y = pixels(outLightPosSS->y - pixelRadius);
        const std::int64_t size = pixels(2.0f * pixelRadius);
        const std::int64_t left = std::max<std::int64_t>(x, viewport.point.x);
        const std::int64_t top = std::max<std::int64_t>(y, viewport.point.y);
        const std::int64_t right =
            std::min<std::int64_t>(x + size, std::int64_t(viewport.point.x) + viewport.extent.x);
        const std::int64_t bottom =
            std::min<std::int64_t>(y + size, std::int64_t(viewport.point.y) + viewport.extent.y);
        if (size > 0 && right > left && bottom > top)
        {
            const float full = static_cast<float>(size);
            // A 64 pixel square with 16 columns beyond the left edge keeps 48 * 64 / 4096 = 0.75
            // of its fade. The size check above rules out a zero divisor.
            fade *= static_cast<float>((right - left) * (bottom - top)) / (full * full);
            visible = fade > 0.0f;
        }
        else
        {
            fade = 0.0f;
            visible = false;
        }
    }

    // The clock restarts only when visibility flips, not when the fade merely changes. On the
    // frame of a flip the delta is 0, which prepareRender uses as the start of its time fade.
    if (visible != flareState->visible)
    {
        flareState->visible = visible;
        flareState->visChangedTime = now;
    }
    *outVisDelta = now - flareState->visChangedTime;
    *outOcclusionFade = fade;
    flareState->occlusion = fade;
    return visible;
}

void LightFlareData::prepareRender(SceneRenderState* state, FlareState* flareState)
{
    GFXDevice* device = GFXDevice::get();
    const LightInfo* light = flareState ? flareState->lightInfo : nullptr;
    RenderPassManager* pass = state ? state->getRenderPass() : nullptr;
    if (!light || !device || !pass)
        return;
    // Full brightness is a divisor further down, and an unlit light would give quads of no size.
    if (nearZero(flareState->fullBrightness) || nearZero(light->getBrightness()))
        return;

    const bool reflect = state->isReflectPass();
    std::uint32_t drawCount = mElementCount;
    if (reflect)
    {
        if (!mRenderReflectPass)
            return;
        // Reflections draw only the elements at distance 0, those lying on the light itself. This
        // count must use the same test as the skip in the element loop, since it becomes the
        // instance's quad count.
        drawCount = static_cast<std::uint32_t>(
            std::count_if(mElementDist, mElementDist + mElementCount, [](float d) { return nearZero(d); }));
    }
    if (drawCount == 0)
        return;

    // Without a loaded texture there is nothing to cut the elements from.
    const float texWidth = mFlareTexture ? static_cast<float>(mFlareTexture->getWidth()) : 0.0f;
    const float texHeight = mFlareTexture ? static_cast<float>(mFlareTexture->getHeight()) : 0.0f;
    if (texWidth <= 0.0f || texHeight <= 0.0f || !mFlarePrimBuffer)
        return;

    // The largest delta is what remains when testVisibility returns early for lack of a server
    // connection. Together with its false result it exceeds the fade-out time, so nothing is
    // drawn.
    std::uint32_t visDelta = std::numeric_limits<std::uint32_t>::max();
    float occlusionFade = 1.0f;
    Point3F lightPosSS(0.0f, 0.0f, 0.0f);
    const bool visible = testVisibility(state, flareState, &visDelta, &occlusionFade, &lightPosSS);
    if (nearZero(occlusionFade) || (!visible && visDelta > FadeOutTimeMs))
        return;

    const RectI& viewport = device->getViewport();
    const float vpWidth = static_cast<float>(viewport.extent.x);
    const float vpHeight = static_cast<float>(viewport.extent.y);
    if (vpWidth <= 0.0f || vpHeight <= 0.0f)
        return;
    // Maps pixels to the range -1 to 1 with y pointing up. In an 800 by 600 viewport at the
    // origin, pixel (600, 150) becomes (0.5, 0.5).
    const Point3F screenPoint(
        ((lightPosSS.x - static_cast<float>(viewport.point.x)) / vpWidth) * 2.0f - 1.0f,
        -(((lightPosSS.y - static_cast<float>(viewport.point.y)) / vpHeight) * 2.0f - 1.0f), 0.0f);

    // The flare line runs from the light through the projection centre.
    const Point2F& offset = state->getCameraFrustum().getProjectionOffset();
    Point3F flareVec(offset.x - screenPoint.x, offset.y - screenPoint.y, 0.0f);
    // A light exactly on the projection centre has length 0; the vector then stays zero and all
    // elements stack on that point.
    const float flareLength = flareVec.length();
    if (flareLength > 0.0f)
        flareVec /= flareLength;

    // Gives the angle that turns a quad's x axis from the projection centre towards the light. A
    // light straight to the right gives 0, one straight above gives 90 degrees. The clamp keeps
    // rounding from pushing acos out of its domain.
    float angle = std::acos(std::clamp(-flareVec.x, -1.0f, 1.0f));
    if (flareVec.y > 0.0f)
        angle = -angle;
    const float sinAngle = std::sin(angle);
    const float cosAngle = std::cos(angle);
    float rotated[4][2];
    for (std::uint32_t c = 0; c < 4; ++c)
    {
        rotated[c][0] = kFlareCorners[c][0] * cosAngle - kFlareCorners[c][1] * sinAngle;
        rotated[c][1] = kFlareCorners[c][0] * sinAngle + kFlareCorners[c][1] * cosAngle;
    }

    const float brightness = light->getBrightness() / flareState->fullBrightness;
    const Point3F cameraPos = state->getCameraFrustum().getPosition();
    const Point3F lightPos = flareState->lightMat.getPosition();
    const float dist = (cameraPos - lightPos).length();
    // Vector lights do not shrink with distance. Others scale as 10 / dist, so 40 units give 0.25,
    // and the cap of 10 holds for anything nearer than 1 unit, including distance 0.
    const float distScale =
        (light->getType() == LightInfo::Vector && dist > 0.0f) ? 1.0f : std::min(10.0f, 10.0f / dist);
    // Elements shrink as the light moves away from the projection centre: a length of 0.75 gives
    // half size, 1.5 or more gives none.
    const float centreFade = std::max((1.5f - flareLength) / 1.5f, 0.0f);

    // Fading in, 50 of 125 ms gives 0.4; fading out, 10 of 20 ms gives 0.5. The earlier return has
    // already dropped hidden lights past 20 ms, so the second form cannot go below 0.
    float timeFade = 1.0f;
    if (visible && visDelta < FadeInTimeMs && flareState->occlusion > 0.0f)
        timeFade = static_cast<float>(visDelta) / static_cast<float>(FadeInTimeMs);
    else if (!visible)
        timeFade = 1.0f - static_cast<float>(visDelta) / static_cast<float>(FadeOutTimeMs);

    // The occlusion fade enters both the size here and the colour below, so a half hidden light
    // has smaller and dimmer elements.
    const float sizeFactor =
        distScale * brightness * centreFade * timeFade * flareState->scale * occlusionFade;
    if (nearZero(sizeFactor))
        return;
    const float baseColor = brightness * occlusionFade;

    // Sized for the full element count even in a reflection pass that fills less, so the buffer is
    // reallocated only when the datablock's count changes.
    const std::uint32_t vertexCount = mElementCount * 4;
    if (!flareState->vertBuffer || flareState->vertBuffer->mNumVerts != vertexCount)
        flareState->vertBuffer.allocPosColorTexVertexBuffer(device, vertexCount, DynamicBuffer);
    auto* vertices = flareState->vertBuffer
                         ? static_cast<FlareVertex*>(flareState->vertBuffer->lock(0, vertexCount))
                         : nullptr;
    if (!vertices)
        return;

    const ColorF& lightColor = light->getColor();
    for (std::uint32_t i = 0; i < mElementCount; ++i)
    {
        if (reflect && !nearZero(mElementDist[i]))
            continue;
        const float(*corners)[2] = mElementRotate[i] ? rotated : kFlareCorners;
        float color[4] = {baseColor * mElementTint[i].red, baseColor * mElementTint[i].green,
                          baseColor * mElementTint[i].blue, baseColor * mElementTint[i].alpha};
        if (mElementUseLightColor[i])
        {
            color[0] *= lightColor.red;
            color[1] *= lightColor.green;
            color[2] *= lightColor.blue;
            color[3] *= lightColor.alpha;
        }
        for (float& channel : color)
            channel = std::clamp(channel, 0.0f, 1.0f);

        const float s = mElementScale[i] * mScale * sizeFactor;
        float width = s * mElementRect[i].extent.x;
        float height = s * mElementRect[i].extent.y;
        // Small elements fade with the square of their size.
        if (width < 100.0f)
        {
            // Judged by width alone, before the viewport division: a width of 50 leaves a quarter
            // of all four channels.
            const float shrink = (width / 100.0f) * (width / 100.0f);
            for (float& channel : color)
                channel *= shrink;
        }
        const RectF& rect = mElementRect[i];
        const float uMin = rect.point.x / texWidth;
        const float uMax = (rect.point.x + rect.extent.x) / texWidth;
        const float vMin = rect.point.y / texHeight;
        const float vMax = (rect.point.y + rect.extent.y) / texHeight;
        // The floor of 1 keeps a tiny element from collapsing to an empty quad.
        width = std::max(width, 1.0f) / vpWidth;
        height = std::max(height, 1.0f) / vpHeight;
        // Distance 0 puts the element on the light, 1 on the projection centre and 2 as far beyond
        // it. A light at x 0.5 with no offset puts distance 2 at -0.5.
        const float centreX = screenPoint.x + flareVec.x * mElementDist[i] * flareLength;
        const float centreY = screenPoint.y + flareVec.y * mElementDist[i] * flareLength;

        std::uint8_t bytes[4];
        for (std::uint32_t c = 0; c < 4; ++c)
            bytes[c] = static_cast<std::uint8_t>(truncatedChannelBits(color[c] * 255.0 + 0.5, 8));
        GFXDevice::smGFXVertexColorSwizzle->applyInPlace(bytes, 4);
        // Listed in the order of kFlareCorners; changing one order without the other twists the
        // image.
        const float texCoords[4][2] = {{uMin, vMax}, {uMax, vMax}, {uMax, vMin}, {uMin, vMin}};
        for (std::uint32_t c = 0; c < 4; ++c)
        {
            // The pointer advances only for drawn elements, so skipped ones leave no gap and the
            // first drawCount quads are the valid ones.
            FlareVertex& vertex = *vertices++;
            vertex.point[0] = centreX + corners[c][0] * width;
            vertex.point[1] = centreY + corners[c][1] * height;
            vertex.point[2] = 0.0f;
            std::memcpy(vertex.color, bytes, 4);
            vertex.texCoord[0] = texCoords[c][0];
            vertex.texCoord[1] = texCoords[c][1];
        }
    }
    flareState->vertBuffer->unlock();

    auto* inst = pass->allocInst<ParticleRenderInst>();
    inst->setType(RenderPassManager::RIT_Particle);
    inst->isTranslucent = true;
    inst->sortDistSquared = (cameraPos - lightPos).lenSquared();
    const void* key = mFlareTexture.getPointer();
    // Keeps only the low 32 bits of the texture's address on a 64-bit build, so it serves for
    // grouping; diffuseTex carries the whole pointer.
    inst->primaryKey = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    // The instance keeps the addresses of the buffer references, not copies, so the FlareState and
    // this datablock must outlive the pass's rendering.
    inst->vertBuff = &flareState->vertBuffer;
    inst->primBuff = &mFlarePrimBuffer;
    inst->count = drawCount;
    // The vertices are already in projected coordinates, so both transforms must leave them
    // unchanged.
    const MatrixF* identity = pass->allocMatrix(MatrixF(true));
    inst->modelViewProj = identity;
    inst->bbModelViewProj = identity;
    inst->blendStyle = kFlareBlendStyle;
    inst->diffuseTex = mFlareTexture.getPointer();
    inst->drawState = 0;
    inst->softnessDistance = 1.0f;
    pass->addInst(inst);
}
