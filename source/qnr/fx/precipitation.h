// Precipitation: rain, snow or any other falling-particle weather. A pool
// of drops falls inside a box that follows the camera or stays where the
// object was placed; drops drift with the global wind, spiral with
// turbulence, and end in a short splash where they hit the world. Scripts
// set the storm's strength at once or ramp it, and ramp the turbulence.
// PrecipitationData holds the textures, shaders, atlas layout and sound.
//
// Contract: the server holds the settings; only clients simulate and draw.
// The pool never holds more than MaxDrops drops whatever the density, and
// a ghost update with a box size or mass that is not a finite value above 0
// is a packet error. Every random draw comes from globalRandom. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/util/refBase.h"
#include "gfx/gfxPrimitiveBuffer.h"
#include "gfx/gfxShader.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "gfx/gfxVertexBuffer.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qnr/gamebase/gameBase.h"
#include "sfx/sfxSource.h"
#include "sfx/sfxTrack.h"

class BaseMatInstance;
class SceneRenderState;
struct DelegateRenderInst;

class PrecipitationData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    /// The atlas sides preload accepts.
    static constexpr std::int32_t MaxPerSide = 256;

    static ConcreteClassRep<PrecipitationData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Refuses atlas sides outside 1..MaxPerSide; on a client resolves the
    /// sound (failing when it names nothing).
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    WeakRefPtr<SFXTrack> soundProfile;
    SFXPendingReference pendingSoundProfile;
    InternedString dropTexture;
    InternedString dropShader;
    InternedString splashTexture;
    InternedString splashShader;
    std::int32_t dropsPerSide = 4;
    std::int32_t splashesPerSide = 2;
};

struct PrecipitationDrop
{
    /// Fall per tick.
    float velocity = 0.0f;
    /// World space with followCam, object space otherwise.
    Point3F position{0.0f, 0.0f, 0.0f};
    Point3F renderPosition{0.0f, 0.0f, 0.0f};
    /// Turbulence phase, radians.
    float time = 0.0f;
    float mass = 1.0f;
    std::int32_t texCoordIndex = 0;
    bool toRender = false;
    /// Falling and visible; cleared when it lands.
    bool valid = true;
    /// Where it will land; z -1000 when nothing is below.
    Point3F hitPos{0.0f, 0.0f, 0.0f};
    std::uint32_t hitType = 0;
    /// Splash list links (indices into the pool, -1 for none).
    std::int32_t nextSplash = -1;
    std::int32_t prevSplash = -1;
    bool inSplashList = false;
    std::uint32_t animStartTime = 0;
};

class Precipitation : public GameBase
{
    using Parent = GameBase;

public:
    static constexpr std::int32_t MaxDrops = 100000;

    /// Dirty bits of the ghost update.
    enum : std::uint32_t
    {
        DataMask = 1u << 6,
        PercentageMask = 1u << 7,
        StormMask = 1u << 8,
        TransformMask = 1u << 9,
        TurbulenceMask = 1u << 10,
    };

    static ConcreteClassRep<Precipitation> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    Precipitation();
    ~Precipitation() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    /// Takes only a PrecipitationData; on a client starts its sound.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    void prepareRender(SceneRenderState* state) override;

    // ---- Storm and turbulence ----------------------------------------------

    void setPercentage(float percentage);
    /// Ramps the percentage to the target over milliseconds (0: at once).
    void modifyStorm(float percentage, std::uint32_t milliseconds);
    /// Ramps maxTurbulence and turbulenceSpeed over milliseconds.
    void setTurbulence(float max, float speed, std::uint32_t milliseconds);
    float getPercentage() const { return mPercentage; }
    bool isStormRamping() const { return mStormRamp.active; }
    bool isTurbulenceRamping() const { return mTurbulenceRamp.active; }

    // ---- Drops ----------------------------------------------------------------

    /// Sizes the pool to numDrops x percentage x the density preference.
    void resetDrops();
    void randomizeDrop(PrecipitationDrop& drop);
    /// Brings a drop back into the box; true when it moved it.
    bool wrapIntoBox(PrecipitationDrop& drop, const Box3F& box);
    void computeDropImpact(PrecipitationDrop& drop);
    std::vector<PrecipitationDrop>& getDrops() { return mDrops; }
    /// The first splash, newest first; -1 for none.
    std::int32_t getFirstSplash() const { return mSplashHead; }
    std::uint32_t getSplashCount() const;
    std::uint32_t getHitMask() const { return mHitMask; }

