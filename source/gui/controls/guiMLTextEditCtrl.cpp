// The editable markup text control: keys, clipboard, cursor moves and the
// drawn cursor.
#include "gui/controls/guiMLTextEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "core/strings/unicode.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platformClipboard.h"

namespace
{
// Keyboard input is turned into edits of the markup text here, on top of the layout and text
// operations inherited from GuiMLTextCtrl. onKeyDown sorts a key into clipboard work, deletion,
// cursor movement or a typed character, and the edits end in insertChars or deleteChars. The
// selection flag, the cursor index and a remembered horizontal pixel position are shared by these
// paths, and typing or pasting first removes an active selection. While the control has the
// keyboard focus, the canvas is switched to keyboard translation and its native accelerators are
// off.
constexpr const char* kGuiMLTextEditCtrlDoc = "A control that allows to edit multiple lines of text.";
// Each mask joins two bits, and onKeyDown tests for a non-zero overlap, so either bit alone counts
// as the modifier being held.
constexpr std::uint8_t kEditShift = 1 | 2;
constexpr std::uint8_t kEditCtrl = 4 | 8;

enum EditKey : std::uint32_t
{
    kEditBackspace = 1,
    kEditTab = 2,
    kEditReturn = 3,
    kEditEscape = 9,
    kEditEnd = 13,
    kEditHome = 14,
    kEditLeft = 15,
    kEditUp = 16,
    kEditRight = 17,
    kEditDown = 18,
    kEditDelete = 21,
    kEditC = 35,
    kEditV = 54,
    kEditX = 56,
};
} // namespace

ConcreteClassRep<GuiMLTextEditCtrl> GuiMLTextEditCtrl::sClassRep("GuiMLTextEditCtrl", "TypeGuiMLTextEditCtrl",
                                                                 &GuiMLTextCtrl::sClassRep, "Gui Text",
                                                                 kGuiMLTextEditCtrlDoc);
std::int32_t TypeGuiMLTextEditCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiMLTextEditCtrl> gTypeGuiMLTextEditCtrlRef(&TypeGuiMLTextEditCtrlRef, "TypeGuiMLTextEditCtrlRef");

const EngineTypeInfo* GuiMLTextEditCtrl::staticGetType()
{
    // Built on the first call and kept afterwards. The parent's type is requested as a constructor
    // argument, so it exists before this one does.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiMLTextEditCtrl, _Private::_ConcreteClassBase<GuiMLTextEditCtrl>>>
        sType("GuiMLTextEditCtrl", &EngineExportScope::root(), kGuiMLTextEditCtrlDoc,
              GuiMLTextCtrl::staticGetType());
    return &*sType;
}

const EngineTypeInfo* GuiMLTextEditCtrl::getType() const
{
    return staticGetType();
}

void GuiMLTextEditCtrl::registerFields()
{
    addTypedField(
        "escapeCommand", TypeString, fieldOffset(&GuiMLTextEditCtrl::mEscapeCommand),
        "Script function to run whenever the 'escape' key is pressed when this control is in focus.\n");
    Parent::registerFields();
}

GuiMLTextEditCtrl::GuiMLTextEditCtrl()
{
    // Set after the base constructor has run, so these values override whatever the base chose for
    // the flags.
    mEditVariant = true;
    mActive = true;
    mRememberedXValid = false;
}

bool GuiMLTextEditCtrl::resize(const Point2I& position, const Point2I& extent)
{
    Point2I wanted = extent;
    // The field always fills its parent vertically.
    if (GuiControl* parent = getParent())
        wanted.y = std::max(wanted.y, parent->getExtent().y);
    // Only the height is raised, never lowered: with a parent 300 high, a request for 40 becomes
    // 300 and a request for 500 stays. The width passes through unchanged.
    return Parent::resize(position, wanted);
}

void GuiMLTextEditCtrl::setFirstResponder()
{
    // Names GuiControl directly, so a version in GuiMLTextCtrl would not be run.
    GuiControl::setFirstResponder();
    if (GuiCanvas* canvas = getRoot())
    {
        // onKeyDown inserts event.ascii, so it depends on keys arriving with their translated
        // character. onLoseFirstResponder undoes both settings in reverse order.
        canvas->enableKeyboardTranslation();
        canvas->setNativeAcceleratorsEnabled(false);
    }
}

void GuiMLTextEditCtrl::onLoseFirstResponder()
{
    if (GuiCanvas* canvas = getRoot())
    {
        canvas->setNativeAcceleratorsEnabled(true);
        canvas->disableKeyboardTranslation();
    }
    invalidate();
}

bool GuiMLTextEditCtrl::onWake()
{
    // If the parent fails to wake, the canvas is left untouched and the failure is passed on.
    if (!Parent::onWake())
        return false;
    if (GuiCanvas* canvas = getRoot())
        canvas->enableKeyboardTranslation();
    return true;
}

void GuiMLTextEditCtrl::deleteSelection()
{
    if (!mSelectionActive)
        return;
    mSelectionActive = false;
    // mSelectionEnd is the last selected position itself, while deleteChars takes the position
    // after it. A selection from 2 to 4 calls deleteChars(2, 5) and removes three units.
    deleteChars(mSelectionStart, mSelectionEnd + 1);
    mCursor = mSelectionStart;
}

void GuiMLTextEditCtrl::insertText(const char* text, std::size_t bytes)
{
    // Must come first: it moves mCursor to the start of the removed selection, which is where the
    // new text belongs.
    deleteSelection();
    insertChars(text, bytes, mCursor);
}

