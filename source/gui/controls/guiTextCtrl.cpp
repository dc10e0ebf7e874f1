// The text control: its fields and script face, the display buffer and its
// three sources, fitting and drawing.
#include "gui/controls/guiTextCtrl.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kTextCtrlDoc = "A control that displays a single line of text.";
} // namespace

ConcreteClassRep<GuiTextCtrl> GuiTextCtrl::sClassRep("GuiTextCtrl", "TypeGuiTextCtrl",
                                                     &GuiContainer::sClassRep, "Gui Text", kTextCtrlDoc);
std::int32_t TypeGuiTextCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTextCtrl> gTypeGuiTextCtrlRef(&TypeGuiTextCtrlRef, "TypeGuiTextCtrlRef");

const EngineTypeInfo* GuiTextCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiTextCtrl, _Private::_ConcreteClassBase<GuiTextCtrl>>>
        sType("GuiTextCtrl", &EngineExportScope::root(), kTextCtrlDoc, GuiContainer::staticGetType());
    return &*sType;
}

std::size_t GuiTextCtrl::utf8PrefixLength(const char* text, std::size_t limit)
{
    if (!text)
        return 0;
    // Reads at most one byte beyond the limit, which is enough to tell a text that fits from one
    // that must be cut, without scanning a long text to its end.
    const std::size_t length = strnlen(text, limit + 1);
    if (length <= limit)
        return length;
    // Cut before the sequence that the limit would split: back over the
    // continuation bytes to its lead, then keep the lead only when the whole
    // sequence fits.
    std::size_t start = limit;
    // Example with limit 4 and the bytes 61 62 63 C3 A9: text[4] is A9, a continuation byte, so
    // start drops to 3 and the prefix is "abc". Were text[4] a lead byte or plain ASCII, the cut
    // would already be on a boundary. A UTF-8 sequence has at most three continuation bytes, hence
    // the bound of three steps.
    while (start > 0 && limit - start < 3 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    return start;
}

GuiTextCtrl::GuiTextCtrl() = default;

bool GuiTextCtrl::setTextField(void* object, const char*, const char* data)
{
    static_cast<GuiTextCtrl*>(object)->setText(data);
    return true;
}

const char* GuiTextCtrl::getTextField(void* object, const char*)
{
    return static_cast<GuiTextCtrl*>(object)->mDisplay;
}

void GuiTextCtrl::registerFields()
{
    using C = GuiTextCtrl;
    // Reading the field gives the display buffer, not mInitialText, so scripts see what is shown.
    // Writing it goes through the virtual setText, so a subclass's version runs.
    addGuardedField("text", TypeCaseString, fieldOffset(&C::mInitialText), &setTextField, &getTextField,
                    "The text to show on the control.");
    addTypedField("textID", TypeString, fieldOffset(&C::mInitialTextID),
                  "Maps the text of this control to a variable used in localization, rather than raw text.");
    addTypedField("maxLength", TypeS32, fieldOffset(&C::mMaxLength),
                  "Defines the maximum length of the text.  The default is 1024.");
    Parent::registerFields();
}

// ---- The display buffer and its sources --------------------------------------------

void GuiTextCtrl::copyToDisplay(const char* text)
{
    // A null text counts as length 0, so the buffer ends up empty.
    const std::size_t length = utf8PrefixLength(text, MaxTextBytes);
    // The source may lie inside the display buffer, hence memmove; when it is the buffer itself
    // the bytes are already in place.
    if (text && text != mDisplay)
        std::memmove(mDisplay, text, length);
    // The length is at most MaxTextBytes, and the buffer has one byte more than that for this
    // terminator.
    mDisplay[length] = '\0';
}

const char* GuiTextCtrl::boundVariableText() const
{
    // A name that resolves to an object's field wins over a global variable.
    if (const char* field = Con::getObjectFieldPathText(mConsoleVariable.c_str()))
        return field;
    const char* global = Con::getVariableText(mConsoleVariable.c_str());
    return global ? global : "";
}

bool GuiTextCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Copied directly and not through setText, so adding the control does not write its initial
    // text into the bound variable.
    copyToDisplay(mInitialText.c_str());
    return true;
}

