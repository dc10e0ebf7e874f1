// The particle graph's drawing: plots, point markers, value labels and the
// hover tooltip.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/sim/sim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiCursor.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/editor/guiParticleGraphCtrl.h"
#include "windowmanager/platformWindowManager.h"

namespace
{
std::uint8_t particleGraphChannel(float channel)
{
    return static_cast<std::uint8_t>(std::clamp(std::trunc(channel * 255.0f + 0.5f), 0.0f, 255.0f));
}

ColorI particleGraphColorI(const ColorF& color)
{
    return ColorI(particleGraphChannel(color.red), particleGraphChannel(color.green),
                  particleGraphChannel(color.blue), particleGraphChannel(color.alpha));
}

// Gives the colour that marks the selected point. Alpha is forced to 255, so the marker stays
// opaque even on a translucent plot; red 1, green 0.25, blue 0 become 0, 191, 255.
ColorI particleGraphInverted(const ColorF& color)
{
    return ColorI(particleGraphChannel(1.0f - color.red), particleGraphChannel(1.0f - color.green),
                  particleGraphChannel(1.0f - color.blue), 255);
}
} // namespace

void GuiParticleGraphCtrl::drawPointMarker(const Point2I& pixel, const ColorI& outline, const ColorI& fill)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // Both corners count as part of the rectangle, so the fill is 5 pixels wide and the outline
    // around it 7.
    draw->fillRect(Point2I(pixel.x - 2, pixel.y - 2), Point2I(pixel.x + 2, pixel.y + 2), fill);
    draw->outlineRect(Point2I(pixel.x - 3, pixel.y - 3), Point2I(pixel.x + 3, pixel.y + 3), outline);
}

void GuiParticleGraphCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    const Point2I extent = getExtent();
    if (mProfile && mProfile->mBorder != 0)
        draw->outlineRect(offset, Point2I(offset.x + extent.x - 1, offset.y + extent.y - 1),
                          mProfile->mBorderColor);

    // Looked up once per frame and shared by the labels. A missing object or one of another type
    // gives null, and renderValueLabel then draws nothing.
    auto* labelProfile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject("GuiDefaultProfile"));
    PlatformWindowManager* windows = PlatformWindowManager::get();
    const std::int32_t desktopWidth = windows ? windows->getDesktopResolution().x : 0;

    // This translucent white goes down before the plots, so it lightens what lies behind them but
    // not the lines and markers.
    draw->fillRect(
        updateRect.point,
        Point2I(updateRect.point.x + updateRect.extent.x - 1, updateRect.point.y + updateRect.extent.y - 1),
        ColorI(255, 255, 255, 128));

    for (std::int32_t plot = 0; plot < kMaxPlots; ++plot)
    {
        Plot& p = mPlots[plot];
        if (p.points.empty() || p.hidden || (p.graphType != Point && p.graphType != Polyline))
            continue;
        // A range without a pixel mapping draws nothing and leaves nothing to hit.
        p.screenPositions.clear();
        if (!hasPixelMapping(plot))
            continue;
        const ColorI color = particleGraphColorI(p.color);
        Point2I previous;
        for (std::uint32_t i = 0; i < p.points.size(); ++i)
        {
            const auto index = static_cast<std::int32_t>(i);
            const Point2F value = getPlotPoint(plot, index);
            Point2I pixel;
            // Stopping here, rather than skipping the point, keeps entry k of screenPositions
            // matched to point k.
            if (!toScreenCoord(plot, value, pixel))
                break;
            // The first point has no predecessor, so previous is not read until the second pass.
            if (i > 0)
                draw->drawLine(previous, pixel, color);
            p.screenPositions.push_back(Point2F(static_cast<float>(pixel.x), static_cast<float>(pixel.y)));
            previous = pixel;

            // A live selection wins and is remembered as the last one. If point 3 was selected and
            // mSelectedPoint goes back to -1, point 3 keeps its highlight through
            // mLastSelectedPoint.
            std::int32_t highlighted = mLastSelectedPoint;
            if (mSelectedPoint != -1)
            {
                highlighted = mSelectedPoint;
                mLastSelectedPoint = mSelectedPoint;
            }
            const bool inverted = plot == mSelectedPlot && index == highlighted;
            drawPointMarker(pixel, mPointOutlineColor, inverted ? particleGraphInverted(p.color) : color);
            // By now mLastSelectedPoint equals highlighted in both cases above, so without
            // mRenderAll the labelled point is the inverted one.
            if (mRenderAll || (plot == mSelectedPlot && index == mLastSelectedPoint))
                renderValueLabel(labelProfile, desktopWidth, value, pixel);
        }
    }

    // Drawn after the loop so that the tooltip lies over the plots. The range check protects the
    // mPlots index below.
    if (mMouseOverPoint && mRenderGraphTooltip && mHoverPlot >= 0 && mHoverPlot < kMaxPlots)
    {
        // Holds 31 characters and the terminator; a longer name is cut. A null name becomes empty
        // text, which renderGraphTooltip refuses.
        char name[32];
        std::snprintf(name, sizeof(name), "%s",
                      mPlots[mHoverPlot].name.c_str() ? mPlots[mHoverPlot].name.c_str() : "");
        renderGraphTooltip(mLastMousePos, name);
    }
}

