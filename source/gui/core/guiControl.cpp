// GuiControl: registration, the tree, waking and sleeping, profiles,
// visibility and activity. Layout is in guiControl_layout.cpp.
#include "gui/core/guiControl.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleCalls.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "math/mathTypes.h"
#include "module/lang/langTable.h"
#include "platform/platformAssert.h"

ConcreteClassRep<GuiControl>
    GuiControl::sClassRep("GuiControl", "TypeGuiControl", &SimGroup::sClassRep, "Gui Core",
                          "Base class for GUI controls. Can also be used as a generic "
                          "container.");

GuiControl::GuiControl() = default;

GuiControl::~GuiControl() = default;

// ---- Tree -------------------------------------------------------------------

GuiControl* GuiControl::getParent() const
{
    // The cast gives null both when there is no group and when the group is a plain SimGroup, such
    // as the "GuiGroup" that onAdd uses, so callers can treat null as the top of the control tree.
    return dynamic_cast<GuiControl*>(getGroup());
}

GuiCanvas* GuiControl::getRoot() const
{
    // The walk starts at the parent, not at this control, which is why a canvas asked for its own
    // root answers null. For canvas > dialog > button, the button starts at the dialog, steps up
    // to the canvas and stops there, because the canvas has no control parent.
    const GuiControl* parent = getParent();
    if (!parent)
        return nullptr;
    while (GuiControl* next = parent->getParent())
        parent = next;
    // The topmost control need not be a canvas. The checked cast turns a tree that is not on
    // display into null, and callers such as onSleep and onGroupRemove test for that.
    return dynamic_cast<GuiCanvas*>(const_cast<SimObject*>(static_cast<const SimObject*>(parent)));
}

bool GuiControl::controlIsChild(const GuiControl* control) const
{
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        // The recursion goes through the virtual method, so a derived child can widen the answer
        // for its own subtree. The control itself does not count as its own child, and a null
        // argument matches nothing here.
        if (child && (child == control || child->controlIsChild(control)))
            return true;
    }
    return false;
}

void GuiControl::addObject(SimObject* object)
{
    // Adding a present member again is a no-op, so onChildAdded is not raised twice for one
    // membership.
    if (object->getGroup() == this)
        return;
    Parent::addObject(object);
    auto* child = dynamic_cast<GuiControl*>(object);
    // The group refuses objects it does not accept (and cycles); only a
    // control that really joined is woken and announced.
    if (!child || child->getGroup() != this)
        return;
    // Waking comes after the join because onWake reads the parent for the layer, and before
    // onChildAdded so that the handler sees the child in its final wake state.
    if (mAwake)
        child->awaken();
    onChildAdded(child);
}

void GuiControl::removeObject(SimObject* object)
{
    // The membership test keeps an object of another group from being put to sleep or announced as
    // removed here; such an object goes straight to the base class.
    if (auto* child = dynamic_cast<GuiControl*>(object); child && child->getGroup() == this)
    {
        // The child must sleep while it is still linked: onSleep finds the canvas through the
        // parent chain to release the mouse. onChildRemoved also runs before the unlinking, so
        // size() still counts the child at that point.
        if (mAwake && child->mAwake)
            child->putToSleep();
        onChildRemoved(child);
    }
    Parent::removeObject(object);
}

bool GuiControl::acceptsAsChild(SimObject* object)
{
    return dynamic_cast<GuiControl*>(object) != nullptr;
}

// ---- Life cycle ---------------------------------------------------------------

