// The folding pane and the gradient panel.
#include "gui/controls/guiPaneControl.h"

#include <algorithm>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "gui/buttons/guiButtonBaseCtrl.h"
#include "gui/controls/guiImageDraw.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

namespace
{
constexpr const char* kPaneDoc =
    "A container that wraps a single child control displaying a header\n"
    "with a caption above it.  If enabled, the pane can be collapsed and expanded\n"
    "by clicking the header.";
constexpr const char* kPanelDoc =
    "@brief The GuiPanel panel is a container that when opaque will draw a left to right gradient using "
    "its profile fill and fill highlight colors.\n\n"
    "@tsexample\n"
    "new GuiControlProfile (GuiPanelProfile)\n{\n   fillColor = \"242 241 240\";\n"
    "   fillColorHL =\"242 241 240\";\n   fillColorSEL = \"72 61 139\";\n   fillColorNA = \"255 255 "
    "255\";\n}\n"
    "new GuiPanel(MyPanel)\n{\n   profile = \"GuiPanelProfile\";\n   minExtent = \"16 16\";\n"
    "   isContainer = \"1\";\n};\n@endtsexample";

// Indices into the profile's bitmap array, so the order must match the pieces in the bitmap.
// onRender needs two pieces for the icon and all five for the bar: an array of three draws an icon
// but no bar.
enum PanePiece : std::uint32_t
{
    IconFolded = 0,
    IconUnfolded,
    BarLeft,
    BarMiddle,
    BarRight,
    PieceCount,
};
} // namespace

ConcreteClassRep<GuiPaneControl> GuiPaneControl::sClassRep("GuiPaneControl", "TypeGuiPaneControl",
                                                           &GuiControl::sClassRep, "Gui Containers",
                                                           kPaneDoc);
// Set before any constructor runs, so the type object below receives the address of a variable
// that already holds -1.
std::int32_t TypeGuiPaneControlRef = -1;
SimObjectRefConsoleBaseType<GuiPaneControl> gTypeGuiPaneControlRef(&TypeGuiPaneControlRef, "TypeGuiPaneControlRef");

// Built on first use, with the GuiControl record fetched during construction so that the parent's
// type exists first.
const EngineTypeInfo* GuiPaneControl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiPaneControl, _Private::_ConcreteClassBase<GuiPaneControl>>>
        sType("GuiPaneControl", &EngineExportScope::root(), kPaneDoc, GuiControl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiPanel> GuiPanel::sClassRep("GuiPanel", "TypeGuiPanel", &GuiContainer::sClassRep,
                                               "Gui Containers", kPanelDoc);
std::int32_t TypeGuiPanelRef = -1;
SimObjectRefConsoleBaseType<GuiPanel> gTypeGuiPanelRef(&TypeGuiPanelRef, "TypeGuiPanelRef");

const EngineTypeInfo* GuiPanel::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiPanel, _Private::_ConcreteClassBase<GuiPanel>>> sType(
        "GuiPanel", &EngineExportScope::root(), kPanelDoc, GuiContainer::staticGetType());
    return &*sType;
}

GuiPaneControl::GuiPaneControl()
{
    mMinExtent = Point2I(16, 16);
    mActive = true;
    mIsContainer = true;
}

// The fields are bound by offset to the members, so a write does not run a setter. A new captionID
// therefore reaches the caption at the next wake, and clearing collapsable on a folded pane leaves
// it folded.
void GuiPaneControl::registerFields()
{
    using C = GuiPaneControl;
    beginFieldGroup("Pane");
    addTypedField("caption", TypeRealString, fieldOffset(&C::mCaption),
                  "Text label to display as the pane header.");
    addTypedField("captionID", TypeString, fieldOffset(&C::mCaptionID),
                  "String table text ID to use as caption string (overrides 'caption').");
    addTypedField("collapsable", TypeBool, fieldOffset(&C::mCollapsable),
                  "Whether the pane can be collapsed by clicking its header.");
    addTypedField("barBehindText", TypeBool, fieldOffset(&C::mBarBehindText),
                  "Whether to draw the bitmapped pane bar behind the header text, too.");
    endFieldGroup("Pane");
    Parent::registerFields();
}

