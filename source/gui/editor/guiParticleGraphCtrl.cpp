// The particle graph: its registration, the plot model and the mouse editing.
#include "gui/editor/guiParticleGraphCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "console/console.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/engineAPI.h"
#include "console/runtime/consoleEval.h"
#include "console/sim/consoleTypesSim.h"

// ---- Registration -------------------------------------------------------------------------

std::int32_t TypeGuiParticleGraphType = -1;

namespace
{
constexpr EnumTable::Value kParticleGraphTypeValues[] = {
    {GuiParticleGraphCtrl::Point, "point", ""},
    {GuiParticleGraphCtrl::Polyline, "polyline", ""},
    {GuiParticleGraphCtrl::Filled, "filled", ""},
    {GuiParticleGraphCtrl::Bar, "bar", ""},
};
constexpr EnumTable kParticleGraphTypeTable{static_cast<std::uint32_t>(std::size(kParticleGraphTypeValues)),
                                            kParticleGraphTypeValues};
} // namespace

const EngineTypeInfo& engineEnumType(GuiParticleGraphCtrl::GraphType)
{
    static EngineAPI::Lasting<EngineSimpleTypeInfo<GuiParticleGraphCtrl::GraphType>> sType(
        "GuiParticleGraphType", &EngineExportScope::root(), "\n\n@ingroup GuiCore@internal",
        EngineTypeKindEnum, &kParticleGraphTypeTable);
    return *sType;
}

EnumConsoleBaseType gTypeGuiParticleGraphType(&TypeGuiParticleGraphType, "TypeGuiParticleGraphType",
                                              "GuiParticleGraphType",
                                              &engineEnumType(GuiParticleGraphCtrl::Point));

ConcreteClassRep<GuiParticleGraphCtrl> GuiParticleGraphCtrl::sClassRep("GuiParticleGraphCtrl",
                                                                       "TypeGuiParticleGraphCtrl",
                                                                       &GuiControl::sClassRep, "Gui Editor",
                                                                       "");
std::int32_t TypeGuiParticleGraphCtrlRef = -1;
SimObjectRefConsoleBaseType<GuiParticleGraphCtrl> gTypeGuiParticleGraphCtrlRef(&TypeGuiParticleGraphCtrlRef,
                                                                               "TypeGuiParticleGraphCtrlRef");

const EngineTypeInfo* GuiParticleGraphCtrl::staticGetType()
{
    static EngineAPI::Lasting<
        EngineClassTypeInfo<GuiParticleGraphCtrl, _Private::_ConcreteClassBase<GuiParticleGraphCtrl>>>
        sType("GuiParticleGraphCtrl", &EngineExportScope::root(),
              "@brief Legacy remnant from old Quenor particle editor\n\nEditor use only.\n\n@internal",
              GuiControl::staticGetType());
    return &*sType;
}

ENGINE_EXPORT_CREATE(GuiParticleGraphCtrl);
ENGINE_EXPORT_STATIC_GET_TYPE(GuiParticleGraphCtrl);

// ---- Construction -------------------------------------------------------------------------

namespace
{
/// The default colour of each plot, by plot ID.
ColorF defaultParticlePlotColor(std::int32_t plot)
{
    static const ColorF kColors[] = {
        {1, 0.2f, 0.2f, 1},    {1, 0.5f, 0.5f, 1}, {0, 1, 0, 1},
        {0, 0, 1, 1},          {0, 1, 1, 1},       {0, 0, 0, 1},
        {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0, 0, 1},    {0, 0.5f, 0, 1},
        {0, 0, 0.5f, 1},       {0, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1},
        {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0, 0, 1},    {0, 0.5f, 0, 1},
        {0, 0, 0.5f, 1},       {0, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1},
        {1, 0.2f, 0.2f, 1},    {1, 0.5f, 0.5f, 1}, {0, 1, 0, 1},
        {0, 0, 1, 1},          {0, 1, 1, 1},       {0, 0, 0, 1},
        {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0, 0, 1},    {0, 0.5f, 0, 1},
        {0, 0, 0.5f, 1},       {1, 0, 0, 1},       {0, 1, 0, 1},
        {0, 0, 1, 1},          {0.5f, 0, 0, 1},
    };
    static_assert(std::size(kColors) == GuiParticleGraphCtrl::kMaxPlots);
    return kColors[plot];
}

/// A value as the callbacks pass it.
struct ParticlePointText
{
    explicit ParticlePointText(Point2F p)
    {
        std::snprintf(text, sizeof(text), "%f %f", static_cast<double>(p.x), static_cast<double>(p.y));
    }
    char text[96];
};

struct ParticleIntText
{
    explicit ParticleIntText(std::int32_t value) { std::snprintf(text, sizeof(text), "%d", value); }
    char text[16];
};
} // namespace

