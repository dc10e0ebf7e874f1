// GuiControl rendering: the default look, the child walk with its clip
// rectangles, the per-frame walk, redraw regions and the text placement
// helpers derived controls build on.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/strings/unicode.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

// Without a profile neither the control nor its children are drawn. Otherwise the fill and border
// go first and the children on top, and the children are walked even when there is no draw helper.
void GuiControl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (!mProfile)
        return;
    if (GFXDrawHelper* draw = guiDrawHelper())
    {
        const RectI ctrlRect(offset, mBounds.extent);
        // The far corner passed is the last pixel inside: an offset of 10 and a width of 50 give
        // 59.
        if (mProfile->mOpaque)
            draw->fillRect(Point2F(static_cast<float>(offset.x), static_cast<float>(offset.y)),
                           Point2F(static_cast<float>(offset.x + mBounds.extent.x - 1),
                                   static_cast<float>(offset.y + mBounds.extent.y - 1)),
                           mProfile->mFillColor);
        if (mProfile->mBorder != 0)
            drawProfileBorder(*draw, ctrlRect, mProfile);
    }
    renderChildren(offset, updateRect);
}

// Intersects the child with the area its parent may draw in. A child at x 90 and 50 wide, in an
// update area from 0 and 100 wide, gets left 90, right 99 and width 10. Without overlap the size
// comes out zero or negative, as for a child at 120 (99 - 120 + 1 = -20); renderChildren relies on
// that to skip it.
RectI GuiControl::childClipRect(const Point2I& childOffset, const Point2I& childExtent,
                                const RectI& updateRect)
{
    const std::int32_t left = std::max(childOffset.x, updateRect.point.x);
    const std::int32_t top = std::max(childOffset.y, updateRect.point.y);
    const std::int32_t right =
        std::min(childOffset.x + childExtent.x, updateRect.point.x + updateRect.extent.x - 1);
    const std::int32_t bottom =
        std::min(childOffset.y + childExtent.y, updateRect.point.y + updateRect.extent.y - 1);
    return RectI(left, top, right - left + 1, bottom - top + 1);
}

// Children are drawn in group order, so a later one covers an earlier one. The clip rectangle
// found on entry is put back at the end, which lets nested calls leave their caller's clip as it
// was.
void GuiControl::renderChildren(const Point2I& offset, const RectI& updateRect)
{
    GFXDevice* device = GFXDevice::get();
    const RectI savedClip = device ? device->getClipRect() : RectI();
    for (std::uint32_t i = 0; i < size(); ++i)
    {
        auto* child = dynamic_cast<GuiControl*>(at(i));
        if (!child || !child->mVisible)
            continue;
        const Point2I childOffset = offset + child->mBounds.point;
        const RectI clip = childClipRect(childOffset, child->mBounds.extent, updateRect);
        if (clip.extent.x <= 0 || clip.extent.y <= 0)
            continue;
        // Both are set again for each child, since siblings have different clips and the drawing
        // of the previous child may have left another state block.
        if (device)
        {
            device->setClipRect(clip);
            if (GFXStateBlock* block = getDefaultStateBlock())
                device->setStateBlock(block);
        }
        // The clip becomes the child's update rectangle, so clips can only shrink on the way down
        // and a grandchild stays within all its ancestors' clips.
        child->onRender(childOffset, clip);
    }
    if (device)
        device->setClipRect(savedClip);
}

// A sleeping control stops the walk for its whole subtree. Children run before their parent, so
// the parent's beforeRender can build on what theirs have done.
void GuiControl::runBeforeRender()
{
    if (!mAwake)
        return;
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            child->runBeforeRender();
    beforeRender();
}

// The offset is local to this control and is converted for the canvas. A control that has no
// canvas marks nothing.
void GuiControl::invalidateRegion(const Point2I& offset, const Point2I& extent)
{
    if (GuiCanvas* root = getRoot())
        root->addUpdateRegion(toGlobalCoord(offset), extent);
}

