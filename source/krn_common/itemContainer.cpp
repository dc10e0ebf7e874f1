// Lootable containers: fields and their list hooks, opening and closing,
// the visibility objects and the ghost update.
#include "krn_common/itemContainer.h"

#include <cstdio>
#include <typeinfo>
#include <vector>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/stream/bitStream.h"
#include "krn_common/gameIO.h"
#include "krn_common/gameMap.h"
#include "platform/platformTime.h"
#include "qnr/shapes/shapeBase.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"
#include "sim/netConnection.h"

namespace
{
constexpr const char* kContainerDoc = "@brief A lootable container: a lock, a trap and the contents kept by the game.\n\n";
constexpr const char* kCommandDoc = "The command to execute when container is opened. Maximum 1023 characters.";
// Packing and unpacking must share this limit, as both sides pass it with every long string.
constexpr std::uint32_t kMaxText = VirtualObjectCollision::MaxScriptLength;

bool gameIsRunning()
{
    // An unset variable counts as not running. The hooks that change the contents then return
    // early, leaving the saved lists untouched.
    return Con::getVariableBool("Qel::GameRunning", false);
}

void refreshInspector()
{
    (void)Con::evaluateText("inspector.refresh();");
}

// The buffer has one character more than the limit and starts zeroed, so the text is terminated
// even at full length. On failure the caller's text keeps its old value.
bool readContainerText(BitStream& stream, String& text)
{
    std::vector<char> buffer(kMaxText + 1, '\0');
    if (!stream.readLongString(kMaxText, buffer.data()))
        return false;
    text = buffer.data();
    return true;
}
} // namespace

std::int32_t TypeItemContainerRef = -1;

namespace
{
SimObjectRefConsoleBaseType<ItemContainer> gTypeItemContainerRef(&TypeItemContainerRef, "TypeItemContainerRef");
} // namespace

ConcreteClassRep<ItemContainer> ItemContainer::sClassRep("ItemContainer", "TypeItemContainer",
                                                         &VirtualObjectCollision::sClassRep, "", kContainerDoc,
                                                         AbstractClassRep::GameGroupMask,
                                                         AbstractClassRep::NetObjectKind);

const EngineTypeInfo* ItemContainer::staticGetType()
{
    // Built on the first call, with the parent's type fetched before it, so callers need not care
    // about static initialisation order.
    static EngineAPI::Lasting<EngineClassTypeInfo<ItemContainer, _Private::_ConcreteClassBase<ItemContainer>>>
        sType("ItemContainer", &EngineExportScope::root(), kContainerDoc,
              VirtualObjectCollision::staticGetType());
    return &*sType;
}

const EngineTypeInfo* ItemContainer::getType() const
{
    return staticGetType();
}

void ItemContainer::initPersistFields()
{
    using M = ItemContainer;
    beginFieldGroup("Item Container");
    addTypedField("contName", TypeRealString, fieldOffset(&M::mContName));
    addTypedField("modelObjectName", TypeRealString, fieldOffset(&M::mModelObjectName));
    addTypedField("OpenSoundDatablock", TypeRealString, fieldOffset(&M::mOpenSoundDatablock));
    addTypedField("containerLocked", TypeBool, fieldOffset(&M::mContainerLocked));
    addTypedField("keyId", TypeS32, fieldOffset(&M::mKeyId));
    addTypedField("lockpickSkillReq", TypeS32, fieldOffset(&M::mLockpickSkillReq));
    // "openScript" is stored in mScript, the member that the inherited action uses, while
    // "closeScript" has a member of its own that this class sends itself.
    addGuardedField("openScript", TypeCommand, fieldOffset(&M::mScript), &setScriptDirty, nullptr, kCommandDoc);
    addGuardedField("closeScript", TypeCommand, fieldOffset(&M::mCloseScript), &setScriptDirty, nullptr,
                    kCommandDoc);
    addGuardedField("itemSet", TypeItemlistName, fieldOffset(&M::mItemSet), &setItemSet, nullptr);
    addGuardedField("customItemlist", TypeBool, fieldOffset(&M::mCustomItemlist), &setCustomItemlist, nullptr);
    // The inspector shows it as an edit button; the type stores nothing.
    addGuardedField("editCustomItemlist", TypeCustomItemList, fieldOffset(&M::mCustomItemlist),
                    &setEditCustomItemlist, nullptr);
    addGuardedField("randomizeItemlist", TypeBool, fieldOffset(&M::mRandomizeItemlist), &setRandomizeItemlist,
                    nullptr);
    addGuardedField("visibilityObjects", TypeCommand, fieldOffset(&M::mVisibilityObjects), &setVisibilityObjects,
                    nullptr, kCommandDoc);
    endFieldGroup("Item Container");
    TrapRecord::addTrapFields(&M::mTrap);
    // The parent's fields must be registered before the removal below, which could not take out a
    // field that is not there yet. "openScript" stands in its place.
    Parent::registerFields();
    (void)removeField("script");
}

