// The graph control: curves, auto-plot sampling and drawing.
#include "gui/editor/guiGraphCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/consoleTypesSim.h"
#include "console/sim/simEvents.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxDrawUtil.h"
#include "gfx/immediatePrim.h"
#include "gui/core/guiControlProfile.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/core/guiExportCall.h"

// ---- The charting style -------------------------------------------------------------------

std::int32_t TypeGuiGraphType = -1;

namespace
{
// graphTypeOf walks this same array, so a chart type without a row here cannot be reached by name
// from script.
constexpr EnumTable::Value kGraphTypeValues[] = {
    {GuiGraphCtrl::Bar, "Bar", "Plot the curve as a bar chart."},
    {GuiGraphCtrl::Filled, "Filled", "Plot a filled poly graph that connects the data points on the curve."},
    {GuiGraphCtrl::Point, "Point", "Plot each data point on the curve as a single dot."},
    {GuiGraphCtrl::PolyLine, "PolyLine", "Plot straight lines through the data points of the curve."},
};
constexpr EnumTable kGraphTypeTable{static_cast<std::uint32_t>(std::size(kGraphTypeValues)), kGraphTypeValues};
} // namespace

// The parameter is unnamed because its value is never read; it only selects this overload. The
// descriptor is a function-local static, built on the first call, so initializers of other globals
// can ask for it in whatever order they run.
const EngineTypeInfo& engineEnumType(GuiGraphCtrl::GraphType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiGraphCtrl::GraphType>> sType(
        "GuiGraphType", &EngineExportScope::root(),
        "The charting style of a single plotting curve in a GuiGraphCtrl.\n\n@ingroup GuiValues",
        EngineTypeKindEnum, &kGraphTypeTable);
    return *sType;
}

EnumConsoleBaseType gTypeGuiGraphType(&TypeGuiGraphType, "TypeGuiGraphType", "GuiGraphType",
                                      &engineEnumType(GuiGraphCtrl::Point));

namespace
{
/// The table's value of a name, case ignored; Point for a name it lacks.
GuiGraphCtrl::GraphType graphTypeOf(const char* name)
{
    // "polyline" matches "PolyLine" and gives 1. A null name fails on every row and ends at the
    // Point fallback without reaching strcasecmp.
    for (const EnumTable::Value& value : kGraphTypeValues)
        if (name && strcasecmp(value.mName, name) == 0)
            return static_cast<GuiGraphCtrl::GraphType>(value.mInt);
    return GuiGraphCtrl::Point;
}

// Gate between script input and the class methods called below, which index their per-curve arrays
// with plotId unchecked. Ids 0 to 5 pass; -1 or 6 logs an error naming the script method.
bool validPlot(std::int32_t plotId, const char* method)
{
    if (plotId >= 0 && plotId < GuiGraphCtrl::kMaxPlots)
        return true;
    Con::errorLine("GuiGraphCtrl::%s - 'plotId' out of range: %i", method, plotId);
    return false;
}

// The 6 and 200 in this text, like the range 0-5 in the method docs further down, are typed by
// hand and must change together with kMaxPlots and kMaxPoints.
constexpr const char* kGraphDoc =
    "@brief A control that plots one or more curves in a chart.\n\n"
    "Up to 6 individual curves can be plotted in the graph. Each plotted curve can have its own "
    "display style including its own charting style (#plotType) and color (#plotColor).\n\n"
    "The data points on each curve can be added in one of two ways: manually by calling addDatum() or "
    "automatically by telling the control to sample a variable (addAutoPlot()).\n\n"
    "A curve holds at most 200 data points; older points drop off its right end.";
} // namespace

// ---- GuiGraphCtrl ---------------------------------------------------------------------------

ConcreteClassRep<GuiGraphCtrl> GuiGraphCtrl::sClassRep("GuiGraphCtrl", "TypeGuiGraphCtrl",
                                                       &GuiControl::sClassRep, "Gui Other",
                                                       "A control that allows to plot curve graphs.");
std::int32_t TypeGuiGraphCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiGraphCtrl> gTypeGuiGraphCtrlRef(&TypeGuiGraphCtrlRef, "TypeGuiGraphCtrlRef");

