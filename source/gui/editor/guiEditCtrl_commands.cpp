// The GUI editor's commands on the selection: justify and spacing, nudging,
// fitting into the parents, ordering, the trash, and copy and paste through
// the clipboard or a file.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simGroup.h"
#include "console/sim/simObjectTextForm.h"
#include "console/sim/simSet.h"
#include "core/stream/memStream.h"
#include "core/stream/safeFileWrite.h"
#include "gui/editor/guiClipboardText.h"
#include "gui/editor/guiEditCtrl.h"
#include "platform/platformClipboard.h"

namespace
{
// loadSelection overrides this script variable while the saved text runs and puts the former value
// back on each path out.
constexpr const char* kRedefineBehaviorName = "$Con::redefineBehavior";

/// Spreads the controls evenly along one axis, in order of their position.
void spaceEvenly(std::vector<GuiControl*> controls, bool alongX, std::int64_t start, std::int64_t span)
{
    // The list came in by value, so sorting it leaves the caller's order alone; controls at the
    // same position keep the order in which they were selected.
    std::stable_sort(controls.begin(), controls.end(),
                     [alongX](GuiControl* a, GuiControl* b) {
                         return alongX ? a->getPosition().x < b->getPosition().x
                                       : a->getPosition().y < b->getPosition().y;
                     });
    std::int64_t sum = 0;
    for (GuiControl* control : controls)
        sum += alongX ? control->getExtent().x : control->getExtent().y;
    // Needs at least two controls, or this divides by zero; justify returns early for fewer. With
    // a span of 100 and three controls 20 wide, the gap is (100 - 60) / 2 = 20, giving offsets 0,
    // 40 and 80. The gap turns negative when the sizes add up to more than the span, and the
    // controls then overlap evenly.
    const std::int64_t gap = (span - sum) / static_cast<std::int64_t>(controls.size() - 1);
    std::int64_t at = start;
    for (GuiControl* control : controls)
    {
        // A locked control stays put, yet its size and gap still advance the running position, so
        // the others land where they would if it had moved too.
        if (!control->isLocked())
        {
            const auto value = static_cast<std::int32_t>(at);
            (void)(alongX ? control->setLeft(value) : control->setTop(value));
        }
        at += (alongX ? control->getExtent().x : control->getExtent().y) + gap;
    }
}

// Snaps an already moved coordinate to the grid line lying in the direction of the nudge. On a
// grid of 8, a control at 10 nudged by +1 has target 11 and goes to 16; nudged by -1 it has target
// 9 and goes to 8.
std::int32_t nudgeAxis(std::int32_t target, std::int32_t offset, std::int32_t grid)
{
    // Without a grid there is nothing to divide by, and an axis that was not nudged keeps its
    // coordinate even when it lies off the grid.
    if (!grid || !offset)
        return target;
    const std::int32_t remainder = target % grid;
    std::int32_t n = target - remainder;
    if (offset > 0 && remainder != 0)
        n += grid;
    return n;
}
} // namespace

// Modes 0, 1 and 2 align left, centre and right; 3, 7 and 4 align top, middle and bottom; 5 spaces
// vertically and 6 horizontally. Locked controls count towards the common bounds but are not
// moved.
void GuiEditCtrl::justify(std::int32_t mode)
{
    const std::vector<GuiControl*> selection = getSelected();
    if (selection.size() < 2)
        return;
    // 64-bit sums keep position plus extent from overflowing. The extreme start values are
    // replaced by the first control, which the size check above guarantees.
    std::int64_t left = INT64_MAX, right = INT64_MIN, top = INT64_MAX, bottom = INT64_MIN;
    for (GuiControl* control : selection)
    {
        const RectI& b = control->getBounds();
        left = std::min<std::int64_t>(left, b.point.x);
        right = std::max<std::int64_t>(right, std::int64_t{b.point.x} + b.extent.x);
        top = std::min<std::int64_t>(top, b.point.y);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{b.point.y} + b.extent.y);
    }
    const std::int64_t spanX = right - left, spanY = bottom - top;
    if (mode == 5 || mode == 6)
    {
        spaceEvenly(selection, mode == 6, mode == 6 ? left : top, mode == 6 ? spanX : spanY);
        return;
    }
    for (GuiControl* control : selection)
    {
        if (control->isLocked())
            continue;
        const std::int64_t w = control->getExtent().x, h = control->getExtent().y;
        switch (mode)
        {
        case 0:
            (void)control->setLeft(static_cast<std::int32_t>(left));
            break;
        // With left 10, right 110 and a width of 30, the new left is 10 + (100 - 30) / 2 = 45.
        case 1:
            (void)control->setLeft(static_cast<std::int32_t>(left + ((spanX - w) >> 1)));
            break;
        case 2:
            (void)control->setLeft(static_cast<std::int32_t>(right - w));
            break;
        case 3:
            (void)control->setTop(static_cast<std::int32_t>(top));
            break;
        case 4:
            (void)control->setTop(static_cast<std::int32_t>(bottom - h));
            break;
        case 7:
            (void)control->setTop(static_cast<std::int32_t>(top + ((spanY - h) >> 1)));
            break;
        default:
            return;
        }
    }
}