void GuiParticleGraphCtrl::renderValueLabel(GuiControlProfile* labelProfile, std::int32_t desktopWidth,
                                            Point2F value, Point2I pixel)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw || !labelProfile || labelProfile->mFont.isNull())
        return;
    GFont* font = labelProfile->mFont.getPointer();
    char text[32];
    std::snprintf(text, sizeof(text), "%4.3f %4.3f", static_cast<double>(value.x),
                  static_cast<double>(value.y));
    // Half and quarter widths drive the placement tests below: a text 80 pixels wide gives hw 40
    // and qw 20.
    const auto width = static_cast<std::int32_t>(text[0] ? font->measureText(text) : 0);
    const std::int32_t hw = width / 2;
    const std::int32_t qw = hw / 2;

    // The bounds count the control's own position twice, as the label
    // placement has always done.
    Point2I bounds = getPosition();
    for (const GuiControl* at = this; at; at = at->getParent())
        bounds = bounds + at->getPosition();
    const std::int32_t w = getExtent().x;

    std::int32_t x = pixel.x;
    std::int32_t y = pixel.y;
    // Moves the label away from a side it would cross; the left side is tested first. With hw 40,
    // qw 20 and bounds.x 0, x = 30 fails x - hw > 0 and becomes 56. In a control 500 wide, x = 450
    // gives 72 + 450 = 522, past the edge, and becomes 390.
    if (x - qw < bounds.x || x - hw <= 0)
        x = static_cast<std::int32_t>(static_cast<float>(x) + static_cast<float>(hw) / 1.5f);
    else if (static_cast<float>(hw) * 1.8f + static_cast<float>(x) > static_cast<float>(w + bounds.x) ||
             x + hw >= desktopWidth)
        x = static_cast<std::int32_t>(static_cast<float>(x) - static_cast<float>(hw) * 1.5f);
    // Near the top the text drops below the point: y = 30 becomes 70, and the -27 below puts the
    // text at 43.
    if (y < bounds.y || y - hw <= 0)
        y += 40;

    // The modulation colour is state of the shared draw helper, so it goes back to white after the
    // text.
    draw->setModulationColor(labelProfile->mFontColors[0]);
    draw->drawText(font, Point2I(x - 16, y - 27), text, nullptr, 9, 0.0f);
    draw->setModulationColor(ColorI(255, 255, 255, 255));
}

// Returns false when nothing was drawn. The early returns all come before the clip rectangle is
// touched, so none of them can leave it changed.
bool GuiParticleGraphCtrl::renderGraphTooltip(const Point2I& canvasPoint, const char* text)
{
    if (!isAwake() || !text || !*text)
        return false;
    GuiCanvas* root = getRoot();
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = guiDrawHelper();
    if (!root || !device || !draw)
        return false;
    if (!mTooltipProfile)
        assignTooltipProfile(mProfile);
    GuiControlProfile* tip = mTooltipProfile;
    if (!tip || tip->mFont.isNull())
        return false;
    GFont* font = tip->mFont.getPointer();

    const Point2I screen = root->getWindowClientExtent();
    const auto fontHeight = static_cast<std::int32_t>(font->getHeight());
    // The text gets 4 pixels of room on the left and right, and 2 above and below.
    const std::int32_t tw = static_cast<std::int32_t>(font->measureText(text)) + 8;
    const std::int32_t th = fontHeight + 4;
    const GuiCursor* cursor = root->getCursor();
    Point2I at(canvasPoint.x, canvasPoint.y - (cursor ? cursor->getExtent().y : 0));
    // Keeps 5 pixels free at the right: in a window 800 wide, a box 60 wide at 760 moves to 735.
    if (screen.x < at.x + tw + 5)
        at.x = screen.x - tw - 5;
    // If the box would still pass the bottom, it goes wholly above the pointer with a gap of 5
    // pixels.
    if (screen.y < at.y + th + 5)
        at.y = canvasPoint.y - th - 5;

    // The box may lie outside the control: it draws unclipped by the
    // control, and the clip is the control's again afterwards.
    const RectI savedClip = device->getClipRect();
    device->setClipRect(RectI(at, Point2I(tw, th)));
    const ColorI fill(tip->mFillColor.red, tip->mFillColor.green, tip->mFillColor.blue, 200);
    const Point2I lowerRight(at.x + tw - 1, at.y + th - 1);
    draw->fillRect(at, lowerRight, fill);
    draw->outlineRect(at, lowerRight, tip->mBorderColor);
    draw->setModulationColor(tip->mFontColors[0]);
    draw->drawText(font, Point2I(at.x + 4, at.y + (th - fontHeight) / 2), text,
                   mProfile ? mProfile->mFontColors : nullptr, 9, 0.0f);
    draw->setModulationColor(ColorI(255, 255, 255, 255));
    device->setClipRect(savedClip);
    return true;
}