const EngineTypeInfo* GuiGraphCtrl::staticGetType()
{
    static EngineAPI::Lasting<EngineClassTypeInfo<GuiGraphCtrl, _Private::_ConcreteClassBase<GuiGraphCtrl>>>
        sType("GuiGraphCtrl", &EngineExportScope::root(), kGraphDoc, GuiControl::staticGetType());
    return &*sType;
}

void GuiGraphCtrl::registerFields()
{
    using C = GuiGraphCtrl;
    beginFieldGroup("Graph", nullptr);
    addTypedField("centerY", TypeF32, fieldOffset(&C::mCenterY),
                  "Ratio of where to place the center coordinate of the graph on the Y axis. 0.5=middle height "
                  "of control.\n\nThis allows to account for graphs that have only positive or only negative "
                  "data points, for example.");
    addTypedField("plotColor", TypeColorF, fieldOffset(&C::mPlotColor), kMaxPlots,
                  "Color to use for the plotting curves in the graph.");
    addTypedField("plotType", TypeGuiGraphType, fieldOffset(&C::mPlotType), kMaxPlots,
                  "Charting type of the plotting curves.");
    addTypedField("plotVariable", TypeString, fieldOffset(&C::mPlotVariable), kMaxPlots,
                  "Name of the variable to automatically plot on the curves.  If empty, auto-plotting "
                  "is disabled for the respective curve.");
    addTypedField("plotInterval", TypeS32, fieldOffset(&C::mPlotInterval), kMaxPlots,
                  "Interval between auto-plots of #plotVariable for the respective curve (in milliseconds).");
    endFieldGroup("Graph");
    Parent::registerFields();
}

GuiGraphCtrl::GuiGraphCtrl()
{
    // In plot order: white, red, green, blue, cyan, black. The loop is also what gives mPlotType,
    // which has no initializer in the class, a defined value.
    const ColorF colors[kMaxPlots] = {ColorF(1, 1, 1, 1), ColorF(1, 0, 0, 1), ColorF(0, 1, 0, 1),
                                      ColorF(0, 0, 1, 1), ColorF(0, 1, 1, 1), ColorF(0, 0, 0, 1)};
    for (std::int32_t i = 0; i < kMaxPlots; ++i)
    {
        mPlotColor[i] = colors[i];
        mPlotType[i] = PolyLine;
    }
}

// Inserts at the front: the vector grows by one, older points move up one index and the new value
// lands at 0. A full curve briefly holds 201 points; the oldest then sits at index 200 and is cut
// off.
void GuiGraphCtrl::addDatum(std::int32_t plotId, float value)
{
    Vector<float>& points = mCurvePoints[plotId];
    points.increment();
    // Runs from the back so each point is copied before its slot is overwritten; the other
    // direction would spread points[0] over the curve.
    for (std::uint32_t i = points.size() - 1; i > 0; --i)
        points[i] = points[i - 1];
    points[0] = value;
    if (points.size() > kMaxPoints)
        points.setSize(kMaxPoints);
    // The maximum does not fall when the point that set it drops off, so one spike of 500 keeps
    // the curve scaled for 500. It starts at 0, so negative values never raise it.
    if (value > mCurveMax[plotId])
        mCurveMax[plotId] = value;
}

// An empty curve rejects every index. The -1 returned then is also a possible data value; just the
// error line tells them apart.
float GuiGraphCtrl::getDatum(std::int32_t plotId, std::int32_t index) const
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= mCurvePoints[plotId].size())
    {
        Con::errorLine("GuiGraphCtrl::getDatum - Data point index out of range: %i", index);
        return -1.0f;
    }
    return mCurvePoints[plotId][static_cast<std::uint32_t>(index)];
}

// Stores the name and interval; onRender does the sampling. Existing points stay, and the last
// sample time is not reset, so a new variable's first sample waits on the interval counted from
// the previous one.
void GuiGraphCtrl::addAutoPlot(std::int32_t plotId, const char* variable, std::int32_t updateFrequency)
{
    mPlotVariable[plotId] = StringTable::get().insert(variable ? variable : "", true);
    mPlotInterval[plotId] = updateFrequency;
}