ItemContainer::ItemContainer() : KrnRegistryObject(typeid(ItemContainer), this)
{
    // A derived class without a key of its own made the mix-in unlisted.
    registerAs(typeid(ItemContainer), this);
    mCursor = VcoCursorChest;
    mRenderColor = ColorI(240, 240, 100, 45);
    // Read once at construction, so changing the variable later affects only containers created
    // afterwards.
    mOpenSoundDatablock = Con::getVariableText("$container_default_sound_open");
}

ItemContainer::~ItemContainer() = default;

// Null when there is no server object or it is of another class; callers have to test the result.
ItemContainer* ItemContainer::serverContainer()
{
    return dynamic_cast<ItemContainer*>(serverSide());
}

// The persistent id in decimal is the name under which the container's contents are saved. Every
// store and removal here goes through this key, so changing its form would orphan the lists
// already saved.
String ItemContainer::getListKey()
{
    char key[16];
    std::snprintf(key, sizeof(key), "%u", std::uint32_t(getPersistentIntId()));
    return String(key);
}

void ItemContainer::onEditorClosed()
{
    Parent::onEditorClosed();
    // "contName" and "modelObjectName" have no hook that marks them as changed, so closing the
    // editor is the moment they are marked for sending.
    markDirtyBits(NamesMask);
}

// ---- Field hooks ---------------------------------------------------------------------

bool ItemContainer::setScriptDirty(void* object, const char*, const char*)
{
    static_cast<ItemContainer*>(object)->markServerDirty(ScriptMask);
    return true;
}

// Changes the server's container, whichever side the edit came from. An empty name drops the saved
// contents; a name ends custom mode and loads the preset, unless randomizing is on, which draws a
// random list instead.
bool ItemContainer::setItemSet(void* object, const char*, const char* data)
{
    ItemContainer* self = static_cast<ItemContainer*>(object);
    ItemContainer* container = self->serverContainer();
    if (!container || !gameIsRunning())
        return true;
    // Stored before the branches, because _usePresetItemlist() looks the preset up by this member.
    container->mItemSet = data ? data : "";
    CGC* game = CGC::get();
    if (container->mItemSet.isEmpty())
    {
        if (game)
            (void)game->mContainerItemlists.removeList(container->getListKey());
    }
    else if (container->mCustomItemlist)
    {
        // Naming a set overrules a custom list: the mode is switched off and the saved contents
        // are replaced by the preset.
        container->mCustomItemlist = false;
        container->_usePresetItemlist();
        refreshInspector();
    }
    else if (container->mRandomizeItemlist)
        container->useRandomizedItemlist();
    else
        container->_usePresetItemlist();
    return true;
}

bool ItemContainer::setCustomItemlist(void* object, const char*, const char* data)
{
    ItemContainer* container = static_cast<ItemContainer*>(object)->serverContainer();
    if (!container || !gameIsRunning())
        return true;
    // The saved list goes whichever way the switch is turned, so contents from the former mode
    // never linger under the key.
    if (CGC* game = CGC::get())
        (void)game->mContainerItemlists.removeList(container->getListKey());
    if (!EngineAPI::textToBool(data))
    {
        container->mCustomItemlist = false;
        if (!container->mItemSet.isEmpty())
            container->_usePresetItemlist();
        return true;
    }
    // Custom mode excludes the other two sources, so both are cleared. The container has no saved
    // list from here until one is made, for instance by setEditCustomItemlist().
    container->mCustomItemlist = true;
    container->mRandomizeItemlist = false;
    container->mItemSet = "";
    refreshInspector();
    return true;
}

