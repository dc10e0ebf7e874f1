// The world editor's class records, settings, selection management, class
// entries and transform undo.
#include "gui/worldeditor/worldEditor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simEvents.h"
#include "console/sim/simGroup.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/worldeditor/gizmo.h"
#include "scene/sceneObject.h"

namespace
{
constexpr const char* kWorldEditorDoc =
    "@brief The main World Editor tool class\n\nEditor use only.\n\n@internal";

constexpr EnumTable::Value kDropTypeValues[] = {
    {WorldEditor::DropAtOrigin, "atOrigin", "Place at the scene origin (usually 0,0,0)\n"},
    {WorldEditor::DropAtCamera, "atCamera", "Places at the same position as the camera, without rotation.\n"},
    {WorldEditor::DropAtCameraWithRot, "atCameraRot",
     "Places at the same position as the camera, with the camera's rotation.\n"},
    {WorldEditor::DropBelowCamera, "belowCamera", "Places below the camera.\n"},
    {WorldEditor::DropAtScreenCenter, "screenCenter",
     "Places at a position projected outwards from the screen's center.\n"},
    {WorldEditor::DropAtCentroid, "atCentroid", "Places at the center position of the current centroid.\n"},
    {WorldEditor::DropToTerrain, "toTerrain", "Places on the terrain.\n"},
    {WorldEditor::DropBelowSelection, "belowSelection", "Places at a position below the selected object.\n"},
};
// The count is written by hand and must match the rows above; a new drop type needs both a row and
// a higher count.
constexpr EnumTable kDropTypeTable{8, kDropTypeValues};

constexpr EnumTable::Value kAlignmentValues[] = {
    {WorldEditor::AlignNone, "None", "No alignement type.\n"},
    {WorldEditor::AlignPosX, "+X", "Snap towards the higher position on the X plane.\n"},
    {WorldEditor::AlignPosY, "+Y", "Snap towards the higher position on the Y plane.\n"},
    {WorldEditor::AlignPosZ, "+Z", "Snap towards the higher position on the Z plane.\n"},
    {WorldEditor::AlignNegX, "-X", "Snap towards the lower position on the X plane.\n"},
    {WorldEditor::AlignNegY, "-Y", "Snap towards the lower position on the Y plane.\n"},
    {WorldEditor::AlignNegZ, "-Z", "Snap towards the lower position on the Z plane.\n"},
};
// Seven rows, again counted by hand: no alignment plus two directions for each of three axes.
constexpr EnumTable kAlignmentTable{7, kAlignmentValues};
} // namespace

const EngineTypeInfo& engineEnumType(WorldEditor::DropType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<WorldEditor::DropType>> sType(
        "WorldEditorDropType", &EngineExportScope::root(),
        "How to drop objects when placed or dropped in the world.\n@internal\n\n", EngineTypeKindEnum,
        &kDropTypeTable);
    return *sType;
}

const EngineTypeInfo& engineEnumType(WorldEditor::AlignmentType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<WorldEditor::AlignmentType>> sType(
        "WorldEditorAlignmentType", &EngineExportScope::root(),
        "How to snap when snapping is enabled.\n@internal\n\n", EngineTypeKindEnum, &kAlignmentTable);
    return *sType;
}

// These ids start at -1 and their addresses go to the console type objects below. registerFields()
// reads the drop type's id, so the id must have been assigned before that runs.
std::int32_t TypeWorldEditorDropType = -1;
std::int32_t TypeWorldEditorAlignmentType = -1;
std::int32_t TypeWorldEditorRef = -1;

namespace
{
EnumConsoleBaseType gTypeWorldEditorDropType(&TypeWorldEditorDropType, "TypeWorldEditorDropType",
                                             "WorldEditorDropType", &engineEnumType(WorldEditor::DropType{}));
EnumConsoleBaseType gTypeWorldEditorAlignmentType(&TypeWorldEditorAlignmentType,
                                                  "TypeWorldEditorAlignmentType", "WorldEditorAlignmentType",
                                                  &engineEnumType(WorldEditor::AlignmentType{}));
SimObjectRefConsoleBaseType<WorldEditor> gTypeWorldEditorRef(&TypeWorldEditorRef, "TypeWorldEditorRef");

/// "true" in any case, or text that reads as a number other than 0.
bool readTruth(const char* text)
{
    // A null text counts as false. "TRUE" and "0.5" are true, while "yes" is false, because strtod
    // finds no number in it and returns 0.
    if (!text)
        return false;
    if (strcasecmp(text, "true") == 0)
        return true;
    return std::strtod(text, nullptr) != 0.0;
}
} // namespace

