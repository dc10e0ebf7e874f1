// The GUI editor control's class records, fields, callbacks, life cycle,
// selection and add set, and its script face.
#include "gui/editor/guiEditCtrl.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simSet.h"
#include "gui/core/guiCanvas.h"

// Keeps the GUI editor's selection and its add set, the control that receives new children, and
// opens both to script. The selection lives in two parallel lists, plain pointers in
// mSelectedControls and references in mSelectedRefs that test false once a control is gone, so an
// entry has to enter and leave both at the same index. Script calls arrive through the free
// functions near the end, which turn text arguments into controls and numbers and forward them to
// the methods. The methods report back through the callOn wrappers, whose handlers may run script
// that changes the selection again. The add set follows the first selected control and falls back
// to the content control when it is empty.
ConcreteClassRep<GuiEditCtrl> GuiEditCtrl::sClassRep("GuiEditCtrl", "TypeGuiEditCtrl", &GuiControl::sClassRep,
                                                     "Gui Editor",
                                                     "Implements the framework for the GUI editor.");
std::int32_t TypeGuiEditCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiEditCtrl> gTypeGuiEditCtrlRef(&TypeGuiEditCtrlRef, "TypeGuiEditCtrlRef");

const EngineTypeInfo* GuiEditCtrl::staticGetType()
{
    // Created on the first call, with GuiControl's type obtained inside the initialiser, so the
    // parent's type exists first.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiEditCtrl, _Private::_ConcreteClassBase<GuiEditCtrl>>>
        sType("GuiEditCtrl", &EngineExportScope::root(),
              "@brief Native side of the GUI editor.\n\nEditor use only.\n\n@internal",
              GuiControl::staticGetType());
    return &*sType;
}

// The class and callback names together form the name of the object that the matching wrapper
// raises, here GuiEditCtrl_onHierarchyChanged_callback. Renaming a callback therefore means
// changing its wrapper as well as the scripts that handle it.
ENGINE_CALLBACK(GuiEditCtrl, onHierarchyChanged, void, "void onHierarchyChanged()",
                "Called when the hierarchy of controls under edit changed.");
ENGINE_CALLBACK(GuiEditCtrl, onDelete, void, "void onDelete()",
                "Called when the delete key removed the selection.");
ENGINE_CALLBACK(GuiEditCtrl, onPreEdit, void, "void onPreEdit( SimSet* selection )",
                "Called before the selection is edited with the mouse.", SimSet*);
ENGINE_CALLBACK(GuiEditCtrl, onPostEdit, void, "void onPostEdit( SimSet* selection )",
                "Called after the selection was edited with the mouse.", SimSet*);
ENGINE_CALLBACK(GuiEditCtrl, onClearSelected, void, "void onClearSelected()",
                "Called when the selection is cleared.");
ENGINE_CALLBACK(GuiEditCtrl, onSelect, void, "void onSelect( GuiControl* control )",
                "Called when a control becomes the only selected control.", GuiControl*);
ENGINE_CALLBACK(GuiEditCtrl, onAddSelected, void, "void onAddSelected( GuiControl* control )",
                "Called when a control is added to the selection.", GuiControl*);
ENGINE_CALLBACK(GuiEditCtrl, onRemoveSelected, void, "void onRemoveSelected( GuiControl* control )",
                "Called when a control is removed from the selection.", GuiControl*);
ENGINE_CALLBACK(GuiEditCtrl, onPreSelectionNudged, void, "void onPreSelectionNudged( SimSet* selection )",
                "Called before the selection is nudged.", SimSet*);
ENGINE_CALLBACK(GuiEditCtrl, onPostSelectionNudged, void, "void onPostSelectionNudged( SimSet* selection )",
                "Called after the selection was nudged.", SimSet*);
ENGINE_CALLBACK(GuiEditCtrl, onSelectionMoved, void, "void onSelectionMoved( GuiControl* control )",
                "Called when the selection was moved.", GuiControl*);
ENGINE_CALLBACK(GuiEditCtrl, onSelectionCloned, void, "void onSelectionCloned( SimSet* selection )",
                "Called when the selection was cloned.", SimSet*);
ENGINE_CALLBACK(GuiEditCtrl, onTrashSelection, void, "void onTrashSelection( SimSet* selection )",
                "Called before the selection is moved to the trash.", SimSet*);
ENGINE_CALLBACK(GuiEditCtrl, onAddNewCtrl, void, "void onAddNewCtrl( GuiControl* control )",
                "Called when a new control was added and selected.", GuiControl*);
ENGINE_CALLBACK(GuiEditCtrl, onAddNewCtrlSet, void, "void onAddNewCtrlSet( SimSet* selection )",
                "Called when a set of controls was pasted.", SimSet*);
ENGINE_CALLBACK(GuiEditCtrl, onSelectionResized, void, "void onSelectionResized( GuiControl* control )",
                "Called when the selected control was resized.", GuiControl*);
