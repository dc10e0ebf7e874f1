// The game list options control: options rows, their stepping by keys,
// gamepad and arrow clicks, the option column's drawing, and its profile.
#include "gui/game/guiGameListOptionsCtrl.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/sim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kOptionsDoc =
    "A control for showing pages of options that are gamepad friendly.\n\n"
    "Each row in this control allows the selection of one value from a set of options using the keyboard, "
    "gamepad or mouse. The row is rendered as 2 columns: the first column contains the row label, the second "
    "column contains left and right arrows (for mouse picking) and the currently selected value.";
constexpr const char* kOptionsProfileDoc = "A GuiControlProfile with additional fields specific to "
                                           "GuiGameListOptionsCtrl.\n\n"
                                           "@tsexample\n"
                                           "new GuiGameListOptionsProfile()\n"
                                           "{\n"
                                           "   columnSplit = \"100\";\n"
                                           "   rightPad = \"4\";\n"
                                           "};\n"
                                           "@endtsexample";
constexpr std::uint32_t kKeyLeft = 15;
constexpr std::uint32_t kKeyRight = 17;

// Drops the fraction toward zero, so 100.5 becomes 100 and -2.7 becomes -2. Drawing and click
// testing both place the arrows through this helper; rounding differently in one of them would
// move the arrows away from the areas that react to clicks.
std::int32_t truncated(float value)
{
    return static_cast<std::int32_t>(value);
}
} // namespace

// ---- Profile ----------------------------------------------------------------------------

ConcreteClassRep<GuiGameListOptionsProfile>
    GuiGameListOptionsProfile::sClassRep("GuiGameListOptionsProfile", "TypeGuiGameListOptionsProfile",
                                         &GuiGameListMenuProfile::sClassRep, "", kOptionsProfileDoc);
std::int32_t TypeGuiGameListOptionsProfileRef = -1;
SimObjectRefConsoleBaseType<GuiGameListOptionsProfile>
    gTypeGuiGameListOptionsProfileRef(&TypeGuiGameListOptionsProfileRef, "TypeGuiGameListOptionsProfileRef");

const EngineTypeInfo* GuiGameListOptionsProfile::staticGetType()
{
    // Built on the first call and kept for later ones. The parent's staticGetType() is an argument
    // of the constructor, so the parent type exists before this one is described.
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiGameListOptionsProfile,
                                                  _Private::_ConcreteClassBase<GuiGameListOptionsProfile>>>
        sType("GuiGameListOptionsProfile", &EngineExportScope::root(), kOptionsProfileDoc,
              GuiGameListMenuProfile::staticGetType());
    return &*sType;
}

void GuiGameListOptionsProfile::registerFields()
{
    using C = GuiGameListOptionsProfile;
    addTypedField("columnSplit", TypeS32, fieldOffset(&C::mColumnSplit),
                  "Padding between the leftmost edge of the control, and the row's left arrow.");
    addTypedField("rightPad", TypeS32, fieldOffset(&C::mRightPad),
                  "Padding between the rightmost edge of the control and the row's right arrow.");
    Parent::registerFields();
}

// Keeps mColumnSplit inside the horizontal hit area, both ends included. With a hit area from 10
// to 300, a split of 350 becomes 300 and one of 5 becomes 10.
void GuiGameListOptionsProfile::applyLimits()
{
    // The menu profile's limits run first, because the two bounds read next are hit area fields
    // that belong to it.
    Parent::applyLimits();
    const std::int32_t low = mHitAreaUpperLeft.x;
    const std::int32_t high = mHitAreaLowerRight.x;
    if (mColumnSplit < low || mColumnSplit > high)
    {
        // Logged before the clamp so that the message shows the value that was set, not the
        // corrected one.
        Con::errorLine(
            "GuiGameListOptionsProfile: You can't create %s with a ColumnSplit outside the hit area. "
            "You set the split to %d. Please change the ColumnSplit to be in the range [%d, %d].",
            gameListObjectName(this), mColumnSplit, low, high);
        // The upper bound is applied first and the lower one last, so the result is defined even
        // when low is greater than high: low wins. std::clamp requires ordered bounds and would be
        // undefined there.
        mColumnSplit = std::max(std::min(mColumnSplit, high), low);
    }
}