ConcreteClassRep<WorldEditor> WorldEditor::sClassRep("WorldEditor", "TypeWorldEditor", &EditTSCtrl::sClassRep,
                                                     "Gui Editor", kWorldEditorDoc);

const EngineTypeInfo* WorldEditor::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<WorldEditor, _Private::_ConcreteClassBase<WorldEditor>>>
        sType("WorldEditor", &EngineExportScope::root(), kWorldEditorDoc, EditTSCtrl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(WorldEditor);
ENGINE_EXPORT_STATIC_GET_TYPE(WorldEditor);

// Stores the value itself and then raises the callback, because the setting decides which centre
// getSelectionCentroid() returns. The field is written first, so a script that asks for the
// centroid inside the callback gets the answer for the new setting.
bool WorldEditor::setObjectsUseBoxCenter(void* object, const char*, const char* data)
{
    auto* self = static_cast<WorldEditor*>(object);
    self->mObjectsUseBoxCenter = readTruth(data);
    // No callback without an active selection, as there is no centroid that could have moved, and
    // none when the script does not define the method.
    if (self->getActiveSelection() && self->isMethod("onSelectionCentroidChanged"))
        raise(self, "onSelectionCentroidChanged");
    return false;
}

void WorldEditor::registerFields()
{
    using C = WorldEditor;
    beginFieldGroup("Grid");
    addTypedField("gridSnap", TypeBool, fieldOffset(&C::mGridSnap),
                  "If true, transform operations will snap to the grid.");
    endFieldGroup("Grid");
    beginFieldGroup("Dropping");
    addTypedField("dropAtBounds", TypeBool, fieldOffset(&C::mDropAtBounds));
    addTypedField("dropBelowCameraOffset", TypeF32, fieldOffset(&C::mDropBelowCameraOffset));
    addTypedField("dropAtScreenCenterScalar", TypeF32, fieldOffset(&C::mDropAtScreenCenterScalar));
    addTypedField("dropAtScreenCenterMax", TypeF32, fieldOffset(&C::mDropAtScreenCenterMax));
    addTypedField("dropType", TypeWorldEditorDropType, fieldOffset(&C::mDropType));
    endFieldGroup("Dropping");
    beginFieldGroup("Colors");
    addTypedField("popupBackgroundColor", TypeColorI, fieldOffset(&C::mPopupBackgroundColor));
    addTypedField("popupTextColor", TypeColorI, fieldOffset(&C::mPopupTextColor));
    addTypedField("objectTextColor", TypeColorI, fieldOffset(&C::mObjectTextColor));
    addTypedField("selectionBoxColor", TypeColorI, fieldOffset(&C::mSelectionBoxColor));
    addTypedField("objSelectColor", TypeColorI, fieldOffset(&C::mObjSelectColor));
    addTypedField("objMouseOverSelectColor", TypeColorI, fieldOffset(&C::mObjMouseOverSelectColor));
    addTypedField("objMouseOverColor", TypeColorI, fieldOffset(&C::mObjMouseOverColor));
    addTypedField("dragRectColor", TypeColorI, fieldOffset(&C::mDragRectColor));
    addTypedField("faceSelectColor", TypeColorI, fieldOffset(&C::mFaceSelectColor));
    endFieldGroup("Colors");
    beginFieldGroup("Selections");
    addTypedField("boundingBoxCollision", TypeBool, fieldOffset(&C::mBoundingBoxCollision));
    addTypedField("objectMeshCollision", TypeBool, fieldOffset(&C::mObjectMeshCollision));
    addTypedField("selectionLocked", TypeBool, fieldOffset(&C::mSelectionLocked));
    // The one field here with a setter of its own: a plain typed field would change the flag
    // without telling the script that the centroid moved.
    addGuardedField("objectsUseBoxCenter", TypeBool, fieldOffset(&C::mObjectsUseBoxCenter),
                    &setObjectsUseBoxCenter, nullptr);
    endFieldGroup("Selections");
    beginFieldGroup("Rendering");
    addTypedField("objTextFormat", TypeString, fieldOffset(&C::mObjTextFormat));
    addTypedField("renderPopupBackground", TypeBool, fieldOffset(&C::mRenderPopupBackground));
    addTypedField("showMousePopupInfo", TypeBool, fieldOffset(&C::mShowMousePopupInfo));
    addTypedField("renderObjText", TypeBool, fieldOffset(&C::mRenderObjText));
    addTypedField("renderObjHandle", TypeBool, fieldOffset(&C::mRenderObjHandle));
    addTypedField("renderSelectionBox", TypeBool, fieldOffset(&C::mRenderSelectionBox));
    addTypedField("selectHandle", TypeFilename, fieldOffset(&C::mSelectHandle));
    addTypedField("defaultHandle", TypeFilename, fieldOffset(&C::mDefaultHandle));
    addTypedField("lockedHandle", TypeFilename, fieldOffset(&C::mLockedHandle));
    endFieldGroup("Rendering");
    beginFieldGroup("Rendering: Icons");
    addTypedField("fadeIcons", TypeBool, fieldOffset(&C::mFadeIcons),
                  "Whether object icons should fade out with distance to camera pos.");
    addTypedField("fadeIconsDist", TypeF32, fieldOffset(&C::mFadeIconsDist),
                  "Distance from camera pos at which to start fading out icons.");
    endFieldGroup("Rendering: Icons");
    beginFieldGroup("Misc");
    addTypedField("isDirty", TypeBool, fieldOffset(&C::mIsDirty));
    addTypedField("stickToGround", TypeBool, fieldOffset(&C::mStickToGround));
    addTypedField("toggleIgnoreList", TypeBool, fieldOffset(&C::mToggleIgnoreList));
    endFieldGroup("Misc");
    Parent::registerFields();
}

// Sets the default label format and handle image paths, then creates the drag selection. When
// there is no root group or the registration fails, the editor still exists but mDragSelection
// stays null, so its users have to allow for that.
WorldEditor::WorldEditor()
{
    StringTable& table = StringTable::get();
    // The texts are put into the string table, and the handle paths are not loaded until onAdd(),
    // so values set on the fields before then decide which images are used.
    mObjTextFormat = table.insert("$id$: $name|internal$");
    mSelectHandle = table.insert("tools/worldEditor/images/SelectHandle");
    mDefaultHandle = table.insert("tools/worldEditor/images/DefaultHandle");
    mLockedHandle = table.insert("tools/worldEditor/images/LockedHandle");

    SimGroup* root = Sim::getRootGroup();
    if (!root)
        return;
    auto* drag = new WorldEditorSelection();
    // The object is deleted by hand here because a failed registration leaves it outside the root
    // group, with nothing else to own it.
    if (!drag->addToSim("EWorldEditorDragSelection"))
    {
        delete drag;
        return;
    }
    root->addObject(drag);
    // Objects caught by a drag are not selected yet, so membership of this set must not mark them
    // as selected.
    drag->setAutoMark(false);
    mDragSelection = drag;
}

WorldEditor::~WorldEditor()
{
    mClassInfo.clear();
    mCopyBuffer.clear();
    // The selection can outlive the editor, and its signal would then call into a destroyed
    // object. The delegate is rebuilt from the same method and the same editor, which is what lets
    // removeDelegate find the one subscribed in setActiveSelection().
    if (WorldEditorSelection* selection = mSelected.getPointer())
        selection->getDeletedMemberSignal().removeDelegate(
            WorldEditorSelection::DeletedMemberSignal::DelegateSig::fromMethod<
                &WorldEditor::onSelectionMemberDeleted>(this));
    mSelected = nullptr;
    // The drag selection stays registered in the root group, with the root
    // group's lifetime; only this editor's reference to it goes.
    mDragSelection = nullptr;
}

// Loads the three default handle images and refuses the add if one of them is missing. All three
// are tried before the verdict, so a single attempt reports each missing image.
bool WorldEditor::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The default entry is a separate member and not part of mClassInfo. Having no name, it stands
    // for no particular class.
    mDefaultClassEntry.name = nullptr;
    mDefaultClassEntry.ignore = false;
    char description[128];
    std::snprintf(description, sizeof description, "%s() - mDefaultClassEntry.mDefaultHandle (line %d)",
                  "WorldEditor::onAdd", __LINE__);
    const bool defaultLoaded = mDefaultClassEntry.mDefaultHandle.setFromFile(
        mDefaultHandle.c_str() ? mDefaultHandle.c_str() : "", &GFXDefaultStaticDiffuseProfile, description);
    std::snprintf(description, sizeof description, "%s() - mDefaultClassEntry.mSelectHandle (line %d)",
                  "WorldEditor::onAdd", __LINE__);
    const bool selectLoaded = mDefaultClassEntry.mSelectHandle.setFromFile(
        mSelectHandle.c_str() ? mSelectHandle.c_str() : "", &GFXDefaultStaticDiffuseProfile, description);
    std::snprintf(description, sizeof description, "%s() - mDefaultClassEntry.mLockedHandle (line %d)",
                  "WorldEditor::onAdd", __LINE__);
    const bool lockedLoaded = mDefaultClassEntry.mLockedHandle.setFromFile(
        mLockedHandle.c_str() ? mLockedHandle.c_str() : "", &GFXDefaultStaticDiffuseProfile, description);
    // The refused add says only "Register object failed": each image that
    // did not load is named, so a designer knows what the folder lacks.
    const struct
    {
        // True only when setFromFile reported success and the handle also holds a texture.
        bool loaded;
        const char* field;
        const char* path;
    } images[] = {
        {defaultLoaded && mDefaultClassEntry.mDefaultHandle, "defaultHandle", mDefaultHandle.c_str()},
        {selectLoaded && mDefaultClassEntry.mSelectHandle, "selectHandle", mSelectHandle.c_str()},
        {lockedLoaded && mDefaultClassEntry.mLockedHandle, "lockedHandle", mLockedHandle.c_str()}};
    bool allLoaded = true;
    for (const auto& image : images)
        if (!image.loaded)
        {
            Con::errorLine("WorldEditor::onAdd - no %s image \"%s\"", image.field,
                           image.path ? image.path : "");
            allLoaded = false;
        }
    if (!allLoaded)
    {
        // The view's gizmo was made by the base; a refused add keeps nothing.
        if (Gizmo* gizmo = mGizmo.getPointer())
            gizmo->deleteObject();
        mGizmo = nullptr;
        return false;
    }
    // Named only after the images are accepted, so a refused add never gives the name to a gizmo
    // that is about to be deleted.
    if (Gizmo* gizmo = getGizmo())
        (void)gizmo->assignName("WorldEditorGizmo");
    return true;
}