void GuiEditCtrl::moveSelection(const Point2I& delta)
{
    // The callbacks run scripts that may delete this editor, so the pointer is tested before
    // members are touched again.
    SimObjectPtr<GuiEditCtrl> self(this);
    callOnPreSelectionNudged(refreshSelectionSet());
    if (!self)
        return;
    // The callback may also have deleted selected controls, so the list is pruned again before the
    // loop.
    pruneSelection();
    for (GuiControl* control : mSelectedControls)
    {
        // A control inside a selected one already travels with it; moving it as well would shift
        // it twice on screen.
        if (control->isLocked() || selectionHasSelectedAncestor(control))
            continue;
        const Point2I target = control->getPosition() + delta;
        (void)control->setPosition(
            Point2I(nudgeAxis(target.x, delta.x, mGridSize.x), nudgeAxis(target.y, delta.y, mGridSize.y)));
    }
    callOnPostSelectionNudged(refreshSelectionSet());
    // The selection is checked afresh because the callback before it may have emptied it. Only the
    // first selected control is reported.
    if (self && !getSelected().empty())
        callOnSelectionMoved(mSelectedControls[0]);
}

// A fitted axis gets position 0 and the parent's extent, the other keeps its values. In a 200 by
// 100 parent, a 50 by 30 control at (10, 20) fitted in width only ends at (0, 20) with size 200 by
// 30.
void GuiEditCtrl::fitIntoParents(bool width, bool height)
{
    SimObjectPtr<GuiEditCtrl> self(this);
    callOnFitIntoParent(width, height);
    if (!self)
        return;
    for (GuiControl* control : getSelected())
    {
        GuiControl* parent = control->getParent();
        if (!parent)
            continue;
        const Point2I position(width ? 0 : control->getPosition().x, height ? 0 : control->getPosition().y);
        const Point2I extent(width ? parent->getExtent().x : control->getExtent().x,
                             height ? parent->getExtent().y : control->getExtent().y);
        (void)control->resize(position, extent);
    }
}

void GuiEditCtrl::bringToFront()
{
    if (getSelected().size() != 1)
        return;
    GuiControl* control = mSelectedControls[0];
    if (GuiControl* parent = control->getParent())
        parent->reorder(control, nullptr);
}

void GuiEditCtrl::pushToBack()
{
    if (getSelected().size() != 1)
        return;
    GuiControl* control = mSelectedControls[0];
    GuiControl* parent = control->getParent();
    // The first child is the back. A control already there is left alone, as it would otherwise be
    // reordered against itself.
    if (parent && !parent->empty() && parent->at(0) != control)
        parent->reorder(control, parent->at(0));
}

void GuiEditCtrl::deleteSelection()
{
    SimObjectPtr<GuiEditCtrl> self(this);
    // Raised while the controls still sit under their parents, so a script can still read where
    // each one came from.
    callOnTrashSelection(refreshSelectionSet());
    if (!self)
        return;
    pruneSelection();
    for (GuiControl* control : mSelectedControls)
    {
        // New controls must not be added into something that lies in the trash, so the add set
        // falls back to the content control.
        if (control == getCurrentAddSet())
            mCurrentAddSet = getContentControl();
        if (mTrash)
            mTrash->addObject(control);
    }
    // Both lists are emptied together, since one mirrors the other, and before the callbacks, so
    // scripts find nothing selected.
    mSelectedControls.clear();
    mSelectedRefs.clear();
    callOnClearSelected();
    if (self)
        callOnHierarchyChanged();
}

