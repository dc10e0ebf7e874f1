// The game list menu: its profile, rows, selection, input, drawing and
// script interface.
#include "gui/game/guiGameListMenuCtrl.h"

#include <algorithm>
#include <utility>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"
#include "math/mathTypes.h"

namespace
{
constexpr const char* kMenuDoc =
    "A base class for cross platform menu controls that are gamepad friendly.\n\n"
    "This class is used to build row-based menu GUIs that can be easily navigated "
    "using the keyboard, mouse or gamepad. The desired row can be selected using "
    "the mouse, or by navigating using the Up and Down buttons.\n\n"
    "@tsexample\n"
    "new GuiGameListMenuCtrl()\n"
    "{\n"
    "   debugRender = \"0\";\n"
    "   callbackOnA = \"applyOptions();\";\n"
    "   callbackOnB = \"Canvas.setContent(MainMenuGui);\";\n"
    "   callbackOnX = \"\";\n"
    "   callbackOnY = \"revertOptions();\";\n"
    "};\n"
    "@endtsexample";
constexpr const char* kMenuProfileDoc = "A GuiControlProfile with additional fields specific to "
                                        "GuiGameListMenuCtrl.\n\n"
                                        "@tsexample\n"
                                        "new GuiGameListMenuProfile()\n"
                                        "{\n"
                                        "   hitAreaUpperLeft = \"10 2\";\n"
                                        "   hitAreaLowerRight = \"190 18\";\n"
                                        "   iconOffset = \"10 2\";\n"
                                        "   rowSize = \"200 20\";\n"
                                        "};\n"
                                        "@endtsexample";

// Key codes of the input layer; gamepad buttons arrive as key presses.
enum MenuKey : std::uint32_t
{
    kKeyBackspace = 1,
    kKeyReturn = 3,
    kKeyEscape = 9,
    kKeySpace = 10,
    kKeyUp = 16,
    kKeyDown = 18,
    kKeyDelete = 21,
    kKeyA = 33,
    kKeyB = 34,
    kKeyX = 56,
    kKeyY = 57,
    kKeyNumpadEnter = 86,
    kButtonStart = 785,
    kButtonBack = 786,
    kButtonA = 791,
    kButtonB = 792,
    kButtonX = 793,
    kButtonY = 800,
};

// Inherited profile fields a menu profile hides: its drawing never reads them.
constexpr const char* kHiddenProfileFields[] = {
    "tab",
    "mouseOverSelected",
    "modal",
    "opaque",
    "fillColor",
    "fillColorHL",
    "fillColorNA",
    "border",
    "borderThickness",
    "borderColor",
    "borderColorHL",
    "borderColorNA",
    "bevelColorHL",
    "bevelColorLL",
    "fontColorLink",
    "fontColorLinkHL",
    "justify",
    "returnTab",
    "numbersOnly",
    "cursorColor",
    "profileForChildren",
};

// Both sides must be 0. A piece of 10 by 0 counts as present, which is why applyLimits tests width
// and height separately before dividing.
bool pieceIsEmpty(const RectI& piece)
{
    return piece.extent.x == 0 && piece.extent.y == 0;
}

} // namespace

// Gives the log messages a string in every case: a null object or a null name becomes empty text,
// which %s can print.
const char* gameListObjectName(const SimObject* object)
{
    const char* name = object ? object->getName().c_str() : nullptr;
    return name ? name : "";
}

// ---- Profile ----------------------------------------------------------------------------

ConcreteClassRep<GuiGameListMenuProfile> GuiGameListMenuProfile::sClassRep("GuiGameListMenuProfile",
                                                                           "TypeGuiGameListMenuProfile",
                                                                           &GuiControlProfile::sClassRep, "",
                                                                           kMenuProfileDoc);
std::int32_t TypeGuiGameListMenuProfileRef = -1;
SimObjectRefConsoleBaseType<GuiGameListMenuProfile>
    gTypeGuiGameListMenuProfileRef(&TypeGuiGameListMenuProfileRef, "TypeGuiGameListMenuProfileRef");

// Created on first use, after the parent's descriptor, which is fetched as an argument.
const EngineTypeInfo* GuiGameListMenuProfile::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiGameListMenuProfile, _Private::_ConcreteClassBase<GuiGameListMenuProfile>>>
        sType("GuiGameListMenuProfile", &EngineExportScope::root(), kMenuProfileDoc,
              GuiControlProfile::staticGetType());
    return &*sType;
}

void GuiGameListMenuProfile::registerFields()
{
    using C = GuiGameListMenuProfile;
    addTypedField(
        "hitAreaUpperLeft", TypePoint2I, fieldOffset(&C::mHitAreaUpperLeft),
        "Position of the upper left corner of the row hit area (relative to row's top left corner)");
    addTypedField(
        "hitAreaLowerRight", TypePoint2I, fieldOffset(&C::mHitAreaLowerRight),
        "Position of the lower right corner of the row hit area (relative to row's top left corner)");
    addTypedField("iconOffset", TypePoint2I, fieldOffset(&C::mIconOffset),
                  "Offset from the row's top left corner at which to render the row icon");
    addTypedField("rowSize", TypePoint2I, fieldOffset(&C::mRowSize),
                  "The base size (\"width height\") of a row");
    // The parent's fields have to be registered before the loop can remove some of them; the
    // opposite order would leave the hidden fields in place.
    Parent::registerFields();
    for (const char* field : kHiddenProfileFields)
        (void)removeField(field);
}