bool GuiControl::onAdd()
{
    if (!Parent::onAdd())
        return false;

    // The comparison is with the exact class name, so classes derived from GuiControl keep the
    // value they were given. A plain GuiControl becomes a container whatever its isContainer field
    // said.
    if (strcmp(getClassName(), "GuiControl") == 0)
        mIsContainer = true;

    // An add group chosen earlier is kept. If "GuiGroup" does not exist or is not a group, the
    // cast gives null and the control is registered without being moved.
    if (!mAddGroup)
        mAddGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("GuiGroup"));
    if (mAddGroup && getGroup() != mAddGroup)
        mAddGroup->addObject(this);

    // A profile from the creation block was assigned before registration and wins.
    if (!mProfile)
    {
        // The default profile name is built from the class name by replacing the first "Ctrl":
        // "GuiWindowCtrl" looks for "GuiWindowProfile". A name without "Ctrl" gets the suffix
        // instead, so "GuiControl" looks for "GuiControlProfile".
        std::string name = getClassName();
        if (const std::size_t at = name.find("Ctrl"); at != std::string::npos)
            name.replace(at, 4, "Profile");
        else
            name += "Profile";
        if (auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name.c_str())))
            assignProfile(profile);
    }
    // Reached without a profile when no object has the derived name or when that object is not a
    // profile.
    if (!mProfile)
    {
        if (auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile")))
            assignProfile(profile);
        else
            QUENOR_ASSERT_FATAL(false, "GuiControl::onAdd() unable to find specified profile and "
                                       "GuiDefaultProfile does not exist!");
    }
    // Unlike the main profile, the tooltip profile has no lookup by class name; it is either set
    // beforehand or taken from "GuiTooltipProfile".
    if (!mTooltipProfile)
    {
        if (auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiTooltipProfile")))
            assignTooltipProfile(profile);
        else
            QUENOR_ASSERT_FATAL(false, "GuiControl::onAdd() unable to find specified tooltip profile and "
                                       "GuiTooltipProfile does not exist!");
    }

    // The script callback comes after both profile lookups, so a handler can already use the
    // profiles.
    callOnAdd();
    acquireDefaultStateBlock();
    return true;
}

void GuiControl::onRemove()
{
    // Sleeping has to come first, since onSleep gives back the load counts through the profile
    // pointers that the loop below clears.
    if (mAwake)
        putToSleep();
    callOnRemove();
    // Going through the addresses of the two members lets the loop null the real slots, not
    // copies. This gives back the use count and the deletion notice that swapProfile took.
    for (GuiControlProfile** slot : {&mProfile, &mTooltipProfile})
    {
        if (*slot)
        {
            (*slot)->decUseCount();
            cancelDeletionNotice(*slot);
            *slot = nullptr;
        }
    }
    clearFirstResponder();
    Parent::onRemove();
}

void GuiControl::onGroupRemove()
{
    // The focus recorded for this subtree is cleared first. Without such a record, the canvas may
    // still hold a focus that is this control or lies below it, and that one must not outlive the
    // removal.
    if (GuiControl* responder = mFirstResponder.getPointer())
        responder->clearFirstResponder();
    else if (GuiCanvas* root = getRoot())
    {
        GuiControl* focus = root->getFirstResponder();
        if (focus && (focus == this || focus->isChildOfGroup(this)))
            focus->clearFirstResponder();
    }
    // After a removal through removeObject the control is normally asleep already; this covers a
    // control that leaves its group while still awake.
    if (mAwake)
        putToSleep();
}

void GuiControl::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // The bounds are clamped whichever field was written, as the slot name is not examined. The
    // limit is 1 << 24, or 16777216, in either direction. This stores the values directly and does
    // not call resize, so no resize notification is sent.
    mBounds.point = clampedCoordinates(mBounds.point);
    mBounds.extent = clampedCoordinates(mBounds.extent);
}

void GuiControl::inspectPostApply()
{
    if (!mAwake || dynamic_cast<GuiCanvas*>(static_cast<SimObject*>(this)))
        return;
    const bool container = mIsContainer;
    // Calling onSleep and onWake directly restarts this control alone; putToSleep and awaken would
    // take the children through the cycle too. The container flag is saved around it because
    // derived versions of these virtual methods may change it.
    onSleep();
    (void)onWake();
    mIsContainer = container;
}

void GuiControl::onDeleteNotify(SimObject* object)
{
    // The two slots are tested independently, because one profile object may serve as both the
    // main and the tooltip profile.
    if (object == mProfile)
        replaceDeletedProfile(mProfile);
    // The tooltip profile also falls back to the default profile, not to the
    // default tooltip profile.
    if (object == mTooltipProfile)
        replaceDeletedProfile(mTooltipProfile);
    Parent::onDeleteNotify(object);
}

void GuiControl::awaken()
{
    if (mAwake)
        return;
    // Children wake before their parent, and hidden ones are left asleep until setVisible wakes
    // them. The size is read again on each pass because wake callbacks run script that can change
    // the list.
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (child && child->mVisible && !child->mAwake)
            child->awaken();
    }
    // The second test is needed because a child's wake callback may have woken this control in the
    // meantime.
    if (mAwake)
        return;
    if (!onWake())
    {
        Con::errorLine("GuiControl::awaken: failed onWake for obj: %i:%s (%s)", static_cast<int>(getId()),
                       getClassName(), getName() ? getName().c_str() : "");
        mAwake = false;
    }
}

