// The colour picker: its class record and script face, the colour fields,
// the reticle, the read-back of the pick and the mouse.
#include "gui/controls/guiColorPickerCtrl.h"

#include <cmath>
#include <cstdio>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simObject.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiColorField.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
constexpr const char* kPickerDoc =
    "@brief Editor GUI used for picking a ColorF from a palette.\n\n@note Editor use only.\n\n@internal";

// Scripts write these names in displayMode, so each spelling, "Pallete" included, has to stay as
// it is for existing scripts to work.
constexpr EnumTable::Value kPickModeValues[] = {
    {GuiColorPickerCtrl::pPallete, "Pallete", ""},
    {GuiColorPickerCtrl::pHorizColorRange, "HorizColor", ""},
    {GuiColorPickerCtrl::pVertColorRange, "VertColor", ""},
    {GuiColorPickerCtrl::pHorizColorBrightnessRange, "HorizBrightnessColor", ""},
    {GuiColorPickerCtrl::pVertColorBrightnessRange, "VertBrightnessColor", ""},
    {GuiColorPickerCtrl::pBlendColorRange, "BlendColor", ""},
    {GuiColorPickerCtrl::pHorizAlphaRange, "HorizAlpha", ""},
    {GuiColorPickerCtrl::pVertAlphaRange, "VertAlpha", ""},
    {GuiColorPickerCtrl::pDropperBackground, "Dropper", ""},
};
// The count is written by hand and must change together with the rows above.
constexpr EnumTable kPickModeTable{9, kPickModeValues};

// drawCornerGradient compares its corners with these constants exactly to choose how it draws.
// Changing one of them, or passing a nearly equal colour, changes the path taken.
constexpr ColorF kPickerBlack(0.0f, 0.0f, 0.0f, 1.0f);
constexpr ColorF kPickerWhite(1.0f, 1.0f, 1.0f, 1.0f);
constexpr ColorF kPickerClear(0.0f, 0.0f, 0.0f, 0.0f);

// Red, magenta, blue, cyan, green, yellow and red again.
constexpr ColorI kHueStops[7] = {{255, 0, 0, 255}, {255, 0, 255, 255}, {0, 0, 255, 255}, {0, 255, 255, 255},
                                 {0, 255, 0, 255}, {255, 255, 0, 255}, {255, 0, 0, 255}};

Point2F pickerPoint(std::int32_t x, std::int32_t y)
{
    return Point2F(static_cast<float>(x), static_cast<float>(y));
}

/// The value held to [start, start + size): at or below the start gives the
/// start, at or beyond the end the last place inside.
std::int32_t pickerClamp(std::int32_t value, std::int32_t start, std::int32_t size)
{
    // With start 1 and size 137, -5 gives 1, 60 stays 60 and 200 gives 137. Size has to be at
    // least 1 for the result to lie in the range.
    if (value <= start)
        return start;
    if (value >= start + size)
        return start + size - 1;
    return value;
}
} // namespace

// The parameter has no name because its value is not used; its type alone picks this overload for
// the enum.
const EngineTypeInfo& engineEnumType(GuiColorPickerCtrl::PickMode)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiColorPickerCtrl::PickMode>> sType(
        "GuiColorPickMode", &EngineExportScope::root(), "\n\n@ingroup GuiUtil@internal", EngineTypeKindEnum,
        &kPickModeTable);
    return *sType;
}

std::int32_t TypeGuiColorPickMode = -1;

namespace
{
EnumConsoleBaseType gTypeGuiColorPickMode(&TypeGuiColorPickMode, "TypeGuiColorPickMode", "GuiColorPickMode",
                                          &engineEnumType(GuiColorPickerCtrl::PickMode{}));
} // namespace

ConcreteClassRep<GuiColorPickerCtrl> GuiColorPickerCtrl::sClassRep("GuiColorPickerCtrl",
                                                                   "TypeGuiColorPickerCtrl",
                                                                   &GuiControl::sClassRep, "Gui Editor",
                                                                   kPickerDoc);