GuiParticleGraphCtrl::GuiParticleGraphCtrl()
{
    for (std::int32_t i = 0; i < kMaxPlots; ++i)
    {
        mPlots[i].color = defaultParticlePlotColor(i);
        mPlots[i].name = StringTable::get().insert("");
    }
}

bool GuiParticleGraphCtrl::onWake()
{
    if (!Parent::onWake())
        return false;
    setActive(true);
    return true;
}

void GuiParticleGraphCtrl::raise(const char* callback, std::initializer_list<const char*> texts)
{
    (void)ScriptCallbackCall(this, StringTable::get().insert(callback)).invokeWithTexts(texts);
}

// ---- The plot model -----------------------------------------------------------------------

std::int32_t GuiParticleGraphCtrl::addPlotPoint(std::int32_t plot, Point2F point, bool setAdded)
{
    Plot& p = mPlots[plot];
    if (!mAutoMax)
    {
        point.x = std::min(std::max(point.x, p.min.x), p.max.x);
        point.y = std::min(std::max(point.y, p.min.y), p.max.y);
    }
    std::int32_t result = -1;
    bool replaced = false;
    if (p.points.empty())
    {
        p.points.push_back(point);
        result = 0;
    }
    else
    {
        bool stopped = false;
        for (std::uint32_t i = 0; i < p.points.size(); ++i)
        {
            const auto index = static_cast<std::int32_t>(i);
            if (std::fabs(static_cast<double>(point.x) - static_cast<double>(p.points[i].x)) < 0.001)
            {
                if (mAutoRemove)
                {
                    changePlotPoint(plot, index, point);
                    replaced = true;
                    result = index;
                }
                stopped = true;
                break;
            }
            if (p.points[i].x > point.x)
            {
                insertPlotPoint(plot, index, point);
                result = index;
                stopped = true;
                break;
            }
        }
        if (!stopped)
        {
            p.points.push_back(point);
            result = static_cast<std::int32_t>(p.points.size()) - 1;
        }
    }
    if (mAutoMax)
    {
        p.max.y = std::max(p.max.y, point.y);
        p.max.x = std::max(p.max.x, point.x);
    }
    if (replaced)
        mPointAdded = false;
    else if (result != -1 && setAdded)
    {
        mPointAdded = true;
        mLastAddedPoint = point;
        mAddedPointIndex = result;
    }
    return result;
}

bool GuiParticleGraphCtrl::insertPlotPoint(std::int32_t plot, std::int32_t index, Point2F point)
{
    Plot& p = mPlots[plot];
    if (index < 0 || static_cast<std::uint32_t>(index) > p.points.size())
    {
        Con::errorLine("GuiParticleGraphCtrl::insertPlotPoint - Invalid point index: %d", index);
        return false;
    }
    p.points.insert(static_cast<std::uint32_t>(index), point);
    if (mAutoMax)
    {
        p.max.y = std::max(p.max.y, point.y);
        p.max.x = std::max(p.max.x, point.x);
    }
    raise("onPlotPointInserted", {ParticleIntText(plot).text, ParticlePointText(point).text});
    return true;
}