ENGINE_CALLBACK(GuiEditCtrl, onFitIntoParent, void, "void onFitIntoParent( bool width, bool height )",
                "Called when the selection is fitted into its parents.", bool, bool);
ENGINE_CALLBACK(GuiEditCtrl, onMouseModeChange, void, "void onMouseModeChange()",
                "Called when the mouse mode changed.");
ENGINE_CALLBACK(GuiEditCtrl, onControlInspectPreApply, void,
                "void onControlInspectPreApply( GuiControl* object )",
                "Called before inspected fields are applied to a control.", GuiControl*);
ENGINE_CALLBACK(GuiEditCtrl, onControlInspectPostApply, void,
                "void onControlInspectPostApply( GuiControl* object )",
                "Called after inspected fields were applied to a control.", GuiControl*);

GuiEditCtrl::GuiEditCtrl()
{
    // Edit mode is on from construction; onWake turns it on again each time the editor wakes.
    mActive = true;
}

// Has nothing to do for mTrash and mSelectionSet, because onRemove destroys them and sets both
// pointers to null.
GuiEditCtrl::~GuiEditCtrl() = default;

void GuiEditCtrl::registerFields()
{
    using C = GuiEditCtrl;
    // The editor's own groups are registered before the parent's fields. Each group is closed
    // under the name it was opened with.
    beginFieldGroup("Snapping");
    addTypedField("snapToControls", TypeBool, fieldOffset(&C::mSnapToControls),
                  "If true, edge and center snapping will work against controls.");
    addTypedField("snapToGuides", TypeBool, fieldOffset(&C::mSnapToGuides),
                  "If true, edge and center snapping will work against guides.");
    addTypedField("snapToCanvas", TypeBool, fieldOffset(&C::mSnapToCanvas),
                  "If true, edge and center snapping will work against canvas (toplevel control).");
    addTypedField("snapToEdges", TypeBool, fieldOffset(&C::mSnapToEdges),
                  "If true, selection edges will snap into alignment when moved or resized.");
    addTypedField("snapToCenters", TypeBool, fieldOffset(&C::mSnapToCenters),
                  "If true, selection centers will snap into alignment when moved or resized.");
    addTypedField("snapSensitivity", TypeS32, fieldOffset(&C::mSnapSensitivity),
                  "Distance in pixels that edge and center snapping will work across.");
    endFieldGroup("Snapping");
    beginFieldGroup("Selection");
    addTypedField("fullBoxSelection", TypeBool, fieldOffset(&C::mFullBoxSelection),
                  "If true, rectangle selection will only select controls fully inside the drag rectangle.");
    endFieldGroup("Selection");
    beginFieldGroup("Rendering");
    addTypedField("drawBorderLines", TypeBool, fieldOffset(&C::mDrawBorderLines),
                  "If true, lines will be drawn extending along the edges of selected objects.");
    addTypedField("drawGuides", TypeBool, fieldOffset(&C::mDrawGuides),
                  "If true, guides will be included in rendering.");
    endFieldGroup("Rendering");
    Parent::registerFields();
}

// ---- Callbacks ------------------------------------------------------------------------

void GuiEditCtrl::callOnHierarchyChanged()
{
    GuiEditCtrl_onHierarchyChanged_callback.raise(this);
}
void GuiEditCtrl::callOnDelete()
{
    GuiEditCtrl_onDelete_callback.raise(this);
}
void GuiEditCtrl::callOnPreEdit(SimSet* selection)
{
    GuiEditCtrl_onPreEdit_callback.raise(this, selection);
}
void GuiEditCtrl::callOnPostEdit(SimSet* selection)
{
    GuiEditCtrl_onPostEdit_callback.raise(this, selection);
}
// Raised by clearSelection even if nothing was selected, and by onWake, so a handler must accept
// repeated calls.
void GuiEditCtrl::callOnClearSelected()
{
    GuiEditCtrl_onClearSelected_callback.raise(this);
}
// addSelection raises this in place of onAddSelected when the list grows from empty to one. Adding
// A and then B gives onSelect(A) and onAddSelected(B), never both for the same addition.
void GuiEditCtrl::callOnSelect(GuiControl* control)
{
    GuiEditCtrl_onSelect_callback.raise(this, control);
}
void GuiEditCtrl::callOnAddSelected(GuiControl* control)
{
    GuiEditCtrl_onAddSelected_callback.raise(this, control);
}
void GuiEditCtrl::callOnRemoveSelected(GuiControl* control)
{
    GuiEditCtrl_onRemoveSelected_callback.raise(this, control);
}
void GuiEditCtrl::callOnPreSelectionNudged(SimSet* selection)
{
    GuiEditCtrl_onPreSelectionNudged_callback.raise(this, selection);
}
void GuiEditCtrl::callOnPostSelectionNudged(SimSet* selection)
{
    GuiEditCtrl_onPostSelectionNudged_callback.raise(this, selection);
}
void GuiEditCtrl::callOnSelectionMoved(GuiControl* control)
{
    GuiEditCtrl_onSelectionMoved_callback.raise(this, control);
}
void GuiEditCtrl::callOnSelectionCloned(SimSet* selection)
{
    GuiEditCtrl_onSelectionCloned_callback.raise(this, selection);
}
void GuiEditCtrl::callOnTrashSelection(SimSet* selection)
{
    GuiEditCtrl_onTrashSelection_callback.raise(this, selection);
}
void GuiEditCtrl::callOnAddNewCtrl(GuiControl* control)
{
    GuiEditCtrl_onAddNewCtrl_callback.raise(this, control);
}
void GuiEditCtrl::callOnAddNewCtrlSet(SimSet* selection)
{
    GuiEditCtrl_onAddNewCtrlSet_callback.raise(this, selection);
}
void GuiEditCtrl::callOnSelectionResized(GuiControl* control)
{
    GuiEditCtrl_onSelectionResized_callback.raise(this, control);
}
void GuiEditCtrl::callOnFitIntoParent(bool width, bool height)
{
    GuiEditCtrl_onFitIntoParent_callback.raise(this, width, height);
}
void GuiEditCtrl::callOnMouseModeChange()
{
    GuiEditCtrl_onMouseModeChange_callback.raise(this);
}
void GuiEditCtrl::callOnControlInspectPreApply(GuiControl* control)
{
    GuiEditCtrl_onControlInspectPreApply_callback.raise(this, control);
}
void GuiEditCtrl::callOnControlInspectPostApply(GuiControl* control)
{
    GuiEditCtrl_onControlInspectPostApply_callback.raise(this, control);
}

