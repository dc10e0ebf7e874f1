// GuiControl's face to the script engine: its type record, "$ThisControl",
// the callbacks with their native hooks, the creation argument, the script
// methods, the engine exports and the text form written into GUI files.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/compiler/scriptText.h"
#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "console/library/engineDoc.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "console/sim/simObjectTextForm.h"
#include "core/stream/stream.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"

// The record is built on the first call and the same pointer is returned from then on. Asking
// SimGroup for its type as an argument makes sure the parent's record exists before this one.
const EngineTypeInfo* GuiControl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiControl, _Private::_ConcreteClassBase<GuiControl>>>
        sType("GuiControl", &EngineExportScope::root(),
              "Base class for GUI controls. Can also be used as a generic container.",
              SimGroup::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiControl::getType() const
{
    return staticGetType();
}

// The script variable is bound to the address of smThisControl, so a script reads whatever control
// the pointer holds at that moment.
void GuiControl::consoleInit()
{
    Con::addVariable("$ThisControl", ConcreteClassRep<GuiControl>::getTypeId(), &smThisControl,
                     "The control for which a command is currently being evaluated.  Only set during "
                     "'command' and altCommand callbacks to the control for which the command or altCommand "
                     "is invoked.\n@ingroup GuiCore");
}

// ---- Control references ----------------------------------------------------------

GuiControl* GuiControlRef::resolve()
{
    // A control found earlier is returned without another lookup. A null here means that nothing
    // was found yet or that the reference was reset, and both lead to a new search.
    if (GuiControl* cached = control.getPointer())
        return cached;
    GuiControl* found = nullptr;
    // A nonzero id wins over the name, and there is no fallback to the name if that id finds
    // nothing. An object that exists but is not a GuiControl counts as not found.
    if (id != 0)
        found = dynamic_cast<GuiControl*>(Sim::lookupObjectById(id));
    else if (!name.isNull() && *name.c_str())
        found = dynamic_cast<GuiControl*>(Sim::lookupObject(name.c_str()));
    // Stored even when null. That does no harm, since a null cache is not taken as an answer and
    // the next call searches again, so a control created later is still found.
    control = found;
    return found;
}

// Holds the type's number. The constructor of GuiControlRefType hands its address to the base
// class, so it has to be a variable that lives as long as the program.
std::int32_t TypeGuiControlRef = -1;

namespace
{
// A field type that keeps a control by name and looks it up only when it is used. A field may
// therefore name a control that does not exist yet, for example one that stands further down in
// the same GUI file.
class GuiControlRefType : public ConsoleBaseType
{
public:
    GuiControlRefType() : ConsoleBaseType(sizeof(GuiControlRef), &TypeGuiControlRef, "TypeGuiControlRef") {}

    // Stores the name without looking it up, so an unknown name raises no error here.
    void setData(void* dest, std::int32_t argc, const char** argv, const EnumTable*, std::uint32_t) override
    {
        // With any other number of values the reference keeps what it had.
        if (argc != 1)
        {
            Con::errorLine("Cannot set multiple args to a single ConsoleObject*.");
            return;
        }
        auto& ref = *static_cast<GuiControlRef*>(dest);
        // All three members must change together. resolve prefers the cached control, then the id,
        // then the name, so an old control or id left in place would hide the new name. A null
        // value is stored as the empty name, which resolves to nothing.
        ref.name = StringTable::get().insert(argv[0] ? argv[0] : "");
        ref.id = 0;
        ref.control = nullptr;
    }
    const char* getData(const void* src, const EnumTable*, std::uint32_t) override
    {
        // Reading resolves, as every other use of the reference does.
        auto& ref = *static_cast<GuiControlRef*>(const_cast<void*>(src));
        // A control that is found is reported by its current name, or by its id when it has none.
        // One that is not found yields the name as it was set, so reading the field and writing it
        // back does not lose a reference that cannot be resolved yet.
        if (const GuiControl* found = ref.resolve())
            return found->getName().isNull() ? found->getIdString() : found->getName().c_str();
        return ref.name.isNull() ? "" : ref.name.c_str();
    }
    const char* typeClassName() override { return "GuiControl"; }
    // Values made here must be given back to deleteNativeValue, which deletes them as the same
    // type.
    void* newNativeValue() override { return new GuiControlRef(); }
    void deleteNativeValue(void* value) override { delete static_cast<GuiControlRef*>(value); }
};

// The single instance of the type, built during static initialisation.
GuiControlRefType gTypeGuiControlRef;
} // namespace

// ---- Callbacks --------------------------------------------------------------------

String callbackArgText(const Point2I& point)
{
    // Two decimal numbers with one blank between them, such as "12 40". guiScriptPoint returns
    // points in the same form, and guiScriptSetExtent reads it.
    return String::format("%d %d", point.x, point.y);
}

// Each declaration in this list provides an object such as GuiControl_onAdd_callback, which the
// matching callOn method below raises. A new callback needs both halves, and the signature text
// has to be kept in step by hand because it is only a string.
ENGINE_CALLBACK(GuiControl, onAdd, void, "void onAdd()",
                "Called when the control object is registered with the system after the control has been "
                "created.");
ENGINE_CALLBACK(GuiControl, onRemove, void, "void onRemove()",
                "Called when the control object is removed from the system before it is deleted.");
ENGINE_CALLBACK(GuiControl, onWake, void, "void onWake()", "Called when the control is woken up.");
ENGINE_CALLBACK(GuiControl, onSleep, void, "void onSleep()", "Called when the control is put to sleep.");
ENGINE_CALLBACK(GuiControl, onLoseFirstResponder, void, "void onLoseFirstResponder()",
                "Called when the control loses first responder status on the GuiCanvas.");
ENGINE_CALLBACK(GuiControl, onGainFirstResponder, void, "void onGainFirstResponder()",
                "Called when the control gains first responder status on the GuiCanvas.");
ENGINE_CALLBACK(GuiControl, onAction, void, "void onAction()",
                "Called when the control's associated action is triggered and no 'command' is defined for "
                "the control.");
// The type after the description is that of the script argument. It has to agree with the
// signature text and with what callOnVisible passes to raise.
ENGINE_CALLBACK(GuiControl, onVisible, void, "void onVisible( bool state )",
                "Called when the control changes its visibility state, i.e. when going from visible to "
                "invisible or vice versa.",
                bool);
ENGINE_CALLBACK(GuiControl, onActive, void, "void onActive( bool state )",
                "Called when the control changes its activeness state, i.e. when going from active to "
                "inactive or vice versa.",
                bool);
ENGINE_CALLBACK(GuiControl, onDialogPush, void, "void onDialogPush()",
                "Called when the control is pushed as a dialog onto the canvas.");
ENGINE_CALLBACK(GuiControl, onDialogPop, void, "void onDialogPop()",
                "Called when the control is removed as a dialog from the canvas.");
// The four drag callbacks share one argument list, the control first and the point second.
// callOnControlDragEnter and its three siblings pass them in that order.
ENGINE_CALLBACK(GuiControl, onControlDragEnter, void,
                "void onControlDragEnter( GuiControl* control, const Point2I& dropPoint )",
                "Called when a drag&drop operation through GuiDragAndDropControl has entered the control.  "
                "This is only called for topmost visible controls as the GuiDragAndDropControl moves over "
                "them.",
                GuiControl*, Point2I);
ENGINE_CALLBACK(GuiControl, onControlDragExit, void,
                "void onControlDragExit( GuiControl* control, const Point2I& dropPoint )",
                "Called when a drag&drop operation through GuiDragAndDropControl has exited the control and "
                "moved over a different control.  This is only called for topmost visible controls as the "
                "GuiDragAndDropControl moves off of them.",
                GuiControl*, Point2I);
ENGINE_CALLBACK(
    GuiControl, onControlDragged, void,
    "void onControlDragged( GuiControl* control, const Point2I& dropPoint )",
    "Called when a drag&drop operation through GuiDragAndDropControl is moving across the control "
    "after it has entered it.  This is only called for topmost visible controls as the "
    "GuiDragAndDropControl moves across them.",
    GuiControl*, Point2I);
ENGINE_CALLBACK(
    GuiControl, onControlDropped, void,
    "void onControlDropped( GuiControl* control, const Point2I& dropPoint )",
    "Called when a drag&drop operation through GuiDragAndDropControl has completed and is dropping "
    "its payload onto the control.  This is only called for topmost visible controls as the "
    "GuiDragAndDropControl drops its payload on them.",
    GuiControl*, Point2I);

// This and the methods after it are the native way to raise the script callbacks. The control
// itself always goes first, as the object on which the script method is called; whatever follows
// becomes the script's arguments.
void GuiControl::callOnAdd()
{
    GuiControl_onAdd_callback.raise(this);
}

void GuiControl::callOnRemove()
{
    GuiControl_onRemove_callback.raise(this);
}

void GuiControl::callOnWake()
{
    GuiControl_onWake_callback.raise(this);
}

void GuiControl::callOnSleep()
{
    GuiControl_onSleep_callback.raise(this);
}

void GuiControl::callOnLoseFirstResponder()
{
    GuiControl_onLoseFirstResponder_callback.raise(this);
}

void GuiControl::callOnGainFirstResponder()
{
    GuiControl_onGainFirstResponder_callback.raise(this);
}

// Raises the callback without looking at the control's command. The rule in its description, that
// it applies only when no command is defined, is up to the caller.
void GuiControl::callOnAction()
{
    GuiControl_onAction_callback.raise(this);
}

// The caller passes the state the script is to see; it is not read from the control here, so it
// must match the change being reported.
void GuiControl::callOnVisible(bool visible)
{
    GuiControl_onVisible_callback.raise(this, visible);
}

// As with callOnVisible, the state comes from the caller and not from the control.
void GuiControl::callOnActive(bool active)
{
    GuiControl_onActive_callback.raise(this, active);
}

void GuiControl::callOnDialogPush()
{
    GuiControl_onDialogPush_callback.raise(this);
}

void GuiControl::callOnDialogPop()
{
    GuiControl_onDialogPop_callback.raise(this);
}

// The receiver is the control on which the script method runs, and the parameter control is only
// its first argument. The point is passed on as it comes, with no conversion between local and
// global coordinates, which holds for the three methods after this one too.
void GuiControl::callOnControlDragEnter(GuiControl* control, const Point2I& dropPoint)
{
    GuiControl_onControlDragEnter_callback.raise(this, control, dropPoint);
}

void GuiControl::callOnControlDragExit(GuiControl* control, const Point2I& dropPoint)
{
    GuiControl_onControlDragExit_callback.raise(this, control, dropPoint);
}

void GuiControl::callOnControlDragged(GuiControl* control, const Point2I& dropPoint)
{
    GuiControl_onControlDragged_callback.raise(this, control, dropPoint);
}

void GuiControl::callOnControlDropped(GuiControl* control, const Point2I& dropPoint)
{
    GuiControl_onControlDropped_callback.raise(this, control, dropPoint);
}

// ---- Creation argument ----------------------------------------------------------

bool GuiControl::processArguments(std::int32_t argc, const char** argv)
{
    // The argument is optional. With none, or with more than one, creation goes on and mAddGroup
    // stays as it was.
    if (argc != 1)
        return true;
    // The argument is the internal name of a group inside GuiGroup. A null argument is taken as
    // the empty name.
    const InternedString internalName = StringTable::get().insert(argv[0] ? argv[0] : "");
    auto* guiGroup = dynamic_cast<SimGroup*>(Sim::lookupObject("GuiGroup"));
    if (guiGroup)
    {
        // Only the direct members of GuiGroup are searched. The first group with this internal
        // name is reused, so controls created with the same argument share one group.
        for (std::uint32_t i = 0; i < guiGroup->size(); ++i)
        {
            auto* group = dynamic_cast<SimGroup*>(guiGroup->at(i));
            if (group && group->getInternalName() == internalName)
            {
                mAddGroup = group;
                return true;
            }
        }
    }
    auto* group = new SimGroup();
    // A group that could not be registered belongs to nobody else yet, so it is deleted here, and
    // false reports the failure to the caller.
    if (!group->addToSim())
    {
        delete group;
        return false;
    }
    group->setInternalName(internalName.c_str());
    // When GuiGroup does not exist the new group is still made and remembered, only without a
    // parent group.
    if (guiGroup)
        guiGroup->addObject(group);
    // Only remembers the group. The control is not added to it here; write later reads the group's
    // internal name from this pointer.
    mAddGroup = group;
    return true;
}

// ---- Text persistence --------------------------------------------------------------

bool GuiControl::isSaveable() const
{
    // One ancestor that must not be saved is enough to keep out everything below it, whatever the
    // control's own setting says.
    for (const GuiControl* control = this; control; control = control->getParent())
        if (!control->getCanSave())
            return false;
    return true;
}

// Writes the control as script code that creates it again, with the group name as creation
// argument. That form needs both a usable group name and a usable control name; in all other cases
// the parent class writes the control. Children are written by their own write, with the same
// flags.
void GuiControl::write(Stream& stream, std::uint32_t tabStop, std::uint32_t flags)
{
    // The top bit of the flags. When a caller sets it, only the control's own save setting is
    // checked; otherwise isSaveable asks all ancestors too. WriteEvenIfSaveDisabled skips both
    // checks.
    constexpr std::uint32_t OwnMarkOnly = 1u << 31;
    if (!(flags & SimObjectText::WriteEvenIfSaveDisabled))
    {
        if ((flags & OwnMarkOnly) ? !getCanSave() : !isSaveable())
            return;
    }

    // A control without a group gets a null name, which the next test sorts out together with the
    // empty name and the text "null".
    const InternedString groupName = mAddGroup ? mAddGroup->getInternalName() : InternedString();
    const bool namedGroup =
        !groupName.isNull() && *groupName.c_str() && strcmp(groupName.c_str(), "null") != 0;
    // A name that is not a plain script name would end up as script code in
    // the file; such a control takes the plain form, which leaves it out.
    const bool named = !getName().isNull() && Con::isScriptName(getName().c_str());
    if (!namedGroup || !named || (flags & SimObjectText::WriteWithoutNames))
    {
        Parent::write(stream, tabStop, flags);
        return;
    }

    // Keeps the group locked while its children are walked and written. Each way out from here on
    // has to unlock it, which is why unlock stands both in the branch below and at the end.
    lock();
    // An unselected control leaves out its own lines but still asks its children, since a selected
    // one may lie deeper. They get the same tabStop, not one more, because no block has been
    // opened around them.
    if ((flags & SimObjectText::WriteSelectedOnly) && !isSelected())
    {
        for (std::uint32_t i = 0; i < size(); ++i)
            at(i)->write(stream, tabStop, flags);
        unlock();
        return;
    }
    // Three blanks for each level, so a control two levels down starts after six.
    const String indent(std::string(tabStop * 3, ' ').c_str());
    // At most 1023 bytes of the group name are written; a longer one is cut there.
    const String group(groupName.c_str(), static_cast<std::uint32_t>(
                                              std::min<std::size_t>(std::strlen(groupName.c_str()), 1023)));
    // The group's internal name goes in quotes: it is any text, and one with
    // a blank or a bracket in it would leave a file that no longer executes.
    const String header = String::format("%snew %s(%s,%s) {\r\n", indent.c_str(), getClassName(),
                                         getName().c_str(), Con::quoteScriptString(group.c_str()).c_str());
    // For a control Panel in group Menu at level 1 the line reads: three blanks, then new
    // GuiControl(Panel,"Menu") {. When the file is executed, the quoted name is the one argument
    // that processArguments receives.
    stream.write(header.length(), header.c_str());
    writeFieldLines(stream, tabStop + 1);
    // The blank line separates the fields from the children, so a control without children goes
    // straight to its closing bracket.
    if (size())
    {
        stream.write(2, "\r\n");
        for (std::uint32_t i = 0; i < size(); ++i)
            at(i)->write(stream, tabStop + 1, flags);
    }
    const String closing = indent + "};\r\n";
    stream.write(closing.length(), closing.c_str());
    unlock();
}

// ---- Script methods ------------------------------------------------------------------

namespace
{
// Gives null for an object that is not a GuiControl. Every function below tests for that and then
// does nothing, or returns an empty text, false or zero.
GuiControl* guiScriptSelf(SimObject* object)
{
    return dynamic_cast<GuiControl*>(object);
}

// The script functions here read their own arguments from index 2 on, so the first argument is
// argv[2]. A missing one gives 0, as does text that does not start with a number; "12.7" gives 12,
// since strtol stops at the point.
std::int32_t guiScriptInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? static_cast<std::int32_t>(std::strtol(argv[i].getText(), nullptr, 10)) : 0;
}

// A missing argument becomes the empty text, so the caller never has to test for null on that
// account.
const char* guiScriptText(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getText() : "";
}

// The fallback applies only when the argument is missing. One that is given is always converted,
// even if it is empty.
bool guiScriptBool(std::int32_t argc, ScriptValueRef* argv, std::int32_t i, bool fallback)
{
    return i < argc ? argv[i].getBool() : fallback;
}

// Gives null for a missing argument, an unknown object and an object of another class alike, so
// callers need a single test.
GuiControl* guiScriptControlArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? dynamic_cast<GuiControl*>(Sim::lookupObject(argv[i].getText())) : nullptr;
}