std::int32_t TypeGuiColorPickerCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiColorPickerCtrl> gTypeGuiColorPickerCtrlRef(&TypeGuiColorPickerCtrlRef,
                                                                           "TypeGuiColorPickerCtrlRef");

const EngineTypeInfo* GuiColorPickerCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiColorPickerCtrl, _Private::_ConcreteClassBase<GuiColorPickerCtrl>>>
        sType("GuiColorPickerCtrl", &EngineExportScope::root(), kPickerDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiColorPickerCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiColorPickerCtrl);

GuiColorPickerCtrl::GuiColorPickerCtrl()
{
    (void)setExtent(Point2I(140, 30));
    // The mouse handlers test mActive before they move the selector, so the picker has to be
    // active from the start to respond.
    mActive = true;
}

void GuiColorPickerCtrl::registerFields()
{
    using C = GuiColorPickerCtrl;
    beginFieldGroup("ColorPicker");
    addTypedField("baseColor", TypeColorF, fieldOffset(&C::mBaseColor), "");
    addTypedField("pickColor", TypeColorF, fieldOffset(&C::mPickColor), "");
    addTypedField("selectorGap", TypeS32, fieldOffset(&C::mSelectorGap), "");
    addTypedField("displayMode", TypeGuiColorPickMode, fieldOffset(&C::mDisplayMode), "");
    addTypedField("actionOnMove", TypeBool, fieldOffset(&C::mActionOnMove), "");
    addTypedField("showReticle", TypeBool, fieldOffset(&C::mShowReticle), "");
    endFieldGroup("ColorPicker");
    Parent::registerFields();
}

// ---- Value and selector ---------------------------------------------------------------

const char* GuiColorPickerCtrl::getValue()
{
    // The palette mode shows a plain swatch of the base colour and reads nothing back from the
    // frame, so its value is the base colour. The other modes report the last pick.
    const ColorF& color = mDisplayMode == pPallete ? mBaseColor : mPickColor;
    // The formatted String ends with this statement, so its text is handed to storeScriptResult,
    // whose result is what the caller gets.
    return EngineAPI::storeScriptResult(
        String::format("%f %f %f %f", color.red, color.green, color.blue, color.alpha));
}

// Sets the base colour in every mode, while getValue returns the pick in all modes but the
// palette, so a value set here does not always read back. Null changes nothing.
void GuiColorPickerCtrl::setValue(const char* value)
{
    if (!value)
        return;
    // Starting from the current colour lets a short text change only its leading channels: "1 0"
    // sets red and green and keeps blue and alpha. Reading stops at the first part that is not a
    // number.
    float channels[4] = {mBaseColor.red, mBaseColor.green, mBaseColor.blue, mBaseColor.alpha};
    (void)std::sscanf(value, "%f %f %f %f", &channels[0], &channels[1], &channels[2], &channels[3]);
    mBaseColor = ColorF(channels[0], channels[1], channels[2], channels[3]);
}

void GuiColorPickerCtrl::setSelectorPos(const Point2I& position)
{
    const Point2I& extent = mBounds.extent;
    // For a control of 140 by 30 the selector may lie in x 1 to 137 and y 1 to 28; the dropper may
    // use the whole area, 0 to 139 and 0 to 29.
    const RectI allowed = mDisplayMode == pDropperBackground ? RectI(0, 0, extent.x, extent.y)
                                                             : RectI(1, 1, extent.x - 3, extent.y - 2);
    mSelectorPos = Point2I(pickerClamp(position.x, allowed.point.x, allowed.extent.x),
                           pickerClamp(position.y, allowed.point.y, allowed.extent.y));
    // The colour is not read here, because it comes from the drawn frame. onRender sees this flag
    // once the field is drawn, so until then getValue still gives the earlier pick.
    mPickPending = true;
    invalidate();
}

// ---- Drawing --------------------------------------------------------------------------

