// The GUI editor's grid, its guide lists (and their storage in a control's
// "guidesVertical" and "guidesHorizontal" fields), and the snapping step that
// pulls a moved or sized selection onto guides and nearby controls.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "core/strings/stringTable.h"
#include "gui/editor/guiEditCtrl.h"

namespace
{
// Axis 0 names the vertical guides, which hold x positions, and any other value the horizontal
// ones, which hold y positions. Each name is interned on the first call and reused after that, so
// readGuides and writeGuides address the same two fields.
InternedString guideFieldName(std::int32_t axis)
{
    static const InternedString kVertical = StringTable::get().insert("guidesVertical");
    static const InternedString kHorizontal = StringTable::get().insert("guidesHorizontal");
    return axis == 0 ? kVertical : kHorizontal;
}

/// The longest guide word read; longer ones are cut.
constexpr std::size_t kMaxGuideWord = 2047;

/// A guide word as a position: leading decimal digits (a sign allowed),
/// 0 for no number; below 0 reads as 0 and beyond the 32-bit range as its
/// largest value.
std::uint32_t guideWordValue(const std::string& word)
{
    const char* text = word.c_str();
    char* end = nullptr;
    // strtoll stops at the first character that is no digit, so "120px" gives 120. It saturates
    // instead of wrapping, so even a 30-digit word arrives at the cap below as a large positive
    // number.
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || value <= 0)
        return 0;
    return value > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

// Drops the remainder, which rounds towards 0 and not to the nearest step: with step 5, 17 becomes
// 15 and -17 becomes -15. A step of 0 means no grid and also keeps the modulo from dividing by 0.
std::int32_t snapRemainderDrop(std::int32_t value, std::int32_t step)
{
    return step ? value - value % step : value;
}

// The right and bottom ends are exclusive: a region at x 5 with width 10 holds 5 to 14. An empty
// region holds no point, so the zero rectangle from clippedTo never matches.
bool regionContains(const RectI& region, const Point2I& p)
{
    return region.extent.x > 0 && region.extent.y > 0 && p.x >= region.point.x &&
           p.x < region.point.x + region.extent.x && p.y >= region.point.y &&
           p.y < region.point.y + region.extent.y;
}

// Works on its own copy of the region. Without an overlap the result has zero size, which both the
// hit collection and regionContains skip.
RectI clippedTo(RectI region, const RectI& clip)
{
    if (!region.clipTo(clip))
        return RectI(0, 0, 0, 0);
    return region;
}
} // namespace

// Leaves a step that is either 0 or at least 3 and at most MaxCoordinate, the same on both axes.
// Sizes 1 and 2 are raised to 3, while 0 stays 0 and makes snapRemainderDrop return positions
// unrounded.
void GuiEditCtrl::setSnapToGrid(std::uint32_t gridSize)
{
    // A negative size from a script wraps to a huge one: no grid either.
    if (gridSize > static_cast<std::uint32_t>(MaxCoordinate))
        gridSize = 0;
    else if (gridSize >= 1 && gridSize <= 3)
        gridSize = 3;
    mGridSize = Point2I(static_cast<std::int32_t>(gridSize), static_cast<std::int32_t>(gridSize));
}

namespace
{
/// The axes a guide method works on (-1: axis 1, then axis 0); none, after
/// the error line naming the method, for any other value.
std::vector<std::int32_t> guideAxes(const char* method, std::int32_t axis)
{
    if (axis < -1 || axis > 1)
    {
        Con::errorLine("GuiEditCtrl::%s - invalid axis '%s'", method, std::to_string(axis).c_str());
        // The empty list makes the caller's loop run zero times, so a bad axis changes neither the
        // guides nor the control's fields.
        return {};
    }
    return axis == -1 ? std::vector<std::int32_t>{1, 0} : std::vector<std::int32_t>{axis};
}
} // namespace

// Appends to the guides already held and does not clear them, so reading the same control twice
// doubles its guides unless clearGuides runs in between. A field text of "100 250" adds 100 and
// then 250.
void GuiEditCtrl::readGuides(GuiControl* control, std::int32_t axis)
{
    if (!control)
        return;
    for (const std::int32_t one : guideAxes("readGuides", axis))
    {
        const char* value = control->getDataField(guideFieldName(one), nullptr);
        if (!value || !*value)
            continue;
        const std::string text(value);
        std::size_t at = 0;
        while (at < text.size())
        {
            std::size_t end = text.find_first_of(" \t", at);
            if (end == std::string::npos)
                end = text.size();
            // An empty word ends the reading: after a blank at the start or two in a row, the rest
            // is not read. One blank at the very end does no harm, because the loop condition has
            // then already failed.
            if (end == at)
                break;
            std::string word = text.substr(at, std::min(end - at, kMaxGuideWord));
            mGuides[one].push_back(guideWordValue(word));
            at = end + 1;
        }
    }
}

