// The button base: its type and fields, the click, radio groups, the mouse
// and key state machine, values and variables, and the label's text id.
#include "gui/buttons/guiButtonBaseCtrl.h"

#include <cstdlib>
#include <strings.h>

#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "sfx/sfxSystem.h"

namespace
{
// Turns mouse, accelerator and key input into one click path. A press records the cursor position,
// locks the mouse and sets mDepressed; a release that still finds mDepressed set runs onAction,
// which changes mStateOn by button type, writes the bound variable, raises the click callback and
// then hands over to the parent class. Radio buttons keep each other exclusive by messages that
// carry the group number. Script can run inside any callback, so the handlers hold a weak
// reference to the button and check it before they touch a field again.
constexpr const char* kButtonBaseDoc = "A basic button control.";

// Key codes of the input layer.
constexpr std::uint32_t kKeyReturn = 3;
constexpr std::uint32_t kKeySpace = 10;

// Pixels the cursor may move from the press before it counts as a drag.
constexpr std::int32_t kDragThreshold = 2;

// Each row pairs the enum value with the name script uses for it and a help text.
constexpr EnumTable::Value kButtonTypeValues[] = {
    {GuiButtonBaseCtrl::ButtonTypePush, "PushButton", "A button that triggers an action when clicked."},
    {GuiButtonBaseCtrl::ButtonTypeCheck, "ToggleButton", "A button that is toggled between on and off state."},
    {GuiButtonBaseCtrl::ButtonTypeRadio, "RadioButton", "A button placed in groups for presenting choices."},
};
// The count is written by hand and must match the rows above.
constexpr EnumTable kButtonTypeTable{3, kButtonTypeValues};

// Any modifier disqualifies the key, so a modified Return is not a press and goes on to the parent
// control.
bool isPressKey(const GuiInputEvent& event)
{
    return event.modifier == 0 && (event.keyCode == kKeyReturn || event.keyCode == kKeySpace);
}
} // namespace

// The argument's value is ignored; its type alone picks this overload.
const EngineTypeInfo& engineEnumType(GuiButtonBaseCtrl::ButtonType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiButtonBaseCtrl::ButtonType>> sType(
        "GuiButtonType", &EngineExportScope::root(), "Type of button control.", EngineTypeKindEnum,
        &kButtonTypeTable);
    return *sType;
}

// The console type object below receives the address of this id, and registerFields reads the id
// for "buttonType".
std::int32_t TypeGuiButtonType = -1;

namespace
{
EnumConsoleBaseType gTypeGuiButtonType(&TypeGuiButtonType, "TypeGuiButtonType", "GuiButtonType",
                                       &engineEnumType(GuiButtonBaseCtrl::ButtonType{}));
} // namespace

// Tries an object field path first and a global variable second. The leading "$" is optional:
// "idOk" and "$idOk" both look up "$idOk".
std::int32_t guiTextIndexNamedBy(const char* name)
{
    if (!name || !*name)
        return -1;
    // A path that resolves ends the search even when its field is empty, which gives -1. The
    // number is read in base 10, so "12" gives 12 and text without leading digits gives 0.
    if (const char* field = Con::getObjectFieldPathText(name))
        return *field ? static_cast<std::int32_t>(std::strtol(field, nullptr, 10)) : -1;
    const String global = name[0] == '$' ? String(name) : String("$") + name;
    // Existence is tested first because the read below falls back to 0, which could not be told
    // from a real id 0.
    if (!Con::findGlobalVariable(global.c_str()))
        return -1;
    return Con::getVariableInt(global.c_str(), 0);
}

// "TRUE", "1" and "0.5" are true; null, "", "0" and "yes" are false, since atof yields 0 for text
// that is no number.
bool guiButtonTextIsTrue(const char* text)
{
    return text && (strcasecmp(text, "true") == 0 || std::atof(text) != 0.0);
}

