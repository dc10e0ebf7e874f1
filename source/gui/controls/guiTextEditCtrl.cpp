// The text edit: its class record, fields and script face, the text's two
// forms, the mouse, the focus, the blink and the drawing.
#include "gui/controls/guiTextEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "core/strings/unicode.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"
#include "platform/platformTime.h"
#include "sfx/sfxTrack.h"

namespace
{
constexpr const char* kTextEditDoc = "A control that allows to edit a single line of text. ";
// Font colour slots of the profile.
constexpr std::uint32_t kFontColor = 0;
constexpr std::uint32_t kFontColorHL = 1;
constexpr std::uint32_t kFontColorNA = 2;
constexpr std::uint32_t kFontColorSEL = 3;
constexpr std::uint32_t kBlinkMilliseconds = 500;
} // namespace

ConcreteClassRep<GuiTextEditCtrl> GuiTextEditCtrl::sClassRep("GuiTextEditCtrl", "TypeGuiTextEditCtrl",
                                                             &GuiTextCtrl::sClassRep, "Gui Text",
                                                             kTextEditDoc);
std::int32_t TypeGuiTextEditCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiTextEditCtrl> gTypeGuiTextEditCtrlRef(&TypeGuiTextEditCtrlRef,
                                                                     "TypeGuiTextEditCtrlRef");

const EngineTypeInfo* GuiTextEditCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiTextEditCtrl, _Private::_ConcreteClassBase<GuiTextEditCtrl>>>
        sType("GuiTextEditCtrl", &EngineExportScope::root(), kTextEditDoc, GuiTextCtrl::staticGetType());
    return &*sType;
}

ENGINE_CALLBACK(GuiTextEditCtrl, onTabComplete, void, "void onTabComplete( const char* val )",
                "Called if tabComplete is true, and the 'tab' key is pressed.\n\n@param val Input to mimick "
                "the '1' sent by the actual tab key button press.\n",
                const char*);
ENGINE_CALLBACK(GuiTextEditCtrl, onReturn, void, "void onReturn()",
                "Called when the 'Return' or 'Enter' key is pressed.\n\n");
ENGINE_CALLBACK(GuiTextEditCtrl, onValidate, void, "void onValidate()",
                "Called whenever the control is validated.\n\n");

GuiTextEditCtrl::GuiTextEditCtrl()
{
    mActive = true;
    // When no object has that name, or it is not a track, the pointer is null and the control
    // starts without a denied sound.
    mDeniedSound = dynamic_cast<SFXTrack*>(Sim::lookupObject("InputDeniedSound"));
    mPasswordMask = StringTable::get().insert("*");
}

void GuiTextEditCtrl::registerFields()
{
    using C = GuiTextEditCtrl;
    beginFieldGroup("Text Input");
    addTypedField("validate", TypeRealString, fieldOffset(&C::mValidateCommand),
                  "Script command to be called when the first validater is lost.\n");
    addTypedField("escapeCommand", TypeRealString, fieldOffset(&C::mEscapeCommand),
                  "Script command to be called when the Escape key is pressed.\n");
    addTypedField("historySize", TypeS32, fieldOffset(&C::mHistorySize),
                  "How large of a history buffer to maintain.\n");
    addTypedField("tabComplete", TypeBool, fieldOffset(&C::mTabComplete),
                  "If true, when the 'tab' key is pressed, it will act as if the Enter key was pressed on "
                  "the control.\n");
    addTypedField("deniedSound", TypeSFXTrackName, fieldOffset(&C::mDeniedSound),
                  "If the attempted text cannot be entered, this sound effect will be played.\n");
    addTypedField("sinkAllKeyEvents", TypeBool, fieldOffset(&C::mSinkAllKeyEvents),
                  "If true, every key event will act as if the Enter key was pressed.\n");
    addTypedField("password", TypeBool, fieldOffset(&C::mPassword),
                  "If true, all characters entered will be stored in the control, however will display as "
                  "the character stored in passwordMask.\n");
    addTypedField("passwordMask", TypeString, fieldOffset(&C::mPasswordMask),
                  "If 'password' is true, this is the character that will be used to mask the characters "
                  "in the control.\n");
    endFieldGroup("Text Input");
    Parent::registerFields();
}

