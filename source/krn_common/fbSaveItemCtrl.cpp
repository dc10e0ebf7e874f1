// The save slot item: class record, selection and drawing.
#include "krn_common/fbSaveItemCtrl.h"

#include <climits>
#include <cstdint>

#include "console/compiler/scriptText.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platformTime.h"
#include "qv/gamecontrol/gameController.h"
#include "qv/screens/windowManager.h"

ConcreteClassRep<fbSaveItemCtrl> fbSaveItemCtrl::sClassRep("fbSaveItemCtrl", "TypefbSaveItemCtrl",
                                                           &GuiControl::sClassRep, "Gui KRN");
std::int32_t TypefbSaveItemCtrlRef = -1;
SimObjectRefConsoleBaseType<fbSaveItemCtrl> gTypefbSaveItemCtrlRef(&TypefbSaveItemCtrlRef,
                                                                   "TypefbSaveItemCtrlRef");

// A plain pointer that owns nothing; the destructor and setSelected keep it current.
fbSaveItemCtrl* fbSaveItemCtrl::sSelectedItem = nullptr;

const EngineTypeInfo* fbSaveItemCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fbSaveItemCtrl, _Private::_ConcreteClassBase<fbSaveItemCtrl>>>
        sType("fbSaveItemCtrl", &EngineExportScope::root(), "One saved game in the save/load screen's list.",
              GuiControl::staticGetType());
    return &*sType;
}

fbSaveItemCtrl::~fbSaveItemCtrl()
{
    if (sSelectedItem == this)
        sSelectedItem = nullptr;
}

// The result points into the selected item itself, so it must not be kept past that item's
// destruction, and a later setInfo changes what it shows.
const SavefileInfo* fbSaveItemCtrl::selectedInfo()
{
    return sSelectedItem ? &sSelectedItem->mInfo : nullptr;
}

// Only stores the data. On an already selected item the save-name box is not refreshed, since the
// selection scripts run only when setSelected turns the item on.
void fbSaveItemCtrl::setInfo(const SavefileInfo& info, bool problemMark, bool cautionMark)
{
    mInfo = info;
    mProblemMark = problemMark;
    mCautionMark = cautionMark;
}

void fbSaveItemCtrl::setSelected(bool on)
{
    // Clicking the selected item again runs no script and does not ask for the choice a second
    // time.
    if (mSelected == on)
        return;
    mSelected = on;
    if (!on)
        return;
    // The nested call clears the old item's flag and returns before touching the shared pointer,
    // which is then moved to this item.
    if (sSelectedItem && sSelectedItem != this)
        sSelectedItem->setSelected(false);
    sSelectedItem = this;

    const CGC* controller = CGC::get();
    // A missing controller or a failed ironman run is treated as an ordinary game. Past the branch
    // below, controller is therefore known to be non-null.
    const bool ironman = controller && controller->mIronMan && !controller->mIronManFailed;
    if (!ironman)
    {
        // The title is data: it travels as a quoted literal, never as script.
        const String statement = "SL_save_name.setText(" + Con::quoteScriptString(mInfo.title.c_str()) + ");";
        (void)Con::evaluateText(statement.c_str());
        if (CWindowManager* windows = CWindowManager::get())
            windows->SaveScreenShowChoice();
        return;
    }
    // An ironman save of the playthrough now running turns the load button off; a save from
    // another playthrough, or a non-ironman one, turns it on.
    const bool ownSave =
        mInfo.ironman && static_cast<std::uint32_t>(mInfo.gameId) == controller->mPlaythroughId;
    const String statement = String::format("SL_button_load.setActive(%d);", ownSave ? 0 : 1);
    (void)Con::evaluateText(statement.c_str());
    if (CWindowManager* windows = CWindowManager::get())
        windows->SaveScreenShowChoice();
}