// Only reports. The callers decide what follows: onAdd refuses the profile, while applyLimits sets
// the size to 0 and goes on.
void GuiGameListMenuProfile::reportNegativeRowSize(bool width) const
{
    if (width)
        Con::errorLine(
            "GuiGameListMenuProfile: %s can't have a negative row width. Please change the row width "
            "to be non-negative.",
            gameListObjectName(this));
    else
        Con::errorLine(
            "GuiGameListMenuProfile: %s can't have a negative row height. Please change the row height "
            "to be non-negative.",
            gameListObjectName(this));
}

bool GuiGameListMenuProfile::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // Checks that a bitmap is named, not that it loads; applyLimits looks at the actual pieces
    // later. A row size of 0 passes, as it means "take the size of piece 0".
    if (!getBitmapName() || !*getBitmapName().c_str())
    {
        Con::errorLine("GuiGameListMenuProfile: %s can't be created without a bitmap. Please add a 'Bitmap' "
                       "property to the object definition.",
                       gameListObjectName(this));
        return false;
    }
    if (mRowSize.x < 0)
    {
        reportNegativeRowSize(true);
        return false;
    }
    if (mRowSize.y < 0)
    {
        reportNegativeRowSize(false);
        return false;
    }
    return true;
}

// Called through the control's onWake, so it also catches row sizes changed after onAdd. Nothing
// is refused here: faults are logged and replaced by usable values.
void GuiGameListMenuProfile::applyLimits()
{
    const RectI first = piece(0);
    if (constructBitmapArray() <= 0 || pieceIsEmpty(first))
        Con::errorLine(
            "GuiGameListMenuCtrl: %s can't be created without a bitmap. Please add a bitmap to the "
            "profile's definition.",
            gameListObjectName(this));
    // The clamps come before the scale, because getRowWidth and getRowHeight read mRowSize. A
    // negative width becomes 0 and so falls back to the width of piece 0, which gives scale 1.
    if (mRowSize.x < 0)
    {
        reportNegativeRowSize(true);
        mRowSize.x = 0;
    }
    if (mRowSize.y < 0)
    {
        reportNegativeRowSize(false);
        mRowSize.y = 0;
    }
    // A piece 0 without width or height gives no reference size: the rows
    // then keep scale 1 rather than divide by zero.
    mRowScale.x =
        first.extent.x > 0 ? static_cast<float>(getRowWidth()) / static_cast<float>(first.extent.x) : 1.0f;
    // A row size of 200 by 20 over a piece 0 of 100 by 40 gives the scales 2.0 and 0.5.
    mRowScale.y =
        first.extent.y > 0 ? static_cast<float>(getRowHeight()) / static_cast<float>(first.extent.y) : 1.0f;
}

// Width and height fall back to piece 0 independently: a row size of "200 0" is 200 wide and as
// high as the piece.
std::int32_t GuiGameListMenuProfile::getRowWidth()
{
    return mRowSize.x != 0 ? mRowSize.x : piece(0).extent.x;
}

std::int32_t GuiGameListMenuProfile::getRowHeight()
{
    return mRowSize.y != 0 ? mRowSize.y : piece(0).extent.y;
}

// Result in unscaled profile units. Corners "10 2" and "190 18" give 180 by 16; two equal corners
// stand for an area that was not set and give the row size.
Point2I GuiGameListMenuProfile::getHitAreaExtent() const
{
    if (mHitAreaUpperLeft == mHitAreaLowerRight)
        return mRowSize;
    return mHitAreaLowerRight - mHitAreaUpperLeft;
}

// Both sides use the vertical scale, so an icon keeps its proportions when rows are stretched
// sideways. With a vertical scale of 0.5 a piece of 30 by 20 becomes 15 by 10; fractions are cut
// off. mRowScale is set by applyLimits, so the result is meaningful only after that has run.
Point2I GuiGameListMenuProfile::scaledPiece(std::uint32_t index)
{
    // An index past the last piece gives an empty size instead of reading a rectangle that does
    // not exist.
    if (constructBitmapArray() <= static_cast<std::int32_t>(index))
        return Point2I(0, 0);
    const RectI rect = piece(index);
    return Point2I(static_cast<std::int32_t>(static_cast<float>(rect.extent.x) * mRowScale.y),
                   static_cast<std::int32_t>(static_cast<float>(rect.extent.y) * mRowScale.y));
}

Point2I GuiGameListMenuProfile::getIconExtent()
{
    // Piece 8 is the first icon, since the drawing adds 8 to a row's icon index. Its size is used
    // for all icons, so icon pieces of other sizes are stretched to it.
    return scaledPiece(8);
}

Point2I GuiGameListMenuProfile::getArrowExtent()
{
    return scaledPiece(4);
}

bool GuiGameListMenuProfile::hasArrows()
{
    // More than 4 pieces means that index 4 exists; the count is tested first so that piece 4 is
    // not looked up otherwise. onRender uses this answer as its switch for row icons too.
    return constructBitmapArray() > 4 && !pieceIsEmpty(piece(4));
}