// ---- The text ---------------------------------------------------------------------

bool GuiTextEditCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // A size assigned from a GUI file is taken as it stands, but never
    // allocates more entries than a screen could ever browse.
    constexpr std::int32_t kMostHistory = 1 << 12;
    // A negative size becomes 0 and 5000 becomes 4096, so the conversion to size_t below cannot
    // turn a negative number into a huge one.
    mHistorySize = std::clamp(mHistorySize, 0, kMostHistory);
    mHistory.assign(static_cast<std::size_t>(mHistorySize), std::u16string());
    if (mDisplay[0])
    {
        // The start text must not overwrite the variable it is bound to.
        const InternedString variable = mConsoleVariable;
        mConsoleVariable = InternedString();
        // The parent's onAdd fills only the display buffer; this call brings the same text into
        // mEditText and puts the caret at its end.
        setText(mDisplay);
        mConsoleVariable = variable;
    }
    return true;
}

void GuiTextEditCtrl::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // After a write to the text field the edit text is loaded again from the display buffer, so
    // both forms hold the same text, cut to MaxTextBytes.
    if (slotName && strcasecmp(slotName, "text") == 0)
        setText(mDisplay);
}

// The text lives in two forms: the parent's display buffer, UTF-8 and cut to MaxTextBytes, and
// mEditText, which is what is edited, drawn and returned. Both setText overloads update the two
// together; setValue changes the second alone.
void GuiTextEditCtrl::setText(const char* text)
{
    if (text && *text)
    {
        // The display buffer may be the text itself.
        const String copy(text);
        Parent::setText(copy.c_str());
        mEditText.set(copy.c_str());
    }
    else
    {
        mEditText.set(static_cast<const char*>(nullptr));
        // An empty string and not null, because the parent reads null as "keep the present text".
        Parent::setText("");
    }
    // The caret goes to the end, but the selection is not touched here; renderEditText drops it if
    // it no longer fits the new text.
    mCursorIndex = getEditLength();
}

void GuiTextEditCtrl::setText(const char16_t* text)
{
    if (text && *text)
    {
        const std::uint32_t units = utf16Length(text);
        // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for its
        // two units, so three per unit is always enough. The extra byte is the terminator.
        std::vector<char> utf8(std::size_t{units} * 3 + 1);
        (void)utf16ToUtf8(text, utf8.data(), static_cast<std::uint32_t>(utf8.size()));
        Parent::setText(utf8.data());
        mEditText.set(text);
    }
    else
    {
        mEditText.set(static_cast<const char16_t*>(nullptr));
        Parent::setText("");
    }
    mCursorIndex = getEditLength();
}