// ---- Life cycle ------------------------------------------------------------------------

bool GuiEditCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Both objects are created before either is added to the simulation, so a failed addToSim
    // still leaves two valid pointers for onRemove to sort out.
    mTrash = new SimGroup;
    mSelectionSet = new SimSet;
    // The two results are kept in separate variables so that the second addToSim runs even when
    // the first fails; joining the calls with && would skip it.
    const bool trashAdded = mTrash->addToSim();
    const bool setAdded = mSelectionSet->addToSim();
    return trashAdded && setAdded;
}

void GuiEditCtrl::onRemove()
{
    Parent::onRemove();
    mGridStateBlock = nullptr;
    mGridPoints = nullptr;
    for (SimObject** slot :
         {reinterpret_cast<SimObject**>(&mTrash), reinterpret_cast<SimObject**>(&mSelectionSet)})
    {
        // A slot is null if onAdd stopped early because the parent refused, or if an earlier pass
        // has already freed it.
        if (!*slot)
            continue;
        // An object that was added to the simulation has to leave it through deleteObject. One
        // whose addToSim failed is not registered there and is deleted directly.
        if ((*slot)->isProperlyAdded())
            (*slot)->deleteObject();
        else
            delete *slot;
        *slot = nullptr;
    }
    // The lists are emptied directly instead of through clearSelection, so no onClearSelected is
    // raised while the editor is being removed.
    mSelectedControls.clear();
    mSelectedRefs.clear();
}

bool GuiEditCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Waking always returns to edit mode, even if setEditMode(false) was called before the editor
    // went to sleep.
    mActive = true;
    // Both lists are emptied and design time is switched on before the callback, so its handler
    // already sees the finished state.
    mSelectedControls.clear();
    mSelectedRefs.clear();
    GuiControl::setDesignTime(true);
    callOnClearSelected();
    // Tested after the callback because its script may have switched edit mode off. Dropping the
    // add set makes the next getCurrentAddSet start from the content control, and it also discards
    // an add set that the handler chose.
    if (mActive && mAwake)
        mCurrentAddSet = nullptr;
    return true;
}

void GuiEditCtrl::onSleep()
{
    // Ends the design time that onWake began; without this it would stay on after the editor
    // sleeps.
    GuiControl::setDesignTime(false);
    Parent::onSleep();
}

// ---- Selection --------------------------------------------------------------------------

void GuiEditCtrl::pruneSelection()
{
    // The index moves on only past a live entry, since erasing shifts the next one into its place.
    // With A, a dead entry and C, the pass at index 1 erases the dead one and then looks at index
    // 1 again, which is now C. Reading the size afresh each time also copes with a callback that
    // shortens the lists.
    for (std::size_t i = 0; i < mSelectedRefs.size();)
    {
        if (mSelectedRefs[i])
        {
            ++i;
            continue;
        }
        // Both lists lose the entry before the callback, so a handler that asks for the selection
        // finds them in step.
        mSelectedRefs.erase(mSelectedRefs.begin() + static_cast<std::ptrdiff_t>(i));
        mSelectedControls.erase(mSelectedControls.begin() + static_cast<std::ptrdiff_t>(i));
        // The control is gone: the scripts learn that something left (id 0).
        callOnRemoveSelected(nullptr);
    }
}