// Replaces the field's text with the current list. An empty list writes an empty text, which
// readGuides passes over, so removed guides do not come back on the next read.
void GuiEditCtrl::writeGuides(GuiControl* control, std::int32_t axis)
{
    if (!control)
        return;
    for (const std::int32_t one : guideAxes("writeGuides", axis))
    {
        std::string text;
        for (std::uint32_t value : mGuides[one])
        {
            // Exactly one blank goes between numbers and none in front, since readGuides stops at
            // the first empty word.
            if (!text.empty())
                text += ' ';
            // Written as signed, so a position that wrapped below 0 appears as a negative number:
            // 4294967291 is stored as "-5", which guideWordValue reads back as 0.
            text += std::to_string(static_cast<std::int32_t>(value));
        }
        control->setDataField(guideFieldName(one), nullptr, text.c_str());
    }
}

void GuiEditCtrl::clearGuides(std::int32_t axis)
{
    if (axis < -1 || axis > 1)
    {
        Con::errorLine("GuiEditCtrl::clearGuides - invalid axis '%i'", axis);
        return;
    }
    // Each test excludes the other axis instead of naming its own, so -1 passes both and clears
    // both lists.
    if (axis != 1)
        mGuides[0].clear();
    if (axis != 0)
        mGuides[1].clear();
}

// Returns the first guide in list order that lies within the tolerance, not the nearest one: with
// guides 100 and 103 and tolerance 4, position 103 gives index 0. The result is -1 when none is
// close enough. The axis must be 0 or 1, as it indexes the lists unchecked.
std::int32_t GuiEditCtrl::findGuide(std::int32_t axis, const Point2I& canvasPoint,
                                    std::int32_t tolerance) const
{
    const Point2I origin = getGlobalPosition();
    const std::int64_t v = axis == 0 ? canvasPoint.x - origin.x : canvasPoint.y - origin.y;
    const auto& list = mGuides[axis];
    // Guides are unsigned 32-bit values, so the distance is taken in 64 bits; unsigned 32-bit
    // arithmetic would turn a guide just past the point into a huge distance.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (std::llabs(v - static_cast<std::int64_t>(list[i])) <= tolerance)
            return static_cast<std::int32_t>(i);
    return -1;
}

// The index refers to the axis's guide list and must already exist there. The ruler therefore
// appends its new guide first and then passes the index of that last entry.
void GuiEditCtrl::beginGuideDrag(std::int32_t axis, std::int32_t index)
{
    mDragGuideIndex[axis] = index;
    mDragGuide[axis] = true;
    setMouseMode(DragGuide);
}

void GuiEditCtrl::registerSnap(std::int32_t axis, const Point2I& mousePoint, const Point2I& point,
                               std::int32_t alignment, GuiControl* control)
{
    GuiControl* content = getContentControl();
    // The point comes in relative to the content control, while the mouse and the stored line are
    // canvas positions, so the content's origin is added before they are compared.
    const Point2I origin = content ? content->getGlobalPosition() : Point2I(0, 0);
    const std::int32_t line = axis == 0 ? point.x + origin.x : point.y + origin.y;
    const std::int32_t mouse = axis == 0 ? mousePoint.x : mousePoint.y;
    if (mSnapped[axis] &&
        std::llabs(std::int64_t{mSnapOffset[axis]} - mouse) <= std::llabs(std::int64_t{line} - mouse))
        return;
    mSnapped[axis] = true;
    mSnapOffset[axis] = line;
    mSnapAlignment[axis] = alignment;
    mSnapTarget[axis] = control;
}

// Rounds the move to the grid first, then lets guides and controls propose lines through
// registerSnap, and finally turns the winning line of each axis into the delta. An axis without a
// line keeps its grid result.
void GuiEditCtrl::doSnapping(const GuiInputEvent& event, const RectI& bounds, Point2I& delta)
{
    // Cleared before the early return, so a line found by the previous call can neither remain
    // marked as current nor compete with new ones.
    mSnapped[0] = mSnapped[1] = false;
    GuiControl* content = getContentControl();
    if (!content || getSelected().empty())
        return;
    const Point2I origin = bounds.point + content->getGlobalPosition();
    // The grid applies to the target position, not to the distance moved: from x 13 with delta 9
    // and step 5, the target 22 drops to 20 and the delta becomes 7.
    const Point2I t(snapRemainderDrop(bounds.point.x + delta.x, mGridSize.x),
                    snapRemainderDrop(bounds.point.y + delta.y, mGridSize.y));
    delta = t - bounds.point;
    // Guides register before controls, so a guide wins over a control's line that is equally far
    // from the mouse.
    snapToGuidesStep(event, bounds, delta);
    snapToControlsStep(event, bounds, delta);
    for (std::int32_t axis = 0; axis < 2; ++axis)
    {
        if (!mSnapped[axis])
            continue;
        const std::int32_t size = axis == 0 ? bounds.extent.x : bounds.extent.y;
        // Measured from the unmoved bounds, so the value computed below is the whole delta and
        // replaces the grid's instead of adding to it.
        const std::int32_t at = axis == 0 ? origin.x : origin.y;
        std::int32_t value = 0;
        // The alignment says which part of the selection lands on the line. For a selection at 100
        // with size 50 and a line at 200, case 0 gives 100 (near edge at 200), case 1 gives 75
        // (middle at 200) and the default gives 51, which covers 151 to 200. The extra 1 is there
        // because the last pixel is at position plus size minus 1.
        switch (mSnapAlignment[axis])
        {
        case 0:
            value = mSnapOffset[axis] - at;
            break;
        case 1:
            value = mSnapOffset[axis] - size / 2 - at;
            break;
        default:
            value = mSnapOffset[axis] - size - at + 1;
            break;
        }
        (axis == 0 ? delta.x : delta.y) = value;
    }
}

