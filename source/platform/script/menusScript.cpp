// Registration of PopupMenu and MenuBar with the script engine and the engine
// interface, and their script methods.
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/engine/engineTypeInfo.h"
#include "console/runtime/scriptEvalState.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gui/core/guiCanvas.h"
#include "platform/menus/menuBar.h"
#include "platform/menus/popupMenu.h"

namespace
{
// Used twice, by the class rep and by the engine type info, so one edit here keeps both
// descriptions equal.
constexpr const char* kPopupMenuDoc =
    "PopupMenu represents a system menu.\n\nYou can add menu items to the menu, but there is no quenor "
    "object "
    "associated with these menu items, they exist only in a  platform specific manner.\n\n@internal";
constexpr const char* kMenuBarDoc = "Used for rendering platform menu bars\n\nInternal use only\n\n@internal";
} // namespace

// The parent rep is passed by address, which is valid even if the static object it names, defined
// elsewhere, has not been constructed yet.
ConcreteClassRep<PopupMenu> PopupMenu::sClassRep("PopupMenu", "TypePopupMenu", &SimObject::sClassRep, "",
                                                 kPopupMenuDoc);
ConcreteClassRep<MenuBar> MenuBar::sClassRep("MenuBar", "TypeMenuBar", &SimSet::sClassRep, "", kMenuBarDoc);

const EngineTypeInfo* PopupMenu::staticGetType()
{
    // Built on the first call instead of at load. The initializer calls
    // SimObject::staticGetType(), so the parent's type info exists before this one, whatever order
    // the program's statics are constructed in.
    static EngineAPI::Lasting<EngineClassTypeInfo<PopupMenu, _Private::_ConcreteClassBase<PopupMenu>>> sType(
        "PopupMenu", &EngineExportScope::root(), kPopupMenuDoc, SimObject::staticGetType());
    return &*sType;
}

// Hands out the same object as staticGetType(), so types can be compared by pointer.
const EngineTypeInfo* PopupMenu::getType() const
{
    return staticGetType();
}

const EngineTypeInfo* MenuBar::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<MenuBar, _Private::_ConcreteClassBase<MenuBar>>> sType(
        "MenuBar", &EngineExportScope::root(), kMenuBarDoc, SimObject::staticGetType());
    return &*sType;
}

const EngineTypeInfo* MenuBar::getType() const
{
    return staticGetType();
}

void PopupMenu::registerFields()
{
    // Bound through the member's offset, so reordering PopupMenu's members needs no change here,
    // while renaming one does.
    addTypedField("isPopup", TypeBool, fieldOffset(&PopupMenu::mIsPopup),
                  "true if this is a pop-up/context menu. defaults to false.");
    addTypedField("barTitle", TypeCaseString, fieldOffset(&PopupMenu::mBarTitle),
                  "the title of this menu when attached to a menu bar");
    // The base call comes last, so the menu's own two fields are registered ahead of those
    // SimObject adds.
    SimObject::registerFields();
}

ENGINE_EXPORT_CREATE(PopupMenu);
ENGINE_EXPORT_STATIC_GET_TYPE(PopupMenu);
ENGINE_EXPORT_CREATE(MenuBar);
ENGINE_EXPORT_STATIC_GET_TYPE(MenuBar);

namespace
{
// Constant-initialized, so it already holds -1 before any constructor runs. The type object on the
// next line receives its address.
std::int32_t gTypePopupMenuRefId = -1;
SimObjectRefConsoleBaseType<PopupMenu> gTypePopupMenuRef(&gTypePopupMenuRefId, "TypePopupMenuRef");
std::int32_t gTypeMenuBarRefId = -1;
SimObjectRefConsoleBaseType<MenuBar> gTypeMenuBarRef(&gTypeMenuBarRefId, "TypeMenuBarRef");

// In a method call the first script argument sits at index 2. An argument left out reads as empty
// text, so handlers need no argc checks of their own: insertItem(3) arrives with argc 3, and
// arg(argc, argv, 3) gives "".
const char* arg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? argv[i].getText() : "";
}