// ---- Control ----------------------------------------------------------------------------

ConcreteClassRep<GuiGameListOptionsCtrl>
    GuiGameListOptionsCtrl::sClassRep("GuiGameListOptionsCtrl", "TypeGuiGameListOptionsCtrl",
                                      &GuiGameListMenuCtrl::sClassRep, "Gui Game",
                                      "A control for showing pages of options that are gamepad friendly.");
std::int32_t TypeGuiGameListOptionsCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiGameListOptionsCtrl>
    gTypeGuiGameListOptionsCtrlRef(&TypeGuiGameListOptionsCtrlRef, "TypeGuiGameListOptionsCtrlRef");

const EngineTypeInfo* GuiGameListOptionsCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiGameListOptionsCtrl, _Private::_ConcreteClassBase<GuiGameListOptionsCtrl>>>
        sType("GuiGameListOptionsCtrl", &EngineExportScope::root(), kOptionsDoc,
              GuiGameListMenuCtrl::staticGetType());
    return &*sType;
}

// Null when the control has no profile or one of another type. The drawing and arrow click code
// calls this each time instead of assuming that the check in onAdd still holds.
GuiGameListOptionsProfile* GuiGameListOptionsCtrl::optionsProfile() const
{
    return dynamic_cast<GuiGameListOptionsProfile*>(mProfile);
}

bool GuiGameListOptionsCtrl::isProfileUsable() const
{
    return optionsProfile() != nullptr;
}

// Accepts the control only once it has a GuiGameListOptionsProfile. It tries the assigned profile,
// then whatever substituteMenuProfile leaves in place, then DefaultOptionsMenuProfile, and fails
// if none of them has the right type.
bool GuiGameListOptionsCtrl::onAdd()
{
    // Names GuiControl instead of Parent, so anything GuiGameListMenuCtrl does in its own onAdd is
    // not run for this class; the profile handling below has to be complete in itself.
    if (!GuiControl::onAdd())
        return false;
    if (isProfileUsable())
        return true;
    if (!substituteMenuProfile())
        return false;
    if (isProfileUsable())
        return true;
    // The dynamic_cast gives null both when no object has this name and when the object is of
    // another type, so one test covers both cases.
    auto* fallback = dynamic_cast<GuiGameListOptionsProfile*>(Sim::lookupObject("DefaultOptionsMenuProfile"));
    if (!fallback)
    {
        Con::errorLine(
            "GuiGameListOptionsCtrl: %s can't be created with a profile of type %s. Please create it "
            "with a profile of type GuiGameListOptionsProfile.",
            gameListObjectName(this), mProfile ? mProfile->getClassName() : "");
        return false;
    }
    // Reported before the profile is swapped; from here on the control draws with the default
    // columns and colours, not those of the profile it was created with.
    Con::warnLine("GuiGameListOptionsCtrl: substituted non-GuiGameListOptionsProfile in %s for "
                  "DefaultOptionsMenuProfile",
                  gameListObjectName(this));
    assignProfile(fallback);
    return true;
}

// Cuts the text at tabs and interns each piece. "Low\tHigh\t" gives Low and High, "A\t\tB" gives
// A, an empty option and B, and "\tA" gives an empty option and A. Null or empty text gives no
// options at all.
std::vector<InternedString> GuiGameListOptionsCtrl::splitOptions(const char* text)
{
    std::vector<InternedString> options;
    if (!text || !*text)
        return options;
    StringTable& table = StringTable::get();
    std::string_view rest(text);
    while (true)
    {
        const std::size_t tab = rest.find('\t');
        // tab is npos for the last option, so the minimum falls back to the remaining size. An
        // option longer than kMaxOptionLength loses its tail; the tail does not become another
        // option, because the next cut starts after the tab.
        std::string option(rest.substr(0, std::min({tab, rest.size(), kMaxOptionLength})));
        options.push_back(table.insert(option.c_str(), true));
        if (tab == std::string_view::npos)
            break;
        rest.remove_prefix(tab + 1);
        // A tab at the very end closes the last option rather than opening an empty one.
        if (rest.empty())
            break;
    }
    return options;
}