// Only registers candidate lines and leaves the delta alone; doSnapping applies the winner. It
// relies on doSnapping having checked that there is a content control.
void GuiEditCtrl::snapToGuidesStep(const GuiInputEvent& event, const RectI& bounds, const Point2I& delta)
{
    if (!mSnapToGuides)
        return;
    GuiControl* content = getContentControl();
    const Point2I tl = bounds.point + delta + content->getGlobalPosition();
    const Point2I br = tl + Point2I(bounds.extent.x - 1, bounds.extent.y - 1);
    // A sizing mode of 0 means the whole selection moves, so both edges and the centre may snap.
    // While sizing, just the edges whose bits are set take part, as the others stay in place.
    const bool moving = mSizingMode == 0;
    for (std::int32_t axis = 0; axis < 2; ++axis)
    {
        const std::int32_t nearBit = axis == 0 ? SizingLeft : SizingTop;
        const std::int32_t farBit = axis == 0 ? SizingRight : SizingBottom;
        // The other coordinate can be 0, because registerSnap reads just the one belonging to its
        // axis.
        auto guideAt = [axis](std::uint32_t value)
        {
            return axis == 0 ? Point2I(static_cast<std::int32_t>(value), 0)
                             : Point2I(0, static_cast<std::int32_t>(value));
        };
        if (mSnapToEdges)
        {
            const std::int32_t nearIndex =
                moving || (mSizingMode & nearBit) ? findGuide(axis, tl, mSnapSensitivity) : -1;
            const std::int32_t farIndex =
                moving || (mSizingMode & farBit) ? findGuide(axis, br, mSnapSensitivity) : -1;
            if (nearIndex >= 0)
                registerSnap(axis, event.mousePoint, guideAt(mGuides[axis][nearIndex]), 0, nullptr);
            if (farIndex >= 0)
                registerSnap(axis, event.mousePoint, guideAt(mGuides[axis][farIndex]), 2, nullptr);
        }
        if (mSnapToCenters && moving)
        {
            // findGuide takes canvas points; the centre stays one here.
            const Point2I centre = tl + Point2I(bounds.extent.x / 2, bounds.extent.y / 2);
            const std::int32_t index = findGuide(axis, centre, mSnapSensitivity);
            if (index >= 0)
                registerSnap(axis, event.mousePoint, guideAt(mGuides[axis][index]), 1, nullptr);
        }
    }
}