// Returns the text's start relative to the control. For an extent of 100 x 20, text 60 wide and a
// font 14 high, centring gives (20, 3). Text wider than the control keeps x 0 whatever the
// alignment, so its beginning stays visible.
Point2I GuiControl::justifiedTextStart(const Point2I& extent, std::int32_t textWidth, std::int32_t fontHeight,
                                       std::int32_t horizontal, std::int32_t vertical)
{
    Point2I start(0, 0);
    if (extent.x >= textWidth)
    {
        switch (horizontal)
        {
        case GuiControlProfile::RightJustify:
            start.x = extent.x - textWidth;
            break;
        // The profile has one alignment value for both axes, so a value that names a vertical
        // placement counts as centred here.
        case GuiControlProfile::CenterJustify:
        case GuiControlProfile::TopJustify:
        case GuiControlProfile::BottomJustify:
            start.x = (extent.x - textWidth) / 2;
            break;
        default:
            break;
        }
    }
    // A font taller than the control is centred with its overhang split: height 20 in 15 starts at
    // -2. Otherwise bottom alignment keeps one pixel free below the text, so height 14 in 20
    // starts at 5.
    if (fontHeight > extent.y)
        start.y = -((fontHeight - extent.y) >> 1);
    else if (vertical == GuiControlProfile::TopJustify)
        start.y = 0;
    else if (vertical == GuiControlProfile::BottomJustify)
        start.y = extent.y - fontHeight - 1;
    else
        start.y = (extent.y - fontHeight) >> 1;
    return start;
}

// Drops characters from the end until the rest plus "..." fits, and returns the width of what is
// left in text. Text that fits already is not touched. The last try is "..." alone; if even that
// is too wide, the text becomes empty and the width 0.
std::int32_t GuiControl::truncateTextToWidth(String& text, std::int32_t width, const TextMeasure& measure)
{
    const std::int32_t whole = measure(text.c_str(), text.length());
    if (width >= whole)
        return whole;
    std::string shortened(text.c_str(), text.length());
    std::string candidate;
    std::int32_t candidateWidth = 0;
    do
    {
        if (shortened.empty())
        {
            text = String();
            return 0;
        }
        // A whole UTF-8 character goes, never part of one: continuation
        // bytes (10xxxxxx) go with the byte that starts them.
        std::size_t cut = shortened.size() - 1;
        // For a final "é", stored as C3 A9, the cut starts on A9, sees a continuation byte and
        // steps back to C3, so both bytes go.
        while (cut > 0 && (static_cast<unsigned char>(shortened[cut]) & 0xC0) == 0x80)
            --cut;
        shortened.resize(cut);
        candidate = shortened + "...";
        candidateWidth = measure(candidate.c_str(), static_cast<std::uint32_t>(candidate.size()));
    } while (candidateWidth > width);
    text = String(candidate.c_str());
    return candidateWidth;
}

// With no font there is nothing to measure with: the text stays as it is and the result is 0.
std::int32_t GuiControl::truncateTextToWidth(String& text, std::int32_t width)
{
    if (!mProfile || mProfile->mFont.isNull())
        return 0;
    return truncateTextToWidth(text, width, *mProfile->mFont.getPointer());
}

namespace
{
/// Whether no code of the text moves the pen back (and none is a tab), so
/// that a longer prefix followed by "..." never measures less than a
/// shorter one.
bool penNeverMovesBack(GFont& font, const char* text, std::uint32_t bytes)
{
    // UTF-8 never takes fewer bytes than the UTF-16 units it decodes to, so the byte count plus
    // one for the terminator is always enough room.
    std::vector<char16_t> wide(std::size_t{bytes} + 1);
    const std::uint32_t count = utf8ToUtf16(text, wide.data(), bytes + 1);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const char16_t code = wide[i];
        if (code == u'\t')
            return false;
        if (code >= 10 && font.isValidChar(code) && font.ensureCharLoaded(code) &&
            font.getCharInfo(code).advance < 0)
            return false;
    }
    return true;
}
} // namespace