const std::vector<GuiControl*>& GuiEditCtrl::getSelected()
{
    // Pruning may raise onRemoveSelected, so even this query can run script. The result refers to
    // the live list: a caller that changes the selection while walking it must collect what it
    // needs first, as selectParents and selectChildren do.
    pruneSelection();
    return mSelectedControls;
}

bool GuiEditCtrl::isSelected(const GuiControl* control) const
{
    // Compares addresses and does not prune, so callers that need only living controls in the list
    // prune first, as addSelection does.
    return std::find(mSelectedControls.begin(), mSelectedControls.end(), control) != mSelectedControls.end();
}

SimSet* GuiEditCtrl::refreshSelectionSet()
{
    // Rebuilds the set from the pruned list on each call. It is the same object every time, so
    // whoever keeps it sees its contents replaced by the next call, and sees no selection change
    // until then. The result is null before onAdd has created the set and after onRemove has
    // destroyed it.
    pruneSelection();
    if (!mSelectionSet)
        return nullptr;
    mSelectionSet->clear();
    for (GuiControl* control : mSelectedControls)
        mSelectionSet->addObject(control);
    return mSelectionSet;
}

void GuiEditCtrl::addSelection(GuiControl* control)
{
    // Dead entries go first, so that the size test below counts living controls and a new control
    // can still become the first one.
    pruneSelection();
    // Null, the content control and a control that is already selected are ignored without a
    // callback. Callers rely on this and pass lookups and lists with repeats unchecked.
    if (!control || control == getContentControl() || isSelected(control))
        return;
    mSelectedControls.push_back(control);
    mSelectedRefs.emplace_back(control);
    if (mSelectedControls.size() == 1)
    {
        // The first selected control decides where new controls go: a container takes them itself,
        // while anything else hands the role to its parent. Selecting a button that is not a
        // container, inside a panel, makes the panel the add set. Later additions leave the add
        // set alone.
        mCurrentAddSet = control->isContainer() ? control : control->getParent();
        callOnSelect(control);
    }
    else
        callOnAddSelected(control);
}

void GuiEditCtrl::removeSelection(GuiControl* control)
{
    // Does not prune, and a control that is not in the list is ignored. Removing the last control
    // raises onRemoveSelected, not onClearSelected, and the add set stays as it was.
    const auto at = std::find(mSelectedControls.begin(), mSelectedControls.end(), control);
    if (!control || at == mSelectedControls.end())
        return;
    // Taken before the erase, which invalidates the iterator; the same position is then erased
    // from the second list.
    const auto index = at - mSelectedControls.begin();
    mSelectedControls.erase(at);
    mSelectedRefs.erase(mSelectedRefs.begin() + index);
    callOnRemoveSelected(control);
}

void GuiEditCtrl::clearSelection()
{
    // The add set is kept, and scripts get one onClearSelected instead of an onRemoveSelected for
    // each control.
    mSelectedControls.clear();
    mSelectedRefs.clear();
    callOnClearSelected();
}

void GuiEditCtrl::select(GuiControl* control)
{
    pruneSelection();
    // Null leaves the selection as it is instead of clearing it. Choosing the control that is
    // already the only one selected raises no callbacks, but choosing one out of three clears all
    // three and adds that one back.
    if (!control || (mSelectedControls.size() == 1 && mSelectedControls[0] == control))
        return;
    clearSelection();
    // addSelection refuses the content control, so choosing it ends with an empty selection and
    // makes it the add set. The false skips a second clear.
    if (control == getContentControl())
        setCurrentAddSet(control, false);
    else
        addSelection(control);
}

void GuiEditCtrl::selectAll()
{
    // Happens before the add set is looked up, so the selection is emptied even when there is
    // nothing to select from.
    clearSelection();
    GuiControl* addSet = getCurrentAddSet();
    if (!addSet)
        return;
    // The children as they stand now: selecting the first may move the add set.
    std::vector<WeakRefPtr<GuiControl>> children;
    // Children that are not GUI controls are passed over. With a container panel and a button as
    // children, adding the panel makes it the add set, yet the button is still selected because it
    // is already in this list.
    for (std::uint32_t i = 0; i < addSet->size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(addSet->at(i)))
            children.emplace_back(child);
    // Every addSelection can run script that deletes a later child. Its weak reference then yields
    // null, which addSelection ignores.
    for (auto& child : children)
        addSelection(child.getPointer());
}

namespace
{
void addAllTo(GuiEditCtrl& editor, const std::vector<GuiControl*>& controls, bool addToSelection)
{
    // Finding nothing leaves the current selection in place, even when it was meant to be
    // replaced.
    if (controls.empty())
        return;
    if (!addToSelection)
        editor.clearSelection();
    std::vector<WeakRefPtr<GuiControl>> held(controls.begin(), controls.end());
    // Repeats in the list are harmless, since addSelection skips a control that is already
    // selected.
    for (auto& control : held)
        editor.addSelection(control.getPointer());
}
} // namespace