// ---- Control: class record and life cycle -------------------------------------------------

ConcreteClassRep<GuiGameListMenuCtrl>
    GuiGameListMenuCtrl::sClassRep("GuiGameListMenuCtrl", "TypeGuiGameListMenuCtrl", &GuiControl::sClassRep,
                                   "Gui Game",
                                   "Base class for cross platform menu controls "
                                   "that are gamepad friendly.");
std::int32_t TypeGuiGameListMenuCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiGameListMenuCtrl> gTypeGuiGameListMenuCtrlRef(&TypeGuiGameListMenuCtrlRef,
                                                                             "TypeGuiGameListMenuCtrlRef");

const EngineTypeInfo* GuiGameListMenuCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiGameListMenuCtrl, _Private::_ConcreteClassBase<GuiGameListMenuCtrl>>>
        sType("GuiGameListMenuCtrl", &EngineExportScope::root(), kMenuDoc, GuiControl::staticGetType());
    return &*sType;
}

void GuiGameListMenuCtrl::registerFields()
{
    using C = GuiGameListMenuCtrl;
    addTypedField("debugRender", TypeBool, fieldOffset(&C::mDebugRender), "Enable debug rendering");
    // These four hold script text that runButtonText evaluates as it stands. A row's callback, in
    // contrast, is a bare function name called by callRowFunction.
    addTypedField(
        "callbackOnA", TypeString, fieldOffset(&C::mCallbackOnA),
        "Script callback when the 'A' button is pressed. 'A' inputs are Keyboard: A, Return, Space; "
        "Gamepad: A, Start");
    addTypedField(
        "callbackOnB", TypeString, fieldOffset(&C::mCallbackOnB),
        "Script callback when the 'B' button is pressed. 'B' inputs are Keyboard: B, Esc, Backspace, "
        "Delete; Gamepad: B, Back");
    addTypedField("callbackOnX", TypeString, fieldOffset(&C::mCallbackOnX),
                  "Script callback when the 'X' button is pressed. 'X' inputs are Keyboard: X; Gamepad: X");
    addTypedField("callbackOnY", TypeString, fieldOffset(&C::mCallbackOnY),
                  "Script callback when the 'Y' button is pressed. 'Y' inputs are Keyboard: Y; Gamepad: Y");
    Parent::registerFields();
}

GuiGameListMenuCtrl::GuiGameListMenuCtrl()
{
    StringTable& table = StringTable::get();
    mCallbackOnA = mCallbackOnB = mCallbackOnX = mCallbackOnY = table.insert("");
}

GuiGameListMenuCtrl::~GuiGameListMenuCtrl() = default;

// Null both for a missing profile and for one of another class, so a caller has to test the
// result. The drawing, hit test and size code rely on this and fall back instead of failing.
GuiGameListMenuProfile* GuiGameListMenuCtrl::menuProfile() const
{
    return dynamic_cast<GuiGameListMenuProfile*>(mProfile);
}

bool GuiGameListMenuCtrl::isProfileUsable() const
{
    return menuProfile() != nullptr;
}

bool GuiGameListMenuCtrl::substituteMenuProfile()
{
    // A missing object and one of the wrong class both end as null here and share the error below.
    auto* fallback = dynamic_cast<GuiGameListMenuProfile*>(Sim::lookupObject("DefaultListMenuProfile"));
    if (!fallback)
    {
        Con::errorLine(
            "GuiGameListMenuCtrl: %s can't be created with a profile of type %s. Please create it with "
            "a profile of type GuiGameListMenuProfile.",
            gameListObjectName(this), mProfile ? mProfile->getClassName() : "");
        // onAdd passes this on, so the control is not registered without a menu profile.
        return false;
    }
    Con::warnLine(
        "GuiGameListMenuCtrl: substituted non-GuiGameListMenuProfile in %s for DefaultListMenuProfile",
        gameListObjectName(this));
    assignProfile(fallback);
    return true;
}

bool GuiGameListMenuCtrl::onAdd()
{
    if (!Parent::onAdd())
        return false;
    // The substitute is looked for only when the given profile does not fit.
    return isProfileUsable() || substituteMenuProfile();
}

bool GuiGameListMenuCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    if (!isProfileUsable())
        return false;
    // A menu without rows has nothing to select, so waking fails. Scripts have to add rows before
    // the control is put on the canvas.
    if (mRows.empty())
    {
        Con::errorLine(
            "GuiGameListMenuCtrl: %s can't be woken up without any rows. Please use \"addRow\" to add "
            "at least one row to the control before pushing it to the canvas.",
            gameListObjectName(this));
        return false;
    }
    // The limits come first, as they set the scale and the height that drawing uses. Each wake
    // then selects the first enabled row again, so an earlier selection is not kept, and takes the
    // keyboard focus so that keys reach onKeyDown.
    applyProfileLimits();
    selectFirstEnabled();
    setFirstResponder();
    mHighlighted = -1;
    return true;
}