// The formatted String is a temporary that ends with this function. Its text therefore goes
// through storeScriptResult, and a pointer into the String itself must not be returned.
const char* guiScriptPoint(const Point2I& point)
{
    return EngineAPI::storeScriptResult(String::format("%d %d", point.x, point.y));
}

// Objects are returned to the script as their id, even when they have a name. No object gives the
// empty text.
const char* guiScriptObject(const SimObject* object)
{
    return object ? EngineAPI::objectIdText(object) : "";
}

const char* guiScriptFindHitControl(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    if (!self)
        return "";
    return guiScriptObject(
        self->findHitControl(Point2I(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3)), -1, 0));
}

// Returns the ids of the controls found, separated by single blanks, such as "1201 1202". The four
// numbers are position and size, not two corners.
const char* guiScriptFindHitControls(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    if (!self)
        return "";
    const RectI rect(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3), guiScriptInt(argc, argv, 4),
                     guiScriptInt(argc, argv, 5));
    Vector<GuiControl*> hits;
    if (!self->findHitControls(rect, hits, 0, -1, 0))
        return "";
    // The search can report the control it started from. If that is the only hit, no child was
    // found and the result is empty; together with other hits the control stays in the list.
    if (hits.size() == 1 && hits[0] == self)
        return "";
    String list;
    for (std::uint32_t i = 0; i < hits.size(); ++i)
    {
        if (i)
            list += ' ';
        list += hits[i]->getIdString();
    }
    return EngineAPI::storeScriptResult(list);
}

