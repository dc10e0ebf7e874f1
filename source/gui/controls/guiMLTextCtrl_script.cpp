// The markup text controls' face to the script engine.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "gui/controls/guiMLTextCtrl.h"

namespace
{
GuiMLTextCtrl* mlSelf(SimObject* object)
{
    return dynamic_cast<GuiMLTextCtrl*>(object);
}

std::int32_t mlIntArg(ScriptValueRef* argv, std::int32_t argc, std::int32_t index)
{
    return index < argc ? static_cast<std::int32_t>(std::strtol(argv[index].getText(), nullptr, 10)) : 0;
}

bool mlFlagArg(const char* text)
{
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}
} // namespace

ConsoleFunction(
    StripMLControlChars, const char*, 2, 2,
    "(string inString) Strip QuenorML control characters from the specified string, returning a "
    "'clean' version.\n@tsexample\n\"<font:Arial:24>How Now <color:c43c12>Brown <color:000000>Cow\"")
{
    return Con::copyToScratchText(GuiMLTextCtrl::stripControlChars(argv[1].getText()).c_str());
}

ConsoleMethod(GuiMLTextCtrl, setText, void, 3, 3, "(string text) Set the text of the control.")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->setText(argv[2].getText());
}

ConsoleMethod(GuiMLTextCtrl, getText, const char*, 2, 2, "() The text, tags included.")
{
    GuiMLTextCtrl* self = mlSelf(object);
    return self ? Con::copyToScratchText(self->getTextUtf8().c_str()) : "";
}

ConsoleMethod(GuiMLTextCtrl, addText, void, 4, 4, "(string text, bool reformat) Append text.")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->addText(argv[2].getText(), mlFlagArg(argv[3].getText()));
}

ConsoleMethod(GuiMLTextCtrl, setCursorPosition, bool, 3, 3, "(int newPos) Place the text cursor.")
{
    GuiMLTextCtrl* self = mlSelf(object);
    return self && self->setCursorPosition(mlIntArg(argv, argc, 2));
}

ConsoleMethod(GuiMLTextCtrl, getCursorPosition, std::int32_t, 2, 2, "")
{
    GuiMLTextCtrl* self = mlSelf(object);
    return self ? self->getCursorPosition() : 0;
}

ConsoleMethod(GuiMLTextCtrl, scrollToTag, void, 3, 3, "(int tagID) Scroll to the tagged line.")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->scrollToTag(mlIntArg(argv, argc, 2));
}

ConsoleMethod(GuiMLTextCtrl, scrollToTop, void, 2, 2, "() Scroll to the top of the text.")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->scrollToTop();
}

ConsoleMethod(GuiMLTextCtrl, scrollToBottom, void, 2, 2, "() Scroll to the bottom of the text.")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->scrollToBottom();
}

ConsoleMethod(GuiMLTextCtrl, forceReflow, void, 2, 2, "() Lay the text out now.")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->forceReflow();
}

ConsoleMethod(GuiMLTextCtrl, setAlpha, void, 3, 3, "(float alphaVal) Set the alpha factor of the text.")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->setAlpha(static_cast<float>(std::atof(argv[2].getText())));
}

ConsoleMethod(GuiMLTextCtrl, isClickingLink, bool, 2, 2, "() True while a link is held down.")
{
    GuiMLTextCtrl* self = mlSelf(object);
    return self && self->isClickingLink();
}

ConsoleMethod(GuiMLTextCtrl, setSelectionStart, void, 3, 3, "")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->setSelectionStart(mlIntArg(argv, argc, 2));
}

ConsoleMethod(GuiMLTextCtrl, setSelectionEnd, void, 3, 3, "")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->setSelectionEnd(mlIntArg(argv, argc, 2));
}

ConsoleMethod(GuiMLTextCtrl, setSelectionActive, void, 3, 3, "")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->setSelectionActive(mlFlagArg(argv[2].getText()));
}

ConsoleMethod(GuiMLTextCtrl, getSelectionStart, std::int32_t, 2, 2, "")
{
    GuiMLTextCtrl* self = mlSelf(object);
    return self ? self->getSelectionStart() : 0;
}

ConsoleMethod(GuiMLTextCtrl, getSelectionEnd, std::int32_t, 2, 2, "")
{
    GuiMLTextCtrl* self = mlSelf(object);
    return self ? self->getSelectionEnd() : 0;
}

ConsoleMethod(GuiMLTextCtrl, insertChars, void, 4, 4, "")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->insertChars(argv[2].getText(), std::strlen(argv[2].getText()), mlIntArg(argv, argc, 3));
}

ConsoleMethod(GuiMLTextCtrl, deleteChars, void, 4, 4, "")
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->deleteChars(mlIntArg(argv, argc, 2), mlIntArg(argv, argc, 3));
}