bool GuiPaneControl::onWake()
{
    if (!Parent::onWake())
        return false;
    // The header height below and the caption in onRender both use this font without a further
    // check, so a pane without one must not wake.
    if (!mProfile || !mProfile->mFont)
    {
        Con::errorLine("GuiPaneControl::onWake - profile has no valid font");
        return false;
    }
    // Looked up on each wake; a known ID replaces the text from the caption field, an unknown one
    // leaves it.
    if (mCaptionID && *mCaptionID)
        setCaptionID(mCaptionID);
    // Has to run before the piece rectangles are read below.
    const std::int32_t pieces = mProfile->constructBitmapArray();
    if (!mProfile->mUseBitmapArray || pieces <= 0)
        mThumbSize = Point2I(20, 20);
    else
    {
        const RectI folded = mProfile->getBitmapArrayRect(IconFolded);
        const RectI unfolded = mProfile->getBitmapArrayRect(IconUnfolded);
        // The header takes the larger width and height of the two icons and is then raised to the
        // font height. Icons of 14 by 14 and 16 by 12 with a font 18 high give 16 by 18. Clicks,
        // the folded height and the child's position all depend on this size.
        mThumbSize = Point2I(std::max(folded.extent.x, unfolded.extent.x),
                             std::max(folded.extent.y, unfolded.extent.y));
        const std::int32_t fontHeight = static_cast<std::int32_t>(mProfile->mFont->getHeight());
        if (fontHeight > mThumbSize.y)
            mThumbSize.y = fontHeight;
    }
    return true;
}

// An unknown name changes neither the stored ID nor the caption.
void GuiPaneControl::setCaptionID(const char* name)
{
    const std::int32_t index = guiTextIndexNamedBy(name);
    if (index == -1)
        return;
    // Keeps the string table's pointer, so mCaptionID does not depend on the lifetime of the
    // caller's string.
    mCaptionID = StringTable::get().insert(name);
    setCaptionTextIndex(index);
}

void GuiPaneControl::setCaptionTextIndex(std::int32_t index)
{
    // A missing text yields an empty caption, since a null pointer must not reach the string.
    const char* text = getLangString(static_cast<std::uint32_t>(index));
    mCaption = text ? text : "";
}

// Folds the pane to its header or opens it again, resizing the pane and hiding or showing its
// first child. An empty pane, one that is not collapsable, or one already in the wanted state is
// left alone.
void GuiPaneControl::setCollapsed(bool collapse)
{
    if (empty() || !mCollapsable || collapse == mCollapsed)
        return;
    auto* child = dynamic_cast<GuiControl*>(at(0));
    if (collapse)
    {
        // Saved before the shrink, because the height to return to is lost once resize has run.
        mOriginalExtent = getExtent();
        // Set before resize, which would otherwise fit the child to the shrunken pane: with a
        // header 20 high, a 300 by 200 pane folds to 300 by 20 and the child would get height 0.
        mCollapsed = true;
        (void)resize(getPosition(), Point2I(getExtent().x, mThumbSize.y));
        if (child)
            child->setVisible(false);
    }
    else
    {
        (void)resize(getPosition(), mOriginalExtent);
        // Cleared after the resize, so the child is left out of that call; it still has the height
        // it had before folding.
        mCollapsed = false;
        if (child)
            child->setVisible(true);
    }
}

bool GuiPaneControl::resize(const Point2I& position, const Point2I& extent)
{
    if (!Parent::resize(position, extent))
        return false;
    // The width follows each resize but the height does not. A pane folded at 300 by 200 and then
    // widened to 400 opens again at 400 by 200.
    mOriginalExtent.x = getExtent().x;
    // The first child fills the space under the header: a 300 by 200 pane with a header 20 high
    // puts it at (0, 20) with 300 by 180. A folded pane has no such space, so the child is
    // skipped.
    if (!empty() && !mCollapsed)
        if (auto* child = dynamic_cast<GuiControl*>(at(0)))
            (void)child->resize(Point2I(0, mThumbSize.y), Point2I(extent.x, extent.y - mThumbSize.y));
    return true;
}