// False also when the argument does not name an existing control, so a script cannot tell that
// case from a control that is not a child.
bool guiScriptControlIsChild(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    GuiControl* control = guiScriptControlArg(argc, argv, 2);
    return self && control && self->controlIsChild(control);
}

bool guiScriptIsFirstResponder(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self && self->isFirstResponder();
}

void guiScriptSetFirstResponder(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->setFirstResponder();
}

const char* guiScriptGetFirstResponder(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptObject(self->getFirstResponder()) : "";
}

// The registration allows one extra argument, which is not read here; its description calls it
// ignored.
void guiScriptClearFirstResponder(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->clearFirstResponder();
}

bool guiScriptPointInControl(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    return self && self->pointInControl(Point2I(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3)));
}

bool guiScriptAbsPointInControl(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    return self && self->absPointInControl(Point2I(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3)));
}

// Both controls must exist; otherwise the call does nothing and reports nothing.
void guiScriptAddGuiControl(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    if (GuiControl* control = guiScriptControlArg(argc, argv, 2); self && control)
        self->addObject(control);
}

const char* guiScriptGetRoot(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptObject(self->getRoot()) : "";
}

const char* guiScriptGetParent(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptObject(self->getParent()) : "";
}

bool guiScriptIsMouseLocked(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self && self->isMouseLocked();
}