std::int32_t GuiParticleGraphCtrl::changePlotPoint(std::int32_t plot, std::int32_t index, Point2F point)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= mPlots[plot].points.size())
    {
        Con::errorLine("GuiParticleGraphCtrl::changePlotPoint - Invalid point index: %d", index);
        return -1;
    }
    removePlotPoint(plot, index);
    raise("onPlotPointRemoved",
          {ParticleIntText(mSelectedPlot).text, ParticleIntText(index).text, ParticlePointText(point).text});
    return addPlotPoint(plot, point, true);
}

std::int32_t GuiParticleGraphCtrl::removePlotPoint(std::int32_t plot, std::int32_t index)
{
    if (plot < 0 || plot >= kMaxPlots || index < 0 ||
        static_cast<std::uint32_t>(index) >= mPlots[plot].points.size())
        return index;
    Vector<Point2F>& points = mPlots[plot].points;
    const bool wasLast = static_cast<std::uint32_t>(index) == points.size() - 1;
    points.erase(static_cast<std::uint32_t>(index));
    // Keep the last selected point on the same point.
    if (wasLast && plot == mSelectedPlot && index == mLastSelectedPoint)
        setSelectedPoint(index - 1);
    else if (index < mLastSelectedPoint)
        setSelectedPoint(mLastSelectedPoint - 1);
    return index;
}

void GuiParticleGraphCtrl::setSelectedPlot(std::int32_t plot)
{
    mSelectedPlot = plot;
    raise("onSetSelected", {ParticleIntText(plot).text});
}

void GuiParticleGraphCtrl::setSelectedPoint(std::int32_t point)
{
    if (mSelectedPlot < 0 || mSelectedPlot >= kMaxPlots || point == mSelectedPoint || point < 0 ||
        static_cast<std::uint32_t>(point) >= mPlots[mSelectedPlot].points.size())
        return;
    mSelectedPoint = point;
    mLastSelectedPoint = point;
    raise("onPlotPointSelected", {ParticleIntText(point).text});
}

bool GuiParticleGraphCtrl::isExistingPoint(std::int32_t plot, std::int32_t sample) const
{
    return plot >= 0 && plot < kMaxPlots && sample >= 0 && sample <= kMaxSample &&
           static_cast<std::uint32_t>(sample) < mPlots[plot].points.size();
}

Point2F GuiParticleGraphCtrl::getPlotPoint(std::int32_t plot, std::int32_t sample) const
{
    if (!isExistingPoint(plot, sample))
        return Point2F(-1.0f, -1.0f);
    return mPlots[plot].points[static_cast<std::uint32_t>(sample)];
}

std::int32_t GuiParticleGraphCtrl::getPlotIndex(std::int32_t plot, float x, float y) const
{
    if (plot < 0 || plot >= kMaxPlots)
        return -1;
    const Vector<Point2F>& points = mPlots[plot].points;
    for (std::uint32_t i = 0; i < points.size(); ++i)
        if (std::fabs(static_cast<double>(x) - static_cast<double>(points[i].x)) < 0.001 &&
            std::fabs(static_cast<double>(y) - static_cast<double>(points[i].y)) < 0.001)
            return static_cast<std::int32_t>(i);
    return -1;
}

void GuiParticleGraphCtrl::clearGraph(std::int32_t plot)
{
    mPlots[plot].points.clear();
    mPlots[plot].screenPositions.clear();
}

void GuiParticleGraphCtrl::clearAllGraphs()
{
    for (std::int32_t i = 0; i < kMaxPlots; ++i)
        clearGraph(i);
}

void GuiParticleGraphCtrl::setGraphName(std::int32_t plot, const char* name)
{
    mPlots[plot].name = StringTable::get().insert(name ? name : "");
}

// ---- Mapping and hit tests ----------------------------------------------------------------

Point2I GuiParticleGraphCtrl::canvasPosition() const
{
    Point2I global = getPosition();
    for (const GuiControl* parent = getParent(); parent; parent = parent->getParent())
        global = global + parent->getPosition();
    return global;
}

