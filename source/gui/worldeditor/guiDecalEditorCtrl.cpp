// The decal editor's registration, modes, selection, the deletions and the
// retarget, and its script methods.
#include "gui/worldeditor/guiDecalEditorCtrl.h"

#include <strings.h>

#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/runtime/stringStack.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "gui/worldeditor/decalEditorUndo.h"
#include "gui/worldeditor/gizmo.h"
#include "gui/worldeditor/gizmoProfile.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"
#include "util/undo.h"
#include "windowmanager/platformCursorController.h"
#include "windowmanager/platformWindow.h"

namespace
{
// Registers the decal editor with the console and engine type system, and implements its
// selection, its datablock-wide operations and its script methods. The selection is held as table
// ids that are looked up on each use, and a subscription to the manager's clear signal drops them
// before they can name other decals. Deletions and retargets first require the undo manager,
// record what they change in one undo action, and then alter the decals. Script callbacks may
// change the decal table, so instances are looked up again after each one in the deletions. The
// script methods at the end check the object and arguments, then forward to the control or read
// the manager.
constexpr const char* kDecalEditorDoc =
    "@brief The base class for the Decal Editor tool\n\nEditor use only.\n\n@internal";

/// The gizmo mode of each mode name; other names leave the gizmo alone.
struct DecalEditorMode
{
    const char* name;
    GizmoMode gizmoMode;
};
// Selecting and adding both map to NoneMode, so the gizmo takes no part in them.
constexpr DecalEditorMode kDecalEditorModes[] = {
    {"SelectDecalMode", NoneMode},   {"AddDecalMode", NoneMode},    {"MoveDecalMode", MoveMode},
    {"RotateDecalMode", RotateMode}, {"ScaleDecalMode", ScaleMode},
};

/// The instance's datablock's lookup name, the empty text without one.
const char* decalLookupName(const DecalInstance& decal)
{
    return decal.dataBlock ? decal.dataBlock->lookupName.c_str() : "";
}

// Equal buffers settle it at once; otherwise the comparison ignores case, so "Scorch" matches
// "scorch". An instance without a datablock matches no name.
bool sameLookupName(const DecalInstance& decal, const String& name)
{
    if (!decal.dataBlock)
        return false;
    const String& own = decal.dataBlock->lookupName;
    return own.c_str() == name.c_str() || strcasecmp(own.c_str(), name.c_str()) == 0;
}

// Null for an empty name, an unknown name, or an object that is not a DecalData.
DecalData* decalDataNamed(const String& name)
{
    if (name.isEmpty())
        return nullptr;
    return dynamic_cast<DecalData*>(Sim::lookupObject(name.c_str()));
}
} // namespace

std::int32_t TypeGuiDecalEditorCtrlRef = -1;

namespace
{
SimObjectRefConsoleBaseType<GuiDecalEditorCtrl> gTypeGuiDecalEditorCtrlRef(&TypeGuiDecalEditorCtrlRef,
                                                                           "TypeGuiDecalEditorCtrlRef");
} // namespace

bool GuiDecalEditorCtrl::smRenderPixelSize = false;

ConcreteClassRep<GuiDecalEditorCtrl> GuiDecalEditorCtrl::sClassRep("GuiDecalEditorCtrl",
                                                                   "TypeGuiDecalEditorCtrl",
                                                                   &EditTSCtrl::sClassRep, "Gui Editor",
                                                                   kDecalEditorDoc);