// Clearing the name is what stops the sampling in onRender. Points, scale and interval stay, so
// the curve is still drawn with its old data.
void GuiGraphCtrl::removeAutoPlot(std::int32_t plotId)
{
    mPlotVariable[plotId] = InternedString();
}

void GuiGraphCtrl::setGraphType(std::int32_t plotId, GraphType graphType)
{
    mPlotType[plotId] = graphType;
}

// Two passes, so a bad id is found before anything is written. Curves with maxima 10 and 40 both
// end at 40. The match is not lasting: a later addDatum of 60 raises its own curve alone.
bool GuiGraphCtrl::matchScale(std::int32_t count, const std::int32_t* plotIds)
{
    float max = 0.0f;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const std::int32_t id = plotIds[i];
        if (id < 0 || id >= kMaxPlots)
        {
            Con::errorLine("GuiGraphCtrl::matchScale - Plot ID out of range: %i", id);
            return false;
        }
        max = std::max(max, mCurveMax[id]);
    }
    for (std::int32_t i = 0; i < count; ++i)
        mCurveMax[plotIds[i]] = max;
    return true;
}

// Tries the name as an object field path first, then as a global variable. Text goes through
// strtof, so "12abc" reads 12 and "abc" reads 0; an empty field reads 0 too.
float GuiGraphCtrl::readPlotVariable(const char* name)
{
    if (!name)
        return 0.0f;
    if (const char* text = Con::getObjectFieldPathText(name))
        return *text ? std::strtof(text, nullptr) : 0.0f;
    if (!Con::findGlobalVariable(name))
        return 0.0f;
    const char* text = Con::getVariableText(name);
    return text ? std::strtof(text, nullptr) : 0.0f;
}