    // ---- Drawing (precipitationRender.cpp) -----------------------------------

    void buildRenderTables();
    void initMaterials();
    /// A run says once for each shader name that it gives no shader; tests
    /// forget them.
    static void forgetShadersMissingSaid();
    void renderDrops(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);
    const std::vector<Point2F>& getDropTexCoords() const { return mDropTexCoords; }
    const std::vector<Point2F>& getSplashTexCoords() const { return mSplashTexCoords; }
    std::uint32_t getDropsPerBatch() const { return mDropsPerBatch; }

    // ---- Fields --------------------------------------------------------------

    std::int32_t numDrops = 1024;
    float boxWidth = 200.0f;
    float boxHeight = 100.0f;
    float dropSize = 0.5f;
    float splashSize = 0.5f;
    std::int32_t splashMS = 250;
    bool animateSplashes = true;
    std::int32_t dropAnimateMS = 0;
    float fadeDist = 0.0f;
    float fadeDistEnd = 0.0f;
    bool useTrueBillboards = false;
    bool useLighting = false;
    ColorF glowIntensity{0.0f, 0.0f, 0.0f, 0.0f};
    bool reflect = false;
    bool rotateWithCamVel = true;
    bool doCollision = true;
    bool hitPlayers = false;
    bool hitVehicles = false;
    bool followCam = true;
    bool useWind = false;
    float minSpeed = 1.5f;
    float maxSpeed = 2.0f;
    float minMass = 0.75f;
    float maxMass = 0.85f;
    bool useTurbulence = false;
    float maxTurbulence = 0.1f;
    float turbulenceSpeed = 0.2f;

private:
    struct StormRamp
    {
        bool active = false;
        std::uint32_t startTime = 0;
        std::uint32_t duration = 0;
        float startPct = 0.0f;
        float endPct = 0.0f;
    };
    struct TurbulenceRamp
    {
        bool active = false;
        std::uint32_t startTime = 0;
        std::uint32_t duration = 0;
        float startMax = 0.0f;
        float endMax = 0.0f;
        float startSpeed = 0.0f;
        float endSpeed = 0.0f;
    };
    struct ShaderSlot
    {
        GFXShader* shader = nullptr;
        StrongRef<GFXShaderConstBuffer> constants;
        GFXShaderConstHandle* modelView = nullptr;
        GFXShaderConstHandle* fadeStartEnd = nullptr;
        GFXShaderConstHandle* cameraPos = nullptr;
        GFXShaderConstHandle* ambient = nullptr;
    };

    void updateBounds();
    void rebuildHitMask();
    void pushSplash(std::int32_t index);
    void unlinkSplash(std::int32_t index);
    void clearDrops();
    void deleteSound();
    static void loadShader(ShaderSlot& slot, const InternedString& name);
    static void buildTexCoords(std::vector<Point2F>& table, std::int32_t perSide);

    PrecipitationData* mPrecipData = nullptr;
    float mPercentage = 1.0f;
    std::uint32_t mHitMask = 0;
    StormRamp mStormRamp;
    TurbulenceRamp mTurbulenceRamp;
    std::vector<PrecipitationDrop> mDrops;
    std::int32_t mSplashHead = -1;
    /// Owned; reads null once the sound system deleted it.
    WeakRefPtr<SFXSource> mAmbientSound;

    GFXTexHandle mDropHandle;
    GFXTexHandle mSplashHandle;
    ShaderSlot mDropShader;
    ShaderSlot mSplashShader;
    /// Four corners per atlas entry.
    std::vector<Point2F> mDropTexCoords;
    std::vector<Point2F> mSplashTexCoords;
    std::uint32_t mDropsPerBatch = 0;
    GFXVertexBufferRef mVertexBuffer;
    GFXPrimitiveBufferRef mIndexBuffer;
    GFXStateBlockRef mDropStateBlock;
    GFXStateBlockRef mFallbackStateBlock;
};

extern std::int32_t TypePrecipitationDataRef;
extern std::int32_t TypePrecipitationRef;
