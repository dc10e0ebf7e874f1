// GuiControl first responder, tab order, commands and actions, accelerators,
// messages between siblings and the variable binding.
#include <cstdio>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "sim/actionMap.h"

// The control on whose behalf script is running, or null when none is. The two functions below
// that set it save the old value first and put it back, so nested calls unwind in order.
GuiControl* GuiControl::smThisControl = nullptr;

namespace
{
// Markers of the tab-stop searches; each search resets its own on its first call.
GuiControl* gTabCurrentResponder = nullptr;
// Shared by findLastTabStop and findPrevTabStop, which store here the latest stop they have
// passed. The value means something only during one search, so the outermost call has to pass
// firstCall as true.
GuiControl* gTabPreviousStop = nullptr;

bool guiCanKeyFocus(const GuiControlProfile* profile)
{
    return profile && profile->mCanKeyFocus;
}

bool guiIsTabStop(const GuiControlProfile* profile)
{
    return profile && profile->mTabable;
}
} // namespace

// ---- First responder ----------------------------------------------------------

void GuiControl::setFirstResponder()
{
    // A sleeping or hidden control, or one whose profile refuses key focus, leaves the current
    // responder untouched.
    if (!mAwake || !mVisible || !guiCanKeyFocus(mProfile))
        return;
    // Recording starts at the parent, so the control does not store itself as its own responder.
    // Without a parent nothing happens.
    if (GuiControl* parent = getParent())
        parent->setFirstResponder(this);
}

// Stores the control at this level and then at every ancestor, so each one up to the root names
// the same responder.
void GuiControl::setFirstResponder(GuiControl* control)
{
    // Null passes this test on purpose: clearFirstResponder sends it up the chain to erase the
    // record at each level.
    if (control && !guiCanKeyFocus(control->mProfile))
        return;
    mFirstResponder = control;
    if (GuiControl* parent = getParent())
        parent->setFirstResponder(control);
}

void GuiControl::makeFirstResponder(bool isFirst)
{
    if (isFirst)
        setFirstResponder();
    else
        clearFirstResponder();
}

// When the canvas names this control, null is sent up the whole chain. Otherwise another control
// has the focus, and only the records that name this one are erased, so the real responder stays
// as it is.
void GuiControl::clearFirstResponder()
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    GuiCanvas* root = getRoot();
    if (root && root->getFirstResponder() == this)
    {
        parent->setFirstResponder(nullptr);
        return;
    }
    for (GuiControl* control = this; control; control = control->getParent())
        if (control->mFirstResponder.getPointer() == this)
            control->mFirstResponder = nullptr;
}

bool GuiControl::isFirstResponder() const
{
    const GuiCanvas* root = getRoot();
    return root && root->getFirstResponder() == this;
}

void GuiControl::onGainFirstResponder()
{
    invalidate();
    callOnGainFirstResponder();
}

void GuiControl::onLoseFirstResponder()
{
    invalidate();
    callOnLoseFirstResponder();
}

// ---- Tab order -------------------------------------------------------------------

void GuiControl::resetTabSearch(bool forward)
{
    (forward ? gTabCurrentResponder : gTabPreviousStop) = nullptr;
}

// Children are asked before the control itself, so a container that is a tab stop is chosen only
// when nothing inside it is. Each level on the way back records the stop it found.
GuiControl* GuiControl::findFirstTabStop()
{
    if (!mAwake || !mVisible)
        return nullptr;
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (GuiControl* stop = child ? child->findFirstTabStop() : nullptr)
        {
            mFirstResponder = stop;
            return stop;
        }
    }
    return guiIsTabStop(mProfile) ? this : nullptr;
}

// Visits the whole tree, parents before children, and lets each stop overwrite the marker. For
// stops visited as A, B, C the marker ends on C.
GuiControl* GuiControl::findLastTabStop(bool firstCall)
{
    if (!mAwake || !mVisible)
        return nullptr;
    if (firstCall)
        gTabPreviousStop = nullptr;
    if (guiIsTabStop(mProfile))
        gTabPreviousStop = this;
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            (void)child->findLastTabStop(false);
    mFirstResponder = gTabPreviousStop;
    return gTabPreviousStop;
}