void GuiGameListMenuCtrl::applyProfileLimits()
{
    if (GuiGameListMenuProfile* profile = menuProfile(); profile && isProfileUsable())
        profile->applyLimits();
    // The height only grows here. A control taller than its rows keeps its size.
    if (getExtent().y < getMinExtent().y)
        (void)setHeight(getMinExtent().y);
}

// ---- Rows and selection ----------------------------------------------------------------

void GuiGameListMenuCtrl::addRow(const char* label, const char* callback, std::int32_t icon,
                                 std::int32_t yPad, bool useHighlightIcon, bool enabled)
{
    // Makes a plain Row and hands it over. The other overload accepts a ready object, so a caller
    // can supply its own Row while the common fields are still filled in one place.
    addRow(std::make_unique<Row>(), label, callback, icon, yPad, useHighlightIcon, enabled);
}

void GuiGameListMenuCtrl::addRow(std::unique_ptr<Row> row, const char* label, const char* callback,
                                 std::int32_t icon, std::int32_t yPad, bool useHighlightIcon, bool enabled)
{
    StringTable& table = StringTable::get();
    row->label = table.insert(label ? label : "", true);
    // An empty callback is stored as a null string, the one thing callRowFunction tests to see
    // whether a row has a function.
    row->callback = callback && *callback ? table.insert(callback, true) : InternedString();
    // Negative icons collapse to -1, because the drawing compares with exactly -1 to leave the
    // icon out.
    row->iconIndex = icon < 0 ? -1 : icon;
    row->yPad = yPad;
    row->useHighlightIcon = useHighlightIcon;
    row->enabled = enabled;
    mRows.push_back(std::move(row));
    // The new row may need more height than the control has, so the minimum is taken again after
    // the push.
    if (getExtent().y < getMinExtent().y)
        (void)setHeight(getMinExtent().y);
    // Makes the first enabled row the selection as rows arrive: after a disabled row 0 and an
    // enabled row 1, row 1 is selected. onChange is not raised for this.
    if (mSelected == -1)
        selectFirstEnabled();
}

// The index is checked before the element is touched, so callers can pass -1 for "no selection"
// and simply get false.
bool GuiGameListMenuCtrl::isRowEnabled(std::int32_t row) const
{
    return isRowIndexValid(row) && mRows[static_cast<std::size_t>(row)]->enabled;
}

void GuiGameListMenuCtrl::setRowEnabled(std::int32_t row, bool enabled)
{
    if (!isRowIndexValid(row))
        return;
    mRows[static_cast<std::size_t>(row)]->enabled = enabled;
    // Disabling the selected row moves the selection to the first enabled row, or to -1 if none is
    // left. Scripts get no onChange for this move.
    if (mSelected == row)
        selectFirstEnabled();
}

const char* GuiGameListMenuCtrl::getRowLabel(std::int32_t row) const
{
    // An invalid index gives empty text, the same answer as a row with an empty label, so it can't
    // serve as a range check.
    if (!isRowIndexValid(row))
        return "";
    const char* label = mRows[static_cast<std::size_t>(row)]->label.c_str();
    return label ? label : "";
}

void GuiGameListMenuCtrl::setRowLabel(std::int32_t row, const char* label)
{
    if (isRowIndexValid(row))
        mRows[static_cast<std::size_t>(row)]->label = StringTable::get().insert(label ? label : "", true);
}

// -1 clears the selection. A disabled or invalid row is ignored and the old selection stays. No
// onChange is raised here; stepSelection does that itself, so a script that sets the row from its
// onChange handler does not call itself again.
void GuiGameListMenuCtrl::setSelected(std::int32_t row)
{
    if (row == -1)
        mSelected = -1;
    else if (isRowEnabled(row))
        mSelected = row;
}

void GuiGameListMenuCtrl::selectFirstEnabled()
{
    // Cleared first, so a menu without enabled rows ends with -1 rather than a stale index.
    mSelected = -1;
    for (std::int32_t i = 0; i < getRowCount(); ++i)
        if (mRows[static_cast<std::size_t>(i)]->enabled)
        {
            mSelected = i;
            return;
        }
}

// Shared by keys, gamepad axes and mouse presses. With 4 rows and row 3 selected, a step of +1
// gives 4, which wraps to 0. If row 0 is disabled, the loop goes on to row 1. From no selection,
// +1 tries row 0 first and -1 the last row.
void GuiGameListMenuCtrl::stepSelection(std::int32_t step)
{
    const std::int32_t start = mSelected;
    std::int32_t candidate = start;
    const std::int32_t count = getRowCount();
    // Wrapping jumps to the first or the last row rather than carrying the
    // remainder; a full round without an enabled row ends where it began.
    for (std::int32_t tries = 0; tries < count; ++tries)
    {
        candidate += step;
        if (candidate >= count)
            candidate = 0;
        else if (candidate < 0)
            candidate = count - 1;
        // Arriving back at the start ends the search even if that row has been disabled meanwhile.
        if (isRowEnabled(candidate) || candidate == start)
            break;
    }
    // The tries can run out on a disabled row; going back to the start then leaves the selection
    // as it was.
    if (!isRowEnabled(candidate))
        candidate = start;
    setSelected(candidate);
    // Raised even when the selection did not move, for instance with a single enabled row, so a
    // handler can't take the call as proof of a change.
    onChange();
}

