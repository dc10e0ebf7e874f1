// The inspector over a class of 400 fields with 20 targets: building the
// groups and rows, laying every row out again for one divider drag step,
// and drawing one frame of the canvas on the recording device. Beside it
// Dear ImGui builds and draws the same 400 label-and-input rows in a frame.
// Two more runs show the inspection's cost growing with the targets and
// with the fields, each at a quarter and at the full count.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "console/engine/consoleTypes.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/sim/sim.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorGroup.h"
#include "support/gfxRecordingDevice.h"

namespace
{
constexpr int kFieldCount = 400;
constexpr int kTargetCount = 20;
// Must divide both field counts exactly: 400 gives 40 fields a group and 100 gives 10. A remainder
// would leave fields unregistered.
constexpr int kGroupCount = 10;

// A class of fieldCount F32 fields in kGroupCount groups.
template <int fieldCount>
class InspectorBenchRows : public SimObject
{
public:
    // Each field count is a class of its own and needs its own definition of this, given as
    // specialisations further down. Another size needs another definition.
    static ConcreteClassRep<InspectorBenchRows> sClassRep;
    AbstractClassRep* getClassRep() const override { return &sClassRep; }
    static void registerFields()
    {
        constexpr int perGroup = fieldCount / kGroupCount;
        for (int g = 0; g < kGroupCount; ++g)
        {
            const std::string group = "Group" + std::to_string(g);
            // The interned copy outlives the local string, and the same pointer opens and closes
            // the group.
            const char* groupName = StringTable::get().insert(group.c_str()).c_str();
            beginFieldGroup(groupName);
            for (int f = 0; f < perGroup; ++f)
            {
                // Numbers run on across groups: group 3, field 5 is index 125, named "value125"
                // and placed 500 bytes into mValues.
                const int index = g * perGroup + f;
                const std::string field = "value" + std::to_string(index);
                addTypedField(StringTable::get().insert(field.c_str()).c_str(), TypeF32,
                              fieldOffset(&InspectorBenchRows::mValues) +
                                  index * static_cast<std::int32_t>(sizeof(float)));
            }
            endFieldGroup(groupName);
        }
        // Adds the base class's own fields after the benchmark's, so the class has more than
        // fieldCount fields.
        SimObject::registerFields();
    }
    float mValues[fieldCount] = {};
};
using InspectorBenchObject = InspectorBenchRows<kFieldCount>;
using InspectorBenchQuarter = InspectorBenchRows<kFieldCount / 4>;

class BenchCanvas : public GuiCanvas
{
public:
    // A fixed size, equal to the extent set on the canvas and to the display size given to Dear
    // ImGui.
    Point2I getWindowClientExtent() const override { return Point2I(1024, 768); }
};

struct InspectorScene
{
    // The order matters: the script engine and the simulation come up before any script text runs
    // or object is registered, and the profiles exist before the controls are created.
    InspectorScene()
    {
        Con::initScriptEngine();
        Sim::init();
        device = new test::GFXRecordingDevice;
        Con::evaluateText("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                          "new GuiControlProfile(GuiTooltipProfile);");
        canvas = new BenchCanvas;
        (void)canvas->addToSim("Canvas");
        canvas->setExtent(Point2I(1024, 768));
        inspector = new GuiInspector;
        (void)inspector->addToSim();
        inspector->setExtent(Point2I(400, 700));
        canvas->setContent(inspector);
        // Both sets of targets are made here, so no benchmark times their creation.
        for (int i = 0; i < kTargetCount; ++i)
        {
            targets[i] = new InspectorBenchObject;
            (void)targets[i]->addToSim();
            quarterTargets[i] = new InspectorBenchQuarter;
            (void)quarterTargets[i]->addToSim();
        }
    }
    void inspectAll() { inspect(targets, kTargetCount); }
    // Replaces whatever was inspected before. Without the clear, targets would pile up from one
    // pass to the next.
    void inspect(SimObject* const* objects, int count)
    {
        inspector->clearTargets();
        // The second argument is true for the last object alone, index 19 of 20. A count of 0
        // leaves the inspector cleared.
        for (int i = 0; i < count; ++i)
            inspector->addTarget(objects[i], i + 1 == count);
    }

    test::GFXRecordingDevice* device = nullptr;
    BenchCanvas* canvas = nullptr;
    GuiInspector* inspector = nullptr;
    // Held as base pointers so that inspect() takes either class.
    SimObject* targets[kTargetCount] = {};
    SimObject* quarterTargets[kTargetCount] = {};
};

// One scene serves all the inspector benchmarks and is built by the first to run, before its timed
// loop. The inspector keeps the targets of the previous benchmark, so one that needs the full set
// must inspect it first.
InspectorScene& scene()
{
    static InspectorScene s;
    return s;
}

// Sums the fields over the groups. Reported with each inspector timing, it shows how many rows the
// time was spent on.
std::int32_t rowCount(GuiInspector* inspector)
{
    std::int32_t rows = 0;
    for (GuiInspectorGroup* group : inspector->getGroups())
        rows += static_cast<std::int32_t>(group->getFields().size());
    return rows;
}
} // namespace

template <>
ConcreteClassRep<InspectorBenchObject> InspectorBenchObject::sClassRep("InspectorBenchObject",
                                                                       "TypeInspectorBenchObject",
                                                                       &SimObject::sClassRep);
template <>
ConcreteClassRep<InspectorBenchQuarter> InspectorBenchQuarter::sClassRep("InspectorBenchQuarter",
                                                                         "TypeInspectorBenchQuarter",
                                                                         &SimObject::sClassRep);

namespace
{
void BM_InspectorInspectTargets(benchmark::State& state)
{
    InspectorScene& s = scene();
    for (auto _ : state)
        s.inspectAll();
    // Counted after the loop, so it describes the last inspection and adds nothing to the time.
    state.counters["rows"] = double(rowCount(s.inspector));
}
BENCHMARK(BM_InspectorInspectTargets)->Unit(benchmark::kMillisecond);

// Cost against the number of objects inspected: 5 and 20 targets of the 400-field class.
void BM_InspectorInspectTargetCount(benchmark::State& state)
{
    InspectorScene& s = scene();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
        s.inspect(s.targets, count);
    state.counters["rows"] = double(rowCount(s.inspector));
}
BENCHMARK(BM_InspectorInspectTargetCount)
    ->Arg(kTargetCount / 4)
    ->Arg(kTargetCount)
    ->Unit(benchmark::kMillisecond);

// Cost against the number of fields: 20 targets of a 100- and of the 400-field class.
void BM_InspectorInspectFieldCount(benchmark::State& state)
{
    InspectorScene& s = scene();
    // The argument is a field count, 100 or 400; anything but 400 selects the smaller class. The
    // number of targets stays at 20, so the fields alone vary.
    SimObject* const* objects = state.range(0) == kFieldCount ? s.targets : s.quarterTargets;
    for (auto _ : state)
        s.inspect(objects, kTargetCount);
    state.counters["rows"] = double(rowCount(s.inspector));
}
BENCHMARK(BM_InspectorInspectFieldCount)
    ->Arg(kFieldCount / 4)
    ->Arg(kFieldCount)
    ->Unit(benchmark::kMillisecond);

void BM_InspectorDividerStep(benchmark::State& state)
{
    InspectorScene& s = scene();
    // Builds the rows before the clock starts, whatever an earlier benchmark left behind, so the
    // loop times the layout alone.
    s.inspectAll();
    for (auto _ : state)
        s.inspector->updateFieldRects();
    state.counters["rows"] = double(rowCount(s.inspector));
}
BENCHMARK(BM_InspectorDividerStep)->Unit(benchmark::kMicrosecond);

void BM_InspectorFrame(benchmark::State& state)
{
    InspectorScene& s = scene();
    s.inspectAll();
    // Calls the inspector directly and not through the canvas, with the whole 1024 x 768 area as
    // the clip rectangle.
    for (auto _ : state)
        s.inspector->onRender(Point2I(0, 0), RectI(0, 0, 1024, 768));
    state.counters["rows"] = double(rowCount(s.inspector));
}
BENCHMARK(BM_InspectorFrame)->Unit(benchmark::kMicrosecond);

void BM_ImGuiRowsFrame(benchmark::State& state)
{
    // The library may call this function several times while it settles on an iteration count, so
    // each call creates its own context and destroys it at the end.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1024.0f, 768.0f);
    io.IniFilename = nullptr; // no settings file left in the working folder
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // Called for its side effect: it builds the font atlas, which NewFrame needs and which a
    // renderer would otherwise request. The pixels themselves go unused.
    io.Fonts->GetTexDataAsAlpha8(&pixels, &width, &height);
    // InputText edits its buffer in place, so each row has one of its own that lasts from frame to
    // frame.
    static char values[kFieldCount][32];
    for (int i = 0; i < kFieldCount; ++i)
        std::snprintf(values[i], sizeof values[i], "%d", i);
    std::int32_t vertices = 0;
    for (auto _ : state)
    {
        // Dear ImGui needs a positive time step; a fixed one keeps the frames alike.
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        // The same 400 x 700 as the inspector, so both lay their rows out in an equal area.
        ImGui::SetNextWindowSize(ImVec2(400.0f, 700.0f));
        ImGui::Begin("Inspector");
        for (int i = 0; i < kFieldCount; ++i)
        {
            // The inputs all share the label "##v", whose text is hidden, so the row number is
            // what keeps their IDs apart.
            ImGui::PushID(i);
            ImGui::TextUnformatted("value");
            // Puts the input halfway across the 400-wide window.
            ImGui::SameLine(200.0f);
            ImGui::InputText("##v", values[i], sizeof values[i]);
            ImGui::PopID();
        }
        ImGui::End();
        ImGui::Render();
        // The draw data is valid once Render has run. Rows scrolled out of the window are clipped,
        // so the count reflects the visible ones and not all 400.
        vertices = ImGui::GetDrawData()->TotalVtxCount;
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiRowsFrame)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