// Walks parents before children and returns the first active stop after the current control. With
// stops A, B, C and current B, A is passed because the marker is still null, B sets it and C is
// returned. With current C the result is null, as the search does not wrap round.
GuiControl* GuiControl::findNextTabStop(GuiControl* current, bool firstCall)
{
    if (!mAwake || !mVisible)
        return nullptr;
    if (firstCall)
        gTabCurrentResponder = nullptr;
    // The current control only sets the marker and then goes on to its children, so a stop inside
    // it comes next. It need not be a tab stop itself.
    if (this == current)
        gTabCurrentResponder = this;
    else if (gTabCurrentResponder && guiIsTabStop(mProfile) && mActive)
        return this;
    GuiControl* found = nullptr;
    for (std::uint32_t i = 0; i < size() && !found; ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            found = child->findNextTabStop(current, false);
    mFirstResponder = found;
    return found;
}

// Remembers each active stop until it meets the current control, then returns the one remembered.
// With stops A, B, C and current C the result is B. With current A it is null: later stops still
// move the marker, but the current control is not met again.
GuiControl* GuiControl::findPrevTabStop(GuiControl* current, bool firstCall)
{
    if (!mAwake || !mVisible)
        return nullptr;
    if (firstCall)
        gTabPreviousStop = nullptr;
    if (this == current)
        return gTabPreviousStop;
    if (guiIsTabStop(mProfile) && mActive)
        gTabPreviousStop = this;
    GuiControl* found = nullptr;
    for (std::uint32_t i = 0; i < size() && !found; ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            found = child->findPrevTabStop(current, false);
    mFirstResponder = found;
    return found;
}

// ---- Commands and actions ----------------------------------------------------------

String GuiControl::evaluateWithThisControl(const char* script)
{
    // The previous control comes back afterwards, so a command that runs
    // another control's command finds itself in "$ThisControl" again.
    GuiControl* previous = smThisControl;
    smThisControl = this;
    // The result is put into a String while this control is still the current one, and only then
    // is the previous control restored.
    const String result(Con::evaluateText(script).getText());
    smThisControl = previous;
    return result;
}

String GuiControl::execCommand()
{
    if (mConsoleCommand.isEmpty())
        return String();
    return evaluateWithThisControl(mConsoleCommand.c_str());
}

String GuiControl::execAltCommand()
{
    if (mAltConsoleCommand.isEmpty())
        return String();
    return evaluateWithThisControl(mAltConsoleCommand.c_str());
}

// Does for native code what evaluateWithThisControl does for script text: whatever the callable
// runs sees this control as the current one.
void GuiControl::runAsThisControl(const std::function<void()>& call)
{
    GuiControl* previous = smThisControl;
    smThisControl = this;
    call();
    smThisControl = previous;
}

String GuiControl::evaluateAsThisControl(const char* script)
{
    return evaluateWithThisControl(script ? script : "");
}

// The onAction callback is a fallback for controls without a command. Exactly one of the two runs,
// and neither does when the control is inactive.
void GuiControl::onAction()
{
    if (!mActive)
        return;
    if (mConsoleCommand.isEmpty())
        callOnAction();
    else
        (void)execCommand();
}

// ---- Accelerators and messages ----------------------------------------------------

void GuiControl::setAccelerator(const char* accelerator)
{
    mAcceleratorKey = StringTable::get().insert(accelerator ? accelerator : "");
}

// Without accelerator text nothing is registered. Text that does not parse still gives an entry,
// made from a default InputEventSpec, because the reset drops anything the parser had partly
// filled in.
void GuiControl::addAcceleratorKey()
{
    const char* text = mAcceleratorKey ? mAcceleratorKey.c_str() : "";
    if (!*text)
        return;
    InputEventSpec spec;
    if (!ActionMap::parseKeyDescriptor(text, spec))
        spec = InputEventSpec();
    if (GuiCanvas* root = getRoot())
        root->addAcceleratorEntry(this, 0, spec.eventCode, spec.modifiers);
}

void GuiControl::collectAccelerators()
{
    addAcceleratorKey();
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            child->collectAccelerators();
}

// Goes through the parent's children in order and passes this control as the sender. Objects that
// are not controls are skipped, and so is the sender.
void GuiControl::notifySiblings(std::int32_t message)
{
    GuiControl* parent = getParent();
    if (!parent)
        return;
    for (std::uint32_t i = 0; i < parent->size(); ++i)
    {
        auto* sibling = dynamic_cast<GuiControl*>(parent->at(i));
        if (sibling && sibling != this)
            sibling->receiveMessage(this, message);
    }
}

// ---- Variable binding ----------------------------------------------------------------

void GuiControl::setVariable(const char* name)
{
    mConsoleVariable = StringTable::get().insert(name ? name : "");
}

// An empty or unset name means that no variable is bound, and the write is dropped. A null value
// is stored as empty text.
void GuiControl::setVariableText(const char* value)
{
    if (mConsoleVariable && *mConsoleVariable.c_str())
        Con::setVariableText(mConsoleVariable.c_str(), value ? value : "");
}

void GuiControl::setVariableInt(std::int32_t value)
{
    if (mConsoleVariable && *mConsoleVariable.c_str())
        Con::setVariableInt(mConsoleVariable.c_str(), value);
}

void GuiControl::setVariableFloat(float value)
{
    if (mConsoleVariable && *mConsoleVariable.c_str())
        Con::setVariableFloat(mConsoleVariable.c_str(), value);
}

// Null means that no variable is bound, which callers can tell from a bound but empty one. The
// name is tried as an object's field path first, and as a plain variable only when that gives
// null.
const char* GuiControl::getVariableText() const
{
    if (!mConsoleVariable || !*mConsoleVariable.c_str())
        return nullptr;
    if (const char* field = Con::getObjectFieldPathText(mConsoleVariable.c_str()))
        return field;
    return Con::getVariableText(mConsoleVariable.c_str());
}

float GuiControl::getVariableFloat() const
{
    if (!mConsoleVariable || !*mConsoleVariable.c_str())
        return 0.0f;
    return Con::getVariableFloat(mConsoleVariable.c_str(), 0.0f);
}
