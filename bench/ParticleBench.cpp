// One frame of 50 particle emitters of 2,000 billboard particles each: every
// emitter ages, integrates and interpolates its particles (advanceTime) and
// writes their quads into its vertex buffer (fillVertices), on the null
// device. The floor is the same integrate-and-write loop over Eigen arrays:
// the integration as whole-array expressions, then the size key and the
// four spinning corners, colour and texture coordinates of every particle.
#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "math/mRandom.h"
#include "qnr/fx/particle.h"
#include "qnr/fx/particleEmitter.h"

namespace
{
constexpr int kEmitters = 50;
constexpr int kParticles = 2000;
constexpr float kFrameSeconds = 0.016f;

/// The engine set up once: a kernel, the script engine the emitters' group
/// needs, the null device, one particle and one emitter datablock.
struct ParticleBenchWorld
{
    ParticleBenchWorld()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new GFXNullDevice;
        particle = new ParticleData;
        // Particles outlive any run of the benchmark.
        particle->lifetimeMS = 0x7FFFFFFF;
        // BM_EigenParticleFrame repeats drag, gravity, spin range and size keys as its own
        // constants. Change both places together, or the two benchmarks no longer do the same
        // work.
        particle->dragCoefficient = 0.5f;
        particle->gravityCoefficient = 0.2f;
        particle->spinRandomMin = -90.0f;
        particle->spinRandomMax = 90.0f;
        particle->sizes[1] = 2.0f;
        particle->sizes[2] = 3.0f;
        (void)particle->addToSim();
        data = new ParticleEmitterData;
        // The datablock refers to the particle by id, so the particle is registered first and
        // preload runs only after the list is filled.
        data->particleIds = {particle->getId()};
        data->ejectionVelocity = 3.0f;
        (void)data->addToSim();
        String error;
        (void)data->preload(false, error);
        data->buildIndexBuffer(kParticles);
        setGlobalRandomSeed(108);
        for (int i = 0; i < kEmitters; ++i)
        {
            auto* emitter = new ParticleEmitter;
            (void)emitter->setDataBlock(data);
            (void)emitter->addToSim();
            // Each emitter gets its whole load in one burst, shifted one unit along x from the one
            // before. Nothing is emitted later, so every frame handles the same number of
            // particles.
            emitter->emitBurst(Point3F(float(i), 0.0f, 0.0f), Point3F(0.0f, 0.0f, 1.0f), 1.0f,
                               Point3F(0.0f, 0.0f, 0.0f), kParticles);
            emitters.push_back(emitter);
        }
    }
    GFXNullDevice* device;
    ParticleData* particle;
    ParticleEmitterData* data;
    std::vector<ParticleEmitter*> emitters;
};

ParticleBenchWorld& particleWorld()
{
    // Built on the first call and shared by later ones, so the particles keep ageing from one run
    // to the next instead of starting over.
    static ParticleBenchWorld world;
    return world;
}