ENGINE_CALLBACK(GuiGameListMenuCtrl, onChange, void, "virtual void onChange()",
                "Called when the selected row changes.");

void GuiGameListMenuCtrl::onChange()
{
    GuiGameListMenuCtrl_onChange_callback.raise(this);
}

// ---- Running scripts --------------------------------------------------------------------

void GuiGameListMenuCtrl::callRowFunction(const Row& row, std::initializer_list<const char*> args)
{
    // Rows without a callback were given a null string by addRow.
    if (!row.callback)
        return;
    runAsThisControl(
        [&]
        {
            // A name that no script defines is skipped silently instead of being executed.
            if (!Con::functionExists(row.callback.c_str()))
                return;
            // One slot for the function name and three for arguments; the test in the loop drops
            // further ones instead of writing past the array. An empty list leaves argc at 1.
            const char* argv[4] = {row.callback.c_str(), nullptr, nullptr, nullptr};
            std::int32_t argc = 1;
            for (const char* arg : args)
                if (argc < 4)
                    argv[argc++] = arg;
            (void)Con::executeFunctionTexts(argc, argv);
        });
}

void GuiGameListMenuCtrl::runButtonText(const InternedString& text)
{
    // A button without text does nothing here, yet onKeyDown still reports the key as handled.
    if (!text || !*text.c_str())
        return;
    runAsThisControl([&] { (void)Con::evaluateText(text.c_str(), false, "guigamelistmenuctrl"); });
}

void GuiGameListMenuCtrl::activateRow()
{
    // Covers both a disabled row and no selection, since isRowEnabled(-1) is false.
    if (!isRowEnabled(mSelected))
        return;
    // The row lives in its own heap object, so this reference survives if the script called below
    // adds rows and the vector reallocates.
    const Row& row = *mRows[static_cast<std::size_t>(mSelected)];
    callRowFunction(row, {});
}

// ---- Geometry ---------------------------------------------------------------------------

float GuiGameListMenuCtrl::horizontalScale()
{
    GuiGameListMenuProfile* profile = menuProfile();
    const std::int32_t rowWidth = profile ? profile->getRowWidth() : 0;
    // A control 400 wide with rows 200 wide gives 2.0. Only horizontal positions are stretched
    // this way; heights and vertical offsets stay in profile units. Without a usable row width the
    // scale is 1.
    return rowWidth > 0 ? static_cast<float>(getExtent().x) / static_cast<float>(rowWidth) : 1.0f;
}

// Sums the heights of the rows above plus the padding from row 1 on; the padding of row 0 is not
// counted. With height 20 and paddings 0, 5 and 0, row 2 starts 25 + 20 = 45 below firstTop.
// rowAtPoint and onRender add up the same sum on their own, so a change in layout has to be made
// in all three, and in getMinExtent.
std::int32_t GuiGameListMenuCtrl::rowTop(std::int32_t row, std::int32_t firstTop)
{
    GuiGameListMenuProfile* profile = menuProfile();
    const std::int32_t height = profile ? profile->getRowHeight() : 0;
    std::int32_t top = firstTop;
    for (std::int32_t i = 1; i <= row && i < getRowCount(); ++i)
        top += height + mRows[static_cast<std::size_t>(i)]->yPad;
    return top;
}

// Raises the set minimum to the height the rows need and leaves the width alone. Three rows of 20
// with a padding of 5 before row 1 need 65.
Point2I GuiGameListMenuCtrl::getMinExtent() const
{
    Point2I extent = mMinExtent;
    GuiGameListMenuProfile* profile = menuProfile();
    if (!profile || mRows.empty())
        return extent;
    // Summed in 64 bits, because many rows or large paddings could overflow 32; the result is
    // capped at MaxCoordinate before it is narrowed.
    std::int64_t total = static_cast<std::int64_t>(profile->getRowHeight()) * getRowCount();
    for (std::size_t i = 1; i < mRows.size(); ++i)
        total += mRows[i]->yPad;
    if (total > extent.y)
        extent.y = static_cast<std::int32_t>(std::min<std::int64_t>(total, GuiControl::MaxCoordinate));
    return extent;
}

// Gives the index of the row whose hit area holds the point, or -1. Disabled rows are found as
// well, so callers test that themselves. With hit corners "10 2" and "190 18", row width 200 and a
// control 400 wide, x must lie in 20 to 379. With row height 20 and no padding, row 1 takes y from
// 22 to 37, and y = 19 falls between two rows.
std::int32_t GuiGameListMenuCtrl::rowAtPoint(const Point2I& canvasPoint)
{
    GuiGameListMenuProfile* profile = menuProfile();
    // Rows without width or height have no area to hit.
    if (!profile || profile->getRowWidth() <= 0 || profile->getRowHeight() <= 0)
        return -1;
    const Point2I local = toLocalCoord(canvasPoint);
    const float scale = horizontalScale();
    const std::int32_t left =
        static_cast<std::int32_t>(static_cast<float>(profile->mHitAreaUpperLeft.x) * scale);
    const std::int32_t right =
        static_cast<std::int32_t>(static_cast<float>(profile->mHitAreaLowerRight.x) * scale);
    // The horizontal range is the same for all rows, so it is settled once before the loop. The
    // left edge belongs to the area, the right edge does not.
    if (local.x < left || local.x >= right)
        return -1;
    std::int32_t top = 0;
    for (std::int32_t i = 0; i < getRowCount(); ++i)
    {
        if (i > 0)
            top += profile->getRowHeight() + mRows[static_cast<std::size_t>(i)]->yPad;
        if (local.y >= profile->mHitAreaUpperLeft.y + top && local.y < profile->mHitAreaLowerRight.y + top)
            return i;
    }
    return -1;
}

