// The particle graph's script methods: each checks the plot ID (and the
// sample) with the error line the editor scripts expect, then runs the
// control's operation.
#include <cstdio>

#include "console/console.h"
#include "console/engine/consoleConstructor.h"
#include "console/engine/consoleTypes.h"
#include "console/engine/dynamicTypes.h"
#include "console/engine/engineAPI.h"
#include "gui/editor/guiParticleGraphCtrl.h"

namespace
{
using ParticleGraph = GuiParticleGraphCtrl;

// Gives null when the object is not a particle graph. The methods below test for that before they
// validate a plot ID, so a wrong object ends the call without an error line.
ParticleGraph* particleGraphOf(SimObject* object)
{
    return dynamic_cast<ParticleGraph*>(object);
}

std::int32_t particleGraphInt(ScriptValueRef value)
{
    return static_cast<std::int32_t>(value.getInt());
}

// Accepts 0 to kMaxPlots - 1. A failed check also prints, so call it once per request and after
// the object test.
bool validParticlePlot(std::int32_t plot)
{
    if (plot >= 0 && plot < ParticleGraph::kMaxPlots)
        return true;
    Con::errorLine("Invalid plotID.");
    return false;
}

/// The plot message first, then the sample message; true when both pass.
bool validParticleSample(std::int32_t plot, std::int32_t sample)
{
    // Stored first instead of being joined with && so that both error lines can appear, in this
    // order, when both arguments are bad.
    const bool plotValid = validParticlePlot(plot);
    // kMaxSample itself still passes; the first refused value is kMaxSample + 1.
    if (sample > ParticleGraph::kMaxSample)
    {
        Con::errorLine("Invalid sample.");
        return false;
    }
    return plotValid;
}

// Formats a point as two numbers with a space between, the form scripts take apart by word. %g
// keeps six significant digits, so 1234567 comes out as 1.23457e+06. The String is a temporary,
// hence the stored copy whose pointer can be returned.
const char* particlePointText(Point2F value)
{
    return EngineAPI::storeScriptResult(
        String::format("%g %g", static_cast<double>(value.x), static_cast<double>(value.y)));
}
} // namespace

// The two counts are the least and most arguments, and they include the method name and the
// object, so the script's first own argument is argv[2]. The point belongs to the plot currently
// selected, so a script selects the plot first.
ConsoleMethod(GuiParticleGraphCtrl, setSelectedPoint, void, 3, 3,
              "(int point)Set the selected point on the graph.@return No return value")
{
    ParticleGraph* self = particleGraphOf(object);
    if (!self)
        return;
    const std::int32_t point = particleGraphInt(argv[2]);
    const std::int32_t plot = self->getSelectedPlot();
    // The order matters. The plot is checked before getPlot uses it as an index, and the sign of
    // the point before the unsigned cast, where -1 would turn into 4294967295. With no plot
    // selected (-1), any point is refused with the same message.
    if (plot < 0 || plot >= ParticleGraph::kMaxPlots || point < 0 ||
        static_cast<std::uint32_t>(point) >= self->getPlot(plot).points.size())
    {
        Con::errorLine("Invalid point to select.");
        return;
    }
    self->setSelectedPoint(point);
}

ConsoleMethod(GuiParticleGraphCtrl, setSelectedPlot, void, 3, 3,
              "(int plotID)Set the selected plot (a.k.a. graph).@return No return value")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    // -1 is let through without an error line, as the value for no plot; -2 or kMaxPlots is
    // refused.
    if (!self || (plot != -1 && !validParticlePlot(plot)))
        return;
    self->setSelectedPlot(plot);
}

// An invalid plot prints the error line and leaves the graphs as they were.
ConsoleMethod(GuiParticleGraphCtrl, clearGraph, void, 3, 3,
              "(int plotID)Clear the graph of the given plot.@return No return value")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (self && validParticlePlot(plot))
        self->clearGraph(plot);
}

// Takes no plot ID, so there is nothing to validate beyond the object itself.
ConsoleMethod(GuiParticleGraphCtrl, clearAllGraphs, void, 2, 2,
              "()Clear all of the graphs.@return No return value")
{
    if (ParticleGraph* self = particleGraphOf(object))
        self->clearAllGraphs();
}

// Returns the graph's own result, or -2 when the object or the plot ID is refused. The other
// integer methods here use -1 for that, so scripts must test for the right value.
ConsoleMethod(
    GuiParticleGraphCtrl, addPlotPoint, std::int32_t, 5, 6,
    "(int plotID, float x, float y, bool setAdded = true;)Add a data point to the given plot.@return")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (!self || !validParticlePlot(plot))
        return -2;
    // The optional flag is the sixth argument, so argv[5] may be read only when argc is above 5.
    // Left out, it counts as true.
    const bool setAdded = argc > 5 ? argv[5].getBool() : true;
    return self->addPlotPoint(plot, Point2F(argv[3].getFloat(), argv[4].getFloat()), setAdded);
}

