// The script methods both pop-up menus register alike, stamped once per
// class because the two classes' namespaces are not linked.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "gui/controls/guiPopUpMenuCtrl.h"

// Gives both menu classes the same script methods. The macro POPUP_MENU_SHARED_METHODS writes a
// set of ConsoleMethod bodies for one class name; each casts the object with popUpMenuSelf, turns
// the texts in argv into numbers, flags and colours where needed, and calls a member of
// GuiPopUpMenuCtrl. The class name decides only where a method is registered, and virtual members
// such as clear, onAction and closePopupList still reach an override. When the cast fails, a void
// method does nothing and the others return 0 or an empty text.
inline GuiPopUpMenuCtrl* popUpMenuSelf(SimObject* object)
{
    // Succeeds for the plain and the extended menu alike, because the extended one derives from
    // GuiPopUpMenuCtrl in C++ even though its script class does not. Null or an object of another
    // kind gives null, which each method body tests first.
    return dynamic_cast<GuiPopUpMenuCtrl*>(object);
}

// The position counts from the start of argv, where 0 is the method name and 1 the object, so the
// first script argument is at 2. The fallback stands in only for an argument that was left out,
// not for one that cannot be read. For add("Red"), argc is 3: asking for position 3 gives the
// fallback -1 and position 4 gives 0. The position must not be negative, since only the upper
// bound is checked.
inline std::int32_t popUpMenuInt(ScriptValueRef* argv, std::int32_t argc, std::int32_t at, std::int32_t fallback)
{
    // Reading is decimal and stops at the first character that does not fit: "12abc" gives 12,
    // "3.9" gives 3, "0x10" gives 0. Empty or non-numeric text gives 0 and not the fallback, so
    // setSelected("") asks for id 0.
    return at < argc ? static_cast<std::int32_t>(std::strtol(argv[at].getText(), nullptr, 10)) : fallback;
}

// Follows the same rule as popUpMenuInt for arguments left out. setSelected(5) has argc 3, so
// position 3 is missing and the script callback stays on; setFirstSelected() has argc 2 and gets
// the same default from position 2.
inline bool popUpMenuBool(ScriptValueRef* argv, std::int32_t argc, std::int32_t at, bool fallback)
{
    // replaceText calls textToBool directly, since its argument is required, so both routes read a
    // flag's text by the same rules.
    return at < argc ? EngineAPI::textToBool(argv[at].getText()) : fallback;
}

/// "r g b [a]" as script writes a ColorI; alpha defaults to opaque.
inline ColorI popUpMenuColour(const char* text)
{
    // These starting values are the result for components that are not given, because sscanf
    // leaves the variables it does not reach untouched. "255 128" becomes 255, 128, 0, 255, and a
    // null or empty text becomes opaque black.
    int r = 0, g = 0, b = 0, a = 255;
    // The count of matches is dropped on purpose: the starting values already cover a short text.
    // Matching ends at the first component that is not a whole number, so "10 x 30" gives 10, 0,
    // 0, 255, and "0.5 0.5 0.5" gives 0, 0, 0, 255.
    if (text)
        (void)std::sscanf(text, "%d %d %d %d", &r, &g, &b, &a);
    // Clamping has to come before the narrowing cast, or 256 would wrap to 0 and -1 to 255. "300
    // -5 20" therefore becomes 255, 0, 20, 255.
    auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
    return ColorI(clamp(r), clamp(g), clamp(b), clamp(a));
}