void GuiColorPickerCtrl::drawHueBands(const RectI& area, bool across)
{
    const std::int32_t left = area.point.x;
    const std::int32_t top = area.point.y;
    const std::int32_t right = area.point.x + area.extent.x + 4;
    const std::int32_t bottom = area.point.y + area.extent.y + 4;
    // Rounding down can lose up to 5 pixels over six bands. The 4 added beforehand limits the
    // shortfall to 1 pixel, at the price of an overhang of up to 4: a width of 139 gives steps of
    // 23 and 138 pixels in all, a width of 136 also gives 138.
    const auto step = static_cast<std::int32_t>(
        std::floor(static_cast<float>((across ? area.extent.x : area.extent.y) + 4) / 6.0f));
    for (std::int32_t i = 0; i < 6; ++i)
    {
        // The first two corners lie on the band's starting edge and the last two on its ending
        // edge, so the colour changes along one axis only. Each band starts with the stop the one
        // before ended on, which leaves no visible step between them.
        const ColorI colors[4] = {kHueStops[i], kHueStops[i], kHueStops[i + 1], kHueStops[i + 1]};
        if (across)
        {
            const std::int32_t start = left + i * step;
            const std::int32_t end = left + (i + 1) * step;
            const Point2F corners[4] = {pickerPoint(start, top), pickerPoint(start, bottom),
                                        pickerPoint(end, bottom), pickerPoint(end, top)};
            GuiColorField::drawFan(mStateBlock, corners, colors);
        }
        else
        {
            const std::int32_t start = top + i * step;
            const std::int32_t end = top + (i + 1) * step;
            // The corners run along the top edge first here, so that the colour pairs above fall
            // on the upper and lower edges instead of the left and right ones.
            const Point2F corners[4] = {pickerPoint(left, start), pickerPoint(right, start),
                                        pickerPoint(right, end), pickerPoint(left, end)};
            GuiColorField::drawFan(mStateBlock, corners, colors);
        }
    }
}

void GuiColorPickerCtrl::drawCornerGradient(const RectI& area, const ColorF& upperLeft,
                                            const ColorF& upperRight, const ColorF& lowerRight,
                                            const ColorF& lowerLeft)
{
    using GuiColorField::toBytes;
    const std::int32_t left = area.point.x;
    const std::int32_t top = area.point.y;
    const std::int32_t right = area.point.x + area.extent.x;
    const std::int32_t bottom = area.point.y + area.extent.y;
    // Of the calls in drawField only the blend mode passes this combination. The upper right
    // corner is not tested, as it carries the base colour, which may be anything.
    const bool threeLayers =
        upperLeft == kPickerWhite && lowerRight == kPickerClear && lowerLeft == kPickerBlack;
    if (!threeLayers)
    {
        // Corners and colours both go clockwise from the upper left and must be kept in the same
        // order.
        const Point2F corners[4] = {pickerPoint(left, top), pickerPoint(right, top),
                                    pickerPoint(right, bottom), pickerPoint(left, bottom)};
        const ColorI colors[4] = {toBytes(upperLeft), toBytes(upperRight), toBytes(lowerRight),
                                  toBytes(lowerLeft)};
        GuiColorField::drawFan(mStateBlock, corners, colors);
        return;
    }
    // The base colour, white fading out to the right over it, and black
    // rising from the bottom over both.
    const Point2F corners[4] = {pickerPoint(right, top), pickerPoint(right, bottom),
                                pickerPoint(left, bottom), pickerPoint(left, top)};
    const ColorI base = toBytes(upperRight);
    // This fan starts at the upper right and goes clockwise, unlike the one above, so in the
    // colour lists of all three layers the first two entries are the right edge and the last two
    // the left. The layers blend over each other, so their order matters.
    GuiColorField::drawFan(mStateBlock, corners, {base, base, base, base});
    // The faded end is white with alpha 0, not kPickerClear. Fading towards a clear black would
    // pull the colour channels down on the way and leave a grey tinge in the middle.
    const ColorI fadedWhite = toBytes(ColorF(1.0f, 1.0f, 1.0f, 0.0f));
    const ColorI white = toBytes(upperLeft);
    GuiColorField::drawFan(mStateBlock, corners, {fadedWhite, fadedWhite, white, white});
    const ColorI clear = toBytes(lowerRight);
    const ColorI black = toBytes(lowerLeft);
    // Top corners are clear and bottom ones black. For an opaque red base, the middle of the field
    // goes from 255, 0, 0 to about 255, 128, 128 under the white and ends at about 128, 64, 64.
    GuiColorField::drawFan(mStateBlock, corners, {clear, black, black, clear});
}

