// The extended pop-up menu: class record, fields, categories, the colour
// query, its script methods and its open list's clicks and hover reports.
#include "gui/controls/guiPopUpMenuCtrlEx.h"

#include <cstdio>

#include "console/engine/consoleTypes.h"
#include "console/engine/consoleTypesFilename.h"
#include "console/engine/dynamicTypes.h"
#include "console/sim/consoleTypesSim.h"
#include "gui/core/guiExportCall.h"
#include "gui/controls/guiPopUpMenuMethods.h"

// Registers the extended menu with scripts and the host, and adds category rows, a colour query
// and an open list that reports the hovered row. The C++ class derives from GuiPopUpMenuCtrl, but
// its record, type info and fields chain to GuiTextCtrl, so whatever the plain menu offers to
// scripts has to be registered here again. When the menu opens, makePopupList supplies the list
// class whose mouse handlers stand further down. Script methods and host exports are two thin
// layers that end in the same member functions.
ConcreteClassRep<GuiPopUpMenuCtrlEx> GuiPopUpMenuCtrlEx::sClassRep(
    "GuiPopUpMenuCtrlEx", "TypeGuiPopUpMenuCtrlEx", &GuiTextCtrl::sClassRep, "Gui Lists",
    "A control that allows to select a value from a drop-down list.");
// Constant-initialised, so -1 is in place before the constructor below, which is given its
// address, can run.
std::int32_t TypeGuiPopUpMenuCtrlExRef = -1;
SimObjectRefConsoleBaseType<GuiPopUpMenuCtrlEx> gTypeGuiPopUpMenuCtrlExRef(&TypeGuiPopUpMenuCtrlExRef,
                                                                           "TypeGuiPopUpMenuCtrlExRef");

const EngineTypeInfo* GuiPopUpMenuCtrlEx::staticGetType()
{
    // Built on the first call, and its last argument fetches the parent's type info, so the
    // parent's is ready before this one is constructed.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiPopUpMenuCtrlEx, _Private::_ConcreteClassBase<GuiPopUpMenuCtrlEx>>>
        sType("GuiPopUpMenuCtrlEx", &EngineExportScope::root(), "", GuiTextCtrl::staticGetType());
    return &*sType;
}
ENGINE_EXPORT_CREATE(GuiPopUpMenuCtrlEx);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiPopUpMenuCtrlEx);

void GuiPopUpMenuCtrlEx::registerFields()
{
    using C = GuiPopUpMenuCtrlEx;
    // The inherited members are protected, so their pointers must be formed through this class
    // (&C::); naming GuiPopUpMenuCtrl here would not compile.
    addTypedField("maxPopupHeight", TypeS32, fieldOffset(&C::mMaxPopupHeight), "Length of menu when it extends");
    addTypedField("sbUsesNAColor", TypeBool, fieldOffset(&C::mSbUsesNAColor), "Deprecated", 1);
    addTypedField("reverseTextList", TypeBool, fieldOffset(&C::mReverseTextList),
                  "Reverses text list if popup extends up, instead of down");
    addTypedField("bitmap", TypeFilename, fieldOffset(&C::mBitmapName), "File name of bitmap to use");
    addTypedField("bitmapBounds", TypePoint2I, fieldOffset(&C::mBitmapBounds), "Boundaries of bitmap displayed");
    addTypedField("hotTrackCallback", TypeBool, fieldOffset(&C::mHotTrackCallback),
                  "Whether to provide a 'onHotTrackItem' callback when a list item is hovered over");
    // Goes straight to GuiTextCtrl, so a field registered only by the plain menu does not appear
    // on this class until it is added above as well.
    GuiTextCtrl::registerFields();
}

void GuiPopUpMenuCtrlEx::addCategory(const char* text)
{
    // The null id is what makes the row a category: the entry keeps -1, the value the list's
    // onMouseUp and renderCell test for. Scheme 0 counts as no scheme when the row is drawn.
    appendEntry(text, nullptr, 0, false, false);
}