// Copies the hidden state of each server object in the root group's tree to its client
// counterpart, so that what the view shows agrees with the server objects when editing starts.
void WorldEditor::onEditorEnable()
{
    Parent::onEditorEnable();
    SimGroup* root = Sim::getRootGroup();
    if (!root)
        return;
    for (SimSetTreeIterator it(root); !it.atEnd(); ++it)
    {
        auto* object = dynamic_cast<SceneObject*>(*it);
        // Client objects are the receivers of this copy and are skipped as sources, as is anything
        // that is not a scene object.
        if (!object || object->isClientObject())
            continue;
        if (SceneObject* ghost = WorldEditorSelection::getClientCounterpart(object))
            ghost->setHidden(object->isHidden());
    }
}

// Sent to the redirect object when one is set, unlike the selection callbacks, which go to the
// editor itself.
void WorldEditor::updateGuiInfo()
{
    raise(callbackTarget(), "onGuiUpdate", "");
}

// ---- Callbacks ------------------------------------------------------------

void WorldEditor::raise(SimObject* target, const char* method, const char* arg, const char* arg2)
{
    // Callbacks to a missing target, or to one not yet or no longer registered, are dropped
    // without a message, so callers need no check of their own.
    if (!target || !target->isProperlyAdded())
        return;
    const char* argv[4] = {method, target->getIdString(), arg, arg2};
    // The count tells the script how many entries are filled: 2 for the method and the id alone, 3
    // with one argument, 4 with two.
    const std::int32_t argc = arg2 ? 4 : (arg ? 3 : 2);
    (void)Con::executeTexts(target, argc, argv);
}

