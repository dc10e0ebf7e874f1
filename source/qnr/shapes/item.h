// Item: a loose object that falls, bounces, slides and comes to rest, may
// spin for display and may stick to what it hits (ammunition, pick-ups).
// ItemData carries its friction, bounce, stickiness, gravity factor, speed
// limit and light settings.
#pragma once

#include <cstdint>
#include <memory>

#include "collision/boxConvex.h"
#include "math/mBox.h"
#include "math/mColor.h"
#include "math/mPoint3.h"
#include "qnr/shapes/shapeBase.h"

class PhysicsBody;

enum ItemLightType : std::int32_t
{
    NoLight = 0,
    ConstantLight = 1,
    PulsingLight = 2,
};

const EngineTypeInfo& engineEnumType(ItemLightType);

class ItemData : public ShapeBaseData
{
    using Parent = ShapeBaseData;

public:
    static ConcreteClassRep<ItemData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    ItemData();
    /// Brings friction, elasticity and gravityMod into 0 .. 1 (the range the
    /// network form holds), with a warning for each value that was outside.
    bool preload(bool server, String& errorText) override;
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;

    float friction = 0.0f;
    float elasticity = 0.0f;
    bool sticky = false;
    float gravityMod = 1.0f;
    /// 0 or less: no limit.
    float maxVelocity = 25.0f;
    std::int32_t lightType = NoLight;
    ColorF lightColor{1.0f, 1.0f, 1.0f, 1.0f};
    std::int32_t lightTime = 1000;
    float lightRadius = 10.0f;
    bool lightOnlyStatic = false;
    bool simpleServerCollision = true;
};

class Item : public ShapeBase
{
    using Parent = ShapeBase;

public:
    static ConcreteClassRep<Item> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    /// The Item:: script globals.
    static void consoleInit();

    enum : std::uint32_t
    {
        InitialUpdateBit = 1u << 0,
        CollisionObjectBit = 0x1000000u,
        PositionBit = 0x2000000u,
        RotationBit = 0x4000000u,
    };

    /// Ticks during which the object given to setCollisionTimeout is passed
    /// through.
    static constexpr std::int32_t CollisionTimeoutTicks = 15;

    struct Interpolation
    {
        Point3F position{0.0f, 0.0f, 0.0f};
        Point3F positionStep{0.0f, 0.0f, 0.0f};
        std::int32_t warpTicks = 0;
        Point3F warpOffset{0.0f, 0.0f, 0.0f};
        float dt = 1.0f;
    };

    Item();
    ~Item() override;

    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// Keeps the translation; the rotation becomes a turn about z only (none
    /// for a rotating item). A moving item wakes.
    void setTransform(const MatrixF& transform) override;
    void collectConvexes(const Box3F& box, Convex* convex) override;
    bool addToPolyList(std::int32_t context, AbstractPolyList* list, const Box3F& box, const Sphere3F&) override;
    Point3F getVelocity() const override { return mVelocity; }
    /// Held to maxVelocity; wakes the item.
    void setVelocity(const Point3F& velocity) override;
    /// Replaces the velocity by impulse / mass.
    void applyImpulse(const Point3F& position, const VectorF& impulse) override;
    void processTick(const Move* move) override;
    void interpolateTick(float delta) override;
    /// A rotating item turns once every 6 seconds.
    void advanceTime(float seconds) override;

    virtual void onStickyCollision();
    virtual void onEnterLiquid(float waterCoverage, const char* liquidType);
    virtual void onLeaveLiquid(const char* liquidType);

    /// The object's collision is ignored for the next 15 ticks.
    void setCollisionTimeout(ShapeBase* object);
    bool isStatic() const { return mStatic; }
    bool isAtRest() const { return mAtRest; }
    bool isRotating() const { return mRotate; }
    bool isInLiquid() const { return mInLiquid; }
    ShapeBase* getCollisionObject() const { return mCollisionObject; }
    std::int32_t getCollisionTimeout() const { return mCollisionTimeout; }
    const Point3F& getStickyPosition() const { return mStickyPosition; }
    const Point3F& getStickyNormal() const { return mStickyNormal; }
    const Interpolation& getInterpolation() const { return mDelta; }
    ItemData* getItemData() const { return mItemData; }
    /// The item's body in the physics world of the active plug-in, or null.
    PhysicsBody* getPhysicsBody() const { return mPhysicsRep.get(); }

    /// Fraction of a tick under which a client snaps instead of warping, and
    /// the most ticks a warp takes.
    static float smMinWarpTicks;
    static std::int32_t smMaxWarpTicks;

protected:
    Interpolation mDelta;
    ItemData* mItemData = nullptr;
    bool mStatic = false;
    bool mRotate = false;
    Point3F mVelocity{0.0f, 0.0f, 0.0f};
    bool mAtRest = true;
    std::int32_t mAtRestCounter = 0;
    bool mInLiquid = false;
    ShapeBase* mCollisionObject = nullptr;
    std::int32_t mCollisionTimeout = 0;
    std::unique_ptr<PhysicsBody> mPhysicsRep;
    /// A subclass adds the item to the scene and raises its callbacks.
    bool mSubclassHandlesScene = false;
    std::uint32_t mDropTime = 0;
    Point3F mStickyPosition{0.0f, 0.0f, 0.0f};
    Point3F mStickyNormal{0.0f, 0.0f, 0.0f};
    BoxConvex mConvex;
    Box3F mWorkingQueryBox{-1e9f, -1e9f, -1e9f, -1e9f, -1e9f, -1e9f};

private:
    /// Rebuilds the body: a trigger box on the server for simple collision,
    /// else the shape's collision meshes; none without a plug-in.
    void updatePhysicsBody();
    void updateWorkingCollisionSet(float dt);
    void updatePos(float dt);
    void bounce(const VectorF& normal, float bd);
    void stick(const Point3F& point, const Point3F& normal);
    /// Queues a contact with a shape on the server.
    void queueShapeCollision(SceneObject* object);
    static bool setStaticField(void* object, const char* index, const char* data);
    static bool setRotateField(void* object, const char* index, const char* data);
};

extern std::int32_t TypeItemRef;
extern std::int32_t TypeItemDataRef;