// Parses leading decimal digits only: "12abc" gives 12, "abc" gives 0 and "0x10" gives 0. A
// missing argument is also 0, so a handler that must tell the two apart has to look at argc
// itself, as scriptShowPopup does.
std::int32_t argInt(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? static_cast<std::int32_t>(std::strtol(argv[i].getText(), nullptr, 10)) : 0;
}

// The index test comes first, so argv is not read past its end; a missing argument counts as
// false.
bool argBool(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc && argv[i].getBool();
}

// Null covers three cases: no argument, no such object, and an object that is not a GuiCanvas. The
// handlers pass that null on to the menu without testing it.
GuiCanvas* canvasArg(std::int32_t argc, ScriptValueRef* argv, std::int32_t i)
{
    return i < argc ? dynamic_cast<GuiCanvas*>(Sim::lookupObject(argv[i].getText())) : nullptr;
}

// Null for an object of another class as well as for a null object. Each PopupMenu handler tests
// the result before using it.
PopupMenu* menuOf(SimObject* object)
{
    return dynamic_cast<PopupMenu*>(object);
}

std::int32_t scriptInsertItem(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    PopupMenu* menu = menuOf(object);
    // -1 reports a failed call, since 0 is an ordinary position.
    return menu ? menu->insertItem(argInt(argc, argv, 2), arg(argc, argv, 3), arg(argc, argv, 4)) : -1;
}

void scriptRemoveItem(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (PopupMenu* menu = menuOf(object))
        menu->removeItem(argInt(argc, argv, 2));
}

std::int32_t scriptInsertSubMenu(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    PopupMenu* menu = menuOf(object);
    if (!menu)
        return -1;
    // The submenu is the third script argument, hence index 4. A missing argument, an unknown name
    // and an object of another class all end in the same error message and -1; nothing is
    // inserted.
    auto* subMenu = dynamic_cast<PopupMenu*>(Sim::lookupObject(arg(argc, argv, 4)));
    if (!subMenu)
    {
        Con::errorLine("PopupMenu::insertSubMenu - Invalid PopupMenu object specified for submenu");
        return -1;
    }
    return menu->insertSubMenu(argInt(argc, argv, 2), arg(argc, argv, 3), subMenu);
}

bool scriptSetItem(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    PopupMenu* menu = menuOf(object);
    // The && stops at a null menu, so the script gets false and setItem is not called.
    return menu && menu->setItem(argInt(argc, argv, 2), arg(argc, argv, 3), arg(argc, argv, 4));
}

void scriptEnableItem(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (PopupMenu* menu = menuOf(object))
        menu->enableItem(argInt(argc, argv, 2), argBool(argc, argv, 3));
}

void scriptCheckItem(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (PopupMenu* menu = menuOf(object))
        menu->checkItem(argInt(argc, argv, 2), argBool(argc, argv, 3));
}

void scriptCheckRadioItem(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // Order matters: the first two numbers are the ends of the group and the third is the item to
    // check, so checkRadioItem(2, 5, 3) names items 2 to 5 and checks 3.
    if (PopupMenu* menu = menuOf(object))
        menu->checkRadioItem(argInt(argc, argv, 2), argInt(argc, argv, 3), argInt(argc, argv, 4));
}

bool scriptIsItemChecked(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    PopupMenu* menu = menuOf(object);
    return menu && menu->isItemChecked(argInt(argc, argv, 2));
}

std::int32_t scriptGetItemCount(SimObject* object, std::int32_t, ScriptValueRef*)
{
    PopupMenu* menu = menuOf(object);
    // Without a menu the count is 0, not -1, so a script loop over the items simply does not run.
    return menu ? menu->getItemCount() : 0;
}

void scriptAttachToMenuBar(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (PopupMenu* menu = menuOf(object))
        menu->attachToMenuBar(canvasArg(argc, argv, 2), argInt(argc, argv, 3), arg(argc, argv, 4));
}

void scriptRemoveFromMenuBar(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (PopupMenu* menu = menuOf(object))
        menu->removeFromMenuBar();
}