void GuiControl::putToSleep()
{
    if (!mAwake)
        return;
    // Hidden children are included here, unlike in awaken: a child hidden while awake stays awake
    // until this point.
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (child && child->mAwake)
            child->putToSleep();
    }
    // A child's sleep callback may already have put this control to sleep; the test avoids running
    // a derived onSleep a second time.
    if (mAwake)
        onSleep();
}

bool GuiControl::onWake()
{
    if (mAwake)
        return true;
    // Nothing can be drawn or hit without a look; such a control waits
    // asleep until it gets a profile again.
    if (!mProfile || !mTooltipProfile)
        return false;
    // Forgetting the cached table makes the next getLangTable resolve the name again, so a table
    // registered since the last wake can be found.
    mLangTableId = 0;
    // The flag is set before callOnWake, so a script that tries to wake the control from its
    // handler finds it awake and the load counts are not taken twice.
    mAwake = true;
    // A dialog's layer is set by the canvas that shows it.
    if (GuiControl* parent = getParent(); parent && !dynamic_cast<GuiCanvas*>(parent))
        mLayer = parent->mLayer;
    // A remembered focus is kept across sleep and wake. The search runs when there is none, or
    // when the weak reference has lost its control.
    if (!mFirstResponder)
        mFirstResponder = findFirstTabStop();
    // These two counts are the ones onSleep gives back. Any new early return must come before
    // them, or the pair would no longer balance.
    mProfile->incLoadCount();
    mTooltipProfile->incLoadCount();
    callOnWake();
    return true;
}

void GuiControl::onSleep()
{
    if (!mAwake)
        return;
    // Focus and mouse lock are given up while the control is still awake and linked to its canvas.
    // The load counts go after callOnSleep, so the handler still runs with the profiles loaded.
    clearFirstResponder();
    if (GuiCanvas* root = getRoot())
        root->unlockMouse(this);
    callOnSleep();
    if (mProfile)
        mProfile->decLoadCount();
    if (mTooltipProfile)
        mTooltipProfile->decLoadCount();
    mAwake = false;
}

// ---- Profiles -------------------------------------------------------------------

void GuiControl::swapProfile(GuiControlProfile*& slot, GuiControlProfile* profile)
{
    // A null profile is ignored, not treated as clearing the slot; replaceDeletedProfile is the
    // place that empties one. Assigning the current profile again leaves the counts alone and
    // causes no re-wake.
    if (!profile || profile == slot)
        return;
    GuiControlProfile* previous = slot;
    if (previous)
    {
        previous->decUseCount();
        if (mAwake)
            previous->decLoadCount();
        cancelDeletionNotice(previous);
    }
    slot = profile;
    profile->incUseCount();
    // The load count is moved by hand because the sleep below releases from the new profile, not
    // the old one. Going from P to Q while awake, P loses one; Q goes +1 here, -1 in putToSleep
    // and +1 in awaken, ending with one.
    if (mAwake)
        profile->incLoadCount();
    notifyOnDeletionOf(profile);
    // The sleep and wake cycle lets this control and its awake children take up resources again.
    // It is skipped for a first assignment, for a sleeping control and during simulation shutdown.
    if (mAwake && previous && !Sim::isShuttingDown())
    {
        putToSleep();
        awaken();
    }
}

void GuiControl::assignProfile(GuiControlProfile* profile)
{
    swapProfile(mProfile, profile);
}

void GuiControl::assignTooltipProfile(GuiControlProfile* profile)
{
    swapProfile(mTooltipProfile, profile);
}

void GuiControl::replaceDeletedProfile(GuiControlProfile*& slot)
{
    auto* fallback = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile"));
    // When the default profile is itself the one being deleted, the lookup may still return it;
    // replacing it with itself would achieve nothing, so that case takes the path below.
    if (fallback && fallback != slot)
    {
        swapProfile(slot, fallback);
        return;
    }
    // No replacement: the deleted profile's counts die with it. An awake
    // control stops holding anything and sleeps, since it cannot be drawn.
    GuiControlProfile* deleted = slot;
    if (mAwake)
        putToSleep();
    // Sleeping runs script callbacks that may assign another profile. The slot is a reference to
    // the member, so comparing it with the saved pointer keeps such a new profile from being
    // wiped.
    if (deleted == slot)
        slot = nullptr;
}