void GuiColorPickerCtrl::drawReticle(const RectI& area, const Point2I& selector, bool horizontal)
{
    if (!mShowReticle)
        return;
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    // The cast makes the gap 0 to 65535, so it cannot be negative. The gap also serves the pick:
    // the reticle is already drawn when readPickColor reads the selector's pixel, and the vertical
    // line runs through that column, so the lines must stop short of it.
    const std::int32_t gap = static_cast<std::uint16_t>(2 * mSelectorGap);
    const ColorI color = GuiColorField::toBytes(ColorF(1.0f, 1.0f, 1.0f, 0.75f));
    const auto line = [&](std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2)
    {
        draw->drawLine(static_cast<float>(x1), static_cast<float>(y1), 0.0f, static_cast<float>(x2),
                       static_cast<float>(y2), 0.0f, color);
    };
    const std::int32_t right = area.point.x + area.extent.x;
    const std::int32_t bottom = area.point.y + area.extent.y;
    if (horizontal)
    {
        // The horizontal line lies one row above the selector, which keeps it off the row that is
        // read. With mSelectorGap 1 and the selector at x 61, the left part ends at 59 and the
        // right part starts at 63.
        const std::int32_t row = selector.y - 1;
        if (selector.x != area.point.x)
            line(area.point.x, row, selector.x - gap, row);
        if (selector.x != right)
            line(selector.x + gap, row, right, row);
    }
    else
    {
        // setSelectorPos keeps y at 1 or more outside the dropper mode, so one below the area's
        // top is the highest place the selector takes there, with no room for an upper part.
        if (selector.y != area.point.y + 1)
            line(selector.x, area.point.y, selector.x, selector.y - gap - 1);
        if (selector.y != bottom)
            line(selector.x, selector.y + gap, selector.x, bottom);
    }
}