// Sampling is part of drawing: for each curve a due auto-plot sample is taken first and drawn in
// the same pass, so a control that is not rendered collects nothing. Background, curves, border
// and children are painted in that order.
void GuiGraphCtrl::onRender(const Point2I& offset, const RectI& updateRect)
{
    GFXDevice* device = GFXDevice::get();
    GFXDrawHelper* draw = guiDrawHelper();
    if (device && !mBlendStateBlock)
    {
        GFXStateBlockSpec blend;
        blend.blendDefined = true;
        blend.blendEnable = true;
        // Each source channel is its own weight: result = src * src + dst * (1 - src). White
        // covers what lies below, black leaves it unchanged, and 0.5 over 1.0 gives 0.75.
        blend.blendSrc = GFXBlendSrcColor;
        blend.blendDest = GFXBlendInvSrcColor;
        blend.blendOp = GFXBlendOpAdd;
        mBlendStateBlock = device->acquireStateBlock(blend);
        GFXStateBlockSpec solid;
        solid.blendDefined = true;
        solid.blendEnable = false;
        solid.blendSrc = GFXBlendOne;
        solid.blendDest = GFXBlendZero;
        solid.blendOp = GFXBlendOpAdd;
        mSolidStateBlock = device->acquireStateBlock(solid);
    }
    if (device)
        device->setStateBlock(mBlendStateBlock);
    if (draw && mProfile)
        draw->fillRect(updateRect, mProfile->mFillColor);
    if (device)
        device->setStateBlock(mSolidStateBlock);

    // Curve vertices use the summed positions of this control and its ancestors; the border and
    // the children are placed by offset instead.
    Point2I global = getPosition();
    for (const GuiControl* parent = getParent(); parent; parent = parent->getParent())
        global = global + parent->getPosition();
    const float gx = static_cast<float>(global.x);
    const float w = static_cast<float>(getExtent().x);
    const float h = static_cast<float>(getExtent().y);
    // The y of a data value of 0. Screen y grows downward, so the default mCenterY of 1 puts it on
    // the bottom edge, 0.5 in the middle.
    const float base = static_cast<float>(global.y) + h * mCenterY;

    for (std::int32_t k = 0; k < kMaxPlots; ++k)
    {
        if (mPlotVariable[k])
        {
            const std::uint32_t now = Sim::getCurrentTime();
            // Unsigned subtraction keeps the elapsed time right when the 32-bit clock wraps. The
            // test is strict: with an interval of 100 a sample is due at 101. One render takes at
            // most one sample per curve, however much time has passed.
            if (now - mLastSampleTime[k] > static_cast<std::uint32_t>(mPlotInterval[k]))
            {
                mLastSampleTime[k] = now;
                addDatum(k, readPlotVariable(mPlotVariable[k].c_str()));
            }
        }
        const Vector<float>& points = mCurvePoints[k];
        const std::uint32_t n = points.size();
        // No points, or no positive scale to draw them by.
        if (n == 0 || !(mCurveMax[k] > 0.0f))
            continue;
        // The 1.05 leaves headroom above the tallest point: h = 210 and a maximum of 100 give 210
        // / 105 = 2, so that point lies 200 pixels from the baseline.
        const float scale = h / static_cast<float>(static_cast<double>(mCurveMax[k]) * 1.05);
        // A tiny positive maximum can push the quotient to infinity, which would put non-finite
        // coordinates in the vertices.
        if (!std::isfinite(scale))
            continue;
        const ColorF& color = mPlotColor[k];
        // Spacing is fixed at 199 gaps for 200 points, not fitted to n. At w = 398 points are 2
        // pixels apart: 50 of them reach 98 pixels, a full curve reaches the right edge.
        const auto at = [&](std::uint32_t j) { return gx + (w / 199.0f) * static_cast<float>(j); };
        switch (mPlotType[k])
        {
        case Point:
        case PolyLine:
            ImmediatePrim::begin(mPlotType[k] == Point ? GFXPointList : GFXLineStrip, n);
            ImmediatePrim::color4f(color);
            for (std::uint32_t j = 0; j < n; ++j)
                ImmediatePrim::vertex3f(at(j), base - points[j] * scale, 0.0f);
            ImmediatePrim::end();
            break;
        case Filled:
            // Each point sends a baseline vertex and a curve vertex, and the strip makes two
            // triangles between neighbouring points: 3 points give 6 vertices and 4 triangles.
            ImmediatePrim::begin(GFXTriangleStrip, 2 * n);
            ImmediatePrim::color4f(color);
            for (std::uint32_t j = 0; j < n; ++j)
            {
                ImmediatePrim::vertex3f(at(j), base, 0.0f);
                ImmediatePrim::vertex3f(at(j), base - points[j] * scale, 0.0f);
            }
            ImmediatePrim::end();
            break;
        case Bar:
            for (std::uint32_t j = 0; j < n; ++j)
            {
                // Bars have a width, so they need 200 slots instead of 199 gaps. At w = 400 bar 0
                // covers 0 to 2 and bar 199 covers 398 to 400.
                const float x0 = gx + (w / 200.0f) * static_cast<float>(j);
                const float x1 = gx + (w / 200.0f) * static_cast<float>(j + 1);
                const float top = base - points[j] * scale;
                ImmediatePrim::begin(GFXTriangleFan, 4);
                ImmediatePrim::color4f(color);
                ImmediatePrim::vertex3f(x0, top, 0.0f);
                ImmediatePrim::vertex3f(x1, top, 0.0f);
                ImmediatePrim::vertex3f(x1, base, 0.0f);
                ImmediatePrim::vertex3f(x0, base, 0.0f);
                ImmediatePrim::end();
            }
            break;
        }
    }

    if (draw && mProfile && mProfile->mBorder != 0)
        draw->outlineRect(offset, Point2I(offset.x + getExtent().x - 1, offset.y + getExtent().y - 1),
                          mProfile->mBorderColor);
    renderChildren(offset, updateRect);
}

// ---- Script interface ---------------------------------------------------------------------