void GuiEditCtrl::selectParents(bool addToSelection)
{
    std::vector<GuiControl*> parents;
    GuiControl* content = getContentControl();
    // Parents are collected into their own list first, because addAllTo may clear the very list
    // this loop walks.
    for (GuiControl* control : getSelected())
    {
        // The content control can be in the selection after all: selecting a container makes it
        // the add set, and passing that container to setContentControl then does not clear the
        // selection.
        if (control == content)
            continue;
        GuiControl* parent = control->getParent();
        // Stops the climb below the content control. With two buttons of one panel selected, the
        // list holds the panel twice and the panel ends up selected. If the panel sits directly in
        // the content control, a second call finds nothing and the panel stays selected.
        if (parent && parent != content)
            parents.push_back(parent);
    }
    addAllTo(*this, parents, addToSelection);
}

void GuiEditCtrl::selectChildren(bool addToSelection)
{
    // Takes direct children only, so each call goes one level deeper. If no selected control has
    // child controls, the selection does not change.
    std::vector<GuiControl*> children;
    for (GuiControl* control : getSelected())
        for (std::uint32_t i = 0; i < control->size(); ++i)
            if (auto* child = dynamic_cast<GuiControl*>(control->at(i)))
                children.push_back(child);
    addAllTo(*this, children, addToSelection);
}

GuiControl* GuiEditCtrl::getCurrentAddSet()
{
    // An add set that was never chosen, was reset or has been destroyed is replaced by the content
    // control, and the choice is stored. The result is still null when there is no content
    // control.
    if (!mCurrentAddSet)
        mCurrentAddSet = getContentControl();
    return mCurrentAddSet.getPointer();
}

void GuiEditCtrl::setContentControl(GuiControl* control)
{
    mContentControl = control;
    // The content control is the fallback add set, so it has to count as a container.
    if (control)
        control->setIsContainer(true);
    // The selection survives only if the new content control already is the add set. Otherwise the
    // clear comes first and the add set is written last, so a change made by the onClearSelected
    // handler does not win.
    if (control != mCurrentAddSet.getPointer())
    {
        clearSelection();
        mCurrentAddSet = control;
    }
}

void GuiEditCtrl::setCurrentAddSet(GuiControl* control, bool clear)
{
    // Setting the same add set again does nothing, so the selection is kept even when clear is
    // true. Null is accepted if an add set is stored, and the next getCurrentAddSet then falls
    // back to the content control.
    if (control == mCurrentAddSet.getPointer())
        return;
    if (clear)
        clearSelection();
    mCurrentAddSet = control;
}

void GuiEditCtrl::addNewCtrl(GuiControl* control)
{
    // Without an add set or content control the new control is neither added nor selected, and it
    // remains the caller's to deal with.
    GuiControl* addSet = getCurrentAddSet();
    if (!addSet || !control)
        return;
    // Has to come before the selection, because addSelection reads the parent of a control that is
    // not a container to find the add set. If the new control is a container, the next one added
    // goes inside it.
    addSet->addObject(control);
    clearSelection();
    addSelection(control);
    // Comes last, so scripts first receive onClearSelected and onSelect for the new control.
    callOnAddNewCtrl(control);
}

void GuiEditCtrl::setEditMode(bool active)
{
    // The mode changes before the selection is cleared, so the onClearSelected handler already
    // sees the new one. Both directions clear the selection, but only switching on while awake
    // resets the add set.
    mActive = active;
    clearSelection();
    if (mActive && mAwake)
        mCurrentAddSet = nullptr;
}

void GuiEditCtrl::setMouseMode(MouseMode mode)
{
    // Staying in the same mode raises nothing. A real change is stored before the callback, so a
    // handler that asks for the mode gets the new one.
    if (mode == mMouseMode)
        return;
    mMouseMode = mode;
    callOnMouseModeChange();
}

const char* GuiEditCtrl::mouseModeName(std::int32_t mode)
{
    // The position in the table is the mode's number, so the order must follow the MouseMode
    // values and the 6 below must follow the number of names. Mode 1 gives "MovingSelection",
    // while -1 and 6 give an empty string.
    static constexpr const char* kNames[] = {"Selecting",     "MovingSelection", "SizingSelection",
                                             "DragSelecting", "DragGuide",       "DragClone"};
    return mode >= 0 && mode < 6 ? kNames[mode] : "";
}

namespace
{
/// Smallest and largest canvas corner of the selected controls.
bool selectionCorners(const std::vector<GuiControl*>& selection, Point2I& low, Point2I& high)
{
    if (selection.empty())
        return false;
    // The limits start reversed so that the first control replaces all four. They are 64 bits wide
    // so that position plus extent is added without overflow.
    std::int64_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
    for (GuiControl* control : selection)
    {
        const Point2I at = control->getGlobalPosition();
        const Point2I& extent = control->getExtent();
        minX = std::min<std::int64_t>(minX, at.x);
        minY = std::min<std::int64_t>(minY, at.y);
        // The high corner lies one past the last pixel. A 20x20 control at (10, 10) and a 10x10
        // one at (50, 5) give low (10, 5) and high (60, 30), hence an extent of 50x25.
        maxX = std::max<std::int64_t>(maxX, std::int64_t{at.x} + extent.x);
        maxY = std::max<std::int64_t>(maxY, std::int64_t{at.y} + extent.y);
    }
    low = Point2I(static_cast<std::int32_t>(minX), static_cast<std::int32_t>(minY));
    high = Point2I(static_cast<std::int32_t>(maxX), static_cast<std::int32_t>(maxY));
    return true;
}
} // namespace