// Bounds-checked access to a row, null for an invalid index. The static_cast relies on every
// element of mRows being an options Row, which holds because addRow refuses plain rows and
// addOptionsRow creates the derived type. A new way of adding rows must keep to that.
GuiGameListOptionsCtrl::Row* GuiGameListOptionsCtrl::optionsRow(std::int32_t row) const
{
    return isRowIndexValid(row) ? static_cast<Row*>(mRows[static_cast<std::size_t>(row)].get()) : nullptr;
}

// Overrides the plain form only to refuse it: a plain row in mRows would make the cast in
// optionsRow invalid. Nothing is added and the caller gets an error line.
void GuiGameListOptionsCtrl::addRow(const char*, const char*, std::int32_t, std::int32_t, bool, bool)
{
    Con::errorLine("GuiGameListOptionsCtrl::addRow - %s takes only rows with options; give the row a tab "
                   "separated list of options",
                   gameListObjectName(this));
}

// Builds the derived Row, fills in its option state and hands ownership to the menu, which takes
// the label, callback, icon and padding as for its other rows.
void GuiGameListOptionsCtrl::addOptionsRow(const char* label, const char* options, bool wrapOptions,
                                           const char* callback, std::int32_t icon, std::int32_t yPad,
                                           bool enabled)
{
    auto row = std::make_unique<Row>();
    row->options = splitOptions(options);
    // The first option starts as current. -1 stands for "no current option" and makes
    // getCurrentOption return an empty text and onRender skip the option column.
    row->currentOption = row->options.empty() ? -1 : 0;
    row->wrapOptions = wrapOptions;
    const bool hasOptions = !row->options.empty();
    // The call is qualified because the addRow declared in this class hides the base overload that
    // takes a row. A row without options is added disabled even if the caller asked for an enabled
    // one.
    GuiGameListMenuCtrl::addRow(std::move(row), label, callback, icon, yPad, true, enabled && hasOptions);
}

const char* GuiGameListOptionsCtrl::getCurrentOption(std::int32_t row) const
{
    const Row* r = optionsRow(row);
    // Covers an invalid row, the -1 of a row without a current option, and an index past the end,
    // so the subscript below stays in range.
    if (!r || r->currentOption < 0 || r->currentOption >= static_cast<std::int32_t>(r->options.size()))
        return "";
    return r->options[static_cast<std::size_t>(r->currentOption)].c_str();
}

// Makes a given text current without calling the row's function, unlike stepOption. If the text is
// not found, the current option stays as it was and the result is false.
bool GuiGameListOptionsCtrl::selectOption(std::int32_t row, const char* option)
{
    Row* r = optionsRow(row);
    if (!r || !option)
        return false;
    // Stops at the first equal text, so when a list holds duplicates the later ones can be reached
    // by stepping but not by this call.
    for (std::size_t i = 0; i < r->options.size(); ++i)
        if (std::strcmp(r->options[i].c_str(), option) == 0)
        {
            r->currentOption = static_cast<std::int32_t>(i);
            return true;
        }
    return false;
}

// Swaps the list but keeps the index, not the text: with option 1 current, the new list's option 1
// becomes current whatever it says. The row's function is not called and its enabled state is left
// alone.
void GuiGameListOptionsCtrl::setOptions(std::int32_t row, const char* optionsList)
{
    Row* r = optionsRow(row);
    if (!r)
        return;
    r->options = splitOptions(optionsList);
    const std::int32_t count = static_cast<std::int32_t>(r->options.size());
    // Going from five options to three with index 4 current gives index 2. An empty list gives 0 -
    // 1 = -1, which is the "no current option" value. A row already at -1 stays there until an
    // option is selected or stepped to.
    if (r->currentOption >= count)
        r->currentOption = count - 1;
}