void guiScriptSetValue(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->setValue(guiScriptText(argc, argv, 2));
}

// A control may have no value. The null pointer then becomes the empty text, because constructing
// a String from it has to be avoided and the script expects some text.
const char* guiScriptGetValue(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    const char* value = self ? self->getValue() : nullptr;
    return value ? EngineAPI::storeScriptResult(String(value)) : "";
}

// Without an argument this passes false, unlike setActive and setVisible, where a missing argument
// means true. The registration asks for the argument, so the fallback is only a second line of
// defence.
void guiScriptMakeFirstResponder(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->makeFirstResponder(guiScriptBool(argc, argv, 2, false));
}

bool guiScriptIsActive(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self && self->isActive();
}

// Calling it with no argument activates the control, in line with the default shown in its
// description. guiScriptSetVisible does the same for visibility.
void guiScriptSetActive(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->setActive(guiScriptBool(argc, argv, 2, true));
}

bool guiScriptIsVisible(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self && self->isVisible();
}

void guiScriptSetVisible(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->setVisible(guiScriptBool(argc, argv, 2, true));
}

bool guiScriptIsAwake(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self && self->isAwake();
}

// A name that is unknown, or that belongs to something other than a GuiControlProfile, leaves the
// present profile in place. The control is never left without one by this call.
void guiScriptSetProfile(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(guiScriptText(argc, argv, 2)));
    if (self && profile)
        self->assignProfile(profile);
}

