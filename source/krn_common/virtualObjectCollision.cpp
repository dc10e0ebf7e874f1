// Interactive volumes: class records, fields, the interactive state, the
// cursor and its hint text, the action and the ghost update.
#include "krn_common/virtualObjectCollision.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <typeinfo>
#include <vector>

#include "collision/rayHitInfo.h"
#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleNamespace.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "core/stream/bitStream.h"
#include "core/strings/stringTable.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "krn_common/trapObject.h"
#include "math/lazyMatrixSet.h"
#include "qv/gameLanguage.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/guiRTSTSCtrl.h"
#include "qv/screens/windowManager.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kVolumeDoc =
    "@brief A clickable volume over scenery that shows a cursor and runs its script when used.\n\n";

constexpr EnumTable::Value kCursorValues[] = {
    {VcoCursorDefault, "Default", ""},
    {VcoCursorDefaultHighlighted, "Default Highlighted", ""},
    {VcoCursorAim, "Aim", ""},
    {VcoCursorLoading, "Loading", ""},
    {VcoCursorEye, "Eye", ""},
    {VcoCursorLockpick, "Lockpick", ""},
    {VcoCursorSteal, "Steal", ""},
    {VcoCursorChest, "Chest", ""},
    {VcoCursorDialogue, "Dialogue", ""},
    {VcoCursorClimb, "Climb", ""},
    {VcoCursorDoor, "Door", ""},
    {VcoCursorGear, "Gear", ""},
    {VcoCursorMap, "Map", ""},
    {VcoCursorStairs, "Stairs", ""},
    {VcoCursorTraps, "Traps", ""},
    {VcoCursorBomb, "Bomb", ""},
    {VcoCursorCrafting, "Crafting", ""},
    {VcoCursorPickaxe, "Pickaxe", ""},
    {VcoCursorSneak, "Sneak", ""},
};
// The row count comes from VcoCursorCount, not from the array, so a new cursor needs its enum
// value and its row added together.
constexpr EnumTable kCursorTable{VcoCursorCount, kCursorValues};

// This initialiser calls engineEnumType, defined further down. That works because the type info
// there is a function-local static made on first call and kCursorTable is a compile-time constant.
EnumConsoleBaseType gTypeVcoCursor(&TypeVcoCursor, "TypeVcoCursor", "VcoCursor", &engineEnumType(VcoCursor{}));

/// "true" in any case or a number other than 0.
bool scriptBool(const char* text)
{
    if (!text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    // atof reads a leading number and gives 0 when there is none: "1", "0.5" and "2x" are true,
    // while "0", "yes" and an empty text are false.
    return std::atof(text) != 0.0;
}
} // namespace

std::int32_t TypeVcoCursor = -1;

// The argument only selects this overload by its type; its value is not used.
const EngineTypeInfo& engineEnumType(VcoCursor)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<VcoCursor>> sType("VcoCursor", &EngineExportScope::root(),
                                                                     "Enumeration used to select cursor.",
                                                                     EngineTypeKindEnum, &kCursorTable);
    return *sType;
}

std::int32_t TypeVirtualObjectCollisionRef = -1;

namespace
{
SimObjectRefConsoleBaseType<VirtualObjectCollision> gTypeVirtualObjectCollisionRef(&TypeVirtualObjectCollisionRef, "TypeVirtualObjectCollisionRef");
} // namespace

ConcreteClassRep<VirtualObjectCollision> VirtualObjectCollision::sClassRep(
    "VirtualObjectCollision", "TypeVirtualObjectCollision", &Trigger::sClassRep, "", kVolumeDoc,
    AbstractClassRep::GameGroupMask, AbstractClassRep::NetObjectKind);

const EngineTypeInfo* VirtualObjectCollision::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<VirtualObjectCollision, _Private::_ConcreteClassBase<VirtualObjectCollision>>>
        sType("VirtualObjectCollision", &EngineExportScope::root(), kVolumeDoc, Trigger::staticGetType());
    return &*sType;
}

