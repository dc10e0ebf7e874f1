// The particle emitter's drawing: four vertices per live particle in one
// dynamic vertex buffer, drawn with the datablock's shared index buffer and
// handed to the particle bin as one instance.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gfx/gfxDevice.h"
#include "math/mBox.h"
#include "qnr/fx/particleEmitter.h"
#include "renderInstance/renderPassManager.h"
#include "scene/sceneRenderState.h"

namespace
{
/// The position-colour-texture vertex; layout fixed by the graphics layer.
struct ParticleVertex
{
    float point[3];
    std::uint8_t color[4];
    float texCoord[2];
};
// The three members take 12 + 4 + 8 = 24 bytes with no padding. fillVertices copies the scratch
// array into the locked buffer with one memcpy, so any other size would shift each vertex after
// the first.
static_assert(sizeof(ParticleVertex) == 24, "position, colour, texture coordinate");

// Borrows the particle from the emitter's live list. The pointers go stale once the particles
// change, so fillVertices clears the list before it sorts again.
struct SortedParticle
{
    const Particle* particle;
    float key;
};

// Shared by every emitter for the life of the program; fillVertices is
// therefore not reentrant.
std::vector<SortedParticle>& particleSortList()
{
    static std::vector<SortedParticle> list;
    return list;
}

// Room for 2048 vertices is reserved on first use, enough for 496 particles with the 64 spare
// vertices fillVertices adds. Beyond that the vector reallocates, and it keeps its larger size for
// later emitters.
std::vector<ParticleVertex>& particleVertexScratch()
{
    static std::vector<ParticleVertex> vertices = []
    {
        std::vector<ParticleVertex> reserved;
        reserved.reserve(2048);
        return reserved;
    }();
    return vertices;
}

// Has the signature std::qsort wants. Equal keys give 0, and qsort promises no order among those.
int compareParticleDepth(const void* a, const void* b)
{
    const float ka = static_cast<const SortedParticle*>(a)->key;
    const float kb = static_cast<const SortedParticle*>(b)->key;
    // Farther (larger keys) first.
    return ka < kb ? 1 : (ka > kb ? -1 : 0);
}

// Multiplied by an age in milliseconds and a spin rate in degrees per second it gives radians: 500
// ms at 90 degrees per second is 45000 times this, about 0.785, an eighth of a turn.
constexpr double kDegreesPerSecondPerMsToRadians = 1.745329427649267e-5;

void setParticleCorner(ParticleVertex* vertex, const Point3F& p)
{
    vertex->point[0] = p.x;
    vertex->point[1] = p.y;
    vertex->point[2] = p.z;
}

/// The corners of a quad from position - along to position + along, across
/// wide on either side: 0 = start + across, 1 = start - across, 2 = end -
/// across, 3 = end + across.
void setStretchedCorners(ParticleVertex* vertices, const Point3F& position, const Point3F& along,
                         const Point3F& across)
{
    const Point3F start = position - along;
    const Point3F end = position + along;
    setParticleCorner(&vertices[0], start + across);
    setParticleCorner(&vertices[1], start - across);
    setParticleCorner(&vertices[2], end - across);
    setParticleCorner(&vertices[3], end + across);
}

std::uint8_t particleColorByte(float channel)
{
    // trunc(channel x 255 + 0.5), held to a byte (NaN reads as 0).
    const double scaled = static_cast<double>(channel) * 255.0 + 0.5;
    // Written as a negated test because NaN fails every comparison and so lands here, before the
    // cast to int that would be undefined for it. The upper test below keeps huge values and
    // infinity from that cast in the same way.
    if (!(scaled > 0.0))
        return 0;
    // 0.5 scales to 128.0 and gives 128; 1.0 scales to 255.5 and is held at 255.
    return scaled >= 255.0 ? 255 : static_cast<std::uint8_t>(static_cast<int>(scaled));
}
} // namespace