// Same result as the one-by-one shortening, with far fewer measurements on long text. Halving
// needs widths that never fall as the prefix grows, so text that fails penNeverMovesBack takes the
// slower way.
std::int32_t GuiControl::truncateTextToWidth(String& text, std::int32_t width, GFont& font)
{
    const TextMeasure measure = [&font](const char* bytes, std::uint32_t count)
    { return static_cast<std::int32_t>(font.measureTextTight(bytes, count)); };
    const auto length = static_cast<std::uint32_t>(text.length());
    if (!penNeverMovesBack(font, text.c_str(), length))
        return truncateTextToWidth(text, width, measure);
    const std::int32_t whole = measure(text.c_str(), length);
    if (width >= whole)
        return whole;

    // The prefixes the shortening tries end before each character start;
    // their measures only grow, so the longest that fits is found by halving
    // instead of trying them one by one from the end.
    std::vector<std::uint32_t> starts;
    // For "aé", three bytes long, this collects 0 and 1. Entry 0 stands for "..." with no text
    // before it.
    for (std::uint32_t i = 0; i < length; ++i)
        if (i == 0 || (static_cast<unsigned char>(text.c_str()[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    std::string candidate;
    const auto measureCut = [&](std::uint32_t bytes)
    {
        candidate.assign(text.c_str(), bytes);
        candidate += "...";
        return measure(candidate.c_str(), static_cast<std::uint32_t>(candidate.size()));
    };
    // Cuts below fitting are known to fit and cuts from beyond upwards are known not to. With four
    // letters of width 10, "..." of width 9 and room for 30, cut 2 measures 29 and fits, cut 3
    // measures 39 and does not, so the search ends with fitting at 3 and uses cut 2.
    std::size_t fitting = 0;
    std::size_t beyond = starts.size();
    while (fitting < beyond)
    {
        const std::size_t middle = fitting + (beyond - fitting) / 2;
        if (measureCut(starts[middle]) <= width)
            fitting = middle + 1;
        else
            beyond = middle;
    }
    if (fitting == 0)
    {
        text = String();
        return 0;
    }
    // The last cut probed need not be the one chosen, so this measures again, which also leaves
    // the right text in candidate.
    const std::int32_t fittedWidth = measureCut(starts[fitting - 1]);
    text = String(candidate.c_str());
    return fittedWidth;
}

void GuiControl::drawJustifiedText(const Point2I& offset, const Point2I& extent, const char* text)
{
    drawJustifiedText(offset, extent, text, mProfile ? mProfile->mAlignment : GuiControlProfile::LeftJustify);
}

void GuiControl::drawJustifiedText(const Point2I& offset, const Point2I& extent, const char* text,
                                   std::int32_t horizontal)
{
    if (!mProfile || mProfile->mFont.isNull() || !text)
        return;
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    GFont* font = mProfile->mFont.getPointer();
    const auto bytes = static_cast<std::uint32_t>(std::strlen(text));
    const auto textWidth = static_cast<std::int32_t>(font->measureTextTight(text, bytes));
    // The horizontal value comes from the caller, but the vertical placement still follows the
    // profile's alignment.
    const Point2I start = justifiedTextStart(extent, textWidth, static_cast<std::int32_t>(font->getHeight()),
                                             horizontal, mProfile->mAlignment);
    draw->drawTextN(font, offset + start, text, bytes, mProfile->mFontColors, 9);
}

void GuiControl::drawJustifiedText(const Point2I& offset, const Point2I& extent, const char16_t* text,
                                   std::int32_t horizontal)
{
    // Null text is treated as empty. The buffer is filled with zeros and has one byte to spare, so
    // it is terminated even when nothing is converted.
    std::u16string_view wide = text ? std::u16string_view(text) : std::u16string_view();
    // A UTF-16 unit becomes at most three UTF-8 bytes.
    std::vector<char> narrow(wide.size() * 3 + 1, '\0');
    if (!wide.empty())
        (void)utf16ToUtf8(text, narrow.data(), static_cast<std::uint32_t>(narrow.size()));
    drawJustifiedText(offset, extent, narrow.data(), horizontal);
}

// Normally the box sits 20 below the hover point: (100, 100) with text 80 x 16 gives a box at
// (100, 120) of 88 x 20. On a screen 170 wide, x moves back to 77 and the box ends 5 pixels before
// the edge. On one 130 high, y becomes 75 and the box ends 5 pixels above the hover point.
RectI GuiControl::tooltipBox(const Point2I& hoverPos, std::int32_t maxWidth, std::int32_t textHeight,
                             const Point2I& screen)
{
    Point2I corner(hoverPos.x, hoverPos.y + 20);
    if (screen.x < hoverPos.x + maxWidth + 13)
        corner.x = screen.x - maxWidth - 13;
    if (screen.y < hoverPos.y + textHeight + 29)
        corner.y = hoverPos.y - textHeight - 9;
    return RectI(corner, Point2I(maxWidth + 8, textHeight + 4));
}

// Returns true only when a tooltip was drawn. A null text falls back to the control's own
// mTooltip, while an empty one draws nothing. Every early return comes before the clip rectangle
// is changed.
bool GuiControl::renderTooltip(const Point2I& hoverPos, const Point2I&, const char* text)
{
    if (!mAwake)
        return false;
    const char* tip = text ? text : mTooltip.c_str();
    if (!tip || !*tip)
        return false;
    GuiCanvas* root = getRoot();
    if (!root || !mTooltipProfile || mTooltipProfile->mFont.isNull())
        return false;
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = guiDrawHelper();
    if (!device || !draw)
        return false;
    GFont* font = mTooltipProfile->mFont.getPointer();

    Vector<std::uint32_t> starts;
    Vector<std::uint32_t> lengths;
    font->splitLines(tip, starts, lengths);
    std::int32_t maxWidth = 0;
    // The widest line sets the width of the box, and every line counts towards its height, empty
    // ones too.
    for (std::uint32_t i = 0; i < lengths.size(); ++i)
        maxWidth =
            std::max(maxWidth, static_cast<std::int32_t>(font->measureText(tip + starts[i], lengths[i])));
    const auto lineHeight = static_cast<std::int32_t>(font->getHeight());
    const std::int32_t textHeight = static_cast<std::int32_t>(lengths.size()) * lineHeight;
    const RectI box = tooltipBox(hoverPos, maxWidth, textHeight, root->getWindowClientExtent());

    const RectI savedClip = device->getClipRect();
    device->setClipRect(box);
    draw->fillRect(box, mTooltipProfile->mFillColor);
    draw->outlineRect(box, mTooltipProfile->mBorderColor);
    draw->setModulationColor(mTooltipProfile->mFontColors[0]);
    // The text colours come from the control's own profile if it has one; font, fill and border
    // come from the tooltip profile.
    const ColorI* colors = mProfile ? mProfile->mFontColors : mTooltipProfile->mFontColors;
    for (std::uint32_t i = 0; i < lengths.size(); ++i)
    {
        if (lengths[i] == 0)
            continue;
        // The margins of 4 and 2 are half of the 8 and 4 that tooltipBox adds to the text size.
        // The row depends on the line index, so a skipped empty line still leaves its gap.
        const Point2I at(box.point.x + 4, box.point.y + static_cast<std::int32_t>(i) * lineHeight + 2);
        draw->drawTextN(font, at, tip + starts[i], lengths[i], colors, 9);
    }
    device->setClipRect(savedClip);
    return true;
}
