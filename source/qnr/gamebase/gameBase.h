// GameBase and GameBaseData: the base of every scene object that takes its
// settings from a shared datablock, is ghosted to clients, is editable and
// ticks on a process list, and the datablock it points to.
//
// Contract: an added object is subscribed to the reload signal of exactly
// its current datablock. The ghost update carries the scale, the datablock
// and the game type; a datablock id the client cannot apply marks the packet
// invalid and the rest of the update is still read. The control-object and
// camera operations are what the game connection asks of the objects it
// drives; they answer neutral values here. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "console/sim/dataBlock.h"
#include "core/util/refBase.h"
#include "core/util/tSignal.h"
#include "math/mMatrix.h"
#include "math/mPoint3.h"
#include "scene/sceneObject.h"

class GameBase;
class GameConnection;

namespace Quenor
{
struct UUID;
}

class GameBaseData : public SimDataBlock
{
    using Parent = SimDataBlock;

public:
    static ConcreteClassRep<GameBaseData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    bool onAdd() override;
    void inspectPostApply() override;
    /// The two names, each a stream string of at most 255 characters.
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    bool preload(bool server, String& errorText) override;

    // Callbacks raised for the objects using the datablock: a host's
    // handler set through set_cbGameBaseData_<name>, else the script method
    // on the datablock's namespace.
    virtual void onAdd(GameBase* object);
    virtual void onRemove(GameBase* object);
    virtual void onNewDataBlock(GameBase* object);
    virtual void onMount(GameBase* object, SceneObject* mountObject, std::int32_t node);
    virtual void onUnmount(GameBase* object, SceneObject* mountObject, std::int32_t node);

    bool mPacked = false;
    const char* mCategory = "";
    /// Triggered when the datablock is edited; every object using it listens.
    Signal<void()> mReloadSignal;
    const char* mGameName = "QelObj";
    const char* mGameDesc = "NoDesc";
};

/// What game objects ask of the game's map, filled by the game when the
/// program loads. Without the game (or its map) objects stand on floor 0 and
/// no persistent integer is recorded.
struct GameMapHooks
{
    /// Files the object under the floor (-1 takes it off its floor).
    void (*assignToFloor)(GameBase* object, std::int32_t floor) = nullptr;
    /// The highest floor whose height at the point's tile is not above it.
    std::int32_t (*floorAt)(const Point3F& point) = nullptr;
    /// Records an object's persistent integer and the text of its UUID; false
    /// (nothing changes) when the integer holds another text.
    bool (*recordPersistentId)(std::uint32_t id, const String& uuidText) = nullptr;
};

class GameBase : public SceneObject
{
    using Parent = SceneObject;

public:
    static inline GameMapHooks smGameMap;

    static ConcreteClassRep<GameBase> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// Dirty bits of the ghost update beside SceneObject's.
    enum : std::uint32_t
    {
        DataBlockMask = 1u << 4,
        ExtendedInfoMask = 1u << 5,
    };

    GameBase();
    ~GameBase() override;

    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    float updatePriority(ScopeQuery* query, std::uint32_t mask, std::int32_t updateSkips) override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    void onMount(SceneObject* mountParent, std::int32_t node) override;
    void onUnmount(SceneObject* mountParent, std::int32_t node) override;
    GameConnection* getControllingClient() override { return mControllingClient; }
    /// CRC-32 of writePacketData's bytes, without the final inversion.
    std::uint32_t computePacketDataCrc(GameConnection* connection) override;
    std::uint32_t getProcessNetFlags() const override { return getNetFlags(); }

    // ---- Datablock -----------------------------------------------------------

    /// Binds the datablock (moving the reload subscription unless reloading)
    /// and marks it for the ghost update; false for a null one.
    virtual bool onNewDataBlock(GameBaseData* data, bool reload);
    /// False for null. Before the object is added (on the server) it only
    /// stores the pointer.
    bool setDataBlock(GameBaseData* data);
    GameBaseData* getDataBlock() const { return mDataBlock; }

    // ---- Control objects and cameras ------------------------------------------

    virtual void writePacketData(GameConnection* connection, BitStream* stream) {}
    virtual void readPacketData(GameConnection* connection, BitStream* stream) {}
    /// On a ghost, raises "setControl" false for the old and true for the new.
    virtual void setControllingClient(GameConnection* connection);
    virtual GameBase* getControllingObject() { return nullptr; }
    virtual GameBase* getControlObject() { return nullptr; }
    virtual void setControlObject(GameBase*) {}
    virtual float getDefaultCameraFov() { return 90.0f; }
    virtual float getCameraFov() { return 90.0f; }
    virtual void setCameraFov(float) {}
    virtual bool isCameraFovInRange(float) { return true; }
    virtual bool usesEyePoint() { return false; }
    virtual bool isFirstPersonOnly() { return false; }
    virtual float getDamageFlash() const { return 0.0f; }
    virtual float getWhiteOut() const { return 0.0f; }
    virtual void getViewTransform(float* viewDistance, MatrixF* out);
    /// The view of one eye of a display device (the connection's); the
    /// identity here.
    virtual void getEyeViewTransform(void* displayDevice, std::uint32_t eye, MatrixF* out);
    virtual SceneObject* getWaterObject() { return mWaterObject; }
    /// The world points that sight and fire lines aim at, in the order they
    /// are tried: the centre of the world box unless a class has its own.
    virtual void getCollisionPoints(std::vector<Point3F>& points) const;
    virtual void setControl(bool controlled);

    // ---- Persistent integer ids ----------------------------------------------

    /// The integer of a UUID: the wrapping sum of its 32-bit part, its two
    /// 16-bit parts and its eight single bytes.
    static std::int32_t persistentIntIdOf(const Quenor::UUID& uuid);
    /// The integer of the server object's UUID (a ghost follows its links
    /// back); 0 when there is none.
    std::int32_t getPersistentIntId();
    /// Records the object's integer and UUID text (making the UUID when
    /// absent); a clash with another UUID is refused with a warning.
    void addToMapObjPersistentIdControl();
    bool hasPersistentId() const;

    // ---- Game map ----------------------------------------------------------

    /// The highest floor whose height at the object's tile is not above the
    /// centre of its world box; 0 without a map.
    std::int32_t computeFloor() const;
    std::int32_t getGameFloor() const { return mGameFloor; }
    std::int32_t getGameType() const { return mGameType; }

protected:
    GameBaseData* mDataBlock = nullptr;
    GameConnection* mControllingClient = nullptr;
    SceneObject* mWaterObject = nullptr;
    std::int32_t mGameType = 0;
    std::int32_t mGameFloor = -1;

private:
    /// The datablock whose reload signal this object listens to.
    WeakRefPtr<GameBaseData> mReloadSource;
    /// The subscription in mReloadSource's signal, removed in constant time.
    SignalBase::DelegateLink* mReloadLink = nullptr;

    void onDataBlockReload();
    void subscribeReload(GameBaseData* data);
    void unsubscribeReload();
    static bool setDataBlockProperty(void* object, const char* index, const char* data);
    static bool setGameFloorProperty(void* object, const char* index, const char* data);
};
