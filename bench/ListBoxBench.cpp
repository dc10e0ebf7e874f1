// A list box of 100,000 text rows inside a 400 x 300 scroll control,
// DejaVu Sans at 14: filling it (the widest text kept as rows come) and
// drawing one frame, against GTK 3 filling a GtkListStore shown in a
// GtkTreeView inside a scrolled window and drawing it once. GTK needs a
// display: run under xvfb-run; without one its side is skipped.
#include <benchmark/benchmark.h>

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/Null/gfxNullDevice.h"
#include "gfx/gFont.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "gui/controls/guiScrollCtrl.h"

namespace
{
constexpr int kRows = 100000;

// Both sides fill from this one list, built on the first call and ahead of either timed loop. Row
// 5 reads "Supply crate 5 of the northern depot, shelf 35"; the shelf numbers start over at row
// 1000, where 7000 % 1000 is 0.
const std::vector<std::string>& rowTexts()
{
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i)
            out.push_back("Supply crate " + std::to_string(i) + " of the northern depot, shelf " +
                          std::to_string(i * 7 % 1000));
        return out;
    }();
    return texts;
}

// The script engine and an awake scroll control holding the list box.
class ListScene
{
public:
    ListScene()
    {
        // The console and the simulation come up before any script runs, because the script below
        // creates simulation objects.
        Con::initConsole();
        Sim::init();
        // Set before refreshPreferences and before any control exists that could ask for a font.
        Con::setVariable("$pref::GUI::disableFontCache", "1");
        GFont::refreshPreferences();
        // The statements run in order, so the profiles exist by the time the controls are created.
        // The list box is nested in the scroll control and becomes its child.
        Con::evaluateText(
            "new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
            "new GuiControlProfile(GuiTooltipProfile);"
            "new GuiScrollCtrl(BenchListScroll) { extent = \"400 300\"; hScrollBar = \"dynamic\";"
            "  new GuiListBoxCtrl(BenchList) { fitParentWidth = false; }; };");
        // A missing object or one of another type gives null here. The pointer then stays null for
        // the benchmark to test, and awaken is not called.
        scroll = dynamic_cast<GuiScrollCtrl*>(Sim::lookupObject("BenchListScroll"));
        list = dynamic_cast<GuiListBoxCtrl*>(Sim::lookupObject("BenchList"));
        if (scroll)
            scroll->awaken();
    }
    // Runs before the members are destroyed, so the device still exists while the simulation and
    // the script engine shut down.
    ~ListScene()
    {
        Sim::shutdown();
        Con::shutdown();
        Con::shutdownScriptEngine();
    }
    // A copy would shut the global console and simulation down a second time.
    ListScene(const ListScene&) = delete;
    ListScene& operator=(const ListScene&) = delete;

    // As a member it is constructed before the constructor's body, so a device is present when the
    // fonts and controls are set up.
    GFXNullDevice device;
    // Both pointers are borrowed: the scene looks the objects up by name and never deletes them.
    GuiScrollCtrl* scroll = nullptr;
    GuiListBoxCtrl* list = nullptr;
};

void ListBoxFillAndDraw(benchmark::State& state)
{
    ListScene scene;
    if (!scene.scroll || !scene.list)
    {
        state.SkipWithError("no list box");
        return;
    }
    const std::vector<std::string>& texts = rowTexts();
    const RectI screen(0, 0, 400, 300);
    for (auto _ : state)
    {
        // Emptying the list of the previous iteration's rows is kept out of the measurement.
        state.PauseTiming();
        scene.list->clearItems();
        state.ResumeTiming();
        // Inserting at the current count appends, which keeps the rows in the order of the texts.
        for (const std::string& text : texts)
            (void)scene.list->insertItem(scene.list->getItemCount(), text.c_str());
        // The pre-render step comes before the draw, and both are part of the measured time.
        scene.scroll->runBeforeRender();
        scene.scroll->onRender(Point2I(0, 0), screen);
    }
    // The list is cleared at the start of an iteration and not at its end, so the last fill is
    // still there to be counted.
    if (scene.list->getItemCount() != kRows)
        state.SkipWithError("rows missing");
    state.SetItemsProcessed(state.iterations() * kRows);
}

void GtkTreeViewFillAndDraw(benchmark::State& state)
{
    // Unlike gtk_init, this returns false when no display can be opened instead of ending the
    // process.
    if (!gtk_init_check(nullptr, nullptr))
    {
        state.SkipWithError("no display for GTK (run under xvfb-run)");
        return;
    }
    const std::vector<std::string>& texts = rowTexts();
    GtkWidget* window = gtk_offscreen_window_new();
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    GtkWidget* view = gtk_tree_view_new();
    gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    // The "px" suffix sets the size in pixels; a bare 14 would be taken as points.
    g_object_set(renderer, "font", "DejaVu Sans 14px", nullptr);
    // Binds the renderer's text to column 0 of the model. The -1 appends the column to the view.
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "Item", renderer, "text", 0,
                                                nullptr);
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
    gtk_widget_show_all(window);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
    cairo_t* cairo = cairo_create(surface);
    for (auto _ : state)
    {
        GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
        GtkTreeIter iter;
        // The first -1 below appends the row and the last one ends the list of column and value
        // pairs. Setting the value along with the insertion avoids a separate change signal for
        // each row.
        for (const std::string& text : texts)
            gtk_list_store_insert_with_values(store, &iter, -1, 0, text.c_str(), -1);
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
        // The view took its own reference in set_model, so dropping this one leaves the view as
        // the owner.
        g_object_unref(store);
        // Lets the layout work that GTK has queued run before the draw, and inside the timed part.
        while (gtk_events_pending())
            gtk_main_iteration();
        gtk_widget_draw(window, cairo);
        state.PauseTiming();
        // Detaching the model releases the store's last reference, so freeing the 100,000 rows
        // falls in the paused section.
        gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
        while (gtk_events_pending())
            gtk_main_iteration();
        state.ResumeTiming();
    }
    cairo_destroy(cairo);
    cairo_surface_destroy(surface);
    // Destroying the window also destroys the scrolled window and the tree view inside it.
    gtk_widget_destroy(window);
    state.SetItemsProcessed(state.iterations() * kRows);
}
} // namespace

BENCHMARK(ListBoxFillAndDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(GtkTreeViewFillAndDraw)->Unit(benchmark::kMillisecond);

// The engine's font system finalises fontconfig at exit while GTK's Pango
// still holds fontconfig caches, which fontconfig answers with an abort:
// the process leaves without running the static destructors.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // _Exit does not flush stdio buffers, so pending output would be lost without this call.
    std::fflush(nullptr);
    std::_Exit(0);
}