const EngineTypeInfo* VirtualObjectCollision::getType() const
{
    return staticGetType();
}

void VirtualObjectCollision::initPersistFields()
{
    // Guarded fields run their setter on a write. The setters built on storeOnServer return true
    // and leave the member itself unwritten, while setActiveField stores the value and returns
    // false.
    beginFieldGroup("VCO");
    addGuardedField("script", TypeCommand, fieldOffset(&VirtualObjectCollision::mScript), &setScript, nullptr,
                    "The command to execute when VOC is hit. Maximum 1023 characters.");
    addGuardedField("active", TypeBool, fieldOffset(&VirtualObjectCollision::mActive), &setActiveField, nullptr);
    addTypedField("combatActive", TypeBool, fieldOffset(&VirtualObjectCollision::mCombatActive));
    addGuardedField("cursor", TypeVcoCursor, fieldOffset(&VirtualObjectCollision::mCursor), &setCursorField,
                    nullptr, "Cursor Icon.");
    addGuardedField("cursorText", TypeRealString, fieldOffset(&VirtualObjectCollision::mCursorText),
                    &setCursorTextField, nullptr, "Cursor Text.");
    addGuardedField("interactDistance", TypeS32, fieldOffset(&VirtualObjectCollision::mInteractDistance),
                    &setInteractDistanceField, nullptr, "Interact distance.");
    addGuardedField("iconHeightOffset", TypeF32, fieldOffset(&VirtualObjectCollision::mIconHeightOffset),
                    &setIconHeightOffsetField, nullptr, "Offset object's highlight icon along Z axis.");
    endFieldGroup("VCO");
    // The parent's fields have to be registered before the loop below can take three of them away
    // again. In the other order the removal would find nothing and the commands would stay visible
    // on volumes.
    Parent::registerFields();
    for (const char* field : {"enterCommand", "leaveCommand", "tickCommand"})
        (void)removeField(field);
}

VirtualObjectCollision::VirtualObjectCollision()
    : KrnRegistryObject(typeid(VirtualObjectCollision), this), mIconMatrices(std::make_unique<LazyMatrixSet>())
{
    setTypeMask(VolumeTypeMask);
    mGameType = VolumeObjectKind;
    mRenderColor = ColorI(0, 0, 200, 45);
}

// Defined here, where lazyMatrixSet.h is included, because destroying the unique_ptr member needs
// the complete LazyMatrixSet type.
VirtualObjectCollision::~VirtualObjectCollision() = default;

// Gives the object itself on the server. On a client copy it gives the linked server object, or
// null when there is none or it is of another class, so callers must test the result.
VirtualObjectCollision* VirtualObjectCollision::serverSide()
{
    if (!isClientObject())
        return this;
    return dynamic_cast<VirtualObjectCollision*>(getServerObject());
}

void VirtualObjectCollision::markServerDirty(std::uint32_t mask)
{
    if (VirtualObjectCollision* server = serverSide())
        server->markDirtyBits(mask);
}

bool VirtualObjectCollision::storeOnServer(void* object, const char* field, const char* index,
                                           const char* data, std::uint32_t mask)
{
    // Shared by the setters of the script, cursor, text, distance and height fields; mask names
    // the update group that carries the field. Should setDataField lead back into the same setter,
    // the server object fails the isClientObject test, so the forwarding goes one step deep.
    auto* volume = static_cast<VirtualObjectCollision*>(object);
    // A write to the client copy would be overwritten by the server's old
    // value at the next update: the server object takes it too.
    if (volume->isClientObject())
        if (auto* server = dynamic_cast<VirtualObjectCollision*>(volume->getServerObject()))
            server->setDataField(StringTable::get().insert(field), index, data);
    // Marks the server object in both cases, since packUpdate sends its values from there.
    volume->markServerDirty(mask);
    return true;
}

bool VirtualObjectCollision::setScript(void* object, const char* index, const char* data)
{
    return storeOnServer(object, "script", index, data, ScriptMask);
}