const EngineTypeInfo* GuiDecalEditorCtrl::staticGetType()
{
    // Built on the first call, which also asks for the parent's type, so the parent exists before
    // this one refers to it.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiDecalEditorCtrl, _Private::_ConcreteClassBase<GuiDecalEditorCtrl>>>
        sType("GuiDecalEditorCtrl", &EngineExportScope::root(), kDecalEditorDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiDecalEditorCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiDecalEditorCtrl);

void GuiDecalEditorCtrl::registerFields()
{
    addTypedField("currentDecalData", TypeDecalDataRef, fieldOffset(&GuiDecalEditorCtrl::mCurrentDecalData),
                  nullptr);
    Parent::registerFields();
}

void GuiDecalEditorCtrl::consoleInit()
{
    Con::addVariable(
        "$DecalEditor::renderPixelSize", TypeBool, &smRenderPixelSize,
        "Set true to render the pixel size as on overlay on the selected decal instance. This is the "
        "value used to fade distant decals and is intended to help the user adjust the values of "
        "DecalData::pixelSizeStartFade and pixelSizeEndFade.\n\n@internal");
    Parent::consoleInit();
}

GuiDecalEditorCtrl::GuiDecalEditorCtrl() = default;

// Repeats the call in onRemove so that no subscription to this object outlives it; the second call
// finds no watched manager and does nothing.
GuiDecalEditorCtrl::~GuiDecalEditorCtrl()
{
    stopWatchingManager();
}

void GuiDecalEditorCtrl::onRemove()
{
    stopWatchingManager();
    Parent::onRemove();
}

// Only the ids are dropped. The subscription may stay, since a clear would merely reset them to -1
// again.
void GuiDecalEditorCtrl::onEditorDisable()
{
    mSelectedId = -1;
    mHoveredId = -1;
    Parent::onEditorDisable();
}

void GuiDecalEditorCtrl::query3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
    queryArrowCursor(cursor, visible);
}

void GuiDecalEditorCtrl::raiseCallback(const char* name, std::initializer_list<const char*> args)
{
    raiseScriptCallback(name, args);
}

// ---- Modes and selection ------------------------------------------------------------------

void GuiDecalEditorCtrl::setMode(const String& mode, bool palette)
{
    // An unknown name, or a missing profile, still has its name stored below. The mouse handlers
    // pass palette as true, the script method as false.
    if (GizmoProfile* profile = getGizmoProfile())
        for (const DecalEditorMode& known : kDecalEditorModes)
            if (mode == known.name)
                profile->mode = known.gizmoMode;
    // Stored before the callback, so a script that asks getMode from paletteSync gets the new
    // name.
    mModeName = mode;
    if (palette)
        raiseCallback("paletteSync", {mode.c_str()});
}

// Looked up afresh on every call. The pointer must not be kept across a callback or a removal; ask
// again instead.
DecalInstance* GuiDecalEditorCtrl::getSelectedDecal() const
{
    return gDecalManager ? gDecalManager->getDecal(mSelectedId) : nullptr;
}

DecalInstance* GuiDecalEditorCtrl::getHoveredDecal() const
{
    return gDecalManager ? gDecalManager->getDecal(mHoveredId) : nullptr;
}

void GuiDecalEditorCtrl::selectDecal(DecalInstance* decal)
{
    // Comparing the table's entry with the pointer rejects an instance that was never appended, as
    // well as one whose id now belongs to another. New decals must therefore be appended before
    // they are selected.
    if (!decal || !gDecalManager || gDecalManager->getDecal(decal->id) != decal)
    {
        mSelectedId = -1;
        return;
    }
    mSelectedId = decal->id;
    // From here on an id is held, so a clear of the table has to be heard.
    watchManager();
    placeGizmoOnDecal(*decal);
}

// Call this before removing the instance: it compares the pointer with what the table returns for
// the kept ids, which no longer works once the table has let go of it.
void GuiDecalEditorCtrl::forgetDecal(const DecalInstance* decal)
{
    if (!decal)
        return;
    if (decal == getSelectedDecal())
        mSelectedId = -1;
    if (decal == getHoveredDecal())
        mHoveredId = -1;
}

// May be called whenever an id is stored: the same manager is not subscribed to twice, and a
// replaced one is dropped first.
void GuiDecalEditorCtrl::watchManager()
{
    if (mWatchedManager == gDecalManager)
        return;
    stopWatchingManager();
    if (!gDecalManager)
        return;
    mWatchedManager = gDecalManager;
    mWatchedManager->getClearDataSignal().subscribe(
        Signal<void()>::DelegateSig::fromMethod<&GuiDecalEditorCtrl::onDecalDataCleared>(this));
}

void GuiDecalEditorCtrl::stopWatchingManager()
{
    // A manager that went away took its signal along; only the live global
    // one can still hold the subscription.
    if (mWatchedManager && mWatchedManager == gDecalManager)
        mWatchedManager->getClearDataSignal().removeDelegate(
            Signal<void()>::DelegateSig::fromMethod<&GuiDecalEditorCtrl::onDecalDataCleared>(this));
    // Reset in either case, so a further call does nothing and watchManager can subscribe anew.
    mWatchedManager = nullptr;
}