// Raised on the editor, with the object as the argument; a null object is passed as id 0.
void WorldEditor::raiseWithId(const char* method, SimObject* object)
{
    raise(this, method, object ? object->getIdString() : "0");
}

// The redirect is kept as an id and looked up on each call, so once that object is deleted the
// callbacks fall back to the editor.
SimObject* WorldEditor::callbackTarget()
{
    if (mRedirectID != 0)
        if (SimObject* redirect = Sim::lookupObjectById(mRedirectID))
            return redirect;
    return this;
}

// ---- Selection ------------------------------------------------------------

namespace
{
/// Tells the editor's script of a selected object that was deleted.
class SelectionMemberDeletedEvent : public SimEvent
{
public:
    // Carries the id and not a pointer, because the object is gone by the time the event is
    // processed.
    explicit SelectionMemberDeletedEvent(SimObjectId id) : mId(id) {}
    void process(SimObject* object) override
    {
        if (auto* editor = dynamic_cast<WorldEditor*>(object))
            editor->reportDeletedMember(mId);
    }

private:
    SimObjectId mId;
};
} // namespace

// The signal arrives while a member is being deleted, so the script is not called from here. An
// event for the current time is queued instead, and reportDeletedMember() runs when the queue is
// processed. Signals from a set that is not the active one are ignored.
void WorldEditor::onSelectionMemberDeleted(WorldEditorSelection* selection, SimObjectId id)
{
    if (selection == mSelected.getPointer() && isProperlyAdded())
        Sim::queueEvent(this, new SelectionMemberDeletedEvent(id), Sim::getCurrentTime());
}