bool VirtualObjectCollision::setCursorField(void* object, const char* index, const char* data)
{
    return storeOnServer(object, "cursor", index, data, CursorMask);
}

bool VirtualObjectCollision::setCursorTextField(void* object, const char* index, const char* data)
{
    return storeOnServer(object, "cursorText", index, data, CursorMask);
}

bool VirtualObjectCollision::setInteractDistanceField(void* object, const char* index, const char* data)
{
    return storeOnServer(object, "interactDistance", index, data, CursorMask);
}

bool VirtualObjectCollision::setIconHeightOffsetField(void* object, const char* index, const char* data)
{
    return storeOnServer(object, "iconHeightOffset", index, data, CursorMask);
}

bool VirtualObjectCollision::setActiveField(void* object, const char*, const char* data)
{
    auto* volume = static_cast<VirtualObjectCollision*>(object);
    const bool active = scriptBool(data);
    // Applied to each copy by itself, because the two may differ. A copy that already has the
    // value is skipped. The member is set before updateInteractiveState, which reads it through
    // isInteractive.
    const auto take = [active](VirtualObjectCollision& copy)
    {
        if (active == copy.mActive)
            return;
        copy.mActive = active;
        copy.updateInteractiveState();
    };
    // As with the other fields: the client copy alone would get the
    // server's old switch back with the next update.
    if (volume->isClientObject())
        if (auto* server = dynamic_cast<VirtualObjectCollision*>(volume->getServerObject()))
            take(*server);
    take(*volume);
    // The value is already stored by take, unlike in the setters that return true.
    return false;
}

bool VirtualObjectCollision::onAdd()
{
    if (!Parent::onAdd())
        return false;
    if (isServerObject())
        addToMapObjPersistentIdControl();
    else
    {
        // Once per process: the table outlives the level's volumes.
        static bool sIconsLoaded = false;
        if (!sIconsLoaded)
        {
            // Set before the load, so the load is tried once and not repeated by each later
            // volume.
            sIconsLoaded = true;
            loadCursorIcons();
        }
    }
    return true;
}

bool VirtualObjectCollision::intersectRay(const Point3F& start, const Point3F& end, RayHitInfo* info)
{
    // The box alone decides the hit. On a miss info is left untouched, and a caller that only
    // wants yes or no may pass null.
    float t = 0.0f;
    Point3F normal(0.0f, 0.0f, 0.0f);
    if (!getObjBox().collideLine(start, end, &t, &normal))
        return false;
    if (info)
    {
        info->t = t;
        info->normal = normal;
        info->object = this;
        // t is the fraction of the way from start to end: with start (0,0,0), end (8,0,0) and t
        // 0.25 the point is (2,0,0).
        info->point = start + (end - start) * t;
        info->material = nullptr;
    }
    return true;
}

bool VirtualObjectCollision::isInteractive() const
{
    const CGC* game = CGC::get();
    // Without a game object the volume counts as out of combat, so mCombatActive matters only
    // while a fight is on.
    const bool inCombat = game && game->mInCombat;
    return mActive && mOnShownFloor && mInReach && (!inCombat || mCombatActive);
}

void VirtualObjectCollision::updateInteractiveState()
{
    // The collision switch doubles as the memory of the last state: enabled means the volume was
    // interactive. Only a difference between the two changes anything. For example, when combat
    // starts and mCombatActive is false, a volume in reach is suspended and marked dirty; a second
    // call finds both sides agreeing and returns.
    const bool interactive = isInteractive();
    const bool suspended = !isCollisionEnabled();
    if (interactive && suspended)
        (void)resumeCollision();
    else if (!interactive && !suspended)
        suspendCollision();
    else
        return;
    markDirtyBits(InteractiveMask);
}

