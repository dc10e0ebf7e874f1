// A GUI of 2,000 opaque controls (a 50 x 40 grid of 20 x 18 rectangles):
// - frames: GuiCanvas::renderFrame through the Direct3D 9 layer on OpenGL
//   (the draw helper batching the controls' fills; "draws" counts a frame's)
//   against SDL's renderer drawing the same rectangles with
//   SDL_RenderGeometry, both presenting through SDL's offscreen video on the
//   same OpenGL driver (llvmpipe on a headless machine);
// - hit testing: GuiControl::findHitControl for one mouse position against
//   a loop over the same rectangles topmost first with SDL_PointInRect;
// - a screen of 2,000 stock controls, 1,000 labelled GuiButtonCtrls framed
//   by nine-piece bitmap art and 1,000 GuiCheckBoxCtrls, by renderFrame
//   against SDL's renderer drawing the same pieces and the same labels
//   (DejaVu Sans glyphs from SDL2_ttf in a texture) with SDL_RenderGeometry,
//   building its vertices every frame as the canvas does; /0 batches them
//   by texture, /1 draws them control by control as the canvas does.
#include "shim/sdlHeaders.h"
#include <SDL2/SDL_ttf.h>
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
#include "benchFont.h"
#include "sdlGlyphAtlas.h"
#include "gfx/bitmap/gBitmap.h"
#include "gfx/gfxTextureProfile.h"
#include "gui/buttons/guiButtonCtrl.h"
#include "gui/buttons/guiCheckBoxCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiControl.h"
#include "gui/core/guiControlProfile.h"

namespace
{
// 50 * 40 gives the 2,000 controls, and the cell sizes give the 1000 x 720 window. The scripts
// below repeat that size as text in the video mode and in the extents, so a change here has to be
// made there too.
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
    // Control 51 is in column 1 of row 1, so its rectangle starts at (21, 19) and measures 18 x
    // 16. Both the console controls and the SDL rectangles come from here, which keeps the two
    // sides alike.
    return SDL_Rect{(i % kColumns) * kCellWidth + 1, (i / kColumns) * kCellHeight + 1, kCellWidth - 2,
                    kCellHeight - 2};
}

SDL_Color cellColor(int i)
{
    // Callers pass 0 to 7, which gives eight colours. The largest product is 7 * 29 = 203, so none
    // of them wraps in a byte.
    return SDL_Color{static_cast<Uint8>(i * 7), static_cast<Uint8>(i * 13), static_cast<Uint8>(i * 29), 255};
}

/// The mouse path: points spread over the GUI, on and between the controls.
std::vector<SDL_Point> mousePath()
{
    // The path starts (0, 0), (379, 211), (758, 422), (137, 633). The pair of steps repeats only
    // after 18,000 points, so all 1,024 differ. The count must stay a power of two, because the
    // readers wrap their index with a mask.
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
        // The script engine comes first, because the simulation and the scripts below depend on
        // it. The display variables are set before the canvas is created, since that is what makes
        // the device and the window.
        Con::initScriptEngine();
        Sim::init();
        Con::setVariable("$pref::Video::displayDevice", "D3D9");
        Con::setVariable("$pref::Video::mode", "1000 720 false 32 60 0");
        std::string script =
            "new SimGroup(GuiGroup);"
            "new GuiControlProfile(GuiDefaultProfile) { opaque = true; border = 0; modal = true; "
            "fillColor = \"40 40 40\"; };"
            "new GuiControlProfile(GuiTooltipProfile);";
        // The fill colour belongs to the profile, not to the control, so eight colours take eight
        // profiles. They have to exist before the controls that name them.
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
            // Controls are added in index order, the same order in which the SDL side lists its
            // rectangles, and control i takes profile i % 8.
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
            // Without a canvas the content is woken directly, so hit testing needs no window and
            // no graphics device.
            mContent->awaken();
        }
    }
    ~GuiScene()
    {
        // Runs the setup backwards: the simulation with its controls and canvas goes before the
        // device they draw with, and the script engine goes last.
        Sim::shutdown();
        GFXDevice::destroyDevice();
        GFXInit::cleanup();
        Con::shutdownScriptEngine();
    }
    GuiScene(const GuiScene&) = delete;
    GuiScene& operator=(const GuiScene&) = delete;

    // Both point to objects looked up in the simulation, and this class does not delete them
    // itself. mCanvas stays null when no canvas was asked for.
    GuiControl* mContent = nullptr;
    GuiCanvas* mCanvas = nullptr;
};