void GuiEditCtrl::saveSelection(const char* fileName)
{
    if (getSelected().empty())
        return;
    std::unique_ptr<SafeFileWrite> file;
    std::unique_ptr<MemStream> memory;
    Stream* stream = nullptr;
    if (fileName)
    {
        // The name as the file layer takes it, as an object's own save does.
        if (*fileName)
        {
            file = std::make_unique<SafeFileWrite>(String(fileName));
            if (!file->open())
                file.reset();
        }
        // An empty name and a failed open both end here with no file.
        if (!file)
        {
            Con::errorLine("GuiEditCtrl::saveSelection - could not open '%s' for writing", fileName);
            return;
        }
        stream = &file->stream();
    }
    else
    {
        memory = std::make_unique<MemStream>(4096);
        stream = memory.get();
    }

    // A set only references its members, so the controls keep their parents while being written
    // and survive the set's deletion. loadSelection finds the result again by the name given
    // below.
    auto* clipboard = new SimSet;
    if (!clipboard->addToSim())
    {
        delete clipboard;
        return;
    }
    Sim::getRootGroup()->addObject(clipboard);
    clipboard->assignName("guiClipboard");
    // A nested control is written as part of its selected ancestor; adding it here too would paste
    // it twice.
    for (GuiControl* control : mSelectedControls)
        if (!selectionHasSelectedAncestor(control))
            clipboard->addObject(control);
    clipboard->write(*stream, 0, SimObjectText::WriteEvenIfSaveDisabled);
    clipboard->deleteObject();

    if (memory)
    {
        // The stream holds bare text, while the clipboard call takes a C string, so the terminator
        // is appended first.
        const char zero = 0;
        memory->write(1, &zero);
        Platform::setClipboard(reinterpret_cast<const char*>(memory->getBuffer()));
    }
    else if (!file->commit())
        Con::errorLine("GuiEditCtrl::saveSelection - could not open '%s' for writing", fileName);
}

void GuiEditCtrl::loadSelection(const char* fileName)
{
    const String previous = Con::getVariableText(kRedefineBehaviorName);
    // Has to be set before the text runs, because copied controls may carry names that are still
    // in use.
    Con::setVariable(kRedefineBehaviorName, "renameNew");
    SimObjectPtr<GuiEditCtrl> self(this);
    if (fileName)
    {
        const char* argv[] = {"exec", fileName};
        ScriptValueRef result;
        (void)Con::executeGlobalTexts(2, argv, result);
    }
    else
    {
        const std::string text = Platform::getClipboard();
        // The clipboard can hold text from anywhere, and what passes this test is run as script.
        if (!GuiClipboardText::isGuiObjectText(text.c_str()))
        {
            Con::errorLine("GuiEditCtrl::loadSelection() - clipboard holds no GUI object text");
            Con::setVariable(kRedefineBehaviorName, previous.c_str());
            return;
        }
        Con::evaluateText(text.c_str());
    }
    // Null when the name is missing or belongs to something other than a set.
    auto* clipboard = dynamic_cast<SimSet*>(Sim::lookupObject("guiClipboard"));
    Con::setVariable(kRedefineBehaviorName, previous.c_str());
    if (!clipboard)
    {
        if (fileName)
            Con::errorLine("GuiEditCtrl::loadSelection() - could not find 'guiClipboard' in '%s'", fileName);
        else
            Con::errorLine("GuiEditCtrl::loadSelection() - could not find 'guiClipboard'");
        return;
    }
    // The callbacks below may delete the set, so it is deleted at the end only if it still exists.
    SimObjectPtr<SimSet> held(clipboard);
    if (!self)
    {
        clipboard->deleteObject();
        return;
    }
    // An empty set leaves the current selection as it was.
    if (!clipboard->empty())
    {
        clearSelection();
        std::vector<WeakRefPtr<GuiControl>> pasted;
        GuiControl* addSet = getCurrentAddSet();
        // Iterating over a copy keeps the loop valid if the set changes while its members are
        // given a new parent.
        std::vector<SimObject*> members(clipboard->begin(), clipboard->end());
        for (SimObject* member : members)
            if (auto* control = dynamic_cast<GuiControl*>(member))
            {
                if (addSet)
                    addSet->addObject(control);
                pasted.emplace_back(control);
            }
        for (auto& control : pasted)
            addSelection(control.getPointer());
        // One callback covers the whole paste, with the selection set refilled from the controls
        // just selected.
        if (self)
            callOnAddNewCtrlSet(refreshSelectionSet());
        if (self)
            callOnHierarchyChanged();
    }
    if (held)
        held->deleteObject();
}