void VirtualObjectCollision::setActive(bool active)
{
    mActive = active;
    updateInteractiveState();
    // Both copies are switched at once, so the client does not wait for the next update. Each
    // works out its own interactive state, since its floor and reach flags may differ from the
    // other's.
    NetObject* twin = isClientObject() ? getServerObject() : getClientObject();
    if (auto* other = dynamic_cast<VirtualObjectCollision*>(twin))
    {
        other->mActive = active;
        other->updateInteractiveState();
    }
}

// Common path of setCursorIndex and setCursorTextId; member selects which of the two integers
// changes. Both copies get the value before the view redraws, so it shows the new cursor whichever
// copy the pointer rests on. The test that hoveredObject is set keeps an empty hover from matching
// a missing twin, as both would be null.
void VirtualObjectCollision::cursorChanged(std::int32_t VirtualObjectCollision::*member, std::int32_t value)
{
    this->*member = value;
    NetObject* twin = isClientObject() ? getServerObject() : getClientObject();
    auto* other = dynamic_cast<VirtualObjectCollision*>(twin);
    if (other)
        other->*member = value;
    // What the pointer rests on shows the new cursor and text at once.
    if (GuiRTSTSCtrl* view = getPlayGui();
        view && view->hoveredObject && (view->hoveredObject == this || view->hoveredObject == other))
        view->updateCursor();
    // The direct write above reaches only the linked twin; the dirty bit puts the value into the
    // ghost update as well.
    markServerDirty(CursorMask);
}

void VirtualObjectCollision::setCursorIndex(std::int32_t cursor)
{
    cursorChanged(&VirtualObjectCollision::mCursor, cursor);
}

void VirtualObjectCollision::setCursorTextId(std::int32_t id)
{
    cursorChanged(&VirtualObjectCollision::mCursorTextId, id);
}

void VirtualObjectCollision::setCursor(const char* name)
{
    // The longest text, "return $krnCursor[99];", has 22 characters, so 64 bytes leave ample room.
    char expression[64];
    for (std::int32_t i = 0; i < 100; ++i)
    {
        std::snprintf(expression, sizeof(expression), "return $krnCursor[%d];", i);
        const String value(Con::evaluateText(expression).getText());
        // The first empty entry ends the list, so the script array must be filled from 0 without
        // gaps. With entries 0 to 4 set and 5 empty, a name at 6 is never found.
        if (value.isEmpty())
            break;
        if (name && strcasecmp(value.c_str(), name) == 0)
        {
            // The position in the script array becomes the cursor index, so the array's order has
            // to agree with the enum values used elsewhere.
            setCursorIndex(i);
            return;
        }
    }
    CIO::warning("%s - cursor %s not found.", "cVirtualObjectCollisionsetCursor", name ? name : "");
}

bool VirtualObjectCollision::showsIcon(const VirtualObjectCollision& volume)
{
    if (const CWindowManager* windows = CWindowManager::get(); windows && windows->isInDialogue())
        return false;
    const CGC* game = CGC::get();
    const CCharacterCommon* player = game ? game->GetPC(false) : nullptr;
    // With no player or no map there is no distance to measure, so the icon is shown and the trap
    // test below is not reached.
    if (!player || !gGameMap || !gGameMap->isCreated())
        return true;
    const TilePoint tile = gGameMap->worldToTile(volume.getWorldBox().getCenter());
    // Steps along x plus steps along y, in tiles, and not a straight line. From (10,10) to (18,17)
    // it is 8 + 7 = 15, which the default limit still admits; (18,18) gives 16 and hides the icon.
    // The 64-bit subtraction cannot overflow on 32-bit coordinates.
    const std::int64_t distance = std::abs(std::int64_t(player->getGridPos().x) - tile.x) +
                                  std::abs(std::int64_t(player->getGridPos().y) - tile.y);
    // Read once, on the first call that gets this far; later changes to the variable have no
    // effect until the program restarts. An unset or empty variable gives 15, and text that does
    // not start with a number gives 0, which leaves only the player's own tile.
    static const std::int32_t limit = [] {
        const char* value = Con::getVariableText("$interactiveObjectIconDist");
        return value && *value ? std::atoi(value) : 15;
    }();
    if (distance > limit)
        return false;
    // A trap shows its icon only once the party has found it.
    if (const auto* trap = dynamic_cast<const TrapObject*>(&volume))
        return trap->mTrap.isTrapDiscovered;
    return true;
}