ConcreteClassRep<GuiButtonBaseCtrl> GuiButtonBaseCtrl::sClassRep("GuiButtonBaseCtrl", "TypeGuiButtonBaseCtrl",
                                                                 &GuiControl::sClassRep, "Gui Buttons",
                                                                 kButtonBaseDoc);
std::int32_t TypeGuiButtonBaseCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiButtonBaseCtrl> gTypeGuiButtonBaseCtrlRef(&TypeGuiButtonBaseCtrlRef, "TypeGuiButtonBaseCtrlRef");

const EngineTypeInfo* GuiButtonBaseCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiButtonBaseCtrl, _Private::_ConcreteClassBase<GuiButtonBaseCtrl>>>
        sType("GuiButtonBaseCtrl", &EngineExportScope::root(), kButtonBaseDoc, GuiControl::staticGetType());
    return &*sType;
}

GuiButtonBaseCtrl::GuiButtonBaseCtrl()
{
    mButtonText = StringTable::get().insert("Button", true);
    mActive = true;
}

void GuiButtonBaseCtrl::registerFields()
{
    using C = GuiButtonBaseCtrl;
    // The group must be closed under the same name before the parent adds its own fields.
    beginFieldGroup("Button");
    addTypedField("text", TypeCaseString, fieldOffset(&C::mButtonText),
                  "Text label to display on button (if button class supports text labels).");
    // Holds the name of a variable or field path, not the number itself; onWake resolves it.
    addTypedField("textID", TypeString, fieldOffset(&C::mButtonTextID),
                  "ID of string in string table to use for text label on button.\n\n"
                  "@see setTextID\n@see GuiControl::langTableMod\n@see LangTable");
    addTypedField("groupNum", TypeS32, fieldOffset(&C::mRadioGroup),
                  "Radio button toggle group number.  All radio buttons that are assigned the same #groupNum "
                  "and that are parented to the same control will synchronize their toggle state, i.e. if one "
                  "radio button is toggled on all other radio buttons in its group will be toggled off.\n\n"
                  "The default group is -1.");
    addTypedField("buttonType", TypeGuiButtonType, fieldOffset(&C::mButtonType), "Button behavior type.");
    addTypedField("useMouseEvents", TypeBool, fieldOffset(&C::mUseMouseEvents),
                  "If true, mouse events will be passed on to script.  Default is false.");
    endFieldGroup("Button");
    Parent::registerFields();
}

// ---- Label ------------------------------------------------------------------------

void GuiButtonBaseCtrl::setText(const char* text)
{
    // Null is stored as the empty label.
    mButtonText = StringTable::get().insert(text ? text : "", true);
}

void GuiButtonBaseCtrl::setTextID(const char* name)
{
    // The name is resolved before it is stored, so a failed lookup leaves both the old name and
    // the old label. A stored name is looked up again at each wake.
    const std::int32_t id = guiTextIndexNamedBy(name);
    if (id == -1)
        return;
    mButtonTextID = StringTable::get().insert(name);
    setTextID(id);
}

void GuiButtonBaseCtrl::setTextID(std::int32_t id)
{
    // An id without a text keeps the present label.
    if (const char* text = getLangString(static_cast<std::uint32_t>(id)))
        setText(text);
}

// ---- State ------------------------------------------------------------------------

void GuiButtonBaseCtrl::setStateOn(bool isOn)
{
    // A push button passes this test but matches neither branch below, so its state stays as it is
    // and it is only redrawn.
    if (!mActive)
        return;
    if (mButtonType == ButtonTypeCheck)
        mStateOn = isOn;
    else if (mButtonType == ButtonTypeRadio)
    {
        // Siblings are told first and the own state is set last, so isOn holds whatever
        // receiveMessage may have done to this button.
        notifySiblings(mRadioGroup);
        mStateOn = isOn;
    }
    invalidate();
}

// Clears only the mouse flags; the on state and the drag flag stay.
void GuiButtonBaseCtrl::resetState()
{
    mDepressed = false;
    mHighlighted = false;
}