void WorldEditor::reportDeletedMember(SimObjectId id)
{
    // Large enough for every 32-bit id: 4294967295 has ten digits, plus the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(id));
    raise(this, "onUnSelect", text);
}

// Switches the active set and reports only the difference. With A and B in the old set and B and C
// in the new one, A gets onUnselect and loses its mark, C is marked and gets onSelect, and B is
// left alone. A null selection unselects all the old members.
void WorldEditor::setActiveSelection(WorldEditorSelection* selection)
{
    WorldEditorSelection* old = mSelected.getPointer();
    if (old == selection)
        return;
    // Cleared before any callback runs and set again only at the end, so during the switch neither
    // set counts as the active one, and a member deleted meanwhile queues no event.
    mSelected = nullptr;
    const auto deleted = WorldEditorSelection::DeletedMemberSignal::DelegateSig::fromMethod<
        &WorldEditor::onSelectionMemberDeleted>(this);
    // The subscription moves along with the active set. Left on the old one, it would stay behind
    // after the editor is destroyed, since the destructor unsubscribes only from mSelected.
    if (old)
        old->getDeletedMemberSignal().removeDelegate(deleted);
    if (selection)
        selection->getDeletedMemberSignal().subscribe(deleted);
    if (old)
    {
        // Callbacks may change the set; walk a copy.
        const std::vector<SimObjectPtr<SimObject>> members(old->begin(), old->end());
        for (const SimObjectPtr<SimObject>& member : members)
        {
            SimObject* object = member.getPointer();
            // The copied pointers turn null when their object is deleted, so a member that an
            // earlier callback removed from the simulation is passed over here.
            if (!object || (selection && selection->holdsObject(object)))
                continue;
            raiseWithId("onUnselect", object);
            WorldEditorSelection::markObject(object, false);
        }
        // Turned off because this set no longer shows what is selected; objects added to it later
        // must not be marked.
        old->setAutoMark(false);
    }
    if (selection)
    {
        const std::vector<SimObjectPtr<SimObject>> members(selection->begin(), selection->end());
        for (const SimObjectPtr<SimObject>& member : members)
        {
            SimObject* object = member.getPointer();
            if (!object || (old && old->holdsObject(object)))
                continue;
            WorldEditorSelection::markObject(object, true);
            raiseWithId("onSelect", object);
        }
        // From here on the set keeps the marks itself as members come and go; those it already
        // held were marked in the loop above.
        selection->setAutoMark(true);
    }
    mSelected = selection;
    if (isMethod("onSelectionSetChanged"))
        raise(this, "onSelectionSetChanged");
}

