// The callback text: class record, fields, callbacks, mouse handling,
// drawing and script methods.
#include "krn_common/fbTextCtrl.h"

#include <strings.h>

#include <cstdlib>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "krn_common/fbHLMLTextCtrl.h"

// Draws a line of text in a colour chosen from its highlight state and turns mouse events into
// script callbacks, or hands clicks to the parent. Enter and leave both run through hover, which
// raises the callback first and then updates the highlight here and on the linked control. The
// script methods at the end only set text, colour and flags, which onRender reads when it draws. A
// callback may delete the control, so the code after one goes on only through a SimObjectPtr that
// is still set.
ConcreteClassRep<fbTextCtrl> fbTextCtrl::sClassRep("fbTextCtrl", "TypefbTextCtrl", &GuiTextCtrl::sClassRep,
                                                   "Gui Text");
std::int32_t TypefbTextCtrlRef = -1;
SimObjectRefConsoleBaseType<fbTextCtrl> gTypefbTextCtrlRef(&TypefbTextCtrlRef, "TypefbTextCtrlRef");

const EngineTypeInfo* fbTextCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<fbTextCtrl, _Private::_ConcreteClassBase<fbTextCtrl>>>
        sType("fbTextCtrl", &EngineExportScope::root(),
              "A text that highlights under the mouse and reports it.", GuiTextCtrl::staticGetType());
    return &*sType;
}

void fbTextCtrl::registerFields()
{
    Parent::registerFields();
    using C = fbTextCtrl;
    addTypedField("HLon", TypeBool, fieldOffset(&C::mHLon));
    addTypedField("passEvents", TypeBool, fieldOffset(&C::mPassEvents), "don't touch events, pass to parent");
    // Makes onRender take the profile's colour 0 instead of textColor; the text is still drawn by
    // this class.
    addTypedField("useProfileColor", TypeBool, fieldOffset(&C::mUseProfileColor),
                  "don't touch rendering, pass to parent");
    addTypedField("textColor", TypeColorI, fieldOffset(&C::mTextColor), "font color");
}

ENGINE_CALLBACK(fbTextCtrl, onMouseDown, void, "void onMouseDown()", "Called when the control is clicked.");
ENGINE_CALLBACK(fbTextCtrl, onMouseEnter, void, "void onMouseEnter()",
                "Called when the mouse enters the control.");
ENGINE_CALLBACK(fbTextCtrl, onMouseLeave, void, "void onMouseLeave()",
                "Called when the mouse leaves the control.");

void fbTextCtrl::callOnMouseDown()
{
    fbTextCtrl_onMouseDown_callback.raise(this);
}

void fbTextCtrl::callOnMouseEnter()
{
    fbTextCtrl_onMouseEnter_callback.raise(this);
}

void fbTextCtrl::callOnMouseLeave()
{
    fbTextCtrl_onMouseLeave_callback.raise(this);
}

void fbTextCtrl::linkMarkupCtrl(fbHLMLTextCtrl* control)
{
    mLinkedCtrl = control;
    // hover passes this flag along with the pointer, so the two must be set together.
    mLinkedIsMarkup = true;
}

void fbTextCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (GFXDrawHelper* draw = guiDrawHelper(); draw && mProfile)
    {
        ColorI colour = mTextColor;
        // Highlighting wins over both other colours, but only on an active control: with
        // mForceHighlight set and mActive false, the text falls back to the profile's colour 0 or
        // to textColor.
        if ((mHighlighted || mForceHighlight) && mActive)
            colour = mProfile->mFontColors[1];
        else if (mUseProfileColor)
            colour = mProfile->mFontColors[0];
        // The text is drawn opaque whatever the alpha of textColor or of the profile's colour.
        colour.alpha = 255;
        draw->setModulationColor(colour);
        drawJustifiedText(offset, getExtent(), mDisplay);
    }
    // Children are drawn even when there is no draw helper or profile and the text is skipped.
    renderChildren(offset, updateRect);
}

void fbTextCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!mActive)
        return;
    // A passed click raises no callback and runs no command here; without a parent it is dropped.
    if (mPassEvents)
    {
        if (GuiControl* parent = getParent())
            parent->onMouseDown(event);
        return;
    }
    // The callback may delete the control.
    SimObjectPtr<fbTextCtrl> self(this);
    callOnMouseDown();
    // self is tested first, since the other calls would touch freed memory after a delete. A
    // callback that hides the control or puts it to sleep also stops the command.
    if (self && isVisible() && isAwake())
        (void)execCommand();
}

void fbTextCtrl::onMouseUp(const GuiInputEvent& event)
{
    if (mActive && mPassEvents)
        if (GuiControl* parent = getParent())
            parent->onMouseUp(event);
}

void fbTextCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    if (mActive && mPassEvents)
        if (GuiControl* parent = getParent())
            parent->onRightMouseDown(event);
}

void fbTextCtrl::hover(bool on)
{
    if (!mActive)
        return;
    SimObjectPtr<fbTextCtrl> self(this);
    if (on)
        callOnMouseEnter();
    else
        callOnMouseLeave();
    // The callbacks are raised whatever HLon says; the flag governs only the highlight, here and
    // on the linked control.
    if (!self || !mHLon)
        return;
    // A forced highlight outlasts the mouse: after setForceHighlight(true), a leave keeps
    // mHighlighted true while the linked control is still told false.
    if (!mForceHighlight)
        mHighlighted = on;
    fbSetLinkedHighlight(mLinkedCtrl.getPointer(), mLinkedIsMarkup, on);
}

void fbTextCtrl::onMouseEnter(const GuiInputEvent&)
{
    hover(true);
}

void fbTextCtrl::onMouseLeave(const GuiInputEvent&)
{
    hover(false);
}

void fbTextCtrl::fitToText()
{
    if (!mProfile || (!mProfile->mAutoSizeWidth && !mProfile->mAutoSizeHeight))
        return;
    // The font is loaded on demand. The handle is tested again afterwards, because measuring needs
    // a font even if the load reports success.
    if (mProfile->mFont.isNull() && !mProfile->loadFont())
        return;
    if (mProfile->mFont.isNull())
        return;
    // Starts from the current extent so that a direction without auto-size keeps its value.
    Point2I size = getExtent();
    if (mProfile->mAutoSizeWidth)
        size.x = mDisplay[0] ? static_cast<std::int32_t>(mProfile->mFont->measureText(mDisplay)) : 0;
    if (mProfile->mAutoSizeHeight)
        size.y = static_cast<std::int32_t>(mProfile->mFont->getHeight());
    (void)setExtent(size);
}

// ---- Script methods ------------------------------------------------------------------------

namespace
{
/// "true" in any case, or a number that is not 0.
bool fbTextFlag(const char* text)
{
    // Text that does not begin with a number parses as 0: "TRUE" and "0.5" give true, "0" and
    // "yes" give false.
    return strcasecmp(text, "true") == 0 || std::strtod(text, nullptr) != 0.0;
}

// Null for an object of another class, in which case the script methods below do nothing.
fbTextCtrl* fbTextSelf(SimObject* object)
{
    return dynamic_cast<fbTextCtrl*>(object);
}

void fbTextScriptSetText(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (fbTextCtrl* self = fbTextSelf(object))
        self->setText(argv[2].getText());
}

// The number's fraction is cut off before masking: "300.7" becomes 300 and then 44, "-1" becomes
// 255.
std::uint8_t fbTextChannel(ScriptValueRef& value)
{
    // Reduced to the low 8 bits, as the colour's channel holds them.
    return static_cast<std::uint8_t>(static_cast<std::int64_t>(std::strtod(value.getText(), nullptr)) & 0xFF);
}

void fbTextScriptSetColor(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (fbTextCtrl* self = fbTextSelf(object))
        self->setTextColor(
            ColorI(fbTextChannel(argv[2]), fbTextChannel(argv[3]), fbTextChannel(argv[4]), 255));
}

// Not lasting where HLon is set, as the next enter or leave overwrites it; ForceHighlight holds
// until it is switched off.
void fbTextScriptHighlight(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (fbTextCtrl* self = fbTextSelf(object))
        self->setHighlighted(fbTextFlag(argv[2].getText()));
}

void fbTextScriptForceHighlight(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    if (fbTextCtrl* self = fbTextSelf(object))
        self->setForceHighlight(fbTextFlag(argv[2].getText()));
}

// The counts include the method name and the object, so 3 means one script argument, found in
// argv[2].
ConsoleConstructor gFbTextSetText("fbTextCtrl", "setText", fbTextScriptSetText, "(string text)", 3, 3);
ConsoleConstructor gFbTextSetColor("fbTextCtrl", "setColor", fbTextScriptSetColor, "(int r, int g, int b)", 5,
                                   5);
ConsoleConstructor gFbTextHighlight("fbTextCtrl", "Highlight", fbTextScriptHighlight, "(bool on)", 3, 3);
ConsoleConstructor gFbTextForceHighlight("fbTextCtrl", "ForceHighlight", fbTextScriptForceHighlight,
                                         "(bool on)", 3, 3);
} // namespace

ENGINE_EXPORT_CREATE(fbTextCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(fbTextCtrl);