void GuiPaneControl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (draw && mProfile)
    {
        GFXTextureObject* texture = mProfile->mTextureObject;
        // The number of pieces decides what is drawn; with fewer than two, the header is just its
        // caption.
        const std::int32_t pieces = static_cast<std::int32_t>(mProfile->getBitmapArrayRects().size());
        if (pieces >= 2 && mCollapsable)
        {
            draw->resetModulationColor();
            const RectI icon = mProfile->getBitmapArrayRect(mCollapsed ? IconFolded : IconUnfolded);
            draw->drawBitmapStretchRegion(texture, guiRectF(RectI(offset, icon.extent)), guiRectF(icon),
                                          GFXDrawHelper::FlipNone, GFXTextureFilterPoint, false);
        }
        std::int32_t captionWidth = 0;
        // Runs once per render, before or after the bar depending on mBarBehindText. It also sets
        // captionWidth, which places the bar, so the moment of the call changes the layout as well
        // as the overlap.
        const auto drawCaption = [&]
        {
            draw->setModulationColor(mMouseOver ? mProfile->mFontColors[1] : mProfile->mFontColors[0]);
            const Point2I at(offset.x + mThumbSize.x, offset.y);
            const std::uint32_t end =
                draw->drawText(mProfile->mFont, at, mCaption.c_str(), mProfile->mFontColors);
            // drawText gives the x where the text ended. With offset.x 10 and a header icon 20
            // wide, text starts at 30; an end at 95 means a width of 65.
            captionWidth = static_cast<std::int32_t>(end) - at.x;
        };
        if (!mBarBehindText)
            drawCaption();
        if (pieces >= static_cast<std::int32_t>(PieceCount))
        {
            // drawCaption may have left the font colour as modulation, which would tint the bar.
            draw->resetModulationColor();
            const RectI left = mProfile->getBitmapArrayRect(BarLeft);
            const RectI middle = mProfile->getBitmapArrayRect(BarMiddle);
            const RectI right = mProfile->getBitmapArrayRect(BarRight);
            // Centres the bar on the header by the middle piece's height: offset.y 50, a header 20
            // high and a piece 6 high give 50 + 10 - 3 = 57. The end pieces share this top.
            const std::int32_t top = offset.y + mThumbSize.y / 2 - middle.extent.y / 2;
            // When the bar goes behind the text, captionWidth is still 0 here, so the bar starts
            // right after the icon and runs under the caption. Otherwise it starts where the text
            // ended.
            const std::int32_t start = offset.x + mThumbSize.x + captionWidth;
            const auto piece = [&](const RectI& destination, const RectI& source)
            {
                draw->drawBitmapStretchRegion(texture, guiRectF(destination), guiRectF(source),
                                              GFXDrawHelper::FlipNone, GFXTextureFilterPoint, true);
            };
            piece(RectI(start, top, left.extent.x, left.extent.y), left);
            const std::int32_t middleStart = start + left.extent.x;
            const std::int32_t middleEnd = offset.x + getExtent().x - right.extent.x;
            // The middle is stretched over the gap between the ends and left out when there is
            // none. Its source drops one column on each side, so a piece 12 wide supplies 10
            // columns.
            if (middleEnd - middleStart > 0)
                piece(RectI(middleStart, top, middleEnd - middleStart, middle.extent.y),
                      RectI(middle.point.x + 1, middle.point.y, middle.extent.x - 2, middle.extent.y));
            // Pinned to the pane's right edge, whether or not a middle was drawn.
            piece(RectI(offset.x + getExtent().x - right.extent.x, top, right.extent.x, right.extent.y),
                  right);
        }
        if (mBarBehindText)
            drawCaption();
    }
    if (!mCollapsed)
        renderChildren(offset, updateRect);
}

bool GuiPaneControl::inHeader(const GuiInputEvent& event) const
{
    // Compares in the pane's own coordinates: with a header 20 high, y 19 is inside and y 20 is
    // already the child's area.
    return toLocalCoord(event.mousePoint).y < mThumbSize.y;
}

// Shared by release and deactivation. The lock is checked first, so calling it with no press under
// way does no harm to another control's capture.
void GuiPaneControl::endPress()
{
    if (isMouseLocked())
        unlockMouse();
    mPressed = false;
}

void GuiPaneControl::onMouseEnter(const GuiInputEvent&)
{
    invalidate();
    mMouseOver = true;
    // While the capture is held, mPressed follows the pointer: onMouseLeave disarms the press and
    // coming back arms it again, so letting go outside does not toggle the pane.
    if (isMouseLocked())
        mPressed = true;
}

void GuiPaneControl::onMouseLeave(const GuiInputEvent&)
{
    invalidate();
    mMouseOver = false;
    if (isMouseLocked())
        mPressed = false;
}

void GuiPaneControl::onMouseMove(const GuiInputEvent& event)
{
    // Narrows the hover state to the header; onMouseEnter sets it for the whole pane.
    mMouseOver = inHeader(event);
    if (isMouseLocked())
        mPressed = mMouseOver;
}

void GuiPaneControl::onMouseDown(const GuiInputEvent& event)
{
    if (!mCollapsable || !inHeader(event))
        return;
    // With the mouse locked, the release comes to this pane even if the pointer has moved off it.
    lockMouse();
    mPressed = true;
    invalidate();
}

void GuiPaneControl::onMouseUp(const GuiInputEvent& event)
{
    // Every release ends the capture, so a pane that stopped accepting
    // clicks while pressed does not keep the canvas's mouse.
    const bool wasPressed = mPressed;
    // Clears mPressed, which is why its value was copied first.
    endPress();
    invalidate();
    if (!mActive || !mCollapsable)
        return;
    // A toggle needs both the press and the release in the header. setCollapsed can still refuse,
    // as it does for an empty pane.
    if (inHeader(event) && wasPressed)
        setCollapsed(!mCollapsed);
}