const char* GuiPopUpMenuCtrlEx::getColorById(std::int32_t id) const
{
    const Entry* entry = entryById(id);
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeColorI);
    if (!entry || !entry->hasColorBox || !type)
        return "";
    // The entry is const, so getData works on the address of a local copy. The script method
    // copies the resulting text to scratch before returning it.
    ColorI colour = entry->boxColor;
    return type->getData(&colour, nullptr, 0);
}

GuiPopupTextListCtrl* GuiPopUpMenuCtrlEx::makePopupList()
{
    // Reached through the virtual call in createPopupControls. The menu keeps the list in
    // mTextList until closePopupList deletes it.
    return new GuiPopupTextListCtrlEx(this);
}

// ---- The open list -------------------------------------------------------------------------------

void GuiPopupTextListCtrlEx::onMouseUp(const GuiInputEvent& event)
{
    // The cell is checked before row() is asked for it, since the point may lie outside the rows.
    // A category returns before Parent, which would close the menu; a row with id 4, or no row at
    // all, goes on to Parent and closes it.
    const Point2I cell = hitCell(event.mousePoint);
    if (const Entry* entry = isValidCell(cell) ? row(cell.y) : nullptr; entry && entry->id == -1)
        return;
    Parent::onMouseUp(event);
}

void GuiPopupTextListCtrlEx::onMouseMove(const GuiInputEvent& event)
{
    // Reports on each move, not only when the row changes. Both a category and a point outside the
    // rows give "-1". The longest id, "-2147483648", takes 12 bytes with its terminator, so 16 are
    // enough.
    if (GuiPopUpMenuCtrl* menu = owner())
    {
        const Point2I cell = hitCell(event.mousePoint);
        const Entry* entry = isValidCell(cell) ? row(cell.y) : nullptr;
        char id[16];
        std::snprintf(id, sizeof(id), "%d", entry ? entry->id : -1);
        menu->raiseHotTrack(id);
    }
    // Names GuiTextListCtrl instead of Parent, so an onMouseMove added to GuiPopupTextListCtrl
    // would not run from here.
    GuiTextListCtrl::onMouseMove(event);
}

// ---- Script methods ------------------------------------------------------------------------------

namespace
{
GuiPopUpMenuCtrlEx* popUpExSelf(SimObject* object)
{
    // Gives null for a null object and for a plain menu, so callers test the result before using
    // it.
    return dynamic_cast<GuiPopUpMenuCtrlEx*>(object);
}
} // namespace

// Defines the shared methods for this class, getText among them; the ones below are those the
// macro does not contain.
POPUP_MENU_SHARED_METHODS(GuiPopUpMenuCtrlEx)

ConsoleMethod(GuiPopUpMenuCtrlEx, addCategory, void, 3, 3, "(string text) Adds a category to the list.")
{
    if (GuiPopUpMenuCtrlEx* self = popUpExSelf(object))
        self->addCategory(argv[2].getText());
}

ConsoleMethod(GuiPopUpMenuCtrlEx, setText, void, 3, 3, "(string text) Set the current text to a specified value.")
{
    if (GuiPopUpMenuCtrlEx* self = popUpExSelf(object))
        self->setText(argv[2].getText());
}

ConsoleMethod(GuiPopUpMenuCtrlEx, setNoneSelected, void, 3, 3, "(int param) Clears the selection.")
{
    if (GuiPopUpMenuCtrlEx* self = popUpExSelf(object))
        self->setNoneSelected();
}

ConsoleMethod(GuiPopUpMenuCtrlEx, getColorById, const char*, 3, 3, "(int id) The colour box of the entry.")
{
    GuiPopUpMenuCtrlEx* self = popUpExSelf(object);
    return self ? Con::copyToScratchText(self->getColorById(popUpMenuInt(argv, argc, 2, 0))) : "";
}

ConsoleMethod(GuiPopUpMenuCtrlEx, findText, std::int32_t, 3, 3,
              "(string text)Returns the id of the first entry containing the specified text or -1 if not found.")
{
    GuiPopUpMenuCtrlEx* self = popUpExSelf(object);
    // A category's id is -1 too, so finding a category's text gives the same result as finding
    // nothing.
    return self ? self->findText(argv[2].getText()) : -1;
}