void GuiTextCtrl::setText(const char* text)
{
    if (!mProfile)
        return;
    // Null keeps the present text, yet the steps below still run; callers that want to clear the
    // control must pass "".
    copyToDisplay(text ? text : mDisplay);
    // The variable receives the buffer, not the argument, so it holds the text as cut. The fit
    // comes last because it measures the same buffer.
    setVariableText(mDisplay);
    invalidate();
    fitToText();
}

void GuiTextCtrl::setTextID(const char* name)
{
    if (!name || !*name)
        return;
    // -1 stands for "no number found" through the lookups below, and a variable that really holds
    // -1 is treated the same way.
    std::int32_t id = -1;
    if (const char* field = Con::getObjectFieldPathText(name))
    {
        // An empty field leaves id at -1, while text that does not start with a number becomes 0
        // through strtol.
        if (*field)
            id = static_cast<std::int32_t>(std::strtol(field, nullptr, 10));
    }
    else
    {
        // Both "greeting" and "$greeting" look up the global "$greeting".
        const String global = name[0] == '$' ? String(name) : String("$") + name;
        // Tested first because getVariableInt would give its default 0 for a missing global, and 0
        // would be taken for a string id.
        if (Con::findGlobalVariable(global.c_str()))
            id = Con::getVariableInt(global.c_str(), 0);
    }
    if (id == -1)
        return;
    // The name is kept only after it has given a number; onWake and inspectPostApply resolve it
    // again later.
    mInitialTextID = StringTable::get().insert(name);
    setTextID(id);
}

void GuiTextCtrl::setTextID(std::int32_t id)
{
    // An id without a string leaves the shown text as it is.
    if (const char* text = getLangString(static_cast<std::uint32_t>(id)))
        setText(text);
}

// ---- Life cycle -------------------------------------------------------------------

bool GuiTextCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    if (mProfile->mFont.isNull())
    {
        const char* profileName = mProfile->getName().c_str();
        Con::errorLine("GuiTextCtrl::onWake() - no valid font in profile '%s'",
                       profileName ? profileName : "");
        return false;
    }
    // The variable's text is read before the localised text is shown:
    // showing it writes the variable, which would lose the value that is
    // meant to win.
    const bool bound = mConsoleVariable && *mConsoleVariable.c_str();
    const String variableText = bound ? String(boundVariableText()) : String();
    if (mInitialTextID && *mInitialTextID.c_str())
        setTextID(mInitialTextID.c_str());
    if (bound)
    {
        // A maxLength of zero or less gives limit 0, so the bound text is shown as empty. The
        // limit counts bytes, not characters.
        const std::size_t limit = mMaxLength > 0 ? static_cast<std::size_t>(mMaxLength) : 0;
        const char* text = variableText.c_str();
        // Virtual: this class routes the value through setText, while GuiTextEditCtrl replaces
        // only its edit text.
        setValue(String(text, static_cast<std::uint32_t>(utf8PrefixLength(text, limit))).c_str());
    }
    // Needed even after the calls above, because a subclass's setValue may not refit and there may
    // be neither a text ID nor a variable.
    fitToText();
    return true;
}

void GuiTextCtrl::beforeRender()
{
    Parent::beforeRender();
    // The bound variable is polled before each draw, so a script can change the text just by
    // assigning the variable.
    if (!mConsoleVariable || !*mConsoleVariable.c_str())
        return;
    const char* text = Con::getObjectFieldPathText(mConsoleVariable.c_str());
    // A missing global gives null here rather than an empty text, and the control then keeps what
    // it shows.
    if (!text)
        text = Con::findGlobalVariable(mConsoleVariable.c_str())
                   ? Con::getVariableText(mConsoleVariable.c_str())
                   : nullptr;
    // Copied before the call because setText writes the same variable, which could change the
    // storage that text points to.
    if (text && *text && strcasecmp(text, mDisplay) != 0)
        setText(String(text).c_str());
}