void GuiCanvasFramesD3D9OnOpenGL(benchmark::State& state)
{
    // Has to be set before the scene is built, because SDL reads the variable when its video
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GuiScene scene(true);
    if (!scene.mCanvas || !scene.mCanvas->getPlatformWindow() || !GFXDevice::get())
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
        return;
    }
    // One frame before the loop keeps first-frame work, such as creating resources, out of the
    // measured time.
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
    // SDL consults the hint when the renderer is created, so it has to be set by then to get the
    // same OpenGL driver as the canvas.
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
    // Two triangles, a b d and b e d, share the diagonal from b to d. Six vertices are written per
    // rectangle because the draw uses no index list.
    const auto quad = [&vertices](float x, float y, float w, float h, SDL_Color c)
    {
        const SDL_Vertex a{{x, y}, c, {0, 0}}, b{{x + w, y}, c, {0, 0}}, d{{x, y + h}, c, {0, 0}},
            e{{x + w, y + h}, c, {0, 0}};
        vertices.insert(vertices.end(), {a, b, d, b, e, d});
    };
    // The parent goes in first, as later triangles cover earlier ones. The list ends up with 2,001
    // * 6 = 12,006 vertices and is built once, outside the measured loop.
    quad(0, 0, kWidth, kHeight, SDL_Color{40, 40, 40, 255});
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        const SDL_Rect r = cellRect(i);
        quad(float(r.x), float(r.y), float(r.w), float(r.h), cellColor(i % 8));
    }
    for (auto _ : state)
    {
        // The parent's quad covers the whole window, so this magenta is overdrawn; the clear is
        // there as part of the cost of a frame.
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
        // The mask with 1,023 wraps the index without a division, which works because the path
        // holds 1,024 points.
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
        // -1 stands for a point in the gaps. The rectangles do not overlap, so at most one matches
        // and the break only saves time: a point in rectangle 0 or in a gap still costs all 2,000
        // tests.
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

// ---- A screen of buttons and check boxes ------------------------------------------

constexpr int kButtonColumns = 40;
// 40 * 50 gives 2,000 cells again. They fill the full width of 1,000 pixels but only 700 of the
// 720 rows.
constexpr int kButtonRows = 50;
constexpr int kButtonCellWidth = 25;
constexpr int kButtonCellHeight = 14;
constexpr int kPiece = 4;    // the nine-piece art's pieces are 4 x 4
constexpr int kBoxPiece = 8; // the check box pieces are 8 x 8
constexpr std::uint32_t kLabelSize = 10;
const char* const kButtonLabel = "OK";
const char* const kCheckLabel = "x";

/// Cell i of the screen: even cells hold a button, odd ones a check box.
SDL_Rect buttonCell(int i)
{
    // Leaves one pixel free at the right and bottom, so cell 41 is 24 x 13 at (25, 14). As a row
    // holds an even number of cells, odd and even form whole columns of check boxes and buttons.
    return SDL_Rect{(i % kButtonColumns) * kButtonCellWidth, (i / kButtonColumns) * kButtonCellHeight,
                    kButtonCellWidth - 1, kButtonCellHeight - 1};
}

/// Pieces of `size`, `perBand` to a band under a separator row, each
/// followed by a separator column; piece k is shaded by k.
struct PieceArt
{
    // rgba holds four bytes a pixel in rows with no padding, and pieces holds the rectangles in
    // that image, separators left out.
    int width, height;
    std::vector<SDL_Rect> pieces;
    std::vector<Uint8> rgba;
};

PieceArt pieceArt(int count, int perBand, int size)
{
    PieceArt art;
    // Rounds up, so a partly filled band still gets its row: 36 pieces at 9 to a band make 4 bands
    // and a 45 x 20 image, and 6 at 6 make one band and a 54 x 9 image.
    const int bands = (count + perBand - 1) / perBand;
    art.width = perBand * (size + 1);
    art.height = bands * (size + 1);
    art.rgba.assign(std::size_t(art.width) * art.height * 4, 0);
    for (std::size_t i = 0; i < art.rgba.size(); i += 4)
        art.rgba[i] = art.rgba[i + 2] = art.rgba[i + 3] = 255; // the magenta separator
    for (int k = 0; k < count; ++k)
    {
        // The + 1 steps over the separator row on top of the band, while the separator column
        // follows the piece and needs no offset. Piece 10 of the nine-piece art, in column 1 of
        // band 1, starts at (5, 6).
        const SDL_Rect r{(k % perBand) * (size + 1), (k / perBand) * (size + 1) + 1, size, size};
        art.pieces.push_back(r);
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
            {
                Uint8* px = &art.rgba[(std::size_t(y) * art.width + x) * 4];
                // The shades fit a byte for the counts used here: piece 35 gets 215, 195 and 90.
                // Past piece 43 the first channel would wrap.
                px[0] = Uint8(40 + k * 5);
                px[1] = Uint8(90 + k * 3);
                px[2] = Uint8(160 - k * 2);
                px[3] = 255;
            }
    }
    return art;
}

GBitmap* artBitmap(const PieceArt& art)
{
    // The format's channel order matches the bytes in rgba, so the canvas and the SDL side show
    // the same art.
    auto* bitmap = new GBitmap(std::uint32_t(art.width), std::uint32_t(art.height), false, GFXFormatR8G8B8A8);
    for (int y = 0; y < art.height; ++y)
        for (int x = 0; x < art.width; ++x)
        {
            const Uint8* px = &art.rgba[(std::size_t(y) * art.width + x) * 4];
            (void)bitmap->setPixel(std::uint32_t(x), std::uint32_t(y), ColorI(px[0], px[1], px[2], px[3]));
        }
    return bitmap;
}

// Bitmap arrays are cut from the kept pixels.
GFXTexProfile gBenchArtProfile("BenchArtProfile", GFXTexProfile::DiffuseMap,
                               GFXTexProfile::KeepSize | GFXTexProfile::Static | GFXTexProfile::KeepBitmap);

void GuiButtonScreenD3D9OnOpenGL(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Con::initScriptEngine();
    Sim::init();
    Con::setVariable("$pref::Video::displayDevice", "D3D9");
    Con::setVariable("$pref::Video::mode", "1000 720 false 32 60 0");
    // The font code has to be told to read its preferences again after the variable changes. The
    // end of this function clears the variable and refreshes once more, so later benchmarks are
    // not affected.
    Con::setVariable("$pref::GUI::disableFontCache", "1");
    GFont::refreshPreferences();
    const std::string font = std::string("fontType = \"") + bench::kFaceName +
                             "\"; fontSize = " + std::to_string(kLabelSize) + ";";
    // Profiles come before the canvas and the controls that use them. Their bitmap is not a file
    // name here: the texture is supplied from code further down.
    Con::evaluateText(("new SimGroup(GuiGroup);"
                       "new GuiControlProfile(GuiDefaultProfile) { opaque = true; border = 0; modal = true;"
                       "  fillColor = \"40 40 40\"; };"
                       "new GuiControlProfile(GuiTooltipProfile);"
                       "new GuiControlProfile(BenchButtonProfile) { bitmap = \"texhandle\"; justify = \"center\"; "
                       "fontColor = \"255 255 255\"; " + font + " };"
                       "new GuiControlProfile(BenchCheckProfile) { bitmap = \"texhandle\"; fontColor = \"255 255 255\"; " +
                       font + " };"
                       "new GuiCanvas(Canvas);")
                          .c_str());
    auto* canvas = dynamic_cast<GuiCanvas*>(Sim::lookupObject("Canvas"));
    // Does not return on failure, so that the teardown at the end runs on both paths.
    if (!canvas || !canvas->getPlatformWindow() || !GFXDevice::get())
    {
        state.SkipWithError("no Direct3D 9 device on OpenGL");
    }
    else
    {
        // The texture has to be in place before constructBitmapArray, which cuts the pieces out of
        // its kept bitmap along the separators. Its result is reported in the "pieces" counter.
        const auto giveArt = [](const char* name, const PieceArt& art)
        {
            auto* profile = dynamic_cast<GuiControlProfile*>(Sim::lookupObject(name));
            profile->mTextureObject = GFXTexHandle(artBitmap(art), &gBenchArtProfile, "bench art");
            return profile->constructBitmapArray();
        };
        const int ninePieces = giveArt("BenchButtonProfile", pieceArt(36, 9, kPiece));
        const int boxPieces = giveArt("BenchCheckProfile", pieceArt(6, 6, kBoxPiece));
        // The whole screen is one nested object in a single script, set as the canvas's content
        // only when complete.
        std::string script = "new GuiControl(BenchScreen) { extent = \"1000 720\";";
        for (int i = 0; i < kButtonColumns * kButtonRows; ++i)
        {
            const SDL_Rect r = buttonCell(i);
            const std::string place = "position = \"" + std::to_string(r.x) + " " + std::to_string(r.y) +
                                      "\"; extent = \"" + std::to_string(r.w) + " " + std::to_string(r.h) + "\";";
            script += i % 2 == 0 ? "new GuiButtonCtrl() { profile = BenchButtonProfile; text = \"" +
                                       std::string(kButtonLabel) + "\"; " + place + " };"
                                 : "new GuiCheckBoxCtrl() { profile = BenchCheckProfile; text = \"" +
                                       std::string(kCheckLabel) + "\"; " + place + " };";
        }
        script += "}; Canvas.setContent(BenchScreen);";
        Con::evaluateText(script.c_str());
        canvas->renderFrame(false);
        for (auto _ : state)
            canvas->renderFrame(false);
        state.SetItemsProcessed(state.iterations());
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        // Read here because the device is destroyed below. The number is that of the last frame.
        state.counters["draws"] = static_cast<double>(GFXDevice::get()->getDeviceStatistics().drawCalls);
        // 36 + 6 = 42 shows that all the art was cut; a smaller number means that some controls
        // were drawn without their pieces.
        state.counters["pieces"] = ninePieces + boxPieces;
    }
    Sim::shutdown();
    GFXDevice::destroyDevice();
    GFXInit::cleanup();
    // Has to happen while the script engine is still running, since the variable lives in it.
    Con::setVariable("$pref::GUI::disableFontCache", "");
    GFont::refreshPreferences();
    Con::shutdownScriptEngine();
}

SDL_Texture* artTexture(SDL_Renderer* renderer, const PieceArt& art)
{
    // The surface uses the art's bytes in place, so they must outlive it; the cast is needed
    // because SDL takes a non-const pointer. The texture gets its own copy, which is why the
    // surface can be freed right away. The caller destroys the texture.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Uint8*>(art.rgba.data()), art.width,
                                                              art.height, 32, art.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    SDL_FreeSurface(surface);
    return texture;
}

/// Adds a textured quad: dest in pixels, source in texels of a texture of
/// size (tw, th).
void texturedQuad(std::vector<SDL_Vertex>& out, SDL_FRect d, SDL_Rect s, float tw, float th, SDL_Color c)
{
    // Turns texels into the 0 to 1 range. Piece 0 of the 45 x 20 art lies at (0, 1) and is 4 x 4,
    // so u runs from 0 to 4/45 and v from 0.05 to 0.25.
    const float u0 = float(s.x) / tw, v0 = float(s.y) / th, u1 = float(s.x + s.w) / tw, v1 = float(s.y + s.h) / th;
    const SDL_Vertex a{{d.x, d.y}, c, {u0, v0}}, b{{d.x + d.w, d.y}, c, {u1, v0}},
        e{{d.x, d.y + d.h}, c, {u0, v1}}, f{{d.x + d.w, d.y + d.h}, c, {u1, v1}};
    out.insert(out.end(), {a, b, e, b, f, e});
}

void SdlButtonScreenFrames(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0)
    {
        state.SkipWithError("no SDL video or SDL2_ttf");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    TTF_Font* font = TTF_OpenFont(bench::kFaceFile, int(kLabelSize));
    // From here on a failure falls through to the shared cleanup, which tests each pointer because
    // any of the three may be null.
    if (!renderer || !font)
    {
        state.SkipWithError("no SDL renderer or font");
    }
    else
    {
        const PieceArt nine = pieceArt(36, 9, kPiece), boxes = pieceArt(6, 6, kBoxPiece);
        SDL_Texture* nineTexture = artTexture(renderer, nine);
        SDL_Texture* boxTexture = artTexture(renderer, boxes);
        // The atlas is made from the characters of the two labels. label() looks glyphs up with
        // at(), which throws for any other character, so a new label has to be added here as well.
        const bench::GlyphAtlas atlas = bench::makeGlyphAtlas(renderer, font, std::string(kButtonLabel) + kCheckLabel);
        // Starting at 1 keeps the texture coordinate divisions valid even if the query leaves the
        // sizes unset.
        int atlasW = 1, atlasH = 1;
        SDL_QueryTexture(atlas.texture, nullptr, nullptr, &atlasW, &atlasH);
        const SDL_Color white{255, 255, 255, 255};
        // One vertex list per texture, since a geometry call can use just one.
        std::vector<SDL_Vertex> frames, marks, text;
        // Walks the text twice: the first pass adds up the advances, which centring needs, and the
        // second places the glyphs. The pen moves by the advance and not by the glyph's own width.
        // The width argument has no effect unless the text is centred.
        const auto label = [&](const char* s, float x, float y, float w, float h, bool centre)
        {
            float width = 0;
            for (const char* p = s; *p; ++p)
                width += float(atlas.glyphs.at(*p).advance);
            float pen = centre ? x + (w - width) / 2 : x;
            const float top = y + (h - float(atlas.height)) / 2;
            for (const char* p = s; *p; ++p)
            {
                const bench::GlyphAtlas::Glyph& g = atlas.glyphs.at(*p);
                texturedQuad(text, SDL_FRect{pen, top, float(g.source.w), float(g.source.h)}, g.source,
                             float(atlasW), float(atlasH), white);
                pen += float(g.advance);
            }
        };
        // Range 1 draws in the controls' order, as the canvas must: each
        // control's pieces, then its label.
        const bool inControlOrder = state.range(0) != 0;
        // Text goes last so that labels lie over the art. Batched, a frame takes three geometry
        // calls; in control order each of the 2,000 controls flushes its art and its label, which
        // makes 4,000. Clearing keeps the lists' capacity for the next round.
        const auto flush = [&]
        {
            const auto geometry = [renderer](SDL_Texture* texture, std::vector<SDL_Vertex>& v)
            {
                if (!v.empty())
                    SDL_RenderGeometry(renderer, texture, v.data(), int(v.size()), nullptr, 0);
            };
            geometry(nineTexture, frames);
            geometry(boxTexture, marks);
            geometry(atlas.texture, text);
            frames.clear();
            marks.clear();
            text.clear();
        };
        for (auto _ : state)
        {
            frames.clear();
            marks.clear();
            text.clear();
            SDL_SetRenderDrawColor(renderer, 255, 0, 255, 255);
            SDL_RenderClear(renderer);
            for (int i = 0; i < kButtonColumns * kButtonRows; ++i)
            {
                const SDL_Rect r = buttonCell(i);
                const float x = float(r.x), y = float(r.y), w = float(r.w), h = float(r.h), p = kPiece;
                if (i % 2 == 0)
                {
                    // The idle state's nine pieces: corners, edges stretched, centre.
                    const float xs[] = {x, x + p, x + w - p}, ws[] = {p, w - 2 * p, p};
                    // For a 24 x 13 button the columns are 4, 16 and 4 wide and the rows 4, 5 and
                    // 4 high. The corners keep their size, and the 4 x 4 centre piece is stretched
                    // to 16 x 5.
                    const float ys[] = {y, y + p, y + h - p}, hs[] = {p, h - 2 * p, p};
                    for (int row = 0; row < 3; ++row)
                        for (int col = 0; col < 3; ++col)
                            texturedQuad(frames, SDL_FRect{xs[col], ys[row], ws[col], hs[row]},
                                         nine.pieces[std::size_t(row * 3 + col)], float(nine.width),
                                         float(nine.height), white);
                    label(kButtonLabel, x, y, w, h, true);
                }
                else
                {
                    // The division is done in whole pixels: (13 - 8) / 2 gives 2, so the box does
                    // not land between pixels and blur.
                    const float top = y + float((r.h - kBoxPiece) / 2);
                    texturedQuad(marks, SDL_FRect{x, top, float(kBoxPiece), float(kBoxPiece)},
                                 boxes.pieces[0], float(boxes.width), float(boxes.height),
                                 white);
                    label(kCheckLabel, x + kBoxPiece + 2, y, w - h, h, false);
                }
                if (inControlOrder)
                    flush();
            }
            // Draws everything when batching by texture. In control order the lists are already
            // empty, and the call does nothing.
            flush();
            SDL_RenderPresent(renderer);
        }
        state.SetItemsProcessed(state.iterations());
        state.counters["fps"] =
            benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        SDL_DestroyTexture(atlas.texture);
        SDL_DestroyTexture(nineTexture);
        SDL_DestroyTexture(boxTexture);
    }
    // The font is closed before TTF_Quit, and the renderer goes before its window and before
    // SDL_Quit. The textures were destroyed above, while their renderer still existed.
    if (font)
        TTF_CloseFont(font);
    if (renderer)
        SDL_DestroyRenderer(renderer);
    if (window)
        SDL_DestroyWindow(window);
    TTF_Quit();
    SDL_Quit();
}
} // namespace

BENCHMARK(GuiCanvasFramesD3D9OnOpenGL)->Unit(benchmark::kMillisecond);
BENCHMARK(SdlRenderGeometryFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(GuiButtonScreenD3D9OnOpenGL)->Unit(benchmark::kMillisecond);
// The argument reaches the benchmark as range(0): 0 batches by texture, 1 draws in control order.
BENCHMARK(SdlButtonScreenFrames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The two hit tests report in the library's default unit, nanoseconds, as a single lookup is far
// shorter than a frame.
BENCHMARK(GuiFindHitControl);
BENCHMARK(SdlPointInRectLoop);

BENCHMARK_MAIN();