// ---- Input ------------------------------------------------------------------------------

bool GuiGameListMenuCtrl::onKeyDown(const GuiInputEvent& event)
{
    // Keyboard keys and gamepad buttons share one switch. The "A" group runs the control's own
    // script text and does not activate the selected row; a menu that wants this calls activateRow
    // from that text.
    switch (event.keyCode)
    {
    case kKeyReturn:
    case kKeySpace:
    case kKeyA:
    case kKeyNumpadEnter:
    case kButtonStart:
    case kButtonA:
        runButtonText(mCallbackOnA);
        return true;
    case kKeyBackspace:
    case kKeyEscape:
    case kKeyDelete:
    case kKeyB:
    case kButtonBack:
    case kButtonB:
        runButtonText(mCallbackOnB);
        return true;
    case kKeyX:
    case kButtonX:
        runButtonText(mCallbackOnX);
        return true;
    case kKeyY:
    case kButtonY:
        runButtonText(mCallbackOnY);
        return true;
    case kKeyUp:
        stepSelection(-1);
        return true;
    case kKeyDown:
        stepSelection(+1);
        return true;
    default:
        // Keys the menu does not use go to the parent; those above stop here.
        return Parent::onKeyDown(event);
    }
}

bool GuiGameListMenuCtrl::onGamepadAxisUp(const GuiInputEvent&)
{
    // One event moves one row; there is no repeat or delay here.
    stepSelection(-1);
    return true;
}

bool GuiGameListMenuCtrl::onGamepadAxisDown(const GuiInputEvent&)
{
    stepSelection(+1);
    return true;
}

void GuiGameListMenuCtrl::onMouseMove(const GuiInputEvent& event)
{
    // Hovering changes just the highlight, never the selection. A point between rows gives -1 and
    // so removes the highlight.
    mHighlighted = rowAtPoint(event.mousePoint);
}

void GuiGameListMenuCtrl::onMouseLeave(const GuiInputEvent&)
{
    mHighlighted = -1;
}

void GuiGameListMenuCtrl::onMouseDown(const GuiInputEvent& event)
{
    const std::int32_t hit = rowAtPoint(event.mousePoint);
    if (hit == -1)
        return;
    // The distance to the row under the pointer becomes the step: from row 1 to row 3 it is +2.
    // Going through stepSelection keeps disabled rows out of the selection and raises onChange,
    // also when the selected row itself is pressed, where the step is 0.
    stepSelection(mSelected == -1 ? 0 : hit - mSelected);
}

void GuiGameListMenuCtrl::onMouseDragged(const GuiInputEvent& event)
{
    // The selection follows the pointer while the button is held, and each drag event over a row
    // raises onChange.
    onMouseDown(event);
}

void GuiGameListMenuCtrl::onMouseUp(const GuiInputEvent& event)
{
    const std::int32_t hit = rowAtPoint(event.mousePoint);
    // Release activates only the row that the press or drag has selected. Letting go beside the
    // rows or over a disabled one runs nothing, which lets the user back out of a press.
    if (hit != -1 && hit == mSelected && isRowEnabled(hit))
        activateRow();
}

// ---- Drawing ----------------------------------------------------------------------------

void GuiGameListMenuCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GuiGameListMenuProfile* profile = menuProfile();
    GFXDrawHelper* draw = guiDrawHelper();
    // Without a menu profile or a draw helper the rows are skipped, but the children below are
    // still drawn.
    if (profile && draw)
    {
        const float scale = horizontalScale();
        const bool icons = profile->hasArrows();
        const std::int32_t rowHeight = profile->getRowHeight();
        const Point2I iconExtent = profile->getIconExtent();
        const std::int32_t iconX =
            offset.x + static_cast<std::int32_t>(static_cast<float>(profile->mIconOffset.x) * scale);
        // Centres the icon in the row and then adds the offset: row height 20, icon height 10 and
        // offset 2 give 5 + 2 = 7. The offset is scaled across but not down.
        const std::int32_t iconY = ((rowHeight - iconExtent.y) >> 1) + profile->mIconOffset.y;
        const std::int32_t textX =
            static_cast<std::int32_t>(static_cast<float>(profile->mTextOffset.x) * scale);
        // The label gets the width that is left to the right of the text offset.
        const Point2I labelExtent(getExtent().x - textX, rowHeight);
        GFXTextureObject* texture = profile->mTextureObject;
        const ColorI white(255, 255, 255, 255);
        std::int32_t top = offset.y;
        for (std::int32_t i = 0; i < getRowCount(); ++i)
        {
            const Row& row = *mRows[static_cast<std::size_t>(i)];
            if (i > 0)
                top += rowHeight + row.yPad;
            // The background is a piece index and the colour an index into the profile's font
            // colours, and the two orders differ. Pieces: 0 normal, 1 selected, 2 highlighted, 3
            // disabled. Colours: 0 normal, 1 highlighted, 2 disabled, 3 selected.
            std::uint32_t background = 0;
            std::uint32_t colour = 0;
            std::int32_t icon = row.iconIndex;
            // Disabled is tested first and wins over selected, which wins over highlighted.
            if (!row.enabled)
            {
                background = 3;
                colour = 2;
            }
            else if (i == mSelected)
            {
                background = 1;
                colour = 3;
                // The icon after the row's own is its selected form, so icons come in pairs: index
                // 2 draws piece 10 normally and piece 11 when selected. A highlighted row uses the
                // second one only if it was added with useHighlightIcon.
                if (icon != -1)
                    ++icon;
            }
            else if (i == mHighlighted)
            {
                background = 2;
                colour = 1;
                if (icon != -1 && row.useHighlightIcon)
                    ++icon;
            }
            // The previous row left its font colour as the modulation; without this reset the next
            // background would be tinted with it.
            draw->setModulationColor(white);
            draw->drawBitmapStretchRegion(texture, RectI(offset.x, top, getExtent().x, rowHeight),
                                          profile->piece(background), GFXDrawHelper::FlipNone,
                                          GFXTextureFilterLinear);
            // The existence test reads piece n while the drawn piece is n + 8.
            if (icon != -1 && icons && !pieceIsEmpty(profile->piece(static_cast<std::uint32_t>(icon))))
            {
                draw->setModulationColor(white);
                draw->drawBitmapStretchRegion(texture, RectI(iconX, top + iconY, iconExtent.x, iconExtent.y),
                                              profile->piece(static_cast<std::uint32_t>(icon) + 8),
                                              GFXDrawHelper::FlipNone, GFXTextureFilterLinear);
            }
            draw->setModulationColor(profile->mFontColors[colour]);
            drawJustifiedText(Point2I(offset.x + textX, top + profile->mTextOffset.y), labelExtent,
                              row.label.c_str() ? row.label.c_str() : "");
        }
        // Drawn after the rows, so the outlines lie on top of them.
        if (mDebugRender)
            renderDebugOverlay(offset);
    }
    renderChildren(offset, updateRect);
}

// Outlines the control in grey, the rows in pink and their hit areas in red, to compare what is
// drawn with where rowAtPoint reacts.
void GuiGameListMenuCtrl::renderDebugOverlay(const Point2I& offset)
{
    GuiGameListMenuProfile* profile = menuProfile();
    GFXDrawHelper* draw = guiDrawHelper();
    if (!profile || !draw)
        return;
    const float scale = horizontalScale();
    const Point2I extent = getExtent();
    const auto outline =
        [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const ColorI& c)
    {
        draw->outlineRect(Point2F(static_cast<float>(x0), static_cast<float>(y0)),
                          Point2F(static_cast<float>(x1), static_cast<float>(y1)), c);
    };
    // The 2 taken off the right and bottom corners keeps the line inside the control, and the row
    // and hit outlines below do the same.
    outline(offset.x, offset.y, offset.x + extent.x - 2, offset.y + extent.y - 2, ColorI(200, 200, 200, 255));
    const std::int32_t rowHeight = profile->getRowHeight();
    const Point2I hit = profile->getHitAreaExtent();
    const std::int32_t hitLeft =
        offset.x + static_cast<std::int32_t>(static_cast<float>(profile->mHitAreaUpperLeft.x) * scale);
    // Width is scaled like the left edge, while the height further down is used as it is, matching
    // the vertical test in rowAtPoint.
    const std::int32_t hitWidth = static_cast<std::int32_t>(static_cast<float>(hit.x) * scale);
    for (std::int32_t i = 0; i < getRowCount(); ++i)
    {
        const std::int32_t top = rowTop(i, offset.y);
        outline(offset.x, top, offset.x + extent.x - 2, top + rowHeight - 2, ColorI(255, 127, 255, 255));
        const std::int32_t hitTop = top + profile->mHitAreaUpperLeft.y;
        outline(hitLeft, hitTop, hitLeft + hitWidth - 2, hitTop + hit.y - 2, ColorI(255, 0, 0, 255));
    }
}

// ---- Script interface -------------------------------------------------------------------