void GuiControl::acquireDefaultStateBlock()
{
    // Repeated calls are cheap once the block exists. Without a graphics device the reference
    // stays empty, and a later getDefaultStateBlock tries again.
    if (mDefaultGuiSB || !GFXDevice::get())
        return;
    GFXStateBlockSpec spec;
    spec.cullDefined = true;
    // With culling off, quads are drawn whatever their winding, and with depth testing off,
    // overlap is decided by drawing order alone, so later children cover earlier ones.
    spec.cullMode = GFXCullNone;
    spec.zDefined = true;
    spec.zEnable = false;
    mDefaultGuiSB = GFXDevice::get()->acquireStateBlock(spec);
}

GFXStateBlock* GuiControl::getDefaultStateBlock()
{
    acquireDefaultStateBlock();
    // The result is still null if no graphics device exists yet.
    return mDefaultGuiSB.getPointer();
}

// ---- Visibility and activity ---------------------------------------------------

void GuiControl::setVisible(bool visible)
{
    // There is no early return for an unchanged value, so a repeated call marks the area and
    // raises the callback again.
    mVisible = visible;
    invalidate();
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            child->clearFirstResponder();
    if (GuiControl* parent = getParent())
    {
        // The parent is told through the resize notification, since showing or hiding a child can
        // change a layout as a new size would.
        parent->onChildResized(this);
        // A control shown under a visible, awake parent is woken here because awaken passed over
        // it while it was hidden. Hiding does not put it to sleep; it merely stops being visible.
        if (parent->mVisible && parent->mAwake && mVisible && !mAwake)
            awaken();
    }
    if (getNamespace())
        callOnVisible(visible);
}

void GuiControl::setActive(bool active)
{
    // An unchanged state stops here and does not reach the children, so a child whose state
    // differs from its parent's keeps it.
    if (active == mActive)
        return;
    mActive = active;
    if (!active)
        clearFirstResponder();
    if (mVisible && mAwake)
        invalidate();
    if (getNamespace())
        callOnActive(active);
    // The state is pushed down and individual child settings are not remembered. With an active
    // parent and an inactive child, switching the parent off and on again leaves the child active
    // as well.
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            child->setActive(active);
}

// ---- Localisation ----------------------------------------------------------------

LangTable* GuiControl::getLangTable()
{
    // The walk goes from this control to its ancestors, passing those that name no table. The
    // first control that names one decides the result, even when its table cannot be found.
    for (GuiControl* control = this; control; control = control->getParent())
    {
        if (control->mLangTableId != 0)
        {
            // The cached id is checked at each use, as the table may have been deleted since. A
            // stale id is cleared and the name resolved afresh.
            if (auto* cached = dynamic_cast<LangTable*>(Sim::lookupObjectById(control->mLangTableId)))
                return cached;
            control->mLangTableId = 0;
        }
        const char* mod = control->mLangTableName ? control->mLangTableName.c_str() : "";
        if (!*mod)
            continue;
        // Every run of characters other than letters and digits becomes one
        // '_', so the name is always a plain global variable.
        std::string name = "I18N::";
        bool inRun = false;
        // For example, "core/ui--text" becomes "I18N::core_ui_text": the slash gives one
        // underscore and the two dashes share one. The finished name, prefix included, stops at
        // 255 characters.
        for (const char* c = mod; *c && name.size() < 255; ++c)
        {
            // The cast is required because isalnum is undefined for negative values, which bytes
            // above 127 would be where char is signed.
            if (std::isalnum(static_cast<unsigned char>(*c)))
            {
                name += *c;
                inRun = false;
            }
            else if (!inRun)
            {
                name += '_';
                inRun = true;
            }
        }
        // An unset variable reads as 0, which the test below treats as no table, like a negative
        // id or the id of some other kind of object.
        const std::int32_t id = Con::getVariableInt(name.c_str(), 0);
        auto* table =
            id > 0 ? dynamic_cast<LangTable*>(Sim::lookupObjectById(static_cast<SimObjectId>(id))) : nullptr;
        // The id is cached on the control that named the table, so all descendants that reach it
        // share the lookup. A failed lookup stores 0 and is tried again next time.
        control->mLangTableId = table ? table->getId() : 0;
        return table;
    }
    return nullptr;
}

const char* GuiControl::getLangString(std::uint32_t id)
{
    LangTable* table = getLangTable();
    return table ? table->lookupText(id) : nullptr;
}

// ---- Script callbacks -----------------------------------------------------------