bool GuiParticleGraphCtrl::hasPixelMapping(std::int32_t plot) const
{
    const Plot& p = mPlots[plot];
    return p.max.x != p.min.x && p.max.y != p.min.y;
}

Point2F GuiParticleGraphCtrl::toGraphCoord(std::int32_t plot, const Point2I& canvasPoint) const
{
    if (plot < 0 || plot >= kMaxPlots)
        return Point2F(-1.0f, -1.0f);
    const Plot& p = mPlots[plot];
    const Point2I local = toLocalCoord(canvasPoint);
    const float w = static_cast<float>(std::max(getExtent().x, 1));
    const float h = static_cast<float>(std::max(getExtent().y, 1));
    const float m = p.margin;
    const Point2F range = p.max - p.min;
    const float fy = h - static_cast<float>(local.y);
    Point2F value((static_cast<float>(local.x) / w) * range.x * (1.0f + 2.0f * m) - range.x * m + p.min.x,
                  (fy / h) * range.y * (1.0f + 2.0f * m) - range.y * m + p.min.y);
    if (!mAutoMax)
    {
        value.x = std::min(std::max(value.x, p.min.x), p.max.x);
        value.y = std::min(std::max(value.y, p.min.y), p.max.y);
    }
    return value;
}

bool GuiParticleGraphCtrl::toScreenCoord(std::int32_t plot, Point2F value, Point2I& pixel) const
{
    const Plot& p = mPlots[plot];
    if (!hasPixelMapping(plot))
        return false;
    const double w = getExtent().x;
    const double h = getExtent().y;
    const double grow = 1.0 + static_cast<double>(p.margin);
    const auto scaleX = static_cast<float>(w / (static_cast<double>(p.max.x - p.min.x) * grow));
    const auto scaleY = static_cast<float>(h / (static_cast<double>(p.max.y - p.min.y) * grow));
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY))
        return false;
    const float m = p.margin;
    const float fx = std::trunc((scaleX / (1.0f + m)) * (value.x - p.min.x)) + static_cast<float>(w) * m;
    const float fy = (static_cast<float>(h) - std::trunc((value.y - p.min.y) * scaleY)) / (1.0f + m);
    // A value far outside the range has no pixel either.
    if (!(std::fabs(fx) < 1e9f) || !(std::fabs(fy) < 1e9f))
        return false;
    const Point2I origin = canvasPosition();
    pixel = Point2I(origin.x + static_cast<std::int32_t>(fx), origin.y + static_cast<std::int32_t>(fy));
    return true;
}

GuiParticleGraphCtrl::Hit GuiParticleGraphCtrl::findHitPoint(const Point2I& canvasPoint)
{
    for (std::int32_t plot = 0; plot < kMaxPlots; ++plot)
    {
        const Plot& p = mPlots[plot];
        if (p.points.empty() || p.hidden || !hasPixelMapping(plot))
            continue;
        for (std::uint32_t i = 0; i < p.screenPositions.size(); ++i)
        {
            const Point2F& at = p.screenPositions[i];
            if (std::abs(static_cast<std::int32_t>(at.x) - canvasPoint.x) <= mHitTolerance &&
                std::abs(static_cast<std::int32_t>(at.y) - canvasPoint.y) <= mHitTolerance)
            {
                mHoverPlot = plot;
                return Hit{plot, static_cast<std::int32_t>(i)};
            }
        }
    }
    return Hit{};
}

// ---- Mouse editing ------------------------------------------------------------------------

void GuiParticleGraphCtrl::onMouseMove(const GuiInputEvent& event)
{
    if (mSelectedPlot < 0)
        return;
    mLastMousePos = event.mousePoint;
    mMouseOverPoint = findHitPoint(event.mousePoint).plot != -1;
    raise("onMouseMove", {ParticlePointText(toGraphCoord(mSelectedPlot, event.mousePoint)).text});
}