void GuiTextCtrl::inspectPostApply()
{
    Parent::inspectPostApply();
    // Here the text ID comes first, then the variable, then the initial text; in onWake the
    // variable wins over the text ID.
    if (mInitialTextID && *mInitialTextID.c_str())
        setTextID(mInitialTextID.c_str());
    else if (mConsoleVariable && *mConsoleVariable.c_str())
        setText(String(boundVariableText()).c_str());
    else
        setText(mInitialText.c_str());
}

// ---- Size and drawing ---------------------------------------------------------------

void GuiTextCtrl::fitToText()
{
    if (!mProfile || (!mProfile->mAutoSizeWidth && !mProfile->mAutoSizeHeight))
        return;
    // The text can be set before the control wakes, so the font may not be loaded yet.
    if (mProfile->mFont.isNull())
        (void)mProfile->loadFont();
    if (mProfile->mFont.isNull())
        return;
    Point2I size = getExtent();
    // Only the flagged dimension changes. An empty text gets width 0.
    if (mProfile->mAutoSizeWidth)
        size.x = mDisplay[0] ? static_cast<std::int32_t>(mProfile->mFont->measureText(mDisplay)) : 0;
    // A font height of 16 gives a control 20 high.
    if (mProfile->mAutoSizeHeight)
        size.y = static_cast<std::int32_t>(mProfile->mFont->getHeight()) + 4;
    (void)setExtent(size);
}

void GuiTextCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (GFXDrawHelper* draw = guiDrawHelper(); draw && mProfile)
    {
        if (mProfile->mBorder != 0)
            drawProfileBorder(*draw, RectI(offset, getExtent()), mProfile);
        draw->setModulationColor(mProfile->mFontColors[0]);
        drawJustifiedText(offset, getExtent(), mDisplay);
    }
    // Outside the block above, so the children are drawn even without a draw helper or profile,
    // and they lie over the text.
    renderChildren(offset, updateRect);
}

// ---- Script face --------------------------------------------------------------------

namespace
{
void textScriptSetText(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    // argv[2] is the first script argument; the two entries before it are the method name and the
    // object.
    if (auto* self = dynamic_cast<GuiTextCtrl*>(object))
        self->setText(argc > 2 ? argv[2].getText() : "");
}

void textScriptSetTextID(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    if (auto* self = dynamic_cast<GuiTextCtrl*>(object))
        self->setTextID(argc > 2 ? argv[2].getText() : "");
}

const ConsoleFunctionHeader kTextSetTextHeader{"void", "( const char* text )", ""};
const ConsoleFunctionHeader kTextSetTextIDHeader{"void", "( const char* textID )", ""};
// The 3, 3 are the least and greatest argument counts, which include the method name and the
// object, so exactly one text is taken.
ConsoleConstructor gTextSetText("GuiTextCtrl", "setText", textScriptSetText, "Sets the text in the control.",
                                3, 3, false, &kTextSetTextHeader);
ConsoleConstructor
    gTextSetTextID("GuiTextCtrl", "setTextID", textScriptSetTextID,
                   "Maps the text ctrl to a variable used in localization, rather than raw text.", 3, 3,
                   false, &kTextSetTextIDHeader);

void exportTextSetText(GuiTextCtrl* self, String text)
{
    guiExportDo(self, [&](GuiTextCtrl& c) { c.setText(text.c_str()); });
}

void exportTextSetTextID(GuiTextCtrl* self, String id)
{
    guiExportDo(self, [&](GuiTextCtrl& c) { c.setTextID(id.c_str()); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiTextCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTextCtrl);
ENGINE_EXPORT_METHOD(GuiTextCtrl, setText, exportTextSetText, "void setText( const char* text )",
                     "Sets the text in the control.");
ENGINE_EXPORT_METHOD(GuiTextCtrl, setTextID, exportTextSetTextID, "void setTextID( const char* textID )",
                     "Maps the text ctrl to a variable used in localization, rather than raw text.");