// Arguments 2 and 3 are the position, 4 and 5 the extent. The result is dropped, so a script that
// wants to know whether the minimum extent changed its request has to ask with getExtent.
void guiScriptResize(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        (void)self->resize(Point2I(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3)),
                           Point2I(guiScriptInt(argc, argv, 4), guiScriptInt(argc, argv, 5)));
}

const char* guiScriptGetPosition(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptPoint(self->getPosition()) : "";
}

// The centre is relative to the parent; guiScriptGetGlobalCenter is the counterpart that includes
// the ancestors' positions.
const char* guiScriptGetCenter(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptPoint(self->getCenter()) : "";
}

void guiScriptSetCenter(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->setCenter(Point2I(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3)));
}

const char* guiScriptGetGlobalCenter(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptPoint(self->getGlobalCenter()) : "";
}

const char* guiScriptGetGlobalPosition(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptPoint(self->getGlobalPosition()) : "";
}

// The point is meant in the root's space. setPositionGlobal takes off the ancestors' positions,
// whereas guiScriptSetPosition passes its numbers on as relative to the parent.
void guiScriptSetPositionGlobal(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->setPositionGlobal(Point2I(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3)));
}

void guiScriptSetPosition(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (GuiControl* self = guiScriptSelf(object))
        (void)self->setPosition(Point2I(guiScriptInt(argc, argv, 2), guiScriptInt(argc, argv, 3)));
}