void GuiPaneControl::setActive(bool active)
{
    // A pane switched off in mid-press gives the mouse back at once and forgets the press.
    if (!active)
        endPress();
    Parent::setActive(active);
}

GuiPanel::GuiPanel()
{
    mMinExtent = Point2I(16, 16);
    mDocking = Docking::dockNone;
    mIsContainer = true;
    mUpdateLayout |= updateParent;
}

// The layout flag is raised on each call, even when the visibility stays the same. GuiControl is
// named directly, so any GuiContainer override is passed over.
void GuiPanel::setVisible(bool visible)
{
    GuiControl::setVisible(visible);
    mUpdateLayout |= updateParent;
}

void GuiPanel::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    GFXDevice* device = GFX();
    if (mProfile && !mProfile->mOpaque && draw && device)
    {
        // The client rectangle is relative to the panel; adding offset moves it to where the panel
        // is being drawn.
        RectI area = getClientRect();
        area.point = Point2I(area.point.x + offset.x, area.point.y + offset.y);
        if (mProfile->mBorder != 0)
        {
            // Fills the whole area with the border colour and then shrinks the gradient's
            // rectangle, leaving a rim. With thickness 2, a 100 by 40 area at (10, 10) becomes 96
            // by 36 at (12, 12). Where the fill colours are translucent, the border colour shows
            // through.
            draw->fillRect(area, mProfile->mBorderColor);
            const std::int32_t t = mProfile->mBorderThickness;
            area = RectI(area.point.x + t, area.point.y + t, area.extent.x - 2 * t, area.extent.y - 2 * t);
        }
        // The strip goes straight to the device: held-back quads go first.
        draw->flushBatch();
        // Culling is off so the strip's winding does not matter, depth is off so draw order alone
        // decides what is on top, and blending lets the fill colours' alpha take effect.
        GFXStateBlockSpec spec;
        spec.cullDefined = true;
        spec.cullMode = GFXCullNone;
        spec.zDefined = true;
        spec.zEnable = false;
        spec.blendDefined = true;
        spec.blendEnable = true;
        spec.blendSrc = GFXBlendSrcAlpha;
        spec.blendDest = GFXBlendInvSrcAlpha;
        device->setStateBlock(device->acquireStateBlock(spec));
        device->useGenericShaders(GFXDevice::GSColor);
        const float left = static_cast<float>(area.point.x), top = static_cast<float>(area.point.y);
        const float right = left + static_cast<float>(area.extent.x);
        const float bottom = top + static_cast<float>(area.extent.y);
        ImmediatePrim::begin(GFXTriangleStrip, 4);
        // A colour holds for the vertices after it, so both left corners get the highlight and
        // both right corners the plain fill. The device interpolates between them, giving a
        // horizontal gradient.
        ImmediatePrim::color(mProfile->mFillColorHL);
        ImmediatePrim::vertex2f(left, top);
        ImmediatePrim::vertex2f(left, bottom);
        ImmediatePrim::color(mProfile->mFillColor);
        ImmediatePrim::vertex2f(right, top);
        ImmediatePrim::vertex2f(right, bottom);
        ImmediatePrim::end();
    }
    // Comes last so that what the parent draws lands on top of the gradient.
    Parent::onRender(offset, updateRect);
}

namespace
{
void paneScriptSetCollapsed(SimObject* object, std::int32_t, ScriptValueRef* argv)
{
    // argv[2] is the first real argument; an object of another class is ignored.
    if (auto* self = dynamic_cast<GuiPaneControl*>(object))
        self->setCollapsed(argv[2].getBool());
}

ConsoleConstructor
    gPaneSetCollapsed("GuiPaneControl", "setCollapsed", paneScriptSetCollapsed,
                      "Collapse or un-collapse the control.\n\n"
                      "@param collapse True to collapse the control, false to un-collapse it\n",
                      3, 3);

// The engine interface's way to the same setCollapsed as the script method, so its refusals hold
// here too.
void exportPaneSetCollapsed(GuiPaneControl* self, bool collapse)
{
    guiExportDo(self, [&](GuiPaneControl& c) { c.setCollapsed(collapse); });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiPaneControl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiPaneControl);
ENGINE_EXPORT_CREATE(GuiPanel);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiPanel);
ENGINE_EXPORT_METHOD(GuiPaneControl, setCollapsed, exportPaneSetCollapsed,
                     "void setCollapsed( bool collapse )", "Collapse or un-collapse the control.");