void GuiControl::raiseScriptCallback(const char* name, std::initializer_list<const char*> args)
{
    // Checking for the method first makes an undefined callback a quiet no-op. It also keeps
    // callbacks from running before registration.
    if (!isProperlyAdded() || !getNamespace() || !isMethod(name))
        return;
    constexpr std::size_t kMaxArgs = 6;
    // The values live in local cells and argv refers to them, so both must last until execute
    // returns. The two extra places hold the method name and this control's id.
    ScriptValue cells[kMaxArgs + 2];
    ScriptValueRef argv[kMaxArgs + 2];
    std::int32_t argc = 0;
    cells[argc].setText(name);
    argv[argc] = &cells[argc];
    ++argc;
    cells[argc].setText(getIdString());
    argv[argc] = &cells[argc];
    ++argc;
    for (const char* arg : args)
    {
        // A call with arguments "3" and "4" ends with argc 4. At most six arguments fit; a seventh
        // and later ones are dropped without a message.
        if (argc == static_cast<std::int32_t>(kMaxArgs + 2))
            break;
        cells[argc].setText(arg);
        argv[argc] = &cells[argc];
        ++argc;
    }
    (void)Con::execute(this, argc, argv, false);
}

// ---- Fields -------------------------------------------------------------------------

namespace
{
bool guiFieldIsTrue(const char* data)
{
    // Accepts "true" in any letter case or text that starts with a non-zero number, such as "1" or
    // "0.5". Null, "0" and words like "yes" count as false, since atof gives 0 for text without a
    // number.
    return data && (strcasecmp(data, "true") == 0 || std::atof(data) != 0.0);
}

GuiControlProfile* guiLookupProfile(const char* data)
{
    // An object that exists but is not a profile gives null, just as a missing one does.
    return data ? dynamic_cast<GuiControlProfile*>(Sim::lookupObject(data)) : nullptr;
}
} // namespace

String GuiControl::describeDeclaration() const
{
    // A control made without a source file, or with an empty one, is shown as coming from
    // "<input>". A typical result reads "menu.gui (12): OkButton".
    const char* file = getFilename().isNull() || !getFilename()[0] ? "<input>" : getFilename().c_str();
    const char* name = getName() && getName()[0] ? getName() : "an unnamed control";
    return String::format("%s (%d): %s", file, getDeclarationLine(), name);
}

// A name that is no profile leaves the control with the one it has.
bool GuiControl::setProfileField(void* object, const char*, const char* data)
{
    if (GuiControlProfile* profile = guiLookupProfile(data))
        static_cast<GuiControl*>(object)->assignProfile(profile);
    return false;
}

bool GuiControl::setTooltipProfileField(void* object, const char*, const char* data)
{
    if (GuiControlProfile* profile = guiLookupProfile(data))
        static_cast<GuiControl*>(object)->assignTooltipProfile(profile);
    return false;
}

bool GuiControl::setVisibleField(void* object, const char*, const char* data)
{
    // Going through setVisible makes a field write mark the area for redraw, wake the control
    // where needed and raise the script callback.
    static_cast<GuiControl*>(object)->setVisible(guiFieldIsTrue(data));
    return false;
}

bool GuiControl::setActiveField(void* object, const char*, const char* data)
{
    // Setting the field goes through setActive, so it reaches the children too when the value
    // changes.
    static_cast<GuiControl*>(object)->setActive(guiFieldIsTrue(data));
    return false;
}

