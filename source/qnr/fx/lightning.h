// Lightning: a storm area placed in a level. The server object decides when
// and where lightning strikes (so many times a minute, or when a script
// asks), may hit the highest player or vehicle in sight under the strike,
// and sends a LightningStrikeEvent to every client. The client object turns
// each event into three bolts, a strike sound and a thunder that waits for
// the distance to the camera. LightningData holds the sounds and textures.
//
// Contract: the strike point, the chance to hit, the bolt offsets and delays
// and all bolt shapes draw from globalRandom; the choice of a thunder sound
// from a generator of the lightning code's own. A received event whose
// target names nothing strikes the ground. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/refBase.h"
#include "gfx/gfxStateBlock.h"
#include "gfx/gfxTextureObject.h"
#include "math/mColor.h"
#include "math/mPoint2.h"
#include "math/mPoint3.h"
#include "qnr/fx/lightningBolt.h"
#include "qnr/gamebase/gameBase.h"
#include "sfx/sfxTrack.h"
#include "sim/netEvent.h"

class BaseMatInstance;
class Lightning;
class SceneRenderState;
struct DelegateRenderInst;

class LightningData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static constexpr std::int32_t MaxThunders = 8;
    static constexpr std::int32_t MaxTextures = 8;

    static ConcreteClassRep<LightningData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Moves the empty thunder slots last and counts the others; on a client
    /// resolves the sounds (a failure empties the slot, logged) and loads
    /// the textures. Never fails.
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    WeakRefPtr<SFXTrack> strikeSound;
    WeakRefPtr<SFXTrack> thunderSounds[MaxThunders];
    InternedString strikeTextures[MaxTextures];

    SFXPendingReference pendingStrikeSound;
    SFXPendingReference pendingThunderSounds[MaxThunders];
    GFXTexHandle strikeTextureHandles[MaxTextures];
    /// Usable thunder slots, counted by preload.
    std::uint32_t numThunders = 0;
};

/// One strike on a client: three bolts to the point, aged every frame.
struct LightningStrike
{
    float xVal = 0.0f;
    float yVal = 0.0f;
    float deathAge = 1.6f;
    float currentAge = 0.0f;
    Bolt bolt[3];
    LightningStrike* next = nullptr;
};

/// A thunder waiting for the sound to cross the distance.
struct PendingThunder
{
    float time = 0.0f;
    PendingThunder* next = nullptr;
};

class LightningStrikeEvent : public NetEvent
{
public:
    static ConcreteClassRep<LightningStrikeEvent> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();

    /// The demo form is the packet form, so a recorded strike plays back.
    void write(NetConnection* connection, BitStream* stream) override;
    void pack(NetConnection* connection, BitStream* stream) override;
    void unpack(NetConnection* connection, BitStream* stream) override;
    void process(NetConnection* connection) override;

    /// Fractions 0..1 of the area's width and depth from its minimum corner.
    Point2F mStart{0.0f, 0.0f};
    WeakRefPtr<SceneObject> mTarget;
    WeakRefPtr<Lightning> mLightning;
};

class Lightning : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Lightning> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    Lightning();
    ~Lightning() override;

    bool onAdd() override;
    void onRemove() override;
    /// Takes only a LightningData.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void prepareRender(SceneRenderState* state) override;
    void processTick(const Move* move) override;
    void interpolateTick(float) override {}
    void advanceTime(float seconds) override;

    // ---- Server ---------------------------------------------------------------

    /// Harmless bolts on every client.
    void warningFlashes();
    /// Picks a point, maybe a target under it, and sends the strike.
    void strikeRandomPoint();
    /// Reports the hit to script (or to an installed engine callback).
    virtual void applyDamage(const Point3F& hitPosition, const Point3F& hitNormal, SceneObject* hitObject);

    // ---- Client ---------------------------------------------------------------

    void processStrikeEvent(LightningStrikeEvent* event);
    void queueThunder(const LightningStrike* strike);
    /// The world height of the terrain under the point; 0 without terrain.
    float findGroundHeight(const Point3F& point) const;
    void renderStrikes(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);

    LightningData* getLightningData() const { return mLightningData; }
    LightningStrike* getStrikes() const { return mStrikeListHead; }
    PendingThunder* getThunders() const { return mThunderListHead; }
    std::uint32_t getLastStrikeTime() const { return mLastThink; }

    std::int32_t strikesPerMinute = 12;
    float strikeWidth = 2.5f;
    float strikeRadius = 20.0f;
    ColorF color{1.0f, 1.0f, 1.0f, 1.0f};
    ColorF fadeColor{0.1f, 0.1f, 1.0f, 1.0f};
    float chanceToHitTarget = 0.5f;
    float boltStartRadius = 20.0f;
    bool useFog = true;

private:
    /// Sends an event for the strike to every client connection.
    void postStrike(const Point2F& start, SceneObject* target);
    void playThunder();
    static Point3F worldBoxCenter(const SceneObject* object);

    LightningData* mLightningData = nullptr;
    GFXStateBlockRef mStrikeStateBlock;
    std::uint32_t mLastThink = 0;
    LightningStrike* mStrikeListHead = nullptr;
    PendingThunder* mThunderListHead = nullptr;
};

extern std::int32_t TypeLightningDataRef;
extern std::int32_t TypeLightningRef;
