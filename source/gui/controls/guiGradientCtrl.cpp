// The gradient editor and its swatches: class records and script face, the
// stop lists, the drawing and the mouse.
#include "gui/controls/guiGradientCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "gfx/gfxDrawUtil.h"
#include "gui/controls/guiColorField.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"

namespace
{
// Edits two lists of stops, one for colour and one for alpha, and shows the one the display mode
// selects. A stop's child swatch, where it has one, holds the current place and colour; a change
// of mode copies these back into the stops, deletes the swatches and makes new ones for the list
// now shown. Each draw renews the blend range that clicks and drags are tested against. A click on
// the gradient adds a stop in the colour found under the mouse, dragging a swatch sorts the list
// again, and a right click removes a stop.
constexpr const char* kGradientDoc = "@brief Visual representation of color box used with the "
                                     "GuiColorPickerCtrl\n\nEditor use only.\n\n@internal";
constexpr const char* kGradientSwatchDoc =
    "@brief Swatch selector that appears inside the GuiGradientCtrl object. These objects are automatically "
    "created by GuiGradientCtrl. \n\nCurrently only appears to be editor specific\n\n@see "
    "GuiSwatchButtonCtrl\n"
    "@see GuiGradientCtrl\n\n@ingroup GuiCore\n@internal";

constexpr EnumTable::Value kGradientModeValues[] = {
    {GuiGradientCtrl::pHorizColorRange, "HorizColor", ""},
    {GuiGradientCtrl::pHorizAlphaRange, "HorizAlpha", ""},
};
// The 2 must match the number of rows above; a further mode needs both changed.
constexpr EnumTable kGradientModeTable{2, kGradientModeValues};

// Answer for a colour that does not exist. Callers cannot tell it from a stop that is opaque
// white.
constexpr ColorF kGradientNoColor(1.0f, 1.0f, 1.0f, 1.0f);

// Gives the left edge of the stop's swatch. The swatch comes first because a drag moves only the
// swatch; the stored position is from when the stop was made or its swatch last removed.
std::int32_t stopX(const GuiGradientCtrl::GradientStop& stop)
{
    const GuiGradientSwatchCtrl* swatch = stop.swatch.getPointer();
    return swatch ? swatch->getPosition().x : stop.position;
}

// As with the place, a colour set on the swatch after the stop was made wins over the stored one.
ColorF stopColor(const GuiGradientCtrl::GradientStop& stop)
{
    const GuiGradientSwatchCtrl* swatch = stop.swatch.getPointer();
    return swatch ? swatch->getColor() : stop.color;
}

Point2F gradientPoint(std::int32_t x, std::int32_t y)
{
    return Point2F(static_cast<float>(x), static_cast<float>(y));
}
} // namespace

// The argument is not used; its type alone selects this overload.
const EngineTypeInfo& engineEnumType(GuiGradientCtrl::PickMode)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiGradientCtrl::PickMode>> sType(
        "GuiGradientPickMode", &EngineExportScope::root(), "\n\n@ingroup GuiCore@internal",
        EngineTypeKindEnum, &kGradientModeTable);
    return *sType;
}

std::int32_t TypeGuiGradientPickMode = -1;

namespace
{
EnumConsoleBaseType gTypeGuiGradientPickMode(&TypeGuiGradientPickMode, "TypeGuiGradientPickMode",
                                             "GuiGradientPickMode",
                                             &engineEnumType(GuiGradientCtrl::PickMode{}));
} // namespace

ConcreteClassRep<GuiGradientSwatchCtrl> GuiGradientSwatchCtrl::sClassRep("GuiGradientSwatchCtrl",
                                                                         "TypeGuiGradientSwatchCtrl",
                                                                         &GuiSwatchButtonCtrl::sClassRep,
                                                                         "Gui Buttons", kGradientSwatchDoc);
std::int32_t TypeGuiGradientSwatchCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiGradientSwatchCtrl>
    gTypeGuiGradientSwatchCtrlRef(&TypeGuiGradientSwatchCtrlRef, "TypeGuiGradientSwatchCtrlRef");

const EngineTypeInfo* GuiGradientSwatchCtrl::staticGetType()
{
    // Built on the first call, so other static objects can ask for it during start-up whatever
    // their order.
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiGradientSwatchCtrl, _Private::_ConcreteClassBase<GuiGradientSwatchCtrl>>>
        sType("GuiGradientSwatchCtrl", &EngineExportScope::root(), kGradientSwatchDoc,
              GuiSwatchButtonCtrl::staticGetType());
    return &*sType;
}

ConcreteClassRep<GuiGradientCtrl> GuiGradientCtrl::sClassRep("GuiGradientCtrl", "TypeGuiGradientCtrl",
                                                             &GuiControl::sClassRep, "Gui Editor",
                                                             kGradientDoc);
std::int32_t TypeGuiGradientCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiGradientCtrl> gTypeGuiGradientCtrlRef(&TypeGuiGradientCtrlRef,
                                                                     "TypeGuiGradientCtrlRef");

const EngineTypeInfo* GuiGradientCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiGradientCtrl, _Private::_ConcreteClassBase<GuiGradientCtrl>>>
        sType("GuiGradientCtrl", &EngineExportScope::root(), kGradientDoc, GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiGradientCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiGradientCtrl);
ENGINE_EXPORT_CREATE(GuiGradientSwatchCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiGradientSwatchCtrl);

ENGINE_CALLBACK(
    GuiGradientSwatchCtrl, onMouseDown, void, "void onMouseDown()",
    "@brief Called whenever the left mouse button has entered the down state while in this control.\n\n"
    "@tsexample\n// The left mouse button is down on the control\nGuiGradientSwatchCtrl::onMouseDown(%this)\n"
    "{\n   // Code to run when the left mouse button is down\n};\n@endtsexample\n\n"
    "@see GuiControl\n@see GuiSwatchButtonCtrl\n\n@internal");
ENGINE_CALLBACK(
    GuiGradientSwatchCtrl, onDoubleClick, void, "void onDoubleClick()",
    "@brief Called whenever the left mouse button performs a double click while in this control.\n\n"
    "@tsexample\n// The left mouse button has performed a double click on the control\n"
    "GuiGradientSwatchCtrl::onDoubleClick(%this)\n{\n   // Code to run when the left mouse button "
    "performs a double click\n};\n@endtsexample\n\n@see GuiControl\n@see GuiSwatchButtonCtrl\n\n@internal");

// ---- Swatch ---------------------------------------------------------------------------

GuiGradientSwatchCtrl::GuiGradientSwatchCtrl()
{
    mBounds = RectI(0, 0, 14, 14);
    // One step of a byte channel, the smallest value above zero. makeSwatch replaces this colour
    // with the stop's own.
    constexpr float kOneStep = 1.0f / 255.0f;
    mSwatchColor = ColorF(kOneStep, kOneStep, kOneStep, kOneStep);
    // Name of the script function that onWake puts into the command run on a double click.
    mColorFunction = StringTable::get().insert("getColorF");
    setDataField(StringTable::get().insert("profile"), nullptr, "GuiInspectorSwatchButtonProfile");
}

GuiGradientCtrl* GuiGradientSwatchCtrl::gradient() const
{
    // Null when the swatch has no parent or one of another type, so the mouse handlers test the
    // result before use.
    return dynamic_cast<GuiGradientCtrl*>(getParent());
}

// The command is written again at each wake from the current id and function name. With id 1234
// and the default function it reads getColorF(1234.color, "1234.setColor"); and setting it needs a
// base class that woke successfully.
bool GuiGradientSwatchCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    // The editor's dialog gets the colour and the command that sets a new
    // one back through this swatch.
    const String command = String::format("%s(%u.color, \"%u.setColor\");", mColorFunction.c_str(),
                                          static_cast<unsigned>(getId()), static_cast<unsigned>(getId()));
    (void)setFieldByName("altCommand", command.c_str());
    return true;
}