// Works in three passes: build a strip around each moving edge or centre, collect the controls
// under those strips, then compare the collected controls' edges and centres with the strips. Like
// the guide step, it registers lines and leaves the delta unchanged.
void GuiEditCtrl::snapToControlsStep(const GuiInputEvent& event, const RectI& bounds, const Point2I& delta)
{
    if (!mSnapToControls || (!mSnapToEdges && !mSnapToCenters))
        return;
    GuiControl* content = getContentControl();
    const bool alt = (event.modifier & 0x30) != 0;
    // Skipping an axis needs a bit of 0x30 together with one of 0x0C for axis 0 or one of 0x03 for
    // axis 1. A modifier of 0x14 skips axis 0 alone, while 0x04 by itself skips nothing.
    const bool skip[2] = {alt && (event.modifier & 0x0C) != 0, alt && (event.modifier & 0x03) != 0};
    const Point2I n = bounds.point + delta;
    const std::int32_t s = mSnapSensitivity;
    const RectI c = content->getBounds();
    const bool moving = mSizingMode == 0;
    RectI nearRegion[2], centreRegion[2], farRegion[2];
    for (std::int32_t axis = 0; axis < 2; ++axis)
    {
        if (skip[axis])
            continue;
        const std::int32_t nearBit = axis == 0 ? SizingLeft : SizingTop;
        const std::int32_t farBit = axis == 0 ? SizingRight : SizingBottom;
        const std::int32_t at = axis == 0 ? n.x : n.y;
        const std::int32_t size = axis == 0 ? bounds.extent.x : bounds.extent.y;
        // A strip is twice the sensitivity wide across the axis and runs the full length of the
        // content along the other one, so controls far away in that direction can still line up.
        auto strip = [&](std::int32_t from) {
            return axis == 0 ? RectI(from, c.point.y, 2 * s, c.extent.y)
                             : RectI(c.point.x, from, c.extent.x, 2 * s);
        };
        // With position 100, size 50 and sensitivity 8, the near strip covers 92 to 107, the
        // centre strip 117 to 132 and the far strip 141 to 156, which is placed around the last
        // pixel, 149.
        if (moving || (mSizingMode & nearBit))
            nearRegion[axis] = clippedTo(strip(at - s), c);
        if (moving)
            centreRegion[axis] = clippedTo(strip(at + size / 2 - s), c);
        if (moving || (mSizingMode & farBit))
            farRegion[axis] = clippedTo(strip(at + size - s - 1), c);
    }
    // Otherwise the selection would be found under its own strips and snap to itself. It must be
    // made hittable again right after the search, so no return may be added between the two calls.
    setSelectionHittable(false);
    for (std::int32_t axis = 0; axis < 2; ++axis)
    {
        if (skip[axis])
            continue;
        Vector<GuiControl*> hits;
        auto collect = [&](const RectI& region)
        {
            if (region.extent.x <= 0 || region.extent.y <= 0)
                return;
            // Emptied for each region, so that only this region's finds are appended. A control
            // under two strips is listed twice, which changes nothing, since registerSnap keeps
            // the earlier of equal lines.
            hits.clear();
            content->findHitControls(region, hits, HitNoNonHitTestable, -1, 0);
            for (GuiControl* hit : hits)
                mSnapHits[axis].push_back(hit);
        };
        if (mSnapToEdges)
        {
            collect(nearRegion[axis]);
            collect(farRegion[axis]);
        }
        if (mSnapToCenters && moving)
            collect(centreRegion[axis]);
    }
    setSelectionHittable(true);
    // The content goes in last, so its edges and centre lose a tie against those of the controls
    // found before it.
    if (mSnapToCanvas)
    {
        mSnapHits[0].push_back(content);
        mSnapHits[1].push_back(content);
    }
    for (std::int32_t axis = 0; axis < 2; ++axis)
        if (!skip[axis])
            snapToControlsOnAxis(axis, event.mousePoint, nearRegion[axis], centreRegion[axis],
                                 farRegion[axis]);
    // The lists hold plain pointers that are meant for this one step; emptying them keeps controls
    // from being tested, or used after deletion, in a later call.
    mSnapHits[0].clear();
    mSnapHits[1].clear();
}

void GuiEditCtrl::snapToControlsOnAxis(std::int32_t axis, const Point2I& mousePoint, const RectI& nearRegion,
                                       const RectI& centreRegion, const RectI& farRegion)
{
    GuiControl* content = getContentControl();
    const Point2I origin = content->getGlobalPosition();
    for (GuiControl* candidate : mSnapHits[axis])
    {
        // The hit search may return the content control itself, which counts as a target just when
        // snapping to the canvas is on.
        if (candidate == content && !mSnapToCanvas)
            continue;
        const RectI r(candidate->getGlobalPosition() - origin, candidate->getExtent());
        const Point2I a = r.point;
        const Point2I b(r.point.x + r.extent.x - 1, r.point.y + r.extent.y - 1);
        const Point2I m(r.point.x + r.extent.x / 2, r.point.y + r.extent.y / 2);
        // In this order: the first of equally near lines is kept.
        const bool edges = mSnapToEdges, centres = mSnapToCenters, both = edges && centres;
        // Each entry pairs a strip of the selection with a point of the candidate, and the
        // alignment follows the strip: nearRegion with b puts the selection's near edge on the
        // candidate's far edge. Pairing a centre with an edge needs both options. The entries
        // refer to this iteration's points, so the table must not outlive it.
        const struct
        {
            bool on;
            const RectI& region;
            const Point2I& point;
            std::int32_t alignment;
        } tests[] = {{edges, nearRegion, a, 0}, {edges, farRegion, b, 2},      {edges, nearRegion, b, 0},
                     {edges, farRegion, a, 2},  {centres, centreRegion, m, 1}, {both, nearRegion, m, 0},
                     {both, farRegion, m, 2},   {both, centreRegion, a, 1},    {both, centreRegion, b, 1}};
        for (const auto& test : tests)
            if (test.on && regionContains(test.region, test.point))
                registerSnap(axis, mousePoint, test.point, test.alignment, candidate);
    }
}
