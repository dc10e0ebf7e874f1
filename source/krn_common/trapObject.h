// Traps laid on the ground of a level. A TrapObject is an interactive volume
// whose polyhedron is the trap area (a party member's unit inside it sets the
// trap off) and whose object box is the discovery cube of half-size
// discoverRadius (a party member that comes within discoverRadius with
// enough Perception finds the trap). TrapObjectData gives it a model.
//
// Contract: the server object decides; a client copy takes the values from
// ghost updates and rebuilds its discovery cube. Setters called on a client
// copy act on its server object. Listed in KrnRegistry under TrapObject.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/resource.h"
#include "core/strings/stringTable.h"
#include "krn_common/characterCommon.h"
#include "krn_common/trapRecord.h"
#include "krn_common/virtualObjectCollision.h"
#include "math/mBox.h"
#include "qnr/level/trigger.h"
#include "ts/tsShape.h"

class BaseMatInstance;
class SceneRenderState;
class TSShapeInstance;
struct DelegateRenderInst;

class TrapObjectData : public TriggerData
{
    using Parent = TriggerData;

public:
    static ConcreteClassRep<TrapObjectData> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    /// TriggerData's part, then shapeFile as a short text.
    void packData(BitStream* stream) override;
    void unpackData(BitStream* stream) override;
    /// Loads the model when one is named; false, with the error text, when
    /// it does not load. A client loads only files inside the mounted roots.
    bool preload(bool server, String& errorText) override;

    InternedString shapeFile;
    Resource<TSShape> shape;
};

class TrapObject : public VirtualObjectCollision
{
    using Parent = VirtualObjectCollision;

public:
    static ConcreteClassRep<TrapObject> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        TrapMask = 1u << 14,
        RadiusMask = 1u << 15,
        PolyhedronMask = 1u << 16,
    };
    /// The volume's type bits plus the trigger bit, so interaction rays
    /// asking for triggers meet it.
    static constexpr std::uint32_t TrapTypeMask = 0x800111;

    TrapObject();
    ~TrapObject() override;

    bool onAdd() override;
    void inspectPostApply() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// In a diffuse pass: while the mission is edited the discovery disc and
    /// the tiles under the trap box; the model while the trap is found and
    /// armed, or edited.
    void prepareRender(SceneRenderState* state) override;
    /// Draws the model's chosen detail at the object's place.
    void renderShape(SceneRenderState* state);
    /// Takes only a TrapObjectData and makes a new instance of its model
    /// (materials loaded, and owned, on the client copy only).
    bool onNewDataBlock(GameBaseData* data, bool reload) override;
    /// A party member's unit may find the trap and, inside the trap area,
    /// set it off.
    void potentialEnterObject(GameBase* object) override;

    /// The world bounds of the trap area; the world box without a polyhedron.
    Box3F getTrapBox() const;
    Point3F getTrapBoxCenter() const { return getTrapBox().getCenter(); }
    float getDistanceToTrapBox(const Point3F& point) const;
    Point3F getClosestPointOnTrapBox(const Point3F& point) const;
    /// Drops the path's last tiles while their tile boxes on the floor
    /// overlap the trap box.
    void cropPathAtTrap(std::vector<TilePoint>& path, std::int32_t floor) const;
    /// After the interaction code changed the trap values.
    void syncTraps();
    /// The object box becomes the discovery cube.
    void setupDiscoverBox();

    bool isArmed() const { return mTrap.isTrapped; }
    TrapObjectData* getTrapData() const { return mTrapData; }
    TSShapeInstance* getShapeInstance() const { return mShapeInstance.get(); }

    float mDiscoverRadius = 1.0f;
    /// isTrapped is the armed flag.
    TrapRecord mTrap;

private:
    TrapObject* serverTrap();
    /// Whether a tile-path box of the path overlaps the trap box, by index.
    std::vector<bool> pathOverlaps(const std::vector<TilePoint>& path, std::int32_t floor) const;

    void renderEditorDisplay(DelegateRenderInst*, SceneRenderState*, BaseMatInstance* overrideMaterial);

    static bool setTrapDirty(void* object, const char* index, const char* data);
    static bool setDiscoverRadius(void* object, const char* index, const char* data);
    static bool setPolyhedronDirty(void* object, const char* index, const char* data);

    TrapObjectData* mTrapData = nullptr;
    std::unique_ptr<TSShapeInstance> mShapeInstance;
};

extern std::int32_t TypeTrapObjectRef;
extern std::int32_t TypeTrapObjectDataRef;