RectI GuiEditCtrl::getSelectionBounds()
{
    Point2I low, high;
    if (!selectionCorners(getSelected(), low, high))
        return RectI(0, 0, 0, 0);
    // Makes the result relative to the content control: with that at (100, 50), a low corner of
    // (110, 55) becomes (10, 5). Without a content control the position stays in canvas
    // coordinates.
    const Point2I origin = getContentControl() ? getContentControl()->getGlobalPosition() : Point2I(0, 0);
    return RectI(low - origin, high - low);
}

RectI GuiEditCtrl::getSelectionGlobalBounds()
{
    Point2I low, high;
    // An empty selection gives a rectangle of zeros, so test the extent or the selection itself
    // rather than the position.
    if (!selectionCorners(getSelected(), low, high))
        return RectI(0, 0, 0, 0);
    return RectI(low, high - low);
}

bool GuiEditCtrl::selectionHasSelectedAncestor(const GuiControl* control) const
{
    const GuiControl* content = getContentControl();
    // Starts at the parent, so a control does not count as its own ancestor, and stops before the
    // content control. Without a content control the walk goes up to the root, and a null control
    // gives false.
    for (GuiControl* ancestor = control ? control->getParent() : nullptr; ancestor && ancestor != content;
         ancestor = ancestor->getParent())
        if (isSelected(ancestor))
            return true;
    return false;
}

RectI GuiEditCtrl::editorRectOf(GuiControl* control) const
{
    // Subtracting the two canvas positions gives a place in the editor's own space: a control at
    // (120, 80) under an editor at (20, 30) comes out at (100, 50). The control must not be null.
    return RectI(control->getGlobalPosition() - getGlobalPosition(), control->getExtent());
}

// ---- Script face -------------------------------------------------------------------------

namespace
{
GuiEditCtrl* editSelf(SimObject* object)
{
    // Gives null for a null object or one of another class; the script functions below then do
    // nothing or return 0, an empty string or a zero rectangle.
    return dynamic_cast<GuiEditCtrl*>(object);
}

GuiControl* editArgControl(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    // A missing argument and an object that is not a GUI control both come out as null.
    return i < argc ? dynamic_cast<GuiControl*>(Sim::lookupObject(argv[i].getText())) : nullptr;
}

GuiControl* editArgControlById(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    if (i >= argc)
        return nullptr;
    // Accepts numbers only: a name such as "okButton" is read as 0 and gives null, unlike in
    // editArgControl.
    const long id = std::strtol(argv[i].getText(), nullptr, 10);
    return id > 0 ? dynamic_cast<GuiControl*>(Sim::lookupObjectById(static_cast<SimObjectId>(id))) : nullptr;
}

std::int32_t editArgInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t i, std::int32_t fallback)
{
    // The fallback stands in only for a missing argument. Text that is present but holds no number
    // is read as 0.
    return i < argc ? static_cast<std::int32_t>(std::strtol(argv[i].getText(), nullptr, 10)) : fallback;
}

bool editArgBool(std::int32_t argc, ScriptValueRef* argv, std::int32_t i, bool fallback)
{
    return i < argc ? EngineAPI::textToBool(argv[i].getText()) : fallback;
}

std::int32_t idOf(SimObject* object)
{
    // Scripts receive 0 wherever the native side has a null pointer.
    return object ? static_cast<std::int32_t>(object->getId()) : 0;
}

std::int32_t editGetContentControl(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiEditCtrl* self = editSelf(object);
    return self ? idOf(self->getContentControl()) : 0;
}

void editSetContentControl(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        if (GuiControl* control = editArgControl(argc, argv, 2))
            self->setContentControl(control);
}

void editAddNewCtrl(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        if (GuiControl* control = editArgControl(argc, argv, 2))
            self->addNewCtrl(control);
}

void editAddSelection(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->addSelection(editArgControlById(argc, argv, 2));
}

void editRemoveSelection(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->removeSelection(editArgControlById(argc, argv, 2));
}

void editClearSelection(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->clearSelection();
}

void editSelect(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->select(editArgControl(argc, argv, 2));
}

void editSetCurrentAddSet(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        if (GuiControl* control = editArgControl(argc, argv, 2))
            self->setCurrentAddSet(control, true);
}

std::int32_t editGetCurrentAddSet(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiEditCtrl* self = editSelf(object);
    // Not a pure query: if no add set is stored, the call stores the content control as the add
    // set.
    return self ? idOf(self->getCurrentAddSet()) : 0;
}