const char* guiScriptGetExtent(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptPoint(self->getExtent()) : "";
}

// Accepts one text with both numbers or two separate arguments, so setExtent("200 50") and
// setExtent(200, 50) mean the same.
void guiScriptSetExtent(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiControl* self = guiScriptSelf(object);
    if (!self)
        return;
    const char* extOrX = guiScriptText(argc, argv, 2);
    const char* y = guiScriptText(argc, argv, 3);
    Point2I extent(0, 0);
    // An empty or missing second argument selects the single text form. Numbers that sscanf cannot
    // read stay 0, so "200" alone asks for 200 x 0. An empty first argument asks for 0 x 0,
    // whatever the second one holds.
    if (*extOrX && !*y)
        (void)std::sscanf(extOrX, "%d %d", &extent.x, &extent.y);
    else if (*extOrX)
        extent = Point2I(static_cast<std::int32_t>(std::strtol(extOrX, nullptr, 10)),
                         static_cast<std::int32_t>(std::strtol(y, nullptr, 10)));
    (void)self->setExtent(extent);
}

const char* guiScriptGetMinExtent(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? guiScriptPoint(self->getMinExtent()) : "";
}

float guiScriptGetAspect(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiControl* self = guiScriptSelf(object);
    return self ? self->getAspect() : 0.0f;
}

// Runs the same step as after an edit in the inspector, so the control takes in fields that were
// changed by script.
void guiScriptFbRefresh(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiControl* self = guiScriptSelf(object))
        self->inspectPostApply();
}

// The two numbers at the end are the smallest and largest argument count. They include the two
// entries before the script's own arguments: x and y at indexes 2 and 3 make 4. They have to
// change together with the indexes the function reads.
ConsoleConstructor gGuiFindHitControl("GuiControl", "findHitControl", guiScriptFindHitControl,
                                      "( S32 x, S32 y ) Find the topmost child control located at the given "
                                      "coordinates.",
                                      4, 4);
