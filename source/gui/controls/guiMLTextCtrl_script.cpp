// The markup text controls' face to the script engine.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/scriptValue.h"
#include "console/runtime/stringStack.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiExportCall.h"

// Scripts and engine exports both reach the markup text control here, by two parallel routes. A
// console method casts its object with mlSelf, converts its text arguments and calls the control;
// an export receives typed arguments and forwards them through a small mlExport function. Traffic
// the other way runs through the two callbacks, which onURL and onResize raise. Methods offered on
// both routes have a kMlHeader_ constant for their signature, so a changed argument must be
// carried through the console method, its header, the mlExport function and the export line
// together.
ENGINE_CALLBACK(GuiMLTextCtrl, onURL, void, "virtual void onURL( const char* url )",
                "Called whenever a URL was clicked on within the control.", const char*);
ENGINE_CALLBACK(GuiMLTextCtrl, onResize, void, "virtual void onResize( S32 width, S32 maxY )",
                "Called whenever the control size changes.", std::int32_t, std::int32_t);

// The control calls this as an ordinary method; raising the callback with this as the source is
// what hands the click to script.
void GuiMLTextCtrl::onURL(const char* url)
{
    GuiMLTextCtrl_onURL_callback.raise(this, url);
}

// reflow() calls this after each completed layout with the control's width and the lowest laid-out
// pixel, so script hears of it even when neither number changed.
void GuiMLTextCtrl::onResize(std::int32_t width, std::int32_t maxY)
{
    GuiMLTextCtrl_onResize_callback.raise(this, width, maxY);
}

namespace
{
// Gives null both for a null object and for an object of another class, which is why each console
// method tests the result before using it.
GuiMLTextCtrl* mlSelf(SimObject* object)
{
    return dynamic_cast<GuiMLTextCtrl*>(object);
}

// A missing argument reads as 0, and so does text without leading digits. Parsing stops at the
// first character that is no digit: "12abc" gives 12, "abc" gives 0.
std::int32_t mlIntArg(ScriptValueRef* argv, std::int32_t argc, std::int32_t index)
{
    return index < argc ? static_cast<std::int32_t>(std::strtol(argv[index].getText(), nullptr, 10)) : 0;
}

// True for the word "true" in any letter case and for text that starts with a number other than
// zero. So "1", "0.5" and "TRUE" are true, while "0", "yes" and an empty text are false.
bool mlFlagArg(const char* text)
{
    return strcasecmp(text, "true") == 0 || std::atof(text) != 0.0;
}
// Console headers of the methods that are also engine exports; those
// without arguments carry the counts 0 and 0.
const ConsoleFunctionHeader kMlHeader_setText{"void", "( const char* text )", ""};
const ConsoleFunctionHeader kMlHeader_getText{"const char*", "()", ""};
const ConsoleFunctionHeader kMlHeader_addText{"void", "( const char* text, bool reformat )", ""};
const ConsoleFunctionHeader kMlHeader_setCursorPosition{"bool", "( S32 newPos )", ""};
const ConsoleFunctionHeader kMlHeader_scrollToTag{"void", "( S32 tagID )", ""};
const ConsoleFunctionHeader kMlHeader_scrollToTop{"void", "()", ""};
const ConsoleFunctionHeader kMlHeader_scrollToBottom{"void", "()", ""};
const ConsoleFunctionHeader kMlHeader_forceReflow{"void", "()", ""};
const ConsoleFunctionHeader kMlHeader_setAlpha{"void", "( F32 alphaVal )", ""};
const ConsoleFunctionHeader kMlHeader_isClickingLink{"bool", "()", ""};
// Unlike the method headers, this one carries the C++ signature as a template argument, because it
// describes a free function.
const ConsoleExportHeader<const char*(const char*)> kStripHeader{"const char*", "(const char* inString)", ""};
} // namespace

// The counts include the function's own name in argv[0], so 2 and 2 mean exactly one argument,
// found at argv[1].
ConsoleFunction(
    StripMLControlChars, const char*, 2, 2,
    "(string inString) Strip QuenorML control characters from the specified string, returning a "
    "'clean' version.\n@tsexample\n\"<font:Arial:24>How Now <color:c43c12>Brown <color:000000>Cow\"",
    Exported, &kStripHeader)
{
    // The stripped string is a temporary that dies at the end of this statement, so its text has
    // to be copied to scratch storage before it can be returned.
    return Con::copyToScratchText(GuiMLTextCtrl::stripControlChars(argv[1].getText()).c_str());
}

