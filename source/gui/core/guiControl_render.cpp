// GuiControl rendering: the default look, the child walk with its clip
// rectangles, the per-frame walk, redraw regions and the text placement
// helpers derived controls build on.
#include <algorithm>
#include <string>

#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

void GuiControl::onRender(const Point2I& offset, const RectI& updateRect)
{
    if (!mProfile)
        return;
    if (GFXDrawHelper* draw = guiDrawHelper())
    {
        const RectI ctrlRect(offset, mBounds.extent);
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
        if (device)
        {
            device->setClipRect(clip);
            if (GFXStateBlock* block = getDefaultStateBlock())
                device->setStateBlock(block);
        }
        child->onRender(childOffset, clip);
    }
    if (device)
        device->setClipRect(savedClip);
}

void GuiControl::runBeforeRender()
{
    if (!mAwake)
        return;
    for (std::uint32_t i = 0; i < size(); ++i)
        if (auto* child = dynamic_cast<GuiControl*>(at(i)))
            child->runBeforeRender();
    beforeRender();
}

void GuiControl::invalidateRegion(const Point2I& offset, const Point2I& extent)
{
    if (GuiCanvas* root = getRoot())
        root->addUpdateRegion(toGlobalCoord(offset), extent);
}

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
        case GuiControlProfile::CenterJustify:
        case GuiControlProfile::TopJustify:
        case GuiControlProfile::BottomJustify:
            start.x = (extent.x - textWidth) / 2;
            break;
        default:
            break;
        }
    }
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
        while (cut > 0 && (static_cast<unsigned char>(shortened[cut]) & 0xC0) == 0x80)
            --cut;
        shortened.resize(cut);
        candidate = shortened + "...";
        candidateWidth = measure(candidate.c_str(), static_cast<std::uint32_t>(candidate.size()));
    } while (candidateWidth > width);
    text = String(candidate.c_str());
    return candidateWidth;
}
