// The item icon: its class record and fields, the shared overlay textures,
// badges and text slots, drawing and mouse handling.
#include "krn_common/fbItemBitmapCtrl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"
#include "gfx/gFont.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

// Draws one item icon in layers and runs script texts for its mouse events. onRender() paints the
// warning and selection backgrounds, the picture, the slot texts, the badge rows, the border and
// last the children, so later layers cover earlier ones. The overlay and badge textures are
// shared: the first instance loads them and the last one frees them. Badge rows and slot texts are
// plain stored state, set by their setters and read again at each draw.
ConcreteClassRep<fbItemBitmapCtrl> fbItemBitmapCtrl::sClassRep("fbItemBitmapCtrl", "TypefbItemBitmapCtrl",
                                                               &GuiBitmapCtrl::sClassRep, "Gui Images");
std::int32_t TypefbItemBitmapCtrlRef = -1;
SimObjectRefConsoleBaseType<fbItemBitmapCtrl> gTypefbItemBitmapCtrlRef(&TypefbItemBitmapCtrlRef,
                                                                       "TypefbItemBitmapCtrlRef");

namespace
{
constexpr const char* kPanelFolder = "art/gui/panels/";
// In badge index order.
constexpr const char* kBadgeFiles[fbItemBitmapCtrl::BadgeCount] = {
    "icon_poison",     "icon_masterwork", "icon_hardened",      "icon_lightened", "icon_reinforced",
    "icon_corroding",  "icon_serrated_edge", "icon_sharpened", "icon_loaded",    "icon_schematics",
};

const ColorI kWhite(255, 255, 255, 255);

// A failed load is not reported here; the handle is returned as it is, and the drawing code tests
// handles with isNull() before using them.
GFXTexHandle loadPanelTexture(const char* name)
{
    GFXTexHandle texture;
    (void)texture.setFromFile(String(kPanelFolder) + String(name), &GFXDefaultGUIProfile,
                              "fbItemBitmapCtrl overlay");
    return texture;
}

/// The text as script; the empty text runs nothing.
void runAction(InternedString action)
{
    const char* text = action.c_str();
    if (text && *text)
        (void)Con::evaluateText(text, false, nullptr);
}

/// The length of the text cut to at most limit bytes without splitting a
/// UTF-8 character.
std::size_t boundedLength(const char* text, std::size_t limit)
{
    // For "abcé" (5 bytes, the last two for é) and a limit of 4, the byte at position 4 is a
    // continuation byte, so the length drops to 3 and é is left out whole. The result leaves out
    // the terminator, which callers add themselves.
    std::size_t length = std::strlen(text);
    if (length <= limit)
        return length;
    length = limit;
    // Step back over continuation bytes so the cut falls before a
    // character's first byte.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

bool isColourCode(char byte)
{
    // Bytes of 0x80 and above fall outside the range whether char is signed or not, so the first
    // byte of a UTF-8 character is not taken for a code.
    return byte >= 1 && byte <= 7;
}

std::int32_t horizontalShift(std::int32_t justify, std::int32_t boxWidth, std::int32_t width)
{
    // Text wider than its box starts at the left edge whatever the justification, so its beginning
    // stays in place. Otherwise, for a box of 100 and a text of 40, right gives 60 and centre
    // gives 30.
    if (width > boxWidth)
        return 0;
    switch (justify)
    {
    case GuiControlProfile::LeftJustify:
        return 0;
    case GuiControlProfile::RightJustify:
        return boxWidth - width;
    case GuiControlProfile::CenterJustify:
    case GuiControlProfile::TopJustify:
    case GuiControlProfile::BottomJustify:
        return (boxWidth - width) / 2;
    default:
        return 0;
    }
}

std::int32_t verticalShift(std::int32_t profileJustify, std::int32_t boxHeight, std::int32_t fontHeight)
{
    // A font taller than the box sticks out evenly above and below: height 20 in a box of 14 gives
    // -3. With a box of 30 the same font gives 0 for top, 9 for bottom and 5 otherwise.
    if (fontHeight > boxHeight)
        return -((fontHeight - boxHeight) / 2);
    if (profileJustify == GuiControlProfile::TopJustify)
        return 0;
    if (profileJustify == GuiControlProfile::BottomJustify)
        return boxHeight - fontHeight - 1;
    return (boxHeight - fontHeight) / 2;
}
} // namespace

const EngineTypeInfo* fbItemBitmapCtrl::staticGetType()
{
    // Built on the first call, which also asks the parent for its type, so the parent's type
    // exists by then regardless of the order in which static objects are initialised.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<fbItemBitmapCtrl, _Private::_ConcreteClassBase<fbItemBitmapCtrl>>>
        sType("fbItemBitmapCtrl", &EngineExportScope::root(),
              "The icon of one item, with its badges and texts.", GuiBitmapCtrl::staticGetType());
    return &*sType;
}

void fbItemBitmapCtrl::registerFields()
{
    using C = fbItemBitmapCtrl;
    beginFieldGroup("Bitmap");
    addTypedField("centeredBitmap", TypeBool, fieldOffset(&C::mCenteredBitmap),
                  "center image, otherwise - stretch");
    addTypedField("maxVertically", TypeBool, fieldOffset(&C::mMaxVertically),
                  "if not stretched, use bitmap height to calc proportions");
    // drawPicture() clamps this to 0 to 49 percent, so the two margins cannot use up the whole
    // shorter side.
    addTypedField("margin", TypeS32, fieldOffset(&C::mMargin), "margins (%) for non-centered image");
    // Held as a signed byte but cast to unsigned for drawing: 0 is fully transparent, 127 about
    // half, and -1 becomes 255, fully opaque.
    addTypedField("bitmapAlpha", TypeS8, fieldOffset(&C::mBitmapAlpha), "transparency of the image");
    endFieldGroup("Bitmap");
    beginFieldGroup("Interaction");
    addTypedField("overAction", TypeString, fieldOffset(&C::mOverAction),
                  "what happens when mouse goes over this control");
    addTypedField("outAction", TypeString, fieldOffset(&C::mOutAction),
                  "what happens when mouse leaves this control");
    addTypedField("clickAction", TypeString, fieldOffset(&C::mClickAction), "what happens when control is clicked");
    addTypedField("rightClickAction", TypeString, fieldOffset(&C::mRightClickAction),
                  "what happens when control is right-clicked");
    addTypedField("mouseUpAction", TypeString, fieldOffset(&C::mMouseUpAction),
                  "what happens when control is clicked");
    addTypedField("mouseMoveAction", TypeString, fieldOffset(&C::mMouseMoveAction),
                  "what happens when mouse moving over this control");
    addTypedField("dragAction", TypeString, fieldOffset(&C::mDragAction), "what happens when control is clicked");
    // While set, onMouseDown() does nothing and the warning and selection backgrounds are not
    // drawn.
    addTypedField("dragOn", TypeBool, fieldOffset(&C::mDragOn), "if control responds to mouse dragging");
    endFieldGroup("Interaction");
    Parent::registerFields();
}

// ---------------------------------------------------------------------------
// Shared textures and lifetime

fbItemBitmapCtrl::fbItemBitmapCtrl()
{
    // Tested before the count goes up, so only the instance that takes it from 0 to 1 loads the
    // textures. One handle is pushed per file even if its load fails, which keeps a badge's index
    // equal to its position in smBadgeTextures.
    if (smInstanceCount == 0)
    {
        setWarningBitmap();
        setSelectionBitmap();
        smBadgeTextures.clear();
        for (const char* file : kBadgeFiles)
            smBadgeTextures.push_back(loadPanelTexture(file));
    }
    ++smInstanceCount;
}

fbItemBitmapCtrl::~fbItemBitmapCtrl()
{
    // When the count returns to 0 the shared handles are released; an icon created later finds 0
    // again and reloads them.
    if (--smInstanceCount == 0)
    {
        smWarningTexture.free();
        smSelectionTexture.free();
        smBadgeTextures.clear();
    }
}

void fbItemBitmapCtrl::setWarningBitmap()
{
    smWarningTexture.free();
    smWarningTexture = loadPanelTexture("warning");
}

void fbItemBitmapCtrl::setSelectionBitmap()
{
    smSelectionTexture.free();
    smSelectionTexture = loadPanelTexture("selection");
}

// ---------------------------------------------------------------------------
// Badges and texts

void fbItemBitmapCtrl::setBadge(std::int32_t index, const String& text, bool upper)
{
    // Each row holds an index at most once and stays sorted by index. Setting a present index
    // replaces only its text; the same index may still stand in the other row.
    std::vector<ItemIconBadge>& row = upper ? mUpperBadges : mLowerBadges;
    const auto present =
        std::find_if(row.begin(), row.end(), [index](const ItemIconBadge& badge) { return badge.index == index; });
    if (present != row.end())
    {
        present->text = text;
        return;
    }
    // Finds the first badge with a larger index and inserts before it: into a row of 2, 5, 8 the
    // index 6 goes between 5 and 8.
    const auto after = std::upper_bound(row.begin(), row.end(), index, [](std::int32_t value, const ItemIconBadge& badge)
                                        { return value < badge.index; });
    row.insert(after, ItemIconBadge{index, text});
}

void fbItemBitmapCtrl::clearBadges()
{
    mUpperBadges.clear();
    mLowerBadges.clear();
}

void fbItemBitmapCtrl::setSlotText(Slot slot, const char* text)
{
    // The slot indexes mSlotTexts directly, so a value outside the range is ignored instead of
    // writing past the array.
    if (slot < 0 || slot >= SlotCount)
        return;
    // Null counts as the empty text and so clears the slot; onRender() skips a slot whose first
    // byte is 0. One byte of SlotSize is kept for the terminator, so a longer text is cut.
    const char* source = text ? text : "";
    const std::size_t length = boundedLength(source, SlotSize - 1);
    std::memcpy(mSlotTexts[slot], source, length);
    mSlotTexts[slot][length] = '\0';
}

bool fbItemBitmapCtrl::isDrawable(const ItemIconBadge& badge)
{
    // setBadge() stores any index, so the range is checked here before each use. The order counts:
    // the sign test comes before the cast to an unsigned type, and both bounds before the element
    // is read.
    return badge.index >= 0 && badge.index < static_cast<std::int32_t>(smBadgeTextures.size()) &&
           !smBadgeTextures[static_cast<std::size_t>(badge.index)].isNull();
}

// ---------------------------------------------------------------------------
// Drawing

void fbItemBitmapCtrl::drawPicture(const Point2I& offset)
{
    // The caller must have checked that there is a bitmap texture, as onRender() does; the pointer
    // is used without a test.
    GFXDrawHelper* draw = guiDrawHelper();
    GFXTextureObject* texture = getBitmapTexture();
    const Point2I extent = getExtent();
    const std::int32_t tw = texture->getWidth();
    const std::int32_t th = texture->getHeight();
    // The sizes are divisors below, in the remainders as well as in the scales.
    if (tw <= 0 || th <= 0)
        return;
    const RectI whole(0, 0, tw, th);
    const ColorI tinted(255, 255, 255, static_cast<std::uint8_t>(mBitmapAlpha));
    if (getWrap())
    {
        // The remainder keeps the start's sign: a negative start shifts the
        // tiles the other way.
        const std::int32_t shiftX = getStartPoint().x % tw;
        const std::int32_t shiftY = getStartPoint().y % th;
        // The extra tile makes up for a positive shift. A width of 100 with tiles of 32 gives
        // 4.125, so five columns are drawn; they span 160 pixels and still reach the right edge
        // when shifted left by up to 31.
        const float columns = static_cast<float>(extent.x) / static_cast<float>(tw) + 1.0f;
        const float rows = static_cast<float>(extent.y) / static_cast<float>(th) + 1.0f;
        for (std::int32_t r = 0; static_cast<float>(r) < rows; ++r)
            for (std::int32_t c = 0; static_cast<float>(c) < columns; ++c)
            {
                draw->setModulationColor(tinted);
                draw->drawBitmapStretchRegion(texture, RectI(offset.x + c * tw - shiftX, offset.y + r * th - shiftY, tw, th),
                                              whole, GFXDrawHelper::FlipNone, GFXTextureFilterLinear);
                draw->setModulationColor(kWhite);
            }
        return;
    }
    RectI destination;
    // Centred means natural size: a bitmap larger than the control hangs over equally on both
    // sides instead of being scaled down.
    if (mCenteredBitmap)
        destination = RectI(offset.x + (extent.x - tw) / 2, offset.y + (extent.y - th) / 2, tw, th);
    else
    {
        // For a 64 by 48 control and a margin of 10, the shorter side gives 4.8, cut to 4 pixels,
        // which leaves 56 by 40. A 128 by 64 bitmap then scales by the smaller of 0.4375 and 0.625
        // to 56 by 28, placed at 4, 10. With maxVertically the scale is 0.625, the size 80 by 40,
        // and the picture sticks out 8 pixels on either side.
        const std::int32_t percent = std::clamp(mMargin, 0, 49);
        const auto marginPixels =
            static_cast<std::int32_t>(static_cast<double>(std::min(extent.x, extent.y)) / 100.0 * percent);
        const float availableWidth = static_cast<float>(extent.x - 2 * marginPixels);
        const float availableHeight = static_cast<float>(extent.y - 2 * marginPixels);
        const float heightScale = availableHeight / static_cast<float>(th);
        const float scale =
            mMaxVertically ? heightScale : std::min(availableWidth / static_cast<float>(tw), heightScale);
        const auto width = static_cast<std::int32_t>(static_cast<float>(tw) * scale);
        const auto height = static_cast<std::int32_t>(static_cast<float>(th) * scale);
        destination = RectI(offset.x + (extent.x - width) / 2, offset.y + (extent.y - height) / 2, width, height);
    }
    draw->setModulationColor(tinted);
    draw->drawBitmapStretchRegion(texture, destination, whole, GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
    // White again, so that the tint and alpha of the picture do not carry over to what is drawn
    // next.
    draw->setModulationColor(kWhite);
}

// Draws the text twice: first a copy in the shadow colour, one pixel right and down, then the text
// itself on top. The profile and its font must exist, and the text must not be empty; the callers
// check this.
void fbItemBitmapCtrl::drawShadowedText(const char* text, const RectI& box, std::int32_t justify)
{
    GFXDrawHelper* draw = guiDrawHelper();
    GFont* font = mProfile->mFont.getPointer();
    const bool coloured = isColourCode(text[0]);
    // Code 3 selects entry 2 of the profile's colours.
    char shadow[SlotSize];
    // A leading colour code is overwritten in the copy, so the length stays the same. Plain text
    // gets the code put in front and needs one byte more, hence SlotSize - 2 below: "Gold" turns
    // from 4 bytes into 5. Badge texts have no length limit of their own, so the copy is bounded
    // in both cases.
    if (coloured)
    {
        const std::size_t length = boundedLength(text, SlotSize - 1);
        std::memcpy(shadow, text, length);
        shadow[length] = '\0';
        shadow[0] = 3;
    }
    else
    {
        shadow[0] = 3;
        const std::size_t length = boundedLength(text, SlotSize - 2);
        std::memcpy(shadow + 1, text, length);
        shadow[length + 1] = '\0';
    }
    const auto fontHeight = static_cast<std::int32_t>(font->getHeight());
    const auto shadowBytes = static_cast<std::uint32_t>(std::strlen(shadow));
    const auto shadowWidth = static_cast<std::int32_t>(font->measureTextTight(shadow, shadowBytes));
    const Point2I shadowAt(box.point.x + 1 + horizontalShift(justify, box.extent.x, shadowWidth),
                           box.point.y + 1 + verticalShift(mProfile->mAlignment, box.extent.y, fontHeight));
    draw->drawTextN(font, shadowAt, shadow, shadowBytes, mProfile->mFontColors, 9);
    // Text with its own code chooses its colour itself; plain text takes entry 0 through the
    // modulation colour, which is put back to white afterwards.
    if (!coloured)
        draw->setModulationColor(mProfile->mFontColors[0]);
    drawJustifiedText(box.point, box.extent, text, justify);
    if (!coloured)
        draw->setModulationColor(kWhite);
}

// Works in two passes: the first adds up the widths, the second draws from left to right so that
// the row ends near the right edge. Both must skip the same badges and use the same widths, or the
// row would shift. A row wider than the control runs out past its left edge.
void fbItemBitmapCtrl::drawBadgeRow(const std::vector<ItemIconBadge>& row, const Point2I& offset, std::int32_t y)
{
    GFXDrawHelper* draw = guiDrawHelper();
    GFont* font = mProfile->mFont.getPointer();
    const auto fontHeight = static_cast<std::int32_t>(font->getHeight());
    const std::int32_t pad = fontHeight / 3;
    const auto spaceWidth = static_cast<std::int32_t>(font->measureText(" "));
    // Scales the icon to the font's height and keeps its proportions: a 32 by 16 texture at font
    // height 12 becomes 24 wide. It reads the texture without a check, so isDrawable() must have
    // passed first.
    auto iconWidth = [&](const ItemIconBadge& badge)
    {
        const GFXTexHandle& texture = smBadgeTextures[static_cast<std::size_t>(badge.index)];
        const auto height = static_cast<float>(texture->getHeight());
        return height > 0.0f ? static_cast<std::int32_t>(static_cast<float>(fontHeight) / height *
                                                         static_cast<float>(texture->getWidth()))
                             : 0;
    };
    auto textWidth = [&](const ItemIconBadge& badge)
    { return badge.text.isEmpty() ? 0 : static_cast<std::int32_t>(font->measureText(badge.text.c_str())); };

    std::int32_t total = 0;
    for (const ItemIconBadge& badge : row)
        if (isDrawable(badge))
            total += iconWidth(badge) + textWidth(badge) + spaceWidth;
    // With font height 15 (pad 5), a space of 4, two icons of 15 and one text of 10, the total is
    // 48, so in a control 100 wide the row starts at 47. The total includes the space after the
    // last badge, so the drawing itself ends at 91.
    std::int32_t x = offset.x + getExtent().x - total - pad;
    for (const ItemIconBadge& badge : row)
    {
        if (!isDrawable(badge))
            continue;
        const GFXTexHandle& texture = smBadgeTextures[static_cast<std::size_t>(badge.index)];
        const std::int32_t width = iconWidth(badge);
        draw->drawBitmapStretchRegion(texture, RectI(x, y, width, fontHeight),
                                      RectI(0, 0, texture->getWidth(), texture->getHeight()),
                                      GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
        x += width;
        if (!badge.text.isEmpty())
        {
            const std::int32_t measured = textWidth(badge);
            drawShadowedText(badge.text.c_str(), RectI(x, y, measured, fontHeight), GuiControlProfile::LeftJustify);
            x += measured;
        }
        x += spaceWidth;
    }
}

void fbItemBitmapCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDrawHelper* draw = guiDrawHelper();
    // Without a draw helper or a profile the icon itself is skipped, but its children are still
    // drawn.
    if (!draw || !mProfile)
    {
        renderChildren(offset, updateRect);
        return;
    }
    const Point2I extent = getExtent();
    GFXTextureObject* picture = getBitmapTexture();
    if (picture || !smWarningTexture.isNull() || !smSelectionTexture.isNull())
        draw->setModulationColor(kWhite);
    const RectI whole(offset, extent);
    auto drawBackground = [&](const GFXTexHandle& texture, bool shown)
    {
        if (!texture.isNull() && shown && !mDragOn)
            draw->drawBitmapStretchRegion(texture, whole, RectI(0, 0, texture->getWidth(), texture->getHeight()),
                                          GFXDrawHelper::FlipNone, GFXTextureFilterPoint);
    };
    drawBackground(smWarningTexture, mShowWarning);
    drawBackground(smSelectionTexture, mSelected);
    // Disabling the bitmap hides the picture alone; backgrounds, texts, badges and border are
    // drawn as before.
    if (picture && !mBitmapDisabled)
        drawPicture(offset);

    if (!mProfile->mFont.isNull())
    {
        // Font height 15 gives a pad of 5; in a control 64 high the top row then starts at 5 and
        // the bottom row at 44, both measured from the offset.
        const auto fontHeight = static_cast<std::int32_t>(mProfile->mFont->getHeight());
        const std::int32_t pad = fontHeight / 3;
        const std::int32_t topY = offset.y + pad;
        const std::int32_t bottomY = offset.y + extent.y - pad - fontHeight;
        const std::int32_t boxWidth = extent.x - 2 * pad;
        const struct
        {
            Slot slot;
            std::int32_t y;
            std::int32_t justify;
        } slots[] = {
            {TopLeft, topY, GuiControlProfile::LeftJustify},
            {TopRight, topY, GuiControlProfile::RightJustify},
            {BottomLeft, bottomY, GuiControlProfile::LeftJustify},
            {BottomRight, bottomY, GuiControlProfile::RightJustify},
            {BottomCenter, bottomY, GuiControlProfile::CenterJustify},
        };
        // The centre text takes the row above the corners' when they hold
        // text (and above the lower badges when there are some), so that
        // neither runs over the other.
        const bool bottomCorners = mSlotTexts[BottomLeft][0] || mSlotTexts[BottomRight][0];
        // One row up is the font height plus the pad. With font height 15 and a bottom row at 44,
        // the centre text moves to 24 when a corner has text, and to 4 when there are lower badges
        // too.
        const std::int32_t centreRowsUp = bottomCorners ? (mLowerBadges.empty() ? 1 : 2) : 0;
        for (const auto& s : slots)
            if (mSlotTexts[s.slot][0])
            {
                const std::int32_t y = s.slot == BottomCenter ? s.y - centreRowsUp * (fontHeight + pad) : s.y;
                drawShadowedText(mSlotTexts[s.slot], RectI(offset.x + pad, y, boxWidth, fontHeight), s.justify);
            }
        // Badge rows are aligned to the right, so only the right corner's text makes them give
        // way: the upper row moves one line down, the lower row one line up, from 44 to 24 in a
        // control 64 high with font height 15.
        if (!mUpperBadges.empty())
            drawBadgeRow(mUpperBadges, offset, mSlotTexts[TopRight][0] ? topY + pad + fontHeight : topY);
        if (!mLowerBadges.empty())
            drawBadgeRow(mLowerBadges, offset,
                         mSlotTexts[BottomRight][0] ? offset.y + extent.y - 2 * pad - 2 * fontHeight : bottomY);
    }
    // The second point is the last pixel inside the control, so the outline of a 64 wide icon runs
    // from 0 to 63 and is not drawn beyond its edge.
    if (mProfile->mBorder != 0)
        draw->outlineRect(offset, Point2I(offset.x + extent.x - 1, offset.y + extent.y - 1), mProfile->mBorderColor);
    renderChildren(offset, updateRect);
}

// ---------------------------------------------------------------------------
// Mouse

void fbItemBitmapCtrl::onMouseDown(const GuiInputEvent& event)
{
    // A dragged icon stays passive: the drag scripts do the work.
    if (mDragOn)
        return;
    // The action may rebuild the list this icon sits in: the icon must
    // outlive it for the plain control's handling that follows.
    SimObjectCallHold hold(this);
    // Stored before the action runs, so the values already belong to this press while the script
    // is working.
    mLeftPressPoint = event.mousePoint;
    mPressModifiers = event.modifier;
    runAction(mClickAction);
    // Not the bitmap control's own handling: that is the plain control's.
    GuiControl::onMouseDown(event);
}

void fbItemBitmapCtrl::onMouseUp(const GuiInputEvent&)
{
    // Nothing of the icon is used once the script returns, so no hold is taken here, unlike in
    // onMouseDown() and onMouseMove().
    runAction(mMouseUpAction);
}

void fbItemBitmapCtrl::onMouseMove(const GuiInputEvent& event)
{
    // The plain control's handling comes after the script, so the icon has to survive even if the
    // action deletes it.
    SimObjectCallHold hold(this);
    runAction(mMouseMoveAction);
    GuiControl::onMouseMove(event);
}

void fbItemBitmapCtrl::onMouseDragged(const GuiInputEvent&)
{
    runAction(mDragAction);
}

void fbItemBitmapCtrl::onMouseEnter(const GuiInputEvent&)
{
    runAction(mOverAction);
}

void fbItemBitmapCtrl::onMouseLeave(const GuiInputEvent&)
{
    runAction(mOutAction);
}

void fbItemBitmapCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    mRightPressPoint = event.mousePoint;
    // The left and right buttons share this member, so it holds the modifiers of the latest press
    // of either; the press points are kept apart.
    mPressModifiers = event.modifier;
    runAction(mRightClickAction);
}

// ---------------------------------------------------------------------------
// Script

ConsoleMethod(fbItemBitmapCtrl, disableBitmap, void, 3, 3, "")
{
    // A script boolean: "true" in any case, or a number other than 0.
    const char* text = argv[2].getText();
    // "TRUE", "1" and "0.5" disable the picture; "false", "0" and the empty text convert to 0 and
    // show it again, as does any other word that does not begin with a number.
    const bool disabled = text && (strcasecmp(text, "true") == 0 || std::atof(text) != 0.0);
    static_cast<fbItemBitmapCtrl*>(object)->setBitmapDisabled(disabled);
}

ENGINE_EXPORT_CREATE(fbItemBitmapCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(fbItemBitmapCtrl);