// Unlike addPlotPoint and changePlotPoint, this drops the graph's result, so a script gets no
// answer on whether the insertion took place.
ConsoleMethod(
    GuiParticleGraphCtrl, insertPlotPoint, void, 6, 6,
    "(int plotID, int i, float x, float y)\nInsert a data point to the given plot and plot position.\n"
    "@param plotID The plot you want to access\n@param i The data point.\n"
    "@param x,y The plot position.\n@return No return value.")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (self && validParticlePlot(plot))
        (void)self->insertPlotPoint(plot, particleGraphInt(argv[3]),
                                    Point2F(argv[4].getFloat(), argv[5].getFloat()));
}

// Returns what the graph's changePlotPoint returns, or -1 when the object or plot ID is refused.
// The index in argv[3] is handed on as given; the check here covers the plot ID.
ConsoleMethod(
    GuiParticleGraphCtrl, changePlotPoint, std::int32_t, 6, 6,
    "(int plotID, int i, float x, float y)Change a data point to the given plot and plot position.\n"
    "@param plotID The plot you want to access\n@param i The data point.\n"
    "@param x,y The plot position.\n@return No return value.")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (!self || !validParticlePlot(plot))
        return -1;
    return self->changePlotPoint(plot, particleGraphInt(argv[3]),
                                 Point2F(argv[4].getFloat(), argv[5].getFloat()));
}

// Also gives -1 when the object is not a particle graph, the same value setSelectedPlot accepts
// for no plot.
ConsoleMethod(GuiParticleGraphCtrl, getSelectedPlot, std::int32_t, 2, 2,
              "() \nGets the selected Plot (a.k.a. graph).\n@return The plot's ID.")
{
    ParticleGraph* self = particleGraphOf(object);
    return self ? self->getSelectedPlot() : -1;
}

// Reads the selection without needing a plot ID; an object of another type yields -1.
ConsoleMethod(GuiParticleGraphCtrl, getSelectedPoint, std::int32_t, 2, 2,
              "()\n Gets the selected Point on the Plot (a.k.a. graph).\n@return The last selected point ID")
{
    ParticleGraph* self = particleGraphOf(object);
    return self ? self->getSelectedPoint() : -1;
}

// Both arguments are checked before the graph is asked, so a refused plot or sample prints its
// error line and also answers false.
ConsoleMethod(GuiParticleGraphCtrl, isExistingPoint, bool, 4, 4,
              "(int plotID, int samples)\n@return Returns true or false whether or not the point in the plot "
              "passed is an existing point.")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    const std::int32_t sample = particleGraphInt(argv[3]);
    if (!self || !validParticleSample(plot, sample))
        return false;
    return self->isExistingPoint(plot, sample);
}

// Despite the wording of the help text, the result is the point's coordinates as text, such as
// "0.5 12", and not an ID. A refused plot or sample gives "-1 -1", the same text the range getters
// use.
ConsoleMethod(
    GuiParticleGraphCtrl, getPlotPoint, const char*, 4, 4,
    "(int plotID, int samples)\nGet a data point from the plot specified, samples from the start of "
    "the graph.\n@return The data point ID")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    const std::int32_t sample = particleGraphInt(argv[3]);
    if (!self || !validParticleSample(plot, sample))
        return particlePointText(Point2F(-1.0f, -1.0f));
    return particlePointText(self->getPlotPoint(plot, sample));
}

// Searches by coordinates where getPlotPoint reads by index. The matching is the graph's; this
// method adds the plot check and the -1 for a refused call.
ConsoleMethod(
    GuiParticleGraphCtrl, getPlotIndex, std::int32_t, 5, 5,
    "(int plotID, float x, float y)\nGets the index of the point passed on the plotID passed "
    "(graph ID).\n@param plotID The plot you wish to check.\n@param x,y The coordinates of the point "
    "to get.\n@return Returns the index of the point.")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (!self || !validParticlePlot(plot))
        return -1;
    return self->getPlotIndex(plot, argv[3].getFloat(), argv[4].getFloat());
}

// The text comes from the console's own ColorF type, so it has the same form as a colour field
// read by a script.
ConsoleMethod(GuiParticleGraphCtrl, getGraphColor, const char*, 3, 3,
              "(int plotID)\nGet the color of the graph passed.\n@return Returns the color of the graph as a "
              "string of RGB values formatted as \"R G B\"")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    // No plot to read: transparent black.
    const ColorF color = self && validParticlePlot(plot) ? self->getPlot(plot).color : ColorF(0, 0, 0, 0);
    // Without a registered type the script gets an empty string. The colour is a local copy, and
    // getData reads it by address while it is still in scope.
    ConsoleBaseType* type = ConsoleBaseType::getType(TypeColorF);
    return EngineAPI::storeScriptResult(String(type ? type->getData(&color, nullptr, 0) : ""));
}