void editToggle(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->setEditMode(!self->isActive());
}

void editJustify(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->justify(editArgInt(argc, argv, 2, 0));
}

void editBringToFront(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->bringToFront();
}

void editPushToBack(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->pushToBack();
}

void editDeleteSelection(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->deleteSelection();
}

void editMoveSelection(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->moveSelection(Point2I(editArgInt(argc, argv, 2, 0), editArgInt(argc, argv, 3, 0)));
}

void editSaveSelection(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->saveSelection(argc > 2 ? argv[2].getText() : nullptr);
}

void editLoadSelection(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->loadSelection(argc > 2 ? argv[2].getText() : nullptr);
}

void editSelectAll(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->selectAll();
}

std::int32_t editGetSelection(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiEditCtrl* self = editSelf(object);
    // Returns the id of the one shared set, refreshed now. A script that keeps the id has to call
    // again to see later changes.
    return self ? idOf(self->refreshSelectionSet()) : 0;
}

std::int32_t editGetNumSelected(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiEditCtrl* self = editSelf(object);
    // Destroyed controls are pruned before counting, so the call may raise onRemoveSelected.
    return self ? static_cast<std::int32_t>(self->getSelected().size()) : 0;
}

const char* editGetSelectionGlobalBounds(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiEditCtrl* self = editSelf(object);
    const RectI bounds = self ? self->getSelectionGlobalBounds() : RectI(0, 0, 0, 0);
    // The formatted String is a temporary, so its text is stored before the pointer is returned.
    // The bounds (10, 5) with extent 50x25 come out as "10 5 50 25".
    return EngineAPI::storeScriptResult(
        String::format("%i %i %i %i", bounds.point.x, bounds.point.y, bounds.extent.x, bounds.extent.y));
}

void editSelectParents(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->selectParents(editArgBool(argc, argv, 2, false));
}

void editSelectChildren(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->selectChildren(editArgBool(argc, argv, 2, false));
}

std::int32_t editGetTrash(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiEditCtrl* self = editSelf(object);
    return self ? idOf(self->getTrash()) : 0;
}

void editSetSnapToGrid(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->setSnapToGrid(static_cast<std::uint32_t>(editArgInt(argc, argv, 2, 0)));
}

void editReadGuides(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        if (GuiControl* control = editArgControl(argc, argv, 2))
            self->readGuides(control, editArgInt(argc, argv, 3, -1));
}

void editWriteGuides(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        if (GuiControl* control = editArgControl(argc, argv, 2))
            self->writeGuides(control, editArgInt(argc, argv, 3, -1));
}

void editClearGuides(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->clearGuides(editArgInt(argc, argv, 2, -1));
}

void editFitIntoParents(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiEditCtrl* self = editSelf(object))
        self->fitIntoParents(editArgBool(argc, argv, 2, true), editArgBool(argc, argv, 3, true));
}

const char* editGetMouseMode(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiEditCtrl* self = editSelf(object);
    // The names are string literals that live as long as the program, so they need no copy in
    // script result storage.
    return self ? GuiEditCtrl::mouseModeName(self->getMouseMode()) : "";
}

// The last two numbers are the smallest and largest argument counts and include two leading
// entries, which is why the functions above read from argv[2]. So 2, 2 takes no arguments, and 3,
// 4 takes one with a second optional.
ConsoleConstructor gEditGetContentControl("GuiEditCtrl", "getContentControl", editGetContentControl,
                                          "() - Return the toplevel control edited inside the GUI editor.", 2,
                                          2);
ConsoleConstructor gEditSetContentControl("GuiEditCtrl", "setContentControl", editSetContentControl,
                                          "( GuiControl ctrl ) - Set the toplevel control to edit in the GUI "
                                          "editor.",
                                          3, 3);
ConsoleConstructor gEditAddNewCtrl("GuiEditCtrl", "addNewCtrl", editAddNewCtrl, "(GuiControl ctrl)", 3, 3);
ConsoleConstructor gEditAddSelection("GuiEditCtrl", "addSelection", editAddSelection, "selects a control.", 3,
                                     3);
ConsoleConstructor gEditRemoveSelection("GuiEditCtrl", "removeSelection", editRemoveSelection,
                                        "deselects a control.", 3, 3);
ConsoleConstructor gEditClearSelection("GuiEditCtrl", "clearSelection", editClearSelection,
                                       "Clear selected controls list.", 2, 2);
ConsoleConstructor gEditSelect("GuiEditCtrl", "select", editSelect, "(GuiControl ctrl)", 3, 3);
ConsoleConstructor gEditSetCurrentAddSet("GuiEditCtrl", "setCurrentAddSet", editSetCurrentAddSet,
                                         "(GuiControl ctrl)", 3, 3);
ConsoleConstructor gEditGetCurrentAddSet("GuiEditCtrl", "getCurrentAddSet", editGetCurrentAddSet,
                                         "Returns the set to which new controls will be added", 2, 2);
