// A GUI of 2,000 opaque controls (a 50 x 40 grid of 20 x 18 rectangles):
// - frames: GuiCanvas::renderFrame through the Direct3D 9 layer on OpenGL
//   (the draw helper batching the controls' fills; "draws" counts a frame's)
//   against SDL's renderer drawing the same rectangles with
//   SDL_RenderGeometry, both presenting through SDL's offscreen video on the
//   same OpenGL driver (llvmpipe on a headless machine);
// - hit testing: GuiControl::findHitControl for one mouse position against
//   a loop over the same rectangles topmost first with SDL_PointInRect.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/runtime/consoleEval.h"
#include "console/runtime/consoleInit.h"
#include "console/runtime/consoleVariables.h"
#include "console/sim/sim.h"
#include "gfx/gfxDevice.h"
#include "gfx/gfxInit.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"

namespace
{
constexpr int kColumns = 50;
constexpr int kRows = 40;
constexpr int kCellWidth = 20;
constexpr int kCellHeight = 18;
constexpr int kWidth = kColumns * kCellWidth; // 1000
constexpr int kHeight = kRows * kCellHeight;  // 720

/// Control i's rectangle: one pixel of gap around each, so that the
/// parent shows between them.
SDL_Rect cellRect(int i)
{
    return SDL_Rect{(i % kColumns) * kCellWidth + 1, (i / kColumns) * kCellHeight + 1, kCellWidth - 2,
                    kCellHeight - 2};
}

SDL_Color cellColor(int i)
{
    return SDL_Color{static_cast<Uint8>(i * 7), static_cast<Uint8>(i * 13), static_cast<Uint8>(i * 29), 255};
}

/// The mouse path: points spread over the GUI, on and between the controls.
std::vector<SDL_Point> mousePath()
{
    std::vector<SDL_Point> points;
    for (int i = 0; i < 1024; ++i)
        points.push_back(SDL_Point{(i * 379) % kWidth, (i * 211) % kHeight});
    return points;
}

/// The console, the simulation and a content control holding the grid; with
/// a canvas when withCanvas is set (which makes the device and the window).
class GuiScene
{
public:
    explicit GuiScene(bool withCanvas)
    {
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::Video::displayDevice", "D3D9");
        Con::setVariable("$pref::Video::mode", "1000 720 false 32 60 0");
        std::string script =
            "new SimGroup(GuiGroup);"
            "new GuiControlProfile(GuiDefaultProfile) { opaque = true; border = 0; modal = true; "
            "fillColor = \"40 40 40\"; };"
            "new GuiControlProfile(GuiTooltipProfile);";
        for (int i = 0; i < 8; ++i)
        {
            const SDL_Color c = cellColor(i);
            script += "new GuiControlProfile(BenchCell" + std::to_string(i) +
                      ") { opaque = true; border = 0; " + "modal = true; fillColor = \"" +
                      std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + "\"; };";
        }
        script += "new GuiControl(BenchContent) { extent = \"1000 720\"; };";
        Con::evaluateText(script.c_str());
        mContent = dynamic_cast<GuiControl*>(Sim::lookupObject("BenchContent"));
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            const SDL_Rect r = cellRect(i);
            const std::string cell = "BenchContent.add(new GuiControl() { profile = BenchCell" +
                                     std::to_string(i % 8) + "; position = \"" + std::to_string(r.x) + " " +
                                     std::to_string(r.y) + "\"; extent = \"" + std::to_string(r.w) + " " +
                                     std::to_string(r.h) + "\"; });";
            Con::evaluateText(cell.c_str());
        }
        if (withCanvas)
        {
            Con::evaluateText("new GuiCanvas(Canvas); Canvas.setContent(BenchContent);");
            mCanvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
        }
        else
        {
            mContent->awaken();
        }
    }
    ~GuiScene()
    {
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
    GuiScene(const GuiScene&) = delete;
    GuiScene& operator=(const GuiScene&) = delete;

    GuiControl* mContent = nullptr;
    GuiCanvas* mCanvas = nullptr;
};

void GuiCanvasFramesD3D9OnOpenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GuiScene scene(true);
    if (!scene.mCanvas || !scene.mCanvas->getPlatformWindow() || !GFXDevice::get())
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    scene.mCanvas->renderFrame(false);
    for (auto _ : state)
        scene.mCanvas->renderFrame(false);
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The draw helper batches the controls' fills: the draws of the last frame.
    state.counters["draws"] = static_cast<double>(GFXDevice::get()->getDeviceStatistics().drawCalls);
}

void SdlRenderGeometryFrames(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        state.SkipWithError("no SDL video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer)
    {
        state.SkipWithError("no SDL renderer");
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
        return;
    }
    // The parent's fill, then every control's, as two triangles each.
    std::vector<SDL_Vertex> vertices;
    const auto quad = [&vertices](float x, float y, float w, float h, SDL_Color c)
    {
        const SDL_Vertex a{{x, y}, c, {0, 0}}, b{{x + w, y}, c, {0, 0}}, d{{x, y + h}, c, {0, 0}},
            e{{x + w, y + h}, c, {0, 0}};
        vertices.insert(vertices.end(), {a, b, d, b, e, d});
    };
    quad(0, 0, kWidth, kHeight, SDL_Color{40, 40, 40, 255});
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        const SDL_Rect r = cellRect(i);
        quad(float(r.x), float(r.y), float(r.w), float(r.h), cellColor(i % 8));
    }
    for (auto _ : state)
    {
        SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()), nullptr, 0);
        SDL_RenderPresent(renderer);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

void GuiFindHitControl(benchmark::State& state)
{
    GuiScene scene(false);
    const std::vector<SDL_Point> path = mousePath();
    std::size_t next = 0;
    for (auto _ : state)
    {
        const SDL_Point& p = path[next++ & (path.size() - 1)];
        benchmark::DoNotOptimize(scene.mContent->findHitControl(Point2I(p.x, p.y)));
    }
    state.SetItemsProcessed(state.iterations());
}

void SdlPointInRectLoop(benchmark::State& state)
{
    std::vector<SDL_Rect> rects;
    for (int i = 0; i < kColumns * kRows; ++i)
        rects.push_back(cellRect(i));
    const std::vector<SDL_Point> path = mousePath();
    std::size_t next = 0;
    for (auto _ : state)
    {
        const SDL_Point& p = path[next++ & (path.size() - 1)];
        int hit = -1;
        // The last drawn is on top.
        for (int i = static_cast<int>(rects.size()) - 1; i >= 0; --i)
            if (SDL_PointInRect(&p, &rects[static_cast<std::size_t>(i)]))
            {
                hit = i;
                break;
            }
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(GuiCanvasFramesD3D9OnOpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(SdlRenderGeometryFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(GuiFindHitControl);
BENCHMARK(SdlPointInRectLoop);

BENCHMARK_MAIN();