void GuiColorPickerCtrl::drawField(const RectI& bounds)
{
    GFXDrawHelper* draw = guiDrawHelper();
    if (!draw)
        return;
    if (mProfile && mProfile->mBorder != 0)
        draw->outlineRect(bounds, mProfile->mBorderColor);
    // The field starts one pixel inside the outline. Bounds at 10, 10 of 140 by 30 give an area at
    // 11, 11 of 139 by 29; right and bottom come to 150 and 40, one past the last pixel, which is
    // why the rectangles below subtract 1.
    const RectI area(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 1, bounds.extent.y - 1);
    // The selector is relative to the area, not the bounds; readPickColor adds the same 1 so that
    // it reads the pixel marked here.
    const Point2I selector(area.point.x + mSelectorPos.x, area.point.y + mSelectorPos.y);
    const std::int32_t right = area.point.x + area.extent.x;
    const std::int32_t bottom = area.point.y + area.extent.y;
    switch (mDisplayMode)
    {
    // The hue varies only from left to right, so a single vertical line marks the choice. Modes
    // that vary on both axes draw the reticle twice.
    case pHorizColorRange:
        drawHueBands(area, true);
        drawReticle(area, selector, false);
        break;
    case pVertColorRange:
        drawHueBands(area, false);
        drawReticle(area, selector, true);
        break;
    case pHorizColorBrightnessRange:
        drawHueBands(area, true);
        // A clear to black layer over the hue bands gives the brightness. It ends at bottom - 1
        // while the bands reach further down.
        drawCornerGradient(RectI(area.point.x, area.point.y + 1, area.extent.x, area.extent.y - 2),
                           kPickerClear, kPickerClear, kPickerBlack, kPickerBlack);
        // Paints the last two rows of the area solid black, so that the lower end of the range is
        // full black and not a darkened hue.
        draw->outlineRect(pickerPoint(area.point.x, bottom - 2), pickerPoint(right - 1, bottom - 1),
                          ColorI(0, 0, 0, 255));
        drawReticle(area, selector, true);
        drawReticle(area, selector, false);
        break;
    case pVertColorBrightnessRange:
        drawHueBands(area, false);
        // The hues run downwards in this mode, so the darkening goes from clear at the left to
        // black at the right.
        drawCornerGradient(area, kPickerClear, kPickerBlack, kPickerBlack, kPickerClear);
        drawReticle(area, selector, true);
        drawReticle(area, selector, false);
        break;
    case pBlendColorRange:
        drawCornerGradient(area, kPickerWhite, mBaseColor, kPickerClear, kPickerBlack);
        drawReticle(area, selector, true);
        drawReticle(area, selector, false);
        break;
    case pHorizAlphaRange:
        // The alpha range is drawn as an opaque ramp from black to white, because the read-back
        // carries no alpha. A pick from it is a grey whose level grows with the position.
        drawCornerGradient(area, kPickerBlack, kPickerWhite, kPickerWhite, kPickerBlack);
        drawReticle(area, selector, false);
        break;
    case pVertAlphaRange:
        drawCornerGradient(area, kPickerBlack, kPickerBlack, kPickerWhite, kPickerWhite);
        drawReticle(area, selector, true);
        break;
    // Nothing is painted over the field, so what lies beneath stays in the frame for the dropper
    // to read.
    case pDropperBackground:
        break;
    default:
        // pPallete has no case of its own and lands here: one flat swatch of the base colour.
        draw->fillRect(pickerPoint(area.point.x, area.point.y), pickerPoint(right - 1, bottom - 1),
                       GuiColorField::toBytes(mBaseColor));
        break;
    }
}

void GuiColorPickerCtrl::readPickColor(const Point2I& offset)
{
    ColorF picked;
    // The 1 matches the inset of the area in drawField: offset 10, 10 with the selector at 50, 20
    // reads 61, 31, the place the reticle marks.
    const Point2I point(offset.x + mSelectorPos.x + 1, offset.y + mSelectorPos.y + 1);
    // When the read fails, the last pick stays and no action is sent.
    if (!GuiColorField::readFramePixel(getRoot(), point, picked))
        return;
    mPickColor = picked;
    // The action goes out only after the new pick is stored, so its handler reads the new colour.
    // It comes last because the handler may delete this control.
    if (mActionOnMove)
        onAction();
}

void GuiColorPickerCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Acquired at the first draw and then kept. If no device was there, the reference is still
    // empty and the next draw tries again.
    if (!mStateBlock)
        mStateBlock = GuiColorField::acquireFieldState();
    drawField(RectI(offset, mBounds.extent));
    if (mPickPending)
    {
        // Cleared before the read, so that an action which moves the selector again gets its own
        // read in the next frame and is not wiped out here.
        mPickPending = false;
        if (mDisplayMode != pPallete)
        {
            // readPickColor may run the action, which may delete this control; the pointer then
            // reads as null and no member may be touched. The read comes after the field is drawn
            // and before the children, so that a child cannot cover the picked pixel.
            SimObjectPtr<GuiColorPickerCtrl> self(this);
            readPickColor(offset);
            if (!self)
                return;
        }
    }
    renderChildren(offset, updateRect);
}

// ---- Mouse ----------------------------------------------------------------------------

