// The particle editor's graph: 32 plots of points kept in increasing x, each
// with its own colour, value range, name and hidden flag, edited with the
// mouse (click to add, drag to move, double or right click to remove) and
// reported to script through callbacks on the control.
//
// Contract: main thread only. The plot operations take a plot ID 0..31 (the
// script layer checks it); an index past a plot's points is refused with an
// error line. While no plot is selected (-1) the mouse handlers and
// setSelectedPoint do nothing. A plot whose max equals its min in x or y has
// no pixel mapping: it is neither drawn nor hit.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/tVector.h"
#include "gui/core/guiControl.h"
#include "math/mColor.h"
#include "math/mPoint2.h"

class GuiParticleGraphCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static constexpr std::int32_t kMaxPlots = 32;
    /// Sample indices above this read as (-1, -1), however long the plot.
    static constexpr std::int32_t kMaxSample = 200;

    enum GraphType : std::int32_t
    {
        Point = 0,
        Polyline = 1,
        Filled = 2,
        Bar = 3,
    };

    struct Plot
    {
        ColorF color;
        Vector<Point2F> points;
        /// Canvas pixel of each point as last drawn; hit tests use them.
        Vector<Point2F> screenPositions;
        Point2F max{1.0f, 50.0f};
        Point2F min{0.0f, 0.0f};
        GraphType graphType = Polyline;
        InternedString name;
        bool hidden = false;
        float margin = 0.05f;
    };

    static ConcreteClassRep<GuiParticleGraphCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();

    GuiParticleGraphCtrl();

    bool onWake() override;
    void onRender(const Point2I& offset, const RectI& updateRect) override;
    void onMouseMove(const GuiInputEvent& event) override;
    void onMouseDown(const GuiInputEvent& event) override;
    void onMouseDragged(const GuiInputEvent& event) override;
    void onMouseUp(const GuiInputEvent& event) override;
    void onRightMouseDown(const GuiInputEvent& event) override;
    void onRightMouseUp(const GuiInputEvent&) override {}
    void onRightMouseDragged(const GuiInputEvent& event) override;

    // ---- The plot model -------------------------------------------------------------------
    /// The index the point landed at, -1 when refused (a point at that x
    /// and autoRemove off); after a replacement the replaced point's index.
    std::int32_t addPlotPoint(std::int32_t plot, Point2F point, bool setAdded);
    /// False (after an error line) for an index past the points.
    bool insertPlotPoint(std::int32_t plot, std::int32_t index, Point2F point);
    /// Removes and adds again; -1 (after an error line) for an index that
    /// names no point.
    std::int32_t changePlotPoint(std::int32_t plot, std::int32_t index, Point2F point);
    std::int32_t removePlotPoint(std::int32_t plot, std::int32_t index);
    void setSelectedPlot(std::int32_t plot);
    void setSelectedPoint(std::int32_t point);
    void resetSelectedPoint() { mSelectedPoint = -1; }
    bool isExistingPoint(std::int32_t plot, std::int32_t sample) const;
    /// (-1, -1) for an invalid plot or sample.
    Point2F getPlotPoint(std::int32_t plot, std::int32_t sample) const;
    std::int32_t getPlotIndex(std::int32_t plot, float x, float y) const;
    void clearGraph(std::int32_t plot);
    void clearAllGraphs();
    Point2F getGraphExtent(std::int32_t plot) const { return mPlots[plot].max - mPlots[plot].min; }

    Plot& getPlot(std::int32_t plot) { return mPlots[plot]; }
    const Plot& getPlot(std::int32_t plot) const { return mPlots[plot]; }
    void setGraphName(std::int32_t plot, const char* name);

    std::int32_t getSelectedPlot() const { return mSelectedPlot; }
    std::int32_t getSelectedPoint() const { return mLastSelectedPoint; }
    std::int32_t getDraggedPoint() const { return mSelectedPoint; }
    bool isPointAdded() const { return mPointAdded; }

    void setAutoGraphMax(bool on) { mAutoMax = on; }
    void setAutoRemove(bool on) { mAutoRemove = on; }
    void setRenderAll(bool on) { mRenderAll = on; }
    void setPointXMovementClamped(bool on) { mPointXMovementClamped = on; }
    void setRenderGraphTooltip(bool on) { mRenderGraphTooltip = on; }

    // ---- Mapping and hit tests ---------------------------------------------------------------
    /// The value under a canvas point for the plot's range.
    Point2F toGraphCoord(std::int32_t plot, const Point2I& canvasPoint) const;
    /// The canvas pixel a value of the plot is drawn at; false when the
    /// plot's range has no mapping.
    bool toScreenCoord(std::int32_t plot, Point2F value, Point2I& pixel) const;
    struct Hit
    {
        std::int32_t plot = -1;
        std::int32_t point = -1;
    };
    /// The first drawn point within the hit tolerance; also the hover plot.
    Hit findHitPoint(const Point2I& canvasPoint);
    /// Draws the text in a box beside the mouse; false when nothing drew.
    bool renderGraphTooltip(const Point2I& canvasPoint, const char* text);
    void drawPointMarker(const Point2I& pixel, const ColorI& outline, const ColorI& fill);

private:
    /// Raises a script callback on the control with the texts as arguments.
    void raise(const char* callback, std::initializer_list<const char*> texts);
    /// Removes a point under the mouse as the double click and right button do.
    void removeHitPoint(const Hit& hit);
    void renderValueLabel(GuiControlProfile* labelProfile, std::int32_t desktopWidth, Point2F value,
                          Point2I pixel);
    Point2I canvasPosition() const;
    bool hasPixelMapping(std::int32_t plot) const;

    Plot mPlots[kMaxPlots];
    ColorI mPointOutlineColor{1, 1, 1, 255};
    std::int32_t mHitTolerance = 6;
    std::int32_t mSelectedPlot = 0;
    std::int32_t mSelectedPoint = -1;
    std::int32_t mPickedPoint = -1;
    std::int32_t mLastSelectedPoint = -1;
    std::int32_t mHoverPlot = 0;
    std::int32_t mAddedPointIndex = -1;
    bool mAutoMax = false;
    bool mAutoRemove = false;
    bool mRenderAll = false;
    bool mPointAdded = false;
    bool mRenderGraphTooltip = true;
    bool mMouseOverPoint = false;
    bool mPointXMovementClamped = false;
    Point2F mLastAddedPoint{0.0f, 0.0f};
    Point2F mLastValidDragPos{0.0f, 0.0f};
    Point2I mLastMousePos{0, 0};
};

extern std::int32_t TypeGuiParticleGraphType;
const EngineTypeInfo& engineEnumType(GuiParticleGraphCtrl::GraphType);