// A method has two entries ahead of its arguments, so the count 3 stands for one argument and the
// text is read from argv[2].
ConsoleMethod(GuiMLTextCtrl, setText, void, 3, 3, "(string text) Set the text of the control.", false,
              &kMlHeader_setText)
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->setText(argv[2].getText());
}

ConsoleMethod(GuiMLTextCtrl, getText, const char*, 0, 0, "() The text, tags included.", false,
              &kMlHeader_getText)
{
    GuiMLTextCtrl* self = mlSelf(object);
    // getTextUtf8() also yields a value that ends with the statement, hence the scratch copy. An
    // object that is not a markup text control gives an empty text, not null.
    return self ? Con::copyToScratchText(self->getTextUtf8().c_str()) : "";
}

// Two arguments make the count 4: the text is at argv[2] and the flag at argv[3], where mlFlagArg
// decides what counts as true.
ConsoleMethod(GuiMLTextCtrl, addText, void, 4, 4, "(string text, bool reformat) Append text.", false,
              &kMlHeader_addText)
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->addText(argv[2].getText(), mlFlagArg(argv[3].getText()));
}

ConsoleMethod(GuiMLTextCtrl, setCursorPosition, bool, 3, 3, "(int newPos) Place the text cursor.", false,
              &kMlHeader_setCursorPosition)
{
    GuiMLTextCtrl* self = mlSelf(object);
    // False can mean either that the object is not such a control or that the control itself
    // returned false.
    return self && self->setCursorPosition(mlIntArg(argv, argc, 2));
}

// Has no shared header and no export, so it states its real counts: 2 and 2, with no argument
// beyond the two leading entries.
ConsoleMethod(GuiMLTextCtrl, getCursorPosition, std::int32_t, 2, 2, "")
{
    GuiMLTextCtrl* self = mlSelf(object);
    // 0 is also a valid cursor position, so a caller cannot tell a wrong object from a cursor at
    // the start.
    return self ? self->getCursorPosition() : 0;
}

ConsoleMethod(GuiMLTextCtrl, scrollToTag, void, 3, 3, "(int tagID) Scroll to the tagged line.", false,
              &kMlHeader_scrollToTag)
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->scrollToTag(mlIntArg(argv, argc, 2));
}

ConsoleMethod(GuiMLTextCtrl, scrollToTop, void, 0, 0, "() Scroll to the top of the text.", false,
              &kMlHeader_scrollToTop)
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->scrollToTop();
}

ConsoleMethod(GuiMLTextCtrl, scrollToBottom, void, 0, 0, "() Scroll to the bottom of the text.", false,
              &kMlHeader_scrollToBottom)
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->scrollToBottom();
}

ConsoleMethod(GuiMLTextCtrl, forceReflow, void, 0, 0, "() Lay the text out now.", false,
              &kMlHeader_forceReflow)
{
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->forceReflow();
}

ConsoleMethod(GuiMLTextCtrl, setAlpha, void, 3, 3, "(float alphaVal) Set the alpha factor of the text.",
              false, &kMlHeader_setAlpha)
{
    // atof gives 0 for text that is no number, so such an argument sets the alpha to 0. No range
    // is enforced at this point.
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->setAlpha(static_cast<float>(std::atof(argv[2].getText())));
}

ConsoleMethod(GuiMLTextCtrl, isClickingLink, bool, 0, 0, "() True while a link is held down.", false,
              &kMlHeader_isClickingLink)
{
    GuiMLTextCtrl* self = mlSelf(object);
    return self && self->isClickingLink();
}

ConsoleMethod(GuiMLTextCtrl, setSelectionStart, void, 3, 3, "")
{
    // The selection setters pass the number on as parsed; start and end are set by separate calls
    // and are not compared here.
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
    // The length is taken from the text in bytes, without the terminator; the position to insert
    // at is the second argument.
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->insertChars(argv[2].getText(), std::strlen(argv[2].getText()), mlIntArg(argv, argc, 3));
}

ConsoleMethod(GuiMLTextCtrl, deleteChars, void, 4, 4, "")
{
    // Both numbers are positions, a start and an end, not a start and a count.
    if (GuiMLTextCtrl* self = mlSelf(object))
        self->deleteChars(mlIntArg(argv, argc, 2), mlIntArg(argv, argc, 3));
}