void GuiGradientSwatchCtrl::callOnMouseDown()
{
    GuiGradientSwatchCtrl_onMouseDown_callback.raise(this);
}

void GuiGradientSwatchCtrl::callOnDoubleClick()
{
    GuiGradientSwatchCtrl_onDoubleClick_callback.raise(this);
}

void GuiGradientSwatchCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!mActive)
        return;
    if (mProfile && mProfile->mCanKeyFocus)
        setFirstResponder();
    // The bounds and mouse place at the press are kept so that a drag is measured from them, not
    // added up from event to event.
    mOrigBounds = mBounds;
    mMouseDownPosition = event.mousePoint;
    // The script callbacks and the command below may delete this swatch. The pointer then becomes
    // null, and it is tested after each of them before any member is touched.
    SimObjectPtr<GuiGradientSwatchCtrl> self(this);
    if (mUseMouseEvents)
    {
        callOnMouseDown();
        if (!self)
            return;
    }
    // With the mouse locked, drag events keep coming here after the pointer has left the small
    // swatch.
    lockMouse();
    mDepressed = true;
    // The second press of a double click runs the single-press steps first, then the double-click
    // callback, then the command that opens the colour choice.
    if (event.mouseClickCount == 2)
    {
        callOnDoubleClick();
        if (!self)
            return;
        (void)execAltCommand();
        if (!self)
            return;
    }
    invalidate();
}

void GuiGradientSwatchCtrl::onMouseDragged(const GuiInputEvent& event)
{
    GuiGradientCtrl* parent = gradient();
    if (!parent)
        return;
    // Start place plus mouse travel: a swatch at 40, pressed with the mouse at 300 and dragged to
    // 325, goes to 65.
    const std::int32_t x = mOrigBounds.point.x - mMouseDownPosition.x + event.mousePoint.x;
    const std::int32_t factor = parent->getSwatchFactor();
    // The left edge plus the factor is the point the stop marks in the range. A move past either
    // end is refused, not clamped, so the swatch stays at its last accepted place.
    if (x + factor < parent->getBlendStart().x || x + factor > parent->getBlendEnd().x)
        return;
    (void)setPosition(Point2I(x, mOrigBounds.point.y));
    // Drawing joins neighbours in the list, so the list has to follow as soon as one swatch passes
    // another.
    parent->orderStops();
}

void GuiGradientSwatchCtrl::onRightMouseDown(const GuiInputEvent&)
{
    if (GuiGradientCtrl* parent = gradient())
        parent->dropStop(this);
}

// ---- Gradient: fields and stops -------------------------------------------------------

GuiGradientCtrl::GuiGradientCtrl()
{
    (void)setExtent(Point2I(140, 30));
    mActive = true;
}

void GuiGradientCtrl::registerFields()
{
    using C = GuiGradientCtrl;
    beginFieldGroup("ColorPicker");
    addTypedField("baseColor", TypeColorF, fieldOffset(&C::mBaseColor), "");
    addTypedField("pickColor", TypeColorF, fieldOffset(&C::mPickColor), "");
    addTypedField("displayMode", TypeGuiGradientPickMode, fieldOffset(&C::mDisplayMode), "");
    addTypedField("actionOnMove", TypeBool, fieldOffset(&C::mActionOnMove), "");
    addTypedField("showReticle", TypeBool, fieldOffset(&C::mShowReticle), "");
    addTypedField("swatchFactor", TypeS32, fieldOffset(&C::mSwatchFactor), "");
    endFieldGroup("ColorPicker");
    Parent::registerFields();
}