void BM_ParticleEmitterFrame(benchmark::State& state)
{
    ParticleBenchWorld& world = particleWorld();
    const Point3F camera(0.0f, -20.0f, 0.0f);
    const ColorF ambient(1.0f, 1.0f, 1.0f, 1.0f);
    for (auto _ : state)
    {
        for (ParticleEmitter* emitter : world.emitters)
        {
            // Has to come before fillVertices, so that the quads are written from this frame's
            // particle state.
            emitter->advanceTime(kFrameSeconds);
            emitter->fillVertices(camera, ambient);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEmitters * kParticles);
}
BENCHMARK(BM_ParticleEmitterFrame)->Unit(benchmark::kMicrosecond);

struct EigenVertex
{
    float point[3];
    std::uint8_t color[4];
    float texCoord[2];
};

/// One emitter's particles as Eigen arrays, one column or entry each.
struct EigenEmitter
{
    explicit EigenEmitter(MRandomLCG& random)
        : position(3, kParticles), velocity(3, kParticles), acceleration(3, kParticles), age(kParticles),
          lifetime(kParticles), spin(kParticles), size(kParticles), vertices(kParticles * 4)
    {
        for (int i = 0; i < kParticles; ++i)
        {
            position.col(i) << random.nextFloat(), random.nextFloat(), random.nextFloat();
            velocity.col(i) << random.nextFloat() * 3.0f, random.nextFloat() * 3.0f,
                random.nextFloat() * 3.0f;
            acceleration.col(i).setZero();
            age(i) = 0.0f;
            // The nearest float to the engine side's lifetime, 2^31. After one 16 ms frame the age
            // fraction is about 0.0000000075, so particles stay at the very start of their size
            // keys.
            lifetime(i) = 2147483647.0f;
            spin(i) = random.nextFloat() * 180.0f - 90.0f;
            size(i) = 1.0f;
        }
    }
    Eigen::Array3Xf position;
    Eigen::Array3Xf velocity;
    Eigen::Array3Xf acceleration;
    Eigen::ArrayXf age;
    Eigen::ArrayXf lifetime;
    Eigen::ArrayXf spin;
    Eigen::ArrayXf size;
    std::vector<EigenVertex> vertices;
};

void BM_EigenParticleFrame(benchmark::State& state)
{
    MRandomLCG random(108);
    std::vector<EigenEmitter> emitters;
    // Reserving up front keeps the emitters from being moved as the vector grows. They all draw
    // from one generator, so each holds different particles while the fixed seed repeats the same
    // set on every run.
    emitters.reserve(kEmitters);
    for (int i = 0; i < kEmitters; ++i)
        emitters.emplace_back(random);
    const float drag = 0.5f;
    const Eigen::Array3f gravity(0.0f, 0.0f, -9.81f * 0.2f);
    const float times[4] = {0.0f, 0.33f, 0.66f, 1.0f};
    const float sizes[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    const float base[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}};
    const float uvs[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    // Time advances in whole milliseconds: 0.016 s becomes 16 ms, and t is 0.016 again. A frame
    // time of 0.0167 s would also be cut to 16 ms.
    const float ms = std::trunc(kFrameSeconds * 1000.0f);
    const float t = ms / 1000.0f;
    for (auto _ : state)
    {
        for (EigenEmitter& e : emitters)
        {
            e.age += ms;
            // Velocity is updated before position, so the move uses the new speed. A particle at 3
            // along x loses 3 * 0.5 * 0.016 = 0.024, then travels 2.976 * 0.016, about 0.048.
            e.velocity += ((e.acceleration - e.velocity * drag).colwise() + gravity) * t;
            e.position += e.velocity * t;
            for (int i = 0; i < kParticles; ++i)
            {
                const float f = e.age(i) / e.lifetime(i);
                int k = 1;
                // Finds the first key time not below the fraction, starting at 1 so that k - 1 is
                // a valid index. For f = 0.5, k is 2, w is 0.17 / 0.33 = 0.515 and the size is
                // about 2.52. Past the last key k reaches 4 and the size keeps its value.
                while (k < 4 && times[k] < f)
                    ++k;
                if (k < 4)
                {
                    const float w = (f - times[k - 1]) / (times[k] - times[k - 1]);
                    e.size(i) = sizes[k - 1] * (1.0f - w) + sizes[k] * w;
                }
                // Age is in milliseconds and spin in degrees per second, so the factor is pi / 180
                // / 1000. At 1,000 ms and 90 degrees per second the angle is about 1.571, a
                // quarter turn.
                const float angle = e.age(i) * e.spin(i) * 1.745329427649267e-5f;
                const float s = std::sin(angle);
                const float c = std::cos(angle);
                const float width = e.size(i) * 0.5f;
                EigenVertex* quad = &e.vertices[static_cast<std::size_t>(i) * 4];
                for (int corner = 0; corner < 4; ++corner)
                {
                    const float bx = base[corner][0];
                    const float bz = base[corner][1];
                    // The corner turns in the xz plane and y stays put, so the quad faces along y,
                    // the axis on which the engine benchmark's camera sits. At angle 0 and size 1,
                    // corner (-1, 1) lands at (-0.5, 0, 0.5) from the centre.
                    quad[corner].point[0] = e.position(0, i) + (c * bx - s * bz) * width;
                    quad[corner].point[1] = e.position(1, i);
                    quad[corner].point[2] = e.position(2, i) + (s * bx + c * bz) * width;
                    std::memset(quad[corner].color, 255, 4);
                    quad[corner].texCoord[0] = uvs[corner][0];
                    quad[corner].texCoord[1] = uvs[corner][1];
                }
            }
            // Together with ClobberMemory below, this makes the vertex writes count as used, so
            // the compiler cannot drop them.
            benchmark::DoNotOptimize(e.vertices.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEmitters * kParticles);
}
BENCHMARK(BM_EigenParticleFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