// Four numbers at indexes 2 to 5, hence a count of 6.
ConsoleConstructor
    gGuiFindHitControls("GuiControl", "findHitControls", guiScriptFindHitControls,
                        "( S32 x, S32 y, S32 width, S32 height ) Find all visible child controls "
                        "that intersect with the given rectangle.",
                        6, 6);
ConsoleConstructor gGuiControlIsChild("GuiControl", "controlIsChild", guiScriptControlIsChild,
                                      "( GuiControl* control ) Test whether the given control is a direct or "
                                      "indirect child to this control.",
                                      3, 3);
ConsoleConstructor gGuiIsFirstResponder("GuiControl", "isFirstResponder", guiScriptIsFirstResponder,
                                        "() Test whether the control is the current first responder.", 0, 0);
ConsoleConstructor gGuiSetFirstResponder("GuiControl", "setFirstResponder", guiScriptSetFirstResponder,
                                         "() Make this control the current first responder.", 0, 0);
ConsoleConstructor gGuiGetFirstResponder("GuiControl", "getFirstResponder", guiScriptGetFirstResponder,
                                         "() Get the first responder set on this GuiControl tree.", 0, 0);
// From 2 to 3, because the one argument may be left out.
ConsoleConstructor gGuiClearFirstResponder("GuiControl", "clearFirstResponder", guiScriptClearFirstResponder,
                                           "( bool ignored=false ) Clear this control from being the first "
                                           "responder in its hierarchy chain.",
                                           2, 3);
ConsoleConstructor
    gGuiPointInControl("GuiControl", "pointInControl", guiScriptPointInControl,
                       "( S32 x, S32 y ) Test whether the given point lies within the rectangle "
                       "of the control.",
                       4, 4);
ConsoleConstructor gGuiAbsPointInControl("GuiControl", "absPointInControl", guiScriptAbsPointInControl,
                                         "( S32 x, S32 y ) Test whether the given point lies within the "
                                         "rectangle of the control.",
                                         4, 4);
ConsoleConstructor
    gGuiAddGuiControl("GuiControl", "addGuiControl", guiScriptAddGuiControl,
                      "( GuiControl* control ) Add the given control as a child to this control.", 3, 3);
ConsoleConstructor gGuiGetRoot("GuiControl", "getRoot", guiScriptGetRoot,
                               "() Get the canvas on which the control is placed.", 0, 0);
ConsoleConstructor gGuiGetParent("GuiControl", "getParent", guiScriptGetParent,
                                 "() Get the immediate parent control of the control.", 0, 0);
ConsoleConstructor gGuiIsMouseLocked("GuiControl", "isMouseLocked", guiScriptIsMouseLocked,
                                     "() Indicates if the mouse is locked in this control.", 0, 0);
ConsoleConstructor gGuiSetValue("GuiControl", "setValue", guiScriptSetValue,
                                "( const char* value ) Set the value associated with the control.", 3, 3);
ConsoleConstructor gGuiGetValue("GuiControl", "getValue", guiScriptGetValue,
                                "() Get the value associated with the control.", 0, 0);
ConsoleConstructor gGuiMakeFirstResponder("GuiControl", "makeFirstResponder", guiScriptMakeFirstResponder,
                                          "( bool isFirst ) Make this control the first responder.", 3, 3);
ConsoleConstructor gGuiIsActive("GuiControl", "isActive", guiScriptIsActive,
                                "() Check if this control is active or not.", 0, 0);
// The lower count of 2 lets a script call it without the state, and the fallback of true in
// guiScriptSetActive then applies. The default in the description is only text and must be kept
// equal to that fallback.
ConsoleConstructor gGuiSetActive("GuiControl", "setActive", guiScriptSetActive,
                                 "( bool state=true ) Set the control as active or inactive.\n"
                                 "@param state If true, the control is active.",
                                 2, 3);
ConsoleConstructor gGuiIsVisible("GuiControl", "isVisible", guiScriptIsVisible,
                                 "() Test whether the control is currently set to be visible.", 0, 0);
ConsoleConstructor gGuiSetVisible("GuiControl", "setVisible", guiScriptSetVisible,
                                  "( bool state=true ) Set whether the control is visible or not.", 2, 3);