void scriptShowPopup(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    PopupMenu* menu = menuOf(object);
    if (!menu)
        return;
    // The two coordinates fall back separately, and to -1, because argInt's own fallback of 0 is a
    // real coordinate. showPopup(Canvas, 40) has argc 4 and so passes x = 40 and y = -1.
    const std::int32_t x = argc > 3 ? argInt(argc, argv, 3) : -1;
    const std::int32_t y = argc > 4 ? argInt(argc, argv, 4) : -1;
    menu->showPopup(canvasArg(argc, argv, 2), x, y);
}

// The two numbers bound argc, which also counts the method name and the object: 3 to 6 leaves one
// to four script arguments.
ConsoleConstructor gInsertItem("PopupMenu", "insertItem", scriptInsertItem,
                               "(pos[, title][, accelerator][, cmd])", 3, 6);
ConsoleConstructor gRemoveItem("PopupMenu", "removeItem", scriptRemoveItem, "(pos)", 3, 3);
ConsoleConstructor gInsertSubMenu("PopupMenu", "insertSubMenu", scriptInsertSubMenu, "(pos, title, subMenu)",
                                  5, 5);
ConsoleConstructor gSetItem("PopupMenu", "setItem", scriptSetItem, "(pos, title[, accelerator][, cmd])", 5,
                            6);
ConsoleConstructor gEnableItem("PopupMenu", "enableItem", scriptEnableItem, "(pos, enabled)", 4, 4);
ConsoleConstructor gCheckItem("PopupMenu", "checkItem", scriptCheckItem, "(pos, checked)", 4, 4);
ConsoleConstructor gCheckRadioItem("PopupMenu", "checkRadioItem", scriptCheckRadioItem,
                                   "(firstPos, lastPos, checkPos)", 5, 5);
ConsoleConstructor gIsItemChecked("PopupMenu", "isItemChecked", scriptIsItemChecked, "(pos)", 3, 3);
ConsoleConstructor gGetItemCount("PopupMenu", "getItemCount", scriptGetItemCount, "()", 0, 0);
ConsoleConstructor gAttachToMenuBar("PopupMenu", "attachToMenuBar", scriptAttachToMenuBar,
                                    "(GuiCanvas, pos, title)", 5, 5);
ConsoleConstructor gRemoveFromMenuBar("PopupMenu", "removeFromMenuBar", scriptRemoveFromMenuBar, "()", 0, 0);
// 3 to 5 makes the canvas required and leaves x and y optional, which is what the argc tests in
// scriptShowPopup rely on.
ConsoleConstructor gShowPopup("PopupMenu", "showPopup", scriptShowPopup, "(Canvas,[x, y])", 3, 5);

// ---- MenuBar ---------------------------------------------------------------

MenuBar* barOf(SimObject* object)
{
    // Plays the part of menuOf for the MenuBar handlers: null for any other class, and each of
    // them then does nothing.
    return dynamic_cast<MenuBar*>(object);
}

void scriptAttachToCanvas(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // The script name says canvas, but the C++ method called is attachToMenuBar, here with two
    // arguments where PopupMenu's version takes a title as well.
    if (MenuBar* bar = barOf(object))
        bar->attachToMenuBar(canvasArg(argc, argv, 2), argInt(argc, argv, 3));
}

void scriptRemoveFromCanvas(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (MenuBar* bar = barOf(object))
        bar->removeFromMenuBar();
}

void scriptInsert(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    MenuBar* bar = barOf(object);
    if (!bar)
        return;
    // An unknown object leaves the bar unchanged and prints nothing. The class of a found object
    // is not checked here, so whatever SimObject the script names is handed to insertAt.
    if (SimObject* member = Sim::lookupObject(arg(argc, argv, 2)))
        bar->insertAt(member, argInt(argc, argv, 3));
}

ConsoleConstructor gAttachToCanvas("MenuBar", "attachToCanvas", scriptAttachToCanvas, "(GuiCanvas, pos)", 4,
                                   4);
ConsoleConstructor gRemoveFromCanvas("MenuBar", "removeFromCanvas", scriptRemoveFromCanvas, "()", 0, 0);
ConsoleConstructor gInsert("MenuBar", "insert", scriptInsert, "(object, pos) insert object at position", 4,
                           4);
} // namespace