// ---- Host exports --------------------------------------------------------------------------------

namespace
{
using Ex = GuiPopUpMenuCtrlEx;

void exAddCategory(Ex* self, String text)
{
    guiExportDo(self, [&](Ex& c) { c.addCategory(text.c_str()); });
}
void exAddScheme(Ex* self, std::int32_t id, ColorI fontColor, ColorI fontColorHL, ColorI fontColorSEL)
{
    // The cast keeps the bits of a negative id: -1 becomes 4294967295, just as in the script
    // method.
    guiExportDo(self, [&](Ex& c)
                { c.addScheme(static_cast<std::uint32_t>(id), fontColor, fontColorHL, fontColorSEL); });
}
void exSetText(Ex* self, String text)
{
    guiExportDo(self, [&](Ex& c) { c.setText(text.c_str()); });
}
String exGetText(Ex* self)
{
    return guiExportCall(self, String(), [](Ex& c) { return String(c.getText()); });
}
void exClear(Ex* self)
{
    guiExportDo(self, [](Ex& c) { c.clear(); });
}
void exSort(Ex* self)
{
    guiExportDo(self, [](Ex& c) { c.sort(); });
}
void exSortID(Ex* self)
{
    guiExportDo(self, [](Ex& c) { c.sortID(); });
}
void exForceOnAction(Ex* self)
{
    guiExportDo(self, [](Ex& c) { c.onAction(); });
}
void exForceClose(Ex* self)
{
    guiExportDo(self, [](Ex& c) { c.closePopupList(); });
}
std::int32_t exGetSelected(Ex* self)
{
    return guiExportCall(self, 0, [](Ex& c) { return c.getSelected(); });
}
// The unnamed parameter is not read; it keeps the wrapper in step with the exported signature,
// which has one S32.
void exSetNoneSelected(Ex* self, std::int32_t)
{
    guiExportDo(self, [](Ex& c) { c.setNoneSelected(); });
}
String exGetTextById(Ex* self, std::int32_t id)
{
    return guiExportCall(self, String(), [&](Ex& c) { return String(c.getTextById(id)); });
}
} // namespace

ENGINE_EXPORT_METHOD(GuiPopUpMenuCtrlEx, addCategory, exAddCategory, "void addCategory( const char* text )", "");
ENGINE_EXPORT_METHOD(GuiPopUpMenuCtrlEx, addScheme, exAddScheme,
                     "void addScheme( S32 id, ColorI fontColor, ColorI fontColorHL, ColorI fontColorSEL )",
                     "");
ENGINE_EXPORT_METHOD(GuiPopUpMenuCtrlEx, setText, exSetText, "void setText( const char* text )", "");
ENGINE_EXPORT_METHOD0(GuiPopUpMenuCtrlEx, getText, exGetText, "const char* getText()", "");
ENGINE_EXPORT_METHOD0(GuiPopUpMenuCtrlEx, clear, exClear, "void clear()", "");
ENGINE_EXPORT_METHOD0(GuiPopUpMenuCtrlEx, sort, exSort, "void sort()", "");
ENGINE_EXPORT_METHOD0(GuiPopUpMenuCtrlEx, sortID, exSortID, "void sortID()", "");
ENGINE_EXPORT_METHOD0(GuiPopUpMenuCtrlEx, forceOnAction, exForceOnAction, "void forceOnAction()", "");
ENGINE_EXPORT_METHOD0(GuiPopUpMenuCtrlEx, forceClose, exForceClose, "void forceClose()", "");
ENGINE_EXPORT_METHOD0(GuiPopUpMenuCtrlEx, getSelected, exGetSelected, "S32 getSelected()", "");
ENGINE_EXPORT_METHOD(GuiPopUpMenuCtrlEx, setNoneSelected, exSetNoneSelected, "void setNoneSelected( S32 param )", "");
ENGINE_EXPORT_METHOD(GuiPopUpMenuCtrlEx, getTextById, exGetTextById, "const char* getTextById( S32 id )", "");