// Acts as a button: the written value is ignored. It switches to custom mode, makes sure that a
// saved list exists and opens the list editor on it.
bool ItemContainer::setEditCustomItemlist(void* object, const char*, const char*)
{
    ItemContainer* container = static_cast<ItemContainer*>(object)->serverContainer();
    CGC* game = CGC::get();
    if (!container || !game || !gameIsRunning())
        return true;
    container->mCustomItemlist = true;
    container->mItemSet = "";
    ItemList* list = game->getContainerItemlist(container);
    if (!list)
    {
        // The local list only supplies the key as its name. The pointer must then be taken from
        // the game's collection, since the local one dies at the end of this block and edits to it
        // would be lost.
        ItemList fresh;
        fresh.setName(container->getListKey());
        game->mContainerItemlists.addList(fresh);
        list = &game->mContainerItemlists.getLists().back();
    }
    if (CWindowManager* windows = CWindowManager::get())
    {
        windows->mEditedItemList = list;
        windows->ToggleVirtualItemListScreen(true);
    }
    refreshInspector();
    return true;
}

// Turning it on draws new contents at once and ends custom mode. Turning it off drops the drawn
// list and goes back to the preset, if a set is named.
bool ItemContainer::setRandomizeItemlist(void* object, const char*, const char* data)
{
    ItemContainer* container = static_cast<ItemContainer*>(object)->serverContainer();
    if (!container || !gameIsRunning())
        return true;
    if (!EngineAPI::textToBool(data))
    {
        if (CGC* game = CGC::get())
            (void)game->mContainerItemlists.removeList(container->getListKey());
        if (!container->mItemSet.isEmpty())
            container->_usePresetItemlist();
        return true;
    }
    container->mRandomizeItemlist = true;
    container->mCustomItemlist = false;
    container->useRandomizedItemlist();
    refreshInspector();
    return true;
}

bool ItemContainer::setVisibilityObjects(void* object, const char*, const char*)
{
    static_cast<ItemContainer*>(object)->updateVisibilityObjects();
    return true;
}

// ---- Contents ----------------------------------------------------------------------

ItemList ItemContainer::getRandomizedItemList(std::uint32_t)
{
    // This version has no rules for loot: it warns and returns an empty list, which
    // useRandomizedItemlist() then saves as the container's contents.
    CIO::warning("Calling %s, which shouldn't be happening. Implement this function for specific game rules.",
                 "ItemContainer::getRandomizedItemList");
    return ItemList();
}

// The list must already bear the container's key, since its name decides which saved list is
// replaced.
void ItemContainer::storeList(const ItemList& list)
{
    CGC* game = CGC::get();
    if (!game)
        return;
    // Overwriting in place keeps one list per name, and a pointer to the saved list goes on
    // pointing at it with the new contents.
    if (ItemList* existing = game->mContainerItemlists.getList(list.getName()))
        *existing = list;
    else
        game->mContainerItemlists.addList(list);
}

// Copies the preset named by mItemSet from the item list database into the saved contents. If
// several share the name, the first is taken.
void ItemContainer::_usePresetItemlist()
{
    CGC* game = CGC::get();
    const ItemList* preset = nullptr;
    if (game)
        for (const ItemList& list : game->mItemlistDatabase.getLists())
            if (list.getName() == mItemSet)
            {
                preset = &list;
                break;
            }
    // An empty preset is treated like a missing one: a warning, and the contents saved before stay
    // as they are.
    if (!preset || preset->mItems.empty())
    {
        CIO::warning("%s - loot list %s not found.", "ItemContainer::_usePresetItemlist", mItemSet.c_str());
        return;
    }
    // Renaming and pruning work on a copy, so the preset in the database stays whole for other
    // containers.
    ItemList copy = *preset;
    copy.setName(getListKey());
    // Unknown items are dropped one by one with a warning: a preset of five with two unknown ids
    // is saved with three. If all are unknown, an empty list is saved.
    std::erase_if(copy.mItems, [](const CInvItem& item) {
        if (item.isValid())
            return false;
        CIO::warning("%s - item [%d] is not found in items.dat", "ItemContainer::_usePresetItemlist",
                     std::int32_t(item.id));
        return true;
    });
    storeList(copy);
}

void ItemContainer::useRandomizedItemlist()
{
    ItemList list = getRandomizedItemList(Platform::getTime());
    // The name has to be set before storeList(), which finds the list to replace by it.
    list.setName(getListKey());
    storeList(list);
}

