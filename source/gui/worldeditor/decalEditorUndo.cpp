// The decal editor's undo steps, their registration, and the two moves they
// are made of: restoring a recorded instance and removing one by id.
#include "gui/worldeditor/decalEditorUndo.h"

#include <cstdio>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/worldeditor/guiDecalEditorCtrl.h"
#include "qnr/decal/decalData.h"
#include "qnr/decal/decalManager.h"

namespace
{
// Each text is used twice, by the console's class record and by the engine type that staticGetType
// builds, so both describe the class in the same words.
constexpr const char* kDICreateUndoActionDoc =
    "@brief Decal Instance Create Undo Actions\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";
constexpr const char* kDIDeleteUndoActionDoc =
    "@brief Decal Instance Delete Undo Actions\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";
constexpr const char* kDBDeleteUndoActionDoc =
    "@brief Decal Datablock Delete Undo Actions\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";
constexpr const char* kDBRetargetUndoActionDoc =
    "@brief Decal Datablock Retarget Undo Actions\n\n"
    "Not intended for game development, for editors or internal use only.\n\n @internal";

// A null datablock gives an empty name, so removeById can pass decal->dataBlock without a check of
// its own. The result points into the datablock's string and must be used before the datablock is
// deleted or renamed.
const char* undoLookupName(const DecalData* data)
{
    return data ? data->lookupName.c_str() : "";
}
} // namespace

// The -1 is set at compile time, before the reference types below are constructed with these
// addresses, so an id written during their construction is not overwritten afterwards.
std::int32_t TypeDICreateUndoActionRef = -1;
std::int32_t TypeDIDeleteUndoActionRef = -1;
std::int32_t TypeDBDeleteUndoActionRef = -1;
std::int32_t TypeDBRetargetUndoActionRef = -1;

namespace
{
SimObjectRefConsoleBaseType<DICreateUndoAction> gTypeDICreateUndoActionRef(&TypeDICreateUndoActionRef,
                                                                           "TypeDICreateUndoActionRef");
SimObjectRefConsoleBaseType<DIDeleteUndoAction> gTypeDIDeleteUndoActionRef(&TypeDIDeleteUndoActionRef,
                                                                           "TypeDIDeleteUndoActionRef");
SimObjectRefConsoleBaseType<DBDeleteUndoAction> gTypeDBDeleteUndoActionRef(&TypeDBDeleteUndoActionRef,
                                                                           "TypeDBDeleteUndoActionRef");
SimObjectRefConsoleBaseType<DBRetargetUndoAction> gTypeDBRetargetUndoActionRef(&TypeDBRetargetUndoActionRef,
                                                                               "TypeDBRetargetUndoActionRef");
} // namespace

namespace
{
/// The engine type of one of the four steps, all of them UndoAction's kind.
template <class T>
const EngineTypeInfo* decalUndoType(const char* name, const char* doc)
{
    // The static exists once per T, so each action class has its own type object, built on the
    // first call; later calls return it and ignore their arguments. Asking UndoAction for its type
    // in the arguments has the parent's type ready first.
    static EngineAPI::Lasting<EngineClassTypeInfo<T, _Private::_ConcreteClassBase<T>>> sType(
        name, &EngineExportScope::root(), doc, UndoAction::staticGetType());
    return &*sType;
}
} // namespace

// The parent record is UndoAction's although the C++ base is DecalInstanceUndoBase. That base
// declares no record, so the console sees the action directly below UndoAction.
ConcreteClassRep<DICreateUndoAction> DICreateUndoAction::sClassRep("DICreateUndoAction",
                                                                   "TypeDICreateUndoAction",
                                                                   &UndoAction::sClassRep, "",
                                                                   kDICreateUndoActionDoc);
ConcreteClassRep<DIDeleteUndoAction> DIDeleteUndoAction::sClassRep("DIDeleteUndoAction",
                                                                   "TypeDIDeleteUndoAction",
                                                                   &UndoAction::sClassRep, "",
                                                                   kDIDeleteUndoActionDoc);
ConcreteClassRep<DBDeleteUndoAction> DBDeleteUndoAction::sClassRep("DBDeleteUndoAction",
                                                                   "TypeDBDeleteUndoAction",
                                                                   &UndoAction::sClassRep, "",
                                                                   kDBDeleteUndoActionDoc);
ConcreteClassRep<DBRetargetUndoAction> DBRetargetUndoAction::sClassRep("DBRetargetUndoAction",
                                                                       "TypeDBRetargetUndoAction",
                                                                       &UndoAction::sClassRep, "",
                                                                       kDBRetargetUndoActionDoc);