bool GuiGradientCtrl::onAdd()
{
    (void)Parent::onAdd();
    const Point2I& p = mBounds.point;
    const Point2I& e = mBounds.extent;
    // A first value for the range, needed now because makeSwatch reads its end to place the
    // swatches; drawBlendRange sets both points again at each draw.
    mBlendRangeStart = Point2I(p.x + mSwatchFactor, p.y);
    mBlendRangeEnd = Point2I(p.x + e.x - mSwatchFactor, p.y + e.y - mSwatchFactor);
    // Stops store the left edge of their swatch, which lies one factor to the left of the point
    // they mark.
    createDefaultStops(mBlendRangeStart.x - mSwatchFactor, mBlendRangeEnd.x - mSwatchFactor);
    rebuildSwatches();
    return true;
}

// The alpha list runs from white to black, both opaque. The colour list starts with a single red
// stop, which is drawn as one flat colour.
void GuiGradientCtrl::createDefaultStops(std::int32_t left, std::int32_t right)
{
    mAlphaRange.clear();
    mColorRange.clear();
    mAlphaRange.push_back(GradientStop{nullptr, left, ColorF(1.0f, 1.0f, 1.0f, 1.0f)});
    mAlphaRange.push_back(GradientStop{nullptr, right, ColorF(0.0f, 0.0f, 0.0f, 1.0f)});
    mColorRange.push_back(GradientStop{nullptr, left, ColorF(1.0f, 0.0f, 0.0f, 1.0f)});
}

// Returns null when the swatch cannot be registered: rebuildSwatches then keeps a stop without a
// swatch, and insertStop adds no stop.
GuiGradientSwatchCtrl* GuiGradientCtrl::makeSwatch(std::int32_t x, const ColorF& color)
{
    auto* swatch = new GuiGradientSwatchCtrl;
    if (!swatch->addToSim())
    {
        // An object that failed to register is not yet a child of anything, so it is deleted
        // directly.
        delete swatch;
        return nullptr;
    }
    addObject(swatch);
    (void)swatch->setPosition(Point2I(x, mBlendRangeEnd.y - mSwatchFactor));
    swatch->setStopColor(color);
    return swatch;
}

// Goes through both lists because the mode has already changed when this runs, so the old swatches
// belong to the list that is no longer shown.
void GuiGradientCtrl::rebuildSwatches()
{
    for (StopList* list : {&mColorRange, &mAlphaRange})
        for (GradientStop& stop : *list)
            if (GuiGradientSwatchCtrl* swatch = stop.swatch.getPointer())
            {
                // Place and colour are saved before the swatch is deleted; otherwise drags and
                // colour choices would be lost at each change of mode.
                stop.position = swatch->getPosition().x;
                stop.color = swatch->getColor();
                stop.swatch = nullptr;
                swatch->deleteObject();
            }
    for (GradientStop& stop : currentList())
        stop.swatch = makeSwatch(stop.position, stop.color);
    // Records which list the swatches belong to, so followDisplayMode does nothing until the mode
    // really changes.
    mSwatchesMode = mDisplayMode;
}

void GuiGradientCtrl::followDisplayMode()
{
    // Before the control is added, fields may be set while no swatches exist; onAdd makes them for
    // whichever mode is then in force.
    if (isProperlyAdded() && mSwatchesMode != mDisplayMode)
        rebuildSwatches();
}

void GuiGradientCtrl::onStaticModified(const char* slotName, const char* newValue)
{
    Parent::onStaticModified(slotName, newValue);
    // Any assignment, not only the inspector's: a list shown without its
    // swatches would be drawn and sorted from stale places.
    if (slotName && strcasecmp(slotName, "displayMode") == 0)
        followDisplayMode();
}

void GuiGradientCtrl::inspectPreApply()
{
    Parent::inspectPreApply();
    mSaveDisplayMode = mDisplayMode;
}