String fbSaveItemCtrl::dateLine(const SavefileInfo& info)
{
    // The platform converts file times (100 ns since 1601) to local time; a
    // save time outside that range reads as the zero date.
    constexpr std::int64_t kSecondsBefore1970 = 11644473600LL;
    constexpr std::int64_t kUnitsPerSecond = 10000000LL;
    Platform::LocalTime local;
    // The bounds keep the shifted time from going negative and the multiplication from
    // overflowing. Time 0 becomes 116444736000000000 units; the largest accepted value is just
    // under 910692730085 seconds. Dividing INT64_MAX first keeps the check itself from
    // overflowing.
    if (info.time >= -kSecondsBefore1970 && info.time < INT64_MAX / kUnitsPerSecond - kSecondsBefore1970)
        Platform::fileTimeToLocalTime(
            static_cast<std::uint64_t>(info.time + kSecondsBefore1970) * kUnitsPerSecond, &local);
    auto lead = [](int value) { return value < 10 ? "0" : ""; };
    // The platform's month counts from 0. Day 5, month 2, year 2024 at 9:07 gives "05/03/24
    // 09:07".
    const int day = local.monthday, month = local.month + 1, year = local.year % 100;
    const int hour = local.hour, minute = local.min;
    String line = String::format("%s%d/%s%d/%s%d  %s%d:%s%d", lead(day), day, lead(month), month, lead(year),
                                 year, lead(hour), hour, lead(minute), minute);
    if (!info.modeText.isEmpty())
        line += String(", ") + info.modeText;
    return line;
}

// When it returns false, colour is left untouched, so callers must test the result first.
bool fbSaveItemCtrl::fillColor(ColorI& colour) const
{
    if (!mSelected && !mProblemMark && !mCautionMark)
        return false;
    const ColorI fill = mProfile ? mProfile->mFillColor : ColorI(0, 0, 0, 255);
    if (!mProblemMark && !mCautionMark)
    {
        colour = fill;
        return true;
    }
    // A problem outranks a caution when both marks are set.
    const ColorI mark = mProblemMark ? ProblemColor : CautionColor;
    if (!mSelected)
    {
        colour = mark;
        return true;
    }
    // Adding 0.5 before the cast rounds halves up, and two 255s still give 255. An opaque black
    // fill mixed with ProblemColor (155, 38, 38, 128) gives (78, 19, 19, 192), so a selected item
    // still shows its mark.
    auto mean = [](std::uint8_t a, std::uint8_t b)
    { return static_cast<std::uint8_t>(a * 0.5 + b * 0.5 + 0.5); };
    colour = ColorI(mean(fill.red, mark.red), mean(fill.green, mark.green), mean(fill.blue, mark.blue),
                    mean(fill.alpha, mark.alpha));
    return true;
}

void fbSaveItemCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        const std::int32_t x = offset.x, y = offset.y, w = getExtent().x, h = getExtent().y;
        // The fill starts one pixel inside the frame on each side, so it does not paint over the
        // border: at width 200 the frame spans x to x + 199 and the fill x + 1 to x + 198.
        draw->outlineRect(Point2I(x, y), Point2I(x + w - 1, y + h - 1), mProfile->mBorderColor);
        if (ColorI fill; fillColor(fill))
            draw->fillRect(Point2I(x + 1, y + 1), Point2I(x + w - 2, y + h - 2), fill);
        draw->setModulationColor(mProfile->mFontColors[0]);
        const std::int32_t f =
            mProfile->mFont.isNull() ? 0 : static_cast<std::int32_t>(mProfile->mFont->getHeight());
        // A save without a description shows its mission file instead.
        const String level = mInfo.description.isEmpty() ? mInfo.missionFile : mInfo.description;
        const String lines[3] = {mInfo.title, dateLine(mInfo), level};
        const double steps[3] = {0.25, 0.5, 0.75};
        for (int i = 0; i < 3; ++i)
        {
            // Centres the lines at a quarter, half and three quarters of the height. With h 80, y
            // 100 and a font height of 16, the tops are 112, 132 and 152. The width loses the same
            // 11 pixels as the left inset, so the text box ends at the item's right edge.
            const auto top = static_cast<std::int32_t>(h * steps[i] + y - f / 2);
            drawJustifiedText(Point2I(x + 11, top), Point2I(w - 11, f), lines[i].c_str());
        }
    }
    // Children are drawn last, over the box and text, and even when there is no draw helper or
    // profile.
    renderChildren(offset, updateRect);
}

ENGINE_EXPORT_CREATE(fbSaveItemCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(fbSaveItemCtrl);