void GuiControl::registerFields()
{
    using C = GuiControl;
    const std::int32_t profileType = ConcreteClassRep<GuiControlProfile>::getTypeId();

    beginFieldGroup("Layout");
    // Position and extent are two halves of mBounds, so each offset is that of the rectangle plus
    // that of the member inside it. onStaticModified clamps the values after a write.
    addTypedField("position", TypePoint2I, fieldOffset(&C::mBounds) + fieldOffset(&RectI::point),
                  "The position relative to the parent control.");
    addTypedField("extent", TypePoint2I, fieldOffset(&C::mBounds) + fieldOffset(&RectI::extent),
                  "The width and height of the control.");
    addTypedField("minExtent", TypePoint2I, fieldOffset(&C::mMinExtent),
                  "The minimum width and height of the control. The control will not be resized smaller than "
                  "this.");
    addTypedField("horizSizing", TypeGuiHorizontalSizing, fieldOffset(&C::mHorizSizing),
                  "The horizontal resizing behavior.");
    addTypedField("vertSizing", TypeGuiVerticalSizing, fieldOffset(&C::mVertSizing),
                  "The vertical resizing behavior.");
    endFieldGroup("Layout");

    beginFieldGroup("Control");
    // The profile needs its own setter because storing the bare pointer would bypass the use
    // count, load count and deletion notice that swapProfile keeps in step.
    addGuardedField("profile", profileType, fieldOffset(&C::mProfile), &C::setProfileField, nullptr,
                    "The control profile that determines fill styles, font settings, etc.");
    addGuardedField("visible", TypeBool, fieldOffset(&C::mVisible), &C::setVisibleField, nullptr,
                    "Whether the control is visible or hidden.");
    addGuardedField("active", TypeBool, fieldOffset(&C::mActive), &C::setActiveField, nullptr,
                    "Whether the control is enabled for user interaction.");
    markFieldDeprecated("modal");
    markFieldDeprecated("setFirstResponder");
    addTypedField("variable", TypeString, fieldOffset(&C::mConsoleVariable),
                  "Name of the variable to which the value of this control will be synchronized.");
    addTypedField("command", TypeCommand, fieldOffset(&C::mConsoleCommand),
                  "Command to execute on the primary action of the control.\n\n"
                  "@note Within this code snippet, the control on which the command is executed is bound to "
                  "the global variable $ThisControl.");
    addTypedField("altCommand", TypeCommand, fieldOffset(&C::mAltConsoleCommand),
                  "Command to execute on the secondary action of the control.\n\n"
                  "@note Within this code snippet, the control on which the command is executed is bound to "
                  "the global variable $ThisControl.");
    addTypedField(
        "disableAccelerators", TypeBool, fieldOffset(&C::mDisableAccelerators),
        "If true, the previously-pushed control's accelerator keys will be used instead of its own.");
    addTypedField("accelerator", TypeString, fieldOffset(&C::mAcceleratorKey),
                  "Key combination that triggers the control's primary action when the control is on the "
                  "canvas.");
    endFieldGroup("Control");

    beginFieldGroup("ToolTip");
    addGuardedField("tooltipProfile", profileType, fieldOffset(&C::mTooltipProfile),
                    &C::setTooltipProfileField, nullptr,
                    "Control profile to use when rendering tooltips for this control.");
    addTypedField("tooltip", TypeRealString, fieldOffset(&C::mTooltip),
                  "String to show in tooltip for this control.");
    addTypedField("hovertime", TypeS32, fieldOffset(&C::mTipHoverTime),
                  "Time for mouse to hover over control until tooltip is shown (in milliseconds).");
    endFieldGroup("ToolTip");

    beginFieldGroup("Editing");
    addTypedField("isContainer", TypeBool, fieldOffset(&C::mIsContainer),
                  "If true, the control may contain child controls.");
    endFieldGroup("Editing");

    beginFieldGroup("Localization");
    addTypedField("langTableMod", TypeString, fieldOffset(&C::mLangTableName),
                  "Name of string table to use for lookup of internationalized text.");
    endFieldGroup("Localization");

    beginFieldGroup("Ignore Event Masks");
    static constexpr struct
    {
        const char* name;
        std::uint32_t bit;
    } kIgnoreFields[] = {
        {"ihMouseDown", IgnoreMouseDown},
        {"ihMouseUp", IgnoreMouseUp},
        {"ihMouseDragged", IgnoreMouseDragged},
        {"ihRightMouseDown", IgnoreRightMouseDown},
        {"ihRightMouseUp", IgnoreRightMouseUp},
        {"ihRightMouseDragged", IgnoreRightMouseDragged},
        {"ihMiddleMouseDown", IgnoreMiddleMouseDown},
        {"ihMiddleMouseUp", IgnoreMiddleMouseUp},
        {"ihMiddleMouseDragged", IgnoreMiddleMouseDragged},
        {"ihWheelUp", IgnoreWheelUp},
        {"ihWheelDown", IgnoreWheelDown},
        {"ihMouseMove", IgnoreMouseMove},
    };
    // All these fields share mIgnoreMask and differ in the bit passed along. Setting ihMouseDown
    // (2) and ihWheelUp (1024) gives a mask of 1026.
    for (const auto& field : kIgnoreFields)
        addTypedField(field.name, TypeFlag, fieldOffset(&C::mIgnoreMask), "Ignore this input event.",
                      field.bit);
    endFieldGroup("Ignore Event Masks");

    Parent::registerFields();
}