// The common end of the key, gamepad and arrow click paths. With three options and index 2
// current, a step of +1 goes to 0 if the row wraps and stays at 2 if it does not.
void GuiGameListOptionsCtrl::stepOption(std::int32_t row, std::int32_t step)
{
    Row* r = optionsRow(row);
    if (!r)
        return;
    const std::int32_t count = static_cast<std::int32_t>(r->options.size());
    if (count == 0)
        r->currentOption = -1;
    else
    {
        // From -1, a step of +1 lands on 0. Wrapping jumps to the opposite end instead of taking a
        // remainder, so a step beyond the last option gives 0 however large it is.
        const std::int32_t target = r->currentOption + step;
        if (!r->wrapOptions)
            r->currentOption = std::clamp(target, 0, count - 1);
        else if (target >= count)
            r->currentOption = 0;
        else if (target < 0)
            r->currentOption = count - 1;
        else
            r->currentOption = target;
    }
    // Called after the index is stored, so a function that asks for the current option sees the
    // new one. It is also called when the option did not change, as at the end of a row that does
    // not wrap.
    callRowFunction(*r, {step < 0 ? "LEFT" : "RIGHT"});
}

bool GuiGameListOptionsCtrl::onKeyDown(const GuiInputEvent& event)
{
    if (event.keyCode == kKeyLeft || event.keyCode == kKeyRight)
    {
        if (isRowIndexValid(mSelected))
            stepOption(mSelected, event.keyCode == kKeyLeft ? -1 : +1);
        // Left and Right count as handled even with no valid row selected, so Parent::onKeyDown
        // does not get to see them.
        return true;
    }
    return Parent::onKeyDown(event);
}

bool GuiGameListOptionsCtrl::onGamepadAxisLeft(const GuiInputEvent&)
{
    if (isRowIndexValid(mSelected))
        stepOption(mSelected, -1);
    // Reports the move as handled whether or not a row was there to step.
    return true;
}

bool GuiGameListOptionsCtrl::onGamepadAxisRight(const GuiInputEvent&)
{
    if (isRowIndexValid(mSelected))
        stepOption(mSelected, +1);
    return true;
}

// Steps an option when the release is over the row that is already selected and that row is
// enabled; a release over another row changes nothing.
void GuiGameListOptionsCtrl::onMouseUp(const GuiInputEvent& event)
{
    const std::int32_t hit = rowAtPoint(event.mousePoint);
    if (hit == -1 || hit != mSelected || !isRowEnabled(hit))
        return;
    // The arrow zones are measured from the control's left edge, so the point is converted from
    // canvas coordinates first.
    clickOptionArrow(hit, toLocalCoord(event.mousePoint).x);
}

// Decides from x which arrow was hit. With scale 1, a split of 100, a right hit edge of 300, a
// right pad of 4 and an arrow 20 wide, 100 to 120 steps back and 276 to 296 steps forward.
void GuiGameListOptionsCtrl::clickOptionArrow(std::int32_t row, std::int32_t x)
{
    GuiGameListOptionsProfile* profile = optionsProfile();
    if (!profile || !profile->hasArrows())
        return;
    const float scale = horizontalScale();
    // The click test takes the arrow's width unscaled, as drawn at scale 1.
    const std::int32_t w = profile->piece(4).extent.x;
    const std::int32_t split = truncated(static_cast<float>(profile->mColumnSplit) * scale);
    const std::int32_t right =
        truncated(static_cast<float>(profile->mHitAreaLowerRight.x - profile->mRightPad) * scale);
    // Both zones include their end pixels. In a column so narrow that they overlap, the left arrow
    // wins because it is tested first.
    if (x >= split && x <= split + w)
        stepOption(row, -1);
    else if (x >= right - w && x <= right)
        stepOption(row, +1);
}