// Reads the stored lower bound of both axes in one string, for example "0 0". A refused plot ID
// gives "-1 -1" after the error line.
ConsoleMethod(GuiParticleGraphCtrl, getGraphMin, const char*, 3, 3,
              "(int plotID) Get the minimum values of the graph ranges.\n@return Returns the minimum of the "
              "range formatted as \"x-min y-min\"")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (!self || !validParticlePlot(plot))
        return particlePointText(Point2F(-1.0f, -1.0f));
    return particlePointText(self->getPlot(plot).min);
}

// The counterpart of getGraphMin for the upper bound, with the same fallback text.
ConsoleMethod(GuiParticleGraphCtrl, getGraphMax, const char*, 3, 3,
              "(int plotID) Get the maximum values of the graph ranges.\n@return Returns the maximum of the "
              "range formatted as \"x-max y-max\"")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (!self || !validParticlePlot(plot))
        return particlePointText(Point2F(-1.0f, -1.0f));
    return particlePointText(self->getPlot(plot).max);
}

// A refused call returns a literal, which lives as long as the program and needs no storing. The
// real name sits in a local buffer and must be stored before the return.
ConsoleMethod(GuiParticleGraphCtrl, getGraphName, const char*, 3, 3,
              "(int plotID) Get the name of the graph passed.\n@return Returns the name of the plot")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (!self || !validParticlePlot(plot))
        return "";
    // Holds 63 characters and the terminator; longer names are cut. The tooltip in onRender cuts
    // sooner, at 31.
    char name[64];
    std::snprintf(name, sizeof(name), "%s",
                  self->getPlot(plot).name.c_str() ? self->getPlot(plot).name.c_str() : "");
    return EngineAPI::storeScriptResult(String(name));
}

namespace
{
/// The range setters: which of min and max, which coordinates.
enum ParticleRangeEdge
{
    RangeMin,
    RangeMax
};

// Shared body of the six range setters. A null x or y leaves that coordinate as it is: with a
// minimum of (0, 0), passing x = 5 and a null y gives (5, 0). The pointers are read during the
// call and not kept, so the callers may pass addresses of locals.
void setParticleRange(SimObject* object, std::int32_t plot, ParticleRangeEdge edge, const float* x,
                      const float* y)
{
    ParticleGraph* self = particleGraphOf(object);
    if (!self || !validParticlePlot(plot))
        return;
    // A reference into the plot itself, so the assignments below change the graph directly. The
    // new bound is stored as given, without being compared with the opposite one.
    Point2F& bound = edge == RangeMin ? self->getPlot(plot).min : self->getPlot(plot).max;
    if (x)
        bound.x = *x;
    if (y)
        bound.y = *y;
}
} // namespace

// The numbers are read into locals because setParticleRange takes addresses. The object and plot
// ID are checked there, before anything is written.
ConsoleMethod(GuiParticleGraphCtrl, setGraphMin, void, 5, 5,
              "(int plotID, float minX, float minY) Set the min values of the graph of plotID.\n"
              "@param plotID The plot to modify\n@param minX,minY The minimum bound of the value range.\n"
              "@return No return value.")
{
    const float x = argv[3].getFloat();
    const float y = argv[4].getFloat();
    setParticleRange(object, particleGraphInt(argv[2]), RangeMin, &x, &y);
}

// Passes null for y, so the lower y bound keeps its value.
ConsoleMethod(GuiParticleGraphCtrl, setGraphMinX, void, 4, 4,
              "(int plotID, float minX) Set the min X value of the graph of plotID.\n"
              "@param plotID The plot to modify.\n@param minX The minimum x value.\n@return No return Value.")
{
    const float x = argv[3].getFloat();
    setParticleRange(object, particleGraphInt(argv[2]), RangeMin, &x, nullptr);
}

// Passes null for x, so the lower x bound keeps its value. The y value is argv[3] here, not
// argv[4] as in setGraphMin.
ConsoleMethod(GuiParticleGraphCtrl, setGraphMinY, void, 4, 4,
              "(int plotID, float minY) Set the min Y value of the graph of plotID."
              "@param plotID The plot to modify.\n@param minY The minimum y value.\n@return No return Value.")
{
    const float y = argv[3].getFloat();
    setParticleRange(object, particleGraphInt(argv[2]), RangeMin, nullptr, &y);
}

// Replaces both upper coordinates in one call through the same checked path as setGraphMin.
ConsoleMethod(GuiParticleGraphCtrl, setGraphMax, void, 5, 5,
              "(int plotID, float maxX, float maxY) Set the max values of the graph of plotID."
              "@param plotID The plot to modify\n@param maxX,maxY The maximum bound of the value range.\n"
              "@return No return value.")
{
    const float x = argv[3].getFloat();
    const float y = argv[4].getFloat();
    setParticleRange(object, particleGraphInt(argv[2]), RangeMax, &x, &y);
}