String VirtualObjectCollision::getCursorText() const
{
    // An id of 0 means the volume's own text, so entry 0 of the collection is never shown. A
    // negative id, one past the end or a missing language object also falls through to the
    // volume's own text, where the override wins if it is set.
    if (mCursorTextId != 0)
        if (const GameLanguage* language = GameLanguage::get())
        {
            const std::vector<String>& entries = language->getStringCollection("VCO Cursor text").entries;
            if (mCursorTextId > 0 && std::size_t(mCursorTextId) < entries.size())
                return entries[std::size_t(mCursorTextId)];
        }
    return mCursorTextOverride.isEmpty() ? mCursorText : mCursorTextOverride;
}

void VirtualObjectCollision::ExecAction()
{
    // A script on the volume replaces the named method; the two never both run.
    if (!mScript.isEmpty())
    {
        (void)Con::evaluateText(mScript.c_str());
        return;
    }
    (void)runNamedMethod("ExecAction");
}

bool VirtualObjectCollision::runNamedMethod(const char* method)
{
    // The designer's method is named after the volume: it lives in the
    // namespace of that name, where a look-up of global functions never
    // finds it. Only a plain script name becomes script text.
    const char* name = getName();
    if (!name || !*name || !Con::isScriptName(name))
        return false;
    // lookup is used in place of insert, so asking for a method does not add its name to the
    // table. A name the table does not hold cannot belong to a namespace entry, so the namespace
    // search is skipped.
    const InternedString entry = StringTable::get().lookup(method);
    Namespace* space = entry.isNull() ? nullptr : Con::findNamespace(name);
    // Checked before evaluating, so a volume without such a method returns false quietly. For a
    // volume named Well1 and the method ExecAction the text run is "Well1::ExecAction();".
    if (!space || !space->findEntry(entry))
        return false;
    (void)Con::evaluateText((String(name) + "::" + method + "();").c_str());
    return true;
}

std::uint32_t VirtualObjectCollision::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent's part comes first, then three groups, each led by one flag bit. unpackUpdate
    // must read in this same order and with the same types, because a single bit of difference
    // shifts everything after it.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    if (stream->writeFlag((mask & CursorMask) != 0))
    {
        stream->write(mCursor);
        stream->write(mCursorTextId);
        (void)stream->writeLongString(MaxScriptLength, mCursorText.c_str());
        (void)stream->writeLongString(MaxScriptLength, mCursorTextOverride.c_str());
        stream->write(mInteractDistance);
        stream->write(mIconHeightOffset);
    }
    if (stream->writeFlag((mask & ScriptMask) != 0))
    {
        // The script is cut to MaxScriptLength here, so the receiver may get less than the server
        // holds.
        const std::int32_t length = std::min<std::int32_t>(std::int32_t(mScript.length()), MaxScriptLength);
        stream->write(length);
        if (length > 0)
        {
            // The length goes out twice when it is not 0: first as the announced size, then as the
            // byte count of the block. A script of 5 characters is sent as 5, 5 and its bytes, an
            // empty one as a single 0. unpackUpdate reads both numbers.
            stream->write(length);
            (void)stream->write(std::uint32_t(length), mScript.c_str());
        }
    }
    if (stream->writeFlag((mask & InteractiveMask) != 0))
    {
        stream->writeFlag(mActive);
        stream->writeFlag(mOnShownFloor);
        stream->writeFlag(mInReach);
        stream->writeFlag(mCombatActive);
    }
    // The volume's own groups are written whenever they are asked for, so only what the parent
    // could not send remains to be retried.
    return left;
}