// The caller's buffer must have room for MaxTextBytes + 1 bytes; no size is passed. A longer edit
// text is cut on a character boundary.
void GuiTextEditCtrl::getText(char* buffer)
{
    if (!buffer)
        return;
    const char* text = mEditText.getPtr8();
    const std::size_t length = utf8PrefixLength(text, MaxTextBytes);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

const char* GuiTextEditCtrl::getValue()
{
    // Typed text keeps its case: a folded entry would hand back an earlier
    // spelling of the same letters.
    return StringTable::get().insert(mEditText.getPtr8(), true).c_str();
}

void GuiTextEditCtrl::setValue(const char* value)
{
    // Unlike setText, this leaves the display buffer and the bound variable alone and does not
    // refit. GuiTextCtrl::onWake comes through here with the text it read from the variable.
    mEditText.set(value);
    mCursorIndex = getEditLength();
}

void GuiTextEditCtrl::setCursorPos(std::int32_t position)
{
    // The length itself is a valid position: the caret then stands after the last character.
    const std::int32_t clamped = std::clamp(position, 0, getEditLength());
    if (clamped == mCursorIndex)
        return;
    mCursorIndex = clamped;
    invalidate();
}

bool GuiTextEditCtrl::isAllTextSelected() const
{
    // With an empty text this is true when both ends are 0.
    return mSelStart == 0 && mSelEnd == getEditLength();
}

void GuiTextEditCtrl::selectAllText()
{
    // The caret stays where it is; only the selection changes.
    mSelStart = 0;
    mSelEnd = getEditLength();
    invalidate();
}

void GuiTextEditCtrl::clearSelectedText()
{
    clearSelection();
    invalidate();
}

void GuiTextEditCtrl::forceValidateText()
{
    // Runs the script command alone, whether or not the text has changed. The onValidate callback
    // is raised separately, in runFocusLoss.
    if (!mValidateCommand.isEmpty())
        (void)evaluateAsThisControl(mValidateCommand.c_str());
}

void GuiTextEditCtrl::notifyEdit()
{
    (void)execCommand();
    // Written after the command has run, and from the whole edit text rather than the display
    // buffer, which is cut to MaxTextBytes.
    if (mConsoleVariable && *mConsoleVariable.c_str())
        setVariableText(mEditText.getPtr8());
}

// ---- Callbacks ----------------------------------------------------------------------

void GuiTextEditCtrl::onTabComplete(const char* val)
{
    GuiTextEditCtrl_onTabComplete_callback.raise(this, val);
}

void GuiTextEditCtrl::onReturn()
{
    GuiTextEditCtrl_onReturn_callback.raise(this);
}

void GuiTextEditCtrl::onValidate()
{
    GuiTextEditCtrl_onValidate_callback.raise(this);
}

// ---- Measuring and the hit test --------------------------------------------------------

bool GuiTextEditCtrl::fontCanDraw(char16_t ch) const
{
    // A surrogate is half a character: nothing can draw it alone.
    if (ch < 10 || (ch >= 0xD800 && ch <= 0xDFFF))
        return false;
    return mProfile && !mProfile->mFont.isNull() && mProfile->mFont->isValidChar(ch);
}

// The result points into mEditText or into storage, so it holds only while storage lives and the
// text is not changed.
const char16_t* GuiTextEditCtrl::displayString(std::vector<char16_t>& storage)
{
    if (!mPassword)
        return mEditText.getPtr();
    const char* mask = mPasswordMask ? mPasswordMask.c_str() : "";
    // Only the first character of the mask is used; a missing or empty mask falls back to an
    // asterisk.
    const char16_t unit = mask && *mask ? toUtf16Unit(decodeUtf8Char(mask)) : u'*';
    // One mask unit for each UTF-16 unit of the text, so caret and selection indices fit the
    // masked string as they stand.
    storage.assign(mEditText.length(), unit);
    // displayWidth stops at a zero unit, so the masked string needs its own terminator.
    storage.push_back(0);
    return storage.data();
}

std::int32_t GuiTextEditCtrl::displayWidth(const char16_t* display, std::int32_t start,
                                           std::int32_t count) const
{
    if (!mProfile || mProfile->mFont.isNull())
        return 0;
    GFont& font = *mProfile->mFont;
    std::int32_t width = 0;
    // A count that runs past the end stops at the terminator. The start must lie within the text.
    for (std::int32_t i = start; i < start + count && display[i]; ++i)
        if (fontCanDraw(display[i]))
            width += font.getCharInfo(display[i]).advance;
    return width;
}

// Turns a canvas point into a text index by its x alone. Returns -1 for a point left of the
// control and -2 for one at or beyond its right edge; callers must handle both before using the
// result as an index.
std::int32_t GuiTextEditCtrl::indexAtPoint(const Point2I& canvasPoint)
{
    invalidate();
    const std::int32_t left = getGlobalPosition().x;
    if (canvasPoint.x < left)
        return -1;
    // With left 100 and width 50, x 149 is still inside and x 150 gives -2.
    if (canvasPoint.x >= left + getExtent().x)
        return -2;
    const std::int32_t length = getEditLength();
    if (length == 0)
        return 0;
    std::vector<char16_t> storage;
    const char16_t* display = displayString(storage);
    // mTextOriginX was stored by the last renderEditText and includes its scroll, so the test
    // matches the text as it was last drawn.
    const std::int32_t target = canvasPoint.x - mTextOriginX;
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < length; ++i)
    {
        sum += displayWidth(display, i, 1);
        // With the origin at 103, advances of 10 and a click at x 118, target is 15; the sums run
        // 10, 20, so index 1 is returned. The result is the character under the point, not the
        // nearest gap. A point in the left padding has a negative target and gives 0.
        if (sum > target)
            return i;
    }
    return length;
}