// Changes the upper x bound alone; the null stands for the y that is kept.
ConsoleMethod(GuiParticleGraphCtrl, setGraphMaxX, void, 4, 4,
              "(int plotID, float maxX)Set the max X value of the graph of plotID."
              "@param plotID The plot to modify.\n@param maxX The maximum x value.\n@return No return Value.")
{
    const float x = argv[3].getFloat();
    setParticleRange(object, particleGraphInt(argv[2]), RangeMax, &x, nullptr);
}

// Changes the upper y bound alone; like setGraphMinY it finds its value in argv[3].
ConsoleMethod(GuiParticleGraphCtrl, setGraphMaxY, void, 4, 4,
              "(int plotID, float maxY)Set the max Y value of the graph of plotID."
              "@param plotID The plot to modify.\n@param maxY The maximum y value.\n@return No return Value.")
{
    const float y = argv[3].getFloat();
    setParticleRange(object, particleGraphInt(argv[2]), RangeMax, nullptr, &y);
}

// Hiding touches the flag and nothing else: the points, range and name stay, and onRender passes
// over the plot until the flag is cleared.
ConsoleMethod(GuiParticleGraphCtrl, setGraphHidden, void, 4, 4,
              "(int plotID, bool isHidden)Set whether the graph number passed is hidden or not."
              "@return No return value.")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (self && validParticlePlot(plot))
        self->getPlot(plot).hidden = argv[3].getBool();
}

// This and the four switches after it take no plot ID. They are settings of the whole control, so
// the value is argv[2] and the object test is the one check.
ConsoleMethod(GuiParticleGraphCtrl, setAutoGraphMax, void, 3, 3,
              "(bool autoMax) Set whether the max will automatically be set when adding points "
              "(ie if you add a value over the current max, the max is increased to that value).\n"
              "@return No return value.")
{
    if (ParticleGraph* self = particleGraphOf(object))
        self->setAutoGraphMax(argv[2].getBool());
}

// Passes the switch on to the graph; no points are touched by the script method itself.
ConsoleMethod(GuiParticleGraphCtrl, setAutoRemove, void, 3, 3,
              "(bool autoRemove) Set whether or not a point should be deleted when you drag another one over "
              "it.@return No return value.")
{
    if (ParticleGraph* self = particleGraphOf(object))
        self->setAutoRemove(argv[2].getBool());
}

// When on, onRender labels the points of all the plots it draws; when off, just the last selected
// point of the selected plot.
ConsoleMethod(GuiParticleGraphCtrl, setRenderAll, void, 3, 3,
              "(bool renderAll)Set whether or not a position should be rendered on every point or just the "
              "last selected.@return No return value.")
{
    if (ParticleGraph* self = particleGraphOf(object))
        self->setRenderAll(argv[2].getBool());
}

ConsoleMethod(GuiParticleGraphCtrl, setPointXMovementClamped, void, 3, 3,
              "(bool clamped)Set whether the x position of the selected graph point should be clamped"
              "@return No return value.")
{
    if (ParticleGraph* self = particleGraphOf(object))
        self->setPointXMovementClamped(argv[2].getBool());
}

// The switch alone does not bring up a tooltip: onRender also wants the mouse over a point, a
// valid hovered plot and a name that is not empty.
ConsoleMethod(GuiParticleGraphCtrl, setRenderGraphTooltip, void, 3, 3,
              "(bool renderGraphTooltip)Set whether or not to render the graph tooltip."
              "@return No return value.")
{
    if (ParticleGraph* self = particleGraphOf(object))
        self->setRenderGraphTooltip(argv[2].getBool());
}

// The name set here is what getGraphName reports and what the hover tooltip shows, each cutting it
// to its own buffer size.
ConsoleMethod(GuiParticleGraphCtrl, setGraphName, void, 4, 4,
              "(int plotID, string graphName) Set the name of the given plot.\n"
              "@param plotID The plot to modify.\n@param graphName The name to set on the plot.\n"
              "@return No return value.")
{
    ParticleGraph* self = particleGraphOf(object);
    const std::int32_t plot = particleGraphInt(argv[2]);
    if (self && validParticlePlot(plot))
        self->setGraphName(plot, argv[3].getText());
}

// Needs no plot ID, as a graph has one selected point and not one per plot.
ConsoleMethod(GuiParticleGraphCtrl, resetSelectedPoint, void, 2, 2,
              "()This will reset the currently selected point to nothing.@return No return value.")
{
    if (ParticleGraph* self = particleGraphOf(object))
        self->resetSelectedPoint();
}