#define POPUP_MENU_SHARED_METHODS(Class)                                                                     \
    ConsoleMethod(Class, add, void, 2, 5, "(string name, int idNum, int scheme=0)")                          \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->addEntry(argc > 2 ? argv[2].getText() : "", popUpMenuInt(argv, argc, 3, -1),               \
                           static_cast<std::uint32_t>(popUpMenuInt(argv, argc, 4, 0)));                      \
    }                                                                                                        \
    ConsoleMethod(Class, addScheme, void, 6, 6,                                                              \
                  "(int id, ColorI fontColor, ColorI fontColorHL, ColorI fontColorSEL)")                     \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->addScheme(static_cast<std::uint32_t>(popUpMenuInt(argv, argc, 2, 0)),                      \
                            popUpMenuColour(argv[3].getText()), popUpMenuColour(argv[4].getText()),          \
                            popUpMenuColour(argv[5].getText()));                                             \
    }                                                                                                        \
    ConsoleMethod(Class, getText, const char*, 2, 2, "")                                                     \
    {                                                                                                        \
        GuiPopUpMenuCtrl* self = popUpMenuSelf(object);                                                      \
        return self ? Con::copyToScratchText(self->getText()) : "";                                          \
    }                                                                                                        \
    ConsoleMethod(Class, clear, void, 2, 2, "Clear the popup list.")                                         \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->clear();                                                                                   \
    }                                                                                                        \
    ConsoleMethod(Class, sort, void, 2, 2, "Sort the list alphabetically.")                                  \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->sort();                                                                                    \
    }                                                                                                        \
    ConsoleMethod(Class, sortID, void, 2, 2, "Sort the list by ID.")                                         \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->sortID();                                                                                  \
    }                                                                                                        \
    ConsoleMethod(Class, forceOnAction, void, 2, 2, "")                                                      \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->onAction();                                                                                \
    }                                                                                                        \
    ConsoleMethod(Class, forceClose, void, 2, 2, "")                                                         \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->closePopupList();                                                                          \
    }                                                                                                        \
    ConsoleMethod(Class, getSelected, std::int32_t, 2, 2, "Gets the selected index")                         \
    {                                                                                                        \
        GuiPopUpMenuCtrl* self = popUpMenuSelf(object);                                                      \
        return self ? self->getSelected() : 0;                                                               \
    }                                                                                                        \
    ConsoleMethod(Class, setSelected, void, 3, 4, "(int id, [scriptCallback=true])")                         \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->setSelected(popUpMenuInt(argv, argc, 2, 0), popUpMenuBool(argv, argc, 3, true));           \
    }                                                                                                        \
    ConsoleMethod(Class, setFirstSelected, void, 2, 3, "([scriptCallback=true])")                            \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->setFirstSelected(popUpMenuBool(argv, argc, 2, true));                                      \
    }                                                                                                        \
    ConsoleMethod(Class, getTextById, const char*, 3, 3, "(int id)")                                         \
    {                                                                                                        \
        GuiPopUpMenuCtrl* self = popUpMenuSelf(object);                                                      \
        return self ? Con::copyToScratchText(self->getTextById(popUpMenuInt(argv, argc, 2, 0))) : "";        \
    }                                                                                                        \
    ConsoleMethod(Class, setEnumContent, void, 4, 4,                                                         \
                  "(string class, string enum)This fills the popup with a classrep's field enumeration "     \
                  "type info.\n\nMore of a helper function than anything.   If console access to the field " \
                  "list is added, at least for the enumerated types, then this should go away..")            \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->setEnumContent(argv[2].getText(), argv[3].getText());                                      \
    }                                                                                                        \
    ConsoleMethod(Class, size, std::int32_t, 2, 2,                                                           \
                  "Get the size of the menu - the number of entries in it.")                                 \
    {                                                                                                        \
        GuiPopUpMenuCtrl* self = popUpMenuSelf(object);                                                      \
        return self ? self->size() : 0;                                                                      \
    }                                                                                                        \
    ConsoleMethod(Class, replaceText, void, 3, 3, "(bool doReplaceText)")                                    \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->setReplaceText(EngineAPI::textToBool(argv[2].getText()));                                  \
    }                                                                                                        \
    ConsoleMethod(Class, clearEntry, void, 3, 3, "(S32 entry)")                                              \
    {                                                                                                        \
        if (GuiPopUpMenuCtrl* self = popUpMenuSelf(object))                                                  \
            self->clearEntry(popUpMenuInt(argv, argc, 2, -1));                                               \
    }