// The script hears of each member, last one first, while the set is still full, then gets
// onClearSelection, and only then is the set emptied. A locked selection is left untouched.
void WorldEditor::clearSelection()
{
    WorldEditorSelection* selection = getActiveSelection();
    if (mSelectionLocked || !selection)
        return;
    // A copy again, since an onUnSelect handler may change the set during the walk.
    const std::vector<SimObjectPtr<SimObject>> members(selection->begin(), selection->end());
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (SimObject* object = it->getPointer())
            raiseWithId("onUnSelect", object);
    raise(this, "onClearSelection");
    // Asked for again and not reused from above, because the callbacks may have switched or
    // dropped the active selection.
    if (WorldEditorSelection* still = getActiveSelection())
        still->clear();
}

// Does nothing when the selection is locked, the object's class is ignored or the object is
// already held, so selecting something twice raises onSelect once. The object is added before the
// callback, and a script that counts the selection there finds it included.
void WorldEditor::selectObject(SimObject* object)
{
    WorldEditorSelection* selection = getActiveSelection();
    if (mSelectionLocked || !selection || !object || objClassIgnored(object) ||
        selection->holdsObject(object))
        return;
    selection->addObject(object);
    raiseWithId("onSelect", object);
}

// The object has already left the set when onUnSelect runs, unlike in clearSelection(), where
// members are still held during their callbacks.
void WorldEditor::unselectObject(SimObject* object)
{
    WorldEditorSelection* selection = getActiveSelection();
    if (mSelectionLocked || !selection || !object || objClassIgnored(object) ||
        !selection->holdsObject(object))
        return;
    selection->removeObject(object);
    raiseWithId("onUnSelect", object);
}

std::int32_t WorldEditor::getSelectionSize() const
{
    WorldEditorSelection* selection = getActiveSelection();
    return selection ? static_cast<std::int32_t>(selection->size()) : 0;
}

SimObjectId WorldEditor::getSelectedObject(std::int32_t index) const
{
    WorldEditorSelection* selection = getActiveSelection();
    // A negative index is turned away before the cast, which would make a huge position of it. The
    // caller sees 0 when there is no such object.
    SimObject* object = selection && index >= 0 ? selection->at(static_cast<std::uint32_t>(index)) : nullptr;
    return object ? object->getId() : 0;
}

// The centroid is refreshed before it is read, as it may have been marked stale. The box centre is
// used only when mObjectsUseBoxCenter is set and no member has global bounds; otherwise the plain
// centroid is returned. Without a selection the result is the origin, which a caller cannot tell
// from a real centroid there.
Point3F WorldEditor::getSelectionCentroid()
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return Point3F(0.0f, 0.0f, 0.0f);
    selection->refreshCentroid();
    if (selection->containsGlobalBounds() || !mObjectsUseBoxCenter)
        return selection->getCentroid();
    return selection->getBoxCentroid();
}

Box3F WorldEditor::getSelectionExtent()
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f));
    return selection->getBounds();
}

float WorldEditor::getSelectionRadius()
{
    WorldEditorSelection* selection = getActiveSelection();
    if (!selection)
        return 0.0f;
    const Box3F& box = selection->getBounds();
    // Half the diagonal of the bounds, the radius of a sphere around the whole box. A box
    // measuring 2 by 4 by 4 has a diagonal of 6 and so a radius of 3.
    return (box.maxExtents - box.minExtents).length() * 0.5f;
}

// Only sets the mark; the new value is worked out when it is next asked for. Call it after moving
// selected objects by a way that does not go through the selection.
void WorldEditor::invalidateSelectionCentroid()
{
    if (WorldEditorSelection* selection = getActiveSelection())
        selection->markCentroidStale();
}

// ---- Class entries ----------------------------------------------------------

WorldEditor::ClassEntry* WorldEditor::findClassEntry(const char* className)
{
    if (!className)
        return nullptr;
    // Names match without regard to case, and entries without a name are passed over. The result
    // points into mClassInfo, so use it before another entry is appended.
    for (ClassEntry& entry : mClassInfo)
        if (entry.name.c_str() && strcasecmp(entry.name.c_str(), className) == 0)
            return &entry;
    return nullptr;
}