void GuiDecalEditorCtrl::onDecalDataCleared()
{
    // The table empties and its ids start again from 0: the ones kept would
    // name other decals. The subscription ends here, so a manager being
    // destroyed (which clears first) leaves nothing behind; the next
    // selection subscribes again.
    mSelectedId = -1;
    mHoveredId = -1;
    stopWatchingManager();
}

// The rotation is passed without translation because the position goes in separately. The size
// becomes an equal scale on all axes: size 2 gives (2, 2, 2), which the scale drag turns back into
// 2 by averaging x and y.
void GuiDecalEditorCtrl::placeGizmoOnDecal(const DecalInstance& decal)
{
    Gizmo* gizmo = getGizmo();
    if (!gizmo)
        return;
    gizmo->placeAt(instanceTransform(decal, Point3F(0.0f, 0.0f, 0.0f)), decal.position,
                   Point3F(decal.size, decal.size, decal.size));
}

// The reference is resolved on each call, and an object of another class reads as none.
DecalData* GuiDecalEditorCtrl::getCurrentDecalData()
{
    return dynamic_cast<DecalData*>(mCurrentDecalData.resolve());
}

void GuiDecalEditorCtrl::setCurrentDecalData(DecalData* data)
{
    // Emptied first, so null leaves no old id or object behind; otherwise both parts are set to
    // the same datablock.
    mCurrentDecalData = SimObjectRef();
    if (!data)
        return;
    mCurrentDecalData.id = data->getId();
    mCurrentDecalData.object = data;
}

String GuiDecalEditorCtrl::transformText(const DecalInstance& decal)
{
    char text[256];
    // A size of 2 at position (1, 2, 3) starts with "1.000000 2.000000 3.000000" and ends with
    // "2.000000". Longer text is cut to the buffer.
    std::snprintf(text, sizeof(text), "%f %f %f %f %f %f %f", double(decal.position.x),
                  double(decal.position.y), double(decal.position.z), double(decal.tangent.x),
                  double(decal.tangent.y), double(decal.tangent.z), double(decal.size));
    return String(text);
}

// Fills the frame from the instance, then replaces its position with the translation given.
MatrixF GuiDecalEditorCtrl::instanceTransform(const DecalInstance& decal, const Point3F& translation)
{
    MatrixF frame(true);
    decal.getWorldMatrix(&frame);
    frame.setPosition(translation);
    return frame;
}

UndoManager* GuiDecalEditorCtrl::undoManager(const char* origin) const
{
    auto* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
    if (!manager && origin)
        Con::errorLine("GuiDecalEditorCtrl::%s - EUndoManager not found!", origin);
    return manager;
}

// Returns a separate list, so callers can remove decals while walking it without disturbing the
// spheres' own item lists. The pointers are not owned and go stale once their decal is removed.
// Empty without a manager or a data file.
std::vector<DecalInstance*> GuiDecalEditorCtrl::collectInstances()
{
    std::vector<DecalInstance*> found;
    DecalDataFile* file = gDecalManager ? gDecalManager->getDataFile() : nullptr;
    if (!file)
        return found;
    for (const std::unique_ptr<DecalSphere>& sphere : file->getSpheres())
        for (DecalInstance* decal : sphere->items)
            if (decal)
                found.push_back(decal);
    return found;
}

// ---- Deletion and retargeting -------------------------------------------------------------

void GuiDecalEditorCtrl::deleteSelectedDecal()
{
    DecalInstance* decal = getSelectedDecal();
    if (!decal)
        return;
    // Without an undo manager nothing is deleted, so this path removes no decal that could not be
    // brought back.
    UndoManager* manager = undoManager("deleteSelectedDecal()");
    if (!manager)
        return;
    auto* action = new DIDeleteUndoAction("Delete Decal");
    // Recorded while the instance still exists, ahead of the callback and the removal.
    action->record(this, *decal);
    manager->addAction(action);

    char id[16];
    // The longest 32-bit value, -2147483648, needs 12 characters with its terminator, so 16 are
    // enough.
    std::snprintf(id, sizeof(id), "%d", decal->id);
    raiseCallback("onDeleteInstance", {id, decalLookupName(*decal)});
    // The callback may have removed it itself.
    decal = getSelectedDecal();
    mSelectedId = -1;
    if (!decal)
        return;
    // The selected id is already cleared; this drops the hover when it names the same instance,
    // and has to come before the removal.
    forgetDecal(decal);
    gDecalManager->removeDecal(decal);
}