namespace
{
// The export functions take their text as String values, and the lambda borrows it by reference,
// so the text lives as long as this call does.
void mlExportSetText(GuiMLTextCtrl* self, String text)
{
    guiExportDo(self, [&](GuiMLTextCtrl& c) { c.setText(text.c_str()); });
}

String mlExportGetText(GuiMLTextCtrl* self)
{
    // Tests for null itself, and builds a String that owns its characters, since the UTF-8 text it
    // copies from is gone after this statement.
    return self ? String(self->getTextUtf8().c_str()) : String();
}

void mlExportAddText(GuiMLTextCtrl* self, String text, bool reformat)
{
    guiExportDo(self, [&](GuiMLTextCtrl& c) { c.addText(text.c_str(), reformat); });
}

bool mlExportSetCursorPosition(GuiMLTextCtrl* self, std::int32_t position)
{
    // The false handed over ahead of the lambda corresponds to the false the console method
    // returns when it has no control.
    return guiExportCall(self, false, [&](GuiMLTextCtrl& c) { return c.setCursorPosition(position); });
}

void mlExportScrollToTag(GuiMLTextCtrl* self, std::int32_t id)
{
    guiExportDo(self, [&](GuiMLTextCtrl& c) { c.scrollToTag(id); });
}

void mlExportScrollToTop(GuiMLTextCtrl* self)
{
    guiExportDo(self, [](GuiMLTextCtrl& c) { c.scrollToTop(); });
}

void mlExportScrollToBottom(GuiMLTextCtrl* self)
{
    guiExportDo(self, [](GuiMLTextCtrl& c) { c.scrollToBottom(); });
}

void mlExportForceReflow(GuiMLTextCtrl* self)
{
    guiExportDo(self, [](GuiMLTextCtrl& c) { c.forceReflow(); });
}

void mlExportSetAlpha(GuiMLTextCtrl* self, float alpha)
{
    guiExportDo(self, [&](GuiMLTextCtrl& c) { c.setAlpha(alpha); });
}

bool mlExportIsClickingLink(GuiMLTextCtrl* self)
{
    return guiExportCall(self, false, [](GuiMLTextCtrl& c) { return c.isClickingLink(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiMLTextCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMLTextCtrl);
// Each export line ties the public name to its mlExport function and to a signature text. That
// text is a plain string which the C++ compiler does not compare with the function, so the two
// must be kept in step by hand.
ENGINE_EXPORT_METHOD(GuiMLTextCtrl, setText, mlExportSetText, "virtual void setText(const char* text)",
                     "Set the text contained in the control.");
// The forms ending in 0 are for functions that take nothing but the control.
ENGINE_EXPORT_METHOD0(GuiMLTextCtrl, getText, mlExportGetText, "virtual const char* getText()",
                      "Get the text currently contained in the control.");
ENGINE_EXPORT_METHOD(GuiMLTextCtrl, addText, mlExportAddText,
                     "virtual void addText( const char* text, bool reformat)",
                     "Appends the text in the control with additional text.");
ENGINE_EXPORT_METHOD(
    GuiMLTextCtrl, setCursorPosition, mlExportSetCursorPosition, "virtual bool setCursorPosition(S32 newPos)",
    "Change the text cursor's position to a new defined offset within the text in the control.");
ENGINE_EXPORT_METHOD(GuiMLTextCtrl, scrollToTag, mlExportScrollToTag, "virtual void scrollToTag(S32 tagID)",
                     "Scroll down to a specified tag.");
ENGINE_EXPORT_METHOD0(GuiMLTextCtrl, scrollToTop, mlExportScrollToTop, "virtual void scrollToTop()",
                      "Scroll to the top of the text.");
ENGINE_EXPORT_METHOD0(GuiMLTextCtrl, scrollToBottom, mlExportScrollToBottom, "virtual void scrollToBottom()",
                      "Scroll to the bottom of the text.");
ENGINE_EXPORT_METHOD0(
    GuiMLTextCtrl, forceReflow, mlExportForceReflow, "virtual void forceReflow()",
    "Forces the text control to reflow the text after new text is assigned to the control.");
ENGINE_EXPORT_METHOD(GuiMLTextCtrl, setAlpha, mlExportSetAlpha, "virtual void setAlpha(F32 alphaVal)",
                     "Sets the alpha value of the control.");
ENGINE_EXPORT_METHOD0(GuiMLTextCtrl, isClickingLink, mlExportIsClickingLink, "virtual bool isClickingLink()",
                      "Returns true while a link is being clicked.");