ConsoleConstructor gEditToggle("GuiEditCtrl", "toggle", editToggle, "Toggle activation.", 2, 2);
ConsoleConstructor gEditJustify("GuiEditCtrl", "justify", editJustify, "(int mode)", 3, 3);
ConsoleConstructor gEditBringToFront("GuiEditCtrl", "bringToFront", editBringToFront, "", 2, 2);
ConsoleConstructor gEditPushToBack("GuiEditCtrl", "pushToBack", editPushToBack, "", 2, 2);
ConsoleConstructor gEditDeleteSelection("GuiEditCtrl", "deleteSelection", editDeleteSelection,
                                        "() - Delete the selected controls.", 2, 2);
// Both distances are required by the count of 4, so a script call does not reach the fallbacks of
// 0 in editMoveSelection.
ConsoleConstructor gEditMoveSelection("GuiEditCtrl", "moveSelection", editMoveSelection,
                                      "Move all controls in the selection by (dx,dy) pixels.", 4, 4);
ConsoleConstructor gEditSaveSelection("GuiEditCtrl", "saveSelection", editSaveSelection,
                                      "( string fileName=null ) - Save selection to file or clipboard.", 2,
                                      3);
ConsoleConstructor gEditLoadSelection("GuiEditCtrl", "loadSelection", editLoadSelection,
                                      "( string fileName=null ) - Load selection from file or clipboard.", 2,
                                      3);
ConsoleConstructor gEditSelectAll("GuiEditCtrl", "selectAll", editSelectAll, "()", 2, 2);
ConsoleConstructor gEditGetSelection("GuiEditCtrl", "getSelection", editGetSelection,
                                     "Gets the set of GUI controls currently selected in the editor.", 2, 2);
ConsoleConstructor gEditGetNumSelected("GuiEditCtrl", "getNumSelected", editGetNumSelected,
                                       "() - Return the number of controls currently selected.", 2, 2);
ConsoleConstructor gEditGetSelectionGlobalBounds(
    "GuiEditCtrl", "getSelectionGlobalBounds", editGetSelectionGlobalBounds,
    "() - Returns global bounds of current selection as vector 'x y width height'.", 2, 2);
ConsoleConstructor gEditSelectParents("GuiEditCtrl", "selectParents", editSelectParents,
                                      "( bool addToSelection=false ) - Select parents of currently selected "
                                      "controls.",
                                      2, 3);
ConsoleConstructor
    gEditSelectChildren("GuiEditCtrl", "selectChildren", editSelectChildren,
                        "( bool addToSelection=false ) - Select children of currently selected "
                        "controls.",
                        2, 3);
ConsoleConstructor gEditGetTrash("GuiEditCtrl", "getTrash", editGetTrash,
                                 "Gets the GUI controls(s) that are currently in the trash.", 2, 2);
ConsoleConstructor gEditSetSnapToGrid("GuiEditCtrl", "setSnapToGrid", editSetSnapToGrid,
                                      "GuiEditCtrl.setSnapToGrid(gridsize)", 3, 3);
ConsoleConstructor
    gEditReadGuides("GuiEditCtrl", "readGuides", editReadGuides,
                    "( GuiControl ctrl [, int axis ] ) - Read the guides from the given control.", 3, 4);
ConsoleConstructor
    gEditWriteGuides("GuiEditCtrl", "writeGuides", editWriteGuides,
                     "( GuiControl ctrl [, int axis ] ) - Write the guides to the given control.", 3, 4);
ConsoleConstructor gEditClearGuides("GuiEditCtrl", "clearGuides", editClearGuides,
                                    "( [ int axis ] ) - Clear all currently set guide lines.", 2, 3);
ConsoleConstructor
    gEditFitIntoParents("GuiEditCtrl", "fitIntoParents", editFitIntoParents,
                        "( bool width=true, bool height=true ) - Fit selected controls into their "
                        "parents.",
                        2, 4);
ConsoleConstructor gEditGetMouseMode("GuiEditCtrl", "getMouseMode", editGetMouseMode,
                                     "() - Return the current mouse mode.", 2, 2);

SimSet* exportEditGetSelection(GuiEditCtrl* self)
{
    // Returns the set itself where the script function returns its id. Both refresh the same
    // object, so a call from either side replaces what the other is holding.
    return self ? self->refreshSelectionSet() : nullptr;
}

SimGroup* exportEditGetTrash(GuiEditCtrl* self)
{
    return self ? self->getTrash() : nullptr;
}
} // namespace

ENGINE_EXPORT_CREATE(GuiEditCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiEditCtrl);
ENGINE_EXPORT_METHOD0(GuiEditCtrl, getSelection, exportEditGetSelection, "virtual SimSet* getSelection()",
                      "Gets the set of GUI controls currently selected in the editor.");
ENGINE_EXPORT_METHOD0(GuiEditCtrl, getTrash, exportEditGetTrash, "virtual SimGroup* getTrash()",
                      "Gets the GUI controls(s) that are currently in the trash.");