void GuiDecalEditorCtrl::deleteDecalDatablock(const String& name)
{
    DecalData* data = decalDataNamed(name);
    if (!data)
        return;
    UndoManager* manager = undoManager("deleteDecalDatablock()");
    if (!manager)
        return;
    // One action gathers all the recorded instances, so a single undo covers the whole deletion.
    auto* action = new DBDeleteUndoAction("Delete Decal Datablock");
    action->setEditor(this);
    action->setDatablockId(data->getId());
    // Instances without an id go first and unrecorded: no script runs
    // meanwhile. The others are named by id, since a callback may remove
    // decals itself.
    std::vector<std::int32_t> recorded;
    for (DecalInstance* decal : collectInstances())
    {
        if (!sameLookupName(*decal, name))
            continue;
        // An id of -1 means no place in the table, so such an instance could not be found again by
        // id later.
        if (decal->id == -1)
            gDecalManager->removeDecal(decal);
        else
            recorded.push_back(decal->id);
    }
    for (const std::int32_t id : recorded)
    {
        // A callback for an earlier id may have removed this one too.
        DecalInstance* decal = gDecalManager ? gDecalManager->getDecal(id) : nullptr;
        if (!decal)
            continue;
        char idText[16];
        std::snprintf(idText, sizeof(idText), "%d", id);
        raiseCallback("onDeleteInstance", {idText, decalLookupName(*decal)});
        decal = gDecalManager ? gDecalManager->getDecal(id) : nullptr;
        if (!decal)
            continue;
        // Added only after the callback, so a decal the script removed is not recorded here, and
        // before the removal, while its data can still be read.
        action->addInstance(*decal);
        forgetDecal(decal);
        gDecalManager->removeDecal(decal);
    }
    manager->addAction(action);
    // With no current datablock a click in add mode stamps nothing until another is chosen.
    setCurrentDecalData(nullptr);
}

// Both datablocks and the undo manager must exist before any instance is touched. Instances keep
// their ids and placement; only the datablock pointer changes.
void GuiDecalEditorCtrl::retargetDecalDatablock(const String& source, const String& target)
{
    DecalData* from = decalDataNamed(source);
    DecalData* to = decalDataNamed(target);
    if (!from || !to)
        return;
    UndoManager* manager = undoManager("retargetDecalDatablock()");
    if (!manager)
        return;
    auto* action = new DBRetargetUndoAction("Retarget Decal Datablock");
    action->setEditor(this);
    action->setDatablocks(from->getId(), to->getId());
    for (DecalInstance* decal : collectInstances())
    {
        // The action names instances by id, so one without an id could not be restored and keeps
        // its old datablock.
        if (decal->id == -1 || !sameLookupName(*decal, source))
            continue;
        action->addInstance(decal->id);
        decal->dataBlock = to;
        // Told to the manager so that the level's decals read as unsaved:
        // the datablock is part of what the decal file stores, and a
        // retarget left unmarked would read as saved when it is not.
        gDecalManager->notifyDecalModified(decal);
    }
    // Handed over once filled, as one step for all the instances.
    manager->addAction(action);
}

void GuiDecalEditorCtrl::editDecalDetails(std::int32_t slot, const Point3F& position, const Point3F& tangent,
                                          float size)
{
    // A slot that holds no instance is ignored.
    DecalInstance* decal = gDecalManager ? gDecalManager->getDecal(slot) : nullptr;
    if (!decal)
        return;
    decal->position = position;
    decal->tangent = tangent;
    decal->size = size;
    // Otherwise the gizmo would stay at the old placement and the next drag would start from
    // there.
    if (decal == getSelectedDecal())
        placeGizmoOnDecal(*decal);
    gDecalManager->notifyDecalModified(decal);
}

// ---- Script methods -----------------------------------------------------------------------

namespace
{
GuiDecalEditorCtrl* decalEditorOf(SimObject* object)
{
    return dynamic_cast<GuiDecalEditorCtrl*>(object);
}

DecalInstance* decalInSlot(std::int32_t slot)
{
    return gDecalManager ? gDecalManager->getDecal(slot) : nullptr;
}
} // namespace

ConsoleMethod(GuiDecalEditorCtrl, deleteSelectedDecal, void, 0, 0, "deleteSelectedDecal()")
{
    if (GuiDecalEditorCtrl* self = decalEditorOf(object))
        self->deleteSelectedDecal();
}