namespace
{
void exportGraphAddDatum(GuiGraphCtrl* self, std::int32_t plotId, float value)
{
    guiExportDo(self,
                [&](GuiGraphCtrl& c)
                {
                    if (validPlot(plotId, "addDatum"))
                        c.addDatum(plotId, value);
                });
}

float exportGraphGetDatum(GuiGraphCtrl* self, std::int32_t plotId, std::int32_t index)
{
    return guiExportCall(self, 0.0f,
                         [&](GuiGraphCtrl& c) { return validPlot(plotId, "getDatum") ? c.getDatum(plotId, index) : -1.0f; });
}

void exportGraphAddAutoPlot(GuiGraphCtrl* self, std::int32_t plotId, String variable, std::int32_t frequency)
{
    guiExportDo(self,
                [&](GuiGraphCtrl& c)
                {
                    if (validPlot(plotId, "addAutoPlot"))
                        c.addAutoPlot(plotId, variable.c_str(), frequency);
                });
}

void exportGraphRemoveAutoPlot(GuiGraphCtrl* self, std::int32_t plotId)
{
    guiExportDo(self,
                [&](GuiGraphCtrl& c)
                {
                    if (validPlot(plotId, "removeAutoPlot"))
                        c.removeAutoPlot(plotId);
                });
}

void exportGraphSetGraphType(GuiGraphCtrl* self, std::int32_t plotId, GuiGraphCtrl::GraphType type)
{
    guiExportDo(self,
                [&](GuiGraphCtrl& c)
                {
                    if (validPlot(plotId, "setGraphType"))
                        c.setGraphType(plotId, type);
                });
}
} // namespace

ENGINE_EXPORT_CREATE(GuiGraphCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiGraphCtrl);
ENGINE_SCRIPT_METHOD(GuiGraphCtrl, addDatum, exportGraphAddDatum, "virtual void addDatum( S32 plotId, F32 value )",
                     "Add a data point to the plot's curve.\n\n@param plotId Index of the plotting curve to "
                     "which to add the data point (0-5).\n@param value Value of the data point to add.\n\n"
                     "@note Data values are added to the @b left end of the plotting curve; at most 200 "
                     "points remain on a curve.");
ENGINE_SCRIPT_METHOD(GuiGraphCtrl, getDatum, exportGraphGetDatum, "virtual F32 getDatum( S32 plotId, S32 index )",
                     "Get a data point on the given plotting curve.\n\n@param plotId Index of the plotting "
                     "curve (0-5).\n@param index Index of the data point (0 is the newest).\n@return The "
                     "value of the data point or -1 if @a plotId or @a index are out of range.");
ENGINE_SCRIPT_METHOD(GuiGraphCtrl, addAutoPlot, exportGraphAddAutoPlot,
                     "virtual void addAutoPlot( S32 plotId, const char* variable, S32 updateFrequency )",
                     "Sets up the given plotting curve to automatically plot the value of the @a variable "
                     "with a frequency of @a updateFrequency.");
ENGINE_SCRIPT_METHOD(GuiGraphCtrl, removeAutoPlot, exportGraphRemoveAutoPlot,
                     "virtual void removeAutoPlot( S32 plotId )",
                     "Stop automatic variable plotting for the given curve.");
// Uses the export macro, unlike the methods above, because the script side has its own
// ConsoleMethod of this name below.
ENGINE_EXPORT_METHOD(GuiGraphCtrl, setGraphType, exportGraphSetGraphType,
                     "virtual void setGraphType( S32 plotId, GuiGraphType graphType )",
                     "Change the charting type of the given plotting curve.");

// From script the type comes by name.
ConsoleMethod(GuiGraphCtrl, setGraphType, void, 4, 4,
              "Change the charting type of the given plotting curve.")
{
    // A type name the table lacks is not reported; graphTypeOf turns it into Point.
    exportGraphSetGraphType(dynamic_cast<GuiGraphCtrl*>(object), static_cast<std::int32_t>(argv[2].getInt()), graphTypeOf(argv[3].getText()));
}

ConsoleMethod(GuiGraphCtrl, matchScale, void, 3, 8, "")
{
    auto* self = dynamic_cast<GuiGraphCtrl*>(object);
    if (!self)
        return;
    std::int32_t ids[GuiGraphCtrl::kMaxPlots];
    // Of 3 to 8 arguments the first two are the method and the object, leaving one to six ids; the
    // cap keeps the loop inside the array.
    const std::int32_t count = std::min(argc - 2, GuiGraphCtrl::kMaxPlots);
    for (std::int32_t i = 0; i < count; ++i)
        ids[i] = static_cast<std::int32_t>(argv[2 + i].getInt());
    self->matchScale(count, ids);
}