ConsoleConstructor gGuiIsAwake("GuiControl", "isAwake", guiScriptIsAwake,
                               "() Test whether the control is currently awake.", 0, 0);
// The argument is required here, by name or id, since the function looks the profile up as an
// object.
ConsoleConstructor gGuiSetProfile("GuiControl", "setProfile", guiScriptSetProfile,
                                  "( GuiControlProfile* profile ) Set the control profile for the control to "
                                  "use.",
                                  3, 3);
ConsoleConstructor
    gGuiResize("GuiControl", "resize", guiScriptResize,
               "( S32 x, S32 y, S32 width, S32 height ) Resize and reposition the control using "
               "the give coordinates and dimensions.  Child controls will resize according to "
               "their layout behaviors.",
               6, 6);
ConsoleConstructor gGuiGetPosition("GuiControl", "getPosition", guiScriptGetPosition,
                                   "() Get the control's current position relative to its parent.", 0, 0);
ConsoleConstructor
    gGuiGetCenter("GuiControl", "getCenter", guiScriptGetCenter,
                  "() Get the coordinate of the control's center point relative to its parent.", 0, 0);
ConsoleConstructor gGuiSetCenter("GuiControl", "setCenter", guiScriptSetCenter,
                                 "( S32 x, S32 y ) Set the control's position by its center point.", 4, 4);
ConsoleConstructor gGuiGetGlobalCenter("GuiControl", "getGlobalCenter", guiScriptGetGlobalCenter,
                                       "() Get the coordinate of the control's center point in coordinates "
                                       "relative to the root control in its control hierarchy.",
                                       0, 0);
ConsoleConstructor gGuiGetGlobalPosition("GuiControl", "getGlobalPosition", guiScriptGetGlobalPosition,
                                         "() Get the position of the control relative to the root of the "
                                         "GuiControl hierarchy it is contained in.",
                                         0, 0);
ConsoleConstructor
    gGuiSetPositionGlobal("GuiControl", "setPositionGlobal", guiScriptSetPositionGlobal,
                          "( S32 x, S32 y ) Set position of the control relative to the root of "
                          "the GuiControl hierarchy it is contained in.",
                          4, 4);
ConsoleConstructor gGuiSetPosition("GuiControl", "setPosition", guiScriptSetPosition,
                                   "( S32 x, S32 y ) Position the control in the local space of the parent "
                                   "control.",
                                   4, 4);
ConsoleConstructor gGuiGetExtent("GuiControl", "getExtent", guiScriptGetExtent,
                                 "() Get the width and height of the control.", 0, 0);
// A count of 3 is the form with one text, 4 the form with width and height. guiScriptSetExtent
// tells them apart by whether the second text is empty, not by the count.
ConsoleConstructor gGuiSetExtent("GuiControl", "setExtent", guiScriptSetExtent,
                                 "( Point2I p | int x, int y ) Set the width and height of the control.", 3,
                                 4);
// The reference documentation's two forms of setExtent: one point, or a width and a height.
ConsoleDocFragment gGuiSetExtentPointDoc("@brief Set the width and height of the control.\n\n"
                                         "@param p The new width and height of the control.",
                                         "GuiControl", "void setExtent( Point2I p );");
ConsoleDocFragment gGuiSetExtentSizeDoc("@brief Set the width and height of the control.\n\n"
                                        "@param width The new width of the control.\n"
                                        "@param height The new height of the control.",
                                        "GuiControl", "void setExtent( S32 width, S32 height );");
ConsoleConstructor gGuiGetMinExtent("GuiControl", "getMinExtent", guiScriptGetMinExtent,
                                    "() Get the minimum allowed size of the control.", 0, 0);
ConsoleConstructor gGuiGetAspect("GuiControl", "getAspect", guiScriptGetAspect,
                                 "() Get the aspect ratio of the control's extents.", 0, 0);
ConsoleConstructor gGuiFbRefresh("GuiControl", "fbRefresh", guiScriptFbRefresh, "()", 2, 2);
} // namespace

// These two lines stand outside the unnamed namespace, unlike the registrations above, and give
// the engine its exported ways to create a GuiControl and to ask for its type.
ENGINE_EXPORT_CREATE(GuiControl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiControl);
