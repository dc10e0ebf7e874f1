// A chart of up to six curves of float points, newest at the left: points
// come from addDatum or from sampling a variable at an interval of
// simulation time while the control draws.
//
// Contract: main thread only. A curve keeps at most kMaxPoints points; its
// scale is the largest value ever added, and a curve whose scale is not
// above 0 is not drawn.
#pragma once

#include <cstdint>

#include "core/strings/stringTable.h"
#include "core/util/tVector.h"
#include "gfx/gfxStateBlock.h"
#include "gui/core/guiControl.h"

class GuiGraphCtrl : public GuiControl
{
    using Parent = GuiControl;

public:
    static constexpr std::int32_t kMaxPlots = 6;
    static constexpr std::uint32_t kMaxPoints = 200;

    enum GraphType : std::int32_t
    {
        Point = 0,
        PolyLine = 1,
        Filled = 2,
        Bar = 3,
    };

    static ConcreteClassRep<GuiGraphCtrl> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    const EngineTypeInfo* getType() const override { return staticGetType(); }
    static const EngineTypeInfo* staticGetType();
    static void registerFields();

    GuiGraphCtrl();

    void onRender(const Point2I& offset, const RectI& updateRect) override;

    /// The class operations take a valid plotId; the script layer checks it.
    void addDatum(std::int32_t plotId, float value);
    float getDatum(std::int32_t plotId, std::int32_t index) const;
    void addAutoPlot(std::int32_t plotId, const char* variable, std::int32_t updateFrequency);
    void removeAutoPlot(std::int32_t plotId);
    void setGraphType(std::int32_t plotId, GraphType graphType);
    /// Gives the listed curves the largest of their scales; false (and no
    /// change) when an index is out of range, after its error line.
    bool matchScale(std::int32_t count, const std::int32_t* plotIds);

    std::uint32_t getPointCount(std::int32_t plotId) const { return mCurvePoints[plotId].size(); }
    float getCurveMax(std::int32_t plotId) const { return mCurveMax[plotId]; }
    GraphType getGraphType(std::int32_t plotId) const { return mPlotType[plotId]; }

    /// Reads a variable as auto-plot does: a field path's text or a global,
    /// 0 when it names nothing.
    static float readPlotVariable(const char* name);

private:
    float mCenterY = 1.0f;
    InternedString mPlotVariable[kMaxPlots];
    std::int32_t mPlotInterval[kMaxPlots] = {};
    std::uint32_t mLastSampleTime[kMaxPlots] = {};
    ColorF mPlotColor[kMaxPlots];
    Vector<float> mCurvePoints[kMaxPlots];
    float mCurveMax[kMaxPlots] = {};
    GraphType mPlotType[kMaxPlots];
    GFXStateBlockRef mSolidStateBlock;
    GFXStateBlockRef mBlendStateBlock;
};

extern std::int32_t TypeGuiGraphType;
const EngineTypeInfo& engineEnumType(GuiGraphCtrl::GraphType);
