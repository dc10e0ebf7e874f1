// VirtualObjectCollision: the clickable volume of the map's interactive
// objects. It is placed like a trigger over a piece of scenery but admits no
// object; the play view's rays hit it only while it is interactive, it names
// the cursor and hint shown over it, and it runs its script when the
// controlled character has walked up to it. Containers, teleporters and
// traps derive from it.
//
// Contract: the server object holds the fields and sends them in three
// flagged blocks (cursor, script, interactive state); the client copy
// recomputes its interactive state from the state block. Collision is
// suspended exactly while the volume is not interactive, and only an
// interactive volume shows its cursor's icon. The icon table is shared by
// all volumes and freed by the game controller. Listed in KrnRegistry under
// its most-derived class. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/util/str.h"
#include "krn_common/krnRegistry.h"
#include "qnr/level/trigger.h"

enum VcoCursor : std::int32_t
{
    VcoCursorDefault = 0,
    VcoCursorDefaultHighlighted,
    VcoCursorAim,
    VcoCursorLoading,
    VcoCursorEye,
    VcoCursorLockpick,
    VcoCursorSteal,
    VcoCursorChest,
    VcoCursorDialogue,
    VcoCursorClimb,
    VcoCursorDoor,
    VcoCursorGear,
    VcoCursorMap,
    VcoCursorStairs,
    VcoCursorTraps,
    VcoCursorBomb,
    VcoCursorCrafting,
    VcoCursorPickaxe,
    VcoCursorSneak,
    VcoCursorCount,
};
const EngineTypeInfo& engineEnumType(VcoCursor);
extern std::int32_t TypeVcoCursor;

class BaseMatInstance;
class LazyMatrixSet;
struct DelegateRenderInst;

class VirtualObjectCollision : public Trigger, public virtual KrnRegistryObject
{
    using Parent = Trigger;

public:
    static ConcreteClassRep<VirtualObjectCollision> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override;
    static const EngineTypeInfo* staticGetType();
    static void initPersistFields();
    static void registerFields() { initPersistFields(); }

    enum : std::uint32_t
    {
        CursorMask = 1u << 11,
        ScriptMask = 1u << 12,
        InteractiveMask = 1u << 13,
    };
    /// The map object kind the interaction code switches on.
    static constexpr std::int32_t VolumeObjectKind = 4;
    static constexpr std::uint32_t InteractiveObjectType = 1u << 23;
    /// Static | StaticShape | interactive: a volume is no trigger to the
    /// scene's queries.
    static constexpr std::uint32_t VolumeTypeMask = 0x800101;
    /// The longest script a ghost update carries.
    static constexpr std::int32_t MaxScriptLength = 1023;

    VirtualObjectCollision();
    ~VirtualObjectCollision() override;

    /// Server: the object gets its persistent id.
    bool onAdd() override;
    std::uint32_t packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    /// No object is ever admitted.
    void potentialEnterObject(GameBase* object) override { (void)object; }
    void onEditorOpened() override {}
    void onEditorClosed() override {}
    /// The segment, in object space, against the volume's object box: the
    /// fraction, the box face's normal (in object space) and this volume.
    bool intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    /// Diffuse passes only: the polyhedron while the mission is edited,
    /// then the cursor's icon while the highlighting is on, the volume is
    /// interactive and showsIcon allows it.
    void prepareRender(SceneRenderState* state) override;

    /// Fills the shared icon table, one entry per cursor, from the
    /// materials named "VcoIcon" + the cursor's name without spaces; a
    /// cursor without such a material has no icon.
    static void loadCursorIcons();
    /// Deletes the table's material instances; the game controller's end.
    static void freeCursorIcons();
    /// The table's entry for the cursor, or null.
    static BaseMatInstance* getCursorIcon(std::int32_t cursor);

    /// Whether the volume is interactive now (active, on a shown floor, in
    /// reach, and outside combat unless combatActive).
    bool isInteractive() const;
    /// Suspends or resumes collision to match isInteractive; marks the state
    /// block dirty only when it changed something.
    void updateInteractiveState();
    void setActive(bool active);
    void setOnShownFloor(bool shown) { mOnShownFloor = shown; }
    void setInReach(bool inReach) { mInReach = inReach; }
    void setCursorIndex(std::int32_t cursor);
    void setCursorTextId(std::int32_t id);
    /// The index of the first "$krnCursor[i]" equal to name (without case);
    /// a warning, and the cursor kept, when none is.
    void setCursor(const char* name);
    /// The language's "VCO Cursor text" entry for a non-zero id, else the
    /// override when set, else cursorText.
    String getCursorText() const;
    /// Runs the script, else the function "<name>::ExecAction" when defined.
    void ExecAction();

    /// Whether the volume's icon may be drawn: never while the dialogue
    /// screen is open; without a player character or a created map always;
    /// else when the player's Manhattan tile distance to the volume's centre
    /// is within $interactiveObjectIconDist (15 when unset, read once).
    static bool showsIcon(const VirtualObjectCollision& volume);

    /// The reach in tiles: interactDistance, or 2 when it is 0.
    std::int32_t getReach() const { return mInteractDistance == 0 ? 2 : mInteractDistance; }
    std::int32_t getCursorIndex() const { return mCursor; }
    std::int32_t getCursorTextId() const { return mCursorTextId; }

    String mScript;
    bool mActive = true;
    bool mCombatActive = true;
    bool mOnShownFloor = true;
    bool mInReach = true;
    std::int32_t mCursor = VcoCursorDefaultHighlighted;
    std::int32_t mCursorTextId = 0;
    String mCursorText;
    String mCursorTextOverride;
    std::int32_t mInteractDistance = 0;
    float mIconHeightOffset = 1.0f;

protected:
    /// The server object for a client copy in this process; this on the
    /// server side.
    VirtualObjectCollision* serverSide();
    void markServerDirty(std::uint32_t mask);
    /// Calls the designer's method "<name>::<method>" when the volume has a
    /// plain script name and the method is defined; false otherwise.
    bool runNamedMethod(const char* method);

private:
    /// A camera-facing quad over the volume that keeps the same share of
    /// the viewport's height at any distance.
    void drawIcon(DelegateRenderInst* inst, SceneRenderState* state, BaseMatInstance* overrideMaterial);

    /// The last cursor within the icon table: the one whose icon shows.
    std::int32_t mCachedCursor = -1;
    /// The device's transforms when the icon was submitted.
    std::unique_ptr<LazyMatrixSet> mIconMatrices;

    /// The new cursor value on both copies; the play view's cursor is
    /// recomputed while it rests on the volume.
    void cursorChanged(std::int32_t VirtualObjectCollision::*member, std::int32_t value);

    /// A field written on either copy is stored on the server object too and
    /// marked there for the update.
    static bool storeOnServer(void* object, const char* field, const char* index, const char* data,
                              std::uint32_t mask);
    static bool setScript(void* object, const char* index, const char* data);
    static bool setActiveField(void* object, const char* index, const char* data);
    static bool setCursorField(void* object, const char* index, const char* data);
    static bool setCursorTextField(void* object, const char* index, const char* data);
    static bool setInteractDistanceField(void* object, const char* index, const char* data);
    static bool setIconHeightOffsetField(void* object, const char* index, const char* data);
};

extern std::int32_t TypeVirtualObjectCollisionRef;