void WorldEditor::ignoreObjClass(const char* className)
{
    if (!className)
        return;
    // A class that is already listed only has its flag set, so repeated calls do not add a second
    // entry.
    if (ClassEntry* entry = findClassEntry(className))
    {
        entry->ignore = true;
        return;
    }
    ClassEntry entry;
    entry.name = StringTable::get().insert(className);
    entry.ignore = true;
    mClassInfo.push_back(std::move(entry));
}

// The entries stay in the list and only their flags are reset, so whatever else an entry holds
// survives, and ignoring the class again reuses it.
void WorldEditor::clearIgnoreList()
{
    for (ClassEntry& entry : mClassInfo)
        entry.ignore = false;
}

bool WorldEditor::objClassIgnored(const SimObject* object)
{
    if (!object)
        return false;
    const ClassEntry* entry = findClassEntry(object->getClassName());
    // The toggle turns the list's meaning round: only classes flagged as ignored can then be
    // selected. A class with no entry counts as ignored in this mode, so with an empty list
    // everything is.
    if (mToggleIgnoreList)
        return !(entry && entry->ignore);
    return entry && entry->ignore;
}

// ---- Transform undo ---------------------------------------------------------

void WorldEditor::createUndo(WorldEditorSelection* selection, const char* actionName)
{
    // Records the state at the time of the call, so it has to run before the objects are moved or
    // scaled. Without a manager nothing is recorded and the editor is not marked dirty.
    auto* manager = dynamic_cast<UndoManager*>(Sim::lookupObject("EUndoManager"));
    if (!manager)
    {
        Con::errorLine("WorldEditor::createUndo() - EUndoManager not found!");
        return;
    }
    auto* action = new WorldEditorUndoAction(actionName);
    // Members that are not scene objects have no transform and are skipped. A null selection still
    // produces a step, with no entries.
    if (selection)
        for (SimObject* member : *selection)
            if (auto* object = dynamic_cast<SceneObject*>(member))
                action->mEntries.push_back({object->getTransform(), object->getScale(), object->getId()});
    // Set before the action is handed over, so undo() can find the editor to notify.
    action->mWorldEditor = this;
    action->addToManager(manager);
    mIsDirty = true;
}

void WorldEditor::addUndoState()
{
    // Without an active selection no step is added, not even an empty one.
    if (WorldEditorSelection* selection = getActiveSelection())
        createUndo(selection, "World Editor Action");
}

WorldEditor::WorldEditorUndoAction::~WorldEditorUndoAction() = default;

// Exchanges each entry with the object's present transform and scale, so running it again brings
// back what it replaced. An object at x = 5 whose entry says 2 moves to 2, and the entry then
// holds 5.
void WorldEditor::WorldEditorUndoAction::undo()
{
    for (Entry& entry : mEntries)
    {
        // Objects are found by id, so one deleted since the step was recorded is skipped while the
        // others are still restored.
        auto* object = dynamic_cast<SceneObject*>(Sim::lookupObjectById(entry.objectId));
        if (!object)
            continue;
        // The client counterpart gets the same values directly, so the object shown and the server
        // object change together.
        if (SceneObject* ghost = WorldEditorSelection::getClientCounterpart(object))
        {
            ghost->setTransform(entry.transform);
            ghost->setScale(entry.scale);
        }
        // Both values are read before either is set, so the entry receives the full state from
        // before this call.
        const MatrixF transform = object->getTransform();
        const Point3F scale = object->getScale();
        object->setTransform(entry.transform);
        object->setScale(entry.scale);
        entry.transform = transform;
        entry.scale = scale;
    }
    // The editor may be gone by now; the objects are restored all the same.
    WorldEditor* editor = mWorldEditor.getPointer();
    if (!editor)
        return;
    editor->setDirty();
    // The objects were moved without going through the selection, so the centroid is marked stale
    // here, ahead of the callback; a script asking for it there gets the restored position.
    editor->invalidateSelectionCentroid();
    raise(editor, "onWorldEditorUndo");
}