void VirtualObjectCollision::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    // After a failed parent read the position is meaningless, and the flag bits below would be
    // read from the wrong place.
    if (stream->hasError())
        return;
    if (stream->readFlag())
    {
        // Everything is read into locals first, so a short packet leaves the current cursor
        // settings as they were. The text buffers have one byte beyond the limit for the
        // terminating zero.
        std::int32_t cursor = 0, textId = 0, distance = 0;
        float offset = 0.0f;
        char text[MaxScriptLength + 1] = {};
        char override[MaxScriptLength + 1] = {};
        if (!stream->read(&cursor) || !stream->read(&textId) || !stream->readLongString(MaxScriptLength, text) ||
            !stream->readLongString(MaxScriptLength, override) || !stream->read(&distance) ||
            !stream->read(&offset) || stream->hasError())
        {
            NetConnection::setLastErrorText("Invalid packet (volume cursor).");
            return;
        }
        mCursor = cursor;
        mCursorTextId = textId;
        mCursorText = text;
        mCursorTextOverride = override;
        mInteractDistance = distance;
        mIconHeightOffset = offset;
    }
    if (stream->readFlag())
    {
        std::int32_t length = 0;
        if (!stream->read(&length))
            return;
        // The sender writes no second number for an empty script, so none may be read here.
        if (length <= 0)
            mScript = "";
        else
        {
            // A length the packet cannot hold is refused before any buffer
            // is sized from it.
            std::int32_t count = 0;
            if (length > stream->getReadByteSize() || !stream->read(&count) || count < 0 || count > length ||
                count > stream->getReadByteSize())
            {
                stream->setError();
                NetConnection::setLastErrorText("Invalid packet (volume script).");
                return;
            }
            // The extra zero byte ends the text, as the packet carries none. The assignment below
            // takes it as a C string and so stops at the first zero byte.
            std::vector<char> buffer(std::size_t(count) + 1, '\0');
            if (count > 0 && !stream->read(std::uint32_t(count), buffer.data()))
            {
                stream->setError();
                return;
            }
            mScript = buffer.data();
        }
    }
    if (stream->readFlag())
    {
        mActive = stream->readFlag();
        mOnShownFloor = stream->readFlag();
        mInReach = stream->readFlag();
        mCombatActive = stream->readFlag();
        if (stream->hasError())
            return;
        // The received flags only feed the decision. This client copy also looks at combat for
        // itself, then suspends or resumes its own collision to match.
        updateInteractiveState();
    }
}

ConsoleMethod(VirtualObjectCollision, setActive, void, 3, 3, "")
{
    // argv[0] and argv[1] hold the method name and the object, so the script's first argument is
    // argv[2]. The limits of 3 and 3 guarantee that it is there.
    static_cast<VirtualObjectCollision*>(object)->setActive(scriptBool(argv[2].getText()));
}

ConsoleMethod(VirtualObjectCollision, setCursor, void, 3, 3, "")
{
    static_cast<VirtualObjectCollision*>(object)->setCursor(argv[2].getText());
}

ConsoleMethod(VirtualObjectCollision, setCursorText, void, 3, 3, "")
{
    // Text that is not a number becomes 0, which selects the volume's own text.
    static_cast<VirtualObjectCollision*>(object)->setCursorTextId(std::int32_t(std::atoi(argv[2].getText())));
}

ConsoleMethod(VirtualObjectCollision, getCursorTextID, std::int32_t, 2, 2, "")
{
    return static_cast<VirtualObjectCollision*>(object)->getCursorTextId();
}

ConsoleMethod(VirtualObjectCollision, isCursorTextDefault, bool, 2, 2, "")
{
    // Tests the id alone: an id outside the collection counts as not default, although
    // getCursorText then falls back to the volume's own text.
    return static_cast<VirtualObjectCollision*>(object)->getCursorTextId() == 0;
}

ENGINE_EXPORT_CREATE(VirtualObjectCollision);
ENGINE_EXPORT_STATIC_GET_TYPE(VirtualObjectCollision);