void GuiMLTextEditCtrl::deleteByKey(bool backwards)
{
    // With a selection, Backspace and Delete do the same thing and remove just the selection, no
    // neighbouring character.
    if (mSelectionActive)
    {
        deleteSelection();
        return;
    }
    const std::int32_t n = static_cast<std::int32_t>(mText.size());
    // The bounds make Backspace at position 0 and Delete at the end of the text do nothing.
    if (backwards && mCursor > 0)
        deleteChars(mCursor - 1, mCursor);
    else if (!backwards && mCursor < n)
        deleteChars(mCursor, mCursor + 1);
}

void GuiMLTextEditCtrl::moveCursorByKey(std::uint32_t keyCode)
{
    mSelectionActive = false;
    // The code below reads line positions and run indices, which are stale until a changed text
    // has been laid out again.
    if (mDirty)
        reflow();
    const std::int32_t n = static_cast<std::int32_t>(mText.size());
    if (keyCode == kEditLeft || keyCode == kEditRight)
    {
        if (keyCode == kEditLeft && mCursor > 0)
            --mCursor;
        else if (keyCode == kEditRight && mCursor < n)
            ++mCursor;
        mRememberedXValid = false;
        keepCursorVisible();
        return;
    }
    const std::vector<Line>& lines = getLines();
    if (lines.empty())
        return;
    // The last line is the answer when no line reaches as far as the cursor.
    std::size_t index = lines.size() - 1;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (static_cast<std::int32_t>(lines[i].end()) >= mCursor)
        {
            index = i;
            break;
        }
    // The first line whose end reaches the cursor wins, so a cursor on a wrap point belongs to the
    // upper line: with lines ending at 10 and 20, position 10 is on the first.
    const Line& line = lines[index];
    if (keyCode == kEditHome || keyCode == kEditEnd)
    {
        // Home goes to the line's first run, not to its first index, so tags that open the line
        // are skipped. A line without runs falls back to its own start.
        if (keyCode == kEditHome)
            mCursor =
                static_cast<std::int32_t>(line.runs.empty() ? line.textIndex : line.runs.front().textIndex);
        else
            mCursor = static_cast<std::int32_t>(line.end());
        mRememberedXValid = false;
        keepCursorVisible();
        return;
    }
    const bool up = keyCode == kEditUp;
    if ((up && index == 0) || (!up && index + 1 == lines.size()))
        return;
    if (!mRememberedXValid)
    {
        mRememberedX = cursorGeometry().x;
        mRememberedXValid = true;
    }
    // Aims one pixel outside the current line and lets textPositionAt find the text there. For a
    // line with top 20 and height 15, Up looks at y 19 and Down at y 36.
    const Point2I target(mRememberedX, up ? line.top - 1 : line.top + line.height + 1);
    if (setCursorPosition(textPositionAt(target)))
        mRememberedXValid = false;
    keepCursorVisible();
}

bool GuiMLTextEditCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (!mActive)
        return false;
    invalidate();
    const bool ctrl = (event.modifier & kEditCtrl) != 0;
    const bool shift = (event.modifier & kEditShift) != 0;
    if (ctrl && event.keyCode == kEditC)
    {
        if (mSelectionActive)
        {
            copySelection();
            // Copying leaves the selection active but moves the cursor just behind it.
            mCursor = mSelectionEnd + 1;
        }
        // The key counts as handled even when nothing was selected, so it cannot fall through and
        // be typed as a character.
        return true;
    }
    if (ctrl && event.keyCode == kEditX)
    {
        if (mSelectionActive)
        {
            copySelection();
            deleteSelection();
        }
        return true;
    }
    if (ctrl && event.keyCode == kEditV)
    {
        const std::string clip = Platform::getClipboard();
        if (!clip.empty())
            insertText(clip.c_str(), clip.size());
        return true;
    }
    if (shift && event.keyCode == kEditTab)
        return Parent::onKeyDown(event);
    // Demands that no modifier at all is set. With Shift held, for example, these keys skip the
    // switch and are judged by their character below.
    if (event.modifier == 0)
        switch (event.keyCode)
        {
        case kEditBackspace:
        case kEditDelete:
            deleteByKey(event.keyCode == kEditBackspace);
            return true;
        case kEditTab:
            insertText("\t", 1);
            return true;
        case kEditReturn:
            insertText("\n", 1);
            return true;
        case kEditEscape:
            // Without a command, Escape is left to the parent; with one, the command runs and the
            // key is used up.
            if (mEscapeCommand.isEmpty())
                return Parent::onKeyDown(event);
            (void)evaluateAsThisControl(mEscapeCommand.c_str());
            return true;
        case kEditEnd:
        case kEditHome:
        case kEditLeft:
        case kEditUp:
        case kEditRight:
        case kEditDown:
            moveCursorByKey(event.keyCode);
            return true;
        default:
            break;
        }
    // A key that produces no character has nothing to insert, so the parent gets it.
    if (event.ascii == 0)
        return Parent::onKeyDown(event);
    // Four bytes hold the longest UTF-8 sequence. No terminator is added, so the count has to
    // travel with the buffer; U+00E9, for instance, takes two bytes.
    char utf8[4];
    const std::uint32_t bytes = encodeUtf8Char(event.ascii, utf8);
    insertText(utf8, bytes);
    mRememberedXValid = false;
    return true;
}

void GuiMLTextEditCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // The parent draws first so that the cursor line ends up on top of the text.
    Parent::onRender(offset, updateRect);
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !mProfile || !isFirstResponder())
        return;
    // The place is relative to the control, so the drawing offset is added to each coordinate.
    const CursorPlace place = cursorGeometry();
    draw->drawLine(Point2I(offset.x + place.x, offset.y + place.top),
                   Point2I(offset.x + place.x, offset.y + place.bottom), mProfile->mCursorColor);
}

ENGINE_EXPORT_CREATE(GuiMLTextEditCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiMLTextEditCtrl);