namespace
{
using Menu = GuiGameListMenuCtrl;

// These wrappers are the entry points for scripts and exports. They hold no menu logic; strings
// arrive as String values and are passed on as plain text, which addRow interns, so nothing keeps
// a pointer into the arguments.
void menuAddRow(Menu* self, String label, String callback, std::int32_t icon, std::int32_t yPad,
                bool useHighlightIcon, bool enabled)
{
    guiExportDo(self, [&](Menu& c)
                { c.addRow(label.c_str(), callback.c_str(), icon, yPad, useHighlightIcon, enabled); });
}
bool menuIsRowEnabled(Menu* self, std::int32_t row)
{
    return guiExportCall(self, false, [&](Menu& c) { return c.isRowEnabled(row); });
}
void menuSetRowEnabled(Menu* self, std::int32_t row, bool enabled)
{
    guiExportDo(self, [&](Menu& c) { c.setRowEnabled(row, enabled); });
}
void menuActivateRow(Menu* self)
{
    guiExportDo(self, [&](Menu& c) { c.activateRow(); });
}
std::int32_t menuGetRowCount(Menu* self)
{
    return guiExportCall(self, 0, [&](Menu& c) { return c.getRowCount(); });
}
String menuGetRowLabel(Menu* self, std::int32_t row)
{
    // The label is copied into a String, so the result does not depend on the row keeping its
    // text.
    return guiExportCall(self, String(), [&](Menu& c) { return String(c.getRowLabel(row)); });
}
void menuSetRowLabel(Menu* self, std::int32_t row, String label)
{
    guiExportDo(self, [&](Menu& c) { c.setRowLabel(row, label.c_str()); });
}
void menuSetSelected(Menu* self, std::int32_t row)
{
    guiExportDo(self, [&](Menu& c) { c.setSelected(row); });
}
std::int32_t menuGetSelectedRow(Menu* self)
{
    // The -1 passed along is the same value that selectedRow uses for no selection.
    return guiExportCall(self, -1, [&](Menu& c) { return c.selectedRow(); });
}
} // namespace

// The methods without arguments are registered with a header, which gives
// them the console counts 0 and 0: the console does not check those.
namespace
{
constexpr const char* kActivateRowDoc =
    "Activates the current row. The script callback of  the current row will be called (if it has one).";
constexpr const char* kRowCountDoc =
    "Gets the number of rows on the control.\n\n@return (int) The number of rows on the control.";
constexpr const char* kSelectedRowDoc =
    "Gets the index of the currently selected row.\n\n@return Index of the selected row.";
} // namespace

ENGINE_EXPORT_CREATE(GuiGameListMenuCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiGameListMenuCtrl);
ENGINE_EXPORT_CREATE(GuiGameListMenuProfile);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiGameListMenuProfile);
// The four values at the end are the defaults for icon, yPad, useHighlightIcon and enabled. A
// script call with just a label and a callback therefore adds an enabled row without icon or
// padding.
ENGINE_SCRIPT_METHOD(
    GuiGameListMenuCtrl, addRow, menuAddRow,
    "virtual void addRow( const char* label, const char* callback, S32 icon, S32 yPad, bool "
    "useHighlightIcon, bool enabled )",
    "Add a row to the list control.\n\n@param label The text to display on the row as a label.\n"
    "@param callback Name of a script function to use as a callback when this row is activated.\n"
    "@param icon [optional] Index of the icon to use as a marker.\n@param yPad [optional] An extra "
    "amount of height padding before the row.\n@param useHighlightIcon [optional] Does this row "
    "use the highlight icon?\n@param enabled [optional] If this row is initially enabled.",
    -1, 0, true, true);
ENGINE_SCRIPT_METHOD(
    GuiGameListMenuCtrl, isRowEnabled, menuIsRowEnabled, "virtual bool isRowEnabled( S32 row )",
    "Determines if the specified row is enabled or disabled.\n\n@param row The row to set the "
    "enabled status of.\n@return True if the specified row is enabled. False if the row is not "
    "enabled or the given index was not valid.");
ENGINE_SCRIPT_METHOD(
    GuiGameListMenuCtrl, setRowEnabled, menuSetRowEnabled,
    "virtual void setRowEnabled( S32 row, bool enabled )",
    "Sets a row's enabled status according to the given parameters.\n\n@param row The index to "
    "check for validity.\n@param enabled Indicate true to enable the row or false to disable it.");
ENGINE_SCRIPT_METHOD0_HEADED(GuiGameListMenuCtrl, activateRow, menuActivateRow, "virtual void activateRow()",
                             kActivateRowDoc);
ENGINE_SCRIPT_METHOD0_HEADED(GuiGameListMenuCtrl, getRowCount, menuGetRowCount, "virtual S32 getRowCount()",
                             kRowCountDoc);
ENGINE_SCRIPT_METHOD(
    GuiGameListMenuCtrl, getRowLabel, menuGetRowLabel, "virtual const char * getRowLabel( S32 row )",
    "Gets the label displayed on the specified row.\n\n@param row Index of the row to get the label "
    "of.\n@return The label for the row.");
ENGINE_SCRIPT_METHOD(
    GuiGameListMenuCtrl, setRowLabel, menuSetRowLabel,
    "virtual void setRowLabel( S32 row, const char* label )",
    "Sets the label on the given row.\n\n@param row Index of the row to set the label on.\n@param "
    "label Text to set as the label of the row.\n");
// Goes straight to setSelected, so a script can pass -1 to clear the selection, and onChange is
// not raised.
ENGINE_SCRIPT_METHOD(
    GuiGameListMenuCtrl, setSelected, menuSetSelected, "virtual void setSelected( S32 row )",
    "Sets the selected row. Only rows that are enabled can be selected.\n\n@param row Index of the "
    "row to set as selected.");
// Returns -1 when nothing is selected, for example when all rows are disabled, so scripts should
// test for it before using the index.
ENGINE_SCRIPT_METHOD0_HEADED(GuiGameListMenuCtrl, getSelectedRow, menuGetSelectedRow,
                             "virtual S32 getSelectedRow()", kSelectedRowDoc);