void GuiGradientCtrl::inspectPostApply()
{
    // Does nothing if the assignment itself has already brought the swatches into line.
    followDisplayMode();
    Parent::inspectPostApply();
}

void GuiGradientCtrl::orderStops()
{
    StopList& list = currentList();
    // Sorts by the swatches' live places, not the stored ones. Stops at the same place may end up
    // in either order.
    std::sort(list.begin(), list.end(),
              [](const GradientStop& a, const GradientStop& b) { return stopX(a) < stopX(b); });
}

void GuiGradientCtrl::insertStop(const Point2I& local, const ColorF& color)
{
    if (local.x + mSwatchFactor < mBlendRangeStart.x || local.x + mSwatchFactor > mBlendRangeEnd.x)
        return;
    // Places the swatch so that it marks the clicked point: with a factor of 7, a click at 60 puts
    // its left edge at 53.
    const std::int32_t x = local.x - mSwatchFactor;
    GuiGradientSwatchCtrl* swatch = makeSwatch(x, color);
    // The swatch is made before the list is touched, so a failure leaves the stops unchanged.
    if (!swatch)
        return;
    currentList().push_back(GradientStop{swatch, x, color});
    orderStops();
}

void GuiGradientCtrl::dropStop(GuiGradientSwatchCtrl* swatch)
{
    StopList& list = currentList();
    // The last stop cannot be removed, so the gradient keeps at least one colour to draw.
    if (list.size() <= 1)
        return;
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list[i].swatch.getPointer() == swatch)
        {
            // The stop leaves the list at once, but the swatch is deleted by a later event: this
            // call comes from the swatch's own mouse handler, which is still running.
            list.erase(i);
            (void)Sim::queueEvent(swatch, new SimObjectDeleteEvent, Sim::getCurrentTime() + 1);
            return;
        }
}

std::int32_t GuiGradientCtrl::getColorCount() const
{
    // In alpha mode the count is 0 and getColor gives its fallback, so these two calls report
    // colour stops only.
    return mDisplayMode == pHorizColorRange ? static_cast<std::int32_t>(mColorRange.size()) : 0;
}

ColorF GuiGradientCtrl::getColor(std::int32_t index) const
{
    if (mDisplayMode != pHorizColorRange || index < 0 ||
        index >= static_cast<std::int32_t>(mColorRange.size()))
        return kGradientNoColor;
    return stopColor(mColorRange[static_cast<std::uint32_t>(index)]);
}

// ---- Gradient: drawing and mouse ------------------------------------------------------

void GuiGradientCtrl::drawBlendRange(const RectI& bounds)
{
    const std::int32_t s = mSwatchFactor;
    // The field leaves one factor free at the left, right and bottom. With bounds starting at 100,
    // width 140 and factor 7, it runs from 107 to 233.
    const std::int32_t left = bounds.point.x + s;
    const std::int32_t right = bounds.point.x + bounds.extent.x - s;
    const std::int32_t top = bounds.point.y;
    const std::int32_t bottom = bounds.point.y + bounds.extent.y - s;
    if (mProfile && mProfile->mBorder != 0)
        if (GFXDrawHelper* draw = guiDrawHelper())
            draw->outlineRect(gradientPoint(left, top), gradientPoint(right - 1, bottom - 1),
                              mProfile->mBorderColor);
    // Kept in local coordinates for the mouse handlers, so their limits match what was last drawn
    // even after a move or resize.
    mBlendRangeStart = toLocalCoord(Point2I(left, top));
    mBlendRangeEnd = toLocalCoord(Point2I(right, bottom));

    // A copy: a fan drawn by a script-run device must not see the list move.
    const StopList stops = currentList();
    if (stops.empty())
        return;
    const auto quad = [&](std::int32_t x0, const ColorI& c0, std::int32_t x1, const ColorI& c1)
    {
        // Corners go top left, bottom left, bottom right, top right, and the colours below follow
        // that order, so the blend runs from left to right only.
        const Point2F corners[4] = {gradientPoint(x0, top), gradientPoint(x0, bottom),
                                    gradientPoint(x1, bottom), gradientPoint(x1, top)};
        GuiColorField::drawFan(mStateBlock, corners, {c0, c0, c1, c1});
    };
    const ColorI first = GuiColorField::toBytes(stopColor(stops[0]));
    // One stop has no neighbour to blend with, so its colour fills the whole range.
    if (stops.size() == 1)
    {
        quad(left, first, right, first);
        return;
    }
    // Flat colour up to the first stop. As left already includes the factor, adding the swatch's
    // edge gives the marked point: with bounds at 100, factor 7 and an edge at 40, that is 147.
    quad(left, first, left + stopX(stops[0]), first);
    // One blend for each pair of neighbours, so 3 stops give 2. Written as k + 1 < size because
    // the unsigned size() - 1 would wrap for an empty list.
    for (std::uint32_t k = 0; k + 1 < stops.size(); ++k)
        quad(left + stopX(stops[k]), GuiColorField::toBytes(stopColor(stops[k])), left + stopX(stops[k + 1]),
             GuiColorField::toBytes(stopColor(stops[k + 1])));
    const GradientStop& last = stops[stops.size() - 1];
    const ColorI lastColor = GuiColorField::toBytes(stopColor(last));
    // The last stop's colour continues flat to the right end.
    quad(left + stopX(last), lastColor, right, lastColor);
}

void GuiGradientCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    // Fetched at the first draw and kept for later ones.
    if (!mStateBlock)
        mStateBlock = GuiColorField::acquireFieldState();
    // Drawn before the children, so the swatches lie on top of the field.
    drawBlendRange(RectI(offset, mBounds.extent));
    renderChildren(offset, updateRect);
}

void GuiGradientCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (!mActive)
        return;
    lockMouse();
    if (mProfile && mProfile->mCanKeyFocus)
        setFirstResponder();
    // onAction may run script that deletes this control, so the pointer is tested before going on.
    SimObjectPtr<GuiGradientCtrl> self(this);
    onAction();
    if (!self)
        return;
    ColorF picked;
    // Without the pixel there is no colour to give the stop.
    if (!GuiColorField::readFramePixel(getRoot(), event.mousePoint, picked))
        return;
    // The pixel was read at the event's own coordinates, but stops and the blend range are local,
    // hence the conversion.
    insertStop(toLocalCoord(event.mousePoint), picked);
}

void GuiGradientCtrl::onMouseUp(const GuiInputEvent&)
{
    // Releases the lock taken in onMouseDown.
    unlockMouse();
}

// ---- Script methods -------------------------------------------------------------------

namespace
{
std::int32_t gradientGetColorCount(SimObject* object, std::int32_t, ScriptValueRef*)
{
    auto* self = dynamic_cast<GuiGradientCtrl*>(object);
    return self ? self->getColorCount() : 0;
}

const char* gradientGetColor(SimObject* object, std::int32_t argc, ScriptValueRef* argv)
{
    auto* self = dynamic_cast<GuiGradientCtrl*>(object);
    // Text that is not a number reads as 0 and so gives the first stop's colour; an index outside
    // the list gives opaque white.
    const ColorF color = self && argc > 2 ? self->getColor(std::atoi(argv[2].getText())) : kGradientNoColor;
    // Four numbers parted by blanks, so the default red stop reads "1 0 0 1".
    return EngineAPI::storeScriptResult(
        String::format("%g %g %g %g", color.red, color.green, color.blue, color.alpha));
}

ConsoleConstructor gGradientGetColorCount("GuiGradientCtrl", "getColorCount", gradientGetColorCount,
                                          "Get color count", 2, 2);
ConsoleConstructor gGradientGetColor("GuiGradientCtrl", "getColor", gradientGetColor, "Get color value", 3,
                                     3);
} // namespace