void GuiColorPickerCtrl::onMouseDown(const GuiInputEvent& event)
{
    // The dropper does not act on the press: it follows the pointer in onMouseMove and reports on
    // release.
    if (!mActive || mDisplayMode == pDropperBackground)
        return;
    // With the mouse locked, drags that leave the control still arrive here, and setSelectorPos
    // holds them to the field.
    lockMouse();
    if (mProfile && mProfile->mCanKeyFocus)
        setFirstResponder();
    SimObjectPtr<GuiColorPickerCtrl> self(this);
    // The action runs before the selector moves, so a handler that asks for the value here gets
    // the earlier pick. It may also delete the control, hence the check after it.
    onAction();
    if (!self)
        return;
    if (mDisplayMode != pPallete)
        setSelectorPos(toLocalCoord(event.mousePoint));
    // onMouseDragged needs this outside the dropper mode, so a drag that did not begin with a
    // press on this control moves nothing.
    mPressActive = true;
}

void GuiColorPickerCtrl::onMouseDragged(const GuiInputEvent& event)
{
    // Only an active picker moves its selector; the drag is reported to the
    // alternate command either way, which then sees the unchanged pick.
    if (mActive && (mPressActive || mDisplayMode == pDropperBackground) && mDisplayMode != pPallete)
        setSelectorPos(toLocalCoord(event.mousePoint));
    // With mActionOnMove set, readPickColor reports each new pick through the action instead.
    // Without it the command runs at once, before the next frame, and so sees the pick read at the
    // last draw.
    if (!mActionOnMove)
        (void)execAltCommand();
}

void GuiColorPickerCtrl::onMouseMove(const GuiInputEvent& event)
{
    // Only the dropper follows the pointer without a button held; each move marks a new read for
    // the next frame.
    if (mActive && mDisplayMode == pDropperBackground)
        setSelectorPos(toLocalCoord(event.mousePoint));
}

void GuiColorPickerCtrl::onMouseUp(const GuiInputEvent&)
{
    SimObjectPtr<GuiColorPickerCtrl> self(this);
    if (mActive)
    {
        // For the dropper the release is the moment of choice. The command may delete the control,
        // so the pointer is tested before the mouse is unlocked.
        if (mDisplayMode == pDropperBackground)
            (void)execAltCommand();
        else
            mPressActive = false;
    }
    // Runs for an inactive picker too, so a control switched off between press and release does
    // not keep the mouse locked.
    if (self)
        unlockMouse();
}

// ---- Script methods -------------------------------------------------------------------

namespace
{
// Gives null when the object is of another class; the script functions below test for that before
// using it.
GuiColorPickerCtrl* pickerSelf(SimObject* object)
{
    return dynamic_cast<GuiColorPickerCtrl*>(object);
}

const char* pickerGetSelectorPos(SimObject* object, std::int32_t, ScriptValueRef*)
{
    GuiColorPickerCtrl* self = pickerSelf(object);
    if (!self)
        return "";
    const Point2I& p = self->getSelectorPos();
    return EngineAPI::storeScriptResult(String::format("%d %d", p.x, p.y));
}

void pickerSetSelectorPos(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    GuiColorPickerCtrl* self = pickerSelf(object);
    if (!self || argc < 3)
        return;
    // Coordinates that are missing from the text stay 0: "5" gives 5, 0, and an empty text gives
    // 0, 0, which setSelectorPos moves to 1, 1 outside the dropper mode.
    Point2I p(0, 0);
    (void)std::sscanf(argv[2].getText(), "%d %d", &p.x, &p.y);
    self->setSelectorPos(p);
}

void pickerUpdateColor(SimObject* object, std::int32_t, ScriptValueRef*)
{
    if (GuiColorPickerCtrl* self = pickerSelf(object))
        self->updateColor();
}

// The counts include the method name and the object, so 2 means no script arguments, and the 3
// below means one text holding both coordinates.
ConsoleConstructor gPickerGetSelectorPos("GuiColorPickerCtrl", "getSelectorPos", pickerGetSelectorPos,
                                         "Gets the current position of the selector", 2, 2);
ConsoleConstructor gPickerSetSelectorPos("GuiColorPickerCtrl", "setSelectorPos", pickerSetSelectorPos,
                                         "Sets the current position of the selector", 3, 3);
ConsoleConstructor gPickerUpdateColor("GuiColorPickerCtrl", "updateColor", pickerUpdateColor,
                                      "Forces update of pick color", 2, 2);
} // namespace