// The method name and the object come first, so a count of 3 means one script argument, found in
// argv[2].
ConsoleMethod(GuiDecalEditorCtrl, deleteDecalDatablock, void, 3, 3,
              "deleteSelectedDecalDatablock( String datablock )")
{
    GuiDecalEditorCtrl* self = decalEditorOf(object);
    const String name(argv[2].getText());
    if (self && !name.isEmpty())
        self->deleteDecalDatablock(name);
}

ConsoleMethod(GuiDecalEditorCtrl, setMode, void, 3, 3, "setMode( String mode )()")
{
    if (GuiDecalEditorCtrl* self = decalEditorOf(object))
        self->setMode(String(argv[2].getText()), false);
}

ConsoleMethod(GuiDecalEditorCtrl, getMode, const char*, 0, 0, "getMode()")
{
    GuiDecalEditorCtrl* self = decalEditorOf(object);
    // Returns a scratch copy, so the script's text does not depend on the control's own string,
    // which the next setMode replaces.
    return self ? Con::copyToScratchText(self->getMode().c_str()) : "";
}

ConsoleMethod(GuiDecalEditorCtrl, getDecalCount, std::int32_t, 0, 0, "getDecalCount()")
{
    // The size of the table, so scripts can walk slots 0 to count - 1.
    return gDecalManager ? std::int32_t(gDecalManager->getInstanceTable().size()) : 0;
}

ConsoleMethod(GuiDecalEditorCtrl, getDecalTransform, const char*, 3, 3, "getDecalTransform()")
{
    const DecalInstance* decal = decalInSlot(argv[2].getInt());
    // transformText returns a temporary string that dies with this statement, so its text has to
    // be copied out first.
    return decal ? Con::copyToScratchText(GuiDecalEditorCtrl::transformText(*decal).c_str()) : "";
}

ConsoleMethod(GuiDecalEditorCtrl, getDecalLookupName, const char*, 3, 3, "getDecalLookupName( S32 )()")
{
    const DecalInstance* decal = decalInSlot(argv[2].getInt());
    // "invalid" stands for a slot without an instance; an instance without a datablock gives an
    // empty text instead.
    return decal ? Con::copyToScratchText(decalLookupName(*decal)) : "invalid";
}

ConsoleMethod(GuiDecalEditorCtrl, selectDecal, void, 3, 3, "selectDecal( S32 )()")
{
    GuiDecalEditorCtrl* self = decalEditorOf(object);
    // A slot without an instance leaves the selection as it was, whereas the control's own
    // selectDecal would clear it on null.
    if (DecalInstance* decal = decalInSlot(argv[2].getInt()); self && decal)
        self->selectDecal(decal);
}

ConsoleMethod(GuiDecalEditorCtrl, editDecalDetails, void, 6, 6, "editDecalDetails( S32 )()")
{
    GuiDecalEditorCtrl* self = decalEditorOf(object);
    if (!self)
        return;
    Point3F position(0.0f, 0.0f, 0.0f);
    Point3F tangent(0.0f, 0.0f, 0.0f);
    // Both vectors must give three numbers before anything is changed: "1 2" yields 2 and the
    // decal stays as it is.
    if (std::sscanf(argv[3].getText(), "%g %g %g", &position.x, &position.y, &position.z) != 3 ||
        std::sscanf(argv[4].getText(), "%g %g %g", &tangent.x, &tangent.y, &tangent.z) != 3)
        return;
    self->editDecalDetails(argv[2].getInt(), position, tangent, argv[5].getFloat());
}

ConsoleMethod(GuiDecalEditorCtrl, getSelectionCount, std::int32_t, 0, 0, "")
{
    GuiDecalEditorCtrl* self = decalEditorOf(object);
    // Never more than 1, and 0 once the selected instance has been removed by anyone.
    return self && self->getSelectedDecal() ? 1 : 0;
}

ConsoleMethod(GuiDecalEditorCtrl, retargetDecalDatablock, void, 4, 4, "")
{
    GuiDecalEditorCtrl* self = decalEditorOf(object);
    const String source(argv[2].getText());
    const String target(argv[3].getText());
    // Needs both names; an empty one ends the call before the control is asked.
    if (self && !source.isEmpty() && !target.isEmpty())
        self->retargetDecalDatablock(source, target);
}