// ---- Opening and closing -----------------------------------------------------------

void ItemContainer::playModelSequence(const char* sequence)
{
    // Without a created map or a model name there is nothing to animate, and this is no error;
    // opening and closing work without a model.
    if (!gGameMap || !gGameMap->isCreated() || mModelObjectName.isEmpty())
        return;
    auto* model = dynamic_cast<ShapeBase*>(Sim::lookupObject(mModelObjectName.c_str()));
    // The name may lead to the server's object, but the sequence is played on its client
    // counterpart. Without one, the cast gives null and nothing plays.
    if (model && model->isServerObject())
        model = dynamic_cast<ShapeBase*>(model->getClientObject());
    if (model)
        (void)model->setScriptThreadSequenceByName(0, sequence);
}

// Offers the contents to the loot screen, runs the container's action and then shows the screen. A
// missing list gives only a warning, and the model still plays "open".
void ItemContainer::open()
{
    CWindowManager* windows = CWindowManager::get();
    CGC* game = CGC::get();
    ItemList* list = game ? game->getContainerItemlist(this) : nullptr;
    // Set before the action runs, so that the action can see or replace it. A null list also
    // clears what an earlier container left here.
    if (windows)
        windows->mLootList = list;
    // The action may delete the container; nothing of it is touched after.
    SimObjectPtr<ItemContainer> self(this);
    ExecAction();
    if (!self)
        return;
    // Fetched and tested again, because the action may have changed the window manager or its loot
    // list.
    windows = CWindowManager::get();
    if (windows && windows->mLootList)
    {
        windows->ToggleLootScreen();
        char command[32];
        // The command names the container by id, not by pointer: id 1234 gives "1234.close();". No
        // reference to the object has to be kept while the screen is open.
        std::snprintf(command, sizeof(command), "%d.close();", std::int32_t(getId()));
        windows->mLootCloseCommand = command;
    }
    else
        CIO::warning("%s - no itemlist attached.", "ItemContainer::open");
    playModelSequence("open");
}

// Runs the close script or, if that is empty, the object's ExecCloseAction method; one of the two,
// never both.
void ItemContainer::close()
{
    // Done first, while the container surely exists, as the script below may delete it. It brings
    // the visible objects in line with what was left inside.
    updateVisibilityObjects();
    SimObjectPtr<ItemContainer> self(this);
    if (!mCloseScript.isEmpty())
        (void)Con::evaluateText(mCloseScript.c_str());
    else
        (void)runNamedMethod("ExecCloseAction");
    // The guard turns null if the script deleted the container, and the model name is then no
    // longer read.
    if (self)
        playModelSequence("close");
}

// On the server, the dirty bit has the new state sent to the ghosts. On a client object, the
// server's copy is set directly, if serverContainer() finds one.
void ItemContainer::unlock()
{
    mContainerLocked = false;
    if (isClientObject())
    {
        if (ItemContainer* server = serverContainer())
            server->mContainerLocked = false;
    }
    else
        markDirtyBits(StateMask);
}

// Call this after changing mTrap. The server object marks itself for sending, while a client
// object copies its whole trap record over the server's.
void ItemContainer::syncTraps()
{
    if (!isClientObject())
        markDirtyBits(StateMask);
    else if (ItemContainer* server = serverContainer())
        server->mTrap = mTrap;
}

// Hides the listed objects when the container is empty and shows them when it is not. In "pile,
// lid@barrel", "pile" is hidden as a whole object, while only the mesh "lid" is hidden on the
// shape "barrel".
void ItemContainer::updateVisibilityObjects()
{
    if (mVisibilityObjects.isEmpty())
        return;
    CGC* game = CGC::get();
    const ItemList* list = game ? game->getContainerItemlist(this) : nullptr;
    // Without a saved list the container holds nothing.
    const bool empty = !list || list->mItems.empty();
    for (const String& piece : CIO::splitString(mVisibilityObjects.c_str(), ","))
    {
        // Only the ends of a piece are trimmed, so blanks after commas do no harm but blanks
        // around "@" stay part of the names.
        const String trimmed = piece.trim();
        const std::vector<String> parts = CIO::splitString(trimmed.c_str(), "@");
        // Pieces with more than one "@" match neither branch and are skipped, as are names that
        // lead to no fitting object.
        if (parts.size() == 1)
        {
            if (auto* object = dynamic_cast<SceneObject*>(Sim::lookupObject(parts[0].c_str())))
                object->setHidden(empty);
        }
        else if (parts.size() == 2)
        {
            if (auto* shape = dynamic_cast<ShapeBase*>(Sim::lookupObject(parts[1].c_str())))
                shape->setMeshHidden(parts[0].c_str(), empty);
        }
    }
}