void GuiButtonBaseCtrl::reloadStateFromVariable()
{
    // Null text leaves mStateOn alone, while empty text reads as false.
    if (const char* value = getVariableText())
        mStateOn = guiButtonTextIsTrue(value);
}

void GuiButtonBaseCtrl::writeStateToVariable()
{
    setVariableText(mStateOn ? "1" : "0");
}

void GuiButtonBaseCtrl::playSound(SFXTrack* track)
{
    if (!track)
        return;
    if (SFXSystem* sfx = SFXSystem::getSingleton())
        (void)sfx->playOnce(track);
}

bool GuiButtonBaseCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // Runs after the parent has woken, so the state and label reflect what the variables hold now,
    // not what they held when the fields were set.
    reloadStateFromVariable();
    if (mButtonTextID && *mButtonTextID.c_str())
        setTextID(mButtonTextID.c_str());
    return true;
}

const char* GuiButtonBaseCtrl::getValue()
{
    return mStateOn ? "1" : "0";
}

// Works for any button type and while inactive. It raises no click and sends no message to radio
// siblings.
void GuiButtonBaseCtrl::setValue(const char* value)
{
    mStateOn = guiButtonTextIsTrue(value);
    writeStateToVariable();
    invalidate();
}

// ---- The click and radio groups --------------------------------------------------------

void GuiButtonBaseCtrl::onAction()
{
    if (!mActive)
        return;
    if (mButtonType == ButtonTypeCheck)
        mStateOn = !mStateOn;
    else if (mButtonType == ButtonTypeRadio)
    {
        // The siblings write "0" to their variables while they are being notified. This button
        // writes its "1" after that, so a variable shared by the group ends up as "1".
        mStateOn = true;
        notifySiblings(mRadioGroup);
    }
    invalidate();
    // Written ahead of the callback, so a click handler that reads the variable sees the new
    // state.
    writeStateToVariable();

    // The callback may deactivate the button, or delete it.
    WeakRefPtr<GuiButtonBaseCtrl> alive(this);
    callOnClick();
    if (alive && mActive)
        Parent::onAction();
}

void GuiButtonBaseCtrl::receiveMessage(GuiControl* sender, std::int32_t message)
{
    // The message is the group number itself. With A, B and C in group 1, a click on A sends 1; B
    // and C see a sender other than themselves, turn off and write "0".
    if (message != mRadioGroup || mButtonType != ButtonTypeRadio)
        return;
    invalidate();
    // The comparison keeps the sender on should the message reach it too.
    mStateOn = sender == this;
    writeStateToVariable();
}

// ---- Mouse and keys --------------------------------------------------------------------

void GuiButtonBaseCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!mActive)
        return;
    if (mProfile && mProfile->mCanKeyFocus)
        setFirstResponder();
    if (mProfile)
        playSound(mProfile->getSoundButtonDown());
    // Stored before the callback, as the point from which onMouseDragged measures.
    mMouseDownPoint = event.mousePoint;
    mMouseDragged = false;

    WeakRefPtr<GuiButtonBaseCtrl> alive(this);
    if (mUseMouseEvents)
        callOnMouseDown();
    if (!alive)
        return;
    // Locking waits until the callback has returned and the button is known to exist, so a deleted
    // button never takes the mouse.
    lockMouse();
    mDepressed = true;
    // Only a count of exactly 2 qualifies. The release that follows still runs onAction, so a
    // double click also makes its two ordinary clicks.
    if (event.mouseClickCount == 2)
    {
        callOnDoubleClick();
        if (!alive)
            return;
        (void)execAltCommand();
        if (!alive)
            return;
    }
    invalidate();
}