// Fills colour and texture coordinates of the four vertices at bytes and leaves their points
// alone, so each build method calls it beside its own corner writes. It reads mFillAmbient, which
// fillVertices must have set for this fill.
void ParticleEmitter::writeColorAndUVs(const Particle& particle, std::uint8_t* bytes) const
{
    auto* vertices = reinterpret_cast<ParticleVertex*>(bytes);
    // Blends between the particle's own colour at 0 and that colour times the ambient light at 1,
    // alpha included. A channel of 0.8 under ambient 0.5 with factor 0.5 gives 0.2 + 0.4 = 0.6.
    const float lerp = std::clamp(mEmitterData->ambientFactor, 0.0f, 1.0f);
    const ColorF& c = particle.color;
    const ColorF& a = mFillAmbient;
    std::uint8_t color[4] = {
        particleColorByte(c.red * a.red * lerp + c.red * (1.0f - lerp)),
        particleColorByte(c.green * a.green * lerp + c.green * (1.0f - lerp)),
        particleColorByte(c.blue * a.blue * lerp + c.blue * (1.0f - lerp)),
        particleColorByte(c.alpha * a.alpha * lerp + c.alpha * (1.0f - lerp)),
    };
    // Puts the channels into the byte order the device expects. It runs once on the local copy,
    // since all four vertices share the colour.
    GFXDevice::smGFXVertexColorSwizzle->applyInPlace(color, 4);

    const ParticleData& data = *particle.data;
    Point2F uvs[4] = {data.textureCoords[0], data.textureCoords[1], data.textureCoords[2],
                      data.textureCoords[3]};
    // The tests on frameList and the tiling also guard the modulo and the division below against a
    // zero divisor.
    if (data.animateTexture && !data.frameList.empty() && data.animTexTiling.x > 0)
    {
        // Age picks the entry and the modulo loops the list: 1550 ms at 10 frames per second is
        // frame 15, which in a list of 4 reads entry 3.
        const auto frame = static_cast<std::uint32_t>(static_cast<float>(particle.ageMS) * 0.001f *
                                                      static_cast<float>(data.framesPerSec));
        const std::uint32_t tile = data.frameList[frame % data.frameList.size()];
        const auto tilesX = static_cast<std::uint32_t>(data.animTexTiling.x);
        // tileUVs holds tile corners, one more per row than there are tiles, so each full row
        // above adds one to the index. With 4 tiles across, tile 6 is in row 1 and starts at
        // corner 7; its others are 12, 13 and 8.
        const std::uint32_t row = tile / tilesX;
        const std::uint32_t first = tile + row;
        // A grid built for another tiling shows the plain coordinates.
        if (first + tilesX + 2 < data.tileUVs.size())
        {
            uvs[0] = data.tileUVs[first];
            uvs[1] = data.tileUVs[first + tilesX + 1];
            uvs[2] = data.tileUVs[first + tilesX + 2];
            uvs[3] = data.tileUVs[first + 1];
        }
    }
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        std::memcpy(vertices[k].color, color, 4);
        vertices[k].texCoord[0] = uvs[k].x;
        vertices[k].texCoord[1] = uvs[k].y;
    }
}