// ---- Ghost update ----------------------------------------------------------------------

std::uint32_t ItemContainer::packUpdate(NetConnection* connection, std::uint32_t mask, BitStream* stream)
{
    // The parent writes first and its remaining mask is returned unchanged. The order and types of
    // everything below must match unpackUpdate() exactly, since the stream carries no field names.
    const std::uint32_t left = Parent::packUpdate(connection, mask, stream);
    // This flag has no data behind it; the receiver keeps it as its refresh request.
    stream->writeFlag((mask & StateMask) != 0);
    if (stream->writeFlag((mask & ScriptMask) != 0))
        (void)stream->writeLongString(kMaxText, mCloseScript.c_str());
    if (stream->writeFlag((mask & NamesMask) != 0))
    {
        (void)stream->writeLongString(kMaxText, mContName.c_str());
        (void)stream->writeLongString(kMaxText, mModelObjectName.c_str());
        stream->writeFlag(mCustomItemlist);
        stream->writeFlag(mRandomizeItemlist);
    }
    // From here on, nothing depends on the mask: lock, key, skill, trap and sound go out with
    // every update, whatever caused it.
    stream->writeFlag(mContainerLocked);
    stream->write(mKeyId);
    stream->write(mLockpickSkillReq);
    mTrap.pack(*stream);
    (void)stream->writeLongString(kMaxText, mOpenSoundDatablock.c_str());
    return left;
}

void ItemContainer::unpackUpdate(NetConnection* connection, BitStream* stream)
{
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError())
        return;
    // Everything is read before anything is taken, so a short update
    // changes nothing.
    const bool refresh = stream->readFlag();
    // The copies start from the present values, so a block that was not sent leaves its members as
    // they are.
    String closeScript = mCloseScript, contName = mContName, modelName = mModelObjectName;
    bool custom = mCustomItemlist, randomize = mRandomizeItemlist;
    bool ok = true;
    if (stream->readFlag())
        ok = readContainerText(*stream, closeScript);
    // After a failed read the flag is not even read, because the stream position no longer fits
    // the layout.
    if (ok && stream->readFlag())
    {
        ok = readContainerText(*stream, contName) && readContainerText(*stream, modelName);
        custom = stream->readFlag();
        randomize = stream->readFlag();
    }
    const bool locked = stream->readFlag();
    std::int32_t keyId = 0, lockpick = 0;
    TrapRecord trap = mTrap;
    String sound;
    // The chain stops at the first failure. The final error test also covers the flags, whose
    // reads return no success value of their own.
    ok = ok && stream->read(&keyId) && stream->read(&lockpick) && trap.unpack(*stream) &&
         readContainerText(*stream, sound) && !stream->hasError();
    if (!ok)
    {
        // Only this class's members are left untouched here; the parent has already taken its part
        // of the update.
        NetConnection::setLastErrorText("Invalid packet (item container).");
        return;
    }
    mCloseScript = closeScript;
    mContName = contName;
    mModelObjectName = modelName;
    mCustomItemlist = custom;
    mRandomizeItemlist = randomize;
    mContainerLocked = locked;
    mKeyId = keyId;
    mLockpickSkillReq = lockpick;
    mTrap = trap;
    mOpenSoundDatablock = sound;
    if (refresh && isClientObject())
        updateVisibilityObjects();
}

// ---- Script methods ------------------------------------------------------------------

ConsoleMethod(ItemContainer, close, void, 2, 2, "")
{
    // The command that open() leaves with the loot screen ends up here. The counts of 2 mean that
    // scripts pass no arguments.
    static_cast<ItemContainer*>(object)->close();
}

ConsoleMethod(ItemContainer, unlock, void, 2, 2, "")
{
    static_cast<ItemContainer*>(object)->unlock();
}

ENGINE_EXPORT_CREATE(ItemContainer);
ENGINE_EXPORT_STATIC_GET_TYPE(ItemContainer);