void GuiParticleGraphCtrl::removeHitPoint(const Hit& hit)
{
    const Point2F value = getPlotPoint(hit.plot, hit.point);
    removePlotPoint(hit.plot, hit.point);
    raise("onPlotPointRemoved", {ParticleIntText(mSelectedPlot).text, ParticleIntText(hit.point).text,
                                 ParticlePointText(value).text});
}

void GuiParticleGraphCtrl::onMouseDown(const GuiInputEvent& event)
{
    if (mSelectedPlot < 0)
        return;
    const Hit hit = findHitPoint(event.mousePoint);
    if (hit.plot == -1)
    {
        const Point2F value = toGraphCoord(mSelectedPlot, event.mousePoint);
        mLastSelectedPoint = addPlotPoint(mSelectedPlot, value, true);
        raise("onMouseDragged", {ParticlePointText(value).text});
        return;
    }
    if (event.mouseClickCount == 2)
    {
        removeHitPoint(hit);
        return;
    }
    setSelectedPlot(hit.plot);
    setSelectedPoint(hit.point);
    mPickedPoint = hit.point;
    // A first drag step that cannot place the point puts it back here.
    mLastValidDragPos = getPlotPoint(hit.plot, hit.point);
    raise("onPlotPointSelectedMouseDown", {ParticleIntText(hit.point).text});
}

void GuiParticleGraphCtrl::onMouseDragged(const GuiInputEvent& event)
{
    if (mSelectedPlot < 0)
        return;
    mMouseOverPoint = false;
    if (mSelectedPoint != -1)
    {
        Point2F p = toGraphCoord(mSelectedPlot, event.mousePoint);
        if (mPointXMovementClamped)
            p.x = getPlotPoint(mSelectedPlot, mSelectedPoint).x;
        removePlotPoint(mSelectedPlot, mSelectedPoint);
        // The removal's callbacks may have left no plot selected.
        if (mSelectedPlot < 0)
            return;
        const std::int32_t index = addPlotPoint(mSelectedPlot, p, true);
        if (index == -1)
        {
            // The step lands on a neighbour's x: the point goes back where
            // it last stood, and the drag keeps moving that point.
            const std::int32_t back = addPlotPoint(mSelectedPlot, mLastValidDragPos, true);
            mSelectedPoint = back;
            if (back != -1)
                mLastSelectedPoint = back;
        }
        else
        {
            setSelectedPoint(index);
            mLastValidDragPos = p;
            raise("onPlotPointChangedMove",
                  {ParticleIntText(mSelectedPlot).text, ParticlePointText(mLastAddedPoint).text,
                   ParticleIntText(index).text});
        }
    }
    raise("onMouseDragged", {ParticlePointText(toGraphCoord(mSelectedPlot, event.mousePoint)).text});
}

void GuiParticleGraphCtrl::onMouseUp(const GuiInputEvent&)
{
    if (mSelectedPlot < 0)
        return;
    if (mSelectedPoint != -1)
        mLastSelectedPoint = mSelectedPoint;
    if (mPointAdded)
    {
        if (mSelectedPoint == -1)
            raise("onPlotPointAdded",
                  {ParticleIntText(mSelectedPlot).text, ParticlePointText(mLastAddedPoint).text,
                   ParticleIntText(mAddedPointIndex).text});
        else
            raise("onPlotPointChangedUp",
                  {ParticleIntText(mSelectedPlot).text, ParticlePointText(mLastAddedPoint).text,
                   ParticleIntText(mPickedPoint).text, ParticleIntText(mAddedPointIndex).text});
    }
    mPointAdded = false;
    mSelectedPoint = -1;
}

void GuiParticleGraphCtrl::onRightMouseDown(const GuiInputEvent& event)
{
    if (mSelectedPlot < 0)
        return;
    const Hit hit = findHitPoint(event.mousePoint);
    if (hit.plot != -1)
        removeHitPoint(hit);
}

void GuiParticleGraphCtrl::onRightMouseDragged(const GuiInputEvent& event)
{
    onRightMouseDown(event);
}
