// PhysicsDebris: a client-only game object that breaks a shape into loose
// rigid bodies, one per collision mesh, moves the shape's visible nodes with
// them and removes itself when its lifetime runs out; PhysicsDebrisData,
// its datablock. Also the water, zone and radial-impulse helpers that the
// physics shapes share with it.
//
// Contract: main thread only. A debris is never sent over the network and
// never made on the server: it is a client object from construction.
// spawn returns null or a registered debris; a debris that cannot make its
// bodies (no physics plug-in or client world, no connection to the server,
// no loaded shape) fails registration.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "math/mQuat.h"
#include "qnr/gamebase/gameBase.h"
#include "qnr/physics/physicsPlugin.h"

class BitStream;
class PhysicsBody;
class PhysicsWorld;
class TSShape;
class TSShapeInstance;

/// The body settings both physics datablocks carry, in the order of their
/// network forms.
struct PhysicsBodySettings
{
    float mass = 1.0f;
    float friction = 0.0f;
    float staticFriction = 0.0f;
    float restitution = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float linearSleepThreshold = 1.0f;
    float angularSleepThreshold = 1.0f;
    float waterDampingScale = 1.0f;
    float buoyancyDensity = 0.0f;

    /// Ten raw floats.
    void pack(BitStream* stream) const;
    void unpack(BitStream* stream);
    /// Registers the ten fields of the settings found at offset in the
    /// class; the texts are the note on mass and the documentation of
    /// restitution and buoyancyDensity.
    static void addFields(std::int32_t offset, const char* massNote, const char* restitutionDoc,
                          const char* buoyancyDoc);
};

class PhysicsDebrisData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<PhysicsDebrisData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    PhysicsDebrisData();

    bool onAdd() override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// The server never loads the shape; a client loads it once and makes
    /// its materials.
    bool preload(bool server, String& errorText) override;

    float lifetime = 5.0f;
    float lifetimeVariance = 0.0f;
    PhysicsBodySettings body;
    bool castShadows = true;
    InternedString shapeName;
    Resource<TSShape> shape;
};

class PhysicsDebris : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<PhysicsDebris> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// $pref::PhysicsDebris::lifetimeScale.
    static float smLifetimeScale;

    /// A new registered debris, or null when there is no datablock, its
    /// scaled lifetime is under one second or registration failed.
    static PhysicsDebris* spawn(PhysicsDebrisData* data, const MatrixF& transform,
                                const Point3F& linearVelocity);

    PhysicsDebris();
    ~PhysicsDebris() override;

    bool onAdd() override;
    void onRemove() override;
    void applyImpulse(const Point3F& position, const VectorF& impulse) override;
    void applyRadialImpulse(const Point3F& origin, float radius, float magnitude) override;
    void prepareRender(SceneRenderState* state) override;
    /// Takes only a PhysicsDebrisData; the GameBase datablock stays null.
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    void advanceTime(float seconds) override;

    PhysicsDebrisData* getDebrisData() const { return mDebrisData; }
    float getLifetimeRemaining() const { return mLifetimeRemaining; }
    std::size_t getFragmentCount() const { return mFragments.size(); }
    PhysicsBody* getFragmentBody(std::size_t index) const { return mFragments[index].body.get(); }
    const std::vector<std::uint32_t>& getFragmentNodes(std::size_t index) const
    {
        return mFragments[index].nodeIds;
    }
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }
    void setInitialVelocity(const Point3F& velocity) { mInitialVelocity = velocity; }

private:
    struct DebrisFragment
    {
        std::vector<std::uint32_t> nodeIds;
        std::unique_ptr<PhysicsBody> body;
        Point3F position{0, 0, 0};
        Point3F lastPosition{0, 0, 0};
        QuaternionF rotation;
        QuaternionF lastRotation;
    };

    bool createFragments();
    void destroyFragments();
    void collectFragmentNodes(std::int32_t colNode, std::vector<std::uint32_t>& nodeIds) const;
    /// Sets the bounds from a world box gathered from the bodies.
    void finishBounds(const Box3F& worldBox);
    void handlePhysicsReset(PhysicsResetEvent event);
    PhysicsResetSignal::DelegateSig resetDelegate()
    {
        return PhysicsResetSignal::DelegateSig::fromMethod<&PhysicsDebris::handlePhysicsReset>(this);
    }

    float mLifetimeRemaining = 0.0f;
    Point3F mInitialVelocity{0, 0, 0};
    PhysicsDebrisData* mDebrisData = nullptr;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
    PhysicsWorld* mWorld = nullptr;
    std::vector<DebrisFragment> mFragments;
    bool mResetSubscribed = false;
};

namespace PhysicsGameObjects
{
/// Recomputes the body's damping from the water it is in, adds buoyancy and
/// the push of the physical zones it overlaps; nothing while the world is
/// not simulating.
void applyContainerForces(SceneObject* object, PhysicsWorld* world, PhysicsBody* body, const Box3F& bounds,
                          const PhysicsBodySettings& values);
/// The impulse a radial push from origin gives a body centred at centre:
/// full magnitude within the radius, falling off with distance beyond it;
/// straight up when the centre is the origin.
Point3F radialImpulse(const Point3F& centre, const Point3F& origin, float radius, float magnitude);
/// Draws the shape instance at the object's render transform and scale with
/// the fade, lit by at most four lights around the object.
void drawShape(SceneObject* object, TSShapeInstance* instance, SceneRenderState* state, float fade);
} // namespace PhysicsGameObjects

extern std::int32_t TypePhysicsDebrisRef;
extern std::int32_t TypePhysicsDebrisDataRef;