// The menu draws its rows first, then this adds the arrows and the current option's text on top.
// The drawing order matters: calling the parent last would paint the rows over the option column.
void GuiGameListOptionsCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    Parent::onRender(offset, updateRect);
    GuiGameListOptionsProfile* profile = optionsProfile();
    GFXDrawHelper* draw = guiDrawHelper();
    if (!profile || !draw)
        return;
    const float scale = horizontalScale();
    const std::int32_t split = truncated(static_cast<float>(profile->mColumnSplit) * scale);
    const bool arrows = profile->hasArrows();
    const Point2I arrow = profile->getArrowExtent();
    const std::int32_t rowHeight = profile->getRowHeight();
    // Centres the arrow in the row: a row 40 high with an arrow 20 high puts it 10 below the row's
    // top.
    const std::int32_t arrowY = (rowHeight - arrow.y) >> 1;
    const std::int32_t columnWidth =
        truncated(static_cast<float>(profile->mHitAreaLowerRight.x) * scale) - profile->mRightPad - split;
    // Left edge of the right arrow. It is summed in float and truncated once; with offset 0, scale
    // 1, a right hit edge of 300, a pad of 4 and an arrow 20 wide it is 276.
    const std::int32_t rightArrowX =
        truncated(static_cast<float>(profile->mHitAreaLowerRight.x - profile->mRightPad) * scale +
                  static_cast<float>(offset.x) - static_cast<float>(arrow.x));
    GFXTextureObject* texture = profile->mTextureObject;
    const ColorI white(255, 255, 255, 255);
    for (std::int32_t i = 0; i < getRowCount(); ++i)
    {
        const Row& row = *optionsRow(i);
        const std::int32_t count = static_cast<std::int32_t>(row.options.size());
        // Skips rows without a current option; the text lookup further down uses currentOption as
        // an index and must not see -1.
        if (count == 0 || row.currentOption < 0)
            continue;
        const std::int32_t top = rowTop(i, offset.y);
        const bool selected = i == mSelected;
        const bool highlighted = i == mHighlighted && row.enabled;
        if (arrows)
        {
            const bool lit = selected || highlighted;
            // An arrow uses its lit piece only on a selected or highlighted row, and only if a
            // step that way would lead somewhere: at index 0 of a row that does not wrap the left
            // arrow stays unlit, while a wrapping row lights both.
            const bool leftOn = lit && (row.wrapOptions || row.currentOption > 0);
            const bool rightOn = lit && (row.wrapOptions || row.currentOption < count - 1);
            // The modulation colour persists between calls. Without this reset the arrows would be
            // tinted with the text colour set for the row before.
            draw->setModulationColor(white);
            draw->drawBitmapStretchRegion(texture, RectI(offset.x + split, top + arrowY, arrow.x, arrow.y),
                                          profile->piece(leftOn ? 5 : 4), GFXDrawHelper::FlipNone,
                                          GFXTextureFilterLinear);
            draw->setModulationColor(white);
            draw->drawBitmapStretchRegion(texture, RectI(rightArrowX, top + arrowY, arrow.x, arrow.y),
                                          profile->piece(rightOn ? 7 : 6), GFXDrawHelper::FlipNone,
                                          GFXTextureFilterLinear);
        }
        // Index into the profile's font colours. The order of the tests sets the priority:
        // disabled beats selected, and selected beats highlighted.
        std::uint32_t colour = 0;
        if (!row.enabled)
            colour = 2;
        else if (selected)
            colour = 3;
        else if (highlighted)
            colour = 1;
        const char* text = row.options[static_cast<std::size_t>(row.currentOption)].c_str();
        const std::int32_t textWidth = text && *text ? profile->getStringWidth(text) : 0;
        // The x at which a text of this width has its middle on the column's middle. With offset
        // 0, a split of 100, a column 200 wide and a text 50 wide it is 100 + 100 - 25 = 175.
        const std::int32_t textX = offset.x + split + (columnWidth >> 1) - (textWidth >> 1);
        draw->setModulationColor(profile->mFontColors[colour]);
        drawJustifiedText(Point2I(textX, top), Point2I(columnWidth, rowHeight), text ? text : "");
    }
}

