// PhysicsShape: a networked, destructible game object whose motion comes from
// one physics body made of its shape's collision meshes; PhysicsShapeData,
// its datablock. The server sends the simulated state, clients correct their
// own bodies and smooth the shown correction.
//
// Contract: main thread only. Without an active physics plug-in neither the
// datablock (preload) nor the object (registration) can be used, each
// refusal reported on the console. A state update with a non-finite value
// marks the packet invalid and reaches no body.
#pragma once

#include <cstdint>
#include <memory>

#include "console/sim/simObjectRef.h"
#include "core/resource.h"
#include "core/util/refBase.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/physics/physicsDebris.h"
#include "qnr/physics/physicsObject.h"
#include "qnr/physics/physicsPlugin.h"

class ExplosionData;
class PhysicsCollisionShape;
class PhysicsDebrisData;
class PhysicsWorld;
class TSShape;
class TSShapeInstance;
class TSThread;

/// Where a physics shape is simulated; sent in 3 bits.
enum PhysicsSimType : std::int32_t
{
    PhysicsSimType_ClientOnly = 0,
    PhysicsSimType_ServerOnly = 1,
    PhysicsSimType_ClientServer = 2,
};

const EngineTypeInfo& engineEnumType(PhysicsSimType);
extern std::int32_t TypePhysicsSimType;

class PhysicsShapeData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<PhysicsShapeData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    PhysicsShapeData();
    ~PhysicsShapeData() override;

    /// Also listens for changes of the shape file.
    bool onAdd() override;
    void onRemove() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Needs an active plug-in, a loadable shape and collision meshes.
    bool preload(bool server, String& errorText) override;

    /// The referenced datablocks, null when a reference names nothing of
    /// its class.
    PhysicsDebrisData* getDebris();
    ExplosionData* getExplosion();
    PhysicsShapeData* getDestroyedShape();

    InternedString shapeName;
    Resource<TSShape> shape;
    StrongRef<PhysicsCollisionShape> collisionShape;
    PhysicsBodySettings body;
    PhysicsSimType simType = PhysicsSimType_ClientServer;
    SimObjectRef debris;
    SimObjectRef explosion;
    SimObjectRef destroyedShape;

private:
    void onResourceChanged(const Quenor::Path& path);
    bool mWatching = false;
};

class PhysicsShape : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<PhysicsShape> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        ShapeStateMask = 0x40,
        ShapeDamageMask = 0x100,
    };

    /// $PhysicsShape::noCorrections and $PhysicsShape::noSmoothing.
    static bool smNoCorrections;
    static bool smNoSmoothing;

    PhysicsShape();
    ~PhysicsShape() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// The datablock's mass; 0 without a datablock.
    float getObjectMass() const override;
    void setTransform(const MatrixF& transform) override;
    /// Ignored: a physics shape is never scaled.
    void setScale(const Point3F& scale) override;
    Point3F getVelocity() const override { return mState.linVelocity; }
    void applyImpulse(const Point3F& position, const VectorF& impulse) override;
    void applyRadialImpulse(const Point3F& origin, float radius, float magnitude) override;
    void prepareRender(SceneRenderState* state) override;
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    void advanceTime(float seconds) override;

    /// Switches the body and drawing off and makes the replacement pieces.
    void destroy();
    /// Undoes destroy.
    void restore();
    bool isDestroyed() const { return mDestroyed; }
    /// The transform a physics reset's restore puts the shape back to.
    const MatrixF& getRestoreTransform() const { return mResetTransform; }
    void setRestoreTransform(const MatrixF& transform) { mResetTransform = transform; }

    PhysicsBody* getBody() const { return mBody.get(); }
    PhysicsWorld* getWorld() const { return mWorld; }
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }
    const PhysicsBodyState& getState() const { return mState; }
    const PhysicsBodyState& getRenderState(int index) const { return mRenderStates[index]; }
    PhysicsShape* getDestroyedShapeObject() const { return mDestroyedShapeObject.getPointer(); }
    TSThread* getAmbientThread() const { return mAmbientThread; }
    bool getPlayAmbient() const { return mPlayAmbient; }

    /// The share of the old shown pose kept after a correction of that
    /// length: 0.1 up to 2 units, 0.9 from 18 units.
    static float smoothingFactor(float errorLength);
    /// How an orientation component travels in 9 bits.
    static std::uint32_t packOrientation(float component);

private:
    PhysicsShapeData* shapeData() const;
    bool buildShape();
    void destroyBodyAndInstance();
    void updateAmbient();
    void handlePhysicsReset(PhysicsResetEvent event);
    PhysicsResetSignal::DelegateSig resetDelegate()
    {
        return PhysicsResetSignal::DelegateSig::fromMethod<&PhysicsShape::handlePhysicsReset>(this);
    }
    void readState(BitStream* stream);

    std::unique_ptr<PhysicsBody> mBody;
    PhysicsWorld* mWorld = nullptr;
    MatrixF mResetTransform{true};
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    PhysicsBodyState mState;
    PhysicsBodyState mRenderStates[2];
    bool mDestroyed = false;
    bool mPlayAmbient = false;
    std::int32_t mAmbientSequence = -1;
    TSThread* mAmbientThread = nullptr;
    WeakRefPtr<PhysicsShape> mDestroyedShapeObject;
    bool mResetSubscribed = false;
};

extern std::int32_t TypePhysicsShapeRef;
extern std::int32_t TypePhysicsShapeDataRef;