// ---- Mouse ----------------------------------------------------------------------------

void GuiTextEditCtrl::textMouseDown(const GuiInputEvent& event)
{
    // A double click selects the whole text. The caret still goes to the clicked place below, so a
    // drag that follows starts a new selection from there.
    if (event.mouseClickCount >= 2)
    {
        mSelStart = 0;
        mSelEnd = getEditLength();
        invalidate();
    }
    else
        clearSelection();
    const std::int32_t index = indexAtPoint(event.mousePoint);
    // A press outside the text area is mapped to the nearer end: -1 to the start, -2 to the end.
    mCursorIndex = index == -1 ? 0 : index == -2 ? getEditLength() : index;
    mDragAnchor = mCursorIndex;
    // The lock keeps drag and release events coming here when the pointer leaves the control,
    // which the drag scroll depends on; textMouseUp releases it.
    lockMouse();
    mDragActive = true;
    setFirstResponder();
}

void GuiTextEditCtrl::textMouseDragged(const GuiInputEvent& event)
{
    const std::int32_t index = indexAtPoint(event.mousePoint);
    // Outside the control the drag sets only a direction and the caret stays put; blinkAndScroll
    // then moves it frame by frame.
    if (index == -1 || index == -2)
        mAutoScrollDir = index == -1 ? -1 : 1;
    else
    {
        mAutoScrollDir = 0;
        mCursorIndex = index;
    }
    // Back at the anchor nothing is selected, and the range is cleared rather than left with equal
    // ends.
    if (mDragAnchor == mCursorIndex)
        clearSelection();
    else
    {
        // The anchor stays fixed and the caret may be on either side of it: anchor 5 and caret 2
        // give the range 2 to 5, so start never exceeds end.
        mSelStart = std::max(0, std::min(mDragAnchor, mCursorIndex));
        mSelEnd = std::max(mDragAnchor, mCursorIndex);
    }
}

void GuiTextEditCtrl::textMouseUp()
{
    mDragActive = false;
    // Without this reset the direction would outlive the drag and apply as soon as the next press
    // sets mDragActive.
    mAutoScrollDir = 0;
    unlockMouse();
}

void GuiTextEditCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (mActive)
        textMouseDown(event);
}

void GuiTextEditCtrl::onMouseDragged(const GuiInputEvent& event)
{
    textMouseDragged(event);
}

void GuiTextEditCtrl::onMouseUp(const GuiInputEvent&)
{
    textMouseUp();
}

// ---- Focus ----------------------------------------------------------------------------

namespace
{
// Typed text reaches the edit only while the window translates keys into
// characters; the native accelerators would otherwise eat its shortcuts.
void setCanvasTextEntry(GuiControl& control, bool on)
{
    GuiCanvas* canvas = control.getRoot();
    // A control that is not under a canvas has no window state to switch.
    if (!canvas)
        return;
    if (on)
    {
        canvas->enableKeyboardTranslation();
        canvas->setNativeAcceleratorsEnabled(false);
    }
    else
    {
        // Undoes the two steps above in reverse order.
        canvas->setNativeAcceleratorsEnabled(true);
        canvas->disableKeyboardTranslation();
    }
}
} // namespace

void GuiTextEditCtrl::setFirstResponder()
{
    GuiControl::setFirstResponder();
    // The base call may not have given this control the focus; the window's key handling is
    // switched only when it did.
    if (isFirstResponder())
        setCanvasTextEntry(*this, true);
}

void GuiTextEditCtrl::onGainFirstResponder()
{
    Parent::onGainFirstResponder();
    // The canvas also hands the focus over directly (a Tab move).
    setCanvasTextEntry(*this, true);
}