// Outlines the two parts of each row's hit area: yellow for the label side, green for the option
// side.
void GuiGameListOptionsCtrl::renderDebugOverlay(const Point2I& offset)
{
    Parent::renderDebugOverlay(offset);
    GuiGameListOptionsProfile* profile = optionsProfile();
    GFXDrawHelper* draw = guiDrawHelper();
    if (!profile || !draw)
        return;
    const float scale = horizontalScale();
    const Point2I hit = profile->getHitAreaExtent();
    const std::int32_t left = offset.x + truncated(static_cast<float>(profile->mHitAreaUpperLeft.x) * scale);
    // Width of the label part less one pixel. With offset 0, scale 1, a hit area from 10 to 300
    // and a split of 100, d is 89: yellow spans 10 to 98 and green 100 to 298, so the outlines do
    // not touch.
    const std::int32_t d =
        truncated(static_cast<float>(profile->mColumnSplit - profile->mHitAreaUpperLeft.x) * scale - 1.0f);
    const std::int32_t hitWidth = truncated(static_cast<float>(hit.x) * scale);
    const auto outline =
        [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, const ColorI& c)
    {
        draw->outlineRect(Point2F(static_cast<float>(x0), static_cast<float>(y0)),
                          Point2F(static_cast<float>(x1), static_cast<float>(y1)), c);
    };
    for (std::int32_t i = 0; i < getRowCount(); ++i)
    {
        const std::int32_t top = rowTop(i, offset.y) + profile->mHitAreaUpperLeft.y;
        outline(left, top, left + d - 1, top + hit.y - 2, ColorI(255, 255, 0, 255));
        outline(left + d + 1, top, left + hitWidth - 2, top + hit.y - 2, ColorI(0, 255, 0, 255));
    }
}

// ---- Script interface -------------------------------------------------------------------

namespace
{
using Options = GuiGameListOptionsCtrl;

void optionsAddRow(Options* self, String label, String options, bool wrapOptions, String callback,
                   std::int32_t icon, std::int32_t yPad, bool enabled)
{
    guiExportDo(self,
                [&](Options& c) {
                    c.addOptionsRow(label.c_str(), options.c_str(), wrapOptions, callback.c_str(), icon, yPad,
                                    enabled);
                });
}
String optionsGetCurrentOption(Options* self, std::int32_t row)
{
    return guiExportCall(self, String(), [&](Options& c) { return String(c.getCurrentOption(row)); });
}
bool optionsSelectOption(Options* self, std::int32_t row, String option)
{
    return guiExportCall(self, false, [&](Options& c) { return c.selectOption(row, option.c_str()); });
}
void optionsSetOptions(Options* self, std::int32_t row, String optionsList)
{
    guiExportDo(self, [&](Options& c) { c.setOptions(row, optionsList.c_str()); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiGameListOptionsCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiGameListOptionsCtrl);
ENGINE_EXPORT_CREATE(GuiGameListOptionsProfile);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiGameListOptionsProfile);
// The closing -1, 0 and true are the defaults for the three optional parameters icon, yPad and
// enabled. Script's addRow leads to addOptionsRow, not to the refused C++ addRow.
ENGINE_SCRIPT_METHOD(
    GuiGameListOptionsCtrl, addRow, optionsAddRow,
    "virtual void addRow( const char* label, const char* options, bool wrapOptions, const char* "
    "callback, S32 icon, S32 yPad, bool enabled )",
    "Add a row to the list control.\n\n@param label The text to display on the row as a label.\n"
    "@param options A tab separated list of options.\n@param wrapOptions Specify true to allow "
    "options to wrap at each end or false to prevent wrapping.\n@param callback Name of a script "
    "function to use as a callback when this row is activated.\n@param icon [optional] Index of "
    "the icon to use as a marker.\n@param yPad [optional] An extra amount of height padding before "
    "the row.\n@param enabled [optional] If this row is initially enabled.",
    -1, 0, true);
ENGINE_SCRIPT_METHOD(
    GuiGameListOptionsCtrl, getCurrentOption, optionsGetCurrentOption,
    "virtual const char * getCurrentOption( S32 row )",
    "Gets the text for the currently selected option of the given row.\n\n@param row Index of the "
    "row to get the option from.\n@return A string representing the text currently displayed as "
    "the selected option on the given row. If there is no such displayed text then the empty "
    "string is returned.");
ENGINE_SCRIPT_METHOD(
    GuiGameListOptionsCtrl, selectOption, optionsSelectOption,
    "virtual bool selectOption( S32 row, const char* option )",
    "Set the row's current option to the one specified\n\n@param row Index of the row to set an "
    "option on.\n@param option The option to be made active.\n@return True if the row contained "
    "the option and was set, false otherwise.");
ENGINE_SCRIPT_METHOD(
    GuiGameListOptionsCtrl, setOptions, optionsSetOptions,
    "virtual void setOptions( S32 row, const char* optionsList )",
    "Sets the list of options on the given row.\n\n@param row Index of the row to set options on."
    "\n@param optionsList A tab separated list of options for the control.");