void GuiButtonBaseCtrl::onMouseUp(const GuiInputEvent&)
{
    // Comes before the active test, so a button deactivated during the press still gives the mouse
    // back.
    unlockMouse();
    if (!mActive)
        return;
    invalidate();
    WeakRefPtr<GuiButtonBaseCtrl> alive(this);
    if (mUseMouseEvents)
        callOnMouseUp();
    if (!alive)
        return;
    // Leaving the button during a locked press clears the flag, so a release outside makes no
    // click.
    if (mDepressed)
    {
        onAction();
        if (!alive)
            return;
    }
    mDepressed = false;
    mMouseDragged = false;
}

void GuiButtonBaseCtrl::onMouseDragged(const GuiInputEvent& event)
{
    if (!mUseMouseEvents)
        return;
    if (!mMouseDragged)
    {
        // Widened to 64 bits so that the difference of two far-apart 32-bit coordinates cannot
        // overflow.
        const std::int64_t dx = std::int64_t{event.mousePoint.x} - mMouseDownPoint.x;
        const std::int64_t dy = std::int64_t{event.mousePoint.y} - mMouseDownPoint.y;
        // Both axes must stay within the threshold: a move of (2, 2) is ignored, (3, 0) starts a
        // drag. Once started, further moves are reported even when they return to the press point.
        if (std::llabs(dx) <= kDragThreshold && std::llabs(dy) <= kDragThreshold)
            return;
        mMouseDragged = true;
    }
    callOnMouseDragged();
}

void GuiButtonBaseCtrl::onMouseEnter(const GuiInputEvent&)
{
    invalidate();
    WeakRefPtr<GuiButtonBaseCtrl> alive(this);
    if (mUseMouseEvents)
        callOnMouseEnter();
    if (!alive)
        return;
    // Coming back during a held press restores the pressed look, and with it the click on release,
    // without the hover sound.
    if (isMouseLocked())
    {
        mDepressed = true;
        mHighlighted = true;
        return;
    }
    if (mActive && mProfile)
        playSound(mProfile->getSoundButtonOver());
    mHighlighted = true;
}

void GuiButtonBaseCtrl::onMouseLeave(const GuiInputEvent&)
{
    invalidate();
    WeakRefPtr<GuiButtonBaseCtrl> alive(this);
    if (mUseMouseEvents)
        callOnMouseLeave();
    if (!alive)
        return;
    // A press made without the lock, as onAcceleratorPress makes it, survives the cursor leaving.
    if (isMouseLocked())
        mDepressed = false;
    mHighlighted = false;
}

void GuiButtonBaseCtrl::onRightMouseUp(const GuiInputEvent&)
{
    // Depends on neither mActive nor mUseMouseEvents.
    callOnRightClick();
}

void GuiButtonBaseCtrl::onAcceleratorPress(std::uint32_t)
{
    if (!mActive)
        return;
    mDepressed = true;
    if (mProfile && mProfile->mTabable)
        setFirstResponder();
}

void GuiButtonBaseCtrl::onAcceleratorRelease(std::uint32_t)
{
    if (!mActive)
        return;
    if (mDepressed)
    {
        // Cleared before the click, so the handler already sees the button as released.
        mDepressed = false;
        WeakRefPtr<GuiButtonBaseCtrl> alive(this);
        onAction();
        if (!alive)
            return;
    }
    invalidate();
}

bool GuiButtonBaseCtrl::onKeyDown(const GuiInputEvent& event)
{
    // An inactive button swallows the key; the parent never sees it.
    if (!mActive)
        return true;
    if (isPressKey(event))
    {
        if (mProfile)
            playSound(mProfile->getSoundButtonDown());
        return true;
    }
    // Keys the button has no use for climb to the parent; without one they count as unhandled.
    GuiControl* parent = getParent();
    return parent ? parent->onKeyDown(event) : false;
}

bool GuiButtonBaseCtrl::onKeyUp(const GuiInputEvent& event)
{
    if (!mActive)
        return true;
    if (mDepressed && isPressKey(event))
    {
        onAction();
        return true;
    }
    GuiControl* parent = getParent();
    return parent ? parent->onKeyUp(event) : false;
}