// Builds a square that faces the viewer and spins in the view plane with the particle's age. The
// corners are laid out in x and z, since y is the depth axis here.
void ParticleEmitter::buildBillboardQuad(const Particle& particle, const MatrixF& camView,
                                         std::uint8_t* bytes) const
{
    static constexpr float kBase[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
    auto* vertices = reinterpret_cast<ParticleVertex*>(bytes);
    // Half the size, because kBase runs from -1 to 1. With size 2 and no spin, corner 0 is the
    // position minus viewX plus viewZ.
    const float width = particle.size * 0.5f;
    const auto angle = static_cast<float>(static_cast<double>(particle.ageMS) * particle.spinRate *
                                          kDegreesPerSecondPerMsToRadians);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    // The turned base point has no y, so only the view's x and z columns
    // take part in its rotation.
    const Point3F viewX(camView(0, 0), camView(1, 0), camView(2, 0));
    const Point3F viewZ(camView(0, 2), camView(1, 2), camView(2, 2));
    for (std::uint32_t k = 0; k < 4; ++k)
    {
        const float bx = kBase[k][0];
        const float bz = kBase[k][1];
        const Point3F p = viewX * (c * bx - s * bz) + viewZ * (s * bx + c * bz);
        setParticleCorner(&vertices[k], particle.position + p * width);
    }
    writeColorAndUVs(particle, bytes);
}

// Builds a quad that runs along the velocity or orientation and is rolled about that axis to show
// its broad side to the camera.
void ParticleEmitter::buildOrientedQuad(const Particle& particle, const Point3F& cameraPosition,
                                        std::uint8_t* bytes) const
{
    auto* vertices = reinterpret_cast<ParticleVertex*>(bytes);
    Point3F dir = mEmitterData->orientOnVelocity ? particle.velocity : particle.orientation;
    // Each component is tested by its square, so a velocity counts as none while every component
    // is at most about 0.01 in size. Normalizing such a vector would give no usable axis.
    if (mEmitterData->orientOnVelocity && dir.x * dir.x <= 0.0001f && dir.y * dir.y <= 0.0001f &&
        dir.z * dir.z <= 0.0001f)
    {
        // No direction to stretch along: a quad of no size at the particle,
        // so nothing of an earlier frame shows through.
        for (std::uint32_t k = 0; k < 4; ++k)
            setParticleCorner(&vertices[k], particle.position);
        writeColorAndUVs(particle, bytes);
        return;
    }
    const float width = particle.size * 0.5f;
    // The cross product is perpendicular to both the line of sight and the axis. Its length means
    // nothing, so neither input has to be normalized beforehand.
    Point3F side = mCross(particle.position - cameraPosition, dir);
    side.normalize();
    dir.normalize();
    // Both axes are unit length by now, so the quad is size long and size wide; a faster particle
    // is turned but not lengthened.
    dir = dir * width;
    side = side * width;
    setStretchedCorners(vertices, particle.position, dir, side);
    writeColorAndUVs(particle, bytes);
}

// Builds a quad in the plane across alignDirection, whatever the camera does. Both the spin and
// the second axis keep their length only if alignDirection is a unit vector.
void ParticleEmitter::buildAlignedQuad(const Particle& particle, std::uint8_t* bytes) const
{
    auto* vertices = reinterpret_cast<ParticleVertex*>(bytes);
    const Point3F dir = mEmitterData->alignDirection;
    // Picks a helper axis that cannot be parallel to dir, which would make the cross product zero.
    // A dir of (0, 1, 0) takes the z axis, and (0, 0, 1) takes the y axis.
    const Point3F ref =
        std::fabs(dir.y) > std::fabs(dir.z) ? Point3F(0.0f, 0.0f, 1.0f) : Point3F(0.0f, 1.0f, 0.0f);
    Point3F right = mCross(ref, dir);
    right.normalize();

    if (particle.spinRate < -0.000001f || particle.spinRate > 0.000001f)
    {
        // Turns right about dir with a quaternion whose vector part is q and scalar part is c. It
        // is applied from both sides, which doubles the turn, hence half the angle here.
        const auto half = static_cast<float>(static_cast<double>(particle.ageMS) * particle.spinRate *
                                             kDegreesPerSecondPerMsToRadians * 0.5);
        const float s = std::sin(half);
        const float c = std::cos(half);
        const Point3F q(dir.x * s, dir.y * s, dir.z * s);
        const float vx = right.x * c + right.z * q.y - right.y * q.z;
        const float vy = right.y * c + right.x * q.z - right.z * q.x;
        const float vz = right.z * c + right.y * q.x - right.x * q.y;
        // The scalar part of the first product with its sign flipped; the second product below
        // adds it back on that basis.
        const float vw = right.x * q.x + right.y * q.y + right.z * q.z;
        right = Point3F(c * vx + q.x * vw + q.y * vz - q.z * vy, c * vy + q.y * vw + q.z * vx - q.x * vz,
                        c * vz + q.z * vw + q.x * vy - q.y * vx);
    }

    const float width = particle.size * 0.5f;
    Point3F cross = mCross(right, dir);
    right = right * width;
    cross = cross * width;
    setStretchedCorners(vertices, particle.position, right, cross);
    writeColorAndUVs(particle, bytes);
}

// Builds all quads in the shared scratch array and then copies them to the vertex buffer, which is
// made here on demand. On an early return the buffer may still be null or hold older vertices.
void ParticleEmitter::fillVertices(const Point3F& cameraPosition, const ColorF& ambientColor)
{
    GFXDevice* device = GFXDevice::get();
    if (!device || !mEmitterData || liveCount <= 0)
        return;
    mFillAmbient = ambientColor;
    const ParticleEmitterData& data = *mEmitterData;
    const MatrixF& world = device->getWorldMatrix();

    std::vector<SortedParticle>& sorted = particleSortList();
    if (data.sortParticles)
    {
        sorted.clear();
        Point3F viewDepth;
        // Row 1 of the world matrix is the depth axis. The dot product leaves out the matrix
        // translation, which would add the same amount to every key and not change the order.
        world.getRow(1, viewDepth);
        for (const Particle* particle = liveList; particle; particle = particle->next)
            sorted.push_back({particle, mDot(particle->position, viewDepth)});
        if (!sorted.empty())
            std::qsort(sorted.data(), sorted.size(), sizeof(SortedParticle), &compareParticleDepth);
    }

    std::vector<ParticleVertex>& scratch = particleVertexScratch();
    const auto count = static_cast<std::size_t>(liveCount);
    // Grown before any quad is written, since resizing may move the storage that writeQuad points
    // into.
    if (scratch.size() < count * 4 + 64)
        scratch.resize(count * 4 + 64);

    MatrixF camView = world;
    // Turns the matrix rows into the columns that buildBillboardQuad reads as its view axes.
    camView.transpose();
    std::size_t k = 0;
    const auto writeQuad = [&](const Particle& particle)
    {
        // The buffer is sized by liveCount, so a list that runs longer must not write beyond it.
        if (k >= count)
            return;
        // Reverse order fills from the back: with 3 particles the quads go to places 2, 1 and 0.
        const std::size_t quad = data.reverseOrder ? count - 1 - k : k;
        auto* bytes = reinterpret_cast<std::uint8_t*>(&scratch[quad * 4]);
        // orientParticles wins when alignParticles is set as well.
        if (data.orientParticles)
            buildOrientedQuad(particle, cameraPosition, bytes);
        else if (data.alignParticles)
            buildAlignedQuad(particle, bytes);
        else
            buildBillboardQuad(particle, camView, bytes);
        ++k;
    };
    if (data.sortParticles)
        for (const SortedParticle& entry : sorted)
            writeQuad(*entry.particle);
    else
        for (const Particle* particle = liveList; particle; particle = particle->next)
            writeQuad(*particle);

    // The buffer is remade when there are more particles than it was made for, and kept when there
    // are fewer: made for 100, it serves 40 but is replaced at 120.
    if (!vertexBuffer || vertexBufferParticles < liveCount)
    {
        vertexBufferParticles = liveCount;
        // Dropped first, so a failed allocation leaves a null handle. The check below then ends
        // the fill, and the next call tries again.
        vertexBuffer = nullptr;
        vertexBuffer.allocPosColorTexVertexBuffer(device, static_cast<std::uint32_t>(count * 4),
                                                  DynamicBuffer);
    }
    if (!vertexBuffer)
        return;
    void* target = vertexBuffer->lock(0, static_cast<std::uint32_t>(count * 4));
    if (!target)
        return;
    std::memcpy(target, scratch.data(), count * 4 * sizeof(ParticleVertex));
    vertexBuffer->unlock();
}

void ParticleEmitter::prepareRender(SceneRenderState* state)
{
    if (!mEmitterData || state->isShadowPass() || (state->isReflectPass() && !mEmitterData->renderReflection))
        return;
    // liveList is tested beside the count because the texture fallback below reads its first
    // particle.
    if (dead || liveCount <= 0 || !liveList)
        return;
    const Point3F cameraPosition = state->getCameraFrustum().getPosition();
    fillVertices(cameraPosition, state->getAmbientLightColor());
    RenderPassManager* pass = state->getRenderPass();
    GFXDevice* device = GFXDevice::get();
    // The buffer can be tested only now, after fillVertices had its chance to make it.
    if (!vertexBuffer || !pass || !device)
        return;

    const ParticleEmitterData& data = *mEmitterData;
    GFXTextureObject* texture = data.textureHandle.getPointer();
    if (!texture)
        texture = liveList->data->textureHandle.getPointer();

    auto* inst = pass->allocInst<ParticleRenderInst>();
    inst->setType(RenderPassManager::RIT_Particle);
    inst->isTranslucent = true;
    inst->sortDistSquared = getRenderWorldBox().squaredDistanceTo(cameraPosition);
    // Emitters that share a texture get the same key. Without a texture, the address of this
    // emitter's own buffer handle sets it apart.
    const void* key = texture ? static_cast<const void*>(texture) : static_cast<const void*>(&vertexBuffer);
    // On a 64-bit build just the low 32 bits of the address survive, so equal keys do not prove
    // equal textures.
    inst->primaryKey = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key));
    // The instance stores addresses of members of the emitter and its datablock, so both must
    // outlive the drawing of this pass.
    inst->vertBuff = &vertexBuffer;
    inst->primBuff = &mEmitterData->indexBuffer;
    // The shared index buffer covers poolSize quads.
    inst->count = static_cast<std::uint32_t>(
        std::min<std::uint32_t>(static_cast<std::uint32_t>(liveCount), data.poolSize));
    inst->glow = data.glow;
    const MatrixF modelViewProj =
        device->getProjectionMatrix() * device->getViewMatrix() * device->getWorldMatrix();
    inst->modelViewProj = pass->allocMatrix(modelViewProj);
    inst->blendStyle = static_cast<std::uint8_t>(data.blendStyle);
    inst->drawState = data.highResOnly ? 0 : 1;
    inst->softnessDistance = data.softnessDistance;
    // Works on a copy, so that putting the last emit position into the matrix leaves
    // boundsTransform as it was.
    MatrixF bounds = boundsTransform;
    bounds.setPosition(lastEmitPosition);
    inst->bbModelViewProj = pass->allocMatrix(modelViewProj * bounds);
    inst->diffuseTex = texture;
    pass->addInst(inst);
}
