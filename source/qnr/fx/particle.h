// ParticleData: the datablock describing one kind of particle - its motion,
// lifetime, spin, colour and size keys and its texture or texture tiles -
// and Particle, the record an emitter keeps per live particle.
//
// Contract: onAdd adjusts what it can and refuses spin, frame-rate and
// animation settings it cannot use (an animation needs at least one frame,
// at most 65,536 after expansion). The texture, the frame list and the tile
// grid exist on clients after preload only. unpackData keeps every value in
// the range its field can hold. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/dataBlock.h"
#include "core/strings/stringTable.h"
#include "gfx/gfxTextureObject.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"

class ParticleData;

/// One particle; owned by its emitter's blocks, linked into its live or free
/// list.
struct Particle
{
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F velocity{0.0f, 0.0f, 0.0f};
    Point3F acceleration{0.0f, 0.0f, 0.0f};
    /// The ejection direction, for oriented drawing.
    Point3F orientation{0.0f, 0.0f, 1.0f};
    std::uint32_t lifetimeMS = 0;
    ParticleData* data = nullptr;
    std::uint32_t ageMS = 0;
    ColorF color{1.0f, 1.0f, 1.0f, 1.0f};
    float size = 1.0f;
    /// Degrees per second.
    float spinRate = 0.0f;
    Particle* next = nullptr;
};

class ParticleData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static constexpr std::uint32_t KeyCount = 4;
    static constexpr std::int32_t MaxTiles = 256;
    /// The longest frame list an animation may expand to.
    static constexpr std::uint32_t MaxFrames = 65536;
    static constexpr float Gravity = 9.81f;

    ParticleData();
    ~ParticleData() override;

    static ConcreteClassRep<ParticleData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    /// On a client loads the texture and builds the frame list and tile grid;
    /// false with "Missing particle texture: %s" when the texture is missing
    /// (the tables are still built). The server does nothing.
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    /// Loads the texture again; false with the error text when it is missing.
    bool reload(char errorText[256]);
    /// Fills the datablock's share of a freshly ejected particle whose
    /// velocity holds its ejection velocity; draws from globalRandom.
    void prepareParticle(Particle* particle, const Point3F& inheritVelocity) const;

    /// The number of frames animTexFrames expands to, counting no further
    /// than limit + 1; 0 when it holds no frame token.
    static std::uint64_t countFrames(const char* frames, std::uint64_t limit);

    float dragCoefficient = 0.0f;
    float windCoefficient = 0.0f;
    float gravityCoefficient = 0.0f;
    float inheritedVelFactor = 0.0f;
    float constantAcceleration = 0.0f;
    std::int32_t lifetimeMS = 1000;
    std::int32_t lifetimeVarianceMS = 0;
    float spinSpeed = 1.0f;
    float spinRandomMin = 0.0f;
    float spinRandomMax = 0.0f;
    bool useInvAlpha = false;
    bool animateTexture = false;
    std::int32_t framesPerSec = 1;
    Point2F textureCoords[KeyCount];
    Point2I animTexTiling{0, 0};
    InternedString animTexFrames;
    InternedString textureName;
    ColorF colors[KeyCount];
    float sizes[KeyCount];
    float times[KeyCount];

    GFXTexHandle textureHandle;
    std::uint32_t frameCount = 1;
    std::vector<std::uint8_t> frameList;
    /// (tilesX + 1) x (tilesY + 1) tile corners, row after row.
    std::vector<Point2F> tileUVs;

private:
    bool loadTexture(const char* caller, std::int32_t line);
};

/// Console type of a ParticleData pointer given by id or name.
extern std::int32_t TypeParticleDataRef;