void GuiTextEditCtrl::runFocusLoss()
{
    // The script command runs first, then the onValidate callback, and the base's handling of the
    // loss comes last.
    forceValidateText();
    onValidate();
    GuiControl::onLoseFirstResponder();
}

void GuiTextEditCtrl::onLoseFirstResponder()
{
    // Switched off before the validation scripts run. If a script moves the focus to another edit,
    // that edit turns text entry on, and switching it off afterwards would leave it without typed
    // characters.
    setCanvasTextEntry(*this, false);
    runFocusLoss();
}

// ---- Blink and drag scroll --------------------------------------------------------------

void GuiTextEditCtrl::blinkAndScroll()
{
    // Without the focus neither the blink nor the drag scroll advances.
    if (!isFirstResponder())
        return;
    ++mBlinkFrames;
    const std::uint32_t now = Platform::getVirtualMilliseconds();
    // Both conditions must hold: more than 500 ms and more than three frames. At 200 ms a frame,
    // three frames make 600 ms but the caret changes only on the fourth, so a slow frame rate does
    // not make it flicker on every other frame.
    if (now - mLastBlinkTime > kBlinkMilliseconds && mBlinkFrames > 3)
    {
        mCaretVisible = !mCaretVisible;
        mLastBlinkTime = now;
        mBlinkFrames = 0;
        invalidate();
    }
    // One position per frame, stopped at either end of the text. The direction stays set until the
    // drag returns inside or the button is released.
    if (mDragActive && mAutoScrollDir != 0)
        mCursorIndex = std::clamp(mCursorIndex + mAutoScrollDir, 0, getEditLength());
}

void GuiTextEditCtrl::beforeRender()
{
    // The parent's beforeRender is not called: it copies the bound variable into the control
    // before each draw and could replace text that is being typed.
    blinkAndScroll();
}

// ---- Drawing --------------------------------------------------------------------------------

void GuiTextEditCtrl::onRender(const Point2I& offset, const RectI&)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile)
        return;
    const RectI rect(offset, getExtent());
    const bool focused = isFirstResponder();
    // The second corner is the last pixel inside the rectangle: a width of 100 at x 10 ends at
    // 109.
    if (mProfile->mOpaque)
        draw->fillRect(rect.point, rect.point + rect.extent - Point2I(1, 1),
                       focused ? mProfile->mFillColorHL : mProfile->mFillColor);
    // A positive border is drawn in any case, a negative one only when the profile has a texture.
    if (mProfile->mBorder > 0 || (mProfile->mBorder < 0 && mProfile->mTextureObject))
        drawProfileBorder(*draw, rect, mProfile);
    renderEditText(rect, focused);
}

