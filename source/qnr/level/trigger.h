// Trigger: an invisible volume that keeps the list of game objects inside it
// and reports enters, leaves and stays to script (three command texts on the
// trigger, three callbacks on its TriggerData) and to subclasses.
//
// A trigger never searches: moving objects offer themselves through
// potentialEnterObject each tick, and the trigger tests them against its
// polyhedron. Leavers are found when the trigger re-tests its list on its own
// tick, every tickPeriodMS. The logic runs on the server object, or on the
// client copy when the datablock's clientSide is set.
//
// Contract for subclasses: call the base constructor and onAdd; overrides of
// onAdd, packUpdate, unpackUpdate and inspectPostApply call the base first.
// An override of potentialEnterObject may filter and then call the base,
// which ignores objects already listed, so an object may be offered every
// tick. Objects are listed once each, in order of entry. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "collision/convex.h"
#include "collision/earlyOutPolyList.h"
#include "core/util/str.h"
#include "core/util/tVector.h"
#include "math/mColor.h"
#include "qnr/gamebase/gameBase.h"
#include "scene/polyhedron.h"

class PhysicsBody;

class BaseMatInstance;
class SceneRenderState;
class Trigger;
struct DelegateRenderInst;

class TriggerData : public GameBaseData
{
    using Parent = GameBaseData;

public:
    static ConcreteClassRep<TriggerData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// A negative tickPeriodMS becomes 0, with an error line.
    bool onAdd() override;
    /// tickPeriodMS as 32 bits, then clientSide as one byte.
    void packData(BitStream* stream) override;
    /// clientSide keeps its value when its byte is missing.
    void unpackData(BitStream* stream) override;

    virtual void onEnterTrigger(Trigger* trigger, GameBase* object);
    virtual void onTickTrigger(Trigger* trigger);
    virtual void onLeaveTrigger(Trigger* trigger, GameBase* object);

    /// Least time between two evaluations of the objects inside.
    std::int32_t tickPeriodMS = 100;
    /// The logic runs on the client copy instead of the server object.
    bool isClientSide = false;
};

class Trigger : public GameBase
{
    using Parent = GameBase;

public:
    static ConcreteClassRep<Trigger> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    /// Holds an enter command met before gameplay starts, to run when it
    /// does; false when nothing can hold it. Filled by the game (its
    /// controller holds them); without the game nothing can.
    static inline bool (*smHoldForGameplay)(const String& command) = nullptr;
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }
    static void consoleInit();

    /// Dirty bits of the ghost update beside GameBase's.
    enum : std::uint32_t
    {
        TransformMask = 1u << 6,
        PolyMask = 1u << 7,
        EnterCmdMask = 1u << 8,
        LeaveCmdMask = 1u << 9,
        TickCmdMask = 1u << 10,
        NextFreeMask = 1u << 11,
    };
    /// Commands travel cut to this length.
    static constexpr std::uint32_t MaxCommandLength = 1023;

    Trigger();
    ~Trigger() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void onDeleteNotify(SimObject* object) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void setTransform(const MatrixF& transform) override;
    void collectConvexes(const Box3F& box, Convex* convex) override;
    /// The editor instance, while the render switch is on or the object is
    /// selected.
    void prepareRender(SceneRenderState* state) override;
    void renderObject(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMat);
    /// The ray (object space) against the object box; the fraction is the
    /// entry fraction.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    void processTick(const Move* move) override;

    virtual void raiseOnAdd(std::uint32_t objectId);
    virtual void raiseOnRemove(std::uint32_t objectId);
    /// Offers an object; one already inside, or outside, is ignored.
    virtual void potentialEnterObject(GameBase* object);
    /// After the object was listed, before enterCommand.
    virtual void onObjectEntered(GameBase* object) { (void)object; }
    /// After the object was unlisted, before leaveCommand; not called for
    /// an object that leaves because it is deleted.
    virtual void onObjectLeft(GameBase* object) { (void)object; }

    /// Whether some collision polygon of the object lies inside the volume.
    bool overlapsObject(GameBase* object);
    std::int32_t getNumObjects() const { return static_cast<std::int32_t>(mObjects.size()); }
    /// The id of the listed object, or -1 outside 0 .. getNumObjects() - 1.
    std::int32_t getObjectId(std::int32_t index) const;
    GameBase* getObject(std::int32_t index) const;
    void applyPolyhedron(PolyhedronImpl polyhedron);
    const PolyhedronImpl& getPolyhedron() const { return mPolyhedron; }
    TriggerData* getTriggerData() const { return mTriggerData; }

    String mEnterCommand;
    String mLeaveCommand;
    String mTickCommand;
    PolyhedronImpl mPolyhedron;

    /// "$Trigger::renderTriggers": every trigger draws in the editor.
    static bool smRenderTriggers;

protected:
    /// Whether this side runs the logic (the datablock's clientSide).
    bool runsLogic() const;
    /// Whether this side may run the command texts.
    bool runsScript() const;
    /// Evaluates "%obj = <id>;" and the command.
    void runObjectCommand(const String& command, GameBase* object);

    EarlyOutPolyList mClippedList;
    Vector<GameBase*> mObjects;
    TriggerData* mTriggerData = nullptr;
    std::uint32_t mLastThink = 0;
    std::uint32_t mCurrTick = 0;
    Convex mConvexList;
    /// The trigger's box in the physics world, while a plug-in is active.
    std::unique_ptr<PhysicsBody> mPhysicsBody;
    /// Fill colour of the editor drawing.
    ColorI mRenderColor{0, 255, 0, 45};
};

extern std::int32_t TypeTriggerRef;
extern std::int32_t TypeTriggerDataRef;