const EngineTypeInfo* DICreateUndoAction::staticGetType()
{
    return decalUndoType<DICreateUndoAction>("DICreateUndoAction", kDICreateUndoActionDoc);
}
const EngineTypeInfo* DIDeleteUndoAction::staticGetType()
{
    return decalUndoType<DIDeleteUndoAction>("DIDeleteUndoAction", kDIDeleteUndoActionDoc);
}
const EngineTypeInfo* DBDeleteUndoAction::staticGetType()
{
    return decalUndoType<DBDeleteUndoAction>("DBDeleteUndoAction", kDBDeleteUndoActionDoc);
}
const EngineTypeInfo* DBRetargetUndoAction::staticGetType()
{
    return decalUndoType<DBRetargetUndoAction>("DBRetargetUndoAction", kDBRetargetUndoActionDoc);
}

ENGINE_EXPORT_CREATE(DICreateUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(DICreateUndoAction);
ENGINE_EXPORT_CREATE(DIDeleteUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(DIDeleteUndoAction);
ENGINE_EXPORT_CREATE(DBDeleteUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(DBDeleteUndoAction);
ENGINE_EXPORT_CREATE(DBRetargetUndoAction);
ENGINE_EXPORT_STATIC_GET_TYPE(DBRetargetUndoAction);

// ---- The shared moves ---------------------------------------------------------------------

DecalData* DecalEditorUndo::datablockById(std::uint32_t id)
{
    // Id 0 is what record() stores for an instance without a datablock, so it is answered without
    // a search. The cast also gives null for an id that belongs to an object of another class.
    return id ? dynamic_cast<DecalData*>(Sim::lookupObjectById(id)) : nullptr;
}

// The copy is input and output: its datablock pointer and id are updated for the step that later
// removes the decal again. The decal gets its recorded values and its slot before the callback
// runs. The last lookup compares addresses, so another decal that took the slot during the
// callback does not pass for this one.
DecalInstance* DecalEditorUndo::restoreCopy(GuiDecalEditorCtrl* editor, DecalInstance& copy, DecalData* data)
{
    if (!data || !gDecalManager)
        return nullptr;
    // The pointer recorded in the copy may belong to a datablock deleted since, while data was
    // found by id for this call.
    copy.dataBlock = data;
    DecalInstance* decal =
        gDecalManager->addDecal(copy.position, copy.normal, copy.tangent, data, 1.0f, 0, copy.flags);
    if (!decal)
        return nullptr;
    // The recorded size itself: a scale against the datablock's size would
    // divide by zero for a datablock of size 0.
    decal->size = copy.size;
    decal->textureRectIdx = copy.textureRectIdx;
    // Comes after size and texture rectangle are set, so the manager is told of the finished decal
    // and not of the values addDecal started with.
    gDecalManager->notifyDecalModified(decal);
    // The slot is empty unless the manager's data was cleared and refilled
    // since; then the decal takes the next slot, and the record follows it.
    if (!gDecalManager->placeInTable(decal, copy.id))
        gDecalManager->appendToTable(decal);
    // Needed for both outcomes. A copy recorded as 7 keeps 7 when it got slot 7 back; if it was
    // appended as 12, the next removal has to look for 12.
    copy.id = decal->id;
    if (editor)
    {
        char id[16];
        std::snprintf(id, sizeof(id), "%d", decal->id);
        editor->raiseCallback("onCreateInstance", {id, undoLookupName(data)});
    }
    // The callback may have removed it again.
    return gDecalManager && gDecalManager->getDecal(copy.id) == decal ? decal : nullptr;
}

// The callback runs while the decal still exists, so a script can read it by its id. Removal
// itself is the last step.
void DecalEditorUndo::removeById(GuiDecalEditorCtrl* editor, std::int32_t id)
{
    DecalInstance* decal = gDecalManager ? gDecalManager->getDecal(id) : nullptr;
    if (!decal || decal->id != id)
        return;
    if (editor)
    {
        // Sixteen characters hold any 32-bit id: the longest, -2147483648, takes 11 and the
        // terminator one more.
        char text[16];
        std::snprintf(text, sizeof(text), "%d", id);
        editor->raiseCallback("onDeleteInstance", {text, undoLookupName(decal->dataBlock)});
        // The script may have removed the decal or the manager, so the pointer from before the
        // callback is not used again.
        decal = gDecalManager ? gDecalManager->getDecal(id) : nullptr;
        if (!decal)
            return;
        editor->forgetDecal(decal);
    }
    gDecalManager->removeDecal(decal);
}

// ---- One instance -------------------------------------------------------------------------

void DecalInstanceUndoBase::record(GuiDecalEditorCtrl* editor, const DecalInstance& decal)
{
    mEditor = editor;
    // Takes the id along with the placement. That id is the slot restoreCopy asks for and the one
    // removeRecorded looks up.
    mInstanceCopy = decal;
    // The geometry belongs to the live instance; the copy keeps none.
    mInstanceCopy.vertices = nullptr;
    mInstanceCopy.indices = nullptr;
    mInstanceCopy.vertexCount = 0;
    mInstanceCopy.indexCount = 0;
    mInstanceCopy.customTexture = nullptr;
    // The id outlives the datablock, where the copied pointer would dangle. A step looks the
    // datablock up by it each time it restores.
    mDatablockId = decal.dataBlock ? decal.dataBlock->getId() : 0;
}

// Serves both redo of a creation and undo of a deletion. A negative id names no slot, so such a
// copy is left alone.
void DecalInstanceUndoBase::restoreAndSelect()
{
    if (mInstanceCopy.id < 0)
        return;
    GuiDecalEditorCtrl* editor = mEditor.getPointer();
    // The member itself is passed, not a temporary, so that a new id given during the restore is
    // there for removeRecorded.
    DecalInstance* decal =
        DecalEditorUndo::restoreCopy(editor, mInstanceCopy, DecalEditorUndo::datablockById(mDatablockId));
    // The callback may have deleted the editor.
    if (decal && (editor = mEditor.getPointer()) != nullptr)
        editor->selectDecal(decal);
}

// The counterpart of restoreAndSelect: undo of a creation and redo of a deletion. It relies on the
// id that the latest restore left in the copy.
void DecalInstanceUndoBase::removeRecorded()
{
    if (mInstanceCopy.id < 0)
        return;
    DecalEditorUndo::removeById(mEditor.getPointer(), mInstanceCopy.id);
}

// ---- A datablock's instances --------------------------------------------------------------

void DBDeleteUndoAction::setEditor(GuiDecalEditorCtrl* editor)
{
    mEditor = editor;
}

void DBDeleteUndoAction::undo()
{
    // With the datablock gone there is nothing to attach the instances to, so the step ends before
    // the callback and leaves its copies unchanged.
    DecalData* data = DecalEditorUndo::datablockById(mDatablockId);
    if (!data)
        return;
    if (GuiDecalEditorCtrl* editor = mEditor.getPointer())
        editor->raiseCallback("undoDeleteDecalDatablock", {undoLookupName(data)});
    // Copies are stored in deletion order and walked backwards: instances deleted as A, B, C come
    // back as C, B, A. Each is passed by reference, so an id that changes here is the one redo
    // removes.
    for (auto it = mInstanceCopies.rbegin(); it != mInstanceCopies.rend(); ++it)
    {
        // A callback may delete the datablock or the editor: look both up anew.
        data = DecalEditorUndo::datablockById(mDatablockId);
        (void)DecalEditorUndo::restoreCopy(mEditor.getPointer(), *it, data);
    }
}

void DBDeleteUndoAction::redo()
{
    for (const DecalInstance& copy : mInstanceCopies)
        DecalEditorUndo::removeById(mEditor.getPointer(), copy.id);
    // Looked up after the loop because an onDeleteInstance callback may have deleted either one.
    // The instances are removed even when the final callback can't be raised.
    DecalData* data = DecalEditorUndo::datablockById(mDatablockId);
    GuiDecalEditorCtrl* editor = mEditor.getPointer();
    if (data && editor)
        editor->raiseCallback("redoDeleteDecalDatablock", {undoLookupName(data)});
}

// ---- Retargeting --------------------------------------------------------------------------

void DBRetargetUndoAction::setEditor(GuiDecalEditorCtrl* editor)
{
    mEditor = editor;
}

// Undo calls this with the source id and redo with the target id. If that datablock no longer
// exists, no instance changes and the tree isn't rebuilt.
void DBRetargetUndoAction::assign(std::uint32_t datablockId)
{
    DecalData* data = DecalEditorUndo::datablockById(datablockId);
    if (!data || !gDecalManager)
        return;
    for (const std::int32_t id : mInstanceIds)
    {
        // An instance removed since it was recorded is passed over, and the remaining ids are
        // still handled.
        DecalInstance* decal = gDecalManager->getDecal(id);
        if (!decal)
            continue;
        decal->dataBlock = data;
        // Told to the manager so that the level's decals read as unsaved:
        // the datablock is part of what the decal file stores, and a
        // retarget left unmarked would read as saved when it is not.
        gDecalManager->notifyDecalModified(decal);
    }
    // Raised once after the loop, so the tree is rebuilt for the whole group and not per instance.
    if (GuiDecalEditorCtrl* editor = mEditor.getPointer())
        editor->raiseCallback("rebuildInstanceTree");
}