void GuiTextEditCtrl::renderEditText(const RectI& rect, bool focused)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile || mProfile->mFont.isNull())
        return;
    GFont* font = mProfile->mFont.getPointer();
    std::vector<char16_t> storage;
    const char16_t* display = displayString(storage);
    const std::int32_t length = getEditLength();
    // The text can become shorter without the caret being moved, so it is brought back into range
    // before anything is measured from it.
    if (mCursorIndex > length)
        mCursorIndex = length;

    // A zero horizontal offset in the profile means the default padding of 3 pixels, not no
    // padding.
    const std::int32_t padX = mProfile->mTextOffset.x != 0 ? mProfile->mTextOffset.x : 3;
    const std::int32_t padY = mProfile->mTextOffset.y;
    const std::int32_t fontHeight = static_cast<std::int32_t>(font->getHeight());
    // Centres the line between the vertical paddings: with height 30, padY 2 and font height 16
    // the text starts 2 + (30 - 4 - 16) / 2 = 7 pixels down.
    const std::int32_t originY = rect.point.y + padY + (rect.extent.y - 2 * padY - fontHeight) / 2;
    const std::int32_t textWidth = displayWidth(display, 0, length);
    const std::int32_t left = rect.point.x;
    const std::int32_t width = rect.extent.x;
    // The origin is worked out anew on each draw, first from the alignment and then shifted to
    // bring the caret into view; no scroll position is carried over from the last draw.
    std::int32_t originX;
    switch (mProfile->mAlignment)
    {
    case GuiControlProfile::RightJustify:
        originX = left + width - padX - textWidth;
        break;
    case GuiControlProfile::CenterJustify:
        originX = left + (width - textWidth) / 2;
        break;
    default:
        originX = left + padX;
        break;
    }
    const ColorI& textColor = mProfile->mFontColors[mActive ? kFontColor : kFontColorNA];
    const bool movable = mProfile->mAlignment == GuiControlProfile::RightJustify ||
                         mProfile->mAlignment == GuiControlProfile::CenterJustify;
    if (movable && textWidth >= width - padX && originX + textWidth < left + width - padX)
        originX = left + width - padX - textWidth;
    // Losing the focus does not clear the selection by itself; it goes at the next draw without
    // focus.
    if (!focused)
        clearSelection();

    std::int32_t cursorX = originX;
    if (focused && mActive)
    {
        // At least one pixel: a narrower control would jump by nothing and
        // then divide by it.
        const std::int32_t jump = std::max(1, (width / 4) * 3);
        const std::int32_t cursorRel = displayWidth(display, 0, mCursorIndex);
        // The caret would fall beyond the right edge, so the text has to move left.
        if (originX + cursorRel + 1 >= left + width)
        {
            // Less than one jump of text remains after the caret, so the end of the text is set
            // against the right padding. With left 0, width 100, padX 3, textWidth 250 and
            // cursorRel 200, originX becomes -153 and the caret is drawn at 47.
            if (cursorRel + jump > textWidth)
                originX = left + width - padX - textWidth;
            else
            {
                // With left 0, width 100, originX 3, textWidth 500 and cursorRel 200, n is (200 -
                // 100) / 75 = 1 and originX becomes 3 - 75 - 100 + 1 = -171, so the caret is drawn
                // at 29.
                const std::int32_t n = (cursorRel - width) / jump;
                originX = originX - n * jump - width + 1;
            }
        }
        else if (originX + cursorRel < left + padX)
        {
            // Within the first jump the text is shown from its start. Further on it moves by whole
            // jumps: with left 0, jump 75 and cursorRel 160, originX becomes -150 and the caret is
            // drawn at 10.
            if (cursorRel < jump)
                originX = left + padX;
            else
                originX = left - (cursorRel / jump) * jump;
        }
        cursorX = originX + cursorRel;
    }
    // Kept for indexAtPoint, which needs the scrolled origin to turn a click into an index.
    mTextOriginX = originX;
    mTextOriginY = originY;
    // The text may have been replaced since the selection was made. A stale range would make the
    // pieces below read beyond the end of the string or get a negative count.
    if (mSelStart > length || mSelEnd > length || mSelStart > mSelEnd)
        clearSelection();

    const ColorI* colors = mProfile->mFontColors;
    Point2I pen(originX, originY);
    // Draws one run in one colour and moves the pen by that run's width, so the pieces must be
    // drawn from left to right.
    auto drawPiece = [&](std::int32_t start, std::int32_t count, const ColorI& color)
    {
        draw->setModulationColor(color);
        (void)draw->drawTextN(font, pen, display + start, static_cast<std::uint32_t>(count), colors,
                              GuiControlProfile::FontColorCount - 1);
        pen.x += displayWidth(display, start, count);
    };
    // The text is drawn in up to three runs: "hello" with the selection 1 to 3 is drawn as "h",
    // "el" and "lo". When both ends are 0, only the last run is drawn, and it covers the whole
    // text.
    if (mSelStart > 0)
        drawPiece(0, mSelStart, textColor);
    if (mSelEnd > 0)
    {
        const std::int32_t selWidth = displayWidth(display, mSelStart, mSelEnd - mSelStart);
        // The selection's background covers the control's height and is filled first, so that the
        // selected text lies over it.
        draw->fillRect(Point2I(pen.x, rect.point.y),
                       Point2I(pen.x + selWidth, rect.point.y + rect.extent.y - 1),
                       mProfile->mFontColors[kFontColorSEL]);
        drawPiece(mSelStart, mSelEnd - mSelStart, mProfile->mFontColors[kFontColorHL]);
    }
    if (mSelEnd < length)
        drawPiece(mSelEnd, length - mSelEnd, textColor);

    if (focused && mCaretVisible)
    {
        std::int32_t top = originY, bottom = originY + fontHeight;
        // A font as tall as the control or taller would push the caret line past its edges, so the
        // line takes the control's height instead.
        if (fontHeight >= rect.extent.y)
        {
            top = rect.point.y;
            bottom = rect.point.y + rect.extent.y;
        }
        draw->drawLine(Point2I(cursorX, top), Point2I(cursorX, bottom), mProfile->mCursorColor);
    }
}

// ---- Script face ------------------------------------------------------------------------

namespace
{
String exportEditGetText(GuiTextEditCtrl* self)
{
    return guiExportCall(self, String(),
                         [](GuiTextEditCtrl& c)
                         {
                             char buffer[GuiTextCtrl::MaxTextBytes + 1];
                             // Scripts get the real text even when the password flag masks the
                             // drawing, and at most MaxTextBytes bytes of it, which is what the
                             // buffer is sized for.
                             c.getText(buffer);
                             return String(buffer);
                         });
}

void exportEditSetText(GuiTextEditCtrl* self, String text)
{
    guiExportDo(self, [&](GuiTextEditCtrl& c) { c.setText(text.c_str()); });
}

std::int32_t exportEditGetCursorPos(GuiTextEditCtrl* self)
{
    return guiExportCall(self, 0, [](GuiTextEditCtrl& c) { return c.getCursorPos(); });
}

void exportEditSetCursorPos(GuiTextEditCtrl* self, std::int32_t position)
{
    // Positions count UTF-16 units, not bytes, so a character stored as a surrogate pair takes
    // two. Values out of range are clamped by setCursorPos.
    guiExportDo(self, [&](GuiTextEditCtrl& c) { c.setCursorPos(position); });
}

bool exportEditIsAllTextSelected(GuiTextEditCtrl* self)
{
    return guiExportCall(self, false, [](GuiTextEditCtrl& c) { return c.isAllTextSelected(); });
}

void exportEditSelectAllText(GuiTextEditCtrl* self)
{
    guiExportDo(self, [](GuiTextEditCtrl& c) { c.selectAllText(); });
}

void exportEditClearSelectedText(GuiTextEditCtrl* self)
{
    guiExportDo(self, [](GuiTextEditCtrl& c) { c.clearSelectedText(); });
}

void exportEditForceValidateText(GuiTextEditCtrl* self)
{
    // Runs only the validate command; the onValidate callback is not raised on this path.
    guiExportDo(self, [](GuiTextEditCtrl& c) { c.forceValidateText(); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiTextEditCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiTextEditCtrl);
ENGINE_SCRIPT_METHOD0_HEADED(
    GuiTextEditCtrl, getText, exportEditGetText, "String getText()",
    "@brief Acquires the current text displayed in this control.\n\n@return The current text "
    "within the control.\n\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextEditCtrl, setText, exportEditSetText, "void setText( const char* text )",
                     "@brief Sets the text in the control.\n\n@param text Text to place in the control.\n\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextEditCtrl, getCursorPos, exportEditGetCursorPos, "int getCursorPos()",
                      "Returns the current position of the text cursor in the control.\n\n");
ENGINE_SCRIPT_METHOD_HEADED(GuiTextEditCtrl, setCursorPos, exportEditSetCursorPos,
                     "void setCursorPos( int position )",
                     "Sets the text cursor at the defined position within the control.\n\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextEditCtrl, isAllTextSelected, exportEditIsAllTextSelected,
                      "bool isAllTextSelected()",
                      "Checks to see if all text in the control has been selected.\n\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextEditCtrl, selectAllText, exportEditSelectAllText, "void selectAllText()",
                      "Selects all text within the control.\n\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextEditCtrl, clearSelectedText, exportEditClearSelectedText,
                      "void clearSelectedText()", "Unselects all selected text in the control.\n\n");
ENGINE_SCRIPT_METHOD0_HEADED(GuiTextEditCtrl, forceValidateText, exportEditForceValidateText,
                      "void forceValidateText()", "Force a validation to occur.\n\n");
